// Lazy initialisation of nodes and their children, validating, initialising
// again and resetting.
#include <gtest/gtest.h>

#include <map>

#include "frame/ImgList.h"
#include "tests/vtree/TestTree.h"

namespace {

// A tree whose top-level node i announces i children, each a leaf; every
// init event is counted per node.
class VTreeInit : public testing::Test {
protected:
    void SetUp() override {
        // The handler tells levels apart by Parent, which is null for a top-level node. States
        // works both ways: ivsReInit is read from it, while ivsHasChildren and ivsExpanded are put
        // in as answers.
        Tree.OnInitNode = [this](TBaseVirtualTree*, PVirtualNode Parent, PVirtualNode Node,
                                 TVirtualNodeInitStates& States) {
            ++NodeInits[Node];
            if (States.Contains(ivsReInit)) ++ReInits[Node];
            if (!Parent) States.Include(ivsHasChildren);
            if (!Parent && Node->fIndex == ExpandedIndex) States.Include(ivsExpanded);
        };
        Tree.OnInitChildren = [this](TBaseVirtualTree*, PVirtualNode Node, uint32_t& Count) {
            ++ChildInits[Node];
            // Node 0 announces children and then answers 0, so the fixture also covers an
            // announcement that is taken back.
            Count = Node->fIndex;
        };
        // This only creates the three nodes. The tests depend on their staying uninitialised until
        // something asks for them.
        Tree.SetRootNodeCount(3);
    }

    // Follows the raw links instead of calling GetFirst, so that finding a node does not
    // initialise it and upset the counts. Index must belong to an existing top-level node, since
    // the loop has no end check.
    PVirtualNode Top(uint32_t Index) {
        PVirtualNode Run = Tree.RootNode()->FirstChild;
        while (Run->fIndex != Index) Run = Run->fNextSibling;
        return Run;
    }

    TTestTree Tree{nullptr};
    // Reading a count with [] adds a zero entry for a node not seen yet, so a test that checks
    // size() has to do so before such reads.
    std::map<PVirtualNode, int> NodeInits, ReInits, ChildInits;
    // 99 matches none of the indices 0 to 2, so no node opens unless a test changes it.
    uint32_t ExpandedIndex = 99;
};

TEST_F(VTreeInit, WalkingInitialisesEachNodeOnceAndMakesTheAnnouncedChildren) {
    EXPECT_TRUE(NodeInits.empty());
    // The second pass finds the nodes initialised and must raise no further events.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (PVirtualNode Run = Tree.GetFirst(); Run; Run = Tree.GetNext(Run)) ASSERT_TRUE(Run);
    EXPECT_EQ(NodeInits.size(), 6u);  // 3 top-level nodes, 0 + 1 + 2 children
    for (const auto& [Node, Count] : NodeInits) EXPECT_EQ(Count, 1);
    for (uint32_t I = 0; I < 3; ++I) {
        EXPECT_EQ(ChildInits[Top(I)], 1) << I;
        EXPECT_EQ(Tree.ChildCount(Top(I)), I);
    }
    // Answering 0 children takes back what the node announced.
    EXPECT_FALSE(Top(0)->States.Contains(vsHasChildren));
    EXPECT_TRUE(Top(2)->States.Contains(vsHasChildren));
    // The root counts itself: 1 + 3 top-level nodes + 3 children = 7.
    EXPECT_EQ(Tree.RootNode()->TotalCount, 7u);
}

TEST_F(VTreeInit, ValidatingTheRootRealisesCollapsedSubtrees) {
    // Null stands for the root here, and true carries the validation down through nodes that stay
    // collapsed.
    Tree.ValidateNode(nullptr, true);
    EXPECT_EQ(NodeInits.size(), 6u);
    EXPECT_FALSE(Top(2)->States.Contains(vsExpanded));
    EXPECT_EQ(Top(2)->fChildCount, 2u);

    // Validating a node alone initialises nothing below it.
    TTestTree Other(nullptr);
    Other.SetRootNodeCount(1);
    int Inits = 0;
    Other.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates& States) {
        ++Inits;
        States.Include(ivsHasChildren);
    };
    Other.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, uint32_t& Count) { Count = 4; };
    Other.ValidateNode(Other.RootNode()->FirstChild, false);
    EXPECT_EQ(Inits, 1);
    EXPECT_EQ(Other.RootNode()->FirstChild->fChildCount, 0u);
    Other.ValidateChildren(Other.RootNode()->FirstChild, false);
    // The one earlier call plus the four new children makes 5. The children announce children too,
    // but without recursion those are not made.
    EXPECT_EQ(Inits, 5);
}

