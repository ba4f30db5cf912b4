// The tree's hint decision for cells and the header, and the sizes its hint
// window asks for.
#include <gtest/gtest.h>

#include <functional>

#include "frame/Forms.h"
#include "tests/support/Hints.h"
#include "vtree/StringTree.h"

namespace {

// A focused string tree in a shown form: one column 80 wide and one node
// whose text the test sets.
struct THintTree {
    TForm Form{nullptr};
    TVirtualStringTree Tree{nullptr};
    PVirtualNode Node = nullptr;
    String Text;

    THintTree() {
        Form.SetBounds(50, 50, 400, 300);
        Tree.SetParent(&Form);
        Tree.SetBounds(0, 0, 300, 200);
        Tree.Header()->Columns()->Add()->SetWidth(80);
        Tree.Header()->SetOptions(Tree.Header()->Options() | TVTHeaderOptions{hoVisible, hoShowHint});
        Tree.SetShowHint(true);
        Tree.SetHintMode(hmTooltip);
        Tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType, String& CellText) {
            CellText = Text;
        };
        Node = Tree.AddChild(nullptr);
        Form.Show();
        Tree.SetFocus();
    }

    // The screen point over the left of the node's text.
    TPoint OverText() {
        const TRect R = Tree.GetDisplayRect(Node, 0, true, true);
        return Tree.ClientToScreen({R.left + 2, (R.top + R.bottom) / 2});
    }

    // The answer to CM_HINTSHOW at the left of the node's text.
    LRESULT HintAt(THintInfo& Info) {
        const TRect TextRect = Tree.GetDisplayRect(Node, 0, true, true);
        Info.CursorPos = {TextRect.left + 2, (TextRect.top + TextRect.bottom) / 2};
        return Tree.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
    }
};

TEST(VTreeHints, ATooltipShowsTheWholeTextOfACellThatCutsItOff) {
    const struct {
        const wchar_t* Text;
        bool Shown;
    } Cases[] = {{L"Short", false}, {L"A text far wider than the column it is shown in", true}};
    for (const auto& Case : Cases) {
        THintTree T;
        T.Text = Case.Text;
        THintInfo Info;
        EXPECT_EQ(T.HintAt(Info) == 0, Case.Shown) << Case.Text;
        EXPECT_EQ(T.Tree.TreeStates().Contains(tsHint), Case.Shown) << Case.Text;
        if (!Case.Shown) {
            EXPECT_EQ(Info.HintData, nullptr);
            continue;
        }
        EXPECT_EQ(Info.HintStr, Case.Text);
        const TRect TextRect = T.Tree.GetDisplayRect(T.Node, 0, true, true, true);
        EXPECT_TRUE(EqualRect(&Info.CursorRect, &TextRect));
        POINT TopLeft{TextRect.left, TextRect.top};
        ClientToScreen(T.Tree.Handle(), &TopLeft);
        EXPECT_EQ(Info.HintPos.x, TopLeft.x);
        EXPECT_EQ(Info.HintPos.y, TopLeft.y);
        ASSERT_NE(Info.HintData, nullptr);
        const auto* Data = static_cast<const TVTHintData*>(Info.HintData);
        EXPECT_EQ(Data->Node, T.Node);
        EXPECT_EQ(Data->HintText, Case.Text);

        // The same area does not decide the hint again.
        THintInfo Again;
        EXPECT_EQ(T.HintAt(Again), 1);
        EXPECT_EQ(Again.HintData, nullptr);
    }
}

TEST(VTreeHints, AHeaderColumnTooNarrowForItsCaptionShowsTheCaption) {
    const struct {
        int32_t Width;
        const wchar_t* Hint;
        const wchar_t* Shown;
        TVTHintMode Mode;
    } Cases[] = {{200, L"", nullptr, hmTooltip},
                 {200, L"", nullptr, hmDefault},
                 {8, L"", L"Caption", hmTooltip},
                 {200, L"Column hint", L"Column hint", hmDefault}};
    for (const auto& Case : Cases) {
        THintTree T;
        T.Tree.SetHintMode(Case.Mode);
        TVirtualTreeColumn* Column = T.Tree.Header()->Columns()->Items(0);
        Column->SetText(L"Caption");
        Column->SetWidth(Case.Width);
        Column->SetHint(Case.Hint);
        THintInfo Info;
        Info.CursorPos = {3, -T.Tree.Header()->Height() / 2};
        ASSERT_TRUE(T.Tree.Header()->InHeader(Info.CursorPos));
        const LRESULT Answer = T.Tree.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
        EXPECT_EQ(Answer == 0, Case.Shown != nullptr) << Case.Width << ", mode " << Case.Mode;
        if (Case.Shown) {
            EXPECT_EQ(Info.HintStr, Case.Shown);
        }
    }
}

