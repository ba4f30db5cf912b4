// The printers the viewer prints on: an abstract page printer, and the
// one that records every page as a metafile for a preview or a count.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "frame/GraphicFiles.h"
#include "html/viewer/Printing.h"

class TPrinter;

class ThtPrinter : public TComponent {
public:
    using TComponent::TComponent;

    // Another ThtPrinter gives its resolution, paper and printable area.
    void Assign(TPersistent* Source) override;

    int32_t OffsetX() const { return FOffsetX; }
    int32_t OffsetY() const { return FOffsetY; }
    int32_t PaperHeight() const { return FPaperHeight; }
    int32_t PaperWidth() const { return FPaperWidth; }
    int32_t PageHeight() const { return FPgHeight; }
    int32_t PageWidth() const { return FPgWidth; }
    int32_t PixelsPerInchX() const { return FPPIX; }
    int32_t PixelsPerInchY() const { return FPPIY; }
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    TPrinterMetrics Metrics() const;

    virtual TCanvas* Canvas() = 0;
    virtual int32_t PageNumber() = 0;
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;

protected:
    // Takes the metrics of APrinter's device; EPrinter "Printer not
    // available" when the system has no printer.
    void ReadPrinterMetrics(TPrinter* APrinter);

    int32_t FOffsetX = 0, FOffsetY = 0;
    int32_t FPaperHeight = 0, FPaperWidth = 0;
    int32_t FPgHeight = 0, FPgWidth = 0;
    int32_t FPPIX = 0, FPPIY = 0;
    bool FPrinting = false;
    String FTitle;
    bool FAborted = false;
};

enum TUnits { unInches, unCentimeters };

// Keeps every page as a picture of its own, in page order.
class ThtPagePrinter : public ThtPrinter {
public:
    explicit ThtPagePrinter(TComponent* AOwner);
    ~ThtPagePrinter() override;

    // The page being drawn; asking for it marks the page as used.
    TCanvas* Canvas() override;
    int32_t PageNumber() override { return static_cast<int32_t>(FPages.size()); }
    int32_t LastAvailablePage() { return PageNumber(); }
    // Forgets the pages made before and starts the first one.
    void BeginDoc() override;
    // Completes the page being drawn and starts another, white.
    void NewPage() override;
    // Completes the job; a last page never drawn on is dropped.
    void EndDoc() override;
    // Drops the job and every page.
    void Abort() override;

    int32_t PreviewPixelsPerInch() const { return FPreviewPixelsPerInch; }
    void SetPreviewPixelsPerInch(int32_t Value) { FPreviewPixelsPerInch = Value; }
    TUnits Units() const { return FUnits; }
    void SetUnits(TUnits Value);
    // Called as each page starts, with the number of pages so far.
    TPageEvent OnPageEvent;

protected:
    // A new page and a canvas that draws into it.
    virtual std::pair<std::unique_ptr<TObject>, std::unique_ptr<TCanvas>> MakePageCanvas() = 0;
    TObject* Page(int32_t Index) const { return FPages.at(static_cast<size_t>(Index)).get(); }

private:
    void FreePages();

    int32_t FPreviewPixelsPerInch;
    std::vector<std::unique_ptr<TObject>> FPages;
    std::unique_ptr<TCanvas> FCurCanvas;
    TUnits FUnits = unInches;
    double FConvFac = 1.0;
    bool FUsedPage = false;
};

// Records its pages as metafiles of the paper's size, measured against the
// screen.
class TMetaFilePrinter : public ThtPagePrinter {
public:
    using ThtPagePrinter::ThtPagePrinter;
    // The recorded page Index (from 0); a page still being drawn is empty.
    TMetafile* MetaFile(int32_t Index) const { return static_cast<TMetafile*>(Page(Index)); }

protected:
    std::pair<std::unique_ptr<TObject>, std::unique_ptr<TCanvas>> MakePageCanvas() override;
};
