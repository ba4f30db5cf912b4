#include "Extra.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "Transform.h"
#include "VectorLanes.h"

namespace {

constexpr double MaxBlurDeviation = 1 << 20;
// Box passes whose radii sum to at most this are applied as one kernel of
// their combined weights: up to here its taps cost less than the passes.
constexpr int32_t MaxKernelRadius = 48;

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

// The weights of box passes of these radii applied one after another: their
// boxes convolved, 2 * (sum of radii) + 1 taps summing to 1.
std::vector<float> BoxPassWeights(const TArrayOfInteger& Radii) {
    std::vector<double> Weights = {1};
    for (int32_t Radius : Radii) {
        const size_t Box = 2 * size_t(Radius) + 1;
        std::vector<double> Wider(Weights.size() + Box - 1, 0.0);
        for (size_t I = 0; I < Weights.size(); ++I)
            for (size_t K = 0; K < Box; ++K) Wider[I + K] += Weights[I] / double(Box);
        Weights = std::move(Wider);
    }
    return {Weights.begin(), Weights.end()};
}

// The radius of the box passes' combined kernel.
int32_t KernelRadius(const TArrayOfInteger& Radii) {
    int64_t Sum = 0;
    for (int32_t Radius : Radii) Sum += Radius;
    return int32_t(std::min<int64_t>(Sum, INT32_MAX));
}

// A blur by one kernel along rows and one down columns, in premultiplied
// single-precision colour, a vector of Lanes floats (Lanes / 4 pixels,
// channels in memory order) at a time. The block is blurred in strips of
// columns narrow enough for a ring of their rows, blurred along as they are
// read, to stay in the cache; each result row then weighs the ring's rows
// and goes back into the image in place (its own source row is already in
// the ring). The columns a strip's rows reach to its left are kept before
// it writes them, for the next strip. As the box passes do, samples before
// a line's start repeat its first pixel and those beyond its end count as
// transparent.
template <TVectorWidth Width>
class TKernelBlur {
public:
    TKernelBlur(TRaster32& Image, const TRect& Block, const std::vector<float>& AlongRows,
                const std::vector<float>& DownColumns)
        : Image(Image),
          Block(Block),
          AlongRows(AlongRows),
          DownColumns(DownColumns),
          Columns(Block.right - Block.left),
          Height(Block.bottom - Block.top),
          RadiusX(int32_t(AlongRows.size() / 2)),
          RadiusY(int32_t(DownColumns.size() / 2)),
          StripWidth(std::max({RadiusX, MinStripWidth, int32_t(RingBytes / (DownColumns.size() * 4 * sizeof(float)))})),
          StripFloats(size_t(GroupsOf(StripWidth)) * Lanes),
          Line(size_t(GroupsOf(StripWidth) + GroupsOf(2 * RadiusX)) * Pixels),
          Padded(Line.size() * 4),
          Ring(DownColumns.size() * StripFloats),
          Result(size_t(GroupsOf(StripWidth)) * Pixels),
          LeftOfStrip(size_t(Height) * RadiusX),
          LeftOfNext(LeftOfStrip.size()) {
        Terms.reserve(DownColumns.size());
    }

    void Blur() {
        for (int32_t Start = 0; Start < Columns; Start += StripWidth) {
            BlurStrip(Start, std::min(StripWidth, Columns - Start));
            std::swap(LeftOfStrip, LeftOfNext);
        }
    }

private:
    static constexpr int Lanes = LanesOf<Width>;
    static constexpr int Pixels = Lanes / 4;
    static constexpr size_t RingBytes = 256 * 1024;
    static constexpr int32_t MinStripWidth = 64;
    typedef typename TLanes<Lanes>::F F;
    typedef typename TLanes<Lanes>::I I;
    typedef uint8_t Bytes8 __attribute__((vector_size(8)));
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    using B = std::conditional_t<Lanes == 8, Bytes8, Bytes16>;

    TRaster32& Image;
    const TRect Block;
    const std::vector<float>& AlongRows;
    const std::vector<float>& DownColumns;
    const int32_t Columns, Height, RadiusX, RadiusY, StripWidth;
    const size_t StripFloats;
    TArrayOfColor32 Line;  // a source row of the strip and the pixels its kernel reaches
    std::vector<float> Padded, Ring;
    TArrayOfColor32 Result;
    TArrayOfColor32 LeftOfStrip, LeftOfNext;  // RadiusX source pixels a row
    std::vector<std::pair<const float*, float>> Terms;

    static int32_t GroupsOf(int32_t Count) { return (Count + Pixels - 1) / Pixels; }

    // Each lane holding its pixel's alpha.
    static F AlphaOfEach(F V) {
        return [&]<int... L>(std::integer_sequence<int, L...>) {
            return __builtin_shufflevector(V, V, (L | 3)...);
        }(std::make_integer_sequence<int, Lanes>());
    }
    // All bits set in the alpha lanes.
    static I AlphaLanes() {
        return []<int... L>(std::integer_sequence<int, L...>) {
            return I{((L & 3) == 3 ? -1 : 0)...};
        }(std::make_integer_sequence<int, Lanes>());
    }
    // Colour times alpha (0..65025), alpha as it is.
    static F Premultiplied(const TColor32* Src) {
        const F C = __builtin_convertvector(LoadLanes<B>(Src), F);
        return AlphaLanes() ? C : C * AlphaOfEach(C);
    }
    // Back to straight colour, rounded; a pixel of no alpha is 0.
    static void StoreStraight(F Sums, TColor32* Dst) {
        const F Alpha = AlphaOfEach(Sums);
        F Value = AlphaLanes() ? Sums : Sums / Alpha;
        Value = Alpha > 0 ? Value : F{};
        Value = Value < 255 ? Value : F{} + 255;
        StoreLanes(Dst, __builtin_convertvector(__builtin_convertvector(Value + 0.5f, I), B));
    }

