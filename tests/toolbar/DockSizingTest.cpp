// Resizing a floating dockable window by the borders and corners of its
// floating form: the edges that move, the client limits, live or outline
// sizing, the cursor clip and the hooks around the loop.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"
#include "tests/toolbar/DragScript.h"

namespace {

// A window that takes the size the user gives it, with client limits and
// hooks that count their calls and may throw.
class TSizingBar : public TTestBar {
public:
    using TTestBar::TTestBar;
    // Limits on the client area, without the frame. Zero sets no limit: a maximum of 0 still lets
    // the window grow, and a minimum of 0 lets it shrink to nothing.
    int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    // Calls of each hook since the window was created. They are never reset, so a test can run
    // just one sizing loop before CheckLetGo.
    int Started = 0, Adjusted = 0, Applied = 0, Ended = 0;
    bool ThrowOnAdjust = false, ThrowOnApply = false;

protected:
    void ClientSizeLimits(int32_t& AMinWidth, int32_t& AMinHeight, int32_t& AMaxWidth, int32_t& AMaxHeight) override {
        AMinWidth = MinWidth;
        AMinHeight = MinHeight;
        AMaxWidth = MaxWidth;
        AMaxHeight = MaxHeight;
    }
    // Keeps the size as the new content, which lets a test see that the user's size has reached
    // the window.
    void ApplyUserResize(int32_t AWidth, int32_t AHeight) override { Content = {AWidth, AHeight}; }
    void SizeLoopStarted(TTBSizeHandle) override { ++Started; }
    // Counts before it throws, so a failed call is counted too. The rectangle is left as it came.
    void SizeLoopAdjustRect(TRect&, const TRect&) override {
        ++Adjusted;
        if (ThrowOnAdjust) throw Exception(L"no adjusting now");
    }
    void SizeLoopApply() override {
        ++Applied;
        if (ThrowOnApply) throw Exception(L"no applying now");
    }
    void SizeLoopEnded() override { ++Ended; }
};

// Compares rectangles as text, so a failure shows all four edges of both, such as "400,300 -
// 500,360".
std::string RectText(const TRect& R) {
    return std::to_string(R.left) + "," + std::to_string(R.top) + " - " + std::to_string(R.right) + "," +
           std::to_string(R.bottom);
}

// A window of 100 x 60 floating at 400, 300.
class SizingTest : public testing::Test {
protected:
    void SetUp() override {
        if (!CursorFollows()) GTEST_SKIP() << "SetCursorPos did not move the cursor";
        Bar = new TSizingBar(F.Form.get(), {100, 60});
        Bar->SetCurrentDock(F.Dock);
        F.Form->Show();
        Bar->SetFloating(true);
        Bar->SetFloatingPosition({400, 300});
        // Never true, so the pump runs to its limit and the form has settled before it is
        // measured.
        PumpUntil([] { return false; }, 50);
        // Read only now, since a docked window has no floating form.
        Form = Bar->FloatParent();
        Start = ScreenRectOf(Form);
        // What the form adds around the window, both sides together: a form 108 wide around a
        // window of 100 gives 8. Expected form sizes are a client size plus this.
        Frame = {RectWidth(Start) - Bar->Width(), RectHeight(Start) - Bar->Height()};
    }

    // The point of the border or corner a handle sizes by.
    TPoint ZonePoint(TTBSizeHandle Handle) const {
        const bool Left = Handle == twshLeft || Handle == twshTopLeft || Handle == twshBottomLeft;
        const bool Right = Handle == twshRight || Handle == twshTopRight || Handle == twshBottomRight;
        const bool Top = Handle == twshTop || Handle == twshTopLeft || Handle == twshTopRight;
        const bool Bottom = Handle == twshBottom || Handle == twshBottomLeft || Handle == twshBottomRight;
        return {Left ? Start.left + 1 : Right ? Start.right - 2 : (Start.left + Start.right) / 2,
                Top ? Start.top + 1 : Bottom ? Start.bottom - 2 : (Start.top + Start.bottom) / 2};
    }

