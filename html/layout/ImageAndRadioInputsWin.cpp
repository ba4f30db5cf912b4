// Radio buttons on the screen and on paper: the page's background behind
// the live button with its focus rectangle, and a printed copy drawn as
// circles.
#include <windows.h>

#include "html/layout/CanvasToolsScope.h"
#include "html/layout/Document.h"

namespace {

// The printed button's box, and its dot inside it.
constexpr int32_t PrintedSize = 14;
constexpr int32_t DotFrom = 5, DotTo = 9;
// The focus rectangle around the panel: left, top, right and bottom
// offsets from the panel's left top, up to 100 pixels per inch and above.
constexpr TRect SmallFocus{-3, -2, 16, 16}, LargeFocus{-2, -2, 18, 18};

}  // namespace

void TRadioButtonFormControlObj::DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) {
    TFormControlObj::DrawInline1(Canvas, X1, Y1);
    if (!FDocument) return;
    if (IsPrintCopy()) return PrintButton(Canvas, X1, Y1);
    const TCellBasic* Cell = OwnerCell();
    SetColor(Cell && Cell->BkGnd ? Cell->BkColor : FDocument->BackGround);
    if (!Active || !FDocument->TheOwner || !FDocument->TheOwner->ShowFocusRect()) return;
    const TRect& Focus = FDocument->PixelsPerInch() <= SmallRadioPpi ? SmallFocus : LargeFocus;
    Canvas->Brush()->SetColor(clWhite);
    Canvas->DrawFocusRect(TRect{Left() + Focus.left, Top() + Focus.top, Left() + Focus.right, Top() + Focus.bottom});
}

void TRadioButtonFormControlObj::PrintButton(TCanvas* Canvas, int32_t X1, int32_t Y1) const {
    const TCanvasToolsScope Tools(Canvas);
    HDC DC = Canvas->Handle();
    const bool Mono =
        FDocument->PrintMonoBlack && GetDeviceCaps(DC, BITSPIXEL) == 1 && GetDeviceCaps(DC, PLANES) == 1;
    const auto Themed = [this](TColor C) { return FDocument->ThemedColorToRGB(C, htseClient); };
    TPen* Pen = Canvas->Pen();
    TBrush* Brush = Canvas->Brush();
    const int32_t X2 = X1 + PrintedSize, Y2 = Y1 + PrintedSize;
    const TRect Box{X1, Y1, X2, Y2};
    Brush->SetStyle(bsSolid);
    Brush->SetColor(!Disabled || Mono ? clWhite : Themed(clBtnFace));
    Pen->SetColor(clWhite);
    Canvas->Ellipse(Box);
    Pen->SetStyle(psInsideFrame);
    Pen->SetWidth(Mono ? 1 : 2);
    Pen->SetColor(Mono ? clBlack : Themed(clBtnShadow));
    Canvas->Arc(Box, {X2, Y1}, {X1, Y2});  // the upper left half
    if (!Mono) Pen->SetColor(Themed(clBtnHighlight));
    Canvas->Arc(Box, {X1, Y2}, {X2, Y1});  // the lower right half
    if (!Checked()) return;
    Pen->SetColor(clBlack);
    Brush->SetColor(clBlack);
    Canvas->Ellipse(TRect{X1 + DotFrom, Y1 + DotFrom, X1 + DotTo, Y1 + DotTo});
}
