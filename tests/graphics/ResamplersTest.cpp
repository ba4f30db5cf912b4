// The resampler registry, the four resamplers, the box filter and resizing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "graphics/Resamplers.h"
#include "graphics/Transform.h"
#include "graphics/VectorLanes.h"
#include "tests/graphics/Pixels32.h"
#include "VectorWidths.h"

namespace {


TEST(ResamplerRegistry, FourResamplersWithBilinearTheDefault) {
    EXPECT_EQ(NearestResamplerId, 1);
    EXPECT_EQ(BilinearResamplerId, 2);
    EXPECT_EQ(BicubicResamplerId, 3);
    EXPECT_EQ(WeightedBilinearResamplerId, 4);
    EXPECT_EQ(DefaultResampler, BilinearResamplerId);
    EXPECT_EQ(TRaster32().Resampler(), BilinearResamplerId);
    ASSERT_NE(ResamplerList, nullptr);
    const wchar_t* Names[] = {L"NearestNeighbor", L"Bilinear", L"HermiteBicubic", L"WeightedBilinear"};
    const TResamplerFunction Funcs[] = {ResampleNearest, ResampleBilinear, ResampleHermiteBicubic,
                                        ResampleWeightedBilinear};
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ((*ResamplerList)[I]->name, Names[I]);
        EXPECT_EQ(GetResampler(I + 1), Funcs[I]);
    }
    EXPECT_EQ(GetResampler(0), nullptr);
    EXPECT_EQ(GetResampler(5), nullptr);
}

TEST(ResamplerTables, WeightsAtTheirEnds) {
    EXPECT_EQ(SineWeights[0], 0);
    EXPECT_EQ(SineWeights[7], 0);
    EXPECT_EQ(SineWeights[128], 128);
    EXPECT_EQ(SineWeights[249], 255);
    EXPECT_DOUBLE_EQ(LinearWeights[255], 1);
    EXPECT_DOUBLE_EQ(CubeWeights[255], 1);
    EXPECT_DOUBLE_EQ(SquareWeights[51], 0.04);
}

TEST(Resamplers, NearestRoundsHalfToEvenAndIsTransparentOutside) {
    TRaster32 Image = Ramp(4, 2);
    struct Case {
        double X, Y;
        TColor32 Expected;
    } Cases[] = {
        {-0.4, 0, Image.Pixels()[0]}, {-0.6, 0, 0}, {2.5, 0, Image.Pixels()[2]}, {3.5, 0, 0}, {0, 1.4, Image.Pixels()[4]},
    };
    for (const Case& C : Cases) EXPECT_EQ(ResampleNearest(&Image, C.X, C.Y), C.Expected) << C.X << ", " << C.Y;
}

TEST(Resamplers, BilinearKeepsTheEdgeHalfAPixelOutThenFades) {
    TRaster32 Image = Ramp(4, 4);
    EXPECT_EQ(ResampleBilinear(&Image, -0.25, 0), Image.Pixels()[0]);
    EXPECT_EQ(ResampleBilinear(&Image, 2, 3), Image.Pixels()[3 * 4 + 2]);
    const TColor32 Faded = ResampleBilinear(&Image, -0.75, 0);
    EXPECT_EQ(Faded & 0x00FFFFFF, Image.Pixels()[0] & 0x00FFFFFF);
    EXPECT_NEAR(int(Faded >> 24), 64, 1);
    // Halfway between two columns.
    TRaster32 Pair(TArrayOfColor32{Red, Blue}, 2, 1);
    EXPECT_EQ(ResampleBilinear(&Pair, 0.5, 0), 0xFF800080u);
}

