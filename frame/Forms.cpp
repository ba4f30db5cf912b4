#include "Forms.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>

#include "ExtCtrls.h"
#include "ImgList.h"
#include "Menus.h"

TApplication* Application = new TApplication(nullptr);

namespace {

// A call queued for the UI thread ends its wait for messages.
const DWORD UIThreadWinId = GetCurrentThreadId();
const bool WakeInstalled = [] {
    WakeMainThread = [] { PostThreadMessageW(UIThreadWinId, WM_NULL, 0, 0); };
    return true;
}();

}  // namespace

TScreen* Screen = new TScreen(Application);

void DoneApplication() {
    // The forms go first, while the application and the screen (its first
    // component, freed last) are still there for them.
    Application->DestroyComponents();
    Screen = nullptr;
    FreeAndNil(Application);
}

namespace {

String ModulePath() {
    String Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length < Path.size()) return Path.substr(0, Length);
        Path.resize(Path.size() * 2);  // truncated: try a larger buffer
    }
}

String ModuleTitle() {
    String Name = ExtractFileName(ModulePath());
    const size_t Dot = Name.rfind(L'.');
    return Dot == String::npos ? Name : Name.substr(0, Dot);
}

void ShowErrorBox(const String& Text) {
    MessageBoxW(nullptr, Text.c_str(), ModuleTitle().c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

}  // namespace

void ShowUnhandledException(std::exception_ptr E) { ShowErrorBox(ExceptionMessage(E)); }

// ---- TCustomForm ----------------------------------------------------------

namespace {

// The window style of a top-level form's frame.
DWORD FrameStyle(TFormBorderStyle BorderStyle, TBorderIcons Icons) {
    if (BorderStyle == bsNone) return WS_POPUP;
    DWORD Style = WS_OVERLAPPED | WS_CAPTION;
    if (BorderStyle == bsSizeable) Style |= WS_THICKFRAME;
    if (BorderStyle == bsToolWindow) return Icons.Contains(biSystemMenu) ? Style | WS_SYSMENU : Style;
    if (Icons.Contains(biSystemMenu)) Style |= WS_SYSMENU;
    if (Icons.Contains(biMinimize)) Style |= WS_MINIMIZEBOX;
    if (Icons.Contains(biMaximize)) Style |= WS_MAXIMIZEBOX;
    return Style;
}

}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas(this)) {
    FVisible = false;
    FWidth = 320;
    FHeight = 240;
    SetColor(clBtnFace);
}

void TCustomForm::AfterConstruction() {
    // Built at its design density, the form takes the screen's before its
    // creation event, as a form read from a stream does.
    ScaleForPPI(Screen->PixelsPerInch());
    if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
    Destroying();
    if (OnDestroy) OnDestroy(this);
    TWinControl::BeforeDestruction();
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    if (FParent) return;  // embedded in another control
    Params.Style = (Params.Style & ~WS_CHILD) | FrameStyle(FBorderStyle, FBorderIcons);
    if (FBorderStyle == bsToolWindow) Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (Application->MainForm() == this) {
        if (Application->MainFormOnTaskBar()) Params.ExStyle |= WS_EX_APPWINDOW;
    } else if (Application->MainForm()) {
        // Secondary forms belong to the main form and stay off the taskbar.
        Params.WndParent = Application->MainForm()->Handle();
    }
}

// Sizing by the user keeps to the Constraints too.
void TCustomForm::WMGetMinMaxInfo(TMessage& Message) {
    DefaultHandler(Message);
    auto& Info = *reinterpret_cast<MINMAXINFO*>(Message.LParam);
    const TSizeConstraints& Limits = Constraints();
    if (Limits.MinWidth > 0) Info.ptMinTrackSize.x = Limits.MinWidth;
    if (Limits.MinHeight > 0) Info.ptMinTrackSize.y = Limits.MinHeight;
    if (Limits.MaxWidth > 0) Info.ptMaxTrackSize.x = Limits.MaxWidth;
    if (Limits.MaxHeight > 0) Info.ptMaxTrackSize.y = Limits.MaxHeight;
}

