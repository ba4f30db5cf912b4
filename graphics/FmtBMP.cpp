#include "FmtBMP.h"

#include <algorithm>
#include <bit>
#include <cstring>

const String rsClipboardDibError = L"TRaster32 - clipboard CF_DIB format error";

namespace {

constexpr int32_t FileHeaderSize = 14;
constexpr int32_t InfoHeaderSize = 40;
constexpr int32_t V4HeaderSize = 108;
constexpr int32_t CoreHeaderSize = 12;
constexpr int32_t MaxBmpSide = 16383;
constexpr uint32_t BI_RGB_ = 0, BI_RLE8_ = 1, BI_RLE4_ = 2, BI_BITFIELDS_ = 3;

uint16_t Get16(const Byte* P) { return uint16_t(P[0] | P[1] << 8); }
uint32_t Get32(const Byte* P) { return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24; }
void Put16(Byte* P, uint32_t V) { P[0] = Byte(V), P[1] = Byte(V >> 8); }
void Put32(Byte* P, uint32_t V) { Put16(P, V), Put16(P + 2, V >> 16); }

// The info header as the reader uses it.
struct TBmpInfo {
    int32_t HeaderSize = 0;
    int32_t Width = 0;
    int64_t Height = 0;  // signed: negative for rows stored top-down
    int32_t Planes = 0;
    int32_t Bits = 0;
    uint32_t Compression = 0;
    uint32_t ColorsUsed = 0;
    int32_t PaletteEntrySize = 4;
};

// Red, green, blue and alpha masks; alpha 0 when there is none. Used is
// false when the pixels are not bit fields.
struct TBmpMasks {
    uint32_t Mask[4] = {0, 0, 0, 0};
    bool Used = false;
    bool HasAlpha = false;
};

bool BmpMasksValid(const TBmpMasks& M) {
    const uint32_t R = M.Mask[0], G = M.Mask[1], B = M.Mask[2];
    return R && G && B && !(R & G) && !(R & B) && !(G & B);
}

// The alpha mask counts only when it shares no bit with the colour masks.
bool AlphaMaskValid(const TBmpMasks& M) {
    return M.Mask[3] && !(M.Mask[3] & (M.Mask[0] | M.Mask[1] | M.Mask[2]));
}

// Reads Count bytes; false when the stream holds fewer.
bool ReadExactly(TStream* Stream, void* Buffer, int32_t Count) { return Stream->Read(Buffer, Count) == Count; }

// The decoders write file rows into the image's cleared pixels; what the
// data does not reach stays transparent.
struct TPixelSink {
    TColor32* Pixels;
    int32_t Width, Height;

    TColor32* Row(int32_t Y) { return Pixels + size_t(Y) * Width; }
    size_t Count() const { return size_t(Width) * Height; }
};

// One channel of a bit-field pixel: the run of mask bits from its lowest set
// bit (a mask may set more above), of any width, scaled to 0..255.
class TMaskChannel {
public:
    explicit TMaskChannel(uint32_t Mask)
        : FShift(std::countr_zero(Mask)), FMax((uint64_t(1) << std::countr_one(Mask >> FShift)) - 1) {}

