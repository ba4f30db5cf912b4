#include "IndicatorPlatform.h"

#include <oleacc.h>

#include <algorithm>
#include <iterator>

#include "frame/Forms.h"
#include "frame/SysUtils.h"

namespace {

class TSystemIndicatorPlatform : public TIndicatorPlatform {
public:
    int64_t PerformanceCounter() override {
        LARGE_INTEGER Value;
        QueryPerformanceCounter(&Value);
        return Value.QuadPart;
    }
    int64_t PerformanceFrequency() override {
        LARGE_INTEGER Value;
        QueryPerformanceFrequency(&Value);
        return Value.QuadPart;
    }

    // The foreground thread's information is kept between asks while the
    // window system is watched.
    void GUIThreadInfo(DWORD ThreadId, GUITHREADINFO& Info) override {
        if (ThreadId != 0 || !FWatching) {
            GetGUIThreadInfo(ThreadId, &Info);
            return;
        }
        if (FForegroundWatch.AskAgain(PerformanceCounter())) {
            FForeground = Info;
            GetGUIThreadInfo(0, &FForeground);
        }
        Info = FForeground;
    }
    TPoint ClientToScreen(HWND Window, TPoint Point) override {
        ::ClientToScreen(Window, &Point);
        return Point;
    }
    // Kept for one focus window as the foreground information is: the
    // accessibility object is asked for through the focus window's program,
    // several requests to the window system on every ask.
    bool CaretObjectPos(HWND Focus, TPoint& Pos) override {
        if (!FWatching || Focus != FCaretFocus || FCaretWatch.AskAgain(PerformanceCounter())) {
            FCaretFocus = Focus;
            FCaretLocated = AskCaretObjectPos(Focus, FCaretPos);
        }
        if (FCaretLocated) Pos = FCaretPos;
        return FCaretLocated;
    }

    // A thread's key states follow the keyboard messages it takes from its
    // queue, and this thread takes none while another program's window has
    // the keyboard, nor the keys pressed there before its own window came to
    // the front. Asking for one key brings the thread's states up to the
    // keyboard's own first (those of keys whose messages it has not yet
    // taken stay); GetKeyboardState alone would return the old ones.
    // Attaching to the foreground thread's input is no way round: it resets
    // the key states it shares, that thread's too. While the window system
    // is watched, the states are kept between asks as the foreground
    // information is.
    void KeyboardState(BYTE (&State)[256]) override {
        if (!FWatching || FKeysWatch.AskAgain(PerformanceCounter())) {
            GetKeyState(VK_CAPITAL);
            if (!GetKeyboardState(FKeys)) std::fill(std::begin(FKeys), std::end(FKeys), BYTE(0));
        }
        std::copy(std::begin(FKeys), std::end(FKeys), State);
    }

    int32_t ScreenPixelsPerInch() override { return Screen->PixelsPerInch(); }
    TRect PrimaryWorkArea() override {
        TRect R{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &R, 0);
        return R;
    }
    TRect WorkAreaAt(TPoint Point) override {
        MONITORINFO Info{};
        Info.cbSize = sizeof(Info);
        if (!GetMonitorInfoW(MonitorFromPoint(Point, MONITOR_DEFAULTTONEAREST), &Info)) return PrimaryWorkArea();
        return Info.rcWork;
    }
    // The taskbar's window is kept, as finding it costs a request to the
    // window system on every pass; it is found again once its rectangle
    // cannot be read (the shell made a new one).
    bool TaskbarRect(TRect& Rect) override {
        if (FTaskbar && GetWindowRect(FTaskbar, &Rect)) return true;
        FTaskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
        return FTaskbar && GetWindowRect(FTaskbar, &Rect);
    }

    HWND WindowAt(TPoint Point) override { return WindowFromPoint(Point); }
    String WindowClassName(HWND Window) override {
        wchar_t Name[127];
        const int Length = GetClassNameW(Window, Name, static_cast<int>(std::size(Name)));
        return String(Name, static_cast<size_t>(std::max(Length, 0)));
    }
    DWORD WindowProcessId(HWND Window) override {
        DWORD ProcessId = 0;
        GetWindowThreadProcessId(Window, &ProcessId);
        return ProcessId;
    }
    bool ProcessFileName(DWORD ProcessId, String& FileName) override {
        String Path;
        if (!ProcessImagePath(ProcessId, Path)) return false;
        FileName = ExtractFileName(Path);
        return true;
    }

