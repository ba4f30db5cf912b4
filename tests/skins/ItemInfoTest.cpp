// The item info of real viewers in real views, and the item painters drawn
// into 32-bit bitmaps in the classic branch and recorded in the themed one.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "skins/Item.h"
#include "tests/skins/Pixels.h"
#include "tests/skins/TestStyle.h"
#include "tests/support/Gui.h"
#include "toolbar/Common.h"
#include "toolbar/ImageList.h"

namespace {

// A view whose selection, open viewer and mouse-over state a test sets; the
// modal loop owns them otherwise.
class TStateView : public TTBView {
public:
    using TTBView::TTBView;
    // The open viewer can only be the selected one or null, so Open has no effect without
    // Selected. The table keeps to this: its rows with Open or MouseOverCaptured set are also Hot.
    // The fields are written directly, without the steps a modal loop would take.
    void SetState(TTBItemViewer* Selected, bool Open, bool MouseOver, bool Captured) {
        FSelected = Selected;
        FOpenViewer = Open ? Selected : nullptr;
        FMouseOverSelected = MouseOver;
        FCapture = Captured;
    }
};

// One row of the state table, filled by position: the inputs come first, then what
// FillMenuItemInfo must report. A field added or moved here shifts the meaning of the values in
// each row, and bool fields would still compile in the wrong order.
struct InfoCase {
    const char* Name;
    bool Toolbar;
    bool Enabled, Checked, Hot, Open, MouseOverCaptured, WithImage;
    TTBItemStyle ExtraStyle;
    // Expected:
    TSkSkinStatesType State;
    bool Pushed, ImageShown, ImageOrCheckShown, SunkenCaption;
    TSkComboPart ComboPart;
    TSkSkinStatesType ComboState;
};

// GoogleTest finds this by argument lookup and prints the row's name in failures; without it a row
// is shown as raw bytes.
void PrintTo(const InfoCase& C, std::ostream* Out) { *Out << C.Name; }

// One skinned item beside a plain one, with a 16x16 image list, in a popup
// view or a toolbar view on a window; themes off (the classic branch).
class ItemInfoTest : public StyledTest, public testing::WithParamInterface<InfoCase> {
protected:
    // The base set-up runs first, so that switching the themes off is not undone by it. The order
    // of the two Add calls fixes the indexes used below: item 0 is skinned and item 1 is plain.
    void SetUp() override {
        StyledTest::SetUp();
        Style.ThemesOn = false;
        Images.SetWidth(16);
        Images.SetHeight(16);
        Item = new TSkItem(nullptr);
        Item->SetCaption(L"Item");
        Root.Add(Item);
        Root.Add(new TTBCustomItem(nullptr));
    }
    // Builds the viewers from the items Root holds at this moment, so items are added before the
    // call. A second call constructs the new view before the old one is destroyed, and the pointer
    // returned earlier is then no longer valid.
    TStateView* MakeView(bool Toolbar) {
        View = std::make_unique<TStateView>(nullptr, nullptr, &Root, &Window, Toolbar, false, false);
        View->UpdatePositions();
        return View.get();
    }