// Left of and above the image the weights pass 255: they count as 255
// (the sanitizers watch the table).
TEST(Resamplers, WeightedBilinearWeightsBeyondTheTable) {
    TRaster32 Image(TArrayOfColor32(9, 0xFF336699), 3, 3);
    struct Case {
        double X, Y;
        TColor32 Expected;
    } Cases[] = {{-5, -4, 0x80336699}, {-3, -3, 0x80336699}, {-1, -1, 0}, {1, 1, 0xFF336699}};
    for (const Case& C : Cases) EXPECT_EQ(ResampleWeightedBilinear(&Image, C.X, C.Y), C.Expected) << C.X << ", " << C.Y;
}

TEST(Resamplers, HermiteControlColoursPerMode) {
    const TColor32 C[4] = {Red, Green, Blue, White};
    struct Case {
        Byte T;
        int32_t Mode;
        TColor32 Expected;
    } Cases[] = {
        {0, 0, Green},         {255, 0, Blue},        {90, 2, Red},     {90, 4, Green},
        {0, 3, Red},           {255, 3, Green},       {0, 1, Red & 0x00FFFFFF}, {255, 1, Red},
        {0, 5, Green},         {255, 5, Green & 0x00FFFFFF},
    };
    for (const Case& K : Cases)
        EXPECT_EQ(InterpolateHermite4(C, K.T, K.Mode), K.Expected) << "t " << int(K.T) << " mode " << K.Mode;
    const TColor32 Clear[4] = {Red, 0, 0, Blue};
    EXPECT_EQ(InterpolateHermite4(Clear, 128, 0), 0u);
}

// Sampled everywhere, edges and beyond included, the Hermite sampler stays
// inside the pixels (the sanitizers watch) and gives the corner pixels back.
TEST(Resamplers, HermiteAtTheRightAndBottomEdges) {
    for (const auto& [W, H] : {std::pair{1, 1}, {1, 4}, {4, 1}, {3, 3}, {5, 2}}) {
        TRaster32 Image = Ramp(W, H);
        for (double X = -1.5; X <= W + 1; X += 0.25)
            for (double Y = -1.5; Y <= H + 1; Y += 0.25) ResampleHermiteBicubic(&Image, X, Y);
        EXPECT_EQ(ResampleHermiteBicubic(&Image, W - 1, H - 1), Image.Pixels().back()) << W << " x " << H;
        EXPECT_EQ(ResampleHermiteBicubic(&Image, 0, 0), Image.Pixels().front()) << W << " x " << H;
    }
    // One pixel wide at 0.75: the edge mode fades it by a quarter.
    TRaster32 Single(TArrayOfColor32{Red}, 1, 1);
    const TColor32 Faded = ResampleHermiteBicubic(&Single, 0.75, 0);
    EXPECT_EQ(Faded & 0x00FFFFFF, Red & 0x00FFFFFF);
    EXPECT_LT(Faded >> 24, 255u);
}

// The bilinear and nearest samplers through other pointers, which
// ResampleAffine calls pixel by pixel.
TColor32 BilinearPixelByPixel(TRaster32* Img, double X, double Y) { return ResampleBilinear(Img, X, Y); }
TColor32 NearestPixelByPixel(TRaster32* Img, double X, double Y) { return ResampleNearest(Img, X, Y); }

// Random pixels, a third of them clear or opaque.
TRaster32 RandomPixels(int32_t Width, int32_t Height) {
    std::mt19937 Random(11);
    std::uniform_int_distribution<uint32_t> Color(0, 0xFFFFFFFF), Kind(0, 5);
    TArrayOfColor32 Pixels(size_t(Width) * Height);
    for (TColor32& P : Pixels) {
        const uint32_t K = Kind(Random);
        P = Color(Random);
        if (K == 0) P &= 0x00FFFFFF;
        if (K == 1) P |= 0xFF000000;
    }
    return TRaster32(std::move(Pixels), Width, Height);
}