    Byte Of(uint32_t Value) const { return Byte(((Value >> FShift & FMax) * 255 + FMax / 2) / FMax); }

private:
    int32_t FShift;
    uint64_t FMax;
};

void ReadBmpMasked(TStream* Stream, TPixelSink& Sink, int32_t Bits, const TBmpMasks& Masks) {
    const TMaskChannel Red(Masks.Mask[0]), Green(Masks.Mask[1]), Blue(Masks.Mask[2]),
        Alpha(Masks.HasAlpha ? Masks.Mask[3] : 1);
    const int32_t BytesPerPixel = Bits / 8;
    std::vector<Byte> Row(size_t(BmpRowSize(Bits, Sink.Width)));
    for (int32_t Y = 0; Y < Sink.Height; ++Y) {
        if (!ReadExactly(Stream, Row.data(), int32_t(Row.size()))) return;
        TColor32* Out = Sink.Row(Y);
        for (int32_t X = 0; X < Sink.Width; ++X) {
            uint32_t Value = 0;
            for (int32_t K = 0; K < BytesPerPixel; ++K) Value |= uint32_t(Row[size_t(X) * BytesPerPixel + K]) << (8 * K);
            Out[X] = TARGB{Blue.Of(Value), Green.Of(Value), Red.Of(Value), Masks.HasAlpha ? Alpha.Of(Value) : Byte(255)}
                         .Color();
        }
    }
}

TColor32 PaletteColor(const TArrayOfColor32& Palette, uint32_t Index) {
    return Index < Palette.size() ? Palette[Index] : 0;
}

void ReadBmpIndexed(TStream* Stream, TPixelSink& Sink, int32_t Bits, const TArrayOfColor32& Palette) {
    std::vector<Byte> Row(size_t(BmpRowSize(Bits, Sink.Width)));
    const int32_t PerByte = 8 / Bits;
    const uint32_t IndexMask = (1u << Bits) - 1;
    for (int32_t Y = 0; Y < Sink.Height; ++Y) {
        if (!ReadExactly(Stream, Row.data(), int32_t(Row.size()))) return;
        TColor32* Out = Sink.Row(Y);
        for (int32_t X = 0; X < Sink.Width; ++X) {
            const int32_t Slot = X % PerByte;
            const uint32_t Index = (Row[size_t(X / PerByte)] >> (8 - Bits * (Slot + 1))) & IndexMask;
            Out[X] = PaletteColor(Palette, Index);
        }
    }
}

// Run-length encoded rows of 8 or 4 bits per index: runs, absolute runs and
// moves (end of line, delta) over the rows in file order. Pixels no run
// reaches stay transparent.
class TRleReader {
public:
    TRleReader(TStream* Stream, TPixelSink& Sink, bool Rle4, const TArrayOfColor32& Palette)
        : FStream(Stream), FSink(Sink), FRle4(Rle4), FPalette(Palette) {}

    void Read() {
        while (FY < FSink.Height) {
            Byte Code[2];
            if (!ReadExactly(FStream, Code, 2)) return;
            const int32_t N = Code[0];
            const Byte V = Code[1];
            // A full row must end with its end of line (or the bitmap's end).
            if (FX >= FSink.Width && (N != 0 || V > 1)) return;
            if (N > 0) {
                for (int32_t K = 0; K < N; ++K) Put(FRle4 ? (K % 2 == 0 ? V >> 4 : V & 15) : V);
            } else if (V == 0) {
                FX = 0, ++FY;
            } else if (V == 1) {
                return;
            } else if (V == 2) {
                Byte Delta[2];
                if (!ReadExactly(FStream, Delta, 2)) return;
                FX += Delta[0], FY += Delta[1];
            } else if (!ReadAbsoluteRun(V)) {
                return;
            }
        }
    }

private:
    // Count indices, one byte each or two to a byte, high nibble first; the
    // run's bytes are padded to an even number.
    bool ReadAbsoluteRun(int32_t Count) {
        const int32_t Bytes = FRle4 ? (Count + 1) / 2 : Count;
        Byte Run[256];
        if (!ReadExactly(FStream, Run, Bytes + (Bytes & 1))) return false;
        for (int32_t K = 0; K < Count; ++K) Put(FRle4 ? (K % 2 == 0 ? Run[K / 2] >> 4 : Run[K / 2] & 15) : Run[K]);
        return true;
    }

    // Runs end early at the row's end.
    void Put(uint32_t Index) {
        if (FX < FSink.Width) FSink.Row(FY)[FX++] = PaletteColor(FPalette, Index);
    }

