/*
 * Computes a node's box placement from its properties and gives sections their default behaviour
 * in layout, hit testing and searching. A node takes its document and owner block from its parent
 * cell, then reads display, positioning, offsets, float and clearing; the document keeps the last
 * reading, so consecutive nodes made from the same entry share it. Layout turns the clearing into
 * a drop below floats and records the rectangle that hit tests later use. A list asks its sections
 * in turn until one answers, so a section's default answers have to mean "not here". Ids are
 * registered after construction and taken out again on destruction.
 */
#include "html/layout/Sections.h"

#include <algorithm>

#include "frame/SysUtils.h"
#include "html/css/BoxValues.h"
#include "html/input/StyleTypes.h"
#include "html/layout/Cells.h"
#include "html/layout/Document.h"
#include "html/layout/IndentManager.h"
#include "html/layout/Lengths.h"

// ---- THtmlNode -------------------------------------------------------------------

THtmlNode::THtmlNode(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Properties,
                     const String& ID)
    : TIDObject(Trim(ID)),
      FOwnerCell(Parent),
      FAttributes(Attributes && Attributes->Count() > 0 ? Attributes : nullptr) {
    if (Parent) {
        FOwnerBlock = Parent->OwnerBlock();
        FDocument = Parent->Document();
    }
    // Without properties the node keeps the member defaults: display unassigned, static, no float,
    // no clearing and font sizes of 0.
    if (!Properties) return;
    // Kept first: an alike entry kept before lends the source its font.
    // Measured on the source: its font is then kept there for the next
    // node made from it, and a copy made of it takes it too.
    FProperties = KeepProperties(*Properties);
    FEmSize = Properties->EmSize();
    FExSize = Properties->ExSize();
    FProperties->TakeFontOf(*Properties);
    const int32_t PixelsPerInch = FDocument ? FDocument->PixelsPerInch() : DefaultPixelsPerInch;
    TNodePlacement Own;
    // A reference, so that a miss overwrites the document's reading for the next node. Without a
    // document, Own holds no source entry, cannot fit, and the placement is read afresh.
    TNodePlacement& Placement = FDocument ? FDocument->LastNodePlacement : Own;
    if (!Placement.Fit(FProperties.get(), FEmSize, FExSize, PixelsPerInch)) Placement = ReadPlacement(PixelsPerInch);
    FDisplay = Placement.Display;
    FPositioning = Placement.Positioning;
    FPositions = Placement.Positions;
    FFloating = Placement.Floating;
    FClearing = Placement.Clearing;
}

// Works from FProperties, FEmSize and FExSize, so the constructor has to set these before calling
// it. The result depends on nothing but the entry, those sizes and the resolution, which is what
// allows it to be reused for another node.
TNodePlacement THtmlNode::ReadPlacement(int32_t PixelsPerInch) const {
    TNodePlacement Read{{FProperties, FEmSize, FExSize, PixelsPerInch}};
    FProperties->GetClear(Read.Clearing);
    Read.Display = FProperties->GetDisplay();
    Read.Positioning = FProperties->GetPosition();
    // An absolute or fixed box does not float, whatever its float property says. The last test
    // also resets the value when the property gives no answer.
    if (Read.Positioning == posAbsolute || Read.Positioning == posFixed || !FProperties->GetFloat(Read.Floating))
        Read.Floating = aNone;
    ThtBoxScaleRec Scale;
    InitBoxScaleRec(Scale, 100, 100, FEmSize, FExSize, 0, 0);
    static constexpr std::pair<ThtPropertyIndex, ThtRectEdge> Offsets[] = {
        {piTop, reTop}, {piLeft, reLeft}, {piRight, reRight}, {piBottom, reBottom}};
    for (const auto& [Index, Edge] : Offsets)
        Read.Positions[Edge] = ClampPageLength(ConvertOffset(Index, FProperties->Props[Index], Scale, PixelsPerInch));
    return Read;
}

// The document stays as it was: only the cell and its block change. A null cell leaves the node
// without an owner block.
void THtmlNode::SetOwnerCell(TCellBasic* Value) {
    FOwnerCell = Value;
    FOwnerBlock = Value ? Value->OwnerBlock() : nullptr;
}

// The owner links come from the new Parent, which must not be null, while the placement is copied
// rather than read again. The id is copied too, but this constructor does not register it.
THtmlNode::THtmlNode(TCellBasic* Parent, const THtmlNode& Source)
    : TIDObject(Source.Id()),
      FDocument(Parent->Document()),
      FOwnerBlock(Parent->OwnerBlock()),
      FOwnerCell(Parent),
      FAttributes(&Source.FAttributes),
      FProperties(Source.FProperties),
      FDisplay(Source.FDisplay),
      FEmSize(Source.FEmSize),
      FExSize(Source.FExSize),
      FPositioning(Source.FPositioning),
      FPositions(Source.FPositions),
      FFloating(Source.FFloating),
      FClearing(Source.FClearing),
      FIndent(Source.FIndent) {}

