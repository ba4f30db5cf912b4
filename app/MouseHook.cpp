#include "MouseHook.h"

HHOOK MouseHook = nullptr;

LRESULT CALLBACK LowLevelMouseProc(int nCode, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(MouseHook, nCode, wParam, lParam);
}