    TStream* FStream;
    TPixelSink& FSink;
    bool FRle4;
    const TArrayOfColor32& FPalette;
    int32_t FX = 0, FY = 0;
};

TArrayOfColor32 ReadBmpPalette(TStream* Stream, uint32_t Count, int32_t EntrySize) {
    TArrayOfColor32 Palette;
    Byte Entry[4];
    for (uint32_t I = 0; I < Count && ReadExactly(Stream, Entry, EntrySize); ++I)
        Palette.push_back(TARGB{Entry[0], Entry[1], Entry[2], 255}.Color());
    return Palette;
}

bool IsAlphaAllZero(const TPixelSink& Sink) {
    return std::all_of(Sink.Pixels, Sink.Pixels + Sink.Count(), [](TColor32 P) { return P >> 24 == 0; });
}

void SetAllOpaque(TPixelSink& Sink) {
    for (size_t I = 0; I < Sink.Count(); ++I) Sink.Pixels[I] |= 0xFF000000;
}

// The info header at the stream's position, widened from a core header;
// false when the stream ends inside it or its size is below 12.
bool ReadInfoHeader(TStream* Stream, TBmpInfo& Info) {
    Byte H[InfoHeaderSize] = {};
    if (!ReadExactly(Stream, H, 4)) return false;
    Info.HeaderSize = int32_t(Get32(H));
    if (Info.HeaderSize < CoreHeaderSize) return false;
    const int32_t Rest = std::min(Info.HeaderSize, InfoHeaderSize) - 4;
    if (!ReadExactly(Stream, H + 4, Rest)) return false;
    if (Info.HeaderSize == CoreHeaderSize) {
        Info.Width = Get16(H + 4);
        Info.Height = Get16(H + 6);
        Info.Planes = Get16(H + 8);
        Info.Bits = Get16(H + 10);
        Info.PaletteEntrySize = 3;
        return true;
    }
    Info.Width = int32_t(Get32(H + 4));
    Info.Height = int32_t(Get32(H + 8));
    Info.Planes = Get16(H + 12);
    Info.Bits = Get16(H + 14);
    Info.Compression = Get32(H + 16);
    Info.ColorsUsed = Get32(H + 32);
    return true;
}

bool HeaderAccepted(const TBmpInfo& Info) {
    // The core header, the two-field header of 16 bytes and its 64-byte
    // form, and the info header with its later extensions.
    static constexpr int32_t HeaderSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
    static constexpr int32_t Depths[] = {1, 4, 8, 16, 24, 32};
    const auto Listed = [](const auto& List, int32_t Value) {
        return std::find(std::begin(List), std::end(List), Value) != std::end(List);
    };
    if (!Listed(HeaderSizes, Info.HeaderSize) || !Listed(Depths, Info.Bits) || Info.Planes != 1) return false;
    if (Info.Width < 0 || Info.Width > MaxBmpSide || std::abs(Info.Height) > MaxBmpSide) return false;
    switch (Info.Compression) {
    case BI_RGB_: return true;
    // Run-length rows go bottom-up, each encoding at its own depth.
    case BI_RLE8_: return Info.Bits == 8 && Info.Height >= 0;
    case BI_RLE4_: return Info.Bits == 4 && Info.Height >= 0;
    // With fewer bits the value stands for another compression.
    case BI_BITFIELDS_: return Info.Bits >= 16;
    default: return false;
    }
}

// The header's masks with compression 3, else the fixed ones of 16, 24 and
// 32 bits; false when the header's masks cannot be read or are not valid.
// The alpha mask is part of a header of 56 bytes or more.
bool ReadMasks(TStream* Stream, int64_t HeaderStart, const TBmpInfo& Info, TBmpMasks& Masks) {
    const bool HasAlphaMask = Info.HeaderSize >= InfoHeaderSize + 16;
    if (Info.Compression == BI_BITFIELDS_) {
        Byte M[16] = {};
        Stream->SetPosition(HeaderStart + InfoHeaderSize);
        if (!ReadExactly(Stream, M, HasAlphaMask ? 16 : 12)) return false;
        for (int32_t C = 0; C < 4; ++C) Masks.Mask[C] = Get32(M + 4 * C);
        Masks.Used = true;
        Masks.HasAlpha = AlphaMaskValid(Masks);
        return BmpMasksValid(Masks);
    }
    if (Info.Bits >= 24) Masks.Mask[0] = 0xFF0000, Masks.Mask[1] = 0x00FF00, Masks.Mask[2] = 0x0000FF;
    if (Info.Bits == 16) Masks.Mask[0] = 0x7C00, Masks.Mask[1] = 0x03E0, Masks.Mask[2] = 0x001F;
    Masks.Used = Info.Bits == 16 || Info.Bits == 24;
    // The fourth byte of a plain 32-bit pixel is unused, unless the header's
    // alpha mask takes it.
    if (Info.Bits == 32 && HasAlphaMask) {
        Byte M[4];
        Stream->SetPosition(HeaderStart + InfoHeaderSize + 12);
        if (!ReadExactly(Stream, M, 4)) return false;
        Masks.Mask[3] = Get32(M);
        Masks.HasAlpha = Masks.Used = AlphaMaskValid(Masks);
    }
    return true;
}

void SkipForwardTo(TStream* Stream, int64_t Position) {
    if (Stream->Position() < Position) Stream->SetPosition(Position);
}

// Whether the bytes from the stream's position can hold the pixels: all the
// rows of plain data, or for run-length data (at most 255 pixels for each
// two-byte code) the image's area.
bool HoldsPixelData(TStream* Stream, const TBmpInfo& Info, int32_t Height) {
    const int64_t Available = Stream->Size() - Stream->Position();
    if (Info.Compression == BI_RLE8_ || Info.Compression == BI_RLE4_)
        return int64_t(Info.Width) * Height <= Available / 2 * 255;
    return BmpRowSize(Info.Bits, Info.Width) * Height <= Available;
}

}  // namespace

