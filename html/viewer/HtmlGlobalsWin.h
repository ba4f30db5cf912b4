// The picture layer's GDI helpers: the display palette, raising GDI
// failures, and the masked stretch blit through a monochrome mask (white
// keeps the destination, black takes the source).
#pragma once

#include <windows.h>

#include <cstdint>

#include "html/viewer/HtmlGlobals.h"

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
