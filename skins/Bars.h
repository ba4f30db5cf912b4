// Skinned bars: the painters of docks, toolbars, tool windows, drag
// handles, status bars, title bars and floating frames in every skin type.
#pragma once

#include "skins/Skins.h"
#include "toolbar/Dock.h"

// ---- Bar, dock and window painting ----------------------------------------------

// The window's current dock lies along the left or right edge.
bool DockedVertically(TTBCustomDockableWindow* Window);
// The dock has a background that holds an image.
bool DockHasBackground(TTBDock* Dock);
void PaintDockBackground(TTBDock* Dock, TCanvas* ACanvas, const TRect& ARect, bool Vertical, int32_t PPI);
// The surface of a docked or floating bar: borders when Borders (docked
// only under a skin), the body when PaintBody.
void PaintBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Docked, bool Floating,
                        bool VerticalDock, bool PaintBody, bool Borders, TSkSkinComponentsType Component);
// The grip strip at the start of a docked window and its close box.
void PaintDragHandle(TTBCustomDockableWindow* Window, TCanvas* ACanvas, const TRect& ARect);
// A status bar's face, and its size grip in GripRect when that is not empty.
void PaintStatusBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, const TRect& GripRect,
                              int32_t PPI);
void PaintTitleBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Active, bool Borders,
                             int32_t PPI);
// The frame of a floating window, BorderSize thick; the client too when
// FillClient. Classic fills use the canvas's brush.
void PaintFloatingWindowFrame(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Active,
                              const TPoint& BorderSize, bool FillClient, int32_t PPI);

// ---- Skinned dock ------------------------------------------------------------------------

// A dock painted by the current skin type unless it has its own Color
// (clNone: the skin's) or a background with an image, with a hook before and
// after; its bound lines take the style's colours.
class TSkDock : public TTBDock {
public:
    explicit TSkDock(TComponent* AOwner);
    ~TSkDock() override;

    // True while the dock handles WM_SIZE.
    bool Resizing() const { return FResizing; }
    // The client size at the last resize outside loading and destruction;
    // 0 x 0 after creation and after every rescale.
    TSize PrevSize() const { return FPrevSize; }

    void PaintBackgroundRect(HDC DC, const TRect& ARect) override;
    // Always: docked windows let the dock show through them.
    bool HasBackgroundImage() override { return true; }

    TSkDrawEvent OnDrawBackground;

protected:
    virtual void NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                      bool& PaintDefault);
    void DrawNonClientArea(bool DrawToDC, HDC DC, HRGN Region) override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    void Dispatch(TMessage& Message) override;

private:
    // Records the new client size; the first size after creation or a
    // rescale is only recorded.
    void DockResized();

    bool FResizing = false;
    bool FScaling = false;
    TSize FPrevSize = {0, 0};
};
