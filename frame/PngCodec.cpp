#include "PngCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr Byte Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[noreturn]] void Damaged(const String& What) { throw EPNGError(L"The PNG image is damaged: " + What + L"."); }

uint32_t ReadBE32(const Byte* P) { return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3]; }
uint16_t ReadBE16(const Byte* P) { return static_cast<uint16_t>(P[0] << 8 | P[1]); }

void AppendBE32(std::vector<Byte>& Out, uint32_t V) {
    for (int Shift : {24, 16, 8, 0}) Out.push_back(static_cast<Byte>(V >> Shift));
}

uint32_t Crc(const Byte* Data, size_t Size) {
    return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), Data, static_cast<uInt>(Size)));
}

// The bytes of one row of Width pixels in the file.
size_t RowBytes(int32_t Width, const TPngHeader& Header) {
    return (static_cast<size_t>(Width) * static_cast<size_t>(Header.SampleCount()) * Header.BitDepth + 7) / 8;
}

// The byte distance to the pixel on the left that the filters predict from.
size_t FilterDistance(const TPngHeader& Header) {
    return std::max<size_t>(1, static_cast<size_t>(Header.SampleCount() * Header.BitDepth / 8));
}

Byte Paeth(int A, int B, int C) {
    const int P = A + B - C, PA = std::abs(P - A), PB = std::abs(P - B), PC = std::abs(P - C);
    return static_cast<Byte>(PA <= PB && PA <= PC ? A : PB <= PC ? B : C);
}

// Filter type Type applied to Row (Prev is the row above), or undone when
// Decode is true; Bpp is the byte distance to the pixel on the left.
void Filter(int Type, const Byte* Row, const Byte* Prev, size_t Size, size_t Bpp, bool Decode, Byte* Out) {
    for (size_t I = 0; I < Size; ++I) {
        // Decoding predicts from the decoded neighbours, encoding from the raw ones.
        const int A = I >= Bpp ? (Decode ? Out[I - Bpp] : Row[I - Bpp]) : 0;
        const int B = Prev[I], C = I >= Bpp ? Prev[I - Bpp] : 0;
        int Predicted = 0;
        switch (Type) {
        case 1:
            Predicted = A;
            break;
        case 2:
            Predicted = B;
            break;
        case 3:
            Predicted = (A + B) / 2;
            break;
        case 4:
            Predicted = Paeth(A, B, C);
            break;
        }
        Out[I] = static_cast<Byte>(Decode ? Row[I] + Predicted : Row[I] - Predicted);
    }
}

// The pixels of one interlace pass (the whole image when not interlaced):
// the first column and row, the steps between them, and the pass's size.
struct TPass {
    int32_t X0, Y0, DX, DY;
    int32_t Columns, Rows;
    size_t Bytes;  // of one row, without its filter byte
};

// The passes that hold pixels, in file order.
std::vector<TPass> Passes(const TPngHeader& Header) {
    // Adam7
    constexpr int32_t X0[7] = {0, 4, 0, 2, 0, 1, 0}, Y0[7] = {0, 0, 4, 0, 2, 0, 1};
    constexpr int32_t DX[7] = {8, 8, 4, 4, 2, 2, 1}, DY[7] = {8, 8, 8, 4, 4, 2, 2};
    if (!Header.InterlaceMethod) return {{0, 0, 1, 1, Header.Width, Header.Height, RowBytes(Header.Width, Header)}};
    std::vector<TPass> Result;
    for (int P = 0; P < 7; ++P) {
        if (Header.Width <= X0[P] || Header.Height <= Y0[P]) continue;
        const int32_t Columns = (Header.Width - X0[P] + DX[P] - 1) / DX[P];
        const int32_t Rows = (Header.Height - Y0[P] + DY[P] - 1) / DY[P];
        Result.push_back({X0[P], Y0[P], DX[P], DY[P], Columns, Rows, RowBytes(Columns, Header)});
    }
    return Result;
}

// ---- Reading ----------------------------------------------------------------

