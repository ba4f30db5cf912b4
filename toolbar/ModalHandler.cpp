// The modal loop of menus: it pumps this thread's messages itself and hands
// mouse, keys and timers to the views of the open chain.
#include "toolbar/Popup.h"

#include <imm.h>

#include "frame/Forms.h"
#include "toolbar/Anim.h"

namespace {

// Handle drops this message whenever it turns up, and Loop clears any that are still queued when
// the menu ends.
constexpr UINT WMKeyF1 = 0x4D;
constexpr UINT WMSysTimer = 0x118;
// Upper ends of the key and mouse ranges tested in Handle; both ends belong to their range.
constexpr UINT WMLastKey = 0x109;
constexpr UINT WMLastMouse = 0x20E;

// The screen position the loop last acted on.
TPoint LastMousePos{NoPointX, 0};

// Follows the open popups down from Root. With none open the result is Root itself, and Root must
// not be null.
TTBView* DeepestView(TTBView* Root) {
    while (Root->OpenViewerView()) Root = Root->OpenViewerView();
    return Root;
}

// The search runs from the root towards the deepest view, so the first view holding the capture
// wins. Null means no view tracks a pressed button.
TTBView* CapturedView(TTBView* Root) {
    for (TTBView* View = Root; View; View = View->OpenViewerView())
        if (View->Capture()) return View;
    return nullptr;
}

// From the deepest view up to the root; only the captured view while a
// button is pressed and tracked.
void UpdateAllSelections(TTBView* Root, const TPoint& P, bool AllowNewSelection) {
    if (TTBView* Captured = CapturedView(Root)) {
        Captured->UpdateSelection(P, AllowNewSelection);
        return;
    }
    for (TTBView* View = DeepestView(Root); View;) {
        // The parent is read before UpdateSelection runs, so the walk does not need View
        // afterwards. It stops at Root even if Root has a parent view of its own.
        TTBView* Parent = View == Root ? nullptr : View->ParentView();
        View->UpdateSelection(P, AllowNewSelection);
        View = Parent;
    }
}

// The view the mouse acts in, and the viewer when it is over one.
struct TMouseTarget {
    TTBView* View = nullptr;
    TTBItemViewer* Viewer = nullptr;
};

TMouseTarget FindMouseTarget(TTBView* Root) {
    // During capture the captured view stays the target wherever the mouse is. Its Selected may be
    // null, so callers test Viewer on its own.
    if (TTBView* Captured = CapturedView(Root)) return {Captured, Captured->Selected()};
    // Goes from the root down and takes the first match. In each view a selected item under the
    // mouse is tried before the mere presence of the mouse in the window.
    for (TTBView* View = Root; View; View = View->OpenViewerView()) {
        if (View->Selected() && View->MouseOverSelected()) return {View, View->Selected()};
        if (View->State().Contains(vsMouseInWindow)) return {View, nullptr};
    }
    // Both pointers are null here: the mouse is over no view of the chain, which
    // HandleMouseMessage takes as a release outside the menu.
    return {};
}

// Over an item that shows hints, the application's hint handling sees the
// mouse move over the view's window (hints over menu items); elsewhere the
// hint goes.
void MouseToHints(const TMouseTarget& Target) {
    // Target.View and Target.Viewer must both be set, which is why TrackMouse calls this only when
    // it has a viewer.
    TWinControl* Window = Target.View->Window();
    const bool ShowsHints = Target.View->Style().Contains(vsAlwaysShowHints) ||
                            Target.Viewer->Item()->EffectiveOptions().Contains(tboShowHint);
    if (!ShowsHints || Target.View->Capture() || !Window) {
        Application->CancelHint();
        return;
    }
    // Pending painting is finished first, so the hint handling works over an up-to-date window.
    Window->Update();
    const TPoint P = Window->ScreenToClient(LastMousePos);
    // A made-up move message needs client coordinates in its LParam, as a real WM_MOUSEMOVE has
    // them.
    TMessage Move{WM_MOUSEMOVE, 0, MAKELPARAM(P.x, P.y), 0};
    Application->HintMouseMessage(Window, Move);
}

void TrackMouse(TTBView* Root) {
    // The selection must be updated first, because FindMouseTarget reads the selected viewers this
    // call leaves behind.
    UpdateAllSelections(Root, LastMousePos, true);
    const TMouseTarget Target = FindMouseTarget(Root);
    HCURSOR Cursor = nullptr;
    TPoint InViewer{0, 0};
    if (Target.Viewer) {
        MouseToHints(Target);
        InViewer = Target.Viewer->ScreenToClient(LastMousePos);
        Target.Viewer->CursorAt(InViewer, Cursor);
    } else {
        Application->CancelHint();
    }
    // Cursor is still null when there is no viewer or the viewer did not choose one; the arrow is
    // used then.
    SetCursor(Cursor ? Cursor : LoadCursorW(nullptr, IDC_ARROW));
    if (Target.Viewer) Target.Viewer->MouseMoved(InViewer.x, InViewer.y);
}

// The long hint of the selection deepest in the open chain.
void UpdateApplicationHint(TTBView* Root) {
    // Goes down only while the next view has a selection. A submenu that has just opened with
    // nothing selected therefore leaves the hint of its parent item showing.
    TTBView* View = Root;
    while (View->OpenViewerView() && View->OpenViewerView()->Selected()) View = View->OpenViewerView();
    Application->SetHint(View->Selected() ? GetLongHint(View->Selected()->Item()->Hint()) : String());
}

// One run of the loop: what it keeps between messages.
class TLoopRun {
public:
    TLoopRun(TTBView* Root, bool TrackRightButton) : FRoot(Root), FTrackRightButton(TrackRightButton) {}

