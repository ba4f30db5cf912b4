// The GIF decoder: frames as an encoder writes them come back index for
// index; damaged and hostile files end as the decoder promises, within its
// memory budget; the strip composes frames with their transparency and
// disposal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "GifFiles.h"
#include "html/pictures/Gif.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/ErrorOf.h"

namespace {

void LoadGif(TGif& Gif, const TBytes& File) {
    TMemoryStream Stream;
    if (!File.empty()) Stream.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
    Gif.LoadFromStream(&Stream);
}

// Indexes that exercise the code table: runs, repeats and noise.
std::vector<uint8_t> Pattern(int32_t Width, int32_t Height, int32_t Colors, uint32_t Seed) {
    std::vector<uint8_t> Out(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    for (size_t I = 0; I < Out.size(); ++I) {
        Seed = Seed * 1103515245u + 12345u;
        const uint32_t Noise = (Seed >> 16) % static_cast<uint32_t>(Colors);
        Out[I] = static_cast<uint8_t>(I % 7 < 3 ? (I / 13) % static_cast<size_t>(Colors) : Noise);
    }
    return Out;
}

std::vector<uint32_t> Palette(int32_t Colors) {
    std::vector<uint32_t> Out(static_cast<size_t>(Colors));
    for (int32_t I = 0; I < Colors; ++I) Out[static_cast<size_t>(I)] = 0x010305u * static_cast<uint32_t>(I) + 0x102030u;
    return Out;
}

TEST(Gif, FramesComeBackIndexForIndex) {
    struct TCase {
        const char* Name;
        int32_t Width, Height, Colors;
        bool Interlaced, Local;
        int32_t Left, Top;
    };
    const TCase Cases[] = {
        {"1x1, 2 colours", 1, 1, 2, false, false, 0, 0},
        {"3x2, 4 colours", 3, 2, 4, false, false, 0, 0},
        {"300x200, 256 colours", 300, 200, 256, false, false, 0, 0},
        {"300x200, 16 colours, interlaced", 300, 200, 16, true, false, 0, 0},
        {"37x29, 8 colours, local table", 37, 29, 8, false, true, 0, 0},
        {"5x3, 3 colours, interlaced", 5, 3, 3, true, false, 0, 0},
        {"20x10 at 7,5, 32 colours", 20, 10, 32, false, false, 7, 5},
    };
    for (const TCase& C : Cases) {
        const auto Indexes = Pattern(C.Width, C.Height, C.Colors, 7u);
        TGifFrameContent Frame = FrameOf(C.Left, C.Top, C.Width, C.Height, Indexes, C.Interlaced);
        if (C.Local) Frame.LocalColors = Palette(C.Colors);
        const TBytes File =
            TGifWriter(C.Left + C.Width, C.Top + C.Height, C.Local ? std::vector<uint32_t>{} : Palette(C.Colors))
                .Frame(Frame)
                .Trailed();
        TGif Gif;
        LoadGif(Gif, File);
        ASSERT_EQ(Gif.ImageCount(), 1) << C.Name;
        EXPECT_EQ(Gif.GetImageDescriptor(0).rPixelList, Indexes) << C.Name;
        EXPECT_EQ(Gif.GetImageLeft(0), C.Left) << C.Name;
        EXPECT_EQ(Gif.GetImageTop(0), C.Top) << C.Name;
    }
}

TEST(Gif, FullCodeTableWithoutClearCode) {
    const auto Indexes = Pattern(256, 64, 256, 3u);  // enough strings to fill 4096 codes
    const TBytes File =
        TGifWriter(256, 64, Palette(256)).RawFrame(0, 0, 256, 64, 8, LzwCodes(Indexes, 8, false)).Trailed();
    TGif Gif;
    LoadGif(Gif, File);
    EXPECT_EQ(Gif.GetImageDescriptor(0).rPixelList, Indexes);
}

TEST(Gif, InterlacedRowsInPassOrder) {
    // Row r of the file holds index r: the image's row y shows which file
    // row landed there.
    std::vector<uint8_t> FileRows(10);
    std::iota(FileRows.begin(), FileRows.end(), 0);
    const TBytes File = TGifWriter(1, 10, Palette(16)).RawFrame(0, 0, 1, 10, 4, LzwCodes(FileRows, 4)).Trailed();
    TBytes Interlaced = File;
    Interlaced[6 + 7 + 48 + 9] |= 0x40;  // the descriptor's packed byte
    TGif Gif;
    LoadGif(Gif, Interlaced);
    // Rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9 in file order.
    EXPECT_EQ(Gif.GetImageDescriptor(0).rPixelList, (std::vector<uint8_t>{0, 5, 3, 6, 2, 7, 4, 8, 1, 9}));
}

// Minimum code size 3: clear 8, end 9, slots from 10, codes 4 bits wide.
// After a clear a slot that held a longer string holds a shorter one; the
// image ends right after it, and the rest of the row stays 0.
TEST(Gif, ASlotMadeAgainHoldsOnlyItsNewString) {
    const TBytes File = TGifWriter(20, 1, Palette(8))
                            .RawFrame(0, 0, 20, 1, 3, PackedCodes({8, 1, 2, 10, 11, 8, 3, 3, 3, 3, 12, 9}, 4))
                            .Trailed();
    TGif Gif;
    LoadGif(Gif, File);
    EXPECT_EQ(Gif.GetImageDescriptor(0).rPixelList,
              (std::vector<uint8_t>{1, 2, 1, 2, 2, 1, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Data going on past an interlaced image's last pass writes its rows again
// from the top; what it does not reach stays as the passes left it.
TEST(Gif, InterlacedDataPastTheLastPassWritesOver) {
    const std::vector<uint8_t> Row = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2};
    std::vector<uint8_t> Coded = Row;
    Coded.insert(Coded.end(), {1, 2, 1, 2, 1, 2, 3});
    TBytes File = TGifWriter(10, 1, Palette(4)).RawFrame(0, 0, 10, 1, 2, LzwCodes(Coded, 2)).Trailed();
    File[6 + 7 + 12 + 9] |= 0x40;  // the descriptor's packed byte
    TGif Gif;
    LoadGif(Gif, File);
    EXPECT_EQ(Gif.GetImageDescriptor(0).rPixelList, (std::vector<uint8_t>{1, 2, 1, 2, 1, 2, 3, 2, 1, 2}));
}

// A stream that is not in memory: the decoder reads it into a copy.
class TOtherStream : public TStream {
public:
    explicit TOtherStream(const TBytes& Bytes) : FBytes(Bytes) {}
    int32_t Read(void* Buffer, int32_t Count) override {
        const auto Moved = static_cast<int32_t>(std::clamp<int64_t>(std::ssize(FBytes) - FPosition, 0, Count));
        std::copy_n(FBytes.begin() + FPosition, Moved, static_cast<uint8_t*>(Buffer));
        FPosition += Moved;
        return Moved;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        FPosition = Offset + (Origin == soCurrent ? FPosition : Origin == soEnd ? std::ssize(FBytes) : 0);
        return FPosition;
    }
    void SetSize(int64_t) override {}

private:
    const TBytes& FBytes;
    int64_t FPosition = 0;
};

// The data's sub-blocks are read where they lie, whatever their sizes and
// whichever stream holds the file; the stream is left at its end.
TEST(Gif, DataOfAnyBlockSizeFromAnyStream) {
    const auto Indexes = Pattern(61, 23, 64, 11u);
    for (const size_t BlockSize : {size_t{1}, size_t{2}, size_t{3}, size_t{255}}) {
        const TBytes File = TGifWriter(61, 23, Palette(64))
                                .RawFrame(0, 0, 61, 23, 6, LzwCodes(Indexes, 6), BlockSize)
                                .Frame(FrameOf(0, 0, 1, 1, {1}))
                                .Trailed();
        TMemoryStream Memory;
        Memory.WriteBuffer(File.data(), std::ssize(File));
        TOtherStream Other(File);
        for (TStream* Stream : {static_cast<TStream*>(&Memory), static_cast<TStream*>(&Other)}) {
            const bool InMemory = Stream == &Memory;
            Stream->SetPosition(5);
            TGif Gif;
            Gif.LoadFromStream(Stream);
            ASSERT_EQ(Gif.ImageCount(), 2) << BlockSize << InMemory;
            EXPECT_EQ(Gif.GetImageDescriptor(0).rPixelList, Indexes) << BlockSize << InMemory;
            EXPECT_EQ(Stream->Position(), std::ssize(File)) << BlockSize << InMemory;
        }
    }
}

// Each frame starts its decoding afresh: a frame whose codes would mean
// something else after the table and bits of the one before.
TEST(Gif, EachFrameDecodesAlone) {
    const auto Wide = Pattern(300, 200, 256, 5u), Narrow = Pattern(37, 29, 4, 9u);
    TBytes Uneven = LzwCodes(Wide, 8);
    Uneven.push_back(0xA5);  // stray bits after the end code
    const TBytes File = TGifWriter(300, 200, Palette(256))
                            .RawFrame(0, 0, 300, 200, 8, Uneven)
                            .RawFrame(0, 0, 37, 29, 2, LzwCodes(Narrow, 2))
                            .RawFrame(0, 0, 4, 1, 2, PackedCodes({1, 2, 3, 5}, 3))  // no leading clear
                            .Frame(FrameOf(0, 0, 1, 1, {1}))
                            .Trailed();
    TGif Gif;
    LoadGif(Gif, File);
    ASSERT_EQ(Gif.ImageCount(), 4);
    EXPECT_EQ(Gif.GetImageDescriptor(0).rPixelList, Wide);
    EXPECT_EQ(Gif.GetImageDescriptor(1).rPixelList, Narrow);
    EXPECT_EQ(Gif.GetImageDescriptor(2).rPixelList, (std::vector<uint8_t>{1, 2, 3, 0}));
}

// A frame reaching past the screen keeps the part that shows, its rows
// as coded, plain or interlaced: the passes step over the frame's own
// height, below the screen too.
TEST(Gif, FramesPastTheScreenKeepTheirShownPart) {
    const auto Indexes = Pattern(30, 12, 16, 13u);
    struct TCase {
        int32_t ScreenHeight;
        bool Interlaced;
        size_t ShownRows;
    };
    for (const TCase& C : {TCase{10, false, 5}, TCase{20, true, 12}, TCase{10, true, 5}}) {
        TGif Gif;
        LoadGif(Gif,
             TGifWriter(20, C.ScreenHeight, Palette(16)).Frame(FrameOf(7, 5, 30, 12, Indexes, C.Interlaced)).Trailed());
        std::vector<uint8_t> Shown;
        for (size_t Y = 0; Y < C.ShownRows; ++Y) Shown.insert(Shown.end(), &Indexes[Y * 30], &Indexes[Y * 30 + 13]);
        const TGifImageDescriptor& ID = Gif.GetImageDescriptor(0);
        EXPECT_EQ(ID.rVisibleWidth, 13) << C.Interlaced;
        EXPECT_EQ(ID.rPixelList, Shown) << C.Interlaced;
    }
}

// Minimum code size 2: clear 4, end 5, first free slot 6, codes 3 bits
// wide. A second frame follows: it is read only when the first decoded
// without an error.
TEST(Gif, DamagedCodes) {
    struct TCase {
        const char* Name;
        std::vector<int32_t> Codes;
        std::vector<uint8_t> Pixels;  // a 4x1 image
        int32_t Images;
    };
    const TCase Cases[] = {
        {"a code past the next slot keeps what came before", {4, 1, 7, 2, 5}, {1, 0, 0, 0}, 1},
        {"the next slot is the previous string and its first byte", {4, 1, 6, 5}, {1, 1, 1, 0}, 2},
        {"without a leading clear the codes are read as after one", {1, 2, 3, 5}, {1, 2, 3, 0}, 2},
        {"without a leading clear the table starts as a clear leaves it", {1, 6, 2, 5}, {1, 1, 1, 2}, 2},
        {"without a leading clear a first code 0", {0, 5}, {0, 0, 0, 0}, 2},
        {"end right after a clear", {4, 3, 4, 5}, {3, 0, 0, 0}, 1},
        {"a code past the slots right after a clear is 0", {4, 7, 2, 5}, {0, 2, 0, 0}, 2},
        {"codes left in the bit buffer after the last byte", {4, 1, 2, 3, 5}, {1, 2, 3, 0}, 2},
    };
    for (const TCase& C : Cases) {
        const TBytes File = TGifWriter(4, 1, Palette(4))
                                .RawFrame(0, 0, 4, 1, 2, PackedCodes(C.Codes, 3))
                                .Frame(FrameOf(0, 0, 1, 1, {1}))
                                .Trailed();
        TGif Gif;
        LoadGif(Gif, File);
        ASSERT_EQ(Gif.ImageCount(), C.Images) << C.Name;
        EXPECT_EQ(Gif.GetImageDescriptor(0).rPixelList, C.Pixels) << C.Name;
    }
}

TEST(Gif, FileLevelOutcomes) {
    const TGifFrameContent Dot = FrameOf(0, 0, 1, 1, {1});
    const TBytes Control5 = {0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0};
    struct TCase {
        const char* Name;
        TBytes File;
        const wchar_t* Error;
        int32_t Images;
    };
    const TCase Cases[] = {
        {"lower-case signature", TGifWriter(1, 1, Palette(2), "gif89a").Frame(Dot).Trailed(), L"(no error)", 1},
        {"GIF88a", TGifWriter(1, 1, Palette(2), "GIF88a").Frame(Dot).Trailed(), L"TGif: Invalid GIF Signature Code", 0},
        {"no image", TGifWriter(1, 1).Trailed(), L"TGif: No Image Description", 0},
        {"empty file", {}, L"TGif: Invalid GIF Signature Code", 0},
        {"junk after the image", TGifWriter(1, 1).Frame(Dot).Bytes({0x99, 0x2C}).Untrailed(), L"(no error)", 1},
        {"junk before any image", TGifWriter(1, 1).Bytes({0x99}).Frame(Dot).Trailed(),
         L"TGif: Unknown Graphics Operation Code", 0},
        {"control size 5 first", TGifWriter(1, 1).Bytes(Control5).Frame(Dot).Trailed(),
         L"TGif: Invalid Extension Block Size", 0},
        {"control size 5 after an image", TGifWriter(1, 1).Frame(Dot).Bytes(Control5).Frame(Dot).Trailed(),
         L"(no error)", 1},
        {"unknown extension alone", TGifWriter(1, 1).Bytes({0x21, 0xAB, 0}).Trailed(), L"TGif: No Image Description",
         0},
        // Its sub-blocks hold an image introducer and a trailer.
        {"unknown extension between frames is passed over",
         TGifWriter(1, 1).Frame(Dot).Bytes({0x21, 0xAB, 3, 1, 2, 3, 2, 0x2C, 0x3B, 0}).Frame(Dot).Trailed(),
         L"(no error)", 2},
        {"no colour table ends quietly", TGifWriter(1, 1, {}).Frame(Dot).Trailed(), L"(no error)", 1},
        {"code size 200 ends quietly", TGifWriter(1, 1).RawFrame(0, 0, 1, 1, 200, {0xFF, 0xFF}).Trailed(),
         L"(no error)", 1},
        {"zero-width frame", TGifWriter(1, 1).RawFrame(0, 0, 0, 1, 2, {0}).Frame(Dot).Trailed(), L"(no error)", 1},
        {"data cut short", TGifWriter(1, 1).Bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 9, 1}).Untrailed(),
         L"(no error)", 1},
    };
    for (const TCase& C : Cases) {
        TGif Gif;
        EXPECT_EQ(ErrorOf([&] { LoadGif(Gif, C.File); }), C.Error) << C.Name;
        EXPECT_EQ(Gif.ImageCount(), C.Images) << C.Name;
    }
}

TEST(Gif, FrameProperties) {
    TGifFrameContent Plain = FrameOf(0, 0, 1, 1, {1});
    TGifFrameContent Timed = Plain;
    Timed.WithControl = true;
    Timed.Delay = 25;
    Timed.Disposal = 7;
    Timed.TransparentIndex = 1;
    TGifFrameContent Zero = Plain;
    Zero.WithControl = true;
    TGif Gif;
    LoadGif(Gif, TGifWriter(1, 1).Loops(5).Frame(Plain).Frame(Timed).Frame(Zero).Trailed());
    EXPECT_EQ(Gif.LoopCount(), 5);
    EXPECT_TRUE(Gif.Transparent());
    // Disposal 7, undefined, leaves the frame in place.
    const int32_t Delays[] = {1, 25, 1}, Disposals[] = {0, 1, 0}, TransparentIndexes[] = {-1, 1, -1};
    for (int32_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Gif.GetImageDelay(I), Delays[I]) << I;
        EXPECT_EQ(Gif.GetImageDisposal(I), Disposals[I]) << I;
        EXPECT_EQ(Gif.GetTransparentIndex(I), TransparentIndexes[I]) << I;
    }
    EXPECT_EQ(ErrorOf([&] { Gif.GetImageDescriptor(3); }), L"TGif: Value Out Of Range");

    TGif Forever, Unlooped;
    LoadGif(Forever, TGifWriter(1, 1).Loops(0).Frame(Plain).Trailed());
    LoadGif(Unlooped, TGifWriter(1, 1).Frame(Plain).Trailed());
    EXPECT_EQ(Forever.LoopCount(), 0);
    EXPECT_EQ(Unlooped.LoopCount(), -1);
    EXPECT_FALSE(Unlooped.Transparent());
}

// Frames far larger than the screen, or than memory, cost what shows.
TEST(Gif, HugeFramesStayWithinTheBudget) {
    const TBytes Huge = TGifWriter(65535, 65535).RawFrame(0, 0, 65535, 65535, 2, {0x04}).Trailed();
    TGif HugeGif;
    const size_t Before = AllocatedBytes();
    LoadGif(HugeGif, Huge);
    EXPECT_LT(AllocatedBytes() - Before, size_t{1} << 20);
    ASSERT_EQ(HugeGif.ImageCount(), 1);
    EXPECT_EQ(HugeGif.GetImageDescriptor(0).rKeptHeight, 1);
    EXPECT_EQ(ErrorOf([&] { HugeGif.GetStripBytes(); }), L"TGif: Animated GIF too large");

    // A frame within the budget keeps only the rows its data can reach:
    // two bytes of codes do not fill 160 MB of rows.
    const TBytes Tall =
        TGifWriter(8000, 20000).RawFrame(0, 0, 8000, 20000, 2, PackedCodes({4, 1, 2, 6, 5}, 3)).Trailed();
    TGif TallGif;
    const size_t BeforeTall = AllocatedBytes();
    LoadGif(TallGif, Tall);
    EXPECT_LT(AllocatedBytes() - BeforeTall, size_t{1} << 20);
    const TGifImageDescriptor& TallFrame = TallGif.GetImageDescriptor(0);
    EXPECT_EQ(TallFrame.rVisibleHeight, 20000);
    EXPECT_EQ(TallFrame.rKeptHeight, 1);
    EXPECT_EQ(TallFrame.DecodedColumns(0), 4);
    EXPECT_EQ(std::vector<uint8_t>(TallFrame.rPixelList.begin(), TallFrame.rPixelList.begin() + 5),
              (std::vector<uint8_t>{1, 2, 1, 2, 0}));
    // Such a frame draws what its data reached and leaves the rest as it was.
    TGif Short;
    LoadGif(Short,
            TGifWriter(300, 300, Palette(4)).RawFrame(0, 0, 300, 300, 2, PackedCodes({4, 1, 2, 6, 5}, 3)).Trailed());
    ASSERT_EQ(Short.GetImageDescriptor(0).rKeptHeight, 1);
    const TGifStrip ShortStrip = Short.GetStripBytes();
    ASSERT_EQ(ShortStrip.Mask.size(), size_t{300 * 300});
    EXPECT_EQ(std::vector<uint8_t>(ShortStrip.Mask.begin(), ShortStrip.Mask.begin() + 5),
              (std::vector<uint8_t>{0, 0, 0, 0, 0xFF}));
    EXPECT_TRUE(std::all_of(ShortStrip.Mask.begin() + 300, ShortStrip.Mask.end(), [](uint8_t M) { return M == 0xFF; }));
    EXPECT_TRUE(std::equal(&ShortStrip.Picture[0], &ShortStrip.Picture[3], &ShortStrip.Picture[6]));
    EXPECT_FALSE(std::equal(&ShortStrip.Picture[0], &ShortStrip.Picture[3], &ShortStrip.Picture[3]));

    TGifWriter Many(1, 1);
    for (int32_t I = 0; I < 5000; ++I) Many.RawFrame(0, 0, 65535, 65535, 2, PackedCodes({4, 1, 5}, 3));
    TGif ManyGif;
    LoadGif(ManyGif, Many.Trailed());
    ASSERT_EQ(ManyGif.ImageCount(), 5000);
    const TGifStrip Strip = ManyGif.GetStripBytes();
    EXPECT_EQ(Strip.Width, 5000);
    EXPECT_EQ(Strip.Picture[3 * 4999], 0xFF);  // white, index 1

    TGif Big;
    LoadGif(Big,
         TGifWriter(6000, 6000).RawFrame(0, 0, 6000, 6000, 2, {0x04}).RawFrame(0, 0, 6000, 6000, 2, {0x04}).Trailed());
    ASSERT_EQ(Big.ImageCount(), 2);
    EXPECT_EQ(ErrorOf([&] { Big.GetStripBytes(); }), L"TGif: Animated GIF too large");

    // 150,000,054 bytes: within the limit alone, above half of it with a mask.
    const TBytes TransparentFirst = {0x21, 0xF9, 4, 1, 0, 0, 0, 0};
    TGif Masked;
    LoadGif(Masked, TGifWriter(5000, 5000)
                     .Bytes(TransparentFirst)
                     .RawFrame(0, 0, 5000, 5000, 2, {0x04})
                     .RawFrame(0, 0, 5000, 5000, 2, {0x04})
                     .Trailed());
    ASSERT_TRUE(Masked.Transparent());
    EXPECT_EQ(ErrorOf([&] { Masked.GetStripBytes(); }), L"TGif: Animated GIF too large");
}

// A 2x1 screen: red, then black under the transparent index; the second
// frame shows through its transparent pixel; the third hangs off the right.
TEST(Gif, StripTransparencyAndDisposal) {
    const std::vector<uint32_t> Colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    using TPixel = std::array<uint8_t, 3>;
    const TPixel Red = {0, 0, 0xFF}, Green = {0, 0xFF, 0}, Black = {0, 0, 0};
    // Transparent pixels are black.
    for (const int32_t Disposal : {0, 2}) {
        TGifFrameContent First = FrameOf(0, 0, 2, 1, {1, 3});
        First.WithControl = true;
        First.TransparentIndex = 3;
        First.Disposal = Disposal;
        TGifFrameContent Second = FrameOf(0, 0, 2, 1, {3, 2});
        Second.WithControl = true;
        Second.TransparentIndex = 3;
        TGif Gif;
        LoadGif(Gif, TGifWriter(2, 1, Colors).Frame(First).Frame(Second).Frame(FrameOf(1, 0, 2, 1, {1, 2})).Trailed());
        const TGifStrip Strip = Gif.GetStripBytes();
        ASSERT_EQ(Strip.Width, 6);
        ASSERT_EQ(Strip.Height, 1);
        std::vector<TPixel> Pixels(6);
        for (size_t I = 0; I < 6; ++I) std::copy_n(&Strip.Picture[3 * I], 3, Pixels[I].begin());
        const TPixel Under = Disposal == 2 ? Black : Red;
        EXPECT_EQ(Pixels, (std::vector<TPixel>{Red, Black, Under, Green, Under, Red})) << Disposal;
        // Disposing of the first frame clears its area for the second.
        const uint8_t Shown = Disposal == 2 ? 0xFF : 0x00;
        EXPECT_EQ(Strip.Mask, (std::vector<uint8_t>{0x00, 0xFF, Shown, 0x00, Shown, 0x00})) << Disposal;
    }
}

// The strip's pixels as 0xRRGGBB, -1 where its mask leaves them transparent.
std::vector<int32_t> Shown(const TGifStrip& Strip) {
    std::vector<int32_t> Out;
    for (size_t I = 0; I < static_cast<size_t>(Strip.Width) * static_cast<size_t>(Strip.Height); ++I) {
        const uint8_t* P = &Strip.Picture[3 * I];
        Out.push_back(!Strip.Mask.empty() && Strip.Mask[I] != 0 ? -1 : P[2] << 16 | P[1] << 8 | P[0]);
    }
    return Out;
}

// Frames composed on a 3 x 1 screen as the format defines it: the screen
// starts transparent, each frame is drawn over what the one before left and
// then disposed of by its method.
TEST(Gif, StripComposesFramesOnTheScreen) {
    constexpr int32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Clear = -1;
    const auto Framed = [](int32_t Left, std::vector<uint8_t> Indexes, int32_t Disposal = 0) {
        const auto Width = static_cast<int32_t>(Indexes.size());
        TGifFrameContent Content = FrameOf(Left, 0, Width, 1, std::move(Indexes));
        Content.WithControl = true;
        Content.Disposal = Disposal;
        return Content;
    };
    const auto Screen = [] { return TGifWriter(3, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}); };
    struct TCase {
        const char* Name;
        TBytes File;
        std::vector<int32_t> Expected;
        bool Masked;
    };
    const TCase Cases[] = {
        {"what no frame drew stays transparent", Screen().Frame(Framed(1, {1})).Trailed(), {Clear, R, Clear}, true},
        {"a whole opaque screen has no mask", Screen().Frame(Framed(0, {1, 2, 3})).Trailed(), {R, G, B}, false},
        {"disposal 2 clears the frame's area",
         Screen().Frame(Framed(0, {1, 1, 1}, 2)).Frame(Framed(2, {2})).Trailed(),
         {R, R, R, Clear, Clear, G},
         true},
        {"disposal 3 restores what was under the frame",
         Screen().Frame(Framed(0, {1, 1, 1}, 1)).Frame(Framed(0, {2, 2}, 3)).Frame(Framed(2, {3})).Trailed(),
         {R, R, R, G, G, R, R, R, B},
         true},
        {"disposal 3 of the first frame restores the empty screen",
         Screen().Frame(Framed(0, {1, 1}, 3)).Frame(Framed(2, {2})).Trailed(),
         {R, R, Clear, Clear, Clear, G},
         true},
        {"disposal 6 is undefined and leaves the frame",
         Screen().Frame(Framed(0, {1, 1, 1}, 6)).Frame(Framed(2, {2})).Trailed(),
         {R, R, R, R, R, G},
         false},
        // Codes 4 (clear) and 2, then 7 past the next slot.
        {"a frame whose codes fail keeps what came before and ends the file",
         Screen()
             .Frame(Framed(0, {1, 1, 1}))
             .RawFrame(0, 0, 3, 1, 2, PackedCodes({4, 2, 7, 5}, 3))
             .Frame(Framed(0, {3, 3, 3}))
             .Trailed(),
         {R, R, R, G, R, R},
         false},
        // A block of one byte: codes 4 and 2 and the low bits of 2; then a
        // block of 9 bytes with one left.
        {"a frame cut short by the file's end keeps what came before",
         Screen().Frame(Framed(0, {1, 1, 1})).Bytes({0x2C, 0, 0, 0, 0, 3, 0, 1, 0, 0, 2, 1, 0x94, 9, 0}).Untrailed(),
         {R, R, R, G, G, R},
         false},
        {"without any colour table a grey ramp",
         TGifWriter(3, 1, {}).RawFrame(0, 0, 3, 1, 2, LzwCodes({0, 1, 3}, 2)).Trailed(),
         {0x000000, 0x555555, 0xFFFFFF},
         false},
    };
    for (const TCase& C : Cases) {
        TGif Gif;
        LoadGif(Gif, C.File);
        const TGifStrip Strip = Gif.GetStripBytes();
        EXPECT_EQ(Shown(Strip), C.Expected) << C.Name;
        EXPECT_EQ(!Strip.Mask.empty(), C.Masked) << C.Name;
    }
}

}  // namespace
