// Hints: the application's hover timer that asks the control under a resting
// mouse for its hint, and the plain hint window.
#include <algorithm>
#include <utility>

#include "Forms.h"

namespace {

// The hint timer and the timer that watches the mouse leave the program.
constexpr UINT_PTR HintTimerId = 1;
constexpr UINT_PTR HintMouseTimerId = 2;
constexpr UINT HintMouseInterval = 100;

// The nearest control, Control or a parent, that shows hints.
TControl* GetHintControl(TControl* Control) {
    while (Control && !Control->ShowHint()) Control = Control->Parent();
    if (Control && Control->ComponentState().Contains(csDesigning)) return nullptr;
    return Control;
}

// The first hint on the way from Control up its parents.
String GetHint(TControl* Control) {
    for (; Control; Control = Control->Parent())
        if (!Control->Hint().empty()) return Control->Hint();
    return String();
}

// How far below the mouse's hot spot the cursor reaches: a hint placed that
// far down does not cover it.
int32_t CursorHeightMargin() {
    ICONINFO Info{};
    const int32_t Height = GetSystemMetrics(SM_CYCURSOR);
    if (!GetIconInfo(GetCursor(), &Info)) return Height;
    if (Info.hbmMask) DeleteObject(Info.hbmMask);
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
    return Height - static_cast<int32_t>(Info.yHotspot);
}

// Control's whole bounds in its own client coordinates.
TRect BoundsInClient(TControl* Control) {
    TRect R = Control->BoundsRect();
    const TPoint Origin = Control->ClientOrigin();
    TPoint ParentOrigin{0, 0};
    if (Control->Parent()) {
        ParentOrigin = Control->Parent()->ClientOrigin();
    } else if (auto* Window = dynamic_cast<TWinControl*>(Control); Window && Window->HandleAllocated()) {
        // A top-level window: its bounds are on the screen.
        GetWindowRect(Window->Handle(), &R);
    }
    OffsetRect(&R, ParentOrigin.x - Origin.x, ParentOrigin.y - Origin.y);
    return R;
}

}  // namespace

LRESULT CALLBACK HintGetMessageHook(int Code, WPARAM WParam, LPARAM LParam) {
    const LRESULT Result = CallNextHookEx(nullptr, Code, WParam, LParam);
    // Only a message taken from the queue counts, not one looked at.
    if (Code == HC_ACTION && WParam == PM_REMOVE && Application) {
        try {
            Application->HintMessageTaken(*reinterpret_cast<const MSG*>(LParam));
        } catch (...) {
            Application->HandleException(Application);
        }
    }
    return Result;
}

// ---- TApplication's hints ---------------------------------------------------------

void TApplication::SetHint(const String& Value) {
    if (FHint == Value) return;
    FHint = Value;
    if (OnHint) OnHint(this);
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    const TPoint P = Control->ClientToScreen(MessagePoint(Message));
    TControl* NewHintControl = GetHintControl(FindDragTarget(P, true));
    if (!NewHintControl) {
        CancelHint();
        return;
    }
    if (NewHintControl == FHintControl && PtInRect(&FHintCursorRect, P)) return;
    const bool WasHintActive = FHintActive;
    int32_t Pause = WasHintActive ? FHintShortPause : FHintPause;
    NewHintControl->Perform(CM_HINTSHOWPAUSE, WasHintActive, reinterpret_cast<LPARAM>(&Pause));
    CancelHint();
    FHintActive = WasHintActive;
    SetHintControl(NewHintControl);
    StartHintTimer(Pause, htHintShow);
}

void TApplication::SetHintControl(TControl* Control) {
    if (!ReferTo(FHintControl, Control)) return;
    if (FHintControl)
        HookHintHooks();
    else
        UnhookHintHooks();
}

void TApplication::CancelHint() {
    if (!FHintControl) return;
    HideHint();
    SetHintControl(nullptr);
    FHintActive = false;
    StopHintTimer();
}

void TApplication::HideHint() {
    if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->Handle()))
        ShowWindow(FHintWindow->Handle(), SW_HIDE);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
    SetHintControl(GetHintControl(FindDragTarget(CursorPos, true)));
    if (!FHintControl) return;
    THintInfo Info;
    Info.HintControl = FHintControl;
    Info.HintPos = CursorPos;
    Info.HintPos.y += CursorHeightMargin();
    Info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
    Info.CursorRect = BoundsInClient(FHintControl);
    Info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    Info.HintStr = GetShortHint(GetHint(FHintControl));
    Info.HideTimeout = FHintHidePause;
    Info.HintWindowClass = CreateHintWindowOf<THintWindow>;
    FHintActive = FHintControl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) == 0;
    if (!FHintActive || Info.HintStr.empty()) {
        if (Info.ReshowTimeout > 0)
            StartHintTimer(Info.ReshowTimeout, htReshow);
        else
            HideHint();
        return;
    }
    if (!FHintWindow || FHintWindowClass != Info.HintWindowClass) {
        delete FHintWindow;
        FHintWindow = Info.HintWindowClass(this);
        FHintWindowClass = Info.HintWindowClass;
    }
    TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr, Info.HintData);
    OffsetRect(&R, Info.HintPos.x, Info.HintPos.y);
    const TPoint TopLeft = FHintControl->ClientToScreen({Info.CursorRect.left, Info.CursorRect.top});
    const TPoint BottomRight = FHintControl->ClientToScreen({Info.CursorRect.right, Info.CursorRect.bottom});
    FHintCursorRect = {TopLeft.x, TopLeft.y, BottomRight.x, BottomRight.y};
    FHintWindow->ActivateHintData(R, Info.HintStr, Info.HintData);
    if (Info.ReshowTimeout > 0)
        StartHintTimer(Info.ReshowTimeout, htReshow);
    else if (Info.HideTimeout > 0)
        StartHintTimer(Info.HideTimeout, htHintHide);
}

