// Drawing helpers of the skinned painters: DPI and platform tests, the parent
// background, colour arithmetic, centring, canvas primitives and line glyphs.
#include "skins/Skins.h"

#include <algorithm>

#include "frame/Forms.h"

// ---- Platform and DPI -------------------------------------------------------------

int32_t ScaleByPPI(int32_t Value, int32_t PPI) { return MulDiv(Value, PPI > 0 ? PPI : 96, 96); }

namespace {

// The major version of Windows NT, 0 on other platforms. The program's
// manifest names every Windows it supports, so the answer is not capped.
DWORD NTMajorVersion() {
    static const DWORD Major = [] {
        OSVERSIONINFOW Info = {};
        // GetVersionExW fails unless the size field is filled in first. A failed call counts like
        // another platform and gives 0, so both version tests below then answer false.
        Info.dwOSVersionInfoSize = sizeof(Info);
        return GetVersionExW(&Info) && Info.dwPlatformId == VER_PLATFORM_WIN32_NT ? Info.dwMajorVersion : 0;
    }();
    return Major;
}

}  // namespace

bool IsWindowsVistaOrLater() { return NTMajorVersion() >= 6; }

bool IsWindows10OrLater() { return NTMajorVersion() >= 10; }

TCustomStyleServices* ControlStyleServices(TControl*) {
    // Controls carry no style of their own: each paints with the program's.
    return StyleServices();
}

bool PaintsOnGlass(TControl* Control) {
    // The nearest double-buffered ancestor decides: a form there gives true, another kind of
    // control gives false. With no such ancestor the csGlassPaint flag alone settles it. The
    // search starts at the parent, so the control's own double buffering plays no part.
    if (!Control->ControlState().Contains(csGlassPaint)) return false;
    for (TWinControl* Ancestor = Control->Parent(); Ancestor; Ancestor = Ancestor->Parent())
        if (Ancestor->DoubleBuffered()) return dynamic_cast<TCustomForm*>(Ancestor) != nullptr;
    return true;
}

// Without a parent the rectangle gets plain button face; under an unbuffered parent with styles
// on, the theme draws it; otherwise the parent is asked to erase. A parent that has no window
// handle yet leaves DC as it was.
void DrawParentBackground(TWinControl* Control, HDC DC, const TRect& ARect) {
    TWinControl* Parent = Control->Parent();
    if (!Parent) {
        HBRUSH Brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(clBtnFace)));
        FillRect(DC, &ARect, Brush);
        DeleteObject(Brush);
    } else if (!Parent->HandleAllocated()) {
        return;
    } else if (!Parent->DoubleBuffered() && StyleServices()->Enabled()) {
        ControlStyleServices(Control)->DrawParentBackground(Control->Handle(), DC, ARect);
    } else {
        PerformEraseBackground(Control, DC);
    }
}

// ---- Colours ----------------------------------------------------------------------

void ColorToChannels(TColor Color, int32_t& R, int32_t& G, int32_t& B) {
    const TColor RGBColor = ColorToRGB(Color);
    R = GetRValue(RGBColor);
    G = GetGValue(RGBColor);
    B = GetBValue(RGBColor);
}

// Clamping lets callers pass sums beyond a byte: BrightenColor on a red of 250 with an Amount of
// 20 asks for 270 and gets 255, and a negative Amount stops at 0 instead of wrapping round.
TColor ChannelsToColor(int32_t R, int32_t G, int32_t B) {
    return static_cast<TColor>(RGB(std::clamp(R, 0, 255), std::clamp(G, 0, 255), std::clamp(B, 0, 255)));
}

TColor BrightenColor(TColor Color, int32_t Amount) {
    int32_t R, G, B;
    ColorToChannels(Color, R, G, B);
    return ChannelsToColor(R + Amount, G + Amount, B + Amount);
}

