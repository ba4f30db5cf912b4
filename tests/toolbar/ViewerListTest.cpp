// A view's viewer list against the changes of its item tree: one viewer per
// item, embedded groups inline, in step with insertions, deletions, moves,
// links and visibility, and the layouts those changes cause.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "toolbar/Item.h"

namespace {

// Counts the layouts the view applies.
class TCountingView : public TTBView {
public:
    using TTBView::TTBView;
    void ApplyContentSize(int32_t, int32_t) override { ++Layouts; }
    int Layouts = 0;
};

enum TKind { Plain, Group, Separator };

// A root with A, a separator S, a group G holding a and b, and C; more
// items are made by name on demand.
class TMenuTree {
public:
    // The members are initialised before this body runs, so the view already watches Root and
    // receives these six additions as changes. G has to be added before a and b, which look it up
    // by name.
    TMenuTree() {
        Add(&Root, L"A");
        Add(&Root, L"S", Separator);
        Add(&Root, L"G", Group);
        Add(Item(L"G"), L"a");
        Add(Item(L"G"), L"b");
        Add(&Root, L"C");
    }

    // Index counts among Parent's own items, not among viewers, and a negative one appends.
    // Inserting at index 3 of the root lands behind G, which is position 5 in the view, because a
    // and b stand in between.
    TTBCustomItem* Add(TTBCustomItem* Parent, const String& Name, TKind Kind = Plain, int32_t Index = -1) {
        TTBCustomItem* New = Make(Name, Kind);
        Parent->Insert(Index < 0 ? Parent->Count() : Index, New);
        return New;
    }
    // The new item has no parent yet; the caller inserts it. It is entered in Names before that,
    // since Viewers() looks items up there. Entries stay when an item is freed, so a freed item's
    // name must not be looked up again.
    TTBCustomItem* Make(const String& Name, TKind Kind) {
        TTBCustomItem* New = Kind == Group       ? new TTBGroupItem(nullptr)
                             : Kind == Separator ? new TTBSeparatorItem(nullptr)
                                                 : new TTBCustomItem(nullptr);
        // Each wide character is cut down to a char, which keeps plain ASCII names intact.
        Names[New] = std::string(Name.begin(), Name.end());
        Items[Name] = New;
        return New;
    }
    TTBCustomItem* Item(const String& Name) { return Items.at(Name); }

    // The viewers in order: one ">" per group level, "~" when not shown.
    std::string Viewers() {
        // Positions are brought up to date first, so that the flags read below belong to the tree
        // as it is now.
        View.ValidatePositions();
        std::string Result;
        for (int32_t I = 0; I < View.ViewerCount(); ++I) {
            const TTBItemViewer* Viewer = View.Viewers(I);
            if (!Result.empty()) Result += ' ';
            // For H nested in G the parts are ">", "~" and "H", giving ">~H"; its child h is one
            // level deeper and gives ">>h". A group is marked "~" because its items are shown in
            // its place.
            Result += std::string(Viewer->GroupLevel(), '>') + (Viewer->Show() ? "" : "~") + Names.at(Viewer->Item());
        }
        return Result;
    }

