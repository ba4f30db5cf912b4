// The tree from the keyboard: navigation keys with their modifiers and
// options, check boxes, expansion keys, the context-menu key, incremental
// search, sorting and the tree-view queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/Menus.h"
#include "vtree/EditLink.h"
#include "tests/support/Gui.h"
#include "tests/vtree/TestTree.h"

namespace {

// A, with children A1 and A2 (collapsed), then B, C and D: 18 high each.
template <class TTree = TTestTree>
struct TKeyFixtureOf {
    // The window is far taller than the four rows visible while A is collapsed, 4 * 18 = 72
    // pixels, so nothing scrolls until a test adds more nodes.
    TSizedWindowTree<TTree> W{200, 300};
    TTree& Tree = W.Tree;
    // The tree owns these nodes, so the pointers are good only while W lives and until a test
    // deletes the node.
    PVirtualNode A, A1, A2, B, C, D;
    TKeyFixtureOf() {
        Tree.SetDefaultNodeHeight(18);
        A = Tree.AddChild(nullptr);
        A1 = Tree.AddChild(A);
        A2 = Tree.AddChild(A);
        B = Tree.AddChild(nullptr);
        C = Tree.AddChild(nullptr);
        D = Tree.AddChild(nullptr);
        // B is the one node with a check box; C serves the space-bar test as the node without one.
        B->CheckType = ctCheckBox;
    }
    // The key table belongs to the thread, not to the window, so a modifier left down would carry
    // over into the next test.
    ~TKeyFixtureOf() { Release(); }
    // A WM_KEYDOWN message carries no modifiers, so they go into the thread's key table, where the
    // high bit 0x80 marks a key as down. The call replaces all 256 entries, which also lifts every
    // key not named in Shift.
    static void Hold(TShiftState Shift) {
        BYTE State[256] = {};
        if (Shift.Contains(ssShift)) State[VK_SHIFT] = 0x80;
        if (Shift.Contains(ssCtrl)) State[VK_CONTROL] = 0x80;
        SetKeyboardState(State);
    }
    static void Release() {
        BYTE State[256] = {};
        SetKeyboardState(State);
    }
    // SendMessageW returns only after the tree has handled the key, so the modifiers are down for
    // exactly that long. No message loop translates the key: neither WM_CHAR nor WM_KEYUP follows,
    // and a test that needs one sends it itself.
    void Key(WORD Key, TShiftState Shift = {}) {
        Hold(Shift);
        SendMessageW(Tree.Handle(), WM_KEYDOWN, Key, 1);
        Release();
    }
    void Char(wchar_t C) { SendMessageW(Tree.Handle(), WM_CHAR, C, 1); }
    // The selection is cleared after the focus has moved, so whatever the move itself selected is
    // dropped and Node ends up as the only selected node.
    void Focus(PVirtualNode Node) {
        Tree.SetFocusedNode(Node);
        Tree.ClearSelection();
        Tree.SetSelected(Node, true);
    }
    // The result has the order of the tree's own walk and is compared element by element, so
    // expected lists must name their nodes from top to bottom.
    std::vector<PVirtualNode> Selection() {
        std::vector<PVirtualNode> Result;
        for (PVirtualNode Run = Tree.GetFirstSelected(); Run; Run = Tree.GetNextSelected(Run)) Result.push_back(Run);
        return Result;
    }
};

using TKeyFixture = TKeyFixtureOf<>;

// ---- Navigation ----------------------------------------------------------------------------

TEST(VTreeKeyboard, NavigationKeysMoveFocusSelectionAndExpansion) {
    // Start, Focus and Selected are pointers to members because the table exists before any
    // fixture does; each case applies them to the nodes of its own tree.
    struct TCase {
        const char* Name;
        PVirtualNode TKeyFixture::*Start;
        WORD Key;
        TShiftState Shift;
        bool MultiSelect;
        PVirtualNode TKeyFixture::*Focus;
        std::vector<PVirtualNode TKeyFixture::*> Selected;
        bool AExpanded;
    };
    using F = TKeyFixture;
    // A stays collapsed except in the Right case, so the rows are A, B, C, D. All four fit on one
    // page, which is why PgDn from A stops at the last node, D.
    const TCase Cases[] = {
        {"Down moves and selects only the new node", &F::B, VK_DOWN, {}, true, &F::C, {&F::C}, false},
        {"Up from the first node stays", &F::A, VK_UP, {}, true, &F::A, {&F::A}, false},
        {"Shift+Down extends the selection", &F::B, VK_DOWN, {ssShift}, true, &F::C, {&F::B, &F::C}, false},
        {"Shift+Down without multiselect moves", &F::B, VK_DOWN, {ssShift}, false, &F::C, {&F::C}, false},
        {"Shift+End selects the range to the end", &F::B, VK_END, {ssShift}, true, &F::D, {&F::B, &F::C, &F::D},
         false},
        {"End goes to the last node", &F::B, VK_END, {}, true, &F::D, {&F::D}, false},
        {"Home goes to the first node", &F::C, VK_HOME, {}, true, &F::A, {&F::A}, false},
        {"Right expands a collapsed parent", &F::A, VK_RIGHT, {}, true, &F::A, {&F::A}, true},
        {"PgDn goes a page down", &F::A, VK_NEXT, {}, true, &F::D, {&F::D}, false},
        {"Ctrl+Down scrolls but keeps the focus", &F::B, VK_DOWN, {ssCtrl}, true, &F::B, {&F::B}, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new tree for each case keeps focus, selection and options from leaking into the next
        // one. From here to the end of the loop body F is this object and hides the alias F used
        // by the table.
        TKeyFixture F;
        if (Case.MultiSelect)
            F.Tree.TreeOptions()->SetSelectionOptions(F.Tree.TreeOptions()->SelectionOptions() | toMultiSelect);
        // Each case starts with its start node both focused and selected, so a Shift range has B
        // to grow from.
        F.Focus(F.*Case.Start);
        F.Key(Case.Key, Case.Shift);
        EXPECT_EQ(F.Tree.FocusedNode(), F.*Case.Focus);
        std::vector<PVirtualNode> Expected;
        for (auto Member : Case.Selected) Expected.push_back(F.*Member);
        EXPECT_EQ(F.Selection(), Expected);
        EXPECT_EQ(F.Tree.Expanded(F.A), Case.AExpanded);
    }
}

// Three columns of 60 pixels that may take the focus.
template <class TFixture>
void AddColumns(TFixture& F) {
    // Three columns take 180 pixels and fit in the window's 200, so moving between cells needs no
    // sideways scrolling.
    for (int I = 0; I < 3; ++I) {
        TVirtualTreeColumn* Column = F.Tree.Header()->Columns()->Add();
        Column->SetWidth(60);
        Column->SetOptions(Column->Options() | coAllowFocus);
    }
}

// The steps build on each other. Tab takes the focus from B's column 0 to 1, to 2 and on to C's
// column 0, and Shift+Tab brings it back to B's column 2, where the second half begins.
TEST(VTreeKeyboard, GridKeysMoveTheFocusedCell) {
    TKeyFixture F;
    AddColumns(F);
    TCustomVirtualTreeOptions* Options = F.Tree.TreeOptions();
    Options->SetSelectionOptions(Options->SelectionOptions() | toExtendedFocus);
    F.Tree.SetFocusedNode(F.B);
    F.Tree.SetFocusedColumn(0);
    F.Key(VK_TAB);
    EXPECT_EQ(F.Tree.FocusedColumn(), 1);
    F.Key(VK_TAB);
    F.Key(VK_TAB);  // past the last column: the next node's first cell
    EXPECT_EQ(F.Tree.FocusedNode(), F.C);
    EXPECT_EQ(F.Tree.FocusedColumn(), 0);
    F.Key(VK_TAB, {ssShift});
    EXPECT_EQ(F.Tree.FocusedNode(), F.B);
    EXPECT_EQ(F.Tree.FocusedColumn(), 2);

    // Tab moved by cells with the extended focus alone; Left, Home and End are tried as cell keys
    // with the grid extensions on as well. Left goes from column 2 to 1 while the node stays B.
    Options->SetMiscOptions(Options->MiscOptions() | toGridExtensions);
    F.Key(VK_LEFT);
    EXPECT_EQ(F.Tree.FocusedColumn(), 1);
    EXPECT_EQ(F.Tree.FocusedNode(), F.B);
    F.Key(VK_HOME);  // the row's first cell, the node stays
    EXPECT_EQ(F.Tree.FocusedColumn(), 0);
    EXPECT_EQ(F.Tree.FocusedNode(), F.B);
    F.Key(VK_END, {ssCtrl});  // the last node too with Ctrl
    EXPECT_EQ(F.Tree.FocusedColumn(), 2);
    EXPECT_EQ(F.Tree.FocusedNode(), F.D);
}

// B lies between both ends, so a key that did nothing would show. Reading right to left, Home goes
// to the last node and End to the first.
TEST(VTreeKeyboard, HomeAndEndSwapInRightToLeftReadingAndCtrlOnlyScrolls) {
    TKeyFixture F;
    F.Focus(F.B);
    F.Tree.SetBiDiMode(bdRightToLeft);
    F.Key(VK_HOME);
    EXPECT_EQ(F.Tree.FocusedNode(), F.D);
    F.Key(VK_END);
    EXPECT_EQ(F.Tree.FocusedNode(), F.A);
    F.Tree.SetBiDiMode(bdLeftToRight);
    // The focus stands on A, and a plain End would now take it to D, so finding it still on A
    // shows that Ctrl left it alone.
    F.Key(VK_END, {ssCtrl});
    EXPECT_EQ(F.Tree.FocusedNode(), F.A);
}

TEST(VTreeKeyboard, MovingTheFocusScrollsItIntoView) {
    TKeyFixture F;
    // With A collapsed this makes 34 rows, 34 * 18 = 612 pixels, about twice the window's height.
    for (int I = 0; I < 30; ++I) F.Tree.AddChild(nullptr);
    F.Focus(F.A);
    F.Key(VK_END);
    const TRect R = F.Tree.GetDisplayRect(F.Tree.FocusedNode(), NoColumn, false);
    // Scrolling down makes the offset negative. In a client area 300 high, the last row from 594
    // to 612 needs an offset of -312 or lower. The two checks after this one demand that the row
    // is wholly inside, not merely touched.
    EXPECT_LT(F.Tree.OffsetY(), 0);
    EXPECT_LE(R.bottom, F.Tree.ClientHeight());
    EXPECT_GE(R.top, 0);
}

TEST(VTreeKeyboard, EscapeCancelsTheEditAndTabUpEnsuresAFocusedNode) {
    TKeyFixture F;
    // Nothing has the focus yet. Key sends only the key going down, so the release that gives the
    // first node the focus is sent by hand.
    F.Key(VK_TAB);
    SendMessageW(F.Tree.Handle(), WM_KEYUP, VK_TAB, 1);
    EXPECT_EQ(F.Tree.FocusedNode(), F.A);

    // A link that records the cancel; the test holds the last reference.
    class TLink : public TInterfacedObject<IVTEditLink, IID_IVTEditLink> {
    public:
        // Every step of the link answers true, so the edit can open and close without a real
        // editor control.
        bool BeginEdit() override { return true; }
        bool CancelEdit() override {
            Cancelled = true;
            return true;
        }
        bool EndEdit() override { return true; }
        bool PrepareEdit(TBaseVirtualTree*, PVirtualNode, TColumnIndex) override { return true; }
        void ProcessMessage(TMessage&) override {}
        void SetBounds(TRect) override {}
        bool Cancelled = false;
    };
    // The reference taken here is the test's own. It keeps the link alive after the edit has
    // ended, when Cancelled is still to be read, and is given back on the last line.
    TLink* Link = new TLink;
    Link->AddRef();
    F.Tree.TreeOptions()->SetMiscOptions(F.Tree.TreeOptions()->MiscOptions() | toEditable);
    // The tree gets a reference of its own along with the pointer, so letting go of it does not
    // use up the test's.
    F.Tree.OnCreateEditor = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, IVTEditLink*& Result) {
        Link->AddRef();
        Result = Link;
    };
    ASSERT_TRUE(F.Tree.EditNode(F.A, NoColumn));
    F.Key(VK_ESCAPE);
    EXPECT_TRUE(Link->Cancelled);
    EXPECT_FALSE(F.Tree.IsEditing());
    Link->Release();
}

// The walk starts on A2 rather than A1 because the node above A2 is its sibling: landing on A
// proves a step to the parent and not just one row up.
TEST(VTreeKeyboard, LeftCollapsesThenGoesToTheParent) {
    TKeyFixture F;
    F.Tree.SetExpanded(F.A, true);
    F.Focus(F.A2);
    F.Key(VK_LEFT);
    EXPECT_EQ(F.Tree.FocusedNode(), F.A);
    // The same key now meets an expanded node, so it collapses A and leaves the focus where it is.
    F.Key(VK_LEFT);
    EXPECT_FALSE(F.Tree.Expanded(F.A));
    EXPECT_EQ(F.Tree.FocusedNode(), F.A);
    // Backspace goes to the parent too, but never to the hidden root.
    F.Tree.SetExpanded(F.A, true);
    F.Focus(F.A1);
    F.Key(VK_BACK);
    EXPECT_EQ(F.Tree.FocusedNode(), F.A);
    // A is a top-level node whose parent is the hidden root, so the focus has nowhere to go and
    // stays.
    F.Key(VK_BACK);
    EXPECT_EQ(F.Tree.FocusedNode(), F.A);
}

// A is the only node with children. Each key must turn its state over from what the key before
// left, so a key that was ignored fails its own check.
TEST(VTreeKeyboard, NumberPadKeysExpandAndCollapse) {
    TKeyFixture F;
    F.Focus(F.A);
    F.Key(VK_ADD);
    EXPECT_TRUE(F.Tree.Expanded(F.A));
    F.Key(VK_SUBTRACT);
    EXPECT_FALSE(F.Tree.Expanded(F.A));
    F.Key(VK_MULTIPLY);
    EXPECT_TRUE(F.Tree.Expanded(F.A));
    F.Key(VK_DIVIDE);
    EXPECT_FALSE(F.Tree.Expanded(F.A));
    // Ctrl+Shift+"+" expands the whole tree, Ctrl+Shift+"-" collapses it.
    F.Focus(F.D);
    // The focus is on D, which has no children, so A opening shows that the command reached the
    // whole tree and not only the focused node.
    F.Key(VK_ADD, {ssShift, ssCtrl});
    EXPECT_TRUE(F.Tree.Expanded(F.A));
    F.Key(VK_SUBTRACT, {ssShift, ssCtrl});
    EXPECT_FALSE(F.Tree.Expanded(F.A));
}

TEST(VTreeKeyboard, SpaceTogglesTheFocusedCheckBoxAndCtrlASelectsAll) {
    TKeyFixture F;
    // Check boxes take part only with this option; B's check type alone was set by the fixture.
    F.Tree.TreeOptions()->SetMiscOptions(F.Tree.TreeOptions()->MiscOptions() | toCheckSupport);
    F.Focus(F.B);
    F.Key(VK_SPACE);
    EXPECT_EQ(F.Tree.CheckState(F.B), csCheckedNormal);
    F.Key(VK_SPACE);
    EXPECT_EQ(F.Tree.CheckState(F.B), csUncheckedNormal);
    // A node without a check box starts a search with the blank instead.
    F.Focus(F.C);
    F.Key(VK_SPACE);
    // Key sends no WM_CHAR, so the blank itself never arrives and the pending state is all there
    // is to see of the search.
    EXPECT_TRUE(F.Tree.TreeStates().Contains(tsIncrementalSearchPending));

    F.Tree.TreeOptions()->SetSelectionOptions(F.Tree.TreeOptions()->SelectionOptions() | toMultiSelect);
    // There are six nodes, but A1 and A2 lie under the collapsed A, which leaves A, B, C and D.
    F.Key('A', {ssCtrl});
    EXPECT_EQ(F.Tree.SelectedCount(), 4);  // the visible nodes only
}

TEST(VTreeKeyboard, F2StartsAnEditOnlyWithoutModifiers) {
    TKeyFixture F;
    F.Tree.TreeOptions()->SetMiscOptions(F.Tree.TreeOptions()->MiscOptions() | toEditable);
    int Created = 0;
    // The handler supplies no link, so it counts the attempts to start an edit and no editor
    // appears.
    F.Tree.OnCreateEditor = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, IVTEditLink*&) { ++Created; };
    F.Focus(F.B);
    // The modified key comes first, while the count must still be 0; the plain key then shows that
    // the node could be edited all along.
    F.Key(VK_F2, {ssShift});
    EXPECT_EQ(Created, 0);
    F.Key(VK_F2);
    EXPECT_EQ(Created, 1);
}

