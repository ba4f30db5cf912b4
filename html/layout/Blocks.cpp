/*
 * Builds block boxes from style properties, lays them out, sorts their children for drawing and
 * answers questions of position. The constructor takes the unconverted box values, shared between
 * like blocks through TBlockBoxSlots, and collapses vertical margins with the preceding sibling.
 * DrawLogic1 then converts the lengths to pixels in MargArray, finds the width, places the box and
 * lets its TBlockCell stack the children. Floats and placed blocks lay out their content in an
 * indent manager of their own, others in the one they are given. Layout must run before drawing or
 * hit tests, which read the DrawList and positions it leaves.
 */
#include <algorithm>
#include <string_view>

#include "html/css/BoxValues.h"
#include "html/input/StyleUn.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"
#include "html/layout/Tables.h"

using namespace std::string_view_literals;

namespace {

bool IsPlaced(ThtBoxPositionStyle Positioning) { return Positioning == posAbsolute || Positioning == posFixed; }

// The lengths of a box held within the page's limits, so that the sums
// layout makes of them stay in range; colours and styles stay.
void ClampBoxLengths(ThtMarginArray& MA) {
    // This leans on the order of the enumeration: colours and styles lie together from
    // BorderTopColor to BorderLeftStyle. A length added among them would go unclamped, a colour
    // added outside would be clamped.
    for (int32_t I = MarginTop; I <= piLeft; ++I) {
        const auto Index = static_cast<ThtPropertyIndex>(I);
        if (Index < BorderTopColor || Index > BorderLeftStyle) MA[Index] = ClampPageLength(MA[Index]);
    }
}

void ClampVerticalLengths(ThtMarginArray& MA) {
    for (const ThtPropertyIndex Index : VerticalBoxIds) MA[Index] = ClampPageLength(MA[Index]);
}

bool QuirksOf(const ThtDocument* Document) { return Document && Document->FUseQuirksMode; }

// Some text value of VM holds a '%': only a percentage reads the width or
// height a conversion is given.
bool HasPercentage(const ThtVMarginArray& VM) {
    for (int32_t I = ThtVMarginArray::Low; I <= ThtVMarginArray::High; ++I)
        if (const Variant& V = VM[static_cast<ThtPropertyIndex>(I)];
            VarIsText(V) && V.TextValue().find(L'%') != String::npos)
            return true;
    return false;
}

// The box values of a block made without properties.
const std::shared_ptr<ThtVMarginArray>& NoBoxSlots() {
    // One array serves all such blocks. The static holds a share itself, so the use count stays
    // above 1 and MargArrayOToChange copies the array before a block writes to it.
    static const auto None = std::make_shared<ThtVMarginArray>();
    return None;
}

// The same for reads alike: the box slots, the colour and the default
// border colour identical.
uint64_t ReadKey(const TProperties& Prop, const Variant& DefaultColor) {
    // Each step mixes the value in and multiplies, so the order of the slots counts too. Different
    // keys prove different reads; equal keys do not prove equal ones, so Read compares the slots
    // afterwards.
    uint64_t Key = DefaultColor.IdentityKey();
    const auto Mix = [&Key](const Variant& V) { Key = (Key ^ V.IdentityKey()) * 0x100000001B3; };
    Mix(Prop.Props[Color]);
    for (int32_t I = ThtVMarginArray::Low; I <= ThtVMarginArray::High; ++I) Mix(Prop.Props[I]);
    return Key;
}

std::shared_ptr<ThtVMarginArray> ReadBoxSlots(const TProperties& Prop, const Variant& DefaultColor) {
    auto Values = std::make_shared<ThtVMarginArray>();
    Prop.GetVMarginArrayDefBorder(*Values, DefaultColor);
    return Values;
}

}  // namespace

// ---- TBlockBoxSlots -------------------------------------------------------------------

std::shared_ptr<ThtVMarginArray> TBlockBoxSlots::Read(const std::shared_ptr<const TProperties>& Prop,
                                                      const Variant& DefaultColor) {
    // The read used last first: blocks of one kind mostly come in runs.
    const auto FindKept = [&](auto Alike) {
        // The search starts at the last hit and wraps round: with four entries and FLastUsed 2 it
        // looks at 2, 3, 0, 1. Entries not yet filled have no Source and are passed over.
        for (size_t K = 0; K < Kept; ++K)
            if (const size_t I = (FLastUsed + K) % Kept; FReads[I].Source && Alike(FReads[I])) {
                // The callers fetch the values through FLastUsed, so it must point at the hit
                // before true is returned.
                FLastUsed = I;
                return true;
            }
        return false;
    };
    // Blocks mostly share their entry with one read before: the very
    // entry is found before any slot is looked at.
    if (FindKept([&](const TRead& Kept) { return Kept.Source == Prop && Kept.DefaultColor.Identical(DefaultColor); }))
        return FReads[FLastUsed].Values;
    // Slots copied from the same declarations share their values' bits and
    // text blocks; slots only equal in text are read again. Blocks of one
    // kind mostly differ in a slot or two: the keys tell those apart.
    const uint64_t Key = ReadKey(*Prop, DefaultColor);
    // The cheap tests come first: the key, then the two colours, and only then the whole run of
    // slots.
    if (FindKept([&](const TRead& Kept) {
            if (Kept.Key != Key || !Kept.DefaultColor.Identical(DefaultColor)) return false;
            const TProperties& Given = *Kept.Source;
            if (!Given.Props[Color].Identical(Prop->Props[Color])) return false;
            constexpr int32_t Low = ThtVMarginArray::Low, Count = ThtVMarginArray::High - Low + 1;
            return Variant::AllIdentical(&Given.Props[Low], &Prop->Props[Low], Count);
        }))
        return FReads[FLastUsed].Values;
    // Entries are replaced in turn, however recently they were used. Blocks that hold the replaced
    // values keep them alive through their own shared pointer.
    FLastUsed = FNext;
    FNext = (FNext + 1) % Kept;
    TRead& Read = FReads[FLastUsed];
    // Keeping Prop in the entry holds the properties alive, so their address cannot pass to other
    // properties and match by mistake in the first search.
    Read = {Prop, DefaultColor, ReadBoxSlots(*Prop, DefaultColor), Key};
    return Read.Values;
}

