// Printed SELECT lists: a print copy draws what the live control shows.
#include <windows.h>

#include <cstdlib>

#include "html/css/Fonts.h"
#include "html/layout/CanvasToolsScope.h"
#include "html/layout/Document.h"
#include "html/layout/FormWindowsWin.h"
#include "html/pictures/HtmlGlobalsWin.h"

namespace {

// Text of a printed list box starts this far inside its frame, or inside
// its box without one.
constexpr int32_t FramedInset = 4, PlainInset = 2;
// The chosen text of a printed combo box may reach below its box's inset.
constexpr int32_t ComboTextOverhang = 5;

// Each side moves in by By, so width and height shrink by twice that: a 100 by 20 box with By 4
// leaves 92 by 12.
TRect Inset(int32_t X1, int32_t Y1, int32_t Width, int32_t Height, int32_t By) {
    return TRect{X1 + By, Y1 + By, X1 + Width - By, Y1 + Height - By};
}

}  // namespace

// Reads FDocument without a test, so both DrawInline1 methods return before calling it when there
// is no document.
void TOptionsFormControlObj::PrintSunkenBox(TCanvas* Canvas, int32_t X1, int32_t Y1) const {
    const ThtDocument* Doc = FDocument;
    FormControlRect(Canvas, X1, Y1, X1 + ClientWidth(), Y1 + ClientHeight(), false, Doc->PrintMonoBlack, false,
                    TheControl()->Color(), [Doc](TColor C, ThtStyleElement E) { return Doc->ThemedColorToRGB(C, E); });
}

// Leaves the canvas's brush, font and text alignment changed, which is why both callers open a
// TCanvasToolsScope first.
void TOptionsFormControlObj::PrepareTextDrawing(TCanvas* Canvas) const {
    Canvas->Brush()->SetStyle(bsClear);
    if (FFont) FFont->AssignToCanvas(Canvas);
    // Runs after the font is assigned, because it reads that font's colour back and replaces it
    // with the themed one.
    Canvas->Font()->SetColor(FDocument->ThemedColorToRGB(Canvas->Font()->Color(), htseFont));
    SetTextAlign(Canvas->Handle(), TA_LEFT | TA_TOP);
}

void TListBoxFormControlObj::DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) {
    TFormControlObj::DrawInline1(Canvas, X1, Y1);
    if (!IsPrintCopy() || !FDocument) return;
    IFormControlWindow* List = TheControl();
    int32_t Inner;
    if (List->Border()) {
        PrintSunkenBox(Canvas, X1, Y1);
        Inner = FramedInset;
    } else {
        FillRectColored(Canvas, X1, Y1, X1 + ClientWidth(), Y1 + ClientHeight(),
                        FDocument->ThemedColorToRGB(List->Color(), htseClient));
        Inner = PlainInset;
    }
    const TCanvasToolsScope Tools(Canvas);
    PrepareTextDrawing(Canvas);
    const int32_t LineHeight = std::abs(Canvas->Font()->Height());
    const TRect Box = Inset(X1, Y1, ClientWidth(), ClientHeight(), Inner);
    const int32_t Top = List->TopIndex();
    const int32_t Lines = LBSize > 0 ? LBSize : List->ItemCount();
    // With 10 items, TopIndex 3 and LBSize 4 this draws items 3 to 6, the first at the top of the
    // box. An LBSize of zero lets the loop run to the last item.
    for (int32_t I = Top; I <= std::min(List->ItemCount() - 1, Top + Lines - 1); ++I)
        CanvasTextRect(Canvas, Box, Box.left, Box.top + (I - Top) * LineHeight, List->Item(I));
}

void TComboFormControlObj::DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) {
    TFormControlObj::DrawInline1(Canvas, X1, Y1);
    if (!IsPrintCopy() || !FDocument) return;
    IFormControlWindow* Combo = TheControl();
    PrintSunkenBox(Canvas, X1, Y1);
    // With nothing chosen the index is negative: the frame is printed and stays empty.
    if (Combo->ItemIndex() < 0) return;
    const TCanvasToolsScope Tools(Canvas);
    PrepareTextDrawing(Canvas);
    TRect Box = Inset(X1, Y1, ClientWidth(), ClientHeight(), FramedInset);
    // In a box 20 pixels tall the inset bottom is 16; this makes it 21, one pixel below the box.
    Box.bottom += ComboTextOverhang;
    CanvasTextRect(Canvas, Box, Box.left, Box.top, Combo->Item(Combo->ItemIndex()));
}
