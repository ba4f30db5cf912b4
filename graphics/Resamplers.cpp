#include "Resamplers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

#include "Transform.h"
#include "VectorLanes.h"

void PremultiplyPixelRow(const TColor32* Src, PColor32 Dst, int32_t Count) {
    for (int32_t I = 0; I < Count; ++I) {
        const TARGB C = TARGB::Of(Src[I]);
        if (C.A == 0) {
            Dst[I] = 0;
        } else if (C.A == 255) {
            if (Dst != Src) Dst[I] = Src[I];
        } else {
            const auto& Scale = ByteProductTable[C.A];
            Dst[I] = TARGB{Scale[C.B], Scale[C.G], Scale[C.R], C.A}.Color();
        }
    }
}

int32_t NearestResamplerId = 0;
int32_t BilinearResamplerId = 0;
int32_t BicubicResamplerId = 0;
int32_t WeightedBilinearResamplerId = 0;

std::array<double, 256> LinearWeights;
std::array<double, 256> SquareWeights;
std::array<double, 256> CubeWeights;
std::array<int32_t, 256> SineWeights;

void BuildResamplerTables() {
    constexpr double Pi = std::numbers::pi;
    for (int I = 0; I < 256; ++I) {
        LinearWeights[I] = I * (1.0 / 255);
        SquareWeights[I] = double(I) * I * (1.0 / (255.0 * 255));
        CubeWeights[I] = double(I) * I * I * (1.0 / (255.0 * 255 * 255));
        SineWeights[I] = int32_t(Round((std::sin(I * Pi / 256 - Pi / 2) + 1) / 2 * 255));
    }
}

void StartResamplers() {
    if (NearestResamplerId != 0) return;
    BuildResamplerTables();
    NearestResamplerId = RegisterResampler(ResampleNearest, L"NearestNeighbor");
    BilinearResamplerId = RegisterResampler(ResampleBilinear, L"Bilinear");
    BicubicResamplerId = RegisterResampler(ResampleHermiteBicubic, L"HermiteBicubic");
    WeightedBilinearResamplerId = RegisterResampler(ResampleWeightedBilinear, L"WeightedBilinear");
    DefaultResampler = BilinearResamplerId;
}

namespace {

TColor32 PixelAt(TRaster32* Img, int32_t X, int32_t Y) { return Img->Pixels()[size_t(Y) * Img->Width() + X]; }
}  // namespace

TColor32 ResampleNearest(TRaster32* Img, double X, double Y) {
    const int64_t I = Round(X), J = Round(Y);
    if (I < 0 || J < 0 || I >= Img->Width() || J >= Img->Height()) return 0;
    return PixelAt(Img, int32_t(I), int32_t(J));
}

namespace {
// One axis of the bilinear set-up: the weight of the first sample and the
// two columns (or rows) sampled. Pos is moved to 0 between -0.5 and 0.
struct TBilinearAxis {
    double W;
    int32_t I1, I2;
};

TBilinearAxis BilinearAxis(double& Pos, int32_t Size) {
    if (Pos < 0) {
        if (Pos < -0.5) return {-Pos, 0, 0};
        Pos = 0;
        return {0, 0, 0};
    }
    if (Pos >= Size - 1) return {1 - Frac(Pos), Size - 1, Size - 1};
    const int32_t I = int32_t(Pos);
    return {1 - Frac(Pos), I, I + 1};
}

// Bilinear sampling with each 0..255 weight passed through Weigh.
template <class WeightFn>
TColor32 Bilinear(TRaster32* Img, double X, double Y, WeightFn Weigh) {
    const TBilinearAxis H = BilinearAxis(X, Img->Width());
    const TBilinearAxis V = BilinearAxis(Y, Img->Height());
    const bool OutLeft = X < 0, OutTop = Y < 0;
    const bool OutRight = X > Img->Width() - 0.5, OutBottom = Y > Img->Height() - 0.5;
    TColorAccumulator Acc;
    const auto AddSample = [&](double Weight, bool Outside, int32_t Col, int32_t Row) {
        const int32_t W = Weigh(int32_t(Round(Weight * 255)));
        if (W <= 0) return;
        if (Outside)
            Acc.AddWeight(W);
        else
            Acc.Add(PixelAt(Img, Col, Row), W);
    };
    AddSample(H.W * V.W, OutLeft || OutTop, H.I1, V.I1);
    AddSample((1 - H.W) * V.W, OutRight || OutTop, H.I2, V.I1);
    AddSample(H.W * (1 - V.W), OutLeft || OutBottom, H.I1, V.I2);
    AddSample((1 - H.W) * (1 - V.W), OutRight || OutBottom, H.I2, V.I2);
    return Acc.GetColor();
}
}  // namespace

TColor32 ResampleBilinear(TRaster32* Img, double X, double Y) {
    return Bilinear(Img, X, Y, [](int32_t W) { return W; });
}

TColor32 ResampleWeightedBilinear(TRaster32* Img, double X, double Y) {
    // Far outside the image a weight can pass 255.
    return Bilinear(Img, X, Y, [](int32_t W) { return SineWeights[size_t(std::clamp(W, 0, 255))]; });
}

