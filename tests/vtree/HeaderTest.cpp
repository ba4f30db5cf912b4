// The header model: column widths, positions and options, the column
// collection's walks and bookkeeping, the header's height and constraints,
// scaling and assignment.
#include <gtest/gtest.h>

#include <thread>

#include "frame/Forms.h"
#include "frame/ImgList.h"
#include "tests/vtree/TestTree.h"

namespace {

// The height the header takes from its font when it has no columns.
int32_t HeightOfQ(TFont* Font) {
    // Text can be measured only on a canvas, and the smallest bitmap provides one without a
    // window. The expected heights thus come from the fonts on the machine running the test, not
    // from fixed numbers.
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(Font);
    return Measure.Canvas()->TextExtent(L"Q").cy;
}

// Walks the positions from left to right and returns the column index at each. On the way it
// checks that the column found reports the same position, so every test using it also verifies
// that the order and the columns' own positions agree.
std::vector<TColumnIndex> DisplayOrder(TVirtualTreeColumns* Columns) {
    std::vector<TColumnIndex> Result;
    for (int32_t P = 0; P < Columns->Count(); ++P) {
        const TColumnIndex Index = Columns->ColumnFromPosition(static_cast<TColumnPosition>(P));
        EXPECT_EQ(Columns->Items(Index)->Position(), static_cast<TColumnPosition>(P));
        Result.push_back(Index);
    }
    return Result;
}

TEST(VTreeColumns, WidthStaysInsideItsLimits) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumn* Column = AddColumns(Tree, {50})->Items(0);
    EXPECT_EQ(Column->Width(), 50);
    EXPECT_EQ(Column->Options(), DefaultColumnOptions);
    // A minimum below 0 is stored as 0. A maximum below the minimum is raised to it: with 80 and
    // 60 both become 80, and so does the requested width of 70.
    const struct {
        int32_t MinWidth, MaxWidth, Width;
        int32_t StoredMin, StoredMax, Result;
    } Cases[] = {
        {10, 100, 150, 10, 100, 100}, {10, 100, 5, 10, 100, 10},  {-5, 100, 0, 0, 100, 0},
        {80, 60, 70, 80, 80, 80},     {60, 40, 70, 60, 60, 60},   {20, 200, 120, 20, 200, 120},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.MinWidth << ".." << Case.MaxWidth << " <- " << Case.Width);
        // Opens the limits fully before each case, so that those of the case before cannot clamp
        // the new ones.
        Column->SetMaxWidth(10000);
        Column->SetMinWidth(0);
        Column->SetMinWidth(Case.MinWidth);
        Column->SetMaxWidth(Case.MaxWidth);
        Column->SetWidth(Case.Width);
        EXPECT_EQ(Column->MinWidth(), Case.StoredMin);
        EXPECT_EQ(Column->MaxWidth(), Case.StoredMax);
        EXPECT_EQ(Column->Width(), Case.Result);
    }
    // A negative margin is not stored; 4 is what reads back.
    Column->SetMargin(-3);
    EXPECT_EQ(Column->Margin(), 4);
}

TEST(VTreeColumns, LeftEdgesFollowVisibleWidthsInDisplayOrder) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {40, 60, 80});
    // The order becomes 2 0 1 with widths 80, 40 and 60, which gives the left edges 0, 80 and 120.
    Columns->Items(2)->SetPosition(0);
    EXPECT_EQ(DisplayOrder(Columns), (std::vector<TColumnIndex>{2, 0, 1}));
    EXPECT_EQ(Columns->Items(2)->Left(), 0);
    EXPECT_EQ(Columns->Items(0)->Left(), 80);
    EXPECT_EQ(Columns->Items(1)->Left(), 120);
    EXPECT_EQ(Columns->TotalWidth(), 180);
    // A hidden column keeps its place in the order but takes no room: column 1 moves left by 40
    // and the total falls from 180 to 140.
    Columns->Items(0)->SetOptions(Columns->Items(0)->Options() - coVisible);
    EXPECT_EQ(Columns->Items(1)->Left(), 80);
    EXPECT_EQ(Columns->TotalWidth(), 140);
    // A point on a column's right edge belongs to the next visible column.
    EXPECT_EQ(Columns->ColumnFromPosition(TPoint{79, 5}), 2);
    EXPECT_EQ(Columns->ColumnFromPosition(TPoint{80, 5}), 1);
    EXPECT_EQ(Columns->ColumnFromPosition(TPoint{140, 5}), InvalidColumn);
    EXPECT_EQ(Columns->GetNextVisibleColumn(2), 1);
    EXPECT_EQ(Columns->GetPreviousVisibleColumn(1), 2);
    // The plain walk stops at hidden column 0, which GetNextVisibleColumn above steps over.
    EXPECT_EQ(Columns->GetNextColumn(2), 0);
    EXPECT_EQ(Columns->GetFirstVisibleColumn(), 2);
    EXPECT_EQ(Columns->GetLastVisibleColumn(), 1);
    EXPECT_EQ(Columns->GetVisibleColumns(), (TColumnsArray{Columns->Items(2), Columns->Items(1)}));
}

