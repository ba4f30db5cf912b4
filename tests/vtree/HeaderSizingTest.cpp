// Several column widths at once: fitting columns to their content, spreading
// a change over a range with fair remainder pixels, spring columns, and the
// fixed area held inside its share of the client width.
#include <gtest/gtest.h>

#include <vector>

#include "frame/Forms.h"
#include "tests/vtree/TestTree.h"
#include "vtree/StringTree.h"

namespace {

std::vector<int32_t> Widths(TVirtualTreeColumns* Columns) {
    std::vector<int32_t> Result;
    for (int32_t I = 0; I < Columns->Count(); ++I) Result.push_back(Columns->Items(I)->Width());
    return Result;
}

// Three columns of 50 with room to 150 and down to 10: each change of 10
// gives its remainder pixel to the next column that has not had one in
// that direction, from the start growing and from the end shrinking.
TEST(VTreeResizeColumns, RemainderPixelsRotateOverTheRange) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {50, 50, 50});
    for (int32_t I = 0; I < 3; ++I) Columns->Items(I)->SetMaxWidth(150);
    const struct {
        int32_t ChangeBy;
        std::vector<int32_t> Widths;
        std::vector<bool> Bonus;
    } Steps[] = {
        {10, {54, 53, 53}, {true, false, false}},
        {10, {57, 57, 56}, {true, true, false}},
        {10, {60, 60, 60}, {true, true, true}},
        // Every column had its pixel: the flags start over.
        {10, {64, 63, 63}, {true, false, false}},
        // Shrinking: the pixel goes to the first column from the end whose
        // flag says it grew.
        {-10, {60, 60, 60}, {false, false, false}},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.ChangeBy);
        EXPECT_EQ(Tree.Header()->ResizeColumns(Step.ChangeBy, 0, 2), Step.ChangeBy);
        EXPECT_EQ(Widths(Columns), Step.Widths);
        for (int32_t I = 0; I < 3; ++I) EXPECT_EQ(Columns->Items(I)->BonusPixel(), Step.Bonus[I]) << I;
    }
    // Any other width change forgets the pixel.
    Columns->Items(0)->SetWidth(70);
    EXPECT_FALSE(Columns->Items(0)->BonusPixel());
}

TEST(VTreeResizeColumns, FreshColumnsShrinkFromTheRangeEnd) {
    TTestTree Tree(nullptr);
    TVirtualTreeColumns* Columns = AddColumns(Tree, {60, 60, 60});
    EXPECT_EQ(Tree.Header()->ResizeColumns(-10, 0, 2), -10);
    EXPECT_EQ(Widths(Columns), (std::vector<int32_t>{57, 57, 56}));
}

TEST(VTreeResizeColumns, LimitsOptionsAndTheRangeBoundTheChange) {
    const struct {
        int32_t ChangeBy;
        TColumnIndex Start, End;
        TVTColumnOptions Options;
        int32_t Result;
        std::vector<int32_t> Widths;
    } Cases[] = {
        // Column 1 may grow to 55 only, column 3 is not fixed; what a column
        // at its limit cannot take goes to the others in the next round.
        {30, 0, 3, {coVisible}, 30, {59, 55, 58, 58}},
        {200, 0, 3, {coVisible}, 200, {115, 55, 115, 115}},
        {400, 0, 3, {coVisible}, 5 + 3 * 100, {150, 55, 150, 150}},
        {-200, 0, 3, {coVisible}, -(3 * 40 + 40), {10, 10, 10, 10}},
        {30, 0, 3, {coVisible, coFixed}, 30, {63, 55, 62, 50}},
        {12, 2, 3, {coVisible}, 12, {50, 50, 56, 56}},
        {0, 0, 3, {coVisible}, 0, {50, 50, 50, 50}},
        {10, 0, -1, {coVisible}, 0, {50, 50, 50, 50}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.ChangeBy << " over " << Case.Start << ".." << Case.End);
        TTestTree Tree(nullptr);
        TVirtualTreeColumns* Columns = AddColumns(Tree, {50, 50, 50, 50});
        for (int32_t I = 0; I < 4; ++I) Columns->Items(I)->SetMaxWidth(150);
        Columns->Items(1)->SetMaxWidth(55);
        for (int32_t I = 0; I < 3; ++I) Columns->Items(I)->SetOptions(Columns->Items(I)->Options() | coFixed);
        EXPECT_EQ(Tree.Header()->ResizeColumns(Case.ChangeBy, Case.Start, Case.End, Case.Options), Case.Result);
        EXPECT_EQ(Widths(Columns), Case.Widths);
    }
}

// The fixed area grows to its share of the client width as far as the
// columns' maximums allow.
TEST(VTreeResizeColumns, TheFixedAreaGrowsToItsMinimumShareWithinTheMaximums) {
    TSizedWindowTree Windowed(200, 100);
    TVirtualTreeColumns* Columns = AddColumns(Windowed.Tree, {40, 40, 40});
    for (int32_t I = 0; I < 2; ++I) {
        Columns->Items(I)->SetOptions(Columns->Items(I)->Options() | coFixed);
        Columns->Items(I)->SetMaxWidth(70);
    }
    Windowed.Tree.Header()->FixedAreaConstraints()->SetMinWidthPercent(80);
    EXPECT_EQ(Widths(Columns), (std::vector<int32_t>{70, 70, 40}));
}