// A tooltip window is as wide as the text it shows; one over a cell
// that shows the whole text asks for nothing.
TEST(VTreeHints, TheHintWindowSizesItselfToTheHint) {
    THintTree T;
    T.Text = L"A text far wider than the column it is shown in";
    THintInfo Info;
    ASSERT_EQ(T.HintAt(Info), 0);
    TVirtualTreeHintWindow Window(nullptr);
    const TRect Tooltip = Window.CalcHintRect(1000, Info.HintStr, Info.HintData);
    T.Tree.Canvas()->Font()->Assign(T.Tree.Font());
    const int32_t TextWidth = T.Tree.Canvas()->TextWidth(T.Text);
    // The window stands one pixel out of the text's rectangle on each side;
    // the text is measured in the tree's font, not the device's own.
    EXPECT_EQ(Tooltip.left, -1);
    EXPECT_EQ(Tooltip.top, -1);
    EXPECT_GT(Tooltip.right - Tooltip.left, TextWidth);
    EXPECT_LT(Tooltip.right - Tooltip.left, TextWidth + 20);
    EXPECT_GE(Tooltip.bottom, T.Tree.NodeHeight(T.Node));

    TVTHintData Fitting = *static_cast<const TVTHintData*>(Info.HintData);
    Fitting.LineBreakStyle = hlbForceMultiLine;
    Fitting.HintText = L"Short";
    EXPECT_TRUE(IsRectEmpty(&static_cast<const RECT&>(Window.CalcHintRect(1000, L"Short", &Fitting))));
    EXPECT_TRUE(IsRectEmpty(&static_cast<const RECT&>(Window.CalcHintRect(1000, L"Any", nullptr))));
}

// A shown hint window closes on keys, mouse buttons and commands, but not on
// the arrow keys nor on moves over a frame; a hidden one, or one without a
// window, closes on nothing (and gets no window by being asked).
TEST(VTreeHints, OnlyAShownHintWindowClosesAndTheArrowKeysLeaveItOpen) {
    const struct {
        const char* Name;
        UINT Message;
        WPARAM WParam;
        bool ClosesShown;
    } Cases[] = {
        {"a left press", WM_LBUTTONDOWN, MK_LBUTTON, true},
        {"a right release", WM_RBUTTONUP, 0, true},
        {"a left release with Ctrl and X1 held, flags equal to VK_DOWN", WM_LBUTTONUP, MK_CONTROL | MK_XBUTTON1, true},
        {"a command", WM_COMMAND, 0, true},
        {"Enter pressed", WM_KEYDOWN, VK_RETURN, true},
        {"Home pressed", WM_KEYDOWN, VK_HOME, true},
        {"Alt pressed", WM_SYSKEYDOWN, VK_MENU, true},
        {"a letter typed", WM_CHAR, L'a', true},
        {"Left pressed", WM_KEYDOWN, VK_LEFT, false},
        {"Up pressed", WM_KEYDOWN, VK_UP, false},
        {"Right pressed", WM_KEYDOWN, VK_RIGHT, false},
        {"Down pressed", WM_KEYDOWN, VK_DOWN, false},
        {"Down released", WM_KEYUP, VK_DOWN, false},
        {"a move over a frame", WM_NCMOUSEMOVE, HTCAPTION, false},
        {"a move over the client area", WM_MOUSEMOVE, 0, false},
        {"a paint", WM_PAINT, 0, false},
    };
    enum TWindowState { wsNone, wsHidden, wsShown };
    static const char* const StateNames[] = {"no window", "hidden", "shown"};
    for (const TWindowState State : {wsNone, wsHidden, wsShown}) {
        TVirtualTreeHintWindow Window(nullptr);
        if (State == wsHidden) Window.HandleNeeded();
        if (State == wsShown) Window.ActivateHint(TRect{50, 50, 150, 70}, L"Hint");
        for (const auto& Case : Cases) {
            SCOPED_TRACE(testing::Message() << Case.Name << ", " << StateNames[State]);
            const MSG Msg{Window.HandleAllocated() ? Window.Handle() : nullptr, Case.Message, Case.WParam, 0, 0, {}};
            EXPECT_EQ(Window.IsHintMsg(Msg), State == wsShown && Case.ClosesShown);
        }
        EXPECT_EQ(Window.HandleAllocated(), State != wsNone);
    }
}

// ---- Real hovers ---------------------------------------------------------------------

constexpr const wchar_t* ClippedText = L"A text far wider than the column it is shown in";

// A hint tree with a clipped cell, the mouse away from it and no hint shown
// at the start; the hint and its pauses go back to the defaults after.
class TreeHoverTest : public testing::Test {
protected:
    void SetUp() override {
        T.Text = ClippedText;
        ASSERT_TRUE(MoveMouseTo(AwayFromWindows));
        Application->CancelHint();
    }
    void TearDown() override {
        Application->CancelHint();
        Application->SetHintHidePause(2500);
    }