TEST(VTreeColumns, PositionBeyondTheLastMovesToTheEndAndFixedColumnsStayTogether) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {50, 50, 50, 50});
    // The largest 32-bit position is accepted and means the end; the columns after the moved one
    // each go one place to the left.
    Columns->Items(0)->SetPosition(4294967295u);
    EXPECT_EQ(DisplayOrder(Columns), (std::vector<TColumnIndex>{1, 2, 3, 0}));

    Columns->Items(1)->SetOptions(Columns->Items(1)->Options() | coFixed);
    // Just left of a fixed column: becomes fixed.
    Columns->Items(3)->SetPosition(0);
    EXPECT_TRUE(Columns->Items(3)->Options().Contains(coFixed));
    // A fixed column whose new left neighbour is not fixed: no longer fixed.
    Columns->Items(1)->SetPosition(3);
    EXPECT_FALSE(Columns->Items(1)->Options().Contains(coFixed));
}

TEST(VTreeColumns, FixPositionsOrdersStreamedPositionsWithTiesByIndex) {
    const struct {
        std::vector<TColumnPosition> Streamed;
        std::vector<TColumnIndex> Order;
    } Cases[] = {
        {{2, 0, 1}, {1, 2, 0}},
        {{1, 1, 0}, {2, 0, 1}},
        {{7, 7, 7}, {0, 1, 2}},
    };
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        TVirtualTreeColumns* Columns = AddColumns(Tree, {10, 20, 30});
        // Inside an update SetPosition stores the number as given, even duplicates or numbers past
        // the last column, as a stream would deliver them. There is no order to walk until
        // EndUpdate sorts them, hence InvalidColumn below.
        Columns->BeginUpdate();
        for (int32_t I = 0; I < 3; ++I) Columns->Items(I)->SetPosition(Case.Streamed[static_cast<size_t>(I)]);
        EXPECT_EQ(Columns->GetFirstVisibleColumn(), InvalidColumn);
        Columns->EndUpdate();
        // For 1, 1, 0 column 2 has the lowest number and comes first; columns 0 and 1 tie and keep
        // their index order, giving 2 0 1.
        EXPECT_EQ(DisplayOrder(Columns), Case.Order);
    }
}

TEST(VTreeColumns, DeletingRepairsPositionsAndEveryColumnIndex) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {10, 20, 30, 40});
    TVTHeader* Header = Tree.Header();
    Columns->Items(3)->SetPosition(0);  // order 3 0 1 2
    Header->SetSortColumn(2);
    Header->SetMainColumn(3);
    // Kept as a pointer because the index of this column changes as earlier ones are deleted,
    // while the sort column must go on naming the same object.
    TVirtualTreeColumn* Sorted = Columns->Items(2);
    // Deleting the object is enough: the column leaves its collection, and the remaining positions
    // close up from 0.
    delete Columns->Items(3);  // the column at position 0, also the main column
    EXPECT_EQ(DisplayOrder(Columns), (std::vector<TColumnIndex>{0, 1, 2}));
    EXPECT_EQ(Columns->Items(0)->Left(), 0);
    EXPECT_EQ(Header->MainColumn(), 0);
    delete Columns->Items(0);
    // The sort column was index 2 and has become 1, since one column before it is gone.
    EXPECT_EQ(Columns->Items(Header->SortColumn()), Sorted);
    Header->SetMainColumn(1);
    delete Columns->Items(0);
    // The main column names the same column after an earlier one went.
    EXPECT_EQ(Header->MainColumn(), 0);
    // Deletes the last column left, which is both the main and the sort column, so neither index
    // may survive.
    delete Columns->Items(0);
    EXPECT_EQ(Header->MainColumn(), NoColumn);
    EXPECT_EQ(Header->SortColumn(), NoColumn);

    // Inside an update the later columns move left at once; the order is
    // repaired at its end.
    AddColumns(Tree, {10, 20, 30});
    // Focuses the column about to be deleted, so the end of the test can check that the focus does
    // not pass to the column that inherits index 0.
    Tree.SetFocusedColumn(0);
    Columns->BeginUpdate();
    delete Columns->Items(0);
    EXPECT_EQ(Columns->Items(0)->Position(), 0u);
    EXPECT_EQ(Columns->Items(1)->Position(), 1u);
    Columns->EndUpdate();
    EXPECT_EQ(DisplayOrder(Columns), (std::vector<TColumnIndex>{0, 1}));
    EXPECT_EQ(Tree.FocusedColumn(), NoColumn);
}

