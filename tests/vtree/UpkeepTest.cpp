// What the tree keeps up for its readers while it changes: sibling indexes
// renumbered only when read, timers and invalidation of the window, and the
// texts of its checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "tests/vtree/TestTree.h"

namespace {

// The place of Node among its siblings, counted along the backward links
// (which a node taken out of its list keeps).
uint32_t Position(PVirtualNode Node) {
    uint32_t Result = 0;
    for (PVirtualNode Run = Node->fPrevSibling; Run; Run = Run->fPrevSibling) ++Result;
    return Result;
}

// ---- Sibling indexes ------------------------------------------------------------------

// Batches of changes at random places with no index read between them, then
// the indexes read back in tree order, in reverse or shuffled: each must be
// the node's place, and so must that of every node freed on the way, read
// as OnFreeNode sees it, before or after a sibling's.
class VTreeLazyIndexes : public testing::TestWithParam<uint32_t> {
protected:
    int Roll(int Sides) { return std::uniform_int_distribution<int>(0, Sides - 1)(FRandom); }

    std::vector<PVirtualNode> Nodes() {
        std::vector<PVirtualNode> Result;
        for (PVirtualNode Run = FTree.GetFirstNoInit(); Run; Run = FTree.GetNextNoInit(Run)) Result.push_back(Run);
        return Result;
    }
    PVirtualNode AnyNode() {
        const std::vector<PVirtualNode> All = Nodes();
        return All.empty() ? nullptr : All[static_cast<size_t>(Roll(static_cast<int>(All.size())))];
    }
    TVTNodeAttachMode AnyMode() { return static_cast<TVTNodeAttachMode>(amInsertBefore + Roll(4)); }

    void Change() {
        PVirtualNode Node = AnyNode();
        if (!Node) {
            FTree.SetRootNodeCount(20);
            return;
        }
        switch (Roll(7)) {
        case 0:
        case 1:
            FTree.InsertNode(Node, AnyMode());
            break;
        case 2:
            FTree.DeleteNode(Node, Roll(2) == 0);
            break;
        case 3: {
            PVirtualNode Target = AnyNode();
            if (Target != Node && !FTree.HasAsParent(Target, Node)) FTree.MoveTo(Node, Target, AnyMode(), false);
            break;
        }
        case 4: {
            // A run of siblings, as a selection is deleted.
            TNodeArray Run;
            for (PVirtualNode Sibling = Node; Sibling && Run.size() < 4; Sibling = Sibling->fNextSibling)
                if (Roll(2) == 0) Run.push_back(Sibling);
            FTree.DeleteNodes(Run);
            break;
        }
        case 5:
            FTree.SetChildCount(Node->fParent == FTree.RootNode() ? nullptr : Node->fParent,
                                Node->fParent->fChildCount + 1 + static_cast<uint32_t>(Roll(3)));
            break;
        default:
            FTree.SetChildCount(Node, static_cast<uint32_t>(Roll(3)));
            break;
        }
    }

    void CheckIndexes() {
        std::vector<PVirtualNode> Order = Nodes();
        switch (Roll(3)) {
        case 0:
            break;
        case 1:
            Order.clear();
            for (PVirtualNode Run = FTree.GetLastNoInit(); Run; Run = FTree.GetPreviousNoInit(Run))
                Order.push_back(Run);
            break;
        default:
            std::shuffle(Order.begin(), Order.end(), FRandom);
            break;
        }
        // Siblings compare by their places, also before anything else was read.
        for (PVirtualNode Node : Order) {
            if (Node->fNextSibling) {
                ASSERT_LT(FTree.CompareNodeOrder(Node, Node->fNextSibling, false), 0);
            }
        }
        for (PVirtualNode Node : Order) ASSERT_EQ(Node->Index(), Position(Node));
    }

