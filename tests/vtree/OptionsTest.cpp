// The option sets and what changing them does to a tree, the check state
// helpers, and the tree's errors.
#include <gtest/gtest.h>

#include "frame/Forms.h"
#include "tests/vtree/TestTree.h"

namespace {

// A tree with a window, on a form shown when Shown (only shown windows
// collect regions to repaint).
struct TWindowedTree {
    explicit TWindowedTree(bool Shown = false) {
        Tree.SetParent(&Form);
        Tree.HandleNeeded();
        if (Shown) ShowWindow(Form.Handle(), SW_SHOWNOACTIVATE);
    }
    TForm Form{nullptr};
    TTestTree Tree{nullptr};
};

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
    const struct {
        std::vector<int32_t> Words;
        int32_t HelpContext;
    } Cases[] = {
        {{}, 2004},
        {{1}, 2004},
        {{2, 0}, 2005},
        {{1, 4, 99, 0}, 2006},
    };
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        PVirtualNode Node = Tree.AddChild(nullptr);
        TMemoryStream Stream;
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

TEST(VTreeErrors, OnlyTheTwoBackgroundOffsetsHaveAStoredTest) {
    TTestTree Tree(nullptr);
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
    Options->SetPaintOptions({toFixedIndent});
    EXPECT_EQ(Options->PaintOptions(), (TVTPaintOptions{toFixedIndent, toShowRoot}));
    // Only setting it does: with it kept, the root lines may go.
    Options->SetPaintOptions({toFixedIndent, toHotTrack});
    EXPECT_EQ(Options->PaintOptions(), (TVTPaintOptions{toFixedIndent, toHotTrack}));
}

TEST(VTreeOptions, EditingOnDoubleClickEndsTogglingOnItOnlyInALiveTree) {
    TTestTree Headless(nullptr);
    TVTMiscOptions Misc = Headless.TreeOptions()->MiscOptions() | toEditOnDblClick;
    Headless.TreeOptions()->SetMiscOptions(Misc);
    EXPECT_TRUE(Headless.TreeOptions()->MiscOptions().Contains(toToggleOnDblClick));

    TWindowedTree Live;
    Live.Tree.TreeOptions()->SetMiscOptions(Misc);
    EXPECT_EQ(Live.Tree.TreeOptions()->MiscOptions(), Misc - toToggleOnDblClick);
}

// Filtered nodes take their height and a visible place only while shown.
TEST(VTreeOptions, ShowingFilteredNodesCountsThemBackIn) {
    TTestTree Tree(nullptr);
    Tree.OnInitNode = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode Node, TVirtualNodeInitStates& States) {
        if (Node->fIndex != 1) States.Include(ivsFiltered);
    };
    Tree.SetRootNodeCount(3);
    Tree.ValidateNode(nullptr, true);
    const int64_t Row = Tree.DefaultNodeHeight();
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
             auto Strings = static_cast<TCustomStringTreeOptions*>(O);
             Strings->SetStringOptions(Strings->StringOptions() | toShowStaticText);
         },
         true},
    };
    for (const auto& Case : Cases) {
        TWindowedTree Live(true);
        TCustomStringTreeOptions Options(&Live.Tree);
        UpdateWindow(Live.Tree.Handle());  // painted: nothing pending
        ASSERT_FALSE(HasPendingPaint(Live.Tree)) << Case.Change;
        Case.Apply(&Options);
        EXPECT_EQ(HasPendingPaint(Live.Tree), Case.Repaints) << Case.Change;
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