void ReadHeader(const Byte* Data, uint32_t Length, TPngHeader& Header) {
    if (Length != 13) Damaged(L"the header (IHDR) has the wrong size");
    const uint32_t W = ReadBE32(Data), H = ReadBE32(Data + 4);
    Header.BitDepth = Data[8];
    Header.ColorType = Data[9];
    Header.InterlaceMethod = Data[12];
    if (W == 0 || H == 0 || W > 0x7FFFFFFFu || H > 0x7FFFFFFFu) Damaged(L"the header (IHDR) gives no valid size");
    if (!Header.ValidFormat() || Data[10] != 0 || Data[11] != 0 || Header.InterlaceMethod > 1)
        Damaged(L"the header (IHDR) names a format PNG does not define");
    Header.Width = static_cast<int32_t>(W);
    Header.Height = static_cast<int32_t>(H);
    if (!Header.Fits()) throw EPNGError(Format(L"The PNG image is too large to load (%u x %u pixels).", W, H));
}

void ReadPalette(const Byte* Data, uint32_t Length, TPngData& Image) {
    if (Length == 0 || Length % 3 != 0 || Length / 3 > 256) Damaged(L"the palette (PLTE) has a wrong size");
    for (uint32_t I = 0; I < Length; I += 3) Image.Palette.push_back({Data[I], Data[I + 1], Data[I + 2]});
}

void ReadTransparency(const Byte* Data, uint32_t Length, TPngData& Image) {
    switch (Image.Header.ColorType) {
    case COLOR_PALETTE:
        if (Image.Palette.empty() || Length > Image.Palette.size())
            Damaged(L"the transparency (tRNS) does not fit the palette");
        Image.PaletteAlpha.assign(Data, Data + Length);
        return;
    case COLOR_GRAYSCALE:
    case COLOR_RGB: {
        const uint32_t N = Image.Header.IsRgb() ? 3 : 1;
        if (Length != 2 * N) Damaged(L"the transparency (tRNS) has the wrong size");
        for (uint32_t I = 0; I < N; ++I) Image.Key[I] = ReadBE16(Data + 2 * I);
        Image.HasKey = true;
        return;
    }
    default:
        Damaged(L"an image with an alpha channel has a transparency chunk (tRNS)");
    }
}

// The body of one image data chunk, where the file holds it.
struct TDataPiece {
    const Byte* Data;
    uInt Size;
};

