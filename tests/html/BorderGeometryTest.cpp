// The arithmetic of CSS borders: shades, double lines, halfway edges, the
// rows a box is cut to, and which dashed sides share one stroked path.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "html/layout/BorderGeometry.h"

namespace {

using TEdges = std::array<int32_t, 4>;
// Gives the edges as an array in the order left, top, right, bottom, so that one EXPECT_EQ
// compares all four and prints them when they differ.
TEdges EdgesOf(const TRect& R) { return {R.left, R.top, R.right, R.bottom}; }
// Keeps the order of the quad's points, so a band with the right corners listed from another start
// fails too.
std::vector<std::pair<int32_t, int32_t>> PointsOf(const ThtBorderQuad& Quad) {
    std::vector<std::pair<int32_t, int32_t>> Points;
    for (const TPoint& P : Quad) Points.emplace_back(P.x, P.y);
    return Points;
}

// The expected dark bytes are 160/255 of the input, rounded to nearest: 0xFF gives 0xA0, 0x80
// gives 0x50 and 0x01 stays 0x01. The light ones are 0x80 plus half the input, rounded down: 0x03,
// 0x02 and 0x01 give 0x81, 0x81 and 0x80. A top byte of 0x02 is dropped, even by the plain shade.
TEST(BorderShades, DarkAndLightShadeEachByte) {
    const struct {
        TColor In;
        ThtBorderShade Shade;
        TColor Out;
    } Cases[] = {
        {0xFFFFFF, bshDark, 0xA0A0A0},  {0x000000, bshDark, 0x000000},  {0x000000, bshLight, 0x808080},
        {0xFFFFFF, bshLight, 0xFFFFFF}, {0x800180, bshDark, 0x500150},  {0x030201, bshLight, 0x818180},
        {0x02123456, bshPlain, 0x123456}, {0x02FFFFFF, bshDark, 0xA0A0A0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << C.In << " shade " << C.Shade);
        EXPECT_EQ(ShadedColor(C.In, C.Shade), C.Out);
    }
}

// Groove is shaded as inset on its outer half and as outset on its inner half; ridge is the
// reverse. Solid and double keep the plain colour on all sides.
TEST(BorderShades, ThreeDStylesShadeUpperLeftAgainstLowerRight) {
    const struct {
        ThtBorderStyle Style;
        bool InnerHalf;
        ThtBorderShade LeftTop, RightBottom;
    } Cases[] = {
        {bssSolid, false, bshPlain, bshPlain},   {bssInset, false, bshDark, bshLight},
        {bssOutset, false, bshLight, bshDark},   {bssGroove, false, bshDark, bshLight},
        {bssGroove, true, bshLight, bshDark},    {bssRidge, false, bshLight, bshDark},
        {bssRidge, true, bshDark, bshLight},     {bssDouble, false, bshPlain, bshPlain},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "style " << C.Style << " inner " << C.InnerHalf);
        // Sides are numbered left, top, right, bottom, so 0 and 1 take the upper-left shade.
        for (int32_t Side = 0; Side < 4; ++Side)
            EXPECT_EQ(BandShade(C.Style, Side, C.InnerHalf), Side <= 1 ? C.LeftTop : C.RightBottom) << Side;
    }
}

// Each pair is a border width and the width of one of its two lines, the third rounded to nearest:
// 4 gives 1, 5 gives 2, and a width of 1 leaves no line.
TEST(BorderGeometry, DoubleLinesTakeAThirdRoundedUpOnlyFromTwoThirds) {
    const int32_t Widths[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {8, 3}};
    for (const auto& W : Widths) EXPECT_EQ(DoubleLineWidth(W[0]), W[1]) << W[0];

    // The borders here are 1, 5, 3 and 2 wide, so their lines are 0, 2, 1 and 1. The outer line
    // ends that far inside the first rect (top 20 + 2 = 22), the inner one starts that far outside
    // the second (top 25 - 2 = 23). At the bottom both meet at 119, with no gap.
    const ThtDoubleLineEdges Edges = DoubleLineEdges({10, 20, 110, 120}, {11, 25, 107, 118});
    EXPECT_EQ(EdgesOf(Edges.OuterLineInside), (TEdges{10, 22, 109, 119}));
    EXPECT_EQ(EdgesOf(Edges.InnerLineOutside), (TEdges{11, 23, 108, 119}));
}

// The left edge is (-5 + 0) / 2 = -2, where rounding down would give -3.
TEST(BorderGeometry, HalfwayEdgesTruncateTowardZero) {
    EXPECT_EQ(EdgesOf(HalfwayRect({-5, -3, 10, 7}, {0, 0, 5, 2})), (TEdges{-2, -1, 7, 4}));
}

// A band lists its side's two outer corners, then the inner ones in reverse, which keeps the
// outline from crossing itself. Side 3 starts at the bottom right and has to wrap round to the
// first corner, the bottom left.
TEST(BorderGeometry, BandsRunFromCornerToNextCorner) {
    const ThtBorderCorners O = RectCorners({0, 0, 100, 50}), I = RectCorners({2, 10, 95, 47});
    using TPoints = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(PointsOf(SideBand(O, I, 0)), (TPoints{{0, 50}, {0, 0}, {2, 10}, {2, 47}}));
    EXPECT_EQ(PointsOf(SideBand(O, I, 1)), (TPoints{{0, 0}, {100, 0}, {95, 10}, {2, 10}}));
    EXPECT_EQ(PointsOf(SideBand(O, I, 3)), (TPoints{{100, 50}, {0, 50}, {2, 47}, {95, 47}}));
}

