// The loader's Windows edge: decoded pictures made into the bitmaps and
// graphics that draw them, display preparation, and the program's own
// placeholder pictures and scrolling cursors.
#include <new>

#include "frame/BitmapDC.h"
#include "frame/Forms.h"
#include "frame/GraphicFiles.h"
#include "frame/JpegImage.h"
#include "frame/PngImage.h"
#include "html/pictures/DitherWin.h"
#include "html/pictures/ImageLoader.h"
#include "html/pictures/ScrollCursors.h"

namespace {

// The screen's cursor table numbers of the viewer's scrolling cursors.
// Bitmap resources: the pending picture, the error picture and its mask.
constexpr int ErrorBitmapId = 1001, PendingBitmapId = 1002, ErrorMaskId = 1005;

// GetImageLoader makes this on its first call and hands out a bare pointer. The loader stays owned
// here until the program ends, so callers must not delete it.
std::unique_ptr<ThtImageLoader> TheLoader;

// A copy of Rows rows of a bitmap handle from row Top, in Format.
std::unique_ptr<ThtBitmap> CopyOfHandle(HBITMAP Handle, TPixelFormat Format, int32_t Top, int32_t Rows) {
    // The copy takes its width from the handle and its height from Rows, so a tall handle can be
    // cut into bands: with a 32 x 64 handle, Top 32 and Rows 32 give a 32 x 32 bitmap of the lower
    // half. The handle stays the caller's to delete.
    BITMAP Info{};
    if (!GetObjectW(Handle, sizeof(Info), &Info)) RaiseLastGdiError();
    auto Result = std::make_unique<ThtBitmap>();
    Result->SetPixelFormat(Format);
    Result->SetSize(Info.bmWidth, Rows);
    TBitmapDC Source(Handle);
    BitBlt(Result->Canvas()->Handle(), 0, 0, Info.bmWidth, Rows, Source.DC, 0, Top, SRCCOPY);
    Result->Dormant();
    return Result;
}

std::unique_ptr<ThtBitmap> CopyOfHandle(HBITMAP Handle, TPixelFormat Format) {
    BITMAP Info{};
    if (!GetObjectW(Handle, sizeof(Info), &Info)) RaiseLastGdiError();
    return CopyOfHandle(Handle, Format, 0, Info.bmHeight);
}

// Pixels into a 32-bit bitmap; with a mask, white where a pixel is fully
// transparent.
std::unique_ptr<ThtBitmap> BitmapOfPixels(const TImagePixels& Pixels, bool WithMask) {
    auto Result = std::make_unique<ThtBitmap>();
    Result->SetPixelFormat(pf32bit);
    Result->SetSize(Pixels.Width, Pixels.Height);
    TBitmap Mask(Pixels.Width, Pixels.Height);
    for (int32_t Y = 0; Y < Pixels.Height; ++Y) {
        // Row Y is the run of Width values that begins at Y * Width, with no padding between rows,
        // so Argb must hold Width * Height values.
        const uint32_t* Row = Pixels.Argb.data() + static_cast<size_t>(Y) * static_cast<size_t>(Pixels.Width);
        std::copy(Row, Row + Pixels.Width, static_cast<uint32_t*>(Result->ScanLine(Y)));
        if (!WithMask) continue;
        auto* MaskRow = static_cast<uint32_t*>(Mask.ScanLine(Y));
        // Only the alpha byte counts: 0x00123456 shifts to 0 and gives white, while 0x01123456
        // shifts to 1 and gives black, so a barely visible pixel still belongs to the picture.
        for (int32_t X = 0; X < Pixels.Width; ++X) MaskRow[X] = Row[X] >> 24 == 0 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    if (WithMask) {
        // The loop above writes a whole uint32_t for each pixel, so the mask can be reduced to one
        // bit per pixel only after its last row.
        Mask.SetPixelFormat(pf1bit);
        Result->SetWithTransparentMask(true);
        Result->SetBitmapMask(&Mask);
    }
    return Result;
}

// The icon's colour bitmap with its mask unless the element asked for the
// lower-left corner's colour; nullptr when the system gives no bitmaps.
std::unique_ptr<ThtBitmap> IconBitmap(TStream* Stream, ThtImageTransparency& Transparent) {
    TIcon Icon;
    LoadIconFromStream(&Icon, Stream);
    ICONINFO Info{};
    if (!GetIconInfo(Icon.Handle(), &Info)) return nullptr;
    // GetIconInfo makes both bitmaps for the caller, who has to delete them. A monochrome icon has
    // no colour bitmap, hence the test on that handle alone.
    const auto Release = [&] {
        if (Info.hbmColor) DeleteObject(Info.hbmColor);
        DeleteObject(Info.hbmMask);
    };
    TFinally Done(Release);
    // For a 32 x 32 monochrome icon hbmMask is 32 x 64: rows 0 to 31 are the mask and rows 32 to
    // 63 the picture, which is why the picture is copied from row H and the mask from row 0.
    const int32_t H = Icon.Height();
    // A monochrome icon keeps its picture below the mask.
    std::unique_ptr<ThtBitmap> Color =
        Info.hbmColor ? CopyOfHandle(Info.hbmColor, pfDevice) : CopyOfHandle(Info.hbmMask, pfDevice, H, H);
    // With itrLLCorner the icon's own mask is left off, and BitmapPicture then finds none and
    // derives one from the corner pixel. Otherwise Transparent, which refers to LoadByKind's
    // variable, becomes itrIntrinsic, because a picture left at itrNone would be drawn without
    // regard to its mask.
    if (Transparent != itrLLCorner) {
        const std::unique_ptr<ThtBitmap> Mask = CopyOfHandle(Info.hbmMask, pf1bit, 0, H);
        Color->SetWithTransparentMask(true);
        Color->SetBitmapMask(Mask.get());
        Transparent = itrIntrinsic;
    }
    return Color;
}

std::unique_ptr<ThtImage> GifPicture(TStream* Stream, ThtImageTransparency Transparent) {
    auto Gif = std::make_unique<TGIFImage>();
    Gif->LoadFromStream(Stream);
    // An animated GIF keeps its TGIFImage, and the element's wish for transparency is dropped. A
    // still one becomes an ordinary bitmap picture, where transparency declared by the GIF
    // overrides that wish.
    if (Gif->IsAnimated()) return std::make_unique<ThtGifImage>(std::move(Gif));
    if (Gif->IsTransparent()) Transparent = itrIntrinsic;
    TBitmap* Mask = Gif->BitmapMask();
    // The image owns the GIF but not the mask, which was obtained from the GIF. Gif lets go only
    // once the image exists, so a throw while making it still frees the GIF.
    auto Result = std::make_unique<ThtBitmapImage>(Gif.get(), Mask, Transparent, true, false);
    Gif.release();
    return Result;
}

std::unique_ptr<ThtImage> PngPicture(TStream* Stream) {
    TPngImage Png;
    Png.LoadFromStream(Stream);
    TImagePixels Pixels;
    Pixels.Width = Png.Width();
    Pixels.Height = Png.Height();
    Pixels.Argb.resize(Png.Image().PixelCount());
    Png.Image().ArgbPixels(Pixels.Argb.data());
    const TPNGTransparencyMode Mode = Png.TransparencyMode();
    // Bit transparency becomes a mask. Partial transparency gets no mask; its alpha stays in the
    // pixels and the bitmap is marked as carrying it.
    std::unique_ptr<ThtBitmap> Bitmap = BitmapOfPixels(Pixels, Mode == ptmBit);
    if (Mode == ptmPartial) Bitmap->SetAlphaFormat(afDefined);
    auto Result = std::make_unique<ThtGraphicImage>(std::move(Bitmap));
    // The ThtGraphicImage constructor starts with itrNone, so the transparency has to be set
    // afterwards.
    Result->Transp = itrIntrinsic;
    return Result;
}

std::unique_ptr<ThtBitmap> JpegBitmap(TStream* Stream) {
    TJPEGImage Jpeg;
    Jpeg.LoadFromStream(Stream);
    // The JPEG is asked for a depth that suits the screen before its bitmap is read: 24 bits above
    // 8-bit colour, 8 bits otherwise. Only a colour JPEG on an 8-bit screen is given the display
    // palette.
    if (ScreenColorBits > 8) {
        Jpeg.SetPixelFormat(jf24Bit);
    } else {
        Jpeg.SetPixelFormat(jf8Bit);
        if (!Jpeg.Grayscale() && ScreenColorBits == 8) Jpeg.SetPalette(ScreenPalette);
    }
    auto Result = std::make_unique<ThtBitmap>();
    Result->Assign(Jpeg.Bitmap());
    return Result;
}

// A bitmap kind's picture: a lower-left-corner mask when one is asked for
// and the bitmap has none, kept across display preparation.
std::unique_ptr<ThtImage> BitmapPicture(std::unique_ptr<ThtBitmap> Bitmap, ThtImageTransparency Transparent) {
    // The corner mask is taken before display preparation, because preparation can change colours
    // and with them the set of pixels equal to the corner. It is then put on the prepared bitmap,
    // which may be a different object from the one passed in.
    std::unique_ptr<TBitmap> CornerMask;
    if (!Bitmap->BitmapMask() && Transparent == itrLLCorner)
        CornerMask = ExtractTransparencyMask(Bitmap.get(), false, clNone);
    Bitmap = PrepareBitmapForDisplay(std::move(Bitmap));
    if (CornerMask) {
        Bitmap->SetWithTransparentMask(true);
        Bitmap->SetBitmapMask(CornerMask.get());
    }
    // This constructor reads the mask from the bitmap, so the mask must already be set on it.
    auto Result = std::make_unique<ThtBitmapImage>(Bitmap.get(), Transparent, true);
    Bitmap.release();
    return Result;
}

std::unique_ptr<ThtImage> LoadByKind(TStream* Stream, TImageKind Kind, ThtImageTransparency Transparent) {
    std::unique_ptr<ThtBitmap> Bitmap;
    // GIF, PNG and metafile pictures return straight from their case; bitmaps, icons, cursors and
    // JPEGs go on to BitmapPicture. A JPEG is forced to itrNone, so no corner mask is cut from it.
    switch (Kind) {
    case ikBMP: {
        TImagePixels Pixels;
        if (!DecodeImagePixels(Stream, Pixels)) return nullptr;
        Bitmap = BitmapOfPixels(Pixels, false);
        break;
    }
    case ikIcon:
    case ikCursor:
        Bitmap = IconBitmap(Stream, Transparent);
        if (!Bitmap) return nullptr;
        break;
    case ikGIF:
        return GifPicture(Stream, Transparent);
    case ikPNG:
        return PngPicture(Stream);
    case ikJPEG:
        Bitmap = JpegBitmap(Stream);
        Transparent = itrNone;
        break;
    case ikMetafile: {
        auto Metafile = std::make_unique<TMetafile>();
        Metafile->LoadFromStream(Stream);
        return std::make_unique<ThtGraphicImage>(std::move(Metafile));
    }
    default:
        return nullptr;  // unknown, and TIFF, which nothing here reads
    }
    return BitmapPicture(std::move(Bitmap), Transparent);
}

std::unique_ptr<TGraphic> GraphicByKind(TStream* Stream, TImageKind Kind) {
    // The graphics come back without display preparation or a corner mask. This switch and the one
    // in LoadByKind cover the same kinds; a kind added to only one of them still gives nullptr
    // from the other.
    switch (Kind) {
    case ikBMP: {
        TImagePixels Pixels;
        if (!DecodeImagePixels(Stream, Pixels)) return nullptr;
        return BitmapOfPixels(Pixels, false);
    }
    case ikIcon:
    case ikCursor: {
        auto Icon = std::make_unique<TIcon>();
        LoadIconFromStream(Icon.get(), Stream);
        return Icon;
    }
    case ikGIF: {
        auto Gif = std::make_unique<TGIFImage>();
        Gif->LoadFromStream(Stream);
        return Gif;
    }
    case ikPNG: {
        auto Png = std::make_unique<TPngImage>();
        Png->LoadFromStream(Stream);
        return Png;
    }
    case ikJPEG: {
        auto Jpeg = std::make_unique<TJPEGImage>();
        Jpeg->LoadFromStream(Stream);
        return Jpeg;
    }
    case ikMetafile: {
        auto Metafile = std::make_unique<TMetafile>();
        Metafile->LoadFromStream(Stream);
        return Metafile;
    }
    default:
        return nullptr;
    }
}

// Runs Load on the stream from position 0 with the picture's kind, once
// its declared size is known to fit; nullptr for a nil stream and for any
// failure.
template <class TResult, class TLoad>
std::unique_ptr<TResult> LoadDetected(TStream* Stream, TLoad Load) {
    if (!Stream) return nullptr;
    try {
        // Detection starts at the first byte, and the position is set back afterwards so that the
        // size check starts there too, however much detection has read.
        Stream->SetPosition(0);
        const TImageKind Kind = DetectImageKind(Stream);
        Stream->SetPosition(0);
        if (Kind == ikNone || !DeclaredSizeFits(Stream, Kind)) return nullptr;
        return Load(Kind);
    } catch (const Exception&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The pixels make a round trip: TDib reads them in device-independent form, CreateDIBmp makes a
// screen bitmap of them under the display palette, and CopyOfHandle copies that into the result.
// CopyOfHandle transfers pixels only, so the transparency flag, the mask and a missing palette are
// set afterwards.
std::unique_ptr<ThtBitmap> ConvertToPaletteDIB(std::unique_ptr<ThtBitmap> Bitmap) {
    Bitmap->Dormant();
    HBITMAP Device;
    {
        TBitmapDC Work(Bitmap->Handle());
        HPALETTE OldPalette = ScreenPalette ? SelectPalette(Work.DC, ScreenPalette, FALSE) : nullptr;
        if (ScreenPalette) RealizePalette(Work.DC);
        // Locals end in reverse order: Dib first, then this restore, then Work. The old palette is
        // therefore selected back while the device context still exists.
        TFinally Restore([&] {
            if (OldPalette) SelectPalette(Work.DC, OldPalette, FALSE);
        });
        TDib Dib(Work.DC, Bitmap.get());
        Device = Dib.CreateDIBmp();
    }
    TFinally Free([Device] { DeleteObject(Device); });
    std::unique_ptr<ThtBitmap> Result = CopyOfHandle(Device, ScreenColorBits == 8 ? pf8bit : pfDevice);
    Result->SetWithTransparentMask(Bitmap->WithTransparentMask());
    Result->SetBitmapMask(Bitmap->BitmapMask());
    if (ScreenColorBits == 8 && !Result->Palette()) Result->SetPalette(ScreenPalette);
    return Result;
}

std::unique_ptr<ThtBitmap> LoadResourceBitmap(int Id, TPixelFormat Format) {
    HBITMAP Handle = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(Id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!Handle) return nullptr;
    TFinally Free([Handle] { DeleteObject(Handle); });
    return CopyOfHandle(Handle, Format);
}

struct TPlaceholders {
    std::unique_ptr<ThtImage> Pending, Error;

    // Either picture stays null when a resource it needs cannot be loaded, and PendingImage or
    // ErrorImage then returns nullptr. The error picture needs both its bitmap and its mask.
    TPlaceholders() {
        if (std::unique_ptr<ThtBitmap> Glyph = LoadResourceBitmap(PendingBitmapId, pfDevice))
            Pending = std::make_unique<ThtBitmapImage>(Glyph.release(), nullptr, itrNone, true, false);
        std::unique_ptr<ThtBitmap> Picture = LoadResourceBitmap(ErrorBitmapId, pfDevice);
        std::unique_ptr<ThtBitmap> Mask = LoadResourceBitmap(ErrorMaskId, pf1bit);
        if (Picture && Mask) {
            Error = std::make_unique<ThtBitmapImage>(Picture.get(), Mask.get(), itrLLCorner, true, true);
            Picture.release();
            Mask.release();
        }
    }
};

TPlaceholders& Placeholders() {
    // The pictures are loaded on the first request and kept until the program ends, so the
    // pointers given out are shared and not the caller's to delete.
    static TPlaceholders Instance;
    return Instance;
}

// The scrolling cursors are in the screen's table from the start.
const bool CursorsRegistered = [] {
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    TScreen::SetCursors(UpDownCursor, LoadCursorW(Instance, L"UPDOWNCURSOR"));
    TScreen::SetCursors(UpOnlyCursor, LoadCursorW(Instance, L"UPONLYCURSOR"));
    TScreen::SetCursors(DownOnlyCursor, LoadCursorW(Instance, L"DOWNONLYCURSOR"));
    return true;
}();

}  // namespace

// ---- ThtImageLoader -----------------------------------------------------------------

ThtImageLoader::ThtImageLoader()
    : FSupportedKinds(std::make_unique<TStringList>()), FSupportedExts(std::make_unique<TStringList>()) {
    AddDefaultKinds();
}

ThtImageLoader::~ThtImageLoader() {
    // The attached objects are the extension lists that AddSupportedKind creates with new, so they
    // are deleted here one by one.
    for (int32_t I = 0; I < FSupportedKinds->Count(); ++I) delete FSupportedKinds->Objects(I);
}

void ThtImageLoader::AddDefaultKinds() {
    AddSupportedKind(L"Bitmaps", L"bmp");
    AddSupportedKind(L"Graphics Interchange Format", L"gif");
    AddSupportedKind(L"JPEG", L"jpg,jpeg");
    AddSupportedKind(L"Portable Network Graphics", L"png");
    AddSupportedKind(L"Windows Metafiles", L"wmf,emf");
}

void ThtImageLoader::AddSupportedKind(const String& Kind, const String& Exts) {
    const int32_t Known = FSupportedKinds->IndexOf(Kind);
    auto* KindExts = Known >= 0 ? static_cast<TStringList*>(FSupportedKinds->Objects(Known)) : new TStringList;
    // For "jpg,jpeg" the first pass finds the comma at 3, takes "jpg" and moves From to 4; the
    // second finds no comma, takes the 4 characters up to size 8 and moves From to 9, which ends
    // the loop. Repeats are skipped, so a known kind can be extended by calling again.
    for (size_t From = 0; From <= Exts.size();) {
        const size_t Comma = std::min(Exts.find(L',', From), Exts.size());
        const String Ext = Exts.substr(From, Comma - From);
        From = Comma + 1;
        if (FSupportedExts->IndexOf(Ext) < 0) FSupportedExts->Add(Ext);
        if (KindExts->IndexOf(Ext) < 0) KindExts->Add(Ext);
    }
    if (Known < 0) FSupportedKinds->AddObject(Kind, KindExts);
}

std::unique_ptr<TGraphic> ThtImageLoader::LoadGraphicFromStream(TStream* Stream) {
    return LoadDetected<TGraphic>(Stream, [Stream](TImageKind Kind) { return GraphicByKind(Stream, Kind); });
}

std::unique_ptr<ThtImage> ThtImageLoader::LoadImageFromStream(TStream* Stream, ThtImageTransparency Transparent) {
    return LoadDetected<ThtImage>(
        Stream, [Stream, Transparent](TImageKind Kind) { return LoadByKind(Stream, Kind, Transparent); });
}

ThtImageLoader* GetImageLoader() {
    if (!TheLoader) TheLoader = std::make_unique<ThtImageLoader>();
    return TheLoader.get();
}

std::unique_ptr<ThtImage> LoadPictureFromStream(TStream* Stream, ThtImageTransparency Transparent) {
    return GetImageLoader()->LoadImageFromStream(Stream, Transparent);
}

ThtImage* PendingImage() { return Placeholders().Pending.get(); }
ThtImage* ErrorImage() { return Placeholders().Error.get(); }

// ---- Display preparation ------------------------------------------------------------

std::unique_ptr<ThtBitmap> PrepareBitmapForDisplay(std::unique_ptr<ThtBitmap> Bitmap) {
    if (!Bitmap) return nullptr;
    const TPixelFormat Format = Bitmap->PixelFormat();
    // On a palette screen no bitmap passes through as it is. Above 8 bits only device bitmaps and
    // those of 8 bits or fewer are converted; deeper ones come back as the same object.
    if (ScreenColorBits <= 8) {
        if (Format == pfDevice) return ConvertToPaletteDIB(std::move(Bitmap));
        return MakeDisplayBitmap(Bitmap.get());
    }
    if (Format == pfDevice || Format == pf1bit || Format == pf4bit || Format == pf8bit)
        return ConvertToPaletteDIB(std::move(Bitmap));
    return Bitmap;
}

// ---- TDib ---------------------------------------------------------------------------

namespace {
// Above this the pixels come from global memory.
constexpr int32_t HeapImageLimit = 65279;

// Rows of a DIB are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 is 8,
// and 8 * 4 gives 32 bytes.
int32_t DIBRowBytes(int32_t Bits) { return (Bits + 31) / 32 * 4; }
}  // namespace

TDib::TDib(HDC DC, TBitmap* Bitmap) {
    InitBitmapInfo(Bitmap->Handle());
    AllocImage(static_cast<int32_t>(Info()->biSizeImage));
    // A destructor does not run for an object whose constructor throws, so the pixel memory is
    // freed here. AllocImage can stay outside the try because it leaves nothing behind when it
    // fails.
    try {
        ReadBits(DC, Bitmap->Handle(), Bitmap->Palette());
    } catch (...) {
        FreeImage();
        throw;
    }
}

TDib::~TDib() { FreeImage(); }

void TDib::InitBitmapInfo(HBITMAP Bitmap) {
    BITMAP Object{};
    if (!GetObjectW(Bitmap, sizeof(Object), &Object)) RaiseLastGdiError();
    const int32_t Bits = Object.bmPlanes * Object.bmBitsPixel;
    // Up to 8 bits, a colour table of 4-byte entries follows the 40-byte header: 48 bytes in all
    // for 1 bit, 1064 for 8 bits. GetDIBits fills in that table, so the room must be there before
    // ReadBits.
    FInfo.assign(Bits < 9 ? 40 + 4 * (size_t{1} << Bits) : 40, 0);
    BITMAPINFOHEADER& Header = *Info();
    Header.biSize = 40;
    Header.biWidth = Object.bmWidth;
    Header.biHeight = Object.bmHeight;
    Header.biPlanes = 1;
    // Bitmaps of 16 and 32 bits are read as 24. The image size below uses this changed depth, and
    // the two must agree, since GetDIBits writes by the header into a buffer of that size.
    Header.biBitCount = static_cast<WORD>(Bits == 16 || Bits == 32 ? 24 : Bits);
    Header.biCompression = BI_RGB;
    Header.biSizeImage = static_cast<DWORD>(DIBRowBytes(Header.biWidth * Header.biBitCount) * Header.biHeight);
}

void TDib::AllocImage(int32_t Size) {
    FImageSize = Size;
    // FHandle also records where the memory came from: FreeImage unlocks and frees a global block
    // when it is set and uses delete[] when it is null. That is why a failed lock clears it before
    // the throw.
    if (Size > HeapImageLimit) {
        FHandle = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(Size));
        FImage = FHandle ? GlobalLock(FHandle) : nullptr;
        if (!FImage) {
            if (FHandle) GlobalFree(FHandle);
            FHandle = nullptr;
            throw EAbort(L"");
        }
    } else {
        FImage = new Byte[static_cast<size_t>(Size)];
    }
}

void TDib::ReadBits(HDC DC, HBITMAP Bitmap, HPALETTE Palette) {
    HPALETTE Old = nullptr;
    if (Palette) {
        Old = SelectPalette(DC, Palette, FALSE);
        RealizePalette(DC);
    }
    const int Rows = GetDIBits(DC, Bitmap, 0, static_cast<UINT>(Info()->biHeight), FImage,
                               reinterpret_cast<BITMAPINFO*>(Info()), DIB_RGB_COLORS);
    // The palette goes back before the row count is tested, so a failed read still leaves the
    // device context as it was.
    if (Old) SelectPalette(DC, Old, FALSE);
    if (Rows == 0) throw EOutOfMemory(L"Out of memory");
}

void TDib::FreeImage() {
    if (FHandle) {
        GlobalUnlock(FHandle);
        GlobalFree(FHandle);
    } else {
        delete[] static_cast<Byte*>(FImage);
    }
    FHandle = nullptr;
    FImage = nullptr;
}

HBITMAP TDib::CreateDIBmp() {
    // The pixels are converted for the screen with the display palette realized, so that their
    // colours are matched to it. The new handle belongs to the caller, and ConvertToPaletteDIB
    // deletes it after copying.
    HDC Screen = GetDC(nullptr);
    HPALETTE Old = ScreenPalette ? SelectPalette(Screen, ScreenPalette, FALSE) : nullptr;
    if (ScreenPalette) RealizePalette(Screen);
    TFinally Release([&] {
        if (Old) SelectPalette(Screen, Old, FALSE);
        ReleaseDC(nullptr, Screen);
    });
    return EnsureGdiHandle(
        CreateDIBitmap(Screen, Info(), CBM_INIT, FImage, reinterpret_cast<BITMAPINFO*>(Info()), DIB_RGB_COLORS));
}
