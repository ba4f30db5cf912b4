// A page loaded into the viewer as a file is: the page of the page
// benchmark, 0.1, 1 and 10 MB, read from a stream by `THtmlViewer::LoadStream`
// (decoded, parsed, laid out for a viewer of 1200 x 900 on a shown form)
// and then painted once on the screen. Milliseconds per MB of three loads
// of each page, in a row: the first, which a user opening the page waits
// for and which touches the page's memory for the first time, and the best
// (a reload, in memory the load before had); the 10 MB page must take at
// most 12 times what the 1 MB page does, in both. Then the layouts of each
// page that follow (`RelayoutAtPosition`, as a resize runs it): how many
// document layouts (`ThtDocument::DoLogic`) each takes once the viewer's
// vertical-bar tendency has settled, and the best one's time per MB. Both
// loads are split by the viewer's parse events: reading (the stream
// decoded, the page before freed), parsing (the document built), layout
// and the paint; and the memory the process holds committed once the page
// shows is printed beside them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <windows.h>
// after windows.h, whose types it uses
#include <psapi.h>

#include "bench/html/BenchPage.h"
#include "bench/html/ProcessorTime.h"
#include "frame/Forms.h"
#include "html/viewer/HtmlViewer.h"

namespace {

constexpr int32_t FormWidth = 1200, FormHeight = 900, Rounds = 3, Relayouts = 4;
// The 10 MB page's time per MB may be at most this many tenths of the 1 MB page's.
constexpr double MostGrowth = 12.0 / 10.0;

struct TLoadTime {
    double ProcessorMs = 0, WallMs = 0;
    double ReadMs = 0, ParseMs = 0, LayoutMs = 0, PaintMs = 0;  // the processor time's parts
};

// Loads Html into Viewer and paints the panel once it shows the page.
TLoadTime LoadAndPaint(THtmlViewer& Viewer, const std::string& Html) {
    TMemoryStream Stream;
    Stream.Write(Html.data(), static_cast<int32_t>(Html.size()));
    double ParseBegin = 0, ParseEnd = 0;
    Viewer.OnParseBegin = [&](TObject*, TBuffer*&) { ParseBegin = ProcessorNow(); };
    Viewer.OnParseEnd = [&](TObject*) { ParseEnd = ProcessorNow(); };
    const auto Start = std::chrono::steady_clock::now();
    const double ProcessorStart = ProcessorNow();
    Viewer.LoadStream(L"page.html", &Stream, HTMLType);
    const double Loaded = ProcessorNow();
    UpdateWindow(Viewer.PaintPanel()->Handle());
    const double Painted = ProcessorNow();
    TLoadTime Time;
    Time.WallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    Time.ProcessorMs = 1000 * (Painted - ProcessorStart);
    Time.ReadMs = 1000 * (ParseBegin - ProcessorStart);
    Time.ParseMs = 1000 * (ParseEnd - ParseBegin);
    Time.LayoutMs = 1000 * (Loaded - ParseEnd);
    Time.PaintMs = 1000 * (Painted - Loaded);
    return Time;
}

// The MB of memory the process holds committed.
double CommittedMB() {
    PROCESS_MEMORY_COUNTERS Counters{};
    Counters.cb = sizeof(Counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof(Counters));
    return static_cast<double>(Counters.PagefileUsage) / 1e6;
}

}  // namespace

int main() {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, FormWidth, FormHeight);
    auto* Viewer = new THtmlViewer(&Form);
    Viewer->SetParent(&Form);
    Viewer->SetBorderStyle(htNone);
    Viewer->SetAlign(alClient);
    Form.Show();

    std::printf("load, lay out and first paint in a %d x %d form, ms per MB\n", FormWidth, FormHeight);
    std::printf("%10s %9s %10s %10s %10s %10s %10s   %s\n", "page", "height", "first", "processor", "wall",
                "relayout", "committed", "first | best load, ms per MB: read / parse / layout / paint");
    std::vector<double> PerMB, FirstPerMB, RelayoutPerMB;
    std::vector<int32_t> Layouts;
    for (const int Bytes : {100 * 1000, 1000 * 1000, 10 * 1000 * 1000}) {
        const std::string Html = BenchPage(static_cast<size_t>(Bytes));
        const double MB = static_cast<double>(Html.size()) / 1e6;
        TLoadTime First, Best;
        double BestWallMs = 1e300;
        for (int Round = 0; Round < Rounds; ++Round) {
            const TLoadTime Time = LoadAndPaint(*Viewer, Html);
            if (Round == 0) First = Time;
            if (Round == 0 || Time.ProcessorMs < Best.ProcessorMs) Best = Time;
            BestWallMs = std::min(BestWallMs, Time.WallMs);
        }
        const double Committed = CommittedMB();
        if (Viewer->MaxVertical() <= Viewer->PaintPanel()->Height()) {
            std::fprintf(stderr, "the page was not laid out (height %d)\n", Viewer->MaxVertical());
            return 1;
        }
        double RelayoutMs = 1e300;
        for (int I = 0; I < Relayouts; ++I) {
            const int32_t Before = Viewer->SectionList()->CycleNumber;
            RelayoutMs = std::min(RelayoutMs, 1000 * ProcessorSeconds([&] { Viewer->RelayoutAtPosition(); }));
            Layouts.push_back(Viewer->SectionList()->CycleNumber - Before);
        }
        std::printf("%7.2f MB %9d %10.1f %10.1f %10.1f %10.1f %10.1f ", MB, Viewer->MaxVertical(),
                    First.ProcessorMs / MB, Best.ProcessorMs / MB, BestWallMs / MB, RelayoutMs / MB, Committed);
        for (const TLoadTime* Load : {&First, &Best})
            std::printf("%s %.0f / %.0f / %.0f / %.0f", Load == &First ? "  " : " |", Load->ReadMs / MB,
                        Load->ParseMs / MB, Load->LayoutMs / MB, Load->PaintMs / MB);
        std::printf("\n");
        PerMB.push_back(Best.ProcessorMs / MB);
        FirstPerMB.push_back(First.ProcessorMs / MB);
        RelayoutPerMB.push_back(RelayoutMs / MB);
    }
    const auto Verdict = [](double Growth) { return Growth <= MostGrowth ? "met" : "NOT met"; };
    const double Growth = PerMB[2] / PerMB[1], FirstGrowth = FirstPerMB[2] / FirstPerMB[1];
    std::printf("10 MB over 1 MB, processor time per MB (at most %.2f): best loads %.2f (%s), first loads %.2f (%s); "
                "of a relayout: %.2f\n",
                MostGrowth, Growth, Verdict(Growth), FirstGrowth, Verdict(FirstGrowth),
                RelayoutPerMB[2] / RelayoutPerMB[1]);
    std::printf("document layouts per relayout:");
    for (const int32_t N : Layouts) std::printf(" %d", N);
    std::printf("\n");
    return 0;
}
