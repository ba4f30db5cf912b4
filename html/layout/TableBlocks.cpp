// The blocks of a table and of a table with its caption: the TABLE's
// attributes as box properties, the table's width and its place.
#include <algorithm>

#include "frame/SysUtils.h"
#include "html/css/BoxValues.h"
#include "html/input/StyleUn.h"
#include "html/layout/Lengths.h"
#include "html/layout/Objects.h"
#include "html/layout/Tables.h"

namespace {

// The property array holds Variants, so a border style goes in as its integer value.
Variant StyleValue(ThtBorderStyle Style) { return Variant(static_cast<int32_t>(Style)); }

// Prop with what the TABLE element sets written in where the style is
// silent: border colours, spacing, widths from BORDER and styles from FRAME.
// Shared, so that the block keeps it without a copy of its own.
std::shared_ptr<TProperties> TableBlockProperties(const TAttributeList* Attr, const TProperties* Prop) {
    // A null result makes the constructor hand Prop itself, here also null, to TBlock.
    if (!Prop) return nullptr;
    // The defaults go into a copy, so Prop stays as the style gave it and THtmlTable is still
    // built from the unfilled values.
    auto Result = std::make_shared<TProperties>(*Prop);
    const TTableSettings Table(Attr, Prop);
    // A border colour from the table's settings wins. Without one, a BORDER width alone gives
    // gray, and neither gives clNone.
    const TColor Color = Table.BorderColor != clNone ? Table.BorderColor : Table.HasBorderWidthAttr ? clGray : clNone;
    Result->SetPropertyDefaults({BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor},
                                Variant(static_cast<int32_t>(Color)));
    Result->SetPropertyDefault(BorderSpacingHorz, Variant(Table.CellSpacingHorz));
    Result->SetPropertyDefault(BorderSpacingVert, Variant(Table.CellSpacingVert));
    if (Table.HasBorderWidthAttr)
        Result->SetPropertyDefaults({BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth},
                                    Variant(Table.BorderWidth));
    // The two sets passed must name all four sides between them, or a side that FRAME decides
    // would be left without a style.
    const auto Styles = [&](const ThtPropIndexSet& Solid, const ThtPropIndexSet& None) {
        Result->SetPropertyDefaults(Solid, StyleValue(bssSolid));
        Result->SetPropertyDefaults(None, StyleValue(bssNone));
    };
    const ThtPropIndexSet AllSides{BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle};
    switch (Table.Frame) {
    case tfAbove:
        Styles({BorderTopStyle}, {BorderRightStyle, BorderBottomStyle, BorderLeftStyle});
        break;
    case tfBelow:
        Styles({BorderBottomStyle}, {BorderTopStyle, BorderRightStyle, BorderLeftStyle});
        break;
    case tfHSides:
        Styles({BorderTopStyle, BorderBottomStyle}, {BorderRightStyle, BorderLeftStyle});
        break;
    case tfLhs:
        Styles({BorderLeftStyle}, {BorderTopStyle, BorderRightStyle, BorderBottomStyle});
        break;
    case tfRhs:
        Styles({BorderRightStyle}, {BorderTopStyle, BorderBottomStyle, BorderLeftStyle});
        break;
    case tfVSides:
        Styles({BorderRightStyle, BorderLeftStyle}, {BorderTopStyle, BorderBottomStyle});
        break;
    // A full frame is drawn outset, while the partial frames above use solid lines.
    case tfBox:
    case tfBorder:
        Result->SetPropertyDefaults(AllSides, StyleValue(bssOutset));
        break;
    // Here only BORDER decides: a width of 2 makes all sides outset, 0 makes them none, and
    // without the attribute the styles stay unset.
    case tfVoid:
        if (Table.HasBorderWidthAttr)
            Result->SetPropertyDefaults(AllSides, StyleValue(Table.BorderWidth > 0 ? bssOutset : bssNone));
        break;
    }
    return Result;
}

// A side margin the style leaves to "auto".
bool IsAutoMargin(const Variant& Margin) {
    // The margin may hold the word itself or the sentinel number; any other value, an unset one
    // included, does not count as auto.
    return (VarIsText(Margin) && Margin.AsString() == L"auto") ||
           (VarIsInteger(Margin) && Margin.AsInt64() == AutoSentinel);
}

}  // namespace

