// The tree's node store: structure editing keeps every aggregate right,
// notifications arrive as specified, dispatchers answer their defaults, the
// class library's hooks do the tree's part, and nodes and typed user data
// are freed while the whole tree exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "frame/Forms.h"
#include "tests/vtree/TestTree.h"
#include "tests/vtree/TreeInvariants.h"

namespace {

// Collects the nodes in tree order, parents before their children, without initialising any of
// them. The pointers are a snapshot and go stale with the next deletion.
std::vector<PVirtualNode> AllNodes(TBaseVirtualTree& Tree) {
    std::vector<PVirtualNode> Nodes;
    for (PVirtualNode Run = Tree.GetFirstNoInit(); Run; Run = Tree.GetNextNoInit(Run)) Nodes.push_back(Run);
    return Nodes;
}

// ---- Random structure editing ---------------------------------------------------

class VTreeRandomEditing : public testing::TestWithParam<uint32_t> {
protected:
    // Nil counts as one more candidate when allowed: with three nodes each of the four answers is
    // equally likely. An empty tree without that candidate answers nil, because the distribution
    // has no valid range for zero nodes; the callers must expect it.
    PVirtualNode AnyNode(TBaseVirtualTree& Tree, bool AllowNil) {
        std::vector<PVirtualNode> Nodes = AllNodes(Tree);
        if (AllowNil) Nodes.push_back(nullptr);
        if (Nodes.empty()) return nullptr;
        return Nodes[std::uniform_int_distribution<size_t>(0, Nodes.size() - 1)(FRandom)];
    }
    // Draws by enumerator value, so it relies on the usable modes lying together between these
    // two.
    TVTNodeAttachMode AnyMode() {
        return static_cast<TVTNodeAttachMode>(
            std::uniform_int_distribution<int>(amInsertBefore, amAddChildLast)(FRandom));
    }
    int Roll(int Sides) { return std::uniform_int_distribution<int>(0, Sides - 1)(FRandom); }

    // One random change of Tree; Other receives nodes moved across.
    // Answers which kind of change it made.
    int Step(TBaseVirtualTree& Tree, TBaseVirtualTree& Other) {
        // Kinds run from 0 to 11. Kind 11 falls to the default branch, which clears the tree in
        // one of eight cases, about once in 96 steps, so that the tree has time to grow.
        const int Kind = Roll(12);
        switch (Kind) {
        case 0:
            Tree.AddChild(AnyNode(Tree, true));
            break;
        case 1:
            Tree.InsertNode(AnyNode(Tree, true), AnyMode());
            break;
        case 2:
            // In an empty tree this hands nil to DeleteNode, which must accept it.
            Tree.DeleteNode(AnyNode(Tree, false));
            break;
        case 3:
            if (PVirtualNode Node = AnyNode(Tree, false)) Tree.SetExpanded(Node, !Tree.Expanded(Node));
            break;
        case 4:
            if (PVirtualNode Node = AnyNode(Tree, false)) Tree.SetVisible(Node, !Node->States.Contains(vsVisible));
            break;
        case 5:
            if (PVirtualNode Node = AnyNode(Tree, false)) Tree.SetNodeHeight(Node, 10 + Roll(30));
            break;
        case 6:
            // Counts from 0 to 3 make this shrink as often as grow, and nil applies it to the top
            // level, where it can delete whole subtrees.
            Tree.SetChildCount(AnyNode(Tree, true), static_cast<uint32_t>(Roll(4)));
            break;
        case 7: {
            PVirtualNode Source = AnyNode(Tree, false);
            PVirtualNode Target = AnyNode(Tree, true);
            // A target below the source is left out because MoveTo raises an error for it, which
            // has its own test further down.
            if (Source && !Tree.HasAsParent(Target, Source)) Tree.MoveTo(Source, Target, AnyMode(), Roll(2) == 0);
            break;
        }
        case 8:
            if (PVirtualNode Source = AnyNode(Tree, false))
                Tree.MoveTo(Source, AnyNode(Other, false), AnyMode(), Roll(2) == 0);
            break;
        case 9:
            if (PVirtualNode Node = AnyNode(Tree, false)) Tree.SetSelected(Node, !Tree.Selected(Node));
            break;
        case 10: {
            // The factors come in inverse pairs, 2/1 with 1/2 and 3/2 with 2/3, so heights do not
            // drift off in one direction over many steps.
            static const int Factors[][2] = {{2, 1}, {1, 2}, {3, 2}, {2, 3}};
            const auto& Factor = Factors[Roll(4)];
            Tree.ScaleNodeHeights(Factor[0], Factor[1]);
            break;
        }
        default:
            if (Roll(8) == 0) Tree.Clear();
            break;
        }
        return Kind;
    }

