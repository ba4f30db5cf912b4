// The skinned item unit's shared pieces: its start-up, the bitmap hint
// window, the hint background and the window routines of the bars.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "TestStyle.h"
#include "skins/Bars.h"
#include "skins/Item.h"

namespace {

// Relies on the unit's start-up having run before the tests. The glyph list must have its 8x8 size
// but hold no images yet.
TEST(SkItemUnit, StartUpMadeTheSharedObjectsAndCursors) {
    ASSERT_NE(SmallCaptionFont, nullptr);
    ASSERT_NE(SharedHintBitmap, nullptr);
    ASSERT_NE(SystemGlyphImageList, nullptr);
    EXPECT_EQ(SystemGlyphImageList->Width(), 8);
    EXPECT_EQ(SystemGlyphImageList->Height(), 8);
    EXPECT_EQ(SystemGlyphImageList->Count(), 0);

    // System cursors loaded with a null instance are shared, so equal handles mean the same
    // cursor. Cursors 101 and 102 must be neither null, nor the arrow, nor each other.
    EXPECT_EQ(Screen->Cursors(100), LoadCursorW(nullptr, IDC_HAND));
    const HCURSOR Arrow = LoadCursorW(nullptr, IDC_ARROW);
    for (TCursor Own : {101, 102}) {
        EXPECT_NE(Screen->Cursors(Own), nullptr) << Own;
        EXPECT_NE(Screen->Cursors(Own), Arrow) << Own;
    }
    EXPECT_NE(Screen->Cursors(101), Screen->Cursors(102));
}

// The count must be 1 on entry, held by the program's start-up. Init raises it to 2, the first
// Done lowers it to 1 and keeps the objects, and the second brings it to 0, which frees them and
// sets the pointers to null.
TEST(SkItemUnit, ShutDownFreesTheSharedObjectsOnlyAtTheLastCount) {
    SkItemUnitInit();
    SkItemUnitDone();
    EXPECT_NE(SharedHintBitmap, nullptr);
    SkItemUnitDone();  // the program's own start-up
    EXPECT_EQ(SmallCaptionFont, nullptr);
    EXPECT_EQ(SharedHintBitmap, nullptr);
    EXPECT_EQ(SystemGlyphImageList, nullptr);
    // Restores the count and the shared objects for the tests that run after this one and for the
    // program's own shut-down.
    SkItemUnitInit();
    EXPECT_NE(SharedHintBitmap, nullptr);
}

// ---- Bitmap hint ------------------------------------------------------------------

class BitmapHintTest : public testing::Test {
protected:
    void SetUp() override {
        Picture.SetSize(120, 20);
        Picture.Canvas()->Brush()->SetColor(clRed);
        Picture.Canvas()->FillRect(Rect(0, 0, 120, 20));
    }
    TRect WindowRect(TWinControl& Window) {
        TRect R;
        GetWindowRect(Window.Handle(), &R);
        return R;
    }

    // Declared before Hint, so the picture outlives the hint window that shows it.
    TBitmap Picture;
    TBitmapHint Hint{nullptr};
};

// Only the origin of the 10x10 rectangle is used. The 120x20 picture gives a window of 118x18, two
// pixels less each way: 300 + 118 = 418 and 200 + 18 = 218.
TEST_F(BitmapHintTest, TakesTheSizeOfItsBitmap) {
    Hint.ActivateHintData(Rect(300, 200, 310, 210), L"text", &Picture);
    EXPECT_TRUE(SameRect(WindowRect(Hint), Rect(300, 200, 418, 218)));
    EXPECT_TRUE(IsWindowVisible(Hint.Handle()));
    EXPECT_FALSE(Hint.Activating());
}

TEST_F(BitmapHintTest, ANewTextChangesNeitherSizeNorContent) {
    Hint.ActivateHintData(Rect(300, 200, 310, 210), L"text", &Picture);
    Hint.SetCaption(L"a much longer text than the bitmap holds");
    EXPECT_TRUE(SameRect(WindowRect(Hint), Rect(300, 200, 418, 218)));

    // A plain hint window does take the size of a new text.
    THintWindow Plain(nullptr);
    // The contrast that gives the test its meaning: the plain window starts from an 18-pixel-wide
    // rectangle and the same text makes it wider than 118, so the bitmap hint kept its size by its
    // own behaviour.
    Plain.ActivateHint(Rect(300, 200, 318, 218), L"x");
    Plain.SetCaption(L"a much longer text than the bitmap holds");
    EXPECT_GT(RectWidth(WindowRect(Plain)), 118);
}

// The picture is solid red, so the first and the last pixel are enough to show that it reaches
// both corners.
TEST_F(BitmapHintTest, PaintsItsBitmapAndNothingWithoutOne) {
    Hint.ActivateHintData(Rect(300, 200, 310, 210), L"text", &Picture);
    TBitmap Shown;
    PaintClient(Hint, Shown);
    EXPECT_EQ(PixelColor(Shown, 0, 0), clRed);
    EXPECT_EQ(PixelColor(Shown, Shown.Width() - 1, Shown.Height() - 1), clRed);

    // Activating again with null must drop the earlier picture. WM_PRINTCLIENT makes the window
    // paint into the given device context, so a single red pixel left over would show on the white
    // bitmap.
    Hint.ActivateHintData(Rect(300, 200, 340, 240), L"text", nullptr);
    auto Untouched = WhiteBitmap(38, 38);
    SendMessageW(Hint.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Untouched->Canvas()->Handle()), PRF_CLIENT);
    EXPECT_TRUE(NothingPainted(*Untouched));
}