// ---- TTableBlock ------------------------------------------------------------------------

TTableBlock::TTableBlock(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop)
    : TTableBlock(Parent, Attr, Prop, TableBlockProperties(Attr, Prop)) {}

// TBlock is built from the filled-in properties, THtmlTable from the original ones. Table is a
// plain pointer that belongs to this block until MyCell holds it; the destructor tells the two
// cases apart.
TTableBlock::TTableBlock(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop,
                         const std::shared_ptr<TProperties>& BlockProp)
    : TBlock(Parent, Attr, BlockProp ? BlockProp.get() : Prop, bkTable),
      Table(CreateNode<THtmlTable>(this, MyCell.get(), Attr, Prop).release()) {
    // NoJustify means that ALIGN has not spoken, and lets FindWidth look at the auto margins
    // instead.
    Justify = NoJustify;
    for (int32_t I = 0; Attr && I < Attr->Count(); ++I) {
        const TAttribute& A = *(*Attr)[I];
        switch (A.Which) {
        case AlignSy: {
            // CENTER only sets the justification, while LEFT and RIGHT make the table float,
            // unless the style already floats it.
            const String Align = UpperCase(A.Name);
            if (Align == L"CENTER")
                Justify = Centered;
            else if ((Align == L"LEFT" || Align == L"RIGHT") && !IsFloated(FFloating))
                FFloating = Align == L"LEFT" ? aLeft : aRight;
            break;
        }
        case BackgroundSy:
            // The picture lies at the box's top left and repeats both ways.
            if (!BGImage && !A.Name.empty()) {
                // Reached only when the block has no picture yet, so one that is already set wins
                // over the attribute.
                BGImage = TImageObj::SimpleCreate(MyCell.get(), A.Name);
                PRec.X = PRec.Y = {bpDim, 0, true, false};
            }
            break;
        case BGColorSy:
            // The attribute's colour is only remembered here; FindWidth uses it when the style
            // gives no background.
            BkGnd = ParseColorValue(A.Name, false, BkColor);
            break;
        case HeightSy:
            // Must come before ConvertBoxArray below, which turns the given values into the
            // numbers of MargArray.
            if (VarIsUnset(MargArrayO()[piHeight])) MargArrayOToChange()[piHeight] = A.Name;
            break;
        case HSpaceSy:
            // Widened to 64 bits first, because the magnitude of the smallest 32-bit number does
            // not fit in 32 bits. A value of -50 gives 40.
            HSpace = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{A.Value}), 40));
            break;
        case VSpaceSy:
            VSpace = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{A.Value}), 200));
            break;
        case WidthSy:
            if (A.Name.find(L'%') == String::npos) {
                WidthAttr = ClampPageLength(A.Value);
            } else {
                // Percentages are kept in tenths of a percent, so 50% becomes 500. A value outside
                // 1 to 100 leaves WidthAttr as it was.
                if (A.Value > 0 && A.Value <= 100) WidthAttr = A.Value * 10;
                AsPercent = true;
            }
            break;
        default:
            break;
        }
    }
    const Variant& WidthGiven = MargArrayO()[piWidth];
    // Read now, because the width's entry may be overwritten with a plain pixel number further
    // down.
    const bool IsPercent = VarIsText(WidthGiven) && WidthGiven.AsString().find(L'%') != String::npos;
    int32_t AutoCount;
    // With 100 as the base, a percentage comes out as its own number: a width of 40% arrives as
    // 40.
    ConvertBoxArray(MargArrayO(), 100, 0, FEmSize, FExSize, DefaultBorderWidth(), AutoCount, MargArray,
                    PixelsPerInchOf(FDocument));
    // A width in the style replaces the WIDTH attribute.
    if (const int32_t V = ClampPageLength(MargArray[piWidth]); V > 0) {
        if (IsPercent) {
            AsPercent = true;
            // 40 becomes 400 tenths of a percent, and anything above 100% is held at 1000.
            WidthAttr = static_cast<int32_t>(std::min<int64_t>(int64_t{V} * 10, 1000));
        } else {
            WidthAttr = V;
            // The style's width is taken to include padding and border: 300 with 10 on each side
            // leaves a content width of 280. WidthAttr keeps the 300, and both arrays get the 280.
            const int32_t Content = SatSub(V, LeftFrame() + RightFrame());
            MargArray[piWidth] = Content;
            MargArrayOToChange()[piWidth] = Content;
            AsPercent = false;
        }
    }
    CollapseAdjoiningMargins(true);
    // Set after the attributes are read, since ALIGN may have made the block float.
    Table->Float = IsFloated(FFloating);
    // A z-index of 0 counts as not given; a floating table is then raised to 1.
    if (Table->Float && ZIndex == 0) ZIndex = 1;
}

