// Compound bars: the inner dock and toolbar, the height that follows the
// dock, the dock background's two stages, the button options' items, and
// controls placed on the inner toolbar wrapped into the bar's item tree.
#include <gtest/gtest.h>

#include <set>

#include "Pixels.h"
#include "TestStyle.h"
#include "frame/Forms.h"
#include "skins/Bars.h"

namespace {

// Opens the inherited FDock and FToolbar to the cases, which compare them and call their handlers
// and painting directly.
class TTestCompoundBar : public TSkCompoundBar {
public:
    using TSkCompoundBar::TSkCompoundBar;
    TSkDock* Dock() const { return FDock; }
    TSkToolbar* Toolbar() const { return FToolbar; }
};

// Options whose minimize or maximize button shows the restore glyph while
// it is in Restored.
class TTestButtonOptions : public TSkButtonOptions {
public:
    using TSkButtonOptions::TSkButtonOptions;
    // The pointers serve as keys and are not dereferenced. Inserting one notifies nobody, so a
    // setter of the options has to run afterwards before a button can be expected to show another
    // image.
    std::set<TSkCustomItem*> Restored;

protected:
    void OptionButtonClick(TObject*) override {}
    bool ShowsRestoreGlyph(TSkCustomItem* B) override { return Restored.count(B) > 0; }
};

// A bar aligned to the top of a borderless 300 x 200 form, with the classic look chosen before any
// window exists.
class CompoundBarTest : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        Use(lkClassic);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 300, 200);
        Form->HandleNeeded();
        // The form is the bar's owner, so Bar stays a plain pointer and must not be used once Form
        // is gone.
        Bar = new TTestCompoundBar(Form.get());
        Bar->SetAlign(alTop);
        Bar->SetParent(Form.get());
        Bar->HandleNeeded();
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TTestCompoundBar* Bar = nullptr;
};

// An ownerless item whose fixed size does not depend on a font or an image. Its height drives the
// height of the toolbar and, through it, of the dock.
TSkItem* TallItem(int32_t Height) {
    auto* Item = new TSkItem(nullptr);
    Item->SetCustomWidth(30);
    Item->SetCustomHeight(Height);
    return Item;
}

TEST_F(CompoundBarTest, TheInnerToolbarIsNamedAfterTheBarAndHoldsItsItems) {
    // Naming the bar renames the inner toolbar as well: "Status" gives "Status" + "Toolbar".
    Bar->SetName(L"Status");
    EXPECT_EQ(Bar->Toolbar()->Name(), L"StatusToolbar");
    // The bar, its root item and the inner toolbar share one item object, so an item added through
    // one of them is seen through the others.
    EXPECT_EQ(Bar->Items(), Bar->Toolbar()->Items());
    EXPECT_EQ(Bar->GetRootItem(), Bar->Toolbar()->Items());
    EXPECT_EQ(Bar->Toolbar()->CurrentDock(), Bar->Dock());
    EXPECT_FALSE(Bar->Toolbar()->Customizable());
    EXPECT_TRUE(Bar->Toolbar()->CompoundToolbar());
}

TEST_F(CompoundBarTest, TheHeightFollowsTheDock) {
    Bar->Items()->Add(TallItem(40));
    // The new height arrives while messages are handled, hence the pumping. Both conditions are
    // needed: equal heights alone could already hold before the item is laid out, and a dock of 40
    // pixels alone would not show that the bar has caught up.
    ASSERT_TRUE(PumpUntil([&] { return Bar->Dock()->Height() >= 40 && Bar->Height() == Bar->Dock()->Height(); }))
        << Bar->Height() << " " << Bar->Dock()->Height();
    // A second, taller item replaces the first, so the bar has to follow a later change from 40 to
    // 60 too, not just the first layout.
    Bar->Items()->Clear();
    Bar->Items()->Add(TallItem(60));
    ASSERT_TRUE(PumpUntil([&] { return Bar->Dock()->Height() >= 60 && Bar->Height() == Bar->Dock()->Height(); }))
        << Bar->Height() << " " << Bar->Dock()->Height();
}

