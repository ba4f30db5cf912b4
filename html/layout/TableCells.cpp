// Table cells and rows: what TD, TH and TR give, the cells' boxes, and the
// sizing and placing of each row's content.
#include <algorithm>
#include <optional>

#include "frame/SysUtils.h"
#include "html/css/BoxValues.h"
#include "html/input/StyleUn.h"
#include "html/layout/Lengths.h"
#include "html/layout/Tables.h"
#ifdef _WIN32
#include "html/pictures/ImageLoader.h"
#endif

// The text decides the kind, the number the amount: 30% becomes 300 tenths, 150% is held at 1000,
// "3*" is a weight of 3, and a bare 80 is 80 pixels. Lengths have no lower limit here, so callers
// keep negative values out.
TSpecWidth ParseSpecWidth(int32_t Value, const String& Text) {
    if (Text.find(L'%') != String::npos) return MakeSpecWidth(std::clamp(Value, 0, 100) * 10, wtPercent);
    // A column takes at least a pixel for each unit of its weight.
    const int32_t Length = std::min(Value, MaxPageLength);
    return MakeSpecWidth(Length, Text.find(L'*') != String::npos ? wtRelative : wtAbsolute);
}

namespace {

// A span as given, 1 for none, at most MaxCellSpan.
int32_t SpanOf(int32_t Value) { return Value > 1 ? std::min(Value, MaxCellSpan) : 1; }

// The cell's height after the row's: a stronger kind of height
// replaces a weaker one, and of two alike the larger wins, except that a
// row's percentage or weight leaves a cell's pixels alone.
void MergeRowHeight(TSpecWidth& Cell, TSpecWidth Row) {
    switch (Row.VType) {
    case wtAbsolute:
        // A row of 40 pixels replaces a cell's 50%, but not a cell's 60 pixels.
        if (Cell.VType != wtAbsolute || Row.Value > Cell.Value) Cell = Row;
        break;
    case wtPercent:
        if (Cell.VType == wtNone || Cell.VType == wtRelative || (Cell.VType == wtPercent && Row.Value > Cell.Value))
            Cell = Row;
        break;
    case wtRelative:
        if (Cell.VType == wtNone || (Cell.VType == wtRelative && Row.Value > Cell.Value)) Cell = Row;
        break;
    case wtNone:
        break;
    }
}

}  // namespace

// Works out what a cell's style says about its box, so that following cells of the same style can
// reuse it. Source stays unset here; the caller fills it in, and until then Fit refuses every
// cell.
TCellBoxValues TCellBoxValues::Read(const TProperties& Prop, bool Quirks, int32_t EmSize, int32_t ExSize,
                                    int32_t PixelsPerInch) {
    TCellBoxValues Read;
    Read.Quirks = Quirks;
    Read.EmSize = EmSize;
    Read.ExSize = ExSize;
    auto Given = std::make_shared<ThtVMarginArray>();
    // In quirks mode borders without a colour of their own get silver.
    if (Quirks)
        Prop.GetVMarginArrayDefBorder(*Given, Variant(static_cast<int32_t>(clSilver)));
    else
        Prop.GetVMarginArray(*Given);
    int32_t AutoCount;
    ConvertBoxArray(*Given, 100, 0, EmSize, ExSize, 0, AutoCount, Read.MargArray, PixelsPerInch);
    // Must follow ConvertBoxArray, as both write to the same array and the cell's padding rules
    // have the last word.
    ConvertCellPadding(*Given, EmSize, ExSize, Read.MargArray, PixelsPerInch);
    // Moved only now, because both conversions above still read from it. Cells then share this one
    // array.
    Read.MargArrayO = std::move(Given);
    // Other alignments leave VAlign alone, and the cell then keeps the alignment passed to its
    // constructor.
    if (ThtAlignmentStyle Align; Prop.GetVertAlign(Align) && (Align == aTop || Align == aMiddle || Align == aBottom))
        Read.VAlign = Align;
    Read.Background = Prop.GetBackgroundColor();
    Prop.GetPageBreaks(Read.BreakBefore, Read.BreakAfter, Read.KeepIntact);
    Read.ShowEmptyCells = Prop.ShowEmptyCells();
    Read.HideOverflow = Prop.IsOverflowHidden();
    return Read;
}

