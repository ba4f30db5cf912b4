// View painting: each viewer on a canvas prepared for it, invalidated
// viewers through an off-screen bitmap, and the accelerator underlines.
#include <memory>

#include "toolbar/Item.h"

namespace {

// System colours such as clBtnFace are resolved first, so one matches a literal colour with the
// same RGB value.
bool SameRGB(TColor A, TColor B) { return ColorToRGB(A) == ColorToRGB(B); }

// Viewers of control items are left out by both PaintViewer and Invalidate.
bool IsControlViewer(const TTBItemViewer* Viewer) { return dynamic_cast<TTBControlItem*>(Viewer->Item()) != nullptr; }

}  // namespace

// Paints the viewers that meet the canvas's clip box. One that is hidden or outside it is skipped
// but still loses ivsInvalidated, so an old mark does not send a later paint through the bitmap.
void TTBView::DrawSubitems(TCanvas* ACanvas) {
    ValidatePositions();
    TRect Clip{0, 0, 0, 0};
    GetClipBox(ACanvas->Handle(), &Clip);
    auto PaintIfReached = [&](TTBItemViewer* Viewer) {
        TRect Meet;
        if (Viewer->Show() && IntersectRect(&Meet, &Viewer->BoundsRect(), &Clip))
            PaintViewer(Viewer, ACanvas, false);
        else
            Viewer->State.Exclude(ivsInvalidated);
    };
    // The flag holds for a single pass: it is read here and cleared at the end.
    const bool InOrder = FState.Contains(vsDrawInOrder);
    for (int32_t I = 0; I < ViewerCount(); ++I)
        if (InOrder || GetViewer(I) != FSelected) PaintIfReached(GetViewer(I));
    // The selection goes last, above its neighbours.
    if (!InOrder && FSelected) PaintIfReached(FSelected);
    FState.Exclude(vsDrawInOrder);
}

