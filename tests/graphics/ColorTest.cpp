// The byte tables, blending, masking, HSL and premultiplication.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "graphics/Raster32.h"
#include "graphics/Resamplers.h"
#include "VectorWidths.h"

namespace {

// Round(Num / Den) with halves to even, in integers.
int RoundRatio(int Num, int Den) {
    // Doubling the remainder compares it with one half without fractions. For 255 / 10 the
    // quotient is 25 and the remainder 5, a tie, and the odd 25 goes up to 26. For 255 / 6 the tie
    // at 42 stays, as 42 is even. Num must not be negative and Den must be above 0.
    const int Quotient = Num / Den, Twice = 2 * (Num % Den);
    if (Twice > Den || (Twice == Den && Quotient % 2 == 1)) return Quotient + 1;
    return Quotient;
}

TEST(BlendTableTest, StatedEntries) {
    struct Case {
        const TByteTable& Table;
        int A, B;
        int Expected;
    } Cases[] = {
        {ByteProductTable, 127, 127, 63}, {ByteProductTable, 0, 200, 0},   {ByteProductTable, 200, 0, 0},
        {ByteProductTable, 255, 77, 77},  {ByteProductTable, 85, 255, 85}, {ByteRatioTable, 1, 6, 42},
        {ByteRatioTable, 1, 2, 128},      {ByteRatioTable, 1, 10, 26},     {ByteRatioTable, 128, 192, 170},
        {ByteRatioTable, 200, 100, 255},  {ByteRatioTable, 7, 7, 255},     {ByteRatioTable, 0, 5, 0},
        {ByteRatioTable, 5, 0, 0},
    };
    // The cases hold references to the tables, so comparing addresses tells which table a failure
    // belongs to.
    for (const Case& C : Cases)
        EXPECT_EQ(C.Table[C.A][C.B], C.Expected)
            << (&C.Table == &ByteProductTable ? "product" : "ratio") << " [" << C.A << "][" << C.B << "]";
}

// Both loops start at 1 because RoundRatio can't divide by 0; the stated entries above cover zero
// operands. A product over 255 can't tie, since 255 is odd, so only the ratios exercise the rule
// for halves. A ratio of 1 or more is held at 255.
TEST(BlendTableTest, EveryEntryIsTheExactRatioRoundedHalfToEven) {
    for (int A = 1; A < 256; ++A)
        for (int B = 1; B < 256; ++B) {
            ASSERT_EQ(ByteProductTable[A][B], RoundRatio(A * B, 255)) << A << " x " << B;
            ASSERT_EQ(ByteRatioTable[A][B], B > A ? RoundRatio(A * 255, B) : 255) << A << " / " << B;
        }
}

TEST(ColorTest, MulBytesAndClampToByte) {
    EXPECT_EQ(MulBytes(127, 127), 63);
    struct Case {
        double Value;
        int Expected;
    } Cases[] = {{-3, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {254.5, 254}, {254.6, 255}, {300, 255}};
    // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2 and 254.5 gives 254.
    // Values outside 0 to 255 stop at the nearer end.
    for (const Case& C : Cases) EXPECT_EQ(ClampToByte(C.Value), C.Expected) << C.Value;
}

TEST(BlendTest, BlendPixelOver) {
    struct Case {
        TColor32 Bg, Fg, Expected;
    } Cases[] = {
        {0x80FF0000, 0x800000FF, 0xC05500AA},  // both half transparent
        {0x80123456, 0x00FFFFFF, 0x80123456},  // a transparent foreground leaves the background
        {0x00123456, 0x80ABCDEF, 0x80ABCDEF},  // over nothing the foreground stands
        {0x00123456, 0x00ABCDEF, 0x00123456}, {0x80123456, 0xFFABCDEF, 0xFFABCDEF},  // an opaque foreground covers
        {0xFF000000, 0x80FFFFFF, 0xFF808080},
    };
    // In the first case the alphas combine to 128 + 128 - 64 = 192 (0xC0). The foreground's share
    // is 128 / 192, or 170 of 255, so blue becomes 0xAA and red keeps the other 85, 0x55.
    for (const Case& C : Cases)
        EXPECT_EQ(BlendPixelOver(C.Bg, C.Fg), C.Expected) << std::hex << C.Bg << " under " << C.Fg;
}

// Every pair of alphas, with random colours and the extreme channels, after
// runs of clear and of opaque sources; in rows of one pixel and of seven
// (blended one by one), of eight, of 45 (groups of 32 and of 8, and the
// rest one by one) and as one row.
TEST(BlendTest, RowBlendMatchesThePixelBlend) {
    // The fixed seed makes a failing pixel come back on the next run.
    std::mt19937 Random(7);
    std::uniform_int_distribution<uint32_t> Rgb(0, 0xFFFFFF), Alpha(0, 255);
    TArrayOfColor32 Dst, Src;
    // 64 clear sources and then 64 opaque ones fill whole groups of 32, so a shortcut for a
    // uniform group gets used as well as the general blend.
    for (uint32_t SourceAlpha : {0u, 255u})
        for (int I = 0; I < 64; ++I) {
            Dst.push_back(Alpha(Random) << 24 | Rgb(Random));
            Src.push_back(SourceAlpha << 24 | Rgb(Random));
        }
    for (uint32_t Da = 0; Da < 256; ++Da)
        for (uint32_t Sa = 0; Sa < 256; ++Sa) {
            Dst.push_back(Da << 24 | Rgb(Random));
            Src.push_back(Sa << 24 | Rgb(Random));
            // The parity of the opposite alpha picks black or white, so all four pairings of
            // extreme colours occur among the alphas.
            Dst.push_back(Da << 24 | (Sa & 1 ? 0xFFFFFF : 0));
            Src.push_back(Sa << 24 | (Da & 1 ? 0 : 0xFFFFFF));
        }
    ForEachVectorWidth([&] {
        for (size_t Length : {size_t(1), size_t(7), size_t(8), size_t(45), size_t(71), Dst.size()}) {
            // The blend overwrites its destination, so each length starts from a new copy and Dst
            // keeps the backgrounds for the comparison.
            TArrayOfColor32 Row = Dst;
            // The last row may be shorter than Length, and std::min keeps the blend inside the
            // arrays.
            for (size_t Start = 0; Start < Row.size(); Start += Length)
                BlendRowOver(Row.data() + Start, Src.data() + Start, int32_t(std::min(Length, Row.size() - Start)));
            for (size_t I = 0; I < Row.size(); ++I)
                ASSERT_EQ(Row[I], BlendPixelOver(Dst[I], Src[I]))
                    << std::hex << Src[I] << " over " << Dst[I] << " in rows of " << std::dec << Length;
        }
    });
}

TEST(MaskTest, MaskPixelByAlpha) {
    // 128 * 128 / 255 is 64.25, which rounds to 0x40; the colour stays. When the alpha reaches 0,
    // as in the next two checks, the whole pixel becomes 0.
    EXPECT_EQ(MaskPixelByAlpha(0x80123456, 0x80FFFFFF), 0x40123456u);
    EXPECT_EQ(MaskPixelByAlpha(0xFF123456, 0x00FFFFFF), 0u);
    EXPECT_EQ(MaskPixelByAlpha(0x01123456, 0x7FFFFFFF), 0u);  // alpha 1 x 127 rounds to 0
}

TEST(MaskTest, RowMasks) {
    struct Case {
        const char* Name;
        TBlendLineFunction Mask;
        TColor32 Dst, Src, Expected;
    } Cases[] = {
        {"alpha: zero pixel", MaskRowByAlpha, 0, 0x80000000, 0},
        {"alpha: transparent destination", MaskRowByAlpha, 0x00FFFFFF, 0x80000000, 0},
        {"alpha: opaque destination", MaskRowByAlpha, 0xFF123456, 0x40ABCDEF, 0x40123456},
        {"alpha: clear source", MaskRowByAlpha, 0x80123456, 0x00FFFFFF, 0},
        {"alpha: opaque source", MaskRowByAlpha, 0x80123456, 0xFF000000, 0x80123456},
        {"alpha: translucent", MaskRowByAlpha, 0x80123456, 0x80000000, 0x40123456},
        {"alpha: to zero", MaskRowByAlpha, 0x01123456, 0x7F000000, 0},
        {"blue", MaskRowByBlue, 0xFF123456, 0x00000080, 0x80123456},
        {"blue: nothing cleared", MaskRowByBlue, 0x80123456, 0xFFFFFF00, 0x00123456},
        {"inverse: opaque source", MaskRowByInverseAlpha, 0xFF123456, 0xFF000000, 0},
        {"inverse: clear source", MaskRowByInverseAlpha, 0x80123456, 0x00FFFFFF, 0x80123456},
        {"inverse: translucent", MaskRowByInverseAlpha, 0xFF123456, 0x80000000, 0x7F123456},
        {"inverse: alpha 1 clears", MaskRowByInverseAlpha, 0x02123456, 0x80000000, 0},
    };
    // The blue mask multiplies by the source's blue byte and keeps the colour even at alpha 0,
    // where the alpha mask clears the pixel. The inverse mask multiplies by 255 minus the source
    // alpha: 255 - 128 gives 0x7F. For alpha 2 that rounds to 1, which the inverse mask also turns
    // into 0.
    for (const Case& C : Cases) {
        // Only one pixel is masked; the second is there to show a write past the count.
        TColor32 Dst[] = {C.Dst, C.Dst};
        const TColor32 Src[] = {C.Src, C.Src};
        C.Mask(Dst, Src, 1);
        EXPECT_EQ(Dst[0], C.Expected) << C.Name;
        EXPECT_EQ(Dst[1], C.Dst) << C.Name << ": beyond the count";
    }
}

TEST(HslTest, ColorToHsl32) {
    struct Case {
        TColor32 Color;
        THsl32 Expected;
    } Cases[] = {
        {0xFFFF0000, {0, 255, 127, 255}},  {0xFF808080, {0, 0, 128, 255}},     {0x400000FF, {170, 255, 127, 64}},
        {0xFFFF8080, {0, 253, 191, 255}},  // lightness above half
        {0xFF00FF00, {85, 255, 127, 255}}, {0xFFFF00FF, {213, 255, 127, 255}}, {0xFF102030, {149, 128, 32, 255}},
    };
    // The full hue circle spans 255. For 0xFF102030 the largest channel is 48 and the smallest 16:
    // lightness is 64 / 2 = 32, saturation 32 / 64 gives 128, and a hue of 210 degrees gives 149.
    // Alpha is carried over unchanged.
    for (const Case& C : Cases) {
        const THsl32 Hsl = ColorToHsl32(C.Color);
        EXPECT_EQ(Hsl, C.Expected) << std::hex << C.Color << std::dec << ": " << int(Hsl.hue) << " " << int(Hsl.sat)
                                   << " " << int(Hsl.lum) << " " << int(Hsl.alpha);
    }
}

TEST(HslTest, Hsl32ToColorAndRoundTrips) {
    struct Case {
        THsl32 Hsl;
        TColor32 Expected;
    } Cases[] = {
        {{0, 255, 127, 255}, 0xFFFE0301},  // pure red comes back close, not exact
        {{85, 255, 127, 255}, 0xFF03FE01},  {{170, 255, 127, 64}, 0x400103FE},  {{0, 0, 128, 255}, 0xFF808080},
        {{100, 255, 127, 255}, 0xFF01FE5C}, {{230, 255, 127, 255}, 0xFFFE0192}, {{43, 255, 127, 255}, 0xFFF7FE01},
        {{213, 255, 127, 255}, 0xFFF701FE}, {{128, 128, 64, 9}, 0x09205E60},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Hsl32ToColor(C.Hsl), C.Expected) << int(C.Hsl.hue) << " " << int(C.Hsl.sat) << " " << int(C.Hsl.lum);
    // Red's lightness of 127.5 is stored as 127, so the way back can't reach 0xFF exactly. A grey
    // has saturation 0 and returns unchanged, with its alpha.
    EXPECT_EQ(Hsl32ToColor(ColorToHsl32(0xFFFF0000)), 0xFFFE0301u);
    EXPECT_EQ(Hsl32ToColor(ColorToHsl32(0x80808080)), 0x80808080u);
}

TEST(PremultiplyTest, PremultiplyPixelRow) {
    const TColor32 Src[] = {0x80FF8040, 0x00FFFFFF, 0xFF123456, 0x01FFFFFF};
    const TColor32 Expected[] = {0x80804020, 0, 0xFF123456, 0x01010101};
    TColor32 Dst[4] = {};
    // Each channel becomes channel * alpha / 255, rounded: at alpha 0x80, 0xFF gives 0x80, 0x80
    // gives 0x40 and 0x40 gives 0x20. Alpha 0 clears the colour as well.
    PremultiplyPixelRow(Src, Dst, 4);
    for (int I = 0; I < 4; ++I) EXPECT_EQ(Dst[I], Expected[I]) << I;

    TColor32 InPlace[] = {0x80FF8040, 0x00FFFFFF, 0xFF123456, 0x01FFFFFF};
    // Source and destination may be the same row, so each pixel has to be read before it is
    // overwritten.
    PremultiplyPixelRow(InPlace, InPlace, 4);
    for (int I = 0; I < 4; ++I) EXPECT_EQ(InPlace[I], Expected[I]) << I;
}

}  // namespace