    // Declared before the tree, which still frees its nodes when it goes.
    std::mt19937 FRandom{GetParam()};
    int FFreed = 0;
    TTestTree FTree{nullptr};
};

TEST_P(VTreeLazyIndexes, EveryReadFindsTheNodesPlace) {
    FTree.OnFreeNode = [this](TBaseVirtualTree*, PVirtualNode Node) {
        ++FFreed;
        // A sibling read first renumbers the list the node has left.
        if (Node->fPrevSibling && Roll(2) == 0) Node->fPrevSibling->Index();
        EXPECT_EQ(Node->Index(), Position(Node));
    };
    FTree.SetRootNodeCount(30);
    for (int Batch = 0; Batch < 150; ++Batch) {
        const int Changes = 1 + Roll(6);
        for (int I = 0; I < Changes; ++I) {
            // Marking a node whose children are not made yet gives OnFreeNode its call.
            if (PVirtualNode Node = AnyNode()) FTree.GetNodeData(Node);
            Change();
        }
        CheckIndexes();
        if (HasFailure()) FAIL() << "after batch " << Batch;
    }
    EXPECT_GT(FFreed, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, VTreeLazyIndexes, testing::Range(1u, 9u));

// A long list changed at the front and in the middle reads right from either
// end, and grows on from its true end.
TEST(VTreeIndexes, ALongListReadsRightFromEitherEnd) {
    TTestTree Tree(nullptr);
    Tree.SetRootNodeCount(1000);
    PVirtualNode Last = Tree.GetLastNoInit();
    Tree.InsertNode(Tree.GetFirstNoInit(), amInsertBefore);
    PVirtualNode Middle = Tree.GetFirstNoInit();
    for (int I = 0; I < 500; ++I) Middle = Middle->fNextSibling;
    Tree.DeleteNode(Middle->fPrevSibling);
    Tree.DeleteNode(Middle->fPrevSibling);
    EXPECT_EQ(Last->Index(), 998u);
    EXPECT_EQ(Middle->Index(), 498u);
    Tree.MoveTo(Last, Tree.GetFirstNoInit(), amInsertAfter, false);
    Tree.SetRootNodeCount(1001);
    EXPECT_EQ(Tree.GetLastNoInit()->Index(), 1000u);
    EXPECT_EQ(Last->Index(), 1u);
    EXPECT_EQ(Middle->Index(), 499u);
}

// ---- Timers and invalidation ------------------------------------------------------------

// A structure change delayed by ChangeDelay arrives once through the tree's
// timer, which stops with it.
TEST(VTreeTimers, ADelayedStructureChangeArrivesOnce) {
    TForm Form(nullptr);
    TTestTree Tree(nullptr);
    Tree.SetParent(&Form);
    Tree.HandleNeeded();
    Tree.SetChangeDelay(10);
    int Reports = 0;
    Tree.OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode, TChangeReason) { ++Reports; };
    Tree.AddChild(nullptr);
    Tree.AddChild(nullptr);
    EXPECT_EQ(Reports, 0);
    ASSERT_TRUE(PumpUntil([&] { return Reports > 0; }));
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(Reports, 1);
}

bool WindowInvalid(TWinControl& Control) { return GetUpdateRect(Control.Handle(), nullptr, FALSE); }

// Each change after a repaint asks for the next one, inside an update
// bracket once at its end.
TEST(VTreeInvalidation, ChangesAfterAPaintAskForTheNextOne) {
    TForm Form(nullptr);
    Form.SetBounds(100, 100, 300, 300);
    TTestTree Tree(nullptr);
    Tree.SetParent(&Form);
    Tree.SetBounds(0, 0, 200, 200);
    Form.SetVisible(true);
    const auto Painted = [&] {
        UpdateWindow(Tree.Handle());
        return !WindowInvalid(Tree);
    };
    ASSERT_TRUE(PumpUntil(Painted));
    for (int I = 0; I < 2; ++I) {
        Tree.AddChild(nullptr);
        EXPECT_TRUE(WindowInvalid(Tree)) << "add " << I;
        ASSERT_TRUE(PumpUntil(Painted));
    }
    Tree.BeginUpdate();
    Tree.AddChild(nullptr);
    Tree.EndUpdate();
    EXPECT_TRUE(WindowInvalid(Tree));
    ASSERT_TRUE(PumpUntil(Painted));
    Tree.DeleteNode(Tree.GetFirstNoInit());
    EXPECT_TRUE(WindowInvalid(Tree));
}

// ---- Checks --------------------------------------------------------------------------------

TEST(VTreeChecks, TheTextIsComposedOnlyForACheckThatFails) {
    int Composed = 0;
    const auto Compose = [&] {
        ++Composed;
        return String(L"composed");
    };
    VTAssert(true, Compose);
    EXPECT_EQ(Composed, 0);
    try {
        VTAssert(false, Compose);
        ADD_FAILURE() << "no exception";
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message, L"composed");
    }
    EXPECT_EQ(Composed, 1);
    EXPECT_THROW(VTAssert(false, L"literal"), EAssertionFailed);
}

}  // namespace
