// Colours, pens, brushes, fonts, the canvas over a device context and the
// 32-bit bitmap.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "Classes.h"
#include "Colors.h"
#include "Types.h"

NORVANE_EXCEPTION(EInvalidOperation, Exception);

// ---- Geometry ---------------------------------------------------------------

using TSize = SIZE;

inline TRect Rect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
    return {ALeft, ATop, ARight, ABottom};
}
inline TRect Bounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    return {ALeft, ATop, ALeft + AWidth, ATop + AHeight};
}
inline TPoint Point(int32_t X, int32_t Y) { return {X, Y}; }
inline int32_t RectWidth(const TRect& R) { return R.right - R.left; }
inline int32_t RectHeight(const TRect& R) { return R.bottom - R.top; }

// ---- Colours ----------------------------------------------------------------

// The named colours and their texts are portable (Colors.h); a system
// colour's low byte is its GetSysColor index.
static_assert(clWindow == (clSystemColor | COLOR_WINDOW) && clBtnFace == (clSystemColor | COLOR_BTNFACE) &&
              cl3DLight == (clSystemColor | COLOR_3DLIGHT) && clMenuBar == (clSystemColor | COLOR_MENUBAR));

// A system colour as the RGB value it stands for now; other colours as they are.
TColor ColorToRGB(TColor Color);

// ---- Pens, brushes and fonts ------------------------------------------------

// A drawing attribute whose GDI object is made when first asked for and
// remade after every change; OnChange tells the user of the change before the
// old object is deleted, so that a canvas can take it out of its DC first.
class TGraphicsObject : public TPersistent {
public:
    ~TGraphicsObject() override;
    TNotifyEvent OnChange;

protected:
    // Drops the GDI object and reports the change.
    void Changed();
    template <class T>
    void SetField(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }
    HGDIOBJ FHandle = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    HPEN Handle();
    // Takes Value over as the pen (one made with ExtCreatePen, say); setting
    // any property afterwards makes a plain pen again.
    void SetHandle(HPEN Value);
    void Assign(TPersistent* Source) override;

private:
    template <class T>
    void SetPenField(T& Field, const T& Value);

    bool FAdopted = false;  // the handle came from SetHandle
    TColor FColor = clBlack;
    int32_t FWidth = 1;
    TPenStyle FStyle = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };

// The rows of an 8 x 8 monochrome brush pattern, the low byte of each used.
using TBrushPattern = std::array<uint16_t, 8>;

class TBrush : public TGraphicsObject {
public:
    TColor Color() const { return FColor; }
    // A colour or a style makes the brush plain again.
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // Paints Rows: 0 bits in the DC's text colour, 1 bits in its background
    // colour.
    void SetPattern(const TBrushPattern& Rows);
    bool HasPattern() const { return FHasPattern; }
    HBRUSH Handle();
    void Assign(TPersistent* Source) override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    bool FHasPattern = false;
    TBrushPattern FPattern{};
};

enum TFontPitch { fpDefault, fpVariable, fpFixed };

// Height is in pixels (negative: the character height without the internal
// leading); Size is in points at PixelsPerInch.
class TFont : public TGraphicsObject {
public:
    TFont() = default;
    const String& Name() const { return FName.Get(); }
    void SetName(const String& Value);
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t Value);
    int32_t Size() const;
    void SetSize(int32_t Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    Byte Charset() const { return FCharset; }
    void SetCharset(Byte Value);
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
    HFONT Handle();
    void Assign(TPersistent* Source) override;

protected:
    // A font described as Source is, without its GDI object or listener.
    TFont(const TFont& Source)
        : FName(Source.FName),
          FHeight(Source.FHeight),
          FStyle(Source.FStyle),
          FPitch(Source.FPitch),
          FColor(Source.FColor),
          FCharset(Source.FCharset),
          FPixelsPerInch(Source.FPixelsPerInch) {}

private:
    TSharedText FName{L"Tahoma"};  // copies share it
    int32_t FHeight = -11;
    TFontStyles FStyle;
    TFontPitch FPitch = fpDefault;
    TColor FColor = clWindowText;
    Byte FCharset = DEFAULT_CHARSET;
    int32_t FPixelsPerInch = USER_DEFAULT_SCREEN_DPI;
};

// ---- Canvas -----------------------------------------------------------------

class TGraphic;