// Walks the chunks of a PNG file: the header, palette, transparency and kept
// chunks go to Image; the image data chunks' bodies are returned in order,
// one zlib stream.
std::vector<TDataPiece> ReadChunks(const Byte* Data, size_t Size, TPngData& Image) {
    if (Size < sizeof(Signature) || std::memcmp(Data, Signature, sizeof(Signature)) != 0)
        throw EPNGError(L"The data is not a PNG image: its signature is missing.");
    // The image data chunks must follow each other: one run, not yet begun,
    // open, or closed by the next other chunk.
    enum { drNone, drOpen, drClosed } DataRun = drNone;
    std::vector<TDataPiece> Compressed;
    size_t Pos = sizeof(Signature);
    bool HaveHeader = false, HavePalette = false;
    TPngChunkPlace Place = cpBeforePalette;
    for (;;) {
        if (Size - Pos < 12) Damaged(L"it ends before its last chunk (IEND)");
        const uint32_t Length = ReadBE32(Data + Pos);
        if (Length > 0x7FFFFFFFu || Length > Size - Pos - 12) Damaged(L"a chunk runs past the end of the data");
        const Byte* Type = Data + Pos + 4;
        const Byte* Body = Type + 4;
        const std::string Name(reinterpret_cast<const char*>(Type), 4);
        for (char C : Name)
            if (!((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'))) Damaged(L"a chunk has an invalid name");
        if (Crc(Type, Length + 4) != ReadBE32(Body + Length))
            Damaged(L"the " + UTF8Decode(Name) + L" chunk fails its CRC check");
        Pos += 12 + Length;
        if (!HaveHeader && Name != "IHDR") Damaged(L"it does not begin with a header (IHDR)");
        if (Name == "IDAT") {
            if (DataRun == drClosed) Damaged(L"its image data (IDAT) is not contiguous");
            if (Image.Header.ColorType == COLOR_PALETTE && Image.Palette.empty())
                Damaged(L"a palette image has no palette (PLTE)");
            Compressed.push_back({Body, Length});
            DataRun = drOpen;
            Place = cpAfterData;
            continue;
        }
        if (DataRun == drOpen) DataRun = drClosed;
        if (Name == "IHDR") {
            if (HaveHeader) Damaged(L"it has two headers (IHDR)");
            ReadHeader(Body, Length, Image.Header);
            HaveHeader = true;
        } else if (Name == "PLTE") {
            if (HavePalette || Place == cpAfterData) Damaged(L"a palette (PLTE) stands in the wrong place");
            if (Image.Header.ColorType == COLOR_GRAYSCALE || Image.Header.ColorType == COLOR_GRAYSCALEALPHA)
                Damaged(L"a grey image has a palette (PLTE)");
            HavePalette = true;
            Place = cpBeforeData;
            // A suggested palette of an RGB image is of no use here.
            if (Image.Header.ColorType == COLOR_PALETTE) ReadPalette(Body, Length, Image);
        } else if (Name == "IEND") {
            break;
        } else if (Name[0] <= 'Z') {
            throw EPNGError(L"The PNG image cannot be read: it has an unknown critical chunk (" + UTF8Decode(Name) +
                            L").");
        } else if (Name == "tRNS") {
            if (Place == cpAfterData) Damaged(L"the transparency (tRNS) follows the image data");
            ReadTransparency(Body, Length, Image);
        } else {
            Image.Chunks.push_back({Name, std::vector<Byte>(Body, Body + Length), Place});
        }
    }
    if (DataRun == drNone) Damaged(L"it has no image data (IDAT)");
    return Compressed;
}

// The zlib stream of the image data, inflated many rows at a time into a
// window that rows are taken from. It must reach its end (and so its
// checksum); what it holds beyond the image is ignored.
class TRowInflater {
public:
    explicit TRowInflater(const std::vector<TDataPiece>& Pieces) : FPieces(Pieces) {
        if (inflateInit(&FStream) != Z_OK) throw EPNGError(L"The PNG image could not be decompressed (zlib).");
    }
    ~TRowInflater() { inflateEnd(&FStream); }
    TRowInflater(const TRowInflater&) = delete;
    TRowInflater& operator=(const TRowInflater&) = delete;

    // The next Size bytes of the stream, to be changed in place. The Size
    // bytes before them are those the call before gave (when it asked for
    // as many), and a byte after them can be read.
    Byte* Next(size_t Size) {
        if (FFilled - FTaken < Size) Refill(Size);
        Byte* Row = FWindow.data() + FTaken;
        FTaken += Size;
        return Row;
    }

    // Reads on to the end of the stream.
    void Finish() {
        while (!FEnded) {
            FTaken = FFilled = 0;
            Fill();
        }
    }

private:
    // Output taken in one call to zlib (which keeps the last 32 KB of each
    // call's output), unless a row needs more.
    static constexpr size_t Window = 128 * 1024;

    const std::vector<TDataPiece>& FPieces;
    size_t FNext = 0;
    z_stream FStream = {};
    bool FEnded = false;
    std::vector<Byte> FWindow;
    size_t FTaken = 0, FFilled = 0;

    // Moves the last Size bytes taken to the front and fills the window
    // behind them, with at least Size bytes.
    void Refill(size_t Size) {
        const size_t Kept = std::min(FTaken, Size), Left = FFilled - FTaken;
        if (FWindow.size() < Kept + std::max(Size, Window) + 1) FWindow.resize(Kept + std::max(Size, Window) + 1);
        std::memmove(FWindow.data(), FWindow.data() + FTaken - Kept, Kept + Left);
        FTaken = Kept;
        FFilled = Kept + Left;
        Fill();
        if (FFilled - FTaken < Size) Damaged(L"its image data is incomplete");
    }

    // Inflates into the window from FFilled on, to its last byte but one or
    // the end of the stream.
    void Fill() {
        FStream.next_out = FWindow.data() + FFilled;
        FStream.avail_out = static_cast<uInt>(FWindow.size() - 1 - FFilled);
        while (FStream.avail_out > 0 && !FEnded) {
            while (FStream.avail_in == 0 && FNext < FPieces.size()) {
                FStream.next_in = const_cast<Byte*>(FPieces[FNext].Data);
                FStream.avail_in = FPieces[FNext++].Size;
            }
            const int Status = inflate(&FStream, Z_NO_FLUSH);
            if (Status == Z_STREAM_END) FEnded = true;
            else if (Status == Z_BUF_ERROR) Damaged(L"its compressed image data ends early");
            else if (Status == Z_MEM_ERROR) throw EPNGError(L"The PNG image could not be decompressed (zlib).");
            else if (Status != Z_OK)
                Damaged(L"its compressed image data is invalid (" + UTF8Decode(FStream.msg ? FStream.msg : "zlib") +
                        L")");
        }
        FFilled = static_cast<size_t>(FStream.next_out - FWindow.data());
    }
};

void Unpack(const Byte* Row, int32_t Count, TPngData& Image, size_t First, size_t Step) {
    const Byte Depth = Image.Header.BitDepth;
    const int N = Image.Header.SampleCount();
    uint16_t S[4];
    size_t Bit = 0;
    for (int32_t I = 0; I < Count; ++I) {
        for (int C = 0; C < N; ++C) {
            if (Depth == 16) {
                S[C] = ReadBE16(Row + Bit / 8);
            } else {
                const int Shift = 8 - Depth - static_cast<int>(Bit % 8);
                S[C] = static_cast<uint16_t>((Row[Bit / 8] >> Shift) & ((1 << Depth) - 1));
            }
            Bit += Depth;
        }
        if (Image.Header.ColorType == COLOR_PALETTE && S[0] >= Image.Palette.size())
            Damaged(L"a pixel lies outside the palette");
        Image.PutSamples(First + static_cast<size_t>(I) * Step, S);
    }
}

uint32_t Read32(const Byte* P) {
    uint32_t Value;
    std::memcpy(&Value, P, sizeof(Value));
    return Value;
}

// The 8-bit RGB pixels of a row, N bytes each (3, or 4 with alpha), into the
// planes. A pixel is read with the byte after it (the row has a byte to
// spare) and its colour written with one more byte, which the next pixel's
// overwrites.
template <size_t N>
void UnpackRgbBytes(const Byte* Row, size_t Pixels, Byte* Color, Byte* Alpha) {
    // red, green, blue in the low bytes to blue, green, red
    auto Bgr = [](uint32_t Rgb) { return __builtin_bswap32(Rgb) >> 8; };
    for (size_t I = 0; I + 1 < Pixels; ++I) {
        const uint32_t Pixel = Read32(Row + I * N), Turned = Bgr(Pixel);
        std::memcpy(Color + I * 3, &Turned, sizeof(Turned));
        if constexpr (N == 4) Alpha[I] = static_cast<Byte>(Pixel >> 24);
    }
    const size_t Last = Pixels - 1;
    const uint32_t Pixel = Read32(Row + Last * N), Turned = Bgr(Pixel);
    std::memcpy(Color + Last * 3, &Turned, 3);
    if constexpr (N == 4) Alpha[Last] = static_cast<Byte>(Pixel >> 24);
}

// A row of Count whole pixels, one after the other, into the planes: 8-bit
// RGB with or without alpha. False for other formats, which Unpack takes.
bool UnpackBytes(const Byte* Row, int32_t Count, TPngData& Image, size_t First) {
    const TPngHeader& Header = Image.Header;
    if (Header.BitDepth != 8 || !Header.IsRgb()) return false;
    Byte* Color = Image.Color.data() + First * 3;
    if (Header.HasAlphaChannel())
        UnpackRgbBytes<4>(Row, static_cast<size_t>(Count), Color, Image.Alpha.data() + First);
    else
        UnpackRgbBytes<3>(Row, static_cast<size_t>(Count), Color, nullptr);
    return true;
}

#ifdef __SSE2__
// One pixel of up to four bytes in the 16-bit lanes of an SSE2 register, its
// bytes worked on at once. A pixel of three bytes is read with the byte after
// it (the rows have a byte to spare at their end) and written without it.
__m128i LoadPixel(const Byte* P) {
    uint32_t Bytes;
    std::memcpy(&Bytes, P, sizeof(Bytes));
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Bytes)), _mm_setzero_si128());
}

