/*
 * Fades and greys PNG pictures in place and turns icons and bitmaps into PNG pictures. The two
 * looks overwrite alpha or colours directly, so drawing with them works on a copy. Apart from a
 * plain PNG copy, the conversions first assign the colours to the target and then write its alpha,
 * because the assignment settles the size the alpha rows must match. Icon transparency is read
 * through TIconBitmaps; alpha bytes in a 32-bit colour bitmap take precedence over the icon's
 * mask.
 */
#include "PngFunctions.h"

#include <cmath>
#include <vector>

namespace {

void CheckDest(TPngImage* Dest) {
    if (!Dest) throw EAssertionFailed(L"Dest is nil!");
}

// The weights add up to 256, so the shift by 8 keeps the grey within a byte. Red 200 alone gives
// 15400 >> 8 = 60; with Amount 255 each channel becomes (60 * 255 + 128) >> 8 = 60.
void GrayPixel(Byte& R, Byte& G, Byte& B, Byte Amount) {
    const int Gray = (R * 77 + G * 150 + B * 29) >> 8;
    for (Byte* V : {&R, &G, &B}) *V = static_cast<Byte>((*V * (255 - Amount) + Gray * Amount + 128) >> 8);
}

// The alpha of every pixel, row by row.
using TAlphaRows = std::vector<Byte>;

// Alpha must hold Width * Height bytes for the size Dest already has. CreateAlpha comes first so
// that there are alpha rows to copy into.
void SetAlpha(TPngImage* Dest, const TAlphaRows& Alpha) {
    Dest->CreateAlpha();
    const auto W = static_cast<size_t>(Dest->Width());
    for (int32_t Y = 0; Y < Dest->Height(); ++Y)
        std::copy_n(Alpha.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(Y) * W), W, Dest->AlphaScanline(Y));
}

// The alpha bytes of a 32-bit colour bitmap; false when they are all 0 (no
// alpha channel) or cannot be read.
bool ReadIconAlpha(HDC DC, HBITMAP Bitmap, int32_t Width, int32_t Height, TAlphaRows& Alpha) {
    BITMAPINFO Info = {};
    Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
    Info.bmiHeader.biWidth = Width;
    // A negative height asks for top-down rows, the order TAlphaRows uses; with a positive one the
    // alpha would be applied upside down.
    Info.bmiHeader.biHeight = -Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    if (!GetDIBits(DC, Bitmap, 0, static_cast<UINT>(Height), Pixels.data(), &Info, DIB_RGB_COLORS)) return false;
    bool Any = false;
    for (uint32_t P : Pixels) Any = Any || (P >> 24) != 0;
    // Alpha is still untouched here, so the caller keeps the values it took from the mask.
    if (!Any) return false;
    for (size_t I = 0; I < Pixels.size(); ++I) Alpha[I] = static_cast<Byte>(Pixels[I] >> 24);
    return true;
}

}  // namespace

// FInfo is declared before FValid and is therefore zeroed before GetIconInfo fills it; the other
// order would wipe the handles. A monochrome icon has no colour bitmap, which leaves ColorDC at
// nullptr while Valid is true.
TIconBitmaps::TIconBitmaps(HICON Icon) : FValid(Icon && GetIconInfo(Icon, &FInfo)) {
    if (!FValid) return;
    FMaskDC = CreateCompatibleDC(nullptr);
    FOldMask = SelectObject(FMaskDC, FInfo.hbmMask);
    if (!FInfo.hbmColor) return;
    FColorDC = CreateCompatibleDC(nullptr);
    FOldColor = SelectObject(FColorDC, FInfo.hbmColor);
}

// GetIconInfo hands over copies of the bitmaps, which must be deleted here. Each is first
// deselected, since GDI does not delete a bitmap that is selected into a DC.
TIconBitmaps::~TIconBitmaps() {
    if (FColorDC) {
        SelectObject(FColorDC, FOldColor);
        DeleteDC(FColorDC);
        DeleteObject(FInfo.hbmColor);
    }
    if (FMaskDC) {
        SelectObject(FMaskDC, FOldMask);
        DeleteDC(FMaskDC);
        DeleteObject(FInfo.hbmMask);
    }
}

