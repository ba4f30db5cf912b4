// The integer rectangle and point of the class library, for portable code.
// On Windows they are the platform's RECT and POINT, so that portable code
// and the windowed code pass the same types; elsewhere a record of the same
// layout and field names stands in for them.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windef.h>

using TRect = RECT;
using TPoint = POINT;
#else
// Right and bottom are exclusive.
struct TRect {
    int32_t left, top, right, bottom;
};
struct TPoint {
    int32_t x, y;
};
#endif
