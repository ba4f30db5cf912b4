// Linear and radial gradient renderers: spans take their colours from a
// ramp of about one colour per pixel of gradient length, built from the
// colour stops when the renderer is attached.
#include <algorithm>
#include <cassert>

#include "Draw.h"

namespace {

// fmod keeps the sign, so -3 gives -1; testing against 0 rather than 1 covers negative whole
// numbers too.
bool IsOdd(double WholeValue) { return std::fmod(WholeValue, 2) != 0; }

// Truncated, the index of a fraction Frac (0..1) of a ramp of Count.
int32_t TruncIndex(double Fraction, int32_t Count) { return std::clamp(int32_t(Fraction * (Count - 1)), 0, Count - 1); }

// Capped before the cast, because converting a double beyond the range of int32_t is undefined.
int32_t CeilCount(double Value) {
    constexpr double MaxCount = 1 << 30;
    return Value >= MaxCount ? int32_t(MaxCount) : int32_t(std::ceil(Value));
}
}  // namespace

// ---- Fraction mappers --------------------------------------------------------------------

int32_t ClampIndexD(double Value, int32_t Count) {
    if (Value < 0) return 0;
    if (Value >= 1) return Count - 1;
    // Rounded to the nearest entry: 0.6 of a ramp of 5 is 2.4, index 2.
    return int32_t(Round(Value * (Count - 1)));
}

// Odd whole parts run backwards: 1.25 with Count 5 becomes 1 - 0.25 = 0.75, index 3. Exactly 1
// gives the last entry.
int32_t MirrorIndexD(double Value, int32_t Count) {
    const double F = Frac(Value);
    return TruncIndex(IsOdd(std::trunc(Value)) ? 1 - F : F, Count);
}

// A negative value counts back from the end of the previous tile: -0.25 becomes 0.75. Exactly 1
// starts a new tile and gives entry 0.
int32_t RepeatIndexD(double Value, int32_t Count) {
    return TruncIndex(Value < 0 ? Frac(Value) + 1 : Frac(Value), Count);
}

// ---- Colour ramps --------------------------------------------------------------------------

TColor32 BlendColorsByWeight(TColor32 C1, TColor32 C2, int32_t W) {
    const Byte A1 = Byte(C1 >> 24), A2 = Byte(C2 >> 24);
    // Only the alpha fades when one end is transparent, so the hidden colour of that end does not
    // tint the ramp. With A1 = 200 and W = 51 the alpha is 200 * 204 / 255 = 160.
    if (A2 == 0) return WithAlpha(C1, ByteProductTable[A1][255 - W]);
    if (A1 == 0) return WithAlpha(C2, ByteProductTable[A2][W]);
    if (W == 0) return C1;
    if (W == 255) return C2;
    return MixChannelsByWeight(C1, C2, W);
}

TColor32 MixChannelsByWeight(TColor32 C1, TColor32 C2, int32_t W) {
    TColor32 Result = 0;
    for (int32_t Shift = 0; Shift < 32; Shift += 8) {
        const Byte Ch1 = Byte(C1 >> Shift), Ch2 = Byte(C2 >> Shift);
        // The shifted channels are joined with OR, so each sum has to fit in its own byte; the two
        // weights add up to 255.
        Result |= TColor32(ByteProductTable[W][Ch2] + ByteProductTable[255 - W][Ch1]) << Shift;
    }
    return Result;
}

