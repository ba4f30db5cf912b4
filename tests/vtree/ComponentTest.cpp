// The tree as a component: taking another tree's settings, finishing a form
// load, rescaling, window styles, node order, colours and hints.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "frame/ActnList.h"
#include "frame/Forms.h"
#include "frame/ImgList.h"
#include "frame/Menus.h"
#include "frame/StdCtrls.h"
#include "tests/vtree/TestTree.h"

namespace {

// ---- Assignment ----------------------------------------------------------------------

TEST(VTreeComponent, AssignTakesTheSettingsOfAnotherTree) {
    // Most values given to the source differ from what a fresh tree starts with, so reading them
    // back proves they were copied. Other tests here show a new tree with indent 18, margin 4 and
    // default node height 18, against 25, 6 and 22 below.
    TTestTree Source(nullptr), Tree(nullptr);
    Source.SetNodeDataSize(16);
    Source.SetRootNodeCount(4);
    Source.SetIndent(25);
    Source.SetMargin(6);
    Source.SetDefaultNodeHeight(22);
    Source.SetChangeDelay(70);
    Source.SetHintMode(hmTooltip);
    Source.SetEmptyListMessage(L"Nothing here");
    Source.SetSelectionBlendFactor(40);
    Source.SetCheckImageKind(ckCustom);
    Source.Colors()->SetHotColor(clRed);
    // A set with one member, compared later for equality, shows that the whole set is replaced. If
    // the options were merged, the target would keep members of its own and the comparison would
    // fail.
    Source.TreeOptions()->SetPaintOptions({toShowRoot});
    Source.TreeOptions()->SetMiscOptions({toEditable});
    Source.ScrollBarOptions()->SetScrollBars(ssVertical);
    Source.ScrollBarOptions()->SetVerticalIncrement(7);
    // This child brings the source to five nodes, four at the top level and one below. A total of
    // 4 in the target therefore shows that the child stayed behind.
    Source.AddChild(Source.GetFirst());

    Tree.Assign(&Source);
    EXPECT_EQ(Tree.NodeDataSize(), 16);
    // Only the number of top-level nodes is taken, not their children.
    EXPECT_EQ(Tree.RootNodeCount(), 4u);
    EXPECT_EQ(Tree.TotalCount(), 4u);
    EXPECT_EQ(Tree.Indent(), 25);
    EXPECT_EQ(Tree.Margin(), 6);
    EXPECT_EQ(Tree.DefaultNodeHeight(), 22u);
    EXPECT_EQ(Tree.ChangeDelay(), 70u);
    EXPECT_EQ(Tree.HintMode(), hmTooltip);
    EXPECT_EQ(Tree.EmptyListMessage(), L"Nothing here");
    EXPECT_EQ(Tree.SelectionBlendFactor(), 40);
    EXPECT_EQ(Tree.CheckImageKind(), ckCustom);
    EXPECT_EQ(Tree.Colors()->HotColor(), clRed);
    EXPECT_EQ(Tree.TreeOptions()->PaintOptions(), TVTPaintOptions{toShowRoot});
    EXPECT_EQ(Tree.TreeOptions()->MiscOptions(), TVTMiscOptions{toEditable});
    EXPECT_EQ(Tree.ScrollBarOptions()->ScrollBars(), ssVertical);
    EXPECT_EQ(Tree.ScrollBarOptions()->VerticalIncrement(), 7);
}

// The control's own properties come along too; each row reads one back.
TEST(VTreeComponent, AssignTakesTheControlPropertiesOfAnotherTree) {
    // Locals are destroyed in reverse order, so the form, declared first, outlives the controls
    // parented to it.
    TForm Form(nullptr);
    TTestTree Source(nullptr), Tree(nullptr);
    TEdit Other(nullptr);
    TPopupMenu Menu(nullptr);
    // The order of parenting sets the starting tab order: Tree 0, Source 1, Other 2. The third
    // control is there so that position 2 exists and the moves below can be told apart.
    for (TWinControl* Control : std::initializer_list<TWinControl*>{&Tree, &Source, &Other})
        Control->SetParent(&Form);
    Source.SetAnchors({akRight, akBottom});
    Source.SetAutoSize(true);
    // The bitmap is handed over by unique pointer. Its width of 8 is what the Background row looks
    // for, so a background that is merely not empty would not pass.
    Source.Background()->SetGraphic(std::make_unique<TBitmap>(8, 8));
    Source.SetBevelEdges({beTop});
    Source.SetBevelInner(bvLowered);
    Source.SetBevelKind(bkFlat);
    Source.SetBevelOuter(bvRaised);
    Source.SetBevelWidth(3);
    // Giving the source its own mode has to leave the target with its own as well, hence the
    // ParentBiDiMode row: a target still following the form could lose the copied mode.
    Source.SetBiDiMode(bdRightToLeftReadingOnly);
    Source.SetBorderWidth(5);
    Source.SetConstraints({.MinWidth = 40, .MinHeight = 30, .MaxWidth = 400, .MaxHeight = 300});
    Source.SetHotCursor(crHandPoint);
    Source.SetPopupMenu(&Menu);
    // Moving Source to the end gives Tree 0, Other 1, Source 2. Assigning then moves Tree to 2,
    // which pushes the others down to Other 0 and Source 1. That is why the TabOrder row expects
    // 1, not 2, from the source.
    Source.SetTabOrder(2);
    Tree.Assign(&Source);

    // The conditions are evaluated once, while the array is built. It has to stand after Assign
    // and before the SetBounds call further down, and a new row needs a matching setter on the
    // source above.
    const struct {
        const char* Name;
        bool Taken;
    } Rows[] = {
        {"Anchors", Tree.Anchors() == TAnchors{akRight, akBottom}},
        {"AutoSize", Tree.AutoSize()},
        {"Background", !Tree.Background()->Empty() && Tree.Background()->Graphic()->Width() == 8},
        {"BevelEdges", Tree.BevelEdges() == TBevelEdges{beTop}},
        {"BevelInner", Tree.BevelInner() == bvLowered},
        {"BevelKind", Tree.BevelKind() == bkFlat},
        {"BevelOuter", Tree.BevelOuter() == bvRaised},
        {"BevelWidth", Tree.BevelWidth() == 3},
        {"BiDiMode", Tree.BiDiMode() == bdRightToLeftReadingOnly},
        {"ParentBiDiMode", !Tree.ParentBiDiMode()},
        {"BorderWidth", Tree.BorderWidth() == 5},
        {"Constraints", Tree.Constraints() == Source.Constraints()},
        {"HotCursor", Tree.HotCursor() == crHandPoint},
        {"PopupMenu", Tree.PopupMenu() == &Menu},
        {"TabOrder", Tree.TabOrder() == 2 && Source.TabOrder() == 1},
    };
    // EXPECT rather than ASSERT lets the loop run on, so one run names every property that was not
    // taken.
    for (const auto& Row : Rows) EXPECT_TRUE(Row.Taken) << Row.Name;
    // The constraints hold the tree's size to them.
    Tree.SetBounds(0, 0, 10, 1000);
    // The requested width of 10 is raised to the minimum of 40, and the requested height of 1000
    // is cut to the maximum of 300.
    EXPECT_EQ(Tree.Width(), 40);
    EXPECT_EQ(Tree.Height(), 300);
}

// Assign accepts another tree only while the target may be changed. In other cases it hands over
// to the inherited assignment, which reports the failure as EConvertError.
TEST(VTreeComponent, AReadOnlyTreeOrAnotherSourceFallsToTheFailingBaseAssignment) {
    TTestTree Source(nullptr), Tree(nullptr);
    Source.SetIndent(30);
    // The option is set on the target; the source stays writable.
    Tree.TreeOptions()->SetMiscOptions({toReadOnly});
    EXPECT_THROW(Tree.Assign(&Source), EConvertError);
    // Still the starting indent and not the source's 30: the refusal comes before this setting is
    // copied, so a failed assignment does not leave the indent changed.
    EXPECT_EQ(Tree.Indent(), 18);
    TCustomVirtualTreeOptions Options(nullptr);
    EXPECT_THROW(Tree.Assign(&Options), EConvertError);
}

TEST(VTreeComponent, OptionsAssignTheirSetsAndStringOptionsTheirOwnToo) {
    TTestTree Owner(nullptr);
    TCustomStringTreeOptions Source(&Owner), Target(&Owner);
    Source.SetAutoOptions({toAutoSort});
    Source.SetSelectionOptions({toMultiSelect});
    // An empty set is a value to copy like any other: it has to clear what the target holds, not
    // be skipped as nothing to do.
    Source.SetStringOptions({});
    Source.SetEditOptions(toVerticalEdit);
    Source.SetExportMode(emSelected);
    Target.Assign(&Source);
    EXPECT_EQ(Target.AutoOptions(), TVTAutoOptions{toAutoSort});
    EXPECT_EQ(Target.SelectionOptions(), TVTSelectionOptions{toMultiSelect});
    EXPECT_TRUE(Target.StringOptions().Empty());
    EXPECT_EQ(Target.EditOptions(), toVerticalEdit);
    // The export mode is left out of the assignment. The source says emSelected, yet the target
    // keeps emAll.
    EXPECT_EQ(Target.ExportMode(), emAll);

    // Plain options carry only the five sets.
    TCustomVirtualTreeOptions Plain(&Owner);
    TCustomStringTreeOptions Other(&Owner);
    // Set on the plain object only to show that it is not carried over: Other keeps toDefaultEdit,
    // although the same property does pass between two string option objects above.
    Plain.SetEditOptions(toHorizontalEdit);
    Other.Assign(&Plain);
    EXPECT_EQ(Other.AutoOptions(), DefaultAutoOptions);
    EXPECT_EQ(Other.StringOptions(), DefaultStringOptions);
    EXPECT_EQ(Other.EditOptions(), toDefaultEdit);
}

// Increments are held between 1 and 10000. Values outside are moved to the nearer end instead of
// being refused: 0 and -5 are stored as 1, 10001 as 10000, while both limits and 350 pass
// unchanged.
TEST(VTreeComponent, ScrollBarIncrementsKeepToTheirRange) {
    TTestTree Tree(nullptr);
    TScrollBarOptions* Options = Tree.ScrollBarOptions();
    const struct {
        int32_t Value, Stored;
    } Cases[] = {{0, 1}, {-5, 1}, {1, 1}, {10000, 10000}, {10001, 10000}, {350, 350}};
    for (const auto& Case : Cases) {
        // Both setters run before either value is read, so a setter that wrote to the other
        // direction's field with a different result would show up.
        Options->SetHorizontalIncrement(Case.Value);
        Options->SetVerticalIncrement(Case.Value);
        EXPECT_EQ(Options->HorizontalIncrement(), Case.Stored) << Case.Value;
        EXPECT_EQ(Options->VerticalIncrement(), Case.Stored) << Case.Value;
    }
}

// ---- Loading and rescaling -----------------------------------------------------------

TEST(VTreeComponent, LoadingMakesTheCountedNodesAndKeepsTheTreeReadOnly) {
    TTestTree Tree(nullptr);
    Tree.BeginLoading();
    // Read-only is set before the count, as a form load may do with stored properties. Loaded then
    // has to create nodes in a tree that already refuses changes.
    Tree.TreeOptions()->SetMiscOptions({toReadOnly});
    // While the tree is loading, the count is only noted and no node is made, which is what the
    // null first node on the next line shows.
    Tree.SetRootNodeCount(5);
    EXPECT_EQ(Tree.GetFirstNoInit(), nullptr);
    // Ends the load: the five noted nodes are created, the pending flag tsNeedRootCountUpdate is
    // cleared, and the read-only option is still set afterwards.
    Tree.Loaded();
    EXPECT_EQ(Tree.RootNodeCount(), 5u);
    EXPECT_EQ(Tree.TotalCount(), 5u);
    EXPECT_FALSE(Tree.TreeStates().Contains(tsNeedRootCountUpdate));
    EXPECT_TRUE(Tree.TreeOptions()->MiscOptions().Contains(toReadOnly));
}

// Scaling multiplies by the new resolution over the current one. From 96 to 144 the factor is 1.5,
// so 18 becomes 27, a margin of 4 becomes 6 and the node's 20 becomes 30.
TEST(VTreeComponent, RescalingScalesHeightsIndentAndMargins) {
    TTestTree Tree(nullptr);
    PVirtualNode Node = Tree.AddChild(nullptr);
    // A height other than the default of 18 shows that existing nodes are scaled from their own
    // height and not simply reset to the new default.
    Tree.SetNodeHeight(Node, 20);
    Tree.ScaleForPPI(144);
    EXPECT_EQ(Tree.DefaultNodeHeight(), 27u);
    EXPECT_EQ(Tree.Indent(), 27);
    EXPECT_EQ(Tree.Margin(), 6);
    EXPECT_EQ(Tree.TextMargin(), 6);
    EXPECT_EQ(Node->fNodeHeight, 30);
    // The root's total counts its own height, which is the scaled default of 27, plus the single
    // child's 30. It has to be kept in step with the node heights.
    EXPECT_EQ(Tree.RootNode()->TotalHeight, 27 + 30);
    // Going back uses 96 over 144, so 27 returns to 18, 6 to 4 and 30 to 20. This works only if
    // the tree remembers the resolution it was last scaled to.
    Tree.ScaleForPPI(96);
    EXPECT_EQ(Tree.DefaultNodeHeight(), 18u);
    EXPECT_EQ(Tree.Indent(), 18);
    EXPECT_EQ(Tree.Margin(), 4);
    EXPECT_EQ(Node->fNodeHeight, 20);
}

// ---- Window styles -------------------------------------------------------------------

TEST(VTreeComponent, WindowStylesFollowScrollBarsBorderAndRepaintOption) {
    const struct {
        TScrollStyle ScrollBars;
        TBorderStyle Border;
        bool FullRepaint;
        DWORD Scroll;
        bool ClientEdge;
    } Cases[] = {
        {ssNone, bsSingle, true, 0, true},
        {ssHorizontal, bsNone, false, WS_HSCROLL, false},
        {ssVertical, bsSingle, false, WS_VSCROLL, true},
        {ssBoth, bsNone, true, WS_HSCROLL | WS_VSCROLL, false},
    };
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        Tree.ScrollBarOptions()->SetScrollBars(Case.ScrollBars);
        Tree.SetBorderStyle(Case.Border);
        // The set is read as a copy, changed and written back. Cases with a full repaint leave it
        // alone and so rely on toFullRepaintOnResize being on by default.
        TVTMiscOptions Misc = Tree.TreeOptions()->MiscOptions();
        if (!Case.FullRepaint) Misc.Exclude(toFullRepaintOnResize);
        Tree.TreeOptions()->SetMiscOptions(Misc);
        TCreateParams Params;
        // The parameters start with WS_BORDER so that its removal can be seen. A single border is
        // drawn through WS_EX_CLIENTEDGE instead, and the plain style has to go in all four cases.
        Params.Style = WS_BORDER;
        // Both redraw bits are set beforehand, so a tree without full repaint has to clear them
        // actively. CS_DBLCLKS stands for the unrelated class styles, which must survive that.
        Params.WindowClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        Tree.CreateParams(Params);
        SCOPED_TRACE(testing::Message() << "scroll bars " << Case.ScrollBars);
        EXPECT_EQ(Params.Style & (WS_HSCROLL | WS_VSCROLL), Case.Scroll);
        EXPECT_EQ(Params.Style & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS), DWORD{WS_CLIPCHILDREN | WS_CLIPSIBLINGS});
        EXPECT_EQ(Params.Style & WS_BORDER, 0u);
        EXPECT_EQ((Params.ExStyle & WS_EX_CLIENTEDGE) != 0, Case.ClientEdge);
        EXPECT_EQ(Params.WindowClassStyle & (CS_HREDRAW | CS_VREDRAW),
                  Case.FullRepaint ? UINT{CS_HREDRAW | CS_VREDRAW} : 0u);
        EXPECT_TRUE(Params.WindowClassStyle & CS_DBLCLKS);
    }
}

