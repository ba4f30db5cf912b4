// Toolbar sizing: the wrap and chevron offsets each placement gives the
// view, the sizes a floating toolbar offers, the snapping of a floating
// resize to them, and the floating width in saved positions.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"
#include "tests/toolbar/DragScript.h"
#include "tests/toolbar/MenuItems.h"
#include "toolbar/Toolbar.h"

namespace {

// A toolbar whose sizing hooks the tests call as the sizing loop would.
class TSizingToolbar : public TTBCustomToolbar {
public:
    using TTBCustomToolbar::ContentBaseSize;
    using TTBCustomToolbar::MinimumShrinkSize;
    using TTBCustomToolbar::SizeLoopAdjustRect;
    using TTBCustomToolbar::SizeLoopApply;
    using TTBCustomToolbar::SizeLoopEnded;
    using TTBCustomToolbar::SizeLoopStarted;
    using TTBCustomToolbar::TTBCustomToolbar;
    const TToolbarSizeData* SizeData() const { return FSizeData.get(); }
};

// A toolbar of Count buttons of 20 x 20 on a shown form with a dock.
struct TToolbarForm : TDockForm {
    // The toolbar starts with neither dock nor parent, and each test places it. Its name is part
    // of the key in saved positions, as in "Bar.FloatRightX". With the default three buttons one
    // row is 60 wide and 20 high.
    explicit TToolbarForm(int Count = 3, TTBDockPosition Position = dpTop, int Width = 300, int Height = 200)
        : TDockForm(Width, Height, Position) {
        Form->Show();
        Bar = new TSizingToolbar(Form.get());
        Bar->SetName(L"Bar");
        for (int I = 0; I < Count; ++I) Bar->Items()->Add(new TSizedItem(20, 20));
    }
    TSizingToolbar* Bar;
};

// ---- Offsets per placement -----------------------------------------------------------------

enum TPlacement { OnTopDock, OnLeftDock, Floats, OnForm };

// The expected offsets are functions because they depend on sizes that exist only once the form,
// the dock and the toolbar are built. Lambdas without captures convert to these plain pointers.
struct TOffsetCase {
    const char* Name;
    TPlacement Placement;
    TTBShrinkMode Mode;
    // The length the dock shrank the toolbar to (0: not shrunk).
    int32_t CurrentSize;
    TTBViewOrientation Orientation;
    // Expected offsets from the dock's and the toolbar's sizes.
    int32_t (*Wrap)(TTBDock* Dock, TSizingToolbar* Bar);
    int32_t (*Chevron)(TTBDock* Dock, TSizingToolbar* Bar);
};

void PrintTo(const TOffsetCase& Case, std::ostream* Os) { *Os << Case.Name; }

int32_t None(TTBDock*, TSizingToolbar*) { return 0; }

// An offset of 0 stands for no wrapping or no chevron. In a dock the wrap offset is the dock's
// length less the frames of both dock and toolbar. The chevron offset is the shrunk length less
// the toolbar's frame, so 50 with a frame of 10 would give 40. A shrunk length of 1 is smaller
// than the frame, and the result stops at 0 rather than going negative.
const TOffsetCase OffsetCases[] = {
    {"TopDockWrapsAtDockClientWidth", OnTopDock, tbsmWrap, 0, tbvoHorizontal,
     [](TTBDock* D, TSizingToolbar* B) { return D->Width() - D->NonClientWidth() - B->NonClientWidth(); }, None},
    {"LeftDockWrapsAtDockClientHeight", OnLeftDock, tbsmWrap, 0, tbvoVertical,
     [](TTBDock* D, TSizingToolbar* B) { return D->Height() - D->NonClientHeight() - B->NonClientHeight(); }, None},
    {"ChevronModeUnshrunkHasNoChevron", OnTopDock, tbsmChevron, 0, tbvoHorizontal, None, None},
    {"ChevronModeShrunkAcross", OnTopDock, tbsmChevron, 50, tbvoHorizontal, None,
     [](TTBDock*, TSizingToolbar* B) { return 50 - B->NonClientWidth(); }},
    {"ChevronModeShrunkDown", OnLeftDock, tbsmChevron, 50, tbvoVertical, None,
     [](TTBDock*, TSizingToolbar* B) { return 50 - B->NonClientHeight(); }},
    {"ShrunkBelowTheFrameIsZero", OnTopDock, tbsmChevron, 1, tbvoHorizontal, None, None},
    {"NoShrinkInADock", OnTopDock, tbsmNone, 50, tbvoHorizontal, None, None},
    {"FloatingWrapsAtFloatingWidth", Floats, tbsmChevron, 0, tbvoFloating,
     [](TTBDock*, TSizingToolbar*) { return 45; }, None},
    {"OnAFormByItself", OnForm, tbsmWrap, 0, tbvoHorizontal, None, None},
};

class ToolbarOffsets : public ::testing::TestWithParam<TOffsetCase> {};

TEST_P(ToolbarOffsets, ViewSettingsFollowThePlacement) {
    const TOffsetCase& Case = GetParam();
    TToolbarForm F(3, Case.Placement == OnLeftDock ? dpLeft : dpTop);
    TSizingToolbar* Bar = F.Bar;
    Bar->SetShrinkMode(Case.Mode);
    // Set in every case, though only the floating one expects 45: elsewhere the floating width
    // must have no effect.
    Bar->SetFloatingWidth(45);
    if (Case.Placement == OnForm) Bar->SetParent(F.Form.get());
    if (Case.Placement != OnForm) Bar->SetCurrentDock(F.Dock);
    if (Case.Placement == Floats) Bar->SetFloating(true);
    Bar->SetCurrentSize(Case.CurrentSize);
    Bar->UpdateViewSettings();
    EXPECT_EQ(Bar->View()->Orientation(), Case.Orientation);
    EXPECT_EQ(Bar->View()->WrapOffset(), Case.Wrap(F.Dock, Bar));
    EXPECT_EQ(Bar->View()->ChevronOffset(), Case.Chevron(F.Dock, Bar));
    EXPECT_EQ(Bar->View()->ChevronSize(), ScalePixels(Bar, 12));
}

INSTANTIATE_TEST_SUITE_P(Placements, ToolbarOffsets, ::testing::ValuesIn(OffsetCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A toolbar placed directly on a form wraps or shows its chevron at its own
// client width unless it sizes itself (AutoResize without both side anchors).
struct TFormOffsetCase {
    const char* Name;
    TTBShrinkMode Mode;
    bool AutoResize;
    TAnchors Anchors;
    bool WrapsAtClientWidth;
    bool ChevronAtClientWidth;
};

void PrintTo(const TFormOffsetCase& Case, std::ostream* Os) { *Os << Case.Name; }

// With AutoResize and only the left side anchored the toolbar sizes itself, so both offsets are 0.
// Anchors on both sides, or AutoResize off, hold the width, and the shrink mode then decides which
// offset gets it: tbsmWrap the wrap, tbsmChevron the chevron, tbsmNone neither.
const TFormOffsetCase FormOffsetCases[] = {
    {"AnchoredBothSidesWraps", tbsmWrap, true, {akLeft, akTop, akRight}, true, false},
    {"AnchoredLeftSizesItself", tbsmWrap, true, {akLeft, akTop}, false, false},
    {"FixedWidthWraps", tbsmWrap, false, {akLeft, akTop}, true, false},
    {"FixedWidthChevron", tbsmChevron, false, {akLeft, akTop}, false, true},
    {"FixedWidthNoShrink", tbsmNone, false, {akLeft, akTop}, false, false},
};

class ToolbarFormOffsets : public ::testing::TestWithParam<TFormOffsetCase> {};

TEST_P(ToolbarFormOffsets, OwnClientWidthUnlessSizingItself) {
    const TFormOffsetCase& Case = GetParam();
    TToolbarForm F;
    TSizingToolbar* Bar = F.Bar;
    Bar->SetShrinkMode(Case.Mode);
    Bar->SetAutoResize(Case.AutoResize);
    Bar->SetAnchors(Case.Anchors);
    Bar->SetParent(F.Form.get());
    Bar->SetBounds(0, 0, 47, 30);
    Bar->UpdateViewSettings();
    const int32_t ClientWidth = Bar->Width() - Bar->NonClientWidth();
    EXPECT_EQ(Bar->View()->WrapOffset(), Case.WrapsAtClientWidth ? ClientWidth : 0);
    EXPECT_EQ(Bar->View()->ChevronOffset(), Case.ChevronAtClientWidth ? ClientWidth : 0);
}

INSTANTIATE_TEST_SUITE_P(OnForm, ToolbarFormOffsets, ::testing::ValuesIn(FormOffsetCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ToolbarSizing, FullSizeInAHorizontalDockIsAtLeastTheWrapOffset) {
    TToolbarForm F;
    F.Bar->SetShrinkMode(tbsmWrap);
    F.Bar->SetFullSize(true);
    F.Bar->SetCurrentDock(F.Dock);
    // Three buttons need only 60, far less than a dock on a form 300 wide offers, so the lower
    // bound decides and the width equals the wrap offset exactly.
    const int32_t Wrap = F.Dock->Width() - F.Dock->NonClientWidth() - F.Bar->NonClientWidth();
    EXPECT_EQ(F.Bar->Width() - F.Bar->NonClientWidth(), Wrap);
}

// ---- Floating sizes ------------------------------------------------------------------------

TEST(ToolbarSizing, ThreeEqualButtonsOfferOneSizePerRowCountWidestFirst) {
    TToolbarForm F;
    F.Bar->SetCurrentDock(F.Dock);
    F.Bar->SetFloating(true);
    F.Bar->SetFloatingWidth(33);
    std::vector<TPoint> Sizes;
    F.Bar->CollectFloatingSizes(Sizes);
    ASSERT_EQ(Sizes.size(), 3u);
    TRect Margins;
    F.Bar->View()->OrientationMargins(tbvoFloating, Margins);
    const int32_t Across = Margins.left + Margins.right, Down = Margins.top + Margins.bottom;
    // One row holds all three buttons (60 x 20), two rows hold two and one (40 x 40), three rows
    // hold one each (20 x 60), with the floating margins added to each size. The window's frame is
    // not part of them.
    for (size_t Rows = 1; Rows <= 3; ++Rows) {
        const TPoint& Size = Sizes[Rows - 1];
        EXPECT_EQ(Size.x, Across + 20 * static_cast<int32_t>(4 - Rows)) << Rows << " rows";
        EXPECT_EQ(Size.y, Down + 20 * static_cast<int32_t>(Rows)) << Rows << " rows";
    }
    EXPECT_EQ(F.Bar->FloatingWidth(), 33);
}

// ---- Snapping a floating resize ------------------------------------------------------------

// Three offered window sizes; the resize began at the widest.
TToolbarSizeData WidthSizes(TTBSizeHandle Handle) {
    TToolbarSizeData Data;
    Data.SizeHandle = Handle;
    Data.NewSizes = {{100, 30}, {60, 50}, {40, 70}};
    Data.OrigWidth = 100;
    Data.OrigHeight = 30;
    // The difference counts on both sides, so a window width of 60 stands for a wrap width of 60 -
    // 2 * 4 = 52, and 40 for 32.
    Data.NCXDiff = 4;
    ComputeSizeDeadZone(Data, 12);
    return Data;
}

TEST(ToolbarSizeLoop, DeadZoneIsTheGapToTheNeighboursAtMostTheLimit) {
    TToolbarSizeData Data = WidthSizes(twshRight);
    // The next smaller width is 60, a gap of 40 that the limit cuts to 12. Nothing larger is on
    // offer, hence 0 below.
    EXPECT_EQ(Data.DistanceToSmallerSize, 12);
    EXPECT_EQ(Data.DistanceToLargerSize, 0);
    Data.OrigWidth = 60;
    Data.OrigHeight = 50;
    // From the middle size the gaps are 60 - 40 = 20 and 100 - 60 = 40, both under the limit of 50
    // and so kept whole.
    ComputeSizeDeadZone(Data, 50);
    EXPECT_EQ(Data.DistanceToSmallerSize, 20);
    EXPECT_EQ(Data.DistanceToLargerSize, 40);
    // A starting size not on offer has no dead zone.
    Data.OrigWidth = 61;
    ComputeSizeDeadZone(Data, 50);
    EXPECT_EQ(Data.DistanceToSmallerSize, 0);
    EXPECT_EQ(Data.DistanceToLargerSize, 0);
}

// W and H describe the frame that the mouse asks for, measured from the edge that stays put.
// CurRightX is the wrap width that goes with the snapped size: 0 for the widest, which needs no
// wrapping, otherwise the width less 8.
struct TSnapCase {
    const char* Name;
    TTBSizeHandle Handle;
    // The proposed frame's width and height, and the snapped frame and wrap.
    int32_t W, H;
    TRect Expected;
    int32_t CurRightX;
};

void PrintTo(const TSnapCase& Case, std::ostream* Os) { *Os << Case.Name; }

// The frame the resize began with is (10, 10, 110, 40).
const TSnapCase SnapCases[] = {
    {"InsideTheDeadZoneStays", twshRight, 90, 30, {10, 10, 110, 40}, 0},
    {"PastTheDeadZoneTwoRows", twshRight, 88, 30, {10, 10, 70, 60}, 52},
    {"NarrowerThanAllThreeRows", twshRight, 5, 30, {10, 10, 50, 80}, 32},
    {"LeftEdgeKeepsTheRight", twshLeft, 60, 30, {50, 10, 110, 60}, 52},
    {"WiderStaysWidest", twshRight, 150, 30, {10, 10, 110, 40}, 0},
    {"BottomEdgeByHeight", twshBottom, 100, 45, {10, 10, 70, 60}, 52},
    {"TopEdgeKeepsTheBottom", twshTop, 100, 75, {10, -30, 50, 40}, 32},
};

class ToolbarSnap : public ::testing::TestWithParam<TSnapCase> {};

// At width 90 the edge has moved 10, less than the dead zone of 12, and the frame stays. At 88 it
// has moved the full 12 and the frame takes 60 x 50, so the zone ends just before its limit. Width
// 5 is under every offer and takes the narrowest, 40 x 70; width 150 is over every offer and keeps
// the widest. By height, 45 takes the 50 of two rows.
TEST_P(ToolbarSnap, ProposedFrameSnapsToAnOfferedSize) {
    const TSnapCase& Case = GetParam();
    const bool ByHeight = Case.Handle == twshTop || Case.Handle == twshBottom;
    TToolbarSizeData Data = WidthSizes(Case.Handle);
    if (ByHeight) {
        // Sorted tallest first, as the sizing loop sorts them for these edges.
        Data.NewSizes = {{40, 70}, {60, 50}, {100, 30}};
        // WidthSizes() worked out the zone on the list sorted by width, so it is computed again
        // for the new order.
        ComputeSizeDeadZone(Data, 12);
    }
    const TRect O{10, 10, 110, 40};
    TRect R = O;
    // The dragged edge moves and the opposite one stays. For the left edge with W = 60 the
    // proposed left is 110 - 60 = 50.
    if (Case.Handle == twshLeft) R.left = R.right - Case.W;
    else R.right = R.left + Case.W;
    if (Case.Handle == twshTop) R.top = R.bottom - Case.H;
    else R.bottom = R.top + Case.H;
    SnapSizeLoopRect(Data, R, O);
    EXPECT_EQ(R.left, Case.Expected.left);
    EXPECT_EQ(R.top, Case.Expected.top);
    EXPECT_EQ(R.right, Case.Expected.right);
    EXPECT_EQ(R.bottom, Case.Expected.bottom);
    EXPECT_EQ(Data.CurRightX, Case.CurRightX);
    // The flag is set exactly when the frame has left its starting size; a later call then ignores
    // the dead zone.
    EXPECT_EQ(Data.DisableSensCheck, !EqualRect(&R, &O));
}

INSTANTIATE_TEST_SUITE_P(Frames, ToolbarSnap, ::testing::ValuesIn(SnapCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ToolbarSizeLoop, OnceSnappedTheDeadZoneIsOffUntilTheSideChanges) {
    TToolbarSizeData Data = WidthSizes(twshRight);
    const TRect O{0, 0, 100, 30};
    TRect R{0, 0, 85, 30};
    SnapSizeLoopRect(Data, R, O);
    ASSERT_EQ(R.right, 60);
    // Back inside the dead zone on the same side: no longer held at the start.
    R = {0, 0, 95, 30};
    // Only 5 from the start now. With the zone still on, the frame would return to 100; without
    // it, 95 is too narrow for 100 and takes 60.
    SnapSizeLoopRect(Data, R, O);
    EXPECT_EQ(R.right, 60);
}

// The floating toolbar through the sizing loop's hooks.
TEST(ToolbarSizeLoop, DraggingTheRightEdgeSetsAndClearsTheFloatingWidth) {
    TToolbarForm F;
    TSizingToolbar* Bar = F.Bar;
    Bar->SetCurrentDock(F.Dock);
    Bar->SetFloating(true);
    TControl* Window = Bar->FloatParent();
    const TRect O{Window->Left(), Window->Top(), Window->Left() + Window->Width(), Window->Top() + Window->Height()};
    Bar->SizeLoopStarted(twshRight);
    ASSERT_NE(Bar->SizeData(), nullptr);
    // A reference into the toolbar's own data, so it must not be used after SizeLoopEnded() below.
    const TToolbarSizeData& Data = *Bar->SizeData();
    ASSERT_EQ(Data.NewSizes.size(), 3u);
    EXPECT_EQ(Data.NewSizes[0].x, Window->Width());
    EXPECT_EQ(Data.NewSizes[0].y, Window->Height());
    EXPECT_GT(Data.DistanceToSmallerSize, 0);

    TRect R = O;
    R.right -= Data.DistanceToSmallerSize + 1;
    Bar->SizeLoopAdjustRect(R, O);
    EXPECT_EQ(RectWidth(R), Data.NewSizes[1].x);
    EXPECT_EQ(RectHeight(R), Data.NewSizes[1].y);
    Bar->SizeLoopApply();
    EXPECT_EQ(Bar->FloatingWidth(), Data.NewSizes[1].x - 2 * Data.NCXDiff);
    // The floating window takes the two-row size.
    EXPECT_EQ(Window->Width(), Data.NewSizes[1].x);
    EXPECT_EQ(Window->Height(), Data.NewSizes[1].y);

    R = O;
    // No offer is wider than the starting size, so the frame stays at the widest. Its floating
    // width is stored as 0, for a row that is not wrapped, and not as a width in pixels.
    R.right += 40;
    Bar->SizeLoopAdjustRect(R, O);
    EXPECT_EQ(RectWidth(R), Data.NewSizes[0].x);
    Bar->SizeLoopApply();
    EXPECT_EQ(Bar->FloatingWidth(), 0);
    Bar->SizeLoopEnded();
    EXPECT_EQ(Bar->SizeData(), nullptr);
}

// The user drags the right edge of a floating toolbar inwards past the
// dead zone: the sizing loop leaves the window at the two-row size, and the
// width it stands for is saved as "FloatRightX".
TEST(ToolbarSizeLoop, TheUsersDragSnapsToTwoRowsAndIsSaved) {
    if (!CursorFollows()) GTEST_SKIP() << "SetCursorPos did not move the cursor";
    TToolbarForm F;
    TSizingToolbar* Bar = F.Bar;
    Bar->SetCurrentDock(F.Dock);
    Bar->SetFloating(true);
    Bar->SetFloatingPosition({400, 300});
    PumpUntil([] { return false; }, 50);
    TControl* Window = Bar->FloatParent();
    const TRect Start = ScreenRectOf(static_cast<TWinControl*>(Window));
    const TPoint From{Start.right - 2, (Start.top + Start.bottom) / 2};
    SetCursorPos(From.x, From.y);
    // A copy, because the toolbar drops its data before BeginSizing() returns while the checks
    // below still need it.
    TToolbarSizeData Seen;
    TMenuScript Script({[&] {
                            // Runs inside the sizing loop, when the size data exists. The move
                            // goes one pixel past the dead zone, to the window that holds the
                            // capture, and the next step releases the button.
                            Seen = *Bar->SizeData();
                            MouseAt(WM_MOUSEMOVE, {From.x - Seen.DistanceToSmallerSize - 1, From.y}, GetCapture());
                            return true;
                        },
                        Release()},
                       VK_ESCAPE);
    // Does not return until the sizing loop has ended, so the script above has to be in place
    // first.
    Bar->BeginSizing(twshRight);
    ASSERT_TRUE(Script.Finished());
    ASSERT_EQ(Seen.NewSizes.size(), 3u);
    EXPECT_EQ(Window->Width(), Seen.NewSizes[1].x);
    EXPECT_EQ(Window->Height(), Seen.NewSizes[1].y);
    EXPECT_EQ(Bar->FloatingWidth(), Seen.NewSizes[1].x - 2 * Seen.NCXDiff);
    EXPECT_EQ(Bar->SizeData(), nullptr);

    std::map<std::wstring, int32_t> Saved;
    TTBWritePositionData Write;
    Write.WriteIntProc = [&](const String& Name, const String& Value, int32_t Data, void*) {
        Saved[Name + L"." + Value] = Data;
    };
    Bar->WritePositionData(Write);
    EXPECT_EQ(Saved[L"Bar.FloatRightX"], Bar->FloatingWidth());
}

// ---- Saved positions -----------------------------------------------------------------------

TEST(ToolbarPositionData, FloatingWidthIsSavedAsFloatRightX) {
    std::map<std::wstring, int32_t> Saved;
    TTBWritePositionData Write;
    Write.WriteIntProc = [&](const String& Name, const String& Value, int32_t Data, void*) {
        Saved[Name + L"." + Value] = Data;
    };
    // Both procedures share one map and build the same key from the toolbar's name and the value's
    // name; a key not found gives back the default that the toolbar passed in.
    TTBReadPositionData Read;
    Read.ReadIntProc = [&](const String& Name, const String& Value, int32_t Default, void*) {
        const auto Found = Saved.find(Name + L"." + Value);
        return Found == Saved.end() ? Default : Found->second;
    };
    TToolbarForm F;
    // -1 is neither the default nor a stored value, so the 0 checked next can only come from
    // reading the missing entry.
    F.Bar->SetFloatingWidth(-1);
    F.Bar->ReadPositionData(Read);
    EXPECT_EQ(F.Bar->FloatingWidth(), 0) << "missing reads as 0";
    F.Bar->SetFloatingWidth(57);
    F.Bar->WritePositionData(Write);
    EXPECT_EQ(Saved[L"Bar.FloatRightX"], 57);
    F.Bar->SetFloatingWidth(0);
    F.Bar->ReadPositionData(Read);
    EXPECT_EQ(F.Bar->FloatingWidth(), 57);
}

TEST(ToolbarPositionData, AnyStoredFloatingWidthOnlyChangesWrapping) {
    TToolbarForm F;
    F.Bar->SetCurrentDock(F.Dock);
    F.Bar->SetFloating(true);
    const int32_t Widest = F.Bar->Width();
    // The extremes of the type, a negative value and 0. Values of 0 or less do not wrap, and the
    // largest lies beyond the end of the row.
    for (int32_t Stored : {INT32_MIN, -1, 0, 2147483647}) {
        TTBReadPositionData Read;
        Read.ReadIntProc = [Stored](const String&, const String&, int32_t, void*) { return Stored; };
        F.Bar->ReadPositionData(Read);
        EXPECT_EQ(F.Bar->FloatingWidth(), Stored);
        // None of these wraps: the toolbar keeps its one-row width.
        EXPECT_EQ(F.Bar->Width(), Widest) << Stored;
        // The view gets the stored number as it is, without clamping.
        EXPECT_EQ(F.Bar->View()->WrapOffset(), Stored) << Stored;
    }
}

}  // namespace
