// Vectors of pixel lanes for the graphics library's row loops: four lanes
// (SSE2 registers), eight (SSE2 registers in pairs, or AVX2 registers) or
// sixteen (AVX-512). The
// loops are templates over the width, compiled once per instruction set and
// chosen by VectorWidth.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Raster32.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

#if defined(__GNUC__)
// The vectors pass between functions of the row loops only, all inlined:
// their calling convention does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The vector types of Lanes pixels; of eight, D, FHalf and IHalf hold half
// of them (doubles in registers of four), and four lanes a half of those.
template <int Lanes>
struct TLanes;

template <>
struct TLanes<4> {
    typedef uint32_t U __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(16)));
    typedef float F __attribute__((vector_size(16)));
    typedef double D __attribute__((vector_size(16)));
    typedef float FHalf __attribute__((vector_size(8)));
    typedef int32_t IHalf __attribute__((vector_size(8)));
};

template <>
struct TLanes<8> {
    typedef uint32_t U __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(32)));
    typedef float F __attribute__((vector_size(32)));
    typedef uint16_t H __attribute__((vector_size(32)));
    typedef double D __attribute__((vector_size(32)));
    typedef float FHalf __attribute__((vector_size(16)));
    typedef int32_t IHalf __attribute__((vector_size(16)));
};

template <>
struct TLanes<16> {
    typedef uint32_t U __attribute__((vector_size(64)));
    typedef int32_t I __attribute__((vector_size(64)));
    typedef float F __attribute__((vector_size(64)));
    typedef uint16_t H __attribute__((vector_size(64)));
    typedef double D __attribute__((vector_size(64)));
    typedef float FHalf __attribute__((vector_size(32)));
    typedef int32_t IHalf __attribute__((vector_size(32)));
};

// Lanes at each width.
template <TVectorWidth Width>
constexpr int LanesOf = Width == vw512 ? 16 : 8;

// A vector read from or written to memory of any alignment.
template <class V, class T>
inline V LoadLanes(const T* Place) {
    V Value;
    std::memcpy(&Value, Place, sizeof Value);
    return Value;
}
template <class V, class T>
inline void StoreLanes(T* Place, V Value) {
    std::memcpy(Place, &Value, sizeof Value);
}

// The lanes of A and B picked by Index..., as one vector.
template <class V, int... Index>
inline auto PickLanes(V A, V B, std::integer_sequence<int, Index...>) {
    return __builtin_shufflevector(A, B, Index...);
}
// The first or the second half of V's lanes.
template <int Half, int Count, class V>
inline auto HalfOf(V Value) {
    return [&]<int... Index>(std::integer_sequence<int, Index...>) {
        return __builtin_shufflevector(Value, Value, (Index + Half * Count / 2)...);
    }(std::make_integer_sequence<int, Count / 2>());
}
// Two halves joined.
template <int Count, class V>
inline auto JoinHalves(V Low, V High) {
    return PickLanes(Low, High, std::make_integer_sequence<int, Count>());
}

#ifdef __SSE2__
// Eight lanes as the two SSE2 registers that hold them.
struct TSse2Halves {
    __m128i Low, High;
};
#endif

#if GRAPHICS_WIDE_VECTORS
__attribute__((target("avx2"))) inline bool AllZeroAvx2(TLanes<8>::U V) {
    const __m256i T = std::bit_cast<__m256i>(V);
    return _mm256_testz_si256(T, T);
}
__attribute__((target("avx512f"))) inline bool AllZeroAvx512(TLanes<16>::U V) {
    const __m512i T = std::bit_cast<__m512i>(V);
    return _mm512_test_epi32_mask(T, T) == 0;
}
#endif

// Whether every lane is 0.
template <TVectorWidth Width>
inline bool AllZero(typename TLanes<LanesOf<Width>>::U V) {
#if GRAPHICS_WIDE_VECTORS
    if constexpr (Width == vw512) return AllZeroAvx512(V);
    if constexpr (Width == vw256) return AllZeroAvx2(V);
#endif
    if constexpr (Width == vw128) {
#ifdef __SSE2__
        const auto Halves = std::bit_cast<TSse2Halves>(V);
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(Halves.Low, Halves.High), _mm_setzero_si128())) ==
               0xFFFF;
#else
        uint32_t Any = 0;
        for (int L = 0; L < 8; ++L) Any |= V[L];
        return Any == 0;
#endif
    }
}

// The bilinear alpha (AlphaSum + Count / 2) div Count in single precision,
// for float lanes as for one float: AlphaSum x the count's reciprocal plus a
// bias (Count / 2 x the reciprocal, plus AlphaMargin), truncated. For a
// count below 1024 the exact quotient's fraction is 0 or lies at least
// 1/1024 from both 0 and 1; the single-precision result stays within 1e-4
// of the exact quotient below 256, so the margin of 1/4096 lifts a whole
// quotient clear of the truncation without carrying any other past a whole
// number.
constexpr float AlphaMargin = 1.0f / 4096;
template <class F>
[[gnu::always_inline]] inline F AlphaReciprocal(F Count) {
    return 1.0f / Count;
}
// Of Count / 2 (the integer half) and AlphaReciprocal(Count).
template <class F>
[[gnu::always_inline]] inline F AlphaBias(F HalfCount, F Reciprocal) {
    return HalfCount * Reciprocal + AlphaMargin;
}
// Truncated, the alpha.
template <class F>
[[gnu::always_inline]] inline F AlphaQuotient(F AlphaSum, F Reciprocal, F Bias) {
    return AlphaSum * Reciprocal + Bias;
}
// The same alpha from the count itself, where its terms are not kept:
// AlphaSum + Count x 0.5 is exact, and divided by Count, a quotient that is
// not a whole number lies at least 1 / (2 x Count) below the next one, far
// beyond the single-precision quotient's error below 256. Truncated, the
// alpha.
template <class F>
[[gnu::always_inline]] inline F AlphaOfCount(F AlphaSum, F Count) {
    return (AlphaSum + Count * 0.5f) / Count;
}
