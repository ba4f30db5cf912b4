/*
 * Keeps a per-thread list of callback procedures and counts how many users need each of three
 * Windows hook kinds. Registering finds or creates the entry of a procedure, adds the user to it
 * and installs the hooks its codes require; unregistering undoes this in reverse. The hook
 * functions translate what Windows reports into codes, hand them to CallProcs and then pass the
 * event along the hook chain. The list and the hook table are created on first use and deleted
 * when nothing needs them, so code that can run during a callback has to test both pointers again.
 */
#include "toolbar/Hook.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A count above zero with a null handle means that users want the hook but its installation
// failed; InstallHooks tries again at the next registration.
struct THookInfo {
    std::array<HHOOK, HookTypeCount> Handles{};
    std::array<int32_t, HookTypeCount> Counts{};
};

struct THookUserData {
    THookUserData(THookUserData* APrev, TObject* AUser) : Prev(APrev), User(AUser) {}
    THookUserData* Prev;
    TObject* User;
    // Records the kinds this user has been counted for, so that unregistering gives back exactly
    // those.
    THookTypes InstalledHookTypes;
};

// Owns its users, newest first.
struct THookProcData {
    THookProcData(THookProc AProc, THookProcCodes ACodes) : Proc(AProc), Codes(ACodes) {}
    THookProcData(const THookProcData&) = delete;
    THookProcData& operator=(const THookProcData&) = delete;
    THookProc Proc;
    THookProcCodes Codes;
    THookUserData* LastUserData = nullptr;

    ~THookProcData() {
        while (LastUserData) delete std::exchange(LastUserData, LastUserData->Prev);
    }
};

using THookProcList = std::vector<std::unique_ptr<THookProcData>>;

// Each thread has its own table and list, matching hooks that are installed for one thread, so no
// lock is needed.
thread_local THookInfo* HookInfo = nullptr;
thread_local THookProcList* HookProcList = nullptr;

THookType HookTypeOf(THookProcCode Code) {
    switch (Code) {
    case hpSendActivate:
    case hpSendActivateApp:
    case hpSendWindowPosChanged: return htCallWndProc;
    case hpPreDestroy: return htCBT;
    case hpGetMessage: return htGetMessage;
    }
    return htGetMessage;
}

THookTypes HookTypesOf(THookProcCodes Codes) {
    THookTypes Types;
    // The loop relies on the codes being consecutive, so a new code has to lie between these two.
    // Several codes can share a kind: hpSendActivate and hpSendActivateApp together give just
    // htCallWndProc.
    for (int Code = hpSendActivate; Code <= hpGetMessage; ++Code)
        if (Codes.Contains(THookProcCode(Code))) Types |= HookTypeOf(THookProcCode(Code));
    return Types;
}

// Calls every entry that asked for Code, in list order. Procedures may
// register or unregister meanwhile: the count is taken once, a vanished
// index is skipped, and an exception never leaves the hook.
void CallProcs(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    const size_t Count = HookProcList->size();
    for (size_t I = 0; I < Count; ++I) {
        if (!HookProcList || I >= HookProcList->size()) continue;
        const THookProcData& Data = *(*HookProcList)[I];
        if (!Data.Codes.Contains(Code)) continue;
        try {
            // Proc may unregister itself and so destroy Data, which is why nothing reads Data
            // after this call.
            Data.Proc(Code, Wnd, WParam, LParam);
        } catch (...) {
        }
    }
}

HHOOK StoredHandle(THookType HookType) { return HookInfo ? HookInfo->Handles[HookType] : nullptr; }

LRESULT CALLBACK CallWndProcHook(int Code, WPARAM WParam, LPARAM LParam) {
    if (HookProcList && Code == HC_ACTION) {
        const auto& Msg = *reinterpret_cast<const CWPSTRUCT*>(LParam);
        switch (Msg.message) {
        case WM_ACTIVATE: CallProcs(hpSendActivate, Msg.hwnd, Msg.wParam, Msg.lParam); break;
        case WM_ACTIVATEAPP: CallProcs(hpSendActivateApp, Msg.hwnd, Msg.wParam, Msg.lParam); break;
        case WM_WINDOWPOSCHANGED:
            CallProcs(hpSendWindowPosChanged, Msg.hwnd, Msg.wParam, Msg.lParam);
            break;
        }
    }
    // The handle is looked up after the callbacks, since one of them may have removed the hook and
    // the table with it; the lookup then yields null.
    return CallNextHookEx(StoredHandle(htCallWndProc), Code, WParam, LParam);
}

LRESULT CALLBACK CBTHook(int Code, WPARAM WParam, LPARAM LParam) {
    if (HookProcList && Code == HCBT_DESTROYWND)
        CallProcs(hpPreDestroy, reinterpret_cast<HWND>(WParam), 0, 0);
    return CallNextHookEx(StoredHandle(htCBT), Code, WParam, LParam);
}

LRESULT CALLBACK GetMessageHook(int Code, WPARAM WParam, LPARAM LParam) {
    // No window is passed along: LParam points to the MSG, where a procedure finds the window.
    if (HookProcList && Code == HC_ACTION) CallProcs(hpGetMessage, nullptr, WParam, LParam);
    return CallNextHookEx(StoredHandle(htGetMessage), Code, WParam, LParam);
}

