// Drawing of list markers and horizontal rules.
#include <windows.h>

#include "frame/Graphics.h"
#include "html/css/Fonts.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"
#include "html/pictures/ImageLoader.h"

namespace {

// Holds a canvas's pen and brush from its making to its end.
class TPenBrushScope {
public:
    // Make it before the first change to pen or brush, since it stores what it finds at that
    // moment. The canvas must outlive it. The font is not covered.
    explicit TPenBrushScope(TCanvas* Canvas)
        : FCanvas(Canvas),
          FPenColor(Canvas->Pen()->Color()),
          FPenStyle(Canvas->Pen()->Style()),
          FBrushColor(Canvas->Brush()->Color()),
          FBrushStyle(Canvas->Brush()->Style()) {}
    // A copy would restore the same canvas a second time, possibly over later settings.
    TPenBrushScope(const TPenBrushScope&) = delete;
    TPenBrushScope& operator=(const TPenBrushScope&) = delete;
    ~TPenBrushScope() {
        FCanvas->Pen()->SetColor(FPenColor);
        FCanvas->Pen()->SetStyle(FPenStyle);
        FCanvas->Brush()->SetColor(FBrushColor);
        FCanvas->Brush()->SetStyle(FBrushStyle);
    }

private:
    TCanvas* FCanvas;
    TColor FPenColor;
    TPenStyle FPenStyle;
    TColor FBrushColor;
    TBrushStyle FBrushStyle;
};

}  // namespace

// ---- TBlockLI ----------------------------------------------------------------------

int32_t TBlockLI::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                        int32_t YRef) {
    // The content is drawn first and the marker after it. The marker relies on DrawLogic1 having
    // noted a first line.
    const int32_t Result = TBlock::Draw1(Canvas, ARect, IMgr, X, XRef, YRef);
    if (FirstLineHt <= 0) return Result;
    // The noted baseline is in document coordinates: 1200 with a scroll offset of 1000 is 200 on
    // the canvas.
    const int32_t YB = FirstLineHt - FDocument->YOff;
    // The 50 pixels of slack are there because a marker rises above its baseline and can still
    // show when the baseline itself lies just outside the area.
    if (YB < ARect.top - 50 || YB > ARect.bottom + 50) return Result;
    DrawMarker(Canvas, SatAdd(X, FIndent), YB);
    return Result;
}

// X is the left edge of the item's content, YB the baseline of its first
// line (canvas coordinates).
void TBlockLI::DrawMarker(TCanvas* Canvas, int32_t X, int32_t YB) {
    ThtDocument& Doc = *FDocument;
    if (Image) {
        // While the image is pending or images are switched off, the marker's place stays empty;
        // no number or bullet stands in for it. Otherwise the image's bottom rests on the
        // baseline.
        if (Image->Image() != PendingImage() && Doc.ShowImages)
            Image->DrawImageAt(Canvas, X - 16, YB - Image->ObjHeight, Image->Image());
        return;
    }
    // This comes after the image test, so a definition list can still show a marker image.
    if (FListType == None || FListType == Definition) return;
    const TColor C = Doc.ThemedColorToRGB(FListFont->Color(), htseFont);
    if (const String Text = ListMarkerText(FListStyleType, FListNumb); !Text.empty()) {
        Canvas->SetFont(FListFont.get());
        Canvas->Font()->SetColor(C);
        // Measured only once the font is set, as the width decides where the text starts.
        const int32_t TextWidth = Canvas->TextWidth(Text);
        HDC DC = Canvas->TextHandle();
        const int OldMode = SetBkMode(DC, TRANSPARENT);
        // Baseline alignment makes YB the line the text stands on, whatever the font's height. The
        // text ends 10 pixels before the content: with X 40 and a width of 14 it starts at 16.
        const UINT OldAlign = SetTextAlign(DC, TA_BASELINE);
        ExtTextOutW(DC, X - TextWidth - 10, YB, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
        SetTextAlign(DC, OldAlign);
        SetBkMode(DC, OldMode);
        return;
    }
    // Styles without text or shape, such as lbNone, leave here before pen and brush are touched.
    if (FListStyleType != lbCircle && FListStyleType != lbDisc && FListStyleType != lbSquare) return;
    TPenBrushScope Saved(Canvas);
    Canvas->Pen()->SetColor(C);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Brush()->SetColor(C);
    Canvas->Brush()->SetStyle(bsSolid);
    switch (FListStyleType) {
    case lbCircle:
        // The clear brush leaves only the outline. The circle's box is 7 pixels wide and high,
        // against 5 for the disc and the square.
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Ellipse({X - 16, YB - 7, X - 9, YB});
        break;
    case lbDisc:
        Canvas->Ellipse({X - 15, YB - 6, X - 10, YB - 1});
        break;
    default:
        Canvas->Rectangle({X - 15, YB - 6, X - 10, YB - 1});
    }
}

// ---- THorzLine ----------------------------------------------------------------------

int32_t THorzLine::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                         int32_t YRef) {
    const int32_t Result = TSectionBase::Draw1(Canvas, ARect, IMgr, X, XRef, YRef);
    ThtDocument& Doc = *FDocument;
    const int32_t YS = YDraw - Doc.YOff;
    // A rule outside the area, or below the printed page's end, returns before FirstPageItem is
    // cleared, so it does not count as an item of this page.
    if (YS + SectionHeight < ARect.top || YS >= ARect.bottom || (Doc.Printing && YDraw >= Doc.PageBottom))
        return Result;
    // XR is the last column inside the rule, so FillRect, which excludes its right edge, gets XR +
    // 1: XL 10 and Width 100 give XR 109 and a fill up to 110.
    const int32_t XL = X + Indent, XR = XL + Width - 1;
    if (Color != clNone) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(Doc.ThemedColorToRGB(Color, htseClient) | 0x02000000);
        Canvas->FillRect({XL, YS, XR + 1, YS + VSize});
    } else if (UseDefBorder) {
        const bool Light = Doc.Printing || Doc.ThemedColorToRGB(Doc.BackGround, htseFont) == 0xFFFFFF;
        HDC DC = Canvas->Handle();
        // With NoShade, or on a printer with one bit per pixel, both halves of the outline are
        // black.
        const bool Mono =
            NoShade || (Doc.Printing && GetDeviceCaps(DC, BITSPIXEL) == 1 && GetDeviceCaps(DC, PLANES) == 1);
        const TColor Black = 0;
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetColor(Mono    ? Black
                                : Light ? TColor{0xC0C0C0}
                                        : Doc.ThemedColorToRGB(clBtnHighlight, htseClient));
        // The outline is one continuous path: right and bottom edges in the light color, then left
        // and top in the shadow color. Each LineTo starts where the last one ended and leaves out
        // its own end pixel, so the order of the calls matters.
        Canvas->MoveTo(XR, YS);
        Canvas->LineTo(XR, YS + VSize - 1);
        Canvas->LineTo(XL, YS + VSize - 1);
        Canvas->Pen()->SetColor(Mono ? Black : Doc.ThemedColorToRGB(clBtnShadow, htseFont));
        Canvas->LineTo(XL, YS);
        Canvas->LineTo(XR, YS);
    }
    // Reached also when neither branch drew anything: a rule with styled borders still counts as
    // the page's first item.
    Doc.FirstPageItem = false;
    return Result;
}
