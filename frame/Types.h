// The integer rectangle and point, and the font's styles and character set,
// of the class library, for portable code. On Windows the rectangle and
// point are the platform's RECT and POINT, so that portable code and the
// windowed code pass the same types; elsewhere a record of the same layout
// and field names stands in for them.
#pragma once

#include <cstdint>

#include "System.h"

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

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
using TFontCharset = Byte;  // a Windows font character set (DEFAULT_CHARSET is 1)
