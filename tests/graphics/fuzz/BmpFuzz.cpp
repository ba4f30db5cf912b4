/*
 * Reads the input as a BMP and, if that succeeds, saves the image, loads it again and compares
 * size and pixels. Input that is refused or declares too many pixels ends early with the empty
 * string, which means a pass. Both streams are rewound before loading.
 */
#include "BmpFuzz.h"

#include <cstdlib>
#include <cstring>

#include "graphics/FmtBMP.h"

namespace {

// Copied bytewise, as P may be unaligned.
int32_t Signed32(const uint8_t* P) {
    uint32_t V;
    std::memcpy(&V, P, 4);
    return int32_t(V);
}

// Pixels the header asks for; inputs asking for more than a few million are
// skipped, as each costs a gigabyte-sized image to no purpose.
int64_t DeclaredPixels(const uint8_t* Data, size_t Size) {
    // The 14-byte file header is optional.
    const size_t Header = Size >= 2 && Data[0] == 'B' && Data[1] == 'M' ? 14 : 0;
    if (Size < Header + 12) return 0;
    const uint8_t* H = Data + Header;
    if (Signed32(H) == 12) return int64_t(H[4] | H[5] << 8) * (H[6] | H[7] << 8);
    // Widened before abs, since INT32_MIN has no positive 32-bit counterpart. A negative height is
    // valid and means rows stored top down.
    return int64_t(std::abs(int64_t(Signed32(H + 4)))) * std::abs(int64_t(Signed32(H + 8)));
}

TArrayOfColor32 Opaque(const TArrayOfColor32& Pixels) {
    TArrayOfColor32 Result = Pixels;
    for (TColor32& P : Result) P |= 0xFF000000;
    return Result;
}

}  // namespace

String FuzzBmp(const uint8_t* Data, size_t Size) {
    if (DeclaredPixels(Data, Size) > (int64_t(1) << 22)) return String();
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, int64_t(Size));
    Stream.SetPosition(0);
    TRaster32 Image;
    if (!TImageFormat_BMP().LoadFromStream(&Stream, &Image, 0)) return String();
    if (Image.Pixels().size() != size_t(Image.Width()) * Image.Height()) return L"pixels and size disagree";
    TMemoryStream Written;
    TImageFormat_BMP().SaveToStream(&Written, &Image, 0);
    Written.SetPosition(0);
    TRaster32 Again;
    if (!TImageFormat_BMP().LoadFromStream(&Written, &Again, 0)) return L"a written image cannot be read back";
    if (Again.Width() != Image.Width() || Again.Height() != Image.Height()) return L"a written image reads back resized";
    // Without transparency the alpha is not kept, so opaque pixels are expected.
    const TArrayOfColor32 Expected = Image.HasTransparency() ? Image.Pixels() : Opaque(Image.Pixels());
    if (Again.Pixels() != Expected) return L"a written image reads back different";
    return String();
}
