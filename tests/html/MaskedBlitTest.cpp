// The display palette made by GDI, and masked drawing through a
// monochrome mask: white mask pixels keep the destination.
#include <gtest/gtest.h>

#include <windows.h>

#include "html/input/StyleUn.h"
#include "html/viewer/HtmlGlobalsWin.h"

namespace {

TEST(DisplayPalette, AnEightBitScreenGetsTheLaidOutPalette) {
    HDC Screen = GetDC(nullptr);
    HPALETTE Palette = CreateScreenPalette(Screen, 8);
    EXPECT_EQ(CreateScreenPalette(Screen, 24), nullptr);
    ReleaseDC(nullptr, Screen);
    ASSERT_NE(Palette, nullptr);
    PALETTEENTRY Entries[256];
    ASSERT_EQ(GetPaletteEntries(Palette, 0, 256, Entries), 256u);
    DeleteObject(Palette);
    const struct {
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
        Info.bmiHeader.biHeight = -AHeight;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        void* Bits = nullptr;
        Bitmap = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        Old = SelectObject(DC, Bitmap);
        const RECT R{0, 0, AWidth, AHeight};
        HBRUSH Brush = CreateSolidBrush(Color);
        FillRect(DC, &R, Brush);
        DeleteObject(Brush);
    }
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
    HBITMAP Mask = CreateBitmap(4, 4, 1, 1, Rows);
    HDC MaskDC = CreateCompatibleDC(nullptr);
    HGDIOBJ OldMask = SelectObject(MaskDC, Mask);
    const struct {
        const char* Name;
        int Size;
    } Cases[] = {{"the same size", 4}, {"stretched twice", 8}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSurface Dest(C.Size + 2, C.Size + 2, Blue);
        MaskedStretchBlit(Dest.DC, 1, 1, C.Size, C.Size, Source.DC, 0, 0, 4, 4, MaskDC, 0, 0);
        for (int Y = 0; Y < C.Size + 2; ++Y)
            for (int X = 0; X < C.Size + 2; ++X) {
                const bool Inside = X >= 1 && Y >= 1 && X <= C.Size && Y <= C.Size;
                const bool Opaque = Inside && X > C.Size / 2;
                EXPECT_EQ(GetPixel(Dest.DC, X, Y), Opaque ? Red : Blue) << X << "," << Y;
            }
        EXPECT_EQ(GetTextColor(Dest.DC), RGB(0, 0, 0));
    }
    SelectObject(MaskDC, OldMask);
    DeleteDC(MaskDC);
    DeleteObject(Mask);
}

}  // namespace