TTableBlock::TTableBlock(TCellBasic* Parent, const TTableBlock& Source)
    : TBlock(Parent, Source),
      WidthAttr(Source.WidthAttr),
      AsPercent(Source.AsPercent),
      BkColor(Source.BkColor),
      BkGnd(Source.BkGnd),
      HSpace(Source.HSpace),
      VSpace(Source.VSpace),
      HasCaption(Source.HasCaption),
      TableBorder(Source.TableBorder) {
    // The copied cell already holds the copied table. Taking the pointer from there, not from
    // Source, keeps the copy from reaching into the original's table.
    if (MyCell->Count()) Table = dynamic_cast<THtmlTable*>((*MyCell)[0]);
    if (Table) Table->FOwnerTableBlock = this;
}

TTableBlock::~TTableBlock() {
    // Once MyCell holds the table it also frees it, so deleting it here as well would free it
    // twice.
    if (Table && MyCell->IndexOf(Table) < 0) delete Table;
}

std::unique_ptr<THtmlNode> TTableBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TTableBlock>(Parent, *this);
}

// The border width ConvertBoxArray falls back on: a table border of 5 gives 5, one of zero or less
// gives 3.
int32_t TTableBlock::DefaultBorderWidth() const { return Table && Table->BorderWidth > 0 ? Table->BorderWidth : 3; }

// Padding and border without the margin. It reads MargArray, so it means something only after
// ConvertBoxArray has filled that array.
int32_t TTableBlock::LeftFrame() const { return MargArray[PaddingLeft] + MargArray[BorderLeftWidth]; }

int32_t TTableBlock::RightFrame() const { return MargArray[PaddingRight] + MargArray[BorderRightWidth]; }

void TTableBlock::AddSectionsToList() {
    if (FDocument && Table) FDocument->AddToPositionList(Table);
}

void TTableBlock::MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                              int32_t AvailableHeight) {
    // tblWidthAttr is a content width: 300 with frames of 20 gives 280. A percentage gives 0,
    // which leaves the table to its natural range. It is set before TBlock measures, so that the
    // table is measured with it.
    const int32_t A = AsPercent ? 0 : std::max(0, SatSub(WidthAttr, LeftFrame() + RightFrame()));
    Table->tblWidthAttr = A;
    TBlock::MinMaxWidth(Canvas, Min, Max, AvailableWidth, AvailableHeight);
    if (A > 0) {
        // A fixed width makes both ends of the range equal, but wider content wins: 280 against a
        // minimum of 350 gives 350 for both.
        Min = std::max(A, Min);
        Max = Min;
    }
}

