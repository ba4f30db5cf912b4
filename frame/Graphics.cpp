/*
 * Wraps GDI drawing: pens, brushes and fonts hold a description and create their GDI object when
 * its handle is first asked for. A canvas selects them into its device context just before a
 * drawing call that needs them, and remembers what it replaced. A change to a tool notifies the
 * canvas, which puts the original object back so that the old one can be deleted, and the next
 * call selects the new one. A bitmap is a DIB section with its pixels in memory, reached either
 * directly through ScanLine or through a canvas on a memory DC. Because GDI refuses to delete a
 * selected object, much of the order here is about deselecting first.
 */
#include "Graphics.h"

#include "BitmapDC.h"

#include <cstdlib>
#include <cstring>

// System colours have the top bit set, which makes them negative, and carry their index in the low
// byte: 0xFF000005 becomes GetSysColor(5). Other values pass unchanged.
TColor ColorToRGB(TColor Color) { return Color < 0 ? static_cast<TColor>(GetSysColor(Color & 0xFF)) : Color; }

// ---- TGraphicsObject --------------------------------------------------------

TGraphicsObject::~TGraphicsObject() {
    if (FHandle) DeleteObject(FHandle);
}

// The order matters. FHandle is cleared first so that the next Handle call builds a new object,
// OnChange then lets a canvas deselect the old one, and the deletion comes last because GDI does
// not delete an object still selected.
void TGraphicsObject::Changed() {
    HGDIOBJ Old = FHandle;
    FHandle = nullptr;
    if (OnChange) OnChange(this);
    if (Old) DeleteObject(Old);
}

// ---- TPen -------------------------------------------------------------------

template <class T>
void TPen::SetPenField(T& Field, const T& Value) {
    // An adopted handle need not match the fields, so the first field set after SetHandle drops it
    // without comparing values. From then on the pen is built from its fields again.
    if (!FAdopted) return SetField(Field, Value);
    FAdopted = false;
    Field = Value;
    Changed();
}

void TPen::SetColor(TColor Value) { SetPenField(FColor, Value); }

void TPen::SetWidth(int32_t Value) { SetPenField(FWidth, Value); }

void TPen::SetStyle(TPenStyle Value) { SetPenField(FStyle, Value); }

// Takes ownership of Value. Changed runs first, so the previous pen is deselected and deleted
// before the new one is stored; the colour, width and style fields are left as they were.
void TPen::SetHandle(HPEN Value) {
    Changed();
    FHandle = Value;
    FAdopted = true;
}

HPEN TPen::Handle() {
    static constexpr int Styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_NULL, PS_INSIDEFRAME};
    // FStyle is the index into Styles, so the table must keep the order of TPenStyle. GDI draws
    // dashes and dots with these pens at a width of one or less; wider ones come out solid.
    if (!FHandle) FHandle = CreatePen(Styles[FStyle], FWidth, static_cast<COLORREF>(ColorToRGB(FColor)));
    return static_cast<HPEN>(FHandle);
}

// Copies the description and not the GDI handle, so two pens never delete the same object through
// an assignment.
void TPen::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TPen*>(Source);
    if (!Other) return TGraphicsObject::Assign(Source);
    FColor = Other->FColor;
    FWidth = Other->FWidth;
    FStyle = Other->FStyle;
    FAdopted = false;
    Changed();
}

// ---- TBrush -----------------------------------------------------------------

void TBrush::SetColor(TColor Value) {
    // A colour asks for a fill, even the colour the clear brush already had.
    if (FColor == Value && FStyle == bsSolid && !FHasPattern) return;
    FColor = Value;
    FStyle = bsSolid;
    FHasPattern = false;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    // A brush with a pattern goes on even when the style is equal, since setting a style is also
    // what removes the pattern.
    if (FStyle == Value && !FHasPattern) return;
    FStyle = Value;
    FHasPattern = false;
    Changed();
}

void TBrush::SetPattern(const TBrushPattern& Rows) {
    FPattern = Rows;
    FHasPattern = true;
    Changed();
}