// A dialog sends this message to learn which keys a control keeps for itself. The answers are
// compared whole, so an extra flag fails the test as much as a missing one.
TEST(VTreeKeyboard, WantsArrowsAndCharactersAndTabsOnlyWhenAsked) {
    TKeyFixture F;
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    F.Tree.SetWantTabs(true);
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
}

// ---- The context-menu key -------------------------------------------------------------------

class TRecordingMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    // A real popup would wait for the user and hold up the test. This one notes the screen
    // position it was given and returns at once.
    void Popup(int32_t X, int32_t Y) override { Shown.push_back({X, Y}); }
    std::vector<TPoint> Shown;
};

// Its nodes' content is 40 pixels wide.
class TWideTree : public TTestTree {
public:
    using TTestTree::TTestTree;
    // The fixed width puts the middle of a node's text 20 pixels from its left edge, whatever font
    // is in use.
    int32_t NodeContentWidth(PVirtualNode, TColumnIndex, TCanvas* = nullptr) override { return 40; }
};

// The key is pressed twice, first without a focused node, where the handler is asked with (-1,
// -1), then with C focused, where it gets the middle of C's text in client coordinates.
TEST(VTreeKeyboard, TheMenuKeyShowsTheMenuAtTheFocusedNodesText) {
    TKeyFixtureOf<TWideTree> F;
    TRecordingMenu Menu(nullptr);
    std::vector<TPoint> Asked;
    F.Tree.OnGetPopupMenu = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, const TPoint& P, bool&,
                                TPopupMenu*& Result) {
        Asked.push_back(P);
        Result = &Menu;
    };
    // Being the control's own menu as well, it would also record a second showing through the
    // ordinary context-menu path.
    F.Tree.SetPopupMenu(&Menu);  // what the control itself would show
    F.Key(VK_APPS);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].x, -1);
    EXPECT_EQ(Asked[0].y, -1);

    F.Focus(F.C);
    F.Key(VK_APPS);
    // The last argument asks for the text's rectangle rather than the whole row, so 40 / 2 = 20 is
    // added to the text's left edge.
    const TRect R = F.Tree.GetDisplayRect(F.C, NoColumn, true);
    ASSERT_EQ(Asked.size(), 2u);
    EXPECT_EQ(Asked[1].x, R.left + 20);
    EXPECT_EQ(Asked[1].y, (R.top + R.bottom) / 2);
    ASSERT_EQ(Menu.Shown.size(), 2u);
    // The handler was asked in client coordinates while the menu opens in screen coordinates, so
    // the point is converted before the two are compared.
    const TPoint Screen = F.Tree.ClientToScreen(Asked[1]);
    EXPECT_EQ(Menu.Shown[1].x, Screen.x);
    EXPECT_EQ(Menu.Shown[1].y, Screen.y);
    EXPECT_EQ(Menu.PopupComponent(), &F.Tree);

    // The context-menu message the key brings next shows nothing more.
    SendMessageW(F.Tree.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(F.Tree.Handle()), MAKELPARAM(-1, -1));
    // The tree still has the state saying that its menu is shown, so the message adds no third
    // entry.
    EXPECT_EQ(Menu.Shown.size(), 2u);
    // Once the right button goes up the tree's own menu is no longer showing.
    F.Tree.DoStateChange({}, {tsPopupMenuShown});
    // With that state cleared, the very same message reaches the control's own menu and the third
    // entry appears.
    SendMessageW(F.Tree.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(F.Tree.Handle()), MAKELPARAM(-1, -1));
    EXPECT_EQ(Menu.Shown.size(), 3u);
}

