// The skinned tool window (its sizes, limits, rescaling and stored client
// size) and the form floating skinned bars live in (closing on Alt+F4, the
// close button's hover and the classic look left to the framework).
#include <gtest/gtest.h>

#include "Pixels.h"
#include "PositionData.h"
#include "TestStyle.h"
#include "frame/Forms.h"
#include "skins/Bars.h"

namespace {

class SkinToolWindowTest : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        Use(lkClassic);
        // Without a border the form's client area is as wide as the form, so docks inside it get
        // the full width set here.
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 300, 200);
        // Creates the window handle without showing the form.
        Form->HandleNeeded();
    }
    // The form is passed as owner as well as parent, and the tests keep the bare pointer without
    // deleting it.
    TSkDock* AddDock(TTBDockPosition Position) {
        auto* Dock = new TSkDock(Form.get());
        Dock->SetPosition(Position);
        Dock->SetParent(Form.get());
        return Dock;
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
};

// A new window already sits at its minimum client size, so the limits and the size agree from the
// start.
TEST_F(SkinToolWindowTest, ANewWindowIs32Square) {
    TSkCustomToolWindow Window(nullptr);
    EXPECT_EQ(Window.Width(), 32);
    EXPECT_EQ(Window.Height(), 32);
    EXPECT_EQ(Window.MinClientWidth(), 32);
    EXPECT_EQ(Window.MinClientHeight(), 32);
    EXPECT_EQ(Window.BarSize().cx, 32);
    EXPECT_EQ(Window.Color(), clNone);
}

// From 96 to 192 the factor is 2: the minimum goes from 32 to 64 and the maximum from 100 to 200,
// while an unset maximum of 0 stays 0. The chosen 50 by 40 is kept although it now lies below the
// minimum, so rescaling does not apply the limits to it.
TEST_F(SkinToolWindowTest, RescalingScalesTheLimitsButNotTheChosenSize) {
    TSkCustomToolWindow Window(nullptr);
    Window.SetMaxClientWidth(100);
    Window.SetBounds(0, 0, 50, 40);
    Window.ScaleForPPI(192);
    EXPECT_EQ(Window.MinClientWidth(), 64);
    EXPECT_EQ(Window.MinClientHeight(), 64);
    EXPECT_EQ(Window.MaxClientWidth(), 200);
    EXPECT_EQ(Window.MaxClientHeight(), 0);
    EXPECT_EQ(Window.BarSize().cx, 50);
    EXPECT_EQ(Window.BarSize().cy, 40);
}

// Stretching replaces just the size along the dock by the minimum of 32: the width on a top dock,
// the height on a left one. The size across the dock stays as chosen.
TEST_F(SkinToolWindowTest, AStretchedWindowTakesOnlyItsMinimumAlongTheDock) {
    auto* Window = new TSkCustomToolWindow(Form.get());
    Window->SetBounds(0, 0, 50, 40);
    const struct {
        TTBDockPosition Position;
        bool Stretch;
        int32_t Width, Height;
    } Cases[] = {{dpTop, false, 50, 40}, {dpTop, true, 32, 40}, {dpLeft, true, 50, 32}, {dpRight, false, 50, 40}};
    for (const auto& Case : Cases) {
        Window->SetStretch(Case.Stretch);
        // The window is only asked what size it would take and is not docked, so one window can
        // serve all the cases.
        const TPoint Size = Window->BarSizeForDock(AddDock(Case.Position));
        EXPECT_EQ(Size.x, Case.Width) << Case.Position << Case.Stretch;
        EXPECT_EQ(Size.y, Case.Height) << Case.Position << Case.Stretch;
    }
    EXPECT_EQ(Window->BarSizeForDock(nullptr).x, 50) << "floating: the chosen size";
}

// A size saved at 192 is scaled to the current 96, so 120 by 100 becomes 60 by 50. A stored DPI of
// 0 or below counts as 96, which keeps it from being used as a divisor. The results are then held
// between the minimum of 32 and the maximum of 200, and a missing key leaves the current 40.
TEST_F(SkinToolWindowTest, StoredClientSizesAreScaledAndKeptInsideTheLimits) {
    const struct {
        const char* Name;
        bool Resizable;
        std::map<String, int32_t> Values;
        int32_t Width, Height;
    } Cases[] = {
        {"as stored", true, {{L"ClientWidth", 60}, {L"ClientHeight", 50}}, 60, 50},
        {"saved at 192", true, {{L"DPI", 192}, {L"ClientWidth", 120}, {L"ClientHeight", 100}}, 60, 50},
        {"DPI 0 reads as 96", true, {{L"DPI", 0}, {L"ClientWidth", 60}}, 60, 40},
        {"DPI -96 reads as 96", true, {{L"DPI", -96}, {L"ClientWidth", 60}}, 60, 40},
        {"negative width", true, {{L"ClientWidth", -5}}, 32, 40},
        {"huge width", true, {{L"ClientWidth", 100000}}, 200, 40},
        {"not resizable", false, {{L"ClientWidth", 60}, {L"ClientHeight", 50}}, 50, 40},
    };
    for (const auto& Case : Cases) {
        TSkCustomToolWindow Window(nullptr);
        Window.SetMaxClientWidth(200);
        Window.SetBounds(0, 0, 50, 40);
        // A window that cannot be resized ignores the stored size altogether and stays at 50 by
        // 40.
        Window.SetResizable(Case.Resizable);
        Window.ReadPositionData(StoredLayout(Case.Values));
        EXPECT_EQ(Window.Width(), Case.Width) << Case.Name;
        EXPECT_EQ(Window.Height(), Case.Height) << Case.Name;
    }
}

