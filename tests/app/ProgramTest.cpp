// Norvane.exe as a whole: started as a process, found by its main window,
// closed with WM_CLOSE; and the flag pictures among its resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "frame/PngImage.h"
#include "frame/SysUtils.h"
#include "tests/support/Gui.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinePath.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto WaitBound = 30s;

fs::path BuiltExe() { return WinePath(NORVANE_EXE); }

// Polls Condition until it holds or the bound passes.
template <class F>
bool WaitUntil(F Condition) {
    const auto Deadline = std::chrono::steady_clock::now() + WaitBound;
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > Deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A running Norvane.exe, ended by force if a test leaves it running.
class NorvaneProcess {
public:
    explicit NorvaneProcess(const fs::path& Exe) {
        STARTUPINFOW Startup = {};
        Startup.cb = sizeof(Startup);
        String CommandLine = L"\"" + Exe.wstring() + L"\"";
        Started = CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &Startup, &Info);
    }
    ~NorvaneProcess() {
        if (!Started) return;
        if (WaitForSingleObject(Info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(Info.hProcess, 99);
        CloseHandle(Info.hThread);
        CloseHandle(Info.hProcess);
    }

    // The process's top-level window of class "TfMain", once it is shown:
    // the message loop shows it after start-up has made it.
    HWND WaitForMainWindow() const { return WaitForWindow(L"TfMain"); }

    // The process's first shown top-level window of Class, once there is one.
    HWND WaitForWindow(const wchar_t* Class) const {
        HWND Found = nullptr;
        WaitUntil([&] {
            Found = FindShown(Class);
            return Found != nullptr || Exited();
        });
        return Found;
    }

    bool Exited() const { return WaitForSingleObject(Info.hProcess, 0) == WAIT_OBJECT_0; }

    // The exit code, or STILL_ACTIVE when the process outlives the bound.
    DWORD WaitForExit() const {
        WaitUntil([&] { return Exited(); });
        DWORD Code = STILL_ACTIVE;
        GetExitCodeProcess(Info.hProcess, &Code);
        return Code;
    }

    bool HasWindows() const { return Find(nullptr).AnyWindow; }

    BOOL Started = FALSE;

private:
    struct Search {
        DWORD ProcessId;
        const wchar_t* Class;
        HWND Found;
        bool AnyWindow;
    };
    static BOOL CALLBACK Visit(HWND Wnd, LPARAM Param) {
        auto* S = reinterpret_cast<Search*>(Param);
        DWORD Pid = 0;
        GetWindowThreadProcessId(Wnd, &Pid);
        if (Pid != S->ProcessId) return TRUE;
        S->AnyWindow = true;
        wchar_t Class[64] = {};
        GetClassNameW(Wnd, Class, 64);
        if (S->Class && String(Class) == S->Class && IsWindowVisible(Wnd) && !S->Found) S->Found = Wnd;
        return TRUE;
    }
    Search Find(const wchar_t* Class) const {
        Search S{Info.dwProcessId, Class, nullptr, false};
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&S));
        return S;
    }
    HWND FindShown(const wchar_t* Class) const { return Find(Class).Found; }

    PROCESS_INFORMATION Info{};
};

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

// A settings file by which closing the settings window ends the program.
void WriteEndOnCloseSettings(const fs::path& SettingsFolder) {
    fs::create_directories(SettingsFolder);
    std::ofstream(SettingsFolder / L"settings.json") << R"({"MainWindow": {"MinimizedOnClose": false}})";
}

// A portable copy of Norvane.exe in Folder, with EndOnClose the settings by
// which closing ends it, else none.
fs::path PortableCopy(const TTempFolder& Folder, bool EndOnClose) {
    const fs::path Exe = Folder.NativePath() / L"Norvane.exe";
    fs::copy_file(BuiltExe(), Exe);
    { std::ofstream(Folder.NativePath() / L"portable.txt"); }
    if (EndOnClose) WriteEndOnCloseSettings(Folder.NativePath() / L"Settings");
    return Exe;
}

void CloseAndExpectCleanExit(const NorvaneProcess& Norvane, HWND Main) {
    PostMessageW(Main, WM_CLOSE, 0, 0);
    EXPECT_EQ(Norvane.WaitForExit(), 0u);
}

}  // namespace

TEST(Program, StartsWithItsMainWindowAndEndsCleanlyOnClose) {
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, true));
    ASSERT_TRUE(Norvane.Started);
    HWND Main = Norvane.WaitForMainWindow();
    ASSERT_TRUE(Main) << "no main window shown";
    CloseAndExpectCleanExit(Norvane, Main);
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

namespace {

// Saves what the screen shows of Window as NAME.png in the build's
// screenshot folder.
void SaveScreenshot(HWND Window, const wchar_t* Name) {
    // Painted through before the capture; the round trip waits for it.
    RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageW(Window, WM_NULL, 0, 0);
    RECT R;
    GetWindowRect(Window, &R);
    TBitmap Bitmap(R.right - R.left, R.bottom - R.top);
    HDC Screen = GetDC(nullptr);
    BitBlt(Bitmap.Canvas()->Handle(), 0, 0, R.right - R.left, R.bottom - R.top, Screen, R.left, R.top, SRCCOPY);
    ReleaseDC(nullptr, Screen);
    TPngImage Png;
    Png.Assign(&Bitmap);
    const fs::path Folder = WinePath(SCREENSHOT_DIR);
    fs::create_directories(Folder);
    Png.SaveToFile((Folder / (String(Name) + L".png")).wstring());
}

}  // namespace

// For people to look at: the indicators as the screen shows them.
TEST(Program, ScreenshotsOfTheIndicators) {
    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, false));
    for (const wchar_t* Class : {L"TfLangInfo", L"TfLangInfoMouse"}) {
        HWND Window = Norvane.WaitForWindow(Class);
        ASSERT_TRUE(Window) << Class;
        SaveScreenshot(Window, Class);
        EXPECT_TRUE(fs::exists(fs::path(WinePath(SCREENSHOT_DIR)) / (String(Class) + L".png")));
    }
}
