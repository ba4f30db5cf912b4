// The node store's speed, as a new user meets it: each operation on a flat
// list of 10^4, 10^5 and 10^6 top-level nodes, timed per node and set against
// a plain node struct with a vector of children (the floor) timed in the same
// process. Columns: nanoseconds per node for the tree, its ratio to the
// floor, and for the largest size how the time per node grew from the size
// before it (1.0 is linear). A time marked '*' ran out of its budget: it is
// the time per node of the part done.
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/Forms.h"
#include "vtree/AncestorVCL.h"

namespace {

using TClock = std::chrono::steady_clock;
constexpr double BudgetSeconds = 10;
constexpr size_t Moves = 1000;
constexpr size_t LookUps = 1000;
constexpr int32_t RowHeight = 18;
constexpr std::array<size_t, 3> Sizes = {10000, 100000, 1000000};
// Rounds of the sort, and the fewest samples of the delete and Index rows
// (one for each processor where there are more); the best is kept.
constexpr int Samples = 5;

struct TPlainNode {
    TPlainNode* Parent = nullptr;
    std::vector<TPlainNode*> Children;
    bool Expanded = true;
    bool Visible = true;
    uint32_t Index = 0;  // the place among the siblings, as a node asked for it answers
    uint64_t Data = 0;
};

class TPlainTree {
public:
    TPlainTree() = default;
    TPlainTree(const TPlainTree&) = delete;
    TPlainTree& operator=(const TPlainTree&) = delete;
    ~TPlainTree() { Clear(); }

    TPlainNode Root;

    TPlainNode* Add(TPlainNode* Parent) {
        auto Node = new TPlainNode;
        Node->Parent = Parent;
        Node->Index = static_cast<uint32_t>(Parent->Children.size());
        Parent->Children.push_back(Node);
        return Node;
    }
    void Clear() { FreeChildren(&Root); }