namespace {
TColor32 SampleAffine(TRaster32* Src, TResamplerFunction Resample, const TMatrixD& Inverse, const TRectD& Bounds,
                      int32_t X, int32_t Y) {
    const TPointD P = MapPoint(Inverse, {double(X), double(Y)});
    if (P.X <= Bounds.Left || P.X >= Bounds.Right || P.Y <= Bounds.Top || P.Y >= Bounds.Bottom) return 0;
    return Resample(Src, P.X - 0.5, P.Y - 0.5);
}

// Whether bilinear sampling at U along a side of Size pixels reads two
// pixels inside it (not the last one, which stands alone).
inline bool Interior(double U, int32_t Size) { return U >= 0 && U < Size - 1; }

// Where the target pixel (X, Y) samples, as SampleAffine computes it.
inline TPointD SamplePosition(const TMatrixD& M, double X, double Y) {
    const TPointD P = MapPoint(M, {X, Y});
    return {P.X - 0.5, P.Y - 0.5};
}

// One column (or row) of a matrix that only scales and moves, set up as
// Bilinear sets up the axis: the two pixels sampled, the weight of the
// first, whether each lies outside, and whether the target pixel lies
// inside the bounds. Regular when the weights lie within 0..1, as the
// group arithmetic needs (a strong shrink along one side passes 1).
struct TScaledAxis {
    TBilinearAxis Axis;
    int32_t FirstMask, SecondMask, Keep;
    bool Regular;
};

TScaledAxis ScaledAxis(double P, double Low, double High, int32_t Size) {
    double Pos = P - 0.5;
    const TBilinearAxis Axis = BilinearAxis(Pos, Size);
    return {Axis, Pos < 0 ? 0 : -1, Pos > Size - 0.5 ? 0 : -1, P <= Low || P >= High ? 0 : -1,
            Axis.W >= 0 && Axis.W <= 1};
}

// The nearest integer of each lane, a half to the even one, as Round (exact
// below 2^51 in the default rounding mode).
template <class VD>
inline VD RoundHalfEven(VD V) {
    constexpr double Shift = 6755399441055744.0;  // 2^52 + 2^51
    return (V + Shift) - Shift;
}

// Bilinear's weight of each lane's product of a column's and a row's
// weights, Round(Product x 255).
template <class VD>
inline VD RoundedWeights(VD Product) {
    return RoundHalfEven(Product * 255.0);
}

// The reciprocals of the alpha sums AlphaSum, as the colour accumulator
// takes them, in doubles: of the first and the second half of the lanes.
template <int Lanes>
inline void AlphaReciprocals(typename TLanes<Lanes>::F AlphaSum, typename TLanes<Lanes>::D (&Inv)[2]) {
    using VD = typename TLanes<Lanes>::D;
    Inv[0] = 1.0 / __builtin_convertvector(HalfOf<0, Lanes>(AlphaSum), VD);
    Inv[1] = 1.0 / __builtin_convertvector(HalfOf<1, Lanes>(AlphaSum), VD);
}

// Round(Sum x Scale x Inv) lane by lane, in doubles, as the colour
// accumulator rounds each channel (Inv from AlphaReciprocals).
template <int Lanes>
inline typename TLanes<Lanes>::U RoundedQuotients(typename TLanes<Lanes>::F Sum, double Scale,
                                                  const typename TLanes<Lanes>::D (&Inv)[2]) {
    using VD = typename TLanes<Lanes>::D;
    using VF4 = typename TLanes<Lanes>::FHalf;
    const auto Rounded = [&Inv, Scale](VF4 Part, int H) {
        return __builtin_convertvector(RoundHalfEven(__builtin_convertvector(Part, VD) * Scale * Inv[H]), VF4);
    };
    const auto Both = JoinHalves<Lanes>(Rounded(HalfOf<0, Lanes>(Sum), 0), Rounded(HalfOf<1, Lanes>(Sum), 1));
    return typename TLanes<Lanes>::U(__builtin_convertvector(Both, typename TLanes<Lanes>::I));
}

#if GRAPHICS_WIDE_VECTORS
// The nearest integer of each lane, a half to the even one.
__attribute__((target("avx"))) inline TLanes<8>::F RoundNearest(TLanes<8>::F V) {
    return std::bit_cast<TLanes<8>::F>(
        _mm256_round_ps(std::bit_cast<__m256>(V), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}
__attribute__((target("avx512f"))) inline TLanes<16>::F RoundNearest(TLanes<16>::F V) {
    return std::bit_cast<TLanes<16>::F>(
        _mm512_mask_roundscale_ps(std::bit_cast<__m512>(V), 0xFFFF, std::bit_cast<__m512>(V),
                                  _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}
// The lanes where A is greater than B, as the bits of a mask register; and
// as lanes of -1 (greater) and 0. GCC 12 compares 512-bit vectors lane by
// lane unless told to compare into a mask.
__attribute__((target("avx512f"))) inline uint16_t GreaterBits(TLanes<16>::I A, TLanes<16>::I B) {
    return _mm512_cmpgt_epi32_mask(std::bit_cast<__m512i>(A), std::bit_cast<__m512i>(B));
}
__attribute__((target("avx512f,avx512dq"))) inline TLanes<16>::I Greater(TLanes<16>::I A, TLanes<16>::I B) {
    return std::bit_cast<TLanes<16>::I>(_mm512_movm_epi32(GreaterBits(A, B)));
}
// A x B + C in one rounding, in every lane.
__attribute__((target("avx512f"))) inline TLanes<16>::F MultiplyAddAvx512(TLanes<16>::F A, TLanes<16>::F B,
                                                                         TLanes<16>::F C) {
    return std::bit_cast<TLanes<16>::F>(
        _mm512_fmadd_ps(std::bit_cast<__m512>(A), std::bit_cast<__m512>(B), std::bit_cast<__m512>(C)));
}
#endif

#ifdef __SSE2__
// The operations of the scaled bilinear groups at one vector width: four
// lanes of 32 bits (SSE2), eight (AVX2) or sixteen (AVX-512).
template <TVectorWidth Width>
struct TPairLanes;

template <>
struct TPairLanes<vw128> {
    static constexpr int Lanes = 4;
    using VI = __m128i;
    using VF = __m128;
    static VI Load(const void* From) { return _mm_loadu_si128(static_cast<const __m128i*>(From)); }
    // From a group's place in the rows the groups keep (vectors of int32_t,
    // whose storage starts on a 16-byte boundary): SSE2 takes memory
    // operands only from such places.
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);
    static VI LoadKept(const int32_t* From) { return _mm_load_si128(reinterpret_cast<const __m128i*>(From)); }
    static void Store(void* To, VI V) { _mm_storeu_si128(static_cast<__m128i*>(To), V); }
    static VF LoadF(const float* From) { return _mm_loadu_ps(From); }
    static VI Set(int32_t V) { return _mm_set1_epi32(V); }
    static VI Set16(int16_t V) { return _mm_set1_epi16(V); }
    static VF SetF(float V) { return _mm_set1_ps(V); }
    static VI Sub16(VI A, VI B) { return _mm_sub_epi16(A, B); }
    static VI Mul16(VI A, VI B) { return _mm_mullo_epi16(A, B); }
    static VI Max16(VI A, VI B) { return _mm_max_epi16(A, B); }
    static VI MulAddPairs(VI A, VI B) { return _mm_madd_epi16(A, B); }
    static VI Add(VI A, VI B) { return _mm_add_epi32(A, B); }
    static VI And(VI A, VI B) { return _mm_and_si128(A, B); }
    static VI Or(VI A, VI B) { return _mm_or_si128(A, B); }
    static VI Zero() { return _mm_setzero_si128(); }
    static VI InterleaveLow8(VI A, VI B) { return _mm_unpacklo_epi8(A, B); }
    static VI InterleaveHigh8(VI A, VI B) { return _mm_unpackhi_epi8(A, B); }
    static VI InterleaveLow16(VI A, VI B) { return _mm_unpacklo_epi16(A, B); }
    static VI InterleaveHigh16(VI A, VI B) { return _mm_unpackhi_epi16(A, B); }
    template <int N>
    static VI ShiftLeft(VI V) { return _mm_slli_epi32(V, N); }
    template <int N>
    static VI ShiftRight(VI V) { return _mm_srli_epi32(V, N); }
    static VF ToFloat(VI V) { return _mm_cvtepi32_ps(V); }
    static VI Truncate(VF V) { return _mm_cvttps_epi32(V); }
    static VI Bits(VF V) { return _mm_castps_si128(V); }
    static VF Mul(VF A, VF B) { return _mm_mul_ps(A, B); }
    static VF Add(VF A, VF B) { return _mm_add_ps(A, B); }
    // A x B + C: the product rounded, then the sum; one rounding in AVX2,
    // which the groups' bounds allow for either way.
    static VF MulAdd(VF A, VF B, VF C) { return Add(Mul(A, B), C); }
    static VF Div(VF A, VF B) { return _mm_div_ps(A, B); }
    static VF FromBits(VI V) { return _mm_castsi128_ps(V); }
    // One bit a lane where A is greater than B.
    static uint32_t GreaterBits(VI A, VI B) {
        return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(A, B))));
    }
    static VI Gather(const TColor32* Pixels, const int32_t* Columns) {
        return _mm_setr_epi32(int32_t(Pixels[Columns[0]]), int32_t(Pixels[Columns[1]]), int32_t(Pixels[Columns[2]]),
                              int32_t(Pixels[Columns[3]]));
    }
};

#if GRAPHICS_WIDE_VECTORS
#define GRAPHICS_AVX2 __attribute__((target("avx2,fma")))
template <>
struct TPairLanes<vw256> {
    static constexpr int Lanes = 8;
    using VI = __m256i;
    using VF = __m256;
    GRAPHICS_AVX2 static VI Load(const void* From) { return _mm256_loadu_si256(static_cast<const __m256i*>(From)); }
    GRAPHICS_AVX2 static VI LoadKept(const int32_t* From) { return Load(From); }
    GRAPHICS_AVX2 static void Store(void* To, VI V) { _mm256_storeu_si256(static_cast<__m256i*>(To), V); }
    GRAPHICS_AVX2 static VF LoadF(const float* From) { return _mm256_loadu_ps(From); }
    GRAPHICS_AVX2 static VI Set(int32_t V) { return _mm256_set1_epi32(V); }
    GRAPHICS_AVX2 static VI Set16(int16_t V) { return _mm256_set1_epi16(V); }
    GRAPHICS_AVX2 static VF SetF(float V) { return _mm256_set1_ps(V); }
    GRAPHICS_AVX2 static VI Sub16(VI A, VI B) { return _mm256_sub_epi16(A, B); }
    GRAPHICS_AVX2 static VI Mul16(VI A, VI B) { return _mm256_mullo_epi16(A, B); }
    GRAPHICS_AVX2 static VI Max16(VI A, VI B) { return _mm256_max_epi16(A, B); }
    GRAPHICS_AVX2 static VI MulAddPairs(VI A, VI B) { return _mm256_madd_epi16(A, B); }
    GRAPHICS_AVX2 static VI Add(VI A, VI B) { return _mm256_add_epi32(A, B); }
    GRAPHICS_AVX2 static VI And(VI A, VI B) { return _mm256_and_si256(A, B); }
    GRAPHICS_AVX2 static VI Or(VI A, VI B) { return _mm256_or_si256(A, B); }
    GRAPHICS_AVX2 static VI Zero() { return _mm256_setzero_si256(); }
    GRAPHICS_AVX2 static VI InterleaveLow8(VI A, VI B) { return _mm256_unpacklo_epi8(A, B); }
    GRAPHICS_AVX2 static VI InterleaveHigh8(VI A, VI B) { return _mm256_unpackhi_epi8(A, B); }
    GRAPHICS_AVX2 static VI InterleaveLow16(VI A, VI B) { return _mm256_unpacklo_epi16(A, B); }
    GRAPHICS_AVX2 static VI InterleaveHigh16(VI A, VI B) { return _mm256_unpackhi_epi16(A, B); }
    template <int N>
    GRAPHICS_AVX2 static VI ShiftLeft(VI V) { return _mm256_slli_epi32(V, N); }
    template <int N>
    GRAPHICS_AVX2 static VI ShiftRight(VI V) { return _mm256_srli_epi32(V, N); }
    GRAPHICS_AVX2 static VF ToFloat(VI V) { return _mm256_cvtepi32_ps(V); }
    GRAPHICS_AVX2 static VI Truncate(VF V) { return _mm256_cvttps_epi32(V); }
    GRAPHICS_AVX2 static VI Bits(VF V) { return _mm256_castps_si256(V); }
    GRAPHICS_AVX2 static VF Mul(VF A, VF B) { return _mm256_mul_ps(A, B); }
    GRAPHICS_AVX2 static VF Add(VF A, VF B) { return _mm256_add_ps(A, B); }
    GRAPHICS_AVX2 static VF MulAdd(VF A, VF B, VF C) { return _mm256_fmadd_ps(A, B, C); }
    GRAPHICS_AVX2 static VF Div(VF A, VF B) { return _mm256_div_ps(A, B); }
    GRAPHICS_AVX2 static VF FromBits(VI V) { return _mm256_castsi256_ps(V); }
    GRAPHICS_AVX2 static uint32_t GreaterBits(VI A, VI B) {
        return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(A, B))));
    }
    GRAPHICS_AVX2 static VI Gather(const TColor32* Pixels, const int32_t* Columns) {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(Pixels), Load(Columns), 4);
    }
};
#undef GRAPHICS_AVX2

#define GRAPHICS_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
template <>
struct TPairLanes<vw512> {
    static constexpr int Lanes = 16;
    using VI = __m512i;
    using VF = __m512;
    GRAPHICS_AVX512 static VI Load(const void* From) { return _mm512_loadu_si512(From); }
    GRAPHICS_AVX512 static VI LoadKept(const int32_t* From) { return _mm512_loadu_si512(From); }
    GRAPHICS_AVX512 static void Store(void* To, VI V) { _mm512_storeu_si512(To, V); }
    GRAPHICS_AVX512 static VF LoadF(const float* From) { return _mm512_loadu_ps(From); }
    GRAPHICS_AVX512 static VI Set(int32_t V) { return _mm512_set1_epi32(V); }
    GRAPHICS_AVX512 static VI Set16(int16_t V) { return _mm512_set1_epi16(V); }
    GRAPHICS_AVX512 static VF SetF(float V) { return _mm512_set1_ps(V); }
    GRAPHICS_AVX512 static VI Sub16(VI A, VI B) { return _mm512_sub_epi16(A, B); }
    GRAPHICS_AVX512 static VI Mul16(VI A, VI B) { return _mm512_mullo_epi16(A, B); }
    GRAPHICS_AVX512 static VI Max16(VI A, VI B) { return _mm512_max_epi16(A, B); }
    GRAPHICS_AVX512 static VI MulAddPairs(VI A, VI B) { return _mm512_madd_epi16(A, B); }
    GRAPHICS_AVX512 static VI Add(VI A, VI B) { return _mm512_add_epi32(A, B); }
    GRAPHICS_AVX512 static VI And(VI A, VI B) { return _mm512_and_si512(A, B); }
    GRAPHICS_AVX512 static VI Or(VI A, VI B) { return _mm512_or_si512(A, B); }
    GRAPHICS_AVX512 static VI Zero() { return _mm512_setzero_si512(); }
    GRAPHICS_AVX512 static VI InterleaveLow8(VI A, VI B) { return _mm512_unpacklo_epi8(A, B); }
    GRAPHICS_AVX512 static VI InterleaveHigh8(VI A, VI B) { return _mm512_unpackhi_epi8(A, B); }
    GRAPHICS_AVX512 static VI InterleaveLow16(VI A, VI B) { return _mm512_unpacklo_epi16(A, B); }
    GRAPHICS_AVX512 static VI InterleaveHigh16(VI A, VI B) { return _mm512_unpackhi_epi16(A, B); }
    template <int N>
    GRAPHICS_AVX512 static VI ShiftLeft(VI V) { return _mm512_maskz_slli_epi32(0xFFFF, V, N); }
    template <int N>
    GRAPHICS_AVX512 static VI ShiftRight(VI V) { return _mm512_maskz_srli_epi32(0xFFFF, V, N); }
    GRAPHICS_AVX512 static VF ToFloat(VI V) { return _mm512_maskz_cvtepi32_ps(0xFFFF, V); }
    GRAPHICS_AVX512 static VI Truncate(VF V) { return _mm512_maskz_cvttps_epi32(0xFFFF, V); }
    GRAPHICS_AVX512 static VI Bits(VF V) { return _mm512_castps_si512(V); }
    GRAPHICS_AVX512 static VF Mul(VF A, VF B) { return _mm512_mul_ps(A, B); }
    GRAPHICS_AVX512 static VF Add(VF A, VF B) { return _mm512_add_ps(A, B); }
    GRAPHICS_AVX512 static VF MulAdd(VF A, VF B, VF C) { return Add(Mul(A, B), C); }
    GRAPHICS_AVX512 static VF Div(VF A, VF B) { return _mm512_div_ps(A, B); }
    GRAPHICS_AVX512 static VF FromBits(VI V) { return _mm512_castsi512_ps(V); }
    GRAPHICS_AVX512 static uint32_t GreaterBits(VI A, VI B) { return _mm512_cmpgt_epi32_mask(A, B); }
    GRAPHICS_AVX512 static VI Gather(const TColor32* Pixels, const int32_t* Columns) {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, Load(Columns), Pixels, 4);
    }
};
#undef GRAPHICS_AVX512
#endif

