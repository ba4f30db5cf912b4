/*
 * Turns a picture's bytes into rows of 0xAARRGGBB pixels. DecodeImagePixels rewinds the stream,
 * has DetectImageKind read the first bytes, rewinds again and passes the stream to DecodeByKind,
 * which checks the declared size before it picks a decoder. The decoders fill one TImagePixels and
 * report failure by returning false or by raising; DecodeImagePixels turns both into false with
 * empty Pixels. It also works out the transparency, for all kinds alike. Outside Windows,
 * LoadPictureFromStream uses that result to choose the transparency of the ThtImage it makes.
 */
#include "html/pictures/ImageLoader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame/IconFile.h"
#include "frame/JpegCodec.h"
#include "frame/PngCodec.h"
#include "frame/StreamBytes.h"
#include "graphics/FmtBMP.h"
#include "html/pictures/Gif.h"

namespace {

// Low byte first on any machine: the bytes 28 00 give 40.
uint16_t Get16(const Byte* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
uint32_t Get32(const Byte* P) { return Get16(P) | static_cast<uint32_t>(Get16(P + 2)) << 16; }

bool StartsWith(const Byte* Head, const char* Magic, size_t Count) { return std::memcmp(Head, Magic, Count) == 0; }

// A bitmap's info header at Header (at least 16 bytes): its sides, the
// height of a bottom-up one made positive.
void BitmapSides(const Byte* Header, int64_t& Width, int64_t& Height) {
    // A 12-byte header is the old core form, with unsigned 16-bit sides; the longer ones hold
    // signed 32-bit sides.
    if (Get32(Header) == 12) {
        Width = Get16(Header + 4);
        Height = Get16(Header + 6);
    } else {
        Width = static_cast<int32_t>(Get32(Header + 4));
        // Widened before abs, because the lowest 32-bit value has no positive counterpart in 32
        // bits.
        Height = std::abs(int64_t{static_cast<int32_t>(Get32(Header + 8))});
    }
}

void FromRaster(TRaster32& Raster, TImagePixels& Pixels) {
    Pixels.Width = Raster.Width();
    Pixels.Height = Raster.Height();
    const TColor32* Base = Raster.PixelBase();
    Pixels.Argb.assign(Base, Base + static_cast<size_t>(Pixels.Width) * static_cast<size_t>(Pixels.Height));
}

// A bitmap file or a bare bitmap through the graphics library's reader.
bool DecodeBitmap(TStream* Stream, TImagePixels& Pixels) {
    TRaster32 Raster;
    TImageFormat_BMP Reader;
    if (!Reader.LoadFromStream(Stream, &Raster, 0) || Raster.Width() < 1) return false;
    FromRaster(Raster, Pixels);
    return true;
}

bool DecodePngBytes(const Byte* Data, size_t Size, TImagePixels& Pixels) {
    const TPngData Png = DecodePng(Data, Size);
    Pixels.Width = Png.Header.Width;
    Pixels.Height = Png.Header.Height;
    Pixels.Argb.resize(Png.PixelCount());
    Png.ArgbPixels(Pixels.Argb.data());
    return true;
}

// A bitmap entry of an icon file: the colour rows of half its stored
// height, then its 1-bit mask (1 where the picture is transparent).
bool DecodeIconBitmap(const Byte* Data, size_t Size, TImagePixels& Pixels) {
    // The full 40 bytes are needed, since fields up to offset 35 are read below.
    if (Size < 40 || Get32(Data) < 40) return false;
    int64_t Width, StoredHeight;
    BitmapSides(Data, Width, StoredHeight);
    // Colour rows and mask rows are counted together: a 32 x 32 icon stores the height 64.
    const int64_t Height = StoredHeight / 2;
    const int32_t Bits = Get16(Data + 14);
    if (!ImageSizeFits(Width, Height) || Bits < 1 || Bits > 32) return false;
    std::vector<Byte> Bare(Data, Data + Size);
    const auto Half = static_cast<uint32_t>(Height);
    // The reader gets a copy with the halved height; with the stored one it would take the mask
    // for more picture rows.
    std::memcpy(Bare.data() + 8, &Half, 4);
    TMemoryStream Stream;
    Stream.WriteBuffer(Bare.data(), static_cast<int64_t>(Bare.size()));
    Stream.SetPosition(0);
    if (!DecodeBitmap(&Stream, Pixels)) return false;
    const uint32_t Colors = Bits <= 8 ? (Get32(Data + 32) ? Get32(Data + 32) : 1u << Bits) : 0;
    // The mask follows header, colour table and colour rows. For 32 x 32 at 4 bits with a full
    // table: 40 + 4 * 16 + 16 * 32 = 616, and 32 mask rows of 4 bytes end at 744.
    const int64_t MaskStart = Get32(Data) + int64_t{4} * Colors + BmpRowSize(Bits, Pixels.Width) * Height;
    const int64_t MaskRow = BmpRowSize(1, Pixels.Width);
    const bool HasAlpha =
        Bits == 32 && std::any_of(Pixels.Argb.begin(), Pixels.Argb.end(), [](uint32_t C) { return (C >> 24) != 0xFF; });
    // A 32-bit picture that already has alpha does without the mask. If the mask would run past
    // the data, the picture is kept as decoded rather than refused.
    if (HasAlpha || MaskStart + MaskRow * Height > static_cast<int64_t>(Size)) return true;
    for (int64_t Y = 0; Y < Height; ++Y) {
        // Mask rows are stored from the bottom up, the pixels from the top down. Within a row the
        // highest bit is leftmost: X = 10 tests 0x20 in byte 1.
        const Byte* Row = Data + MaskStart + MaskRow * (Height - 1 - Y);
        for (int64_t X = 0; X < Pixels.Width; ++X)
            if (Row[X / 8] & (0x80 >> (X % 8))) Pixels.Argb[static_cast<size_t>(Y * Pixels.Width + X)] &= 0x00FFFFFF;
    }
    return true;
}

bool DecodeIcon(const std::vector<Byte>& Data, TImagePixels& Pixels) {
    TIconDirectory Directory;
    if (!ReadIconDirectory(Data.data(), Data.size(), Directory)) return false;
    const TIconEntry& Entry = Directory.Entries[BestIconEntry(Directory, 32, 32)];
    const Byte* Bytes = Data.data() + Entry.Offset;
    // An entry is either a complete PNG file, known by its signature, or a bitmap without a file
    // header.
    if (Entry.Size >= 8 && StartsWith(Bytes, "\x89PNG", 4)) return DecodePngBytes(Bytes, Entry.Size, Pixels);
    return DecodeIconBitmap(Bytes, Entry.Size, Pixels);
}

// The first frame, cut from the strip of all frames.
bool DecodeGif(TStream* Stream, TImagePixels& Pixels) {
    TGif Gif;
    Gif.LoadFromStream(Stream);
    // The limit applies to all frames together, since the strip holds them all although only one
    // is kept. The product is taken in 64 bits so that it cannot overflow.
    if (!ImageSizeFits(Gif.Width(), int64_t{Gif.Height()} * Gif.ImageCount())) return false;
    const TGifStrip Strip = Gif.GetStripBytes();
    Pixels.Width = Gif.Width();
    Pixels.Height = Gif.Height();
    Pixels.Argb.resize(static_cast<size_t>(Pixels.Width) * static_cast<size_t>(Pixels.Height));
    for (size_t Y = 0; Y < static_cast<size_t>(Pixels.Height); ++Y)
        for (size_t X = 0; X < static_cast<size_t>(Pixels.Width); ++X) {
            // Rows are stepped by the strip's width, not the picture's. With a strip 30 wide and a
            // picture 10 wide, the pixel at X = 2, Y = 1 is read at 32 (byte 96) and written at
            // 12.
            const size_t At = Y * static_cast<size_t>(Strip.Width) + X;
            const Byte* BGR = Strip.Picture.data() + 3 * At;
            const bool Clear = !Strip.Mask.empty() && Strip.Mask[At];
            Pixels.Argb[Y * static_cast<size_t>(Pixels.Width) + X] =
                (Clear ? 0u : 0xFF000000u) | uint32_t{BGR[2]} << 16 | uint32_t{BGR[1]} << 8 | BGR[0];
        }
    return true;
}

bool DecodeJpegBytes(const std::vector<Byte>& Data, TImagePixels& Pixels) {
    const TJpegPixels Jpeg = DecodeJpeg(Data.data(), Data.size());
    Pixels.Width = Jpeg.Width;
    Pixels.Height = Jpeg.Height;
    Pixels.Argb.resize(static_cast<size_t>(Jpeg.Width) * static_cast<size_t>(Jpeg.Height));
    const size_t Step = static_cast<size_t>(Jpeg.BytesPerPixel());
    for (size_t P = 0; P < Pixels.Argb.size(); ++P) {
        const Byte* S = Jpeg.Pixels.data() + Step * P;
        // One byte per pixel is a grey, repeated in all three colours: 0x80 becomes 0xFF808080.
        // Otherwise the bytes come as blue, green, red.
        Pixels.Argb[P] = Step == 1 ? 0xFF000000u | uint32_t{S[0]} * 0x010101u
                                   : 0xFF000000u | uint32_t{S[2]} << 16 | uint32_t{S[1]} << 8 | S[0];
    }
    return true;
}

bool DecodeByKind(TStream* Stream, TImageKind Kind, TImagePixels& Pixels) {
    // Checked before decoding, so that an oversized header costs no large allocation; the check
    // puts the stream back for the decoder.
    if (!DeclaredSizeFits(Stream, Kind)) return false;
    switch (Kind) {
    case ikBMP:
        return DecodeBitmap(Stream, Pixels);
    case ikIcon:
    case ikCursor:
        return DecodeIcon(ReadStreamToEnd(Stream), Pixels);
    case ikGIF:
        return DecodeGif(Stream, Pixels);
    case ikPNG: {
        const std::vector<Byte> Data = ReadStreamToEnd(Stream);
        return DecodePngBytes(Data.data(), Data.size(), Pixels);
    }
    case ikJPEG:
        return DecodeJpegBytes(ReadStreamToEnd(Stream), Pixels);
    default:
        return false;
    }
}

}  // namespace

TImageKind DetectImageKind(TStream* Stream) {
    // Zeroed, so that a short stream leaves defined bytes for the comparisons.
    Byte Head[44] = {};
    const int32_t Read = Stream->Read(Head, sizeof(Head));
    if (Read < 4) return ikNone;
    if (StartsWith(Head, "\xD7\xCD\xC6\x9A", 4)) return ikMetafile;
    // An enhanced metafile needs its " EMF" mark at offset 40 too. Without it these four bytes
    // reach the test for First == 1 below, where the second word is 0 instead of 9, and give
    // ikNone.
    const bool EnhancedStart = StartsWith(Head, "\x01\x00\x00\x00", 4);
    if (EnhancedStart && Read >= 44 && StartsWith(Head + 40, " EMF", 4)) return ikMetafile;
    if (!EnhancedStart) {
        if (StartsWith(Head, "\x00\x00\x01\x00", 4)) return ikIcon;
        if (StartsWith(Head, "\x00\x00\x02\x00", 4)) return ikCursor;
        if (StartsWith(Head, "II*\x00", 4) || StartsWith(Head, "MM\x00*", 4)) return ikTIFF;
        if (StartsWith(Head, "GIF8", 4)) return ikGIF;
        if (StartsWith(Head, "\x89PNG", 4)) return ikPNG;
    }
    const uint16_t First = Get16(Head);
    // A plain metafile has type 1 or 2, a header of 9 words and one of two versions; 01 00 09 00
    // 00 03 passes.
    if (First == 1 || First == 2)
        return Read >= 6 && Get16(Head + 2) == 9 && (Get16(Head + 4) == 0x0100 || Get16(Head + 4) == 0x0300)
                   ? ikMetafile
                   : ikNone;
    if (StartsWith(Head, "BM", 2)) return ikBMP;
    if (StartsWith(Head, "\xFF\xD8", 2)) return ikJPEG;
    return ikNone;
}

bool DeclaredSizeFits(TStream* Stream, TImageKind Kind) {
    Byte Head[30] = {};
    const int64_t Start = Stream->Position();
    const int32_t Read = Stream->Read(Head, sizeof(Head));
    Stream->SetPosition(Start);
    // Kinds not looked at here keep 1 x 1 and so pass.
    int64_t Width = 1, Height = 1;
    if (Kind == ikBMP) {
        // The 14-byte file header plus 12 bytes, enough to hold the sides in either header form.
        if (Read < 26) return false;
        BitmapSides(Head + 14, Width, Height);
    } else if (Kind == ikGIF) {
        if (Read < 10) return false;
        Width = Get16(Head + 6);
        Height = Get16(Head + 8);
    }
    return ImageSizeFits(Width, Height);
}

bool DecodeImagePixels(TStream* Stream, TImagePixels& Pixels) {
    Pixels = {};
    if (!Stream) return false;
    try {
        Stream->SetPosition(0);
        const TImageKind Kind = DetectImageKind(Stream);
        // Detection has moved the stream by up to 44 bytes, and the decoders read from the current
        // position.
        Stream->SetPosition(0);
        // The size is checked again on the decoded result, whatever the header declared.
        if (!DecodeByKind(Stream, Kind, Pixels) || !ImageSizeFits(Pixels.Width, Pixels.Height)) {
            Pixels = {};
            return false;
        }
    } catch (const Exception&) {
        // A decoder may have set the sides or some pixels before it raised.
        Pixels = {};
        return false;
    } catch (const std::bad_alloc&) {
        Pixels = {};
        return false;
    }
    Pixels.Transparent =
        std::any_of(Pixels.Argb.begin(), Pixels.Argb.end(), [](uint32_t C) { return (C >> 24) != 0xFF; });
    return true;
}

#ifndef _WIN32

// The element's wish gives way only where the picture decides: a GIF without a clear pixel keeps
// Transparent as asked, and so does an icon asked for with itrLLCorner.
std::unique_ptr<ThtImage> LoadPictureFromStream(TStream* Stream, ThtImageTransparency Transparent) {
    TImagePixels Pixels;
    if (!DecodeImagePixels(Stream, Pixels)) return nullptr;
    // Decoding moved the stream and does not hand back the kind, so it is detected afresh from the
    // start.
    Stream->SetPosition(0);
    const TImageKind Kind = DetectImageKind(Stream);
    // Pictures that carry their own transparency say so, as on Windows.
    if (Kind == ikPNG || ((Kind == ikIcon || Kind == ikCursor) && Transparent != itrLLCorner) ||
        (Kind == ikGIF && Pixels.Transparent))
        Transparent = itrIntrinsic;
    // JPEG pixels are decoded fully opaque, so a requested transparency is dropped.
    if (Kind == ikJPEG) Transparent = itrNone;
    return std::make_unique<ThtImage>(Transparent);
}

#endif
