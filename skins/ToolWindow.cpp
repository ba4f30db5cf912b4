// The skinned tool window, the form floating skinned bars live in, and the
// frame painting and saved-position reading both kinds of bar share.
#include "skins/Bars.h"

namespace {

// The grip's side: the top of a vertically docked window, else its left.
void TakeGrip(TTBCustomDockableWindow* Window, TRect& R, int32_t Sign) {
    // Sign 1 takes the grip out of the rectangle and -1 adds it back. With a grip of 8 and R.left
    // at 0, the first gives 8 and the second -8.
    const int32_t Grip = Window->DragHandleSize() * Sign;
    if (DockedVertically(Window))
        R.top += Grip;
    else
        R.left += Grip;
}

// A saved PPI of 0 or less would divide by zero or turn every value over.
int32_t ValidSavedPPI(int32_t PPI) { return PPI > 0 ? PPI : USER_DEFAULT_SCREEN_DPI; }

// Pressed takes precedence over hovered, as both can be true at once.
TThemedElementDetails SmallCloseButton(bool Down, bool Hover) {
    if (Down) return twSmallCloseButtonPushed;
    return Hover ? twSmallCloseButtonHot : twSmallCloseButtonNormal;
}

}  // namespace

// ---- Shared by the skinned dockable windows -----------------------------------------------

TPoint SkinnedFloatingBorderSize(TTBCustomDockableWindow* Window) {
    const int32_t PPI = Window->CurrentPPI();
    switch (SkinTypeOf(Window)) {
    case sknSkin: {
        const int32_t Border = ScalePixels(Window, CurrentSkin()->FloatingWindowBorderSize());
        return {Border, Border};
    }
    case sknVclStyle: {
        TBitmap Probe(1, 1);
        TSkSkinOptions* Skin = CurrentSkin();
        const TSize Side = Skin->GetThemedElementSize(Window, Probe.Canvas(), twSmallFrameLeftActive, PPI);
        const TSize Bottom = Skin->GetThemedElementSize(Window, Probe.Canvas(), twSmallFrameBottomActive, PPI);
        return {Side.cx + 2, Bottom.cy + 2};
    }
    // The metrics are asked for at the window's own PPI, because its monitor may be scaled
    // differently from the one the plain system metrics describe.
    default:
        return {GetSystemMetricsForDpi(SM_CXFIXEDFRAME, PPI), GetSystemMetricsForDpi(SM_CYFIXEDFRAME, PPI)};
    }
}

void PaintSkinnedDockedFrame(TTBCustomDockableWindow* Window, bool DrawToDC, HDC DC, HRGN Region,
                             int32_t BorderInset,
                             const std::function<void(TCanvas* Canvas, const TRect& R)>& PaintBackground) {
    if (!Window->HandleAllocated()) return;
    const TNonClientDC NonClient(Window->Handle(), DrawToDC, DC, Region);
    const TRect R = NonClient.WindowRect();
    // Painting straight to the screen must spare the client area, or it would wipe the contents. A
    // window of 100 by 30 with a border of 2 and a grip of 8 on the left excludes (10,2)-(98,28).
    // Drawing to a given DC paints the full rectangle.
    if (!DrawToDC) {
        TRect Client = R;
        InflateRect(&Client, -BorderInset, -BorderInset);
        TakeGrip(Window, Client, 1);
        ExcludeClipRect(NonClient.Handle(), Client.left, Client.top, Client.right, Client.bottom);
    }
    TCanvas Canvas;
    Canvas.SetHandle(NonClient.Handle());
    // The canvas only borrows the handle. It lets go before NonClient, declared earlier and so
    // destroyed later, ends its use of the DC.
    TFinally Detach([&] { Canvas.SetHandle(nullptr); });
    PaintBackground(&Canvas, R);
    PaintDragHandle(Window, &Canvas, R);
}

