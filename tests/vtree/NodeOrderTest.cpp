// Where structure editing puts nodes: inserting, moving within a tree and
// into another one, and deleting lists, read back as the order of siblings.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/vtree/TestTree.h"

namespace {

// A tree whose nodes carry a letter, so that their order reads as a word:
// "a(bc)d" is a with the children b and c, then d. The letter goes with a
// node that moves into another tree.
class TLetterTree : public TTestTree {
public:
    // Builds the tree Shape describes.
    explicit TLetterTree(const String& Shape) : TTestTree(nullptr) {
        SetNodeDataSize(sizeof(wchar_t));
        OnSaveNode = [](TBaseVirtualTree* Tree, PVirtualNode Node, TStream* Stream) {
            Stream->WriteBuffer(Tree->GetNodeData(Node), sizeof(wchar_t));
        };
        OnLoadNode = [](TBaseVirtualTree* Tree, PVirtualNode Node, TStream* Stream) {
            Stream->ReadBuffer(Tree->GetNodeData(Node), sizeof(wchar_t));
        };
        std::vector<PVirtualNode> Parents{nullptr};
        PVirtualNode Last = nullptr;
        for (wchar_t C : Shape) {
            if (C == L'(') {
                Parents.push_back(Last);
            } else if (C == L')') {
                Parents.pop_back();
            } else {
                Last = AddChild(Parents.back());
                SetLetter(Last, C);
            }
        }
    }

    wchar_t Letter(PVirtualNode Node) { return *static_cast<wchar_t*>(GetNodeData(Node)); }
    void SetLetter(PVirtualNode Node, wchar_t C) { *static_cast<wchar_t*>(GetNodeData(Node)) = C; }

    // The node with letter C; '^' is the hidden root.
    PVirtualNode Find(wchar_t C) {
        if (C == L'^') return RootNode();
        for (PVirtualNode Run = GetFirstNoInit(); Run; Run = GetNextNoInit(Run))
            if (Letter(Run) == C) return Run;
        return nullptr;
    }

