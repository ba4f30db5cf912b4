// The drawing helpers, gradients and frames, checked by their pixels in
// 32-bit bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Pixels.h"
#include "TestStyle.h"
#include "frame/Forms.h"
#include "skins/Skins.h"
#include "tests/support/Gui.h"

namespace {

// C1 to C2 mixes only red and green, C3 to C4 only blue. C4 keeps blue at 60 because a run down to
// black would end without blue, and Band would take such a row for the first pair.
constexpr TColor C1 = RGB(255, 0, 0), C2 = RGB(0, 255, 0), C3 = RGB(0, 0, 255), C4 = RGB(0, 0, 60);

// ---- Scaling, colours and rectangles -------------------------------------------------

TEST(SkinsHelpers, ScaleRoundsToNearestAndTakesNoDPIAs96) {
    // A DPI of zero or below leaves the size alone, as 96 does. Otherwise 7 * 144 / 96 = 10.5 goes
    // up to 11 and 1 * 120 / 96 = 1.25 goes down to 1.
    EXPECT_EQ(ScaleByPPI(7, 0), 7);
    EXPECT_EQ(ScaleByPPI(7, -5), 7);
    EXPECT_EQ(ScaleByPPI(7, 144), 11);
    EXPECT_EQ(ScaleByPPI(1, 120), 1);
}

TEST(SkinsHelpers, ColourArithmeticClampsEachChannel) {
    // The share of the first colour counts as per cent up to 99 and as per mille from 100 on, so
    // 50 and 500 agree at 127.5, rounded to 128, while 100 is only a tenth: 25.5, rounded to 26. A
    // share of 2000 is held at 1000. Brightening treats each channel by itself: 250 + 10 stops at
    // 255 and 10 - 20 stops at 0. A change of 0 still resolves a system colour to its RGB value.
    const struct {
        TColor Result, Expected;
    } Cases[] = {
        {MixColors(clWhite, clBlack, 50), RGB(128, 128, 128)},   {MixColors(clWhite, clBlack, 500), RGB(128, 128, 128)},
        {MixColors(clWhite, clBlack, 99), RGB(252, 252, 252)},  // per cent
        {MixColors(clWhite, clBlack, 100), RGB(26, 26, 26)},    // per mille
        {MixColors(clWhite, clBlack, 2000), RGB(255, 255, 255)}, {BrightenColor(RGB(250, 10, 0), 10), RGB(255, 20, 10)},
        {BrightenColor(RGB(250, 10, 0), -20), RGB(230, 0, 0)},   {BrightenColor(clBtnFace, 0), ColorToRGB(clBtnFace)},
        {ChannelsToColor(-1, 300, 7), RGB(0, 255, 7)},
    };
    for (size_t I = 0; I < std::size(Cases); ++I) EXPECT_EQ(Cases[I].Result, Cases[I].Expected) << "case " << I;
}

TEST(SkinsHelpers, CentringTruncatesTowardZero) {
    EXPECT_TRUE(SameRect(CenterRect(Rect(0, 0, 10, 10), 3, 3), Rect(3, 3, 6, 6)));
    // The whole sum is halved: (-5 + 0 - 2) / 2 = -3.5 gives -3. Rounding down, or halving the
    // spare width first as in -5 + 3 / 2, would give -4.
    EXPECT_TRUE(SameRect(CenterRect(Rect(-5, -5, 0, 0), 2, 2), Rect(-3, -3, -1, -1)));
    EXPECT_TRUE(SameRect(CenterRectHorizontally(Rect(1, 2, 12, 9), 4), Rect(4, 2, 8, 9)));
    EXPECT_TRUE(SameRect(CenterRectVertically(Rect(1, 2, 12, 9), 4), Rect(1, 3, 12, 7)));
}

// ---- Canvas primitives ------------------------------------------------------------------

TEST(SkinsPrimitives, NoFillColourDrawsNothing) {
    auto Bitmap = WhiteBitmap(8, 8);
    // A clNone fill suppresses the border as well, though a border colour is given.
    DrawColoredRect(Bitmap->Canvas(), Rect(0, 0, 8, 8), clNone, clRed);
    DrawColoredLine(Bitmap->Canvas(), 0, 0, 8, 8, clNone);
    EXPECT_TRUE(NothingPainted(*Bitmap));
    DrawColoredRect(Bitmap->Canvas(), Rect(1, 1, 5, 5), clBlue, clRed);
    EXPECT_EQ(PixelColor(*Bitmap, 1, 1), clRed);
    EXPECT_EQ(PixelColor(*Bitmap, 2, 2), clBlue);
}

TEST(SkinsPrimitives, PutBackThePenAndBrushTheyChange) {
    auto Bitmap = WhiteBitmap(16, 16);
    TCanvas* Canvas = Bitmap->Canvas();
    Canvas->Pen()->SetColor(clGreen);
    Canvas->Brush()->SetStyle(bsClear);
    DrawColoredRect(Canvas, Rect(0, 0, 4, 4), clBlue, clRed);
    DrawArrow(Canvas, 8, 8, clRed, true, false, 3);
    DrawGripDots(Canvas, Rect(0, 0, 8, 8), clRed, clBlue, 96);
    EXPECT_EQ(Canvas->Pen()->Color(), clGreen);
    EXPECT_EQ(Canvas->Pen()->Width(), 1);
    EXPECT_EQ(Canvas->Brush()->Style(), bsClear);
}

TEST(SkinsPrimitives, GripDotsFillAtLeastOneCell) {
    auto Bitmap = WhiteBitmap(8, 8);
    // At 96 DPI one cell takes 3 x 3 pixels, red at (0, 0) and (1, 1) and blue at (2, 2). A
    // rectangle of just that size must still get its cell, with nothing spilling past it.
    DrawGripDots(Bitmap->Canvas(), Rect(0, 0, 3, 3), clRed, clBlue, 96);
    EXPECT_EQ(PixelColor(*Bitmap, 0, 0), clRed);
    EXPECT_EQ(PixelColor(*Bitmap, 1, 1), clRed);
    EXPECT_EQ(PixelColor(*Bitmap, 2, 2), clBlue);
    EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), Rect(0, 0, 3, 3)));
}

