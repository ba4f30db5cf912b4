// The skinned toolbar on a skinned dock: its background, the right-align
// spacer and anchored items that follow the dock, rescaling, stored
// layouts (hostile ones too), the display modes and size limits of its
// items, and its chevron.
#include <gtest/gtest.h>

#include <climits>

#include "Pixels.h"
#include "PositionData.h"
#include "TestStyle.h"
#include "frame/Forms.h"
#include "skins/Bars.h"
#include "skins/DefaultSkins.h"
#include "toolbar/Popup.h"

namespace {

// An item of a fixed width and height in pixels.
TSkItem* SizedItem(int32_t Width, int32_t Height = 22) {
    // With both sizes fixed, neither caption nor font affects the layout, and the tests can add up
    // widths in pixels.
    auto* Item = new TSkItem(nullptr);
    Item->SetCustomWidth(Width);
    Item->SetCustomHeight(Height);
    return Item;
}

// A control that remembers the narrowest width it was ever asked for.
class TWidthSpy : public TWinControl {
public:
    using TWinControl::TWinControl;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
        // Recorded before the base class sees the request, so a negative width is noted even if
        // the control ends up with another one.
        NarrowestAsked = std::min(NarrowestAsked, AWidth);
        TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
    // Starts at the largest value, so the first request replaces it.
    int NarrowestAsked = INT_MAX;
};

class SkinToolbarTest : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        Use(lkClassic);
        // With no border the dock is exactly as wide as the form, and the tests below steer the
        // dock by resizing the form.
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 300, 200);
        Form->HandleNeeded();
        Dock = new TSkDock(Form.get());
        Dock->SetParent(Form.get());
    }

    // A toolbar docked in Dock, stretched along it and never shrunk.
    TSkToolbar* AddStretchedToolbar(std::initializer_list<TTBCustomItem*> Items) {
        auto* Toolbar = new TSkToolbar(Form.get());
        // Keeps items on the bar when the dock gets too narrow, so the tests see their own widths
        // change and no chevron appears.
        Toolbar->SetShrinkMode(tbsmNone);
        Toolbar->SetStretch(true);
        for (TTBCustomItem* Item : Items) Toolbar->Items()->Add(Item);
        // The bar is docked after its items are in place, so its first layout on the dock includes
        // them.
        Toolbar->SetCurrentDock(Dock);
        return Toolbar;
    }
    static TTBItemViewer* ViewerOf(TSkToolbar* Toolbar, TTBCustomItem* Item) {
        // The layout may be out of date after a change, so it is brought up to date before a
        // viewer's bounds are read.
        Toolbar->View()->ValidatePositions();
        return Toolbar->View()->Find(Item);
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TSkDock* Dock = nullptr;
};

// ---- Background ----------------------------------------------------------------------------

TEST_F(SkinToolbarTest, ADockedToolbarShowsTheDockAndItsOwnColourWinsOverTheSkin) {
    TSkToolbar* Toolbar = AddStretchedToolbar({SizedItem(40)});
    Dock->SetColor(clBlue);
    // Each call paints on a new bitmap filled with the paper colour, so nothing from an earlier
    // look can be taken for the current one.
    auto Paint = [&] {
        auto Bitmap = FilledBitmap(30, 20, Paper);
        Toolbar->PaintToolbarBackground(Bitmap->Canvas(), Rect(0, 0, 30, 20), true, true);
        return Bitmap;
    };
    // Classic: the dock's colour inside a raised inner edge.
    auto Classic = Paint();
    // The three samples on row 10 are the middle, the first column and column 29, the last of 30:
    // the surface, the light left edge and the dark right edge.
    EXPECT_EQ(PixelColor(*Classic, 15, 10), clBlue);
    EXPECT_EQ(PixelColor(*Classic, 0, 10), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelColor(*Classic, 29, 10), ColorToRGB(clBtnShadow));
    // Its own colour replaces the skin's surface, whatever the body says.
    Use(lkSkin);
    CurrentSkin()->Options(skncToolbar)->Body()->Fill(0, clYellow, clYellow, clNone, clNone);
    Toolbar->SetColor(clRed);
    EXPECT_EQ(PixelColor(*Paint(), 15, 10), clRed);
    // Setting clNone takes the bar's own colour away again, and the skin's yellow body shows.
    Toolbar->SetColor(clNone);
    EXPECT_EQ(PixelColor(*Paint(), 15, 10), clYellow);
    // The yellow body belongs to the shared skin, so it is removed for whatever runs next.
    CurrentSkin()->Options(skncToolbar)->Reset();
}

