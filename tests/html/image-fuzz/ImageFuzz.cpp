/*
 * Finds the kind of the bytes and decodes them from one memory stream, then holds the decoder's
 * answer, pixels, size and flag against each other. The first mismatch is returned as text.
 */
#include "ImageFuzz.h"

#include <algorithm>

#include "html/pictures/ImageLoader.h"

String FuzzImage(const uint8_t* Data, size_t Size) {
    TMemoryStream Stream;
    if (Size > 0) Stream.WriteBuffer(Data, static_cast<int64_t>(Size));
    Stream.SetPosition(0);
    const TImageKind Kind = DetectImageKind(&Stream);
    TImagePixels Pixels;
    bool Decoded;
    try {
        Decoded = DecodeImagePixels(&Stream, Pixels);
    } catch (...) {
        return L"decoding raised";
    }
    if (!Decoded) return Pixels.Argb.empty() ? L"" : L"a refused picture kept pixels";
    if (Kind == ikNone || Kind == ikTIFF || Kind == ikMetafile) return L"a kind without a decoder gave pixels";
    if (!ImageSizeFits(Pixels.Width, Pixels.Height)) return L"a picture beyond the pixel limit";
    if (Pixels.Argb.size() != static_cast<size_t>(Pixels.Width) * static_cast<size_t>(Pixels.Height))
        return L"the pixels do not fill the picture";
    // The top byte of a pixel is its alpha: 0x80FFFFFF gives 0x80, not 0xFF, so one such pixel
    // requires Transparent to be set.
    const bool SeeThrough =
        std::any_of(Pixels.Argb.begin(), Pixels.Argb.end(), [](uint32_t C) { return C >> 24 != 0xFF; });
    return SeeThrough == Pixels.Transparent ? L"" : L"transparency does not follow the pixels";
}
