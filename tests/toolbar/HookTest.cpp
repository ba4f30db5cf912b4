// Shared thread hooks: reference counts against the real Windows hooks, and
// which procedures hear which messages.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "frame/SysUtils.h"
#include "toolbar/Hook.h"

namespace {

// One call of a hook procedure. Proc is the Id of the Record instance, or 0 for DropOther. The
// comparison lets a test check a whole sequence of calls at once.
struct TCall {
    int Proc;
    THookProcCode Code;
    HWND Wnd;
    friend bool operator==(const TCall&, const TCall&) = default;
};

// Global, as are the two variables below, because the hook procedures are given no argument that
// could lead them to the fixture.
std::vector<TCall> Calls;
THookProc ProcToDrop = nullptr;
TObject* UserToDrop = nullptr;

// Each Id makes a separate function with its own address, so the instances count as different
// procedures when registered.
template <int Id>
void Record(THookProcCode Code, HWND Wnd, WPARAM, LPARAM) {
    Calls.push_back({Id, Code, Wnd});
}

// Records its call before it changes the list, so the log shows that it ran even though the
// removal happens in the middle of the dispatch.
void DropOther(THookProcCode Code, HWND Wnd, WPARAM, LPARAM) {
    Calls.push_back({0, Code, Wnd});
    UnregisterHookCallback(UserToDrop, ProcToDrop);
}

void Throw(THookProcCode, HWND, WPARAM, LPARAM) { throw Exception(L"hook failed"); }

class HookTest : public testing::Test {
protected:
    void SetUp() override {
        Calls.clear();
        Wnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(Wnd);
    }
    // Tries each of the 15 pairs of procedure and user, whatever the test registered; pairs that
    // are unknown change nothing. The window goes first, so procedures still registered may record
    // its end, which the next SetUp clears.
    void TearDown() override {
        if (Wnd) DestroyWindow(Wnd);
        for (THookProc Proc : {&Record<1>, &Record<2>, &Record<3>, &DropOther, &Throw})
            for (TObject* User : {&UserA, &UserB, &UserC}) UnregisterHookCallback(User, Proc);
    }
    // WM_ACTIVATE is sent by hand to a window that is never shown, so one call gives exactly one
    // message to hear.
    void SendActivate() { SendMessageW(Wnd, WM_ACTIVATE, WA_INACTIVE, 0); }
    // Takes the expected counts in the order of the hook types, which also serve as indexes. A
    // hook handle must exist exactly when its count is above zero: (0, 1, 2) means no CallWndProc
    // hook but one each for CBT and GetMessage.
    static void ExpectHooks(int32_t CallWndProc, int32_t CBT, int32_t GetMessage) {
        const int32_t Counts[] = {CallWndProc, CBT, GetMessage};
        for (int Type = htCallWndProc; Type <= htGetMessage; ++Type) {
            EXPECT_EQ(HookCountOf(THookType(Type)), Counts[Type]) << "type " << Type;
            EXPECT_EQ(HookHandleOf(THookType(Type)) != nullptr, Counts[Type] > 0) << "type " << Type;
        }
    }

