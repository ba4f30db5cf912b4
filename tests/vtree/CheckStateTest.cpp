// Check states through the hierarchy (tri-state parents, radio siblings),
// click selection, and the protected services beside them: adding to a
// locked selection, packing the selection array, animation steps.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "frame/ImgList.h"
#include "tests/vtree/TestTree.h"

namespace {

// The using declarations republish protected members of TBaseVirtualTree as public, so the tests
// can call these services directly instead of driving them through window messages. Nothing is
// overridden here, so the code under test is the base tree's own.
class TCheckTestTree : public TTestTree {
public:
    using TTestTree::TTestTree;
    using TBaseVirtualTree::Animate;
    using TBaseVirtualTree::ApplyCheckState;
    using TBaseVirtualTree::ApplyClickSelection;
    using TBaseVirtualTree::ChangeScale;
    using TBaseVirtualTree::ChangeTreeStatesAsync;
    using TBaseVirtualTree::InvalidateCache;
    using TBaseVirtualTree::CountLevelDifference;
    using TBaseVirtualTree::DetermineNextCheckState;
    using TBaseVirtualTree::NextPaintColumn;
    using TBaseVirtualTree::PackSelection;
    using TBaseVirtualTree::SelectNodeRange;
    // Returns the tree's own pointer, which the caller must not delete. The image tests fetch it
    // again after a change rather than keep it, because the tree may have put another list in its
    // place.
    TCustomImageList* CheckImagesInEffect() const { return FCheckImages; }
};

using TChild = std::pair<TCheckType, TCheckState>;

// A top-level Parent of ParentType whose children have the given check
// types and states; OnChecked is recorded.
struct TCheckFamily {
    TCheckTestTree Tree{nullptr};
    PVirtualNode Parent;
    std::vector<PVirtualNode> Children;
    std::vector<PVirtualNode> Checked;

