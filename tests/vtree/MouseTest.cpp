// The mouse over a string tree in a real window: button messages against
// the hit positions they land on, the selection rectangle with auto-scroll,
// hot tracking and wheel panning.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "vtree/StringTree.h"

namespace {

// The row height that the fixture gives the tree. Scroll checks count in it, so -5 * RowHeight
// means 90 pixels, or five rows, scrolled up.
constexpr int32_t RowHeight = 18;

// Where on a row a click lands.
enum TSpot { spLabel, spButton, spCheckBox, spEmpty };

// A shown form with a multi-select string tree: Parent (tri-state check
// box, collapsed, children 0 and 1), then rows Node2 .. Node(Count - 1).
struct TMouseFixture {
    // Declared before Tree, so it is destroyed after it: the form the tree has as its parent
    // outlives the tree.
    TForm Form{nullptr};
    TVirtualStringTree Tree{nullptr};
    std::vector<PVirtualNode> Rows;  // top-level nodes
    PVirtualNode Children[2]{};

    // The option and event setup comes before SetRootNodeCount and GetFirst, because nodes ask
    // OnInitNode for their flags when they are initialised. The defaults give 6 * 18 = 108 pixels
    // of rows in a height of 200, so nothing scrolls unless a test asks for more rows or less
    // height.
    explicit TMouseFixture(uint32_t Count = 6, int32_t ClientHeight = 200) {
        Form.SetBounds(100, 100, 400, ClientHeight + 100);
        Tree.SetParent(&Form);
        Tree.SetBounds(0, 0, 300, ClientHeight);
        Tree.SetDefaultNodeHeight(RowHeight);
        TCustomVirtualTreeOptions& Options = *Tree.TreeOptions();
        Options.SetSelectionOptions(Options.SelectionOptions() | toMultiSelect);
        Options.SetMiscOptions(Options.MiscOptions() | toCheckSupport);
        Options.SetAnimationOptions({});
        Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex, TVSTTextType, String& Text) {
            Text = L"Node " + std::to_wstring(Node->Index());
        };
        // Parent is null for a top-level node. Only row 0 reports children, which OnInitChildren
        // then counts as two; the other top-level rows get neither children nor a check box.
        Tree.OnInitNode = [](TBaseVirtualTree*, PVirtualNode Parent, PVirtualNode Node, TVirtualNodeInitStates& States) {
            if (!Parent && Node->Index() == 0) {
                States.Include(ivsHasChildren);
                Node->CheckType = ctTriStateCheckBox;
            } else if (Parent) {
                Node->CheckType = ctTriStateCheckBox;
            }
        };
        Tree.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, uint32_t& ChildCount) { ChildCount = 2; };
        Tree.SetRootNodeCount(Count);
        for (PVirtualNode Node = Tree.GetFirst(); Node; Node = Tree.GetNextSibling(Node)) Rows.push_back(Node);
        Form.SetVisible(true);
        SetForegroundWindow(Form.Handle());
        // Paints the pending update now, so the tree has drawn itself before the first mouse
        // message.
        UpdateWindow(Tree.Handle());
    }

    // A point of the row of Node, in client coordinates.
    TPoint At(PVirtualNode Node, TSpot Spot) {
        // The rectangle holds for the current scroll offset and expansion only. Call At again
        // after either changes instead of keeping an old point.
        const TRect Row = Tree.GetDisplayRect(Node, NoColumn, false);
        const int32_t Y = (Row.top + Row.bottom) / 2;
        TVTOffsets Offsets{};
        Tree.GetOffsets(Node, Offsets, ofsRightOfText);
        switch (Spot) {
        case spLabel:
            return {Row.left + Offsets[ofsText] + 3, Y};
        case spButton:
            return {Row.left + Offsets[ofsToggleButton] + 2, Y};
        case spCheckBox:
            return {Row.left + Offsets[ofsCheckBox] + 3, Y};
        case spEmpty:
            break;
        }
        // Only spEmpty gets here: four pixels inside the right edge of the client area, well past
        // the short "Node N" captions.
        return {Tree.ClientWidth() - 4, Y};
    }
    // SendMessageW returns after the window procedure has handled the message, so a test can check
    // the tree directly afterwards. Only effects driven by timers need the message loop.
    void Send(UINT Msg, WPARAM Keys, TPoint P) { SendMessageW(Tree.Handle(), Msg, Keys, MAKELPARAM(P.x, P.y)); }
    // The press carries MK_LBUTTON and the release does not, as in real input; modifier keys are
    // passed with both.
    void Click(TPoint P, WPARAM Keys = 0) {
        Send(WM_LBUTTONDOWN, MK_LBUTTON | Keys, P);
        Send(WM_LBUTTONUP, Keys, P);
    }
    // Windows reports a double click as press, release, double click, release. The first click
    // therefore selects and focuses the row before the second one acts on it.
    void DoubleClick(TPoint P) {
        Click(P);
        Send(WM_LBUTTONDBLCLK, MK_LBUTTON, P);
        Send(WM_LBUTTONUP, 0, P);
    }
    std::set<PVirtualNode> Selected() {
        std::set<PVirtualNode> Result;
        for (PVirtualNode Node = Tree.GetFirstSelected(); Node; Node = Tree.GetNextSelected(Node)) Result.insert(Node);
        return Result;
    }
    // A failed ASSERT or a skip can leave a test between press and release. Giving up the capture
    // here keeps it from reaching the next fixture.
    ~TMouseFixture() { ReleaseCapture(); }
};