struct THookKind {
    int Id;
    HOOKPROC Proc;
};
// Indexed by THookType, so the rows must keep the order of that enumeration.
constexpr std::array<THookKind, HookTypeCount> HookKinds = {{
    {WH_CALLWNDPROC, CallWndProcHook},
    {WH_CBT, CBTHook},
    {WH_GETMESSAGE, GetMessageHook},
}};

// Held belongs to one user. A kind it already contains is not counted again, so a repeated
// registration cannot leave a count behind that nobody gives back.
void InstallHooks(THookTypes Types, THookTypes& Held) {
    if (!HookInfo) HookInfo = new THookInfo;
    for (int Type = 0; Type < HookTypeCount; ++Type) {
        const auto HookType = THookType(Type);
        if (Types.Contains(HookType) && !Held.Contains(HookType)) {
            ++HookInfo->Counts[Type];
            Held |= HookType;
        }
    }
    // A kind that failed to install before is tried again here.
    for (int Type = 0; Type < HookTypeCount; ++Type)
        if (Held.Contains(THookType(Type)) && !HookInfo->Handles[Type])
            HookInfo->Handles[Type] =
                SetWindowsHookExW(HookKinds[Type].Id, HookKinds[Type].Proc, nullptr, GetCurrentThreadId());
}

// A forced run leaves the counts alone and removes the hooks even if users remain; otherwise a
// hook goes when its count reaches zero.
void UninstallHooks(THookTypes Types, bool Forced) {
    if (!HookInfo) return;
    bool AnyLive = false;
    for (int Type = 0; Type < HookTypeCount; ++Type) {
        if (Types.Contains(THookType(Type))) {
            if (!Forced) --HookInfo->Counts[Type];
            if (HookInfo->Handles[Type] && (Forced || HookInfo->Counts[Type] == 0)) {
                UnhookWindowsHookEx(HookInfo->Handles[Type]);
                HookInfo->Handles[Type] = nullptr;
            }
        }
        // Kinds outside Types are examined as well, because the table serves all of them and may
        // be deleted only when none is in use.
        AnyLive = AnyLive || HookInfo->Counts[Type] != 0 || HookInfo->Handles[Type];
    }
    if (!AnyLive) delete std::exchange(HookInfo, nullptr);
}

THookUserData* FindUser(const THookProcData& Entry, TObject* User) {
    for (THookUserData* UserData = Entry.LastUserData; UserData; UserData = UserData->Prev)
        if (UserData->User == User) return UserData;
    return nullptr;
}

// Removes the hooks of the thread that ends the program, whatever the counts.
struct THookShutdown {
    ~THookShutdown() { UninstallHooks({htCallWndProc, htCBT, htGetMessage}, true); }
} HookShutdown;

}  // namespace

void RegisterHookCallback(TObject* User, THookProc Proc, THookProcCodes Codes) {
    if (!HookProcList) HookProcList = new THookProcList;
    for (auto& Entry : *HookProcList) {
        if (Entry->Proc != Proc) continue;
        THookUserData* UserData = FindUser(*Entry, User);
        if (!UserData) {
            UserData = new THookUserData(Entry->LastUserData, User);
            Entry->LastUserData = UserData;
        }
        // The user may already hold some of these kinds, in which case only the missing ones are
        // added.
        InstallHooks(HookTypesOf(Codes), UserData->InstalledHookTypes);
        return;
    }
    auto UserData = std::make_unique<THookUserData>(nullptr, User);
    // With the room reserved, push_back below cannot fail for lack of memory.
    HookProcList->reserve(HookProcList->size() + 1);
    auto Entry = std::make_unique<THookProcData>(Proc, Codes);
    // The user record stays in its own smart pointer until the entry exists to own it, so a failed
    // allocation leaks nothing.
    Entry->LastUserData = UserData.release();
    // The record lives on the heap, so this reference stays valid when Entry moves into the list.
    THookTypes& Held = Entry->LastUserData->InstalledHookTypes;
    HookProcList->push_back(std::move(Entry));
    InstallHooks(HookTypesOf(Codes), Held);
}

void UnregisterHookCallback(TObject* User, THookProc Proc) {
    if (!HookProcList) return;
    auto Entry = HookProcList->begin();
    while (Entry != HookProcList->end() && (*Entry)->Proc != Proc) ++Entry;
    if (Entry == HookProcList->end()) return;

    // The chain runs from newest to oldest. Newer ends up as the node that points at the one to
    // remove, or null if that one is the head.
    THookUserData* Newer = nullptr;
    THookUserData* UserData = (*Entry)->LastUserData;
    while (UserData && UserData->User != User) Newer = std::exchange(UserData, UserData->Prev);
    if (!UserData) return;

    // Copied because the record is deleted before the hooks are released.
    const THookTypes Types = UserData->InstalledHookTypes;
    if (Newer)
        Newer->Prev = UserData->Prev;
    else
        (*Entry)->LastUserData = UserData->Prev;
    delete UserData;
    // A procedure without users leaves the list, so it is not called again.
    if (!(*Entry)->LastUserData) HookProcList->erase(Entry);
    UninstallHooks(Types, false);
    if (HookProcList->empty()) delete std::exchange(HookProcList, nullptr);
}

HHOOK HookHandleOf(THookType HookType) { return StoredHandle(HookType); }

int32_t HookCountOf(THookType HookType) { return HookInfo ? HookInfo->Counts[HookType] : 0; }
