// The update pass over tables of layouts, carets, lock keys and screens:
// the throttle, flags, colours, strips, lamps and the caret tag.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "app/UpdateEngine.h"
#include "app/Startup.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/Gui.h"

namespace {

using UpdateEngine = EngineFixture;

bool Shown(TCustomForm* Form) { return IsWindowVisible(Form->Handle()) != FALSE; }
bool Bold(TControl* Control) { return Control->Font()->Style().Contains(fsBold); }

// Puts Entries ("DE=112233", ...) in place of what List held.
void SetEntries(const std::unique_ptr<TStringList>& List, const std::vector<String>& Entries) {
    List->Clear();
    for (const String& Entry : Entries) List->Add(Entry);
}

}  // namespace

// A pass less than 50 ms after the last one that ran does nothing at all.
TEST_F(UpdateEngine, OnePassRunsPer50Milliseconds) {
    const struct {
        int64_t After;  // ms after the previous step
        uintptr_t Layout;
        const wchar_t* Shows;
    } Steps[] = {{49, 0x04070407, L""}, {1, 0x04070407, L"DE"}, {49, 0x04090409, L"DE"}, {1, 0x04090409, L"EN"}};
    for (const auto& S : Steps) {
        UseLayout(S.Layout);
        Platform.Clock += S.After;
        Main->UpdateIndicators();
        EXPECT_EQ(fLangInfo->L_Lang->Caption(), S.Shows) << "at " << Platform.Clock << " ms";
    }
}

// The desktop indicator changes only with the flag: another language of one
// country keeps it, a country without a flag item too; the mouse indicator
// takes any change of the flag item, and the flag tray icon shows the item.
TEST_F(UpdateEngine, TheFlagChangesOnlyWhenTheCountryDoes) {
    const struct {
        uintptr_t Layout;
        const wchar_t *Desktop, *Hint;
        int32_t DesktopFlag, TrayFlag;
        const wchar_t* Mouse;
        int32_t MouseFlag;
    } Steps[] = {
        {0x04090409, L"EN", L"US", 0, 0, L"EN", 0},   {0x04070407, L"DE", L"DE", 1, 1, L"DE", 1},
        {0x042E042E, L"DE", L"DE", 1, 1, L"DE", 1},    // Upper Sorbian (Germany): the first "de" item
        {0x04190419, L"DE", L"DE", 1, -1, L"RU", -1},  // no flag item for RU
        {0x00020002, L"DE", L"DE", 1, -1, L"RU", -1},  // no country: the pass ends early
        {0x04090409, L"EN", L"US", 0, 0, L"EN", 0},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(testing::Message() << std::hex << S.Layout);
        UseLayout(S.Layout);
        Pass();
        EXPECT_EQ(fLangInfo->L_Lang->Caption(), S.Desktop);
        EXPECT_EQ(fLangInfo->L_Lang->Hint(), S.Hint);
        EXPECT_EQ(fLangInfo->L_Lang->ImageIndex(), S.DesktopFlag);
        EXPECT_EQ(Main->TrayIcon->IconIndex(), S.TrayFlag);
        EXPECT_EQ(fLangInfoMouse->L_Lang->Caption(), S.Mouse);
        EXPECT_EQ(fLangInfoMouse->L_Lang->ImageIndex(), S.MouseFlag);
    }
}

// The flag tray icon shows the program's own icon until a pass knows the
// flag of the layout in use (a first layout without a flag item leaves it
// so); then the flag, and for a country without a flag item no image. The
// lamps show their list's images once shown.
TEST_F(UpdateEngine, TheTrayShowsTheProgramsIconUntilAFlagIsKnown) {
    const int Size = GetSystemMetrics(SM_CXSMICON);
    const auto Shown = [Size](const TTrayIcon* Icon) { return TakeIconPixels(Icon->CopyShownIcon(), Size); };
    const auto Own = TakeIconPixels(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, Size, Size, 0)), Size);
    ASSERT_FALSE(Own.empty()) << "the tests have the program's icon";
    ASSERT_NE(Own, TakeIconPixels(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)), Size));
    const auto Flag = [&](int32_t Index) {
        return TakeIconPixels(ImageList_GetIcon(DM->IL_Flag16->Handle(), Index, ILD_NORMAL), Size);
    };

    EXPECT_EQ(Shown(Main->TrayIcon), Own) << "before the first pass";
    UseLayout(0x04190419);  // no flag item for RU
    Pass();
    EXPECT_EQ(Shown(Main->TrayIcon), Own) << "no flag known yet";
    UseLayout(0x04070407);
    Pass();
    EXPECT_EQ(Shown(Main->TrayIcon), Flag(1));
    UseLayout(0x04190419);
    Pass();
    EXPECT_EQ(Shown(Main->TrayIcon), std::vector<uint32_t>{});
    UseLayout(0x04090409);
    Pass();
    EXPECT_EQ(Shown(Main->TrayIcon), Flag(0)) << "the first item, which the list starts at";

    Main->TrayIcon_CAPS->SetVisible(true);
    Pass();
    EXPECT_EQ(Shown(Main->TrayIcon_CAPS),
              TakeIconPixels(ImageList_GetIcon(DM->IL_Tray_A->Handle(), 0, ILD_NORMAL), Size));
    Main->TrayIcon_CAPS->SetVisible(false);
}

