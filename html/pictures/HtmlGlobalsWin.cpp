/*
 * Gives the picture layer its GDI side. At start-up a static object works out the screen's class
 * and, on an 8-bit screen, makes the display palette, which it frees at exit. A ThtBitmap draws
 * under a TDrawingState, which selects its palette and stretch mode; the picture is then copied
 * plainly or through its mask, and the old palette goes back. MaskedStretchBlit uses a single
 * MaskBlt for equal sizes and a work bitmap with raster operations for scaled ones. Scope guards
 * hold what is selected into a DC, so the order of declarations decides the order of release.
 */
#include "html/pictures/HtmlGlobalsWin.h"

#include <memory>

#include "frame/SysUtils.h"
#include "html/input/StyleUn.h"

HPALETTE ScreenPalette = nullptr;

HPALETTE CreateScreenPalette(HDC ScreenDC, uint8_t ColorBits) {
    if (ColorBits != 8) return nullptr;
    // LOGPALETTE declares a single entry; More supplies the room for the other 255, so that the
    // two together hold the 256 announced below.
    struct {
        LOGPALETTE Header;
        PALETTEENTRY More[255];
    } Palette{};
    Palette.Header.palVersion = 0x300;
    Palette.Header.palNumEntries = 256;
    auto* Entries = Palette.Header.palPalEntry;
    // The system's colours are read first because LayOutDisplayPalette overwrites only entries 10
    // to 245; 0 to 9 and 246 to 255 go into the new palette as read here.
    GetSystemPaletteEntries(ScreenDC, 0, 256, Entries);
    ThtPaletteEntries Laid;
    for (size_t I = 0; I < Laid.size(); ++I)
        Laid[I] = {Entries[I].peRed, Entries[I].peGreen, Entries[I].peBlue, Entries[I].peFlags};
    LayOutDisplayPalette(Laid);
    for (size_t I = 0; I < Laid.size(); ++I)
        Entries[I] = {Laid[I].peRed, Laid[I].peGreen, Laid[I].peBlue, Laid[I].peFlags};
    return CreatePalette(&Palette.Header);
}

namespace {

// The unit's start-up and shutdown: the screen's class, its palette and
// the palette bit of colours.
struct TScreenColors {
    // The class comes first, since both the palette and the colour bit depend on it. One plane of
    // 32 bits gives class 24, with neither palette nor bit; one plane of 8 bits gives class 8,
    // with both.
    TScreenColors() {
        HDC DC = GetDC(nullptr);
        const auto Bits = static_cast<uint8_t>(GetDeviceCaps(DC, BITSPIXEL) * GetDeviceCaps(DC, PLANES));
        ScreenColorBits = ScreenColorBitsOf(Bits);
        ScreenPalette = CreateScreenPalette(DC, ScreenColorBits);
        SetPaletteRelativeFlag(PaletteRelativeBitOf(ScreenColorBits));
        ReleaseDC(nullptr, DC);
    }
    ~TScreenColors() {
        if (ScreenPalette) DeleteObject(ScreenPalette);
    }
} ScreenColors;

}  // namespace

void RaiseOutOfResources() { throw EOutOfResources(L"Out of system resources"); }

void RaiseLastGdiError() {
    // Read before another system call can replace it.
    const DWORD Error = GetLastError();
    wchar_t Buffer[256];
    // Without an error code, or without a text for it, control falls through to the general
    // exception, so the function raises on every path.
    if (Error != 0) {
        const DWORD Length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                            Error, 0x400, Buffer, 256, nullptr);
        if (Length > 0) throw EOutOfResources(String(Buffer, Length));
    }
    RaiseOutOfResources();
}

namespace {

// A DC's object selected for a scope and put back, also on failure.
class TSelected {
public:
    // The guard must end before Object is deleted, as GDI does not delete a bitmap that is still
    // selected into a DC.
    TSelected(HDC ADC, HGDIOBJ Object) : DC(ADC), Old(SelectObject(ADC, Object)) {}
    ~TSelected() { SelectObject(DC, Old); }
    TSelected(const TSelected&) = delete;
    TSelected& operator=(const TSelected&) = delete;
    HGDIOBJ Previous() const { return Old; }

private:
    HDC DC;
    HGDIOBJ Old;
};

struct TDeleteObject {
    void operator()(void* Object) const { DeleteObject(static_cast<HGDIOBJ>(Object)); }
};
using TGdiObject = std::unique_ptr<void, TDeleteObject>;

struct TDeleteDC {
    void operator()(HDC DC) const { DeleteDC(DC); }
};

// The destination kept where the mask is 1, the source copied where it is 0.
constexpr DWORD KeepDestWhereMaskIsWhite = 0xCCAA0029;

void SameSizeMaskBlt(HDC DestDC, int32_t DestX, int32_t DestY, int32_t Width, int32_t Height, HDC SrcDC,
                     int32_t SrcX, int32_t SrcY, HDC MaskDC, int32_t MaskX, int32_t MaskY) {
    // MaskBlt takes the mask as a bitmap: swap a stand-in into the mask DC
    // to get it out.
    TGdiObject Dummy(EnsureGdiHandle(CreateCompatibleBitmap(SrcDC, 1, 1)));
    // Declared after Dummy, so the mask is back in its DC before Dummy is deleted.
    TSelected Swap(MaskDC, Dummy.get());
    MaskBlt(DestDC, DestX, DestY, Width, Height, SrcDC, SrcX, SrcY, static_cast<HBITMAP>(Swap.Previous()), MaskX,
            MaskY, KeepDestWhereMaskIsWhite);
}

}  // namespace