// ---- Incremental search ------------------------------------------------------------------

struct TSearchFixture {
    TSizedWindowTree<> W{200, 300};
    TTestTree& Tree = W.Tree;
    // A node's index is its place in this list. Three words begin with "a", at 0, 1 and 4, so
    // repeats and wrapping round the end can be told apart.
    std::vector<String> Texts{L"apple", L"avocado", L"banana", L"cherry", L"apricot"};
    std::vector<PVirtualNode> Nodes;
    int Beeps = 0;
    // Member initialisers run before the constructor's body, so this holds the earlier beep by the
    // time the body replaces it.
    std::function<void()> OldBeep = IncrementalSearchSeams().Beep;
    TSearchFixture() {
        // The replacement is shared by all trees and captures this fixture, so it must not outlive
        // it; the destructor puts the old one back.
        IncrementalSearchSeams().Beep = [this] { ++Beeps; };
        for (size_t I = 0; I < Texts.size(); ++I) Nodes.push_back(Tree.AddChild(nullptr));
        Tree.SetIncrementalSearch(isAll);
        // Zero means a match, here that the node's text begins with what was typed: "ap" matches
        // "apricot" but not "avocado". Case counts, and a search text longer than the node's never
        // matches.
        Tree.OnIncrementalSearch = [this](TBaseVirtualTree*, PVirtualNode Node, const String& Text, int32_t& Result) {
            const String& NodeText = Texts[Node->Index()];
            Result = NodeText.compare(0, Text.size(), Text) == 0 ? 0 : 1;
        };
    }
    ~TSearchFixture() { IncrementalSearchSeams().Beep = OldBeep; }
    // A letter's key code is that of its capital, so 'b', 0x62, goes down as 0x42; other
    // characters, such as backspace, have the same value in both messages. The key press makes the
    // search pending and the character then supplies the letter.
    void Type(wchar_t C) {
        SendMessageW(Tree.Handle(), WM_KEYDOWN, C >= L'a' && C <= L'z' ? C - 0x20 : C, 1);
        SendMessageW(Tree.Handle(), WM_CHAR, C, 1);
    }
    // Gives the focused node's place in Texts, or -1 when no node of the list has the focus.
    int Focused() {
        for (size_t I = 0; I < Nodes.size(); ++I)
            if (Nodes[I] == Tree.FocusedNode()) return static_cast<int>(I);
        return -1;
    }
};

