// The colour of the panel the control tests place controls on, and
// pictures of one colour.
#pragma once

#include <cstdint>

#include "frame/PngImage.h"

inline constexpr TColor PanelColor = 0x306090;

// A W x H RGB picture with alpha of one colour.
inline void Solid(TPngImage& Png, TColor Color, Byte Alpha, int32_t W = 16, int32_t H = 16) {
    Png.CreateBlank(COLOR_RGBALPHA, 8, W, H);
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X) {
            Png.SetPixels(X, Y, Color);
            Png.AlphaScanline(Y)[X] = Alpha;
        }
}
