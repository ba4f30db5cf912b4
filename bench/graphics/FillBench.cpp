// Anti-aliased polygon fills: our rasteriser and colour renderer against
// cairo (image surface, ARGB32) and AGG's scanline rasteriser, on the same
// polygons with the same fill rule, one thread, in one run.
#include <agg_basics.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>

#include "BestTime.h"
#include "graphics/Draw.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr TColor32 FillColor = 0xFF2060A0;  // opaque
constexpr int Repetitions = 15;

// One benchmark shape: paths drawn by one or more fills into a square
// image of Side pixels.
struct TShape {
    const char* Name;
    int32_t Side;
    std::vector<TPathsD> Fills;  // each entry is one fill call
    TFillRule Rule;
};

TPathD StarPath(const TPointD& Centre, double Outer, double Inner, int32_t Spikes, double Turn) {
    TPathD Path;
    for (int32_t I = 0; I < 2 * Spikes; ++I) {
        const double Angle = Turn + Pi * I / Spikes, Radius = I % 2 == 0 ? Outer : Inner;
        Path.push_back({Centre.X + Radius * std::cos(Angle), Centre.Y + Radius * std::sin(Angle)});
    }
    return Path;
}

// Icon-like paths in a 24-pixel cell at (X, Y): a ring (outer circle and an
// inner one the same way round, so the rule decides the hole) and a
// self-crossing five-pointed star over it.
TPathsD IconPaths(double X, double Y, double Turn) {
    return {EllipsePathSteps({X + 1, Y + 1, X + 23, Y + 23}, 0),
            EllipsePathSteps({X + 5, Y + 5, X + 19, Y + 19}, 0),
            {{X + 12 + 9 * std::cos(Turn), Y + 12 + 9 * std::sin(Turn)},
             {X + 12 + 9 * std::cos(Turn + 4 * Pi / 5), Y + 12 + 9 * std::sin(Turn + 4 * Pi / 5)},
             {X + 12 + 9 * std::cos(Turn + 8 * Pi / 5), Y + 12 + 9 * std::sin(Turn + 8 * Pi / 5)},
             {X + 12 + 9 * std::cos(Turn + 2 * Pi / 5), Y + 12 + 9 * std::sin(Turn + 2 * Pi / 5)},
             {X + 12 + 9 * std::cos(Turn + 6 * Pi / 5), Y + 12 + 9 * std::sin(Turn + 6 * Pi / 5)}}};
}

std::vector<TPathsD> IconFills() {
    std::mt19937 Random(7);
    std::uniform_real_distribution<double> Offset(0, 1), Turn(0, 2 * Pi);
    std::vector<TPathsD> Fills;
    for (int32_t I = 0; I < 1000; ++I)  // a 32 x 32 grid of 25-pixel cells, at fractional positions
        Fills.push_back(IconPaths(25 * (I % 32) + Offset(Random), 25 * (I / 32) + Offset(Random), Turn(Random)));
    return Fills;
}

std::vector<TShape> Shapes() {
    const TPathsD Circle = {EllipsePathSteps({0, 0, 1000, 1000}, 0)};
    const TPathsD Star = {StarPath({500, 500}, 495, 250, 5000, 0.1)};
    return {{"circle 1000 x 1000, non-zero", 1000, {Circle}, frNonZero},
            {"star of 10000 edges, non-zero", 1000, {Star}, frNonZero},
            {"star of 10000 edges, even-odd", 1000, {Star}, frEvenOdd},
            {"1000 icons of 24 px, non-zero", 800, IconFills(), frNonZero},
            {"1000 icons of 24 px, even-odd", 800, IconFills(), frEvenOdd}};
}

// One side of the comparison: the drawing of a shape into a target of its
// own, cleared before each run (outside the clock).
class TFillSide {
public:
    explicit TFillSide(const TShape& Shape) : fShape(Shape) {}
    virtual ~TFillSide() = default;
    TFillSide(const TFillSide&) = delete;
    TFillSide& operator=(const TFillSide&) = delete;

    TTimedSide Timed() {
        return {[this] { Draw(); }, [this] { Clear(); }};
    }
    // The target's pixels, after a run.
    virtual std::vector<uint32_t> Pixels() const = 0;

protected:
    virtual void Draw() = 0;
    virtual void Clear() = 0;

    const TShape& fShape;
};

class TOurFill : public TFillSide {
public:
    explicit TOurFill(const TShape& Shape) : TFillSide(Shape), fImage(Shape.Side, Shape.Side) {}

    std::vector<uint32_t> Pixels() const override { return {fImage.Pixels().begin(), fImage.Pixels().end()}; }

private:
    void Draw() override {
        for (const TPathsD& Paths : fShape.Fills) Rasterize(&fImage, Paths, fImage.Bounds(), fShape.Rule, &fRenderer);
    }
    void Clear() override { fImage.Clear(); }

    TRaster32 fImage;
    TColorRenderer fRenderer{FillColor};
};

// A peer's side: a plain array of pixels.
class TPeerFill : public TFillSide {
public:
    explicit TPeerFill(const TShape& Shape) : TFillSide(Shape), fPixels(size_t(Shape.Side) * Shape.Side, 0) {}

    std::vector<uint32_t> Pixels() const override { return fPixels; }

protected:
    void Clear() override { std::fill(fPixels.begin(), fPixels.end(), 0); }

    std::vector<uint32_t> fPixels;
};

