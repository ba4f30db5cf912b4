// The skin model: the state rule, the colour tables and the menu margins.
#include <gtest/gtest.h>

#include "TestStyle.h"
#include "skins/Skins.h"

namespace {

// The flags are tried in a fixed order: disabled, pushed, then hot and checked together, then each
// of those alone. A disabled control stays sknsDisabled with the other three flags set, and a
// pushed one hides both hot and checked.
TEST(SkinState, FirstMatchingFlagDecides) {
    const struct {
        bool Enabled, Pushed, HotTrack, Checked;
        TSkSkinStatesType State;
    } Cases[] = {
        {false, true, true, true, sknsDisabled},
        {false, false, false, false, sknsDisabled},
        {true, true, true, true, sknsPushed},
        {true, true, false, false, sknsPushed},
        {true, false, true, true, sknsCheckedAndHotTrack},
        {true, false, true, false, sknsHotTrack},
        {true, false, false, true, sknsChecked},
        {true, false, false, false, sknsNormal},
    };
    // The failure text runs the four flags together in argument order, which identifies the row.
    for (const auto& C : Cases)
        EXPECT_EQ(TSkSkinOptions::GetState(C.Enabled, C.Pushed, C.HotTrack, C.Checked), C.State)
            << C.Enabled << C.Pushed << C.HotTrack << C.Checked;
}

// The round trip holds from state to flags and back, but not the other way: several flag sets
// share one state, as the two sknsDisabled rows above show. The cast relies on the states being
// numbered from 0 without gaps.
TEST(SkinState, FlagsOfAStateGiveTheStateBack) {
    for (int I = 0; I < SkinStateCount; ++I) {
        const auto State = static_cast<TSkSkinStatesType>(I);
        bool Enabled, Pushed, HotTrack, Checked;
        TSkSkinOptions::GetState(State, Enabled, Pushed, HotTrack, Checked);
        EXPECT_EQ(TSkSkinOptions::GetState(Enabled, Pushed, HotTrack, Checked), State) << SkinStateNames[I];
    }
}

// Options returns a pointer, so equality here means the very same category object. The Dock has a
// single state and redirects Pushed to Normal, while a menu item keeps the two apart.
TEST(SkinOptions, SingleStateComponentsAnswerWithTheirNormalCategory) {
    TSkSkinOptions Skin;
    EXPECT_EQ(Skin.Options(skncDock, sknsPushed), Skin.Options(skncDock, sknsNormal));
    EXPECT_NE(Skin.Options(skncMenuItem, sknsPushed), Skin.Options(skncMenuItem, sknsNormal));
    // A state outside the mask still has a category of its own.
    EXPECT_NE(Skin.Options(skncEditFrame, sknsChecked), Skin.Options(skncEditFrame, sknsNormal));
}

// The kind alone does not count as content: 5 leaves the entry empty, and a single colour, even
// the third, makes it filled.
TEST(SkinOptions, EntryIsEmptyWithoutColoursWhateverItsKind) {
    TSkSkinOptionEntry Entry;
    Entry.SetSkinType(5);
    EXPECT_TRUE(Entry.IsEmpty());
    Entry.SetColor3(clBlack);
    EXPECT_FALSE(Entry.IsEmpty());
}

TEST(SkinOptions, LightenLeavesUnsetColoursUnset) {
    TSkSkinOptionEntry Entry;
    // Red is 250 + 10, which is capped at 255, while green and blue become 20 and 10. The clNone
    // slots must be skipped, since brightening the marker would turn it into a real colour.
    Entry.Fill(1, RGB(250, 10, 0), clNone, clBtnFace, clNone);
    Entry.Lighten(10);
    EXPECT_EQ(Entry.Color1(), RGB(255, 20, 10));
    EXPECT_EQ(Entry.Color2(), clNone);
    // A system colour is resolved to its RGB value before it is brightened, so the slot no longer
    // follows the system setting afterwards.
    EXPECT_EQ(Entry.Color3(), BrightenColor(ColorToRGB(clBtnFace), 10));
    EXPECT_EQ(Entry.Color4(), clNone);
}

TEST(SkinOptions, AssignSpreadsSingleStateCategoriesOverEveryState) {
    TSkSkinOptions Source, Dest;
    Source.Options(skncDock)->Body()->Fill(2, clRed, clBlue, clNone, clNone);
    Source.Options(skncMenuItem, sknsHotTrack)->SetTextColor(clGreen);
    Source.SetSkinName(L"Blue");
    Dest.Assign(&Source);
    EXPECT_EQ(Dest.SkinName(), L"Blue");
    EXPECT_EQ(Dest.Options(skncMenuItem, sknsHotTrack)->TextColor(), clGreen);
    EXPECT_EQ(Dest.Options(skncMenuItem, sknsNormal)->TextColor(), clNone);
    // The Dock's Pushed category behind the Normal one received the Normal's.
    Dest.CopyOptions(skncDock, skncButton);
    // Asking the Dock for Pushed would be answered by its Normal category. Copying the Dock's
    // categories to the button, which is asked here for Pushed itself, brings the hidden one into
    // view.
    EXPECT_EQ(Dest.Options(skncButton, sknsPushed)->Body()->Color2(), clBlue);
}

// Both are skin classes but neither can be assigned to the other, so the mismatch is reported by
// an exception and not ignored.
TEST(SkinOptions, AssignToAnUnrelatedClassFails) {
    TSkSkinOptionCategory Category;
    TSkSkinOptionEntry Entry;
    EXPECT_THROW(Entry.Assign(&Category), EConvertError);
}

using SkinOptionsStyled = StyledTest;

// The range is 0 to 4, so 7 is stored as 4 and -1 as 0. Under the name Default the getter answers
// 4 although 0 was set just before, so that answer does not come from the stored value.
TEST_F(SkinOptionsStyled, FloatingBorderIsClampedAndOnlyAskedOfAPaintingSkin) {
    TSkSkinOptions* Skin = CurrentSkin();
    Skin->SetSkinName(L"Custom");  // a skin paints now
    Skin->SetFloatingWindowBorderSize(7);
    EXPECT_EQ(Skin->FloatingWindowBorderSize(), 4);
    Skin->SetFloatingWindowBorderSize(-1);
    EXPECT_EQ(Skin->FloatingWindowBorderSize(), 0);
    Skin->SetSkinName(L"Default");
    EXPECT_EQ(Skin->FloatingWindowBorderSize(), 4);
    // Replaces the 0 stored above, which the Default skin's answer hides.
    Skin->SetFloatingWindowBorderSize(4);
}

// At 144 DPI each size is one and a half times its value at 96, with halves rounded up: 3 gives
// 4.5 and so 5, 1 gives 2, and 16 gives 24. A DPI of 0 is treated as 96.
TEST_F(SkinOptionsStyled, MenuMarginsFollowTheLookAndTheDPI) {
    const struct {
        bool ThemesOn;
        int DPI;
        TRect Margins;
        int ImageTextSpace, CaptionMargin, ImageSize;
    } Cases[] = {
        {true, 96, {1, 3, 1, 3}, 6, 3, 16},   {true, 144, {2, 5, 2, 5}, 9, 5, 24}, {false, 96, {0, 2, 0, 2}, 1, 2, 16},
        {false, 144, {0, 3, 0, 3}, 2, 3, 24}, {false, 0, {0, 2, 0, 2}, 1, 2, 16},
    };
    TBitmap Bitmap(1, 1);
    // A negative height sets the character height in pixels. With 8 the text stays below the
    // 16-pixel image, so the image decides the gutter.
    Bitmap.Canvas()->Font()->SetHeight(-8);  // smaller than any image
    for (const auto& C : Cases) {
        Style.ThemesOn = C.ThemesOn;
        TSkMenuItemMarginsInfo Info;
        // The image size is passed as 0, and the expected 16 and 24 show that a default of 16
        // scaled by the DPI takes its place.
        CurrentSkin()->GetMenuItemMargins(Bitmap.Canvas(), 0, Info, C.DPI);
        SCOPED_TRACE(testing::Message() << "themes " << C.ThemesOn << " at " << C.DPI);
        EXPECT_TRUE(EqualRect(&Info.Margins, &C.Margins));
        EXPECT_EQ(Info.ImageTextSpace, C.ImageTextSpace);
        EXPECT_EQ(Info.LeftCaptionMargin, C.CaptionMargin);
        EXPECT_EQ(Info.RightCaptionMargin, C.CaptionMargin);
        // The gutter is the image plus the margins above and below it: themed at 96 that is 16 + 3
        // + 3 = 22, and at 144 it is 24 + 5 + 5 = 34.
        EXPECT_EQ(Info.GutterSize, C.ImageSize + C.Margins.top + C.Margins.bottom);
    }
}

TEST_F(SkinOptionsStyled, MenuGutterFitsATallFont) {
    TBitmap Bitmap(1, 1);
    TCanvas* Canvas = Bitmap.Canvas();
    Canvas->Font()->SetHeight(-40);
    TSkMenuItemMarginsInfo Info;
    CurrentSkin()->GetMenuItemMargins(Canvas, 16, Info, 96);
    TEXTMETRICW Metrics;
    // The metrics belong to the font selected in the device context, so the canvas font is
    // selected first. The old object is put back afterwards, so that the font is not left
    // selected.
    HGDIOBJ Old = SelectObject(Canvas->Handle(), Canvas->Font()->Handle());
    GetTextMetricsW(Canvas->Handle(), &Metrics);
    SelectObject(Canvas->Handle(), Old);
    // The text is taller than the 16-pixel image and takes its place in the sum. The 6 is the
    // themed margin of 3 above and 3 below.
    EXPECT_EQ(Info.GutterSize, Metrics.tmHeight + Metrics.tmExternalLeading + 6);
}

}  // namespace