void EraseSkinnedWindow(TTBCustomDockableWindow* Window, TMessage& Message, bool LockCanvas,
                        const std::function<void(TCanvas* Canvas, const TRect& R)>& PaintBackground) {
    // Set before the early returns, so the message counts as handled even when nothing is painted.
    Message.Result = 1;
    if (Window->ComponentState().Contains(csDestroying)) return;
    const HDC DC = reinterpret_cast<HDC>(Message.WParam);
    // On a double-buffered window, an erase message whose LParam is neither the DC nor 1 is left
    // unpainted if the DC's horizontal window origin is 0.
    if (Window->DoubleBuffered() && Message.WParam != static_cast<WPARAM>(Message.LParam) && Message.LParam != 1) {
        POINT Origin;
        GetWindowOrgEx(DC, &Origin);
        if (Origin.x == 0) return;
    }
    TCanvas Canvas;
    if (LockCanvas) Canvas.Lock();
    Canvas.SetHandle(DC);
    // Undoes the steps in reverse order, so the lock is still held while the handle is taken off.
    TFinally Release([&] {
        Canvas.SetHandle(nullptr);
        if (LockCanvas) Canvas.Unlock();
    });
    // Grown to the frame, so that the client's painting lines up with it.
    TRect R = Window->ClientRect();
    // Reverses the insets of PaintSkinnedDockedFrame. A client area of 88 by 26 with a border of 2
    // and a left grip of 8 becomes (-10,-2)-(90,28), again 100 by 30, so both calls paint one
    // continuous background.
    if (Window->Docked()) {
        const int32_t Border = Window->DockedBorderSize();
        InflateRect(&R, Border, Border);
        TakeGrip(Window, R, -1);
    }
    PaintBackground(&Canvas, R);
}

// Stored pixels belong to the PPI they were saved at and are converted to the window's present
// one: a FloatLeft of 300 saved at 144 becomes 200 at 96. Data without a DPI entry counts as 96.
// The saved PPI is returned so that the caller can convert its own values.
int32_t ReadScaledPosition(TTBCustomDockableWindow* Window, const TTBReadPositionData& Data) {
    auto Read = [&](const wchar_t* Key, int32_t Default) {
        return Data.ReadIntProc(Window->Name(), Key, Default, Data.ExtraData);
    };
    const int32_t SavedPPI = ValidSavedPPI(Read(L"DPI", USER_DEFAULT_SCREEN_DPI));
    const int32_t PPI = Window->CurrentPPI();
    Window->SetDockPos(MulDiv(Read(L"DockPos", Window->DockPos()), PPI, SavedPPI));
    Window->SetFloatingPosition(
        {MulDiv(Read(L"FloatLeft", 0), PPI, SavedPPI), MulDiv(Read(L"FloatTop", 0), PPI, SavedPPI)});
    return SavedPPI;
}

// Does nothing for a docked window or for a floating parent of another class, which has no skinned
// frame to redraw.
void RedrawFloatingCaption(TTBCustomDockableWindow* Window) {
    if (!Window->Floating()) return;
    if (auto* Form = dynamic_cast<TSkFloatingWindowParent*>(Window->FloatParent())) Form->RedrawFloatingFrame();
}

// ---- TSkCustomToolWindow ------------------------------------------------------------------

TSkCustomToolWindow::TSkCustomToolWindow(TComponent* AOwner) : TTBCustomDockableWindow(AOwner) {
    SetBounds(Left(), Top(), 32, 32);
    SetColor(clNone);
    // The skin manager now notifies this object, so the destructor has to take it off the list
    // again.
    GlobalSkinManager()->AddSkinNotification(this);
}

TSkCustomToolWindow::~TSkCustomToolWindow() { GlobalSkinManager()->RemoveSkinNotification(this); }

bool TSkCustomToolWindow::IsVertical() { return DockedVertically(this); }

// Starts from the client size in FBarSize and replaces the length along the dock if the window
// fills it. A bar of 200 by 100 with a minimum width of 32, stretched in a top dock, gives 32 by
// 100; in a left dock with a minimum height of 40 it gives 200 by 40.
TPoint TSkCustomToolWindow::BarSizeForDock(TTBDock* ADock) {
    TPoint Size{FBarSize.cx, FBarSize.cy};
    if (!ADock || !(FullSize() || Stretch())) return Size;
    // Along a dock it fills, only the minimum is the window's own.
    if (ADock->Position() == dpLeft || ADock->Position() == dpRight)
        Size.y = FMinClientHeight;
    else
        Size.x = FMinClientWidth;
    return Size;
}

TPoint TSkCustomToolWindow::ComputeContentSize(bool, TTBDockKind, bool, TTBDock* NewDock) {
    return BarSizeForDock(NewDock);
}

// Uses the same rule as ComputeContentSize but for the dock the window is in now, so the two agree
// once it has docked.
void TSkCustomToolWindow::ContentBaseSize(TPoint& Size) { Size = BarSizeForDock(CurrentDock()); }

