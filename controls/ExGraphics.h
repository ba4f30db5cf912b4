// Colour conversion for GDI+.
#pragma once

#include "frame/Graphics.h"

using TAlphaColor = uint32_t;  // 0xAARRGGBB

// Color (system colours resolved) as 0xAARRGGBB with Alpha in the top byte.
TAlphaColor ColorToArgb(TColor Color, Byte Alpha = 0xFF);
