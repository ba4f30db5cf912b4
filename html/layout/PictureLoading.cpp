/*
 * Turns a stream into a picture by looking at its first bytes and handing it, rewound, to the
 * loader for that kind. The loaders build a frame graphic, then pass its ownership to an image
 * wrapper. A null stream, an unknown kind and a std::exception during loading all come back as
 * nullptr. The two placeholders are drawn separately, without a stream.
 */
#include "html/layout/PictureLoading.h"

#include <cstring>

#include "frame/Graphics.h"
#include "frame/PngImage.h"

namespace {

enum TPictureKind { pkNone, pkBmp, pkGif, pkPng };

TPictureKind PictureKindOf(TStream* Stream) {
    unsigned char Head[4] = {};
    Stream->SetPosition(0);
    const int32_t Read = Stream->Read(Head, sizeof Head);
    // The loaders read from the current position, so without this rewind they would miss the
    // signature bytes.
    Stream->SetPosition(0);
    if (Read >= 4 && std::memcmp(Head, "GIF8", 4) == 0) return pkGif;
    if (Read >= 4 && std::memcmp(Head, "\x89PNG", 4) == 0) return pkPng;
    if (Read >= 2 && std::memcmp(Head, "BM", 2) == 0) return pkBmp;
    return pkNone;
}

std::unique_ptr<ThtImage> LoadGif(TStream* Stream, ThtImageTransparency Transparent) {
    auto Gif = std::make_unique<TGIFImage>();
    Gif->LoadFromStream(Stream);
    // Animation is tested first, so the caller's Transparent has no effect on an animated GIF.
    if (Gif->IsAnimated()) return std::make_unique<ThtGifImage>(std::move(Gif));
    if (Gif->IsTransparent()) Transparent = itrIntrinsic;
    // Fetched in its own statement because Gif is empty once release() has run, and the order of
    // call arguments is not fixed.
    TBitmap* Mask = Gif->BitmapMask();
    return std::make_unique<ThtBitmapImage>(Gif.release(), Mask, Transparent, true, false);
}

std::unique_ptr<ThtImage> LoadPng(TStream* Stream) {
    auto Png = std::make_unique<TPngImage>();
    Png->LoadFromStream(Stream);
    if (Png->Width() <= 0 || Png->Height() <= 0) return nullptr;
    auto Result = std::make_unique<ThtGraphicImage>(std::move(Png));
    Result->Transp = itrIntrinsic;
    return Result;
}

std::unique_ptr<ThtImage> LoadBmp(TStream* Stream, ThtImageTransparency Transparent) {
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->LoadFromStream(Stream);
    auto Result = std::make_unique<ThtBitmapImage>(Bitmap.get(), Transparent, TColor{-1}, true);
    // Released only once the image exists: if making it throws, Bitmap still frees the bitmap.
    Bitmap.release();
    return Result;
}

// A 16 x 16 picture: Fill, then a one-pixel Frame.
ThtImage* MakePlaceholder(TColor Fill, TColor Frame, bool Cross) {
    auto* Bitmap = new TBitmap(16, 16);
    TCanvas* Canvas = Bitmap->Canvas();
    Canvas->Brush()->SetColor(Fill);
    Canvas->FillRect({0, 0, 16, 16});
    // FrameRect draws with the brush, not the pen, hence the second brush colour.
    Canvas->Brush()->SetColor(Frame);
    Canvas->FrameRect({0, 0, 16, 16});
    if (Cross) {
        Canvas->Pen()->SetColor(Frame);
        Canvas->MoveTo(4, 4);
        Canvas->LineTo(12, 12);
        // With a LineTo that omits its end point, as GDI's does, both strokes span columns 4 to
        // 11.
        Canvas->MoveTo(11, 4);
        Canvas->LineTo(3, 12);
    }
    return new ThtBitmapImage(Bitmap, nullptr, itrNone, true, false);
}

}  // namespace

std::unique_ptr<ThtImage> LoadDocumentPicture(TStream* Stream, ThtImageTransparency Transparent) {
    if (!Stream) return nullptr;
    try {
        switch (PictureKindOf(Stream)) {
        case pkGif:
            return LoadGif(Stream, Transparent);
        case pkPng:
            return LoadPng(Stream);
        case pkBmp:
            return LoadBmp(Stream, Transparent);
        case pkNone:
            break;
        }
    } catch (const std::exception&) {
    }
    return nullptr;
}

ThtImage* DocumentPendingImage() {
    // Built on the first call and kept by this static, so callers get the same pointer each time
    // and must not delete it.
    static const std::unique_ptr<ThtImage> Pending(MakePlaceholder(clSilver, clGray, false));
    return Pending.get();
}

ThtImage* DocumentErrorImage() {
    static const std::unique_ptr<ThtImage> Error(MakePlaceholder(clWhite, clRed, true));
    return Error.get();
}
