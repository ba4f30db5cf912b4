#include <algorithm>
#include <memory>
#include <optional>

#include "Draw.h"

namespace {

// A dash pattern as DashPath takes it: every entry positive, dashes at even
// and gaps at odd indices. Start is where it begins in the caller's pattern.
struct TDashPattern {
    TArrayOfDouble Lengths;
    double Start = 0;
    double Total = 0;
};

// The caller's pattern with dashes of zero or less drawn 1 long and gaps of
// zero or less joining the dashes beside them; no lengths when no gap is
// left. A pattern of odd length swaps dashes and gaps on every other pass,
// so it is taken twice over when it has an empty entry.
TDashPattern DashPatternOf(const TArrayOfDouble& Pattern) {
    TDashPattern Result;
    if (std::all_of(Pattern.begin(), Pattern.end(), [](double E) { return E > 0; })) {
        Result.Lengths = Pattern;
        for (double E : Pattern) Result.Total += E;
        return Result;
    }
    TArrayOfDouble Entries = Pattern;
    if (Entries.size() % 2 == 1) Entries.insert(Entries.end(), Pattern.begin(), Pattern.end());
    for (size_t I = 0; I < Entries.size(); I += 2) Entries[I] = Entries[I] > 0 ? Entries[I] : 1.0;
    const size_t Pairs = Entries.size() / 2;
    // Begin after the last real gap, so that joined dashes never wrap round.
    std::optional<size_t> LastGap;
    for (size_t K = 0; K < Pairs; ++K)
        if (Entries[2 * K + 1] > 0) LastGap = K;
    if (!LastGap) return Result;
    const size_t First = (*LastGap + 1) % Pairs;
    for (size_t K = 0; K < First; ++K) Result.Start += Entries[2 * K] + std::max(Entries[2 * K + 1], 0.0);
    double Dash = 0;
    for (size_t N = 0; N < Pairs; ++N) {
        const size_t K = (First + N) % Pairs;
        Dash += Entries[2 * K];
        if (Entries[2 * K + 1] <= 0) continue;
        Result.Lengths.push_back(Dash);
        Result.Lengths.push_back(Entries[2 * K + 1]);
        Result.Total += Dash + Entries[2 * K + 1];
        Dash = 0;
    }
    return Result;
}

// The dashes of Path, PatternOffset read and written in the caller's terms.
TPathsD DashesOf(const TPathD& Path, bool Closed, const TDashPattern& Pattern, double* PatternOffset) {
    double Position = (PatternOffset ? *PatternOffset : 0) - Pattern.Start;
    TPathsD Dashes = DashPath(Path, Closed, Pattern.Lengths, &Position);
    Position += Pattern.Start;
    if (PatternOffset) *PatternOffset = Position > Pattern.Total ? Position - Pattern.Total : Position;
    return Dashes;
}

// The renderer of a colour fill: the cache's when there is one, else a new
// one held in Own.
TCustomColorRenderer* ColorRendererFor(const TRaster32* Img, TColor32 Color, TCustomRendererCache* Cache,
                                       std::unique_ptr<TCustomColorRenderer>& Own) {
    if (Img->AntiAliased()) {
        if (Cache) return Cache->GetColorRenderer(Color);
        Own = std::make_unique<TColorRenderer>(Color);
    } else {
        if (Cache) {
            Cache->AliasedColorRenderer()->SetColor(Color);
            return Cache->AliasedColorRenderer();
        }
        Own = std::make_unique<TAliasedColorRenderer>(Color);
    }
    return Own.get();
}

// Outline ends that suit a dash of the join style (the join of jsAuto).
void AdjustDashStyles(TJoinStyle& JoinStyle, TLineEndStyle& EndStyle) {
    switch (JoinStyle) {
    case jsAuto:
        JoinStyle = EndStyle == lesRound ? jsRound : jsSquare;
        break;
    case jsSquare:
    case jsMiter:
        EndStyle = lesSquare;
        break;
    case jsButt:
    case jsMiterOrBevel:
        EndStyle = lesButt;
        break;
    case jsRound:
        EndStyle = lesRound;
        break;
    }
}

}  // namespace