void MakeColorRamp(const TArrayOfGradientColor& Stops, int32_t Count, TArrayOfColor32& Colors, TColorMixProc Mix) {
    // Colors keeps its former contents here.
    if (Count <= 0 || Stops.size() < 2) return;
    Colors.assign(size_t(Count), Stops[0].color);
    if (Count == 1) return;  // no step to divide into
    const double Step = 1.0 / (Count - 1);
    // Pos is measured from the previous stop, not from 0. With stops at 0, 0.5 and 1 and Count 6,
    // entries 1 and 2 get weights 0.2 * 510 = 102 and 0.4 * 510 = 204; then 0.6 becomes 0.1 within
    // the second pair, weight 51.
    double Pos = Step, PrevOffset = 0, Scale = 0;
    int32_t I = 1;
    for (size_t J = 1; J < Stops.size(); ++J) {
        const double Diff = Stops[J].offset - PrevOffset;
        // Two stops of equal offset leave Scale alone: Pos is above 0, so the loop below adds no
        // entry for them and the colour changes abruptly.
        if (Diff > 0) Scale = 255 / Diff;
        for (; Pos <= Diff && I < Count; Pos += Step, ++I)
            Colors[size_t(I)] = Mix(Stops[J - 1].color, Stops[J].color, int32_t(Round(Pos * Scale)));
        Pos -= Diff;
        PrevOffset = Stops[J].offset;
    }
    // Entries past the last stop's reach, or left out by the rounding of
    // Pos, take the last stop's colour.
    std::fill(Colors.begin() + I, Colors.end(), Stops.back().color);
}

void ReverseColorStops(TArrayOfGradientColor& Stops) {
    std::reverse(Stops.begin(), Stops.end());
    // Mirroring after the reversal keeps the offsets ascending: 0, 0.3, 1 turns into 0, 0.7, 1.
    for (TGradientColor& Stop : Stops) Stop.offset = 1 - Stop.offset;
}

void SwapPoints(TPointD& A, TPointD& B) { std::swap(A, B); }

// ---- TCustomGradientRenderer ---------------------------------------------------------------

void TCustomGradientRenderer::Clear() {
    // fColorsCnt stays as it is; the empty stop list is what makes a later AttachImage answer
    // false.
    fGradientColors.clear();
    fColors.clear();
}

void TCustomGradientRenderer::ApplyFillStyle(TGradientFillStyle Value) {
    fBoundsProc = Value == gfsClamp ? ClampIndex : Value == gfsMirror ? MirrorIndex : RepeatIndex;
}

void TCustomGradientRenderer::SetParameters(TColor32 StartColor, TColor32 EndColor, TGradientFillStyle GradFillStyle) {
    ApplyFillStyle(GradFillStyle);
    // Replaces the whole list, so stops have to be inserted after this call.
    fGradientColors = {{0, StartColor}, {1, EndColor}};
}

void TCustomGradientRenderer::InsertColorStop(double OffsetFrac, TColor32 Color) {
    if (fGradientColors.empty()) return;
    OffsetFrac = std::clamp(OffsetFrac, 0.0, 1.0);
    if (OffsetFrac == 0) {
        fGradientColors.front().color = Color;
        return;
    }
    if (OffsetFrac == 1) {
        fGradientColors.back().color = Color;
        return;
    }
    // The search begins after the first stop and ends at the last, so the end stops keep their
    // places. Inserting 0.5 into 0, 0.5, 1 passes the equal stop and lands at index 2.
    size_t At = 1;
    while (At + 1 < fGradientColors.size() && fGradientColors[At].offset <= OffsetFrac) ++At;
    fGradientColors.insert(fGradientColors.begin() + ptrdiff_t(At), {OffsetFrac, Color});
}

// Index must already be mapped into the ramp; no range check is made here.
void TCustomGradientRenderer::BlendRampColor(TColor32& Pixel, int32_t Index, Byte Coverage) const {
    const TColor32 Color = fColors[size_t(Index)];
    Pixel = BlendPixelOver(Pixel, WithAlpha(Color, ByteProductTable[Color >> 24][Coverage]));
}

// ---- TLinearGradientRenderer ---------------------------------------------------------------

void TLinearGradientRenderer::SetParameters(const TPointD& StartPt, const TPointD& EndPt, TColor32 StartColor,
                                            TColor32 EndColor, TGradientFillStyle GradFillStyle) {
    TCustomGradientRenderer::SetParameters(StartColor, EndColor, GradFillStyle);
    fStartPt = StartPt;
    fEndPt = EndPt;
}