    // The word of the whole tree. A node whose index or backward link does not
    // match its place shows its index after a '#'.
    String Shape(PVirtualNode Parent = nullptr) {
        if (!Parent) Parent = RootNode();
        String Result;
        uint32_t Position = 0;
        PVirtualNode Previous = nullptr;
        for (PVirtualNode Child = Parent->FirstChild; Child; Child = Child->fNextSibling, ++Position) {
            Result += Letter(Child);
            if (Child->Index() != Position || Child->fPrevSibling != Previous || Child->fParent != Parent)
                Result += L"#" + std::to_wstring(Child->Index());
            if (Child->FirstChild) Result += L"(" + Shape(Child) + L")";
            Previous = Child;
        }
        if (Parent->fLastChild != Previous || Parent->fChildCount != Position) Result += L"#last";
        return Result;
    }
};

PVirtualNode NodeOrNil(TLetterTree& Tree, wchar_t C) { return C ? Tree.Find(C) : nullptr; }

std::string Narrow(const String& S) { return std::string(S.begin(), S.end()); }

const char* ModeName(TVTNodeAttachMode Mode) {
    static const char* const Names[] = {"amNoWhere", "amInsertBefore", "amInsertAfter", "amAddChildFirst",
                                        "amAddChildLast"};
    return Names[Mode];
}

// ---- Inserting ---------------------------------------------------------------------

TEST(VTreeNodeOrder, InsertingPlacesTheNewNodeByMode) {
    // Destination 0 is nil (the root), '^' the root given as a node.
    const struct {
        wchar_t Destination;
        TVTNodeAttachMode Mode;
        const wchar_t* Expected;
    } Cases[] = {
        {0, amInsertBefore, L"xab(y)c"},    {0, amInsertAfter, L"ab(y)cx"},      {0, amAddChildFirst, L"xab(y)c"},
        {0, amAddChildLast, L"ab(y)cx"},    {L'^', amInsertBefore, L"xab(y)c"},  {L'^', amInsertAfter, L"ab(y)cx"},
        {L'a', amInsertBefore, L"xab(y)c"}, {L'b', amInsertBefore, L"axb(y)c"},  {L'b', amInsertAfter, L"ab(y)xc"},
        {L'c', amInsertAfter, L"ab(y)cx"},  {L'b', amAddChildFirst, L"ab(xy)c"}, {L'b', amAddChildLast, L"ab(yx)c"},
        {L'y', amInsertBefore, L"ab(xy)c"}, {L'y', amInsertAfter, L"ab(yx)c"},   {L'c', amAddChildLast, L"ab(y)c(x)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "at " << char(Case.Destination) << ", " << ModeName(Case.Mode));
        TLetterTree Tree(L"ab(y)c");
        PVirtualNode Node = Tree.InsertNode(NodeOrNil(Tree, Case.Destination), Case.Mode);
        ASSERT_NE(Node, nullptr);
        Tree.SetLetter(Node, L'x');
        EXPECT_EQ(Narrow(Tree.Shape()), Narrow(Case.Expected));
    }
    TLetterTree Tree(L"ab(y)c");
    EXPECT_EQ(Tree.InsertNode(Tree.Find(L'b'), amNoWhere), nullptr);
    EXPECT_EQ(Narrow(Tree.Shape()), "ab(y)c");
}

// ---- Moving ---------------------------------------------------------------------------

struct TMoveCase {
    wchar_t Source, Target;  // Target 0 is nil, '^' the root
    TVTNodeAttachMode Mode;
    bool ChildrenOnly;
    const wchar_t* Expected;
};

std::string Describe(const TMoveCase& Case) {
    return std::string(1, char(Case.Source)) + " to " + std::string(1, char(Case.Target ? Case.Target : '0')) + ", " +
           ModeName(Case.Mode) + (Case.ChildrenOnly ? ", children only" : "");
}

TEST(VTreeNodeOrder, MovingWithinATreeKeepsOrReversesTheChildrenByMode) {
    const TMoveCase Cases[] = {
        {L'a', L'd', amInsertAfter, false, L"d(e)a(bc)f"},   {L'f', L'a', amInsertBefore, false, L"fa(bc)d(e)"},
        {L'd', 0, amAddChildLast, false, L"d(e)a(bc)f"},  // nil means the root's first place
        {L'c', L'^', amInsertBefore, false, L"ca(b)d(e)f"},  {L'c', L'^', amInsertAfter, false, L"a(b)d(e)fc"},
        {L'b', L'd', amAddChildFirst, false, L"a(c)d(be)f"}, {L'b', L'd', amAddChildLast, false, L"a(c)d(eb)f"},
        {L'b', L'c', amInsertAfter, false, L"a(cb)d(e)f"},   {L'a', L'd', amAddChildFirst, true, L"ad(bce)f"},
        {L'a', L'd', amAddChildLast, true, L"ad(ebc)f"},     {L'a', L'd', amInsertBefore, true, L"abcd(e)f"},
        {L'a', L'd', amInsertAfter, true, L"ad(e)cbf"},      {L'a', L'a', amInsertAfter, true, L"acbd(e)f"},
        {L'a', L'a', amInsertBefore, true, L"bcad(e)f"},
    };
    for (const TMoveCase& Case : Cases) {
        SCOPED_TRACE(Describe(Case));
        TLetterTree Tree(L"a(bc)d(e)f");
        Tree.MoveTo(Tree.Find(Case.Source), NodeOrNil(Tree, Case.Target), Case.Mode, Case.ChildrenOnly);
        EXPECT_EQ(Narrow(Tree.Shape()), Narrow(Case.Expected));
        EXPECT_EQ(Tree.TotalCount(), 6u);
    }
}

TEST(VTreeNodeOrder, MovingIntoAnotherTreeConnectsTheCopiesInStreamOrder) {
    const struct {
        TMoveCase Move;
        const wchar_t* SourceLeft;
    } Cases[] = {
        {{L'a', L'y', amInsertAfter, false, L"xy(z)a(bc)"}, L"d"},
        {{L'a', L'y', amInsertBefore, false, L"xa(bc)y(z)"}, L"d"},
        {{L'a', L'y', amAddChildFirst, false, L"xy(a(bc)z)"}, L"d"},
        {{L'a', L'y', amAddChildLast, false, L"xy(za(bc))"}, L"d"},
        {{L'a', L'^', amInsertBefore, false, L"a(bc)xy(z)"}, L"d"},
        {{L'a', L'^', amInsertAfter, false, L"xy(z)a(bc)"}, L"d"},
        {{L'a', L'y', amAddChildLast, true, L"xy(zbc)"}, L"ad"},
        {{L'a', L'y', amInsertBefore, true, L"xbcy(z)"}, L"ad"},
        {{L'a', L'y', amAddChildFirst, true, L"xy(cbz)"}, L"ad"},
        {{L'a', L'y', amInsertAfter, true, L"xy(z)cb"}, L"ad"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Describe(Case.Move));
        TLetterTree Source(L"a(bc)d"), Target(L"xy(z)");
        Source.MoveTo(Source.Find(Case.Move.Source), Target.Find(Case.Move.Target), Case.Move.Mode,
                      Case.Move.ChildrenOnly);
        EXPECT_EQ(Narrow(Target.Shape()), Narrow(Case.Move.Expected));
        EXPECT_EQ(Narrow(Source.Shape()), Narrow(Case.SourceLeft));
    }
}

using TReports = std::vector<std::pair<PVirtualNode, TChangeReason>>;

// A move that is not allowed changes nothing and tells nobody; one that the
// application refuses still reports the source.
TEST(VTreeNodeOrder, RefusedMovesLeaveTheTreeAsItWas) {
    const struct {
        const char* Name;
        wchar_t Source, Target;
        TVTNodeAttachMode Mode;
        bool ChildrenOnly, ReadOnly, HandlerRefuses;
    } Cases[] = {
        {"onto itself", L'a', L'a', amAddChildLast, false, false, false},
        {"whole node next to itself", L'a', L'a', amInsertAfter, false, false, false},
        {"nowhere", L'a', L'd', amNoWhere, false, false, false},
        {"the root", L'^', L'd', amInsertAfter, false, false, false},
        {"read-only tree", L'a', L'd', amInsertAfter, false, true, false},
        {"refused by the handler", L'a', L'd', amInsertAfter, false, false, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLetterTree Tree(L"a(bc)d(e)f");
        TReports Reports;
        Tree.OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode Node, TChangeReason Reason) {
            Reports.push_back({Node, Reason});
        };
        int Moving = 0;
        Tree.OnNodeMoving = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, bool& Allowed) {
            ++Moving;
            Allowed = !Case.HandlerRefuses;
        };
        if (Case.ReadOnly) Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toReadOnly);
        PVirtualNode Source = Tree.Find(Case.Source);
        Tree.MoveTo(Source, Tree.Find(Case.Target), Case.Mode, Case.ChildrenOnly);
        EXPECT_EQ(Narrow(Tree.Shape()), "a(bc)d(e)f");
        EXPECT_EQ(Reports, (Case.HandlerRefuses ? TReports{{Source, crNodeMoved}} : TReports{}));
        EXPECT_EQ(Moving, Case.HandlerRefuses ? 1 : 0);
    }
}

