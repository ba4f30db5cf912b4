// The option sets and what changing them does to a tree, the check state
// helpers, and the tree's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "frame/Forms.h"
#include "tests/support/DropTargets.h"
#include "tests/support/Gui.h"
#include "tests/vtree/TestTree.h"

namespace {

// A tree with a window, on a form shown when Shown (only shown windows
// collect regions to repaint).
struct TWindowedTree {
    // The parent is set before the handle is asked for, so the tree's window is created as a child
    // of the form's. Without Shown the tree has its window, but the form is not shown.
    explicit TWindowedTree(bool Shown = false) {
        Tree.SetParent(&Form);
        Tree.HandleNeeded();
        if (Shown) ShowWindow(Form.Handle(), SW_SHOWNOACTIVATE);
    }
    // Form stands before Tree so that Tree is destroyed first, while its parent still exists.
    TForm Form{nullptr};
    TTestTree Tree{nullptr};
};

// With no rectangle to fill, GetUpdateRect only tells whether the update region is not empty.
// FALSE keeps it from sending an erase, so looking leaves the pending paint as it was.
bool HasPendingPaint(TWinControl& Control) { return GetUpdateRect(Control.Handle(), nullptr, FALSE); }

}  // namespace

// ---- Errors ---------------------------------------------------------------------------

TEST(VTreeErrors, EachCarriesItsMessageAndHelpContext) {
    const struct {
        TVTError Error;
        const wchar_t* Message;
        int32_t HelpContext;
    } Cases[] = {
        {MoveBelowItselfError, L"Target node cannot be a child node of the node to be moved.", 2001},
        {StreamFormatError, L"Unable to load tree structure, the format is wrong.", 2002},
        {StreamVersionError, L"Unable to load tree structure, the version is unknown.", 2003},
        {StreamTooShortError, L"Unable to load tree structure, not enough data available.", 2004},
        {MissingAnchorChunkError, L"Stream data corrupt. A node's anchor chunk is missing.", 2005},
        {DataAfterNodeEndError, L"Stream data corrupt. Unexpected data after node's end position.", 2006},
        {ClipboardFailedError, L"Clipboard operation failed.", 2007},
        {UnknownOffsetIndexError, L"Unknown index in TBaseVirtualTree.IsStored_BackgroundOffsetXY", 0},
    };
    for (const auto& Case : Cases) {
        try {
            TBaseVirtualTree::ShowError(Case.Error);
            ADD_FAILURE() << "no error for " << Case.HelpContext;
        } catch (const EVirtualTreeError& E) {
            EXPECT_EQ(E.Message, Case.Message);
            EXPECT_EQ(E.HelpContext, Case.HelpContext);
        }
    }
}

// Node chunks that end early, lack their anchor or overrun their end.
TEST(VTreeErrors, BrokenNodeChunksNameTheirFault) {
    // Words are the stream's 32-bit words: a chunk type, its size in bytes, then the contents,
    // which may open with a further header. {1} is half a header and {2, 0} starts with a type
    // other than the node's 1. In {1, 4, 99, 0} the inner header alone takes 8 bytes where the
    // node has 4; in {1, 8, 99, 100} the header fits, but the inner size of 100 runs past the
    // node's end. Negative sizes are refused as well, for the node and for chunks inside it.
    const struct {
        std::vector<int32_t> Words;
        int32_t HelpContext;
    } Cases[] = {
        {{}, 2004},
        {{1}, 2004},
        {{2, 0}, 2005},
        {{1, 4, 99, 0}, 2006},
        {{1, -4}, 2006},
        {{1, 100, 2, 0}, 2004},
        {{1, 8, 99, -8}, 2006},
        {{1, 8, 4, -8}, 2006},
        {{1, 8, 99, 100}, 2006},
    };
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        PVirtualNode Node = Tree.AddChild(nullptr);
        TMemoryStream Stream;
        // The count is in bytes: four words make 16. The empty case writes nothing, so the first
        // header read already finds the end.
        Stream.WriteBuffer(Case.Words.data(), static_cast<int32_t>(Case.Words.size() * sizeof(int32_t)));
        Stream.SetPosition(0);
        try {
            Tree.ReadNode(&Stream, 3, Node);
            ADD_FAILURE() << "no error, expected " << Case.HelpContext;
        } catch (const EVirtualTreeError& E) {
            EXPECT_EQ(E.HelpContext, Case.HelpContext);
        }
    }
}