// Returns the content width and leaves the margins, background and width in MargArray. With a
// caption, FindWidth1 must have run before: the wrapper then carries the margins, and a given
// width is taken over from tblWidthAttr.
int32_t TTableBlock::FindWidth(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t AutoCount) {
    int32_t &ML = MargArray[MarginLeft], &MR = MargArray[MarginRight];
    if (HasCaption)
        ML = MR = 0;
    else
        TBlock::FindWidth(Canvas, AWidth, AHeight, AutoCount);
    TColor& Background = MargArray[BackgroundColor];
    // BGCOLOR serves only where the style gives no background.
    if (BkGnd && Background == clNone) Background = BkColor;
    // Under the block's picture the cells leave the colour to the block,
    // so that the picture shows through them.
    Table->FBkGnd = Background != clNone && !BGImage;
    Table->FBkColor = Background;
    const int32_t LeftSide = SatAdd(ML, LeftFrame()), RightSide = SatAdd(MR, RightFrame());
    // With a caption the value FindWidth1 stored must survive, as it is the result further down.
    if (!HasCaption) Table->tblWidthAttr = 0;
    int32_t Result;
    if (WidthAttr < 1) {
        // Its widest, within the room, but not below its minimum or its
        // columns' percentages of the room.
        Result = SatSub(SatSub(AWidth, LeftSide), RightSide);
        int32_t Min, Max;
        Table->MinMaxWidth(Canvas, Min, Max, AWidth, AHeight);
        int64_t Percents = 0;
        for (const int32_t P : Table->Percents) Percents += P;
        // Column percentages are in tenths: 30% and 40% add up to 700, so in a room of 500 the
        // table takes at least 350. The sum is held at 1000, so that it cannot ask for more than
        // the room.
        if (const auto P = static_cast<int32_t>(std::min<int64_t>(Percents, 1000)); P > 0) {
            Min = std::max(Min, MulDiv(Result, P, 1000));
            Max = std::max(Max, MulDiv(Result, P, 1000));
        }
        // In a room of 500, a range of 100 to 300 gives 300, 100 to 900 gives 500, and 600 to 900
        // gives 600, wider than the room.
        if (Max < Result)
            Result = Max;
        else if (Result < Min)
            Result = Min;
    } else {
        if (!HasCaption) {
            // A percentage is taken of the whole room and then loses margins and frames: 50% of
            // 800 with 10 on each side gives 380. A fixed width loses only its frames.
            const int32_t Wanted = AsPercent ? SatSub(SatSub(MulDiv(AWidth, WidthAttr, 1000), LeftSide), RightSide)
                                             : SatSub(WidthAttr, LeftFrame() + RightFrame());
            // The wanted width is stored first, so that MinMaxWidth measures with it; the measured
            // range then limits it.
            Table->tblWidthAttr = Wanted;
            int32_t Min, Max;
            Table->MinMaxWidth(Canvas, Min, Max, AWidth, AHeight);
            Table->tblWidthAttr = std::max(Min, std::min(Max, Wanted));
        }
        Result = Table->tblWidthAttr;
    }
    MargArray[piWidth] = Result;
    // Room is shared out only when both margins are zero; a margin with a length of its own keeps
    // the table where it is.
    if (SatAdd(Result, SatAdd(LeftSide, RightSide)) < AWidth && ML == 0 && MR == 0) {
        const int32_t Extra = AWidth - LeftSide - Result - RightSide;
        ThtJustify Side = Justify;
        if (Side == NoJustify) {
            // The given values are asked, because a zero in MargArray no longer tells an auto
            // margin from a plain 0.
            const bool AutoLeft = IsAutoMargin(MargArrayO()[MarginLeft]),
                       AutoRight = IsAutoMargin(MargArrayO()[MarginRight]);
            // A single auto margin takes all the spare room, so auto on the left pushes the table
            // to the right.
            Side = AutoLeft && AutoRight ? Centered : AutoLeft ? Right : AutoRight ? Left : NoJustify;
        }
        switch (Side) {
        case Left:
            MR = Extra;
            break;
        case Centered:
            ML = Extra / 2;
            // Taking the rest instead of a second half loses no pixel: 101 splits into 50 and 51.
            MR = Extra - Extra / 2;
            break;
        case Right:
            ML = Extra;
            break;
        default:
            break;
        }
    }
    return Result;
}