// A layout without a country ends the pass before the lamps and strips.
TEST_F(UpdateEngine, ALayoutWithoutACountryLeavesLampsAndStripsAsTheyWere) {
    Pass();
    const TColor Lamp = fLangInfo->Panel_CapsInd->Color();
    UseLayout(0x00020002);
    Platform.Caps = 1;
    Settings().IsShowWorkareaBorder = true;
    Pass();
    EXPECT_EQ(fLangInfo->Panel_CapsInd->Color(), Lamp);
    EXPECT_FALSE(WorkareaBorders[0]->Visible());
    Layouts.Foreground = nullptr;  // no foreground window: the same
    Pass();
    EXPECT_EQ(fLangInfo->Panel_CapsInd->Color(), Lamp);
}

// A pass's colours: the per-language lists given and the form and font
// colours expected.
struct TColourCase {
    const char* What;
    bool ByLang;
    std::vector<String> Background, Font;
    TColor FormColor, FontColor;
};

// Colours by language: the country's entry, else that of "US", else the
// tooltip colour; a malformed entry counts as none and raises nothing.
// Without colours by language the single colours hold.
TEST_F(UpdateEngine, DesktopColoursFollowTheLanguageWhenAsked) {
    const TColor Tooltip = static_cast<TColor>(0xFF000018);
    const TColourCase Cases[] = {
        {"single colours", false, {L"DE=112233"}, {L"DE=445566"}, 0xCC6600, 0xFFFFFF},
        {"own entry", true, {L"US=AAAAAA", L"DE=112233"}, {L"DE=445566"}, 0x332211, 0x665544},
        {"US entry", true, {L"US=AAAAAA"}, {L"US=BBBBBB"}, 0xAAAAAA, 0xBBBBBB},
        {"no entry", true, {}, {}, Tooltip, Tooltip},
        {"malformed own entry", true, {L"DE=zz1122", L"US=AAAAAA"}, {L"DE=#"}, 0xAAAAAA, Tooltip},
    };
    UseLayout(0x04070407);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Settings().IsColorsByLang = C.ByLang;
        SetEntries(Settings().SL_Lang_Color_Background, C.Background);
        SetEntries(Settings().SL_Lang_Color_Font, C.Font);
        ASSERT_NO_THROW(Pass());
        EXPECT_EQ(fLangInfo->Color(), C.FormColor);
        EXPECT_EQ(fLangInfo->Panel_Caps_Nums->Color(), C.FormColor);
        EXPECT_EQ(fLangInfo->PanelR->Color(), C.FormColor);
        for (TControl* Label : std::initializer_list<TControl*>{fLangInfo->L_CAPS, fLangInfo->L_NUM, fLangInfo->L_Lang})
            EXPECT_EQ(Label->Font()->Color(), C.FontColor);
    }
}

// The mouse indicator's font colour has no "US" fallback: without an entry
// of the country's own the font colours stay as they were.
TEST_F(UpdateEngine, MouseColoursFollowTheLanguageWhenAsked) {
    const TColor Before = 0x010203;
    const TColourCase Cases[] = {
        {"single colours", false, {L"DE=112233"}, {L"DE=445566"}, 0xE1FFFF, 0x000000},
        {"own entry", true, {L"DE=112233"}, {L"DE=445566"}, 0x332211, 0x665544},
        {"US entries", true, {L"US=AAAAAA"}, {L"US=BBBBBB"}, 0xAAAAAA, Before},
        {"malformed own entry", true, {L"DE=xyz"}, {L"DE=xyz"}, static_cast<TColor>(0xFF000018), Before},
    };
    UseLayout(0x04070407);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        fLangInfoMouse->L_CAPS->Font()->SetColor(Before);
        Settings().MouseIndicator_IsColorsByLang = C.ByLang;
        SetEntries(Settings().MouseIndicator_SL_Lang_Color_Background, C.Background);
        SetEntries(Settings().MouseIndicator_SL_Lang_Color_Font, C.Font);
        ASSERT_NO_THROW(Pass());
        EXPECT_EQ(fLangInfoMouse->Color(), C.FormColor);
        for (TControl* Label :
             std::initializer_list<TControl*>{fLangInfoMouse->L_CAPS, fLangInfoMouse->L_NUM, fLangInfoMouse->L_Lang,
                                              fLangInfoMouse->L_WindowClass, fLangInfoMouse->L_AppName})
            EXPECT_EQ(Label->Font()->Color(), C.FontColor);
    }
}