// ResampleAffine's rows of Sampler (which it takes several target pixels at
// a time) must give every pixel as the sampler gives it alone (PixelByPixel):
// enlarged 16 times (positions exactly halfway between pixels), by 1.002 and
// by a little both ways (every target row with weights of its own), by 51 /
// 50 (rows 51 apart sharing their weights, in bands), rotated,
// skewed, mirrored, shrunk along one side (eight target columns then reach
// past eight source columns), from sources down to a single pixel, with the
// target reaching beyond the source and the bounds on every side.
void ExpectRowsMatchThePixelSampler(TResamplerFunction Sampler, TResamplerFunction PixelByPixel) {
    struct Case {
        const char* Name;
        int32_t W, H;
        void (*Apply)(TMatrixD&);
    } Cases[] = {
        {"16 times", 21, 13, [](TMatrixD& M) { ScaleMatrix(M, 16, 16); }},
        {"by 1.002", 300, 9, [](TMatrixD& M) { ScaleMatrix(M, 1.002, 1.5); }},
        {"by a little both ways", 120, 30, [](TMatrixD& M) { ScaleMatrix(M, 1.002, 1.003); }},
        {"by 51 / 50, rows in bands", 40, 100, [](TMatrixD& M) { ScaleMatrix(M, 1.2, 51.0 / 50); }},
        {"rotated", 40, 30, [](TMatrixD& M) { RotateMatrixAround(M, {20, 15}, 0.5236); }},
        {"skewed", 33, 17, [](TMatrixD& M) { SkewMatrix(M, 0.3, -0.2), TranslateMatrix(M, 0.25, 0.5); }},
        {"mirrored", 19, 11, [](TMatrixD& M) { ScaleMatrix(M, -2.5, 3); }},
        {"scaled and moved", 26, 12, [](TMatrixD& M) { ScaleMatrix(M, 3, 2), TranslateMatrix(M, 0.3, -0.7); }},
        {"shrunk along x", 50, 20, [](TMatrixD& M) { ScaleMatrix(M, 0.3, 2), RotateMatrix(M, 0.1); }},
        {"shrunk along x only", 50, 8, [](TMatrixD& M) { ScaleMatrix(M, 0.3, 2); }},
        {"shrunk a little along x", 60, 10, [](TMatrixD& M) { ScaleMatrix(M, 0.9, 2); }},
        {"two columns", 2, 40, [](TMatrixD& M) { ScaleMatrix(M, 7.5, 1.25); }},
        {"one pixel", 1, 1, [](TMatrixD& M) { ScaleMatrix(M, 20, 20); }},
    };
    for (const Case& C : Cases) {
        TRaster32 Src = RandomPixels(C.W, C.H);
        TMatrixD M = UnitMatrixD;
        C.Apply(M);
        TMatrixD Inverse = M;
        ASSERT_TRUE(InvertMatrix(Inverse)) << C.Name;
        TRect Rect = Src.Bounds();
        TransformRect(M, Rect);
        Rect = {Rect.left - 3, Rect.top - 2, Rect.right + 5, Rect.bottom + 2};
        const TRectD Bounds = {-0.1, -0.2, C.W + 0.1, C.H + 0.3};
        const size_t Count = size_t(Rect.right - Rect.left) * (Rect.bottom - Rect.top);
        TArrayOfColor32 Rows(Count), Pixels(Count);
        ResampleAffine(&Src, PixelByPixel, Inverse, Rect, Bounds, Pixels.data());
        ForEachVectorWidth([&] {
            ResampleAffine(&Src, Sampler, Inverse, Rect, Bounds, Rows.data());
            size_t Different = 0;
            for (size_t I = 0; I < Count; ++I) Different += Rows[I] != Pixels[I];
            EXPECT_EQ(Different, 0u) << C.Name;
        });
        EXPECT_GT(size_t(std::count_if(Pixels.begin(), Pixels.end(), [](TColor32 P) { return P != 0; })), Count / 4)
            << C.Name;
    }
}

TEST(ResampleAffine, BilinearRowsMatchThePixelSampler) {
    ExpectRowsMatchThePixelSampler(ResampleBilinear, BilinearPixelByPixel);
}