// Weight is the share of Color1, in percent below 100 and in thousandths from 100 up, so 50 and
// 500 both mean a half and 100 means a tenth. Adding D / 2 rounds to nearest: channels 200 and 101
// at weight 50 give (10000 + 5050 + 50) / 100 = 151.
TColor MixColors(TColor Color1, TColor Color2, int32_t Weight) {
    const int32_t D = Weight < 100 ? 100 : 1000;
    int32_t C1[3], C2[3];
    ColorToChannels(Color1, C1[0], C1[1], C1[2]);
    ColorToChannels(Color2, C2[0], C2[1], C2[2]);
    auto Mix = [&](int I) { return (C1[I] * Weight + C2[I] * (D - Weight) + D / 2) / D; };
    return ChannelsToColor(Mix(0), Mix(1), Mix(2));
}

// ---- Rectangles -------------------------------------------------------------------

TRect CenterRect(const TRect& ARect, int32_t W, int32_t H) {
    // A box of 13 in a span from 0 to 20 starts at 7 / 2 = 3 and ends at 16. A size larger than
    // ARect is not cut down, so the result then reaches outside it.
    const int32_t Left = (ARect.left + ARect.right - W) / 2;
    const int32_t Top = (ARect.top + ARect.bottom - H) / 2;
    return Rect(Left, Top, Left + W, Top + H);
}

TRect CenterRectHorizontally(const TRect& ARect, int32_t W) {
    const int32_t Left = ARect.left + (ARect.right - ARect.left - W) / 2;
    return Rect(Left, ARect.top, Left + W, ARect.bottom);
}

TRect CenterRectVertically(const TRect& ARect, int32_t H) {
    const int32_t Top = ARect.top + (ARect.bottom - ARect.top - H) / 2;
    return Rect(ARect.left, Top, ARect.right, Top + H);
}

// ---- Canvas primitives ------------------------------------------------------------

void DrawColoredRect(TCanvas* ACanvas, const TRect& ARect, TColor FillColor, TColor BorderColor) {
    // A fill of clNone drops the whole figure, border included. A border of clNone drops only the
    // outline, and the fill then runs to the edges.
    if (FillColor == clNone) return;
    TSavedCanvasColors Saved(ACanvas);
    ACanvas->Brush()->SetColor(FillColor);
    ACanvas->Pen()->SetColor(BorderColor);
    if (BorderColor == clNone)
        ACanvas->FillRect(ARect);
    else
        ACanvas->Rectangle(ARect);
}

void DrawColoredLine(TCanvas* ACanvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color) {
    if (Color == clNone) return;
    TSavedCanvasColors Saved(ACanvas);
    ACanvas->Pen()->SetColor(Color);
    ACanvas->MoveTo(X1, Y1);
    ACanvas->LineTo(X2, Y2);
}

void DrawFocusRectangle(TCanvas* ACanvas, const TRect& ARect) {
    if (IsRectEmpty(&ARect)) return;
    // Straight to the DC: selecting the canvas brush would set the
    // background colour to the brush's.
    HDC DC = ACanvas->Handle();
    // DrawFocusRect combines a dotted pattern with the picture by XOR and colours it from the DC.
    // With black and white set, white dots invert the pixel and black ones leave it alone,
    // whatever colours the canvas had.
    const COLORREF OldText = SetTextColor(DC, RGB(0, 0, 0));
    const COLORREF OldBack = SetBkColor(DC, RGB(255, 255, 255));
    DrawFocusRect(DC, &ARect);
    SetTextColor(DC, OldText);
    SetBkColor(DC, OldBack);
}

void DrawRoundedBlock(TCanvas* ACanvas, const TRect& ARect) {
    if (IsRectEmpty(&ARect)) return;
    const auto [L, T, R, B] = ARect;
    for (const TRect& Part : {Rect(L + 1, T, R - 1, T + 2), Rect(L + 1, B - 2, R - 1, B), Rect(L, T + 1, R, T + 3),
                              Rect(L, B - 3, R, B - 1), Rect(L + 1, T + 4, R - 1, B - 4)})
        ACanvas->Rectangle(Part);
}

