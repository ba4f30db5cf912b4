// Whether a dockable window and its floating form show, which window owns
// the form, where it stacks, whether it is topmost and whether its caption
// looks active; re-evaluated as the thread's windows change.
#include <vector>

#include "toolbar/Dock.h"
#include "toolbar/Popup.h"

void SetWindowOwner(HWND Wnd, HWND Owner) {
    // For a top-level window this index sets the owner, not the parent. An owned window stays
    // above its owner and is destroyed with it.
    SetWindowLongPtrW(Wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
}

bool IsTopmostWindow(HWND Wnd) { return (GetWindowLongPtrW(Wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Walks up from Start, which counts itself. GetParent gives the parent of a child window and the
// owner of a popup window, so the chain crosses both kinds of link. A null Start gives false.
bool WindowChainContains(HWND Wnd, HWND Start) {
    for (HWND W = Start; W; W = GetParent(W))
        if (W == Wnd) return true;
    return false;
}

namespace {

struct TNextActiveSearch {
    HWND Skip, AppWindow;
    HWND Found = nullptr, FoundTopmost = nullptr;
};

// The first usable window that isn't topmost ends the enumeration. A topmost one is only
// remembered, as the fallback if no other turns up.
BOOL CALLBACK NextActiveProc(HWND Wnd, LPARAM Data) {
    auto& Search = *reinterpret_cast<TNextActiveSearch*>(Data);
    if (Wnd == Search.Skip || Wnd == Search.AppWindow || !IsWindowVisible(Wnd) || !IsWindowEnabled(Wnd)) return TRUE;
    if (!IsTopmostWindow(Wnd)) {
        Search.Found = Wnd;
        return FALSE;
    }
    if (!Search.FoundTopmost) Search.FoundTopmost = Wnd;
    return TRUE;
}

HWND OwnerOf(HWND Wnd) { return reinterpret_cast<HWND>(GetWindowLongPtrW(Wnd, GWLP_HWNDPARENT)); }

// The window is shown and neither it nor a parent it is a child window of
// is minimised.
bool WindowShownAndNotMinimized(HWND Wnd) {
    if (!IsWindowVisible(Wnd)) return false;
    // The walk goes on only from child windows, so a minimised owner doesn't count here.
    for (HWND W = Wnd; W; W = GetWindowLongW(W, GWL_STYLE) & WS_CHILD ? GetParent(W) : nullptr)
        if (IsIconic(W)) return false;
    return true;
}

// The control and every parent up to its form are visible.
bool ControlShowing(TControl* Control) {
    for (;; Control = Control->Parent()) {
        if (!Control->Visible()) return false;
        // A chain of parents that doesn't end in a form counts as not showing.
        if (!Control->Parent()) return dynamic_cast<TCustomForm*>(Control) != nullptr;
    }
}

bool ActiveWindowIsPopup() { return dynamic_cast<ITBPopupWindow*>(FindControl(GetActiveWindow())) != nullptr; }

// The active window, or the form an active floating form belongs to.
HWND ActiveFormHandle() {
    HWND Active = GetActiveWindow();
    auto* Floating = dynamic_cast<TTBFloatingWindowParent*>(FindControl(Active));
    if (Floating && Floating->ParentForm() && Floating->ParentForm()->HandleAllocated())
        return Floating->ParentForm()->Handle();
    return Active;
}

}  // namespace

HWND FindNextActiveWindow(HWND Wnd) {
    TNextActiveSearch Search{Wnd, Application->Handle()};
    EnumThreadWindows(GetCurrentThreadId(), NextActiveProc, reinterpret_cast<LPARAM>(&Search));
    return Search.Found ? Search.Found : Search.FoundTopmost;
}

// FHidden must be zero as well as the controls visible. Docked windows and those being designed
// stop at that; the conditions on the parent form and on the thread's activity apply only to
// floating ones.
bool TTBCustomDockableWindow::ShouldBeShown() {
    bool Shown = ControlShowing(this) && FHidden == 0;
    if (!Shown || !FFloating || ComponentState().Contains(csDesigning)) return Shown;
    if (FFloatingMode == fmOnTopOfParentForm) {
        TCustomForm* Top = TopFormOf(this);
        Shown = Top && Top->HandleAllocated() && WindowShownAndNotMinimized(Top->Handle());
    }
    return Shown && (!FHideWhenInactive || ThreadHasActiveWindow());
}

// Compares what the system shows with what ShouldBeShown wants and acts only on a difference, so
// it can be called often. CMShowingChanged refreshes the caption itself when it shows a floating
// window.
void TTBCustomDockableWindow::UpdateVisibility() {
    if (!HandleAllocated()) return;
    const bool Visible = IsWindowVisible(FHandle) != 0;
    if (Visible != ShouldBeShown())
        Perform(CM_SHOWINGCHANGED, 0, 0);
    else if (Visible && FFloating)
        UpdateInactiveCaption();
}

void TTBCustomDockableWindow::CMShowingChanged(TMessage&) {
    const bool Show = ShouldBeShown();
    auto* Form = dynamic_cast<TTBFloatingWindowParent*>(Parent());
    const HWND TopWindow = Form ? Form->Handle() : FHandle;
    // Read before anything is hidden, because hiding the active window changes which one is
    // active.
    const bool WasActive = GetActiveWindow() == TopWindow;
    if (Form) {
        if (Show) {
            if (FFloatingMode == fmOnTopOfAllForms) {
                SetWindowOwner(Form->Handle(), Application->Handle());
            } else {
                auto* Owner = static_cast<TWinControl*>(MDIParentOrSelf(TopFormOf(this)));
                // The form is restacked only when its owner really changes, so showing it again
                // under the same owner keeps its place.
                if (Owner && Owner->HandleAllocated() && OwnerOf(Form->Handle()) != Owner->Handle()) {
                    SetWindowOwner(Form->Handle(), Owner->Handle());
                    SetWindowPos(Form->Handle(), FloatingZOrderPlace(Owner->Handle()), 0, 0, 0, 0,
                                 SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
                }
            }
            UpdateInactiveCaption();
        }
        // Must follow the change of owner, since the owner's topmost state decides the form's.
        UpdateTopmost();
        Form->FShouldShow = Show;
        Form->Perform(CM_SHOWINGCHANGED, 0, 0);
    }
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, Show ? 0x57 : 0x97);
    // Activation is passed on only if this window had it, so hiding an inactive one doesn't
    // disturb the user's active window.
    if (!Show && WasActive) SetActiveWindow(FindNextActiveWindow(TopWindow));
}

void TTBCustomDockableWindow::UpdateTopmost() {
    if (!FFloatParent || !FFloatParent->HandleAllocated()) return;
    HWND Form = FFloatParent->Handle();
    // A form takes on its owner's topmost state, or it would be stacked below a topmost owner. In
    // fmOnTopOfAllForms it is topmost regardless.
    const bool Wanted = FFloatingMode == fmOnTopOfAllForms || IsTopmostWindow(OwnerOf(Form));
    if (Wanted != IsTopmostWindow(Form))
        SetWindowPos(Form, Wanted ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// The window above Owner and the windows it owns, which the floating form
// goes right under; nullptr for the top.
HWND TTBCustomDockableWindow::FloatingZOrderPlace(HWND Owner) {
    const bool Topmost = IsTopmostWindow(FFloatParent->Handle());
    // Climbs from Owner and steps over windows whose chain of owners leads back to it. With A
    // above T1 above T2 above Owner, both T windows owned by Owner, the result is A and the form
    // lands between A and T1. For a topmost form the chain is followed only through topmost
    // owners.
    for (HWND W = GetWindow(Owner, GW_HWNDPREV); W; W = GetWindow(W, GW_HWNDPREV)) {
        bool Owned = false;
        for (HWND Chain = OwnerOf(W); Chain && !Owned && (!Topmost || IsTopmostWindow(Chain)); Chain = OwnerOf(Chain))
            Owned = Chain == Owner;
        if (!Owned) return W;
    }
    return nullptr;
}

void TTBCustomDockableWindow::UpdateInactiveCaption() {
    // While a popup window is active the caption keeps its last look, so opening a menu doesn't
    // make it flicker.
    if (!FFloating || !FFloatParent || !FFloatParent->HandleAllocated() || ActiveWindowIsPopup()) return;
    HWND Form = FFloatParent->Handle();
    bool Inactive = !ThreadHasActiveWindow();
    // With the thread active, the caption still looks inactive unless the active form is this form
    // or lies on its chain of parents and owners. A form owned by the application has no such form
    // to follow and skips the test.
    if (!Inactive && FFloatingMode == fmOnTopOfParentForm && OwnerOf(Form) != Application->Handle())
        Inactive = !WindowChainContains(ActiveFormHandle(), Form);
    if (Inactive == FInactiveCaption) return;
    FInactiveCaption = Inactive;
    FFloatParent->RedrawFrame(FloatingFrameAll);
}

void TTBCustomDockableWindow::FloatingWindowsHookProc(THookProcCode Code, HWND Wnd, WPARAM, LPARAM LParam) {
    TList* List = FloatingWindowList();
    if (!List) return;
    // The loop runs over a copy, because UpdateVisibility can set off handlers that change the
    // list and shift its indexes.
    std::vector<TTBCustomDockableWindow*> Windows;
    for (int32_t I = 0; I < List->Count(); ++I)
        Windows.push_back(static_cast<TTBCustomDockableWindow*>(List->Items(I)));
    for (TTBCustomDockableWindow* Window : Windows) {
        switch (Code) {
        case hpSendActivate:
        case hpSendActivateApp:
            Window->UpdateVisibility();
            break;
        case hpSendWindowPosChanged: {
            const UINT Flags = reinterpret_cast<const WINDOWPOS*>(LParam)->flags;
            // Plain moves, resizes and restacking can't change whether the parent form shows, so
            // they are filtered out before the costlier checks.
            if (Window->FFloatingMode != fmOnTopOfParentForm || !Window->HandleAllocated() ||
                !(Flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
                break;
            TCustomForm* Top = TopFormOf(Window);
            // Wnd may also be a window that contains the parent form, as the frame around an MDI
            // child does.
            if (Top && Top->HandleAllocated() && (Top->Handle() == Wnd || IsChild(Wnd, Top->Handle())))
                Window->UpdateVisibility();
            break;
        }
        // This has to happen before the destruction, as the system destroys owned windows together
        // with their owner.
        case hpPreDestroy:
            // A form outlives the window that owned it: the application takes it.
            if (Window->FFloatParent && Window->FFloatParent->HandleAllocated() &&
                OwnerOf(Window->FFloatParent->Handle()) == Wnd)
                SetWindowOwner(Window->FFloatParent->Handle(), Application->Handle());
            break;
        default:
            break;
        }
    }
}
