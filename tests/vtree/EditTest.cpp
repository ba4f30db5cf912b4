// In-place editing of a string tree in a real window: the edit box typed
// into with messages, the keys that end, cancel and move the edit, the
// placement of the editor and the life of the edit link.
#include <gtest/gtest.h>

#include <vector>

#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "vtree/EditLink.h"
#include "vtree/Header.h"
#include "vtree/StringTree.h"

namespace {

// Runs the tree's in-place editor through window messages and checks what is stored, whether the
// edit goes on and where the editor lies. TEditFixture ties the tree to Texts: OnGetText reads
// from it, and OnNewText writes back to it and logs a TNewText, so a test sees both the value and
// the call that stored it. Tests start an edit with EditNode, feed it through Type and Key, then
// look at IsEditing, NewTexts and Edited. Where the edit box itself is not the subject,
// OnCreateEditor hands out a TRecordingLink, whose answers the test sets and whose lifetime it
// counts.
struct TNewText {
    PVirtualNode Node;
    TColumnIndex Column;
    String Text;
};

// A shown form with an editable string tree of three nodes ("one", "two",
// "three") and a second control that can take the focus.
struct TEditFixture {
    // Declared before Tree and Other, so it is destroyed after them: both have the form as their
    // parent.
    TForm Form{nullptr};
    TVirtualStringTree Tree{nullptr};
    TCustomEdit Other{nullptr};
    // Indexed by Node->Index(), so it needs an entry for each root node; a test that replaces the
    // list must again give three.
    std::vector<String> Texts{L"one", L"two", L"three"};
    std::vector<TNewText> NewTexts;
    // Counts OnEdited calls. It rises for a cancelled edit too, so it tells that an edit ended,
    // not that a text was stored.
    int Edited = 0;
    PVirtualNode Nodes[3];

    TEditFixture() {
        Form.SetBounds(100, 100, 400, 300);
        Tree.SetParent(&Form);
        Tree.SetBounds(0, 0, 300, 200);
        Other.SetParent(&Form);
        Other.SetBounds(0, 220, 100, 24);
        Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toEditable);
        Tree.SetDefaultNodeHeight(20);
        Tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex, TVSTTextType, String& Text) {
            Text = Texts[Node->Index()];
        };
        Tree.OnNewText = [this](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column, const String& Text) {
            NewTexts.push_back({Node, Column, Text});
            // The tree takes its texts from OnGetText, so without this line the cell would go on
            // showing the old text after an edit.
            Texts[Node->Index()] = Text;
        };
        Tree.OnEdited = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex) { ++Edited; };
        Tree.SetRootNodeCount(3);
        Nodes[0] = Tree.GetFirst();
        Nodes[1] = Tree.GetNext(Nodes[0]);
        Nodes[2] = Tree.GetNext(Nodes[1]);
        Form.SetVisible(true);
        SetForegroundWindow(Form.Handle());
    }

    // The running edit box (the newest one: an ended one waits for its release).
    TVTEdit* Editor() {
        // An ended editor can still be a child of the tree while the next one runs, hence the
        // search from the last control back and the test for visibility.
        for (int I = Tree.ControlCount() - 1; I >= 0; --I)
            if (auto* Edit = dynamic_cast<TVTEdit*>(Tree.Controls(I)); Edit && Edit->Visible()) return Edit;
        // Type and Key use the result unchecked, so they may only be called while an edit box is
        // showing.
        return nullptr;
    }
    int EditorCount() {
        int Count = 0;
        // Unlike Editor(), this also counts hidden edit boxes, which lets a test wait until an
        // ended one is really gone.
        for (int I = 0; I < Tree.ControlCount(); ++I) Count += dynamic_cast<TVTEdit*>(Tree.Controls(I)) != nullptr;
        return Count;
    }
    void Type(const String& Text) {
        // SendMessageW returns after the character is handled, so text and width can be checked at
        // once. The first character replaces the selected cell text, which turns "two" into "deux"
        // and not "twodeux". An empty string sends nothing and leaves the cell text unchanged.
        for (Char C : Text) SendMessageW(Editor()->Handle(), WM_CHAR, C, 1);
    }
    void Key(WORD Key, TShiftState Shift = {}) {
        BYTE State[256] = {};
        // WM_KEYDOWN does not carry the state of Shift or Ctrl, so it is put into the thread's key
        // table first; 0x80 is the bit that marks a key as down.
        if (Shift.Contains(ssShift)) State[VK_SHIFT] = 0x80;
        if (Shift.Contains(ssCtrl)) State[VK_CONTROL] = 0x80;
        SetKeyboardState(State);
        // The key is handled before this call returns, so the edit may have ended or moved to
        // another cell by then. A pointer taken from Editor() earlier may belong to the ended box;
        // ask for it again.
        SendMessageW(Editor()->Handle(), WM_KEYDOWN, Key, 1);
        const BYTE Released[256] = {};
        // Without the reset a Shift or Ctrl set above would stay down for whatever the thread
        // handles next. The cast is only there because the function takes a non-const pointer.
        SetKeyboardState(const_cast<BYTE*>(Released));
    }
};