    // Whether a button press may be taken from the queue; false ends the
    // loop and leaves the press to the window it lands on.
    bool AcceptsButtonDown(const MSG& Msg);
    // Handles a message taken from the queue; false ends the loop.
    bool Handle(MSG& Msg);

private:
    bool HandleKeyMessage(MSG& Msg);
    bool HandleMouseMessage(const MSG& Msg);
    // The key in the deepest view; true when that ended the loop.
    bool HandleKey(WORD& Key, TShiftState Shift);

    TTBView* FRoot;
    // When false, right button messages are dropped and a held right button does not block the
    // keys.
    bool FTrackRightButton;
    // Cleared at a new press, handed to the viewer's MouseButtonDown and passed on to
    // MouseButtonUp at the release.
    bool FMouseDownOnMenu = false;
};

// Loop calls this while the press is still in the queue, so a false result leaves the message
// untouched there.
bool TLoopRun::AcceptsButtonDown(const MSG& Msg) {
    const TPoint P = Msg.pt;
    TControl* Target = FindDragTarget(P, true);
    auto* Popup = dynamic_cast<TTBPopupWindow*>(Target);
    // A press on a popup counts only if that popup's view belongs to this root's chain; a popup of
    // another menu falls through to the tests below.
    if (Popup && FRoot->ContainsView(Popup->View())) return true;
    TWinControl* Window = FRoot->Window();
    // Outside the popups only a root that is not a popup can take the press, and only on its own
    // window, not on another control.
    if (FRoot->IsPopup() || !Window || Target != Window) return false;
    const TRect Client = Window->ClientRect();
    if (!PtInRect(&Client, Window->ScreenToClient(P))) return false;
    if (Msg.message != WM_LBUTTONDOWN) return true;
    // The selection may still be that of an earlier mouse position, so it is brought to P before
    // asking what lies under the press.
    UpdateAllSelections(FRoot, P, true);
    const TTBItemViewer* Selected = FRoot->Selected();
    // A left press on empty toolbar space, or on an item with tbisClicksTransparent, is refused
    // and so ends the loop.
    return Selected && FRoot->MouseOverSelected() && !Selected->Item()->ItemStyle().Contains(tbisClicksTransparent);
}

bool TLoopRun::Handle(MSG& Msg) {
    if (Msg.message == WM_TIMER) {
        auto* Popup = dynamic_cast<TTBPopupWindow*>(FindControl(Msg.hwnd));
        // View timers use the ids from ViewTimerBaseID to ViewTimerBaseID + vtScrollDown;
        // subtracting the base gives the kind back. Other timers are dispatched as usual.
        if (!Popup || Msg.wParam < ViewTimerBaseID || Msg.wParam > ViewTimerBaseID + vtScrollDown) {
            DispatchMessageW(&Msg);
        } else if (Popup->View()) {
            Popup->View()->ViewTimerExpired(static_cast<TTBViewTimerKind>(Msg.wParam - ViewTimerBaseID));
        }
        return true;
    }
    // These are taken from the queue and go nowhere, so no window reacts to them while a menu is
    // open.
    if (Msg.message == WMKeyF1 || Msg.message == WM_CONTEXTMENU || Msg.message == WMSysTimer) return true;
    if (Msg.message >= WM_KEYDOWN && Msg.message <= WMLastKey) return HandleKeyMessage(Msg);
    if (Msg.message >= WM_MOUSEMOVE && Msg.message <= WMLastMouse) return HandleMouseMessage(Msg);
    DispatchMessageW(&Msg);
    return true;
}

bool TLoopRun::HandleKey(WORD& Key, TShiftState Shift) {
    TTBView* View = DeepestView(FRoot);
    // The selected item sees the key before the view does. It can set Key to 0 to show it used the
    // key, and then no navigation follows.
    if (TTBItemViewer* Selected = View->Selected()) {
        Selected->KeyPressed(Key, Shift);
        // The item may have ended the menu, so this is checked before View is used again.
        if (FRoot->IsModalEnding()) return true;
    }
    if (Key == 0) return false;
    View->NavigationKey(Key, Shift);
    return FRoot->IsModalEnding();
}

bool TLoopRun::HandleKeyMessage(MSG& Msg) {
    Application->CancelHint();
    const bool MouseIsDown =
        GetKeyState(VK_LBUTTON) < 0 || (FTrackRightButton && GetKeyState(VK_RBUTTON) < 0);
    switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        auto Key = static_cast<WORD>(Msg.wParam);
        // VK_PROCESSKEY says an input method has taken the key; the real virtual key is asked for,
        // so that menu keys still work.
        if (Key == VK_PROCESSKEY) Key = ModalLoopSeams().ImmVirtualKey(Msg.hwnd);
        // While a button is held, keys other than F1 are swallowed.
        if (MouseIsDown && Key != VK_F1) return true;
        // The meaning turns round here: HandleKey returns true when the loop has ended, while this
        // method returns false for that.
        if (HandleKey(Key, KeyDataToShiftState(Msg.lParam))) return false;
        // The key was not a menu key: its character may choose an item.
        if (Key != 0) TranslateMessage(&Msg);
        return true;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        if (MouseIsDown) return true;
        TTBView* View = DeepestView(FRoot);
        const auto Ch = static_cast<Char>(Msg.wParam);
        bool IsOnly = false;
        // The search is given the current selection as its start. If IsOnly comes back true the
        // item found is executed at once, otherwise it is just selected.
        if (TTBItemViewer* Found = View->NextSelectableWithAccel(View->Selected(), Ch, false, IsOnly)) {
            View->SetSelected(Found);
            View->ScrollSelectedIntoView();
            if (IsOnly) View->ExecuteSelected(true);
            return true;
        }
        HWND Active = ModalLoopSeams().ActiveWindow();
        // Space and minus lead to the system menu only from a root that is not a popup, with no
        // popup open below it and a window active.
        if ((Ch == L' ' || Ch == L'-') && !FRoot->IsPopup() && View == FRoot && Active) {
            FRoot->EndModalWithSystemMenu(Active, Ch);
            return false;
        }
        MessageBeep(0);
        return true;
    }
    default:
        return true;
    }
}

