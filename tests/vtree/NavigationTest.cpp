// Walks over a small tree that the application describes lazily: hidden,
// filtered, collapsed and not yet initialised nodes included. Every walk is
// checked against the orders written out by hand below.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/vtree/TestTree.h"

namespace {

// SetUp turns the shape into init flags: Leaf sets none, Collapsed sets ivsHasChildren, and
// Expanded sets ivsExpanded as well.
enum TShape { Leaf, Expanded, Collapsed };

// Parent is the name of the parent entry, or "" for a top-level node. Tree nodes store pointers to
// these entries, so the entries must outlive the trees, as the static table does.
struct TNodePlan {
    const char* Name;
    const char* Parent;
    TShape Shape;
    bool Hidden;
    bool Filtered;
};

// The fixture, in normal tree order.
const TNodePlan NavigationPlan[] = {
    {"A", "", Expanded, false, false},   {"A1", "A", Leaf, false, false},      {"A2", "A", Expanded, true, false},
    {"A2a", "A2", Leaf, false, false},   {"A3", "A", Collapsed, false, false}, {"A3a", "A3", Expanded, false, false},
    {"A3a1", "A3a", Leaf, false, false}, {"A3b", "A3", Leaf, false, false},    {"B", "", Expanded, false, false},
    {"B1", "B", Leaf, false, true},      {"B2", "B", Leaf, false, false},      {"C", "", Expanded, true, false},
    {"C1", "C", Leaf, false, false},     {"D", "", Expanded, false, true},     {"D1", "D", Leaf, false, false},
    {"E", "", Leaf, false, false},       {"F", "", Expanded, true, false},     {"F1", "F", Leaf, false, false},
};

// Keeps the order of the table, so a position in the result is also the Index of the node below
// its parent: for "A" it gives A1, A2, A3, and A3 has index 2. A leaf gives an empty list.
std::vector<const TNodePlan*> ChildrenOf(const std::string& Parent) {
    std::vector<const TNodePlan*> Result;
    for (const TNodePlan& Plan : NavigationPlan)
        if (Parent == Plan.Parent) Result.push_back(&Plan);
    return Result;
}

// Returns a reference to the pointer kept in the node's data, so that OnInitNode can write it and
// the others can read it. It holds a plan only once the node has been initialised, and the hidden
// root never gets one.
const TNodePlan*& PlanOf(TBaseVirtualTree& Tree, PVirtualNode Node) {
    return *static_cast<const TNodePlan**>(Tree.GetNodeData(Node));
}

class VTreeNavigation : public testing::Test {
protected:
    void SetUp() override {
        // The data size is set before any node exists, since PlanOf uses that space in each node.
        // The handlers also come before SetRootNodeCount, which creates the six top-level nodes
        // without initialising them.
        Tree.SetNodeDataSize(sizeof(const TNodePlan*));
        Tree.OnInitNode = [this](TBaseVirtualTree* Sender, PVirtualNode Parent, PVirtualNode Node,
                                 TVirtualNodeInitStates& States) {
            ++Initialised;
            // Reads the parent's plan, so a parent has to be initialised before its children.
            // Parent is null at the top level, where "" selects A to F.
            const TNodePlan* Plan = ChildrenOf(Parent ? PlanOf(*Sender, Parent)->Name : "")[Node->Index()];
            PlanOf(*Sender, Node) = Plan;
            if (Plan->Shape != Leaf) States.Include(ivsHasChildren);
            if (Plan->Shape == Expanded) States.Include(ivsExpanded);
            if (Plan->Filtered) States.Include(ivsFiltered);
            // Hiding goes through the tree itself, unlike the other traits, which are passed back
            // as flags in States.
            if (Plan->Hidden) Sender->SetVisible(Node, false);
        };
        Tree.OnInitChildren = [](TBaseVirtualTree* Sender, PVirtualNode Node, uint32_t& Count) {
            Count = static_cast<uint32_t>(ChildrenOf(PlanOf(*Sender, Node)->Name).size());
        };
        Tree.SetRootNodeCount(static_cast<uint32_t>(ChildrenOf("").size()));
    }

