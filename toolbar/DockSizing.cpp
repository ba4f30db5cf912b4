// The loop that resizes a floating dockable window by a border or corner of
// its floating form, within the window's client-size limits.
#include <optional>

#include "toolbar/Dock.h"

// One resize of a floating window, from the press to the release.
class TDockSizing {
public:
    TDockSizing(TTBCustomDockableWindow* AWindow, TTBSizeHandle AHandle);
    void Run();

private:
    void Start();
    void SizeMouseMoved();
    void ClampEdge(LONG& Moving, LONG Fixed, bool LowEdgeMoves, int32_t Limit, bool Below);
    void ApplySizeRect();
    void Release();

    TTBCustomDockableWindow* W;
    TTBFloatingWindowParent* Form;
    TTBSizeHandle Handle;
    bool SizingX;
    bool LeftMoves;
    bool SizingY;
    bool TopMoves;
    bool Smooth;
    // In the form's outer size once Run has added the frame. A maximum of 0 means no limit.
    int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    TRect StartRect{0, 0, 0, 0};
    TRect NewRect{0, 0, 0, 0};
    TPoint StartCursor{0, 0};
    TPoint LastCursor{0, 0};
    std::optional<TOutlineScreen> Screen;
    HWND Wnd = nullptr;
};

void TTBCustomDockableWindow::BeginSizing(TTBSizeHandle ASizeHandle) {
    // The check also backs the constructor's cast of the parent to a floating form.
    if (FFloating) TDockSizing(this, ASizeHandle).Run();
}

// Breaks the handle down into the edges that move: twshTopLeft sizes both ways, with the left and
// top edges moving. SizingY relies on the order of the handle values, those from twshTop on being
// the ones that change the height.
TDockSizing::TDockSizing(TTBCustomDockableWindow* AWindow, TTBSizeHandle AHandle)
    : W(AWindow),
      Form(static_cast<TTBFloatingWindowParent*>(AWindow->Parent())),
      Handle(AHandle),
      SizingX(AHandle != twshTop && AHandle != twshBottom),
      LeftMoves(AHandle == twshLeft || AHandle == twshTopLeft || AHandle == twshBottomLeft),
      SizingY(AHandle >= twshTop),
      TopMoves(AHandle == twshTop || AHandle == twshTopLeft || AHandle == twshTopRight),
      Smooth(AWindow->SmoothDrag()) {}

void TDockSizing::Run() {
    W->ClientSizeLimits(MinWidth, MinHeight, MaxWidth, MaxHeight);
    // The limits are of the client; the loop sizes the whole form.
    const int32_t FrameWidth = Form->Width() - W->Width();
    // A form 120 high around a window of 100 adds 20 to the height limits.
    const int32_t FrameHeight = Form->Height() - W->Height();
    MinWidth += FrameWidth;
    MinHeight += FrameHeight;
    // Without the test, a maximum of 0 would turn into a real limit as small as the frame.
    if (MaxWidth > 0) MaxWidth += FrameWidth;
    if (MaxHeight > 0) MaxHeight += FrameHeight;

    W->SizeLoopStarted(Handle);
    try {
        bool Accept = false;
        try {
            Start();
            Accept = RunCaptureLoop(
                Wnd, [](const MSG& Msg) { return Msg.wParam == VK_ESCAPE; }, [this] { SizeMouseMoved(); });
        } catch (...) {
            Release();
            throw;
        }
        // The outline and screen lock go before the new size is applied, so the window can paint.
        // A smooth resize has been applied move by move already.
        Release();
        if (Accept && !Smooth) ApplySizeRect();
    } catch (...) {
        W->SizeLoopEnded();
        throw;
    }
    W->SizeLoopEnded();
}