void MaskedStretchBlit(HDC DestDC, int32_t DestX, int32_t DestY, int32_t DestWidth, int32_t DestHeight, HDC SrcDC,
                       int32_t SrcX, int32_t SrcY, int32_t SrcWidth, int32_t SrcHeight, HDC MaskDC, int32_t MaskX,
                       int32_t MaskY) {
    if (DestWidth == SrcWidth && DestHeight == SrcHeight)
        return SameSizeMaskBlt(DestDC, DestX, DestY, DestWidth, DestHeight, SrcDC, SrcX, SrcY, MaskDC, MaskX, MaskY);
    std::unique_ptr<HDC__, TDeleteDC> WorkDC(EnsureGdiHandle(CreateCompatibleDC(DestDC)));
    TGdiObject Work(EnsureGdiHandle(CreateCompatibleBitmap(SrcDC, SrcWidth, SrcHeight)));
    // Locals end in reverse order: the old palette goes back, the work bitmap leaves the DC, then
    // bitmap and DC are deleted.
    TSelected WorkBitmap(WorkDC.get(), Work.get());
    HPALETTE SourcePalette = static_cast<HPALETTE>(GetCurrentObject(SrcDC, OBJ_PAL));
    HPALETTE OldPalette = SelectPalette(WorkDC.get(), SourcePalette, TRUE);
    RealizePalette(WorkDC.get());
    struct TPaletteBack {
        HDC DC;
        HPALETTE Old;
        ~TPaletteBack() { SelectPalette(DC, Old, TRUE); }
    } PaletteBack{WorkDC.get(), OldPalette};
    // The source where the mask is black, black where it is white.
    BitBlt(WorkDC.get(), 0, 0, SrcWidth, SrcHeight, MaskDC, MaskX, MaskY, SRCCOPY);
    // SRCERASE is source AND NOT destination: a source pixel FF8040 over mask black (000000) stays
    // FF8040, over white (FFFFFF) it becomes 000000.
    BitBlt(WorkDC.get(), 0, 0, SrcWidth, SrcHeight, SrcDC, SrcX, SrcY, SRCERASE);
    // The destination cleared where the mask is black, then the source in.
    const COLORREF OldText = SetTextColor(DestDC, RGB(0, 0, 0));
    // A monochrome source copied to a colour DC takes the text colour for its 0 bits and the
    // background colour for its 1 bits. Black and white therefore make the AND below clear or keep
    // a pixel; other colours would tint it.
    const COLORREF OldBack = SetBkColor(DestDC, RGB(255, 255, 255));
    StretchBlt(DestDC, DestX, DestY, DestWidth, DestHeight, MaskDC, MaskX, MaskY, SrcWidth, SrcHeight, SRCAND);
    SetTextColor(DestDC, OldText);
    SetBkColor(DestDC, OldBack);
    // XOR puts the source in: a cleared pixel gives 0 XOR FF8040 = FF8040, and a kept one meets 0
    // and does not change. Both stretches use the same sizes, so the hole and its filling line up.
    StretchBlt(DestDC, DestX, DestY, DestWidth, DestHeight, WorkDC.get(), 0, 0, SrcWidth, SrcHeight, SRCINVERT);
}

// ---- ThtBitmap ---------------------------------------------------------------------

void ThtBitmap::CreateMask() {
    // The mask is itself a ThtBitmap, but made without a mask of its own, so this does not
    // recurse. It gets the size the picture has at this moment.
    FMask = std::make_unique<ThtBitmap>();
    FMask->SetPixelFormat(pf1bit);
    FMask->SetTransparentColor(clNone);
    FMask->SetSize(Width(), Height());
}

// Turning the mask on keeps one that SetBitmapMask stored while it was not in use; turning it off
// loses the mask's contents.
void ThtBitmap::SetWithTransparentMask(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    if (!Value)
        FMask.reset();
    else if (!FMask)
        CreateMask();
}

void ThtBitmap::SetBitmapMask(TBitmap* Value) {
    // FTransparent stays as it was, which is why the drawing methods test both the flag and the
    // mask.
    if (!Value) {
        FMask.reset();
        return;
    }
    if (!FMask) CreateMask();
    FMask->Assign(Value);
}