void TBlockBoxSlots::Clear() {
    // Blocks made so far keep their own share of the values, so emptying the list does not touch
    // them.
    FReads = {};
    FNext = 0;
    FLastUsed = 0;
}

// ---- TBlock -------------------------------------------------------------------------

TBlock::TBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop, TBlockKind Kind)
    : TBlockBase(Parent, 0, Attributes, Prop), MyCell(std::make_unique<TBlockCell>(this)), FMargArrayO(NoBoxSlots()) {
    // This manager is borrowed and stays null without a parent. Floats and placed blocks replace
    // it further down with one they own.
    MyCell->IMgr = Parent ? Parent->LentIndentManager() : nullptr;
    if (!Prop) return;
    // A table's borders in quirks mode are silver unless the style gives a
    // colour; every other block's take the text colour.
    static const Variant QuirksTableBorderColor(int32_t{0xC0C0C0});
    const Variant& DefaultColor = QuirksOf(FDocument) && Kind == bkTable ? QuirksTableBorderColor : Prop->Props[Color];
    FMargArrayO =
        FDocument ? FDocument->BlockBoxSlots.Read(FProperties, DefaultColor) : ReadBoxSlots(*Prop, DefaultColor);
    HasBorderStyle = Prop->HasBorderStyle();
    BlockTitle = Prop->PropTitle;
    // The body's picture is the document's; a table's wrapper has none.
    if (String Image; Kind != bkBody && Kind != bkTableAndCaption && Prop->GetBackgroundImage(Image) &&
                      !Image.empty()) {
        BGImage = TImageObj::SimpleCreate(MyCell.get(), Image);
        Prop->GetBackgroundPos(FEmSize, FExSize, PRec);
    }
    Visibility = Prop->GetVisibility();
    Prop->GetPageBreaks(BreakBefore, BreakAfter, KeepIntact);
    // Ten steps per z-index leave room between the page's own levels; a
    // z-index beyond a tenth of the range saturates instead of wrapping.
    if (FPositioning != posStatic) {
        ZIndex = Saturated(int64_t{10} * Prop->GetZIndex());
        // DrawSort puts level 1 above the children at 0 but below a z-index of 1, which is stored
        // as 10. An absolute block without a z-index therefore paints over its siblings in the
        // flow, and so does a float.
        if (FPositioning == posAbsolute && ZIndex == 0) ZIndex = 1;
    }
    if (IsFloated(FFloating) && ZIndex == 0) ZIndex = 1;
    if (IsFloated(FFloating) || IsPlaced(FPositioning)) {
        MyIMgr = std::make_unique<TIndentManager>();
        MyCell->IMgr = MyIMgr.get();
    }
    // The width of the surroundings is not known yet, so just the vertical lengths are converted
    // here; ConvertMargins does the rest during layout. This must come after the changes to
    // positioning and floating, which it reads.
    if (Kind != bkTable && Kind != bkTableAndCaption) CollapseAdjoiningMargins(false);
    HideOverflow = Prop->IsOverflowHidden();
    const std::wstring_view Align = Prop->Props[TextAlign].TextValue();
    Justify = Align == L"right"sv ? Right : Align == L"center"sv ? Centered : Left;
}

// The copy shares the source's unconverted values until one of the two changes them. Unlike the
// other constructor this one needs a Parent, which it asks for a manager at once.
TBlock::TBlock(TCellBasic* Parent, const TBlock& Source)
    : TBlockBase(Parent, Source),
      MyCell(std::make_unique<TBlockCell>(this, *Source.MyCell)),
      BlockTitle(Source.BlockTitle),
      MargArray(Source.MargArray),
      HasBorderStyle(Source.HasBorderStyle),
      TopAuto(Source.TopAuto),
      BottomAuto(Source.BottomAuto),
      BreakBefore(Source.BreakBefore),
      BreakAfter(Source.BreakAfter),
      KeepIntact(Source.KeepIntact),
      HideOverflow(Source.HideOverflow),
      Justify(Source.Justify),
      Visibility(Source.Visibility),
      PRec(Source.PRec),
      FMargArrayO(Source.FMargArrayO) {
    MyCell->IMgr = Parent->LentIndentManager();
    // The copy has a background picture only when the document prints table backgrounds.
    if (Source.BGImage && FDocument && FDocument->PrintTableBackground)
        BGImage = std::make_unique<TImageObj>(MyCell.get(), *Source.BGImage);
    if (IsFloated(FFloating) || IsPlaced(FPositioning)) {
        // A manager keeps state of one layout, so the copy gets a fresh one instead of sharing the
        // source's.
        MyIMgr = std::make_unique<TIndentManager>();
        MyCell->IMgr = MyIMgr.get();
    }
}

TBlock::~TBlock() {
    // The cell's sections may still ask their manager while they go.
    if (MyIMgr) MyCell->IMgr = nullptr;
}

// The way to write to the unconverted values. It drops the conversion made from them, which would
// otherwise go on being used, and copies the array first when other blocks or the kept reads hold
// it too. Ask again for each change: a reference kept across a layout would alter the values
// behind a new conversion.
ThtVMarginArray& TBlock::MargArrayOToChange() {
    FConverted.reset();
    if (FMargArrayO.use_count() > 1) FMargArrayO = std::make_shared<ThtVMarginArray>(*FMargArrayO);
    return *FMargArrayO;
}

ThtDisplayStyle TBlock::OuterDisplay() const {
    const ThtDisplayStyle Outer = THtmlNode::OuterDisplay();
    return Outer == pdInline ? MyCell->ContentDisplay() : Outer;
}

