// The viewer's printing: the page loop over a print copy of the document,
// page backgrounds, and page headers and footers drawn by the host or
// given as HTML.
#include <algorithm>

#include "frame/Forms.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/pictures/HtmlGlobals.h"
#include "html/pictures/HtmlGlobalsWin.h"
#include "html/pictures/Images.h"
#include "html/viewer/HtmlViewer.h"
#include "html/viewer/PagePrinter.h"

// State of one print. It lives on the stack of Print, and FPrintRun points to it meanwhile, so
// that ReleasePrinting can empty it if the viewer goes away during an event. It is not copyable
// because its destructor deletes the region handles.
struct THtmlViewer::TPrintRun {
    explicit TPrintRun(ThtPrinter* APrinter, ThtPrintPreviewMode AMode) : P(APrinter), Mode(AMode) {}
    TPrintRun(const TPrintRun&) = delete;
    TPrintRun& operator=(const TPrintRun&) = delete;
    ~TPrintRun() { FreeRegions(); }
    // Nulls each handle as it deletes it, so calling this again does nothing: Release or
    // EndPrintRun runs first, the destructor after.
    void FreeRegions() {
        for (HRGN* Region : {&ContentRegion, &PageRegion})
            if (*Region) DeleteObject(std::exchange(*Region, nullptr));
    }
    // Everything the viewer shares with the copy goes; the printer stays.
    void Release() {
        // The two viewers were made inside the message window, so they must go before it.
        Header.reset();
        Footer.reset();
        MessageWindow.reset();
        FreeRegions();
        Copy.reset();
    }

    ThtPrinter* P;
    ThtPrintPreviewMode Mode;
    std::unique_ptr<ThtDocument> Copy;
    TPrintGeometry G, FirstG;  // now, and before an event moved the top margin
    // The top margin when the print began, restored at its end, and the one the current geometry
    // was built for.
    double SavedMarginTop = 0, MarginTopSeen = 0;
    int32_t XOrg = 0;
    int32_t DocH = 0;
    HRGN ContentRegion = nullptr, PageRegion = nullptr;
    TFont SavedFont;
    TPen SavedPen;
    TBrush SavedBrush;
    std::unique_ptr<TMessageOnlyWindow> MessageWindow;  // outlives the viewers made in it
    std::unique_ptr<THtmlViewer> Header, Footer;
    bool StopPrinting = false;
    bool NoRoom = false;
};

namespace {

// One document pixel becomes PPI / SPPI printer pixels.
void SetPrintMapping(HDC DC, const TPrintGeometry& G, const TPrinterMetrics& M) {
    // GDI ignores both extents in its fixed-scale mapping modes, so the mode comes first. With
    // SPPI 96 and PPIX 600, drawing 96 units wide covers 600 printer pixels.
    SetMapMode(DC, MM_ANISOTROPIC);
    SetWindowExtEx(DC, G.SPPI, G.SPPI, nullptr);
    SetViewportExtEx(DC, M.PPIX, M.PPIY, nullptr);
}

// R is in printer pixels: clip regions are in device units, whatever the mapping mode.
// SelectClipRgn copies the region, so the handle can be deleted at once.
void ClipTo(HDC DC, const TRect& R) {
    HRGN Region = CreateRectRgn(R.left, R.top, R.right, R.bottom);
    SelectClipRgn(DC, Region);
    DeleteObject(Region);
}

HRGN RegionOf(const TRect& R) { return CreateRectRgn(R.left, R.top, R.right, R.bottom); }

}  // namespace

int32_t THtmlViewer::PrintPreview(TMetaFilePrinter* Prn, bool NoOutput, int32_t FromPage, int32_t ToPage) {
    return Print(Prn, FromPage, ToPage, NoOutput ? ppNoOutput : ppPreview);
}

void THtmlViewer::SetOwnPrinter(ThtPrinter* Value) {
    // Without this check, setting the same printer again would delete it in AbortPrint and then
    // keep the dangling pointer.
    if (Value == vwP) return;
    AbortPrint();
    vwP = Value;
}

