// Popup menus: placing a popup, building its window, running it as a modal
// menu and carrying out what was chosen; the popup window, its view and the
// popup menu component.
#include "toolbar/Popup.h"

#include <memory>

#include "frame/Forms.h"
#include "toolbar/Anim.h"

namespace {

// Set once the first popup with a menu sound has been shown.
bool FirstPopupSoundDone = false;

// Rectangles that only touch do not overlap, and an empty one overlaps nothing. PlacePopup relies
// on both: a popup may sit right against its item, and a bare point never pushes it away.
bool Overlaps(const TRect& A, const TRect& B) {
    TRect Meet;
    return IntersectRect(&Meet, &A, &B) != FALSE;
}

// The submenu's left edge: beside the item on the right, else on the left;
// Opposite says the side the parent chose and comes back as this one's.
int32_t PlaceSubmenuX(const TTBPopupPlacement& P, int32_t X, bool& Opposite) {
    bool ParentOpposite = P.Opposite;
    Opposite = false;
    int32_t NewX;
    for (;;) {
        NewX = X;
        if (ParentOpposite || NewX + P.W > P.M.right) {
            // With a monitor from 0 to 1000, an item from 700 to 900 and W 200, the right side
            // would pass 1000, so the edge becomes 700 + PopupFrame - 200 and Opposite is set.
            NewX = (P.HasParentView ? P.R.left + PopupFrame : NewX) - P.W;
            if (ParentOpposite && NewX < P.M.left) {
                // No room on the left either: turn back to the right.
                ParentOpposite = false;
                continue;
            }
            Opposite = true;
        }
        break;
    }
    // A popup that fits on neither side keeps its left edge on the monitor.
    return IntegerMax(NewX, P.M.left);
}

}  // namespace

// ---- Placement ------------------------------------------------------------------

