// The painting half of the skin: which theme element each component and
// state uses, the text colours in every skin type, and the painters that
// draw elements, marks and frames.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "TestStyle.h"
#include "skins/Skins.h"

namespace {

// The current skin outlives a test, so changes to it must be undone. A test gets the categories it
// alters from Category, which notes them, and TearDown resets each one noted. A change made
// through CurrentSkin()->Options directly would stay for the tests that follow.
class SkinPaintingTest : public LookTest {
protected:
    void TearDown() override {
        for (auto& States : Touched) States->Reset();
        LookTest::TearDown();
    }
    // The category of the current skin, reset when the case ends.
    TSkSkinOptionCategory* Category(TSkSkinComponentsType Component, TSkSkinStatesType State) {
        TSkSkinOptionCategory* Result = CurrentSkin()->Options(Component, State);
        // Asking for the same category again notes it again, and it is then reset that many times.
        Touched.push_back(Result);
        return Result;
    }

    TControl Control{nullptr};

private:
    // The skin owns these categories; they are only pointed to here.
    std::vector<TSkSkinOptionCategory*> Touched;
};

// ---- Element choice -----------------------------------------------------------

TEST_F(SkinPaintingTest, EachComponentAndStateHasItsElement) {
    enum : uint8_t { E = 1, P = 2, H = 4, C = 8, F = 16, G = 32 };  // the flags of a case
    // The table fixes which flag wins. Pushed beats hot on the menu bar, pressed beats checked on
    // a toolbar button, mixed beats checked on a check box, and a selected tab ignores hot.
    // Without E a check box is disabled even if pressed, yet a header item still shows as pressed
    // and a popup item has a disabled hot form. A checked push button looks pressed, and a label
    // borrows the check box's element.
    const struct {
        TLook Look;
        TSkSkinComponentsType Component;
        uint8_t Flags;
        TThemedElementDetails Expected;
    } Cases[] = {
        {lkThemed, skncDock, E, trRebarDontCare},
        {lkStyled, skncDock, E, ttbToolBarDontCare},
        {lkThemed, skncPanel, 0, tbGroupBoxDisabled},
        {lkThemed, skncSeparator, E, ttbSeparatorNormal},
        {lkThemed, skncSeparator, 0, ttbSeparatorVertNormal},
        {lkThemed, skncToolbarGrip, E, trGripperVert},
        {lkThemed, skncWindowTitleBar, 0, twSmallCaptionInactive},
        {lkStyled, skncWindowTitleBar, E, twCaptionActive},
        {lkThemed, skncMenuBarItem, E | P | H, tmMenuBarItemPushed},
        {lkThemed, skncMenuBarItem, E | H, tmMenuBarItemHot},
        {lkThemed, skncMenuItem, E | H, tmPopupItemHot},
        {lkThemed, skncMenuItem, H, tmPopupItemDisabledHot},
        {lkThemed, skncMenuItem, 0, tmPopupItemDisabled},
        {lkThemed, skncToolbarItem, E | H | C, ttbButtonCheckedHot},
        {lkThemed, skncToolbarItem, E | P | C, ttbButtonPressed},
        {lkThemed, skncToolbarItem, E | C, ttbButtonChecked},
        {lkThemed, skncButton, E | C, tbPushButtonPressed},
        {lkThemed, skncButton, E | F, tbPushButtonDefaulted},
        {lkThemed, skncEditButton, E | H, tbPushButtonHot},
        {lkThemed, skncCheckBox, C | P, tbCheckBoxCheckedDisabled},
        {lkThemed, skncCheckBox, E | C | G | H, tbCheckBoxMixedHot},
        {lkThemed, skncCheckBox, E | P, tbCheckBoxUncheckedPressed},
        {lkThemed, skncEditFrame, E | H, tcBorderHot},
        {lkThemed, skncHeader, P, thHeaderItemPressed},
        {lkThemed, skncLabel, 0, tbCheckBoxUncheckedDisabled},
        {lkThemed, skncRadioButton, E | C | H, tbRadioButtonCheckedHot},
        {lkThemed, skncRadioButton, E | P, tbRadioButtonUncheckedPressed},
        {lkThemed, skncTab, E | C | H, ttTabItemSelected},
        {lkThemed, skncTab, E | C, ttTabItemSelected},
        {lkThemed, skncTab, E | H, ttTabItemHot},
    };
    for (const auto& Case : Cases) {
        Use(Case.Look);
        const uint8_t Fl = Case.Flags;
        TThemedElementDetails Details{};
        SCOPED_TRACE(testing::Message() << "component " << int(Case.Component) << ", flags " << int(Fl));
        // Each masked flag is zero or its own bit and becomes a bool argument; the false before
        // the last flag is the same for the whole table. A failed call ends the test, as Details
        // would then mean nothing.
        ASSERT_TRUE(CurrentSkin()->GetThemedElementDetails(&Control, Case.Component, Fl & E, Fl & P, Fl & H, Fl & C,
                                                           Fl & F, false, Fl & G, Details));
        EXPECT_EQ(Details, Case.Expected);
    }
}

TEST_F(SkinPaintingTest, ComponentsWithoutAnElementDrawNothing) {
    Use(lkThemed);
    // Starting from a real element shows that a call returning false leaves the caller's Details
    // untouched.
    TThemedElementDetails Details = tbGroupBoxNormal;
    for (TSkSkinComponentsType Component : {skncMenuBar, skncListItem, skncTrackBar, skncWindow}) {
        EXPECT_FALSE(CurrentSkin()->GetThemedElementDetails(&Control, Component, sknsNormal, Details));
        EXPECT_EQ(Details, tbGroupBoxNormal);
    }
    auto Bitmap = WhiteBitmap(4, 4);
    CurrentSkin()->PaintThemedElementBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 4, 4), skncListItem,
                                                sknsNormal, 96);
    EXPECT_TRUE(Style.DrawnElements.empty());
    // The same call with a component that has an element is recorded, so the empty list above was
    // not due to a style that records nothing.
    CurrentSkin()->PaintThemedElementBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 4, 4), skncMenuItem,
                                                sknsHotTrack, 96);
    ASSERT_EQ(Style.DrawnElements.size(), 1u);
    EXPECT_EQ(Style.DrawnElements[0].Details, tmPopupItemHot);
}