    // Seeded with the test's parameter, so a failing seed repeats the same sequence of changes.
    std::mt19937 FRandom{GetParam()};
};

TEST_P(VTreeRandomEditing, KeepsEveryAggregateExact) {
    TTestTree Tree(nullptr), Other(nullptr);
    // Other only receives nodes and never loses one, so with two to start from it always has a
    // target for nodes moved across.
    Other.SetRootNodeCount(2);
    for (int I = 0; I < 400; ++I) {
        // About one step in five runs inside an update bracket. The invariants are checked after
        // the bracket has closed, so work put off during the update has to be complete by then.
        const bool Bracket = Roll(5) == 0;
        if (Bracket) Tree.BeginUpdate();
        const int Kind = Step(Tree, Other);
        if (Bracket) Tree.EndUpdate();
        CheckInvariants(Tree);
        CheckInvariants(Other);
        // Stops at the first broken step; later steps would work on a damaged tree and bury the
        // cause. The step and the kind tell which branch of Step to look at.
        if (HasFailure()) FAIL() << "after step " << I << ", a change of kind " << Kind;
    }
}

// Children that were never initialised count in their parent's total as
// much as in the root's.
TEST(VTreeScaling, NodeHeightsScaleWithoutInitialisingAndKeepEveryTotal) {
    TTestTree Tree(nullptr);
    int Initialised = 0;
    Tree.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates&) { ++Initialised; };
    PVirtualNode Parent = Tree.AddChild(nullptr);
    Tree.SetChildCount(Parent, 3);
    Tree.SetExpanded(Parent, true);
    Tree.SetNodeHeight(Parent->FirstChild, 30);
    // Setting up the tree may itself initialise nodes, so counting starts again here.
    Initialised = 0;
    std::vector<PVirtualNode> Nodes = AllNodes(Tree);
    std::vector<bool> WasInitialised;
    for (PVirtualNode Node : Nodes) WasInitialised.push_back(Node->States.Contains(vsInitialized));
    ASSERT_TRUE(Tree.Expanded(Parent));
    // The last child has to be uninitialised at this point, or the test would prove nothing about
    // such nodes.
    ASSERT_FALSE(WasInitialised.back());

    Tree.ScaleNodeHeights(3, 2);
    EXPECT_EQ(Initialised, 0);
    // The order is that of AllNodes: the parent, then its three children. The default height 18
    // becomes 18 * 3 / 2 = 27 and the height 30 set above becomes 45.
    const int64_t Expected[] = {27, 45, 27, 27};
    for (size_t I = 0; I < Nodes.size(); ++I) {
        EXPECT_EQ(Nodes[I]->fNodeHeight, Expected[I]) << I;
        EXPECT_EQ(Nodes[I]->States.Contains(vsInitialized), WasInitialised[I]) << I;
    }
    // The parent is expanded, so its total holds its own height and those of its children: 126.
    EXPECT_EQ(Parent->TotalHeight, 27 + 45 + 27 + 27);
    CheckInvariants(Tree);
}

INSTANTIATE_TEST_SUITE_P(Seeds, VTreeRandomEditing, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// ---- Notifications ---------------------------------------------------------------------

// Records the structure changes of a tree while it lives.
struct TStructureChanges {
    // The handler holds a pointer to this recorder and takes the place of any earlier one. Declare
    // the recorder after its tree, so that it is destroyed first and can still unhook itself.
    explicit TStructureChanges(TBaseVirtualTree& Tree) : FTree(Tree) {
        Tree.OnStructureChange = [this](TBaseVirtualTree*, PVirtualNode Node, TChangeReason Reason) {
            Reports.push_back({Node, Reason});
        };
    }
    ~TStructureChanges() { FTree.OnStructureChange = nullptr; }
    TBaseVirtualTree& FTree;
    std::vector<std::pair<PVirtualNode, TChangeReason>> Reports;
};

TEST(VTreeStructureChange, UpdateBracketDeliversOneAccumulatedReport) {
    TTestTree Tree(nullptr);
    TStructureChanges Changes(Tree);
    Tree.BeginUpdate();
    Tree.BeginUpdate();
    PVirtualNode Parent = Tree.AddChild(nullptr);
    Tree.AddChild(Parent);
    Tree.InsertNode(Parent, amInsertAfter);
    // The first node is Parent, so its child goes with it and the sibling inserted after it is
    // left.
    Tree.DeleteNode(Tree.GetFirstNoInit());
    // This closes the inner bracket only; the report waits until the outer one ends.
    Tree.EndUpdate();
    EXPECT_TRUE(Changes.Reports.empty());
    Tree.EndUpdate();
    ASSERT_EQ(Changes.Reports.size(), 1u);
    EXPECT_EQ(Changes.Reports[0].second, crAccumulated);
    EXPECT_FALSE(Tree.TreeStates().Contains(tsStructureChangePending));
}

TEST(VTreeStructureChange, OutsideAnUpdateEachEditReportsAtOnce) {
    TTestTree Tree(nullptr);
    TStructureChanges Changes(Tree);
    PVirtualNode Parent = Tree.AddChild(nullptr);
    PVirtualNode Child = Tree.AddChild(Parent);
    PVirtualNode Sibling = Tree.InsertNode(Parent, amInsertBefore);
    // AddChild names the parent that gained a child, which is the hidden root node for nil, while
    // InsertNode next to a node names the new node itself.
    const std::vector<std::pair<PVirtualNode, TChangeReason>> Expected = {
        {Tree.RootNode(), crChildAdded}, {Parent, crChildAdded}, {Sibling, crNodeAdded}};
    EXPECT_EQ(Changes.Reports, Expected);
    EXPECT_EQ(Child->Index(), 0u);
    EXPECT_EQ(Sibling->Index(), 0u);
    // The sibling was inserted in front, which moves Parent from index 0 to 1.
    EXPECT_EQ(Parent->Index(), 1u);
}

TEST(VTreeStructureChange, EndUpdateWithoutBeginDoesNothing) {
    int Updates = 0;
    TTestTree Tree(nullptr);
    Tree.OnUpdating = [&](TBaseVirtualTree*, TVTUpdateState) { ++Updates; };
    Tree.EndUpdate();
    EXPECT_EQ(Updates, 0);
    EXPECT_FALSE(Tree.IsUpdating());
}

// Moving a whole node into another tree frees it here: the move notice must
// not carry the freed node.
TEST(VTreeStructureChange, MoveIntoAnotherTreeReportsNoFreedNode) {
    TTestTree Source(nullptr), Target(nullptr);
    Source.SetNodeDataSize(sizeof(int32_t));
    Target.SetNodeDataSize(sizeof(int32_t));
    PVirtualNode Node = Source.AddChild(nullptr);
    Source.AddChild(Node);
    *static_cast<int32_t*>(Source.GetNodeData(Node)) = 42;
    // A move between trees writes the node to a stream and reads it back in the target, so user
    // data crosses only through these two handlers. Both must handle the same number of bytes, or
    // the reader would lose its place in the stream.
    Source.OnSaveNode = [](TBaseVirtualTree* Tree, PVirtualNode N, TStream* Stream) {
        Stream->WriteBuffer(Tree->GetNodeData(N), sizeof(int32_t));
    };
    Target.OnLoadNode = [](TBaseVirtualTree* Tree, PVirtualNode N, TStream* Stream) {
        Stream->ReadBuffer(Tree->GetNodeData(N), sizeof(int32_t));
    };
    TStructureChanges Changes(Source);
    Source.MoveTo(Node, Target.RootNode(), amAddChildLast, false);
    ASSERT_FALSE(Changes.Reports.empty());
    EXPECT_EQ(Changes.Reports.back(), std::make_pair(PVirtualNode(nullptr), crNodeMoved));
    EXPECT_EQ(Source.RootNodeCount(), 0u);
    PVirtualNode Copy = Target.GetFirstNoInit();
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(Target.GetNodeData(Copy)), 42);
    // The child has come along with its parent.
    EXPECT_EQ(Copy->fChildCount, 1u);
    CheckInvariants(Source);
    CheckInvariants(Target);
}

