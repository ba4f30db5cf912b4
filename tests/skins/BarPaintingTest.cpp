// The painters around items: docks, bar backgrounds, drag handles, status
// bars, title bars and floating frames, in each look.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "TestStyle.h"
#include "skins/Bars.h"
#include "tests/toolbar/DockFixtures.h"

namespace {

std::unique_ptr<TBitmap> Blank(int Width, int Height) { return FilledBitmap(Width, Height, Paper); }

bool IsPainted(TColor Color) { return Color != Paper; }

bool Untouched(const TBitmap& Bitmap) {
    const TRect R = PaintedBounds(Bitmap, IsPainted);
    return IsRectEmpty(&R);
}

class BarPaintingTest : public LookTest {
protected:
    void TearDown() override {
        for (auto* Options : Touched) Options->Reset();
        LookTest::TearDown();
    }
    // The body of a component of the current skin in two colours, reset
    // when the case ends.
    void SkinBody(TSkSkinComponentsType Component, TColor Color1, TColor Color2) {
        TSkSkinOptionCategory* Options = CurrentSkin()->Options(Component);
        Touched.push_back(Options);
        Options->Body()->Fill(0, Color1, Color2, clNone, clNone);
    }
    // The drawn elements' details, in order.
    std::vector<TThemedElementDetails> DrawnDetails() const {
        std::vector<TThemedElementDetails> Result;
        for (const auto& Drawn : Style.DrawnElements) Result.push_back(Drawn.Details);
        return Result;
    }

    TControl Control{nullptr};

private:
    std::vector<TSkSkinOptionCategory*> Touched;
};

// The bounds of the pixels in Colors, within the rows [Top, Bottom).
TRect BoundsOfColours(const TBitmap& Bitmap, std::initializer_list<TColor> Colors, int Top = 0, int Bottom = -1) {
    if (Bottom < 0) Bottom = Bitmap.Height();
    TRect R = {Bitmap.Width(), Bitmap.Height(), 0, 0};
    for (int Y = Top; Y < Bottom; ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X)
            if (std::find(Colors.begin(), Colors.end(), PixelColor(Bitmap, X, Y)) != Colors.end())
                R = {std::min<LONG>(R.left, X), std::min<LONG>(R.top, Y), std::max<LONG>(R.right, X + 1),
                     std::max<LONG>(R.bottom, Y + 1)};
    return R;
}

// ---- Docks ----------------------------------------------------------------------------

TEST_F(BarPaintingTest, OnlyADockAlongTheLeftOrRightEdgeIsVertical) {
    const struct {
        bool HasDock;
        TTBDockPosition Position;
        bool Expected;
    } Cases[] = {{false, dpLeft, false},
                 {true, dpTop, false},
                 {true, dpBottom, false},
                 {true, dpLeft, true},
                 {true, dpRight, true}};
    for (const auto& Case : Cases) {
        TDockForm F(300, 300, Case.Position);
        auto* Bar = new TTestBar(F.Form.get());
        if (Case.HasDock) Bar->SetCurrentDock(F.Dock);
        EXPECT_EQ(DockedVertically(Bar), Case.Expected) << Case.HasDock << " " << Case.Position;
    }
}

TEST_F(BarPaintingTest, DockBackgroundFollowsTheLook) {
    TDockForm F;
    auto Bitmap = Blank(20, 10);

    Use(lkClassic);
    PaintDockBackground(F.Dock, Bitmap->Canvas(), Rect(0, 0, 20, 10), false, 96);
    EXPECT_EQ(PixelColor(*Bitmap, 10, 5), ColorToRGB(clBtnFace));

    Use(lkSkin);
    SkinBody(skncDock, clRed, clRed);
    PaintDockBackground(F.Dock, Bitmap->Canvas(), Rect(0, 0, 20, 10), false, 96);
    EXPECT_EQ(PixelColor(*Bitmap, 10, 5), clRed);

    // A themed vertical dock reaches one pixel further down.
    for (const TLook Look : {lkThemed, lkStyled})
        for (const bool Vertical : {false, true}) {
            Use(Look);
            Style.DrawnElements.clear();
            PaintDockBackground(F.Dock, Bitmap->Canvas(), Rect(0, 0, 20, 10), Vertical, 96);
            ASSERT_EQ(Style.DrawnElements.size(), 1u);
            EXPECT_EQ(Style.DrawnElements[0].Details, Look == lkStyled ? ttbToolBarDontCare : trRebarDontCare);
            EXPECT_TRUE(SameRect(Style.DrawnElements[0].Bounds, Rect(0, 0, 20, Vertical ? 11 : 10)));
        }
}

// ---- Bar backgrounds --------------------------------------------------------------------

TEST_F(BarPaintingTest, BarBordersAndBodyByLookAndPlace) {
    const struct {
        TLook Look;
        bool Docked, Floating, Borders;
        TColor Corner, Inside;  // at (0, 0) and (10, 5)
    } Cases[] = {
        {lkClassic, true, false, true, ColorToRGB(clBtnHighlight), Paper},
        {lkClassic, true, false, false, Paper, Paper},
        {lkClassic, false, true, true, Paper, Paper},
        {lkThemed, true, false, true, BrightenColor(clBtnFace, 24), Paper},
        {lkThemed, false, true, true, Paper, Paper},
        {lkStyled, true, false, true, ColorToRGB(cl3DLight), Paper},
        // Under a skin only a docked or floating bar is painted; the
        // toolbar's body is used while it has one.
        {lkSkin, false, false, true, Paper, Paper},
        {lkSkin, true, false, false, clRed, clRed},
        {lkSkin, false, true, false, clRed, clRed},
    };
    for (const auto& Case : Cases) {
        Use(Case.Look);
        SkinBody(skncToolbar, clRed, clRed);
        auto Bitmap = Blank(20, 10);
        PaintBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 20, 10), Case.Docked, Case.Floating, false, true,
                           Case.Borders, skncToolbar);
        EXPECT_EQ(PixelColor(*Bitmap, 0, 0), Case.Corner) << Case.Look << " " << Case.Docked << Case.Floating;
        EXPECT_EQ(PixelColor(*Bitmap, 10, 5), Case.Inside) << Case.Look << " " << Case.Docked << Case.Floating;
    }
}

