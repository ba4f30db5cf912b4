// The light timer and the animations: values from an injected tick count,
// and real timers that end (and free) themselves inside their own tick.
#include "controls/CfxClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/Gui.h"

namespace {

// An integer animation stepped by hand at given tick counts.
class TStepAnimation : public TIntegerAnimation {
public:
    // The time that TickCount gives the base class. It moves only through StartAt and TickAt, so
    // the values do not depend on how fast the machine is.
    uint32_t Now = 0;
    void StartAt(uint32_t At) {
        Now = At;
        Start();
    }
    // Calls the tick handler directly, with no sender and no message loop; the time is set first
    // because the handler works out the value from it.
    void TickAt(uint32_t At) {
        Now = At;
        TimerTick(nullptr);
    }

protected:
    uint32_t TickCount() override { return Now; }
};

// One run from 0 to 100 in 200 ms, begun at the tick count Start.
struct TValueCase {
    const char* Name;
    TAnimationMode Mode;
    bool Reverse;
    uint32_t Start;
    std::vector<int32_t> Values;  // at 0, 50, 100, 150, 199 ms of 200
};

// At 50 of 200 ms the time is 0.25: ease-in gives 0.25 cubed, 1.6 of 100, so 2; ease-out gives 1 -
// 0.75 cubed, 57.8, so 58. Halves go up, as 12.5 gives 13. The last row starts 100 ticks before
// the 32-bit count wraps, so its tick at 100 ms has the count 0 and the elapsed time must come
// from an unsigned difference.
const TValueCase ValueCases[] = {
    {"cubic ease-out", TAnimationMode::Cubic, true, 1000, {0, 58, 88, 98, 100}},
    {"cubic ease-in", TAnimationMode::Cubic, false, 1000, {0, 2, 13, 42, 99}},
    {"linear", TAnimationMode::Linear, false, 1000, {0, 25, 50, 75, 100}},
    {"across a tick-count wrap", TAnimationMode::Cubic, true, 0xFFFFFF9C, {0, 58, 88, 98, 100}},
};

TEST(IntegerAnimation, ValuesFollowTheEasedTime) {
    for (const TValueCase& C : ValueCases) {
        SCOPED_TRACE(C.Name);
        TStepAnimation Animation;
        Animation.SetMode(C.Mode);
        Animation.SetReverseMode(C.Reverse);
        Animation.SetStartValue(0);
        Animation.SetEndValue(100);
        Animation.SetDuration(200);
        bool Finished = false;
        Animation.OnFinish = [&](TObject*) { Finished = true; };
        Animation.StartAt(C.Start);
        const uint32_t At[] = {0, 50, 100, 150, 199};
        for (size_t I = 0; I < std::size(At); ++I) {
            // The value at 0 ms is the one Start itself leaves, so no tick is sent for it.
            if (At[I]) Animation.TickAt(C.Start + At[I]);
            EXPECT_EQ(Animation.Value(), C.Values[I]) << At[I] << " ms";
        }
        // At 199 ms some rows already show 100 through rounding; the end goes by the time and not
        // by the value reached.
        EXPECT_FALSE(Finished);
        Animation.TickAt(C.Start + 200);
        EXPECT_TRUE(Finished);
        EXPECT_EQ(Animation.Value(), 100);
    }
}

// No tick comes between Start and Stop, so the three events are the start value, the jump to the
// end value and the finish, in that order. The range runs downwards, from 10 to -30.
TEST(IntegerAnimation, StopReportsTheEndValueThenFinishes) {
    TStepAnimation Animation;
    Animation.SetStartValue(10);
    Animation.SetEndValue(-30);
    Animation.SetDuration(200);
    std::vector<std::wstring> Events;
    Animation.OnProcess = [&](TObject*) { Events.push_back(L"process " + std::to_wstring(Animation.Value())); };
    Animation.OnFinish = [&](TObject*) { Events.push_back(L"finish"); };
    Animation.StartAt(0);
    Animation.Stop();
    EXPECT_EQ(Events, (std::vector<std::wstring>{L"process 10", L"process -30", L"finish"}));
}

TEST(IntegerAnimation, DurationIsNeverZero) {
    TStepAnimation Animation;
    bool Finished = false;
    Animation.OnFinish = [&](TObject*) { Finished = true; };
    Animation.StartAt(500);
    // The same tick count as at the start: no time has passed, and the animation still ends.
    Animation.TickAt(500);
    EXPECT_TRUE(Finished) << "never given a duration: ends at the first tick";
    Animation.SetDuration(0);
    EXPECT_EQ(Animation.Duration(), 1u);
}

TEST(IntegerAnimation, RunsOnRealTicksAndMayFreeItselfWhenItEnds) {
    auto* Animation = new TIntegerAnimation;
    Animation->SetStartValue(0);
    Animation->SetEndValue(10);
    // Long enough for a 10 ms tick to come before the end on a busy machine.
    Animation->SetDuration(400);
    std::vector<int32_t> Values;
    Animation->OnProcess = [&](TObject*) { Values.push_back(Animation->Value()); };
    // Runs inside the animation's own tick and frees the object that is calling it, so the base
    // class must not touch its members after OnFinish. The pointer set to null is what ends the
    // wait below.
    Animation->OnFinish = [&](TObject*) {
        delete Animation;
        Animation = nullptr;
    };
    Animation->Start();
    ASSERT_TRUE(PumpUntil([&] { return Animation == nullptr; })) << "no end after 3 s";
    ASSERT_GE(Values.size(), 3u) << "start, at least one tick, stop";
    EXPECT_EQ(Values.front(), 0);
    EXPECT_EQ(Values.back(), 10);
    // Linear or eased, a value must not go back on the way from 0 to 10.
    EXPECT_TRUE(std::is_sorted(Values.begin(), Values.end()));
}

TEST(NvTimer, TicksWhileEnabledAndMayBeFreedInItsOwnTick) {
    int Ticks = 0;
    // Declared before the timer is made, since the handler captures the variable by reference to
    // compare the sender with it and to clear it.
    TNvTimer* Timer = nullptr;
    Timer = new TNvTimer(
        10,
        [&](TObject* Sender) {
            EXPECT_EQ(Sender, Timer);
            // The third tick frees the timer from within its handler, and the null pointer then
            // ends the pumping.
            if (++Ticks == 3) {
                delete Timer;
                Timer = nullptr;
            }
        },
        true);
    ASSERT_TRUE(PumpUntil([&] { return Timer == nullptr; }));
    EXPECT_EQ(Ticks, 3);
}

// A due tick waits in the queue until it is handled; setting a Windows
// timer again, or making a new window for it, would drop it.
TEST(NvTimer, EnablingARunningTimerChangesNothing) {
    MSG Msg;
    // Looks without removing. A timer message left by something else would be taken for this
    // timer's tick further down.
    ASSERT_FALSE(PeekMessageW(&Msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "another timer runs here";
    TNvTimer Timer(200, [](TObject*) {}, true);
    // Sleep handles no messages, so the tick due after 200 ms is still waiting when it returns.
    Sleep(300);
    ASSERT_TRUE(PeekMessageW(&Msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "no tick due after 300 ms";
    const HWND Window = Msg.hwnd;
    Timer.SetEnabled(true);
    // Asks for the same window as before, so the check fails both when the tick is dropped and
    // when the timer has moved to a new window.
    EXPECT_TRUE(PeekMessageW(&Msg, Window, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "the timer was started again";
}

}  // namespace