TEST(VTreeIncrementalSearch, TypedLettersFindRepeatShortenAndBeep) {
    TSearchFixture S;
    S.Type(L'b');
    EXPECT_EQ(S.Focused(), 2);
    EXPECT_TRUE(S.Tree.Selected(S.Nodes[2]));
    S.Type(L'a');
    EXPECT_EQ(S.Focused(), 2);  // "ba" still
    // A new search starts after the focused node; a repeated first letter
    // goes on to the next node with it, round the end.
    S.Tree.Perform(WM_TIMER, 7, 0);
    // From banana at 2 the search passes cherry and finds apricot at 4.
    S.Type(L'a');
    EXPECT_EQ(S.Focused(), 4);
    // The second "a" is taken as a repeat, not as the text "aa": it moves from 4 round the end to
    // 0. The "v" that follows then makes "av" and finds avocado at 1.
    S.Type(L'a');
    EXPECT_EQ(S.Focused(), 0);
    // "av" then a letter that matches nothing beeps and keeps the focus.
    S.Type(L'v');
    EXPECT_EQ(S.Focused(), 1);
    // The refused "x" is not kept. Otherwise the backspace below would leave "av" and stay on 1;
    // instead it leaves "a" and goes back to apple at 0.
    S.Type(L'x');
    EXPECT_EQ(S.Focused(), 1);
    EXPECT_EQ(S.Beeps, 1);
    // Backspace takes the last letter off and searches backwards.
    S.Type(L'\b');
    EXPECT_EQ(S.Focused(), 0);
    EXPECT_EQ(S.Beeps, 1);
}