    // Presses on the zone, plays the steps and checks that the loop let go.
    void Size(TTBSizeHandle Handle, std::vector<TStep> Steps) {
        const TPoint From = ZonePoint(Handle);
        SetCursorPos(From.x, From.y);
        TMenuScript Script(std::move(Steps), VK_ESCAPE);
        Bar->BeginSizing(Handle);
        EXPECT_TRUE(Script.Finished()) << "the loop ended before the script";
        CheckLetGo();
    }

    // Also called by tests that enter the loop themselves, after a hook has thrown. Started and
    // Ended must both be 1: the end hook runs on every way out, but not twice.
    void CheckLetGo() {
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(ScreenLocked());
        TRect Clip;
        GetClipCursor(&Clip);
        // With no clip set, Windows reports the whole screen as the clip rectangle.
        const TRect Whole = ScreenRect(false);
        EXPECT_TRUE(EqualRect(&Clip, &Whole)) << "the cursor is free again";
        EXPECT_EQ(Bar->Started, 1);
        EXPECT_EQ(Bar->Ended, 1);
    }

    // The cursor's place by Delta from the zone of Handle.
    TStep MoveBy(TTBSizeHandle Handle, TPoint Delta) const {
        const TPoint From = ZonePoint(Handle);
        return MoveTo({From.x + Delta.x, From.y + Delta.y});
    }

    TDockForm F;
    TSizingBar* Bar = nullptr;
    TTBFloatingWindowParent* Form = nullptr;
    TRect Start{};
    TPoint Frame{};
};

struct TSizeCase {
    const char* Name;
    TTBSizeHandle Handle;
    TPoint Delta;
    // Sets the limits on the window before the loop starts.
    std::function<void(TSizingBar*)> Limit;
    // The form's rectangle after, from the one before and the frame's size.
    std::function<TRect(const TRect&, const TPoint&)> Expected;
};

void PrintTo(const TSizeCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A limit has to hold back the edge being dragged and leave the opposite one alone. Dragging the
// left edge by 200 would turn a width of 100 inside out; with a minimum of 40 it stops at right -
// 40 - Frame.x. Without limits the client area ends at zero and only the frame is left.
const TSizeCase SizeCases[] = {
    {"RightEdgeGrows", twshRight, {30, 15}, [](TSizingBar*) {},
     [](const TRect& R, const TPoint&) { return TRect{R.left, R.top, R.right + 30, R.bottom}; }},
    {"BottomEdgeGrowsDownOnly", twshBottom, {30, 15}, [](TSizingBar*) {},
     [](const TRect& R, const TPoint&) { return TRect{R.left, R.top, R.right, R.bottom + 15}; }},
    {"TopLeftCornerMovesBoth", twshTopLeft, {-20, -10}, [](TSizingBar*) {},
     [](const TRect& R, const TPoint&) { return TRect{R.left - 20, R.top - 10, R.right, R.bottom}; }},
    {"LeftEdgeStopsAtTheMinimumKeepingTheRight", twshLeft, {200, 0}, [](TSizingBar* B) { B->MinWidth = 40; },
     [](const TRect& R, const TPoint& Frame) { return TRect{R.right - 40 - Frame.x, R.top, R.right, R.bottom}; }},
    {"TopEdgeStopsAtTheMinimumKeepingTheBottom", twshTop, {0, 200}, [](TSizingBar* B) { B->MinHeight = 30; },
     [](const TRect& R, const TPoint& Frame) { return TRect{R.left, R.bottom - 30 - Frame.y, R.right, R.bottom}; }},
    {"MaximumStopsTheGrowth", twshBottomRight, {200, 10}, [](TSizingBar* B) { B->MaxWidth = 150; },
     [](const TRect& R, const TPoint& Frame) {
         // The width stops at 150 of the 300 asked for, while the height, which has no limit,
         // still grows by 10.
         return TRect{R.left, R.top, R.left + 150 + Frame.x, R.bottom + 10};
     }},
    {"WithoutLimitsShrinksToTheFrame", twshBottomLeft, {300, -300}, [](TSizingBar*) {},
     [](const TRect& R, const TPoint& Frame) { return TRect{R.right - Frame.x, R.top, R.right, R.top + Frame.y}; }},
};

class SizeTest : public SizingTest, public testing::WithParamInterface<std::tuple<TSizeCase, bool>> {};

TEST_P(SizeTest, MovesTheEdgesOfItsZoneWithinTheLimits) {
    const auto& [Case, Smooth] = GetParam();
    Bar->SetSmoothDrag(Smooth);
    Case.Limit(Bar);
    // Stops halfway first, so the final size must come from the whole distance and not from adding
    // up steps. The half is rounded toward zero: 30, 15 gives 15, 7.
    Size(Case.Handle, {MoveBy(Case.Handle, {Case.Delta.x / 2, Case.Delta.y / 2}), MoveBy(Case.Handle, Case.Delta),
                       Release()});
    EXPECT_EQ(RectText(ScreenRectOf(Form)), RectText(Case.Expected(Start, Frame)));
    // Holds in both modes, so the outline's size has to be laid out after the release just as a
    // live one is.
    EXPECT_EQ(Bar->Width(), Form->ClientWidth()) << "the window fills the form";
    EXPECT_EQ(Bar->Height(), Form->ClientHeight());
    EXPECT_EQ(Bar->Content.x, Bar->Width()) << "the new size reaches the window";
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeTest, testing::Combine(testing::ValuesIn(SizeCases), testing::Bool()),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param).Name) +
                                    (std::get<1>(Info.param) ? "Smooth" : "Outline");
                         });

