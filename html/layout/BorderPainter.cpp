/*
 * Paints a box's CSS borders on a GDI canvas. DrawCssBorder first cuts the rectangles to the clip
 * rows, then derives widths, corners and stroke runs from the cut rectangles. If a dashed, dotted
 * or double side is present, the background goes down before the sides, which are then drawn in
 * the order left, top, right, bottom. Solid, 3-D and double sides are filled as polygons, while
 * dashed and dotted ones are stroked as paths along the middle of the border.
 */
#include "html/layout/BorderPainter.h"

#include <algorithm>

#include "html/input/StyleUn.h"

namespace {

// The span of GDI's 32-bit coordinates, for a device that reports no clip
// box (a metafile being recorded).
constexpr int32_t GdiCoordinateLimit = (1 << 27) - 1;

bool AnyStyle(const ThtBorderStyles& Styles, std::initializer_list<ThtBorderStyle> Wanted) {
    return std::any_of(Styles.begin(), Styles.end(), [&](ThtBorderStyle S) {
        return std::find(Wanted.begin(), Wanted.end(), S) != Wanted.end();
    });
}

// Fills through a temporary region, so no outline is drawn and the canvas pen plays no part. The
// canvas brush is left solid and in this colour. If the region cannot be created, the band is
// skipped.
void FillQuad(TCanvas* Canvas, const ThtBorderQuad& Quad, TColor RGB) {
    HRGN Region = CreatePolygonRgn(Quad.data(), 4, ALTERNATE);
    if (!Region) return;
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(RGB | PaletteRelativeBit);
    FillRgn(Canvas->Handle(), Region, Canvas->Brush()->Handle());
    DeleteObject(Region);
}

void FillBackground(HDC DC, const TRect& BorderRect, const TRect& PaddingRect, TColor RGB) {
    HRGN Outer = CreateRectRgnIndirect(&BorderRect);
    HRGN Inner = CreateRectRgnIndirect(&PaddingRect);
    HBRUSH Brush = CreateSolidBrush(static_cast<COLORREF>(RGB | PaletteRelativeBit));
    // RGN_DIFF takes the inner rectangle out of the outer one, leaving the ring under the borders,
    // so the box's content area is not painted. Whichever objects were created are deleted below,
    // even if another failed.
    if (Outer && Inner && Brush && CombineRgn(Outer, Outer, Inner, RGN_DIFF) != ERROR) FillRgn(DC, Outer, Brush);
    for (HGDIOBJ Object : {static_cast<HGDIOBJ>(Outer), static_cast<HGDIOBJ>(Inner), static_cast<HGDIOBJ>(Brush)})
        if (Object) DeleteObject(Object);
}

// A geometric pen selected into a DC for one stroked path; the old pen is
// reselected and this one deleted however the stroke ends.
class TStrokePen {
public:
    TStrokePen(HDC ADC, ThtBorderStyle Style, int32_t Width, TColor RGB) : DC(ADC) {
        const LOGBRUSH Brush{BS_SOLID, static_cast<COLORREF>(RGB | PaletteRelativeBit), 0};
        const DWORD PenStyle = PS_GEOMETRIC | PS_JOIN_MITER |
                               (Style == bssDotted ? PS_DOT | PS_ENDCAP_ROUND : PS_DASH | PS_ENDCAP_SQUARE);
        Pen = ExtCreatePen(PenStyle, static_cast<DWORD>(Width), &Brush, 0, nullptr);
        if (Pen) Old = SelectObject(DC, Pen);
    }
    ~TStrokePen() {
        if (!Pen) return;
        // The old pen goes back first, because a pen must not be deleted while it is selected into
        // a DC.
        SelectObject(DC, Old);
        DeleteObject(Pen);
    }
    // A copy would restore and delete the same pen a second time.
    TStrokePen(const TStrokePen&) = delete;
    TStrokePen& operator=(const TStrokePen&) = delete;
    explicit operator bool() const { return Pen != nullptr; }

private:
    HDC DC;
    HPEN Pen = nullptr;
    HGDIOBJ Old = nullptr;
};

// Strokes sides Run.First .. Run.Last along the middle line in one path.
void StrokeRun(HDC DC, const ThtStrokeRun& Run, const ThtBorderCorners& Middle, ThtBorderStyle Style,
               int32_t Width, TColor RGB) {
    // A GDI pen of width 0 still draws a pixel wide: a side of no width shows nothing.
    if (Width <= 0) return;
    TStrokePen Pen(DC, Style, Width, RGB);
    if (!Pen) return;
    BeginPath(DC);
    // The path starts at the first side's own corner and gains one line a side: a run from 1 to 2
    // moves to corner 1, then draws to corners 2 and 3.
    MoveToEx(DC, Middle[Run.First].x, Middle[Run.First].y, nullptr);
    for (int32_t Side = Run.First; Side <= Run.Last; ++Side) {
        const TPoint& To = Middle[(Side + 1) % 4];
        LineTo(DC, To.x, To.y);
    }
    // The last line already ends at the starting corner, but only closing the figure gives that
    // corner a mitred join instead of two end caps.
    if (Run.Closed) CloseFigure(DC);
    EndPath(DC);
    // StrokePath uses the pen currently selected, so Pen has to live until this call is done.
    StrokePath(DC);
}

}  // namespace

