// Reducing bitmaps to a palette through GDI: every palette and engine on
// one small picture, the DIB writer's round trip through a bitmap file,
// the palettes made, and the display bitmap the image loader asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "html/pictures/DitherWin.h"

namespace {

using TRgb = std::array<uint8_t, 3>;

constexpr TRgb RedRgb{255, 0, 0}, BlueRgb{0, 0, 255}, WhiteRgb{255, 255, 255};
constexpr uint8_t GreyLevel = 76;  // between the greys of every palette here
constexpr int32_t PictureWidth = 32, GreyRows = 8;

// A 24-bit picture: a red, a blue and a white row, then rows of GreyLevel.
std::unique_ptr<TBitmap> Picture() {
    // The first three rows hold colours found exactly in every palette tested, and only the grey
    // rows below them leave an error to spread. Diffusion passes error onwards and down, never up,
    // so the solid rows must come through unchanged even when dithered.
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(PictureWidth, 3 + GreyRows);
    for (int32_t Y = 0; Y < Bitmap->Height(); ++Y) {
        const TRgb Colour = Y == 0 ? RedRgb : Y == 1 ? BlueRgb : Y == 2 ? WhiteRgb : TRgb{GreyLevel, GreyLevel, GreyLevel};
        auto* Row = static_cast<uint8_t*>(Bitmap->ScanLine(Y));
        for (int32_t X = 0; X < PictureWidth; ++X) {
            // A 24-bit scan line stores blue, green, red, the reverse of TRgb.
            Row[3 * X] = Colour[2];
            Row[3 * X + 1] = Colour[1];
            Row[3 * X + 2] = Colour[0];
        }
    }
    return Bitmap;
}

std::vector<PALETTEENTRY> EntriesOf(HPALETTE Palette) {
    // Without a buffer GetPaletteEntries only returns the number of entries, which sizes the
    // vector for the second call.
    std::vector<PALETTEENTRY> Entries(GetPaletteEntries(Palette, 0, 0, nullptr));
    GetPaletteEntries(Palette, 0, static_cast<UINT>(Entries.size()), Entries.data());
    return Entries;
}

// The colour table of an 8-bit bitmap, by index.
std::vector<TRgb> ColourTable(TBitmap& Bitmap) {
    RGBQUAD Colors[256];
    // GetDIBColorTable reads from the bitmap selected into the device context, hence the canvas
    // handle. It returns the number of colours read, 0 on failure, so a failed call shows up in
    // the callers' size checks.
    const UINT N = GetDIBColorTable(Bitmap.Canvas()->Handle(), 0, 256, Colors);
    std::vector<TRgb> Table;
    for (UINT I = 0; I < N; ++I) Table.push_back({Colors[I].rgbRed, Colors[I].rgbGreen, Colors[I].rgbBlue});
    return Table;
}

// Puts a display palette in place for a test and takes it away again.
class TDisplayPalette {
public:
    // The old palette is saved in the initialiser, before the body overwrites ScreenPalette.
    // Objects of this class therefore have to be destroyed in the reverse order of their making,
    // as locals are.
    explicit TDisplayPalette(std::vector<PALETTEENTRY> Entries) : FSaved(ScreenPalette) {
        // LOGPALETTE already has room for one entry, so the buffer is one entry larger than
        // needed.
        std::vector<uint8_t> Buffer(sizeof(LOGPALETTE) + Entries.size() * sizeof(PALETTEENTRY));
        auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
        // GDI expects this version number in every LOGPALETTE.
        Log->palVersion = 0x300;
        Log->palNumEntries = static_cast<WORD>(Entries.size());
        std::copy(Entries.begin(), Entries.end(), Log->palPalEntry);
        ScreenPalette = FPalette = CreatePalette(Log);
    }
    ~TDisplayPalette() {
        // The saved palette goes back first, so ScreenPalette does not name a palette that has
        // been deleted.
        ScreenPalette = FSaved;
        DeleteObject(FPalette);
    }

private:
    // FSaved is only borrowed and put back; FPalette is created here and has to be deleted here.
    HPALETTE FSaved, FPalette;
};

// The order counts: red at index 2 is what the reduction test expects as RedIndex. Red, blue and
// white are here so that the solid rows of Picture have exact matches.
const std::vector<PALETTEENTRY> FivePlain = {
    {0, 0, 0, 0}, {255, 255, 255, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}, {128, 128, 128, 0}};

// Leaves out the flags of each entry, so that palettes and colour tables can be compared by colour
// alone.
std::vector<TRgb> ColoursOf(const std::vector<PALETTEENTRY>& Entries) {
    std::vector<TRgb> Colours;
    for (const PALETTEENTRY& E : Entries) Colours.push_back({E.peRed, E.peGreen, E.peBlue});
    return Colours;
}

std::vector<TRgb> StockColours() {
    // A stock object belongs to the system, so unlike the cube below it is not deleted.
    return ColoursOf(EntriesOf(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE))));
}