// ---- Ending and cancelling ------------------------------------------------------------------

TEST(VTreeEditing, TheEditorShowsTheCellTextFocusedAndSelected) {
    TEditFixture F;
    ASSERT_TRUE(F.Tree.EditNode(F.Nodes[1], NoColumn));
    EXPECT_TRUE(F.Tree.IsEditing());
    TVTEdit* Editor = F.Editor();
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->Text(), L"two");
    EXPECT_EQ(GetFocus(), Editor->Handle());
    DWORD Start = 0, End = 0;
    // EM_GETSEL writes the first selected position and the one after the last; for the three
    // letters of "two" a full selection is 0 to 3.
    SendMessageW(Editor->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    EXPECT_EQ(Start, 0u);
    EXPECT_EQ(End, 3u);
}

TEST(VTreeEditing, KeysEndOrCancelTheEdit) {
    struct TCase {
        const char* Name;
        String Typed;
        WORD Key;
        // The texts OnNewText must report, in order; an empty list means that it must not be
        // called at all.
        std::vector<String> NewTexts;
    };
    const TCase Cases[] = {
        {"Return stores the typed text", L"deux", VK_RETURN, {L"deux"}},
        {"Return without a change stores nothing", L"", VK_RETURN, {}},
        {"Escape discards the typed text", L"deux", VK_ESCAPE, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TEditFixture F;
        ASSERT_TRUE(F.Tree.EditNode(F.Nodes[1], NoColumn));
        F.Type(Case.Typed);
        F.Key(Case.Key);
        EXPECT_FALSE(F.Tree.IsEditing());
        // Holds for Escape as well: cancelling raises OnEdited once, just as storing does.
        EXPECT_EQ(F.Edited, 1);
        std::vector<String> Stored;
        for (const TNewText& New : F.NewTexts) {
            EXPECT_EQ(New.Node, F.Nodes[1]);
            EXPECT_EQ(New.Column, NoColumn);
            Stored.push_back(New.Text);
        }
        EXPECT_EQ(Stored, Case.NewTexts);
        EXPECT_EQ(GetFocus(), F.Tree.Handle());
        // The ended editor frees itself once its release message arrives.
        EXPECT_TRUE(PumpUntil([&] { return F.EditorCount() == 0; }));
    }
}

TEST(VTreeEditing, ReturnEndsAMultiLineEditOnlyWithCtrl) {
    for (bool Ctrl : {false, true}) {
        SCOPED_TRACE(Ctrl ? "Ctrl+Return" : "Return");
        TEditFixture F;
        // Set before EditNode, because the edit box is created for the node as it is at that
        // moment.
        F.Nodes[0]->States.Include(vsMultiline);
        ASSERT_TRUE(F.Tree.EditNode(F.Nodes[0], NoColumn));
        EXPECT_NE(GetWindowLongW(F.Editor()->Handle(), GWL_STYLE) & WS_VSCROLL, 0) << "it scrolls vertically";
        F.Type(L"x");
        F.Key(VK_RETURN, Ctrl ? TShiftState{ssCtrl} : TShiftState{});
        EXPECT_EQ(F.Tree.IsEditing(), !Ctrl);
        EXPECT_EQ(F.NewTexts.size(), Ctrl ? 1u : 0u);
        // After plain Return the edit is still running and is closed here; after Ctrl+Return there
        // is none left to cancel.
        F.Tree.CancelEditNode();
    }
}

TEST(VTreeEditing, LosingTheFocusStoresOnlyWithAutoAccept) {
    for (bool AutoAccept : {true, false}) {
        SCOPED_TRACE(AutoAccept ? "auto accept" : "no auto accept");
        TEditFixture F;
        const TVTStringOptions Options = F.Tree.TreeOptions()->StringOptions();
        // The option is set or removed explicitly, so neither case depends on the tree's default.
        F.Tree.TreeOptions()->SetStringOptions(AutoAccept ? Options | toAutoAcceptEditChange
                                                          : Options - toAutoAcceptEditChange);
        ASSERT_TRUE(F.Tree.EditNode(F.Nodes[0], NoColumn));
        F.Type(L"uno");
        F.Other.SetFocus();
        // The edit ends either way; the option only decides whether "uno" is stored or dropped.
        EXPECT_FALSE(F.Tree.IsEditing());
        EXPECT_EQ(F.NewTexts.size(), AutoAccept ? 1u : 0u);
        EXPECT_EQ(F.Texts[0], AutoAccept ? L"uno" : L"one");
    }
}

// ---- Moving on to the next cell -------------------------------------------------------------

TEST(VTreeEditing, TabAndReturnMoveTheEdit) {
    struct TCase {
        const char* Name;
        TVTEditOptions EditOptions;
        int From;
        WORD Key;
        TShiftState Shift;
        int EditedNext;  // -1: no edit runs afterwards
    };
    const TCase Cases[] = {
        {"Tab goes to the next node", toDefaultEdit, 0, VK_TAB, {}, 1},
        {"Shift+Tab goes back", toDefaultEdit, 1, VK_TAB, {ssShift}, 0},
        {"Tab on the last node only ends", toDefaultEdit, 2, VK_TAB, {}, -1},
        {"Return by default only ends", toDefaultEdit, 0, VK_RETURN, {}, -1},
        {"Return edits downwards", toVerticalEdit, 0, VK_RETURN, {}, 1},
        {"Return on the last node only ends", toVerticalEdit, 2, VK_RETURN, {}, -1},
        {"Return without an editable column to the right only ends", toHorizontalEdit, 0, VK_RETURN, {}, -1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TEditFixture F;
        F.Tree.TreeOptions()->SetEditOptions(Case.EditOptions);
        ASSERT_TRUE(F.Tree.EditNode(F.Nodes[Case.From], NoColumn));
        F.Type(L"x");
        F.Key(Case.Key, Case.Shift);
        // The text of the node being left is stored once in every case, whether the edit moves on
        // or just ends.
        ASSERT_EQ(F.NewTexts.size(), 1u);
        EXPECT_EQ(F.NewTexts[0].Node, F.Nodes[Case.From]);
        EXPECT_EQ(F.Tree.IsEditing(), Case.EditedNext >= 0);
        // Also keeps -1 from being used as an index into Nodes and Texts below.
        if (Case.EditedNext < 0) continue;
        EXPECT_EQ(F.Tree.FocusedNode(), F.Nodes[Case.EditedNext]);
        ASSERT_NE(F.Editor(), nullptr);
        EXPECT_EQ(F.Editor()->Text(), F.Texts[Case.EditedNext]);
    }
}

TEST(VTreeEditing, ReturnEditsTheNextEditableColumnToTheRight) {
    TEditFixture F;
    for (int I = 0; I < 3; ++I) {
        TVirtualTreeColumn* Column = F.Tree.Header()->Columns()->Add();
        Column->SetWidth(90);
        // Taking coEditable from the middle column makes Return skip a column, so the edit started
        // in column 0 has to land in column 2.
        if (I == 1) Column->SetOptions(Column->Options() - coEditable);
    }
    F.Tree.Header()->SetOptions(F.Tree.Header()->Options() | hoVisible);
    F.Tree.TreeOptions()->SetEditOptions(toHorizontalEdit);
    ASSERT_TRUE(F.Tree.EditNode(F.Nodes[0], 0));
    F.Type(L"x");
    F.Key(VK_RETURN);
    ASSERT_EQ(F.NewTexts.size(), 1u);
    EXPECT_EQ(F.NewTexts[0].Column, 0);
    EXPECT_TRUE(F.Tree.IsEditing());
    EXPECT_EQ(F.Tree.FocusedColumn(), 2);  // column 1 is not editable
}

// ---- Starting --------------------------------------------------------------------------------

TEST(VTreeEditing, EditNodeRefusesWhatMayNotBeEdited) {
    TEditFixture F;
    // Focus is put on a node other than the one to be edited, so that a refused EditNode that
    // moved it would show.
    F.Tree.SetFocusedNode(F.Nodes[0]);
    F.Tree.TreeOptions()->SetMiscOptions(F.Tree.TreeOptions()->MiscOptions() | toReadOnly);
    EXPECT_FALSE(F.Tree.EditNode(F.Nodes[1], NoColumn));
    EXPECT_EQ(F.Tree.FocusedNode(), F.Nodes[0]) << "a read-only tree keeps its focus";
    F.Tree.TreeOptions()->SetMiscOptions(F.Tree.TreeOptions()->MiscOptions() - toReadOnly);

    EXPECT_THROW(F.Tree.EditNode(F.Nodes[1], 0), EAssertionFailed) << "no column 0 without columns";
    EXPECT_THROW(F.Tree.EditNode(nullptr, NoColumn), EAssertionFailed);

    // The handler captures this by reference, so changing it later changes the answer without
    // setting a new handler.
    bool Allow = false;
    F.Tree.OnEditing = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& Allowed) { Allowed = Allow; };
    EXPECT_FALSE(F.Tree.EditNode(F.Nodes[1], NoColumn));
    EXPECT_FALSE(F.Tree.IsEditing());
    EXPECT_TRUE(F.Tree.EndEditNode()) << "nothing to end";
    EXPECT_EQ(F.Edited, 0);
    Allow = true;
    EXPECT_TRUE(F.Tree.EditNode(F.Nodes[1], NoColumn));
}

TEST(VTreeEditing, AColumnWithoutEditableIsEditedOnlyWhenOnEditingAllows) {
    TEditFixture F;
    TVirtualTreeColumn* Column = F.Tree.Header()->Columns()->Add();
    Column->SetOptions(Column->Options() - coEditable);
    EXPECT_FALSE(F.Tree.CanEdit(F.Nodes[0], 0));
    // The handler has the last word: it can allow a column that lacks coEditable, just as it could
    // refuse a node above.
    F.Tree.OnEditing = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& Allowed) { Allowed = true; };
    EXPECT_TRUE(F.Tree.CanEdit(F.Nodes[0], 0));
}