void FadePng(TPngImage* Png, Byte Amount) {
    // Mode and key are read up front, so the transparency test does not depend on what CreateAlpha
    // does to the picture's mode.
    const bool Bit = Png->TransparencyMode() == ptmBit;
    const TColor Key = Png->TransparentColor();
    auto Transparent = [&](int32_t X, int32_t Y) { return Bit && Png->Pixels(X, Y) == Key; };
    const Byte Type = Png->Header().ColorType;
    // These types are rebuilt pixel by pixel as RGB with alpha. Pixels of the key colour get alpha
    // 0, the others Amount itself.
    if (Type == COLOR_GRAYSCALE || Type == COLOR_PALETTE) {
        TBitmap Blank(Png->Width(), Png->Height());
        TPngImage Faded;
        Faded.Assign(&Blank);
        Faded.CreateAlpha();
        for (int32_t Y = 0; Y < Png->Height(); ++Y)
            for (int32_t X = 0; X < Png->Width(); ++X) {
                Faded.SetPixels(X, Y, Png->Pixels(X, Y));
                Faded.AlphaScanline(Y)[X] = Transparent(X, Y) ? 0 : Amount;
            }
        Png->Assign(&Faded);
        return;
    }
    Png->CreateAlpha();
    for (int32_t Y = 0; Y < Png->Height(); ++Y) {
        Byte* Alpha = Png->AlphaScanline(Y);
        // Existing alpha is scaled, not replaced: with Amount 127, alpha 200 becomes 200 / 256 *
        // 128 = 100. Amount 255 leaves it as it was.
        for (int32_t X = 0; X < Png->Width(); ++X)
            Alpha[X] = Transparent(X, Y) ? 0 : static_cast<Byte>(std::lrint(Alpha[X] / 256.0 * (Amount + 1)));
    }
}

void GrayPng(TPngImage* Png, Byte Amount) {
    switch (Png->Header().ColorType) {
    case COLOR_GRAYSCALE:
    case COLOR_GRAYSCALEALPHA:
        return;
    // The pixels are indexes into the palette, so recolouring its entries recolours the picture.
    case COLOR_PALETTE:
        for (int32_t I = 0; I < Png->PaletteCount(); ++I) {
            const TColor C = Png->PaletteColor(I);
            Byte R = GetRValue(C), G = GetGValue(C), B = GetBValue(C);
            GrayPixel(R, G, B, Amount);
            Png->SetPaletteColor(I, RGB(R, G, B));
        }
        return;
    }
    for (int32_t Y = 0; Y < Png->Height(); ++Y) {
        Byte* Line = Png->Scanline(Y);
        // A pixel is three bytes in the order blue, green, red; alpha lies in rows of its own and
        // is not changed.
        for (int32_t X = 0; X < Png->Width(); ++X, Line += 3) GrayPixel(Line[2], Line[1], Line[0], Amount);
    }
}

// The order matters for palette pictures: fading makes them RGB, so greying then works on
// scanlines instead of the palette.
void ApplyPngOptions(TPngImage* Png, TPngOptions Options) {
    if (Options.Contains(pngBlendOnDisabled)) FadePng(Png, 127);
    if (Options.Contains(pngGrayscaleOnDisabled)) GrayPng(Png, 255);
}

void DrawPngWithOptions(TCanvas* Canvas, const TRect& Rect, TPngImage* Png, TPngOptions Options) {
    if (Options.Empty()) return Canvas->StretchDraw(Rect, Png);
    TPngImage Copy;
    Copy.Assign(Png);
    ApplyPngOptions(&Copy, Options);
    Canvas->StretchDraw(Rect, &Copy);
}