// The platform draws focus dots in the DC's text and background colours
// (Windows does; Wine draws black and white whatever they are).
bool FocusDotsFollowTheDCColours() {
    auto Bitmap = WhiteBitmap(8, 1);
    HDC DC = Bitmap->Canvas()->Handle();
    // DrawFocusRect inverts by XOR, so on white a blue dot would come out yellow and a green one
    // magenta. One pixel that is neither black nor white settles the question.
    SetTextColor(DC, RGB(0, 0, 255));
    SetBkColor(DC, RGB(0, 255, 0));
    const TRect R = Rect(0, 0, 8, 1);
    DrawFocusRect(DC, &R);
    for (int X = 0; X < 8; ++X)
        if (PixelColor(*Bitmap, X, 0) != clWhite && PixelColor(*Bitmap, X, 0) != clBlack) return true;
    return false;
}

TEST(SkinsPrimitives, FocusDotsAreBlackAndWhiteWhateverTheCanvasColours) {
    // Where the platform ignores these colours, the test would pass whatever DrawFocusRectangle
    // did about them, so it is skipped instead.
    if (!FocusDotsFollowTheDCColours())
        GTEST_SKIP() << "DrawFocusRect ignores the DC's text and background colours here (Wine)";
    auto Bitmap = WhiteBitmap(8, 8);
    TCanvas* Canvas = Bitmap->Canvas();
    Canvas->Brush()->SetColor(clGreen);  // selecting it sets the DC's background
    // Left in place, this colour would show: white inverted by RGB(1, 2, 3) is RGB(254, 253, 252).
    SetTextColor(Canvas->Handle(), RGB(1, 2, 3));
    DrawFocusRectangle(Canvas, Rect(0, 0, 8, 8));
    // Each dot inverts white to black or leaves it white.
    int Black = 0;
    for (int X = 0; X < 8; ++X) {
        const TColor Pixel = PixelColor(*Bitmap, X, 0);
        EXPECT_TRUE(Pixel == clWhite || Pixel == clBlack) << X;
        Black += Pixel == clBlack;
    }
    // A row left entirely white would satisfy the loop, so at least one dot has to be black.
    EXPECT_GT(Black, 0);
}

TEST(SkinsPrimitives, FocusRectangleLeavesTheDCColoursAsTheyWere) {
    auto Bitmap = WhiteBitmap(8, 8);
    HDC DC = Bitmap->Canvas()->Handle();
    SetTextColor(DC, RGB(1, 2, 3));
    SetBkColor(DC, RGB(4, 5, 6));
    DrawFocusRectangle(Bitmap->Canvas(), Rect(0, 0, 8, 8));
    EXPECT_EQ(GetTextColor(DC), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(DC), RGB(4, 5, 6));
    EXPECT_FALSE(NothingPainted(*Bitmap));
}