// The window of a tree reading right to left has the scroll bar on the
// left; a mirrored one also aligns right. A window made before takes the
// styles of a new mode.
TEST(VTreeComponent, WindowStylesFollowTheReadingOrder) {
    const struct {
        TBiDiMode Mode;
        DWORD ExStyle;
    } Cases[] = {
        {bdLeftToRight, 0},
        {bdRightToLeft, WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT},
        {bdRightToLeftNoAlign, WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR},
        {bdRightToLeftReadingOnly, WS_EX_RTLREADING},
    };
    // The mask limits both comparisons to the three styles that depend on the mode; other extended
    // styles, such as the client edge, may be present.
    constexpr DWORD BiDiStyles = WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "mode " << Case.Mode);
        TForm Form(nullptr);
        TTestTree Tree(nullptr);
        // First path: the mode is known before there is a window, so the styles only have to
        // appear in the creation parameters.
        Tree.SetBiDiMode(Case.Mode);
        TCreateParams Params;
        Tree.CreateParams(Params);
        EXPECT_EQ(Params.ExStyle & BiDiStyles, Case.ExStyle);
        TTestTree Shown(nullptr);
        Shown.SetParent(&Form);
        // Second path: the window exists before the mode changes, so the styles must reach a live
        // window. Without this call the mode would be set first and the case would repeat the one
        // above.
        Shown.HandleNeeded();
        Shown.SetBiDiMode(Case.Mode);
        // The handle is asked for again after the change, so the styles are read from the tree's
        // current window even if the change led to a new one.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(Shown.Handle(), GWL_EXSTYLE)) & BiDiStyles, Case.ExStyle);
    }
}