// The viewer owns vwP: an open job is aborted, then the printer is deleted and the pointer nulled.
// A printer passed to Print is not touched here unless it is that same object.
void THtmlViewer::AbortPrint() {
    if (!vwP) return;
    if (vwP->Printing()) vwP->Abort();
    delete std::exchange(vwP, nullptr);
}

// Ends a print still on the stack. The run's P is aborted but not deleted, since this run doesn't
// own it; the copy, viewers and regions are freed here, and AbortPrint then deals with the
// viewer's own printer.
void THtmlViewer::ReleasePrinting() {
    if (FPrintRun) {
        try {
            if (FPrintRun->P->Printing()) FPrintRun->P->Abort();
        } catch (const std::exception&) {
            // The viewer goes either way.
        }
        FPrintRun->Release();
        FPrintRun = nullptr;
    }
    AbortPrint();
}

int32_t THtmlViewer::Print(ThtPrinter* Prn, int32_t FromPage, int32_t ToPage, ThtPrintPreviewMode Mode) {
    if (!Prn) throw EIllegalArgument(L"No printer to print or preview to.");
    const bool Recording = dynamic_cast<TMetaFilePrinter*>(Prn) != nullptr;
    if (Mode == ppNoOutput && !Recording)
        throw EIllegalArgument(Format(L"Getting the total number of pages to print requires a printer based on "
                                      L"TMetaFilePrinter but not a %s",
                                      Prn->ClassName()));
    if (Mode == ppPreview && !Recording)
        throw EIllegalArgument(
            Format(L"Previewing a print requires a printer based on TMetaFilePrinter but not a %s", Prn->ClassName()));
    if (Mode == ppAuto) Mode = Recording ? ppPreview : ppMultiPrint;
    // A shared flag, held locally so that it can still be read after an event handler has
    // destroyed the viewer. No member may be touched once it reads false.
    const std::shared_ptr<bool> Alive = FAlive;
    FPage = 0;
    bool StopPrinting = false;
    // Drops the table state of an earlier print, which DrawPageBody would otherwise take up on the
    // first page.
    SetTablePartRec(nullptr);
    if (OnPageEvent) OnPageEvent(this, 0, StopPrinting);
    if (!*Alive || InProcessing() || FSectionList->Count() == 0) return 0;

    TPrintRun Run(Prn, Mode);
    // A stop asked for at page 0 keeps the page loop from starting; the layout and the first
    // page's event still take place.
    Run.StopPrinting = StopPrinting;
    Run.SavedMarginTop = Run.MarginTopSeen = PrintMarginTop();
    FPrintRun = &Run;
    try {
        // False means that the viewer was destroyed on the way, so this returns without
        // EndPrintRun, which works on members.
        if (!PrintRun(Run, FromPage, ToPage)) return 0;
    } catch (...) {
        if (*Alive) EndPrintRun(Run, FromPage);
        throw;
    }
    EndPrintRun(Run, FromPage);
    return FPage;
}