// The strips lie along the inside of the work area and of the taskbar, as
// thick as the border width says, in the country's colour (green without an
// entry of its own, whatever "US" has); the taskbar strips hide when there
// is no taskbar, whatever the switches say.
TEST_F(UpdateEngine, StripsLieOnTheWorkAreaAndTheTaskbar) {
    Settings().DesktopBorderWidth = 3;
    Settings().IsShowWorkareaBorder = true;
    Settings().IsShowTaskbarBorder = true;
    Settings().ShowWorkareaBorder_T = false;
    Settings().SL_Lang_DesktopBorder_Color->Add(L"US=FF0000");
    Settings().SL_Lang_DesktopBorder_Color->Add(L"RU=0000FF");
    Platform.WorkArea = {100, 0, 1380, 984};
    const int32_t B = ScaleByDpi(3);
    const struct {
        const char* What;
        uintptr_t Layout;
        bool HasTaskbar;
        TColor Color;
        TRect Work[4], Bar[4];
        bool BarShown;
    } Cases[] = {
        {"taskbar below",
         0x04190419,
         true,
         0xFF0000,
         {{100, 0, 100 + B, 984}, {1380 - B, 0, 1380, 984}, {100, 0, 1380, B}, {100, 984 - B, 1380, 984}},
         {{100, 984, 100 + B, 1024},
          {1380 - B, 984, 1380, 1024},
          {100, 984, 1380, 984 + B},
          {100, 1024 - B, 1380, 1024}},
         true},
        {"no taskbar, no entry",
         0x04070407,
         false,
         0x00FF00,
         {{100, 0, 100 + B, 984}, {1380 - B, 0, 1380, 984}, {100, 0, 1380, B}, {100, 984 - B, 1380, 984}},
         {},
         false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        UseLayout(C.Layout);
        Platform.HasTaskbar = C.HasTaskbar;
        Platform.Taskbar = {100, 984, 1380, 1024};
        Pass();
        for (int Side = 0; Side < 4; ++Side) {
            const TRect Work = WorkareaBorders[Side]->BoundsRect();
            EXPECT_TRUE(EqualRect(&Work, &C.Work[Side])) << "work-area side " << Side;
            EXPECT_EQ(WorkareaBorders[Side]->Visible(), Side != 2) << "work-area side " << Side;
            EXPECT_EQ(WorkareaBorders[Side]->Color(), C.Color);
            EXPECT_EQ(TaskbarBorders[Side]->Visible(), C.BarShown) << "taskbar side " << Side;
            if (!C.BarShown) continue;
            const TRect Bar = TaskbarBorders[Side]->BoundsRect();
            EXPECT_TRUE(EqualRect(&Bar, &C.Bar[Side])) << "taskbar side " << Side;
            EXPECT_EQ(TaskbarBorders[Side]->Color(), C.Color);
        }
    }
}

// The work area and the taskbar's rectangle, each a request to the window
// system, are read only by a pass that shows their strips; switched on, the
// strips lie on them at the next pass.
TEST_F(UpdateEngine, TheWorkAreaAndTheTaskbarAreAskedForOnlyWhileTheirStripsShow) {
    Platform.HasTaskbar = true;
    Platform.Taskbar = {0, 984, 1280, 1024};
    Platform.WorkArea = {0, 0, 1280, 984};
    const struct {
        const char* What;
        bool TSettings::*Switch;
        int32_t TTablePlatform::*Asked;
        TfDesktopBorder* const (&Strips)[4];
        int32_t Bottom;
    } Sets[] = {
        {"work-area strips", &TSettings::IsShowWorkareaBorder, &TTablePlatform::WorkAreaAsked, WorkareaBorders, 984},
        {"taskbar strips", &TSettings::IsShowTaskbarBorder, &TTablePlatform::TaskbarAsked, TaskbarBorders, 1024},
    };
    for (const auto& Set : Sets) {
        Settings().IsShowWorkareaBorder = Settings().IsShowTaskbarBorder = false;
        for (const bool Shown : {false, true, false}) {
            SCOPED_TRACE(testing::Message() << Set.What << (Shown ? " on" : " off"));
            Settings().*Set.Switch = Shown;
            Platform.*Set.Asked = 0;
            Pass();
            EXPECT_EQ(Platform.*Set.Asked, Shown ? 1 : 0);
            EXPECT_EQ(Set.Strips[3]->Visible(), Shown);
            if (Shown) {
                EXPECT_EQ(Set.Strips[3]->Top(), Set.Bottom - Set.Strips[3]->Height());
            }
        }
    }
}

// Strips switched on appear without taking the activation from the window
// the user works in.
TEST_F(UpdateEngine, StripsShowWithoutTakingTheActivation) {
    Pass();
    ASSERT_FALSE(IsWindowVisible(WorkareaBorders[0]->Handle()));
    const HWND Prior = GetForegroundWindow();
    TForm Work(nullptr);
    Work.Show();
    SetForegroundWindow(Work.Handle());
    ASSERT_EQ(GetForegroundWindow(), Work.Handle());
    Settings().IsShowWorkareaBorder = true;
    Pass();
    for (TfDesktopBorder* Strip : WorkareaBorders) EXPECT_TRUE(IsWindowVisible(Strip->Handle()));
    EXPECT_EQ(GetForegroundWindow(), Work.Handle());
    EXPECT_EQ(GetActiveWindow(), Work.Handle());
    // The foreground goes back, so that later programs start as before.
    Work.Hide();
    if (Prior) SetForegroundWindow(Prior);
}

// Whether Upper stands above Lower in the z-order.
bool StandsAbove(HWND Upper, HWND Lower) {
    for (HWND Window = GetWindow(Lower, GW_HWNDPREV); Window; Window = GetWindow(Window, GW_HWNDPREV))
        if (Window == Upper) return true;
    return false;
}

// A window of another program that came above the strips is passed over by
// them again on the next pass, only by the strips of the sets that are on; a
// hidden one too, so that later passes find no window to ask about above
// them. A window of the program's own is left above them.
TEST_F(UpdateEngine, StripsComeBackAboveOtherProgramsWindows) {
    const DWORD OwnId = OwnProcessId;
    const struct {
        const char* What;
        bool OtherProgram, TaskbarStrips;
        DWORD Shown;
    } Cases[] = {
        {"another program's window, both sets on", true, true, WS_VISIBLE},
        {"another program's window, taskbar strips off", true, false, WS_VISIBLE},
        {"another program's hidden window", true, true, 0},
        {"a window of its own", false, true, WS_VISIBLE},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Settings().IsShowWorkareaBorder = true;
        Settings().IsShowTaskbarBorder = C.TaskbarStrips;
        Platform.HasTaskbar = true;
        Platform.Taskbar = {0, 984, 1280, 1024};
        Pass();
        const HWND Intruder = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | C.Shown, 0,
                                              0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(Intruder, nullptr);
        SetWindowPos(Intruder, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The owner of windows is told by process id: another id makes the
        // window another program's.
        OwnProcessId = C.OtherProgram ? OwnId + 4 : OwnId;
        Pass();
        OwnProcessId = OwnId;
        for (int Side = 0; Side < 4; ++Side) {
            EXPECT_EQ(StandsAbove(WorkareaBorders[Side]->Handle(), Intruder), C.OtherProgram) << "work-area " << Side;
            EXPECT_EQ(StandsAbove(TaskbarBorders[Side]->Handle(), Intruder), C.OtherProgram && C.TaskbarStrips)
                << "taskbar " << Side;
        }
        DestroyWindow(Intruder);
    }
}

// The lamps and lock labels follow the locks; a shown lamp tray icon shows
// item 0 for the lock off and the mode's item for it on; a hidden one is
// not touched.
TEST_F(UpdateEngine, LampsAndTrayItemsFollowTheLocksAndModes) {
    const struct {
        BYTE Caps, Num;
        bool ShowCaps, ShowNum;
        int32_t CapsMode, NumMode;
        int32_t CapsItem, NumItem;
    } Cases[] = {
        {1, 0, true, true, 1, 4, 2, 0},
        {0, 1, true, true, 1, 4, 0, 5},
        {0x80, 1, true, true, 6, 0, 7, 1},  // held down counts as on
        {1, 1, false, true, 3, 2, 7, 3},    // the hidden Caps Lock icon keeps its item
    };
    fLangInfo->LedOnColor = 0x00FF00;
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << int(C.Caps) << " " << int(C.Num) << " " << C.CapsMode << " " << C.NumMode);
        Platform.Caps = C.Caps;
        Platform.Num = C.Num;
        Settings().SystemTrayIndicator_IsShowCapsLockIndicator = C.ShowCaps;
        Settings().SystemTrayIndicator_IsShowNumLockIndicator = C.ShowNum;
        Settings().SystemTrayIndicator_CapsLockIndicatorMode = C.CapsMode;
        Settings().SystemTrayIndicator_NumLockIndicatorMode = C.NumMode;
        Pass();
        EXPECT_EQ(Main->TrayIcon_CAPS->Visible(), C.ShowCaps);
        EXPECT_EQ(Main->TrayIcon_NumLock->Visible(), C.ShowNum);
        EXPECT_EQ(Main->TrayIcon_CAPS->IconIndex(), C.CapsItem);
        EXPECT_EQ(Main->TrayIcon_NumLock->IconIndex(), C.NumItem);
        const struct {
            bool On;
            TLabel *Desktop, *Mouse, *Caret;
            TPanel *DesktopLamp, *MouseLamp;
        } Locks[] = {
            {C.Caps != 0, fLangInfo->L_CAPS, fLangInfoMouse->L_CAPS, fLangInfoCaret->L_CAPS, fLangInfo->Panel_CapsInd,
             fLangInfoMouse->Panel_CapsInd},
            {C.Num != 0, fLangInfo->L_NUM, fLangInfoMouse->L_NUM, fLangInfoCaret->L_NUM, fLangInfo->Panel_NumInd,
             fLangInfoMouse->Panel_NumInd},
        };
        for (const auto& L : Locks) {
            EXPECT_EQ(Bold(L.Desktop), L.On);
            EXPECT_EQ(Bold(L.Mouse), L.On);
            EXPECT_EQ(Bold(L.Caret), L.On);
            EXPECT_EQ(L.Caret->Font()->Color(), L.On ? 0x000000 : 0x808080);
            EXPECT_EQ(L.DesktopLamp->Color(), L.On ? fLangInfo->LedOnColor : fLangInfo->LedOffColor);
            EXPECT_EQ(L.MouseLamp->Color(), L.On ? fLangInfoMouse->LedOnColor : fLangInfoMouse->LedOffColor);
        }
    }
}

