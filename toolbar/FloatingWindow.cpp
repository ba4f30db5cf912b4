// The form of a floating window: its own tool-window frame, the hit codes
// of its caption, close button and borders, and the activation it passes
// on to the form the window belongs to.
#include "toolbar/Dock.h"

namespace {

// The form a floating window belongs to, as the window that stands for it.
TWinControl* OwningFormOf(TTBCustomDockableWindow* Window) {
    // Callers test the result for null and for an allocated handle before they send it a message
    // or activate it.
    return static_cast<TWinControl*>(MDIParentOrSelf(TopFormOf(Window)));
}

}  // namespace

TTBFloatingWindowParent::TTBFloatingWindowParent(TComponent* AOwner) : TCustomForm(AOwner) {}

// Style and ExStyle are assigned, not merged, so whatever the base class chose is dropped. The
// result has no system caption, which is why this class draws, sizes and hit-tests its own.
void TTBFloatingWindowParent::CreateParams(TCreateParams& Params) {
    TCustomForm::CreateParams(Params);
    // With these class styles Windows would invalidate the whole window at every change of width
    // or height.
    Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
    Params.Style = WS_POPUP | WS_DLGFRAME;
    Params.ExStyle = WS_EX_TOOLWINDOW;
}

void TTBFloatingWindowParent::SetParentForm(TCustomForm* Value) { ReferTo(FParentForm, Value); }

void TTBFloatingWindowParent::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomForm::Notification(AComponent, Operation);
    // Without this the Escape branch of Dispatch would call SetFocus on a freed form.
    if (Operation == opRemove && AComponent == FParentForm) FParentForm = nullptr;
}

int32_t TTBFloatingWindowParent::CaptionHeight() { return SmallCaptionHeightOf(this); }

// The rectangle is measured from the window's top left corner, not from the client area. With a
// client width of 200, a caption height of 20 and borders of 4 it is (4,4)-(204,23), or
// (4,4)-(185,23) without the button.
TRect TTBFloatingWindowParent::CaptionRect(bool IncludeCloseButton) {
    // The row left off the caption height is where PaintFloatingFrame draws the line under the
    // caption.
    TRect R = Rect(0, 0, ClientWidth(), CaptionHeight() - 1);
    if (!IncludeCloseButton) R.right -= R.bottom;
    const TPoint B = FDockableWindow->GetFloatingBorderSize();
    OffsetRect(&R, B.x, B.y);
    return R;
}

TRect TTBFloatingWindowParent::CloseButtonRect() {
    TRect R = CaptionRect(true);
    // In the example of CaptionRect this is 204 - 20 + 1 = 185, exactly where the caption without
    // the button ends, so the two neither overlap nor leave a gap.
    R.left = R.right - CaptionHeight() + 1;
    return R;
}

// A hidden window is skipped, since WM_NCPAINT paints all parts once it is shown.
void TTBFloatingWindowParent::RedrawFrame(int Parts) {
    if (HandleAllocated() && IsWindowVisible(FHandle)) PaintFloatingFrame(false, nullptr, nullptr, Parts);
}

void TTBFloatingWindowParent::SetCloseButtonDown(bool Value) {
    if (FCloseButtonDown == Value) return;
    FCloseButtonDown = Value;
    RedrawFrame(FloatingFrameCloseButton);
}