// Converts the vertical lengths, then settles the top margin against whatever stands before the
// block in its cell. OthersConverted tells whether the remaining lengths in MargArray are pixels
// already and are to be clamped too.
void TBlock::CollapseAdjoiningMargins(bool OthersConverted) {
    ThtBoxScaleRec Rec;
    InitBoxScaleRec(Rec, 100, 100, FEmSize, FExSize, DefaultBorderWidth(), 0);
    if (FDocument)
        FDocument->VerticalBoxes.Convert(*FMargArrayO, Rec, MargArray, FDocument->PixelsPerInch());
    else
        ConvertVerticalBoxValues(*FMargArrayO, Rec, MargArray, DefaultPixelsPerInch);
    // Lengths not converted yet are still 0, which the clamp keeps.
    if (OthersConverted)
        ClampBoxLengths(MargArray);
    else
        ClampVerticalLengths(MargArray);
    // These remember the margins that the conversion listed as paragraph margins; they give way to
    // 0 in the cases below where a margin set by the style stays.
    TopAuto = Rec.ParagraphMargins.Contains(MarginTop);
    BottomAuto = Rec.ParagraphMargins.Contains(MarginBottom);
    int32_t& Top = MargArray[MarginTop];
    // A top padding or border separates the margin from its neighbours, so nothing collapses.
    if (MargArray[PaddingTop] != 0 || MargArray[BorderTopWidth] != 0) return;
    if (FPositioning == posAbsolute) {
        if (TopAuto) Top = 0;
        return;
    }
    if (IsFloated(FFloating) || FDisplay == pdNone || !FOwnerCell) return;
    TSectionBase* Previous = nullptr;
    // The search goes back from the cell's last item, past hidden and absolutely positioned ones.
    // The block must not be in the cell yet, or it could find itself as its predecessor.
    for (int32_t I = FOwnerCell->Count() - 1; I >= 0 && !Previous; --I) {
        TSectionBase* Item = (*FOwnerCell)[I];
        const TBlock* Block = Item->AsBlock();
        if (Item->Display() != pdNone && !(Block && Block->Positioning() == posAbsolute)) Previous = Item;
    }
    const TBlock* Parent = FOwnerCell->OwnerBlock();
    const TElemSymb ParentSym = Parent && Parent->Properties() ? Parent->Symbol() : OtherChar;
    // A first child in the body gives up the part that the body's margin already covers: 16
    // against a body margin of 8 leaves 8, so the text starts at 16 and not at 24. In other
    // parents a paragraph margin goes and a set one stays.
    if (!Previous) {
        if (ParentSym == BodySy)
            Top = std::max(0, Top - Parent->MargArray[MarginTop]);
        else if (TopAuto)
            Top = 0;
        return;
    }
    TBlock* Block = Previous->AsBlock();
    const auto IsTable = [Previous] {
        return dynamic_cast<TTableBlock*>(Previous) || dynamic_cast<TTableAndCaptionBlock*>(Previous);
    };
    if (Block && IsFloated(Block->Floating()) && IsTable()) {
        if (TopAuto) Top = 0;
    } else if (Block) {
        if (Block->Positioning() == posStatic) {
            // A top margin of 10 after a bottom margin of 16 becomes 16, and the sibling's is set
            // to 0 so that the gap is not counted twice.
            Top = CollapseMargins(Top, Block->MargArray[MarginBottom]);
            Block->MargArray[MarginBottom] = 0;
        }
    } else if (ParentSym == LISy && TopAuto && FProperties && (Symbol() == OLSy || Symbol() == ULSy)) {
        Top = 0;
    }
}

// Fills MargArray with pixels for the given room and reports in AutoCount how many of the width
// and side margins are auto. The last conversion is reused while font sizes, border width and
// resolution are the same; a different room matters just when a value holds a percentage. Without
// one, a pass at width 300 and the next at 500 share one conversion.
void TBlock::ConvertMargins(int32_t AWidth, int32_t AHeight, int32_t& AutoCount) {
    const int32_t BorderWidth = DefaultBorderWidth(), PixelsPerInch = PixelsPerInchOf(FDocument);
    TConvertedBox* Last = FConverted.get();
    if (!Last || Last->EmSize != FEmSize || Last->ExSize != FExSize || Last->BorderWidth != BorderWidth ||
        Last->PixelsPerInch != PixelsPerInch || (Last->ReadsRoom && (Last->Width != AWidth || Last->Height != AHeight))) {
        if (!Last) FConverted = std::make_unique<TConvertedBox>();
        Last = FConverted.get();
        *Last = {AWidth, AHeight, FEmSize, FExSize, BorderWidth, PixelsPerInch, HasPercentage(*FMargArrayO), 0, {}};
        ConvertBoxArray(*FMargArrayO, AWidth, AHeight, FEmSize, FExSize, BorderWidth, Last->AutoCount, Last->Pixels,
                        PixelsPerInch);
        ClampBoxLengths(Last->Pixels);
    }
    // The vertical margins are the block's own, set when it was made and
    // in layout since; the rest come whole from the conversion.
    const int32_t Top = MargArray[MarginTop], Bottom = MargArray[MarginBottom];
    // Pixels stays as converted because callers go on to change MargArray: MinMaxWidth and
    // FindWidth overwrite the auto markers, and the next pass needs them back.
    MargArray = Last->Pixels;
    MargArray[MarginTop] = ClampPageLength(Top);
    MargArray[MarginBottom] = ClampPageLength(Bottom);
    AutoCount = Last->AutoCount;
}

void TBlock::ContentMinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                                int32_t AvailableHeight) {
    MyCell->MinMaxWidth(Canvas, Min, Max, AvailableWidth, AvailableHeight);
}

