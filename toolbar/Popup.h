// Popup menus: the popup window and its view, the popup menu component, the
// placement of a popup beside its item or at a point, and the modal loop
// that tracks the mouse and the keyboard while menus are open.
#pragma once

#include <functional>

#include "toolbar/Item.h"

// ---- Placement ------------------------------------------------------------------

enum TTBAnimationDirectionEnum { tbadLeft, tbadRight, tbadUp, tbadDown };
using TTBAnimationDirection = TSet<TTBAnimationDirectionEnum, 8>;

// What decides where a popup of W by H goes: the item rectangle R (an empty
// rectangle at the point for a popup at a point) on the monitor M.
struct TTBPopupPlacement {
    bool HasParentView = false;
    bool PositionAsSubmenu = false;
    bool HasChevronParent = false;
    TTBViewOrientation ChevronParentOrientation = tbvoHorizontal;
    TTBViewOrientation ParentOrientation = tbvoHorizontal;
    // The parent popup opened to the left.
    bool Opposite = false;
    // GetSystemMetrics(SM_MENUDROPALIGNMENT) is not 0.
    bool DropAlignRight = false;
    TTBPopupAlignment Alignment = tbpaLeft;
    TRect R{0, 0, 0, 0};
    TRect M{0, 0, 0, 0};
    int32_t W = 0, H = 0;
    // How many of the parent view's viewers the popup covers at a rectangle.
    std::function<int32_t(const TRect&)> CountCoveredViewers;
};

struct TTBPopupPosition {
    int32_t X = 0, Y = 0;
    // The popup opened to the left of its item: its submenus do so too.
    bool Opposite = false;
    TTBAnimationDirection Direction;
};

TTBPopupPosition PlacePopup(const TTBPopupPlacement& P);

// The monitor rectangles popups are placed on; tests put their own
// monitor list here.
struct TTBPopupMonitors {
    std::function<TRect(const TPoint&)> AtPoint = [](const TPoint& P) { return PointMonitorRect(P, false); };
    std::function<TRect(const TRect&)> AtRect = [](const TRect& R) { return RectMonitorRect(R, false); };
};
TTBPopupMonitors& PopupMonitors();

// ---- Popup window and view ------------------------------------------------------------

// The font of menus: the system's menu font, read again by
// RefreshSharedMenuFont.
TFont* SharedMenuFont();
void RefreshSharedMenuFont();

// Raises an accessibility event through NotifyWinEvent where the system has it.
void NotifyAccessibilityEvent(DWORD Event, HWND Wnd, LONG ObjectID, LONG ChildID);

// A popup window's frame, on every side, in pixels (not scaled).
constexpr int32_t PopupFrame = 3;

// The view of a popup window: it sizes its window to its content plus the frame.
class TTBPopupView : public TTBView {
public:
    using TTBView::TTBView;

    void ApplyContentSize(int32_t Width, int32_t Height) override;
    TFont* GetFont() override;
};

// Marks a window as a popup window of menus.
class ITBPopupWindow {
public:
    virtual ~ITBPopupWindow() = default;
};

// A borderless topmost tool window with a 3-pixel frame that shows one
// popup view; it never takes the activation. Made by CreatePopupWindowOf,
// freed with FreeAndNil (its child popups close first).
class TTBPopupWindow : public TCustomControl, public ITBPopupWindow {
public:
    explicit TTBPopupWindow(TComponent* AOwner);
    ~TTBPopupWindow() override;
    void BeforeDestruction() override;

    // Gives the window its view (ViewClassOf) and the view's font and
    // accelerator state; once, right after the constructor. Derived windows
    // finish their own construction here, once the view exists.
    virtual void CreateView(TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing);

    TTBView* View() const { return FView; }
    void SetAnimationDirection(TTBAnimationDirection Value) { FAnimationDirection = Value; }

    // The frame of a popup window into DC (a window DC).
    static void PaintPopupFrame(HWND Wnd, HDC DC, LPARAM AppData);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    virtual void PaintScrollArrows();
    // Makes the window's view; derived windows make their own views here.
    virtual TTBView* ViewClassOf(TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing);