// The lamps take the settings' lamp colours.
TEST_F(UpdateEngine, TheDesktopLampsTakeTheSettingsColours) {
    Settings().Color_Led_On = 0x123456;
    Settings().Color_Led_Off = 0x654321;
    Platform.Caps = 1;
    Pass();
    EXPECT_EQ(fLangInfo->Panel_CapsInd->Color(), 0x123456);
    EXPECT_EQ(fLangInfo->Panel_NumInd->Color(), 0x654321);
}

// A lock change shows the caret tag, unless the caret indicator is off.
TEST_F(UpdateEngine, ALockChangeShowsTheCaretTagOnlyWhenItIsOn) {
    for (bool CaretOn : {true, false}) {
        SCOPED_TRACE(CaretOn);
        Settings().CaretIndicator_IsShow = true;
        Pass();
        SetOverlayShown(fLangInfoCaret, false);
        Settings().CaretIndicator_IsShow = CaretOn;
        Platform.Caps = Platform.Caps ? 0 : 1;
        Pass();
        EXPECT_EQ(Shown(fLangInfoCaret), CaretOn);
    }
}

namespace {

// A caret in the foreground window at Point on the screen.
void PutCaret(TTablePlatform& Platform, TPoint Point) {
    Platform.CaretWindow = Window(77);
    Platform.ClientOrigin = {Point.x - 5, Point.y - 7};
    Platform.CaretInClient = {5, 7};
}

}  // namespace