    TWinControl Window{nullptr};
    TImageList Images{nullptr};
    TTBRootItem Root{nullptr};
    TSkItem* Item = nullptr;
    // Declared after Window, Images and Root and so destroyed before them, while the items and the
    // window it was built on still exist.
    std::unique_ptr<TStateView> View;
    TBitmap Bitmap{8, 8};
};

// Each row sets up the item, builds a view on it, forces the view's state and compares the whole
// info with the row. Nothing is painted; the bitmap only lends its canvas to FillMenuItemInfo.
TEST_P(ItemInfoTest, StateTable) {
    const InfoCase& C = GetParam();
    Item->SetEnabled(C.Enabled);
    Item->SetChecked(C.Checked);
    // Added to the styles the item already has, so that a row with None leaves the item's own
    // style as it is.
    Item->SetItemStyle(Item->ItemStyle() | C.ExtraStyle);
    if (C.WithImage) {
        Item->SetImages(&Images);
        Item->SetImageIndex(0);
    }
    TStateView* V = MakeView(C.Toolbar);
    ASSERT_NE(dynamic_cast<TSkItemViewer*>(V->Viewers(0)), nullptr) << "a skinned item makes a skinned viewer";
    // One flag of the row feeds both mouse-over and capture, so the table has no row where just
    // one of them is set.
    V->SetState(C.Hot ? V->Viewers(0) : nullptr, C.Open, C.MouseOverCaptured, C.MouseOverCaptured);

    TSkMenuItemInfo Info;
    FillMenuItemInfo(Bitmap.Canvas(), V->Viewers(0), Info);
    EXPECT_EQ(Info.State, C.State);
    EXPECT_EQ(Info.Pushed, C.Pushed);
    EXPECT_EQ(Info.HotTrack, C.Hot);
    EXPECT_EQ(Info.IsOpen, C.Open);
    EXPECT_EQ(Info.ToolbarStyle, C.Toolbar);
    EXPECT_EQ(Info.ImageShown, C.ImageShown);
    EXPECT_EQ(Info.ImageOrCheckShown, C.ImageOrCheckShown);
    // The size must be zero, not the list's 16, when no image is shown. Only cx is compared.
    EXPECT_EQ(Info.ImageSize.cx, C.ImageShown ? 16 : 0);
    EXPECT_EQ(Info.IsSunkenCaption, C.SunkenCaption);
    EXPECT_EQ(Info.ComboPart, C.ComboPart);
    EXPECT_EQ(Info.ComboState, C.ComboState);
    EXPECT_EQ(Info.SkinType, sknNone);
    EXPECT_EQ(Info.MenuMargins.GutterSize > 0, !C.Toolbar) << "margins only in menu style";
}

const TTBItemStyle None;
// In the toolbar rows this style turns the combo part from cpNone into cpSplitLeft.
const TTBItemStyle Combo{tbisCombo};
// Clicks pass through such an item: its row is checked, hot and open, yet State must stay
// sknsNormal while HotTrack and Pushed are still reported.
const TTBItemStyle Label{tbisClicksTransparent};

// The rows show how the inputs combine. An open item is pushed, but mouse-over with capture pushes
// only in a toolbar. On a split item the press goes to one half: open gives State hot and
// ComboState pushed, a captured press gives the reverse. The caption is sunken in a toolbar when
// the item is pushed or checked. A check without an image sets ImageOrCheckShown in a menu but not
// in a toolbar. The names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemInfoTest,
    testing::Values(
        // name, toolbar, enabled, checked, hot, open, over+captured, image, style;
        // state, pushed, image shown, image or check, sunken, combo part, combo state
        InfoCase{"MenuNormal", false, true, false, false, false, false, false, None, sknsNormal, false, false, false,
                 false, cpNone, sknsNormal},
        InfoCase{"MenuDisabled", false, false, false, false, false, false, true, None, sknsDisabled, false, true,
                 true, false, cpNone, sknsNormal},
        InfoCase{"MenuCheckedShowsCheck", false, true, true, false, false, false, false, None, sknsChecked, false,
                 false, true, false, cpNone, sknsNormal},
        InfoCase{"MenuHotWithImage", false, true, false, true, false, false, true, None, sknsHotTrack, false, true,
                 true, false, cpNone, sknsNormal},
        InfoCase{"MenuOpenIsPushed", false, true, false, true, true, false, false, None, sknsPushed, true, false,
                 false, false, cpNone, sknsNormal},
        InfoCase{"MenuMouseOverNotPushed", false, true, false, true, false, true, false, None, sknsHotTrack, false,
                 false, false, false, cpNone, sknsNormal},
        InfoCase{"ToolbarMouseOverCapturedPushed", true, true, false, true, false, true, true, None, sknsPushed,
                 true, true, true, true, cpNone, sknsNormal},
        InfoCase{"ToolbarCheckedSunken", true, true, true, false, false, false, false, None, sknsChecked, false,
                 false, false, true, cpNone, sknsNormal},
        InfoCase{"ToolbarCheckedHot", true, true, true, true, false, false, false, None, sknsCheckedAndHotTrack,
                 false, false, false, true, cpNone, sknsNormal},
        InfoCase{"ToolbarSplitOpenComboPushed", true, true, false, true, true, false, false, Combo, sknsHotTrack,
                 false, false, false, false, cpSplitLeft, sknsPushed},
        InfoCase{"ToolbarSplitCheckedComboNormal", true, true, true, false, false, false, false, Combo,
                 sknsChecked, false, false, false, true, cpSplitLeft, sknsNormal},
        InfoCase{"ToolbarSplitCapturedPushedComboHot", true, true, false, true, false, true, false, Combo,
                 sknsPushed, true, false, false, true, cpSplitLeft, sknsHotTrack},
        InfoCase{"LabelNeverHot", false, true, true, true, true, false, false, Label, sknsNormal, true, false, true,
                 false, cpNone, sknsNormal}),
    [](const testing::TestParamInfo<InfoCase>& I) { return I.param.Name; });