// A link that records what the tree asks of it and answers as told.
class TRecordingLink : public TInterfacedObject<IVTEditLink, IID_IVTEditLink> {
public:
    explicit TRecordingLink(int& Alive) : FAlive(Alive) { ++FAlive; }
    ~TRecordingLink() override { --FAlive; }
    bool BeginEdit() override { return BeginAnswer; }
    bool CancelEdit() override { return true; }
    bool EndEdit() override { return EndAnswer; }
    bool PrepareEdit(TBaseVirtualTree*, PVirtualNode, TColumnIndex) override { return true; }
    void ProcessMessage(TMessage&) override {}
    void SetBounds(TRect R) override { Bounds.push_back(R); }

    bool BeginAnswer = true;
    bool EndAnswer = true;
    std::vector<TRect> Bounds;

private:
    // A reference to the test's own counter, so the count can be read after the link is gone. The
    // counter must outlive the link, whose destructor writes to it.
    int& FAlive;
};

TEST(VTreeEditing, TheTreeHoldsTheLinkOnlyWhileItEdits) {
    TEditFixture F;
    int Alive = 0;
    TRecordingLink* Link = nullptr;
    F.Tree.OnCreateEditor = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, IVTEditLink*& EditLink) {
        EditLink = Link = new TRecordingLink(Alive);
        // Must be set inside the handler, since EditNode asks the link to begin before it returns
        // to the test.
        Link->BeginAnswer = false;
    };
    EXPECT_FALSE(F.Tree.EditNode(F.Nodes[0], NoColumn)) << "a refused begin";
    EXPECT_EQ(Alive, 0) << "the refused link is released";

    F.Tree.OnCreateEditor = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, IVTEditLink*& EditLink) {
        EditLink = Link = new TRecordingLink(Alive);
        Link->EndAnswer = false;
    };
    ASSERT_TRUE(F.Tree.EditNode(F.Nodes[0], NoColumn));
    EXPECT_FALSE(F.Tree.EndEditNode()) << "a refused end";
    EXPECT_TRUE(F.Tree.IsEditing());
    EXPECT_EQ(F.Edited, 0);
    // Link is a plain pointer that keeps nothing alive. It is still valid here because the refused
    // end left the edit running; after the next EndEditNode the link is destroyed.
    Link->EndAnswer = true;
    EXPECT_TRUE(F.Tree.EndEditNode());
    EXPECT_FALSE(F.Tree.IsEditing());
    EXPECT_EQ(F.Edited, 1);
    EXPECT_EQ(Alive, 0);
}

