// Blocks of small parsed pages painted through the document into a DIB and
// probed: background fill, overflow clipping, borders, hidden blocks and
// relative offsets.
#include <gtest/gtest.h>

#include <vector>

#include "frame/Graphics.h"
#include "tests/html/BlockPages.h"

namespace {

constexpr TColor Paper = clWhite, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Black = 0x000000;

struct TProbe {
    int32_t X, Y;
    TColor Color;
};

struct TDrawCase {
    const char* Name;
    const wchar_t* Html;
    std::vector<TProbe> Probes;
};

// Pages 200 wide, drawn at scroll position 0 into 200 x 100 of paper.
const TDrawCase DrawCases[] = {
    {"the padding box takes the background, margins stay paper",
     L"<body style='margin:0'><div style='background:#ff0000;height:20px;margin:5px 10px;padding:3px'></div>",
     {{10, 5, Red}, {189, 30, Red}, {9, 5, Paper}, {10, 4, Paper}, {190, 30, Paper}, {10, 31, Paper}}},
    {"overflow hidden cuts the content at the content box",
     L"<body style='margin:0'><div style='overflow:hidden;height:20px;background:#0000ff'>"
     L"<div style='height:50px;background:#00ff00'></div></div>",
     {{5, 10, Green}, {5, 19, Green}, {5, 20, Paper}, {5, 40, Paper}}},
    {"without it the content overflows",
     L"<body style='margin:0'><div style='height:20px;background:#0000ff'>"
     L"<div style='height:50px;background:#00ff00'></div></div>",
     {{5, 10, Green}, {5, 40, Green}, {5, 50, Paper}}},
    {"children draw over their block's background; a later sibling over an earlier one",
     L"<body style='margin:0'><div style='height:30px;background:#0000ff;padding:4px'>"
     L"<div style='height:10px;background:#00ff00'></div></div>",
     {{2, 2, Blue}, {10, 10, Green}, {10, 30, Blue}}},
    {"a solid border around the padding box",
     L"<body style='margin:0'><div style='height:10px;border:solid 2px #000000;background:#ff0000'></div>",
     {{0, 0, Black}, {1, 1, Black}, {199, 13, Black}, {2, 2, Red}, {100, 11, Red}, {100, 14, Paper}}},
    {"a hidden block draws nothing",
     L"<body style='margin:0'><div style='height:20px;background:#ff0000;visibility:hidden'></div>",
     {{10, 10, Paper}}},
    {"relative top 15 moves the background down",
     L"<body style='margin:0'><div style='position:relative;top:15px;height:10px;background:#ff0000'></div>",
     {{10, 5, Paper}, {10, 15, Red}, {10, 24, Red}, {10, 25, Paper}}},
    {"z-order: the higher z-index paints last, whatever the document order",
     L"<body style='margin:0'><div style='position:relative;height:100px'>"
     L"<div style='position:absolute;left:0;top:0;width:50px;height:50px;background:#ff0000;z-index:2'></div>"
     L"<div style='position:absolute;left:20px;top:20px;width:50px;height:50px;background:#00ff00'></div></div>",
     {{25, 25, Red}, {60, 60, Green}}},
};

class BlockDrawing : public testing::Test, protected TBlockPage {
protected:
    TBitmap Bitmap{200, 100};
};

TEST_F(BlockDrawing, PaintedPages) {
    for (const TDrawCase& Case : DrawCases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, 200);
        TCanvas* Canvas = Bitmap.Canvas();
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(Paper);
        Canvas->FillRect({0, 0, 200, 100});
        Document.Draw(Canvas, {0, 0, 200, 100}, 200, 0, 0, 0, 0);
        for (const TProbe& P : Case.Probes) EXPECT_EQ(Canvas->Pixels(P.X, P.Y), P.Color) << P.X << "," << P.Y;
    }
}

}  // namespace