void TSkCustomToolWindow::ClientSizeLimits(int32_t& MinWidth, int32_t& MinHeight, int32_t& MaxWidth,
                                           int32_t& MaxHeight) {
    MinWidth = FMinClientWidth;
    MinHeight = FMinClientHeight;
    // A maximum of 0 stands for no limit, as the clamping in ReadPositionData shows.
    MaxWidth = FMaxClientWidth;
    MaxHeight = FMaxClientHeight;
}

void TSkCustomToolWindow::ApplyUserResize(int32_t AWidth, int32_t AHeight) {
    FBarSize = {AWidth, AHeight};
    if (!Parent()) return;
    // The size passed in is the outer one, and FBarSize keeps the client size. If the window is
    // 110 wide with a client area of 100, a new width of 210 is stored as 200. Without a parent
    // there is no window to measure, so the size is kept as given.
    FBarSize.cx += ClientWidth() - Width();
    FBarSize.cy += ClientHeight() - Height();
}

// The counterpart of ApplyUserResize: it widens the bounds until the client area has the wanted
// size. At a width of 110 with a client area of 100, asking for 150 sets 160. Without a parent the
// size is used as the outer one, because fetching the handle needs a parent.
void TSkCustomToolWindow::ApplyClientSize(int32_t AWidth, int32_t AHeight) {
    if (!Parent()) return SetBounds(Left(), Top(), AWidth, AHeight);
    RECT Client;
    GetClientRect(Handle(), &Client);
    SetBounds(Left(), Top(), Width() + AWidth - Client.right, Height() + AHeight - Client.bottom);
}

void TSkCustomToolWindow::ChangeScale(int M, int D, bool isDpiChange) {
    // The new bounds would pass for a size the user chose; the chosen size
    // stays as it was.
    const TSize Chosen = FBarSize;
    TTBCustomDockableWindow::ChangeScale(M, D, isDpiChange);
    FBarSize = Chosen;
    // The limits are in pixels and scale along: from 96 to 144, a minimum of 32 becomes 48. A
    // maximum of 0 stays 0 and so still means no limit.
    FMaxClientHeight = MulDiv(FMaxClientHeight, M, D);
    FMaxClientWidth = MulDiv(FMaxClientWidth, M, D);
    FMinClientHeight = MulDiv(FMinClientHeight, M, D);
    FMinClientWidth = MulDiv(FMinClientWidth, M, D);
}

void TSkCustomToolWindow::ReadPositionData(const TTBReadPositionData& Data) {
    const int32_t SavedPPI = ReadScaledPosition(this, Data);
    // A window that cannot be resized ignores the stored size and takes only the position.
    if (Resizable()) {
        const int32_t PPI = CurrentPPI();
        const int32_t W = MulDiv(Data.ReadIntProc(Name(), L"ClientWidth", FBarSize.cx, Data.ExtraData), PPI, SavedPPI);
        const int32_t H = MulDiv(Data.ReadIntProc(Name(), L"ClientHeight", FBarSize.cy, Data.ExtraData), PPI, SavedPPI);
        // A stored size outside the limits is brought inside them (no
        // maximum when it is 0).
        auto Clamp = [](int32_t Value, int32_t Min, int32_t Max) {
            // The maximum is applied before the minimum, so the minimum wins if they conflict: 50
            // with a minimum of 32 and a maximum of 20 is first cut to 20 and then raised to 32.
            if (Max > 0 && Value > Max) Value = Max;
            return Value < Min ? Min : Value;
        };
        ApplyClientSize(Clamp(W, FMinClientWidth, FMaxClientWidth), Clamp(H, FMinClientHeight, FMaxClientHeight));
    }
    // Comes last, as whether the window fits on the screen depends on both the position and the
    // size set above.
    MoveOnScreen(true);
}

// Writes the client size together with the PPI it was measured at, which ReadPositionData needs
// for converting it. Without a parent the outer size is written, matching how ApplyClientSize then
// reads it.
void TSkCustomToolWindow::WritePositionData(const TTBWritePositionData& Data) {
    Data.WriteIntProc(Name(), L"ClientWidth", Parent() ? ClientWidth() : Width(), Data.ExtraData);
    Data.WriteIntProc(Name(), L"ClientHeight", Parent() ? ClientHeight() : Height(), Data.ExtraData);
    Data.WriteIntProc(Name(), L"DPI", CurrentPPI(), Data.ExtraData);
}