TTBPopupPosition PlacePopup(const TTBPopupPlacement& P) {
    // Works on screen rectangles alone: it picks a starting place, fits it vertically and then
    // horizontally, moves it off the item, and last derives the animation direction.
    const TRect& R = P.R;
    const TRect& M = P.M;
    const int32_t W = P.W, H = P.H;
    const bool VerticalParent = P.HasParentView && P.ParentOrientation == tbvoVertical;
    auto At = [&](int32_t X, int32_t Y) { return Bounds(X, Y, W, H); };
    // Without a counting function each place counts as covering nothing, so only an overlap with R
    // can move the popup.
    auto Covered = [&](int32_t X, int32_t Y) { return P.CountCoveredViewers ? P.CountCoveredViewers(At(X, Y)) : 0; };

    int32_t X = R.left, Y = R.top;
    if (P.HasParentView && P.PositionAsSubmenu) {
        // The submenu laps over the item by the frame's width, and going up by the same amount
        // puts its content level with the item's top.
        X = R.right - PopupFrame;
        Y = R.top - PopupFrame;
    } else if (P.HasParentView && P.HasChevronParent) {
        const bool Vertical = P.ChevronParentOrientation == tbvoVertical;
        // From a horizontal toolbar the popup hangs below with right edges in line; from a
        // vertical one it sits on the left with tops in line.
        X = Vertical ? R.left - W : R.right - W;
        Y = Vertical ? R.top : R.bottom;
    } else if (VerticalParent) {
        X = R.left - W;
    } else if (P.HasParentView) {
        X = P.DropAlignRight ? R.right - W : R.left;
        Y = R.bottom;
    } else if (P.Alignment == tbpaRight) {
        // At the point 500 with W 200, right alignment starts at 300 and centre alignment at 400.
        X -= W;
    } else if (P.Alignment == tbpaCenter) {
        X -= W / 2;
    }

    if (Y + H > M.bottom && !VerticalParent) {
        // With the monitor ending at 1000, H 300 and an item from 880 to 900, a drop-down would
        // reach 1200, so it goes above to 580. A submenu instead lines up its bottom with the
        // item's, plus the frame.
        const int32_t Above = (P.PositionAsSubmenu ? R.bottom + PopupFrame : R.top) - H;
        if (Above >= M.top) Y = Above;
    }
    // Neither below nor above fits, so the popup is pushed up against the bottom edge.
    if (Y + H > M.bottom) Y = M.bottom - H;
    // Comes last so that the top wins for a popup taller than the monitor.
    if (Y < M.top) Y = M.top;

    TTBPopupPosition Result;
    if (P.PositionAsSubmenu) {
        X = PlaceSubmenuX(P, X, Result.Opposite);
    } else {
        // A right-aligned popup that would pass the left edge opens to the right of the point
        // instead.
        if (!P.HasParentView && P.Alignment == tbpaRight && X < M.left) X += W;
        // With W 200 and the monitor ending at 1000, a left-aligned popup at the point 950 flips
        // to 750, while one with a parent view is pushed back to 800.
        if (X + W > M.right) X = P.HasParentView || P.Alignment != tbpaLeft ? M.right - W : X - W;
        if (X < M.left) X = M.left;
        if (VerticalParent) {
            const int32_t Beside = R.right;
            // The right side is chosen if it fits and covers fewer of the parent's items, or if
            // fitting to the monitor pushed the popup over its own item.
            if ((Beside + W <= M.right && Covered(Beside, Y) < Covered(X, Y)) || Overlaps(At(X, Y), R)) X = Beside;
            if (Overlaps(At(X, Y), R)) {
                Y = R.bottom + H <= M.bottom ? R.bottom : R.top - H;
                if (Y < M.top) Y = M.top;
            }
        } else {
            const int32_t Above = R.top - H;
            // The same choice for a horizontal parent: above is taken if it fits and covers fewer
            // items, or if the popup lies over its item.
            if ((Above >= M.top && Covered(X, Above) < Covered(X, Y)) || Overlaps(At(X, Y), R)) Y = Above;
            if (Overlaps(At(X, Y), R)) {
                X = R.right + W <= M.right ? R.right : R.left - W;
                if (X < M.left) X = M.left;
            }
        }
    }

    if (P.PositionAsSubmenu) {
        // A submenu laps over its item, so the centres are compared instead of the edges; equal
        // centres count as right.
        Result.Direction.Include(X + W / 2 >= R.left + RectWidth(R) / 2 ? tbadRight : tbadLeft);
    } else {
        // Each axis counts only if the popup lies wholly beyond R. At a point with room, the
        // popup's top left corner is the point itself, which gives both down and right.
        if (Y >= R.bottom)
            Result.Direction.Include(tbadDown);
        else if (Y + H <= R.top)
            Result.Direction.Include(tbadUp);
        if (X >= R.right)
            Result.Direction.Include(tbadRight);
        else if (X + W <= R.left)
            Result.Direction.Include(tbadLeft);
    }
    Result.X = X;
    Result.Y = Y;
    return Result;
}

TTBPopupMonitors& PopupMonitors() {
    static TTBPopupMonitors Monitors;
    return Monitors;
}

// ---- Shared menu font and accessibility events ------------------------------------------

namespace {

// The system's menu font into Font; Font stays as it is when the metrics
// cannot be read.
void TakeMenuFont(TFont* Font) {
    NONCLIENTMETRICSW Metrics;
    if (!GetNonClientMetrics(Metrics)) return;
    Font->SetName(Metrics.lfMenuFont.lfFaceName);
    Font->SetHeight(Metrics.lfMenuFont.lfHeight);
    // Starts empty, so a refresh also takes bold or italic away when the system font no longer has
    // it.
    TFontStyles Style;
    if (Metrics.lfMenuFont.lfWeight >= FW_BOLD) Style.Include(fsBold);
    if (Metrics.lfMenuFont.lfItalic) Style.Include(fsItalic);
    Font->SetStyle(Style);
}

}  // namespace

TFont* SharedMenuFont() {
    // Made at the first call and kept; callers borrow the pointer and must not free it.
    static const std::unique_ptr<TFont> Font = [] {
        auto Made = std::make_unique<TFont>();
        TakeMenuFont(Made.get());
        return Made;
    }();
    return Font.get();
}

