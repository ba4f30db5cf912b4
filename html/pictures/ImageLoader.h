// Turning the bytes of a picture into a ThtImage. The kind is known by the
// first bytes of the stream, never by a file name; the matching decoder
// makes the pixels, and the loader wraps them in the picture class that
// draws them. The kind and the decoding cores to pixels are portable; the
// loader that makes the drawable pictures (icons and metafiles through the
// system) is the Windows edge.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "frame/ImageLimit.h"
#include "html/pictures/Images.h"

// The kinds of picture the loader tells apart.
enum TImageKind { ikNone, ikBMP, ikIcon, ikCursor, ikGIF, ikPNG, ikJPEG, ikTIFF, ikMetafile };

// The kind of the picture at the stream's position, from up to its first 44
// bytes; the stream is left after what was read.
TImageKind DetectImageKind(TStream* Stream);

// A decoded picture: Width x Height pixels 0xAARRGGBB (straight alpha),
// row by row from the top. Transparent: some pixel is not fully opaque.
struct TImagePixels {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Argb;
    bool Transparent = false;
};

// Whether the size a BMP or GIF header declares is within MaxImagePixels
// (the other kinds' decoders check it themselves); the stream stays where
// it was.
bool DeclaredSizeFits(TStream* Stream, TImageKind Kind);

// The picture in Stream (read from position 0) decoded to pixels by its
// kind's own decoder: BMP, icon, cursor, GIF (its first frame), PNG or JPEG.
// False, Pixels empty, for another kind, damaged data or a picture above
// MaxImagePixels. Never raises.
bool DecodeImagePixels(TStream* Stream, TImagePixels& Pixels);

// The picture in Stream, read from position 0, as the document shows it,
// Transparent being what the element asks for; nullptr for a nil stream,
// an unknown kind, TIFF, damaged data or a picture above MaxImagePixels.
// Never raises. Off Windows the picture only carries its transparency.
std::unique_ptr<ThtImage> LoadPictureFromStream(TStream* Stream, ThtImageTransparency Transparent);

#ifdef _WIN32

// One per process (GetImageLoader): the kinds of picture it reads with
// their file extensions, and the loading itself.
class ThtImageLoader : public TObject {
public:
    ThtImageLoader();
    ~ThtImageLoader() override;

    // Adds Kind with the comma-separated Exts, or the extensions it lacks
    // to a known Kind; an extension already known is not added again.
    void AddSupportedKind(const String& Kind, const String& Exts);
    const TStringList& SupportedKinds() const { return *FSupportedKinds; }
    const TStringList& SupportedExts() const { return *FSupportedExts; }

    // The decoded graphic of the picture's class (TBitmap, TIcon, TGIFImage,
    // TPngImage, TJPEGImage, TMetafile); nullptr as LoadPictureFromStream.
    virtual std::unique_ptr<TGraphic> LoadGraphicFromStream(TStream* Stream);
    virtual std::unique_ptr<ThtImage> LoadImageFromStream(TStream* Stream, ThtImageTransparency Transparent);

protected:
    virtual void AddDefaultKinds();

private:
    std::unique_ptr<TStringList> FSupportedKinds;  // each kind's object: its TStringList of extensions
    std::unique_ptr<TStringList> FSupportedExts;
};

ThtImageLoader* GetImageLoader();

// The bitmap to keep for the screen: on palette screens reduced to the
// display palette, elsewhere low-colour and device-dependent (pfDevice)
// bitmaps remade through a device-independent copy. Bitmap is given up and
// may be freed; nullptr for nullptr.
std::unique_ptr<ThtBitmap> PrepareBitmapForDisplay(std::unique_ptr<ThtBitmap> Bitmap);

// A device-independent copy of a bitmap's pixels (24 bits for 16 and 32),
// and a device-dependent bitmap of the display made from it.
class TDib : public TObject {
public:
    // Reads Bitmap's pixels through DC; EAbort when global memory cannot be
    // had, EOutOfMemory when no row could be read.
    TDib(HDC DC, TBitmap* Bitmap);
    ~TDib() override;

    // A bitmap of the screen's format in the display palette; the caller
    // owns it. EOutOfResources when the system refuses.
    HBITMAP CreateDIBmp();

    BITMAPINFOHEADER* Info() { return reinterpret_cast<BITMAPINFOHEADER*>(FInfo.data()); }
    int32_t InfoSize() const { return static_cast<int32_t>(FInfo.size()); }
    void* Image() const { return FImage; }
    int32_t ImageSize() const { return FImageSize; }

private:
    void InitBitmapInfo(HBITMAP Bitmap);
    void AllocImage(int32_t Size);
    void ReadBits(HDC DC, HBITMAP Bitmap, HPALETTE Palette);
    void FreeImage();

    std::vector<Byte> FInfo;  // the header and its colour table
    void* FImage = nullptr;
    int32_t FImageSize = 0;
    HGLOBAL FHandle = nullptr;  // when the pixels live in global memory
};

// The placeholder shown while a picture is awaited, and the one shown for a
// picture that cannot be had; made from the program's resources on first use.
ThtImage* PendingImage();
ThtImage* ErrorImage();

#endif