HBRUSH TBrush::Handle() {
    if (FHandle) return static_cast<HBRUSH>(FHandle);
    if (FHasPattern) {
        // Monochrome rows are word aligned: one 16-bit word per row of 8 pixels.
        HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, FPattern.data());
        // The brush keeps its own copy of the bits, so the bitmap can go at once.
        FHandle = CreatePatternBrush(Pattern);
        DeleteObject(Pattern);
    } else {
        // The clear brush is a stock object; the later DeleteObject on it does no harm.
        FHandle = FStyle == bsClear ? GetStockObject(NULL_BRUSH)
                                    : CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FColor)));
    }
    return static_cast<HBRUSH>(FHandle);
}

void TBrush::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TBrush*>(Source);
    if (!Other) return TGraphicsObject::Assign(Source);
    FColor = Other->FColor;
    FStyle = Other->FStyle;
    FHasPattern = Other->FHasPattern;
    FPattern = Other->FPattern;
    Changed();
}

// ---- TFont ------------------------------------------------------------------

void TFont::SetName(const String& Value) {
    if (FName.Set(Value)) Changed();
}

void TFont::SetHeight(int32_t Value) { SetField(FHeight, Value); }

// A negative height is the height of the characters without internal leading. Size 9 at 96 pixels
// per inch is stored as -12, and -12 reads back as 9. A positive height therefore gives a negative
// size.
int32_t TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int32_t Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles Value) { SetField(FStyle, Value); }

void TFont::SetPitch(TFontPitch Value) { SetField(FPitch, Value); }

void TFont::SetColor(TColor Value) { SetField(FColor, Value); }

void TFont::SetCharset(Byte Value) { SetField(FCharset, Value); }

HFONT TFont::Handle() {
    if (!FHandle) {
        LOGFONTW LogFont = {};
        LogFont.lfHeight = FHeight;
        LogFont.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        LogFont.lfItalic = FStyle.Contains(fsItalic);
        LogFont.lfUnderline = FStyle.Contains(fsUnderline);
        LogFont.lfStrikeOut = FStyle.Contains(fsStrikeOut);
        LogFont.lfCharSet = FCharset;
        LogFont.lfQuality = DEFAULT_QUALITY;
        static constexpr BYTE Pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
        LogFont.lfPitchAndFamily = Pitches[FPitch];
        // The face name field has room for LF_FACESIZE characters including the terminator; a
        // longer name is cut at 31.
        lstrcpynW(LogFont.lfFaceName, FName.Get().c_str(), LF_FACESIZE);
        FHandle = CreateFontIndirectW(&LogFont);
    }
    return static_cast<HFONT>(FHandle);
}

// Heights are scaled between resolutions: -12 at 96 pixels per inch becomes -18 on a font at 144.
// This font's own FPixelsPerInch is kept.
void TFont::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TFont*>(Source);
    if (!Other) return TGraphicsObject::Assign(Source);
    FName = Other->FName;
    // The character size stays the same on a font of another resolution.
    FHeight = MulDiv(Other->FHeight, FPixelsPerInch, Other->FPixelsPerInch);
    FStyle = Other->FStyle;
    FPitch = Other->FPitch;
    FColor = Other->FColor;
    FCharset = Other->FCharset;
    Changed();
}

// ---- TCanvas ----------------------------------------------------------------

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
    // These handlers keep the device context from holding a tool that is about to be deleted.
    // Whoever replaces one of them must still have the canvas deselect that part.
    FFont->OnChange = [this](TObject*) { Deselect(cpFont); };
    FPen->OnChange = [this](TObject*) { Deselect(cpPen); };
    FBrush->OnChange = [this](TObject*) { Deselect(cpBrush); };
}

// Puts the original objects back while the font, pen and brush still exist, as the members are
// destroyed after this body.
TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle() {
    if (!FHandle) CreateHandle();
    return FHandle;
}

// Does not delete the old device context; that is left to its owner. The tools are deselected
// while FHandle still names the old context, and the remembered background mode is forgotten
// because it described that context.
void TCanvas::SetHandle(HDC Value) {
    if (FHandle == Value) return;
    DeselectAll();
    FHandle = Value;
    FBkModeStyle = std::nullopt;
}