// The row (Vertical) or column with the most painted pixels.
int Widest(const TBitmap& Bitmap, bool Vertical) {
    // An all-white bitmap leaves Best at -1, which matches no expected base. On a tie the first
    // row or column wins.
    int Best = -1, BestCount = 0;
    for (int I = 0; I < (Vertical ? Bitmap.Height() : Bitmap.Width()); ++I) {
        int Count = 0;
        for (int J = 0; J < (Vertical ? Bitmap.Width() : Bitmap.Height()); ++J)
            Count += PixelColor(Bitmap, Vertical ? J : I, Vertical ? I : J) != clWhite;
        if (Count > BestCount) Best = I, BestCount = Count;
    }
    return Best;
}

TEST(SkinsPrimitives, ArrowsPointWhereAsked) {
    // With size 4 the base lies on the given coordinate, 10, or, when reversed, at 10 + 4 = 14.
    // Vertical arrows are measured by rows, the others by columns.
    const struct {
        bool Vertical, Reversed;
        int Base;  // the widest row or column of the triangle
    } Cases[] = {{true, false, 10}, {true, true, 14}, {false, false, 10}, {false, true, 14}};
    for (const auto& C : Cases) {
        auto Bitmap = WhiteBitmap(21, 21);
        DrawArrow(Bitmap->Canvas(), 10, 10, clRed, C.Vertical, C.Reversed, 4);
        EXPECT_EQ(Widest(*Bitmap, C.Vertical), C.Base) << C.Vertical << C.Reversed;
    }
}

TEST(SkinsPrimitives, AlphaBlitUsesTheSourceAlphaOnlyWhenAsked) {
    TBitmap Source(4, 4);  // transparent black, premultiplied
    // One fill of 16 words covers the 4 x 4 pixels because 32-bit rows have no padding and follow
    // each other from ScanLine(0) on, top row first. BodyKindsPaintTheirLayouts relies on the same
    // layout.
    std::fill_n(static_cast<uint32_t*>(Source.ScanLine(0)), 16, 0u);
    // With per-pixel alpha the source adds nothing and hides nothing, so the blue stays. Without
    // it only the constant 255 counts, and the source's black replaces the blue.
    const struct {
        bool PerPixelAlpha;
        TColor Result;
    } Cases[] = {{true, clBlue}, {false, clBlack}};
    for (const auto& C : Cases) {
        auto Dest = WhiteBitmap(4, 4);
        Dest->Canvas()->Brush()->SetColor(clBlue);
        Dest->Canvas()->FillRect(Rect(0, 0, 4, 4));
        ConstantAlphaBlit(Source.Canvas()->Handle(), Dest->Canvas()->Handle(), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), 255,
                          C.PerPixelAlpha);
        EXPECT_EQ(PixelColor(*Dest, 2, 2), C.Result) << C.PerPixelAlpha;
    }
}

TEST(SkinsPrimitives, GlassPaintStopsAtABufferOtherThanTheForm) {
    TForm Form(nullptr);
    auto* Panel = new TWinControl(&Form);
    Panel->SetParent(&Form);
    auto* Control = new TControl(&Form);
    Control->SetParent(Panel);
    EXPECT_FALSE(PaintsOnGlass(Control));
    Control->SetControlState(Control->ControlState() | csGlassPaint);
    EXPECT_TRUE(PaintsOnGlass(Control));
    // The panel must stop following its parent before the form is buffered. Otherwise it would
    // become buffered too, and the next check could not show that the form's own buffer leaves
    // glass painting on.
    Panel->SetParentDoubleBuffered(false);
    Form.SetDoubleBuffered(true);
    EXPECT_TRUE(PaintsOnGlass(Control));
    Panel->SetDoubleBuffered(true);
    EXPECT_FALSE(PaintsOnGlass(Control));
}

// ---- Glyphs -------------------------------------------------------------------------------