// Tells whether Read would give the same result for Prop again. Whatever Read starts to use must
// also be compared here, or cells would take over the box of a different style.
bool TCellBoxValues::Fit(const TProperties& Prop, bool AQuirks, int32_t AEmSize, int32_t AExSize) const {
    if (!Source || AQuirks != Quirks || AEmSize != EmSize || AExSize != ExSize) return false;
    if (&Prop == Source.get()) return true;
    // Slots mostly hold copies of the same values: those are told apart
    // without reading a text or a type's rules.
    const auto Alike = [&](int32_t I) {
        // The cheap identity test comes first; the full comparison runs only when it fails.
        return Prop.Props[I].Identical(Source->Props[I]) || Prop.Props[I] == Source->Props[I];
    };
    // Compares the properties from Low to piEmptyCells as one run, so it depends on their order in
    // the enum. The + 1 takes in piEmptyCells itself.
    constexpr int32_t Low = ThtVMarginArray::Low, Count = piEmptyCells - Low + 1;
    // When the whole run is identical, one call settles it without the loop.
    if (!Variant::AllIdentical(&Prop.Props[Low], &Source->Props[Low], Count))
        for (int32_t I = Low; I < Low + Count; ++I)
            if (!Alike(I)) return false;
    return Alike(Color) && Prop.Originals[BackgroundColor] == Source->Originals[BackgroundColor];
}

// ---- Slots ----------------------------------------------------------------------------

#ifdef _WIN32
// A placeholder draws nothing: the cell spanning over it paints its area.
void TCellObjBase::DrawCell(TCanvas*, const TRect&, int32_t, int32_t, int32_t, int32_t, bool, TColor, TColor) {}
#endif

// A placeholder has no content to place.
void TCellObjBase::ArrangeCell(ThtMeasuringCanvas*, int32_t, int32_t, int32_t, int32_t&) {}

// Copies the sizes and spans that cells and placeholders share; TCellObj's version calls this one
// first and then adds its own.
void TCellObjBase::AssignTo(TCellObjBase& Destin) const {
    Destin.FColSpan = FColSpan;
    Destin.FRowSpan = FRowSpan;
    Destin.FHzSpace = FHzSpace;
    Destin.FVrSpace = FVrSpace;
    Destin.FSpecWd = FSpecWd;
    Destin.FSpecWdMin = FSpecWdMin;
    Destin.FSpecWdMax = FSpecWdMax;
    Destin.FSpecHt = FSpecHt;
}

// The parent is not needed, since a placeholder has no content that would have to belong to a
// block.
std::unique_ptr<TCellObjBase> TDummyCellObj::Clone(TBlock*) const {
    auto Result = std::make_unique<TDummyCellObj>(FRowSpan);
    AssignTo(*Result);
    return Result;
}

// ---- TCellObjCell ---------------------------------------------------------------------

TCellObjCell::TCellObjCell(TCellObj* AOwner, TBlock* Parent) : TCell(Parent), FOwner(AOwner) {}

// The copy belongs to the new cell, AOwner, not to Source's owner, and gets a title and link
// record of its own.
TCellObjCell::TCellObjCell(TCellObj* AOwner, TBlock* Parent, const TCellObjCell& Source)
    : TCell(Parent, Source),
      MyRect(Source.MyRect),
      FTitleAndLink(Source.FTitleAndLink ? std::make_unique<TTitleAndLink>(*Source.FTitleAndLink) : nullptr),
      FOwner(AOwner) {}

void TCellObjCell::SetTitleAndLink(const String& Title, const String& Url, const String& Target) {
    // With nothing to say the record is dropped, so that GetURL can stop at its null test.
    if (Title.empty() && Url.empty() && Target.empty())
        FTitleAndLink.reset();
    else
        FTitleAndLink = std::make_unique<TTitleAndLink>(TTitleAndLink{Title, Url, Target});
}

// The cell's content answers first; the cell's own title and link only fill in what the content
// left open.
ThtguResultType TCellObjCell::GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                                     TIDObject*& FormControl, String& ATitle) const {
    ATitle.clear();
    ThtguResultType Result = TCellBasic::GetURL(Canvas, X, Y, UrlTarg, FormControl, ATitle);
    // Y counts from the document's top but MyRect is in window terms, so the scroll offset comes
    // off: Y 1200 with YOff 1000 is compared as 200. 64 bits keep the difference in range.
    const int64_t WindowY = int64_t{Y} - (FDocument ? FDocument->YOff : 0);
    if (!FTitleAndLink || X < MyRect.left || X >= MyRect.right || WindowY < MyRect.top || WindowY >= MyRect.bottom)
        return Result;
    const TTitleAndLink& Own = *FTitleAndLink;
    if (!Result.Contains(guTitle) && !Own.Title.empty()) {
        ATitle = Own.Title;
        Result.Include(guTitle);
    }
    if (!Result.Contains(guUrl) && !Own.Url.empty()) {
        // The new target is handed out through UrlTarg and not kept here, so it is the receiver's
        // to free.
        auto* Link = new TUrlTarget;
        Link->URL = Own.Url;
        Link->Target = Own.Target;
        UrlTarg = Link;
        Result.Include(guUrl);
    }
    return Result;
}