TEST_F(VTreeInit, ANodeAskedToBeExpandedOpensAtOnce) {
    // Has to be set before the node is validated, because the init handler reads it during that
    // call.
    ExpandedIndex = 2;
    Tree.ValidateNode(Top(2), false);
    EXPECT_TRUE(Top(2)->States.Contains(vsExpanded));
    EXPECT_EQ(Top(2)->fChildCount, 2u);
    // Three top-level nodes plus the two children of the opened one.
    EXPECT_EQ(Tree.VisibleCount(), 5u);
}

TEST_F(VTreeInit, ReinitialisingRepeatsOnlyWhatWasInitialised) {
    PVirtualNode Fresh = Top(1);
    Tree.ReinitNode(Fresh, false);
    EXPECT_EQ(NodeInits[Fresh], 0);
    // The third argument forces the call on a node not yet initialised. It then counts as a first
    // initialisation, so ivsReInit is absent.
    Tree.ReinitNode(Fresh, false, true);
    EXPECT_EQ(NodeInits[Fresh], 1);
    EXPECT_EQ(ReInits[Fresh], 0);

    Tree.GetFirstChild(Top(2));  // Top(2), its children made, the first initialised
    // Cleared so that the counts below come from the recursive call alone.
    NodeInits.clear();
    ChildInits.clear();
    Tree.ReinitNode(nullptr, true);
    EXPECT_EQ(NodeInits[Top(0)], 0);
    EXPECT_EQ(ReInits[Fresh], 1);
    EXPECT_EQ(ReInits[Top(2)], 1);
    EXPECT_EQ(ReInits[Top(2)->FirstChild], 1);
    EXPECT_EQ(NodeInits[Top(2)->fLastChild], 0);
    // Only a node that has children is asked for their number again.
    EXPECT_EQ(ChildInits[Top(2)], 1);
    // Fresh has announced children, but none were made, so there is no number to ask for again.
    EXPECT_EQ(ChildInits[Fresh], 0);
}

TEST_F(VTreeInit, AFilteredNodeLeavesTheHeightOnce) {
    TTestTree Filtered(nullptr);
    Filtered.OnInitNode = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates& States) {
        States.Include(ivsFiltered);
    };
    Filtered.SetRootNodeCount(2);
    const int64_t RootHeight = Filtered.RootNode()->fNodeHeight;
    Filtered.ValidateNode(nullptr, true);
    // With both nodes filtered out, only the root's own height is left in the total.
    EXPECT_EQ(Filtered.RootNode()->TotalHeight, RootHeight);
    EXPECT_EQ(Filtered.VisibleCount(), 0u);
    // A second pass over nodes already filtered must not subtract their heights again.
    Filtered.ReinitNode(nullptr, true);
    EXPECT_EQ(Filtered.RootNode()->TotalHeight, RootHeight);
    EXPECT_EQ(Filtered.VisibleCount(), 0u);
}

TEST_F(VTreeInit, ResettingForgetsTheNodeAndItsChildren) {
    int Resets = 0;
    Tree.OnResetNode = [&](TBaseVirtualTree*, PVirtualNode) { ++Resets; };
    Tree.ValidateNode(nullptr, true);
    Tree.ResetNode(Top(2));
    EXPECT_EQ(Resets, 1);
    EXPECT_EQ(Top(2)->fChildCount, 0u);
    EXPECT_FALSE(Top(2)->States.Contains(vsInitialized));
    EXPECT_FALSE(Top(2)->States.Contains(vsHasChildren));
    // The two children go and the node itself stays: 7 - 2 = 5.
    EXPECT_EQ(Tree.RootNode()->TotalCount, 5u);
    // Needed again, it is initialised again.
    NodeInits.clear();
    EXPECT_EQ(Tree.ChildCount(Top(2)), 0u);
    // Top(1) has a single child, so the next node after it is Top(2), and stepping there
    // initialises it.
    Tree.GetNext(Top(1)->FirstChild);
    EXPECT_EQ(NodeInits[Top(2)], 1);
    EXPECT_EQ(Tree.ChildCount(Top(2)), 2u);

    // Null resets the whole tree, which removes the top-level nodes too.
    Tree.ResetNode(nullptr);
    EXPECT_EQ(Tree.RootNode()->fChildCount, 0u);
    EXPECT_TRUE(Tree.IsEmpty());
}

