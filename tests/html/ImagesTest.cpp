// The picture classes: masks made from a colour, tiled backgrounds as a box
// shows them, unstretched and printed drawing through masks (printing
// leaves the picture as it was), regions of opaque pixels, and graphics
// turned into masked bitmaps.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "GifFiles.h"
#include "html/pictures/Images.h"
#include "tests/support/ErrorOf.h"
#include "tests/html/PaintedColors.h"

namespace {

using TColorAt = std::function<COLORREF(int32_t X, int32_t Y)>;

// Writes straight into the rows as four bytes per pixel, blue first, so the bitmap must have that
// layout when this runs. The fourth byte is left as it was.
void Paint(TBitmap& Bitmap, const TColorAt& ColorAt) {
    for (int32_t Y = 0; Y < Bitmap.Height(); ++Y) {
        auto* Row = static_cast<uint8_t*>(Bitmap.ScanLine(Y));
        for (int32_t X = 0; X < Bitmap.Width(); ++X) {
            const COLORREF C = ColorAt(X, Y);
            Row[4 * X] = GetBValue(C);
            Row[4 * X + 1] = GetGValue(C);
            Row[4 * X + 2] = GetRValue(C);
        }
    }
}

template <class TBitmapClass = TBitmap>
std::unique_ptr<TBitmapClass> PictureOf(int32_t W, int32_t H, const TColorAt& ColorAt) {
    auto Bitmap = std::make_unique<TBitmapClass>();
    // The size has to be set before painting, because Paint takes its loop bounds from the bitmap.
    Bitmap->SetSize(W, H);
    Paint(*Bitmap, ColorAt);
    return Bitmap;
}

// A monochrome mask, white where Transparent says.
std::unique_ptr<TBitmap> MaskOf(int32_t W, int32_t H, const std::function<bool(int32_t, int32_t)>& Transparent) {
    auto Mask = PictureOf(W, H, [&](int32_t X, int32_t Y) { return Transparent(X, Y) ? White : Black; });
    // The switch to one bit per pixel comes last: Paint writes four bytes per pixel and would run
    // past the end of a one-bit row.
    Mask->SetPixelFormat(pf1bit);
    return Mask;
}

// Reading through the canvas instead of the rows lets the same helper serve colour bitmaps and
// one-bit masks.
COLORREF At(TBitmap& Bitmap, int32_t X, int32_t Y) { return static_cast<COLORREF>(Bitmap.Canvas()->Pixels(X, Y)); }

std::unique_ptr<TBitmap> Surface(int32_t W, int32_t H, COLORREF Color) {
    return PictureOf(W, H, [Color](int32_t, int32_t) { return Color; });
}

TEST(BitmapImage, EveryConstructorRequiresAnImage) {
    // The casts pick the constructor to be tested, since a bare null pointer does not say which
    // bitmap class is meant.
    const std::function<void()> Constructions[] = {
        [] { ThtBitmapImage(static_cast<ThtBitmap*>(nullptr), itrNone, false); },
        [] { ThtBitmapImage(nullptr, nullptr, itrNone, false, false); },
        [] { ThtBitmapImage(static_cast<TBitmap*>(nullptr), itrIntrinsic, clRed, false); },
    };
    for (const auto& Construct : Constructions)
        EXPECT_EQ(ErrorOf(Construct), L"ThtBitmapImage requires an image");
}

TEST(BitmapImage, MasksAreMadeFromAColourOrTheLowerLeftPixel) {
    // Blue in the top row's middle and the lower-left corner, red elsewhere.
    const auto ColorAt = [](int32_t X, int32_t Y) { return (Y == 0 && X == 1) || (Y == 1 && X == 0) ? Blue : Red; };
    // The picture's rows are red, blue, red and blue, red, red. Keying on red therefore turns four
    // mask pixels white. In the second case the lower-left pixel (0, 1) is blue, and it decides
    // the key although clRed is passed as well, so only the two blue pixels turn white.
    const struct {
        const char* Name;
        ThtImageTransparency Tr;
        TColor Color;
        std::vector<COLORREF> Mask;  // rows top-down
    } Cases[] = {
        {"the given colour", itrIntrinsic, clRed, {White, Black, White, Black, White, White}},
        {"the lower-left pixel's colour", itrLLCorner, clRed, {Black, White, Black, White, Black, Black}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The picture is released to the image together with a final true, which hands it over.
        // The printing tests pass get() and false instead and go on using their bitmaps
        // afterwards.
        ThtBitmapImage Image(PictureOf(3, 2, ColorAt).release(), C.Tr, C.Color, true);
        ASSERT_NE(Image.Mask(), nullptr);
        std::vector<COLORREF> Mask;
        for (int32_t Y = 0; Y < 2; ++Y)
            for (int32_t X = 0; X < 3; ++X) Mask.push_back(At(*Image.Mask(), X, Y));
        EXPECT_EQ(Mask, C.Mask);
    }
    // With itrNone the colour argument has no effect: red occurs in the picture, yet no mask is
    // made.
    ThtBitmapImage Opaque(PictureOf(3, 2, ColorAt).release(), itrNone, clRed, true);
    EXPECT_EQ(Opaque.Mask(), nullptr);
}

TEST(ThinBitmaps, OnlyASideOfOnePixelGrowsAndToAtMost100) {
    // Each side is judged by itself. For 1 x 40 wanted at 301 x 201, the width grows to the limit
    // of 100 and the height stays 40. For 1 x 1 wanted at 20 x 500, the width stops at the wanted
    // 20 and the height at 100.
    const struct {
        int32_t SW, SH, W, H, ExpectedW, ExpectedH;
    } Cases[] = {
        {1, 40, 301, 201, 100, 40}, {7, 1, 50, 3, 7, 3}, {1, 1, 20, 500, 20, 100}, {4, 4, 300, 300, 4, 4},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.SW << " x " << C.SH);
        // Every row has its own shade, up to 195 for row 39, so the corner comparison below also
        // notices a result that ends on the wrong row.
        auto Source = PictureOf(C.SW, C.SH, [](int32_t, int32_t Y) { return RGB(Y * 5, 0, 0); });
        const auto Plain = StretchThinBitmap(Source.get(), C.W, C.H);
        EXPECT_EQ(Plain->Width(), C.ExpectedW);
        EXPECT_EQ(Plain->Height(), C.ExpectedH);
        EXPECT_EQ(At(*Plain, C.ExpectedW - 1, C.ExpectedH - 1), At(*Source, C.SW - 1, C.SH - 1));
    }
    ThtBitmapImage Image(PictureOf(1, 1, [](int32_t, int32_t) { return Red; }).release(), nullptr, itrNone, true, false);
    // A null bitmap gives null back, even though the image itself holds a 1 x 1 picture that could
    // be enlarged.
    EXPECT_EQ(Image.EnlargeThinBitmap(nullptr, 10, 10), nullptr);
}

// Tiles Image into a W x H box placed by PRec.
struct TTiled {
    std::unique_ptr<ThtImage> Image;
    // Starts as false, so a test that expects true also shows that TileImage set it.
    bool NoMask = false;
};

TTiled Tile(ThtImage& Image, const PtPositionRec& PRec, int32_t W, int32_t H) {
    TTiled Result;
    Image.TileImage(PRec, W, H, Result.Image, Result.NoMask);
    return Result;
}

PtPositionRec Placed(ThtBackgroundPosition X, ThtBackgroundPosition Y, bool Repeat) {
    PtPositionRec P;
    P.X.PosType = X;
    P.Y.PosType = Y;
    P.X.RepeatD = P.Y.RepeatD = Repeat;
    return P;
}

TEST(TileImage, AGradientStripFillsTheBoxOpaque) {
    // Row 39 reaches 39 * 6 = 234, so the components stay within a byte and no two rows share a
    // colour.
    const auto RowColor = [](int32_t, int32_t Y) { return RGB(Y * 6, 255 - Y * 6, 0); };
    ThtBitmapImage Strip(PictureOf<ThtBitmap>(1, 40, RowColor).release(), itrNone, true);
    const TTiled T = Tile(Strip, Placed(bpLeft, bpTop, true), 300, 200);
    ASSERT_NE(T.Image, nullptr);
    EXPECT_TRUE(T.NoMask);
    EXPECT_EQ(T.Image->Mask(), nullptr);
    ASSERT_EQ(T.Image->Width(), 300);
    ASSERT_EQ(T.Image->Height(), 200);
    // The probes sit on both sides of the places where a seam could show: columns 99 and 100
    // around the most a thin bitmap is widened to, rows 39 and 40 around the first repeat of the
    // strip. Row 199 must show strip row 199 % 40 = 39.
    for (const int32_t X : {0, 99, 100, 150, 299})
        for (const int32_t Y : {0, 39, 40, 120, 199}) {
            SCOPED_TRACE(testing::Message() << X << ", " << Y);
            EXPECT_EQ(At(*T.Image->Bitmap(), X, Y), RowColor(0, Y % 40));
        }
}

TEST(TileImage, WherePlacedAndRepeatedTheBoxShowsThePicture) {
    // The added 10 keeps every picture pixel away from black, which the probes use for "no picture
    // here".
    const auto Pattern = [](int32_t X, int32_t Y) { return RGB(X * 5 + 10, Y * 5 + 10, 0); };
    // The expected picture pixels follow from the placement. Centring 40 in 30 starts the tile at
    // (30 - 40) / 2 = -5, so box pixel 0 shows picture pixel 5. When repeated, box pixel (45, 41)
    // shows (45 % 40, 41 % 40) = (5, 1). In the masked case (41, 45) falls on (1, 5), which lies
    // below the diagonal and is transparent.
    const struct {
        const char* Name;
        PtPositionRec PRec;
        int32_t BoxW, BoxH;
        // NoMask is expected only for the repeated picture without a mask. The centred one keeps a
        // mask although its single tile covers the whole box.
        bool Masked, NoMask;
        // A box pixel, the picture pixel it shows or (-1, -1) for none.
        std::vector<std::array<int32_t, 4>> Probes;
    } Cases[] = {
        {"centred in a narrower box: one tile from -5", Placed(bpCenter, bpCenter, false), 30, 30, false, false,
         {{0, 0, 5, 5}, {29, 29, 34, 34}}},
        {"at the top left of a wider box", Placed(bpLeft, bpTop, false), 100, 60, false, false,
         {{0, 0, 0, 0}, {39, 39, 39, 39}, {40, 0, -1, -1}, {0, 40, -1, -1}}},
        {"repeated, opaque", Placed(bpLeft, bpTop, true), 100, 60, false, true,
         {{0, 0, 0, 0}, {45, 41, 5, 1}, {99, 59, 19, 19}}},
        {"repeated, masked", Placed(bpLeft, bpTop, true), 100, 60, true, false,
         {{0, 0, 0, 0}, {41, 45, -1, -1}, {85, 1, 5, 1}}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Masked: transparent below the diagonal.
        auto Picture = PictureOf<ThtBitmap>(40, 40, [&](int32_t X, int32_t Y) {
            return C.Masked && Y > X ? Black : Pattern(X, Y);
        });
        std::unique_ptr<TBitmap> OwnMask;
        // In the unmasked cases OwnMask stays null, and its release() below passes null for the
        // mask.
        if (C.Masked) OwnMask = MaskOf(40, 40, [](int32_t X, int32_t Y) { return Y > X; });
        ThtBitmapImage Image(Picture.release(), OwnMask.release(), itrIntrinsic, true, true);
        const TTiled T = Tile(Image, C.PRec, C.BoxW, C.BoxH);
        ASSERT_NE(T.Image, nullptr);
        EXPECT_EQ(T.NoMask, C.NoMask);
        EXPECT_EQ(T.Image->Mask() == nullptr, C.NoMask);
        for (const auto& P : C.Probes) {
            SCOPED_TRACE(testing::Message() << "box " << P[0] << ", " << P[1]);
            const bool Shown = P[2] >= 0;
            // Where nothing shows, the bitmap itself must be black as well as the mask white.
            EXPECT_EQ(At(*T.Image->Bitmap(), P[0], P[1]), Shown ? Pattern(P[2], P[3]) : Black);
            if (T.Image->Mask()) {
                EXPECT_EQ(At(*T.Image->Mask(), P[0], P[1]), Shown ? Black : White);
            }
        }
    }
}

TEST(TileImage, NoImageForAnEmptyOrHugeBox) {
    ThtBitmapImage Image(PictureOf<ThtBitmap>(4, 4, [](int32_t, int32_t) { return Red; }).release(), itrNone, true);
    // 8193 x 4097 is one more than 8192 x 4096 on each side. The product 65535 x 65535 does not
    // fit in a signed 32-bit number: wrapped, it would be -131071 and could pass for a small size.
    const struct {
        int32_t W, H;
    } Cases[] = {{0, 10}, {10, 0}, {8193, 4097}, {65535, 65535}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.W << " x " << C.H);
        TTiled T;
        // A valid tiled image is put in first, so the test shows that a refused box clears an
        // earlier result instead of leaving it in place.
        T.Image = Tile(Image, Placed(bpLeft, bpTop, true), 4, 4).Image;
        Image.TileImage(Placed(bpLeft, bpTop, true), C.W, C.H, T.Image, T.NoMask);
        EXPECT_EQ(T.Image, nullptr);
        EXPECT_TRUE(T.NoMask);
    }
}

// A 30 x 30 tiled background: a red 10 x 10 picture at the top left, the
// rest transparent.
std::unique_ptr<ThtImage> RedCorner() {
    ThtBitmapImage Corner(PictureOf<ThtBitmap>(10, 10, [](int32_t, int32_t) { return Red; }).release(), itrIntrinsic, true);
    // Corner is destroyed on return, so the tests draw a tiled image whose source picture no
    // longer exists.
    return Tile(Corner, Placed(bpLeft, bpTop, false), 30, 30).Image;
}

TEST(DrawUnstretched, TransparentPixelsKeepOrFillTheBackground) {
    const auto Background = RedCorner();
    ASSERT_NE(Background->Mask(), nullptr);
    const struct {
        int32_t W;
        bool Fill;
    } Cases[] = {{1, false}, {2, false}, {3, true}, {30, false}, {30, true}, {1, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "W " << C.W << (C.Fill ? ", filled" : ""));
        const auto Target = Surface(30, 30, Green);
        // Filling uses the colour of the canvas's brush. Blue behind the transparent pixels thus
        // means filled, and green means the surface was left alone.
        Target->Canvas()->Brush()->SetColor(static_cast<TColor>(Blue));
        Background->DrawUnstretched(Target->Canvas(), 0, 0, C.W, 30, 0, 0, C.Fill);
        const COLORREF Behind = C.Fill ? Blue : Green;
        EXPECT_EQ(At(*Target, 0, 5), Red);
        EXPECT_EQ(At(*Target, 0, 20), Behind);
        EXPECT_EQ(At(*Target, C.W - 1, 25), Behind);
        // At the full width of 30 the target has no column beyond the drawing to look at.
        if (C.W < 30) {
            EXPECT_EQ(At(*Target, C.W, 5), Green) << "drawn past its width";
        }
    }
}

TEST(DrawUnstretched, AnOpaqueImageCopiesFromTheSourcePoint) {
    ThtBitmapImage Image(PictureOf<ThtBitmap>(20, 20, [](int32_t X, int32_t Y) { return RGB(X * 10, Y * 10, 0); }).release(),
                         itrNone, true);
    const auto Target = Surface(10, 10, Green);
    // Draws 5 x 5 pixels at (2, 2), taken from (3, 4) in the picture. Target (6, 6) is the last
    // pixel drawn and shows (7, 8), hence RGB(70, 80, 0); (7, 7) is the first one outside.
    Image.DrawUnstretched(Target->Canvas(), 2, 2, 5, 5, 3, 4, false);
    EXPECT_EQ(At(*Target, 2, 2), RGB(30, 40, 0));
    EXPECT_EQ(At(*Target, 6, 6), RGB(70, 80, 0));
    EXPECT_EQ(At(*Target, 7, 7), Green);
}

// A 4 x 4 red picture whose left half is masked out.
struct TMaskedRed {
    // The picture is red under the masked half too. A print that blacked out those pixels in the
    // bitmap itself would therefore show up when the rows are read again.
    std::unique_ptr<TBitmap> Picture = PictureOf(4, 4, [](int32_t, int32_t) { return Red; });
    std::unique_ptr<TBitmap> Mask = MaskOf(4, 4, [](int32_t X, int32_t) { return X < 2; });
};

std::vector<COLORREF> Row(TBitmap& Bitmap, int32_t Y) {
    std::vector<COLORREF> Out;
    for (int32_t X = 0; X < Bitmap.Width(); ++X) Out.push_back(At(Bitmap, X, Y));
    return Out;
}

TEST(Printing, OnlyOpaquePixelsReachTheDeviceAndThePictureStaysAsItWas) {
    TMaskedRed M;
    // The 4 x 4 picture is printed at twice its size, so the two masked columns become four green
    // ones on the paper.
    const struct {
        const char* Name;
        ThtImageTransparency Tr;
        std::vector<COLORREF> Printed;  // a row of the 8 x 8 print
    } Cases[] = {
        {"masked", itrIntrinsic, {Green, Green, Green, Green, Red, Red, Red, Red}},
        {"opaque despite its mask", itrNone, {Red, Red, Red, Red, Red, Red, Red, Red}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Both cases share the bitmaps of M, so the image must not own them, and the second case
        // depends on the first having left them unchanged.
        ThtBitmapImage Image(M.Picture.get(), M.Mask.get(), C.Tr, false, false);
        const auto Paper = Surface(8, 8, Green);
        Image.Print(Paper->Canvas(), 0, 0, 8, 8, clWhite);
        EXPECT_EQ(Row(*Paper, 0), C.Printed);
        EXPECT_EQ(Row(*Paper, 7), C.Printed);
        EXPECT_EQ(Row(*M.Picture, 0), (std::vector<COLORREF>{Red, Red, Red, Red}));
    }
}

TEST(Printing, ABandOfRowsPrintsUnstretchedOverItsBackground) {
    // Red rows 0-1, blue rows 2-3; the left half masked out.
    auto Picture = PictureOf(4, 4, [](int32_t, int32_t Y) { return Y < 2 ? Red : Blue; });
    auto Mask = MaskOf(4, 4, [](int32_t X, int32_t) { return X < 2; });
    ThtBitmapImage Image(Picture.get(), Mask.get(), itrIntrinsic, false, false);
    const auto Paper = Surface(4, 2, Green);
    // The source point (0, 2) selects the lower two rows. Both printed rows must be blue on the
    // right, and any red would mean that the band's start was ignored. The masked left half keeps
    // the paper's green.
    Image.PrintUnstretched(Paper->Canvas(), 0, 0, 4, 2, 0, 2, false);
    EXPECT_EQ(Row(*Paper, 0), (std::vector<COLORREF>{Green, Green, Blue, Blue}));
    EXPECT_EQ(Row(*Paper, 1), (std::vector<COLORREF>{Green, Green, Blue, Blue}));
}

TEST(Printing, AnEnhancedMetafilePrintLeavesTheBitmapUnchanged) {
    TMaskedRed M;
    // Without a file name the metafile is kept in memory.
    HDC Meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Meta, nullptr);
    TCanvas Canvas;
    Canvas.SetHandle(Meta);
    PrintTransparentBitmap(&Canvas, 0, 0, 8, 8, M.Picture.get(), M.Mask.get(), 0, 4);
    // The canvas lets go of the handle before the metafile is closed, because closing ends the
    // device context that the canvas would still refer to.
    Canvas.SetHandle(nullptr);
    HENHMETAFILE Recorded = CloseEnhMetaFile(Meta);
    ASSERT_NE(Recorded, nullptr);
    ENHMETAHEADER Header{};
    GetEnhMetaFileHeader(Recorded, sizeof(Header), &Header);
    // The header has already been copied, so the metafile can go before the checks, and a failing
    // one leaks nothing.
    DeleteEnhMetaFile(Recorded);
    // A metafile without any drawing still holds its header and end records, so only a count above
    // 2 proves output.
    EXPECT_GT(Header.nRecords, 2u) << "nothing was printed";
    EXPECT_EQ(Row(*M.Picture, 0), (std::vector<COLORREF>{Red, Red, Red, Red}));
    EXPECT_EQ(Row(*M.Picture, 3), (std::vector<COLORREF>{Red, Red, Red, Red}));
}

TEST(RegionFromBitmap, HoldsExactlyThePixelsUnlikeTheKey) {
    // Runs of two pixels, shifted each row: 2500 rectangles, more than one
    // batch.
    const auto Key = [](int32_t X, int32_t Y) { return ((X / 2) + Y) % 2 == 0; };
    // White pixels match the key passed below and must stay out of the region; red ones must be in
    // it.
    const auto Bitmap = PictureOf(100, 100, [&](int32_t X, int32_t Y) { return Key(X, Y) ? White : Red; });
    const struct {
        float Scale;
    } Cases[] = {{1.0f}, {2.0f}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Scale);
        // The transform scales the region, not the bitmap. At scale 2, pixel (3, 1) covers x 6 to
        // 7 and y 2 to 3, and the loop probes the upper-left point of that square.
        const XFORM Transform{C.Scale, 0, 0, C.Scale, 0, 0};
        HRGN Region = RegionFromBitmap(Bitmap.get(), &Transform, clWhite);
        ASSERT_NE(Region, nullptr);
        int32_t Wrong = 0;
        for (int32_t Y = 0; Y < 100; ++Y)
            for (int32_t X = 0; X < 100; ++X) {
                const int S = static_cast<int>(C.Scale);
                // A pixel is wrong when being in the region and being a key pixel agree.
                // Mismatches are counted and checked once, since a broken region could otherwise
                // report up to 10000 failures.
                if ((PtInRegion(Region, X * S, Y * S) != FALSE) == Key(X, Y)) ++Wrong;
            }
        EXPECT_EQ(Wrong, 0);
        // The caller owns the returned region and has to delete it.
        DeleteObject(Region);
    }
    const auto AllKey = Surface(5, 5, White);
    const XFORM Identity{1, 0, 0, 1, 0, 0};
    // A bitmap with nothing but key pixels gives null, not an empty region, so callers must be
    // ready for null.
    EXPECT_EQ(RegionFromBitmap(AllKey.get(), &Identity, clWhite), nullptr);
}