// ---- TCellObj -------------------------------------------------------------------------

TCellObj::TCellObj(TTableBlock* Parent, ThtAlignmentStyle AVAlign, const TAttributeList* Attr, const TProperties* Prop)
    : FVAlign(AVAlign), FCell(this, Parent) {
    String Url, Target, BkImageName;  // the BACKGROUND attribute until the style speaks
    for (int32_t I = 0; Attr && I < Attr->Count(); ++I) {
        const TAttribute& A = *(*Attr)[I];
        switch (A.Which) {
        case BackgroundSy:
            BkImageName = A.Name;
            break;
        case BGColorSy:
            // The attributes are read first and serve as defaults; the style further down
            // overwrites them.
            FCell.BkGnd = ParseColorValue(A.Name, false, FCell.BkColor);
            break;
        case ColSpanSy:
            FColSpan = SpanOf(A.Value);
            break;
        case HeightSy:
            if (A.Value >= 0) FSpecHt = ParseSpecWidth(A.Value, A.Name);
            break;
        case HrefSy:
            Url = A.Name;
            break;
        case RowSpanSy:
            FRowSpan = SpanOf(A.Value);
            break;
        case TargetSy:
            Target = A.Name;
            break;
        case WidthSy:
            if (A.Value >= 0) FSpecWd = ParseSpecWidth(A.Value, A.Name);
            break;
        default:
            break;
        }
    }
    static const String NoTitle;
    // Comes before the return below, so that a cell without properties still keeps its link.
    FCell.SetTitleAndLink(Prop ? Prop->PropTitle : NoTitle, Url, Target);
    if (!Prop) return;
    const ThtDocument* Document = Parent ? Parent->Document() : nullptr;
    const bool Quirks = Document && Document->FUseQuirksMode;
    FEmSize = Prop->EmSize();
    FExSize = Prop->ExSize();
    std::optional<TCellBoxValues> Own;  // made only for a cell without a table
    // The last box is kept in the table's block, so a run of cells with the same style is
    // converted only once.
    TCellBoxValues& Box = Parent ? Parent->LastCellBox : Own.emplace();
    if (!Box.Fit(*Prop, Quirks, FEmSize, FExSize)) {
        Box = TCellBoxValues::Read(*Prop, Quirks, FEmSize, FExSize, PixelsPerInchOf(Document));
        // Set after the assignment, which replaces the whole record, Source included. It holds on
        // to the properties for Fit's next comparison.
        if (Parent) Box.Source = KeepProperties(*Prop);
    }
    // The given values are shared between cells, while the numbers are copied, so that each cell
    // has its own.
    FMargArrayO = Box.MargArrayO;
    MargArray = Box.MargArray;
    if (Box.VAlign != aNone) FVAlign = Box.VAlign;
    const ThtVMarginArray& Given = *FMargArrayO;
    // A length in the style wins over the attribute; "auto" leaves it.
    const std::pair<ThtPropertyIndex, TSpecWidth*> Sizes[] = {
        {piWidth, &FSpecWd}, {piMinWidth, &FSpecWdMin}, {piMaxWidth, &FSpecWdMax}, {piHeight, &FSpecHt}};
    // Read converts with 100 as its base, so a width of 50% arrives as 50 and ParseSpecWidth makes
    // it 500 tenths. Values that are not text leave the attribute's size in place.
    for (const auto& [Index, Target] : Sizes)
        if (VarIsText(Given[Index]) && MargArray[Index] >= 0)
            *Target = ParseSpecWidth(MargArray[Index], Given[Index].AsString());
    if (Box.Background != clNone) {
        FCell.BkGnd = true;
        FCell.BkColor = Box.Background;
    }
    if (String Image; VarIsText(Prop->Props[BackgroundImage])) {
        Prop->GetBackgroundImage(Image);  // "none" gives none
        // Also done when Image is empty, so that "none" in the style removes the picture of the
        // BACKGROUND attribute.
        BkImageName = Image;
    }
    if (!BkImageName.empty()) {
        BGImage = TImageObj::SimpleCreate(&FCell, BkImageName);
        Prop->GetBackgroundPos(FEmSize, FExSize, FPRec);
    }
    // Held within a page's lengths, so that the spaces they sum to stay in range.
    FPad = {ClampPageLength(MargArray[PaddingLeft]), ClampPageLength(MargArray[PaddingTop]),
            ClampPageLength(MargArray[PaddingRight]), ClampPageLength(MargArray[PaddingBottom])};
    const struct {
        ThtPropertyIndex Style, Width;
        decltype(TRect::left) TRect::*Side;
    } Sides[] = {{BorderLeftStyle, BorderLeftWidth, &TRect::left},
                 {BorderTopStyle, BorderTopWidth, &TRect::top},
                 {BorderRightStyle, BorderRightWidth, &TRect::right},
                 {BorderBottomStyle, BorderBottomWidth, &TRect::bottom}};
    // A side without a style keeps its border width unset here. One styled side is enough to set
    // FHasBorderStyle, which stops Initialize from adding the table's default borders.
    for (const auto& Side : Sides)
        if (MargArray[Side.Style] != bssNone) {
            FHasBorderStyle = true;
            FBrd.*Side.Side = ClampPageLength(MargArray[Side.Width]);
        }
    BreakBefore = Box.BreakBefore;
    BreakAfter = Box.BreakAfter;
    KeepIntact = Box.KeepIntact;
    FShowEmptyCells = Box.ShowEmptyCells;
    FHideOverflow = Box.HideOverflow;
}