bool TLoopRun::HandleMouseMessage(const MSG& Msg) {
    const TPoint P = Msg.pt;
    const bool Right = Msg.message == WM_RBUTTONDOWN || Msg.message == WM_RBUTTONUP;
    if (Right && !FTrackRightButton) return true;
    switch (Msg.message) {
    case WM_MOUSEMOVE:
        // Windows also sends WM_MOUSEMOVE when the pointer has not moved, for example after a
        // window appears under it. Skipping those keeps a selection made by keyboard.
        if (P.x != LastMousePos.x || P.y != LastMousePos.y) {
            LastMousePos = P;
            TrackMouse(FRoot);
        }
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        Application->CancelHint();
        FMouseDownOnMenu = false;
        // A new press inside the loop cancels the grace for the opening click, so the release that
        // follows counts in full.
        FRoot->SetState(FRoot->State() - vsIgnoreFirstMouseUp);
        UpdateAllSelections(FRoot, P, true);
        const TMouseTarget Target = FindMouseTarget(FRoot);
        if (Target.Viewer) {
            const TPoint C = Target.Viewer->ScreenToClient(P);
            const TShiftState Shift = Msg.message == WM_LBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState{};
            Target.Viewer->MouseButtonDown(Shift, C.x, C.y, FMouseDownOnMenu);
        }
        // Stored without tracking, so a move message that reports this same position is ignored.
        LastMousePos = MessagePosPoint();
        return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        // A release passes false for AllowNewSelection, unlike moves and presses.
        UpdateAllSelections(FRoot, P, false);
        const TMouseTarget Target = FindMouseTarget(FRoot);
        if (Target.Viewer) {
            const TPoint C = Target.Viewer->ScreenToClient(P);
            Target.Viewer->MouseButtonUp(C.x, C.y, FMouseDownOnMenu);
        } else if (!Target.View || (Target.View == FRoot && FRoot->IsToolbar())) {
            // The release of the click that opened the menu is let go once.
            if (!FRoot->State().Contains(vsIgnoreFirstMouseUp)) return false;
            FRoot->SetState(FRoot->State() - vsIgnoreFirstMouseUp);
        }
        return true;
    }
    case WM_MOUSEWHEEL: {
        // The wheel acts on the target as it stands; the selection is not updated first.
        const TMouseTarget Target = FindMouseTarget(FRoot);
        if (Target.Viewer) {
            const TPoint C = Target.Viewer->ScreenToClient(P);
            Target.Viewer->WheelTurned(GET_WHEEL_DELTA_WPARAM(Msg.wParam), C.x, C.y);
        }
        return true;
    }
    default:
        return true;
    }
}

}  // namespace

