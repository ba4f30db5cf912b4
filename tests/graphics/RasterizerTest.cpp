// The scanline rasteriser: exact coverage by fill rule and direction, edges
// left and right of the region, the horizontal-edge limit, skipped rows and
// coordinates far outside the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

#include "graphics/Draw.h"
#include "tests/graphics/Pixels32.h"

namespace {

// Records the coverage handed to it per pixel, the spans' rows and the
// skipped-row rectangles.
class TCoverageRecorder : public TCustomRenderer {
public:
    TCoverageRecorder(int32_t Width, int32_t Height, bool WantsSkipped = false)
        : Image(Width, Height), Coverage(size_t(Width) * Height, 0), fWantsSkipped(WantsSkipped) {}

    void Fill(const TPathsD& Paths, TFillRule Rule) { Rasterize(&Image, Paths, Image.Bounds(), Rule, this); }

    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override {
        SpanRows.push_back(Y);
        for (int32_t X = X1; X <= X2; ++X) Coverage[size_t(Y) * Image.Width() + X] = Alpha[X - X1];
    }
    void SkipRows(const TRect& Rect) override { Skipped.push_back(Rect); }
    bool WantsSkippedRows() override { return fWantsSkipped; }

    Byte At(int32_t X, int32_t Y) const { return Coverage[size_t(Y) * Image.Width() + X]; }

