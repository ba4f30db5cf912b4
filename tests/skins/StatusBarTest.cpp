// The skinned status bar: where its size grip shows, presses on the grip
// that size the form it is on now, its fixed height and its separators.
#include <gtest/gtest.h>

#include <functional>

#include "Pixels.h"
#include "SysCommandRecorder.h"
#include "TestStyle.h"
#include "skins/Bars.h"
#include "skins/DefaultSkins.h"
#include "tests/support/Gui.h"

namespace {

std::unique_ptr<TForm> ShownForm(TFormBorderStyle Style) {
    // Made without an owner, so the returned pointer alone decides when the form goes, and with it
    // a bar that PlaceBar put on it.
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBorderStyle(Style);
    Form->SetBounds(50, 50, 300, 200);
    Form->Show();
    return Form;
}

// Each test starts in the classic look, shows a form and calls PlaceBar; the other helpers work on
// the bar placed last. A test that needs another look switches it while the bar is up.
class StatusBarTest : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        Use(lkClassic);
    }
    // A bar owned by nobody, so that it goes with the form it is on last.
    TSkStatusBar* PlaceBar(TForm* Form) {
        // Replaces the pointer without deleting the earlier bar, which goes with its form. A test
        // that places bars in a loop must not use Bar between the end of one form and the next
        // call.
        Bar = new TSkStatusBar(nullptr);
        Bar->SetParent(Form);
        Bar->HandleNeeded();
        return Bar;
    }

    // Asked afresh each time, as the answer follows the form's border, its window state and the
    // parent the bar has at that moment.
    TRect Grip() { return Bar->Toolbar()->GetGripRect(); }
    bool GripShown() {
        const TRect G = Grip();
        return !IsRectEmpty(&G);
    }

    // A left (or right) press at the grip's centre; the commands the form got.
    std::vector<WPARAM> PressGrip(TCustomForm* Form, UINT Down = WM_LBUTTONDOWN) {
        // Takes the form's window procedure for this press only. Form must be the one expected to
        // get the command, and the commands are copied out before the recorder's destructor puts
        // the old procedure back.
        TSysCommandRecorder Recorder(Form);
        const TRect G = Grip();
        const TPoint P{(G.left + G.right) / 2, (G.top + G.bottom) / 2};
        SendMessageW(Bar->Toolbar()->Handle(), Down, Down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON,
                     MAKELPARAM(P.x, P.y));
        // In the Windows headers each button's release message is its press message plus one, so
        // this matches Down for either button. The release leaves no press pending for the next
        // call.
        SendMessageW(Bar->Toolbar()->Handle(), Down + 1, 0, MAKELPARAM(P.x, P.y));
        return Recorder.Commands;
    }

    TSkStatusBar* Bar = nullptr;
};

TEST_F(StatusBarTest, TheGripShowsOnlyWhereTheFormCanBeSized) {
    // The grip is a square with the width of a vertical scroll bar at 96 dpi, so M serves for both
    // of its sides.
    const int M = GetSystemMetricsForDpi(SM_CXVSCROLL, 96);
    // Every row after the first changes one thing about the normal case, so a failure points at
    // the condition that hides the grip.
    const struct {
        const char* Name;
        TFormBorderStyle Style;
        bool Maximized;
        bool SizeGrip;
        bool Shown;
    } Cases[] = {
        {"normal", bsSizeable, false, true, true},
        {"maximized", bsSizeable, true, true, false},
        {"fixed border", bsSingle, false, true, false},
        {"grip off", bsSizeable, false, false, false},
    };
    for (const auto& Case : Cases) {
        auto Form = ShownForm(Case.Style);
        PlaceBar(Form.get());
        Bar->SetSizeGrip(Case.SizeGrip);
        if (Case.Maximized) {
            Form->SetWindowState(TWindowState::wsMaximized);
            // The window need not be maximized when the setter returns, so messages are pumped
            // until it is; the grip may be read only after that.
            ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) != FALSE; })) << Case.Name;
        }
        const TRect G = Grip();
        if (Case.Shown) {
            const TRect Dock = Bar->Toolbar()->CurrentDock()->ClientRect();
            EXPECT_TRUE(SameRect(G, TRect{Dock.right - M, Dock.bottom - M, Dock.right, Dock.bottom})) << Case.Name;
            // The space the toolbar keeps free follows the grip: M pixels while it shows, 4 when
            // it does not.
            EXPECT_EQ(Bar->Toolbar()->NonClientExtent(), M) << Case.Name;
        } else {
            EXPECT_TRUE(IsRectEmpty(&G)) << Case.Name;
            EXPECT_EQ(Bar->Toolbar()->NonClientExtent(), 4) << Case.Name;
        }
    }
}