    HWND Wnd = nullptr;
    TObject UserA, UserB, UserC;
};

TEST_F(HookTest, TwoUsersOfOneProcedureShareTheHooks) {
    // Four codes but two kinds of hook: the three hpSend codes share CallWndProc, and hpPreDestroy
    // uses CBT. A user counts once for each kind, so two users give 2 and 2, not 6 and 2.
    const THookProcCodes Dockable = {hpSendActivate, hpSendActivateApp, hpSendWindowPosChanged, hpPreDestroy};
    RegisterHookCallback(&UserA, &Record<1>, Dockable);
    const HHOOK First = HookHandleOf(htCallWndProc);
    RegisterHookCallback(&UserB, &Record<1>, Dockable);
    ExpectHooks(2, 2, 0);
    EXPECT_EQ(HookHandleOf(htCallWndProc), First);

    SendActivate();
    // One call although two users are registered: users keep the procedure alive but do not
    // multiply its calls.
    EXPECT_EQ(Calls, (std::vector<TCall>{{1, hpSendActivate, Wnd}}));

    UnregisterHookCallback(&UserA, &Record<1>);
    ExpectHooks(1, 1, 0);
    Calls.clear();
    SendActivate();
    EXPECT_EQ(Calls.size(), 1u);

    UnregisterHookCallback(&UserB, &Record<1>);
    ExpectHooks(0, 0, 0);
    Calls.clear();
    SendActivate();
    EXPECT_TRUE(Calls.empty());
}

TEST_F(HookTest, CountsFollowUsersAndCodes) {
    // The same user registering twice holds one count.
    RegisterHookCallback(&UserA, &Record<1>, {hpGetMessage});
    RegisterHookCallback(&UserA, &Record<1>, {hpGetMessage});
    ExpectHooks(0, 0, 1);
    // Unknown users and procedures change nothing.
    UnregisterHookCallback(&UserB, &Record<1>);
    UnregisterHookCallback(&UserA, &Record<2>);
    ExpectHooks(0, 0, 1);
    // A second procedure for the same kind adds a count; the hook goes with the last.
    RegisterHookCallback(&UserB, &Record<2>, {hpGetMessage, hpPreDestroy});
    ExpectHooks(0, 1, 2);
    UnregisterHookCallback(&UserA, &Record<1>);
    ExpectHooks(0, 1, 1);
    UnregisterHookCallback(&UserB, &Record<2>);
    ExpectHooks(0, 0, 0);
}

TEST_F(HookTest, ProcedureKeepsTheCodesOfItsFirstRegistration) {
    RegisterHookCallback(&UserA, &Record<1>, {hpPreDestroy});
    RegisterHookCallback(&UserB, &Record<1>, {hpGetMessage});
    // The second user's code adds to the GetMessage count, so that hook is installed, yet the
    // procedure goes on listening for hpPreDestroy alone. The posted message below therefore
    // leaves no call.
    ExpectHooks(0, 1, 1);

    PostMessageW(Wnd, WM_USER, 0, 0);
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
    EXPECT_TRUE(Calls.empty());

    // Clears the member as the window goes, so that TearDown does not destroy it a second time.
    DestroyWindow(std::exchange(Wnd, nullptr));
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.front().Code, hpPreDestroy);
}

TEST_F(HookTest, GetMessageProcedureSeesQueuedMessages) {
    RegisterHookCallback(&UserA, &Record<1>, {hpGetMessage});
    PostMessageW(Wnd, WM_USER, 0, 0);
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
    ASSERT_FALSE(Calls.empty());
    // The window is null for this code, although the message was posted to Wnd.
    EXPECT_EQ(Calls.front(), (TCall{1, hpGetMessage, nullptr}));
}

TEST_F(HookTest, DispatchSurvivesUnregisteringAndExceptions) {
    // DropOther, second, removes the first entry while it runs: the third
    // moves down to the index already passed and is not called for this
    // message, and DropOther, now first, is not called again.
    RegisterHookCallback(&UserA, &Record<1>, {hpSendActivate});
    RegisterHookCallback(&UserB, &DropOther, {hpSendActivate});
    RegisterHookCallback(&UserC, &Record<3>, {hpSendActivate});
    ProcToDrop = &Record<1>;
    UserToDrop = &UserA;
    SendActivate();
    EXPECT_EQ(Calls, (std::vector<TCall>{{1, hpSendActivate, Wnd}, {0, hpSendActivate, Wnd}}));

    // An exception in one procedure does not stop the next.
    UnregisterHookCallback(&UserB, &DropOther);
    // Record<3> is the one procedure left from the first part, so the order is now Record<3>,
    // Throw, Record<2>. Throw records nothing, and the 2 after the 3 proves that the dispatch went
    // on past the exception.
    RegisterHookCallback(&UserA, &Throw, {hpSendActivate});
    RegisterHookCallback(&UserB, &Record<2>, {hpSendActivate});
    Calls.clear();
    SendActivate();
    EXPECT_EQ(Calls, (std::vector<TCall>{{3, hpSendActivate, Wnd}, {2, hpSendActivate, Wnd}}));
}

}  // namespace
