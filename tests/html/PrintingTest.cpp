// Where a document goes on printed paper: margins, scale, pages side by
// side and the width ratio of a preview.
#include "html/viewer/Printing.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

// A4 at 600 dots per inch as the PostScript driver reports it.
constexpr TPrinterMetrics A4At600{600, 600, 4958, 7016, 4658, 6716, 150, 150};

// SPPI, LeftP, WidthP, TopP, HeightP, LeftD, WidthD, PageWD, TopD, HeightD, PageHD.
using TGeometryFigures = std::array<int32_t, 11>;

// Lists the figures in the order of TGeometryFigures, so that one comparison covers all eleven; a
// new order here means reordering the expected rows below.
TGeometryFigures FiguresOf(const TPrintGeometry& G) {
    return {G.SPPI, G.LeftP, G.WidthP, G.TopP, G.HeightP, G.LeftD, G.WidthD, G.PageWD, G.TopD, G.HeightD, G.PageHD};
}

TEST(PrintGeometryTest, MarginsScaleAndResolutionPlaceTheDocument) {
    const struct {
        const char* Name;
        TPrinterMetrics Metrics;
        TPrintMargins Margins;
        int32_t ScreenPPI;
        double Scale;
        // Document figures are printer pixels times SPPI over the printer's resolution, truncated
        // toward zero: 4014 x 96 / 600 = 642.24 gives 642, and -32 x 96 / 600 = -5.12 gives -5.
        // The page's own size comes from the printable area, 4658 giving 745, so margins leave it
        // alone.
        TGeometryFigures Expected;
    } Cases[] = {
        // 2 cm is Trunc(2 / 2.54 x 600) = 472 printer pixels from the paper's edge, 322 from the printable area's.
        {"2 cm margins", A4At600, {2, 2, 2, 2}, 96, 1.0, {96, 322, 4014, 322, 6072, 51, 642, 745, 51, 971, 1074}},
        {"scale 2", A4At600, {2, 2, 2, 2}, 96, 2.0, {192, 322, 4014, 322, 6072, 103, 1284, 1490, 103, 1943, 2149}},
        {"scale 1.5 on a 120 dpi screen", A4At600, {2, 2, 2, 2}, 120, 1.5,
         {180, 322, 4014, 322, 6072, 96, 1204, 1397, 96, 1821, 2014}},
        {"no margins: the paper's edges", A4At600, {0, 0, 0, 0}, 96, 1.0,
         {96, -150, 4958, -150, 7016, -24, 793, 745, -24, 1122, 1074}},
        {"other resolutions across and down", {300, 600, 2480, 7016, 2330, 6716, 75, 150}, {1, 3, 0.5, 1.5}, 96, 1.0,
         {96, 43, 2008, -32, 6544, 13, 642, 745, -5, 1047, 1074}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPrintGeometry G;
        ASSERT_TRUE(ComputePrintGeometry(Case.Metrics, Case.Margins, Case.ScreenPPI, Case.Scale, G));
        EXPECT_EQ(FiguresOf(G), Case.Expected);
    }
    EXPECT_EQ(CentimetresToPixels(2, 600), 472);
}

// Each margin is truncated to pixels before the room is measured: 10.4986 cm is 2479.98, so 2479,
// and two of them use up exactly the paper's 4958. A width of zero is refused like a negative one.
TEST(PrintGeometryTest, NoRoomOrNoResolutionGivesNoGeometry) {
    // A negative margin widens the content, so this case cannot fail for lack of room; the pixel
    // figure itself lies far outside int32_t.
    const double Huge = std::numeric_limits<double>::max();
    const struct {
        const char* Name;
        TPrinterMetrics Metrics;
        TPrintMargins Margins;
        double Scale;
    } Cases[] = {
        {"margins wider than the paper", A4At600, {11, 11, 2, 2}, 1.0},
        {"margins taller than the paper", A4At600, {2, 2, 15, 15}, 1.0},
        {"margins meeting exactly", A4At600, {10.4986, 10.4986, 2, 2}, 1.0},
        {"no pixels per inch across", {0, 600, 4958, 7016, 4658, 6716, 150, 150}, {2, 2, 2, 2}, 1.0},
        {"no pixels per inch down", {600, 0, 4958, 7016, 4658, 6716, 150, 150}, {2, 2, 2, 2}, 1.0},
        {"a scale of nothing", A4At600, {2, 2, 2, 2}, 0.0},
        {"margins beyond any number", A4At600, {-Huge, -Huge, 2, 2}, 1.0},
        {"a resolution that overflows the document's width", {1, 1, 2000000000, 7016, 2000000000, 6716, 0, 0},
         {0, 0, 0, 0}, 1.0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPrintGeometry G;
        EXPECT_FALSE(ComputePrintGeometry(Case.Metrics, Case.Margins, 96, Case.Scale, G));
    }
}

TEST(PrintGeometryTest, AMovedTopMarginStartsTheContentLower) {
    TPrintGeometry G;
    ASSERT_TRUE(ComputePrintGeometry(A4At600, {2, 2, 2, 2}, 96, 1.0, G));
    // 1 cm is Trunc(236.22) = 236 printer pixels, and 236 x 96 / 600 = 37.76 gives 37 document
    // pixels. The heights lose what the tops gain, which keeps the bottom edge in place.
    MoveTopMargin(G, 1.0, 600);
    EXPECT_EQ(G.TopP, 322 + 236);
    EXPECT_EQ(G.HeightP, 6072 - 236);
    EXPECT_EQ(G.TopD, 51 + 37);
    EXPECT_EQ(G.HeightD, 971 - 37);
    EXPECT_EQ(G.PageArea(642).left, 51 + 642);
}

// The count is the document's width over the page's, rounded up and held between 1 and the
// maximum: 101 on 100 needs 2, while a width of 0 or a maximum of -3 still gives 1.
TEST(PrintGeometryTest, PagesSideBySideStayWithinOneAndTheMaximum) {
    const struct {
        int32_t ScrollWidth, WidthD, MaxHPages, Expected;
    } Cases[] = {
        {150, 100, 2, 2}, {150, 100, 1, 1}, {100, 100, 2, 1}, {101, 100, 5, 2},
        {150, 100, 0, 1}, {150, 100, -3, 1}, {0, 100, 2, 1}, {2000000000, 1, 3, 3},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.ScrollWidth << " on " << Case.WidthD << " at most "
                                        << Case.MaxHPages);
        EXPECT_EQ(HorizontalPageCount(Case.ScrollWidth, Case.WidthD, Case.MaxHPages), Case.Expected);
    }
}

TEST(PrintGeometryTest, AWiderDocumentRoundsItsRatioToWholeDocumentPixelsPerInch) {
    EXPECT_DOUBLE_EQ(PrintWidthRatio(130, 100, 96), 125.0 / 96);
    // 120.2 document pixels per inch round up to 121.
    EXPECT_DOUBLE_EQ(PrintWidthRatio(1202, 960, 96), 121.0 / 96);
    // A document that fits keeps the plain quotient: rounding 80 / 100 x 96 = 76.8 up to 77 would
    // give 77 / 96 instead of 0.8.
    EXPECT_DOUBLE_EQ(PrintWidthRatio(80, 100, 96), 0.8);
    EXPECT_DOUBLE_EQ(PrintWidthRatio(100, 100, 96), 1.0);
}

}  // namespace
