// What the system's platform keeps between passes while it watches the
// window system, and the events after which it asks again.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "app/IndicatorPlatform.h"
#include "app/MouseHook.h"
#include "tests/support/Gui.h"
#include "tests/support/Hints.h"

// Asked again on every ask within the settle time after an event, and once
// every refresh time without one.
TEST(ChangeWatch, AsksAgainAfterEventsAndOncePerRefresh) {
    TChangeWatch Watch(10, 100);
    const struct {
        bool Event;  // an event seen at At, before the ask
        int64_t At;
        bool Asks;
    } Steps[] = {
        {false, 0, true},     // never asked yet
        {false, 5, false},    // nothing new
        {false, 99, false},   // the refresh not yet due
        {false, 100, true},   // a refresh after the last ask
        {true, 120, true},    // an event
        {false, 129, true},   // still within the settle time
        {false, 130, false},  // settled
        {false, 229, true},   // a refresh after the last ask at 129
    };
    for (const auto& S : Steps) {
        if (S.Event) Watch.EventSeen(S.At);
        EXPECT_EQ(Watch.AskAgain(S.At), S.Asks) << "at " << S.At;
    }
}

namespace {

// The key states the system's platform gives for this thread.
BYTE ScrollLockState() {
    BYTE Keys[256];
    IndicatorPlatform().KeyboardState(Keys);
    return Keys[VK_SCROLL] & 1;
}

// Puts this thread's Scroll Lock toggle to On without any input.
void SetScrollLock(bool On) {
    BYTE Keys[256];
    GetKeyboardState(Keys);
    Keys[VK_SCROLL] = On ? 1 : 0;
    SetKeyboardState(Keys);
}

}  // namespace

// While watched, a key state changed without an event stays as the last ask
// found it; a key pressed anywhere or a mouse button makes the next asks go
// to the window system again.
TEST(WindowSystemWatch, KeyStatesAreAskedAgainOnlyAfterInput) {
    SetIndicatorPlatform(nullptr);
    const struct {
        const char* What;
        std::function<void()> Event;
        bool AskedAgain;
    } Cases[] = {
        {"no event", [] {}, false},
        {"a key pressed", [] { PressKey(VK_F24); }, true},
        {"a mouse button", [] {
             MSLLHOOKSTRUCT Button{};
             LowLevelMouseProc(HC_ACTION, WM_LBUTTONDOWN, reinterpret_cast<LPARAM>(&Button));
         }, true},
    };
    BYTE Saved[256];
    GetKeyboardState(Saved);
    for (const auto& C : Cases) {
        SetScrollLock(false);
        WatchWindowSystem(true);
        // Past the settle time after the watch began.
        PumpUntil([] { return false; }, 1100);
        ASSERT_EQ(ScrollLockState(), 0) << C.What;
        SetScrollLock(true);
        C.Event();
        // Well within the refresh time after the last ask.
        EXPECT_EQ(PumpUntil([] { return ScrollLockState() == 1; }, 500), C.AskedAgain) << C.What;
        WatchWindowSystem(false);
        EXPECT_EQ(ScrollLockState(), 1) << C.What << ": unwatched, every ask goes to the window system";
    }
    SetKeyboardState(Saved);
}