TEST(VTreeColumns, EmptyAndHiddenCollectionsAnswerNoColumn) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumns* Columns = Tree.Header()->Columns();
    EXPECT_EQ(Columns->TotalWidth(), 0);
    // Without columns there is no average width to scroll by, so the tree's indent takes its
    // place.
    EXPECT_EQ(Columns->GetScrollWidth(), Tree.Indent());
    EXPECT_EQ(Columns->GetFirstVisibleColumn(), InvalidColumn);
    EXPECT_EQ(Columns->GetNextColumn(-1), InvalidColumn);
    // The lookup by position answers NoColumn when it finds nothing, while the lookup by point
    // below answers InvalidColumn. Callers have to test for the right one.
    EXPECT_EQ(Columns->ColumnFromPosition(0u), NoColumn);
    // Starting from -1 shows that both bounds are really written. Without a column they span the
    // whole client width.
    int32_t Left = -1, Right = -1;
    Columns->GetColumnBounds(NoColumn, Left, Right);
    EXPECT_EQ(Left, 0);
    EXPECT_EQ(Right, Tree.ClientWidth());
    AddColumns(Tree, {30, 40});
    for (int32_t I = 0; I < 2; ++I) Columns->Items(I)->SetOptions(Columns->Items(I)->Options() - coVisible);
    EXPECT_EQ(Columns->TotalWidth(), 0);
    // These points would hit the two columns, 0 to 29 and 30 to 69, if they were visible.
    for (int32_t X : {0, 29, 30, 69}) EXPECT_EQ(Columns->ColumnFromPosition(TPoint{X, 1}), InvalidColumn);
}

TEST(VTreeColumns, ScrollWidthRoundsHalvesToEven) {
    const struct {
        std::initializer_list<int32_t> Widths;
        int32_t Expected;
    } Cases[] = {{{50, 51}, 50}, {{51, 52}, 52}, {{40}, 40}};
    for (const auto& Case : Cases) {
        TTestTree Tree(nullptr);
        AddColumns(Tree, Case.Widths);
        EXPECT_EQ(Tree.Header()->Columns()->GetScrollWidth(), Case.Expected);
    }
}

TEST(VTreeColumns, AssignCopiesOptionsButNotCheckBoxesAndEqualsComparesEffectiveValues) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {50, 50});
    TVirtualTreeColumn* Source = Columns->Items(0);
    TVirtualTreeColumn* Target = Columns->Items(1);
    Source->SetText(L"Name");
    Source->SetOptions(Source->Options() | coFixed);
    Source->SetCheckBox(true);
    Source->SetTag(7);
    Target->Assign(Source);
    EXPECT_EQ(Target->Text(), L"Name");
    EXPECT_TRUE(Target->Options().Contains(coFixed));
    EXPECT_FALSE(Target->CheckBox());
    EXPECT_EQ(Target->Tag(), 7);

    TTestTree Other(nullptr);
    TVirtualTreeColumns* Pair = AddColumns(Other, {50, 50});
    // The two moves cancel out: the order goes to 1 0 and back to 0 1.
    Pair->Items(1)->SetPosition(0);
    Pair->Items(0)->SetPosition(0);
    EXPECT_TRUE(Pair->Items(0)->Equals(Pair->Items(1)) == false);
    // Caption alignments are compared as the effective values.
    TTestTree Third(nullptr);
    TVirtualTreeColumns* Three = AddColumns(Third, {50});
    TTestTree Fourth(nullptr);
    TVirtualTreeColumns* Four = AddColumns(Fourth, {50});
    Four->Items(0)->SetCaptionAlignment(taCenter);
    EXPECT_FALSE(Three->Items(0)->Equals(Four->Items(0)));
    // Without the option the caption takes the column's own alignment, which is the same in both
    // columns, so the stored taCenter no longer counts.
    Four->Items(0)->SetOptions(Four->Items(0)->Options() - coUseCaptionAlignment);
    EXPECT_TRUE(Three->Items(0)->Equals(Four->Items(0)));
    EXPECT_TRUE(Three->Equals(Four));
    Four->Items(0)->SetWidth(70);
    EXPECT_FALSE(Three->Equals(Four));
}

