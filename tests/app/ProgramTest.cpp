// Norvane.exe as a whole: started as a process, found by its main window,
// closed with WM_CLOSE; and the flag pictures among its resources.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "frame/PngImage.h"
#include "frame/SysUtils.h"
#include "tests/support/Gui.h"
#include "tests/support/TempFolder.h"
#include "tests/app/NorvaneProcess.h"
#include "tests/app/Screenshot.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace NorvaneTest;

namespace {

// Points the user's roaming application-data folder somewhere else while it
// lives, so that a non-portable start touches no real profile.
class RedirectedAppData {
public:
    explicit RedirectedAppData(const fs::path& Folder) {
        RegCreateKeyExW(HKEY_CURRENT_USER, ShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr);
        DWORD Size = sizeof(Saved);
        HadValue = RegQueryValueExW(Key, L"AppData", nullptr, &SavedType, reinterpret_cast<BYTE*>(Saved), &Size) ==
                   ERROR_SUCCESS;
        const String Value = Folder.wstring();
        RegSetValueExW(Key, L"AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(Value.c_str()),
                       static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
    }
    ~RedirectedAppData() {
        if (HadValue)
            RegSetValueExW(Key, L"AppData", 0, SavedType, reinterpret_cast<const BYTE*>(Saved),
                           static_cast<DWORD>((wcslen(Saved) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(Key, L"AppData");
        RegCloseKey(Key);
    }

private:
    static constexpr const wchar_t* ShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY Key = nullptr;
    bool HadValue = false;
    DWORD SavedType = REG_EXPAND_SZ;
    wchar_t Saved[MAX_PATH * 2] = {};
};

void CloseAndExpectCleanExit(const NorvaneProcess& Norvane, HWND Main) {
    PostMessageW(Main, WM_CLOSE, 0, 0);
    EXPECT_EQ(Norvane.WaitForExit(), 0u);
}

// Whether Process has loaded the DLL Name (compared without case).
bool HasLoaded(HANDLE Process, const wchar_t* Name) {
    HMODULE Modules[512];
    DWORD Bytes = 0;
    if (!EnumProcessModulesEx(Process, Modules, sizeof(Modules), &Bytes, LIST_MODULES_ALL)) return false;
    for (DWORD I = 0; I < std::min<DWORD>(Bytes, sizeof(Modules)) / sizeof(HMODULE); ++I) {
        wchar_t Loaded[MAX_PATH] = {};
        if (GetModuleBaseNameW(Process, Modules[I], Loaded, MAX_PATH) && _wcsicmp(Loaded, Name) == 0) return true;
    }
    return false;
}

// Norvane.exe started portable and left for a few passes of the idle
// program once its main window shows.
struct TIdleProgram {
    TTempFolder Folder;
    NorvaneProcess Norvane{PortableCopy(Folder, true)};
    HWND Main = Norvane.WaitForMainWindow();
    TIdleProgram() {
        if (Main) std::this_thread::sleep_for(1s);
    }
};

}  // namespace

TEST(Program, StartsWithItsMainWindowAndEndsCleanlyOnClose) {
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, true));
    ASSERT_TRUE(Norvane.Started);
    HWND Main = Norvane.WaitForMainWindow();
    ASSERT_TRUE(Main) << "no main window shown";
    CloseAndExpectCleanExit(Norvane, Main);
}

// The libraries that only a feature the idle program does not use calls
// (the update check's HTTP, the multimedia library) are loaded by the first
// call into them, not at start; the ones it uses are there.
TEST(Program, StartsWithoutTheLibrariesOnlyUnusedFeaturesCall) {
    TIdleProgram Idle;
    ASSERT_TRUE(Idle.Main);
    const struct {
        const wchar_t* Name;
        bool Loaded;
    } Cases[] = {{L"user32.dll", true}, {L"comctl32.dll", true}, {L"winhttp.dll", false}, {L"winmm.dll", false}};
    for (const auto& C : Cases) EXPECT_EQ(HasLoaded(Idle.Norvane.Process(), C.Name), C.Loaded) << C.Name;
    CloseAndExpectCleanExit(Idle.Norvane, Idle.Main);
}

// The caret's accessibility object is asked for only of another program's
// window: with the program's own window in front, the accessibility library
// stays out of the program; another program's window in front brings it in.
TEST(Program, LoadsTheAccessibilityLibraryOnlyForAnotherProgramsCaret) {
    TIdleProgram Idle;
    ASSERT_TRUE(Idle.Main);
    if (!Idle.Norvane.OwnsWindow(GetForegroundWindow())) GTEST_SKIP() << "another program's window came to the front";
    EXPECT_FALSE(HasLoaded(Idle.Norvane.Process(), L"oleacc.dll"));

    HWND Edit = CreateWindowExW(0, L"EDIT", L"abc", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 60, nullptr,
                                nullptr, nullptr, nullptr);
    SetForegroundWindow(Edit);
    SetFocus(Edit);
    EXPECT_TRUE(WaitUntil([&] {
        MSG Message;
        while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Message);
        return HasLoaded(Idle.Norvane.Process(), L"oleacc.dll");
    }));
    DestroyWindow(Edit);
    CloseAndExpectCleanExit(Idle.Norvane, Idle.Main);
}

// The executable's file shows the program's icon, and so do the program's
// windows of their own (this test carries the same icon); a child window
// shows none.
TEST(Program, ShowsItsIcon) {
    EXPECT_GE(ExtractIconExW(BuiltExe().c_str(), -1, nullptr, nullptr, 0), 1u);
    TForm Form(nullptr);
    EXPECT_NE(GetClassLongPtrW(Form.Handle(), GCLP_HICON), 0);
    TPanel Panel(nullptr);
    Panel.SetParent(&Form);
    EXPECT_EQ(GetClassLongPtrW(Panel.Handle(), GCLP_HICON), 0);
}

TEST(Program, ASecondInstanceEndsAtOnceAndLeavesTheFirstAlone) {
    TTempFolder Folder;
    NorvaneProcess First(PortableCopy(Folder, true));
    HWND Main = First.WaitForMainWindow();
    ASSERT_TRUE(Main);

    NorvaneProcess Second(BuiltExe());
    ASSERT_TRUE(Second.Started);
    // Looked for while it runs: once it has ended, its windows are gone.
    bool SecondHadWindows = false;
    WaitUntil([&] {
        SecondHadWindows = SecondHadWindows || Second.HasWindows();
        return SecondHadWindows || Second.Exited();
    });
    EXPECT_FALSE(SecondHadWindows);
    EXPECT_EQ(Second.WaitForExit(), 0u);

    EXPECT_FALSE(First.Exited());
    EXPECT_TRUE(IsWindow(Main));
    CloseAndExpectCleanExit(First, Main);
}

TEST(Program, PortableModeKeepsTheDataBesideTheExecutable) {
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, false));
    HWND Main = Norvane.WaitForMainWindow();
    ASSERT_TRUE(Main);
    EXPECT_TRUE(fs::is_directory(Folder.NativePath() / L"Settings"));
    EXPECT_TRUE(fs::is_directory(Folder.NativePath() / L"Log"));
}