TEST(DrawTiledOnColor, FillsTheRectThenTilesAndPutsTheBrushBack) {
    ThtBitmapImage Image(PictureOf<ThtBitmap>(5, 5, [](int32_t, int32_t) { return Red; }).release(), itrNone, true);
    const auto Target = Surface(20, 20, Green);
    Target->Canvas()->Brush()->SetColor(clYellow);
    // The whole 20 x 20 rectangle is filled with blue, but the 5 x 5 picture is tiled over only
    // the first 10 x 10 pixels. That makes (9, 9) the last red pixel and (10, 10) plain fill. The
    // brush starts out yellow, unlike the fill, so a brush that was not restored would be noticed.
    DrawTiledOnColor(Target->Canvas(), Rect(0, 0, 20, 20), 0, 0, 10, 10, &Image, 5, 5, static_cast<TColor>(Blue));
    EXPECT_EQ(At(*Target, 2, 2), Red);
    EXPECT_EQ(At(*Target, 9, 9), Red);
    EXPECT_EQ(At(*Target, 10, 10), Blue);
    EXPECT_EQ(Target->Canvas()->Brush()->Color(), clYellow);
}

// A picture that draws a red 4 x 4 square Inset pixels in from its top
// left and counts its drawings.
class TSquareGraphic : public TGraphic {
public:
    TSquareGraphic(int32_t W, int32_t H, int32_t Inset = 2) : FWidth(W), FHeight(H), FInset(Inset) {}
    int32_t Width() const override { return FWidth; }
    int32_t Height() const override { return FHeight; }
    int32_t Draws = 0;

protected:
    void Draw(TCanvas* ACanvas, const TRect& R) override {
        ++Draws;
        HBRUSH Brush = CreateSolidBrush(Red);
        // The square is always 4 x 4, whatever the size of R. FillRect leaves out the right and
        // bottom edges, so an inset of 2 paints pixels 2 to 5 on each axis.
        const RECT Square{R.left + FInset, R.top + FInset, R.left + FInset + 4, R.top + FInset + 4};
        FillRect(ACanvas->Handle(), &Square, Brush);
        DeleteObject(Brush);
    }

private:
    int32_t FWidth, FHeight, FInset;
};

