// The platform's answers the update pass and the mouse hook act on: the
// clock, the caret, the lock keys, the screen's work area and taskbar, and
// the window under the pointer. The program uses the system's; tests put a
// table in its place, since Wine cannot vary most of them.
#pragma once

#include <windows.h>

#include <optional>

#include "frame/Graphics.h"

class TIndicatorPlatform {
public:
    virtual ~TIndicatorPlatform() = default;

    // The high-resolution performance counter and its counts per second.
    virtual int64_t PerformanceCounter() = 0;
    virtual int64_t PerformanceFrequency() = 0;

    // GetGUIThreadInfo of ThreadId (0: the foreground thread) into Info,
    // whose size field is set and the rest zeroed; Info stays so when the
    // call fails.
    virtual void GUIThreadInfo(DWORD ThreadId, GUITHREADINFO& Info) = 0;
    // Point in Window's client area on the screen.
    virtual TPoint ClientToScreen(HWND Window, TPoint Point) = 0;
    // The screen position of the caret accessibility object of Focus; false
    // when it has none or cannot give its place.
    virtual bool CaretObjectPos(HWND Focus, TPoint& Pos) = 0;

    // The keyboard's key states as they are now, also while another
    // program's window has the keyboard: one byte per virtual key, as
    // GetKeyboardState gives them (0x80 held down, 0x01 toggled). All keys
    // come in two requests to the window system, where GetKeyState asks for
    // each key in one.
    virtual void KeyboardState(BYTE (&State)[256]) = 0;

    // The screen's pixels per inch.
    virtual int32_t ScreenPixelsPerInch() = 0;
    // The primary monitor's work area.
    virtual TRect PrimaryWorkArea() = 0;
    // The work area of the monitor nearest to a screen point.
    virtual TRect WorkAreaAt(TPoint Point) = 0;
    // The window rectangle of the taskbar ("Shell_TrayWnd"); false without one.
    virtual bool TaskbarRect(TRect& Rect) = 0;

    // The window at a screen point; nullptr for none.
    virtual HWND WindowAt(TPoint Point) = 0;
    // The window's class name, at most 126 characters; empty when it fails.
    virtual String WindowClassName(HWND Window) = 0;
    virtual DWORD WindowProcessId(HWND Window) = 0;
    // The file name (no folder) of the process's executable; false when the
    // process cannot be opened or named.
    virtual bool ProcessFileName(DWORD ProcessId, String& FileName) = 0;
};

// When an answer of the window system that changes with the user's input or
// a window event (the foreground thread's GUI information, the key states,
// the caret's place) is asked for again instead of kept: on every ask within
// Settle after such an event, as the change can follow the event by a while
// (a program takes the focus after the click), and otherwise once every
// Refresh, for changes no event reports. Times in counts of the performance
// counter.
class TChangeWatch {
public:
    TChangeWatch(int64_t Settle, int64_t Refresh) : FSettle(Settle), FRefresh(Refresh) {}
    void EventSeen(int64_t Now) { FLastEvent = Now; }
    // True when the answer is to be asked for at Now; that ask then counts
    // as made.
    bool AskAgain(int64_t Now);

private:
    int64_t FSettle, FRefresh;
    std::optional<int64_t> FLastEvent, FLastAsk;
};

// While on, the system's platform keeps the foreground thread's GUI
// information, the key states and the caret object's place from one pass to
// the next and asks for them again as a TChangeWatch says, told of the
// events by a low-level keyboard hook, a window-event hook (foreground,
// focus, caret) and NoteUserInput. The hooks call back on the calling
// thread, which must take its messages. Off, every ask goes to the window
// system.
void WatchWindowSystem(bool On);
// The pointer's buttons or wheel were used: the foreground window, the focus
// and the caret may change.
void NoteUserInput();

// The full path of the process's executable; false, with Path unchanged, when
// the process cannot be opened or named.
bool ProcessImagePath(DWORD ProcessId, String& Path);

// The platform in use: the system's unless a test has put its own in place.
TIndicatorPlatform& IndicatorPlatform();
// nullptr puts the system's back.
void SetIndicatorPlatform(TIndicatorPlatform* Platform);
