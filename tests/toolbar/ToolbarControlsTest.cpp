// A toolbar's child controls as control items, the mouse over its items,
// the parts a descendant makes, and the tab order past hidden controls.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"
#include "tests/toolbar/DragScript.h"
#include "frame/ImgList.h"
#include "tests/toolbar/MenuItems.h"
#include "toolbar/Popup.h"
#include "toolbar/Toolbar.h"

namespace {

// A toolbar that can be put in design mode.
class TDesignedToolbar : public TTBCustomToolbar {
public:
    using TTBCustomToolbar::TTBCustomToolbar;
    void Design() { SetComponentState(csDesigning, true); }
};

// Lists the items in their order, with null for an item that is no control item. Comparing the
// whole result therefore checks the count, the order and the kind of the items at once.
std::vector<TControl*> WrappedControls(TTBCustomToolbar* Bar) {
    std::vector<TControl*> Controls;
    for (int32_t I = 0; I < Bar->Items()->Count(); ++I) {
        auto* Wrapper = dynamic_cast<TTBControlItem*>(Bar->Items()->Items(I));
        Controls.push_back(Wrapper ? Wrapper->Control() : nullptr);
    }
    return Controls;
}

TEST(ToolbarControls, EachChildControlGetsOneWrapper) {
    TForm Form(nullptr);
    auto* Bar = new TTBCustomToolbar(&Form);
    auto* First = new TWinControl(&Form);
    auto* Second = new TWinControl(&Form);
    First->SetParent(Bar);
    Second->SetParent(Bar);
    EXPECT_EQ(WrappedControls(Bar), (std::vector<TControl*>{First, Second}));
    // The wrappers belong to the toolbar's owner.
    EXPECT_EQ(Bar->Items()->Items(0)->Owner(), &Form);
    Bar->CreateWrappersForAllControls();
    EXPECT_EQ(Bar->Items()->Count(), 2) << "a wrapped control gets no second wrapper";
}

TEST(ToolbarControls, RemovingTheControlFreesTheWrapperNotTheControl) {
    TForm Form(nullptr);
    auto* Bar = new TTBCustomToolbar(&Form);
    auto* Kept = new TWinControl(&Form);
    auto* Leaving = new TWinControl(&Form);
    Kept->SetParent(Bar);
    Leaving->SetParent(Bar);
    // Counted once both wrappers exist. The form owns the controls and the wrappers alike, so
    // freeing the wrapper alone lowers the count by one, while freeing the control as well would
    // lower it by two.
    const int32_t Components = Form.ComponentCount();
    Leaving->SetParent(&Form);
    EXPECT_EQ(WrappedControls(Bar), std::vector<TControl*>{Kept});
    // One component fewer: the wrapper went, and the control lives on.
    EXPECT_EQ(Form.ComponentCount(), Components - 1);
    EXPECT_EQ(Leaving->Parent(), &Form);
}

TEST(ToolbarControls, ControlsAddedWhileLoadingAreWrappedOnceLoaded) {
    TForm Form(nullptr);
    auto* Bar = new TTBCustomToolbar(&Form);
    // Loading has to begin before the control gets its parent, or the wrapper would be made at
    // once and not by Loaded().
    Bar->BeginLoading();
    auto* Control = new TWinControl(&Form);
    Control->SetParent(Bar);
    EXPECT_EQ(Bar->Items()->Count(), 0);
    Bar->Loaded();
    EXPECT_EQ(WrappedControls(Bar), std::vector<TControl*>{Control});
}

TEST(ToolbarControls, WrappersMadeInDesignAreNamedAfterTheFreeNumbers) {
    TForm Form(nullptr);
    // This item holds number 2 under the same owner as the wrappers to come. The first wrapper
    // takes 1, and the second has to pass over 2 and takes 3.
    auto* Taken = new TTBCustomItem(&Form);
    Taken->SetName(L"TBControlItem2");
    auto* Bar = new TDesignedToolbar(&Form);
    Bar->Design();
    for (int I = 0; I < 2; ++I) (new TWinControl(&Form))->SetParent(Bar);
    ASSERT_EQ(Bar->Items()->Count(), 2);
    EXPECT_EQ(Bar->Items()->Items(0)->Name(), L"TBControlItem1");
    EXPECT_EQ(Bar->Items()->Items(1)->Name(), L"TBControlItem3");
}

// ---- The mouse -----------------------------------------------------------------------------

// An item of 30 x 20 whose viewer asks for the hand cursor and notes where.
class TCursorItem : public TSizedItem {
public:
    TCursorItem() : TSizedItem(30, 20) {}
    TTBItemViewerClass GetItemViewerClass(TTBView*) override;
    // No point inside a viewer has negative offsets, so (-1, -1) shows that the viewer was never
    // asked.
    TPoint AskedAt{-1, -1};
};

class TCursorViewer : public TSizedViewer {
public:
    using TSizedViewer::TSizedViewer;
    // Pt counts from the viewer's own top left corner, not the toolbar's: a cursor at offset (7,
    // 5) arrives here as (7, 5) wherever the item lies.
    void CursorAt(const TPoint& Pt, HCURSOR& Cursor) override {
        static_cast<TCursorItem*>(Item())->AskedAt = Pt;
        Cursor = LoadCursorW(nullptr, IDC_HAND);
    }
};

TTBItemViewerClass TCursorItem::GetItemViewerClass(TTBView*) { return CreateItemViewer<TCursorViewer>; }

// A toolbar whose answer to a press the tests ask for.
class TPressToolbar : public TTBCustomToolbar {
public:
    using TTBCustomToolbar::TTBCustomToolbar;
    bool TakesClick(const TPoint& P) {
        bool Result = false;
        PointTakesClick(P, Result);
        return Result;
    }
};

// A shown form with a docked toolbar that holds two items of 30 x 20, Plain before Pointer. The
// tests move the real cursor as well as sending messages.
class ToolbarMouse : public testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once, and GoogleTest then does not run the test body, which
        // would find Bar still null.
        if (!CursorFollows()) GTEST_SKIP() << "SetCursorPos did not move the cursor";
        F.Form->Show();
        Bar = new TPressToolbar(F.Form.get());
        Plain = new TSizedItem(30, 20);
        Plain->SetHint(L"Plain|The plain item");
        Bar->Items()->Add(Plain);
        Bar->Items()->Add(Pointer);
        Bar->SetCurrentDock(F.Dock);
        // The condition is never true, so this pumps messages for the whole time limit and lets
        // showing and docking settle before viewer bounds are read.
        PumpUntil([] { return false; }, 50);
    }
    // The screen point Offset from the top left of Item's viewer.
    TPoint On(TTBCustomItem* Item, TPoint Offset) {
        // The viewer's bounds are in client coordinates of the toolbar. For a viewer at (30, 0),
        // the offset (7, 5) gives the client point (37, 5), which is then turned into a screen
        // point. The item must have a viewer in the view.
        const TRect& R = Bar->View()->Find(Item)->BoundsRect();
        return Bar->ClientToScreen({R.left + Offset.x, R.top + Offset.y});
    }
    // Moves the cursor before sending, because the message names only the window, the hit-test
    // code and the mouse message; the toolbar has to look up the position by itself. Returns the
    // toolbar's answer.
    LRESULT SetCursorMessage(const TPoint& ScreenPoint) {
        SetCursorPos(ScreenPoint.x, ScreenPoint.y);
        return SendMessageW(Bar->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Bar->Handle()),
                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }

    TDockForm F{300, 100, dpTop};
    TPressToolbar* Bar = nullptr;
    TSizedItem* Plain = nullptr;
    TCursorItem* Pointer = new TCursorItem;
};