// The foreground thread's GUI information and the key states are a request
// to the window system each: a pass asks once for each, finds the foreground
// window as the active window of that information without asking for it
// apart, and its layout and caret steps share the answers. The layout is
// that of the thread whose window has the focus.
TEST_F(UpdateEngine, APassAsksEachQuestionOnce) {
    Settings().CaretIndicator_IsShow = true;
    PutCaret(Platform, {300, 200});
    Layouts.Threads[Window(77)] = 20;  // the focused caret window's own thread
    Layouts.ThreadLayouts[20] = Layout(0x04070407);
    Layouts.ForegroundAsked = Layouts.FocusAsked = Platform.GUIInfoAsked = Platform.KeysAsked = 0;
    Pass();
    EXPECT_EQ(fLangInfo->L_Lang->Caption(), L"DE");
    EXPECT_EQ(LastCaretPos.x, 300);
    EXPECT_EQ(LastCaretPos.y, 200);
    EXPECT_EQ(Layouts.ForegroundAsked, 0);
    EXPECT_EQ(Layouts.FocusAsked, 0);
    EXPECT_EQ(Platform.GUIInfoAsked, 1);
    EXPECT_EQ(Platform.GUIInfoThread, 0u);
    EXPECT_EQ(Platform.KeysAsked, 1);
}

// A window keeps its thread for its life, and for another program's window
// the question is a request; a locale keeps its names, each a look-up in the
// system's locale data. A pass asks for the threads of the foreground and
// the focus window only when they are other windows than the last pass
// found, and for the codes of a layout's locale only when it is another
// locale. A new window's or layout's language still shows on the pass that
// finds it.
TEST_F(UpdateEngine, APassAsksOnlyAboutNewWindowsAndLocales) {
    PutCaret(Platform, {300, 200});
    Layouts.Threads[Window(77)] = 10;
    Layouts.Threads[Window(2)] = 20;
    Layouts.Threads[Window(78)] = 20;
    Layouts.ThreadLayouts[20] = Layout(0x04070407);
    const struct {
        const char* What;
        uintptr_t Foreground, Focus, Layout;
        int32_t ThreadsAsked, NamesAsked;
        const wchar_t* Shows;
    } Steps[] = {
        {"the first pass", 1, 77, 0x04090409, 2, 2, L"EN"},
        {"nothing changed", 1, 77, 0x04090409, 0, 0, L"EN"},
        {"the focus moved to another thread's window", 1, 78, 0x04090409, 1, 2, L"DE"},
        {"nothing changed again", 1, 78, 0x04090409, 0, 0, L"DE"},
        {"another foreground window", 2, 78, 0x04090409, 1, 0, L"DE"},
        {"the first windows back", 1, 77, 0x04090409, 2, 2, L"EN"},
        {"the layout switched", 1, 77, 0x04070407, 0, 2, L"DE"},
        {"and back", 1, 77, 0x04090409, 0, 2, L"EN"},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Layouts.Foreground = Window(Step.Foreground);
        Platform.CaretWindow = Window(Step.Focus);
        Layouts.ThreadLayouts[10] = Layout(Step.Layout);
        Layouts.ThreadAsked = Layouts.LocaleAsked = 0;
        Pass();
        EXPECT_EQ(Layouts.ThreadAsked, Step.ThreadsAsked);
        EXPECT_EQ(Layouts.LocaleAsked, Step.NamesAsked);
        EXPECT_EQ(fLangInfoMouse->L_Lang->Caption(), Step.Shows);
    }
}