TEST(VTreeStructureChange, MovingBelowItsOwnDescendantIsRefused) {
    TTestTree Tree(nullptr);
    PVirtualNode Parent = Tree.AddChild(nullptr);
    PVirtualNode Child = Tree.AddChild(Parent);
    // A plain check for the exception type would not do, as the help context and the message are
    // compared too.
    try {
        Tree.MoveTo(Parent, Child, amAddChildLast, false);
        FAIL() << "no error";
    } catch (const EVirtualTreeError& E) {
        EXPECT_EQ(E.HelpContext, 2001);
        EXPECT_EQ(E.Message, L"Target node cannot be a child node of the node to be moved.");
    }
    // The refusal must come before anything is unlinked, so the tree is still whole.
    CheckInvariants(Tree);
}

TEST(VTreeStateChange, FiresOnlyForRealChangesAndLeavingWins) {
    int Calls = 0;
    TTestTree Tree(nullptr);
    Tree.OnStateChange = [&](TBaseVirtualTree*, const TVirtualTreeStates&, const TVirtualTreeStates&) { ++Calls; };
    Tree.DoStateChange({tsPainting}, {tsSizing});
    EXPECT_EQ(Calls, 1);
    // tsPainting is already set and tsSizing already clear, so nothing changes and the handler is
    // not called.
    Tree.DoStateChange({tsPainting}, {tsSizing});
    EXPECT_EQ(Calls, 1);
    // tsSizing is both entered and left. The handler is called, though the state was clear before,
    // and it ends up clear because leaving is applied last.
    Tree.DoStateChange({tsSizing}, {tsSizing});
    EXPECT_EQ(Calls, 2);
    EXPECT_FALSE(Tree.TreeStates().Contains(tsSizing));
    // These two states exclude each other, so entering both at once fails an assertion.
    EXPECT_THROW(Tree.DoStateChange({tsUseCache, tsValidationNeeded}), EAssertionFailed);
}

// ---- Dispatcher defaults -------------------------------------------------------------

