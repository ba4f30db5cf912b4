// The pictures a document shows. One ThtImage serves every element that
// shows the same address, so it never knows where it is drawn: callers hand
// it a canvas and a rectangle. A bitmap with an optional mask, an animated
// GIF and any other graphic draw stretched, unstretched and tiled, on the
// screen and, through device-independent bitmaps, on printers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "html/input/StyleTypes.h"
#include "html/pictures/ImageCache.h"

// Where a picture is transparent: nowhere, where it says itself (a mask,
// a transparent GIF colour), or where it has the lower-left pixel's colour.
enum ThtImageTransparency { itrNone, itrIntrinsic, itrLLCorner };

#ifndef _WIN32

// Off Windows the document only caches and counts its pictures.
class ThtImage : public ThtCachable {
public:
    explicit ThtImage(ThtImageTransparency Tr = itrNone) : Transp(Tr) {}
    ThtImageTransparency Transp;
};

#else

#include "html/pictures/GifImage.h"

class ThtBitmapImage;

class ThtImage : public ThtCachable {
public:
    explicit ThtImage(ThtImageTransparency Tr) : Transp(Tr) {}

    virtual TBitmap* Bitmap() = 0;
    virtual TGraphic* Graphic() { return Bitmap(); }
    virtual int32_t Height() = 0;
    virtual int32_t Width() = 0;
    // nullptr: no mask. White is transparent, black opaque.
    virtual TBitmap* Mask() = 0;
    virtual bool Animate() { return false; }
    virtual void SetAnimate(bool) {}

    // A copy of ABitmap whose side of 1 pixel grows to W (H), at most 100,
    // the source stretched over it; nullptr for nullptr.
    virtual std::unique_ptr<ThtBitmap> EnlargeThinBitmap(TBitmap* ABitmap, int32_t W, int32_t H);
    // This picture with its thin sides grown, bitmap and mask owned.
    virtual std::unique_ptr<ThtBitmapImage> EnlargedImage(int32_t W, int32_t H);
    // A picture of its own for one element; nullptr where one can be shared.
    virtual std::unique_ptr<ThtImage> Clone() { return nullptr; }
    // Paints into TiledImage (made when there is none) the DstW x DstH
    // background this picture gives a box as PRec places and repeats it.
    // NoMask says the result covers the box whole. Nothing for an empty
    // box or one too large to hold.
    virtual void TileImage(const PtPositionRec& PRec, int32_t DstW, int32_t DstH,
                           std::unique_ptr<ThtImage>& TiledImage, bool& NoMask);
    virtual void Draw(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H);
    virtual void Print(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TColor BgColor);
    virtual void DrawTiled(TCanvas* Canvas, int32_t XStart, int32_t YStart, int32_t XEnd, int32_t YEnd, int32_t W,
                           int32_t H);
    virtual void PrintTiled(TCanvas* Canvas, int32_t XStart, int32_t YStart, int32_t XEnd, int32_t YEnd, int32_t W,
                            int32_t H, TColor BgColor);
    // A W x H block from (SrcX, SrcY) at (X, Y), not scaled.
    virtual void DrawUnstretched(TCanvas*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool) {}
    virtual void PrintUnstretched(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t SrcX,
                                  int32_t SrcY, bool FillBackground);
    virtual bool IsAnimated() { return false; }

    ThtImageTransparency Transp;
};

// A bitmap, drawn through its mask unless the picture is opaque.
class ThtBitmapImage : public ThtImage {
public:
    // The mask is AImage's own, not owned.
    ThtBitmapImage(ThtBitmap* AImage, ThtImageTransparency Tr, bool AOwnsBitmap);
    ThtBitmapImage(TBitmap* AImage, TBitmap* AMask, ThtImageTransparency Tr, bool AOwnsBitmap, bool AOwnsMask);
    // The mask, owned, is made of Color (itrIntrinsic) or of the lower-left
    // pixel's colour (itrLLCorner).
    ThtBitmapImage(TBitmap* AImage, ThtImageTransparency Tr, TColor Color, bool AOwnsBitmap);
    ~ThtBitmapImage() override;