TEST_F(SkinToolbarTest, TheToolbarsDrawingHookRunsAroundTheDefault) {
    TSkToolbar* Toolbar = AddStretchedToolbar({SizedItem(40)});
    Dock->SetColor(clBlue);
    std::vector<TSkPaintStage> Stages;
    // The handler refuses the default drawing at both stages. The second stage must still arrive,
    // since refusing the default does not cancel the rest of the sequence.
    Toolbar->OnDrawBackground = [&](TObject* Sender, TCanvas*, const TRect&, TSkPaintStage Stage,
                                    bool& PaintDefault) {
        EXPECT_EQ(Sender, Toolbar);
        Stages.push_back(Stage);
        PaintDefault = false;
    };
    auto Bitmap = FilledBitmap(30, 20, Paper);
    Toolbar->PaintToolbarBackground(Bitmap->Canvas(), Rect(0, 0, 30, 20), true, true);
    EXPECT_EQ(Stages, (std::vector<TSkPaintStage>{pstPrePaint, pstPostPaint}));
    // The dock shows through, but the edge (the default) is left out.
    EXPECT_EQ(PixelColor(*Bitmap, 0, 10), clBlue);
}

// ---- Layout aids ---------------------------------------------------------------------------

TEST_F(SkinToolbarTest, ARightAlignSpacerPushesTheLastItemToTheDocksEnd) {
    TSkItem* A = SizedItem(40);
    auto* Spacer = new TSkRightAlignSpacerItem(nullptr);
    TSkItem* B = SizedItem(50);
    TSkToolbar* Toolbar = AddStretchedToolbar({A, Spacer, B});
    Form->SetBounds(0, 0, 300, 200);
    ASSERT_EQ(Dock->Width(), 300);
    // The bar's frame takes part of the dock's 300 pixels, so the last item's right edge lies that
    // much further in.
    EXPECT_EQ(ViewerOf(Toolbar, B)->BoundsRect().right, 300 - Toolbar->NonClientWidth());
    // The spacer takes what the two items leave: the inner width less 40 and 50.
    EXPECT_EQ(Spacer->CustomWidth(), 300 - Toolbar->NonClientWidth() - 90);
    // Narrower than the items: no room is left for the spacer.
    Form->SetBounds(0, 0, 60, 200);
    // The items need 90 pixels and the form gives 60, so the spacer stops at 0 and does not go
    // negative.
    EXPECT_EQ(Spacer->CustomWidth(), 0);
    Form->SetBounds(0, 0, 250, 200);
    // Widening the form again shows that the spacer's width is worked out anew from the space
    // available and does not stay at 0.
    EXPECT_EQ(ViewerOf(Toolbar, B)->BoundsRect().right, 250 - Toolbar->NonClientWidth());
}

TEST_F(SkinToolbarTest, AnchoredItemsAndControlsFollowTheDocksGrowthButNotARescale) {
    TSkItem* Anchored = SizedItem(40);
    Anchored->SetAnchored(true);
    TSkToolbar* Toolbar = AddStretchedToolbar({Anchored, SizedItem(30)});
    auto* Edit = new TWidthSpy(Form.get());
    Edit->SetBounds(0, 0, 50, 20);
    // Anchoring to both left and right is what makes the control follow the width. A toolbar item
    // has its own flag for the same purpose.
    Edit->SetAnchors({akLeft, akTop, akRight});
    auto* EditItem = new TTBControlItem(Form.get());
    EditItem->SetControl(Edit);
    Toolbar->Items()->Add(EditItem);
    Form->SetBounds(0, 0, 300, 200);
    Form->SetBounds(0, 0, 340, 200);
    // The dock grows from 300 to 340, and the whole 40 goes to each anchored part: the item from
    // 40 to 80 and the edit from 50 to 90.
    EXPECT_EQ(Anchored->CustomWidth(), 80) << "+40 passed on";
    EXPECT_EQ(Edit->Width(), 90);
    // The Tag keeps the width a shrink past zero would have given.
    Form->SetBounds(0, 0, 200, 200);
    // The shrink from 340 to 200 takes 140 from a width of 90, which gives -50. The control gets 0
    // and the -50 is kept aside.
    EXPECT_EQ(Edit->Width(), 0);
    EXPECT_EQ(Edit->NarrowestAsked, 0) << "never a negative width";
    EXPECT_EQ(Edit->Tag(), -50);
    Form->SetBounds(0, 0, 340, 200);
    // Growing by 140 starts from the remembered -50 and returns to 90. Starting from the visible 0
    // would have given 140.
    EXPECT_EQ(Edit->Width(), 90);
    // The first resize after a PPI change only records the size.
    Dock->ScaleForPPI(144);
    Dock->ScaleForPPI(96);
    const int32_t Before = Anchored->CustomWidth();
    Form->SetBounds(0, 0, 380, 200);
    EXPECT_EQ(Anchored->CustomWidth(), Before);
    Form->SetBounds(0, 0, 400, 200);
    // Counted from the recorded 380, the dock grows by 20. Counting from 340 would have added 60.
    EXPECT_EQ(Anchored->CustomWidth(), Before + 20);
}