bool THtmlViewer::PrintRun(TPrintRun& Run, int32_t FromPage, int32_t ToPage) {
    const std::shared_ptr<bool> Alive = FAlive;
    ThtPrinter* P = Run.P;
    // Printing lays out and scrolls this copy, leaving the document on the screen with its own
    // layout and offset.
    Run.Copy = ThtDocument::CreateCopy(*FSectionList);
    ThtDocument& C = *Run.Copy;
    C.SetYOffset(0);
    FPage = 1;
    C.Printing = true;
    C.NoOutput = Run.Mode == ppNoOutput;
    C.BackGround = 0xFFFFFF;
    // The sections and objects report each link they print, with its page.
    C.LinkDrawnEvent = OnLinkDrawn;
    if (!FTitle.empty()) P->SetTitle(FTitle);
    // A job left open by an earlier ppMultiPrint call goes on with a new page, so several
    // documents can share one job.
    if (P->Printing())
        P->NewPage();
    else
        P->BeginDoc();

    const TPrinterMetrics M = P->Metrics();
    TPrintGeometry& G = Run.G;
    if (!ComputePrintGeometry(M, {PrintMarginLeft(), PrintMarginRight(), PrintMarginTop(), PrintMarginBottom()},
                              PixelsPerInch(), PrintScale(), G)) {
        // The job has already begun here, so this returns true to let EndPrintRun close it and set
        // the page count to 0.
        Run.NoRoom = true;
        return true;
    }
    // Kept so that a moved top margin is applied to the first geometry each time and changes don't
    // add up.
    Run.FirstG = G;
    TRect PageArea = G.PageArea();
    C.SetPageArea(PageArea);
    TCanvas* Canvas = P->Canvas();
    SetPrintMapping(Canvas->Handle(), G, M);
    int32_t ScrollWidth = 0, Curs = 0;
    // Measured on the printer's canvas after the mapping is set, so that line breaks follow the
    // print. It yields the document's height, and ScrollWidth, from which the pages side by side
    // are counted.
    Run.DocH = C.DoLogic(CreateMeasuringCanvas(Canvas).get(), 0, G.WidthD, G.HeightD, 0, ScrollWidth, Curs);
    if (Run.Mode == ppNoOutput || Run.Mode == ppPreview) {
        FPrintedSize = {ScrollWidth, Run.DocH};
        FWidthRatio = PrintWidthRatio(ScrollWidth, G.WidthD, G.SPPI);
    }

    Run.ContentRegion = RegionOf(G.ContentRegion(M.PageWidth, M.PageHeight));
    Run.PageRegion = RegionOf({0, 0, M.PageWidth, M.PageHeight});
    Application->ProcessMessages();
    // Handling messages, like calling an event, can destroy the viewer, hence a check after each.
    if (!*Alive) return false;
    if (OnPageEvent) OnPageEvent(this, FPage, Run.StopPrinting);
    if (!*Alive) return false;
    if (OnPrintHTMLHeader || OnPrintHTMLFooter) Run.MessageWindow = std::make_unique<TMessageOnlyWindow>();
    if (OnPrintHTMLHeader) Run.Header = CreateHeaderFooterViewer(Run.MessageWindow->Handle());
    if (OnPrintHTMLFooter) Run.Footer = CreateHeaderFooterViewer(Run.MessageWindow->Handle());
    const int32_t HPages = HorizontalPageCount(ScrollWidth, G.WidthD, PrintMaxHPages());

    int32_t TopY = 0, PrevBottom = 0;
    // Each turn prints one slice of the document over HPages sheets. FPage counts every sheet, but
    // ToPage is compared only between slices, so a slice once begun goes through all its sheets.
    while (FPage <= ToPage && !Run.StopPrinting) {
        // Puts document row TopY at the top of the body: with TopY 900 and TopD 90 the offset is
        // 810, and row 900 is drawn at 90.
        C.SetYOffset(TopY - G.TopD);
        C.SetPageArea(PageArea);
        for (int32_t H = 0; H < HPages; ++H) {
            PrintPage(Run, FromPage, ToPage, H, PageArea);
            if (H != HPages - 1) {
                P->NewPage();
                ++FPage;
            }
        }
        TopY = C.PageBottom;
        Application->ProcessMessages();
        if (!*Alive) return false;
        if (OnPageEvent) OnPageEvent(this, FPage, Run.StopPrinting);
        if (!*Alive) return false;
        // Ends at the document's end, less the bottom margin: with DocH 2000 and a margin of 10, a
        // page ending at 1990 is the last. A page that ends no lower than the one before also
        // stops the loop, which could otherwise run forever.
        if (TopY >= Run.DocH - MarginHeight() || TopY <= PrevBottom) Run.StopPrinting = true;
        PrevBottom = TopY;
        // Slices before FromPage ask for no new page here; their bodies are drawn out of sight
        // just to find where the next slice starts.
        if (!Run.StopPrinting && FromPage <= FPage && FPage < ToPage) P->NewPage();
        // Leaves FPage one past the last page; EndPrintRun takes the one off again.
        ++FPage;
    }
    return true;
}