void TSkCustomToolWindow::NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                               bool& PaintDefault) {
    // PaintDefault is passed on by reference, so the handler can change it for the caller.
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkCustomToolWindow::PaintToolWindowBackground(TCanvas* ACanvas, const TRect& ARect, bool PaintOnNCArea,
                                                    bool PaintBorders) {
    // Borders need both the caller's wish and a border style, so a window set to bsNone has none
    // in either of its two paint paths.
    PaintDockableWindowBackground(this, ACanvas, ARect, PaintOnNCArea, PaintBorders && BorderStyle() != bsNone,
                                  skncToolbar);
}

void TSkCustomToolWindow::InvalidateBackground(bool InvalidateChildren) {
    // The handle test keeps a mere repaint request from creating the window.
    if (ComponentState().Contains(csDestroying) || !HandleAllocated()) return;
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (InvalidateChildren ? RDW_ALLCHILDREN : 0));
}

void TSkCustomToolWindow::PaintDockedFrame(bool DrawToDC, HDC DC, HRGN Region) {
    // While the window floats, its frame is painted by TSkFloatingWindowParent instead.
    if (!Docked() || ComponentState().Contains(csDestroying)) return;
    PaintSkinnedDockedFrame(this, DrawToDC, DC, Region, DockedBorderSize(), [this](TCanvas* Canvas, const TRect& R) {
        PaintToolWindowBackground(Canvas, R, true, true);
    });
}

TPoint TSkCustomToolWindow::GetFloatingBorderSize() { return SkinnedFloatingBorderSize(this); }

TTBFloatingWindowParent* TSkCustomToolWindow::FloatingParentClass() { return new TSkFloatingWindowParent(nullptr); }

void TSkCustomToolWindow::Paint() {
    // The dotted outline is a design-time aid that shows where an empty window lies. At run time
    // the background comes from WM_ERASEBKGND alone.
    if (!IsDesigning(this)) return;
    TCanvas* C = Canvas();
    C->Pen()->SetStyle(psDot);
    C->Pen()->SetColor(clBtnShadow);
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(ClientRect());
    // The canvas outlives this call, so the pen is set back for whatever draws next.
    C->Pen()->SetStyle(psSolid);
}

void TSkCustomToolWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        EraseSkinnedWindow(this, Message, false, [this](TCanvas* Canvas, const TRect& R) {
            PaintToolWindowBackground(Canvas, R, false, true);
        });
        return;
    case WM_WINDOWPOSCHANGED: {
        // The system sets SWP_NOSIZE when the size did not change. The flag is read before the
        // base class handles the message, and children are realigned only if it was absent.
        const bool Sized = !(reinterpret_cast<WINDOWPOS*>(Message.LParam)->flags & SWP_NOSIZE);
        TTBCustomDockableWindow::Dispatch(Message);
        InvalidateBackground(true);
        if (Sized) {
            Realign();
            Update();
        }
        return;
    }
    case CM_TEXTCHANGED:
        // The floating form draws this window's caption itself, so it has to be told to redraw
        // after a change.
        TTBCustomDockableWindow::Dispatch(Message);
        RedrawFloatingCaption(this);
        return;
    case SkinChangeMessage:
        // A floating window is left out here, since the floating form redraws itself and all its
        // children when it gets the same message.
        if (HandleAllocated() && !Floating())
            RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        return;
    }
    TTBCustomDockableWindow::Dispatch(Message);
}

// ---- TSkFloatingWindowParent ----------------------------------------------------------------

TSkFloatingWindowParent::TSkFloatingWindowParent(TComponent* AOwner) : TTBFloatingWindowParent(AOwner) {
    SetScreenSnap(true);
    GlobalSkinManager()->AddSkinNotification(this);
}

TSkFloatingWindowParent::~TSkFloatingWindowParent() { GlobalSkinManager()->RemoveSkinNotification(this); }

void TSkFloatingWindowParent::RedrawFloatingFrame() {
    // With sknNone nothing is redrawn here. The null DC and the false flag select painting
    // directly on the window.
    if (HandleAllocated() && IsWindowVisible(FHandle) && SkinTypeOf(this) != sknNone)
        PaintFloatingFrame(false, nullptr, nullptr, FloatingFrameAll);
}