// ---- Deleting lists -------------------------------------------------------------------

TEST(VTreeNodeOrder, DeletingAListRenumbersWhatRemains) {
    const struct {
        const wchar_t* Deleted;  // in tree order
        const wchar_t* Expected;
    } Cases[] = {
        {L"bd", L"acg"}, {L"aeg", L"bcd(f)"}, {L"cf", L"abd(e)g"}, {L"abcdg", L""}, {L"ef", L"abcdg"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Narrow(Case.Deleted));
        TLetterTree Tree(L"abcd(ef)g");
        TNodeArray Nodes;
        for (const wchar_t* C = Case.Deleted; *C; ++C) Nodes.push_back(Tree.Find(*C));
        Tree.DeleteNodes(Nodes);
        EXPECT_EQ(Narrow(Tree.Shape()), Narrow(Case.Expected));
    }
}

// A handler of OnFreeNode reads the index of the node being freed, before or
// after that of the list's last node (which renumbers the list past the
// freed node's stale index): the freed node answers the place it was taken
// from, and the last node its own.
TEST(VTreeNodeOrder, AFreedNodeAnswersWhereItWas) {
    for (const bool FreedFirst : {true, false}) {
        SCOPED_TRACE(FreedFirst ? "freed node first" : "last node first");
        TTestTree Tree(nullptr);
        Tree.SetRootNodeCount(10);
        std::vector<PVirtualNode> Places;
        for (PVirtualNode Run = Tree.GetFirstNoInit(); Run; Run = Run->fNextSibling) {
            Tree.GetNodeData(Run);  // so that OnFreeNode fires for it
            Places.push_back(Run);
        }
        for (PVirtualNode Node : Places) Node->Index();
        Tree.DeleteNode(Places[2]);  // the indexes after it are stale now
        std::vector<uint32_t> Read;
        Tree.OnFreeNode = [&](TBaseVirtualTree*, PVirtualNode Node) {
            if (FreedFirst) Read.push_back(Node->Index());
            Read.push_back(Places.back()->Index());
            if (!FreedFirst) Read.push_back(Node->Index());
        };
        Tree.DeleteNode(Places[5]);  // at place 4 since the first delete
        Tree.OnFreeNode = nullptr;
        EXPECT_EQ(Read, FreedFirst ? (std::vector<uint32_t>{4, 7}) : (std::vector<uint32_t>{7, 4}));
        EXPECT_EQ(Places[6]->Index(), 4u);
    }
}