TEST(VTreeIncrementalSearch, TheTimerEndsTheSearch) {
    TSearchFixture S;
    // The short timeout keeps the test quick. The timer's message is delivered only while messages
    // are pumped, so the test pumps until the search state is gone.
    S.Tree.SetIncrementalSearchTimeout(20);
    S.Type(L'c');
    EXPECT_EQ(S.Focused(), 3);
    ASSERT_TRUE(PumpUntil([&] { return !S.Tree.TreeStates().Contains(tsIncrementalSearching); }));
    // A new search: "a" finds apricot after cherry; "ca" would find nothing.
    S.Type(L'a');
    EXPECT_EQ(S.Focused(), 4);
    EXPECT_EQ(S.Beeps, 0);
}

TEST(VTreeIncrementalSearch, SwitchedOffIgnoresEveryKey) {
    TSearchFixture S;
    S.Tree.SetIncrementalSearch(isNone);
    S.Type(L'b');
    EXPECT_EQ(S.Tree.FocusedNode(), nullptr);
    // A key that is ignored must not count as a failed search either, so there is no beep.
    EXPECT_EQ(S.Beeps, 0);
}

TEST(VTreeIncrementalSearch, CancelModeEndsTheSearch) {
    TSearchFixture S;
    S.Type(L'b');
    ASSERT_EQ(S.Focused(), 2);
    SendMessageW(S.Tree.Handle(), WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(S.Tree.TreeStates().Contains(tsIncrementalSearching));
    // "c" starts anew instead of looking for "bc".
    S.Type(L'c');
    EXPECT_EQ(S.Focused(), 3);
    // No word begins with "bc", so a search that had gone on would have beeped.
    EXPECT_EQ(S.Beeps, 0);
}

// ---- Sorting ------------------------------------------------------------------------------

TEST(VTreeSorting, ManyEqualKeysKeepTheirOrderInBothDirections) {
    // The keys are below 100, so each is shared by about a thousand nodes and the order among
    // equals is put to a real test.
    constexpr int Count = 100000;
    TTestTree Tree(nullptr);
    // Without automatic sorting the explicit calls below are the only ones that reorder the nodes.
    Tree.TreeOptions()->SetAutoOptions(Tree.TreeOptions()->AutoOptions() - toAutoSort);
    Tree.SetRootNodeCount(Count);
    std::vector<int> Keys(Count);
    std::mt19937 Random(7);
    for (int& Key : Keys) Key = static_cast<int>(Random() % 100);
    // The comparison reads each node's key by the node, wherever it moved.
    std::unordered_map<PVirtualNode, int> NodeKey;
    // The index is read once, before any sorting, because it changes as soon as a node moves; from
    // then on the key is found by the node's address.
    for (PVirtualNode Node = Tree.GetFirstNoInit(); Node; Node = Tree.GetNextNoInit(Node))
        NodeKey[Node] = Keys[Node->Index()];
    Tree.OnCompareNodes = [&](TBaseVirtualTree*, PVirtualNode A, PVirtualNode B, TColumnIndex, int32_t& Result) {
        Result = NodeKey[A] - NodeKey[B];
    };
    // The descending pass starts from what the ascending one left. Its result is not simply that
    // order reversed, since nodes with equal keys must keep their places among each other.
    for (TSortDirection Direction : {sdAscending, sdDescending}) {
        SCOPED_TRACE(Direction == sdAscending ? "ascending" : "descending");
        std::vector<PVirtualNode> Before;
        for (PVirtualNode Node = Tree.GetFirstNoInit(); Node; Node = Tree.GetNextNoInit(Node)) Before.push_back(Node);
        std::vector<PVirtualNode> Expected = Before;
        std::stable_sort(Expected.begin(), Expected.end(), [&](PVirtualNode A, PVirtualNode B) {
            return Direction == sdAscending ? NodeKey[A] < NodeKey[B] : NodeKey[A] > NodeKey[B];
        });
        Tree.Sort(nullptr, NoColumn, Direction, false);
        std::vector<PVirtualNode> After;
        PVirtualNode Previous = nullptr;
        // The list is followed by its raw links: back links, indexes and the root's last child
        // must all agree with the new order, not only the forward chain.
        for (PVirtualNode Node = Tree.RootNode()->FirstChild; Node; Node = Node->fNextSibling) {
            ASSERT_EQ(Node->fPrevSibling, Previous);
            ASSERT_EQ(Node->Index(), After.size());
            After.push_back(Node);
            Previous = Node;
        }
        EXPECT_EQ(Tree.RootNode()->fLastChild, Previous);
        EXPECT_TRUE(After == Expected);
    }
}

// The first half of a list is sorted before the second, then the two are
// merged head by head: the handler sees the comparisons in that order.
TEST(VTreeSorting, ComparisonsComeInTheOrderOfATopDownMerge) {
    TTestTree Tree(nullptr);
    Tree.SetRootNodeCount(5);
    const int Keys[] = {5, 1, 4, 2, 3};
    std::unordered_map<PVirtualNode, int> NodeKey;
    for (PVirtualNode Node = Tree.GetFirstNoInit(); Node; Node = Tree.GetNextNoInit(Node))
        NodeKey[Node] = Keys[Node->Index()];
    std::vector<std::pair<int, int>> Compared;
    Tree.OnCompareNodes = [&](TBaseVirtualTree*, PVirtualNode A, PVirtualNode B, TColumnIndex, int32_t& Result) {
        // The keys are noted in argument order, so a comparison made with its two sides swapped
        // fails too.
        Compared.emplace_back(NodeKey[A], NodeKey[B]);
        Result = NodeKey[A] - NodeKey[B];
    };
    Tree.Sort(nullptr, NoColumn, sdAscending, false);
    // The five split into 5, 1 and 4, 2, 3, and the latter into 4 and 2, 3. After (5, 1) and (2,
    // 3), 4 is merged with 2, 3 by two comparisons, giving 2, 3, 4. Merging 1, 5 with that takes
    // the last four, and once 4 is placed, 5 follows without a comparison.
    const std::vector<std::pair<int, int>> Expected = {{5, 1}, {2, 3}, {4, 2}, {4, 3},
                                                       {1, 2}, {5, 2}, {5, 3}, {5, 4}};
    EXPECT_EQ(Compared, Expected);
    std::vector<int> Order;
    for (PVirtualNode Node = Tree.GetFirstNoInit(); Node; Node = Node->fNextSibling) Order.push_back(NodeKey[Node]);
    EXPECT_EQ(Order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(VTreeSorting, AThrowingComparisonLeavesTheSiblingsInTheirOrder) {
    TTestTree Tree(nullptr);
    Tree.SetRootNodeCount(50);
    std::vector<PVirtualNode> Before;
    for (PVirtualNode Node = Tree.GetFirstNoInit(); Node; Node = Tree.GetNextNoInit(Node)) Before.push_back(Node);
    int Calls = 0;
    // Sorting 50 nodes takes at least 49 comparisons, so the 40th falls in the middle of the sort.
    // The answers before it all ask for A to come after B, so the order would have changed had any
    // partial result been kept.
    Tree.OnCompareNodes = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TColumnIndex, int32_t& Result) {
        if (++Calls == 40) throw Exception(L"compare failed");
        Result = 1;
    };
    EXPECT_THROW(Tree.Sort(nullptr, NoColumn, sdAscending, false), Exception);
    std::vector<PVirtualNode> After;
    // Following the links to their end also shows that no node was lost or left unlinked by the
    // abandoned sort.
    for (PVirtualNode Node = Tree.RootNode()->FirstChild; Node; Node = Node->fNextSibling) After.push_back(Node);
    EXPECT_TRUE(After == Before);
}

TEST(VTreeSorting, AutoSortOrdersInsertedNodesAndExpandedChildren) {
    TTestTree Tree(nullptr);
    std::unordered_map<PVirtualNode, int> Key;
    int Next = 10;
    Tree.OnCompareNodes = [&](TBaseVirtualTree*, PVirtualNode A, PVirtualNode B, TColumnIndex, int32_t& Result) {
        Result = Key[A] - Key[B];
    };
    Tree.Header()->SetSortColumn(NoColumn);
    PVirtualNode Parent = nullptr;
    for (int I = 0; I < 3; ++I) {
        PVirtualNode Node = Tree.AddChild(nullptr);
        // The keys fall from 9 to 7. A comparison made inside AddChild would come before this line
        // and read the map's default 0, which also puts the new node first, so the outcome is the
        // same either way.
        Key[Node] = --Next;
        Parent = Node;
    }
    EXPECT_EQ(Tree.GetFirst(), Parent);  // the last one has the smallest key
    PVirtualNode X = Tree.AddChild(Parent);
    PVirtualNode Y = Tree.AddChild(Parent);
    // Both keys are set only after the two children are in place, in the order X, Y. Y can
    // therefore come first only if expanding the parent sorts its children.
    Key[X] = 2;
    Key[Y] = 1;
    Tree.SetExpanded(Parent, true);
    EXPECT_EQ(Parent->FirstChild, Y);
}

// ---- Tree-view queries -----------------------------------------------------------------------

TEST(VTreeTreeViewMessages, NextItemAnswersEveryRelation) {
    TKeyFixture F;
    // With A open the rows are A, A1, A2, B, C, D, so relations among siblings and relations among
    // rows give different answers.
    F.Tree.SetExpanded(F.A, true);
    F.Focus(F.C);
    // The tree's item handle is the node's own address, so it is cast on the way in and the answer
    // is cast back.
    auto Next = [&](UINT Relation, PVirtualNode Node) {
        return reinterpret_cast<PVirtualNode>(
            SendMessageW(F.Tree.Handle(), TVM_GETNEXTITEM, Relation, reinterpret_cast<LPARAM>(Node)));
    };
    EXPECT_EQ(Next(TVGN_ROOT, nullptr), F.A);
    // Next and previous keep to one level: from A the answer is B, although A1 is the row below
    // it.
    EXPECT_EQ(Next(TVGN_NEXT, F.A), F.B);
    EXPECT_EQ(Next(TVGN_PREVIOUS, F.B), F.A);
    EXPECT_EQ(Next(TVGN_PARENT, F.A1), F.A);
    // The hidden root is not given out as a parent, so a top-level node has none.
    EXPECT_EQ(Next(TVGN_PARENT, F.A), nullptr);
    EXPECT_EQ(Next(TVGN_CHILD, F.A), F.A1);
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE, nullptr), F.A);
    EXPECT_EQ(Next(TVGN_NEXTVISIBLE, F.A), F.A1);
    EXPECT_EQ(Next(TVGN_PREVIOUSVISIBLE, F.B), F.A2);
    EXPECT_EQ(Next(TVGN_CARET, nullptr), F.C);
    EXPECT_EQ(Next(TVGN_LASTVISIBLE, nullptr), F.D);
    // A relation that needs a node gets none here, and the next query uses a relation that does
    // not exist; both are answered with null.
    EXPECT_EQ(Next(TVGN_NEXT, nullptr), nullptr);
    EXPECT_EQ(Next(99, F.A), nullptr);
}

