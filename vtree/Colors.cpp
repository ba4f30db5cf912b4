#include "vtree/Colors.h"

#include "vtree/BaseTree.h"
#include "vtree/Utils.h"

namespace {

constexpr TColor clInactiveCaptionColor = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clInactiveCaptionTextColor = clSystemColor | COLOR_INACTIVECAPTIONTEXT;

constexpr std::array<TColor, TVTColors::ColorCount> DefaultColors{
    clBtnShadow,                 // DisabledColor
    clHighlight,                 // DropMarkColor
    clHighlight,                 // DropTargetColor
    clHighlight,                 // FocusedSelectionColor
    clBtnFace,                   // GridLineColor
    clBtnShadow,                 // TreeLineColor
    clInactiveCaptionColor,      // UnfocusedSelectionColor
    clBtnFace,                   // BorderColor
    clWindowText,                // HotColor
    clHighlight,                 // FocusedSelectionBorderColor
    clInactiveCaptionColor,      // UnfocusedSelectionBorderColor
    clHighlight,                 // DropTargetBorderColor
    clHighlight,                 // SelectionRectangleBlendColor
    clHighlight,                 // SelectionRectangleBorderColor
    clBtnShadow,                 // HeaderHotColor
    clHighlightText,             // SelectionTextColor
    clInactiveCaptionTextColor,  // UnfocusedColor
};

constexpr int32_t TreeLineIndex = 5;
constexpr int32_t BorderIndex = 7;

}  // namespace

TVTColors::TVTColors(TBaseVirtualTree* AOwner) : FOwner(AOwner), FColors(DefaultColors) {}

void TVTColors::Assign(TPersistent* Source) {
    auto Other = dynamic_cast<TVTColors*>(Source);
    if (!Other) return TPersistent::Assign(Source);
    FColors = Other->FColors;
    if (!FOwner->IsUpdating()) FOwner->Invalidate();
}

// The system style is the only style, so a colour is what was stored.
TColor TVTColors::GetColorByIndex(int32_t Index) const { return FColors.at(static_cast<size_t>(Index)); }

void TVTColors::SetColorByIndex(int32_t Index, TColor Value) {
    TColor& Color = FColors.at(static_cast<size_t>(Index));
    if (Color == Value) return;
    Color = Value;
    if (FOwner->ComponentState().Contains(csLoading) || !FOwner->HandleAllocated()) return;
    switch (Index) {
    case TreeLineIndex:
        FOwner->Invalidate();
        break;
    case BorderIndex:
        RedrawWindow(FOwner->Handle(), nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN | RDW_NOERASE | RDW_INVALIDATE);
        break;
    default:
        if (!FOwner->TreeStates().Contains(tsPainting)) FOwner->Invalidate();
    }
}

TColor TVTColors::BackGroundColor() const { return FOwner->Color(); }

TColor TVTColors::NodeFontColor() const { return FOwner->Font()->Color(); }

TColor TVTColors::GetSelectedNodeFontColor(bool Focused) const {
    if (!Focused) return UnfocusedColor();
    if (FOwner->TreeStates().Contains(tsUseExplorerTheme) && !HighContrastActive()) return NodeFontColor();
    return SelectionTextColor();
}