namespace {

// The position of an edge pair [Low, High) moved onto the work area's edge
// [AreaLow, AreaHigh) that it comes within Buffer pixels of; Low otherwise.
int SnapAxis(int Low, int High, int AreaLow, int AreaHigh, int Buffer) {
    if (std::abs(Low - AreaLow) <= Buffer) return AreaLow;
    if (std::abs(High - AreaHigh) <= Buffer) return AreaHigh - (High - Low);
    return Low;
}

}  // namespace

void TCustomForm::SnapToWorkArea(WINDOWPOS& Pos) const {
    if (!FScreenSnap || !FUserMoving || Parent() || (Pos.flags & SWP_NOMOVE) || IsIconic(FHandle) || IsZoomed(FHandle))
        return;
    RECT Window;
    GetWindowRect(FHandle, &Window);
    const int Width = RectWidth(Window), Height = RectHeight(Window);
    // Sizing by the frame moves an edge, not the window: it is left alone.
    if (!(Pos.flags & SWP_NOSIZE) && (Pos.cx != Width || Pos.cy != Height)) return;
    const RECT Moved{Pos.x, Pos.y, Pos.x + Width, Pos.y + Height};
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    if (!GetMonitorInfoW(MonitorFromRect(&Moved, MONITOR_DEFAULTTONEAREST), &Info)) return;
    const RECT& Area = Info.rcWork;
    Pos.x = SnapAxis(Moved.left, Moved.right, Area.left, Area.right, FSnapBuffer);
    Pos.y = SnapAxis(Moved.top, Moved.bottom, Area.top, Area.bottom, FSnapBuffer);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    RecreateWnd();
}

namespace {

int ShowCommandOf(TWindowState State) {
    static constexpr int Commands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    return Commands[static_cast<int>(State)];
}

}  // namespace

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    ApplyAlphaBlend();
    if (FWindowState != TWindowState::wsNormal && IsWindowVisible(FHandle)) ShowWindow(FHandle, ShowCommandOf(FWindowState));
}

