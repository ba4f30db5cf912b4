// Gradient renderers: colour ramps and stops, fill styles beyond the ends,
// reversed and degenerate linear gradients, and the radial focus.
#include <gtest/gtest.h>

#include "graphics/Draw.h"
#include "tests/graphics/Pixels32.h"

namespace {


// The pixels of a transparent image filled wholly through Renderer.
struct TFilled {
    TArrayOfColor32 Pixels;
    int32_t Width;

    TColor32 At(int32_t X, int32_t Y) const { return Pixels[size_t(Y) * Width + X]; }
    bool IsBlank() const { return Pixels == TArrayOfColor32(Pixels.size(), 0); }
};

TFilled FillThrough(TCustomRenderer& Renderer, int32_t Width, int32_t Height) {
    TRaster32 Image(Width, Height);
    Rasterize(&Image, {PathFromLTRB(0, 0, Width, Height)}, Image.Bounds(), frNonZero, &Renderer);
    return {Image.Pixels(), Width};
}

TEST(GradientsTest, RampOfTwoGreysStepsOneLevelAtATime) {
    TArrayOfColor32 Ramp;
    MakeColorRamp({{0, Black}, {1, White}}, 256, Ramp);
    ASSERT_EQ(Ramp.size(), 256u);
    for (uint32_t I = 0; I < 256; ++I) ASSERT_EQ(Ramp[I], 0xFF000000 | I << 16 | I << 8 | I) << I;

    // Three stops: the middle colour at the middle entry.
    MakeColorRamp({{0, Black}, {0.5, Red}, {1, White}}, 11, Ramp);
    EXPECT_EQ(Ramp[0], Black);
    EXPECT_EQ(Ramp[5], Red);
    EXPECT_EQ(Ramp[10], White);
    // A ramp of one colour divides no step.
    MakeColorRamp({{0, Black}, {1, White}}, 1, Ramp);
    EXPECT_EQ(Ramp, TArrayOfColor32{Black});
}

TEST(GradientsTest, EntriesPastTheLastStopTakeItsColour) {
    // A step of 1/9 adds up to a little more than 1: the last entry is still white.
    TArrayOfColor32 Ramp;
    MakeColorRamp({{0, Black}, {1, White}}, 10, Ramp);
    EXPECT_EQ(Ramp[8], 0xFFE3E3E3u);
    EXPECT_EQ(Ramp[9], White);
    // A last stop at 0.3 reaches entry 3 of 11; the rest are that stop's colour.
    MakeColorRamp({{0, Black}, {0.3, Red}}, 11, Ramp);
    EXPECT_EQ(Ramp[2], BlendColorsByWeight(Black, Red, 170));
    for (size_t I = 3; I < Ramp.size(); ++I) EXPECT_EQ(Ramp[I], Red) << I;
}

TEST(GradientsTest, BlendByWeightTakesTheOtherColourOverTransparency) {
    EXPECT_EQ(BlendColorsByWeight(Red, 0x000000FF, 51), 0xCCFF0000u);
    EXPECT_EQ(BlendColorsByWeight(0x00FF0000, Blue, 51), 0x330000FFu);
    EXPECT_EQ(BlendColorsByWeight(Red, Blue, 0), Red);
    EXPECT_EQ(BlendColorsByWeight(Red, Blue, 255), Blue);
    EXPECT_EQ(BlendColorsByWeight(Black, White, 128), 0xFF808080u);
}

TEST(GradientsTest, RampMixingChannelsApartKeepsAClearStopsColour) {
    TArrayOfColor32 Ramp;
    MakeColorRamp({{0, Red}, {1, 0x000000FF}}, 3, Ramp, MixChannelsByWeight);
    EXPECT_EQ(Ramp, (TArrayOfColor32{Red, 0x7F7F0080u, 0x000000FFu}));
    EXPECT_EQ(MixChannelsByWeight(0x00FF0000, Blue, 51), 0x33CC0033u);
}

TEST(GradientsTest, FractionMappers) {
    struct Case {
        TBoundsProcD Proc;
        const char* Name;
        double Value;
        int32_t Expected;  // of 9 entries
    } Cases[] = {
        {ClampIndexD, "clamp", -0.5, 0},    {ClampIndexD, "clamp", 0.3125, 2},  // 2.5: a half to even
        {ClampIndexD, "clamp", 0.4375, 4},  {ClampIndexD, "clamp", 1.5, 8},    {MirrorIndexD, "mirror", 0.25, 2},
        {MirrorIndexD, "mirror", 1.25, 6},  {MirrorIndexD, "mirror", 2.25, 2}, {RepeatIndexD, "repeat", 1.25, 2},
        {RepeatIndexD, "repeat", -0.25, 6},
    };
    for (const Case& C : Cases) EXPECT_EQ(C.Proc(C.Value, 9), C.Expected) << C.Name << " " << C.Value;
}

TEST(GradientsTest, ColorStopsInsertInOrder) {
    TLinearGradientRenderer Renderer;
    Renderer.InsertColorStop(0.5, Red);  // no stops yet: nothing
    EXPECT_TRUE(Renderer.GradientColors().empty());
    Renderer.SetParameters({0, 0}, {10, 0}, Black, White);
    Renderer.InsertColorStop(0.5, Red);
    Renderer.InsertColorStop(0.5, Blue);
    Renderer.InsertColorStop(0.25, 0xFF00FF00);
    Renderer.InsertColorStop(0, 0xFF111111);
    Renderer.InsertColorStop(1.5, 0xFF222222);
    const std::vector<std::pair<double, TColor32>> Expected = {
        {0, 0xFF111111}, {0.25, 0xFF00FF00}, {0.5, Red}, {0.5, Blue}, {1, 0xFF222222}};
    ASSERT_EQ(Renderer.GradientColors().size(), Expected.size());
    for (size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(Renderer.GradientColors()[I].offset, Expected[I].first) << I;
        EXPECT_EQ(Renderer.GradientColors()[I].color, Expected[I].second) << I;
    }
}

TEST(GradientsTest, ReversedLinearGradientEqualsTheSwappedOne) {
    for (const bool ThreeStops : {false, true}) {
        SCOPED_TRACE(ThreeStops ? "three stops" : "two stops");
        TLinearGradientRenderer Backward, Forward;
        Backward.SetParameters({100, 0}, {0, 0}, Red, Blue);
        Forward.SetParameters({0, 0}, {100, 0}, Blue, Red);
        if (ThreeStops) {
            Backward.InsertColorStop(0.3, White);
            Forward.InsertColorStop(0.7, White);
        }
        EXPECT_EQ(FillThrough(Backward, 120, 3).Pixels, FillThrough(Forward, 120, 3).Pixels);
    }
    // Steep ones too.
    TLinearGradientRenderer Up, Down;
    Up.SetParameters({5, 90}, {0, 0}, Red, Blue);
    Down.SetParameters({0, 0}, {5, 90}, Blue, Red);
    EXPECT_EQ(FillThrough(Up, 10, 100).Pixels, FillThrough(Down, 10, 100).Pixels);
}

TEST(GradientsTest, FillStylesBeyondTheEnds) {
    // A ramp of ten entries from x = 0 to x = 9.
    TArrayOfColor32 Ramp;
    MakeColorRamp({{0, Black}, {1, White}}, 10, Ramp);
    struct Case {
        TGradientFillStyle Style;
        int32_t At10, At15, At25;  // ramp entries
    } Cases[] = {
        {gfsClamp, 9, 9, 9},
        {gfsRepeat, 0, 5, 5},  // restarts at the start colour
        {gfsMirror, 9, 4, 5},  // runs back, then forward again
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "style " << C.Style);
        TLinearGradientRenderer Renderer;
        Renderer.SetParameters({0, 0}, {10, 0}, Black, White, C.Style);
        const TFilled Image = FillThrough(Renderer, 30, 1);
        EXPECT_EQ(Image.At(0, 0), Black);
        EXPECT_EQ(Image.At(5, 0), Ramp[5]);
        EXPECT_EQ(Image.At(10, 0), Ramp[C.At10]);
        EXPECT_EQ(Image.At(15, 0), Ramp[C.At15]);
        EXPECT_EQ(Image.At(25, 0), Ramp[C.At25]);
    }
}