template <size_t Bpp>
void StorePixel(Byte* P, __m128i Value) {
    const auto Bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(Value, Value)));
    std::memcpy(P, &Bytes, Bpp);
}

__m128i AbsLanes(__m128i V) { return _mm_max_epi16(V, _mm_sub_epi16(_mm_setzero_si128(), V)); }

// Paeth's predictor in every lane; B - C is the same for the whole step and
// comes worked out. The smallest distance picks, with Paeth's order on ties.
__m128i PaethLanes(__m128i A, __m128i B, __m128i C, __m128i BMinusC) {
    const __m128i AMinusC = _mm_sub_epi16(A, C);
    const __m128i PA = AbsLanes(BMinusC), PB = AbsLanes(AMinusC), PC = AbsLanes(_mm_add_epi16(AMinusC, BMinusC));
    const __m128i Least = _mm_min_epi16(PC, _mm_min_epi16(PA, PB));
    const __m128i TakeA = _mm_cmpeq_epi16(PA, Least), TakeB = _mm_cmpeq_epi16(PB, Least);
    const __m128i BOrC = _mm_xor_si128(C, _mm_and_si128(_mm_xor_si128(B, C), TakeB));
    return _mm_xor_si128(BOrC, _mm_and_si128(_mm_xor_si128(A, BOrC), TakeA));
}

