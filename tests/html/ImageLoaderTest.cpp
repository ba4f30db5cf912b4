// Picture kinds by their first bytes and the decoding of each kind to
// pixels, on pictures written at test time.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>

#include "../support/AllocatedBytes.h"
#include "ImagePictures.h"
#include "html/pictures/ImageLoader.h"

namespace {

// Checks two functions on pictures held in memory: DetectImageKind, which names a kind from the
// leading bytes, and DecodeImagePixels, which turns a whole stream into ARGB pixels. Small
// builders make the bytes, either from scratch or by patching a well-formed picture, and Fill puts
// them into a TMemoryStream for the call. Tables pair such bytes with the expected result, and the
// case name goes into the failure message. Decoded pictures are compared at a few probe points,
// while refused ones must return false, some of them also without a large allocation.
TBytes BytesOf(std::initializer_list<int> Values) { return TBytes(Values.begin(), Values.end()); }

TBytes TextBytes(const std::string& Text) { return TBytes(Text.begin(), Text.end()); }

// The signature sits at offset 40, after the four type bytes and 36 zero bytes that resize adds.
// The result is 44 bytes long, just as much as detection reads, so a shorter read would miss the
// signature.
TBytes EnhancedStart(bool WithSignature) {
    TBytes Head = BytesOf({1, 0, 0, 0});
    Head.resize(40);
    const TBytes Tail = WithSignature ? TextBytes(" EMF") : BytesOf({0, 0, 0, 0});
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}

struct TKindCase {
    const char* Name;
    TBytes Bytes;
    TImageKind Kind;
};

TEST(ImageKinds, DetectedByTheFirstBytes) {
    // Many accepted starts have a near miss beside them that differs in one respect. For the
    // Windows metafile the last two bytes are a little-endian version: 0, 3 gives 0x0300 and 0, 1
    // gives 0x0100, which are accepted, while 0, 2 is not.
    const TKindCase Cases[] = {
        {"empty", {}, ikNone},
        {"three bytes", TextBytes("GIF"), ikNone},
        {"GIF8 alone", TextBytes("GIF8"), ikGIF},
        {"placeable metafile", BytesOf({0xD7, 0xCD, 0xC6, 0x9A}), ikMetafile},
        {"enhanced metafile", EnhancedStart(true), ikMetafile},
        {"enhanced start without its signature", EnhancedStart(false), ikNone},
        {"enhanced start cut before the signature", BytesOf({1, 0, 0, 0, 0, 0, 0, 0}), ikNone},
        {"Windows metafile version 3", BytesOf({1, 0, 9, 0, 0, 3}), ikMetafile},
        {"Windows metafile version 1", BytesOf({2, 0, 9, 0, 0, 1}), ikMetafile},
        {"Windows metafile version 2", BytesOf({1, 0, 9, 0, 0, 2}), ikNone},
        {"Windows metafile header of 8", BytesOf({1, 0, 8, 0, 0, 3}), ikNone},
        {"Windows metafile cut short", BytesOf({1, 0, 9, 0, 0}), ikNone},
        {"icon", BytesOf({0, 0, 1, 0}), ikIcon},
        {"cursor", BytesOf({0, 0, 2, 0}), ikCursor},
        {"little-endian TIFF", BytesOf({'I', 'I', '*', 0}), ikTIFF},
        {"big-endian TIFF", BytesOf({'M', 'M', 0, '*'}), ikTIFF},
        {"PNG", BytesOf({0x89, 'P', 'N', 'G'}), ikPNG},
        {"bitmap", TextBytes("BM\x36\x01"), ikBMP},
        {"bitmap of two bytes", TextBytes("BM"), ikNone},
        {"JPEG", BytesOf({0xFF, 0xD8, 0xFF, 0xE0}), ikJPEG},
        {"text", TextBytes("<html>"), ikNone},
    };
    for (const TKindCase& Case : Cases) {
        TMemoryStream Stream;
        Fill(Stream, Case.Bytes);
        EXPECT_EQ(DetectImageKind(&Stream), Case.Kind) << Case.Name;
        // Up to 44 bytes are read, and the stream is left after them.
        EXPECT_EQ(Stream.Position(), std::min<int64_t>(static_cast<int64_t>(Case.Bytes.size()), 44)) << Case.Name;
    }
}

// Binds the picture size so that the pattern fits the two-argument callback of the picture
// writers. The probes below rely on red at 0,0 and 3,2, blue at 7,0 and green at 0,5.
uint32_t Pattern8x6(int32_t X, int32_t Y) { return QuarterPattern(X, Y, 8, 6); }

// The pattern with the upper-right pixel fully transparent.
uint32_t ClearCorner(int32_t X, int32_t Y) { return X == 7 && Y == 0 ? 0x00FFFFFF : Pattern8x6(X, Y); }

// Argb has alpha in its top byte, then red, green and blue, so 0xFFFF0000 is opaque red.
struct TArgbProbe {
    int32_t X, Y;
    uint32_t Argb;
};

struct TDecodeCase {
    const char* Name;
    TBytes Bytes;
    int32_t Width, Height;
    bool Transparent;
    std::vector<TArgbProbe> Probes;
    int Tolerance;  // per channel, for the lossy kind
};

// A fully transparent pixel matches on its alpha alone.
bool Near(uint32_t A, uint32_t B, int Tolerance) {
    // B must be the expected value, since the test is not symmetric: an expected 0x0000FF00
    // accepts any colour with alpha 0, but an opaque pixel there still fails.
    if (B >> 24 == 0) return A >> 24 == 0;
    // The four shifts compare blue, green, red and alpha in turn. With a tolerance of 24, an
    // expected 0xFF accepts 0xE7 and refuses 0xE6.
    for (int Shift = 0; Shift < 32; Shift += 8)
        if (std::abs(int(A >> Shift & 0xFF) - int(B >> Shift & 0xFF)) > Tolerance) return false;
    return true;
}

std::vector<TDecodeCase> DecodeCases() {
    const std::vector<TArgbProbe> Quarter = {
        {0, 0, 0xFFFF0000}, {7, 0, 0xFF0000FF}, {0, 5, 0xFF00FF00}, {3, 2, 0xFFFF0000}};
    std::vector<TArgbProbe> Cleared = Quarter;
    // Entry 1 is the probe at 7,0, the pixel ClearCorner clears. Reordering Quarter would change
    // the wrong probe.
    Cleared[1].Argb = 0x00FFFFFF;
    std::vector<TArgbProbe> IconCleared = Cleared;
    IconCleared[1].Argb &= 0x00FFFFFF;
    // The indexes run row by row: red and blue above, blue and index 2 below. Index 2 is also the
    // transparent one, so the pixel at 1,1 must come back with alpha 0.
    const TGifFrameContent Frame = [] {
        TGifFrameContent F = FrameOf(0, 0, 2, 2, {0, 1, 1, 2});
        F.WithControl = true;
        F.TransparentIndex = 2;
        return F;
    }();
    const TBytes Gif = TGifWriter(2, 2, {0xFF0000, 0x0000FF, 0x00FF00, 0}).Frame(Frame).Trailed();
    // The colour changes at x = 16, and the probes at 4 and 28 stay well away from that edge,
    // where lossy compression may mix the two sides.
    const auto Big = [](int32_t X, int32_t) -> uint32_t { return X < 16 ? 0xFFFF0000 : 0xFF0000FF; };
    const auto Grey = [](int32_t X, int32_t) -> uint32_t { return X < 16 ? 0xFF404040 : 0xFFC0C0C0; };
    return {
        {"bitmap", BmpPicture(8, 6, Pattern8x6), 8, 6, false, Quarter, 0},
        {"PNG with alpha", PngPicture(8, 6, ClearCorner, true), 8, 6, true, Cleared, 0},
        {"PNG without alpha", PngPicture(8, 6, Pattern8x6, false), 8, 6, false, Quarter, 0},
        {"icon", IconPicture(8, 6, ClearCorner), 8, 6, true, IconCleared, 0},
        {"cursor", IconPicture(8, 6, ClearCorner, true), 8, 6, true, IconCleared, 0},
        {"GIF", Gif, 2, 2, true, {{0, 0, 0xFFFF0000}, {1, 0, 0xFF0000FF}, {1, 1, 0x0000FF00}}, 0},
        {"JPEG", JpegPicture(32, 16, Big), 32, 16, false, {{4, 8, 0xFFFF0000}, {28, 8, 0xFF0000FF}}, 24},
        {"grey JPEG", JpegPicture(32, 16, Grey, true), 32, 16, false, {{4, 8, 0xFF404040}, {28, 8, 0xFFC0C0C0}}, 8},
    };
}

TEST(ImageDecoding, EveryKindToItsPixels) {
    for (const TDecodeCase& Case : DecodeCases()) {
        TMemoryStream Stream;
        Fill(Stream, Case.Bytes);
        // Decoding starts at position 0 wherever the stream stands, so the
        // same stream serves twice.
        for (int Pass = 0; Pass < 2; ++Pass) {
            // A new object for each pass, so the second cannot succeed on pixels left by the
            // first.
            TImagePixels Pixels;
            ASSERT_TRUE(DecodeImagePixels(&Stream, Pixels)) << Case.Name;
            ASSERT_EQ(Pixels.Width, Case.Width) << Case.Name;
            ASSERT_EQ(Pixels.Height, Case.Height) << Case.Name;
            // The size must hold before the probes index the array, so a mismatch ends the test
            // here.
            ASSERT_EQ(Pixels.Argb.size(), size_t(Case.Width) * size_t(Case.Height)) << Case.Name;
            EXPECT_EQ(Pixels.Transparent, Case.Transparent) << Case.Name;
            for (const TArgbProbe& P : Case.Probes) {
                // Rows are stored from the top without padding: the probe 0,5 in a picture 8 wide
                // reads element 5 * 8 + 0 = 40.
                const uint32_t Got = Pixels.Argb[size_t(P.Y) * size_t(Case.Width) + size_t(P.X)];
                EXPECT_TRUE(Near(Got, P.Argb, Case.Tolerance))
                    << Case.Name << " at " << P.X << "," << P.Y << ": " << std::hex << Got;
            }
        }
    }
}

TEST(ImageDecoding, KindsWithoutAPortableDecoderGiveNothing) {
    // The first four are kinds that detection recognises, so a known kind alone does not promise
    // pixels; the GIF8 entry has nothing after its mark.
    for (const TBytes& Bytes : {BytesOf({'I', 'I', '*', 0, 8, 0, 0, 0}), EnhancedStart(true),
                                BytesOf({1, 0, 9, 0, 0, 3, 0, 0}), TextBytes("GIF8"), TextBytes("plain text")}) {
        TMemoryStream Stream;
        Fill(Stream, Bytes);
        TImagePixels Pixels;
        EXPECT_FALSE(DecodeImagePixels(&Stream, Pixels));
        EXPECT_TRUE(Pixels.Argb.empty());
    }
    TImagePixels Pixels;
    EXPECT_FALSE(DecodeImagePixels(nullptr, Pixels));
}

// A run-length bitmap of Width x Height whose codes end every line at once:
// small data that its reader accepts for a large picture.
TBytes RunLengthBitmap(int32_t Width, int32_t Height, size_t DataBytes) {
    TBytes File = BmpPicture(1, 1, Pattern8x6);
    // Keeps the 14-byte file header and the 40-byte info header and drops the pixel of the 1 x 1
    // picture.
    File.resize(54);
    // A grey palette of 256 four-byte entries, which brings the file to 54 + 1024 = 1078 bytes.
    for (int I = 0; I < 256; ++I) File.insert(File.end(), {uint8_t(I), uint8_t(I), uint8_t(I), 0});
    File = Patched32(std::move(File), 10, uint32_t(File.size()));
    File = Patched32(std::move(File), 18, uint32_t(Width));
    File = Patched32(std::move(File), 22, uint32_t(Height));
    File = Patched16(std::move(File), 28, 8);
    File = Patched32(std::move(File), 30, 1);  // BI_RLE8
    File = Patched32(std::move(File), 46, 256);
    // In this compression a pair of zero bytes ends a line, so 300000 zero bytes hold 150000 line
    // ends, far more than 5793 lines need.
    File.resize(File.size() + DataBytes, 0);
    return Patched32(std::move(File), 2, uint32_t(File.size()));
}

// A PNG file with the header's sides replaced and its checksum made good.
TBytes PngWithSides(uint32_t Width, uint32_t Height) {
    TBytes File = PngPicture(4, 4, Pattern8x6, false);
    for (int I = 0; I < 4; ++I) {
        // PNG stores its numbers with the high byte first: 5793 is 0x16A1 and becomes 00 00 16 A1.
        File[16 + size_t(I)] = uint8_t(Width >> (24 - 8 * I));
        File[20 + size_t(I)] = uint8_t(Height >> (24 - 8 * I));
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right behind them at 29. With a stale one the file would be refused for damage and
    // not for its size.
    const uLong Crc = crc32(0, File.data() + 12, 17);
    for (int I = 0; I < 4; ++I) File[29 + size_t(I)] = uint8_t(Crc >> (24 - 8 * I));
    return File;
}

TBytes JpegWithSides(uint16_t Width, uint16_t Height) {
    TBytes File = JpegPicture(16, 16, Pattern8x6);
    const size_t At = JpegFrameSizeOffset(File);
    // In a JPEG frame header the height comes first and the width two bytes later.
    return Patched16BigEndian(Patched16BigEndian(std::move(File), At, Height), At + 2, Width);
}

TBytes GifWithScreen(uint16_t Width, uint16_t Height) {
    const TBytes File = TGifWriter(1, 1).Frame(FrameOf(0, 0, 1, 1, {1})).Trailed();
    // Only the screen size at offsets 6 and 8 grows; the frame stays 1 x 1, so the refusal has to
    // come from the screen.
    return Patched16(Patched16(File, 6, Width), 8, Height);
}

struct TLimitCase {
    const char* Name;
    TBytes Bytes;
};

// One pixel above the limit is 5793 x 5793; nothing near its size is
// allocated before the picture is refused.
TEST(ImageDecoding, PicturesAboveThePixelLimitAreRefusedBeforeAllocating) {
    const TLimitCase Cases[] = {
        {"run-length bitmap", RunLengthBitmap(5793, 5793, 300000)},
        {"PNG", PngWithSides(5793, 5793)},
        {"JPEG", JpegWithSides(5793, 5793)},
        {"GIF screen", GifWithScreen(5793, 5793)},
    };
    for (const TLimitCase& Case : Cases) {
        TMemoryStream Stream;
        Fill(Stream, Case.Bytes);
        // Taken after the stream is filled, so the file's own bytes do not count.
        const size_t Before = AllocatedBytes();
        TImagePixels Pixels;
        EXPECT_FALSE(DecodeImagePixels(&Stream, Pixels)) << Case.Name;
        // At four bytes a pixel, 5793 x 5793 would need about 134 million bytes, so the bound of 4
        // MiB shows clearly whether the pixels were allocated.
        EXPECT_LT(AllocatedBytes() - Before, size_t{4} << 20) << Case.Name;
    }
    // Within the limit the same kind of bitmap is read.
    TMemoryStream Small;
    // Shows that the refusal above was not due to the run-length form: 1000 zero bytes give 500
    // line ends for 200 lines.
    Fill(Small, RunLengthBitmap(300, 200, 1000));
    TImagePixels Pixels;
    EXPECT_TRUE(DecodeImagePixels(&Small, Pixels));
}

// libjpeg's fatal errors come back as a refused picture; the process goes on.
TEST(ImageDecoding, DamagedJpegIsRefusedWithoutEndingTheProcess) {
    // The product gives uneven colours that compress poorly, so most of the file is picture data
    // and a cut at three quarters falls among the rows, not in the headers.
    const TBytes Whole =
        JpegPicture(256, 64, [](int32_t X, int32_t Y) { return 0xFF000000u | uint32_t(X * Y * 7919); });
    const TBytes Damaged[] = {
        BytesOf({0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9}),  // a frame header of no size
        BytesOf({0xFF, 0xD8, 0x12, 0x34, 0x56}),                    // no image at all
        Patched16BigEndian(Whole, JpegFrameSizeOffset(Whole), 0),   // height 0
    };
    for (const TBytes& Bytes : Damaged) {
        TMemoryStream Stream;
        Fill(Stream, Bytes);
        TImagePixels Pixels;
        EXPECT_FALSE(DecodeImagePixels(&Stream, Pixels));
    }
    // A file cut short still gives its picture, the rows not read grey.
    TMemoryStream Cut;
    Fill(Cut, TBytes(Whole.begin(), Whole.begin() + ptrdiff_t(Whole.size() * 3 / 4)));
    TImagePixels Pixels;
    EXPECT_TRUE(DecodeImagePixels(&Cut, Pixels));
    EXPECT_EQ(Pixels.Width, 256);
}

}  // namespace
