// PNG files to pixels and back: our own codec over zlib for every colour type
// and bit depth of the format, with palettes, transparency and the ancillary
// chunks. The picture class that draws them is TPngImage (PngImage.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImageLimit.h"
#include "SysUtils.h"

// Every damaged or unsupported PNG file raises this, with a message that says
// what is wrong.
NORVANE_EXCEPTION(EPNGError, EInvalidGraphic);

// Colour types as the header stores them.
constexpr Byte COLOR_GRAYSCALE = 0;
constexpr Byte COLOR_RGB = 2;
constexpr Byte COLOR_PALETTE = 3;
constexpr Byte COLOR_GRAYSCALEALPHA = 4;
constexpr Byte COLOR_RGBALPHA = 6;

// The header chunk (IHDR): size and pixel format.
struct TPngHeader {
    // Larger images are refused before anything is allocated for them.
    static constexpr int32_t MaxSide = 65535;
    static constexpr int64_t MaxPixels = MaxImagePixels;

    int32_t Width = 0;
    int32_t Height = 0;
    Byte BitDepth = 8;
    Byte ColorType = COLOR_RGB;
    Byte InterlaceMethod = 0;  // as read; images are written without interlacing

    // A colour type and bit depth that PNG defines.
    bool ValidFormat() const;
    // Both sides at least 1 and within the limits above.
    bool Fits() const;
    // Samples per pixel: grey | red, green, blue | palette index, then alpha.
    int SampleCount() const;
    bool HasAlphaChannel() const { return ColorType == COLOR_GRAYSCALEALPHA || ColorType == COLOR_RGBALPHA; }
    bool IsRgb() const { return ColorType == COLOR_RGB || ColorType == COLOR_RGBALPHA; }
    // A sample at this bit depth to 8 bits and back.
    Byte SampleTo8(uint16_t Value) const;
    uint16_t SampleFrom8(Byte Value) const;
};

// Where an ancillary chunk stood, so that it is written back there: before
// the palette, between palette and image data, or after the image data.
enum TPngChunkPlace { cpBeforePalette, cpBeforeData, cpAfterData };

// An ancillary chunk kept as it was read ("gAMA", "tEXt" ...). Those that
// depend on the pixel format are dropped when the format changes.
struct TPngChunk {
    std::string Name;
    std::vector<Byte> Data;
    TPngChunkPlace Place;

    // False for a chunk that describes the pixel format (an upper-case last
    // letter in its name).
    bool SafeToCopy() const { return Name[3] >= 'a'; }
};

struct TPngPaletteEntry {
    Byte Red = 0, Green = 0, Blue = 0;
    friend bool operator==(const TPngPaletteEntry&, const TPngPaletteEntry&) = default;
};

// An image as the codec reads and writes it.
struct TPngData {
    TPngHeader Header;
    // Per pixel, row by row: the colour bytes (blue, green and red for the
    // RGB types, else the grey value or palette index), the alpha bytes, and
    // for 16-bit samples the low bytes of both.
    std::vector<Byte> Color, ColorLow, Alpha, AlphaLow;
    std::vector<TPngPaletteEntry> Palette;
    std::vector<Byte> PaletteAlpha;  // tRNS of a palette image; missing entries are opaque
    bool HasKey = false;             // tRNS of a grey or RGB image
    uint16_t Key[3] = {};            // its grey, or red, green and blue samples
    std::vector<TPngChunk> Chunks;

    size_t PixelCount() const { return static_cast<size_t>(Header.Width) * static_cast<size_t>(Header.Height); }
    // Makes the planes for the header's format, every sample 0.
    void Allocate();
    // The samples of pixel P in file order (see SampleCount), at the image's
    // bit depth.
    void GetSamples(size_t P, uint16_t* S) const;
    void PutSamples(size_t P, const uint16_t* S);
    // True when the colour samples S are the transparent key.
    bool IsKey(const uint16_t* S) const;
    // The colour and alpha of pixel P at 8 bits each: 0xAARRGGBB.
    uint32_t Argb(size_t P) const;
    // Every pixel's Argb, in order, into Pixels (room for PixelCount).
    void ArgbPixels(uint32_t* Pixels) const;
};

// The image of a PNG file. EPNGError when the data is damaged, unsupported
// or too large.
TPngData DecodePng(const Byte* Data, size_t Size);
// The PNG file of Image, not interlaced.
std::vector<Byte> EncodePng(const TPngData& Image);
