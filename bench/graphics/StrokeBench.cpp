// Stroking against cairo on the same paths, one thread, in one run: 1000
// icon-sized polylines (open and closed) drawn one by one into a 24 x 24
// image, and one polyline cut into 1000 dashes. Both draw opaque black
// into 32-bit images, anti-aliased; ours outlines with OutlinePaths and
// fills through the rasteriser, cairo strokes directly. Each case first
// draws once on both sides and compares the covered areas; a case whose
// areas differ by more than the tolerance reports no ratio.
#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "BestTime.h"
#include "graphics/Draw.h"

namespace {

constexpr int Rounds = 20;
constexpr int32_t IconSide = 24;
constexpr int IconCount = 1000;
constexpr double MiterLimit = 4;
// The largest sum of alpha differences, relative to cairo's covered area,
// that still counts as the same drawing.
constexpr double AreaTolerance = 0.03;

struct TIconPath {
    TPathD Points;
    bool Closed;
};

// Whether every corner of Path (the closing ones too when Closed) keeps its
// miter within the limit, with a margin: past the limit our outline cuts the
// corner square at half the width from the point, as the stroke outline
// prescribes, where cairo bevels it, so such corners would not compare.
bool CornersWithinMiterLimit(const TPathD& Path, bool Closed) {
    const size_t N = Path.size();
    for (size_t I = Closed ? 0 : 1; I < (Closed ? N : N - 1); ++I) {
        const TPointD& A = Path[(I + N - 1) % N];
        const TPointD& B = Path[I];
        const TPointD& C = Path[(I + 1) % N];
        const double L1 = std::hypot(B.X - A.X, B.Y - A.Y), L2 = std::hypot(C.X - B.X, C.Y - B.Y);
        if (L1 < 0.5 || L2 < 0.5) return false;
        const double CosA = ((B.X - A.X) * (C.X - B.X) + (B.Y - A.Y) * (C.Y - B.Y)) / (L1 * L2);
        const double Limit = MiterLimit * 0.9;
        if (CosA + 1 <= 2 / (Limit * Limit)) return false;
    }
    return true;
}

// Polylines of 3 to 8 points inside the icon, every third one closed, with
// no corner past the miter limit.
std::vector<TIconPath> IconPaths() {
    std::mt19937 Random(24);
    std::uniform_real_distribution<double> Coordinate(2, IconSide - 2);
    std::uniform_int_distribution<int> Count(3, 8);
    std::vector<TIconPath> Paths;
    while (Paths.size() < IconCount) {
        TIconPath Path{{}, Paths.size() % 3 == 0};
        for (int N = Count(Random); N > 0; --N) Path.Points.push_back({Coordinate(Random), Coordinate(Random)});
        if (CornersWithinMiterLimit(Path.Points, Path.Closed)) Paths.push_back(std::move(Path));
    }
    return Paths;
}

// A zigzag across a 512 x 512 image, 10000 long: 1000 dashes of (6, 4).
TPathD DashLine() {
    TPathD Path;
    for (int I = 0; I <= 40; ++I) Path.push_back({6.0 + (I % 2) * 500, 6 + I * 12.0});
    // Shortened so that the whole comes to 10000.
    double Length = 0;
    for (size_t I = 1; I < Path.size(); ++I) Length += std::hypot(Path[I].X - Path[I - 1].X, Path[I].Y - Path[I - 1].Y);
    const double Over = Length - 10000;
    TPointD& Last = Path.back();
    const TPointD& Before = Path[Path.size() - 2];
    const double Segment = std::hypot(Last.X - Before.X, Last.Y - Before.Y);
    Last = {Last.X + (Before.X - Last.X) * Over / Segment, Last.Y + (Before.Y - Last.Y) * Over / Segment};
    return Path;
}

// The cairo join that draws what our outline draws: below a half width of 1
// our outline joins closed paths with a plain cut (a bevel), and open paths'
// round joins too.
cairo_line_join_t CairoJoin(TJoinStyle JoinStyle, double Width, bool Closed) {
    if ((Width / 2 < 1 && Closed) || (Width / 2 <= 1 && JoinStyle == jsRound)) return CAIRO_LINE_JOIN_BEVEL;
    return JoinStyle == jsRound ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER;
}

void CairoPath(cairo_t* Cr, const TPathD& Path, bool Closed) {
    cairo_move_to(Cr, Path[0].X, Path[0].Y);
    for (size_t I = 1; I < Path.size(); ++I) cairo_line_to(Cr, Path[I].X, Path[I].Y);
    if (Closed) cairo_close_path(Cr);
}

// Our rasteriser gives 318 of alpha per unit of covered area, full from 0.8
// of a pixel, where cairo gives 255: cairo's alpha seen through our scale.
int OurAlphaOfArea(int CairoAlpha) { return std::min(255, (CairoAlpha * 318 + 127) / 255); }

// The alpha of each pixel summed (covered area times 255), and the sum of
// the alpha differences of two images of the same size, cairo's alpha on
// our coverage scale.
struct TCoverage {
    double Ours = 0, Peer = 0, Difference = 0;