void FillPathsWithColor(TRaster32* Img, const TPathsD& Paths, TFillRule FillRule, TColor32 Color) {
    FillPathsWithColorCache(Img, Paths, FillRule, Color, nullptr);
}

void FillPathsWithColorCache(TRaster32* Img, const TPathsD& Paths, TFillRule FillRule, TColor32 Color,
                             TCustomRendererCache* Cache) {
    if (!Img || Paths.empty()) return;
    std::unique_ptr<TCustomColorRenderer> Own;
    Rasterize(Img, Paths, Img->Bounds(), FillRule, ColorRendererFor(Img, Color, Cache, Own));
}

void FillPathsWithRenderer(TRaster32* Img, const TPathsD& Paths, TFillRule FillRule, TCustomRenderer* Renderer) {
    if (!Img || Paths.empty() || !Renderer) return;
    Rasterize(Img, Paths, Img->Bounds(), FillRule, Renderer);
}

void StrokePathsWithRenderer(TRaster32* Img, const TPathsD& Paths, double LineWidth, TCustomRenderer* Renderer,
                             TLineEndStyle EndStyle, TJoinStyle JoinStyle, double MiterLimit) {
    if (!Img || Paths.empty() || !Renderer) return;
    LineWidth = std::max(LineWidth, MinStrokeWidth);
    const TPathsD Outline = OutlinePaths(Paths, LineWidth, JoinStyle, EndStyle, MiterLimit, 1.0);
    Rasterize(Img, Outline, Img->Bounds(), frNonZero, Renderer);
}

void StrokeDashedPathWithColor(TRaster32* Img, const TPathD& Path, const TArrayOfDouble& Pattern, double* PatternOffset,
                               double LineWidth, TColor32 Color, TLineEndStyle EndStyle, TJoinStyle JoinStyle,
                               TCustomRendererCache* Cache) {
    LineWidth = std::max(LineWidth, MinStrokeWidth);
    if (!Img || Path.empty() || Pattern.empty()) return;
    const TDashPattern Dashes = DashPatternOf(Pattern);
    TPathsD Pieces;
    if (Dashes.Lengths.empty()) {
        Pieces.push_back(Path);
    } else {
        Pieces = DashesOf(Path, EndStyle == lesClosedPolygon, Dashes, PatternOffset);
        // A cut that falls on the path's end leaves a dash of no length there,
        // which would be outlined as a dot.
        std::erase_if(Pieces, [](const TPathD& Piece) {
            return std::all_of(Piece.begin(), Piece.end(),
                               [&Piece](const TPointD& Pt) { return PointsEqual(Pt, Piece[0]); });
        });
        if (Pieces.empty()) return;
        AdjustDashStyles(JoinStyle, EndStyle);
    }
    const TPathsD Outline = OutlinePaths(Pieces, LineWidth, JoinStyle, EndStyle, 0.0, 1.0);
    // Anti-aliased whatever the image's setting.
    std::unique_ptr<TColorRenderer> Own;
    if (!Cache) Own = std::make_unique<TColorRenderer>(Color);
    TColorRenderer* Renderer = Cache ? Cache->GetColorRenderer(Color) : Own.get();
    Rasterize(Img, Outline, Img->Bounds(), frNonZero, Renderer);
}

void StrokeDashedPathsWithColor(TRaster32* Img, const TPathsD& Paths, const TArrayOfDouble& Pattern,
                                double* PatternOffset, double LineWidth, TColor32 Color, TLineEndStyle EndStyle,
                                TJoinStyle JoinStyle, TCustomRendererCache* Cache) {
    for (const TPathD& Path : Paths)
        StrokeDashedPathWithColor(Img, Path, Pattern, PatternOffset, LineWidth, Color, EndStyle, JoinStyle, Cache);
}