bool TImageFormat_BMP::IsValidImageStream(TStream* Stream) {
    const int64_t Start = Stream->Position();
    if (Stream->Size() - Start < 5) return false;
    Byte Head[4];
    const bool Read = ReadExactly(Stream, Head, 4);
    Stream->SetPosition(Start);
    if (!Read) return false;
    const uint32_t Size = Get32(Head);
    return (Head[0] == 'B' && Head[1] == 'M') || Size == 40 || Size == 108 || Size == 124;
}

bool TImageFormat_BMP::LoadFromStream(TStream* Stream, TRaster32* Image, int32_t) {
    if (Stream->Size() < InfoHeaderSize) return false;
    const int64_t Start = Stream->Position();
    Byte FileHeader[FileHeaderSize];
    const bool HasFileHeader =
        ReadExactly(Stream, FileHeader, FileHeaderSize) && FileHeader[0] == 'B' && FileHeader[1] == 'M';
    const int64_t HeaderStart = HasFileHeader ? Start + FileHeaderSize : Start;
    Stream->SetPosition(HeaderStart);
    TBmpInfo Info;
    if (!ReadInfoHeader(Stream, Info) || !HeaderAccepted(Info)) return false;
    const bool TopDown = Info.Height < 0;
    const int32_t Height = int32_t(std::abs(Info.Height));

    TBmpMasks Masks;
    if (!ReadMasks(Stream, HeaderStart, Info, Masks)) return false;
    SkipForwardTo(Stream, HeaderStart + Info.HeaderSize);
    // The file header's pixel offset counts when it lies past the info
    // header; the palette then ends where the pixels begin.
    const int64_t PixelStart = HasFileHeader ? Start + Get32(FileHeader + 10) : -1;
    const bool PixelStartKnown = PixelStart >= HeaderStart + Info.HeaderSize;
    // A palette that cannot fit in the rest of the file marks a broken header.
    if (int64_t(Info.ColorsUsed) * Info.PaletteEntrySize > Stream->Size() - Stream->Position()) return false;
    if (Info.ColorsUsed > 256) Info.ColorsUsed = 0;
    if (Info.ColorsUsed == 0 && Info.Bits < 16) Info.ColorsUsed = 1u << Info.Bits;
    if (PixelStartKnown)
        Info.ColorsUsed = uint32_t(std::clamp<int64_t>((PixelStart - Stream->Position()) / Info.PaletteEntrySize, 0,
                                                       Info.ColorsUsed));
    const TArrayOfColor32 Palette = ReadBmpPalette(Stream, Info.ColorsUsed, Info.PaletteEntrySize);
    if (PixelStartKnown) Stream->SetPosition(PixelStart);
    if (!HoldsPixelData(Stream, Info, Height)) return false;

    Image->BeginUpdate();
    try {
        Image->SetSize(Info.Width, Height, 0);
        // Every read is sized by the image's own, checked, dimensions.
        TPixelSink Sink{Image->PixelBase(), Image->Width(), Image->Height()};
        if (Masks.Used) {
            ReadBmpMasked(Stream, Sink, Info.Bits, Masks);
        } else if (Info.Bits == 32) {
            Stream->Read(Sink.Pixels, int32_t(Sink.Count() * sizeof(TColor32)));
            // The clipboard form keeps alpha in the unused byte, and leaves it
            // 0 when it has none.
            if (!fUseClipboardFormat || IsAlphaAllZero(Sink)) SetAllOpaque(Sink);
        } else if (Info.Compression == BI_RLE8_ || Info.Compression == BI_RLE4_) {
            TRleReader(Stream, Sink, Info.Compression == BI_RLE4_, Palette).Read();
        } else {
            ReadBmpIndexed(Stream, Sink, Info.Bits, Palette);
        }
        if (!TopDown) Image->FlipVertical();
    } catch (...) {
        Image->EndUpdate();
        throw;
    }
    Image->EndUpdate();
    return true;
}

