// Reducing colours: the cube and nearest-entry lookups, serpentine
// Floyd-Steinberg error diffusion, and the octree quantiser's merging.
#include <gtest/gtest.h>

#include <set>

#include "html/pictures/Dither.h"

namespace {

TEST(ColorLookup, TheCubeRoundsEachChannelToStepsOf51) {
    // A channel reaches a step from 3 below it: 48 gives 51 and 252 gives 255, while 47 still
    // gives 0 although 51 is nearer.
    const struct {
        uint8_t In, Out;
    } Cases[] = {{0, 0}, {47, 0}, {48, 51}, {100, 102}, {252, 255}, {255, 255}};
    TNetscapeColorLookup Cube;
    EXPECT_EQ(Cube.Colors(), 216);
    for (const auto& C : Cases) {
        SCOPED_TRACE(int{C.In});
        // The outputs start at 1, a value no case expects, so a Lookup that left them alone would
        // fail.
        uint8_t R = 1, G = 1, B = 1;
        const uint8_t Index = Cube.Lookup(C.In, C.In, C.In, R, G, B);
        EXPECT_EQ(R, C.Out);
        EXPECT_EQ(G, C.Out);
        EXPECT_EQ(B, C.Out);
        // The index is 36 r + 6 g + b with each step from 0 to 5, which for a grey is 43 times its
        // step. An input of 100 gives 102, step 2, index 86.
        EXPECT_EQ(Index, 43 * (C.Out / 51));
    }
    uint8_t R, G, B;
    // Pure red is step 5 in the first place only: 36 * 5 = 180.
    EXPECT_EQ(Cube.Lookup(255, 0, 0, R, G, B), 180);
}

TEST(ColorLookup, TheFirstColourOfACellDecidesForAllOfIt) {
    const std::vector<ThtPaletteEntry> Greys = {{0, 0, 0, 0}, {16, 16, 16, 0}, {200, 0, 0, 0}};
    // The order within Asked is part of each case, since the first question put to a cell settles
    // the later ones. In the second case the entry (9, 9, 9) has claimed its cell beforehand, so
    // both greys around it give index 1.
    const struct {
        const char* Name;
        std::vector<ThtPaletteEntry> Palette;
        std::vector<std::array<uint8_t, 4>> Asked;  // red, green, blue, index
    } Cases[] = {
        // (8, 8, 8) is as far from both greys: the lower index wins, and
        // (15, 15, 15) of the same cell gets it although 16 is nearer.
        {"cell found by search", Greys, {{8, 8, 8, 0}, {15, 15, 15, 0}, {16, 16, 16, 1}, {190, 10, 0, 2}}},
        {"cell of an entry", {{200, 0, 0, 0}, {9, 9, 9, 0}}, {{15, 15, 15, 1}, {8, 8, 8, 1}}},
        {"one colour", {{90, 90, 90, 0}}, {{255, 255, 255, 0}, {0, 0, 0, 0}, {90, 0, 200, 0}}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // One lookup serves all questions of a case; a new one for each would forget the cells
        // already decided.
        TFastColorLookup Lookup(C.Palette);
        EXPECT_EQ(Lookup.Colors(), static_cast<int32_t>(C.Palette.size()));
        for (const auto& A : C.Asked) {
            uint8_t R, G, B;
            const uint8_t Index = Lookup.Lookup(A[0], A[1], A[2], R, G, B);
            EXPECT_EQ(Index, A[3]) << int{A[0]} << ", " << int{A[1]} << ", " << int{A[2]};
            const ThtPaletteEntry& E = C.Palette[Index];
            // The colour handed back must be that of the palette entry and not the colour asked
            // for, because error diffusion works from the difference between the two.
            EXPECT_EQ((std::array<uint8_t, 3>{R, G, B}), (std::array<uint8_t, 3>{E.peRed, E.peGreen, E.peBlue}));
        }
    }
}

// Each row of Width pixels of Grey, serpentine, as the reducer runs them.
std::vector<std::vector<uint8_t>> Dithered(TDitherEngine& Engine, int32_t Width, int32_t Rows, int32_t Grey) {
    // The engine keeps the column itself: Dither moves it on by one, and the row is over when it
    // leaves the range at either end. Storing by column keeps each row in left-to-right order even
    // when it was run from the right.
    std::vector<std::vector<uint8_t>> Out;
    for (int32_t Y = 0; Y < Rows; ++Y) {
        std::vector<uint8_t> Row(static_cast<size_t>(Width));
        for (int32_t X = Engine.Column(); X >= 0 && X < Width; X = Engine.Column()) {
            uint8_t R, G, B;
            Row[static_cast<size_t>(X)] = Engine.Dither(Grey, Grey, Grey, R, G, B);
        }
        Out.push_back(Row);
        // Called after the last row as well, so after an even number of rows the direction is back
        // to 1.
        Engine.NextLine();
    }
    return Out;
}

TEST(FloydSteinberg, AGreyBetweenTwoEntriesBecomesAMixAveragingToIt) {
    const std::vector<ThtPaletteEntry> BlackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    TFastColorLookup Lookup(BlackWhite);
    {
        // Traced by hand: 100 becomes black and passes 7/16 of its error, about 44, to the right.
        // The next pixel is then about 144 and becomes white, passing on about -49. The last is
        // about 51, so black again.
        TFloydSteinbergEngine Engine(3, &Lookup);
        const auto Rows = Dithered(Engine, 3, 2, 100);
        EXPECT_EQ(Rows[0], (std::vector<uint8_t>{0, 1, 0}));
        EXPECT_EQ(Engine.Direction(), 1);  // two rows: back to left to right
    }
    for (const int32_t Grey : {64, 100, 128, 200}) {
        SCOPED_TRACE(Grey);
        TFloydSteinbergEngine Engine(40, &Lookup);
        const auto Rows = Dithered(Engine, 40, 40, Grey);
        double Sum = 0;
        // Index 1 is white, so 255 times the index is the brightness shown. The mean over 40 * 40
        // = 1600 pixels has to come back to the grey put in. The tolerance leaves room for error
        // lost at the edges.
        for (const auto& Row : Rows)
            for (const uint8_t Index : Row) Sum += Index * 255.0;
        EXPECT_NEAR(Sum / 1600.0, Grey, 3.0);
    }
    // The base engine spreads no error, so 100, which is nearer to black than to white, gives
    // index 0 in every pixel.
    TDitherEngine Plain(40, &Lookup);
    const auto Rows = Dithered(Plain, 40, 2, 100);
    EXPECT_EQ(std::set<uint8_t>(Rows[1].begin(), Rows[1].end()), std::set<uint8_t>{0});
}

TEST(FloydSteinberg, RowsAlternateDirection) {
    // A single entry is enough, since only the order of the columns is looked at here.
    const std::vector<ThtPaletteEntry> One = {{0, 0, 0, 0}};
    TFastColorLookup Lookup(One);
    TFloydSteinbergEngine Engine(5, &Lookup);
    std::vector<int32_t> Columns;
    for (int32_t Row = 0; Row < 2; ++Row) {
        // Both bounds are needed: a row run to the right ends at column 5, one run to the left at
        // -1.
        while (Engine.Column() >= 0 && Engine.Column() < 5) {
            Columns.push_back(Engine.Column());
            uint8_t R, G, B;
            Engine.Dither(10, 10, 10, R, G, B);
        }
        Engine.NextLine();
    }
    EXPECT_EQ(Columns, (std::vector<int32_t>{0, 1, 2, 3, 4, 4, 3, 2, 1, 0}));
}

std::vector<std::array<uint8_t, 3>> Quantised(const std::vector<std::array<uint8_t, 3>>& Colors, int32_t MaxColors,
                                              int32_t& Count) {
    // One row of blue, green, red pixels.
    std::vector<uint8_t> Row;
    // Pixels are stored blue first, so each colour is turned round here and back again when the
    // table is read.
    for (const auto& C : Colors) Row.insert(Row.end(), {C[2], C[1], C[0]});
    TColorQuantizer Quantizer(MaxColors, 8);
    EXPECT_TRUE(Quantizer.ProcessImage(static_cast<int32_t>(Colors.size()), 1, [&](int32_t) { return Row.data(); }));
    Count = Quantizer.ColorCount();
    // The number of colours is known only after ProcessImage, so the table is sized from it and
    // not from MaxColors.
    std::vector<ThtRGBQuad> Table(static_cast<size_t>(Count));
    Quantizer.GetColorTable(Table);
    std::vector<std::array<uint8_t, 3>> Out;
    for (const ThtRGBQuad& Q : Table) Out.push_back({Q.rgbRed, Q.rgbGreen, Q.rgbBlue});
    return Out;
}

TEST(Octree, TheNewestNodeOfTheDeepestLevelIsMergedFirst) {
    int32_t Count = 0;
    // Both pairs differ only in the lowest bit of blue, so either could be merged to get from four
    // colours to three. The later pair goes, and its average of 254.5 is cut down to 254.
    const auto Table = Quantised({{0, 0, 0}, {0, 0, 1}, {255, 255, 254}, {255, 255, 255}}, 3, Count);
    EXPECT_EQ(Count, 3);
    EXPECT_EQ(Table, (std::vector<std::array<uint8_t, 3>>{{0, 0, 0}, {0, 0, 1}, {255, 255, 254}}));
}

TEST(Octree, ThreeHundredColoursEndWithinTheLimit) {
    std::vector<std::array<uint8_t, 3>> Colors;
    // All 300 are distinct: red runs from 0 to 255 with green 0, then from 0 to 43 with green 1.
    for (int32_t I = 0; I < 300; ++I)
        Colors.push_back({static_cast<uint8_t>(I & 0xFF), static_cast<uint8_t>(I >> 8), 7});
    int32_t Count = 0;
    const auto Table = Quantised(Colors, 236, Count);
    EXPECT_LE(Count, 236);
    // One merge can remove several colours at once, so the count may land below the limit. This
    // bound only makes sure that it does not collapse.
    EXPECT_GT(Count, 100);
    EXPECT_EQ(Table.size(), static_cast<size_t>(Count));
    Quantised(Colors, 400, Count);
    EXPECT_EQ(Count, 300);  // room for all: nothing merged
}

}  // namespace
