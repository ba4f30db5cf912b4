// The position cache built by the worker thread, expanding and collapsing
// whole subtrees, and the selection's range operations and invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/vtree/TestTree.h"

namespace {

// The selection array the tree keeps, for its invariants.
class TSelectionTree : public TTestTree {
public:
    using TTestTree::TTestTree;
    using TBaseVirtualTree::ChangeTreeStatesAsync;
    using TBaseVirtualTree::InvalidateCache;
    using TBaseVirtualTree::SelectNodeRange;
    using TBaseVirtualTree::SetFocusedNodeAndColumn;
    using TBaseVirtualTree::ToggleSelectionRange;
    using TBaseVirtualTree::UnselectNodeRange;
    std::vector<PVirtualNode> SelectionArray() const {
        return {FSelection.begin(), FSelection.begin() + FSelectionCount};
    }
    PVirtualNode RangeAnchor() const { return FRangeAnchor; }
    void SetRangeAnchor(PVirtualNode Node) { FRangeAnchor = Node; }
    const TCache& PositionCache() const { return FPositionCache; }
};

bool CacheInUse(const TBaseVirtualTree& Tree) { return Tree.TreeStates().Contains(tsUseCache); }

// The node whose rows hold Y, by a walk from the first node.
PVirtualNode WalkTo(TBaseVirtualTree& Tree, int64_t Y) {
    int64_t Top = 0;
    for (PVirtualNode Node = Tree.GetFirstVisible(); Node; Node = Tree.GetNextVisible(Node)) {
        Top += Tree.NodeHeight(Node);
        if (Top > Y) return Node;
    }
    return nullptr;
}

// The cache that Tree uses: as many entries as its visible nodes ask for,
// and at each of Ys the node a walk finds.
void ExpectCacheMatchesWalk(TSelectionTree& Tree, std::initializer_list<int64_t> Ys) {
    EXPECT_EQ(Tree.PositionCache().size(), (Tree.VisibleCount() + 1999) / 2000);
    for (int64_t Y : Ys) {
        int32_t Top;
        EXPECT_EQ(Tree.GetNodeAt(0, static_cast<int32_t>(Y), false, Top), WalkTo(Tree, Y)) << Y;
    }
}

// ---- The worker thread ------------------------------------------------------------------------

TEST(VTreeWorker, ALargeTreeGetsItsCacheFromTheWorker) {
    TSizedWindowTree<TSelectionTree> Known(200, 100);
    TSelectionTree& Tree = Known.Tree;
    Tree.SetRootNodeCount(100000);
    ASSERT_TRUE(PumpUntil([&] { return CacheInUse(Tree); }, 10000));
    const TCache& Cache = Tree.PositionCache();
    ASSERT_EQ(Cache.size(), 50u);
    EXPECT_EQ(Cache[0].Node, Tree.GetFirst());
    EXPECT_EQ(Cache[25].AbsoluteTop, 25 * 2000 * int64_t(Tree.DefaultNodeHeight()));
    const int64_t Row = Tree.DefaultNodeHeight();
    for (int64_t Y : {int64_t(0), Row * 50001 + 3, Row * 99999}) {
        int32_t Top;
        EXPECT_EQ(Tree.GetNodeAt(0, static_cast<int32_t>(Y), false, Top), WalkTo(Tree, Y)) << Y;
    }
}

// Nodes deleted while the worker walks the tree stop the walk; the next
// build finds the tree as it is now. Run it under --gtest_repeat to stress
// the hand-over.
TEST(VTreeWorker, DeletingNodesDuringABuildStopsItCleanly) {
    TSizedWindowTree<TSelectionTree> Known(200, 100);
    TSelectionTree& Tree = Known.Tree;
    Tree.SetRootNodeCount(100000);
    ASSERT_TRUE(PumpUntil([&] { return Tree.TreeStates().Contains(tsValidating); }, 10000));
    for (int I = 0; I < 10; ++I) Tree.DeleteNode(Tree.GetLast());
    EXPECT_FALSE(Tree.TreeStates().Contains(tsValidating));
    EXPECT_FALSE(CacheInUse(Tree));
    ASSERT_TRUE(PumpUntil([&] { return CacheInUse(Tree); }, 10000));
    EXPECT_EQ(Tree.PositionCache().size(), 50u);
    const int64_t Row = Tree.DefaultNodeHeight();
    ExpectCacheMatchesWalk(Tree, {Row * 77777, Row * 99989 + 1});
}

// A tree deleted from while it awaits its build stays queued: the build,
// when it starts, finds the tree as the deletes left it.
TEST(VTreeWorker, DeletingNodesBeforeTheBuildStartsKeepsItComing) {
    TSizedWindowTree<TSelectionTree> Known(200, 100);
    TSelectionTree& Tree = Known.Tree;
    Tree.SetRootNodeCount(100000);
    for (int I = 0; I < 1000; ++I) Tree.DeleteNode(Tree.GetFirst()->fNextSibling);
    EXPECT_FALSE(Tree.TreeStates().Contains(tsValidating));
    ASSERT_TRUE(PumpUntil([&] { return CacheInUse(Tree); }, 10000));
    EXPECT_EQ(Tree.RootNodeCount(), 99000u);
    const int64_t Row = Tree.DefaultNodeHeight();
    ExpectCacheMatchesWalk(Tree, {Row * 12345 + 2, Row * 77777, Row * (Tree.VisibleCount() - 1)});
}

// A handler that runs the calls the worker hands over in the middle of a
// delete lets the build start there: it stops before it walks a node, and
// the tree is queued again once the delete is done.
TEST(VTreeWorker, ABuildStartedInTheMiddleOfADeleteStopsAndComesAgain) {
    TSizedWindowTree<TSelectionTree> Known(200, 100);
    TSelectionTree& Tree = Known.Tree;
    Tree.SetRootNodeCount(100000);
    bool StartedInDelete = false;
    Tree.OnFreeNode = [&](TBaseVirtualTree*, PVirtualNode) {
        StartedInDelete = PumpUntil([&] { return Tree.TreeStates().Contains(tsValidating); }, 10000);
    };
    Tree.DeleteNode(Tree.GetFirst());
    Tree.OnFreeNode = nullptr;
    ASSERT_TRUE(StartedInDelete);
    ASSERT_TRUE(PumpUntil([&] { return CacheInUse(Tree); }, 10000));
    EXPECT_EQ(Tree.RootNodeCount(), 99999u);
    const int64_t Row = Tree.DefaultNodeHeight();
    ExpectCacheMatchesWalk(Tree, {Row * 12345 + 2, Row * 77777, Row * (Tree.VisibleCount() - 1)});
}

TEST(VTreeWorker, TwoThousandVisibleNodesNeverUseTheWorker) {
    // Outlives the tree, whose destruction still reports its last state change.
    std::vector<TVirtualTreeStates> Entered;
    TSizedWindowTree<TSelectionTree> Known(200, 100);
    Known.Tree.OnStateChange = [&](TBaseVirtualTree*, const TVirtualTreeStates& Enter, const TVirtualTreeStates&) {
        Entered.push_back(Enter);
    };
    Known.Tree.SetRootNodeCount(2000);
    PumpUntil([] { return false; }, 100);
    for (const TVirtualTreeStates& Enter : Entered) EXPECT_FALSE(Enter.Contains(tsValidating));
}

// The worker's closing step comes after the UI thread marked the cache
// stale or asked the build to stop: the cache is not taken into use, and
// the tree still leaves the building states.
TEST(VTreeWorker, TheClosingStepJudgesTheStatesWhenItRuns) {
    const struct {
        const char* Name;
        TVirtualTreeStates Since;
    } Cases[] = {{"marked stale", {tsValidationNeeded}}, {"asked to stop", {tsStopValidation}}, {"nothing", {}}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSelectionTree Tree(nullptr);
        Tree.DoStateChange({tsValidating}, {tsValidationNeeded});
        Tree.DoStateChange(Case.Since);
        std::thread Worker([&] { Tree.ChangeTreeStatesAsync({tsUseCache}, {tsStopValidation, tsValidating}); });
        const bool Left = PumpUntil([&] { return !Tree.TreeStates().Contains(tsValidating); });
        Worker.join();
        ASSERT_TRUE(Left);
        EXPECT_EQ(CacheInUse(Tree), Case.Since.Empty());
        EXPECT_FALSE(Tree.TreeStates().Contains(tsStopValidation));
    }
}

// Its build starts only once the UI thread has opened the gate, or after ten
// seconds: a UI thread that waits for the build opens it too late.
class TGatedBuildTree : public TSelectionTree {
public:
    using TSelectionTree::TSelectionTree;
    ~TGatedBuildTree() override { CloseHandle(Gate); }
    void OpenGate() { SetEvent(Gate); }

protected:
    bool DoValidateCache() override {
        WaitForSingleObject(Gate, 10000);
        return TSelectionTree::DoValidateCache();
    }

private:
    HANDLE Gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

// What the UI thread's timer did while the worker held the tree.
struct TTimerDuringBuild {
    TGatedBuildTree* Tree = nullptr;
    PVirtualNode Found = nullptr;
    bool StillBuilding = false;
};
TTimerDuringBuild TimerDuringBuild;

// A timer's work on the UI thread in the middle of a build: a look-up, a
// paint, and whether the build still runs once they are done.
void CALLBACK LookUpAndPaint(HWND, UINT, UINT_PTR Timer, DWORD) {
    KillTimer(nullptr, Timer);
    TGatedBuildTree& Tree = *TimerDuringBuild.Tree;
    int32_t Top;
    TimerDuringBuild.Found = Tree.GetNodeAt(0, 500000 * int32_t(Tree.DefaultNodeHeight()) + 1, false, Top);
    TBitmap Bitmap;
    PaintClient(Tree, Bitmap);
    TimerDuringBuild.StillBuilding = Tree.TreeStates().Contains(tsValidating);
    Tree.OpenGate();
}

// While the worker builds the cache of 10^6 nodes, the UI thread handles
// its timer, finds a node and paints without waiting for the build.
TEST(VTreeWorker, TheUIThreadStaysFreeWhileTheWorkerBuilds) {
    TSizedWindowTree<TGatedBuildTree> Known(200, 100);
    TGatedBuildTree& Tree = Known.Tree;
    TimerDuringBuild = {&Tree};
    Tree.SetRootNodeCount(1000000);
    ASSERT_TRUE(PumpUntil([&] { return Tree.TreeStates().Contains(tsValidating); }, 10000));
    ASSERT_NE(SetTimer(nullptr, 0, 1, LookUpAndPaint), 0u);
    ASSERT_TRUE(PumpUntil([&] { return CacheInUse(Tree); }, 30000));
    EXPECT_TRUE(TimerDuringBuild.StillBuilding);
    EXPECT_EQ(TimerDuringBuild.Found, WalkTo(Tree, 500000 * int64_t(Tree.DefaultNodeHeight()) + 1));
}

// The window going stops the build: the worker has let go of the tree by
// the time the window is gone, and the cache it was building is never used.
TEST(VTreeWorker, TheWindowGoingStopsTheBuild) {
    TSizedWindowTree<TGatedBuildTree> Known(200, 100);
    TGatedBuildTree& Tree = Known.Tree;
    Tree.SetRootNodeCount(1000000);
    ASSERT_TRUE(PumpUntil([&] { return Tree.TreeStates().Contains(tsValidating); }, 10000));
    Tree.OpenGate();
    DestroyWindow(Tree.Handle());
    EXPECT_FALSE(Tree.TreeStates().Contains(tsValidating));
    PumpUntil([] { return false; }, 500);
    EXPECT_FALSE(CacheInUse(Tree));
}

// ---- Expanding and collapsing whole subtrees --------------------------------------------------

// Three top-level nodes with two children each, which have two leaves each.
struct TFamilyTree {
    TSelectionTree Tree{nullptr};
    int Expanded = 0, Collapsed = 0, Operations = 0;
    TFamilyTree() {
        Tree.OnInitNode = [](TBaseVirtualTree* Sender, PVirtualNode, PVirtualNode Node, TVirtualNodeInitStates& States) {
            if (Sender->GetNodeLevel(Node) < 2) States.Include(ivsHasChildren);
        };
        Tree.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, uint32_t& ChildCount) { ChildCount = 2; };
        Tree.OnExpanded = [this](TBaseVirtualTree*, PVirtualNode) { ++Expanded; };
        Tree.OnCollapsed = [this](TBaseVirtualTree*, PVirtualNode) { ++Collapsed; };
        Tree.OnStartOperation = [this](TBaseVirtualTree*, TVTOperationKind Kind) { Operations += Kind == okExpand; };
        Tree.SetRootNodeCount(3);
    }
    PVirtualNode Top(uint32_t Index) {
        PVirtualNode Node = Tree.GetFirst();
        while (Index-- > 0) Node = Tree.GetNextSibling(Node);
        return Node;
    }
};

TEST(VTreeFullToggle, ExpandingReachesEveryNodeBelowTheStartOnly) {
    TFamilyTree Whole;
    Whole.Tree.FullExpand();
    // 3 + 6 + 12 nodes, leaves included.
    EXPECT_EQ(Whole.Expanded, 21);
    EXPECT_EQ(Whole.Operations, 1);
    EXPECT_EQ(Whole.Tree.VisibleCount(), 21u);
    EXPECT_FALSE(Whole.Tree.TreeStates().Contains(tsExpanding));

    TFamilyTree Part;
    Part.Tree.FullExpand(Part.Top(1));
    EXPECT_EQ(Part.Expanded, 7);
    EXPECT_FALSE(Part.Tree.Expanded(Part.Top(0)));
    EXPECT_FALSE(Part.Tree.Expanded(Part.Top(2)));
    EXPECT_EQ(Part.Tree.VisibleCount(), 9u);

    TSelectionTree Empty(nullptr);
    Empty.FullExpand();
    Empty.FullCollapse();
    EXPECT_FALSE(Empty.TreeStates().Contains(tsExpanding) || Empty.TreeStates().Contains(tsCollapsing));
}

TEST(VTreeFullToggle, CollapsingClosesTheNodesWithChildren) {
    TFamilyTree Whole;
    Whole.Tree.FullExpand();
    Whole.Tree.FullCollapse();
    // The nine nodes with children; leaves keep their mark.
    EXPECT_EQ(Whole.Collapsed, 9);
    EXPECT_EQ(Whole.Tree.VisibleCount(), 3u);
    EXPECT_FALSE(Whole.Tree.TreeStates().Contains(tsCollapsing));

    TFamilyTree Part;
    Part.Tree.FullExpand();
    Part.Tree.FullCollapse(Part.Top(1));
    EXPECT_EQ(Part.Collapsed, 3);
    EXPECT_TRUE(Part.Tree.Expanded(Part.Top(0)));
    EXPECT_TRUE(Part.Tree.Expanded(Part.Top(2)));
    EXPECT_EQ(Part.Tree.VisibleCount(), 21u - 6u);
}

// ---- Selection -------------------------------------------------------------------------------

// Rows 0..9 at the top level; rows 3 and 6 have three children each, expanded.
struct TRows {
    TSelectionTree Tree{nullptr};
    std::vector<PVirtualNode> All;  // in visible order
    explicit TRows(const TVTSelectionOptions& Options) {
        Tree.TreeOptions()->SetSelectionOptions(Options);
        Tree.SetRootNodeCount(10);
        for (uint32_t Parent : {3u, 6u}) {
            PVirtualNode Node = Tree.GetFirst();
            for (uint32_t I = 0; I < Parent; ++I) Node = Tree.GetNextSibling(Node);
            Tree.SetChildCount(Node, 3);
            Tree.SetExpanded(Node, true);
        }
        for (PVirtualNode Node = Tree.GetFirstVisible(); Node; Node = Tree.GetNextVisible(Node)) All.push_back(Node);
    }
    std::vector<size_t> Selected() {
        std::vector<size_t> Result;
        for (size_t I = 0; I < All.size(); ++I)
            if (Tree.Selected(All[I])) Result.push_back(I);
        return Result;
    }
};

TEST(VTreeSelectionRanges, ToggleAndUnselectRanges) {
    TRows R({toMultiSelect});
    R.Tree.SelectNodeRange(R.All[1], R.All[3]);
    R.Tree.SetRangeAnchor(R.All[1]);
    // From the anchor outwards: everything beyond it toggles, the anchor stays.
    R.Tree.ToggleSelectionRange(R.All[1], R.All[5]);
    EXPECT_EQ(R.Selected(), (std::vector<size_t>{1, 4, 5}));
    // A range ending before the anchor toggles its start too.
    R.Tree.ToggleSelectionRange(R.All[0], R.All[1]);
    EXPECT_EQ(R.Selected(), (std::vector<size_t>{0, 1, 4, 5}));
    R.Tree.UnselectNodeRange(R.All[5], R.All[1]);
    EXPECT_EQ(R.Selected(), (std::vector<size_t>{0}));
    R.Tree.ToggleSelectionRange(R.All[0], R.All[0]);
    EXPECT_EQ(R.Selected(), (std::vector<size_t>{0}));
}

// Random selection operations keep the array sorted by address, vsSelected
// exactly on its members and the selection options' constraints.
TEST(VTreeSelectionRanges, RandomOperationsKeepTheInvariants) {
    const TVTSelectionOptions OptionSets[] = {
        {}, {toMultiSelect}, {toMultiSelect, toLevelSelectConstraint}, {toMultiSelect, toSiblingSelectConstraint}};
    for (const TVTSelectionOptions& Options : OptionSets) {
        TRows R(Options);
        std::mt19937 Random(7);
        auto Pick = [&] { return R.All[Random() % R.All.size()]; };
        const bool Multi = Options.Contains(toMultiSelect);
        for (int Step = 0; Step < 300; ++Step) {
            SCOPED_TRACE(Step);
            switch (Multi ? Random() % 5 : Random() % 2) {
            case 0:
                R.Tree.SetSelected(Pick(), true);
                break;
            case 1:
                R.Tree.SetSelected(Pick(), false);
                break;
            case 2:
                R.Tree.SelectNodeRange(Pick(), Pick(), Random() % 2 == 0);
                break;
            case 3:
                R.Tree.ToggleSelectionRange(Pick(), Pick());
                break;
            default:
                R.Tree.UnselectNodeRange(Pick(), Pick());
                break;
            }
            const std::vector<PVirtualNode> Array = R.Tree.SelectionArray();
            ASSERT_TRUE(std::is_sorted(Array.begin(), Array.end(), std::less<PVirtualNode>()));
            ASSERT_EQ(std::adjacent_find(Array.begin(), Array.end()), Array.end());
            for (PVirtualNode Node : R.All)
                ASSERT_EQ(R.Tree.Selected(Node), std::binary_search(Array.begin(), Array.end(), Node));
            ASSERT_LE(Array.size(), Multi ? R.All.size() : 1u);
            for (PVirtualNode Node : Array) {
                const bool SameLevel = R.Tree.GetNodeLevel(Node) == R.Tree.GetNodeLevel(Array[0]);
                ASSERT_TRUE(SameLevel || !Options.Contains(toLevelSelectConstraint));
                ASSERT_TRUE(Node->fParent == Array[0]->fParent || !Options.Contains(toSiblingSelectConstraint));
            }
        }
    }
}

TEST(VTreeSelectionRanges, TheFocusTakesItsColumnOnlyWhenTheMoveIsAllowed) {
    TRows R({toMultiSelect});
    for (int I = 0; I < 3; ++I) R.Tree.Header()->Columns()->Add()->SetWidth(50);
    std::vector<TColumnIndex> Reported;
    R.Tree.OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex Column) { Reported.push_back(Column); };
    R.Tree.SetFocusedNodeAndColumn(R.All[2], 1);
    EXPECT_EQ(R.Tree.FocusedNode(), R.All[2]);
    EXPECT_EQ(R.Tree.FocusedColumn(), 1);
    bool Allow = false;
    R.Tree.OnFocusChanging = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TColumnIndex, TColumnIndex,
                                 bool& Allowed) { Allowed = Allow; };
    R.Tree.SetFocusedNodeAndColumn(R.All[4], 2);
    EXPECT_EQ(R.Tree.FocusedNode(), R.All[2]);
    EXPECT_EQ(R.Tree.FocusedColumn(), 1);
    EXPECT_EQ(Reported, (std::vector<TColumnIndex>{1}));
}

}  // namespace