// Keys counts for single clicks only; a Double entry goes through DoubleClick, which takes no
// modifier keys.
struct TClick {
    uint32_t Row;
    TSpot Spot;
    WPARAM Keys;
    bool Double = false;
};

TEST(VTreeMouse, ClicksSelectFocusToggleAndCheckByWhereTheyLand) {
    // The Ctrl Shift case shows how the anchor moves: row 1 is selected, Ctrl adds row 3 and makes
    // it the anchor, then Ctrl Shift on row 5 adds 3 to 5. Row 2 stays out, which gives {1, 3, 4,
    // 5}. Taking a node out or clicking empty space clears the selection but leaves the focus on
    // row 2.
    const struct {
        const char* Name;
        std::vector<TClick> Clicks;
        std::set<uint32_t> Selected;
        int32_t Focused;  // row, -1 for none
        bool ParentExpanded;
        TCheckState ParentCheck;
    } Cases[] = {
        {"a label selects and focuses", {{2, spLabel, 0}}, {2}, 2, false, csUncheckedNormal},
        {"another label replaces it", {{2, spLabel, 0}, {4, spLabel, 0}}, {4}, 4, false, csUncheckedNormal},
        {"Ctrl adds", {{2, spLabel, 0}, {4, spLabel, MK_CONTROL}}, {2, 4}, 4, false, csUncheckedNormal},
        {"Ctrl on a selected node takes it out", {{2, spLabel, 0}, {2, spLabel, MK_CONTROL}}, {}, 2, false,
         csUncheckedNormal},
        {"Shift selects the range from the anchor", {{2, spLabel, 0}, {5, spLabel, MK_SHIFT}}, {2, 3, 4, 5}, 5, false,
         csUncheckedNormal},
        {"Ctrl Shift adds the range", {{1, spLabel, 0}, {3, spLabel, MK_CONTROL}, {5, spLabel, MK_CONTROL | MK_SHIFT}},
         {1, 3, 4, 5}, 5, false, csUncheckedNormal},
        {"empty space clears", {{2, spLabel, 0}, {3, spEmpty, 0}}, {}, 2, false, csUncheckedNormal},
        {"the button expands and selects nothing", {{0, spButton, 0}}, {}, -1, true, csUncheckedNormal},
        {"a double click expands", {{0, spLabel, 0, true}}, {0}, 0, true, csUncheckedNormal},
        {"the check box checks", {{0, spCheckBox, 0}}, {}, -1, false, csCheckedNormal},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new tree for each case, so no anchor, focus, expansion or check state carries over.
        TMouseFixture F;
        for (const TClick& Click : Case.Clicks) {
            const TPoint P = F.At(F.Rows[Click.Row], Click.Spot);
            if (Click.Double)
                F.DoubleClick(P);
            else
                F.Click(P, Click.Keys);
        }
        std::set<PVirtualNode> Expected;
        for (uint32_t Row : Case.Selected) Expected.insert(F.Rows[Row]);
        EXPECT_EQ(F.Selected(), Expected);
        // The sign is tested before the cast, since -1 as size_t would index far outside Rows.
        EXPECT_EQ(F.Tree.FocusedNode(), Case.Focused < 0 ? nullptr : F.Rows[static_cast<size_t>(Case.Focused)]);
        EXPECT_EQ(F.Tree.Expanded(F.Rows[0]), Case.ParentExpanded);
        EXPECT_EQ(F.Rows[0]->CheckState, Case.ParentCheck);
    }
}

