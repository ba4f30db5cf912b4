// Caption drawing: accelerator marks, rotated lines, glow copies and the
// layout of a caption with its glyphs.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "skins/Skins.h"

namespace {

// A white bitmap whose canvas draws black text in a TrueType face.
std::unique_ptr<TBitmap> TextBitmap(int Width, int Height) {
    // Callers get sole ownership of the bitmap. The canvas pointers that tests take from it are
    // good only while the bitmap lives, so each test keeps the bitmap in a local.
    auto Bitmap = WhiteBitmap(Width, Height);
    TFont* Font = Bitmap->Canvas()->Font();
    Font->SetName(L"Arial");
    // A negative height asks Windows for the height of the characters without internal leading; a
    // positive one would mean the whole cell.
    Font->SetHeight(-16);
    Font->SetColor(clBlack);
    return Bitmap;
}

// Only an exact match counts, each comparison adding 0 or 1, so a pixel that smoothing has blended
// with the background is left out.
int CountPixels(const TBitmap& Bitmap, TColor Color) {
    int Count = 0;
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X) Count += PixelColor(Bitmap, X, Y) == Color;
    return Count;
}

// A doubled mark stands for one literal ampersand, and a single one goes, even at the end of the
// text. The row of three marks must give two back; pairing from the left and dropping the last one
// would leave only one.
TEST(SkinText, AcceleratorMarksAreStripped) {
    const struct {
        const wchar_t *Text, *Expected;
    } Cases[] = {
        {L"&&x", L"&x"}, {L"a&", L"a"}, {L"&&&", L"&&"}, {L"&Save", L"Save"}, {L"", L""}, {L"S&a&ve", L"Save"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(StripAccelerators(Case.Text), Case.Expected) << "from " << Case.Text;
}

// The last argument says whether marks are read as marks. With true, "&Save" is as wide as "Save";
// with false the ampersand is measured like another character, so the text must come out wider.
TEST(SkinText, MeasuringAnAcceleratorCaptionLeavesTheMarkOut) {
    auto Bitmap = TextBitmap(8, 8);
    HDC DC = Bitmap->Canvas()->TextHandle();
    EXPECT_EQ(MeasureText(DC, L"&Save", true).cx, MeasureText(DC, L"Save", false).cx);
    EXPECT_GT(MeasureText(DC, L"&Save", false).cx, MeasureText(DC, L"Save", false).cx);
}

TEST(SkinText, RotatedMeasuringSwapsWidthAndHeight) {
    auto Bitmap = TextBitmap(8, 8);
    HDC DC = Bitmap->Canvas()->TextHandle();
    const TSize Size = MeasureText(DC, L"Save", false);
    for (TSpTextRotationAngle Angle : {tra90, tra270}) {
        TRect R = Rect(10, 20, 100, 200);
        // With DT_CALCRECT the rectangle is an output. Its top left corner stays, and the line's
        // height becomes the width and its length the height: a 35 x 18 text at 10, 20 gives 10,
        // 20, 28, 55. The result is the line's height, and the mark adds no length.
        EXPECT_EQ(DrawRotatedText(DC, L"&Save", R, DT_CALCRECT, Angle), Size.cy);
        EXPECT_TRUE(SameRect(R, Rect(10, 20, 10 + Size.cy, 20 + Size.cx)));
    }
    EXPECT_TRUE(NothingPainted(*Bitmap));
}

TEST(SkinText, RotatedTextTooLongForItsRectangleEndsInAnEllipsis) {
    auto Bitmap = TextBitmap(8, 8);
    HDC DC = Bitmap->Canvas()->TextHandle();
    // Turned text runs down the rectangle, so the height of 2 is the limit here, not the width of
    // 30. Even with no room at all, the first letter and the dots stay.
    TRect R = Rect(0, 0, 30, 2);
    DrawRotatedText(DC, L"Several", R, DT_CALCRECT | DT_END_ELLIPSIS, tra270);
    EXPECT_EQ(RectHeight(R), MeasureText(DC, L"S...", false).cx);

    // An exact fit must count as fitting. The height is set to just what "Sev..." needs, and the
    // measured length must use all of it, neither dropping a letter more nor running over.
    const int32_t Room = MeasureText(DC, L"Sev...", false).cx;
    R = Rect(0, 0, 30, Room);
    DrawRotatedText(DC, L"Several", R, DT_CALCRECT | DT_END_ELLIPSIS, tra270);
    EXPECT_EQ(RectHeight(R), Room);
}

TEST(SkinText, RotatedAcceleratorIsUnderlinedUnlessHidden) {
    auto Shown = TextBitmap(40, 80), Hidden = TextBitmap(40, 80);
    for (auto* Bitmap : {Shown.get(), Hidden.get()}) {
        TRect R = Rect(0, 0, 40, 80);
        // Both bitmaps get the same text, rectangle and angle. DT_HIDEPREFIX is the only thing
        // that varies, so a pixel that differs can come only from the underline.
        DrawRotatedText(Bitmap->Canvas()->TextHandle(), L"&Save", R, Bitmap == Hidden.get() ? DT_HIDEPREFIX : 0,
                        tra270);
    }
    // The underline is the only difference: one column of black pixels.
    int Different = 0;
    // The box starts inside out, so the first differing pixel sets all four sides: one at 7, 12
    // gives 7, 12, 8, 13. Right and bottom lie one past the last pixel, which makes RectWidth a
    // count of columns.
    TRect Where = {40, 80, 0, 0};
    for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X < 40; ++X)
            if (PixelColor(*Shown, X, Y) != PixelColor(*Hidden, X, Y)) {
                ++Different;
                Where = {std::min<LONG>(Where.left, X), std::min<LONG>(Where.top, Y), std::max<LONG>(Where.right, X + 1),
                         std::max<LONG>(Where.bottom, Y + 1)};
            }
    EXPECT_GT(Different, 3);
    EXPECT_EQ(RectWidth(Where), 1);
    // Guards against a hidden-prefix call that draws nothing: there must be black text in that
    // bitmap too.
    EXPECT_GT(CountPixels(*Hidden, clBlack), 0);
}

TEST(SkinText, GlowCopyGoesUnderTheTextAtItsOffset) {
    auto Bitmap = TextBitmap(60, 30);
    TRect R = Rect(5, 5, 60, 30);
    // One red copy goes one pixel right and down, then the black text over it. Moving the bounds
    // of the black pixels by 1, 1 must therefore give the bounds of the red ones.
    DrawSkinText(Bitmap->Canvas(), L"Hi", R, DT_SINGLELINE | DT_NOCLIP, gldBottomRight, clRed, tra0);
    TRect Glow = PaintedBounds(*Bitmap, [](TColor C) { return C == clRed; });
    TRect Text = PaintedBounds(*Bitmap, [](TColor C) { return C == clBlack; });
    OffsetRect(&Text, 1, 1);
    EXPECT_TRUE(SameRect(Glow, Text));
    // Drawing the glow must leave no trace on the canvas: the font is black again, as TextBitmap
    // set it, and the brush solid. Otherwise the caller's next text would come out in the glow
    // colour.
    EXPECT_EQ(Bitmap->Canvas()->Font()->Color(), clBlack);
    EXPECT_EQ(Bitmap->Canvas()->Brush()->Style(), bsSolid);

    auto Measured = TextBitmap(60, 30);
    R = Rect(0, 0, 1, 1);
    // Asking for a glow on every side must not turn measuring into painting.
    EXPECT_GT(DrawSkinText(Measured->Canvas(), L"Hi", R, DT_CALCRECT, gldAll, clRed, tra0), 0);
    EXPECT_TRUE(NothingPainted(*Measured));
}

TEST(SkinText, ItalicMeasuringLeavesRoomForTheSlant) {
    auto Bitmap = TextBitmap(8, 8);
    TCanvas* Canvas = Bitmap->Canvas();
    TRect Upright = Rect(0, 0, 1, 1);
    DrawSkinText(Canvas, L"Slant", Upright, DT_CALCRECT, gldNone, 0, tra0);
    Canvas->Font()->SetStyle({fsItalic});
    TRect Italic = Rect(0, 0, 1, 1);
    DrawSkinText(Canvas, L"Slant", Italic, DT_CALCRECT, gldNone, 0, tra0);
    TRect Plain = Rect(0, 0, 1, 1);
    // Measured by the system with the same italic font, since the style was set before. What
    // DrawSkinText adds to this is the room for the slant. The divisions drop their remainders: a
    // size of 12 adds 12 / 8 * 2 + 1 = 3 pixels.
    DrawTextW(Canvas->TextHandle(), L"Slant", -1, &Plain, DT_CALCRECT);
    EXPECT_EQ(Italic.right, Plain.right + Canvas->Font()->Size() / 8 * 2 + 1);
    EXPECT_GT(Upright.right, 0);
}

// ---- Caption and glyph layout ------------------------------------------------------

class CaptionLayout : public testing::Test {
protected:
    // Measures with the same canvas and DT_SINGLELINE as the layouts do, so the expected positions
    // hold for whatever font the system supplies. As the rectangle starts at 0, 0, its right and
    // bottom are the width and height.
    TSize CaptionSize(const String& Caption) {
        TRect T = Rect(0, 0, 1, 1);
        DrawSkinText(Canvas, Caption, T, DT_SINGLELINE | DT_CALCRECT, gldNone, 0, tra0);
        return {T.right, T.bottom};
    }

    // Must stay declared before Canvas: members are initialised in this order, and Canvas is taken
    // from the finished bitmap.
    std::unique_ptr<TBitmap> Bitmap = TextBitmap(8, 8);
    TCanvas* Canvas = Bitmap->Canvas();
    TRect CaptionRect, GlyphRect, RightGlyphRect;
};

TEST_F(CaptionLayout, GlyphAboveACaptionIsCentredAndPushesTheCaptionDown) {
    const TSize C = CaptionSize(L"Caption");
    const int32_t H =
        LayoutCaptionAndGlyphs(Canvas, Rect(0, 0, 100, 50), L"Caption", taLeftJustify, DT_SINGLELINE, {16, 16},
                               {0, 0}, ghlGlyphTop, false, 96, CaptionRect, GlyphRect, RightGlyphRect, false);
    EXPECT_EQ(H, C.cy);
    // Glyph, one pixel of gap and caption are centred as one block. With a caption 18 high the
    // block is 35, so the glyph starts at (50 - 35) / 2 = 7 and the caption at 16 + 8 = 24, one
    // pixel below the glyph's end at 23. The result is the caption's height alone.
    EXPECT_TRUE(SameRect(GlyphRect, Bounds(42, (50 - (17 + C.cy)) / 2, 16, 16)));
    EXPECT_TRUE(SameRect(CaptionRect, Bounds(0, (50 - C.cy) / 2 + 8, C.cx, C.cy)));
}

TEST_F(CaptionLayout, GlyphBesideACentredCaptionSharesTheMiddle) {
    const TSize C = CaptionSize(L"Caption");
    LayoutCaptionAndGlyph(Canvas, Rect(0, 0, 100, 30), L"Caption", taCenter, DT_SINGLELINE, {16, 16}, ghlGlyphLeft,
                          true, 96, CaptionRect, GlyphRect, false);
    // The pair is 16 for the glyph, 4 of gap and the caption. For a caption 50 wide the glyph
    // starts at 15 and the caption at 25 + 10 = 35, which keeps the gap of 4; the pushed state
    // then moves both by one.
    const int32_t GlyphLeft = (100 - (20 + C.cx)) / 2;
    EXPECT_TRUE(SameRect(GlyphRect, Bounds(GlyphLeft + 1, 7 + 1, 16, 16)));  // pushed: one pixel down-right
    EXPECT_TRUE(SameRect(CaptionRect, Bounds((100 - C.cx) / 2 + 10 + 1, (30 - C.cy) / 2 + 1, C.cx, C.cy)));
}

TEST_F(CaptionLayout, RightGlyphOnlyBesideALeftAlignedCaptionAndCutsIt) {
    const TSize C = CaptionSize(L"A long caption");
    // Ten pixels more than the caption are too few for the 8 of the glyph and the 4 of gap. The
    // glyph sits at the right edge, from C.cx + 2, and the caption must end 4 before it, which
    // cuts off its last 2 pixels.
    const TRect Item = Rect(0, 0, C.cx + 10, 20);
    LayoutCaptionAndGlyphs(Canvas, Item, L"A long caption", taLeftJustify, DT_SINGLELINE, {0, 0}, {8, 8},
                           ghlGlyphLeft, false, 96, CaptionRect, GlyphRect, RightGlyphRect, false);
    EXPECT_TRUE(SameRect(RightGlyphRect, Bounds(C.cx + 2, 6, 8, 8)));
    EXPECT_EQ(CaptionRect.right, C.cx + 2 - 4);
    EXPECT_TRUE(IsRectEmpty(&GlyphRect));

    for (TAlignment Alignment : {taCenter, taRightJustify}) {
        LayoutCaptionAndGlyphs(Canvas, Item, L"A long caption", Alignment, DT_SINGLELINE, {0, 0}, {8, 8},
                               ghlGlyphLeft, false, 96, CaptionRect, GlyphRect, RightGlyphRect, false);
        // The member still holds the rectangle from the left aligned layout, so this also shows
        // that a layout without a right glyph empties it.
        EXPECT_TRUE(IsRectEmpty(&RightGlyphRect)) << Alignment;
    }
}

TEST_F(CaptionLayout, AGlyphAloneHasNoCaption) {
    EXPECT_EQ(LayoutCaptionAndGlyph(Canvas, Rect(0, 0, 40, 40), L"", taLeftJustify, DT_SINGLELINE, {25, 25},
                                    ghlGlyphLeft, false, 96, CaptionRect, GlyphRect, false),
              0);
    EXPECT_TRUE(IsRectEmpty(&CaptionRect));
    // Without a caption no gap is kept: the glyph starts at the left edge, and half of the 15
    // spare pixels, rounded down, puts it at 7.
    EXPECT_TRUE(SameRect(GlyphRect, Bounds(0, 7, 25, 25)));
}

TEST_F(CaptionLayout, RotatedLayoutIsTheAcrossLayoutTurned) {
    TRect Across, AcrossGlyph;
    LayoutCaptionAndGlyph(Canvas, Rect(0, 0, 100, 30), L"Caption", taLeftJustify, DT_SINGLELINE, {16, 16},
                          ghlGlyphLeft, false, 96, Across, AcrossGlyph, false);
    LayoutCaptionAndGlyph(Canvas, Rect(0, 0, 30, 100), L"Caption", taLeftJustify, DT_SINGLELINE, {16, 16},
                          ghlGlyphLeft, false, 96, CaptionRect, GlyphRect, true);
    // Turning swaps x and y on every side, so 4, 7, 20, 23 would become 7, 4, 23, 20. The item is
    // swapped too, 30 x 100 for 100 x 30, or the two layouts would not be comparable.
    EXPECT_TRUE(SameRect(CaptionRect, Rect(Across.top, Across.left, Across.bottom, Across.right)));
    EXPECT_TRUE(SameRect(GlyphRect, Rect(AcrossGlyph.top, AcrossGlyph.left, AcrossGlyph.bottom, AcrossGlyph.right)));
}

}  // namespace