// ---- Text colours ---------------------------------------------------------------

TEST_F(SkinPaintingTest, TextColourFollowsTheLookAndTheComponent) {
    // The expected colour is the one the test style gives a certain element, so a match also shows
    // which element was asked.
    auto Themed = [](const TThemedElementDetails& D) { return TTestStyle::ElementColor(D); };
    // Not every themed colour comes from an element: disabled toolbar items, list items and popups
    // expect plain system colours. Under a skin a pushed label gives clNone, and a checked list
    // item clBtnText where the classic look has clHighlightText. Styled list items have fixed
    // colours, clRed when checked and clLime when normal.
    const struct {
        TLook Look;
        TSkSkinComponentsType Component;
        TSkSkinStatesType State;
        TColor Expected;
    } Cases[] = {
        {lkClassic, skncMenuItem, sknsHotTrack, clHighlightText},
        {lkClassic, skncMenuItem, sknsChecked, clMenuText},
        {lkClassic, skncMenuItem, sknsDisabled, clGrayText},
        {lkClassic, skncToolbarItem, sknsHotTrack, clMenuText},
        {lkClassic, skncWindowTitleBar, sknsDisabled, clInactiveCaptionText},
        {lkClassic, skncWindowTitleBar, sknsNormal, clCaptionText},
        {lkClassic, skncLabel, sknsNormal, clBtnText},
        {lkClassic, skncListItem, sknsChecked, clHighlightText},
        {lkThemed, skncMenuItem, sknsHotTrack, Themed(tmPopupItemHot)},
        {lkThemed, skncLabel, sknsDisabled, Themed(tbCheckBoxUncheckedDisabled)},
        {lkThemed, skncStatusBar, sknsNormal, Themed(tsPane)},
        {lkThemed, skncTabToolbar, sknsHotTrack, Themed(ttTabItemHot)},
        {lkThemed, skncToolbarItem, sknsDisabled, clGrayText},
        {lkThemed, skncListItem, sknsCheckedAndHotTrack, clHighlightText},
        {lkThemed, skncPopup, sknsNormal, clBtnText},
        {lkSkin, skncLabel, sknsPushed, clNone},
        {lkSkin, skncMenuItem, sknsHotTrack, clMenuText},
        {lkSkin, skncButton, sknsDisabled, clGrayText},
        {lkSkin, skncListItem, sknsChecked, clBtnText},
        {lkStyled, skncToolbarItem, sknsChecked, Themed(ttbButtonChecked)},
        {lkStyled, skncListItem, sknsChecked, clRed},
        {lkStyled, skncListItem, sknsNormal, clLime},
    };
    for (const auto& Case : Cases) {
        Use(Case.Look);
        SCOPED_TRACE(testing::Message() << "look " << Case.Look << ", component " << int(Case.Component)
                                        << ", state " << int(Case.State));
        EXPECT_EQ(CurrentSkin()->GetTextColor(&Control, Case.Component, Case.State), Case.Expected);
    }
}