// Viewer 1 belongs to the plain item, so its image list and index 0 must leave the image fields
// empty. With the themes on, the skin type is sknWindows where the table above expects sknNone.
// Being a TEST_F, it has no row, and GetParam must not be called here.
TEST_F(ItemInfoTest, PlainViewerHasNoImageInfoAndThemesGiveWindowsType) {
    Style.ThemesOn = true;
    TStateView* V = MakeView(false);
    Root.Items(1)->SetImages(&Images);
    Root.Items(1)->SetImageIndex(0);
    TSkMenuItemInfo Info;
    FillMenuItemInfo(Bitmap.Canvas(), V->Viewers(1), Info);
    EXPECT_FALSE(Info.ImageShown);
    EXPECT_EQ(Info.ImageSize.cx, 0);
    EXPECT_EQ(Info.SkinType, sknWindows);
}

TEST_F(ItemInfoTest, ToolBoxItemsInMenus) {
    // An item with ToolBoxPopup stays in menu style in a menu that is not
    // toolbar-styled; the items of its own popup are in toolbar style and
    // know they sit in a toolbox.
    Item->SetToolBoxPopup(true);
    // Added to Item before the Toolbox view below is made, so that this view has a viewer 0.
    auto* Tool = new TSkItem(nullptr);
    Item->Add(Tool);
    TSkMenuItemInfo Info;
    FillMenuItemInfo(Bitmap.Canvas(), MakeView(false)->Viewers(0), Info);
    // The option is set on the item, yet its own info stays in menu style: the option describes
    // the popup's contents and not the item in its parent menu.
    EXPECT_TRUE(Item->EffectiveOptions().Contains(tboToolbarStyle));
    EXPECT_FALSE(Info.ToolbarStyle);
    EXPECT_FALSE(Info.IsOnToolbox);

    // Built on Item instead of Root, with the toolbar flag false. The toolbar style found below
    // therefore comes from Item's ToolBoxPopup and not from the view.
    TStateView Toolbox(nullptr, nullptr, Item, &Window, false, false, false);
    FillMenuItemInfo(Bitmap.Canvas(), Toolbox.Viewers(0), Info);
    EXPECT_TRUE(Info.ToolbarStyle);
    EXPECT_TRUE(Info.IsOnToolbox);
}