    // Root is declared before View, which takes its address; members are destroyed in reverse
    // order, so the view goes while its parent item still exists.
    TTBRootItem Root{nullptr};
    std::map<TTBCustomItem*, std::string> Names;
    std::map<String, TTBCustomItem*> Items;
    TCountingView View{nullptr, nullptr, &Root, nullptr, false, false, false};
};

TEST(ViewerList, FollowsScriptedChanges) {
    struct TCase {
        const char* Name;
        std::function<void(TMenuTree&)> Change;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"as built", [](TMenuTree&) {}, "A S ~G >a >b C"},
        {"insert at the front", [](TMenuTree& T) { T.Add(&T.Root, L"X", Plain, 0); }, "X A S ~G >a >b C"},
        {"insert in the middle", [](TMenuTree& T) { T.Add(&T.Root, L"X", Plain, 3); }, "A S ~G >a >b X C"},
        {"insert at the end", [](TMenuTree& T) { T.Add(&T.Root, L"X"); }, "A S ~G >a >b C X"},
        {"insert into a group", [](TMenuTree& T) { T.Add(T.Item(L"G"), L"x", Plain, 1); },
         "A S ~G >a >x >b C"},
        {"insert at a group's end", [](TMenuTree& T) { T.Add(T.Item(L"G"), L"x"); },
         "A S ~G >a >b >x C"},
        {"insert a nested group",
         [](TMenuTree& T) {
             // H gets its child before it enters the tree, so the view learns of both through a
             // single insertion into G.
             TTBCustomItem* H = T.Make(L"H", Group);
             T.Add(H, L"h");
             T.Item(L"G")->Insert(1, H);
         },
         "A S ~G >a >~H >>h >b C"},
        {"insert into a nested group",
         [](TMenuTree& T) {
             // Here H enters the tree empty and is filled afterwards, so h and then i arrive as
             // insertions into a group that is already shown. The inner Add returns H as the
             // parent for h.
             T.Add(T.Add(T.Item(L"G"), L"H", Group), L"h");
             T.Add(T.Item(L"H"), L"i", Plain, 0);
         },
         "A S ~G >a >b >~H >>i >>h C"},
        {"delete an item", [](TMenuTree& T) { T.Root.Remove(T.Item(L"A")); }, "~S ~G >a >b C"},
        {"delete from a group", [](TMenuTree& T) { T.Item(L"G")->Delete(0); }, "A S ~G >b C"},
        {"free a group with a nested one",
         [](TMenuTree& T) {
             T.Add(T.Add(T.Item(L"G"), L"H", Group), L"h");
             // The group is deleted directly and not through its parent. Five viewers have to go
             // with it: those of G, a, b, H and h.
             delete T.Item(L"G");
         },
         "A S C"},
        {"move to the front", [](TMenuTree& T) { T.Root.Move(3, 0); }, "C A S ~G >a >b"},
        {"move a group", [](TMenuTree& T) { T.Root.Move(2, 0); }, "~G >a >b A S C"},
        {"move within a group", [](TMenuTree& T) { T.Item(L"G")->Move(0, 1); }, "A S ~G >b >a C"},
        {"hide an item", [](TMenuTree& T) { T.Item(L"C")->SetVisible(false); }, "A S ~G >a >b ~C"},
        {"hide a grouped item", [](TMenuTree& T) { T.Item(L"b")->SetVisible(false); }, "A S ~G >a >~b C"},
        {"show it again",
         [](TMenuTree& T) {
             T.Item(L"a")->SetVisible(false);
             T.Item(L"a")->SetVisible(true);
         },
         "A S ~G >a >b C"},
        {"link a group to another's subitems",
         [](TMenuTree& T) { T.Add(&T.Root, L"L", Group)->SetLinkSubitems(T.Item(L"G")); },
         "A S ~G >a >b C ~L >a >b"},
        {"insert into a linked group",
         [](TMenuTree& T) {
             // The link is in place before x is added, so one insertion into G has to produce two
             // viewers, one below G and one below L.
             T.Add(&T.Root, L"L", Group)->SetLinkSubitems(T.Item(L"G"));
             T.Add(T.Item(L"G"), L"x");
         },
         "A S ~G >a >b >x C ~L >a >b >x"},
        {"insert into a group shown twice",
         [](TMenuTree& T) {
             TTBCustomItem* H = T.Add(&T.Root, L"H", Group);
             // Remove detaches G without freeing it, which is why it can be added to H in the next
             // line.
             T.Root.Remove(T.Item(L"G"));
             H->Add(T.Item(L"G"));
             T.Add(&T.Root, L"L", Group)->SetLinkSubitems(H);
             // G itself is linked to by nobody; it appears twice because L links to its parent H.
             // The insertion therefore has to be found through the link one level up, and x comes
             // out at level 2 in both places.
             T.Add(T.Item(L"G"), L"x");
         },
         "A S C ~H >~G >>a >>b >>x ~L >~G >>a >>b >>x"},
        {"link the view's parent item", [](TMenuTree& T) { T.Root.SetLinkSubitems(T.Item(L"G")); }, "a b"},
        {"insert into the item the parent links to",
         [](TMenuTree& T) {
             // With the root linked to G, the view lists G's items at level 0 and the root's own
             // items vanish from it.
             T.Root.SetLinkSubitems(T.Item(L"G"));
             T.Add(T.Item(L"G"), L"x", Plain, 0);
         },
         "x a b"},
        {"unlink the view's parent item",
         [](TMenuTree& T) {
             T.Root.SetLinkSubitems(T.Item(L"G"));
             // Clearing the link brings the root's own items back, so the x added next shows up
             // inside the embedded group again, at level 1.
             T.Root.SetLinkSubitems(nullptr);
             T.Add(T.Item(L"G"), L"x");
         },
         "A S ~G >a >b >x C"},
        {"customizing shows groups as items", [](TMenuTree& T) { T.View.SetCustomizing(true); },
         "A S G C"},
    };
    // A fresh tree for each case keeps one change from showing in the next.
    for (const TCase& Case : Cases) {
        TMenuTree Tree;
        Case.Change(Tree);
        EXPECT_EQ(Tree.Viewers(), Case.Expected) << Case.Name;
    }
}

