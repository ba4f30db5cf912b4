#include "Raster32.h"

#include "FmtBMP.h"
#include "Resamplers.h"
#include "Transform.h"
#include "VectorLanes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numbers>

// ---- Points, rectangles and angles ------------------------------------------------

void RectSize(const TRect& Rect, int32_t& Width, int32_t& Height) {
    Width = Rect.right - Rect.left;
    Height = Rect.bottom - Rect.top;
}

void ScaleRectSize(TRect& Rect, double Sx, double Sy) {
    Rect.right = Rect.left + int32_t(Round((Rect.right - Rect.left) * Sx));
    Rect.bottom = Rect.top + int32_t(Round((Rect.bottom - Rect.top) * Sy));
}

double FloatMod(double A, double B) { return A - std::trunc(A / B) * B; }

void NormalizeAndSnapAngle(double& Angle, double Tolerance) {
    constexpr double Pi = std::numbers::pi;
    Angle = FloatMod(Angle, 2 * Pi);
    if (Angle < -Pi)
        Angle += 2 * Pi;
    else if (Angle > Pi)
        Angle -= 2 * Pi;
    const double A = std::abs(Angle);
    if (A < Tolerance)
        Angle = 0;
    else if (A > Pi - Tolerance)
        Angle = Pi;
    else if (A >= Pi / 2 - Tolerance && A <= Pi / 2 + Tolerance)
        Angle = Angle < 0 ? -Pi / 2 : Pi / 2;
}

// ---- Colours and blending ------------------------------------------------------------

namespace {
TVectorWidth ProcessorVectorWidth() {
#if GRAPHICS_WIDE_VECTORS
    // Read while the program starts (a constructor must start the check itself).
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
        return vw512;
    // The 256-bit resampling groups fuse products and sums.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return vw256;
#endif
    return vw128;
}
}  // namespace

TVectorWidth VectorWidth = ProcessorVectorWidth();

TByteTable ByteProductTable;
TByteTable ByteRatioTable;

void BuildBlendTables() {
    for (int A = 0; A < 256; ++A) {
        ByteProductTable[A][0] = ByteProductTable[0][A] = 0;
        ByteRatioTable[A][0] = ByteRatioTable[0][A] = 0;
    }
    constexpr double Div255 = 1.0 / 255;
    for (int A = 1; A < 256; ++A)
        for (int B = 1; B < 256; ++B) {
            ByteProductTable[A][B] = Byte(Round(A * B * Div255));
            ByteRatioTable[A][B] = B > A ? Byte(Round(A * 255.0 / B)) : 255;
        }
}

namespace {
// The graphics units start once, in this order, when the program starts, and
// free their registries when it ends.
struct TGraphicsUnits {
    TGraphicsUnits() {
        StartResamplers();
        BuildReciprocalTable();
        StartBmpFormat();
        EnsureFormatList();
        BuildBlendTables();
    }
    ~TGraphicsUnits() {
        FreeFormatList();
        FreeResamplerList();
    }
} GraphicsUnits;

constexpr TColor32 AlphaMask = 0xFF000000;
constexpr TColor32 RgbMask = 0x00FFFFFF;

bool IsTransparent(TColor32 Color) { return Color < 0x01000000; }
bool IsOpaque(TColor32 Color) { return Color >= AlphaMask; }

// Both colours partly transparent.
TColor32 BlendTranslucent(TColor32 Bg, TColor32 Fg) {
    const Byte Fa = AlphaOf(Fg);
    const Byte Ra = 255 - ByteProductTable[255 - Fa][255 - AlphaOf(Bg)];
    const Byte W = ByteRatioTable[Fa][Ra];
    const auto& FgShare = ByteProductTable[W];
    const auto& BgShare = ByteProductTable[255 - W];
    const TARGB F = TARGB::Of(Fg), B = TARGB::Of(Bg);
    return TARGB{Byte(FgShare[F.B] + BgShare[B.B]), Byte(FgShare[F.G] + BgShare[B.G]),
                 Byte(FgShare[F.R] + BgShare[B.R]), Ra}
        .Color();
}
}  // namespace

Byte ClampToByte(double Value) {
    if (Value <= 0) return 0;
    if (Value >= 255) return 255;
    return Byte(Round(Value));
}

TColor32 BlendPixelOver(TColor32 BgColor, TColor32 FgColor) {
    if (IsTransparent(FgColor)) return BgColor;
    if (IsTransparent(BgColor) || IsOpaque(FgColor)) return FgColor;
    return BlendTranslucent(BgColor, FgColor);
}

