// Affine matrices, their application, the image transform and the colour
// accumulator.
#include <gtest/gtest.h>

#include <numbers>

#include "graphics/Resamplers.h"
#include "graphics/Transform.h"

namespace {


// Path is a one-point copy that TransformPath changes in place, so the caller's point stays as it
// was. A matrix that TransformPath declines to apply gives Pt back unchanged, which looks the same
// here as a unit matrix.
TPointD Mapped(const TMatrixD& M, TPointD Pt) {
    TPathD Path{Pt};
    TransformPath(M, Path);
    return Path[0];
}

TEST(Matrix, BuildersIgnoreNearIdentityChanges) {
    // Each row sends (10, 20) through a matrix built from the unit matrix. The builders append: a
    // later call acts on the result of the earlier ones, so scaling by 2 and then moving by 1
    // gives 10 * 2 + 1 = 21. Near-identity scaling is judged for both axes together: 1.0005 is
    // dropped beside 0.9995 but kept beside 2, giving 10.005. Angles near a quarter or half turn
    // snap to it exactly, hence the whole-number results.
    struct Case {
        const char* Name;
        void (*Apply)(TMatrixD&);
        TPointD Expected;  // where (10, 20) goes
    } Cases[] = {
        {"scale within 0.001 of 1", [](TMatrixD& M) { ScaleMatrix(M, 1.0005, 0.9995); }, {10, 20}},
        {"scale one axis by 2", [](TMatrixD& M) { ScaleMatrix(M, 1.0005, 2); }, {10.005, 40}},
        {"uniform 0", [](TMatrixD& M) { ScaleMatrixUniform(M, 0); }, {10, 20}},
        {"tiny translation", [](TMatrixD& M) { TranslateMatrix(M, 0.0005, 0); }, {10, 20}},
        {"translation", [](TMatrixD& M) { TranslateMatrix(M, 3, -4); }, {13, 16}},
        {"tiny rotation", [](TMatrixD& M) { RotateMatrix(M, 0.004); }, {10, 20}},
        {"quarter turn snapped", [](TMatrixD& M) { RotateMatrix(M, std::numbers::pi / 2 + 0.004); }, {-20, 10}},
        {"half turn snapped", [](TMatrixD& M) { RotateMatrix(M, -std::numbers::pi + 0.001); }, {-10, -20}},
        {"quarter turn around (10, 10)",
         [](TMatrixD& M) {
             // Relative to the centre the point is (0, 10). A quarter turn maps (x, y) to (-y, x),
             // giving (-10, 0), and adding the centre back gives (0, 10).
             RotateMatrixAround(M, {10, 10}, std::numbers::pi / 2);
         },
         {0, 10}},
        {"skew x by 45 degrees", [](TMatrixD& M) { SkewMatrix(M, std::numbers::pi / 4, 0); }, {30, 20}},
        {"scale then translate", [](TMatrixD& M) { ScaleMatrix(M, 2, 2), TranslateMatrix(M, 1, 0); }, {21, 40}},
        {"translate then scale",
         [](TMatrixD& M) {
             TMatrixD Scale = UnitMatrixD;
             ScaleMatrix(Scale, 2, 2);
             TranslateMatrix(M, 1, 0);
             // The appended matrix acts last: 10 + 1 = 11, then 11 * 2 = 22.
             AppendMatrix(M, Scale);
         },
         {22, 40}},
        {"prepended scale acts first",
         [](TMatrixD& M) {
             TMatrixD Scale = UnitMatrixD;
             ScaleMatrix(Scale, 2, 2);
             TranslateMatrix(M, 1, 0);
             // The matrix being changed is the second argument here, but the first in
             // AppendMatrix. Scale now acts before the translation already in M: 10 * 2 + 1 = 21.
             PrependMatrix(Scale, M);
         },
         {21, 40}},
    };
    for (const Case& C : Cases) {
        TMatrixD M = UnitMatrixD;
        C.Apply(M);
        const TPointD P = Mapped(M, {10, 20});
        EXPECT_NEAR(P.X, C.Expected.X, 1e-9) << C.Name;
        EXPECT_NEAR(P.Y, C.Expected.Y, 1e-9) << C.Name;
    }
}

TEST(Matrix, ZeroScaleRaisesAndLeavesTheMatrix) {
    TMatrixD M = UnitMatrixD;
    // Starting from a matrix other than the unit one lets the final comparison also catch a reset
    // to identity, not just a partial scaling.
    TranslateMatrix(M, 5, 5);
    const TMatrixD Before = M;
    try {
        ScaleMatrix(M, 0, 1);
        FAIL() << "no error for a zero scale";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message, L"Invalid matrix scaling factor (0)");
    }
    EXPECT_EQ(M, Before);
}

