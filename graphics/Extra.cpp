#include "Extra.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Transform.h"

namespace {

constexpr double MaxBlurDeviation = 1 << 20;

// Takes a sample's colour out of the totals and leaves the count, so the
// sample goes on counting as a transparent one.
void RemoveColor(TColorAccumulator& Sums, TColor32 Color) {
    Sums.Add(Color, -1);
    Sums.AddWeight(1);
}

// The running sums and current colours of the lines of one box pass.
struct TLineSums {
    std::vector<TColorAccumulator> Sums;
    TArrayOfColor32 Colors;

    explicit TLineSums(int32_t Lines) : Sums(size_t(Lines)), Colors(size_t(Lines)) {}
};

// One box pass along Lines lines of Length samples: sample I of line L lies
// at L * LineStep + I * Step. The lines advance together, so that a pass
// down columns reads and writes memory row by row.
void BoxBlurLines(const TColor32* Src, TColor32* Dst, int32_t Lines, ptrdiff_t LineStep, int32_t Length, ptrdiff_t Step,
                  int32_t Radius, TLineSums& State) {
    const auto In = [Src, LineStep, Step](int32_t L, int32_t I) { return Src[L * LineStep + I * Step]; };
    const auto Out = [Dst, LineStep, Step](int32_t L, int32_t I) -> TColor32& { return Dst[L * LineStep + I * Step]; };
    const int32_t Last = Length - 1;
    const int32_t Beyond = std::max(0, Radius - Length);  // window samples past a short line's end
    for (int32_t L = 0; L < Lines; ++L) {
        TColorAccumulator& Sums = State.Sums[size_t(L)];
        Sums.Reset();
        Sums.Add(In(L, 0), Radius + 1);
        Sums.AddWeight(Beyond);
    }
    for (int32_t I = 0; I < Radius - Beyond; ++I)
        for (int32_t L = 0; L < Lines; ++L) State.Sums[size_t(L)].Add(In(L, I), 1);
    // Lead-in: the copies of the first pixel leave one by one.
    int32_t OutIndex = 0;
    for (int32_t Entering = Radius; Entering <= 2 * Radius; ++Entering, ++OutIndex)
        for (int32_t L = 0; L < Lines; ++L) {
            TColorAccumulator& Sums = State.Sums[size_t(L)];
            Sums.Add(In(L, std::min(Entering, Last)), 1);
            Sums.Add(In(L, 0), -1);
            if (OutIndex < Length) Out(L, OutIndex) = Sums.GetColor();
        }
    if (OutIndex >= Length) return;
    for (int32_t L = 0; L < Lines; ++L) State.Colors[size_t(L)] = State.Sums[size_t(L)].GetColor();
    // Middle: one pixel enters and one leaves; equal or transparent pairs
    // change nothing, so runs of one colour reuse it.
    for (int32_t Leaving = 0; OutIndex < Length - Radius; ++Leaving, ++OutIndex)
        for (int32_t L = 0; L < Lines; ++L) {
            const TColor32 Old = In(L, Leaving), New = In(L, Leaving + 2 * Radius + 1);
            if (Old != New && (AlphaOf(Old) || AlphaOf(New))) {
                TColorAccumulator& Sums = State.Sums[size_t(L)];
                Sums.Add(New, 1);
                Sums.Add(Old, -1);
                State.Colors[size_t(L)] = Sums.GetColor();
            }
            Out(L, OutIndex) = State.Colors[size_t(L)];
        }
    // Tail: nothing enters, so the alpha fades towards the line's end.
    for (; OutIndex < Length; ++OutIndex)
        for (int32_t L = 0; L < Lines; ++L) {
            const TColor32 Old = In(L, OutIndex - Radius - 1);
            if (AlphaOf(Old)) {
                RemoveColor(State.Sums[size_t(L)], Old);
                State.Colors[size_t(L)] = State.Sums[size_t(L)].GetColor();
            }
            Out(L, OutIndex) = State.Colors[size_t(L)];
        }
}

// Copies a Width x Height block between an image (at Left, Top) and a packed
// buffer: one move when the block spans whole rows.
void CopyBlock(TRaster32* Image, const TRect& Block, TColor32* Buffer, bool IntoImage) {
    const int32_t Width = Block.right - Block.left;
    const int32_t Rows = Width == Image->Width() ? 1 : Block.bottom - Block.top;
    const size_t Count = Width == Image->Width() ? size_t(Width) * (Block.bottom - Block.top) : size_t(Width);
    for (int32_t Row = 0; Row < Rows; ++Row) {
        TColor32* Pixels = Image->GetPixelRow(Block.top + Row) + Block.left;
        TColor32* Packed = Buffer + size_t(Row) * Width;
        std::memcpy(IntoImage ? Pixels : Packed, IntoImage ? Packed : Pixels, Count * sizeof(TColor32));
    }
}

}  // namespace

