// Where a viewer's bars go for a document's size, the widths a document is
// laid out at to find out, and the steps of the wheel and the scrolling loop.
#include "html/viewer/ScrollArrangement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The bars a viewer allows, not those that end up showing.
enum TBars { None, Horizontal, Vertical, Both };

// A viewer of 300 by 200 with bars 17 thick: a vertical bar leaves a width of 283 and a horizontal
// one a height of 183, the numbers that recur in the tables below.
TScrollRoom Room(TBars Bars, bool AlwaysVertical = false, int32_t BorderWidth = 0) {
    TScrollRoom R;
    R.ViewerWidth = 300;
    R.ViewerHeight = 200;
    R.BorderWidth = BorderWidth;
    R.BarWidth = 17;
    R.HorizontalAllowed = Bars == Horizontal || Bars == Both;
    R.VerticalAllowed = Bars == Vertical || Bars == Both;
    R.AlwaysVertical = AlwaysVertical;
    return R;
}

TEST(ScrollArrangement, BarsShowWhereTheContentDoesNotFit) {
    const struct {
        const char* Name;
        TScrollRoom Room;
        // The content's size. A bar appears only when the content exceeds the room, not when it
        // equals it, and one bar can call for the other: 290 fits in 300, but a height of 500
        // brings the vertical bar, and 290 no longer fits in 283. Likewise 190 fits in 200 but not
        // in the 183 left above a horizontal bar.
        int32_t CW, CH;
        bool HBar, VBar;
        int32_t Width, Height;
    } Cases[] = {
        {"no bars, whatever the size", Room(None), 5000, 5000, false, false, 300, 200},
        {"horizontal, too wide", Room(Horizontal), 301, 5000, true, false, 300, 183},
        {"horizontal, fits", Room(Horizontal), 300, 5000, false, false, 300, 200},
        {"vertical, too high", Room(Vertical), 5000, 201, false, true, 283, 200},
        {"vertical, exactly as high as the room", Room(Vertical), 0, 200, false, false, 300, 200},
        {"vertical, always reserved", Room(Vertical, true), 0, 10, false, true, 283, 200},
        {"both, small", Room(Both), 300, 200, false, false, 300, 200},
        {"both, too high and then too wide", Room(Both), 290, 500, true, true, 283, 183},
        {"both, too wide and then too high", Room(Both), 400, 190, true, true, 283, 183},
        {"both, too wide but not too high", Room(Both), 400, 183, true, false, 300, 183},
        {"a border of three", Room(Both, false, 3), 0, 0, false, false, 297, 197},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TScrollArrangement A = ArrangeScrollBars(C.Room, C.CW, C.CH);
        EXPECT_EQ(A.HBar, C.HBar);
        EXPECT_EQ(A.VBar, C.VBar);
        EXPECT_EQ(A.Width, C.Width);
        EXPECT_EQ(A.Height, C.Height);
    }
    // The border's offset is half its width, truncated.
    EXPECT_EQ(ArrangeScrollBars(Room(Both, false, 3), 0, 0).BorderOffset, 1);
}

// Bars of 17 in a viewer of 17 would leave no room at all, so neither shows although the content
// overflows both ways, and the full width is kept.
TEST(ScrollArrangement, ABarNeedsRoomBesideIt) {
    TScrollRoom Tiny = Room(Both);
    Tiny.ViewerWidth = 17;
    Tiny.ViewerHeight = 17;
    const TScrollArrangement A = ArrangeScrollBars(Tiny, 1000, 1000);
    EXPECT_FALSE(A.HBar);
    EXPECT_FALSE(A.VBar);
    EXPECT_EQ(A.Width, 17);
}

// A document whose height at a width comes from a table; it records the
// widths it was laid out at.
struct TFakeDocument {
    int32_t NarrowHeight, WideHeight;  // at 283 and at 300 pixels
    std::vector<int32_t> Widths;
    TLaidOutSize operator()(int32_t Width) {
        Widths.push_back(Width);
        // Any width other than 300 gets the narrow height, so the widths must be checked along
        // with the height.
        return {Width, Width == 300 ? WideHeight : NarrowHeight};
    }
};

