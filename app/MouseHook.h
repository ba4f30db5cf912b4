// The low-level mouse hook that moves the mouse indicator with the pointer.
#pragma once

#include <windows.h>

class TfLangInfoMouse;
class TSettings;

// The installed hook; nullptr while none is.
extern HHOOK MouseHook;

// Posted to the main window when the mouse hook has met an error of a kind
// it had not met before; the window then calls ReportMouseHookErrors.
constexpr UINT WM_MOUSEHOOK_ERROR = WM_APP + 3;

// The WH_MOUSE_LL hook procedure: passes every event on, then on a pointer
// move places the mouse indicator beside the pointer, names the window under
// it, sizes the indicator and shows or hides it there. An error ends the
// move's handling; the first of each kind is left for the main window to
// report.
LRESULT CALLBACK LowLevelMouseProc(int nCode, WPARAM wParam, LPARAM lParam);

// Reports through the application the errors the hook has left since the
// last call.
void ReportMouseHookErrors();

// Whether the last pointer move was over a window of this program, whose
// names are never taken for the exclude lists.
bool PointerOverOwnWindow();

// Sizes a mouse indicator for what it shows: the lamp and language column,
// and beside it the window information and the clock, as the settings say.
void SizeMouseIndicator(TfLangInfoMouse& Form, const TSettings& S);