    template <class Visit>
    static void Walk(TPlainNode* Node, bool VisibleOnly, Visit& Fn) {
        for (TPlainNode* Child : Node->Children) {
            if (VisibleOnly && !Child->Visible) continue;
            Fn(Child);
            if (!VisibleOnly || Child->Expanded) Walk(Child, VisibleOnly, Fn);
        }
    }

private:
    static void FreeChildren(TPlainNode* Node) {
        for (TPlainNode* Child : Node->Children) {
            FreeChildren(Child);
            delete Child;
        }
        Node->Children.clear();
    }
};

class TBenchTree : public TVTAncestorVcl {
public:
    using TVTAncestorVcl::TVTAncestorVcl;
};

// Bytes in use on every heap of the process.
size_t HeapBytes() {
    std::vector<HANDLE> Heaps(GetProcessHeaps(0, nullptr) + 16);
    Heaps.resize(GetProcessHeaps(static_cast<DWORD>(Heaps.size()), Heaps.data()));
    size_t Result = 0;
    for (HANDLE Heap : Heaps) {
        PROCESS_HEAP_ENTRY Entry{};
        HeapLock(Heap);
        while (HeapWalk(Heap, &Entry))
            if (Entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) Result += Entry.cbData + Entry.cbOverhead;
        HeapUnlock(Heap);
    }
    return Result;
}

// Seconds per step of Count steps, or of those done when the budget ran out
// (Stopped tells).
struct TTiming {
    double PerStep = 0;
    bool Stopped = false;
};

TTiming Time(size_t Count, const std::function<void(size_t)>& Step) {
    const auto Start = TClock::now();
    size_t Done = 0;
    bool Stopped = false;
    for (; Done < Count; ++Done) {
        Step(Done);
        if ((Done & 255) == 255 && std::chrono::duration<double>(TClock::now() - Start).count() > BudgetSeconds) {
            Stopped = ++Done < Count;
            break;
        }
    }
    const double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    return {Seconds / static_cast<double>(Done ? Done : 1), Stopped};
}

double Seconds(const std::function<void()>& Pass) {
    const auto Start = TClock::now();
    Pass();
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

// One whole pass (a walk, a clear) as seconds per node.
TTiming TimePass(size_t Nodes, const std::function<void()>& Pass) {
    return {Seconds(Pass) / static_cast<double>(Nodes), false};
}

double Median(std::vector<double> Values) {
    if (Values.empty()) return 0;
    std::nth_element(Values.begin(), Values.begin() + static_cast<ptrdiff_t>(Values.size() / 2), Values.end());
    return Values[Values.size() / 2];
}

// What reading the clock adds to a timed interval: the median of many
// empty intervals, taken off each chunk below (some 100 ns under Wine,
// which would weigh on a chunk of a few microseconds).
double ClockOverhead() {
    std::vector<double> Empty(1001);
    for (double& Interval : Empty) Interval = Seconds([] {});
    return Median(Empty);
}

// Runs Step over the items [0, Count) in equal chunks of at most MaxChunk
// items, each timed apart, and adds each chunk's seconds per item to Times.
// A chunk of 10 to 100 us is seldom pre-empted, where a whole pass of 10^5
// or 10^6 nodes (1 to 40 ms) shares its processor with other work on a
// busy machine.
void TimeChunks(size_t Count, size_t MaxChunk, double Overhead, std::vector<double>& Times,
                const std::function<void(size_t Begin, size_t End)>& Step) {
    const size_t Chunks = (Count + MaxChunk - 1) / MaxChunk;
    Times.reserve(Times.size() + Chunks);
    for (size_t Chunk = 0; Chunk < Chunks; ++Chunk) {
        const size_t Begin = Count * Chunk / Chunks, End = Count * (Chunk + 1) / Chunks;
        const double Taken = Seconds([&] { Step(Begin, End); }) - Overhead;
        Times.push_back(std::max(Taken, 0.0) / static_cast<double>(End - Begin));
    }
}

// The sum of Read(Items[I]) over [Begin, End), added up in a register (a
// sum kept behind a reference goes to memory on every step).
template <class T, class Reader>
uint64_t SumOver(T* const* Items, size_t Begin, size_t End, Reader Read) {
    uint64_t Sum = 0;
    for (size_t I = Begin; I < End; ++I) Sum += Read(Items[I]);
    return Sum;
}

// One mask for each processor the process may run on.
std::vector<DWORD_PTR> ProcessorMasks() {
    std::vector<DWORD_PTR> Result;
    DWORD_PTR Process = 0, System = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &Process, &System))
        for (DWORD_PTR Bit = 1; Bit; Bit <<= 1)
            if (Process & Bit) Result.push_back(Bit);
    return Result;
}

// Seconds per node of the chunks of one side's deletes and of its index
// reads after them over a sample's repetitions, and the sum of the indexes
// read (which both sides must agree on). The floor's index reads are two
// passes, renumbering and reading, each chunked; the tree renumbers as it
// reads (Renumbers stays empty).
struct TDeleteSample {
    std::vector<double> Deletes, Indexes, Renumbers;
    uint64_t IndexSum = 0;
};

// The best sample's median chunk of the deletes and of the index reads.
struct TDeleteTimes {
    double Deletes = 1e300, Indexes = 1e300;
    uint64_t IndexSum = 0;
    void KeepFaster(const TDeleteSample& Sample) {
        Deletes = std::min(Deletes, Median(Sample.Deletes));
        Indexes = std::min(Indexes, Median(Sample.Indexes) + Median(Sample.Renumbers));
        IndexSum = Sample.IndexSum;
    }
};

volatile uint64_t Sink;

struct TRow {
    std::string Name;
    std::vector<TTiming> Tree, Floor;  // one per size
};

std::vector<TRow> Rows;

// Keeps a result, and shows progress on standard error.
void Record(size_t SizeIndex, const std::string& Name, TTiming Tree, TTiming Floor) {
    std::fprintf(stderr, "%zu %s: %.1f%s ns, floor %.1f ns, ratio %.1f\n", SizeIndex, Name.c_str(), Tree.PerStep * 1e9,
                 Tree.Stopped ? "*" : "", Floor.PerStep * 1e9, Tree.PerStep / Floor.PerStep);
    auto It = std::find_if(Rows.begin(), Rows.end(), [&](const TRow& Row) { return Row.Name == Name; });
    if (It == Rows.end()) It = Rows.insert(Rows.end(), TRow{Name, {}, {}});
    It->Tree.resize(SizeIndex + 1);
    It->Floor.resize(SizeIndex + 1);
    It->Tree[SizeIndex] = Tree;
    It->Floor[SizeIndex] = Floor;
}

