// The skinned status bar: where its size grip shows, presses on the grip
// that size the form it is on now, its fixed height and its separators.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "SysCommandRecorder.h"
#include "TestStyle.h"
#include "skins/Bars.h"
#include "tests/support/Gui.h"

namespace {

std::unique_ptr<TForm> ShownForm(TFormBorderStyle Style) {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBorderStyle(Style);
    Form->SetBounds(50, 50, 300, 200);
    Form->Show();
    return Form;
}

class StatusBarTest : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        Use(lkClassic);
    }
    // A bar owned by nobody, so that it goes with the form it is on last.
    TSkStatusBar* PlaceBar(TForm* Form) {
        Bar = new TSkStatusBar(nullptr);
        Bar->SetParent(Form);
        Bar->HandleNeeded();
        return Bar;
    }

    TRect Grip() { return Bar->Toolbar()->GetGripRect(); }
    bool GripShown() {
        const TRect G = Grip();
        return !IsRectEmpty(&G);
    }

    // A left (or right) press at the grip's centre; the commands the form got.
    std::vector<WPARAM> PressGrip(TCustomForm* Form, UINT Down = WM_LBUTTONDOWN) {
        TSysCommandRecorder Recorder(Form);
        const TRect G = Grip();
        const TPoint P{(G.left + G.right) / 2, (G.top + G.bottom) / 2};
        SendMessageW(Bar->Toolbar()->Handle(), Down, Down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON,
                     MAKELPARAM(P.x, P.y));
        SendMessageW(Bar->Toolbar()->Handle(), Down + 1, 0, MAKELPARAM(P.x, P.y));
        return Recorder.Commands;
    }

    TSkStatusBar* Bar = nullptr;
};

TEST_F(StatusBarTest, TheGripShowsOnlyWhereTheFormCanBeSized) {
    const int M = GetSystemMetricsForDpi(SM_CXVSCROLL, 96);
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
            ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) != FALSE; })) << Case.Name;
        }
        const TRect G = Grip();
        if (Case.Shown) {
            const TRect Dock = Bar->Toolbar()->CurrentDock()->ClientRect();
            EXPECT_TRUE(SameRect(G, TRect{Dock.right - M, Dock.bottom - M, Dock.right, Dock.bottom})) << Case.Name;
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
        TSysCommandRecorder FirstRecorder(First.get());
        EXPECT_EQ(PressGrip(Second.get()), std::vector<WPARAM>{0xF008});
        EXPECT_TRUE(FirstRecorder.Commands.empty());
    }
    // The first form's end leaves the bar with the second.
    First.reset();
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
    EXPECT_FALSE(Bar->CanResize(100, DockHeight + 10));
    Bar->SetHeight(DockHeight + 10);
    EXPECT_EQ(Bar->Height(), DockHeight);
    EXPECT_FALSE(Bar->ControlStyle().Contains(csAcceptsControls));
}

}  // namespace