// One horizontal page of the current slice, with its headers and footers.
void THtmlViewer::PrintPage(TPrintRun& Run, int32_t FromPage, int32_t ToPage, int32_t HPage, TRect& PageArea) {
    TPrintGeometry& G = Run.G;
    const TPrinterMetrics M = Run.P->Metrics();
    TCanvas* Canvas = Run.P->Canvas();
    HDC DC = Canvas->Handle();
    Run.XOrg = HPage * G.WidthD;
    Run.SavedPen.Assign(Canvas->Pen());
    Run.SavedFont.Assign(Canvas->Font());
    Run.SavedBrush.Assign(Canvas->Brush());
    SetPrintMapping(DC, G, M);
    // Shifts the view right by whole page widths: with WidthD 700, the third sheet (HPage 2)
    // starts at 1400.
    SetWindowOrgEx(DC, Run.XOrg, 0, nullptr);
    SelectClipRgn(DC, Run.ContentRegion);
    int32_t X = G.LeftD;
    if (FPage < FromPage) {
        // Laid out to find the page's end, drawn where the clip hides it.
        X = G.LeftD + 3 * G.WidthD;
    } else if (FOptions.Contains(htPrintBackground)) {
        PaintPageBackground(Canvas, G.LeftD + Run.XOrg, G.TopD, G.WidthD, G.HeightD, FPaintPanel->Color());
    }
    Run.Copy->LinkPage = FPage;
    // Comes before the headers and footers, because PrintHTMLHeaderFooter needs the PageBottom
    // found here to tell the last page.
    DrawPageBody(Run, Canvas, PageArea, X);
    SelectClipRgn(DC, nullptr);

    if (FPage <= ToPage) {
        Canvas->Pen()->Assign(&Run.SavedPen);
        const UINT SavedAlign = SetTextAlign(DC, 0);
        // Headers and footers lie outside the body, so the clip widens to the whole printable
        // area.
        SelectClipRgn(DC, Run.PageRegion);
        SetWindowOrgEx(DC, Run.XOrg, 0, nullptr);
        if (OnPrintHeader) OnPrintHeader(this, Canvas, FPage, G.PageWD, G.TopD, Run.StopPrinting);
        // Makes y = 0 the top of the footer: with TopD 96 and HeightD 864 the origin is -960, so
        // the handler's row 0 falls 960 document pixels down the page.
        SetWindowOrgEx(DC, Run.XOrg, -(G.TopD + G.HeightD), nullptr);
        if (OnPrintFooter)
            OnPrintFooter(this, Canvas, FPage, G.PageWD, G.PageHD - G.TopD - G.HeightD, Run.StopPrinting);
        PrintHTMLHeaderFooter(Run, Canvas, false, OnPrintHTMLHeader, Run.Header.get());
        PrintHTMLHeaderFooter(Run, Canvas, true, OnPrintHTMLFooter, Run.Footer.get());
        SetTextAlign(DC, SavedAlign);
        SelectClipRgn(DC, nullptr);
    }

    // An event may have moved the top margin: later slices start lower.
    const double MarginTop = PrintMarginTop();
    if (MarginTop != Run.MarginTopSeen) {
        G = Run.FirstG;
        // The shift is taken from the margin at the start. If that was 2 cm and events set 3 and
        // then 4, the first geometry moves by 1 and then by 2.
        MoveTopMargin(G, MarginTop - Run.SavedMarginTop, M.PPIY);
        PageArea = G.PageArea(Run.XOrg);
        DeleteObject(Run.ContentRegion);
        Run.ContentRegion = RegionOf(G.ContentRegion(M.PageWidth, M.PageHeight));
        Run.MarginTopSeen = MarginTop;
    }
}

