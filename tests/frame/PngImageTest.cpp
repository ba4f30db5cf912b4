// The PNG codec: round trips of every colour type and bit depth, files built
// chunk by chunk (transparency, kept chunks, interlacing), damaged files that
// must raise and leave the picture as it was, and drawing with alpha.
#include "frame/PngImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/support/PngFiles.h"

namespace {

// ---- Round trips ------------------------------------------------------------

struct TFormatCase {
    Byte ColorType, BitDepth;
};

class PngRoundTrip : public testing::TestWithParam<TFormatCase> {};

// Odd sizes, so that packed rows end inside a byte.
TEST_P(PngRoundTrip, KeepsEverySampleAndReencodesIdentically) {
    const auto [Type, Depth] = GetParam();
    TPngImage Png;
    Png.CreateBlank(Type, Depth, 7, 5);
    if (Type == COLOR_PALETTE)
        for (int32_t I = 0; I < Png.PaletteCount(); ++I) Png.SetPaletteColor(I, RGB(I * 3, 255 - I, I * 7 % 256));
    for (int32_t Y = 0; Y < 5; ++Y) {
        for (int32_t X = 0; X < 7; ++X) Png.SetPixels(X, Y, RGB(X * 40, Y * 60, (X + Y) * 20));
        if (Byte* Alpha = Png.AlphaScanline(Y))
            for (int32_t X = 0; X < 7; ++X) Alpha[X] = static_cast<Byte>(X * 37 + Y);
    }
    const TBytes First = Save(Png);
    TPngImage Copy;
    Load(Copy, First);
    EXPECT_EQ(Copy.Header().ColorType, Type);
    EXPECT_EQ(Copy.Header().BitDepth, Depth);
    for (int32_t Y = 0; Y < 5; ++Y) {
        for (int32_t X = 0; X < 7; ++X) ASSERT_EQ(Copy.Pixels(X, Y), Png.Pixels(X, Y)) << X << "," << Y;
        if (Png.AlphaScanline(Y)) {
            EXPECT_EQ(TBytes(Copy.AlphaScanline(Y), Copy.AlphaScanline(Y) + 7),
                      TBytes(Png.AlphaScanline(Y), Png.AlphaScanline(Y) + 7));
        }
    }
    EXPECT_EQ(Save(Copy), First);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, PngRoundTrip,
                         testing::Values(TFormatCase{COLOR_GRAYSCALE, 1}, TFormatCase{COLOR_GRAYSCALE, 2},
                                         TFormatCase{COLOR_GRAYSCALE, 4}, TFormatCase{COLOR_GRAYSCALE, 8},
                                         TFormatCase{COLOR_GRAYSCALE, 16}, TFormatCase{COLOR_RGB, 8},
                                         TFormatCase{COLOR_RGB, 16}, TFormatCase{COLOR_PALETTE, 1},
                                         TFormatCase{COLOR_PALETTE, 2}, TFormatCase{COLOR_PALETTE, 4},
                                         TFormatCase{COLOR_PALETTE, 8}, TFormatCase{COLOR_GRAYSCALEALPHA, 8},
                                         TFormatCase{COLOR_GRAYSCALEALPHA, 16}, TFormatCase{COLOR_RGBALPHA, 8},
                                         TFormatCase{COLOR_RGBALPHA, 16}));

// 16-bit samples keep their low bytes, which the 8-bit view does not show.
TEST(PngImage, SixteenBitSamplesSurviveExactly) {
    TPngImage Png;
    Load(Png,
         MakePng({Ihdr(1, 1, 16, COLOR_RGBALPHA), Idat({0, 0x12, 0x34, 0xAB, 0xCD, 0x00, 0x01, 0xFF, 0xFE}), Iend}));
    TPngImage Copy;
    Load(Copy, Save(Png));
    EXPECT_EQ(Copy.Pixels(0, 0), RGB(0x12, 0xAB, 0x00));
    EXPECT_EQ(Copy.AlphaScanline(0)[0], 0xFF);
    EXPECT_EQ(Save(Copy), Save(Png));
}

// ---- Files built chunk by chunk ---------------------------------------------

// 3 x 3, rows of every filter type, interlaced and not: the same pixels.
TEST(PngImage, ReadsInterlacedImagesAndEveryFilter) {
    auto Pixel = [](int X, int Y) { return TBytes{Byte(X * 80), Byte(Y * 90), Byte(X * Y * 30)}; };
    TBytes Plain;
    for (int Y = 0; Y < 3; ++Y) {
        Plain.push_back(0);
        for (int X = 0; X < 3; ++X) {
            const TBytes P = Pixel(X, Y);
            Plain.insert(Plain.end(), P.begin(), P.end());
        }
    }
    // Adam7 on 3 x 3: pass 1 (0,0); pass 6 (1,0) and (1,2); pass 7 rows 1.
    TBytes Interlaced;
    auto Row = [&](std::initializer_list<std::pair<int, int>> Points) {
        Interlaced.push_back(0);
        for (auto [X, Y] : Points) {
            const TBytes P = Pixel(X, Y);
            Interlaced.insert(Interlaced.end(), P.begin(), P.end());
        }
    };
    // The Adam7 passes of 3 x 3: 1 (0,0); 2 and 3 empty; 4 (2,0); 5 (0,2) (2,2);
    // 6 (1,0), then (1,2); 7 (0,1) (1,1) (2,1).
    Row({{0, 0}});
    Row({{2, 0}});
    Row({{0, 2}, {2, 2}});
    Row({{1, 0}});
    Row({{1, 2}});
    Row({{0, 1}, {1, 1}, {2, 1}});
    TPngImage A, B;
    Load(A, MakePng({Ihdr(3, 3, 8, COLOR_RGB), Idat(Plain), Iend}));
    Load(B, MakePng({Ihdr(3, 3, 8, COLOR_RGB, 1), Idat(Interlaced), Iend}));
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 3; ++X) {
            const TBytes P = Pixel(X, Y);
            EXPECT_EQ(A.Pixels(X, Y), RGB(P[0], P[1], P[2]));
            EXPECT_EQ(B.Pixels(X, Y), A.Pixels(X, Y)) << X << "," << Y;
        }

