// The PNG speed button: glyph and caption layout, painting with alpha and the
// disabled look, and the picture it keeps.
#include "controls/PngSpeedButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/PngButtonFunctions.h"
#include "controls/PngImageList.h"
#include "frame/ActnList.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "tests/support/PngFiles.h"
#include "tests/controls/Solids.h"

namespace {

// Checks the button at two levels: LayoutPngButton by the coordinates it returns, and the button
// itself by the pixels it leaves on its parent. The layout tests need no window, just a canvas to
// measure text on. The button tests put a TPngSpeedButton on a coloured panel, change its picture,
// state or action and paint the panel into a bitmap, where the button's pixels are read back. The
// form owns the controls, so the fixture's plain pointers are valid as long as the form lives.
struct TLayoutCase {
    const char* Name;
    TButtonLayout Layout;
    int32_t Margin, Spacing;
    bool Pressed;
    UINT BiDiFlags;
    TPoint Glyph;
};

TEST(LayoutPngButton, PlacesTheGlyphWithoutCaption) {
    // A 16 x 16 picture in a 23 x 22 client.
    const TLayoutCase Cases[] = {
        {"left, spacing dropped", blGlyphLeft, -1, 4, false, 0, {3, 3}},
        {"pressed", blGlyphLeft, -1, 4, true, 0, {4, 4}},
        {"automatic spacing", blGlyphLeft, -1, -1, false, 0, {3, 3}},
        {"right to left", blGlyphLeft, -1, 4, false, DT_RIGHT, {4, 3}},
        {"top", blGlyphTop, -1, 4, false, 0, {4, 3}},
        {"bottom, margin 2", blGlyphBottom, 2, 4, false, 0, {4, 4}},
        {"right, margin 0", blGlyphRight, 0, 4, false, 0, {7, 3}},
    };
    // One pixel is enough: the bitmap only lends its canvas for measuring.
    TBitmap Bitmap(1, 1);
    TPngImage Png;
    Solid(Png, clRed, 255);
    for (const TLayoutCase& C : Cases) {
        TPoint Glyph, Text;
        // Automatic margins centre the glyph. Across, (23 - 16) / 2 is 3.5 and becomes 3 on the
        // left; right to left swaps the sides, leaving 23 - 16 - 3 = 4. Glyphs at the top or
        // bottom round up to x 4. A given margin counts from the glyph's own edge: 22 - 16 - 2 = 4
        // for the bottom, 23 - 16 - 0 = 7 for the right.
        LayoutPngButton(Bitmap.Canvas(), &Png, Rect(0, 0, 23, 22), C.Pressed, false, L"", C.Layout, C.Margin, C.Spacing,
                        Glyph, Text, C.BiDiFlags);
        EXPECT_EQ(Glyph.x, C.Glyph.x) << C.Name;
        EXPECT_EQ(Glyph.y, C.Glyph.y) << C.Name;
    }
}

TEST(LayoutPngButton, PutsTheCaptionBesideTheGlyph) {
    TBitmap Bitmap(1, 1);
    TPngImage Png;
    Solid(Png, clRed, 255);
    // Measured on the same canvas that the layout gets, so the expected places hold for whatever
    // font the system supplies.
    const TSize Text = Bitmap.Canvas()->TextExtent(L"Reload");
    TPoint GlyphPos, TextPos;
    LayoutPngButton(Bitmap.Canvas(), &Png, Rect(10, 20, 110, 50), false, true, L"Reload", blGlyphLeft, 2, 4, GlyphPos,
                    TextPos, 0);
    // Down: one pixel further, from the client's top left.
    EXPECT_EQ(GlyphPos.x, 10 + 2 + 1);
    // The client is 30 high, so the glyph starts (30 - 16 + 1) / 2 = 7 below its top, plus one for
    // the down state: y 28. The added 1 rounds an odd remainder up.
    EXPECT_EQ(GlyphPos.y, 20 + (30 - 16 + 1) / 2 + 1);
    // The caption follows the glyph's already shifted place, 13 + 16 + 4 = 33, so it needs no
    // shift of its own across.
    EXPECT_EQ(TextPos.x, GlyphPos.x + 16 + 4);
    EXPECT_EQ(TextPos.y, 20 + (30 - Text.cy) / 2 + 1);
    // Glyph above the caption, both centred across.
    LayoutPngButton(Bitmap.Canvas(), &Png, Rect(0, 0, 100, 60), false, false, L"Reload", blGlyphTop, -1, 4, GlyphPos,
                    TextPos, 0);
    // With margin -1 the glyph, the spacing of 4 and the caption are centred as one block. A fixed
    // margin would tie the glyph to the edge instead.
    EXPECT_EQ(GlyphPos.y, (60 - (16 + 4 + Text.cy)) / 2);
    EXPECT_EQ(TextPos.y, GlyphPos.y + 16 + 4);
    EXPECT_EQ(TextPos.x, (100 - Text.cx) / 2);
}


class PngSpeedButtonTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 200, 100);
        Panel = new TPanel(Form.get());
        // Without a bevel the panel is one flat colour, so a pixel that differs from PanelColor
        // was painted by a button.
        Panel->SetBevelOuter(bvNone);
        Panel->SetColor(PanelColor);
        Panel->SetBounds(0, 0, 120, 40);
        Panel->SetParent(Form.get());
        Button = new TPngSpeedButton(Form.get());
        Button->SetParent(Panel);
    }

    TColor Paint(int X, int Y) {
        TBitmap Bitmap;
        // Paints the panel rather than the button, because a speed button has no window of its own
        // and draws on its parent. With the button at 0, 0 the coordinates are the same for both.
        PaintClient(*Panel, Bitmap);
        return PixelColor(Bitmap, X, Y);
    }

    std::unique_ptr<TForm> Form;
    TPanel* Panel;
    TPngSpeedButton* Button;
};