    void Add(const TColor32* OurPixels, const uint32_t* PeerPixels, size_t Count) {
        for (size_t I = 0; I < Count; ++I) {
            const int A = int(OurPixels[I] >> 24), B = OurAlphaOfArea(int(PeerPixels[I] >> 24));
            Ours += A, Peer += B, Difference += std::abs(A - B);
        }
    }
    // Whether the two drew the same, within AreaTolerance; prints why not.
    bool Same(const char* Case) const {
        const double Relative = Difference / Peer;
        if (Relative <= AreaTolerance) return true;
        std::printf("%-30s | drawings differ: %.1f %% of cairo's area (ours %.0f, cairo %.0f): no ratio\n", Case,
                    Relative * 100, Ours / 255, Peer / 255);
        return false;
    }
};

struct TCairoImage {
    cairo_surface_t* Surface;
    cairo_t* Cr;

    TCairoImage(int32_t Side, double Width) {
        Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side, Side);
        Cr = cairo_create(Surface);
        cairo_set_line_width(Cr, Width);
        cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_miter_limit(Cr, MiterLimit);
    }
    ~TCairoImage() {
        cairo_destroy(Cr);
        cairo_surface_destroy(Surface);
    }
    void Stroke(const TPathD& Path, bool Closed) {
        cairo_set_operator(Cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(Cr);
        cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(Cr, 0, 0, 0, 1);
        CairoPath(Cr, Path, Closed);
        cairo_stroke(Cr);
        cairo_surface_flush(Surface);
    }
    const uint32_t* Pixels() const { return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(Surface)); }
};

void PrintRow(const char* Case, const TBestTimes& Best, const TCoverage& Coverage) {
    std::printf("%-30s | %8.2f | %8.2f | %6.2f | %5.2f\n", Case, Best.Ours * 1e3, Best.Peer * 1e3,
                Best.Peer / Best.Ours, Coverage.Difference / Coverage.Peer * 100);
}

void MeasureIcons(const std::vector<TIconPath>& Paths, double Width, TJoinStyle JoinStyle, const char* JoinName) {
    TRaster32 Icon(IconSide, IconSide);
    TColorRenderer Renderer(0xFF000000);
    const auto DrawOurs = [&](const TIconPath& Path) {
        Icon.Clear();
        StrokePathsWithRenderer(&Icon, {Path.Points}, Width, &Renderer, Path.Closed ? lesClosedPolygon : lesButt,
                                JoinStyle, MiterLimit);
    };
    TCairoImage Cairo(IconSide, Width);
    const auto DrawCairo = [&](const TIconPath& Path) {
        cairo_set_line_join(Cairo.Cr, CairoJoin(JoinStyle, Width, Path.Closed));
        Cairo.Stroke(Path.Points, Path.Closed);
    };
    char Case[40];
    std::snprintf(Case, sizeof Case, "1000 icons, width %-4g %-6s", Width, JoinName);
    TCoverage Coverage;
    for (const TIconPath& Path : Paths) {
        DrawOurs(Path);
        DrawCairo(Path);
        Coverage.Add(Icon.Pixels().data(), Cairo.Pixels(), Icon.Pixels().size());
    }
    if (!Coverage.Same(Case)) return;
    const auto AllOurs = [&] {
        for (const TIconPath& Path : Paths) DrawOurs(Path);
    };
    const auto AllCairo = [&] {
        for (const TIconPath& Path : Paths) DrawCairo(Path);
    };
    PrintRow(Case, BestTimesInTurns(Rounds, {AllOurs}, {AllCairo}), Coverage);
}

void MeasureDashes(double Width) {
    const TPathD Path = DashLine();
    const TArrayOfDouble Pattern = {6, 4};
    TRaster32 Image(512, 512);
    const auto DrawOurs = [&] {
        Image.Clear();
        StrokeDashedPathWithColor(&Image, Path, Pattern, nullptr, Width, 0xFF000000, lesButt, jsButt, nullptr);
    };
    TCairoImage Cairo(512, Width);
    cairo_set_line_join(Cairo.Cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_dash(Cairo.Cr, Pattern.data(), 2, 0);
    const auto DrawCairo = [&] { Cairo.Stroke(Path, false); };
    char Case[40];
    std::snprintf(Case, sizeof Case, "1000 dashes, width %-4g", Width);
    DrawOurs();
    DrawCairo();
    TCoverage Coverage;
    Coverage.Add(Image.Pixels().data(), Cairo.Pixels(), Image.Pixels().size());
    if (!Coverage.Same(Case)) return;
    PrintRow(Case, BestTimesInTurns(Rounds, {DrawOurs}, {DrawCairo}), Coverage);
}

}  // namespace

int main() {
    // glibc gives the top of the heap back to the system whenever more than
    // 128 KB of it is free, until the first large block freed raises that
    // limit; until then each dashed line's allocations fault fresh pages
    // in again, on whichever side happens to free them. The limit is raised
    // from the start, as a program's heap settles after its first images.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    std::printf(
        "best of %d rounds, ours and cairo's taking turns; ratio = cairo's time / ours (above 1: ours is faster)\n",
        Rounds);
    std::printf("%-30s | ours ms  | cairo ms | ratio  | area difference %%\n", "case");
    const std::vector<TIconPath> Paths = IconPaths();
    for (double Width : {1.5, 4.0}) {
        MeasureIcons(Paths, Width, jsRound, "round");
        MeasureIcons(Paths, Width, jsMiter, "miter");
    }
    for (double Width : {1.5, 4.0}) MeasureDashes(Width);
}