namespace {
// BlendRowOver eight or sixteen pixels at a time, with the arithmetic of
// BlendTranslucent, which gives BlendPixelOver's result for every pair of
// alphas once a result alpha of 0 divides as 1: a clear source gets weight
// 0 and leaves the target as it was, an opaque source or one over a clear
// target weight 255 and comes through whole. The products are computed
// rather than looked up: for bytes a and b, Round(a * b / 255) is exactly
// (t + (t >> 8)) >> 8 with t = a * b + 128 (a * b / 255 never ends in one
// half), which is also the high half of t * 257, and the weight
// Round(fa * 255 / ra) is a single-precision quotient rounded half to even
// (ra >= fa, so the table's 255 for b <= a comes out the same). Blue and
// red, then green and alpha, are worked on as the two 16-bit halves of each
// pixel's lane.
namespace blendlanes {
#if GRAPHICS_WIDE_VECTORS
__attribute__((target("avx2"))) inline TLanes<8>::H DivideBy255Avx2(TLanes<8>::H Products) {
    const __m256i T = std::bit_cast<__m256i>(Products);
    return std::bit_cast<TLanes<8>::H>(
        _mm256_mulhi_epu16(_mm256_add_epi16(T, _mm256_set1_epi16(128)), _mm256_set1_epi16(257)));
}
__attribute__((target("avx512bw"))) inline TLanes<16>::H DivideBy255Avx512(TLanes<16>::H Products) {
    const __m512i T = std::bit_cast<__m512i>(Products);
    return std::bit_cast<TLanes<16>::H>(
        _mm512_mulhi_epu16(_mm512_add_epi16(T, _mm512_set1_epi16(128)), _mm512_set1_epi16(257)));
}
#endif

// Round(a * b / 255) of each 16-bit product.
template <TVectorWidth Width>
inline auto DivideBy255(typename TLanes<LanesOf<Width>>::H Products) {
#if GRAPHICS_WIDE_VECTORS
    if constexpr (Width == vw512) return DivideBy255Avx512(Products);
    if constexpr (Width == vw256) return DivideBy255Avx2(Products);
#endif
    if constexpr (Width == vw128) {
#ifdef __SSE2__
        const auto Divide = [](__m128i T) {
            return _mm_mulhi_epu16(_mm_add_epi16(T, _mm_set1_epi16(128)), _mm_set1_epi16(257));
        };
        const auto Halves = std::bit_cast<TSse2Halves>(Products);
        return std::bit_cast<TLanes<8>::H>(TSse2Halves{Divide(Halves.Low), Divide(Halves.High)});
#else
        const TLanes<8>::H T = Products + 128;
        return (T + (T >> 8)) >> 8;
#endif
    }
}

template <TVectorWidth Width>
struct TBlend {
    static constexpr int Lanes = LanesOf<Width>;
    using VU = typename TLanes<Lanes>::U;
    using VI = typename TLanes<Lanes>::I;
    using VF = typename TLanes<Lanes>::F;
    using VH = typename TLanes<Lanes>::H;

    // Both halves of each lane weighted by W and 255 - W (W in both halves).
    static VU Mix(VU Fg, VU Bg, VU W) {
        const VU Inverse = 0x00FF00FF - W;
        return VU(DivideBy255<Width>(VH(Fg) * VH(W)) + DivideBy255<Width>(VH(Bg) * VH(Inverse)));
    }

    static VU Blend(VU Bg, VU Fg) {
        const VU Fa = Fg >> 24, Ba = Bg >> 24;
        // Bytes in the low halves: the 16-bit product is the whole product.
        const VU Ra = 255 - VU(DivideBy255<Width>(VH(255 - Fa) * VH(255 - Ba)));
        const VU Divisor = Ra > 1 ? Ra : 1;
        const VF Quotient =
            __builtin_convertvector(VI(Fa), VF) * 255.0f / __builtin_convertvector(VI(Divisor), VF);
        // Adding 1.5 x 2^23 rounds a quotient below 2^22 half to even into the
        // low bits of the float.
        const VU W = (std::bit_cast<VU>(Quotient + 12582912.0f) & 0x1FF) * 0x10001;
        const VU BlueRed = Mix(Fg & 0x00FF00FF, Bg & 0x00FF00FF, W);
        const VU Green = Mix(Fg >> 8 & 0xFF, Bg >> 8 & 0xFF, W);
        return BlueRed | Green << 8 | Ra << 24;
    }

    // Blends the pixels of Src over Dst in Groups groups of Lanes. A step
    // whose sources are all clear leaves the target unread, one all opaque
    // is copied without reading it.
    template <int Groups>
    static void BlendGroups(PColor32 Dst, const TColor32* Src) {
        VU S[Groups], Settled{};
        for (int G = 0; G < Groups; ++G) {
            S[G] = LoadLanes<VU>(Src + G * Lanes);
            Settled |= S[G] + 0x01000000;  // the top byte 0 for an alpha of 0 or 255
        }
        if (AllZero<Width>(Settled & 0xFE000000)) {
            VU Clear{}, Opaque{};
            for (int G = 0; G < Groups; ++G) Clear |= S[G] >> 24, Opaque |= ~S[G] >> 24;
            if (AllZero<Width>(Clear)) return;
            if (AllZero<Width>(Opaque)) {
                for (int G = 0; G < Groups; ++G) StoreLanes(Dst + G * Lanes, S[G]);
                return;
            }
        }
        // All groups are worked out before any is stored, so that their
        // arithmetic overlaps.
        VU Result[Groups];
        for (int G = 0; G < Groups; ++G) Result[G] = Blend(LoadLanes<VU>(Dst + G * Lanes), S[G]);
        for (int G = 0; G < Groups; ++G) StoreLanes(Dst + G * Lanes, Result[G]);
    }