    // Types and states are written straight into the nodes, not through SetCheckState, so building
    // a family runs no propagation. The starting states may therefore disagree: a parent can start
    // as csUncheckedNormal above a csCheckedNormal child, and a test must pass a matching
    // ParentState where that matters.
    TCheckFamily(std::initializer_list<TChild> Kids, TCheckType ParentType = ctTriStateCheckBox,
                 TCheckState ParentState = csUncheckedNormal) {
        Parent = Tree.AddChild(nullptr);
        Parent->CheckType = ParentType;
        Parent->CheckState = ParentState;
        for (const auto& [Type, State] : Kids) {
            PVirtualNode Child = Tree.AddChild(Parent);
            Child->CheckType = Type;
            Child->CheckState = State;
            Children.push_back(Child);
        }
        Tree.ValidateNode(nullptr, true);
        // Attached last, so Checked starts out empty whatever the setup above triggered. The
        // lambda holds this, so a family has to stay where it was built; a copy's tree would still
        // record into the first one.
        Tree.OnChecked = [this](TBaseVirtualTree*, PVirtualNode Node) { Checked.push_back(Node); };
    }
    std::vector<TCheckState> ChildStates() const {
        std::vector<TCheckState> Result;
        for (PVirtualNode Child : Children) Result.push_back(Child->CheckState);
        return Result;
    }
};

// Runs each request on a fresh family and compares the parent and all the children afterwards. The
// parent need not end in the requested state: in "one refuses" it is asked for csCheckedNormal,
// two of three children follow, and it settles on csMixedNormal.
TEST(VTCheckStates, ATriStateParentPushesItsStateDownAndSettlesOnWhatChildrenHold) {
    struct TCase {
        const char* Name;
        // An initializer_list does not own its elements. Initialising the Cases array directly in
        // braces keeps the backing arrays alive as long as Cases itself; if the cases were moved
        // into a std::vector, the lists would dangle once that statement ended.
        std::initializer_list<TChild> Kids;
        TCheckState ParentBefore, Requested;
        int32_t RefusingChild;  // -1: none
        TCheckState ParentAfter;
        std::vector<TCheckState> ChildrenAfter;
    };
    const TChild Unchecked{ctCheckBox, csUncheckedNormal};
    // Disabled children keep their state in both directions but weigh differently. A checked
    // disabled child holds the parent at csCheckedNormal when unchecking is requested, while an
    // unchecked disabled child does not stop the parent from becoming csCheckedNormal. The radio
    // child likewise stays unchecked under a checked parent.
    const TCase Cases[] = {
        {"all follow", {Unchecked, Unchecked}, csUncheckedNormal, csCheckedNormal, -1, csCheckedNormal,
         {csCheckedNormal, csCheckedNormal}},
        {"one refuses", {Unchecked, Unchecked, Unchecked}, csUncheckedNormal, csCheckedNormal, 1, csMixedNormal,
         {csCheckedNormal, csUncheckedNormal, csCheckedNormal}},
        {"unchecking counts a disabled checked child", {{ctCheckBox, csCheckedDisabled}}, csCheckedNormal,
         csUncheckedNormal, -1, csCheckedNormal, {csCheckedDisabled}},
        {"checking leaves a disabled unchecked child out", {{ctCheckBox, csUncheckedDisabled}}, csUncheckedNormal,
         csCheckedNormal, -1, csCheckedNormal, {csUncheckedDisabled}},
        {"checking leaves it out beside a checked one", {Unchecked, {ctCheckBox, csUncheckedDisabled}},
         csUncheckedNormal, csCheckedNormal, -1, csCheckedNormal, {csCheckedNormal, csUncheckedDisabled}},
        {"radio children are not pushed", {{ctRadioButton, csUncheckedNormal}}, csUncheckedNormal, csCheckedNormal,
         -1, csCheckedNormal, {csUncheckedNormal}},
    };
    for (const TCase& Case : Cases) {
        TCheckFamily Family(Case.Kids, ctTriStateCheckBox, Case.ParentBefore);
        // The guard keeps -1 away from the cast below, which would turn it into a huge index.
        if (Case.RefusingChild >= 0) {
            PVirtualNode Refusing = Family.Children[static_cast<size_t>(Case.RefusingChild)];
            // The handler is asked about the parent too, and Allowed becomes true for any node but
            // the refusing one, so the refusal hits a single child and not the request as a whole.
            Family.Tree.OnChecking = [Refusing](TBaseVirtualTree*, PVirtualNode Node, TCheckState&, bool& Allowed) {
                Allowed = Node != Refusing;
            };
        }
        Family.Tree.SetCheckState(Family.Parent, Case.Requested);
        EXPECT_EQ(Case.ParentAfter, Family.Parent->CheckState) << Case.Name;
        EXPECT_EQ(Case.ChildrenAfter, Family.ChildStates()) << Case.Name;
        // Propagation must leave no trace: the state flag has to be cleared and each begun update
        // ended, also on the path where a child refused.
        EXPECT_FALSE(Family.Tree.TreeStates().Contains(tsCheckPropagation)) << Case.Name;
        EXPECT_EQ(0u, Family.Tree.UpdateCount()) << Case.Name;
    }
}

// Works upwards, the reverse of the push-down test: children are changed one at a time and the
// parent is never set directly. Checking child 0 gives one of three and so csMixedNormal; checking
// 0, 1 and 2 ends in csCheckedNormal although the radio button is still unchecked.
TEST(VTCheckStates, AChildChangeRecomputesItsTriStateParent) {
    struct TCase {
        std::vector<size_t> Check;  // children checked, in order
        TCheckState Parent;
    };
    const TCase Cases[] = {
        {{0}, csMixedNormal},
        {{0, 1, 2}, csCheckedNormal},
        {{}, csUncheckedNormal},
    };
    // The empty case makes no call at all, so it merely confirms that the family's starting parent
    // state is csUncheckedNormal and the other two results come from the changes.
    for (const TCase& Case : Cases) {
        // The radio button is no check box: it never counts.
        TCheckFamily Family({{ctCheckBox, csUncheckedNormal},
                             {ctCheckBox, csUncheckedNormal},
                             {ctCheckBox, csUncheckedNormal},
                             {ctRadioButton, csUncheckedNormal}});
        for (size_t Index : Case.Check) Family.Tree.SetCheckState(Family.Children[Index], csCheckedNormal);
        EXPECT_EQ(Case.Parent, Family.Parent->CheckState) << Case.Check.size();
    }
    // The parent starts as csCheckedNormal to agree with its two checked children. Unchecking one
    // leaves one of two, hence csMixedNormal.
    TCheckFamily Family({{ctCheckBox, csCheckedNormal}, {ctCheckBox, csCheckedNormal}}, ctTriStateCheckBox,
                        csCheckedNormal);
    Family.Tree.SetCheckState(Family.Children[0], csUncheckedNormal);
    EXPECT_EQ(csMixedNormal, Family.Parent->CheckState);
    // The order matters: the parent is recomputed and reported before the child whose change
    // caused it. Handlers that read the parent while the child is reported rely on this.
    EXPECT_EQ((std::vector<PVirtualNode>{Family.Parent, Family.Children[0]}), Family.Checked);
}

TEST(VTCheckStates, CheckingARadioButtonUnchecksOnlyItsRadioSiblingsSilently) {
    // The ctNone parent keeps tri-state recomputation out of the picture, so Checked can hold
    // nothing but reports about the children themselves.
    TCheckFamily Family({{ctRadioButton, csCheckedNormal}, {ctRadioButton, csUncheckedNormal},
                         {ctCheckBox, csCheckedNormal}},
                        ctNone);
    Family.Tree.SetCheckState(Family.Children[1], csCheckedNormal);
    EXPECT_EQ((std::vector<TCheckState>{csUncheckedNormal, csCheckedNormal, csCheckedNormal}), Family.ChildStates());
    // Child 0 lost its check as a side effect, yet no OnChecked came for it; a handler that tracks
    // radio groups has to derive the unchecked sibling itself. The checked check box beside them
    // keeps its state.
    EXPECT_EQ(std::vector<PVirtualNode>{Family.Children[1]}, Family.Checked);
}

TEST(VTCheckStates, ANodeAlreadyInTheStateChangesNothing) {
    TCheckFamily Family({{ctCheckBox, csCheckedNormal}});
    int32_t Asked = 0;
    Family.Tree.OnChecking = [&](TBaseVirtualTree*, PVirtualNode, TCheckState&, bool&) { ++Asked; };
    // Both entries are tried, the protected one and the public one. A request for the current
    // state has to end before OnChecking is consulted, and it must not leave vsChecking set on the
    // node.
    EXPECT_FALSE(Family.Tree.ApplyCheckState(Family.Children[0], csCheckedNormal));
    Family.Tree.SetCheckState(Family.Children[0], csCheckedNormal);
    EXPECT_EQ(0, Asked);
    EXPECT_TRUE(Family.Checked.empty());
    EXPECT_FALSE(Family.Children[0]->States.Contains(vsChecking));
}

TEST(VTCheckStates, CheckedCountCountsOnlyPlainChecked) {
    TCheckFamily Family({{ctCheckBox, csCheckedNormal}, {ctCheckBox, csCheckedPressed},
                         {ctCheckBox, csCheckedDisabled}, {ctCheckBox, csMixedNormal}},
                        ctNone);
    // Of the four states only csCheckedNormal counts. The pressed and disabled variants look
    // checked but are left out, so the result is 1 and not 3.
    EXPECT_EQ(1u, Family.Tree.CheckedCount());
}

TEST(VTCheckStates, SetForAllSkipsDisabledStatesWhenAsked) {
    TCheckFamily Family({{ctCheckBox, csUncheckedNormal}, {ctCheckBox, csUncheckedDisabled}}, ctNone);
    // With the last argument true the disabled child is passed over. The second call, with false,
    // overwrites it with csCheckedNormal, so the node loses its disabled look as well as its
    // unchecked state.
    Family.Tree.SetCheckStateForAll(csCheckedNormal, false, true);
    EXPECT_EQ((std::vector<TCheckState>{csCheckedNormal, csUncheckedDisabled}), Family.ChildStates());
    Family.Tree.SetCheckStateForAll(csCheckedNormal, false, false);
    EXPECT_EQ((std::vector<TCheckState>{csCheckedNormal, csCheckedNormal}), Family.ChildStates());
    EXPECT_EQ(0u, Family.Tree.UpdateCount());
}

TEST(VTCheckStates, NextStateOfAClick) {
    // The tree stays empty: the answer depends on the type and the current state passed in, not on
    // a node.
    TCheckTestTree Tree(nullptr);
    struct TCase {
        TCheckType Type;
        TCheckState Current, Next;
    };
    // The normal or pressed variant survives the step, so csCheckedPressed becomes
    // csUncheckedPressed. Mixed goes to checked, disabled states stay as they are, and a checked
    // radio button stays checked because a click cannot clear it. The ctNone row pins the
    // fallback, csMixedNormal.
    const TCase Cases[] = {
        {ctCheckBox, csUncheckedNormal, csCheckedNormal},   {ctCheckBox, csCheckedPressed, csUncheckedPressed},
        {ctTriStateCheckBox, csMixedNormal, csCheckedNormal}, {ctButton, csMixedPressed, csCheckedPressed},
        {ctCheckBox, csCheckedDisabled, csCheckedDisabled}, {ctCheckBox, csMixedDisabled, csMixedDisabled},
        {ctRadioButton, csCheckedNormal, csCheckedNormal},   {ctNone, csUncheckedNormal, csMixedNormal},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Case.Next, Tree.DetermineNextCheckState(Case.Type, Case.Current)) << int(Case.Type) << " "
                                                                                    << int(Case.Current);
}

// ---- Selection ---------------------------------------------------------------------------

TEST(VTSelectionServices, ALockedSelectionTakesNothingAndSaysNothing) {
    TCheckTestTree Tree(nullptr);
    Tree.SetRootNodeCount(2);
    int32_t Added = 0, Changed = 0;
    Tree.OnAddToSelection = [&](TBaseVirtualTree*, PVirtualNode) { ++Added; };
    Tree.OnChange = [&](TBaseVirtualTree*, PVirtualNode) { ++Changed; };
    Tree.SetSelectionLocked(true);
    // While locked, even a null node is accepted quietly, so the lock has to be tested before the
    // assertion on the node. The same call throws further down, once the lock is off.
    EXPECT_NO_THROW(Tree.AddToSelection(nullptr, false));
    Tree.AddToSelection(Tree.GetFirst(), false);
    EXPECT_EQ(0, Tree.SelectedCount());
    // Neither counter can go below zero, so a zero sum proves that both events stayed silent.
    EXPECT_EQ(0, Added + Changed);

    Tree.SetSelectionLocked(false);
    EXPECT_THROW(Tree.AddToSelection(nullptr, false), EAssertionFailed);
    Tree.AddToSelection(Tree.GetFirst(), false);
    EXPECT_EQ(1, Added);
    // The number of OnChange calls for one addition is not fixed by this test, just that there is
    // at least one. Adding the same node again must then leave both counters where they are.
    const int32_t ChangesOnce = Changed;
    EXPECT_GT(ChangesOnce, 0);
    Tree.AddToSelection(Tree.GetFirst(), false);
    EXPECT_EQ(1, Added);
    EXPECT_EQ(ChangesOnce, Changed);
}

TEST(VTSelectionServices, PackingDropsMarkedEntriesInOrder) {
    // Just the addresses of these nodes are used; they belong to no tree.
    TVirtualNode Nodes[4];
    // An entry is marked for removal by setting the lowest bit of its pointer. That works because
    // node addresses are even, and a marked pointer must not be dereferenced.
    auto Marked = [](PVirtualNode Node) {
        return reinterpret_cast<PVirtualNode>(reinterpret_cast<uintptr_t>(Node) | 1);
    };
    // Entries 1 and 3 are marked, so entries 0, 2 and 4 move to the front in their old order and 3
    // is returned. The last node appears both marked and unmarked, which shows that a mark removes
    // its own entry and not other entries for the same node. What lies behind the first 3 slots is
    // not checked.
    TNodeArray Array{&Nodes[0], Marked(&Nodes[1]), &Nodes[2], Marked(&Nodes[3]), &Nodes[3]};
    EXPECT_EQ(3, TCheckTestTree::PackSelection(Array, 5));
    EXPECT_EQ((TNodeArray{&Nodes[0], &Nodes[2], &Nodes[3]}), TNodeArray(Array.begin(), Array.begin() + 3));
    // Entries past Count are not looked at.
    TNodeArray Tail{Marked(&Nodes[0]), &Nodes[1], Marked(&Nodes[2])};
    // Of the first two entries one is marked, so 1 remains. The third is marked as well but lies
    // outside the count and has no influence.
    EXPECT_EQ(1, TCheckTestTree::PackSelection(Tail, 2));
}

TEST(VTSelectionServices, ClicksSelectAnchorAndToggle) {
    TCheckTestTree Tree(nullptr);
    // toMultiSelect is required here, since without it selecting Second would replace First and
    // the Ctrl clicks could not build up a selection.
    Tree.TreeOptions()->SetSelectionOptions({toMultiSelect});
    Tree.SetRootNodeCount(2);
    PVirtualNode First = Tree.GetFirst(), Second = Tree.GetNext(First);
    Tree.ApplyClickSelection(nullptr, First, {}, false);
    EXPECT_TRUE(Tree.Selected(First));
    // Ctrl toggles the clicked node: Second is added by this click, and the next one takes First
    // out again.
    Tree.ApplyClickSelection(First, Second, {ssCtrl}, false);
    EXPECT_TRUE(Tree.Selected(Second));
    Tree.ApplyClickSelection(Second, First, {ssCtrl}, false);
    EXPECT_FALSE(Tree.Selected(First));
    // With a drag pending the toggle waits for the button to go up.
    Tree.ApplyClickSelection(First, Second, {ssCtrl}, true);
    EXPECT_TRUE(Tree.Selected(Second));
    // The postponed toggle is remembered in this state flag. Second is still selected because a
    // drag that starts now has to carry it along.
    EXPECT_TRUE(Tree.TreeStates().Contains(tsToggleFocusedSelection));
}

// A (expanded: A1, A2), B (collapsed: B1), C; visible order A A1 A2 B C.
struct TRangeTree {
    TCheckTestTree Tree{nullptr};
    PVirtualNode A, A1, A2, B, B1, C;
    // A alone is expanded, so B1 exists but is hidden. The range tests depend on this difference
    // between the two parents.
    explicit TRangeTree(TVTSelectionOptions Options = {toMultiSelect}) {
        Tree.TreeOptions()->SetSelectionOptions(Options);
        A = Tree.AddChild(nullptr);
        A1 = Tree.AddChild(A);
        A2 = Tree.AddChild(A);
        B = Tree.AddChild(nullptr);
        B1 = Tree.AddChild(B);
        C = Tree.AddChild(nullptr);
        Tree.SetExpanded(A, true);
    }
    // Collects in tree order, not in click order, so expected lists have to be written from top to
    // bottom even when a range was drawn upwards.
    std::vector<PVirtualNode> Selection() {
        std::vector<PVirtualNode> Result;
        for (PVirtualNode Run = Tree.GetFirst(); Run; Run = Tree.GetNext(Run))
            if (Tree.Selected(Run)) Result.push_back(Run);
        return Result;
    }
};

TEST(VTSelectionServices, ShiftClicksSelectTheVisibleRangeFromTheAnchor) {
    using TClick = std::pair<PVirtualNode TRangeTree::*, TShiftState>;
    // Nodes are named by pointers to members because each case builds its own tree; when the table
    // is written there are no nodes to point at yet.
    struct TCase {
        const char* Name;
        TVTSelectionOptions Options;
        std::vector<TClick> Clicks;
        std::vector<PVirtualNode TRangeTree::*> Expected;
    };
    const TShiftState Shift{ssShift}, Ctrl{ssCtrl}, CtrlShift{ssCtrl, ssShift};
    // In the anchor case C is clicked, then Ctrl on A2 moves the anchor there. Shift on A1 selects
    // A1 to A2, and Shift on B draws again from A2, giving A2 and B; the Shift clicks themselves
    // do not move the anchor. With Ctrl and Shift together, C survives beside A to A2. Under the
    // level constraint, A to C drops A1 and A2, which lie one level deeper.
    const std::vector<TCase> Cases = {
        {"without an anchor the range starts at the first top-level node",
         {toMultiSelect},
         {{&TRangeTree::A2, Shift}},
         {&TRangeTree::A, &TRangeTree::A1, &TRangeTree::A2}},
        {"the range replaces the selection, upwards too",
         {toMultiSelect},
         {{&TRangeTree::A, {}}, {&TRangeTree::C, {}}, {&TRangeTree::A1, Shift}},
         {&TRangeTree::A1, &TRangeTree::A2, &TRangeTree::B, &TRangeTree::C}},
        {"children of a collapsed node stay out",
         {toMultiSelect},
         {{&TRangeTree::A1, {}}, {&TRangeTree::C, Shift}},
         {&TRangeTree::A1, &TRangeTree::A2, &TRangeTree::B, &TRangeTree::C}},
        {"the anchor outlives the ranges drawn from it, though the focus lies elsewhere",
         {toMultiSelect},
         {{&TRangeTree::C, {}}, {&TRangeTree::A2, Ctrl}, {&TRangeTree::A1, Shift}, {&TRangeTree::B, Shift}},
         {&TRangeTree::A2, &TRangeTree::B}},
        {"Ctrl with Shift adds the range",
         {toMultiSelect},
         {{&TRangeTree::C, {}}, {&TRangeTree::A, Ctrl}, {&TRangeTree::A2, CtrlShift}},
         {&TRangeTree::A, &TRangeTree::A1, &TRangeTree::A2, &TRangeTree::C}},
        {"the level constraint keeps the first node's level",
         {toMultiSelect, toLevelSelectConstraint},
         {{&TRangeTree::A, {}}, {&TRangeTree::C, Shift}},
         {&TRangeTree::A, &TRangeTree::B, &TRangeTree::C}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TRangeTree Range(Case.Options);
        // The first argument is null for all clicks, so a Shift range can take its anchor only
        // from what the tree remembers of the earlier clicks.
        for (const auto& [Node, State] : Case.Clicks)
            Range.Tree.ApplyClickSelection(nullptr, Range.*Node, State, false);
        std::vector<PVirtualNode> Expected;
        for (PVirtualNode TRangeTree::*Node : Case.Expected) Expected.push_back(Range.*Node);
        EXPECT_EQ(Range.Selection(), Expected);
        // The count is checked separately so that a node counted twice, or selected but not
        // reached by the walk, does not go unnoticed.
        EXPECT_EQ(Range.Tree.SelectedCount(), static_cast<int32_t>(Expected.size()));
    }
}

TEST(VTSelectionServices, ARangeFromAHiddenOrMissingStartBeginsAtAVisibleNode) {
    TRangeTree Range;
    // B1 is hidden under the collapsed B, so the range starts at B, its visible parent.
    Range.Tree.SelectNodeRange(Range.B1, Range.C);
    EXPECT_EQ(Range.Selection(), (std::vector<PVirtualNode>{Range.B, Range.C}));
    // A null start means the first top-level node, here A. The last argument keeps the existing
    // selection, so B and C stay beside the new A and A1. A null end, in contrast, is an assertion
    // failure.
    Range.Tree.SelectNodeRange(nullptr, Range.A1, true);
    EXPECT_EQ(Range.Selection(), (std::vector<PVirtualNode>{Range.A, Range.A1, Range.B, Range.C}));
    EXPECT_THROW(Range.Tree.SelectNodeRange(Range.A, nullptr), EAssertionFailed);
    Range.Tree.SetSelectionLocked(true);
    Range.Tree.SelectNodeRange(Range.A2, Range.A2);
    // A2 was in neither of the ranges above, so finding it unselected shows that the lock held.
    EXPECT_FALSE(Range.Tree.Selected(Range.A2));
}

TEST(VTTreeServices, NodePositionsCompareInTreeOrder) {
    TRangeTree Range;
    struct TCase {
        PVirtualNode TRangeTree::*First;
        PVirtualNode TRangeTree::*Second;
        int32_t Sign, SignChildrenAbove;
    };
    // toChildrenAbove reverses just the pairs in which one node is the ancestor of the other: A
    // against A2 turns from -1 to 1, and B1 against B from 1 to -1. Siblings and nodes from
    // different branches, such as A2 and B1, compare as before. That B is collapsed does not
    // matter.
    const TCase Cases[] = {
        {&TRangeTree::A, &TRangeTree::A, 0, 0},   {&TRangeTree::A, &TRangeTree::C, -1, -1},
        {&TRangeTree::C, &TRangeTree::A1, 1, 1},  {&TRangeTree::A2, &TRangeTree::B1, -1, -1},
        {&TRangeTree::A, &TRangeTree::A2, -1, 1}, {&TRangeTree::B1, &TRangeTree::B, 1, -1},
        {&TRangeTree::A2, &TRangeTree::A1, 1, 1},
    };
    // Reduces a result to -1, 0 or 1, since callers may rely on the sign but not on the size of
    // the difference.
    auto Sign = [](int32_t Value) { return (Value > 0) - (Value < 0); };
    for (const TCase& Case : Cases) {
        PVirtualNode First = Range.*Case.First, Second = Range.*Case.Second;
        SCOPED_TRACE(testing::Message() << Range.Tree.GetNodeLevel(First) << "/" << First->Index() << " vs "
                                        << Range.Tree.GetNodeLevel(Second) << "/" << Second->Index());
        // All cases share one tree and each leaves the option set, so it has to be removed before
        // the plain order is checked.
        Range.Tree.TreeOptions()->SetPaintOptions(Range.Tree.TreeOptions()->PaintOptions() - toChildrenAbove);
        EXPECT_EQ(Sign(Range.Tree.CompareNodePositions(First, Second, true)), Case.Sign);
        Range.Tree.TreeOptions()->SetPaintOptions(Range.Tree.TreeOptions()->PaintOptions() | toChildrenAbove);
        EXPECT_EQ(Sign(Range.Tree.CompareNodePositions(First, Second, true)), Case.SignChildrenAbove);
        // The option is still set at this point. Without the third argument the comparison ignores
        // it and gives the plain order.
        EXPECT_EQ(Sign(Range.Tree.CompareNodePositions(First, Second)), Case.Sign);
    }
}

TEST(VTSelectionServices, WithoutMultiSelectASelectedNodeReplacesTheSelectionAndTakesTheFocus) {
    TCheckTestTree Tree(nullptr);
    Tree.SetRootNodeCount(2);
    PVirtualNode First = Tree.GetFirst(), Second = Tree.GetNext(First);
    Tree.SetSelected(First, true);
    Tree.SetSelected(Second, true);
    EXPECT_FALSE(Tree.Selected(First));
    EXPECT_EQ(1, Tree.SelectedCount());
    EXPECT_EQ(Second, Tree.FocusedNode());
    // The lock covers removal as well as addition: the attempt to unselect Second is ignored.
    Tree.SetSelectionLocked(true);
    Tree.SetSelected(Second, false);
    EXPECT_TRUE(Tree.Selected(Second));
}

// ---- Other services ------------------------------------------------------------------------

TEST(VTTreeServices, LevelDifferenceCountsAncestorsBothWays) {
    TCheckTestTree Tree(nullptr);
    PVirtualNode Top = Tree.AddChild(nullptr);
    PVirtualNode Grandchild = Tree.AddChild(Tree.AddChild(Top));
    // The result is the second node's level minus the first's: 2 - 0 here, and 0 - 2 with the
    // arguments swapped.
    EXPECT_EQ(2, Tree.CountLevelDifference(Top, Grandchild));
    EXPECT_EQ(-2, Tree.CountLevelDifference(Grandchild, Top));
    EXPECT_THROW(Tree.CountLevelDifference(Top, nullptr), EAssertionFailed);
}

TEST(VTTreeServices, NextPaintColumnIsTheNextVisibleOne) {
    TCheckTestTree Tree(nullptr);
    for (int32_t I = 0; I < 3; ++I) Tree.Header()->Columns()->Add();
    // Hiding the middle column makes the step from 0 land on 2. From 2 there is nothing further,
    // which is reported as InvalidColumn.
    Tree.Header()->Columns()->Items(1)->SetOptions(Tree.Header()->Columns()->Items(1)->Options() - coVisible);
    TVTPaintInfo PaintInfo;
    PaintInfo.Column = 0;
    TColumnIndex Next = NoColumn;
    Tree.NextPaintColumn(PaintInfo, Next);
    EXPECT_EQ(2, Next);
    PaintInfo.Column = 2;
    Tree.NextPaintColumn(PaintInfo, Next);
    EXPECT_EQ(InvalidColumn, Next);
}

TEST(VTTreeServices, AnimationGrowsItsStepToFitTheDuration) {
    TCheckTestTree Tree(nullptr);
    std::vector<std::pair<uint32_t, uint32_t>> Calls;
    auto Record = [&](uint32_t Step, uint32_t StepSize, void*) {
        Calls.emplace_back(Step, StepSize);
        return true;
    };
    // A duration of zero means no animation at all, so not even the closing call is made.
    Tree.Animate(100, 0, Record, nullptr);
    EXPECT_TRUE(Calls.empty());

    Tree.Animate(100, 10, Record, nullptr);
    // An ASSERT, because front and back below must not be called on an empty vector.
    ASSERT_GE(Calls.size(), 2u);
    // 100 steps in a duration of 10 need a step size of 100 / 10 = 10. That allows at most ten
    // steps plus the closing call with 0 and 0, hence the limit of 11; fewer calls are accepted.
    EXPECT_EQ((std::pair<uint32_t, uint32_t>{0, 10}), Calls.front());
    EXPECT_EQ((std::pair<uint32_t, uint32_t>{0, 0}), Calls.back());
    EXPECT_LE(Calls.size(), 11u);
    EXPECT_FALSE(Tree.TreeStates().Contains(tsInAnimation));

    // A callback that stops ends the steps, and the closing call still comes.
    Calls.clear();
    // Record runs first and stores the call, then "&& false" turns its answer into a stop. With 5
    // steps in 50 the step size stays 1, so the list holds the single step 0, 1 and the closing 0,
    // 0.
    Tree.Animate(5, 50, [&](uint32_t Step, uint32_t StepSize, void* Data) { return Record(Step, StepSize, Data) && false; },
                 nullptr);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {0, 0}}), Calls);
}

}  // namespace