TEST(VTreeColumns, ChangesReachTheTree) {
    TSizedWindowTree Windowed(300, 120);
    TTestTree& Tree = Windowed.Tree;
    TVirtualTreeColumns* Columns = AddColumns(Tree, {50, 60});
    std::vector<std::pair<TColumnIndex, bool>> Visibility;
    // Records each call, so the comparison below also fails on a missing, repeated or misordered
    // notification.
    Tree.OnColumnVisibilityChanged = [&](TBaseVirtualTree*, TColumnIndex Column, bool Visible) {
        Visibility.push_back({Column, Visible});
    };
    Columns->Items(1)->SetOptions(Columns->Items(1)->Options() - coVisible);
    Columns->Items(1)->SetOptions(Columns->Items(1)->Options() | coVisible);
    EXPECT_EQ(Visibility, (std::vector<std::pair<TColumnIndex, bool>>{{1, false}, {1, true}}));
    // The main column is the tree's focused column unless focus is extended.
    EXPECT_EQ(Tree.Header()->MainColumn(), 0);
    Tree.Header()->SetMainColumn(1);
    EXPECT_EQ(Tree.FocusedColumn(), 1);
    // Hiding the main column moves it to the first visible one.
    Columns->Items(1)->SetOptions(Columns->Items(1)->Options() - coVisible);
    EXPECT_EQ(Tree.Header()->MainColumn(), 0);
}

// A new width reaches the handler, the window from the column's left edge
// (the columns right of it move) and the heights of multi-line nodes.
TEST(VTreeColumns, AWidthChangeReachesTheWindowTheHandlerAndMultiLineHeights) {
    TSizedWindowTree Windowed(300, 120);
    TTestTree& Tree = Windowed.Tree;
    TVirtualTreeColumns* Columns = AddColumns(Tree, {50, 60, 70});
    Tree.SetRootNodeCount(2);
    PVirtualNode Multi = Tree.GetFirst();
    PVirtualNode Single = Tree.GetNext(Multi);
    Multi->States.Include(vsMultiline);
    // Both nodes are marked as measured, so that the flag's loss on the multi-line node, and its
    // survival on the other, can be put down to the width change.
    for (PVirtualNode Node : {Multi, Single}) Node->States.Include(vsHeightMeasured);
    std::vector<TColumnIndex> Resized;
    Tree.OnColumnResize = [&](TVTHeader* Header, TColumnIndex Column) {
        EXPECT_EQ(Header, Tree.Header());
        Resized.push_back(Column);
    };
    // A hidden window collects no update region. Showing it and painting at once empties the
    // region, so the rectangle read below stems from the width change alone.
    ShowWindow(Windowed.Form.Handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(Tree.Handle());
    Columns->Items(1)->SetWidth(80);
    EXPECT_EQ(Resized, std::vector<TColumnIndex>{1});
    RECT Update{};
    ASSERT_TRUE(GetUpdateRect(Tree.Handle(), &Update, FALSE));
    EXPECT_EQ(Update.left, 50);
    EXPECT_EQ(Update.right, Tree.ClientWidth());
    EXPECT_FALSE(Multi->States.Contains(vsHeightMeasured)) << "measured again in the new width";
    EXPECT_TRUE(Single->States.Contains(vsHeightMeasured));
}

TEST(VTreeColumns, FixedColumnsKeepTheFixedAreaInsideItsPercentages) {
    TSizedWindowTree Windowed(200, 100);
    TTestTree& Tree = Windowed.Tree;
    // The expected widths are percentages of exactly 200 pixels, so a different client width would
    // make the rest meaningless.
    ASSERT_EQ(Tree.ClientWidth(), 200);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {50, 50, 50});
    for (int32_t I = 0; I < 2; ++I) Columns->Items(I)->SetOptions(Columns->Items(I)->Options() | coFixed);
    TVTFixedAreaConstraints* Constraints = Tree.Header()->FixedAreaConstraints();
    Constraints->SetMaxWidthPercent(60);  // fixed area at most 120
    // The other fixed column has 50 of the 120 pixels, so the requested 100 is cut to 70.
    Columns->Items(0)->SetWidth(100);
    EXPECT_EQ(Columns->Items(0)->Width(), 70);
    Constraints->SetMinWidthPercent(50);  // at least 100
    // The fixed area must keep 100 pixels and column 0 has 70, so column 1 cannot go below 30,
    // although its own minimum would let it.
    Columns->Items(1)->SetWidth(10);
    EXPECT_EQ(Columns->Items(1)->Width(), 30);
    // A column outside the fixed area keeps its own limits only.
    Columns->Items(2)->SetWidth(400);
    EXPECT_EQ(Columns->Items(2)->Width(), 400);
}

TEST(VTreeColumns, LoadingStoresRawValuesThatTheLoadedTreeRepairs) {
    TTestTree Tree(nullptr);
    // While the tree loads, setters store what they are given, because the columns or positions a
    // value refers to may still be on their way. Loaded does the checking that was put off.
    Tree.BeginLoading();
    TVirtualTreeColumns* Columns = AddColumns(Tree, {10, 20, 30});
    const TColumnPosition Streamed[] = {2, 0, 1};
    for (int32_t I = 0; I < 3; ++I) Columns->Items(I)->SetPosition(Streamed[I]);
    Tree.Header()->SetMainColumn(7);
    EXPECT_EQ(Tree.Header()->MainColumn(), 7);
    EXPECT_EQ(Columns->GetFirstVisibleColumn(), InvalidColumn);
    Tree.Loaded();
    // Index 7 is cut to the last of the three columns.
    EXPECT_EQ(Tree.Header()->MainColumn(), 2);
    EXPECT_EQ(DisplayOrder(Columns), (std::vector<TColumnIndex>{1, 2, 0}));
    // Columns 1 and 2 stand before column 0, with widths 20 and 30, so it starts at 50.
    EXPECT_EQ(Columns->Items(0)->Left(), 50);
}