    // The pixels of Src blended over Dst, four groups and then one at a
    // time; returns how many.
    static int32_t Row(PColor32 Dst, const TColor32* Src, int32_t Count) {
        int32_t I = 0;
        for (; I + 4 * Lanes <= Count; I += 4 * Lanes) BlendGroups<4>(Dst + I, Src + I);
        for (; I + Lanes <= Count; I += Lanes) BlendGroups<1>(Dst + I, Src + I);
        return I;
    }
};

#if GRAPHICS_WIDE_VECTORS
__attribute__((target("avx2"), flatten)) int32_t BlendRowAvx2(PColor32 Dst, const TColor32* Src, int32_t Count) {
    return TBlend<vw256>::Row(Dst, Src, Count);
}
// Sixteen at a time, then eight for what is left.
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"), flatten)) int32_t BlendRowAvx512(PColor32 Dst,
                                                                                               const TColor32* Src,
                                                                                               int32_t Count) {
    const int32_t I = TBlend<vw512>::Row(Dst, Src, Count);
    return I + TBlend<vw256>::Row(Dst + I, Src + I, Count - I);
}
#endif

// The pixels blended in groups, from the first; returns how many.
int32_t BlendRowGroups(PColor32 Dst, const TColor32* Src, int32_t Count) {
#if GRAPHICS_WIDE_VECTORS
    if (VectorWidth == vw512) return BlendRowAvx512(Dst, Src, Count);
    if (VectorWidth == vw256) return BlendRowAvx2(Dst, Src, Count);
#endif
    return TBlend<vw128>::Row(Dst, Src, Count);
}
}  // namespace blendlanes
}  // namespace

void BlendRowOver(PColor32 Dst, const TColor32* Src, int32_t Count) {
    for (int32_t I = blendlanes::BlendRowGroups(Dst, Src, Count); I < Count; ++I) {
        const TColor32 S = Src[I];
        if (IsTransparent(S)) continue;
        if (IsOpaque(S) || IsTransparent(Dst[I]))
            Dst[I] = S;
        else
            Dst[I] = BlendTranslucent(Dst[I], S);
    }
}

TColor32 MaskPixelByAlpha(TColor32 Color, TColor32 Mask) {
    const Byte A = ByteProductTable[AlphaOf(Color)][AlphaOf(Mask)];
    return A == 0 ? 0 : WithAlpha(Color, A);
}

void MaskRowByAlpha(PColor32 Dst, const TColor32* Src, int32_t Count) {
    for (int32_t I = 0; I < Count; ++I) {
        const TColor32 D = Dst[I];
        const Byte Sa = AlphaOf(Src[I]);
        if (D == 0 || Sa == 255) continue;
        if (IsTransparent(D) || Sa == 0)
            Dst[I] = 0;
        else if (IsOpaque(D))
            Dst[I] = WithAlpha(D, Sa);
        else
            Dst[I] = MaskPixelByAlpha(D, Src[I]);
    }
}

void MaskRowByBlue(PColor32 Dst, const TColor32* Src, int32_t Count) {
    for (int32_t I = 0; I < Count; ++I) Dst[I] = WithAlpha(Dst[I], ByteProductTable[AlphaOf(Dst[I])][Byte(Src[I])]);
}

void MaskRowByInverseAlpha(PColor32 Dst, const TColor32* Src, int32_t Count) {
    for (int32_t I = 0; I < Count; ++I) {
        const Byte A = ByteProductTable[AlphaOf(Dst[I])][255 - AlphaOf(Src[I])];
        Dst[I] = A > 1 ? WithAlpha(Dst[I], A) : 0;
    }
}

THsl32 ColorToHsl32(TColor32 Color) {
    const TARGB C = TARGB::Of(Color);
    const int R = C.R, G = C.G, B = C.B;
    const int Mx = std::max({R, G, B}), Mn = std::min({R, G, B}), S = Mx + Mn;
    THsl32 Result{0, 0, Byte(S >> 1), C.A};
    if (Mx == Mn) return Result;
    Result.sat = S > 255 ? ByteRatioTable[Mx - Mn][511 - S] : ByteRatioTable[Mx - Mn][S];
    const int D = 6 * (Mx - Mn);
    int Hue;
    if (R == Mx)
        Hue = G >= B ? (G - B) * 255 / D : 255 - (B - G) * 255 / D;
    else if (G == Mx)
        Hue = R < B ? 85 + (B - R) * 255 / D : 85 - (R - B) * 255 / D;
    else
        Hue = G < R ? 170 + (R - G) * 255 / D : 170 - (G - R) * 255 / D;
    Result.hue = Byte(Hue);
    return Result;
}

