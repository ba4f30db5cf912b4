// TVTColors: the colours of a tree that the application may set, each with
// its default, and the colours the tree paints with.
#pragma once

#include <array>

#include "frame/Classes.h"
#include "frame/Graphics.h"
#include "frame/Themes.h"

class TBaseVirtualTree;
class TControl;

class TVTColors : public TPersistent {
public:
    explicit TVTColors(TBaseVirtualTree* AOwner);

    // From other colours: all of them, and the owner repaints unless it is
    // inside an update.
    void Assign(TPersistent* Source) override;

    static constexpr int32_t ColorCount = 17;
    TColor GetColorByIndex(int32_t Index) const;
    void SetColorByIndex(int32_t Index, TColor Value);

    // Under a style other than the system's, the colours come from the style.
    TColor BackGroundColor() const;
    TColor HeaderFontColor() const;
    TColor NodeFontColor() const;
    TColor GetSelectedNodeFontColor(bool Focused) const;

    TColor DisabledColor() const { return GetColorByIndex(0); }
    void SetDisabledColor(TColor Value) { SetColorByIndex(0, Value); }
    TColor DropMarkColor() const { return GetColorByIndex(1); }
    void SetDropMarkColor(TColor Value) { SetColorByIndex(1, Value); }
    TColor DropTargetColor() const { return GetColorByIndex(2); }
    void SetDropTargetColor(TColor Value) { SetColorByIndex(2, Value); }
    TColor FocusedSelectionColor() const { return GetColorByIndex(3); }
    void SetFocusedSelectionColor(TColor Value) { SetColorByIndex(3, Value); }
    TColor GridLineColor() const { return GetColorByIndex(4); }
    void SetGridLineColor(TColor Value) { SetColorByIndex(4, Value); }
    TColor TreeLineColor() const { return GetColorByIndex(5); }
    void SetTreeLineColor(TColor Value) { SetColorByIndex(5, Value); }
    TColor UnfocusedSelectionColor() const { return GetColorByIndex(6); }
    void SetUnfocusedSelectionColor(TColor Value) { SetColorByIndex(6, Value); }
    TColor BorderColor() const { return GetColorByIndex(7); }
    void SetBorderColor(TColor Value) { SetColorByIndex(7, Value); }
    TColor HotColor() const { return GetColorByIndex(8); }
    void SetHotColor(TColor Value) { SetColorByIndex(8, Value); }
    TColor FocusedSelectionBorderColor() const { return GetColorByIndex(9); }
    void SetFocusedSelectionBorderColor(TColor Value) { SetColorByIndex(9, Value); }
    TColor UnfocusedSelectionBorderColor() const { return GetColorByIndex(10); }
    void SetUnfocusedSelectionBorderColor(TColor Value) { SetColorByIndex(10, Value); }
    TColor DropTargetBorderColor() const { return GetColorByIndex(11); }
    void SetDropTargetBorderColor(TColor Value) { SetColorByIndex(11, Value); }
    TColor SelectionRectangleBlendColor() const { return GetColorByIndex(12); }
    void SetSelectionRectangleBlendColor(TColor Value) { SetColorByIndex(12, Value); }
    TColor SelectionRectangleBorderColor() const { return GetColorByIndex(13); }
    void SetSelectionRectangleBorderColor(TColor Value) { SetColorByIndex(13, Value); }
    TColor HeaderHotColor() const { return GetColorByIndex(14); }
    void SetHeaderHotColor(TColor Value) { SetColorByIndex(14, Value); }
    TColor SelectionTextColor() const { return GetColorByIndex(15); }
    void SetSelectionTextColor(TColor Value) { SetColorByIndex(15, Value); }
    TColor UnfocusedColor() const { return GetColorByIndex(16); }
    void SetUnfocusedColor(TColor Value) { SetColorByIndex(16, Value); }

    // The style services of AControl, or of the owner without one.
    TCustomStyleServices* StyleServices(TControl* AControl = nullptr) const;

private:
    // The owner paints in a style other than the system's.
    bool StylesApply() const;
    // The element's colour in the style, or Fallback when it has none.
    TColor ElementColor(const TThemedElementDetails& Details, TElementColor Kind, TColor Fallback) const;

    TBaseVirtualTree* FOwner;
    std::array<TColor, ColorCount> FColors;
};
