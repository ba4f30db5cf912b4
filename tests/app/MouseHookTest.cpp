// The mouse hook fed with pointer events over a table of windows: where the
// mouse indicator stands, how large it is, and over which windows it hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "app/MouseHook.h"
#include "app/Startup.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/Gui.h"

namespace {

constexpr DWORD Notepad = 1001, Calculator = 1002, Elevated = 1003;

class PointerMoves : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Platform.Windows = {
            {Window(1), {L"Notepad", Notepad, L"notepad.exe"}},
            {Window(2), {L"Shell_TrayWnd", Notepad, L"explorer.exe"}},
            {Window(3), {L"CalcFrame", Calculator, L"calc.exe"}},
            {Window(4), {L"AdminWindow", Elevated, nullptr}},
            {Window(5), {L"TfLangInfo", OwnProcessId, L"Norvane.exe"}},
        };
    }

    // A pointer event of Message at Point over Pointed.
    LRESULT Send(WPARAM Message, TPoint Point, HWND Pointed) {
        Platform.Pointed = Pointed;
        MSLLHOOKSTRUCT Event = {};
        Event.pt = Point;
        return LowLevelMouseProc(HC_ACTION, Message, reinterpret_cast<LPARAM>(&Event));
    }
    LRESULT MoveTo(TPoint Point, HWND Pointed) { return Send(WM_MOUSEMOVE, Point, Pointed); }

    static bool Shown() { return IsWindowVisible(fLangInfoMouse->Handle()) != FALSE; }
};

// The indicator stands 20 pixels right of the pointer and 10 above its own
// height, and names the window under the pointer; other messages change
// nothing.
TEST_F(PointerMoves, TheIndicatorStandsBesideThePointerAndNamesTheWindow) {
    MoveTo({500, 400}, Window(1));
    EXPECT_EQ(fLangInfoMouse->Left(), 520);
    EXPECT_EQ(fLangInfoMouse->Top(), 400 - fLangInfoMouse->Height() - 10);
    EXPECT_EQ(fLangInfoMouse->L_WindowClass->Caption(), L"Notepad");
    EXPECT_EQ(fLangInfoMouse->L_AppName->Caption(), L"notepad.exe");
    for (WPARAM Message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MOUSEWHEEL}) {
        Send(Message, {10, 10}, Window(3));
        EXPECT_EQ(fLangInfoMouse->Left(), 520) << Message;
        EXPECT_EQ(fLangInfoMouse->L_WindowClass->Caption(), L"Notepad") << Message;
    }
    MoveTo({300, 300}, nullptr);  // nothing under the pointer
    EXPECT_EQ(fLangInfoMouse->L_WindowClass->Caption(), L"");
    EXPECT_EQ(fLangInfoMouse->L_AppName->Caption(), L"notepad.exe");
}

// The size follows what the indicator shows: the lamp and language column,
// the window information and the clock.
TEST_F(PointerMoves, TheIndicatorIsSizedForWhatItShows) {
    TfLangInfoMouse& M = *fLangInfoMouse;
    MoveTo({500, 400}, Window(1));  // names the window, so that its labels have widths
    const int32_t Frame = M.PanelBorderL->Width() + M.Panel_Caps_Nums_Lang->Width() + M.PanelBorderR->Width();
    const int32_t Info = std::max(M.L_WindowClass->Width(), M.L_AppName->Width()) + ScaleByDpi(10);
    M.L_Time->SetCaption(L" 12:34:56 12:34:56 ");  // a clock wider than the names
    const int32_t Clock = M.L_Time->Width() + ScaleByDpi(10);
    ASSERT_GT(Clock, Info);
    const int32_t InfoAndClockHeight = M.L_WindowClass->Height() + M.L_AppName->Height() + M.L_Time->Height() +
                                       M.PanelBorderT->Height() + M.PanelBorderB->Height() + ScaleByDpi(5);
    const struct {
        bool WindowInfo, Time;
        int32_t Width, Height;
    } Cases[] = {
        {false, false, Frame, ScaleByDpi(40)},
        {true, false, Frame + Info, ScaleByDpi(40)},
        {false, true, Frame + Clock, ScaleByDpi(40)},
        {true, true, Frame + std::max(Info, Clock), InfoAndClockHeight},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.WindowInfo << C.Time);
        Settings().MouseIndicator_IsWindowInfo = C.WindowInfo;
        Settings().MouseIndicator_IsShowTime = C.Time;
        Settings().MouseIndicator_Panel_Time_Color = 0x112233;
        MoveTo({500, 400}, Window(1));
        EXPECT_EQ(M.Width(), C.Width);
        EXPECT_EQ(M.Height(), C.Height);
        EXPECT_EQ(M.L_WindowClass->Visible(), C.WindowInfo);
        EXPECT_EQ(M.L_Time->Visible(), C.Time);
        if (C.Time) {
            EXPECT_EQ(M.L_Time->Color(), 0x112233);
        }
    }
}