std::vector<PVirtualNode> Children(TBaseVirtualTree& Tree) {
    std::vector<PVirtualNode> Result;
    for (PVirtualNode Node = Tree.GetFirstNoInit(); Node; Node = Node->fNextSibling) Result.push_back(Node);
    return Result;
}

// Adding N top-level nodes, with and without an update bracket.
TTiming AddNodes(TBaseVirtualTree& Tree, size_t N, bool Bracket) {
    if (Bracket) Tree.BeginUpdate();
    const TTiming Result = Time(N, [&](size_t) { Tree.AddChild(nullptr); });
    if (Bracket) Tree.EndUpdate();
    return Result;
}

TTiming PlainAdd(TPlainTree& Plain, size_t N) {
    return Time(N, [&](size_t) { Plain.Add(&Plain.Root); });
}

// The best of three fillings of an emptied tree and floor, which leaves
// both empty.
void RecordAdds(size_t SizeIndex, const std::string& Name, TBaseVirtualTree& Tree, TPlainTree& Plain, size_t N,
                bool Bracket) {
    TTiming Best{1, false}, BestFloor{1, false};
    for (int Run = 0; Run < 3; ++Run) {
        const TTiming T = AddNodes(Tree, N, Bracket);
        if (T.PerStep < Best.PerStep) Best = T;
        Tree.Clear();
        const TTiming F = PlainAdd(Plain, N);
        BestFloor.PerStep = std::min(BestFloor.PerStep, F.PerStep);
        Plain.Clear();
    }
    Record(SizeIndex, Name, Best, BestFloor);
}

uint64_t CountWalk(TBaseVirtualTree& Tree) {
    uint64_t Count = 0;
    for (PVirtualNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node)) ++Count;
    return Count;
}

// The floor finds a node's top, or the node at a position, by walking the
// list and adding heights.
size_t PlainNodeAt(TPlainTree& Plain, int64_t Y) {
    int64_t Top = 0;
    size_t Index = 0;
    for (; Index < Plain.Root.Children.size() && Top + RowHeight <= Y; ++Index)
        if (Plain.Root.Children[Index]->Visible) Top += RowHeight;
    return Index;
}

int64_t PlainNodeTop(TPlainTree& Plain, size_t Target) {
    int64_t Top = 0;
    for (size_t Index = 0; Index < Target && Index < Plain.Root.Children.size(); ++Index)
        if (Plain.Root.Children[Index]->Visible) Top += RowHeight;
    return Top;
}

// Runs the calls the worker thread hands over, and this thread's messages,
// until the tree's position cache is in use; answers the longest time in
// milliseconds between two rounds of that pump.
double PumpUntilCached(TBaseVirtualTree& Tree) {
    double Longest = 0;
    auto Last = TClock::now();
    while (!Tree.TreeStates().Contains(tsUseCache)) {
        CheckSynchronize(1);
        MSG Msg;
        while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
        const auto Now = TClock::now();
        Longest = std::max(Longest, std::chrono::duration<double, std::milli>(Now - Last).count());
        Last = Now;
    }
    return Longest;
}

// Look-ups at 10^3 places spread over the tall list (time per look-up),
// once the worker has built the position cache (time per node).
void MeasureLookUps(size_t SizeIndex, TBaseVirtualTree& Tree, TPlainTree& Plain,
                    const std::vector<PVirtualNode>& Nodes) {
    const size_t N = Nodes.size();
    const auto Place = [N](size_t I) { return I * 7919 % N; };
    int32_t Top;
    Record(SizeIndex, "position cache build (worker, until in use)", TimePass(N, [&] { PumpUntilCached(Tree); }),
           TimePass(N, [&] { Sink = PlainNodeAt(Plain, static_cast<int64_t>(N) * RowHeight); }));
    Record(SizeIndex, "GetNodeAt in a tall tree (per look-up)",
           Time(LookUps,
                [&](size_t I) {
                    Sink = Tree.GetNodeAt(0, static_cast<int32_t>(Place(I) * RowHeight + 5), false, Top) != nullptr;
                }),
           Time(LookUps, [&](size_t I) { Sink = PlainNodeAt(Plain, static_cast<int64_t>(Place(I)) * RowHeight + 5); }));
    Record(SizeIndex, "GetDisplayRect in a tall tree (per look-up)",
           Time(LookUps, [&](size_t I) { Sink = Tree.GetDisplayRect(Nodes[Place(I)], NoColumn, false).top; }),
           Time(LookUps, [&](size_t I) { Sink = PlainNodeTop(Plain, Place(I)); }));
}