// Undoes filter Type (1, 3 or 4) of a row of whole pixels of Bpp bytes, in
// place, each pixel predicted from the one left of it as a whole.
template <size_t Bpp, int Type>
void UnfilterPixels(Byte* Row, const Byte* Prev, size_t Size) {
    const __m128i Low = _mm_set1_epi16(255);
    __m128i A = _mm_setzero_si128(), C = _mm_setzero_si128();
    for (size_t I = 0; I < Size; I += Bpp) {
        const __m128i B = LoadPixel(Prev + I);
        __m128i Predicted;
        if constexpr (Type == 1)
            Predicted = A;
        else if constexpr (Type == 3)
            Predicted = _mm_srli_epi16(_mm_add_epi16(A, B), 1);
        else
            Predicted = PaethLanes(A, B, C, _mm_sub_epi16(B, C));
        A = _mm_and_si128(_mm_add_epi16(LoadPixel(Row + I), Predicted), Low);
        StorePixel<Bpp>(Row + I, A);
        C = B;
    }
}

template <size_t Bpp>
void UnfilterPixels(int Type, Byte* Row, const Byte* Prev, size_t Size) {
    switch (Type) {
    case 1:
        return UnfilterPixels<Bpp, 1>(Row, Prev, Size);
    case 3:
        return UnfilterPixels<Bpp, 3>(Row, Prev, Size);
    default:
        return UnfilterPixels<Bpp, 4>(Row, Prev, Size);
    }
}
#endif

// Undoes filter Type of a row in place (Prev is the row above, unfiltered).
void UnfilterRow(int Type, Byte* Row, const Byte* Prev, size_t Size, size_t Bpp) {
    if (Type == 0) return;
    if (Type == 2) {
        for (size_t I = 0; I < Size; ++I) Row[I] = static_cast<Byte>(Row[I] + Prev[I]);
        return;
    }
#ifdef __SSE2__
    // 8-bit RGB and RGB with alpha, the formats of most files
    if (Bpp == 3) return UnfilterPixels<3>(Type, Row, Prev, Size);
    if (Bpp == 4) return UnfilterPixels<4>(Type, Row, Prev, Size);
#endif
    Filter(Type, Row, Prev, Size, Bpp, true, Row);
}