THtmlNode::~THtmlNode() { UnregisterID(); }

// Searches by address, not by id, since another node may be listed under the same id and its entry
// has to stay. Returns right after the deletion, because the indexes have then shifted.
void THtmlNode::UnregisterID() {
    TIDObjectList* IDs = FDocument && !Id().empty() ? FDocument->IDNameList() : nullptr;
    if (!IDs) return;
    for (int32_t I = 0; I < IDs->Count(); ++I)
        if (IDs->Objects(I) == this) {
            IDs->Delete(I);
            return;
        }
}

// CreateNode calls this after the constructor has returned. A node made by make_unique alone, as
// in the CreateCopy methods here, is not registered by that.
void THtmlNode::AfterConstruction() { RegisterID(); }

void THtmlNode::RegisterID() {
    if (Id().empty() || !FDocument) return;
    if (TIDObjectList* IDs = FDocument->IDNameList()) IDs->AddObject(Id(), this);
}

bool THtmlNode::IsPrintCopy() const { return FDocument && FDocument->IsCopy(); }

// An absolute node climbs past static blocks: inside a static block within a relative one it gets
// the relative one. A null answer makes ContainingRect fall back to the document's viewport.
TBlock* THtmlNode::ContainingBlock() const {
    switch (FPositioning) {
    case posAbsolute:
        for (TBlock* B = FOwnerBlock; B; B = B->OwnerBlock())
            if (B->Positioning() != posStatic) return B;
        return nullptr;
    case posFixed:
        return nullptr;
    default:
        return FOwnerBlock;
    }
}

bool THtmlNode::FindClearing(ThtClearStyle& Clr) const { return FProperties && FProperties->GetClear(Clr); }

// An inline block or inline table flows as inline among its neighbours, while InnerDisplay tells
// how its own content is laid out. For other values both give the display unchanged.
ThtDisplayStyle THtmlNode::OuterDisplay() const {
    return FDisplay == pdInlineBlock || FDisplay == pdInlineTable ? pdInline : FDisplay;
}

ThtDisplayStyle THtmlNode::InnerDisplay() const {
    if (FDisplay == pdInlineBlock) return pdBlock;
    return FDisplay == pdInlineTable ? pdTable : FDisplay;
}

// The drop on a side is its clear position less Y less 1, and never negative. With CL 150, CR 120
// and Y 100 the sides give 49 and 19: clearing left drops 49, right 19, and the remaining styles
// take the larger, 49. Floats ending above Y give negative values, which become 0.
int32_t THtmlNode::ClearDrop(const TIndentManager& IMgr, int32_t Y) const {
    if (FClearing == clrNone) return 0;
    int32_t CL, CR;
    IMgr.GetClearY(CL, CR);
    const int32_t DropL = SatSub(SatSub(CL, Y), 1), DropR = SatSub(SatSub(CR, Y), 1);
    switch (FClearing) {
    case clrLeft:
        return std::max(0, DropL);
    case clrRight:
        return std::max(0, DropR);
    default:
        return std::max(DropL, std::max(0, DropR));
    }
}

TRect THtmlNode::ContainingRect() const {
    const TBlock* B = ContainingBlock();
    if (!B) return FDocument ? FDocument->ViewPort() : TRect{0, 0, 0, 0};
    // The width is the block's content width, but the height comes from its cell, from the top of
    // drawing to the bottom of content. With LeftP 20 and ContentWidth 300 the right edge is 320.
    const TCellBasic& Cell = *B->MyCell;
    return {B->LeftP, B->TopP, SatAdd(B->LeftP, B->ContentWidth),
            SatAdd(B->TopP, SatSub(Cell.tcContentBot, Cell.tcDrawTop))};
}

// ---- TSectionBase -------------------------------------------------------------------

