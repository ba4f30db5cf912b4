// Where a popup goes: at a point or beside its item, flipped at the
// monitor's edges, and on the monitor the point lies on.
#include <gtest/gtest.h>

#include "tests/support/Gui.h"
#include "toolbar/Popup.h"

namespace {

// Runs PlacePopup as a plain calculation: each row of a table becomes one TTBPopupPlacement, and
// the resulting corner and Opposite flag are compared with the row. A second test reads the
// Direction of the same result. The last fixture goes through BuildPopupWindow instead, with the
// shared PopupMonitors() hook replaced so that monitor bounds don't depend on the machine. These
// two rectangles are the monitors used throughout; they touch at x = 1280, which belongs to the
// second.
const TRect FirstMonitor = Rect(0, 0, 1280, 1024);
const TRect SecondMonitor = Rect(1280, 0, 2560, 1024);

enum TPlacementKind { AtPoint, Submenu, BelowBarItem };

// One row: the item or point, the popup's size W x H, the monitor M, then the expected X, Y and
// Opposite.
struct TPlacementCase {
    const char* Name;
    TPlacementKind Kind;
    TRect R;  // the item; a point is R's top left
    int32_t W, H;
    TRect M;
    TTBPopupAlignment Alignment;
    // Input: whether the parent popup already opened to the opposite side, which a submenu carries
    // on while there is room.
    bool ParentOpposite;
    int32_t X, Y;
    // Expected output, not input: true where the submenu ends up left of its item.
    bool Opposite;
};

void PrintTo(const TPlacementCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PlacementTest : public testing::TestWithParam<TPlacementCase> {};

TEST_P(PlacementTest, PlacesThePopup) {
    const TPlacementCase& C = GetParam();
    TTBPopupPlacement P;
    // A bar item and a submenu both have a parent view; only PositionAsSubmenu tells beside from
    // below.
    P.HasParentView = C.Kind != AtPoint;
    P.PositionAsSubmenu = C.Kind == Submenu;
    // A point is passed as an empty rectangle, right = left and bottom = top, so the right and
    // bottom written in the table's point rows never reach PlacePopup.
    P.R = C.Kind == AtPoint ? Rect(C.R.left, C.R.top, C.R.left, C.R.top) : C.R;
    P.M = C.M;
    P.W = C.W;
    P.H = C.H;
    P.Alignment = C.Alignment;
    P.Opposite = C.ParentOpposite;
    const TTBPopupPosition Position = PlacePopup(P);
    EXPECT_EQ(Position.X, C.X);
    EXPECT_EQ(Position.Y, C.Y);
    EXPECT_EQ(Position.Opposite, C.Opposite);
}

// Only the left and top count, as the test collapses it to the point (100, 100).
const TRect Point100 = Rect(100, 100, 0, 0);

// The expected numbers follow from the edges. Left aligned at x = 1200, 1200 + 200 passes 1280, so
// X = 1200 - 200 = 1000. With H = 900 at y = 200 neither down nor up fits, so Y = 1024 - 900 =
// 124. Submenus overlap their item by 3: X = 300 - 3 = 297 on the right, 1000 - 200 + 3 = 803 on
// the left, and opening upwards Y = 920 + 3 - 300 = 623.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    testing::Values(
        TPlacementCase{"FitsAtThePoint", AtPoint, Point100, 200, 300, FirstMonitor, tbpaLeft, false, 100, 100, false},
        TPlacementCase{"LeftAlignedFlipsLeftOfThePointAtTheRightEdge", AtPoint, Rect(1200, 100, 0, 0), 200, 300,
                       FirstMonitor, tbpaLeft, false, 1000, 100, false},
        TPlacementCase{"RightAlignedStandsLeftOfThePoint", AtPoint, Rect(500, 100, 0, 0), 200, 300, FirstMonitor,
                       tbpaRight, false, 300, 100, false},
        TPlacementCase{"RightAlignedOpensRightOfThePointAtTheLeftEdge", AtPoint, Rect(50, 100, 0, 0), 200, 300,
                       FirstMonitor, tbpaRight, false, 50, 100, false},
        TPlacementCase{"CentredStandsAroundThePoint", AtPoint, Rect(500, 100, 0, 0), 200, 300, FirstMonitor,
                       tbpaCenter, false, 400, 100, false},
        TPlacementCase{"CentredIsClampedToTheMonitor", AtPoint, Rect(1250, 100, 0, 0), 200, 300, FirstMonitor,
                       tbpaCenter, false, 1080, 100, false},
        TPlacementCase{"FlipsAboveThePointAtTheBottomEdge", AtPoint, Rect(100, 900, 0, 0), 200, 300, FirstMonitor,
                       tbpaLeft, false, 100, 600, false},
        TPlacementCase{"TooTallBothWaysEndsAtTheMonitorBottom", AtPoint, Rect(100, 200, 0, 0), 200, 900,
                       FirstMonitor, tbpaLeft, false, 100, 124, false},
        TPlacementCase{"TallerThanTheMonitorStartsAtItsTop", AtPoint, Rect(100, 200, 0, 0), 200, 1100, FirstMonitor,
                       tbpaLeft, false, 100, 0, false},
        TPlacementCase{"FlipsAtTheSecondMonitorsRightEdge", AtPoint, Rect(2500, 100, 0, 0), 200, 300, SecondMonitor,
                       tbpaLeft, false, 2300, 100, false},
        TPlacementCase{"SubmenuOverlapsItsItemByTheFrame", Submenu, Rect(100, 100, 300, 120), 200, 300, FirstMonitor,
                       tbpaLeft, false, 297, 97, false},
        TPlacementCase{"SubmenuWithoutRoomOnTheRightOpensLeft", Submenu, Rect(1000, 100, 1200, 120), 200, 300,
                       FirstMonitor, tbpaLeft, false, 803, 97, true},
        TPlacementCase{"SubmenuOfALeftOpeningParentOpensLeft", Submenu, Rect(500, 100, 700, 120), 200, 300,
                       FirstMonitor, tbpaLeft, true, 303, 97, true},
        TPlacementCase{"SubmenuTurnsBackRightAtTheLeftEdge", Submenu, Rect(50, 100, 250, 120), 200, 300,
                       FirstMonitor, tbpaLeft, true, 247, 97, false},
        TPlacementCase{"SubmenuAtTheBottomOpensUpFromItsItem", Submenu, Rect(100, 900, 300, 920), 200, 300,
                       FirstMonitor, tbpaLeft, false, 297, 623, false},
        TPlacementCase{"BarMenuOpensBelowItsTitle", BelowBarItem, Rect(100, 0, 150, 20), 200, 300, FirstMonitor,
                       tbpaLeft, false, 100, 20, false},
        TPlacementCase{"BarMenuAtTheRightEdgeIsClamped", BelowBarItem, Rect(1200, 0, 1250, 20), 200, 300,
                       FirstMonitor, tbpaLeft, false, 1080, 20, false}),
    [](const testing::TestParamInfo<TPlacementCase>& Info) { return Info.param.Name; });

