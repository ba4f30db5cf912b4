// Dragging dockable windows: the geometry of a drag (rows, the rectangle
// under the cursor, the snapping distance) and scripted drags between rows,
// docks and floating forms, with the outline, the capture and the screen
// lock undone on every way out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"
#include "tests/toolbar/DragScript.h"

namespace {

// ---- RowAtOffset ------------------------------------------------------------------------

struct TRowCase {
    const char* Name;
    std::vector<TRowSize> Rows;
    // Whether the dragged window is full size. Such a window never shares a row, so every row then
    // splits at its half: with rows of 20, offset 12 is past 10 and answers row 1 with a new row
    // before it.
    bool FullSize;
    // Distance from the start of the first row across the rows. It may be negative or past the
    // last row, and both still have an answer.
    int32_t Offset;
    int32_t Row;
    // True opens a new row before Row, false joins Row. False with Row equal to the number of rows
    // means a new row at the end, as offset 55 gives row 3 of three.
    bool InsertBefore;
};

// googletest finds this overload by the argument's type and prints the case's name in a failure,
// in place of the raw bytes of the struct.
void PrintTo(const TRowCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Must stand above RowCases, which copies it while the globals of this file are initialized in
// order. Its rows cover 0 to 19, 20 to 39 and 40 to 59.
const std::vector<TRowSize> ThreeRows{{20, false}, {20, false}, {20, false}};

// A row of 20 that can be joined has quarters of 5: offsets 0 to 4 open a row before it, 5 to 14
// join it, and 15 to 19 count as the start of the next row. A row of size zero takes no offset but
// keeps its index, so offset 30 in sizes 20, 0, 20 answers row 2, not 1.
const TRowCase RowCases[] = {
    {"FirstQuarterOpensARowBefore", ThreeRows, false, 4, 0, true},
    {"MiddleHalfStartsAfterTheQuarter", ThreeRows, false, 5, 0, false},
    {"MiddleHalfEndsBeforeTheLastQuarter", ThreeRows, false, 14, 0, false},
    {"LastQuarterFallsToTheNextRow", ThreeRows, false, 15, 1, true},
    {"SecondRowJoined", ThreeRows, false, 30, 1, false},
    {"LastQuarterOfTheLastRowOpensOneAtTheEnd", ThreeRows, false, 55, 3, false},
    {"PastTheEnd", ThreeRows, false, 500, 3, false},
    {"BeforeTheStart", ThreeRows, false, -10, 0, true},
    {"FullSizeRowFirstHalf", {{20, true}, {20, false}}, false, 9, 0, true},
    {"FullSizeRowIsNeverJoined", {{20, true}, {20, false}}, false, 10, 1, true},
    {"FullSizeWindowJoinsNoRow", ThreeRows, true, 12, 1, true},
    {"RowsOfSizeZeroAreSkipped", {{0, false}, {20, false}}, false, 0, 1, true},
    {"RowOfSizeZeroOpensNoRowBeforeTheStart", {{0, false}, {20, false}}, false, -5, 1, true},
    {"RowOfSizeZeroInTheMiddle", {{20, false}, {0, false}, {20, false}}, false, 30, 2, false},
    {"NoRows", {}, false, 0, 0, false},
};

class RowAtOffsetTest : public testing::TestWithParam<TRowCase> {};

TEST_P(RowAtOffsetTest, AnswersTheRowAndWhetherANewOneGoesBefore) {
    const TRowCase& Case = GetParam();
    // Starts as the opposite of the expected answer, so a call that leaves the output untouched
    // fails in either case.
    bool InsertBefore = !Case.InsertBefore;
    EXPECT_EQ(RowAtOffset(Case.Rows, Case.Offset, Case.FullSize, InsertBefore), Case.Row);
    EXPECT_EQ(InsertBefore, Case.InsertBefore);
}

// The names become part of the test names, so each has to be unique in its table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RowAtOffsetTest, testing::ValuesIn(RowCases),
                         [](const auto& Info) { return Info.param.Name; });

// ---- DragRectFor ------------------------------------------------------------------------

struct TRectCase {
    const char* Name;
    // Size of the rectangle to place, which may differ from the size the window had when it was
    // grabbed.
    TPoint Size;
    // The grabbed point, then the last pixel of the grabbed window, which is its size less one: a
    // window of 40 x 20 gives 39, 19.
    TDragGrab Grab;
    TRect Expected;  // with the cursor at 200, 300
};

void PrintTo(const TRectCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The grab point is scaled from the old last pixel to the new one and taken off the cursor. For
// the larger window that is 200 - 51 = 149 and 300 - 26 = 274. Scaling by last pixels keeps the
// far corner exact: 99 * 39 / 39 = 99 gives a left of 101 and a right of 201, so the cursor is on
// the last pixel inside. A last pixel of 0 leaves nothing to divide by, and the offset is then 0.
const TRectCase RectCases[] = {
    {"SameSizeKeepsTheGrabPoint", {40, 20}, {{10, 5}, {39, 19}}, {190, 295, 230, 315}},
    // 99 * 20 / 39 = 50.8 and 49 * 10 / 19 = 25.8 round up.
    {"LargerKeepsTheProportion", {100, 50}, {{20, 10}, {39, 19}}, {149, 274, 249, 324}},
    {"FarCornerStaysUnderTheCursor", {100, 50}, {{39, 19}, {39, 19}}, {101, 251, 201, 301}},
    {"TopLeftCorner", {100, 50}, {{0, 0}, {39, 19}}, {200, 300, 300, 350}},
    {"OnePixelWideGrabsAtTheLeft", {100, 50}, {{0, 10}, {0, 19}}, {200, 274, 300, 324}},
    {"OnePixelFormGrabsAtTheCorner", {100, 50}, {{0, 0}, {0, 0}}, {200, 300, 300, 350}},
};

class DragRectForTest : public testing::TestWithParam<TRectCase> {};

TEST_P(DragRectForTest, PlacesTheRectangleUnderTheCursor) {
    const TRectCase& Case = GetParam();
    // The cursor is the same for all cases, so the expected rectangles can be worked out from 200,
    // 300 alone.
    const TRect R = DragRectFor(Case.Size, {200, 300}, Case.Grab);
    EXPECT_EQ(R.left, Case.Expected.left);
    EXPECT_EQ(R.top, Case.Expected.top);
    EXPECT_EQ(R.right, Case.Expected.right);
    EXPECT_EQ(R.bottom, Case.Expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragRectForTest, testing::ValuesIn(RectCases),
                         [](const auto& Info) { return Info.param.Name; });

// ---- CursorNearDock ---------------------------------------------------------------------

struct TNearCase {
    const char* Name;
    // True for a dock at the left or right side. It then gets no extra distance above or below,
    // only its margin.
    bool LeftRight;
    int PPI;
    TDragGrab Grab;
    TPoint Cursor;
    bool Near;
};

void PrintTo(const TNearCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A dock of 0, 0 - 300, 30 (-3, -3 - 303, 33 with its margin) and a window
// of 50 x 26 at it.
const TDragGrab GrabLeft{{0, 0}, {49, 25}};
// Grabbed at the bottom right pixel, so the whole snapping distance falls after and below the dock
// and none before or above it.
const TDragGrab GrabRight{{49, 25}, {49, 25}};
// Its last pixel is 0, which leaves no proportion to split the distance by. It has to behave like
// GrabLeft, with all of the distance before the dock.
const TDragGrab GrabPixel{{0, 0}, {0, 0}};

// At 96 pixels per inch the distance is 25. Grabbed at the left, the reach begins at -3 - 25 =
// -28, which is still in, and ends at the margin's edge, 303, which is out. Grabbed at the right
// it ends at 303 + 25 = 328, so 327 is the last point in. At 144 the same sum is -5 - 38 = -43.
const TNearCase NearCases[] = {
    {"GrabbedAtTheLeftReachesAllTheWayBefore", false, 96, GrabLeft, {-28, 10}, true},
    {"JustOutBefore", false, 96, GrabLeft, {-29, 10}, false},
    {"GrabbedAtTheLeftReachesNothingAfter", false, 96, GrabLeft, {302, 10}, true},
    {"JustOutAfter", false, 96, GrabLeft, {303, 10}, false},
    {"GrabbedAtTheRightReachesAfter", false, 96, GrabRight, {327, 10}, true},
    {"GrabbedAtTheRightEndsAfter", false, 96, GrabRight, {328, 10}, false},
    {"GrabbedAtTheRightReachesNothingBefore", false, 96, GrabRight, {-4, 10}, false},
    {"AboveWithinTheDistance", false, 96, GrabLeft, {100, -28}, true},
    {"AboveTooFar", false, 96, GrabLeft, {100, -29}, false},
    {"BelowGrabbedAtTheTop", false, 96, GrabLeft, {100, 33}, false},
    {"BelowGrabbedAtTheBottom", false, 96, GrabRight, {100, 57}, true},
    {"SideDockTakesNothingAbove", true, 96, GrabLeft, {100, -4}, false},
    {"SideDockTakesItsMargin", true, 96, GrabLeft, {100, -3}, true},
    {"SideDockTakesNothingBelow", true, 96, GrabRight, {100, 33}, false},
    // At 144 pixels per inch the margin is 5 and the distance 38.
    {"ScaledDistance", false, 144, GrabLeft, {-43, 10}, true},
    {"ScaledDistanceEnds", false, 144, GrabLeft, {-44, 10}, false},
    {"OnePixelFormReachesTheEnd", false, 96, GrabPixel, {302, 10}, true},
    {"OnePixelFormReachesBefore", false, 96, GrabPixel, {-28, 10}, true},
};

class CursorNearDockTest : public testing::TestWithParam<TNearCase> {};

TEST_P(CursorNearDockTest, SnapsWithinTheDistanceSplitByTheGrabPoint) {
    const TNearCase& Case = GetParam();
    // The dock goes in without its margin; the function adds the margin itself, scaled by PPI.
    EXPECT_EQ(CursorNearDock({0, 0, 300, 30}, Case.LeftRight, Case.PPI, {50, 26}, Case.Cursor, Case.Grab), Case.Near);
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorNearDockTest, testing::ValuesIn(NearCases),
                         [](const auto& Info) { return Info.param.Name; });

// ---- Scripted drags ---------------------------------------------------------------------

// A point on the window's grip, halfway down.
TPoint GripOf(TWinControl* Bar) {
    const TRect R = ScreenRectOf(Bar);
    return {R.left + 3, (R.top + R.bottom) / 2};
}

// PtInRect counts the left and top edges as inside and the right and bottom edges as outside.
bool Contains(const TRect& R, const TPoint& P) { return PtInRect(&R, P) != FALSE; }

// A form at the screen's top left with a top dock holding A (row 0) and
// B (row 1), and an empty left dock.
class DragTest : public testing::Test {
protected:
    // A skip here keeps the test body from running, so the pointers below are not used while they
    // are unset.
    void SetUp() override {
        if (!CursorFollows()) GTEST_SKIP() << "SetCursorPos did not move the cursor";
        Left = new TTBDock(F.Form.get());
        Left->SetPosition(dpLeft);
        Left->SetParent(F.Form.get());
        A = F.AddBar();
        B = F.AddBar();
        // Gives B a row of its own; the row drags start from A in row 0 and B in row 1.
        B->SetDockRow(1);
        F.Form->Show();
        // The condition is never true, so the pump runs to its limit and the messages from showing
        // the form are handled before a drag begins.
        PumpUntil([] { return false; }, 50);
    }

    // Presses at From, plays the steps and answers when the loop has ended.
    void Drag(TTBCustomDockableWindow* Bar, TPoint From, std::vector<TStep> Steps) {
        SetCursorPos(From.x, From.y);
        TMenuScript Script(std::move(Steps), VK_ESCAPE);
        // BeginMoving takes the press in the window's client coordinates, while From and the steps
        // are on the screen.
        const TPoint P = Bar->ScreenToClient(From);
        Bar->BeginMoving(P.x, P.y);
        EXPECT_TRUE(Script.Finished()) << "the loop ended before the script";
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(Bar->DragMode());
        EXPECT_FALSE(ScreenLocked());
    }

    TDockForm F;
    TTBDock* Left;
    TTestBar* A;
    TTestBar* B;
};

// Where the window is: its dock and effective row, "floating" or "plain".
std::string PlaceOf(TTestBar* Bar, TTBDock* Top) {
    if (Bar->Floating()) return "floating";
    if (!Bar->Docked()) return "plain";
    return (Bar->CurrentDock() == Top ? "top " : "left ") + std::to_string(Bar->EffectiveDockRow());
}

struct TRowDrag {
    const char* Name;
    bool DragA;  // else B
    // Screen point of the release. The rows start at the top of the screen, so y 2 is in the first
    // quarter of row 0, which ends at 6, and y 12 is in the middle that joins it.
    TPoint To;
    const char* PlaceA;
    const char* PlaceB;  // nullptr: not looked at
};

void PrintTo(const TRowDrag& Case, std::ostream* Out) { *Out << Case.Name; }

// Rows are 24 pixels thick; a grip grabbed halfway down puts the middle of
// the window at the cursor.
const TRowDrag RowDrags[] = {
    {"TopQuarterOpensARowAbove", false, {100, 2}, "top 1", "top 0"},
    {"MiddleJoinsTheRow", false, {150, 12}, "top 0", "top 0"},
    {"BelowTheLastRowOpensOneAtTheEnd", true, {100, 46}, "top 1", "top 0"},
    {"ToTheLeftDock", true, {2, 120}, "left 0", nullptr},
    {"OffEveryDockFloats", true, {150, 120}, "floating", nullptr},
};

// Combine pairs each drag with both values of SmoothDrag, and the expected place is the same for
// live and outline dragging.
class RowDragTest : public DragTest, public testing::WithParamInterface<std::tuple<TRowDrag, bool>> {};

TEST_P(RowDragTest, EndsInTheRowUnderTheCursor) {
    const auto& [Case, Smooth] = GetParam();
    TTestBar* Dragged = Case.DragA ? A : B;
    Dragged->SetSmoothDrag(Smooth);
    // The first move stops one pixel beside the target. In a smooth drag the second move is then
    // decided with the window already in its new place, so a row that flips once the layout has
    // changed would show.
    Drag(Dragged, GripOf(Dragged), {MoveTo({Case.To.x + 1, Case.To.y}), MoveTo(Case.To), Release()});
    EXPECT_EQ(PlaceOf(A, F.Dock), Case.PlaceA);
    if (Case.PlaceB) {
        EXPECT_EQ(PlaceOf(B, F.Dock), Case.PlaceB);
        // B's requested row has to follow the renumbering when a row is opened or closed around
        // it, even where A was the one dragged.
        EXPECT_EQ(B->DockRow(), B->EffectiveDockRow());
    }
    if (Dragged->Docked()) {
        EXPECT_EQ(Dragged->DockRow(), Dragged->EffectiveDockRow()) << "the row shown is the one asked for";
        EXPECT_EQ(Dragged->DockPos(), Dragged->EffectiveDockPos());
    }
    if (Dragged->Floating()) { EXPECT_TRUE(Contains(ScreenRectOf(Dragged->FloatParent()), Case.To)); }
    // A docked window has its present dock as the last one. A floating one still remembers the top
    // dock it was dragged from.
    EXPECT_EQ(Dragged->LastDock(), Dragged->Docked() ? Dragged->CurrentDock() : F.Dock);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowDragTest, testing::Combine(testing::ValuesIn(RowDrags), testing::Bool()),
                         [](const auto& Info) {
                             // Adds the mode to the name, since each case appears twice and the
                             // names must differ: ToTheLeftDockSmooth and ToTheLeftDockOutline.
                             return std::string(std::get<0>(Info.param).Name) +
                                    (std::get<1>(Info.param) ? "Smooth" : "Outline");
                         });

TEST_F(DragTest, WindowLeftFloatingGetsItsRowAndPositionBack) {
    // Asks for a row far past the end, so that the row asked for, 7, differs from the row shown,
    // 1. Only then can the test tell whether the drag gave back the request or the effective row.
    B->SetDockRow(7);
    B->SetDockPos(30);
    ASSERT_EQ(B->EffectiveDockRow(), 1);
    Drag(B, GripOf(B), {MoveTo({150, 120}), Release()});
    EXPECT_TRUE(B->Floating());
    EXPECT_EQ(B->DockRow(), 7);
    EXPECT_EQ(B->DockPos(), 30);
}

TEST_F(DragTest, FloatingWindowOverADockDocksOnlyOnceTheMouseMoves) {
    A->SetFloating(true);
    // Puts the floating form over the top dock, which B still keeps open, so the press itself
    // already lies on a docking target.
    A->SetFloatingPosition({100, 2});
    const TRect Form = ScreenRectOf(A->FloatParent());
    const TPoint Caption{Form.left + 20, Form.top + 8};
    // Without this overlap the first check below would pass for no reason, as there would be no
    // dock to snap to.
    ASSERT_TRUE(Contains(ScreenRectOf(F.Dock), Caption));
    bool FloatingAtFirst = false, DockedAfterAMove = false;
    // The first step looks before any movement. The next moves by a single pixel, which is enough
    // to dock.
    Drag(A, Caption,
         {Then([&] { FloatingAtFirst = A->Floating(); }), MoveTo({Caption.x + 1, Caption.y}),
          Then([&] { DockedAfterAMove = A->Docked(); }), Release()});
    EXPECT_TRUE(FloatingAtFirst);
    EXPECT_TRUE(DockedAfterAMove);
    EXPECT_EQ(A->CurrentDock(), F.Dock);
    EXPECT_EQ(A->FloatParent(), nullptr) << "the floating form left behind is freed";
}

TEST_F(DragTest, CtrlKeepsTheWindowFloatingAndCountsAtOnce) {
    std::vector<std::string> Seen;
    // Makes a fresh step at each call that notes A's place when the script reaches it, while the
    // loop is still running.
    auto Record = [&] { return Then([&] { Seen.push_back(PlaceOf(A, F.Dock)); }); };
    // The cursor rests over row 0 during the key messages, so each change between docked and
    // floating comes from the key alone, without a mouse move. The last key press is not recorded;
    // its effect is seen after the release, when the window stays floating.
    Drag(A, GripOf(A),
         {MoveTo({150, 120}), MoveTo({150, 12}), Record(), PostToCapture(WM_KEYDOWN, VK_CONTROL), Record(),
          PostToCapture(WM_KEYUP, VK_CONTROL), Record(), PostToCapture(WM_KEYDOWN, VK_CONTROL), Release()});
    EXPECT_EQ(Seen, (std::vector<std::string>{"top 0", "floating", "top 0"}));
    EXPECT_EQ(PlaceOf(A, F.Dock), "floating");
}

struct TChoiceCase {
    const char* Name;
    TTBDockMode Mode;
    // What the left dock's handler answers; it does not limit the top dock.
    bool LeftRefuses;
    const char* Place;
};

void PrintTo(const TChoiceCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TChoiceCase ChoiceCases[] = {
    {"AcceptingDockTakesIt", dmCanFloat, false, "left 0"},
    {"RefusingDockIsPassedOver", dmCanFloat, true, "floating"},
    {"CannotFloatStaysWhereItWas", dmCannotFloat, true, "top 0"},
    {"CannotFloatTakesAnotherDock", dmCannotFloat, false, "left 0"},
    {"CannotChangeDocksIsOfferedOnlyItsOwn", dmCannotFloatOrChangeDocks, false, "top 0"},
};

class DockChoiceTest : public DragTest, public testing::WithParamInterface<TChoiceCase> {};

TEST_P(DockChoiceTest, FollowsTheDockModeAndTheDocksRequests) {
    const TChoiceCase& Case = GetParam();
    A->SetDockMode(Case.Mode);
    int Requests = 0;
    // Only the left dock has a handler. It captures locals by reference, which is sound here
    // because Drag finishes the loop before they go out of scope.
    Left->OnRequestDock = [&](TObject* Sender, TTBCustomDockableWindow* Bar, bool& Accept) {
        EXPECT_EQ(Sender, Left);
        EXPECT_EQ(Bar, A);
        ++Requests;
        Accept = !Case.LeftRefuses;
    };
    const TRect Before = ScreenRectOf(A);
    bool NoEntry = false;
    // The drag first stops off every dock, where the cursor shape is read inside the loop, then
    // goes on to the left dock and drops there. LoadCursorW gives the same shared handle for a
    // system cursor each time, so comparing handles is enough.
    Drag(A, GripOf(A),
         {MoveTo({150, 120}), Then([&] { NoEntry = GetCursor() == LoadCursorW(nullptr, IDC_NO); }), MoveTo({2, 120}),
          Release()});
    EXPECT_EQ(PlaceOf(A, F.Dock), Case.Place);
    // A window that cannot float has nowhere to go at that point, so the no-entry cursor shows in
    // both modes that forbid floating.
    EXPECT_EQ(NoEntry, Case.Mode != dmCanFloat) << "the cursor off every dock";
    // A window that may not change docks never gets as far as asking the left dock.
    EXPECT_EQ(Requests > 0, Case.Mode != dmCannotFloatOrChangeDocks);
    const TRect After = ScreenRectOf(A);
    // Where the drop was not possible, the window has to be back at the same pixels, not just in
    // the same row.
    if (PlaceOf(A, F.Dock) == "top 0") { EXPECT_TRUE(EqualRect(&Before, &After)); }
}

INSTANTIATE_TEST_SUITE_P(Cases, DockChoiceTest, testing::ValuesIn(ChoiceCases),
                         [](const auto& Info) { return Info.param.Name; });

TEST_F(DragTest, DockThatCannotBeDraggedToIsNoTarget) {
    // First half: the dock refuses all drags, so the window floats although the cursor is on the
    // dock.
    Left->SetAllowDrag(false);
    Drag(A, GripOf(A), {MoveTo({2, 120}), Release()});
    EXPECT_EQ(PlaceOf(A, F.Dock), "floating");
    // Puts A back in the top dock, so the second drag starts from a docked grip again.
    A->SetFloating(false);
    A->SetCurrentDock(F.Dock);
    // The dock is open again, so in the second half only the window's own DockableTo can rule it
    // out.
    Left->SetAllowDrag(true);
    A->SetDockableTo({dpTop});
    Drag(A, GripOf(A), {MoveTo({2, 120}), Release()});
    EXPECT_EQ(PlaceOf(A, F.Dock), "floating");
}

// ---- Split mode -------------------------------------------------------------------------

// Three windows that shrink behind a chevron, too long together for the dock.
class SplitTest : public DragTest {
protected:
    void SetUp() override {
        DragTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the code
        // below would use windows that were never created.
        if (IsSkipped()) return;
        for (TTestBar* Bar : {A, B}) Bar->SetDockRow(0);
        C = F.AddBar();
        for (TTestBar* Bar : {A, B, C}) {
            // Three contents of 100 make the row crowded, and the minimum of 30 leaves each window
            // room to give way.
            Bar->Content = {100, 20};
            Bar->ShrinkMode = tbsmChevron;
            Bar->MinimumShrink = 30;
        }
        A->SetDockPos(0);
        B->SetDockPos(110);
        C->SetDockPos(220);
    }
    TTestBar* C = nullptr;
};

TEST_F(SplitTest, DragAlongACrowdedRowShrinksTheWindowsBeforeIt) {
    // The widths are taken together because the test does not fix which of the two windows gives
    // way, or by how much.
    const int32_t BeforeWidths = A->Width() + B->Width();
    const TPoint Grip = GripOf(C);
    bool Splitting = false;
    // Moves left in small steps along the same height, so the cursor never leaves the row.
    // DragSplitting is read inside the loop because it is off again once the drag has ended.
    Drag(C, Grip,
         {MoveTo({Grip.x - 5, Grip.y}), MoveTo({Grip.x - 20, Grip.y}), MoveTo({Grip.x - 40, Grip.y}),
          MoveTo({Grip.x - 60, Grip.y}), Then([&] { Splitting = C->DragSplitting(); }), Release()});
    EXPECT_TRUE(Splitting);
    EXPECT_FALSE(C->DragSplitting());
    for (TTestBar* Bar : {A, B, C}) EXPECT_EQ(PlaceOf(Bar, F.Dock), "top 0");
    EXPECT_LT(A->Left(), B->Left());
    EXPECT_LT(B->Left(), C->Left()) << "the order stays";
    EXPECT_LT(A->Width() + B->Width(), BeforeWidths) << "the windows before it shrink";
}

TEST_F(SplitTest, LeavingTheRowFirstEndsTheChanceToSplit) {
    const TPoint Grip = GripOf(C);
    // Starts as true, so the test also fails if the step that reads it never runs.
    bool Splitting = true;
    // The first move goes 22 pixels down from the middle of the grip and so out of the row. The
    // later moves match those of a split, but coming back to the row does not bring the split
    // back.
    Drag(C, Grip,
         {MoveTo({Grip.x - 5, Grip.y + 22}), MoveTo({Grip.x - 5, Grip.y}), MoveTo({Grip.x - 40, Grip.y}),
          Then([&] { Splitting = C->DragSplitting(); }), Release()});
    EXPECT_FALSE(Splitting);
}

TEST_F(SplitTest, RoomyRowDoesNotSplit) {
    // Makes room for all three windows. The grip is looked up after this, since C can sit
    // elsewhere in the longer row.
    F.Form->SetBounds(0, 0, 600, 200);
    const TPoint Grip = GripOf(C);
    bool Splitting = true;
    Drag(C, Grip,
         {MoveTo({Grip.x - 5, Grip.y}), MoveTo({Grip.x - 40, Grip.y}), Then([&] { Splitting = C->DragSplitting(); }),
          Release()});
    EXPECT_FALSE(Splitting);
}

// ---- Ways out ---------------------------------------------------------------------------

struct TCancelCase {
    const char* Name;
    // The step that ends the drag, played while the outline is on the screen.
    TStep End;
};

void PrintTo(const TCancelCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Three ends are messages to the window with the capture, one takes the capture away, and one
// posts a quit, which must end the loop without being lost to the program.
const TCancelCase CancelCases[] = {
    {"Escape", PostToCapture(WM_KEYDOWN, VK_ESCAPE)},
    {"AnotherPress", PostToCapture(WM_LBUTTONDOWN)},
    {"DoubleClick", PostToCapture(WM_LBUTTONDBLCLK)},
    {"LostCapture", Then([] { ReleaseCapture(); })},
    {"Quit", Then([] { PostQuitMessage(7); })},
};

class CancelTest : public DragTest, public testing::WithParamInterface<TCancelCase> {};

// Without SmoothDrag an outline follows the mouse; a cancel leaves the
// window and the screen as they were.
TEST_P(CancelTest, OutlineDragLeavesWindowAndScreenAsTheyWere) {
    A->SetSmoothDrag(false);
    const TRect Before = ScreenRectOf(A);
    // Surrounds 150, 120, where the drag stops, so the outline would cross these pixels.
    const TRect Probe{100, 80, 220, 180};
    const std::vector<uint32_t> Clean = ScreenPixels(Probe);
    bool Locked = false;
    std::vector<uint32_t> During;
    Drag(A, GripOf(A),
         {MoveTo({150, 120}), Then([&] {
              // Lock and pixels have to be read inside the loop; both are restored by the time
              // Drag returns.
              Locked = ScreenLocked();
              During = ScreenPixels(Probe);
          }),
          GetParam().End});
    MSG Quit;
    // The loop has to pass the quit on with its code, 7. Removing it here keeps it from ending a
    // message loop in a later test.
    const bool QuitPosted = PeekMessageW(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    EXPECT_EQ(QuitPosted, std::string(GetParam().Name) == "Quit");
    if (QuitPosted) { EXPECT_EQ(Quit.wParam, 7u); }
    EXPECT_TRUE(Locked) << "the desktop is locked while the outline shows";
    EXPECT_EQ(PlaceOf(A, F.Dock), "top 0");
    const TRect After = ScreenRectOf(A);
    EXPECT_TRUE(EqualRect(&Before, &After));
    EXPECT_TRUE(ScreenPixels(Probe) == Clean) << "no outline is left";
    // Comes last, so the checks above have already counted. If no outline was ever seen, finding
    // none at the end proves little, and the test is reported as skipped.
    if (During == Clean) GTEST_SKIP() << "Wine showed no outline drawn on the desktop DC under LockWindowUpdate";
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelTest, testing::ValuesIn(CancelCases),
                         [](const auto& Info) { return Info.param.Name; });

TEST_F(DragTest, CancelledSmoothDragStaysWhereTheLastStepPutIt) {
    // SmoothDrag is left at its default, which moves the real window at each step. Escape only
    // ends the loop then; there is no outline to drop and no way back to the dock.
    Drag(A, GripOf(A), {MoveTo({150, 120}), PostToCapture(WM_KEYDOWN, VK_ESCAPE)});
    EXPECT_EQ(PlaceOf(A, F.Dock), "floating");
    EXPECT_TRUE(Contains(ScreenRectOf(A->FloatParent()), {150, 120}));
}

TEST_F(DragTest, ExceptionFromARequestUndoesTheLoop) {
    A->SetSmoothDrag(false);
    // Raised by a step in mid-drag, so the handler throws only once the outline has been drawn and
    // the screen locked.
    bool Throw = false;
    Left->OnRequestDock = [&](TObject*, TTBCustomDockableWindow*, bool&) {
        if (Throw) throw Exception(L"no docking now");
    };
    const TRect Probe{100, 80, 220, 180};
    const std::vector<uint32_t> Clean = ScreenPixels(Probe);
    SetCursorPos(GripOf(A).x, GripOf(A).y);
    // Runs the loop without Drag, because the exception would skip the checks made there. No
    // release is needed, as the exception is what ends the loop.
    TMenuScript Script({MoveTo({150, 120}), Then([&] { Throw = true; }), MoveTo({2, 120})}, VK_ESCAPE);
    const TPoint P = A->ScreenToClient(GripOf(A));
    EXPECT_THROW(A->BeginMoving(P.x, P.y), Exception);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(ScreenLocked());
    EXPECT_FALSE(A->DragMode());
    EXPECT_EQ(PlaceOf(A, F.Dock), "top 0");
    EXPECT_EQ(A->FloatParent(), nullptr);
    EXPECT_TRUE(ScreenPixels(Probe) == Clean) << "no outline is left";
}

// ---- Where the loop starts --------------------------------------------------------------

struct TStartCase {
    const char* Name;
    // Whether the window floats before the press, and so also what it must be after the cancel.
    bool Floating;
    // The window and message pressed on, and the point (screen) of the press.
    std::function<void(TTestBar*, HWND&, UINT&, WPARAM&, TPoint&)> Press;
};

void PrintTo(const TStartCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TStartCase StartCases[] = {
    {"Grip", false,
     [](TTestBar* Bar, HWND& Wnd, UINT& Msg, WPARAM& Code, TPoint& At) {
         Wnd = Bar->Handle();
         Msg = WM_NCLBUTTONDOWN;
         Code = HTDockedGrip;
         At = GripOf(Bar);
     }},
    {"EmptyClientPoint", false,
     [](TTestBar* Bar, HWND& Wnd, UINT& Msg, WPARAM& Code, TPoint& At) {
         Wnd = Bar->Handle();
         Msg = WM_LBUTTONDOWN;
         Code = MK_LBUTTON;
         At = Bar->ClientToScreen({20, 10});
     }},
    {"FloatingCaption", true,
     [](TTestBar* Bar, HWND& Wnd, UINT& Msg, WPARAM& Code, TPoint& At) {
         // The caption belongs to the floating form, so the press goes to the form's window
         // although the bar is what gets dragged.
         Wnd = Bar->FloatParent()->Handle();
         Msg = WM_NCLBUTTONDOWN;
         Code = HTFloatingCaption;
         const TRect R = ScreenRectOf(Bar->FloatParent());
         At = {R.left + 10, R.top + 8};
     }},
    {"FloatingClientPoint", true,
     [](TTestBar* Bar, HWND& Wnd, UINT& Msg, WPARAM& Code, TPoint& At) {
         Wnd = Bar->Handle();
         Msg = WM_LBUTTONDOWN;
         Code = MK_LBUTTON;
         At = Bar->ClientToScreen({20, 10});
     }},
};

class StartTest : public DragTest, public testing::WithParamInterface<TStartCase> {};

TEST_P(StartTest, PressStartsTheMovingLoop) {
    const TStartCase& Case = GetParam();
    if (Case.Floating) {
        A->SetFloating(true);
        // Well away from both docks, so the window has no reason to dock during the loop.
        A->SetFloatingPosition({400, 300});
    }
    HWND Wnd = nullptr;
    UINT Msg = 0;
    WPARAM Code = 0;
    TPoint At{};
    Case.Press(A, Wnd, Msg, Code, At);
    SetCursorPos(At.x, At.y);
    TPoint Lparam = At;
    // A client message carries client coordinates and the non-client ones carry screen
    // coordinates, so only WM_LBUTTONDOWN is converted.
    if (Msg == WM_LBUTTONDOWN) ScreenToClient(Wnd, &Lparam);
    bool Dragging = false;
    // The bar must hold the capture even when the press went to its floating form.
    TMenuScript Script({Then([&] { Dragging = A->DragMode() && GetCapture() == A->Handle(); }),
                        PostToCapture(WM_KEYDOWN, VK_ESCAPE)},
                       VK_ESCAPE);
    // Posted to the window rather than calling BeginMoving, so the path from the mouse message to
    // the loop is tested too.
    PostMessageW(Wnd, Msg, Code, MAKELPARAM(Lparam.x, Lparam.y));
    // The moving loop runs inside this pump, as the press is dispatched by it. Waiting for both
    // conditions makes sure that the loop has also unwound after the last step.
    EXPECT_TRUE(PumpUntil([&] { return Script.Finished() && !A->DragMode(); }));
    EXPECT_TRUE(Dragging);
    EXPECT_EQ(A->Floating(), Case.Floating) << "the cancelled drag leaves the window where it was";
}

INSTANTIATE_TEST_SUITE_P(Cases, StartTest, testing::ValuesIn(StartCases),
                         [](const auto& Info) { return Info.param.Name; });

}  // namespace