TEST(VTreeColumns, ClearForgetsEveryColumnIndex) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {10, 20});
    TVTHeader* Header = Tree.Header();
    Header->SetSortColumn(1);
    Header->SetAutoSizeIndex(1);
    Tree.SetFocusedColumn(1);
    // Stops the test if the focus was never set, since NoColumn after Clear would then prove
    // nothing.
    ASSERT_EQ(Tree.FocusedColumn(), 1);
    Columns->Clear();
    EXPECT_EQ(Columns->Count(), 0);
    EXPECT_EQ(Header->SortColumn(), NoColumn);
    EXPECT_EQ(Header->AutoSizeIndex(), NoColumn);
    EXPECT_EQ(Tree.FocusedColumn(), NoColumn);
    // After Clear the numbering starts anew: the added column gets position 0 and becomes the main
    // column, as in a new tree.
    Columns->Add();
    EXPECT_EQ(DisplayOrder(Columns), (std::vector<TColumnIndex>{0}));
    EXPECT_EQ(Header->MainColumn(), 0);
}

TEST(VTreeColumns, OnlyTheUIThreadMayAddColumns) {
    TTestTree Tree(nullptr);
    String Message;
    // The exception is caught inside the worker, because one that leaves a thread's function ends
    // the program.
    std::thread Worker([&] {
        try {
            Tree.Header()->Columns()->Add();
        } catch (const EAssertionFailed& E) {
            Message = E.Message;
        }
    });
    // Message is read only after the join, so the two threads never touch it at the same time.
    Worker.join();
    EXPECT_EQ(Message, L"UI controls may only be changed in UI thread.");
    // The check comes before anything is added, so the refused call leaves no half-registered
    // column behind.
    EXPECT_EQ(Tree.Header()->Columns()->Count(), 0);
}

TEST(VTreeColumns, AnimatedResizeEndsInsideTheLimits) {
    // Both ways must end at the same width; the option decides only whether there are steps in
    // between.
    for (const bool Animated : {true, false}) {
        SCOPED_TRACE(Animated ? "animated" : "at once");
        TSizedWindowTree Windowed(300, 100);
        TVTHeader* Header = Windowed.Tree.Header();
        if (!Animated) Header->SetOptions(Header->Options() | hoDisableAnimatedResize);
        TVirtualTreeColumns* Columns = AddColumns(Windowed.Tree, {80, 40});
        Columns->Items(0)->SetMinWidth(30);
        // The target of 5 lies below the minimum of 30, so the column stops at 30 and its right
        // neighbour starts there.
        Columns->AnimatedResize(0, 5);
        EXPECT_EQ(Columns->Items(0)->Width(), 30);
        EXPECT_EQ(Columns->Items(1)->Left(), 30);
        Columns->AnimatedResize(0, 120);
        EXPECT_EQ(Columns->Items(0)->Width(), 120);
        // An index past the last column must be ignored; the call passes by returning.
        Columns->AnimatedResize(5, 120);  // no such column
    }
}

// Under hoAutoResize the auto-size column's width is the fit's: what the
// other visible columns leave of the tree's width, within its limits.
TEST(VTreeColumns, TheAutoSizeColumnTakesTheWidthTheOthersLeave) {
    TTestTree Tree(nullptr);
    Tree.SetBounds(0, 0, 200, 100);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {40, 40, 30});
    TVTHeader* Header = Tree.Header();
    Header->SetAutoSizeIndex(0);
    // Setting the option fits the column at once: 200 less 40 and 30 leaves 130.
    Header->SetOptions(Header->Options() | hoAutoResize);
    EXPECT_EQ(Columns->Items(0)->Width(), 130);
    EXPECT_EQ(Columns->Items(1)->Left(), 130);
    // A width set by hand does not last, because the fit runs again and restores 130.
    Columns->Items(0)->SetWidth(70);
    EXPECT_EQ(Columns->Items(0)->Width(), 130);
    // Changing another column refits this one: 200 less 60 and 30 leaves 110.
    Columns->Items(1)->SetWidth(60);
    EXPECT_EQ(Columns->Items(0)->Width(), 110);
    // Without a valid auto-size index the last column fits; its minimum wins
    // over a negative remainder.
    Header->SetAutoSizeIndex(7);
    EXPECT_EQ(Columns->Items(2)->Width(), 200 - 110 - 60);
    Columns->Items(2)->SetMinWidth(50);
    // The other two now need 240 of the 200 pixels, which would leave the last column -40, so it
    // stays at its minimum of 50.
    Columns->Items(0)->SetWidth(180);
    EXPECT_EQ(Columns->Items(2)->Width(), 50);
    // With the option off, widths set by hand are kept again: column 0 stays at 60 and its
    // neighbour follows.
    Header->SetOptions(Header->Options() - hoAutoResize);
    Columns->Items(0)->SetWidth(60);
    EXPECT_EQ(Columns->Items(1)->Left(), 60);
}

