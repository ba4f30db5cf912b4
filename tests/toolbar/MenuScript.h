// Menus driven for real: a thread timer plays the user's part (posted keys,
// the cursor moved and mouse messages posted) while a popup runs its modal
// loop, and finds the popup windows that are open.
#pragma once

#include <functional>
#include <vector>

#include "frame/Forms.h"
#include "toolbar/Popup.h"

// A step acts and answers true to go on, or answers false to be asked again
// at the next tick (waiting for a condition).
using TStep = std::function<bool()>;

// Runs steps from a thread timer while a modal loop runs. A script that has
// not finished within its time presses GiveUpKey, by default Alt, which
// closes every menu, so the test ends.
class TMenuScript {
public:
    explicit TMenuScript(std::vector<TStep> Steps, WORD GiveUpKey = VK_MENU)
        : FSteps(std::move(Steps)), FGiveUpKey(GiveUpKey) {
        Current = this;
        FTimer = SetTimer(nullptr, 0, 20, Tick);
    }
    ~TMenuScript() {
        KillTimer(nullptr, FTimer);
        Current = nullptr;
    }
    bool Finished() const { return FNext == FSteps.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TMenuScript* Script = Current;
        if (!Script) return;
        if (++Script->FTicks > 150) {
            PostMessageW(GetCapture(), WM_KEYDOWN, Script->FGiveUpKey, 0);
            return;
        }
        if (!Script->Finished() && Script->FSteps[Script->FNext]()) ++Script->FNext;
    }

    static inline TMenuScript* Current = nullptr;
    std::vector<TStep> FSteps;
    WORD FGiveUpKey;
    size_t FNext = 0;
    int FTicks = 0;
    UINT_PTR FTimer = 0;
};

inline TStep Key(WORD VirtualKey) {
    return [=] { return PostMessageW(GetCapture(), WM_KEYDOWN, VirtualKey, 1) != FALSE; };
}

inline TStep Typed(wchar_t Ch) {
    return [=] { return PostMessageW(GetCapture(), WM_CHAR, Ch, 1) != FALSE; };
}

// The shown popup window that lists Item's subitems.
inline TTBPopupWindow* OpenPopupOf(TTBCustomItem* Item) {
    struct TSearch {
        TTBCustomItem* Item;
        TTBPopupWindow* Found;
    } Search{Item, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM Param) -> BOOL {
            auto& S = *reinterpret_cast<TSearch*>(Param);
            auto* Popup = dynamic_cast<TTBPopupWindow*>(FindControl(Wnd));
            if (!Popup || !IsWindowVisible(Wnd) || Popup->View()->ParentItem() != S.Item) return TRUE;
            S.Found = Popup;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

inline String SelectedCaption(TTBCustomItem* Item) {
    TTBPopupWindow* Popup = OpenPopupOf(Item);
    TTBItemViewer* Selected = Popup ? Popup->View()->Selected() : nullptr;
    return Selected ? Selected->Item()->Caption() : L"";
}

// The screen centre of Item's viewer in the popup that lists it.
inline TPoint CentreOf(TTBCustomItem* Item) {
    TTBPopupWindow* Popup = OpenPopupOf(Item->Parent());
    const TRect R = Popup->View()->Find(Item)->BoundsRect();
    return Popup->ClientToScreen(Point((R.left + R.right) / 2, (R.top + R.bottom) / 2));
}

// Moves the cursor to P and posts Msg there to Target, by default the
// window under it.
inline bool MouseAt(UINT Msg, const TPoint& P, HWND Target = nullptr) {
    SetCursorPos(P.x, P.y);
    HWND Wnd = Target ? Target : WindowFromPoint(P);
    POINT Client = P;
    ScreenToClient(Wnd, &Client);
    return PostMessageW(Wnd, Msg, Msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(Client.x, Client.y)) != FALSE;
}