// ---- Rescaling -----------------------------------------------------------------------------

TEST_F(SkinToolbarTest, RescalingMovesDockPositionsAndCustomSizes) {
    TSkToolbar* Bars[3];
    // The loop variable is a reference to the pointer, so the new toolbars land in the array.
    for (TSkToolbar*& Bar : Bars) Bar = AddStretchedToolbar({SizedItem(30)});
    for (TSkToolbar* Bar : Bars) {
        // A stretched bar takes the dock's whole length, so stretching is turned off before the
        // three bars are put in one row.
        Bar->SetStretch(false);
        Bar->SetDockRow(0);
    }
    Bars[2]->SetDockPos(100);
    auto* Spacer = new TSkRightAlignSpacerItem(nullptr);
    TSkItem* Sized = SizedItem(40, 20);
    TSkItem* Free = new TSkItem(nullptr);
    for (TTBCustomItem* Item : {static_cast<TTBCustomItem*>(Spacer), static_cast<TTBCustomItem*>(Sized),
                                static_cast<TTBCustomItem*>(Free)})
        Bars[2]->Items()->Add(Item);
    // The position correction on scaling down is expected for a bar with two others before it, so
    // the test first makes sure this bar is third.
    ASSERT_EQ(Dock->DockVisibleList->IndexOf(Bars[2]), 2);

    const int32_t At96 = Bars[2]->DockPos();
    Bars[2]->ScaleForPPI(144);
    // Scaling up multiplies the position by one and a half with no further correction. The fixed
    // 40 by 20 item becomes 60 by 30 in the same step.
    EXPECT_EQ(Bars[2]->DockPos(), MulDiv(At96, 144, 96));
    EXPECT_EQ(Sized->CustomWidth(), 60);
    EXPECT_EQ(Sized->CustomHeight(), 30);
    EXPECT_EQ(Spacer->CustomWidth(), 0) << "a spacer keeps a size along the bar";
    // A size of -1 means none was set, so it must not be scaled into a number that looks like one.
    EXPECT_EQ(Free->CustomWidth(), -1);
    EXPECT_EQ(Free->CustomHeight(), -1);

    const int32_t At144 = Bars[2]->DockPos();
    Bars[2]->ScaleForPPI(96);
    // Scaling down subtracts a further scaled 28 from the position. MulDiv rounds to the nearest,
    // so 28 gives 19, and a position of 150 would become 100 - 19 = 81.
    EXPECT_EQ(Bars[2]->DockPos(), MulDiv(At144, 96, 144) - MulDiv(28, 96, 144));
    EXPECT_EQ(Sized->CustomWidth(), 40);
}

// ---- Stored layouts ------------------------------------------------------------------------