    TRaster32 Image;
    std::vector<Byte> Coverage;
    std::vector<int32_t> SpanRows;
    std::vector<TRect> Skipped;

private:
    bool fWantsSkipped;
};

TPathD Rect(double L, double T, double R, double B) { return PathFromLTRB(L, T, R, B); }

// Every pixel of the recorder equals Inside(x, y).
template <class Fn>
void ExpectCoverage(const TCoverageRecorder& Rec, Fn Inside) {
    for (int32_t Y = 0; Y < Rec.Image.Height(); ++Y)
        for (int32_t X = 0; X < Rec.Image.Width(); ++X)
            ASSERT_EQ(Rec.At(X, Y), Inside(X, Y)) << "pixel " << X << "," << Y;
}

TEST(RasterizerTest, SquareCoverageByRuleAndDirection) {
    const TPathD Square = Rect(10, 10, 20, 20);  // clockwise on screen: positive shoelace sum
    const TPathD Reversed = ReversedPath(Square);
    struct Case {
        const char* Name;
        TPathD Path;
        TFillRule Rule;
        bool Filled;
    } Cases[] = {
        {"non-zero", Square, frNonZero, true},   {"non-zero reversed", Reversed, frNonZero, true},
        {"even-odd", Square, frEvenOdd, true},   {"even-odd reversed", Reversed, frEvenOdd, true},
        {"positive", Square, frPositive, false}, {"positive reversed", Reversed, frPositive, true},
        {"negative", Square, frNegative, true},  {"negative reversed", Reversed, frNegative, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TCoverageRecorder Rec(30, 30);
        Rec.Fill({C.Path}, C.Rule);
        ExpectCoverage(
            Rec, [&](int32_t X, int32_t Y) { return C.Filled && X >= 10 && X < 20 && Y >= 10 && Y < 20 ? 255 : 0; });
    }
}

TEST(RasterizerTest, PartialColumnsTakeExactShares) {
    struct Case {
        double Left, Right;  // of a square over rows 10..20
        TFillRule Rule;
        int32_t LeftColumn;
        Byte LeftAlpha, RightAlpha;
    } Cases[] = {
        {10.5, 20.5, frNonZero, 10, 159, 159},  // half coverage is 159 in both rules
        {10.5, 20.5, frEvenOdd, 10, 159, 159},
        {10.198, 20.198, frNonZero, 10, 255, 62},  // 0.802 and more is full
        {10.21, 20.21, frNonZero, 10, 251, 66},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Left << " rule " << C.Rule);
        TCoverageRecorder Rec(30, 30);
        Rec.Fill({Rect(C.Left, 10, C.Right, 20)}, C.Rule);
        const int32_t RightColumn = C.LeftColumn + 10;
        ExpectCoverage(Rec, [&](int32_t X, int32_t Y) -> Byte {
            if (Y < 10 || Y >= 20 || X < C.LeftColumn || X > RightColumn) return 0;
            return X == C.LeftColumn ? C.LeftAlpha : X == RightColumn ? C.RightAlpha : 255;
        });
    }
}

TEST(RasterizerTest, LongRowsCarryCoverageAcrossColumnsNoEdgeTouches) {
    // Row 0 from an edge at x = 63.5, whose share of column 64 is the first
    // in its group of columns; row 1 from x = 0.5; both to x = 1299.5. Row 2
    // has a square at x = 2 and, after nine groups of columns no edge
    // touched, a part from x = 600.5.
    TCoverageRecorder Rec(1300, 4);
    Rec.Fill({Rect(63.5, 0, 1299.5, 1), Rect(0.5, 1, 1299.5, 2), Rect(2, 2, 4, 3), Rect(600.5, 2, 1299.5, 3)},
             frNonZero);
    ExpectCoverage(Rec, [](int32_t X, int32_t Y) -> Byte {
        if (Y == 3) return 0;
        if (Y == 2 && X < 600) return X == 2 || X == 3 ? 255 : 0;
        const int32_t Left = Y == 0 ? 63 : Y == 1 ? 0 : 600;
        if (X < Left) return 0;
        return X == Left || X == 1299 ? 159 : 255;
    });
}

TEST(RasterizerTest, OverlapsCountForNonZeroAndAlternateForEvenOdd) {
    // Pixel (5, 5) lies in the first two squares, (4, 4) in all three.
    const TPathsD Squares = {Rect(0, 0, 6, 6), Rect(3, 3, 9, 9), Rect(2, 2, 5, 5)};
    for (const TFillRule Rule : {frNonZero, frEvenOdd}) {
        TCoverageRecorder Rec(10, 10);
        Rec.Fill(Squares, Rule);
        EXPECT_EQ(Rec.At(5, 5), Rule == frNonZero ? 255 : 0) << Rule;
        EXPECT_EQ(Rec.At(4, 4), 255) << Rule;
        EXPECT_EQ(Rec.At(1, 1), 255) << Rule;
        EXPECT_EQ(Rec.At(7, 7), 255) << Rule;
    }
}

TEST(RasterizerTest, EdgesLeftOfTheRegionGiveColumnZeroOnlyItsShare) {
    // A slanted edge from x = -1 to x = 3 across row 0: column 0 is covered
    // 0.375 (119), column 1 0.625 (198).
    TCoverageRecorder Rec(10, 2);
    Rec.Fill({{{-1, 1}, {3, 0}, {10, 0}, {10, 1}}}, frNonZero);
    EXPECT_EQ(Rec.At(0, 0), 119);
    EXPECT_EQ(Rec.At(1, 0), 198);
    EXPECT_EQ(Rec.At(5, 0), 255);

    // One that ends inside column 0: a triangle right of x = 0.5 - 3.5y and
    // left of x = 0.5 covers 0.464 of it (147).
    TCoverageRecorder Short(4, 2);
    Short.Fill({{{-3, 1}, {0.5, 0}, {0.5, 1}}}, frNonZero);
    EXPECT_EQ(Short.At(0, 0), 147);
    EXPECT_EQ(Short.At(1, 0), 0);
}

TEST(RasterizerTest, PolygonsWiderThanTheClipFillWholeRows) {
    TCoverageRecorder Rec(20, 10);
    Rec.Fill({{{-50, 2}, {150, 2}, {170, 5}, {-60, 5}}}, frNonZero);
    ExpectCoverage(Rec, [](int32_t, int32_t Y) { return Y >= 2 && Y < 5 ? 255 : 0; });
}

TEST(RasterizerTest, NearlyHorizontalEdgesBelowTheLimitAddNothing) {
    for (const double Height : {0.00009, 0.00011}) {
        TCoverageRecorder Rec(12, 10);
        Rec.Fill({{{0, 5.5}, {10, 5.5 + Height}, {10, 5.5}}}, frNonZero);
        EXPECT_EQ(Rec.SpanRows, Height < 0.0001 ? std::vector<int32_t>{} : std::vector<int32_t>{5}) << Height;
    }
}

TEST(RasterizerTest, SkippedRowsAreReportedAroundAndBetweenCoveredOnes) {
    TCoverageRecorder Rec(10, 10, true);
    Rec.Fill({Rect(2, 2, 4, 4), Rect(2, 6, 4, 8)}, frNonZero);
    ASSERT_EQ(Rec.Skipped.size(), 3u);
    const TRect Expected[] = {{0, 0, 10, 1}, {0, 4, 10, 5}, {0, 8, 10, 10}};
    for (size_t I = 0; I < 3; ++I)
        EXPECT_TRUE(IsSameRect(Rec.Skipped[I], Expected[I])) << I << ": " << Rec.Skipped[I].top;
    EXPECT_EQ(Rec.SpanRows, (std::vector<int32_t>{2, 3, 6, 7}));

    // Nothing to fill: the whole clip is skipped.
    TCoverageRecorder Empty(10, 10, true);
    Empty.Fill({}, frNonZero);
    ASSERT_EQ(Empty.Skipped.size(), 1u);
    EXPECT_TRUE(IsSameRect(Empty.Skipped[0], {0, 0, 10, 10}));
    // A path of two points has bounds but no edges: its rows are skipped too.
    TCoverageRecorder Line(10, 10, true);
    Line.Fill({{{1, 1}, {5, 5}}}, frNonZero);
    EXPECT_TRUE(Line.SpanRows.empty());
    int32_t SkippedRows = 0;
    for (const TRect& R : Line.Skipped) SkippedRows += std::min<int32_t>(R.bottom, 9) - R.top + 1;
    EXPECT_EQ(SkippedRows, 10);
}

TEST(RasterizerTest, FarAwayAndNonFiniteCoordinatesAreClippedSafely) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    TCoverageRecorder Huge(10, 10);
    Huge.Fill({{{5, 5}, {1e300, 5}, {5, 1e300}}}, frNonZero);
    ExpectCoverage(Huge, [](int32_t X, int32_t Y) { return X >= 5 && Y >= 5 ? 255 : 0; });

