/*
 * Draws, prints and tiles pictures whose transparency is held in one-bit masks, where white is
 * transparent and black shows the picture. A graphic that is not a bitmap gets its bitmap and mask
 * on first need, by being drawn twice, the second time over a key colour. On the screen a masked
 * picture is mixed with its background in a work bitmap; in print it is either mixed with a filled
 * background or clipped to a region made from the mask. The mixing relies on the picture being
 * black under white mask pixels, so the code that builds bitmaps here starts them black.
 */
#include "html/pictures/Images.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "frame/PngCodec.h"

namespace {

// A thin side grows to this at most.
constexpr int32_t MaxThinGrowth = 100;

// Target becomes Source with its sides of 1 pixel grown to W and H (at
// most 100), Source stretched over it.
void StretchThinInto(TBitmap& Target, TBitmap& Source, int32_t W, int32_t H) {
    // Palette and format are set before the size, so a one-bit mask stays one-bit when it is
    // enlarged along with its picture.
    Target.SetPalette(Source.Palette());
    Target.SetPixelFormat(Source.PixelFormat());
    const int32_t SW = Source.Width(), SH = Source.Height();
    // A 1 x 50 source with W 301 becomes 100 x 50: only sides of exactly 1 pixel grow, and the
    // other side keeps its length whatever H says. A W or H of 0 for a thin side leaves the target
    // empty.
    Target.SetSize(SW == 1 ? std::min(W, MaxThinGrowth) : SW, SH == 1 ? std::min(H, MaxThinGrowth) : SH);
    if (Target.Empty()) return;
    HDC DC = Target.Canvas()->Handle();
    SetStretchBltMode(DC, COLORONCOLOR);
    StretchBlt(DC, 0, 0, Target.Width(), Target.Height(), Source.Canvas()->Handle(), 0, 0, SW, SH, SRCCOPY);
}

// A 32-bit copy of Bitmap's picture, for reading its pixels.
std::unique_ptr<TBitmap> PixelsOf(TBitmap& Bitmap) {
    auto Copy = std::make_unique<TBitmap>();
    // The conversion is done on a copy, so the caller's bitmap keeps its own format.
    Copy->Assign(&Bitmap);
    Copy->SetPixelFormat(pf32bit);
    return Copy;
}

// A 32-bit pixel (blue, green, red, unused) against a colour's red, green
// and blue.
bool HasColor(const uint8_t* Pixel, COLORREF Key) {
    return Pixel[2] == GetRValue(Key) && Pixel[1] == GetGValue(Key) && Pixel[0] == GetBValue(Key);
}

const uint8_t* PixelAt(const TBitmap& Pixels, int32_t X, int32_t Y) {
    // The step of 4 bytes fits 32-bit pixels only, so the bitmap should come from PixelsOf. X and
    // Y are not checked.
    return static_cast<const uint8_t*>(Pixels.ScanLine(Y)) + static_cast<size_t>(X) * 4;
}

// Tiles from (XStart, YStart) in steps of W and H while below XEnd, YEnd.
template <class TDrawTile>
void ForEachTile(int32_t XStart, int32_t YStart, int32_t XEnd, int32_t YEnd, int32_t W, int32_t H,
                 TDrawTile DrawTile) {
    // A step of 0 would never reach the end. The counters are 64-bit so that the last step past an
    // end near the int32_t limit does not overflow.
    if (W <= 0 || H <= 0) return;
    for (int64_t Y = YStart; Y < YEnd; Y += H)
        for (int64_t X = XStart; X < XEnd; X += W) DrawTile(static_cast<int32_t>(X), static_cast<int32_t>(Y));
}

// A device-independent copy of a bitmap's pixels, 24 bits per pixel, read
// in Palette.
struct TDibCopy {
    BITMAPINFO Info{};
    std::vector<uint8_t> Bits;
};

bool ReadDibCopy(TBitmap& Bitmap, HPALETTE Palette, TDibCopy& Dib) {
    BITMAPINFOHEADER& Header = Dib.Info.bmiHeader;
    Header.biSize = sizeof(Header);
    Header.biWidth = Bitmap.Width();
    Header.biHeight = Bitmap.Height();
    Header.biPlanes = 1;
    Header.biBitCount = 24;
    Header.biCompression = BI_RGB;
    // Rows are padded to 4 bytes as GetDIBits writes them: 10 pixels take 30 bytes, and (30 + 3) /
    // 4 * 4 gives 32.
    const size_t RowBytes = (static_cast<size_t>(Bitmap.Width()) * 3 + 3) / 4 * 4;
    Dib.Bits.resize(RowBytes * static_cast<size_t>(Bitmap.Height()));
    HDC DC = CreateCompatibleDC(nullptr);
    if (!DC) return false;
    HPALETTE Old = Palette ? SelectPalette(DC, Palette, FALSE) : nullptr;
    if (Palette) RealizePalette(DC);
    const int Rows = GetDIBits(DC, Bitmap.Handle(), 0, static_cast<UINT>(Bitmap.Height()), Dib.Bits.data(), &Dib.Info,
                               DIB_RGB_COLORS);
    if (Old) SelectPalette(DC, Old, FALSE);
    DeleteDC(DC);
    // A partial read counts as failure, so the caller never prints a picture with rows left at
    // zero.
    return Rows == Bitmap.Height();
}

// A DC's colours for blits from monochrome bitmaps, put back at the end.
class TMonoColors {
public:
    // In a blit from a monochrome bitmap to a colour one, GDI paints 0 bits in the destination's
    // text colour and 1 bits in its background colour. Black and white here make a mask arrive as
    // all zeros or all ones, which the AND and OR blits need.
    explicit TMonoColors(HDC ADC) : DC(ADC), Text(SetTextColor(ADC, RGB(0, 0, 0))), Back(SetBkColor(ADC, RGB(255, 255, 255))) {}
    ~TMonoColors() {
        SetTextColor(DC, Text);
        SetBkColor(DC, Back);
    }
    TMonoColors(const TMonoColors&) = delete;
    TMonoColors& operator=(const TMonoColors&) = delete;

private:
    HDC DC;
    COLORREF Text, Back;
};

// The display palette selected into a DC and realized, then put back.
class TDisplayPalette {
public:
    explicit TDisplayPalette(HDC ADC) : DC(ADC) {
        // Without a display palette nothing is selected, Old stays null and the destructor has
        // nothing to undo.
        if (!ScreenPalette) return;
        Old = SelectPalette(DC, ScreenPalette, FALSE);
        RealizePalette(DC);
    }
    ~TDisplayPalette() {
        if (Old) SelectPalette(DC, Old, FALSE);
    }
    TDisplayPalette(const TDisplayPalette&) = delete;
    TDisplayPalette& operator=(const TDisplayPalette&) = delete;

private:
    HDC DC;
    HPALETTE Old = nullptr;
};

// The product is formed in 64 bits: 50000 x 50000 is 2,500,000,000, which an int32_t cannot hold.
bool TooLarge(int32_t W, int32_t H) { return int64_t{W} * H > TPngHeader::MaxPixels; }

}  // namespace