TEST_F(CompoundBarTest, TheDockTakesOnlyTheBarsOwnToolbar) {
    auto* Stranger = new TSkToolbar(Form.get());
    for (auto [Toolbar, Accepted] : {std::pair{Bar->Toolbar(), true}, std::pair{Stranger, false}}) {
        // Accept starts as the opposite of the expected answer. A handler that left it untouched
        // would therefore fail for both toolbars.
        bool Accept = !Accepted;
        Bar->Dock()->OnRequestDock(Bar->Dock(), Toolbar, Accept);
        EXPECT_EQ(Accept, Accepted);
    }
}

TEST_F(CompoundBarTest, TheDockBackgroundRunsEachOfTheBarsStagesOnce) {
    // The first round leaves PaintDefault alone and the second clears it before painting. Clearing
    // it drops the default fill but not the later stage, so the same two stages are expected in
    // both rounds.
    for (const bool SkipDefault : {false, true}) {
        std::vector<TSkPaintStage> Stages;
        Bar->OnDrawDockBackground = [&](TObject* Sender, TCanvas* ACanvas, const TRect&, TSkPaintStage Stage,
                                        bool& PaintDefault) {
            EXPECT_EQ(Sender, Bar);
            // The brush already holds the button face colour at both stages, so a handler can fill
            // with it without setting it first.
            EXPECT_EQ(ACanvas->Brush()->Color(), clBtnFace);
            Stages.push_back(Stage);
            if (SkipDefault && Stage == pstPrePaint) PaintDefault = false;
        };
        auto Bitmap = FilledBitmap(20, 10, Paper);
        Bar->Dock()->PaintBackgroundRect(Bitmap->Canvas()->Handle(), Rect(0, 0, 20, 10));
        EXPECT_EQ(Stages, (std::vector<TSkPaintStage>{pstPrePaint, pstPostPaint})) << SkipDefault;
        // The middle pixel tells who painted: it keeps the Paper colour when the default was
        // skipped and turns to button face otherwise.
        EXPECT_EQ(PixelColor(*Bitmap, 10, 5), SkipDefault ? Paper : ColorToRGB(clBtnFace));
    }
}

TEST_F(CompoundBarTest, TheToolbarLeavesItsBackgroundToTheDock) {
    Bar->Items()->Add(TallItem(20));
    // Red would show up in the bitmap if the toolbar filled its background with its own colour.
    // The button face colour is expected instead, the same one the dock paints.
    Bar->Toolbar()->SetColor(clRed);
    auto Bitmap = FilledBitmap(20, 10, Paper);
    Bar->Toolbar()->PaintToolbarBackground(Bitmap->Canvas(), Rect(0, 0, 20, 10), false, true);
    EXPECT_EQ(PixelColor(*Bitmap, 10, 5), ColorToRGB(clBtnFace));
}

// ---- Button options ----------------------------------------------------------------------

class ButtonOptionsTest : public CompoundBarTest {
protected:
    // The base fixture runs first because the options are built on Bar and put their items on its
    // toolbar.
    void SetUp() override {
        CompoundBarTest::SetUp();
        Options.reset(CreateButtonOptions<TTestButtonOptions>(Bar));
    }
    // As a member of the derived fixture this is destroyed before the base's Form, so the bar
    // still exists when the options go.
    std::unique_ptr<TTestButtonOptions> Options;
};

TEST_F(ButtonOptionsTest, TheItemsStandOnTheToolbarInOrder) {
    // The order matters: the spacer comes first and pushes the rest to the right, the editable
    // items follow, and the close button ends the row.
    const std::vector<TTBCustomItem*> Expected{Options->RightAlignSpacer(), Options->EditableItems(),
                                               Options->MinimizeButton(), Options->MaximizeButton(),
                                               Options->CloseButton()};
    ASSERT_EQ(Bar->Items()->Count(), 5);
    for (int32_t I = 0; I < 5; ++I) EXPECT_EQ(Bar->Items()->Items(I), Expected[I]) << I;
    // The buttons take their height from this size, so 21 comes back below as each button's
    // CustomHeight, next to a width of 17.
    EXPECT_EQ(Options->TitleBarMaxSize(), 21);
    for (TSkItem* Button : {Options->MinimizeButton(), Options->MaximizeButton(), Options->CloseButton()}) {
        EXPECT_EQ(Button->CustomWidth(), 17);
        EXPECT_EQ(Button->CustomHeight(), 21);
        EXPECT_EQ(Button->DisplayMode(), nbdmImageAndText);
        EXPECT_TRUE(Button->Visible());
    }
    EXPECT_TRUE(Options->RightAlignSpacer()->FontSettings()->Style().Contains(fsBold));
    EXPECT_EQ(Options->RightAlignSpacer()->Wrapping(), twEndEllipsis);
}

