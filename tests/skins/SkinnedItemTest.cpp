// Font settings, the skinned item's setters and linked control, and the drop
// positions of toolbar customizing over a laid-out view.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/Forms.h"
#include "frame/StdCtrls.h"
#include "skins/Item.h"
#include "toolbar/Popup.h"

namespace {

// ---- Font settings ---------------------------------------------------------------

struct SizeCase {
    int Points;
    TSkFontSize Percent;
    // The whole-point size read back after Apply, worked out by hand in the table below and not
    // recomputed by the test.
    int Expected;
};

// Googletest finds this by argument-dependent lookup, so a failing case is named as "9 pt at 90%"
// and not as a dump of bytes. It has to stay in the namespace of SizeCase.
void PrintTo(const SizeCase& C, std::ostream* Out) { *Out << C.Points << " pt at " << C.Percent << "%"; }

class FontSizeTest : public testing::TestWithParam<SizeCase> {};

// The percentage belongs to the settings and the points to the font. Apply reads the font's
// current size and writes the scaled one back, so applying the same settings twice would scale
// twice.
TEST_P(FontSizeTest, SizeInPercentRoundsHalfUp) {
    TFont Font;
    Font.SetSize(GetParam().Points);
    TSkFontSettings Settings;
    Settings.SetSize(GetParam().Percent);
    Settings.Apply(&Font);
    EXPECT_EQ(Font.Size(), GetParam().Expected);
}

// The sizes follow (points * percent + 50) / 100 in whole numbers: 9 at 90 is 860 / 100 = 8, and 8
// at 90 is 770 / 100 = 7. The two exact halves matter most: 13.5 becomes 14 and 2.5 becomes 3,
// where truncating or rounding halves to even would give 2 for the latter.
INSTANTIATE_TEST_SUITE_P(Table, FontSizeTest,
                         testing::Values(SizeCase{9, 90, 8}, SizeCase{8, 90, 7}, SizeCase{9, 150, 14},
                                         SizeCase{10, 25, 3}, SizeCase{9, 100, 9}));

TEST(FontSettingsTest, DefaultsKeepTheFontButCharsetAndColour) {
    TFont Font;
    Font.SetName(L"Arial");
    Font.SetHeight(-13);  // not a whole number of points
    Font.SetStyle({fsItalic});
    // A charset other than the one expected below, so that the check proves Apply writes the
    // charset and does not merely leave it alone.
    Font.SetCharset(ANSI_CHARSET);
    TSkFontSettings Settings;
    Settings.Apply(&Font);
    EXPECT_EQ(Font.Height(), -13);
    EXPECT_EQ(Font.Name(), L"Arial");
    EXPECT_EQ(Font.Style(), TFontStyles{fsItalic});
    // Charset and colour are written even by untouched settings, unlike name, height and style. A
    // caller that needs the font's own colour must keep it aside before Apply.
    EXPECT_EQ(Font.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(Font.Color(), clNone);

    // The same font is used again and still carries the italic from above, so a merging Apply
    // would end with bold and italic together.
    Settings.SetName(L"Lucida Console");
    Settings.SetStyle({fsBold});
    Settings.SetColor(clRed);
    Settings.Apply(&Font);
    EXPECT_EQ(Font.Name(), L"Lucida Console");
    EXPECT_EQ(Font.Style(), TFontStyles{fsBold}) << "replaced, not merged";
    EXPECT_EQ(Font.Color(), clRed);
}

TEST(FontSettingsTest, NotifiesOnlyChangesAndAssignOnce) {
    TSkFontSettings Settings;
    int Changes = 0;
    // The handler receives the settings object itself as Sender, not the item or font that uses
    // it.
    Settings.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Settings);
        ++Changes;
    };
    // These four values are what fresh settings already hold. A setter has to compare before it
    // stores; otherwise an item would be measured again for nothing.
    Settings.SetSize(100);
    Settings.SetColor(clNone);
    Settings.SetName(L"");
    Settings.SetStyle({});
    EXPECT_EQ(Changes, 0) << "equal values";
    Settings.SetSize(90);
    Settings.SetName(L"Lucida Console");
    EXPECT_EQ(Changes, 2);

