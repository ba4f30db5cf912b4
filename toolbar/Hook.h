// Per-thread Windows message hooks shared by the framework's objects: each
// hook kind is installed when its first user needs it and removed with its
// last user, and every registered procedure hears the events it asked for.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/System.h"

enum THookProcCode : uint8_t {
    hpSendActivate,
    hpSendActivateApp,
    hpSendWindowPosChanged,
    hpPreDestroy,
    hpGetMessage
};
using THookProcCodes = TSet<THookProcCode, 8>;

enum THookType : uint8_t { htCallWndProc, htCBT, htGetMessage };
using THookTypes = TSet<THookType, 8>;
constexpr int HookTypeCount = htGetMessage + 1;

using THookProc = void (*)(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam);

// Makes Proc hear the events of Codes; User holds one count on each hook
// kind the codes need. A procedure keeps the codes of its first registration.
void RegisterHookCallback(TObject* User, THookProc Proc, THookProcCodes Codes);
// Drops User's registration of Proc and the counts it held.
void UnregisterHookCallback(TObject* User, THookProc Proc);

// The calling thread's installed hook handle and user count of one kind.
HHOOK HookHandleOf(THookType HookType);
int32_t HookCountOf(THookType HookType);
