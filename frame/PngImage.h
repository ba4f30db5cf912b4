// PNG pictures: images of the PNG codec (PngCodec.h) as graphics that draw
// with their alpha, load from files, streams and resources, and give their
// pixels as colours.
#pragma once

#include <string>
#include <vector>

#include "Graphics.h"
#include "PngCodec.h"

// None: opaque. Bit: one colour (or palette entries) fully transparent.
// Partial: an alpha value per pixel or per palette entry.
enum TPNGTransparencyMode { ptmNone, ptmBit, ptmPartial };

class TPngImage : public TGraphic {
public:
    int32_t Width() const override { return FData.Header.Width; }
    int32_t Height() const override { return FData.Header.Height; }
    const TPngHeader& Header() const { return FData.Header; }
    const TPngData& Image() const { return FData; }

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
    void LoadFromMemory(const Byte* Data, size_t Size);
    // The colour and alpha of pixel P at 8 bits each: 0xAARRGGBB.
    uint32_t Argb(size_t P) const;
    size_t PixelIndex(int32_t X, int32_t Y) const;

    TPngData FData;
};