namespace {

// The properties' id, read in place; else the attributes', kept in Storage.
const String& IdOf(const TAttributeList* Attributes, const TProperties* Properties, String&& Storage = String()) {
    if (Properties) return Properties->PropID;
    // Storage is by default a temporary of the calling expression and dies at the end of it. The
    // returned reference has to be used up within that same expression, as the constructor and
    // TagClass do; binding it to a variable would leave it dangling.
    return Storage = Attributes ? Attributes->TheID() : String();
}

const String& ClassOf(const TAttributeList* Attributes, const TProperties* Properties, String&& Storage = String()) {
    if (Properties) return Properties->PropClass;
    return Storage = Attributes ? Attributes->TheClass() : String();
}

// "tag.class#id", made in one piece.
String TagClassOf(const TProperties* Properties, const String& TheClass, const String& TheId) {
    static const String NoTag;
    const String& Tag = Properties ? Properties->PropTag : NoTag;
    String Label;
    // The 2 counts the dot and the hash: "div", "nav" and "top" make the 11 characters of
    // "div.nav#top". Both separators are written even when a part is empty.
    Label.reserve(Tag.size() + TheClass.size() + TheId.size() + 2);
    Label.append(Tag).append(1, L'.').append(TheClass).append(1, L'#').append(TheId);
    return Label;
}

}  // namespace

TSectionBase::TSectionBase(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Properties)
    : THtmlNode(Parent, Attributes, Properties, IdOf(Attributes, Properties)) {}

// Cursor range, stacking index and height are carried over, but the draw positions keep their
// initial values until the copy is laid out itself.
TSectionBase::TSectionBase(TCellBasic* Parent, const TSectionBase& Source)
    : THtmlNode(Parent, Source),
      StartCurs(Source.StartCurs),
      Len(Source.Len),
      ZIndex(Source.ZIndex),
      SectionHeight(Source.SectionHeight) {}

String TSectionBase::TagClass() const {
    const TAttributeList* Attributes = THtmlNode::Attributes();
    const TProperties* Properties = THtmlNode::Properties();
    return TagClassOf(Properties, ClassOf(Attributes, Properties), IdOf(Attributes, Properties));
}

bool TSectionBase::CursorToXY(ThtMeasuringCanvas*, int32_t, int32_t&, int32_t&) const { return false; }

// Lays out an empty section, whose only height is the space that clearing adds. With Y 100 and a
// drop of 49, drawing and content start and end at 149 and the result is 49. Curs is left where it
// was, as the section holds no characters.
int32_t TSectionBase::DrawLogic1(ThtMeasuringCanvas*, int32_t X, int32_t Y, int32_t, int32_t, int32_t, int32_t,
                                 int32_t, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) {
    // A section that is not displayed must take no space, so its clearing is ignored as well.
    const int32_t Clear = FDisplay == pdNone ? 0 : ClearDrop(IMgr, Y);
    StartCurs = Curs;
    Len = 0;
    MaxWidth = 0;
    SectionHeight = 0;
    DrawHeight = 0;
    YDraw = SatAdd(Y, Clear);
    ContentTop = YDraw;
    ContentBot = SatAdd(ContentTop, SectionHeight);
    DrawTop = YDraw;
    DrawBot = SatAdd(DrawTop, DrawHeight);
    DrawRect = {X, DrawTop, SatAdd(X, MaxWidth), DrawBot};
    return SatSub(ContentBot, Y);
}

// Returns the bottom as a vertical position, unlike DrawLogic1, which returns a height.
int32_t TSectionBase::Draw1(TCanvas*, const TRect&, TIndentManager&, int32_t, int32_t, int32_t) {
    return SatAdd(YDraw, SectionHeight);
}

int32_t TSectionBase::FindCursor(ThtMeasuringCanvas*, int32_t, int32_t, int32_t&, int32_t&, int32_t&,
                                 bool& Intext) const {
    Intext = false;
    return -1;
}

// A negative result means "not found" and lets TSectionBaseList::FindDocPos go on to the next
// section; 0 would count as a position.
int32_t TSectionBase::FindDocPos(int32_t, bool) const { return -1; }
int32_t TSectionBase::FindSourcePos(int32_t) const { return -1; }
int32_t TSectionBase::FindString(int32_t, const String&, bool) const { return -1; }
int32_t TSectionBase::FindStringR(int32_t, const String&, bool) const { return -1; }

bool TSectionBase::GetChAtPos(int32_t, Char& Ch, TSectionBase*& Obj) const {
    Ch = 0;
    Obj = nullptr;
    return false;
}

ThtguResultType TSectionBase::GetURL(ThtMeasuringCanvas*, int32_t, int32_t, TUrlTarget*& UrlTarg,
                                     TIDObject*& FormControl, String& ATitle) const {
    UrlTarg = nullptr;
    FormControl = nullptr;
    ATitle.clear();
    return {};
}

bool TSectionBase::PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) {
    const bool Result = PtInDrawRect(X, Y, IX, IY);
    if (Result) Obj = this;
    return Result;
}

