// The image: construction, the size limit, notifications, fills and colour
// operations.
#include <gtest/gtest.h>

#include <functional>

#include "graphics/Raster32.h"

namespace {

// An image whose change and resize notifications are counted.
struct CountedImage {
    TRaster32 Image;
    int Changes = 0;
    int Resizes = 0;

    // The handlers are attached after Image is built, so its construction is not counted. They
    // capture this, so the object has to stay where it was created.
    explicit CountedImage(int32_t Width = 0, int32_t Height = 0, bool CountResizes = true) : Image(Width, Height) {
        Image.OnChange = [this](TObject*) { ++Changes; };
        if (CountResizes) Image.OnResize = [this](TObject*) { ++Resizes; };
    }
};

// Lets a pixel list stand inside the EXPECT macros: the parentheses of the call keep the
// preprocessor from splitting the braced list at its commas.
TArrayOfColor32 PixelsOf(std::initializer_list<TColor32> Pixels) { return TArrayOfColor32(Pixels); }

TEST(Raster32Test, ConstructionSettingsAndNegativeSizes) {
    // Only the negative side becomes 0; the height stays 10, and one zero side is enough to make
    // the image empty.
    const TRaster32 Empty(-5, 10);
    EXPECT_EQ(Empty.Width(), 0);
    EXPECT_EQ(Empty.Height(), 10);
    EXPECT_TRUE(Empty.IsEmpty());
    EXPECT_TRUE(Empty.AntiAliased());
    EXPECT_EQ(Empty.Resampler(), DefaultResampler);

    const TRaster32 Sized(3, 2);
    EXPECT_EQ(Sized.Pixels(), TArrayOfColor32(6, 0));

    // The cast picks the constructor that takes an image pointer. Given null it yields settings of
    // false and 0, not the defaults checked above.
    const TRaster32 FromNothing(static_cast<const TRaster32*>(nullptr));
    EXPECT_TRUE(FromNothing.IsEmpty());
    EXPECT_FALSE(FromNothing.AntiAliased());
    EXPECT_EQ(FromNothing.Resampler(), 0);
}

TEST(Raster32Test, TakesAnArrayOfTheRightSizeOnly) {
    const TRaster32 Image(PixelsOf({1, 2, 3, 4, 5, 6}), 3, 2);
    EXPECT_EQ(Image.Pixels(), PixelsOf({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Image.Width(), 3);

    // Caught by hand rather than with EXPECT_THROW because the message is compared as well.
    try {
        TRaster32 Wrong(PixelsOf({1, 2, 3, 4, 5}), 3, 2);
        FAIL() << "no error for 5 pixels of a 3 x 2 image";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message, rsPixelsSizeMismatch);
    }

    CountedImage Target(1, 1);
    // Two pixels for a 1 x 1 image. The size has to be checked before anything is stored: the old
    // pixel stays and no change is reported.
    EXPECT_THROW(Target.Image.AssignPixelArray(PixelsOf({1, 2}), 1, 1), Exception);
    EXPECT_EQ(Target.Image.Pixels(), PixelsOf({0}));
    EXPECT_EQ(Target.Changes, 0);
}

// Every way of sizing an image refuses a side above 20000, also where the
// number of pixels would overflow 32 bits, and leaves the image as it was.
TEST(Raster32Test, EverySizingPathRefusesTooLargeImages) {
    // The two create entries ignore the image they are given, so the checks after the catch matter
    // for the two that resize it in place.
    struct Path {
        const char* Name;
        std::function<void(TRaster32&, int32_t, int32_t)> Size;
    } Paths[] = {
        {"create", [](TRaster32&, int32_t W, int32_t H) { TRaster32 Made(W, H); }},
        {"create from pixels", [](TRaster32&, int32_t W, int32_t H) { TRaster32 Made(TArrayOfColor32(), W, H); }},
        {"assign pixels",
         [](TRaster32& Image, int32_t W, int32_t H) { Image.AssignPixelArray(TArrayOfColor32(), W, H); }},
        {"set size", [](TRaster32& Image, int32_t W, int32_t H) { Image.SetSize(W, H, 0); }},
    };
    // In 32 bits 65536 x 65536 wraps to 0, which would match the empty array passed in, and 70000
    // x 70000 wraps to 605032704. The pair 20001 and -1 shows that a side is refused even when the
    // other one would leave no pixels.
    const std::pair<int32_t, int32_t> Sizes[] = {{20001, 1}, {1, 20001}, {65536, 65536}, {70000, 70000}, {20001, -1}};
    for (const Path& P : Paths)
        for (auto [W, H] : Sizes) {
            SCOPED_TRACE(testing::Message() << P.Name << " " << W << " x " << H);
            // Built anew for each size, with two different pixels, so that a lost, cleared or
            // reordered pixel shows.
            TRaster32 Image(PixelsOf({0xFF000001, 0xFF000002}), 2, 1);
            try {
                P.Size(Image, W, H);
                ADD_FAILURE() << "no error";
            } catch (const Exception& E) {
                EXPECT_EQ(E.Message, L"Raster32 error: the image is too large.");
            }
            EXPECT_EQ(Image.Width(), 2);
            EXPECT_EQ(Image.Height(), 1);
            EXPECT_EQ(Image.Pixels(), PixelsOf({0xFF000001, 0xFF000002}));
        }
}

TEST(Raster32Test, SidesOfTheLimitItselfAreAccepted) {
    TRaster32 Wide(20000, 1);
    EXPECT_EQ(Wide.Pixels().size(), 20000u);
    // The number of pixels stays 20000 while the shape changes, so the last pixel shows that the
    // fill colour is applied even when the count is the same.
    Wide.SetSize(1, 20000, 0xFF0000FF);
    EXPECT_EQ(Wide.Height(), 20000);
    EXPECT_EQ(Wide.Pixels().back(), 0xFF0000FFu);
}

TEST(Raster32Test, NotificationsFollowTheUpdateCounters) {
    CountedImage C(2, 2);
    // Updates nest: the first EndUpdate only brings the count from 2 to 1, and the outer one then
    // reports the Clear once.
    C.Image.BeginUpdate();
    C.Image.BeginUpdate();
    C.Image.Clear(0xFF112233);
    C.Image.EndUpdate();
    EXPECT_EQ(C.Changes, 0);
    C.Image.EndUpdate();
    EXPECT_EQ(C.Changes, 1);

    C.Image.BlockNotify();
    C.Image.BeginUpdate();  // ignored while blocked
    C.Image.EndUpdate();
    C.Image.Clear(0);
    C.Image.UnblockNotify();  // never notifies
    EXPECT_EQ(C.Changes, 1);
    // Reported at once, which shows that neither the block nor the ignored BeginUpdate left a
    // counter raised.
    C.Image.Clear(0);
    EXPECT_EQ(C.Changes, 2);
}

TEST(Raster32Test, EachOperationNotifiesAsDocumented) {
    // Each operation runs on its own 2 x 2 image, and the last two numbers are the notifications
    // expected from it. Without a resize handler, SetSize reports through OnChange instead.
    struct Case {
        const char* Name;
        std::function<void(TRaster32&)> Operation;
        bool CountResizes;
        int Changes, Resizes;
    } Cases[] = {
        {"set size, resize handler", [](TRaster32& I) { I.SetSize(3, 3, 0); }, true, 0, 1},
        {"set size, no resize handler", [](TRaster32& I) { I.SetSize(3, 3, 0); }, false, 1, 0},
        {"assign pixels, same size", [](TRaster32& I) { I.AssignPixelArray(TArrayOfColor32(4, 1), 2, 2); }, true, 1, 0},
        {"assign pixels, new size", [](TRaster32& I) { I.AssignPixelArray(TArrayOfColor32(2, 1), 2, 1); }, true, 1, 1},
        {"fill inside",
         [](TRaster32& I) {
             // Reaches past the image but still covers pixel (1, 1), so it counts as a change.
             I.FillRect({1, 1, 5, 5}, 0xFF000000);
         },
         true, 1, 0},
        {"fill outside",
         [](TRaster32& I) {
             // Right and bottom edges are exclusive, so a rectangle starting at x = 2 misses
             // columns 0 and 1 entirely and nothing is reported.
             I.FillRect({2, 0, 9, 9}, 0xFF000000);
         },
         true, 0, 0},
        {"opacity 255", [](TRaster32& I) { I.ReduceOpacity(255); }, true, 0, 0},
        {"opacity 128", [](TRaster32& I) { I.ReduceOpacity(128); }, true, 1, 0},
        {"opacity outside",
         [](TRaster32& I) {
             // The right edge of 0 is exclusive, so column 0 is not touched.
             I.ReduceOpacity(128, {-5, -5, 0, 9});
         },
         true, 0, 0},
        {"rgb outside",
         [](TRaster32& I) {
             I.SetRGB(0xFF0000, {0, 2, 9, 9});
         },
         true, 0, 0},
        {"grayscale none", [](TRaster32& I) { I.Grayscale(gsmLinear, 0); }, true, 0, 0},
        {"saturation 0", [](TRaster32& I) { I.AdjustSaturation(0); }, true, 0, 0},
        {"assign settings",
         [](TRaster32& I) {
             TRaster32 Other(1, 1);
             // Neither image had its settings altered, so the notification does not depend on a
             // difference between them.
             I.AssignSettings(&Other);
         },
         true, 1, 0},
        {"assign",
         [](TRaster32& I) {
             TRaster32 Other(5, 1);
             // The size goes from 2 x 2 to 5 x 1, yet only a change is reported, unlike
             // AssignPixelArray with a new size, which reports both.
             I.Assign(&Other);
         },
         true, 1, 0},
    };
    for (const Case& C : Cases) {
        CountedImage Counted(2, 2, C.CountResizes);
        C.Operation(Counted.Image);
        EXPECT_EQ(Counted.Changes, C.Changes) << C.Name;
        EXPECT_EQ(Counted.Resizes, C.Resizes) << C.Name;
    }
}

TEST(Raster32Test, OperationsOnAnEmptyImage) {
    CountedImage C;
    C.Image.ReduceOpacity(128);  // notifies even with no pixel
    EXPECT_EQ(C.Changes, 1);
    // With no pixels to work on, these four calls report nothing, so the count stays at the 1 left
    // by ReduceOpacity.
    C.Image.Clear(0xFF000000);
    C.Image.FlipVertical();
    C.Image.SetRGB(0xFF0000);
    C.Image.Grayscale(gsmLinear, 1);
    EXPECT_EQ(C.Changes, 1);
    EXPECT_EQ(C.Image.PixelBase(), nullptr);
    EXPECT_EQ(C.Image.GetPixelRow(0), nullptr);
    // An image without pixels answers yes to both questions.
    EXPECT_TRUE(C.Image.IsBlank());
    EXPECT_TRUE(C.Image.HasTransparency());
    EXPECT_EQ(C.Image.ColorCount(), 0);
}

TEST(Raster32Test, GetPixelRowStaysInsideTheImage) {
    TRaster32 Image(PixelsOf({1, 2, 3, 4, 5, 6}), 2, 3);
    EXPECT_EQ(Image.GetPixelRow(0), Image.PixelBase());
    ASSERT_NE(Image.GetPixelRow(2), nullptr);
    // Row 2 starts at index 2 * 2 = 4, which holds the value 5.
    EXPECT_EQ(*Image.GetPixelRow(2), 5u);
    EXPECT_EQ(Image.GetPixelRow(3), nullptr);
    EXPECT_EQ(Image.GetPixelRow(-1), nullptr);
}

TEST(Raster32Test, FillRectFillsTheClippedRectangleOnly) {
    // The first four expected values are the top row. For example {3, -1, 4, 9} is clipped to
    // column 3 of both rows, which are indexes 3 and 7.
    struct Case {
        TRect Rect;
        TColor32 Color;
        TArrayOfColor32 Expected;  // of a 4 x 2 image of 7s
    } Cases[] = {
        {{1, 0, 3, 1}, 9, PixelsOf({7, 9, 9, 7, 7, 7, 7, 7})},   {{-2, 1, 9, 5}, 0, PixelsOf({7, 7, 7, 7, 0, 0, 0, 0})},
        {{-2, -2, 9, 9}, 0, PixelsOf({0, 0, 0, 0, 0, 0, 0, 0})}, {{3, -1, 4, 9}, 0, PixelsOf({7, 7, 7, 0, 7, 7, 7, 0})},
        {{0, 0, 4, 2}, 5, PixelsOf({5, 5, 5, 5, 5, 5, 5, 5})},
    };
    for (const Case& C : Cases) {
        // The parentheses matter: they make eight pixels of value 7, where braces would make two
        // pixels, 8 and 7.
        TRaster32 Image(TArrayOfColor32(8, 7), 4, 2);
        Image.FillRect(C.Rect, C.Color);
        EXPECT_EQ(Image.Pixels(), C.Expected)
            << C.Rect.left << "," << C.Rect.top << "," << C.Rect.right << "," << C.Rect.bottom;
    }
}

TEST(Raster32Test, FlipVerticalReversesTheRows) {
    TRaster32 Image(PixelsOf({1, 2, 3, 4, 5, 6}), 2, 3);
    Image.FlipVertical();
    // Whole rows trade places: the middle row 3, 4 stays, and the pixels within a row keep their
    // order.
    EXPECT_EQ(Image.Pixels(), PixelsOf({5, 6, 3, 4, 1, 2}));
}

TEST(Raster32Test, SetRGB) {
    TRaster32 Image(PixelsOf({0x00123456, 0x80123456, 0xFF000000}), 3, 1);
    // The 0x12 in the argument's alpha is ignored and visible pixels keep their own alpha. A fully
    // transparent pixel becomes plain 0 instead of taking the colour.
    Image.SetRGB(0x12FF0000);
    EXPECT_EQ(Image.Pixels(), PixelsOf({0, 0x80FF0000, 0xFFFF0000}));

    TRaster32 Part(PixelsOf({0x00123456, 0x80123456, 0xFF000000}), 3, 1);
    // Given a rectangle, a fully transparent pixel does take the colour, unlike above. The third
    // pixel lies outside, as the right edge 2 is exclusive.
    Part.SetRGB(0xFF0000, {0, 0, 2, 5});
    EXPECT_EQ(Part.Pixels(), PixelsOf({0x00FF0000, 0x80FF0000, 0xFF000000}));
}

TEST(Raster32Test, ReduceOpacity) {
    TRaster32 Image(PixelsOf({0xFF123456, 0x00123456, 0x80123456}), 3, 1);
    // Alpha is scaled by 128 / 255: 0xFF gives 0x80, and 0x80 gives 64.25, stored as 0x40. The
    // colour channels stay, also under zero alpha.
    Image.ReduceOpacity(128);
    EXPECT_EQ(Image.Pixels(), PixelsOf({0x80123456, 0x00123456, 0x40123456}));

    TRaster32 Part(PixelsOf({0xFF123456, 0xFF123456}), 2, 1);
    // An opacity of 255 leaves the pixel alone, so the 0x40 expected below comes from the second
    // call only.
    Part.ReduceOpacity(255, {1, 0, 2, 1});
    Part.ReduceOpacity(64, {1, 0, 2, 1});
    EXPECT_EQ(Part.Pixels(), PixelsOf({0xFF123456, 0x40123456}));
}

TEST(Raster32Test, ColorCountIgnoresAlphaAtOrBelow128) {
    CountedImage C;
    // The first two pixels share the colour 112233 and count once, alpha 0x80 and 0x00 are left
    // out, and 445567 and black make three.
    C.Image.AssignPixelArray(PixelsOf({0xFF112233, 0x81112233, 0x80445566, 0x00778899, 0xFF445567, 0xC0000000}), 6, 1);
    EXPECT_EQ(C.Image.ColorCount(), 3);
    // Adds 999999 without losing 112233, which the second pixel still holds, so the count rises to
    // 4.
    C.Image.FillRect({0, 0, 1, 1}, 0xFF999999);  // a change drops the counted value
    EXPECT_EQ(C.Image.ColorCount(), 4);

    TRaster32 Copy(&C.Image);
    EXPECT_EQ(Copy.ColorCount(), 4);
}

TEST(Raster32Test, TransparencyQueries) {
    // Blank looks at alpha alone, so clear white is blank. Transparency begins below alpha 0x80:
    // 0x7F counts as transparent and 0x80 does not.
    struct Case {
        TArrayOfColor32 Pixels;
        bool Blank, Transparency;
    } Cases[] = {
        {PixelsOf({0x00FFFFFF, 0x00000000}), true, true},
        {PixelsOf({0x00FFFFFF, 0x01000000}), false, true},
        {PixelsOf({0x80FFFFFF, 0xFF000000}), false, false},
        {PixelsOf({0x7FFFFFFF, 0xFF000000}), false, true},
    };
    for (Case& C : Cases) {
        // Moves the pixels out of the table, which is why the loop takes its cases by non-const
        // reference; each case can be used only once.
        const TRaster32 Image(std::move(C.Pixels), 2, 1);
        EXPECT_EQ(Image.IsBlank(), C.Blank);
        EXPECT_EQ(Image.HasTransparency(), C.Transparency);
    }
}

TEST(Raster32Test, GrayscaleModes) {
    // Alpha is kept in every mode. Half of linear lies midway between the pixel and its full grey:
    // red goes from 255 towards 54, giving 154.5, expected as 0x9A. The saturation row averages
    // the largest and smallest channel, so 0x0A gives 5, and it turns grey even though its amount
    // is 0.
    struct Case {
        const char* Name;
        TGrayscaleMode Mode;
        double Amount;
        TArrayOfColor32 Expected;  // of red, dark blue, black with alpha, red
    } Cases[] = {
        {"linear", gsmLinear, 1, PixelsOf({0xFF363636, 0x80010101, 0x40000000, 0xFF363636})},
        {"linear, none", gsmLinear, 0, PixelsOf({0xFFFF0000, 0x8000000A, 0x40000000, 0xFFFF0000})},
        {"linear, half", gsmLinear, 0.5, PixelsOf({0xFF9A1B1B, 0x80000006, 0x40000000, 0xFF9A1B1B})},
        {"colorimetric", gsmColorimetric, 1, PixelsOf({0xFF7F7F7F, 0x80090909, 0x40000000, 0xFF7F7F7F})},
        {"saturation, amount ignored", gsmSaturation, 0, PixelsOf({0xFF7F7F7F, 0x80050505, 0x40000000, 0xFF7F7F7F})},
    };
    for (const Case& C : Cases) {
        TRaster32 Image(PixelsOf({0xFFFF0000, 0x8000000A, 0x40000000, 0xFFFF0000}), 4, 1);
        Image.Grayscale(C.Mode, C.Amount);
        EXPECT_EQ(Image.Pixels(), C.Expected) << C.Name;
    }
}

TEST(Raster32Test, AdjustSaturationTakesThePercentModulo101) {
    const TArrayOfColor32 Colors = PixelsOf({0xFF806040, 0x80204080, 0xFF000000, 0xFFC08080});
    TRaster32 Over(TArrayOfColor32(Colors), 4, 1), Within(TArrayOfColor32(Colors), 4, 1);
    // 150 modulo 101 is 49, so this has to match the other image's call.
    Over.AdjustSaturation(150);
    Within.AdjustSaturation(49);
    EXPECT_EQ(Over.Pixels(), Within.Pixels());
    // Guards the comparison above, which would also hold if neither call did anything.
    EXPECT_NE(Over.Pixels(), Colors);

    TRaster32 More(TArrayOfColor32(Colors), 4, 1);
    // 100 is the largest percentage that the modulo leaves as it is; 101 would become 0, which
    // changes nothing.
    More.AdjustSaturation(100);  // full saturation
    // Hue and lightness come from the original pixel and only the saturation is raised to 255. The
    // last 255 is the alpha of this opaque pixel.
    EXPECT_EQ(More.Pixels()[0], Hsl32ToColor({ColorToHsl32(Colors[0]).hue, 255, ColorToHsl32(Colors[0]).lum, 255}));
}

TEST(Raster32Test, AssignCopiesPixelsAndSettingsWithoutSharing) {
    TRaster32 Source(PixelsOf({1, 2}), 2, 1);
    // Differs from the default of a newly made image, so Target can only get it through Assign.
    Source.SetAntiAliased(false);
    Source.SetResampler(3);
    CountedImage Target(5, 5);
    Target.Image.Assign(&Source);
    EXPECT_EQ(Target.Image.Pixels(), PixelsOf({1, 2}));
    EXPECT_EQ(Target.Image.Width(), 2);
    EXPECT_FALSE(Target.Image.AntiAliased());
    EXPECT_EQ(Target.Image.Resampler(), 3);
    EXPECT_EQ(Target.Changes, 1);
    EXPECT_EQ(Target.Resizes, 0);  // silent inside the update

    // Writes through Target's own buffer; if the two images shared their pixels, Source would
    // change too.
    Target.Image.PixelBase()[0] = 9;
    EXPECT_EQ(Source.Pixels(), PixelsOf({1, 2}));
}

TEST(Raster32Test, GeometryOfTheImage) {
    const TRaster32 Image(3, 5);
    const TRect Bounds = Image.Bounds();
    EXPECT_EQ(Bounds.right, 3);
    EXPECT_EQ(Bounds.bottom, 5);
    // The middle of an odd side keeps its fraction: 3 / 2 is 1.5, not rounded to a whole pixel.
    EXPECT_EQ(Image.MidPoint().X, 1.5);
    EXPECT_EQ(Image.MidPoint().Y, 2.5);
}

}  // namespace
