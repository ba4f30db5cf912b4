// Caption drawing of the skinned items and controls: measuring, accelerator
// marks, rotated lines, glow copies, theme glow on glass, and the layout of
// a caption with its glyphs.
#include "skins/Skins.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <optional>
#include <span>

#include "toolbar/Common.h"

// Measures, draws and places captions. DrawSkinText is the common drawing path: it picks DrawTextW
// for level text and DrawRotatedText for turned text, and with DT_CALCRECT it measures instead of
// painting. LayoutCaptionAndGlyphs uses that measuring mode, then works out rectangles for the
// caption and its glyphs and leaves the painting to its caller. DrawGlowText is a separate path
// that goes through the theme API and an off-screen bitmap. The text helpers work with the font
// currently selected in the DC, so a font has to be selected before anything is measured.
TSize MeasureText(HDC DC, const String& Text, bool StripAccel) {
    return TextExtentStr(DC, StripAccel ? StripAccelerators(Text) : Text);
}

// Erases each '&' that is not followed by another one, so "&File" gives "File", "A&&B" gives
// "A&B", and a trailing '&' goes too. The character that slides into the erased place is skipped
// by the loop, which is harmless because it cannot be an '&'.
String StripAccelerators(const String& S) {
    String Result = S;
    for (size_t I = 0; I < Result.size(); ++I)
        if (Result[I] == L'&' && (I + 1 == Result.size() || Result[I + 1] != L'&')) Result.erase(I, 1);
    return Result;
}

// The caller owns the returned font and must delete it; null means that either step failed.
// Escapement is in tenths of a degree, counterclockwise.
HFONT CreateRotatedFont(HDC DC, int32_t Escapement) {
    // The framework's rotated font already has the face a rotated line needs
    // (a TrueType stand-in for the bitmap faces, a vertical variant where one
    // exists); only its angle differs.
    HFONT Turned = CreateRotatedFont(DC);
    if (!Turned) return nullptr;
    LOGFONTW Font;
    const bool Read = GetObjectW(Turned, sizeof(Font), &Font) != 0;
    // The LOGFONT is a copy, so the intermediate font can go before the result of the read is
    // checked, and both outcomes free it.
    DeleteObject(Turned);
    if (!Read) return nullptr;
    // GDI's default graphics mode expects both angles to be equal.
    Font.lfEscapement = Font.lfOrientation = Escapement;
    return CreateFontIndirectW(&Font);
}

namespace {

// Removes the accelerator marks; the 1-based position of the accelerator
// (the last single mark wins), 0 for none.
size_t RemoveAccelerator(String& Text) {
    size_t Accel = 0;
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != L'&') continue;
        Text.erase(I, 1);
        if (I < Text.size() && Text[I] != L'&') Accel = I + 1;
    }
    return Accel;
}

// Shortens Text with "..." until it fits Room; an accelerator cut off is
// dropped.
void AddEndEllipsis(HDC DC, String& Text, int32_t Room, size_t& Accel) {
    // A text of one character is never shortened, and longer ones keep at least their first
    // character, so the result can still be wider than Room.
    if (Text.size() < 2 || MeasureText(DC, Text, false).cx <= Room) return;
    if (Room <= 2) {
        Text.resize(1);
    } else {
        Text.pop_back();
        while (Text.size() >= 2 && MeasureText(DC, Text + L"...", false).cx > Room) Text.pop_back();
    }
    // Tested before the dots are added, so that an accelerator that was cut off cannot end up
    // underlining a dot.
    if (Accel > Text.size()) Accel = 0;
    Text += L"...";
}

}  // namespace

