// Scrolling: the scroll bars a tree shows for its content, moving the view
// by offsets, scroll bar messages and the wheel, bringing nodes and columns
// into view, the header above the client area; and finding nodes by
// position, with and without the position cache.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "frame/ImgList.h"
#include "tests/support/Gui.h"
#include "tests/vtree/TestTree.h"

namespace {

constexpr int32_t RowHeight = 18;

class TScrollTree : public TTestTree {
public:
    using TTestTree::TTestTree;
    using TBaseVirtualTree::DoGetCellContentMargin;
    int32_t ContentWidth = TextWidth;

protected:
    int32_t NodeContentWidth(PVirtualNode, TColumnIndex, TCanvas*) override { return ContentWidth; }
};

// A tree 200 x 100 of Count root nodes, 18 pixels each.
struct TScrolledTree : TSizedWindowTree<TScrollTree> {
    explicit TScrolledTree(uint32_t Count) : TSizedWindowTree(200, 100) {
        Tree.SetDefaultNodeHeight(RowHeight);
        Tree.SetRootNodeCount(Count);
    }
    HWND Handle() { return Tree.Handle(); }
    PVirtualNode Node(uint32_t Index) {
        PVirtualNode Node = Tree.GetFirst();
        while (Index-- > 0) Node = Tree.GetNext(Node);
        return Node;
    }
    // The bars follow the new range at the next update, as after a resize.
    void AddColumns(std::initializer_list<int32_t> Widths) {
        for (int32_t Width : Widths) Tree.Header()->Columns()->Add()->SetWidth(Width);
        Tree.UpdateScrollBars(true);
    }
};

struct TBar {
    bool Shown = false;
    bool Enabled = false;
    int Max = 0;
    UINT Page = 0;
    int Pos = 0;
    bool operator==(const TBar&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TBar& Bar) {
    return Out << "{shown " << Bar.Shown << " enabled " << Bar.Enabled << " max " << Bar.Max << " page " << Bar.Page
               << " pos " << Bar.Pos << "}";
}

// What the window system tells of a scroll bar (nothing more than that it
// is hidden when it is); false when it cannot tell.
bool ReadBar(HWND Handle, int Bar, TBar& Result) {
    SCROLLBARINFO Info{};
    Info.cbSize = sizeof(Info);
    if (!GetScrollBarInfo(Handle, Bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &Info)) return false;
    SCROLLINFO ScrollInfo{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Handle, Bar, &ScrollInfo);
    Result.Shown = GetWindowLongW(Handle, GWL_STYLE) & (Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
    if (!Result.Shown) return true;
    Result.Enabled = !(Info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    Result.Max = ScrollInfo.nMax;
    Result.Page = ScrollInfo.nPage;
    Result.Pos = ScrollInfo.nPos;
    return true;
}

const TBar Hidden{};

using TEdges = std::array<int32_t, 4>;
std::pair<int32_t, int32_t> Extent(const TSize& Size) { return {Size.cx, Size.cy}; }

TEST(VTreeScrollBars, FollowTheContentAndTheOptions) {
    const struct {
        const char* Name;
        uint32_t Count;
        std::initializer_list<int32_t> Columns;
        TScrollStyle ScrollBars;
        bool AlwaysVisible;
        TBar Vertical, Horizontal;
    } Cases[] = {
        {"fits", 3, {}, ssBoth, false, Hidden, Hidden},
        {"taller", 10, {}, ssBoth, false, {true, true, 180, 101, 0}, Hidden},
        {"as tall", 5, {}, ssBoth, false, Hidden, Hidden},
        // Disabled bars; the window system keeps a page within the range. The
        // text ends 25 pixels right of its width: margin, one indent, text margin.
        {"always visible", 3, {}, ssBoth, true, {true, false, 54, 55, 0}, {true, false, TextWidth + 25, 66, 0}},
        {"no bars", 10, {}, ssNone, false, Hidden, Hidden},
        {"vertical only", 10, {150, 150}, ssVertical, false, {true, true, 180, 101, 0}, Hidden},
        {"wider columns", 3, {150, 150}, ssBoth, false, Hidden, {true, true, 300, 201, 0}},
        {"both", 10, {150, 150}, ssBoth, false, {true, true, 180, 84, 0}, {true, true, 300, 184, 0}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(0);
        Known.Tree.ScrollBarOptions()->SetScrollBars(Case.ScrollBars);
        Known.Tree.ScrollBarOptions()->SetAlwaysVisible(Case.AlwaysVisible);
        Known.Tree.SetDefaultNodeHeight(RowHeight);  // a new window measures the font again
        Known.AddColumns(Case.Columns);
        Known.Tree.SetRootNodeCount(Case.Count);
        TBar Vertical, Horizontal;
        if (!ReadBar(Known.Handle(), SB_VERT, Vertical) || !ReadBar(Known.Handle(), SB_HORZ, Horizontal))
            GTEST_SKIP() << "GetScrollBarInfo fails";
        EXPECT_EQ(Vertical, Case.Vertical);
        EXPECT_EQ(Horizontal, Case.Horizontal);
    }
}

// Columns of 150 in a client area 200 wide: the horizontal bar follows a
// new width, a column hidden or shown, and widths changed inside the
// columns' own update once it ends.
TEST(VTreeScrollBars, TheHorizontalBarFollowsTheColumns) {
    using TColumnsStep = std::function<void(TVirtualTreeColumns*)>;
    const auto Hide = [](TVirtualTreeColumns* Columns) {
        Columns->Items(2)->SetOptions(Columns->Items(2)->Options() - coVisible);
    };
    const struct {
        const char* Name;
        TColumnsStep Before, Change;
        int Max;
    } Cases[] = {
        {"a wider column", nullptr, [](TVirtualTreeColumns* Columns) { Columns->Items(1)->SetWidth(250); }, 550},
        {"a column hidden", nullptr, Hide, 300},
        {"a hidden column shown", Hide,
         [](TVirtualTreeColumns* Columns) { Columns->Items(2)->SetOptions(Columns->Items(2)->Options() | coVisible); },
         450},
        {"widths changed in an update",
         nullptr,
         [](TVirtualTreeColumns* Columns) {
             Columns->BeginUpdate();
             Columns->Items(0)->SetWidth(50);
             Columns->Items(1)->SetWidth(50);
             Columns->EndUpdate();
         },
         250},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(3);
        TVirtualTreeColumns* Columns = Known.Tree.Header()->Columns();
        for (int32_t Width : {150, 150, 150}) Columns->Add()->SetWidth(Width);
        if (Case.Before) Case.Before(Columns);
        Known.Tree.UpdateScrollBars(true);
        Case.Change(Columns);
        TBar Horizontal;
        if (!ReadBar(Known.Handle(), SB_HORZ, Horizontal)) GTEST_SKIP() << "GetScrollBarInfo fails";
        EXPECT_EQ(Horizontal.Max, Case.Max);
    }
}

TEST(VTreeScrollBars, TheBarsFollowTheOffsets) {
    TScrolledTree Known(10);
    Known.AddColumns({150, 150});
    Known.Tree.SetOffsetY(-30);
    Known.Tree.SetOffsetX(-40);
    EXPECT_EQ(GetScrollPos(Known.Handle(), SB_VERT), 30);
    EXPECT_EQ(GetScrollPos(Known.Handle(), SB_HORZ), 40);
}

// The tree's own calls of the window system reach its window.
TEST(VTreeWindowCalls, ScrollBarsRoundTrip) {
    TScrolledTree F(0);
    EXPECT_TRUE(F.Tree.ShowScrollBar(SB_VERT, true));
    EXPECT_TRUE(GetWindowLongW(F.Handle(), GWL_STYLE) & WS_VSCROLL);
    const SCROLLINFO Set{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 42, 0};
    EXPECT_EQ(F.Tree.SetScrollInfo(SB_VERT, Set, false), 42);
    SCROLLINFO Got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(F.Tree.GetScrollInfo(SB_VERT, Got));
    EXPECT_EQ(std::make_tuple(Got.nMax, Got.nPage, Got.nPos), std::make_tuple(99, 10u, 42));
    EXPECT_EQ(F.Tree.GetScrollPos(SB_VERT), 42);
    EXPECT_EQ(GetScrollPos(F.Handle(), SB_VERT), 42);
}

TEST(VTreeWindowCalls, RedrawingCanBeSwitchedOff) {
    TScrolledTree F(3);
    F.Form.SetVisible(true);
    int Paints = 0;
    F.Tree.OnAfterPaint = [&](TBaseVirtualTree*, TCanvas*) { ++Paints; };
    const auto Repaint = [&] {
        Paints = 0;
        F.Tree.InvalidateRect(nullptr, false);
        F.Tree.UpdateWindow();
        return Paints;
    };
    F.Tree.SendWM_SETREDRAW(true);
    EXPECT_EQ(Repaint(), 0) << "updating";
    F.Tree.SendWM_SETREDRAW(false);
    EXPECT_EQ(Repaint(), 1);
    Paints = 0;
    F.Tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Paints, 1);
}

// The metrics are those of the canvas's font, not of the device's.
TEST(VTreeWindowCalls, TextMetricsAreTheCanvasFonts) {
    TScrolledTree F(0);
    TBitmap Bitmap(4, 4);
    Bitmap.Canvas()->Font()->SetHeight(-40);
    TEXTMETRICW Metrics{};
    ASSERT_TRUE(F.Tree.GetTextMetrics(Bitmap.Canvas(), Metrics));
    EXPECT_GE(Metrics.tmHeight, 40);
}

// Resizing the window sets the bars anew: 180 pixels of rows fit a client
// area 200 high, and a scrolled view goes back over the content.
TEST(VTreeScrollBars, FollowAResizeOfTheWindow) {
    TScrolledTree Known(10);
    Known.Tree.SetOffsetY(-50);
    const int32_t Width = Known.Tree.Width(), Height = Known.Tree.Height();
    const struct {
        const char* Name;
        int32_t Height;
        TBar Vertical;
        int32_t OffsetY;
    } Steps[] = {
        {"taller", Height + 100, Hidden, 0},
        {"back", Height, {true, true, 180, 101, 0}, 0},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        Known.Tree.SetBounds(10, 10, Width, Step.Height);
        TBar Vertical;
        if (!ReadBar(Known.Handle(), SB_VERT, Vertical)) GTEST_SKIP() << "GetScrollBarInfo fails";
        EXPECT_EQ(Vertical, Step.Vertical);
        EXPECT_EQ(Known.Tree.OffsetY(), Step.OffsetY);
    }
}

// A bar that an update shows is drawn when the update ends, without a wheel
// turn or anything else repainting the frame: Expand All switches redrawing
// off while it opens the nodes, and the bar it brings is on the screen once
// the tree has painted. The window's pixels where the bar lies are those a
// full repaint of the frame draws.
TEST(VTreeScrollBars, ABarShownByAnUpdateIsDrawnWhenItEnds) {
    TScrolledTree Known(3);
    for (uint32_t I = 0; I < 3; ++I)
        for (int J = 0; J < 4; ++J) Known.Tree.AddChild(Known.Node(I * 5));
    Known.Form.Show();
    PumpUntil([] { return WindowsAwaitingPaint() == 0; });
    ASSERT_FALSE(GetWindowLongW(Known.Handle(), GWL_STYLE) & WS_VSCROLL) << "three rows fit";
    Known.Tree.FullExpand();
    PumpUntil([] { return WindowsAwaitingPaint() == 0; });
    SCROLLBARINFO Info{};
    Info.cbSize = sizeof(Info);
    ASSERT_TRUE(GetScrollBarInfo(Known.Handle(), OBJID_VSCROLL, &Info));
    ASSERT_TRUE(GetWindowLongW(Known.Handle(), GWL_STYLE) & WS_VSCROLL) << "fifteen rows do not";
    RECT Window;
    GetWindowRect(Known.Handle(), &Window);
    TRect Bar = Info.rcScrollBar;
    OffsetRect(&Bar, -Window.left, -Window.top);
    // The bar as the window shows it.
    const auto Shown = [&](TBitmap& Bitmap) {
        Bitmap.SetSize(RectWidth(Bar), RectHeight(Bar));
        HDC DC = GetWindowDC(Known.Handle());
        BitBlt(Bitmap.Canvas()->Handle(), 0, 0, RectWidth(Bar), RectHeight(Bar), DC, Bar.left, Bar.top, SRCCOPY);
        ReleaseDC(Known.Handle(), DC);
    };
    TBitmap AfterExpand, Repainted;
    Shown(AfterExpand);
    RedrawWindow(Known.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    Shown(Repainted);
    int Differing = 0;
    for (int32_t Y = 0; Y < RectHeight(Bar); ++Y)
        for (int32_t X = 0; X < RectWidth(Bar); ++X)
            Differing += PixelColor(AfterExpand, X, Y) != PixelColor(Repainted, X, Y);
    EXPECT_EQ(Differing, 0) << "of " << RectWidth(Bar) * RectHeight(Bar) << " pixels of the bar";
}

// Nodes added while the whole window awaits painting leave the bars to be
// set once, at the paint or when the view is read first, whichever is first.
TEST(VTreeScrollBars, NodesAddedBeforeAPaintReachTheBarsBeforeTheyAreRead) {
    const struct {
        const char* Name;
        std::function<void(TScrolledTree&)> Read;
    } Cases[] = {
        {"paint", [](TScrolledTree& Known) { SendMessageW(Known.Handle(), WM_PAINT, 0, 0); }},
        {"hit test",
         [](TScrolledTree& Known) {
             THitInfo HitInfo;
             Known.Tree.GetHitTestInfoAt(10, 10, true, HitInfo, {ssShift});
         }},
        {"display rectangle", [](TScrolledTree& Known) { Known.Tree.GetDisplayRect(Known.Node(0), NoColumn, false); }},
        {"node into view", [](TScrolledTree& Known) { Known.Tree.ScrollIntoView(Known.Node(0), false, false); }},
        {"column into view", [](TScrolledTree& Known) { Known.Tree.ScrollIntoView(NoColumn, false, nullptr); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(3);
        Known.Tree.Invalidate();
        for (int I = 0; I < 7; ++I) Known.Tree.AddChild(nullptr);
        Case.Read(Known);
        TBar Vertical;
        if (!ReadBar(Known.Handle(), SB_VERT, Vertical)) GTEST_SKIP() << "GetScrollBarInfo fails";
        EXPECT_EQ(Vertical, (TBar{true, true, 180, 101, 0}));
    }
}

// The view stays over the content: 180 pixels of rows in 83 of client
// height (the horizontal bar takes the rest), 300 of columns in 183.
TEST(VTreeScrolling, OffsetsStayOverTheContent) {
    const struct {
        int32_t X, Y;
        int32_t ExpectedX, ExpectedY;
    } Cases[] = {{-40, -30, -40, -30}, {5, 7, 0, 0}, {-2147483647, -2147483647, 183 - 300, 83 - 180}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.X << "," << Case.Y);
        TScrolledTree Known(10);
        Known.AddColumns({150, 150});
        ASSERT_EQ(Known.Tree.ClientHeight(), 83);
        ASSERT_EQ(Known.Tree.ClientWidth(), 183);
        std::vector<std::pair<int32_t, int32_t>> Scrolls;
        Known.Tree.OnScroll = [&Scrolls](TBaseVirtualTree*, int32_t DeltaX, int32_t DeltaY) {
            Scrolls.emplace_back(DeltaX, DeltaY);
        };
        Known.Tree.SetOffsetX(Case.X);
        Known.Tree.SetOffsetY(Case.Y);
        EXPECT_EQ(Known.Tree.OffsetX(), Case.ExpectedX);
        EXPECT_EQ(Known.Tree.OffsetY(), Case.ExpectedY);
        const size_t Reported = Scrolls.size();
        Known.Tree.SetOffsetX(Case.X);
        Known.Tree.SetOffsetY(Case.Y);
        EXPECT_EQ(Scrolls.size(), Reported) << "setting the same offsets again scrolls nothing";
    }
}

TEST(VTreeScrolling, InsideAnUpdateTheOffsetsMoveButNotTheBars) {
    TScrolledTree Known(10);
    int32_t ReportedY = 0;
    Known.Tree.OnScroll = [&ReportedY](TBaseVirtualTree*, int32_t, int32_t DeltaY) { ReportedY += DeltaY; };
    Known.Tree.BeginUpdate();
    Known.Tree.SetOffsetY(-30);
    EXPECT_EQ(Known.Tree.OffsetY(), -30);
    EXPECT_EQ(ReportedY, -30);
    EXPECT_EQ(GetScrollPos(Known.Handle(), SB_VERT), 0);
    Known.Tree.EndUpdate();
    Known.Tree.UpdateScrollBars(true);
    EXPECT_EQ(GetScrollPos(Known.Handle(), SB_VERT), 30);
}

TEST(VTreeScrolling, ScrollBarMessagesMoveTheView) {
    const struct {
        UINT Msg;
        WORD Request;
        int32_t ExpectedX, ExpectedY;
    } Cases[] = {
        // From (-40, -30) in a client area of 183 x 83 over 300 x 180.
        {WM_VSCROLL, SB_LINEDOWN, -40, -50},   {WM_VSCROLL, SB_LINEUP, -40, -10},
        {WM_VSCROLL, SB_PAGEDOWN, -40, -97},   {WM_VSCROLL, SB_PAGEUP, -40, 0},
        {WM_VSCROLL, SB_BOTTOM, -40, -97},     {WM_VSCROLL, SB_TOP, -40, 0},
        {WM_HSCROLL, SB_LINERIGHT, -60, -30},  {WM_HSCROLL, SB_LINELEFT, -20, -30},
        {WM_HSCROLL, SB_PAGERIGHT, -117, -30}, {WM_HSCROLL, SB_PAGELEFT, 0, -30},
        {WM_HSCROLL, SB_RIGHT, -117, -30},     {WM_HSCROLL, SB_LEFT, 0, -30},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Msg << " " << Case.Request);
        TScrolledTree Known(10);
        Known.AddColumns({150, 150});
        Known.Tree.SetOffsetX(-40);
        Known.Tree.SetOffsetY(-30);
        EXPECT_EQ(SendMessageW(Known.Handle(), Case.Msg, Case.Request, 0), 0);
        EXPECT_EQ(Known.Tree.OffsetX(), Case.ExpectedX);
        EXPECT_EQ(Known.Tree.OffsetY(), Case.ExpectedY);
    }
}

// Right to left, the view starts at the content's right end: the bar's
// position is the distance the window lies left of it, a line or a page to
// the left moves the view left, the thumb gives that distance, a wheel turn
// moves the offset the other way than left to right, and a column comes
// into view from the other side. From OffsetX -40: 300 of columns in
// 183 of client width, 77 pixels scrolled, so client x 100 lies over the
// second column.
TEST(VTreeScrolling, RightToLeftTheBarCountsFromTheLeftOfTheContent) {
    const struct {
        const char* Name;
        std::function<void(TScrolledTree&)> Action;
        int32_t ExpectedX;
    } Cases[] = {
        {"as set", [](TScrolledTree&) {}, -40},
        {"line left", [](TScrolledTree& Known) { SendMessageW(Known.Handle(), WM_HSCROLL, SB_LINELEFT, 0); }, -60},
        {"line right", [](TScrolledTree& Known) { SendMessageW(Known.Handle(), WM_HSCROLL, SB_LINERIGHT, 0); }, -20},
        {"page left", [](TScrolledTree& Known) { SendMessageW(Known.Handle(), WM_HSCROLL, SB_PAGELEFT, 0); }, -117},
        {"page right", [](TScrolledTree& Known) { SendMessageW(Known.Handle(), WM_HSCROLL, SB_PAGERIGHT, 0); }, 0},
        {"thumb where it is",
         [](TScrolledTree& Known) { SendMessageW(Known.Handle(), WM_HSCROLL, SB_THUMBPOSITION, 0); }, -40},
        {"first column into view", [](TScrolledTree& Known) { Known.Tree.ScrollIntoView(0, false); }, -117},
        {"a page across with the wheel",
         [](TScrolledTree& Known) {
             SendMessageW(Known.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT | MK_CONTROL, -WHEEL_DELTA),
                          MAKELPARAM(60, 60));
         },
         0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(10);
        Known.AddColumns({150, 150});
        Known.Tree.SetBiDiMode(bdRightToLeft);
        Known.Tree.UpdateScrollBars(true);
        EXPECT_EQ(GetScrollPos(Known.Handle(), SB_HORZ), 300 - 183);
        int32_t ReportedX = 0;
        Known.Tree.OnScroll = [&ReportedX](TBaseVirtualTree*, int32_t DeltaX, int32_t) { ReportedX += DeltaX; };
        Known.Tree.SetOffsetX(-40);
        Case.Action(Known);
        EXPECT_EQ(Known.Tree.OffsetX(), Case.ExpectedX);
        EXPECT_EQ(GetScrollPos(Known.Handle(), SB_HORZ), 300 - 183 + Case.ExpectedX);
        EXPECT_EQ(ReportedX, -Case.ExpectedX) << "the content moves right as the offset falls";
        THitInfo HitInfo;
        Known.Tree.GetHitTestInfoAt(100, 5, true, HitInfo, {ssShift});
        EXPECT_EQ(HitInfo.HitColumn, 100 + 300 - 183 + Case.ExpectedX < 150 ? 0 : 1);
    }
}

// Without a horizontal bar the view still starts at the content's right
// end: 117 of 300 pixels lie left of the window.
TEST(VTreeScrolling, RightToLeftWithoutAHorizontalBarTheViewStartsAtTheRight) {
    TScrolledTree Known(10);
    Known.Tree.ScrollBarOptions()->SetScrollBars(ssVertical);
    Known.AddColumns({150, 150});
    Known.Tree.SetBiDiMode(bdRightToLeft);
    Known.Tree.UpdateScrollBars(true);
    ASSERT_EQ(Known.Tree.ClientWidth(), 183);
    THitInfo HitInfo;
    Known.Tree.GetHitTestInfoAt(100, 5, true, HitInfo, {ssShift});
    EXPECT_EQ(HitInfo.HitColumn, 1);
    EXPECT_EQ(Known.Tree.GetDisplayRect(Known.Node(0), 1, false).left, 150 - 117);
}

UINT WheelScrollLines() {
    UINT Lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    return Lines;
}

// A notch toward the user scrolls down (or right) by the system's lines of
// the default node height, or a page with Ctrl; content that fits, or
// Shift, turns it sideways.
TEST(VTreeScrolling, TheWheelScrollsDownOrAcross) {
    const int32_t Lines = static_cast<int32_t>(WheelScrollLines());
    if (Lines == static_cast<int32_t>(WHEEL_PAGESCROLL)) GTEST_SKIP() << "the wheel scrolls by pages here";
    const struct {
        const char* Name;
        uint32_t Count;
        WORD Keys;
        int Delta;
        int32_t ExpectedX, ExpectedY;
    } Cases[] = {
        {"down", 40, 0, -WHEEL_DELTA, 0, -Lines * RowHeight},
        {"two notches", 40, 0, -2 * WHEEL_DELTA, 0, -2 * Lines * RowHeight},
        {"a page", 40, MK_CONTROL, -WHEEL_DELTA, 0, -83},
        {"up at the top", 40, 0, WHEEL_DELTA, 0, 0},
        {"across with Shift", 40, MK_SHIFT, -WHEEL_DELTA, -Lines * 150, 0},
        {"across when it fits", 3, 0, -WHEEL_DELTA, -Lines * 150, 0},
        {"a page across", 3, MK_CONTROL, -WHEEL_DELTA, -200, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(Case.Count);
        Known.AddColumns({150, 150, 150, 150, 150, 150});
        EXPECT_NE(SendMessageW(Known.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(Case.Keys, Case.Delta), MAKELPARAM(60, 60)),
                  0);
        EXPECT_EQ(Known.Tree.OffsetX(), Case.ExpectedX);
        EXPECT_EQ(Known.Tree.OffsetY(), Case.ExpectedY);
    }
}

TEST(VTreeScrolling, AWheelTurnTheApplicationHandlesScrollsNothing) {
    TScrolledTree Known(40);
    int Turns = 0;
    Known.Tree.OnMouseWheel = [&Turns](TObject*, TShiftState, int WheelDelta, TPoint, bool& Handled) {
        Turns += WheelDelta;
        Handled = true;
    };
    EXPECT_NE(SendMessageW(Known.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0), 0);
    EXPECT_EQ(Turns, -WHEEL_DELTA);
    EXPECT_EQ(Known.Tree.OffsetY(), 0);
}

// Nodes: 40 rows of 18 in a client area 100 high (the text is on the rows
// too). Columns: 150 wide from 0 over 3 rows in a client area 200 wide, the
// first one fixed where asked.
TEST(VTreeScrollIntoView, BringsANodeOrAColumnToTheNearestEdgeOrTheMiddle) {
    enum TForm { Node, Column, FixedColumn };
    const struct {
        const char* Name;
        TForm Form;
        int32_t Start;
        int32_t Target;
        bool Center;
        int32_t Expected;
        bool Scrolled;
    } Cases[] = {
        {"below: to the bottom", Node, 0, 10, false, 100 - 198, true},
        {"below, centred", Node, 0, 10, true, 50 - 198, true},
        {"above: to the top", Node, -300, 3, false, -54, true},
        {"above, centred", Node, -300, 3, true, 50 - 54, true},
        {"inside stays", Node, 0, 2, false, 0, false},
        {"inside, centred, still moves", Node, -20, 4, true, -20 + 50 - 70, true},
        {"right of the window", Column, 0, 2, false, -250, true},
        {"partly right", Column, 0, 1, false, -100, true},
        {"left of the window", Column, -300, 1, false, -150, true},
        {"column inside stays", Column, 0, 0, false, 0, false},
        {"column centred", Column, 0, 1, true, -(150 + 75 - 100), true},
        {"fixed, not centred", FixedColumn, 0, 0, false, 0, false},
        {"behind the fixed one", FixedColumn, -200, 1, false, 0, true},
        {"no such column", Column, -30, 9, false, -30, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(Case.Form == Node ? 40 : 3);
        if (Case.Form == Node) {
            Known.Tree.SetOffsetY(Case.Start);
            EXPECT_EQ(Known.Tree.ScrollIntoView(Known.Node(Case.Target), Case.Center), Case.Scrolled);
            EXPECT_EQ(Known.Tree.OffsetY(), Case.Expected);
            continue;
        }
        Known.AddColumns({150, 150, 150});
        if (Case.Form == FixedColumn) {
            TVirtualTreeColumn* First = Known.Tree.Header()->Columns()->Items(0);
            First->SetOptions(First->Options() | coFixed);
        }
        Known.Tree.SetOffsetX(Case.Start);
        EXPECT_EQ(Known.Tree.ScrollIntoView(Case.Target, Case.Center), Case.Scrolled);
        EXPECT_EQ(Known.Tree.OffsetX(), Case.Expected);
    }
}

// A node brought into view from below ends at the bottom, and a bar's
// height higher when the content is wider than the window and no
// horizontal bar may show to scroll it (the system might still add one).
TEST(VTreeScrollIntoView, WideContentWithoutAHorizontalBarLeavesRoomForOne) {
    const struct {
        const char* Name;
        TScrollStyle ScrollBars;
        int32_t ContentWidth;
        bool BarRoom;
    } Cases[] = {
        {"wide content, no horizontal bar", ssVertical, 400, true},
        {"wide content with its bar", ssBoth, 400, false},
        {"content that fits", ssVertical, TextWidth, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(0);
        Known.Tree.ScrollBarOptions()->SetScrollBars(Case.ScrollBars);
        Known.Tree.SetDefaultNodeHeight(RowHeight);  // a new window measures the font again
        Known.Tree.ContentWidth = Case.ContentWidth;
        Known.Tree.SetRootNodeCount(40);
        const int32_t BarHeight = GetSystemMetricsForDpi(SM_CYHSCROLL, Known.Tree.CurrentPPI());
        EXPECT_TRUE(Known.Tree.ScrollIntoView(Known.Node(10), false));
        EXPECT_EQ(Known.Tree.OffsetY(), Known.Tree.ClientHeight() - 11 * RowHeight - (Case.BarRoom ? BarHeight : 0));
    }
}

// With Horizontally the focused column comes along: to the nearest edge, or
// centred when asked and the node's cell fits the window beside the fixed
// columns. Columns of 150 (or 300 in the middle) in a window 200 wide.
TEST(VTreeScrollIntoView, HorizontallyTheFocusedColumnComesAlong) {
    const struct {
        const char* Name;
        std::initializer_list<int32_t> Widths;
        TColumnIndex Focused;
        bool Center, Horizontally, WholeCells;
        int32_t Expected;
    } Cases[] = {
        {"not asked", {150, 150, 150}, 2, false, false, false, 0},
        {"to the nearest edge", {150, 150, 150}, 2, false, true, false, -250},
        {"centred", {150, 150, 150}, 1, true, true, false, -125},
        {"a cell too wide to centre", {150, 300, 150}, 1, true, true, true, -150},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(3);
        Known.AddColumns(Case.Widths);
        TCustomVirtualTreeOptions* Options = Known.Tree.TreeOptions();
        Options->SetSelectionOptions(Options->SelectionOptions() | toExtendedFocus);
        if (Case.WholeCells) Options->SetMiscOptions(Options->MiscOptions() | toGridExtensions);
        Known.Tree.SetFocusedColumn(Case.Focused);
        Known.Tree.SetOffsetX(0);
        EXPECT_EQ(Known.Tree.ScrollIntoView(Known.Node(0), Case.Center, Case.Horizontally), Case.Expected != 0);
        EXPECT_EQ(Known.Tree.OffsetX(), Case.Expected);
    }
}

TEST(VTreeScrollIntoView, OpensCollapsedParentsFirst) {
    TScrolledTree Known(10);
    PVirtualNode Parent = Known.Node(8);
    PVirtualNode Child = Known.Tree.AddChild(Known.Tree.AddChild(Parent));
    ASSERT_FALSE(Known.Tree.Expanded(Parent));
    EXPECT_TRUE(Known.Tree.ScrollIntoView(Child, false));
    EXPECT_TRUE(Known.Tree.Expanded(Parent));
    EXPECT_TRUE(Known.Tree.Expanded(Child->fParent));
    EXPECT_EQ(Known.Tree.OffsetY(), 100 - 11 * RowHeight);
    EXPECT_FALSE(Known.Tree.ScrollIntoView(Known.Tree.RootNode(), false));
    EXPECT_FALSE(Known.Tree.ScrollIntoView(nullptr, false));
}

TEST(VTreeScrollIntoView, MakesAFullyVisibleNodeShow) {
    TScrolledTree Known(20);
    PVirtualNode Node = Known.Node(15);
    Known.Tree.SetVisible(Node, false);
    Known.Tree.SetFullyVisible(Node, true);
    EXPECT_EQ(Known.Tree.OffsetY(), 100 - 16 * RowHeight);
}

TEST(VTreeHeaderPlace, TheClientAreaStartsBelowAShownHeader) {
    TScrolledTree Known(3);
    TVTHeader* Header = Known.Tree.Header();
    RECT Window;
    GetWindowRect(Known.Handle(), &Window);
    const auto ClientTop = [&Known, &Window] { return Known.Tree.ClientOrigin().y - Window.top; };
    const int32_t BorderTop = ClientTop();
    Header->SetOptions(Header->Options() | hoVisible);
    EXPECT_EQ(ClientTop(), BorderTop + Header->Height());
    EXPECT_EQ(Known.Tree.ClientHeight(), 100 - Header->Height());
    Header->SetHeight(30);
    EXPECT_EQ(ClientTop(), BorderTop + 30);
    EXPECT_EQ(Known.Tree.ClientHeight(), 70);
    Header->SetOptions(Header->Options() - hoVisible);
    EXPECT_EQ(ClientTop(), BorderTop);
    EXPECT_EQ(Known.Tree.ClientHeight(), 100);
}

// Reference tops from a walk of the visible nodes in display order.
std::vector<std::pair<PVirtualNode, int64_t>> VisibleTops(TBaseVirtualTree& Tree) {
    std::vector<std::pair<PVirtualNode, int64_t>> Result;
    int64_t Top = 0;
    for (PVirtualNode Node = Tree.GetFirstVisible(); Node; Node = Tree.GetNextVisible(Node)) {
        Result.emplace_back(Node, Top);
        Top += Tree.NodeHeight(Node);
    }
    return Result;
}

void ExpectRoundTrips(TScrolledTree& Known) {
    TScrollTree& Tree = Known.Tree;
    for (const auto& [Node, Top] : VisibleTops(Tree)) {
        const int32_t Height = static_cast<int32_t>(Tree.NodeHeight(Node));
        const TRect R = Tree.GetDisplayRect(Node, NoColumn, false);
        ASSERT_EQ(R.top, Top + Tree.OffsetY()) << "node at " << Top;
        ASSERT_EQ(R.bottom, R.top + Height) << "node at " << Top;
        int32_t NodeTop = -1;
        ASSERT_EQ(Tree.GetNodeAt(0, static_cast<int32_t>(Top), false, NodeTop), Node) << "node at " << Top;
        ASSERT_EQ(NodeTop, Top);
        if (R.bottom > 0) {
            ASSERT_EQ(Tree.GetNodeAt(0, R.bottom - 1), Node) << "node at " << Top;
        }
    }
}

// Every 7th node is taller, measured when first asked; with children above,
// each parent follows its children.
TEST(VTreePositionCache, NodesAndRectanglesMatchWithAndWithoutTheCache) {
    const struct {
        const char* Name;
        uint32_t Roots, Children;
        bool ChildrenAbove;
        bool Cached;
    } Cases[] = {
        {"2000 nodes, walked", 2000, 0, false, false},
        {"4501 nodes, cached", 4501, 0, false, true},
        {"parents and children", 150, 20, false, true},
        {"children above", 150, 20, true, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScrolledTree Known(0);
        TScrollTree& Tree = Known.Tree;
        TCustomVirtualTreeOptions& Options = *Tree.TreeOptions();
        Options.SetMiscOptions(Options.MiscOptions() | toVariableNodeHeight);
        if (Case.ChildrenAbove) Options.SetPaintOptions(Options.PaintOptions() | toChildrenAbove);
        uint32_t Measured = 0;
        Tree.OnMeasureItem = [&Measured](TBaseVirtualTree*, TCanvas*, PVirtualNode, int32_t& NodeHeight) {
            if (++Measured % 7 == 0) NodeHeight = 25;
        };
        Tree.OnInitNode = [&Case](TBaseVirtualTree*, PVirtualNode Parent, PVirtualNode,
                                  TVirtualNodeInitStates& States) {
            if (!Parent && Case.Children > 0) States = States | TVirtualNodeInitStates{ivsHasChildren, ivsExpanded};
        };
        Tree.OnInitChildren = [&Case](TBaseVirtualTree*, PVirtualNode, uint32_t& ChildCount) {
            ChildCount = Case.Children;
        };
        Tree.SetRootNodeCount(Case.Roots);
        Tree.SetOffsetY(-1000);
        ExpectRoundTrips(Known);
        const auto Tops = VisibleTops(Tree);
        EXPECT_EQ(std::count_if(Tops.begin(), Tops.end(),
                                [&Tree](const auto& Top) { return Tree.NodeHeight(Top.first) == 25; }),
                  static_cast<ptrdiff_t>(Tops.size() / 7));
        // The worker builds the cache of the larger trees only.
        EXPECT_EQ(PumpUntil([&Tree] { return Tree.TreeStates().Contains(tsUseCache); }, Case.Cached ? 5000 : 200),
                  Case.Cached);
        ExpectRoundTrips(Known);
        // A change leaves the cache until it is built again.
        Tree.DeleteNode(Known.Node(5));
        ExpectRoundTrips(Known);
    }
}

TEST(VTreePositionCache, EntriesCountOneForEach2000VisibleNodes) {
    const struct {
        uint32_t Count;
        bool Cached;
    } Cases[] = {{0, false}, {1, false}, {2000, false}, {2001, true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Count);
        TScrolledTree Known(Case.Count);
        EXPECT_EQ(PumpUntil([&Known] { return Known.Tree.TreeStates().Contains(tsUseCache); },
                            Case.Cached ? 5000 : 200),
                  Case.Cached);
    }
}

// The running threads of this process that carry the trees' worker's name;
// nothing where the system cannot tell a thread's name.
std::optional<int> WorkerThreadCount() {
    using TGetThreadDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto GetDescription = reinterpret_cast<TGetThreadDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (!GetDescription || Snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    int Count = 0;
    THREADENTRY32 Entry{};
    Entry.dwSize = sizeof(Entry);
    for (bool More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry)) {
        if (Entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
        const HANDLE Thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, Entry.th32ThreadID);
        if (!Thread) continue;
        PWSTR Name = nullptr;
        if (SUCCEEDED(GetDescription(Thread, &Name)) && Name) {
            if (String(Name) == L"VTree.TWorkerThread") ++Count;
            LocalFree(Name);
        }
        CloseHandle(Thread);
    }
    CloseHandle(Snapshot);
    return Count;
}

// The worker thread runs only once a tree needs a cache built: a small tree
// leaves the process without it (one left by an earlier tree ends), the
// first large one starts it.
TEST(VTreePositionCache, TheWorkerThreadStartsWithTheFirstCacheBuild) {
    if (!WorkerThreadCount()) GTEST_SKIP() << "GetThreadDescription is missing";
    TScrolledTree Small(10);
    EXPECT_TRUE(PumpUntil([] { return WorkerThreadCount() == 0; }, 5000));
    TScrolledTree Large(2001);
    ASSERT_TRUE(PumpUntil([&Large] { return Large.Tree.TreeStates().Contains(tsUseCache); }, 5000));
    EXPECT_EQ(WorkerThreadCount(), 1);
}

// A tree that notes the nodes whose content it paints.
class TPaintNotingTree : public TScrollTree {
public:
    using TScrollTree::TScrollTree;
    std::vector<PVirtualNode> Painted;

protected:
    void DoPaintNode(TVTPaintInfo& PaintInfo) override { Painted.push_back(PaintInfo.Node); }
};

// Scrolled 7 pixels into node 3000 of 5000, the 100 pixels of the view show
// nodes 3000 to 3005, found through the position cache.
TEST(VTreePositionCache, PaintingStartsAtTheNodeAtTheTopOfTheView) {
    TSizedWindowTree<TPaintNotingTree> Known(200, 100);
    TPaintNotingTree& Tree = Known.Tree;
    Tree.SetDefaultNodeHeight(RowHeight);
    Tree.SetRootNodeCount(5000);
    ShowWindow(Known.Form.Handle(), SW_SHOWNOACTIVATE);
    Tree.SetOffsetY(-(3000 * RowHeight + 7));
    ASSERT_TRUE(PumpUntil([&Tree] { return Tree.TreeStates().Contains(tsUseCache); }, 5000));
    Tree.Painted.clear();
    RedrawWindow(Tree.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<PVirtualNode> Expected;
    PVirtualNode Node = Tree.GetFirst();
    for (uint32_t Index = 0; Index <= 3005; ++Index, Node = Tree.GetNext(Node))
        if (Index >= 3000) Expected.push_back(Node);
    EXPECT_EQ(Tree.Painted, Expected);
}

// Invalidation, read back as the window's update rectangle.
struct TPaintedTree : TScrolledTree {
    TPaintedTree() : TScrolledTree(20) {
        ShowWindow(Form.Handle(), SW_SHOWNOACTIVATE);
        Paint();
    }
    void Paint() { UpdateWindow(Handle()); }
    TRect Invalid() {
        TRect R{};
        GetUpdateRect(Handle(), &R, FALSE);
        return R;
    }
};

TEST(VTreeInvalidation, CoversTheNodeTheRestBelowItOrAColumn) {
    TPaintedTree Painted;
    TScrollTree& Tree = Painted.Tree;
    const int32_t Width = Tree.ClientWidth();
    EXPECT_EQ(Edges(Tree.InvalidateNode(Painted.Node(2))), (TEdges{0, 36, Width, 54}));
    EXPECT_EQ(Edges(Painted.Invalid()), (TEdges{0, 36, Width, 54}));
    Painted.Paint();
    Tree.InvalidateToBottom(Painted.Node(3));
    EXPECT_EQ(Edges(Painted.Invalid()), (TEdges{0, 54, Width, 100}));
    Painted.Paint();
    // Scrolled past the node's top: all that shows lies below it.
    Tree.SetOffsetY(-70);
    Painted.Paint();
    Tree.InvalidateToBottom(Painted.Node(3));
    EXPECT_EQ(Edges(Painted.Invalid()), (TEdges{0, 0, Width, 100}));
    Painted.Paint();
    Painted.AddColumns({50, 60});
    Painted.Paint();
    Tree.InvalidateColumn(1);
    EXPECT_EQ(Edges(Painted.Invalid()), (TEdges{50, 0, 110, 100}));
}

TEST(VTreeInvalidation, InsideAnUpdateOnlyTheMeasureIsForgotten) {
    TPaintedTree Painted;
    PVirtualNode Node = Painted.Node(2);
    Node->States.Include(vsHeightMeasured);
    Painted.Tree.BeginUpdate();
    EXPECT_EQ(Edges(Painted.Tree.InvalidateNode(Node)), (TEdges{-1, -1, -1, -1}));
    EXPECT_FALSE(Node->States.Contains(vsHeightMeasured));
    EXPECT_EQ(Edges(Painted.Invalid()), (TEdges{}));
    Painted.Tree.EndUpdate();
}

TEST(VTreeHitTest, EmptyCellsBelongToTheFilledCellTheirTextRunsFrom) {
    TScrolledTree Known(3);
    Known.AddColumns({60, 60, 60});
    Known.Tree.OnGetCellIsEmpty = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex Column, bool& IsEmpty) {
        IsEmpty = Column == 1;
    };
    const auto HitColumn = [&Known](int32_t X) {
        THitInfo HitInfo;
        Known.Tree.GetHitTestInfoAt(X, 5, true, HitInfo);
        return HitInfo.HitColumn;
    };
    EXPECT_EQ(HitColumn(70), 1);
    TCustomVirtualTreeOptions& Options = *Known.Tree.TreeOptions();
    Options.SetAutoOptions(Options.AutoOptions() | toAutoSpanColumns);
    EXPECT_EQ(HitColumn(70), 0);
    EXPECT_EQ(HitColumn(130), 2);
}

TEST(VTreeImages, ANodeImageTakesTheListsSizeAndPadding) {
    TScrolledTree Known(1);
    TCustomImageList& Images = *new TCustomImageList(&Known.Form);
    Images.SetWidth(20);
    Images.SetHeight(16);
    PVirtualNode Node = Known.Node(0);
    TImageIndex Index = 0;
    int Asked = 0;
    Known.Tree.OnGetImageIndex = [&](TBaseVirtualTree*, PVirtualNode, TVTImageKind, TColumnIndex, bool&,
                                     TImageIndex& ImageIndex) {
        ++Asked;
        ImageIndex = Index;
    };
    EXPECT_EQ(Extent(Known.Tree.NodeImageSize(Node, ikNormal, NoColumn, true)), std::make_pair(0, 0));
    EXPECT_EQ(Asked, 0) << "without a list the application is not asked";
    Known.Tree.SetImages(&Images);
    EXPECT_EQ(Extent(Known.Tree.NodeImageSize(Node, ikNormal, NoColumn, true)), std::make_pair(22, 16));
    EXPECT_EQ(Extent(Known.Tree.NodeImageSize(Node, ikNormal, NoColumn, false)), std::make_pair(20, 16));
    EXPECT_EQ(Known.Tree.GetOffset(ofsLabel, Node) - Known.Tree.GetOffset(ofsImage, Node), 22);
    EXPECT_EQ(Extent(Known.Tree.NodeImageSize(Node, ikState, NoColumn, true)), std::make_pair(0, 0));
    Index = -1;
    EXPECT_EQ(Extent(Known.Tree.NodeImageSize(Node, ikNormal, NoColumn, true)), std::make_pair(0, 0));
}

TEST(VTreeColumnWidth, TheWidestTextWithItsIndentAndOptions) {
    TScrolledTree Known(3);
    Known.AddColumns({60, 60});
    TScrollTree& Tree = Known.Tree;
    const int32_t Label = Tree.GetOffset(ofsLabel, Known.Node(0));
    EXPECT_EQ(Tree.GetMaxColumnWidth(0), Label + TextWidth);
    EXPECT_EQ(Tree.GetMaxColumnWidth(1), Tree.GetOffset(ofsMargin, Known.Node(0)) + TextWidth);
    TCustomVirtualTreeOptions& Options = *Tree.TreeOptions();
    Options.SetPaintOptions(Options.PaintOptions() | toShowVertGridLines);
    EXPECT_EQ(Tree.GetMaxColumnWidth(0), Label + TextWidth + 1);
    Tree.OnAfterGetMaxColumnWidth = [](TVTHeader*, TColumnIndex, int32_t& MaxWidth) { MaxWidth *= 2; };
    EXPECT_EQ(Tree.GetMaxColumnWidth(0), 2 * (Label + TextWidth + 1));
}

// A cell handler that narrows the content while margins are asked for
// gives the margins: all sides, or those of either corner; auto-fitting a
// column counts them.
TEST(VTreeColumnWidth, TheCellHandlersContentMarginsCount) {
    TScrolledTree Known(3);
    Known.AddColumns({60, 60});
    TScrollTree& Tree = Known.Tree;
    PVirtualNode Node = Known.Node(0);
    using TMargins = std::pair<int32_t, int32_t>;
    auto Margin = [&](TVTCellContentMarginType Type) {
        const TPoint P = Tree.DoGetCellContentMargin(Node, 0, Type, nullptr);
        return TMargins{P.x, P.y};
    };
    EXPECT_EQ(Margin(ccmtAllSides), (TMargins{0, 0})) << "without a handler";
    const int32_t Plain = Tree.GetMaxColumnWidth(0);
    Tree.OnBeforeCellPaint = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, TVTCellPaintMode Mode, TRect,
                                TRect& ContentRect) {
        if (Mode != cpmGetContentMargin) return;
        ContentRect.left += 3;
        ContentRect.top += 1;
        ContentRect.right -= 5;
        ContentRect.bottom -= 2;
    };
    EXPECT_EQ(Margin(ccmtAllSides), (TMargins{8, 3}));
    EXPECT_EQ(Margin(ccmtTopLeftOnly), (TMargins{3, 1}));
    EXPECT_EQ(Margin(ccmtBottomRightOnly), (TMargins{5, 2}));
    EXPECT_EQ(Tree.GetMaxColumnWidth(0), Plain + 8);
}

TEST(VTreeColumnWidth, ACaptionCountsWhenAsked) {
    TScrolledTree Known(0);
    Known.AddColumns({60});
    TVirtualTreeColumn* Column = Known.Tree.Header()->Columns()->Items(0);
    Column->SetText(L"A rather long caption");
    TVTHeader* Header = Known.Tree.Header();
    EXPECT_EQ(Known.Tree.GetMaxColumnWidth(0), 0);
    Header->SetOptions(Header->Options() | hoAutoResizeInclCaption);
    EXPECT_EQ(Known.Tree.GetMaxColumnWidth(0), 2 * Column->Margin() + Column->CaptionWidth() + 2);
}

}  // namespace
