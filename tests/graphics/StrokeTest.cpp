// Stroke outlines (ends, dots, rings, joins and the miter limit) and the
// drawing entry points that fill and stroke paths, plain or dashed.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "PathExpect.h"
#include "tests/graphics/Pixels32.h"
#include "graphics/Draw.h"

namespace {


double Distance(const TPointD& A, const TPointD& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// Each side is compared on its own, so a failure names the side that is off. Tolerance applies per
// side, not to the rectangle's size.
void ExpectBounds(const TPathD& Path, const TRectD& Expected, double Tolerance) {
    const TRectD Bounds = PathBoundsD(Path);
    EXPECT_NEAR(Bounds.Left, Expected.Left, Tolerance);
    EXPECT_NEAR(Bounds.Top, Expected.Top, Tolerance);
    EXPECT_NEAR(Bounds.Right, Expected.Right, Tolerance);
    EXPECT_NEAR(Bounds.Bottom, Expected.Bottom, Tolerance);
}

// Paths filled in opaque black, non-zero, so that each pixel's alpha is its
// coverage.
std::unique_ptr<TRaster32> Coverage(const TPathsD& Paths, int32_t Width, int32_t Height) {
    auto Image = std::make_unique<TRaster32>(Width, Height);
    FillPathsWithColor(Image.get(), Paths, frNonZero, Black);
    return Image;
}

// Alpha sits in the top byte of a pixel, so the shift leaves 0 to 255. X indexes the row with no
// check here, so callers must keep it below the image's width.
uint32_t AlphaAt(TRaster32& Image, int32_t X, int32_t Y) { return Image.GetPixelRow(Y)[X] >> 24; }

// The corner order of PathFromLTRB counts as clockwise here. Reversing it keeps the same four
// corners, so both directions must outline to the same area.
TPathD SquarePath(double Left, double Top, double Side, bool Clockwise) {
    TPathD Path = PathFromLTRB(Left, Top, Left + Side, Top + Side);
    return Clockwise ? Path : ReversedPath(Path);
}

TEST(StrokeOutlineTest, TwoPointPathEnds) {
    const TPathD Line = {{0, 0}, {20, 0}};
    // A width of 10 puts the sides 5 either way of the line. Butt ends stop at x = 0 and 20, and
    // square ends run half the width further, to -5 and 25.
    ExpectPaths({OutlineOpenPath(Line, 10, jsAuto, lesButt, 0, 1)}, {{{0, 5}, {0, -5}, {20, -5}, {20, 5}}});
    ExpectPaths({OutlineOpenPath(Line, 10, jsAuto, lesSquare, 0, 1)}, {{{-5, 5}, {-5, -5}, {25, -5}, {25, 5}}});
    const TPathD Round = OutlineOpenPath(Line, 10, jsAuto, lesRound, 0, 1);
    // Whole steps of the circle reach 0.23 short of the ends' farthest points.
    EXPECT_GT(Round.size(), 8u);
    ExpectBounds(Round, {-4.768, -5, 24.768, 5}, 1e-3);
    for (const TPointD& Pt : Round) {
        // Clamping X gives the point of the line nearest to Pt, so one check holds for the
        // straight sides and both round ends. A point (-3, 4), for instance, clamps to (0, 0) and
        // lies exactly 5 away.
        const TPointD Nearest = {std::clamp(Pt.X, 0.0, 20.0), 0};
        EXPECT_NEAR(Distance(Pt, Nearest), 5, 1e-9) << Pt.X << ", " << Pt.Y;
    }
}

TEST(StrokeOutlineTest, SinglePointIsADotWhateverTheEnds) {
    const TPathD Dot = {{7, 9}};
    for (TLineEndStyle EndStyle : {lesClosedPolygon, lesButt, lesSquare, lesRound}) {
        const TPathsD Outline = OutlinePaths({Dot}, 4, jsAuto, EndStyle, 0, 1);
        // Outline[0] is read below, so the test has to stop here if the dot gave no path.
        ASSERT_EQ(Outline.size(), 1u) << EndStyle;
        EXPECT_GE(Outline[0].size(), 4u);
        for (const TPointD& Pt : Outline[0]) EXPECT_NEAR(Distance(Pt, Dot[0]), 2, 1e-9) << EndStyle;
    }
    // An empty path, a width of zero and an empty list of paths each give an empty result rather
    // than a dot.
    EXPECT_TRUE(OutlineOpenPath({}, 4, jsAuto, lesRound, 0, 1).empty());
    EXPECT_TRUE(OutlineOpenPath(Dot, 0, jsAuto, lesRound, 0, 1).empty());
    EXPECT_TRUE(OutlinePaths({}, 4, jsAuto, lesRound, 0, 1).empty());
}

TEST(StrokeOutlineTest, ClosedSquareGivesItsBandInEitherDirection) {
    for (bool Clockwise : {true, false}) {
        SCOPED_TRACE(Clockwise ? "clockwise" : "counter-clockwise");
        const TPathD Path = SquarePath(10, 10, 100, Clockwise);
        const TPathsD Rings = OutlineClosedPath(Path, 10, jsMiter, 0, 1);
        // The outer and the inner edge come as separate rings. Under the non-zero fill of Coverage
        // the middle stays empty only if the two wind in opposite directions, whichever way the
        // source square runs.
        ASSERT_EQ(Rings.size(), 2u);
        const std::unique_ptr<TRaster32> Filled = Coverage(Rings, 130, 130);
        TRaster32& Image = *Filled;
        // The band reaches 5 either side of the edge at 10, so it spans 5 to 15 and its last whole
        // pixel is 14. Adding 100 gives the same places on the bottom edge, at 105 to 114.
        for (int32_t At : {5, 9, 10, 14}) {
            EXPECT_EQ(AlphaAt(Image, At, 60), 255u) << At;
            EXPECT_EQ(AlphaAt(Image, 60, 100 + At), 255u) << At;
        }
        // Just outside the band, the first pixel inside it, and the middle of the square.
        for (int32_t At : {3, 15, 60}) EXPECT_EQ(AlphaAt(Image, At, 60), 0u) << At;
    }
}

TEST(StrokeOutlineTest, LineAtLeastAsWideAsTheShapeCoversAllOfItInEitherDirection) {
    for (bool Clockwise : {true, false}) {
        for (TJoinStyle JoinStyle : {jsMiter, jsRound}) {
            SCOPED_TRACE(testing::Message()
                         << (Clockwise ? "clockwise" : "counter-clockwise") << ", join " << JoinStyle);
            const TPathsD Rings = OutlineClosedPath(SquarePath(60, 60, 100, Clockwise), 100, JoinStyle, 0, 1);
            // Half the width is 50, which reaches the centre of the 100 wide square from every
            // side. No hole is left, so only the outer ring may come back; an inner one could cut
            // into the fill.
            ASSERT_EQ(Rings.size(), 1u);
            const std::unique_ptr<TRaster32> Filled = Coverage(Rings, 220, 220);
            TRaster32& Image = *Filled;
            // The outer edges lie at 60 - 50 = 10 and 160 + 50 = 210. Row 110 runs through the
            // middle, away from the corners, so both join styles give the same result here.
            for (int32_t X : {12, 60, 110, 159, 207}) EXPECT_EQ(AlphaAt(Image, X, 110), 255u) << X;
            EXPECT_EQ(AlphaAt(Image, 5, 110), 0u);
            EXPECT_EQ(AlphaAt(Image, 214, 110), 0u);
        }
    }
}

// How far the outline reaches beyond the apex of a ^ whose arms meet at the
// given angle.
double ApexReach(double AngleDegrees, double MiterLimit) {
    // Dividing by 360 rather than 180 halves the angle while turning it into radians. Each arm
    // leans by this half angle from the vertical.
    const double Half = AngleDegrees * std::numbers::pi / 360;
    const TPointD Apex = {100, 100};
    const TPathD Path = {{Apex.X - 50 * std::sin(Half), Apex.Y + 50 * std::cos(Half)},
                         Apex,
                         {Apex.X + 50 * std::sin(Half), Apex.Y + 50 * std::cos(Half)}};
    double Reach = 0;
    // Y grows downwards, so the outline's smallest Y is its farthest point above the apex.
    for (const TPointD& Pt : OutlineOpenPath(Path, 10, jsMiter, lesButt, MiterLimit, 1))
        Reach = std::max(Reach, Apex.Y - Pt.Y);
    return Reach;
}

TEST(StrokeOutlineTest, MiterLimitMitresOrSquaresOff) {
    const struct Case {
        double Angle, MiterLimit;
        bool Mitred;
    } Cases[] = {
        {40, 0, true},     // 1 / sin(20 deg) = 2.92, within the default 4
        {20, 0, false},    // 5.76
        {70, 1.5, true},   // 1.74: within 2, which 1.5 stands for
        {50, 1.5, false},  // 2.37
        {50, 3, true},
    };
    for (const Case& C : Cases) {
        // A mitred tip lies half the width over the sine of half the angle from the apex: 5 /
        // sin(20 deg) = 14.62 for 40 degrees. A corner squared off stops at the half width, 5.
        const double Mitre = 5 / std::sin(C.Angle * std::numbers::pi / 360);
        EXPECT_NEAR(ApexReach(C.Angle, C.MiterLimit), C.Mitred ? Mitre : 5, 1e-9)
            << C.Angle << " degrees, limit " << C.MiterLimit;
    }
}

TEST(StrokeOutlineTest, AutoJoinFollowsTheEnds) {
    const TPathD Zigzag = {{0, 0}, {20, 30}, {40, 0}, {60, 30}};
    const struct Case {
        TLineEndStyle EndStyle;
        TJoinStyle Expected, Other;
    } Cases[] = {
        {lesClosedPolygon, jsRound, jsSquare},
        {lesRound, jsRound, jsSquare},
        {lesButt, jsSquare, jsRound},
        {lesSquare, jsSquare, jsRound},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "ends " << C.EndStyle);
        const TPathsD Auto = OutlinePaths({Zigzag}, 8, jsAuto, C.EndStyle, 0, 1);
        ExpectPaths(Auto, OutlinePaths({Zigzag}, 8, C.Expected, C.EndStyle, 0, 1));
        // The other join must give a different number of points. Without this the match above
        // would prove nothing, as both joins might yield the same outline.
        EXPECT_NE(Auto[0].size(), OutlinePaths({Zigzag}, 8, C.Other, C.EndStyle, 0, 1)[0].size());
    }
}

TEST(StrokeOutlineTest, RingsOwnAutoJoinIsRoundFromAHalfWidthOf2Point5OnEitherSide) {
    for (bool Clockwise : {true, false}) {
        const TPathD Path = SquarePath(0, 0, 40, Clockwise);
        // The rule goes by half the line width: 5 gives 2.5 and is round, while 4.5 gives 2.25 and
        // is square.
        ExpectPaths(OutlineClosedPath(Path, 5, jsAuto, 0, 1), OutlineClosedPath(Path, 5, jsRound, 0, 1));
        ExpectPaths(OutlineClosedPath(Path, 4.5, jsAuto, 0, 1), OutlineClosedPath(Path, 4.5, jsSquare, 0, 1));
    }
}

TEST(StrokeOutlineTest, ThinLinesTakeButtJoinsAndSquareEnds) {
    const TPathD Zigzag = {{0, 0}, {20, 30}, {40, 0}};
    ExpectPaths({OutlineOpenPath(Zigzag, 2, jsRound, lesRound, 0, 1)},
                {OutlineOpenPath(Zigzag, 2, jsButt, lesSquare, 0, 1)});
    // At twice the size the same line is no longer thin.
    EXPECT_NE(OutlineOpenPath(Zigzag, 2, jsRound, lesRound, 0, 2).size(),
              OutlineOpenPath(Zigzag, 2, jsButt, lesSquare, 0, 2).size());
    // Below the thinnest stroke the offset is a quarter, with butt joins
    // (round ones would take a step at this scale).
    const TPathD Path = SquarePath(0, 0, 10, true);
    ExpectPaths({OutlinePathCore(Path, {}, 0.1, jsRound, 0, 9, false)},
                {OutlinePathCore(Path, {}, 0.25, jsButt, 0, 9, false)});
    // At exactly a quarter the two joins still differ, so the match above comes from the offset
    // being below the minimum and not from the scale hiding the round steps.
    EXPECT_NE(OutlinePathCore(Path, {}, 0.25, jsRound, 0, 9, false).size(),
              OutlinePathCore(Path, {}, 0.25, jsButt, 0, 9, false).size());
}

TEST(StrokeOutlineTest, OpenOffsetEndsAlongTheLastEdgesNormal) {
    const TPathD Corner = {{0, 0}, {10, 0}, {10, 10}};
    const TPathD Offset = OutlinePathCore(Corner, {}, 1, jsMiter, 0, 1, true);
    // front() and back() on an empty path are undefined, hence the assertion.
    ASSERT_FALSE(Offset.empty());
    // The first edge runs right, so its normal points to (0, -1); the last runs down, so its
    // normal points to (1, 0) and moves (10, 10) to (11, 10). Closing the path would put joins at
    // these ends instead.
    ExpectPoint(Offset.front(), {0, -1});
    ExpectPoint(Offset.back(), {11, 10});
}

TEST(StrokeOutlineTest, PointsCloserThanATenthAddNoJoin) {
    const TPathD Plain = SquarePath(0, 0, 100, true);
    // The extra point lies 0.05 along the right side from the corner (100, 0). Dropping it must
    // leave the corner's mitre exactly as the plain square has it.
    const TPathD WithNearPoint = {{0, 0}, {100, 0}, {100, 0.05}, {100, 100}, {0, 100}};
    ExpectPaths({OutlinePathCore(WithNearPoint, {}, 5, jsMiter, 0, 1, false)},
                {OutlinePathCore(Plain, {}, 5, jsMiter, 0, 1, false)});
}

// ---- Drawing entry points -------------------------------------------------------------------

// Coverage of row Y at each pixel X from 0 to Width - 1, as 0 or 1 where it
// is wholly off or on.
std::string RowCoverage(TRaster32& Image, int32_t Y) {
    std::string Row;
    for (int32_t X = 0; X < Image.Width(); ++X) {
        const uint32_t Alpha = AlphaAt(Image, X, Y);
        Row += Alpha == 0 ? '0' : Alpha == 255 ? '1' : '~';
    }
    return Row;
}

TEST(DrawPathsTest, ThinStrokesAreDrawnHalfAPixelWide) {
    const TPathsD Zigzag = {{{2, 2}, {20, 15}, {30, 3}}};
    TRaster32 Thin(40, 20), Least(40, 20);
    TColorRenderer ThinRenderer(Black), LeastRenderer(Black);
    StrokePathsWithRenderer(&Thin, Zigzag, 0.2, &ThinRenderer, lesButt, jsMiter, 0);
    StrokePathsWithRenderer(&Least, Zigzag, 0.5, &LeastRenderer, lesButt, jsMiter, 0);
    EXPECT_EQ(Thin.Pixels(), Least.Pixels());
    // Two blank images would also be equal, so the line must have left something.
    EXPECT_FALSE(Thin.IsBlank());
    // A null renderer draws nothing. Thin keeps its earlier pixels and still equals Least, even
    // though this stroke is far wider.
    StrokePathsWithRenderer(&Thin, Zigzag, 3, nullptr, lesButt, jsMiter, 0);
    EXPECT_EQ(Thin.Pixels(), Least.Pixels());
}

TEST(DrawPathsTest, ColourFillsByAntiAliasingAndCache) {
    // Columns 10 and 20 are half covered (159), column 30 less than half.
    const TPathsD Paths = {PathFromLTRB(10.5, 2, 20.5, 6), PathFromLTRB(29.7, 2, 31, 6)};
    TRaster32 Smooth(40, 8);
    FillPathsWithColor(&Smooth, Paths, frNonZero, 0xFF204080);
    EXPECT_EQ(RowCoverage(Smooth, 3), "0000000000~111111111~00000000~1000000000");

    TRaster32 Aliased(40, 8);
    Aliased.SetAntiAliased(false);
    FillPathsWithColor(&Aliased, Paths, frNonZero, 0x80204080);
    // Without anti-aliasing a pixel takes the whole colour, with its own alpha of 0x80, or
    // nothing. Column 10 is half covered and is drawn; column 29, covered by 0.3, is not.
    EXPECT_EQ(Aliased.GetPixelRow(3)[10], 0x80204080u);
    EXPECT_EQ(Aliased.GetPixelRow(3)[29], 0u);
    EXPECT_EQ(Aliased.GetPixelRow(3)[30], 0x80204080u);

    // One cache serves both passes, so the second meets it already used. Neither a null cache nor
    // a used one may change the pixels.
    TCustomRendererCache Cache;
    for (bool AntiAliased : {true, false}) {
        TRaster32 Plain(40, 8), NoCache(40, 8), Cached(40, 8);
        for (TRaster32* Image : {&Plain, &NoCache, &Cached}) Image->SetAntiAliased(AntiAliased);
        FillPathsWithColor(&Plain, Paths, frNonZero, 0xC0FF0000);
        FillPathsWithColorCache(&NoCache, Paths, frNonZero, 0xC0FF0000, nullptr);
        FillPathsWithColorCache(&Cached, Paths, frNonZero, 0xC0FF0000, &Cache);
        EXPECT_EQ(NoCache.Pixels(), Plain.Pixels()) << AntiAliased;
        EXPECT_EQ(Cached.Pixels(), Plain.Pixels()) << AntiAliased;
        EXPECT_FALSE(Plain.IsBlank());
    }
}

// Butt-ended dashes 4 wide along y = 5 over 0 <= x < 40, as row 4's coverage.
std::string DashedRow(const TArrayOfDouble& Pattern, const TPathsD& Paths, double* Offset = nullptr) {
    TRaster32 Image(40, 10);
    StrokeDashedPathsWithColor(&Image, Paths, Pattern, Offset, 4, Black, lesButt, jsButt, nullptr);
    return RowCoverage(Image, 4);
}

TEST(DrawPathsTest, DashPhaseRunsOnFromPathToPath) {
    // The first path ends 3 into a dash, so the second starts with its 7.
    double Offset = 0;
    TRaster32 Image(40, 40);
    StrokeDashedPathsWithColor(&Image, {{{5, 5}, {28, 5}}, {{5, 30}, {40, 30}}}, {10, 10}, &Offset, 4, Black, lesButt,
                               jsButt, nullptr);
    EXPECT_EQ(RowCoverage(Image, 4), "0000011111111110000000000111000000000000");
    EXPECT_EQ(RowCoverage(Image, 29), "0000011111110000000000111111111100000000");
    // The first path is 23 long, which leaves 3 of the pattern's 20. The second adds 35, and 38
    // less one whole pattern is 18.
    EXPECT_DOUBLE_EQ(Offset, 18);
}

TEST(DrawPathsTest, EmptyGapsLeaveNoGap) {
    const TPathsD Line = {{{0, 5}, {40, 5}}};
    const TArrayOfDouble Solid = {5, 0};
    // With a gap of 0 each dash meets the next, so the line is drawn without a break.
    EXPECT_EQ(DashedRow(Solid, Line), std::string(40, '1'));
    // 4, 2, 3 + 4 (no gap between), 2, 3 + 4, 2 ...
    EXPECT_EQ(DashedRow({4, 2, 3, 0}, Line), "1111001111111001111111001111111001111111");
    // Begun 7 in, inside the joined dash; the offset carries the caller's
    // position on.
    double Offset = 7;
    // The pattern is 9 long. Position 7 is 1 into the dash of 3, so 2 of it and the following 4
    // make the first 6 pixels. The end is at 7 + 19 = 26, which is 8 after two whole patterns.
    EXPECT_EQ(DashedRow({4, 2, 3, 0}, {{{0, 5}, {19, 5}}}, &Offset), "1111110011111110011000000000000000000000");
    EXPECT_DOUBLE_EQ(Offset, 8);
    // A pattern of odd length swaps dashes and gaps on each pass: 3, 0 (no
    // gap), 2, then 3 gap, 0 (drawn 1 long), 2 gap.
    EXPECT_EQ(DashedRow({3, 0, 2}, Line), "1111100010011111000100111110001001111100");
    // Patterns without empty entries pass as they are, odd ones too.
    EXPECT_EQ(DashedRow({3, 2, 5}, Line), "1110011111000110000011100111110001100000");
    // Nothing at the end, where the last gap ends exactly.
    EXPECT_EQ(DashedRow({6, 2}, Line), "1111110011111100111111001111110011111100");
}

}  // namespace
