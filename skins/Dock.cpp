// The skinned dock: its background by the skin type, its bound lines in the
// style's colours, and what it records when resized or rescaled.
#include "skins/Bars.h"

// Paints a dock as the skin wants it and keeps its toolbars fitted while it changes size. The dock
// is on the skin manager's notification list from constructor to destructor, and a skin change
// only invalidates it. Dispatch leads the work: an erase goes to PaintBackgroundRect, and a size
// change goes through the base class before it reaches DockResized. FPrevSize carries the client
// size from one resize to the next, and ChangeScale clears it so that a rescale is not mistaken
// for a stretch.
TSkDock::TSkDock(TComponent* AOwner) : TTBDock(AOwner) {
    SetColor(clNone);
    GlobalSkinManager()->AddSkinNotification(this);
}

TSkDock::~TSkDock() { GlobalSkinManager()->RemoveSkinNotification(this); }

void TSkDock::NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkDock::PaintBackgroundRect(HDC DC, const TRect& ARect) {
    if (ComponentState().Contains(csDestroying)) return;
    TCanvas Canvas;
    Canvas.Lock();
    Canvas.SetHandle(DC);
    TFinally Release([&] {
        Canvas.Unlock();
        Canvas.SetHandle(nullptr);
    });
    bool PaintDefault = true;
    // A handler that clears PaintDefault replaces the whole default background, yet the post-paint
    // call below still runs; what it leaves in PaintDefault is not read.
    NotifyDrawBackground(&Canvas, ARect, pstPrePaint, PaintDefault);
    if (PaintDefault) {
        // The order decides who paints: the dock's own background first, then the skin if the
        // colour is clNone, which the constructor sets, and a flat fill for a real colour.
        if (DockHasBackground(this)) {
            TTBDock::PaintBackgroundRect(DC, ARect);
        } else if (Color() == clNone) {
            const bool Vertical = Position() == dpLeft || Position() == dpRight;
            PaintDockBackground(this, &Canvas, ARect, Vertical, CurrentPPI());
        } else {
            Canvas.Brush()->SetColor(Color());
            Canvas.FillRect(ARect);
        }
    }
    PaintDefault = true;
    NotifyDrawBackground(&Canvas, ARect, pstPostPaint, PaintDefault);
}

void TSkDock::DrawNonClientArea(bool DrawToDC, HDC DC, HRGN Region) {
    const bool Shown = ComponentState().Contains(csDesigning) || AnyToolbarShown();
    if (BoundLines().Empty() || !Shown || ComponentState().Contains(csDestroying) || !HandleAllocated())
        return TTBDock::DrawNonClientArea(DrawToDC, DC, Region);
    const TNonClientDC NonClient(Handle(), DrawToDC, DC, Region);
    TCanvas Canvas;
    Canvas.SetHandle(NonClient.Handle());
    const TRect R = NonClient.WindowRect();
    TCustomStyleServices* Style = ControlStyleServices(this);
    const TColor Highlight = Style->GetSystemColor(clBtnHighlight), Shadow = Style->GetSystemColor(clBtnShadow);
    if (BoundLines().Contains(blTop)) DrawColoredLine(&Canvas, R.left, R.top, R.right, R.top, Shadow);
    if (BoundLines().Contains(blLeft)) DrawColoredLine(&Canvas, R.left, R.top, R.left, R.bottom, Shadow);
    // Right and bottom edges lie one past the last pixel, hence the - 1: with R.bottom at 30 the
    // line is drawn at y = 29.
    if (BoundLines().Contains(blBottom))
        DrawColoredLine(&Canvas, R.left, R.bottom - 1, R.right, R.bottom - 1, Highlight);
    if (BoundLines().Contains(blRight)) DrawColoredLine(&Canvas, R.right - 1, R.top, R.right - 1, R.bottom, Highlight);
    Canvas.SetHandle(nullptr);
}

void TSkDock::ChangeScale(int M, int D, bool isDpiChange) {
    FScaling = true;
    // A zero size means "nothing to compare with": the first settled resize after the rescale
    // stretches no items and only records its size.
    FPrevSize = {0, 0};
    TFinally Done([this] { FScaling = false; });
    TTBDock::ChangeScale(M, D, isDpiChange);
}

void TSkDock::DockResized() {
    if (FScaling) return;
    const TComponentState& State = ComponentState();
    const bool Settled = !State.Contains(csLoading) && !State.Contains(csReading) && !State.Contains(csDestroying);
    const TSize Prev = FPrevSize;
    // Both loops work on this copy, so they visit the same toolbars even if realigning one
    // reorders the dock.
    std::vector<TTBCustomDockableWindow*> Bars;
    for (int32_t I = 0; I < ToolbarCount(); ++I) Bars.push_back(GetToolbars(I));
    for (TTBCustomDockableWindow* Bar : Bars) {
        auto* Toolbar = dynamic_cast<TSkToolbar*>(Bar);
        if (!Toolbar) continue;
        Toolbar->AlignRightSpacer();
        // The items get the change along the toolbar's length: a dock going from 800 to 1000 wide
        // hands a horizontal toolbar 200, and going back hands it -200.
        if (Settled && Prev.cx > 0 && Prev.cy > 0)
            Toolbar->StretchAnchoredItems(Toolbar->IsVertical() ? ClientHeight() - Prev.cy : ClientWidth() - Prev.cx);
    }
    // Recorded after the loop, and not while loading or being destroyed, so the next difference
    // counts from the last settled size.
    if (Settled) FPrevSize = {ClientWidth(), ClientHeight()};
    for (TTBCustomDockableWindow* Bar : Bars) {
        Invalidate();
        if (auto* Toolbar = dynamic_cast<TSkToolbar*>(Bar))
            Toolbar->RedrawBehindItems(true);
        else if (dynamic_cast<TSkCustomToolWindow*>(Bar) && Bar->HandleAllocated())
            RedrawWindow(Bar->Handle(), nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
    }
}

void TSkDock::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        PaintBackgroundRect(reinterpret_cast<HDC>(Message.WParam), ClientRect());
        Message.Result = 1;
        return;
    case WM_SIZE: {
        FResizing = true;
        TFinally Done([this] { FResizing = false; });
        TTBDock::Dispatch(Message);
        if (OnResize && !IsLoading(this)) OnResize(this);
        // Runs last, so that it measures the client area as the base class and the OnResize
        // handler left it.
        DockResized();
        return;
    }
    case SkinChangeMessage:
        Invalidate();
        return;
    }
    TTBDock::Dispatch(Message);
}