// Parts limits the work to what changed: a pressed button repaints the button alone, a new text
// the caption alone. Printing passes its own DC, while WM_NCPAINT passes the region to be updated.
void TTBFloatingWindowParent::PaintFloatingFrame(bool DrawToDC, HDC DC, HRGN Region, int Parts) {
    if (!HandleAllocated() || !FDockableWindow) return;
    const TNonClientDC NonClient(FHandle, DrawToDC, DC, Region);
    HDC PaintDC = NonClient.Handle();
    const TRect Whole = NonClient.WindowRect();
    IntersectClipRect(PaintDC, Whole.left, Whole.top, Whole.right, Whole.bottom);
    const bool Gradient = SystemParamValue(SPI_GETGRADIENTCAPTIONS, 0) != 0;
    const bool Inactive = FDockableWindow->FInactiveCaption;
    const TPoint B = FDockableWindow->GetFloatingBorderSize();

    if (Parts & FloatingFrameBorder) {
        TRect R = Whole;
        // BF_ADJUST shrinks R past the edge just drawn, and the border fill below relies on that.
        DrawEdge(PaintDC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        TRect Inner = Whole;
        // With borders of 4 the raised edge takes pixels 0 and 1, the border colour pixel 2 and
        // the face-coloured line pixel 3, right next to the content.
        InflateRect(&Inner, -(B.x - 1), -(B.y - 1));
        FrameRect(PaintDC, &Inner, GetSysColorBrush(COLOR_BTNFACE));
        const int Saved = SaveDC(PaintDC);
        // Cutting out Inner turns the fill into a ring. The saved DC state has to be restored
        // afterwards, or the caption, which lies inside Inner, would be clipped away.
        ExcludeClipRect(PaintDC, Inner.left, Inner.top, Inner.right, Inner.bottom);
        FillRect(PaintDC, &R, GetSysColorBrush(Inactive ? COLOR_INACTIVEBORDER : COLOR_ACTIVEBORDER));
        RestoreDC(PaintDC, Saved);
    }
    if (!FDockableWindow->ShowCaption()) return;
    const bool HasClose = FDockableWindow->CloseButton();
    const TRect Close = CloseButtonRect();
    if (Parts & FloatingFrameCaption) {
        const int Saved = SaveDC(PaintDC);
        if ((Parts & FloatingFrameCloseButton) && HasClose)
            ExcludeClipRect(PaintDC, Close.left, Close.top, Close.right, Close.bottom);
        // With a close button the text strip stops at the button's left edge; without one it runs
        // the full width.
        DrawSmallWindowCaption(FHandle, PaintDC, CaptionRect(!HasClose), Caption(), !Inactive, CurrentPPI());
        const TRect Full = CaptionRect(true);
        HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        HGDIOBJ OldPen = SelectObject(PaintDC, Pen);
        MoveToEx(PaintDC, Full.left, Full.bottom, nullptr);
        LineTo(PaintDC, Full.right, Full.bottom);
        // The pen must be out of the DC before it is deleted.
        SelectObject(PaintDC, OldPen);
        DeleteObject(Pen);
        RestoreDC(PaintDC, Saved);
    }
    if (!HasClose) return;
    TRect Glyph = Close;
    const int32_t Two = ScalePixels(this, 2);
    // The glyph leaves a margin at the top, bottom and right. With Two at 2, a button of
    // (185,4)-(204,23) gives a glyph of (185,6)-(202,21).
    InflateRect(&Glyph, 0, -Two);
    Glyph.right -= Two;
    if (Parts & FloatingFrameCaption) {
        const int Saved = SaveDC(PaintDC);
        ExcludeClipRect(PaintDC, Glyph.left, Glyph.top, Glyph.right, Glyph.bottom);
        // The button sits at the right end of the caption, where a gradient has reached its second
        // colour, so the margin takes that colour.
        const int Color = Gradient ? (Inactive ? COLOR_GRADIENTINACTIVECAPTION : COLOR_GRADIENTACTIVECAPTION)
                                   : (Inactive ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION);
        FillRect(PaintDC, &Close, GetSysColorBrush(Color));
        RestoreDC(PaintDC, Saved);
    }
    // The margin belongs to the caption part, so a change of the pressed state redraws the glyph
    // without touching its surroundings.
    if (Parts & FloatingFrameCloseButton)
        DrawFrameControl(PaintDC, &Glyph, DFC_CAPTION,
                         DFCS_CAPTIONCLOSE | DFCS_FLAT | (FCloseButtonDown ? DFCS_PUSHED : 0));
}

void TTBFloatingWindowParent::PaintNonClient(HWND, HDC DC, LPARAM AppData) {
    // AppData is the form itself, handed over by the WM_PRINT branch of Dispatch.
    reinterpret_cast<TTBFloatingWindowParent*>(AppData)->PaintFloatingFrame(true, DC, nullptr, FloatingFrameAll);
}

// The base class answers first and a client hit stands. Any other answer is replaced, because the
// system does not know this caption or these borders.
void TTBFloatingWindowParent::WMNCHitTest(TMessage& Message) {
    TCustomForm::Dispatch(Message);
    if (Message.Result == HTCLIENT || !FDockableWindow) return;
    TRect Window;
    GetWindowRect(FHandle, &Window);
    // The message carries screen coordinates, while CaptionRect and CloseButtonRect count from the
    // window's corner.
    const TPoint P{MessagePoint(Message).x - Window.left, MessagePoint(Message).y - Window.top};
    // This stays the answer for the border of a window that cannot be resized.
    Message.Result = HTNOWHERE;
    const TRect Caption = CaptionRect(true);
    if (FDockableWindow->ShowCaption() && PtInRect(&Caption, P)) {
        const TRect Close = CloseButtonRect();
        Message.Result = FDockableWindow->CloseButton() && PtInRect(&Close, P) ? HTDockCloseButton : HTFloatingCaption;
        return;
    }
    if (!FDockableWindow->Resizable()) return;
    const TPoint B = FDockableWindow->GetFloatingBorderSize();
    const int32_t W = Width(), H = Height();
    // The right and bottom bands are one pixel deeper than the left and top ones: with W at 208
    // and B.x at 4, Left covers 0 to 3 and Right covers 203 to 207.
    const bool Left = P.x >= 0 && P.x < B.x, Right = P.x >= W - B.x - 1 && P.x < W;
    const bool Top = P.y >= 0 && P.y < B.y, Bottom = P.y >= H - B.y - 1 && P.y < H;
    if (!FDockableWindow->DockableWindowStyles().Contains(tbdsResizeEightCorner)) {
        // Without corner handles the order of the tests settles the corners: top and bottom win
        // over the sides.
        Message.Result = Top ? HTTOP : Bottom ? HTBOTTOM : Left ? HTLEFT : Right ? HTRIGHT : HTNOWHERE;
        return;
    }
    // The corner zone reaches along a side as far as the border and caption together. With 4 and
    // 20 it is 23, so on the left side of a window 200 high, y = 10 gives HTTOPLEFT, y = 100
    // HTLEFT and y = 180 HTBOTTOMLEFT.
    const int32_t Corner = B.x + CaptionHeight() - 1;
    // A side, or the corner at either of its ends.
    auto Band = [](int32_t Along, int32_t Length, int32_t Corner, LRESULT Side, LRESULT Start, LRESULT End) {
        return Along < Corner ? Start : Along >= Length - Corner ? End : Side;
    };
    if (Left)
        Message.Result = Band(P.y, H, Corner, HTLEFT, HTTOPLEFT, HTBOTTOMLEFT);
    else if (Right)
        Message.Result = Band(P.y, H, Corner, HTRIGHT, HTTOPRIGHT, HTBOTTOMRIGHT);
    else if (Top)
        Message.Result = Band(P.x, W, Corner, HTTOP, HTTOPLEFT, HTTOPRIGHT);
    else if (Bottom)
        Message.Result = Band(P.x, W, Corner, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT);
}

void TTBFloatingWindowParent::WMNCLButtonDown(TMessage& Message) {
    const LRESULT Code = static_cast<LRESULT>(Message.WParam);
    // The eight sizing codes run without a gap from HTLEFT to HTBOTTOMRIGHT, so the subtraction
    // yields 0 to 7. TTBSizeHandle has to keep the same order. On a window that is not resizable
    // the press is swallowed.
    if (Code >= HTLEFT && Code <= HTBOTTOMRIGHT) {
        if (FDockableWindow->Resizable()) FDockableWindow->BeginSizing(static_cast<TTBSizeHandle>(Code - HTLEFT));
        return;
    }
    if (Code == HTDockCloseButton) {
        TRect R = CloseButtonRect();
        TRect Window;
        GetWindowRect(FHandle, &Window);
        // The button's rectangle is moved from window to screen coordinates before it is tracked.
        OffsetRect(&R, Window.left, Window.top);
        // The window is asked to close only if the tracking ends in success; meanwhile the
        // callback keeps the drawn state in step with the mouse.
        if (TrackNCButton(this, R, [this](bool Down) { SetCloseButtonDown(Down); })) FDockableWindow->CloseWithQuery();
        return;
    }
    if (Code == HTFloatingCaption) {
        // The grab point is handed over in the dockable window's own client coordinates.
        const TPoint P = FDockableWindow->ScreenToClient(MessagePoint(Message));
        FDockableWindow->BeginMoving(P.x, P.y);
        return;
    }
    TCustomForm::Dispatch(Message);
}

// The form passes activation on to its owning form, so the user sees one active window. At design
// time the default handling stays.
void TTBFloatingWindowParent::WMActivate(TMessage& Message) {
    if (ComponentState().Contains(csDesigning)) return TCustomForm::Dispatch(Message);
    TWinControl* Form = OwningFormOf(FDockableWindow);
    const bool Active = LOWORD(Message.WParam) != WA_INACTIVE;
    // The form's caption follows the floating form's activation.
    if (Form && Form->HandleAllocated()) SendMessageW(Form->Handle(), WM_NCACTIVATE, Active, 0);
    // On deactivation the owning form's caption has been updated and nothing else is left to do.
    if (!Active) return;
    // A hidden floating form must not keep the activation, so the next suitable window gets it.
    if (!IsWindowVisible(FHandle))
        SetActiveWindow(FindNextActiveWindow(FHandle));
    else if (Form && Form->HandleAllocated() && reinterpret_cast<HWND>(Message.LParam) != Form->Handle())
        SetActiveWindow(Form->Handle());
}

void TTBFloatingWindowParent::WMMouseActivate(TMessage& Message) {
    if (ComponentState().Contains(csDesigning)) return TCustomForm::Dispatch(Message);
    Message.Result = MA_NOACTIVATE;
    // MA_NOACTIVATE lets the click through without activating, so the raising that comes with
    // activation has to be done by hand.
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    TWinControl* Form = OwningFormOf(FDockableWindow);
    // Activation moves to the owning form only in the mode that floats above it, with
    // ActivateParent set, and not while this form is itself the active window.
    if (FDockableWindow->FloatingMode() != fmOnTopOfParentForm || !FDockableWindow->ActivateParent() || !Form ||
        GetActiveWindow() == FHandle)
        return;
    if (Form->HandleAllocated()) SetActiveWindow(Form->Handle());
    TCustomForm* Top = TopFormOf(FDockableWindow);
    // The top form can differ from the form just activated, as an MDI child does, and is then
    // brought forward separately.
    if (Top != Form && Top->HandleAllocated()) BringWindowToTop(Top->Handle());
}

// Branches that return without calling the base class replace its handling; those that call it
// first depend on its result.
void TTBFloatingWindowParent::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETMINMAXINFO: {
        TCustomForm::Dispatch(Message);
        auto& Info = *reinterpret_cast<MINMAXINFO*>(Message.LParam);
        // The base fills in the structure first, so these limits win. The low minimum lets the
        // form become smaller than the system's usual least window size.
        Info.ptMinTrackSize = {1, 1};
        Info.ptMaxTrackSize = {32767, 32767};
        return;
    }
    case CM_SHOWINGCHANGED:
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, Visible() && FShouldShow ? 0x57 : 0x97);
        return;
    case CM_DIALOGKEY:
        // Escape counts only without modifier keys and with a parent form set; the result of 1
        // marks the key as handled. Other keys go on to the base class.
        if (Message.WParam == VK_ESCAPE && KeyDataToShiftState(Message.LParam).Empty() && FParentForm) {
            FParentForm->SetFocus();
            Message.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED:
        // The new text has to be stored before the caption is redrawn, since painting reads
        // Caption().
        TCustomForm::Dispatch(Message);
        RedrawFrame(FloatingFrameCaption);
        return;
    case WM_NCCALCSIZE: {
        Message.Result = 0;
        if (!FDockableWindow) return;
        // The rectangle arrives as the window's bounds and leaves as the client area. It is the
        // first member of the structure, so the cast also holds when Windows passes a plain RECT.
        RECT& R = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
        TPoint TopLeft, BottomRight;
        FDockableWindow->GetFloatingNCArea(TopLeft, BottomRight);
        InsetByFrame(R, TopLeft, BottomRight);
        return;
    }
    case WM_NCPAINT:
        PaintFloatingFrame(false, nullptr, reinterpret_cast<HRGN>(Message.WParam), FloatingFrameAll);
        return;
    case WM_PRINT:
        ProcessPrintMessage(FHandle, Message, PaintNonClient, reinterpret_cast<LPARAM>(this));
        return;
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        return;
    case WM_NCLBUTTONDOWN:
        WMNCLButtonDown(Message);
        return;
    case WM_NCLBUTTONDBLCLK:
        // Double clicks elsewhere on the frame are swallowed.
        if (Message.WParam == HTFloatingCaption) FDockableWindow->ToggleDocking();
        return;
    case WM_NCRBUTTONUP:
        FDockableWindow->SendContextMenuAt(MessagePoint(Message));
        return;
    case WM_CLOSE: {
        // Alt+F4 on a floating form closes the form it belongs to.
        TWinControl* Form = OwningFormOf(FDockableWindow);
        if (Form && Form->HandleAllocated()) SendMessageW(Form->Handle(), WM_CLOSE, 0, 0);
        return;
    }
    case WM_ACTIVATE:
        WMActivate(Message);
        return;
    case WM_MOUSEACTIVATE:
        WMMouseActivate(Message);
        return;
    case WM_MOVE:
        TCustomForm::Dispatch(Message);
        if (FDockableWindow) FDockableWindow->FireMoveEvent();
        return;
    case WM_DPICHANGED:
        TCustomForm::Dispatch(Message);
        // The base class handles the new DPI first, and the size read here is the one it leaves
        // behind.
        if (FDockableWindow) FDockableWindow->SetContentSize(FDockableWindow->Width(), FDockableWindow->Height());
        return;
    }
    TCustomForm::Dispatch(Message);
}
