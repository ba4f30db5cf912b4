// Hue, saturation and lightness to RGB, by the CSS algorithm.
#pragma once

#include <cstdint>

using TColor = int32_t;  // 0x00BBGGRR, as the class library's colour

// H is a fraction of the full turn, S and L fractions of 1; the channels
// are rounded half to even.
TColor ColorFromHsl(double H, double S, double L);
// The hue in degrees.
TColor ColorFromHsl(int32_t H, double S, double L);
// The hue in degrees, saturation and lightness in percent.
TColor ColorFromHsl(int32_t H, int32_t S, int32_t L);
