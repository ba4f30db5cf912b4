// Painting a laid-out page, one screen at a time, into a DIB: the page of
// the page benchmark (100 KB and 1 MB) laid out 1200 pixels wide on a
// memory device, then screens of 1200 x 900 at places spread over it drawn
// through `ThtDocument::Draw`, as the viewer paints after a scroll. A
// screen's first paint measures its lines' inline borders; the second
// finds them measured.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/html/BenchPage.h"
#include "frame/Graphics.h"
#include "html/layout/Document.h"
#include "html/layout/MeasuringCanvas.h"
#include "tests/html/RecordingViewer.h"

namespace {

constexpr int32_t ScreenWidth = 1200, ScreenHeight = 900, Screens = 40;

double Median(std::vector<double> Times) {
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

// Paints Screens screens of a page of Bytes; false when the page was not
// laid out or nothing was painted.
bool PaintScreens(size_t Bytes) {
    const std::string Html = BenchPage(Bytes);
    TRecordingViewer Viewer;
    ThtDocument Document(&Viewer);
    ParseBenchPage(Document, Html);
    const std::unique_ptr<ThtMeasuringCanvas> Measuring = CreateMeasuringCanvas();
    int32_t ScrollWidth = 0, Curs = 0;
    const int32_t Height = Document.DoLogic(Measuring.get(), 0, ScreenWidth, ScreenHeight, 0, ScrollWidth, Curs);
    if (Height <= ScreenHeight) {
        std::fprintf(stderr, "the page was not laid out (height %d)\n", Height);
        return false;
    }

    TBitmap Bitmap(ScreenWidth, ScreenHeight);
    TCanvas* Canvas = Bitmap.Canvas();
    const auto Paint = [&](int32_t Y) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect({0, 0, ScreenWidth, ScreenHeight});
        Document.SetYOffset(Y);
        const auto Start = std::chrono::steady_clock::now();
        Document.Draw(Canvas, {0, 0, ScreenWidth, ScreenHeight}, 100000, 0, 0, 0, 0);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    };
    std::vector<double> First, Again;
    for (int32_t I = 0; I < Screens; ++I) First.push_back(Paint((Height - ScreenHeight) / (Screens - 1) * I));
    for (int32_t I = 0; I < Screens; ++I) Again.push_back(Paint((Height - ScreenHeight) / (Screens - 1) * I));
    // Something was painted: the last screen is not blank paper.
    int32_t Inked = 0;
    for (int32_t Y = 0; Y < ScreenHeight; Y += 3)
        for (int32_t X = 0; X < ScreenWidth; X += 3) Inked += Canvas->Pixels(X, Y) != clWhite;
    if (Inked == 0) {
        std::fprintf(stderr, "nothing was painted\n");
        return false;
    }
    for (const auto& [Name, Times] :
         {std::pair<const char*, std::vector<double>*>{"first paint", &First}, {"painted again", &Again}})
        std::printf("%7.2f MB %9d  %-14s %8.2f %8.2f %8.2f\n", static_cast<double>(Html.size()) / 1e6, Height, Name,
                    Median(*Times), *std::min_element(Times->begin(), Times->end()),
                    *std::max_element(Times->begin(), Times->end()));
    return true;
}

}  // namespace

int main() {
    std::printf("%d screens of %d x %d, ms per screen\n", Screens, ScreenWidth, ScreenHeight);
    std::printf("%10s %9s  %-14s %8s %8s %8s\n", "page", "height", "", "median", "best", "worst");
    for (const size_t Bytes : {100 * 1000, 1000 * 1000})
        if (!PaintScreens(Bytes)) return 1;
    return 0;
}