namespace {

// Runs Change on a worker thread while this thread runs the calls handed
// over to it; false when the worker did not finish within a second.
template <class Fn>
bool RunOnWorker(Fn Change) {
    std::atomic<bool> Done = false;
    // The worker uses Change and Done by reference, so both must outlive it. Done is set after
    // Change has returned, which makes it mean finished and not merely started.
    std::thread Worker([&] {
        Change();
        Done = true;
    });
    // Up to 100 rounds of 10 ms make the one second. The calls have to be pumped here: if this
    // thread just waited, a Change that itself waits for its call to run on this thread could
    // never return.
    for (int32_t Round = 0; Round < 100 && !Done; ++Round) CheckSynchronize(10);
    Worker.join();
    return Done;
}

TEST(VTTreeServices, WorkerStateChangesRunOnTheUIThread) {
    // Declared before Tree so that it is still alive if the handler runs while the tree is being
    // destroyed. Its initial value stands for no thread, so the comparison below also fails when
    // the handler was never called.
    std::thread::id RanOn;
    TCheckTestTree Tree(nullptr);
    Tree.OnStateChange = [&](TBaseVirtualTree*, const TVirtualTreeStates&, const TVirtualTreeStates&) {
        RanOn = std::this_thread::get_id();
    };
    ASSERT_TRUE(RunOnWorker([&] { Tree.ChangeTreeStatesAsync({tsUseCache}, {}); }));
    EXPECT_TRUE(Tree.TreeStates().Contains(tsUseCache));
    EXPECT_EQ(std::this_thread::get_id(), RanOn);

    // The cache is not marked in use while it still awaits validation.
    Tree.InvalidateCache();
    // The same request as before now has no effect on tsUseCache, and tsValidationNeeded stays
    // set, so the worker cannot make the tree use a stale cache.
    ASSERT_TRUE(RunOnWorker([&] { Tree.ChangeTreeStatesAsync({tsUseCache}, {}); }));
    EXPECT_FALSE(Tree.TreeStates().Contains(tsUseCache));
    EXPECT_TRUE(Tree.TreeStates().Contains(tsValidationNeeded));
}

}  // namespace

