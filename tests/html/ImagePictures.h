// Pictures of every kind the image loader reads, written at test time by
// the project's own writers (BMP, PNG, GIF), by libjpeg and by hand (icon
// and cursor files), from a function that gives each pixel's colour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GifFiles.h"
#include "frame/Classes.h"

// Stream holding Bytes, at its start.
inline void Fill(TMemoryStream& Stream, const TBytes& Bytes) {
    if (!Bytes.empty()) Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Stream.SetPosition(0);
}

// 0xAARRGGBB of the pixel at X, Y.
using TPixelColor = std::function<uint32_t(int32_t X, int32_t Y)>;

// The test pictures' pattern: red on the left half, blue on the right, the
// lower-left pixel green; alpha 255.
uint32_t QuarterPattern(int32_t X, int32_t Y, int32_t Width, int32_t Height);

TBytes BmpPicture(int32_t Width, int32_t Height, const TPixelColor& Color);
// 8-bit RGBA (or RGB without alpha) with its alpha as given.
TBytes PngPicture(int32_t Width, int32_t Height, const TPixelColor& Color, bool WithAlpha);
// Quality 95, colour or grey.
TBytes JpegPicture(int32_t Width, int32_t Height, const TPixelColor& Color, bool Grey = false);
// One 32 x 32 (or Width x Height) 24-bit entry with its 1-bit mask: pixels
// of alpha 0 are transparent; Cursor writes a cursor file with hot spot 1, 2.
TBytes IconPicture(int32_t Width, int32_t Height, const TPixelColor& Color, bool Cursor = false);

// The file with the 16-bit little-endian value at Offset replaced: a
// header's declared size made larger than its data.
TBytes Patched16(TBytes File, size_t Offset, uint16_t Value);
TBytes Patched32(TBytes File, size_t Offset, uint32_t Value);
TBytes Patched16BigEndian(TBytes File, size_t Offset, uint16_t Value);
// The offset of the first start-of-frame segment's height in a JPEG file.
size_t JpegFrameSizeOffset(const TBytes& File);