// Width and height are maximised separately: lists of 16x16 and 12x24 give 16x24, a size neither
// list has. The plain item counts here too, although FillMenuItemInfo reports no image for it.
TEST_F(ItemInfoTest, MaxViewImageSizeTakesEachSideFromAnyList) {
    TImageList Tall{nullptr};
    Tall.SetWidth(12);
    Tall.SetHeight(24);
    Item->SetImages(&Images);
    Item->SetImageIndex(0);
    Root.Items(1)->SetImages(&Tall);
    Root.Items(1)->SetImageIndex(0);
    auto* Hidden = new TSkItem(nullptr);
    Hidden->SetImages(&Tall);  // no image index: shows no image
    Root.Add(Hidden);
    const TSize Size = MaxViewImageSize(MakeView(false));
    EXPECT_EQ(Size.cx, 16);
    EXPECT_EQ(Size.cy, 24);
    // The lists stay assigned and only the indexes go. While the plain item showed Tall, the
    // hidden item could not be told apart; now a result of 0x0 proves that a list without an index
    // adds nothing.
    Item->SetImageIndex(-1);
    Root.Items(1)->SetImageIndex(-1);
    const TSize None = MaxViewImageSize(MakeView(false));
    EXPECT_EQ(None.cx, 0);
    EXPECT_EQ(None.cy, 0);
}

// ---- Painters ----------------------------------------------------------------------

// Painters at 96 and 144 pixels per inch on a white 32-bit bitmap.
class ItemPaintTest : public StyledTest, public testing::WithParamInterface<int> {
protected:
    // The bitmap is larger than R, 120x40 against 100x30, which leaves a white margin where
    // painting outside the rectangle shows up. The density goes to both the window and the info,
    // as the painters are handed both.
    void SetUp() override {
        StyledTest::SetUp();
        Style.ThemesOn = false;
        Window.ScaleForPPI(GetParam());
        Bitmap = WhiteBitmap(120, 40);
        Info.CurrentPPI = GetParam();
        Info.SkinType = sknNone;
        Info.Enabled = true;
    }
    TColor At(int X, int Y) const { return PixelColor(*Bitmap, X, Y); }
    // Scales a length given for 96 pixels per inch. MulDiv rounds to the nearest: at 144, 14
    // becomes 21, 22 becomes 33, and 11 becomes 17 from 16.5.
    int S(int Value) const { return MulDiv(Value, GetParam(), 96); }

    TWinControl Window{nullptr};
    std::unique_ptr<TBitmap> Bitmap;
    TSkMenuItemInfo Info;
    const TRect R = {0, 0, 100, 30};
};

// The top-left pixel tells a raised edge (highlight) from a sunken one (shadow), and the normal
// state must leave it white. Only the checked state without hot-tracking is dithered.
TEST_P(ItemPaintTest, ToolbarButtonEdgesByState) {
    Info.ToolbarStyle = true;
    struct Case {
        bool Checked, Hot;
        TSkSkinStatesType State;
        TColor TopLeft;  // the edge's outer top-left pixel
        bool Dither;
    } Cases[] = {
        {false, true, sknsHotTrack, SysColor(COLOR_BTNHIGHLIGHT), false},
        {true, false, sknsChecked, SysColor(COLOR_BTNSHADOW), true},
        {true, true, sknsCheckedAndHotTrack, SysColor(COLOR_BTNSHADOW), false},
        {false, false, sknsNormal, clWhite, false},
    };
    for (const Case& C : Cases) {
        // A fresh bitmap for each case; otherwise the last row, which expects nothing painted,
        // would find the edge of the row before it.
        Bitmap = WhiteBitmap(120, 40);
        Info.Checked = C.Checked;
        Info.HotTrack = C.Hot;
        Info.State = C.State;
        PaintItemBackground(&Window, Bitmap->Canvas(), R, Info);
        SCOPED_TRACE(int(C.State));
        EXPECT_EQ(At(0, 0), C.TopLeft);
        // A checkerboard alternates from pixel to pixel, so two neighbours in a row differ; a
        // plain fill makes them equal.
        const bool Dithered = At(50, 15) != At(51, 15);
        EXPECT_EQ(Dithered, C.Dither) << "checkerboard inside";
        EXPECT_EQ(At(110, 35), clWhite) << "nothing outside";
    }
}