void Measure(size_t SizeIndex, size_t N, TForm& Form, double& TreeBytes, double& FloorBytes) {
    TPlainTree Plain;
    TBenchTree Tree(nullptr);
    Tree.SetNodeDataSize(8);

    // Adding: bytes per node from a first filling, then the times.
    size_t Before = HeapBytes();
    PlainAdd(Plain, N);
    FloorBytes = static_cast<double>(HeapBytes() - Before) / static_cast<double>(N);
    Plain.Clear();
    Before = HeapBytes();
    AddNodes(Tree, N, true);
    TreeBytes = static_cast<double>(HeapBytes() - Before) / static_cast<double>(Tree.RootNodeCount());
    Tree.Clear();
    RecordAdds(SizeIndex, "add, headless, in BeginUpdate", Tree, Plain, N, true);
    RecordAdds(SizeIndex, "add, headless", Tree, Plain, N, false);
    {
        TBenchTree Shown(nullptr);
        Shown.SetNodeDataSize(8);
        Shown.SetParent(&Form);
        Shown.SetBounds(0, 0, 300, 400);
        Shown.HandleNeeded();
        RecordAdds(SizeIndex, "add, window, in BeginUpdate", Shown, Plain, N, true);
        RecordAdds(SizeIndex, "add, window", Shown, Plain, N, false);
    }

    AddNodes(Tree, N, true);
    PlainAdd(Plain, N);
    const auto Walk = [&] { Sink = CountWalk(Tree); };
    const auto WalkVisible = [&] {
        uint64_t Count = 0;
        for (PVirtualNode Node = Tree.GetFirstVisible(); Node; Node = Tree.GetNextVisible(Node)) ++Count;
        Sink = Count;
    };
    const auto PlainWalk = [&](bool VisibleOnly) {
        uint64_t Count = 0;
        auto Visit = [&](TPlainNode*) { ++Count; };
        TPlainTree::Walk(&Plain.Root, VisibleOnly, Visit);
        Sink = Count;
    };
    Record(SizeIndex, "first walk, initialising (GetFirst, GetNext)", TimePass(N, Walk),
           TimePass(N, [&] { PlainWalk(false); }));
    Record(SizeIndex, "walk all (GetFirst, GetNext)", TimePass(N, Walk), TimePass(N, [&] { PlainWalk(false); }));
    Record(SizeIndex, "walk visible (GetFirstVisible, GetNextVisible)", TimePass(N, WalkVisible),
           TimePass(N, [&] { PlainWalk(true); }));

    std::vector<PVirtualNode> Nodes = Children(Tree);
    const auto ReadData = [&] {
        uint64_t Sum = 0;
        for (PVirtualNode Node : Nodes) Sum += *static_cast<uint64_t*>(Tree.GetNodeData(Node));
        Sink = Sum;
    };
    const auto PlainReadData = [&] {
        uint64_t Sum = 0;
        for (TPlainNode* Node : Plain.Root.Children) Sum += Node->Data;
        Sink = Sum;
    };
    Record(SizeIndex, "node data (GetNodeData)", TimePass(N, ReadData), TimePass(N, PlainReadData));
    MeasureLookUps(SizeIndex, Tree, Plain, Nodes);

    // Every other node goes; the floor drops them in one pass, as erase_if
    // does. Then every index is read: the floor renumbers its nodes, as the
    // tree does on the first read, and reads each node's index from the
    // node. Both sides' passes are timed in chunks (TimeChunks) of about
    // 1000 deletes or 8192 index reads; a sample repeats the passes on lists
    // filled anew (untimed), tree and floor taking turns pass by pass, until
    // each has deleted and read about 10^6 nodes, and keeps the median chunk
    // of each; each row is the best of the samples. Each sample runs on
    // another processor, at least Samples of them: on this virtual machine
    // a processor whose host core is busy with other work runs the tree's
    // deletes up to twice as slowly for seconds on end, and the heap's free
    // of the floor a fifth to a half more slowly, so that one such
    // processor would decide the row. The last repetition leaves the tree
    // with the nodes that are left in Nodes.
    constexpr size_t DeleteChunk = 1000, IndexChunk = 8192;
    const double Overhead = ClockOverhead();
    const auto TreePass = [&](TDeleteSample& Sample) {
        Tree.Clear();
        AddNodes(Tree, N, true);
        Walk();  // initialises every node
        Nodes = Children(Tree);
        TimeChunks(N / 2, DeleteChunk, Overhead, Sample.Deletes, [&](size_t Begin, size_t End) {
            for (size_t I = Begin; I < End; ++I) Tree.DeleteNode(Nodes[2 * I + 1]);
        });
        Nodes = Children(Tree);
        uint64_t Sum = 0;
        TimeChunks(Nodes.size(), IndexChunk, Overhead, Sample.Indexes, [&](size_t Begin, size_t End) {
            Sum += SumOver(Nodes.data(), Begin, End, [](PVirtualNode Node) { return Node->Index(); });
        });
        Sample.IndexSum = Sum;
    };
    const auto PlainPass = [&](TDeleteSample& Sample) {
        auto& List = Plain.Root.Children;
        Plain.Clear();
        PlainAdd(Plain, N);
        size_t Kept = 0;
        TimeChunks(N / 2, DeleteChunk, Overhead, Sample.Deletes, [&](size_t Begin, size_t End) {
            for (size_t I = Begin; I < End; ++I) {
                List[Kept++] = List[2 * I];
                delete List[2 * I + 1];
            }
        });
        if (N % 2) List[Kept++] = List[N - 1];
        List.resize(Kept);
        TimeChunks(List.size(), IndexChunk, Overhead, Sample.Renumbers, [&](size_t Begin, size_t End) {
            for (size_t I = Begin; I < End; ++I) List[I]->Index = static_cast<uint32_t>(I);
        });
        uint64_t Sum = 0;
        TimeChunks(List.size(), IndexChunk, Overhead, Sample.Indexes, [&](size_t Begin, size_t End) {
            Sum += SumOver(List.data(), Begin, End, [](TPlainNode* Node) { return Node->Index; });
        });
        Sample.IndexSum = Sum;
    };
    const size_t Repeats = std::max<size_t>(1, Sizes.back() / N);
    const std::vector<DWORD_PTR> Processors = ProcessorMasks();
    DWORD_PTR AllProcessors = 0;
    for (DWORD_PTR Mask : Processors) AllProcessors |= Mask;
    const size_t SampleCount = std::max<size_t>(Samples, Processors.size());
    TDeleteTimes Deletes, PlainDeletes;
    for (size_t Sample = 0; Sample < SampleCount; ++Sample) {
        if (!Processors.empty()) SetThreadAffinityMask(GetCurrentThread(), Processors[Sample % Processors.size()]);
        TDeleteSample TreeSample, PlainSample;
        for (size_t Repeat = 0; Repeat < Repeats; ++Repeat) {
            TreePass(TreeSample);
            PlainPass(PlainSample);
        }
        Deletes.KeepFaster(TreeSample);
        PlainDeletes.KeepFaster(PlainSample);
    }
    if (AllProcessors) SetThreadAffinityMask(GetCurrentThread(), AllProcessors);
    Record(SizeIndex, "delete every other (DeleteNode)", {Deletes.Deletes, false}, {PlainDeletes.Deletes, false});
    Record(SizeIndex, "Index of every node after the deletes", {Deletes.Indexes, false}, {PlainDeletes.Indexes, false});
    if (Deletes.IndexSum != PlainDeletes.IndexSum || Tree.RootNodeCount() != Plain.Root.Children.size())
        std::printf("%zu nodes: the tree's nodes or indexes after the deletes differ from the floor's!\n", N);

    // 10^3 nodes spread over the list move to its front, then as many new
    // ones are inserted there (time per node moved or inserted).
    const size_t Step = Nodes.size() / Moves;
    const auto MoveToFront = [&](size_t I) {
        Tree.MoveTo(Nodes[I * Step + Step / 2], Tree.GetFirstNoInit(), amInsertBefore, false);
    };
    const auto PlainMoveToFront = [&](size_t I) {
        auto& List = Plain.Root.Children;
        const auto From = List.begin() + static_cast<ptrdiff_t>(I * Step + Step / 2);
        TPlainNode* Node = *From;
        List.erase(From);
        List.insert(List.begin(), Node);
    };
    Record(SizeIndex, "move 1000 nodes to the front (MoveTo)", Time(Moves, MoveToFront), Time(Moves, PlainMoveToFront));
    const auto InsertAtFront = [&](size_t) { Tree.InsertNode(Tree.GetFirstNoInit(), amInsertBefore); };
    const auto PlainInsertAtFront = [&](size_t) {
        auto Node = new TPlainNode;
        Node->Parent = &Plain.Root;
        Plain.Root.Children.insert(Plain.Root.Children.begin(), Node);
    };
    Record(SizeIndex, "insert 1000 nodes at the front (InsertNode)", Time(Moves, InsertAtFront),
           Time(Moves, PlainInsertAtFront));

    const size_t Left = Tree.RootNodeCount();
    Record(SizeIndex, "clear (Clear)", TimePass(Left, [&] { Tree.Clear(); }), TimePass(Left, [&] { Plain.Clear(); }));
}