// ---- Node order ----------------------------------------------------------------------

// The tree buffers its painting itself: a parent's double buffering, which
// another control follows, leaves the tree's own flag as it was.
TEST(VTreeComponent, AParentsDoubleBufferingLeavesTheTreesFlagAlone) {
    TForm Form(nullptr);
    TTestTree Tree(nullptr);
    TEdit Other(nullptr);
    Tree.SetParent(&Form);
    Other.SetParent(&Form);
    TWinControl& AsControl = Tree;
    // The tree does follow its parent as far as this setting goes. Without that precondition, an
    // unchanged flag would prove nothing.
    ASSERT_TRUE(AsControl.ParentDoubleBuffered());
    // The edit control is the comparison: it takes each new value, which proves that the form
    // really passed the change on, while the tree's flag stays false throughout.
    for (const bool Buffered : {true, false, true}) {
        Form.SetDoubleBuffered(Buffered);
        EXPECT_EQ(Other.DoubleBuffered(), Buffered);
        EXPECT_FALSE(AsControl.DoubleBuffered()) << Buffered;
    }
}

// The result is negative when the first node comes first. On one branch it is -1 or 1; otherwise
// it is the difference of the sibling indexes where the two branches part. For A2a and C1 those
// are A with index 0 and C with index 2, giving -2; for A2a and A1 they are A2 and A1, giving 1.
TEST(VTreeComponent, NodeOrderComparesAncestorsAndSiblingIndexes) {
    TTestTree Tree(nullptr);
    PVirtualNode A = Tree.AddChild(nullptr);
    PVirtualNode A1 = Tree.AddChild(A);
    PVirtualNode A2 = Tree.AddChild(A);
    PVirtualNode A2a = Tree.AddChild(A2);
    // An unnamed node between A and C puts them two indexes apart, so the expected 2 and -2 tell
    // an index difference from a bare sign.
    Tree.AddChild(nullptr);
    PVirtualNode C = Tree.AddChild(nullptr);
    PVirtualNode C1 = Tree.AddChild(C);
    const struct {
        PVirtualNode Node1, Node2;
        // Parent and child swap places only when the caller asks for it and the tree has
        // toChildrenAbove: A against A1 gives 1 with both and -1 with just one. Nodes on separate
        // branches are not affected, as the last row shows.
        bool ConsiderChildrenAbove, ChildrenAboveOption;
        int32_t Expected;
    } Cases[] = {
        {A, A, false, false, 0},    {A, A1, false, false, -1},  {A1, A, false, false, 1},   {A, A2a, false, false, -1},
        {A2a, A, false, false, 1},  {A1, A2, false, false, -1}, {A2a, A1, false, false, 1}, {A2a, C1, false, false, -2},
        {C1, A2a, false, false, 2}, {A, C1, false, false, -2},  {A, A1, true, false, -1},   {A, A1, false, true, -1},
        {A, A1, true, true, 1},     {A2a, A, true, true, -1},   {A2a, C1, true, true, -2},
    };
    for (const auto& Case : Cases) {
        // Each case starts again from the default options, so toChildrenAbove from one row cannot
        // leak into the next.
        TVTPaintOptions Paint = DefaultPaintOptions;
        if (Case.ChildrenAboveOption) Paint.Include(toChildrenAbove);
        Tree.TreeOptions()->SetPaintOptions(Paint);
        EXPECT_EQ(Tree.CompareNodeOrder(Case.Node1, Case.Node2, Case.ConsiderChildrenAbove), Case.Expected)
            << Case.Node1->Index() << " vs " << Case.Node2->Index() << ", considered " << Case.ConsiderChildrenAbove
            << ", option " << Case.ChildrenAboveOption;
    }
    // Both nodes are required: a null one raises an assertion failure instead of being given a
    // place in the order.
    EXPECT_THROW(Tree.CompareNodeOrder(A, nullptr, false), EAssertionFailed);
}