void TCustomForm::ApplyAlphaBlend() {
    if (!FHandle) return;
    const LONG ExStyle = GetWindowLongW(FHandle, GWL_EXSTYLE);
    if (FAlphaBlend) {
        SetWindowLongW(FHandle, GWL_EXSTYLE, ExStyle | WS_EX_LAYERED);
        SetLayeredWindowAttributes(FHandle, 0, FAlphaBlendValue, LWA_ALPHA);
    } else if (ExStyle & WS_EX_LAYERED) {
        SetWindowLongW(FHandle, GWL_EXSTYLE, ExStyle & ~WS_EX_LAYERED);
        RedrawWindow(FHandle, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void TCustomForm::SetAlphaBlend(bool Value) {
    if (FAlphaBlend == Value) return;
    FAlphaBlend = Value;
    ApplyAlphaBlend();
}

void TCustomForm::SetAlphaBlendValue(uint8_t Value) {
    if (FAlphaBlendValue == Value) return;
    FAlphaBlendValue = Value;
    ApplyAlphaBlend();
}

TWindowState TCustomForm::WindowState() const {
    if (FHandle && IsWindowVisible(FHandle))
        return IsIconic(FHandle) ? TWindowState::wsMinimized : IsZoomed(FHandle) ? TWindowState::wsMaximized : TWindowState::wsNormal;
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
    FWindowState = Value;
    if (FHandle && IsWindowVisible(FHandle)) ShowWindow(FHandle, ShowCommandOf(Value));
}

void TCustomForm::PaintWindow(HDC DC) {
    if (OnPaint) PaintOn(FCanvas.get(), DC, [this] { OnPaint(this); });
}

void TCustomForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case WM_GETMINMAXINFO:
        WMGetMinMaxInfo(Message);
        return;
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        FUserMoving = Message.Msg == WM_ENTERSIZEMOVE;
        break;
    case WM_WINDOWPOSCHANGING:
        SnapToWorkArea(*reinterpret_cast<WINDOWPOS*>(Message.LParam));
        break;
    case CM_DIALOGKEY:
        CMDialogKey(Message);
        return;
    case WM_SYSCOMMAND:
        // Alt and Alt+letter: the menu bars of the program have their say.
        if ((Message.WParam & 0xFFF0) == SC_KEYMENU && !GetCapture() &&
            SendMessageW(Application->Handle(), CM_APPSYSCOMMAND, 0, reinterpret_cast<LPARAM>(&Message)) != 0)
            return;
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE && Application->MainForm() == this) {
            Application->Minimize();
            return;
        }
        break;
    case WM_QUERYENDSESSION:
        WMQueryEndSession(Message);
        return;
    case WM_QUERYNEWPALETTE:
        Message.Result = PaletteChanged(true);
        return;
    case WM_PALETTECHANGED:
        // The window that realized its palette has no need to again.
        if (reinterpret_cast<HWND>(Message.WParam) != FHandle) PaletteChanged(false);
        return;
    case WM_SETTINGCHANGE:
        Perform(CM_WININICHANGE, Message.WParam, Message.LParam);
        break;
    case WM_ENDSESSION:
        WMEndSession(Message);
        return;
    case CM_VISIBLECHANGED:
        TWinControl::Dispatch(Message);
        if (Visible() && OnShow) OnShow(this);
        return;
    case WM_DPICHANGED: {
        const int OldDPI = CurrentPPI();
        TWinControl::Dispatch(Message);
        if (OnAfterMonitorDpiChanged) OnAfterMonitorDpiChanged(this, OldDPI, LOWORD(Message.WParam));
        return;
    }
    case CM_RELEASE: {
        TCustomForm* Self = this;
        FreeAndNil(Self);
        return;
    }
    }
    TWinControl::Dispatch(Message);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

bool TCustomForm::CloseQuery() {
    bool CanClose = true;
    if (OnCloseQuery) OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::Close() {
    if (!CloseQuery()) return;
    TCloseAction Action = caHide;
    DoClose(Action);
    if (Action == caNone) return;
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else if (Action == caHide) {
        Hide();
    } else if (Action == caMinimize) {
        ShowWindow(Handle(), SW_MINIMIZE);
    } else {
        Release();
    }
}

void TCustomForm::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }

// ---- TDataModule ----------------------------------------------------------

void TDataModule::AfterConstruction() {
    if (OnCreate) OnCreate(this);
}

void TDataModule::BeforeDestruction() {
    TComponent::BeforeDestruction();
    if (OnDestroy) OnDestroy(this);
}

// ---- TScreen --------------------------------------------------------------

TRect TMonitor::BoundsRect() const {
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    GetMonitorInfoW(FHandle, &Info);
    return Info.rcMonitor;
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner), FHintFont(new TFont) {
    HDC DC = GetDC(nullptr);
    FPixelsPerInch = GetDeviceCaps(DC, LOGPIXELSY);
    ReleaseDC(nullptr, DC);
    NONCLIENTMETRICSW Metrics = {};
    Metrics.cbSize = sizeof(Metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0)) {
        FHintFont->SetName(Metrics.lfStatusFont.lfFaceName);
        FHintFont->SetHeight(Metrics.lfStatusFont.lfHeight);
    }
    FHintFont->SetColor(clInfoText);
}

namespace {

std::map<TCursor, HCURSOR>& RegisteredCursors() {
    static std::map<TCursor, HCURSOR> Cursors;
    return Cursors;
}

}  // namespace

void TScreen::SetCursors(TCursor Index, HCURSOR Handle) { RegisteredCursors()[Index] = Handle; }

HCURSOR TScreen::Cursors(TCursor Index) const {
    const auto Registered = RegisteredCursors().find(Index);
    if (Registered != RegisteredCursors().end()) return Registered->second;
    static const struct {
        TCursor Cursor;
        LPCWSTR Resource;
    } Standard[] = {
        {crCross, IDC_CROSS},       {crIBeam, IDC_IBEAM},    {crSizeNESW, IDC_SIZENESW}, {crSizeNS, IDC_SIZENS},
        {crSizeNWSE, IDC_SIZENWSE}, {crSizeWE, IDC_SIZEWE},  {crHourGlass, IDC_WAIT},    {crNo, IDC_NO},
        {crNoDrop, IDC_NO},         {crHandPoint, IDC_HAND}, {crSizeAll, IDC_SIZEALL},   {crHSplit, IDC_SIZEWE},
        {crVSplit, IDC_SIZENS}};
    for (const auto& Entry : Standard)
        if (Entry.Cursor == Index) return LoadCursorW(nullptr, Entry.Resource);
    return LoadCursorW(nullptr, IDC_ARROW);
}

// ---- TTrayIcon --------------------------------------------------------------

