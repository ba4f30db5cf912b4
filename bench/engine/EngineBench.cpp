// The update pass's cost under Wine, set against its 50 ms period: the
// median time of a pass with nothing changed and of one with a layout
// change, the windows each leaves awaiting a repaint and the heap
// allocations each makes; then the processor time Norvane.exe takes in each
// second of 30 s of idle running, beside a floor program run alongside.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/DM.h"
#include "app/IndicatorPlatform.h"
#include "app/KeyboardLayouts.h"
#include "app/MainWindow.h"
#include "app/Overlays.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/UpdateEngine.h"
#include "tests/support/Gui.h"

namespace {

std::atomic<long> Allocations{0};

}  // namespace

// Every C++ allocation of the process, counted.
void* operator new(size_t Size) {
    ++Allocations;
    if (void* Block = HeapAlloc(GetProcessHeap(), 0, Size ? Size : 1)) return Block;
    throw std::bad_alloc();
}
void operator delete(void* Block) noexcept {
    if (Block) HeapFree(GetProcessHeap(), 0, Block);
}
void operator delete(void* Block, size_t) noexcept { operator delete(Block); }

namespace {

namespace fs = std::filesystem;

constexpr int Passes = 200;
constexpr double PeriodMs = 50;
constexpr DWORD IdleSeconds = 30;

// The system's layouts, but two installed and the foreground thread's
// alternating between them when asked to.
class TAlternatingLayouts : public TKeyboardLayoutSource {
public:
    HWND ForegroundWindow() override { return System.ForegroundWindow(); }
    DWORD WindowThreadId(HWND Window) override { return System.WindowThreadId(Window); }
    HWND FocusWindow(DWORD ThreadId) override { return System.FocusWindow(ThreadId); }
    HKL ThreadLayout(DWORD) override { return Layouts[Current]; }
    int32_t LayoutList(int32_t Count, HKL* List) override {
        if (Count == 0) return 2;
        std::copy_n(Layouts, 2, List);
        return 2;
    }
    bool LocaleInfo(LCID Locale, LCTYPE Type, String& Value) override { return System.LocaleInfo(Locale, Type, Value); }

