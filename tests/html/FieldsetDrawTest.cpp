// Fieldsets painted through the document into a DIB and probed: the top
// border interrupted behind the legend, and the clip region whole again for
// what is drawn after the fieldset.
#include <gtest/gtest.h>

#include "frame/Graphics.h"
#include "tests/html/BlockPages.h"
#include "tests/html/PaintedColors.h"

namespace {

constexpr TColor Border = 0xB2ACA5;

class FieldsetDrawing : public testing::Test, protected TPaintedBlockPage {
protected:
    TFieldsetBlock& Fieldset() { return dynamic_cast<TFieldsetBlock&>(Block(L"f")); }
    TColor Pixel(int32_t X, int32_t Y) { return Bitmap.Canvas()->Pixels(X, Y); }

    // Where the legend's text starts and ends, and the row of the top border.
    void MeasureLegend() {
        const ThtMarginArray& MA = Fieldset().MargArray;
        LegendLeft = MA[MarginLeft] + MA[BorderLeftWidth] + MA[PaddingLeft];
        LegendRight = LegendLeft + Fieldset().Legend()->TextWidth;
        BorderRow = MA[MarginTop];
        ASSERT_GT(Fieldset().Legend()->TextWidth, 8);
        ASSERT_LT(BorderRow, Fieldset().Legend()->CellHeight);
    }

    int32_t LegendLeft = 0, LegendRight = 0, BorderRow = 0;
};

// A legend of blanks leaves no ink of its own where the border would run.
constexpr const wchar_t* BlankLegend = L"<legend>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</legend>";

TEST_F(FieldsetDrawing, TopBorderStopsTwoPixelsAroundTheLegend) {
    Show(String(L"<body style='margin:0'><fieldset id=f>") + BlankLegend + L"x</fieldset>");
    MeasureLegend();
    EXPECT_EQ(Pixel(LegendLeft - 3, BorderRow), Border);
    EXPECT_EQ(Pixel(LegendLeft - 2, BorderRow), Paper);
    EXPECT_EQ(Pixel((LegendLeft + LegendRight) / 2, BorderRow), Paper);
    EXPECT_EQ(Pixel(LegendRight + 1, BorderRow), Paper);
    EXPECT_EQ(Pixel(LegendRight + 2, BorderRow), Border);
    EXPECT_EQ(Pixel(0, BorderRow + 5), Border);  // the left border below the top one
}

TEST_F(FieldsetDrawing, BackgroundLeavesTheLegendAlone) {
    Show(String(L"<body style='margin:0'><fieldset id=f style='background:#ff0000'>") + BlankLegend +
         L"x</fieldset>");
    MeasureLegend();
    const int32_t Below = BorderRow + 2;
    ASSERT_LT(Below, Fieldset().Legend()->CellHeight);
    EXPECT_EQ(Pixel((LegendLeft + LegendRight) / 2, Below), Paper);
    EXPECT_EQ(Pixel(LegendRight + 4, Below), Red);
}

// A block placed over the legend is drawn after the fieldset: nothing of
// it may be cut out where the legend is.
TEST_F(FieldsetDrawing, WhatIsDrawnAfterCoversTheLegend) {
    Show(String(L"<body style='margin:0'><fieldset id=f>") + BlankLegend +
         L"x</fieldset><div style='position:absolute;left:0;top:0;width:200px;height:30px;background:#ff0000;"
         L"z-index:1'></div>");
    MeasureLegend();
    for (int32_t X : {LegendLeft - 2, (LegendLeft + LegendRight) / 2, LegendRight + 1})
        EXPECT_EQ(Pixel(X, BorderRow), Red) << X;
}

TEST_F(FieldsetDrawing, ThePaintAfterAFieldsetIsNotClipped) {
    Show(String(L"<body style='margin:0'><fieldset id=f>") + BlankLegend + L"x</fieldset>");
    MeasureLegend();
    TCanvas* Canvas = Bitmap.Canvas();
    Canvas->Brush()->SetColor(Red);
    Canvas->FillRect({0, 0, 200, 100});
    EXPECT_EQ(Pixel((LegendLeft + LegendRight) / 2, BorderRow), Red);
}

TEST_F(FieldsetDrawing, DisplayNoneDrawsNothing) {
    Show(L"<body style='margin:0'><fieldset id=f style='display:none;background:#ff0000'><legend>Legend</legend>"
         L"text</fieldset>");
    for (int32_t Y : {0, 5, 10, 20, 40})
        for (int32_t X : {0, 10, 50, 100}) EXPECT_EQ(Pixel(X, Y), Paper) << X << "," << Y;
}

}  // namespace
