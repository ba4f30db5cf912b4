// Copying between images: clipping, scaling, self-copies and extraction.
#include <gtest/gtest.h>

#include "graphics/Resamplers.h"
#include "tests/graphics/Pixels32.h"

namespace {

// Y is widened to size_t before the multiplication, so a row offset cannot overflow int32_t. The
// index is not checked: X and Y must lie inside the image.
TColor32 At(const TRaster32& Image, int32_t X, int32_t Y) { return Image.Pixels()[size_t(Y) * Image.Width() + X]; }
// X goes into bits 16 to 23 and Y into bits 8 to 15, so (2, 3) gives 0xFF020300 and each
// coordinate pair below 256 has its own colour. The full alpha keeps even (0, 0) visible to
// Painted.
TColor32 RampColor(int32_t X, int32_t Y) { return 0xFF000000 | TColor32(X) << 16 | TColor32(Y) << 8; }

TRect MakeRectOf(int32_t L, int32_t T, int32_t R, int32_t B) { return {L, T, R, B}; }

// The rectangle of Image's pixels that are not transparent.
TRect Painted(const TRaster32& Image) {
    // Starts inside out, so the first painted pixel sets all four edges; right and bottom are
    // exclusive. A blank image returns this starting value, not an empty rectangle at the origin.
    TRect R{Image.Width(), Image.Height(), 0, 0};
    for (int32_t Y = 0; Y < Image.Height(); ++Y)
        for (int32_t X = 0; X < Image.Width(); ++X)
            if (At(Image, X, Y))
                R = MakeRectOf(std::min<int32_t>(R.left, X), std::min<int32_t>(R.top, Y), std::max<int32_t>(R.right, X + 1),
                               std::max<int32_t>(R.bottom, Y + 1));
    return R;
}

void ExpectRect(const TRect& R, int32_t L, int32_t T, int32_t Rt, int32_t B, const char* Name) {
    EXPECT_EQ(R.left, L) << Name;
    EXPECT_EQ(R.top, T) << Name;
    EXPECT_EQ(R.right, Rt) << Name;
    EXPECT_EQ(R.bottom, B) << Name;
}

TEST(ImageCopy, ClipsAndPlacesTheRegion) {
    // Clipping one rectangle has to move the other by the same amount. In the third case ten
    // source columns lie left of the image, so painting starts at x = 10. In the last, five target
    // rows are cut off above, so the first source pixel is (0, 5).
    struct Case {
        const char* Name;
        TRect SrcRec, DstRec;
        TRect Expected;      // painted part of the 30 x 30 target
        TPoint FirstSource;  // the source pixel at its top-left
    } Cases[] = {
        {"same size", {2, 3, 12, 13}, {5, 5, 15, 15}, {5, 5, 15, 15}, {2, 3}},
        {"one pixel larger: no scaling", {0, 0, 10, 10}, {0, 0, 11, 11}, {0, 0, 10, 10}, {0, 0}},
        {"source half outside", {-10, 0, 10, 10}, {0, 0, 20, 10}, {10, 0, 20, 10}, {0, 0}},
        {"destination partly outside", {0, 0, 10, 10}, {25, -5, 35, 5}, {25, 0, 30, 5}, {0, 5}},
    };
    for (const Case& C : Cases) {
        TRaster32 Src = Ramp(20, 20), Dst(30, 30);
        EXPECT_TRUE(Dst.Copy(&Src, C.SrcRec, C.DstRec)) << C.Name;
        ExpectRect(Painted(Dst), C.Expected.left, C.Expected.top, C.Expected.right, C.Expected.bottom, C.Name);
        EXPECT_EQ(At(Dst, C.Expected.left, C.Expected.top), RampColor(C.FirstSource.x, C.FirstSource.y)) << C.Name;
    }
}

// A scaled copy takes the region asked for, not the image's top-left.
TEST(ImageCopy, ScalesTheRegionAskedFor) {
    TRaster32 Src = Ramp(20, 20), Dst(40, 40);
    // Nearest sampling yields only colours present in the source, so exact comparison works. At
    // twice the size, target pixels 0 and 1 both come from source 10, and 19 comes from 19.
    Src.SetResampler(NearestResamplerId);
    ASSERT_TRUE(Dst.Copy(&Src, {10, 10, 20, 20}, {0, 0, 20, 20}));
    ExpectRect(Painted(Dst), 0, 0, 20, 20, "scaled");
    EXPECT_EQ(At(Dst, 0, 0), RampColor(10, 10));
    EXPECT_EQ(At(Dst, 1, 1), RampColor(10, 10));
    EXPECT_EQ(At(Dst, 19, 19), RampColor(19, 19));
    // Into 12 x 12 a 10 x 10 region is scaled too.
    TRaster32 Small(12, 12);
    // Two pixels larger is past the one-pixel allowance tested above, so the whole target is
    // filled.
    ASSERT_TRUE(Small.Copy(&Src, {0, 0, 10, 10}, {0, 0, 12, 12}));
    ExpectRect(Painted(Small), 0, 0, 12, 12, "12 x 12");
}

TEST(ImageCopy, OverlappingSelfCopyReadsTheUnchangedPixels) {
    // The shifts have opposite signs because a copy running in one fixed direction would overwrite
    // source pixels before reading them for one of them.
    for (const TPoint Shift : {TPoint{3, 2}, TPoint{-3, -2}, TPoint{0, 1}}) {
        TRaster32 Image = Ramp(12, 12), Original = Ramp(12, 12), Expected = Ramp(12, 12);
        // With these shifts DstRec spans at most 0 to 12, so no clipping interferes.
        const TRect SrcRec{3, 3, 9, 9}, DstRec{3 + Shift.x, 3 + Shift.y, 9 + Shift.x, 9 + Shift.y};
        // The reference result reads from a separate image, where overlap cannot matter.
        ASSERT_TRUE(Expected.Copy(&Original, SrcRec, DstRec));
        ASSERT_TRUE(Image.Copy(&Image, SrcRec, DstRec));
        EXPECT_EQ(Image.Pixels(), Expected.Pixels()) << Shift.x << ", " << Shift.y;
    }
}

TEST(ImageCopy, NothingOutsideTheTargetAndNoNotification) {
    TRaster32 Src = Ramp(5, 5), Dst(10, 10);
    int Changes = 0;
    Dst.OnChange = [&Changes](TObject*) { ++Changes; };
    // In turn: a target starting just past the right edge, a source without width, and a source
    // starting just past its last pixel (4, 4).
    EXPECT_FALSE(Dst.Copy(&Src, {0, 0, 5, 5}, {10, 0, 15, 5}));
    EXPECT_FALSE(Dst.Copy(&Src, {0, 0, 0, 5}, {0, 0, 5, 5}));
    EXPECT_FALSE(Dst.Copy(&Src, {5, 5, 9, 9}, {0, 0, 4, 4}));
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(Dst.IsBlank());
    // The successful copy shows that the handler is connected, which gives the zero count above
    // its meaning.
    EXPECT_TRUE(Dst.Copy(&Src, {0, 0, 5, 5}, {0, 0, 5, 5}));
    EXPECT_EQ(Changes, 1);
}

TEST(ImageCopy, BlendFunctionsPerPixelAndPerRow) {
    const auto Xor = [](TColor32 Bg, TColor32 Fg) { return Bg ^ Fg; };
    for (const bool WholeRows : {true, false}) {
        TRaster32 Src(TArrayOfColor32(16, 0x80FF0000), 4, 4);
        TRaster32 PerRow(TArrayOfColor32(16, 0xFF0000FF), 4, 4), PerPixel(TArrayOfColor32(16, 0xFF0000FF), 4, 4);
        // The smaller rectangle leaves a border, so pixel (0, 0) must keep its background there.
        const TRect Rec = WholeRows ? TRect{0, 0, 4, 4} : TRect{1, 1, 3, 3};
        ASSERT_TRUE(PerRow.CopyBlendCore(&Src, Rec, Rec, nullptr, BlendRowOver));
        ASSERT_TRUE(PerPixel.CopyBlendCore(&Src, Rec, Rec, Xor, nullptr));
        EXPECT_EQ(At(PerRow, 1, 1), BlendPixelOver(0xFF0000FF, 0x80FF0000));
        // 0xFF0000FF ^ 0x80FF0000, alpha included.
        EXPECT_EQ(At(PerPixel, 1, 1), 0x7FFF00FFu);
        EXPECT_EQ(At(PerRow, 0, 0), WholeRows ? At(PerRow, 1, 1) : 0xFF0000FFu);
        EXPECT_EQ(At(PerPixel, 0, 0), WholeRows ? 0x7FFF00FFu : 0xFF0000FFu);
    }
}

TEST(ImageExtract, OutsideIsTransparent) {
    const TRaster32 Image = Ramp(4, 4);
    // The result keeps the requested 4 x 4 size: image pixel (0, 0) lands at (2, 2), index 10.
    const TArrayOfColor32 Pixels = Image.ExtractRectPixels({-2, -2, 2, 2});
    ASSERT_EQ(Pixels.size(), 16u);
    for (int32_t Y = 0; Y < 4; ++Y)
        for (int32_t X = 0; X < 4; ++X)
            EXPECT_EQ(Pixels[size_t(Y) * 4 + X], X >= 2 && Y >= 2 ? RampColor(X - 2, Y - 2) : 0u) << X << ", " << Y;
    EXPECT_EQ(Image.ExtractRectPixels({5, 5, 7, 6}), TArrayOfColor32(2, 0));
    EXPECT_EQ(Image.ExtractRectPixels({1, 1, 3, 2}), TArrayOfColor32({RampColor(1, 1), RampColor(2, 1)}));
    EXPECT_TRUE(Image.ExtractRectPixels({2, 2, 2, 5}).empty());
    // The requested width alone raises, though only four pixels overlap the image.
    EXPECT_THROW(Image.ExtractRectPixels({0, 0, 30000, 1}), Exception);

    // Unlike ExtractRectPixels, this constructor clips instead of padding: {2, -1, 9, 3} becomes
    // {2, 0, 4, 3}.
    const TRaster32 Part(&Image, TRect{2, -1, 9, 3});
    EXPECT_EQ(Part.Width(), 2);
    EXPECT_EQ(Part.Height(), 3);
    EXPECT_EQ(Part.Pixels()[0], RampColor(2, 0));
    EXPECT_EQ(Part.Resampler(), Image.Resampler());
}

TEST(ImageExtract, TranslucentRectangles) {
    TRaster32 Image(TArrayOfColor32(16, 0xFFFFFFFF), 4, 4);
    EXPECT_FALSE(Image.RectIsTranslucent(Image.Bounds()));
    // A rectangle wholly outside the image counts as translucent.
    EXPECT_TRUE(Image.RectIsTranslucent({4, 4, 6, 6}));
    Image.FillRect({3, 3, 4, 4}, 0xFD000000);
    EXPECT_TRUE(Image.RectIsTranslucent({2, 2, 9, 9}));
    EXPECT_FALSE(Image.RectIsTranslucent({0, 0, 3, 4}));
    // Alpha 0xFE still passes as opaque, while 0xFD above does not.
    Image.FillRect({3, 3, 4, 4}, 0xFE000000);
    EXPECT_FALSE(Image.RectIsTranslucent(Image.Bounds()));
}

}  // namespace
