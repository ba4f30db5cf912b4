// The toolbar and the keyboard: menu-bar mode, the shortcuts of its items
// for its whole form, and opening items with Alt, Alt+letter and a dialog
// character.
#include <memory>

#include "toolbar/Toolbar.h"

std::function<void(UINT Type)> ToolbarMessageBeep = [](UINT Type) { MessageBeep(Type); };

namespace {

// The toolbars that hold the application's main-window hook, in the order
// they installed it; made on first use and freed when it empties.
std::unique_ptr<std::vector<TTBCustomToolbar*>> MainWindowHookToolbars;
int32_t MainWindowHookCount = 0;

// The form of the active window, if it is one of ours.
TCustomForm* ActiveFormOfApplication() { return dynamic_cast<TCustomForm*>(FindControl(GetActiveWindow())); }

bool IsShowing(TWinControl* Control) { return Control->HandleAllocated() && IsWindowVisible(Control->Handle()); }

}  // namespace

// ---- Menu bar and shortcuts ----------------------------------------------------------------

void TTBCustomToolbar::SetMenuBar(bool Value) {
    if (FMenuBar == Value) return;
    FMenuBar = Value;
    TControlStyle Style = ControlStyle();
    TTBViewStyle ViewStyle = FView->Style();
    if (Value) {
        Style.Include(csMenuEvents);
        ViewStyle = ViewStyle | vsMenuBar | vsUseHiddenAccels;
    } else {
        Style.Exclude(csMenuEvents);
        ViewStyle = ViewStyle - vsMenuBar - vsUseHiddenAccels;
    }
    SetControlStyle(Style);
    FView->SetStyle(ViewStyle);
    if (!IsLoading(this)) {
        SetFullSize(Value);
        SetShrinkMode(Value ? tbsmWrap : tbsmChevron);
        SetCloseButton(!Value);
        SetProcessShortCuts(Value);
    }
    if (!Value || IsDesigning(this))
        UnregisterHookCallback(this, MDISysCharRedirect);
    else
        RegisterHookCallback(this, MDISysCharRedirect, {hpGetMessage});
    UpdateMainWindowHook();
}

void TTBCustomToolbar::SetProcessShortCuts(bool Value) {
    if (FProcessShortCuts == Value) return;
    FProcessShortCuts = Value;
    UpdateMainWindowHook();
}

bool TTBCustomToolbar::IsShortCut(TMessage& Message) {
    bool Handled = false;
    if (OnShortCut) OnShortCut(Message, Handled);
    return Handled || FItem->IsShortCut(Message);
}

// ---- The main-window hook ------------------------------------------------------------------

void TTBCustomToolbar::UpdateMainWindowHook() {
    if ((!FProcessShortCuts && !FMenuBar) || IsDesigning(this))
        UninstallMainWindowHook();
    else
        InstallMainWindowHook();
}

void TTBCustomToolbar::InstallMainWindowHook() {
    if (FMainWindowHookInstalled) return;
    if (MainWindowHookCount == 0) Application->HookMainWindow(MainWindowHookProc);
    ++MainWindowHookCount;
    if (!MainWindowHookToolbars) MainWindowHookToolbars = std::make_unique<std::vector<TTBCustomToolbar*>>();
    MainWindowHookToolbars->push_back(this);
    FMainWindowHookInstalled = true;
}

void TTBCustomToolbar::UninstallMainWindowHook() {
    if (!FMainWindowHookInstalled) return;
    FMainWindowHookInstalled = false;
    std::erase(*MainWindowHookToolbars, this);
    if (MainWindowHookToolbars->empty()) MainWindowHookToolbars.reset();
    if (--MainWindowHookCount == 0) Application->UnhookMainWindow(MainWindowHookProc);
}

bool TTBCustomToolbar::MainWindowHookProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_APPKEYDOWN: {
        if (!MainWindowHookToolbars) return false;
        // The frame has no MDI forms, so no active child form goes first.
        TCustomForm* Form = ActiveFormOfApplication();
        if (ProcessShortCutsOfForm(Form, Message)) return true;
        TCustomForm* MainForm = Application->MainForm();
        return MainForm != Form && ProcessShortCutsOfForm(MainForm, Message);
    }
    case CM_APPSYSCOMMAND: {
        TCustomForm* Form = ActiveFormOfApplication();
        if (!Form || !IsWindowEnabled(Form->Handle()) || !IsWindowVisible(Form->Handle())) return false;
        if (!SendKeyMenuToMenuBars(Form, *reinterpret_cast<const TMessage*>(Message.LParam))) return false;
        Message.Result = 1;
        return true;
    }
    }
    return false;
}