bool TLinearGradientRenderer::AttachImage(TRaster32* TargetImage) {
    if (!TCustomGradientRenderer::AttachImage(TargetImage) || fGradientColors.empty()) return false;
    fIsVert = std::abs(fEndPt.Y - fStartPt.Y) > std::abs(fEndPt.X - fStartPt.X);
    // Equal points end here, since fIsVert is then false. A vertical line passes with fIsVert
    // true, so Along below is never zero.
    if (!fIsVert && fStartPt.X == fEndPt.X) return false;
    // Ramps run toward larger x (or, when steep, larger y).
    if (fIsVert ? fEndPt.Y < fStartPt.Y : fEndPt.X < fStartPt.X) {
        ReverseColorStops(fGradientColors);
        SwapPoints(fStartPt, fEndPt);
    }
    const double Dx = fEndPt.X - fStartPt.X, Dy = fEndPt.Y - fStartPt.Y;
    // Along the steep axis, the gradient's length projected onto it; at
    // least two colours, so a gradient under a pixel long still has both.
    const double Along = fIsVert ? Dy : Dx, Across = fIsVert ? Dx : Dy;
    // This is the distance along the main axis between the perpendiculars through both points.
    // From (0, 0) to (40, 20) it is 40 + 0.5 * 20 = 50 colours.
    fColorsCnt = std::max(2, CeilCount(Along + Across / Along * Across));
    MakeRamp();
    const int32_t Count = fIsVert ? fImgWidth : fImgHeight;
    const double AlongStart = fIsVert ? fStartPt.Y : fStartPt.X, AcrossStart = fIsVert ? fStartPt.X : fStartPt.Y;
    fPerpendicOffsets.resize(size_t(Count));
    // Each entry is where colour 0 falls in that row, or in that column when steep, which leaves
    // RenderSpan one subtraction per pixel. In the example above row 10 has -5, so x = 20 takes
    // index 25, half of the ramp.
    for (int32_t I = 0; I < Count; ++I)
        fPerpendicOffsets[size_t(I)] = int32_t(Round(Across / Along * (AcrossStart - I) + AlongStart));
    return true;
}

void TLinearGradientRenderer::RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) {
    assert(SpanInBuffer(X1, X2, Y));
    const PColor32 Pixels = static_cast<PColor32>(PixelAddress(X1, Y));
    for (int32_t X = X1; X <= X2; ++X, ++Alpha) {
        // The difference is negative before the start and can exceed the ramp after the end;
        // fBoundsProc brings it into range by the fill style.
        const int32_t Index = fIsVert ? fBoundsProc(Y - fPerpendicOffsets[size_t(X)], fColorsCnt)
                                      : fBoundsProc(X - fPerpendicOffsets[size_t(Y)], fColorsCnt);
        BlendRampColor(Pixels[X - X1], Index, *Alpha);
    }
}

// ---- TSvgRadialGradientRenderer ------------------------------------------------------------

void TSvgRadialGradientRenderer::SetParameters(const TRect& EllipseRect, const TPoint& Focus, TColor32 InnerColor,
                                               TColor32 OuterColor, TGradientFillStyle GradientFillStyle) {
    // The base's integer mapper is not used by radial spans, so the real fill style goes into
    // fBoundsProcD instead.
    TCustomGradientRenderer::SetParameters(InnerColor, OuterColor, gfsClamp);
    fBoundsProcD = GradientFillStyle == gfsMirror   ? MirrorIndexD
                   : GradientFillStyle == gfsRepeat ? RepeatIndexD
                                                    : ClampIndexD;
    // Zero marks an empty ellipse, which AttachImage refuses; otherwise the count of an earlier
    // ellipse would remain.
    fColorsCnt = 0;
    if (RectIsEmpty(EllipseRect)) return;
    const TRectD Rec = RectToRectD(EllipseRect);
    fCenterPt = Rec.MidPoint();
    fA = Rec.Width() / 2;
    fB = Rec.Height() / 2;
    fFocusPt = {Focus.x - fCenterPt.X, Focus.y - fCenterPt.Y};
    // The ramp is as long as the diagonal of the rectangle: 30 by 40 gives 50 + 1 entries.
    fColorsCnt = CeilCount(std::hypot(2 * fA, 2 * fB)) + 1;
    fAA = fA * fA;
    fBB = fB * fB;
}