// Puts back the object that the context held before the canvas selected its own. The part then
// counts as unselected, so the next RequiredState that asks for it selects the current tool.
void TCanvas::Deselect(TCanvasPart Part) {
    if (!FSelected.Contains(Part)) return;
    SelectObject(FHandle, FOriginal[Part]);
    FSelected.Exclude(Part);
}

void TCanvas::DeselectAll() {
    for (TCanvasPart Part : {cpFont, cpPen, cpBrush}) Deselect(Part);
}

// Every drawing method gets its device context here. Parts names the tools the call needs; those
// already selected are skipped, which is sound because a changed tool has been deselected by its
// OnChange. The handle is created on demand, and a canvas that still has none throws
// EInvalidOperation.
HDC TCanvas::RequiredState(TSet<TCanvasPart> Parts) {
    HDC DC = Handle();
    if (!DC) throw EInvalidOperation(L"Canvas does not allow drawing");
    if (Parts.Contains(cpFont) && !FSelected.Contains(cpFont)) {
        FOriginal[cpFont] = SelectObject(DC, FFont->Handle());
        // The text colour belongs to the context and not to the GDI font, so it is set along with
        // the font. A change of colour alone also deselects the font and so gets here again.
        SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
        FSelected.Include(cpFont);
    }
    if (Parts.Contains(cpPen) && !FSelected.Contains(cpPen)) {
        FOriginal[cpPen] = SelectObject(DC, FPen->Handle());
        FSelected.Include(cpPen);
    }
    if (Parts.Contains(cpBrush) && !FSelected.Contains(cpBrush)) {
        FOriginal[cpBrush] = SelectObject(DC, FBrush->Handle());
        // The background colour fills the gaps of dashed pens and the cells behind opaque text, so
        // it follows the brush.
        SetBkColor(DC, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
        // The mode is set when the brush's style differs from the one last applied. A mode that a
        // caller has set on the context thus survives a mere change of brush colour.
        if (FBkModeStyle != FBrush->Style()) {
            SetBkMode(DC, BrushBkMode());
            FBkModeStyle = FBrush->Style();
        }
        FSelected.Include(cpBrush);
    }
    return DC;
}

void TCanvas::FillRect(const TRect& R) {
    HDC DC = RequiredState({cpBrush});
    ::FillRect(DC, &R, FBrush->Handle());
}

void TCanvas::FrameRect(const TRect& R) {
    HDC DC = RequiredState({cpBrush});
    ::FrameRect(DC, &R, FBrush->Handle());
}

void TCanvas::Rectangle(const TRect& R) {
    HDC DC = RequiredState({cpPen, cpBrush});
    ::Rectangle(DC, R.left, R.top, R.right, R.bottom);
}

void TCanvas::RoundRect(const TRect& R, int32_t CX, int32_t CY) {
    ::RoundRect(RequiredState({cpPen, cpBrush}), R.left, R.top, R.right, R.bottom, CX, CY);
}

// No tool is needed to move, but the call still makes sure that there is a context.
void TCanvas::MoveTo(int32_t X, int32_t Y) { MoveToEx(RequiredState({}), X, Y, nullptr); }

// GDI leaves out the end point itself: a line from 0 to 10 colours pixels 0 to 9, and the next
// line starts at 10.
void TCanvas::LineTo(int32_t X, int32_t Y) { ::LineTo(RequiredState({cpPen}), X, Y); }

void TCanvas::Polyline(std::initializer_list<TPoint> Points) {
    ::Polyline(RequiredState({cpPen}), Points.begin(), static_cast<int>(Points.size()));
}

void TCanvas::Polygon(std::initializer_list<TPoint> Points) {
    ::Polygon(RequiredState({cpPen, cpBrush}), Points.begin(), static_cast<int>(Points.size()));
}

void TCanvas::Ellipse(const TRect& R) {
    HDC DC = RequiredState({cpPen, cpBrush});
    ::Ellipse(DC, R.left, R.top, R.right, R.bottom);
}

void TCanvas::Arc(const TRect& R, TPoint From, TPoint To) {
    ::Arc(RequiredState({cpPen}), R.left, R.top, R.right, R.bottom, From.x, From.y, To.x, To.y);
}

// The rectangle is drawn by XOR, so a second call with the same R removes it.
void TCanvas::DrawFocusRect(const TRect& R) { ::DrawFocusRect(RequiredState({cpBrush}), &R); }

int TCanvas::BrushBkMode() const { return FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE; }

void TCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
    HDC DC = RequiredState({cpFont, cpBrush});
    // RequiredState may have skipped the background mode, and a caller may have changed it, so
    // text sets the mode that fits the brush and then restores the one it found.
    const int CallersMode = SetBkMode(DC, BrushBkMode());
    ExtTextOutW(DC, X, Y, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
    SetBkMode(DC, CallersMode);
}

void TCanvas::TextRect(TRect& R, const String& Text, TTextFormat Format) {
    // Indexed by TTextFormats, so a new format value needs its flag at the same position.
    static constexpr UINT Flags[] = {DT_BOTTOM,     DT_CALCRECT, DT_CENTER,   DT_END_ELLIPSIS,
                                     DT_LEFT,       DT_NOCLIP,   DT_NOPREFIX, DT_RIGHT,
                                     DT_SINGLELINE, DT_TOP,      DT_VCENTER,  DT_WORDBREAK,
                                     DT_EXPANDTABS};
    UINT DrawFlags = 0;
    for (size_t I = 0; I < std::size(Flags); ++I)
        if (Format.Contains(static_cast<TTextFormats>(I))) DrawFlags |= Flags[I];
    HDC DC = RequiredState({cpFont, cpBrush});
    const int CallersMode = SetBkMode(DC, BrushBkMode());
    // With DT_CALCRECT nothing is drawn and R receives the measured size, which is why R is not
    // const.
    DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DrawFlags);
    SetBkMode(DC, CallersMode);
}