// Gives the narrowest and widest outer width, side margins included, that the block asks of its
// surroundings. Hidden, absolute and fixed blocks ask for nothing and return 0 for both. It leaves
// MargArray changed, so layout converts again.
void TBlock::MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                         int32_t AvailableHeight) {
    Min = 0;
    Max = 0;
    if (FDisplay == pdNone || IsPlaced(FPositioning)) return;
    int32_t AutoCount;
    ConvertMargins(AvailableWidth, AvailableHeight, AutoCount);
    // The auto marker is no length and would spoil the sums below.
    for (ThtPropertyIndex Index : {MarginLeft, MarginRight, piWidth})
        if (MargArray[Index] == AutoSentinel) MargArray[Index] = 0;
    const int32_t L = MargArray[MarginLeft] + MargArray[BorderLeftWidth] + MargArray[PaddingLeft];
    const int32_t R = MargArray[MarginRight] + MargArray[BorderRightWidth] + MargArray[PaddingRight];
    const int32_t Width = MargArray[piWidth];
    int32_t ContentMin = Width, ContentMax = Width;
    // With overflow hidden and a width above 20 the content cannot widen the box, so it is not
    // measured.
    if (!HideOverflow || Width <= 20)
        ContentMinMaxWidth(Canvas, ContentMin, ContentMax, AvailableWidth - L - R, AvailableHeight);
    // A width of 200 with 30 for the sides gives 230 for both. Without a width, content from 40 to
    // 300 wide gives 70 and 330.
    if (Width > 0) {
        Min = Max = Width + L + R;
    } else {
        Min = std::max(Width, ContentMin) + L + R;
        Max = std::max(Width, ContentMax) + L + R;
    }
    if (MargArray[piMinWidth] > 0) Min = std::max(Min, MargArray[piMinWidth]);
    if (MargArray[piMaxWidth] > 0) Max = std::min(Max, MargArray[piMaxWidth]);
}

// Settles the content width together with the side margins, writing all three into MargArray.
// AutoCount picks the case and must come from the ConvertMargins call just before, as the auto
// markers are read here.
int32_t TBlock::FindWidth(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t AutoCount) {
    int32_t MinC, MaxC;
    ContentMinMaxWidth(Canvas, MinC, MaxC, AWidth, AHeight);
    int32_t &Width = MargArray[piWidth], &ML = MargArray[MarginLeft], &MR = MargArray[MarginRight];
    const int32_t BP =
        MargArray[BorderLeftWidth] + MargArray[BorderRightWidth] + MargArray[PaddingLeft] + MargArray[PaddingRight];
    const bool Floated = IsFloated(FFloating);
    const auto ApplyMinMax = [&] { ApplyMinMaxWidth(MargArray, MinC, MaxC, QuirksOf(FDocument)); };
    // An auto width: shrink to fit for floats and absolutely positioned
    // blocks, else the room, wider content overflowing it; then clamped to
    // min-width and max-width.
    const auto FillWidth = [&] {
        // The side margins must be numbers by now; the cases below set auto ones to 0 before they
        // come here.
        const int32_t Room = AWidth - BP - ML - MR;
        if (FPositioning == posAbsolute) {
            if (FPositions[reLeft] == AutoSentinel && FPositions[reRight] != AutoSentinel)
                Width = MaxC;
            else
                Width = std::max(MinC, Room - LeftP);
        } else if (Floated) {
            // A float whose content wants 250 in a room of 400 becomes 250 wide; one that wants
            // 600 becomes 400.
            Width = std::min(MaxC, Room);
        } else {
            Width = std::max(0, Room);
        }
        ApplyMinMax();
    };
    switch (AutoCount) {
    case 0:
        // An explicit width is centred or right-aligned by the block's own
        // text-align.
        if ((Justify == Centered || Justify == Right) && FPositioning == posStatic && !Floated && ML == 0 && MR == 0) {
            ApplyMinMax();
            // With 500 available, a width of 300 and 20 of padding and border, 180 are left: 90 on
            // both sides when centred, 180 on the left when right-aligned.
            const int32_t R = std::max(0, AWidth - Width - BP);
            if (Justify == Centered) {
                ML = R / 2;
                MR = R / 2;
            } else {
                ML = R;
            }
        }
        break;
    case 1:
        if (Width == AutoSentinel) {
            FillWidth();
        } else if (MR == AutoSentinel) {
            // The one auto margin takes what is left: 500 less 20 of frame, a left margin of 10
            // and a width of 300 gives 170. A box that is too wide gets 0 rather than a negative
            // margin, and a float's right margin gets nothing.
            MR = Floated ? 0 : std::max(0, AWidth - BP - ML - Width);
        } else {
            ML = std::max(0, AWidth - BP - MR - Width);
        }
        break;
    case 2:
        // Either the width and one margin are auto, and the margin becomes 0 before the width
        // fills the room, or both margins are and the box is centred.
        if (Width == AutoSentinel) {
            (ML == AutoSentinel ? ML : MR) = 0;
            FillWidth();
        } else {
            const int32_t R = std::max(0, AWidth - Width - BP);
            ML = R / 2;
            // Taking the rest rather than a second half keeps an odd pixel: 181 becomes 90 and 91.
            MR = R - ML;
        }
        break;
    default:
        ML = 0;
        MR = 0;
        FillWidth();
    }
    return Width;
}

// Finds where the content box ends, given B, the bottom of what it holds. With ContentTop 100 and
// B 300, an auto height gives 300 and a height of 50 gives 150. The result is never above
// ContentTop, so an empty cell, whose bottom is 0, still gives a height of 0.
int32_t TBlock::ContentBottom(int32_t B, int32_t AHeight) const {
    const Variant& Height = (*FMargArrayO)[piHeight];
    const bool Auto = VarIsUnset(Height) || (VarIsText(Height) && Height.AsString() == L"auto");
    int32_t H = MargArray[piHeight];
    // A percentage is worked out again here, against AHeight; without a usable base it may come
    // back as the auto marker and then counts as auto.
    if (!Auto && VarIsText(Height) && Height.AsString().find(L'%') != String::npos)
        H = ClampPageLength(LengthToPixels(Height.AsString(), false, AHeight, FEmSize, FExSize, AutoSentinel,
                                           PixelsPerInchOf(FDocument)));
    if (Auto || H == AutoSentinel || H == UnsetSentinel) return std::max(B, ContentTop);
    // An explicit height wins over the content, which may overflow.
    return std::max(ContentTop, SatAdd(ContentTop, H));
}