TEST(VTreeDispatchers, AnswerTheirDefaultsWithoutHandlers) {
    TTestTree Tree(nullptr);
    PVirtualNode Node = Tree.AddChild(nullptr);
    TPoint P{0, 0};
    // Each check answers true if the dispatcher gave its default; a leading "!" marks those whose
    // default is false. The checks share one tree and run in this order, so what one sets, such as
    // the hint, is still there for the next.
    const std::vector<std::pair<const char*, std::function<bool()>>> Cases = {
        {"DoBeforeDrag", [&] { return !Tree.DoBeforeDrag(Node, 0); }},
        {"DoBeforeItemPaint", [&] { return !Tree.DoBeforeItemPaint(nullptr, Node, {}); }},
        {"DoChecking",
         [&] {
             TCheckState S = csCheckedNormal;
             return Tree.DoChecking(Node, S);
         }},
        {"DoCollapsing", [&] { return Tree.DoCollapsing(Node); }},
        {"DoColumnChecking",
         [&] {
             TCheckState S = csCheckedNormal;
             return Tree.DoColumnChecking(0, S);
         }},
        {"DoCompare", [&] { return Tree.DoCompare(Node, Node, 0) == 0; }},
        {"DoCreateDataObject", [&] { return Tree.DoCreateDataObject() == nullptr; }},
        {"DoCreateDragManager", [&] { return Tree.DoCreateDragManager() == nullptr; }},
        {"DoCreateEditor", [&] { return Tree.DoCreateEditor(Node, 0) == nullptr; }},
        {"DoDragOver",
         [&] {
             DWORD E = 0;
             return !Tree.DoDragOver(nullptr, {}, dsDragMove, P, dmOnNode, E);
         }},
        {"DoExpanding", [&] { return Tree.DoExpanding(Node); }},
        {"DoFocusChanging same column", [&] { return Tree.DoFocusChanging(nullptr, Node, -1, -1); }},
        {"DoGetCellIsEmpty", [&] { return Tree.DoGetCellIsEmpty(Node, 0); }},
        {"DoGetHintText",
         [&] {
             // Starts from a value other than the default, so the check can tell that the
             // dispatcher sets it.
             TVTTooltipLineBreakStyle S = hlbForceMultiLine;
             Tree.SetHint(L"tip");
             return Tree.DoGetHintText(Node, 0, S) == L"tip" && S == hlbDefault;
         }},
        {"DoGetImageIndex",
         [&] {
             bool Ghosted = false;
             TImageIndex Index = -1;
             return Tree.DoGetImageIndex(Node, ikState, 0, Ghosted, Index) == nullptr && Index == -1;
         }},
        {"DoGetNodeDataSize",
         [&] {
             // Starts at 0, so the 8 can come from nowhere but the dispatcher.
             int32_t Size = 0;
             Tree.DoGetNodeDataSize(Size);
             return Size == 8;
         }},
        {"DoGetPopupMenu", [&] { return Tree.DoGetPopupMenu(Node, 0, P) == nullptr; }},
        {"DoHeaderDragging", [&] { return Tree.DoHeaderDragging(0); }},
        {"DoIncrementalSearch", [&] { return Tree.DoIncrementalSearch(Node, L"x") == 0; }},
        {"DoInitChildren",
         [&] {
             // An arbitrary count that must come back unchanged when nobody handles the event.
             uint32_t C = 7;
             return !Tree.DoInitChildren(Node, C) && C == 7;
         }},
        {"DoKeyAction",
         [&] {
             WORD K = VK_DOWN;
             TShiftState S;
             return Tree.DoKeyAction(K, S);
         }},
        {"DoNodeCopying", [&] { return Tree.DoNodeCopying(Node, nullptr); }},
        {"DoNodeHeightDblClickResize", [&] { return Tree.DoNodeHeightDblClickResize(Node, 0, {}, P); }},
        {"DoNodeHeightTracking", [&] { return Tree.DoNodeHeightTracking(Node, 0, {}, P, P); }},
        {"DoNodeMoving", [&] { return Tree.DoNodeMoving(Node, nullptr); }},
        {"DoPaintBackground", [&] { return !Tree.DoPaintBackground(nullptr, {}); }},
        {"ExtraNodeWidth", [&] { return Tree.ExtraNodeWidth(Node, 0) == 0; }},
        {"NodeContentWidth", [&] { return Tree.NodeContentWidth(Node, 0) == 0; }},
    };
    for (const auto& [Name, Check] : Cases) EXPECT_TRUE(Check()) << Name;
}

TEST(VTreeDispatchers, CheckingIsRefusedForReadOnlyTreesAndDisabledNodes) {
    bool Asked = false;
    TTestTree Tree(nullptr);
    Tree.OnChecking = [&](TBaseVirtualTree*, PVirtualNode, TCheckState&, bool&) { Asked = true; };
    PVirtualNode Disabled = Tree.AddChild(nullptr);
    PVirtualNode Enabled = Tree.AddChild(nullptr);
    // The state is set directly on the node, without going through the tree.
    Disabled->States.Include(vsDisabled);
    TCheckState State = csCheckedNormal;
    EXPECT_FALSE(Tree.DoChecking(Disabled, State));
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toReadOnly);
    EXPECT_FALSE(Tree.DoChecking(Enabled, State));
    // Both refusals come before the handler is asked, so an application cannot overrule them
    // there.
    EXPECT_FALSE(Asked);
}

TEST(VTreeDispatchers, FreeNodeFiresOnlyForInitialisedOrHandedOutNodes) {
    // Declared before the tree because the handler writes to it, and the tree may still free nodes
    // in its destructor.
    std::vector<PVirtualNode> Freed;
    TTestTree Tree(nullptr);
    Tree.OnFreeNode = [&](TBaseVirtualTree*, PVirtualNode Node) { Freed.push_back(Node); };
    Tree.AddChild(nullptr);
    PVirtualNode Asked = Tree.AddChild(nullptr);
    PVirtualNode Initialised = Tree.AddChild(nullptr);
    // Asking for a node's data is enough to mark it, since the application may have stored
    // something there that it has to free.
    Tree.GetNodeData(Asked);
    Tree.ValidateNode(Initialised, false);
    Tree.Clear();
    // The first node was neither initialised nor asked for its data and is freed silently. The
    // others come last to first, as Clear deletes from the end.
    EXPECT_EQ(Freed, (std::vector<PVirtualNode>{Initialised, Asked}));
}

TEST(VTreeDispatchers, GainingTheFocusSelectsANodeWhenOneMustBeSelected) {
    for (bool AlwaysSelect : {false, true}) {
        SCOPED_TRACE(AlwaysSelect ? "a node must be selected" : "no node must be selected");
        TTestTree Tree(nullptr);
        int Entered = 0;
        Tree.OnEnter = [&](TObject* Sender) { Entered += Sender == &Tree; };
        Tree.SetRootNodeCount(3);
        if (AlwaysSelect)
            Tree.TreeOptions()->SetSelectionOptions(Tree.TreeOptions()->SelectionOptions() | toAlwaysSelectNode);
        // The message goes straight to the tree, so the test does not depend on the system giving
        // a window the focus.
        Tree.Perform(WM_SETFOCUS, 0, 0);
        EXPECT_EQ(Entered, 1);
        EXPECT_EQ(Tree.GetFirstSelected(), AlwaysSelect ? Tree.GetFirst() : nullptr);
        EXPECT_EQ(Tree.SelectedCount(), AlwaysSelect ? 1 : 0);
    }
}