TTrayIcon::TTrayIcon(TComponent* AOwner)
    : TComponent(AOwner), FWindowHandle(AllocateHWnd([this](TMessage& Message) { WndProc(Message); })) {}

TTrayIcon::~TTrayIcon() {
    SetVisible(false);
    DeallocateHWnd(FWindowHandle);
}

namespace {

// The shell copies the icon it is given: the copy made for it is freed after.
void NotifyShell(DWORD Message, NOTIFYICONDATAW& Data) {
    Shell_NotifyIconW(Message, &Data);
    if (Data.hIcon) DestroyIcon(Data.hIcon);
}

}  // namespace

HICON TTrayIcon::CopyShownIcon() const {
    if (FIcons && FIconChosen)
        return FIconIndex >= 0 && FIconIndex < FIcons->Count()
                   ? ImageList_GetIcon(FIcons->Handle(), FIconIndex, ILD_NORMAL)
                   : nullptr;
    // The notification area shows small icons: the program's in that size.
    if (HICON Own = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)))
        return Own;
    return CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
}

NOTIFYICONDATAW TTrayIcon::IconData(UINT Flags) const {
    NOTIFYICONDATAW Data = {};
    Data.cbSize = sizeof(Data);
    Data.hWnd = FWindowHandle;
    Data.uID = 1;
    Data.uFlags = Flags;
    Data.uCallbackMessage = WM_TRAYICONNOTIFY;
    Data.hIcon = Flags & NIF_ICON ? CopyShownIcon() : nullptr;
    lstrcpynW(Data.szTip, FHint.c_str(), static_cast<int>(std::size(Data.szTip)));
    return Data;
}

void TTrayIcon::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    NOTIFYICONDATAW Data = IconData(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    NotifyShell(Value ? NIM_ADD : NIM_DELETE, Data);
}

void TTrayIcon::SetIcons(TCustomImageList* Value) {
    if (ReferTo(FIcons, Value)) IconChanged();
}

void TTrayIcon::SetIconIndex(int32_t Value) {
    if (FIconChosen && FIconIndex == Value) return;
    FIconIndex = Value;
    FIconChosen = true;
    IconChanged();
}

void TTrayIcon::IconChanged() {
    if (!FVisible) return;
    NOTIFYICONDATAW Data = IconData(NIF_ICON);
    NotifyShell(NIM_MODIFY, Data);
}

void TTrayIcon::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FIcons) SetIcons(nullptr);
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TTrayIcon::SetPopupMenu(TPopupMenu* Value) { ReferTo(FPopupMenu, Value); }

void TTrayIcon::SetHint(const String& Value) {
    if (FHint == Value) return;
    FHint = Value;
    if (!FVisible) return;
    NOTIFYICONDATAW Data = IconData(NIF_TIP);
    NotifyShell(NIM_MODIFY, Data);
}

void TTrayIcon::WndProc(TMessage& Message) {
    if (Message.Msg != WM_TRAYICONNOTIFY) {
        Message.Result = DefWindowProcW(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    if (Message.LParam == WM_LBUTTONUP && OnClick) OnClick(this);
    if (Message.LParam == WM_RBUTTONUP && FPopupMenu) {
        // The menu closes when the user clicks elsewhere only while the
        // icon's window is in the foreground.
        TPoint At;
        GetCursorPos(&At);
        SetForegroundWindow(FWindowHandle);
        FPopupMenu->Popup(At.x, At.y);
        PostMessageW(FWindowHandle, WM_NULL, 0, 0);
    }
}

// ---- TApplication ---------------------------------------------------------

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FMainForm) FMainForm = nullptr;
    if (AComponent == FHintControl) CancelHint();
    if (AComponent == FHintWindow) FHintWindow = nullptr;
}

String TApplication::ExeName() const { return ModulePath(); }

TApplication::~TApplication() {
    UnhookHintHooks();
    if (FHandle) DeallocateHWnd(FHandle);
}

void TApplication::HookMainWindow(TWindowHook Hook) { FWindowHooks.push_back(Hook); }

void TApplication::UnhookMainWindow(TWindowHook Hook) {
    const auto Found = std::find(FWindowHooks.rbegin(), FWindowHooks.rend(), Hook);
    if (Found != FWindowHooks.rend()) FWindowHooks.erase(std::next(Found).base());
}

HWND TApplication::Handle() {
    if (!FHandle) FHandle = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
    return FHandle;
}