// Rows are limited to the clip top less the top border's width and the clip bottom plus the bottom
// border's width. In "bottom beyond" the bottom border is 10 wide, so both rects end at 5000 + 10
// = 5010. A box wholly outside shrinks to no height at the nearer limit; left and right stay as
// they were.
TEST(BorderGeometry, RowsAreCutToTheClipWidenedByTheBorders) {
    const struct {
        const char* Name;
        TRect Border, Padding;
        int32_t ClipTop, ClipBottom;
        TRect BorderAfter, PaddingAfter;
    } Cases[] = {
        {"inside", {10, 6000, 90, 6100}, {14, 6004, 86, 6096}, 0, 7000, {10, 6000, 90, 6100}, {14, 6004, 86, 6096}},
        {"bottom beyond", {10, 100, 90, 10000}, {14, 104, 86, 9990}, 0, 5000, {10, 100, 90, 5010}, {14, 104, 86, 5010}},
        {"top above", {10, -900, 90, 50}, {14, -890, 86, 46}, 0, 300, {10, -10, 90, 50}, {14, -10, 86, 46}},
        {"top border half shown", {10, -5, 90, 50}, {14, 5, 86, 46}, 0, 300, {10, -5, 90, 50}, {14, 5, 86, 46}},
        {"wholly below", {10, 6000, 90, 6100}, {14, 6004, 86, 6096}, 0, 1000, {10, 1004, 90, 1004},
         {14, 1004, 86, 1004}},
        {"wholly above", {10, -600, 90, -500}, {14, -596, 86, -504}, 0, 1000, {10, -4, 90, -4}, {14, -4, 86, -4}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // ClampBorderRows changes both rects in place, so it gets copies of the constant case.
        TRect Border = C.Border, Padding = C.Padding;
        ClampBorderRows(Border, Padding, C.ClipTop, C.ClipBottom);
        EXPECT_EQ(EdgesOf(Border), EdgesOf(C.BorderAfter));
        EXPECT_EQ(EdgesOf(Padding), EdgesOf(C.PaddingAfter));
    }
}

// Plain == below finds this operator, but the templates behind EXPECT_EQ would not look in this
// unnamed namespace, so the runs are compared under EXPECT_TRUE.
bool operator==(const ThtStrokeRun& A, const ThtStrokeRun& B) {
    return A.First == B.First && A.Last == B.Last && A.Closed == B.Closed;
}

// A run covers sides First to Last, both included, and goes on only while style, colour and width
// all stay equal. It is closed only when it holds all four sides; alike bottom and left sides with
// a solid top between remain two runs, {0, 0} and {2, 3}.
TEST(BorderGeometry, AlikeDashedSidesShareOneStrokedPath) {
    constexpr TColor R = 0x0000FF, G = 0x00FF00;
    const struct {
        const char* Name;
        ThtBorderStyles Styles;
        ThtBorderColors Colors;
        ThtBorderWidths Widths;
        std::vector<ThtStrokeRun> Runs;
    } Cases[] = {
        {"four alike", {bssDotted, bssDotted, bssDotted, bssDotted}, {R, R, R, R}, {3, 3, 3, 3}, {{0, 3, true}}},
        {"top coloured apart", {bssDotted, bssDotted, bssDotted, bssDotted}, {R, G, G, G}, {3, 3, 3, 3},
         {{0, 0, false}, {1, 3, false}}},
        {"left solid", {bssSolid, bssDashed, bssDashed, bssDashed}, {R, R, R, R}, {3, 3, 3, 3}, {{1, 3, false}}},
        {"widths differ", {bssDashed, bssDashed, bssDashed, bssDashed}, {R, R, R, R}, {3, 3, 4, 4},
         {{0, 1, false}, {2, 3, false}}},
        {"dashed then dotted", {bssDashed, bssDotted, bssDotted, bssNone}, {R, R, R, R}, {3, 3, 3, 3},
         {{0, 0, false}, {1, 2, false}}},
        {"last and first alike, not joined", {bssDashed, bssSolid, bssDashed, bssDashed}, {R, R, R, R}, {3, 3, 3, 3},
         {{0, 0, false}, {2, 3, false}}},
        {"none stroked", {bssSolid, bssDouble, bssInset, bssNone}, {R, R, R, R}, {3, 3, 3, 3}, {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const ThtStrokeRuns Runs = StrokeRuns(C.Styles, C.Colors, C.Widths);
        // A wrong count ends the test here, before the loop can compare entries beyond Count.
        ASSERT_EQ(Runs.Count, static_cast<int32_t>(C.Runs.size()));
        for (size_t I = 0; I < C.Runs.size(); ++I) EXPECT_TRUE(Runs.Runs[I] == C.Runs[I]) << I;
    }
}

}  // namespace
