// PNG pictures: our own codec over zlib for every colour type and bit depth
// of the format, with palettes, transparency and the ancillary chunks.
#pragma once

#include <string>
#include <vector>

#include "Graphics.h"

// Every damaged or unsupported PNG file raises this, with a message that says
// what is wrong.
NORVANE_EXCEPTION(EPNGError, EInvalidGraphic);

// Colour types as the header stores them.
constexpr Byte COLOR_GRAYSCALE = 0;
constexpr Byte COLOR_RGB = 2;
constexpr Byte COLOR_PALETTE = 3;
constexpr Byte COLOR_GRAYSCALEALPHA = 4;
constexpr Byte COLOR_RGBALPHA = 6;

// None: opaque. Bit: one colour (or palette entries) fully transparent.
// Partial: an alpha value per pixel or per palette entry.
enum TPNGTransparencyMode { ptmNone, ptmBit, ptmPartial };

struct TPngHeader {
    int32_t Width = 0;
    int32_t Height = 0;
    Byte BitDepth = 8;
    Byte ColorType = COLOR_RGB;
    Byte InterlaceMethod = 0;  // as read; images are written without interlacing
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
};

class TPngImage : public TGraphic {
public:
    int32_t Width() const override { return FData.Header.Width; }
    int32_t Height() const override { return FData.Header.Height; }
    const TPngHeader& Header() const { return FData.Header; }

    // A new image with every sample 0; a palette image gets a grey ramp of
    // 2^BitDepth entries. EPNGError for a combination PNG does not allow.
    void CreateBlank(Byte ColorType, Byte BitDepth, int32_t AWidth, int32_t AHeight);
    // From another PNG picture (a copy) or a bitmap (8-bit RGB, its alpha
    // bytes left out).
    void Assign(TPersistent* Source) override;

    // Reading takes the rest of the stream; the image stays unchanged when
    // the data is damaged.
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream) const;
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName) const;
    // An RCDATA resource of Instance; the name matches regardless of case.
    void LoadFromResourceName(HINSTANCE Instance, const String& Name);

    // The colour of a pixel at 8 bits per channel; setting one takes the
    // nearest the format holds (the nearest palette entry for palettes).
    TColor Pixels(int32_t X, int32_t Y) const;
    void SetPixels(int32_t X, int32_t Y, TColor Value);
    // One byte per sample of Row: blue, green and red for the RGB types, else
    // the grey value or palette index at the image's bit depth. With 16 bits
    // per sample these are the high bytes.
    Byte* Scanline(int32_t Row);
    // The alpha values of Row for the types with alpha, else nullptr.
    Byte* AlphaScanline(int32_t Row);
    // Gives the image an alpha channel: grey becomes grey with alpha, RGB and
    // palette become RGB with alpha (8 bits for grey below 8 and palettes),
    // each pixel keeping the transparency it had.
    void CreateAlpha();

    TPNGTransparencyMode TransparencyMode() const;
    // The colour drawn transparent under ptmBit, else 0.
    TColor TransparentColor() const;

    int32_t PaletteCount() const { return static_cast<int32_t>(FData.Palette.size()); }
    TColor PaletteColor(int32_t Index) const;
    void SetPaletteColor(int32_t Index, TColor Value);

    const std::vector<TPngChunk>& Chunks() const { return FData.Chunks; }
    // The first chunk named Name, or nullptr.
    const TPngChunk* FindChunk(const std::string& Name) const;
    void RemoveChunk(const TPngChunk* Chunk);

protected:
    // With per-pixel alpha, stretched to Rect.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    struct TPngData {
        TPngHeader Header;
        // Per pixel, row by row: the colour bytes (see Scanline), the alpha
        // bytes, and for 16-bit samples the low bytes of both.
        std::vector<Byte> Color, ColorLow, Alpha, AlphaLow;
        std::vector<TColor> Palette;
        std::vector<Byte> PaletteAlpha;  // tRNS of a palette image; missing entries are opaque
        bool HasKey = false;             // tRNS of a grey or RGB image
        uint16_t Key[3] = {};            // its grey, or red, green and blue samples
        std::vector<TPngChunk> Chunks;
    };
    friend class TPngCodec;

    void LoadFromMemory(const Byte* Data, size_t Size);
    // The colour and alpha of pixel P at 8 bits each: 0xAARRGGBB.
    uint32_t Argb(size_t P) const;
    size_t PixelIndex(int32_t X, int32_t Y) const;

    TPngData FData;
};