TEST(VTreeEditing, TheEditorIsPlacedOverTheCellText) {
    for (bool GridLines : {false, true}) {
        SCOPED_TRACE(GridLines ? "horizontal grid lines" : "no grid lines");
        TEditFixture F;
        if (GridLines)
            F.Tree.TreeOptions()->SetPaintOptions(F.Tree.TreeOptions()->PaintOptions() | toShowHorzGridLines);
        int Alive = 0;
        TRecordingLink* Link = nullptr;
        F.Tree.OnCreateEditor = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, IVTEditLink*& EditLink) {
            EditLink = Link = new TRecordingLink(Alive);
        };
        ASSERT_TRUE(F.Tree.EditNode(F.Nodes[1], NoColumn));
        // Starting the edit places the editor exactly once, so the first entry is the placement to
        // compare.
        ASSERT_EQ(Link->Bounds.size(), 1u);
        TRect Expected = F.Tree.GetDisplayRect(F.Nodes[1], NoColumn, true, true);
        // The grid line takes the lowest pixel row of the node, so the editor stops one pixel
        // above it: 19 pixels remain of a 20 pixel row.
        if (GridLines) --Expected.bottom;
        EXPECT_TRUE(EqualRect(&Link->Bounds[0], &Expected));
        // Releases the link while Alive still exists. Alive is declared after F and goes first, so
        // a link left to the tree's destructor would count down a dead variable.
        F.Tree.CancelEditNode();
    }
}