TEST_F(SkinToolbarTest, StoredLayoutsAreScaledAndHostileValuesAreTamed) {
    const struct {
        const char* Name;
        std::map<String, int32_t> Values;
        int32_t DockPos;
        TSkToolbarDisplayMode Mode;
    } Cases[] = {
        {"no DPI counts as 96", {{L"DockPos", 50}}, 50, tbdmSelectiveCaption},
        {"saved at 192", {{L"DPI", 192}, {L"DockPos", 50}}, 25, tbdmSelectiveCaption},
        {"DPI 0 reads as 96", {{L"DPI", 0}, {L"DockPos", 50}}, 50, tbdmSelectiveCaption},
        {"DPI -96 reads as 96", {{L"DPI", -96}, {L"DockPos", 50}}, 50, tbdmSelectiveCaption},
        {"a known mode", {{L"DisplayMode", 1}}, 10, tbdmImageOnly},
        {"mode 7 keeps the current one", {{L"DisplayMode", 7}}, 10, tbdmTextOnly},
        {"mode -1 keeps the current one", {{L"DisplayMode", -1}}, 10, tbdmTextOnly},
    };
    for (const auto& Case : Cases) {
        auto* Toolbar = new TSkToolbar(Form.get());
        // The starting mode and position differ from the stored ones and from the default mode, so
        // each row shows whether a value was read, defaulted or kept.
        Toolbar->SetDisplayMode(tbdmTextOnly);
        Toolbar->SetDockPos(10);
        Toolbar->ReadPositionData(StoredLayout(Case.Values));
        EXPECT_EQ(Toolbar->DockPos(), Case.DockPos) << Case.Name;
        EXPECT_EQ(Toolbar->DisplayMode(), Case.Mode) << Case.Name;
        // Removes the bar from the form before the next case adds a new one.
        delete Toolbar;
    }
}

TEST_F(SkinToolbarTest, AStoredLayoutRoundTripsWithItsPPI) {
    TSkToolbar* Toolbar = AddStretchedToolbar({SizedItem(40)});
    Toolbar->SetDisplayMode(tbdmImageAboveCaption);
    std::map<String, int32_t> Written;
    Toolbar->WritePositionData(LayoutWriter(Written));
    EXPECT_EQ(Written[L"DisplayMode"], tbdmImageAboveCaption);
    EXPECT_EQ(Written[L"DPI"], Toolbar->CurrentPPI());
    // Looked up with count because the index operator would insert the missing key and hide its
    // absence.
    EXPECT_EQ(Written.count(L"FloatRightX"), 1u);
}