    void SetWatching(bool On) { FWatching = On; }
    void ChangeSeen() {
        const int64_t Now = PerformanceCounter();
        for (TChangeWatch* Watch : {&FForegroundWatch, &FKeysWatch, &FCaretWatch}) Watch->EventSeen(Now);
    }

private:
    // The place of the caret accessibility object of Focus.
    bool AskCaretObjectPos(HWND Focus, TPoint& Pos) {
        IAccessible* Caret = nullptr;
        if (FAILED(AccessibleObjectFromWindow(Focus, static_cast<DWORD>(OBJID_CARET), IID_IAccessible,
                                              reinterpret_cast<void**>(&Caret))) ||
            !Caret)
            return false;
        VARIANT Self;
        VariantInit(&Self);
        Self.vt = VT_I4;
        Self.lVal = CHILDID_SELF;
        long Left = 0, Top = 0, Width = 0, Height = 0;
        const bool Located = SUCCEEDED(Caret->accLocation(&Left, &Top, &Width, &Height, Self));
        Caret->Release();
        if (Located) Pos = TPoint{Left, Top};
        return Located;
    }

    HWND FTaskbar = nullptr;
    bool FWatching = false;
    // A second after an event, and once a second without one.
    TChangeWatch FForegroundWatch{PerformanceFrequency(), PerformanceFrequency()};
    TChangeWatch FKeysWatch{PerformanceFrequency(), PerformanceFrequency()};
    TChangeWatch FCaretWatch{PerformanceFrequency(), PerformanceFrequency()};
    GUITHREADINFO FForeground{};
    BYTE FKeys[256]{};
    HWND FCaretFocus = nullptr;
    bool FCaretLocated = false;
    TPoint FCaretPos{};
};

TSystemIndicatorPlatform SystemIndicatorPlatform;
TIndicatorPlatform* CurrentPlatform = &SystemIndicatorPlatform;

// The window events after which the foreground thread's information can
// differ: another foreground window, another focus, a caret moved.
void CALLBACK WindowEventSeen(HWINEVENTHOOK, DWORD Event, HWND, LONG Object, LONG, DWORD, DWORD) {
    if (Event != EVENT_OBJECT_LOCATIONCHANGE || Object == OBJID_CARET) SystemIndicatorPlatform.ChangeSeen();
}

LRESULT CALLBACK KeyboardEventSeen(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HC_ACTION) SystemIndicatorPlatform.ChangeSeen();
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

constexpr DWORD WatchedWindowEvents[] = {EVENT_SYSTEM_FOREGROUND, EVENT_OBJECT_FOCUS, EVENT_OBJECT_LOCATIONCHANGE};
HWINEVENTHOOK WindowEventHooks[std::size(WatchedWindowEvents)] = {};
HHOOK KeyboardHook = nullptr;

}  // namespace

// The limited right is enough for the image name, and it is granted for more
// processes (elevated ones among them) than the full query right.
bool ProcessImagePath(DWORD ProcessId, String& Path) {
    HANDLE Process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessId);
    if (!Process) return false;
    String Buffer(4096, L'\0');
    DWORD Size = static_cast<DWORD>(Buffer.size());
    const bool Named = QueryFullProcessImageNameW(Process, 0, Buffer.data(), &Size);
    CloseHandle(Process);
    if (Named) Path = Buffer.substr(0, Size);
    return Named;
}

bool TChangeWatch::AskAgain(int64_t Now) {
    const bool Ask = !FLastAsk || Now - *FLastAsk >= FRefresh || (FLastEvent && Now - *FLastEvent < FSettle);
    if (Ask) FLastAsk = Now;
    return Ask;
}

void WatchWindowSystem(bool On) {
    for (size_t I = 0; I < std::size(WatchedWindowEvents); ++I) {
        if (WindowEventHooks[I]) UnhookWinEvent(WindowEventHooks[I]);
        WindowEventHooks[I] = On ? SetWinEventHook(WatchedWindowEvents[I], WatchedWindowEvents[I], nullptr,
                                                   WindowEventSeen, 0, 0, WINEVENT_OUTOFCONTEXT)
                                 : nullptr;
    }
    if (KeyboardHook) UnhookWindowsHookEx(KeyboardHook);
    KeyboardHook = On ? SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardEventSeen, GetModuleHandleW(nullptr), 0) : nullptr;
    // Without its keyboard hook the platform would miss the lock keys.
    SystemIndicatorPlatform.SetWatching(KeyboardHook != nullptr);
    SystemIndicatorPlatform.ChangeSeen();
}

void NoteUserInput() { SystemIndicatorPlatform.ChangeSeen(); }

TIndicatorPlatform& IndicatorPlatform() { return *CurrentPlatform; }

void SetIndicatorPlatform(TIndicatorPlatform* Platform) {
    CurrentPlatform = Platform ? Platform : &SystemIndicatorPlatform;
}