TEST(GradientsTest, DegenerateLinearGradients) {
    TLinearGradientRenderer Point;
    Point.SetParameters({5, 5}, {5, 5}, Red, Blue);
    TRaster32 Image(10, 10);
    int Changes = 0;
    Image.OnChange = [&Changes](TObject*) { ++Changes; };
    Rasterize(&Image, {PathFromLTRB(0, 0, 10, 10)}, Image.Bounds(), frNonZero, &Point);
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(Image.IsBlank());

    // Shorter than a pixel: still the start colour before and the end colour after.
    TLinearGradientRenderer Short;
    Short.SetParameters({3, 0}, {3.4, 0}, Red, Blue);
    const TFilled Drawn = FillThrough(Short, 8, 1);
    EXPECT_EQ(Drawn.At(0, 0), Red);
    EXPECT_EQ(Drawn.At(7, 0), Blue);

    TLinearGradientRenderer Cleared;
    Cleared.SetParameters({0, 0}, {10, 0}, Red, Blue);
    Cleared.Clear();
    EXPECT_TRUE(FillThrough(Cleared, 4, 4).IsBlank());
}

TEST(GradientsTest, RadialDistanceFromTheFocus) {
    TSvgRadialGradientRenderer Renderer;
    Renderer.SetParameters({0, 0, 100, 100}, {50, 50}, Black, White);
    const TFilled Image = FillThrough(Renderer, 100, 100);
    // Ramp of Ceil(hypot(100, 100)) + 1 = 143 entries; e = distance / radius.
    TArrayOfColor32 Ramp;
    MakeColorRamp({{0, Black}, {1, White}}, 143, Ramp);
    EXPECT_EQ(Image.At(50, 50), Black);
    EXPECT_EQ(Image.At(75, 50), Ramp[71]);  // e = 0.5 along x
    EXPECT_EQ(Image.At(50, 25), Ramp[71]);  // and along y
    EXPECT_EQ(Image.At(60, 50), Ramp[Round(0.2 * 142)]);
    EXPECT_EQ(Image.At(95, 95), White);  // beyond the ellipse: clamped

    TSvgRadialGradientRenderer Repeating;
    Repeating.SetParameters({0, 0, 100, 100}, {50, 50}, Black, White, gfsRepeat);
    const TFilled Repeated = FillThrough(Repeating, 100, 100);
    EXPECT_EQ(Repeated.At(75, 50), Ramp[71]);
    // The corner lies 1.386 radii out: 0.386 into the next repetition.
    EXPECT_EQ(Repeated.At(99, 99), Ramp[54]);

    // An off-centre focus is the gradient's start.
    TSvgRadialGradientRenderer Focused;
    Focused.SetParameters({0, 0, 100, 100}, {20, 50}, Black, White);
    const TFilled FocusImage = FillThrough(Focused, 100, 100);
    EXPECT_EQ(FocusImage.At(20, 50), Black);
    // Halfway from the focus to the right edge (x = 100): e = 0.5.
    EXPECT_EQ(FocusImage.At(60, 50), Ramp[71]);

    TSvgRadialGradientRenderer Empty;
    Empty.SetParameters({10, 10, 10, 50}, {10, 10}, Black, White);
    EXPECT_TRUE(FillThrough(Empty, 20, 20).IsBlank());
}

}  // namespace