// A check box click reaches the children of a tri-state node, and a double
// click on a collapsed parent brings its children into view.
TEST(VTreeMouse, ACheckedParentChecksItsChildrenAndAnExpansionShowsThem) {
    TMouseFixture F(40, 100);
    F.Tree.TreeOptions()->SetAutoOptions(F.Tree.TreeOptions()->AutoOptions() | toAutoScrollOnExpand);
    // Expanded first, so the children exist when the click on the parent's check box has to reach
    // them.
    F.Tree.SetExpanded(F.Rows[0], true);
    F.Click(F.At(F.Rows[0], spCheckBox));
    for (PVirtualNode Child = F.Tree.GetFirstChild(F.Rows[0]); Child; Child = F.Tree.GetNextSibling(Child))
        EXPECT_EQ(Child->CheckState, csCheckedNormal);

    PVirtualNode Last = F.Rows.back();
    F.Tree.SetExpanded(F.Rows[0], false);
    // Asks for 40 * 18 = 720 pixels, more than the rows can scroll in a client area about 100
    // high, and relies on the setter to stop at the end.
    F.Tree.SetOffsetY(-(F.Tree.RootNodeCount() * RowHeight));  // the last row at the bottom
    ASSERT_LT(F.Tree.OffsetY(), 0);
    // Nodes initialised from here on report children. ReinitNode then asks again for the last row,
    // which so gets a button, and OnInitChildren still answers two.
    F.Tree.OnInitNode = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates& States) {
        States.Include(ivsHasChildren);
    };
    F.Tree.ReinitNode(Last, false);
    F.Click(F.At(Last, spButton));
    ASSERT_TRUE(F.Tree.Expanded(Last));
    // With the last row at the bottom edge, its two children would lie 36 pixels below the view.
    // They fit only if the expansion scrolled.
    const TRect Client = F.Tree.ClientRect();
    const TRect LastChild = F.Tree.GetDisplayRect(F.Tree.GetLastChild(Last), NoColumn, false);
    EXPECT_LE(LastChild.bottom, Client.bottom);
    EXPECT_GE(LastChild.top, 0);
}

