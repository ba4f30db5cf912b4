// The display palette made by GDI, and masked drawing through a
// monochrome mask: white mask pixels keep the destination.
#include <gtest/gtest.h>

#include <windows.h>

#include "html/input/StyleUn.h"
#include "html/pictures/HtmlGlobalsWin.h"

namespace {

// The depth is an argument, so the 8-bit palette can be checked on a screen of another depth.
TEST(DisplayPalette, AnEightBitScreenGetsTheLaidOutPalette) {
    HDC Screen = GetDC(nullptr);
    HPALETTE Palette = CreateScreenPalette(Screen, 8);
    EXPECT_EQ(CreateScreenPalette(Screen, 24), nullptr);
    // Released before the first ASSERT, which returns from the test when it fails and would leave
    // the DC held.
    ReleaseDC(nullptr, Screen);
    ASSERT_NE(Palette, nullptr);
    PALETTEENTRY Entries[256];
    ASSERT_EQ(GetPaletteEntries(Palette, 0, 256, Entries), 256u);
    // The entries are already copied out, so the checks below don't need the palette.
    DeleteObject(Palette);
    const struct {
        // Entries 10 and 11 differ only in red, 55 against 115, so a table shifted by one index or
        // with its channels swapped shows.
        int Index, R, G, B;
    } Cases[] = {{10, 55, 55, 55}, {11, 115, 55, 55}, {224, 235, 255, 255}, {225, 135, 135, 135}, {245, 255, 255, 254}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Index);
        EXPECT_EQ(Entries[C.Index].peRed, C.R);
        EXPECT_EQ(Entries[C.Index].peGreen, C.G);
        EXPECT_EQ(Entries[C.Index].peBlue, C.B);
    }
}

TEST(DisplayPalette, ATrueColourScreenHasNone) {
    HDC Screen = GetDC(nullptr);
    const int Bits = GetDeviceCaps(Screen, BITSPIXEL) * GetDeviceCaps(Screen, PLANES);
    ReleaseDC(nullptr, Screen);
    // The three globals describe the real display, so their values can be expected only above 8
    // bits. A 32-bit display is reported as 24 too.
    if (Bits <= 8) GTEST_SKIP() << "the display has " << Bits << " bits per pixel";
    EXPECT_EQ(ScreenColorBits, 24);
    EXPECT_EQ(ScreenPalette, nullptr);
    EXPECT_EQ(PaletteRelativeFlag(), 0);
}

