// The windowed push button painted into a bitmap with PaintTo, as pictures
// of live controls are made for printing.
#include <gtest/gtest.h>

#include <memory>

#include "frame/Buttons.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "tests/support/Gui.h"

namespace {

constexpr TColor Paper = clWhite;

class PaintTo : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Bitmap.Canvas()->Brush()->SetColor(Paper);
        Bitmap.Canvas()->FillRect({0, 0, 160, 100});
    }
    // Counts the pixels of R that are neither paper nor Face.
    int Ink(const TRect& R, TColor Face) {
        int Count = 0;
        for (int Y = R.top; Y < R.bottom; ++Y)
            for (int X = R.left; X < R.right; ++X) {
                const TColor C = PixelColor(Bitmap, X, Y);
                if (C != Paper && C != Face) ++Count;
            }
        return Count;
    }

    std::unique_ptr<TForm> Form;
    TBitmap Bitmap{160, 100};
};

// The button's face fills its box at the offset, its caption leaves ink
// inside, and nothing is drawn outside the box.
TEST_F(PaintTo, ButtonPaintsItsBoxAtTheOffset) {
    auto* Button = new TBitBtn(Form.get());
    Button->SetParent(Form.get());
    Button->SetBounds(5, 5, 80, 24);
    Button->SetCaption(L"Print");
    Button->PaintTo(Bitmap.Canvas()->Handle(), 30, 40);
    const TColor Face = ColorToRGB(clBtnFace);
    EXPECT_EQ(PixelColor(Bitmap, 30 + 8, 40 + 5), Face);
    EXPECT_EQ(PixelColor(Bitmap, 30 + 72, 40 + 18), Face);
    EXPECT_GT(Ink({30 + 20, 40 + 4, 30 + 60, 40 + 20}, Face), 0) << "the caption";
    EXPECT_EQ(Ink({0, 0, 160, 40}, Face), 0) << "above the box";
    EXPECT_EQ(Ink({0, 0, 30, 100}, Face), 0) << "left of it";
    EXPECT_EQ(Ink({110, 0, 160, 100}, Face), 0) << "right of it";
    EXPECT_EQ(Ink({0, 64, 160, 100}, Face), 0) << "below it";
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
    Panel->PaintTo(Bitmap.Canvas()->Handle(), 10, 10);
    const TColor Face = ColorToRGB(clBtnFace);
    EXPECT_EQ(PixelColor(Bitmap, 15, 15), 0x00FFFF);
    EXPECT_EQ(PixelColor(Bitmap, 10 + 45, 10 + 35), Face);
    EXPECT_EQ(PixelColor(Bitmap, 10 + 35, 10 + 35), 0x00FFFF);
    EXPECT_EQ(PixelColor(Bitmap, 5, 5), Paper);
}

}  // namespace