namespace {

// The distinct RGB values of the image, ascending; empty beyond 256.
std::vector<TColor32> CollectPalette(const TRaster32* Image) {
    std::vector<TColor32> Palette;
    for (TColor32 Pixel : Image->Pixels()) {
        const TColor32 Rgb = Pixel & 0x00FFFFFF;
        const auto At = std::lower_bound(Palette.begin(), Palette.end(), Rgb);
        if (At != Palette.end() && *At == Rgb) continue;
        if (Palette.size() == 256) return {};
        Palette.insert(At, Rgb);
    }
    return Palette;
}

int32_t PaletteBits(size_t Count) {
    if (Count == 0) return 24;
    if (Count > 16) return 8;
    return Count < 3 ? 1 : 4;
}

void WriteBmpIndexedPixels(TStream* Stream, const TRaster32& Image, int32_t Bits, const std::vector<TColor32>& Palette) {
    std::vector<Byte> Row(size_t(BmpRowSize(Bits, Image.Width())));
    const int32_t PerByte = 8 / Bits;
    for (int32_t Y = 0; Y < Image.Height(); ++Y) {
        std::fill(Row.begin(), Row.end(), 0);
        const TColor32* Pixels = Image.Pixels().data() + size_t(Y) * Image.Width();
        for (int32_t X = 0; X < Image.Width(); ++X) {
            const auto Index = Byte(std::lower_bound(Palette.begin(), Palette.end(), Pixels[X] & 0x00FFFFFF) -
                                    Palette.begin());
            Row[size_t(X / PerByte)] |= Byte(Index << (8 - Bits * (X % PerByte + 1)));
        }
        Stream->WriteBuffer(Row.data(), int64_t(Row.size()));
    }
}

void WriteBmp24Pixels(TStream* Stream, const TRaster32& Image) {
    std::vector<Byte> Row(size_t(BmpRowSize(24, Image.Width())), 0);
    for (int32_t Y = 0; Y < Image.Height(); ++Y) {
        const TColor32* Pixels = Image.Pixels().data() + size_t(Y) * Image.Width();
        for (int32_t X = 0; X < Image.Width(); ++X) {
            const TARGB C = TARGB::Of(Pixels[X]);
            Row[size_t(X) * 3] = C.B, Row[size_t(X) * 3 + 1] = C.G, Row[size_t(X) * 3 + 2] = C.R;
        }
        Stream->WriteBuffer(Row.data(), int64_t(Row.size()));
    }
}

// Fills in the file header at FileStart from the info header after it.
void MakeBmpFileHeader(TStream* Stream, int64_t FileStart) {
    Byte Info[InfoHeaderSize];
    Stream->SetPosition(FileStart + FileHeaderSize);
    Stream->ReadBuffer(Info, InfoHeaderSize);
    Byte Header[FileHeaderSize] = {'B', 'M'};
    const int32_t Width = int32_t(Get32(Info + 4)), Height = int32_t(Get32(Info + 8));
    if (Width != 0 && Height != 0) {
        const int64_t FileSize = Stream->Size() - FileStart;
        const int64_t ImageSize = Get32(Info + 20);
        Put32(Header + 2, uint32_t(FileSize));
        Put32(Header + 10, uint32_t(FileSize - ImageSize));
    }
    Stream->SetPosition(FileStart);
    Stream->WriteBuffer(Header, FileHeaderSize);
}

}  // namespace

