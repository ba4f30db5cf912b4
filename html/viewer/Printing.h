// What printing a document needs apart from the devices: the modes of a
// print call, its errors, and where the document goes on the paper.
#pragma once

#include <cstdint>
#include <functional>

#include "frame/Types.h"
#include "html/viewer/Loading.h"

// ppNoOutput counts pages without drawing them.
enum ThtPrintPreviewMode { ppAuto, ppNoOutput, ppPreview, ppSinglePrint, ppMultiPrint };

NORVANE_EXCEPTION(EIllegalArgument, EhtException);

// Told of each page; StopPrinting ends printing after it.
using TPageEvent = std::function<void(TObject* Sender, int32_t NumPage, bool& StopPrinting)>;

// What a printer answers of its paper, in printer pixels.
struct TPrinterMetrics {
    int32_t PPIX = 0, PPIY = 0;  // pixels per inch
    int32_t PaperWidth = 0, PaperHeight = 0;
    int32_t PageWidth = 0, PageHeight = 0;  // the printable area
    int32_t OffsetX = 0, OffsetY = 0;       // of the printable area from the paper's edge
};

// Margins from the paper's edges, in centimetres.
struct TPrintMargins {
    double Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// Where the document goes on a page. Names ending in P are printer pixels
// from the printable area's corner, names ending in D document pixels;
// SPPI is the document pixels per inch of paper.
struct TPrintGeometry {
    int32_t SPPI = 0;
    int32_t LeftP = 0, WidthP = 0, TopP = 0, HeightP = 0;
    int32_t LeftD = 0, WidthD = 0, PageWD = 0, TopD = 0, HeightD = 0, PageHD = 0;

    // The document's slice on the page XOrg document pixels to the right.
    TRect PageArea(int32_t XOrg = 0) const { return {LeftD + XOrg, TopD, LeftD + WidthD + XOrg, TopD + HeightD}; }
    // The printer pixels the document may mark on a page of the printable
    // area PageWidth x PageHeight.
    TRect ContentRegion(int32_t PageWidth, int32_t PageHeight) const;
};

// Trunc(Centimetres / 2.54 x PixelsPerInch).
int32_t CentimetresToPixels(double Centimetres, int32_t PixelsPerInch);
// The geometry for a document shown at ScreenPPI and printed at PrintScale.
// False, G undefined, when the printer answers no resolution or the margins
// leave no room (or sizes beyond 32 bits).
bool ComputePrintGeometry(const TPrinterMetrics& Metrics, const TPrintMargins& Margins, int32_t ScreenPPI,
                          double PrintScale, TPrintGeometry& G);
// The top margin grew by Delta centimetres: the content starts lower and
// is shorter by as much.
void MoveTopMargin(TPrintGeometry& G, double Delta, int32_t PPIY);
// Pages side by side for content ScrollWidth wide: those it needs, within
// 1 .. MaxHPages.
int32_t HorizontalPageCount(int32_t ScrollWidth, int32_t WidthD, int32_t MaxHPages);
// How much wider than the page the content is; above 1 rounded up to a
// whole number of document pixels per inch.
double PrintWidthRatio(int32_t ScrollWidth, int32_t WidthD, int32_t SPPI);