TSize TCanvas::TextExtent(const String& Text) {
    TSize Size = {};
    GetTextExtentPoint32W(RequiredState({cpFont}), Text.c_str(), static_cast<int>(Text.size()), &Size);
    return Size;
}

// Reads the size from Graphic, so it must not be null here, whereas StretchDraw accepts null and
// draws nothing.
void TCanvas::Draw(int32_t X, int32_t Y, TGraphic* Graphic) {
    StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (Graphic && !Graphic->Empty()) Graphic->Draw(this, R);
}

// ---- TBitmap ----------------------------------------------------------------

// A memory DC that holds the bitmap selected while it lives.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}
    // The base destructor would detach the context without deleting it, so it has to be released
    // here, while FOldBitmap still exists.
    ~TBitmapCanvas() override { FreeContext(); }

    // Undoes CreateHandle in reverse. SetHandle(nullptr) takes the font, pen and brush out of the
    // context, then the original bitmap goes back, and then the context can be deleted without
    // holding anything of ours. The canvas stays usable: its next Handle call makes a new context.
    void FreeContext() {
        HDC DC = FHandle;
        if (!DC) return;
        SetHandle(nullptr);
        SelectObject(DC, FOldBitmap);
        DeleteDC(DC);
    }

protected:
    void CreateHandle() override {
        HDC DC = CreateCompatibleDC(nullptr);
        // A bitmap can be selected into one context at a time, so code that needs FHandle in
        // another one must free this context first.
        FOldBitmap = SelectObject(DC, FBitmap->FHandle);
        SetHandle(DC);
    }

private:
    TBitmap* FBitmap;
    HGDIOBJ FOldBitmap = nullptr;
};