// Bilinear resampling through a matrix that only scales and moves, a group
// of four (SSE2), eight (AVX2) or sixteen (AVX-512) target pixels at a time
// in integer lanes, with Bilinear's arithmetic: the same weights, the colour
// sums exact in 32-bit lanes, each channel and the alpha rounded from them
// as the colour accumulator rounds.
//
// Each source row a target row reads is laid out once per target column (and
// kept for the next target row, which mostly reads it again): per channel,
// the left and the right sample of the column side by side in 16-bit halves,
// so that one multiply-add of pairs (pmaddwd) sums a channel over two samples.
// The alpha half holds the sample's alpha, the colour halves alpha x (colour
// - 128), which fits a signed 16-bit lane; the sums over the four samples are
// then alpha sum x (channel - 128). A sample outside the image is 0 there,
// counting its weight but no colour.
//
// With KeptAlphaTerms the alpha's terms (AlphaReciprocal, AlphaBias) are
// kept with the weights, sparing a division per group where a row of
// weights serves several target rows; otherwise the weights' sum is kept
// and divided by.
template <TVectorWidth Vectors, bool KeptAlphaTerms>
class TScaledBilinear {
    using O = TPairLanes<Vectors>;
    using VI = typename O::VI;
    using VF = typename O::VF;
    static constexpr int Lanes = O::Lanes;

public:
    TScaledBilinear(TRaster32* Src, const TMatrixD& Inverse, const TRect& Rect, const TRectD& Bounds)
        : FSrc(Src), FInverse(Inverse), FRect(Rect), FBounds(Bounds), FColumns(Rect.right - Rect.left),
          FGroupCount((size_t(FColumns) + Lanes - 1) / Lanes), FColumnsOf(FGroupCount * Lanes),
          FGroups(FGroupCount) {
        // The columns past the last stand for it again; their pixels are dropped.
        TColumns& C = FColumnsOf;
        for (size_t I = 0; I < C.Hw.size(); ++I) {
            const int32_t X = FRect.left + std::min(int32_t(I), FColumns - 1);
            const TScaledAxis A =
                ScaledAxis(MapPoint(Inverse, {double(X), 0}).X, Bounds.Left, Bounds.Right, Src->Width());
            C.Left[I] = A.Axis.I1, C.Right[I] = A.Axis.I2;
            C.LeftMask[I] = A.FirstMask, C.RightMask[I] = A.SecondMask, C.Keep[I] = A.Keep;
            C.Hw[I] = A.Axis.W;
            C.Hf0[I] = float(A.Axis.W * 255), C.Hf1[I] = float((1 - A.Axis.W) * 255);
            FGroups[I / Lanes].Irregular |= !A.Regular;
        }
        for (size_t G = 0; G < FGroupCount; ++G) {
            bool Neighbours = true;
            for (size_t I = G * Lanes; I < (G + 1) * Lanes; ++I)
                Neighbours &= C.Left[I] == C.Left[G * Lanes] + int32_t(I - G * Lanes) && C.Right[I] == C.Left[I] + 1 &&
                              C.LeftMask[I] && C.RightMask[I];
            FGroups[G].Neighbours = Neighbours;
        }
        // Runs of groups alike: full, regular and inside the bounds (the
        // row's loop), or the others (a strong shrink's, one with a pixel
        // beyond the bounds, the last one short of Lanes).
        for (size_t G = 0; G < FGroupCount; ++G) {
            const bool Full = !FGroups[G].Irregular && (G + 1) * Lanes <= size_t(FColumns) &&
                              std::all_of(&C.Keep[G * Lanes], &C.Keep[G * Lanes] + Lanes, [](int32_t K) { return K; });
            if (FSpans.empty() || FSpans.back().Full != Full) FSpans.push_back({G, G, Full});
            FSpans.back().Last = G + 1;
        }
        // The rows' groups, and a step of groups of 0 past the last, which
        // the row's loop reads ahead (AlphaSumOf) and leaves unused; the
        // weights are made before they are read. Each band of rows (a period
        // of their weights) has laid-out rows of its own.
        const int32_t Rows = Rect.bottom - Rect.top;
        FPeriod = Banded ? RowPeriod(Inverse, Rect, Bounds, Src->Height(), KeptWeightRows(FGroupCount)) : Rows;
        FBandRows.resize(size_t(std::max(1, (Rows + FPeriod - 1) / std::max(FPeriod, 1))));
        for (TLaidOutRows& Laid : FBandRows)
            for (TLaidOutRow& Row : Laid) Row.Pairs.resize((FGroupCount + GroupsAStep) * LaidOutInts);
        if constexpr (Banded)
            for (int32_t First = 0; First < FPeriod; ++First)
                for (int32_t R = First; R < Rows; R += FPeriod) FRowOrder.push_back(R);
        FWeightRows.resize(KeptWeightRows(FGroupCount));
        for (TWeightRow& Row : FWeightRows) {
            Row.Weights.resize((FGroupCount + GroupsAStep) * WeightInts);
            if constexpr (Banded) Row.DoubleGroups.resize(FGroupCount);
            std::fill(Row.Weights.begin() + ptrdiff_t(FGroupCount * WeightInts), Row.Weights.end(), 0);
        }
    }

    // Whether most target rows find their weights among the rows kept
    // (WeightRow's choices replayed over the first rows, four times as many
    // as are kept), as in an enlargement by a whole factor; a resize by
    // little makes a row of weights for each target row.
    static bool WeightRowsRecur(const TMatrixD& Inverse, const TRect& Rect, const TRectD& Bounds, int32_t Height) {
        std::vector<double> Kept(KeptWeightRows((size_t(Rect.right - Rect.left) + Lanes - 1) / Lanes), -1);
        size_t Next = 0, Rows = 0, Made = 0;
        for (int32_t Y = Rect.top; Y < Rect.bottom && Rows < 4 * Kept.size(); ++Y) {
            const TScaledAxis V = RowAxis(Inverse, Bounds, Height, Y);
            if (!V.Regular || !V.Keep) continue;
            ++Rows;
            if (std::find(Kept.begin(), Kept.end(), V.Axis.W) != Kept.end()) continue;
            Kept[Next] = V.Axis.W, Next = (Next + 1) % Kept.size(), ++Made;
        }
        return 2 * Made <= Rows;
    }

    // The target rows in bands of FPeriod rows (in SSE2 where the weights
    // are made for one row, Banded), the rows of the bands taken in turn at
    // each place of a band: rows FPeriod apart share their weights, which
    // are made once for them all. Each band keeps its own laid-out rows.
    void Run(PColor32 Target) {
        const int32_t Rows = Banded ? int32_t(FRowOrder.size()) : FRect.bottom - FRect.top;
        for (int32_t Step = 0; Step < Rows; ++Step) {
            const int32_t R = Banded ? FRowOrder[size_t(Step)] : Step, Y = FRect.top + R;
            const PColor32 Out = Target + ptrdiff_t(R) * FColumns;
            TLaidOutRows& Laid = FBandRows[Banded ? size_t(R / FPeriod) : 0];
            const TScaledAxis V = RowAxis(FInverse, FBounds, FSrc->Height(), Y);
            if (!V.Regular) {
                for (int32_t I = 0; I < FColumns; ++I) Out[I] = SampleAt(I, Y);
                continue;
            }
            if (!V.Keep) {
                std::fill_n(Out, FColumns, 0);
                continue;
            }
            const int32_t TopKey = V.FirstMask ? V.Axis.I1 : -1, BottomKey = V.SecondMask ? V.Axis.I2 : -1;
            const int32_t* Top = RowLaidOut(Laid, TopKey, BottomKey).Pairs.data();
            const int32_t* Bottom = RowLaidOut(Laid, BottomKey, TopKey).Pairs.data();
            const int32_t* Weights = WeightRow(V.Axis.W);
            for (const TGroupSpan& Span : FSpans) {
                if (!Span.Full) {
                    for (size_t G = Span.First; G < Span.Last; ++G) OtherGroup(G, Y, Weights, Top, Bottom, Out);
                    continue;
                }
                // GroupsAStep groups with one test for lanes near a half,
                // whose groups are made again. The alpha sums and their
                // reciprocals are made a step ahead: the channels of a group
                // wait on its division, and waiting in numbers they filled
                // the processor's queues (SSE2 16 -> 256 8 % faster).
                size_t G = Span.First;
                TAlphaSum Ahead[GroupsAStep];
                for (size_t K = 0; K < GroupsAStep; ++K) Ahead[K] = AlphaSumOf(G + K, Weights, Top, Bottom);
                for (; G + GroupsAStep <= Span.Last; G += GroupsAStep) {
                    TAlphaSum Alpha[GroupsAStep];
                    for (size_t K = 0; K < GroupsAStep; ++K)
                        Alpha[K] = Ahead[K], Ahead[K] = AlphaSumOf(G + GroupsAStep + K, Weights, Top, Bottom);
                    VI Fractions;
                    O::Store(Out + G * Lanes, GroupColors(G, Alpha[0], Weights, Top, Bottom, Fractions));
                    for (size_t K = 1; K < GroupsAStep; ++K) {
                        VI Own;
                        O::Store(Out + (G + K) * Lanes, GroupColors(G + K, Alpha[K], Weights, Top, Bottom, Own));
                        Fractions = O::Max16(Fractions, Own);
                    }
                    if (NearBits(Fractions))
                        for (size_t K = 0; K < GroupsAStep; ++K) ExactGroup(G + K, Weights, Top, Bottom, Out);
                }
                for (; G < Span.Last; ++G) {
                    VI Fractions;
                    O::Store(Out + G * Lanes,
                             GroupColors(G, AlphaSumOf(G, Weights, Top, Bottom), Weights, Top, Bottom, Fractions));
                    if (NearBits(Fractions)) ExactGroup(G, Weights, Top, Bottom, Out);
                }
            }
        }
    }

private:
    // Per target column: the left column's weight, it and the right
    // column's times 255 in single precision, the masks of samples inside the
    // image (-1, else 0) and of pixels inside the bounds, the source columns
    // each samples.
    struct TColumns {
        explicit TColumns(size_t Count)
            : Hw(Count), Hf0(Count), Hf1(Count), LeftMask(Count), RightMask(Count), Keep(Count), Left(Count),
              Right(Count) {}
        std::vector<double> Hw;
        std::vector<float> Hf0, Hf1;
        std::vector<int32_t> LeftMask, RightMask, Keep, Left, Right;
    };
    // Per group: whether a weight lies beyond 0..1 (a strong shrink), for
    // the pixel sampler, and whether the columns are neighbours and each
    // one's right neighbour, all inside.
    struct TGroup {
        bool Irregular = false, Neighbours = false;
    };
    // Groups First to Last (not included), full, regular and inside or not.
    struct TGroupSpan {
        size_t First, Last;
        bool Full;
    };
    // A source row laid out per group: blue, green, red and alpha pairs (the
    // left sample in the low half), Lanes each; Key is the source row, -1
    // for the row of zeros that stands for samples outside the image.
    static constexpr size_t LaidOutInts = 4 * Lanes;
    struct TLaidOutRow {
        int32_t Key = INT32_MIN;
        std::vector<int32_t> Pairs;
    };
    // The two laid-out rows a band of target rows keeps.
    using TLaidOutRows = std::array<TLaidOutRow, 2>;
    // Rows in bands of the period of their weights, in SSE2 where a row of
    // weights is made for each target row (1000 -> 1002 about 12 % fewer
    // instructions, 9 to 16 % faster). In AVX2 the loop over such an order
    // cost the enlargement by 16, which keeps its rows of weights, 6 to 8 %
    // (one loop serves both there).
    static constexpr bool Banded = Lanes == 4 && !KeptAlphaTerms;
    // In SSE2 and AVX2 two groups a step share the test for lanes near a
    // half. At sixteen lanes that measured no faster when enlarging and
    // slower on a resize by little, whose weights serve one row (1000 ->
    // 1002, best of 900 resizes: 989 against 1020 Mpixel/s).
    static constexpr size_t GroupsAStep = Lanes <= 8 ? 2 : 1;
    // The weights of a group's pixels in one row: top left and top right in
    // pairs of 16-bit halves, bottom left and bottom right, then the alpha's
    // terms or the sum of the four in single precision, Lanes each; for the
    // groups of the rows whose top weight is Vw. The weights are the single
    // products' but in the groups made from the double products
    // (DoubleGroups), so that a row whose top and bottom weights are Key's
    // in single precision takes them once those groups are made again.
    static constexpr size_t WeightInts = (KeptAlphaTerms ? 4 : 3) * Lanes;
    struct TWeightKey {
        float Top = -1, Bottom = -1;
        bool operator==(const TWeightKey&) const = default;
    };
    static TWeightKey WeightKey(double Vw) { return {float(Vw), float(1 - Vw)}; }
    struct TWeightRow {
        double Vw = -1;
        TWeightKey Key;
        TDynArray<int32_t> Weights;
        std::vector<size_t> DoubleGroups;
        size_t Doubles = 0;
    };
    // Target row Y's axis, in a source Height pixels high.
    static TScaledAxis RowAxis(const TMatrixD& Inverse, const TRectD& Bounds, int32_t Height, int32_t Y) {
        return ScaledAxis(MapPoint(Inverse, {0, double(Y)}).Y, Bounds.Top, Bounds.Bottom, Height);
    }
    // How many rows of weights are kept for GroupCount groups a row.
    static size_t KeptWeightRows(size_t GroupCount) {
        const size_t RowBytes = GroupCount * WeightInts * sizeof(int32_t);
        return std::clamp<size_t>(WeightRowBytes / std::max<size_t>(RowBytes, 1), 1, MaxWeightRows);
    }

