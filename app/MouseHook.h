// The low-level mouse hook that moves the mouse indicator with the pointer.
#pragma once

#include <windows.h>

class TfLangInfoMouse;
class TSettings;

// The installed hook; nullptr while none is.
extern HHOOK MouseHook;

// The WH_MOUSE_LL hook procedure: passes every event on, then on a pointer
// move places the mouse indicator beside the pointer, names the window under
// it, sizes the indicator and shows or hides it there.
LRESULT CALLBACK LowLevelMouseProc(int nCode, WPARAM wParam, LPARAM lParam);

// Sizes a mouse indicator for what it shows: the lamp and language column,
// and beside it the window information and the clock, as the settings say.
void SizeMouseIndicator(TfLangInfoMouse& Form, const TSettings& S);