bool TTBCustomToolbar::ProcessShortCutsOfForm(TCustomForm* Form, TMessage& Message) {
    if (!Form) return false;
    // A shortcut's click may free toolbars: the list is read afresh each time.
    for (size_t I = 0; MainWindowHookToolbars && I < MainWindowHookToolbars->size(); ++I) {
        TTBCustomToolbar* Toolbar = (*MainWindowHookToolbars)[I];
        if (Toolbar->FProcessShortCuts && TopFormOf(Toolbar) == Form && IsWindowEnabled(Form->Handle()) &&
            Toolbar->IsShortCut(Message)) {
            Message.Result = 1;
            return true;
        }
    }
    return false;
}

bool TTBCustomToolbar::SendKeyMenuToMenuBars(TWinControl* Control, const TMessage& SysCommand) {
    if (!IsShowing(Control)) return false;
    for (int32_t I = 0; I < Control->ControlCount(); ++I) {
        TControl* Child = Control->Controls(I);
        if (!Child->Visible() || !Child->Enabled()) continue;
        const bool MenuEvents = Child->ControlStyle().Contains(csMenuEvents) &&
                                (dynamic_cast<TTBDock*>(Child) || dynamic_cast<TTBCustomToolbar*>(Child));
        if (MenuEvents && Child->Perform(WM_SYSCOMMAND, SysCommand.WParam, SysCommand.LParam) != 0) return true;
        if (auto* Windowed = dynamic_cast<TWinControl*>(Child); Windowed && SendKeyMenuToMenuBars(Windowed, SysCommand))
            return true;
    }
    return false;
}

// Alt+key in the client area of an MDI main form goes to the form's menu
// bar. The frame's forms have no MDI client window, so there is never a
// message to redirect.
void TTBCustomToolbar::MDISysCharRedirect(THookProcCode, HWND, WPARAM, LPARAM) {}

// ---- Opening items from the keyboard -------------------------------------------------------

bool TTBCustomToolbar::KeyboardOpen(Char Key, bool RequirePrimaryAccel) {
    if (FView->State().Contains(vsModal)) return false;
    FView->UpdateAccelUnderlines(true);
    TTBItemViewer* Viewer = nullptr;
    // Underlines shown for a key no item has stay, as the user looks for one.
    TFinally HideUnderlines([&] {
        if (Viewer) FView->UpdateAccelUnderlines(false);
    });
    TTBEnterToolbarLoopOptions Options;
    if (Key == 0) {
        Viewer = FView->FirstSelectable();
        if (!Viewer) return false;
    } else {
        bool IsOnlyItemWithAccel = false;
        Viewer = FView->NextSelectableWithAccel(nullptr, Key, RequirePrimaryAccel, IsOnlyItemWithAccel);
        if (!Viewer || !Viewer->Item()->Enabled()) return false;
        if (IsOnlyItemWithAccel)
            Options.Include(tbetExecuteSelected);
        else if (!FMenuBar)
            return false;
    }
    FView->SetSelected(Viewer);
    FView->EnterToolbarLoop(Options);
    return true;
}

void TTBCustomToolbar::CMDialogKey(TMessage& Message) {
    if (!IsDesigning(this) && Message.WParam == VK_MENU && FMenuBar && CanFocus()) FView->UpdateAccelUnderlines(true);
    TTBCustomDockableWindow::Dispatch(Message);
}

void TTBCustomToolbar::CMDialogChar(TMessage& Message) {
    const auto Key = static_cast<Char>(Message.WParam);
    if (!IsDesigning(this) && !FMenuBar && CanFocus() && Key != 0 && KeyboardOpen(Key, true)) {
        Message.Result = 1;
        return;
    }
    TTBCustomDockableWindow::Dispatch(Message);
}

// Alt and Alt+letter, which the form's menu bars are offered. The message
// goes no further.
void TTBCustomToolbar::WMSysCommand(TMessage& Message) {
    const auto Key = static_cast<Char>(LOWORD(Message.LParam));
    if (!FMenuBar || !CanFocus() || (Message.WParam & 0xFFF0) != SC_KEYMENU || Key == L' ' || GetCapture()) return;
    if (!KeyboardOpen(Key, false)) {
        // Alt+- is the system's: an MDI child's window menu.
        if (Key == L'-') return;
        ToolbarMessageBeep(0);
    }
    Message.Result = 1;
}
