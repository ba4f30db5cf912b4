// Edits, buttons, text areas and check boxes on paper: print copies draw
// the state of the live controls they share; and the focus frame of a
// check box on the screen.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "frame/StdCtrls.h"
#include "html/layout/Document.h"
#include "html/layout/FormKinds.h"
#include "html/layout/FormWindowsWin.h"
#include "html/pictures/HtmlGlobalsWin.h"
#include "html/pictures/Images.h"

namespace {

// The colours of printed boxes as the document's viewer shows them.
ThtColorMap ThemedColors(const ThtDocument& Doc) {
    // The map holds the document by reference, so it must not outlive Doc; the callers here build
    // one just for a single FormControlRect call.
    return [&Doc](TColor Color, ThtStyleElement Element) { return Doc.ThemedColorToRGB(Color, Element); };
}

bool MonochromeDevice(TCanvas* Canvas) {
    // Both figures must be 1: a device with one bit per pixel on four planes has 16 colours and
    // answers false.
    HDC DC = Canvas->Handle();
    return GetDeviceCaps(DC, BITSPIXEL) == 1 && GetDeviceCaps(DC, PLANES) == 1;
}

// The box of an edit or memo: a sunken frame with the system's border,
// else a plain fill (CSS draws the border). Answers the text's inset.
int32_t PrintTextBox(TCanvas* Canvas, const ThtDocument& Doc, const IFormControlWindow& Window,
                     const TWinControl& Control, const TRect& Box) {
    // The inset moves the text's left edge and narrows its clip. With X1 = 100, W = 150 and a
    // border, an edit's text starts at 104 and its clip ends at 248.
    if (Window.Border()) {
        FormControlRect(Canvas, Box.left, Box.top, Box.right, Box.bottom, false, Doc.PrintMonoBlack, false,
                        Control.Color(), ThemedColors(Doc));
        return 4;
    }
    FillRectColored(Canvas, Box.left, Box.top, Box.right, Box.bottom,
                    Doc.ThemedColorToRGB(Control.Color(), htseClient));
    return 2;
}

// Text drawn from its top left, over what lies below it.
void PrepareTextOut(TCanvas* Canvas, const TWinControl& Control) {
    // The font is assigned first because the callers measure with the canvas's font after this
    // call. The alignment is set since they pass the text's top left corner.
    Canvas->Font()->Assign(Control.Font());
    Canvas->Brush()->SetStyle(bsClear);
    SetTextAlign(Canvas->Handle(), TA_LEFT | TA_TOP);
    SetBkMode(Canvas->Handle(), TRANSPARENT);
}

}  // namespace

void TEditFormControlObj::DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) {
    TEditBaseFormControlObj::DrawInline1(Canvas, X1, Y1);
    TWinControl* Edit = WindowControl(TheControl());
    // On the screen the live control shows itself, and a record has no frame control to take a
    // font and colour from, so both stop after the inherited drawing.
    if (!IsPrintCopy() || !Edit) return;
    const int32_t W = ClientWidth(), H = ClientHeight();
    const int32_t E = PrintTextBox(Canvas, *FDocument, *TheControl(), *Edit, {X1, Y1, X1 + W, Y1 + H});
    PrepareTextOut(Canvas, *Edit);
    // A font height may be negative, meaning the character height without leading, hence the
    // absolute value. With H = 24 and a height of -13 the text starts 24 - 13 = 11, halved to 5,
    // less 1, so 4 pixels below the top.
    const int32_t F = std::abs(Canvas->Font()->Height());
    CanvasTextRect(Canvas, {X1 + E, Y1, X1 + W - E / 2, Y1 + H}, X1 + E, Y1 + (H - F) / 2 - 1, ShownText());
}