// The determinant is the product of the two scales: 1e-3 * 1e-3 = 1e-6 is refused and leaves the
// matrix untouched, while 0.01 * 0.01 = 1e-4 is accepted and its inverse scales by 100.
TEST(Matrix, InversionNeedsADeterminantAbove1e5) {
    TMatrixD Tiny = UnitMatrixD, Small = UnitMatrixD;
    ScaleMatrix(Tiny, 1e-3, 1e-3);
    ScaleMatrix(Small, 0.01, 0.01);
    const TMatrixD Before = Tiny;
    EXPECT_FALSE(InvertMatrix(Tiny));
    EXPECT_EQ(Tiny, Before);
    TMatrixD M = UnitMatrixD;
    RotateMatrix(M, 0.3);
    ScaleMatrix(M, 2, 3);
    TranslateMatrix(M, 7, -2);
    TMatrixD Inverse = M;
    ASSERT_TRUE(InvertMatrix(Inverse));
    // Mapping forward and then back must return the start point, which checks the rotation, scale
    // and translation parts of the inverse together.
    const TPointD Back = Mapped(Inverse, Mapped(M, {4, 9}));
    EXPECT_NEAR(Back.X, 4, 1e-9);
    EXPECT_NEAR(Back.Y, 9, 1e-9);
    EXPECT_TRUE(InvertMatrix(Small));
    EXPECT_NEAR(Small[0][0], 100, 1e-9);
}

TEST(Matrix, ScaleFactorsAndNonAffineMatrices) {
    TMatrixD M = UnitMatrixD;
    ScaleMatrix(M, 2, 4);
    // A rotation after the scaling keeps the lengths of the mapped axes, so the factors still come
    // out as 2 and 4, and their average as 3.
    RotateMatrix(M, 0.5);
    double Sx, Sy;
    ScaleFactorsOfMatrix(M, Sx, Sy);
    EXPECT_NEAR(Sx, 2, 1e-12);
    EXPECT_NEAR(Sy, 4, 1e-12);
    EXPECT_NEAR(AvgScaleOfMatrix(M), 3, 1e-12);
    TMatrixD Flat{};  // first row zero: finite
    EXPECT_EQ(AvgScaleOfMatrix(Flat), 0);

    TMatrixD NonAffine = UnitMatrixD;
    TranslateMatrix(NonAffine, 5, 5);
    // An affine matrix has 1 in this cell. With 2 there, TransformPath and TransformRect leave
    // their input alone; the translation by 5 would show if either applied it.
    NonAffine[2][2] = 2;
    TPathD Path{{1, 2}};
    TransformPath(NonAffine, Path);
    EXPECT_EQ(Path[0].X, 1);
    TRect R{0, 0, 3, 3};
    TransformRect(NonAffine, R);
    EXPECT_EQ(R.right, 3);
    TRect Rotated{0, 0, 10, 10};
    TMatrixD Turn = UnitMatrixD;
    RotateMatrix(Turn, std::numbers::pi / 4);
    // The turned corners span x from -7.07 to 7.07 and y from 0 to 14.14. The bounds are rounded
    // outwards to whole pixels, giving -8, 8 and 15.
    TransformRect(Turn, Rotated);
    EXPECT_EQ(Rotated.left, -8);
    EXPECT_EQ(Rotated.right, 8);
    EXPECT_EQ(Rotated.bottom, 15);
}

