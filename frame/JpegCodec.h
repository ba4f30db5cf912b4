// JPEG files to pixels over libjpeg. The library's errors come back here
// and are raised as EJPEG; they never end the process.
#pragma once

#include <cstdint>
#include <vector>

#include "ImageLimit.h"
#include "SysUtils.h"

NORVANE_EXCEPTION(EJPEG, EInvalidGraphic);

struct TJpegPaletteEntry {
    Byte Red = 0, Green = 0, Blue = 0;
};

// The decoded picture, rows from the top without padding: 3 bytes a pixel
// (blue, green, red), or 1 (a grey value, or an index into Palette when
// the colours were reduced).
struct TJpegPixels {
    int32_t Width = 0, Height = 0;
    bool Grayscale = false;
    std::vector<TJpegPaletteEntry> Palette;
    std::vector<Byte> Pixels;

    int32_t BytesPerPixel() const { return Grayscale || !Palette.empty() ? 1 : 3; }
};

// How a colour picture is decoded: full colour, or one byte a pixel in at
// most 256 colours the decoder picks, or in the colours of a given palette.
struct TJpegDecodeOptions {
    bool ReduceColors = false;
    std::vector<TJpegPaletteEntry> Palette;  // with ReduceColors: the colours to use, else the decoder's
};

// The picture's size and whether it is grey, from its header alone (no
// pixels); EJPEG as DecodeJpeg.
TJpegPixels ReadJpegHeader(const Byte* Data, size_t Size);
// EJPEG for damaged data and for a picture above MaxImagePixels (before its
// pixels are allocated). A file cut short decodes with its missing rows grey.
TJpegPixels DecodeJpeg(const Byte* Data, size_t Size, const TJpegDecodeOptions& Options = {});