// Paints the frame in layers, each switched by a bit in Parts: border and bar, then caption text,
// then close button. R is narrowed on the way, so the later layers depend on the steps before them
// even when those paint nothing.
void TSkFloatingWindowParent::PaintFloatingFrame(bool DrawToDC, HDC DC, HRGN Region, int Parts) {
    if (!HandleAllocated() || !FDockableWindow) return;
    const TNonClientDC NonClient(FHandle, DrawToDC, DC, Region);
    TRect R = NonClient.WindowRect();
    IntersectClipRect(NonClient.Handle(), R.left, R.top, R.right, R.bottom);
    TCanvas Canvas;
    Canvas.SetHandle(NonClient.Handle());
    // Runs before NonClient is destroyed, so the canvas never holds a DC that is no longer valid.
    TFinally Detach([&] { Canvas.SetHandle(nullptr); });
    Canvas.Brush()->SetColor(Color());
    TPoint TopLeft, Border;
    FDockableWindow->GetFloatingNCArea(TopLeft, Border);
    const bool Active = !FDockableWindow->InactiveCaption();
    const int32_t PPI = CurrentPPI();
    const TSkSkinType SkinType = SkinTypeOf(this);
    if (Parts & FloatingFrameBorder) PaintFloatingWindowFrame(FDockableWindow, &Canvas, R, Active, Border, false, PPI);
    if (!FDockableWindow->ShowCaption()) return;

    const int32_t CaptionHeight = GetSystemMetricsForDpi(SM_CYSMCAPTION, PPI);
    // The strip includes the upper border. With a border of 5 and a caption height of 20 it runs
    // from 0 to 25, and Narrow then leaves 5 to 25 for the text and the button.
    R.bottom = R.top + Border.y + CaptionHeight;
    auto Narrow = [&] {
        InflateRect(&R, -Border.x, 0);
        R.top += Border.y;
    };
    auto PaintBar = [&] {
        if (Parts & FloatingFrameBorder) PaintTitleBarBackground(this, &Canvas, R, Active, true, PPI);
    };
    // For these types the bar is painted across the frame and narrowed afterwards; for the others
    // it is painted inside the border. Either way R ends up narrowed exactly once.
    if (SkinType == sknWindows || SkinType == sknVclStyle) {
        PaintBar();
        Narrow();
    } else {
        Narrow();
        PaintBar();
    }
    const bool HasClose = FDockableWindow->CloseButton();
    if (Parts & FloatingFrameCaption) {
        TRect T = R;
        OffsetRect(&T, 2, 0);
        // Keeps the text clear of the close button, so a long caption ends in an ellipsis before
        // reaching it.
        if (HasClose) T.right -= CaptionHeight + 2;
        Canvas.Brush()->SetStyle(bsClear);
        // The clear brush is for the text only; the button painted afterwards gets a solid one
        // again.
        TFinally Solid([&] { Canvas.Brush()->SetStyle(bsSolid); });
        Canvas.Font()->Assign(SmallCaptionFont);
        // The shared font has its own PPI, so its height is converted to the window's: -12 at 96
        // becomes -18 at 144.
        Canvas.Font()->SetHeight(MulDiv(SmallCaptionFont->Height(), PPI, SmallCaptionFont->PixelsPerInch()));
        Canvas.Font()->SetColor(
            CurrentSkin()->GetTextColor(this, skncWindowTitleBar, Active ? sknsNormal : sknsDisabled));
        String Text;
        // For a window of any other class the text stays empty.
        if (dynamic_cast<TSkToolbar*>(FDockableWindow) || dynamic_cast<TSkCustomToolWindow*>(FDockableWindow))
            Text = FDockableWindow->Caption();
        DrawSkinText(&Canvas, Text, T, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_HIDEPREFIX, gldNone, clNone,
                     tra0);
    }
    if (!(Parts & FloatingFrameCloseButton) || !HasClose) return;
    const int32_t S2 = MulDiv(2, PPI, USER_DEFAULT_SCREEN_DPI);
    TRect B = R;
    --B.bottom;
    // The button is a square with a gap of S2. If R runs from 5 to 25 with its right edge at 200,
    // and S2 is 2, Size is 24 - 5 - 4 = 15 and the square is (183,7)-(198,22).
    const int32_t Size = RectHeight(B) - S2 - S2;
    B.left = B.right - Size - S2;
    B.right = B.left + Size;
    B.top += S2;
    B.bottom = B.top + Size;
    switch (SkinType) {
    case sknNone:
        DrawFrameControl(NonClient.Handle(), &B, DFC_CAPTION, DFCS_CAPTIONCLOSE | (CloseButtonDown() ? DFCS_PUSHED : 0));
        break;
    case sknSkin: {
        TSkSkinOptions* Skin = CurrentSkin();
        const TSkSkinStatesType State = TSkSkinOptions::GetState(true, CloseButtonDown(), FCloseButtonHover, false);
        TColor Glyph = Skin->GetTextColor(this, skncWindowTitleBar, State);
        // A skin that gives the title bar no text color of its own uses that of its toolbar items
        // for the glyph.
        if (Glyph == clNone) Glyph = Skin->GetTextColor(this, skncToolbarItem, State);
        Skin->PaintBackground(&Canvas, B, skncToolbarItem, State, true, true, false, {});
        DrawGlyph(&Canvas, B, sgClose, Glyph, PPI);
        break;
    }
    case sknWindows:
    case sknVclStyle:
        CurrentSkin()->PaintThemedElementBackground(this, &Canvas, B,
                                                    SmallCloseButton(CloseButtonDown(), FCloseButtonHover), PPI);
        break;
    }
}