TColor32 Hsl32ToColor(THsl32 Hsl) {
    const int H = Hsl.hue, S = Hsl.sat, L = Hsl.lum;
    const int C = (255 - std::abs(2 * L - 255)) * S >> 8;
    const int X = C * (255 - std::abs(252 - (H % 85) * 6)) >> 8;
    const int M = L - (C >> 1);
    // Per sector of the hue circle, which of C + m, X + m and m red, green
    // and blue take.
    static constexpr Byte SectorOrder[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
    const Byte Values[3] = {Byte(C + M), Byte(X + M), Byte(M)};
    const Byte* Order = SectorOrder[(H * 6) >> 8];
    return TARGB{Values[Order[2]], Values[Order[1]], Values[Order[0]], Hsl.alpha}.Color();
}

// ---- The image --------------------------------------------------------------------------

int32_t DefaultResampler = 0;

const String rsImageTooLarge = L"Raster32 error: the image is too large.";
const String rsPixelsSizeMismatch = L"Raster32 error: the specified pixels array and the size does not match.";

int64_t TRaster32::CheckedPixelCount(int32_t& Width, int32_t& Height) {
    if (Width > MaxSide || Height > MaxSide) throw Exception(rsImageTooLarge);
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    return int64_t(Width) * Height;
}

TRaster32::TRaster32(int32_t Width, int32_t Height) : fResampler(DefaultResampler), fAntiAliased(true) {
    const int64_t Count = CheckedPixelCount(Width, Height);
    AllocColorArray(fPixels, int32_t(Count), false);
    fWidth = Width;
    fHeight = Height;
}

TRaster32::TRaster32(TArrayOfColor32&& Src, int32_t Width, int32_t Height)
    : fResampler(DefaultResampler), fAntiAliased(true) {
    if (CheckedPixelCount(Width, Height) != int64_t(Src.size())) throw Exception(rsPixelsSizeMismatch);
    fWidth = Width;
    fHeight = Height;
    fPixels = std::move(Src);
}

TRaster32::TRaster32(const TRaster32* Src) { Assign(Src); }

void TRaster32::BeginUpdate() {
    if (fNotifyBlockCnt == 0) ++fUpdateCnt;
}

void TRaster32::EndUpdate() {
    if (fNotifyBlockCnt > 0) return;
    if (--fUpdateCnt == 0) NotifyChange();
}

void TRaster32::BlockNotify() {
    ++fNotifyBlockCnt;
    ++fUpdateCnt;
}

void TRaster32::UnblockNotify() {
    --fNotifyBlockCnt;
    --fUpdateCnt;
}

void TRaster32::NotifyChange() {
    if (fUpdateCnt != 0) return;
    ResetColorCount();
    if (OnChange) OnChange(this);
}

void TRaster32::NotifyResize() {
    if (fUpdateCnt != 0) return;
    if (OnResize)
        OnResize(this);
    else
        NotifyChange();
}

void TRaster32::Assign(const TRaster32* Src) {
    if (Src) Src->AssignTo(this);
}

void TRaster32::AssignTo(TRaster32* Dst) const {
    if (!Dst || Dst == this) return;
    Dst->BeginUpdate();
    Dst->AssignSettings(this);
    try {
        Dst->fPixels = fPixels;
        Dst->fWidth = fWidth;
        Dst->fHeight = fHeight;
        Dst->NotifyResize();
    } catch (const std::exception&) {
        // Out of memory for the copy: the target is left empty, as documented.
        Dst->SetSize(0, 0, 0);
    }
    Dst->EndUpdate();
    Dst->fColorCount = fColorCount;
}

void TRaster32::AssignSettings(const TRaster32* Src) {
    if (!Src || Src == this) return;
    BeginUpdate();
    fResampler = Src->fResampler;
    fIsPremultiplied = Src->fIsPremultiplied;
    fAntiAliased = Src->fAntiAliased;
    ResetColorCount();
    EndUpdate();
}

void TRaster32::AssignPixelArray(TArrayOfColor32&& Src, int32_t Width, int32_t Height) {
    if (CheckedPixelCount(Width, Height) != int64_t(Src.size())) throw Exception(rsPixelsSizeMismatch);
    const bool SizeChanged = Width != fWidth || Height != fHeight;
    BeginUpdate();
    fWidth = Width;
    fHeight = Height;
    fPixels = std::move(Src);
    EndUpdate();
    if (SizeChanged) NotifyResize();
}

void TRaster32::SetSize(int32_t NewWidth, int32_t NewHeight, TColor32 Color) {
    const int64_t Count = CheckedPixelCount(NewWidth, NewHeight);
    fWidth = NewWidth;
    fHeight = NewHeight;
    fPixels = {};
    AllocColorArray(fPixels, int32_t(Count), true);
    fIsPremultiplied = false;
    BlockNotify();
    Clear(Color);
    UnblockNotify();
    NotifyResize();
}

void TRaster32::Clear(TColor32 Color) {
    fIsPremultiplied = false;
    if (IsEmpty()) return;
    if (Color == 0)
        std::memset(fPixels.data(), 0, fPixels.size() * sizeof(TColor32));
    else
        std::fill(fPixels.begin(), fPixels.end(), Color);
    NotifyChange();
}

void TRaster32::Clear(const TRect& Rec, TColor32 Color) { FillRect(Rec, Color); }

bool TRaster32::ClipToBounds(const TRect& Rec, TRect& Clipped) const {
    Clipped = {std::max<int32_t>(Rec.left, 0), std::max<int32_t>(Rec.top, 0), std::min<int32_t>(Rec.right, fWidth),
               std::min<int32_t>(Rec.bottom, fHeight)};
    return !RectIsEmpty(Clipped);
}

void TRaster32::FillRect(const TRect& Rec, TColor32 Color) {
    TRect R;
    if (!ClipToBounds(Rec, R)) return;
    const int32_t Width = R.right - R.left;
    if (Color == 0 && Width == fWidth) {
        std::memset(GetPixelRow(R.top), 0, size_t(Width) * (R.bottom - R.top) * sizeof(TColor32));
    } else {
        for (int32_t Y = R.top; Y < R.bottom; ++Y) std::fill_n(GetPixelRow(Y) + R.left, Width, Color);
    }
    NotifyChange();
}

void TRaster32::FlipVertical() {
    if (IsEmpty()) return;
    TArrayOfColor32 Flipped(fPixels.size());
    for (int32_t Y = 0; Y < fHeight; ++Y)
        std::copy_n(GetPixelRow(Y), fWidth, Flipped.data() + size_t(fHeight - 1 - Y) * fWidth);
    fPixels = std::move(Flipped);
    NotifyChange();
}

void TRaster32::SetRGB(TColor32 RgbColor) {
    if (IsEmpty()) return;
    const TColor32 Rgb = RgbColor & RgbMask;
    for (TColor32& Pixel : fPixels) Pixel = IsTransparent(Pixel) ? 0 : (Pixel & AlphaMask) | Rgb;
    NotifyChange();
}

void TRaster32::SetRGB(TColor32 RgbColor, const TRect& Rec) {
    TRect R;
    if (!ClipToBounds(Rec, R)) return;
    const TColor32 Rgb = RgbColor & RgbMask;
    for (int32_t Y = R.top; Y < R.bottom; ++Y) {
        const PColor32 Row = GetPixelRow(Y);
        for (int32_t X = R.left; X < R.right; ++X) Row[X] = (Row[X] & AlphaMask) | Rgb;
    }
    NotifyChange();
}

namespace {
void ReduceRowOpacity(PColor32 Row, int32_t Count, Byte Opacity) {
    const auto& Scale = ByteProductTable[Opacity];
    for (int32_t I = 0; I < Count; ++I)
        if (!IsTransparent(Row[I])) Row[I] = WithAlpha(Row[I], Scale[AlphaOf(Row[I])]);
}
}  // namespace

void TRaster32::ReduceOpacity(Byte Opacity) {
    if (Opacity == 255) return;
    ReduceRowOpacity(fPixels.data(), int32_t(fPixels.size()), Opacity);
    NotifyChange();
}

void TRaster32::ReduceOpacity(Byte Opacity, const TRect& Rec) {
    TRect R;
    if (!ClipToBounds(Rec, R)) return;
    for (int32_t Y = R.top; Y < R.bottom; ++Y) ReduceRowOpacity(GetPixelRow(Y) + R.left, R.right - R.left, Opacity);
    NotifyChange();
}

template <class Fn>
void TRaster32::MapNonBlackRGB(Fn NewRGB) {
    TColor32 LastRgb = 0, LastResult = 0;
    for (TColor32& Pixel : fPixels) {
        const TColor32 Rgb = Pixel & RgbMask;
        if (Rgb == 0) continue;
        if (Rgb != LastRgb) {
            LastRgb = Rgb;
            LastResult = NewRGB(Pixel) & RgbMask;
        }
        Pixel = (Pixel & AlphaMask) | LastResult;
    }
    NotifyChange();
}

namespace {
// Grey level of a Rec. 709 luminance (0..255), linear or through the sRGB
// transfer function.
Byte GreyLevel(double Lum, TGrayscaleMode Mode) {
    if (Mode == gsmLinear) return ClampToByte(Lum);
    if (Lum <= 0.0031308 * 255) return Byte(Round(12.92 * Lum));
    return ClampToByte(255 * (1.055 * std::pow(Lum / 255, 1 / 2.4) - 0.055));
}
}  // namespace

void TRaster32::Grayscale(TGrayscaleMode Mode, double LinearAmountPercentage) {
    if (Mode == gsmSaturation) {
        AdjustSaturation(-100);
        return;
    }
    const double Amount = LinearAmountPercentage;
    if (IsEmpty() || Amount <= 0) return;
    MapNonBlackRGB([Mode, Amount](TColor32 Pixel) {
        const TARGB C = TARGB::Of(Pixel);
        const Byte G = GreyLevel(0.2126 * C.R + 0.7152 * C.G + 0.0722 * C.B, Mode);
        if (Amount >= 1) return TARGB{G, G, G, 0}.Color();
        const auto Mix = [Amount, G](Byte Channel) { return ClampToByte(Channel * (1 - Amount) + G * Amount); };
        return TARGB{Mix(C.B), Mix(C.G), Mix(C.R), 0}.Color();
    });
}

void TRaster32::AdjustSaturation(int32_t Percent) {
    if (Percent == 0 || IsEmpty()) return;
    const double P = (Percent % 101) / 100.0;
    std::array<Byte, 256> NewSat;
    for (int I = 0; I < 256; ++I) NewSat[I] = Byte(Round(P > 0 ? I + (255 - I) * P : I + I * P));
    MapNonBlackRGB([&NewSat](TColor32 Pixel) {
        THsl32 Hsl = ColorToHsl32(Pixel);
        Hsl.sat = NewSat[Hsl.sat];
        return Hsl32ToColor(Hsl);
    });
}

PColor32 TRaster32::GetPixelRow(int32_t Row) {
    if (Row < 0 || Row >= fHeight || IsEmpty()) return nullptr;
    return fPixels.data() + size_t(Row) * fWidth;
}

bool TRaster32::IsBlank() const {
    return std::all_of(fPixels.begin(), fPixels.end(), [](TColor32 Pixel) { return IsTransparent(Pixel); });
}

bool TRaster32::HasTransparency() const {
    return IsEmpty() ||
           std::any_of(fPixels.begin(), fPixels.end(), [](TColor32 Pixel) { return AlphaOf(Pixel) < 128; });
}

int32_t TRaster32::ColorCount() const {
    if (IsEmpty()) return 0;
    if (fColorCount > 0) return fColorCount;
    // One bit per 24-bit colour.
    std::vector<uint64_t> Seen(size_t(1) << 18, 0);
    for (TColor32 Pixel : fPixels)
        if (AlphaOf(Pixel) > 128) Seen[(Pixel & RgbMask) >> 6] |= uint64_t(1) << (Pixel & 63);
    int32_t Count = 0;
    for (uint64_t Bits : Seen) Count += std::popcount(Bits);
    fColorCount = Count;
    return Count;
}

// ---- Image formats ---------------------------------------------------------------------

std::vector<PImgFmtRec>* ImageFormatList = nullptr;

void EnsureFormatList() {
    if (!ImageFormatList) ImageFormatList = new std::vector<PImgFmtRec>;
}

void FreeFormatList() {
    if (!ImageFormatList) return;
    for (auto It = ImageFormatList->rbegin(); It != ImageFormatList->rend(); ++It) delete *It;
    delete ImageFormatList;
    ImageFormatList = nullptr;
}

int32_t CompareFormatSortOrder(const TImgFmtRec* A, const TImgFmtRec* B) { return A->SortOrder - B->SortOrder; }

bool IsLetterChar(Char C) { return (C >= L'A' && C <= L'Z') || (C >= L'a' && C <= L'z'); }

void TRaster32::RegisterImageFormatClass(const String& Ext, TImageFormatClass Bm32ExClass,
                                         TClipboardPriority ClipPriority) {
    EnsureFormatList();
    if (Ext.empty() || Ext == L".") return;
    const String Name = Ext[0] == L'.' ? Ext.substr(1) : Ext;
    if (!IsLetterChar(Name[0])) return;
    const auto Found = std::find_if(ImageFormatList->begin(), ImageFormatList->end(),
                                    [&Name](const TImgFmtRec* Rec) { return SameText(Rec->Fmt, Name); });
    if (Found != ImageFormatList->end()) {
        (*Found)->Obj = Bm32ExClass;
        if ((*Found)->SortOrder == ClipPriority) return;
        (*Found)->SortOrder = ClipPriority;
    } else {
        ImageFormatList->push_back(new TImgFmtRec{Name, ClipPriority, Bm32ExClass});
    }
    std::stable_sort(ImageFormatList->begin(), ImageFormatList->end(),
                     [](const TImgFmtRec* A, const TImgFmtRec* B) { return CompareFormatSortOrder(A, B) < 0; });
}

TImageFormatClass TRaster32::GetImageFormatClass(TStream* Stream) {
    if (!ImageFormatList) return nullptr;
    for (const TImgFmtRec* Rec : *ImageFormatList) {
        const std::unique_ptr<TImageFormat> Format(Rec->Obj());
        if (Format->IsValidImageStream(Stream)) return Rec->Obj;
    }
    return nullptr;
}

bool TRaster32::LoadFromStream(TStream* Stream, int32_t ImgIdx) {
    const TImageFormatClass Class = GetImageFormatClass(Stream);
    if (!Class) return false;
    const std::unique_ptr<TImageFormat> Format(Class());
    return Format->LoadFromStream(Stream, this, ImgIdx);
}

bool TImageFormat::SaveToFile(const String& FileName, TRaster32* Image, int32_t Quality) {
    if (!FileName.starts_with(L".")) {
        const String Folder = ExtractFilePath(FileName);
        if (Folder.empty() || !DirectoryExists(Folder)) return false;
    }
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream, Image, Quality);
    return true;
}