int32_t TBlock::DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t AWidth,
                           int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) {
    // The heights are cleared because an earlier layout may have left others, which the cell would
    // take into its sums.
    if (InnerDisplay() == pdNone) {
        SectionHeight = DrawHeight = ContentBot = DrawBot = 0;
        MaxWidth = 0;
        DrawRect = {X, DrawTop, SatAdd(X, ContentWidth), DrawTop};
        return 0;
    }
    // YDraw keeps the place in the flow. Y itself may move below for a placed block.
    YDraw = Y;
    const int32_t X0 = X;
    ClearAddon = ClearDrop(IMgr, Y);
    StartCurs = Curs;
    MaxWidth = AWidth;
    int32_t AutoCount;
    ConvertMargins(AWidth, AHeight, AutoCount);
    HasBorderStyle = false;
    for (ThtPropertyIndex Side : {BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle})
        HasBorderStyle = HasBorderStyle || MargArray[Side] != bssNone;
    // This comes before FindWidth, which takes the width as that of the content and adds padding
    // and border to it.
    ApplyBoxSizing(MargArray, QuirksOf(FDocument));
    ContentWidth = FindWidth(Canvas, AWidth, AHeight, AutoCount);
    const ThtMarginArray& MA = MargArray;
    const int32_t MT = MA[MarginTop], MR = MA[MarginRight], MB = MA[MarginBottom], ML = MA[MarginLeft];
    const int32_t LeftSide = ML + MA[PaddingLeft] + MA[BorderLeftWidth];
    const int32_t RightSide = MR + MA[PaddingRight] + MA[BorderRightWidth];
    const int32_t Total = LeftSide + RightSide + ContentWidth;
    const bool Floated = IsFloated(FFloating), Placed = IsPlaced(FPositioning);

    FIndent = LeftSide;
    TopP = 0;
    LeftP = 0;
    int32_t T;
    // An absolute block is placed in its containing rectangle, a fixed one in the viewport. Left
    // wins over right and top over bottom; with neither given, the place in the flow remains. A
    // bottom offset needs a known height, as the content is not laid out yet.
    if (Placed) {
        const TRect C = FPositioning == posAbsolute ? ContainingRect()
                        : FDocument                 ? FDocument->ViewPort()
                                                    : TRect{0, 0, 0, 0};
        const ThtRectIntegers& P = FPositions;
        if (P[reLeft] != AutoSentinel)
            X = SatAdd(C.left, P[reLeft]);
        else if (P[reRight] != AutoSentinel)
            X = SatSub(SatSub(C.right, P[reRight]), ContentWidth);
        LeftP = X;
        if (P[reTop] != AutoSentinel)
            Y = SatAdd(C.top, P[reTop]);
        else if (P[reBottom] != AutoSentinel && MA[piHeight] != AutoSentinel)
            Y = SatSub(SatSub(C.bottom, P[reBottom]), MA[piHeight]);
        TopP = Y;
        T = TopP;
    } else {
        // The offsets are only stored: X and Y keep the place in the flow, so the blocks that
        // follow are not moved.
        if (FPositioning == posRelative) {
            if (FPositions[reLeft] != AutoSentinel) LeftP = FPositions[reLeft];
            if (FPositions[reTop] != AutoSentinel) TopP = FPositions[reTop];
        }
        if (Floated) {
            // A float takes no clearance.
            T = Y;
            const int32_t X1 = FFloating == aLeft ? IMgr.AlignLeft(T, Total) : IMgr.AlignRight(T, Total);
            // FIndent leads from X to the content's left edge, as DrawBlock expects. If X is 10,
            // the manager gives 60 and the left side takes 7, it becomes 57 and the content starts
            // at 67.
            FIndent = X1 + LeftSide - X;
        } else {
            T = SatAdd(Y, ClearAddon);
        }
    }
    DrawTop = SatAdd(T, std::max(0, MT));
    X = SatAdd(X, FIndent);
    ContentTop = SatAdd(DrawTop, MA[PaddingTop] + MA[BorderTopWidth]);

    TIndentManager* M = &IMgr;
    // The content of a float or placed block must not be narrowed by floats outside it, so it gets
    // a manager that starts afresh at its own width. RefIMgr keeps the outer one, which takes in
    // the finished float below and gives DrawTheList its left edge.
    if (Floated || Placed) {
        RefIMgr = &IMgr;
        if (!MyIMgr) MyIMgr = std::make_unique<TIndentManager>();
        M = MyIMgr.get();
        M->Init(0, ContentWidth);
    }
    MyCell->IMgr = M;
    TObject* const SavedID = M->CurrentID;
    M->CurrentID = this;
    // The two indents bound the lines of the content and are released by their numbers after the
    // children are laid out.
    const int32_t LI = M->SetLeftIndent(X, T);
    const int32_t RI = M->SetRightIndent(SatAdd(X, ContentWidth), T);

    const int32_t Height = MA[piHeight];
    // The height handed to the children as their base: the block's own when set, else the
    // available one, else BlHt.
    const int32_t H = Height >= 1 ? Height : AHeight >= 1 ? AHeight : BlHt;
    int32_t ChildW = 0;
    // The children are laid out at their shifted place, then the shift is taken off the bottom
    // again: with TopP 20, content that ends at 320 counts as 300 in the flow.
    if (FPositioning == posRelative) {
        const int32_t Top = SatAdd(ContentTop, TopP);
        MyCell->DoBlockLogic(Canvas, X, Top, XRef, Top, ContentWidth, Height, H, ChildW, Curs);
        MaxWidth = ChildW + LeftSide + RightSide - MR + LeftP - X0;
        ClientContentBot = ContentBottom(SatSub(MyCell->tcContentBot, TopP), AHeight);
    } else if (Placed) {
        // The children's reference point is the corner inside the border, matching what DrawBlock
        // passes for an absolute block.
        MyCell->DoBlockLogic(Canvas, X, ContentTop, XRef + LeftP + ML + MA[BorderLeftWidth],
                             SatAdd(YRef, TopP + MT + MA[BorderTopWidth]), ContentWidth, Height, H, ChildW, Curs);
        MaxWidth = ChildW + LeftSide + RightSide - MR + LeftP - X0;
        // Floats inside a positioned block stretch it.
        ClientContentBot = std::max(ContentBottom(MyCell->tcContentBot, AHeight), M->ImageBottom());
    } else {
        MyCell->DoBlockLogic(Canvas, X, ContentTop, XRef, YRef, ContentWidth, Height, H, ChildW, Curs);
        MaxWidth = FIndent + ChildW + RightSide;
        ClientContentBot = ContentBottom(MyCell->tcContentBot, AHeight);
    }
    Len = Curs - StartCurs;
    const int32_t BottomFrame = MA[PaddingBottom] + MA[BorderBottomWidth];
    ContentBot = SatAdd(ClientContentBot, BottomFrame + MB);
    // An empty block in the flow takes no room but its clearance.
    if (ContentBot == ContentTop && !Floated && !Placed) DrawTop = ContentTop = ClientContentBot = ContentBot = T;
    DrawBot = SatAdd(std::max(MyCell->tcDrawBot, ClientContentBot), BottomFrame);
    int32_t Result = SatSub(ContentBot, Y);
#ifdef _WIN32
    if (BGImage && FDocument && FDocument->ShowImages) LayOutBackgroundImage(Canvas);
#endif
    // Stored before Result is set to 0 below, so a float or placed block keeps its real height
    // while the flow does not advance.
    SectionHeight = Result;
    M->FreeLeftIndentRec(LI);
    M->FreeRightIndentRec(RI);
    if (Placed) {
        DrawHeight = 0;
        Result = 0;
    } else if (Floated) {
        DrawHeight = 0;
        // The float is entered in the outer manager only now, as its bottom is known just after
        // its content has been laid out.
        if (FFloating == aLeft)
            RefIMgr->AddLeft(T, ContentBot, Total);
        else
            RefIMgr->AddRight(T, ContentBot, Total);
        Result = 0;
    } else {
        // Floats may hang out below the block: if it runs from 100 to 300 and a float reaches 400,
        // SectionHeight is 200 and DrawHeight 300.
        DrawHeight = std::max(SatSub(M->ImageBottom(), Y), SectionHeight);
    }
    M->CurrentID = SavedID;
    // The order is made on the first layout and kept for later ones. Code that adds children or
    // changes a z-index afterwards has to empty DrawList first.
    if (DrawList.Count() == 0) DrawSort();
    const int32_t Left = SatAdd(X - FIndent, ML);
    DrawRect = {Left, DrawTop, SatAdd(Left, ContentWidth), SatAdd(DrawTop, SectionHeight)};
    return Result;
}