TEST(VTreeDispatchers, ADragObjectOfTheApplicationIsMarked) {
    TTestTree Tree(nullptr);
    TDragObject* DragObject = nullptr;
    // Nobody supplies an object here, so the tree must not take the drag object for the
    // application's own.
    Tree.DoStartDrag(DragObject);
    EXPECT_FALSE(Tree.TreeStates().Contains(tsUserDragObject));
    TDragObject Supplied;
    Tree.OnStartDrag = [&](TObject* Sender, TDragObject*& Object) {
        if (Sender == &Tree) Object = &Supplied;
    };
    Tree.DoStartDrag(DragObject);
    EXPECT_EQ(DragObject, &Supplied);
    EXPECT_TRUE(Tree.TreeStates().Contains(tsUserDragObject));
}

// The end of a drag lets go of the button still held, at the cursor's place
// in the window, and leaves the drag states; without a drag nothing happens.
TEST(VTreeDispatchers, EndingADragReleasesTheButtonStillDown) {
    // Used as a mask, so that button states and others do not disturb the comparisons.
    const TVirtualTreeStates DragStates{tsUserDragObject, tsVCLDragging, tsVCLDragPending, tsVCLDragFinished,
                                        tsOLEDragging};
    // A drag under way releases the button whose state is set, the right one before the middle
    // one, and the left one if neither is set. The last case has no dragging state, so its
    // tsLeftButtonDown leads to no release and its states stay as they are.
    const struct {
        TVirtualTreeStates States;
        int Released;  // a TMouseButton, or -1 for none
    } Cases[] = {
        {{tsVCLDragging, tsUserDragObject}, mbLeft},
        {{tsVCLDragPending, tsRightButtonDown}, mbRight},
        {{tsOLEDragging, tsMiddleButtonDown, tsUserDragObject}, mbMiddle},
        {{tsVCLDragFinished, tsRightButtonDown, tsMiddleButtonDown}, mbRight},
        {{tsUserDragObject, tsLeftButtonDown}, -1},
    };
    TForm Form(nullptr);
    // Form and tree are both placed off the origin, so mixing up screen and client coordinates
    // would show.
    Form.SetBounds(120, 90, 300, 200);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "released " << Case.Released);
        TTestTree Tree(nullptr);
        Tree.SetParent(&Form);
        Tree.SetBounds(30, 20, 200, 100);
        // The window must exist for the conversion from screen to client coordinates.
        Tree.HandleNeeded();
        std::vector<std::pair<int, TPoint>> Released;
        Tree.OnMouseUp = [&](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
            Released.push_back({Button, TPoint{X, Y}});
        };
        std::vector<TObject*> Ended;
        Tree.OnEndDrag = [&](TObject*, TObject* Target, int, int) { Ended.push_back(Target); };
        Tree.DoStateChange(Case.States);
        // 5 and 6 are the place passed to OnEndDrag. The button's release is reported at the
        // cursor's place instead, which is compared below.
        Tree.DoEndDrag(&Form, 5, 6);
        // OnEndDrag fires in each case, even when no drag was under way.
        EXPECT_EQ(Ended, std::vector<TObject*>{&Form});
        if (Case.Released < 0) {
            EXPECT_TRUE(Released.empty());
            EXPECT_EQ(Tree.TreeStates() & DragStates, Case.States & DragStates);
            continue;
        }
        // Read after the drag has ended, so the comparison needs a cursor that stays still in
        // between.
        POINT Cursor{};
        GetCursorPos(&Cursor);
        ScreenToClient(Tree.Handle(), &Cursor);
        ASSERT_EQ(Released.size(), 1u);
        EXPECT_EQ(Released[0].first, Case.Released);
        EXPECT_EQ(Released[0].second.x, Cursor.x);
        EXPECT_EQ(Released[0].second.y, Cursor.y);
        // tsOLEDragging is the exception: if it was set it stays set, and the other drag states
        // are gone.
        EXPECT_EQ(Tree.TreeStates() & DragStates, Case.States & TVirtualTreeStates{tsOLEDragging});
    }
}

TEST(VTreeDispatchers, HeaderPopupItemsKeepTheirKindUnlessTheHandlerChangesIt) {
    TTestTree Tree(nullptr);
    TAddPopupItemType Cmd = apDisabled;
    // Goes in with apDisabled, so a dispatcher that wrote a value of its own would be noticed.
    Tree.DoHeaderAddPopupItem(2, Cmd);
    EXPECT_EQ(Cmd, apDisabled);
    Tree.OnHeaderAddPopupItem = [&](TBaseVirtualTree* Sender, TColumnIndex Column, TAddPopupItemType& Item) {
        if (Sender == &Tree && Column == 2) Item = apHidden;
    };
    Tree.DoHeaderAddPopupItem(2, Cmd);
    EXPECT_EQ(Cmd, apHidden);
}

// ---- Freeing the tree ------------------------------------------------------------------