    TCoverageRecorder Negative(10, 10);
    Negative.Fill({{{-1e300, -1e300}, {8, -1e300}, {8, 4}, {-1e300, 4}}}, frNonZero);
    ExpectCoverage(Negative, [](int32_t X, int32_t Y) { return X < 8 && Y < 4 ? 255 : 0; });

    TCoverageRecorder WithNaN(10, 10);
    WithNaN.Fill({{{2, 2}, {NaN, 4}, {8, 8}, {2, 8}}}, frNonZero);
    // Edges with a NaN end are dropped; nothing lands outside the finite bounds.
    ExpectCoverage(
        WithNaN, [&](int32_t X, int32_t Y) { return X >= 2 && X < 8 && Y >= 2 && Y < 8 ? WithNaN.At(X, Y) : Byte(0); });
}

// Takes long runs of one coverage as solid spans, and counts how often each
// pixel is handed over either way.
class TSolidSpanRecorder : public TCoverageRecorder {
public:
    TSolidSpanRecorder(int32_t Width, int32_t Height) : TCoverageRecorder(Width, Height), Given(Coverage.size(), 0) {}

    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override {
        TCoverageRecorder::RenderSpan(X1, X2, Y, Alpha);
        Count(X1, X2, Y);
    }
    void RenderSolidSpan(int32_t X1, int32_t X2, int32_t Y, Byte Alpha) override {
        ++SolidSpans;
        for (int32_t X = X1; X <= X2; ++X) Coverage[size_t(Y) * Image.Width() + X] = Alpha;
        Count(X1, X2, Y);
    }
    bool TakesSolidSpans() const override { return true; }

    std::vector<int32_t> Given;
    int32_t SolidSpans = 0;

private:
    void Count(int32_t X1, int32_t X2, int32_t Y) {
        for (int32_t X = X1; X <= X2; ++X) ++Given[size_t(Y) * Image.Width() + X];
    }
};

// Shapes with long runs of one coverage (full, partial, empty between parts)
// beside edges, across and inside the accumulation's blocks of columns, in
// an image of RunShapeWidth x RunShapeHeight: rows long enough that runs
// pass many blocks no edge touched.
constexpr int32_t RunShapeWidth = 1300, RunShapeHeight = 120;
struct TRunShape {
    const char* Name;
    TPathsD Paths;
    TFillRule Rule;
};
std::vector<TRunShape> RunShapes() {
    return {
        {"circle", {EllipsePathSteps({3.3, 2.6, 196.7, 117.2}, 0)}, frNonZero},
        {"ring, even-odd", {EllipsePathSteps({0, 0, 200, 120}, 0), EllipsePathSteps({40, 20, 160, 100}, 0)}, frEvenOdd},
        {"half-covered rows", {Rect(0.5, 0.5, 199.5, 60.5), Rect(10, 70.5, 190.25, 71)}, frNonZero},
        {"overlaps, non-zero", {Rect(1, 1, 130, 50), Rect(63.5, 30, 199, 110), Rect(64, 5, 128, 115)}, frNonZero},
        {"overlaps, even-odd", {Rect(1, 1, 130, 50), Rect(63.5, 30, 199, 110), Rect(64, 5, 128, 115)}, frEvenOdd},
        {"wider than the image", {{{-50, 2}, {1500, 40.5}, {-60, 90.25}}}, frNonZero},
        {"reversed, negative", {ReversedPath(EllipsePathSteps({20, 10, 180, 110}, 0))}, frNegative},
        {"wide ellipse", {EllipsePathSteps({50, 2, 1297.5, 117}, 0)}, frNonZero},
        {"far apart", {Rect(2.5, 3, 5, 118), Rect(400.5, 10.5, 700.25, 110), Rect(1296, 50, 1299.5, 60)}, frNonZero},
    };
}