void TApplication::StartHintTimer(int32_t Delay, THintTimerKind Kind) {
    StopHintTimer();
    FHintTimerKind = Kind;
    if (!SetTimer(Handle(), HintTimerId, static_cast<UINT>(std::max(Delay, 0)), nullptr)) CancelHint();
}

void TApplication::StopHintTimer() {
    if (FHandle) KillTimer(FHandle, HintTimerId);
}

// The application's window runs the hint timers and hears the program lose
// the activation.
void TApplication::WndProc(TMessage& Message) {
    for (size_t I = FWindowHooks.size(); I-- > 0;)
        if (FWindowHooks[I](Message)) return;
    switch (Message.Msg) {
    case WM_TIMER:
        if (Message.WParam == HintMouseTimerId) {
            // Over no window of the program, no hint stays.
            TPoint P;
            if (GetCursorPos(&P) && !FindDragTarget(P, true)) CancelHint();
            return;
        }
        StopHintTimer();
        if (FHintTimerKind == htHintHide) {
            CancelHint();
        } else {
            TPoint P;
            GetCursorPos(&P);
            ActivateHint(P);
        }
        return;
    case WM_ACTIVATEAPP:
        if (!Message.WParam) CancelHint();
        break;
    }
    Message.Result = DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::HookHintHooks() {
    if (!FHintWindow) {
        FHintWindow = CreateHintWindowOf<THintWindow>(this);
        FHintWindowClass = CreateHintWindowOf<THintWindow>;
    }
    if (!FHintHook) FHintHook = SetWindowsHookExW(WH_GETMESSAGE, HintGetMessageHook, nullptr, GetCurrentThreadId());
    SetTimer(Handle(), HintMouseTimerId, HintMouseInterval, nullptr);
}

void TApplication::UnhookHintHooks() {
    if (FHintHook) UnhookWindowsHookEx(std::exchange(FHintHook, nullptr));
    if (FHandle) KillTimer(FHandle, HintMouseTimerId);
}

// A shown hint goes, but its control and area stay: it comes again only once
// the mouse has left that area, not at the next move inside it.
void TApplication::HintMessageTaken(const MSG& Msg) {
    if (!FHintWindow || !FHintWindow->IsHintMsg(Msg)) return;
    if (!FHintWindow->HandleAllocated() || !IsWindowVisible(FHintWindow->Handle())) return CancelHint();
    HideHint();
    StopHintTimer();
    FHintActive = false;
}

// The hint follows the control under the mouse; over no window of the
// program there is none, and the mouse is not looked for again before a mouse
// message comes.
void TApplication::MouseIdle() {
    TPoint P;
    if (!FMouseMayBeOver || !GetCursorPos(&P)) return;
    TControl* Control = FindDragTarget(P, true);
    if (!Control) {
        CancelHint();
        FMouseMayBeOver = false;
    }
    SetHint(GetLongHint(GetHint(Control)));
}

// ---- THintWindow ---------------------------------------------------------

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clInfoBk);
    if (Screen) SetFont(Screen->HintFont());
    Font()->SetColor(clInfoText);
    SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WindowClassStyle |= CS_SAVEBITS;
    Params.WndParent = nullptr;
}

// Kept on the monitor it shows on.
void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
    SetCaption(AHint);
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof(Monitor);
    GetMonitorInfoW(MonitorFromRect(&Rect, MONITOR_DEFAULTTONEAREST), &Monitor);
    const TRect Area = Monitor.rcMonitor;
    const int32_t Width = RectWidth(Rect), Height = RectHeight(Rect);
    const int32_t X = std::max(std::min(Rect.left, Area.right - Width), Area.left);
    const int32_t Y = std::max(std::min(Rect.top, Area.bottom - Height), Area.top);
    SetBounds(X, Y, Width, Height);
    SetWindowPos(Handle(), HWND_TOPMOST, X, Y, Width, Height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
}

void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, void*) { ActivateHint(Rect, AHint); }

TRect THintWindow::CalcHintRect(int32_t MaxWidth, const String& AHint, void*) {
    TRect R{0, 0, MaxWidth, 0};
    Canvas()->SetFont(Font());
    DrawTextW(Canvas()->Handle(), AHint.c_str(), static_cast<int>(AHint.size()), &R,
              DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The border and a margin around the text.
    R.right += 6;
    R.bottom += 4;
    return R;
}

bool THintWindow::IsHintMsg(const MSG& Msg) {
    return (Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST) ||
           (Msg.message > WM_MOUSEMOVE && Msg.message <= WM_MOUSELAST) || Msg.message == WM_NCMOUSEMOVE ||
           Msg.message == WM_COMMAND || Msg.message == WM_ACTIVATEAPP;
}

void THintWindow::Dispatch(TMessage& Message) {
    // The mouse goes through to the window below.
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::Dispatch(Message);
    // A new text takes the size it needs.
    if (Message.Msg == CM_TEXTCHANGED && HandleAllocated()) {
        const TSize Size = Canvas()->TextExtent(Caption());
        SetBounds(Left(), Top(), Size.cx + 6, Size.cy + 4);
    }
}

void THintWindow::Paint() {
    TRect R = ClientRect();
    R.left += 2;
    R.top += 1;
    Canvas()->SetFont(Font());
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextRect(R, Caption(), {tfLeft, tfNoPrefix, tfWordBreak});
}