TEST(Program, WithoutPortableModeTheDataLiveInTheRoamingProfile) {
    TTempFolder Folder;
    const fs::path Exe = Folder.NativePath() / L"Norvane.exe";
    fs::copy_file(BuiltExe(), Exe);
    const fs::path Roaming = Folder.NativePath() / L"Roaming";
    fs::create_directories(Roaming);

    const fs::path WorkSpace = Roaming / L"Brenmoor" / L"Norvane" / L"WorkSpace";
    WriteEndOnCloseSettings(WorkSpace / L"Settings");

    RedirectedAppData Redirect(Roaming);
    NorvaneProcess Norvane(Exe);
    HWND Main = Norvane.WaitForMainWindow();
    ASSERT_TRUE(Main);
    EXPECT_TRUE(fs::is_directory(WorkSpace / L"Settings"));
    EXPECT_TRUE(fs::is_directory(WorkSpace / L"Log"));
    EXPECT_FALSE(fs::exists(Folder.NativePath() / L"Settings"));
    CloseAndExpectCleanExit(Norvane, Main);
}

// Each flag is a square PNG resource found by its lower-case name: the 4:3
// flag across the full width, transparent above and below.
TEST(Program, CarriesTheFlagsAsPngResources) {
    HMODULE Exe =
        LoadLibraryExW(BuiltExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(Exe, nullptr);
    const struct {
        const wchar_t* Name;
        int32_t Size, FlagTop;
        TColor Middle;  // at the centre, within the rendering's smoothing
    } Cases[] = {{L"png4x3_16_de", 16, 2, clRed},
                 {L"png4x3_25_de", 25, 4, clRed},
                 {L"png4x3_16_gb_eng", 16, 2, RGB(0xCE, 0x11, 0x24)}};
    for (const auto& C : Cases) {
        TPngImage Png;
        Png.LoadFromResourceName(Exe, C.Name);
        EXPECT_EQ(Png.Width(), C.Size);
        EXPECT_EQ(Png.Height(), C.Size);
        ASSERT_NE(Png.AlphaScanline(0), nullptr);
        EXPECT_EQ(Png.AlphaScanline(0)[C.Size / 2], 0);
        EXPECT_EQ(Png.AlphaScanline(C.FlagTop)[0], 255);
        EXPECT_TRUE(SameColor(Png.Pixels(C.Size / 2, C.Size / 2), C.Middle))
            << std::hex << Png.Pixels(C.Size / 2, C.Size / 2);
    }
    TPngImage Png;
    EXPECT_THROW(Png.LoadFromResourceName(Exe, L"png4x3_16_zz"), EPNGError);
    FreeLibrary(Exe);
}

// Closing the settings window with the default switches hides it to the
// tray: the program and its indicators go on, and the indicators cannot be
// closed at all.
TEST(Program, ClosingHidesTheSettingsWindowAndTheIndicatorsStay) {
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, false));
    HWND Main = Norvane.WaitForMainWindow();
    ASSERT_TRUE(Main);
    HWND Indicator = Norvane.WaitForWindow(L"TfLangInfoMouse");  // shown by the start timer
    ASSERT_TRUE(Indicator);
    HWND Desktop = Norvane.WaitForWindow(L"TfLangInfo");
    ASSERT_TRUE(Desktop);

    SendMessageW(Main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(Main));
    SendMessageW(Desktop, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(Desktop));
    EXPECT_FALSE(Norvane.Exited());
    EXPECT_FALSE(fs::exists(Folder.NativePath() / L"Settings" / L"settings.json"));
}

