// Renderers: colour blends by coverage, the aliased threshold, masks, tiled
// image brushes, the index mappers and the renderer cache.
#include <gtest/gtest.h>

#include "graphics/Draw.h"
#include "tests/graphics/Pixels32.h"
#include "tests/graphics/VectorWidths.h"

namespace {


// Renders one span of coverage over row 0 of a one-row image of Pixels.
std::vector<TColor32> RenderRow(TCustomRenderer& Renderer, const std::vector<TColor32>& Pixels,
                                const std::vector<Byte>& Coverage) {
    // The span below takes inclusive ends, so Coverage must hold at least one byte and no more
    // entries than Pixels; pixels past its end stay as given.
    TRaster32 Image(TArrayOfColor32(Pixels.begin(), Pixels.end()), int32_t(Pixels.size()), 1);
    // No Rasterize call does the attaching here, so it is done by hand before the span. EXPECT is
    // used because ASSERT macros need a function that returns void.
    EXPECT_TRUE(Renderer.AttachImage(&Image));
    Renderer.RenderSpan(0, int32_t(Coverage.size()) - 1, 0, Coverage.data());
    // The pixels are copied out because Image ends with this call; a renderer used again gets a
    // new image attached by the next call.
    return {Image.Pixels().begin(), Image.Pixels().end()};
}

// Mirroring repeats the last index (10 gives 9, 15 gives 19 - 15 = 4) and starts over after twice
// the count (23 gives 3), but below zero it does not repeat index 0: -1 gives 1. Repeating a
// negative value must still give an index from 0 to Count - 1, so -1 gives 9 and -10 gives 0.
TEST(RenderersTest, IndexMappers) {
    struct Case {
        TBoundsProc Proc;
        const char* Name;
        int32_t Value, Count, Expected;
    } Cases[] = {
        {MirrorIndex, "mirror", -1, 10, 1}, {MirrorIndex, "mirror", 10, 10, 9},  {MirrorIndex, "mirror", 15, 10, 4},
        {MirrorIndex, "mirror", 23, 10, 3}, {MirrorIndex, "mirror", 5, 10, 5},   {RepeatIndex, "repeat", -1, 10, 9},
        {RepeatIndex, "repeat", 23, 10, 3}, {RepeatIndex, "repeat", -10, 10, 0}, {ClampIndex, "clamp", -1, 10, 0},
        {ClampIndex, "clamp", 10, 10, 9},   {ClampIndex, "clamp", 4, 10, 4},
    };
    for (const Case& C : Cases) EXPECT_EQ(C.Proc(C.Value, C.Count), C.Expected) << C.Name << " " << C.Value;
}

TEST(RenderersTest, ColorRendererBlendsByCoverage) {
    const TColor32 Red = 0x80FF0000;
    TColorRenderer Renderer(Red);
    const std::vector<Byte> Coverage = {0, 1, 2, 100, 255};
    const std::vector<TColor32> Row = RenderRow(Renderer, std::vector<TColor32>(5, White), Coverage);
    EXPECT_EQ(Row[0], White);
    EXPECT_EQ(Row[1], White);
    // Coverage scales the colour's own alpha, 0x80 = 128, before the blend. Coverage 0 and 1 leave
    // the pixel as it was and are checked apart above, so the loop starts at 2.
    for (size_t I = 2; I < Coverage.size(); ++I)
        EXPECT_EQ(Row[I], BlendPixelOver(White, WithAlpha(Red, ByteProductTable[128][Coverage[I]]))) << I;

    // A run of one coverage over changing pixels blends each background.
    const std::vector<TColor32> Backgrounds = {White, Black, Black, White, 0x80123456, 0, 0};
    // The backgrounds hold equal neighbours as well as changes, so a blend result carried over to
    // a different background would show up.
    const std::vector<TColor32> Mixed = RenderRow(Renderer, Backgrounds, std::vector<Byte>(Backgrounds.size(), 200));
    for (size_t I = 0; I < Backgrounds.size(); ++I)
        EXPECT_EQ(Mixed[I], BlendPixelOver(Backgrounds[I], WithAlpha(Red, ByteProductTable[128][200]))) << I;

    // Opaque colour at full coverage is stored as it is.
    TColorRenderer Opaque(0xFF102030);
    // The translucent first background must leave no trace, neither in colour nor in alpha.
    EXPECT_EQ(RenderRow(Opaque, {0x40FFFFFF, White}, {255, 255}), (std::vector<TColor32>{0xFF102030, 0xFF102030}));
}

TEST(RenderersTest, OpaqueRunsOfAnyStartAndLengthEndWhereTheirCoverageChanges) {
    const TColor32 Color = 0xFF102030;
    TColorRenderer Renderer(Color);
    // The colour is opaque, so coverage 100 becomes alpha 100 directly.
    const TColor32 Edge = BlendPixelOver(White, WithAlpha(Color, 100));
    ForEachVectorWidth([&] {
        for (size_t Start = 0; Start < 5; ++Start)
            for (size_t Length = 0; Length <= 40; ++Length) {
                // Uncovered, then full, then partial coverage.
                std::vector<Byte> Coverage(64, 100);
                // The uncovered and full parts overwrite a row that is partial throughout. They
                // end at 4 + 40 = 44 at the latest, so at least 20 of the 64 pixels remain to show
                // a run that goes on too far.
                std::fill_n(Coverage.begin(), Start, 0);
                std::fill_n(Coverage.begin() + ptrdiff_t(Start), Length, 255);
                const std::vector<TColor32> Row = RenderRow(Renderer, std::vector<TColor32>(64, White), Coverage);
                for (size_t I = 0; I < Row.size(); ++I)
                    ASSERT_EQ(Row[I], I < Start ? White : I < Start + Length ? Color : Edge)
                        << "start " << Start << " length " << Length << " pixel " << I;
            }
    });
}

TEST(RenderersTest, TransparentColoursAndEmptyBrushesDrawNothing) {
    TRaster32 Image(8, 8);
    int Changes = 0;
    Image.OnChange = [&Changes](TObject*) { ++Changes; };
    const TPathsD Square = {PathFromLTRB(1, 1, 6, 6)};
    // Only the alpha counts as transparent: the red channel is set here, and still nothing may be
    // drawn.
    TColorRenderer Clear(0x00FF0000);
    TAliasedColorRenderer AliasedClear(0x00FF0000);
    TRaster32 NoBrush;
    TImageRenderer Empty(tfsRepeat, &NoBrush);
    for (TCustomRenderer* Renderer : std::initializer_list<TCustomRenderer*>{&Clear, &AliasedClear, &Empty})
        Rasterize(&Image, Square, Image.Bounds(), frNonZero, Renderer);
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(Image.IsBlank());

    // The same fill with a visible colour shows that the shape and the counter work, so the zero
    // above means something. The square spans five rows, yet the change is announced once.
    TColorRenderer Red(0xFFFF0000);
    Rasterize(&Image, Square, Image.Bounds(), frNonZero, &Red);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Image.Pixels()[3 * 8 + 3], 0xFFFF0000u);
}