// The right and bottom edges are outside. In the rectangle 10,20,110,40 the point 15,25 gives 5,5,
// while X 110 misses. Before layout the left edge lies far beyond the right one, so no point hits.
bool TSectionBase::PtInDrawRect(int32_t X, int32_t Y, int32_t& IX, int32_t& IY) const {
    if (FDisplay == pdNone) return false;
    if (X < DrawRect.left || X >= DrawRect.right || Y < DrawRect.top || Y >= DrawRect.bottom) return false;
    IX = X - DrawRect.left;
    IY = Y - DrawRect.top;
    return true;
}

void TSectionBase::AddSectionsToList() {
    if (FDocument) FDocument->AddToPositionList(this);
}

void TSectionBase::MinMaxWidth(ThtMeasuringCanvas*, int32_t& Min, int32_t& Max, int32_t, int32_t) {
    Min = 0;
    Max = 0;
}

void TSectionBase::Dump(int32_t Depth, String& Out) const {
    Out += String(static_cast<size_t>(2 * Depth), L' ') + ClassName() + L" " + TagClass() +
           Format(L" curs %d+%d y %d content %d..%d draw %d..%d rect %d,%d,%d,%d\n",
                  StartCurs, Len, YDraw, ContentTop, ContentBot, DrawTop, DrawBot, DrawRect.left, DrawRect.top,
                  DrawRect.right, DrawRect.bottom);
}

String DumpSections(const TSectionBaseList& Sections, int32_t Depth) {
    String Out;
    for (int32_t I = 0; I < Sections.Count(); ++I) Sections[I]->Dump(Depth, Out);
    return Out;
}

// ---- TSectionBaseList ----------------------------------------------------------------

bool TSectionBaseList::CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const {
    for (const TSectionBase* Section : FItems)
        if (Section->CursorToXY(Canvas, Cursor, X, Y)) return true;
    return false;
}

// Prev walks the list backwards, so three sections are asked in the order 2, 1, 0 and the last
// match is found first.
int32_t TSectionBaseList::FindDocPos(int32_t SourcePos, bool Prev) const {
    for (int32_t K = 0; K < Count(); ++K) {
        const int32_t Answer = FItems[static_cast<size_t>(Prev ? Count() - 1 - K : K)]->FindDocPos(SourcePos, Prev);
        if (Answer >= 0) return Answer;
    }
    return -1;
}

bool TSectionBaseList::PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) const {
    for (TSectionBase* Section : FItems)
        if (Section->PtInObject(X, Y, Obj, IX, IY)) return true;
    return false;
}

// ---- TBlockBase, TLineBreak, TChPosObj --------------------------------------------------

TBlockBase::TBlockBase(TCellBasic* Parent, int32_t Position, const TAttributeList* Attributes,
                       const TProperties* Prop)
    : TSectionBase(Parent, Attributes, Prop) {
    // The base has read the placement by now, so a display from the properties stands and only an
    // unassigned one becomes a block.
    if (FDisplay == pdUnassigned) FDisplay = pdBlock;
    StartCurs = Position;
}

bool FindClearingAttribute(const THtmlNode& Node, bool Inherited, ThtClearStyle& Clr) {
    TAttribute* T;
    // With Inherited true, Clr already holds the answer from the properties and is left alone, so
    // the attribute cannot override it.
    if (Inherited || !Node.Attributes() || !Node.Attributes()->Find(ClearSy, T)) return Inherited;
    return ParseClearStyle(LowerCase(T->Name), Clr);
}

TLineBreak::TLineBreak(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Properties)
    : TSectionBase(Parent, Attributes, Properties) {
    // The base could only ask the properties; the attribute counts here.
    TLineBreak::FindClearing(FClearing);
}

bool TLineBreak::FindClearing(ThtClearStyle& Clr) const {
    // The inner call runs before FindClearingAttribute is entered, so Clr is filled by the time
    // Inherited is tested.
    return FindClearingAttribute(*this, THtmlNode::FindClearing(Clr), Clr);
}

std::unique_ptr<THtmlNode> TLineBreak::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TLineBreak>(Parent, *this);
}

TChPosObj::TChPosObj(ThtDocument* ADocument, int32_t Pos) : TIDObject(String()), FDocument(ADocument), FChPos(Pos) {}

int32_t TChPosObj::GetYPosition() const {
    // FChPos is a source position and has to be turned into a document position before its
    // coordinates can be asked for. Y is read only when CursorToXY succeeds, as it has no value
    // otherwise; a position not found gives 0.
    const int32_t P = FDocument->FindDocPos(FChPos, false);
    int32_t X, Y;
    return FDocument->CursorToXY(nullptr, P, X, Y) ? Y : 0;
}