TEST(SkinsGlyphs, EachKindDrawsItsFigureCentred) {
    // Either leaves the centre pixel (16, 16) unchecked. The right and bottom of the bounds are
    // exclusive, so sgClose from 13 to 20 covers the 7 pixels 13 to 19.
    enum TCentre { Blank, Painted, Either };
    const struct {
        Byte Kind;
        TRect Bounds;  // of the painted pixels in a 32 x 32 square at 96 DPI
        TCentre Centre;
    } Cases[] = {
        {sgClose, {13, 13, 20, 20}, Painted},        {sgMaximize, {12, 12, 20, 20}, Blank},
        {sgMinimize, {13, 17, 19, 19}, Blank},       {sgRestore, {12, 12, 20, 21}, Painted},
        {sgSmallClose, {13, 13, 19, 18}, Either},    {sgChevronRight, {12, 12, 20, 17}, Either},
        {sgChevronDown, {12, 12, 17, 20}, Either},   {sgCheckMark, {13, 13, 20, 19}, Either},
        {sgBoldCheckMark, {13, 13, 20, 20}, Either}, {sgRadioDot, {13, 13, 19, 19}, Painted},
    };
    for (const auto& C : Cases) {
        auto Bitmap = WhiteBitmap(32, 32);
        DrawGlyph(Bitmap->Canvas(), Rect(0, 0, 32, 32), C.Kind, clRed, 96);
        SCOPED_TRACE(testing::Message() << "kind " << int(C.Kind));
        EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), C.Bounds));
        if (C.Centre != Either) {
            EXPECT_EQ(PixelColor(*Bitmap, 16, 16), C.Centre == Painted ? clRed : clWhite);
        }
    }
}

TEST(SkinsGlyphs, BoxesScaleWithTheDPI) {
    // These boxes do not follow from those at 96 DPI by ScaleByPPI alone: at 144 sgRadioDot grows
    // from 6 pixels to 10, not 9, and sgClose from 7 to 12, not 11.
    const struct {
        Byte Kind;
        int DPI;
        TRect Bounds;
    } Cases[] = {
        {sgCheckMark, 120, {11, 11, 21, 19}},  // one more than the scaled 9
        {sgRadioDot, 144, {11, 11, 21, 21}},   // outlined with a one-pixel pen
        {sgClose, 144, {10, 10, 22, 22}},
    };
    for (const auto& C : Cases) {
        auto Bitmap = WhiteBitmap(32, 32);
        DrawGlyph(Bitmap->Canvas(), Rect(0, 0, 32, 32), C.Kind, clRed, C.DPI);
        EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), C.Bounds)) << "kind " << int(C.Kind) << " at " << C.DPI;
    }
}

TEST(SkinsGlyphs, UnknownKindDrawsNothingAndEveryKindLeavesAThinPen) {
    // The casts give the braced list the single element type that a range-for needs. Kinds 10 and
    // 12 are the ones that must draw nothing.
    for (Byte Kind : {Byte(sgClose), Byte(sgRadioDot), Byte(10), Byte(12)}) {
        auto Bitmap = WhiteBitmap(32, 32);
        TCanvas* Canvas = Bitmap->Canvas();
        Canvas->Pen()->SetColor(clGreen);
        Canvas->Brush()->SetColor(clBlue);
        DrawGlyph(Canvas, Rect(0, 0, 32, 32), Kind, clRed, 96);  // the pen was 1 wide all along
        SCOPED_TRACE(testing::Message() << "kind " << int(Kind));
        // This must be asked before the line further down is drawn on the same bitmap.
        if (Kind >= 10) {
            EXPECT_TRUE(NothingPainted(*Bitmap));
        }
        EXPECT_EQ(Canvas->Pen()->Width(), 1);
        EXPECT_EQ(Canvas->Pen()->Color(), clGreen);
        EXPECT_EQ(Canvas->Brush()->Color(), clBlue);
        // The canvas draws with its own thin pen again.
        Canvas->MoveTo(0, 30);
        Canvas->LineTo(4, 30);
        EXPECT_EQ(PixelColor(*Bitmap, 2, 30), clGreen);
        // Width() tells only what the pen object holds. A 3-pixel pen still selected in the DC
        // would cover row 31 too. The glyphs end well above these rows.
        EXPECT_EQ(PixelColor(*Bitmap, 2, 31), clWhite);
    }
}

// ---- Gradients ------------------------------------------------------------------------------

// The rows of a vertical gradient by the band whose colours they hold:
// 1 for C1..C2 (no blue), 2 for C3..C4 (no red or green).
int Band(const TBitmap& Bitmap, int Row) {
    const TColor Pixel = PixelColor(Bitmap, 0, Row);
    if (GetBValue(Pixel) == 0) return 1;
    // 0 means neither pair, as for a row left white, and matches no expected band.
    return GetRValue(Pixel) == 0 && GetGValue(Pixel) == 0 ? 2 : 0;
}