void TImageFormat_BMP::SaveToStream(TStream* Stream, TRaster32* Image, int32_t) {
    const bool Transparent = Image->HasTransparency();
    std::vector<TColor32> Palette;
    int32_t Bits = 32;
    if (!fUseClipboardFormat && !Transparent) {
        Palette = CollectPalette(Image);
        Bits = PaletteBits(Palette.size());
    }
    const int64_t FileStart = Stream->Position();
    if (fIncludeFileHeaderInSaveStream) {
        const Byte Zeros[FileHeaderSize] = {};
        Stream->WriteBuffer(Zeros, FileHeaderSize);
    }
    const bool V4 = Transparent && !fUseClipboardFormat;
    Byte Header[V4HeaderSize] = {};
    Put32(Header, V4 ? V4HeaderSize : InfoHeaderSize);
    Put32(Header + 4, uint32_t(Image->Width()));
    Put32(Header + 8, uint32_t(Image->Height()));
    Put16(Header + 12, 1);
    Put16(Header + 14, uint32_t(Bits));
    Put32(Header + 16, V4 ? BI_BITFIELDS_ : BI_RGB_);
    Put32(Header + 20, uint32_t(BmpRowSize(Bits, Image->Width()) * Image->Height()));
    Put32(Header + 32, uint32_t(Palette.size()));
    if (V4) {
        Put32(Header + 40, 0x00FF0000);
        Put32(Header + 44, 0x0000FF00);
        Put32(Header + 48, 0x000000FF);
        Put32(Header + 52, 0xFF000000);
    }
    Stream->WriteBuffer(Header, V4 ? V4HeaderSize : InfoHeaderSize);

    TRaster32 Flipped(Image);
    Flipped.FlipVertical();
    if (Bits <= 8) {
        for (TColor32 Rgb : Palette) {
            const Byte Entry[4] = {Byte(Rgb), Byte(Rgb >> 8), Byte(Rgb >> 16), 0};
            Stream->WriteBuffer(Entry, 4);
        }
        WriteBmpIndexedPixels(Stream, Flipped, Bits, Palette);
    } else if (Bits == 24) {
        WriteBmp24Pixels(Stream, Flipped);
    } else {
        Stream->WriteBuffer(Flipped.Pixels().data(), int64_t(Flipped.Pixels().size() * sizeof(TColor32)));
    }
    if (fIncludeFileHeaderInSaveStream) {
        MakeBmpFileHeader(Stream, FileStart);
        Stream->SetPosition(FileStart + FileHeaderSize);
    }
}

bool TImageFormat_BMP::SaveToFile(const String& FileName, TRaster32* Image, int32_t CompressionQuality) {
    if (Image->IsEmpty()) return false;
    TFileStream Stream(FileName, fmCreate);
    const bool HadFileHeader = fIncludeFileHeaderInSaveStream;
    const bool WasClipboardFormat = fUseClipboardFormat;
    fIncludeFileHeaderInSaveStream = true;
    fUseClipboardFormat = false;
    SaveToStream(&Stream, Image, CompressionQuality);
    fIncludeFileHeaderInSaveStream = HadFileHeader;
    fUseClipboardFormat = WasClipboardFormat;
    return true;
}

void StartBmpFormat() {
    static bool Started = false;
    if (Started) return;
    Started = true;
    TRaster32::RegisterImageFormatClass(L"BMP", ImageFormatClassOf<TImageFormat_BMP>, cpLow);
}
