// The largest picture any decoder makes: a file's header may declare any
// size, and nothing is allocated for one above this.
#pragma once

#include <cstdint>

constexpr int64_t MaxImagePixels = int64_t(1) << 25;

// Both sides at least 1 and their product within MaxImagePixels.
constexpr bool ImageSizeFits(int64_t Width, int64_t Height) {
    return Width >= 1 && Height >= 1 && Width <= MaxImagePixels && Height <= MaxImagePixels &&
           Width * Height <= MaxImagePixels;
}