bool TImageFormat::LoadFromFile(const String& FileName, TRaster32* Image) {
    if (!FileExists(FileName)) return false;
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    return LoadFromStream(&Stream, Image, 0);
}

// ---- Resamplers --------------------------------------------------------------------------

std::vector<TResamplerObj*>* ResamplerList = nullptr;

int32_t RegisterResampler(TResamplerFunction Func, const String& Name) {
    if (!ResamplerList) ResamplerList = new std::vector<TResamplerObj*>;
    auto* Obj = new TResamplerObj;
    Obj->id = int32_t(ResamplerList->size()) + 1;
    Obj->name = Name;
    Obj->func = Func;
    ResamplerList->push_back(Obj);
    return Obj->id;
}

TResamplerFunction GetResampler(int32_t Id) {
    if (!ResamplerList) return nullptr;
    for (auto It = ResamplerList->rbegin(); It != ResamplerList->rend(); ++It)
        if ((*It)->id == Id) return (*It)->func;
    return nullptr;
}

void FreeResamplerList() {
    if (!ResamplerList) return;
    for (auto It = ResamplerList->rbegin(); It != ResamplerList->rend(); ++It) delete *It;
    delete ResamplerList;
    ResamplerList = nullptr;
}

// ---- Interfaces ---------------------------------------------------------------------------

