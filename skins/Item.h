// The skinned item unit's shared pieces: the bitmap hint window, the
// process-wide caption font, hint bitmap, glyph list and cursors, the hint
// background, and the window routines of the skinned bars.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "frame/Forms.h"
#include "frame/ImgList.h"
#include "skins/Skins.h"

// A hint window that shows a ready-made bitmap (its hint data) instead of
// drawing its text.
class TBitmapHint : public THintWindow {
public:
    using THintWindow::THintWindow;

    // True while the hint is being activated.
    bool Activating() const { return FActivating; }
    void ActivateHint(const TRect& Rect, const String& AHint) override;
    // AData is the bitmap; the window takes its size.
    void ActivateHintData(const TRect& Rect, const String& AHint, void* AData) override;

protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;

private:
    TBitmap* FHintBitmap = nullptr;  // not owned
    bool FActivating = false;
};

// Made by the unit's start-up, freed by its shut-down.
extern TFont* SmallCaptionFont;
// Every bitmap hint draws its text into it and passes it as the hint data.
extern TBitmap* SharedHintBitmap;
// An item whose images are this list draws the caption-button glyph of its
// image index (0 close, 1 maximize, 2 minimize, 3 restore).
extern TImageList* SystemGlyphImageList;

// The screen cursors the unit registers.
constexpr TCursor crSkLinkHand = 100;
constexpr TCursor crSkDragMove = 101;
constexpr TCursor crSkDragCancel = 102;

// Start-up and shut-down of the unit: counted, so only the first start-up
// and the last shut-down act. The cursors stay registered.
void SkItemUnitInit();
void SkItemUnitDone();

// The background of a hint: the theme's tooltip, the style's hint gradient,
// or a fill with the canvas brush (which the caller sets).
void PaintHintBackground(TControl* Control, TCanvas* Canvas, const TRect& ARect);

// ---- Skinned container ------------------------------------------------------------

// A windowed control that holds others and paints its own background (its
// parent's under a style, the theme's button face, or its Color), with the
// background hook around it, and repaints with care while it is resized.
class TSkCustomContainer : public TSkCustomControl {
public:
    explicit TSkCustomContainer(TComponent* AOwner);
    ~TSkCustomContainer() override;

    bool Borders() const { return FBorders; }
    void SetBorders(bool Value);
    virtual void InvalidateBackground(bool InvalidateChildren);

    TSkDrawEvent OnDrawBackground;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    virtual void NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                      bool& PaintDefault);
    virtual void PaintContainerBackground(TCanvas*, const TRect&) {}

    bool FIsResizing = false;

private:
    void WMEraseBkgnd(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);

    bool FBorders = true;
};

// ---- Window routines ------------------------------------------------------------

// Repaints Container and, when asked, those of its windowed children that do
// not resize with it.
void InvalidateContainer(TWinControl* Container, bool IncludeChildren);
// Desktop composition paints Form's frame after its window style (true), or
// not at all (false).
void SetNonClientRendering(TWinControl* Form, bool UseWindowStyle);
bool CompositionEnabled();
// Control is not focused yet and could take the focus on a shown, enabled form.
bool CanFocusControl(TWinControl* Control);
int32_t IndexOfControl(TWinControl* Container, TControl* Control);
// The nearest parent of Control that is a T; nullptr for none.
template <class T>
T* FindParentOfClass(TControl* Control) {
    for (TWinControl* Parent = Control ? Control->Parent() : nullptr; Parent; Parent = Parent->Parent())
        if (auto* Found = dynamic_cast<T*>(Parent)) return Found;
    return nullptr;
}
// The form's state and restored bounds; Bounds carries the width and height
// in its right and bottom fields.
TWindowState GetFormPlacement(TWinControl* Form, TRect& Bounds);
void SetFormPlacement(TWinControl* Form, TWindowState State, const TRect& Bounds);
// The taskbar's edge, rectangle and auto-hide state (ABS_ bits); false and
// zeros when there is no taskbar.
bool GetTaskbarInfo(UINT& AutoHideState, UINT& Edge, TRect& TaskbarRect);
// Has the window's non-client area computed again.
void FrameChanged(TWinControl* Control);
