// The disabled looks of PNG pictures (blended, greyed), drawing with them,
// and the conversions of icons and bitmaps into PNG pictures with alpha.
#pragma once

#include "frame/PngImage.h"

enum TPngOption { pngBlendOnDisabled, pngGrayscaleOnDisabled };
using TPngOptions = TSet<TPngOption, 8>;

// The blended look: alpha scaled by (Amount + 1) / 256; pictures without an
// alpha channel become RGB with alpha.
void FadePng(TPngImage* Png, Byte Amount);
// The greyed look: colours moved towards their grey value by Amount / 255.
void GrayPng(TPngImage* Png, Byte Amount);
// The looks of Options applied to Png: blended, then greyed.
void ApplyPngOptions(TPngImage* Png, TPngOptions Options);
// Png stretched to Rect, blended and then greyed as Options ask; Png itself
// stays as it is.
void DrawPngWithOptions(TCanvas* Canvas, const TRect& Rect, TPngImage* Png, TPngOptions Options);

// Dest := Source (an icon, a bitmap or a PNG picture) with an alpha channel
// where Source has transparency. EAssertionFailed without Dest.
void GraphicToPng(TGraphic* Source, TPngImage* Dest);
// Dest := Bitmap with alpha from the red channel of Mask (inverted with
// InverseMask); without a Mask the picture is opaque.
void BitmapMaskToPng(TBitmap* Bitmap, TBitmap* Mask, TPngImage* Dest, bool InverseMask);
// Dest := Bitmap with alpha 0 where a pixel equals MaskColor exactly.
void BitmapMaskColorToPng(TBitmap* Bitmap, TColor MaskColor, TPngImage* Dest);

// The colour and mask bitmaps of an icon, each selected into a memory DC
// while the object lives.
class TIconBitmaps {
public:
    explicit TIconBitmaps(HICON Icon);
    ~TIconBitmaps();
    TIconBitmaps(const TIconBitmaps&) = delete;
    TIconBitmaps& operator=(const TIconBitmaps&) = delete;

    bool Valid() const { return FValid; }
    HBITMAP ColorBitmap() const { return FInfo.hbmColor; }
    HDC ColorDC() const { return FColorDC; }
    HDC MaskDC() const { return FMaskDC; }

private:
    ICONINFO FInfo = {};
    bool FValid;
    HDC FColorDC = nullptr, FMaskDC = nullptr;
    HGDIOBJ FOldColor = nullptr, FOldMask = nullptr;
};