    // Initialises every node and names them, without using the walks.
    void Realise() {
        // Called for its side effect: to count the whole tree it has to initialise it, collapsed
        // branches included. Collect depends on that, because it reads each node's plan.
        Tree.TotalCount();
        Collect(Tree.RootNode());
        // Starts the count again, so that a test can show with Initialised == 0 that its walks
        // called OnInitNode for no further node.
        Initialised = 0;
    }
    // Follows the raw child and sibling links, so a fault in one of the walks under test cannot
    // distort the map they are checked against.
    void Collect(PVirtualNode Parent) {
        for (PVirtualNode Child = Parent->FirstChild; Child; Child = Child->fNextSibling) {
            Nodes[PlanOf(Tree, Child)->Name] = Child;
            Collect(Child);
        }
    }
    // An empty name stands for nil. An unknown name, or one asked for before Realise has filled
    // the map, throws from at().
    PVirtualNode N(const std::string& Name) { return Name.empty() ? nullptr : Nodes.at(Name); }
    // The root is recognised before PlanOf is called, because its data holds no plan. "nil" and
    // "root" are the words the expected tables use.
    std::string Name(PVirtualNode Node) {
        if (!Node) return "nil";
        return Node == Tree.RootNode() ? "root" : PlanOf(Tree, Node)->Name;
    }
    void ChildrenAbove(bool On) {
        // The options are read as a copy, changed and set again as a whole, so the other paint
        // options stay as they are.
        TVTPaintOptions Options = Tree.TreeOptions()->PaintOptions();
        if (On)
            Options.Include(toChildrenAbove);
        else
            Options.Exclude(toChildrenAbove);
        Tree.TreeOptions()->SetPaintOptions(Options);
    }
    // Checks that Step leads from each name of Order to the next and from the
    // last to nil.
    template <class Fn>
    void ExpectChain(const std::vector<std::string>& Order, Fn Step, const char* What) {
        // Each step starts from the expected name, not from the previous result, so one wrong step
        // fails on its own and does not shift the rest. In VisibleOrder, for example, B2 must lead
        // to D1 and E to nil.
        for (size_t I = 0; I < Order.size(); ++I)
            EXPECT_EQ(Name(Step(N(Order[I]))), I + 1 < Order.size() ? Order[I + 1] : "nil")
                << What << " of " << Order[I];
    }
    static std::vector<std::string> Reversed(std::vector<std::string> Order) { return {Order.rbegin(), Order.rend()}; }