// Draws one line of turned text, or measures it with DT_CALCRECT, and returns the line height, 0
// for empty text. Text is taken by value because the marks are removed and the ellipsis added in
// place.
int32_t DrawRotatedText(HDC DC, String Text, TRect& ARect, uint32_t Flags, TSpTextRotationAngle Angle) {
    if (Text.empty()) return 0;
    // 900 makes the line run upwards, 2700 downwards.
    const int32_t Escapement = Angle == tra90 ? 900 : Angle == tra270 ? 2700 : 0;
    HFONT RotatedFont = CreateRotatedFont(DC, Escapement);
    // Without a rotated font the selection fails and the DC's font draws.
    HGDIOBJ OldFont = RotatedFont ? SelectObject(DC, RotatedFont) : nullptr;
    // The old font goes back first, because a font must not be deleted while it is selected in a
    // DC.
    TFinally RestoreFont([&] {
        if (!RotatedFont) return;
        SelectObject(DC, OldFont);
        DeleteObject(RotatedFont);
    });
    TEXTMETRICW Metrics = {};
    GetTextMetricsW(DC, &Metrics);
    int32_t X = ARect.left + (RectWidth(ARect) - Metrics.tmHeight) / 2;
    // The marks go before any measuring, so that widths count only the characters that are drawn.
    size_t Accel = Flags & DT_NOPREFIX ? 0 : RemoveAccelerator(Text);
    // The line runs vertically, so the room for it is the height of the rectangle. This also
    // applies when measuring, where the incoming height is the limit.
    if (Flags & DT_END_ELLIPSIS) AddEndEllipsis(DC, Text, RectHeight(ARect), Accel);
    const TSize Size = MeasureText(DC, Text, false);
    if (Flags & DT_CALCRECT) {
        // Length and line height change places: text 60 long and 16 high gives a rectangle 16 wide
        // and 60 high.
        ARect.right = ARect.left + Size.cy;
        ARect.bottom = ARect.top + Size.cx;
        return Size.cy;
    }

    const int32_t Y = Flags & DT_CENTER ? ARect.top + (RectHeight(ARect) - Size.cx) / 2 : ARect.top;
    // Held in an optional so that the clip lasts beyond the if block. Being declared after
    // RestoreFont, it is destroyed first, while the rotated font still exists.
    std::optional<TSavedDCState> Clipped;
    if (!(Flags & DT_NOCLIP)) {
        Clipped.emplace(DC);
        IntersectClipRect(DC, ARect.left, ARect.top, ARect.right, ARect.bottom);
    }
    // The reference point has to be the top left corner of the turned line. Running upwards, that
    // corner is the end of the text at its top edge; running downwards, it is the start of the
    // text at its bottom edge.
    const UINT OldAlign = SetTextAlign(DC, Angle == tra90 ? TA_RIGHT : Angle == tra270 ? TA_BOTTOM : 0);
    TextOutStr(DC, X, Y, Text);
    SetTextAlign(DC, OldAlign);
    if (Accel > 0 && !(Flags & DT_HIDEPREFIX)) {
        const int32_t Before = MeasureText(DC, Text.substr(0, Accel - 1), false).cx;
        const int32_t Width = MeasureText(DC, Text.substr(Accel - 1, 1), false).cx;
        X += Metrics.tmDescent - 2;
        HPEN Pen = CreatePen(PS_SOLID, 1, GetTextColor(DC));
        HGDIOBJ OldPen = SelectObject(DC, Pen);
        MoveToEx(DC, X, Y + Before, nullptr);
        LineTo(DC, X, Y + Before + Width);
        SelectObject(DC, OldPen);
        DeleteObject(Pen);
    }
    return Size.cy;
}