// Draws the body, in several passes when a table is split over pages. The table part record says
// which pass comes next: heading rows, body rows or footer rows, each with its own offset and
// clip. A record left at DoHead or DoBody3 ends the loop and is taken up by the next call.
void THtmlViewer::DrawPageBody(TPrintRun& Run, TCanvas* Canvas, const TRect& PageArea, int32_t X) {
    ThtDocument& C = *Run.Copy;
    const TPrintGeometry& G = Run.G;
    HDC DC = Canvas->Handle();
    const int32_t PPIY = Run.P->PixelsPerInchY();
    // Limits drawing to a band of rows, given in printer pixels. Callers convert from document
    // pixels: row 144 at PPIY 600 and SPPI 96 is 900.
    const auto ClipRows = [&](int32_t Top, int32_t Bottom) {
        ClipTo(DC, {G.LeftP, Top, G.LeftP + G.WidthP + 2, Bottom});
    };
    TTablePartRec* Rec = TablePartRec();
    do {
        TRect R = PageArea;
        switch (Rec ? Rec->TablePart : Normal) {
        case Normal:
            C.Draw(Canvas, PageArea, G.WidthD, X, 0, 0, 0);
            ClearPageEdges(Run, Canvas, C.PageBottom - C.YOff);
            break;
        case DoHead:
            C.SetYOffset(Rec->PartStart - G.TopD);
            R.bottom = R.top + Rec->PartHeight;
            ClipRows(G.TopP, MulDiv(R.bottom, PPIY, G.SPPI));
            C.Draw(Canvas, R, G.WidthD, X, 0, 0, 0);
            break;
        case DoBody1:
        case DoBody3:
            // Starts one pixel above the end of what is already drawn, so the parts overlap and
            // leave no gap. The offset below then puts PartStart on that row.
            R.top = C.PageBottom - C.YOff - 1;
            C.SetYOffset(Rec->PartStart - R.top);
            // Off the page first, so that the table measures its rows.
            C.Draw(Canvas, R, G.WidthD, X + 3 * G.WidthD, 0, 0, 0);
            // Set between the two passes: the first has found PageBottom, which bounds the clip,
            // and the second draws the rows in view.
            Rec->TablePart = DoBody2;
            R.bottom = C.PageBottom - C.YOff + 1;
            ClipRows(MulDiv(R.top, PPIY, G.SPPI), MulDiv(R.bottom, PPIY, G.SPPI));
            C.Draw(Canvas, R, G.WidthD, X, 0, 0, 0);
            if (Rec->TablePart != Normal) ClearPageEdges(Run, Canvas, C.PageBottom - C.YOff);
            break;
        case DoFoot: {
            R.top = C.PageBottom - C.YOff;
            R.bottom = R.top + Rec->PartHeight;
            ClipRows(MulDiv(R.top, PPIY, G.SPPI), MulDiv(R.bottom, PPIY, G.SPPI));
            C.SetYOffset(Rec->PartStart - R.top);
            // Drawing the footer rows can change PageBottom, but the next slice must start where
            // the body rows ended, so the value is kept and put back.
            const int32_t PageBottom = C.PageBottom;
            C.Draw(Canvas, R, G.WidthD, X, 0, 0, 0);
            C.PageBottom = PageBottom;
            break;
        }
        case DoBody2:
            break;
        }
        // Read anew, since drawing may have set or changed the record.
        Rec = TablePartRec();
    } while (Rec && Rec->TablePart != Normal && Rec->TablePart != DoHead && Rec->TablePart != DoBody3);
}

// Paints white over what was drawn above the body and below PageEnd, such as lines that belong to
// the next page. PageEnd is in document pixels down the page, not down the document.
void THtmlViewer::ClearPageEdges(TPrintRun& Run, TCanvas* Canvas, int32_t PageEnd) {
    if (Run.Mode == ppNoOutput) return;
    const TPrintGeometry& G = Run.G;
    // Where the slice of this horizontal page lies in the document.
    const int32_t Left = G.LeftD + Run.XOrg;
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Pen()->SetColor(clWhite);
    Canvas->Rectangle({Left, 0, Left + G.WidthD + 1, G.TopD - 2});
    Canvas->Rectangle({Left, PageEnd, Left + G.WidthD + 1, G.TopD + G.HeightD + 1});
    // The white has also covered the background below PageEnd. It is painted again from the same
    // origin and size as in PrintPage, so the tiles line up, with the clip keeping it to the gap.
    if (FOptions.Contains(htPrintBackground) && PageEnd - G.TopD < G.HeightD) {
        // Widened to 64 bits because the product can overflow 32. PageEnd 480 at 600 and 96 per
        // inch gives 3000, plus 2.
        const int32_t Top = static_cast<int32_t>(int64_t(PageEnd) * Run.P->PixelsPerInchY() / G.SPPI) + 2;
        ClipTo(Canvas->Handle(), {G.LeftP, Top, G.LeftP + G.WidthP, G.TopP + G.HeightP});
        PaintPageBackground(Canvas, G.LeftD + Run.XOrg, G.TopD, G.WidthD, G.HeightD, FPaintPanel->Color());
    }
    Canvas->Pen()->Assign(&Run.SavedPen);
    Canvas->Font()->Assign(&Run.SavedFont);
    Canvas->Brush()->Assign(&Run.SavedBrush);
}