TCellObj::TCellObj(TBlock* Parent, const TCellObj& Source)
    : FVAlign(Source.FVAlign), FCell(this, Parent, Source.FCell) {
    // Runs in the body, once FCell exists, because AssignTo asks the new cell for its document.
    Source.AssignTo(*this);
}

TCellObj::~TCellObj() = default;

// A cell built without properties answers with one shared empty array, so callers need no null
// test.
const ThtVMarginArray& TCellObj::MargArrayO() const {
    static const ThtVMarginArray NoneGiven;
    return FMargArrayO ? *FMargArrayO : NoneGiven;
}

std::unique_ptr<TCellObjBase> TCellObj::Clone(TBlock* Parent) const {
    return std::make_unique<TCellObj>(Parent, *this);
}

void TCellObj::AssignTo(TCellObjBase& Destin) const {
    TCellObjBase::AssignTo(Destin);
    auto* Cell = dynamic_cast<TCellObj*>(&Destin);
    // A placeholder as the target takes only the shared fields copied above.
    if (!Cell) return;
    Cell->FWd = FWd;
    Cell->FHt = FHt;
    Cell->FVSize = FVSize;
    Cell->FYIndent = FYIndent;
    Cell->FVAlign = FVAlign;
    Cell->FEmSize = FEmSize;
    Cell->FExSize = FExSize;
    Cell->FPRec = FPRec;
    Cell->FPad = FPad;
    Cell->FBrd = FBrd;
    Cell->FHideOverflow = FHideOverflow;
    Cell->FHasBorderStyle = FHasBorderStyle;
    Cell->FShowEmptyCells = FShowEmptyCells;
    const ThtDocument* Document = Cell->FCell.Document();
    // The target's document decides whether backgrounds go along.
    if (Document && Document->PrintTableBackground) {
        Cell->FCell.BkGnd = FCell.BkGnd;
        Cell->FCell.BkColor = FCell.BkColor;
        if (BGImage) {
            // The picture is copied with the new cell as its parent, so that the two cells share
            // no node.
            std::unique_ptr<THtmlNode> Copy = BGImage->CreateCopy(&Cell->FCell);
            Cell->BGImage.reset(static_cast<TImageObj*>(Copy.release()));
        }
    } else {
        // Cleared explicitly, since FCell was itself copied from the source and may have brought
        // its background along.
        Cell->FCell.BkGnd = false;
    }
    Cell->FMargArrayO = FMargArrayO;
    Cell->MargArray = MargArray;
}