int32_t TInterfacedObj::QueryInterface(const TGUID& IID, void** Obj) {
    *Obj = Supports(IID);
    return *Obj ? S_OK_Result : E_NOINTERFACE_Result;
}

void* TInterfacedObj::Supports(const TGUID& IID) {
    return IID == IInterface::IID ? static_cast<IInterface*>(this) : nullptr;
}

// ---- Copying between images ------------------------------------------------------------------

namespace {
TRect Intersected(const TRect& A, const TRect& B) {
    return {std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right), std::min(A.bottom, B.bottom)};
}
bool SameRect(const TRect& A, const TRect& B) {
    return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}
int32_t RectWidth(const TRect& R) { return R.right - R.left; }
int32_t RectHeight(const TRect& R) { return R.bottom - R.top; }
void OffsetBy(TRect& R, int32_t Dx, int32_t Dy) {
    R.left += Dx, R.right += Dx;
    R.top += Dy, R.bottom += Dy;
}
bool Overlap(const TRect& A, const TRect& B) { return !RectIsEmpty(Intersected(A, B)); }
// The scale of one side: differences of one pixel are absorbed.
double SideScale(int32_t Dst, int32_t Src) { return std::abs(Dst - Src) >= 2 ? double(Dst) / Src : 1.0; }
}  // namespace

