/*
 * Runs a print job that keeps each page as an object in memory. BeginDoc reads the printer's
 * metrics and starts the first page, NewPage adds further ones, and EndDoc or Abort finishes. The
 * derived class supplies the page and its canvas through MakePageCanvas, while the base class owns
 * both and tracks whether the current page was asked for.
 */
#include "PagePrinter.h"

#include "frame/Forms.h"
#include "frame/MetafileCanvas.h"
#include "frame/Printers.h"

void ThtPrinter::Assign(TPersistent* Source) {
    const auto* Other = dynamic_cast<const ThtPrinter*>(Source);
    if (!Other) {
        TComponent::Assign(Source);
        return;
    }
    // Only the metrics are copied; the title and the state of a running job stay as they are.
    FPPIX = Other->FPPIX;
    FPPIY = Other->FPPIY;
    FPaperWidth = Other->FPaperWidth;
    FPaperHeight = Other->FPaperHeight;
    FOffsetX = Other->FOffsetX;
    FOffsetY = Other->FOffsetY;
    FPgWidth = Other->FPgWidth;
    FPgHeight = Other->FPgHeight;
}

TPrinterMetrics ThtPrinter::Metrics() const {
    return {FPPIX, FPPIY, FPaperWidth, FPaperHeight, FPgWidth, FPgHeight, FOffsetX, FOffsetY};
}

void ThtPrinter::ReadPrinterMetrics(TPrinter* APrinter) {
    if (APrinter->Printers().empty()) throw EPrinter(L"Printer not available");
    HDC DC = APrinter->Handle();
    FPPIX = GetDeviceCaps(DC, LOGPIXELSX);
    FPPIY = GetDeviceCaps(DC, LOGPIXELSY);
    FPaperWidth = GetDeviceCaps(DC, PHYSICALWIDTH);
    FPaperHeight = GetDeviceCaps(DC, PHYSICALHEIGHT);
    FOffsetX = GetDeviceCaps(DC, PHYSICALOFFSETX);
    FOffsetY = GetDeviceCaps(DC, PHYSICALOFFSETY);
    FPgHeight = APrinter->PageHeight();
    FPgWidth = APrinter->PageWidth();
}

ThtPagePrinter::ThtPagePrinter(TComponent* AOwner)
    : ThtPrinter(AOwner), FPreviewPixelsPerInch(Screen ? Screen->PixelsPerInch() : USER_DEFAULT_SCREEN_DPI) {}

ThtPagePrinter::~ThtPagePrinter() { FreePages(); }

void ThtPagePrinter::SetUnits(TUnits Value) {
    FUnits = Value;
    FConvFac = Value == unInches ? 1.0 : 2.54;
}

void ThtPagePrinter::FreePages() {
    // The canvas goes first: it completes its page's recording.
    FCurCanvas.reset();
    FPages.clear();
}

TCanvas* ThtPagePrinter::Canvas() {
    // Merely asking counts as use, since drawing itself is not observed; EndDoc relies on this
    // flag.
    FUsedPage = true;
    return FCurCanvas.get();
}

void ThtPagePrinter::BeginDoc() {
    FPrinting = true;
    FreePages();
    // The metrics must be read before NewPage, which sizes the page by the paper.
    ReadPrinterMetrics(Printer());
    NewPage();
}

void ThtPagePrinter::NewPage() {
    auto [Page, PageCanvas] = MakePageCanvas();
    PageCanvas->Brush()->SetColor(clWhite);
    PageCanvas->Pen()->SetColor(clWhite);
    PageCanvas->Brush()->SetStyle(bsSolid);
    PageCanvas->Rectangle({0, 0, FPaperWidth, FPaperHeight});
    // Clears the brush after the white fill, so later text and shapes do not paint a background of
    // their own.
    PageCanvas->Brush()->SetStyle(bsClear);
    // Without a previous canvas this is the job's first page, which gets the default font. Later
    // pages inherit the font last set, so it must be copied before the old canvas is replaced.
    if (!FCurCanvas) {
        PageCanvas->Font()->SetPixelsPerInch(FPreviewPixelsPerInch);
        PageCanvas->Font()->SetName(L"Arial");
        PageCanvas->Font()->SetSize(10);
    } else {
        PageCanvas->Font()->Assign(FCurCanvas->Font());
    }
    // Replacing the canvas destroys the old one and so completes the previous page, which is still
    // alive in FPages.
    FCurCanvas = std::move(PageCanvas);
    FPages.push_back(std::move(Page));
    // The white fill went through PageCanvas rather than Canvas(), so the new page starts as
    // unused.
    FUsedPage = false;
    if (OnPageEvent) {
        bool StopPrinting = false;
        OnPageEvent(this, PageNumber(), StopPrinting);
    }
}

void ThtPagePrinter::EndDoc() {
    FPrinting = false;
    FCurCanvas.reset();
    if (!FUsedPage && !FPages.empty()) FPages.pop_back();
}

void ThtPagePrinter::Abort() {
    FPrinting = false;
    FreePages();
}

std::pair<std::unique_ptr<TObject>, std::unique_ptr<TCanvas>> TMetaFilePrinter::MakePageCanvas() {
    auto Page = std::make_unique<TMetafile>();
    Page->SetSize(FPaperWidth, FPaperHeight);
    // The canvas gets a bare pointer to the page, so the page has to outlive it.
    auto PageCanvas = std::make_unique<TMetafileCanvas>(Page.get(), nullptr);
    return {std::move(Page), std::move(PageCanvas)};
}