// Refills the same font object, so pointers handed out earlier stay good.
void RefreshSharedMenuFont() { TakeMenuFont(SharedMenuFont()); }

// ---- Building and running popups ----------------------------------------------------------

TTBPopupWindowClass TTBCustomItem::PopupWindowClassOf() { return CreatePopupWindowOf<TTBPopupWindow>; }

namespace {

// Shows a new popup window, with the menu sound when the user has one.
void ShowPopupWindow(TTBPopupWindow* Window) {
    if (!IsMenuSoundEnabled(L"MenuPopup")) {
        Window->Show();
        return;
    }
    if (!FirstPopupSoundDone) {
        // The first sound takes a while to load: the menu must not wait for it.
        FirstPopupSoundDone = true;
        Window->Show();
        // Painting is forced before the sound starts, so the user sees a whole menu during the
        // load.
        Window->Update();
        PlayMenuSound(L"MenuPopup");
    } else {
        PlayMenuSound(L"MenuPopup");
        Window->Show();
    }
}

}  // namespace

// ParentViewer must be given whenever ParentView is. The window returned has no owner, so the
// caller must free it.
TTBPopupWindow* TTBCustomItem::BuildPopupWindow(TTBView* ParentView, TTBItemViewer* ParentViewer,
                                                bool PositionAsSubmenu, bool SelectFirstItem, bool Customizing,
                                                const TPoint& PopupPoint, TTBPopupAlignment Alignment) {
    TTBCustomItem* Holder = SubitemsHolderOf(this);
    // The notices go out before the window and its view are made, first to the item that holds the
    // subitems if that is another one, then to this item.
    if (Holder != this) Holder->PopupOpening(this, true);
    PopupOpening(this, false);
    TTBView* ChevronParent = ChevronParentViewOf();
    // A chevron popup lists the items of the toolbar it belongs to, not the chevron's own.
    TTBCustomItem* Listed = ChevronParent ? ChevronParent->ParentItem() : this;
    const bool Opposite = ParentView && ParentView->FState.Contains(vsOppositePopup);
    TTBPopupWindow* Window = PopupWindowClassOf()(nullptr, ParentView, Listed, Customizing);
    try {
        TWinControl* ParentWindow = ParentView ? ParentView->Window() : nullptr;
        // Scaling comes before the layout, because the resulting width and height go into the
        // placement.
        Window->ScaleForPPI(ParentWindow ? CurrentPPIOf(ParentWindow) : Screen->PixelsPerInch());
        TTBView* View = Window->View();
        if (ChevronParent) {
            // The view keeps a pointer to the chevron's toolbar view, so it has to be told if that
            // view is destroyed.
            ChevronParent->FreeNotification(View);
            View->FChevronParentView = ChevronParent;
            View->FIsToolbar = true;
            if (ChevronParent->FStyle.Contains(vsAlwaysShowHints)) View->FStyle.Include(vsAlwaysShowHints);
            Window->SetColor(clBtnFace);
        }

        TTBPopupPlacement Placement;
        if (ParentView) {
            // The item rectangles read below are reliable only once the parent's layout is up to
            // date.
            ParentView->ValidatePositions();
            const TRect& B = ParentViewer->BoundsRect();
            const TPoint Origin = ParentWindow ? ParentWindow->ClientOrigin() : TPoint{0, 0};
            Placement.R = Rect(B.left + Origin.x, B.top + Origin.y, B.right + Origin.x, B.bottom + Origin.y);
            // A submenu takes over the monitor its parent recorded, which keeps a whole chain on
            // one monitor. The lookup is for parents that have none.
            Placement.M = IsRectEmpty(&ParentView->FMonitorRect) ? PopupMonitors().AtRect(Placement.R)
                                                                 : ParentView->FMonitorRect;
            Placement.CountCoveredViewers = [ParentView, Origin](const TRect& Popup) {
                int32_t Count = 0;
                for (int32_t I = 0; I < ParentView->ViewerCount(); ++I) {
                    const TTBItemViewer* Viewer = ParentView->Viewers(I);
                    TRect B = Viewer->BoundsRect();
                    OffsetRect(&B, Origin.x, Origin.y);
                    // Only visible items lying completely inside the popup count; partly covered
                    // ones do not.
                    if (Viewer->Show() && B.left >= Popup.left && B.top >= Popup.top && B.right <= Popup.right &&
                        B.bottom <= Popup.bottom)
                        ++Count;
                }
                return Count;
            };
            Placement.ParentOrientation = ParentView->Orientation();
        } else {
            // The empty rectangle stands for the bare point, so PlacePopup finds no overlap with
            // it.
            Placement.R = Rect(PopupPoint.x, PopupPoint.y, PopupPoint.x, PopupPoint.y);
            Placement.M = PopupMonitors().AtPoint(PopupPoint);
        }
        View->FMonitorRect = Placement.M;
        // A chevron popup wraps at the monitor's width, others are limited in height. Both leave
        // room for the frame on two sides, which ApplyContentSize adds again.
        if (ChevronParent)
            View->FWrapOffset = RectWidth(Placement.M) - 2 * PopupFrame;
        else
            View->FMaxHeight = RectHeight(Placement.M) - 2 * PopupFrame;
        // A selection made here also keeps AnimateShowing from animating the popup.
        if (SelectFirstItem) View->SetSelected(View->FirstSelectable());
        // The layout must be done before Width and Height are read for the placement.
        View->UpdatePositions();

        Placement.HasParentView = ParentView != nullptr;
        Placement.PositionAsSubmenu = ParentView && PositionAsSubmenu;
        Placement.HasChevronParent = ChevronParent != nullptr;
        if (ChevronParent) Placement.ChevronParentOrientation = ChevronParent->Orientation();
        Placement.Opposite = Opposite;
        Placement.DropAlignRight = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0;
        Placement.Alignment = Alignment;
        Placement.W = Window->Width();
        Placement.H = Window->Height();
        const TTBPopupPosition Position = PlacePopup(Placement);
        // Kept in the view's state so that its own submenus try the same side first.
        if (Position.Opposite) View->FState.Include(vsOppositePopup);
        // AnimateShowing reads the direction when the window is shown, so it is set beforehand.
        Window->SetAnimationDirection(Position.Direction);
        Window->SetBounds(Position.X, Position.Y, Placement.W, Placement.H);

        if (ParentView) {
            // The parent view keeps pointers to this window and its view, so it has to hear when
            // the window is destroyed.
            Window->FreeNotification(ParentView);
            ParentView->FOpenViewer = ParentViewer;
            ParentView->FOpenViewerView = View;
            ParentView->FOpenViewerWindow = Window;
            if (ParentView->FIsToolbar) {
                ParentView->FState.Include(vsDropDownMenus);
                ParentView->Invalidate(ParentViewer);
                // The item is repainted in its open look before the popup appears.
                if (ParentWindow) ParentWindow->Update();
            }
        }
        View->FState.Include(vsDrawInOrder);
        ShowPopupWindow(Window);
        NotifyAccessibilityEvent(EVENT_SYSTEM_MENUPOPUPSTART, Window->Handle(), OBJID_CLIENT, CHILDID_SELF);
        if (View->Selected()) View->NotifyFocusEvent();
    } catch (...) {
        // Nobody else has the window yet, so a failure anywhere above must free it here.
        FreeAndNil(Window);
        throw;
    }
    return Window;
}

