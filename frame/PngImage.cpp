#include "PngImage.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr Byte Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Images above this many pixels are refused before anything is allocated.
constexpr int32_t MaxSide = 65535;
constexpr int64_t MaxPixels = int64_t(1) << 25;

// Adam7: the first column and row of each pass and the steps between them.
constexpr int Adam7X0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int Adam7Y0[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int Adam7DX[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int Adam7DY[7] = {8, 8, 8, 4, 4, 2, 2};

[[noreturn]] void Damaged(const String& What) { throw EPNGError(L"The PNG image is damaged: " + What + L"."); }

int SampleCount(Byte ColorType) {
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

bool HasAlphaChannel(Byte ColorType) { return ColorType == COLOR_GRAYSCALEALPHA || ColorType == COLOR_RGBALPHA; }
bool IsRgb(Byte ColorType) { return ColorType == COLOR_RGB || ColorType == COLOR_RGBALPHA; }

bool ValidFormat(Byte ColorType, Byte BitDepth) {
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

uint32_t ReadBE32(const Byte* P) { return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3]; }
uint16_t ReadBE16(const Byte* P) { return static_cast<uint16_t>(P[0] << 8 | P[1]); }

void AppendBE32(std::vector<Byte>& Out, uint32_t V) {
    for (int Shift : {24, 16, 8, 0}) Out.push_back(static_cast<Byte>(V >> Shift));
}

// A sample at its bit depth to 8 bits and back.
Byte SampleTo8(uint16_t V, Byte BitDepth) {
    if (BitDepth == 16) return static_cast<Byte>(V >> 8);
    return static_cast<Byte>(V * 255 / ((1 << BitDepth) - 1));
}
uint16_t SampleFrom8(Byte V, Byte BitDepth) {
    if (BitDepth == 16) return static_cast<uint16_t>(V * 257);
    const int Max = (1 << BitDepth) - 1;
    return static_cast<uint16_t>((V * Max + 127) / 255);
}

// The bytes of one row of Width pixels in the file.
size_t RowBytes(int32_t Width, Byte ColorType, Byte BitDepth) {
    return (static_cast<size_t>(Width) * SampleCount(ColorType) * BitDepth + 7) / 8;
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

// The 4-byte name of an ancillary chunk whose meaning depends on the pixel
// format has an upper-case last letter ("not safe to copy").
bool SafeToCopy(const std::string& Name) { return Name[3] >= 'a'; }

}  // namespace

// Reading and writing the file format.
class TPngCodec {
public:
    using TPngData = TPngImage::TPngData;

    static void Decode(const Byte* Data, size_t Size, TPngData& Image);
    static std::vector<Byte> Encode(const TPngData& Image);

    static size_t PixelCount(const TPngData& Image) {
        return static_cast<size_t>(Image.Header.Width) * static_cast<size_t>(Image.Header.Height);
    }
    // The samples of pixel P in file order (grey | red, green, blue | index,
    // then alpha), at the image's bit depth.
    static void GetSamples(const TPngData& Image, size_t P, uint16_t* S);
    static void PutSamples(TPngData& Image, size_t P, const uint16_t* S);
    // Makes the planes for the header's format, every sample 0.
    static void Allocate(TPngData& Image);
    static bool IsKey(const TPngData& Image, const uint16_t* S);

private:
    static void ReadHeader(const Byte* Data, uint32_t Length, TPngData& Image);
    static void ReadPalette(const Byte* Data, uint32_t Length, TPngData& Image);
    static void ReadTransparency(const Byte* Data, uint32_t Length, TPngData& Image);
    static std::vector<Byte> Inflate(const std::vector<Byte>& Compressed, size_t Expected);
    static void Unpack(const Byte* Row, int32_t Count, TPngData& Image, size_t First, size_t Step);
    static void Pack(const TPngData& Image, size_t First, int32_t Count, Byte* Row);
};

void TPngCodec::Allocate(TPngData& Image) {
    const size_t N = PixelCount(Image);
    const Byte Type = Image.Header.ColorType;
    const bool Wide = Image.Header.BitDepth == 16;
    const size_t ColorBytes = N * (IsRgb(Type) ? 3 : 1);
    Image.Color.assign(ColorBytes, 0);
    Image.ColorLow.assign(Wide ? ColorBytes : 0, 0);
    Image.Alpha.assign(HasAlphaChannel(Type) ? N : 0, 0);
    Image.AlphaLow.assign(HasAlphaChannel(Type) && Wide ? N : 0, 0);
}

void TPngCodec::GetSamples(const TPngData& Image, size_t P, uint16_t* S) {
    const bool Wide = Image.Header.BitDepth == 16;
    auto Get = [&](const std::vector<Byte>& High, const std::vector<Byte>& Low, size_t I) {
        return static_cast<uint16_t>(Wide ? High[I] << 8 | Low[I] : High[I]);
    };
    const Byte Type = Image.Header.ColorType;
    if (IsRgb(Type)) {
        for (int C = 0; C < 3; ++C) S[C] = Get(Image.Color, Image.ColorLow, P * 3 + 2 - C);
    } else {
        S[0] = Get(Image.Color, Image.ColorLow, P);
    }
    if (HasAlphaChannel(Type)) S[SampleCount(Type) - 1] = Get(Image.Alpha, Image.AlphaLow, P);
}

void TPngCodec::PutSamples(TPngData& Image, size_t P, const uint16_t* S) {
    const bool Wide = Image.Header.BitDepth == 16;
    auto Put = [&](std::vector<Byte>& High, std::vector<Byte>& Low, size_t I, uint16_t V) {
        High[I] = static_cast<Byte>(Wide ? V >> 8 : V);
        if (Wide) Low[I] = static_cast<Byte>(V);
    };
    const Byte Type = Image.Header.ColorType;
    if (IsRgb(Type)) {
        for (int C = 0; C < 3; ++C) Put(Image.Color, Image.ColorLow, P * 3 + 2 - C, S[C]);
    } else {
        Put(Image.Color, Image.ColorLow, P, S[0]);
    }
    if (HasAlphaChannel(Type)) Put(Image.Alpha, Image.AlphaLow, P, S[SampleCount(Type) - 1]);
}

bool TPngCodec::IsKey(const TPngData& Image, const uint16_t* S) {
    if (!Image.HasKey) return false;
    const int N = IsRgb(Image.Header.ColorType) ? 3 : 1;
    return std::equal(S, S + N, Image.Key);
}

void TPngCodec::ReadHeader(const Byte* Data, uint32_t Length, TPngData& Image) {
    if (Length != 13) Damaged(L"the header (IHDR) has the wrong size");
    const uint32_t W = ReadBE32(Data), H = ReadBE32(Data + 4);
    TPngHeader& Header = Image.Header;
    Header.BitDepth = Data[8];
    Header.ColorType = Data[9];
    Header.InterlaceMethod = Data[12];
    if (W == 0 || H == 0 || W > 0x7FFFFFFFu || H > 0x7FFFFFFFu) Damaged(L"the header (IHDR) gives no valid size");
    if (!ValidFormat(Header.ColorType, Header.BitDepth) || Data[10] != 0 || Data[11] != 0 || Header.InterlaceMethod > 1)
        Damaged(L"the header (IHDR) names a format PNG does not define");
    if (W > MaxSide || H > MaxSide || int64_t(W) * int64_t(H) > MaxPixels)
        throw EPNGError(Format(L"The PNG image is too large to load (%u x %u pixels).", W, H));
    Header.Width = static_cast<int32_t>(W);
    Header.Height = static_cast<int32_t>(H);
}

void TPngCodec::ReadPalette(const Byte* Data, uint32_t Length, TPngData& Image) {
    if (Length == 0 || Length % 3 != 0 || Length / 3 > 256) Damaged(L"the palette (PLTE) has a wrong size");
    for (uint32_t I = 0; I < Length; I += 3) Image.Palette.push_back(RGB(Data[I], Data[I + 1], Data[I + 2]));
}

void TPngCodec::ReadTransparency(const Byte* Data, uint32_t Length, TPngData& Image) {
    switch (Image.Header.ColorType) {
    case COLOR_PALETTE:
        if (Image.Palette.empty() || Length > Image.Palette.size())
            Damaged(L"the transparency (tRNS) does not fit the palette");
        Image.PaletteAlpha.assign(Data, Data + Length);
        return;
    case COLOR_GRAYSCALE:
    case COLOR_RGB: {
        const uint32_t N = Image.Header.ColorType == COLOR_RGB ? 3 : 1;
        if (Length != 2 * N) Damaged(L"the transparency (tRNS) has the wrong size");
        for (uint32_t I = 0; I < N; ++I) Image.Key[I] = ReadBE16(Data + 2 * I);
        Image.HasKey = true;
        return;
    }
    default:
        Damaged(L"an image with an alpha channel has a transparency chunk (tRNS)");
    }
}

std::vector<Byte> TPngCodec::Inflate(const std::vector<Byte>& Compressed, size_t Expected) {
    std::vector<Byte> Raw(Expected);
    z_stream Stream = {};
    if (inflateInit(&Stream) != Z_OK) throw EPNGError(L"The PNG image could not be decompressed (zlib).");
    TFinally End([&Stream] { inflateEnd(&Stream); });
    Stream.next_in = const_cast<Byte*>(Compressed.data());
    Stream.avail_in = static_cast<uInt>(Compressed.size());
    Stream.next_out = Raw.data();
    Stream.avail_out = static_cast<uInt>(Raw.size());
    // More data than the image needs is ignored; less is damage.
    const int Status = inflate(&Stream, Z_FINISH);
    if (Stream.avail_out == 0 && Status != Z_DATA_ERROR && Status != Z_MEM_ERROR) return Raw;
    if (Status == Z_DATA_ERROR)
        Damaged(L"its compressed image data is invalid (" + UTF8Decode(Stream.msg ? Stream.msg : "zlib") + L")");
    Damaged(L"its image data is incomplete");
}

void TPngCodec::Unpack(const Byte* Row, int32_t Count, TPngData& Image, size_t First, size_t Step) {
    const Byte Depth = Image.Header.BitDepth, Type = Image.Header.ColorType;
    const int N = SampleCount(Type);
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
        if (Type == COLOR_PALETTE && S[0] >= Image.Palette.size()) Damaged(L"a pixel lies outside the palette");
        PutSamples(Image, First + static_cast<size_t>(I) * Step, S);
    }
}

void TPngCodec::Pack(const TPngData& Image, size_t First, int32_t Count, Byte* Row) {
    const Byte Depth = Image.Header.BitDepth;
    const int N = SampleCount(Image.Header.ColorType);
    uint16_t S[4];
    size_t Bit = 0;
    for (int32_t I = 0; I < Count; ++I) {
        GetSamples(Image, First + static_cast<size_t>(I), S);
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

void TPngCodec::Decode(const Byte* Data, size_t Size, TPngData& Image) {
    if (Size < sizeof(Signature) || std::memcmp(Data, Signature, sizeof(Signature)) != 0)
        throw EPNGError(L"The data is not a PNG image: its signature is missing.");
    size_t Pos = sizeof(Signature);
    bool HaveHeader = false, HavePalette = false, Ended = false;
    std::vector<Byte> Compressed;
    TPngChunkPlace Place = cpBeforePalette;
    while (!Ended) {
        if (Size - Pos < 12) Damaged(L"it ends before its last chunk (IEND)");
        const uint32_t Length = ReadBE32(Data + Pos);
        if (Length > 0x7FFFFFFFu || Length > Size - Pos - 12) Damaged(L"a chunk runs past the end of the data");
        const Byte* Type = Data + Pos + 4;
        const Byte* Body = Type + 4;
        const std::string Name(reinterpret_cast<const char*>(Type), 4);
        for (char C : Name)
            if (!((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'))) Damaged(L"a chunk has an invalid name");
        if (crc32(crc32(0, nullptr, 0), Type, Length + 4) != ReadBE32(Body + Length))
            Damaged(L"the " + UTF8Decode(Name) + L" chunk fails its CRC check");
        Pos += 12 + Length;
        if (!HaveHeader && Name != "IHDR") Damaged(L"it does not begin with a header (IHDR)");
        if (Name == "IHDR") {
            if (HaveHeader) Damaged(L"it has two headers (IHDR)");
            ReadHeader(Body, Length, Image);
            HaveHeader = true;
        } else if (Name == "PLTE") {
            if (HavePalette || Place == cpAfterData) Damaged(L"a palette (PLTE) stands in the wrong place");
            if (Image.Header.ColorType == COLOR_GRAYSCALE || Image.Header.ColorType == COLOR_GRAYSCALEALPHA)
                Damaged(L"a grey image has a palette (PLTE)");
            HavePalette = true;
            Place = cpBeforeData;
            // A suggested palette of an RGB image is of no use here.
            if (Image.Header.ColorType == COLOR_PALETTE) ReadPalette(Body, Length, Image);
        } else if (Name == "IDAT") {
            if (Place == cpAfterData && Compressed.empty()) Damaged(L"its image data (IDAT) is not contiguous");
            if (Image.Header.ColorType == COLOR_PALETTE && Image.Palette.empty())
                Damaged(L"a palette image has no palette (PLTE)");
            Compressed.insert(Compressed.end(), Body, Body + Length);
            Place = cpAfterData;
        } else if (Name == "IEND") {
            Ended = true;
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
    if (Compressed.empty()) Damaged(L"it has no image data (IDAT)");

    const TPngHeader& Header = Image.Header;
    const int Passes = Header.InterlaceMethod ? 7 : 1;
    const size_t Bpp = std::max<size_t>(1, static_cast<size_t>(SampleCount(Header.ColorType) * Header.BitDepth / 8));
    struct TPass {
        int32_t Columns, Rows;
        size_t Bytes;
    } Pass[7];
    size_t Expected = 0;
    for (int P = 0; P < Passes; ++P) {
        const int X0 = Header.InterlaceMethod ? Adam7X0[P] : 0, DX = Header.InterlaceMethod ? Adam7DX[P] : 1;
        const int Y0 = Header.InterlaceMethod ? Adam7Y0[P] : 0, DY = Header.InterlaceMethod ? Adam7DY[P] : 1;
        Pass[P].Columns = Header.Width > X0 ? (Header.Width - X0 + DX - 1) / DX : 0;
        Pass[P].Rows = Header.Height > Y0 ? (Header.Height - Y0 + DY - 1) / DY : 0;
        Pass[P].Bytes = RowBytes(Pass[P].Columns, Header.ColorType, Header.BitDepth);
        if (Pass[P].Columns > 0) Expected += static_cast<size_t>(Pass[P].Rows) * (Pass[P].Bytes + 1);
    }
    const std::vector<Byte> Raw = Inflate(Compressed, Expected);
    Compressed = {};

    Allocate(Image);
    const Byte* In = Raw.data();
    std::vector<Byte> Prev, Row;
    for (int P = 0; P < Passes; ++P) {
        if (Pass[P].Columns == 0) continue;
        const int X0 = Header.InterlaceMethod ? Adam7X0[P] : 0, DX = Header.InterlaceMethod ? Adam7DX[P] : 1;
        const int Y0 = Header.InterlaceMethod ? Adam7Y0[P] : 0, DY = Header.InterlaceMethod ? Adam7DY[P] : 1;
        Prev.assign(Pass[P].Bytes, 0);
        Row.resize(Pass[P].Bytes);
        for (int32_t R = 0; R < Pass[P].Rows; ++R) {
            if (In[0] > 4) Damaged(Format(L"a row has the unknown filter type %d", int32_t(In[0])));
            Filter(In[0], In + 1, Prev.data(), Row.size(), Bpp, true, Row.data());
            const size_t Y = static_cast<size_t>(Y0) + static_cast<size_t>(R) * DY;
            Unpack(Row.data(), Pass[P].Columns, Image, Y * static_cast<size_t>(Header.Width) + X0, DX);
            In += Row.size() + 1;
            std::swap(Prev, Row);
        }
    }
}

std::vector<Byte> TPngCodec::Encode(const TPngData& Image) {
    const TPngHeader& Header = Image.Header;
    std::vector<Byte> Out(Signature, Signature + sizeof(Signature));
    auto Chunk = [&Out](const char* Name, const std::vector<Byte>& Body) {
        AppendBE32(Out, static_cast<uint32_t>(Body.size()));
        const size_t Start = Out.size();
        Out.insert(Out.end(), Name, Name + 4);
        Out.insert(Out.end(), Body.begin(), Body.end());
        AppendBE32(Out, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), Out.data() + Start, Out.size() - Start)));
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
        for (TColor C : Image.Palette) Body.insert(Body.end(), {GetRValue(C), GetGValue(C), GetBValue(C)});
        Chunk("PLTE", Body);
        std::vector<Byte> Alpha = Image.PaletteAlpha;
        while (!Alpha.empty() && Alpha.back() == 255) Alpha.pop_back();
        if (!Alpha.empty()) Chunk("tRNS", Alpha);
    } else if (Image.HasKey) {
        Body.clear();
        for (int I = 0; I < (IsRgb(Header.ColorType) ? 3 : 1); ++I)
            Body.insert(Body.end(), {static_cast<Byte>(Image.Key[I] >> 8), static_cast<Byte>(Image.Key[I])});
        Chunk("tRNS", Body);
    }
    Kept(cpBeforeData);

    // Each row with the filter that leaves the smallest sum of differences;
    // palettes and packed samples compress best unfiltered.
    const size_t Bytes = RowBytes(Header.Width, Header.ColorType, Header.BitDepth);
    const size_t Bpp = std::max<size_t>(1, static_cast<size_t>(SampleCount(Header.ColorType) * Header.BitDepth / 8));
    const bool Adaptive = Header.ColorType != COLOR_PALETTE && Header.BitDepth >= 8;
    std::vector<Byte> Raw, Prev(Bytes, 0), Row(Bytes), Best(Bytes), Trial(Bytes);
    Raw.reserve((Bytes + 1) * static_cast<size_t>(Header.Height));
    for (int32_t Y = 0; Y < Header.Height; ++Y) {
        std::fill(Row.begin(), Row.end(), 0);
        Pack(Image, static_cast<size_t>(Y) * static_cast<size_t>(Header.Width), Header.Width, Row.data());
        int BestType = 0;
        Best = Row;
        if (Adaptive) {
            auto Cost = [](const std::vector<Byte>& R) {
                uint64_t Sum = 0;
                for (Byte B : R) Sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(B)));
                return Sum;
            };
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

// ---- TPngImage --------------------------------------------------------------

void TPngImage::CreateBlank(Byte ColorType, Byte BitDepth, int32_t AWidth, int32_t AHeight) {
    if (!ValidFormat(ColorType, BitDepth) || AWidth <= 0 || AHeight <= 0 || AWidth > MaxSide || AHeight > MaxSide ||
        int64_t(AWidth) * AHeight > MaxPixels)
        throw EPNGError(Format(L"A PNG image of colour type %d, bit depth %d and %d x %d pixels cannot be made.",
                               int32_t(ColorType), int32_t(BitDepth), AWidth, AHeight));
    TPngData Data;
    Data.Header = {AWidth, AHeight, BitDepth, ColorType, 0};
    TPngCodec::Allocate(Data);
    if (ColorType == COLOR_PALETTE) {
        const int N = 1 << BitDepth;
        for (int I = 0; I < N; ++I) {
            const Byte V = static_cast<Byte>(I * 255 / (N - 1));
            Data.Palette.push_back(RGB(V, V, V));
        }
    }
    FData = std::move(Data);
}

void TPngImage::Assign(TPersistent* Source) {
    if (auto* Png = dynamic_cast<TPngImage*>(Source)) {
        FData = Png->FData;
    } else if (auto* Bitmap = dynamic_cast<TBitmap*>(Source)) {
        TPngData Data;
        Data.Header = {Bitmap->Width(), Bitmap->Height(), 8, COLOR_RGB, 0};
        TPngCodec::Allocate(Data);
        for (int32_t Y = 0; Y < Bitmap->Height(); ++Y) {
            const auto* In = static_cast<const Byte*>(Bitmap->ScanLine(Y));
            Byte* Out = Data.Color.data() + static_cast<size_t>(Y) * static_cast<size_t>(Bitmap->Width()) * 3;
            for (int32_t X = 0; X < Bitmap->Width(); ++X, In += 4, Out += 3) std::copy(In, In + 3, Out);
        }
        FData = std::move(Data);
    } else {
        TGraphic::Assign(Source);
    }
}

void TPngImage::LoadFromMemory(const Byte* Data, size_t Size) {
    TPngData Image;
    TPngCodec::Decode(Data, Size, Image);
    FData = std::move(Image);
}

void TPngImage::LoadFromStream(TStream* Stream) {
    const int64_t Size = Stream->Size() - Stream->Position();
    std::vector<Byte> Data(static_cast<size_t>(std::max<int64_t>(Size, 0)));
    Stream->ReadBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    LoadFromMemory(Data.data(), Data.size());
}

void TPngImage::SaveToStream(TStream* Stream) const {
    const std::vector<Byte> Data = TPngCodec::Encode(FData);
    Stream->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
}

void TPngImage::LoadFromFile(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TPngImage::SaveToFile(const String& FileName) const {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TPngImage::LoadFromResourceName(HINSTANCE Instance, const String& Name) {
    HRSRC Resource = FindResourceW(Instance, Name.c_str(), RT_RCDATA);
    HGLOBAL Loaded = Resource ? LoadResource(Instance, Resource) : nullptr;
    const void* Data = Loaded ? LockResource(Loaded) : nullptr;
    const DWORD Size = Resource ? SizeofResource(Instance, Resource) : 0;
    if (!Data || Size == 0) throw EPNGError(L"The png image could not be loaded from the resource ID.");
    LoadFromMemory(static_cast<const Byte*>(Data), Size);
}

size_t TPngImage::PixelIndex(int32_t X, int32_t Y) const {
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) throw EInvalidGraphicOperation(L"Pixel index out of range");
    return static_cast<size_t>(Y) * static_cast<size_t>(Width()) + static_cast<size_t>(X);
}

uint32_t TPngImage::Argb(size_t P) const {
    const TPngHeader& H = FData.Header;
    uint16_t S[4];
    TPngCodec::GetSamples(FData, P, S);
    uint32_t Alpha = 255;
    TColor Color;
    if (H.ColorType == COLOR_PALETTE) {
        Color = FData.Palette[S[0]];
        if (S[0] < FData.PaletteAlpha.size()) Alpha = FData.PaletteAlpha[S[0]];
    } else {
        if (HasAlphaChannel(H.ColorType)) Alpha = SampleTo8(S[SampleCount(H.ColorType) - 1], H.BitDepth);
        if (TPngCodec::IsKey(FData, S)) Alpha = 0;
        const Byte R = SampleTo8(S[0], H.BitDepth);
        Color = IsRgb(H.ColorType) ? RGB(R, SampleTo8(S[1], H.BitDepth), SampleTo8(S[2], H.BitDepth)) : RGB(R, R, R);
    }
    return Alpha << 24 | uint32_t(GetRValue(Color)) << 16 | uint32_t(GetGValue(Color)) << 8 | GetBValue(Color);
}

TColor TPngImage::Pixels(int32_t X, int32_t Y) const {
    const uint32_t C = Argb(PixelIndex(X, Y));
    return static_cast<TColor>(RGB(C >> 16 & 0xFF, C >> 8 & 0xFF, C & 0xFF));
}

void TPngImage::SetPixels(int32_t X, int32_t Y, TColor Value) {
    const size_t P = PixelIndex(X, Y);
    const TPngHeader& H = FData.Header;
    const Byte R = GetRValue(Value), G = GetGValue(Value), B = GetBValue(Value);
    uint16_t S[4];
    TPngCodec::GetSamples(FData, P, S);  // keeps the alpha sample
    if (H.ColorType == COLOR_PALETTE) {
        int Nearest = 0, Distance = std::numeric_limits<int>::max();
        for (size_t I = 0; I < FData.Palette.size(); ++I) {
            const TColor C = FData.Palette[I];
            const int DR = GetRValue(C) - R, DG = GetGValue(C) - G, DB = GetBValue(C) - B;
            if (const int D = DR * DR + DG * DG + DB * DB; D < Distance) {
                Distance = D;
                Nearest = static_cast<int>(I);
            }
        }
        S[0] = static_cast<uint16_t>(Nearest);
    } else if (IsRgb(H.ColorType)) {
        S[0] = SampleFrom8(R, H.BitDepth);
        S[1] = SampleFrom8(G, H.BitDepth);
        S[2] = SampleFrom8(B, H.BitDepth);
    } else {
        S[0] = SampleFrom8(static_cast<Byte>((R * 77 + G * 150 + B * 29) >> 8), H.BitDepth);
    }
    TPngCodec::PutSamples(FData, P, S);
}

Byte* TPngImage::Scanline(int32_t Row) {
    PixelIndex(0, Row);
    return FData.Color.data() +
           static_cast<size_t>(Row) * static_cast<size_t>(Width()) * (IsRgb(FData.Header.ColorType) ? 3 : 1);
}

Byte* TPngImage::AlphaScanline(int32_t Row) {
    if (FData.Alpha.empty()) return nullptr;
    return FData.Alpha.data() + PixelIndex(0, Row);
}

void TPngImage::CreateAlpha() {
    const TPngHeader Old = FData.Header;
    if (HasAlphaChannel(Old.ColorType) || Empty()) return;
    TPngData Data;
    Data.Header = Old;
    Data.Header.ColorType = Old.ColorType == COLOR_GRAYSCALE ? COLOR_GRAYSCALEALPHA : COLOR_RGBALPHA;
    if (Old.BitDepth < 8) Data.Header.BitDepth = 8;
    TPngCodec::Allocate(Data);
    const size_t N = TPngCodec::PixelCount(FData);
    const int Alpha = Data.Header.ColorType == COLOR_GRAYSCALEALPHA ? 1 : 3;
    const uint16_t Opaque = Data.Header.BitDepth == 16 ? 0xFFFF : 0xFF;
    uint16_t S[4];
    for (size_t P = 0; P < N; ++P) {
        TPngCodec::GetSamples(FData, P, S);
        if (Old.ColorType == COLOR_PALETTE) {
            const uint32_t C = Argb(P);
            const uint16_t Rgba[4] = {uint16_t(C >> 16 & 0xFF), uint16_t(C >> 8 & 0xFF), uint16_t(C & 0xFF),
                                      uint16_t(C >> 24)};
            std::copy(Rgba, Rgba + 4, S);
        } else {
            const bool Transparent = TPngCodec::IsKey(FData, S);
            if (Old.BitDepth < 8) S[0] = SampleTo8(S[0], Old.BitDepth);
            S[Alpha] = Transparent ? 0 : Opaque;
        }
        TPngCodec::PutSamples(Data, P, S);
    }
    // Chunks that describe the old pixel format no longer fit.
    for (const TPngChunk& C : FData.Chunks)
        if (SafeToCopy(C.Name)) Data.Chunks.push_back(C);
    FData = std::move(Data);
}

TPNGTransparencyMode TPngImage::TransparencyMode() const {
    if (HasAlphaChannel(FData.Header.ColorType)) return ptmPartial;
    if (FData.HasKey) return ptmBit;
    const auto& A = FData.PaletteAlpha;
    if (A.empty()) return ptmNone;
    return std::all_of(A.begin(), A.end(), [](Byte V) { return V == 0 || V == 255; }) ? ptmBit : ptmPartial;
}

TColor TPngImage::TransparentColor() const {
    if (TransparencyMode() != ptmBit) return 0;
    if (FData.Header.ColorType == COLOR_PALETTE) {
        const auto& A = FData.PaletteAlpha;
        return FData.Palette[static_cast<size_t>(std::find(A.begin(), A.end(), Byte(0)) - A.begin())];
    }
    const Byte Depth = FData.Header.BitDepth;
    const Byte R = SampleTo8(FData.Key[0], Depth);
    if (!IsRgb(FData.Header.ColorType)) return RGB(R, R, R);
    return RGB(R, SampleTo8(FData.Key[1], Depth), SampleTo8(FData.Key[2], Depth));
}

TColor TPngImage::PaletteColor(int32_t Index) const {
    if (Index < 0 || Index >= PaletteCount()) throw EInvalidGraphicOperation(L"Palette index out of range");
    return FData.Palette[static_cast<size_t>(Index)];
}

void TPngImage::SetPaletteColor(int32_t Index, TColor Value) {
    PaletteColor(Index);
    FData.Palette[static_cast<size_t>(Index)] = Value & 0xFFFFFF;
}

const TPngChunk* TPngImage::FindChunk(const std::string& Name) const {
    for (const TPngChunk& C : FData.Chunks)
        if (C.Name == Name) return &C;
    return nullptr;
}

void TPngImage::RemoveChunk(const TPngChunk* Chunk) {
    auto& Chunks = FData.Chunks;
    Chunks.erase(std::remove_if(Chunks.begin(), Chunks.end(), [Chunk](const TPngChunk& C) { return &C == Chunk; }),
                 Chunks.end());
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    // AlphaBlend takes premultiplied pixels.
    TBitmap Buffer(Width(), Height());
    for (int32_t Y = 0; Y < Height(); ++Y) {
        auto* Out = static_cast<uint32_t*>(Buffer.ScanLine(Y));
        for (int32_t X = 0; X < Width(); ++X) {
            const uint32_t C = Argb(static_cast<size_t>(Y) * static_cast<size_t>(Width()) + static_cast<size_t>(X));
            const uint32_t A = C >> 24;
            auto Channel = [&](int Shift) { return ((C >> Shift & 0xFF) * A + 127) / 255 << Shift; };
            Out[X] = A << 24 | Channel(16) | Channel(8) | Channel(0);
        }
    }
    const BLENDFUNCTION Blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(ACanvas->Handle(), Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect), Buffer.Canvas()->Handle(), 0,
               0, Width(), Height(), Blend);
}