TRaster32::TRaster32(const TRaster32* Src, const TRect& SrcRec)
    : fResampler(Src->fResampler), fAntiAliased(Src->fAntiAliased) {
    const TRect R = Intersected(SrcRec, Src->Bounds());
    if (RectIsEmpty(R)) return;
    fWidth = RectWidth(R);
    fHeight = RectHeight(R);
    fPixels = Src->ExtractRectPixels(R);
}

bool TRaster32::Copy(TRaster32* Src, const TRect& SrcRec, const TRect& DstRec) {
    return CopyBlendCore(Src, SrcRec, DstRec, nullptr, nullptr);
}

bool TRaster32::CopyBlendCore(TRaster32* Src, TRect SrcRec, TRect DstRec, TBlendFunction BlendFunc,
                              TBlendLineFunction BlendLineFunc) {
    if (RectIsEmpty(SrcRec) || RectIsEmpty(DstRec)) return false;
    TRect S = Intersected(SrcRec, Src->Bounds());
    const double ScaleX = SideScale(RectWidth(DstRec), RectWidth(SrcRec));
    const double ScaleY = SideScale(RectHeight(DstRec), RectHeight(SrcRec));
    if (!SameRect(S, SrcRec)) {
        if (RectIsEmpty(S)) return false;
        ScaleRectSize(DstRec, double(RectWidth(S)) / RectWidth(SrcRec), double(RectHeight(S)) / RectHeight(SrcRec));
        OffsetBy(DstRec, int32_t(Round((S.left - SrcRec.left) * ScaleX)), int32_t(Round((S.top - SrcRec.top) * ScaleY)));
    }
    if (ScaleX != 1.0 || ScaleY != 1.0) {
        TRaster32 Scaled;
        Scaled.AssignSettings(Src);
        Src->ScaleTo(&Scaled, ScaleX, ScaleY);
        // The region asked for, in the scaled image's coordinates.
        const TRect ScaledS = {int32_t(Round(S.left * ScaleX)), int32_t(Round(S.top * ScaleY)),
                               int32_t(Round(S.right * ScaleX)), int32_t(Round(S.bottom * ScaleY))};
        return CopyBlendCore(&Scaled, ScaledS, DstRec, BlendFunc, BlendLineFunc);
    }
    const TRect D = Intersected(DstRec, Bounds());
    if (RectIsEmpty(D)) return false;
    if (!SameRect(D, DstRec)) {
        ScaleRectSize(S, double(RectWidth(D)) / RectWidth(DstRec), double(RectHeight(D)) / RectHeight(DstRec));
        OffsetBy(S, D.left - DstRec.left, D.top - DstRec.top);
    }
    if (Src == this && Overlap(S, D)) {
        TRaster32 Copied(this, S);
        return CopyBlendCore(&Copied, Copied.Bounds(), D, BlendFunc, BlendLineFunc);
    }
    if (BlendLineFunc)
        CopyRowsBlended(Src, S, D, BlendLineFunc);
    else
        CopyPixelsBlended(Src, S, D, BlendFunc);
    NotifyChange();
    return true;
}