// ---- Painting ------------------------------------------------------------------------

constexpr int32_t PaintRows = 40;
constexpr int32_t ColumnWidth = 100;
constexpr int32_t ClientWidth = 3 * ColumnWidth;
constexpr int32_t ClientHeight = PaintRows * RowHeight;
constexpr int Paints = 50;

// A tree whose cells show a short text, as a string tree's do.
class TPaintBenchTree : public TBenchTree {
public:
    using TBenchTree::TBenchTree;

protected:
    void DoPaintNode(TVTPaintInfo& PaintInfo) override {
        PaintInfo.Canvas->TextOut(PaintInfo.ContentRect.left, PaintInfo.ContentRect.top, L"Node");
    }
};

// The median milliseconds of a paint of the client area, the window's top at
// Top(I) for paint I (the median, as other work on the machine delays some).
double PaintMs(TBaseVirtualTree& Tree, const std::function<int32_t(int)>& Top) {
    TBitmap Target(ClientWidth, ClientHeight);
    const TVTInternalPaintOptions Options{poBackground, poColumnColor, poDrawFocusRect, poDrawSelection,
                                          poDrawDropMark, poGridLines};
    std::vector<double> Ms;
    for (int I = 0; I < Paints; ++I) {
        const auto Start = TClock::now();
        Tree.PaintTree(Target.Canvas(), {0, Top(I), ClientWidth, Top(I) + ClientHeight}, {0, 0}, Options);
        Ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - Start).count());
    }
    std::nth_element(Ms.begin(), Ms.begin() + Paints / 2, Ms.end());
    return Ms[Paints / 2];
}