// ---- Colours -------------------------------------------------------------------------

TEST(VTreeColors, StartWithTheirDefaults) {
    TTestTree Tree(nullptr);
    const TVTColors& Colors = *Tree.Colors();
    // A system colour is the flag clSystemColor combined with the Windows colour index, so it is
    // looked up when used and is not a fixed RGB value.
    const TColor InactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
    // The position in this array is the index that GetColorByIndex takes, so the order matters as
    // much as the values. Entries missing at the end would be filled with zero, not reported by
    // the compiler.
    const TColor Expected[TVTColors::ColorCount] = {clBtnShadow,
                                                    clHighlight,
                                                    clHighlight,
                                                    clHighlight,
                                                    clBtnFace,
                                                    clBtnShadow,
                                                    InactiveCaption,
                                                    clBtnFace,
                                                    clWindowText,
                                                    clHighlight,
                                                    InactiveCaption,
                                                    clHighlight,
                                                    clHighlight,
                                                    clHighlight,
                                                    clBtnShadow,
                                                    clHighlightText,
                                                    clSystemColor | COLOR_INACTIVECAPTIONTEXT};
    for (int32_t I = 0; I < TVTColors::ColorCount; ++I) EXPECT_EQ(Colors.GetColorByIndex(I), Expected[I]) << I;
    EXPECT_EQ(Colors.UnfocusedSelectionColor(), InactiveCaption);
    EXPECT_EQ(Colors.SelectionTextColor(), clHighlightText);
}