namespace {

int BitsOf(TPixelFormat Format) {
    // Indexed by TPixelFormat; the order must follow the enumeration.
    static constexpr int Bits[] = {32, 1, 4, 8, 16, 16, 24, 32};
    return Bits[Format];
}

size_t RowBytes(TPixelFormat Format, int32_t Width) {
    // Rows are padded to whole 32-bit words. Five pixels of 24 bits are 120 bits; (120 + 31) / 32
    // is 4 words, or 16 bytes.
    return (static_cast<size_t>(Width) * static_cast<size_t>(BitsOf(Format)) + 31) / 32 * 4;
}

struct TBitmapInfo256 {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[256];
};

// Palette entries as a colour table; N of them at most.
UINT PaletteColors(HPALETTE Palette, UINT N, RGBQUAD* Colors) {
    // Entries holds 256, so N must not exceed that. The red and blue fields trade places because
    // the two structures order them differently.
    PALETTEENTRY Entries[256];
    const UINT Count = GetPaletteEntries(Palette, 0, N, Entries);
    for (UINT I = 0; I < Count; ++I) Colors[I] = {Entries[I].peBlue, Entries[I].peGreen, Entries[I].peRed, 0};
    return Count;
}

HPALETTE PaletteOfColors(const RGBQUAD* Colors, UINT N) {
    // N may be 256 at most: a LOGPALETTE then takes 4 + 256 * 4 = 1028 bytes, and the buffer has
    // 40 + 1024.
    TBitmapInfo256 Buffer{};  // room for a LOGPALETTE of 256 entries
    auto* Palette = reinterpret_cast<LOGPALETTE*>(&Buffer);
    Palette->palVersion = 0x300;
    Palette->palNumEntries = static_cast<WORD>(N);
    for (UINT I = 0; I < N; ++I)
        Palette->palPalEntry[I] = {Colors[I].rgbRed, Colors[I].rgbGreen, Colors[I].rgbBlue, 0};
    return CreatePalette(Palette);
}

}  // namespace

TBitmap::~TBitmap() {
    FreeImage();
    if (FPalette) DeleteObject(FPalette);
}

// The canvas releases its context first, as the bitmap could not be deleted while selected there.
// Width, height, format and palette are kept, so callers reset what they need to.
void TBitmap::FreeImage() {
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    FBits = nullptr;
}

// Makes a DIB section of the current width and height in Format, without touching the current
// image. The caller owns the handle; Bits points to its pixels and stays valid as long as the
// handle does. Throws EOutOfResources if the system refuses.
HBITMAP TBitmap::CreateImage(TPixelFormat Format, void*& Bits) const {
    TBitmapInfo256 Info{};
    Info.Header.biSize = sizeof(Info.Header);
    Info.Header.biWidth = FWidth;
    Info.Header.biHeight = -FHeight;  // top-down rows
    Info.Header.biPlanes = 1;
    Info.Header.biBitCount = static_cast<WORD>(BitsOf(Format));
    Info.Header.biCompression = BI_RGB;
    // The 5-6-5 layout has to be spelled out in three masks where the colour table would be. Plain
    // BI_RGB with 16 bits means 5-5-5, which is what pf15bit uses.
    if (Format == pf16bit) {
        Info.Header.biCompression = BI_BITFIELDS;
        const DWORD Masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(Info.Colors, Masks, sizeof(Masks));
    } else if (BitsOf(Format) <= 8) {
        const UINT N = 1u << BitsOf(Format);
        Info.Header.biClrUsed = N;
        // The colour table comes from the bitmap's palette if it has one. Otherwise one bit means
        // black and white, entry 0 being left at zero, and deeper formats take the system's
        // default palette; entries beyond its end stay black.
        if (FPalette)
            PaletteColors(FPalette, N, Info.Colors);
        else if (Format == pf1bit)
            Info.Colors[1] = {255, 255, 255, 0};
        else
            PaletteColors(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), N, Info.Colors);
    }
    HBITMAP Handle =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&Info), DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!Handle) throw EOutOfResources(L"Out of system resources");
    return Handle;
}

void TBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
    // The same size with an image present keeps the pixels. Any other call discards them, and the
    // new image is not a copy of the old.
    if (AWidth == FWidth && AHeight == FHeight && FHandle) return;
    FreeImage();
    FWidth = AWidth;
    FHeight = AHeight;
    // An empty size is remembered but has no image, so FHandle and FBits stay null.
    if (AWidth <= 0 || AHeight <= 0) return;
    FHandle = CreateImage(FPixelFormat, FBits);
}

namespace {

[[noreturn]] void RaiseInvalidBitmap() { throw EInvalidGraphic(L"Bitmap image is not valid"); }

// The pixel format of a bitmap file's header; none for what TBitmap cannot hold.
std::optional<TPixelFormat> FormatOfHeader(const BITMAPINFOHEADER& Header) {
    if (Header.biCompression == BI_BITFIELDS && Header.biBitCount == 16) return pf16bit;
    if (Header.biCompression != BI_RGB) return std::nullopt;
    switch (Header.biBitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf15bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return std::nullopt;
    }
}

}  // namespace