// The animation slides away from the item: down below it, left of it.
TEST(PopupDirectionTest, FollowsThePlaceBesideTheItem) {
    TTBPopupPlacement P;
    // An empty rectangle near the right edge: 1200 + 200 passes 1280 but 100 + 300 fits in 1024,
    // hence down and left.
    P.R = Rect(1200, 100, 1200, 100);
    P.M = FirstMonitor;
    P.W = 200;
    P.H = 300;
    EXPECT_EQ(PlacePopup(P).Direction, (TTBAnimationDirection{tbadDown, tbadLeft}));
    // Now the bottom edge is the one in the way: 900 + 300 passes 1024 while 100 + 200 fits, hence
    // up and right.
    P.R = Rect(100, 900, 100, 900);
    EXPECT_EQ(PlacePopup(P).Direction, (TTBAnimationDirection{tbadUp, tbadRight}));
}

// A popup at a point takes the monitor the point lies on.
class PopupMonitorTest : public testing::Test {
protected:
    // Saved is copied before the body replaces the hook; the other order would save the
    // replacement.
    PopupMonitorTest() : Saved(PopupMonitors()) {
        PopupMonitors().AtPoint = [](const TPoint& P) { return P.x >= SecondMonitor.left ? SecondMonitor : FirstMonitor; };
        for (const wchar_t* Caption : {L"Alpha", L"Beta"}) {
            auto* Item = new TTBCustomItem(nullptr);
            Item->SetCaption(Caption);
            Root.Add(Item);
        }
    }
    // The hook outlives the fixture, so it must be put back or later tests would see the two
    // made-up monitors.
    ~PopupMonitorTest() override { PopupMonitors() = Saved; }

    TTBPopupMonitors Saved;
    TTBRootItem Root{nullptr};
};

// Just right of the first monitor's edge: placed on the first monitor, the
// popup would flip to the left of the point.
TEST_F(PopupMonitorTest, PointOnTheSecondMonitorOpensThere) {
    TTBPopupWindow* Window = Root.BuildPopupWindow(nullptr, nullptr, false, false, false, Point(1300, 200), tbpaLeft);
    // Frees the window at the end of the test body, before the fixture destroys the Root it was
    // built from.
    TFinally Free([&] { FreeAndNil(Window); });
    // On the first monitor 1300 + 200 would pass 1280 and X could not stay at 1300.
    EXPECT_EQ(Window->Left(), 1300);
    EXPECT_EQ(Window->Top(), 200);
    EXPECT_TRUE(IsWindowVisible(Window->Handle()));
}

}  // namespace