// Used by the wrapper with the caption. Unlike FindWidth it returns the width with padding and
// border, and it stores the content width of a table with a given width in tblWidthAttr for the
// later FindWidth.
int32_t TTableBlock::FindWidth1(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t ExtMarg) {
    // The wrapper carries the margins, so the table's own must not count a second time.
    for (ThtPropertyIndex Side : {MarginLeft, MarginTop, MarginRight, MarginBottom}) MargArray[Side] = 0;
    const int32_t LR = LeftFrame() + RightFrame();
    Table->tblWidthAttr = 0;
    int32_t Min, Max, Result;
    if (WidthAttr < 1) {
        Table->MinMaxWidth(Canvas, Min, Max, AWidth, AHeight);
        // As wide as the content likes within the room, but never below its minimum, even if that
        // overflows the room.
        Result = std::max(Min, std::min(Max, SatSub(AWidth, LR)));
    } else {
        // A percentage also leaves room for the wrapper's margins: 100% of 600 with ExtMarg 40
        // gives 560.
        const int32_t GivenWidth = AsPercent ? std::min(MulDiv(AWidth, WidthAttr, 1000), SatSub(AWidth, ExtMarg)) : WidthAttr;
        Result = SatSub(GivenWidth, LR);
        Table->tblWidthAttr = Result;
        Table->MinMaxWidth(Canvas, Min, Max, AWidth, AHeight);
        // Content that cannot shrink to the given width widens the table, and tblWidthAttr must
        // follow.
        Result = std::max(Result, Min);
        Table->tblWidthAttr = Result;
    }
    return SatAdd(LR, Result);
}

// Beside left floats the table starts at their edge and is narrowed by them.
int32_t TTableBlock::DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef,
                                int32_t AWidth, int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                                int32_t& Curs) {
    if (!IsFloated(FFloating)) {
        // With X 10, AWidth 400, a left float reaching to 60 and a right side at 400, the table
        // starts at 60, TableIndent is 50 and the width is min(410, 400) - 60 = 340.
        const int32_t L = std::max(IMgr.LeftIndent(Y), X);
        TableIndent = L - X;
        AWidth = std::min(SatAdd(X, AWidth), IMgr.RightSide(Y)) - L;
        X = L;
    }
    return TBlock::DrawLogic1(Canvas, X, Y, XRef, YRef, AWidth, AHeight, BlHt, IMgr, MaxWidth, Curs);
}

// ---- TTableAndCaptionBlock ----------------------------------------------------------------

TTableAndCaptionBlock::TTableAndCaptionBlock(TCellBasic* Parent, const TAttributeList* Attributes,
                                             const TProperties* Prop, TTableBlock* ATableBlock)
    : TBlock(Parent, Attributes, Prop, bkTableAndCaption),
      TableBlock(ATableBlock),
      TableID(Attributes ? Attributes->TheID() : String()) {
    // The table's own justification comes first, so that an ALIGN among the wrapper's attributes
    // can replace it below.
    Justify = ATableBlock->Justify;
    for (int32_t I = 0; Attributes && I < Attributes->Count(); ++I) {
        const TAttribute& A = *(*Attributes)[I];
        if (A.Which != AlignSy) continue;
        const String Align = UpperCase(A.Name);
        if (Align == L"CENTER")
            Justify = Centered;
        else if ((Align == L"LEFT" || Align == L"RIGHT") && !IsFloated(FFloating))
            FFloating = Align == L"LEFT" ? aLeft : aRight;
    }
    // The wrapper takes over the table's vertical margins; FindWidth1 sets the table's own to
    // zero.
    MargArray[MarginTop] = ATableBlock->MargArray[MarginTop];
    MargArray[MarginBottom] = ATableBlock->MargArray[MarginBottom];
}

TTableAndCaptionBlock::TTableAndCaptionBlock(TCellBasic* Parent, const TTableAndCaptionBlock& Source)
    : TBlock(Parent, Source), TopCaption(Source.TopCaption), TableBlock(nullptr) {
    // The caption and the table are the cell's two blocks, in the order TopCaption gives.
    if (MyCell->Count() < 2) return;
    // The pointers come from the copied cell, not from Source, so the copy refers to its own
    // children. A child of another type gives null, which the methods below test for.
    auto* First = dynamic_cast<TBlock*>((*MyCell)[0]);
    auto* Second = dynamic_cast<TBlock*>((*MyCell)[1]);
    FCaptionBlock = TopCaption ? First : Second;
    TableBlock = dynamic_cast<TTableBlock*>(TopCaption ? Second : First);
}

std::unique_ptr<THtmlNode> TTableAndCaptionBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TTableAndCaptionBlock>(Parent, *this);
}