// ---- ThtImage ----------------------------------------------------------------------

std::unique_ptr<ThtBitmap> ThtImage::EnlargeThinBitmap(TBitmap* ABitmap, int32_t W, int32_t H) {
    if (!ABitmap) return nullptr;
    auto Result = std::make_unique<ThtBitmap>();
    StretchThinInto(*Result, *ABitmap, W, H);
    return Result;
}

std::unique_ptr<ThtBitmapImage> ThtImage::EnlargedImage(int32_t W, int32_t H) {
    // The mask is enlarged by the same rule as the picture so that the two still match in size.
    // With no mask, Enlarged stays null and the new image has none either.
    std::unique_ptr<TBitmap> Picture = EnlargeThinBitmap(Bitmap(), W, H);
    std::unique_ptr<TBitmap> Enlarged = EnlargeThinBitmap(Mask(), W, H);
    auto Result = std::make_unique<ThtBitmapImage>(Picture.get(), Enlarged.get(), Transp, true, true);
    Picture.release();
    Enlarged.release();
    return Result;
}

void ThtImage::TileImage(const PtPositionRec& PRec, int32_t DstW, int32_t DstH, std::unique_ptr<ThtImage>& TiledImage,
                         bool& NoMask) {
    const int32_t W = Width(), H = Height();
    // An empty box, one too large to hold as a bitmap, or a picture of no
    // size: no background image.
    if (DstW <= 0 || DstH <= 0 || TooLarge(DstW, DstH) || W <= 0 || H <= 0) {
        TiledImage.reset();
        NoMask = true;
        return;
    }
    // The recursion goes one level deep. DstW and DstH are at least 1 here, so a thin side is
    // asked to grow to at least 2 and the enlarged picture does not enter this branch again. The
    // enlarged image is a temporary that lives until its TileImage call returns.
    if (W == 1 || H == 1) {
        // A one-pixel line is widened first, so that a gradient strip is not
        // drawn pixel by pixel.
        EnlargedImage(DstW + 1, DstH + 1)->TileImage(PRec, DstW, DstH, TiledImage, NoMask);
        return;
    }
    // The offset is worked out from the room left over, DstW - W, which is negative when the
    // picture is larger than the box. TileRangeOnAxis then receives the start and end by reference
    // and settles where the tiles begin and stop.
    int32_t X0 = BackgroundPositionOffset(PRec.X.PosType, PRec.X.Value, DstW - W), XEnd = 0;
    TileRangeOnAxis(PRec.X.RepeatD, 0, DstW, W, X0, XEnd);
    int32_t Y0 = BackgroundPositionOffset(PRec.Y.PosType, PRec.Y.Value, DstH - H), YEnd = 0;
    TileRangeOnAxis(PRec.Y.RepeatD, 0, DstH, H, Y0, YEnd);
    TBitmap* OwnMask = Mask();
    // Only a fully repeated opaque picture covers the whole box.
    NoMask = !OwnMask && PRec.X.RepeatD && PRec.Y.RepeatD;

    // A TiledImage passed in by the caller is drawn onto as it stands; it is neither cleared nor
    // resized.
    if (!TiledImage) {
        auto TiledPicture = std::make_unique<ThtBitmap>();
        TiledPicture->SetPalette(ScreenPalette);
        TiledPicture->SetSize(DstW, DstH);
        // The parts without a tile must be black, because Composed mixes the picture in with XOR
        // and OR and would otherwise tint the background there.
        PatBlt(TiledPicture->Canvas()->Handle(), 0, 0, DstW, DstH, BLACKNESS);
        std::unique_ptr<TBitmap> TiledMask;
        if (!NoMask) {
            // Transparent where no tile lands.
            TiledMask = std::make_unique<TBitmap>();
            TiledMask->SetPixelFormat(pf1bit);
            TiledMask->SetSize(DstW, DstH);
            PatBlt(TiledMask->Canvas()->Handle(), 0, 0, DstW, DstH, WHITENESS);
        }
        // Where no tile lands the box shows through, whatever this picture is.
        TiledImage = std::make_unique<ThtBitmapImage>(TiledPicture.get(), TiledMask.get(),
                                                      TiledMask ? itrIntrinsic : Transp, true, true);
        TiledPicture.release();
        TiledMask.release();
    }
    TBitmap* Tiled = TiledImage->Bitmap();
    TBitmap* TiledMask = TiledImage->Mask();
    TBitmap* Picture = Bitmap();
    // The end is tested after drawing, so at least one tile is drawn even if the range is empty,
    // as for a picture that is not repeated. The 64-bit counters keep the step past the end from
    // overflowing.
    for (int64_t Y = Y0;;) {
        for (int64_t X = X0;;) {
            const auto TX = static_cast<int32_t>(X), TY = static_cast<int32_t>(Y);
            Tiled->Canvas()->Draw(TX, TY, Picture);
            // Each tile also marks its place in the mask: with a copy of the picture's own mask if
            // it has one, otherwise with a solid black block, which makes the whole tile visible.
            if (OwnMask && TiledMask)
                TiledMask->Canvas()->Draw(TX, TY, OwnMask);
            else if (TiledMask)
                PatBlt(TiledMask->Canvas()->Handle(), TX, TY, W, H, BLACKNESS);
            X += W;
            if (X >= XEnd) break;
        }
        Y += H;
        if (Y >= YEnd) break;
    }
}