// With a window of the program's own thread in the foreground or another
// thread's, the lamps follow the locks on the same pass.
TEST_F(UpdateEngine, TheLampsFollowTheLocksWhicheverThreadHasTheKeyboard) {
    Layouts.Threads[Window(2)] = GetCurrentThreadId();
    Layouts.ThreadLayouts[GetCurrentThreadId()] = Layout(0x04090409);
    const struct {
        uintptr_t Foreground;
        BYTE Caps;
    } Steps[] = {{1, 1}, {2, 0}, {2, 1}, {1, 0}};
    for (const auto& Step : Steps) {
        SCOPED_TRACE(testing::Message() << "foreground window " << Step.Foreground << ", Caps Lock " << int(Step.Caps));
        Layouts.Foreground = Window(Step.Foreground);
        Platform.Caps = Step.Caps;
        Pass();
        EXPECT_EQ(Bold(fLangInfo->L_CAPS), Step.Caps != 0);
    }
}

// The tag stands beside the caret on the side the settings name, ten design
// pixels off; another side leaves it where it stood.
TEST_F(UpdateEngine, TheCaretTagStandsBesideTheCaret) {
    const int32_t G = ScaleByDpi(10);
    const TPoint Caret{400, 300};
    const int32_t W = fLangInfoCaret->L_NUM->Left() + fLangInfoCaret->L_NUM->Width() + ScaleByDpi(4);
    const int32_t H = fLangInfoCaret->Height();
    const struct {
        int32_t Side;
        TPoint At;
    } Cases[] = {
        {0, {Caret.x - W - G, Caret.y - H - G}},
        {1, {Caret.x + G, Caret.y - H - G}},
        {2, {Caret.x - W - G, Caret.y + H + G}},
        {3, {Caret.x + G, Caret.y + H + G}},
        {7, {33, 44}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Side);
        fLangInfoCaret->SetBounds(33, 44, fLangInfoCaret->Width(), H);
        Settings().CaretIndicator_Positon = C.Side;
        PutCaret(Platform, {1, 1});  // moved away first, so that the next place is a move
        Pass();
        SetOverlayShown(fLangInfoCaret, false);
        fLangInfoCaret->SetBounds(33, 44, fLangInfoCaret->Width(), H);
        PutCaret(Platform, Caret);
        Pass();
        EXPECT_EQ(fLangInfoCaret->Left(), C.At.x);
        EXPECT_EQ(fLangInfoCaret->Top(), C.At.y);
        EXPECT_EQ(fLangInfoCaret->Width(), W);
        EXPECT_TRUE(Shown(fLangInfoCaret));
        EXPECT_EQ(fLangInfoCaret->ShownAt, Platform.Clock);
    }
}

// Beside a caret near an edge of the work area the tag stays wholly on it.
TEST_F(UpdateEngine, TheCaretTagKeepsOnTheWorkArea) {
    Platform.WorkArea = {0, 0, 1280, 984};
    const struct {
        int32_t Side;
        TPoint Caret;
    } Cases[] = {{2, {30, 500}}, {0, {30, 5}}, {3, {1275, 980}}, {1, {1275, 5}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Side);
        Settings().CaretIndicator_Positon = C.Side;
        PutCaret(Platform, {640, 500});  // moved away first, so that the next place is a move
        Pass();
        PutCaret(Platform, C.Caret);
        Pass();
        const TRect R = fLangInfoCaret->BoundsRect();
        EXPECT_GE(R.left, 0);
        EXPECT_GE(R.top, 0);
        EXPECT_LE(R.right, 1280);
        EXPECT_LE(R.bottom, 984);
    }
}