// A source that is neither PNG, bitmap nor icon gives a blank picture of its size. Source itself
// must not be nullptr, as its size is read.
void GraphicToPng(TGraphic* Source, TPngImage* Dest) {
    CheckDest(Dest);
    if (auto* Png = dynamic_cast<TPngImage*>(Source)) return Dest->Assign(Png);
    const int32_t W = Source->Width(), H = Source->Height();
    // Everything starts opaque; the branches below only clear the pixels they find transparent, or
    // take over an icon's alpha bytes.
    TAlphaRows Alpha(static_cast<size_t>(W) * static_cast<size_t>(H), 255);
    bool HasTransparency = false;
    TBitmap Work(W, H);
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Source)) {
        if (Bitmap->Transparent()) {
            TCanvas* In = Bitmap->Canvas();
            // Without a fixed colour, the bottom left pixel decides which colour is transparent.
            const TColor Key = Bitmap->TransparentMode() == tmFixed ? Bitmap->TransparentColor() : In->Pixels(0, H - 1);
            for (int32_t Y = 0; Y < H; ++Y) {
                auto* Out = static_cast<Byte*>(Work.ScanLine(Y));
                // Work has four bytes per pixel; the fourth is skipped because transparency is
                // collected in Alpha.
                for (int32_t X = 0; X < W; ++X, Out += 4) {
                    const TColor C = In->Pixels(X, Y);
                    if (C == Key) {
                        Alpha[static_cast<size_t>(Y) * static_cast<size_t>(W) + static_cast<size_t>(X)] = 0;
                        HasTransparency = true;
                    }
                    Out[0] = GetBValue(C);
                    Out[1] = GetGValue(C);
                    Out[2] = GetRValue(C);
                }
            }
        } else {
            Work.Canvas()->Draw(0, 0, Bitmap);
        }
    } else if (auto* Icon = dynamic_cast<TIcon*>(Source)) {
        TIconBitmaps Bitmaps(Icon->Handle());
        if (Bitmaps.Valid()) {
            // A monochrome icon has no colour bitmap to copy, so it is drawn instead.
            if (Bitmaps.ColorDC())
                BitBlt(Work.Canvas()->Handle(), 0, 0, W, H, Bitmaps.ColorDC(), 0, 0, SRCCOPY);
            else
                Work.Canvas()->Draw(0, 0, Icon);
            // A white mask pixel lets the background through and becomes alpha 0.
            for (int32_t Y = 0; Y < H; ++Y)
                for (int32_t X = 0; X < W; ++X)
                    if (GetPixel(Bitmaps.MaskDC(), X, Y) != 0) {
                        Alpha[static_cast<size_t>(Y) * static_cast<size_t>(W) + static_cast<size_t>(X)] = 0;
                        HasTransparency = true;
                    }
            // A 32-bit colour bitmap with alpha bytes carries the real alpha.
            if (Bitmaps.ColorDC() && GetDeviceCaps(Bitmaps.ColorDC(), BITSPIXEL) == 32) {
                // If ReadIconAlpha finds no alpha, the values from the mask stay in force.
                HasTransparency = true;
                ReadIconAlpha(Bitmaps.ColorDC(), Bitmaps.ColorBitmap(), W, H, Alpha);
            }
        }
    }
    Dest->Assign(&Work);
    // Without any transparency Dest gets no alpha channel.
    if (HasTransparency) SetAlpha(Dest, Alpha);
}

void BitmapMaskToPng(TBitmap* Bitmap, TBitmap* Mask, TPngImage* Dest, bool InverseMask) {
    CheckDest(Dest);
    Dest->Assign(Bitmap);
    Dest->CreateAlpha();
    if (!Mask) return;
    for (int32_t Y = 0; Y < Dest->Height(); ++Y) {
        Byte* Alpha = Dest->AlphaScanline(Y);
        for (int32_t X = 0; X < Dest->Width(); ++X) {
            const Byte Value = GetRValue(Mask->Canvas()->Pixels(X, Y));
            // White in the mask means opaque, unlike in an icon's mask: red 255 gives alpha 255,
            // or 0 with InverseMask.
            Alpha[X] = InverseMask ? static_cast<Byte>(255 - Value) : Value;
        }
    }
}

void BitmapMaskColorToPng(TBitmap* Bitmap, TColor MaskColor, TPngImage* Dest) {
    CheckDest(Dest);
    Dest->Assign(Bitmap);
    Dest->CreateAlpha();
    for (int32_t Y = 0; Y < Dest->Height(); ++Y) {
        Byte* Alpha = Dest->AlphaScanline(Y);
        for (int32_t X = 0; X < Dest->Width(); ++X) Alpha[X] = Bitmap->Canvas()->Pixels(X, Y) == MaskColor ? 0 : 255;
    }
}
