/*
 * Helpers for tree painting on a GDI device context. The blending path starts at AlphaBlendRect,
 * which checks the selected bitmaps, wraps them as TDib and hands one pixel at a time to
 * BlendPixel, with DibScanlineAddress turning rows counted from the top into memory addresses. The
 * text functions measure with whatever font is selected into the DC, so it must be selected before
 * the call. No state is kept between calls.
 */
#include "vtree/Utils.h"

#include <algorithm>
#include <vector>

#include "frame/ImgList.h"
#include "vtree/Types.h"

namespace {

const String Ellipsis = L"...";

int32_t TextWidth(HDC DC, const Char* Text, size_t Length) {
    SIZE Size{};
    GetTextExtentPoint32W(DC, Text, static_cast<int>(Length), &Size);
    return Size.cx;
}

// GetObjectW fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
// returns the smaller BITMAP size, so comparing sizes rejects bitmaps without directly addressable
// pixels.
bool SelectedDib(HDC DC, DIBSECTION& Dib) {
    HGDIOBJ Bitmap = GetCurrentObject(DC, OBJ_BITMAP);
    return Bitmap && GetObjectW(Bitmap, sizeof(Dib), &Dib) == sizeof(Dib);
}

// A 32-bit DIB and its size in pixels.
struct TDib {
    void* Bits;
    int32_t Width;
    int32_t Height;

    explicit TDib(HDC DC) { Bits = GetDcBitmapBits(DC, Width, Height); }
    int32_t Rows() const { return Height < 0 ? -Height : Height; }
    bool Contains(int32_t X, int32_t Y) const { return X >= 0 && Y >= 0 && X < Width && Y < Rows(); }
    // Does no range check; callers test Contains first.
    Byte* Pixel(int32_t X, int32_t Y) const { return DibScanlineAddress(Bits, Width, Height, Y) + X * 4; }
};

// The weighted byte, shifted by the bias around the middle grey and kept to
// a byte.
Byte BlendByte(uint16_t S, uint16_t D, uint16_t Alpha, int16_t Bias) {
    // Alpha runs from 0 (keeps D) to 256 (gives S). With S 200, D 100 and Alpha 128 the value is
    // (25600 + 12800) >> 8 = 150; a Bias of 10 then makes it 160.
    const int32_t Value = (S * Alpha + D * (256 - Alpha)) >> 8;
    const int32_t Shifted = std::clamp(Value - 128 + Bias, -32768, 32767) + 128;
    return static_cast<Byte>(std::clamp(Shifted, 0, 255));
}

void BlendPixel(const Byte* Source, Byte* Destination, TAlphaBlendMode Mode, int32_t ConstantAlpha, int32_t Bias) {
    if (Mode == abmColorFill) {
        // Bytes stand in the DIB's memory order: blue, green, red, then the fourth byte. That one
        // is blended towards 0, so at ConstantAlpha 128 a value of 255 drops to 127.
        const Byte Color[4] = {GetBValue(Bias), GetGValue(Bias), GetRValue(Bias), 0};
        for (int I = 0; I < 4; ++I)
            Destination[I] = static_cast<Byte>((Destination[I] * (256 - ConstantAlpha) + Color[I] * ConstantAlpha) >> 8);
        return;
    }
    uint16_t Alpha = static_cast<uint16_t>(ConstantAlpha);
    if (Mode == abmSourceAlpha) Alpha = Source[3];
    // The two weights multiply: source alpha 128 with ConstantAlpha 128 gives 64, a quarter of
    // 256.
    if (Mode == abmCombinedAlpha) Alpha = static_cast<uint16_t>((Source[3] * ConstantAlpha) >> 8);
    // The fourth byte is blended and biased like the colours. Only the low 16 bits of Bias count,
    // read as signed: 0xFFF6 is -10.
    for (int I = 0; I < 4; ++I)
        Destination[I] = BlendByte(Source[I], Destination[I], Alpha, static_cast<int16_t>(Bias & 0xFFFF));
}

// Access to the image list's protected drawing operation.
struct TImageListDrawing : TCustomImageList {
    // Naming DoDraw through the derived class satisfies the protected access check, while the
    // member pointer still applies to the base class; List therefore need not be a
    // TImageListDrawing.
    static void Draw(TCustomImageList* List, int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y, UINT Style,
                     bool Enabled) {
        (List->*(&TImageListDrawing::DoDraw))(Index, Canvas, X, Y, Style, Enabled);
    }
};

}  // namespace

