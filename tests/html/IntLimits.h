// The bounds of a 32-bit integer, where values saturate or stand for "none".
#pragma once

#include <cstdint>
#include <limits>

inline constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
inline constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
