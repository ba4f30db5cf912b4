// Device output of images: the Windows edge of the graphics library.
#pragma once

#include <windows.h>

#include <cstdint>

// A 40-byte header of a 32-bit, uncompressed bitmap; a positive height
// stores the rows bottom-up.
BITMAPINFOHEADER InitBitmapInfo32(int32_t Width, int32_t Height);
