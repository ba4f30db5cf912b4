// JPEG pictures: the file's bytes kept, decoded (JpegCodec.h) into a bitmap
// of the chosen pixel format when first drawn or asked for.
#pragma once

#include <memory>
#include <vector>

#include "Graphics.h"
#include "JpegCodec.h"

// Full colour, or 8 bits through a palette.
enum TJPEGPixelFormat { jf24Bit, jf8Bit };

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;
    ~TJPEGImage() override;

    // The file from the stream's position to its end; EJPEG when its header
    // cannot be read or the picture is above MaxImagePixels.
    void LoadFromStream(TStream* Stream);

    int32_t Width() const override { return FHeader.Width; }
    int32_t Height() const override { return FHeader.Height; }
    bool Grayscale() const { return FHeader.Grayscale; }
    TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TJPEGPixelFormat Value);
    // The colours an 8-bit colour picture is reduced to; nullptr lets the
    // decoder pick them. A copy is kept.
    void SetPalette(HPALETTE Value);
    // The decoded picture: 24 bits, or 8 bits for grey and reduced colour
    // pictures; EJPEG for damaged data.
    TBitmap* Bitmap();

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    std::vector<Byte> FData;
    TJpegPixels FHeader;
    TJPEGPixelFormat FPixelFormat = jf24Bit;
    HPALETTE FPalette = nullptr;
    std::unique_ptr<TBitmap> FBitmap;
};