    bool HintShows() {
        return PumpUntil([] { return ShownHintWindow() != nullptr; });
    }

    THintTree T;
};

TEST_F(TreeHoverTest, AClippedCellShowsItsWholeTextOverTheText) {
    ASSERT_TRUE(MoveMouseTo(T.OverText()));
    ASSERT_TRUE(HintShows());
    THintWindow* Window = ShownHintWindow();
    EXPECT_NE(dynamic_cast<TVirtualTreeHintWindow*>(Window), nullptr);
    EXPECT_EQ(Window->Caption(), ClippedText);
    const TRect Text = T.Tree.GetDisplayRect(T.Node, 0, true, true, true);
    const TPoint TopLeft = T.Tree.ClientToScreen({Text.left, Text.top});
    const TRect Shown = ScreenRectOf(Window);
    EXPECT_EQ(Shown.left, TopLeft.x - 1);
    EXPECT_EQ(Shown.top, TopLeft.y - 1);
    T.Tree.Canvas()->Font()->Assign(T.Tree.Font());
    EXPECT_GT(RectWidth(Shown), T.Tree.Canvas()->TextWidth(ClippedText));
    EXPECT_GE(RectHeight(Shown), T.Tree.NodeHeight(T.Node));
}

// A column too narrow for its caption shows the caption, below the header.
TEST_F(TreeHoverTest, ANarrowHeaderColumnShowsItsCaptionBelowTheHeader) {
    TVirtualTreeColumn* Column = T.Tree.Header()->Columns()->Items(0);
    Column->SetText(L"Caption");
    Column->SetWidth(8);
    const TPoint OverHeader = T.Tree.ClientToScreen({3, -T.Tree.Header()->Height() / 2});
    ASSERT_TRUE(MoveMouseTo(OverHeader));
    ASSERT_TRUE(HintShows());
    THintWindow* Window = ShownHintWindow();
    EXPECT_EQ(Window->Caption(), L"Caption");
    const TRect Shown = ScreenRectOf(Window);
    EXPECT_EQ(Shown.left, OverHeader.x);
    EXPECT_GE(Shown.top, T.Tree.ClientToScreen({0, 0}).y) << "below the header";
    EXPECT_GT(RectWidth(Shown), T.Tree.Canvas()->TextWidth(L"Caption"));
}

// Once shown, the hint goes on a key, a click, the mouse leaving the tree or
// the program's windows, the tree losing the focus, the program losing the
// activation, and by itself after the hide pause.
TEST_F(TreeHoverTest, TheHintGoesOnAKeyAClickLeavingAndItsHidePause) {
    const struct {
        const char* Name;
        std::function<void(THintTree&)> Act;
        int32_t HidePause;
    } Ways[] = {
        {"a key", [](THintTree&) { PressKey(VK_SHIFT); }, 60000},
        {"a click", [](THintTree&) { ClickMouse(); }, 60000},
        {"onto the form", [](THintTree& Tree) { SendMouseMove(Tree.Form.ClientToScreen({350, 250})); }, 60000},
        {"off the program's windows", [](THintTree&) { SendMouseMove(AwayFromWindows); }, 60000},
        {"the focus leaving the tree", [](THintTree& Tree) { ::SetFocus(Tree.Form.Handle()); }, 60000},
        {"the program losing the activation",
         [](THintTree&) { SendMessageW(Application->Handle(), WM_ACTIVATEAPP, FALSE, 0); }, 60000},
        {"the hide pause", [](THintTree&) {}, 300},
    };
    for (const auto& Way : Ways) {
        SCOPED_TRACE(Way.Name);
        THintTree Tree;
        Tree.Text = ClippedText;
        Application->SetHintHidePause(Way.HidePause);
        ASSERT_TRUE(MoveMouseTo(AwayFromWindows));
        ASSERT_TRUE(MoveMouseTo(Tree.OverText()));
        ASSERT_TRUE(HintShows());
        Way.Act(Tree);
        EXPECT_TRUE(PumpUntil([] { return ShownHintWindow() == nullptr; }));
    }
}

// With ShowHint off (the form's too) a clipped cell shows nothing; turned on,
// the next move shows its text.
TEST_F(TreeHoverTest, ShowHintOffShowsNone) {
    T.Tree.SetShowHint(false);
    const TPoint Over = T.OverText();
    ASSERT_TRUE(MoveMouseTo(Over));
    EXPECT_FALSE(PumpUntil([] { return ShownHintWindow() != nullptr; }, 700));
    T.Tree.SetShowHint(true);
    ASSERT_TRUE(MoveMouseTo({Over.x + 1, Over.y}));
    EXPECT_TRUE(HintShows());
}

}  // namespace
