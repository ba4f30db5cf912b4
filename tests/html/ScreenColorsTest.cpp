// The screen's colour class, the palette bit and the display palette's
// layout over the system palette.
#include <gtest/gtest.h>

#include "html/pictures/HtmlGlobals.h"

namespace {

TEST(ScreenColors, TheDepthIsClassedAndPaletteScreensGetTheBit) {
    const struct {
        uint8_t Bits, Class;
        int32_t PaletteBit;
    } Cases[] = {{1, 4, 0x02000000}, {4, 4, 0x02000000}, {8, 8, 0x02000000}, {15, 24, 0},
                 {16, 24, 0},         {24, 24, 0},         {32, 24, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Bits);
        EXPECT_EQ(ScreenColorBitsOf(C.Bits), C.Class);
        EXPECT_EQ(PaletteRelativeBitOf(ScreenColorBitsOf(C.Bits)), C.PaletteBit);
    }
}

TEST(ScreenColors, ThePaletteLaysACubeAndGreysOverTheSystemEntries) {
    ThtPaletteEntries Entries;
    for (size_t I = 0; I < Entries.size(); ++I)
        Entries[I] = {static_cast<uint8_t>(I), 1, 2, 3};  // the system's, told apart by index
    LayOutDisplayPalette(Entries);
    const struct {
        size_t Index;
        ThtPaletteEntry Entry;
    } Cases[] = {
        {0, {0, 1, 2, 3}},            {9, {9, 1, 2, 3}},            // the system's first ten
        {10, {55, 55, 55, 0}},        {11, {115, 55, 55, 0}},       // red moves first
        {16, {55, 115, 55, 0}},       {46, {55, 55, 115, 0}},       // then green, then blue
        {224, {235, 255, 255, 0}},                                  // the cube without its white
        {225, {135, 135, 135, 0}},    {230, {160, 160, 160, 0}},    {231, {170, 170, 170, 0}},
        {238, {210, 210, 210, 0}},    {243, {240, 240, 240, 0}},    {244, {245, 245, 245, 0}},
        {245, {255, 255, 254, 0}},                                  // the near-white
        {246, {246, 1, 2, 3}},        {255, {255, 1, 2, 3}},        // the system's last ten
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Index);
        const ThtPaletteEntry& E = Entries[C.Index];
        EXPECT_EQ(E.peRed, C.Entry.peRed);
        EXPECT_EQ(E.peGreen, C.Entry.peGreen);
        EXPECT_EQ(E.peBlue, C.Entry.peBlue);
        EXPECT_EQ(E.peFlags, C.Entry.peFlags);
    }
}

}  // namespace