namespace {

// The base chunk's fields, as the stream holds them.
#pragma pack(push, 1)
struct TBaseFields {
    // Packed, the fields take 4 + 4 + 4 + 1 + 1 + 1 + 4 = 19 bytes. With natural alignment
    // Reserved would move from offset 15 to 16 and the struct would grow to 20, so the bytes
    // written would no longer have the stream's layout.
    uint32_t ChildCount = 0;
    int32_t NodeHeight = 18;
    uint32_t States = 0;
    uint8_t Align = 50;
    uint8_t CheckState = csUncheckedNormal;
    uint8_t CheckType = ctNone;
    uint32_t Reserved = 0;
};
#pragma pack(pop)

// Size counts what follows the header, not the header's own 8 bytes.
void WriteChunkHeader(TStream& Stream, int32_t Type, int64_t Size) {
    const int32_t Header[2] = {Type, static_cast<int32_t>(Size)};
    Stream.WriteBuffer(Header, sizeof(Header));
}

// A node chunk of Fields, over a chain of Depth - 1 nodes below it.
void WriteNodeChain(TStream& Stream, TBaseFields Fields, uint32_t Depth) {
    // Sizes stand ahead of the contents, so the whole chain below is added up first: each further
    // node costs two headers of 8 and 19 bytes of fields, 35 together. For Depth 3 the base chunk
    // holds 19 + 2 * 35 = 89 bytes and the node chunk 8 + 89 = 97.
    const int64_t ChildSize = Depth > 1 ? 2 * 8 + sizeof(TBaseFields) : 0;
    const int64_t BaseSize = sizeof(TBaseFields) + ChildSize * (Depth - 1);
    WriteChunkHeader(Stream, 1, 8 + BaseSize);
    WriteChunkHeader(Stream, 2, BaseSize);
    // The count must agree with the one child written below, whatever the caller put in Fields.
    // Fields is a copy, so the caller's stays unchanged, and only the top node carries its values;
    // the nodes beneath take the defaults.
    Fields.ChildCount = Depth > 1 ? 1 : 0;
    Stream.WriteBuffer(&Fields, sizeof(Fields));
    if (Depth > 1) WriteNodeChain(Stream, TBaseFields{}, Depth - 1);
}

// The help context of the error reading Stream raises, 0 for none.
int32_t ReadError(TTestTree& Tree, TStream& Stream, PVirtualNode Node) {
    Stream.SetPosition(0);
    try {
        Tree.ReadNode(&Stream, 3, Node);
    } catch (const EVirtualTreeError& E) {
        return E.HelpContext;
    }
    // Reached when the node was read without an error; an exception of another type goes on to the
    // test itself.
    return 0;
}

}  // namespace

// A node takes from its stream only the states that describe it: none that
// saving leaves out, no toggling or initialising under way, no reference to
// release, and no bit outside the states. Its selection mark is kept for the
// tree to bring the node into the selection.
TEST(VTreeErrors, ANodeReadFromAStreamTakesOnlyItsLastingStates) {
    TTestTree Tree(nullptr);
    PVirtualNode Node = Tree.AddChild(nullptr);
    TMemoryStream Stream;
    TBaseFields Fields;
    // Setting the 32 bits offers the reader lasting states, passing states and undefined bits at
    // once. The comparison below is for equality, so a single bit too many fails it too.
    Fields.States = 0xFFFFFFFFu;
    WriteNodeChain(Stream, Fields, 1);
    ASSERT_EQ(ReadError(Tree, Stream, Node), 0);
    EXPECT_EQ(Node->States, (TVirtualNodeStates{vsInitialized, vsDisabled, vsExpanded, vsHasChildren, vsVisible,
                                                vsSelected, vsAllChildrenHidden, vsMultiline, vsFiltered}));
}