void TTableAndCaptionBlock::SetCaptionBlock(TBlock* Value) {
    FCaptionBlock = Value;
    // From here on the table's FindWidth leaves margins to this wrapper and relies on the width
    // set by FindWidth1.
    if (TableBlock) TableBlock->HasCaption = true;
}

void TTableAndCaptionBlock::CancelUsage() {
    TIDObjectList* IDs = FDocument ? FDocument->IDNameList() : nullptr;
    // The name is entered with the table's block as its object, not with this wrapper.
    if (!TableID.empty() && IDs) IDs->AddObject(TableID, TableBlock);
}

// The caption's longest word widens the table's block, its whole text does not.
void TTableAndCaptionBlock::MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                                        int32_t AvailableHeight) {
    int32_t TableMin = 0, TableMax = 0, CaptionMin = 0, CaptionMax = 0;
    if (TableBlock) TableBlock->MinMaxWidth(Canvas, TableMin, TableMax, AvailableWidth, AvailableHeight);
    if (FCaptionBlock) FCaptionBlock->MinMaxWidth(Canvas, CaptionMin, CaptionMax, AvailableWidth, AvailableHeight);
    // With a table of 200 to 400 and a caption whose longest word takes 250 and whole text 900,
    // the result is 250 to 400.
    Min = std::max(TableMin, CaptionMin);
    Max = std::max(TableMax, CaptionMin);
}

int32_t TTableAndCaptionBlock::FindWidth(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t) {
    // The wrapper draws no box of its own.
    HasBorderStyle = false;
    for (ThtPropertyIndex Side : {PaddingTop, PaddingRight, PaddingBottom, PaddingLeft, BorderTopWidth,
                                  BorderRightWidth, BorderBottomWidth, BorderLeftWidth})
        MargArray[Side] = 0;
    MargArray[BackgroundColor] = clNone;
    int32_t &ML = MargArray[MarginLeft], &MR = MargArray[MarginRight];
    // An auto margin becomes zero, which lets the justification below place the block.
    for (int32_t* Margin : {&ML, &MR})
        if (*Margin == AutoSentinel) *Margin = 0;
    // Without a table the block just fills the room between its margins.
    if (!TableBlock) return MargArray[piWidth] = std::max(0, SatSub(AWidth, SatAdd(ML, MR)));
    // Any floating is the wrapper's business; inside it the table is placed as an ordinary block.
    TableBlock->SetFloating(aNone);
    TableBlock->Table->Float = false;
    int32_t CaptionMin = 0, CaptionMax = 0;
    if (FCaptionBlock) FCaptionBlock->MinMaxWidth(Canvas, CaptionMin, CaptionMax, AWidth, AHeight);
    // This call also prepares the table's later FindWidth, so it cannot be dropped when only the
    // caption's width matters.
    const int32_t Result = std::max(TableBlock->FindWidth1(Canvas, AWidth, AHeight, SatAdd(ML, MR)), CaptionMin);
    // With 600 of room and a result of 400, Centered gives a left margin of 100 and Right one of
    // 200.
    if (Result < AWidth && ML == 0 && MR == 0) {
        if (Justify == Centered)
            ML = (AWidth - Result) / 2;
        else if (Justify == Right)
            ML = AWidth - Result;
    }
    // Set after the wrapper itself is placed: where the caption's longest word is wider than the
    // table, the table is centred within the wrapper.
    TableBlock->Justify = Centered;
    MargArray[piWidth] = Result;
    return Result;
}

int32_t TTableAndCaptionBlock::FindDocPos(int32_t SourcePos, bool Prev) const {
    if (FDisplay == pdNone) return -1;
    // A forward search asks the caption first, a backward one the table first. The first answer of
    // zero or more wins, and -1 means that neither block holds the position.
    const TBlock* Order[] = {FCaptionBlock, TableBlock};
    if (Prev) std::swap(Order[0], Order[1]);
    int32_t Result = -1;
    for (const TBlock* Block : Order) {
        if (!Block) continue;
        Result = Block->FindDocPos(SourcePos, Prev);
        if (Result >= 0) return Result;
    }
    return Result;
}
