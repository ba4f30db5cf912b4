// The frame of a docked window: borders, grip and close button, their hit
// codes, mouse handling and painting, and the dock's background behind it.
#include "frame/Menus.h"
#include "toolbar/Dock.h"

namespace {

// The offset of a window's client area from its frame's top left.
TPoint ClientOffset(HWND Wnd) {
    // Both points are in screen coordinates, so their difference is the thickness of the frame at
    // the left and top. A window at 100,50 whose client origin maps to 103,64 gives 3,14.
    TRect Window;
    GetWindowRect(Wnd, &Window);
    TPoint Origin{0, 0};
    ClientToScreen(Wnd, &Origin);
    return {Origin.x - Window.left, Origin.y - Window.top};
}

// The close button's cross: 8 rows of 2 bytes, the high bit leftmost.
constexpr uint8_t CloseGlyph[16] = {0x00, 0, 0xCC, 0, 0x78, 0, 0x30, 0, 0x78, 0, 0xCC, 0, 0x00, 0, 0x00, 0};

}  // namespace

// Pumps the thread's messages while Wnd holds the capture and returns true only when the left
// button is released. A key that OnKey accepts, another left press, WM_QUIT, a GetMessageW error
// and a lost capture all give false. The capture is neither set nor released here, so the caller
// must do both, as TrackNCButton does.
bool RunCaptureLoop(HWND Wnd, const std::function<bool(const MSG&)>& OnKey, const std::function<void()>& OnMouseMove) {
    MSG Msg;
    while (GetCapture() == Wnd) {
        const BOOL Got = GetMessageW(&Msg, nullptr, 0, 0);
        if (Got == -1) break;
        if (!Got) {
            // GetMessageW has already taken WM_QUIT off the queue. It is posted again with its
            // exit code, or the outer message loop would not learn that it has to end.
            PostQuitMessage(static_cast<int>(Msg.wParam));
            break;
        }
        switch (Msg.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (OnKey(Msg)) return false;
            continue;
        case WM_MOUSEMOVE:
            OnMouseMove();
            continue;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return false;
        case WM_LBUTTONUP:
            return true;
        }
        // Right and middle button messages are dropped while the capture lasts, so they start no
        // action of their own in the middle of a drag.
        if (Msg.message >= WM_RBUTTONDOWN && Msg.message <= WM_MBUTTONDBLCLK) continue;
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
    return false;
}

// Runs a button press in the frame, where no button control exists to do it. Rect must be in
// screen coordinates, because it is tested against GetCursorPos. SetDown is called on each mouse
// move as the cursor enters, leaves or stays, and the result is true only if the button is
// released inside Rect.
bool TrackNCButton(TWinControl* Control, const TRect& Rect, const std::function<void(bool)>& SetDown) {
    auto CursorIn = [&Rect] {
        TPoint P;
        GetCursorPos(&P);
        return PtInRect(&Rect, P) != FALSE;
    };
    HWND Wnd = Control->Handle();
    SetDown(CursorIn());
    SetCapture(Wnd);
    // Runs on every way out. The capture is released only if Wnd still has it, since another
    // window may have taken it during the loop.
    TFinally Done([&] {
        if (GetCapture() == Wnd) ReleaseCapture();
        SetDown(false);
    });
    return RunCaptureLoop(Wnd, [](const MSG&) { return false; }, [&] { SetDown(CursorIn()); }) && CursorIn();
}

// The result is relative to the window's top left, not the client area's, so callers shift either
// the mouse point or the rectangle to match. On a left or right dock the button ends flush with
// the client's right edge: with a client width of 100, a border of 2 and a side of 11 it spans 91
// to 102.
TRect TTBCustomDockableWindow::DockedCloseButtonRect(bool LeftRight) {
    const int32_t Side = DragHandleSize() - 3;
    const int32_t Border = DockedBorderSize();
    const TPoint At = LeftRight ? TPoint{ClientWidth() + Border - Side, Border + ScalePixels(this, 1)}
                                : TPoint{Border + ScalePixels(this, 1), Border};
    return Bounds(At.x, At.y, Side, Side);
}

void TTBCustomDockableWindow::WMNCCalcSize(TMessage& Message) {
    Message.Result = 0;
    if (!FDocked) return;
    // On entry this rectangle is the proposed window, on return it is the client area. It is the
    // first member of the structure, so the cast also holds when the message passes a plain RECT.
    // Left unchanged for an undocked window, it makes the client fill the window.
    RECT& R = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
    TPoint TopLeft, BottomRight;
    GetDockedNCArea(TopLeft, BottomRight, DockKindOf(FCurrentDock, false) == dkLeftRight);
    InsetByFrame(R, TopLeft, BottomRight);
}

void TTBCustomDockableWindow::WMNCHitTest(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (!FDocked || Message.Result == HTCLIENT) return;
    TRect Window;
    GetWindowRect(FHandle, &Window);
    const TPoint P{MessagePoint(Message).x - Window.left, MessagePoint(Message).y - Window.top};
    const TRect Close = DockedCloseButtonRect(DockKindOf(FCurrentDock, FFloating) == dkLeftRight);
    // Every point outside the client area becomes the grip or the close button, which
    // WMNCLButtonDown, WMNCMouseMove and WMSetCursor then tell apart by these codes.
    Message.Result =
        FCloseButtonWhenDocked && FCurrentDock->AllowDrag() && PtInRect(&Close, P) ? HTDockCloseButton : HTDockedGrip;
}

void TTBCustomDockableWindow::WMSetCursor(TMessage& Message) {
    if (FDocked && FCurrentDock->AllowDrag() && reinterpret_cast<HWND>(Message.WParam) == FHandle &&
        LOWORD(Message.LParam) == HTDockedGrip && FDragHandleStyle != dhNone) {
        TPoint P;
        GetCursorPos(&P);
        TRect Window;
        GetWindowRect(FHandle, &Window);
        // The grip runs along the top on a left or right dock and along the left side otherwise,
        // so one coordinate decides. With a border of 2 and a handle of 14, distances below 16
        // show the move cursor, while the rest of the frame keeps the default one although it has
        // the same hit code.
        const int32_t Distance = DockKindOf(FCurrentDock, false) == dkLeftRight ? P.y - Window.top : P.x - Window.left;
        if (Distance < DockedBorderSize() + DragHandleSize()) {
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::Dispatch(Message);
}

void TTBCustomDockableWindow::RedrawDockedFrame() {
    if (Visible()) PaintDockedFrame(false, nullptr, nullptr);
}

void TTBCustomDockableWindow::SetCloseButtonHover(bool Value) {
    if (FCloseButtonHover == Value) return;
    FCloseButtonHover = Value;
    RedrawDockedFrame();
}

void TTBCustomDockableWindow::SetCloseButtonDownAndRedraw(bool Value) {
    if (FCloseButtonDown == Value) return;
    FCloseButtonDown = Value;
    RedrawDockedFrame();
}

void TTBCustomDockableWindow::WMNCMouseMove(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    // Leave tracking ends once it has reported, so it is requested again with each move over the
    // frame.
    StartMouseTracking(FHandle, TME_LEAVE | TME_NONCLIENT);
    SetCloseButtonHover(Message.WParam == HTDockCloseButton);
}

void TTBCustomDockableWindow::WMNCLButtonDown(TMessage& Message) {
    switch (Message.WParam) {
    case HTDockedGrip:
        // The grip press is consumed even if the window can't be moved. BeginMoving is given
        // client coordinates, which are negative over the left or top frame.
        if (IsMovable()) {
            const TPoint P = ScreenToClient(MessagePosPoint());
            BeginMoving(P.x, P.y);
        }
        return;
    case HTDockCloseButton: {
        TRect R = DockedCloseButtonRect(DockKindOf(FCurrentDock, false) == dkLeftRight);
        TRect Window;
        GetWindowRect(FHandle, &Window);
        // TrackNCButton compares with the cursor's screen position, so the window-relative
        // rectangle is shifted first. The window closes only after tracking has ended and the
        // button is drawn up again.
        OffsetRect(&R, Window.left, Window.top);
        if (TrackNCButton(this, R, [this](bool Down) { SetCloseButtonDownAndRedraw(Down); })) CloseWithQuery();
        return;
    }
    }
    TCustomControl::Dispatch(Message);
}

// OnCloseQuery can veto by clearing Allowed, and then nothing changes. Otherwise the window is
// already hidden when OnClose runs.
void TTBCustomDockableWindow::CloseWithQuery() {
    bool Allowed = true;
    if (OnCloseQuery) OnCloseQuery(this, Allowed);
    if (!Allowed) return;
    Hide();
    if (OnClose) OnClose(this);
}

// Requests for a point in the client area, or from the keyboard, are the
// client's own; the frame's show the window's popup menu.
void TTBCustomDockableWindow::WMContextMenu(TMessage& Message) {
    const TPoint P = MessagePoint(Message);
    const bool FromKeyboard = P.x == -1 && P.y == -1;
    const TPoint Client = FromKeyboard ? P : ScreenToClient(P);
    const TRect ClientArea = ClientRect();
    if (FromKeyboard || PtInRect(&ClientArea, Client) || ComponentState().Contains(csDesigning))
        return TCustomControl::Dispatch(Message);
    bool Handled = false;
    if (OnContextPopup) OnContextPopup(this, Client, Handled);
    Message.Result = Handled;
    if (!Handled && PopupMenu()) {
        // Ends any mode that still holds the mouse, such as a capture, before the menu starts its
        // own tracking.
        SendMessageW(FHandle, WM_CANCELMODE, 0, 0);
        PopupMenu()->SetPopupComponent(this);
        PopupMenu()->Popup(P.x, P.y);
        Message.Result = 1;
    }
    if (Message.Result == 0) DefaultHandler(Message);
}

// The frame's top left, measured from the client origin of the dock's parent. With Left 40 in a
// dock at 10 whose own border is 1, x is 51. Both painters subtract this, so the dock's image runs
// on through frame and client without a seam.
TPoint TTBCustomDockableWindow::DockBackgroundOrigin() {
    const TPoint DockOffset = ClientOffset(FCurrentDock->Handle());
    return {Left() + FCurrentDock->Left() + DockOffset.x, Top() + FCurrentDock->Top() + DockOffset.y};
}

// Paints in window coordinates, either to the window itself or to a DC passed in. The outer border
// comes first, then the ring inside it, the grip and the close button, since later parts draw over
// earlier ones.
void TTBCustomDockableWindow::PaintDockedFrame(bool DrawToDC, HDC DC, HRGN Region) {
    if (!FDocked || !HandleAllocated()) return;
    const TNonClientDC NonClient(FHandle, DrawToDC, DC, Region);
    HDC PaintDC = NonClient.Handle();
    HBRUSH Brush = CreateSolidBrush(ColorToRGB(Color()));
    TFinally Release([&] { DeleteObject(Brush); });
    const TRect R = NonClient.WindowRect();
    const bool Vertical = DockKindOf(FCurrentDock, false) == dkLeftRight;
    const bool Background = FCurrentDock->HasBackgroundImage() && FCurrentDock->BackgroundOnToolbars();
    const int32_t Border = DockedBorderSize();
    const TPoint ClientAt = ClientOffset(FHandle);
    const TRect Client = Bounds(ClientAt.x, ClientAt.y, ClientWidth(), ClientHeight());

    TRect Edge = R;
    if (FBorderStyle == bsSingle)
        DrawEdge(PaintDC, &Edge, BDR_RAISEDINNER, BF_RECT);
    else
        FrameRect(PaintDC, &Edge, Brush);
    TRect Ring = R;
    InflateRect(&Ring, -1, -1);
    if (!Background) {
        FrameRect(PaintDC, &Ring, Brush);
    } else {
        const int Saved = SaveDC(PaintDC);
        IntersectClipRect(PaintDC, Ring.left, Ring.top, Ring.right, Ring.bottom);
        // The image is painted over the whole window rectangle, so the client area is clipped out
        // to keep its contents. RestoreDC lifts this clip before the grip is drawn.
        ExcludeClipRect(PaintDC, Client.left, Client.top, Client.right, Client.bottom);
        TRect Image = R;
        const TPoint Origin = DockBackgroundOrigin();
        OffsetRect(&Image, -Origin.x, -Origin.y);
        FCurrentDock->PaintBackgroundRect(PaintDC, Image);
        RestoreDC(PaintDC, Saved);
    }

    // Without dragging there is neither grip nor close button, which matches the condition in
    // WMNCHitTest.
    if (!FCurrentDock->AllowDrag()) return;
    const int32_t Handle = DragHandleSize();
    {
        const int Saved = SaveDC(PaintDC);
        TFinally Restore([&] { RestoreDC(PaintDC, Saved); });
        // The far end of the grip in window coordinates. With a client height of 26 and a border
        // of 2 it is 28, and a close button that takes 12 leaves a vertical bar from 14 to 28.
        const int32_t Length = (Vertical ? ClientWidth() : ClientHeight()) + Border;
        if (FDragHandleStyle != dhNone) {
            int32_t End = Length, Pos = Border + DragHandleXOffset(), Start = Border;
            const int32_t Inset = FDragHandleStyle == dhSingle ? 1 : 0;
            if (FCloseButtonWhenDocked) {
                // The bars keep clear of the close button's side.
                const int32_t Room = Handle - ScalePixels(this, 2);
                if (Vertical)
                    End -= Room;
                else
                    Start += Room;
            }
            const int32_t Thick = ScalePixels(this, 3);
            for (int Bar = 0; Bar < (FDragHandleStyle == dhSingle ? 1 : 2); ++Bar) {
                TRect B = Vertical ? Rect(Start + Inset, Pos, End - Inset, Pos + Thick)
                                   : Rect(Pos, Start + Inset, Pos + Thick, Length - Inset);
                const TRect Whole = B;
                DrawEdge(PaintDC, &B, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
                if (Vertical)
                    SetPixelV(PaintDC, End - Inset - 1, Pos, GetSysColor(COLOR_BTNHIGHLIGHT));
                else
                    SetPixelV(PaintDC, Pos, Length - ScalePixels(this, 1) - Inset, GetSysColor(COLOR_BTNHIGHLIGHT));
                // Each finished bar is cut out of the clip region, so the grip can be filled
                // afterwards without painting over it and without flicker. Restore brings the clip
                // back before the close button is drawn.
                ExcludeClipRect(PaintDC, Whole.left, Whole.top, Whole.right, Whole.bottom);
                Pos += Thick;
            }
        }
        if (!Background) {
            const TRect Grip = Vertical ? Rect(Border, Border, Length, Border + Handle)
                                        : Rect(Border, Border, Border + Handle, Length);
            FillRect(PaintDC, &Grip, Brush);
        }
    }
    if (!FCloseButtonWhenDocked) return;
    TRect Button = DockedCloseButtonRect(Vertical);
    // Down takes precedence over hover, as both can be set during a press.
    if (FCloseButtonDown)
        DrawEdge(PaintDC, &Button, BDR_SUNKENOUTER, BF_RECT);
    else if (FCloseButtonHover)
        DrawEdge(PaintDC, &Button, BDR_RAISEDINNER, BF_RECT);
    const int32_t Two = ScalePixels(this, 2);
    InflateRect(&Button, -Two, -Two);
    if (FCloseButtonDown) OffsetRect(&Button, ScalePixels(this, 1), ScalePixels(this, 1));
    DrawMonoGlyph(PaintDC, Button, CloseGlyph, COLOR_BTNTEXT);
}

// A callback without an object of its own: AppData must carry the window's pointer.
void TTBCustomDockableWindow::PaintDockedNonClient(HWND, HDC DC, LPARAM AppData) {
    reinterpret_cast<TTBCustomDockableWindow*>(AppData)->PaintDockedFrame(true, DC, nullptr);
}

void TTBCustomDockableWindow::WMEraseBkgnd(TMessage& Message) {
    if (!FDocked || !FCurrentDock->HasBackgroundImage() || !FCurrentDock->BackgroundOnToolbars())
        return TCustomControl::Dispatch(Message);
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    TRect R = ClientRect();
    const TPoint Origin = DockBackgroundOrigin();
    const TPoint Offset = ClientOffset(FHandle);
    // The DC's origin is the client's, so the frame's offset is subtracted as well. With an origin
    // of 51 and an offset of 2 the image rectangle starts at -53, and the clip set below keeps
    // painting inside the client area.
    OffsetRect(&R, -Origin.x - Offset.x, -Origin.y - Offset.y);
    const TRect Client = ClientRect();
    const int Saved = SaveDC(DC);
    IntersectClipRect(DC, Client.left, Client.top, Client.right, Client.bottom);
    FCurrentDock->PaintBackgroundRect(DC, R);
    RestoreDC(DC, Saved);
    Message.Result = 1;
}

void TTBCustomDockableWindow::RedrawOverDockBackground() {
    if (!HandleAllocated()) return;
    const TRect Client = ClientRect();
    HRGN Pending = CreateRectRgn(0, 0, 0, 0);
    HRGN Whole = CreateRectRgnIndirect(&Client);
    GetUpdateRgn(FHandle, Pending, FALSE);
    // If the whole client area already waits for painting, an ordinary redraw is enough. Otherwise
    // the new picture is composed off screen and copied in one step, so the erased background
    // never shows.
    const bool AllPending = EqualRgn(Pending, Whole);
    DeleteObject(Pending);
    DeleteObject(Whole);
    if (AllPending) {
        RedrawFrameAndClient(this);
        return;
    }
    // Everything is painted below, so pending updates are dropped first to avoid a second paint.
    ValidateRect(FHandle, nullptr);
    SendMessageW(FHandle, WM_NCPAINT, 1, 0);
    HDC DC = GetDC(FHandle);
    HBITMAP Bitmap = CreateCompatibleBitmap(DC, Client.right, Client.bottom);
    HDC MemDC = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(MemDC, Bitmap);
    SendMessageW(FHandle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(MemDC), 0);
    SendMessageW(FHandle, WM_PAINT, reinterpret_cast<WPARAM>(MemDC), 0);
    BitBlt(DC, 0, 0, Client.right, Client.bottom, MemDC, 0, 0, SRCCOPY);
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(MemDC, Old);
    DeleteDC(MemDC);
    DeleteObject(Bitmap);
    ReleaseDC(FHandle, DC);
}
