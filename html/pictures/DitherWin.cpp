/*
 * Turns bitmaps into 8-bit palette pictures through GDI. MakeDisplayBitmap picks a reduction, and
 * ReduceBitmapColors then chooses the palette, matches a colour lookup and a dither engine to it,
 * and passes the rows through them one pixel at a time. Source rows come from a TDIBReader, which
 * turns the source bitmap itself into 24 bits. Results go into a TDIBWriter's separate copy, which
 * reaches the bitmap only through UpdateBitmap. The result's palette must be set before the
 * writer's first row is asked for, because the copy takes its colour table from it.
 */
#include "html/pictures/DitherWin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "html/pictures/Dither.h"

namespace {

// A palette handle deleted with the scope.
struct TPaletteHolder {
    // Stays null for a palette that is only borrowed, such as the stock one, so that the
    // destructor leaves it alone.
    HPALETTE Handle = nullptr;
    ~TPaletteHolder() {
        if (Handle) DeleteObject(Handle);
    }
};

// Asks GetPaletteEntries twice: with no buffer it answers the number of entries, then it fills a
// vector of that size. A null or invalid handle counts 0 and gives an empty vector.
std::vector<ThtPaletteEntry> EntriesOf(HPALETTE Palette) {
    std::vector<ThtPaletteEntry> Entries(GetPaletteEntries(Palette, 0, 0, nullptr));
    static_assert(sizeof(ThtPaletteEntry) == sizeof(PALETTEENTRY));
    if (!Entries.empty())
        GetPaletteEntries(Palette, 0, static_cast<UINT>(Entries.size()),
                          reinterpret_cast<PALETTEENTRY*>(Entries.data()));
    return Entries;
}

// A logical palette of Count entries, black until set.
class TLogPalette {
public:
    // The buffer starts zeroed, which makes the entries black with no flags. LOGPALETTE already
    // contains one entry, so there is room for one more than Count.
    explicit TLogPalette(size_t Count) : FBuffer(sizeof(LOGPALETTE) + Count * sizeof(PALETTEENTRY)) {
        Palette()->palVersion = 0x300;
        Palette()->palNumEntries = static_cast<WORD>(Count);
    }
    // Entries lie next to each other in the buffer, so the address of one can be handed to GDI to
    // fill a run of them.
    PALETTEENTRY& operator[](size_t I) { return Palette()->palPalEntry[I]; }
    HPALETTE Create() { return CreatePalette(Palette()); }

private:
    LOGPALETTE* Palette() { return reinterpret_cast<LOGPALETTE*>(FBuffer.data()); }
    std::vector<uint8_t> FBuffer;
};

// A DIB's height is negative when its rows are stored top-down; the number of rows is its
// magnitude.
int32_t AbsoluteHeight(const BITMAPINFOHEADER& Header) { return std::abs(Header.biHeight); }

}  // namespace

// ---- Scan lines ------------------------------------------------------------------------

TDIBReader::TDIBReader(TBitmap* ABitmap, TPixelFormat APixelFormat) : TDIB(ABitmap, APixelFormat) {
    // The conversion is made on the caller's bitmap and is not undone when the reader goes.
    ABitmap->SetPixelFormat(APixelFormat);
}

TDIBWriter::~TDIBWriter() { FreeDIB(); }

// Puts the writer back to its state before the first request, so the next GetScanline makes a
// fresh copy. Calling it again does nothing more.
void TDIBWriter::FreeDIB() {
    if (FDIBBits) {
        GlobalUnlock(FDIBBits);
        GlobalFree(FDIBBits);
    }
    FDIBBits = nullptr;
    FBits = nullptr;
    FDIBInfo.clear();
    FDIBInfoSize = FDIBBitsSize = 0;
}