void TBitmap::LoadFromStream(TStream* Stream) {
    // Offsets in the file count from its first byte, which need not be the start of the stream, so
    // Start is added to each position below.
    const int64_t Start = Stream->Position();
    BITMAPFILEHEADER File{};
    BITMAPINFOHEADER Header{};
    if (Stream->Read(&File, sizeof(File)) != sizeof(File) || File.bfType != 0x4D42 ||
        Stream->Read(&Header, sizeof(Header)) != sizeof(Header) || Header.biSize < sizeof(Header))
        RaiseInvalidBitmap();
    const std::optional<TPixelFormat> Format = FormatOfHeader(Header);
    // The height is widened before abs, since the lowest 32-bit value has no positive counterpart
    // in 32 bits. It becomes 0x80000000 and is refused by the next check.
    const int64_t Width = Header.biWidth, Height = std::abs(static_cast<int64_t>(Header.biHeight));
    // The width limit keeps a row's bit count at 32 bits per pixel within a signed 32-bit integer.
    if (!Format || Width <= 0 || Width > 0x7FFFFFFF / 32 || Height == 0 || Height > 0x7FFFFFFF) RaiseInvalidBitmap();
    const size_t LineBytes = RowBytes(*Format, static_cast<int32_t>(Width));
    // The pixel data must fit in what the stream holds after Start. This is tested before any
    // image is allocated, so a header cannot ask for more memory than its file can fill.
    if (static_cast<int64_t>(File.bfOffBits) + static_cast<int64_t>(LineBytes) * Height > Stream->Size() - Start)
        RaiseInvalidBitmap();
    // The colour table follows the header.
    RGBQUAD Colors[256]{};
    UINT ColorCount = 0;
    if (BitsOf(*Format) <= 8) {
        const UINT Most = 1u << BitsOf(*Format);
        // Zero means a full table, and a count too large for the format is cut to it: with 4 bits,
        // both 0 and 300 give 16.
        ColorCount = Header.biClrUsed == 0 || Header.biClrUsed > Most ? Most : Header.biClrUsed;
        Stream->SetPosition(Start + static_cast<int64_t>(sizeof(File)) + Header.biSize);
        Stream->ReadBuffer(Colors, static_cast<int64_t>(ColorCount * sizeof(RGBQUAD)));
    }
    // The old image is given up only now, after the header and colour table have been read. The
    // palette and format must be set before SetSize, because CreateImage builds the colour table
    // from them.
    FreeImage();
    FWidth = FHeight = 0;
    SetPalette(nullptr);
    if (ColorCount > 0) FPalette = PaletteOfColors(Colors, ColorCount);
    FPixelFormat = *Format;
    SetSize(static_cast<int32_t>(Width), static_cast<int32_t>(Height));
    // Rows are stored bottom up unless the height is negative.
    for (int64_t Row = 0; Row < Height; ++Row) {
        // Rows in memory run top down. With a height of 3, file rows 0, 1, 2 go to 2, 1, 0; a
        // height of -3 keeps their order.
        const int64_t Y = Header.biHeight > 0 ? Height - 1 - Row : Row;
        Stream->SetPosition(Start + File.bfOffBits + static_cast<int64_t>(LineBytes) * Row);
        Stream->ReadBuffer(static_cast<uint8_t*>(FBits) + LineBytes * static_cast<size_t>(Y),
                           static_cast<int64_t>(LineBytes));
    }
}

