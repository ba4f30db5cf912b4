// Norvane.exe started as a process by a test, found by its windows, and the
// portable copies it runs as.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "frame/SysUtils.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinePath.h"

namespace NorvaneTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr auto WaitBound = 30s;

inline fs::path BuiltExe() { return WinePath(NORVANE_EXE); }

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

// A running Norvane.exe, ended by force if a test leaves it running. It
// runs in this process's locale (Wine passes the Unix LC_ALL on).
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

    HANDLE Process() const { return Info.hProcess; }

    bool OwnsWindow(HWND Wnd) const {
        DWORD Pid = 0;
        return GetWindowThreadProcessId(Wnd, &Pid) && Pid == Info.dwProcessId;
    }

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

// A settings file by which closing the settings window ends the program.
inline void WriteEndOnCloseSettings(const fs::path& SettingsFolder) {
    fs::create_directories(SettingsFolder);
    std::ofstream(SettingsFolder / L"settings.json") << R"({"MainWindow": {"MinimizedOnClose": false}})";
}

// A portable copy of Norvane.exe in Folder, with EndOnClose the settings by
// which closing ends it, else none.
inline fs::path PortableCopy(const TTempFolder& Folder, bool EndOnClose) {
    const fs::path Exe = Folder.NativePath() / L"Norvane.exe";
    fs::copy_file(BuiltExe(), Exe);
    { std::ofstream(Folder.NativePath() / L"portable.txt"); }
    if (EndOnClose) WriteEndOnCloseSettings(Folder.NativePath() / L"Settings");
    return Exe;
}

}  // namespace NorvaneTest