void TDIBWriter::CreateDIB() {
    FreeDIB();
    if (!FBitmap->Handle()) throw GIFException(L"Bitmap image is not valid");
    try {
        // DIBSizes and ReadDIBBits must get the same bitmap and format: the sizes found here are
        // those of the buffers the second one fills.
        DIBSizes(FBitmap->Handle(), FPixelFormat, FDIBInfoSize, FDIBBitsSize);
        FDIBInfo.assign(FDIBInfoSize, 0);
        FDIBBits = GlobalAlloc(GMEM_MOVEABLE, FDIBBitsSize);
        if (!FDIBBits) throw EOutOfMemory(L"Failed to allocate memory for GIF DIB");
        FBits = static_cast<uint8_t*>(GlobalLock(FDIBBits));
        HPALETTE Palette = FBitmap->Palette();
        // The bitmap must not stay selected in its canvas while it is read.
        FBitmap->Dormant();
        auto& Info = *reinterpret_cast<BITMAPINFO*>(FDIBInfo.data());
        if (!FBits || !ReadDIBBits(FBitmap->Handle(), Palette, Info, FBits, FPixelFormat))
            throw GIFException(L"Failed to create DIB from Bitmap");
        if (Header().biBitCount <= 8 && Palette) {
            // The table has room for 2^bits colours.
            const uint32_t Room = 1u << Header().biBitCount;
            // A biClrUsed of 0 means the full table. For 8 bits that is 256 colours, so a palette
            // of 216 entries fills the first 216 and the other 40 become black.
            const uint32_t ColorCount = Header().biClrUsed ? std::min<uint32_t>(Header().biClrUsed, Room) : Room;
            const std::vector<ThtPaletteEntry> Entries = EntriesOf(Palette);
            const uint32_t N = std::min(ColorCount, static_cast<uint32_t>(Entries.size()));
            auto* Table = reinterpret_cast<RGBQUAD*>(FDIBInfo.data() + sizeof(BITMAPINFOHEADER));
            for (uint32_t I = 0; I < ColorCount; ++I)
                Table[I] = I < N ? RGBQUAD{Entries[I].peBlue, Entries[I].peGreen, Entries[I].peRed, 0} : RGBQUAD{};
        }
    } catch (...) {
        // Drops a half-made copy. Otherwise FDIBBits would stay set and the next GetScanline would
        // take it for a finished one.
        FreeDIB();
        throw;
    }
}

void* TDIBWriter::GetScanline(int32_t Row) {
    if (!FDIBBits) CreateDIB();
    if (!FBits) throw GIFException(L"Image has no DIB");
    const int32_t Height = AbsoluteHeight(Header());
    if (Row < 0 || Row >= Height) throw EInvalidGraphicOperation(L"Scan line index out of range");
    GdiFlush();
    // Row counts from the top, but a positive height means the bottom row is stored first: of 10
    // rows, row 0 is the stored row 9.
    if (Header().biHeight > 0) Row = Height - Row - 1;
    return FBits + static_cast<size_t>(Row) *
                       AlignedLineBytes(static_cast<uint32_t>(Header().biWidth), Header().biBitCount, 32);
}

// Builds a whole BMP file in memory, file header, info header with colour table, then pixels, and
// has the bitmap load it.
void TDIBWriter::UpdateBitmap() {
    if (!FDIBBits) return;
    BITMAPFILEHEADER File{};
    File.bfType = 0x4D42;  // "BM"
    File.bfSize = sizeof(File) + FDIBInfoSize + FDIBBitsSize;
    // For an 8-bit copy without masks the pixels start at 14 + 40 + 1024 = 1078.
    File.bfOffBits = sizeof(File) + FDIBInfoSize;
    TMemoryStream Stream;
    Stream.WriteBuffer(&File, sizeof(File));
    Stream.WriteBuffer(FDIBInfo.data(), FDIBInfoSize);
    Stream.WriteBuffer(FBits, FDIBBitsSize);
    Stream.SetPosition(0);
    FBitmap->LoadFromStream(&Stream);
}

// ---- DIB headers and bits ------------------------------------------------------------------

uint32_t AlignedLineBytes(uint32_t Pixels, uint32_t Bits, uint32_t Alignment) {
    // Rounds the bits up to a multiple of Alignment, which must be a power of two for the mask to
    // work. Five pixels of 24 bits aligned to 32: 120 + 31 = 151, masked to 128, which is 16
    // bytes.
    return ((Pixels * Bits + Alignment - 1) & ~(Alignment - 1)) / 8;
}

void FillDIBHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header, TPixelFormat PixelFormat) {
    DIBSECTION Section{};
    // GetObjectW fills the whole DIBSECTION only for a DIB section; for a device-dependent bitmap
    // it fills just the leading BITMAP, and the size returned tells them apart.
    const int Size = GetObjectW(Bitmap, sizeof(Section), &Section);
    if (Size == 0) throw GIFException(L"Bitmap image is not valid");
    WORD Bits = 0;
    switch (PixelFormat) {
    case pf1bit:
        Bits = 1;
        break;
    case pf4bit:
        Bits = 4;
        break;
    case pf8bit:
        Bits = 8;
        break;
    case pf24bit:
        Bits = 24;
        break;
    default:
        throw GIFException(L"Invalid pixel format");
    }
    if (Size >= static_cast<int>(sizeof(Section)) && Section.dsBmih.biSize >= sizeof(BITMAPINFOHEADER)) {
        // Copying the header keeps the sign of the height, and with it the row order.
        Header = Section.dsBmih;
        // A header of another depth: uncompressed, without a colour count.
        if (Header.biBitCount != Bits) {
            Header.biCompression = BI_RGB;
            Header.biClrUsed = 0;
        }
    } else {
        Header = BITMAPINFOHEADER{};
        Header.biSize = sizeof(Header);
        Header.biWidth = Section.dsBm.bmWidth;
        Header.biHeight = Section.dsBm.bmHeight;
    }
    Header.biBitCount = Bits;
    Header.biPlanes = 1;
    // Rows count with their padding: 5 x 10 pixels at 8 bits take 8 * 10 = 80 bytes.
    Header.biSizeImage = AlignedLineBytes(static_cast<uint32_t>(Header.biWidth), Bits, 32) *
                         static_cast<uint32_t>(AbsoluteHeight(Header));
}