bool TSvgRadialGradientRenderer::AttachImage(TRaster32* TargetImage) {
    if (!TCustomGradientRenderer::AttachImage(TargetImage) || fColorsCnt <= 1 || fGradientColors.empty()) return false;
    MakeRamp();
    return true;
}

double TSvgRadialGradientRenderer::DistanceFraction(double X, double Y) const {
    const TPointD F = fFocusPt;
    if (X != F.X) {
        // Where the ray from the focus through (X, Y) leaves the ellipse.
        const double M = (Y - F.Y) / (X - F.X), C = Y - M * X;
        // The line y = M * x + C put into the ellipse equation, as a quadratic in x. For a circle
        // of radius 10 with a central focus, (3, 4) leaves at (6, 8), so the fraction is sqrt(25 /
        // 100) = 0.5.
        const double Qa = fBB / fAA + M * M, Qb = 2 * M * C, Qc = C * C - fBB;
        const double Disc = Qb * Qb - 4 * Qa * Qc;
        // The line misses the ellipse, which takes a focus outside it.
        if (Disc < 0) return 1;
        // Qa is positive, so the minus root is the left crossing; the root is taken on the point's
        // side of the focus.
        const double Ix = (X <= F.X ? -Qb - std::sqrt(Disc) : -Qb + std::sqrt(Disc)) / (2 * Qa);
        const double Iy = M * Ix + C;
        const double E = (Ix - F.X) * (Ix - F.X) + (Iy - F.Y) * (Iy - F.Y);
        const double P = (X - F.X) * (X - F.X) + (Y - F.Y) * (Y - F.Y);
        return E != 0 ? std::sqrt(P / E) : 1;
    }
    // Straight above or below the focus the slope does not exist, so the edge height comes from
    // the ellipse equation. The clamp keeps the root real when X lies beyond the ellipse.
    const double K = std::clamp(1 - X * X / fAA, 0.0, 1.0), H = std::sqrt(fBB * K);
    const double Edge = Y >= F.Y ? H : -H;
    const double D = std::abs(Edge - F.Y);
    return D != 0 ? std::abs(Y - F.Y) / D : 1;
}

void TSvgRadialGradientRenderer::SetDeviceMap(const TMatrixD& Map) {
    fDeviceMap = Map;
    // SetParameters does not reset the map, so a reused renderer keeps it until the identity is
    // set.
    fMapped = Map != UnitMatrixD;
}

void TSvgRadialGradientRenderer::RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) {
    assert(SpanInBuffer(X1, X2, Y));
    const PColor32 Pixels = static_cast<PColor32>(PixelAddress(X1, Y));
    if (fMapped) {
        for (int32_t X = X1; X <= X2; ++X, ++Alpha) {
            // Under a map, a step in x can change both coordinates, so every pixel is mapped by
            // itself.
            const TPointD P = MapPoint(fDeviceMap, {double(X), double(Y)});
            const double E = DistanceFraction(P.X - fCenterPt.X, P.Y - fCenterPt.Y);
            BlendRampColor(Pixels[X - X1], fBoundsProcD(std::isfinite(E) ? std::abs(E) : 1, fColorsCnt), *Alpha);
        }
        return;
    }
    // Unmapped, Ry holds for the whole row and Rx grows by 1 per pixel, both relative to the
    // centre as DistanceFraction expects.
    const double Ry = Y - fCenterPt.Y;
    double Rx = X1 - fCenterPt.X;
    for (int32_t X = X1; X <= X2; ++X, ++Alpha, Rx += 1) {
        const double E = DistanceFraction(Rx, Ry);
        // A fraction that is not finite counts as 1, since it could not be converted to an index.
        BlendRampColor(Pixels[X - X1], fBoundsProcD(std::isfinite(E) ? std::abs(E) : 1, fColorsCnt), *Alpha);
    }
}