// Closing with minimise-on-close off ends the program and writes the whole
// settings file.
TEST(Program, ClosingWithoutMinimizeOnCloseEndsAndSavesTheSettings) {
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, true));
    HWND Main = Norvane.WaitForMainWindow();
    ASSERT_TRUE(Main);
    CloseAndExpectCleanExit(Norvane, Main);
    std::ifstream Saved(Folder.NativePath() / L"Settings" / L"settings.json");
    const std::string Text((std::istreambuf_iterator<char>(Saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(Text.find("\"MinimizedOnClose\":false"), std::string::npos) << Text;
    EXPECT_NE(Text.find("\"CaretIndicator_Positon\""), std::string::npos) << Text;
}

// A logoff saves the settings, so that a program the session's end then
// kills starts again where the user left it.
TEST(Program, ALogoffKeepsTheSettingsOfTheKilledProgram) {
    TTempFolder Folder;
    const fs::path Exe = PortableCopy(Folder, false);
    const fs::path File = Folder.NativePath() / L"Settings" / L"settings.json";
    {
        NorvaneProcess Norvane(Exe);
        HWND Main = Norvane.WaitForMainWindow();
        ASSERT_TRUE(Main);
        SetWindowPos(Main, nullptr, 150, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(SendMessageW(Main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 1);
        SendMessageW(Main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        EXPECT_TRUE(fs::exists(File));
    }  // killed, as the session's end does
    NorvaneProcess Again(Exe);
    HWND Main = Again.WaitForMainWindow();
    ASSERT_TRUE(Main);
    RECT Place{};
    GetWindowRect(Main, &Place);
    EXPECT_EQ(Place.left, 150);
    EXPECT_EQ(Place.top, 60);
}

namespace {

// The texts of Box's static controls, one after another.
String BoxText(HWND Box) {
    String Text;
    EnumChildWindows(
        Box,
        [](HWND Child, LPARAM Param) {
            wchar_t Class[16] = {}, Line[1024] = {};
            GetClassNameW(Child, Class, std::size(Class));
            if (CompareText(Class, L"Static") == 0 && GetWindowTextW(Child, Line, std::size(Line)) > 0)
                *reinterpret_cast<String*>(Param) += Line;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Text));
    return Text;
}

}  // namespace

// A settings file that cannot be read: a box names the file and what is
// wrong in it; once it is answered the program starts on the defaults with
// its indicators, and the file stays as it was.
TEST(Program, ASettingsFileThatCannotBeReadIsReportedAndTheProgramStarts) {
    TTempFolder Folder;
    const fs::path Exe = PortableCopy(Folder, false);
    const fs::path File = Folder.NativePath() / L"Settings" / L"settings.json";
    fs::create_directories(File.parent_path());
    const std::string Bad = R"({"MainWindow": {"Left": "wide"}})";
    std::ofstream(File, std::ios::binary) << Bad;

    NorvaneProcess Norvane(Exe);
    HWND Box = Norvane.WaitForWindow(L"#32770");
    ASSERT_TRUE(Box) << "no message box";
    const String Text = BoxText(Box);
    EXPECT_NE(Text.find(L"\"" + File.wstring() + L"\""), String::npos) << Text;
    EXPECT_NE(Text.find(L"\"Left\""), String::npos) << Text;
    PostMessageW(Box, WM_COMMAND, IDOK, 0);

    EXPECT_TRUE(Norvane.WaitForWindow(L"TfLangInfoMouse")) << "the indicators did not start";
    HWND Main = Norvane.WaitForMainWindow();
    ASSERT_TRUE(Main);
    SendMessageW(Main, WM_CLOSE, 0, 0);  // hides: the defaults minimise on close
    EXPECT_FALSE(Norvane.Exited());
    std::ifstream Kept(File, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Kept), {}), Bad);
}

namespace {

// Whether Picture shows Color anywhere.
bool Shows(const TPngImage& Picture, TColor Color) {
    for (int32_t Y = 0; Y < Picture.Height(); ++Y)
        for (int32_t X = 0; X < Picture.Width(); ++X)
            if (Picture.Pixels(X, Y) == Color) return true;
    return false;
}

}  // namespace

// For people to look at: the indicators as the screen shows them, each the
// size of its window and with both lamps in the colours of the locks' states.
TEST(Program, ScreenshotsOfTheIndicators) {
    // The mouse indicator starts beside the pointer: mid-screen, not off it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, false));
    const auto LampColor = [](int Key) { return (GetKeyState(Key) & 1) ? TColor(0x00FF00) : TColor(0x808080); };
    for (const wchar_t* Class : {L"TfLangInfo", L"TfLangInfoMouse"}) {
        SCOPED_TRACE(testing::Message() << String(Class));
        HWND Window = Norvane.WaitForWindow(Class);
        ASSERT_TRUE(Window);
        // Taken again until the lamps show: a window just shown may not
        // have had its first pass yet.
        TPngImage Picture;
        const bool LampsShown = WaitUntil([&] {
            SaveScreenshot(Window, Class);
            Picture.LoadFromFile(ScreenshotPath(Class).wstring());
            return Shows(Picture, LampColor(VK_CAPITAL)) && Shows(Picture, LampColor(VK_NUMLOCK));
        });
        EXPECT_TRUE(LampsShown);
        RECT R;
        GetWindowRect(Window, &R);
        EXPECT_EQ(Picture.Width(), R.right - R.left);
        EXPECT_EQ(Picture.Height(), R.bottom - R.top);
    }
}

namespace {

// The pixel at X, Y of what the screen shows.
TColor ScreenPixel(int X, int Y) {
    HDC Screen = GetDC(nullptr);
    const COLORREF Pixel = GetPixel(Screen, X, Y);
    ReleaseDC(nullptr, Screen);
    return static_cast<TColor>(Pixel);
}

void ToggleCapsLock() {
    keybd_event(VK_CAPITAL, 0x3A, 0, 0);
    keybd_event(VK_CAPITAL, 0x3A, KEYEVENTF_KEYUP, 0);
}

// Passes run at least every 200 ms (the clocks' ticks end each idle wait).
constexpr auto PassPeriod = 200ms;

// Shows whether the desktop indicator's Caps Lock lamp follows Caps Lock.
class CapsLockLamp {
public:
    explicit CapsLockLamp(HWND Desktop) {
        // The lamp bar: 6, 17 and 29 x 4 in the lamp panel inside the 2-pixel frame.
        RECT R;
        GetWindowRect(Desktop, &R);
        X = R.left + 2 + 6 + 14;
        Y = R.top + 2 + 17 + 2;
    }
    // Whether the lamp shows On within the bound, while Pump runs.
    template <class F>
    bool Shows(bool On, F Pump) const {
        return WaitUntil([&] {
            Pump();
            return ScreenPixel(X, Y) == (On ? OnColor : OffColor);
        });
    }
    // Toggles Caps Lock twice, expecting the lamp to switch each time within
    // two passes, the repaint included; the margin is for timers that run
    // late on a loaded machine (seen up to about 270 ms beyond two periods).
    template <class F>
    void ExpectToFollowTwoToggles(F Pump) const {
        const bool WasOn = GetKeyState(VK_CAPITAL) & 1;
        ASSERT_TRUE(Shows(WasOn, Pump)) << Seen();
        for (bool Now : {!WasOn, WasOn}) {
            ToggleCapsLock();
            const auto Toggled = std::chrono::steady_clock::now();
            ASSERT_TRUE(Shows(Now, Pump)) << "the lamp did not switch " << (Now ? "on" : "off") << Seen();
            EXPECT_LE(std::chrono::steady_clock::now() - Toggled, 2 * PassPeriod + 500ms);
        }
    }

private:
    // What the screen shows at the lamp, and whose window it is (another
    // program's window over the indicator shows here).
    std::string Seen() const {
        auto ClassOf = [](HWND Window) {
            char Class[64] = "";
            GetClassNameA(Window, Class, sizeof Class);
            return std::string(Window ? Class : "(none)");
        };
        std::ostringstream Text;
        Text << ": the screen shows " << std::hex << ScreenPixel(X, Y) << " in a window of class "
             << ClassOf(WindowFromPoint(POINT{X, Y})) << ", Caps Lock " << ((GetKeyState(VK_CAPITAL) & 1) ? "on" : "off")
             << ", the foreground window's class " << ClassOf(GetForegroundWindow());
        return Text.str();
    }

    static constexpr TColor OffColor = 0x808080, OnColor = 0x00FF00;
    int X = 0, Y = 0;
};

void PumpMessages() {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Message);
}

// A window of this process that holds the foreground while it lives, put
// where it hides no part of Avoid.
class ForegroundWindow {
public:
    explicit ForegroundWindow(HWND Avoid) {
        RECT R;
        GetWindowRect(Avoid, &R);
        const int Size = 60, ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
        const int Left = R.left >= Size ? 0 : ScreenWidth - Size;
        Window = CreateWindowExW(0, L"STATIC", L"foreground", WS_POPUP | WS_VISIBLE, Left, 0, Size, Size, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    ~ForegroundWindow() { DestroyWindow(Window); }

    // Asks for the foreground until the window holds it: a window another
    // program shows meanwhile may take it from the first request.
    bool TakeForeground() const {
        return WaitUntil([&] {
            PumpMessages();
            if (GetForegroundWindow() == Window) return true;
            SetForegroundWindow(Window);
            return false;
        });
    }

    HWND Window = nullptr;
};

}  // namespace

// Caps Lock toggled by a key event lights or darkens the desktop
// indicator's Caps Lock lamp within two passes.
TEST(Program, CapsLockSwitchesTheLampWithinTwoPasses) {
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, false));
    HWND Desktop = Norvane.WaitForWindow(L"TfLangInfo");
    ASSERT_TRUE(Desktop);
    CapsLockLamp(Desktop).ExpectToFollowTwoToggles([] {});
}

// The lamp follows Caps Lock also while another program's window has the
// foreground, and with it the keyboard input: here this test's own window,
// whose thread takes the key messages.
TEST(Program, CapsLockSwitchedInAnotherProgramSwitchesTheLamp) {
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, false));
    HWND Desktop = Norvane.WaitForWindow(L"TfLangInfo");
    ASSERT_TRUE(Desktop);
    // The main window shows last at start and comes to the front: the
    // foreground is taken after it.
    ASSERT_TRUE(Norvane.WaitForMainWindow());
    ForegroundWindow Other(Desktop);
    ASSERT_TRUE(Other.TakeForeground());
    // The foreground was once seen to pass to Wine's desktop window meanwhile:
    // still not Norvane's, which is what matters here.
    auto KeyboardIsElsewhere = [&] {
        PumpMessages();
        EXPECT_FALSE(Norvane.OwnsWindow(GetForegroundWindow()));
    };
    CapsLockLamp(Desktop).ExpectToFollowTwoToggles(KeyboardIsElsewhere);
}
