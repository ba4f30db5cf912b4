// The skinned popup menu and the window its menus and submenus show in.
#include "skins/Bars.h"
#include "toolbar/Anim.h"
#include "toolbar/Common.h"

namespace {

// Whether Opener, the viewer whose popup this is, shows as a toolbar button:
// a skinned item's or a chevron's. Office-style popups open onto it.
bool DropsFromToolbarButton(TTBItemViewer* Opener) {
    // A null Opener is allowed: both casts then fail and the answer is false, which is what a
    // popup without a parent view needs.
    if (auto* Skinned = dynamic_cast<TSkItemViewer*>(Opener)) return Skinned->IsToolbarStyle();
    return dynamic_cast<TSkChevronItemViewer*>(Opener) && Opener->IsToolbarStyle();
}

}  // namespace

// ---- TSkPopupMenu ---------------------------------------------------------------------

TSkPopupMenu::TSkPopupMenu(TComponent* AOwner) : TTBPopupMenu(AOwner) {
    // The base made a plain root: the skinned one replaces it.
    CreateRootItem();
}

// Runs one popup through ShowPopup and hands back the item chosen, or null if there was none. The
// flag holds for this one call; the TFinally clears it even if an exception leaves ShowPopup, so a
// later plain popup does not inherit it.
TTBCustomItem* TSkPopupMenu::PopupEx(int32_t X, int32_t Y, TControl* PopupControl, bool ReturnClickedItemOnly) {
    FReturnClickedItemOnly = ReturnClickedItemOnly;
    TFinally Reset([this] { FReturnClickedItemOnly = false; });
    ShowPopup(X, Y, false, PopupControl);
    return FClickedItem;
}

// Opens the menu at the point, or below PopupControl if that has a parent. Without a control, X
// 100 and Y 200 give an empty rectangle there and the menu opens at 100, 200. With a control whose
// screen rectangle has left 40 and bottom 90 it opens at 40, 90, and X and Y are just recorded in
// FPopupPoint. The result is true whether or not an item was chosen.
bool TSkPopupMenu::ShowPopup(int32_t X, int32_t Y, bool, TControl* PopupControl) {
    // Cleared first so that PopupEx cannot return the choice of an earlier popup.
    FClickedItem = nullptr;
    FPopupPoint = Point(X, Y);
    TRect R = Rect(X, Y, X, Y);
    TWinControl* Invoker = nullptr;
    if (PopupControl && PopupControl->Parent()) {
        // The bounds are relative to the parent's client area, hence the conversion through the
        // parent and not through the control.
        const TRect B = PopupControl->BoundsRect();
        TWinControl* Parent = PopupControl->Parent();
        const TPoint TopLeft = Parent->ClientToScreen(Point(B.left, B.top));
        const TPoint BottomRight = Parent->ClientToScreen(Point(B.right, B.bottom));
        R = Rect(TopLeft.x, TopLeft.y, BottomRight.x, BottomRight.y);
        // Stays null for a control without a window of its own, which then gets no closing
        // message.
        Invoker = dynamic_cast<TWinControl*>(PopupControl);
    }
    // Must precede Popup: the popup window asks the root item for this setting when it decides on
    // the gutter.
    Items()->SetToolBoxPopup(FToolBoxPopup);
    FClickedItem = Items()->Popup(R.left, R.bottom, FTrackButton == tbRightButton,
                                  static_cast<TTBPopupAlignment>(FAlignment), FReturnClickedItemOnly);
    if (Invoker) {
        // Told in two ways: the posted message is handled once the queue is read again, after this
        // method has moved on, while the broadcast runs at once.
        TMessage Message = {CM_POPUPCLOSED, reinterpret_cast<WPARAM>(this), 0, 0};
        PostMessageW(Invoker->Handle(), Message.Msg, Message.WParam, Message.LParam);
        Invoker->Broadcast(Message);
    }
    return true;
}

// ---- TSkPopupWindowView ----------------------------------------------------------------