TEST_F(SkinToolbarTest, AFloatingPositionOffEveryMonitorIsBroughtBack) {
    TSkToolbar* Toolbar = AddStretchedToolbar({SizedItem(40)});
    Toolbar->SetFloating(true);
    ASSERT_TRUE(dynamic_cast<TSkFloatingWindowParent*>(Toolbar->FloatParent()));
    // Only the left position lies off the screen. The top of 10 is valid and must come through
    // unchanged, so each direction is corrected by itself.
    Toolbar->ReadPositionData(StoredLayout({{L"FloatLeft", 100000}, {L"FloatTop", 10}}));
    const TRect Bounds = Toolbar->FloatParent()->BoundsRect();
    // The system metric is the width of the virtual screen. It serves as the right edge here
    // because the test takes the left edge to be 0.
    EXPECT_LE(Bounds.right, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_GE(Bounds.left, 0);
    EXPECT_EQ(Bounds.top, 10);
}

// ---- Display mode and item sizes -----------------------------------------------------------

TEST_F(SkinToolbarTest, TheDisplayModeDecidesImageAndCaption) {
    auto* WithImage = new TSkItem(nullptr);
    WithImage->SetCaption(L"Open");
    WithImage->SetImageIndex(0);
    WithImage->SetDisplayMode(nbdmImageAndText);  // the framework would show its caption
    auto* TextOnly = new TSkItem(nullptr);
    TextOnly->SetCaption(L"Save");
    TSkToolbar* Toolbar = AddStretchedToolbar({WithImage, TextOnly});
    auto* ImageViewer = static_cast<TSkItemViewer*>(ViewerOf(Toolbar, WithImage));
    auto* TextViewer = static_cast<TSkItemViewer*>(ViewerOf(Toolbar, TextOnly));
    // Inherited means that the toolbar leaves the decision to the item, so the expected value is
    // asked of the base viewer and not fixed in the table.
    enum { No, Yes, Inherited };
    const struct {
        TSkToolbarDisplayMode Mode;
        bool ImageShown;
        int ImageItemCaption;
        bool TextItemCaption;
    } Cases[] = {
        {tbdmSelectiveCaption, true, Inherited, true},
        {tbdmImageOnly, true, No, true},
        {tbdmImageAboveCaption, true, Inherited, true},
        {tbdmTextOnly, false, Yes, true},
    };
    // The item without an image keeps its caption in every mode, even tbdmImageOnly, as it would
    // otherwise have nothing to show. In tbdmTextOnly the other item loses its image and must show
    // its caption.
    for (const auto& Case : Cases) {
        Toolbar->SetDisplayMode(Case.Mode);
        // The qualified name calls the base version directly. A normal call would reach the
        // override under test and compare it with itself.
        const bool Caption = Case.ImageItemCaption == Inherited ? ImageViewer->TTBItemViewer::ShowsCaption()
                                                                : Case.ImageItemCaption == Yes;
        EXPECT_EQ(ImageViewer->ImageIsShown(), Case.ImageShown) << Case.Mode;
        EXPECT_EQ(ImageViewer->ShowsCaption(), Caption) << Case.Mode;
        EXPECT_EQ(TextViewer->ShowsCaption(), Case.TextItemCaption) << Case.Mode;
        // The two options must be taken away again as well as set: tbdmTextOnly follows
        // tbdmImageAboveCaption in the table and checks that.
        EXPECT_EQ(Toolbar->Items()->Options().Contains(tboImageAboveCaption), Case.Mode == tbdmImageAboveCaption);
        EXPECT_EQ(Toolbar->Items()->Options().Contains(tboSameWidth), Case.Mode == tbdmImageAboveCaption);
    }
}

TEST_F(SkinToolbarTest, MaxSizeClipsItemsAcrossTheBarInBothOrientations) {
    for (const TTBDockPosition Position : {dpTop, dpLeft}) {
        Dock->SetPosition(Position);
        // Captioned, so that a vertical bar turns it: its width is then across.
        TSkItem* Thick = SizedItem(40, 40);
        Thick->SetCaption(L"A");
        TSkToolbar* Toolbar = AddStretchedToolbar({Thick});
        Toolbar->SetStretch(false);
        const bool Vertical = Position == dpLeft;
        ASSERT_EQ(Toolbar->IsVertical(), Vertical);
        // The limit applies to the whole bar including its frame, so the frame's thickness across
        // the bar is added to the room meant for the items.
        const int32_t Frame = Vertical ? Toolbar->NonClientWidth() : Toolbar->NonClientHeight();
        // Measures the item across the bar, which is its width on a vertical bar and its height on
        // a horizontal one. ViewerOf refreshes the layout first, so each call sees the latest
        // limit.
        auto Across = [&] {
            const TRect R = ViewerOf(Toolbar, Thick)->BoundsRect();
            return Vertical ? RectWidth(R) : RectHeight(R);
        };
        EXPECT_EQ(Across(), 40) << Position;
        // A room of 30 cuts the 40-pixel item to 30.
        Toolbar->SetMaxSize(30 + Frame);
        EXPECT_EQ(Across(), 30) << Position;
        // One pixel less than the frame leaves a room of -1. Clipping to that would give the item
        // a negative size, so the limit is ignored and the item returns to 40.
        Toolbar->SetMaxSize(Frame - 1);
        EXPECT_EQ(Across(), 40) << "a negative room leaves the item alone " << Position;
        // The bar goes before the dock moves to its next side, so the second round starts with an
        // empty dock.
        delete Toolbar;
    }
}

TEST_F(SkinToolbarTest, StretchedItemsTakeTheTallestItemsThickness) {
    auto* Stretched = new TSkItem(nullptr);
    Stretched->SetCaption(L"A");
    auto* Plain = new TSkItem(nullptr);
    Plain->SetCaption(L"B");
    Plain->SetStretch(false);
    TSkToolbar* Toolbar = AddStretchedToolbar({Stretched, Plain, SizedItem(20, 48)});
    Form->Show();
    // The tallest size is found while the positions are worked out, and the stretched items read
    // it when they are measured, so this has to come first.
    Toolbar->View()->UpdatePositions();
    EXPECT_EQ(Toolbar->View()->TallestItemSize(), 48);
    // Asks the viewer to measure itself, which gives the height the item wants and not the place
    // the layout gave it.
    auto Height = [&](TTBCustomItem* Item) {
        TControlCanvas Canvas(Toolbar);
        int32_t W = 0, H = 0;
        ViewerOf(Toolbar, Item)->MeasureSize(&Canvas, W, H);
        return H;
    };
    EXPECT_EQ(Height(Stretched), 48);
    // An item that opted out of stretching keeps the height of its own caption, below the 48 of
    // its neighbour.
    EXPECT_LT(Height(Plain), 48);
}

TEST_F(SkinToolbarTest, CustomizableNeverOnAMenuBar) {
    auto* Toolbar = new TSkToolbar(Form.get());
    EXPECT_TRUE(Toolbar->Customizable());
    Toolbar->SetMenuBar(true);
    EXPECT_FALSE(Toolbar->Customizable());
    // Setting the flag on a menu bar has no visible effect, because being a menu bar overrides the
    // answer. Once the bar is an ordinary one again, the flag shows.
    Toolbar->SetCustomizable(true);
    EXPECT_FALSE(Toolbar->Customizable());
    Toolbar->SetMenuBar(false);
    EXPECT_TRUE(Toolbar->Customizable());
}

// ---- Chevron -------------------------------------------------------------------------------

class SkinChevronTest : public SkinToolbarTest {
protected:
    // Five 20-pixel buttons on a dock too narrow for them.
    TSkToolbar* NarrowedToolbar(TTBCustomItem* First = nullptr) {
        // The shrink mode is left at its default here, unlike in AddStretchedToolbar, so items
        // that do not fit move behind the chevron.
        auto* Toolbar = new TSkToolbar(Form.get());
        // Added before the buttons, so it is the first item on the bar.
        if (First) Toolbar->Items()->Add(First);
        for (int I = 0; I < 5; ++I) Toolbar->Items()->Add(SizedItem(20, 20));
        Toolbar->SetCurrentDock(Dock);
        Form->Show();
        // The five buttons need 100 pixels and the dock now offers 70, so some of them cannot be
        // shown.
        Form->SetBounds(0, 0, 70, 200);
        Toolbar->View()->ValidatePositions();
        return Toolbar;
    }
    static TTBItemViewer* Chevron(TSkToolbar* Toolbar) { return Toolbar->View()->Find(Toolbar->ChevronItem()); }
};

TEST_F(SkinChevronTest, TheGlyphSitsBelowTheTopAndIsEmbossedWhenDisabled) {
    TSkToolbar* Toolbar = NarrowedToolbar();
    TTBItemViewer* Viewer = Chevron(Toolbar);
    // The chevron can have a viewer without being shown, so both are required before its bounds
    // are used.
    ASSERT_TRUE(Viewer && Viewer->Show());
    ASSERT_TRUE(dynamic_cast<TSkChevronItemViewer*>(Viewer));
    const TRect R = Viewer->BoundsRect();
    auto Paint = [&] {
        auto Bitmap = FilledBitmap(RectWidth(R), RectHeight(R), Paper);
        // The viewer is painted at the origin of a bitmap of its own size, so the positions
        // measured below are relative to the chevron and not to the bar.
        Viewer->PaintItem(Bitmap->Canvas(), Rect(0, 0, RectWidth(R), RectHeight(R)), false, false, false);
        return Bitmap;
    };
    // Centred on a 5-pixel band 4 pixels below the top, across the middle.
    auto Glyph = PaintedBounds(*Paint(), [](TColor C) { return C == ColorToRGB(clBtnText); });
    ASSERT_FALSE(IsRectEmpty(&Glyph));
    // The band runs from 4 to 9, so its middle is 6.5. One pixel either way is allowed because the
    // glyph's height need not match the band's.
    EXPECT_NEAR((Glyph.top + Glyph.bottom) / 2.0, 6.5, 1);
    EXPECT_NEAR((Glyph.left + Glyph.right) / 2.0, RectWidth(R) / 2.0, 1);
    Toolbar->ChevronItem()->SetEnabled(false);
    auto Disabled = Paint();
    const TRect Shadow = PaintedBounds(*Disabled, [](TColor C) { return C == ColorToRGB(clBtnShadow); });
    const TRect Light = PaintedBounds(*Disabled, [](TColor C) { return C == ColorToRGB(clBtnHighlight); });
    // The disabled glyph is drawn in two copies. The shadow copy has the same bounds as the
    // enabled glyph, so the arrow does not move when the state changes.
    EXPECT_TRUE(SameRect(Shadow, Glyph));
    EXPECT_EQ(Light.bottom, Glyph.bottom + 1) << "the highlight copy lies one pixel lower";
    // The highlight copy is also one pixel further right, which gives the embossed look.
    EXPECT_EQ(Light.right, Glyph.right + 1);
}

TEST_F(SkinChevronTest, AVerticalChevronListShowsAsAPlainMenu) {
    TSkToolbar* Toolbar = NarrowedToolbar();
    for (const bool Vertical : {true, false}) {
        Toolbar->SetChevronVertical(Vertical);
        // The chevron item returns the function that makes its popup window, and this calls it
        // directly. The window has no owner and is deleted at the end of each round.
        TTBPopupWindow* Window =
            Toolbar->ChevronItem()->PopupWindowClassOf()(nullptr, Toolbar->View(), Toolbar->Items(), false);
        ASSERT_TRUE(dynamic_cast<TSkChevronPopupWindow*>(Window));
        auto* View = static_cast<TSkPopupWindowView*>(Window->View());
        // The view is asked to look like a toolbar in both rounds, but with a vertical chevron it
        // refuses. The window's colour does likewise: clBtnFace is replaced by clMenu.
        View->SetIsToolbar(true);
        Window->SetColor(clBtnFace);
        EXPECT_EQ(View->IsToolbar(), !Vertical);
        EXPECT_EQ(Window->Color(), Vertical ? clMenu : clBtnFace);
        delete Window;
    }
}

// Under an Office-style skin a popup's border stays open where it meets the
// toolbar button it drops from, the chevron as much as an item.
TEST_F(SkinChevronTest, AnOfficeSkinLeavesTheChevronListsBorderOpenBelowTheChevron) {
    // The skin is chosen before the toolbar and the popup are built, so both are laid out under
    // it.
    UseSkinOf<TSkOfficeXPSkin>();
    ASSERT_TRUE(CurrentSkin()->OfficePopup());
    TSkToolbar* Toolbar = NarrowedToolbar();
    TTBItemViewer* Viewer = Chevron(Toolbar);
    ASSERT_TRUE(Viewer && Viewer->Show());
    TTBPopupWindow* Window =
        Toolbar->ChevronItem()->BuildPopupWindow(Toolbar->View(), Viewer, false, false, false, {0, 0}, tbpaLeft);
    // The window is built without running the popup loop, so the test has to free it, also when an
    // assertion ends the test early.
    TFinally Free([&] { FreeAndNil(Window); });
    auto Bitmap = std::make_unique<TBitmap>(Window->Width(), Window->Height());
    // Has the window draw its frame and client area into the bitmap, so the result does not depend
    // on what covers it on the screen.
    SendMessageW(Window->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(Bitmap->Canvas()->Handle()),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    // The chevron's middle column in the popup's window coordinates.
    const TRect B = Viewer->BoundsRect();
    // The chevron's middle goes from the bar's coordinates to the screen, and subtracting the
    // popup's left edge then gives a column in the bitmap.
    const TPoint Middle = Toolbar->ClientToScreen({(B.left + B.right) / 2, B.bottom});
    RECT Placed;
    GetWindowRect(Window->Handle(), &Placed);
    ASSERT_EQ(Placed.top, Middle.y) << "the list drops from the chevron";
    const int X = Middle.x - Placed.left;
    // The column must lie strictly between the popup's side borders. On one of them the top pixel
    // would be border in any case and say nothing about the gap.
    ASSERT_GT(X, 0);
    ASSERT_LT(X, Window->Width() - 1);
    // The border colour is read from the bottom edge, which has no gap, so the test does not need
    // to know which colour the skin uses.
    const TColor Border = PixelColor(*Bitmap, X, Window->Height() - 1);
    EXPECT_NE(PixelColor(*Bitmap, X, 0), Border) << "open below the chevron";
    EXPECT_EQ(PixelColor(*Bitmap, 0, 0), Border) << "closed beside it";
}

TEST_F(SkinChevronTest, PointingAtTheChevronNeverResolvesToAGroup) {
    // The group stands first on the bar and holds an item of its own, so the lookup has a group to
    // pass over.
    auto* Group = new TTBGroupItem(nullptr);
    Group->Add(SizedItem(20, 20));
    TSkToolbar* Toolbar = NarrowedToolbar(Group);
    TTBItemViewer* Viewer = Chevron(Toolbar);
    ASSERT_TRUE(Viewer && Viewer->Show());
    const TRect R = Viewer->BoundsRect();
    const TPoint Middle{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
    // The point is the chevron's centre in the view's coordinates, and the lookup must return the
    // chevron's own viewer even though the items it searches contain a group.
    EXPECT_EQ(ViewerAtPoint(Toolbar->Items(), Toolbar->View(), Middle, true), Viewer);
}

}  // namespace