// 10 x 10 checkerboard of opaque black and white.
TRaster32 Checkers() {
    TArrayOfColor32 Pixels;
    for (int32_t Y = 0; Y < 10; ++Y)
        for (int32_t X = 0; X < 10; ++X) Pixels.push_back((X + Y) % 2 ? 0xFFFFFFFF : 0xFF000000);
    return TRaster32(std::move(Pixels), 10, 10);
}

// True when no pixel is exactly opaque black or white. An empty image passes too, so callers need
// to check the size as well.
bool AllGrey(const TRaster32& Image) {
    for (TColor32 P : Image.Pixels())
        if (P == 0xFFFFFFFF || P == 0xFF000000) return false;
    return true;
}

// A pure down-scale is box-filtered (grey from a checkerboard even with a
// nearest-neighbour target); a mirror is point-sampled.
TEST(TransformImage, PureDownScalesTakeTheBoxFilter) {
    struct Case {
        double Sx, Sy;
        int32_t W, H;
        bool Box;
        TPoint Origin;
    } Cases[] = {{0.5, 0.5, 5, 5, true, {0, 0}}, {0.5, 0.6, 5, 6, true, {0, 0}}, {-0.5, 0.5, 5, 5, false, {-5, 0}}};
    for (const Case& C : Cases) {
        TRaster32 Src = Checkers(), Target;
        // Nearest-neighbour sampling only copies source pixels, so any grey in the target must
        // come from the box filter.
        Target.SetResampler(NearestResamplerId);
        TMatrixD M = UnitMatrixD;
        ScaleMatrix(M, C.Sx, C.Sy);
        // The returned origin is the top-left corner of the transformed bounds. Mirroring with
        // -0.5 maps x from 0..10 to -5..0, hence -5 with a width still of 5.
        const TPoint Origin = TransformImageAffine(&Src, &Target, M, false);
        EXPECT_EQ(Target.Width(), C.W) << C.Sx;
        EXPECT_EQ(Target.Height(), C.H) << C.Sy;
        EXPECT_EQ(AllGrey(Target), C.Box) << C.Sx;
        EXPECT_EQ(Origin.x, C.Origin.x);
        EXPECT_EQ(Origin.y, C.Origin.y);
    }
}

TEST(TransformImage, RotationByAQuarterPi) {
    TRaster32 Src(TArrayOfColor32(100, 0xFF2080C0), 10, 10), Target;
    TMatrixD M = UnitMatrixD;
    RotateMatrix(M, std::numbers::pi / 4);
    const TPoint Origin = TransformImageAffine(&Src, &Target, M, false);
    EXPECT_EQ(Origin.x, -8);
    EXPECT_EQ(Origin.y, 0);
    ASSERT_EQ(Target.Width(), 16);
    ASSERT_EQ(Target.Height(), 15);
    // The turned square touches the 16 x 15 bounds only near the middle of each side, so the
    // corner pixels have no source and stay 0.
    for (TColor32 Corner : {Target.Pixels()[0], Target.Pixels()[15], Target.Pixels()[14 * 16], Target.Pixels().back()})
        EXPECT_EQ(Corner, 0u);
    // Row 7, column 8 lies at (0, 7) once the origin is added, next to the square's centre at (0,
    // 7.07).
    EXPECT_EQ(Target.Pixels()[7 * 16 + 8], 0xFF2080C0u);
}