// The time to paint a full client area of 40 rows x 3 columns, and to paint
// it again one page further down (what scrolling by a page repaints), in a
// tree of 10^6 nodes against the paint of the client area of a tree of 10^2
// nodes.
void MeasurePainting(TForm& Form) {
    struct TPaintRow {
        const char* Name;
        std::function<int32_t(int Paint, int32_t Pages)> Top;
        double Ms[2];
    } PaintRowsTimed[] = {
        {"full client area", [](int, int32_t) { return 0; }, {}},
        {"one page down (pages 2 to 50 in turn)",
         [](int Paint, int32_t Pages) { return (Paint % std::min(Pages - 1, 49) + 1) * ClientHeight; }, {}},
        {"a page at the middle of the tree", [](int, int32_t Pages) { return Pages / 2 * ClientHeight; }, {}},
    };
    const uint32_t Counts[2] = {100, 1000000};
    for (size_t I = 0; I < 2; ++I) {
        TPaintBenchTree Tree(nullptr);
        Tree.SetParent(&Form);
        Tree.SetBounds(0, 0, ClientWidth + 4, ClientHeight + 4);
        Tree.HandleNeeded();
        Tree.SetDefaultNodeHeight(RowHeight);
        TVirtualTreeColumns* Columns = Tree.Header()->Columns();
        for (int C = 0; C < 3; ++C) Columns->Add()->SetWidth(ColumnWidth);
        TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
        Options->SetPaintOptions(Options->PaintOptions() | toShowHorzGridLines | toShowVertGridLines);
        Tree.SetRootNodeCount(Counts[I]);
        const int32_t Pages = static_cast<int32_t>(Counts[I]) / PaintRows;
        for (TPaintRow& Row : PaintRowsTimed)
            Row.Ms[I] = PaintMs(Tree, [&Row, Pages](int Paint) { return Row.Top(Paint, Pages); });
    }
    std::printf("\n%-48s | %10s | %10s | %s\n", "ms per paint of 40 rows x 3 columns", "10^2 nodes", "10^6 nodes",
                "10^6 over the full paint of 10^2");
    for (const TPaintRow& Row : PaintRowsTimed)
        std::printf("%-48s | %10.3f | %10.3f | %6.2f\n", Row.Name, Row.Ms[0], Row.Ms[1],
                    Row.Ms[1] / PaintRowsTimed[0].Ms[0]);
}