void TTextAreaFormControlObj::DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) {
    TEditBaseFormControlObj::DrawInline1(Canvas, X1, Y1);
    TWinControl* Memo = WindowControl(TheControl());
    if (!IsPrintCopy() || !Memo) return;
    const int32_t W = ClientWidth(), H = ClientHeight();
    const int32_t E = PrintTextBox(Canvas, *FDocument, *TheControl(), *Memo, {X1, Y1, X1 + W, Y1 + H});
    PrepareTextOut(Canvas, *Memo);
    const int32_t LineHeight = Canvas->TextHeight(L"A");
    const TRect Clip{X1 + E, Y1 + E, X1 + W - 2 * E, Y1 + H - 2 * E};
    // Displayed lines are counted, so text breaks on paper where the memo breaks it. With 12 lines
    // and Rows = 5 the first five are printed, wherever the memo is scrolled to.
    const int32_t Lines = std::min(TheControl()->LineCount(), Rows);
    for (int32_t I = 0; I < Lines; ++I) CanvasTextRect(Canvas, Clip, X1 + E, Y1 + E + I * LineHeight, GetLine(I));
}

void TButtonFormControlObj::DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) {
    TTypedFormControlObj::DrawInline1(Canvas, X1, Y1);
    TWinControl* Btn = WindowControl(TheControl());
    if (!IsPrintCopy() || !Btn) return;
    const int32_t W = ClientWidth(), H = ClientHeight();
    if (FDocument->PrintMonoBlack && MonochromeDevice(Canvas)) {
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Font()->Assign(Btn->Font());
        // Set after Assign, which would otherwise put the button's unmapped colour back.
        Canvas->Font()->SetColor(FDocument->ThemedColorToRGB(Btn->Font()->Color(), htseFont));
        FormControlRect(Canvas, X1, Y1, X1 + W, Y1 + H, true, true, Disabled, clWhite, ThemedColors(*FDocument));
        // With TA_CENTER the X passed is the middle of the caption, hence X1 + W / 2. The old
        // alignment is put back so that later text on this canvas is not centred too.
        const UINT OldAlign = SetTextAlign(Canvas->Handle(), TA_CENTER);
        CanvasTextRect(Canvas, {X1, Y1, X1 + W, Y1 + H}, X1 + W / 2, Y1 + (H - Canvas->TextHeight(L"A")) / 2, FValue);
        SetTextAlign(Canvas->Handle(), OldAlign);
        return;
    }
    // A button that cannot be pictured is left out of the page.
    try {
        // The picture is kept, so later prints stretch the first one to the current W and H
        // instead of painting the button again.
        if (!PaintBitmap) {
            PaintBitmap = std::make_unique<TBitmap>(W, H);
            PaintBitmap->Canvas()->Lock();
            // Unlocks at the end of this block, before the bitmap is printed, and also when
            // PaintTo throws.
            TFinally Unlock([&] { PaintBitmap->Canvas()->Unlock(); });
            Btn->PaintTo(PaintBitmap->Canvas()->Handle(), 0, 0);
        }
        PrintBitmapStretched(Canvas, X1, Y1, W, H, PaintBitmap.get());
    } catch (const std::exception&) {
    }
}

void TCheckBoxFormControlObj::DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) {
    TFormControlObj::DrawInline1(Canvas, X1, Y1);
    if (!IsPrintCopy()) {
        // A document without a viewer has no owner to ask for the option. The frame is 19 pixels
        // square, starts 3 pixels left of and above the control, and is placed by Left() and Top()
        // rather than X1 and Y1.
        if (Active && FDocument && FDocument->TheOwner && FDocument->TheOwner->ShowFocusRect()) {
            Canvas->Brush()->SetColor(clWhite);
            Canvas->DrawFocusRect({Left() - 3, Top() - 3, Left() + 16, Top() + 16});
        }
        return;
    }
    const int32_t W = ClientWidth(), H = ClientHeight();
    FormControlRect(Canvas, X1, Y1, X1 + W, Y1 + H, false, FDocument->PrintMonoBlack, Disabled, clWhite,
                    ThemedColors(*FDocument));
    if (!Checked()) return;
    TPen* Pen = Canvas->Pen();
    Pen->SetColor(clBlack);
    // The tick has a fixed size and only its height follows the box. With X1 = Y1 = 0 and H = 13,
    // Middle is 6 and the strokes run from (3, 6) through (5, 8) to (9, 4).
    const int32_t Middle = Y1 + H / 2;
    Canvas->MoveTo(X1 + 3, Middle);
    Canvas->LineTo(X1 + 5, Middle + 2);
    Canvas->LineTo(X1 + 9, Middle - 2);
}