void THtmlViewer::PaintPageBackground(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TColor Color) {
    // The background comes from the viewer's own document, not the print copy. That is why a
    // header or footer viewer can be asked to paint its own.
    const ThtDocument& Doc = *FSectionList;
    ThtImage* Image = ShownBackground(Doc);
    const TRect R{X, Y, X + W, Y + H};
    if (!Image) {
        Canvas->Brush()->SetColor(Color);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->FillRect(R);
        return;
    }
    const int32_t IW = Image->Width(), IH = Image->Height();
    int32_t XStart, YStart, XEnd, YEnd;
    BackgroundTileRange(Doc.BackgroundImagePosition, {R.left, R.top, R.right, R.bottom}, -X, -Y, W, H, IW, IH,
                        XStart, YStart, XEnd, YEnd);
    std::unique_ptr<ThtBitmapImage> Stretched;
    // An image one pixel wide or high would take a very large number of tiles, so it is stretched
    // towards the range first. Stretched must live until PrintTiled is done, as Image then points
    // into it.
    if (IW == 1 || IH == 1) {
        TBitmap* Mask = Image->Mask();
        Stretched = std::make_unique<ThtBitmapImage>(
            StretchThinBitmap(Image->Bitmap(), XEnd - XStart, YEnd - YStart).release(),
            Mask ? StretchThinBitmap(Mask, XEnd - XStart, YEnd - YStart).release() : nullptr, itrLLCorner, true,
            true);
        Image = Stretched.get();
    }
    HDC DC = Canvas->Handle();
    HPALETTE OldPalette = SelectPalette(DC, ScreenPalette, FALSE);
    RealizePalette(DC);
    const TColor OldBrush = Canvas->Brush()->Color();
    // GDI draws the set and clear bits of a monochrome bitmap in the background and text colours,
    // so white and black carry a mask over unchanged.
    const COLORREF OldBack = SetBkColor(DC, RGB(255, 255, 255)), OldText = SetTextColor(DC, 0);
    Canvas->Brush()->SetColor(ThemedColorToRGB(Color, htseClient) | PaletteRelativeBitOf(ScreenColorBits));
    Canvas->Brush()->SetStyle(bsSolid);
    // The colour goes under the tiles and shows where the image is transparent or does not reach.
    Canvas->FillRect(R);
    Image->PrintTiled(Canvas, XStart, YStart, XEnd, YEnd, Image->Width(), Image->Height(), Color);
    Canvas->Brush()->SetColor(OldBrush);
    SetBkColor(DC, OldBack);
    SetTextColor(DC, OldText);
    if (OldPalette) SelectPalette(DC, OldPalette, TRUE);
}