// Coverage 127 and 128 sit on either side of the threshold. From there on the colour replaces the
// pixel, its alpha 0x80 included, even at partial coverage.
TEST(RenderersTest, AliasedRendererWritesFromHalfCoverageUnblended) {
    TAliasedColorRenderer Renderer(0x80FF0000);
    EXPECT_EQ(RenderRow(Renderer, {White, White, White}, {127, 128, 255}),
              (std::vector<TColor32>{White, 0x80FF0000, 0x80FF0000}));
}

TEST(RenderersTest, MaskKeepsTheShapeAndClearsTheRestOfTheClip) {
    TRaster32 Image(10, 10);
    Image.Clear(0xFF336699);
    TMaskRenderer Mask;
    Rasterize(&Image, {PathFromLTRB(2.5, 2, 5.5, 6)}, Image.Bounds(), frNonZero, &Mask);
    for (int32_t Y = 0; Y < 10; ++Y)
        for (int32_t X = 0; X < 10; ++X) {
            const TColor32 Pixel = Image.Pixels()[size_t(Y) * 10 + X];
            const bool Inside = Y >= 2 && Y < 6 && X >= 2 && X <= 5;
            const bool Border = X == 2 || X == 5;
            // Columns 2 and 5 are half covered, which the rasteriser gives as 159 = 0x9F; the mask
            // lowers the alpha to that and keeps the RGB. Outside the shape the whole pixel
            // becomes 0, also in rows the shape does not reach.
            ASSERT_EQ(Pixel, !Inside ? 0 : Border ? 0x9F336699 : 0xFF336699) << X << "," << Y;
        }
}

