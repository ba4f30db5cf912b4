// Opaque 32-bit colours and a picture whose every pixel says where it is,
// for the tests of the graphics library's pictures.
#pragma once

#include <utility>

#include "graphics/Raster32.h"

inline constexpr TColor32 Black = 0xFF000000, White = 0xFFFFFFFF, Red = 0xFFFF0000, Green = 0xFF00FF00,
                          Blue = 0xFF0000FF;

// A Width x Height image whose pixel (x, y) is opaque with red x and green y.
inline TRaster32 Ramp(int32_t Width, int32_t Height) {
    TArrayOfColor32 Pixels;
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X) Pixels.push_back(0xFF000000 | TColor32(X) << 16 | TColor32(Y) << 8);
    return TRaster32(std::move(Pixels), Width, Height);
}