TEST(SkinsGradients, TwoBandLayoutsSplitWhereTheirRuleSays) {
    using TFill = void (*)(TCanvas*, const TRect&, TColor, TColor, TColor, TColor, bool);
    // The halves split at 21 / 2 = 10 and the thirds at 31 / 3 = 10. Thirds of 2 rows give 2 / 3 =
    // 0, so the first band vanishes and the second fills everything. The capped layout takes 13 /
    // 3 = 4 rows of a short rectangle, but only 9 of 60, where a third would be 20.
    const struct {
        const char* Name;
        TFill Fill;
        int Height, FirstRowOfSecondBand;
    } Cases[] = {
        {"halves", GradientFillHalves, 21, 10}, {"halves of 2", GradientFillHalves, 2, 1},
        {"thirds", GradientFillThirds, 31, 10}, {"thirds of 2", GradientFillThirds, 2, 0},
        {"capped", GradientFillCapped, 60, 9},  {"capped short", GradientFillCapped, 13, 4},
    };
    for (const auto& C : Cases) {
        auto Bitmap = WhiteBitmap(3, C.Height);
        C.Fill(Bitmap->Canvas(), Rect(0, 0, 3, C.Height), C1, C2, C3, C4, true);
        SCOPED_TRACE(C.Name);
        for (int Row = 0; Row < C.Height; ++Row)
            EXPECT_EQ(Band(*Bitmap, Row), Row < C.FirstRowOfSecondBand ? 1 : 2) << Row;
        // The second band starts with C3 itself, not with a mix. Column 2 is read because Band
        // looks at column 0 only, so both edges are covered.
        EXPECT_EQ(PixelColor(*Bitmap, 2, C.FirstRowOfSecondBand), C3);
        // With an empty first band, row 0 already holds C3 and C1 appears nowhere.
        if (C.FirstRowOfSecondBand > 0) {
            EXPECT_EQ(PixelColor(*Bitmap, 2, 0), C1);
        }
    }
}

TEST(SkinsGradients, ThreeBandsMeetInTheColoursTheyShare) {
    auto Bitmap = WhiteBitmap(31, 2);
    // The gradient runs across, and 31 / 3 = 10 puts the shared colours at columns 10 and 20. The
    // last band gets the remaining 11 columns.
    GradientFillThreeBands(Bitmap->Canvas(), Rect(0, 0, 31, 2), C1, C2, C3, C4, false);
    EXPECT_EQ(PixelColor(*Bitmap, 0, 1), C1);
    EXPECT_EQ(PixelColor(*Bitmap, 10, 1), C2);
    const TColor Middle = PixelColor(*Bitmap, 15, 1);  // between C2 and C3
    EXPECT_TRUE(GetGValue(Middle) > 0 && GetBValue(Middle) > 0);
    EXPECT_EQ(PixelColor(*Bitmap, 20, 1), C3);
    // The last column is on its way to C4.
    EXPECT_EQ(GetRValue(PixelColor(*Bitmap, 30, 1)) + GetGValue(PixelColor(*Bitmap, 30, 1)), 0);
    // Blue falls from 255 to 60 over 11 columns, so a linear run has about 255 - 195 * 10 / 11 =
    // 78 here.
    EXPECT_LT(GetBValue(PixelColor(*Bitmap, 30, 1)), 128);
}

TEST(SkinsGradients, BodyKindsTurnWithVertical) {
    TSkSkinOptionCategory Category;
    Category.Body()->Fill(1, C1, C3, clNone, clNone);  // a vertical gradient ...
    auto Bitmap = WhiteBitmap(20, 20);
    PaintSkinBody(Bitmap->Canvas(), Rect(0, 0, 20, 20), &Category, true);  // ... turned
    EXPECT_EQ(PixelColor(*Bitmap, 0, 0), C1);
    EXPECT_EQ(PixelColor(*Bitmap, 0, 19), C1);
    // The last of 20 columns may stop just short of C3, about 255 * 19 / 20 = 242, hence a bound
    // instead of equality.
    EXPECT_GT(GetBValue(PixelColor(*Bitmap, 19, 0)), 200);
    EXPECT_EQ(PixelColor(*Bitmap, 19, 19), PixelColor(*Bitmap, 19, 0));

    Category.Body()->Fill(0, clGreen, clNone, clNone, clNone);
    PaintSkinBody(Bitmap->Canvas(), Rect(0, 0, 20, 20), &Category, true);
    EXPECT_EQ(PixelColor(*Bitmap, 10, 10), clGreen);

    // Kind 11 paints nothing: the green left by the step before has to survive, so the bitmap must
    // not be renewed in between.
    Category.Body()->Fill(11, clRed, clRed, clRed, clRed);
    PaintSkinBody(Bitmap->Canvas(), Rect(0, 0, 20, 20), &Category, false);
    EXPECT_EQ(PixelColor(*Bitmap, 10, 10), clGreen);
}

