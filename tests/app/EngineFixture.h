// The settings window made in process over tables of layouts and of the
// platform's answers, so that tests drive update passes and pointer moves
// directly.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <map>

#include "app/DM.h"
#include "app/IndicatorPlatform.h"
#include "app/MainWindow.h"
#include "app/Overlays.h"
#include "app/Settings.h"
#include "tests/app/FakeLayouts.h"
#include "tests/support/TempFolder.h"

// The platform as a table. The clock counts milliseconds.
class TTablePlatform : public TIndicatorPlatform {
public:
    // A window under the pointer.
    struct TPointed {
        String Class;
        DWORD ProcessId;
        const wchar_t* FileName;  // nullptr: the process cannot be opened
    };

    // Only a reference is kept, so the layouts object must outlive this one.
    explicit TTablePlatform(const TFakeLayouts& Layouts) : FLayouts(Layouts) {}

    int64_t PerformanceCounter() override { return Clock; }
    int64_t PerformanceFrequency() override { return 1000; }
    // The caret window has the focus; a thread's active window is the
    // foreground window.
    void GUIThreadInfo(DWORD ThreadId, GUITHREADINFO& Info) override {
        ++GUIInfoAsked;
        GUIInfoThread = ThreadId;
        Info.hwndActive = FLayouts.Foreground;
        Info.hwndCaret = CaretWindow;
        // The caret is one unit wide and 16 high, in client coordinates: a CaretInClient of (5, 7)
        // gives {5, 7, 6, 23}, and ClientToScreen then adds ClientOrigin to a point.
        Info.rcCaret = {CaretInClient.x, CaretInClient.y, CaretInClient.x + 1, CaretInClient.y + 16};
        Info.hwndFocus = CaretWindow;
    }
    TPoint ClientToScreen(HWND, TPoint Point) override { return {Point.x + ClientOrigin.x, Point.y + ClientOrigin.y}; }
    bool CaretObjectPos(HWND, TPoint& Pos) override {
        ++CaretObjectAsked;
        if (HasCaretObject) Pos = CaretObject;
        return HasCaretObject;
    }
    void KeyboardState(BYTE (&State)[256]) override {
        ++KeysAsked;
        // The whole array is cleared first, so every key but the four set below reads as up and
        // untoggled, whatever the caller's buffer held.
        std::fill(std::begin(State), std::end(State), BYTE(0));
        State[VK_CAPITAL] = Caps;
        State[VK_NUMLOCK] = Num;
        State[VK_LSHIFT] = LeftShift;
        State[VK_RSHIFT] = RightShift;
    }
    int32_t ScreenPixelsPerInch() override { return PixelsPerInch; }
    TRect PrimaryWorkArea() override {
        ++WorkAreaAsked;
        return WorkArea;
    }
    TRect WorkAreaAt(TPoint) override { return WorkArea; }
    bool TaskbarRect(TRect& Rect) override {
        ++TaskbarAsked;
        if (HasTaskbar) Rect = Taskbar;
        return HasTaskbar;
    }
    HWND WindowAt(TPoint) override {
        // The stored exception stays set, so each call throws until the test clears it.
        if (WindowAtError) std::rethrow_exception(WindowAtError);
        return Pointed;
    }
    // A window without an entry in Windows makes at() throw std::out_of_range, so a test must fill
    // the table before it points at a window.
    String WindowClassName(HWND Window) override { return Windows.at(Window).Class; }
    DWORD WindowProcessId(HWND Window) override { return Windows.at(Window).ProcessId; }
    bool ProcessFileName(DWORD ProcessId, String& FileName) override {
        // The table is keyed by window, so the process is found by a scan. Entries without a file
        // name are passed over, and another window of the same process can still supply one; if
        // none does, FileName is left as it was.
        for (const auto& [Window, Info] : Windows)
            if (Info.ProcessId == ProcessId && Info.FileName) {
                FileName = Info.FileName;
                return true;
            }
        return false;
    }

    int64_t Clock = 0;
    HWND CaretWindow = nullptr;  // none: no caret
    TPoint CaretInClient{}, ClientOrigin{};
    bool HasCaretObject = false;
    TPoint CaretObject{};
    BYTE Caps = 0, Num = 0;  // as GetKeyboardState gives them
    // The high bit means held, so a test presses a key with 0x80 and releases it with 0.
    BYTE LeftShift = 0, RightShift = 0;
    int32_t PixelsPerInch = 96;
    TRect WorkArea{0, 0, 1280, 1024};
    bool HasTaskbar = false;
    TRect Taskbar{};
    HWND Pointed = nullptr;
    std::exception_ptr WindowAtError;  // thrown by WindowAt when set
    std::map<HWND, TPointed> Windows;
    int32_t GUIInfoAsked = 0, KeysAsked = 0, TaskbarAsked = 0, WorkAreaAsked = 0, CaretObjectAsked = 0;
    DWORD GUIInfoThread = 0;  // the last asked for

private:
    const TFakeLayouts& FLayouts;
};

class EngineFixture : public testing::Test {
protected:
    void SetUp() override {
        Layouts.Layouts = {Layout(0x04090409), Layout(0x04070407), Layout(0x042E042E)};
        Layouts.Foreground = Window(1);
        // Thread 10 is the key that UseLayout writes to; the two must agree for the foreground
        // window to have a layout.
        Layouts.Threads = {{Window(1), 10}};
        UseLayout(0x04090409);
        SetKeyboardLayoutSource(&Layouts);
        SetIndicatorPlatform(&Platform);
        DM = &Module;
        // The settings path, like the sources above, is set before the window is made, so that
        // nothing done during its construction reaches the real ones.
        SettingsFile = Folder.Path(L"settings.json");
        Main = new TfMain(nullptr);
        Main->AfterConstruction();
        Main->TimerStart->SetEnabled(false);  // passes are the test's
    }
    void TearDown() override {
        // The window goes first, while the objects it may use are still installed; the globals are
        // then reset because they point at members that die with the fixture.
        FreeAndNil(Main);
        SettingsFile.clear();
        DM = nullptr;
        SetIndicatorPlatform(nullptr);
        SetKeyboardLayoutSource(nullptr);
    }

    void UseLayout(uintptr_t Value) { Layouts.ThreadLayouts = {{10, Layout(Value)}}; }
    // One pass, 50 ms after the last.
    void Pass() {
        // The clock moves before the update, so the first pass of a test runs at 50 and the second
        // at 100.
        Platform.Clock += 50;
        Main->UpdateIndicators();
    }

    TSettings& Settings() { return *AppSettings; }

    // Declared before Platform, which holds a reference to it: members are built in this order and
    // destroyed in reverse.
    TFakeLayouts Layouts;
    TTablePlatform Platform{Layouts};
    TDM Module{nullptr};
    TTempFolder Folder;
    // Owned by the fixture through a raw pointer; a test that replaces it must free the old window
    // first, and TearDown frees the last.
    TfMain* Main = nullptr;
};