    TColor32 SampleAt(int32_t I, int32_t Y) const {
        return SampleAffine(FSrc, ResampleBilinear, FInverse, FBounds, FRect.left + I, Y);
    }

    // The period of the target rows' weights where it is longer than the
    // rows of weights kept (KeptRows) but a few bands of it (MaxBands) hold
    // all rows: the first distance at which two rows a quarter down (away
    // from the edges) find their weights again in single precision, as a
    // resize by p / q repeats them every q rows; else the rows' count, one
    // band.
    static int32_t RowPeriod(const TMatrixD& Inverse, const TRect& Rect, const TRectD& Bounds, int32_t Height,
                             size_t KeptRows) {
        const int32_t Rows = Rect.bottom - Rect.top, First = Rect.top + Rows / 4;
        const auto Key = [&](int32_t Y) { return WeightKey(RowAxis(Inverse, Bounds, Height, Y).Axis.W); };
        const TWeightKey Keys[2] = {Key(First), Key(First + 1)};
        for (int32_t Period = 1; Period <= Rows / 2; ++Period)
            if (Key(First + Period) == Keys[0] && Key(First + 1 + Period) == Keys[1])
                return size_t(Period) > KeptRows && Period * MaxBands >= Rows ? Period : Rows;
        return Rows;
    }

    // The weights of the rows whose top weight is Vw. An enlargement repeats
    // a few such rows (16 times: sixteen), kept while they take at most
    // WeightRowBytes; otherwise each is made for one row, or for the rows
    // of the bands that share it.
    const int32_t* WeightRow(double Vw) {
        const TWeightKey Key = WeightKey(Vw);
        for (TWeightRow& Row : FWeightRows)
            if (Banded ? Row.Key == Key : Row.Vw == Vw) {
                if (Row.Vw != Vw) {
                    Row.Vw = Vw;
                    for (size_t K = 0; K < Row.Doubles; ++K) {
                        const size_t G = Row.DoubleGroups[K];
                        DoubleGroupWeights(G * Lanes, Vw, &Row.Weights[G * WeightInts]);
                    }
                }
                return Row.Weights.data();
            }
        TWeightRow& Row = FWeightRows[FNextWeightRow];
        FNextWeightRow = (FNextWeightRow + 1) % FWeightRows.size();
        Row.Vw = Vw, Row.Key = Key;
        const VF Top = O::SetF(Key.Top), Bottom = O::SetF(Key.Bottom);
        // The row's start taken once: the call for lanes near a half would
        // have it read again for every group.
        int32_t* To = Row.Weights.data();
        // The groups made from the double products listed without a branch,
        // where rows of other bands take them.
        size_t Doubles = 0;
        for (size_t G = 0; G < FGroupCount; ++G) {
            const bool Single = GroupWeights(G * Lanes, Top, Bottom, Vw, To + G * WeightInts);
            if constexpr (Banded) Row.DoubleGroups[Doubles] = G, Doubles += !Single;
        }
        Row.Doubles = Doubles;
        return To;
    }

    // The laid-out row Key among Rows, made in the slot that does not hold
    // Keep's.
    const TLaidOutRow& RowLaidOut(TLaidOutRows& Rows, int32_t Key, int32_t Keep) {
        for (const TLaidOutRow& Row : Rows)
            if (Row.Key == Key) return Row;
        TLaidOutRow& Row = Rows[0].Key == Keep ? Rows[1] : Rows[0];
        Row.Key = Key;
        if (Key < 0) {
            std::fill(Row.Pairs.begin(), Row.Pairs.end(), 0);
            return Row;
        }
        const TColor32* Pixels = FSrc->Pixels().data() + ptrdiff_t(Key) * FSrc->Width();
        // The row RowsAhead below, which a later target row lays out (the
        // rows are read in order), is fetched into the cache meanwhile: from
        // a source larger than the cache, the loads of each row alone leave
        // the groups waiting.
        const TColor32* Ahead =
            Key + RowsAhead < FSrc->Height() ? Pixels + RowsAhead * ptrdiff_t(FSrc->Width()) : nullptr;
        const TColumns& C = FColumnsOf;
        for (size_t G = 0; G < FGroupCount; ++G) {
            const size_t I = G * Lanes;
            int32_t* To = &Row.Pairs[G * LaidOutInts];
            if (Ahead) _mm_prefetch(reinterpret_cast<const char*>(Ahead + C.Left[I]), _MM_HINT_T0);
            if (FGroups[G].Neighbours) {
                const TColor32* Left = Pixels + C.Left[I];
                LayOut(O::Load(Left), O::Load(Left + 1), To);
            } else {
                LayOut(O::And(O::Gather(Pixels, &C.Left[I]), O::Load(&C.LeftMask[I])),
                       O::And(O::Gather(Pixels, &C.Right[I]), O::Load(&C.RightMask[I])), To);
            }
        }
        return Row;
    }

    // The group of the left samples Left and the right ones Right, into To.
    // The interleaves work within each 128-bit block of four pixels, so the
    // pixels keep their lanes at every width.
    static void LayOut(VI Left, VI Right, int32_t* To) {
        // Each byte of a left sample beside the same byte of the right one:
        // per pixel the pairs of blue, green, red and alpha, 16 bits each.
        const VI First = O::InterleaveLow8(Left, Right), Second = O::InterleaveHigh8(Left, Right);
        // Pixels 0 and 2, 1 and 3, then 0 to 3: the blue pairs beside each
        // other, then the green, the red and the alpha ones.
        const VI Even = O::InterleaveLow16(First, Second), Odd = O::InterleaveHigh16(First, Second);
        const VI BlueGreen = O::InterleaveLow16(Even, Odd), RedAlpha = O::InterleaveHigh16(Even, Odd);
        // Each byte widened to 16 bits: the left sample in the low half of a
        // lane, the right one in the high half.
        const VI Alpha = O::InterleaveHigh8(RedAlpha, O::Zero());
        const VI Half = O::Set16(128);
        const auto Weighted = [Alpha, Half](VI Pairs) { return O::Mul16(O::Sub16(Pairs, Half), Alpha); };
        O::Store(To, Weighted(O::InterleaveLow8(BlueGreen, O::Zero())));
        O::Store(To + Lanes, Weighted(O::InterleaveHigh8(BlueGreen, O::Zero())));
        O::Store(To + 2 * Lanes, Weighted(O::InterleaveLow8(RedAlpha, O::Zero())));
        O::Store(To + 3 * Lanes, Alpha);
    }

    // Bits of Q + ByteRounder: in [512, 1024), whose step is 2^-14, Q + 128.5 -
    // 2^-13 lies below them, the whole part in bits 14 to 21 and the
    // fraction in bits 0 to 13.
    static constexpr float ByteRounder = 640.5f - 1.0f / 8192;

    // Bits of P + WeightRounder, as those of Q + ByteRounder: P + 0.5 -
    // 2^-13 lies below them, its whole part in bits 14 to 21 and the
    // fraction in bits 0 to 13.
    static constexpr float WeightRounder = 512.5f - 1.0f / 8192;

    // The weights of the group of columns from First in the row whose top
    // weight is Vw, into To: each the nearest integer of a single-precision
    // product P of the column's and the row's weights (Top, Bottom), which
    // lies within 4.6e-5 of the double product (below 256, three roundings
    // of 2^-24 each), taken from the bits of P + WeightRounder (within
    // 2^-15 more): the whole part of P + 0.5 - 2^-13 is the nearest integer
    // unless P lies within 2^-13 of a half, where the fraction is at least
    // 1 - 2^-12 and the group is made from the double products as Bilinear
    // rounds them (false then). Where the product and the sum are fused, the
    // product's rounding is left out, which keeps within those bounds.
    bool GroupWeights(size_t First, VF Top, VF Bottom, double Vw, int32_t* To) const {
        const VF Hf0 = O::LoadF(&FColumnsOf.Hf0[First]), Hf1 = O::LoadF(&FColumnsOf.Hf1[First]);
        const VF Rounder = O::SetF(WeightRounder);
        const VI Bits[4] = {O::Bits(O::MulAdd(Hf0, Top, Rounder)), O::Bits(O::MulAdd(Hf1, Top, Rounder)),
                            O::Bits(O::MulAdd(Hf0, Bottom, Rounder)), O::Bits(O::MulAdd(Hf1, Bottom, Rounder))};
        VI Fractions;
        for (int K = 0; K < 4; ++K) {
            // Below 2^14, the fractions compare as 16-bit lanes.
            const VI Fraction = O::And(Bits[K], O::Set(0x3FFF));
            Fractions = K ? O::Max16(Fractions, Fraction) : Fraction;
        }
        // Each pair: the first weight in the low half, the second in the high one.
        const auto Pair = [](VI First, VI Second) {
            return O::Or(O::And(O::template ShiftRight<14>(First), O::Set(0xFF)),
                         O::And(O::template ShiftLeft<2>(Second), O::Set(0xFF0000)));
        };
        VI Pairs[2] = {Pair(Bits[0], Bits[1]), Pair(Bits[2], Bits[3])};
        O::Store(To, Pairs[0]);
        O::Store(To + Lanes, Pairs[1]);
        const bool Near = O::GreaterBits(Fractions, O::Set(0x3FFF - 4));
        if (Near) {
            DoubleWeights(&FColumnsOf.Hw[First], Vw, To);
            Pairs[0] = O::Load(To), Pairs[1] = O::Load(To + Lanes);
        }
        StoreCount(Pairs, To);
        return !Near;
    }

    // The weights of the group of columns from First in the row whose top
    // weight is Vw, each from the double products, into To.
    void DoubleGroupWeights(size_t First, double Vw, int32_t* To) const {
        DoubleWeights(&FColumnsOf.Hw[First], Vw, To);
        StoreCount({O::Load(To), O::Load(To + Lanes)}, To);
    }

    // After a group's weight Pairs in To, the alpha's terms or their sum.
    static void StoreCount(const VI (&Pairs)[2], int32_t* To) {
        const VI Count = WeightSum(Pairs);
        if constexpr (KeptAlphaTerms) {
            const VF Reciprocal = AlphaReciprocal(O::ToFloat(Count));
            O::Store(To + 2 * Lanes, O::Bits(Reciprocal));
            O::Store(To + 3 * Lanes, O::Bits(AlphaBias(O::ToFloat(O::template ShiftRight<1>(Count)), Reciprocal)));
        } else {
            O::Store(To + 2 * Lanes, O::Bits(O::ToFloat(Count)));
        }
    }