// Fills in from the table what the cell left open. The two sums at the end need the final paddings
// and borders, so they must stay after both loops.
void TCellObj::Initialize(int32_t TablePadding, const String& BkImageName, const PtPositionRec& APRec, bool Border) {
    // Unset paddings are -1 and percentages negative: the table's serve.
    for (auto* Side : {&FPad.left, &FPad.top, &FPad.right, &FPad.bottom})
        if (*Side < 0) *Side = TablePadding;
    if (Border && !FHasBorderStyle)
        for (auto* Side : {&FBrd.left, &FBrd.top, &FBrd.right, &FBrd.bottom})
            if (*Side <= 0) *Side = 1;
    // With a padding of 2 and a border of 1 on each side this comes to 6, the width that the
    // content loses to its frame.
    FHzSpace = FPad.left + FBrd.left + FBrd.right + FPad.right;
    FVrSpace = FPad.top + FBrd.top + FBrd.bottom + FPad.bottom;
    // A picture of the cell's own wins over the one passed in.
    if (!BkImageName.empty() && !BGImage) {
        BGImage = TImageObj::SimpleCreate(&FCell, BkImageName);
        FPRec = APRec;
    }
}

// Gives the content its final place. It needs FVSize from DrawLogicA and the final FWd and FHt, so
// it runs only after the row has been measured.
void TCellObj::ArrangeCell(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t CellSpacingHorz, int32_t CellSpacingVert,
                           int32_t& Curs) {
    if (FCell.Count() > 0) {
        // With FHt 100, content 40, frame 6 and spacing 4, 50 pixels are free: aMiddle moves the
        // content down by 25, aBottom by 50.
        const int32_t Free = FHt - FVSize - (FVrSpace + CellSpacingVert);
        switch (FVAlign) {
        case aTop:
            FYIndent = 0;
            break;
        case aMiddle:
            FYIndent = Free / 2;
            break;
        case aBaseline:
        case aBottom:
            FYIndent = Free;
            break;
        default:
            break;
        }
        int32_t Scratch = 0;
        // A second layout of the same content: DrawLogicA laid it out at Y 0 to learn its height,
        // this one uses the real position.
        FCell.DoLogic(Canvas, SatAdd(Y, FPad.top + FBrd.top + CellSpacingVert + FYIndent),
                      FWd - (FHzSpace + CellSpacingHorz), FHt - FVrSpace - CellSpacingVert, 0, Scratch, Curs);
    }
#ifdef _WIN32
    ThtDocument* Document = FCell.Document();
    if (BGImage && Document && Document->ShowImages) {
        BGImage->DrawLogicInline(Canvas, nullptr, 100, 0);
        // A picture that came out as the error image is dropped, so that it is not painted behind
        // the cell.
        if (BGImage->Image() == ErrorImage()) {
            BGImage.reset();
        } else {
            BGImage->ClientSizeKnown = true;
            NeedDoImageStuff = true;
        }
    }
#endif
}

// ---- TCellList ------------------------------------------------------------------------

TCellList::TCellList(const TAttributeList* Attr, const TProperties* Prop) {
    for (int32_t I = 0; Attr && I < Attr->Count(); ++I) {
        const TAttribute& A = *(*Attr)[I];
        switch (A.Which) {
        case BackgroundSy:
            BkImage = A.Name;
            break;
        case BGColorSy:
            BkGnd = ParseColorValue(A.Name, false, BkColor);
            break;
        case HeightSy:
            // A row is at most 100 pixels (or 100%) tall by its attribute.
            SpecRowHeight = ParseSpecWidth(std::clamp(A.Value, 0, 100), A.Name);
            break;
        default:
            break;
        }
    }
    if (!Prop) return;
    if (const TColor Background = Prop->GetBackgroundColor(); Background != clNone) {
        BkGnd = true;
        // The style's colour replaces the one from BGCOLOR above.
        BkColor = Background;
    }
    if (String Image; VarIsText(Prop->Props[BackgroundImage])) {
        Prop->GetBackgroundImage(Image);
        BkImage = Image;
    }
    if (!BkImage.empty()) Prop->GetBackgroundPos(Prop->EmSize(), Prop->ExSize(), APRec);
    Prop->GetPageBreaks(BreakBefore, BreakAfter, KeepIntact);
}

// Calls the base class's Add, not the row's own: page breaks are already copied and row heights
// already merged into the cells. Empty slots stay null, so that the positions still match the
// columns.
TCellList::TCellList(TBlock* Parent, const TCellList& Source)
    : BreakBefore(Source.BreakBefore),
      BreakAfter(Source.BreakAfter),
      KeepIntact(Source.KeepIntact),
      RowType(Source.RowType) {
    for (int32_t I = 0; I < Source.Count(); ++I)
        THtmlObjectList::Add(Source[I] ? Source[I]->Clone(Parent).release() : nullptr);
}