    // Copy receives the two values Settings already has and leaves the rest at the defaults, so
    // the Assign below has no difference to transfer.
    TSkFontSettings Copy;
    Copy.SetSize(90);
    Copy.SetName(L"Lucida Console");
    Changes = 0;
    // Assign does not go through the comparing setters' notices: it announces once for the whole
    // copy, whether or not a value differs. The skinned item relies on this to resize once per
    // assignment.
    Settings.Assign(&Copy);
    EXPECT_EQ(Changes, 1) << "even when every value was equal";
    EXPECT_THROW(Settings.Assign(nullptr), EConvertError);
}

// ---- Skinned item --------------------------------------------------------------------

// Records the changes a parent item announces to its views.
class TChangeRecorder {
public:
    // The item keeps a callback bound to this address, so the recorder must stay where it was
    // built and must not outlive the item.
    explicit TChangeRecorder(TTBCustomItem* Item) : FItem(Item) {
        Item->RegisterNotification(TTBItemChangedProc::Of<&TChangeRecorder::Changed>(this));
    }
    // Unregistering needs the same method and the same object as registering. Without it the item
    // would go on calling a recorder that no longer exists.
    ~TChangeRecorder() { FItem->UnregisterNotification(TTBItemChangedProc::Of<&TChangeRecorder::Changed>(this)); }
    // Just the action is kept, in the order of arrival. The tests compare whole vectors, so a
    // missing, extra or reordered notice fails them.
    void Changed(TTBCustomItem*, bool, TTBItemChangedAction Action, int32_t, TTBCustomItem*) {
        Actions.push_back(Action);
    }
    std::vector<TTBItemChangedAction> Actions;

private:
    // Not owned; kept for the destructor to unregister from.
    TTBCustomItem* FItem;
};

class SkinnedItemTest : public testing::Test {
protected:
    // The member initializers have run by now, so the recorder is already listening when the item
    // is added. Tests clear Changes() before the step they examine, to drop whatever the adding
    // announced.
    SkinnedItemTest() { Root.Add(Item); }
    std::vector<TTBItemChangedAction>& Changes() { return Recorder.Actions; }

    // The order of these members matters: Recorder is built on Root, and since members are
    // destroyed in reverse it unregisters while Root still exists.
    TTBRootItem Root{nullptr};
    TSkItem* Item = new TSkItem(nullptr);
    TChangeRecorder Recorder{&Root};
};

