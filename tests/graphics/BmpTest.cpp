// The BMP format: the format registry, writing at every depth, reading back,
// and malformed files.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "graphics/FmtBMP.h"

namespace {

using TBytes = std::vector<Byte>;

// Writes the low Size bytes of Value at offset At, least significant byte first, as BMP fields are
// stored: Put(B, 14, 32, 2) stores 0x20, then 0x00. It doesn't grow B, so At + Size must already
// lie within it.
void Put(TBytes& B, size_t At, uint32_t Value, int Size) {
    for (int I = 0; I < Size; ++I) B[At + I] = Byte(Value >> (8 * I));
}
uint32_t Get(const TBytes& B, size_t At, int Size) {
    uint32_t V = 0;
    for (int I = 0; I < Size; ++I) V |= uint32_t(B[At + I]) << (8 * I);
    return V;
}

// A bare 40-byte info header with the given fields, then Rest.
TBytes Dib(int32_t Width, int32_t Height, int32_t Bits, uint32_t Compression, const TBytes& Rest,
           uint32_t ColorsUsed = 0) {
    TBytes B(40, 0);
    Put(B, 0, 40, 4);
    // The casts keep negative values in two's complement, so a height of -2 is stored as
    // 0xFFFFFFFE and reads back as the signed mark of a top-down image.
    Put(B, 4, uint32_t(Width), 4);
    Put(B, 8, uint32_t(Height), 4);
    Put(B, 12, 1, 2);
    Put(B, 14, uint32_t(Bits), 2);
    Put(B, 16, Compression, 4);
    // A count of 0 asks for the full palette of the depth, 256 entries at 8 bits. Cases with a
    // two-colour palette therefore pass 2, unless they test a palette that is cut short.
    Put(B, 32, ColorsUsed, 4);
    B.insert(B.end(), Rest.begin(), Rest.end());
    return B;
}

// A is taken by value, so the caller's array is copied and stays as it was. The cases below can
// extend the same Palette2 again and again.
TBytes Cat(TBytes A, const TBytes& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// S holding Bytes, at its start.
TMemoryStream& Fill(TMemoryStream& S, const TBytes& Bytes) {
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    // Writing leaves the position at the end, and a reader starting there would find no data.
    S.SetPosition(0);
    return S;
}

// Each call uses a new format object, so flags set by one test can't reach another. The result
// tells whether the reader accepted the bytes, and Image shows whether a refusal left it alone.
bool Load(const TBytes& Bytes, TRaster32& Image) {
    TMemoryStream S;
    return TImageFormat_BMP().LoadFromStream(&Fill(S, Bytes), &Image, 0);
}

// Without FileHeader the bytes begin at the info header, so field offsets such as 14 for the depth
// apply directly. With it, they all move up by 14.
TBytes Save(TRaster32& Image, bool FileHeader = false) {
    TMemoryStream S;
    TImageFormat_BMP Format;
    Format.fIncludeFileHeaderInSaveStream = FileHeader;
    Format.SaveToStream(&S, &Image, 0);
    TBytes B(size_t(S.Size()));
    S.SetPosition(0);
    if (!B.empty()) S.ReadBuffer(B.data(), int64_t(B.size()));
    return B;
}

// Width x Height opaque pixels cycling through Colors distinct RGB values.
TRaster32 WithColors(int32_t Width, int32_t Height, int32_t Colors, Byte Alpha = 255) {
    TArrayOfColor32 Pixels;
    // The factor is odd, so its multiples stay distinct in the low 24 bits. From index 255 on the
    // product needs a 25th bit (255 * 0x010203 = 0x010100FD), which falls on the lowest alpha bit.
    // That changes nothing at alpha 255, but it would alter an even alpha, so translucent images
    // here need fewer colours.
    for (int32_t I = 0; I < Width * Height; ++I) Pixels.push_back(TColor32(Alpha) << 24 | TColor32(I % Colors) * 0x010203);
    return TRaster32(std::move(Pixels), Width, Height);
}

// The depth follows from the number of colours and from alpha: 2 colours fit in 1 bit, 16 in 4, 17
// need 8, and 300 need 24 without a palette. A uniform alpha of 200 still gets a palette, while
// alpha 100 goes to 32 bits and the 108-byte header.
TEST(BmpFormat, WritesTheFewestBitsAndReadsBack) {
    struct Case {
        int32_t Colors;
        Byte Alpha;
        int32_t Bits, HeaderSize, PaletteSize;
    } Cases[] = {
        {2, 255, 1, 40, 2}, {5, 255, 4, 40, 5}, {16, 200, 4, 40, 16}, {17, 255, 8, 40, 17},
        {256, 255, 8, 40, 256}, {300, 255, 24, 40, 0}, {7, 100, 32, 108, 0}, {1, 0, 32, 108, 0},
    };
    // The widths vary the padding that brings each row to a multiple of four bytes. At 24 bits, 3
    // pixels take 9 bytes and 3 of padding, while 20 pixels take 60 and need none. At 4 bits, 7
    // pixels end in the middle of a byte.
    for (const Case& C : Cases)
        for (const int32_t Width : {3, 7, 20}) {
            // With 120 rows even width 3 gives 360 pixels, enough for all 300 colours to occur.
            TRaster32 Image = WithColors(Width, 120, C.Colors, C.Alpha);
            const TBytes Bytes = Save(Image);
            EXPECT_EQ(Get(Bytes, 0, 4), uint32_t(C.HeaderSize)) << C.Colors;
            EXPECT_EQ(Get(Bytes, 14, 2), uint32_t(C.Bits)) << C.Colors;
            EXPECT_EQ(Get(Bytes, 32, 4), uint32_t(C.PaletteSize)) << C.Colors;
            TRaster32 Again;
            ASSERT_TRUE(Load(Bytes, Again)) << C.Colors;
            TArrayOfColor32 Expected = Image.Pixels();
            // Alpha is kept at 32 bits only.
            if (C.Bits != 32)
                for (TColor32& P : Expected) P |= 0xFF000000;
            EXPECT_EQ(Again.Pixels(), Expected) << C.Colors << " colours, width " << Width;
            EXPECT_EQ(Again.Width(), Width);
        }
}

TEST(BmpFormat, FourBitRowsPackHighNibbleFirst) {
    // Four colours, indices 1, 2, 3 and 0 (black) in the row.
    TRaster32 WithBlack(TArrayOfColor32{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000000}, 4, 1);
    const TBytes Bytes = Save(WithBlack);
    ASSERT_EQ(Get(Bytes, 14, 2), 4u);
    // The pixels follow the header and four palette entries of 4 bytes each, at offset 56.
    const size_t Pixels = 40 + 4 * 4;
    // Two indices share a byte, the left pixel in the high half: 1 and 2 give 0x12, 3 and 0 give
    // 0x30. Two zero bytes then pad the row to four. Black has index 0 although it comes last in
    // the row.
    EXPECT_EQ(TBytes(Bytes.begin() + Pixels, Bytes.end()), TBytes({0x12, 0x30, 0, 0}));
}

TEST(BmpFormat, FileHeaderAndEmptyImages) {
    TRaster32 Image = WithColors(20, 20, 300);
    const TBytes File = Save(Image, true);
    EXPECT_EQ(File[0], 'B');
    EXPECT_EQ(File[1], 'M');
    EXPECT_EQ(Get(File, 2, 4), File.size());
    // 300 colours are written at 24 bits without a palette, so the pixels start right after both
    // headers, at 54.
    EXPECT_EQ(Get(File, 10, 4), 14u + 40);
    TRaster32 Again;
    ASSERT_TRUE(Load(File, Again));
    EXPECT_EQ(Again.Pixels(), Image.Pixels());

    // An empty image still produces both headers, 122 bytes in all, but the file size field is
    // expected to stay 0, as is the width at 14 + 4.
    TRaster32 Empty;
    const TBytes Bare = Save(Empty, true);
    EXPECT_EQ(Bare.size(), 14u + 108);
    EXPECT_EQ(Get(Bare, 2, 4), 0u);
    EXPECT_EQ(Get(Bare, 14 + 4, 4), 0u);
}

TEST(BmpFormat, BottomUpAndTopDownRows) {
    // Two rows of two 32-bit pixels, every alpha 0: read as opaque.
    const TBytes Rows = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    TRaster32 BottomUp, TopDown;
    // A positive height means that the first stored row is the bottom one, so the stored rows 1 2
    // and 3 4 come out as 3 4 and 1 2. The height of -2 below keeps the stored order. Pixel bytes
    // run blue, green, red, alpha, so {1, 0, 0, 0} is 0x000001.
    ASSERT_TRUE(Load(Dib(2, 2, 32, 0, Rows), BottomUp));
    ASSERT_TRUE(Load(Dib(2, -2, 32, 0, Rows), TopDown));
    EXPECT_EQ(BottomUp.Pixels(), TArrayOfColor32({0xFF000003, 0xFF000004, 0xFF000001, 0xFF000002}));
    EXPECT_EQ(TopDown.Pixels(), TArrayOfColor32({0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}));
}

// The same bytes as a file: "BM" and the pixel data's offset from its start.
TBytes BmpFile(const TBytes& Dib, uint32_t PixelOffset) {
    TBytes Header(14, 0);
    Header[0] = 'B', Header[1] = 'M';
    Put(Header, 2, uint32_t(14 + Dib.size()), 4);
    // The offset is stored as given and not checked against the data, which lets the cases point
    // it into the palette or beyond a gap. It counts from "BM", so it includes these 14 bytes.
    Put(Header, 10, PixelOffset, 4);
    return Cat(Header, Dib);
}

// Works on its own copy, so one good file can serve many cases, each with a single field changed.
TBytes WithField(TBytes B, size_t At, uint32_t Value, int Size) {
    Put(B, At, Value, Size);
    return B;
}

// Files the reader refuses leave the image alone; damaged pixel data gives
// a sized image, decoded as far as the data goes.
TEST(BmpFormat, MalformedFiles) {
    // Entries are stored blue, green, red and a spare byte. The eight bytes put the pixels at 14 +
    // 40 + 8 = 62. With an offset of 58 the second entry is read as pixels instead: its first
    // bytes, 255 and 0, give an index outside the palette (pixel 0) and red.
    const TBytes Palette2 = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
    // An expected 0 in the cases is a transparent pixel: either its index had no palette entry or
    // the codes never reached it.
    const TColor32 Red = 0xFFFF0000, Blue = 0xFF0000FF;
    TBytes ShortHeader = Dib(2, 2, 32, 0, {});
    ShortHeader.insert(ShortHeader.begin(), {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The 44 bytes left are more than a bare info header needs, but 14 of them are the file
    // header. Only 30 of the promised 40 remain, so a check of the total length alone would let
    // this through.
    ShortHeader.resize(14 + 30);
    // Loads as it stands, so a refusal of one of its altered copies comes from the altered field.
    const TBytes Plain = Dib(2, 1, 32, 0, TBytes(8, 0x7F));
    struct Case {
        const char* Name;
        TBytes Bytes;
        bool Result;
        int32_t Width, Height;
        TArrayOfColor32 Pixels;  // checked when not empty
    } Cases[] = {
        {"under 40 bytes", TBytes(39, 40), false, 9, 9, {}},
        {"header size below 12", WithField(Plain, 0, 11, 4), false, 9, 9, {}},
        {"header size 20", WithField(Plain, 0, 20, 4), false, 9, 9, {}},
        {"header size 41", WithField(Plain, 0, 41, 4), false, 9, 9, {}},
        {"header cut short by the stream", ShortHeader, false, 9, 9, {}},
        {"no planes", WithField(Plain, 12, 0, 2), false, 9, 9, {}},
        {"two planes", WithField(Plain, 12, 2, 2), false, 9, 9, {}},
        {"2 bits per pixel", Dib(2, 1, 2, 0, TBytes(16, 0xFF)), false, 9, 9, {}},
        {"7 bits per pixel", Dib(2, 1, 7, 0, TBytes(16, 0xFF)), false, 9, 9, {}},
        {"33 bits per pixel", Dib(2, 1, 33, 0, TBytes(16, 0xFF)), false, 9, 9, {}},
        {"width 16384", Dib(16384, 1, 32, 0, {}), false, 9, 9, {}},
        {"height 16384", Dib(1, 16384, 32, 0, {}), false, 9, 9, {}},
        {"height -16384", Dib(1, -16384, 32, 0, {}), false, 9, 9, {}},
        {"height -2^31", Dib(1, INT_MIN, 32, 0, {}), false, 9, 9, {}},
        {"compression 4", Dib(1, 1, 32, 4, TBytes(4, 0)), false, 9, 9, {}},
        {"negative width", Dib(-4, 2, 32, 0, TBytes(64, 0x7F)), false, 9, 9, {}},
        {"negative width, top-down", Dib(-100, -3, 24, 0, TBytes(64, 0x7F)), false, 9, 9, {}},
        // The palette's bytes would pass for bit-field masks.
        {"1 bit with compression 3 (Huffman coded)",
         Dib(8, 1, 1, 3, Cat({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}, TBytes(12, 0xF0))), false, 9, 9, {}},
        {"RLE8 stored top-down", Dib(3, -1, 8, 1, Cat(Palette2, {3, 1, 0, 1}), 2), false, 9, 9, {}},
        {"RLE8 at 4 bits per pixel", Dib(3, 1, 4, 1, Cat(Palette2, {3, 1, 0, 1}), 2), false, 9, 9, {}},
        {"palette count far past the file",
         BmpFile(Dib(2, 1, 8, 0, Cat(Palette2, {1, 0, 0, 0}), 0x12341234), 14 + 40 + 8), false, 9, 9, {}},
        {"palette count past the file at 24 bits", Dib(1, 1, 24, 0, {1, 2, 3, 0}, 257), false, 9, 9, {}},
        {"rows cut short by the stream", Dib(2, -2, 24, 0, {1, 2, 3, 4, 5, 6, 0, 0}), false, 9, 9, {}},
        {"RLE8 codes too few for the image's area", Dib(1000, 1000, 8, 1, Cat(Palette2, {0, 0, 0, 1}), 2), false,
         9, 9, {}},
        {"indexed, index beyond the palette", Dib(4, 1, 8, 0, {0, 0, 255, 0, 0, 1, 2, 0}, 1), true, 4, 1,
         {Red, 0, 0, Red}},
        {"RLE8 run clipped to the row", Dib(3, 1, 8, 1, Cat(Palette2, {9, 1, 0, 0, 0, 1}), 2), true, 3, 1,
         {Blue, Blue, Blue}},
        {"RLE8 delta leaves the skipped pixels transparent",
         Dib(3, 1, 8, 1, Cat(Palette2, {1, 1, 0, 2, 200, 0, 0, 1}), 2), true, 3, 1, {Blue, 0, 0}},
        {"RLE8 delta with a vertical part moves to a later row",
         Dib(3, 2, 8, 1, Cat(Palette2, {1, 1, 0, 2, 1, 1, 1, 1, 0, 0, 0, 1}), 2), true, 3, 2,
         {0, 0, Blue, Blue, 0, 0}},
        {"RLE8 end of line inside a row goes on with the next",
         Dib(3, 2, 8, 1, Cat(Palette2, {1, 1, 0, 0, 2, 0, 0, 0, 0, 1}), 2), true, 3, 2, {Red, Red, 0, Blue, 0, 0}},
        {"RLE8 end of bitmap keeps the rows decoded", Dib(3, 2, 8, 1, Cat(Palette2, {1, 1, 0, 1, 2, 0}), 2), true, 3,
         2, {0, 0, 0, Blue, 0, 0}},
        {"RLE8 full row without its end of line stops",
         Dib(1, 2, 8, 1, Cat(Palette2, {1, 1, 1, 0, 0, 0, 1, 1, 0, 1}), 2), true, 1, 2, {0, Blue}},
        {"RLE8 odd absolute run, its pad byte, then a run",
         Dib(5, 1, 8, 1, Cat(Palette2, {0, 3, 1, 0, 1, 0, 2, 0, 0, 0, 0, 1}), 2), true, 5, 1,
         {Blue, Red, Blue, Red, Red}},
        {"RLE4 absolute run", Dib(3, 1, 4, 2, Cat(Palette2, {0, 3, 0x10, 0x10, 0, 1}), 2), true, 3, 1,
         {Blue, Red, Blue}},
        {"RLE8 absolute run longer than the row", Dib(2, 1, 8, 1, Cat(Palette2, {0, 4, 1, 0, 1, 1, 0, 1}), 2), true,
         2, 1, {Blue, Red}},
        // 256 entries are due; the pixel offset leaves room for two.
        {"palette cut short by the pixel offset", BmpFile(Dib(2, 1, 8, 0, Cat(Palette2, {1, 2, 0, 0})), 14 + 40 + 8),
         true, 2, 1, {Blue, 0}},
        {"pixel offset inside the palette", BmpFile(Dib(2, 1, 8, 0, Cat(Palette2, {1, 0, 0, 0}), 2), 14 + 40 + 4),
         true, 2, 1, {0, Red}},
        {"pixel offset past a gap", BmpFile(Dib(2, 1, 8, 0, Cat(Palette2, {9, 9, 1, 0, 0, 0}), 2), 14 + 40 + 10),
         true, 2, 1, {Blue, Red}},
    };
    // Expected pixels are listed from the top row, while RLE codes fill from the bottom. In the
    // vertical delta case, 1 1 paints blue at the bottom left and 0 2 1 1 moves one right and one
    // row up. The next 1 1 then paints the third pixel of the upper row, hence {0, 0, Blue, Blue,
    // 0, 0}.
    for (const Case& C : Cases) {
        // No case loads as 9 x 9, so finding that size afterwards shows that a refused file left
        // the image untouched.
        TRaster32 Image(9, 9);
        EXPECT_EQ(Load(C.Bytes, Image), C.Result) << C.Name;
        EXPECT_EQ(Image.Width(), C.Width) << C.Name;
        EXPECT_EQ(Image.Height(), C.Height) << C.Name;
        if (!C.Pixels.empty()) {
            EXPECT_EQ(Image.Pixels(), C.Pixels) << C.Name;
        }
    }
}

TEST(BmpFormat, TheFourthByteOfPlain32BitPixelsIsAlphaOnlyByAnAlphaMask) {
    // Two pixels: blue with 4th byte 0x80, green with 0; a header of Size
    // bytes whose alpha mask (from 56 bytes on) is AlphaMask.
    const auto Plain32 = [](int32_t Size, uint32_t AlphaMask) {
        // Holds the header bytes beyond the first 40, so Size must be at least 40.
        TBytes Header(size_t(Size - 40), 0);
        // Offset 12 here is offset 52 of the whole header. The mask takes four bytes, so only
        // headers of 56 bytes or more have room for it.
        if (Size >= 56) Put(Header, 12, AlphaMask, 4);
        TBytes B = Dib(2, 1, 32, 0, Cat(Header, {0xFF, 0, 0, 0x80, 0, 0xFF, 0, 0}));
        // Dib always writes 40 as the header size, so the real size has to replace it afterwards.
        Put(B, 0, uint32_t(Size), 4);
        return B;
    };
    struct Case {
        const char* Name;
        TBytes Bytes;
        TArrayOfColor32 Pixels;
    } Cases[] = {
        {"40-byte header", Plain32(40, 0), {0xFF0000FF, 0xFF00FF00}},
        {"V4 header without alpha mask", Plain32(108, 0), {0xFF0000FF, 0xFF00FF00}},
        {"V4 header with an alpha mask", Plain32(108, 0xFF000000), {0x800000FF, 0x0000FF00}},
        {"V5 header with an alpha mask", Plain32(124, 0xFF000000), {0x800000FF, 0x0000FF00}},
        {"V4 header whose alpha mask takes a colour's bits", Plain32(108, 0xFF), {0xFF0000FF, 0xFF00FF00}},
    };
    // Without a usable alpha mask both pixels must be opaque, even the first with its stored 0x80.
    // A mask of 0xFF overlaps blue and counts as none.
    for (const Case& C : Cases) {
        TRaster32 Image;
        ASSERT_TRUE(Load(C.Bytes, Image)) << C.Name;
        EXPECT_EQ(Image.Pixels(), C.Pixels) << C.Name;
    }
    // The clipboard form keeps alpha where it put it.
    TMemoryStream S;
    TImageFormat_BMP Clipboard;
    Clipboard.fUseClipboardFormat = true;
    TRaster32 Image;
    // The same 40-byte header gave opaque pixels above; with the clipboard flag set, the stored
    // alphas 0x80 and 0 come through.
    ASSERT_TRUE(Clipboard.LoadFromStream(&Fill(S, Plain32(40, 0)), &Image, 0));
    EXPECT_EQ(Image.Pixels(), TArrayOfColor32({0x800000FF, 0x0000FF00}));
}

TEST(BmpFormat, BitFieldsOfAnyWidth) {
    // One pixel after a 40-byte header and its three masks.
    const auto Masked = [](int32_t Bits, uint32_t R, uint32_t G, uint32_t B, uint32_t Pixel) {
        // Three masks of four bytes, then one row of four. A 16-bit pixel fills half of that row
        // and the zeros after it are its padding.
        TBytes Rest(12 + 4, 0);
        Put(Rest, 0, R, 4);
        Put(Rest, 4, G, 4);
        Put(Rest, 8, B, 4);
        Put(Rest, 12, Pixel, Bits / 8);
        return Dib(1, 1, Bits, 3, Rest);
    };
    // 56 bytes long. Cut to 48 it keeps the red and green masks and loses the blue one.
    const TBytes Whole = Masked(32, 0xFF0000, 0xFF00, 0xFF, 0);
    struct Case {
        const char* Name;
        TBytes Bytes;
        bool Result;
        TColor32 Pixel;  // checked when the file loads
    } Cases[] = {
        {"5-6-5, pure green", Masked(16, 0xF800, 0x07E0, 0x001F, 0x07E0), true, 0xFF00FF00},
        {"10-10-10, red full, green half", Masked(32, 0x3FF00000, 0x000FFC00, 0x3FF, 0x3FF00000 | 512 << 10), true,
         0xFFFF8000},
        {"16-bit red", Masked(32, 0xFFFF0000, 0xFF00, 0xFF, 0x80000040), true, 0xFF800040},
        {"one bit per channel", Masked(16, 4, 2, 1, 5), true, 0xFFFF00FF},
        {"overlapping masks", Masked(16, 0xF800, 0x0FE0, 0x001F, 0x07E0), false, 0},
        {"no mask for blue", Masked(16, 0xF800, 0x07E0, 0, 0x07E0), false, 0},
        {"masks cut short by the stream", TBytes(Whole.begin(), Whole.begin() + 48), false, 0},
    };
    // Each channel is scaled from its mask's width to 8 bits. All six green bits of 0x07E0 give
    // 0xFF, 512 of 1023 gives 0x80, and a single set bit gives 0xFF, so pixel 5 (binary 101) is
    // full red and blue without green.
    for (const Case& C : Cases) {
        TRaster32 Image(9, 9);
        EXPECT_EQ(Load(C.Bytes, Image), C.Result) << C.Name;
        EXPECT_EQ(Image.Pixels(), C.Result ? TArrayOfColor32({C.Pixel}) : TRaster32(9, 9).Pixels()) << C.Name;
    }
}

TEST(BmpFormat, StreamTestAndFormatRegistry) {
    const auto Valid = [](const TBytes& Bytes) {
        TMemoryStream S;
        const bool Result = TImageFormat_BMP().IsValidImageStream(&Fill(S, Bytes));
        // The test must put the position back, or a load that follows it would start in the middle
        // of the data. EXPECT_EQ is needed here because ASSERT_EQ can't be used in a function that
        // returns a value.
        EXPECT_EQ(S.Position(), 0);
        return Result;
    };
    EXPECT_TRUE(Valid({124, 0, 0, 0, 0}));
    EXPECT_TRUE(Valid({'B', 'M', 0, 0, 0}));
    // 40 is a header size the reader accepts, but four bytes are too few to pass.
    EXPECT_FALSE(Valid({40, 0, 0, 0}));
    EXPECT_FALSE(Valid({0x89, 'P', 'N', 'G', 13, 10, 26, 10}));

    ASSERT_NE(ImageFormatList, nullptr);
    // BMP has to be registered before this body runs, and be the only format in the test program;
    // another registration would break the counts here.
    ASSERT_EQ(ImageFormatList->size(), 1u);
    EXPECT_EQ((*ImageFormatList)[0]->Fmt, L"BMP");
    // Names that are empty or start with a digit, once a leading dot is dropped, must add nothing,
    // as the count below confirms.
    for (const wchar_t* Ignored : {L"", L".", L"1abc", L".9"})
        TRaster32::RegisterImageFormatClass(Ignored, ImageFormatClassOf<TImageFormat_BMP>, cpLow);
    // The dot and the letter case don't matter: ".bmp" finds the BMP entry and changes its sort
    // order, and no second entry appears.
    TRaster32::RegisterImageFormatClass(L".bmp", ImageFormatClassOf<TImageFormat_BMP>, cpHigh);
    ASSERT_EQ(ImageFormatList->size(), 1u);
    EXPECT_EQ((*ImageFormatList)[0]->SortOrder, cpHigh);
    TRaster32::RegisterImageFormatClass(L"bmp", ImageFormatClassOf<TImageFormat_BMP>, cpLow);
    EXPECT_EQ((*ImageFormatList)[0]->Fmt, L"BMP");

    TRaster32 Image = WithColors(4, 3, 5), Loaded(1, 1);
    TMemoryStream Bmp, Png;
    // No format is named here, so the raster has to find one from the bytes through the registry.
    EXPECT_TRUE(Loaded.LoadFromStream(&Fill(Bmp, Save(Image))));
    EXPECT_EQ(Loaded.Pixels(), Image.Pixels());
    // No registered format takes a PNG signature. The load fails and keeps the 4-pixel-wide image
    // of the load before.
    EXPECT_FALSE(Loaded.LoadFromStream(&Fill(Png, {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0})));
    EXPECT_EQ(Loaded.Width(), 4);
}

TEST(BmpFormat, SaveToFileNeedsAFolderAndAnImage) {
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / "norvane-bmp-test";
    std::filesystem::create_directories(Folder);
    const String Name = (Folder / "image.bmp").wstring();
    TRaster32 Image = WithColors(2, 2, 2), Empty;
    TImageFormat_BMP Format;
    // An empty image must be refused before the file is created, so that no empty file is left
    // behind.
    EXPECT_FALSE(Format.SaveToFile((Folder / "empty.bmp").wstring(), &Empty, 0));
    EXPECT_FALSE(std::filesystem::exists(Folder / "empty.bmp"));
    // The qualified name calls the base class's SaveToFile directly, past any override in the BMP
    // class. A name without a folder is refused there and nothing appears in the working
    // directory.
    EXPECT_FALSE(Format.TImageFormat::SaveToFile(L"bare.bmp", &Image, 0));
    EXPECT_FALSE(std::filesystem::exists("bare.bmp"));
    ASSERT_TRUE(Format.SaveToFile(Name, &Image, 0));
    // Saving to a file must leave the caller's flag as it was, or later stream saves would gain a
    // file header.
    EXPECT_FALSE(Format.fIncludeFileHeaderInSaveStream);
    TRaster32 Again;
    EXPECT_TRUE(Format.LoadFromFile(Name, &Again));
    EXPECT_EQ(Again.Pixels(), Image.Pixels());
    EXPECT_FALSE(Format.LoadFromFile((Folder / "missing.bmp").wstring(), &Again));
    std::filesystem::remove_all(Folder);
}

}  // namespace