TEST(RasterizerTest, SolidSpansGiveThePixelsOfTheCoverageRow) {
    for (const TRunShape& Shape : RunShapes()) {
        SCOPED_TRACE(Shape.Name);
        TCoverageRecorder Row(RunShapeWidth, RunShapeHeight);
        Row.Fill(Shape.Paths, Shape.Rule);
        TSolidSpanRecorder Solid(RunShapeWidth, RunShapeHeight);
        Solid.Fill(Shape.Paths, Shape.Rule);
        EXPECT_GT(Solid.SolidSpans, 0);
        EXPECT_EQ(Solid.Coverage, Row.Coverage);
        // No pixel is handed over twice.
        EXPECT_EQ(*std::max_element(Solid.Given.begin(), Solid.Given.end()), 1);
    }
}

// The colour renderer draws a fill's solid spans as it draws them in a span
// of coverage: opaque and translucent, over clear, opaque and translucent
// stripes.
TEST(RasterizerTest, ColorFillsDrawSolidSpansAsSpansOfCoverage) {
    const TColor32 Backgrounds[] = {0, White, 0x80123456};
    for (const TColor32 Color : {0xFF2060A0u, 0x80FF0000u}) {
        for (const TRunShape& Shape : RunShapes()) {
            SCOPED_TRACE(testing::Message() << Shape.Name << " colour " << std::hex << Color);
            TArrayOfColor32 Stripes(size_t(RunShapeWidth) * RunShapeHeight);
            for (size_t I = 0; I < Stripes.size(); ++I) Stripes[I] = Backgrounds[(I / 7) % 3];
            TRaster32 Filled(TArrayOfColor32(Stripes), RunShapeWidth, RunShapeHeight);
            TRaster32 Expected(std::move(Stripes), RunShapeWidth, RunShapeHeight);
            TColorRenderer Renderer(Color);
            Rasterize(&Filled, Shape.Paths, Filled.Bounds(), Shape.Rule, &Renderer);
            TCoverageRecorder Row(RunShapeWidth, RunShapeHeight);
            Row.Fill(Shape.Paths, Shape.Rule);
            for (int32_t Y = 0; Y < RunShapeHeight; ++Y)
                BlendColorSpan(Expected.GetPixelRow(Y), &Row.Coverage[size_t(Y) * RunShapeWidth], RunShapeWidth,
                               Color & 0x00FFFFFF, ByteProductTable[Color >> 24].data());
            EXPECT_TRUE(Filled.Pixels() == Expected.Pixels());
        }
    }
}

TEST(RasterizerTest, ClipRectanglesBeyondTheImageAreLimitedToIt) {
    TRaster32 Image(20, 20);
    TColorRenderer Renderer(0xFF00FF00);
    Rasterize(&Image, {Rect(-10, -10, 30, 30)}, {-100, -100, 100, 100}, frNonZero, &Renderer);
    for (TColor32 Pixel : Image.Pixels()) ASSERT_EQ(Pixel, 0xFF00FF00u);
}

// Fills another image from inside every span it is given, then records
// the span as usual.
class TNestingRecorder : public TCoverageRecorder {
public:
    using TCoverageRecorder::TCoverageRecorder;
    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override {
        TCoverageRecorder Inner(40, 40);
        Inner.Fill({EllipsePathSteps({1, 3, 37, 39}, 0)}, frNonZero);
        TCoverageRecorder::RenderSpan(X1, X2, Y, Alpha);
    }
};

TEST(RasterizerTest, FillsAfterLargerAndInsideOtherFillsGiveTheSameCoverage) {
    const TPathsD Shape = {EllipsePathSteps({2.5, 1.25, 57.5, 58.75}, 0), Rect(20.5, 20.5, 40.5, 40.5)};
    std::vector<Byte> Fresh;
    // A new thread starts without fragments kept from earlier fills.
    std::thread([&] {
        TCoverageRecorder First(60, 60);
        First.Fill(Shape, frEvenOdd);
        Fresh = First.Coverage;
    }).join();
    ASSERT_NE(Fresh, std::vector<Byte>(Fresh.size(), 0));

    // Smaller, larger, then smaller again than the fragments kept.
    for (int32_t Size : {60, 400, 60}) {
        TCoverageRecorder Other(Size, Size);
        Other.Fill({EllipsePathSteps({0, 0, double(Size), double(Size)}, 0)}, frNonZero);
        ASSERT_EQ(Other.At(Size / 2, Size / 2), 255);
        TCoverageRecorder Again(60, 60);
        Again.Fill(Shape, frEvenOdd);
        EXPECT_EQ(Again.Coverage, Fresh) << "after a fill of " << Size;
    }

    TNestingRecorder Nesting(60, 60);
    Nesting.Fill(Shape, frEvenOdd);
    EXPECT_EQ(Nesting.Coverage, Fresh);
}

}  // namespace