    // The sum of the four weights of each pixel of a group's weight Pairs.
    static VI WeightSum(const VI (&Pairs)[2]) {
        const VI Ones = O::Set(0x00010001);
        return O::Add(O::MulAddPairs(Pairs[0], Ones), O::MulAddPairs(Pairs[1], Ones));
    }

    // The weights of the group of columns whose left weights are Hw, in the
    // row whose top weight is Vw, laid out as GroupWeights lays them out,
    // each rounded from the double products as Bilinear rounds it, in
    // double lanes: for a group with a lane near a half (rare). The other
    // lanes come out as GroupWeights made them.
    [[gnu::noinline]] static void DoubleWeights(const double* Hw, double Vw, int32_t* To) {
        using VD = typename TLanes<Lanes>::D;
        using VHalf = typename TLanes<Lanes>::IHalf;
        typename TLanes<Lanes>::I Weights[4];
        for (int K = 0; K < 4; ++K) {
            VHalf Halves[2];
            for (int H = 0; H < 2; ++H) {
                const VD Left = LoadLanes<VD>(Hw + H * Lanes / 2);
                const VD Column = K & 1 ? 1.0 - Left : Left;
                Halves[H] = __builtin_convertvector(RoundedWeights(Column * (K >> 1 ? 1 - Vw : Vw)), VHalf);
            }
            Weights[K] = JoinHalves<Lanes>(Halves[0], Halves[1]);
        }
        StoreLanes(To, Weights[0] | Weights[1] << 16);
        StoreLanes(To + Lanes, Weights[2] | Weights[3] << 16);
    }

    // The sum of channel C (0 blue, 1 green, 2 red, 3 alpha) of group G
    // over its four samples in 32-bit lanes, a colour's less 128 x the
    // alpha sum.
    static VI ChannelSum(size_t G, int C, const int32_t* Weights, const int32_t* Top, const int32_t* Bottom) {
        Weights += G * WeightInts, Top += G * LaidOutInts + C * Lanes, Bottom += G * LaidOutInts + C * Lanes;
        return O::Add(O::MulAddPairs(O::LoadKept(Weights), O::LoadKept(Top)),
                      O::MulAddPairs(O::LoadKept(Weights + Lanes), O::LoadKept(Bottom)));
    }
    // The sums of a group's blue, green and red (ChannelSum's).
    struct TColorSums {
        VI Of[3];
    };
    static TColorSums ColorSums(size_t G, const int32_t* Weights, const int32_t* Top, const int32_t* Bottom) {
        TColorSums Sums;
        for (int C = 0; C < 3; ++C) Sums.Of[C] = ChannelSum(G, C, Weights, Top, Bottom);
        return Sums;
    }
    // A group's alpha sums in single precision (exact) and their reciprocals.
    struct TAlphaSum {
        VF Sum, Reciprocal;
    };
    static TAlphaSum AlphaSumOf(size_t G, const int32_t* Weights, const int32_t* Top, const int32_t* Bottom) {
        const VF Sum = O::ToFloat(ChannelSum(G, 3, Weights, Top, Bottom));
        return {Sum, O::Div(O::SetF(1), Sum)};
    }

    // Above it, a lane of Fractions (of GroupColors) lies near a half.
    static constexpr int32_t NearFraction = 0x3FFF - 4;
    // The lanes of Fractions that lie near a half, a bit each.
    static uint32_t NearBits(VI Fractions) { return O::GreaterBits(Fractions, O::Set(NearFraction)); }

    // The pixels of group G, whose alpha sums are Alpha, as if inside the
    // bounds; in Fractions the largest of each pixel's channels, whose
    // lanes above NearFraction may round otherwise than the colour
    // accumulator (NearBits).
    static VI GroupColors(size_t G, const TAlphaSum& Alpha, const int32_t* Weights, const int32_t* Top,
                          const int32_t* Bottom, VI& Fractions) {
        return Colors(ColorSums(G, Weights, Top, Bottom), Alpha, Weights + G * WeightInts, Fractions);
    }
    // The pixels of a group's colour Sums, AlphaSum and Weights, and the
    // fractions as GroupColors gives them. A pixel whose alpha sum is 0 comes
    // out 0, as the accumulator gives it, without a test: its alpha
    // truncates to 0, and each channel's sum, 0, times the reciprocal of 0,
    // infinity, is the processor's default NaN (0xFFC00000), whose bits hold
    // 0 where each byte is taken and in the fraction.
    static VI Colors(const TColorSums& Sums, const TAlphaSum& AlphaSum, const int32_t* Weights, VI& Fractions) {
        VF Alpha;
        if constexpr (KeptAlphaTerms) {
            Alpha = AlphaQuotient(AlphaSum.Sum, O::FromBits(O::LoadKept(Weights + 2 * Lanes)),
                                  O::FromBits(O::LoadKept(Weights + 3 * Lanes)));
        } else {
            Alpha = AlphaOfCount(AlphaSum.Sum, O::FromBits(O::LoadKept(Weights + 2 * Lanes)));
        }
        VI Color = O::template ShiftLeft<24>(O::Truncate(Alpha));
        // Each channel less 128, sum x (1 / alpha sum) in single precision
        // (within 2^-16 of the exact quotient), then rounded by adding
        // ByteRounder (within 2^-15 more; fused with the product, the
        // product's rounding is left out): a lane whose fraction lies within
        // 2^-12 of 1 may round otherwise than the exact quotient (a half
        // among them) and is marked, to be made again from the sums.
        VI Bits[3];
        for (int C = 0; C < 3; ++C) {
            Bits[C] = O::Bits(O::MulAdd(O::ToFloat(Sums.Of[C]), AlphaSum.Reciprocal, O::SetF(ByteRounder)));
            const VI Byte = C == 0   ? O::template ShiftRight<14>(Bits[C])
                            : C == 1 ? O::template ShiftRight<6>(Bits[C])
                                     : O::template ShiftLeft<2>(Bits[C]);
            Color = O::Or(Color, O::And(Byte, O::Set(0xFF << 8 * C)));
        }
        // Below 2^14, the fractions compare as 16-bit lanes.
        const VI Fraction = O::Set(0x3FFF);
        Fractions = O::Max16(O::And(Bits[0], Fraction), O::Max16(O::And(Bits[1], Fraction), O::And(Bits[2], Fraction)));
        return Color;
    }

    // Group G's pixels into Out's row, as many as it holds, 0 beyond the
    // bounds, the channels of the lanes near a half rounded from the sums in
    // doubles as the colour accumulator rounds them (its alpha is the
    // group's own, exact in every lane). The channels' full sums, below 255
    // x 65535, are exact in single precision.
    void ExactGroup(size_t G, const int32_t* Weights, const int32_t* Top, const int32_t* Bottom, PColor32 Out) const {
        using VLanes = typename TLanes<Lanes>::I;
        using VUnsigned = typename TLanes<Lanes>::U;
        using VFloat = typename TLanes<Lanes>::F;
        const TColorSums Sums = ColorSums(G, Weights, Top, Bottom);
        const TAlphaSum AlphaSum = AlphaSumOf(G, Weights, Top, Bottom);
        VI Fractions;
        const auto Pixels = std::bit_cast<VUnsigned>(Colors(Sums, AlphaSum, Weights + G * WeightInts, Fractions));
        const auto AlphaSumF = std::bit_cast<VFloat>(AlphaSum.Sum);
        typename TLanes<Lanes>::D Inv[2];
        AlphaReciprocals<Lanes>(AlphaSumF, Inv);
        VUnsigned Exact = Pixels & 0xFF000000u;
        for (int C = 0; C < 3; ++C) {
            const VFloat Sum = __builtin_convertvector(std::bit_cast<VLanes>(Sums.Of[C]), VFloat) + AlphaSumF * 128;
            Exact |= RoundedQuotients<Lanes>(Sum, 1, Inv) << 8 * C;
        }
        const auto Near = VUnsigned(std::bit_cast<VLanes>(Fractions) > NearFraction);
        const VUnsigned Lane = ((Exact & Near) | (Pixels & ~Near)) & LoadLanes<VUnsigned>(&FColumnsOf.Keep[G * Lanes]);
        const size_t I = G * Lanes;
        std::memcpy(Out + I, &Lane, std::min<size_t>(Lanes, size_t(FColumns) - I) * sizeof(TColor32));
    }

    // A group outside the row's loop: a strong shrink's, through the pixel
    // sampler, one with a pixel beyond the bounds, or the last one, short of
    // Lanes.
    void OtherGroup(size_t G, int32_t Y, const int32_t* Weights, const int32_t* Top, const int32_t* Bottom,
                    PColor32 Out) const {
        const int32_t I = int32_t(G) * Lanes, Count = std::min(FColumns - I, Lanes);
        if (FGroups[G].Irregular) {
            for (int32_t X = I; X < I + Count; ++X) Out[X] = SampleAt(X, Y);
            return;
        }
        VI Fractions;
        const VI Pixels = GroupColors(G, AlphaSumOf(G, Weights, Top, Bottom), Weights, Top, Bottom, Fractions);
        if (NearBits(Fractions)) return ExactGroup(G, Weights, Top, Bottom, Out);
        TColor32 Lane[Lanes];
        O::Store(Lane, O::And(Pixels, O::Load(&FColumnsOf.Keep[G * Lanes])));
        std::copy_n(Lane, Count, Out + I);
    }

    TRaster32* FSrc;
    const TMatrixD& FInverse;
    TRect FRect;
    TRectD FBounds;
    int32_t FColumns;
    size_t FGroupCount;
    TColumns FColumnsOf;
    std::vector<TGroup> FGroups;
    std::vector<TGroupSpan> FSpans;
    int32_t FPeriod;
    std::vector<TLaidOutRows> FBandRows;
    std::vector<int32_t> FRowOrder;
    static constexpr size_t WeightRowBytes = 64 * 1024, MaxWeightRows = 32;
    static constexpr int32_t RowsAhead = 2, MaxBands = 4;
    std::vector<TWeightRow> FWeightRows;
    size_t FNextWeightRow = 0;
};
#endif

// Bilinear sampling of a group of target pixels at once through any other
// matrix (four in SSE2, eight in AVX2, sixteen in AVX-512), with the
// arithmetic of Bilinear lane by lane: each weight rounded from the same
// double products (single ones where that gives the same), the colour sums
// weighted by alpha x weight, the alpha rounded from the sum over the
// weights, each channel rounded from the sum over the alpha sum. A byte
// times a byte times a weight, and the sums of four (the weights add up to
// at most 257), stay below 2^24, so float lanes hold them exactly. A row of
// at least a group ends with a group that overlaps the one before, rather
// than pixel by pixel. With AVX-512 the colour sums are fused multiply-adds,
// whose products and sums are whole numbers below 2^24 and so the same
// fused.
template <TVectorWidth Vectors>
struct TBilinearLanes {
    // Four lanes in SSE2, where wider vectors would be pairs of registers
    // that GCC builds and takes apart through memory.
    static constexpr int Lanes = Vectors == vw128 ? 4 : LanesOf<Vectors>, HalfLanes = Lanes / 2;
    using VD = typename TLanes<Lanes>::D;
    using VF = typename TLanes<Lanes>::F;
    using VF4 = typename TLanes<Lanes>::FHalf;
    using VI = typename TLanes<Lanes>::I;
    using VU = typename TLanes<Lanes>::U;
    using VI4 = typename TLanes<Lanes>::IHalf;

    // Lanes marked near a half: the bits of a mask register with AVX-512,
    // lanes of -1 (marked) and 0 elsewhere.
    using TNear = std::conditional_t<Lanes == 16, uint16_t, VI>;
    static bool NoneNear(TNear Near) {
        if constexpr (Lanes == 16)
            return Near == 0;
        else
            return AllLanesZero(VU(Near));
    }

