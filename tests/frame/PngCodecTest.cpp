// The PNG codec on its own: round trips of every format, the image data as
// one zlib stream in one run of chunks, damaged files refused for their
// reason, and memory taken only for data that is there.
#include "frame/PngCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/frame/PngCases.h"
#include "tests/support/AllocatedBytes.h"

namespace {

TPngData Decoded(const TBytes& File) { return DecodePng(File.data(), File.size()); }

// The message File is refused with; empty when it is read.
std::string Refusal(const TBytes& File) {
    try {
        Decoded(File);
        return std::string();
    } catch (const EPNGError& E) {
        return UTF8Encode(E.Message);
    }
}

// ---- Round trips ------------------------------------------------------------

class PngCodecRoundTrip : public testing::TestWithParam<TFormatCase> {};

// Odd sizes, so that packed rows end inside a byte; every sample different
// from its neighbours, transparency and kept chunks in each place.
TEST_P(PngCodecRoundTrip, KeepsEverythingAndWritesTheSameFileAgain) {
    TPngData Image;
    Image.Header = {7, 5, GetParam().BitDepth, GetParam().ColorType, 0};
    Image.Allocate();
    const uint16_t Max = static_cast<uint16_t>((1 << Image.Header.BitDepth) - 1);
    const int Samples = Image.Header.SampleCount();
    for (size_t P = 0; P < Image.PixelCount(); ++P) {
        uint16_t S[4];
        for (int C = 0; C < Samples; ++C) S[C] = static_cast<uint16_t>((P * 4099 + C * 257) & Max);
        Image.PutSamples(P, S);
    }
    if (Image.Header.ColorType == COLOR_PALETTE) {
        for (int I = 0; I <= Max; ++I) Image.Palette.push_back({Byte(I * 3), Byte(255 - I), Byte(I * 7)});
        Image.PaletteAlpha = {0, 128};
    } else if (!Image.Header.HasAlphaChannel()) {
        Image.HasKey = true;
        std::fill(Image.Key, Image.Key + 3, Max);
        if (!Image.Header.IsRgb()) Image.Key[1] = Image.Key[2] = 0;
    }
    Image.Chunks = {{"gAMA", {0, 0, 0xB1, 0x8F}, cpBeforePalette},
                    {"tEXt", {'a', 0, 'b'}, cpBeforeData},
                    {"zzZz", {}, cpAfterData}};
    if (Image.Header.ColorType != COLOR_PALETTE) Image.Chunks[1].Place = cpBeforePalette;  // no palette to follow

    const TBytes File = EncodePng(Image);
    const TPngData Copy = Decoded(File);
    EXPECT_EQ(Copy.Header.Width, 7);
    EXPECT_EQ(Copy.Header.Height, 5);
    EXPECT_EQ(Copy.Header.ColorType, Image.Header.ColorType);
    EXPECT_EQ(Copy.Header.BitDepth, Image.Header.BitDepth);
    EXPECT_EQ(Copy.Color, Image.Color);
    EXPECT_EQ(Copy.ColorLow, Image.ColorLow);
    EXPECT_EQ(Copy.Alpha, Image.Alpha);
    EXPECT_EQ(Copy.AlphaLow, Image.AlphaLow);
    EXPECT_EQ(Copy.Palette, Image.Palette);
    EXPECT_EQ(Copy.PaletteAlpha, Image.PaletteAlpha);
    EXPECT_EQ(Copy.HasKey, Image.HasKey);
    EXPECT_TRUE(std::equal(Copy.Key, Copy.Key + 3, Image.Key));
    ASSERT_EQ(Copy.Chunks.size(), Image.Chunks.size());
    for (size_t I = 0; I < Copy.Chunks.size(); ++I) {
        EXPECT_EQ(Copy.Chunks[I].Name, Image.Chunks[I].Name);
        EXPECT_EQ(Copy.Chunks[I].Data, Image.Chunks[I].Data);
        EXPECT_EQ(Copy.Chunks[I].Place, Image.Chunks[I].Place) << Copy.Chunks[I].Name;
    }
    EXPECT_EQ(EncodePng(Copy), File);
    std::vector<uint32_t> Pixels(Copy.PixelCount());
    Copy.ArgbPixels(Pixels.data());
    for (size_t P = 0; P < Pixels.size(); ++P) EXPECT_EQ(Pixels[P], Copy.Argb(P)) << "pixel " << P;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, PngCodecRoundTrip, testing::ValuesIn(EveryPngFormat));

// ---- The image data ---------------------------------------------------------

// 3 x 3, interlaced and not: the same pixels.
TEST(PngCodec, ReadsInterlacedImages) {
    auto Pixel = [](int X, int Y) { return TBytes{Byte(X * 80), Byte(Y * 90), Byte(X * Y * 30)}; };
    TBytes Plain, Interlaced, Expected;  // Expected: the colour plane, blue, green, red
    for (int Y = 0; Y < 3; ++Y) {
        Plain.push_back(0);
        for (int X = 0; X < 3; ++X) {
            const TBytes P = Pixel(X, Y);
            Plain.insert(Plain.end(), P.begin(), P.end());
            Expected.insert(Expected.end(), P.rbegin(), P.rend());
        }
    }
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
    EXPECT_EQ(Decoded(MakePng({Ihdr(3, 3, 8, COLOR_RGB), Idat(Plain), Iend})).Color, Expected);
    EXPECT_EQ(Decoded(MakePng({Ihdr(3, 3, 8, COLOR_RGB, 1), Idat(Interlaced), Iend})).Color, Expected);
}

// Every filter type (0 to 4, one per row of 2 x 5 grey), on values worked out
// by hand.
TEST(PngCodec, UndoesEveryFilter) {
    const TBytes Rows = {0, 10, 20, 1, 30, 5, 2, 1, 1, 3, 4, 4, 4, 200, 100};
    EXPECT_EQ(Decoded(MakePng({Ihdr(2, 5, 8, COLOR_GRAYSCALE), Idat(Rows), Iend})).Color,
              (TBytes{10, 20, 30, 35, 31, 36, 19, 31, 219, 63}));
}

// Each filter undone, as the format defines it, byte by byte.
TBytes UnfilteredRows(const TBytes& Filtered, size_t RowBytes, size_t Bpp) {
    TBytes Rows(RowBytes, 0);  // a row of zeros above the first, left out at the end
    for (size_t Start = 0; Start < Filtered.size(); Start += RowBytes + 1) {
        const size_t At = Rows.size(), Up = At - RowBytes;
        for (size_t I = 0; I < RowBytes; ++I) {
            const int A = I >= Bpp ? Rows[At + I - Bpp] : 0, B = Rows[Up + I], C = I >= Bpp ? Rows[Up + I - Bpp] : 0;
            const int P = A + B - C, PA = std::abs(P - A), PB = std::abs(P - B), PC = std::abs(P - C);
            const int Predicted[5] = {0, A, B, (A + B) / 2, PA <= PB && PA <= PC ? A : PB <= PC ? B : C};
            Rows.push_back(Byte(Filtered[Start + 1 + I] + Predicted[Filtered[Start]]));
        }
    }
    return TBytes(Rows.begin() + std::ptrdiff_t(RowBytes), Rows.end());
}

// Whole pixels of three and four bytes, each filter after each other (and
// first, below no row), on bytes from a small set so that Paeth's distances
// tie and sums wrap; compared with the format's definition. The pixels read
// all at once are those read one by one.
TEST(PngCodec, UndoesEveryFilterOnWholePixels) {
    const Byte Values[] = {0, 1, 2, 127, 128, 254, 255};
    for (const Byte ColorType : {COLOR_RGB, COLOR_RGBALPHA}) {
        const size_t Bpp = ColorType == COLOR_RGB ? 3 : 4, Width = 7, RowBytes = Width * Bpp;
        for (int First = 0; First <= 4; ++First) {
            TBytes Filtered;
            size_t Next = size_t(First) * 5;
            for (const int Type : {First, 0, 1, 2, 3, 4, 4, 3, 2, 1}) {
                Filtered.push_back(Byte(Type));
                for (size_t I = 0; I < RowBytes; ++I, Next = (Next * 5 + 3) % 997)
                    Filtered.push_back(Values[Next % std::size(Values)]);
            }
            const int32_t Height = int32_t(Filtered.size() / (RowBytes + 1));
            const TPngData Image = Decoded(MakePng({Ihdr(int32_t(Width), Height, 8, ColorType), Idat(Filtered), Iend}));
            const TBytes Rows = UnfilteredRows(Filtered, RowBytes, Bpp);
            TBytes Color, Alpha;  // the planes: blue, green, red; alpha
            for (size_t P = 0; P < Rows.size(); P += Bpp) {
                Color.insert(Color.end(), {Rows[P + 2], Rows[P + 1], Rows[P]});
                if (Bpp == 4) Alpha.push_back(Rows[P + 3]);
            }
            EXPECT_EQ(Image.Color, Color) << Bpp << " bytes, first row filter " << First;
            EXPECT_EQ(Image.Alpha, Alpha) << Bpp << " bytes, first row filter " << First;
            std::vector<uint32_t> Pixels(Image.PixelCount());
            Image.ArgbPixels(Pixels.data());
            for (size_t P = 0; P < Pixels.size(); ++P) ASSERT_EQ(Pixels[P], Image.Argb(P)) << Bpp << " bytes, pixel " << P;
        }
    }
}

// One zlib stream over any number of image data chunks in one run, empty
// ones included; what the stream holds beyond the image is not read.
TEST(PngCodec, ReadsTheImageDataHoweverItIsSplit) {
    const TChunkSpec Header = Ihdr(2, 1, 8, COLOR_RGB);
    const TBytes Stream = Compressed(SoundRgbRow);
    std::vector<TChunkSpec> OneByteEach = {Header};
    for (Byte B : Stream) OneByteEach.push_back({"IDAT", {B}});
    OneByteEach.push_back(Iend);
    TBytes TwoRows = SoundRgbRow, Trailed = Stream;
    TwoRows.insert(TwoRows.end(), SoundRgbRow.begin(), SoundRgbRow.end());
    Trailed.insert(Trailed.end(), {1, 2, 3});
    const TChunkSpec Text = {"tEXt", {'a', 0, 'b'}};
    const struct {
        const char* Name;
        TBytes File;
    } Cases[] = {
        {"empty first chunk", MakePng({Header, {"IDAT", {}}, {"IDAT", Stream}, Iend})},
        {"empty last chunk", MakePng({Header, {"IDAT", Stream}, {"IDAT", {}}, Iend})},
        {"one byte a chunk", MakePng(OneByteEach)},
        {"other chunks around the run", MakePng({Header, Text, {"IDAT", Stream}, Text, Iend})},
        {"rows beyond the image", MakePng({Header, Idat(TwoRows), Iend})},
        {"bytes after the stream", MakePng({Header, {"IDAT", Trailed}, Iend})},
    };
    for (const auto& C : Cases) {
        const std::string Message = Refusal(C.File);
        EXPECT_EQ(Message, "") << C.Name;
        if (Message.empty()) {
            EXPECT_EQ(Decoded(C.File).Color, (TBytes{3, 2, 1, 6, 5, 4})) << C.Name;
        }
    }
}

TEST(PngCodec, RefusesDamagedFilesForTheirReason) {
    for (const TDamagedPng& C : DamagedPngFiles())
        EXPECT_THAT(Refusal(C.Data), testing::HasSubstr(UTF8Encode(C.Reason))) << C.Name;
}

// A header may promise far more than the file holds. The image is made only
// where the data can fill it (deflate gives at most 1032 bytes for one) and
// the rows are inflated one at a time, so a short file costs memory for what
// it holds. The count is of operator new (the codec's buffers); zlib's own
// state is a few kilobytes taken with malloc.
TEST(PngCodec, MemoryFollowsTheDataNotTheHeader) {
    // 65535 x 512 at 16 bits RGBA: 268 MB of rows promised.
    const TChunkSpec Huge = Ihdr(65535, 512, 16, COLOR_RGBALPHA);
    const size_t Row = 65535 * 8 + 1;
    const struct {
        const char* Name;
        TBytes File;
        size_t Bound;
    } Cases[] = {
        {"one byte of rows", MakePng({Huge, Idat({0}), Iend}), 1 << 20},
        {"two rows of zeros", MakePng({Huge, Idat(TBytes(2 * Row, 0)), Iend}), 4 * Row},
    };
    for (const auto& C : Cases) {
        const size_t Before = AllocatedBytes();
        EXPECT_THAT(Refusal(C.File), testing::HasSubstr("image data is incomplete")) << C.Name;
        EXPECT_LT(AllocatedBytes() - Before, C.Bound) << C.Name << ", a file of " << C.File.size() << " bytes";
    }
    // The count does see the codec's buffers: a whole 512 x 512 RGBA image
    // takes its 1 MB of pixels.
    const TBytes Whole = MakePng({Ihdr(512, 512, 8, COLOR_RGBALPHA), Idat(TBytes(512 * (512 * 4 + 1), 0)), Iend});
    const size_t Before = AllocatedBytes();
    EXPECT_EQ(Refusal(Whole), "");
    EXPECT_GT(AllocatedBytes() - Before, size_t(512) * 512 * 4);
}

}  // namespace