// ---- Rectangle selection -------------------------------------------------------------------

namespace {

// A tree 300 x 120 of three top-level rows 18 pixels high, in one column,
// whose texts are 40 pixels wide.
class TRectangleTree : public TCheckTestTree {
public:
    using TCheckTestTree::TCheckTestTree;
    using TBaseVirtualTree::UpdateRectangleSelection;

    // Drags the selection rectangle from Old to New.
    bool Drag(const TRect& Old, const TRect& New) {
        // Puts the tree into the drawing state and fills in the two rectangles by hand, in place
        // of real mouse moves. UpdateRectangleSelection compares the old with the new one, so
        // successive calls must pass the previous New as Old. It returns whether the selection
        // changed.
        DoStateChange({tsDrawSelecting});
        FLastSelRect = Old;
        FNewSelRect = New;
        return UpdateRectangleSelection();
    }

protected:
    // A fixed width makes the text spans independent of the font. From the indent of 22 they reach
    // 22 + 40 = 62, and mirrored in a column of 300 they run from 300 - 62 = 238 to 300 - 22 =
    // 278.
    int32_t NodeContentWidth(PVirtualNode, TColumnIndex, TCanvas*) override { return 40; }
};

TEST(VTSelectionServices, TheRectangleSelectsRowsOrTextSpans) {
    struct TCase {
        const char* Name;
        bool RightToLeft;
        TVTSelectionOptions Options;
        TRect Rect;
        bool Selected;  // the first row
    };
    const TVTSelectionOptions Multi{toMultiSelect};
    // Left to right the text spans 22..62; right to left, right-aligned, 238..278.
    const TCase Cases[] = {
        {"text span hit", false, Multi, {30, 2, 40, 10}, true},
        {"beside the text", false, Multi, {100, 2, 120, 10}, false},
        {"row, full row select", false, Multi | toFullRowSelect, {100, 2, 120, 10}, true},
        {"row, simple", false, Multi | toSimpleDrawSelection, {100, 2, 120, 10}, true},
        {"right to left beside the text", true, Multi | toFullRowSelect, {5, 2, 20, 10}, false},
        {"right to left on the text", true, Multi | toFullRowSelect, {240, 2, 250, 10}, true},
        {"right to left, simple", true, Multi | toSimpleDrawSelection, {5, 2, 20, 10}, true},
    };
    for (const TCase& Case : Cases) {
        TSizedWindowTree<TRectangleTree> Window(300, 120);
        TRectangleTree& Tree = Window.Tree;
        Tree.TreeOptions()->SetSelectionOptions(Case.Options);
        TVirtualTreeColumn* Column = Tree.Header()->Columns()->Add();
        Column->SetWidth(300);
        if (Case.RightToLeft) {
            Column->SetBiDiMode(bdRightToLeft);
            Column->SetAlignment(taRightJustify);
        }
        Tree.SetRootNodeCount(3);
        EXPECT_EQ(Case.Selected, Tree.Drag({0, 0, 0, 0}, Case.Rect)) << Case.Name;
        EXPECT_EQ(Case.Selected, Tree.Selected(Tree.GetFirst())) << Case.Name;
        // The count makes sure that the rows below were not selected along with the first.
        EXPECT_EQ(Case.Selected ? 1 : 0, Tree.SelectedCount()) << Case.Name;
    }
}

TEST(VTSelectionServices, MovingTheRectangleUnselectsWhatItLeaves) {
    TSizedWindowTree<TRectangleTree> Window(300, 120);
    TRectangleTree& Tree = Window.Tree;
    Tree.TreeOptions()->SetSelectionOptions({toMultiSelect, toFullRowSelect});
    Tree.SetRootNodeCount(3);
    PVirtualNode First = Tree.GetFirst(), Second = Tree.GetNext(First);
    Tree.Drag({0, 0, 0, 0}, {30, 2, 50, 10});
    // Rows are 18 pixels high, so 20 to 30 lies in the second row, 18 to 36. The first row is
    // covered by the old rectangle alone and is unselected. The later move from 20 to 21 stays
    // within the second row and so returns false.
    EXPECT_TRUE(Tree.Drag({30, 2, 50, 10}, {30, 20, 50, 30}));
    EXPECT_FALSE(Tree.Selected(First));
    EXPECT_TRUE(Tree.Selected(Second));
    EXPECT_EQ(1, Tree.SelectedCount());
    // Nothing entering or leaving is no change.
    EXPECT_FALSE(Tree.Drag({30, 20, 50, 30}, {30, 21, 50, 30}));
}

}  // namespace

