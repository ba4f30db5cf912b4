// Resampling support of the graphics library.
#pragma once

#include "Raster32.h"

// Premultiplies Count straight-alpha pixels of Src into Dst; Src and Dst may
// be the same row.
void PremultiplyPixelRow(const TColor32* Src, PColor32 Dst, int32_t Count);