void DIBSizes(HBITMAP Bitmap, TPixelFormat PixelFormat, uint32_t& InfoSize, uint32_t& ImageSize) {
    BITMAPINFOHEADER Header{};
    FillDIBHeader(Bitmap, Header, PixelFormat);
    InfoSize = sizeof(BITMAPINFOHEADER);
    // At 8 bits the table adds 4 << 8 = 1024 bytes; at 24 bits there is none.
    if (Header.biBitCount <= 8) InfoSize += static_cast<uint32_t>(sizeof(RGBQUAD)) << Header.biBitCount;
    if (Header.biCompression & 3) InfoSize += 12;  // colour masks
    ImageSize = Header.biSizeImage;
}

// Info needs room for the colour table after its header and Bits for the whole image, as measured
// by DIBSizes.
bool ReadDIBBits(HBITMAP Bitmap, HPALETTE Palette, BITMAPINFO& Info, void* Bits, TPixelFormat PixelFormat) {
    FillDIBHeader(Bitmap, Info.bmiHeader, PixelFormat);
    HDC DC = CreateCompatibleDC(nullptr);
    HPALETTE OldPalette = nullptr;
    if (Palette) {
        OldPalette = SelectPalette(DC, Palette, FALSE);
        RealizePalette(DC);
    }
    const int Lines =
        GetDIBits(DC, Bitmap, 0, static_cast<UINT>(AbsoluteHeight(Info.bmiHeader)), Bits, &Info, DIB_RGB_COLORS);
    // The caller's palette must not stay selected in the context when that is deleted.
    if (OldPalette) SelectPalette(DC, OldPalette, FALSE);
    DeleteDC(DC);
    return Lines != 0;
}

void ForcePixelFormat(TBitmap* Bitmap, TPixelFormat PixelFormat) {
    if (PixelFormat != pf8bit) {
        Bitmap->SetPixelFormat(PixelFormat);
        return;
    }
    static TBitmap* const Template = [] {
        auto* Empty = new TBitmap;  // kept for the process's life
        Empty->SetPixelFormat(pf8bit);
        return Empty;
    }();
    // The size is read first because Assign replaces it with the template's.
    const int32_t W = Bitmap->Width(), H = Bitmap->Height();
    Bitmap->Assign(Template);
    Bitmap->SetSize(W, H);
}

// ---- Palettes --------------------------------------------------------------------------

HPALETTE CreateCubePalette() {
    // The order must agree with TNetscapeColorLookup, which is given no palette to look in. For r
    // 1, g 2, b 3 the entry is 36 + 12 + 3 = 51, with the colour 51, 102, 153.
    TLogPalette Palette(216);
    for (uint8_t R = 0; R < 6; ++R)
        for (uint8_t G = 0; G < 6; ++G)
            for (uint8_t B = 0; B < 6; ++B)
                Palette[36u * R + 6u * G + B] = {static_cast<BYTE>(51 * R), static_cast<BYTE>(51 * G),
                                                 static_cast<BYTE>(51 * B), 0};
    return Palette.Create();
}

HPALETTE CreateOptimizedPalette(TBitmap* Bitmap, int32_t Colors, int32_t Bits, bool WithSystemColors) {
    TDIBReader Reader(Bitmap, pf24bit);
    int32_t Asked = Colors;
    size_t Offset = 0;
    TLogPalette Palette(WithSystemColors ? 256 : static_cast<size_t>(std::max(Colors, 0)));
    if (WithSystemColors) {
        // The static colours: the first ten at the start, the last ten at the end.
        auto* Stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
        GetPaletteEntries(Stock, 0, 10, &Palette[0]);
        GetPaletteEntries(Stock, 10, 10, &Palette[246]);
        // With the static colours kept, Colors is ignored: 236 picked entries take places 10 to
        // 245, between the two groups of ten.
        Asked = 236;
        Offset = 10;
    }
    TColorQuantizer Quantizer(Asked, Bits);
    Quantizer.ProcessImage(Bitmap->Width(), Bitmap->Height(),
                           [&Reader](int32_t Y) { return static_cast<const uint8_t*>(Reader.Scanline(Y)); });
    // Large enough both for GetColorTable, which needs ColorCount entries, and for the loop below,
    // which reads Asked of them. Entries the quantiser leaves unset stay black.
    std::vector<ThtRGBQuad> Table(static_cast<size_t>(std::max(Quantizer.ColorCount(), Asked)));
    Quantizer.GetColorTable(Table);
    for (size_t K = 0; K < static_cast<size_t>(std::max(Asked, 0)); ++K)
        Palette[Offset + K] = {Table[K].rgbRed, Table[K].rgbGreen, Table[K].rgbBlue, 0};
    return Palette.Create();
}