// Every case starts from an empty bar with new options, applies one Change, then compares the
// visibility of four items, the spacer's caption and the image of one chosen item.
TEST_F(ButtonOptionsTest, FlagsAndImageIndexesShowWhatTheySay) {
    struct TCase {
        const char* Name;
        std::function<void(TTestButtonOptions&)> Change;
        bool Spacer, Minimize, Maximize, Close;
        // The text expected on the spacer, which is the item that carries the caption.
        String Caption;
        // The item whose icon is checked, the image index it must store.
        std::function<TSkCustomItem*(TTestButtonOptions&)> Shown;
        // SystemGlyphImageList stands for a built-in glyph. Null goes with an index the user
        // chose, or with -1 for no image at all.
        TCustomImageList* Images;
        int32_t ImageIndex;
    };
    // With all four flags off the spacer is hidden too; either the close button or the caption
    // alone is enough to bring it back, as the next two cases show.
    auto AllOff = [](TTestButtonOptions& O) {
        O.SetCaption(false);
        O.SetClose(false);
        O.SetMinimize(false);
        O.SetMaximize(false);
    };
    auto Close = [](TTestButtonOptions& O) -> TSkCustomItem* { return O.CloseButton(); };
    auto Maximize = [](TTestButtonOptions& O) -> TSkCustomItem* { return O.MaximizeButton(); };
    auto Minimize = [](TTestButtonOptions& O) -> TSkCustomItem* { return O.MinimizeButton(); };
    auto Spacer = [](TTestButtonOptions& O) -> TSkCustomItem* { return O.RightAlignSpacer(); };
    // The built-in glyph indexes used below are 0 for close, 1 for maximize, 2 for minimize and 3
    // for restore. Hidden buttons keep theirs.
    const TCase Cases[] = {
        {"as built", [](TTestButtonOptions& O) { O.SetCaptionLabel(L"Title"); }, true, true, true, true, L"Title",
         Close, SystemGlyphImageList, 0},
        {"all off", AllOff, false, false, false, false, L"", Maximize, SystemGlyphImageList, 1},
        {"close back on",
         [&](TTestButtonOptions& O) {
             AllOff(O);
             O.SetClose(true);
         },
         true, false, false, true, L"", Minimize, SystemGlyphImageList, 2},
        {"caption back on",
         [&](TTestButtonOptions& O) {
             // The label is given before everything is switched off. Hiding the caption empties
             // the spacer's text but not the stored label, so turning the caption on again brings
             // "Title" back.
             O.SetCaptionLabel(L"Title");
             AllOff(O);
             O.SetCaption(true);
         },
         true, false, false, false, L"Title", Spacer, nullptr, -1},
        {"label while the caption is off",
         [&](TTestButtonOptions& O) {
             // Here the label comes after the caption was switched off, and the new text does
             // reach the spacer.
             O.SetCaption(false);
             O.SetCaptionLabel(L"Still");
         },
         true, true, true, true, L"Still", Spacer, nullptr, -1},
        {"negative close index", [](TTestButtonOptions& O) { O.SetCloseImageIndex(-5); }, true, true, true, true,
         L"", Close, SystemGlyphImageList, 0},
        {"own close image", [](TTestButtonOptions& O) { O.SetCloseImageIndex(4); }, true, true, true, true, L"", Close,
         nullptr, 4},
        {"own caption image", [](TTestButtonOptions& O) { O.SetCaptionImageIndex(2); }, true, true, true, true, L"",
         Spacer, nullptr, 2},
        {"own maximize image", [](TTestButtonOptions& O) { O.SetMaximizeImageIndex(6); }, true, true, true, true, L"",
         Maximize, nullptr, 6},
        {"restore glyph on maximize",
         [](TTestButtonOptions& O) {
             O.SetMaximizeImageIndex(6);
             // The restore glyph takes precedence over the button's own image 6. The restore index
             // of -2 is negative and means no own image, so the built-in glyph 3 is expected.
             O.Restored.insert(O.MaximizeButton());
             O.SetRestoreImageIndex(-2);
         },
         true, true, true, true, L"", Maximize, SystemGlyphImageList, 3},
        {"own restore image on minimize",
         [](TTestButtonOptions& O) {
             // The minimize button follows the same rule: while it is in Restored it shows the
             // restore image, here the user's own index 7.
             O.Restored.insert(O.MinimizeButton());
             O.SetRestoreImageIndex(7);
         },
         true, true, true, true, L"", Minimize, nullptr, 7},
    };
    for (const TCase& C : Cases) {
        // The items of the previous round are removed first, so the new options add theirs to an
        // empty bar. The argument of reset is evaluated before the old object is deleted, so for a
        // moment both options exist.
        Bar->Items()->Clear();
        Options.reset(CreateButtonOptions<TTestButtonOptions>(Bar));
        C.Change(*Options);
        EXPECT_EQ(Options->RightAlignSpacer()->Visible(), C.Spacer) << C.Name;
        EXPECT_EQ(Options->MinimizeButton()->Visible(), C.Minimize) << C.Name;
        EXPECT_EQ(Options->MaximizeButton()->Visible(), C.Maximize) << C.Name;
        EXPECT_EQ(Options->CloseButton()->Visible(), C.Close) << C.Name;
        EXPECT_EQ(Options->RightAlignSpacer()->Caption(), C.Caption) << C.Name;
        TSkCustomItem* Item = C.Shown(*Options);
        EXPECT_EQ(Item->Images(), C.Images) << C.Name;
        EXPECT_EQ(Item->ImageIndex(), C.ImageIndex) << C.Name;
    }
    // Any negative index means "none" and is stored as -1, so -5 does not come back as -5.
    Options->SetCloseImageIndex(-5);
    EXPECT_EQ(Options->CloseImageIndex(), -1);
}