// ---- Hint background ----------------------------------------------------------------

using HintBackgroundTest = StyledTest;

// The element is drawn 4 pixels larger on each side than the rectangle asked for: (2, 3, 22, 13)
// becomes (-2, -1, 26, 17). Its outer edge thus lies outside the requested area.
TEST_F(HintBackgroundTest, ThemedIsTheTooltipElementClippedToTheRectangle) {
    TControl Control(nullptr);
    auto Bitmap = WhiteBitmap(30, 20);
    PaintHintBackground(&Control, Bitmap->Canvas(), Rect(2, 3, 22, 13));
    ASSERT_EQ(Style.DrawnElements.size(), 1u);
    EXPECT_EQ(Style.DrawnElements[0].Details, tttStandardNormal);
    EXPECT_TRUE(SameRect(Style.DrawnElements[0].Bounds, Rect(-2, -1, 26, 17)));
}

// The colour comes from the brush the caller has set, not from a system hint colour. PaintedBounds
// has exclusive right and bottom sides, so it equals the rectangle exactly when the fill neither
// spills nor falls short.
TEST_F(HintBackgroundTest, ClassicFillsWithTheCanvasBrush) {
    Style.ThemesOn = false;
    TControl Control(nullptr);
    auto Bitmap = WhiteBitmap(30, 20);
    Bitmap->Canvas()->Brush()->SetColor(clBlue);
    PaintHintBackground(&Control, Bitmap->Canvas(), Rect(2, 3, 22, 13));
    EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), Rect(2, 3, 22, 13)));
    EXPECT_EQ(PixelColor(*Bitmap, 2, 3), clBlue);
}

// The first row has the first gradient colour and the last row, 39, the second.
TEST_F(HintBackgroundTest, AStyleGivesAVerticalGradientOfItsHintColours) {
    Style.Custom = true;
    TControl Control(nullptr);
    auto Bitmap = WhiteBitmap(10, 40);
    PaintHintBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 10, 40));
    EXPECT_TRUE(SameColor(PixelColor(*Bitmap, 5, 0), TTestStyle::ElementColor(thHintNormal, ecGradientColor1)));
    EXPECT_TRUE(SameColor(PixelColor(*Bitmap, 5, 39), TTestStyle::ElementColor(thHintNormal, ecGradientColor2)));

    // Without element colours the painter falls back to clInfoBk. That is a system colour index,
    // so it is turned into RGB before it is compared with a pixel.
    Style.HasElementColors = false;
    PaintHintBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 10, 40));
    EXPECT_EQ(PixelColor(*Bitmap, 5, 20), ColorToRGB(clInfoBk));
}

// ---- Window routines ------------------------------------------------------------------

// A shown form with one child control to focus.
class FormTest : public testing::Test {
protected:
    // The form is not shown here; tests that need it visible call Show, and others rely on it
    // being hidden. Child is declared after Form and so is destroyed first, while its parent still
    // exists.
    FormTest() {
        Form.SetBounds(50, 50, 200, 150);
        Child.SetParent(&Form);
        Child.SetBounds(10, 10, 50, 20);
        Child.SetTabStop(true);
    }

    TForm Form{nullptr};
    TCustomControl Child{nullptr};
};

TEST_F(FormTest, AControlCanTakeTheFocusOnlyOnAShownEnabledFormAndOnce) {
    // Creates the window without showing it, so the refusal that follows is due to the hidden form
    // and not to a missing handle.
    Form.HandleNeeded();
    EXPECT_FALSE(CanFocusControl(&Child));  // the form is hidden
    EXPECT_FALSE(CanFocusControl(nullptr));
    Form.Show();
    EXPECT_TRUE(CanFocusControl(&Child));
    Form.SetEnabled(false);
    EXPECT_FALSE(CanFocusControl(&Child));
    Form.SetEnabled(true);
    Child.SetFocus();
    if (!Child.Focused()) GTEST_SKIP() << "SetFocus did not reach the child (no foreground window here)";
    // A control that already has the focus cannot take it again, so the answer turns false once
    // SetFocus has worked.
    EXPECT_FALSE(CanFocusControl(&Child));
}