class LiveOrOutlineTest : public SizingTest, public testing::WithParamInterface<bool> {};

// Live sizing shows each step and keeps the last one on a cancel; an outline
// is applied on release only.
TEST_P(LiveOrOutlineTest, AppliesAsItGoesOrOnRelease) {
    const bool Smooth = GetParam();
    Bar->SetSmoothDrag(Smooth);
    TRect During{};
    bool Locked = false;
    // Looks at the form and the lock between the move and the cancel, as only then do the two
    // modes differ on the screen.
    Size(twshRight, {MoveBy(twshRight, {40, 0}), Then([&] {
                         During = ScreenRectOf(Form);
                         Locked = ScreenLocked();
                     }),
                     PostToCapture(WM_KEYDOWN, VK_ESCAPE)});
    const TRect Grown{Start.left, Start.top, Start.right + 40, Start.bottom};
    EXPECT_EQ(RectText(During), RectText(Smooth ? Grown : Start));
    EXPECT_EQ(Locked, !Smooth) << "the outline is drawn on the locked desktop";
    EXPECT_EQ(RectText(ScreenRectOf(Form)), RectText(Smooth ? Grown : Start)) << "after the cancel";
    // Live sizing applied its one step before the cancel; the outline was given up before it was
    // applied at all.
    EXPECT_EQ(Bar->Applied, Smooth ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, LiveOrOutlineTest, testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Smooth" : "Outline"; });

TEST_F(SizingTest, SamePlaceAgainDoesNothing) {
    // The second move goes to the same point, and the release happens there too, so the adjust
    // hook runs for the first move only.
    Size(twshRight, {MoveBy(twshRight, {10, 0}), MoveBy(twshRight, {10, 0}), Release()});
    EXPECT_EQ(Bar->Adjusted, 1);
}

TEST_F(SizingTest, DockedWindowIsNotSized) {
    Bar->SetFloating(false);
    Bar->SetCurrentDock(F.Dock);
    // Returns at once without entering a loop, so no script is needed to end one.
    Bar->BeginSizing(twshRight);
    EXPECT_EQ(Bar->Started, 0);
}

class ClipTest : public SizingTest, public testing::WithParamInterface<bool> {};

TEST_P(ClipTest, ResizeClipCursorConfinesTheCursorToTheScreen) {
    const bool Clip = GetParam();
    if (Clip) Bar->SetDockableWindowStyles({tbdsResizeClipCursor});
    // Smaller than the usual clip but still around the form, so the border can be reached and a
    // change of the clip can be seen.
    const TRect Small{0, 0, 1000, 900};
    ClipCursor(&Small);
    TRect Seen{};
    GetClipCursor(&Seen);
    if (!EqualRect(&Seen, &Small)) {
        // Frees the cursor before the skip, since the clip belongs to the whole desktop and would
        // carry over into later tests.
        ClipCursor(nullptr);
        GTEST_SKIP() << "GetClipCursor did not report the rectangle ClipCursor was given";
    }
    // The clip is read inside the loop, because CheckLetGo expects it to be gone afterwards in
    // both cases.
    Size(twshRight, {MoveBy(twshRight, {10, 0}), Then([&] { GetClipCursor(&Seen); }), Release()});
    const TRect Whole = ScreenRect(false);
    // With the style the loop replaces the clip by the whole screen; without it the clip from
    // before stays during the sizing.
    EXPECT_EQ(RectText(Seen), RectText(Clip ? Whole : Small));
}

INSTANTIATE_TEST_SUITE_P(Styles, ClipTest, testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Clip" : "NoClip"; });

struct THookCase {
    const char* Name;
    bool Smooth;
    bool ThrowOnAdjust;
    bool ThrowOnApply;
};

void PrintTo(const THookCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Covers both hooks in both modes. Under an outline the apply hook runs on release only, so its
// exception comes from there; when live it comes from the first move.
const THookCase HookCases[] = {
    {"AdjustThrowsWhileLive", true, true, false},
    {"ApplyThrowsWhileLive", true, false, true},
    {"AdjustThrowsUnderAnOutline", false, true, false},
    {"ApplyThrowsOnRelease", false, false, true},
};

class SizeHookTest : public SizingTest, public testing::WithParamInterface<THookCase> {};

TEST_P(SizeHookTest, ThrowingHookStillEndsTheLoopOnce) {
    const THookCase& Case = GetParam();
    Bar->SetSmoothDrag(Case.Smooth);
    // Makes the loop clip the cursor as well, so there is one more thing to undo when the hook
    // throws.
    Bar->SetDockableWindowStyles({tbdsResizeClipCursor});
    Bar->ThrowOnAdjust = Case.ThrowOnAdjust;
    Bar->ThrowOnApply = Case.ThrowOnApply;
    const TPoint From = ZonePoint(twshRight);
    SetCursorPos(From.x, From.y);
    // Set up here and not through Size, whose checks the exception would skip. Whether the script
    // finished is not asked, since a throw on the move ends the loop before the release.
    TMenuScript Script({MoveBy(twshRight, {10, 0}), Release()}, VK_ESCAPE);
    EXPECT_THROW(Bar->BeginSizing(twshRight), Exception);
    CheckLetGo();
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeHookTest, testing::ValuesIn(HookCases),
                         [](const auto& Info) { return Info.param.Name; });

TEST_F(SizingTest, BorderZoneOfTheFormStartsTheLoop) {
    const TPoint At = ZonePoint(twshBottomRight);
    SetCursorPos(At.x, At.y);
    int StartedDuring = 0;
    // The count is read inside the loop to show that the press itself started it, before Escape
    // ends it.
    TMenuScript Script({Then([&] { StartedDuring = Bar->Started; }), PostToCapture(WM_KEYDOWN, VK_ESCAPE)}, VK_ESCAPE);
    // A non-client press carries the hit-test code of the corner and the point in screen
    // coordinates, so At is passed unchanged.
    PostMessageW(Form->Handle(), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, MAKELPARAM(At.x, At.y));
    EXPECT_TRUE(PumpUntil([&] { return Script.Finished() && Bar->Ended == 1; }));
    EXPECT_EQ(StartedDuring, 1);
}

}  // namespace