void TTBView::PaintViewer(TTBItemViewer* AViewer, TCanvas* ACanvas, bool Offscreen) {
    ValidatePositions();
    // The mark overrides the caller's Offscreen. It is cleared before the early returns below, so
    // it goes even when nothing is drawn.
    if (AViewer->State.Contains(ivsInvalidated)) {
        Offscreen = true;
        AViewer->State.Exclude(ivsInvalidated);
    }
    const TRect Bounds = AViewer->BoundsRect();
    if (!AViewer->Show() || IsRectEmpty(&Bounds) || IsControlViewer(AViewer)) return;
    const TRect ItemRect = Rect(0, 0, RectWidth(Bounds), RectHeight(Bounds));
    const bool IsSelected = AViewer == FSelected;
    // FMouseOverSelected counts only while the mouse is captured; an open submenu keeps its item
    // pushed without that.
    const bool IsPushed = IsSelected && (AViewer == FOpenViewer || (FMouseOverSelected && FCapture));
    const bool ToolbarStyle = AViewer->IsToolbarStyle();

    ACanvas->Refresh();
    HDC DC = ACanvas->Handle();
    // The clip region and the origins changed below belong to this saved state. Restore puts them
    // back on every way out, including the return on an empty clip box.
    const int Saved = SaveDC(DC);
    std::unique_ptr<TBitmap> Bitmap;
    TFinally Restore([&] {
        ACanvas->Refresh();
        RestoreDC(DC, Saved);
    });
    IntersectClipRect(DC, Bounds.left, Bounds.top, Bounds.right, Bounds.bottom);
    TRect Box;
    if (GetClipBox(DC, &Box) == NULLREGION || IsRectEmpty(&Box)) return;

    TCanvas* Canvas = ACanvas;
    if (Offscreen) {
        Bitmap = std::make_unique<TBitmap>(ItemRect.right, ItemRect.bottom);
        Canvas = Bitmap->Canvas();
        HDC BitmapDC = Canvas->Handle();
        POINT Origin;
        // The window erases in its own coordinates, so the bitmap poses as that part of it. With
        // Bounds at (40, 10), window point (40, 10) lands on bitmap pixel (0, 0). The old origin
        // must return before PaintItem, which draws from (0, 0).
        SetWindowOrgEx(BitmapDC, Bounds.left, Bounds.top, &Origin);
        if (FWindow)
            FWindow->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(BitmapDC), reinterpret_cast<LPARAM>(BitmapDC));
        SetWindowOrgEx(BitmapDC, Origin.x, Origin.y, nullptr);
    } else {
        // Moves (0, 0) to the viewer's corner: with Bounds.left 40 and an origin of 0, the origin
        // becomes -40 and x = 0 falls on 40.
        OffsetWindowOrgEx(DC, -Bounds.left, -Bounds.top, nullptr);
        // Patterns stay aligned with the window.
        POINT Origin;
        GetWindowOrgEx(DC, &Origin);
        SetBrushOrgEx(DC, -Origin.x, -Origin.y, nullptr);
    }

    if (IsSelected && !ToolbarStyle) {
        Canvas->Brush()->SetColor(FlatMenusActive() ? clMenuHighlight : clHighlight);
        Canvas->Brush()->SetStyle(bsSolid);
    } else {
        Canvas->Brush()->SetStyle(bsClear);
    }
    AssignViewFont(Canvas->Font());
    bool UseDisabledShadow = false;
    if (AViewer->Item()->Enabled()) {
        Canvas->Font()->SetColor(IsSelected && !ToolbarStyle ? clHighlightText
                                 : ToolbarStyle             ? clBtnText
                                                            : clMenuText);
    } else {
        Canvas->Font()->SetColor(clGrayText);
        // Grey text would vanish on a grey window: emboss it there.
        const TColor WindowColor = FWindow ? FWindow->Color() : clBtnFace;
        // A selected menu item has a highlight behind it, so a clBtnFace window does not call for
        // the shadow there.
        UseDisabledShadow = ToolbarStyle || (!IsSelected && SameRGB(WindowColor, clBtnFace)) ||
                            SameRGB(WindowColor, clGrayText);
    }
    AViewer->PaintItem(Canvas, ItemRect, IsSelected, IsPushed, UseDisabledShadow);
    // DC's origin was not shifted on the off-screen path, so Bounds still gives the right target.
    if (Bitmap) BitBlt(DC, Bounds.left, Bounds.top, ItemRect.right, ItemRect.bottom, Canvas->Handle(), 0, 0, SRCCOPY);
}

void TTBView::Invalidate(TTBItemViewer* AViewer) {
    const TRect Bounds = AViewer->BoundsRect();
    // Without valid positions the bounds cannot be relied on, so nothing is marked.
    if (!FValidated || !FWindow || !FWindow->HandleAllocated() || !AViewer->Show() || IsRectEmpty(&Bounds) ||
        IsControlViewer(AViewer))
        return;
    AViewer->State.Include(ivsInvalidated);
    // FALSE asks for no erase: PaintViewer's bitmap brings its own background.
    InvalidateRect(FWindow->Handle(), &Bounds, FALSE);
}

void TTBView::UpdateAccelUnderlines(bool AShow) {
    // Passing false does not hide the underlines by itself; the style and AccelUnderlinesShown can
    // both keep them.
    const bool Wanted = AShow || !FStyle.Contains(vsUseHiddenAccels) || AccelUnderlinesShown();
    if (Wanted == FState.Contains(vsShowAccels)) return;
    if (Wanted)
        FState.Include(vsShowAccels);
    else
        FState.Exclude(vsShowAccels);
    // The state is already recorded, so a window not yet visible paints correctly once it is
    // shown.
    if (!FWindow || !FWindow->HandleAllocated() || !IsWindowVisible(FWindow->Handle())) return;
    for (int32_t I = 0; I < ViewerCount(); ++I) {
        TTBItemViewer* Viewer = GetViewer(I);
        if (Viewer->ShowsCaption() && FindAccelChar(Viewer->DisplayCaption())) Invalidate(Viewer);
    }
}