TRect NormalizedRect(const TRect& R) {
    return {std::min(R.left, R.right), std::min(R.top, R.bottom), std::max(R.left, R.right),
            std::max(R.top, R.bottom)};
}

void ClipCanvasToRect(TCanvas* Canvas, const TRect& ClipRect, HRGN VisibleRegion) {
    HDC DC = Canvas->Handle();
    TRect R = ClipRect;
    // Clip regions are in device units, so the rectangle is converted, as two points, before it
    // becomes a region. VisibleRegion is combined unconverted and must already be in device units.
    LPtoDP(DC, reinterpret_cast<POINT*>(&R), 2);
    HRGN Region = CreateRectRgnIndirect(&R);
    if (VisibleRegion) CombineRgn(Region, Region, VisibleRegion, RGN_AND);
    // The DC takes a copy of the region, which is why it can be deleted right after.
    SelectClipRgn(DC, Region);
    DeleteObject(Region);
}

void MeasureTextRect(HDC DC, const String& Text, TRect& Bounds, UINT DrawFormat) {
    // Restarting from one pixel keeps an earlier size in Bounds from influencing the measurement.
    Bounds.right = Bounds.left + 1;
    Bounds.bottom = Bounds.top + 1;
    DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &Bounds, DrawFormat | DT_CALCRECT);
}

String EllipsizeToWidth(HDC DC, const String& S, int32_t Width, int32_t EllipsisWidth) {
    if (S.empty() || Width <= 0) return {};
    if (EllipsisWidth == 0) EllipsisWidth = TextWidth(DC, Ellipsis.c_str(), Ellipsis.size());
    size_t Low = 0;
    size_t High = S.size();
    // Binary search: Low characters are known to fit, or are zero, and more than High are known
    // not to. Mid rounds up so that Low = Mid always advances; with Low 3 and High 4, rounding
    // down would repeat 3 forever.
    while (Low < High) {
        const size_t Mid = (Low + High + 1) >> 1;
        if (EllipsisWidth + TextWidth(DC, S.c_str(), Mid) <= Width)
            Low = Mid;
        else
            High = Mid - 1;
    }
    if (Low == S.size()) return S;
    // Low may be 0 here, which leaves the ellipsis alone. An ellipsis exactly as wide as Width
    // gives an empty string.
    if (EllipsisWidth < Width) return S.substr(0, Low) + Ellipsis;
    return {};
}

String WrapTextToWidth(HDC DC, const String& S, const TRect& Bounds, bool RTL, UINT DrawFormat) {
    const String Text = Trim(S);
    if (Text.empty()) return {};
    const int32_t Width = Bounds.right - Bounds.left;
    auto Fits = [&](const String& Piece) {
        TRect R{};
        MeasureTextRect(DC, Piece, R, DrawFormat);
        return R.right <= Width;
    };
    // Words are taken from the back: left to right the first word is last.
    std::vector<String> Words;
    for (size_t Start = 0;;) {
        // Consecutive spaces yield empty words: "a", two spaces and "b" become "a", "" and "b".
        const size_t Space = Text.find(L' ', Start);
        Words.push_back(Text.substr(Start, Space == String::npos ? String::npos : Space - Start));
        if (Space == String::npos) break;
        Start = Space + 1;
    }
    // For RTL the order stays, so the last word of the text is taken first and starts the first
    // line.
    if (!RTL) std::reverse(Words.begin(), Words.end());

    String Result;
    while (!Words.empty()) {
        String Line;
        while (!Words.empty()) {
            String& Word = Words.back();
            const String Test = Line.empty() ? Word : Line + L' ' + Word;
            if (Fits(Test)) {
                Line = Line.empty() ? Word : RTL ? Word + L' ' + Line : Test;
                Words.pop_back();
                continue;
            }
            // The word that did not fit stays in Words and opens the next line.
            if (!Line.empty()) break;
            // A word wider than a line: its longest piece that fits, at least
            // one character; the rest is the next word.
            size_t Length = Word.size() > 1 ? Word.size() - 1 : Word.size();
            // If four characters of "abcdef" fit, left to right takes "abcd" and leaves "ef"; RTL
            // takes "cdef" and leaves "ab".
            auto Piece = [&](size_t N) { return RTL ? Word.substr(Word.size() - N) : Word.substr(0, N); };
            while (Length >= 2 && !Fits(Piece(Length))) --Length;
            // Taking at least one character of a non-empty word, even if too wide, guarantees that
            // the outer loop ends.
            if (Length < 2) Length = std::min<size_t>(1, Word.size());
            Line = Piece(Length);
            // Word refers to the last element of Words, so this puts the remainder back in the
            // queue.
            Word = RTL ? Word.substr(0, Word.size() - Length) : Word.substr(Length);
            if (Word.empty()) Words.pop_back();
            break;
        }
        Result += Line + L'\n';
    }
    // Drops the final line feed. Text is not empty here, so at least one line was added.
    Result.pop_back();
    return Result;
}