class ViewerListTest : public testing::Test, protected TMenuTree {};

TEST_F(ViewerListTest, ChangesBracketedByTheTreeLayOutOnce) {
    // The layouts caused by building the tree are settled and the counter is reset, so the numbers
    // below belong to this test's own changes.
    View.ValidatePositions();
    View.Layouts = 0;
    Add(&Root, L"X");
    EXPECT_EQ(View.Layouts, 1) << "insert";
    Root.Move(0, 2);
    EXPECT_EQ(View.Layouts, 2) << "move: a deletion and an insertion";
    // With the positions marked stale, any request for a layout would be carried out. The count
    // staying at 2 shows that a new name makes no such request, while the caption after it does.
    View.InvalidatePositions();
    Item(L"X")->SetName(L"Renamed");
    EXPECT_EQ(View.Layouts, 2) << "a new name";
    Item(L"X")->SetCaption(L"Wider");
    EXPECT_EQ(View.Layouts, 3) << "a new caption";
}

TEST_F(ViewerListTest, LooksViewersUp) {
    // The viewers are A, S, G, a, b, C from index 0 on, so a is at 3.
    EXPECT_EQ(View.Find(Item(L"a")), View.Viewers(3));
    EXPECT_EQ(View.IndexOf(View.Viewers(3)), 3);
    EXPECT_EQ(View.Viewers(3)->Index(), 3);
    EXPECT_EQ(View.IndexOf(nullptr), -1);
    TTBCustomItem Stranger(nullptr);
    // An item outside the view's tree raises an error here, whereas IndexOf answers -1 for nil.
    EXPECT_THROW(View.Find(&Stranger), ETBItemError);
    EXPECT_THROW(View.GetViewer(View.ViewerCount()), ETBItemError);
    EXPECT_THROW(View.GetViewer(-1), ETBItemError);
}

TEST_F(ViewerListTest, FreeingTheParentItemEmptiesTheView) {
    auto* Parent = new TTBCustomItem(nullptr);
    Parent->Add(new TTBCustomItem(nullptr));
    TTBView Sub(nullptr, nullptr, Parent, nullptr, false, false, false);
    EXPECT_EQ(Sub.ViewerCount(), 1);
    // Sub outlives its parent item on purpose: it has to drop its viewers and its pointer when the
    // item goes, or the two checks below would read freed memory.
    delete Parent;
    EXPECT_EQ(Sub.ViewerCount(), 0);
    EXPECT_EQ(Sub.ParentItem(), nullptr);
}

TEST_F(ViewerListTest, GroupsDeeperThanTenLevelsGetNoViewers) {
    TTBCustomItem* Parent = Item(L"G");
    // G is at level 0, G2 at level 1 and so on.
    for (int Level = 2; Level <= 12; ++Level)
        Parent = Add(Parent, L"G" + std::to_wstring(Level), Group);
    int32_t Deepest = 0;
    // G is at level 0 and G2 at level 1, so G11 is at level 10 and still has a viewer, while G12
    // would be at level 11 and gets none.
    for (int32_t I = 0; I < View.ViewerCount(); ++I) Deepest = std::max(Deepest, View.Viewers(I)->GroupLevel());
    EXPECT_EQ(Deepest, 10);
}

}  // namespace