void* TBitmap::ScanLine(int32_t Row) const {
    if (!FBits || Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation(L"Scan line index out of range");
    // GDI batches its drawing, so pending calls must reach the pixels before they are read or
    // written directly.
    GdiFlush();
    return static_cast<uint8_t*>(FBits) + static_cast<size_t>(Row) * RowBytes(FPixelFormat, FWidth);
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

// Releases the memory DC but keeps the image and the canvas object, so another context can select
// the bitmap. The canvas makes a new DC when next used.
void TBitmap::Dormant() {
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) return;
    FPixelFormat = Value;
    // Without an image there is nothing to convert; the format applies to the next one made.
    if (!FHandle) return;
    void* Bits = nullptr;
    HBITMAP Converted = CreateImage(Value, Bits);
    // The canvas must let go of the old bitmap before another context can select it for the copy.
    // The block below ends the life of both contexts, so neither bitmap is still selected when the
    // old one is deleted.
    Dormant();
    {
        TBitmapDC From(FHandle), To(Converted);
        BitBlt(To.DC, 0, 0, FWidth, FHeight, From.DC, 0, 0, SRCCOPY);
    }
    DeleteObject(FHandle);
    FHandle = Converted;
    FBits = Bits;
}

HPALETTE TBitmap::Palette() {
    // Deeper formats have no colour table and return whatever palette was set. For the others a
    // palette is built from the image's table once and kept; the bitmap owns it, so callers must
    // not delete it.
    if (FPalette || !FHandle || BitsOf(FPixelFormat) > 8) return FPalette;
    RGBQUAD Colors[256];
    const UINT N = GetDIBColorTable(Canvas()->Handle(), 0, 256, Colors);
    if (N > 0) FPalette = PaletteOfColors(Colors, N);
    return FPalette;
}

// Stores a copy, so the caller keeps ownership of Value. If an indexed image exists, its colour
// table is replaced too, which recolours the pixels without changing their indexes. Null drops the
// palette and leaves the table alone.
void TBitmap::SetPalette(HPALETTE Value) {
    if (FPalette) DeleteObject(FPalette);
    FPalette = nullptr;
    if (!Value) return;
    RGBQUAD Colors[256];
    const UINT N = PaletteColors(Value, 256, Colors);
    FPalette = PaletteOfColors(Colors, N);
    if (FHandle && BitsOf(FPixelFormat) <= 8) SetDIBColorTable(Canvas()->Handle(), 0, N, Colors);
}

void TBitmap::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (!Source) {
        SetSize(0, 0);
        return;
    }
    auto* Other = dynamic_cast<TBitmap*>(Source);
    if (!Other) return TGraphic::Assign(Source);
    // With the image gone, SetPalette has no colour table to update, and SetSize cannot take its
    // shortcut for an equal size. Palette and format come before SetSize, as the new image is
    // built from them.
    FreeImage();
    FWidth = FHeight = 0;
    SetPalette(Other->FPalette);
    FPixelFormat = Other->FPixelFormat;
    SetSize(Other->FWidth, Other->FHeight);
    if (FHandle && Other->FHandle) {
        GdiFlush();
        // Both images now have the same format and size, hence the same row length, so one block
        // copy does it.
        std::memcpy(FBits, Other->FBits, RowBytes(FPixelFormat, FWidth) * static_cast<size_t>(FHeight));
        // A source without a palette may still have its own colour table, so that is copied
        // straight from image to image.
        if (BitsOf(FPixelFormat) <= 8 && !FPalette) {
            RGBQUAD Colors[256];
            const UINT N = GetDIBColorTable(Other->Canvas()->Handle(), 0, 256, Colors);
            SetDIBColorTable(Canvas()->Handle(), 0, N, Colors);
        }
    }
    FAlphaFormat = Other->FAlphaFormat;
    FTransparent = Other->FTransparent;
    FTransparentMode = Other->FTransparentMode;
    FTransparentColor = Other->FTransparentColor;
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    HDC DC = ACanvas->Handle();
    if (FAlphaFormat != afIgnored && FPixelFormat == pf32bit) {
        // Blending wants the colours multiplied by their opacity.
        TBitmap Premultiplied;
        const TBitmap* Source = this;
        // The multiplication is done on a copy, so the bitmap keeps its own colours. A blue of 200
        // with an opacity of 128 becomes 200 * 128 / 255 = 100. Any other alpha format that gets
        // here is blended as it stands.
        if (FAlphaFormat == afDefined) {
            Premultiplied.Assign(this);
            for (int32_t Y = 0; Y < FHeight; ++Y) {
                auto* Pixel = static_cast<uint8_t*>(Premultiplied.ScanLine(Y));
                for (int32_t X = 0; X < FWidth; ++X, Pixel += 4)
                    for (int K = 0; K < 3; ++K) Pixel[K] = static_cast<uint8_t>(Pixel[K] * Pixel[3] / 255);
            }
            Source = &Premultiplied;
        }
        TBitmapDC From(Source->FHandle);
        const BLENDFUNCTION Blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(DC, Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect), From.DC, 0, 0, FWidth, FHeight, Blend);
        return;
    }
    // This mode drops surplus rows and columns when shrinking instead of combining them. The
    // context belongs to the target canvas, so its own mode is restored afterwards.
    const int OldMode = SetStretchBltMode(DC, COLORONCOLOR);
    StretchBlt(DC, Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect), Canvas()->Handle(), 0, 0, FWidth, FHeight,
               ACanvas->CopyMode());
    SetStretchBltMode(DC, OldMode);
}