// The arrow starts at X, Y and reaches Size along its axis and Size to both sides. With X = Y = 10
// and Size 3, the plain vertical arrow has its base from x 7 to 13 at y 10 and its tip at y 13;
// reversed, the tip is at y 10 and the base at y 13.
void DrawArrow(TCanvas* ACanvas, int32_t X, int32_t Y, TColor Color, bool Vertical, bool Reversed, int32_t Size) {
    TSavedCanvasColors Saved(ACanvas);
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetColor(Color);
    ACanvas->Brush()->SetColor(Color);
    if (Vertical && !Reversed)
        ACanvas->Polygon({{X - Size, Y}, {X + Size, Y}, {X, Y + Size}});
    else if (Vertical)
        ACanvas->Polygon({{X, Y}, {X - Size, Y + Size}, {X + Size, Y + Size}});
    else if (!Reversed)
        ACanvas->Polygon({{X, Y - Size}, {X, Y + Size}, {X + Size, Y}});
    else
        ACanvas->Polygon({{X, Y}, {X + Size, Y + Size}, {X + Size, Y - Size}});
}

void DrawGripDots(TCanvas* ACanvas, const TRect& ARect, TColor DotColor, TColor ShadowColor, int32_t DPI) {
    const int32_t S4 = ScaleByPPI(4, DPI), S2 = ScaleByPPI(2, DPI), S1 = ScaleByPPI(1, DPI);
    const int32_t Columns = std::max(RectWidth(ARect) / S4, 1);
    const int32_t Rows = std::max(RectHeight(ARect) / S4, 1);
    TSavedCanvasColors Saved(ACanvas);
    for (int32_t I = 0; I < Rows; ++I)
        for (int32_t J = 0; J < Columns; ++J) {
            // The shadow lies one scaled pixel down and right of the dot and is painted first, so
            // that the dot covers the corner they share. At 96 DPI both are 2 by 2 and overlap in
            // one pixel.
            const TRect Shadow = Bounds(ARect.left + S4 * J + S1, ARect.top + S4 * I + S1, S2, S2);
            ACanvas->Brush()->SetColor(ShadowColor);
            ACanvas->FillRect(Shadow);
            ACanvas->Brush()->SetColor(DotColor);
            ACanvas->FillRect(Bounds(Shadow.left - S1, Shadow.top - S1, S2, S2));
        }
}

void ConstantAlphaBlit(HDC SrcDC, HDC DstDC, const TRect& SrcRect, const TRect& DstRect, Byte Alpha,
                       bool PerPixelAlpha) {
    // Alpha fades the whole source, and 255 leaves it as it is. With PerPixelAlpha the source's
    // own alpha counts too, and AlphaBlend then expects colours already multiplied by it.
    const BLENDFUNCTION Blend = {AC_SRC_OVER, 0, Alpha, static_cast<BYTE>(PerPixelAlpha ? AC_SRC_ALPHA : 0)};
    AlphaBlend(DstDC, DstRect.left, DstRect.top, RectWidth(DstRect), RectHeight(DstRect), SrcDC, SrcRect.left,
               SrcRect.top, RectWidth(SrcRect), RectHeight(SrcRect), Blend);
}

// ---- Glyph painter ------------------------------------------------------------------

