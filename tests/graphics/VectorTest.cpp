// Points, rectangles and paths of the geometry toolbox.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "graphics/Vector.h"
#include "tests/graphics/PathExpect.h"

namespace {


// Compares the four sides at once and prints the actual ones on failure.
void ExpectRect(const TRect& Actual, const TRect& Expected) {
    EXPECT_TRUE(IsSameRect(Actual, Expected))
        << Actual.left << "," << Actual.top << "," << Actual.right << "," << Actual.bottom;
}

// The closing edge from (0, 1) back to (0, 0) is implied. The first point is not repeated, and the
// expected values below count on four points.
const TPathD UnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(VectorTest, SentinelsAndValidity) {
    EXPECT_FALSE(IsValidInt(InvalidIntValue));
    // The smallest integer is an ordinary value, not the sentinel. It is written as a subtraction
    // because 2147483648 does not fit an int literal.
    EXPECT_TRUE(IsValidInt(-2147483647 - 1));
    EXPECT_FALSE(IsValidDouble(InvalidDoubleValue));
    EXPECT_TRUE(IsValidDouble(-1e308));
    EXPECT_FALSE(IsValidPointD(InvalidPointDValue));
    // One invalid coordinate makes the whole point invalid.
    EXPECT_FALSE(IsValidPointD({1, InvalidDoubleValue}));
    EXPECT_TRUE(IsValidPointD(ZeroPointD));
}

TEST(VectorTest, RectDToRectRoundsOutwardPastNoise) {
    struct Case {
        TRectD Rect;
        TRect Expected;
    } Cases[] = {
        {{0.0000000000001, 0, 9.9999999999999, 10}, {0, 0, 10, 10}},
        {{0.5, 0.5, 9.5, 9.5}, {0, 0, 10, 10}},
        {{-0.5, -1, 2, 2.0000001}, {-1, -1, 2, 3}},
        {{-0.0000000000001, 3, 10.0000000000001, 4}, {0, 3, 10, 4}},
        // Beyond the integers' range a side stops at its end; NaN gives 0.
        {{-1e300, std::nan(""), 1.7e107, 5}, {INT32_MIN, 0, INT32_MAX, 5}},
    };
    for (const Case& C : Cases) ExpectRect(RectDToRect(C.Rect), C.Expected);
}

// Ties go to the even neighbour: 2.5 down to 2, -3.5 to -4.
TEST(VectorTest, PointDToPointRoundsHalfToEven) {
    const TPoint Pt = PointDToPoint({2.5, -3.5});
    EXPECT_EQ(Pt.x, 2);
    EXPECT_EQ(Pt.y, -4);
}

// Empty paths add nothing to the bounds, and with no point at all the result is the zero
// rectangle. The zero must not leak into other results: the lone point (3, -2) gives a rectangle
// at that point, not one stretched to the origin.
TEST(VectorTest, Bounds) {
    const TRectD Zero = ZeroRectD;
    struct Case {
        TPathsD Paths;
        TRectD Expected;
    } Cases[] = {
        {{}, Zero},
        {{{}, {}}, Zero},
        {{{{3, -2}}}, {3, -2, 3, -2}},
        {{{{1, 5}, {-2, 3}}, {}, {{4, 4}}}, {-2, 3, 4, 5}},
    };
    for (const Case& C : Cases) {
        const TRectD B = PathsBoundsD(C.Paths);
        EXPECT_EQ(B.Left, C.Expected.Left);
        EXPECT_EQ(B.Top, C.Expected.Top);
        EXPECT_EQ(B.Right, C.Expected.Right);
        EXPECT_EQ(B.Bottom, C.Expected.Bottom);
    }
    const TRectD Single = PathBoundsD({{0.5, 7}, {2.25, 1}});
    EXPECT_EQ(Single.Left, 0.5);
    EXPECT_EQ(Single.Bottom, 7);
    EXPECT_EQ(PathBoundsD({}).Right, 0);
    // The integer version rounds outward: 0.5 goes down to 0, 2.5 up to 3 and 3.2 up to 4.
    ExpectRect(PathsBoundsRect({{{0.5, 0.5}, {2.5, 3.2}}}), {0, 0, 3, 4});
}

// Y grows downward in the angle's sense, so (0, 2) is at +pi / 2. Coinciding points have no
// direction and give -pi / 2, the same as a point straight along negative Y, and a point along
// negative X gives +pi rather than -pi.
TEST(VectorTest, AngleBetweenPoints) {
    struct Case {
        TPointD To;
        double Expected;
    } Cases[] = {
        {{0, 0}, -std::numbers::pi / 2}, {{0, 2}, std::numbers::pi / 2}, {{0, -2}, -std::numbers::pi / 2},      {{3, 0}, 0},
        {{-3, 0}, std::numbers::pi},     {{1, 1}, std::numbers::pi / 4}, {{-1, -1}, -3 * std::numbers::pi / 4},
    };
    for (const Case& C : Cases)
        EXPECT_DOUBLE_EQ(AngleBetweenPoints({0, 0}, C.To), C.Expected) << C.To.X << "," << C.To.Y;
}

TEST(VectorTest, UnitVectorsAndNormals) {
    TPointD Norm{};
    // Points this close count as one place, so the call reports false and there is no normal to
    // use.
    EXPECT_FALSE(UnitNormal({0, 0}, {0.02, 0.02}, Norm));  // squared distance 0.0008
    ASSERT_TRUE(UnitNormal({0, 0}, {10, 0}, Norm));
    // A direction (dx, dy) has the normal (dy, -dx): along positive X it points to negative Y.
    ExpectPoint(Norm, {0, -1});
    // The difference (3, 4) has length 5, which gives (0.6, 0.8). Coinciding points give the zero
    // vector instead of a division by zero.
    ExpectPoint(UnitVector({1, 1}, {4, 5}), {0.6, 0.8});
    ExpectPoint(UnitVector({1, 1}, {1, 1}), ZeroPointD);
    // A length of 0.0005 is treated as zero, so the result is the zero vector and not (1, 0).
    ExpectPoint(NormalizeVector({0.0005, 0}), ZeroPointD);
    ExpectPoint(NormalizeVector({0, -3}), {0, -1});
    // The mean (0.5, 0.5) is brought back to length 1, hence the square root of one half in both
    // coordinates.
    ExpectPoint(AverageUnitVector({1, 0}, {0, 1}), {std::sqrt(0.5), std::sqrt(0.5)});
    // 1 * 4 - 2 * 3 = -2; the dot product below is 1 * 3 + 2 * 4 = 11.
    EXPECT_DOUBLE_EQ(CrossProduct({1, 2}, {3, 4}), -2);
    EXPECT_DOUBLE_EQ(DotProduct({1, 2}, {3, 4}), 11);
    EXPECT_TRUE(PointsWithinSqrDist({0, 0}, {1, 1}, 2.001));
    // The limit is a squared distance and is exclusive: these points are exactly 2 apart by that
    // measure.
    EXPECT_FALSE(PointsWithinSqrDist({0, 0}, {1, 1}, 2));
}

// The offset from the centre, (1, 0), turns by a quarter into (0, 1), so the point lands on (1,
// 2). An angle of zero then leaves it there.
TEST(VectorTest, RotatePointTurnsTowardPositiveY) {
    TPointD Pt{2, 1};
    RotatePointAround(Pt, {1, 1}, std::numbers::pi / 2);
    ExpectPoint(Pt, {1, 2});
    RotatePointAround(Pt, {1, 1}, 0);
    ExpectPoint(Pt, {1, 2});
}

// The arguments name two points on each line, not the ends of segments. In the last case y = 2x +
// 1 is followed back to x = -1, outside the two given points, and yields -1. Vertical lines have
// no slope and need their own cases: x = 3 on y = x + 1 gives 4.
TEST(VectorTest, LineIntersectionPoint) {
    struct Case {
        const char* Name;
        TPointD A1, A2, B1, B2;
        TPointD Expected;
    } Cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1}},
        {"parallel", {0, 0}, {1, 1}, {0, 1}, {1, 2}, InvalidPointDValue},
        {"both vertical", {0, 0}, {0, 1}, {2, 0}, {2, 1}, InvalidPointDValue},
        {"first vertical", {3, 0}, {3, 1}, {0, 1}, {1, 2}, {3, 4}},
        {"second vertical", {1, 3}, {2, 5}, {-1, 0}, {-1, 9}, {-1, -1}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TPointD Pt = LineIntersectionPoint(C.A1, C.A2, C.B1, C.B2);
        // Parallel lines are expected to give an invalid point, so only its validity is tested,
        // not its coordinates.
        if (IsValidPointD(C.Expected))
            ExpectPoint(Pt, C.Expected);
        else
            EXPECT_FALSE(IsValidPointD(Pt));
    }
}