// The PPI is stored beside the size because a reader needs it to scale the numbers, as the cases
// above do with their DPI key.
TEST_F(SkinToolWindowTest, TheClientSizeIsWrittenWithThePPI) {
    auto* Window = new TSkCustomToolWindow(Form.get());
    Window->SetParent(Form.get());
    Window->SetBounds(0, 0, 70, 45);
    std::map<String, int32_t> Written;
    Window->WritePositionData(LayoutWriter(Written));
    EXPECT_EQ(Written[L"ClientWidth"], Window->ClientWidth());
    EXPECT_EQ(Written[L"ClientHeight"], Window->ClientHeight());
    EXPECT_EQ(Written[L"DPI"], Window->CurrentPPI());
}

// ---- Floating form -------------------------------------------------------------------------

class FloatingParentTest : public SkinToolWindowTest {
protected:
    void SetUp() override {
        SkinToolWindowTest::SetUp();
        // The owning form is visible before the tool window floats, so the tests can tell hiding
        // the tool window from hiding its owner.
        Form->Show();
        Window = new TSkCustomToolWindow(Form.get());
        Window->SetCaption(L"Tools");
        Window->SetParent(Form.get());
        Window->SetFloating(true);
        // The form that holds the floating window must be the skinned class. A failed assertion in
        // SetUp keeps the test body from running, so the tests can use Parent without checking it.
        Parent = dynamic_cast<TSkFloatingWindowParent*>(Window->FloatParent());
        ASSERT_TRUE(Parent);
        Parent->HandleNeeded();
    }
    TSkCustomToolWindow* Window = nullptr;
    TSkFloatingWindowParent* Parent = nullptr;
};

TEST_F(FloatingParentTest, TheFloatingFormSnapsToTheScreensEdges) {
    EXPECT_TRUE(Parent->ScreenSnap());
    EXPECT_FALSE(TForm(nullptr).ScreenSnap()) << "a plain form does not";
}

TEST_F(FloatingParentTest, AltF4ClosesTheFloatingWindowWhenAsked) {
    ASSERT_TRUE(Window->Visible());
    Parent->SetCloseOnAltF4(true);
    // Alt+F4 reaches a window as WM_CLOSE, so the message is sent directly. SendMessage returns
    // after it has been handled, and the result can be checked at once.
    SendMessageW(Parent->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(Window->Visible());
    EXPECT_TRUE(Form->Visible()) << "the owning form stays";
}

TEST_F(FloatingParentTest, TheCloseButtonsHoverFollowsTheMouse) {
    Use(lkSkin);
    // For non-client mouse messages the hit-test code travels in the first parameter, so no real
    // mouse position is needed.
    SendMessageW(Parent->Handle(), WM_NCMOUSEMOVE, HTDockCloseButton, 0);
    EXPECT_TRUE(Parent->CloseButtonHover());
    // A second move over the button must keep the hover and not toggle it.
    SendMessageW(Parent->Handle(), WM_NCMOUSEMOVE, HTDockCloseButton, 0);
    EXPECT_TRUE(Parent->CloseButtonHover());
    SendMessageW(Parent->Handle(), WM_NCMOUSEMOVE, HTCAPTION, 0);
    EXPECT_FALSE(Parent->CloseButtonHover());
    SendMessageW(Parent->Handle(), WM_NCMOUSEMOVE, HTDockCloseButton, 0);
    // The pointer can leave the window straight from the button, with no move over another part in
    // between, so leaving has to clear the hover by itself.
    SendMessageW(Parent->Handle(), WM_NCMOUSELEAVE, 0, 0);
    EXPECT_FALSE(Parent->CloseButtonHover());
}

TEST_F(FloatingParentTest, TheSkinnedFramePaintsTheCaptionItself) {
    Use(lkSkin);
    // Both gradient colours are the same, so the title bar is plain blue and any point inside it
    // can be sampled.
    CurrentSkin()->Options(skncWindowTitleBar)->Body()->Fill(0, clBlue, clBlue, clNone, clNone);
    TBitmap Bitmap(RectWidth(Parent->BoundsRect()), RectHeight(Parent->BoundsRect()));
    // Draws only the frame into the bitmap, which is as large as the whole window because the
    // caption lies outside the client area.
    SendMessageW(Parent->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(Bitmap.Canvas()->Handle()), PRF_NONCLIENT);
    TPoint TopLeft, Border;
    Window->GetFloatingNCArea(TopLeft, Border);
    // The caption bar, between the borders, in the skin's title colour.
    EXPECT_EQ(PixelColor(Bitmap, Border.x + 1, Border.y + 1), clBlue);
    // The title is cleared on showing, so the form, already visible, has to be hidden first.
    Parent->SetVisible(false);
    Parent->SetVisible(true);
    EXPECT_TRUE(Parent->Caption().empty()) << "showing clears the form's own title";
    // The skin is shared, so the blue title bar is taken back here.
    CurrentSkin()->Options(skncWindowTitleBar)->Reset();
}

}  // namespace
