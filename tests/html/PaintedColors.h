// The colours the drawing tests paint pages in (the class library's TColor,
// 0x00BBGGRR), and a pixel a case expects of the painted page.
#pragma once

#include <cstdint>

#include "frame/Colors.h"

inline constexpr TColor Paper = clWhite, White = clWhite, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000,
                        Black = 0x000000;

// The colour expected at X, Y.
struct TProbe {
    int32_t X, Y;
    TColor Color;
};
