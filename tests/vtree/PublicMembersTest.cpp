// Selecting everything, checking, editing, dragging and panning as a caller
// of the tree sees them.
#include <gtest/gtest.h>

#include "frame/Forms.h"
#include "tests/vtree/TestTree.h"

// Two roots with one child each make 4 nodes. The roots stay collapsed, so only 2 count as
// visible, and without toMultiSelect nothing is selected.
TEST(VTreeSelectAll, SelectsEveryNodeOrEveryVisibleOneOnlyWithMultiSelect) {
    const struct {
        TVTSelectionOptions Options;
        bool VisibleOnly;
        int32_t Selected;
    } Cases[] = {
        {{}, false, 0},
        {{toMultiSelect}, false, 4},
        {{toMultiSelect}, true, 2},
    };
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        Tree.TreeOptions()->SetSelectionOptions(Case.Options);
        Tree.OnInitNode = [](TBaseVirtualTree*, PVirtualNode Parent, PVirtualNode, TVirtualNodeInitStates& States) {
            // A null Parent marks a root. Only roots announce children, so the tree stops at two
            // levels.
            if (!Parent) States.Include(ivsHasChildren);
        };
        Tree.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, uint32_t& Count) { Count = 1; };
        Tree.SetRootNodeCount(2);
        Tree.SelectAll(Case.VisibleOnly);
        EXPECT_EQ(Tree.SelectedCount(), Case.Selected) << "case " << (&Case - Cases);
    }
    TTestTree Locked(nullptr);
    Locked.TreeOptions()->SetSelectionOptions({toMultiSelect});
    Locked.SetRootNodeCount(2);
    // The lock wins over toMultiSelect: the same call that would select both roots leaves the
    // count at 0.
    Locked.SetSelectionLocked(true);
    Locked.SelectAll(false);
    EXPECT_EQ(Locked.SelectedCount(), 0);
}

TEST(VTreeCheckState, ChangesOnlyWhenCheckingAllowsIt) {
    TTestTree Tree(nullptr);
    PVirtualNode Node = Tree.AddChild(nullptr);
    bool Allow = false;
    int Checked = 0;
    // Allow is captured by reference, so one handler refuses the first change and permits the
    // later ones.
    Tree.OnChecking = [&](TBaseVirtualTree*, PVirtualNode, TCheckState&, bool& Allowed) { Allowed = Allow; };
    Tree.OnChecked = [&](TBaseVirtualTree*, PVirtualNode) { ++Checked; };
    Tree.SetCheckState(Node, csCheckedNormal);
    EXPECT_EQ(Tree.CheckState(Node), csUncheckedNormal);
    Allow = true;
    Tree.SetCheckState(Node, csCheckedNormal);
    EXPECT_EQ(Tree.CheckState(Node), csCheckedNormal);
    // Setting the state the node already has is no change. Of the three calls only the second
    // reaches OnChecked, hence a count of 1.
    Tree.SetCheckState(Node, csCheckedNormal);
    EXPECT_EQ(Checked, 1);
}

TEST(VTreeEditing, NothingEditedEndsAndCancelsAtOnce) {
    TTestTree Tree(nullptr);
    EXPECT_FALSE(Tree.IsEditing());
    // With no edit open, ending and cancelling both report success.
    EXPECT_TRUE(Tree.EndEditNode());
    EXPECT_TRUE(Tree.CancelEditNode());
}

TEST(VTreeDragging, FollowsTheDragStates) {
    TTestTree Tree(nullptr);
    EXPECT_FALSE(Tree.Dragging());
    for (TVirtualTreeState State : {tsOLEDragPending, tsOLEDragging, tsVCLDragging}) {
        Tree.DoStateChange({State});
        EXPECT_TRUE(Tree.Dragging()) << State;
        // Each state is taken out before the next goes in, so every one must make Dragging true by
        // itself.
        Tree.DoStateChange({}, {State});
    }
    EXPECT_FALSE(Tree.Dragging());
}

TEST(VTreePanning, HoldsTheMouseUntilStopped) {
    TForm Form(nullptr);
    TTestTree Tree(nullptr);
    Tree.SetParent(&Form);
    // Mouse capture belongs to a window, so the tree needs a parent and a handle before panning
    // starts.
    Tree.HandleNeeded();
    // Stopping when no panning runs is allowed and leaves the state clear.
    Tree.StopWheelPanning();
    EXPECT_FALSE(Tree.TreeStates().Contains(tsPanning));
    Tree.StartWheelPanning(Point(5, 5));
    EXPECT_TRUE(Tree.TreeStates().Contains(tsPanning));
    EXPECT_EQ(GetCapture(), Tree.Handle());
    Tree.StopWheelPanning();
    EXPECT_FALSE(Tree.TreeStates().Contains(tsPanning));
    EXPECT_EQ(GetCapture(), nullptr);
}
