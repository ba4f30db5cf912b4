// The drawing utilities of the tree: rectangles, text shortening and
// wrapping measured on a real device context, and blends read back from the
// bytes of 32-bit DIBs.
#include <gtest/gtest.h>

#include "frame/ImgList.h"
#include "vtree/Utils.h"

namespace {

// A memory DC with a DIB section of the given depth selected; Height < 0
// makes a top-down DIB.
class TDibDC {
public:
    // The sign of Height sets the row order of the DIB, while FRows keeps the plain number of rows
    // for At and Fill.
    TDibDC(int32_t Width, int32_t Height, WORD BitCount = 32) : FWidth(Width) {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
        Info.bmiHeader.biWidth = Width;
        Info.bmiHeader.biHeight = Height;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = BitCount;
        Info.bmiHeader.biCompression = BI_RGB;
        DC = CreateCompatibleDC(nullptr);
        FBitmap = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        // The bitmap selected before is kept, because the destructor has to put it back.
        FOld = SelectObject(DC, FBitmap);
        FTopDown = Height < 0;
        FRows = FTopDown ? -Height : Height;
    }
    ~TDibDC() {
        // GDI does not delete a bitmap while it is selected into a DC, so the old one goes back in
        // first.
        SelectObject(DC, FOld);
        DeleteObject(FBitmap);
        DeleteDC(DC);
    }
    // The pixel at X, Y (from the top) as bytes B, G, R, A.
    uint32_t& At(int32_t X, int32_t Y) {
        // A bottom-up DIB stores its last row first: with 3 rows, Y = 0 is row 2 in memory and Y =
        // 2 is row 0.
        const int32_t Row = FTopDown ? Y : FRows - 1 - Y;
        // Steps in whole 32-bit pixels, so At and Fill suit only the default depth; the 24-bit
        // DIBs in the tests just lend their DC.
        return static_cast<uint32_t*>(Bits)[Row * FWidth + X];
    }
    void Fill(uint32_t Pixel) {
        for (int32_t Y = 0; Y < FRows; ++Y)
            for (int32_t X = 0; X < FWidth; ++X) At(X, Y) = Pixel;
    }

    HDC DC;
    void* Bits = nullptr;

private:
    int32_t FWidth, FRows;
    bool FTopDown;
    HBITMAP FBitmap;
    HGDIOBJ FOld;
};

// A DC with a fixed-pitch font, so that text widths are known multiples.
class TTextDC {
public:
    TTextDC() {
        DC = CreateCompatibleDC(nullptr);
        // A negative height asks for the character height without internal leading. The width is
        // left to the font mapper, which is why it is measured below and not assumed.
        FFont = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, L"Courier New");
        FOld = SelectObject(DC, FFont);
        SIZE Size;
        GetTextExtentPoint32W(DC, L"x", 1, &Size);
        // With a fixed pitch the width of one letter serves for each, and the tests state their
        // widths as multiples of it.
        Char = Size.cx;
    }
    ~TTextDC() {
        SelectObject(DC, FOld);
        DeleteObject(FFont);
        DeleteDC(DC);
    }
    HDC DC;
    int32_t Char;

private:
    HFONT FFont;
    HGDIOBJ FOld;
};

}  // namespace

TEST(VTreeUtils, NormalizedRectOrdersEachPair) {
    const TRect R = NormalizedRect(Rect(10, 20, 5, 8));
    EXPECT_EQ(R.left, 5);
    EXPECT_EQ(R.top, 8);
    EXPECT_EQ(R.right, 10);
    EXPECT_EQ(R.bottom, 20);
}

// A colour value holds red in its low byte, so clRed is 0x0000FF. A system colour such as
// clBtnFace has to be looked up, and its value depends on the machine's settings.
TEST(VTreeUtils, ColorToRgbOrNoneMapsTheSpecialColours) {
    EXPECT_EQ(ColorToRgbOrNone(clNone), 0xFFFFFFFFu);
    EXPECT_EQ(ColorToRgbOrNone(clDefault), 0xFF000000u);
    EXPECT_EQ(ColorToRgbOrNone(clRed), 0x0000FFu);
    EXPECT_EQ(ColorToRgbOrNone(clBtnFace), GetSysColor(COLOR_BTNFACE));
}