// Returns the text height, or 0 if the rectangle is empty afterwards. When measuring, no glow is
// drawn and italic text gets extra width in whole-number steps: size 9 adds 9 / 8 * 2 + 1 = 3
// pixels.
int32_t DrawSkinText(TCanvas* ACanvas, const String& Text, TRect& ARect, uint32_t Flags, TSpGlowDirection Glow,
                     TColor GlowColor, TSpTextRotationAngle TextAngle) {
    TSavedCanvasColors Saved(ACanvas);
    // A clear brush keeps the text background unpainted, so the glow copies stay visible around
    // the final text.
    ACanvas->Brush()->SetStyle(bsClear);
    auto DrawAt = [&](TRect& R) {
        HDC DC = ACanvas->TextHandle();
        return TextAngle == tra0 ? DrawTextW(DC, Text.c_str(), -1, &R, Flags)
                                 : DrawRotatedText(DC, Text, R, Flags, TextAngle);
    };
    TFont* Font = ACanvas->Font();
    if (Glow != gldNone && !(Flags & DT_CALCRECT)) {
        static constexpr TPoint AllSides[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        static constexpr TPoint TopLeft[] = {{-1, -1}};
        static constexpr TPoint BottomRight[] = {{1, 1}};
        // Any glow other than gldAll and gldTopLeft that gets here uses the bottom right offset.
        const std::span<const TPoint> Offsets = Glow == gldAll       ? std::span<const TPoint>(AllSides)
                                                : Glow == gldTopLeft ? std::span<const TPoint>(TopLeft)
                                                                     : std::span<const TPoint>(BottomRight);
        const TColor TextColor = Font->Color();
        Font->SetColor(GlowColor);
        for (const TPoint& Offset : Offsets) {
            // A fresh copy for each pass keeps the offsets from adding up and leaves ARect
            // unchanged for the real text.
            TRect R = ARect;
            OffsetRect(&R, Offset.x, Offset.y);
            DrawAt(R);
        }
        // The text colour must be back before the last pass, which draws over the glow copies.
        Font->SetColor(TextColor);
    }
    const int32_t Result = DrawAt(ARect);
    if (IsRectEmpty(&ARect)) return 0;
    // Room for the slant of italic text.
    if ((Flags & DT_CALCRECT) && Font->Style().Contains(fsItalic)) ARect.right += Font->Size() / 8 * 2 + 1;
    return Result;
}

// Returns the height of ARect, not that of the text, unless DT_CALCRECT has just fitted ARect to
// the text.
int32_t DrawGlowText(TCanvas* ACanvas, const String& Text, TRect& ARect, uint32_t Flags, int32_t GlowSize) {
    HTHEME Theme = OpenThemeData(nullptr, L"WINDOW");
    TFinally CloseTheme([Theme] {
        if (Theme) CloseThemeData(Theme);
    });
    DTTOPTS Options = {};
    Options.dwSize = sizeof(Options);
    // DT_CALCRECT alone does not make DrawThemeTextEx write the rectangle back; DTT_CALCRECT is
    // needed as well.
    Options.dwFlags = DTT_TEXTCOLOR | DTT_GLOWSIZE | DTT_COMPOSITED | (Flags & DT_CALCRECT ? DTT_CALCRECT : 0);
    Options.crText = static_cast<COLORREF>(ColorToRGB(ACanvas->Font()->Color()));
    Options.iGlowSize = GlowSize;
    auto DrawInto = [&](TCanvas* Canvas, TRect& R) {
        DrawThemeTextEx(Theme, Canvas->TextHandle(), WP_CAPTION, CS_ACTIVE, Text.c_str(), -1, Flags, &R, &Options);
    };
    if (Flags & DT_CALCRECT) {
        DrawInto(ACanvas, ARect);
        return RectHeight(ARect);
    }
    // Composited text needs a 32-bit surface whose alpha the blend honours.
    TBitmap Buffer(RectWidth(ARect), RectHeight(ARect));
    TCanvas* BufferCanvas = Buffer.Canvas();
    BufferCanvas->SetFont(ACanvas->Font());
    // GDI's black fill leaves the alpha at zero too, so pixels that the text and glow don't touch
    // stay transparent in the blend.
    BufferCanvas->Brush()->SetColor(clBlack);
    TRect R = Rect(0, 0, Buffer.Width(), Buffer.Height());
    BufferCanvas->FillRect(R);
    DrawInto(BufferCanvas, R);
    ConstantAlphaBlit(BufferCanvas->Handle(), ACanvas->Handle(), Rect(0, 0, Buffer.Width(), Buffer.Height()), ARect,
                      255, true);
    return RectHeight(ARect);
}

namespace {

// Swaps the axes; applying it twice gives the original rectangle, which is why it serves both ways
// in the layout.
TRect Transposed(const TRect& R) { return Rect(R.top, R.left, R.bottom, R.right); }

}  // namespace

// Centres the caption alone first, then places the glyph and shifts the caption by DX and DY to
// make room, and finally fits the right glyph. Returns the caption height, 0 when there is none.
// For a rotated layout the glyph sizes are read along the text, so GlyphSize.cx ends up as a
// height.
int32_t LayoutCaptionAndGlyphs(TCanvas* ACanvas, const TRect& ARect, const String& Caption,
                               TAlignment CaptionAlignment, uint32_t CaptionFlags, TSize GlyphSize,
                               TSize RightGlyphSize, TSpGlyphLayout GlyphLayout, bool PushedCaption, int32_t DPI,
                               TRect& CaptionRect, TRect& GlyphRect, TRect& RightGlyphRect, bool Rotated) {
    auto S = [DPI](int32_t N) { return ScaleByPPI(N, DPI); };
    // Cleared up front, so a part that is not placed comes back as an empty rectangle.
    CaptionRect = GlyphRect = RightGlyphRect = {};
    int32_t DX = 0, DY = 0;
    const bool HasGlyph = GlyphSize.cx > 0 && GlyphSize.cy > 0;
    const bool HasRightGlyph = RightGlyphSize.cx > 0 && RightGlyphSize.cy > 0;
    const TSize Gap = !Caption.empty() && HasGlyph ? TSize{S(4), S(1)} : TSize{0, 0};
    const TSize RightGap = !Caption.empty() && HasRightGlyph ? TSize{S(4), S(1)} : TSize{0, 0};
    // Centring is worked out from the rectangles below, so the measuring call must not do it as
    // well.
    uint32_t Flags = CaptionFlags & ~static_cast<uint32_t>(DT_CENTER | DT_VCENTER);
    if (CaptionAlignment == taRightJustify) Flags |= DT_RIGHT;
    // A rotated layout is made as if the text ran across, then turned back.
    const TRect A = Rotated ? Transposed(ARect) : ARect;
    const bool Ellipsis = Flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS);

    TRect T = Rect(0, 0, S(1), S(1));
    // Wrapping and ellipsis need a real width limit, whereas other text simply grows the tiny
    // start rectangle. At 96 DPI, a 100 wide area with a 16 wide glyph at the left leaves 100 - 16
    // - 4 + 2 = 82.
    if ((Flags & DT_WORDBREAK) || Ellipsis)
        T.right = GlyphLayout == ghlGlyphLeft
                      ? RectWidth(A) - GlyphSize.cx - Gap.cx - RightGlyphSize.cx - RightGap.cx + S(2)
                      : RectWidth(A) + S(2);
    int32_t H = 0;
    // A bold caption that fits needs no measuring through DrawText.
    if (ACanvas->Font()->Style().Contains(fsBold) && !Rotated && Ellipsis) {
        const TSize Size = MeasureText(ACanvas->TextHandle(), Caption, true);
        if (Size.cx <= RectWidth(T)) {
            T = Rect(0, 0, Size.cx, Size.cy);
            H = Size.cy;
        }
    }
    // Measured unrotated even for a rotated layout, since the axes are already swapped here.
    if (H < 1) H = DrawSkinText(ACanvas, Caption, T, Flags | DT_CALCRECT, gldNone, 0xFFFF, tra0);
    const int32_t TW = T.right, TH = T.bottom;
    if (H > 0) {
        const int32_t Left = CaptionAlignment == taLeftJustify    ? A.left
                             : CaptionAlignment == taRightJustify ? A.right - TW
                                                                  : A.left + (RectWidth(A) - TW) / 2;
        CaptionRect = Bounds(Left, A.top + (RectHeight(A) - TH) / 2, TW, TH);
        if (Rotated && Ellipsis && CaptionRect.right + 8 < A.right) CaptionRect.right += S(8);
        if (PushedCaption) OffsetRect(&CaptionRect, S(1), S(1));
    }

    TAlignment Alignment = CaptionAlignment;
    if (HasGlyph) {
        // From here on a glyph on top counts as centred, which also means that no right glyph is
        // placed below.
        if (GlyphLayout == ghlGlyphTop) Alignment = taCenter;
        const int32_t Beside = GlyphSize.cx + Gap.cx;
        int32_t Left;
        if (Alignment == taLeftJustify) {
            Left = A.left;
            DX = Beside;
        } else if (Alignment == taRightJustify) {
            Left = A.right - GlyphSize.cx;
            DX = -Beside;
        } else if (GlyphLayout == ghlGlyphLeft) {
            // Glyph, gap and caption are centred as one block. In a width of 100 with glyph 16,
            // gap 4 and text 40, the glyph starts at 20; the caption, centred alone at 30, moves
            // by 10 to 40.
            Left = A.left + (RectWidth(A) - (Beside + TW)) / 2;
            DX = Beside / 2;
        } else {
            Left = A.left + (RectWidth(A) - GlyphSize.cx) / 2;
        }
        int32_t Top;
        if (GlyphLayout == ghlGlyphLeft) {
            Top = A.top + (RectHeight(A) - GlyphSize.cy) / 2;
        } else {
            const int32_t Above = GlyphSize.cy + Gap.cy;
            Top = A.top + (RectHeight(A) - (Above + TH)) / 2;
            // Half the glyph and gap is enough, because the caption was already centred in the
            // full height.
            DY = Above / 2;
        }
        GlyphRect = Bounds(Left, Top, GlyphSize.cx, GlyphSize.cy);
        if (PushedCaption) OffsetRect(&GlyphRect, S(1), S(1));
    }
    if (H > 0) OffsetRect(&CaptionRect, DX, DY);

    // The right glyph needs a left-justified caption. It does not move when pushed, and the
    // caption is cut at its gap instead of running under it.
    if (HasRightGlyph && Alignment == taLeftJustify) {
        RightGlyphRect = Bounds(A.right - RightGlyphSize.cx, A.top + (RectHeight(A) - RightGlyphSize.cy) / 2,
                                RightGlyphSize.cx, RightGlyphSize.cy);
        const int32_t Limit = RightGlyphRect.left - RightGap.cx;
        if (H > 0 && CaptionRect.right > Limit) CaptionRect.right = Limit;
    }
    if (Rotated) {
        CaptionRect = Transposed(CaptionRect);
        GlyphRect = Transposed(GlyphRect);
        RightGlyphRect = Transposed(RightGlyphRect);
    }
    return H;
}

int32_t LayoutCaptionAndGlyph(TCanvas* ACanvas, const TRect& ARect, const String& Caption,
                              TAlignment CaptionAlignment, uint32_t CaptionFlags, TSize GlyphSize,
                              TSpGlyphLayout GlyphLayout, bool PushedCaption, int32_t DPI, TRect& CaptionRect,
                              TRect& GlyphRect, bool Rotated) {
    TRect RightGlyphRect;
    // A zero size switches the right glyph off, so its rectangle stays empty and is dropped.
    return LayoutCaptionAndGlyphs(ACanvas, ARect, Caption, CaptionAlignment, CaptionFlags, GlyphSize, {0, 0},
                                  GlyphLayout, PushedCaption, DPI, CaptionRect, GlyphRect, RightGlyphRect, Rotated);
}