// A caret on an axis neither moves nor shows the tag; the accessibility
// caret's place wins over the thread's caret.
TEST_F(UpdateEngine, TheCaretTagFollowsOnlyCaretsOffTheAxes) {
    Pass();  // the first lock states shown
    Pass();  // and the first language
    const struct {
        const char* What;
        TPoint Caret;
        bool Object;
        TPoint ObjectAt;
        bool Moves;
        int32_t Left;
    } Cases[] = {
        {"on the y axis", {0, 250}, false, {}, false, 50},
        {"on the x axis", {250, 0}, false, {}, false, 50},
        {"off the axes", {250, 250}, false, {}, true, 250 + ScaleByDpi(10)},
        {"accessibility caret", {250, 250}, true, {600, 500}, true, 600 + ScaleByDpi(10)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        SetOverlayShown(fLangInfoCaret, false);
        fLangInfoCaret->SetLeft(50);
        PutCaret(Platform, C.Caret);
        Platform.HasCaretObject = C.Object;
        Platform.CaretObject = C.ObjectAt;
        Pass();
        EXPECT_EQ(Shown(fLangInfoCaret), C.Moves);
        EXPECT_EQ(fLangInfoCaret->Left(), C.Left);
    }
}

// The caret object of a window of the program's own thread is the system's
// standard one, at the caret the thread's information names: a pass does not
// ask for it, and the tag stands beside that caret. Another thread's window
// is asked about its object, whose place wins.
TEST_F(UpdateEngine, OnlyAnotherThreadsWindowIsAskedForItsCaretObject) {
    Layouts.ThreadLayouts[GetCurrentThreadId()] = Layout(0x04090409);
    Pass();  // the first lock states shown
    Pass();  // and the first language
    Platform.HasCaretObject = true;
    const struct {
        const char* What;
        uintptr_t Focus;
        DWORD Thread;
        TPoint Caret, Object;
        int32_t Asked, Left;
    } Cases[] = {
        {"this thread's window", 80, GetCurrentThreadId(), {250, 250}, {600, 500}, 0, 250 + ScaleByDpi(10)},
        {"another thread's window", 81, 20, {300, 300}, {700, 500}, 1, 700 + ScaleByDpi(10)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        PutCaret(Platform, C.Caret);
        Platform.CaretWindow = Window(C.Focus);
        Layouts.Threads[Window(C.Focus)] = C.Thread;
        Layouts.ThreadLayouts[C.Thread] = Layout(0x04090409);
        Platform.CaretObject = C.Object;
        Platform.CaretObjectAsked = 0;
        Pass();
        EXPECT_EQ(Platform.CaretObjectAsked, C.Asked);
        EXPECT_TRUE(Shown(fLangInfoCaret));
        EXPECT_EQ(fLangInfoCaret->Left(), C.Left);
    }
}

// With auto-hide the tag hides once the caret has stood still longer than
// the auto-hide time since the tag showed; without, it stays; the caret
// indicator switched off hides it at once.
TEST_F(UpdateEngine, TheCaretTagHidesAfterTheCaretStoodStill) {
    const struct {
        bool AutoHide;
        int64_t Still;  // ms after the showing pass
        bool Shown;
    } Cases[] = {{true, 3000, true}, {true, 3050, false}, {false, 10000, true}};
    Settings().CaretIndicator_AutoHideSec = 3;
    int32_t X = 100;
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.AutoHide << " " << C.Still);
        Settings().CaretIndicator_IsAutoHide = C.AutoHide;
        PutCaret(Platform, {X += 10, 100});
        Pass();
        ASSERT_TRUE(Shown(fLangInfoCaret));
        EXPECT_EQ(fLangInfoCaret->TimerAutoHide->Enabled(), C.AutoHide);
        EXPECT_EQ(fLangInfoCaret->TimerAutoHide->Interval(), 3000u);
        Platform.Clock += C.Still - 50;
        Pass();
        EXPECT_EQ(Shown(fLangInfoCaret), C.Shown);
    }
    Settings().CaretIndicator_IsShow = false;
    PutCaret(Platform, {X += 10, 100});
    Pass();
    EXPECT_FALSE(Shown(fLangInfoCaret));
}

// A layout switch shows the tag one pass after the desktop indicator took
// it; a second language of one country does not show it.
TEST_F(UpdateEngine, ALayoutSwitchShowsTheCaretTagOnePassLater) {
    Pass();
    Pass();
    const struct {
        uintptr_t Layout;
        bool FirstPass, SecondPass;
    } Cases[] = {{0x04070407, false, true}, {0x042E042E, false, false}, {0x04090409, false, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << std::hex << C.Layout);
        SetOverlayShown(fLangInfoCaret, false);
        UseLayout(C.Layout);
        Pass();
        EXPECT_EQ(Shown(fLangInfoCaret), C.FirstPass);
        Pass();
        EXPECT_EQ(Shown(fLangInfoCaret), C.SecondPass);
        EXPECT_EQ(fLangInfoCaret->FlagIndex, fLangInfo->L_Lang->ImageIndex());
    }
}

// The desktop indicator is laid out for what it shows: its frame as thick
// as the border width, clock and date after the language, and as wide as
// its parts.
TEST_F(UpdateEngine, TheDesktopIndicatorFitsWhatItShows) {
    const struct { bool Time, Date; } Cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    Settings().BorderWidth = 4;
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Time << C.Date);
        Settings().IsShowTime = C.Time;
        Settings().IsShowDate = C.Date;
        Pass();
        TfLangInfo& F = *fLangInfo;
        const int32_t B = ScaleByDpi(4), LangRight = F.L_Lang->Left() + F.L_Lang->Width();
        EXPECT_EQ(F.PanelBorderT->Height(), B);
        EXPECT_EQ(F.PanelBorderL->Width(), B);
        EXPECT_EQ(F.L_Lang->Top(), B);
        EXPECT_EQ(F.L_Lang->Height(), F.Height() - 2 * B);
        EXPECT_EQ(F.Panel_Time->Visible(), C.Time);
        EXPECT_EQ(F.Panel_Date->Visible(), C.Date);
        if (C.Time) {
            EXPECT_EQ(F.Panel_Time->Left(), LangRight + ScaleByDpi(4));
        }
        if (C.Date) {
            EXPECT_EQ(F.Panel_Date->Left(),
                      C.Time ? F.Panel_Time->Left() + F.Panel_Time->Width() : LangRight + ScaleByDpi(4));
        }
        EXPECT_EQ(F.Width(), LangRight + (C.Time ? F.Panel_Time->Width() : 0) + (C.Date ? F.Panel_Date->Width() : 0) +
                                 (C.Time || C.Date ? ScaleByDpi(10) : 0) + F.PanelR->Width());
    }
}