TEST_F(BarPaintingTest, AFloatingBarWithoutABodyOfItsOwnTakesTheDocks) {
    Use(lkSkin);
    SkinBody(skncDock, clBlue, clBlue);
    auto Bitmap = Blank(20, 10);
    PaintBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 20, 10), false, true, false, true, true, skncToolbar);
    EXPECT_EQ(PixelColor(*Bitmap, 10, 5), clBlue);
}

// ---- Drag handles -----------------------------------------------------------------------

class DragHandleTest : public BarPaintingTest {
protected:
    // A bar 60 x 24 docked at Position with the handle style asked for,
    // painted into a white bitmap of its size.
    std::unique_ptr<TBitmap> Paint(TTBDragHandleStyle HandleStyle, TTBDockPosition Position = dpTop, bool Docked = true,
                                   bool CloseBox = false) {
        TDockForm F(300, 300, Position);
        auto* Bar = new TTestBar(F.Form.get());
        Bar->SetDragHandleStyle(HandleStyle);
        Bar->SetCloseButtonWhenDocked(CloseBox);
        if (Docked) Bar->SetCurrentDock(F.Dock);
        auto Bitmap = Blank(60, 24);
        PaintDragHandle(Bar, Bitmap->Canvas(), Rect(0, 0, 60, 24));
        return Bitmap;
    }
};

TEST_F(DragHandleTest, ClassicGripLinesStartThreePixelsIn) {
    Use(lkClassic);
    const TColor Light = ColorToRGB(clBtnHighlight), Dark = ColorToRGB(clBtnShadow);
    // dhSingle: one line at x 3..5, rows 2..21.
    auto Single = Paint(dhSingle);
    EXPECT_EQ(PixelColor(*Single, 3, 2), Light);
    EXPECT_EQ(PixelColor(*Single, 5, 10), Dark);
    EXPECT_EQ(PixelColor(*Single, 3, 21), Light);  // the highlight pixel at the bottom-left
    EXPECT_TRUE(SameRect(PaintedBounds(*Single, IsPainted), Rect(3, 2, 6, 22)));
    // dhDouble: a second line three pixels on.
    auto Double = Paint(dhDouble);
    EXPECT_EQ(PixelColor(*Double, 6, 2), Light);
    EXPECT_EQ(PixelColor(*Double, 8, 10), Dark);
    EXPECT_TRUE(SameRect(PaintedBounds(*Double, IsPainted), Rect(3, 2, 9, 22)));
}

