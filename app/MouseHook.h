// The low-level mouse hook that moves the mouse indicator with the pointer.
#pragma once

#include <windows.h>

class TfLangInfoMouse;
class TSettings;

// The installed hook; nullptr while none is.
extern HHOOK MouseHook;

// The WH_MOUSE_LL hook procedure: passes every event on, then on a pointer
// move places the mouse indicator beside the pointer, names the window under
// it, sizes the indicator and shows or hides it there. An error is reported
// by the application and goes no further.
LRESULT CALLBACK LowLevelMouseProc(int nCode, WPARAM wParam, LPARAM lParam);

// Whether the last pointer move was over a window of this program, whose
// names are never taken for the exclude lists.
bool PointerOverOwnWindow();

// Sizes a mouse indicator for what it shows: the lamp and language column,
// and beside it the window information and the clock, as the settings say.
void SizeMouseIndicator(TfLangInfoMouse& Form, const TSettings& S);