TEST(VTreeTreeViewMessages, ItemAndItemRectAnswerForTheNode) {
    TKeyFixture F;
    F.Tree.SetExpanded(F.A, true);
    // A is now focused, selected and expanded, so the state below has something to report for
    // each.
    F.Focus(F.A);
    TVITEMW Item{};
    Item.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_STATE;
    Item.hItem = reinterpret_cast<HTREEITEM>(F.A);
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&Item)), 1);
    // The answer is the number of children, A1 and A2, not just a yes or no.
    EXPECT_EQ(Item.cChildren, 2);
    EXPECT_EQ(Item.stateMask, 0xFF2Fu);
    // The bits add up to 0x0001 + 0x0002 + 0x0020 = 0x23, all of them inside the mask checked
    // above.
    EXPECT_EQ(Item.state, UINT(0x0001 | TVIS_SELECTED | TVIS_EXPANDED));
    // Without the handle flag nothing is answered or touched.
    TVITEMW Untouched{};
    Untouched.mask = TVIF_CHILDREN;
    Untouched.hItem = reinterpret_cast<HTREEITEM>(F.A);
    Untouched.cChildren = 42;
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&Untouched)), 0);
    EXPECT_EQ(Untouched.cChildren, 42);

    RECT R{};
    // This query passes the item's handle in the first bytes of the rectangle that is to receive
    // the answer. The answer overwrites it, so the node must be written in again before each
    // query.
    auto NameNode = [&R](PVirtualNode Node) { std::memcpy(&R, &Node, sizeof Node); };
    NameNode(F.B);
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&R)), 1);
    const TRect Expected = F.Tree.GetDisplayRect(F.B, NoColumn, false);
    EXPECT_EQ(R.top, Expected.top);
    EXPECT_EQ(R.bottom, Expected.bottom);
    // A hidden node has no place on the screen, so the query fails instead of giving a rectangle.
    F.Tree.SetVisible(F.D, false);
    NameNode(F.D);
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&R)), 0);
}

