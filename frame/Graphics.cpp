#include "Graphics.h"

TColor ColorToRGB(TColor Color) { return Color < 0 ? static_cast<TColor>(GetSysColor(Color & 0xFF)) : Color; }

TColor StringToColor(const String& S) {
    // Made once: comparing against literals would build a string per name.
    static const struct {
        TColor Color;
        String Name;
    } Names[] = {{clBlack, L"clBlack"},
                 {clMaroon, L"clMaroon"},
                 {clGreen, L"clGreen"},
                 {clNavy, L"clNavy"},
                 {clGray, L"clGray"},
                 {clSilver, L"clSilver"},
                 {clRed, L"clRed"},
                 {clLime, L"clLime"},
                 {clYellow, L"clYellow"},
                 {clBlue, L"clBlue"},
                 {clWhite, L"clWhite"},
                 {clWindow, L"clWindow"},
                 {clWindowText, L"clWindowText"},
                 {clBtnFace, L"clBtnFace"},
                 {clBtnShadow, L"clBtnShadow"},
                 {clBtnHighlight, L"clBtnHighlight"},
                 {clBtnText, L"clBtnText"},
                 {clHighlight, L"clHighlight"},
                 {clHighlightText, L"clHighlightText"},
                 {clGrayText, L"clGrayText"},
                 {clInfoBk, L"clInfoBk"},
                 {clNone, L"clNone"},
                 {clDefault, L"clDefault"}};
    for (const auto& Entry : Names)
        if (SameText(S, Entry.Name)) return Entry.Color;
    return StrToInt(S);
}

// ---- TGraphicsObject --------------------------------------------------------

TGraphicsObject::~TGraphicsObject() {
    if (FHandle) DeleteObject(FHandle);
}

void TGraphicsObject::Changed() {
    HGDIOBJ Old = FHandle;
    FHandle = nullptr;
    if (OnChange) OnChange(this);
    if (Old) DeleteObject(Old);
}

// ---- TPen -------------------------------------------------------------------

template <class T>
void TPen::SetPenField(T& Field, const T& Value) {
    if (!FAdopted) return SetField(Field, Value);
    FAdopted = false;
    Field = Value;
    Changed();
}

void TPen::SetColor(TColor Value) { SetPenField(FColor, Value); }

void TPen::SetWidth(int32_t Value) { SetPenField(FWidth, Value); }

void TPen::SetStyle(TPenStyle Value) { SetPenField(FStyle, Value); }

void TPen::SetHandle(HPEN Value) {
    Changed();
    FHandle = Value;
    FAdopted = true;
}

HPEN TPen::Handle() {
    static constexpr int Styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_NULL};
    if (!FHandle) FHandle = CreatePen(Styles[FStyle], FWidth, static_cast<COLORREF>(ColorToRGB(FColor)));
    return static_cast<HPEN>(FHandle);
}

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
        FHandle = CreatePatternBrush(Pattern);
        DeleteObject(Pattern);
    } else {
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

void TFont::SetName(const String& Value) { SetField(FName, Value); }

void TFont::SetHeight(int32_t Value) { SetField(FHeight, Value); }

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
        lstrcpynW(LogFont.lfFaceName, FName.c_str(), LF_FACESIZE);
        FHandle = CreateFontIndirectW(&LogFont);
    }
    return static_cast<HFONT>(FHandle);
}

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
    FFont->OnChange = [this](TObject*) { Deselect(cpFont); };
    FPen->OnChange = [this](TObject*) { Deselect(cpPen); };
    FBrush->OnChange = [this](TObject*) { Deselect(cpBrush); };
}

TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle() {
    if (!FHandle) CreateHandle();
    return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
    if (FHandle == Value) return;
    DeselectAll();
    FHandle = Value;
    FBkModeStyle = std::nullopt;
}

void TCanvas::Deselect(TCanvasPart Part) {
    if (!FSelected.Contains(Part)) return;
    SelectObject(FHandle, FOriginal[Part]);
    FSelected.Exclude(Part);
}

void TCanvas::DeselectAll() {
    for (TCanvasPart Part : {cpFont, cpPen, cpBrush}) Deselect(Part);
}