TTBCustomItem* TTBCustomItem::Popup(int32_t X, int32_t Y, bool TrackRightButton, TTBPopupAlignment Alignment,
                                    bool ReturnClickedItemOnly) {
    return RunPopup(X, Y, TrackRightButton, Alignment, ReturnClickedItemOnly);
}

TTBCustomItem* TTBCustomItem::RunPopup(int32_t X, int32_t Y, bool TrackRightButton, TTBPopupAlignment Alignment,
                                       bool ReturnClickedItemOnly) {
    TTBDoneActionData Data;
    {
        auto Handler = std::make_unique<TTBModalHandler>(nullptr);
        TTBPopupWindow* Window = nullptr;
        // Declared after the handler, so it runs before the handler is destroyed: the handler
        // forgets the popup first, then the window is freed.
        TFinally Cleanup([&] {
            Handler->SetRootPopup(nullptr);
            if (!Window) return;
            Window->View()->FState.Exclude(vsModal);
            FreeAndNil(Window);
        });
        Window = BuildPopupWindow(nullptr, nullptr, false, false, false, Point(X, Y), Alignment);
        // A popup menu usually opens while a mouse button is on its way up; this keeps that
        // release from closing it.
        Window->View()->FState.Include(vsIgnoreFirstMouseUp);
        Handler->SetRootPopup(Window);
        Handler->Loop(Window->View(), false, false, false, TrackRightButton);
        // Copied while the view still exists, since the window is freed at the end of this block.
        Data = Window->View()->DoneActionData();
    }
    // Carried out after the block, when the popup is gone and the handler has given up the
    // capture, so the action does not run inside the menu.
    return PerformDoneAction(Data, ReturnClickedItemOnly);
}