TEST_F(StatusBarTest, ALeftPressOnTheGripSizesTheFormFromItsBottomRightCorner) {
    auto Form = ShownForm(bsSizeable);
    PlaceBar(Form.get());
    ASSERT_TRUE(GripShown());
    // The title bar's sizing table pairs 0xF008 with the bottom right corner. The vector must hold
    // that command alone, so a press that sent it twice would fail.
    EXPECT_EQ(PressGrip(Form.get()), std::vector<WPARAM>{0xF008});
    EXPECT_TRUE(PressGrip(Form.get(), WM_RBUTTONDOWN).empty());
}

TEST_F(StatusBarTest, TheGripSizesTheFormTheBarIsOnNow) {
    auto First = ShownForm(bsSizeable);
    auto Second = ShownForm(bsSizeable);
    PlaceBar(First.get());
    ASSERT_TRUE(GripShown());
    Bar->SetParent(Second.get());
    {
        // The inner block matters: this recorder must be gone before First is, because its
        // destructor puts the old procedure back on that form.
        TSysCommandRecorder FirstRecorder(First.get());
        EXPECT_EQ(PressGrip(Second.get()), std::vector<WPARAM>{0xF008});
        EXPECT_TRUE(FirstRecorder.Commands.empty());
    }
    // The first form's end leaves the bar with the second.
    First.reset();
    // The bar was a child of First once. With no owner and Second as its parent, it must outlive
    // First and keep sending its command to Second.
    EXPECT_EQ(PressGrip(Second.get()), std::vector<WPARAM>{0xF008});
    // A fixed border on the new form hides the grip.
    Second->SetBorderStyle(bsSingle);
    EXPECT_FALSE(GripShown());
}

TEST_F(StatusBarTest, TheBarKeepsTheHeightOfItsDock) {
    auto Form = ShownForm(bsSizeable);
    PlaceBar(Form.get());
    const int DockHeight = Bar->Toolbar()->CurrentDock()->Height();
    EXPECT_EQ(Bar->Height(), DockHeight);
    EXPECT_EQ(Bar->Align(), alBottom);
    // Refused both when asked and when set: CanResize turns down a height other than the dock's,
    // and SetHeight leaves the height as it was.
    EXPECT_FALSE(Bar->CanResize(100, DockHeight + 10));
    Bar->SetHeight(DockHeight + 10);
    EXPECT_EQ(Bar->Height(), DockHeight);
    EXPECT_FALSE(Bar->ControlStyle().Contains(csAcceptsControls));
}

TEST_F(StatusBarTest, SeparatorLinesAreDrawnInTheClassicLookButNotForBlankSeparators) {
    auto Form = ShownForm(bsSizeable);
    PlaceBar(Form.get());
    TSkSeparatorItem* Separators[2];
    // The reference lets the loop fill the array. With the item added below, the bar holds item,
    // separator, item, separator, item, so both separators have a neighbour on each side.
    for (auto*& Separator : Separators) {
        auto* Item = new TSkItem(nullptr);
        Item->SetCaption(L"Status");
        Bar->Items()->Add(Item);
        Separator = new TSkSeparatorItem(nullptr);
        Bar->Items()->Add(Separator);
    }
    // A separator that ends the bar is not shown.
    Bar->Items()->Add(new TSkItem(nullptr));
    Separators[1]->SetBlank(true);
    TSkToolbarView* View = Bar->Toolbar()->View();
    auto Bounds = [&](TTBCustomItem* Item) {
        TTBItemViewer* Viewer = View->Find(Item);
        // An item without a viewer gives an empty rectangle, which the wait below takes as not
        // laid out yet.
        return Viewer ? Viewer->BoundsRect() : TRect{};
    };
    ASSERT_TRUE(PumpUntil([&] {
        const TRect A = Bounds(Separators[0]), B = Bounds(Separators[1]);
        return !IsRectEmpty(&A) && !IsRectEmpty(&B);
    }));
    // The line pair's left column for a separator, as the bar lays it out.
    auto LineLeft = [&](TTBCustomItem* Item) {
        const TRect R = Bounds(Item);
        return (R.left + R.right) / 2;
    };
    const int H = 20;
    for (const TLook Look : {lkClassic, lkThemed}) {
        Use(Look);
        EXPECT_EQ(Bar->Toolbar()->NeedsSeparatorRepaint(), Look == lkClassic);
        // Starts from a known colour on every pixel, so a column the bar leaves alone can be told
        // from one it paints.
        auto Bitmap = FilledBitmap(Bar->Width(), H, Paper);
        Bar->PaintStatusSeparators(Bitmap->Canvas(), Rect(0, 0, Bar->Width(), H));
        // Worked out again in each round, as a change of look may move the items.
        const int X = LineLeft(Separators[0]);
        if (Look == lkClassic) {
            EXPECT_EQ(PixelColor(*Bitmap, X, H / 2), ColorToRGB(clWindow));
            EXPECT_EQ(PixelColor(*Bitmap, X + 1, H / 2), ColorToRGB(clBtnFace));
            EXPECT_EQ(PixelColor(*Bitmap, X + 3, H / 2), ColorToRGB(clBtnShadow));
        } else {
            // The themed pair is two single lines at X and X + 3 with the background between them.
            // NeedsSeparatorRepaint is false in this look, but a direct call to
            // PaintStatusSeparators draws them all the same.
            EXPECT_EQ(PixelColor(*Bitmap, X, H / 2), ColorToRGB(clWindow));
            EXPECT_EQ(PixelColor(*Bitmap, X + 1, H / 2), ColorToRGB(Paper));
            EXPECT_EQ(PixelColor(*Bitmap, X + 3, H / 2), ColorToRGB(clWindow));
        }
        // Covers the columns X to X + 3 where the lines would be, and three more on either side,
        // so a blank separator cannot pass by drawing slightly off.
        for (int Dx = -3; Dx <= 6; ++Dx)
            EXPECT_EQ(PixelColor(*Bitmap, LineLeft(Separators[1]) + Dx, H / 2), ColorToRGB(Paper)) << Dx;
    }
}