TEST_F(DragHandleTest, NoHandleNoDockOrHandleStyleNonePaintNothing) {
    for (const TLook Look : {lkClassic, lkSkin, lkThemed}) {
        Use(Look);
        SkinBody(skncToolbarGrip, clRed, clBlue);
        Style.DrawnElements.clear();
        EXPECT_TRUE(Untouched(*Paint(dhNone))) << Look;
        // A close box makes room for a handle, but dhNone still shows nothing.
        EXPECT_TRUE(Untouched(*Paint(dhNone, dpTop, true, true))) << Look;
        EXPECT_TRUE(Untouched(*Paint(dhSingle, dpTop, false))) << Look;
        EXPECT_TRUE(Style.DrawnElements.empty()) << Look;
    }
}

TEST_F(DragHandleTest, SkinGripDotsAreCentredFourPixelsWide) {
    Use(lkSkin);
    SkinBody(skncToolbarGrip, clRed, clBlue);
    // The strip 0..6 x 2..22 loses 3 rows at each end, moves 2 right and
    // is centred to 4 wide: 3..7 x 5..19, dots of 4 rows each.
    EXPECT_TRUE(SameRect(BoundsOfColours(*Paint(dhSingle), {clRed, clBlue}), Rect(3, 5, 6, 16)));
    // Docked on the left, the strip runs across the top.
    EXPECT_TRUE(SameRect(BoundsOfColours(*Paint(dhSingle, dpLeft), {clRed, clBlue}), Rect(5, 3, 52, 6)));
}

TEST_F(DragHandleTest, ThemedGripIsTheRebarGripper) {
    const struct {
        TLook Look;
        TTBDockPosition Position;
        TThemedElementDetails Details;
        TRect Bounds;
    } Cases[] = {
        // Centred to 6 wide, the length cut to a multiple of 4, one pixel on.
        {lkThemed, dpTop, trGripper, {1, 2, 7, 22}},
        {lkThemed, dpLeft, trGripperVert, {2, 1, 58, 7}},
        // The style's: two pixels off the start, two pixels across.
        {lkStyled, dpTop, trGripper, {2, 4, 8, 22}},
        {lkStyled, dpLeft, trGripperVert, {4, 2, 58, 8}},
    };
    for (const auto& Case : Cases) {
        Use(Case.Look);
        Style.DrawnElements.clear();
        Paint(dhSingle, Case.Position);
        ASSERT_EQ(Style.DrawnElements.size(), 1u);
        EXPECT_EQ(Style.DrawnElements[0].Details, Case.Details);
        EXPECT_TRUE(SameRect(Style.DrawnElements[0].Bounds, Case.Bounds)) << Case.Look << " " << Case.Position;
    }
}

// ---- Status bars --------------------------------------------------------------------------

TEST_F(BarPaintingTest, SkinStatusGripIsATriangleOfDotBlocks) {
    Use(lkSkin);
    SkinBody(skncStatusBarGrip, clRed, clBlue);
    auto Bitmap = Blank(30, 30);
    PaintStatusBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 0, 0), Rect(10, 10, 30, 30), 96);
    // Rows 12, 8 and 4 pixels wide from the bottom up, right-aligned; each
    // dot block leaves its last column and row white.
    EXPECT_TRUE(SameRect(BoundsOfColours(*Bitmap, {clRed, clBlue}, 26, 30), Rect(18, 26, 29, 29)));
    EXPECT_TRUE(SameRect(BoundsOfColours(*Bitmap, {clRed, clBlue}, 22, 26), Rect(22, 22, 29, 25)));
    EXPECT_TRUE(SameRect(BoundsOfColours(*Bitmap, {clRed, clBlue}, 0, 22), Rect(26, 18, 29, 21)));
}