// The named properties and the indexed access are two views of the same values. Writing by name is
// read back by index (4 and 16), and writing by index is read back by name (8).
TEST(VTreeColors, PropertiesShareTheirIndexAndAssignCopiesAll) {
    TTestTree Tree(nullptr), Other(nullptr);
    TVTColors& Colors = *Tree.Colors();
    Colors.SetGridLineColor(clGreen);
    Colors.SetUnfocusedColor(clNavy);
    EXPECT_EQ(Colors.GetColorByIndex(4), clGreen);
    EXPECT_EQ(Colors.GetColorByIndex(16), clNavy);
    Colors.SetColorByIndex(8, clYellow);
    EXPECT_EQ(Colors.HotColor(), clYellow);

    Other.SetColors(&Colors);
    // Runs over every index, so the colours left at their defaults are compared along with the
    // three changed above.
    for (int32_t I = 0; I < TVTColors::ColorCount; ++I)
        EXPECT_EQ(Other.Colors()->GetColorByIndex(I), Colors.GetColorByIndex(I)) << I;
    // The scroll bar options are no colours object, so the assignment ends in the conversion
    // error.
    EXPECT_THROW(Colors.Assign(Tree.ScrollBarOptions()), EConvertError);
}

TEST(VTreeColors, WithoutAStyleTheTreesOwnColoursAreAnswered) {
    TTestTree Tree(nullptr);
    // These two answers come from the tree's font and its own colour, not from the indexed colours
    // tested above.
    Tree.Font()->SetColor(clRed);
    Tree.SetColor(clYellow);
    EXPECT_EQ(Tree.Colors()->NodeFontColor(), clRed);
    EXPECT_EQ(Tree.Colors()->BackGroundColor(), clYellow);
}