void TCellList::Add(TCellObjBase* CellObjBase) {
    THtmlObjectList::Add(CellObjBase);
    // A placeholder has no content; a cell's content knows its cell.
    const TCellObjCell* Content = CellObjBase ? CellObjBase->Cell() : nullptr;
    if (!Content) return;
    TCellObj* Cell = Content->Owner();
    // One cell asking for a break, or to be kept whole, is enough for the entire row.
    BreakBefore = BreakBefore || Cell->BreakBefore;
    BreakAfter = BreakAfter || Cell->BreakAfter;
    KeepIntact = KeepIntact || Cell->KeepIntact;
    // The row's height is merged when the cell joins, so SpecRowHeight has to be known before any
    // Add.
    MergeRowHeight(Cell->FSpecHt, SpecRowHeight);
}

// Hands the row's colour to cells without one of their own, so it has to run after the cells are
// added.
void TCellList::Initialize() {
    if (!BkGnd) return;
    for (int32_t I = 0; I < Count(); ++I)
        if (auto* Cell = dynamic_cast<TCellObj*>(Items(I)); Cell && !Cell->FCell.BkGnd) {
            Cell->FCell.BkGnd = true;
            Cell->FCell.BkColor = BkColor;
        }
}

// Measures only the cells whose row span equals Span and returns the height they need. Desired
// adds what percentages ask for, HeightGiven reports a stated height, and More says that cells
// with larger spans still wait for a call of their own.
int32_t TCellList::DrawLogicA(ThtMeasuringCanvas* Canvas, const std::vector<int32_t>& Widths, int32_t Span,
                              int32_t CellSpacingHorz, int32_t /*CellSpacingVert*/, int32_t AHeight, int32_t Rows,
                              int32_t& Desired, bool& HeightGiven, bool& More) {
    int32_t Result = 0;
    Desired = 0;
    HeightGiven = false;
    More = false;
    for (int32_t I = 0; I < Count(); ++I) {
        TCellObj* Cell = SlotCell(Items(I));
        if (!Cell || Cell->FColSpan <= 0) continue;
        int32_t Wd = 0;
        // A cell over columns of 50 and 70 is 120 wide. The second test stops a span that reaches
        // past the last column.
        for (int32_t K = I; K < I + Cell->FColSpan && K < static_cast<int32_t>(Widths.size()); ++K)
            Wd = SatAdd(Wd, Widths[static_cast<size_t>(K)]);
        Cell->FWd = Wd;
        if (Cell->FRowSpan == Span) {
            const TSpecWidth Ht = Cell->FSpecHt;
            int32_t H = Ht.VType == wtAbsolute  ? Ht.Value
                        : Ht.VType == wtPercent ? Saturated(int64_t{AHeight} * Ht.Value / 1000)
                                                : 0;
            // In a table of one row, a cell without a height is laid out against the full height.
            if (H == 0 && Rows == 1) H = AHeight;
            int32_t Scratch = 0, Curs = 0;
            Cell->FVSize = Cell->FCell.DoLogic(Canvas, 0, Wd - Cell->FHzSpace - CellSpacingHorz,
                                               std::max(0, H - Cell->FVrSpace), 0, Scratch, Curs);
            Result = std::max(Result, SatAdd(Cell->FVSize, Cell->FVrSpace));
            if (Ht.VType == wtAbsolute) {
                // A stated height is a minimum: content of 30 with a frame of 6 needs 36, so a
                // height of 50 gives 50, while one of 20 still gives 36.
                Result = std::max({Result, Cell->FVSize, Ht.Value});
                HeightGiven = true;
            } else if (Ht.VType == wtPercent) {
                // A percentage raises only the wish, not the returned height: 25% of 400 makes
                // Desired 100, even if the content needs 36.
                Desired = std::max(Desired, H);
                HeightGiven = true;
            }
        } else if (Cell->FRowSpan > Span) {
            More = true;
        }
    }
    // Desired is thus at least the height the row needs.
    Desired = std::max(Desired, Result);
    return Result;
}

// The second pass, run once the row's heights are settled. Slots with a span of zero are covered
// by another cell and skipped.
void TCellList::DrawLogicB(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t CellSpacingHorz, int32_t CellSpacingVert,
                           int32_t& Curs) {
    for (int32_t I = 0; I < Count(); ++I)
        if (TCellObjBase* Slot = Items(I); Slot && Slot->FColSpan > 0 && Slot->FRowSpan > 0)
            Slot->ArrangeCell(Canvas, Y, CellSpacingHorz, CellSpacingVert, Curs);
}