TEST_F(ToolbarMouse, TheViewerUnderTheCursorChoosesIt) {
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // An answer of 1 tells Windows that the cursor is chosen and ends further handling. The arrow
    // set just before makes sure that a hand seen below comes from the viewer.
    EXPECT_EQ(SetCursorMessage(On(Pointer, {7, 5})), 1);
    EXPECT_EQ(Pointer->AskedAt.x, 7);
    EXPECT_EQ(Pointer->AskedAt.y, 5);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    // The plain viewer asks for none: the window's own handling answers.
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SetCursorMessage(On(Plain, {7, 5}));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(ToolbarMouse, TheItemUnderTheMouseIsHotUntilItLeaves) {
    const TPoint P = On(Plain, {5, 5});
    SetCursorPos(P.x, P.y);
    const TPoint C = Bar->ScreenToClient(P);
    SendMessageW(Bar->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(C.x, C.y));
    ASSERT_NE(Bar->View()->Selected(), nullptr);
    EXPECT_EQ(Bar->View()->Selected()->Item(), Plain);
    EXPECT_EQ(Bar->Hint(), L"Plain|The plain item");
    // A long hint kept for menus leaves the toolbar's hint empty.
    Plain->SetOptions(Plain->Options() | tboLongHintInMenuOnly);
    // The hint is worked out on a mouse move, so the same point is sent again after the option has
    // changed.
    SendMessageW(Bar->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(C.x, C.y));
    EXPECT_EQ(Bar->Hint(), L"");
    SendMessageW(Bar->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Bar->View()->Selected(), nullptr);
}

TEST_F(ToolbarMouse, OnlyItemsThatTakeClicksKeepThePressFromTheDrag) {
    const auto ClientOf = [&](TTBCustomItem* Item) { return Bar->ScreenToClient(On(Item, {5, 5})); };
    EXPECT_TRUE(Bar->TakesClick(ClientOf(Plain)));
    Plain->SetItemStyle(Plain->ItemStyle() | tbisClicksTransparent);
    EXPECT_FALSE(Bar->TakesClick(ClientOf(Plain)));
}

TEST_F(ToolbarMouse, APressRunsTheLoopAndTheReleaseClicksTheItem) {
    int Clicks = 0;
    Plain->OnClick = [&](TObject*) { ++Clicks; };
    const TPoint P = On(Plain, {5, 5});
    TTBCustomItem* SelectedInLoop = nullptr;
    // The press below does not return while the toolbar's modal loop runs, so the release has to
    // come from this script. The step answers false until the view is modal, then notes the
    // selection and releases the button at the same point, over the window that holds the capture.
    TMenuScript Script({[&] {
        if (!Bar->View()->State().Contains(vsModal)) return false;
        SelectedInLoop = Bar->View()->Selected() ? Bar->View()->Selected()->Item() : nullptr;
        MouseAt(WM_LBUTTONUP, P, GetCapture());
        return true;
    }});
    SetCursorPos(P.x, P.y);
    const TPoint C = Bar->ScreenToClient(P);
    SendMessageW(Bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(C.x, C.y));
    EXPECT_EQ(SelectedInLoop, Plain);
    // The click is waited for by pumping, so it may arrive after the loop has ended.
    EXPECT_TRUE(PumpUntil([&] { return Clicks == 1; }));
}

// ---- Messages ------------------------------------------------------------------------------

TEST(ToolbarMessages, TheViewFollowsTheColourAndTheHints) {
    TTBCustomToolbar Bar(nullptr);
    Bar.SetColor(clRed);
    EXPECT_EQ(Bar.View()->BackgroundColor(), clRed);
    Bar.SetShowHint(true);
    EXPECT_TRUE(Bar.View()->Style().Contains(vsAlwaysShowHints));
    Bar.SetShowHint(false);
    EXPECT_FALSE(Bar.View()->Style().Contains(vsAlwaysShowHints));
}

// A change of the non-client metrics, which hold the menu font, renews the
// shared menu font; other settings leave it.
TEST(ToolbarMessages, NonClientMetricsRenewTheMenuFont) {
    TDockForm F;
    auto* Bar = new TTBCustomToolbar(F.Form.get());
    Bar->SetCurrentDock(F.Dock);
    const int32_t SystemSize = SharedMenuFont()->Size();
    // The menu font is shared, so it is renewed when the test ends, even if a check has failed.
    TFinally Restore([] { RefreshSharedMenuFont(); });
    SharedMenuFont()->SetSize(SystemSize + 7);
    // WParam names the setting that changed. For the work area the altered size must survive; for
    // the non-client metrics below it must go back.
    SendMessageW(F.Form->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(SharedMenuFont()->Size(), SystemSize + 7);
    SendMessageW(F.Form->Handle(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    EXPECT_EQ(SharedMenuFont()->Size(), SystemSize);
}

// While the program idles, the items of a shown toolbar follow their actions.
TEST(ToolbarMessages, IdleUpdatesTheItemsActions) {
    std::unique_ptr<TForm> Form(new TForm(Application));
    Form->SetBounds(0, 0, 200, 100);
    auto* Bar = new TTBCustomToolbar(Form.get());
    Bar->SetParent(Form.get());
    auto* Action = new TAction(Form.get());
    int Updates = 0;
    Action->OnUpdate = [&](TObject*) { ++Updates; };
    auto* Item = new TTBCustomItem(Form.get());
    Item->SetAction(Action);
    Bar->Items()->Add(Item);
    Form->Show();
    // Counts updates until the first one arrives or 100 rounds have passed. The thread timer posts
    // a message every 10 ms or so and wakes HandleMessage when nothing else is queued; without it
    // the loop could wait without end once updates are off.
    const auto Idle = [&] {
        Updates = 0;
        const UINT_PTR Timer = SetTimer(nullptr, 0, 10, nullptr);
        for (int I = 0; I < 100 && Updates == 0; ++I) Application->HandleMessage();
        KillTimer(nullptr, Timer);
        return Updates;
    };
    EXPECT_GT(Idle(), 0);
    Bar->SetUpdateActions(false);
    EXPECT_EQ(Idle(), 0);
}

// ---- Construction and the tab order --------------------------------------------------------

class TOwnRoot : public TTBRootItem {
public:
    using TTBRootItem::TTBRootItem;
};

// A descendant with a root item class of its own.
class TOwnRootToolbar : public TTBCustomToolbar {
public:
    // The base constructor is told to leave the parts unmade. A virtual call from inside it would
    // not reach this class's RootItemClassOf(), so CreateParts() runs here, once the base is
    // complete.
    explicit TOwnRootToolbar(TComponent* AOwner) : TTBCustomToolbar(AOwner, TDeferParts{}) { CreateParts(); }

protected:
    TTBRootItem* RootItemClassOf() override { return new TOwnRoot(this); }
};

TEST(ToolbarParts, ADescendantsClassOfAnswersMakeItsParts) {
    TOwnRootToolbar Bar(nullptr);
    EXPECT_NE(dynamic_cast<TOwnRoot*>(Bar.Items()), nullptr);
    EXPECT_EQ(Bar.View()->ParentItem(), Bar.Items());
    EXPECT_EQ(Bar.ChevronItem()->LinkSubitems(), Bar.Items());
    EXPECT_EQ(Bar.Width(), ScalePixels(&Bar, 23));
}

// Images, LinkSubitems and Options are the root item's: the items take the
// images and the options, and the view lists the linked item's subitems.
TEST(ToolbarParts, ImagesLinkAndOptionsAreTheRootItems) {
    TTBCustomToolbar Bar(nullptr);
    TImageList Images(nullptr);
    TTBCustomItem Linked(nullptr);
    // Shown is a subitem of Linked, not of the toolbar, so the view can find it only through the
    // link.
    TTBCustomItem* Shown = AddItem(&Linked, L"Linked");
    Bar.SetImages(&Images);
    Bar.SetLinkSubitems(&Linked);
    Bar.SetOptions({tboImageAboveCaption});
    EXPECT_EQ(Bar.Items()->SubMenuImages(), &Images);
    EXPECT_EQ(Bar.Items()->LinkSubitems(), &Linked);
    EXPECT_EQ(Bar.Items()->Options(), TTBItemOptions{tboImageAboveCaption});
    EXPECT_NE(Bar.View()->Find(Shown), nullptr);
    // Now the other way round: what is cleared on the root item reads as cleared on the toolbar.
    // Images and Linked are declared after Bar and destroyed before it, so this also ends the
    // toolbar's use of them first.
    Bar.Items()->SetOptions({});
    Bar.Items()->SetSubMenuImages(nullptr);
    Bar.Items()->SetLinkSubitems(nullptr);
    EXPECT_EQ(Bar.Images(), nullptr);
    EXPECT_EQ(Bar.LinkSubitems(), nullptr);
    EXPECT_TRUE(Bar.Options().Empty());
}

TEST(ToolbarTabOrder, AControlHiddenOffTheEdgeIsSkipped) {
    TDockForm F(300, 100, dpTop);
    F.Form->Show();
    auto* Bar = new TTBCustomToolbar(F.Form.get());
    Bar->SetChevronPriorityForNewItems(tbcpLowest);
    Bar->Items()->Add(new TSizedItem(60, 20));
    auto* Edge = new TWinControl(F.Form.get());
    Edge->SetBounds(0, 0, 60, 20);
    Edge->SetTabStop(true);
    Edge->SetParent(Bar);
    Bar->SetCurrentDock(F.Dock);
    std::vector<TWinControl*> List;
    F.Form->GetTabOrderList(List);
    ASSERT_NE(std::find(List.begin(), List.end(), Edge), List.end());
    // The two items need 120 pixels side by side. At a form width of 90 the first one of 60 still
    // fits and Edge does not.
    F.Form->SetBounds(0, 0, 90, 100);
    ASSERT_TRUE(Bar->View()->Find(Bar->Items()->Items(1))->OffEdge());
    List.clear();
    F.Form->GetTabOrderList(List);
    EXPECT_EQ(std::find(List.begin(), List.end(), Edge), List.end());
    EXPECT_NE(std::find(List.begin(), List.end(), Bar), List.end());
}

}  // namespace
