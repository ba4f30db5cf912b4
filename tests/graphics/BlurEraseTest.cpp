// The fast Gaussian blur (box sizes, box passes, the blur of a rectangle)
// and erasing outside a rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "graphics/Extra.h"
#include "graphics/Transform.h"
#include "tests/graphics/Pixels32.h"
#include "tests/graphics/VectorWidths.h"

namespace {

constexpr TColor32 Opaque = 0xFF336699;

TArrayOfColor32 RandomPixels(size_t Count, std::mt19937& Random) {
    // Few distinct values, so that runs of equal pixels and transparent
    // pixels of several colours both occur.
    const TColor32 Palette[] = {0, 0x00FFFFFF, 0xFF000000, 0xFFFF0000, 0x8000FF00, 0x400000FF, 0xFFFFFFFF, 0x01ABCDEF};
    std::uniform_int_distribution<size_t> Pick(0, std::size(Palette) - 1);
    TArrayOfColor32 Pixels(Count);
    for (TColor32& Pixel : Pixels) Pixel = Palette[Pick(Random)];
    return Pixels;
}

TEST(BlurTest, GaussBoxSizesExamples) {
    const struct Case {
        int32_t StdDev, N;
        TArrayOfInteger Expected;
    } Cases[] = {
        {0, 1, {1}},       {1, 1, {2}},       {1, 3, {1, 1, 1}}, {2, 3, {2, 2, 2}},
        {5, 3, {5, 5, 5}}, {0, 3, {0, 1, 1}}, {0, 0, {}},        {3, -1, {}},
    };
    for (const Case& C : Cases) EXPECT_EQ(GaussBoxSizes(C.StdDev, C.N), C.Expected) << C.StdDev << ", " << C.N;
    // Beyond a million pixels a deviation is taken as a million.
    EXPECT_EQ(GaussBoxSizes(2147483647, 3), GaussBoxSizes(1 << 20, 3));
}

// The box average of one output: 2r + 1 samples, those before the line's
// start repeating its first pixel, those beyond its end transparent, except
// the ones a short line takes in while its window fills (indices r .. 2r),
// which repeat its last pixel.
TColor32 ExpectedBox(const TArrayOfColor32& Line, int32_t At, int32_t Radius) {
    const int32_t Length = int32_t(Line.size());
    TColorAccumulator Sums;
    for (int32_t J = At - Radius; J <= At + Radius; ++J) {
        if (J < 0)
            Sums.Add(Line.front(), 1);
        else if (J < Length)
            Sums.Add(Line[size_t(J)], 1);
        else if (J >= Radius && J <= 2 * Radius)
            Sums.Add(Line.back(), 1);
        else
            Sums.AddWeight(1);
    }
    return Sums.GetColor();
}

TEST(BlurTest, BoxPassesAverageTheirWindowAlongRowsAndColumns) {
    std::mt19937 Random(7);
    for (int32_t Length = 1; Length <= 14; ++Length)
        for (int32_t Radius = 0; Radius <= 8; ++Radius) {
            SCOPED_TRACE(testing::Message() << "length " << Length << ", radius " << Radius);
            constexpr int32_t Lines = 3;
            const TArrayOfColor32 Rows = RandomPixels(size_t(Length) * Lines, Random);
            TArrayOfColor32 ByRows(Rows.size()), ByColumns(Rows.size());
            BoxBlurRows(Rows.data(), ByRows.data(), Length, Lines, Radius);
            // The same lines standing as columns of a Lines x Length buffer.
            TArrayOfColor32 Columns(Rows.size());
            for (int32_t L = 0; L < Lines; ++L)
                for (int32_t I = 0; I < Length; ++I) Columns[size_t(I) * Lines + L] = Rows[size_t(L) * Length + I];
            BoxBlurColumns(Columns.data(), ByColumns.data(), Lines, Length, Radius);
            for (int32_t L = 0; L < Lines; ++L) {
                const TArrayOfColor32 Line(Rows.begin() + L * Length, Rows.begin() + (L + 1) * Length);
                for (int32_t I = 0; I < Length; ++I) {
                    const TColor32 Expected = ExpectedBox(Line, I, Radius);
                    ASSERT_EQ(ByRows[size_t(L) * Length + I], Expected) << "row " << L << ", pixel " << I;
                    ASSERT_EQ(ByColumns[size_t(I) * Lines + L], Expected) << "column " << L << ", pixel " << I;
                }
            }
        }
}

// The weights of the box passes GaussBoxSizes gives, applied one after
// another: their boxes convolved.
std::vector<double> BoxPassWeights(int32_t StdDev, int32_t Repeats) {
    std::vector<double> Weights = {1};
    for (int32_t Radius : GaussBoxSizes(StdDev, Repeats + 1)) {
        std::vector<double> Wider(Weights.size() + 2 * size_t(Radius), 0.0);
        for (size_t I = 0; I < Weights.size(); ++I)
            for (size_t K = 0; K <= 2 * size_t(Radius); ++K) Wider[I + K] += Weights[I] / (2 * Radius + 1);
        Weights = std::move(Wider);
    }
    return Weights;
}

// The blur of Rect as one convolution of premultiplied colour in doubles:
// samples before a line's start repeat its first pixel, those beyond its end
// are transparent. Straight colour, rounded, row by row.
TArrayOfColor32 ExpectedKernelBlur(const TRaster32& Image, const TRect& Rect, int32_t StdDevX, int32_t StdDevY,
                                   int32_t Repeats) {
    const std::vector<double> Wx = BoxPassWeights(StdDevX, Repeats), Wy = BoxPassWeights(StdDevY, Repeats);
    const int32_t Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
    const int32_t Rx = int32_t(Wx.size() / 2), Ry = int32_t(Wy.size() / 2);
    const auto Sample = [&](int32_t X, int32_t Y, int Channel) {
        if (X >= Width || Y >= Height) return 0.0;
        const TARGB P =
            TARGB::Of(Image.Pixels()[size_t(Rect.top + std::max(Y, 0)) * Image.Width() + Rect.left + std::max(X, 0)]);
        const double Values[] = {double(P.B), double(P.G), double(P.R), 255.0};
        return Values[Channel] * P.A;
    };
    TArrayOfColor32 Result;
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X) {
            double Sums[4] = {};
            for (size_t J = 0; J < Wy.size(); ++J)
                for (size_t I = 0; I < Wx.size(); ++I)
                    for (int C = 0; C < 4; ++C)
                        Sums[C] += Wy[J] * Wx[I] * Sample(X + int32_t(I) - Rx, Y + int32_t(J) - Ry, C);
            const auto Channel = [&](int C) {
                return Byte(Sums[3] > 0 ? std::lround(std::min(255.0, Sums[C] * 255 / Sums[3])) : 0);
            };
            Result.push_back(
                Sums[3] > 0 ? TARGB{Channel(0), Channel(1), Channel(2), Byte(std::lround(Sums[3] / 255))}.Color() : 0);
        }
    return Result;
}