void ThtImage::Draw(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H) {
    if (TGraphic* Picture = Graphic()) Canvas->StretchDraw(Rect(X, Y, X + W, Y + H), Picture);
}

void ThtImage::Print(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TColor) {
    // The qualified call runs this class's Draw even where a derived class overrides it, as
    // ThtGifImage does.
    ThtImage::Draw(Canvas, X, Y, W, H);
}

void ThtImage::DrawTiled(TCanvas* Canvas, int32_t XStart, int32_t YStart, int32_t XEnd, int32_t YEnd, int32_t W,
                         int32_t H) {
    // Draw is called anew for each tile, so a derived class's own Draw is used for tiling as well.
    ForEachTile(XStart, YStart, XEnd, YEnd, W, H, [&](int32_t X, int32_t Y) { Draw(Canvas, X, Y, W, H); });
}

void ThtImage::PrintTiled(TCanvas* Canvas, int32_t XStart, int32_t YStart, int32_t XEnd, int32_t YEnd, int32_t W,
                          int32_t H, TColor BgColor) {
    ForEachTile(XStart, YStart, XEnd, YEnd, W, H, [&](int32_t X, int32_t Y) { Print(Canvas, X, Y, W, H, BgColor); });
}

void ThtImage::PrintUnstretched(TCanvas* Canvas, int32_t X, int32_t Y, int32_t, int32_t, int32_t, int32_t, bool) {
    // The plain graphic is drawn at its natural size; all arguments but the canvas and the
    // position are ignored.
    if (TGraphic* Picture = Graphic()) Canvas->Draw(X, Y, Picture);
}