TTBCustomItem* PerformDoneAction(const TTBDoneActionData& Data, bool ReturnClickedItemOnly) {
    switch (Data.DoneAction) {
    case tbdaClickItem:
        if (Data.Sound && IsMenuSoundEnabled(L"MenuCommand")) PlayMenuSound(L"MenuCommand");
        // The click is posted only if the caller wants it; the item is returned in both cases.
        if (!ReturnClickedItemOnly) Data.ClickItem->PostClick();
        return Data.ClickItem;
    case tbdaOpenSystemMenu:
        SendMessageW(Data.Wnd, WM_SYSCOMMAND, SC_KEYMENU, Data.Key);
        return nullptr;
    case tbdaHelpContext:
        // The application has one help system; it takes popup help requests too.
        Application->HelpContext(Data.ContextID);
        return nullptr;
    default:
        return nullptr;
    }
}

// ---- TTBPopupView ------------------------------------------------------------------------

void TTBPopupView::ApplyContentSize(int32_t Width, int32_t Height) {
    // Keeps the position and adds the frame on both sides, the same amount WMNCCalcSize takes off
    // again.
    FWindow->SetBounds(FWindow->Left(), FWindow->Top(), Width + 2 * PopupFrame, Height + 2 * PopupFrame);
}

TFont* TTBPopupView::GetFont() { return FWindow->Font(); }

// ---- TTBPopupWindow ----------------------------------------------------------------------

TTBPopupWindow::TTBPopupWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    SetBounds(0, 0, ScalePixels(this, 320), ScalePixels(this, 240));
    // The control must not take the capture on a click: the modal loop ends as soon as its own
    // window loses it.
    SetControlStyle(ControlStyle() - csCaptureMouse);
    SetShowHint(true);
    SetColor(clMenu);
}

void TTBPopupWindow::CreateView(TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing) {
    FView = ViewClassOf(AParentView, AItem, ACustomizing);
    // RunPopup takes vsModal off again before it frees the window.
    TTBViewState State = FView->State() | vsModal;
    TTBViewStyle Style = FView->Style();
    // A submenu takes its parent's font, and a popup without a parent the shared menu font.
    Font()->Assign(AParentView ? AParentView->GetFont() : SharedMenuFont());
    if (!AParentView) {
        // A first popup starts with this style and settles the underlines in CreateWnd; a submenu
        // follows its parent's style and state.
        Style.Include(vsUseHiddenAccels);
    } else {
        if (AParentView->Style().Contains(vsUseHiddenAccels)) Style.Include(vsUseHiddenAccels);
        if (AParentView->State().Contains(vsShowAccels)) State.Include(vsShowAccels);
    }
    FView->SetStyle(Style);
    FView->SetState(State);
}

TTBPopupWindow::~TTBPopupWindow() { FreeAndNil(FView); }

void TTBPopupWindow::BeforeDestruction() {
    // Submenus are closed while this view is still whole, since the destructor frees it.
    if (FView) FView->CloseChildPopups();
    TCustomControl::BeforeDestruction();
}

TTBView* TTBPopupWindow::ViewClassOf(TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing) {
    return new TTBPopupView(this, AParentView, AItem, this, false, ACustomizing, false);
}

void TTBPopupWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Shown without activation once whole (AnimateShowing), never by creation.
    Params.Style = (Params.Style & ~(WS_CHILD | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE)) | WS_POPUP;
    Params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    Params.WindowClassStyle |= CS_SAVEBITS;
    if (IsWindowsXPOrLater()) Params.WindowClassStyle |= CS_DROPSHADOW;
    Params.WndParent = nullptr;  // the desktop: the program has no application window
}

void TTBPopupWindow::CreateWnd() {
    TCustomControl::CreateWnd();
    // Only a popup without a parent view asks the system, and only once, even if its window is
    // created again.
    if (FView->ParentView() || FAccelsVisibilitySet) return;
    FAccelsVisibilitySet = true;
    // Lets Windows set the underline state from the last input, mouse or keyboard, so that the
    // query below gives the fitting answer.
    SendMessageW(FHandle, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
    const LRESULT UIState = SendMessageW(FHandle, WM_QUERYUISTATE, 0, 0);
    FView->UpdateAccelUnderlines(!(UIState & UISF_HIDEACCEL));
}

void TTBPopupWindow::DestroyWnd() {
    // The animation, the timers and the accessibility event all need the handle, so they come
    // before the base class destroys it.
    FinishPopupAnimationFor(FHandle);
    if (FView) FView->StopAllViewTimers();
    NotifyAccessibilityEvent(EVENT_SYSTEM_MENUPOPUPEND, FHandle, OBJID_CLIENT, CHILDID_SELF);
    TCustomControl::DestroyWnd();
}

void TTBPopupWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_SHOWINGCHANGED:
        AnimateShowing(Message);
        return;
    // Swallowed, so a close request does not take the window away under the running menu.
    case WM_CLOSE:
        return;
    case WM_ERASEBKGND:
    case WM_PAINT:
        // A running animation is finished first, so normal painting and the animation do not draw
        // over each other.
        FinishPopupAnimationFor(FHandle);
        break;
    case WM_NCCALCSIZE:
        WMNCCalcSize(Message);
        return;
    case WM_NCPAINT:
        PaintNonClient(Message);
        return;
    case WM_PRINT:
        ProcessPrintMessage(FHandle, Message, PaintPopupFrame, 0);
        return;
    case CM_HINTSHOW:
        if (FView) FView->HandleHintShowMessage(Message);
        return;
    case WM_GETOBJECT:
        // If the view gives no answer, the base class handles the request.
        if (FView && FView->HandleGetObject(Message)) return;
        break;
    }
    TCustomControl::Dispatch(Message);
}

void TTBPopupWindow::AnimateShowing(TMessage& Message) {
    const bool Showing = Message.WParam != 0;
    TTBView* ParentView = FView ? FView->ParentView() : nullptr;
    BOOL Animation = FALSE, Fade = FALSE;
    // Animates only a window that is not yet visible and has no selection, when Windows has menu
    // animation on and the parent view does not forbid it.
    if ((!ParentView || !ParentView->State().Contains(vsNoAnimation)) && Showing && FView && !FView->Selected() &&
        !IsWindowVisible(FHandle) && SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &Animation, 0) && Animation) {
        SystemParametersInfoW(SPI_GETMENUFADE, 0, &Fade, 0);
        // A fade needs no direction, but any other animation does; with neither the window shows
        // at once.
        if (Fade || !FAnimationDirection.Empty()) {
            try {
                BeginPopupAnimation(FHandle, Fade, FAnimationDirection);
                return;
            } catch (const Exception&) {
                // No snapshot could be made: the window shows at once instead.
            }
        }
    }
    if (!Showing) FinishPopupAnimationFor(FHandle);
    const UINT Show = Showing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    // SWP_NOACTIVATE leaves the active window as it is; a change of it would end the modal loop.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | Show);
}

void TTBPopupWindow::WMNCCalcSize(TMessage& Message) {
    // LParam points to a rectangle in both forms of this message, so the frame can be taken off
    // without looking at WParam.
    InflateRect(reinterpret_cast<RECT*>(Message.LParam), -PopupFrame, -PopupFrame);
    TCustomControl::Dispatch(Message);
}