    TBitmap* Bitmap() override { return FBitmap; }
    int32_t Height() override { return FBitmap ? FBitmap->Height() : 0; }
    int32_t Width() override { return FBitmap ? FBitmap->Width() : 0; }
    TBitmap* Mask() override { return FMask; }
    void Print(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TColor BgColor) override;
    void DrawUnstretched(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t SrcX, int32_t SrcY,
                         bool FillBackground) override;
    void PrintUnstretched(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t SrcX, int32_t SrcY,
                          bool FillBackground) override;

private:
    // The W x H block at (0, SrcY) over what Fill put into a bitmap of at
    // least 2 x 2: the picture where the mask is black.
    std::unique_ptr<TBitmap> Composed(int32_t W, int32_t H, int32_t SrcY,
                                      const std::function<void(TBitmap&, int32_t, int32_t)>& Fill);

    TBitmap* FBitmap = nullptr;
    TBitmap* FMask = nullptr;
    bool OwnsBitmap = false, OwnsMask = false;
};

// An animated GIF; each element that animates gets its own clone.
class ThtGifImage : public ThtImage {
public:
    explicit ThtGifImage(std::unique_ptr<TGIFImage> AImage);

    TGIFImage* Gif() const { return FGif.get(); }
    TBitmap* Bitmap() override { return FGif.get(); }
    int32_t Height() override { return FGif->Height(); }
    int32_t Width() override { return FGif->Width(); }
    TBitmap* Mask() override { return FGif->BitmapMask(); }
    bool Animate() override { return FGif->Animate(); }
    void SetAnimate(bool Value) override { FGif->SetAnimate(Value); }
    bool IsAnimated() override { return FGif->IsAnimated(); }
    std::unique_ptr<ThtImage> Clone() override;
    void Draw(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H) override;

private:
    std::unique_ptr<TGIFImage> FGif;
};

// Any other graphic (a metafile, an icon); its bitmap and mask are made
// when first asked for.
class ThtGraphicImage : public ThtImage {
public:
    explicit ThtGraphicImage(std::unique_ptr<TGraphic> AGraphic);

    TGraphic* Graphic() override { return FGraphic.get(); }
    int32_t Height() override { return FGraphic->Height(); }
    int32_t Width() override { return FGraphic->Width(); }
    // nullptr when the bitmap could not be made.
    TBitmap* Bitmap() override;
    TBitmap* Mask() override;

private:
    void BuildBitmapImage();

    std::unique_ptr<TGraphic> FGraphic;
    std::unique_ptr<ThtBitmapImage> FImage;
    bool FBuilt = false;
};

// The mask of Bitmap's pixels of Color (UseColor) or of its lower-left
// pixel's colour; nullptr on failure.
std::unique_ptr<TBitmap> ExtractTransparencyMask(TBitmap* Bitmap, bool UseColor, TColor Color);
// The whole bitmap stretched into (X, Y, W, H) through a device-independent
// copy, for printers and metafiles; failures are swallowed.
void PrintBitmapStretched(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TBitmap* Bitmap);
// Rows YI .. YI + HI - 1 of a masked bitmap into (X, Y, W, H), only its
// opaque pixels reaching the device. The bitmap is left as it is.
void PrintTransparentBitmap(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TBitmap* Bitmap,
                            TBitmap* Mask, int32_t YI, int32_t HI);
// The region of the pixels whose colour is not KeyColor, transformed by
// XForm; 0 when there are none. The caller owns it.
HRGN RegionFromBitmap(TBitmap* Bitmap, const XFORM* XForm, TColor KeyColor);
// ARect filled with BgColor, the picture tiled over it.
void DrawTiledOnColor(TCanvas* Canvas, const TRect& ARect, int32_t XStart, int32_t YStart, int32_t XEnd, int32_t YEnd,
                      ThtImage* Image, int32_t W, int32_t H, TColor BgColor);
// A plain copy of Bitmap whose side of 1 pixel grows to W (H), at most 100.
std::unique_ptr<TBitmap> StretchThinBitmap(TBitmap* Bitmap, int32_t W, int32_t H);

#endif
