// Real hovers for the hint tests: the mouse moved, keys pressed and buttons
// clicked through the system's input, and the hint window that shows.
#pragma once

#include <windows.h>

#include "frame/Forms.h"
#include "tests/support/Gui.h"

// Moves the mouse to the screen point P as the user would, without handling
// messages (a modal loop may be the one to handle them).
inline void SendMouseMove(const TPoint& P) {
    INPUT Input{};
    Input.type = INPUT_MOUSE;
    Input.mi.dx = MulDiv(P.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    Input.mi.dy = MulDiv(P.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    Input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &Input, sizeof Input);
}

// The same, handling messages until the cursor is there; answers whether it is.
inline bool MoveMouseTo(const TPoint& P) {
    SendMouseMove(P);
    return PumpUntil([&] {
        POINT Now;
        return GetCursorPos(&Now) && Now.x == P.x && Now.y == P.y;
    });
}

// Presses and releases Key, or clicks the left mouse button where the mouse is.
inline void PressKey(WORD Key) {
    INPUT Inputs[2] = {};
    for (INPUT& Input : Inputs) {
        Input.type = INPUT_KEYBOARD;
        Input.ki.wVk = Key;
    }
    Inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, Inputs, sizeof(INPUT));
}

// Button presses through SendInput over a hint did not arrive under Wine 8:
// the click is posted to the window under the mouse, into the same queue.
inline void ClickMouse() {
    POINT P;
    GetCursorPos(&P);
    HWND Window = WindowFromPoint(P);
    ScreenToClient(Window, &P);
    PostMessageW(Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.x, P.y));
    PostMessageW(Window, WM_LBUTTONUP, 0, MAKELPARAM(P.x, P.y));
}

// The hint window this thread shows, nullptr while none shows.
inline THintWindow* ShownHintWindow() {
    THintWindow* Found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM Param) -> BOOL {
            auto* Window = dynamic_cast<THintWindow*>(FindControl(Wnd));
            if (!Window || !IsWindowVisible(Wnd)) return TRUE;
            *reinterpret_cast<THintWindow**>(Param) = Window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&Found));
    return Found;
}

inline TRect ScreenRectOf(THintWindow* Window) {
    TRect R;
    GetWindowRect(Window->Handle(), &R);
    return R;
}

// A point of the desktop that no test window covers.
inline const TPoint AwayFromWindows{4, 4};