// Inflates the rows of every pass, undoes their filters and puts their
// pixels into the image's planes.
void ReadRows(TRowInflater& Rows, TPngData& Image) {
    const TPngHeader& Header = Image.Header;
    const size_t Bpp = FilterDistance(Header);
    std::vector<Byte> Zeros;
    for (const TPass& Pass : Passes(Header)) {
        // Each row behind its filter byte; the row above the first is zeros,
        // with a byte to spare as the inflater's rows have (UnfilterPixels).
        const size_t Size = Pass.Bytes + 1;
        Zeros.assign(Size + 1, 0);
        for (int32_t R = 0; R < Pass.Rows; ++R) {
            Byte* Row = Rows.Next(Size);
            const Byte* Above = R == 0 ? Zeros.data() : Row - Size;
            if (Row[0] > 4) Damaged(Format(L"a row has the unknown filter type %d", int32_t(Row[0])));
            UnfilterRow(Row[0], Row + 1, Above + 1, Pass.Bytes, Bpp);
            const size_t Y = static_cast<size_t>(Pass.Y0) + static_cast<size_t>(R) * static_cast<size_t>(Pass.DY);
            const size_t First = Y * static_cast<size_t>(Header.Width) + static_cast<size_t>(Pass.X0);
            if (Pass.DX != 1 || !UnpackBytes(Row + 1, Pass.Columns, Image, First))
                Unpack(Row + 1, Pass.Columns, Image, First, static_cast<size_t>(Pass.DX));
        }
    }
}

// ---- Writing ----------------------------------------------------------------

void Pack(const TPngData& Image, size_t First, int32_t Count, Byte* Row) {
    const Byte Depth = Image.Header.BitDepth;
    const int N = Image.Header.SampleCount();
    uint16_t S[4];
    size_t Bit = 0;
    for (int32_t I = 0; I < Count; ++I) {
        Image.GetSamples(First + static_cast<size_t>(I), S);
        for (int C = 0; C < N; ++C) {
            if (Depth == 16) {
                Row[Bit / 8] = static_cast<Byte>(S[C] >> 8);
                Row[Bit / 8 + 1] = static_cast<Byte>(S[C]);
            } else {
                Row[Bit / 8] |= static_cast<Byte>(S[C] << (8 - Depth - Bit % 8));
            }
            Bit += Depth;
        }
    }
}

// The rows of the image, each behind the filter that leaves the smallest sum
// of differences; palettes and packed samples compress best unfiltered.
std::vector<Byte> FilteredRows(const TPngData& Image) {
    const TPngHeader& Header = Image.Header;
    const size_t Bytes = RowBytes(Header.Width, Header);
    const size_t Bpp = FilterDistance(Header);
    const bool Adaptive = Header.ColorType != COLOR_PALETTE && Header.BitDepth >= 8;
    auto Cost = [](const std::vector<Byte>& R) {
        uint64_t Sum = 0;
        for (Byte B : R) Sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(B)));
        return Sum;
    };
    std::vector<Byte> Raw, Prev(Bytes, 0), Row(Bytes), Best(Bytes), Trial(Bytes);
    Raw.reserve((Bytes + 1) * static_cast<size_t>(Header.Height));
    for (int32_t Y = 0; Y < Header.Height; ++Y) {
        std::fill(Row.begin(), Row.end(), 0);
        Pack(Image, static_cast<size_t>(Y) * static_cast<size_t>(Header.Width), Header.Width, Row.data());
        int BestType = 0;
        Best = Row;
        if (Adaptive) {
            uint64_t BestCost = Cost(Best);
            for (int Type = 1; Type <= 4; ++Type) {
                Filter(Type, Row.data(), Prev.data(), Bytes, Bpp, false, Trial.data());
                if (const uint64_t C = Cost(Trial); C < BestCost) {
                    BestCost = C;
                    BestType = Type;
                    Best = Trial;
                }
            }
        }
        Raw.push_back(static_cast<Byte>(BestType));
        Raw.insert(Raw.end(), Best.begin(), Best.end());
        std::swap(Prev, Row);
    }
    return Raw;
}

}  // namespace

// ---- TPngHeader -------------------------------------------------------------

bool TPngHeader::ValidFormat() const {
    switch (ColorType) {
    case COLOR_GRAYSCALE:
        return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8 || BitDepth == 16;
    case COLOR_PALETTE:
        return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8;
    case COLOR_RGB:
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA:
        return BitDepth == 8 || BitDepth == 16;
    default:
        return false;
    }
}