    static bool AllLanesZero(VU V) {
        if constexpr (Lanes == 4)
            return (V[0] | V[1] | V[2] | V[3]) == 0;
        else
            return AllZero<Vectors>(V);
    }

    static VF4 Weight(VD Product) { return __builtin_convertvector(RoundedWeights(Product), VF4); }

    // Channel Index (0 blue, 1 green, 2 red) of each lane left where it lies
    // in the pixel, so 256^Index times its value, without a shift. Products
    // and sums of it are 256^Index times those of the value, as exact; the
    // reciprocal times ChannelScale[Index], a power of two, gives the same
    // quotients.
    static VF Channel(VU Pixels, int Index) { return __builtin_convertvector(VI(Pixels & 255u << 8 * Index), VF); }
    static constexpr float ChannelScale[3] = {1.0f, 1.0f / 256, 1.0f / 65536};

    // Sum + A x B, fused where the processor has AVX-512.
    static VF AddProduct(VF Sum, VF A, VF B) {
#if GRAPHICS_WIDE_VECTORS
        if constexpr (Vectors == vw512) return MultiplyAddAvx512(A, B, Sum);
#endif
        return Sum + A * B;
    }

    // The nearest integer of each quotient Sum x Inv in single precision (Inv
    // the rounded reciprocal of the alpha sum, Sum at most 255 times that
    // sum), which is Round's of the exact quotient except near a half: the
    // single quotient lies within 2^-23 of it relatively, 3.1e-5 below 256,
    // where an exact quotient that is not a whole number and a half lies at
    // least 1 / (2 x 65535) from one. Lanes within 2^-14 of a half are marked
    // in Near, for the caller to take the double quotients.
    static VU NearestQuotients(VF Sum, VF Inv, TNear& Near) {
        return VU(__builtin_convertvector(Nearest(Sum * Inv, 1.0f / 16384, Near), VI));
    }

    // The nearest integer of each lane of Q (below 2^22), a half to the even
    // one: one rounding step where the processor has it.
    static VF RoundLanes(VF Q) {
#if GRAPHICS_WIDE_VECTORS
        if constexpr (Vectors != vw128) return RoundNearest(Q);
#endif
        constexpr float Shift = 12582912.0f;  // 1.5 x 2^23
        return (Q + Shift) - Shift;
    }

    // -1 in the lanes where A is greater than B, 0 elsewhere.
    static VI IsGreater(VI A, VI B) {
#if GRAPHICS_WIDE_VECTORS
        if constexpr (Lanes == 16) return Greater(A, B);
#endif
        return A > B;
    }

    // RoundLanes(Q), with Near set in the lanes within Margin of a half.
    static VF Nearest(VF Q, float Margin, TNear& Near) {
        const VF Rounded = RoundLanes(Q);
        // The distances' bits, as those of floats of one sign, order as they do.
        const VI Distance = std::bit_cast<VI>(Q - Rounded) & 0x7FFFFFFF;
        const VI Bound = VI{} + std::bit_cast<int32_t>(0.5f - Margin);
#if GRAPHICS_WIDE_VECTORS
        if constexpr (Lanes == 16)
            Near |= GreaterBits(Distance, Bound);
        else
#endif
            Near |= Distance > Bound;
        return Rounded;
    }

    // The lanes' positions: the four samples' rows (top left, top right,
    // bottom left, bottom right), each lane's index in them, left and right,
    // and the weights of the left column and of the top row, of the first
    // and the second half of the lanes.
    // Hf holds the left and the right column's weights times 255, Vf the
    // top and the bottom row's, each rounded to single precision.
    struct TGroup {
        const TColor32* Planes[4];
        const ptrdiff_t* Index[2];
        VD Hw[2], Vw[2];
        VF Hf[2], Vf[2];
    };

    // Plane[Index[L]] in each lane L, read four lanes at a time (one chain
    // of insertions per four), then joined.
    static VU Gather(const TColor32* Plane, const ptrdiff_t* Index) {
        using VQ = TLanes<4>::U;
        const auto Quarter = [Plane, Index](int Q) {
            return VQ{Plane[Index[4 * Q]], Plane[Index[4 * Q + 1]], Plane[Index[4 * Q + 2]], Plane[Index[4 * Q + 3]]};
        };
        if constexpr (Lanes == 4)
            return Quarter(0);
        else if constexpr (Lanes == 8)
            return JoinHalves<8>(Quarter(0), Quarter(1));
        else
            return JoinHalves<16>(JoinHalves<8>(Quarter(0), Quarter(1)), JoinHalves<8>(Quarter(2), Quarter(3)));
    }

    // The four weights (top left, top right, bottom left, bottom right) as
    // Bilinear rounds them from double products.
    static void DoubleWeights(const TGroup& G, VF (&Weights)[4]) {
        VF4 Halves[4][2];
        for (int H = 0; H < 2; ++H) {
            const VD Hw = G.Hw[H], Vw = G.Vw[H], Hw1 = 1.0 - Hw, Vw1 = 1.0 - Vw;
            Halves[0][H] = Weight(Hw * Vw);
            Halves[1][H] = Weight(Hw1 * Vw);
            Halves[2][H] = Weight(Hw * Vw1);
            Halves[3][H] = Weight(Hw1 * Vw1);
        }
        for (int K = 0; K < 4; ++K) Weights[K] = JoinHalves<Lanes>(Halves[K][0], Halves[K][1]);
    }

    // The same weights from single-precision products of Hf and Vf, which
    // lie within 4.6e-5 of the double products (below 256, three roundings
    // of 2^-24 each): away from the halves by more than 2^-13 their nearest
    // integers are Round's of those. False when a lane lies nearer a half.
    static bool FloatWeights(const TGroup& G, VF (&Weights)[4]) {
        TNear Near{};
        for (int K = 0; K < 4; ++K) Weights[K] = Nearest(G.Hf[K & 1] * G.Vf[K >> 1], 1.0f / 8192, Near);
        return NoneNear(Near);
    }

    static void SampleGroup(const TGroup& G, TColor32* Out) {
        VF Weights[4];
        if (!FloatWeights(G, Weights)) DoubleWeights(G, Weights);
        VF SumA{}, SumR{}, SumG{}, SumB{};
        // Unrolled, so that each sample's way of reading is chosen once and the
        // four reads and sums interleave.
#pragma GCC unroll 4
        for (int K = 0; K < 4; ++K) {
            const VU P = Gather(G.Planes[K], G.Index[K & 1]);
            const VF Aw = __builtin_convertvector(VI(P >> 24), VF) * Weights[K];
            SumA += Aw;
            SumR = AddProduct(SumR, Aw, Channel(P, 2));
            SumG = AddProduct(SumG, Aw, Channel(P, 1));
            SumB = AddProduct(SumB, Aw, Channel(P, 0));
        }
        const VI AlphaSum = __builtin_convertvector(SumA, VI);
        const VI Count = __builtin_convertvector(Weights[0] + Weights[1] + Weights[2] + Weights[3], VI);
        // (alpha sum + count / 2) / count, truncated: a float quotient below 256
        // of integers below 2^24 never rounds across an integer.
        const VI Alpha = __builtin_convertvector(
            __builtin_convertvector(AlphaSum + (Count >> 1), VF) / __builtin_convertvector(Count, VF), VI);
        const VF Inv = 1.0f / SumA;
        TNear Near{};
        VU Color = VU(Alpha) << 24 | NearestQuotients(SumR, Inv * ChannelScale[2], Near) << 16 |
                   NearestQuotients(SumG, Inv * ChannelScale[1], Near) << 8 | NearestQuotients(SumB, Inv, Near);
        if (!NoneNear(Near)) {
            VD InvD[2];
            AlphaReciprocals<Lanes>(SumA, InvD);
            Color = VU(Alpha) << 24 | RoundedQuotients<Lanes>(SumR, ChannelScale[2], InvD) << 16 |
                    RoundedQuotients<Lanes>(SumG, ChannelScale[1], InvD) << 8 | RoundedQuotients<Lanes>(SumB, 1, InvD);
        }
        StoreLanes(Out, Color & VU(IsGreater(AlphaSum, VI{})));
    }

    // Where each group of a row of Count pixels starts: every Lanes pixels,
    // the last one moved back to end with the row.
    static int32_t GroupStart(int32_t I, int32_t Count) { return std::min(I, Count - Lanes); }

    // Any matrix: a matrix that only scales and moves goes to the integer
    // groups of TScaledBilinear; for any other, each group of target pixels
    // is mapped lane by lane as SampleAffine maps a pixel. The positions
    // grow (or shrink) steadily along a row, so a group whose end pixels
    // sample inside lies inside.
    static void Affine(TRaster32* Src, const TMatrixD& Inverse, const TRect& Rect, const TRectD& Bounds,
                       PColor32 Out) {
#ifdef __SSE2__
        if (Inverse[1][0] == 0 && Inverse[0][1] == 0) {
            // The alpha's terms kept with the weights pay in SSE2 only, and
            // only where rows of weights recur (SSE2 16 -> 256 with them: 561
            // against 545 Mpixel/s; 1000 -> 1002 without them: 327 against
            // 294). AVX2 measured no faster with them enlarging and slower
            // by little (1000 -> 1002: 448 against 505).
            using TKept = TScaledBilinear<vw128, true>;
            if constexpr (Vectors == vw128)
                if (TKept::WeightRowsRecur(Inverse, Rect, Bounds, Src->Height()))
                    return TKept(Src, Inverse, Rect, Bounds).Run(Out);
            return TScaledBilinear<Vectors, false>(Src, Inverse, Rect, Bounds).Run(Out);
        }
#endif
        const TColor32* Pixels = Src->Pixels().data();
        const int32_t Width = Src->Width(), Height = Src->Height(), Columns = Rect.right - Rect.left;
        const VD Steps[2] = {[]<int... L>(std::integer_sequence<int, L...>) { return VD{double(L)...}; }(
                                 std::make_integer_sequence<int, HalfLanes>()),
                             []<int... L>(std::integer_sequence<int, L...>) { return VD{double(L + HalfLanes)...}; }(
                                 std::make_integer_sequence<int, HalfLanes>())};
        ptrdiff_t Index[Lanes];
        // A single row has no interior group: its planes stay inside the pixels.
        const TColor32* Below = Height > 1 ? Pixels + Width : Pixels;
        TGroup G{{Pixels, Pixels + 1, Below, Below + 1}, {Index, Index}, {}, {}, {}, {}};
        for (int32_t Y = Rect.top; Y < Rect.bottom; ++Y, Out += Columns) {
            if (Columns < Lanes) {
                for (int32_t I = 0; I < Columns; ++I)
                    Out[I] = SampleAffine(Src, ResampleBilinear, Inverse, Bounds, Rect.left + I, Y);
                continue;
            }
            for (int32_t Next = 0; Next < Columns; Next += Lanes) {
                const int32_t I = GroupStart(Next, Columns), X = Rect.left + I;
                const TPointD First = SamplePosition(Inverse, X, Y), Last = SamplePosition(Inverse, X + Lanes - 1, Y);
                if (!Interior(First.X, Width) || !Interior(First.Y, Height) || !Interior(Last.X, Width) ||
                    !Interior(Last.Y, Height)) {
                    for (int L = 0; L < Lanes; ++L)
                        Out[I + L] = SampleAffine(Src, ResampleBilinear, Inverse, Bounds, X + L, Y);
                    continue;
                }
                for (int H = 0; H < 2; ++H) {
                    const VD Xd = Steps[H] + double(X);
                    const double Yd = Y;
                    const VD U = (Xd * Inverse[0][0] + Yd * Inverse[1][0]) + Inverse[2][0] - 0.5;
                    const VD V = (Xd * Inverse[0][1] + Yd * Inverse[1][1]) + Inverse[2][1] - 0.5;
                    const VI4 Ix = __builtin_convertvector(U, VI4), Iy = __builtin_convertvector(V, VI4);
                    const VI4 Lane = Iy * Width + Ix;
                    for (int L = 0; L < HalfLanes; ++L) Index[H * HalfLanes + L] = Lane[L];
                    G.Hw[H] = 1.0 - (U - __builtin_convertvector(Ix, VD));
                    G.Vw[H] = 1.0 - (V - __builtin_convertvector(Iy, VD));
                }
                const auto Joined = [](VD Low, VD High) {
                    return JoinHalves<Lanes>(__builtin_convertvector(Low, VF4), __builtin_convertvector(High, VF4));
                };
                G.Hf[0] = Joined(G.Hw[0] * 255, G.Hw[1] * 255);
                G.Hf[1] = Joined((1.0 - G.Hw[0]) * 255, (1.0 - G.Hw[1]) * 255);
                G.Vf[0] = Joined(G.Vw[0], G.Vw[1]);
                G.Vf[1] = Joined(1.0 - G.Vw[0], 1.0 - G.Vw[1]);
                SampleGroup(G, Out + I);
            }
        }
    }
};

