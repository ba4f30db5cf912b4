/*
 * Lays out a box whose legend sits over its top border. Border and padding the element leaves open
 * get their defaults at construction, and the width limits cover both legend and content. The
 * legend has to be laid out before the content, because ConvertMargins reads the legend's height
 * to decide how much top margin and padding the content needs. DrawLogic1 keeps to that order and
 * then leaves the rest to TBlock.
 */
#include <algorithm>

#include "html/css/BoxValues.h"
#include "html/input/StyleUn.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"

namespace {

constexpr int32_t FieldsetBorderColor = 0xB2ACA5;
constexpr int32_t FieldsetPadding = 10;
constexpr int32_t FieldsetTopMargin = 10;

bool IsEmptyBoxValue(const Variant& V) {
    // An empty string counts as not given, like an unset value.
    return V.VarType() == varEmpty || VarIsUnset(V) || (VarIsText(V) && V.AsString().empty());
}

// Each side's box value from First on that the element's properties leave
// empty takes Default.
void DefaultSides(ThtVMarginArray& MA, const TProperties* Prop, ThtPropertyIndex First, int32_t Default) {
    // Relies on the four sides following one another in ThtPropertyIndex, beginning with First.
    for (int32_t I = First; I < First + 4; ++I) {
        const auto Index = static_cast<ThtPropertyIndex>(I);
        if (!Prop || IsEmptyBoxValue(Prop->Props[Index])) MA[Index] = Default;
    }
}

// The sentinel is a mark, not a length, and must not enter a sum of widths.
int32_t AutoAsZero(int32_t Value) { return Value == AutoSentinel ? 0 : Value; }

}  // namespace

TFieldsetBlock::TFieldsetBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
    : TBlock(Parent, Attributes, Prop), FLegend(std::make_unique<TBlockCell>(this)) {
    FLegend->IMgr = MyCell->IMgr;
    HasBorderStyle = true;
    ThtVMarginArray& Given = MargArrayOToChange();
    DefaultSides(Given, Prop, BorderTopStyle, bssSolid);
    DefaultSides(Given, Prop, BorderTopColor, FieldsetBorderColor);
    DefaultSides(Given, Prop, BorderTopWidth, 1);
    DefaultSides(Given, Prop, PaddingTop, FieldsetPadding);
}

TFieldsetBlock::TFieldsetBlock(TCellBasic* Parent, const TFieldsetBlock& Source)
    : TBlock(Parent, Source), FLegend(std::make_unique<TBlockCell>(this, *Source.FLegend)) {
    // The legend is a cell of this block's own, so source and copy share none.
    FLegend->IMgr = MyCell->IMgr;
}

std::unique_ptr<THtmlNode> TFieldsetBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TFieldsetBlock>(Parent, *this);
}

void TFieldsetBlock::AddSectionsToList() {
    TBlock::AddSectionsToList();
    FLegend->AddSectionsToList();
}

void TFieldsetBlock::Dump(int32_t Depth, String& Out) const {
    // Skips TBlock's version so that the legend can be written ahead of the content.
    TSectionBase::Dump(Depth, Out);
    Out += DumpSections(*FLegend, Depth + 1);
    Out += DumpSections(*MyCell, Depth + 1);
}

void TFieldsetBlock::ContentMinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max,
                                        int32_t AvailableWidth, int32_t AvailableHeight) {
    int32_t LegendMin = 0, LegendMax = 0;
    FLegend->MinMaxWidth(Canvas, LegendMin, LegendMax, AvailableWidth, AvailableHeight);
    TBlock::ContentMinMaxWidth(Canvas, Min, Max, AvailableWidth, AvailableHeight);
    // Legend and content lie one above the other, so the wider counts, not the sum: a legend of
    // 120 to 200 and content of 80 to 500 give 120 to 500.
    Min = std::max(Min, LegendMin);
    Max = std::max(Max, LegendMax);
}

void TFieldsetBlock::ConvertMargins(int32_t AWidth, int32_t AHeight, int32_t& AutoCount) {
    TBlock::ConvertMargins(AWidth, AHeight, AutoCount);
    const int32_t PixelsPerInch = FDocument ? FDocument->PixelsPerInch() : DefaultPixelsPerInch;
    // Taken from the unconverted value, so room added by an earlier call is not counted again.
    int32_t MT = ClampPageLength(VariantLengthToPixels(MargArrayO()[MarginTop], false, AHeight, FEmSize, FExSize,
                                                       FieldsetTopMargin, PixelsPerInch));
    int32_t& PT = MargArray[PaddingTop];
    // D is the height the legend lacks. Legend 30, margin 10, border 1 and padding 10 give D = 9:
    // the margin becomes 15, the padding 14, and 15 + 1 + 14 is 30 again. The odd pixel goes to
    // the margin.
    const int32_t D = FLegend->CellHeight - (MT + MargArray[BorderTopWidth] + PT);
    if (D > 0) {
        MT += D - D / 2;
        PT += D / 2;
    }
    MargArray[MarginTop] = MT;
}

int32_t TFieldsetBlock::DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef,
                                   int32_t AWidth, int32_t AHeight, int32_t BlHt, TIndentManager& IMgr,
                                   int32_t& MaxWidth, int32_t& Curs) {
    if (InnerDisplay() == pdNone) {
        SectionHeight = DrawHeight = ContentBot = DrawBot = 0;
        MaxWidth = 0;
        return 0;
    }
    int32_t AutoCount;
    // Names TBlock's version on purpose: the override needs a legend height that is only found
    // below.
    TBlock::ConvertMargins(AWidth, AHeight, AutoCount);
    ApplyBoxSizing(MargArray, FDocument && FDocument->FUseQuirksMode);
    const ThtMarginArray& MA = MargArray;
    // An "auto" side margin takes no room of its own here.
    const int32_t L = AutoAsZero(MA[MarginLeft]) + MA[BorderLeftWidth] + MA[PaddingLeft];
    const int32_t R = AutoAsZero(MA[MarginRight]) + MA[BorderRightWidth] + MA[PaddingRight];
    const int32_t Height = MA[piHeight];
    // The element's own height comes first, then AHeight, then BlHt.
    const int32_t H = Height >= 1 ? Height : AHeight >= 1 ? AHeight : BlHt;
    const int32_t LX = SatAdd(X, L);
    ContentWidth = SatSub(AWidth, SatAdd(L, R));

    // The id and both indents are put back after the legend, so they do not narrow the content
    // laid out by TBlock.
    TObject* const SavedID = IMgr.CurrentID;
    IMgr.CurrentID = this;
    FLegend->IMgr = &IMgr;
    const int32_t LI = IMgr.SetLeftIndent(LX, Y);
    const int32_t RI = IMgr.SetRightIndent(SatAdd(LX, ContentWidth), Y);
    int32_t LegendWidth = 0;
    FLegend->DoBlockLogic(Canvas, LX, Y, XRef, YRef, ContentWidth, Height, H, LegendWidth, Curs);
    IMgr.FreeLeftIndentRec(LI);
    IMgr.FreeRightIndentRec(RI);
    IMgr.CurrentID = SavedID;

    return TBlock::DrawLogic1(Canvas, X, Y, XRef, YRef, AWidth, AHeight, BlHt, IMgr, MaxWidth, Curs);
}