    TTestTree Tree{nullptr};
    std::map<std::string, PVirtualNode> Nodes;
    // Counts calls of OnInitNode.
    int Initialised = 0;
};

// Parents before their children, with hidden, filtered and collapsed nodes included: all 18
// entries of the plan.
const std::vector<std::string> TreeOrder = {"A",  "A1", "A2", "A2a", "A3", "A3a", "A3a1", "A3b", "B",
                                            "B1", "B2", "C",  "C1",  "D",  "D1",  "E",    "F",   "F1"};
// Children before their parent at each level: A3a1 comes before A3a, then follow A3b, A3 and
// finally A.
const std::vector<std::string> AboveOrder = {"A1", "A2a", "A2", "A3a1", "A3a", "A3b", "A3", "A",  "B1",
                                             "B2", "B",   "C1", "C",    "D1",  "D",   "E",  "F1", "F"};
// Hidden A2, C and F take their subtrees with them, and collapsed A3 stays but drops what is below
// it. Filtering removes only the node itself, so B1 and D are missing while D1 remains.
const std::vector<std::string> VisibleOrder = {"A", "A1", "A3", "B", "B2", "D1", "E"};
const std::vector<std::string> VisibleAboveOrder = {"A1", "A3", "A", "B2", "B", "D1", "E"};

TEST_F(VTreeNavigation, TreeOrderBothWays) {
    Realise();
    for (bool Consider : {false, true}) {
        // On in both rounds, so the round with Consider false also shows that the paint option has
        // no effect unless the caller asks for it.
        ChildrenAbove(true);
        const auto& Order = Consider ? AboveOrder : TreeOrder;
        EXPECT_EQ(Name(Tree.GetFirst(Consider)), Order.front());
        EXPECT_EQ(Name(Tree.GetFirstNoInit(Consider)), Order.front());
        // With children above, F follows its child F1 and is last; in tree order F1 is.
        EXPECT_EQ(Name(Tree.GetLast(nullptr, Consider)), Consider ? "F" : "F1");
        EXPECT_EQ(Name(Tree.GetLastNoInit(nullptr, Consider)), Consider ? "F" : "F1");
        ExpectChain(
            Order, [&](PVirtualNode Node) { return Tree.GetNext(Node, Consider); }, "GetNext");
        ExpectChain(
            Order, [&](PVirtualNode Node) { return Tree.GetNextNoInit(Node, Consider); }, "GetNextNoInit");
        ExpectChain(
            Reversed(Order), [&](PVirtualNode Node) { return Tree.GetPrevious(Node, Consider); }, "GetPrevious");
        ExpectChain(
            Reversed(Order), [&](PVirtualNode Node) { return Tree.GetPreviousNoInit(Node, Consider); },
            "GetPreviousNoInit");
    }
    // Without the paint option, considering it changes nothing.
    ChildrenAbove(false);
    ExpectChain(
        TreeOrder, [&](PVirtualNode Node) { return Tree.GetNext(Node, true); }, "GetNext");
    // The initialising variants ran over nodes that were already initialised, so they had nothing
    // to initialise either.
    EXPECT_EQ(Initialised, 0);
    // Nil simply ends a walk, but the hidden root as a starting point is an error.
    EXPECT_EQ(Tree.GetNext(nullptr), nullptr);
    EXPECT_THROW(Tree.GetNext(Tree.RootNode()), Exception);
    EXPECT_THROW(Tree.GetPrevious(Tree.RootNode()), Exception);
}

TEST_F(VTreeNavigation, VisibleOrderBothWays) {
    Realise();
    ChildrenAbove(true);
    for (bool Consider : {false, true}) {
        const auto& Order = Consider ? VisibleAboveOrder : VisibleOrder;
        EXPECT_EQ(Name(Tree.GetFirstVisible(nullptr, Consider)), Order.front());
        EXPECT_EQ(Name(Tree.GetFirstVisibleNoInit(nullptr, Consider)), Order.front());
        EXPECT_EQ(Name(Tree.GetLastVisible(nullptr, Consider)), Order.back());
        EXPECT_EQ(Name(Tree.GetLastVisibleNoInit(nullptr, Consider)), Order.back());
        ExpectChain(
            Order, [&](PVirtualNode Node) { return Tree.GetNextVisible(Node, Consider); }, "GetNextVisible");
        ExpectChain(
            Order, [&](PVirtualNode Node) { return Tree.GetNextVisibleNoInit(Node, Consider); },
            "GetNextVisibleNoInit");
        ExpectChain(
            Reversed(Order), [&](PVirtualNode Node) { return Tree.GetPreviousVisible(Node, Consider); },
            "GetPreviousVisible");
        ExpectChain(
            Reversed(Order), [&](PVirtualNode Node) { return Tree.GetPreviousVisibleNoInit(Node, Consider); },
            "GetPreviousVisibleNoInit");
    }
    EXPECT_EQ(Initialised, 0);

    // Filtered nodes are shown when the tree shows them.
    TVTPaintOptions Options = Tree.TreeOptions()->PaintOptions();
    Options.Include(toShowFilteredNodes);
    Tree.TreeOptions()->SetPaintOptions(Options);
    // B1 and D join the order, while C and F stay out with their children: the option shows
    // filtered nodes, not hidden ones.
    ExpectChain(
        {"A", "A1", "A3", "B", "B1", "B2", "D", "D1", "E"},
        [&](PVirtualNode Node) { return Tree.GetNextVisible(Node, false); }, "GetNextVisible");
}

// Starting inside a hidden part of the tree, a walk continues with the
// nearest shown node in its direction: a collapsed node comes before what it
// hides in tree order and after it with children above.
TEST_F(VTreeNavigation, VisibleWalksFromHiddenNodes) {
    Realise();
    ChildrenAbove(true);
    // From A3a1 in tree order, the collapsed A3 lies behind, so next is B and previous is A3. With
    // children above, A3 still lies ahead, so next is A3 and previous is A1.
    struct {
        const char* Start;
        bool Consider;
        const char* Next;
        const char* Previous;
    } const Rows[] = {
        {"A2a", false, "A3", "A1"}, {"A3a1", false, "B", "A3"}, {"A3b", false, "B", "A3"}, {"C1", false, "D1", "B2"},
        {"B1", false, "B2", "B"},   {"D", false, "D1", "B2"},   {"F1", false, "nil", "E"}, {"A2a", true, "A3", "A1"},
        {"A3a1", true, "A3", "A1"}, {"C1", true, "D1", "B"},    {"B1", true, "B2", "A"},   {"F1", true, "nil", "E"},
        // Expanded, but inside a collapsed parent: its children are hidden too.
        {"A3a", false, "B", "A3"},  {"A3a", true, "A3", "A1"},
    };
    for (const auto& Row : Rows) {
        EXPECT_EQ(Name(Tree.GetNextVisible(N(Row.Start), Row.Consider)), Row.Next) << Row.Start << Row.Consider;
        EXPECT_EQ(Name(Tree.GetPreviousVisible(N(Row.Start), Row.Consider)), Row.Previous) << Row.Start << Row.Consider;
    }
}

TEST_F(VTreeNavigation, BelowANode) {
    Realise();
    ChildrenAbove(true);
    // The collapsed A3 answers differently at its two ends: the first visible node below it is
    // A3a, but the last is nil. The same goes for A3a, which is expanded inside A3. Keep both when
    // changing either method.
    struct {
        const char* Node;
        bool Consider;
        bool IncludeFiltered;
        const char* FirstVisible;
        const char* LastVisible;
    } const Rows[] = {
        {"A", false, false, "A1", "A3"}, {"A", true, false, "A1", "A3"},     {"B", false, false, "B2", "B2"},
        {"B", false, true, "B1", "B2"},  {"A3", false, false, "A3a", "nil"}, {"A3a", false, false, "A3a1", "nil"},
        {"D", false, false, "D1", "D1"}, {"E", false, false, "nil", "nil"},
    };
    for (const auto& Row : Rows) {
        EXPECT_EQ(Name(Tree.GetFirstVisible(N(Row.Node), Row.Consider, Row.IncludeFiltered)), Row.FirstVisible)
            << Row.Node;
        EXPECT_EQ(Name(Tree.GetLastVisibleNoInit(N(Row.Node), Row.Consider, Row.IncludeFiltered)), Row.LastVisible)
            << Row.Node;
    }
    // The last node in the whole subtree, not the last child. With children above, A3 comes after
    // its own children, so the next line expects A3.
    EXPECT_EQ(Name(Tree.GetLast(N("A"))), "A3b");
    EXPECT_EQ(Name(Tree.GetLast(N("A"), true)), "A3");
    EXPECT_EQ(Name(Tree.GetLast(N("E"))), "nil");
    EXPECT_EQ(Name(Tree.GetFirstChild(N("A"))), "A1");
    // Nil stands for the top level here, and for GetLastChild the root node does the same.
    EXPECT_EQ(Name(Tree.GetFirstChild(nullptr)), "A");
    EXPECT_EQ(Name(Tree.GetLastChild(N("A"))), "A3");
    EXPECT_EQ(Name(Tree.GetLastChild(Tree.RootNode())), "F");
    EXPECT_EQ(Name(Tree.GetLastChildNoInit(N("E"))), "nil");
    EXPECT_EQ(Name(Tree.GetFirstVisibleChild(N("B"))), "B2");
    EXPECT_EQ(Name(Tree.GetFirstVisibleChild(N("B"), true)), "B1");
    // C itself is hidden, but only the state of the child counts here.
    EXPECT_EQ(Name(Tree.GetFirstVisibleChild(N("C"))), "C1");
}

TEST_F(VTreeNavigation, SiblingsAndAncestors) {
    Realise();
    // A2a lies in the hidden A2, so its visible parent is A and its topmost invisible parent is
    // A2. D1 lies in the filtered D, which GetVisibleParent passes over to reach the root, while
    // GetTopInvisibleParent does not count a filtered node and gives nil. From B, the next visible
    // sibling skips hidden C and filtered D to reach E, or stops at D when filtered nodes are
    // included.
    struct {
        const char* Node;
        const char* Next;
        const char* Previous;
        const char* NextVisible;
        const char* NextVisibleWithFiltered;
        const char* VisibleParent;
        const char* TopInvisibleParent;
        uint32_t Level;
    } const Rows[] = {
        {"A1", "A2", "nil", "A3", "A3", "A", "nil", 1},       {"A2a", "nil", "nil", "nil", "nil", "A", "A2", 2},
        {"A3a1", "nil", "nil", "nil", "nil", "A3", "A3a", 3}, {"B", "C", "A", "E", "D", "root", "nil", 0},
        {"B1", "B2", "nil", "B2", "B2", "B", "nil", 1},       {"D1", "nil", "nil", "nil", "nil", "root", "nil", 1},
        {"C1", "nil", "nil", "nil", "nil", "root", "C", 1},
    };
    for (const auto& Row : Rows) {
        PVirtualNode Node = N(Row.Node);
        EXPECT_EQ(Name(Tree.GetNextSibling(Node)), Row.Next) << Row.Node;
        EXPECT_EQ(Name(Tree.GetPreviousSibling(Node)), Row.Previous) << Row.Node;
        EXPECT_EQ(Name(Tree.GetPreviousSiblingNoInit(Node)), Row.Previous) << Row.Node;
        EXPECT_EQ(Name(Tree.GetNextVisibleSibling(Node)), Row.NextVisible) << Row.Node;
        EXPECT_EQ(Name(Tree.GetNextVisibleSibling(Node, true)), Row.NextVisibleWithFiltered) << Row.Node;
        EXPECT_EQ(Name(Tree.GetVisibleParent(Node)), Row.VisibleParent) << Row.Node;
        EXPECT_EQ(Name(Tree.GetTopInvisibleParent(Node)), Row.TopInvisibleParent) << Row.Node;
        EXPECT_EQ(Tree.GetNodeLevel(Node), Row.Level) << Row.Node;
    }
    // With filtered nodes included, D counts as a visible parent again.
    EXPECT_EQ(Name(Tree.GetVisibleParent(N("D1"), true)), "D");
    // The relation is strict: a node is not its own parent, any ancestor further up counts, and
    // nil has no parent.
    EXPECT_FALSE(Tree.HasAsParent(N("A3"), N("A3")));
    EXPECT_TRUE(Tree.HasAsParent(N("A3a1"), N("A")));
    EXPECT_FALSE(Tree.HasAsParent(N("A"), N("A3a1")));
    EXPECT_FALSE(Tree.HasAsParent(nullptr, N("A")));
    // The hidden root links to itself; it still has no siblings.
    EXPECT_EQ(Tree.GetNextSibling(Tree.RootNode()), nullptr);
    EXPECT_EQ(Tree.GetPreviousSibling(Tree.RootNode()), nullptr);
    EXPECT_THROW(Tree.GetNextVisibleSibling(Tree.RootNode()), Exception);
    EXPECT_THROW(Tree.GetVisibleParent(nullptr), Exception);
    EXPECT_THROW(Tree.GetTopInvisibleParent(Tree.RootNode()), Exception);
    EXPECT_EQ(Initialised, 0);
}

// The initialising walks over a tree nobody has initialised give the same
// orders as over a realised one, initialising on the way.
TEST_F(VTreeNavigation, InitialisingWalksRealiseTheTreeOnTheWay) {
    // The NoInit walks return the bare links of a fresh tree, so names cannot be read yet and the
    // nodes are compared by address.
    EXPECT_EQ(Tree.GetFirstNoInit(), Tree.RootNode()->FirstChild);
    EXPECT_EQ(Tree.GetNextNoInit(Tree.GetFirstNoInit()), Tree.RootNode()->FirstChild->fNextSibling);
    EXPECT_EQ(Initialised, 0);

    std::vector<std::string> Seen;
    // Name reads the plan of each node returned, so this loop works only because GetFirst and
    // GetNext initialise a node before handing it out.
    for (PVirtualNode Run = Tree.GetFirst(); Run; Run = Tree.GetNext(Run)) Seen.push_back(Name(Run));
    EXPECT_EQ(Seen, TreeOrder);
}

TEST_F(VTreeNavigation, InitialisingWalksInChildrenAboveOrder) {
    ChildrenAbove(true);
    std::vector<std::string> Seen;
    // The first node returned is A1, two levels down. A has to be initialised on the way, although
    // it is returned only after its children.
    for (PVirtualNode Run = Tree.GetFirst(true); Run; Run = Tree.GetNext(Run, true)) Seen.push_back(Name(Run));
    EXPECT_EQ(Seen, AboveOrder);
}

TEST_F(VTreeNavigation, InitialisingVisibleWalkOnAFreshTree) {
    std::vector<std::string> Seen;
    for (PVirtualNode Run = Tree.GetFirstVisible(nullptr, false); Run; Run = Tree.GetNextVisible(Run, false))
        Seen.push_back(Name(Run));
    EXPECT_EQ(Seen, VisibleOrder);
    // Only what was returned or passed is initialised: the collapsed node's
    // children were never needed.
    EXPECT_EQ(Tree.RootNode()->FirstChild->fLastChild->fChildCount, 0u);
}

TEST_F(VTreeNavigation, FilteredWalks) {
    Realise();
    int Asked = 0;
    // The event serves as a probe for which nodes have their check state read. A search without a
    // match must ask for each of the 18 nodes once, and the selection and cut walks before it must
    // not ask at all.
    Tree.OnBeforeGetCheckState = [&](TBaseVirtualTree*, PVirtualNode) { ++Asked; };
    EXPECT_EQ(Tree.GetFirstSelected(), nullptr);
    EXPECT_EQ(Tree.GetFirstCutCopy(), nullptr);
    EXPECT_EQ(Name(Tree.GetFirstChecked(csCheckedNormal)), "nil");
    EXPECT_EQ(Asked, static_cast<int>(TreeOrder.size()));

    // Without multi-select the second selection would replace the first. D1 is selected before
    // A2a, so the checks show that the walk follows tree order and not the order of selection.
    Tree.TreeOptions()->SetSelectionOptions(Tree.TreeOptions()->SelectionOptions() | toMultiSelect);
    Tree.SetSelected(N("D1"), true);
    Tree.SetSelected(N("A2a"), true);
    EXPECT_EQ(Name(Tree.GetFirstSelected()), "A2a");
    EXPECT_EQ(Name(Tree.GetNextSelected(N("A2a"))), "D1");
    EXPECT_EQ(Name(Tree.GetNextSelected(N("D1"))), "nil");
    ChildrenAbove(true);
    // Unlike GetNext, this walk accepts the root as a starting point and searches from the
    // beginning.
    EXPECT_EQ(Name(Tree.GetNextSelected(Tree.RootNode(), true)), "A2a");

    // Written straight into the nodes. The mixed C lies between B2 and E, so the step from B2 to E
    // shows that only the requested state matches, and finding C shows that hidden nodes are
    // searched.
    N("B2")->CheckState = csCheckedNormal;
    N("C")->CheckState = csMixedNormal;
    N("E")->CheckState = csCheckedNormal;
    EXPECT_EQ(Name(Tree.GetFirstChecked()), "B2");
    EXPECT_EQ(Name(Tree.GetNextChecked(N("B2"))), "E");
    EXPECT_EQ(Name(Tree.GetNextChecked(N("B2"), true)), "E");
    EXPECT_EQ(Name(Tree.GetFirstChecked(csMixedNormal)), "C");

    N("B1")->States.Include(vsCutOrCopy);
    // The flag on the node is not enough. The walk gives nil until the tree itself is in a cut or
    // copy state, which the next line sets.
    EXPECT_EQ(Tree.GetFirstCutCopy(), nullptr);
    Tree.DoStateChange({tsCutPending});
    EXPECT_EQ(Name(Tree.GetFirstCutCopy()), "B1");
    EXPECT_EQ(Name(Tree.GetNextCutCopy(N("B1"))), "nil");

    EXPECT_EQ(Name(Tree.GetFirstInitialized()), "A");
    // Cleared by hand, so that the walk has to pass over A and go on to its first child.
    N("A")->States.Exclude(vsInitialized);
    EXPECT_EQ(Name(Tree.GetFirstInitialized()), "A1");
    EXPECT_FALSE(Tree.IsEmpty());
}

// A filtered first node continues in the order the caller asked for.
TEST(VTreeNavigationFiltered, FirstVisibleKeepsTheCallersOrder) {
    TTestTree Tree(nullptr);
    TVTPaintOptions Options = Tree.TreeOptions()->PaintOptions();
    Options.Include(toChildrenAbove);
    Tree.TreeOptions()->SetPaintOptions(Options);
    PVirtualNode P = Tree.AddChild(nullptr);
    PVirtualNode P1 = Tree.AddChild(P);
    PVirtualNode Q = Tree.AddChild(nullptr);
    Tree.SetExpanded(P, true);
    // P is passed over but its expanded content is not, so P1 is first in both orders. With
    // children above, P comes after P1, and the step from P1 must pass over it again to reach Q.
    P->States.Include(vsFiltered);
    EXPECT_EQ(Tree.GetFirstVisible(nullptr, false), P1);
    EXPECT_EQ(Tree.GetFirstVisible(nullptr, true), P1);
    EXPECT_EQ(Tree.GetNextVisible(P1, true), Q);
    EXPECT_TRUE(Tree.IsEmpty() == false);
    Tree.Clear();
    EXPECT_TRUE(Tree.IsEmpty());
    EXPECT_EQ(Tree.GetFirst(), nullptr);
    EXPECT_EQ(Tree.GetFirst(true), nullptr);
    EXPECT_EQ(Tree.GetFirstVisible(), nullptr);
    EXPECT_EQ(Tree.GetLastVisible(), nullptr);
}

// A hidden node hides its whole subtree, also for the last visible node.
TEST(VTreeNavigationFiltered, LastVisibleSkipsHiddenSubtrees) {
    TTestTree Tree(nullptr);
    PVirtualNode A = Tree.AddChild(nullptr);
    PVirtualNode B = Tree.AddChild(nullptr);
    // This child is not hidden itself. It is out of view only because B is, so a search that
    // looked at the child's own state alone would wrongly return it.
    Tree.AddChild(B);
    Tree.SetExpanded(B, true);
    Tree.SetVisible(B, false);
    EXPECT_EQ(Tree.GetLastVisible(), A);
    EXPECT_EQ(Tree.GetLastVisible(nullptr, false), A);
}

// The walks refuse the hidden root and nil where a node is needed, each with
// its own message.
TEST_F(VTreeNavigation, WalksNameTheNodeTheyRefuse) {
    Realise();
    PVirtualNode Root = Tree.RootNode();
    // Each call is wrapped in a std::function, so walks with different parameters fit one table.
    // GetNextVisibleSibling has a more general message than the others.
    const struct {
        const char* Walk;
        std::function<void()> Call;
        const wchar_t* Message;
    } Cases[] = {
        {"GetNext", [&] { Tree.GetNext(Root); }, L"Node must not be the hidden root node."},
        {"GetNextNoInit", [&] { Tree.GetNextNoInit(Root); }, L"Node must not be the hidden root node."},
        {"GetPrevious", [&] { Tree.GetPrevious(Root); }, L"Node must not be the hidden root node."},
        {"GetNextVisible", [&] { Tree.GetNextVisible(Root); }, L"Node must not be the hidden root node."},
        {"GetPreviousVisibleNoInit", [&] { Tree.GetPreviousVisibleNoInit(Root); },
         L"Node must not be the hidden root node."},
        {"GetVisibleParent", [&] { Tree.GetVisibleParent(nullptr); }, L"Node must not be nil."},
        {"GetTopInvisibleParent", [&] { Tree.GetTopInvisibleParent(nullptr); }, L"Node must not be nil."},
        {"GetNextVisibleSibling", [&] { Tree.GetNextVisibleSibling(nullptr); }, L"Invalid parameter."},
    };
    for (const auto& Case : Cases) {
        try {
            Case.Call();
            // Reached only if the call returned normally. An exception of another type is not
            // caught here and fails the test through the framework.
            ADD_FAILURE() << Case.Walk << " accepted the node";
        } catch (const EAssertionFailed& E) {
            EXPECT_EQ(E.Message, Case.Message) << Case.Walk;
        }
    }
    // Nil is refused only by the walks listed above that need a node; these two return nil for it.
    EXPECT_EQ(Tree.GetNext(nullptr), nullptr);
    EXPECT_EQ(Tree.GetPreviousVisible(nullptr), nullptr);
}

TEST_F(VTreeNavigation, SelectConstraintLevelLeavesDisabledNodesOut) {
    Realise();
    // -1 means that the node has no level to compare: it is nil or, as below, disabled. Otherwise
    // it is the plain node level, 3 for A3a1 below A, A3 and A3a, and 0 for B.
    EXPECT_EQ(Tree.GetNodeLevelForSelectConstraint(nullptr), -1);
    EXPECT_EQ(Tree.GetNodeLevelForSelectConstraint(N("A3a1")), 3);
    N("A3a1")->States.Include(vsDisabled);
    EXPECT_EQ(Tree.GetNodeLevelForSelectConstraint(N("A3a1")), -1);
    EXPECT_EQ(Tree.GetNodeLevelForSelectConstraint(N("B")), 0);
}

}  // namespace