    // Every filter type (0 to 4, one per row of 2 x 5 grey), on values
    // worked out by hand.
    TPngImage C;
    Load(C,
         MakePng({Ihdr(2, 5, 8, COLOR_GRAYSCALE), Idat({0, 10, 20, 1, 30, 5, 2, 1, 1, 3, 4, 4, 4, 200, 100}), Iend}));
    const Byte Expected[5][2] = {{10, 20}, {30, 35}, {31, 36}, {19, 31}, {219, 63}};
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 2; ++X) EXPECT_EQ(GetRValue(C.Pixels(X, Y)), Expected[Y][X]) << X << "," << Y;
}

TEST(PngImage, TransparencyModesAndCreateAlpha) {
    const TBytes Rows = {0, 0x1B};  // 2-bit palette indexes 0, 1, 2, 3
    const TChunkSpec Plte = {"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}};
    struct {
        TBytes Alpha;
        TPNGTransparencyMode Mode;
        TColor Transparent;
    } Cases[] = {{{}, ptmNone, 0}, {{255, 0}, ptmBit, RGB(0, 255, 0)}, {{255, 128, 0}, ptmPartial, 0}};
    for (const auto& C : Cases) {
        std::vector<TChunkSpec> Chunks = {Ihdr(4, 1, 2, COLOR_PALETTE), Plte};
        if (!C.Alpha.empty()) Chunks.push_back({"tRNS", C.Alpha});
        Chunks.push_back(Idat(Rows));
        Chunks.push_back(Iend);
        TPngImage Png;
        Load(Png, MakePng(Chunks));
        EXPECT_EQ(Png.TransparencyMode(), C.Mode);
        EXPECT_EQ(Png.TransparentColor(), C.Transparent);
        Png.CreateAlpha();
        EXPECT_EQ(Png.Header().ColorType, COLOR_RGBALPHA);
        EXPECT_EQ(Png.Pixels(2, 0), RGB(0, 0, 255));
        for (int X = 0; X < 4; ++X)
            EXPECT_EQ(Png.AlphaScanline(0)[X], size_t(X) < C.Alpha.size() ? C.Alpha[size_t(X)] : 255);
    }

    // A grey key: bit transparency, kept as alpha 0 by CreateAlpha.
    TPngImage Grey;
    Load(Grey, MakePng({Ihdr(2, 1, 4, COLOR_GRAYSCALE), {"tRNS", {0, 5}}, Idat({0, 0x5F}), Iend}));
    EXPECT_EQ(Grey.TransparencyMode(), ptmBit);
    EXPECT_EQ(Grey.TransparentColor(), RGB(85, 85, 85));
    Grey.CreateAlpha();
    EXPECT_EQ(Grey.Header().ColorType, COLOR_GRAYSCALEALPHA);
    EXPECT_EQ(Grey.Header().BitDepth, 8);
    EXPECT_EQ(Grey.AlphaScanline(0)[0], 0);
    EXPECT_EQ(Grey.AlphaScanline(0)[1], 255);
    EXPECT_EQ(Grey.Pixels(1, 0), RGB(255, 255, 255));
}

TEST(PngImage, KeepsAncillaryChunksAndRemovesThem) {
    TPngImage Png;
    Load(Png, MakePng({Ihdr(1, 1, 8, COLOR_RGB),
                       {"gAMA", {0, 0, 0xB1, 0x8F}},
                       {"tEXt", {'a', 0, 'b'}},
                       Idat({0, 1, 2, 3}),
                       Iend}));
    ASSERT_NE(Png.FindChunk("gAMA"), nullptr);
    TPngImage Copy;
    Load(Copy, Save(Png));
    ASSERT_NE(Copy.FindChunk("gAMA"), nullptr);
    EXPECT_EQ(Copy.FindChunk("gAMA")->Data, (TBytes{0, 0, 0xB1, 0x8F}));
    Copy.RemoveChunk(Copy.FindChunk("gAMA"));
    Load(Png, Save(Copy));
    EXPECT_EQ(Png.FindChunk("gAMA"), nullptr);
    EXPECT_NE(Png.FindChunk("tEXt"), nullptr);
    // gAMA describes the pixel format and goes when it changes; tEXt stays.
    Load(Copy, MakePng({Ihdr(1, 1, 8, COLOR_RGB),
                        {"gAMA", {0, 0, 0xB1, 0x8F}},
                        {"tEXt", {'a', 0, 'b'}},
                        Idat({0, 1, 2, 3}),
                        Iend}));
    Copy.CreateAlpha();
    EXPECT_EQ(Copy.FindChunk("gAMA"), nullptr);
    EXPECT_NE(Copy.FindChunk("tEXt"), nullptr);
}

// ---- Damaged files ------------------------------------------------------------

TBytes Patched(TBytes Data, size_t At, std::initializer_list<Byte> Bytes) {
    for (Byte B : Bytes) Data.at(At++) = B;
    return Data;
}

TEST(PngImage, DamagedFilesRaiseAndLeaveThePictureAlone) {
    const TBytes RgbRow = {0, 1, 2, 3, 4, 5, 6};
    const TBytes Good = MakePng({Ihdr(2, 1, 8, COLOR_RGB), Idat(RgbRow), Iend});
    const TChunkSpec TwoEntries = {"PLTE", {0, 0, 0, 255, 255, 255}};
    struct {
        const char* Name;
        TBytes Data;
    } Cases[] = {
        {"empty", {}},
        {"no signature", TBytes(Good.begin() + 1, Good.end())},
        {"bad CRC", Patched(Good, Good.size() - 20, {0xEE})},
        {"chunk longer than the file", Patched(Good, 8, {0x00, 0x10, 0x00, 0x00})},
        {"chunk length above 2^31", Patched(Good, 8, {0x80, 0x00, 0x00, 0x0D})},
        {"header of 12 bytes", MakePng({{"IHDR", TBytes(12, 0)}, Idat(RgbRow), Iend})},
        {"width 0", MakePng({Ihdr(0, 1, 8, COLOR_RGB), Idat(RgbRow), Iend})},
        {"width 65536", MakePng({Ihdr(65536, 1, 8, COLOR_RGB), Idat(RgbRow), Iend})},
        {"30000 x 30000", MakePng({Ihdr(30000, 30000, 8, COLOR_RGB), Idat(RgbRow), Iend})},
        {"width 2^31", MakePng({Ihdr(0x80000000u, 1, 8, COLOR_RGB), Idat(RgbRow), Iend})},
        {"RGB at 4 bits", MakePng({Ihdr(2, 1, 4, COLOR_RGB), Idat(RgbRow), Iend})},
        {"colour type 5", MakePng({Ihdr(2, 1, 8, 5), Idat(RgbRow), Iend})},
        {"data not first", MakePng({Idat(RgbRow), Ihdr(2, 1, 8, COLOR_RGB), Iend})},
        {"no image data", MakePng({Ihdr(2, 1, 8, COLOR_RGB), Iend})},
        {"short image data", MakePng({Ihdr(2, 2, 8, COLOR_RGB), Idat(RgbRow), Iend})},
        {"not zlib", MakePng({Ihdr(2, 1, 8, COLOR_RGB), {"IDAT", {1, 2, 3, 4, 5, 6}}, Iend})},
        {"filter type 5", MakePng({Ihdr(2, 1, 8, COLOR_RGB), Idat({5, 1, 2, 3, 4, 5, 6}), Iend})},
        {"unknown critical chunk", MakePng({Ihdr(2, 1, 8, COLOR_RGB), {"ABCD", {}}, Idat(RgbRow), Iend})},
        {"chunk name not letters", MakePng({Ihdr(2, 1, 8, COLOR_RGB), {"a1cd", {}}, Idat(RgbRow), Iend})},
        {"palette image without palette", MakePng({Ihdr(2, 1, 1, COLOR_PALETTE), Idat({0, 0}), Iend})},
        {"palette of 257 entries",
         MakePng({Ihdr(1, 1, 8, COLOR_PALETTE), {"PLTE", TBytes(771, 0)}, Idat({0, 0}), Iend})},
        {"palette index 2 of 2", MakePng({Ihdr(2, 1, 2, COLOR_PALETTE), TwoEntries, Idat({0, 0x20}), Iend})},
        {"tRNS longer than the palette",
         MakePng({Ihdr(2, 1, 2, COLOR_PALETTE), TwoEntries, {"tRNS", {0, 0, 0}}, Idat({0, 0}), Iend})},
        {"tRNS of the wrong size", MakePng({Ihdr(2, 1, 8, COLOR_RGB), {"tRNS", {0, 1}}, Idat(RgbRow), Iend})},
        {"tRNS with alpha", MakePng({Ihdr(1, 1, 8, COLOR_RGBALPHA), {"tRNS", {0, 1}}, Idat({0, 1, 2, 3, 4}), Iend})},
    };
    TPngImage Png;
    Load(Png, MakePng({Ihdr(1, 1, 8, COLOR_RGB), Idat({0, 9, 8, 7}), Iend}));
    for (const auto& C : Cases) {
        EXPECT_THROW(Load(Png, C.Data), EPNGError) << C.Name;
        EXPECT_EQ(Png.Width(), 1) << C.Name;
        EXPECT_EQ(Png.Pixels(0, 0), RGB(9, 8, 7)) << C.Name;
    }
    // Cut anywhere, the file raises.
    for (size_t Size = 0; Size < Good.size(); ++Size)
        EXPECT_THROW(Load(Png, TBytes(Good.begin(), Good.begin() + static_cast<ptrdiff_t>(Size))), EPNGError) << Size;
    Load(Png, Good);
    EXPECT_EQ(Png.Pixels(1, 0), RGB(4, 5, 6));
}

TEST(PngImage, MissingResourceRaisesTheResourceError) {
    TPngImage Png;
    try {
        Png.LoadFromResourceName(GetModuleHandleW(nullptr), L"NO_SUCH_PNG");
        FAIL() << "no error";
    } catch (const EPNGError& E) {
        EXPECT_EQ(E.Message, L"The png image could not be loaded from the resource ID.");
    }
}

// ---- Bitmaps and drawing --------------------------------------------------------

TEST(PngImage, AssignsFromABitmap) {
    TBitmap Bitmap(3, 2);
    Bitmap.Canvas()->Brush()->SetColor(RGB(10, 20, 30));
    Bitmap.Canvas()->FillRect(Rect(0, 0, 3, 2));
    static_cast<uint32_t*>(Bitmap.ScanLine(1))[2] = 0xFF405060;
    TPngImage Png;
    Png.Assign(&Bitmap);
    EXPECT_EQ(Png.Header().ColorType, COLOR_RGB);
    EXPECT_EQ(Png.Width(), 3);
    EXPECT_EQ(Png.Pixels(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(Png.Pixels(2, 1), RGB(0x40, 0x50, 0x60));
}

TEST(PngImage, DrawsWithAlphaStretched) {
    TPngImage Png;
    Png.CreateBlank(COLOR_RGBALPHA, 8, 2, 1);
    Png.SetPixels(0, 0, clRed);
    Png.SetPixels(1, 0, clRed);
    Png.AlphaScanline(0)[0] = 255;
    Png.AlphaScanline(0)[1] = 128;
    TBitmap Target(8, 4);
    Target.Canvas()->Brush()->SetColor(clBlue);
    Target.Canvas()->FillRect(Rect(0, 0, 8, 4));
    Target.Canvas()->StretchDraw(Rect(0, 0, 8, 4), &Png);
    EXPECT_EQ(PixelColor(Target, 1, 1), clRed);
    EXPECT_TRUE(SameColor(PixelColor(Target, 6, 2), Blend(clRed, clBlue, 128))) << std::hex << PixelColor(Target, 6, 2);
}

}  // namespace
