// Points, rectangles, angles and the array allocators.
#include <gtest/gtest.h>

#include <numbers>

#include "graphics/Raster32.h"

namespace {


// Right before Left gives width 0 instead of a negative number, and the other side is measured on
// its own: {10, 0, 4, 3} has width 0 but height 3. One side without extent is enough to make the
// rectangle empty.
TEST(RectDTest, WidthAndHeightNeverGoNegative) {
    struct Case {
        TRectD Rect;
        double Width, Height;
        bool Empty;
    } Cases[] = {
        {{0, 0, 1, 1}, 1, 1, false},
        {{10, 0, 4, 3}, 0, 3, true},
        {{0, 8, 2, 5}, 2, 0, true},
        {{2, 2, 2, 9}, 0, 7, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Rect.Left << "," << C.Rect.Top << "," << C.Rect.Right << ","
                                        << C.Rect.Bottom);
        EXPECT_EQ(C.Rect.Width(), C.Width);
        EXPECT_EQ(C.Rect.Height(), C.Height);
        EXPECT_EQ(C.Rect.IsEmpty(), C.Empty);
        // The free function has to agree with the member on the same rectangles.
        EXPECT_EQ(RectDIsEmpty(C.Rect), C.Empty);
    }
}

// Unlike TRectD's Width and Height, RectSize passes a negative extent on: 4 - 10 gives -6. A
// caller that needs a usable size has to test RectIsEmpty first.
TEST(RectTest, SizeIsUnclampedAndEmptinessCountsZeroExtent) {
    int32_t Width = 0, Height = 0;
    RectSize({10, 0, 4, 3}, Width, Height);
    EXPECT_EQ(Width, -6);
    EXPECT_EQ(Height, 3);
    EXPECT_TRUE(RectIsEmpty({5, 5, 5, 10}));
    EXPECT_TRUE(RectIsEmpty({0, 5, 5, 4}));
    EXPECT_FALSE(RectIsEmpty({0, 0, 1, 1}));
}

// The size is scaled and the top left corner stays put: in the last case the width 10 doubled is
// 20, so right becomes -4 + 20 = 16, and the height 2 * 1.5 = 3 puts bottom at 6.
TEST(RectTest, ScaleRectSizeKeepsTheOriginAndRoundsHalfToEven) {
    struct Case {
        TRect Rect;
        double Sx, Sy;
        TRect Expected;
    } Cases[] = {
        {{10, 10, 20, 30}, 0.5, 0.5, {10, 10, 15, 20}},
        {{0, 0, 5, 7}, 0.5, 0.5, {0, 0, 2, 4}},  // 2.5 -> 2, 3.5 -> 4
        {{-4, 3, 6, 5}, 2, 1.5, {-4, 3, 16, 6}},
    };
    for (const Case& C : Cases) {
        TRect R = C.Rect;
        ScaleRectSize(R, C.Sx, C.Sy);
        EXPECT_EQ(R.left, C.Expected.left);
        EXPECT_EQ(R.top, C.Expected.top);
        EXPECT_EQ(R.right, C.Expected.right);
        EXPECT_EQ(R.bottom, C.Expected.bottom);
    }
}

// The quotient is cut toward zero, so -7 by 3 leaves -7 + 6 = -1, and 7 by -3 leaves 7 - 6 = 1.
TEST(AngleTest, FloatModFollowsTheSignOfTheDividend) {
    EXPECT_DOUBLE_EQ(FloatMod(7, 3), 1);
    EXPECT_DOUBLE_EQ(FloatMod(-7, 3), -1);
    EXPECT_DOUBLE_EQ(FloatMod(7, -3), 1);
    EXPECT_DOUBLE_EQ(FloatMod(5.5, 2), 1.5);
}

TEST(AngleTest, NormalizeAndSnapAngle) {
    // Half a degree, about 0.0087: an offset of 0.004 from a right angle snaps, one of 0.01 stays.
    const double Tolerance = std::numbers::pi / 360;
    struct Case {
        double Angle, Expected;
    } Cases[] = {
        {7 * std::numbers::pi / 2, -std::numbers::pi / 2},          {-std::numbers::pi + 0.001, std::numbers::pi}, {0.004, 0}, {-0.004, 0},  {std::numbers::pi / 2 + 0.004, std::numbers::pi / 2},
        {-std::numbers::pi / 2 - 0.004, -std::numbers::pi / 2},     {3 * std::numbers::pi, std::numbers::pi},      {1.0, 1.0}, {-2.5, -2.5}, {5 * std::numbers::pi / 4, -3 * std::numbers::pi / 4},
        {std::numbers::pi / 2 + 0.01, std::numbers::pi / 2 + 0.01},
    };
    for (const Case& C : Cases) {
        double Angle = C.Angle;
        // Whole turns go first: 7 pi / 2 less 4 pi is -pi / 2. Just above -pi the angle snaps to
        // +pi, so a half turn has one form whichever side it is reached from.
        NormalizeAndSnapAngle(Angle, Tolerance);
        EXPECT_NEAR(Angle, C.Expected, 1e-12) << "angle " << C.Angle;
    }
}

TEST(ArrayTest, AllocColorArrayGivesFreshStorageUnlessItMayReuse) {
    TArrayOfColor32 Pixels{1, 2, 3};
    AllocColorArray(Pixels, 0, true);
    EXPECT_TRUE(Pixels.empty());

    Pixels = {1, 2, 3};
    AllocColorArray(Pixels, 3, true);  // the right length, and overwriting is the caller's plan
    EXPECT_EQ(Pixels, (TArrayOfColor32{1, 2, 3}));

    // Without leave to reuse, even an array of the right length comes back zeroed.
    AllocColorArray(Pixels, 3, false);
    EXPECT_EQ(Pixels, (TArrayOfColor32{0, 0, 0}));

    Pixels = {7, 7};
    AllocColorArray(Pixels, 4, false);
    EXPECT_EQ(Pixels, (TArrayOfColor32{0, 0, 0, 0}));

    const TArrayOfColor32 Other = Pixels;  // another holder
    Pixels[0] = 9;
    // Neither the write through Pixels nor this call, which may reuse storage, is allowed to show
    // in Other.
    AllocColorArray(Pixels, 4, true);
    EXPECT_EQ(Other, (TArrayOfColor32{0, 0, 0, 0}));

    TPathD Path{{1, 2}};
    AllocPathD(Path, 2, false);
    ASSERT_EQ(Path.size(), 2u);
    EXPECT_EQ(Path[0].X, 0);
    EXPECT_EQ(Path[1].Y, 0);
}

TEST(ArrayTest, ResizeKeepsTheFirstElementsAndLeavesOtherHolders) {
    TArrayOfInteger Shared{1, 2, 3, 4};
    TArrayOfInteger Resized = Shared;
    ResizeIntArray(Resized, 6);
    ASSERT_EQ(Resized.size(), 6u);
    EXPECT_EQ((std::vector<int32_t>(Resized.begin(), Resized.begin() + 4)), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Shared, (TArrayOfInteger{1, 2, 3, 4}));

    // Shrinking keeps the leading elements, and length 0 gives an empty array.
    ResizeIntArray(Resized, 2);
    EXPECT_EQ(Resized, (TArrayOfInteger{1, 2}));
    ResizeIntArray(Resized, 0);
    EXPECT_TRUE(Resized.empty());

    TPathD Path;
    ResizePathD(Path, 2);  // from nothing: zero-filled
    ASSERT_EQ(Path.size(), 2u);
    EXPECT_EQ(Path[1].X, 0);
    EXPECT_EQ(Path[1].Y, 0);
}

TEST(ArrayTest, IsUnsharedOfLength) {
    EXPECT_TRUE(IsUnsharedOfLength(TArrayOfInteger{1, 2}, 2));
    EXPECT_FALSE(IsUnsharedOfLength(TArrayOfInteger{1, 2}, 3));
    // An empty array is refused even for length 0, so a true result means there are elements to
    // write to.
    EXPECT_FALSE(IsUnsharedOfLength(TArrayOfInteger{}, 0));
}

}  // namespace