// Every node's text is "Sunflower".
class TSunflowerTree : public TTestTree {
public:
    using TTestTree::TTestTree;
    void GetTextInfo(PVirtualNode, TColumnIndex, TFont*, TRect&, String& Text) override { Text = L"Sunflower"; }
};

TEST(VTreeTreeViewMessages, ItemTextIsCutToItsBufferAndEndedWithinIt) {
    TKeyFixtureOf<TSunflowerTree> F;
    // The room includes the closing zero: 5 leaves four letters, 1 leaves none, and 12 holds all
    // nine with space to spare.
    for (const auto& [Room, Expected] : std::initializer_list<std::pair<int, const wchar_t*>>{
             {5, L"Sunf"}, {1, L""}, {12, L"Sunflower"}}) {
        SCOPED_TRACE(Room);
        wchar_t Buffer[16];
        std::fill(std::begin(Buffer), std::end(Buffer), L'#');
        TVITEMW Item{};
        Item.mask = TVIF_HANDLE | TVIF_TEXT;
        Item.hItem = reinterpret_cast<HTREEITEM>(F.A);
        Item.pszText = Buffer;
        Item.cchTextMax = Room;
        EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&Item)), 1);
        EXPECT_STREQ(Buffer, Expected);
        // Room is at most 12 and the buffer has 16 places, so this reads the first character after
        // the stated room, still inside the array.
        EXPECT_EQ(Buffer[Room], L'#') << "written beyond the buffer";
    }
}