// Check states and types index the check images: a value outside them is a
// broken stream. So is nesting deeper than the reader takes (1000 levels).
TEST(VTreeErrors, BaseChunksOutsideWhatATreeHoldsAreRefused) {
    // The rows stand on both sides of each limit. csMixedDisabled and ctButton read without error,
    // one more in either gives 2002; 1000 levels (a stream of 1000 * 35 = 35000 bytes) pass and
    // 1001 do not.
    const struct {
        const char* Name;
        uint8_t CheckState, CheckType;
        uint32_t Depth;
        int32_t HelpContext;
    } Cases[] = {
        {"the last check state and type", csMixedDisabled, ctButton, 1, 0},
        {"a check state beyond the last", csMixedDisabled + 1, ctNone, 1, 2002},
        {"a check type beyond the last", csUncheckedNormal, ctButton + 1, 1, 2002},
        {"as deep as the reader goes", csUncheckedNormal, ctNone, 1000, 0},
        {"one level deeper", csUncheckedNormal, ctNone, 1001, 2002},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTestTree Tree(nullptr);
        PVirtualNode Node = Tree.AddChild(nullptr);
        TMemoryStream Stream;
        TBaseFields Fields;
        Fields.CheckState = Case.CheckState;
        Fields.CheckType = Case.CheckType;
        WriteNodeChain(Stream, Fields, Case.Depth);
        EXPECT_EQ(ReadError(Tree, Stream, Node), Case.HelpContext);
        // A refused node is judged by its error alone; what reading left in it is not looked at.
        if (Case.HelpContext == 0) {
            EXPECT_EQ(Node->CheckState, Case.CheckState);
        }
    }
}

TEST(VTreeErrors, OnlyTheTwoBackgroundOffsetsHaveAStoredTest) {
    TTestTree Tree(nullptr);
    // Index 0 asks about the horizontal offset and 1 about the vertical one. Setting Y to 3 turns
    // only index 1 true, so an exchange of the two would show.
    EXPECT_FALSE(Tree.IsStored_BackgroundOffsetXY(0));
    Tree.SetBackgroundOffsetY(3);
    EXPECT_FALSE(Tree.IsStored_BackgroundOffsetXY(0));
    EXPECT_TRUE(Tree.IsStored_BackgroundOffsetXY(1));
    try {
        Tree.IsStored_BackgroundOffsetXY(2);
        ADD_FAILURE() << "index 2 accepted";
    } catch (const EVirtualTreeError& E) {
        EXPECT_EQ(E.HelpContext, 0);
    }
}

// ---- Check states ----------------------------------------------------------------------

namespace {

// What each helper answers for State.
struct TCheckStateRow {
    TCheckState State;
    bool Disabled, Checked;
    TCheckState Enabled, Unpressed, Toggled;
};

}  // namespace

TEST(VTreeCheckStates, HelpersFollowTheStateTable) {
    // Each helper keeps the parts of a state it is not about: enabling keeps checked, and toggling
    // keeps the pressed look. Toggling turns mixed into checked and leaves the three disabled
    // states as they are. Unpressing changes only the three pressed states.
    const TCheckStateRow Rows[] = {
        {csUncheckedNormal, false, false, csUncheckedNormal, csUncheckedNormal, csCheckedNormal},
        {csUncheckedPressed, false, false, csUncheckedPressed, csUncheckedNormal, csCheckedPressed},
        {csCheckedNormal, false, true, csCheckedNormal, csCheckedNormal, csUncheckedNormal},
        {csCheckedPressed, false, true, csCheckedPressed, csCheckedNormal, csUncheckedPressed},
        {csMixedNormal, false, false, csMixedNormal, csMixedNormal, csCheckedNormal},
        {csMixedPressed, false, false, csMixedPressed, csMixedNormal, csCheckedPressed},
        {csUncheckedDisabled, true, false, csUncheckedNormal, csUncheckedDisabled, csUncheckedDisabled},
        {csCheckedDisabled, true, true, csCheckedNormal, csCheckedDisabled, csCheckedDisabled},
        {csMixedDisabled, true, false, csMixedNormal, csMixedDisabled, csMixedDisabled},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(testing::Message() << "state " << int(Row.State));
        EXPECT_EQ(CheckStateIsDisabled(Row.State), Row.Disabled);
        EXPECT_EQ(CheckStateIsChecked(Row.State), Row.Checked);
        EXPECT_EQ(CheckStateEnabled(Row.State), Row.Enabled);
        EXPECT_EQ(CheckStateUnpressed(Row.State), Row.Unpressed);
        EXPECT_EQ(CheckStateToggled(Row.State), Row.Toggled);
    }
}