// ---- ThtBitmapImage ----------------------------------------------------------------

namespace {

TBitmap* RequiredImage(TBitmap* AImage) {
    if (!AImage) throw EInvalidImage(L"ThtBitmapImage requires an image");
    return AImage;
}

}  // namespace

// FMask points at the mask carried by the bitmap itself, so it is valid only while that bitmap
// lives. Members are initialized in the order of their declaration, so FBitmap must stay declared
// before FMask: its null check has to run before AImage is dereferenced for the mask.
ThtBitmapImage::ThtBitmapImage(ThtBitmap* AImage, ThtImageTransparency Tr, bool AOwnsBitmap)
    : ThtImage(Tr), FBitmap(RequiredImage(AImage)), FMask(AImage->BitmapMask()), OwnsBitmap(AOwnsBitmap) {}

ThtBitmapImage::ThtBitmapImage(TBitmap* AImage, TBitmap* AMask, ThtImageTransparency Tr, bool AOwnsBitmap,
                               bool AOwnsMask)
    : ThtImage(Tr), FBitmap(RequiredImage(AImage)), FMask(AMask), OwnsBitmap(AOwnsBitmap), OwnsMask(AOwnsMask) {}

ThtBitmapImage::ThtBitmapImage(TBitmap* AImage, ThtImageTransparency Tr, TColor Color, bool AOwnsBitmap)
    : ThtImage(Tr), FBitmap(RequiredImage(AImage)), OwnsBitmap(AOwnsBitmap) {
    // With itrIntrinsic the given Color is the transparent one; otherwise the lower-left pixel
    // decides. FMask is null when the mask cannot be made, and the picture is then drawn opaque.
    if (Tr == itrNone) return;
    FMask = ExtractTransparencyMask(AImage, Tr == itrIntrinsic, Color).release();
    OwnsMask = true;
}

ThtBitmapImage::~ThtBitmapImage() {
    // The two flags are independent, since a mask may belong to the bitmap while the bitmap
    // belongs to this image. An owned mask must therefore not be one that the bitmap also deletes.
    if (OwnsBitmap) delete FBitmap;
    if (OwnsMask) delete FMask;
}

std::unique_ptr<TBitmap> ThtBitmapImage::Composed(int32_t W, int32_t H, int32_t SrcY,
                                                  const std::function<void(TBitmap&, int32_t, int32_t)>& Fill) {
    auto Work = std::make_unique<TBitmap>();
    if (ScreenColorBits <= 8) Work->SetPalette(ScreenPalette);
    // At least 2 x 2 (a 1-pixel bitmap is taken for a monochrome one).
    Work->SetSize(W < 3 ? 2 : W, H < 3 ? 2 : H);
    // Fill gets the real size of the work bitmap, which can exceed W x H: a 1 x 1 request gives 2
    // x 2, and the extra pixels are filled with background too.
    Fill(*Work, Work->Width(), Work->Height());
    HDC DC = Work->Canvas()->Handle();
    HDC Picture = FBitmap->Canvas()->Handle();
    TMonoColors Colors(DC);
    // The destination stays where the mask is white; where it is black the
    // picture shows (the picture is black under white mask pixels).
    BitBlt(DC, 0, 0, W, H, Picture, 0, SrcY, SRCINVERT);
    BitBlt(DC, 0, 0, W, H, FMask->Canvas()->Handle(), 0, SrcY, SRCAND);
    BitBlt(DC, 0, 0, W, H, Picture, 0, SrcY, SRCPAINT);
    return Work;
}