TEST_F(ButtonOptionsTest, WithoutBordersTheButtonsPaintNoFrame) {
    for (const bool Borders : {true, false}) {
        Options->SetButtonBorders(Borders);
        for (const TSkPaintStage Stage : {pstPrePaint, pstPostPaint}) {
            bool PaintDefault = true;
            // The handler is called by hand with no canvas and a token rectangle, so it may do no
            // more than decide about PaintDefault.
            Options->CloseButton()->OnDrawItem(Options->CloseButton(), nullptr, Rect(0, 0, 1, 1), TSkMenuItemInfo{},
                                               Stage, PaintDefault);
            // Without borders the default is refused before painting and left alone afterwards:
            // false, then true. With borders both stages keep true.
            EXPECT_EQ(PaintDefault, Borders || Stage == pstPostPaint) << Borders << " " << Stage;
        }
    }
}

TEST_F(ButtonOptionsTest, OnAPlainControlNothingIsBuilt) {
    auto* Panel = new TWinControl(Form.get());
    Panel->SetParent(Form.get());
    // TWinControl is not a bar and has no item tree, so the options are created with null items.
    std::unique_ptr<TTestButtonOptions> Plain(CreateButtonOptions<TTestButtonOptions>(Panel));
    EXPECT_EQ(Plain->RightAlignSpacer(), nullptr);
    EXPECT_EQ(Plain->EditableItems(), nullptr);
    EXPECT_EQ(Plain->CloseButton(), nullptr);
    EXPECT_EQ(Plain->TitleBarMaxSize(), -1);
    // Without a toolbar the size stays at -1, whatever is set.
    Plain->SetTitleBarMaxSize(30);
    EXPECT_EQ(Plain->TitleBarMaxSize(), -1);
    // The setters find no item to change.
    Plain->SetCaption(false);
    Plain->SetCaptionLabel(L"Title");
    Plain->SetClose(false);
    Plain->SetRestoreImageIndex(3);
    // The flag and the index are still remembered in the options, although there is no button to
    // show them.
    EXPECT_FALSE(Plain->Close());
    EXPECT_EQ(Plain->RestoreImageIndex(), 3);
}