TEST(GraphicImage, AGraphicBecomesABitmapWithAMaskOfWhatItLeftUnpainted) {
    auto Owned = std::make_unique<TSquareGraphic>(8, 8);
    ThtGraphicImage Image(std::move(Owned));
    ASSERT_NE(Image.Bitmap(), nullptr);
    ASSERT_NE(Image.Mask(), nullptr);
    // (3, 3) lies inside the painted pixels 2 to 5, while (0, 0) and (7, 7) lie outside. Unpainted
    // pixels are black in the bitmap and white in the mask.
    EXPECT_EQ(At(*Image.Bitmap(), 3, 3), Red);
    EXPECT_EQ(At(*Image.Bitmap(), 0, 0), Black);
    EXPECT_EQ(At(*Image.Mask(), 3, 3), Black);
    EXPECT_EQ(At(*Image.Mask(), 0, 0), White);
    EXPECT_EQ(At(*Image.Mask(), 7, 7), White);
    // The image reports itrNone even though it has a mask, so Transp alone does not tell whether a
    // mask exists.
    EXPECT_EQ(Image.Transp, itrNone);
}

// The square covers the whole of a 4 x 4 graphic, its lower-left corner too.
TEST(GraphicImage, AGraphicThatCoversItsCornerIsOpaqueThroughout) {
    ThtGraphicImage Image(std::make_unique<TSquareGraphic>(4, 4, 0));
    ASSERT_NE(Image.Mask(), nullptr);
    // (0, 3) is the lower-left corner. A mask keyed on the colour found there would make the whole
    // red square transparent.
    for (const TPoint P : {TPoint{0, 3}, TPoint{3, 0}, TPoint{2, 1}}) EXPECT_EQ(At(*Image.Mask(), P.x, P.y), Black);
}