TEST(RenderersTest, MaskClearingStaysInsideItsClip) {
    TRaster32 Image(10, 3);
    Image.Clear(White);
    TMaskRenderer Mask;
    ASSERT_TRUE(Mask.AttachImage(&Image));
    Mask.ApplyClipRect({4, -5, 50, 2});  // limited to columns 4..9, rows 0..1
    const Byte Full[] = {255, 255};
    Mask.RenderSpan(0, 1, 0, Full);  // wholly left of the clip: the clip row clears
    // Columns 5 and 6 are kept, and the rest of the clip row, column 4 and columns 7 to 9, is
    // cleared.
    Mask.RenderSpan(5, 6, 1, Full);
    Mask.RenderSpan(5, 6, 2, Full);  // below the clip: nothing
    // The rectangle is wider than the image and lies wholly below the clip, so row 2 must stay
    // white.
    Mask.SkipRows({0, 2, 20, 3});
    // The short names make the expected list a picture of the image: _ is a kept pixel, O a
    // cleared one.
    const TColor32 _ = White, O = 0;
    const TArrayOfColor32 Expected = {
        _, _, _, _, O, O, O, O, O, O,  //
        _, _, _, _, O, _, _, O, O, O,  //
        _, _, _, _, _, _, _, _, _, _,
    };
    EXPECT_EQ(Image.Pixels(), Expected);
}

TEST(RenderersTest, ImageBrushTilesByStyleAndOffset) {
    // Brush 2 x 2: a b / c d.
    constexpr TColor32 A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC, D = 0xFF0000DD;
    TRaster32 Brush(TArrayOfColor32{A, B, C, D}, 2, 2);
    // Four columns and three rows reach past the first tile both ways. A mirrored tile repeats its
    // edge: across, column 2 equals column 1 (A B B A); down, row 2 equals row 1.
    struct Case {
        TTileFillStyle Style;
        TArrayOfColor32 FirstRows;  // rows 0..2, columns 0..3 of the target
    } Cases[] = {
        {tfsRepeat, {A, B, A, B, C, D, C, D, A, B, A, B}},
        {tfsMirrorHorz, {A, B, B, A, C, D, D, C, A, B, B, A}},
        {tfsMirrorVert, {A, B, A, B, C, D, C, D, C, D, C, D}},
        {tfsRotate180, {A, B, B, A, C, D, D, C, C, D, D, C}},
    };
    for (const Case& Cs : Cases) {
        SCOPED_TRACE(testing::Message() << "style " << Cs.Style);
        TImageRenderer Renderer(Cs.Style, &Brush);
        TRaster32 Image(4, 3);
        Rasterize(&Image, {PathFromLTRB(0, 0, 4, 3)}, Image.Bounds(), frNonZero, &Renderer);
        EXPECT_EQ(Image.Pixels(), Cs.FirstRows);
    }
    // With Offset (1, 1) the top-left pixel of a 3 x 2 brush (a b c / d e f)
    // lands on (1, 1).
    constexpr TColor32 E = 0xFF0000EE, F = 0xFF0000FF;
    // With three columns, a shift to the right differs from one to the left; in a brush two wide
    // both would look the same.
    TRaster32 Wide(TArrayOfColor32{A, B, C, D, E, F}, 3, 2);
    TImageRenderer Shifted(tfsRepeat, &Wide);
    Shifted.SetOffset({1, 1});
    TRaster32 Image(5, 2);
    Rasterize(&Image, {PathFromLTRB(0, 0, 5, 2)}, Image.Bounds(), frNonZero, &Shifted);
    // Target pixel (x, y) takes brush pixel ((x - 1) mod 3, (y - 1) mod 2), wrapped to stay
    // positive: (0, 0) takes (2, 1), which is F, and (1, 1) takes (0, 0), which is A.
    EXPECT_EQ(Image.Pixels(), (TArrayOfColor32{F, D, E, F, D, C, A, B, C, A}));

    // The renderer draws from its own copy of the brush.
    TImageRenderer Copying(tfsRepeat, &Brush);
    Brush.Clear(White);
    EXPECT_EQ(Copying.Image()->Pixels()[0], A);
}

TEST(RenderersTest, CacheRecoloursItsOwnRenderers) {
    TCustomRendererCache Cache;
    TColorRenderer* Renderer = Cache.GetColorRenderer(0xFF00FF00);
    EXPECT_EQ(Renderer, Cache.ColorRenderer());
    EXPECT_EQ(RenderRow(*Renderer, {White}, {255}), std::vector<TColor32>{0xFF00FF00});
    // The result is not needed: the pointer from the first call is the same renderer and now draws
    // blue. A caller therefore cannot keep two colours from one cache at a time.
    Cache.GetColorRenderer(0xFF0000FF);
    EXPECT_EQ(RenderRow(*Renderer, {White}, {255}), std::vector<TColor32>{0xFF0000FF});
    TRaster32 Image(2, 2);
    // This renderer has not been given a colour, and with alpha 0 it refuses the image, as there
    // is nothing to draw.
    EXPECT_FALSE(Cache.AliasedColorRenderer()->AttachImage(&Image));  // colour 0
    ASSERT_NE(Cache.MaskRenderer(), nullptr);
}

}  // namespace