void TBitmap::DrawTransparent(TCanvas* ACanvas, const TRect& Rect) {
    if (Empty()) return;
    HDC Source = Canvas()->Handle();
    // Unless a fixed colour is set, the bottom left pixel decides which colour is left out.
    const COLORREF Key = FTransparentMode == tmFixed ? static_cast<COLORREF>(ColorToRGB(FTransparentColor))
                                                     : GetPixel(Source, 0, FHeight - 1);
    TransparentBlt(ACanvas->Handle(), Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect), Source, 0, 0, FWidth,
                   FHeight, Key);
}

// ---- TPicture ---------------------------------------------------------------

void TPicture::SetGraphic(std::unique_ptr<TGraphic> Value) { FGraphic = std::move(Value); }

// Copies bitmaps only: a source that is empty or holds another kind of graphic leaves this picture
// empty. The copy is drawn into a new bitmap, so the two pictures share no image.
void TPicture::Assign(TPersistent* Source) {
    if (!Source) return SetGraphic(nullptr);
    auto* Other = dynamic_cast<TPicture*>(Source);
    if (!Other) return TPersistent::Assign(Source);
    auto* Bitmap = dynamic_cast<TBitmap*>(Other->Graphic());
    if (!Bitmap || Bitmap->Empty()) return SetGraphic(nullptr);
    auto Copy = std::make_unique<TBitmap>(Bitmap->Width(), Bitmap->Height());
    BitBlt(Copy->Canvas()->Handle(), 0, 0, Bitmap->Width(), Bitmap->Height(), Bitmap->Canvas()->Handle(), 0, 0,
           SRCCOPY);
    Copy->SetTransparent(Bitmap->Transparent());
    if (Bitmap->TransparentMode() == tmFixed) Copy->SetTransparentColor(Bitmap->TransparentColor());
    SetGraphic(std::move(Copy));
}

// ---- TIcon ------------------------------------------------------------------

TIcon::~TIcon() { SetHandle(nullptr); }

// Takes ownership of Value and destroys the icon held before. Setting the same handle again must
// return early, or the icon being kept would be destroyed. The size stays zero if the system
// cannot describe the icon.
void TIcon::SetHandle(HICON Value) {
    if (Value == FHandle) return;
    if (FHandle) DestroyIcon(FHandle);
    FHandle = Value;
    FWidth = FHeight = 0;
    ICONINFO Info;
    if (!Value || !GetIconInfo(Value, &Info)) return;
    BITMAP Bits = {};
    // The colour bitmap gives the size when there is one. A monochrome 32 by 32 icon has just a
    // mask of 32 by 64, whose height is halved.
    GetObjectW(Info.hbmColor ? Info.hbmColor : Info.hbmMask, sizeof(Bits), &Bits);
    FWidth = Bits.bmWidth;
    // A monochrome icon's mask holds the AND and the XOR halves one above the other.
    FHeight = Info.hbmColor ? Bits.bmHeight : Bits.bmHeight / 2;
    // GetIconInfo makes new bitmaps for the caller, so both are deleted here to avoid a leak.
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
    DrawIconEx(ACanvas->Handle(), Rect.left, Rect.top, FHandle, RectWidth(Rect), RectHeight(Rect), 0, nullptr,
               DI_NORMAL);
}