class TCairoFill : public TPeerFill {
public:
    explicit TCairoFill(const TShape& Shape)
        : TPeerFill(Shape),
          fSurface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(fPixels.data()),
                                                       CAIRO_FORMAT_ARGB32, Shape.Side, Shape.Side, Shape.Side * 4)),
          fCr(cairo_create(fSurface)) {
        cairo_set_fill_rule(fCr, Shape.Rule == frEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(fCr, 0x20 / 255.0, 0x60 / 255.0, 0xA0 / 255.0, 1);
    }
    ~TCairoFill() override {
        cairo_destroy(fCr);
        cairo_surface_destroy(fSurface);
    }

private:
    void Draw() override {
        cairo_surface_mark_dirty(fSurface);
        for (const TPathsD& Paths : fShape.Fills) {
            for (const TPathD& Path : Paths) {
                cairo_move_to(fCr, Path[0].X, Path[0].Y);
                for (size_t I = 1; I < Path.size(); ++I) cairo_line_to(fCr, Path[I].X, Path[I].Y);
                cairo_close_path(fCr);
            }
            cairo_fill(fCr);
        }
        cairo_surface_flush(fSurface);
    }

    cairo_surface_t* fSurface;
    cairo_t* fCr;
};

class TAggFill : public TPeerFill {
public:
    explicit TAggFill(const TShape& Shape)
        : TPeerFill(Shape),
          fBuffer(reinterpret_cast<agg::int8u*>(fPixels.data()), Shape.Side, Shape.Side, Shape.Side * 4),
          fFormat(fBuffer),
          fBase(fFormat) {}

private:
    void Draw() override {
        const agg::rgba8 Color(0x20, 0x60, 0xA0, 0xFF);
        for (const TPathsD& Paths : fShape.Fills) {
            fRasterizer.reset();
            fRasterizer.filling_rule(fShape.Rule == frEvenOdd ? agg::fill_even_odd : agg::fill_non_zero);
            for (const TPathD& Path : Paths) {
                fRasterizer.move_to_d(Path[0].X, Path[0].Y);
                for (size_t I = 1; I < Path.size(); ++I) fRasterizer.line_to_d(Path[I].X, Path[I].Y);
                fRasterizer.close_polygon();
            }
            agg::render_scanlines_aa_solid(fRasterizer, fScanline, fBase, Color);
        }
    }

    agg::rendering_buffer fBuffer;
    agg::pixfmt_bgra32 fFormat;
    agg::renderer_base<agg::pixfmt_bgra32> fBase;
    agg::rasterizer_scanline_aa<> fRasterizer;
    agg::scanline_u8 fScanline;
};

// How far two results' coverage (alpha) may differ at a pixel for anti-
// aliasing alone. Ours reaches full coverage from 0.802 of a pixel's area
// (318 per unit), where a peer that measures the area exactly (AGG) scales
// it by 255: at most 255 x (1 - 0.802), 51, apart, and 1 more for the two
// roundings. cairo's coverage lies up to 15 further from ours on the circle
// and the stars, whose coverage leaves no doubt: it is allowed those.
constexpr int AggTolerance = 52, CairoTolerance = 67;

// How two results' coverage differs: the largest difference, and how many
// pixels differ by more than the tolerance.
struct TAlphaDifference {
    int Largest = 0;
    size_t Beyond = 0;
};

TAlphaDifference CompareAlpha(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B, int Tolerance) {
    TAlphaDifference D;
    for (size_t I = 0; I < A.size(); ++I) {
        const int Difference = std::abs(int(A[I] >> 24) - int(B[I] >> 24));
        D.Largest = std::max(D.Largest, Difference);
        D.Beyond += Difference > Tolerance;
    }
    return D;
}

// A peer's time and the ratio, or why there is none: the pixels whose
// coverage differs beyond what anti-aliasing explains.
void PrintPeer(double PeerTime, double OurTime, const TAlphaDifference& D, int Tolerance) {
    std::printf(" | %9.3f ", PeerTime * 1e3);
    if (D.Beyond == 0)
        std::printf("%6.2f (%3d)", PeerTime / OurTime, D.Largest);
    else
        std::printf("no ratio: %zu px differ by more than %d (%d)", D.Beyond, Tolerance, D.Largest);
}

}  // namespace

int main() {
    std::printf(
        "best of %d rounds in which the three take turns; ratio = peer time / our time (above 1: we are\n"
        "faster), when no pixel's coverage differs from ours by more than anti-aliasing explains (%d for AGG,\n"
        "%d for cairo); in brackets the largest difference of coverage\n",
        Repetitions, AggTolerance, CairoTolerance);
    std::printf("%-31s | %9s | %9s %s | %9s %s\n", "shape", "ours ms", "cairo ms", "ratio (largest)", "AGG ms",
                "ratio (largest)");
    for (const TShape& Shape : Shapes()) {
        TOurFill Ours(Shape);
        TCairoFill Cairo(Shape);
        TAggFill Agg(Shape);
        const std::vector<double> Times =
            BestTimesOfSidesInTurns(Repetitions, {Ours.Timed(), Cairo.Timed(), Agg.Timed()});
        const std::vector<uint32_t> OurPixels = Ours.Pixels();
        std::printf("%-31s | %9.3f", Shape.Name, Times[0] * 1e3);
        PrintPeer(Times[1], Times[0], CompareAlpha(OurPixels, Cairo.Pixels(), CairoTolerance), CairoTolerance);
        PrintPeer(Times[2], Times[0], CompareAlpha(OurPixels, Agg.Pixels(), AggTolerance), AggTolerance);
        std::printf("\n");
    }
}