TEST(ResampleAffine, NearestRowsMatchThePixelSampler) {
    ExpectRowsMatchThePixelSampler(ResampleNearest, NearestPixelByPixel);
}

// Neighbours whose channels differ by one, with equal alphas, enlarged so
// that samples fall halfway between them: many quotients are exactly a
// whole number and a half, which the eight-pixel groups must round to the
// even one as the sampler does (each alpha, each channel value).
TEST(ResampleAffine, BilinearRoundsHalvesAsThePixelSampler) {
    for (uint32_t Alpha : {255u, 128u, 3u}) {
        TArrayOfColor32 Stripes;
        for (uint32_t Y = 0; Y < 4; ++Y)
            for (uint32_t Value = 0; Value < 255; ++Value) {
                const uint32_t V = Value + (Y & 1);
                Stripes.push_back(Alpha << 24 | V << 16 | (254 - Value) << 8 | V);
            }
        TRaster32 Src(std::move(Stripes), 255, 4);
        for (double Scale : {2.0, 4.0}) {
            TMatrixD Inverse = UnitMatrixD;
            ScaleMatrix(Inverse, 1 / Scale, 1 / Scale);
            const TRect Rect = {0, 0, int32_t(255 * Scale), int32_t(4 * Scale)};
            const size_t Count = size_t(Rect.right) * Rect.bottom;
            TArrayOfColor32 Rows(Count), Pixels(Count);
            const TRectD Bounds = {-1, -1, 256, 5};
            ResampleAffine(&Src, BilinearPixelByPixel, Inverse, Rect, Bounds, Pixels.data());
            ForEachVectorWidth([&] {
                ResampleAffine(&Src, ResampleBilinear, Inverse, Rect, Bounds, Rows.data());
                size_t Different = 0;
                for (size_t I = 0; I < Count; ++I) Different += Rows[I] != Pixels[I];
                EXPECT_EQ(Different, 0u) << "alpha " << Alpha << ", enlarged " << Scale << " times";
            });
        }
    }
}

// Clear pixels that keep a colour, in blocks, among translucent ones:
// enlarged and moved, whole groups of target pixels sample only clear ones
// (an alpha sum of 0), which the groups must give as 0, as the sampler
// does, colour and all; the target reaching past the bounds on both sides.
TEST(ResampleAffine, BilinearGivesNothingWhereEverySampleIsClear) {
    constexpr int32_t W = 24, H = 6;
    TArrayOfColor32 Pixels;
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X) Pixels.push_back(X / 4 % 2 ? 0x80406080u : 0x00FFC0E0u);
    TRaster32 Src(std::move(Pixels), W, H);
    TMatrixD M = UnitMatrixD;
    ScaleMatrix(M, 5, 3), TranslateMatrix(M, 0.4, 0.2);
    TMatrixD Inverse = M;
    ASSERT_TRUE(InvertMatrix(Inverse));
    const TRect Rect = {-7, -2, 5 * W + 9, 3 * H + 2};
    const TRectD Bounds = {-0.3, -0.2, W + 0.4, H + 0.2};
    const size_t Count = size_t(Rect.right - Rect.left) * (Rect.bottom - Rect.top);
    TArrayOfColor32 Rows(Count), Expected(Count);
    ResampleAffine(&Src, BilinearPixelByPixel, Inverse, Rect, Bounds, Expected.data());
    ASSERT_GT(std::count(Expected.begin(), Expected.end(), 0u), std::ptrdiff_t(Count / 4));
    ForEachVectorWidth([&] {
        ResampleAffine(&Src, ResampleBilinear, Inverse, Rect, Bounds, Rows.data());
        size_t Different = 0;
        for (size_t I = 0; I < Count; ++I) Different += Rows[I] != Expected[I];
        EXPECT_EQ(Different, 0u);
    });
}