TEST_F(SkinPaintingTest, ASkinsTableColourWinsAndBarsAskTheToolbarItem) {
    Use(lkSkin);
    Category(skncLabel, sknsDisabled)->SetTextColor(clRed);
    // Nothing is set for the status bar or the title bar, so the blue that both return below comes
    // from this category.
    Category(skncToolbarItem, sknsNormal)->SetTextColor(clBlue);
    EXPECT_EQ(CurrentSkin()->GetTextColor(&Control, skncLabel, sknsDisabled), clRed);
    EXPECT_EQ(CurrentSkin()->GetTextColor(&Control, skncStatusBar, sknsNormal), clBlue);
    EXPECT_EQ(CurrentSkin()->GetTextColor(&Control, skncWindowTitleBar, sknsNormal), clBlue);
    // A state the bar does not tell apart has no colour at all.
    EXPECT_EQ(CurrentSkin()->GetTextColor(&Control, skncStatusBar, sknsHotTrack), clNone);
}

TEST_F(SkinPaintingTest, AThemeWithoutATextColourLeavesThePlainOne) {
    Use(lkThemed);
    // The theme still has its elements but no text colour for them. The disabled label then turns
    // grey, and the menu item gets clBtnText, not the clMenuText of the classic look.
    Style.HasElementColors = false;
    EXPECT_EQ(CurrentSkin()->GetTextColor(&Control, skncLabel, sknsDisabled), clGrayText);
    EXPECT_EQ(CurrentSkin()->GetTextColor(&Control, skncMenuItem, sknsNormal), clBtnText);
}

// ---- Painters -----------------------------------------------------------------

TEST_F(SkinPaintingTest, SkinBackgroundPaintsTheBodyInsideTheBorders) {
    Use(lkSkin);
    TSkSkinOptionCategory* Panel = Category(skncPanel, sknsNormal);
    Panel->Body()->Fill(0, clRed, clNone, clNone, clNone);
    auto Bitmap = WhiteBitmap(10, 10);
    CurrentSkin()->PaintBackground(Bitmap->Canvas(), Rect(0, 0, 10, 10), skncPanel, sknsNormal, true, true, false, {});
    EXPECT_EQ(PixelColor(*Bitmap, 0, 0), clRed);  // no borders: the body fills it all

    // The outer and the inner ring are one pixel each, so columns 0 and 1 turn blue and the red
    // body begins at column 2.
    Panel->Borders()->Fill(0, clBlue, clBlue, clBlue, clBlue);
    CurrentSkin()->PaintBackground(Bitmap->Canvas(), Rect(0, 0, 10, 10), skncPanel, sknsNormal, false, true, false,
                                   {});
    EXPECT_EQ(PixelColor(*Bitmap, 0, 5), clBlue);
    EXPECT_EQ(PixelColor(*Bitmap, 1, 5), clBlue);
    EXPECT_EQ(PixelColor(*Bitmap, 2, 5), clRed);
}

TEST_F(SkinPaintingTest, WindowFrameDrawsOneRingPerPixelInTheBorderColours) {
    Use(lkSkin);
    Category(skncWindow, sknsNormal)->Borders()->Fill(0, clRed, clLime, clBlue, clNavy);
    auto Bitmap = WhiteBitmap(20, 20);
    // The frame is 6 pixels wide but has four colours, so rings 4 and 5 repeat the last one.
    // Column 6 is inside the frame and stays white. The canvas brush must come back as it was.
    CurrentSkin()->PaintWindowFrame(Bitmap->Canvas(), Rect(0, 0, 20, 20), false, false, 6);
    const TColor Expected[] = {clRed, clLime, clBlue, clNavy, clNavy, clNavy, clWhite};
    for (int I = 0; I < 7; ++I) EXPECT_EQ(PixelColor(*Bitmap, I, 10), Expected[I]) << "ring " << I;
    EXPECT_EQ(Bitmap->Canvas()->Brush()->Color(), clWhite);
}