void TApplication::Minimize() {
    if (!FMainForm || !FMainForm->HandleAllocated()) return;
    const bool WasMinimized = IsIconic(FMainForm->Handle());
    ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
    if (!WasMinimized && OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
    if (FMainForm && FMainForm->HandleAllocated() && IsIconic(FMainForm->Handle()))
        ShowWindow(FMainForm->Handle(), SW_RESTORE);
}

void TApplication::Run() {
    if (FMainForm && FShowMainForm) FMainForm->Show();
    while (!FTerminated) HandleMessage();
}

bool TApplication::HelpContext(int32_t Context) { return OnHelp && OnHelp(HELP_CONTEXT, Context); }

void TApplication::Terminate() {
    if (!FTerminated) PostQuitMessage(0);
    FTerminated = true;
}

bool TApplication::ProcessMessage(MSG& Msg) {
    if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if ((Msg.message >= WM_MOUSEFIRST && Msg.message <= WM_MOUSELAST) ||
        (Msg.message >= WM_NCMOUSEMOVE && Msg.message <= WM_NCXBUTTONDBLCLK))
        FMouseMayBeOver = true;
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
    } else if (!IsKeyMsg(Msg)) {
        TranslateMessage(&Msg);
        // A message other than a paint or a tick may start a menu, a drag or
        // a dialog, whose loop holds this one.
        const bool MayHold = Msg.message != WM_PAINT && Msg.message != WM_TIMER && !FLoopTimers.empty();
        if (MayHold && FDispatchDepth++ == 0) CoverLoopTimers(true);
        TFinally Uncover([this, MayHold] {
            if (MayHold && --FDispatchDepth == 0) CoverLoopTimers(false);
        });
        DispatchMessageW(&Msg);
    }
    return true;
}

void TApplication::LoopTimerChanged(TTimer* Timer, bool Runs) {
    std::erase(FLoopTimers, Timer);
    if (Runs) FLoopTimers.push_back(Timer);
    if (FDispatchDepth > 0) Timer->CoverLoop(Runs);
}

DWORD TApplication::TickLoopTimers() {
    // Timers due within a timer message's granularity tick in this wake.
    constexpr uint64_t Together = 15;
    const uint64_t Now = LoopClock() + Together;
    // A tick may start or stop timers, this one among them.
    for (TTimer* Timer : std::vector<TTimer*>(FLoopTimers))
        if (std::find(FLoopTimers.begin(), FLoopTimers.end(), Timer) != FLoopTimers.end()) Timer->LoopTick(Now);
    if (FLoopTimers.empty()) return INFINITE;
    const uint64_t Next = std::min_element(FLoopTimers.begin(), FLoopTimers.end(), [](TTimer* A, TTimer* B) {
                              return A->FDue < B->FDue;
                          })[0]->FDue;
    const uint64_t After = LoopClock();
    return Next > After ? static_cast<DWORD>(Next - After) : 0;
}

void TApplication::CoverLoopTimers(bool Held) {
    for (TTimer* Timer : FLoopTimers) Timer->CoverLoop(Held);
}

uint64_t LoopClock() {
    static const int64_t Frequency = [] {
        LARGE_INTEGER Value;
        QueryPerformanceFrequency(&Value);
        return Value.QuadPart;
    }();
    LARGE_INTEGER Count;
    QueryPerformanceCounter(&Count);
    return static_cast<uint64_t>(Count.QuadPart / Frequency * 1000 + Count.QuadPart % Frequency * 1000 / Frequency);
}

namespace {

// The control of Wnd, or of the nearest parent window that has one: the
// inner window of a system control (a combo box's edit) stands for the
// control.
TWinControl* ControlOfWindow(HWND Wnd) {
    for (; Wnd; Wnd = GetWindowLongW(Wnd, GWL_STYLE) & WS_CHILD ? GetParent(Wnd) : nullptr)
        if (TWinControl* Control = FindControl(Wnd)) return Control;
    return nullptr;
}

// Focuses the control after (or before) Current among those inside Parent,
// going round: the next tab stop that can take the focus, or with
// Siblings the next child of Parent whatever its tab stop.
void SelectNext(const TWinControl* Parent, TWinControl* Current, bool GoForward, bool Siblings) {
    std::vector<TWinControl*> List;
    Parent->GetTabOrderList(List);
    const auto Count = static_cast<ptrdiff_t>(List.size());
    if (Count == 0) return;
    ptrdiff_t Start = std::find(List.begin(), List.end(), Current) - List.begin();
    if (Start == Count) Start = GoForward ? Count - 1 : 0;
    ptrdiff_t I = Start;
    do {
        I = (I + (GoForward ? 1 : Count - 1)) % Count;
        TWinControl* Control = List[static_cast<size_t>(I)];
        if (Control->CanFocus() && (Siblings ? Control->Parent() == Parent : Control->TabStop())) {
            Control->SetFocus();
            return;
        }
    } while (I != Start);
}

}  // namespace