bool TPngHeader::Fits() const {
    return Width > 0 && Height > 0 && Width <= MaxSide && Height <= MaxSide && int64_t(Width) * Height <= MaxPixels;
}

int TPngHeader::SampleCount() const {
    switch (ColorType) {
    case COLOR_RGB:
        return 3;
    case COLOR_GRAYSCALEALPHA:
        return 2;
    case COLOR_RGBALPHA:
        return 4;
    default:
        return 1;
    }
}

Byte TPngHeader::SampleTo8(uint16_t Value) const {
    if (BitDepth == 16) return static_cast<Byte>(Value >> 8);
    return static_cast<Byte>(Value * 255 / ((1 << BitDepth) - 1));
}

uint16_t TPngHeader::SampleFrom8(Byte Value) const {
    if (BitDepth == 16) return static_cast<uint16_t>(Value * 257);
    const int Max = (1 << BitDepth) - 1;
    return static_cast<uint16_t>((Value * Max + 127) / 255);
}

// ---- TPngData ---------------------------------------------------------------

void TPngData::Allocate() {
    const size_t N = PixelCount();
    const bool Wide = Header.BitDepth == 16;
    const size_t ColorBytes = N * (Header.IsRgb() ? 3 : 1);
    Color.assign(ColorBytes, 0);
    ColorLow.assign(Wide ? ColorBytes : 0, 0);
    Alpha.assign(Header.HasAlphaChannel() ? N : 0, 0);
    AlphaLow.assign(Header.HasAlphaChannel() && Wide ? N : 0, 0);
}

void TPngData::GetSamples(size_t P, uint16_t* S) const {
    const bool Wide = Header.BitDepth == 16;
    auto Get = [&](const std::vector<Byte>& High, const std::vector<Byte>& Low, size_t I) {
        return static_cast<uint16_t>(Wide ? High[I] << 8 | Low[I] : High[I]);
    };
    if (Header.IsRgb()) {
        for (int C = 0; C < 3; ++C) S[C] = Get(Color, ColorLow, P * 3 + 2 - C);
    } else {
        S[0] = Get(Color, ColorLow, P);
    }
    if (Header.HasAlphaChannel()) S[Header.SampleCount() - 1] = Get(Alpha, AlphaLow, P);
}

void TPngData::PutSamples(size_t P, const uint16_t* S) {
    const bool Wide = Header.BitDepth == 16;
    auto Put = [&](std::vector<Byte>& High, std::vector<Byte>& Low, size_t I, uint16_t V) {
        High[I] = static_cast<Byte>(Wide ? V >> 8 : V);
        if (Wide) Low[I] = static_cast<Byte>(V);
    };
    if (Header.IsRgb()) {
        for (int C = 0; C < 3; ++C) Put(Color, ColorLow, P * 3 + 2 - C, S[C]);
    } else {
        Put(Color, ColorLow, P, S[0]);
    }
    if (Header.HasAlphaChannel()) Put(Alpha, AlphaLow, P, S[Header.SampleCount() - 1]);
}

bool TPngData::IsKey(const uint16_t* S) const {
    if (!HasKey) return false;
    return std::equal(S, S + (Header.IsRgb() ? 3 : 1), Key);
}

// ---- The file format ----------------------------------------------------------

TPngData DecodePng(const Byte* Data, size_t Size) {
    TPngData Image;
    const std::vector<TDataPiece> Compressed = ReadChunks(Data, Size, Image);
    // Deflate gives at most 1032 bytes for one: a header that promises more
    // rows than its data can hold gets no planes made for them.
    constexpr size_t MaxInflation = 1032;
    size_t Expected = 0, Held = 0;
    for (const TPass& Pass : Passes(Image.Header)) Expected += static_cast<size_t>(Pass.Rows) * (Pass.Bytes + 1);
    for (const TDataPiece& Piece : Compressed) Held += Piece.Size;
    if (Expected / MaxInflation > Held) Damaged(L"its image data is incomplete");
    Image.Allocate();
    TRowInflater Rows(Compressed);
    ReadRows(Rows, Image);
    Rows.Finish();
    return Image;
}