TEST(BlurTest, ShortDeviationsWeighByTheBoxPassesInOneKernel) {
    const struct Case {
        int32_t Width, Height;
        TRect Rect;
        int32_t StdDevX, StdDevY, Repeats;
    } Cases[] = {
        {17, 13, {0, 0, 17, 13}, 1, 1, 2},    // rows not a whole number of vectors
        {30, 25, {3, 2, 26, 24}, 4, 4, 2},    // a rectangle inside the image
        {9, 40, {0, 0, 9, 40}, 4, 1, 1},      // kernels wider than the rows
        {20, 20, {0, 0, 20, 20}, 0, 3, 2},    // no horizontal deviation
        {400, 7, {0, 0, 400, 7}, 16, 1, 2},   // rows wider than a strip of a long kernel
        {2500, 3, {0, 0, 2500, 3}, 1, 1, 2},  // rows wider than a strip of a short one
    };
    std::mt19937 Random(13);
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << " x " << C.Height << ", deviations " << C.StdDevX << ", "
                                        << C.StdDevY << ", repeats " << C.Repeats);
        const TRaster32 Source(RandomPixels(size_t(C.Width) * C.Height, Random), C.Width, C.Height);
        const TArrayOfColor32 Expected = ExpectedKernelBlur(Source, C.Rect, C.StdDevX, C.StdDevY, C.Repeats);
        ForEachVectorWidth([&] {
            TRaster32 Image(TArrayOfColor32(Source.Pixels()), C.Width, C.Height);
            BlurGaussianFast(&Image, C.Rect, C.StdDevX, C.StdDevY, C.Repeats);
            size_t I = 0;
            for (int32_t Y = C.Rect.top; Y < C.Rect.bottom; ++Y)
                for (int32_t X = C.Rect.left; X < C.Rect.right; ++X, ++I) {
                    const TARGB Got = TARGB::Of(Image.GetPixelRow(Y)[X]), Want = TARGB::Of(Expected[I]);
                    // Single precision may round a half the other way.
                    for (auto Channel : {&TARGB::B, &TARGB::G, &TARGB::R, &TARGB::A})
                        ASSERT_LE(std::abs(int(Got.*Channel) - int(Want.*Channel)), 1)
                            << std::hex << Image.GetPixelRow(Y)[X] << " for " << Expected[I] << std::dec << " at " << X
                            << ", " << Y;
                }
        });
    }
}