// Levels 0, -10, 10, 0, -20 in the document end up as -20, -10, 0, 0, 10.
void TBlock::DrawSort() {
    // The list is kept in three runs: negative levels up to NegEnd, zeros up to ZeroEnd, positive
    // ones behind. An insertion among the negative ones shifts both limits, one among the zeros
    // just the second.
    int32_t NegEnd = 0, ZeroEnd = 0;
    // Insertion goes after equals, so equal z-indexes keep document order.
    const auto After = [this](int32_t From, int32_t To, int32_t Z) {
        while (From < To && DrawList[From]->ZIndex <= Z) ++From;
        return From;
    };
    for (int32_t I = 0; I < MyCell->Count(); ++I) {
        TSectionBase* Item = (*MyCell)[I];
        const int32_t Z = Item->ZIndex;
        if (Z < 0) {
            DrawList.Insert(After(0, NegEnd, Z), Item);
            ++NegEnd;
            ++ZeroEnd;
        } else if (Z == 0) {
            // Zeros go straight to the end of their run without a search, which keeps the usual
            // case quick.
            DrawList.Insert(ZeroEnd++, Item);
        } else {
            DrawList.Insert(After(ZeroEnd, DrawList.Count(), Z), Item);
        }
    }
}

std::unique_ptr<THtmlNode> TBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TBlock>(Parent, *this);
}

void TBlock::AddSectionsToList() {
    TSectionBase::AddSectionsToList();
    MyCell->AddSectionsToList();
}

void TBlock::Dump(int32_t Depth, String& Out) const {
    TSectionBase::Dump(Depth, Out);
    Out += DumpSections(*MyCell, Depth + 1);
}

int32_t CollapseMargins(int32_t A, int32_t B) {
    // Margins of one sign do not add up: 10 and 16 give 16, -5 and -8 give -8. Mixed signs do: 20
    // and -5 give 15.
    if (A >= 0 && B >= 0) return std::max(A, B);
    if (A < 0 && B < 0) return std::min(A, B);
    return SatAdd(A, B);
}

namespace {

// Takes part in the flow of its cell: shown, neither floated nor
// absolutely positioned.
bool InFlow(TSectionBase& Item) {
    if (Item.Display() == pdNone) return false;
    const TBlock* Block = Item.AsBlock();
    return !Block || (Block->Positioning() != posAbsolute && !IsFloated(Block->Floating()));
}

// Child's margin on one side moves into Margin, when the child is a static
// block without padding on that side.
void CollapseInto(int32_t& Margin, TSectionBase* Child, ThtPropertyIndex MarginSide, ThtPropertyIndex PaddingSide) {
    TBlock* Block = Child->AsBlock();
    if (!Block || Block->Positioning() != posStatic || Block->MargArray[PaddingSide] != 0) return;
    Margin = CollapseMargins(Margin, Block->MargArray[MarginSide]);
    // The margin has moved to the parent; left here as well it would count twice.
    Block->MargArray[MarginSide] = 0;
}

}  // namespace