// ---- Option setters ----------------------------------------------------------------------

TEST(VTreeOptions, FixedIndentBringsTheRootLines) {
    TTestTree Tree(nullptr);
    TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
    // SetPaintOptions replaces the whole set, so toShowRoot in the result can only come from the
    // setter itself.
    Options->SetPaintOptions({toFixedIndent});
    EXPECT_EQ(Options->PaintOptions(), (TVTPaintOptions{toFixedIndent, toShowRoot}));
    // Only setting it does: with it kept, the root lines may go.
    Options->SetPaintOptions({toFixedIndent, toHotTrack});
    EXPECT_EQ(Options->PaintOptions(), (TVTPaintOptions{toFixedIndent, toHotTrack}));
}

TEST(VTreeOptions, EditingOnDoubleClickEndsTogglingOnItOnlyInALiveTree) {
    TTestTree Headless(nullptr);
    // The set is built from the defaults, which hold toToggleOnDblClick, and the same set is given
    // to both trees: the tree without a window keeps it as given, the one with a handle drops the
    // toggling.
    TVTMiscOptions Misc = Headless.TreeOptions()->MiscOptions() | toEditOnDblClick;
    Headless.TreeOptions()->SetMiscOptions(Misc);
    EXPECT_TRUE(Headless.TreeOptions()->MiscOptions().Contains(toToggleOnDblClick));

    TWindowedTree Live;
    Live.Tree.TreeOptions()->SetMiscOptions(Misc);
    EXPECT_EQ(Live.Tree.TreeOptions()->MiscOptions(), Misc - toToggleOnDblClick);
}

// A tree takes drops from the first paint of its window on: a window not
// shown is registered when it shows, one shown at once; clearing the option
// revokes either.
TEST(VTreeOptions, AcceptingOLEDropsRegistersTheWindowOnceItIsShown) {
    TSizedWindowTree<> Window(200, 100);
    TTestTree& Tree = Window.Tree;
    ASSERT_TRUE(Tree.TreeOptions()->MiscOptions().Contains(toAcceptOLEDrop));
    EXPECT_FALSE(IsRegisteredDropTarget(Tree.Handle())) << "registered while hidden";
    Window.Form.Show();
    // Registration comes with a paint, so messages have to run before it can be seen. Clearing and
    // setting the option below act at once and need no pumping.
    EXPECT_TRUE(PumpUntil([&] { return IsRegisteredDropTarget(Tree.Handle()); }));
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() - toAcceptOLEDrop);
    EXPECT_FALSE(IsRegisteredDropTarget(Tree.Handle()));
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toAcceptOLEDrop);
    EXPECT_TRUE(IsRegisteredDropTarget(Tree.Handle())) << "shown, it registers at once";
}

// Filtered nodes take their height and a visible place only while shown.
TEST(VTreeOptions, ShowingFilteredNodesCountsThemBackIn) {
    TTestTree Tree(nullptr);
    Tree.OnInitNode = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode Node, TVirtualNodeInitStates& States) {
        if (Node->fIndex != 1) States.Include(ivsFiltered);
    };
    Tree.SetRootNodeCount(3);
    // The filter is set during initialisation, so the three nodes are initialised before heights
    // and counts are taken.
    Tree.ValidateNode(nullptr, true);
    const int64_t Row = Tree.DefaultNodeHeight();
    // The root has a height of its own inside TotalHeight. With it set apart the visible rows can
    // be counted: one while nodes 0 and 2 are filtered out, three with the filtered ones shown.
    const int64_t RootHeight = Tree.RootNode()->fNodeHeight;
    EXPECT_EQ(Tree.VisibleCount(), 1u);
    EXPECT_EQ(Tree.RootNode()->TotalHeight, RootHeight + Row);

    TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
    Options->SetPaintOptions(Options->PaintOptions() | toShowFilteredNodes);
    EXPECT_EQ(Tree.VisibleCount(), 3u);
    EXPECT_EQ(Tree.RootNode()->TotalHeight, RootHeight + 3 * Row);

    Options->SetPaintOptions(Options->PaintOptions() - toShowFilteredNodes);
    EXPECT_EQ(Tree.VisibleCount(), 1u);
    EXPECT_EQ(Tree.RootNode()->TotalHeight, RootHeight + Row);
}

