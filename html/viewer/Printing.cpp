/*
 * Works out where content goes on a printed page, in printer pixels (names ending in P) and at the
 * scaled screen resolution SPPI (names ending in D). ComputePrintGeometry turns the printer's
 * metrics and the margins in centimetres into both sets, and MoveTopMargin shifts them together.
 * The remaining functions build the region for the content, count the pages needed side by side
 * and find the ratio for content that is too wide.
 */
#include "Printing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Limits = std::numeric_limits<int32_t>;

// Trunc of X when it fits 32 bits.
bool TruncInto(double X, int64_t& Result) {
    // The bounds are one wider than the type because truncation goes towards zero: 2147483647.9
    // still fits, as 2147483647.
    if (!std::isfinite(X) || X <= double(Limits::min()) - 1 || X >= double(Limits::max()) + 1) return false;
    Result = static_cast<int64_t>(std::trunc(X));
    return true;
}

bool Fits(int64_t X) { return X >= Limits::min() && X <= Limits::max(); }

}  // namespace

TRect TPrintGeometry::ContentRegion(int32_t PageWidth, int32_t PageHeight) const {
    return {LeftP, std::max(0, TopP), std::min(PageWidth, LeftP + WidthP + 2), std::min(PageHeight, TopP + HeightP)};
}

int32_t CentimetresToPixels(double Centimetres, int32_t PixelsPerInch) {
    int64_t Result = 0;
    // A result beyond 32 bits gives 0.
    return TruncInto(Centimetres / 2.54 * PixelsPerInch, Result) ? static_cast<int32_t>(Result) : 0;
}

bool ComputePrintGeometry(const TPrinterMetrics& M, const TPrintMargins& Margins, int32_t ScreenPPI,
                          double PrintScale, TPrintGeometry& G) {
    const double Sppi = std::nearbyint(ScreenPPI * PrintScale);
    // The range test is negated so that a NaN, which fails every comparison, is refused too.
    if (M.PPIX <= 0 || M.PPIY <= 0 || !(Sppi >= 1 && Sppi <= Limits::max())) return false;
    G.SPPI = static_cast<int32_t>(Sppi);
    const double FX = Sppi / M.PPIX, FY = Sppi / M.PPIY;
    // What remains of the paper beyond the printable area: paper 5100, page 4900 and offset 100
    // leave 100 at the right.
    const int64_t RightOff = std::max<int64_t>(0, int64_t(M.PaperWidth) - M.PageWidth - M.OffsetX);
    const int64_t BottomOff = std::max<int64_t>(0, int64_t(M.PaperHeight) - M.PageHeight - M.OffsetY);
    int64_t Left, Right, Top, Bottom;
    if (!TruncInto(Margins.Left / 2.54 * M.PPIX, Left) || !TruncInto(Margins.Right / 2.54 * M.PPIX, Right) ||
        !TruncInto(Margins.Top / 2.54 * M.PPIY, Top) || !TruncInto(Margins.Bottom / 2.54 * M.PPIY, Bottom))
        return false;
    // Margins count from the paper's edge, positions from the printable area's. With those
    // figures, 600 pixels per inch and margins of 2.54 cm, LeftP is 600 - 100 = 500 and WidthP
    // 4900 + 100 - 500 - 600 = 3900. At an SPPI of 96 they become 80 and 624.
    const int64_t LeftP = Left - M.OffsetX, TopP = Top - M.OffsetY;
    const int64_t WidthP = M.PageWidth + RightOff - LeftP - Right;
    const int64_t HeightP = M.PageHeight + BottomOff - TopP - Bottom;
    int64_t LeftD, WidthD, PageWD, TopD, HeightD, PageHD;
    if (!TruncInto(double(LeftP) * FX, LeftD) || !TruncInto(double(WidthP) * FX, WidthD) ||
        !TruncInto(double(M.PageWidth) * FX, PageWD) || !TruncInto(double(TopP) * FY, TopD) ||
        !TruncInto(double(HeightP) * FY, HeightD) || !TruncInto(double(M.PageHeight) * FY, PageHD))
        return false;
    // The sums are checked in 64 bits so that later 32-bit arithmetic on these fields cannot
    // overflow. G.SPPI is already written by now, so G is usable only after true.
    if (WidthD <= 0 || HeightD <= 0 || !Fits(LeftP) || !Fits(TopP) || !Fits(WidthP) || !Fits(HeightP) ||
        !Fits(LeftP + WidthP + 2) || !Fits(TopP + HeightP) || !Fits(LeftD + 4 * WidthD) || !Fits(TopD + HeightD))
        return false;
    G.LeftP = int32_t(LeftP), G.WidthP = int32_t(WidthP), G.TopP = int32_t(TopP), G.HeightP = int32_t(HeightP);
    G.LeftD = int32_t(LeftD), G.WidthD = int32_t(WidthD), G.PageWD = int32_t(PageWD);
    G.TopD = int32_t(TopD), G.HeightD = int32_t(HeightD), G.PageHD = int32_t(PageHD);
    return true;
}

void MoveTopMargin(TPrintGeometry& G, double Delta, int32_t PPIY) {
    // Top grows by what the height loses, so the bottom edge stays put; a negative Delta moves the
    // top up.
    const int32_t ByP = CentimetresToPixels(Delta, PPIY), ByD = CentimetresToPixels(Delta, G.SPPI);
    G.TopP += ByP;
    G.HeightP -= ByP;
    G.TopD += ByD;
    G.HeightD -= ByD;
}

int32_t HorizontalPageCount(int32_t ScrollWidth, int32_t WidthD, int32_t MaxHPages) {
    // Divides rounding up, in 64 bits against overflow; WidthD must not be 0. A width of 1300 over
    // 624 needs 3 pages, and a width of 0 still gives 1.
    const int64_t Needed = (int64_t(ScrollWidth) + WidthD - 1) / WidthD;
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(Needed, std::max(1, MaxHPages))));
}

double PrintWidthRatio(int32_t ScrollWidth, int32_t WidthD, int32_t SPPI) {
    const double Ratio = double(ScrollWidth) / WidthD;
    // Rounds so that SPPI times the ratio is a whole number: 1000 over 624 at 96 gives 154 / 96,
    // about 1.604. Content that fits keeps its plain ratio.
    return Ratio > 1.0 ? std::nearbyint(SPPI * Ratio + 0.5) / SPPI : Ratio;
}