std::vector<TRgb> CubeColours() {
    // The caller owns the palette CreateCubePalette returns. Its entries are copied out before it
    // is deleted.
    HPALETTE Cube = CreateCubePalette();
    std::vector<TRgb> Colours = ColoursOf(EntriesOf(Cube));
    DeleteObject(Cube);
    return Colours;
}

// An 8-bit bitmap's table holds 256 colours: the palette's, then black.
void ExpectTableStartsWith(TBitmap& Bitmap, const std::vector<TRgb>& Colours) {
    const std::vector<TRgb> Table = ColourTable(Bitmap);
    // A failed ASSERT leaves only this helper and the calling test goes on. It does keep the loop
    // away from a table of the wrong size.
    ASSERT_EQ(Table.size(), 256u);
    for (size_t I = 0; I < Table.size(); ++I) EXPECT_EQ(Table[I], I < Colours.size() ? Colours[I] : TRgb{}) << I;
}

TEST(ReduceBitmapColors, EachPaletteAndEngineKeepsItsColoursAndSpreadsTheRest) {
    // Reduction 4 takes its colours from ScreenPalette, so a palette has to be in place before the
    // cases run.
    const TDisplayPalette Display(FivePlain);
    const std::vector<TRgb> Stock = StockColours(), Cube = CubeColours(), Five = ColoursOf(FivePlain);
    // Undithered, 76 goes to 128 in the stock and five-colour palettes, being 52 away from it and
    // 76 from black. In the cube it goes to 51, 25 away against 26 for 102. Dithered, it becomes a
    // mix of the two neighbours. Reduction 5 builds the palette from the picture, so 76 is an
    // entry itself and there is no error to spread.
    const struct {
        uint8_t Reduction, Dither;
        const std::vector<TRgb>* Palette;  // nullptr: made for the picture
        std::set<uint8_t> Greys;           // what GreyLevel becomes
        int RedIndex;                      // -1: not fixed
    } Cases[] = {
        {1, 0, &Stock, {128}, -1},     {1, 1, &Stock, {0, 128}, -1}, {3, 0, &Cube, {51}, 180},
        {3, 1, &Cube, {51, 102}, 180}, {4, 0, &Five, {128}, 2},      {4, 1, &Five, {0, 128}, 2},
        {5, 0, nullptr, {GreyLevel}, -1},   {5, 1, nullptr, {GreyLevel}, -1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "reduction " << int{C.Reduction} << ", dither " << int{C.Dither});
        const auto Source = Picture();
        const auto Result = ReduceBitmapColors(Source.get(), C.Reduction, C.Dither);
        // The reduction must work on a copy: the source keeps its format.
        EXPECT_EQ(Source->PixelFormat(), pf24bit);
        ASSERT_EQ(Result->PixelFormat(), pf8bit);
        ASSERT_EQ(Result->Width(), PictureWidth);
        ASSERT_EQ(Result->Height(), 3 + GreyRows);
        if (C.Palette) {
            ExpectTableStartsWith(*Result, *C.Palette);
        } else {
            // The static colours at both ends, the picture's between.
            const std::vector<TRgb> Table = ColourTable(*Result);
            ASSERT_EQ(Table.size(), 256u);
            // Windows keeps its 20 static colours in two halves, ten at the start and ten at the
            // end, 246 to 255, so the made palette has to leave both ranges to them.
            EXPECT_TRUE(std::equal(Stock.begin(), Stock.begin() + 10, Table.begin()));
            EXPECT_TRUE(std::equal(Stock.begin() + 10, Stock.end(), Table.begin() + 246));
        }
        const std::vector<TRgb> Table = ColourTable(*Result);
        // Pixels are compared by colour through the table, because in some palettes the index of a
        // colour is not fixed. An index outside the table throws instead of reading past it.
        const auto ColourAt = [&](int32_t X, int32_t Y) {
            return Table.at(static_cast<const uint8_t*>(Result->ScanLine(Y))[X]);
        };
        // Both edges and a column between them, since dithered rows run in alternating directions
        // and may begin at either side.
        for (const int32_t X : {0, 13, PictureWidth - 1}) {
            EXPECT_EQ(ColourAt(X, 0), RedRgb) << X;
            EXPECT_EQ(ColourAt(X, 1), BlueRgb) << X;
            EXPECT_EQ(ColourAt(X, 2), WhiteRgb) << X;
        }
        if (C.RedIndex >= 0) {
            // The colour alone would not show a wrong entry order, so where the order is known the
            // index is checked too. Any column of the red row would do.
            EXPECT_EQ(static_cast<const uint8_t*>(Result->ScanLine(0))[5], C.RedIndex);
        }
        // GreyLevel as its palette colours; spread, they average to GreyLevel.
        std::set<uint8_t> Greys;
        int32_t Sum = 0;
        for (int32_t Y = 3; Y < 3 + GreyRows; ++Y)
            for (int32_t X = 0; X < PictureWidth; ++X) {
                const TRgb Colour = ColourAt(X, Y);
                EXPECT_TRUE(Colour[0] == Colour[1] && Colour[1] == Colour[2]) << X << ", " << Y;
                Greys.insert(Colour[0]);
                Sum += Colour[0];
            }
        EXPECT_EQ(Greys, C.Greys);
        // Only a mix can average to the grey. A single colour, such as 128 for 76, is off by
        // design and has been checked through the set above.
        if (C.Greys.size() > 1) {
            // The sum runs over 32 * 8 = 256 pixels, and the division drops the fraction, which
            // the tolerance of 3 covers.
            EXPECT_NEAR(Sum / (PictureWidth * GreyRows), GreyLevel, 3);
        }
    }
}