TEST(BlurTest, UniformOpaqueAreaHeldExceptAtRightAndBottomEnds) {
    TRaster32 Image(40, 30);
    Image.Clear(Opaque);
    BlurGaussianFastUniform(&Image, Image.Bounds(), 3, 2);
    // Three passes of radius 3 or less reach at most 9 pixels from the ends.
    for (int32_t Y = 0; Y < 30; ++Y)
        for (int32_t X = 0; X < 40; ++X) {
            const TColor32 Pixel = Image.GetPixelRow(Y)[X];
            EXPECT_EQ(Pixel & 0xFFFFFF, Opaque & 0xFFFFFF) << X << ", " << Y;
            if (X < 40 - 9 && Y < 30 - 9) {
                EXPECT_EQ(Pixel, Opaque) << X << ", " << Y;
            }
        }
    EXPECT_LT(Image.GetPixelRow(29)[39] >> 24, 128u);
    EXPECT_LT(Image.GetPixelRow(5)[39] >> 24, 255u);
    EXPECT_LT(Image.GetPixelRow(29)[5] >> 24, 255u);
}

TEST(BlurTest, TransparentNeighboursLowerAlphaButNeverDarken) {
    TRaster32 Image(21, 21);
    Image.GetPixelRow(10)[10] = Red;
    BlurGaussianFastUniform(&Image, Image.Bounds(), 2, 2);
    int32_t Coloured = 0;
    for (TColor32 Pixel : Image.Pixels()) {
        if (Pixel == 0) continue;
        ++Coloured;
        EXPECT_EQ(Pixel & 0xFFFFFF, Red & 0xFFFFFF);
        EXPECT_LT(Pixel >> 24, 255u);
    }
    EXPECT_GT(Coloured, 9);
    EXPECT_GT(Image.GetPixelRow(10)[10] >> 24, 0u);
}

TEST(BlurTest, BlursOnlyTheRectangleWithOneChangeNotice) {
    std::mt19937 Random(3);
    TRaster32 Image(RandomPixels(30 * 20, Random), 30, 20);
    const TArrayOfColor32 Before = Image.Pixels();
    int32_t Changes = 0;
    Image.OnChange = [&Changes](TObject*) { ++Changes; };
    const TRect Rect = {5, 4, 25, 16};
    BlurGaussianFastUniform(&Image, Rect, 2, 1);
    EXPECT_EQ(Changes, 1);
    int32_t ChangedInside = 0;
    for (int32_t Y = 0; Y < 20; ++Y)
        for (int32_t X = 0; X < 30; ++X) {
            const bool Inside = X >= Rect.left && X < Rect.right && Y >= Rect.top && Y < Rect.bottom;
            const size_t I = size_t(Y) * 30 + X;
            if (!Inside)
                EXPECT_EQ(Image.Pixels()[I], Before[I]) << X << ", " << Y;
            else
                ChangedInside += Image.Pixels()[I] != Before[I];
        }
    EXPECT_GT(ChangedInside, 100);
}

TEST(BlurTest, DegenerateInputLeavesTheImage) {
    std::mt19937 Random(5);
    const TArrayOfColor32 Pixels = RandomPixels(10 * 10, Random);
    const struct Case {
        TRect Rect;
        int32_t StdDevX, StdDevY, Repeats;
    } Cases[] = {
        {{0, 0, 10, 1}, 3, 3, 2},     // one pixel high
        {{4, 0, 5, 10}, 3, 3, 2},     // one pixel wide
        {{0, 0, 10, 10}, 0, 0, 2},    // no deviation
        {{20, 20, 30, 30}, 3, 3, 2},  // outside the image
        {{0, 0, 10, 10}, 3, 3, -1},   // no pass
    };
    for (const Case& C : Cases) {
        TRaster32 Image(TArrayOfColor32(Pixels), 10, 10);
        BlurGaussianFast(&Image, C.Rect, C.StdDevX, C.StdDevY, C.Repeats);
        EXPECT_EQ(Image.Pixels(), Pixels) << C.Rect.left << ", " << C.Rect.top << ", " << C.Repeats;
    }
    BlurGaussianFast(nullptr, {0, 0, 10, 10}, 3, 3, 2);
}

TEST(BlurTest, ZeroHorizontalDeviationStillBlursRowsByOne) {
    TRaster32 Image(30, 30);
    for (int32_t Y = 0; Y < 30; ++Y) Image.GetPixelRow(Y)[10] = Red;
    BlurGaussianFast(&Image, Image.Bounds(), 0, 4, 2);
    // Radii 0, 1, 1: two passes of radius 1 reach two columns each way.
    const PColor32 Row = Image.GetPixelRow(5);
    EXPECT_GT(Row[12] >> 24, 0u);
    EXPECT_EQ(Row[13], 0u);
    EXPECT_EQ(Row[7], 0u);
}