// One set of functions for the whole program, made at the first call. It is returned by reference,
// so a replaced function stays in force for later loops.
TTBModalLoopSeams& ModalLoopSeams() {
    static TTBModalLoopSeams Seams{[] { return GetActiveWindow(); },
                                   [](HWND Wnd) { return static_cast<WORD>(ImmGetVirtualKey(Wnd)); }};
    return Seams;
}

// The NoPointX mark makes Loop read the position afresh and track the mouse after the next message
// it handles.
void TTBModalHandler::ForgetLastMousePos() { LastMousePos = Point(NoPointX, 0); }

TTBModalHandler::TTBModalHandler(HWND AExistingWnd) {
    LastMousePos = MessagePosPoint();
    if (AExistingWnd) {
        // A window passed in stays the caller's: FCreatedWnd remains false, so the destructor does
        // not free it.
        FWnd = AExistingWnd;
    } else {
        FWnd = AllocateHWnd([this](TMessage& Message) { HandlerWndProc(Message); });
        FCreatedWnd = true;
    }
    HWND Focus = GetFocus();
    // If the focus is in a window of another thread, it is taken away for the time of the menu and
    // kept for the destructor to give back.
    if (Focus && GetWindowThreadProcessId(Focus, nullptr) != GetCurrentThreadId()) {
        FSaveFocusWnd = Focus;
        SetFocus(nullptr);
    }
    CallLockSetForegroundWindow(true);
    ::SetCapture(FWnd);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    NotifyAccessibilityEvent(EVENT_SYSTEM_MENUSTART, FWnd, OBJID_CLIENT, 0);
    FInited = true;
}