// An unknown choice raises no error: the result has the right size and format with index 0 in each
// pixel. The last case is a valid one of the test above, run without a TDisplayPalette in place.
TEST(ReduceBitmapColors, UnknownChoicesLeaveAnEightBitBitmapWithoutPixels) {
    const struct {
        const char* Name;
        uint8_t Reduction, Dither;
    } Cases[] = {{"reduction 2", 2, 0}, {"reduction 6", 6, 1}, {"dither 2", 3, 2}, {"no display palette", 4, 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto Source = Picture();
        const auto Result = ReduceBitmapColors(Source.get(), C.Reduction, C.Dither);
        ASSERT_EQ(Result->PixelFormat(), pf8bit);
        EXPECT_EQ(Result->Width(), PictureWidth);
        for (int32_t Y = 0; Y < Result->Height(); ++Y) {
            const auto* Row = static_cast<const uint8_t*>(Result->ScanLine(Y));
            // The count of zeros equals the width only if the whole row is index 0.
            EXPECT_EQ(std::count(Row, Row + PictureWidth, 0), PictureWidth) << Y;
        }
    }
}

TEST(ReduceBitmapColors, ReductionZeroCopiesAt24Bits) {
    const auto Source = Picture();
    // The source is made 32-bit so that a result of 24 bits proves a conversion and not a plain
    // copy.
    Source->SetPixelFormat(pf32bit);
    const auto Result = ReduceBitmapColors(Source.get(), 0, 1);
    ASSERT_EQ(Result->PixelFormat(), pf24bit);
    const auto* Row = static_cast<const uint8_t*>(Result->ScanLine(1));
    // The dither argument of 1 changes nothing here: blue arrives exactly. The bytes are read in
    // reverse because the row stores blue first.
    EXPECT_EQ((TRgb{Row[2], Row[1], Row[0]}), BlueRgb);
}

// An 8-bit bitmap of the cube's colours whose pixel (X, Y) is 10 Y + X.
std::unique_ptr<TBitmap> IndexedBitmap(int32_t W, int32_t H) {
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetPixelFormat(pf8bit);
    HPALETTE Cube = CreateCubePalette();
    Bitmap->SetPalette(Cube);
    // The bitmap does not need this handle after SetPalette; its colour table is still read in a
    // later test.
    DeleteObject(Cube);
    Bitmap->SetSize(W, H);
    // The values stay distinct while W is at most 10. In the 5 by 4 bitmap the last pixel is 34,
    // well inside the 216 colours of the cube.
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X)
            static_cast<uint8_t*>(Bitmap->ScanLine(Y))[X] = static_cast<uint8_t>(10 * Y + X);
    return Bitmap;
}

