// The picture layer's GDI helpers: the display palette, raising GDI
// failures, the masked stretch blit through a monochrome mask (white keeps
// the destination, black takes the source), the bitmap that carries such a
// mask beside its picture, and clipped text output.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "frame/Graphics.h"
#include "html/pictures/HtmlGlobals.h"

// The 8-bit display palette, 0 on other screens; made at start-up.
extern HPALETTE ScreenPalette;

// A palette laid out over ScreenDC's system palette when ColorBits is 8;
// nullptr otherwise. The caller owns it.
HPALETTE CreateScreenPalette(HDC ScreenDC, uint8_t ColorBits);

// EOutOfResources "Out of system resources".
[[noreturn]] void RaiseOutOfResources();
// EOutOfResources with the system's text for the last error, else as
// RaiseOutOfResources.
[[noreturn]] void RaiseLastGdiError();
template <class THandle>
THandle EnsureGdiHandle(THandle Handle) {
    if (!Handle) RaiseLastGdiError();
    return Handle;
}

// Copies the source rectangle into the destination one, stretched, where
// the mask (at MaskX, MaskY, the source's size) is black, and keeps the
// destination where it is white.
void MaskedStretchBlit(HDC DestDC, int32_t DestX, int32_t DestY, int32_t DestWidth, int32_t DestHeight, HDC SrcDC,
                       int32_t SrcX, int32_t SrcY, int32_t SrcWidth, int32_t SrcHeight, HDC MaskDC, int32_t MaskX,
                       int32_t MaskY);

// A bitmap drawn through a monochrome mask of its size while
// WithTransparentMask is set.
class ThtBitmap : public TBitmap {
public:
    explicit ThtBitmap(bool WithTransparentMask = false) { SetWithTransparentMask(WithTransparentMask); }

    // The picture, then from a ThtBitmap its mask (also one not in use)
    // and whether it is used.
    void Assign(TPersistent* Source) override;

    // The mask while it is used, else nullptr.
    TBitmap* BitmapMask() const { return FTransparent ? FMask.get() : nullptr; }
    // A copy of Value's picture becomes the mask; nullptr frees it.
    void SetBitmapMask(TBitmap* Value);
    bool WithTransparentMask() const { return FTransparent; }
    // True makes an empty mask when there is none, false frees it.
    void SetWithTransparentMask(bool Value);

    // Draws SrcRect of the picture into DestRect.
    void StretchDraw(TCanvas* ACanvas, const TRect& DestRect, const TRect& SrcRect);

protected:
    void Draw(TCanvas* ACanvas, const TRect& DestRect) override;

private:
    class TDrawingState;
    void CreateMask();

    std::unique_ptr<ThtBitmap> FMask;
    bool FTransparent = false;
};

// Text at X, Y clipped to ARect, on the brush unless it is clear.
void CanvasTextRect(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y, const String& Text);