// ---- Indexes read between edits -------------------------------------------------------

// Edits of one long sibling list (inserting before, after and at either end,
// deleting, moving a node elsewhere in the list), with some indexes read after
// each edit in no particular order, the list's first nodes or a run of
// neighbours in order: every index read is the node's place, and so are all
// of them at the end.
TEST(VTreeNodeOrder, IndexesReadBetweenEditsAreThePlaces) {
    for (uint32_t Seed = 1; Seed <= 6; ++Seed) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed);
        std::mt19937 Random(Seed);
        const auto Roll = [&Random](size_t Sides) {
            return std::uniform_int_distribution<size_t>(0, Sides - 1)(Random);
        };
        TTestTree Tree(nullptr);
        Tree.SetRootNodeCount(300);
        std::vector<PVirtualNode> Places;
        for (PVirtualNode Run = Tree.GetFirstNoInit(); Run; Run = Run->fNextSibling) Places.push_back(Run);
        const auto At = [&Places](size_t Place) { return Places.begin() + static_cast<ptrdiff_t>(Place); };
        for (int Step = 0; Step < 600 && !HasFailure(); ++Step) {
            const size_t Place = Roll(Places.size());
            PVirtualNode Node = Places[Place];
            switch (Roll(6)) {
            case 0:
                Places.insert(At(Place), Tree.InsertNode(Node, amInsertBefore));
                break;
            case 1:
                Places.insert(At(Place + 1), Tree.InsertNode(Node, amInsertAfter));
                break;
            case 2:
                Places.insert(Places.begin(), Tree.InsertNode(nullptr, amAddChildFirst));
                break;
            case 3:
                Places.push_back(Tree.AddChild(nullptr));
                break;
            case 4:
                if (Places.size() > 1) {
                    Tree.DeleteNode(Node);
                    Places.erase(At(Place));
                }
                break;
            default: {
                Places.erase(At(Place));
                const size_t Target = Roll(Places.size());
                Tree.MoveTo(Node, Places[Target], amInsertBefore, false);
                Places.insert(At(Target), Node);
                break;
            }
            }
            const size_t First = Roll(4) == 0 ? 0 : Roll(Places.size());
            for (size_t Read = First, Reads = 1 + Roll(12); Reads && Read < Places.size(); --Reads, ++Read)
                ASSERT_EQ(Places[Read]->Index(), Read) << "step " << Step;
            const size_t Anywhere = Roll(Places.size());
            ASSERT_EQ(Places[Anywhere]->Index(), Anywhere) << "step " << Step;
        }
        for (size_t Place = Places.size(); Place-- > 0;) EXPECT_EQ(Places[Place]->Index(), Place);
        EXPECT_EQ(Tree.RootNodeCount(), Places.size());
    }
}

}  // namespace