// A 32-bit memory DC of one colour.
class TSurface {
public:
    TSurface(int AWidth, int AHeight, COLORREF Color) : DC(CreateCompatibleDC(nullptr)) {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
        Info.bmiHeader.biWidth = AWidth;
        // A negative height makes the DIB top-down, with row 0 at the top.
        Info.bmiHeader.biHeight = -AHeight;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        void* Bits = nullptr;
        Bitmap = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        // The DC's first bitmap is kept because the destructor has to select it again.
        Old = SelectObject(DC, Bitmap);
        const RECT R{0, 0, AWidth, AHeight};
        HBRUSH Brush = CreateSolidBrush(Color);
        FillRect(DC, &R, Brush);
        DeleteObject(Brush);
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    ~TSurface() {
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    HDC DC;

private:
    HBITMAP Bitmap;
    HGDIOBJ Old;
};

TEST(MaskedStretchBlit, WhiteMaskPixelsKeepTheDestination) {
    constexpr COLORREF Blue = RGB(0, 0, 255), Red = RGB(255, 0, 0);
    TSurface Source(4, 4, Red);
    // Each row: the left two pixels white, the right two black.
    const WORD Rows[4] = {0x00C0, 0x00C0, 0x00C0, 0x00C0};
    // Each row is one WORD whose low byte comes first in memory. The bits of 0xC0 are 11000000, so
    // the four pixels from the left are 1, 1, 0, 0, and 1 is white.
    HBITMAP Mask = CreateBitmap(4, 4, 1, 1, Rows);
    HDC MaskDC = CreateCompatibleDC(nullptr);
    HGDIOBJ OldMask = SelectObject(MaskDC, Mask);
    const struct {
        const char* Name;
        int Size;
    } Cases[] = {{"the same size", 4}, {"stretched twice", 8}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // One pixel larger on each side than the area drawn, so that drawing past an edge is seen.
        TSurface Dest(C.Size + 2, C.Size + 2, Blue);
        MaskedStretchBlit(Dest.DC, 1, 1, C.Size, C.Size, Source.DC, 0, 0, 4, 4, MaskDC, 0, 0);
        for (int Y = 0; Y < C.Size + 2; ++Y)
            for (int X = 0; X < C.Size + 2; ++X) {
                const bool Inside = X >= 1 && Y >= 1 && X <= C.Size && Y <= C.Size;
                // At size 4 the columns inside are 1 to 4: 1 and 2 stay blue, 3 and 4 turn red. At
                // size 8, 5 to 8 turn red.
                const bool Opaque = Inside && X > C.Size / 2;
                EXPECT_EQ(GetPixel(Dest.DC, X, Y), Opaque ? Red : Blue) << X << "," << Y;
            }
        // GDI maps a monochrome source through the destination's text and background colours, so a
        // blit that sets the text colour has to put back black, the default of a new DC.
        EXPECT_EQ(GetTextColor(Dest.DC), RGB(0, 0, 0));
    }
    // The mask must leave its DC before it can be deleted.
    SelectObject(MaskDC, OldMask);
    DeleteDC(MaskDC);
    DeleteObject(Mask);
}

// A picture of red on its right half, its mask white (transparent) on the
// left: a mask column is white where X < 2.
void PaintHalves(ThtBitmap& Picture) {
    Picture.SetSize(4, 4);
    const TRect All{0, 0, 4, 4};
    Picture.Canvas()->Brush()->SetColor(clRed);
    Picture.Canvas()->FillRect(All);
    TBitmap Mask;
    Mask.SetPixelFormat(pf1bit);
    Mask.SetSize(4, 4);
    Mask.Canvas()->Brush()->SetColor(clBlack);
    Mask.Canvas()->FillRect(All);
    Mask.Canvas()->Brush()->SetColor(clWhite);
    // FillRect leaves out the right and bottom edges, so this whitens columns 0 and 1.
    Mask.Canvas()->FillRect(TRect{0, 0, 2, 4});
    // Mask dies when this function returns, while the tests go on drawing through it, so the
    // picture has to keep a copy.
    Picture.SetBitmapMask(&Mask);
}

TEST(HtBitmap, DrawsThroughItsMaskAtAnySize) {
    ThtBitmap Picture(true);
    PaintHalves(Picture);
    for (int Size : {4, 8}) {
        SCOPED_TRACE(Size);
        TBitmap Dest(Size, Size);
        Dest.Canvas()->Brush()->SetColor(clBlue);
        Dest.Canvas()->FillRect(TRect{0, 0, Size, Size});
        // The canvas gets the picture as a plain graphic here, so the mask has to be applied by
        // the picture's own drawing.
        Dest.Canvas()->StretchDraw(TRect{0, 0, Size, Size}, &Picture);
        for (int X = 0; X < Size; ++X)
            EXPECT_EQ(Dest.Canvas()->Pixels(X, Size / 2), X < Size / 2 ? clBlue : clRed) << X;
    }
    // A part of the picture, through the same part of the mask.
    TBitmap Dest(4, 4);
    Dest.Canvas()->Brush()->SetColor(clBlue);
    Dest.Canvas()->FillRect(TRect{0, 0, 4, 4});
    // Source columns 1 and 2 are each stretched to two pixels: column 1 is masked and leaves 0 and
    // 1 blue, column 2 makes 2 and 3 red. Reading the mask from column 0 instead would leave pixel
    // 3 blue.
    Picture.StretchDraw(Dest.Canvas(), TRect{0, 0, 4, 4}, TRect{1, 0, 3, 4});
    EXPECT_EQ(Dest.Canvas()->Pixels(0, 1), clBlue);
    EXPECT_EQ(Dest.Canvas()->Pixels(3, 1), clRed);
}

TEST(HtBitmap, TheMaskComesAndGoesWithItsSwitchAndAssignments) {
    ThtBitmap Plain;
    EXPECT_EQ(Plain.BitmapMask(), nullptr);
    TBitmap Mask;
    Mask.SetPixelFormat(pf1bit);
    Mask.SetSize(2, 2);
    Plain.SetBitmapMask(&Mask);
    EXPECT_EQ(Plain.BitmapMask(), nullptr);  // kept, but not in use
    Plain.SetWithTransparentMask(true);
    ASSERT_NE(Plain.BitmapMask(), nullptr);
    EXPECT_EQ(Plain.BitmapMask()->Width(), 2);  // the mask set before
    EXPECT_TRUE(Plain.BitmapMask()->Monochrome());

    ThtBitmap Masked(true);
    PaintHalves(Masked);
    ThtBitmap Copy;
    // Assign has to bring along the switch, the mask and the colours, though Copy was made without
    // a mask.
    Copy.Assign(&Masked);
    ASSERT_NE(Copy.BitmapMask(), nullptr);
    EXPECT_EQ(Copy.BitmapMask()->Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(Copy.BitmapMask()->Canvas()->Pixels(3, 0), clBlack);
    EXPECT_EQ(Copy.Canvas()->Pixels(3, 3), clRed);

    ThtBitmap Unmasked;
    Unmasked.SetSize(4, 4);
    Masked.Assign(&Unmasked);  // a source without a mask frees this one's
    EXPECT_FALSE(Masked.WithTransparentMask());
    Masked.SetWithTransparentMask(true);
    ASSERT_NE(Masked.BitmapMask(), nullptr);
    EXPECT_EQ(Masked.BitmapMask()->Canvas()->Pixels(0, 0), clBlack);  // a new, empty mask

    // Switching off and on again must still give a mask of the picture's width.
    Masked.SetWithTransparentMask(false);
    Masked.SetWithTransparentMask(true);
    EXPECT_EQ(Masked.BitmapMask()->Width(), 4);
}

TEST(FrameBitmap, FormatsAndPalettesSurviveConversionAndCopies) {
    TBitmap Picture(3, 1);
    // Drawn before the format is set, so the conversion to 24 bits has to carry the pixels over.
    SetPixel(Picture.Canvas()->Handle(), 0, 0, RGB(255, 0, 0));
    SetPixel(Picture.Canvas()->Handle(), 1, 0, RGB(0, 0, 255));
    Picture.SetPixelFormat(pf24bit);
    EXPECT_EQ(Picture.PixelFormat(), pf24bit);
    EXPECT_EQ(Picture.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(Picture.Canvas()->Pixels(1, 0), clBlue);
    EXPECT_EQ(Picture.Palette(), nullptr);

    HDC Screen = GetDC(nullptr);
    HPALETTE Display = CreateScreenPalette(Screen, 8);
    ReleaseDC(nullptr, Screen);
    TBitmap Indexed;
    Indexed.SetPixelFormat(pf8bit);
    Indexed.SetPalette(Display);
    // The test still owns Display after SetPalette. The entries read below must come from a
    // palette that the bitmap holds itself.
    DeleteObject(Display);
    Indexed.SetSize(2, 2);
    ASSERT_NE(Indexed.Palette(), nullptr);
    PALETTEENTRY Entry;
    ASSERT_EQ(GetPaletteEntries(Indexed.Palette(), 11, 1, &Entry), 1u);
    EXPECT_EQ(Entry.peRed, 115);
    // At 8 bits a pixel is one byte holding a palette index, so pixel (1, 1) now refers to entry
    // 11. The copy shows it as 115, 55, 55 only if both the index and the palette were copied.
    static_cast<uint8_t*>(Indexed.ScanLine(1))[1] = 11;
    TBitmap Copy;
    Copy.Assign(&Indexed);
    EXPECT_EQ(Copy.PixelFormat(), pf8bit);
    EXPECT_EQ(Copy.Canvas()->Pixels(1, 1), static_cast<TColor>(RGB(115, 55, 55)));
}

TEST(CanvasTextRect, ClipsToTheRectangleAndFillsItUnlessTheBrushIsClear) {
    const struct {
        const char* Name;
        TBrushStyle Style;
        bool Filled;
    } Cases[] = {{"solid", bsSolid, true}, {"clear", bsClear, false}};
    // The text starts at 0, 0, above and to the left of this rectangle, and at 36 pixels high it
    // is larger than the 20 by 20 inside. Without clipping its ink would reach the white border.
    const TRect Clip{10, 10, 30, 30};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TBitmap Surface(40, 40);
        TCanvas* Canvas = Surface.Canvas();
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect(TRect{0, 0, 40, 40});
        Canvas->Brush()->SetColor(clRed);
        Canvas->Brush()->SetStyle(C.Style);
        Canvas->Font()->SetColor(clBlack);
        Canvas->Font()->SetHeight(-36);
        CanvasTextRect(Canvas, Clip, 0, 0, L"WWW");
        int Inked = 0, Red = 0, Outside = 0;
        for (int Y = 0; Y < 40; ++Y)
            for (int X = 0; X < 40; ++X) {
                const TColor Pixel = Canvas->Pixels(X, Y);
                const bool In = X >= Clip.left && X < Clip.right && Y >= Clip.top && Y < Clip.bottom;
                if (!In) Outside += Pixel != clWhite;
                // The low byte of a TColor is red, which is 255 in both white and clRed, so a
                // value below 128 can only come from the black text. Pale smoothed edges are not
                // counted.
                if (In) Inked += (Pixel & 0xFF) < 128 && Pixel != clRed;
                if (In) Red += Pixel == clRed;
            }
        EXPECT_EQ(Outside, 0);
        EXPECT_GT(Inked, 0);
        // A clear brush must leave no red pixel at all, while a solid one shows red between the
        // letters.
        EXPECT_EQ(Red > 0, C.Filled);
    }
}

}  // namespace