// Text stays whole only if it fits together with the ellipsis: six letters and three dots need 9 *
// C. At 6 * C, three cells are left beside the dots, giving "abc...". An EllipsisWidth of 0 gives
// the same result as passing the measured 3 * C.
TEST(VTreeUtils, EllipsizeKeepsWhatFitsWithTheEllipsis) {
    TTextDC Text;
    const int32_t C = Text.Char;
    ASSERT_GT(C, 0);
    const struct {
        const wchar_t* S;
        int32_t Width, EllipsisWidth;
        const wchar_t* Expected;
    } Cases[] = {
        {L"abcdef", 9 * C, 3 * C, L"abcdef"},     // all of it fits with the ellipsis
        {L"abcdef", 6 * C, 3 * C, L"abc..."},     // fits only without it: shortened
        {L"abcdef", 6 * C, 0, L"abc..."},         // the ellipsis measured on the DC
        {L"abcdef", 4 * C, 3 * C, L"a..."},
        {L"abcdef", 3 * C, 3 * C, L""},           // the ellipsis alone fills the width
        {L"abcdef", 2 * C, 3 * C, L""},
        {L"abcdef", 0, 3 * C, L""},
        {L"", 10 * C, 3 * C, L""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(EllipsizeToWidth(Text.DC, Case.S, Case.Width, Case.EllipsisWidth), Case.Expected)
            << "width " << Case.Width / C;
}

// Right-to-left wrapping takes words from the end of the text, so "ab cd ef" in 5 cells gives "cd
// ef" first and then "ab". A word wider than the line is cut from the same end: "abcdefgh" in 3
// cells gives "fgh", "cde" and the rest, "ab". Blanks at either end of the text and at a break are
// dropped.
TEST(VTreeUtils, WrapBreaksBetweenWordsAndSplitsTooWideOnes) {
    TTextDC Text;
    const int32_t C = Text.Char;
    const struct {
        const wchar_t* S;
        int32_t Chars;
        bool RTL;
        const wchar_t* Expected;
    } Cases[] = {
        {L"abc def", 5, false, L"abc\ndef"},
        {L"abc def", 5, true, L"def\nabc"},
        {L"abc def", 7, false, L"abc def"},
        {L"ab cd ef", 5, true, L"cd ef\nab"},
        {L"  ab cd ef  ", 5, false, L"ab cd\nef"},
        {L"abcdefgh", 3, false, L"abc\ndef\ngh"},
        {L"abcdefgh", 3, true, L"fgh\ncde\nab"},
        {L"", 5, false, L""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(WrapTextToWidth(Text.DC, Case.S, Rect(0, 0, Case.Chars * C, 100), Case.RTL, DT_SINGLELINE),
                  Case.Expected)
            << "'" << testing::PrintToString(String(Case.S)) << "' in " << Case.Chars << (Case.RTL ? " rtl" : "");
}

// Only the top left corner of the rectangle passed in survives; the right edge of 500 shrinks to
// the four cells of the text.
TEST(VTreeUtils, MeasureTextRectGrowsFromTheTopLeft) {
    TTextDC Text;
    TRect R = Rect(7, 9, 500, 500);
    MeasureTextRect(Text.DC, L"abcd", R, DT_SINGLELINE);
    EXPECT_EQ(R.left, 7);
    EXPECT_EQ(R.top, 9);
    EXPECT_EQ(R.right, 7 + 4 * Text.Char);
    EXPECT_GT(R.bottom, 9);
}

// Two pixels of 4 bytes make a row of 8 bytes. In three bottom-up rows the top one therefore
// starts at byte 16 and the last at 0, while a negative height puts row 2 at byte 16.
TEST(VTreeUtils, ScanlinesCountFromTheTopEitherWay) {
    Byte Bits[4 * 2 * 3];
    EXPECT_EQ(DibScanlineAddress(Bits, 2, 3, 0), Bits + 2 * 8);  // bottom-up
    EXPECT_EQ(DibScanlineAddress(Bits, 2, 3, 2), Bits);
    EXPECT_EQ(DibScanlineAddress(Bits, 2, -3, 2), Bits + 2 * 8);  // top-down
}

TEST(VTreeUtils, DcBitmapBitsNeedA32BitDib) {
    TDibDC Dib(4, 3);
    int32_t Width = 0, Height = 0;
    EXPECT_EQ(GetDcBitmapBits(Dib.DC, Width, Height), Dib.Bits);
    EXPECT_EQ(Width, 4);
    EXPECT_EQ(Height, 3);

    TDibDC Rgb(4, 3, 24);
    EXPECT_THROW(GetDcBitmapBits(Rgb.DC, Width, Height), EAssertionFailed);
    // A new memory DC holds a one-pixel monochrome bitmap and no DIB section, so there are no
    // 32-bit pixels to hand out.
    HDC Empty = CreateCompatibleDC(nullptr);
    EXPECT_THROW(GetDcBitmapBits(Empty, Width, Height), EAssertionFailed);
    DeleteDC(Empty);
}

TEST(VTreeUtils, TopDownDibsBlendRowForRow) {
    TDibDC Source(2, 3), Destination(2, -3);
    int32_t Width = 0, Height = 0;
    GetDcBitmapBits(Destination.DC, Width, Height);
    // Without the sign a top-down DIB cannot be told from a bottom-up one, so the blend below
    // would have no defined row to land in.
    if (Height > 0) GTEST_SKIP() << "GetObjectW answers a top-down DIB section's biHeight without its sign";
    EXPECT_EQ(Height, -3);
    Source.Fill(0);
    Source.At(1, 0) = 0x11223344;
    Destination.Fill(0);
    // The two DIBs store their rows in opposite order. The pixel at the top right of the source
    // must still arrive at the bottom left of the destination, counted from the top in both.
    AlphaBlendRect(Source.DC, Destination.DC, Rect(1, 0, 2, 1), Point(0, 2), abmConstantAlpha, 256, 0);
    EXPECT_EQ(Destination.At(0, 2), 0x11223344u);
}

// Each byte, alpha included, blends as source * alpha / 256 plus destination * (256 - alpha) /
// 256. At alpha 128, 0x80 over 0x40 gives 0x40 + 0x20 = 0x60. Bias is then added and the sum kept
// within 0 to 255: 0x20 - 48 ends at 0, and 0x40 + 200 at 0xFF. For abmColorFill the last argument
// is the fill colour instead, with red in its low byte, while a pixel holds red in its third byte.
TEST(VTreeUtils, BlendsEachByteOfTheTargetRectangleOnly) {
    const struct {
        TAlphaBlendMode Mode;
        int32_t ConstantAlpha, Bias;
        // Pixels of the source and the destination, before and after, with
        // blue in the low byte and alpha in the high one.
        uint32_t Source, Destination, Expected;
    } Cases[] = {
        {abmConstantAlpha, 0, 0, 0xFFFFFFFF, 0x40302010, 0x40302010},
        {abmConstantAlpha, 256, 0, 0x80604020, 0x40302010, 0x80604020},
        {abmConstantAlpha, 128, 0, 0x80604020, 0x40302010, 0x60483018},
        {abmConstantAlpha, 256, 16, 0x80604020, 0x40302010, 0x90705030},
        {abmConstantAlpha, 256, -48, 0x80604020, 0x40302010, 0x50301000},  // kept to a byte
        {abmConstantAlpha, 256, 200, 0x80604020, 0x40302010, 0xFFFFFFE8},
        {abmSourceAlpha, 0, 0, 0x00FFFFFF, 0x40302010, 0x40302010},          // alpha 0 in the source
        {abmSourceAlpha, 0, 0, 0x80000000, 0x40404040, 0x60202020},
        {abmCombinedAlpha, 128, 0, 0x80000000, 0x40404040, 0x50303030},     // alpha 128 * 128 / 256
        {abmColorFill, 128, 0x000000, 0, 0x80604020, 0x40302010},           // black halves every byte
        {abmColorFill, 256, 0x0000FF, 0, 0x80604020, 0x00FF0000},           // red, alpha 0
    };
    for (const auto& Case : Cases) {
        TDibDC Source(4, 4), Destination(4, 4);
        Source.Fill(Case.Source);
        Destination.Fill(Case.Destination);
        // The source rectangle is 2 pixels wide and 1 high, so only (2, 3) and (3, 3) may change.
        // The pixels to the left and above are checked for staying as they were.
        AlphaBlendRect(Source.DC, Destination.DC, Rect(1, 1, 3, 2), Point(2, 3), Case.Mode, Case.ConstantAlpha,
                       Case.Bias);
        SCOPED_TRACE(testing::Message() << "mode " << Case.Mode << ", alpha " << Case.ConstantAlpha << ", bias "
                                        << Case.Bias);
        EXPECT_EQ(Destination.At(2, 3), Case.Expected);
        EXPECT_EQ(Destination.At(3, 3), Case.Expected);
        EXPECT_EQ(Destination.At(1, 3), Case.Destination);
        EXPECT_EQ(Destination.At(2, 2), Case.Destination);
    }
}

TEST(VTreeUtils, BlendsReadTheSourceRowsFromTheTop) {
    TDibDC Source(2, 3), Destination(2, 3);
    Source.Fill(0);
    Source.At(0, 1) = 0x11223344;
    Destination.Fill(0);
    AlphaBlendRect(Source.DC, Destination.DC, Rect(0, 1, 1, 2), Point(1, 2), abmConstantAlpha, 256, 0);
    // Row 2 from the top is the first row in the memory of this bottom-up DIB, so a blend that
    // mixed up the two orders would write to the top row instead.
    EXPECT_EQ(Destination.At(1, 2), 0x11223344u);
    EXPECT_EQ(Destination.At(0, 1), 0u);
}

// A rectangle reaching past either bitmap blends only the pixels both have.
TEST(VTreeUtils, BlendsStayInsideBothBitmaps) {
    TDibDC Source(2, 2), Destination(3, 3);
    Source.Fill(0xFFFFFFFF);
    Destination.Fill(0);
    // The source has only 2 by 2 pixels, which from (1, 1) reach exactly to the last corner of the
    // 3 by 3 destination.
    AlphaBlendRect(Source.DC, Destination.DC, Rect(0, 0, 50, 50), Point(1, 1), abmConstantAlpha, 256, 0);
    EXPECT_EQ(Destination.At(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Destination.At(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Destination.At(0, 0), 0u);
    // A fill needs no source DC. The rectangle is 7 pixels each way and starts at -5, so it ends
    // after pixel 1: (1, 1) turns red and (2, 2) keeps the white of the blend before.
    AlphaBlendRect(nullptr, Destination.DC, Rect(-5, -5, 2, 2), Point(-5, -5), abmColorFill, 256, 0x0000FF);
    EXPECT_EQ(Destination.At(1, 1), 0x00FF0000u);
    EXPECT_EQ(Destination.At(2, 2), 0xFFFFFFFFu);
}

TEST(VTreeUtils, BlendsNeedBitmapsAndA32BitDepth) {
    TDibDC Destination(2, 2);
    Destination.Fill(0x01020304);
    HDC Empty = CreateCompatibleDC(nullptr);
    // A source DC without a DIB makes the blend do nothing, whereas a DIB of the wrong depth below
    // raises.
    AlphaBlendRect(Empty, Destination.DC, Rect(0, 0, 2, 2), Point(0, 0), abmConstantAlpha, 256, 0);
    EXPECT_EQ(Destination.At(0, 0), 0x01020304u);
    DeleteDC(Empty);
    TDibDC Rgb(2, 2, 24);
    EXPECT_THROW(AlphaBlendRect(Rgb.DC, Destination.DC, Rect(0, 0, 2, 2), Point(0, 0), abmConstantAlpha, 256, 0),
                 EAssertionFailed);
}

TEST(VTreeUtils, ClippingKeepsDrawingInsideTheRectangle) {
    TBitmap Bitmap;
    Bitmap.SetSize(10, 10);
    TCanvas* Canvas = Bitmap.Canvas();
    // With the origin moved by 2, the logical rectangle from 0 to 4 covers device columns 2 to 5.
    // The origin goes back to 0 before the fill, which shows that the clip region stays where it
    // was set.
    SetViewportOrgEx(Canvas->Handle(), 2, 0, nullptr);
    ClipCanvasToRect(Canvas, Rect(0, 0, 4, 4));
    SetViewportOrgEx(Canvas->Handle(), 0, 0, nullptr);
    HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT All{0, 0, 10, 10};
    FillRect(Canvas->Handle(), &All, Red);
    DeleteObject(Red);
    // GDI may still hold the fill in its batch, and ScanLine reads the memory directly, so the
    // batch is flushed first.
    GdiFlush();
    // The mask drops the high byte, which is no part of the colour. Red is 0xFF0000 in a DIB
    // pixel, though RGB puts it in the low byte.
    auto IsRed = [&](int X, int Y) { return (static_cast<const uint32_t*>(Bitmap.ScanLine(Y))[X] & 0xFFFFFF) == 0xFF0000; };
    EXPECT_TRUE(IsRed(2, 0));  // the clip rectangle lies in device coordinates
    EXPECT_TRUE(IsRed(5, 3));
    EXPECT_FALSE(IsRed(1, 0));
    EXPECT_FALSE(IsRed(6, 3));
    EXPECT_FALSE(IsRed(2, 4));
}