std::vector<Byte> EncodePng(const TPngData& Image) {
    const TPngHeader& Header = Image.Header;
    std::vector<Byte> Out(Signature, Signature + sizeof(Signature));
    auto Chunk = [&Out](const char* Name, const std::vector<Byte>& Body) {
        AppendBE32(Out, static_cast<uint32_t>(Body.size()));
        const size_t Start = Out.size();
        Out.insert(Out.end(), Name, Name + 4);
        Out.insert(Out.end(), Body.begin(), Body.end());
        AppendBE32(Out, Crc(Out.data() + Start, Out.size() - Start));
    };
    auto Kept = [&](TPngChunkPlace Place) {
        for (const TPngChunk& C : Image.Chunks)
            if (C.Place == Place) Chunk(C.Name.c_str(), C.Data);
    };

    std::vector<Byte> Body;
    AppendBE32(Body, static_cast<uint32_t>(Header.Width));
    AppendBE32(Body, static_cast<uint32_t>(Header.Height));
    Body.insert(Body.end(), {Header.BitDepth, Header.ColorType, 0, 0, 0});
    Chunk("IHDR", Body);
    Kept(cpBeforePalette);
    if (Header.ColorType == COLOR_PALETTE) {
        Body.clear();
        for (const TPngPaletteEntry& E : Image.Palette) Body.insert(Body.end(), {E.Red, E.Green, E.Blue});
        Chunk("PLTE", Body);
        std::vector<Byte> Alpha = Image.PaletteAlpha;
        while (!Alpha.empty() && Alpha.back() == 255) Alpha.pop_back();
        if (!Alpha.empty()) Chunk("tRNS", Alpha);
    } else if (Image.HasKey) {
        Body.clear();
        for (int I = 0; I < (Header.IsRgb() ? 3 : 1); ++I)
            Body.insert(Body.end(), {static_cast<Byte>(Image.Key[I] >> 8), static_cast<Byte>(Image.Key[I])});
        Chunk("tRNS", Body);
    }
    Kept(cpBeforeData);

    const std::vector<Byte> Raw = FilteredRows(Image);
    uLongf Length = compressBound(static_cast<uLong>(Raw.size()));
    Body.resize(Length);
    if (compress2(Body.data(), &Length, Raw.data(), static_cast<uLong>(Raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw EPNGError(L"The PNG image could not be compressed (zlib).");
    Body.resize(Length);
    Chunk("IDAT", Body);
    Kept(cpAfterData);
    Chunk("IEND", {});
    return Out;
}

uint32_t TPngData::Argb(size_t P) const {
    uint16_t S[4];
    GetSamples(P, S);
    uint32_t Alpha = 255;
    TPngPaletteEntry Color;
    if (Header.ColorType == COLOR_PALETTE) {
        if (S[0] < Palette.size()) Color = Palette[S[0]];
        if (S[0] < PaletteAlpha.size()) Alpha = PaletteAlpha[S[0]];
    } else {
        if (Header.HasAlphaChannel()) Alpha = Header.SampleTo8(S[Header.SampleCount() - 1]);
        if (IsKey(S)) Alpha = 0;
        const Byte R = Header.SampleTo8(S[0]);
        Color = Header.IsRgb() ? TPngPaletteEntry{R, Header.SampleTo8(S[1]), Header.SampleTo8(S[2])}
                               : TPngPaletteEntry{R, R, R};
    }
    return Alpha << 24 | uint32_t(Color.Red) << 16 | uint32_t(Color.Green) << 8 | Color.Blue;
}

void TPngData::ArgbPixels(uint32_t* Pixels) const {
    const size_t N = PixelCount();
    size_t P = 0;
    if (Header.BitDepth == 8 && Header.IsRgb() && !HasKey) {
        // The colour plane's three bytes are the pixel's low three, blue
        // first; each read with the next pixel's first byte, up to the last.
        const bool WithAlpha = Header.HasAlphaChannel();
        for (; P + 1 < N; ++P) {
            const uint32_t A = WithAlpha ? Alpha[P] : 255u;
            Pixels[P] = A << 24 | (Read32(Color.data() + P * 3) & 0xFFFFFFu);
        }
    }
    for (; P < N; ++P) Pixels[P] = Argb(P);
}