TEST(VTreeOptions, SelectionConstraintsClearTheSelectionWhenTheyStart) {
    // Starting a level or sibling constraint clears the selection; dropping one, or keeping it
    // through another change, does not. toMultiSelect clears when it changes in either direction,
    // and toFullRowSelect has no such effect.
    const struct {
        TVTSelectionOptions From, To;
        bool Clears;
    } Cases[] = {
        {{toMultiSelect}, {toMultiSelect, toLevelSelectConstraint}, true},
        {{toMultiSelect, toLevelSelectConstraint}, {toMultiSelect}, false},
        {{toMultiSelect}, {toMultiSelect, toSiblingSelectConstraint}, true},
        {{toMultiSelect, toSiblingSelectConstraint}, {toMultiSelect}, false},
        {{toMultiSelect}, {}, true},
        {{}, {toMultiSelect}, true},
        {{toMultiSelect}, {toMultiSelect, toFullRowSelect}, false},
        {{toMultiSelect, toLevelSelectConstraint}, {toMultiSelect, toLevelSelectConstraint, toFullRowSelect}, false},
    };
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        // From goes in before a node is selected, so a clearing it causes cannot be mistaken for
        // one caused by To.
        Tree.TreeOptions()->SetSelectionOptions(Case.From);
        Tree.SetRootNodeCount(2);
        Tree.SetSelected(Tree.GetFirst(), true);
        Tree.TreeOptions()->SetSelectionOptions(Case.To);
        EXPECT_EQ(Tree.SelectedCount() == 0, Case.Clears) << "case " << (&Case - Cases);
    }
}

TEST(VTreeOptions, WithoutExtendedFocusTheFocusStaysOnTheMainColumn) {
    TTestTree Tree(nullptr);
    Tree.OnFocusChanging = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TColumnIndex, TColumnIndex,
                              bool& Allowed) { Allowed = true; };
    Tree.TreeOptions()->SetSelectionOptions({toExtendedFocus});
    Tree.SetFocusedColumn(2);
    EXPECT_EQ(Tree.FocusedColumn(), 2);
    // The set given replaces the old one, so toExtendedFocus goes although it is not named, and
    // column 2 loses the focus.
    Tree.TreeOptions()->SetSelectionOptions({toFullRowSelect});
    EXPECT_EQ(Tree.FocusedColumn(), NoColumn);
}

// Only some changes repaint a live tree.
TEST(VTreeOptions, RepaintingChanges) {
    const struct {
        const char* Change;
        std::function<void(TCustomVirtualTreeOptions*)> Apply;
        bool Repaints;
    } Cases[] = {
        {"check support", [](auto O) { O->SetMiscOptions(O->MiscOptions() | toCheckSupport); }, true},
        {"spanning", [](auto O) { O->SetAutoOptions(O->AutoOptions() | toAutoSpanColumns); }, true},
        {"paint option", [](auto O) { O->SetPaintOptions(O->PaintOptions() | toHotTrack); }, true},
        {"auto sort", [](auto O) { O->SetAutoOptions(O->AutoOptions() - toAutoSort); }, false},
        {"animation", [](auto O) { O->SetAnimationOptions({toAnimatedToggle}); }, false},
        {"same paint options", [](auto O) { O->SetPaintOptions(O->PaintOptions()); }, false},
        {"static text",
         [](auto O) {
             // The cast holds because the loop below hands in a TCustomStringTreeOptions; Apply
             // takes the base type so that the other cases need no cast.
             auto Strings = static_cast<TCustomStringTreeOptions*>(O);
             Strings->SetStringOptions(Strings->StringOptions() | toShowStaticText);
         },
         true},
    };
    for (const auto& Case : Cases) {
        TWindowedTree Live(true);
        // A second options object over the same tree: it is changed in place of the tree's own,
        // and being declared after Live it is gone before the tree.
        TCustomStringTreeOptions Options(&Live.Tree);
        UpdateWindow(Live.Tree.Handle());  // painted: nothing pending
        // Paint left over from showing the window would look like the change's own, so an empty
        // region is a condition for going on.
        ASSERT_FALSE(HasPendingPaint(Live.Tree)) << Case.Change;
        Case.Apply(&Options);
        EXPECT_EQ(HasPendingPaint(Live.Tree), Case.Repaints) << Case.Change;
    }
}