// A key for a window of this process that holds the mouse capture goes to
// it as CN_ + the message. A control offers the dialog keys it does not want
// to its form as it handles them; the inner window of a system control is
// none of ours, so its keys are offered here for the control.
bool TApplication::IsKeyMsg(const MSG& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    HWND Wnd = GetCapture();
    DWORD Process = 0;
    if (Wnd && (GetWindowThreadProcessId(Wnd, &Process), Process == GetCurrentProcessId()))
        return SendMessageW(Wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
    if (Msg.message != WM_KEYDOWN || FindControl(Msg.hwnd)) return false;
    TWinControl* Control = ControlOfWindow(Msg.hwnd);
    if (!Control) return false;
    TMessage Message = {Msg.message, Msg.wParam, Msg.lParam, 0};
    return Control->IsDialogKey(Message);
}

void TCustomForm::CMDialogKey(TMessage& Message) {
    const WPARAM Key = Message.WParam;
    const bool Arrow = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
    if ((Key != VK_TAB && !Arrow) || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0)
        return TWinControl::Dispatch(Message);
    TWinControl* Current = ControlOfWindow(GetFocus());
    if (Key == VK_TAB)
        SelectNext(this, Current, GetKeyState(VK_SHIFT) >= 0, false);
    else if (Current && Current->Parent())
        SelectNext(Current->Parent(), Current, Key == VK_RIGHT || Key == VK_DOWN, true);
    Message.Result = 1;
}

void TApplication::ProcessMessages() {
    MSG Msg;
    while (ProcessMessage(Msg)) {
    }
}

// A timer's tick is what wakes an idle program, and no other message waits
// behind it (a timer's message comes only once the queue holds no other), so
// the idle work follows it at once instead of after one more look at the
// queue: a request to the window system on every tick. So it does after a
// wait that ended for a loop tick, which also leaves the window system's wake
// mask as it was: the next wait is one request. Messages that did come
// meanwhile end the wait at once.
void TApplication::HandleMessage() {
    MSG Msg;
    if (std::exchange(FWokeForTick, false) || !ProcessMessage(Msg) || Msg.message == WM_TIMER) Idle();
}

void TApplication::Idle() {
    bool Done = true;
    DWORD NextTick = INFINITE;
    try {
        NextTick = TickLoopTimers();
        MouseIdle();
        UpdateActions();
        if (OnIdle) OnIdle(this, Done);
        if (CheckSynchronize()) Done = false;
    } catch (...) {
        HandleException(this);
    }
    // Also for a message already looked at but not taken (WaitMessage waits
    // for a new one): a second timer due with the first, or a peek of the
    // idle work.
    if (Done && !FTerminated)
        FWokeForTick =
            MsgWaitForMultipleObjectsEx(0, nullptr, NextTick, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT;
}

namespace {

void InitiateActionsInside(TWinControl* Parent) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl* Control = Parent->Controls(I);
        if (!Control->Visible()) continue;
        if (Control->ControlStyle().Contains(csActionClient)) Control->InitiateAction();
        if (auto* Windowed = dynamic_cast<TWinControl*>(Control)) InitiateActionsInside(Windowed);
    }
}

}  // namespace

void TApplication::UpdateActions() {
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* Form = dynamic_cast<TCustomForm*>(Components(I)); Form && Form->Visible())
            InitiateActionsInside(Form);
}

void TApplication::HandleException(TObject* Sender) {
    const std::exception_ptr E = std::current_exception();
    try {
        std::rethrow_exception(E);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    if (OnException)
        OnException(Sender, E);
    else
        ShowErrorBox(ExceptionMessage(E));
}
