// Stroke coverage against cairo's stroke of the same paths (native builds
// only: cairo is a test-only peer). Joins, caps and rings of either
// direction must cover what cairo covers, within a small area.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "graphics/Draw.h"

namespace {

constexpr int32_t Side = 120;

struct StrokeCase {
    std::string Name;
    TPathD Path;
    bool Closed;
    double Width;
    TJoinStyle JoinStyle;
    TLineEndStyle EndStyle;  // of an open path
    double MiterLimit;
};

cairo_line_join_t CairoJoin(TJoinStyle JoinStyle) {
    switch (JoinStyle) {
    case jsRound:
        return CAIRO_LINE_JOIN_ROUND;
    case jsMiter:
        return CAIRO_LINE_JOIN_MITER;
    default:
        return CAIRO_LINE_JOIN_BEVEL;  // jsButt: the corner cut straight
    }
}

cairo_line_cap_t CairoCap(TLineEndStyle EndStyle) {
    switch (EndStyle) {
    case lesRound:
        return CAIRO_LINE_CAP_ROUND;
    case lesSquare:
        return CAIRO_LINE_CAP_SQUARE;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

// Coverage per pixel, 0..255, row by row, raised as our rasteriser raises
// it (full from 0.8 on).
std::vector<int> CairoCoverage(const StrokeCase& C) {
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_A8, Side, Side);
    cairo_t* Cr = cairo_create(Surface);
    cairo_set_line_width(Cr, C.Width);
    cairo_set_line_join(Cr, CairoJoin(C.JoinStyle));
    cairo_set_line_cap(Cr, CairoCap(C.EndStyle));
    cairo_set_miter_limit(Cr, C.MiterLimit);
    cairo_move_to(Cr, C.Path[0].X, C.Path[0].Y);
    for (size_t I = 1; I < C.Path.size(); ++I) cairo_line_to(Cr, C.Path[I].X, C.Path[I].Y);
    if (C.Closed) cairo_close_path(Cr);
    cairo_stroke(Cr);
    cairo_surface_flush(Surface);
    std::vector<int> Coverage;
    const unsigned char* Data = cairo_image_surface_get_data(Surface);
    const int Stride = cairo_image_surface_get_stride(Surface);
    for (int32_t Y = 0; Y < Side; ++Y)
        for (int32_t X = 0; X < Side; ++X) Coverage.push_back(std::min(255, Data[Y * Stride + X] * 318 / 255));
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
    return Coverage;
}

std::vector<int> OurCoverage(const StrokeCase& C) {
    TRaster32 Image(Side, Side);
    TColorRenderer Renderer(0xFF000000);
    StrokePathsWithRenderer(&Image, {C.Path}, C.Width, &Renderer, C.Closed ? lesClosedPolygon : C.EndStyle, C.JoinStyle,
                            C.MiterLimit);
    std::vector<int> Coverage;
    for (TColor32 Pixel : Image.Pixels()) Coverage.push_back(int(Pixel >> 24));
    return Coverage;
}

TPathD Star(double Cx, double Cy, double Outer, double Inner) {
    TPathD Path;
    for (int I = 0; I < 10; ++I) {
        const double Angle = I * std::numbers::pi / 5 - std::numbers::pi / 2;
        const double R = I % 2 ? Inner : Outer;
        Path.push_back({Cx + R * std::cos(Angle), Cy + R * std::sin(Angle)});
    }
    return Path;
}

std::vector<StrokeCase> Cases() {
    const TPathD Zigzag = {{15, 60}, {35, 25}, {60, 70}, {85, 30}, {105, 62}};
    const TPathD Bend = {{20, 100}, {60, 95}, {100, 60}};
    const struct {
        const char* Name;
        TPathD Path;
    } Closed[] = {
        {"star", Star(60, 62, 50, 22)},
        {"triangle", {{20, 100}, {60, 15}, {100, 100}}},
        {"small square", PathFromLTRB(56, 56, 62, 62)},
        {"thin rectangle", PathFromLTRB(20, 55, 100, 61)},
    };
    const TJoinStyle Joins[] = {jsMiter, jsRound, jsButt};
    const char* JoinNames[] = {"miter", "round", "bevel"};
    std::vector<StrokeCase> Result;
    for (double Width : {1.5, 4.0, 11.0})
        for (size_t J = 0; J < 3; ++J) {
            const std::string Style = std::to_string(Width) + " " + JoinNames[J];
            for (TLineEndStyle EndStyle : {lesButt, lesSquare, lesRound})
                Result.push_back({"zigzag " + Style + " ends " + std::to_string(EndStyle), Zigzag, false, Width,
                                  Joins[J], EndStyle, 4});
            Result.push_back({"bend " + Style, Bend, false, Width, Joins[J], lesButt, 4});
            // Thin closed strokes take bevel joins by design, where cairo
            // mitres.
            if (Width < 2 && Joins[J] == jsMiter) continue;
            for (const auto& Shape : Closed)
                for (bool Reversed : {false, true})
                    Result.push_back({std::string(Shape.Name) + (Reversed ? " reversed " : " ") + Style,
                                      Reversed ? ReversedPath(Shape.Path) : Shape.Path, true, Width, Joins[J], lesButt,
                                      4});
        }
    // Wider than the small shapes.
    for (size_t J = 0; J < 3; ++J)
        for (bool Reversed : {false, true})
            Result.push_back({std::string("small square 9 ") + JoinNames[J] + (Reversed ? " reversed" : ""),
                              Reversed ? ReversedPath(PathFromLTRB(56, 56, 62, 62)) : PathFromLTRB(56, 56, 62, 62),
                              true, 9, Joins[J], lesButt, 4});
    return Result;
}

// Round joins and caps take fewer steps than cairo's, so a pixel on their
// rim may differ by up to 83 of 255; the area between the two strokes stays
// within 1 per cent of the stroke's and 5 pixels more.
TEST(StrokeCairoTest, CoverageMatchesCairosStroke) {
    for (const StrokeCase& C : Cases()) {
        const std::vector<int> Ours = OurCoverage(C), Peer = CairoCoverage(C);
        double Area = 0, Difference = 0;
        int Largest = 0;
        for (size_t I = 0; I < Ours.size(); ++I) {
            Area += Peer[I] / 255.0;
            Difference += std::abs(Ours[I] - Peer[I]) / 255.0;
            Largest = std::max(Largest, std::abs(Ours[I] - Peer[I]));
        }
        EXPECT_LE(Largest, 90) << C.Name;
        EXPECT_LE(Difference, Area * 0.01 + 5) << C.Name << ": area " << Area;
    }
}

}  // namespace