    TKeyboardLayoutSource& System = KeyboardLayoutSource();
    HKL Layouts[2] = {reinterpret_cast<HKL>(0x04090409), reinterpret_cast<HKL>(0x04070407)};
    int Current = 0;
};

void PumpAll() {
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
}

struct TPassCost {
    double MedianMs;
    double Invalidated;  // windows per pass
    double Allocated;    // heap allocations per pass
};

// Passes run one at a time, each after the window system has repainted
// what the one before left; Change runs before each.
template <class F>
TPassCost MeasurePasses(TfMain& Main, F Change) {
    LARGE_INTEGER Frequency;
    QueryPerformanceFrequency(&Frequency);
    std::vector<double> Times;
    long Invalidated = 0, Allocated = 0;
    for (int I = 0; I < Passes; ++I) {
        Change();
        PumpAll();
        LastUpdateStamp = 0;  // past the throttle
        const long Before = Allocations;
        LARGE_INTEGER Start, End;
        QueryPerformanceCounter(&Start);
        Main.UpdateIndicators();
        QueryPerformanceCounter(&End);
        Allocated += Allocations - Before;
        Invalidated += WindowsAwaitingPaint();
        Times.push_back(1000.0 * static_cast<double>(End.QuadPart - Start.QuadPart) / Frequency.QuadPart);
    }
    std::nth_element(Times.begin(), Times.begin() + Passes / 2, Times.end());
    return {Times[Passes / 2], static_cast<double>(Invalidated) / Passes, static_cast<double>(Allocated) / Passes};
}

void Report(const char* What, const TPassCost& Cost) {
    std::printf("%-40s | %9.4f ms (%7.5f of 50 ms) | %6.2f windows | %6.2f allocations\n", What, Cost.MedianMs,
                Cost.MedianMs / PeriodMs, Cost.Invalidated, Cost.Allocated);
}

// Every indicator on: desktop, mouse (with window information and clock),
// caret tag, both strip sets and both lamp tray icons.
void AllIndicatorsOn(TSettings& S) {
    S.IsShowDesktopIndicator = true;
    S.MouseIndicator_IsShow = true;
    S.MouseIndicator_IsWindowInfo = true;
    S.MouseIndicator_IsShowTime = true;
    S.CaretIndicator_IsShow = true;
    S.IsShowWorkareaBorder = true;
    S.IsShowTaskbarBorder = true;
    S.SystemTrayIndicator_IsShowCapsLockIndicator = true;
    S.SystemTrayIndicator_IsShowNumLockIndicator = true;
}

void BenchPasses(const fs::path& Folder) {
    TAlternatingLayouts Layouts;
    SetKeyboardLayoutSource(&Layouts);
    TDM Module(nullptr);
    DM = &Module;
    SettingsFile = (Folder / L"settings.json").wstring();
    auto* Main = new TfMain(nullptr);
    Main->AfterConstruction();
    Main->TimerStart->SetEnabled(false);
    fLangInfo->Show();
    fLangInfoMouse->Show();
    TSettings& S = *AppSettings;
    AllIndicatorsOn(S);

    struct {
        const char* What;
        bool ByLang;
    } Cases[] = {{"single colours", false}, {"colours by language", true}};
    std::printf("%-40s | %-30s | %-14s | %s\n", "median pass (all indicators on)", "time (share of the period)",
                "invalidated", "heap");
    for (const auto& C : Cases) {
        S.IsColorsByLang = C.ByLang;
        S.MouseIndicator_IsColorsByLang = C.ByLang;
        for (TStringList* List :
             {S.SL_Lang_Color_Background.get(), S.SL_Lang_Color_Font.get(), S.SL_Lang_DesktopBorder_Color.get(),
              S.MouseIndicator_SL_Lang_Color_Background.get(), S.MouseIndicator_SL_Lang_Color_Font.get()}) {
            List->Clear();
            if (C.ByLang) {
                List->Add(L"US=FFFFFF");
                List->Add(L"DE=336699");
            }
        }
        for (int I = 0; I < 5; ++I) MeasurePasses(*Main, [] {});  // settled
        const TPassCost Same = MeasurePasses(*Main, [] {});
        const TPassCost Switched = MeasurePasses(*Main, [&] { Layouts.Current ^= 1; });
        Report((std::string("nothing changed, ") + C.What).c_str(), Same);
        Report((std::string("layout changed, ") + C.What).c_str(), Switched);
    }
    // Of which the caret query (the thread's caret, then the accessibility
    // caret object of the focus window).
    std::vector<double> Times;
    LARGE_INTEGER Frequency;
    QueryPerformanceFrequency(&Frequency);
    for (int I = 0; I < Passes; ++I) {
        TPoint Pos;
        LARGE_INTEGER Start, End;
        QueryPerformanceCounter(&Start);
        GetCaretScreenPos(Pos);
        QueryPerformanceCounter(&End);
        Times.push_back(1000.0 * static_cast<double>(End.QuadPart - Start.QuadPart) / Frequency.QuadPart);
    }
    std::nth_element(Times.begin(), Times.begin() + Passes / 2, Times.end());
    std::printf("%-40s | %9.4f ms (%7.5f of 50 ms)\n", "of which the caret query", Times[Passes / 2],
                Times[Passes / 2] / PeriodMs);
    delete Main;
    DM = nullptr;
    SetKeyboardLayoutSource(nullptr);
}

// Wine runs each Windows process as one Unix process and answers
// GetProcessTimes of another process with zeros, so the time is read from
// the Unix side (drive Z: is the root): the /proc folder of the process
// whose command line names Marker.
fs::path UnixProcessOf(const std::string& Marker) {
    std::error_code Error;
    for (const auto& Entry : fs::directory_iterator(L"Z:\\proc", Error)) {
        const std::wstring Name = Entry.path().filename().wstring();
        if (Name.empty() || !std::all_of(Name.begin(), Name.end(), iswdigit)) continue;
        std::ifstream File(Entry.path() / L"cmdline", std::ios::binary);
        const std::string CommandLine((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
        if (CommandLine.find(Marker) != std::string::npos) return Entry.path();
    }
    return {};
}

// The time the threads of a Unix process have run, in seconds: the first
// field of each thread's schedstat, in nanoseconds (the 10 ms ticks of its
// stat are too coarse for one second of an idle program).
double RunSecondsOf(const fs::path& UnixProcess) {
    std::error_code Error;
    double Nanoseconds = 0;
    for (const auto& Thread : fs::directory_iterator(UnixProcess / L"task", Error)) {
        std::ifstream File(Thread.path() / L"schedstat");
        double Ran = 0;
        if (File >> Ran) Nanoseconds += Ran;
    }
    return Nanoseconds / 1e9;
}

fs::path OwnExe() {
    wchar_t Own[MAX_PATH];
    GetModuleFileNameW(nullptr, Own, MAX_PATH);
    return Own;
}

// A program started portable from Folder with Settings and Arguments and
// ended with this object; its Unix process is looked for once started.
class TIdleProgram {
public:
    TIdleProgram(const fs::path& Folder, const fs::path& Exe, const char* Settings, const wchar_t* Arguments)
        : FFolder(Folder), FCopy(Folder / Exe.filename()) {
        fs::create_directories(Folder / L"Settings");
        fs::copy_file(Exe, FCopy);
        { std::ofstream(Folder / L"portable.txt"); }
        std::ofstream(Folder / L"Settings" / L"settings.json") << Settings;
        STARTUPINFOW Startup = {};
        Startup.cb = sizeof(Startup);
        std::wstring CommandLine = L"\"" + FCopy.wstring() + L"\" " + Arguments;
        if (!CreateProcessW(FCopy.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                            &FInfo))
            FInfo = {};
    }
    ~TIdleProgram() {
        if (!FInfo.hProcess) return;
        TerminateProcess(FInfo.hProcess, 0);
        WaitForSingleObject(FInfo.hProcess, 5000);
        CloseHandle(FInfo.hThread);
        CloseHandle(FInfo.hProcess);
    }
    TIdleProgram(const TIdleProgram&) = delete;
    TIdleProgram& operator=(const TIdleProgram&) = delete;

    // The run's own folder and the copy's name: a bare "default" or "all"
    // also names processes of other programs on the machine.
    bool FindUnixProcess() {
        if (!FInfo.hProcess) return false;
        FUnix = UnixProcessOf((FFolder.parent_path().parent_path().filename() / FFolder.parent_path().filename() /
                               FFolder.filename() / FCopy.filename())
                                  .string());
        return !FUnix.empty();
    }
    double RunSeconds() const { return RunSecondsOf(FUnix); }

private:
    fs::path FFolder;
    fs::path FCopy;
    PROCESS_INFORMATION FInfo = {};
    fs::path FUnix;
};

// The share of one core a program took in each second of a run.
struct TShares {
    std::vector<double> PerSecond;

    double Median() const {
        std::vector<double> Sorted = PerSecond;
        std::sort(Sorted.begin(), Sorted.end());
        return Sorted[Sorted.size() / 2];
    }
    double Mean() const {
        double Sum = 0;
        for (double Share : PerSecond) Sum += Share;
        return Sum / PerSecond.size();
    }
    double Quickest() const { return *std::min_element(PerSecond.begin(), PerSecond.end()); }
    double Slowest() const { return *std::max_element(PerSecond.begin(), PerSecond.end()); }
};

// Every indicator on: the settings' sections after the opening brace.
constexpr const char* EveryIndicatorOn =
    R"("DesktopIndicator": {"IsShowDesktopIndicator": true},)"
    R"( "DesktopBorder": {"IsShowWorkareaBorder": true, "IsShowTaskbarBorder": true},)"
    R"( "MouseIndicator": {"MouseIndicator_IsShow": true, "MouseIndicator_IsWindowInfo": true,)"
    R"( "MouseIndicator_IsShowTime": true},)"
    R"( "SystemTrayIndicator": {"SystemTrayIndicator_IsShowCapsLockIndicator": true,)"
    R"( "SystemTrayIndicator_IsShowNumLockIndicator": true},)"
    R"( "CaretIndicator": {"CaretIndicator_IsShow": true}})";

// The least a program does to run a pass every 200 ms: one timer of that
// period and a message loop that waits for it, until it is ended.
int IdleFloor() {
    SetTimer(nullptr, 1, 200, nullptr);
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) DispatchMessageW(&Message);
    return 0;
}

// Norvane.exe with Settings, run portable from Folder, and the floor run
// beside it: both processes' shares of one core in each of IdleSeconds
// seconds once started; false when a Unix process was not found.
bool IdleShares(const fs::path& Folder, const char* Settings, TShares& Program, TShares& Floor) {
    const fs::path Norvane = OwnExe().parent_path().parent_path().parent_path() / L"app" / L"Norvane.exe";
    TIdleProgram Run(Folder / L"program", Norvane, Settings, L"");
    TIdleProgram FloorRun(Folder / L"floor", OwnExe(), "{}", L"--idle-floor");
    Sleep(3000);  // start-up and the start timer's first pass
    if (!Run.FindUnixProcess() || !FloorRun.FindUnixProcess()) return false;
    LARGE_INTEGER Frequency, Then, Now;
    QueryPerformanceFrequency(&Frequency);
    QueryPerformanceCounter(&Then);
    double ProgramThen = Run.RunSeconds(), FloorThen = FloorRun.RunSeconds();
    for (DWORD Second = 0; Second < IdleSeconds; ++Second) {
        Sleep(1000);
        QueryPerformanceCounter(&Now);
        const double ProgramNow = Run.RunSeconds(), FloorNow = FloorRun.RunSeconds();
        const double Elapsed = static_cast<double>(Now.QuadPart - Then.QuadPart) / Frequency.QuadPart;
        Program.PerSecond.push_back((ProgramNow - ProgramThen) / Elapsed);
        Floor.PerSecond.push_back((FloorNow - FloorThen) / Elapsed);
        Then = Now;
        ProgramThen = ProgramNow;
        FloorThen = FloorNow;
    }
    return true;
}

void BenchIdle(const fs::path& Folder) {
    // The pointer rests on the desktop, left of the centred settings window:
    // under Wine a control that tracks the pointer's leave polls for it on
    // a timer for as long as the pointer stays on it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 16, GetSystemMetrics(SM_CYSCREEN) / 2);
    struct TIdleCase {
        const char* What;
        const wchar_t* Name;
        std::string Settings;
    };
    const TIdleCase Cases[] = {
        {"default settings", L"default", "{}"},
        {"every indicator on", L"all", std::string("{") + EveryIndicatorOn},
        // As the program mostly idles: the settings window hidden to the
        // tray once the indicators have started.
        {"every indicator on, settings in tray", L"tray",
         std::string(R"({"MainWindow": {"MinimizedOnStart": true}, )") + EveryIndicatorOn},
    };
    std::printf("idle, the share of one core in each of %lu seconds: quickest / median / mean / slowest second;\n"
                "the floor (a 200 ms timer and a message loop) run alongside; the program's median over the floor's\n",
                IdleSeconds);
    for (const TIdleCase& Case : Cases) {
        TShares Program, Floor;
        if (!IdleShares(Folder / Case.Name, Case.Settings.c_str(), Program, Floor)) {
            std::printf("  %-37s the Unix process of a program was not found\n", Case.What);
            continue;
        }
        const auto Print = [](const TShares& Shares) {
            std::printf("%5.3f / %5.3f / %5.3f / %5.3f %%", 100 * Shares.Quickest(), 100 * Shares.Median(),
                        100 * Shares.Mean(), 100 * Shares.Slowest());
        };
        std::printf("  %-37s ", Case.What);
        Print(Program);
        std::printf("   floor ");
        Print(Floor);
        std::printf("   %5.2f\n", Program.Median() / Floor.Median());
    }
}

}  // namespace

int main(int Count, char** Arguments) {
    if (Count > 1 && std::string_view(Arguments[1]) == "--idle-floor") return IdleFloor();
    wchar_t Temp[MAX_PATH];
    GetTempPathW(MAX_PATH, Temp);
    const fs::path Folder = fs::path(Temp) / (L"norvane-engine-bench-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(Folder / L"passes");
    BenchPasses(Folder / L"passes");
    if (!getenv("NORVANE_BENCH_NO_IDLE")) BenchIdle(Folder / L"idle");
    std::error_code Error;
    fs::remove_all(Folder, Error);
    return 0;
}
