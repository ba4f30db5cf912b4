// Lengths as layout reads them from a page: whatever a page asks for is
// held within a million pixels, and the sums layout makes of such lengths
// saturate at the 32-bit limits instead of wrapping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "html/css/Properties.h"

constexpr int32_t MaxPageLength = 1000000;

// Value held within +-MaxPageLength; the markers for "auto" and "unset"
// pass unchanged.
constexpr int32_t ClampPageLength(int32_t Value) {
    if (Value == AutoSentinel || Value == UnsetSentinel) return Value;
    return std::clamp(Value, -MaxPageLength, MaxPageLength);
}

constexpr int32_t Saturated(int64_t Value) {
    return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
constexpr int32_t SatAdd(int32_t A, int32_t B) { return Saturated(int64_t{A} + B); }
constexpr int32_t SatSub(int32_t A, int32_t B) { return Saturated(int64_t{A} - B); }