// The rows share one item and run in order, with no reset in between. "Alignment unchanged"
// expects nothing just because the row before it has already set taLeftJustify, so moving or
// removing a row can change what another one should expect.
TEST_F(SkinnedItemTest, SettersNotifyAsTheyShould) {
    const auto Resize = tbicInvalidateAndResize, Repaint = tbicInvalidate;
    struct Case {
        const char* Name;
        std::function<void(TSkItem*)> Set;
        // The exact sequence of notices. An empty list means the setter must stay silent, either
        // because the value is unchanged or because, as with Anchored, the views need not be told.
        std::vector<TTBItemChangedAction> Expected;
    } Cases[] = {
        {"CustomWidth -5 once", [](TSkItem* I) { I->SetCustomWidth(-5); }, {}},
        {"CustomWidth 40 then -5", [](TSkItem* I) { I->SetCustomWidth(40), I->SetCustomWidth(-5); }, {Resize, Resize}},
        {"CustomHeight", [](TSkItem* I) { I->SetCustomHeight(7); }, {Resize}},
        {"Margins twice", [](TSkItem* I) { I->SetMargins(3), I->SetMargins(3); }, {Resize}},
        {"MinWidth", [](TSkItem* I) { I->SetMinWidth(5); }, {Resize}},
        {"MinHeight", [](TSkItem* I) { I->SetMinHeight(5); }, {Resize}},
        {"Stretch", [](TSkItem* I) { I->SetStretch(false); }, {Resize}},
        {"Alignment", [](TSkItem* I) { I->SetAlignment(taLeftJustify); }, {Repaint}},
        {"Alignment unchanged", [](TSkItem* I) { I->SetAlignment(taLeftJustify); }, {}},
        {"CaptionGlow", [](TSkItem* I) { I->SetCaptionGlow(gldAll); }, {Repaint}},
        {"CaptionGlowColor", [](TSkItem* I) { I->SetCaptionGlowColor(clRed); }, {Repaint}},
        {"Wrapping", [](TSkItem* I) { I->SetWrapping(twEndEllipsis); }, {Repaint}},
        {"Anchored", [](TSkItem* I) { I->SetAnchored(true); }, {}},
        {"FontSettings size", [](TSkItem* I) { I->FontSettings()->SetSize(90); }, {Resize}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Changes().clear();
        C.Set(Item);
        EXPECT_EQ(Changes(), C.Expected);
    }
    // The second row wrote -5 last, yet -1 is read back: negative widths are stored as -1. That is
    // also why the first row expects no notice, since -5 turns into the -1 that was there before.
    EXPECT_EQ(Item->CustomWidth(), -1);
}

TEST_F(SkinnedItemTest, WritingFontSettingsCopiesAllAndResizesOnce) {
    // Other is never added to Root, so filling its settings leaves no trace in the recorder.
    TSkItem Other(nullptr);
    Other.FontSettings()->SetSize(90);
    Other.FontSettings()->SetName(L"Lucida Console");
    Other.FontSettings()->SetColor(clBlue);
    Other.FontSettings()->SetStyle({fsBold});
    // The pointer is taken before the write, to show that the values are copied into the item's
    // existing settings object. Code holding this pointer stays valid across SetFontSettings.
    TSkFontSettings* Own = Item->FontSettings();
    Changes().clear();
    Item->SetFontSettings(Other.FontSettings());
    EXPECT_EQ(Item->FontSettings(), Own) << "never replaced";
    // Four values differ, but one notice arrives, because the copy goes through a single Assign
    // and not through four setters.
    EXPECT_EQ(Changes(), std::vector<TTBItemChangedAction>{tbicInvalidateAndResize});
    EXPECT_EQ(Own->Size(), 90);
    EXPECT_EQ(Own->Name(), L"Lucida Console");
    EXPECT_EQ(Own->Color(), clBlue);
    EXPECT_EQ(Own->Style(), TFontStyles{fsBold});
}

// Click flips the control's visibility first and runs OnClick second, so a handler sees the new
// state. Checked is not touched by the click; it follows the control when InitiateAction runs the
// next action update.
TEST_F(SkinnedItemTest, LinkedControlIsSwitchedByClicks) {
    auto* Control = new TLabel(nullptr);
    Control->SetVisible(true);
    std::vector<bool> VisibleAtClick;
    Item->OnClick = [&](TObject*) { VisibleAtClick.push_back(Control->Visible()); };
    Item->SetControl(Control);
    // Linking alone brings Checked in line with the control: nothing here calls SetChecked.
    EXPECT_TRUE(Item->Checked()) << "checked while the control shows";
    Item->Click();
    EXPECT_FALSE(Control->Visible());
    EXPECT_EQ(VisibleAtClick, std::vector<bool>{false}) << "hidden before OnClick runs";
    EXPECT_TRUE(Item->Checked());
    Item->InitiateAction();
    EXPECT_FALSE(Item->Checked()) << "the next action update unchecks";
    delete Control;
    EXPECT_EQ(Item->Control(), nullptr);
    Item->Click();  // no control left to switch
    EXPECT_EQ(VisibleAtClick.size(), 2u);
}

// The property has to both set and clear the option, so the test switches it on and off again on
// one item.
TEST_F(SkinnedItemTest, ToolBoxPopupSwitchesToolbarStyle) {
    Item->SetToolBoxPopup(true);
    EXPECT_TRUE(Item->Options().Contains(tboToolbarStyle));
    Item->SetToolBoxPopup(false);
    EXPECT_FALSE(Item->Options().Contains(tboToolbarStyle));
}

TEST_F(SkinnedItemTest, PopupEventsNeedAWindow) {
    TTBView* Seen = nullptr;
    int Closed = 0;
    Item->OnInitPopup = [&](TObject*, TTBView* View) { Seen = View; };
    Item->OnClosePopup = [&](TObject*) { ++Closed; };
    Item->Add(new TSkItem(nullptr));
    // Without a window there is no view to hand to OnInitPopup, and the closing call stays silent
    // as well, so neither handler may run for these two calls.
    Item->FirePopupShowing(nullptr, true);
    Item->FirePopupShowing(nullptr, false);
    EXPECT_EQ(Seen, nullptr);
    EXPECT_EQ(Closed, 0);
    // The window is created directly and the showing notices are fired by hand. True leads to
    // OnInitPopup with the window's view, false to OnClosePopup.
    TTBPopupWindow* Window = CreatePopupWindowOf<TTBPopupWindow>(nullptr, nullptr, Item, false);
    Item->FirePopupShowing(Window, true);
    EXPECT_EQ(Seen, Window->View());
    Item->FirePopupShowing(Window, false);
    EXPECT_EQ(Closed, 1);
    FreeAndNil(Window);
}

// ---- Drop positions ------------------------------------------------------------------

// A toolbar view of A, a group holding G1 and G2, and B, laid out in a row
// (or a column), on a window.
class DropPositionTest : public testing::TestWithParam<TTBViewOrientation> {
protected:
    DropPositionTest() {
        for (const wchar_t* Caption : {L"A", L"", L"B"}) {
            // The middle entry becomes the group. Its index 1 is relied on below, where G1 and G2
            // are added to Root.Items(1), and in the test's expectations.
            TTBCustomItem* Item = *Caption ? new TTBCustomItem(nullptr) : new TTBGroupItem(nullptr);
            Item->SetCaption(Caption);
            Root.Add(Item);
        }
        for (const wchar_t* Caption : {L"G1", L"G2"}) {
            auto* Inline = new TTBCustomItem(nullptr);
            Inline->SetCaption(Caption);
            Root.Items(1)->Add(Inline);
        }
        // The view is built once the items are in place. The orientation has to be set before
        // UpdatePositions, because the bounds the tests read come from that layout.
        View = std::make_unique<TTBView>(nullptr, nullptr, &Root, &Window, true, false, false);
        View->SetOrientation(GetParam());
        View->UpdatePositions();
    }
    bool Vertical() const { return GetParam() == tbvoVertical; }
    TTBItemViewer* ViewerOf(TTBCustomItem* Item) { return View->Find(Item); }
    // The point Offset pixels past the middle of R along the bar.
    TPoint AtMiddle(const TRect& R, int Offset) const {
        // Offset moves the point along the bar alone; across it the point stays in the middle. For
        // a horizontal item from 10 to 31 the middle is 10 + 21 / 2 = 20, and Offset 1 gives 21.
        return Vertical() ? TPoint{(R.left + R.right) / 2, R.top + (R.bottom - R.top) / 2 + Offset}
                          : TPoint{R.left + (R.right - R.left) / 2 + Offset, (R.top + R.bottom) / 2};
    }

    // The view refers to both the window and the root, so it is declared last and thereby
    // destroyed first.
    TWinControl Window{nullptr};
    TTBRootItem Root{nullptr};
    std::unique_ptr<TTBView> View;
};

// A point up to and including the middle means "before", one pixel further means "after". Items
// inside a group are not targets of their own: the group stands in for them, and its whole extent
// decides which half the point is in.
TEST_P(DropPositionTest, BeforeOrAfterByTheMiddle) {
    TTBCustomItem* Group = Root.Items(1);
    const TRect A = ViewerOf(Root.Items(0))->BoundsRect();
    const TRect G1 = ViewerOf(Group->Items(0))->BoundsRect(), G2 = ViewerOf(Group->Items(1))->BoundsRect();
    // The group's extent is the union of its two children's bounds, built here by hand to check
    // GroupItemBounds against.
    const TRect GroupRect = {std::min(G1.left, G2.left), std::min(G1.top, G2.top), std::max(G1.right, G2.right),
                             std::max(G1.bottom, G2.bottom)};
    EXPECT_TRUE(EqualRect(&GroupRect, &static_cast<const TRect&>(GroupItemBounds(ViewerOf(Group), &Root))));
    struct Case {
        const char* Name;
        TPoint Point;
        TTBCustomItem* Dest;
        // The insertion position among the root's items: the target's own index for "before", one
        // more for "after". The group has index 1, so G1 in its first half gives 1 and G2 in its
        // second half gives 2.
        int Index;
        int MarkAt;  // along the bar
    } Cases[] = {
        {"on A's middle", AtMiddle(A, 0), Root.Items(0), 0, Vertical() ? A.top : A.left},
        {"past A's middle", AtMiddle(A, 1), Root.Items(0), 1, Vertical() ? A.bottom : A.right},
        {"on G2 resolves to the group", AtMiddle(G2, 0), Group, 2,
         Vertical() ? GroupRect.bottom : GroupRect.right},
        {"on G1", AtMiddle(G1, -1), Group, 1, Vertical() ? GroupRect.top : GroupRect.left},
        {"outside", TPoint{-10, -10}, nullptr, -1, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTBItemViewer* Dest = nullptr;
        // Seeded with a value no case expects, so that an Index left unwritten cannot pass, not
        // even for the point outside, which must set -1.
        int32_t Index = 99;
        TRect Mark;
        DropPosition(&Root, View.get(), C.Point, Dest, Index, Mark);
        EXPECT_EQ(Dest ? Dest->Item() : nullptr, C.Dest);
        EXPECT_EQ(Index, C.Index);
        if (!C.Dest) {
            EXPECT_TRUE(IsRectEmpty(&Mark));
            continue;
        }
        const TPoint Base = View->BaseSize();
        // The mark starts at the target's edge and runs 4 pixels on from there, not centred on the
        // edge. Across the bar it covers the view's full base size: an edge at 30 on a horizontal
        // bar gives the strip from 30 to 34.
        const TRect Expected = Vertical() ? TRect{0, C.MarkAt, Base.x, C.MarkAt + 4}
                                          : TRect{C.MarkAt, 0, C.MarkAt + 4, Base.y};
        EXPECT_TRUE(EqualRect(&Mark, &Expected))
            << Mark.left << "," << Mark.top << "," << Mark.right << "," << Mark.bottom;
    }
    // With false as the last argument the child under the point is returned as it is.
    // DropPosition, in contrast, reports the group for the same child.
    EXPECT_EQ(ViewerAtPoint(&Root, View.get(), AtMiddle(G1, 0), false)->Item(), Group->Items(0))
        << "unresolved";
}

INSTANTIATE_TEST_SUITE_P(Orientations, DropPositionTest, testing::Values(tbvoHorizontal, tbvoVertical));

TEST(FindControlItemTest, InsideGroupsOnlyWhenRecursing) {
    TTBRootItem Root(nullptr);
    TLabel Outer(nullptr), Inner(nullptr);
    auto* OuterItem = new TTBControlItem(nullptr);
    // The labels live on the stack, so the control items must be kept from deleting them.
    OuterItem->SetDontFreeControl(true);
    OuterItem->SetControl(&Outer);
    auto* Group = new TTBGroupItem(nullptr);
    auto* InnerItem = new TTBControlItem(nullptr);
    InnerItem->SetDontFreeControl(true);
    InnerItem->SetControl(&Inner);
    Group->Add(InnerItem);
    Root.Add(Group);
    Root.Add(OuterItem);
    EXPECT_EQ(FindControlItem(&Root, &Outer, false), OuterItem);
    // A control inside a group stays unfound without recursion although the group is a direct
    // child of the root, so a null result does not prove that the control has no item.
    EXPECT_EQ(FindControlItem(&Root, &Inner, false), nullptr);
    EXPECT_EQ(FindControlItem(&Root, &Inner, true), InnerItem);
}

// ---- Submenu, root and label items ----------------------------------------------------

TEST_F(SkinnedItemTest, DropdownComboAndRootToolBoxSwitchStyles) {
    auto* Submenu = new TSkSubmenuItem(nullptr);
    Root.Add(Submenu);
    EXPECT_TRUE(Submenu->ItemStyle().Contains(tbisSubmenu));
    // Drops what adding the submenu announced, so that the list holds the notices of the two
    // identical calls below. The second call changes nothing and must add none.
    Changes().clear();
    Submenu->SetDropdownCombo(true);
    Submenu->SetDropdownCombo(true);
    EXPECT_TRUE(Submenu->ItemStyle().Contains(tbisCombo));
    EXPECT_EQ(Changes(), std::vector<TTBItemChangedAction>{tbicInvalidateAndResize}) << "re-measured once";
    Submenu->SetDropdownCombo(false);
    EXPECT_FALSE(Submenu->ItemStyle().Contains(tbisCombo));

    TSkRootItem SkinnedRoot(nullptr);
    SkinnedRoot.SetToolBoxPopup(true);
    EXPECT_TRUE(SkinnedRoot.Options().Contains(tboToolbarStyle));
    SkinnedRoot.SetToolBoxPopup(false);
    EXPECT_FALSE(SkinnedRoot.Options().Contains(tboToolbarStyle));
}

TEST(SkinnedLabelTest, NeverPaintsABackgroundEvenWhenAHandlerWouldLetIt) {
    TSkLabelItem Label(nullptr);
    EXPECT_EQ(Label.ItemStyle(), TTBItemStyle{tbisClicksTransparent}) << "never selected";
    std::vector<TSkPaintStage> Stages;
    Label.OnDrawItem = [&](TObject*, TCanvas*, const TRect&, const TSkMenuItemInfo&, TSkPaintStage Stage,
                           bool&) { Stages.push_back(Stage); };
    TBitmap Bitmap(4, 4);
    for (TSkPaintStage Stage : {pstPrePaint, pstPostPaint}) {
        // Reset to true for both stages. The handler runs but leaves the flag alone, so the false
        // read afterwards comes from the label itself, which overrides whatever a handler decides.
        bool PaintDefault = true;
        Label.FireDrawItem(Bitmap.Canvas(), Rect(0, 0, 4, 4), TSkMenuItemInfo{}, Stage, PaintDefault);
        EXPECT_FALSE(PaintDefault);
    }
    EXPECT_EQ(Stages, (std::vector<TSkPaintStage>{pstPrePaint, pstPostPaint}));
}

TEST(SkinnedLabelTest, AcceleratorFocusesTheLabelsControl) {
    TForm Form(nullptr);
    Form.SetBounds(50, 50, 200, 100);
    auto* Edit = new TWinControl(&Form);
    Edit->SetParent(&Form);
    Edit->SetBounds(10, 10, 80, 20);
    // The form has to be shown, because the last check reads the real keyboard focus from Windows.
    Form.Show();
    TSkLabelItem Label(nullptr);
    Label.SetCaption(L"&Name");
    // The refusals come first, with one condition missing at a time: no control, then a letter
    // other than the N marked in the caption, then a disabled label. Focus moves once all three
    // are met.
    EXPECT_FALSE(Label.HandleAccelChar(L'N')) << "no control";
    Label.SetControl(Edit);
    EXPECT_FALSE(Label.HandleAccelChar(L'X'));
    Label.SetEnabled(false);
    EXPECT_FALSE(Label.HandleAccelChar(L'N'));
    Label.SetEnabled(true);
    EXPECT_TRUE(Label.HandleAccelChar(L'N'));
    EXPECT_EQ(GetFocus(), Edit->Handle());
    // Unlinked while label and control both still exist.
    Label.SetControl(nullptr);
}

// ---- Drag objects -------------------------------------------------------------------------

// A control that notes how drags of it ended.
class TDragSource : public TWinControl {
public:
    using TWinControl::TWinControl;
    int Cancelled = 0;

protected:
    void DragCanceled() override { ++Cancelled; }
};

// Both ways of finishing a drag raise OnEndDrag with the drop point unchanged. When the drop was
// not accepted, the target passed in is replaced by null and the source's DragCanceled runs as
// well.
TEST(SkinnedDragObjectTest, ADragNoTargetTookEndsWithoutATarget) {
    TDragSource Source(nullptr);
    std::vector<TObject*> Targets;
    Source.OnEndDrag = [&](TObject*, TObject* Target, int X, int Y) {
        Targets.push_back(Target);
        EXPECT_EQ(X, 7);
        EXPECT_EQ(Y, 9);
    };
    TSkItem Item(nullptr);
    TSkItemDragObject Drag(&Source, &Item);
    EXPECT_EQ(Drag.SourceControl(), &Source);
    EXPECT_EQ(Drag.SouceItem(), &Item);
    TWinControl Target(nullptr);
    Drag.DragFinished(&Target, 7, 9, true);
    EXPECT_EQ(Source.Cancelled, 0);
    Drag.DragFinished(&Target, 7, 9, false);
    EXPECT_EQ(Source.Cancelled, 1) << "told the drag was cancelled";
    EXPECT_EQ(Targets, (std::vector<TObject*>{&Target, nullptr}));

    EXPECT_EQ(Drag.CursorForAcceptance(true, 0, 0), crSkDragMove);
    EXPECT_EQ(Drag.CursorForAcceptance(false, 0, 0), crNo);
    // The cursor for an accepted position can be replaced per drag object; until then it is
    // crSkDragMove.
    Drag.SetDragCursorAccept(crHandPoint);
    EXPECT_EQ(Drag.CursorForAcceptance(true, 0, 0), crHandPoint);
}

// ---- Right-aligned items --------------------------------------------------------------------

// A horizontal toolbar view of A, a right-align spacer (when asked), B,
// hidden after the layout, and C.
class RightAlignSpanTest : public testing::TestWithParam<bool> {
protected:
    RightAlignSpanTest() {
        Add(new TSkItem(nullptr), L"A");
        // Without the parameter Spacer stays null, and since no viewer has a null item, the
        // comparison with Spacer in the test is then never true.
        if (GetParam()) {
            Spacer = new TSkRightAlignSpacerItem(nullptr);
            Spacer->SetCustomWidth(40);
            Add(Spacer, L"");
        }
        TTBCustomItem* B = Add(new TSkItem(nullptr), L"B");
        Add(new TSkItem(nullptr), L"C");
        View = std::make_unique<TTBView>(nullptr, nullptr, &Root, &Window, true, false, false);
        View->UpdatePositions();
        // Hidden with its place kept: it counts only from the spacer on.
        View->BeginUpdate();
        B->SetVisible(false);
    }
    TTBCustomItem* Add(TTBCustomItem* Item, const wchar_t* Caption) {
        Item->SetCaption(Caption);
        Root.Add(Item);
        return Item;
    }

    TWinControl Window{nullptr};
    TTBRootItem Root{nullptr};
    TSkRightAlignSpacerItem* Spacer = nullptr;
    std::unique_ptr<TTBView> View;
};

TEST_P(RightAlignSpanTest, SpansFromTheSpacerOn) {
    // The outputs start at -1, which no sum of widths can be, so a function that leaves them
    // unwritten is noticed.
    int Total = -1, FromSpacer = -1, Visible = 0;
    std::vector<void*> Expected;
    bool Reached = false;
    // Rebuilds the expected sums independently. With A 20, the spacer 40, B 30 and C 30 wide, the
    // total of the visible items is 90, while the span from the spacer is 100 because it counts
    // the hidden B. The span can thus exceed the total.
    for (int I = 0; I < View->ViewerCount(); ++I) {
        TTBItemViewer* Viewer = View->Viewers(I);
        const int Width = RectWidth(Viewer->BoundsRect());
        if (Viewer->Item()->Visible()) {
            Visible += Width;
        } else {
            EXPECT_GT(Width, 0) << "B keeps its place";
        }
        Reached = Reached || Viewer->Item() == Spacer;
        if (Reached) Expected.push_back(Viewer);
    }
    int ExpectedSpan = 0;
    for (void* Viewer : Expected) ExpectedSpan += RectWidth(static_cast<TTBItemViewer*>(Viewer)->BoundsRect());
    TList List;
    // A leftover entry in the list: the function has to clear what it is given before filling it,
    // and must do so even when there is no spacer.
    List.Add(nullptr);
    TSkItemViewer* Found = RightAlignSpacerSpan(View.get(), &List, false, Total, FromSpacer);
    EXPECT_EQ(Total, Visible);
    std::vector<void*> Listed;
    for (int I = 0; I < List.Count(); ++I) Listed.push_back(List[I]);
    EXPECT_EQ(Listed, Expected);
    EXPECT_EQ(FromSpacer, ExpectedSpan);
    if (!GetParam()) {
        EXPECT_EQ(Found, nullptr);
        EXPECT_EQ(FromSpacer, 0);
        return;
    }
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Item(), Spacer);
    EXPECT_EQ(RectWidth(Found->BoundsRect()), 40) << "a spacer takes its custom width";
    // Guards the comparison of the lists against passing on an almost empty one.
    EXPECT_GE(Expected.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutSpacer, RightAlignSpanTest, testing::Bool());

TEST(RightAlignSpacerTest, NoCustomWidthMeansTheMinimum) {
    TWinControl Window(nullptr);
    TTBRootItem Root(nullptr);
    auto* Spacer = new TSkRightAlignSpacerItem(nullptr);
    Spacer->SetCaption(L"Wide spacer caption");
    // The same caption on an ordinary item, as the counterpart: it shows that the zero width comes
    // from the kind of item and not from the text or the view.
    auto* Plain = new TSkItem(nullptr);
    Plain->SetCaption(L"Wide spacer caption");
    Root.Add(Spacer);
    Root.Add(Plain);
    TTBView View(nullptr, nullptr, &Root, &Window, true, false, false);
    TBitmap Bitmap(4, 4);
    int W = -1, H = -1;
    View.Find(Spacer)->MeasureSize(Bitmap.Canvas(), W, H);
    EXPECT_EQ(W, 0) << "CustomWidth -1 gives the minimum width";
    // The minimum takes effect at the next measuring, which is called directly here and needs no
    // new layout of the view.
    Spacer->SetMinWidth(12);
    View.Find(Spacer)->MeasureSize(Bitmap.Canvas(), W, H);
    EXPECT_EQ(W, 12);
    View.Find(Plain)->MeasureSize(Bitmap.Canvas(), W, H);
    EXPECT_GT(W, 40) << "any other item keeps its own width";
}

}  // namespace