TEST(SkinsGradients, BodyKindsPaintTheirLayouts) {
    using TLayout = void (*)(TCanvas*, const TRect&, TColor, TColor, TColor, TColor, bool);
    const TLayout Layouts[] = {GradientFillThreeBands, GradientFillHalves, GradientFillThirds, GradientFillCapped};
    const TRect R = Rect(0, 0, 40, 40);
    TSkSkinOptionCategory Category;
    for (int Kind = 3; Kind <= 10; ++Kind)
        for (bool Vertical : {false, true}) {
            Category.Body()->Fill(Kind, C1, C2, C3, C4);
            auto Body = WhiteBitmap(40, 40), Layout = WhiteBitmap(40, 40);
            PaintSkinBody(Body->Canvas(), R, &Category, Vertical);
            // Kinds go in pairs, so 3 and 4 give index 0, and 9 and 10 give index 3; the order of
            // Layouts must match. An odd kind runs down and an even one across, and Vertical swaps
            // them: kind 5 turned is GradientFillHalves running across.
            Layouts[(Kind - 3) / 2](Layout->Canvas(), R, C1, C2, C3, C4, (Kind % 2 == 1) != Vertical);
            EXPECT_TRUE(std::equal(static_cast<const uint32_t*>(Body->ScanLine(0)),
                                   static_cast<const uint32_t*>(Body->ScanLine(0)) + 40 * 40,
                                   static_cast<const uint32_t*>(Layout->ScanLine(0))))
                << "kind " << Kind << (Vertical ? " turned" : "");
        }
}

// ---- Frames --------------------------------------------------------------------------------

TEST(SkinsFrames, BorderKindsCutTheCornersNotSquared) {
    TSkSkinOptionCategory Category;
    Category.Borders()->Fill(2, clRed, clRed, clNone, clNone);
    auto Bitmap = WhiteBitmap(10, 10);
    // akTop keeps both top corners square. The bottom corners are cut: the corner pixel stays
    // white and the one diagonally inside it, as at (8, 8), is painted instead.
    PaintSkinBorders(Bitmap->Canvas(), Rect(0, 0, 10, 10), &Category, {akTop});
    EXPECT_EQ(PixelColor(*Bitmap, 0, 0), clRed);
    EXPECT_EQ(PixelColor(*Bitmap, 9, 0), clRed);
    EXPECT_EQ(PixelColor(*Bitmap, 0, 9), clWhite);
    EXPECT_EQ(PixelColor(*Bitmap, 9, 9), clWhite);
    EXPECT_EQ(PixelColor(*Bitmap, 5, 9), clRed);
    EXPECT_EQ(PixelColor(*Bitmap, 8, 8), clRed);    // the cut
    EXPECT_EQ(PixelColor(*Bitmap, 1, 1), clWhite);  // no inner ring

    for (int Kind : {3, -1}) {
        auto Blank = WhiteBitmap(10, 10);
        Category.Borders()->SetSkinType(Kind);
        PaintSkinBorders(Blank->Canvas(), Rect(0, 0, 10, 10), &Category, {});
        EXPECT_TRUE(NothingPainted(*Blank)) << Kind;
    }
}