// ---- Check images ---------------------------------------------------------------------------

namespace {

// The pixel at the centre of image Index drawn on white, as 0x00RRGGBB.
uint32_t DrawnCentre(TCustomImageList* Images, int32_t Index) {
    TBitmap Bitmap(Images->Width(), Images->Height());
    // The white ground shows through wherever the image draws nothing, so a white result means
    // that its centre is empty.
    Bitmap.Canvas()->Brush()->SetColor(clWhite);
    Bitmap.Canvas()->FillRect({0, 0, Bitmap.Width(), Bitmap.Height()});
    ImageList_Draw(Images->Handle(), Index, Bitmap.Canvas()->Handle(), 0, 0, ILD_TRANSPARENT);
    // Reads the row as 32-bit pixels and masks off the top byte, which is no part of the colour.
    return static_cast<uint32_t*>(Bitmap.ScanLine(Bitmap.Height() / 2))[Bitmap.Width() / 2] & 0xFFFFFF;
}

TEST(VTCheckImages, SystemImagesAreTheButtonLooksAfterAnEmptyImage) {
    TSizedWindowTree<TCheckTestTree> Window(200, 100);
    // The caller owns the list that CreateSystemCheckImages returns, so it is held in a
    // unique_ptr.
    std::unique_ptr<TCustomImageList> Images(Window.Tree.CreateSystemCheckImages());
    EXPECT_EQ(21, Images->Count());
    EXPECT_EQ(Images->Width(), Images->Height());
    // GetSystemMetrics returns 0 when it fails, and then there is no size to compare with.
    if (const int32_t MenuCheck = GetSystemMetrics(SM_CXMENUCHECK)) {
        EXPECT_EQ(MenuCheck, Images->Width());
    }
    EXPECT_EQ(0xFFFFFFu, DrawnCentre(Images.get(), 0));
    // Checked looks carry a mark in their middle; unchecked ones do not.
    EXPECT_NE(DrawnCentre(Images.get(), 9), DrawnCentre(Images.get(), 13));
    // Looks are compared with each other and not with fixed colours, because the colours depend on
    // the system's theme.
    EXPECT_NE(DrawnCentre(Images.get(), 1), DrawnCentre(Images.get(), 5));
}

TEST(VTCheckImages, ANewResolutionMakesTheSystemImagesAnew) {
    TSizedWindowTree<TCheckTestTree> Window(200, 100);
    TCheckTestTree& Tree = Window.Tree;
    ASSERT_NE(nullptr, Tree.CheckImagesInEffect());
    // The width is copied as a number because the list itself may be gone after the change of
    // scale.
    const int32_t Before = Tree.CheckImagesInEffect()->Width();
    // Twice the current resolution over the current one doubles the scale. The test asks for a
    // wider list but not for exactly twice the width, since the system decides the sizes it
    // offers.
    Tree.ChangeScale(2 * Tree.CurrentPPI(), Tree.CurrentPPI(), true);
    ASSERT_NE(nullptr, Tree.CheckImagesInEffect());
    EXPECT_EQ(21, Tree.CheckImagesInEffect()->Count());
    EXPECT_GT(Tree.CheckImagesInEffect()->Width(), Before);
}

TEST(VTCheckImages, TheListInEffectFollowsKindAndCustomList) {
    TSizedWindowTree<TCheckTestTree> Window(200, 100);
    TCheckTestTree& Tree = Window.Tree;
    // The window made the system's images for the default kind.
    ASSERT_NE(nullptr, Tree.CheckImagesInEffect());
    EXPECT_EQ(21, Tree.CheckImagesInEffect()->Count());
    // Both lists have the form as owner yet live on the stack, so they are declared after Window
    // in order to be destroyed before it.
    TCustomImageList First(&Window.Form), Second(&Window.Form);
    // Setting a list also switches the kind to ckCustom, and setting null switches it back to
    // ckSystemDefault; the caller does not set the kind separately. One custom list can replace
    // another directly, without null in between.
    Tree.SetCustomCheckImages(&First);
    EXPECT_EQ(ckCustom, Tree.CheckImageKind());
    EXPECT_EQ(&First, Tree.CheckImagesInEffect());
    Tree.SetCustomCheckImages(&Second);
    EXPECT_EQ(&Second, Tree.CheckImagesInEffect());

    // Without a custom list the tree makes the system's images for its window.
    Tree.SetCustomCheckImages(nullptr);
    EXPECT_EQ(ckSystemDefault, Tree.CheckImageKind());
    ASSERT_NE(nullptr, Tree.CheckImagesInEffect());
    EXPECT_EQ(21, Tree.CheckImagesInEffect()->Count());
    // Going back to a custom list must work again after the system's images were made, so the
    // fallback may not stick.
    Tree.SetCustomCheckImages(&First);
    EXPECT_EQ(&First, Tree.CheckImagesInEffect());
}

}  // namespace