void TRaster32::CopyPixelsBlended(const TRaster32* Src, const TRect& S, const TRect& D, TBlendFunction BlendFunc) {
    const int32_t W = std::min(RectWidth(S), RectWidth(D)), H = std::min(RectHeight(S), RectHeight(D));
    if (W <= 0 || H <= 0) return;
    const TColor32* From = Src->fPixels.data() + size_t(S.top) * Src->fWidth + S.left;
    TColor32* To = fPixels.data() + size_t(D.top) * fWidth + D.left;
    if (!BlendFunc && W == fWidth && W == Src->fWidth) {
        std::memmove(To, From, size_t(W) * H * sizeof(TColor32));
        return;
    }
    for (int32_t Y = 0; Y < H; ++Y, From += Src->fWidth, To += fWidth) {
        if (!BlendFunc) {
            std::memmove(To, From, size_t(W) * sizeof(TColor32));
            continue;
        }
        for (int32_t X = 0; X < W; ++X) To[X] = BlendFunc(To[X], From[X]);
    }
}

void TRaster32::CopyRowsBlended(const TRaster32* Src, const TRect& S, const TRect& D,
                                TBlendLineFunction BlendLineFunc) {
    const int32_t W = std::min(RectWidth(S), RectWidth(D)), H = std::min(RectHeight(S), RectHeight(D));
    if (W <= 0 || H <= 0) return;
    const TColor32* From = Src->fPixels.data() + size_t(S.top) * Src->fWidth + S.left;
    TColor32* To = fPixels.data() + size_t(D.top) * fWidth + D.left;
    if (W == fWidth && W == Src->fWidth) {
        BlendLineFunc(To, From, W * H);
        return;
    }
    for (int32_t Y = 0; Y < H; ++Y, From += Src->fWidth, To += fWidth) BlendLineFunc(To, From, W);
}

TArrayOfColor32 TRaster32::ExtractRectPixels(const TRect& Rec) const {
    int32_t W = RectWidth(Rec), H = RectHeight(Rec);
    if (W <= 0 || H <= 0) return {};
    const int64_t Count = CheckedPixelCount(W, H);
    const TRect C = Intersected(Rec, Bounds());
    if (RectIsEmpty(C)) return TArrayOfColor32(size_t(Count), 0);
    if (SameRect(C, Rec)) {
        TArrayOfColor32 Result(static_cast<size_t>(Count));
        for (int32_t Y = 0; Y < H; ++Y)
            std::copy_n(fPixels.data() + size_t(Rec.top + Y) * fWidth + Rec.left, W, Result.data() + size_t(Y) * W);
        return Result;
    }
    TArrayOfColor32 Result(size_t(Count), 0);
    const int32_t Cw = RectWidth(C), Column = C.left - Rec.left;
    for (int32_t Y = C.top; Y < C.bottom; ++Y)
        std::copy_n(fPixels.data() + size_t(Y) * fWidth + C.left, Cw,
                    Result.data() + size_t(Y - Rec.top) * W + Column);
    return Result;
}

bool TRaster32::RectIsTranslucent(const TRect& Rec) const {
    TRect R;
    if (!ClipToBounds(Rec, R)) return true;
    for (int32_t Y = R.top; Y < R.bottom; ++Y) {
        const TColor32* Row = fPixels.data() + size_t(Y) * fWidth;
        if (std::any_of(Row + R.left, Row + R.right, [](TColor32 Pixel) { return AlphaOf(Pixel) < 254; }))
            return true;
    }
    return false;
}