TEST_F(SkinPaintingTest, MenuMarksAreThemedElementsCentredInTheirOwnSize) {
    Use(lkThemed);
    auto Bitmap = WhiteBitmap(40, 40);
    // The mark keeps its own 15 x 15 size instead of filling the rectangle: (40 - 15) / 2 = 12 and
    // (20 - 15) / 2 = 2 give its left and top. Each mark draws a single element, hence two records
    // in all.
    CurrentSkin()->PaintMenuCheckMark(&Control, Bitmap->Canvas(), Rect(0, 0, 40, 20), true, false, sknsDisabled, 96);
    CurrentSkin()->PaintMenuRadioMark(&Control, Bitmap->Canvas(), Rect(0, 0, 40, 20), true, sknsNormal, 96);
    ASSERT_EQ(Style.DrawnElements.size(), 2u);
    EXPECT_EQ(Style.DrawnElements[0].Details, tmPopupCheckDisabled);
    EXPECT_TRUE(SameRect(Style.DrawnElements[0].Bounds, Rect(12, 2, 27, 17)));
    EXPECT_EQ(Style.DrawnElements[1].Details, tmPopupBulletNormal);
}

TEST_F(SkinPaintingTest, ClassicMenuMarksAreGlyphsInTheMenuTextColour) {
    Use(lkClassic);
    auto Bitmap = WhiteBitmap(16, 16);
    // The style must not be asked here. The dot covers the middle of the square, so (8, 8) shows
    // its colour.
    CurrentSkin()->PaintMenuRadioMark(&Control, Bitmap->Canvas(), Rect(0, 0, 16, 16), true, sknsNormal, 96);
    EXPECT_TRUE(Style.DrawnElements.empty());
    EXPECT_EQ(PixelColor(*Bitmap, 8, 8), ColorToRGB(clMenuText));
}

TEST_F(SkinPaintingTest, RadioButtonUnderASkinIsADiscWithItsMark) {
    Use(lkSkin);
    Category(skncRadioButton, sknsChecked)->Body()->Fill(0, clYellow, clNone, clNone, clNone);
    // Only the first border colour is needed, as the disc has a single outline.
    Category(skncRadioButton, sknsChecked)->Borders()->Fill(0, clBlue, clNone, clNone, clNone);
    Category(skncRadioButton, sknsChecked)->SetTextColor(clRed);
    auto Bitmap = WhiteBitmap(21, 21);
    // The disc is 13 pixels across, so it starts at (21 - 13) / 2 = 4 and ends before 17. The
    // point (4, 4) is the corner of that box and lies outside the circle.
    PaintRadioButton(&Control, Bitmap->Canvas(), Rect(0, 0, 21, 21), true, true, false, false, 96);
    EXPECT_EQ(PixelColor(*Bitmap, 10, 10), clRed);     // the mark in the middle
    EXPECT_EQ(PixelColor(*Bitmap, 10, 6), clYellow);   // the body around it
    EXPECT_EQ(PixelColor(*Bitmap, 4, 10), clBlue);     // the outline, 13 pixels across
    EXPECT_EQ(PixelColor(*Bitmap, 4, 4), clWhite);     // the body stays inside the circle
    EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), Rect(4, 4, 17, 17)));
}

TEST_F(SkinPaintingTest, ThemedRadioButtonIsTheElementOfItsState) {
    Use(lkThemed);
    auto Bitmap = WhiteBitmap(13, 13);
    // The first flag is false, which makes the button disabled, and that decides the element
    // although the third flag is set as well.
    PaintRadioButton(&Control, Bitmap->Canvas(), Rect(0, 0, 13, 13), false, true, true, false, 96);
    ASSERT_EQ(Style.DrawnElements.size(), 1u);
    EXPECT_EQ(Style.DrawnElements[0].Details, tbRadioButtonCheckedDisabled);
}

}  // namespace
