/*
 * Loads the bytes as a GIF and accepts a refusal only if it carries the decoder's prefix. A file
 * that loads has its frames checked one by one against the screen and the pixel budget, and then
 * its strip, whose expected size is worked out here independently and compared with what the
 * decoder builds or refuses.
 */
#include "GifFuzz.h"

#include "html/pictures/Gif.h"

namespace {

// Strips above this are only checked for the size error, to keep runs fast.
constexpr int64_t QuickStripBytes = int64_t{16} << 20;

String CheckStrip(const TGif& Gif) {
    const int64_t Pixels = int64_t{Gif.Width()} * Gif.Height() * Gif.ImageCount();
    // Rows are rounded up to a multiple of four bytes: 5 pixels in one frame take 15 bytes and
    // count as 16. The 64-bit operands keep the products from overflowing 32 bits.
    const int64_t RowBytes = (3 * int64_t{Gif.Width()} * Gif.ImageCount() + 3) / 4 * 4;
    const int64_t FileBytes = 54 + RowBytes * Gif.Height();
    // A strip that needs a mask has only half the limit.
    const int64_t Limit = Gif.NeedsMask() ? TGif::StripLimit / 2 : TGif::StripLimit;
    if (FileBytes > Limit) {
        try {
            Gif.GetStripBytes();
        } catch (const EInvalidGraphicOperation& E) {
            return E.Message == L"TGif: Animated GIF too large" ? L"" : L"a strip too large raised " + E.Message;
        }
        return L"a strip too large was built";
    }
    // Above 4194304 pixels the strip passes without being built.
    if (Pixels * 4 > QuickStripBytes) return L"";
    const TGifStrip Strip = Gif.GetStripBytes();
    if (Strip.Width != Gif.Width() * Gif.ImageCount() || Strip.Height != Gif.Height())
        return L"the strip is not the screen's size per frame";
    if (Strip.Picture.size() != static_cast<size_t>(Pixels) * 3) return L"the strip's picture has the wrong size";
    if (Strip.Mask.size() != (Gif.NeedsMask() ? static_cast<size_t>(Pixels) : 0))
        return L"the strip's mask does not follow what the frames leave transparent";
    return L"";
}

}  // namespace

String FuzzGif(const uint8_t* Data, size_t Size) {
    TGif Gif;
    TMemoryStream Stream;
    if (Size > 0) Stream.WriteBuffer(Data, static_cast<int64_t>(Size));
    try {
        Gif.LoadFromStream(&Stream);
    } catch (const EInvalidGraphicOperation& E) {
        return E.Message.starts_with(L"TGif: ") ? L"" : L"an error without the decoder's prefix: " + E.Message;
    }
    if (Gif.ImageCount() < 1) return L"a file loaded without frames";
    int64_t Kept = 0;
    for (int32_t I = 0; I < Gif.ImageCount(); ++I) {
        const TGifImageDescriptor& ID = Gif.GetImageDescriptor(I);
        Kept += static_cast<int64_t>(ID.rPixelList.size());
        // Fewer rows than are visible may be kept, but each kept row must have the full visible
        // width. Frames without pixels skip both geometry checks.
        if (!ID.rPixelList.empty() &&
            (ID.rKeptHeight > ID.rVisibleHeight ||
             ID.rPixelList.size() != static_cast<size_t>(ID.rVisibleWidth) * static_cast<size_t>(ID.rKeptHeight)))
            return L"a frame's pixels are not its part on the screen";
        if (!ID.rPixelList.empty() &&
            (ID.rLeft + ID.rVisibleWidth > Gif.Width() || ID.rTop + ID.rVisibleHeight > Gif.Height()))
            return L"a frame's kept part lies off the screen";
        if (Gif.GetImageDelay(I) < 1) return L"a delay below 1";
        if (Gif.GetImageDisposal(I) < 0 || Gif.GetImageDisposal(I) > 3) return L"a disposal outside 0-3";
    }
    if (Kept > TGif::StripLimit) return L"the frames kept exceed the budget";
    try {
        return CheckStrip(Gif);
    } catch (const EInvalidGraphicOperation& E) {
        // CheckStrip handles the expected size error itself, so an error arriving here comes from
        // a strip that should have been built.
        return L"the strip raised " + E.Message;
    }
}