void TDockSizing::Start() {
    // Done before the screen is locked for the outline.
    DispatchPendingPaints();
    Screen.emplace(!Smooth);
    Wnd = W->Handle();
    SetCapture(Wnd);
    if (W->DockableWindowStyles().Contains(tbdsResizeClipCursor) && !MultiMonitorActive()) {
        const TRect Whole = ScreenRect(false);
        ClipCursor(&Whole);
    }
    StartRect = NewRect = Form->BoundsRect();
    if (!Smooth) W->DrawDraggingOutline(Screen->DC(), NewRect, TRect{0, 0, 0, 0}, false, false);
    GetCursorPos(&StartCursor);
    LastCursor = StartCursor;
}

// Sets the moving edge so that the size is Limit when it is below a minimum
// (Below) or above a maximum.
void TDockSizing::ClampEdge(LONG& Moving, LONG Fixed, bool LowEdgeMoves, int32_t Limit, bool Below) {
    const int32_t Size = LowEdgeMoves ? Fixed - Moving : Moving - Fixed;
    // Leaves the edge alone when the limit holds. Otherwise, with the right edge fixed at 300, the
    // left dragged to 280 and a minimum of 50, the left edge goes back to 250.
    if (Below ? Size >= Limit : Size <= Limit) return;
    Moving = LowEdgeMoves ? Fixed - Limit : Fixed + Limit;
}

void TDockSizing::SizeMouseMoved() {
    TPoint Cursor;
    GetCursorPos(&Cursor);
    if (Cursor.x == LastCursor.x && Cursor.y == LastCursor.y) return;
    LastCursor = Cursor;
    const TRect OldRect = NewRect;
    // Works from the starting rectangle and the whole distance moved, so clamping leaves no error
    // behind and the edge meets the cursor again when it returns.
    NewRect = StartRect;
    // References into NewRect, so moving and clamping them changes the rectangle itself.
    LONG& MovingX = LeftMoves ? NewRect.left : NewRect.right;
    LONG& MovingY = TopMoves ? NewRect.top : NewRect.bottom;
    const LONG FixedX = LeftMoves ? NewRect.right : NewRect.left;
    const LONG FixedY = TopMoves ? NewRect.bottom : NewRect.top;
    if (SizingX) MovingX += Cursor.x - StartCursor.x;
    if (SizingY) MovingY += Cursor.y - StartCursor.y;
    // Both axes are clamped, even one the handle doesn't size. The maximum comes second and so
    // wins over a larger minimum.
    ClampEdge(MovingX, FixedX, LeftMoves, MinWidth, true);
    if (MaxWidth > 0) ClampEdge(MovingX, FixedX, LeftMoves, MaxWidth, false);
    ClampEdge(MovingY, FixedY, TopMoves, MinHeight, true);
    if (MaxHeight > 0) ClampEdge(MovingY, FixedY, TopMoves, MaxHeight, false);
    // Comes after the limits, so what the window makes of the rectangle isn't clamped again.
    W->SizeLoopAdjustRect(NewRect, StartRect);
    if (Smooth)
        ApplySizeRect();
    else
        W->DrawDraggingOutline(Screen->DC(), NewRect, OldRect, false, false);
}

void TDockSizing::ApplySizeRect() {
    {
        W->BeginUpdate();
        // Arranging is put off until the form and the window in it both have their new bounds.
        TFinally Updated([this] { W->EndUpdate(); });
        W->SizeLoopApply();
        Form->SetBounds(NewRect.left, NewRect.top, RectWidth(NewRect), RectHeight(NewRect));
        // Fills the form's client area. FUpdatingBounds isn't raised here, so a changed size goes
        // through ApplyUserResize.
        W->SetBounds(W->Left(), W->Top(), Form->ClientWidth(), Form->ClientHeight());
    }
    W->MoveOnScreen(true);
}

void TDockSizing::Release() {
    if (Wnd && GetCapture() == Wnd) ReleaseCapture();
    ClipCursor(nullptr);
    // Start may have thrown before the outline screen was set up.
    if (!Screen) return;
    if (Screen->DC()) W->DrawDraggingOutline(Screen->DC(), TRect{0, 0, 0, 0}, NewRect, false, false);
    Screen->Release();
}