// The previews mirror their indicators once they exist, the desktop one
// only while the settings window shows.
TEST_F(UpdateEngine, ThePreviewsMirrorTheirIndicators) {
    Pass();  // without previews
    // Made as the settings window's first show makes them, owned by it.
    TfLangInfo& DesktopPreview = *(fLangInfoPreview = new TfLangInfo(Main));
    TfLangInfoMouse& MousePreview = *(fLangInfoMousePreview = new TfLangInfoMouse(Main));
    DesktopPreview.AfterConstruction();
    MousePreview.AfterConstruction();
    DesktopPreview.Show();
    MousePreview.Show();
    Pass();  // the settings window hidden: the desktop preview is left alone
    EXPECT_EQ(DesktopPreview.L_Lang->Caption(), L"");
    Main->Show();
    UseLayout(0x04070407);
    Platform.Caps = 1;
    Settings().IsColorsByLang = true;
    Settings().SL_Lang_Color_Background->Add(L"DE=102030");
    Pass();
    EXPECT_EQ(DesktopPreview.L_Lang->Caption(), L"DE");
    EXPECT_EQ(DesktopPreview.L_Lang->ImageIndex(), 1);
    EXPECT_EQ(DesktopPreview.Color(), 0x302010);
    EXPECT_TRUE(Bold(DesktopPreview.L_CAPS));
    EXPECT_EQ(DesktopPreview.Panel_CapsInd->Color(), DesktopPreview.LedOnColor);
    EXPECT_EQ(DesktopPreview.Width(), fLangInfo->Width());
    EXPECT_EQ(MousePreview.L_Lang->Caption(), L"DE");
    EXPECT_EQ(MousePreview.Color(), fLangInfoMouse->Color());
    EXPECT_EQ(MousePreview.Height(), ScaleByDpi(40));
    FreeAndNil(fLangInfoPreview);
    FreeAndNil(fLangInfoMousePreview);
}

// The caret of this thread's focused edit control, as the system gives it.
TEST(CaretUnderWine, TheCaretComesFromTheFocusedEditControl) {
    HWND Top = CreateWindowExW(0, L"STATIC", L"caret", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 100, nullptr,
                               nullptr, nullptr, nullptr);
    HWND Edit =
        CreateWindowExW(0, L"EDIT", L"abc", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, Top, nullptr, nullptr, nullptr);
    SetForegroundWindow(Top);
    SetFocus(Edit);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Top && GetFocus() == Edit; }));
    SendMessageW(Edit, EM_SETSEL, 2, 2);
    POINT Expected{};
    GetCaretPos(&Expected);
    ClientToScreen(Edit, &Expected);
    TPoint Pos{};
    EXPECT_TRUE(GetCaretScreenPos(Pos));
    EXPECT_EQ(Pos.x, Expected.x);
    EXPECT_EQ(Pos.y, Expected.y);
    EXPECT_GT(Pos.x, 100);
    DestroyWindow(Top);
}

TEST(CaretUnderWine, TheAccessibilityCaretObjectGivesItsPlace) {
    HWND Edit = CreateWindowExW(0, L"EDIT", L"abc", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 60, nullptr,
                                nullptr, nullptr, nullptr);
    SetFocus(Edit);
    TPoint Pos{};
    const bool Located = IndicatorPlatform().CaretObjectPos(Edit, Pos);
    DestroyWindow(Edit);
    if (!Located)
        GTEST_SKIP() << "AccessibleObjectFromWindow(OBJID_CARET) is not implemented here (E_NOTIMPL under Wine)";
    EXPECT_GT(Pos.x, 100);
}

// Once the indicators show what a pass would set, a pass repaints nothing.
TEST_F(UpdateEngine, APassThatChangesNothingRepaintsNothing) {
    fLangInfo->Show();
    fLangInfoMouse->Show();
    Settings().IsShowWorkareaBorder = true;
    Pass();
    Pass();
    PumpUntil([] { return WindowsAwaitingPaint() == 0; });
    ASSERT_EQ(WindowsAwaitingPaint(), 0);
    Pass();
    EXPECT_EQ(WindowsAwaitingPaint(), 0);
    // The right frame stays at the right edge, outside the button panel.
    EXPECT_EQ(fLangInfo->PanelBorderR->Left() + fLangInfo->PanelBorderR->Width(), fLangInfo->ClientWidth());
    EXPECT_GT(fLangInfo->PanelBorderR->Left(), fLangInfo->PanelR->Left());
}
