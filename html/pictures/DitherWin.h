// Reducing bitmaps to a palette, the screen's side: scan-line access to
// device-independent bitmaps, the palettes to reduce to (the system's
// static colours, a colour cube, the display palette or one made for the
// picture), and the reduction the image loader asks for on screens of 8
// bits or fewer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Graphics.h"
#include "frame/SysUtils.h"
#include "html/pictures/HtmlGlobalsWin.h"

NORVANE_EXCEPTION(GIFException, EInvalidGraphic);

// Rows of a bitmap in a pixel format.
class TDIB : public TObject {
public:
    TDIB(TBitmap* ABitmap, TPixelFormat APixelFormat) : FBitmap(ABitmap), FPixelFormat(APixelFormat) {}

    TBitmap* Bitmap() const { return FBitmap; }
    virtual void* GetScanline(int32_t Row) = 0;
    void* Scanline(int32_t Row) { return GetScanline(Row); }

protected:
    TBitmap* FBitmap;  // not owned
    TPixelFormat FPixelFormat;
};

// Reads a bitmap's own rows, converting the bitmap to the format first.
class TDIBReader : public TDIB {
public:
    TDIBReader(TBitmap* ABitmap, TPixelFormat APixelFormat);
    void* GetScanline(int32_t Row) override { return FBitmap->ScanLine(Row); }
};

// Rows of a copy of a bitmap, made on the first request and written back
// by UpdateBitmap; a palette bitmap's copy has the palette's colours.
class TDIBWriter : public TDIB {
public:
    using TDIB::TDIB;
    ~TDIBWriter() override;

    void* GetScanline(int32_t Row) override;
    // Loads the rows written into the bitmap, when any were asked for.
    void UpdateBitmap();

private:
    void CreateDIB();
    void FreeDIB();
    BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(FDIBInfo.data()); }

    std::vector<uint8_t> FDIBInfo;  // header and colour table
    HGLOBAL FDIBBits = nullptr;     // movable memory, locked while held
    uint8_t* FBits = nullptr;
    uint32_t FDIBInfoSize = 0, FDIBBitsSize = 0;
};

// The bytes of a row of Pixels at Bits each, aligned to Alignment bits.
uint32_t AlignedLineBytes(uint32_t Pixels, uint32_t Bits, uint32_t Alignment);
// Describes Bitmap as a DIB of PixelFormat (1, 4, 8 or 24 bits).
void FillDIBHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header, TPixelFormat PixelFormat);
// The header with its colour table (or masks), and the pixels' size.
void DIBSizes(HBITMAP Bitmap, TPixelFormat PixelFormat, uint32_t& InfoSize, uint32_t& ImageSize);
// Bitmap's pixels as a DIB of PixelFormat, colours matched through Palette
// when one is given; false when the system refuses.
bool ReadDIBBits(HBITMAP Bitmap, HPALETTE Palette, BITMAPINFO& Info, void* Bits, TPixelFormat PixelFormat);

// 8 bits: the bitmap becomes an empty 8-bit picture of its size, so its
// pixels are lost; other formats convert it.
void ForcePixelFormat(TBitmap* Bitmap, TPixelFormat PixelFormat);

// Entry 36 r + 6 g + b of red 51 r, green 51 g, blue 51 b. The caller owns it.
HPALETTE CreateCubePalette();
// The Colors colours the octree picks for Bitmap (made 24-bit) at a depth
// of Bits; WithSystemColors keeps the system's 20 static colours at the
// ends of 256 entries and picks 236 between them. Entries the picture has
// no colour for are black. The caller owns it.
HPALETTE CreateOptimizedPalette(TBitmap* Bitmap, int32_t Colors, int32_t Bits, bool WithSystemColors);

// An 8-bit copy of Bitmap (which becomes 24-bit) reduced to the palette
// Reduction names: 1 the system's static colours, 3 the colour cube, 4 the
// display palette, 5 one made for the picture; 0 a 24-bit copy. Dither 0
// maps each pixel to the nearest colour, 1 spreads the error
// (Floyd-Steinberg). Any other value, or reduction 4 without a display
// palette, gives the 8-bit bitmap without its pixels.
std::unique_ptr<ThtBitmap> ReduceBitmapColors(TBitmap* Bitmap, uint8_t Reduction, uint8_t Dither);
// Graphic as the screen can show it: a bitmap of the screen's format
// copied, any other reduced with error spreading to the static colours (4-bit
// screens) or the display palette, with a ThtBitmap's mask; nullptr for
// what is not a bitmap or is empty.
std::unique_ptr<ThtBitmap> MakeDisplayBitmap(TGraphic* Graphic);