// The argument says whether the tree has the focus. Two different colours are set so that mixing
// up the branches would fail both checks.
TEST(VTreeColors, SelectedTextTakesTheUnfocusedColourWithoutFocus) {
    TTestTree Tree(nullptr);
    Tree.Colors()->SetUnfocusedColor(clMaroon);
    Tree.Colors()->SetSelectionTextColor(clLime);
    EXPECT_EQ(Tree.Colors()->GetSelectedNodeFontColor(false), clMaroon);
    EXPECT_EQ(Tree.Colors()->GetSelectedNodeFontColor(true), clLime);
}

// ---- Check image kind ------------------------------------------------------------------

TEST(VTreeComponent, CheckImageKindClampsToTheSystemDefault) {
    TTestTree Tree(nullptr);
    EXPECT_EQ(Tree.CheckImageKind(), ckSystemDefault);
    // Moving away from the default first makes the fallback visible. Otherwise a setter that
    // ignored the value 7 altogether would leave the same result.
    Tree.SetCheckImageKind(ckCustom);
    EXPECT_EQ(Tree.CheckImageKind(), ckCustom);
    Tree.SetCheckImageKind(static_cast<TCheckImageKind>(7));
    EXPECT_EQ(Tree.CheckImageKind(), ckSystemDefault);
}

// ---- Hints -----------------------------------------------------------------------------

TEST(VTreeHints, KindComesFromTheHandlerElseTheDefault) {
    TTestTree Tree(nullptr);
    PVirtualNode Node = Tree.AddChild(nullptr);
    // Starts with the opposite of the expected answer, so the first call has to write vhkText
    // itself when no handler is set.
    TVTHintKind Kind = vhkOwnerDraw;
    Tree.DoGetHintKind(Node, 0, Kind);
    EXPECT_EQ(Kind, vhkText);
    Tree.OnGetHintKind = [&](TBaseVirtualTree* Sender, PVirtualNode Asked, TColumnIndex Column, TVTHintKind& Answer) {
        EXPECT_EQ(Sender, &Tree);
        EXPECT_EQ(Asked, Node);
        EXPECT_EQ(Column, 3);
        Answer = vhkOwnerDraw;
    };
    Tree.DoGetHintKind(Node, 3, Kind);
    EXPECT_EQ(Kind, vhkOwnerDraw);

    TRect Drawn{};
    Tree.OnDrawHint = [&](TBaseVirtualTree*, TCanvas*, PVirtualNode, const TRect& R, TColumnIndex) { Drawn = R; };
    // The null canvas does no harm because the handler only stores the rectangle. Checking the
    // first and last members, 1 and 4, shows that the rectangle arrives as passed.
    Tree.DoDrawHint(nullptr, Node, {1, 2, 3, 4}, 0);
    EXPECT_EQ(Drawn.left, 1);
    EXPECT_EQ(Drawn.bottom, 4);
}

// The pause drops to zero only when hints are shown and the mode is hmTooltip. With either
// condition missing, the caller's 500 stays as it was.
TEST(VTreeHints, TooltipsShowWithoutPause) {
    const struct {
        bool ShowHint;
        TVTHintMode Mode;
        int32_t Pause;
    } Cases[] = {{true, hmTooltip, 0}, {false, hmTooltip, 500}, {true, hmHint, 500}, {true, hmDefault, 500}};
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        Tree.SetShowHint(Case.ShowHint);
        Tree.SetHintMode(Case.Mode);
        int32_t Pause = 500;
        // The message carries the address of the pause, so the tree answers by writing through the
        // pointer and not by its return value.
        Tree.Perform(CM_HINTSHOWPAUSE, 0, reinterpret_cast<LPARAM>(&Pause));
        EXPECT_EQ(Pause, Case.Pause) << Case.ShowHint << ", mode " << Case.Mode;
    }
}

