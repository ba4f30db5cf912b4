// Tables of small parsed pages painted through the document into a DIB and
// probed: cell backgrounds and borders, spacing, empty cells, and what a
// point over a drawn table finds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/Graphics.h"
#include "html/layout/Tables.h"
#include "tests/html/BlockPages.h"
#include "tests/html/PaintedColors.h"

namespace {

// Lays out small tables at a width of 200, paints them into the fixture's bitmap, then either
// reads single pixels or asks the document what lies at a point. Each page must be laid out and
// painted before it is probed. Margins of 0 and cells of fixed size let the expected coordinates
// be worked out by hand from spacing, borders and spans.
class TableDrawing : public testing::Test, protected TPaintedBlockPage {};

const wchar_t* const Cell20 = L"<div style='width:20px;height:20px'></div>";

TEST_F(TableDrawing, PaintedTables) {
    const struct {
        const char* Name;
        String Html;
        std::vector<TProbe> Probes;
    } Cases[] = {
        {"a cell's background fills its box after the spacing",
         String(L"<body style='margin:0'><table cellspacing=4 cellpadding=0><tr><td bgcolor=#ff0000>") + Cell20 +
             L"<td bgcolor=#00ff00>" + Cell20 + L"</table>",
         {{3, 10, Paper},
          {4, 4, Red},
          {23, 23, Red},
          {24, 10, Paper},
          {28, 10, Green},
          {47, 23, Green},
          {48, 10, Paper},
          {10, 24, Paper}}},
        {"a style-less cell in BORDER=2 keeps a 1-pixel ring inside the table's border",
         String(L"<body style='margin:0'><table border=2 frame=void rules=none cellspacing=0 cellpadding=0>"
                L"<tr><td bgcolor=#ff0000>") +
             Cell20 + L"</table>",
         {{2, 10, Paper}, {3, 10, Red}, {22, 10, Red}, {23, 10, Paper}, {10, 2, Paper}, {10, 3, Red}}},
        {"empty-cells:hide paints the background but no border",
         L"<body style='margin:0'><table border=2 frame=void cellspacing=0 cellpadding=0 bordercolor=#000000>"
         L"<tr><td style='width:20px;height:20px;background:#ff0000;empty-cells:hide'></td></tr></table>",
         {{2, 10, Red}, {10, 2, Red}, {10, 10, Red}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, 200);
        Paint();
        // This local hides the fixture's Canvas member; the pixels are read from the bitmap that
        // was painted.
        TCanvas* Canvas = Bitmap.Canvas();
        for (const TProbe& P : Case.Probes) EXPECT_EQ(Canvas->Pixels(P.X, P.Y), P.Color) << P.X << "," << P.Y;
    }
}

// A cell spanning two columns and two rows is found anywhere in its area,
// the cells beside it only in theirs.
TEST_F(TableDrawing, APointInASpannedAreaFindsTheSpanningCell) {
    // Three columns and rows of 20 pixels: Big covers 0 to 39 both ways, A and B the third column
    // beside it, and C, D and E the row below. The point (35, 30) lies in the second column and
    // row, away from the cell's origin.
    LayOut(String(L"<body style='margin:0'><table id=t cellspacing=0 cellpadding=0><tr><td colspan=2 rowspan=2 "
                  L"title=Big>") +
               L"<td title=A>" + Cell20 + L"<tr><td title=B>" + Cell20 + L"<tr><td title=C>" + Cell20 +
               L"<td title=D>" + Cell20 + L"<td title=E>" + Cell20 + L"</table>",
           200);
    Paint();
    const struct {
        int32_t X, Y;
        const wchar_t* Title;
    } Cases[] = {{5, 5, L"Big"}, {35, 30, L"Big"}, {45, 5, L"A"}, {45, 30, L"B"}, {5, 45, L"C"}, {30, 45, L"D"}};
    for (const auto& Case : Cases) {
        TUrlTarget* Target = nullptr;
        TIDObject* Control = nullptr;
        String Title;
        Document.GetURL(Canvas.get(), Case.X, Case.Y, Target, Control, Title);
        // GetURL hands the target over to the caller, so it is owned here although only the title
        // is checked.
        std::unique_ptr<TUrlTarget> Owned(Target);
        EXPECT_EQ(Title, Case.Title) << Case.X << "," << Case.Y;
    }
}

}  // namespace