// ---- Header -------------------------------------------------------------------------

// The share is of the client height plus the header height: 181 + 19.
TEST(VTreeHeader, HeightFollowsItsLimitsAndTheClientShare) {
    // A percentage of 0 sets no limit, and a requested height of 0 means none is set. The shares
    // win over the pixel limits: 20% of 200 is 40 even with a minimum height of 50, and 10% is 20
    // even with a maximum height of 15.
    const struct {
        int32_t MaxPercent, MinPercent, MinHeight, MaxHeight, Requested, Expected;
    } Cases[] = {
        {20, 0, 50, 10000, 0, 40}, {20, 0, 10, 10000, 100, 40}, {0, 0, 10, 30, 100, 30}, {0, 0, 10, 10000, 5, 10},
        {0, 10, 10, 10000, 5, 20}, {0, 10, 10, 15, 100, 20},    {0, 0, 10, 10000, 27, 27},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "max% " << Case.MaxPercent << " min% " << Case.MinPercent << " "
                                        << Case.MinHeight << ".." << Case.MaxHeight << " <- " << Case.Requested);
        // The header follows the form's font and fits its height to it; with
        // the client area the header and the rows share 200 pixels.
        TFont FormFont;
        // Measured beforehand, because the window has to be made smaller by the header's height
        // for both to add up to 200 whatever font is installed.
        const int32_t HeaderHeight = HeightOfQ(&FormFont);
        TSizedWindowTree Windowed(200, 200 - HeaderHeight);
        TVTHeader* Header = Windowed.Tree.Header();
        // Both assertions guard the total of 200 pixels from which the expected heights are worked
        // out.
        ASSERT_EQ(Header->Height(), HeaderHeight);
        ASSERT_EQ(Windowed.Tree.ClientHeight(), 200 - HeaderHeight);
        Header->FixedAreaConstraints()->SetMaxHeightPercent(static_cast<TVTConstraintPercent>(Case.MaxPercent));
        Header->FixedAreaConstraints()->SetMinHeightPercent(static_cast<TVTConstraintPercent>(Case.MinPercent));
        Header->SetMaxHeight(Case.MaxHeight);
        Header->SetMinHeight(Case.MinHeight);
        if (Case.Requested) Header->SetHeight(Case.Requested);
        EXPECT_EQ(Header->Height(), Case.Expected);
    }
}

TEST(VTreeHeader, WithoutAWindowAnyHeightIsKeptUntilTheConstraintsApply) {
    TForm Form(nullptr);
    TTestTree Tree(nullptr);
    // The header's height would otherwise follow the font it takes from the form.
    Tree.TreeOptions()->SetAutoOptions(Tree.TreeOptions()->AutoOptions() - toAutoChangeScale);
    TVTHeader* Header = Tree.Header();
    // Below the minimum of 10, but without a window there is no client area to measure shares
    // against. The height is kept and hsNeedScaling notes that the check is still due.
    Header->SetHeight(3);
    EXPECT_EQ(Header->Height(), 3);
    EXPECT_TRUE(Header->States().Contains(hsNeedScaling));
    Tree.SetParent(&Form);
    Tree.HandleNeeded();
    EXPECT_EQ(Header->Height(), Header->MinHeight());
    EXPECT_FALSE(Header->States().Contains(hsNeedScaling));
}

TEST(VTreeHeader, DefaultHeightMovesTheHeightOnlyWhileItIsTheDefault) {
    TTestTree Tree(nullptr);
    TVTHeader* Header = Tree.Header();
    // The height still equals the old default, so it moves along. Once it has been set to 30 it
    // differs from the default, and the next change leaves it alone.
    Header->SetDefaultHeight(25);
    EXPECT_EQ(Header->Height(), 25);
    Header->SetHeight(30);
    Header->SetDefaultHeight(22);
    EXPECT_EQ(Header->Height(), 30);
    EXPECT_EQ(Header->DefaultHeight(), 22);
    // The default height is subject to the minimum height too, so 5 is raised to it.
    Header->SetDefaultHeight(5);
    EXPECT_EQ(Header->DefaultHeight(), Header->MinHeight());
}