void TTBPopupWindow::PaintNonClient(TMessage& Message) {
    HDC DC = GetWindowDC(FHandle);
    // The DC is given back even if painting throws.
    TFinally Release([&] { ReleaseDC(FHandle, DC); });
    ClipToNCPaintRegion(FHandle, DC, reinterpret_cast<HRGN>(Message.WParam));
    PaintPopupFrame(FHandle, DC, 0);
    Message.Result = 0;
}

// Serves both WM_NCPAINT and WM_PRINT, so it draws into whatever DC it is given, in coordinates
// relative to the window.
void TTBPopupWindow::PaintPopupFrame(HWND Wnd, HDC DC, LPARAM) {
    TRect R;
    GetWindowRect(Wnd, &R);
    OffsetRect(&R, -R.left, -R.top);
    if (FlatMenusActive()) {
        FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNSHADOW));
        TWinControl* Window = FindControl(Wnd);
        // Uses the window's own colour, so a chevron popup gets a frame in the clBtnFace set for
        // it; clMenu stands in if no control is found.
        HBRUSH Brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Window ? Window->Color() : clMenu)));
        // One shadow line and two rings in the window's colour make a frame of three pixels.
        for (int Ring = 0; Ring < 2; ++Ring) {
            InflateRect(&R, -1, -1);
            FrameRect(DC, &R, Brush);
        }
        DeleteObject(Brush);
        return;
    }
    // BF_ADJUST shrinks R past the raised edge, so the next call fills the ring just inside it.
    DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
}

void TTBPopupWindow::Paint() {
    if (!FView) return;
    FView->DrawSubitems(Canvas());
    // Drawn after the items so that the arrows lie on top of them.
    PaintScrollArrows();
}

void TTBPopupWindow::PaintScrollArrows() {
    auto S = [this](int32_t Value) { return ScalePixels(this, Value); };
    const int32_t Band = FView->ScrollArrowHeight();
    const TRect Client = ClientRect();
    auto Arrow = [&](int32_t BandTop, bool Up) {
        // With no scaling and a band of 12 pixels at the top, CY is 0 + 6 - 1 = 5, and the up
        // arrow runs from its tip at 5 to its base at 8.
        const int32_t CX = Client.right / 2, CY = BandTop + Band / 2 - S(1);
        if (Up)
            FillPolygon(Canvas(), {{CX - S(3), CY + S(3)}, {CX + S(3), CY + S(3)}, {CX, CY}}, clMenuText);
        else
            FillPolygon(Canvas(), {{CX - S(3), CY}, {CX + S(3), CY}, {CX, CY + S(3)}}, clMenuText);
    };
    if (FView->FShowUpArrow) Arrow(0, true);
    if (FView->FShowDownArrow) Arrow(Client.bottom - Band, false);
}

// ---- TTBPopupMenu -------------------------------------------------------------------------

TTBPopupMenu::TTBPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) { CreateRootItem(); }

TTBPopupMenu::~TTBPopupMenu() { FreeAndNil(FItem); }

void TTBPopupMenu::CreateRootItem() {
    // A root item from an earlier call is freed first, so the menu never holds two.
    FreeAndNil(FItem);
    FItem = RootItemClassOf(this);
    FItem->SetParentComponentField(this);
    FItem->OnClick = [this](TObject* Sender) { RootItemClick(Sender); };
}

void TTBPopupMenu::RootItemClick(TObject* Sender) {
    // Handlers get the menu as the sender in place of its internal root item; other senders pass
    // through unchanged.
    if (OnPopup) OnPopup(Sender == FItem ? this : Sender);
}

TTBCustomItem* TTBPopupMenu::PopupEx(int32_t X, int32_t Y, bool ReturnClickedItemOnly) {
    FPopupPoint = Point(X, Y);
    // The cast relies on both alignment types having the same order of values. The result is null
    // if the menu closed without a clicked item.
    return FItem->Popup(X, Y, FTrackButton == tbRightButton, static_cast<TTBPopupAlignment>(FAlignment),
                        ReturnClickedItemOnly);
}
