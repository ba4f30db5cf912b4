// Drawing images onto a device context: the opaque path and alpha blending.
#include <gtest/gtest.h>

#include "graphics/Raster32.h"
#include "graphics/RasterDevice.h"
#include "tests/graphics/Pixels32.h"

namespace {

// A 32-bit top-down DIB section selected into a memory DC, filled with one
// colour.
class TDibTarget {
public:
    TDibTarget(int32_t Width, int32_t Height, TColor32 Fill) : FWidth(Width) {
        BITMAPINFO Info{};
        Info.bmiHeader = InitBitmapInfo32(Width, -Height);
        FDc = CreateCompatibleDC(nullptr);
        FBitmap = CreateDIBSection(FDc, &Info, DIB_RGB_COLORS, reinterpret_cast<void**>(&FBits), nullptr, 0);
        FOld = SelectObject(FDc, FBitmap);
        std::fill_n(FBits, size_t(Width) * Height, Fill);
    }
    ~TDibTarget() {
        SelectObject(FDc, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDc);
    }
    HDC Dc() const { return FDc; }
    TColor32 At(int32_t X, int32_t Y) const {
        GdiFlush();
        return FBits[size_t(Y) * FWidth + X];
    }

private:
    int32_t FWidth;
    HDC FDc;
    HBITMAP FBitmap;
    HGDIOBJ FOld;
    TColor32* FBits = nullptr;
};


// An opaque image is copied (its alpha byte too); a translucent one is
// blended over the target, premultiplied on the way.
TEST(CopyToDc, BitBltForOpaqueImagesAlphaBlendForTranslucentOnes) {
    struct Case {
        const char* Name;
        TColor32 Pixel;
        bool Transparent;
        TColor32 Expected;  // RGB of the target's pixel
    } Cases[] = {
        {"opaque", 0xFFFF0000, true, 0xFF0000},
        {"translucent, blended", 0x80FF0000, true, 0x80007F},
        {"translucent, not transparent", 0x80FF0000, false, 0xFF0000},
        {"alpha 254 counts as opaque", 0xFEFF0000, true, 0xFF0000},
    };
    for (const Case& C : Cases) {
        TDibTarget Target(8, 8, Blue);
        TRaster32 Image(TArrayOfColor32(16, C.Pixel), 4, 4);
        Image.CopyToDc(Target.Dc(), 2, 3, C.Transparent);
        EXPECT_EQ(Target.At(2, 3) & 0xFFFFFF, C.Expected) << C.Name;
        EXPECT_EQ(Target.At(5, 6) & 0xFFFFFF, C.Expected) << C.Name;
        EXPECT_EQ(Target.At(1, 3), Blue) << C.Name;
        EXPECT_EQ(Target.At(6, 3), Blue) << C.Name;
    }
}

// One pixel with alpha 253 sends the whole image through AlphaBlend: its
// opaque pixels land unchanged, the translucent one is blended.
TEST(CopyToDc, OneTranslucentPixelBlendsTheWholeImage) {
    TDibTarget Target(4, 4, Blue);
    TArrayOfColor32 Pixels(4, 0xFF00FF00);
    Pixels[3] = 0x00FF0000;
    TRaster32 Image(std::move(Pixels), 2, 2);
    Image.CopyToDc(Target.Dc(), 0, 0, true);
    EXPECT_EQ(Target.At(0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Target.At(1, 1) & 0xFFFFFF, 0x0000FFu);  // transparent: the target shows
}

TEST(CopyToDc, StretchesAndRestoresTheStretchMode) {
    TDibTarget Target(8, 8, Blue);
    TArrayOfColor32 Pixels = {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000};
    TRaster32 Image(std::move(Pixels), 2, 2);
    SetStretchBltMode(Target.Dc(), HALFTONE);
    Image.CopyToDc(Image.Bounds(), {0, 0, 4, 4}, Target.Dc(), true);
    EXPECT_EQ(GetStretchBltMode(Target.Dc()), HALFTONE);
    EXPECT_EQ(Target.At(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Target.At(3, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Target.At(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Target.At(4, 4), Blue);
    // The part of the source rectangle inside the image fills the whole
    // destination rectangle.
    TDibTarget Part(8, 8, Blue);
    Image.CopyToDc({1, 0, 3, 2}, {4, 4, 6, 6}, Part.Dc(), false);
    EXPECT_EQ(Part.At(4, 4) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Part.At(5, 4) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Part.At(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Part.At(6, 4), Blue);
}

}  // namespace
