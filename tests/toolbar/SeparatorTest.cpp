// The separator viewer: its size and its etched line in menus, at two
// pixel densities.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/Gui.h"
#include "toolbar/Item.h"

namespace {

// Creates a separator's viewer directly through the class its item returns for a popup view, then
// measures and paints it without showing a window. The test parameter is the pixel density,
// applied to Window before any viewer exists, and Scaled turns design pixels into the expected
// ones. Window and Root are declared before View because View is built from their addresses.
class SeparatorViewerTest : public testing::TestWithParam<int> {
protected:
    SeparatorViewerTest() {
        Window.ScaleForPPI(GetParam());
        Root.Add(Separator);
    }

    // A popup view's viewer of the separator.
    std::unique_ptr<TTBItemViewer> Viewer() {
        // The caller owns the viewer, which must go before View does; both tests use it as a
        // temporary.
        return std::unique_ptr<TTBItemViewer>(Separator->GetItemViewerClass(&View)(&View, Separator, 0));
    }
    // Multiplies before dividing, so 10 gives 10 at 96 and 20 at 192.
    int Scaled(int Value) const { return Value * GetParam() / 96; }

    TWinControl Window{nullptr};
    TTBRootItem Root{nullptr};
    TTBSeparatorItem* Separator = new TTBSeparatorItem(nullptr);
    TTBView View{nullptr, nullptr, &Root, &Window, false, false, false};
};

TEST_P(SeparatorViewerTest, MeasuresTenDesignPixelsHighInMenus) {
    // 33 is an arbitrary start value that shows the width is left alone.
    int32_t Width = 33, Height = 0;
    Viewer()->MeasureSize(nullptr, Width, Height);
    EXPECT_EQ(Height, Scaled(10));
    EXPECT_EQ(Width, 33);
}

TEST_P(SeparatorViewerTest, DrawsAnInsetLineUnlessBlank) {
    for (bool Blank : {false, true}) {
        Separator->SetBlank(Blank);
        TBitmap Bitmap(100, Scaled(10));
        Bitmap.Canvas()->Brush()->SetColor(clWhite);
        // White everywhere first, so a pixel that is not white was painted by the viewer.
        Bitmap.Canvas()->FillRect(Rect(0, 0, 100, Scaled(10)));
        Viewer()->PaintItem(Bitmap.Canvas(), Rect(0, 0, 100, Scaled(10)), false, false, false);
        // Row 10 / 2 - 1 = 4 at 96, and 20 / 2 - 2 = 8 at 192.
        const int LineY = Scaled(10) / 2 - Scaled(1);
        const int Inset = Scaled(12);
        EXPECT_EQ(PixelColor(Bitmap, Inset - 1, LineY), clWhite) << "inset, blank " << Blank;
        // The right end is exclusive: at 96 the line may reach x = 87, and 88 stays white.
        EXPECT_EQ(PixelColor(Bitmap, 100 - Inset, LineY), clWhite) << "inset, blank " << Blank;
        EXPECT_EQ(PixelColor(Bitmap, Inset, LineY) != clWhite, !Blank) << "line, blank " << Blank;
        EXPECT_EQ(PixelColor(Bitmap, 50, LineY) != clWhite, !Blank) << "line, blank " << Blank;
    }
}

INSTANTIATE_TEST_SUITE_P(PixelsPerInch, SeparatorViewerTest, testing::Values(96, 192));

}  // namespace