namespace {

// The submenu item that hides its popup while it has nothing to show.
bool HidesEmptyPopup(TTBView* View) {
    auto* Submenu = dynamic_cast<TSkSubmenuItem*>(View->ParentItem());
    return Submenu && Submenu->HideEmptyPopup() && View->ViewerCount() == 0;
}

}  // namespace

void TSkPopupWindowView::ApplyContentSize(int32_t Width, int32_t Height) {
    // The frame is added to the content: an empty hidden popup ends 0 by 0.
    if (HidesEmptyPopup(this)) {
        // With a frame of 3, for example, -6 plus the two sides of 3 gives 0.
        Width = -2 * PopupFrame;
        Height = -2 * PopupFrame;
    }
    TTBPopupView::ApplyContentSize(Width, Height);
}

// ---- TSkPopupWindow ----------------------------------------------------------------------

TSkPopupWindow::~TSkPopupWindow() {
    // The closing notice comes from here, as CMShowingChanged reports only the showing. The view
    // is still needed to find the parent item.
    if (FView) PopupVisibilityChanged(false);
}

// Returns a new view object, not a class. CreateView relies on its type: with another one the cast
// there fails and the toolbar style is not set.
TTBView* TSkPopupWindow::ViewClassOf(TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing) {
    return new TSkPopupWindowView(this, AParentView, AItem, this, false, ACustomizing, false);
}

// The base goes first because it sets FView, which the rest works on. The largest image is
// measured here, and its width later goes to the background painting.
void TSkPopupWindow::CreateView(TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing) {
    TTBPopupWindow::CreateView(AParentView, AItem, ACustomizing);
    auto* SkinnedView = dynamic_cast<TSkPopupWindowView*>(FView);
    if (auto* Skinned = dynamic_cast<TSkCustomItem*>(AItem); Skinned && SkinnedView && Skinned->ToolbarStylePopup())
        SkinnedView->SetIsToolbar(true);
    FMaximumImageSize = MaxViewImageSize(FView);
}

// A toolbar-style view has no gutter, whatever its parent item says. Otherwise the parent item or
// root decides by its tool box setting. Without a view, Parent is null, both casts fail and the
// gutter shows.
bool TSkPopupWindow::ShowsGutter() const {
    if (FView && FView->IsToolbar()) return false;
    TTBCustomItem* Parent = FView ? FView->ParentItem() : nullptr;
    if (auto* Skinned = dynamic_cast<TSkCustomItem*>(Parent)) return !Skinned->ToolBoxPopup();
    if (auto* Root = dynamic_cast<TSkRootItem*>(Parent)) return !Root->ToolBoxPopup();
    return true;
}

// Needs FView, so callers test it first. The notice goes to the skinned item or, for a top-level
// menu, to the root.
void TSkPopupWindow::PopupVisibilityChanged(bool Visible) {
    TTBCustomItem* Parent = FView->ParentItem();
    if (auto* Skinned = dynamic_cast<TSkCustomItem*>(Parent)) {
        Skinned->FirePopupShowing(this, Visible);
        // Redraws frame and client area after the item's handlers have run. The handle test
        // matters when the destructor calls this for a window without one.
        if (HandleAllocated()) RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    } else if (auto* Root = dynamic_cast<TSkRootItem*>(Parent)) {
        Root->FirePopupShowing(this, Visible);
    }
}

void TSkPopupWindow::PaintPopupBackground(TCanvas* Canvas, const TRect& ARect) {
    TRect Opening = {0, 0, 0, 0};
    bool Gutter = false;
    const int32_t PPI = CurrentPPIOf(this);
    if (FView) {
        TFont* MenuFont = SharedMenuFont();
        Canvas->SetFont(MenuFont);
        // Scales the font from its own resolution to this window's: height -12 at 96 becomes -18
        // at 144.
        Canvas->Font()->SetHeight(MulDiv(MenuFont->Height(), PPI, MenuFont->PixelsPerInch()));
        Gutter = ShowsGutter();
        TTBView* ParentView = FView->ParentView();
        TTBItemViewer* Opener = ParentView ? ParentView->OpenViewer() : nullptr;
        if (CurrentSkin()->OfficePopup() && DropsFromToolbarButton(Opener)) {
            // The opening item in this window's client coordinates, beside the frame.
            const TRect B = Opener->BoundsRect();
            TWinControl* ParentWindow = ParentView->Window();
            const TPoint TopLeft = ScreenToClient(ParentWindow->ClientToScreen(Point(B.left, B.top)));
            Opening = Bounds(TopLeft.x + PopupFrame + ARect.left, TopLeft.y + PopupFrame, RectWidth(B), RectHeight(B));
        }
    }
    PaintPopupWindowBackground(this, Canvas, ARect, Opening, Gutter, FMaximumImageSize.cx, PPI);
}