// ---- Controls placed on the inner toolbar ---------------------------------------------------

// How many control items of Tree, inside groups too, host Control.
int ControlItemsOf(TTBCustomItem* Tree, TControl* Control) {
    // Counts the item itself first and then its subtree, so a hosting item inside a group adds one
    // just like one at the root. The cast gives null for other kinds of item.
    int Count = 0;
    for (int32_t I = 0; I < Tree->Count(); ++I) {
        TTBCustomItem* Item = Tree->Items(I);
        if (auto* Hosting = dynamic_cast<TTBControlItem*>(Item); Hosting && Hosting->Control() == Control) ++Count;
        Count += ControlItemsOf(Item, Control);
    }
    return Count;
}

TEST_F(CompoundBarTest, AControlOnTheToolbarBecomesOneControlItemOfTheBar) {
    // Where a control item for the control already stands before the control is placed: nowhere,
    // directly in the bar's items, or one level down in a group.
    enum TAlready { None, AtTheRoot, InAGroup };
    for (const TAlready Already : {None, AtTheRoot, InAGroup}) {
        Bar->Items()->Clear();
        Bar->Items()->Add(TallItem(20));
        auto* Control = new TWinControl(Form.get());
        Control->SetBounds(0, 0, 30, 20);
        TTBCustomItem* Host = Bar->Items();
        if (Already == InAGroup) {
            Host = new TTBGroupItem(nullptr);
            Bar->Items()->Add(Host);
        }
        if (Already != None) {
            auto* Existing = new TTBControlItem(Form.get());
            Existing->SetControl(Control);
            Host->Add(Existing);
        }
        // Taken after the preparation and before the control gets its parent. It is 1 for None and
        // 2 for the other two; only None may grow, to 2.
        const int32_t Count = Bar->Items()->Count();
        // Setting the parent is the step under test: the toolbar looks for an item hosting the
        // control and adds one if there is none.
        Control->SetParent(Bar->Toolbar());
        EXPECT_EQ(ControlItemsOf(Bar->Items(), Control), 1) << Already;
        if (Already != None) {
            EXPECT_EQ(Bar->Items()->Count(), Count) << Already;
            continue;
        }
        ASSERT_EQ(Bar->Items()->Count(), Count + 1);
        // The new item is appended, so it stands at the old count.
        auto* Added = dynamic_cast<TTBControlItem*>(Bar->Items()->Items(Count));
        ASSERT_NE(Added, nullptr);
        EXPECT_EQ(Added->Control(), Control);
        // The control item belongs to the form, which also owns the control.
        EXPECT_EQ(Added->Owner(), Form.get());
    }
}

TEST_F(CompoundBarTest, LoadingPutsTheControlItemsControlsOnTheToolbar) {
    auto* Item = TallItem(20);
    Bar->Items()->Add(Item);
    // The hosted control starts on the form, so its parent and the place of its item disagree
    // until loading is finished.
    auto* Elsewhere = new TWinControl(Form.get());
    Elsewhere->SetParent(Form.get());
    auto* Hosting = new TTBControlItem(Form.get());
    Hosting->SetControl(Elsewhere);
    Bar->Items()->Add(Hosting);
    auto* Child = new TWinControl(Form.get());
    // Placed on the bar itself, not on the inner toolbar, so it is streamed as an ordinary child
    // and gets no control item.
    Child->SetParent(Bar);

    // Streamed: the items, the control that is not the bar's child, then the bar's children.
    std::vector<TComponent*> Streamed;
    // The form is passed as the root. Elsewhere has to be reported through its control item,
    // because the bar's own list of children does not contain it.
    Bar->GetChildren([&](TComponent* Component) { Streamed.push_back(Component); }, Form.get());
    const std::vector<TComponent*> Expected{Item, Hosting, Elsewhere, Child};
    EXPECT_EQ(Streamed, Expected);

    // Loading moves the control to the toolbar, which is the same step that wraps loose controls.
    // The existing item has to be recognised, or the count below would be 2.
    Bar->Loaded();
    EXPECT_EQ(Elsewhere->Parent(), Bar->Toolbar());
    EXPECT_EQ(ControlItemsOf(Bar->Items(), Elsewhere), 1);
}

}  // namespace