namespace {

// A tree whose plus buttons can be looked at.
class TButtonTree : public TTestTree {
public:
    using TTestTree::TTestTree;
    TBitmap* PlusButton() const { return FPlusBM; }
    TBitmap* HotPlusButton() const { return FHotPlusBM; }
};

// Sizes are compared first, as the row loop uses A's width and height for both bitmaps. Pixels are
// compared as whole 32-bit values, alpha included; two bitmaps without rows count as the same when
// their sizes agree.
bool SamePixels(const TBitmap& A, const TBitmap& B) {
    if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
    for (int32_t Y = 0; Y < A.Height(); ++Y)
        if (!std::equal(static_cast<const uint32_t*>(A.ScanLine(Y)), static_cast<const uint32_t*>(A.ScanLine(Y)) + A.Width(),
                        static_cast<const uint32_t*>(B.ScanLine(Y))))
            return false;
    return true;
}

}  // namespace

// The look options rebuild the buttons: a tree whose option changes has the
// buttons of a tree made with the new options.
TEST(VTreeOptions, ThemeOptionsRebuildTheButtons) {
    using TChange = std::function<TVTPaintOptions(TVTPaintOptions)>;
    const struct {
        const char* Name;
        TChange Change;
    } Cases[] = {
        {"not theme aware", [](TVTPaintOptions O) { return O - toThemeAware; }},
        {"the explorer theme", [](TVTPaintOptions O) { return O | toUseExplorerTheme; }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TForm Form(nullptr);
        TButtonTree Changed(nullptr), Made(nullptr);
        // Made gets the options before its window exists, Changed only after; both must end with
        // the same pixels.
        Made.TreeOptions()->SetPaintOptions(Case.Change(Made.TreeOptions()->PaintOptions()));
        for (TButtonTree* Tree : {&Changed, &Made}) {
            Tree->SetParent(&Form);
            Tree->HandleNeeded();
        }
        // Where both looks have the same buttons the test could not tell a rebuild from none.
        // GTEST_SKIP returns from the whole test, so the cases after it are not run either.
        if (SamePixels(*Changed.PlusButton(), *Made.PlusButton()) &&
            SamePixels(*Changed.HotPlusButton(), *Made.HotPlusButton()))
            GTEST_SKIP() << "the theme's tree glyphs (OpenThemeData of TREEVIEW) look as the classic buttons";
        Changed.TreeOptions()->SetPaintOptions(Case.Change(Changed.TreeOptions()->PaintOptions()));
        EXPECT_TRUE(SamePixels(*Changed.PlusButton(), *Made.PlusButton()));
        EXPECT_TRUE(SamePixels(*Changed.HotPlusButton(), *Made.HotPlusButton()));
    }
}

TEST(VTreeOptions, VariableNodeHeightReinitialisesEveryInitialisedNode) {
    TWindowedTree Live;
    TTestTree& Tree = Live.Tree;
    int ReInits = 0, FirstInits = 0;
    Tree.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates& States) {
        ++(States.Contains(ivsReInit) ? ReInits : FirstInits);
    };
    // The scroll range initialises the nodes on show; here those are the two
    // initialised below.
    Tree.SetBounds(0, 0, 100, 30);
    Tree.SetRootNodeCount(4);
    Tree.GetFirst();
    Tree.GetNext(Tree.GetFirst());
    ASSERT_EQ(FirstInits, 2);
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toVariableNodeHeight);
    // The two nodes initialised above are initialised again; the other two stay untouched, so
    // FirstInits does not move.
    EXPECT_EQ(ReInits, 2);
    EXPECT_EQ(FirstInits, 2);
}

TEST(VTreeOptions, ScrollBarOptionDefaults) {
    TTestTree Tree(nullptr);
    const TScrollBarOptions* Options = Tree.ScrollBarOptions();
    EXPECT_EQ(Options->ScrollBars(), ssBoth);
    EXPECT_FALSE(Options->AlwaysVisible());
    EXPECT_EQ(Options->ScrollBarStyle(), sbmRegular);
    EXPECT_EQ(Options->HorizontalIncrement(), 20);
    EXPECT_EQ(Options->VerticalIncrement(), 20);
}