// Never over the program's own windows nor, while their switches are on,
// over excluded classes and executables; never when switched off. A process
// that cannot be opened is not judged by the previous window's executable.
TEST_F(PointerMoves, TheIndicatorHidesOverOwnAndExcludedWindows) {
    const struct {
        const char* What;
        HWND Before, Over;
        bool ByClass, ByFile, IsShow;
        bool Shown;
    } Cases[] = {
        {"an ordinary window", Window(1), Window(1), true, true, true, true},
        {"the program's own window", Window(1), Window(5), false, false, true, false},
        {"an excluded class", Window(1), Window(2), true, true, true, false},
        {"an excluded class, switch off", Window(1), Window(2), false, true, true, true},
        {"an excluded executable", Window(1), Window(3), true, true, true, false},
        {"an excluded executable, switch off", Window(1), Window(3), true, false, true, true},
        {"indicator switched off", Window(1), Window(1), true, true, false, false},
        {"an unopenable process after an excluded one", Window(3), Window(4), true, true, true, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Settings().IsDontShowByWindowClass = C.ByClass;
        Settings().IsDontShowByApplicationFilename = C.ByFile;
        Settings().MouseIndicator_IsShow = C.IsShow;
        Settings().BuildExcludeMatchLists();
        MoveTo({200, 200}, C.Before);
        MoveTo({210, 210}, C.Over);
        EXPECT_EQ(Shown(), C.Shown);
    }
    // The unopenable process keeps the label's last name.
    EXPECT_EQ(fLangInfoMouse->L_AppName->Caption(), L"calc.exe");
}

// A move that shows the indicator restarts its auto-hide timer when
// auto-hide is on; the timer then hides it, and the next move shows it.
TEST_F(PointerMoves, AutoHideRestartsOnEveryShowingMove) {
    Settings().MouseIndicator_AutoHideSec = 5;
    const struct {
        bool AutoHide;
        HWND Over;
        bool Runs;
    } Cases[] = {{true, Window(1), true}, {false, Window(1), false}, {true, Window(5), false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.AutoHide << " " << C.Over);
        fLangInfoMouse->TimerAutoHide->SetEnabled(false);
        Settings().MouseIndicator_IsAutoHide = C.AutoHide;
        MoveTo({200, 200}, C.Over);
        EXPECT_EQ(fLangInfoMouse->TimerAutoHide->Enabled(), C.Runs);
        if (C.Runs) {
            EXPECT_EQ(fLangInfoMouse->TimerAutoHide->Interval(), 5000u);
        }
    }
    Settings().MouseIndicator_IsAutoHide = true;
    MoveTo({200, 200}, Window(1));
    fLangInfoMouse->TimerAutoHide->OnTimer()(fLangInfoMouse->TimerAutoHide);
    EXPECT_FALSE(Shown());
    MoveTo({220, 200}, Window(1));
    EXPECT_TRUE(Shown());
}

// The indicator's clock runs only while the indicator and its time show,
// with the desktop indicator's throughout: hidden since it was made, over the
// own window, after its auto-hide time and while switched off, it stops; so
// it does while the time is not shown (as the program starts, until a move
// shows it, and while the settings leave it off). Shown at the start or by a
// move, with its time, it starts, the time shown at once.
TEST_F(PointerMoves, TheClockRunsOnlyWhileTheIndicatorAndItsTimeShow) {
    struct TMainWindowSet {
        explicit TMainWindowSet(TfMain* Main) { fMain = Main; }
        ~TMainWindowSet() { fMain = nullptr; }
    } MainWindowSet(Main);
    TfLangInfoMouse& M = *fLangInfoMouse;
    Settings().MouseIndicator_IsShowTime = true;
    Settings().MouseIndicator_IsAutoHide = true;
    EXPECT_FALSE(M.TimerTime->Enabled());
    const struct {
        const char* What;
        std::function<void()> Step;
        bool Shows, Runs;
    } Cases[] = {
        {"shown as the program starts, the time not yet", [&] { M.Show(); }, true, false},
        {"a move shows the time", [&] { MoveTo({200, 200}, Window(1)); }, true, true},
        {"a move over the program's own window", [&] { MoveTo({210, 200}, Window(5)); }, false, false},
        {"a move back", [&] { MoveTo({220, 200}, Window(1)); }, true, true},
        {"the auto-hide time", [&] { M.TimerAutoHide->OnTimer()(M.TimerAutoHide); }, false, false},
        {"a move after it", [&] { MoveTo({230, 200}, Window(1)); }, true, true},
        {"the time switched off", [&] {
             Settings().MouseIndicator_IsShowTime = false;
             MoveTo({240, 200}, Window(1));
         }, true, false},
        {"the time switched on", [&] {
             Settings().MouseIndicator_IsShowTime = true;
             MoveTo({250, 200}, Window(1));
         }, true, true},
        {"switched off", [&] {
             Settings().MouseIndicator_IsShow = false;
             Pass();
         }, false, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        M.L_Time->SetCaption(L"");
        C.Step();
        EXPECT_EQ(Shown(), C.Shows);
        EXPECT_EQ(M.TimerTime->Enabled(), C.Runs);
        EXPECT_EQ(M.L_Time->Caption() != L"", C.Runs);
        EXPECT_TRUE(fLangInfo->TimerTime->Enabled());
    }
}

// A low-level mouse hook that notes the moves it is passed.
std::vector<POINT> RecordedMoves;

LRESULT CALLBACK RecordingHook(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION && wParam == WM_MOUSEMOVE)
        RecordedMoves.push_back(reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->pt);
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// A relative move of the pointer, as the user's mouse makes it.
void MovePointerBy(int DX, int DY) {
    INPUT Move = {};
    Move.type = INPUT_MOUSE;
    Move.mi.dx = DX;
    Move.mi.dy = DY;
    Move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &Move, sizeof(Move));
}

// A real pointer move reaches the installed hook (Wine delivers SendInput
// moves to low-level hooks, though the cursor then stays), and the hook
// passes it on to the hook installed before it.
TEST_F(PointerMoves, ARealPointerMoveReachesTheHookAndIsPassedOn) {
    SetIndicatorPlatform(nullptr);
    RecordedMoves.clear();
    const HHOOK Recorder = SetWindowsHookExW(WH_MOUSE_LL, RecordingHook, GetModuleHandleW(nullptr), 0);
    ASSERT_TRUE(Recorder);
    MouseHook = SetWindowsHookExW(WH_MOUSE_LL, LowLevelMouseProc, GetModuleHandleW(nullptr), 0);
    ASSERT_TRUE(MouseHook);
    // From the middle of the screen, so that the moves below stay on it
    // (the indicator keeps to the screen, the hook's points do not).
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    const int32_t Left = fLangInfoMouse->Left();
    // A hook that answers late (a loaded machine) is passed over for that
    // move, so a move that went unseen is made again.
    bool Moved = false;
    for (int Attempt = 0; Attempt < 3 && !Moved; ++Attempt) {
        MovePointerBy(37, 11);
        Moved = PumpUntil([&] { return fLangInfoMouse->Left() != Left; });
    }
    const bool PassedOn = PumpUntil([&] { return !RecordedMoves.empty(); });
    UnhookWindowsHookEx(MouseHook);
    MouseHook = nullptr;
    UnhookWindowsHookEx(Recorder);
    EXPECT_TRUE(Moved);
    ASSERT_TRUE(PassedOn);
    EXPECT_EQ(fLangInfoMouse->Left(), RecordedMoves.back().x + 20);
}

// The message boxes shown on this thread, each closed as it shows, and how
// many showed while the hook ran.
struct TBoxWatch {
    std::vector<String> Texts;
    int InHook = 0;
    bool HookRunning = false;
};
TBoxWatch* Watch = nullptr;

void CALLBACK CloseMessageBoxes(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Box, LPARAM) -> BOOL {
            wchar_t Class[16] = {};
            if (!IsWindowVisible(Box) || !GetClassNameW(Box, Class, 16) || std::wstring_view(Class) != L"#32770")
                return TRUE;
            wchar_t Text[256] = {};
            GetDlgItemTextW(Box, 0xFFFF, Text, 256);
            Watch->Texts.push_back(Text);
            if (Watch->HookRunning) ++Watch->InHook;
            SendMessageW(Box, WM_COMMAND, IDOK, 0);
            return TRUE;
        },
        0);
}