// Where the bar draws the separator lines itself (the classic look, Office
// XP), the separator's viewer draws none, so that each line is drawn once;
// under other skins, and on other toolbars, the viewer draws it.
TEST_F(StatusBarTest, TheSeparatorViewerLeavesTheLinesToABarThatDrawsThem) {
    auto Form = ShownForm(bsSizeable);
    PlaceBar(Form.get());
    // The separator needs an item on both sides, as one at the end of the bar is not shown. The
    // plain toolbar is filled the same way.
    Bar->Items()->Add(new TSkItem(nullptr));
    auto* Separator = new TSkSeparatorItem(nullptr);
    Bar->Items()->Add(Separator);
    Bar->Items()->Add(new TSkItem(nullptr));
    auto* Toolbar = new TSkToolbar(Form.get());
    auto* Plain = new TSkSeparatorItem(nullptr);
    Toolbar->Items()->Add(new TSkItem(nullptr));
    Toolbar->Items()->Add(Plain);
    Toolbar->Items()->Add(new TSkItem(nullptr));
    Toolbar->SetParent(Form.get());
    // Lets one viewer paint on its own small bitmap, apart from what the bar draws, and tells
    // whether a pixel changed. An item without a viewer counts as painting nothing.
    auto Paints = [](TTBView* View, TTBCustomItem* Item) {
        TTBItemViewer* Viewer = View->Find(Item);
        if (!Viewer) return false;
        auto Bitmap = FilledBitmap(6, 20, Paper);
        Viewer->PaintItem(Bitmap->Canvas(), Rect(0, 0, 6, 20), false, false, false);
        const TRect Painted = PaintedBounds(*Bitmap, [](TColor C) { return C != ColorToRGB(Paper); });
        return !IsRectEmpty(&Painted);
    };
    const struct {
        const char* Name;
        // Held as a function so that the look changes in its own round and not while the table is
        // built. The themes switched off by the first row stay off for the other two, since
        // UseSkinOf changes only the current skin.
        std::function<void()> Look;
        bool BarDraws;
    } Cases[] = {
        {"classic", [&] { Use(lkClassic); }, true},
        {"Office XP", [&] { UseSkinOf<TSkOfficeXPSkin>(); }, true},
        {"Office 2003", [&] { UseSkinOf<TSkOffice2003Skin>(); }, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Case.Look();
        ASSERT_EQ(Bar->Toolbar()->NeedsSeparatorRepaint(), Case.BarDraws);
        EXPECT_EQ(Paints(Bar->Toolbar()->View(), Separator), !Case.BarDraws);
        // The control for each round: the separator on the other toolbar must be painted by its
        // viewer under every skin, also where the status bar draws its own.
        EXPECT_TRUE(Paints(Toolbar->View(), Plain));
    }
}

}  // namespace