// Moves the margins of the first and last children in the flow out to this block: 10 here and 16
// in the child become 16 and 0. A border on a side keeps the margins there apart, and blocks
// standing directly in the document or having a height are left alone.
void TBlock::CollapseNestedMargins() {
    if (!FOwnerCell || FOwnerCell == FDocument || MargArray[piHeight] != 0 || MargArray[piMinHeight] != 0) return;
    TBlockCell& Cell = *MyCell;
    int32_t First = 0;
    if (MargArray[BorderTopWidth] == 0) {
        while (First < Cell.Count() && !InFlow(*Cell[First])) ++First;
        if (First < Cell.Count()) CollapseInto(MargArray[MarginTop], Cell[First], MarginTop, PaddingTop);
    }
    if (MargArray[BorderBottomWidth] == 0) {
        // First bounds the search from below. If the loop above found no child in the flow, First
        // equals the count and nothing is taken here either. A single child can give up both its
        // margins.
        int32_t Last = Cell.Count() - 1;
        while (Last >= First && !InFlow(*Cell[Last])) --Last;
        if (Last >= First) CollapseInto(MargArray[MarginBottom], Cell[Last], MarginBottom, PaddingBottom);
    }
}

// ---- TBlockCell ----------------------------------------------------------------------

int32_t TBlockCell::DoBlockLogic(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef,
                                 int32_t Width, int32_t AHeight, int32_t BlHt, int32_t& ScrollWidth, int32_t& Curs) {
    StartCurs = Curs;
    ScrollWidth = 0;
    TextWidth = 0;
    tcContentBot = 0;
    // Starts high so that the first section's DrawTop replaces it; a cell without sections keeps
    // this value.
    tcDrawTop = 990000;
    tcDrawBot = 0;
    const bool Clipped = FOwnerBlock && FOwnerBlock->HideOverflow;
    int32_t Sum = 0;
    for (int32_t I = 0; I < Count(); ++I) {
        TSectionBase& Section = *Items(I);
        int32_t SectionScrollWidth = 0;
        // Sections are stacked by the heights they return. Floats and placed blocks return 0, so
        // the next section starts at the same y beside or beneath them.
        Sum = SatAdd(Sum, Section.DrawLogic1(Canvas, X, SatAdd(Y, Sum), XRef, YRef, Width, AHeight, BlHt, *IMgr,
                                             SectionScrollWidth, Curs));
        // Under hidden overflow wider content cannot be scrolled to, so the cell reports its own
        // width.
        ScrollWidth = Clipped ? Width : std::max(ScrollWidth, SectionScrollWidth);
        if (const auto* Text = dynamic_cast<const TSection*>(&Section))
            TextWidth = std::max(TextWidth, Text->TextWidth);
        const auto* Block = dynamic_cast<const TBlock*>(&Section);
        // An absolutely positioned block does not stretch its container, but tcDrawBot below still
        // counts it.
        if (!Block || Block->Positioning() != posAbsolute) tcContentBot = std::max(tcContentBot, Section.ContentBot);
        tcDrawTop = std::min(tcDrawTop, Section.DrawTop);
        tcDrawBot = std::max(tcDrawBot, Section.DrawBot);
    }
    CellHeight = Sum;
    Len = Curs - StartCurs;
    return CellHeight;
}

// ---- Kinds of block -----------------------------------------------------------------

std::unique_ptr<THtmlNode> TListBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TListBlock>(Parent, *this);
}

// ---- TBodyBlock ----------------------------------------------------------------------

TBodyBlock::TBodyBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
    : TBlock(Parent, Attributes, Prop, bkBody) {
    FPositioning = posStatic;
    // Laid out and drawn whatever the style says, so it answers the
    // questions of position as a shown block does.
    if (FDisplay == pdNone) FDisplay = pdBlock;
    if (!Prop || !FDocument) return;
    // The base constructor leaves the picture out for the body; here picture and colour go to the
    // document, which paints them. An empty name or clNone leaves the document's own setting.
    if (String Image; Prop->GetBackgroundImage(Image) && !Image.empty()) {
        PtPositionRec Position;
        Prop->GetBackgroundPos(0, 0, Position);
        FDocument->SetBackgroundImage(Image, Position);
    }
    if (const TColor Background = Prop->GetBackgroundColor(); Background != clNone)
        FDocument->SetBackground(Background | PaletteRelativeFlag());
}

std::unique_ptr<THtmlNode> TBodyBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TBodyBlock>(Parent, *this);
}

// The body starts at the cell's left edge and is as wide as the cell's
// manager; its cell reaches from the document's top to far below any
// content.
int32_t TBodyBlock::DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t, int32_t Y, int32_t, int32_t, int32_t AWidth,
                               int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) {
    YDraw = Y;
    StartCurs = Curs;
    int32_t AutoCount;
    ConvertMargins(AWidth, AHeight, AutoCount);
    ThtMarginArray& MA = MargArray;
    // The body's width comes from the manager below, not from its own width value, so auto side
    // margins have nothing to share and become 0.
    for (ThtPropertyIndex Side : {MarginLeft, MarginRight})
        if (MA[Side] == AutoSentinel) MA[Side] = 0;
    ApplyBoxSizing(MA, QuirksOf(FDocument));
    const int32_t MT = MA[MarginTop], MB = MA[MarginBottom], ML = MA[MarginLeft], MR = MA[MarginRight];
    const int32_t XLeft = ML + MA[PaddingLeft] + MA[BorderLeftWidth];
    // A manager 800 wide and side margins of 8, with no padding or border, leave 784.
    ContentWidth = IMgr.Width - XLeft - MR - MA[PaddingRight] - MA[BorderRightWidth];
    DrawTop = MT;
    MyCell->IMgr = &IMgr;
    TObject* const SavedID = IMgr.CurrentID;
    IMgr.CurrentID = this;
    const int32_t LI = IMgr.SetLeftIndent(XLeft, Y);
    const int32_t RI = IMgr.SetRightIndent(XLeft + ContentWidth, Y);
    ContentTop = SatAdd(Y, MT + MA[PaddingTop] + MA[BorderTopWidth]);
    int32_t ScrollWidth = 0;
    MyCell->DoBlockLogic(Canvas, XLeft, ContentTop, 0, 0, ContentWidth, SatSub(AHeight, MT + MB), BlHt, ScrollWidth,
                         Curs);
    Len = Curs - StartCurs;
    // The real bottom has to be read before tcContentBot is overwritten below, or the body would
    // come out 999000 high.
    const int32_t C = std::max(MyCell->tcContentBot, ContentTop);
    const int32_t BottomFrame = MA[PaddingBottom] + MA[BorderBottomWidth];
    ContentBot = SatAdd(C, BottomFrame + MB);
    DrawBot = SatAdd(std::max(MyCell->tcDrawBot, C), BottomFrame);
    MyCell->tcDrawTop = 0;
    MyCell->tcContentBot = 999000;
    SectionHeight = SatSub(SatAdd(DrawBot, MB), Y);
    IMgr.FreeLeftIndentRec(LI);
    IMgr.FreeRightIndentRec(RI);
    DrawHeight = std::max(SatSub(IMgr.ImageBottom(), Y), SectionHeight);
    IMgr.CurrentID = SavedID;
    // At least the manager's width is reported, and more when the content runs wider.
    MaxWidth = std::max(IMgr.Width, SatAdd(std::max(ContentWidth, ScrollWidth), ML + MR));
    if (DrawList.Count() == 0) DrawSort();
    return SectionHeight;
}

