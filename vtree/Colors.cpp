/*
 * Holds a tree's settable colours in one array addressed by index and works out the colour to
 * paint with. Reads pass through GetColorByIndex, which returns the stored value unless a style
 * applies and otherwise asks the style; writes pass through SetColorByIndex, which stores the
 * value and repaints as little as the colour requires. The background and font colours are not
 * stored here: they come from the owner's own properties, and the style replaces them only where
 * the owner's StyleElements permit it.
 */
#include "vtree/Colors.h"

#include "vtree/BaseTree.h"
#include "vtree/StyleHooks.h"
#include "vtree/Utils.h"

namespace {

constexpr TColor clInactiveCaptionColor = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clInactiveCaptionTextColor = clSystemColor | COLOR_INACTIVECAPTIONTEXT;

// The order is binding: a position here is the index that the accessors in the header and the
// constants below use, so an insertion shifts every colour after it.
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

constexpr int32_t DisabledIndex = 0;
constexpr int32_t TreeLineIndex = 5;
constexpr int32_t BorderIndex = 7;
constexpr int32_t HotIndex = 8;
constexpr int32_t HeaderHotIndex = 14;
constexpr int32_t SelectionTextIndex = 15;
constexpr int32_t UnfocusedIndex = 16;

}  // namespace

TVTColors::TVTColors(TBaseVirtualTree* AOwner) : FOwner(AOwner), FColors(DefaultColors) {}

void TVTColors::Assign(TPersistent* Source) {
    auto Other = dynamic_cast<TVTColors*>(Source);
    if (!Other) return TPersistent::Assign(Source);
    // FOwner is not copied; each object goes on repainting its own tree.
    FColors = Other->FColors;
    if (!FOwner->IsUpdating()) FOwner->Invalidate();
}

TCustomStyleServices* TVTColors::StyleServices(TControl* AControl) const {
    return GetTreeStyleServices(AControl ? AControl : FOwner);
}

// At design time this is false, so the stored colours show just as they were set.
bool TVTColors::StylesApply() const {
    return !FOwner->ComponentState().Contains(csDesigning) && FOwner->FVclStyleEnabled;
}

// Color is used only when the style reports success, so whatever a failed query leaves in it is
// ignored.
TColor TVTColors::ElementColor(const TThemedElementDetails& Details, TElementColor Kind, TColor Fallback) const {
    TColor Color = Fallback;
    return StyleServices()->GetElementColor(Details, Kind, Color) ? Color : Fallback;
}

TColor TVTColors::GetColorByIndex(int32_t Index) const {
    // at() throws for an index outside 0 to 16; a negative one becomes a huge size_t and throws as
    // well.
    const TColor Stored = FColors.at(static_cast<size_t>(Index));
    if (!StylesApply()) return Stored;
    const TColor Styled = StyleServices()->GetSystemColor(Stored);
    switch (Index) {
    case DisabledIndex:
        return ElementColor(ttItemDisabled, ecTextColor, Styled);
    case TreeLineIndex:
        return ElementColor(ttBranch, ecBorderColor, Styled);
    case BorderIndex:
        // The border follows the style only while seBorder is set; the other colours here do not
        // look at StyleElements.
        return FOwner->StyleElements().Contains(seBorder) ? Styled : Stored;
    case HotIndex:
        return ElementColor(ttItemHot, ecTextColor, Styled);
    case HeaderHotIndex:
        return ElementColor(thHeaderItemHot, ecTextColor, Styled);
    case SelectionTextIndex:
        // Falls back to the style's highlight text, not to the stored colour as the neighbouring
        // cases do.
        return ElementColor(ttItemSelected, ecTextColor, StyleServices()->GetSystemColor(clHighlightText));
    case UnfocusedIndex:
        return ElementColor(ttItemSelectedNotFocus, ecTextColor, Styled);
    }
    // Indexes without a case of their own end here, such as 1 (DropMarkColor) or 4
    // (GridLineColor).
    return Styled;
}

void TVTColors::SetColorByIndex(int32_t Index, TColor Value) {
    TColor& Color = FColors.at(static_cast<size_t>(Index));
    if (Color == Value) return;
    Color = Value;
    // The value is already stored, so a tree that is loading or has no window yet picks it up at
    // its first paint.
    if (FOwner->ComponentState().Contains(csLoading) || !FOwner->HandleAllocated()) return;
    switch (Index) {
    case TreeLineIndex:
        FOwner->Invalidate();
        break;
    case BorderIndex:
        // The border lies in the window's frame, outside the client area that Invalidate covers,
        // hence RDW_FRAME.
        FOwner->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN | RDW_NOERASE | RDW_INVALIDATE);
        break;
    default:
        // A colour set from within painting must not request another paint, or the tree would
        // repaint without end.
        if (!FOwner->TreeStates().Contains(tsPainting)) FOwner->Invalidate();
    }
}

TColor TVTColors::BackGroundColor() const {
    if (StylesApply() && FOwner->StyleElements().Contains(seClient)) return StyleServices()->GetStyleColor(scTreeView);
    return FOwner->Color();
}

TColor TVTColors::HeaderFontColor() const {
    const TColor Own = FOwner->Header()->Font()->Color();
    if (StylesApply() && FOwner->StyleElements().Contains(seFont))
        return ElementColor(thHeaderItemNormal, ecTextColor, Own);
    return Own;
}

TColor TVTColors::NodeFontColor() const {
    const TColor Own = FOwner->Font()->Color();
    if (StylesApply() && FOwner->StyleElements().Contains(seFont)) return ElementColor(ttItemNormal, ecTextColor, Own);
    return Own;
}

TColor TVTColors::GetSelectedNodeFontColor(bool Focused) const {
    if (!Focused) return UnfocusedColor();
    // Under the Explorer theme a selected node keeps the normal font colour, except in high
    // contrast, where the selection text colour is used.
    if (FOwner->TreeStates().Contains(tsUseExplorerTheme) && !HighContrastActive()) return NodeFontColor();
    return SelectionTextColor();
}
