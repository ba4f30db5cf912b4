// The shapes and colours of a box's four CSS borders, worked out apart from
// any device. Sides are numbered 0 left, 1 top, 2 right, 3 bottom; corners
// 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; side i runs from
// corner i to corner i + 1, so neighbouring bands meet on the diagonal from
// an outer corner to its inner one (mitred corners).
#pragma once

#include <array>
#include <cstdint>

#include "frame/Types.h"
#include "html/input/HSLUtils.h"
#include "html/input/StyleTypes.h"

using ThtBorderWidths = std::array<int32_t, 4>;
using ThtBorderColors = std::array<TColor, 4>;
using ThtBorderStyles = std::array<ThtBorderStyle, 4>;
using ThtBorderCorners = std::array<TPoint, 4>;
// A quadrilateral, in the order its points are joined.
using ThtBorderQuad = std::array<TPoint, 4>;

// The shading of a 3-D border's band.
enum ThtBorderShade { bshPlain, bshDark, bshLight };

// Each red, green and blue byte c of a colour: dark is c x 160 / 255
// rounded, light is 128 + c / 2.
using ThtShadeTable = std::array<uint8_t, 256>;
extern const ThtShadeTable DarkShades;
extern const ThtShadeTable LightShades;
// RGB (a colour already resolved, 0x00BBGGRR) shaded byte by byte; bshPlain
// leaves it as it is. The high byte is dropped.
TColor ShadedColor(TColor RGB, ThtBorderShade Shade);
// The shade of side Side of a band drawn in Style; InnerHalf picks the
// inner half of a groove or a ridge.
ThtBorderShade BandShade(ThtBorderStyle Style, int32_t Side, bool InnerHalf);

// The distances between the two edges: left, top, right, bottom.
ThtBorderWidths BorderWidths(const TRect& BorderRect, const TRect& PaddingRect);
ThtBorderCorners RectCorners(const TRect& R);
// The rectangle halfway between the outer and the inner edge, halves
// truncated toward zero.
TRect HalfwayRect(const TRect& BorderRect, const TRect& PaddingRect);
// Width of each line of a double border Width wide: a third, rounded up
// only when two thirds remain.
int32_t DoubleLineWidth(int32_t Width);
// The inner edge of a double border's outer line and the outer edge of its
// inner line.
struct ThtDoubleLineEdges {
    TRect OuterLineInside, InnerLineOutside;
};
ThtDoubleLineEdges DoubleLineEdges(const TRect& BorderRect, const TRect& PaddingRect);
// The band of side Side between two corner sets: From[i], From[i + 1],
// To[i + 1], To[i].
ThtBorderQuad SideBand(const ThtBorderCorners& From, const ThtBorderCorners& To, int32_t Side);

// Holds every row of both rectangles within ClipTop .. ClipBottom widened
// by the top and bottom border widths, so that a box reaching far beyond
// what is shown is cut off where the cut cannot be seen, and one lying
// wholly outside shrinks to nothing instead of turning inside out.
void ClampBorderRows(TRect& BorderRect, TRect& PaddingRect, int32_t ClipTop, int32_t ClipBottom);

// Consecutive dashed or dotted sides alike in style, colour value and width
// are stroked as one path, First to Last; Closed when the path runs round
// all four sides.
struct ThtStrokeRun {
    int32_t First, Last;
    bool Closed;
};
struct ThtStrokeRuns {
    std::array<ThtStrokeRun, 4> Runs;
    int32_t Count = 0;
};
ThtStrokeRuns StrokeRuns(const ThtBorderStyles& Styles, const ThtBorderColors& Colors, const ThtBorderWidths& Widths);