enum TTextFormats {
    tfBottom,
    tfCalcRect,
    tfCenter,
    tfEndEllipsis,
    tfLeft,
    tfNoClip,
    tfNoPrefix,
    tfRight,
    tfSingleLine,
    tfTop,
    tfVerticalCenter,
    tfWordBreak,
    tfExpandTabs
};
using TTextFormat = TSet<TTextFormats>;

// Drawing on a device context with the canvas's pen, brush and font, which
// are selected into the DC when an operation needs them and taken out again
// when the DC is let go. A descendant that can make its own DC does so in
// CreateHandle.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    HDC Handle();
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    // The DC with the canvas's font, pen and brush selected, for drawing on
    // it through the API.
    HDC DrawingHandle() { return RequiredState({cpFont, cpPen, cpBrush}); }
    // Takes the canvas's objects out of the DC and forgets the background
    // mode it set: both are set anew when next needed (as after the DC was
    // restored).
    void Refresh() {
        DeselectAll();
        FBkModeStyle.reset();
    }
    // The DC with the font (and its colour) and the brush selected, for text
    // calls made straight to it. Its background mode is set to the brush's
    // (transparent for bsClear) only when the brush style changed since it
    // was last set, so a mode set on the handle holds until then.
    HDC TextHandle() { return RequiredState({cpFont, cpBrush}); }

    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }

    // The canvas of a control is used by one painter at a time.
    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }

    void FillRect(const TRect& R);
    void FrameRect(const TRect& R);
    void Rectangle(const TRect& R);
    // A rectangle with corners rounded by ellipses CX wide and CY high.
    void RoundRect(const TRect& R, int32_t CX, int32_t CY);
    void MoveTo(int32_t X, int32_t Y);
    void LineTo(int32_t X, int32_t Y);
    // Lines through Points in the pen (the last point is not painted).
    void Polyline(std::initializer_list<TPoint> Points);
    // The closed figure through Points, outlined in the pen, filled in the brush.
    void Polygon(std::initializer_list<TPoint> Points);
    void Ellipse(const TRect& R);
    // The part of the ellipse in R from where the line from its centre to
    // From crosses it, anticlockwise to where the line to To does.
    void Arc(const TRect& R, TPoint From, TPoint To);
    void DrawFocusRect(const TRect& R);
    // The text on the brush (none with bsClear); the handle's background
    // mode is left as it was.
    void TextOut(int32_t X, int32_t Y, const String& Text);
    // DrawText in R, on the brush as TextOut; with tfCalcRect R receives the
    // size the text needs.
    void TextRect(TRect& R, const String& Text, TTextFormat Format);
    TSize TextExtent(const String& Text);
    int32_t TextWidth(const String& Text) { return TextExtent(Text).cx; }
    int32_t TextHeight(const String& Text) { return TextExtent(Text).cy; }
    // The picture at its own size with its top left at X, Y, or stretched to R.
    void Draw(int32_t X, int32_t Y, TGraphic* Graphic);
    void StretchDraw(const TRect& R, TGraphic* Graphic);
    TColor Pixels(int32_t X, int32_t Y) { return static_cast<TColor>(GetPixel(Handle(), X, Y)); }
    // ETO_ flags for the text painted next; ETO_OPAQUE asks for an opaque
    // text background.
    int32_t TextFlags() const { return FTextFlags; }
    void SetTextFlags(int32_t Value) { FTextFlags = Value; }
    // The raster operation with which pictures are copied onto the canvas.
    DWORD CopyMode() const { return FCopyMode; }
    void SetCopyMode(DWORD Value) { FCopyMode = Value; }

protected:
    virtual void CreateHandle() {}
    HDC FHandle = nullptr;

private:
    enum TCanvasPart { cpFont, cpPen, cpBrush };
    HDC RequiredState(TSet<TCanvasPart> Parts);
    int BrushBkMode() const;
    void Deselect(TCanvasPart Part);
    void DeselectAll();

    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    TSet<TCanvasPart> FSelected;
    HGDIOBJ FOriginal[3] = {};
    std::optional<TBrushStyle> FBkModeStyle;  // the style the DC's background mode was set for
    int32_t FLockCount = 0;
    int32_t FTextFlags = 0;
    DWORD FCopyMode = SRCCOPY;
};

// Runs Paint with Canvas drawing on DC, then lets DC go again.
template <class PaintFn>
void PaintOn(TCanvas* Canvas, HDC DC, PaintFn Paint) {
    Canvas->Lock();
    Canvas->SetHandle(DC);
    TFinally Done([Canvas] {
        Canvas->SetHandle(nullptr);
        Canvas->Unlock();
    });
    Paint();
}