void THtmlViewer::PrintHTMLHeaderFooter(TPrintRun& Run, TCanvas* Canvas, bool IsFooter,
                                        const ThtmlPagePrinted& Event, THtmlViewer* HFViewer) {
    if (!Event) return;
    const TPrintGeometry& G = Run.G;
    int32_t XL = G.LeftD, XR = G.LeftD + G.WidthD;
    // Known only once the body is drawn, as PageBottom is where this page's slice ended.
    const bool LastPage = Run.Copy->PageBottom > Run.DocH;
    // Outside the try block, so an exception from the host's handler ends the print, while one
    // from laying out or drawing the result does not.
    Event(this, HFViewer, FPage, LastPage, XL, XR, Run.StopPrinting);
    try {
        const std::unique_ptr<ThtDocument> Copy = ThtDocument::CreateCopy(*HFViewer->SectionList());
        Copy->Printing = true;
        Copy->NoOutput = Run.Mode == ppNoOutput;
        int32_t ScrollWidth = 0, Curs = 0;
        const int32_t H =
            Copy->DoLogic(CreateMeasuringCanvas(Canvas).get(), 0, XR - XL, 300, 0, ScrollWidth, Curs);
        HDC DC = Canvas->Handle();
        int32_t Visible, Scroll;
        if (IsFooter) {
            // The x origin is 0 and not XOrg, so the header or footer stands in the same place on
            // each sheet of a slice.
            SetWindowOrgEx(DC, 0, -(G.TopD + G.HeightD), nullptr);
            Visible = std::min(G.PageHD - G.TopD - G.HeightD, H);
            Scroll = 0;
        } else {
            // The header's bottom meets the body's top.
            SetWindowOrgEx(DC, 0, 0, nullptr);
            Visible = G.TopD;
            // With TopD 96, a header 60 high gets -36 and fills rows 36 to 96. One 120 high gets
            // 24 and loses its top 24 rows.
            Scroll = H - G.TopD;
        }
        HFViewer->PaintPageBackground(Canvas, XL, -Scroll, XR - XL, H, HFViewer->PaintPanel()->Color());
        Copy->SetYOffset(Scroll);
        Copy->Draw(Canvas, {XL, 0, XR, Visible}, XR - XL, XL, 0, 0, 0);
    } catch (const std::exception&) {
        // A header or footer that fails leaves its margin empty.
    }
}

std::unique_ptr<THtmlViewer> THtmlViewer::CreateHeaderFooterViewer(HWND MessageWindow) {
    auto Viewer = std::make_unique<THtmlViewer>(nullptr);
    Viewer->SetParentWindow(MessageWindow);
    Viewer->SetVisible(false);
    // Creates the window while the hidden message window is still its parent; the viewer's own
    // parent, if it has one, is set after.
    Viewer->HandleNeeded();
    if (Parent()) Viewer->SetParent(Parent());
    Viewer->SetDefBackground(DefBackground());
    Viewer->SetDefFontName(DefFontName());
    Viewer->SetDefFontSize(DefFontSize());
    Viewer->SetDefFontColor(DefFontColor());
    Viewer->SetCodePage(CodePage());
    Viewer->SetStyleElements(StyleElements());
    // No margin may add to the laid-out height, from which the header's position is worked out.
    Viewer->SetMarginHeight(0);
    // Takes the mode the main document ended up in, so both are laid out by the same rules.
    Viewer->SetQuirksMode(FSectionList->FUseQuirksMode ? qmQuirks : qmStandards);
    Viewer->SectionList()->PrintBackground = true;
    Viewer->SectionList()->PrintTableBackground = true;
    return Viewer;
}

void THtmlViewer::EndPrintRun(TPrintRun& Run, int32_t FromPage) {
    Run.Header.reset();
    Run.Footer.reset();
    Run.MessageWindow.reset();
    Run.FreeRegions();
    ThtPrinter* P = Run.P;
    if (P->Printing()) {
        switch (Run.Mode) {
        case ppSinglePrint:
            // FPage stands one past the last page laid out.
            if (FPage - 1 < FromPage || Run.NoRoom)
                P->Abort();
            else
                P->EndDoc();
            break;
        // The job stays open for the next Print call; closing it is left to the caller.
        case ppMultiPrint:
            break;
        default:
            P->EndDoc();
        }
    }
    FPage = Run.NoRoom ? 0 : std::max(0, FPage - 1);
    // Undoes what the events did to the margin, so the next print starts from the user's setting.
    SetPrintMarginTop(Run.SavedMarginTop);
    Run.Copy.reset();
    FPrintRun = nullptr;
}