// ---- The position cache on the worker thread -----------------------------------------

double Microseconds(TClock::time_point Start) {
    return std::chrono::duration<double, std::micro>(TClock::now() - Start).count();
}

// A window's tree of 10^6 visible nodes: GetNodeAt in the middle walking
// from the top, the window's pending paint, the worker's build of the
// position cache while this thread pumps messages (with the longest gap
// between two rounds of the pump), and the same GetNodeAt through the
// cache; the floor walks its list.
void MeasureWorkerBuild(TForm& Form) {
    constexpr uint32_t N = 1000000;
    TPlainTree Plain;
    PlainAdd(Plain, N);
    TBenchTree Tree(nullptr);
    Tree.SetParent(&Form);
    Tree.SetBounds(0, 0, 300, 400);
    Tree.HandleNeeded();
    Tree.SetDefaultNodeHeight(RowHeight);
    Tree.SetRootNodeCount(N);
    const int32_t Middle = static_cast<int32_t>(N / 2) * RowHeight + 5;
    int32_t Top;
    auto Start = TClock::now();
    PVirtualNode Walked = Tree.GetNodeAt(0, Middle, false, Top);
    const double WalkUs = Microseconds(Start);
    // The window's paint that the new node count asks for (its frame gains
    // a scroll bar) runs before the build starts, which waits for this
    // thread's first pump, so that the gaps below are the pump's own.
    Start = TClock::now();
    RedrawWindow(Form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const double PaintMs = Microseconds(Start) / 1000;
    Start = TClock::now();
    const double LongestGapMs = PumpUntilCached(Tree);
    const double BuildMs = Microseconds(Start) / 1000;
    Start = TClock::now();
    PVirtualNode Cached = Tree.GetNodeAt(0, Middle, false, Top);
    const double CachedUs = Microseconds(Start);
    Start = TClock::now();
    Sink = PlainNodeAt(Plain, Middle);
    const double FloorUs = Microseconds(Start);
    std::printf("\nposition cache of 10^6 visible nodes, built by the worker\n");
    std::printf("%-48s | %10.3f\n", "paint of the window, before the build (ms)", PaintMs);
    std::printf("%-48s | %10.3f\n", "build, until in use (ms)", BuildMs);
    std::printf("%-48s | %10.3f\n", "longest gap of the UI thread's pump (ms)", LongestGapMs);
    std::printf("%-48s | %10.3f\n", "GetNodeAt in the middle, no cache (us)", WalkUs);
    std::printf("%-48s | %10.3f%s\n", "GetNodeAt in the middle, cache (us)", CachedUs,
                Walked == Cached ? "" : "  (a different node!)");
    std::printf("%-48s | %10.3f\n", "floor: the plain list walked to the middle (us)", FloorUs);
}

// ---- Sorting -----------------------------------------------------------------------------

// 10^6 siblings sorted by a text with many equal keys (four letters of
// eight, about 4000 different texts), against std::stable_sort of the same
// strings in a vector in the same process.
void MeasureSorting() {
    constexpr uint32_t N = 1000000;
    std::vector<String> Texts(N);
    uint32_t Seed = 12345;
    for (String& Text : Texts)
        for (int I = 0; I < 4; ++I) {
            Seed = Seed * 1103515245 + 12345;
            Text += static_cast<Char>(L'a' + (Seed >> 16) % 8);
        }
    // The best of Samples rounds, taking turns, each on a tree filled anew
    // in the same order; every round's order is checked.
    double TreeMs = 1e300, FloorMs = 1e300;
    bool Same = true;
    for (int Round = 0; Round < Samples; ++Round) {
        TBenchTree Tree(nullptr);
        Tree.SetNodeDataType<String>();
        Tree.SetRootNodeCount(N);
        uint32_t I = 0;
        for (PVirtualNode Node = Tree.GetFirstNoInit(); Node; Node = Tree.GetNextNoInit(Node))
            *Tree.GetNodeData<String>(Node) = Texts[I++];
        Tree.OnCompareNodes = [](TBaseVirtualTree* Sender, PVirtualNode A, PVirtualNode B, TColumnIndex,
                                 int32_t& Result) {
            auto* T = static_cast<TBenchTree*>(Sender);
            Result = T->GetNodeData<String>(A)->compare(*T->GetNodeData<String>(B));
        };
        auto Start = TClock::now();
        Tree.Sort(nullptr, NoColumn, sdAscending, false);
        TreeMs = std::min(TreeMs, Microseconds(Start) / 1000);
        std::vector<String> Sorted = Texts;
        Start = TClock::now();
        std::stable_sort(Sorted.begin(), Sorted.end(), [](const String& A, const String& B) { return A.compare(B) < 0; });
        FloorMs = std::min(FloorMs, Microseconds(Start) / 1000);
        I = 0;
        for (PVirtualNode Node = Tree.GetFirstNoInit(); Node; Node = Tree.GetNextNoInit(Node))
            Same = Same && *Tree.GetNodeData<String>(Node) == Sorted[I++];
    }
    std::printf("\nsorting 10^6 siblings by text (4000 different texts)\n");
    std::printf("%-48s | %10.3f\n", "Sort of the root's children (ms)", TreeMs);
    std::printf("%-48s | %10.3f\n", "floor: std::stable_sort of the strings (ms)", FloorMs);
    std::printf("%-48s | %10.2f%s\n", "ratio", TreeMs / FloorMs, Same ? "" : "  (a different order!)");
}

std::string Cell(TTiming T) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "%9.1f%s", T.PerStep * 1e9, T.Stopped ? "*" : " ");
    return Text;
}

}  // namespace