TEST(VectorTest, CircleStepCountAndSmallHelpers) {
    EXPECT_EQ(CircleStepCount(0.5), 4);
    // The count is not rounded: for 8 it is about 12.57, so a caller that needs whole steps must
    // round it.
    EXPECT_DOUBLE_EQ(CircleStepCount(8), 4 * std::numbers::pi);
    EXPECT_TRUE(NearZero(-0.0009, 0.001));
    EXPECT_FALSE(NearOne(1.002, 0.001));
    EXPECT_TRUE(NearOne(0.9995, 0.001));
    EXPECT_EQ(MeanOfTwo(1, 4), 2.5);
    const TRectWH Box = MakeRectWH(1, 2, 3, 0);
    EXPECT_TRUE(Box.IsEmpty());
    // A height of 0 makes the box empty, yet the conversion still places its right side at 1 + 3 =
    // 4.
    EXPECT_EQ(Box.RectD().Right, 4);
    EXPECT_FALSE(TRectWH({0, 0, 1, 1}).IsEmpty());
}

// An empty rectangle on either side is ignored, so {9, 9, 9, 9} does not stretch the result.
// Otherwise the outermost sides win: {1, 2, 3, 4} with {0, 3, 2, 8} gives {0, 2, 3, 8}.
TEST(VectorTest, RectangleOperations) {
    ExpectRect(CombineRects({0, 0, 0, 5}, {1, 2, 3, 4}), {1, 2, 3, 4});
    ExpectRect(CombineRects({1, 2, 3, 4}, {9, 9, 9, 9}), {1, 2, 3, 4});
    ExpectRect(CombineRects({1, 2, 3, 4}, {0, 3, 2, 8}), {0, 2, 3, 8});
    const TRectD Combined = CombineRectDs({0, 0, 1, 1}, {-1, 0.5, 0.5, 3});
    EXPECT_EQ(Combined.Left, -1);
    EXPECT_EQ(Combined.Bottom, 3);
    TRectD R{1, 2, 3, 4};
    // Growing by 1 across and 2 down on both sides gives {0, 0, 4, 6}, and the shift then moves
    // only the X sides.
    ExpandRectD(R, 1, 2);
    ShiftRectD(R, 10, 0);
    EXPECT_EQ(R.Left, 10);
    EXPECT_EQ(R.Top, 0);
    EXPECT_EQ(R.Right, 14);
    EXPECT_EQ(R.Bottom, 6);
    TRect Ri{1, 2, 3, 4};
    ShiftRect(Ri, -1, 2);
    ExpectRect(Ri, {0, 4, 2, 6});
    ExpectPath(PathFromRect({1, 2, 3, 4}), {{1, 2}, {3, 2}, {3, 4}, {1, 4}});
}