TEST(GraphicImage, AGraphicTooLargeForABitmapGivesNone) {
    auto Owned = std::make_unique<TSquareGraphic>(8193, 4097);
    // Kept from before the move so that the drawings can be counted afterwards. The pointer stays
    // valid because the image holds on to the graphic even when it makes no bitmap, as the last
    // check shows.
    TSquareGraphic* Graphic = Owned.get();
    ThtGraphicImage Image(std::move(Owned));
    EXPECT_EQ(Image.Bitmap(), nullptr);
    EXPECT_EQ(Image.Mask(), nullptr);
    EXPECT_EQ(Graphic->Draws, 0);
    EXPECT_EQ(Image.Graphic(), Graphic);
}

TEST(GifImageClass, ACloneAnimatesOnItsOwnAndDrawingMarksItShown) {
    TGifWriter Writer(1, 1);
    Writer.Frame(FrameOf(0, 0, 1, 1, {0})).Frame(FrameOf(0, 0, 1, 1, {1}));
    const TBytes File = Writer.Trailed();
    TMemoryStream Stream;
    Stream.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
    auto Gif = std::make_unique<TGIFImage>();
    Gif->LoadFromStream(&Stream);
    // Frames count from 1, so this is the last of the two. The clone must start at frame 1 again
    // instead of taking over this position.
    Gif->SetCurrentFrame(2);
    ThtGifImage Image(std::move(Gif));
    EXPECT_TRUE(Image.IsAnimated());
    EXPECT_EQ(Image.Transp, itrIntrinsic);
    const auto Clone = Image.Clone();
    ASSERT_NE(Clone, nullptr);
    auto* Copy = dynamic_cast<ThtGifImage*>(Clone.get());
    ASSERT_NE(Copy, nullptr);
    // The clone needs a GIF object of its own: with a shared one, animating the copy would animate
    // the original too.
    EXPECT_NE(Copy->Gif(), Image.Gif());
    EXPECT_EQ(Copy->Gif()->CurrentFrame(), 1);
    Copy->SetAnimate(true);
    EXPECT_TRUE(Copy->Animate());
    EXPECT_FALSE(Image.Animate());

    EXPECT_FALSE(Image.Gif()->ShowIt);
    const auto Target = Surface(4, 4, Green);
    // The picture is a single pixel, so the white found at (3, 3) also shows that drawing
    // stretches it to the given size.
    Image.Draw(Target->Canvas(), 0, 0, 4, 4);
    EXPECT_TRUE(Image.Gif()->ShowIt);
    EXPECT_EQ(At(*Target, 3, 3), White);  // frame 2, index 1 of the default table

    ThtBitmapImage Plain(PictureOf<ThtBitmap>(2, 2, [](int32_t, int32_t) { return Red; }).release(), itrNone, true);
    // Clone gives null for a plain bitmap image, so callers have to check the result before using
    // it.
    EXPECT_EQ(Plain.Clone(), nullptr);
}

}  // namespace