TEST_F(BarPaintingTest, ClassicStatusFaceIsSunkenAndTheGripFramed) {
    Use(lkClassic);
    auto Bitmap = Blank(60, 20);
    PaintStatusBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 40, 20), Rect(40, 0, 60, 20), 96);
    EXPECT_EQ(PixelColor(*Bitmap, 0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelColor(*Bitmap, 39, 19), ColorToRGB(clWindow));
    EXPECT_EQ(PixelColor(*Bitmap, 20, 10), ColorToRGB(clBtnFace));
    // The grip keeps its first and last rows.
    EXPECT_EQ(PixelColor(*Bitmap, 50, 0), Paper);
    EXPECT_EQ(PixelColor(*Bitmap, 50, 19), Paper);
    bool GripPainted = false;
    for (int Y = 1; Y < 19; ++Y)
        for (int X = 40; X < 60; ++X) GripPainted = GripPainted || IsPainted(PixelColor(*Bitmap, X, Y));
    EXPECT_TRUE(GripPainted);
}

TEST_F(BarPaintingTest, ThemedStatusPartsAreDrawnOnlyWhenNotEmpty) {
    Use(lkThemed);
    auto Bitmap = Blank(60, 20);
    PaintStatusBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 40, 20), Rect(0, 0, 0, 0), 96);
    PaintStatusBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 0, 0), Rect(40, 0, 60, 20), 96);
    EXPECT_EQ(DrawnDetails(), (std::vector<TThemedElementDetails>{tsStatusRoot, tsGripper}));
}

// ---- Title bars and floating frames --------------------------------------------------------

TEST_F(BarPaintingTest, TitleBarElementByLookAndActivity) {
    Use(lkThemed);
    auto Bitmap = Blank(40, 20);
    PaintTitleBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 40, 20), true, false, 96);
    PaintTitleBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 40, 20), false, false, 96);
    // The style's caption is drawn at its own height, then stretched.
    Use(lkStyled);
    Style.ElementSize = {15, 7};
    PaintTitleBarBackground(&Control, Bitmap->Canvas(), Rect(0, 0, 40, 20), true, false, 96);
    EXPECT_EQ(DrawnDetails(),
              (std::vector<TThemedElementDetails>{twSmallCaptionActive, twSmallCaptionInactive, twCaptionActive}));
    EXPECT_TRUE(SameRect(Style.DrawnElements[2].Bounds, Rect(0, 0, 40, 7)));
}

TEST_F(BarPaintingTest, ClassicFloatingFrameFillsTheClientOnlyWhenAsked) {
    Use(lkClassic);
    for (const bool FillClient : {false, true}) {
        auto Bitmap = Blank(30, 30);
        Bitmap->Canvas()->Brush()->SetColor(clRed);
        PaintFloatingWindowFrame(&Control, Bitmap->Canvas(), Rect(0, 0, 30, 30), true, {4, 4}, FillClient, 96);
        EXPECT_EQ(PixelColor(*Bitmap, 15, 15), FillClient ? clRed : Paper);
        EXPECT_EQ(PixelColor(*Bitmap, 2, 15), clRed) << FillClient;  // inside the edge, in the frame
        EXPECT_NE(PixelColor(*Bitmap, 0, 15), clRed) << FillClient;  // the raised edge
    }
}

TEST_F(BarPaintingTest, ThemedFloatingFrameStripsAndTheTurnedTop) {
    const struct {
        TLook Look;
        bool Active;
        std::vector<TThemedElementDetails> Elements;
    } Cases[] = {
        {lkThemed,
         true,
         {twSmallFrameLeftActive, twSmallFrameRightActive, twSmallFrameBottomActive, twSmallFrameBottomActive}},
        {lkStyled, false, {twFrameLeftInactive, twFrameRightInactive, twFrameBottomInactive, twFrameBottomInactive}},
    };
    for (const auto& Case : Cases) {
        Use(Case.Look);
        Style.DrawnElements.clear();
        auto Bitmap = Blank(40, 30);
        PaintFloatingWindowFrame(&Control, Bitmap->Canvas(), Rect(0, 0, 40, 30), Case.Active, {3, 5}, false, 96);
        ASSERT_EQ(DrawnDetails(), Case.Elements);
        EXPECT_TRUE(SameRect(Style.DrawnElements[0].Bounds, Rect(0, 5, 3, 25)));
        EXPECT_TRUE(SameRect(Style.DrawnElements[1].Bounds, Rect(37, 5, 40, 25)));
        EXPECT_TRUE(SameRect(Style.DrawnElements[2].Bounds, Rect(0, 25, 40, 30)));
        EXPECT_TRUE(SameRect(Style.DrawnElements[3].Bounds, Rect(0, 0, 40, 5)));  // in its own bitmap
    }
}

}  // namespace