#if GRAPHICS_WIDE_VECTORS
__attribute__((target("avx2,fma"), flatten)) void BilinearAffineAvx2(TRaster32* Src, const TMatrixD& Inverse,
                                                                      const TRect& Rect, const TRectD& Bounds,
                                                                      PColor32 Out) {
    TBilinearLanes<vw256>::Affine(Src, Inverse, Rect, Bounds, Out);
}
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"), flatten)) void BilinearAffineAvx512(
    TRaster32* Src, const TMatrixD& Inverse, const TRect& Rect, const TRectD& Bounds, PColor32 Out) {
    TBilinearLanes<vw512>::Affine(Src, Inverse, Rect, Bounds, Out);
}
#endif

// Whether the nearest sampler reads the image at (U, V), mapped as
// SampleAffine maps it (else the target pixel is 0), and at which index: as
// SampleAffine and ResampleNearest give it.
inline bool NearestIndex(const TRaster32* Src, const TRectD& Bounds, double U, double V, size_t& Index) {
    if (!(U > Bounds.Left && U < Bounds.Right && V > Bounds.Top && V < Bounds.Bottom)) return false;
    const int64_t I = Round(U - 0.5), J = Round(V - 0.5);
    if (I < 0 || J < 0 || I >= Src->Width() || J >= Src->Height()) return false;
    Index = size_t(J * Src->Width() + I);
    return true;
}

// X x A + B + C in MapPoint's three roundings. The product is kept apart
// from the sums, which the AVX-512 forms would otherwise fuse into one
// rounding.
template <class T>
inline T MapSum(T X, double A, double B, double C) {
    T Product = X * A;
#if GRAPHICS_WIDE_VECTORS
    asm("" : "+v"(Product));
#endif
    return Product + B + C;
}

// One target row of the nearest sampler: where its column X samples
// (MapPoint's sums, the row's products worked out once).
struct TNearestRow {
    const TRaster32* Src;
    const TMatrixD& Inverse;
    const TRectD& Bounds;
    double RowU, RowV;

    TNearestRow(const TRaster32* Source, const TMatrixD& Matrix, const TRectD& Limits, int32_t Y)
        : Src(Source), Inverse(Matrix), Bounds(Limits), RowU(double(Y) * Matrix[1][0]),
          RowV(double(Y) * Matrix[1][1]) {}

    template <class T>
    T U(T X) const { return MapSum(X, Inverse[0][0], RowU, Inverse[2][0]); }
    template <class T>
    T V(T X) const { return MapSum(X, Inverse[0][1], RowV, Inverse[2][1]); }
    bool Reads(int32_t X) const {
        size_t Index;
        return NearestIndex(Src, Bounds, U(double(X)), V(double(X)), Index);
    }
    TColor32 At(int32_t X) const {
        size_t Index;
        return NearestIndex(Src, Bounds, U(double(X)), V(double(X)), Index) ? Src->Pixels()[Index] : 0;
    }
};

// Narrows From..To to the columns X at which A x X + B lies between Lo and
// Hi, in real numbers.
void NarrowToReach(double A, double B, double Lo, double Hi, double& From, double& To) {
    if (A == 0) {
        if (!(B > Lo && B < Hi)) To = -std::numeric_limits<double>::infinity();
        return;
    }
    const double P = (Lo - B) / A, Q = (Hi - B) / A;
    From = std::max(From, std::min(P, Q));
    To = std::min(To, std::max(P, Q));
}

// The columns First to Last (not included) of X0..X1 at which Row reads the
// image. Each of NearestIndex's tests changes at most once along a row (the
// sums only grow or only shrink with X), so they are one run, found from the
// estimate in real numbers and settled by the tests themselves at its ends.
// False when the estimate finds no such column.
bool ReadingRun(const TNearestRow& Row, int32_t X0, int32_t X1, int32_t& First, int32_t& Last) {
    const TMatrixD& M = Row.Inverse;
    double From = X0, To = X1;
    NarrowToReach(M[0][0], Row.RowU + M[2][0], std::max(Row.Bounds.Left, 0.0),
                  std::min(Row.Bounds.Right, double(Row.Src->Width())), From, To);
    NarrowToReach(M[0][1], Row.RowV + M[2][1], std::max(Row.Bounds.Top, 0.0),
                  std::min(Row.Bounds.Bottom, double(Row.Src->Height())), From, To);
    if (!(From <= To)) return false;
    First = int32_t(std::clamp(std::floor(From) - 1, double(X0), double(X1)));
    Last = int32_t(std::clamp(std::ceil(To) + 1, double(X0), double(X1)));
    while (First < Last && !Row.Reads(First)) ++First;
    while (Last > First && !Row.Reads(Last - 1)) --Last;
    if (First == Last) return false;
    while (First > X0 && Row.Reads(First - 1)) --First;
    while (Last < X1 && Row.Reads(Last)) ++Last;
    return true;
}

// The pixels at Indices, one lane each.
template <class TIndices>
inline TIndices PixelsAt(const TColor32* Pixels, TIndices Indices) {
    return [&]<int... L>(std::integer_sequence<int, L...>) {
        return TIndices{int32_t(Pixels[Indices[L]])...};
    }(std::make_integer_sequence<int, sizeof(TIndices) / sizeof(int32_t)>());
}
#if GRAPHICS_WIDE_VECTORS
__attribute__((target("avx2"))) inline TLanes<8>::IHalf PixelsAt(const TColor32* Pixels, TLanes<8>::IHalf Indices) {
    return std::bit_cast<TLanes<8>::IHalf>(
        _mm_i32gather_epi32(reinterpret_cast<const int*>(Pixels), std::bit_cast<__m128i>(Indices), 4));
}
__attribute__((target("avx2"))) inline TLanes<16>::IHalf PixelsAt(const TColor32* Pixels,
                                                                   TLanes<16>::IHalf Indices) {
    return std::bit_cast<TLanes<16>::IHalf>(
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(Pixels), std::bit_cast<__m256i>(Indices), 4));
}
#endif

// The nearest sampler over the target pixels X0 to X1 (not included) of row
// Y, into Out. Outside the run of columns that read the image the pixels are
// 0; inside it Lanes at a time in double lanes (two in SSE2, four in AVX2,
// eight in AVX-512, a register each) with NearestIndex's arithmetic lane by
// lane (whole numbers rounded a half to the even one), without its tests.
template <int Lanes>
void NearestRun(const TRaster32* Src, const TMatrixD& Inverse, const TRectD& Bounds, int32_t Y, int32_t X0,
                int32_t X1, PColor32 Out) {
    const TNearestRow Row(Src, Inverse, Bounds, Y);
    int32_t First, Last;
    if (!ReadingRun(Row, X0, X1, First, Last)) {
        for (int32_t X = X0; X < X1; ++X) *Out++ = Row.At(X);
        return;
    }
    std::fill(Out, Out + (First - X0), TColor32(0));
    Out += First - X0;
    // Lanes doubles, and as many 32-bit integers
    using TDoubles = typename TLanes<2 * Lanes>::D;
    using TIndices = typename TLanes<2 * Lanes>::IHalf;
    // Added and taken off again, 1.5 x 2^52 rounds a double below 2^51 to a
    // whole number as the conversion instruction does.
    constexpr double Rounder = 6755399441055744.0;
    const TDoubles Steps = []<int... L>(std::integer_sequence<int, L...>) {
        return TDoubles{double(L)...};
    }(std::make_integer_sequence<int, Lanes>());
    const TColor32* Pixels = Src->Pixels().data();
    const double Right = double(Src->Width());
    int32_t X = First;
    for (; X + Lanes <= Last; X += Lanes, Out += Lanes) {
        const TDoubles Xs = double(X) + Steps;
        const TDoubles I = (Row.U(Xs) - 0.5 + Rounder) - Rounder, J = (Row.V(Xs) - 0.5 + Rounder) - Rounder;
        StoreLanes(Out, PixelsAt(Pixels, __builtin_convertvector(J * Right + I, TIndices)));
    }
    for (; X < Last; ++X) *Out++ = Row.At(X);
    std::fill(Out, Out + (X1 - Last), TColor32(0));
}

// The nearest sampler over the rectangle, row by row.
template <int Lanes>
void NearestAffineRows(TRaster32* Src, const TMatrixD& Inverse, const TRect& Rect, const TRectD& Bounds,
                       PColor32 Out) {
    const size_t Stride = size_t(Rect.right - Rect.left);
    for (int32_t Y = Rect.top; Y < Rect.bottom; ++Y, Out += Stride)
        NearestRun<Lanes>(Src, Inverse, Bounds, Y, Rect.left, Rect.right, Out);
}

#if GRAPHICS_WIDE_VECTORS
__attribute__((target("avx2"), flatten)) void NearestAffineAvx2(TRaster32* Src, const TMatrixD& Inverse,
                                                                 const TRect& Rect, const TRectD& Bounds,
                                                                 PColor32 Out) {
    NearestAffineRows<4>(Src, Inverse, Rect, Bounds, Out);
}
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"), flatten)) void NearestAffineAvx512(
    TRaster32* Src, const TMatrixD& Inverse, const TRect& Rect, const TRectD& Bounds, PColor32 Out) {
    NearestAffineRows<8>(Src, Inverse, Rect, Bounds, Out);
}
#endif
}  // namespace

void ResampleAffine(TRaster32* Src, TResamplerFunction Resample, const TMatrixD& Inverse, const TRect& Rect,
                    const TRectD& Bounds, PColor32 Out) {
    if (Resample == ResampleBilinear) {
#if GRAPHICS_WIDE_VECTORS
        if (VectorWidth == vw512) return BilinearAffineAvx512(Src, Inverse, Rect, Bounds, Out);
        if (VectorWidth == vw256) return BilinearAffineAvx2(Src, Inverse, Rect, Bounds, Out);
#endif
        return TBilinearLanes<vw128>::Affine(Src, Inverse, Rect, Bounds, Out);
    }
    if (Resample == ResampleNearest) {
#if GRAPHICS_WIDE_VECTORS
        if (VectorWidth == vw512) return NearestAffineAvx512(Src, Inverse, Rect, Bounds, Out);
        if (VectorWidth == vw256) return NearestAffineAvx2(Src, Inverse, Rect, Bounds, Out);
#endif
        return NearestAffineRows<2>(Src, Inverse, Rect, Bounds, Out);
    }
    for (int32_t Y = Rect.top; Y < Rect.bottom; ++Y)
        for (int32_t X = Rect.left; X < Rect.right; ++X) *Out++ = SampleAffine(Src, Resample, Inverse, Bounds, X, Y);
}