// Switching the window's theme goes to the system, which tells the window
// that its theme changed.
TEST(VTreeComponent, SetWindowThemeSwitchesTheWindowsTheme) {
    struct TThemeTree : TTestTree {
        using TTestTree::TTestTree;
        int32_t ThemeChanges = 0;
        // Counts the message before passing it on, so the tree still handles the theme change as
        // usual.
        void WndProc(TMessage& Message) override {
            if (Message.Msg == WM_THEMECHANGED) ++ThemeChanges;
            TTestTree::WndProc(Message);
        }
    };
    TForm Form(nullptr);
    TThemeTree Tree(nullptr);
    Tree.SetParent(&Form);
    Tree.HandleNeeded();
    Tree.SetWindowTheme(L"explorer");
    // At least one, because how many such messages arrive is up to the system.
    EXPECT_GE(Tree.ThemeChanges, 1);
}

// A window fits the default node height to the font: its text height plus
// the text margin.
TEST(VTreeComponent, WindowCreationFitsTheNodeHeightToTheFont) {
    TForm Form(nullptr);
    TTestTree Tree(nullptr);
    // Added before the window exists, so it starts with the old default height and has to be
    // refitted along with the default when the window is created.
    PVirtualNode Node = Tree.AddChild(nullptr);
    // A negative height asks for the character height without internal leading, which makes a line
    // clearly taller than the starting node height of 18.
    Tree.Font()->SetHeight(-30);
    Tree.SetParent(&Form);
    Tree.HandleNeeded();
    ASSERT_TRUE(Tree.HandleAllocated());
    EXPECT_FALSE(Tree.TreeStates().Contains(tsWindowCreating));
    // The canvas must hold the tree's font before measuring; otherwise the expected height could
    // come from another font.
    Tree.Canvas()->Font()->Assign(Tree.Font());
    const int64_t Expected = Tree.Canvas()->TextHeight(L"Tg") + Tree.TextMargin();
    // Guards the test itself: if the font came out no taller than 18, the equality below could
    // hold without any fitting.
    EXPECT_GT(Expected, 18);
    EXPECT_EQ(Tree.DefaultNodeHeight(), Expected);
    EXPECT_EQ(Node->fNodeHeight, Expected);
}

// Images taller than a line of the font set the height, with half their margin.
TEST(VTreeComponent, WindowCreationFitsTheNodeHeightToTallImages) {
    TForm Form(nullptr);
    TTestTree Tree(nullptr);
    TCustomImageList Images(nullptr);
    Images.SetWidth(16);
    Images.SetHeight(40);
    Tree.SetImages(&Images);
    Tree.SetParent(&Form);
    Tree.HandleNeeded();
    // An image height of 40 plus half of the margin of 2 makes 41.
    EXPECT_EQ(Tree.DefaultNodeHeight(), 40u + 2 / 2);
}

// A new default height keeps the focused node in view.
TEST(VTreeComponent, ANewDefaultHeightScrollsTheFocusedNodeIntoView) {
    TSizedWindowTree<> Sized(200, 100);
    TTestTree& Tree = Sized.Tree;
    Tree.SetRootNodeCount(30);
    PVirtualNode Node = Tree.GetFirst();
    // Ten steps from the first node lead to the eleventh, far enough down to lie below the visible
    // area.
    for (int I = 0; I < 10; ++I) Node = Tree.GetNext(Node);
    Tree.SetFocusedNode(Node);
    // Focusing may already have scrolled the tree, so it is put back to the top. The assertion
    // then confirms that the node is out of view before the height changes.
    Tree.SetOffsetY(0);
    ASSERT_GE(Tree.GetDisplayRect(Node, NoColumn, false).top, Tree.ClientHeight());
    Tree.SetDefaultNodeHeight(40);
    const TRect R = Tree.GetDisplayRect(Node, NoColumn, false);
    // A negative offset means the content has moved up. Together with the two edge checks, this
    // shows that the whole node is visible, not just part of it.
    EXPECT_LT(Tree.OffsetY(), 0);
    EXPECT_GE(R.top, 0);
    EXPECT_LE(R.bottom, Tree.ClientHeight());
}

// ---- Standard actions, column check clicks, image lists -------------------------------------