TEST(DIBWriter, RowsWrittenReachTheBitmapAndTheOthersStay) {
    const auto Bitmap = IndexedBitmap(5, 4);
    {
        // The writer lives in its own block, so it is gone before the bitmap is looked at.
        TDIBWriter Writer(Bitmap.get(), pf8bit);
        auto* Row = static_cast<uint8_t*>(Writer.Scanline(1));
        // The values 200 to 204 lie above everything IndexedBitmap put in, which reaches 34, so
        // written and kept pixels cannot be confused.
        for (int32_t X = 0; X < 5; ++X) Row[X] = static_cast<uint8_t>(200 + X);
        // UpdateBitmap carries the writer's rows into the bitmap. It has to follow the last change
        // to a row.
        Writer.UpdateBitmap();
    }
    ASSERT_EQ(Bitmap->PixelFormat(), pf8bit);
    ASSERT_EQ(Bitmap->Width(), 5);
    ASSERT_EQ(Bitmap->Height(), 4);
    TDIBReader Reader(Bitmap.get(), pf8bit);
    for (int32_t Y = 0; Y < 4; ++Y)
        for (int32_t X = 0; X < 5; ++X)
            EXPECT_EQ(static_cast<const uint8_t*>(Reader.Scanline(Y))[X], Y == 1 ? 200 + X : 10 * Y + X)
                << X << ", " << Y;
    // The colour table is the palette's: entry 36 r + 6 g + b, then black.
    const std::vector<TRgb> Table = ColourTable(*Bitmap);
    ASSERT_EQ(Table.size(), 256u);
    // Red is 36 * 5 = 180, and the darkest grey after black is 36 + 6 + 1 = 43. White at 215 is
    // the last entry of the cube, so 216 is the first of the black ones that fill the table.
    EXPECT_EQ(Table[180], RedRgb);
    EXPECT_EQ(Table[43], (TRgb{51, 51, 51}));
    EXPECT_EQ(Table[215], WhiteRgb);
    EXPECT_EQ(Table[216], (TRgb{0, 0, 0}));
}

