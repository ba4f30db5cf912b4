// The integer rectangle, point and size, and the font's styles and character set,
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
using TSize = SIZE;
#else
// Right and bottom are exclusive.
struct TRect {
    int32_t left, top, right, bottom;
};
struct TPoint {
    int32_t x, y;
};
struct TSize {
    int32_t cx, cy;
};
#endif

// Number x Numerator / Denominator from a 64-bit product, rounded half away
// from zero; -1 when Denominator is 0 or the result leaves the 32-bit range.
#ifdef _WIN32
extern "C" __declspec(dllimport) int __stdcall MulDiv(int nNumber, int nNumerator, int nDenominator);
#else
int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator);
#endif

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
using TFontCharset = Byte;  // a Windows font character set (DEFAULT_CHARSET is 1)