void TSkFloatingWindowParent::ClearCloseHover() {
    // Spares a redraw when there is no highlight to remove, as both leave messages lead here.
    if (!FCloseButtonHover) return;
    FCloseButtonHover = false;
    RedrawFloatingFrame();
}

void TSkFloatingWindowParent::WMNCMouseMove(TMessage& Message) {
    TTBFloatingWindowParent::Dispatch(Message);
    // The system reports leaving only once for each request, so tracking is asked for again at
    // every move. Without it the close button would stay highlighted after the mouse had gone.
    StartMouseTracking(FHandle, TME_LEAVE | TME_NONCLIENT);
    const bool Hover = Message.WParam == HTDockCloseButton;
    // Mouse moves come in great numbers, so the frame is redrawn only when the pointer enters or
    // leaves the button.
    if (Hover == FCloseButtonHover) return;
    FCloseButtonHover = Hover;
    RedrawFloatingFrame();
}

void TSkFloatingWindowParent::UpdateSkinFrame() {
    if (!HandleAllocated()) return;
    const bool Themed = SkinTypeOf(this) == sknWindows;
    // The style is changed before FrameChanged, because a window goes on using its old frame until
    // it is told that the frame has changed.
    if (!IsWindows10OrLater()) {
        const LONG_PTR Style = GetWindowLongPtrW(FHandle, GWL_STYLE);
        const bool Thick = FDockableWindow && FDockableWindow->Resizable() && Themed && CompositionEnabled();
        SetWindowLongPtrW(FHandle, GWL_STYLE, Thick ? Style | WS_THICKFRAME : Style & ~WS_THICKFRAME);
    }
    FrameChanged(this);
    // The border size depends on the skin, so the window is resized after the frame is renewed and
    // before the redraw.
    if (FDockableWindow) FDockableWindow->ResizeForState();
    RedrawWindow(FHandle, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    if (!IsWindows10OrLater()) SetNonClientRendering(this, Themed);
}

void TSkFloatingWindowParent::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // Reports the background as erased without painting it.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_NCMOUSEMOVE: WMNCMouseMove(Message); return;
    case WM_NCMOUSELEAVE:
        // While the mouse is captured the highlight stays, since leaving the frame does not yet
        // end the press.
        if (!GetCapture()) ClearCloseHover();
        break;
    case CM_MOUSELEAVE:
        TTBFloatingWindowParent::Dispatch(Message);
        ClearCloseHover();
        return;
    case WM_ACTIVATEAPP:
        TTBFloatingWindowParent::Dispatch(Message);
        if (HandleAllocated() && FDockableWindow && !FDockableWindow->HideWhenInactive())
            RedrawWindow(FHandle, nullptr, nullptr, RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        return;
    case WM_CLOSE:
        // Without FCloseOnAltF4 the base class handles the message. Otherwise the dockable window
        // is asked to close through CloseWithQuery and the form itself does not act on it.
        if (!FCloseOnAltF4) break;
        if (FDockableWindow) FDockableWindow->CloseWithQuery();
        return;
    case CM_VISIBLECHANGED:
        // The title is painted from the floating window's caption.
        TTBFloatingWindowParent::Dispatch(Message);
        SetCaption(L"");
        return;
    case SkinChangeMessage:
        UpdateSkinFrame();
        // Leaves the switch instead of returning, so the base class still receives the skin change
        // after the frame is up to date.
        break;
    }
    TTBFloatingWindowParent::Dispatch(Message);
}
