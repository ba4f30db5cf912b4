/*
 * Does the arithmetic for drawing a box's four borders: shading colours, cutting the ring between
 * two rectangles into one polygon a side, and grouping dashed or dotted sides into strokes.
 * RectCorners turns a rectangle into a corner set, and SideBand joins two such sets into a band.
 * ClampBorderRows changes the rectangles it is given, so it has to run before widths, corners or
 * line edges are derived from them. The two shade tables are the only shared data, and they are
 * constant.
 */
#include "html/layout/BorderGeometry.h"

#include <algorithm>

#include "html/layout/Lengths.h"

namespace {

constexpr ThtShadeTable MakeTable(uint8_t (*Shade)(int32_t)) {
    ThtShadeTable Table{};
    for (int32_t C = 0; C < 256; ++C) Table[C] = Shade(C);
    return Table;
}

constexpr uint8_t Dark(int32_t C) { return static_cast<uint8_t>((C * 160 + 127) / 255); }
// The largest input still fits a byte: 255 gives 128 + 127 = 255.
constexpr uint8_t Light(int32_t C) { return static_cast<uint8_t>(128 + C / 2); }

bool IsStroked(ThtBorderStyle Style) { return Style == bssDashed || Style == bssDotted; }

// Summed in 64 bits, since two large coordinates of the same sign could overflow 32.
int32_t Halfway(int32_t A, int32_t B) { return static_cast<int32_t>((int64_t{A} + B) / 2); }

}  // namespace

const ThtShadeTable DarkShades = MakeTable(Dark);
const ThtShadeTable LightShades = MakeTable(Light);

TColor ShadedColor(TColor RGB, ThtBorderShade Shade) {
    if (Shade == bshPlain) return RGB & 0xFFFFFF;
    const ThtShadeTable& Table = Shade == bshDark ? DarkShades : LightShades;
    return Table[RGB & 0xFF] | Table[(RGB >> 8) & 0xFF] << 8 | Table[(RGB >> 16) & 0xFF] << 16;
}

ThtBorderShade BandShade(ThtBorderStyle Style, int32_t Side, bool InnerHalf) {
    // Left and top take the first shade, right and bottom the other.
    ThtBorderShade UpperLeft;
    switch (Style) {
    case bssInset: UpperLeft = bshDark; break;
    case bssOutset: UpperLeft = bshLight; break;
    case bssGroove: UpperLeft = InnerHalf ? bshLight : bshDark; break;
    case bssRidge: UpperLeft = InnerHalf ? bshDark : bshLight; break;
    default: return bshPlain;
    }
    if (Side <= 1) return UpperLeft;
    return UpperLeft == bshDark ? bshLight : bshDark;
}

ThtBorderWidths BorderWidths(const TRect& BorderRect, const TRect& PaddingRect) {
    return {SatSub(PaddingRect.left, BorderRect.left), SatSub(PaddingRect.top, BorderRect.top),
            SatSub(BorderRect.right, PaddingRect.right), SatSub(BorderRect.bottom, PaddingRect.bottom)};
}

ThtBorderCorners RectCorners(const TRect& R) {
    return {TPoint{R.left, R.bottom}, TPoint{R.left, R.top}, TPoint{R.right, R.top}, TPoint{R.right, R.bottom}};
}

TRect HalfwayRect(const TRect& BorderRect, const TRect& PaddingRect) {
    return {Halfway(BorderRect.left, PaddingRect.left), Halfway(BorderRect.top, PaddingRect.top),
            Halfway(BorderRect.right, PaddingRect.right), Halfway(BorderRect.bottom, PaddingRect.bottom)};
}

// A width of 5 gives two lines of 2 with a gap of 1; a width of 4 gives lines of 1 with a gap of
// 2.
int32_t DoubleLineWidth(int32_t Width) { return Width / 3 + (Width % 3 == 2 ? 1 : 0); }

ThtDoubleLineEdges DoubleLineEdges(const TRect& BorderRect, const TRect& PaddingRect) {
    const ThtBorderWidths W = BorderWidths(BorderRect, PaddingRect);
    ThtBorderWidths T;
    std::transform(W.begin(), W.end(), T.begin(), DoubleLineWidth);
    return {{SatAdd(BorderRect.left, T[0]), SatAdd(BorderRect.top, T[1]), SatSub(BorderRect.right, T[2]),
             SatSub(BorderRect.bottom, T[3])},
            {SatSub(PaddingRect.left, T[0]), SatSub(PaddingRect.top, T[1]), SatAdd(PaddingRect.right, T[2]),
             SatAdd(PaddingRect.bottom, T[3])}};
}

ThtBorderQuad SideBand(const ThtBorderCorners& From, const ThtBorderCorners& To, int32_t Side) {
    // Side 3 wraps round to corner 0. The points run out along From and back along To, so the
    // outline does not cross itself.
    const int32_t Next = (Side + 1) % 4;
    return {From[Side], From[Next], To[Next], To[Side]};
}

void ClampBorderRows(TRect& BorderRect, TRect& PaddingRect, int32_t ClipTop, int32_t ClipBottom) {
    // Measured before any row moves, because clamping can change the widths. A negative width
    // counts as 0 below and so cannot narrow the range.
    const ThtBorderWidths W = BorderWidths(BorderRect, PaddingRect);
    const int32_t Top = SatSub(ClipTop, std::max(W[1], 0));
    // std::clamp needs its lower bound not above its upper one, which this max ensures.
    const int32_t Bottom = std::max(Top, SatAdd(ClipBottom, std::max(W[3], 0)));
    for (TRect* R : {&BorderRect, &PaddingRect}) {
        R->top = std::clamp<int32_t>(R->top, Top, Bottom);
        R->bottom = std::clamp<int32_t>(R->bottom, Top, Bottom);
    }
}

ThtStrokeRuns StrokeRuns(const ThtBorderStyles& Styles, const ThtBorderColors& Colors, const ThtBorderWidths& Widths) {
    ThtStrokeRuns Result;
    int32_t First = -1;
    for (int32_t I = 0; I < 4; ++I) {
        if (!IsStroked(Styles[I])) continue;
        if (First < 0) First = I;
        // The test for side 3 comes first and keeps I + 1 within the arrays. Dashed, dashed,
        // solid, dashed with equal colours and widths gives the runs 0 to 1 and 3 to 3; sides 3
        // and 0 are joined only when one run covers all four.
        const bool Ends = I == 3 || Styles[I + 1] != Styles[I] || Colors[I + 1] != Colors[I] ||
                          Widths[I + 1] != Widths[I];
        if (!Ends) continue;
        Result.Runs[Result.Count++] = {First, I, I == 3 && First == 0};
        First = -1;
    }
    return Result;
}