TEST(DIBWriter, RefusesWhatItCannotWrite) {
    const auto Bitmap = IndexedBitmap(4, 2);
    // Never given a size, so there is no picture to write to.
    TBitmap Empty;
    // Each case breaks one condition only. The bitmap has rows 0 and 1, so -1 and 2 are the
    // nearest values outside, and the 32-bit case asks for the valid row 0 so that only the format
    // can be at fault.
    const struct {
        const char* Name;
        TBitmap* Target;
        TPixelFormat Format;
        int32_t Row;
        const wchar_t* Message;
    } Cases[] = {
        {"row above", Bitmap.get(), pf8bit, -1, L"Scan line index out of range"},
        {"row below", Bitmap.get(), pf8bit, 2, L"Scan line index out of range"},
        {"no picture", &Empty, pf8bit, 0, L"Bitmap image is not valid"},
        {"32 bits", Bitmap.get(), pf32bit, 0, L"Invalid pixel format"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Made outside the try block: the constructor accepts all of these, and the error is
        // expected from Scanline.
        TDIBWriter Writer(C.Target, C.Format);
        try {
            Writer.Scanline(C.Row);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            // All cases raise the same family of exceptions, so the message tells whether the
            // right check refused.
            EXPECT_EQ(E.Message, C.Message);
        }
    }
}

TEST(DIBWriter, ABottomUpBitmapFileLoadsTheRightWayUp) {
    // 2 x 2 at 24 bits, stored bottom up: the first stored row is blue.
    BITMAPFILEHEADER File{0x4D42, 14 + 40 + 16, 0, 0, 14 + 40};
    // A positive height means that the rows are stored bottom up. Each row takes 2 * 3 = 6 bytes,
    // padded to 8 because rows end on a multiple of four, which gives the image size of 16.
    BITMAPINFOHEADER Header{40, 2, 2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
    // The first eight bytes are two blue pixels and two bytes of padding, the other eight two red
    // pixels and padding. The red row is stored last and so belongs on top.
    const uint8_t Pixels[16] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
    TMemoryStream Stream;
    Stream.WriteBuffer(&File, sizeof(File));
    Stream.WriteBuffer(&Header, sizeof(Header));
    Stream.WriteBuffer(Pixels, sizeof(Pixels));
    // Writing leaves the position at the end, and loading starts from the current position.
    Stream.SetPosition(0);
    TBitmap Bitmap;
    Bitmap.LoadFromStream(&Stream);
    ASSERT_EQ(Bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(static_cast<const uint8_t*>(Bitmap.ScanLine(0))[2], 255);  // red on top
    EXPECT_EQ(static_cast<const uint8_t*>(Bitmap.ScanLine(1))[0], 255);  // blue below
    // Cut short, it is refused.
    Stream.SetSize(14 + 40 + 8);
    // Only the first of the two rows is left, although the header still announces both.
    Stream.SetPosition(0);
    EXPECT_THROW(Bitmap.LoadFromStream(&Stream), EInvalidGraphic);
}

TEST(Palettes, TheCubeAndTheOptimisedPalettesHoldTheirEntries) {
    HPALETTE Cube = CreateCubePalette();
    const std::vector<PALETTEENTRY> CubeEntries = EntriesOf(Cube);
    DeleteObject(Cube);
    ASSERT_EQ(CubeEntries.size(), 216u);
    // Index 36 * 1 + 6 * 4 + 5 = 65 has three different steps, so swapped channels would show: 1 *
    // 51 = 51, 4 * 51 = 204 and 5 * 51 = 255.
    EXPECT_EQ(CubeEntries[36 * 1 + 6 * 4 + 5].peRed, 51);
    EXPECT_EQ(CubeEntries[36 * 1 + 6 * 4 + 5].peGreen, 204);
    EXPECT_EQ(CubeEntries[36 * 1 + 6 * 4 + 5].peBlue, 255);

    // 300 distinct colours.
    TBitmap Many;
    Many.SetPixelFormat(pf24bit);
    Many.SetSize(300, 1);
    auto* Row = static_cast<uint8_t*>(Many.ScanLine(0));
    // Blue and green wrap at 256, but columns 256 apart differ by 128 in red, so no colour occurs
    // twice. With 20 of the 256 entries taken by the static colours, 236 are left for 300 colours
    // and some have to be merged.
    for (int32_t X = 0; X < 300; ++X) {
        Row[3 * X] = static_cast<uint8_t>(X);
        Row[3 * X + 1] = static_cast<uint8_t>(X * 7);
        Row[3 * X + 2] = static_cast<uint8_t>(X / 2);
    }
    // The last argument asks for the static colours, which take ten places at each end.
    HPALETTE System = CreateOptimizedPalette(&Many, 256, 8, true);
    const std::vector<PALETTEENTRY> WithSystem = EntriesOf(System);
    DeleteObject(System);
    const std::vector<PALETTEENTRY> Stock = EntriesOf(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    ASSERT_EQ(WithSystem.size(), 256u);
    ASSERT_EQ(Stock.size(), 20u);
    // The flags are left out of the comparison, as only the colours have to agree.
    const auto Same = [](const PALETTEENTRY& A, const PALETTEENTRY& B) {
        return A.peRed == B.peRed && A.peGreen == B.peGreen && A.peBlue == B.peBlue;
    };
    for (size_t I = 0; I < 10; ++I) {
        EXPECT_TRUE(Same(WithSystem[I], Stock[I])) << I;
        EXPECT_TRUE(Same(WithSystem[246 + I], Stock[10 + I])) << I;
    }

    // A picture of four colours asks for eight: the rest stay black.
    const auto Four = Picture();
    // Without the static colours the palette holds just what the picture has: red, blue, white and
    // one grey.
    HPALETTE Own = CreateOptimizedPalette(Four.get(), 8, 8, false);
    const std::vector<PALETTEENTRY> OwnEntries = EntriesOf(Own);
    DeleteObject(Own);
    ASSERT_EQ(OwnEntries.size(), 8u);
    // A set, because the order of the entries is not fixed and the black filler occurs more than
    // once. Black is not in the picture, so it can only come from the unused entries.
    std::set<TRgb> Colours;
    for (const PALETTEENTRY& E : OwnEntries) Colours.insert({E.peRed, E.peGreen, E.peBlue});
    EXPECT_EQ(Colours, (std::set<TRgb>{RedRgb, BlueRgb, WhiteRgb, {GreyLevel, GreyLevel, GreyLevel}, {0, 0, 0}}));
}

TEST(MakeDisplayBitmap, ReducesBitmapsToTheScreensColoursKeepingTheirMask) {
    const TDisplayPalette Display(FivePlain);
    // ScreenColorBits is global and changed for each case, so its value is kept and put back for
    // the tests that follow.
    const uint8_t SavedBits = ScreenColorBits;
    const std::vector<TRgb> Stock = StockColours(), Five = ColoursOf(FivePlain);
    // A screen of 4 bits leads to the stock palette and one of 8 bits to the display palette set
    // above.
    const struct {
        uint8_t ScreenBits;
        const std::vector<TRgb>& Palette;
    } Cases[] = {{4, Stock}, {8, Five}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(int{C.ScreenBits});
        ScreenColorBits = C.ScreenBits;
        ThtBitmap Masked(true);
        // The picture is a temporary and is destroyed at the end of this statement.
        Masked.Assign(Picture().get());
        TBitmap Mask;
        Mask.SetPixelFormat(pf1bit);
        Mask.SetSize(PictureWidth, 3 + GreyRows);
        // 0xA0 sets the first and third pixel of the top row, a pattern that a cleared, filled or
        // inverted mask would not show.
        static_cast<uint8_t*>(Mask.ScanLine(0))[0] = 0xA0;
        Masked.SetBitmapMask(&Mask);
        const auto Result = MakeDisplayBitmap(&Masked);
        ASSERT_TRUE(Result);
        EXPECT_EQ(Result->PixelFormat(), pf8bit);
        ExpectTableStartsWith(*Result, C.Palette);
        ASSERT_TRUE(Result->WithTransparentMask());
        ASSERT_NE(Result->BitmapMask(), nullptr);
        // The mask has to come through bit for bit; only the colours are reduced.
        EXPECT_EQ(static_cast<const uint8_t*>(Result->BitmapMask()->ScanLine(0))[0], 0xA0);
    }
    ScreenColorBits = SavedBits;
    // An unsized bitmap, a graphic that is not a bitmap and no graphic at all each give a null
    // result and no exception, so callers have to check for it.
    TBitmap Empty;
    TIcon Icon;
    EXPECT_EQ(MakeDisplayBitmap(&Empty), nullptr);
    EXPECT_EQ(MakeDisplayBitmap(&Icon), nullptr);
    EXPECT_EQ(MakeDisplayBitmap(nullptr), nullptr);
}

}  // namespace