TEST(VTreeEditing, TheEditorKeepsAMinimumWidthInsideTheClientArea) {
    TEditFixture F;
    F.Texts = {L"i", L"two", L"three"};
    ASSERT_TRUE(F.Tree.EditNode(F.Nodes[0], NoColumn));
    TVTEdit* Editor = F.Editor();
    EXPECT_EQ(Editor->Width(), 30) << "a narrow cell";

    // Eighty wide letters need far more than the 300 pixels of the tree, so the width has to stop
    // at the client area.
    F.Type(String(80, L'w'));
    EXPECT_GT(Editor->Width(), 30) << "typing widens the editor";
    EXPECT_LE(Editor->Left() + Editor->Width(), F.Tree.ClientWidth()) << "but not past the client area";
}

TEST(VTreeEditing, TypingWidensTheEditorToItsText) {
    TEditFixture F;
    ASSERT_TRUE(F.Tree.EditNode(F.Nodes[0], NoColumn));
    TVTEdit* Editor = F.Editor();
    F.Type(L"a longer text");
    // The text is long enough to pass the minimum width and short enough to stay clear of the
    // client edge, so only the text and a margin on each side count.
    EXPECT_EQ(Editor->Width(), Editor->TextExtent().cx + 2 * F.Tree.TextMargin());
}

TEST(VTreeEditing, ChangingTheMainColumnCancelsTheEdit) {
    TEditFixture F;
    for (int I = 0; I < 2; ++I) {
        TVirtualTreeColumn* Column = F.Tree.Header()->Columns()->Add();
        Column->SetWidth(100);
    }
    ASSERT_TRUE(F.Tree.EditNode(F.Nodes[0], 0));
    F.Type(L"x");
    // Column 0 still exists and can be edited; the change of main column alone ends the edit, and
    // the typed "x" is dropped, not stored.
    F.Tree.Header()->SetMainColumn(1);
    EXPECT_FALSE(F.Tree.IsEditing());
    EXPECT_TRUE(F.NewTexts.empty());
}

TEST(VTreeEditing, TheEditBoxNeedsALink) {
    // Written as try and catch, not EXPECT_THROW, because the message is compared too. FAIL is
    // only reached if the constructor returns.
    try {
        TVTEdit Edit(nullptr);
        FAIL() << "no exception";
    } catch (const EArgumentException& E) {
        EXPECT_EQ(E.Message, L"Parameter Link must not be nil.");
    }
}

}  // namespace
