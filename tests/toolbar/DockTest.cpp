// Docks: the arrangement of windows in rows as one table of cases, and the
// dock's own rules (errors, postponed arrangements, rows by position).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ErrorOf.h"
#include "tests/toolbar/DockFixtures.h"

namespace {

// Lays out windows in a dock and compares where they end up with results written by hand. A case
// of the table gives each window's wanted row, position and options; one parameterized test builds
// the dock from it, sets the windows up while arranging is held back, then checks a text per
// window and the dock's thickness. The separate tests cover refused positions and parents, nested
// updates, finding a row by pixel position, and the notices for shown and hidden windows.
struct TBarCase {
    TPoint Content{46, 20};
    int32_t Row = 0;
    // Cases that leave this at -1 and give the window a row to itself expect it at 0.
    int32_t Pos = -1;
    bool FullSize = false;
    bool Stretch = false;
    bool Hidden = false;
    bool InsertRowBefore = false;
    TTBShrinkMode Shrink = tbsmNone;
    // Counts the frame too: content of 146 makes a window of 150, and with a minimum of 70 in a
    // dock of 60 it stops at 70, past the dock's end.
    int32_t Minimum = 0;
};

struct TArrangeCase {
    const char* Name;
    // Length along the rows: the form's width for a top dock, its height for a left one. Thickness
    // is measured across them.
    int32_t DockLength;
    std::vector<TBarCase> Bars;
    // Each window's effective row and bounds, in the order of Bars.
    std::vector<std::string> Expected;
    int32_t Thickness;
    bool LimitToOneRow = false;
    bool FixAlign = false;
    TTBDockPosition Position = dpTop;
};

void PrintTo(const TArrangeCase& Case, std::ostream* Os) { *Os << Case.Name; }

std::string Describe(TTBCustomDockableWindow* Bar) {
    // Only the row of a hidden window is compared; the bounds it still holds do not matter.
    if (!Bar->Visible()) return "r" + std::to_string(Bar->EffectiveDockRow()) + " hidden";
    return "r" + std::to_string(Bar->EffectiveDockRow()) + " " + std::to_string(Bar->Left()) + "," +
           std::to_string(Bar->Top()) + " " + std::to_string(Bar->Width()) + "x" + std::to_string(Bar->Height());
}

// Windows are 4 pixels longer than their content along the row (the dock
// allows no dragging, so there is no grip) and rows 4 pixels thicker.
const TArrangeCase ArrangeCases[] = {
    {"EmptyDockHasNoThickness", 300, {}, {}, 0},
    {"EmptyDockWithFixAlignKeepsOnePixel", 300, {}, {}, 1, false, true},
    {"WindowsStandAtTheirPositions", 300, {{.Pos = 0}, {.Pos = 100}}, {"r0 0,0 50x24", "r0 100,0 50x24"}, 24},
    {"PositionPastTheEndIsPulledBack", 200, {{.Pos = 0}, {.Pos = 500}}, {"r0 0,0 50x24", "r0 150,0 50x24"}, 24},
    {"OverlappingRequestPushesRight", 300, {{.Pos = 0}, {.Pos = 20}}, {"r0 0,0 50x24", "r0 50,0 50x24"}, 24},
    {"RowsStackByTheirThickestWindow",
     300,
     {{.Row = 0}, {.Content = {46, 30}, .Row = 1}},
     {"r0 0,0 50x24", "r1 0,24 50x34"},
     58},
    {"RowWrapsAtTheFirstWindowThatDoesNotFitKeepingItsPosition",
     250,
     {{.Content = {96, 20}, .Pos = 0}, {.Content = {96, 20}, .Pos = 100}, {.Content = {96, 20}, .Pos = 200}},
     {"r0 0,0 100x24", "r0 100,0 100x24", "r1 150,24 100x24"},
     48},
    {"LoneWindowWiderThanTheDockStays", 100, {{.Content = {296, 20}}}, {"r0 0,0 300x24"}, 24},
    {"FullSizeWindowTakesARowAloneAndTheWholeLength",
     300,
     {{.Pos = 0}, {.Pos = 100, .FullSize = true}},
     {"r1 0,24 50x24", "r0 0,0 300x24"},
     48},
    {"StretchTakesTheSpaceBeforeTheNextWindow",
     300,
     {{.Pos = 0, .Stretch = true}, {.Pos = 150}},
     {"r0 0,0 150x24", "r0 150,0 50x24"},
     24},
    {"LastStretchWindowReachesTheEnd", 300, {{.Stretch = true}}, {"r0 0,0 300x24"}, 24},
    {"OneRowShrinksAChevronWindowByTheOverlapAfterIt",
     150,
     {{.Content = {96, 20}, .Pos = 0, .Shrink = tbsmChevron, .Minimum = 30}, {.Content = {96, 20}, .Pos = 20}},
     {"r0 0,0 50x24", "r0 50,0 100x24"},
     24,
     true},
    {"OneRowShrinksFromTheEnd",
     150,
     {{.Content = {96, 20}, .Pos = 0}, {.Content = {96, 20}, .Pos = 20, .Shrink = tbsmChevron, .Minimum = 20}},
     {"r0 0,0 100x24", "r0 100,0 50x24"},
     24,
     true},
    {"ChevronWindowStopsAtItsMinimum",
     60,
     {{.Content = {146, 20}, .Shrink = tbsmChevron, .Minimum = 70}},
     {"r0 0,0 70x24"},
     24},
    {"WrapWindowShrinksAloneInItsRow",
     200,
     {{.Content = {296, 20}, .Shrink = tbsmWrap, .Minimum = 100}},
     {"r0 0,0 200x24"},
     24},
    {"WrapWindowSharingARowDoesNotShrink",
     200,
     {{.Content = {146, 20}, .Pos = 0, .Shrink = tbsmWrap, .Minimum = 50}, {.Content = {96, 20}, .Pos = 20}},
     {"r0 0,0 150x24", "r0 150,0 100x24"},
     24,
     true},
    {"HiddenWindowKeepsItsRowButTakesNoRoom",
     300,
     {{.Row = 0}, {.Row = 1, .Hidden = true}, {.Row = 2}},
     {"r0 0,0 50x24", "r1 hidden", "r2 0,24 50x24"},
     48},
    {"EmptyRowsCloseUp", 300, {{.Row = 0}, {.Row = 5}}, {"r0 0,0 50x24", "r1 0,24 50x24"}, 48},
    {"WindowPutBeforeItsRowMatesGetsANewRow",
     300,
     {{.Pos = 0}, {.Pos = 100, .InsertRowBefore = true}},
     {"r1 0,24 50x24", "r0 100,0 50x24"},
     48},
    {"InsertingARowIsIgnoredInOneRow",
     300,
     {{.Pos = 0}, {.Pos = 100, .InsertRowBefore = true}},
     {"r0 0,0 50x24", "r0 100,0 50x24"},
     24,
     true},
    {"LeftDockSwapsTheAxes",
     200,
     {{.Content = {20, 46}, .Pos = 0}, {.Content = {30, 46}, .Pos = 100}, {.Content = {20, 46}, .Row = 1}},
     {"r0 0,0 34x50", "r0 0,100 34x50", "r1 34,0 24x50"},
     58,
     false,
     false,
     dpLeft},
};

class ArrangeToolbarsTest : public testing::TestWithParam<TArrangeCase> {};

TEST_P(ArrangeToolbarsTest, PlacesEveryWindowAndSizesTheDock) {
    const TArrangeCase& Case = GetParam();
    const bool Vertical = Case.Position == dpLeft;
    TDockForm F(Vertical ? 300 : Case.DockLength, Vertical ? Case.DockLength : 200, Case.Position);
    F.Dock->SetAllowDrag(false);
    F.Dock->SetLimitToOneRow(Case.LimitToOneRow);
    // Holds arranging back until all windows have their row, position and options. Otherwise a
    // window could be placed with half of its settings, and FInsertRowBefore, set late and as a
    // plain field, could miss the arrangement.
    F.Dock->BeginUpdate();
    std::vector<TTestBar*> Bars;
    for (const TBarCase& Wanted : Case.Bars) {
        TTestBar* Bar = F.AddBar(Wanted.Content);
        Bar->SetDockRow(Wanted.Row);
        Bar->SetDockPos(Wanted.Pos);
        Bar->SetFullSize(Wanted.FullSize);
        Bar->SetStretch(Wanted.Stretch);
        Bar->ShrinkMode = Wanted.Shrink;
        Bar->MinimumShrink = Wanted.Minimum;
        Bar->FInsertRowBefore = Wanted.InsertRowBefore;
        if (Wanted.Hidden) Bar->Hide();
        Bars.push_back(Bar);
    }
    F.Dock->EndUpdate();
    // Set after the update has ended, so the setter itself has to bring the new thickness: the
    // empty dock goes from 0 to 1 with nothing else to arrange it.
    F.Dock->SetFixAlign(Case.FixAlign);

    std::vector<std::string> Got;
    for (TTestBar* Bar : Bars) Got.push_back(Describe(Bar));
    EXPECT_EQ(Got, Case.Expected);
    EXPECT_EQ(Vertical ? F.Dock->Width() : F.Dock->Height(), Case.Thickness);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrangeToolbarsTest, testing::ValuesIn(ArrangeCases),
                         [](const testing::TestParamInfo<TArrangeCase>& Info) { return Info.param.Name; });

TEST(Dock, RefusesAnotherPositionOrParentItCannotHave) {
    TDockForm F;
    F.AddBar();
    EXPECT_EQ(ErrorOf([&] { F.Dock->SetPosition(dpLeft); }),
              L"Cannot change Position of a TTBDock if it already contains controls");
    EXPECT_EQ(F.Dock->Position(), dpTop);
    auto* Inner = new TTBDock(F.Form.get());
    EXPECT_EQ(ErrorOf([&] { Inner->SetParent(F.Dock); }),
              L"A TTBDock control cannot be placed inside a tool window or another TTBDock");
    // AddBar runs inside the checked call and supplies a window of the dock as the wanted parent,
    // which tests the tool window half of the rule.
    EXPECT_EQ(ErrorOf([&] { Inner->SetParent(F.AddBar()); }),
              L"A TTBDock control cannot be placed inside a tool window or another TTBDock");
    EXPECT_EQ(Inner->Parent(), nullptr);
}

TEST(Dock, ArrangesOnceAtTheEndOfAnUpdate) {
    TDockForm F;
    TTestBar* A = F.AddBar();
    F.Dock->BeginUpdate();
    F.Dock->BeginUpdate();
    A->SetDockPos(120);
    TTestBar* B = F.AddBar({46, 40});
    // Closes the inner update only. Updates nest, so A still stands at 0 and the dock is still 24
    // thick, although B needs 44.
    F.Dock->EndUpdate();
    EXPECT_EQ(A->Left(), 0);
    EXPECT_EQ(F.Dock->Height(), 24);
    F.Dock->EndUpdate();
    // The outer end places both windows: A at its 120 and B in the same row, which takes the
    // thickness of its thicker window, 40 + 4 = 44.
    EXPECT_EQ(A->Left(), 120);
    EXPECT_EQ(B->EffectiveDockRow(), 0);
    EXPECT_EQ(F.Dock->Height(), 44);
}

TEST(Dock, FindsRowsByPositionAndCommitsWhereWindowsWent) {
    TDockForm F;
    TTestBar* A = F.AddBar();
    TTestBar* B = F.AddBar({40, 30});
    B->SetDockRow(3);
    // Nothing stands in rows 1 and 2, so the wanted row 3 closes up to 1.
    ASSERT_EQ(B->EffectiveDockRow(), 1);
    // Row 0 covers pixels 0 to 23, and row 1, with 30 of content and 4 of frame, pixels 24 to 57.
    // From 58 on the answer is 2, one past the last row.
    for (auto [Pos, Row] : {std::pair{0, 0}, {23, 0}, {24, 1}, {57, 1}, {58, 2}, {500, 2}})
        EXPECT_EQ(F.Dock->RowAtPosition(Pos), Row) << Pos;
    EXPECT_EQ(B->DockRow(), 3);

    // With this flag an arrangement writes the effective rows and positions back as the wanted
    // ones, 3 becoming 1 for B, and then clears the flag. Without it the wanted row stays as it
    // was set.
    F.Dock->SetCommitNewPositions(true);
    F.Dock->ArrangeToolbars();
    EXPECT_EQ(B->DockRow(), 1);
    EXPECT_EQ(A->DockPos(), 0);
    EXPECT_FALSE(F.Dock->CommitNewPositions());
}

TEST(Dock, ListsItsShownWindowsAndTellsOfChanges) {
    std::vector<std::pair<bool, TTBCustomDockableWindow*>> Heard;  // outlives the dock's last news
    TDockForm F;
    F.Dock->OnInsertRemoveBar = [&](TObject*, bool Inserting, TTBCustomDockableWindow* Bar) {
        Heard.push_back({Inserting, Bar});
    };
    TTestBar* A = F.AddBar();
    // Hiding is reported as a removal and showing as an insertion, which with the notice from
    // AddBar makes three entries.
    A->Hide();
    A->Show();
    EXPECT_EQ(Heard, (std::vector<std::pair<bool, TTBCustomDockableWindow*>>{{true, A}, {false, A}, {true, A}}));
    EXPECT_EQ(F.Dock->ToolbarCount(), 1);
    EXPECT_EQ(F.Dock->GetToolbars(0), A);
}

}  // namespace