HDC TCanvas::RequiredState(TSet<TCanvasPart> Parts) {
    HDC DC = Handle();
    if (!DC) throw EInvalidOperation(L"Canvas does not allow drawing");
    if (Parts.Contains(cpFont) && !FSelected.Contains(cpFont)) {
        FOriginal[cpFont] = SelectObject(DC, FFont->Handle());
        SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
        FSelected.Include(cpFont);
    }
    if (Parts.Contains(cpPen) && !FSelected.Contains(cpPen)) {
        FOriginal[cpPen] = SelectObject(DC, FPen->Handle());
        FSelected.Include(cpPen);
    }
    if (Parts.Contains(cpBrush) && !FSelected.Contains(cpBrush)) {
        FOriginal[cpBrush] = SelectObject(DC, FBrush->Handle());
        SetBkColor(DC, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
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

void TCanvas::MoveTo(int32_t X, int32_t Y) { MoveToEx(RequiredState({}), X, Y, nullptr); }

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

void TCanvas::DrawFocusRect(const TRect& R) { ::DrawFocusRect(RequiredState({cpBrush}), &R); }

int TCanvas::BrushBkMode() const { return FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE; }

void TCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
    HDC DC = RequiredState({cpFont, cpBrush});
    const int CallersMode = SetBkMode(DC, BrushBkMode());
    ExtTextOutW(DC, X, Y, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
    SetBkMode(DC, CallersMode);
}

void TCanvas::TextRect(TRect& R, const String& Text, TTextFormat Format) {
    static constexpr UINT Flags[] = {DT_BOTTOM,     DT_CALCRECT, DT_CENTER,   DT_END_ELLIPSIS,
                                     DT_LEFT,       DT_NOCLIP,   DT_NOPREFIX, DT_RIGHT,
                                     DT_SINGLELINE, DT_TOP,      DT_VCENTER,  DT_WORDBREAK,
                                     DT_EXPANDTABS};
    UINT DrawFlags = 0;
    for (size_t I = 0; I < std::size(Flags); ++I)
        if (Format.Contains(static_cast<TTextFormats>(I))) DrawFlags |= Flags[I];
    HDC DC = RequiredState({cpFont, cpBrush});
    const int CallersMode = SetBkMode(DC, BrushBkMode());
    DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DrawFlags);
    SetBkMode(DC, CallersMode);
}

TSize TCanvas::TextExtent(const String& Text) {
    TSize Size = {};
    GetTextExtentPoint32W(RequiredState({cpFont}), Text.c_str(), static_cast<int>(Text.size()), &Size);
    return Size;
}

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
    ~TBitmapCanvas() override { FreeContext(); }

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
        FOldBitmap = SelectObject(DC, FBitmap->FHandle);
        SetHandle(DC);
    }

private:
    TBitmap* FBitmap;
    HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::~TBitmap() { FreeImage(); }

void TBitmap::FreeImage() {
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    FBits = nullptr;
}

void TBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
    if (AWidth == FWidth && AHeight == FHeight && FHandle) return;
    FreeImage();
    FWidth = AWidth;
    FHeight = AHeight;
    if (AWidth <= 0 || AHeight <= 0) return;
    BITMAPINFO Info = {};
    Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
    Info.bmiHeader.biWidth = AWidth;
    Info.bmiHeader.biHeight = -AHeight;  // top-down rows
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    FHandle = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &FBits, nullptr, 0);
    if (!FHandle) throw EOutOfResources(L"Out of system resources");
}

void* TBitmap::ScanLine(int32_t Row) const {
    if (!FBits || Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation(L"Scan line index out of range");
    return static_cast<uint32_t*>(FBits) + static_cast<size_t>(Row) * static_cast<size_t>(FWidth);
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

void TBitmap::Dormant() {
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    HDC DC = ACanvas->Handle();
    const int OldMode = SetStretchBltMode(DC, COLORONCOLOR);
    StretchBlt(DC, Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect), Canvas()->Handle(), 0, 0, FWidth, FHeight,
               SRCCOPY);
    SetStretchBltMode(DC, OldMode);
}

// ---- TPicture ---------------------------------------------------------------

void TPicture::SetGraphic(std::unique_ptr<TGraphic> Value) { FGraphic = std::move(Value); }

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

void TIcon::SetHandle(HICON Value) {
    if (Value == FHandle) return;
    if (FHandle) DestroyIcon(FHandle);
    FHandle = Value;
    FWidth = FHeight = 0;
    ICONINFO Info;
    if (!Value || !GetIconInfo(Value, &Info)) return;
    BITMAP Bits = {};
    GetObjectW(Info.hbmColor ? Info.hbmColor : Info.hbmMask, sizeof(Bits), &Bits);
    FWidth = Bits.bmWidth;
    // A monochrome icon's mask holds the AND and the XOR halves one above the other.
    FHeight = Info.hbmColor ? Bits.bmHeight : Bits.bmHeight / 2;
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
    DrawIconEx(ACanvas->Handle(), Rect.left, Rect.top, FHandle, RectWidth(Rect), RectHeight(Rect), 0, nullptr,
               DI_NORMAL);
}