TEST(ScrollArrangement, TheTendencyChoosesTheWidthTriedFirst) {
    const struct {
        const char* Name;
        // Zero or more tries the width beside a bar, 283, first; a negative value tries the full
        // 300 first. A page that ends up with the bar's width raises it by one and one at the full
        // width lowers it, but a reserved bar or an empty page leaves it alone.
        int32_t Tendency;
        bool AlwaysVertical;
        int32_t NarrowHeight, WideHeight;
        // The last entry is the width the document is left laid out at. A height of 300 at 283 is
        // tried again at 300, and as 250 still exceeds 200 it goes back to 283. A height of 1000
        // is settled in one pass.
        std::vector<int32_t> Widths;
        int32_t FinalHeight, TendencyAfter;
    } Cases[] = {
        {"long page, bar expected", 3, false, 1000, 900, {283}, 1000, 4},
        {"long page, no bar expected", -1, false, 1000, 900, {300, 283}, 1000, 0},
        {"short page, bar expected", 0, false, 100, 90, {283, 300}, 90, -1},
        {"short page, no bar expected", -2, false, 100, 90, {300}, 90, -3},
        {"fits only at the full width", 1, false, 210, 190, {283, 300}, 190, 0},
        {"needs the bar at both widths", 1, false, 300, 250, {283, 300, 283}, 300, 2},
        {"needs the bar only at the full width", -1, false, 190, 210, {300, 283, 300}, 210, -2},
        {"always reserved", -1, true, 100, 90, {283}, 100, -1},
        {"always reserved, bar expected", 4, true, 100, 90, {283}, 100, 4},
        {"empty page", 2, false, 0, 0, {283}, 0, 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The tendency outlives a call and is shared between tests, so each case sets its own
        // start and the test puts back 0 at the end.
        SetVerticalBarTendency(C.Tendency);
        TFakeDocument Doc{C.NarrowHeight, C.WideHeight, {}};
        // Passed by std::ref so that the widths are recorded in Doc itself and not in a copy.
        const TLaidOutSize Size = LayOutForScrollBars(Room(Both, C.AlwaysVertical), std::ref(Doc));
        EXPECT_EQ(Doc.Widths, C.Widths);
        EXPECT_EQ(Size.MaxVertical, C.FinalHeight);
        EXPECT_EQ(VerticalBarTendency(), C.TendencyAfter);
    }
    SetVerticalBarTendency(0);
}

TEST(ScrollArrangement, WithoutAVerticalBarTheFullWidthIsLaidOutOnce) {
    for (const TBars Bars : {None, Horizontal}) {
        // A start other than 0 shows that a layout without a vertical bar leaves the tendency
        // untouched, even though 1000 is far higher than the room.
        SetVerticalBarTendency(5);
        TFakeDocument Doc{1000, 1000, {}};
        LayOutForScrollBars(Room(Bars), std::ref(Doc));
        EXPECT_EQ(Doc.Widths, std::vector<int32_t>{300});
        EXPECT_EQ(VerticalBarTendency(), 5);
    }
    SetVerticalBarTendency(0);
}

TEST(ScrollArrangement, TheWheelScrollsLinesOrHalfItsTurn) {
    const struct {
        // With a positive line count only the turn's direction matters, at 16 pixels a line: 240
        // with 3 lines gives -48. With 0 or -1 the distance is half the turn, truncated towards
        // zero: 121 gives -60 and -1 gives 0. The sign is always the opposite of the turn's.
        int32_t Delta, Lines, Distance;
    } Cases[] = {
        {120, 2, -32}, {-120, 2, 32}, {240, 3, -48}, {120, -1, -60}, {-120, 0, 60}, {121, -1, -60}, {-1, -1, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Delta << " with " << C.Lines << " lines");
        EXPECT_EQ(WheelScrollDistance(C.Delta, C.Lines), C.Distance);
    }
}

TEST(ScrollArrangement, TheScrollingLoopStepsByTheMousesDistance) {
    const struct {
        // Steps of 16 near an edge become 128 from sixteen pixels beyond it: -15 gives -16 but -16
        // gives -128, and past the lower edge at 200 the change falls between 215 and 216.
        int32_t Y, Step;
    } Drags[] = {{-20, -128}, {-16, -128}, {-15, -16}, {0, -16}, {215, 16}, {216, 128}};
    for (const auto& C : Drags) EXPECT_EQ(DragScrollStep(C.Y, 200, 16), C.Step) << C.Y;

    const struct {
        // The steps fit (distance from 100, less 16) / 4, truncated, and negated when going up:
        // 200 gives 84 / 4 = 21. At 100 itself the distance is 0, so -16 / 4 = -4 is negated to 4,
        // with Up true.
        int32_t Y, Step;
        bool Up;
    } Middles[] = {{121, 1, false}, {200, 21, false}, {79, -1, true}, {0, -21, true}, {100, 4, true}};
    for (const auto& C : Middles) {
        // Starts as the opposite of the expected value, so the check fails if the call doesn't set
        // it.
        bool Up = !C.Up;
        EXPECT_EQ(MiddleScrollStep(C.Y, 100, Up), C.Step) << C.Y;
        EXPECT_EQ(Up, C.Up) << C.Y;
    }
}

}  // namespace
