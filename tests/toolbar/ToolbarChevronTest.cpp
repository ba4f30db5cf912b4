// The toolbar and its chevron: a new toolbar's defaults, buttons hidden
// behind the chevron when a dock narrows, the chevron's popup listing them,
// and the chevron's glyph.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"
#include "tests/toolbar/MenuItems.h"
#include "tests/toolbar/MenuScript.h"
#include "toolbar/Popup.h"
#include "toolbar/Toolbar.h"

namespace {

// A toolbar of Count buttons of 20 x 20 docked at the top of a shown form.
struct TChevronForm : TDockForm {
    explicit TChevronForm(int Count = 5) : TDockForm(300, 100, dpTop) {
        Form->Show();
        Bar = new TTBCustomToolbar(Form.get());
        // Buttons added at run time in their order of priority, as a form
        // that loads them has it: the last ones go first.
        Bar->SetChevronPriorityForNewItems(tbcpLowest);
        for (int I = 0; I < Count; ++I) {
            auto* Button = new TSizedItem(20, 20);
            Button->SetCaption(String(1, static_cast<wchar_t>(L'A' + I)));
            Bar->Items()->Add(Button);
            Buttons.push_back(Button);
        }
        Bar->SetCurrentDock(Dock);
    }
    void Narrow(int Width) { Form->SetBounds(0, 0, Width, 100); }
    TTBItemViewer* Chevron() const { return Bar->View()->Find(Bar->ChevronItem()); }
    TTBCustomToolbar* Bar;
    std::vector<TTBCustomItem*> Buttons;
};

TEST(Toolbar, NewToolbarDefaults) {
    TTBCustomToolbar Bar(nullptr);
    EXPECT_EQ(Bar.Width(), ScalePixels(&Bar, 23));
    EXPECT_EQ(Bar.Height(), ScalePixels(&Bar, 22));
    EXPECT_EQ(Bar.ShrinkMode(), tbsmChevron);
    EXPECT_TRUE(Bar.SystemFont());
    EXPECT_EQ(Bar.ChevronHint(), L"More Buttons|");
    EXPECT_EQ(Bar.ChevronItem()->Caption(), L"More Buttons");
    EXPECT_EQ(Bar.ChevronItem()->LinkSubitems(), Bar.Items());
    EXPECT_EQ(Bar.ChevronItem()->ChevronParentViewOf(), Bar.View());
    Bar.SetChevronHint(L"R&est|all of it");
    EXPECT_EQ(Bar.ChevronItem()->Caption(), L"R&&est");
}

TEST(ToolbarChevron, WideDockShowsEveryButtonAndNoChevron) {
    TChevronForm F;
    for (TTBCustomItem* Button : F.Buttons) EXPECT_TRUE(F.Bar->View()->Find(Button)->Show());
    EXPECT_FALSE(F.Chevron()->Show());
}

TEST(ToolbarChevron, NarrowingHidesTheLastButtonsBehindTheChevron) {
    TChevronForm F;
    F.Narrow(70);
    TTBItemViewer* Chevron = F.Chevron();
    ASSERT_TRUE(Chevron->Show());
    EXPECT_TRUE(Chevron->Item()->Enabled());
    EXPECT_LE(F.Bar->Left() + F.Bar->Width(), F.Dock->Width());
    std::vector<TTBCustomItem*> Hidden;
    for (TTBCustomItem* Button : F.Buttons)
        if (!F.Bar->View()->Find(Button)->Show()) Hidden.push_back(Button);
    ASSERT_FALSE(Hidden.empty());
    EXPECT_EQ(Hidden.back(), F.Buttons.back());
    EXPECT_TRUE(F.Bar->View()->Find(F.Buttons.front())->Show());

    // The chevron's popup lists exactly the hidden buttons.
    F.Bar->View()->Select(Chevron, false);
    ASSERT_TRUE(F.Bar->View()->OpenChildPopup(false));
    TTBPopupWindow* Popup = OpenPopupOf(F.Bar->Items());
    ASSERT_NE(Popup, nullptr);
    std::vector<TTBCustomItem*> Listed;
    for (int32_t I = 0; I < Popup->View()->ViewerCount(); ++I)
        if (Popup->View()->Viewers(I)->Show()) Listed.push_back(Popup->View()->Viewers(I)->Item());
    EXPECT_EQ(Listed, Hidden);
    F.Bar->View()->CloseChildPopups();
}

// ---- The glyph -----------------------------------------------------------------------------

struct TGlyphCase {
    const char* Name;
    bool Pushed;
    bool Enabled;
    // The glyph's top left and the colour of its set pixels; a disabled glyph
    // also has a highlight one pixel lower.
    TPoint At;
    int Color;
};

void PrintTo(const TGlyphCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TGlyphCase GlyphCases[] = {
    {"Enabled", false, true, {2, 4}, COLOR_BTNTEXT},
    {"Pushed", true, true, {3, 5}, COLOR_BTNTEXT},
    {"Disabled", false, false, {2, 4}, COLOR_BTNSHADOW},
};

class ChevronGlyph : public ::testing::TestWithParam<TGlyphCase> {};

TEST_P(ChevronGlyph, DoubleArrowInTheStateColour) {
    const TGlyphCase& Case = GetParam();
    TChevronForm F;
    F.Narrow(70);
    TTBItemViewer* Chevron = F.Chevron();
    ASSERT_TRUE(Chevron->Show());
    F.Bar->ChevronItem()->SetEnabled(Case.Enabled);
    TBitmap Bitmap;
    const TRect R = Chevron->BoundsRect();
    Bitmap.SetSize(RectWidth(R), RectHeight(R));
    Bitmap.Canvas()->Brush()->SetColor(clWhite);
    Bitmap.Canvas()->FillRect(Rect(0, 0, RectWidth(R), RectHeight(R)));
    Chevron->PaintItem(Bitmap.Canvas(), Rect(0, 0, RectWidth(R), RectHeight(R)), false, Case.Pushed, false);
    HDC DC = Bitmap.Canvas()->Handle();
    const TPoint P = Case.At;
    // The top row is 0xCC: two pixels, two gaps, two pixels.
    EXPECT_EQ(static_cast<TColor>(GetPixel(DC, P.x, P.y)), SysColor(Case.Color));
    EXPECT_EQ(static_cast<TColor>(GetPixel(DC, P.x + 1, P.y)), SysColor(Case.Color));
    EXPECT_EQ(static_cast<TColor>(GetPixel(DC, P.x + 2, P.y)), static_cast<TColor>(RGB(255, 255, 255)));
    EXPECT_EQ(static_cast<TColor>(GetPixel(DC, P.x + 4, P.y)), SysColor(Case.Color));
    // The third row is 0x33: shifted right by two.
    EXPECT_EQ(static_cast<TColor>(GetPixel(DC, P.x + 2, P.y + 2)), SysColor(Case.Color));
    // Below the last row (0xCC) of a disabled glyph, its highlight.
    if (!Case.Enabled) {
        EXPECT_EQ(static_cast<TColor>(GetPixel(DC, P.x, P.y + 5)), SysColor(COLOR_BTNHIGHLIGHT));
    }
}

INSTANTIATE_TEST_SUITE_P(States, ChevronGlyph, ::testing::ValuesIn(GlyphCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The toolbar printed whole (WM_PRINT): the glyph sits in the chevron's
// viewer, in the colour of its state.
class PrintedChevron : public ::testing::TestWithParam<bool> {};

TEST_P(PrintedChevron, GlyphAtTheChevronsPlace) {
    const bool Enabled = GetParam();
    TChevronForm F;
    F.Narrow(70);
    TTBItemViewer* Chevron = F.Chevron();
    ASSERT_TRUE(Chevron->Show());
    F.Bar->ChevronItem()->SetEnabled(Enabled);
    const TRect Client = F.Bar->ClientRect();
    TBitmap Bitmap;
    Bitmap.SetSize(Client.right, Client.bottom);
    SendMessageW(F.Bar->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(Bitmap.Canvas()->Handle()),
                 PRF_CLIENT | PRF_ERASEBKGND);
    const TRect R = Chevron->BoundsRect();
    const TPoint P{R.left + 2, R.top + 4};
    // The chevron ends at the end of the shrunk toolbar.
    EXPECT_EQ(R.right, Client.right);
    ASSERT_LE(R.bottom, Client.bottom);
    const TColor Ink = SysColor(Enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
    EXPECT_EQ(PixelColor(Bitmap, P.x, P.y), Ink);
    EXPECT_EQ(PixelColor(Bitmap, P.x + 4, P.y), Ink);
    EXPECT_NE(PixelColor(Bitmap, P.x + 2, P.y), Ink);
    EXPECT_EQ(PixelColor(Bitmap, P.x + 2, P.y + 2), Ink);
    if (!Enabled) {
        EXPECT_EQ(PixelColor(Bitmap, P.x, P.y + 5), SysColor(COLOR_BTNHIGHLIGHT));
    }
}

INSTANTIATE_TEST_SUITE_P(States, PrintedChevron, ::testing::Bool(),
                         [](const auto& Info) { return std::string(Info.param ? "Enabled" : "Disabled"); });

}  // namespace