TEST(VTreeComponent, EditActionsSelectCopyAndOnlyWhenWritableDelete) {
    struct TCase {
        const char* Name;
        // A factory and not a finished action, so each case gets a fresh object. It is created
        // without an owner, and the unique pointer in the loop frees it.
        std::function<TBasicAction*()> Make;
        bool ReadOnly;
        bool Handled;
        uint32_t NodesLeft;
        int32_t SelectedAfter;
    };
    const TCase Cases[] = {
        {"select all", [] { return new TEditSelectAll(nullptr); }, true, true, 3, 3},
        {"delete", [] { return new TEditDelete(nullptr); }, false, true, 2, 0},
        {"delete read-only", [] { return new TEditDelete(nullptr); }, true, false, 3, 1},
        {"plain action", [] { return new TAction(nullptr); }, false, false, 3, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTestTree Tree(nullptr);
        // Without multiple selection, selecting all could not reach the expected three nodes.
        Tree.TreeOptions()->SetSelectionOptions({toMultiSelect});
        Tree.SetRootNodeCount(3);
        Tree.SetSelected(Tree.GetFirst(), true);
        // Read-only comes last, once the nodes and the selection are in place. Selecting all still
        // works then, while deleting is reported as not handled and leaves the three nodes and the
        // one selected as they were.
        if (Case.ReadOnly) Tree.TreeOptions()->SetMiscOptions({toReadOnly});
        std::unique_ptr<TBasicAction> Action(Case.Make());
        EXPECT_EQ(Tree.ExecuteAction(Action.get()), Case.Handled);
        EXPECT_EQ(Tree.RootNodeCount(), Case.NodesLeft);
        EXPECT_EQ(Tree.SelectedCount(), Case.SelectedAfter);
    }
}

TEST(VTreeComponent, AColumnCheckClickAsksThenCyclesTheState) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumn* Column = Tree.Header()->Columns()->Add();
    Column->SetCheckType(ctCheckBox);
    bool Allow = true;
    int Checked = 0;
    // The handler gets the state the column is about to take, not its current one. It is
    // csCheckedNormal both times, because the refused first click leaves the column unchecked.
    // Allow is captured by reference, so changing it below changes the answer.
    Tree.OnColumnChecking = [&](TVTHeader*, TColumnIndex, TCheckState& NewState, bool& Allowed) {
        EXPECT_EQ(NewState, csCheckedNormal);
        Allowed = Allow;
    };
    Tree.OnColumnChecked = [&](TVTHeader*, TColumnIndex) { ++Checked; };
    Allow = false;
    Tree.CycleColumnCheckState(Column);
    EXPECT_EQ(Column->CheckState(), csUncheckedNormal);
    // A refusal stops the click completely: the state stays and OnColumnChecked is not called.
    EXPECT_EQ(Checked, 0);
    Allow = true;
    Tree.CycleColumnCheckState(Column);
    EXPECT_EQ(Column->CheckState(), csCheckedNormal);
    EXPECT_EQ(Checked, 1);
    // A checked radio button stays as it is, without asking.
    Column->SetCheckType(ctRadioButton);
    Tree.OnColumnChecking = [&](TVTHeader*, TColumnIndex, TCheckState&, bool&) { ADD_FAILURE() << "asked"; };
    Tree.CycleColumnCheckState(Column);
    EXPECT_EQ(Checked, 1);
}

TEST(VTreeComponent, ImageListsAreFollowedAndForgottenWhenFreed) {
    TForm Form(nullptr);
    TTestTree Tree(nullptr);
    Tree.SetParent(&Form);
    Tree.SetBounds(0, 0, 100, 100);
    Form.SetVisible(true);  // only a shown window has something to repaint
    // Held by unique pointers so that the lists can be freed while the tree still refers to them.
    auto Images = std::make_unique<TImageList>(nullptr);
    auto Checks = std::make_unique<TImageList>(nullptr);
    Tree.SetImages(Images.get());
    // Setting custom check images also switches the kind to ckCustom; no separate call is made for
    // it.
    Tree.SetCustomCheckImages(Checks.get());
    EXPECT_EQ(Tree.CheckImageKind(), ckCustom);
    // A change of the list repaints the tree.
    UpdateWindow(Tree.Handle());
    RECT Dirty;
    // The update just done has to leave nothing to repaint; otherwise the dirty area found after
    // the width change could be an old one.
    ASSERT_FALSE(GetUpdateRect(Tree.Handle(), &Dirty, FALSE));
    Images->SetWidth(20);
    EXPECT_TRUE(GetUpdateRect(Tree.Handle(), &Dirty, FALSE));
    // The tree has to notice each list going away and drop its pointer, or it would later draw
    // from freed memory. Losing the custom check images also returns the kind to ckSystemDefault.
    Images.reset();
    Checks.reset();
    EXPECT_EQ(Tree.Images(), nullptr);
    EXPECT_EQ(Tree.CustomCheckImages(), nullptr);
    EXPECT_EQ(Tree.CheckImageKind(), ckSystemDefault);
}

}  // namespace
