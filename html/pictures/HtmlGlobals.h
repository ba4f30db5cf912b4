// The screen's colours as the picture layer sees them: its depth, classed
// as 4, 8 or 24 bits, and on an 8-bit screen the display palette every
// picture is drawn through. Worked out once, at start-up; the layout of
// the palette and the classing are portable, reading the screen is not.
#pragma once

#include <array>
#include <cstdint>

struct ThtPaletteEntry {
    uint8_t peRed, peGreen, peBlue, peFlags;
};
using ThtPaletteEntries = std::array<ThtPaletteEntry, 256>;

// 4, 8 or 24 from the screen's bits per pixel times its colour planes.
uint8_t ScreenColorBitsOf(uint8_t BitsTimesPlanes);
// The bit or-ed into colours on a screen of ColorBits: palette displays
// match such colours against the realized palette.
int32_t PaletteRelativeBitOf(uint8_t ColorBits);
// Lays the display palette over the system palette's 256 entries: a
// colour cube at 10..224, greys at 225..244, a near-white at 245; the
// system's first and last ten entries stay.
void LayOutDisplayPalette(ThtPaletteEntries& Entries);

// The screen's class, 4, 8 or 24; set at start-up.
extern uint8_t ScreenColorBits;