// ---- Reduction ---------------------------------------------------------------------------

std::unique_ptr<ThtBitmap> ReduceBitmapColors(TBitmap* Bitmap, uint8_t Reduction, uint8_t Dither) {
    auto Result = std::make_unique<ThtBitmap>();
    if (Reduction == 0) {
        Result->Assign(Bitmap);
        Result->SetPixelFormat(pf24bit);
        return Result;
    }
    const int32_t Width = Bitmap->Width(), Height = Bitmap->Height();
    Result->SetSize(Width, Height);
    ForcePixelFormat(Result.get(), pf8bit);
    Result->SetPalette(nullptr);
    // From here on Bitmap is 24-bit, even when an early return below leaves the result without
    // pixels.
    TDIBReader Reader(Bitmap, pf24bit);

    // Owns only the palettes created here; the stock and display palettes are used without being
    // deleted.
    TPaletteHolder Made;
    HPALETTE Palette = nullptr;
    switch (Reduction) {
    case 1:
        Palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
        break;
    case 3:
        Palette = Made.Handle = CreateCubePalette();
        break;
    case 4:
        Palette = ScreenPalette;
        break;
    case 5:
        Palette = Made.Handle = CreateOptimizedPalette(Bitmap, 256, 8, true);
        break;
    default:
        return Result;
    }
    if (!Palette || (Dither != 0 && Dither != 1)) return Result;
    // Must come before the first Writer.Scanline, which copies this palette into the colour table.
    Result->SetPalette(Palette);

    std::unique_ptr<TColorLookup> Lookup;
    if (Reduction == 3)
        Lookup = std::make_unique<TNetscapeColorLookup>();
    else
        Lookup = std::make_unique<TFastColorLookup>(EntriesOf(Palette));
    // The engine keeps a plain pointer to the lookup, so Lookup is declared first and destroyed
    // after it.
    std::unique_ptr<TDitherEngine> Engine = Dither == 0 ? std::make_unique<TDitherEngine>(Width, Lookup.get())
                                                        : std::make_unique<TFloydSteinbergEngine>(Width, Lookup.get());
    TDIBWriter Writer(Result.get(), pf8bit);
    for (int32_t Y = 0; Y < Height; ++Y) {
        const auto* Source = static_cast<const uint8_t*>(Reader.Scanline(Y));
        auto* Target = static_cast<uint8_t*>(Writer.Scanline(Y));
        // Rows alternate direction; the engine keeps the column.
        for (int32_t X = Engine->Column(); X >= 0 && X < Width; X = Engine->Column()) {
            const uint8_t* Pixel = Source + static_cast<size_t>(X) * 3;
            uint8_t R, G, B;
            // Pixels are stored blue, green, red, while Dither takes red first. The loop has no
            // step of its own: it relies on Dither to move Column on until it leaves the row.
            Target[X] = Engine->Dither(Pixel[2], Pixel[1], Pixel[0], R, G, B);
        }
        // Brings Column back into the row for the other direction; without it the following rows
        // would get no pixels.
        Engine->NextLine();
    }
    // Without this the finished rows would be freed with Writer and never reach Result.
    Writer.UpdateBitmap();
    return Result;
}

std::unique_ptr<ThtBitmap> MakeDisplayBitmap(TGraphic* Graphic) {
    auto* Bitmap = dynamic_cast<TBitmap*>(Graphic);
    if (!Bitmap || Bitmap->Empty()) return nullptr;
    std::unique_ptr<ThtBitmap> Result;
    if (Bitmap->PixelFormat() == pfDevice) {
        Result = std::make_unique<ThtBitmap>();
        Result->Assign(Bitmap);
    } else {
        // A 4-bit screen gives reduction 1, an 8-bit one reduction 4. Either way the caller's
        // bitmap is left 24-bit.
        Result = ReduceBitmapColors(Bitmap, ScreenColorBits < 8 ? 1 : 4, 1);
    }
    // The reduction handles colours alone, so the mask and its flag are carried over separately.
    if (auto* Masked = dynamic_cast<ThtBitmap*>(Bitmap)) {
        Result->SetBitmapMask(Masked->BitmapMask());
        Result->SetWithTransparentMask(Masked->WithTransparentMask());
    }
    return Result;
}
