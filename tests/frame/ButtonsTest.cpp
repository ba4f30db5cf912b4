// The windowed push button painted into a bitmap with PaintTo, as pictures
// of live controls are made for printing.
#include <gtest/gtest.h>

#include <memory>

#include "frame/Buttons.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "tests/support/Gui.h"

namespace {

// Not a colour a button is drawn in: what PaintTo leaves alone stays so.
constexpr TColor Paper = 0x00FF00;

class PaintTo : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Bitmap.Canvas()->Brush()->SetColor(Paper);
        Bitmap.Canvas()->FillRect({0, 0, 160, 100});
    }
    int Painted(const TRect& R) {
        return CountPixels(Bitmap, R, [](TColor C) { return C != Paper; });
    }
    int Dark(const TRect& R) { return CountPixels(Bitmap, R, IsDark); }

    std::unique_ptr<TForm> Form;
    TBitmap Bitmap{160, 100};
};

// The button's face fills its box at the offset, its caption leaves dark
// ink inside, and nothing is drawn outside the box.
TEST_F(PaintTo, ButtonPaintsItsBoxAtTheOffset) {
    auto* Button = new TBitBtn(Form.get());
    Button->SetParent(Form.get());
    Button->SetBounds(5, 5, 80, 24);
    Button->SetCaption(L"Print");
    Button->PaintTo(Bitmap.Canvas()->Handle(), 30, 40);
    const TRect Box{30, 40, 110, 64};
    EXPECT_EQ(Painted(Box), 80 * 24) << "the face";
    EXPECT_GT(Dark({30 + 20, 40 + 4, 30 + 60, 40 + 20}), 0) << "the caption";
    EXPECT_EQ(Dark({Box.left, Box.top, Box.left + 15, Box.bottom}), 0) << "left of the caption";
    EXPECT_EQ(Painted({0, 0, 160, 40}), 0) << "above the box";
    EXPECT_EQ(Painted({0, 0, 30, 100}), 0) << "left of it";
    EXPECT_EQ(Painted({110, 0, 160, 100}), 0) << "right of it";
    EXPECT_EQ(Painted({0, 64, 160, 100}), 0) << "below it";
}

// A panel paints itself and the button inside it where the button lies in it.
TEST_F(PaintTo, ChildControlsAtTheirPlaces) {
    auto* Panel = new TPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(0, 0, 120, 80);
    Panel->SetBevelOuter(bvNone);
    Panel->SetColor(0x00FFFF);
    auto* Button = new TBitBtn(Form.get());
    Button->SetParent(Panel);
    Button->SetBounds(40, 30, 60, 24);
    Button->SetCaption(L"In");
    Panel->PaintTo(Bitmap.Canvas()->Handle(), 10, 10);
    EXPECT_EQ(PixelColor(Bitmap, 15, 15), 0x00FFFF);
    EXPECT_EQ(PixelColor(Bitmap, 10 + 35, 10 + 35), 0x00FFFF);
    EXPECT_EQ(CountPixels(Bitmap, {50, 40, 110, 64}, [](TColor C) { return C == 0x00FFFF || C == Paper; }), 0)
        << "the button";
    EXPECT_GT(Dark({50, 40, 110, 64}), 0) << "its caption";
    EXPECT_EQ(PixelColor(Bitmap, 5, 5), Paper);
}

}  // namespace

namespace {

// A caption is laid out by its size in the font it is drawn with, which the
// painting hands to the canvas just before: not by the font the DC held.
TEST(ButtonLayout, MeasuresTheCaptionInTheCanvasFont) {
    TBitmap Bitmap(300, 100);
    TCanvas* Canvas = Bitmap.Canvas();
    TFont Large;
    Large.SetName(L"Tahoma");
    Large.SetHeight(-40);
    Canvas->SetFont(&Large);
    TPoint GlyphPos{}, TextPos{};
    TSize TextSize{};
    CalcButtonLayout(Canvas, {0, 0, 300, 100}, false, L"Windows Tree", blGlyphLeft, -1, 4, {0, 0}, 0, GlyphPos,
                     TextPos, TextSize);
    EXPECT_EQ(TextSize.cx, Canvas->TextWidth(L"Windows Tree"));
    EXPECT_EQ(TextSize.cy, Canvas->TextHeight(L"Windows Tree"));
}

}  // namespace
