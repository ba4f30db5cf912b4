// The PNG codec: round trips of every colour type and bit depth, files built
// chunk by chunk (transparency, kept chunks, interlacing), damaged files that
// must raise and leave the picture as it was, and drawing with alpha.
#include "frame/PngImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frame/PngCases.h"
#include "tests/support/Gui.h"
#include "tests/support/PngFiles.h"

namespace {

// ---- Round trips ------------------------------------------------------------

class PngRoundTrip : public testing::TestWithParam<TFormatCase> {};

// Odd sizes, so that packed rows end inside a byte.
TEST_P(PngRoundTrip, KeepsEverySampleAndReencodesIdentically) {
    const auto [Type, Depth] = GetParam();
    TPngImage Png;
    // Seven pixels take 7, 14 or 28 bits a row at depths 1, 2 and 4, none of them whole bytes, so
    // the padding at a row's end is covered.
    Png.CreateBlank(Type, Depth, 7, 5);
    if (Type == COLOR_PALETTE)
        for (int32_t I = 0; I < Png.PaletteCount(); ++I) Png.SetPaletteColor(I, RGB(I * 3, 255 - I, I * 7 % 256));
    for (int32_t Y = 0; Y < 5; ++Y) {
        for (int32_t X = 0; X < 7; ++X) Png.SetPixels(X, Y, RGB(X * 40, Y * 60, (X + Y) * 20));
        // AlphaScanline gives null for a format without alpha, which is why it is tested here and
        // again below. The largest value is 6 * 37 + 4 = 226, so nothing is cut by the cast.
        if (Byte* Alpha = Png.AlphaScanline(Y))
            for (int32_t X = 0; X < 7; ++X) Alpha[X] = static_cast<Byte>(X * 37 + Y);
    }
    const TBytes First = Save(Png);
    TPngImage Copy;
    Load(Copy, First);
    EXPECT_EQ(Copy.Header().ColorType, Type);
    EXPECT_EQ(Copy.Header().BitDepth, Depth);
    for (int32_t Y = 0; Y < 5; ++Y) {
        // The copy is compared with what Png gives back, not with the colours passed to SetPixels:
        // a grey or palette picture cannot hold most of those exactly.
        for (int32_t X = 0; X < 7; ++X) ASSERT_EQ(Copy.Pixels(X, Y), Png.Pixels(X, Y)) << X << "," << Y;
        if (Png.AlphaScanline(Y)) {
            EXPECT_EQ(TBytes(Copy.AlphaScanline(Y), Copy.AlphaScanline(Y) + 7),
                      TBytes(Png.AlphaScanline(Y), Png.AlphaScanline(Y) + 7));
        }
    }
    EXPECT_EQ(Save(Copy), First);
}

// Runs the round trip once for each entry of EveryPngFormat, so a format missing from that list is
// not tested here.
INSTANTIATE_TEST_SUITE_P(EveryFormat, PngRoundTrip, testing::ValuesIn(EveryPngFormat));

// 16-bit samples keep their low bytes, which the 8-bit view does not show.
TEST(PngImage, SixteenBitSamplesSurviveExactly) {
    TPngImage Png;
    // The first byte of the row is its filter, 0 for none. The samples follow with the high byte
    // first: red 0x1234, green 0xABCD, blue 0x0001, alpha 0xFFFE. The checks below therefore
    // expect the high bytes 0x12, 0xAB, 0x00 and 0xFF.
    Load(Png,
         MakePng({Ihdr(1, 1, 16, COLOR_RGBALPHA), Idat({0, 0x12, 0x34, 0xAB, 0xCD, 0x00, 0x01, 0xFF, 0xFE}), Iend}));
    TPngImage Copy;
    Load(Copy, Save(Png));
    EXPECT_EQ(Copy.Pixels(0, 0), RGB(0x12, 0xAB, 0x00));
    EXPECT_EQ(Copy.AlphaScanline(0)[0], 0xFF);
    EXPECT_EQ(Save(Copy), Save(Png));
}

// ---- Files built chunk by chunk ---------------------------------------------

TEST(PngImage, TransparencyModesAndCreateAlpha) {
    const TBytes Rows = {0, 0x1B};  // 2-bit palette indexes 0, 1, 2, 3
    const TChunkSpec Plte = {"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}};
    // One fully transparent entry among opaque ones is bit transparency, and its palette colour,
    // here green for index 1, is the transparent colour. A single value between 0 and 255 makes it
    // partial. A tRNS chunk with nothing but 255 counts as no transparency, the same as having no
    // chunk.
    struct {
        TBytes Alpha;
        TPNGTransparencyMode Mode;
        TColor Transparent;
    } Cases[] = {{{}, ptmNone, 0},
                 {{255, 0}, ptmBit, RGB(0, 255, 0)},
                 {{255, 128, 0}, ptmPartial, 0},
                 {{255, 255, 255, 255}, ptmNone, 0}};
    for (const auto& C : Cases) {
        std::vector<TChunkSpec> Chunks = {Ihdr(4, 1, 2, COLOR_PALETTE), Plte};
        // PNG wants tRNS after PLTE and before the first IDAT, so the order of these pushes
        // matters.
        if (!C.Alpha.empty()) Chunks.push_back({"tRNS", C.Alpha});
        Chunks.push_back(Idat(Rows));
        Chunks.push_back(Iend);
        TPngImage Png;
        Load(Png, MakePng(Chunks));
        EXPECT_EQ(Png.TransparencyMode(), C.Mode);
        EXPECT_EQ(Png.TransparentColor(), C.Transparent);
        Png.CreateAlpha();
        EXPECT_EQ(Png.Header().ColorType, COLOR_RGBALPHA);
        // Index 2 was blue in the palette; its colour must survive the change to RGBA.
        EXPECT_EQ(Png.Pixels(2, 0), RGB(0, 0, 255));
        // A tRNS chunk may be shorter than the palette, and the entries it leaves out are opaque:
        // {255, 0} gives the four pixels alpha 255, 0, 255, 255.
        for (int X = 0; X < 4; ++X)
            EXPECT_EQ(Png.AlphaScanline(0)[X], size_t(X) < C.Alpha.size() ? C.Alpha[size_t(X)] : 255);
    }

    // A grey key: bit transparency, kept as alpha 0 by CreateAlpha.
    TPngImage Grey;
    // The key is the two-byte sample 5, and 0x5F holds the samples 5 and 15. Widened from 4 to 8
    // bits by a factor of 17 they become 85 and 255, the greys expected below.
    Load(Grey, MakePng({Ihdr(2, 1, 4, COLOR_GRAYSCALE), {"tRNS", {0, 5}}, Idat({0, 0x5F}), Iend}));
    EXPECT_EQ(Grey.TransparencyMode(), ptmBit);
    EXPECT_EQ(Grey.TransparentColor(), RGB(85, 85, 85));
    Grey.CreateAlpha();
    EXPECT_EQ(Grey.Header().ColorType, COLOR_GRAYSCALEALPHA);
    // PNG has grey with alpha at 8 and 16 bits only, so the 4-bit samples have to be widened.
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
    // An assertion, because the next line dereferences the result.
    ASSERT_NE(Copy.FindChunk("gAMA"), nullptr);
    EXPECT_EQ(Copy.FindChunk("gAMA")->Data, (TBytes{0, 0, 0xB1, 0x8F}));
    Copy.RemoveChunk(Copy.FindChunk("gAMA"));
    // Png still holds gAMA from its first load, so this also needs Load to drop the chunks of the
    // picture it replaces.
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

TEST(PngImage, DamagedFilesRaiseAndLeaveThePictureAlone) {
    const TBytes Good = SoundRgbPng();
    TPngImage Png;
    // A picture one pixel wide with a colour of its own. It stays in use through all the failed
    // loads, so a load that replaced even its size or its pixel before raising would be noticed.
    Load(Png, MakePng({Ihdr(1, 1, 8, COLOR_RGB), Idat({0, 9, 8, 7}), Iend}));
    for (const TDamagedPng& C : DamagedPngFiles()) {
        EXPECT_THROW(Load(Png, C.Data), EPNGError) << C.Name;
        EXPECT_EQ(Png.Width(), 1) << C.Name;
        EXPECT_EQ(Png.Pixels(0, 0), RGB(9, 8, 7)) << C.Name;
    }
    // Cut anywhere, the file raises.
    for (size_t Size = 0; Size < Good.size(); ++Size)
        EXPECT_THROW(Load(Png, TBytes(Good.begin(), Good.begin() + static_cast<ptrdiff_t>(Size))), EPNGError) << Size;
    // The loop stops one byte short of the whole file. The complete one must load, also into a
    // picture that has been through all those failures.
    Load(Png, Good);
    EXPECT_EQ(Png.Pixels(1, 0), RGB(4, 5, 6));
}

TEST(PngImage, MissingResourceRaisesTheResourceError) {
    TPngImage Png;
    try {
        Png.LoadFromResourceName(GetModuleHandleW(nullptr), L"NO_SUCH_PNG");
        // The message is checked in the handler only, so without this line a load that raised
        // nothing would pass.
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
    // The bitmap's pixel reads 0xAARRGGBB, so red is 0x40 here, while a TColor made by RGB has red
    // in its lowest byte. The last check fails if the two orders are confused.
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
    // The picture grows fourfold each way: its left pixel covers columns 0 to 3 and its right one
    // columns 4 to 7. The points read below lie inside these halves, away from the seam.
    Target.Canvas()->StretchDraw(Rect(0, 0, 8, 4), &Png);
    EXPECT_EQ(PixelColor(Target, 1, 1), clRed);
    // Alpha 128 of 255 mixes red and blue about half and half.
    EXPECT_TRUE(SameColor(PixelColor(Target, 6, 2), Blend(clRed, clBlue, 128))) << std::hex << PixelColor(Target, 6, 2);
}

}  // namespace