// For every count below 1024 (four weights sum to 253 to 257) and every
// alpha sum up to 255 x count, the bilinear alpha (alpha sum + count / 2)
// div count as the groups make it in single precision, truncated, must be
// the integer quotient. AlphaOf(Count) gives the function of the alpha sum.
template <class TAlphaOf>
void ExpectIntegerQuotients(TAlphaOf AlphaOf) {
    for (int32_t Count = 1; Count < 1024; ++Count) {
        const auto Alpha = AlphaOf(Count);
        int32_t Wrong = 0, FirstWrong = -1;
        for (int32_t Sum = 0; Sum <= 255 * Count; ++Sum)
            if (int32_t(Alpha(float(Sum))) != (Sum + Count / 2) / Count && Wrong++ == 0) FirstWrong = Sum;
        ASSERT_EQ(Wrong, 0) << "count " << Count << ", first at alpha sum " << FirstWrong;
    }
}

// From terms kept per pixel: the count's reciprocal and a bias.
TEST(ResampleAffine, AlphaFromSinglePrecisionTermsIsTheIntegerQuotient) {
    ExpectIntegerQuotients([](int32_t Count) {
        const float Reciprocal = AlphaReciprocal(float(Count)), Bias = AlphaBias(float(Count / 2), Reciprocal);
        return [=](float Sum) { return AlphaQuotient(Sum, Reciprocal, Bias); };
    });
}

// From the count kept in single precision.
TEST(ResampleAffine, AlphaFromTheCountInSinglePrecisionIsTheIntegerQuotient) {
    ExpectIntegerQuotients([](int32_t Count) { return [C = float(Count)](float Sum) { return AlphaOfCount(Sum, C); }; });
}

TEST(BoxFilter, AveragesBlocksWithTransparentSamplesLoweringAlpha) {
    TArrayOfColor32 Pixels(16, 0);
    Pixels[0] = Red;                          // block (0, 0): one opaque of four
    Pixels[2] = Pixels[3] = Pixels[6] = Pixels[7] = Blue;  // block (1, 0): all blue
    TRaster32 Src(std::move(Pixels), 4, 4), Target;
    DownsampleBox(&Src, &Target, 2, 2);
    ASSERT_EQ(Target.Width(), 2);
    ASSERT_EQ(Target.Height(), 2);
    EXPECT_EQ(Target.Pixels()[0], 0x40FF0000u);
    EXPECT_EQ(Target.Pixels()[1], Blue);
    EXPECT_EQ(Target.Pixels()[2], 0u);
}

TEST(Resize, NearestTakesColumnsByIntegerDivision) {
    TRaster32 Row(TArrayOfColor32{Red, Green, Blue}, 3, 1), Target;
    Target.SetResampler(NearestResamplerId);
    Row.ResizeTo(&Target, 2, 1);
    EXPECT_EQ(Target.Pixels(), TArrayOfColor32({Red, Green}));
    // In place.
    Row.SetResampler(NearestResamplerId);
    Row.ResizeTo(&Row, 6, 1);
    EXPECT_EQ(Row.Pixels(), TArrayOfColor32({Red, Red, Green, Green, Blue, Blue}));
}

