#include "html/pictures/HtmlGlobals.h"

#include <cstddef>

uint8_t ScreenColorBits = 24;

uint8_t ScreenColorBitsOf(uint8_t BitsTimesPlanes) {
    if (BitsTimesPlanes <= 4) return 4;
    return BitsTimesPlanes <= 8 ? 8 : 24;
}

int32_t PaletteRelativeBitOf(uint8_t ColorBits) { return ColorBits <= 8 ? 0x02000000 : 0; }

void LayOutDisplayPalette(ThtPaletteEntries& Entries) {
    static constexpr uint8_t Levels[] = {55, 115, 165, 205, 235, 255};
    // Blue outermost, red innermost; the cube's white corner is left out.
    std::size_t I = 10;
    for (uint8_t B : Levels)
        for (uint8_t G : Levels)
            for (uint8_t R : Levels)
                if (I <= 224) Entries[I++] = {R, G, B, 0};
    // The greys between the cube's, without those on its diagonal.
    for (int K = 1; K <= 23; ++K) {
        if (K == 7 || K == 15 || K == 21) continue;
        const auto Grey = static_cast<uint8_t>(5 * K + 130);
        Entries[I++] = {Grey, Grey, Grey, 0};
    }
    Entries[245] = {255, 255, 254, 0};
}