TEST(VTreeHeader, ConstraintPercentsNeverCross) {
    TTestTree Tree(nullptr);
    TVTFixedAreaConstraints* Constraints = Tree.Header()->FixedAreaConstraints();
    EXPECT_EQ(Constraints->MaxWidthPercent(), 95);
    int32_t Changes = 0;
    Constraints->OnChange = [&](TObject*) { ++Changes; };
    Constraints->SetMinHeightPercent(30);
    // The value set last wins and pulls the other with it: a maximum of 20 lowers the minimum from
    // 30 to 20, and the next call raises the maximum to 30 again.
    Constraints->SetMaxHeightPercent(20);
    EXPECT_EQ(Constraints->MinHeightPercent(), 20);
    Constraints->SetMinHeightPercent(30);
    EXPECT_EQ(Constraints->MaxHeightPercent(), 30);
    Constraints->SetMinWidthPercent(97);
    EXPECT_EQ(Constraints->MaxWidthPercent(), 97);
    Constraints->SetMinWidthPercent(97);
    // Four of the five calls changed something. The adjusted partner causes no notification of its
    // own, and repeating 97 causes none.
    EXPECT_EQ(Changes, 4);
}

TEST(VTreeHeader, MainAndSortColumnStayInRange) {
    TTestTree Tree(nullptr);
    TVTHeader* Header = Tree.Header();
    EXPECT_EQ(Header->Options(), DefaultHeaderOptions);
    // Without columns no index is valid, so the result is NoColumn; with three columns the same 7
    // is cut to the last index, 2.
    Header->SetMainColumn(7);
    EXPECT_EQ(Header->MainColumn(), NoColumn);
    AddColumns(Tree, {10, 10, 10});
    Header->SetMainColumn(7);
    EXPECT_EQ(Header->MainColumn(), 2);
    Header->SetSortColumn(-5);
    EXPECT_EQ(Header->SortColumn(), NoColumn);
    Header->SetSortColumn(1);
    // Column 1 is the sort column already, so the call has no effect and the direction passed with
    // it is dropped too. SetSortDirection is the way to change the direction alone.
    Header->DoSetSortColumn(1, sdDescending);
    EXPECT_EQ(Header->SortDirection(), sdAscending);
    Header->SetSortDirection(sdDescending);
    EXPECT_EQ(Header->SortDirection(), sdDescending);
    EXPECT_EQ(Header->RestoreSelectionColumnIndex(), 0);
    // A value of -1 names no column of its own: the getter then answers 2, which is the main
    // column here.
    Header->SetRestoreSelectionColumnIndex(-1);
    EXPECT_EQ(Header->RestoreSelectionColumnIndex(), 2);
}

TEST(VTreeHeader, TheHeaderRectangleHasHeightOnlyWhileShown) {
    TSizedWindowTree Windowed(200, 100);
    TVTHeader* Header = Windowed.Tree.Header();
    // The rectangle is stored and not worked out on each query, so it has to be refreshed after
    // the header is shown or hidden, before InHeader is asked.
    Windowed.Tree.UpdateHeaderRect();
    EXPECT_FALSE(Header->InHeader(TPoint{5, -1}));
    Header->SetOptions(Header->Options() | hoVisible);
    Windowed.Tree.UpdateHeaderRect();
    // The rectangle is kept in window coordinates, so its top lies under the
    // border, above the client area.
    EXPECT_TRUE(Header->InHeader(TPoint{5, -1}));
    EXPECT_FALSE(Header->InHeader(TPoint{5, Header->Height()}));
}

TEST(VTreeHeader, SplitterAreaNeedsAVisibleHeader) {
    TSizedWindowTree Windowed(200, 100);
    TVTHeader* Header = Windowed.Tree.Header();
    Windowed.Tree.UpdateHeaderRect();
    for (int32_t Y : {-2, 0, 2}) EXPECT_FALSE(Header->InHeaderSplitterArea(TPoint{10, Y}));
    Header->SetOptions(Header->Options() | hoVisible);
    Windowed.Tree.UpdateHeaderRect();
    // Even with the header shown, a point three pixels above the client area's top is not in the
    // splitter area.
    EXPECT_FALSE(Header->InHeaderSplitterArea(TPoint{10, -3}));
}