TTBModalHandler::~TTBModalHandler() {
    CallLockSetForegroundWindow(false);
    if (FWnd) {
        // The capture may have passed to another window by now, and that one must keep it.
        if (GetCapture() == FWnd) ReleaseCapture();
        if (FInited) NotifyAccessibilityEvent(EVENT_SYSTEM_MENUEND, FWnd, OBJID_CLIENT, 0);
        if (FCreatedWnd) DeallocateHWnd(FWnd);
    }
    // The old focus comes back only if nothing has taken the focus in the meantime.
    if (FSaveFocusWnd && !GetFocus()) SetFocus(FSaveFocusWnd);
}

void TTBModalHandler::HandlerWndProc(TMessage& Message) {
    Message.Result = DefWindowProcW(FWnd, Message.Msg, Message.WParam, Message.LParam);
    // RunPopup sets FRootPopup after the popup is built and clears it before freeing it, so a
    // cancel outside that span does nothing more here.
    if (Message.Msg != WM_CANCELMODE || !FRootPopup) return;
    try {
        FRootPopup->View()->CancelMode();
    } catch (...) {
        // The exception is reported here, so that it does not leave through the window procedure.
        Application->HandleException(this);
    }
}

void TTBModalHandler::Loop(TTBView* RootView, bool AMouseDown, bool AExecuteSelected, bool AFromMSAA,
                           bool TrackRightButton) {
    // Runs on every way out of Loop, the early returns and exceptions included.
    TFinally Exit([RootView] {
        RootView->CancelCapture();
        RootView->FCaptureWnd = nullptr;
        Application->SetHint(String());
        // The key that ended the menu must not type into the window below.
        RemovePendingMessages(WM_CHAR, WM_DEADCHAR);
        RemovePendingMessages(WM_SYSCHAR, WM_SYSDEADCHAR);
        RemovePendingMessages(WMKeyF1, WMKeyF1);
    });
    // Reset first, so a result read after the loop cannot come from an earlier run.
    RootView->FDoneActionData.DoneAction = tbdaNone;
    RootView->ValidatePositions();
    RootView->FCaptureWnd = FWnd;
    TLoopRun Run(RootView, TrackRightButton);
    if (AMouseDown) {
        // The press that opened the menu was not seen by this loop, so it is handed to the
        // selected item here.
        if (TTBItemViewer* Selected = RootView->Selected()) {
            const TPoint C = Selected->ScreenToClient(MessagePosPoint());
            bool MouseDownOnMenu = false;
            Selected->MouseButtonDown({}, C.x, C.y, MouseDownOnMenu);
        }
        if (RootView->IsModalEnding()) return;
    } else if (AExecuteSelected) {
        RootView->ExecuteSelected(!AFromMSAA);
        if (RootView->IsModalEnding()) return;
    }
    // Taken after the opening press or execution, so a window activated by those does not count as
    // a change.
    const HWND ActiveAtStart = ModalLoopSeams().ActiveWindow();
    auto Continuing = [&] {
        // The loop lives only while the capture is on FWnd, the active window is unchanged and the
        // root is not ending. Losing the capture is enough to close the menu.
        return GetCapture() == FWnd && ModalLoopSeams().ActiveWindow() == ActiveAtStart && !RootView->IsModalEnding();
    };
    while (Continuing()) {
        AdvancePopupAnimation();
        MSG Msg;
        // The message is only looked at, since a press that is refused below must stay queued.
        if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // An animation needs the loop to come round while no input arrives.
            if (IsPopupAnimating())
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            else
                WaitMessage();
            continue;
        }
        if ((Msg.message == WM_LBUTTONDOWN || Msg.message == WM_RBUTTONDOWN) && !Run.AcceptsButtonDown(Msg)) return;
        // Takes out the kind of message just seen; if it is gone by now, the loop starts over.
        if (!PeekMessageW(&Msg, nullptr, Msg.message, Msg.message, PM_REMOVE | PM_NOYIELD)) continue;
        // Continuing is asked again, because handling the message may have ended the menu or moved
        // the capture or activation.
        if (!Run.Handle(Msg) || !Continuing()) return;
        if (LastMousePos.x == NoPointX) {
            LastMousePos = MessagePosPoint();
            TrackMouse(RootView);
        }
        UpdateApplicationHint(RootView);
    }
}