// A tree whose node-freeing override reaches a member of its own class and
// whose OnFreeNode handler asks whether it gets the whole tree.
class TWholeTree : public TTestTree {
public:
    TWholeTree(TComponent* AOwner, std::vector<String>& Freed) : TTestTree(AOwner), FFreed(Freed) {
        OnFreeNode = [&Freed](TBaseVirtualTree* Sender, PVirtualNode) {
            // Once the destructor of TWholeTree has finished, the object's dynamic type is a base
            // class and the cast gives nil. "handler: part" would thus mean that the nodes were
            // freed too late.
            Freed.push_back(dynamic_cast<TWholeTree*>(Sender) ? L"handler: whole" : L"handler: part");
        };
        SetRootNodeCount(2);
        // The nodes are initialised so that OnFreeNode fires for them when they are freed.
        ValidateNode(nullptr, true);
    }

protected:
    void DoFreeNode(PVirtualNode Node) override {
        // FOwnLabel belongs to this class and is gone when its destructor ends, so the nodes have
        // to be freed before that. The override records itself before the inherited method calls
        // the handler.
        FFreed.push_back(FOwnLabel);
        TTestTree::DoFreeNode(Node);
    }

private:
    // The list belongs to the caller and must outlive the tree, which still writes to it while
    // being destroyed.
    std::vector<String>& FFreed;
    String FOwnLabel = L"override";
};

TEST(VTreeLifetime, NodesAreFreedWhileTheWholeTreeExistsHoweverItIsFreed) {
    const std::vector<std::pair<const char*, std::function<void(std::vector<String>&)>>> Ways = {
        {"delete", [](std::vector<String>& Freed) { delete new TWholeTree(nullptr, Freed); }},
        {"delete through a base class",
         [](std::vector<String>& Freed) {
             TComponent* Tree = new TWholeTree(nullptr, Freed);
             // The static type is a base class here, so the whole tree is destroyed only through
             // the virtual destructor.
             delete Tree;
         }},
        {"FreeAndNil",
         [](std::vector<String>& Freed) {
             auto Tree = new TWholeTree(nullptr, Freed);
             FreeAndNil(Tree);
         }},
        {"owner form",
         [](std::vector<String>& Freed) {
             auto Form = new TForm(nullptr);
             // Nobody keeps the pointer: the form owns the tree and frees it with its other
             // components.
             new TWholeTree(Form, Freed);
             FreeAndNil(Form);
         }},
        {"owner and parent form deleted",
         [](std::vector<String>& Freed) {
             // The form is both owner and parent, two routes to the same tree. The expected list
             // also shows that its nodes are freed just once.
             auto Form = new TForm(nullptr);
             (new TWholeTree(Form, Freed))->SetParent(Form);
             delete Form;
         }},
        {"unique_ptr",
         [](std::vector<String>& Freed) { std::unique_ptr<TBaseVirtualTree> Tree(new TWholeTree(nullptr, Freed)); }},
    };
    // Two nodes, and for each the override followed by the handler.
    const std::vector<String> Expected = {L"override", L"handler: whole", L"override", L"handler: whole"};
    for (const auto& [Name, Free] : Ways) {
        SCOPED_TRACE(Name);
        std::vector<String> Freed;
        Free(Freed);
        EXPECT_EQ(Freed, Expected);
    }
}

// ---- Typed user data -------------------------------------------------------------------

struct TCountedData {
    // The counters are shared by all objects of the type and outlast a tree, so a test has to
    // reset them before it counts.
    static inline int Constructed = 0;
    static inline int Destroyed = 0;
    TCountedData() { ++Constructed; }
    ~TCountedData() { ++Destroyed; }
    String Caption;
};

TEST(VTreeUserData, StringsAreMadeOnFirstRequestAndDestroyedWithTheirNode) {
    TCountedData::Constructed = TCountedData::Destroyed = 0;
    {
        // The inner scope ends the tree's life before the final counts are compared.
        TTestTree Tree(nullptr);
        Tree.SetNodeDataType<TCountedData>();
        Tree.SetRootNodeCount(4);
        PVirtualNode First = Tree.GetFirstNoInit();
        PVirtualNode Second = First->fNextSibling;
        // The text is long enough to need memory of its own, so a string that was never
        // constructed or was destroyed too often would not go unnoticed easily.
        Tree.GetNodeData<TCountedData>(First)->Caption = L"a long caption that does not fit in place";
        EXPECT_EQ(Tree.GetNodeData<TCountedData>(First)->Caption, L"a long caption that does not fit in place");
        Tree.GetNodeData<TCountedData>(Second)->Caption = L"second";
        // Four nodes exist, but two have been asked for their data; the second request for First
        // returned the object already made.
        EXPECT_EQ(TCountedData::Constructed, 2);
        Tree.DeleteNode(Second);
        EXPECT_EQ(TCountedData::Destroyed, 1);
        PVirtualNode Child = Tree.AddChild(First);
        Tree.GetNodeData<TCountedData>(Child)->Caption = L"child";
        // Set after Second was deleted, so it runs for the nodes freed with the tree.
        Tree.OnFreeNode = [](TBaseVirtualTree* Sender, PVirtualNode Node) {
            // The handler still sees the data it is told to free.
            EXPECT_NE(Sender->GetNodeData<TCountedData>(Node), nullptr);
        };
    }
    // First, Second and Child. The requests made in the handler while the tree is freed add no
    // further object.
    EXPECT_EQ(TCountedData::Constructed, 3);
    EXPECT_EQ(TCountedData::Destroyed, TCountedData::Constructed);
}

TEST(VTreeUserData, IsNilForTheRootAndRequiresASize) {
    TTestTree Tree(nullptr);
    // A size of 0 means that nodes carry no user data. Plain nodes can still be added; asking for
    // data or passing some along fails an assertion.
    Tree.OnGetNodeDataSize = [](TBaseVirtualTree*, int32_t& Size) { Size = 0; };
    PVirtualNode Node = Tree.AddChild(nullptr);
    // The root and nil are answered with nil even though the size is 0, so these two cases are
    // decided before the size is required.
    EXPECT_EQ(Tree.GetNodeData(Tree.RootNode()), nullptr);
    EXPECT_EQ(Tree.GetNodeData(nullptr), nullptr);
    EXPECT_THROW(Tree.GetNodeData(Node), EAssertionFailed);
    EXPECT_THROW(Tree.AddChild(nullptr, &Tree), EAssertionFailed);
}