// An error while a move is handled ends the hook's work at once (the event
// is passed on all the same); the application's own handler reports it
// afterwards, from the main window, once per kind of error however often it
// comes back.
TEST_F(PointerMoves, AnErrorInTheHookIsReportedAfterItOncePerKind) {
    ASSERT_FALSE(Application->OnException) << "the application's own report";
    fMain = Main;
    TFinally NoMain([] { fMain = nullptr; });
    Main->HandleNeeded();
    TBoxWatch Watched;
    Watch = &Watched;
    const UINT_PTR Timer = SetTimer(nullptr, 0, 20, CloseMessageBoxes);
    TFinally Stop([&] {
        KillTimer(nullptr, Timer);
        Watch = nullptr;
    });
    auto Move = [&](HWND Pointed) {
        Watched.HookRunning = true;
        LRESULT Result = -1;
        EXPECT_NO_THROW(Result = MoveTo({500, 400}, Pointed));
        Watched.HookRunning = false;
        return Result;
    };
    for (int I = 0; I < 3; ++I) EXPECT_EQ(Move(Window(9)), 0);  // a window the table does not know
    Platform.WindowAtError = std::make_exception_ptr(EConvertError(L"No window here"));
    for (int I = 0; I < 3; ++I) EXPECT_EQ(Move(Window(1)), 0);
    Platform.WindowAtError = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return Watched.Texts.size() >= 2; }));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Watched.InHook, 0);
    ASSERT_EQ(Watched.Texts.size(), 2u);
    EXPECT_EQ(Watched.Texts[1], L"No window here");
}

// Near the edges of the work area the indicator stays wholly on it.
TEST_F(PointerMoves, TheIndicatorKeepsOnTheWorkArea) {
    Platform.WorkArea = {0, 0, 1280, 984};
    for (const TPoint Pointer : {TPoint{5, 5}, TPoint{1275, 500}, TPoint{600, 983}}) {
        SCOPED_TRACE(Pointer.x);
        MoveTo(Pointer, Window(1));
        const TRect R = fLangInfoMouse->BoundsRect();
        EXPECT_GE(R.left, 0);
        EXPECT_GE(R.top, 0);
        EXPECT_LE(R.right, 1280);
        EXPECT_LE(R.bottom, 984);
    }
}

}  // namespace