void ThtBitmapImage::DrawUnstretched(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t SrcX,
                                     int32_t SrcY, bool FillBackground) {
    if (!FBitmap) return;
    HDC DC = Canvas->Handle();
    if (!FMask || Transp == itrNone) {
        BitBlt(DC, X, Y, W, H, FBitmap->Canvas()->Handle(), SrcX, SrcY, SRCCOPY);
        return;
    }
    // The mix is finished off screen and reaches the canvas in a single blit, so the steps in
    // between are not seen. The background is either the canvas's brush or what the canvas already
    // shows at this place.
    const auto Work = Composed(W, H, SrcY, [&](TBitmap& Temp, int32_t TW, int32_t TH) {
        if (FillBackground) {
            Temp.Canvas()->Brush()->Assign(Canvas->Brush());
            Temp.Canvas()->FillRect(Rect(0, 0, TW, TH));
        } else {
            BitBlt(Temp.Canvas()->Handle(), 0, 0, TW, TH, DC, X, Y, SRCCOPY);
        }
    });
    BitBlt(DC, X, Y, W, H, Work->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void ThtBitmapImage::PrintUnstretched(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t,
                                      int32_t SrcY, bool FillBackground) {
    if (!FBitmap) return;
    if (!FMask || Transp == itrNone) return PrintBitmapStretched(Canvas, X, Y, W, H, FBitmap);
    // With no background to fill, the mask is turned into a clipping region, and what is already
    // on the page stays where the picture is transparent. With one, the picture is mixed onto the
    // brush's colour and printed as an opaque bitmap, which needs no clipping.
    if (!FillBackground) return PrintTransparentBitmap(Canvas, X, Y, W, H, FBitmap, FMask, SrcY, H);
    try {
        const auto Work = Composed(W, H, SrcY, [&](TBitmap& Temp, int32_t TW, int32_t TH) {
            Temp.Canvas()->Brush()->Assign(Canvas->Brush());
            Temp.Canvas()->FillRect(Rect(0, 0, TW, TH));
        });
        PrintBitmapStretched(Canvas, X, Y, W, H, Work.get());
    } catch (const Exception&) {
        // Printing goes on without the picture.
    }
}

void ThtBitmapImage::Print(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TColor BgColor) {
    // A picture meant to be transparent but left without a mask is printed opaque. With a mask,
    // the band handed on is the whole picture, from row 0 over its full height.
    if (Transp == itrNone)
        ThtImage::Print(Canvas, X, Y, W, H, BgColor);
    else if (FMask)
        PrintTransparentBitmap(Canvas, X, Y, W, H, FBitmap, FMask, 0, FBitmap->Height());
    else
        PrintBitmapStretched(Canvas, X, Y, W, H, FBitmap);
}

// ---- ThtGifImage -------------------------------------------------------------------

ThtGifImage::ThtGifImage(std::unique_ptr<TGIFImage> AImage) : ThtImage(itrIntrinsic), FGif(std::move(AImage)) {}

std::unique_ptr<ThtImage> ThtGifImage::Clone() {
    // The copy gets a TGIFImage of its own, so the two images do not share one.
    return std::make_unique<ThtGifImage>(TGIFImage::CreateCopy(*FGif));
}

void ThtGifImage::Draw(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H) {
    FGif->ShowIt = true;
    ThtImage::Draw(Canvas, X, Y, W, H);
}

// ---- ThtGraphicImage ---------------------------------------------------------------

ThtGraphicImage::ThtGraphicImage(std::unique_ptr<TGraphic> AGraphic)
    : ThtImage(itrNone), FGraphic(std::move(AGraphic)) {}

TBitmap* ThtGraphicImage::Bitmap() {
    // The bitmap belongs to FImage and not to the caller. It is null when the graphic has no size,
    // is too large or could not be drawn.
    BuildBitmapImage();
    return FImage ? FImage->Bitmap() : nullptr;
}

TBitmap* ThtGraphicImage::Mask() {
    BuildBitmapImage();
    return FImage ? FImage->Mask() : nullptr;
}

void ThtGraphicImage::BuildBitmapImage() {
    if (FBuilt) return;
    // Set before the work, so that a graphic which fails is not tried again on each call to Bitmap
    // or Mask.
    FBuilt = true;
    const int32_t W = Width(), H = Height();
    // Beyond what any picture decoder gives, no bitmap is made.
    if (W <= 0 || H <= 0 || TooLarge(W, H)) return;
    try {
        auto Picture = std::make_unique<TBitmap>();
        Picture->SetSize(W, H);
        PatBlt(Picture->Canvas()->Handle(), 0, 0, W, H, BLACKNESS);
        Picture->Canvas()->Draw(0, 0, FGraphic.get());

        // The graphic again over an unusual colour, which then marks where
        // it left the background showing.
        TBitmap Keyed;
        HDC Screen = GetDC(nullptr);
        HPALETTE Halftone = CreateHalftonePalette(Screen);
        ReleaseDC(nullptr, Screen);
        Keyed.SetPalette(Halftone);
        DeleteObject(Halftone);
        Keyed.SetPixelFormat(pf8bit);
        Keyed.SetSize(W, H);
        RGBQUAD Key{};
        // The key is read back from the bitmap's own colour table. A colour that is in the table
        // fills the 8-bit pixels exactly and compares equal later, whereas one outside it would be
        // replaced by its nearest entry and not be found again.
        GetDIBColorTable(Keyed.Canvas()->Handle(), 115, 1, &Key);
        const TColor KeyColor = static_cast<TColor>(RGB(Key.rgbRed, Key.rgbGreen, Key.rgbBlue));
        Keyed.Canvas()->Brush()->SetColor(KeyColor);
        Keyed.Canvas()->FillRect(Rect(0, 0, W, H));
        Keyed.Canvas()->Draw(0, 0, FGraphic.get());
        // Transparent where the key colour still shows (the lower-left pixel
        // is the picture's own colour wherever the picture covers it).
        std::unique_ptr<TBitmap> KeyMask = ExtractTransparencyMask(&Keyed, true, KeyColor);

        // The mask is passed ready-made, so itrLLCorner serves here only to mark the image as
        // transparent; no corner pixel is looked up.
        FImage = std::make_unique<ThtBitmapImage>(Picture.get(), KeyMask.get(), itrLLCorner, true, true);
        Picture.release();
        KeyMask.release();
    } catch (const Exception&) {
        FImage.reset();
    }
}

// ---- Routines ----------------------------------------------------------------------

std::unique_ptr<TBitmap> ExtractTransparencyMask(TBitmap* Bitmap, bool UseColor, TColor Color) {
    try {
        if (!Bitmap || Bitmap->Empty()) return nullptr;
        // With UseColor the source bitmap is changed as well, since its transparent colour is set.
        // Without it, Color is not used.
        if (UseColor) Bitmap->SetTransparentColor(Color);
        const auto Pixels = PixelsOf(*Bitmap);
        const int32_t W = Pixels->Width(), H = Pixels->Height();
        // Row H - 1 is the bottom one, so this is the lower-left pixel. The test for an empty
        // bitmap above makes sure that it exists.
        const uint8_t* Corner = PixelAt(*Pixels, 0, H - 1);
        const COLORREF Key =
            UseColor ? static_cast<COLORREF>(ColorToRGB(Color)) : RGB(Corner[2], Corner[1], Corner[0]);
        auto Mask = std::make_unique<TBitmap>();
        Mask->SetPixelFormat(pf1bit);
        Mask->SetSize(W, H);
        for (int32_t Y = 0; Y < H; ++Y) {
            auto* Row = static_cast<uint8_t*>(Mask->ScanLine(Y));
            // The bits are only ever added with OR, so the row has to start at zero. For W = 10 a
            // row takes (10 + 7) / 8 = 2 bytes, and pixel 9 is bit 0x80 >> 1 = 0x40 of the second
            // byte.
            std::fill_n(Row, (W + 7) / 8, uint8_t{0});
            for (int32_t X = 0; X < W; ++X)
                if (HasColor(PixelAt(*Pixels, X, Y), Key)) Row[X / 8] |= static_cast<uint8_t>(0x80 >> (X % 8));
        }
        return Mask;
    } catch (const Exception&) {
        return nullptr;
    }
}

void PrintBitmapStretched(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TBitmap* Bitmap) {
    if (!Bitmap || !Bitmap->Handle()) return;
    try {
        HDC DC = Canvas->Handle();
        TDisplayPalette Palette(DC);
        // The pixels go to the printer in device-independent form, because a screen bitmap need
        // not be compatible with the printer's device context.
        TDibCopy Dib;
        if (!ReadDibCopy(*Bitmap, ScreenPalette, Dib)) return;
        StretchDIBits(DC, X, Y, W, H, 0, 0, Bitmap->Width(), Bitmap->Height(), Dib.Bits.data(), &Dib.Info,
                      DIB_RGB_COLORS, SRCCOPY);
    } catch (const std::exception&) {
        // Printing goes on without the picture.
    }
}

void PrintTransparentBitmap(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TBitmap* Bitmap,
                            TBitmap* Mask, int32_t YI, int32_t HI) {
    // HI and the bitmap's width are divisors in the scaling below, so zero must be turned away
    // here.
    if (!Bitmap || !Bitmap->Handle() || !Mask || HI <= 0 || Bitmap->Width() <= 0) return;
    HRGN Rgn = nullptr, Clip = nullptr;
    try {
        // The band is printed from copies: whitening the masked-out pixels
        // must not reach the picture itself, which is drawn again later.
        const int32_t BW = Bitmap->Width();
        TBitmap Band, BandMask;
        Band.SetPixelFormat(pf24bit);
        Band.SetSize(BW, HI);
        BitBlt(Band.Canvas()->Handle(), 0, 0, BW, HI, Bitmap->Canvas()->Handle(), 0, YI, SRCCOPY);
        BandMask.SetPixelFormat(pf1bit);
        BandMask.SetSize(BW, HI);
        BitBlt(BandMask.Canvas()->Handle(), 0, 0, BW, HI, Mask->Canvas()->Handle(), 0, YI, SRCCOPY);
        {
            TMonoColors Colors(Band.Canvas()->Handle());
            // OR with white makes the transparent pixels of the band white, and OR with black
            // leaves the others unchanged.
            BitBlt(Band.Canvas()->Handle(), 0, 0, BW, HI, BandMask.Canvas()->Handle(), 0, 0, SRCPAINT);
        }

        HDC DC = Canvas->Handle();
        SIZE Viewport{}, Window{};
        POINT WindowOrigin{};
        GetViewportExtEx(DC, &Viewport);
        GetWindowExtEx(DC, &Window);
        GetWindowOrgEx(DC, &WindowOrigin);
        // Clip regions are in device units, while W and H are logical, hence this factor. With
        // Viewport 600, Window 100, W 200 and BW 100, one picture pixel becomes 6 * 200 / 100 = 12
        // device units wide. A zero extent falls back to 1.
        const float ScaleX = Window.cx ? static_cast<float>(Viewport.cx) / static_cast<float>(Window.cx) : 1.0f;
        const float ScaleY = Window.cy ? static_cast<float>(Viewport.cy) / static_cast<float>(Window.cy) : 1.0f;
        XFORM Transform{};
        Transform.eM11 = ScaleX * static_cast<float>(W) / static_cast<float>(BW);
        Transform.eM22 = ScaleY * static_cast<float>(H) / static_cast<float>(HI);
        Transform.eDx = ScaleX * static_cast<float>(X - WindowOrigin.x);
        Transform.eDy = ScaleY * static_cast<float>(Y);
        // White is the key to leave out, so the region covers the pixels to print. A wholly
        // transparent band gives no region, and nothing is printed.
        Rgn = RegionFromBitmap(&BandMask, &Transform, clWhite);
        if (!Rgn) return;
        // GetClipRgn copies into a region that must already exist, so a small one is made for it
        // to overwrite. It returns 1 only when the device context has a clip region.
        Clip = CreateRectRgn(0, 0, 1, 1);
        const bool HadClip = Clip && GetClipRgn(DC, Clip) == 1;
        // The intersection keeps the picture inside any clipping the caller has set.
        if (HadClip) CombineRgn(Rgn, Rgn, Clip, RGN_AND);
        SelectClipRgn(DC, Rgn);
        PrintBitmapStretched(Canvas, X, Y, W, H, &Band);
        // The caller's clip is put back; with nullptr the device context is left without one, as
        // it was before.
        SelectClipRgn(DC, HadClip ? Clip : nullptr);
    } catch (const std::exception&) {
        // Printing goes on without the picture.
    }
    // Both handles are declared outside the try so that the normal way out, the early return's
    // cases apart, and a caught exception end here. SelectClipRgn works with a copy, so deleting
    // them does not affect the device context.
    if (Rgn) DeleteObject(Rgn);
    if (Clip) DeleteObject(Clip);
}

HRGN RegionFromBitmap(TBitmap* Bitmap, const XFORM* XForm, TColor KeyColor) {
    // Rectangles are handed to the system in batches of this many.
    constexpr size_t Batch = 2000;
    const auto Pixels = PixelsOf(*Bitmap);
    const COLORREF Key = static_cast<COLORREF>(ColorToRGB(KeyColor));
    std::vector<RECT> Rects;
    // The bounds start inverted, so the first rectangle sets all four through min and max.
    RECT Bound{INT_MAX, INT_MAX, 0, 0};
    HRGN Result = nullptr;
    auto AddBatch = [&] {
        if (Rects.empty()) return;
        // One block holds the header and, directly behind it, the rectangles, which is the layout
        // ExtCreateRegion expects. The transform is applied to each batch, so the parts are
        // already in the same coordinates when they are joined.
        std::vector<uint8_t> Data(sizeof(RGNDATAHEADER) + Rects.size() * sizeof(RECT));
        auto* Header = reinterpret_cast<RGNDATAHEADER*>(Data.data());
        Header->dwSize = sizeof(RGNDATAHEADER);
        Header->iType = RDH_RECTANGLES;
        Header->nCount = static_cast<DWORD>(Rects.size());
        Header->rcBound = Bound;
        std::memcpy(Data.data() + sizeof(RGNDATAHEADER), Rects.data(), Rects.size() * sizeof(RECT));
        HRGN Part = ExtCreateRegion(XForm, static_cast<DWORD>(Data.size()), reinterpret_cast<RGNDATA*>(Data.data()));
        if (Result && Part) {
            CombineRgn(Result, Result, Part, RGN_OR);
            DeleteObject(Part);
        } else if (Part) {
            Result = Part;
        }
        Rects.clear();
        Bound = RECT{INT_MAX, INT_MAX, 0, 0};
    };
    const int32_t W = Pixels->Width(), H = Pixels->Height();
    for (int32_t Y = 0; Y < H; ++Y) {
        for (int32_t X = 0; X < W;) {
            while (X < W && HasColor(PixelAt(*Pixels, X, Y), Key)) ++X;
            // Each run of pixels that are not the key becomes a rectangle one row high. In a row
            // with the key at 0 to 2 and other pixels at 3 to 5, Start is 3 and X ends at 6,
            // giving {3, Y, 6, Y + 1}; right and bottom are exclusive.
            const int32_t Start = X;
            while (X < W && !HasColor(PixelAt(*Pixels, X, Y), Key)) ++X;
            // This happens only at the end of a row, when the rest of it was the key colour.
            if (X == Start) continue;
            Rects.push_back(RECT{Start, Y, X, Y + 1});
            Bound = RECT{std::min<LONG>(Bound.left, Start), std::min<LONG>(Bound.top, Y), std::max<LONG>(Bound.right, X),
                         std::max<LONG>(Bound.bottom, Y + 1)};
            if (Rects.size() == Batch) AddBatch();
        }
    }
    // Hands over the last, partly filled batch: 4500 rectangles go out as 2000, 2000 and 500. If
    // no rectangle was found, the result is still nullptr; otherwise the caller must delete the
    // region.
    AddBatch();
    return Result;
}

void DrawTiledOnColor(TCanvas* Canvas, const TRect& ARect, int32_t XStart, int32_t YStart, int32_t XEnd, int32_t YEnd,
                      ThtImage* Image, int32_t W, int32_t H, TColor BgColor) {
    HDC DC = Canvas->Handle();
    if (!DC) return;
    TDisplayPalette Palette(DC);
    TBrush* Brush = Canvas->Brush();
    const TColor OldColor = Brush->Color();
    const TBrushStyle OldStyle = Brush->Style();
    Brush->SetColor(BgColor);
    {
        TMonoColors Colors(DC);
        Canvas->FillRect(ARect);
        // The colour is painted even without an image. The tiles come after it, so the colour
        // shows through their transparent parts.
        if (Image) Image->DrawTiled(Canvas, XStart, YStart, XEnd, YEnd, W, H);
    }
    Brush->SetColor(OldColor);
    // The style goes back after the colour, so that setting the colour cannot disturb it.
    Brush->SetStyle(OldStyle);
}

std::unique_ptr<TBitmap> StretchThinBitmap(TBitmap* Bitmap, int32_t W, int32_t H) {
    auto Result = std::make_unique<TBitmap>();
    // Bitmap must not be null here, unlike in EnlargeThinBitmap, which answers null with null.
    StretchThinInto(*Result, *Bitmap, W, H);
    return Result;
}