// Spring columns share each change of the header's width; fractions of a
// pixel stay with each column until they add up.
TEST(VTreeSpringColumns, WidthChangesAreSharedAndFractionsKept) {
    TSizedWindowTree Windowed(300, 100);
    TTestTree& Tree = Windowed.Tree;
    TVTHeader* Header = Tree.Header();
    TVirtualTreeColumns* Columns = AddColumns(Tree, {50, 50, 50, 50});
    for (int32_t I = 0; I < 3; ++I) Columns->Items(I)->SetOptions(Columns->Items(I)->Options() | coAutoSpring);
    Header->SetOptions(Header->Options() | hoAutoSpring);
    Header->DistributeSpringWidth();  // the width to start from
    const int32_t Width = Tree.Width();
    Tree.SetBounds(Tree.Left(), Tree.Top(), Width + 3, Tree.Height());
    EXPECT_EQ(Widths(Columns), (std::vector<int32_t>{51, 51, 51, 50}));
    Tree.SetBounds(Tree.Left(), Tree.Top(), Width + 4, Tree.Height());
    EXPECT_EQ(Widths(Columns), (std::vector<int32_t>{51, 51, 51, 50}));
    for (int32_t I = 0; I < 3; ++I) EXPECT_NEAR(Columns->Items(I)->SpringRest(), 1.0 / 3, 1e-5);
    Tree.SetBounds(Tree.Left(), Tree.Top(), Width + 6, Tree.Height());
    EXPECT_EQ(Widths(Columns), (std::vector<int32_t>{52, 52, 52, 50}));
    Tree.SetBounds(Tree.Left(), Tree.Top(), Width, Tree.Height());
    EXPECT_EQ(Widths(Columns), (std::vector<int32_t>{50, 50, 50, 50}));
}

// A string tree whose column C shows texts of 4, 12 and 20 "W"s in rows 0-2.
struct TFitFixture {
    TForm Form{nullptr};
    TVirtualStringTree Tree{nullptr};
    TVirtualTreeColumns* Columns;
    TFitFixture() {
        Form.SetBounds(50, 50, 500, 300);
        Tree.SetParent(&Form);
        Tree.SetBounds(0, 0, 400, 200);
        Columns = AddColumns(Tree, {30, 30, 30, 30});
        Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column, TVSTTextType, String& Text) {
            Text = String(static_cast<size_t>(4 + 8 * Node->Index() + Column), L'W');
        };
        Tree.SetRootNodeCount(3);
        Tree.HandleNeeded();
    }
};

TEST(VTreeAutoFit, ColumnsTakeTheirWidestContentExceptHiddenAndFixedSizeOnes) {
    TFitFixture Fixture;
    TVirtualTreeColumns* Columns = Fixture.Columns;
    TVirtualStringTree& Tree = Fixture.Tree;
    Columns->Items(1)->SetOptions(Columns->Items(1)->Options() - coVisible);
    Columns->Items(2)->SetOptions(Columns->Items(2)->Options() - coResizable);
    std::vector<TColumnIndex> Asked, Fitted;
    int32_t Before = 0, After = 0;
    Tree.OnBeforeAutoFitColumns = [&](TVTHeader*, TSmartAutoFitType& Type) {
        ++Before;
        Type = smaAllColumns;
    };
    Tree.OnBeforeAutoFitColumn = [&](TVTHeader* Header, TColumnIndex Column, TSmartAutoFitType&, bool& Allowed) {
        EXPECT_TRUE(Header->doingAutoFitColumns());
        Asked.push_back(Column);
        Allowed = Column != 3;
    };
    Tree.OnAfterAutoFitColumn = [&](TVTHeader*, TColumnIndex Column) { Fitted.push_back(Column); };
    Tree.OnAfterAutoFitColumns = [&](TVTHeader*) { ++After; };
    Tree.Header()->AutoFitColumns(false, smaNoColumn);
    EXPECT_EQ(Asked, (std::vector<TColumnIndex>{0, 3}));
    EXPECT_EQ(Fitted, std::vector<TColumnIndex>{0});
    EXPECT_EQ(Before, 1);
    EXPECT_EQ(After, 1);
    EXPECT_FALSE(Tree.Header()->doingAutoFitColumns());
    EXPECT_EQ(Columns->Items(0)->Width(), Tree.GetMaxColumnWidth(0));
    EXPECT_GT(Columns->Items(0)->Width(), 30);
    EXPECT_EQ(Widths(Columns)[1], 30);
    EXPECT_EQ(Widths(Columns)[2], 30);
    EXPECT_EQ(Widths(Columns)[3], 30);
}

TEST(VTreeAutoFit, TheRangeIsOfDisplayPositions) {
    TFitFixture Fixture;
    TVirtualTreeColumns* Columns = Fixture.Columns;
    Columns->Items(3)->SetPosition(0);  // order 3 0 1 2
    Fixture.Tree.Header()->AutoFitColumns(false, smaNoColumn, 0, 1);
    EXPECT_EQ(Columns->Items(3)->Width(), Fixture.Tree.GetMaxColumnWidth(3));
    EXPECT_EQ(Columns->Items(0)->Width(), Fixture.Tree.GetMaxColumnWidth(0));
    EXPECT_EQ(Columns->Items(1)->Width(), 30);
    EXPECT_EQ(Columns->Items(2)->Width(), 30);
}

}  // namespace