TEST(VTreeInitChecks, TriStateNodesStartWithTheirParentsState) {
    // A child starts checked only when tracking is on, its type is tri-state and the parent is
    // exactly csCheckedNormal. Each later row breaks one of these conditions; a mixed or pressed
    // parent passes nothing on.
    const struct {
        TCheckState Parent;
        TCheckType Type;
        bool Tracking;
        TCheckState Expected;
    } Cases[] = {
        {csCheckedNormal, ctTriStateCheckBox, true, csCheckedNormal},
        {csCheckedNormal, ctTriStateCheckBox, false, csUncheckedNormal},
        {csCheckedNormal, ctCheckBox, true, csUncheckedNormal},
        {csMixedNormal, ctTriStateCheckBox, true, csUncheckedNormal},
        {csCheckedPressed, ctTriStateCheckBox, true, csUncheckedNormal},
    };
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        TVTAutoOptions Auto = Tree.TreeOptions()->AutoOptions();
        // Sets or removes the option explicitly, so the default does not matter.
        Tree.TreeOptions()->SetAutoOptions(Case.Tracking ? Auto | toAutoTristateTracking : Auto - toAutoTristateTracking);
        int Checked = 0;
        Tree.OnChecked = [&](TBaseVirtualTree*, PVirtualNode) { ++Checked; };
        // Only the parent gets a state here, so a checked child must have taken it from the tree.
        // That needs the parent to be initialised before the child.
        Tree.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode Parent, PVirtualNode Node, TVirtualNodeInitStates&) {
            Node->CheckType = Case.Type;
            if (!Parent) Node->CheckState = Case.Parent;
        };
        PVirtualNode Child = Tree.AddChild(Tree.AddChild(nullptr));
        Tree.ValidateNode(Child, false);
        EXPECT_EQ(Child->CheckState, Case.Expected) << "case " << (&Case - Cases);
        // The comparison yields 0 or 1: one event when the child takes over the state, none for
        // the parent's state, which is written straight into the node.
        EXPECT_EQ(Checked, Case.Expected != csUncheckedNormal) << "case " << (&Case - Cases);
    }
}

TEST(VTreeInitChecks, SyncedCheckBoxesMakeEveryNodeACheckBox) {
    TTestTree Tree(nullptr);
    Tree.TreeOptions()->SetSelectionOptions({toSyncCheckboxesWithSelection});
    Tree.SetRootNodeCount(1);
    EXPECT_EQ(Tree.GetFirst()->CheckType, ctCheckBox);
}

TEST(VTreeInitData, NodeDataSizeIsEightWithoutAHandler) {
    TTestTree Tree(nullptr);
    Tree.AddChild(nullptr);
    EXPECT_EQ(Tree.NodeDataSize(), 8);

    TTestTree Asked(nullptr);
    // 24 differs from the default of 8, so the size reported can only come from the handler.
    Asked.OnGetNodeDataSize = [](TBaseVirtualTree*, int32_t& Size) { Size = 24; };
    Asked.AddChild(nullptr);
    EXPECT_EQ(Asked.NodeDataSize(), 24);
}

TEST(VTreeInitImages, ANodeHasAnImageWhenAnIndexAndAListComeBack) {
    TTestTree Tree(nullptr);
    TCustomImageList Images(nullptr);
    int Inits = 0;
    Tree.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates&) { ++Inits; };
    // The first node gets a usable index, the second -1, which means no image.
    Tree.OnGetImageIndex = [](TBaseVirtualTree*, PVirtualNode Node, TVTImageKind, TColumnIndex, bool&,
                              TImageIndex& Index) { Index = Node->fIndex == 0 ? 3 : -1; };
    Tree.SetRootNodeCount(2);
    // An index without an image list fails the assertion, but the node has been initialised by
    // then, as the count shows.
    EXPECT_THROW(Tree.NodeHasImage(Tree.RootNode()->FirstChild, ikNormal, NoColumn), EAssertionFailed);
    EXPECT_EQ(Inits, 1);
    Tree.SetImages(&Images);
    EXPECT_TRUE(Tree.NodeHasImage(Tree.RootNode()->FirstChild, ikNormal, NoColumn));
    EXPECT_FALSE(Tree.NodeHasImage(Tree.RootNode()->fLastChild, ikNormal, NoColumn));
    // The first node was initialised by the failed call, so only the second adds to the count.
    EXPECT_EQ(Inits, 2);
    // Images is declared after Tree and so destroyed before it; the tree must let go of the list
    // first.
    Tree.SetImages(nullptr);
}

}  // namespace