TEST(VTreeMouse, TheRectangleSelectsTheRowsItCoversAndScrollsAtTheBottom) {
    TMouseFixture F(100, 100);
    F.Tree.TreeOptions()->SetAutoOptions(F.Tree.TreeOptions()->AutoOptions() | toAutoScroll);
    // No delay and a short interval, so that five rows of scrolling do not hold up the test.
    F.Tree.SetAutoScrollDelay(0);
    F.Tree.SetAutoScrollInterval(10);
    const TPoint Start = F.At(F.Rows[1], spEmpty);
    F.Send(WM_LBUTTONDOWN, MK_LBUTTON, Start);
    // The press only prepares the rectangle; the first move turns the pending state into
    // tsDrawSelecting.
    ASSERT_TRUE(F.Tree.TreeStates().Contains(tsDrawSelPending));
    // Across the rows' text, to the bottom edge.
    const TPoint Bottom{5, F.Tree.ClientHeight() - 3};
    const TPoint Screen = F.Tree.ClientToScreen(Bottom);
    // The messages carry their own point, but the real pointer goes there too, so that a cursor
    // position read between messages agrees with them.
    if (!SetCursorPos(Screen.x, Screen.y)) GTEST_SKIP() << "SetCursorPos fails";
    F.Send(WM_MOUSEMOVE, MK_LBUTTON, Bottom);
    ASSERT_TRUE(F.Tree.TreeStates().Contains(tsDrawSelecting));
    EXPECT_TRUE(F.Tree.Selected(F.Rows[1]));
    EXPECT_FALSE(F.Tree.Selected(F.Rows[0]));
    // At the edge the view scrolls on each timer step, the rectangle with it.
    F.Send(WM_MOUSEMOVE, MK_LBUTTON, Bottom);
    // Timer messages arrive only while the message loop runs, hence the pump.
    EXPECT_TRUE(PumpUntil([&] { return F.Tree.OffsetY() <= -5 * RowHeight; }));
    F.Send(WM_LBUTTONUP, 0, Bottom);
    EXPECT_FALSE(F.Tree.IsMouseSelecting());
    const int32_t Scrolled = F.Tree.OffsetY();
    // How far the view scrolled depends on timing, so the last covered row is looked up. At an
    // offset of -90 and Y 97, for example, it is row (97 + 90) / 18 = 10, and rows 1 to 10 must be
    // selected.
    PVirtualNode LastCovered = F.Tree.GetNodeAt(0, Bottom.y);
    ASSERT_TRUE(LastCovered);
    for (PVirtualNode Row : F.Rows) {
        const bool Covered = Row->Index() >= 1 && Row->Index() <= LastCovered->Index();
        EXPECT_EQ(F.Tree.Selected(Row), Covered) << "row " << Row->Index();
    }
    // The release stops the scrolling.
    PumpUntil([] { return false; }, 100);
    // The pump before this waits for a condition that is never true, so it runs out its 100. At an
    // interval of 10, a timer still running would have moved the offset.
    EXPECT_EQ(F.Tree.OffsetY(), Scrolled);
}

TEST(VTreeMouse, TheRowUnderThePointerIsHot) {
    TMouseFixture F;
    std::vector<std::pair<PVirtualNode, PVirtualNode>> Changes;
    F.Tree.OnHotChange = [&](TBaseVirtualTree*, PVirtualNode Old, PVirtualNode New) { Changes.emplace_back(Old, New); };
    F.Send(WM_MOUSEMOVE, 0, F.At(F.Rows[3], spLabel));
    EXPECT_EQ(F.Tree.HotNode(), F.Rows[3]);
    F.Send(WM_MOUSEMOVE, 0, F.At(F.Rows[4], spLabel));
    EXPECT_EQ(F.Tree.HotNode(), F.Rows[4]);
    F.Send(WM_MOUSEMOVE, 0, F.At(F.Rows[4], spEmpty));
    EXPECT_EQ(F.Tree.HotNode(), nullptr);
    SendMessageW(F.Tree.Handle(), CM_MOUSELEAVE, 0, 0);
    // The move to empty space and the leave message together raise just one event, and it names
    // row 4 as both old and new, although HotNode is already null.
    const std::vector<std::pair<PVirtualNode, PVirtualNode>> Expected{
        {nullptr, F.Rows[3]}, {F.Rows[3], F.Rows[4]}, {F.Rows[4], F.Rows[4]}};
    EXPECT_EQ(Changes, Expected);
}