// A target that has the result's size already takes the same pixels as an
// empty one, whatever it held, with one change notified and no resize; for
// each resampler, enlarging and rotating.
TEST(TransformImage, TargetOfTheSizeTakesThePixelsOfAnEmptyOne) {
    TArrayOfColor32 Pixels;
    // The unsigned product wraps modulo 2^32, giving a repeatable pattern whose alpha varies along
    // with the colours.
    for (uint32_t I = 0; I < 100; ++I) Pixels.push_back(I * 0x9E3779B9u);
    TRaster32 Src(std::move(Pixels), 10, 10);
    TMatrixD Enlarge = UnitMatrixD, Rotate = UnitMatrixD;
    ScaleMatrix(Enlarge, 2.5, 1.5);
    RotateMatrix(Rotate, 0.3);
    for (const TMatrixD& M : {Enlarge, Rotate})
        for (int32_t* Id : {&NearestResamplerId, &BilinearResamplerId, &BicubicResamplerId}) {
            TRaster32 Fresh, Used;
            Fresh.SetResampler(*Id);
            TransformImageAffine(&Src, &Fresh, M, false);
            Used.SetSize(Fresh.Width(), Fresh.Height(), 0xFF123456);
            Used.SetResampler(*Id);
            int32_t Changes = 0, Resizes = 0;
            // The handlers are attached after SetSize and SetResampler, so only notifications from
            // the transform are counted.
            Used.OnChange = [&Changes](TObject*) { ++Changes; };
            Used.OnResize = [&Resizes](TObject*) { ++Resizes; };
            TransformImageAffine(&Src, &Used, M, false);
            EXPECT_TRUE(Used.Pixels() == Fresh.Pixels()) << "resampler " << *Id;
            EXPECT_EQ(Changes, 1);
            EXPECT_EQ(Resizes, 0);
        }
}

TEST(TransformImage, SingularMatricesAndOversizedBounds) {
    TRaster32 Src = Checkers(), Target(4, 4);
    TMatrixD Flat = UnitMatrixD;
    Flat[1][1] = 1e-9;  // no inverse
    // Starts as true so that the false expected below must have been written by the call. Failure
    // also empties the 4 x 4 target.
    bool Ok = true;
    TransformImageAffine(&Src, &Target, Flat, false, &Ok);
    EXPECT_FALSE(Ok);
    EXPECT_TRUE(Target.IsEmpty());

    TMatrixD Huge = UnitMatrixD;
    // The result would be 10 * 1e6 = 10,000,000 pixels on each side, which raises an exception
    // instead of clearing Ok.
    ScaleMatrix(Huge, 1e6, 1e6);
    EXPECT_THROW(TransformImageAffine(&Src, &Target, Huge, false), Exception);

    TMatrixD Shift = UnitMatrixD;
    TranslateMatrix(Shift, 2, 0);
    // The target is still usable after the earlier failure and exception. The shift goes into the
    // origin, so the width stays 10.
    TransformImageAffine(&Src, &Target, Shift, false, &Ok);
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Target.Width(), 10);
}

TEST(ColorAccumulator, TransparentSamplesLowerAlphaButKeepTheColour) {
    TColorAccumulator Acc;
    Acc.Add(0xFFFF0000, 1);
    // Adds weight with no colour, as a fully transparent sample would. Alpha becomes 255 / 2 =
    // 127.5, rounded to 0x80, while red stays at 0xFF because colour is divided by the alpha sum,
    // not by the weight.
    Acc.AddWeight(1);
    EXPECT_EQ(Acc.GetColor(), 0x80FF0000u);
    Acc.Reset();
    // With no weight gathered the result is 0, not a division by zero.
    EXPECT_EQ(Acc.GetColor(), 0u);
    Acc.Add(0x80FF0000, 1);
    // The alphas are 128 and 255, summing to 383. Alpha is 383 / 2 = 191.5, rounded to 0xC0; red
    // is 255 * 128 / 383 = 85 (0x55) and blue 255 * 255 / 383 = 170 (0xAA).
    Acc.Add(0xFF0000FF, 1);
    // Colour weighted by alpha: blue has twice red's share.
    EXPECT_EQ(Acc.GetColor(), 0xC05500AAu);
    // Weights whose alpha sum passes 32 bits.
    Acc.Reset();
    // Alpha times weight is 2,550,000,000, beyond a signed 32-bit integer, and multiplying that by
    // a colour channel goes far past 2^32. The colour must still come back exactly, with alpha
    // halved to 0x80.
    Acc.Add(0xFF102030, 10000000);
    Acc.AddWeight(10000000);
    EXPECT_EQ(Acc.GetColor(), 0x80102030u);
}

}  // namespace
