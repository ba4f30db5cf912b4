// The time the GIF animations read in the tests that point GifTickCount
// here, moved by hand.
#pragma once

#include <cstdint>

inline uint32_t GifNow = 0;
