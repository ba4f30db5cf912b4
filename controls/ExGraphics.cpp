/*
 * Packs a resolved GDI colour, red lowest, into blue-lowest ARGB order.
 */
#include "ExGraphics.h"

TAlphaColor ColorToArgb(TColor Color, Byte Alpha) {
    const auto RGB = static_cast<uint32_t>(ColorToRGB(Color));
    return static_cast<uint32_t>(Alpha) << 24 | GetRValue(RGB) << 16 | GetGValue(RGB) << 8 | GetBValue(RGB);
}