// The search for a parent starts above the control, so a form is not found as its own parent. A
// control that is not a child gives index -1, and a null control gives null.
TEST_F(FormTest, ControlsAreFoundByIndexAndParentClass) {
    EXPECT_EQ(IndexOfControl(&Form, &Child), 0);
    EXPECT_EQ(IndexOfControl(&Form, &Form), -1);
    EXPECT_EQ(FindParentOfClass<TCustomForm>(&Child), &Form);
    EXPECT_EQ(FindParentOfClass<TCustomForm>(&Form), nullptr);
    EXPECT_EQ(FindParentOfClass<TCustomForm>(nullptr), nullptr);
}

TEST_F(FormTest, PlacementGivesTheRestoredWidthAndHeight) {
    TRect Bounds;
    EXPECT_EQ(GetFormPlacement(&Form, Bounds), TWindowState::wsNormal);  // no window yet
    EXPECT_TRUE(SameRect(Bounds, Rect(0, 0, 0, 0)));

    Form.Show();
    // Maximised, the form covers far more than these bounds, yet the placement must return the
    // restored ones. Going back to normal with an empty rectangle must then change the state
    // alone.
    SetFormPlacement(&Form, TWindowState::wsMaximized, Rect(60, 70, 210, 120));
    EXPECT_EQ(GetFormPlacement(&Form, Bounds), TWindowState::wsMaximized);
    EXPECT_TRUE(SameRect(Bounds, Rect(60, 70, 210, 120)));
    SetFormPlacement(&Form, TWindowState::wsNormal, Rect(0, 0, 0, 0));  // empty bounds keep the restored position
    EXPECT_EQ(GetFormPlacement(&Form, Bounds), TWindowState::wsNormal);
    EXPECT_TRUE(SameRect(Bounds, Rect(60, 70, 210, 120)));
}

// Whether a taskbar exists depends on the machine, so both outcomes are accepted. The outputs
// start with values that are not zero, so that on failure the zeros must have been written by the
// call. ABE_BOTTOM is the highest of the four edge values.
TEST(WindowRoutines, TaskbarInfoIsAnEdgeAndARectangleOrFalseAndZeros) {
    UINT AutoHide = 7, Edge = 7;
    TRect R = Rect(1, 2, 3, 4);
    if (GetTaskbarInfo(AutoHide, Edge, R)) {
        ASSERT_NE(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr);
        EXPECT_LE(Edge, static_cast<UINT>(ABE_BOTTOM));
        EXPECT_EQ(AutoHide & ~static_cast<UINT>(ABS_AUTOHIDE | ABS_ALWAYSONTOP), 0u);
        return;
    }
    EXPECT_EQ(AutoHide, 0u);
    EXPECT_EQ(Edge, 0u);
    EXPECT_TRUE(SameRect(R, Rect(0, 0, 0, 0)));
}

// Children that resize with the container, and the skinned docks and
// toolbars, which paint their own backgrounds, are left alone.
TEST_F(FormTest, InvalidatingAContainerSkipsChildrenThatResizeWithItAndSkinnedBars) {
    TCustomControl Stretched(nullptr);
    Stretched.SetParent(&Form);
    Stretched.SetBounds(70, 10, 50, 20);
    // Anchored left and right, so its width follows the form's; this is what makes it one of the
    // skipped children.
    Stretched.SetAnchors({akLeft, akTop, akRight});
    TSkDock Dock(nullptr);
    Dock.SetParent(&Form);
    Dock.SetAlign(alNone);
    Dock.SetBounds(10, 40, 100, 30);
    TSkToolbar Toolbar(nullptr);
    Toolbar.SetParent(&Form);
    Toolbar.SetBounds(10, 80, 100, 30);
    Form.Show();
    // The condition is never true, so this just handles messages for 50 ms and lets the paints
    // caused by Show run.
    PumpUntil([] { return false; }, 50);
    TWinControl* Windows[] = {&Form, &Child, &Stretched, &Dock, &Toolbar};
    // Clears whatever is still waiting to be painted, so that an update region found below can
    // only come from InvalidateContainer.
    for (TWinControl* Window : Windows) ValidateRect(Window->Handle(), nullptr);

    // With false only the form itself is invalidated; with true, below, its children are too,
    // apart from the three exceptions.
    InvalidateContainer(&Form, false);
    EXPECT_TRUE(GetUpdateRect(Form.Handle(), nullptr, false));
    EXPECT_FALSE(GetUpdateRect(Child.Handle(), nullptr, false));

    InvalidateContainer(&Form, true);
    EXPECT_TRUE(GetUpdateRect(Child.Handle(), nullptr, false));
    EXPECT_FALSE(GetUpdateRect(Stretched.Handle(), nullptr, false));
    EXPECT_FALSE(GetUpdateRect(Dock.Handle(), nullptr, false));
    EXPECT_FALSE(GetUpdateRect(Toolbar.Handle(), nullptr, false));
}

}  // namespace