// Every pixel of a nearest resize is the source pixel at (X * W / NewW,
// Y * H / NewH): enlarged (rows repeated), by a little (columns copied in
// runs), shrunk; into an empty target and into one that has the size and
// other pixels already, the change announced.
TEST(Resize, NearestPixelsByIntegerDivisionIntoAnyTarget) {
    struct Case {
        int32_t SrcW, SrcH, NewW, NewH;
    } Cases[] = {{16, 16, 256, 256}, {1000, 3, 1002, 5}, {300, 40, 299, 41}, {256, 256, 16, 16}, {7, 9, 50, 4}};
    for (const Case& C : Cases) {
        TArrayOfColor32 Pixels;
        for (int32_t Y = 0; Y < C.SrcH; ++Y)
            for (int32_t X = 0; X < C.SrcW; ++X) Pixels.push_back(0xFF000000 | TColor32(Y) << 12 | TColor32(X));
        TRaster32 Src(std::move(Pixels), C.SrcW, C.SrcH);
        for (const bool SizedAlready : {false, true}) {
            TRaster32 Target;
            if (SizedAlready) Target.SetSize(C.NewW, C.NewH, 0x12345678);
            int Changes = 0;
            Target.OnChange = [&Changes](TObject*) { ++Changes; };
            ResizeNearest(&Src, &Target, C.NewW, C.NewH);
            ASSERT_EQ(Target.Width(), C.NewW);
            ASSERT_EQ(Target.Height(), C.NewH);
            EXPECT_GE(Changes, 1) << C.SrcW << " -> " << C.NewW;
            int Wrong = 0;
            for (int32_t Y = 0; Y < C.NewH; ++Y)
                for (int32_t X = 0; X < C.NewW; ++X)
                    Wrong += Target.Pixels()[size_t(Y) * C.NewW + X] !=
                             Src.Pixels()[size_t(Y * C.SrcH / C.NewH) * C.SrcW + X * C.SrcW / C.NewW];
            EXPECT_EQ(Wrong, 0) << C.SrcW << " x " << C.SrcH << " -> " << C.NewW << " x " << C.NewH
                                << (SizedAlready ? " (sized already)" : "");
        }
    }
}

// The target's resampler decides, and the target always gets the size asked
// for, also within a thousandth of the source's.
TEST(Resize, SizesAskedForAndTheTargetsResampler) {
    struct Case {
        int32_t SrcW, SrcH, NewW, NewH, Resampler;
    } Cases[] = {
        {2000, 2, 2001, 2, 2}, {1000, 3, 1002, 3, 2}, {256, 256, 16, 16, 3}, {16, 16, 256, 256, 4},
        {10, 10, 7, 13, 1},    {1, 1, 5, 3, 3},
    };
    for (const Case& C : Cases) {
        TRaster32 Src = Ramp(C.SrcW, C.SrcH), Target;
        Src.SetResampler(NearestResamplerId);
        Target.SetResampler(C.Resampler);
        int Resizes = 0;
        Target.OnResize = [&Resizes](TObject*) { ++Resizes; };
        Src.ResizeTo(&Target, C.NewW, C.NewH);
        EXPECT_EQ(Target.Width(), C.NewW) << C.SrcW << " -> " << C.NewW;
        EXPECT_EQ(Target.Height(), C.NewH) << C.SrcH << " -> " << C.NewH;
        EXPECT_EQ(Resizes, 1);
    }
    // Bilinear up-scaling mixes neighbours, nearest does not.
    TRaster32 Pair(TArrayOfColor32{Red, Blue}, 2, 1), Smooth, Blocky;
    Blocky.SetResampler(NearestResamplerId);
    Pair.ResizeTo(&Smooth, 8, 1);
    Pair.ResizeTo(&Blocky, 8, 1);
    EXPECT_NE(Smooth.Pixels()[3], Red);
    EXPECT_NE(Smooth.Pixels()[3], Blue);
    EXPECT_EQ(Blocky.Pixels()[3], Red);
}

TEST(Resize, EmptySizesAndEmptySources) {
    TRaster32 Src = Ramp(4, 4), Target(3, 3);
    Src.ResizeTo(&Target, 0, 10);
    EXPECT_TRUE(Target.IsEmpty());
    EXPECT_EQ(Target.Width(), 0);
    TRaster32 Empty;
    Empty.ResizeTo(&Target, 5, 5);
    EXPECT_EQ(Target.Pixels(), TArrayOfColor32(25, 0));
    Src.ScaleTo(&Target, 0.5, 0.5);
    EXPECT_EQ(Target.Width(), 2);
    Src.ScaleTo(&Target, -1, 2);
    EXPECT_EQ(Target.Width(), 2);
}

}  // namespace
