// Flattening curves, ellipses, arcs and rounded rectangles, and cutting
// paths into dashes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/Vector.h"
#include "tests/graphics/PathExpect.h"
#include "tests/support/ErrorOf.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(CurvesTest, ControlPointCountsThatDoNotFitRaise) {
    const String QMessage = L"Invalid number of control points for a QBezier";
    const String CMessage = L"Invalid number of control points for a CBezier";
    for (size_t Count : {2, 4}) {
        const TPathD Pts(Count, TPointD{1, 1});
        EXPECT_EQ(ErrorOf([&] { FlattenQuadBezier(Pts, 0); }), QMessage) << Count;
    }
    EXPECT_EQ(ErrorOf([] { FlattenCubicBezier(TPathD(5, TPointD{1, 1}), 0); }), CMessage);
    EXPECT_TRUE(FlattenQuadBezier({}, 0).empty());
    EXPECT_TRUE(FlattenCubicBezier({}, 0).empty());
    const TPathD One = FlattenQuadBezier({{3, 4}}, 0);
    ASSERT_EQ(One.size(), 1u);
    ExpectPoint(One[0], {3, 4});
}

TEST(CurvesTest, QuadraticPointsLieOnTheCurveAndHalveUntilFlat) {
    // The second differences (200) quarter with each halving: below 0.25
    // after five, so 2^5 pieces.
    const TPathD Path = FlattenQuadBezier({{0, 0}, {50, 100}, {100, 0}}, 0);
    ASSERT_EQ(Path.size(), 33u);
    for (const TPointD& Pt : Path) {
        const double T = Pt.X / 100;
        EXPECT_NEAR(Pt.Y, 200 * T * (1 - T), 1e-9) << Pt.X;
    }
    ExpectPoint(Path.back(), {100, 0});
    // A coarser tolerance stops earlier.
    EXPECT_EQ(FlattenQuadBezier({{0, 0}, {50, 100}, {100, 0}}, 10).size(), 9u);
}

// A quadratic flattened by plain halving: a piece is flat when its second
// differences sum below Tolerance, else it is cut in two at its middle, at
// most 16 times; false when a piece is still not flat.
bool HalvedQuad(TPathD& Out, const TPointD& A, const TPointD& B, const TPointD& C, double Tolerance, int Depth) {
    if (Tolerance > std::abs(A.X + C.X - 2 * B.X) + std::abs(A.Y + C.Y - 2 * B.Y)) {
        Out.push_back(C);
        return true;
    }
    if (Depth == 16) return false;
    const auto Mid = [](const TPointD& P, const TPointD& Q) { return TPointD{(P.X + Q.X) / 2, (P.Y + Q.Y) / 2}; };
    const TPointD AB = Mid(A, B), BC = Mid(B, C), M = Mid(AB, BC);
    return HalvedQuad(Out, A, AB, M, Tolerance, Depth + 1) && HalvedQuad(Out, M, BC, C, Tolerance, Depth + 1);
}

TEST(CurvesTest, QuadraticPointsAreThoseOfHalving) {
    // 2^-32: the deepest halving quarters a bend 16 times.
    const double Deepest = std::ldexp(1.0, -32);
    const struct {
        const char* Name;
        TPointD A, B, C;
        double Tolerance;
    } Cases[] = {
        {"whole units", {0, 0}, {50, 100}, {100, 0}, 0.25},
        {"half units, either sign", {-0.5, -3.5}, {120.5, -77}, {-31, 40.5}, 0.25},
        {"flat at once", {0, 0}, {1, 0.5}, {2, 0}, 2},
        {"at the largest half-unit size", {-131072, 131072}, {131072, -131071.5}, {0.5, 131072}, 0.25},
        {"halved the deepest", {0, 0}, {50, 100}, {100, 0}, 300 * Deepest},
        {"one halving too deep", {0, 0}, {50, 100}, {100, 0}, 100 * Deepest},
        {"quarter units", {0.25, 0}, {50, 100.75}, {100, 0}, 0.25},
        {"half units past the largest size", {4194304.5, 0}, {-4194303.5, 4194304.5}, {4194303, -0.5},
         3e7 * Deepest},
        {"minus zero along a line", {-0.0, 5}, {-0.0, 10.5}, {-0.0, 20}, 0.25},
        {"minus zero at one end", {-0.0, 0}, {10, 20}, {0, 40}, 0.25},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPathD Expected{Case.A};
        if (!HalvedQuad(Expected, Case.A, Case.B, Case.C, Case.Tolerance, 0)) Expected.clear();
        const TPathD Path = FlattenQuadBezierSegment(Case.A, Case.B, Case.C, Case.Tolerance);
        ASSERT_EQ(Path.size(), Expected.size());
        for (size_t I = 0; I < Path.size(); ++I) {
            // The same numbers to the bit, the sign of a zero too.
            EXPECT_EQ(std::bit_cast<uint64_t>(Path[I].X), std::bit_cast<uint64_t>(Expected[I].X)) << I;
            EXPECT_EQ(std::bit_cast<uint64_t>(Path[I].Y), std::bit_cast<uint64_t>(Expected[I].Y)) << I;
        }
    }
}