// ---- Pictures ---------------------------------------------------------------

// A picture that draws itself on a canvas.
class TGraphic : public TPersistent {
public:
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

protected:
    friend class TCanvas;
    // Draws the picture stretched to Rect.
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
};

enum TTransparentMode { tmAuto, tmFixed };
// pfDevice is a picture of the screen's format, made as 32 bits per pixel.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };
// What the fourth byte of a 32-bit pixel holds: nothing, an opacity, or an
// opacity by which the colour is already multiplied.
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };

// A top-down DIB section of a pixel format (32 bits by default) with a
// canvas on a memory DC; rows are ScanLine(Y), a 32-bit pixel 0xAARRGGBB
// in memory order B, G, R, A. Pictures of 8 bits or fewer have a palette,
// their colour table (black and white for a 1-bit one). It draws itself
// opaque unless it has an alpha format; Transparent and its colour are
// read by the picture conversions and by DrawTransparent (with tmAuto the
// key is the bottom-left pixel).
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int32_t AWidth, int32_t AHeight) { SetSize(AWidth, AHeight); }
    ~TBitmap() override;

    // A copy of a TBitmap's picture, format, palette, alpha format and
    // transparency; nullptr empties this one.
    void Assign(TPersistent* Source) override;

    int32_t Width() const override { return FWidth; }
    int32_t Height() const override { return FHeight; }
    void SetSize(int32_t AWidth, int32_t AHeight);
    // Replaces the picture with the uncompressed bitmap file ("BM", 1 to 32
    // bits per pixel, 16-bit ones also with 5-6-5 masks) at the stream's
    // position; EInvalidGraphic "Bitmap image is not valid" for any other.
    void LoadFromStream(TStream* Stream);
    HBITMAP Handle() const { return FHandle; }
    void* ScanLine(int32_t Row) const;
    TCanvas* Canvas();
    // Lets go of the canvas's DC, so that another DC (an image list's) can
    // select the bitmap; the canvas takes a new one when next used.
    void Dormant();

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the picture to Value.
    void SetPixelFormat(TPixelFormat Value);
    bool Monochrome() const { return FPixelFormat == pf1bit; }
    // The palette of a picture of 8 bits or fewer, made from its colour
    // table when first asked for; nullptr for the others. The bitmap owns it.
    HPALETTE Palette();
    // A copy of Value becomes the palette and, up to 8 bits, the colour table.
    void SetPalette(HPALETTE Value);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    void SetAlphaFormat(TAlphaFormat Value) { FAlphaFormat = Value; }

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value) { FTransparentMode = Value; }
    TColor TransparentColor() const { return FTransparentColor; }
    // Also makes the mode tmFixed.
    void SetTransparentColor(TColor Value) {
        FTransparentColor = Value;
        FTransparentMode = tmFixed;
    }
    // Draws the picture stretched to Rect, leaving out its transparent colour.
    void DrawTransparent(TCanvas* ACanvas, const TRect& Rect);

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    class TBitmapCanvas;
    void FreeImage();
    // A new DIB of Format at the present size, with the palette's colours.
    HBITMAP CreateImage(TPixelFormat Format, void*& Bits) const;

    HBITMAP FHandle = nullptr;
    void* FBits = nullptr;
    int32_t FWidth = 0, FHeight = 0;
    std::unique_ptr<TCanvas> FCanvas;
    TPixelFormat FPixelFormat = pf32bit;
    HPALETTE FPalette = nullptr;
    TAlphaFormat FAlphaFormat = afIgnored;
    bool FTransparent = false;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
};

// One picture or none. Assign copies the picture of another TPicture; of
// the kinds of picture only bitmaps are copied yet.
class TPicture : public TPersistent {
public:
    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> Value);
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }
    void Assign(TPersistent* Source) override;

private:
    std::unique_ptr<TGraphic> FGraphic;
};

// An icon handle, owned and destroyed with the object.
class TIcon : public TGraphic {
public:
    TIcon() = default;
    ~TIcon() override;

    HICON Handle() const { return FHandle; }
    void SetHandle(HICON Value);
    int32_t Width() const override { return FWidth; }
    int32_t Height() const override { return FHeight; }

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    HICON FHandle = nullptr;
    int32_t FWidth = 0, FHeight = 0;
};