namespace {

// The box side at 96 DPI and the round pen ends of each glyph kind; kinds
// past the table draw nothing.
constexpr struct {
    // The glyph kind is the index into this table, so its rows must follow the values of the sg
    // constants.
    int32_t Side;
    bool Round;
} GlyphPens[] = {{7, true},  {8, false}, {8, false}, {9, false}, {6, true},
                 {8, false}, {8, false}, {7, false}, {7, false}, {7, true}};

void DrawGlyphLines(TCanvas* C, const TRect& Box, Byte Kind, TColor Color, int32_t DPI) {
    auto S = [DPI](int32_t N) { return ScaleByPPI(N, DPI); };
    const auto [L, T, R, Bt] = Box;
    switch (Kind) {
    case sgClose:
        C->Polyline({{L, T + 1}, {R - 1, Bt}});
        C->Polyline({{L, T}, {R, Bt}});
        C->Polyline({{L + 1, T}, {R, Bt - 1}});
        C->Polyline({{R, T + 1}, {L + 1, Bt}});
        C->Polyline({{R, T}, {L, Bt}});
        C->Polyline({{R - 1, T}, {L, Bt - 1}});
        break;
    case sgMaximize:
        C->Polyline({{L, T + S(1)}, {R, T + S(1)}});
        C->Polyline({{L, T}, {R, T}, {R, Bt}, {L, Bt}, {L, T}});
        break;
    case sgMinimize:
        C->Polyline({{L + S(1), Bt - S(2)},
                     {R - S(1), Bt - S(2)},
                     {R - S(1), Bt - S(1)},
                     {L + S(1), Bt - S(1)},
                     {L + S(1), Bt - S(2)}});
        break;
    case sgRestore:
        C->Polyline({{L + S(2), T + S(2)}, {L + S(2), T}, {L + S(7), T}, {L + S(7), T + S(5)}, {L + S(6), T + S(5)}});
        C->Polyline({{L + S(2), T + S(1)}, {L + S(7), T + S(1)}});
        C->Polyline({{L, T + S(3)}, {L + S(5), T + S(3)}, {L + S(5), Bt}, {L, Bt}, {L, T + S(3)}});
        C->Polyline({{L, T + S(4)}, {L + S(5), T + S(4)}});
        break;
    case sgSmallClose:
        C->Polyline({{L, T}, {R - 1, Bt - 1}});
        C->Polyline({{L + 1, T}, {R, Bt - 1}});
        C->Polyline({{R, T}, {L + 1, Bt - 1}});
        C->Polyline({{R - 1, T}, {L, Bt - 1}});
        break;
    case sgChevronRight:
        // These are two chevrons, each drawn twice one pixel apart. The height is 2 * S(2) rather
        // than S(4) so that both arms stay equal after rounding: at 120 DPI S(2) is 3 but S(4) is
        // 5, which would leave arms of 3 and 2.
        for (int32_t X0 : {L, L + 1, L + S(4), L + S(4) + 1})
            C->Polyline({{X0, T}, {X0 + S(2), T + S(2)}, {X0, T + 2 * S(2)}});
        break;
    case sgChevronDown:
        for (int32_t Y0 : {T, T + 1, T + S(4), T + S(4) + 1})
            C->Polyline({{L, Y0}, {L + S(2), Y0 + S(2)}, {L + 2 * S(2), Y0}});
        break;
    case sgCheckMark:
    case sgBoldCheckMark:
        for (int32_t D = 0; D < (Kind == sgCheckMark ? 2 : 3); ++D)
            C->Polyline({{L, T + S(2) + D}, {L + S(2), T + 2 * S(2) + D}, {R, T + D}});
        break;
    case sgRadioDot:
        C->Brush()->SetColor(Color);
        C->Ellipse(Box);
        break;
    }
}

}  // namespace

void DrawGlyph(TCanvas* ACanvas, const TRect& ARect, Byte Kind, TColor Color, int32_t DPI) {
    // An unknown kind must not index the table. It goes on with a side of 8 and then matches no
    // case, so no line is drawn.
    const bool Known = Kind < std::size(GlyphPens);
    int32_t Side = ScaleByPPI(Known ? GlyphPens[Kind].Side : 8, DPI);
    // At 120 DPI the side rounds to 9 and becomes 10, so the long arm of the mark runs 6 across
    // and 6 up and keeps its 45 degrees; without the extra pixel it would run only 5 across.
    if ((Kind == sgCheckMark || Kind == sgBoldCheckMark) && DPI > 96) ++Side;
    const bool Round = Known && GlyphPens[Kind].Round;
    const int32_t PenWidth = Kind == sgRadioDot ? 1 : ScaleByPPI(1, DPI);
    // End caps and joins can be chosen only for a geometric pen, hence ExtCreatePen below.
    const DWORD Style = PS_GEOMETRIC | (Round ? PS_ENDCAP_ROUND | PS_JOIN_ROUND : PS_ENDCAP_SQUARE | PS_JOIN_MITER);
    const LOGBRUSH Brush = {BS_SOLID, static_cast<COLORREF>(ColorToRGB(Color)), 0};
    TSavedCanvasColors Saved(ACanvas);
    ACanvas->Pen()->SetWidth(PenWidth);
    ACanvas->Pen()->SetHandle(ExtCreatePen(Style, static_cast<DWORD>(PenWidth), &Brush, 0, nullptr));
    // The box is one less than the side because the glyphs draw on its right and bottom edges: a
    // side of 8 uses offsets 0 to 7.
    DrawGlyphLines(ACanvas, CenterRect(ARect, Side - 1, Side - 1), Kind, Color, DPI);
    ACanvas->Pen()->SetWidth(1);
}