// A handle that names no node of the tree (a freed node, a made-up
// pointer) is never followed: the queries answer 0 and touch nothing.
TEST(VTreeTreeViewMessages, HandlesThatAreNoLiveNodeAreRefused) {
    TKeyFixtureOf<TSunflowerTree> F;
    PVirtualNode Freed = F.Tree.AddChild(nullptr);
    // No node is added after this, so the freed address cannot come back as a live node and make
    // the query valid.
    F.Tree.DeleteNode(Freed);
    // This one is readable memory of the right type that was never put into the tree, so only a
    // check of membership can tell it from a real node.
    TVirtualNode MadeUp{};
    for (PVirtualNode Stranger : {Freed, &MadeUp}) {
        wchar_t Buffer[16];
        std::fill(std::begin(Buffer), std::end(Buffer), L'#');
        TVITEMW Item{};
        Item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_CHILDREN;
        Item.hItem = reinterpret_cast<HTREEITEM>(Stranger);
        Item.pszText = Buffer;
        Item.cchTextMax = 16;
        Item.cChildren = 42;
        EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&Item)), 0);
        EXPECT_EQ(Item.cChildren, 42);
        EXPECT_EQ(Buffer[0], L'#');
        // These relations start from the node they are given, so answering them would mean reading
        // through the handle.
        for (UINT Relation : {TVGN_NEXT, TVGN_PARENT, TVGN_CHILD, TVGN_NEXTVISIBLE})
            EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETNEXTITEM, Relation, reinterpret_cast<LPARAM>(Stranger)), 0);
        RECT R{};
        std::memcpy(&R, &Stranger, sizeof Stranger);
        EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&R)), 0);
    }
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), 0x0CE3, 0, 0), 1);
}

// Another program's query carries a pointer that the platform does not
// carry over: it is refused, and the memory it names here stays untouched,
// while the same query from the tree's own thread is answered.
TEST(VTreeTreeViewMessages, AnotherProcesssQueryIsRefusedWithoutTouchingItsPointer) {
    TKeyFixtureOf<TSunflowerTree> F;
    wchar_t Buffer[16];
    std::fill(std::begin(Buffer), std::end(Buffer), L'#');
    // The request is complete and could be answered as it stands; only who sends it differs
    // between the two halves of the test.
    TVITEMW Item{};
    Item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_CHILDREN;
    Item.hItem = reinterpret_cast<HTREEITEM>(F.A);
    Item.pszText = Buffer;
    Item.cchTextMax = 16;
    Item.cChildren = 42;

    wchar_t Sender[MAX_PATH];
    const DWORD Length = GetModuleFileNameW(nullptr, Sender, MAX_PATH);
    std::wstring Command(Sender, Length);
    // The name is cut after its last backslash, which leaves the folder of the running test
    // program, where the sender is expected.
    Command = Command.substr(0, Command.rfind(L'\\') + 1) + L"vtree_query_sender.exe";
    wchar_t Arguments[64];
    // Window handle and item address travel as hexadecimal text. At 64 bits each has at most 16
    // digits, so with the two blanks and the closing zero 35 of the 64 places are enough.
    std::swprintf(Arguments, 64, L" %llx %llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(F.Tree.Handle())),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&Item)));
    // The quotes keep a path with blanks in it together as one argument.
    Command = L"\"" + Command + L"\"" + Arguments;
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
    // constant.
    ASSERT_TRUE(CreateProcessW(nullptr, Command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process))
        << "the sender beside the tests";
    CloseHandle(Process.hThread);
    // The sender's message is handled only while this thread pumps messages. A plain wait for the
    // process would leave both sides waiting on each other, so the process is merely polled, with
    // a time-out of 0, between messages.
    const bool Ended = PumpUntil([&] { return WaitForSingleObject(Process.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
    DWORD Answer = 2;
    GetExitCodeProcess(Process.hProcess, &Answer);
    CloseHandle(Process.hProcess);
    // This check comes after the handle is closed, so a sender that ran out of time does not leave
    // it open.
    ASSERT_TRUE(Ended);
    EXPECT_EQ(Answer, 0u) << "2: the tree did not answer";
    EXPECT_EQ(Item.cChildren, 42);
    EXPECT_EQ(Buffer[0], L'#');

    // The same structure at the same address now gets its answer, so the refusal was due to the
    // sender and not to the request.
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&Item)), 1);
    EXPECT_STREQ(Buffer, L"Sunflower");
}

TEST(VTreeTreeViewMessages, TheShownHeaderIsBorderForHitTesting) {
    TKeyFixture F;
    const TPoint Client = F.Tree.ClientToScreen({10, 10});
    // The message takes screen coordinates. The point is 10 - 20 = -10, ten pixels above the
    // client area, and is tried first with the header hidden.
    const LPARAM Point = MAKELPARAM(Client.x, Client.y - 20);
    const LRESULT Before = SendMessageW(F.Tree.Handle(), WM_NCHITTEST, 0, Point);
    F.Tree.Header()->SetOptions(F.Tree.Header()->Options() | hoVisible);
    // Showing the header moves the client area down, so its top is asked for again; the header's
    // middle lies half its height above that.
    const TPoint Shown = F.Tree.ClientToScreen({10, 0});
    const int32_t HeaderMiddle = Shown.y - F.Tree.Header()->Height() / 2;
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), WM_NCHITTEST, 0, MAKELPARAM(Shown.x, HeaderMiddle)), HTBORDER);
    EXPECT_EQ(SendMessageW(F.Tree.Handle(), WM_NCHITTEST, 0, MAKELPARAM(Shown.x, Shown.y + 5)), HTCLIENT);
    // The same kind of spot was no border before the header was shown, so the answer above comes
    // from the header and not from the window's frame.
    EXPECT_NE(Before, HTBORDER);
}

}  // namespace
