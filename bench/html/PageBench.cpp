// Laying out a whole page against litehtml, in one run: the same HTML of
// 1 to 8 MB, parsed by each side once, laid out at 400 and 1200 pixels
// (ours `ThtDocument::DoLogic`, litehtml's `document::render`). litehtml
// measures text through a container that reads the advances of the same
// TrueType faces our native canvas measures with, so both break the same
// words by the same widths. Before any time is printed, both pages must
// have been laid out whole: heights above zero, growing with the page, and
// within Tolerance of each other.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/html/BenchPage.h"
#include "bench/html/LayoutSides.h"
#include "bench/html/ProcessorTime.h"

namespace {

constexpr size_t MB = 1000 * 1000;
constexpr double Tolerance = 0.10;  // the largest difference of the two page heights, as a part of ours

struct TResult {
    double Seconds = 1e30;
    int32_t Height = 0;
};

}  // namespace

// The sizes in MB to lay out are the arguments; 1, 2, 4 and 8 without any.
int main(int Count, char** Arguments) {
    std::vector<size_t> Sizes;
    for (int I = 1; I < Count; ++I) Sizes.push_back(std::strtoul(Arguments[I], nullptr, 10));
    if (Sizes.empty()) Sizes = {1, 2, 4, 8};
    std::printf("processor ms per MB (best of 3; the sides take turns); ratio = litehtml's time / ours\n");
    std::printf("%6s %6s | %9s %9s %7s | %9s %9s\n", "MB", "width", "ours", "litehtml", "ratio", "height", "litehtml");
    std::vector<double> HeightPerMB;
    for (const size_t Size : Sizes) {
        const std::string Html = BenchPage(Size * MB);
        TOurs Ours(Html);
        TLitehtml Peer(Html);
        for (const int32_t Width : {400, 1200}) {
            TResult Mine, Theirs;
            for (int Round = 0; Round < 3; ++Round)
                for (const auto& Turn : {std::pair<TSide*, TResult*>{&Ours, &Mine}, {&Peer, &Theirs}}) {
                    TSide* Side = Turn.first;
                    TResult* Result = Turn.second;
                    Result->Seconds =
                        std::min(Result->Seconds, ProcessorSeconds([&] { Result->Height = Side->LayOut(Width); }));
                }
            const std::string Case = std::to_string(Size) + " MB at " + std::to_string(Width);
            Require(Mine.Height > 0 && Theirs.Height > 0, Case + ": a page of no height");
            Require(std::abs(Theirs.Height - Mine.Height) <= Tolerance * Mine.Height,
                    Case + ": heights " + std::to_string(Mine.Height) + " and " + std::to_string(Theirs.Height) +
                        " differ by more than the tolerance");
            const double MegaBytes = static_cast<double>(Html.size()) / MB;
            if (HeightPerMB.size() < 2) HeightPerMB.push_back(Mine.Height / MegaBytes);
            // A whole page grows with its text, within the tolerance.
            const double PerMB = Mine.Height / MegaBytes, FirstPerMB = HeightPerMB[Width == 400 ? 0 : 1];
            Require(std::abs(PerMB - FirstPerMB) <= Tolerance * FirstPerMB,
                    Case + ": the height did not grow with the page");
            std::printf("%6.2f %6d | %9.1f %9.1f %7.2f | %9d %9d\n", MegaBytes, Width, Mine.Seconds * 1000 / MegaBytes,
                        Theirs.Seconds * 1000 / MegaBytes, Theirs.Seconds / Mine.Seconds, Mine.Height, Theirs.Height);
            std::fflush(stdout);
        }
    }
}