// HotTrack is set on purpose. An enabled item that is checked and hot loses the dither in the
// table above, whereas the disabled one must keep the shadow edge and the dither of the merely
// checked state.
TEST_P(ItemPaintTest, DisabledCheckedToolbarItemPaintsAsChecked) {
    Info.ToolbarStyle = true;
    Info.Checked = true;
    Info.Enabled = false;
    Info.HotTrack = true;
    Info.State = sknsDisabled;
    PaintItemBackground(&Window, Bitmap->Canvas(), R, Info);
    EXPECT_EQ(At(0, 0), SysColor(COLOR_BTNSHADOW));
    EXPECT_NE(At(50, 15), At(51, 15));
}

// The gutter is 22 pixels wide at 96 and 33 at 144, so the highlight is probed at x = 24 or 35 and
// again at 99, the last column inside R. The middle of the check box, x = 11 or 17, must not have
// the highlight colour.
TEST_P(ItemPaintTest, MenuHighlightStartsAfterTheCheckBox) {
    Info.HotTrack = true;
    Info.Checked = true;
    Info.ImageOrCheckShown = true;
    Info.State = sknsCheckedAndHotTrack;
    Info.MenuMargins.GutterSize = S(22);
    PaintItemBackground(&Window, Bitmap->Canvas(), R, Info);
    EXPECT_EQ(At(S(22) + 2, 15), SysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(At(99, 15), SysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(At(S(11), 15), SysColor(COLOR_HIGHLIGHT)) << "the check box has its own background";
    EXPECT_EQ(At(0, 0), SysColor(COLOR_BTNSHADOW)) << "sunken check box";
}

TEST_P(ItemPaintTest, SplitMenuItemLineFromTheRight) {
    Info.IsSplit = true;
    PaintItemBackground(&Window, Bitmap->Canvas(), R, Info);
    // 100 - 14 = 86 at 96 pixels per inch and 100 - 21 = 79 at 144. Both neighbours must stay
    // white, so the line is one pixel wide at either density.
    const int X = R.right - S(14);
    EXPECT_EQ(At(X, 15), SysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(X, R.top), clWhite) << "one pixel short at the top";
    EXPECT_EQ(At(X + 1, 15), clWhite);
    EXPECT_EQ(At(X - 1, 15), clWhite);
}

// The etched line is a shadow pixel followed by a highlight pixel, meeting at the middle: rows 14
// and 15 of a height of 30, columns 49 and 50 of a width of 100. The second flag makes the line
// vertical. The expected positions are the same at both densities.
TEST_P(ItemPaintTest, SeparatorEtchedOnTheMiddleLine) {
    PaintSeparator(&Window, Bitmap->Canvas(), R, true, false, GetParam());
    EXPECT_EQ(At(50, 14), SysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(50, 15), SysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(50, 13), clWhite);
    Bitmap = WhiteBitmap(120, 40);
    PaintSeparator(&Window, Bitmap->Canvas(), R, false, true, GetParam());
    EXPECT_EQ(At(49, 15), SysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(50, 15), SysColor(COLOR_BTNHIGHLIGHT));
}

TEST_P(ItemPaintTest, ClassicPopupBackgroundFillsInside) {
    PaintPopupWindowBackground(&Window, Bitmap->Canvas(), R, TRect{0, 0, 0, 0}, true, 0, GetParam());
    // The expected fill depends on the system's flat menu setting, so the test asks for it instead
    // of fixing one colour.
    const TColor Inside = FlatMenusActive() ? SysColor(COLOR_MENU) : SysColor(COLOR_BTNFACE);
    EXPECT_EQ(At(50, 15), Inside);
    EXPECT_NE(At(0, 0), Inside) << "a frame";
    EXPECT_EQ(At(105, 15), clWhite);
}

// The border's second colour falls on x = 20, which is the exclusive right side of the rectangle
// and so just outside it. The skin separator is vertical here and has the same two columns as the
// classic one, 49 and 50.
TEST_P(ItemPaintTest, SkinGutterAndSeparatorLines) {
    CurrentSkin()->SetSkinName(L"Test");
    TSkSkinOptionCategory* Gutter = CurrentSkin()->Options(skncGutter);
    Gutter->Body()->Fill(0, clRed, clRed, clNone, clNone);
    Gutter->Borders()->Fill(0, clBlue, clLime, clNone, clNone);
    CurrentSkin()->Options(skncSeparator)->Body()->Fill(0, clBlue, clLime, clNone, clNone);
    PaintMenuGutter(&Window, Bitmap->Canvas(), TRect{0, 0, 20, 30}, GetParam());
    EXPECT_EQ(At(20, 5), clLime) << "Color2 at the right edge";
    EXPECT_EQ(At(19, 5), clBlue) << "Color1 one pixel left";
    Bitmap = WhiteBitmap(120, 40);
    PaintSeparator(&Window, Bitmap->Canvas(), R, true, true, GetParam());
    EXPECT_EQ(At(49, 15), clBlue);
    EXPECT_EQ(At(50, 15), clLime);
    EXPECT_EQ(At(49, 2), clWhite) << "shortened by 3";
    // The options belong to the shared current skin and would leak into later tests. The checks
    // above are EXPECTs, which do not leave the test, so this clean-up is reached even after a
    // failure.
    Gutter->Reset();
    CurrentSkin()->Options(skncSeparator)->Reset();
}

// At 96 scaling changes nothing, so only the run at 144 can reveal a length that was left
// unscaled.
INSTANTIATE_TEST_SUITE_P(Dpi, ItemPaintTest, testing::Values(96, 144));

// A state-aware image list that notes what it was asked to draw.
class TRecordingStateList : public TTBCustomImageList {
public:
    using TTBCustomImageList::TTBCustomImageList;
    struct TCall {
        int X, Y, Index;
        bool Enabled, Selected, Checked;
    };
    std::vector<TCall> Calls;
    void DrawState(TCanvas*, int32_t X, int32_t Y, int32_t Index, bool Enabled, bool Selected,
                   bool Checked) override {
        Calls.push_back({X, Y, Index, Enabled, Selected, Checked});
    }
};

// HotTrack arrives at the list as Selected, while Enabled and Checked pass through even when the
// item is disabled. The second call changes the same info to a sunken caption, which moves the
// image from (5, 6) to (6, 7).
TEST(DrawStateImageTest, AStateListDrawsItsOwnStates) {
    TRecordingStateList List(nullptr);
    TBitmap Bitmap(40, 40);
    TSkMenuItemInfo Info;
    Info.Enabled = false;
    Info.HotTrack = true;
    Info.Checked = true;
    DrawStateImage(Bitmap.Canvas(), Rect(5, 6, 21, 22), Info, &List, 3);
    Info.IsSunkenCaption = true;
    Info.Enabled = true;
    Info.HotTrack = false;
    DrawStateImage(Bitmap.Canvas(), Rect(5, 6, 21, 22), Info, &List, 3);
    // An ASSERT, as the indexing below would read past the vector if a call were missing.
    ASSERT_EQ(List.Calls.size(), 2u);
    const auto& Plain = List.Calls[0];
    EXPECT_EQ(std::tie(Plain.X, Plain.Y, Plain.Index), std::make_tuple(5, 6, 3));
    EXPECT_EQ(std::tie(Plain.Enabled, Plain.Selected, Plain.Checked), std::make_tuple(false, true, true));
    const auto& Sunken = List.Calls[1];
    EXPECT_EQ(std::tie(Sunken.X, Sunken.Y), std::make_tuple(6, 7)) << "one pixel down and right";
    EXPECT_EQ(std::tie(Sunken.Enabled, Sunken.Selected), std::make_tuple(true, false));
}

// ---- Themed branch: the elements asked for ----------------------------------------------

class ThemedPaintTest : public StyledTest {
protected:
    // Gives a default element when nothing was drawn, so that a comparison fails instead of
    // reading the back of an empty vector.
    TThemedElementDetails LastElement() const {
        return Style.DrawnElements.empty() ? TThemedElementDetails{} : Style.DrawnElements.back().Details;
    }
    TWinControl Window{nullptr};
    std::unique_ptr<TBitmap> Bitmap = WhiteBitmap(120, 40);
    const TRect R = {0, 0, 100, 30};
};

// The combo part picks the theme part and the skin state picks the theme state, for instance
// sknsCheckedAndHotTrack becomes TS_HOTCHECKED. The separators and the popup frame follow, each
// checked through the last element the test style recorded.
TEST_F(ThemedPaintTest, ElementsByPart) {
    if (!IsWindowsVistaOrLater()) GTEST_SKIP() << "the themed menus need Vista or later";
    struct Case {
        TSkComboPart Part;
        TSkSkinStatesType State;
        TThemedElementDetails Expected;
    } Cases[] = {
        {cpCombo, sknsHotTrack, {teToolBar, TP_DROPDOWNBUTTON, TS_HOT}},
        {cpSplitLeft, sknsPushed, {teToolBar, TP_SPLITBUTTON, TS_PRESSED}},
        {cpSplitRight, sknsCheckedAndHotTrack, {teToolBar, TP_SPLITBUTTONDROPDOWN, TS_HOTCHECKED}},
    };
    for (const Case& C : Cases) {
        PaintToolbarButtonBackground(&Window, Bitmap->Canvas(), R, C.State, C.Part, 96);
        EXPECT_EQ(LastElement(), C.Expected);
    }
    PaintSeparator(&Window, Bitmap->Canvas(), R, false, true, 96);
    EXPECT_EQ(LastElement(), ttbSeparatorVertNormal);
    PaintSeparator(&Window, Bitmap->Canvas(), R, true, false, 96);
    EXPECT_EQ(LastElement(), tmPopupSeparator);
    // The popup separator does not fill R: it takes the height the style reports for the element
    // and is centred in R.
    EXPECT_TRUE(SameRect(Style.DrawnElements.back().Bounds, CenterRectVertically(R, Style.ElementSize.cy)));
    PaintPopupWindowBackground(&Window, Bitmap->Canvas(), R, TRect{0, 0, 0, 0}, false, 0, 96);
    EXPECT_EQ(LastElement(), tmPopupBorders);
    // The test style records elements without drawing them, so a changed pixel would come from a
    // painter's own drawing.
    EXPECT_TRUE(NothingPainted(*Bitmap)) << "the style drew everything";
}

// Only Checked is set, without HotTrack, so the check background is the last element drawn. Its
// kind depends on whether an image is shown, and its right side must meet the gutter width of 22.
TEST_F(ThemedPaintTest, MenuCheckBoxBackgroundByState) {
    if (!IsWindowsVistaOrLater()) GTEST_SKIP() << "the themed menus need Vista or later";
    TSkMenuItemInfo Info;
    Info.SkinType = sknWindows;
    Info.Enabled = true;
    Info.Checked = true;
    Info.MenuMargins.GutterSize = 22;
    for (bool ImageShown : {false, true}) {
        Info.ImageShown = ImageShown;
        PaintItemBackground(&Window, Bitmap->Canvas(), R, Info);
        EXPECT_EQ(LastElement(), ImageShown ? tmPopupCheckBackgroundBitmap : tmPopupCheckBackgroundNormal);
        EXPECT_EQ(Style.DrawnElements.back().Bounds.right, 22);
    }
}

}  // namespace