// Paints for both the frame and the client area, told apart by FPaintingClientArea, since the
// callback signature leaves room for just the window pointer. The flag is used up by one call, so
// each client painting must set it anew.
void TSkPopupWindow::PaintPopupWindowNC(HWND Wnd, HDC DC, LPARAM AppData) {
    auto* Window = reinterpret_cast<TSkPopupWindow*>(AppData);
    TCanvas Canvas;
    Canvas.SetHandle(DC);
    // The device context belongs to the caller, so the canvas lets go of it before it is
    // destroyed, even after an exception.
    TFinally Detach([&] { Canvas.SetHandle(nullptr); });
    TRect R;
    GetWindowRect(Wnd, &R);
    // Moves the window rectangle to the origin: 300, 200 to 500, 400 becomes 0, 0 to 200, 200.
    OffsetRect(&R, -R.left, -R.top);
    if (Window->FPaintingClientArea) {
        // The client area starts inside the frame.
        Window->FPaintingClientArea = false;
        OffsetRect(&R, -PopupFrame, -PopupFrame);
    }
    Window->PaintPopupBackground(&Canvas, R);
}

void TSkPopupWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCPAINT: WMNCPaint(Message); return;
    case WM_PRINT:
        // Printing through this callback starts at the window's corner, so a flag left set would
        // shift the picture by the frame.
        FPaintingClientArea = false;
        ProcessPrintMessage(FHandle, Message, PaintPopupWindowNC, reinterpret_cast<LPARAM>(this));
        return;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    }
    TTBPopupWindow::Dispatch(Message);
}

void TSkPopupWindow::WMNCPaint(TMessage& Message) {
    HDC DC = GetWindowDC(FHandle);
    TFinally Release([&] { ReleaseDC(FHandle, DC); });
    FPaintingClientArea = false;
    // The painting covers the whole window rectangle, so the clipping has to be in place before
    // it.
    ClipToNCPaintRegion(FHandle, DC, reinterpret_cast<HRGN>(Message.WParam));
    PaintPopupWindowNC(FHandle, DC, reinterpret_cast<LPARAM>(this));
    Message.Result = 0;
}

// Paints the client part of the same background as the frame, so the two join. Skin types not
// listed, and the Windows type before Vista, are left to the base.
void TSkPopupWindow::WMEraseBkgnd(TMessage& Message) {
    const TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(this);
    const bool Painted = SkinType == sknSkin || SkinType == sknVclStyle ||
                         (SkinType == sknWindows && IsWindowsVistaOrLater());
    if (!Painted) {
        TTBPopupWindow::Dispatch(Message);
        return;
    }
    // A nonzero result tells Windows that the background is done.
    Message.Result = 1;
    FPaintingClientArea = true;
    FinishPopupAnimationFor(FHandle);
    PaintPopupWindowNC(FHandle, reinterpret_cast<HDC>(Message.WParam), reinterpret_cast<LPARAM>(this));
}

void TSkPopupWindow::CMShowingChanged(TMessage& Message) {
    const bool Showing = Message.WParam != 0;
    // An empty popup is shown without animation, size, place and activation unchanged. Hiding, and
    // showing one with content, go through AnimateShowing.
    if (FView && HidesEmptyPopup(FView) && Showing) {
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
        AnimateShowing(Message);
    }
    // Comes after the window is shown, so the handlers and the redraw work on a visible popup.
    if (Visible() && FView) PopupVisibilityChanged(true);
}

void TSkPopupWindow::CMHintShow(TMessage& Message) { ShowSelectedViewerHint(FView, Message); }