// Every byte of the user data of the nodes given.
void FillData(TBaseVirtualTree& Tree, const std::vector<PVirtualNode>& Nodes, Byte Value, size_t Size) {
    // Size must not exceed the tree's data size, or the bytes of whatever follows would be
    // overwritten.
    for (PVirtualNode Node : Nodes) std::memset(Tree.GetNodeData(Node), Value, Size);
}
bool DataHolds(TBaseVirtualTree& Tree, PVirtualNode Node, Byte Value, size_t Size) {
    const auto* Data = static_cast<const Byte*>(Tree.GetNodeData(Node));
    return std::all_of(Data, Data + Size, [Value](Byte Each) { return Each == Value; });
}

TEST(VTreeUserData, ARefilledTreeTakesTheMemoryItHadAndStartsFromZero) {
    TTestTree Tree(nullptr);
    Tree.SetNodeDataSize(16);
    Tree.SetRootNodeCount(1000);
    const std::vector<PVirtualNode> First = AllNodes(Tree);
    // A value other than zero, so that leftovers in reused memory are found by the check for zero.
    FillData(Tree, First, 0xAB, 16);
    // Changes further fields of the nodes too, since reused memory has to be reset beyond the user
    // data.
    for (PVirtualNode Node : First) {
        Tree.SetExpanded(Node, true);
        Node->CheckType = ctCheckBox;
        Tree.SetNodeHeight(Node, 30);
    }
    Tree.Clear();
    Tree.SetRootNodeCount(1000);
    const std::vector<PVirtualNode> Again = AllNodes(Tree);
    // Only addresses are compared; the nodes in First were freed by Clear.
    EXPECT_EQ(Again, First) << "the cleared tree's memory, in the same order";
    for (PVirtualNode Node : Again) {
        ASSERT_TRUE(DataHolds(Tree, Node, 0, 16));
        // DataHolds has just asked for the data, and this is where vsOnFreeNodeCallRequired comes
        // from. vsExpanded from the first filling must be gone.
        ASSERT_EQ(Node->States, (TVirtualNodeStates{vsVisible, vsOnFreeNodeCallRequired}));
        ASSERT_EQ(Node->CheckType, ctNone);
        ASSERT_EQ(Node->fNodeHeight, 18);
        ASSERT_EQ(Node->FirstChild, nullptr);
    }
    CheckInvariants(Tree);
}

// A read-only tree keeps its nodes when the data size changes; the nodes
// added later have the new size, and neither kind overwrites the other.
TEST(VTreeUserData, NodesOfAnEarlierDataSizeStayBesideTheNewOnes) {
    TTestTree Tree(nullptr);
    Tree.SetNodeDataSize(8);
    Tree.SetRootNodeCount(50);
    const std::vector<PVirtualNode> Old = AllNodes(Tree);
    FillData(Tree, Old, 0xAB, 8);
    // Without this, changing the size would recreate the top-level nodes and no node of the old
    // size would be left.
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toReadOnly);
    Tree.SetNodeDataSize(200);
    // The tree must accept changes again before nodes can be added.
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() - toReadOnly);
    EXPECT_EQ(AllNodes(Tree), Old);
    std::vector<PVirtualNode> New;
    for (int I = 0; I < 50; ++I) {
        New.push_back(Tree.AddChild(nullptr));
        // Memory for 200 bytes must be zeroed over its full length, even with 8-byte nodes in the
        // same store.
        ASSERT_TRUE(DataHolds(Tree, New.back(), 0, 200)) << I;
    }
    FillData(Tree, New, 0xCD, 200);
    for (PVirtualNode Node : Old) ASSERT_TRUE(DataHolds(Tree, Node, 0xAB, 8));
    // Every second old node is freed, 25 in all, to show that giving back small nodes leaves the
    // large ones alone.
    for (size_t I = 0; I < Old.size(); I += 2) Tree.DeleteNode(Old[I]);
    for (PVirtualNode Node : New) ASSERT_TRUE(DataHolds(Tree, Node, 0xCD, 200));
    CheckInvariants(Tree);
    Tree.Clear();
    Tree.SetRootNodeCount(50);
    // After Clear the store has held nodes of both sizes, yet new ones all have room for 200 bytes
    // and start from zero.
    for (PVirtualNode Node : AllNodes(Tree)) ASSERT_TRUE(DataHolds(Tree, Node, 0, 200));
}

TEST(VTreeUserData, InternalAreasFollowTheRecordInStepsOfEight) {
    TTestTree Tree(nullptr);
    EXPECT_EQ(Tree.AllocateInternalDataArea(5), 80u);
    // The first area starts at 80, and its 5 bytes are rounded up to 8, so the second starts at
    // 88.
    EXPECT_EQ(Tree.AllocateInternalDataArea(5), 88u);
    Tree.AddChild(nullptr);
    // Areas have to be claimed before the first node is made, because a node already allocated
    // would have no room for a new one.
    EXPECT_THROW(Tree.AllocateInternalDataArea(4), EAssertionFailed);
}

// ---- Options --------------------------------------------------------------------------