    void BlurStrip(int32_t Start, int32_t Count) {
        const size_t Floats = size_t(GroupsOf(Count)) * Lanes;
        int32_t Next = 0;  // the next source row to blur along
        for (int32_t Row = 0; Row < Height; ++Row) {
            for (; Next < Height && Next <= Row + RadiusY; ++Next) BlurRowIntoRing(Next, Start, Count, Floats);
            // Rows above the first weigh as the first; those below the last
            // are transparent.
            Terms.clear();
            for (int32_t K = 0; K < int32_t(DownColumns.size()) && Row - RadiusY + K < Height; ++K) {
                const float* Source = RingRow(std::max(Row - RadiusY + K, 0));
                if (!Terms.empty() && Terms.back().first == Source)
                    Terms.back().second += DownColumns[size_t(K)];
                else
                    Terms.emplace_back(Source, DownColumns[size_t(K)]);
            }
            for (size_t X = 0; X < Floats; X += Lanes) {
                F Sum = Terms[0].second * LoadLanes<F>(Terms[0].first + X);
                for (size_t T = 1; T < Terms.size(); ++T) Sum += Terms[T].second * LoadLanes<F>(Terms[T].first + X);
                StoreStraight(Sum, Result.data() + X / 4);
            }
            std::copy_n(Result.begin(), Count, SourceRow(Row) + Start);
        }
    }

    TColor32* SourceRow(int32_t Row) { return Image.GetPixelRow(Block.top + Row) + Block.left; }
    float* RingRow(int32_t Row) { return Ring.data() + size_t(Row) % DownColumns.size() * StripFloats; }

    void BlurRowIntoRing(int32_t Row, int32_t Start, int32_t Count, size_t Floats) {
        const TColor32* Src = SourceRow(Row);
        const auto Left = LeftOfStrip.begin() + ptrdiff_t(Row) * RadiusX;
        if (Start == 0)
            std::fill_n(Line.begin(), RadiusX, Src[0]);
        else
            std::copy_n(Left, RadiusX, Line.begin());
        const int32_t Reach = std::min(Count + RadiusX, Columns - Start);
        std::copy_n(Src + Start, Reach, Line.begin() + RadiusX);
        std::fill(Line.begin() + RadiusX + Reach, Line.end(), 0);
        if (Start + Count < Columns)
            std::copy_n(Src + Start + Count - RadiusX, RadiusX, LeftOfNext.begin() + ptrdiff_t(Row) * RadiusX);
        const size_t PaddedFloats = Floats + 8 * size_t(RadiusX);
        for (size_t X = 0; X < PaddedFloats; X += Lanes)
            StoreLanes(Padded.data() + X, Premultiplied(Line.data() + X / 4));
        float* Out = RingRow(Row);
        for (size_t X = 0; X < Floats; X += Lanes) {
            F Sum = AlongRows[0] * LoadLanes<F>(Padded.data() + X);
            for (size_t K = 1; K < AlongRows.size(); ++K) Sum += AlongRows[K] * LoadLanes<F>(Padded.data() + X + 4 * K);
            StoreLanes(Out + X, Sum);
        }
    }
};

#if GRAPHICS_WIDE_VECTORS
__attribute__((target("avx2,fma"), flatten)) void BlurByKernelAvx2(TRaster32& Image, const TRect& Block,
                                                                   const std::vector<float>& AlongRows,
                                                                   const std::vector<float>& DownColumns) {
    TKernelBlur<vw256>(Image, Block, AlongRows, DownColumns).Blur();
}
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"), flatten)) void BlurByKernelAvx512(
    TRaster32& Image, const TRect& Block, const std::vector<float>& AlongRows, const std::vector<float>& DownColumns) {
    TKernelBlur<vw512>(Image, Block, AlongRows, DownColumns).Blur();
}
#endif

void BlurByKernel(TRaster32& Image, const TRect& Block, const std::vector<float>& AlongRows,
                  const std::vector<float>& DownColumns) {
#if GRAPHICS_WIDE_VECTORS
    if (VectorWidth == vw512) return BlurByKernelAvx512(Image, Block, AlongRows, DownColumns);
    if (VectorWidth == vw256) return BlurByKernelAvx2(Image, Block, AlongRows, DownColumns);
#endif
    TKernelBlur<vw128>(Image, Block, AlongRows, DownColumns).Blur();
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
    const TArrayOfInteger RadiiX = GaussBoxSizes(StdDevX, Repeats + 1);
    const TArrayOfInteger RadiiY = StdDevY == StdDevX ? RadiiX : GaussBoxSizes(StdDevY, Repeats + 1);
    if (KernelRadius(RadiiX) <= MaxKernelRadius && KernelRadius(RadiiY) <= MaxKernelRadius) {
        Image->BeginUpdate();
        BlurByKernel(*Image, Block, BoxPassWeights(RadiiX), BoxPassWeights(RadiiY));
        Image->EndUpdate();
        return;
    }
    TArrayOfColor32 A(size_t(Width) * Height), B(A.size());
    CopyBlock(Image, Block, A.data(), false);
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