TEST(EraseOutsideTest, RectClearsOuterOutsideInnerOnly) {
    const TRect Outer = {2, 3, 18, 14};
    const TRect Inners[] = {
        {5, 6, 12, 10},    // inside
        {-4, 8, 9, 40},    // reaching beyond Outer and the image
        {30, 30, 40, 40},  // wholly outside Outer
        {25, 5, 40, 10},   // right of Outer
        {-10, 5, -5, 10},  // left of Outer
        {12, 10, 5, 6},    // reversed
    };
    for (const TRect& Inner : Inners) {
        SCOPED_TRACE(testing::Message() << Inner.left << ", " << Inner.top << ", " << Inner.right << ", "
                                        << Inner.bottom);
        TRaster32 Image(20, 16);
        Image.Clear(Opaque);
        EraseOutsideRect(&Image, Inner, Outer);
        const auto In = [](const TRect& R, int32_t X, int32_t Y) {
            return X >= R.left && X < R.right && Y >= R.top && Y < R.bottom;
        };
        for (int32_t Y = 0; Y < 16; ++Y)
            for (int32_t X = 0; X < 20; ++X)
                EXPECT_EQ(Image.GetPixelRow(Y)[X], In(Outer, X, Y) && !In(Inner, X, Y) ? 0 : Opaque) << X << ", " << Y;
    }
}

TEST(EraseOutsideTest, RectangleShortcutAndMaskGiveTheSamePixels) {
    std::mt19937 Random(11);
    TArrayOfColor32 Pixels = RandomPixels(24 * 20, Random);
    for (TColor32& Pixel : Pixels) Pixel |= 0xFF000000;
    const TRect Rect = {2, 1, 22, 18};
    const TPathD Box = PathFromLTRB(5, 4, 17, 13);
    // The same box with a fifth point on its top edge, which only the mask
    // renderer takes.
    const TPathD FivePoints = {{5, 4}, {11, 4}, {17, 4}, {17, 13}, {5, 13}};
    const auto Erased = [&](const TPathD& Path, TFillRule FillRule, TCustomRendererCache* Cache) {
        TRaster32 Image(TArrayOfColor32(Pixels), 24, 20);
        EraseOutsidePathsMasked(&Image, {Path}, FillRule, Rect, Cache);
        return Image.Pixels();
    };
    TRaster32 Expected(TArrayOfColor32(Pixels), 24, 20);
    EraseOutsideRect(&Expected, {5, 4, 17, 13}, Rect);
    TCustomRendererCache Cache;
    EXPECT_EQ(Erased(Box, frNonZero, nullptr), Expected.Pixels());
    EXPECT_EQ(Erased(Box, frEvenOdd, &Cache), Expected.Pixels());
    EXPECT_EQ(Erased(FivePoints, frNonZero, nullptr), Expected.Pixels());
    EXPECT_EQ(Erased(FivePoints, frEvenOdd, &Cache), Expected.Pixels());
    EXPECT_EQ(Erased(ReversedPath(Box), frPositive, nullptr), Expected.Pixels());
    EXPECT_EQ(Erased(Box, frNegative, &Cache), Expected.Pixels());
    // Nothing for no paths or no rectangle.
    TRaster32 Image(TArrayOfColor32(Pixels), 24, 20);
    EraseOutsidePathsMasked(&Image, {}, frNonZero, Rect, nullptr);
    EraseOutsidePathsMasked(&Image, {FivePoints}, frNonZero, {10, 10, 10, 20}, nullptr);
    EXPECT_EQ(Image.Pixels(), Pixels);
}

TEST(EraseOutsideTest, RectangleShortcutIgnoresFractionsWhereTheMaskFades) {
    TRaster32 Shortcut(12, 6), Masked(12, 6);
    Shortcut.Clear(Opaque);
    Masked.Clear(Opaque);
    const TPathD Box = PathFromLTRB(2.5, 1, 8.25, 5);
    EraseOutsidePathsMasked(&Shortcut, {Box}, frNonZero, Shortcut.Bounds(), nullptr);
    EraseOutsidePathsMasked(&Masked, {ReversedPath(Box)}, frPositive, Masked.Bounds(), nullptr);
    // Integer bounds 2..9: whole pixels kept.
    EXPECT_EQ(Shortcut.GetPixelRow(3)[2], Opaque);
    EXPECT_EQ(Shortcut.GetPixelRow(3)[8], Opaque);
    EXPECT_EQ(Shortcut.GetPixelRow(3)[9], 0u);
    // Coverage 0.5 and 0.25 fade the edge pixels' alpha.
    EXPECT_EQ(Masked.GetPixelRow(3)[2] >> 24, 159u);
    EXPECT_EQ(Masked.GetPixelRow(3)[8] >> 24, 79u);
    EXPECT_EQ(Masked.GetPixelRow(3)[9], 0u);
    EXPECT_EQ(Masked.GetPixelRow(3)[5], Opaque);
}

}  // namespace