TEST(VTreeOptions, DefaultMasks) {
    TTestTree Tree(nullptr);
    TCustomVirtualTreeOptions* O = Tree.TreeOptions();
    // The string options need an object of their own here, as TreeOptions() is held through a type
    // that does not offer them.
    TCustomStringTreeOptions StringOptions(&Tree);
    uint32_t Paint = 0, Animation = 0, Auto = 0, Selection = 0, Misc = 0, Strings = 0;
    for (int I = 0; I <= toShowFilteredNodes; ++I)
        if (O->PaintOptions().Contains(TVTPaintOption(I))) Paint |= 1u << I;
    for (int I = 0; I <= toAdvancedAnimatedToggle; ++I)
        if (O->AnimationOptions().Contains(TVTAnimationOption(I))) Animation |= 1u << I;
    for (int I = 0; I <= toAutoBidiColumnOrdering; ++I)
        if (O->AutoOptions().Contains(TVTAutoOption(I))) Auto |= 1u << I;
    for (int I = 0; I <= toSelectNextNodeOnRemoval; ++I)
        if (O->SelectionOptions().Contains(TVTSelectionOption(I))) Selection |= 1u << I;
    for (int I = 0; I <= toReverseFullExpandHotKey; ++I)
        if (O->MiscOptions().Contains(TVTMiscOption(I))) Misc |= 1u << I;
    for (int I = 0; I <= toAutoAcceptEditChange; ++I)
        if (StringOptions.StringOptions().Contains(TVTStringOption(I))) Strings |= 1u << I;
    EXPECT_EQ(Paint, 0x5B60u);
    EXPECT_EQ(Animation, 0u);
    EXPECT_EQ(Auto, 0x05D9u);
    EXPECT_EQ(Selection, 0x2000u);
    EXPECT_EQ(Misc, 0x41A9u);
    EXPECT_EQ(Strings, 0x05u);
    // The set must fit into 32 bits, as its size is part of the node record.
    EXPECT_EQ(sizeof(TVirtualNodeStates), 4u);
}

// ---- Maintenance edge cases -------------------------------------------------------------

TEST(VTreeMaintenance, ChildCountGrowsAndShrinksFromTheEnd) {
    // Declared before the tree, whose destructor still frees nodes and so calls the handler that
    // writes here.
    std::vector<uint32_t> Freed;
    TTestTree Tree(nullptr);
    TStructureChanges Changes(Tree);
    Tree.SetChildCount(nullptr, 3);
    // The root counts itself: three children and one. Tree.TotalCount() further down leaves the
    // root out.
    EXPECT_EQ(Tree.RootNode()->TotalCount, 4u);
    EXPECT_EQ(Tree.VisibleCount(), 3u);
    EXPECT_EQ(Tree.GetFirstNoInit()->fNextSibling->fNextSibling->Index(), 2u);
    Changes.Reports.clear();
    // Setting the count it already has must change nothing and report nothing.
    Tree.SetChildCount(nullptr, 3);
    EXPECT_TRUE(Changes.Reports.empty());
    PVirtualNode Parent = Tree.GetFirstNoInit();
    Tree.SetChildCount(Parent, 5);
    EXPECT_EQ(Parent->TotalHeight, Parent->fNodeHeight);  // collapsed
    Tree.OnFreeNode = [&](TBaseVirtualTree*, PVirtualNode Node) { Freed.push_back(Node->Index()); };
    // OnFreeNode skips nodes that were neither initialised nor asked for their data, so each child
    // is asked here.
    for (PVirtualNode Child = Parent->FirstChild; Child; Child = Child->fNextSibling) Tree.GetNodeData(Child);
    Tree.SetChildCount(Parent, 2);
    // Shrinking from 5 to 2 deletes the last child first, and each node still knows its index when
    // the handler sees it.
    EXPECT_EQ(Freed, (std::vector<uint32_t>{4, 3, 2}));
    // Three top-level nodes and the two children that are left.
    EXPECT_EQ(Tree.TotalCount(), 5u);
    CheckInvariants(Tree);
}

TEST(VTreeMaintenance, DeletingTheOnlyChildCollapsesTheParent) {
    TTestTree Tree(nullptr);
    PVirtualNode Parent = Tree.AddChild(nullptr);
    PVirtualNode Child = Tree.AddChild(Parent);
    Tree.SetExpanded(Parent, true);
    Tree.DeleteNode(Child);
    // An expanded node without children would be a contradiction, so deleting the last child
    // clears both states.
    EXPECT_FALSE(Parent->States.Contains(vsExpanded));
    EXPECT_FALSE(Parent->States.Contains(vsHasChildren));
    CheckInvariants(Tree);
}

TEST(VTreeMaintenance, ClearOnAReadOnlyTreeKeepsItsNodes) {
    TTestTree Tree(nullptr);
    Tree.SetRootNodeCount(2);
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toReadOnly);
    Tree.Clear();
    EXPECT_EQ(Tree.RootNodeCount(), 2u);
    // Adding is refused as well, quietly and with nil, so callers have to check the result.
    EXPECT_EQ(Tree.AddChild(nullptr), nullptr);
}

TEST(VTreeMaintenance, ChangingTheDataSizeRecreatesTheTopLevelNodes) {
    TTestTree Tree(nullptr);
    Tree.SetRootNodeCount(10);
    // All nodes are initialised first, so that finding them uninitialised afterwards proves they
    // were made anew.
    Tree.ValidateNode(nullptr, true);
    Tree.SetNodeDataSize(16);
    EXPECT_EQ(Tree.RootNodeCount(), 10u);
    // The walk must not initialise nodes, or it would spoil what it checks.
    for (PVirtualNode Run = Tree.GetFirstNoInit(); Run; Run = Tree.GetNextNoInit(Run))
        EXPECT_FALSE(Run->States.Contains(vsInitialized));
}

}  // namespace