void EraseOutsidePathsMasked(TRaster32* Image, const TPathsD& Paths, TFillRule FillRule, const TRect& Rect,
                             TCustomRendererCache* RendererCache) {
    if (!Image || Paths.empty() || RectIsEmpty(Rect)) return;
    TRect Bounds;
    if ((FillRule == frEvenOdd || FillRule == frNonZero) && IsAxisAlignedRectPaths(Paths, Bounds)) {
        EraseOutsideRect(Image, Bounds, Rect);
        return;
    }
    std::unique_ptr<TMaskRenderer> Own;
    if (!RendererCache) Own = std::make_unique<TMaskRenderer>();
    Rasterize(Image, Paths, Rect, FillRule, RendererCache ? RendererCache->MaskRenderer() : Own.get());
}

void EraseOutsideRect(TRaster32* Image, const TRect& Inner, const TRect& Outer) {
    if (!Image) return;
    // Inner is held within Outer, so no band reaches beyond Outer.
    const auto Within = [](int32_t Value, int32_t Low, int32_t High) { return std::max(Low, std::min(Value, High)); };
    const int32_t Left = Within(Inner.left, Outer.left, Outer.right);
    const int32_t Right = Within(Inner.right, Outer.left, Outer.right);
    const int32_t Top = Within(Inner.top, Outer.top, Outer.bottom);
    const int32_t Bottom = Within(Inner.bottom, Outer.top, Outer.bottom);
    Image->FillRect({Outer.left, Outer.top, Outer.right, Top}, 0);
    Image->FillRect({Outer.left, Bottom, Outer.right, Outer.bottom}, 0);
    Image->FillRect({Outer.left, Top, Left, Bottom}, 0);
    Image->FillRect({Right, Top, Outer.right, Bottom}, 0);
}

TArrayOfInteger GaussBoxSizes(int32_t StdDev, int32_t N) {
    if (N <= 0) return {};
    // A deviation of a million pixels already spans any image; beyond it the
    // radii and the box counts would leave the integer range. The products
    // are whole numbers, exact in doubles.
    const double Dev = std::min(std::abs(double(StdDev)), MaxBlurDeviation);
    const double SquaredDev = Dev * Dev;
    int32_t WideWidth = int32_t(std::floor(std::sqrt(12 * SquaredDev / N + 1)));
    if (WideWidth % 2 == 0) --WideWidth;
    const double Wl = WideWidth;
    const int32_t NarrowCount =
        int32_t(std::floor((-3 * SquaredDev + 0.25 * N * Wl * Wl + N * Wl + 0.75 * N) / (Wl + 1)));
    const int32_t Radius = (WideWidth - 1) / 2;
    TArrayOfInteger Result(static_cast<size_t>(N));
    for (int32_t I = 0; I < N; ++I) Result[size_t(I)] = I < NarrowCount / 2 ? Radius : Radius + 1;
    return Result;
}

void BoxBlurRows(const TColor32* Src, TColor32* Dst, int32_t Width, int32_t Height, int32_t Radius) {
    TLineSums State(1);
    for (int32_t Row = 0; Row < Height; ++Row)
        BoxBlurLines(Src + size_t(Row) * Width, Dst + size_t(Row) * Width, 1, 0, Width, 1, Radius, State);
}

void BoxBlurColumns(const TColor32* Src, TColor32* Dst, int32_t Width, int32_t Height, int32_t Radius) {
    TLineSums State(Width);
    BoxBlurLines(Src, Dst, Width, 1, Height, Width, Radius, State);
}

void BlurGaussianFast(TRaster32* Image, const TRect& Rect, int32_t StdDevX, int32_t StdDevY, int32_t Repeats) {
    if (!Image || Repeats < 0) return;
    const TRect Block = {std::max<int32_t>(Rect.left, 0), std::max<int32_t>(Rect.top, 0),
                         std::min<int32_t>(Rect.right, Image->Width()),
                         std::min<int32_t>(Rect.bottom, Image->Height())};
    const int32_t Width = Block.right - Block.left, Height = Block.bottom - Block.top;
    if (Width < 2 || Height < 2 || (StdDevX < 1 && StdDevY < 1)) return;
    TArrayOfColor32 A(size_t(Width) * Height), B(A.size());
    CopyBlock(Image, Block, A.data(), false);
    const TArrayOfInteger RadiiX = GaussBoxSizes(StdDevX, Repeats + 1);
    const TArrayOfInteger RadiiY = StdDevY == StdDevX ? RadiiX : GaussBoxSizes(StdDevY, Repeats + 1);
    for (size_t Pass = 0; Pass < RadiiX.size(); ++Pass) {
        BoxBlurRows(A.data(), B.data(), Width, Height, RadiiX[Pass]);
        BoxBlurColumns(B.data(), A.data(), Width, Height, RadiiY[Pass]);
    }
    Image->BeginUpdate();
    CopyBlock(Image, Block, A.data(), true);
    Image->EndUpdate();
}

void BlurGaussianFastUniform(TRaster32* Image, const TRect& Rect, int32_t StdDev, int32_t Repeats) {
    BlurGaussianFast(Image, Rect, StdDev, StdDev, Repeats);
}
