// The popup animation engine stepped by a test clock: the fade's alpha and
// the slide's region per step, and what ends an animation.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame/SysUtils.h"
#include "tests/support/Gui.h"
#include "toolbar/Anim.h"

namespace {

constexpr int WindowX = 50, WindowY = 60, WindowW = 100, WindowH = 80;

// The window procedure and RecordAlpha are plain functions that cannot capture the fixture, so
// what they record is kept here and reset in SetUp.
std::vector<int> Alphas;
int EndedCount = 0;
TUpdateLayeredWindow RealUpdateLayeredWindow = nullptr;

// Counts the end messages and answers WM_PRINT, whose WParam is the device context, by filling the
// window's area with black.
LRESULT CALLBACK TestWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_TB_ANIMATIONENDED) ++EndedCount;
    if (Msg == WM_PRINT) {
        const RECT R = {0, 0, WindowW, WindowH};
        FillRect(reinterpret_cast<HDC>(WParam), &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 0;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// Notes the alpha and passes the call on, so the window really becomes layered as it would without
// the test.
BOOL WINAPI RecordAlpha(HWND Wnd, HDC Screen, POINT* Position, SIZE* Size, HDC Source, POINT* SourcePos,
                        COLORREF Key, BLENDFUNCTION* Blend, DWORD Flags) {
    Alphas.push_back(Blend->SourceConstantAlpha);
    return RealUpdateLayeredWindow(Wnd, Screen, Position, Size, Source, SourcePos, Key, Blend, Flags);
}

class AnimTest : public testing::Test {
protected:
    void SetUp() override {
        Saved = AnimationSeams();
        if (!Saved.UpdateLayeredWindow) GTEST_SKIP() << "user32 has no UpdateLayeredWindow";
        // Must be set before RecordAlpha is installed, since RecordAlpha calls through it.
        RealUpdateLayeredWindow = Saved.UpdateLayeredWindow;
        // The lambdas read Now and Cursor at each call, so a test moves time or the mouse by
        // assigning to them. They capture this fixture, so TearDown has to put the saved seams
        // back.
        AnimationSeams() = {[this] { return Now; }, [this] { return Cursor; }, &RecordAlpha};
        Alphas.clear();
        EndedCount = 0;
        WNDCLASSW Class{};
        Class.lpfnWndProc = TestWndProc;
        Class.lpszClassName = L"NorvaneAnimTest";
        // The result is ignored because a later test in the same process finds the class already
        // registered. A class that is really missing shows up in the window check below.
        RegisterClassW(&Class);
        for (HWND& Wnd : Windows) {
            Wnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"NorvaneAnimTest", L"", WS_POPUP, WindowX, WindowY, WindowW,
                                  WindowH, nullptr, nullptr, nullptr, nullptr);
            ASSERT_TRUE(Wnd);
        }
    }
    void TearDown() override {
        // Comes first, while the animated window still exists and the test's clock and cursor are
        // still in place.
        FinishPopupAnimation();
        for (HWND Wnd : Windows)
            if (Wnd) DestroyWindow(Wnd);
        AnimationSeams() = Saved;
    }
    // Time counts from Start and not from the previous step, so it matches the elapsed time only
    // for an animation begun when Now was Start.
    void StepAt(DWORD Time) {
        Now = Start + Time;
        AdvancePopupAnimation();
    }
    void PumpEnded() {
        PumpUntil([] { return EndedCount > 0; }, 500);
    }
    bool Layered(HWND Wnd) const { return GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED; }
    // The window's region box, or nothing when it has no region.
    std::optional<RECT> RegionBox(HWND Wnd) const {
        // GetWindowRgn copies into a region that must already exist, and returns ERROR when the
        // window has none. The copy stays ours to delete.
        HRGN Region = CreateRectRgn(0, 0, 0, 0);
        std::optional<RECT> Box;
        if (GetWindowRgn(Wnd, Region) != ERROR) {
            RECT R;
            GetRgnBox(Region, &R);
            Box = R;
        }
        DeleteObject(Region);
        return Box;
    }

    TTBAnimationSeams Saved;
    static constexpr DWORD Start = 1000;
    DWORD Now = Start;
    TPoint Cursor{0, 0};
    HWND Windows[2] = {};
};

TEST_F(AnimTest, FadeRaisesTheAlphaUntilItEnds) {
    BeginPopupAnimation(Windows[0], true, {});
    ASSERT_TRUE(IsPopupAnimating());
    EXPECT_TRUE(IsWindowVisible(Windows[0]));
    EXPECT_TRUE(Layered(Windows[0]));
    // Steps: 40 at the start, then elapsed * 255 / 175 + 40; none within
    // 10 ms of the last check, none that would not grow.
    struct TCase {
        DWORD Time;
        std::vector<int> Alphas;
    };
    // At 10 ms 10 * 255 / 175 is 14, so alpha is 54. The call at 15 comes too soon after that one.
    // At 100 ms 145 + 40 gives 185, and at 147 ms 214 + 40 gives 254, the last value below the
    // end.
    const TCase Cases[] = {{5, {40}}, {10, {40, 54}}, {15, {40, 54}}, {100, {40, 54, 185}}, {147, {40, 54, 185, 254}}};
    for (const TCase& Case : Cases) {
        StepAt(Case.Time);
        EXPECT_EQ(Alphas, Case.Alphas) << "at " << Case.Time << " ms";
        EXPECT_TRUE(IsPopupAnimating());
    }
    StepAt(158);
    EXPECT_FALSE(IsPopupAnimating()) << "alpha 255 is the end";
    EXPECT_FALSE(Layered(Windows[0]));
    PumpEnded();
    EXPECT_EQ(EndedCount, 1);
}

TEST_F(AnimTest, SlideGrowsTheRegionFromTheEntryEdge) {
    struct TCase {
        TTBAnimationDirection Direction;
        DWORD Time;
        // The window's full size, displaced and not cut down. Down at 30 ms: the step is 51,
        // MulDiv(80, 51, 255) is 16, and the box runs from -64 to 16, so the top 16 rows show. At
        // 75 ms the step is 127, and MulDiv rounds to 40 rows or 50 columns.
        RECT Box;
    };
    // Step = elapsed * 255 / 150; the shown part is MulDiv(size, step, 255).
    const TCase Cases[] = {
        {{tbadDown}, 30, {0, 16 - WindowH, WindowW, 16}},
        {{tbadDown}, 75, {0, 40 - WindowH, WindowW, 40}},
        {{tbadUp}, 30, {0, WindowH - 16, WindowW, 2 * WindowH - 16}},
        {{tbadRight}, 30, {20 - WindowW, 0, 20, WindowH}},
        {{tbadLeft, tbadDown}, 75, {WindowW - 50, 40 - WindowH, 2 * WindowW - 50, 40}},
    };
    for (const TCase& Case : Cases) {
        const std::string Name = "case " + std::to_string(&Case - Cases);
        // The previous case left the clock 150 ms on. Beginning there would make the next StepAt
        // go back in time, which ends an animation.
        Now = Start;
        BeginPopupAnimation(Windows[0], false, Case.Direction);
        // An empty region hides the window, while no region at all shows it whole, so the two must
        // be told apart.
        const std::optional<RECT> Empty = RegionBox(Windows[0]);
        ASSERT_TRUE(Empty) << Name;
        EXPECT_TRUE(IsRectEmpty(&*Empty)) << Name << ": starts hidden";
        StepAt(Case.Time);
        const std::optional<RECT> Box = RegionBox(Windows[0]);
        ASSERT_TRUE(Box) << Name;
        EXPECT_TRUE(EqualRect(&*Box, &Case.Box)) << Name << ": " << Box->left << "," << Box->top << ","
                                                 << Box->right << "," << Box->bottom;
        StepAt(150);
        EXPECT_FALSE(IsPopupAnimating()) << Name;
        EXPECT_FALSE(RegionBox(Windows[0])) << Name << ": the region goes at the end";
    }
    // A slide works by regions alone and does not go through UpdateLayeredWindow.
    EXPECT_TRUE(Alphas.empty());
}

TEST_F(AnimTest, CursorEnteringTheClientAreaEndsIt) {
    // The cursor is inside the window before the start. Only a move that lands inside counts, so
    // resting there does not end the animation.
    Cursor = {WindowX + 10, WindowY + 10};
    BeginPopupAnimation(Windows[0], false, {tbadDown});
    StepAt(20);
    EXPECT_TRUE(IsPopupAnimating()) << "a cursor that does not move";
    Cursor = {WindowX - 5, WindowY + 10};
    StepAt(40);
    EXPECT_TRUE(IsPopupAnimating()) << "moving outside";
    Cursor = {WindowX + 20, WindowY + 20};
    StepAt(60);
    EXPECT_FALSE(IsPopupAnimating());
    EXPECT_FALSE(RegionBox(Windows[0]));
}

TEST_F(AnimTest, WhatElseEndsAnAnimation) {
    // The next start finishes the first animation completely.
    BeginPopupAnimation(Windows[0], true, {});
    BeginPopupAnimation(Windows[1], false, {tbadDown});
    // The style goes at once, but the end message is counted only after pumping. The count is 1
    // because the second animation is still running.
    EXPECT_FALSE(Layered(Windows[0]));
    PumpEnded();
    EXPECT_EQ(EndedCount, 1);
    // Another window's request leaves it running; its own ends it.
    FinishPopupAnimationFor(Windows[0]);
    EXPECT_TRUE(IsPopupAnimating());
    FinishPopupAnimationFor(Windows[1]);
    EXPECT_FALSE(IsPopupAnimating());
    // A clock that went back (a wrapped tick counter) ends it.
    BeginPopupAnimation(Windows[0], false, {tbadDown});
    // Set directly, because StepAt takes an unsigned offset from Start.
    Now = Start - 20;
    AdvancePopupAnimation();
    EXPECT_FALSE(IsPopupAnimating());
}

TEST_F(AnimTest, WithoutLayeredWindowsAFadeSlides) {
    AnimationSeams().UpdateLayeredWindow = nullptr;
    BeginPopupAnimation(Windows[0], true, {});
    EXPECT_FALSE(Layered(Windows[0]));
    StepAt(10);
    const std::optional<RECT> Box = RegionBox(Windows[0]);
    const RECT Whole = {0, 0, WindowW, WindowH};
    ASSERT_TRUE(Box);
    // With no direction given neither axis is displaced, so the region covers the window as soon
    // as a step is taken.
    EXPECT_TRUE(EqualRect(&*Box, &Whole)) << "the whole window at the first step";
}

TEST_F(AnimTest, FailedStartCleansUpAndRaises) {
    HWND Gone = Windows[1];
    DestroyWindow(Gone);
    // Keeps TearDown from destroying the window a second time.
    Windows[1] = nullptr;
    EXPECT_THROW(BeginPopupAnimation(Gone, true, {}), Exception);
    EXPECT_FALSE(IsPopupAnimating());
}

}  // namespace