int main() {
    {
        // The heap grows once, before anything is timed.
        TBenchTree Tree(nullptr);
        TPlainTree Plain;
        AddNodes(Tree, Sizes[2], true);
        PlainAdd(Plain, Sizes[2]);
    }
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 320, 440);
    Form.SetVisible(true);
    double TreeBytes[3], FloorBytes[3];
    for (size_t I = 0; I < 3; ++I) Measure(I, Sizes[I], Form, TreeBytes[I], FloorBytes[I]);

    std::printf("%-48s", "ns per node: tree (ratio to floor)");
    for (size_t N : Sizes) std::printf(" | %9zu          ", N);
    std::printf(" | 10^6/10^5\n");
    for (const TRow& Row : Rows) {
        std::printf("%-48s", Row.Name.c_str());
        for (size_t I = 0; I < Row.Tree.size(); ++I)
            std::printf(" | %s (%6.1f)", Cell(Row.Tree[I]).c_str(), Row.Tree[I].PerStep / Row.Floor[I].PerStep);
        std::printf(" | %6.2f\n", Row.Tree[2].PerStep / Row.Tree[1].PerStep);
    }
    std::printf("%-48s", "bytes per node: tree (floor)");
    for (size_t I = 0; I < 3; ++I) std::printf(" | %9.1f  (%6.1f)", TreeBytes[I], FloorBytes[I]);
    std::printf("\n");
    MeasurePainting(Form);
    MeasureWorkerBuild(Form);
    MeasureSorting();
    return 0;
}