TEST(VTreeMouse, TheMiddleButtonPansATallTreeOnly) {
    TMouseFixture Small(3, 100);
    // Three rows take 54 of the 100 pixels, so there is nothing to scroll and the press must not
    // start panning even with the option on. The second tree has 1800 pixels of rows.
    Small.Tree.TreeOptions()->SetMiscOptions(Small.Tree.TreeOptions()->MiscOptions() | toWheelPanning);
    Small.Send(WM_MBUTTONDOWN, MK_MBUTTON, Small.At(Small.Rows[1], spEmpty));
    EXPECT_FALSE(Small.Tree.TreeStates().Contains(tsPanning));
    Small.Send(WM_MBUTTONUP, 0, Small.At(Small.Rows[1], spEmpty));

    TMouseFixture F(100, 100);
    F.Tree.TreeOptions()->SetMiscOptions(F.Tree.TreeOptions()->MiscOptions() | toWheelPanning);
    const TPoint Start = F.At(F.Rows[2], spEmpty);
    F.Send(WM_MBUTTONDOWN, MK_MBUTTON, Start);
    ASSERT_TRUE(F.Tree.TreeStates().Contains(tsPanning));
    F.Send(WM_MBUTTONUP, 0, Start);
    // A release at the press point leaves panning on, which is why the move below is sent with no
    // button held.
    EXPECT_TRUE(F.Tree.TreeStates().Contains(tsPanning));
    // Inside the dead zone nothing moves; below it the view follows.
    const TPoint Below{Start.x, Start.y + 40};
    const TPoint Screen = F.Tree.ClientToScreen(Below);
    if (!SetCursorPos(Screen.x, Screen.y)) GTEST_SKIP() << "SetCursorPos fails";
    F.Send(WM_MOUSEMOVE, 0, Below);
    EXPECT_TRUE(PumpUntil([&] { return F.Tree.OffsetY() < -2 * RowHeight; }));
    // Any press ends panning.
    F.Send(WM_LBUTTONDOWN, MK_LBUTTON, Below);
    EXPECT_FALSE(F.Tree.TreeStates().Contains(tsPanning));
    const int32_t Stopped = F.Tree.OffsetY();
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(F.Tree.OffsetY(), Stopped);
}

// The visible layered window of this thread that marks where panning started.
HWND PanningMarker() {
    HWND Found = nullptr;
    // A lambda without captures converts to the callback pointer, so the address of Found travels
    // through the LPARAM. The callback returns TRUE to go on, so with several matches the last one
    // wins, and with none the result is null.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Window, LPARAM Result) {
            if (IsWindowVisible(Window) && (GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_LAYERED))
                *reinterpret_cast<HWND*>(Result) = Window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Found));
    return Found;
}

TEST(VTreeMouse, PanningShowsAMarkerAtThePressPoint) {
    TMouseFixture F(100, 100);
    F.Tree.TreeOptions()->SetMiscOptions(F.Tree.TreeOptions()->MiscOptions() | toWheelPanning);
    const TPoint Start = F.At(F.Rows[2], spEmpty);
    F.Send(WM_MBUTTONDOWN, MK_MBUTTON, Start);
    HWND Marker = PanningMarker();
    ASSERT_NE(Marker, nullptr);
    TRect R;
    GetWindowRect(Marker, &R);
    const TPoint Centre = F.Tree.ClientToScreen(Start);
    // The marker is centred on the press point: for a centre X of 400, its edges are 384 and 416.
    EXPECT_EQ(R.right - R.left, 32);
    EXPECT_EQ((R.left + R.right) / 2, Centre.x);
    EXPECT_EQ((R.top + R.bottom) / 2, Centre.y);
    F.Send(WM_LBUTTONDOWN, MK_LBUTTON, Start);
    EXPECT_TRUE(PumpUntil([] { return PanningMarker() == nullptr; }));
    // Comes after the window checks, so a missing cursor skips only the end of the test. The probe
    // copy is destroyed again.
    HCURSOR Probe = static_cast<HCURSOR>(LoadImageW(nullptr, MAKEINTRESOURCEW(32652), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    if (!Probe) GTEST_SKIP() << "LoadImage finds no system panning cursor 32652: the marker shows nothing";
    DestroyCursor(Probe);
}

}  // namespace