namespace {
// Edge mode and 0..255 fraction of one axis of the Hermite sampler.
struct THermiteAxis {
    Byte T;
    int32_t Mode;
};

THermiteAxis HermiteAxis(double& Pos, int32_t Size) {
    const auto FracByte = [](double V) { return Byte(Round(Frac(V) * 255)); };
    if (Pos >= 1) {
        if (Pos <= Size - 1) return {FracByte(Pos), 0};
        return {FracByte(Pos), Pos <= Size - 0.5 ? 4 : 5};
    }
    if (Pos < -0.5) return {Byte(Round((Pos + 1) * 255)), 1};
    if (Pos < 0 || (Size == 1 && Pos < 0.5)) {
        Pos = 0;
        return {0, 2};
    }
    if (Size == 1 && Pos > 0.5) return {Byte(Round((1 - Pos) * 127)), 1};
    return {FracByte(Pos), 3};
}

TColor32 HermiteChannels(const TColor32 (&P)[4], Byte T) {
    const double U = LinearWeights[T], U2 = SquareWeights[T], U3 = CubeWeights[T];
    Byte Out[4];
    for (int Shift = 0, K = 0; Shift < 32; Shift += 8, ++K) {
        const double P0 = Byte(P[0] >> Shift), P1 = Byte(P[1] >> Shift), P2 = Byte(P[2] >> Shift),
                     P3 = Byte(P[3] >> Shift);
        const double M0 = (P2 - P0) / 2, M1 = (P3 - P1) / 2;
        const double A = 2 * P1 - 2 * P2 + M0 + M1, B = 3 * P2 - 3 * P1 - 2 * M0 - M1;
        Out[K] = ClampToByte(A * U3 + B * U2 + M0 * U + P1);
    }
    return TARGB{Out[0], Out[1], Out[2], Out[3]}.Color();
}
}  // namespace

TColor32 InterpolateHermite4(const TColor32* Samples, Byte T, int32_t Mode) {
    const TColor32 C0 = Samples[0], C1 = Samples[1];
    TColor32 P[4];
    switch (Mode) {
    case 1: P[0] = P[1] = 0, P[2] = P[3] = C0; break;
    case 2: return C0;
    case 3: P[0] = P[1] = C0, P[2] = P[3] = C1; break;
    case 4: return C1;
    case 5: P[0] = P[1] = C1, P[2] = P[3] = 0; break;
    default: std::copy_n(Samples, 4, P);
    }
    const bool Clear1 = P[1] >> 24 == 0, Clear2 = P[2] >> 24 == 0;
    if (Clear1 && Clear2) return 0;
    if (Clear1) P[1] = P[2] & 0x00FFFFFF;
    if (Clear2) P[2] = P[1] & 0x00FFFFFF;
    return HermiteChannels(P, T);
}

TColor32 ResampleHermiteBicubic(TRaster32* Img, double X, double Y) {
    const int32_t W = Img->Width(), H = Img->Height();
    const THermiteAxis Hx = HermiteAxis(X, W);
    const THermiteAxis Hy = HermiteAxis(Y, H);
    const int32_t X0 = int32_t(std::clamp(X - 1, 0.0, double(W - 1)));
    const int32_t Y0 = int32_t(std::clamp(Y - 1, 0.0, double(H - 1)));
    // Four samples from each row; columns and rows beyond the image repeat
    // the last one, so the curve stays flat at the edge.
    TColor32 RowColor[4] = {0, 0, 0, 0};
    for (int32_t R = 0; R < 4; ++R) {
        const int32_t Row = std::min(Y0 + R, H - 1);
        TColor32 Samples[4];
        for (int32_t C = 0; C < 4; ++C) Samples[C] = PixelAt(Img, std::min(X0 + C, W - 1), Row);
        RowColor[R] = InterpolateHermite4(Samples, Hx.T, Hx.Mode);
    }
    return InterpolateHermite4(RowColor, Hy.T, Hy.Mode);
}

TColor32 BoxAveragePixel(const TColor32* Pixels, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t RowWidth) {
    const int32_t Cx = X1 >> 8, Cy = Y1 >> 8, Ex = X2 >> 8, Ey = Y2 >> 8;
    const int32_t Fl = 256 - (X1 & 255), Ft = 256 - (Y1 & 255), Fr = X2 & 255, Fb = Y2 & 255;
    const auto At = [Pixels, RowWidth](int32_t X, int32_t Y) { return Pixels[size_t(Y) * RowWidth + X]; };
    TColorAccumulator Acc;
    const auto AddIf = [&Acc, &At](int32_t X, int32_t Y, int32_t Weight) {
        if (Weight > 0) Acc.Add(At(X, Y), Weight);
    };
    AddIf(Cx, Cy, Fl * Ft >> 8);
    AddIf(Ex, Cy, Fr * Ft >> 8);
    AddIf(Cx, Ey, Fl * Fb >> 8);
    AddIf(Ex, Ey, Fr * Fb >> 8);
    for (int32_t Y = Cy + 1; Y < Ey; ++Y) {
        AddIf(Cx, Y, Fl);
        AddIf(Ex, Y, Fr);
        for (int32_t X = Cx + 1; X < Ex; ++X) Acc.Add(At(X, Y), 256);
    }
    for (int32_t X = Cx + 1; X < Ex; ++X) {
        AddIf(X, Cy, Ft);
        AddIf(X, Ey, Fb);
    }
    return Acc.count > 0 ? Acc.GetColor() : At(Cx, Cy);
}

void DownsampleBox(TRaster32* Src, TRaster32* TargetImg, int32_t NewWidth, int32_t NewHeight) {
    const int64_t Count = TRaster32::CheckedPixelCount(NewWidth, NewHeight);
    const double Fx = double(Src->Width()) / NewWidth * 256, Fy = double(Src->Height()) / NewHeight * 256;
    TArrayOfInteger Xe = AllocDynArrayBlock<int32_t>(NewWidth, true);
    for (int32_t I = 0; I < NewWidth; ++I) Xe[I] = int32_t(Round((I + 1) * Fx));
    TArrayOfColor32 Result = AllocDynArrayBlock<TColor32>(int32_t(Count), true);
    const TColor32* Pixels = Src->Pixels().data();
    TColor32* Out = Result.data();
    for (int32_t J = 0, Ya = 0; J < NewHeight; ++J) {
        const int32_t Yb = int32_t(Round((J + 1) * Fy));
        for (int32_t I = 0, Xa = 0; I < NewWidth; Xa = Xe[I++])
            *Out++ = BoxAveragePixel(Pixels, Xa, Ya, Xe[I], Yb, Src->Width());
        Ya = Yb;
    }
    TargetImg->AssignPixelArray(std::move(Result), NewWidth, NewHeight);
}

void DownsampleBoxScaled(TRaster32* Src, TRaster32* TargetImg, double Sx, double Sy) {
    DownsampleBox(Src, TargetImg, std::max(int32_t(Round(Src->Width() * Sx)), 1),
                  std::max(int32_t(Round(Src->Height() * Sy)), 1));
}

namespace {

// Target columns Out to Out + Length - 1 taking source columns Src to
// Src + Length - 1.
struct TColumnRun {
    int32_t Out, Src, Length;
};

// The average run, in pixels, from which rows are copied run by run rather
// than pixel by pixel.
constexpr size_t MinCopiedRun = 8;

// The runs of neighbouring source columns in Columns; none when they
// average fewer than MinCopiedRun pixels.
std::vector<TColumnRun> ColumnRuns(const TArrayOfInteger& Columns) {
    const auto Follows = [&Columns](size_t I) { return I > 0 && Columns[I] == Columns[I - 1] + 1; };
    size_t Count = 0;
    for (size_t I = 0; I < Columns.size(); ++I) Count += !Follows(I);
    if (Count * MinCopiedRun > Columns.size()) return {};
    std::vector<TColumnRun> Runs;
    Runs.reserve(Count);
    for (size_t I = 0; I < Columns.size(); ++I)
        if (Follows(I))
            ++Runs.back().Length;
        else
            Runs.push_back({int32_t(I), Columns[I], 1});
    return Runs;
}

}  // namespace

void ResizeNearest(TRaster32* Src, TRaster32* TargetImg, int32_t NewWidth, int32_t NewHeight) {
    if (NewWidth == Src->Width() && NewHeight == Src->Height()) {
        if (TargetImg != Src) TargetImg->Assign(Src);
        return;
    }
    const int64_t Count = TRaster32::CheckedPixelCount(NewWidth, NewHeight);
    TArrayOfInteger Cx = AllocDynArrayBlock<int32_t>(NewWidth, true);
    for (int32_t I = 0; I < NewWidth; ++I) Cx[I] = int32_t(int64_t(I) * Src->Width() / NewWidth);
    // Where the columns mostly follow each other (a resize by little), each
    // row is copied in runs of neighbouring source columns.
    const std::vector<TColumnRun> Runs = ColumnRuns(Cx);
    TArrayOfColor32 Result = AllocDynArrayBlock<TColor32>(int32_t(Count), true);
    const TArrayOfColor32& From = Src->Pixels();
    TColor32* Out = Result.data();
    int32_t LastSrcRow = -1;
    for (int32_t J = 0; J < NewHeight; ++J, Out += NewWidth) {
        const int32_t SrcRow = int32_t(int64_t(J) * Src->Height() / NewHeight);
        // An enlarged row repeats the one before it.
        if (SrcRow == LastSrcRow) {
            std::memcpy(Out, Out - NewWidth, size_t(NewWidth) * sizeof(TColor32));
            continue;
        }
        LastSrcRow = SrcRow;
        const TColor32* Row = From.data() + size_t(SrcRow) * Src->Width();
        if (!Runs.empty())
            for (const TColumnRun& Run : Runs)
                std::memcpy(Out + Run.Out, Row + Run.Src, size_t(Run.Length) * sizeof(TColor32));
        else
            for (int32_t I = 0; I < NewWidth; ++I) Out[I] = Row[Cx[I]];
    }
    TargetImg->AssignPixelArray(std::move(Result), NewWidth, NewHeight);
}

void ResizeResampled(TRaster32* Src, TRaster32* TargetImg, int32_t NewWidth, int32_t NewHeight) {
    TMatrixD M = UnitMatrixD;
    ScaleMatrix(M, double(NewWidth) / Src->Width(), double(NewHeight) / Src->Height());
    TransformImageAffine(Src, TargetImg, M, false);
    // A factor within 0.001 of 1 leaves the matrix the identity: the
    // caller still gets the size asked for.
    if (TargetImg->Width() != NewWidth || TargetImg->Height() != NewHeight) ResizeNearest(TargetImg, TargetImg, NewWidth, NewHeight);
}

void TRaster32::ResizeTo(TRaster32* TargetImg, int32_t NewWidth, int32_t NewHeight) {
    if (NewWidth <= 0 || NewHeight <= 0) {
        TargetImg->SetSize(0, 0, 0);
        return;
    }
    if (NewWidth == fWidth && NewHeight == fHeight) {
        if (TargetImg != this) TargetImg->Assign(this);
        return;
    }
    if (IsEmpty()) {
        TargetImg->SetSize(NewWidth, NewHeight, 0);
        return;
    }
    TargetImg->BlockNotify();
    try {
        if (TargetImg->Resampler() > NearestResamplerId)
            ResizeResampled(this, TargetImg, NewWidth, NewHeight);
        else
            ResizeNearest(this, TargetImg, NewWidth, NewHeight);
    } catch (...) {
        TargetImg->UnblockNotify();
        throw;
    }
    TargetImg->UnblockNotify();
    TargetImg->NotifyResize();
}

void TRaster32::ScaleTo(TRaster32* TargetImg, double Sx, double Sy) {
    if (Sx > 0 && Sy > 0) ResizeTo(TargetImg, int32_t(Round(fWidth * Sx)), int32_t(Round(fHeight * Sy)));
}
