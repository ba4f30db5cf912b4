/*
 * Draws an image on a Windows device context. The short CopyToDc passes the whole image at its own
 * size to the rectangle form, which clips the source, copies the remaining pixels into a temporary
 * DIB and lets GDI blend, copy or stretch that onto the target. An empty image or rectangle, or a
 * DIB that can't be made, draws nothing and reports no error.
 */
#include "RasterDevice.h"

#include <algorithm>

#include "Raster32.h"
#include "Resamplers.h"

BITMAPINFOHEADER InitBitmapInfo32(int32_t Width, int32_t Height) {
    BITMAPINFOHEADER Header{};
    Header.biSize = sizeof(BITMAPINFOHEADER);
    Header.biWidth = Width;
    Header.biHeight = Height;
    Header.biPlanes = 1;
    Header.biBitCount = 32;
    Header.biCompression = BI_RGB;
    Header.biSizeImage = DWORD(Width * std::abs(Height) * 4);
    return Header;
}

void TRaster32::CopyToDc(HDC DstDc, int32_t X, int32_t Y, bool Transparent) {
    CopyToDc(Bounds(), {X, Y, X + fWidth, Y + fHeight}, DstDc, Transparent);
}

namespace {
// A bottom-up 32-bit DIB section of Width x Height selected into a memory
// DC, released on every path.
class TDibDc {
public:
    TDibDc(HDC Compatible, int32_t Width, int32_t Height) : FDc(CreateCompatibleDC(Compatible)) {
        BITMAPINFO Info{};
        Info.bmiHeader = InitBitmapInfo32(Width, Height);
        FBitmap = CreateDIBSection(FDc, &Info, DIB_RGB_COLORS, &FBits, nullptr, 0);
        if (FBitmap) FOld = SelectObject(FDc, FBitmap);
    }
    ~TDibDc() {
        if (FBitmap) {
            // GDI can't delete a bitmap while it is selected into a DC, so the old one goes back
            // first.
            SelectObject(FDc, FOld);
            DeleteObject(FBitmap);
        }
        if (FDc) DeleteDC(FDc);
    }
    TDibDc(const TDibDc&) = delete;
    TDibDc& operator=(const TDibDc&) = delete;

    bool Valid() const { return FDc && FBitmap && FBits; }
    HDC Dc() const { return FDc; }
    PColor32 Bits() const { return static_cast<PColor32>(FBits); }

private:
    HDC FDc;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOld = nullptr;
    void* FBits = nullptr;
};
}  // namespace

void TRaster32::CopyToDc(const TRect& SrcRect, const TRect& DstRect, HDC DstDc, bool Transparent) {
    TRect R;
    if (IsEmpty() || !ClipToBounds(SrcRect, R) || RectIsEmpty(DstRect)) return;
    const int32_t OriginX = DstRect.left + R.left - SrcRect.left, OriginY = DstRect.top + R.top - SrcRect.top;
    const int32_t DstW = DstRect.right - DstRect.left, DstH = DstRect.bottom - DstRect.top;
    const int32_t W = R.right - R.left, H = R.bottom - R.top;
    const bool UseAlpha = Transparent && RectIsTranslucent(SrcRect);
    TDibDc Dib(DstDc, W, H);
    if (!Dib.Valid()) return;
    PColor32 Out = Dib.Bits();
    // The DIB's first row in memory is the bottom one: rows 0 to 2 are written as 2, 1, 0. Rows of
    // 32-bit pixels need no padding, so Out advances by exactly W.
    for (int32_t Y = R.bottom - 1; Y >= R.top; --Y, Out += W) {
        const TColor32* Row = fPixels.data() + size_t(Y) * fWidth + R.left;
        // AlphaBlend expects colours already multiplied by their alpha; pixels stored that way
        // must not be multiplied twice.
        if (UseAlpha && !fIsPremultiplied)
            PremultiplyPixelRow(Row, Out, W);
        else
            std::copy_n(Row, W, Out);
    }
    if (UseAlpha) {
        // The constant alpha of 255 leaves the blending to each pixel's own alpha.
        const BLENDFUNCTION Blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(DstDc, OriginX, OriginY, DstW, DstH, Dib.Dc(), 0, 0, W, H, Blend);
    } else if (DstW == W && DstH == H) {
        BitBlt(DstDc, OriginX, OriginY, W, H, Dib.Dc(), 0, 0, SRCCOPY);
    } else {
        const int OldMode = SetStretchBltMode(DstDc, COLORONCOLOR);
        StretchBlt(DstDc, OriginX, OriginY, DstW, DstH, Dib.Dc(), 0, 0, W, H, SRCCOPY);
        // The stretch mode belongs to the caller's DC, so it is put back.
        if (OldMode != COLORONCOLOR) SetStretchBltMode(DstDc, OldMode);
    }
}