// ---- TPage ------------------------------------------------------------------------

TPage::TPage(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
    : TSectionBase(Parent, Attributes, Prop) {
    // An element without a display of its own counts as a block, so its page break takes effect in
    // the flow.
    if (FDisplay == pdUnassigned) FDisplay = pdBlock;
}

std::unique_ptr<THtmlNode> TPage::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TPage>(Parent, *this);
}

// ---- Questions of position ------------------------------------------------------------

bool TBlock::CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const {
    return FDisplay != pdNone && MyCell->CursorToXY(Canvas, Cursor, X, Y);
}

int32_t TBlock::FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR,
                           int32_t& CaretHt, bool& Intext) const {
    if (FDisplay == pdNone) return -1;
    // From the end of the drawing order, so that where children overlap, the one painted last
    // answers first. A result below 0 means not found and lets the next one try.
    for (int32_t I = DrawList.Count() - 1; I >= 0; --I) {
        const int32_t Result = DrawList[I]->FindCursor(Canvas, X, Y, XR, YR, CaretHt, Intext);
        if (Result >= 0) return Result;
    }
    return -1;
}

int32_t TBlock::FindDocPos(int32_t SourcePos, bool Prev) const {
    // Searches by position in the text or source go through the cell in document order, not
    // through DrawList, whose order follows the z-index.
    return FDisplay == pdNone ? -1 : MyCell->FindDocPos(SourcePos, Prev);
}

int32_t TBlock::FindSourcePos(int32_t DocPos) const {
    return FDisplay == pdNone ? -1 : MyCell->FindSourcePos(DocPos);
}

int32_t TBlock::FindString(int32_t From, const String& ToFind, bool MatchCase) const {
    return FDisplay == pdNone ? -1 : MyCell->FindString(From, ToFind, MatchCase);
}

int32_t TBlock::FindStringR(int32_t From, const String& ToFind, bool MatchCase) const {
    return FDisplay == pdNone ? -1 : MyCell->FindStringR(From, ToFind, MatchCase);
}

bool TBlock::GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const {
    if (FDisplay != pdNone) return MyCell->GetChAtPos(Pos, Ch, Obj);
    Obj = nullptr;
    return false;
}

ThtguResultType TBlock::GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                               TIDObject*& FormControl, String& ATitle) const {
    if (FDisplay == pdNone) return TSectionBase::GetURL(Canvas, X, Y, UrlTarg, FormControl, ATitle);
    ThtguResultType Result = MyCell->GetURL(Canvas, X, Y, UrlTarg, FormControl, ATitle);
    const int32_t YOff = FDocument ? FDocument->YOff : 0;
    // MyRect is in window coordinates as last drawn, Y in document coordinates. The 64-bit
    // difference cannot overflow for a Y near the ends of the range.
    const int64_t WindowY = int64_t{Y} - YOff;
    // A title found further inside wins; the block's own is given only with the point inside its
    // border box.
    if (!Result.Contains(guTitle) && !BlockTitle.empty() && X >= MyRect.left && X < MyRect.right &&
        WindowY >= MyRect.top && WindowY < MyRect.bottom) {
        ATitle = BlockTitle;
        Result.Include(guTitle);
    }
    return Result;
}

bool TBlock::PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) {
    if (FDisplay == pdNone) return false;
    // The topmost child is asked first, as in FindCursor, and the block itself only when none of
    // them is hit.
    for (int32_t I = DrawList.Count() - 1; I >= 0; --I)
        if (DrawList[I]->PtInObject(X, Y, Obj, IX, IY)) return true;
    return TSectionBase::PtInObject(X, Y, Obj, IX, IY);
}

void TBlock::CopySelectedText() {
    if (FDisplay == pdNone) return;
    MyCell->CopySelectedText();
    // A paragraph adds a line break to the copied text when the selection goes on past its end:
    // from 10 with length 5, a selection ending at 16 gets one, at 15 none.
    if (FDocument && FDocument->CB && FProperties && Symbol() == PSy &&
        SatAdd(MyCell->StartCurs, MyCell->Len) < FDocument->SelE)
        FDocument->CB->AddText(L"\r\n", 2);
}

ThtguResultType TBodyBlock::GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                                   TIDObject*& FormControl, String& ATitle) const {
    ThtguResultType Result = MyCell->GetURL(Canvas, X, Y, UrlTarg, FormControl, ATitle);
    // The body's title holds for any point without a title of its own, so there is no test against
    // a rectangle.
    if (!Result.Contains(guTitle) && !BlockTitle.empty()) {
        ATitle = BlockTitle;
        Result.Include(guTitle);
    }
    return Result;
}