TEST(SkinsFrames, InnerRingLiesOnePixelIn) {
    auto Bitmap = WhiteBitmap(10, 10);
    DrawRoundedBorder(Bitmap->Canvas(), Rect(0, 0, 10, 10), 0, clRed, clGreen, clBlue, clYellow, {});
    // Each ring has one colour for left and top and another for right and bottom. The second
    // colour takes the corners they share, (0, 9) and (9, 0) outside and (1, 8) and (8, 1) inside.
    // The area within the rings is not filled.
    const struct {
        int X, Y;
        TColor Color;
    } Pixels[] = {{0, 0, clRed},  {0, 8, clRed},    {0, 9, clGreen},  {9, 0, clGreen},  {5, 9, clGreen}, {1, 1, clBlue},
                  {1, 7, clBlue}, {8, 1, clYellow}, {8, 5, clYellow}, {1, 8, clYellow}, {2, 2, clWhite}};
    for (const auto& P : Pixels) EXPECT_EQ(PixelColor(*Bitmap, P.X, P.Y), P.Color) << P.X << ", " << P.Y;
}

// ---- Parent background -------------------------------------------------------------------

// A form whose erased background has a red mark where the child's top left is.
class TMarkedForm : public TForm {
public:
    using TForm::TForm;

protected:
    void Dispatch(TMessage& Message) override {
        // The form erases first, since its yellow would cover a mark drawn earlier.
        TForm::Dispatch(Message);
        if (Message.Msg != WM_ERASEBKGND) return;
        HBRUSH Red = CreateSolidBrush(clRed);
        const TRect Mark = Rect(10, 20, 12, 22);
        // WM_ERASEBKGND carries the DC to paint on in WParam. Its origin may be shifted, and the
        // mark moves with it.
        FillRect(reinterpret_cast<HDC>(Message.WParam), &Mark, Red);
        DeleteObject(Red);
    }
};

// The child sits at (10, 20) of a yellow form, exactly on the mark of TMarkedForm. If the parent's
// background is shifted by the child's position, the child's own (0, 0) is red and (5, 5) is
// yellow; without the shift the mark would land at (10, 20) of the bitmap.
class ParentBackgroundTest : public StyledTest {
protected:
    void SetUp() override {
        StyledTest::SetUp();
        Form = std::make_unique<TMarkedForm>(nullptr);
        Form->SetBounds(0, 0, 100, 100);
        Form->SetColor(clYellow);
        Child = new TWinControl(Form.get());
        Child->SetParent(Form.get());
        Child->SetBounds(10, 20, 30, 30);
        Form->HandleNeeded();
    }

    // What DrawParentBackground paints into a white bitmap of the child's size.
    std::unique_ptr<TBitmap> Painted() {
        auto Bitmap = WhiteBitmap(30, 30);
        DrawParentBackground(Child, Bitmap->Canvas()->Handle(), Rect(0, 0, 30, 30));
        return Bitmap;
    }

    std::unique_ptr<TMarkedForm> Form;
    TWinControl* Child = nullptr;
};

TEST_F(ParentBackgroundTest, ThemedAsksTheStyleForTheControlsWindow) {
    // The picture is dropped here; only the call that Style recorded matters.
    Painted();
    ASSERT_EQ(Style.ParentBackgrounds.size(), 1u);
    EXPECT_EQ(Style.ParentBackgrounds[0].Window, Child->Handle());
    EXPECT_TRUE(SameRect(Style.ParentBackgrounds[0].Bounds, Rect(0, 0, 30, 30)));
}

TEST_F(ParentBackgroundTest, ClassicOrBufferedParentErasesBehindTheControl) {
    for (bool ThemesOn : {false, true}) {
        Style.ThemesOn = ThemesOn;
        // One flag makes two cases: themes off with an unbuffered form, then themes on with a
        // buffered one. In both, the form erases itself into the bitmap and the style is not
        // asked.
        Form->SetDoubleBuffered(ThemesOn);
        const auto Bitmap = Painted();
        EXPECT_EQ(PixelColor(*Bitmap, 5, 5), clYellow) << ThemesOn;
        EXPECT_EQ(PixelColor(*Bitmap, 0, 0), clRed) << ThemesOn;
        TPoint Origin;
        GetWindowOrgEx(Bitmap->Canvas()->Handle(), &Origin);
        // Painting for the parent needs a moved origin, which must be put back. One left at the
        // child's position would give 10 + 20 = 30, or -30.
        EXPECT_EQ(Origin.x + Origin.y, 0);
    }
    EXPECT_TRUE(Style.ParentBackgrounds.empty());
}

TEST_F(ParentBackgroundTest, WithoutParentTheFaceColourFills) {
    Child->SetParent(nullptr);
    EXPECT_EQ(PixelColor(*Painted(), 5, 5), ColorToRGB(clBtnFace));
    EXPECT_TRUE(Style.ParentBackgrounds.empty());
}

}  // namespace