    void AnimateShowing(TMessage& Message);

    bool FAccelsVisibilitySet = false;
    TTBAnimationDirection FAnimationDirection;
    TTBView* FView = nullptr;

private:
    void WMNCCalcSize(TMessage& Message);
    void PaintNonClient(TMessage& Message);
};

// The popup window class T, made whole: a window whose view cannot be made
// leaves nothing behind.
template <class T>
TTBPopupWindow* CreatePopupWindowOf(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem,
                                    bool ACustomizing) {
    TTBPopupWindow* Window = new T(AOwner);
    try {
        Window->CreateView(AParentView, AItem, ACustomizing);
    } catch (...) {
        FreeAndNil(Window);
        throw;
    }
    return Window;
}

// A popup menu whose items are a TTBRootItem.
class TTBPopupMenu : public TPopupMenu, public ITBItems, public TTBRootItemProperties<TTBPopupMenu> {
public:
    explicit TTBPopupMenu(TComponent* AOwner);
    ~TTBPopupMenu() override;

    TTBRootItem* Items() const { return FItem; }
    TTBCustomItem* GetRootItem() override { return FItem; }
    // The root item's images, not the class library's menu images.
    using TTBRootItemProperties::Images;
    using TTBRootItemProperties::SetImages;

    void Popup(int32_t X, int32_t Y) override { PopupEx(X, Y, false); }
    // Shows the menu at X, Y; the chosen item, clicked later unless
    // ReturnClickedItemOnly.
    TTBCustomItem* PopupEx(int32_t X, int32_t Y, bool ReturnClickedItemOnly);
    bool IsShortCut(TMessage& Message) { return FItem->IsShortCut(Message); }
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
        FItem->GetChildren(Proc, Root);
    }
    void SetChildOrder(TComponent* Child, int32_t Order) { FItem->SetChildOrder(Child, Order); }

protected:
    // The root item's class; derived menus make their own roots here.
    virtual TTBRootItem* RootItemClassOf(TComponent* AOwner) { return new TTBRootItem(AOwner); }
    // Makes the root item; a derived constructor that overrides
    // RootItemClassOf calls it again.
    void CreateRootItem();

    TTBRootItem* FItem = nullptr;

private:
    void RootItemClick(TObject* Sender);
};

// Carries out how a modal loop ended; the chosen item for a click.
TTBCustomItem* PerformDoneAction(const TTBDoneActionData& Data, bool ReturnClickedItemOnly);

// ---- Modal loop -------------------------------------------------------------------

// Platform answers the loop takes through a seam, so that tests can stand in
// for what cannot be driven here (another program's activation, an input
// method's keys).
struct TTBModalLoopSeams {
    std::function<HWND()> ActiveWindow;
    // The real key behind VK_PROCESSKEY while an input method is active.
    std::function<WORD(HWND)> ImmVirtualKey;
};
TTBModalLoopSeams& ModalLoopSeams();

// Runs one menu's modal loop: holds the mouse capture on its window, pumps
// this thread's messages itself and hands mouse, keys and timers to the
// views of the open chain until one of them records how the loop ends.
class TTBModalHandler : public TObject {
public:
    // AExistingWnd: the window that takes the capture; nullptr makes one.
    explicit TTBModalHandler(HWND AExistingWnd);
    ~TTBModalHandler() override;

    void Loop(TTBView* RootView, bool AMouseDown, bool AExecuteSelected, bool AFromMSAA, bool TrackRightButton);

    HWND Wnd() const { return FWnd; }
    void SetRootPopup(TTBPopupWindow* Value) { FRootPopup = Value; }

    // The position the loop last acted on; NoPointX makes it look again.
    static void ForgetLastMousePos();

private:
    void HandlerWndProc(TMessage& Message);

    bool FCreatedWnd = false;
    bool FInited = false;
    HWND FWnd = nullptr;
    TTBPopupWindow* FRootPopup = nullptr;
    HWND FSaveFocusWnd = nullptr;
};