void ThtBitmap::Assign(TPersistent* Source) {
    TBitmap::Assign(Source);
    // A source of another class leaves this bitmap's mask and flag alone. The test for this keeps
    // the mask from being assigned to itself.
    if (auto* Other = dynamic_cast<ThtBitmap*>(Source); Other && Other != this) {
        FTransparent = Other->FTransparent;
        SetBitmapMask(Other->FMask.get());
    }
}

// The bitmap's palette in the canvas and the stretch mode for its format,
// for one drawing; the palette goes back however the drawing ends.
class ThtBitmap::TDrawingState {
public:
    TDrawingState(ThtBitmap& Bitmap, TCanvas* Canvas) : DC(Canvas->Handle()) {
        if (HPALETTE Palette = Bitmap.Palette()) {
            OldPalette = SelectPalette(DC, Palette, TRUE);
            RealizePalette(DC);
        }
        const int DeviceBits = GetDeviceCaps(DC, BITSPIXEL) * GetDeviceCaps(DC, PLANES);
        const TPixelFormat Format = Bitmap.PixelFormat();
        // HALFTONE blends the colours a display of 8 bits or fewer cannot show. Windows requires
        // the brush origin to be set again after choosing this mode, hence the saved Origin.
        if (DeviceBits <= 8 && (Format == pf15bit || Format == pf16bit || Format == pf24bit)) {
            POINT Origin;
            GetBrushOrgEx(DC, &Origin);
            SetStretchBltMode(DC, HALFTONE);
            SetBrushOrgEx(DC, Origin.x, Origin.y, nullptr);
        } else if (!Bitmap.Monochrome()) {
            SetStretchBltMode(DC, COLORONCOLOR);
        }
    }
    ~TDrawingState() {
        if (OldPalette) SelectPalette(DC, OldPalette, TRUE);
    }
    TDrawingState(const TDrawingState&) = delete;
    TDrawingState& operator=(const TDrawingState&) = delete;

private:
    HDC DC;
    HPALETTE OldPalette = nullptr;
};

void ThtBitmap::Draw(TCanvas* ACanvas, const TRect& DestRect) {
    TDrawingState State(*this, ACanvas);
    HDC DC = ACanvas->Handle();
    // A mask in use takes precedence over alpha, and alpha over the plain copy; only the plain
    // copy follows the canvas's CopyMode.
    if (FTransparent && FMask) {
        if (TransparentMode() == tmFixed)
            DrawTransparent(ACanvas, DestRect);
        else
            MaskedStretchBlit(DC, DestRect.left, DestRect.top, RectWidth(DestRect), RectHeight(DestRect),
                              Canvas()->Handle(), 0, 0, Width(), Height(), FMask->Canvas()->Handle(), 0, 0);
    } else if (AlphaFormat() == afDefined) {
        TBitmap::Draw(ACanvas, DestRect);
    } else {
        StretchBlt(DC, DestRect.left, DestRect.top, RectWidth(DestRect), RectHeight(DestRect), Canvas()->Handle(), 0,
                   0, Width(), Height(), ACanvas->CopyMode());
    }
}

// The mask lies pixel for pixel over the picture, so SrcRect's corner serves both: a cut starting
// at 40 reads the mask from 40 as well.
void ThtBitmap::StretchDraw(TCanvas* ACanvas, const TRect& DestRect, const TRect& SrcRect) {
    TDrawingState State(*this, ACanvas);
    HDC DC = ACanvas->Handle();
    if (FTransparent && FMask)
        MaskedStretchBlit(DC, DestRect.left, DestRect.top, RectWidth(DestRect), RectHeight(DestRect),
                          Canvas()->Handle(), SrcRect.left, SrcRect.top, RectWidth(SrcRect), RectHeight(SrcRect),
                          FMask->Canvas()->Handle(), SrcRect.left, SrcRect.top);
    else if (AlphaFormat() != afDefined)
        StretchBlt(DC, DestRect.left, DestRect.top, RectWidth(DestRect), RectHeight(DestRect), Canvas()->Handle(),
                   SrcRect.left, SrcRect.top, RectWidth(SrcRect), RectHeight(SrcRect), ACanvas->CopyMode());
}

void CanvasTextRect(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y, const String& Text) {
    HDC DC = Canvas->TextHandle();
    UINT Options = static_cast<UINT>(Canvas->TextFlags()) | ETO_CLIPPED;
    // ETO_OPAQUE fills all of ARect with the background colour, not only the space behind the
    // letters.
    if (Canvas->Brush()->Style() != bsClear) Options |= ETO_OPAQUE;
    const RECT Clip = ARect;
    ExtTextOutW(DC, X, Y, Options, &Clip, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
}
