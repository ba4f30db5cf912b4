// The low-level mouse hook that moves the mouse indicator with the pointer.
#pragma once

#include <windows.h>

// The installed hook; nullptr while none is.
extern HHOOK MouseHook;

// The WH_MOUSE_LL hook procedure: passes every event on.
LRESULT CALLBACK LowLevelMouseProc(int nCode, WPARAM wParam, LPARAM lParam);
