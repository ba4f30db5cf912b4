#include "MouseHook.h"

#include <algorithm>
#include <exception>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "IndicatorPlatform.h"
#include "MainWindow.h"
#include "Overlays.h"
#include "Settings.h"
#include "Startup.h"

HHOOK MouseHook = nullptr;

namespace {

bool OverOwnWindow = false;

// Errors the hook met, left for the main window to report, and the kinds of
// error met so far: an error that repeats on every move is reported once.
std::vector<std::exception_ptr> PendingErrors;
std::set<std::type_index> KindsMet;

// The kind of an error: its class.
std::type_index ErrorKind(const std::exception_ptr& E) {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& Error) {
        return typeid(Error);
    } catch (...) {
        return typeid(void);
    }
}

// A report shows a modal box, whose message loop must not run inside the
// hook: the system would pass over the hook meanwhile, and every further
// move would open another box. The main window reports the error later.
void LeaveForTheMainWindow(const std::exception_ptr& E) {
    if (!fMain || !fMain->HandleAllocated() || !KindsMet.insert(ErrorKind(E)).second) return;
    PendingErrors.push_back(E);
    PostMessageW(fMain->Handle(), WM_MOUSEHOOK_ERROR, 0, 0);
}

// Whether the indicator may show over a window of ProcessId with Class
// whose executable is FileName (empty when it could not be named).
bool MayShowOver(const TSettings& S, DWORD ProcessId, const String& Class, const String& FileName) {
    if (ProcessId == OwnProcessId || !S.MouseIndicator_IsShow) return false;
    if (S.IsDontShowByWindowClass && ExcludeClassMatchList->IndexOf(UpperCase(Class)) >= 0) return false;
    return !(S.IsDontShowByApplicationFilename && ExcludeAppMatchList->IndexOf(UpperCase(FileName)) >= 0);
}

void PointerMoved(TfLangInfoMouse& Form, const TSettings& S, TPoint Pointer) {
    TIndicatorPlatform& Platform = IndicatorPlatform();
    Form.SetBounds(Pointer.x + 20, Pointer.y - Form.Height() - 10, Form.Width(), Form.Height());

    String Class, FileName;
    DWORD ProcessId = 0;
    if (HWND Window = Platform.WindowAt(Pointer)) {
        Class = Platform.WindowClassName(Window);
        ProcessId = Platform.WindowProcessId(Window);
        // A process that cannot be opened keeps the label's last name, but
        // is not judged by another window's executable.
        if (Platform.ProcessFileName(ProcessId, FileName)) Form.L_AppName->SetCaption(FileName);
    }
    OverOwnWindow = ProcessId == OwnProcessId;
    Form.L_WindowClass->SetCaption(Class);
    Form.L_WindowClass->SetVisible(S.MouseIndicator_IsWindowInfo);
    Form.L_AppName->SetVisible(S.MouseIndicator_IsWindowInfo);
    Form.ShowTime(S.MouseIndicator_IsShowTime);
    if (S.MouseIndicator_IsShowTime) {
        Form.L_Time->Font()->SetColor(S.MouseIndicator_Panel_Time_Font_Color);
        Form.L_Time->SetColor(S.MouseIndicator_Panel_Time_Color);
    }
    SizeMouseIndicator(Form, S);
    KeepOnWorkArea(&Form, Pointer);

    const bool Shown = MayShowOver(S, ProcessId, Class, FileName);
    SetOverlayShown(&Form, Shown);
    if (Shown && S.MouseIndicator_IsAutoHide) RestartAutoHide(Form.TimerAutoHide, S.MouseIndicator_AutoHideSec, true);
}

}  // namespace

// No exception may unwind through the system's frames.
LRESULT CALLBACK LowLevelMouseProc(int nCode, WPARAM wParam, LPARAM lParam) {
    const LRESULT Result = CallNextHookEx(MouseHook, nCode, wParam, lParam);
    try {
        if (wParam != WM_MOUSEMOVE)
            NoteUserInput();
        else if (fLangInfoMouse && AppSettings)
            PointerMoved(*fLangInfoMouse, *AppSettings, reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->pt);
    } catch (...) {
        try {
            LeaveForTheMainWindow(std::current_exception());
        } catch (...) {
            // Out of memory for the note: the error goes unreported.
        }
    }
    return Result;
}

void ReportMouseHookErrors() {
    for (const std::exception_ptr& E : std::exchange(PendingErrors, {})) {
        try {
            std::rethrow_exception(E);
        } catch (...) {
            Application->HandleException(fLangInfoMouse);
        }
    }
}

bool PointerOverOwnWindow() { return OverOwnWindow; }

void SizeMouseIndicator(TfLangInfoMouse& Form, const TSettings& S) {
    int32_t Extra = 0, Height = ScaleByDpi(40);
    if (S.MouseIndicator_IsWindowInfo)
        Extra = std::max(Form.L_WindowClass->Width(), Form.L_AppName->Width()) + ScaleByDpi(10);
    if (S.MouseIndicator_IsShowTime) {
        TLabel& Time = *Form.L_Time;
        if (S.MouseIndicator_IsWindowInfo) {
            if (Extra <= Time.Width()) Extra = Time.Width() + ScaleByDpi(10);
            Height = Form.L_WindowClass->Height() + Form.L_AppName->Height() + Time.Height() +
                     Form.PanelBorderT->Height() + Form.PanelBorderB->Height() + ScaleByDpi(5);
            Time.SetTop(Form.L_AppName->Top() + Form.L_AppName->Height() + ScaleByDpi(2));
        } else {
            Extra = Time.Width() + ScaleByDpi(10);
            Time.SetTop(Height / 2 - Time.Height() / 2);
        }
    }
    const int32_t Width =
        Form.PanelBorderL->Width() + Form.Panel_Caps_Nums_Lang->Width() + Extra + Form.PanelBorderR->Width();
    if (Form.Height() != Height) Form.SetHeight(Height);
    if (Form.Width() != Width) Form.SetWidth(Width);
}
