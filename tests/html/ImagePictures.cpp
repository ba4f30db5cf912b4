/*
 * Builds small picture files in memory by asking a colour function for the pixels: BMP and PNG go
 * through the project's own writers, JPEG through JpegFile, and icons and cursors are put together
 * byte by byte. The patching functions take a file by value and return the altered copy, so a
 * caller can keep the original. JpegFrameSizeOffset supplies the offset to patch in a JPEG file,
 * where the frame segment has no fixed place.
 */
#include "ImagePictures.h"

#include "frame/PngCodec.h"
#include "graphics/FmtBMP.h"
#include "tests/html/JpegFiles.h"

namespace {

void Put32(TBytes& B, uint32_t V) {
    Put16(B, V & 0xFFFF);
    Put16(B, V >> 16);
}

}  // namespace

uint32_t QuarterPattern(int32_t X, int32_t Y, int32_t Width, int32_t Height) {
    // Tested before the halves, because this pixel would otherwise come out red.
    if (X == 0 && Y == Height - 1) return 0xFF00FF00;
    return X < Width / 2 ? 0xFFFF0000 : 0xFF0000FF;
}

TBytes BmpPicture(int32_t Width, int32_t Height, const TPixelColor& Color) {
    TRaster32 Raster(Width, Height);
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X) Raster.GetPixelRow(Y)[X] = Color(X, Y);
    TImageFormat_BMP Writer;
    Writer.fIncludeFileHeaderInSaveStream = true;
    TMemoryStream Stream;
    Writer.SaveToStream(&Stream, &Raster, 0);
    const auto* P = static_cast<const uint8_t*>(Stream.Memory());
    return TBytes(P, P + Stream.Size());
}

TBytes PngPicture(int32_t Width, int32_t Height, const TPixelColor& Color, bool WithAlpha) {
    TPngData Png;
    Png.Header.Width = Width;
    Png.Header.Height = Height;
    Png.Header.ColorType = WithAlpha ? COLOR_RGBALPHA : COLOR_RGB;
    Png.Allocate();
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X) {
            const uint32_t C = Color(X, Y);
            // PutSamples gets red, green, blue, alpha, taken from the 0xAARRGGBB value.
            const uint16_t S[4] = {uint16_t(C >> 16 & 0xFF), uint16_t(C >> 8 & 0xFF), uint16_t(C & 0xFF),
                                   uint16_t(C >> 24)};
            Png.PutSamples(static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X), S);
        }
    return EncodePng(Png);
}

TBytes JpegPicture(int32_t Width, int32_t Height, const TPixelColor& Color, bool Grey) {
    return JpegFile(Width, Height, Color, {.Grey = Grey});
}

TBytes IconPicture(int32_t Width, int32_t Height, const TPixelColor& Color, bool Cursor) {
    // Rows are padded to whole 32-bit units: a width of 5 gives 16 colour bytes and 4 mask bytes.
    const uint32_t ColorRow = (uint32_t(Width) * 24 + 31) / 32 * 4, MaskRow = (uint32_t(Width) + 31) / 32 * 4;
    TBytes Image;
    Put32(Image, 40);
    Put32(Image, uint32_t(Width));
    // The header counts colour and mask rows together, hence twice the height.
    Put32(Image, uint32_t(Height) * 2);
    Put16(Image, 1);
    Put16(Image, 24);
    for (int I = 0; I < 6; ++I) Put32(Image, 0);
    TBytes Mask;
    // Rows are stored bottom-up.
    for (int32_t Y = Height - 1; Y >= 0; --Y) {
        TBytes Row(ColorRow), Bits(MaskRow);
        for (int32_t X = 0; X < Width; ++X) {
            const uint32_t C = Color(X, Y);
            uint8_t* P = Row.data() + 3 * size_t(X);
            P[0] = uint8_t(C);
            P[1] = uint8_t(C >> 8);
            P[2] = uint8_t(C >> 16);
            // The leftmost pixel is the highest bit: X = 10 sets 0x20 in byte 1.
            if (C >> 24 == 0) Bits[size_t(X) / 8] |= uint8_t(0x80 >> (X % 8));
        }
        Image.insert(Image.end(), Row.begin(), Row.end());
        Mask.insert(Mask.end(), Bits.begin(), Bits.end());
    }
    Image.insert(Image.end(), Mask.begin(), Mask.end());
    TBytes File;
    Put16(File, 0);
    Put16(File, Cursor ? 2 : 1);
    Put16(File, 1);
    // One byte per side, so 256 is stored as 0, which the icon format reads as 256.
    File.insert(File.end(), {uint8_t(Width), uint8_t(Height), 0, 0});
    Put16(File, 1);  // planes, or the hot spot's x
    Put16(File, Cursor ? 2 : 24);
    Put32(File, uint32_t(Image.size()));
    // The image follows the 6-byte file header and one 16-byte entry.
    Put32(File, 22);
    File.insert(File.end(), Image.begin(), Image.end());
    return File;
}

TBytes Patched16(TBytes File, size_t Offset, uint16_t Value) {
    // Offset + 1 must lie inside the file; nothing checks it.
    File[Offset] = uint8_t(Value), File[Offset + 1] = uint8_t(Value >> 8);
    return File;
}

TBytes Patched32(TBytes File, size_t Offset, uint32_t Value) {
    return Patched16(Patched16(std::move(File), Offset, uint16_t(Value)), Offset + 2, uint16_t(Value >> 16));
}

TBytes Patched16BigEndian(TBytes File, size_t Offset, uint16_t Value) {
    File[Offset] = uint8_t(Value >> 8), File[Offset + 1] = uint8_t(Value);
    return File;
}

size_t JpegFrameSizeOffset(const TBytes& File) {
    // Starts after the two-byte start marker and hops from segment to segment. A segment's length
    // counts its own two bytes but not the marker's. The height lies 5 bytes in, after marker,
    // length and precision; 0 means no such frame was found.
    for (size_t I = 2; I + 9 < File.size();) {
        if (File[I] != 0xFF) return 0;
        const uint8_t Marker = File[I + 1];
        if (Marker == 0xC0 || Marker == 0xC1 || Marker == 0xC2) return I + 5;
        I += 2 + (size_t(File[I + 2]) << 8 | File[I + 3]);
    }
    return 0;
}