TEST_F(PngSpeedButtonTest, WithoutAPicturePaintsAsAPlainSpeedButton) {
    auto* Plain = new TSpeedButton(Form.get());
    Plain->SetParent(Panel);
    // Same size and caption as the PNG button but 60 pixels to the right, so x on one button
    // corresponds to x + 60 on the other.
    Plain->SetBounds(60, 0, 50, 22);
    Button->SetBounds(0, 0, 50, 22);
    for (TSpeedButton* B : {static_cast<TSpeedButton*>(Button), Plain}) B->SetCaption(L"Go");
    TBitmap Bitmap;
    PaintClient(*Panel, Bitmap);
    for (int Y = 0; Y < 22; ++Y)
        for (int X = 0; X < 50; ++X)
            ASSERT_EQ(PixelColor(Bitmap, X, Y), PixelColor(Bitmap, X + 60, Y)) << X << "," << Y;
}

TEST_F(PngSpeedButtonTest, PaintsThePictureWithAlphaAndTheDisabledLook) {
    // A flat button paints no face while idle, so the panel colour shows beside the picture and
    // through its faded pixels.
    Button->SetFlat(true);
    Button->SetBounds(0, 0, 23, 22);
    TPngImage Png;
    Solid(Png, clRed, 255);
    Button->SetPngImage(&Png);
    // Setting the picture also gives the inherited Glyph its size, which code that knows only
    // TSpeedButton can read.
    EXPECT_EQ(Button->Glyph()->Width(), 16);
    EXPECT_EQ(Paint(10, 10), clRed);  // glyph at (3, 3)
    EXPECT_EQ(Paint(1, 10), PanelColor);
    Button->SetEnabled(false);
    EXPECT_TRUE(SameColor(Paint(10, 10), Blend(clRed, PanelColor, 128))) << std::hex << Paint(10, 10);
    Button->SetPngOptions({});
    EXPECT_EQ(Paint(10, 10), clRed);
}

TEST_F(PngSpeedButtonTest, DropsTheGammaChunkOfColourPictures) {
    const TBytes Gamma = {0, 0, 0xB1, 0x8F};
    const struct {
        Byte Type;
        TBytes Row;
        bool Kept;
    } Cases[] = {{COLOR_RGB, {0, 1, 2, 3}, false}, {COLOR_GRAYSCALE, {0, 1}, true}};
    for (const auto& C : Cases) {
        TPngImage Png;
        // The colour picture must lose its gAMA chunk and the grey one keep it. In both rows the
        // first byte is the filter type and the samples follow.
        Load(Png, MakePng({Ihdr(1, 1, 8, C.Type), {"gAMA", Gamma}, Idat(C.Row), Iend}));
        Button->SetPngImage(&Png);
        EXPECT_EQ(Button->PngImage()->FindChunk("gAMA") != nullptr, C.Kept) << int(C.Type);
        // The caller's picture still has its chunk, so it was removed from the button's own copy.
        EXPECT_NE(Png.FindChunk("gAMA"), nullptr);
    }
    // A null picture empties both the PNG picture and the inherited glyph, so no old size is left
    // for the layout.
    Button->SetPngImage(nullptr);
    EXPECT_TRUE(Button->PngImage()->Empty());
    EXPECT_EQ(Button->Glyph()->Width(), 0);
}

TEST_F(PngSpeedButtonTest, TakesThePictureFromTheLinkedActionUntilOneIsAssigned) {
    auto* Images = new TPngImageList(Form.get());
    TPngImage Red, Blue;
    Solid(Red, clRed, 255);
    Solid(Blue, clBlue, 255);
    Images->AddPng(&Red);
    Images->AddPng(&Blue);
    auto* Actions = new TActionList(Form.get());
    Actions->SetImages(Images);
    auto* Action = new TAction(Form.get());
    Action->SetActionList(Actions);
    Button->SetBounds(0, 0, 23, 22);

    // The list holds indexes 0 and 1, so 2 is the first one past its end.
    Action->SetImageIndex(2);  // no such image: the picture stays empty
    Button->SetAction(Action);
    EXPECT_TRUE(Button->PngImage()->Empty());

    Action->SetImageIndex(1);
    EXPECT_EQ(Paint(10, 10), clBlue);
    EXPECT_EQ(Button->Glyph()->Width(), 16);
    Action->SetImageIndex(0);  // a picture from the action follows it
    EXPECT_EQ(Paint(10, 10), clRed);

    Button->SetPngImage(&Blue);  // one of its own is kept
    // The action already stands at 0, so it goes to 1 and back to cause two real changes. Ending
    // on the red image makes the check below decisive, since index 1 is blue like the button's own
    // picture.
    Action->SetImageIndex(1);
    Action->SetImageIndex(0);
    EXPECT_EQ(Paint(10, 10), clBlue);
}

}  // namespace