TEST(CurvesTest, DegenerateSegmentsGiveTheirEndPoints) {
    const TPathD Quad = FlattenQuadBezierSegment({0, 0}, {0, 0}, {10, 5}, 0);
    ASSERT_EQ(Quad.size(), 2u);
    ExpectPoint(Quad[1], {10, 5});
    const TPathD Cubic = FlattenCubicBezierSegment({0, 0}, {0.0005, 0}, {10, 5}, {10, 5.0005}, 0);
    ASSERT_EQ(Cubic.size(), 2u);
    ExpectPoint(Cubic[1], {10, 5.0005});
    // A sequence segment of three equal points adds its ends as they are.
    EXPECT_EQ(FlattenQuadBezier({{0, 0}, {2, 2}, {4, 4}, {4, 4}, {4, 4}}, 0).size(), 4u);
}

TEST(CurvesTest, CubicPassesThroughItsMidpointAndEnds) {
    const TPathD Path = FlattenCubicBezier({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0);
    ASSERT_GT(Path.size(), 8u);
    ExpectPoint(Path.front(), {0, 0});
    ExpectPoint(Path[Path.size() / 2], {50, 75});
    ExpectPoint(Path.back(), {100, 0});
    // From a first point: the same curve.
    const TPathD From = FlattenCubicBezierFrom({0, 0}, {{0, 100}, {100, 100}, {100, 0}}, 0);
    EXPECT_EQ(From.size(), Path.size());
}

TEST(CurvesTest, SplinesMirrorThePreviousControlPoint) {
    // T: after (50, 100) -> (100, 0) the next control is (150, -100), so the
    // second arch bulges the other way.
    const TPathD Quad = FlattenQuadSpline({{0, 0}, {50, 100}, {100, 0}, {200, 0}}, 0);
    ExpectPoint(Quad.back(), {200, 0});
    for (const TPointD& Pt : Quad) {
        if (Pt.X > 0 && Pt.X < 100) {
            EXPECT_GT(Pt.Y, 0);
        } else if (Pt.X > 100 && Pt.X < 200) {
            EXPECT_LT(Pt.Y, 0);
        }
    }
    const TPathD QuadFrom = FlattenQuadSplineFrom({-50, -100}, {0, 0}, {{100, 0}, {200, 0}}, 0);
    ASSERT_EQ(QuadFrom.size(), Quad.size());
    for (size_t I = 0; I < Quad.size(); ++I) ExpectPoint(QuadFrom[I], Quad[I]);

    // S: the second segment's first control mirrors (100, 100) about (100, 0).
    const TPathD Cubic = FlattenCubicSpline({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {200, -100}, {200, 0}, {7, 7}}, 0);
    ExpectPoint(Cubic.back(), {200, 0});
    for (const TPointD& Pt : Cubic) {
        if (Pt.X > 100 && Pt.X < 200) {
            EXPECT_LT(Pt.Y, 0);
        }
    }
    EXPECT_TRUE(FlattenCubicSpline({{0, 0}, {1, 1}, {2, 2}}, 0).empty());
    const TPathD CubicFrom = FlattenCubicSplineFrom({0, -100}, {0, 0}, {{100, 100}, {100, 0}}, 0);
    EXPECT_EQ(CubicFrom.size(), FlattenCubicSpline({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0).size());
}

TEST(CurvesTest, NonFiniteOrHugeCurvesFlattenToNothing) {
    const TPointD Huge = {1e300, -1e300};
    const TPointD Bad = {NaN, 5};
    EXPECT_TRUE(FlattenQuadBezierSegment({0, 0}, Huge, {1, 1}, 0).empty());
    EXPECT_TRUE(FlattenQuadBezierSegment({0, 0}, Bad, {1, 1}, 0).empty());
    EXPECT_TRUE(FlattenQuadBezier({{0, 0}, {5, 5}, {10, 0}, Huge, {20, 0}}, 0).empty());
    EXPECT_TRUE(FlattenCubicBezierSegment({0, 0}, Huge, {2, 2}, {3, 0}, 0).empty());
    EXPECT_TRUE(FlattenCubicBezier({{0, 0}, Bad, {2, 2}, {3, 0}}, 0).empty());
    EXPECT_TRUE(FlattenQuadSpline({{0, 0}, Huge, {2, 2}}, 0).empty());
    EXPECT_TRUE(FlattenCubicSpline({{0, 0}, {1, 1}, Bad, {3, 0}}, 0).empty());
    // A curve that is large but finite still flattens, into no more pieces
    // than the largest circle has steps; one that would need more gives none.
    EXPECT_FALSE(FlattenQuadBezierSegment({0, 0}, {1e6, 1e6}, {2e6, 0}, 0).empty());
    const TPathD Far = FlattenCubicBezierSegment({0, 0}, {1e8, 0}, {1, 0}, {1, 1}, 0);
    EXPECT_FALSE(Far.empty());
    EXPECT_LE(Far.size(), 65537u);
    EXPECT_TRUE(FlattenCubicBezierSegment({0, 0}, {1e10, 0}, {1, 0}, {1, 1}, 0).empty());
}

TEST(CurvesTest, EllipsePointsRunClockwiseFromTheRightmost) {
    const TRectD Square = {0, 0, 100, 100};
    const TPathD Path = EllipsePathSteps(Square, 3);  // Round(pi * sqrt(400))
    ASSERT_EQ(Path.size(), 63u);
    ExpectPoint(Path[0], {100, 50});
    EXPECT_GT(Path[1].Y, 50);  // y downward: clockwise on screen
    for (const TPointD& Pt : Path) EXPECT_NEAR(std::hypot(Pt.X - 50, Pt.Y - 50), 50, 1e-9);
    EXPECT_EQ(EllipsePathSteps(Square, 8).size(), 8u);
    EXPECT_TRUE(EllipsePathSteps({0, 0, 0, 10}, 8).empty());
    EXPECT_EQ(EllipsePathScaled(Square, 0).size(), size_t(Round(CircleStepCount(200))));
    EXPECT_EQ(EllipsePathScaled(Square, 4).size(), size_t(Round(CircleStepCount(800))));
}

TEST(CurvesTest, ArcStepsFollowTheScaledSize) {
    const TPathD Arc = EllipticalArcPath({0, 0, 100, 100}, 0, std::numbers::pi / 2, 0);
    ASSERT_EQ(Arc.size(), 45u);  // Round(pi * sqrt(800)) div 2 steps
    ExpectPoint(Arc.front(), {100, 50});
    ExpectPoint(Arc.back(), {50, 100});
    // Start after end: the sweep goes on round.
    const TPathD Onward = EllipticalArcPath({0, 0, 100, 100}, std::numbers::pi / 2, 0, 0);
    ExpectPoint(Onward.front(), {50, 100});
    ExpectPoint(Onward[22], {50 - 25 * std::sqrt(2), 50 - 25 * std::sqrt(2)});  // half way, up left
    ExpectPoint(Onward.back(), {100, 50});
    EXPECT_TRUE(EllipticalArcPath({0, 0, 100, 100}, 1, 1, 0).empty());
    EXPECT_EQ(EllipticalArcPath({0, 0, 1, 1}, 0, 1, 1).size(), 3u);  // at least 2 steps
}

TEST(CurvesTest, HugeEllipsesAndArcsHaveBoundedSteps) {
    const TRectD Huge = {0, 0, 1e300, 1e300};
    EXPECT_EQ(EllipsePathScaled(Huge, 1).size(), 65536u);
    EXPECT_EQ(EllipticalArcPath(Huge, 0, std::numbers::pi, 4).size(), 32769u);
    EXPECT_EQ(CircleStepCount(std::nan("")), 4);
}

TEST(CurvesTest, RoundedRectangles) {
    const TPathD Plain = RoundedRectPath({0, 0, 10, 20}, {0.5, 0.5});
    ASSERT_EQ(Plain.size(), 4u);
    ExpectPoint(Plain[0], {0, 0});

    const TPathD Rounded = RoundedRectPath({0, 0, 100, 50}, {10, 10});
    ExpectPoint(Rounded.front(), {10, 0});
    ExpectPoint(Rounded.back(), {10, 0});
    bool HasTopRightStart = false, HasRightSide = false;
    for (const TPointD& Pt : Rounded) {
        HasTopRightStart |= Pt.X == 90 && Pt.Y == 0;
        HasRightSide |= Pt.X == 100 && Pt.Y == 10;
        EXPECT_TRUE(Pt.X >= 0 && Pt.X <= 100 && Pt.Y >= 0 && Pt.Y <= 50);
    }
    EXPECT_TRUE(HasTopRightStart && HasRightSide);

    // Radii above half the size meet: no straight side is left.
    const TPathD Meeting = RoundedRectPath({0, 0, 100, 50}, {80, 80});
    ExpectPoint(Meeting.front(), {50, 0});
    for (size_t I = 1; I < Meeting.size(); ++I)
        EXPECT_LT(std::hypot(Meeting[I].X - Meeting[I - 1].X, Meeting[I].Y - Meeting[I - 1].Y), 20);
}

TEST(CurvesTest, DashesAndTheOffsetThatCarriesOn) {
    const TPathD Line = {{0, 0}, {9, 0}};
    const TArrayOfDouble Pattern = {3, 2};
    struct Case {
        double Offset;
        TPathsD Dashes;
        double OffsetAfter;
    } Cases[] = {
        {0, {{{0, 0}, {3, 0}}, {{5, 0}, {8, 0}}}, 4},
        {4, {{{1, 0}, {4, 0}}, {{6, 0}, {9, 0}}}, 3},
        {-1, {{{1, 0}, {4, 0}}, {{6, 0}, {9, 0}}}, 3},  // one before the end of the pattern
        {14, {{{1, 0}, {4, 0}}, {{6, 0}, {9, 0}}}, 3},  // two patterns on
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "offset " << C.Offset);
        double Offset = C.Offset;
        ExpectPaths(DashPath(Line, false, Pattern, &Offset), C.Dashes);
        EXPECT_DOUBLE_EQ(Offset, C.OffsetAfter);
    }
    ExpectPaths(DashPath(Line, false, Pattern, nullptr), Cases[0].Dashes);
    // A cut on the last vertex where a dash begins leaves a dash of one point twice.
    ExpectPaths(DashPath({{0, 0}, {5, 0}}, false, Pattern, nullptr), {{{0, 0}, {3, 0}}, {{5, 0}, {5, 0}}});
}

TEST(CurvesTest, ClosedPathsDashTheirClosingSide) {
    const TPathD Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const TArrayOfDouble Pattern = {3, 4};
    const TPathsD Open = {
        {{0, 0}, {3, 0}}, {{7, 0}, {10, 0}}, {{10, 4}, {10, 7}}, {{9, 10}, {6, 10}}, {{2, 10}, {0, 10}}};
    ExpectPaths(DashPath(Square, false, Pattern, nullptr), Open);
    TPathsD Closed = Open;
    Closed.back().push_back({0, 9});
    Closed.push_back({{0, 5}, {0, 2}});
    ExpectPaths(DashPath(Square, true, Pattern, nullptr), Closed);
    // Dashes run on round corners.
    ExpectPaths(DashPath({{0, 0}, {4, 0}, {4, 4}}, false, {6, 10}, nullptr), {{{0, 0}, {4, 0}, {4, 2}}});
}

TEST(CurvesTest, PatternsWithoutLengthAndPathsWithoutExtentGiveNothing) {
    const TPathD Line = {{0, 0}, {9, 0}};
    for (const TArrayOfDouble& Pattern :
         {TArrayOfDouble{}, TArrayOfDouble{0, 0}, TArrayOfDouble{0}, TArrayOfDouble{3, -1}, TArrayOfDouble{NaN, 2}})
        EXPECT_TRUE(DashPath(Line, false, Pattern, nullptr).empty()) << Pattern.size();
    EXPECT_TRUE(DashPath({{1, 1}, {1, 1}}, false, {3, 2}, nullptr).empty());
    EXPECT_TRUE(DashPath({{1, 1}}, false, {3, 2}, nullptr).empty());
    double Huge = 1e300;
    EXPECT_FALSE(DashPath(Line, false, {3, 2}, &Huge).empty());
}

TEST(CurvesTest, DashingEndsOnPathsTooLongForTheirPattern) {
    // 65536 cuts still dash; beyond them, or where a huge coordinate cannot
    // move by a pattern entry, the path gives nothing.
    EXPECT_GE(DashPath({{0, 0}, {65536, 0}}, false, {1, 1}, nullptr).size(), 32768u);
    EXPECT_TRUE(DashPath({{0, 0}, {65538, 0}}, false, {1, 1}, nullptr).empty());
    EXPECT_TRUE(DashPath({{1e17, 0}, {2e17, 0}}, false, {1, 1}, nullptr).empty());
}

}  // namespace