// Four points whose edges alternate between horizontal and vertical, the closing edge included,
// make a rectangle, whichever direction comes first. Repeating the first point makes five and is
// refused. Fractional sides round outward, as 9.5 to 10 and 0.5 to 0.
TEST(VectorTest, IsAxisAlignedRectPath) {
    struct Case {
        const char* Name;
        TPathD Path;
        bool Expected;
        TRect Rect;
    } Cases[] = {
        {"horizontal first", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true, {0, 0, 10, 5}},
        {"vertical first", {{0, 0}, {0, 5}, {10, 5}, {10, 0}}, true, {0, 0, 10, 5}},
        {"fractional", {{9.5, 0.5}, {9.5, 4.5}, {0.5, 4.5}, {0.5, 0.5}}, true, {0, 0, 10, 5}},
        {"rotated 45 degrees", {{5, 0}, {10, 5}, {5, 10}, {0, 5}}, false, {}},
        {"five points", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, false, {}},
        {"broken alternation", {{0, 0}, {10, 0}, {10, 5}, {10, 0}}, false, {}},
        {"slanted closing edge", {{0, 0}, {0, 5}, {10, 5}, {10, 1}}, false, {}},
        {"beyond the whole range", {{-1e22, 0}, {1e22, 0}, {1e22, 5}, {-1e22, 5}}, true, {INT32_MIN, 0, INT32_MAX, 5}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect Rect{};
        EXPECT_EQ(IsAxisAlignedRectPath(C.Path, Rect), C.Expected);
        // The rectangle is checked only after a true result; what a refusal leaves in it is not
        // tested.
        if (C.Expected) ExpectRect(Rect, C.Rect);
    }
    TRect Rect{};
    EXPECT_TRUE(IsAxisAlignedRectPaths({{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}, Rect));
    // A second path, even an empty one, is enough to refuse.
    EXPECT_FALSE(IsAxisAlignedRectPaths({{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {}}, Rect));
}

// A point is measured against the last one kept: 0.1 goes because it is near 0, then 1 stays. With
// a distance of 2 the unit square has no two corners far enough apart (the diagonal is about
// 1.41), so open it shrinks to its first point and closed to nothing. A closed path also compares
// its end with its start.
TEST(VectorTest, RemoveNearDuplicates) {
    struct Case {
        const char* Name;
        TPathD Path;
        double MinDist;
        bool Closed;
        TPathD Expected;
    } Cases[] = {
        {"closed square collapses", UnitSquare, 2, true, {}},
        {"open square keeps its first point", UnitSquare, 2, false, {{0, 0}}},
        {"near points dropped", {{0, 0}, {0.1, 0}, {1, 0}, {1, 0.05}, {1, 1}}, 0.5, false, {{0, 0}, {1, 0}, {1, 1}}},
        {"closing point near the first", {{0, 0}, {4, 0}, {4, 4}, {0.1, 0.1}}, 0.5, true, {{0, 0}, {4, 0}, {4, 4}}},
        {"open path keeps its last", {{0, 0}, {4, 0}, {0.1, 0.1}}, 0.5, false, {{0, 0}, {4, 0}, {0.1, 0.1}}},
        {"empty", {}, 1, true, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ExpectPath(RemoveNearDuplicates(C.Path, C.MinDist, C.Closed), C.Expected);
    }
    const TPathsD Cleaned = RemoveNearDuplicatesPaths({UnitSquare, UnitSquare}, 2, false);
    ASSERT_EQ(Cleaned.size(), 2u);
    // Paths are cleaned one by one: the second keeps its first point although the first path
    // starts at the same place.
    EXPECT_EQ(Cleaned[1].size(), 1u);
}

TEST(VectorTest, JoiningPaths) {
    ExpectPath(JoinPathsToPath({{{0, 0}, {1, 1}}, {{1, 1}, {2, 2}}}), {{0, 0}, {1, 1}, {2, 2}});
    // An empty path between has no last point, so nothing is left out after it.
    ExpectPath(JoinPathsToPath({{{0, 0}, {1, 1}}, {}, {{1, 1}, {2, 2}}}), {{0, 0}, {1, 1}, {1, 1}, {2, 2}});

    TPathD Path{{0, 0}, {1, 1}};
    JoinPathTo(Path, {{1, 1}, {2, 2}});
    // An empty path changes nothing, and (5, 5) is added whole because it differs from the last
    // point (2, 2).
    JoinPathTo(Path, {});
    JoinPathTo(Path, {{5, 5}});
    ExpectPath(Path, {{0, 0}, {1, 1}, {2, 2}, {5, 5}});
    TPathD Empty;
    JoinPathTo(Empty, {{1, 1}});
    ExpectPath(Empty, {{1, 1}});

    // The single add drops an empty path, while the bulk add keeps one: the first call adds
    // nothing, so the path (1, 2) is at 0, the empty one at 1 and (3, 4) at 2. An array of path
    // lists keeps an empty list too.
    TPathsD Paths;
    AddPathToPaths(Paths, {});
    AddPathToPaths(Paths, {{1, 2}});
    AddPathsToPaths(Paths, {{}, {{3, 4}}});
    ASSERT_EQ(Paths.size(), 3u);
    EXPECT_TRUE(Paths[1].empty());
    TArrayOfPathsD Arr;
    AddPathsToArray(Arr, {});
    AddPathsToArray(Arr, Paths);
    ASSERT_EQ(Arr.size(), 2u);
    EXPECT_TRUE(Arr[0].empty());
    EXPECT_EQ(Arr[1].size(), 3u);

    ExpectPath(PrependPointToPath({9, 9}, {{1, 1}}), {{9, 9}, {1, 1}});
    TPathD Grown{{1, 1}};
    AddPointToPath(Grown, {2, 2});
    ExpectPath(ReversedPath(Grown), {{2, 2}, {1, 1}});
}

TEST(VectorTest, MovingAndScalingPaths) {
    ExpectPath(ShiftPath(UnitSquare, 2, -1), {{2, -1}, {3, -1}, {3, 0}, {2, 0}});
    // A factor of zero in one direction gives an empty path, not a flattened one.
    EXPECT_TRUE(ScalePathXY(UnitSquare, 0, 2).empty());
    ExpectPath(ScalePathXY(UnitSquare, 1, 1), UnitSquare);
    ExpectPath(ScalePathXY(UnitSquare, 2, 3), {{0, 0}, {2, 0}, {2, 3}, {0, 3}});
    const TPathsD Scaled = ScalePathsUniform({UnitSquare, {{1, 2}}}, 2);
    ASSERT_EQ(Scaled.size(), 2u);
    ExpectPath(Scaled[1], {{2, 4}});
    ExpectPath(ShiftPaths({{{1, 1}}}, 1, 1)[0], {{2, 2}});
}

// An invalid angle means no rotation and an invalid centre means the middle of the bounds, here
// (1, 1). About it (0, 0) has the offset (-1, -1), which a quarter turn makes (1, -1), so it lands
// on (2, 0).
TEST(VectorTest, RotatePathsAround) {
    const TPathsD Paths = {{{0, 0}, {2, 0}, {2, 2}}};
    struct Case {
        const char* Name;
        TPointD Centre;
        double Angle;
        TPathD Expected;
    } Cases[] = {
        {"no angle", {0, 0}, InvalidDoubleValue, Paths[0]},
        {"snapped to zero", {0, 0}, 0.004, Paths[0]},
        {"about the given centre", {0, 0}, std::numbers::pi / 2, {{0, 0}, {0, 2}, {-2, 2}}},
        {"about the bounds' middle", InvalidPointDValue, std::numbers::pi / 2, {{2, 0}, {2, 2}, {0, 2}}},
        {"snapped to a right angle", {0, 0}, std::numbers::pi / 2 + 0.004, {{0, 0}, {0, 2}, {-2, 2}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TPathsD Rotated = RotatePathsAround(Paths, C.Centre, C.Angle);
        ASSERT_EQ(Rotated.size(), 1u);
        ExpectPath(Rotated[0], C.Expected);
    }
    ExpectPath(RotatePathAround(Paths[0], {0, 0}, 0), Paths[0]);
}

// Each point gets the direction to the next point at a different place, wrapping to the start at
// the end: (2, 2) looks back to (0, 0). When the path ends on its first point again, the last
// points repeat the direction before them, and points all in one place get zero vectors.
TEST(VectorTest, PathUnitVectors) {
    const double H = std::sqrt(0.5);
    struct Case {
        const char* Name;
        TPathD Path;
        TPathD Expected;
    } Cases[] = {
        {"square", UnitSquare, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}},
        {"repeated points", {{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 2}}, {{1, 0}, {1, 0}, {0, 1}, {0, 1}, {-H, -H}}},
        {"closed by repeating the first", {{0, 0}, {2, 0}, {0, 0}, {0, 0}}, {{1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}},
        {"one place", {{3, 3}, {3, 3}}, {{0, 0}, {0, 0}}},
        {"empty", {}, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ExpectPath(PathUnitVectors(C.Path), C.Expected);
    }
}

// The result has one normal for each point, so indices match the path. An edge of length 0.01 is
// too short for its own normal and takes the one before it; for the first edge that is the closing
// edge's, here (0, 0) to (2, 0) with (0, -1).
TEST(VectorTest, PathUnitNormals) {
    struct Case {
        const char* Name;
        TPathD Path;
        TPathD Expected;
    } Cases[] = {
        {"square", UnitSquare, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
        {"short first edge takes the last normal",
         {{2, 0}, {2, 0.01}, {2, 2}, {0, 2}, {0, 0}},
         {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}},
        {"short edge keeps the previous",
         {{0, 0}, {2, 0}, {2, 0.01}, {2, 2}, {0, 2}},
         {{0, -1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
        {"one point", {{1, 1}}, {{0, 0}}},
        {"empty", {}, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ExpectPath(PathUnitNormals(C.Path), C.Expected);
    }
}

// The middle is (5, 10), with radii 5 across and 10 down.
TEST(VectorTest, Ellipses) {
    const TRectD Rec{0, 0, 10, 20};
    ExpectPoint(EllipsePointAtAngle(Rec, 0), {10, 10});
    ExpectPoint(EllipsePointAtAngle(Rec, std::numbers::pi / 2 + 0.004), {5, 20});  // snapped
    EXPECT_DOUBLE_EQ(EllipseAngleOfPoint(Rec, {5, 20}), std::numbers::pi / 2);
    // The angle is measured after scaling the ellipse to a circle: the offset (2.5, 8.66) divided
    // by the radii is (0.5, 0.866), which is 60 degrees. The plain angle of that offset would be
    // about 74.
    EXPECT_NEAR(EllipseAngleOfPoint(Rec, {7.5, 10 + 5 * std::sqrt(3.0)}), std::numbers::pi / 3, 1e-12);
    // A rectangle without width gives 0 instead of dividing by a zero radius.
    EXPECT_EQ(RotatedEllipseAngle({0, 0, 0, 5}, 1, {3, 3}), 0);
    EXPECT_NEAR(RotatedEllipseAngle(Rec, std::numbers::pi / 2, {0, 10}), std::numbers::pi / 2, 1e-12);  // (0, 10) turned back lies below the middle
    // On a circle the rotation does not matter: (3, 0) is drawn straight in to radius 1.
    ExpectPoint(RotatedEllipseNearestPoint({-1, -1, 1, 1}, std::numbers::pi / 4, {3, 0}), {1, 0});
    ExpectPoint(RotatedEllipseNearestPoint(Rec, std::numbers::pi / 2, {-4, 10}), {-5, 10});  // the long axis turned across
}

}  // namespace