TEST(VTreeHeader, RestoreColumnsGivesVisibleResizableColumnsTheirLastWidth) {
    TTestTree Tree(nullptr);
    TVTHeader* Header = Tree.Header();
    // Without animation each width changes in one step, so the last width remembered is the 40
    // from before and not one from the middle of the animation.
    Header->SetOptions(Header->Options() | hoDisableAnimatedResize);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {40, 40, 40});
    // Makes index and position differ, so a mix-up of the two while restoring would hit the wrong
    // column.
    Columns->Items(2)->SetPosition(0);
    for (int32_t I = 0; I < 3; ++I) Columns->Items(I)->SetWidth(90);
    // Column 0 can no longer be resized and column 1 is hidden, so both keep 90; column 2 alone
    // goes back to 40.
    Columns->Items(0)->SetOptions(Columns->Items(0)->Options() - coResizable);
    Columns->Items(1)->SetOptions(Columns->Items(1)->Options() - coVisible);
    Header->RestoreColumns();
    EXPECT_EQ(Columns->Items(0)->Width(), 90);
    EXPECT_EQ(Columns->Items(1)->Width(), 90);
    EXPECT_EQ(Columns->Items(2)->Width(), 40);
}

TEST(VTreeHeader, ScalingScalesHeightsLimitsAndColumns) {
    TTestTree Tree(nullptr);
    TVTHeader* Header = Tree.Header();
    TVirtualTreeColumn* Column = AddColumns(Tree, {60})->Items(0);
    Header->ChangeScale(3, 2);
    EXPECT_EQ(Header->MinHeight(), 15);
    EXPECT_EQ(Header->MaxHeight(), 15000);
    // The default of 19 times 3/2 is 28.5, which goes up to 29. Halves are not rounded to even
    // here, as they are for the scroll width.
    EXPECT_EQ(Header->Height(), 29);
    EXPECT_EQ(Column->Width(), 90);
    EXPECT_EQ(Column->MinWidth(), 15);
    EXPECT_EQ(Column->Spacing(), 5);
}

TEST(VTreeHeader, AssignCopiesSettingsButNotTheLimits) {
    TTestTree Source(nullptr);
    AddColumns(Source, {30, 70});
    TVTHeader* From = Source.Header();
    // The source's height is still its default, so this also sets the height to 30. The target
    // takes over that height but keeps its own default of 19.
    From->SetDefaultHeight(30);
    From->SetBackground(clRed);
    From->SetSortColumn(1);
    From->SetMainColumn(1);
    From->SetStyle(hsPlates);
    TTestTree Target(nullptr);
    // The header's height would otherwise follow the font it takes.
    Target.TreeOptions()->SetAutoOptions(Target.TreeOptions()->AutoOptions() - toAutoChangeScale);
    Target.SetHeader(From);
    TVTHeader* To = Target.Header();
    EXPECT_EQ(To->Columns()->Count(), 2);
    EXPECT_TRUE(To->Columns()->Equals(From->Columns()));
    EXPECT_EQ(To->Background(), clRed);
    EXPECT_EQ(To->SortColumn(), 1);
    EXPECT_EQ(To->MainColumn(), 1);
    EXPECT_EQ(To->Style(), hsPlates);
    EXPECT_EQ(To->Height(), 30);
    EXPECT_EQ(To->DefaultHeight(), 19);
    EXPECT_TRUE(To->ParentFont());

    TTestTree Whole(nullptr);
    // Assigning the whole tree carries the header along with its columns.
    Whole.Assign(&Source);
    EXPECT_EQ(Whole.Header()->Columns()->Count(), 2);
}

TEST(VTreeHeader, TheFontFollowsTheTreesUntilTheHeaderHasItsOwn) {
    TForm Form(nullptr);
    TTestTree Tree(nullptr);
    Tree.SetParent(&Form);
    TVTHeader* Header = Tree.Header();
    // The change passes from the form to the tree and on to the header, since both still use their
    // parent's font; the header's height is then fitted to the new font.
    Form.Font()->SetHeight(-24);
    EXPECT_EQ(Header->Font()->Height(), -24);
    EXPECT_EQ(Header->Height(), HeightOfQ(Header->Font()));
    Tree.Font()->SetName(L"Courier New");
    EXPECT_EQ(Header->Font()->Name(), L"Courier New");

    TFont Own;
    Own.SetHeight(-9);
    // Setting a font ends the following, so the tree's change to -30 right after does not reach
    // the header.
    Header->SetFont(&Own);
    Tree.Font()->SetHeight(-30);
    EXPECT_EQ(Header->Font()->Height(), -9);
    // Takes over the tree's current font at once and does not wait for its next change.
    Header->SetParentFont(true);
    EXPECT_EQ(Header->Font()->Height(), -30);
}

TEST(VTreeHeader, FreedImagesLeaveTheHeader) {
    TTestTree Tree(nullptr);
    // Created with new and without an owner, because the test itself must delete it while the
    // header still refers to it.
    auto* Images = new TImageList(nullptr);
    Tree.Header()->SetImages(Images);
    EXPECT_EQ(Tree.Header()->Images(), Images);
    // The header has to hear of the deletion and clear its pointer; otherwise it would go on to
    // draw from freed memory.
    delete Images;
    EXPECT_EQ(Tree.Header()->Images(), nullptr);
}

}  // namespace
