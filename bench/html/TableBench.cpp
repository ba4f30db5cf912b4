// Laying out tables against litehtml, in one run (ours `ThtDocument::DoLogic`,
// litehtml's `document::render`, the same HTML parsed by each side once):
// - 1 MB of tables of 10 x 10 to 200 x 50 cells, with columns of no width,
//   of pixels and of percentages and cells spanning columns and rows, laid
//   out at 400 and 1200 pixels;
// - one table growing by rows and one by columns, the time per cell of
//   each size, which stays level when the time grows with the cells;
// - tables nested 1 to 40 deep, the time of each depth and its factor over
//   the depth above, which stays well below 2 when the time is polynomial
//   in the depth.
// A ratio is printed only where both sides laid the page out alike: both
// heights above zero and within Tolerance of each other; a row where they
// are not prints both times and heights, and why it has no ratio. Ours
// must grow with the rows, or the run stops.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/html/LayoutSides.h"
#include "bench/html/ProcessorTime.h"

namespace {

constexpr size_t MB = 1000 * 1000;
constexpr double Tolerance = 0.10;  // the largest difference of the two heights, as a part of ours

const char* const PageHead = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>\n"
                             "body { margin: 8px; font-family: Arial; font-size: 16px }\n"
                             "</style></head><body>\n";

// A table of Rows x Columns cells of one to three words; a tenth of the
// cells ask for pixels, a tenth for a percentage, some span two columns
// or two rows.
std::string Table(std::mt19937& Random, int32_t Rows, int32_t Columns) {
    static const char* const Words[] = {"cell", "layout", "of",    "a",        "table", "width", "2026",
                                        "x",    "naïve",  "spans", "keyboard", "Caps",  "e.g.",  "international"};
    std::string Html = "<table cellspacing=\"2\" cellpadding=\"1\">\n";
    for (int32_t R = 0; R < Rows; ++R) {
        Html += "<tr>";
        for (int32_t C = 0; C < Columns; ++C) {
            Html += "<td";
            switch (Random() % 40) {
            case 0:
            case 1:
            case 2:
            case 3:
                Html += " style=\"width:" + std::to_string(20 + Random() % 80) + "px\"";
                break;
            case 4:
            case 5:
            case 6:
            case 7:
                Html += " style=\"width:" + std::to_string(1 + Random() % 20) + "%\"";
                break;
            case 8:
            case 9:
                if (C + 1 < Columns) {
                    Html += " colspan=\"2\"";
                    ++C;
                }
                break;
            case 10:
                if (R + 1 < Rows) Html += " rowspan=\"2\"";
                break;
            default:
                break;
            }
            Html += ">";
            for (uint32_t W = 0, Count = 1 + Random() % 3; W < Count; ++W)
                Html += std::string(W ? " " : "") + Words[Random() % std::size(Words)];
            Html += "</td>";
        }
        Html += "</tr>\n";
    }
    return Html + "</table>\n";
}

// Tables of the shapes below, in turn, until the page holds Bytes.
std::string MixedTables(size_t Bytes) {
    static const std::pair<int32_t, int32_t> Shapes[] = {{10, 10}, {30, 8}, {50, 20}, {12, 40}, {200, 50}, {80, 5}};
    std::mt19937 Random(130);
    std::string Html = PageHead;
    for (size_t I = 0; Html.size() < Bytes; ++I) {
        const auto [Rows, Columns] = Shapes[I % std::size(Shapes)];
        Html += Table(Random, Rows, Columns);
    }
    return Html + "</body></html>";
}

// One table of Rows x Columns.
std::string OneTable(int32_t Rows, int32_t Columns) {
    std::mt19937 Random(131);
    return PageHead + Table(Random, Rows, Columns) + "</body></html>";
}

// Tables Depth deep: each a row of words and a cell holding the next, a
// second row of words below.
std::string NestedTables(int32_t Depth) {
    std::string Html = PageHead;
    for (int32_t Level = 0; Level < Depth; ++Level)
        Html += "<table cellspacing=\"2\" cellpadding=\"1\"><tr><td>level " + std::to_string(Level) + " words</td><td>";
    Html += "the innermost cell";
    for (int32_t Level = 0; Level < Depth; ++Level) Html += "</td></tr><tr><td>below</td><td>and beside</td></tr></table>";
    return Html + "</body></html>";
}

struct TResult {
    double Seconds = 1e30;
    int32_t Height = 0;
};

// The best of Rounds layouts of each side at Width, the sides taking
// turns (ours alone without a Peer); each layout repeated until it has
// taken a hundredth of a second, so that small pages are timed over many
// runs.
std::pair<TResult, TResult> Race(TSide& Ours, TSide* Peer, int32_t Width, int Rounds = 3) {
    TResult Mine, Theirs;
    for (int Round = 0; Round < Rounds; ++Round)
        for (const auto& Turn : {std::pair<TSide*, TResult*>{&Ours, &Mine}, {Peer, &Theirs}}) {
            TSide* Side = Turn.first;
            TResult* Result = Turn.second;
            if (!Side) continue;
            int Runs = 0;
            double Spent = 0;
            do {
                Spent += ProcessorSeconds([&] { Result->Height = Side->LayOut(Width); });
                ++Runs;
            } while (Spent < 0.01);
            Result->Seconds = std::min(Result->Seconds, Spent / Runs);
        }
    return {Mine, Theirs};
}

// The ratio of the two times (litehtml's over ours), or "-" where the two
// pages are not alike, with the reason why.
struct TVerdict {
    std::string Ratio;
    std::string Reason;
};

TVerdict Compare(const std::pair<TResult, TResult>& R) {
    const auto [Mine, Theirs] = R;
    if (Mine.Height <= 0 || Theirs.Height <= 0) return {"-", "  (no ratio: a page of no height)"};
    if (std::abs(Theirs.Height - Mine.Height) > Tolerance * Mine.Height)
        return {"-", "  (no ratio: the heights differ by more than " + std::to_string(std::lround(Tolerance * 100)) +
                         " per cent)"};
    char Ratio[32];
    std::snprintf(Ratio, sizeof Ratio, "%.2f", Theirs.Seconds / Mine.Seconds);
    return {Ratio, ""};
}

void MixedRun() {
    const std::string Html = MixedTables(MB);
    const double MegaBytes = static_cast<double>(Html.size()) / MB;
    TOurs Ours(Html);
    TLitehtml Peer(Html);
    std::printf("\n1 MB of tables, processor ms per MB (best of 3); ratio = litehtml's time / ours\n");
    std::printf("%6s %6s | %9s %9s %7s | %9s %9s\n", "MB", "width", "ours", "litehtml", "ratio", "height", "litehtml");
    for (const int32_t Width : {400, 1200}) {
        const auto R = Race(Ours, &Peer, Width);
        const TVerdict Verdict = Compare(R);
        std::printf("%6.2f %6d | %9.1f %9.1f %7s | %9d %9d%s\n", MegaBytes, Width, R.first.Seconds * 1000 / MegaBytes,
                    R.second.Seconds * 1000 / MegaBytes, Verdict.Ratio.c_str(), R.first.Height, R.second.Height,
                    Verdict.Reason.c_str());
        std::fflush(stdout);
    }
}

// A table growing along one axis: the time per cell of each size at 1200
// pixels, and its factor over the size before.
void GrowthRun(const char* Axis, const std::vector<std::pair<int32_t, int32_t>>& Shapes) {
    std::printf("\none table growing by %s, processor microseconds per cell at 1200 pixels (best of 3)\n", Axis);
    std::printf("%6s %6s %7s | %9s %9s %7s | %9s %9s | %9s %9s\n", "rows", "cols", "cells", "ours", "litehtml",
                "ratio", "ours x", "peer x", "height", "litehtml");
    double LastOurs = 0, LastPeer = 0;
    int32_t LastHeight = 0;
    for (const auto& [Rows, Columns] : Shapes) {
        const std::string Html = OneTable(Rows, Columns);
        TOurs Ours(Html);
        TLitehtml Peer(Html);
        const auto R = Race(Ours, &Peer, 1200);
        const std::string Case = std::to_string(Rows) + " x " + std::to_string(Columns);
        if (Columns == Shapes.front().second) Require(R.first.Height > LastHeight, Case + ": no taller with more rows");
        LastHeight = R.first.Height;
        const TVerdict Verdict = Compare(R);
        const double Cells = double(Rows) * Columns;
        const double OursPerCell = R.first.Seconds * 1e6 / Cells, PeerPerCell = R.second.Seconds * 1e6 / Cells;
        std::printf("%6d %6d %7.0f | %9.2f %9.2f %7s | %9.2f %9.2f | %9d %9d%s\n", Rows, Columns, Cells, OursPerCell,
                    PeerPerCell, Verdict.Ratio.c_str(), LastOurs > 0 ? OursPerCell / LastOurs : 1.0,
                    LastPeer > 0 ? PeerPerCell / LastPeer : 1.0, R.first.Height, R.second.Height,
                    Verdict.Reason.c_str());
        std::fflush(stdout);
        LastOurs = OursPerCell;
        LastPeer = PeerPerCell;
    }
}

// Tables nested 1 to 40 deep at 1200 pixels: the time of each depth and
// its factor over the depth above. litehtml is timed while one layout of
// its takes less than PeerBudget seconds: its time grows about threefold
// a level.
void NestingRun() {
    constexpr double PeerBudget = 1.0;
    std::printf("\ntables nested 1 to 40 deep, processor microseconds at 1200 pixels (best of 3)\n");
    std::printf("%6s | %11s %11s %9s | %8s %8s | %9s %9s\n", "depth", "ours", "litehtml", "ratio", "ours x",
                "peer x", "height", "litehtml");
    double LastOurs = 0, LastPeer = 0, WorstOurs = 0;
    for (int32_t Depth = 1; Depth <= 40; ++Depth) {
        const std::string Html = NestedTables(Depth);
        TOurs Ours(Html);
        TLitehtml Peer(Html);
        const bool WithPeer = LastPeer * 3 < PeerBudget;
        const auto R = Race(Ours, WithPeer ? &Peer : nullptr, 1200);
        Require(R.first.Height > 0, "depth " + std::to_string(Depth) + ": a page of no height");
        const double OursFactor = LastOurs > 0 ? R.first.Seconds / LastOurs : 1.0;
        if (Depth > 1) WorstOurs = std::max(WorstOurs, OursFactor);
        if (WithPeer) {
            const TVerdict Verdict = Compare(R);
            std::printf("%6d | %11.1f %11.1f %9s | %8.2f %8.2f | %9d %9d%s\n", Depth, R.first.Seconds * 1e6,
                        R.second.Seconds * 1e6, Verdict.Ratio.c_str(), OursFactor,
                        LastPeer > 0 ? R.second.Seconds / LastPeer : 1.0, R.first.Height, R.second.Height,
                        Verdict.Reason.c_str());
        } else {
            std::printf("%6d | %11.1f %11s %9s | %8.2f %8s | %9d %9s\n", Depth, R.first.Seconds * 1e6, "-", "-",
                        OursFactor, "-", R.first.Height, "-");
        }
        std::fflush(stdout);
        LastOurs = R.first.Seconds;
        LastPeer = WithPeer ? R.second.Seconds : PeerBudget;
    }
    std::printf("largest factor of ours from one depth to the next: %.2f\n", WorstOurs);
}

}  // namespace

// The runs to make are the arguments (mixed, rows, columns, nesting); all
// four without any.
int main(int Count, char** Arguments) {
    const std::vector<std::string> Asked(Arguments + 1, Arguments + Count);
    const auto Wanted = [&](const char* Run) {
        return Asked.empty() || std::find(Asked.begin(), Asked.end(), Run) != Asked.end();
    };
    if (Wanted("mixed")) MixedRun();
    if (Wanted("rows")) GrowthRun("rows", {{125, 20}, {250, 20}, {500, 20}, {1000, 20}, {2000, 20}});
    if (Wanted("columns")) GrowthRun("columns", {{20, 25}, {20, 50}, {20, 100}, {20, 200}, {20, 400}});
    if (Wanted("nesting")) NestingRun();
}