void DrawCssBorder(TCanvas* Canvas, const TRect& BorderRect, const TRect& PaddingRect, const ThtBorderColors& Colors,
                   const ThtBorderStyles& Styles, TColor Background, bool /*Printing*/, const ThtColorMap& ColorMap) {
    HDC DC = Canvas->Handle();
    TRect Clip;
    switch (GetClipBox(DC, &Clip)) {
    case NULLREGION: return;
    // Only the top and bottom of Clip are read afterwards, so left and right can stay 0.
    case ERROR: Clip = {0, -GdiCoordinateLimit, 0, GdiCoordinateLimit}; break;
    default: break;
    }
    TRect Outer = BorderRect, Inner = PaddingRect;
    ClampBorderRows(Outer, Inner, Clip.top, Clip.bottom);
    // Taken after clamping, so a top or bottom edge lying far outside the clip has width 0 here.
    // In a box dashed all round, that side then differs from its neighbours, splits the run and is
    // not stroked.
    const ThtBorderWidths W = BorderWidths(Outer, Inner);
    if (std::all_of(W.begin(), W.end(), [](int32_t Width) { return Width == 0; })) return;

    const ThtBorderCorners O = RectCorners(Outer), I = RectCorners(Inner);
    // Clearing the high byte lets the drawing helpers add PaletteRelativeBit to a plain 0x00BBGGRR
    // value.
    const auto ClientRGB = [&](TColor Color) { return ColorToRGB(ColorMap(Color, htseClient)) & 0xFFFFFF; };
    // These styles leave gaps that the background has to show through. It fills the ring on all
    // four sides, so it must come before any side is drawn.
    if (Background != clNone && AnyStyle(Styles, {bssDashed, bssDotted, bssDouble}))
        FillBackground(DC, Outer, Inner, ClientRGB(Background));

    // M holds the middle corners, A the inside of a double border's outer line and B the outside
    // of its inner line. Each is filled only when a style present reads it.
    ThtBorderCorners M{}, A{}, B{};
    if (AnyStyle(Styles, {bssGroove, bssRidge, bssDashed, bssDotted})) M = RectCorners(HalfwayRect(Outer, Inner));
    if (AnyStyle(Styles, {bssDouble})) {
        const ThtDoubleLineEdges Lines = DoubleLineEdges(Outer, Inner);
        A = RectCorners(Lines.OuterLineInside);
        B = RectCorners(Lines.InnerLineOutside);
    }

    const ThtStrokeRuns Runs = StrokeRuns(Styles, Colors, W);
    // Runs come in ascending side order, so one index that moves on after each stroke is enough.
    // Colour, style and width may be taken from the last side, as they are alike throughout a run.
    int32_t NextRun = 0;
    for (int32_t Side = 0; Side < 4; ++Side) {
        const ThtBorderStyle Style = Styles[Side];
        if (Style == bssNone) continue;
        const TColor C = ClientRGB(Colors[Side]);
        switch (Style) {
        case bssSolid:
        case bssInset:
        case bssOutset: FillQuad(Canvas, SideBand(O, I, Side), ShadedColor(C, BandShade(Style, Side, false))); break;
        case bssGroove:
        case bssRidge:
            FillQuad(Canvas, SideBand(O, M, Side), ShadedColor(C, BandShade(Style, Side, false)));
            FillQuad(Canvas, SideBand(M, I, Side), ShadedColor(C, BandShade(Style, Side, true)));
            break;
        case bssDouble:
            FillQuad(Canvas, SideBand(O, A, Side), C);
            FillQuad(Canvas, SideBand(B, I, Side), C);
            break;
        default:
            // A run is stroked when its last side is reached.
            if (NextRun < Runs.Count && Runs.Runs[NextRun].Last == Side)
                StrokeRun(DC, Runs.Runs[NextRun++], M, Style, W[Side], C);
            break;
        }
    }
}
