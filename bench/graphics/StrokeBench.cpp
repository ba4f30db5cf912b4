// Stroking against cairo on the same paths, one thread, in one run: 1000
// icon-sized polylines (open and closed) drawn one by one into a 24 x 24
// image, and one polyline cut into 1000 dashes. Both draw opaque black
// into 32-bit images, anti-aliased; ours outlines with OutlinePaths and
// fills through the rasteriser, cairo strokes directly.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "graphics/Draw.h"

namespace {

constexpr int Repetitions = 10;
constexpr int32_t IconSide = 24;
constexpr int IconCount = 1000;

double BestTime(const std::function<void()>& Work) {
    double Best = 1e9;
    for (int Run = 0; Run < Repetitions; ++Run) {
        const auto Start = std::chrono::steady_clock::now();
        Work();
        Best = std::min(Best, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    return Best;
}

struct TIconPath {
    TPathD Points;
    bool Closed;
};

// Polylines of 3 to 8 points inside the icon, every third one closed.
std::vector<TIconPath> IconPaths() {
    std::mt19937 Random(24);
    std::uniform_real_distribution<double> Coordinate(2, IconSide - 2);
    std::uniform_int_distribution<int> Count(3, 8);
    std::vector<TIconPath> Paths;
    for (int I = 0; I < IconCount; ++I) {
        TIconPath Path{{}, I % 3 == 0};
        for (int N = Count(Random); N > 0; --N) Path.Points.push_back({Coordinate(Random), Coordinate(Random)});
        Paths.push_back(std::move(Path));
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

cairo_line_join_t CairoJoin(TJoinStyle JoinStyle) {
    return JoinStyle == jsRound ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER;
}

void CairoPath(cairo_t* Cr, const TPathD& Path, bool Closed) {
    cairo_move_to(Cr, Path[0].X, Path[0].Y);
    for (size_t I = 1; I < Path.size(); ++I) cairo_line_to(Cr, Path[I].X, Path[I].Y);
    if (Closed) cairo_close_path(Cr);
}

void MeasureIcons(const std::vector<TIconPath>& Paths, double Width, TJoinStyle JoinStyle, const char* JoinName) {
    TRaster32 Icon(IconSide, IconSide);
    TColorRenderer Renderer(0xFF000000);
    const double Ours = BestTime([&] {
        for (const TIconPath& Path : Paths) {
            Icon.Clear();
            StrokePathsWithRenderer(&Icon, {Path.Points}, Width, &Renderer, Path.Closed ? lesClosedPolygon : lesButt,
                                    JoinStyle, 4);
        }
    });

    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, IconSide, IconSide);
    cairo_t* Cr = cairo_create(Surface);
    cairo_set_line_width(Cr, Width);
    cairo_set_line_join(Cr, CairoJoin(JoinStyle));
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_miter_limit(Cr, 4);
    const double Peer = BestTime([&] {
        for (const TIconPath& Path : Paths) {
            cairo_set_operator(Cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(Cr);
            cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgba(Cr, 0, 0, 0, 1);
            CairoPath(Cr, Path.Points, Path.Closed);
            cairo_stroke(Cr);
        }
        cairo_surface_flush(Surface);
    });
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
    std::printf("1000 icons, width %-4g %-6s | %8.2f | %8.2f | %6.2f\n", Width, JoinName, Ours * 1e3, Peer * 1e3,
                Peer / Ours);
}

void MeasureDashes(double Width) {
    const TPathD Path = DashLine();
    const TArrayOfDouble Pattern = {6, 4};
    TRaster32 Image(512, 512);
    const double Ours = BestTime([&] {
        Image.Clear();
        StrokeDashedPathWithColor(&Image, Path, Pattern, nullptr, Width, 0xFF000000, lesButt, jsButt, nullptr);
    });

    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
    cairo_t* Cr = cairo_create(Surface);
    cairo_set_line_width(Cr, Width);
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(Cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_dash(Cr, Pattern.data(), 2, 0);
    const double Peer = BestTime([&] {
        cairo_set_operator(Cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(Cr);
        cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(Cr, 0, 0, 0, 1);
        CairoPath(Cr, Path, false);
        cairo_stroke(Cr);
        cairo_surface_flush(Surface);
    });
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
    std::printf("1000 dashes, width %-4g       | %8.2f | %8.2f | %6.2f\n", Width, Ours * 1e3, Peer * 1e3, Peer / Ours);
}

}  // namespace

int main() {
    std::printf("best of %d runs; ratio = cairo's time / ours (above 1: ours is faster)\n", Repetitions);
    std::printf("%-30s | ours ms  | cairo ms | ratio\n", "case");
    const std::vector<TIconPath> Paths = IconPaths();
    for (double Width : {1.5, 4.0}) {
        MeasureIcons(Paths, Width, jsRound, "round");
        MeasureIcons(Paths, Width, jsMiter, "miter");
    }
    for (double Width : {1.5, 4.0}) MeasureDashes(Width);
}
