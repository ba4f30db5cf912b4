/*
 * Keeps a JPEG file as it was read and decodes it when the bitmap is first needed. LoadFromStream
 * parses just the header, which gives the size at once; Bitmap does the full decoding and caches
 * the result for Draw and other callers. Loading, a new pixel format or a new palette drops that
 * cache, so a change takes effect at the next call of Bitmap.
 */
#include "JpegImage.h"

#include <cstring>

#include "StreamBytes.h"

namespace {

// Entries may number 256 at most, the room set aside in Buffer. The caller owns the handle
// returned.
HPALETTE PaletteOf(const std::vector<TJpegPaletteEntry>& Entries) {
    std::vector<Byte> Buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    Log->palVersion = 0x300;
    Log->palNumEntries = static_cast<WORD>(Entries.size());
    for (size_t I = 0; I < Entries.size(); ++I)
        Log->palPalEntry[I] = {Entries[I].Red, Entries[I].Green, Entries[I].Blue, 0};
    return CreatePalette(Log);
}

// Empty when the palette cannot be read, as GetPaletteEntries then returns 0.
std::vector<TJpegPaletteEntry> EntriesOf(HPALETTE Palette) {
    PALETTEENTRY Entries[256];
    const UINT Count = GetPaletteEntries(Palette, 0, 256, Entries);
    std::vector<TJpegPaletteEntry> Result(Count);
    for (UINT I = 0; I < Count; ++I) Result[I] = {Entries[I].peRed, Entries[I].peGreen, Entries[I].peBlue};
    return Result;
}

std::vector<TJpegPaletteEntry> GreyRamp() {
    std::vector<TJpegPaletteEntry> Ramp(256);
    for (int I = 0; I < 256; ++I) Ramp[static_cast<size_t>(I)] = {Byte(I), Byte(I), Byte(I)};
    return Ramp;
}

}  // namespace

TJPEGImage::~TJPEGImage() { SetPalette(nullptr); }

void TJPEGImage::LoadFromStream(TStream* Stream) {
    std::vector<Byte> Data = ReadStreamToEnd(Stream);
    // The header is read from the local copy first: if it throws, the picture loaded before stays
    // whole.
    FHeader = ReadJpegHeader(Data.data(), Data.size());
    FData = std::move(Data);
    FBitmap.reset();
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
    if (Value == FPixelFormat) return;
    FPixelFormat = Value;
    FBitmap.reset();
}

void TJPEGImage::SetPalette(HPALETTE Value) {
    if (FPalette) DeleteObject(FPalette);
    FPalette = nullptr;
    if (Value) {
        const std::vector<TJpegPaletteEntry> Entries = EntriesOf(Value);
        FPalette = Entries.empty() ? nullptr : PaletteOf(Entries);
    }
    FBitmap.reset();
}

// The image owns the bitmap returned, and the pointer dies with the next load, format change or
// palette change. Null before anything has been loaded.
TBitmap* TJPEGImage::Bitmap() {
    if (FBitmap || FData.empty()) return FBitmap.get();
    TJpegDecodeOptions Options;
    Options.ReduceColors = FPixelFormat == jf8Bit;
    if (Options.ReduceColors && FPalette) Options.Palette = EntriesOf(FPalette);
    const TJpegPixels Decoded = DecodeJpeg(FData.data(), FData.size(), Options);
    auto Result = std::make_unique<TBitmap>();
    const bool Indexed = Decoded.BytesPerPixel() == 1;
    Result->SetPixelFormat(Indexed ? pf8bit : pf24bit);
    if (Indexed) {
        HPALETTE Palette = PaletteOf(Decoded.Grayscale ? GreyRamp() : Decoded.Palette);
        Result->SetPalette(Palette);
        DeleteObject(Palette);
    }
    Result->SetSize(Decoded.Width, Decoded.Height);
    const size_t RowBytes = static_cast<size_t>(Decoded.Width) * static_cast<size_t>(Decoded.BytesPerPixel());
    // Decoded rows follow each other without gaps, so they are copied singly to wherever ScanLine
    // puts them. At 101 pixels of 3 bytes a row is 303 bytes, and row 2 starts at 606.
    for (int32_t Y = 0; Y < Decoded.Height; ++Y)
        std::memcpy(Result->ScanLine(Y), Decoded.Pixels.data() + RowBytes * static_cast<size_t>(Y), RowBytes);
    // Stored last, so a decoding that throws leaves no half-made bitmap and the next call tries
    // again.
    FBitmap = std::move(Result);
    return FBitmap.get();
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (TBitmap* Picture = Bitmap()) ACanvas->StretchDraw(Rect, Picture);
}