// Width and Height are written only when a DIB section is selected.
void* GetDcBitmapBits(HDC DC, int32_t& Width, int32_t& Height) {
    DIBSECTION Dib{};
    void* Result = nullptr;
    if (SelectedDib(DC, Dib)) {
        VTAssert(Dib.dsBm.bmPlanes * Dib.dsBm.bmBitsPixel == 32, L"Alpha blending error: bitmap must use 32 bpp.");
        Result = Dib.dsBm.bmBits;
        Width = Dib.dsBmih.biWidth;
        Height = Dib.dsBmih.biHeight;
    }
    VTAssert(Result, L"Alpha blending DC error: no bitmap available.");
    return Result;
}

Byte* DibScanlineAddress(void* Bits, int32_t Width, int32_t Height, int32_t Row) {
    // A positive Height means rows are stored bottom-up: with Height 10, Row 0 is at index 9.
    const int32_t Index = Height > 0 ? Height - Row - 1 : Row;
    // Rows of 32-bit pixels need no padding, so the stride is Width * 4. Widening Index first
    // keeps the product from overflowing 32 bits.
    return static_cast<Byte*>(Bits) + static_cast<intptr_t>(Index) * Width * 4;
}

void AlphaBlendRect(HDC Source, HDC Destination, const TRect& R, TPoint Target, TAlphaBlendMode Mode,
                    int32_t ConstantAlpha, int32_t Bias) {
    if (IsRectEmpty(&R)) return;
    DIBSECTION Dib;
    const bool NeedsSource = Mode != abmColorFill;
    // Must precede the TDib constructors, which would otherwise leave their sizes unset.
    if (!SelectedDib(Destination, Dib) || (NeedsSource && !SelectedDib(Source, Dib))) return;
    const TDib To(Destination);
    // For a colour fill, From merely copies To and is never read.
    const TDib From = NeedsSource ? TDib(Source) : To;
    for (int32_t Y = 0; Y < R.bottom - R.top; ++Y)
        for (int32_t X = 0; X < R.right - R.left; ++X) {
            const int32_t SourceX = R.left + X, SourceY = R.top + Y;
            const int32_t TargetX = Target.x + X, TargetY = Target.y + Y;
            // Clipping is per pixel: with R.left at -2, the first two columns are skipped and the
            // others keep their target positions.
            if (!To.Contains(TargetX, TargetY) || (NeedsSource && !From.Contains(SourceX, SourceY))) continue;
            BlendPixel(NeedsSource ? From.Pixel(SourceX, SourceY) : nullptr, To.Pixel(TargetX, TargetY), Mode,
                       ConstantAlpha, Bias);
        }
}

COLORREF ColorToRgbOrNone(TColor Color) {
    switch (Color) {
    case clNone:
        return CLR_NONE;
    case clDefault:
        return CLR_DEFAULT;
    }
    return static_cast<COLORREF>(ColorToRGB(Color));
}

void DrawImageListImage(TCustomImageList* ImageList, int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y, UINT Style,
                        bool Enabled) {
    TImageListDrawing::Draw(ImageList, Index, Canvas, X, Y, Style, Enabled);
}

bool CursorIsShowing() {
    CURSORINFO Info{};
    Info.cbSize = sizeof(Info);
    // A failed query counts as not showing.
    return GetCursorInfo(&Info) && Info.flags == CURSOR_SHOWING;
}

bool HighContrastActive() {
    HIGHCONTRASTW Contrast{};
    Contrast.cbSize = sizeof(Contrast);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(Contrast), &Contrast, 0) &&
           (Contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

TAlignment MirroredAlignment(TAlignment Alignment) {
    switch (Alignment) {
    case taLeftJustify:
        return taRightJustify;
    case taRightJustify:
        return taLeftJustify;
    case taCenter:
        break;
    }
    return taCenter;
}
