// CSS borders painted into a 32-bit DIB and probed pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "html/layout/BorderPainter.h"
#include "tests/html/PaintedColors.h"

namespace {

// A canvas of paper colour, and the painter called on it with the
// document's colours as they are.
class TBorderCanvas {
public:
    // The whole bitmap starts as Paper, so a pixel the painter never touches reads back as '.' in
    // the letter strings, and stray painting shows up as some other letter.
    TBorderCanvas(int32_t Width, int32_t Height) : Bitmap(Width, Height) {
        Canvas()->Brush()->SetColor(Paper);
        Canvas()->FillRect(Rect(0, 0, Width, Height));
    }
    TCanvas* Canvas() { return Bitmap.Canvas(); }
    // Border is the outer edge and Padding the inner one; a side is the band between them. Right
    // and bottom edges are exclusive: a Border right of 110 has its last painted column at 109.
    // With Background left at clNone the gaps of a broken or double side keep the paper, and
    // AsGiven hands each colour back unchanged.
    void Draw(const TRect& Border, const TRect& Padding, const ThtBorderColors& Colors, const ThtBorderStyles& Styles,
              TColor Background = clNone, const ThtColorMap& Map = AsGiven) {
        DrawCssBorder(Canvas(), Border, Padding, Colors, Styles, Background, false, Map);
    }
    TColor At(int32_t X, int32_t Y) { return Canvas()->Pixels(X, Y); }
    // The pixels of a row from X0 to X1 as letters: '#' Ink, '-' Gap,
    // '.' paper, '?' anything else.
    std::string Row(int32_t Y, int32_t X0, int32_t X1, TColor Ink, TColor Gap = clNone) {
        std::string Letters;
        // X1 is exclusive, so the string has X1 - X0 letters and can be compared whole with an
        // expected pattern.
        for (int32_t X = X0; X < X1; ++X) Letters += Letter(At(X, Y), Ink, Gap);
        return Letters;
    }
    // The downward counterpart of Row. The fixed coordinate comes first in both, so the first
    // argument here is an X where Row takes a Y.
    std::string Column(int32_t X, int32_t Y0, int32_t Y1, TColor Ink, TColor Gap = clNone) {
        std::string Letters;
        for (int32_t Y = Y0; Y < Y1; ++Y) Letters += Letter(At(X, Y), Ink, Gap);
        return Letters;
    }

    static TColor AsGiven(TColor Color, ThtStyleElement) { return Color; }

private:
    static char Letter(TColor Pixel, TColor Ink, TColor Gap) {
        // The '?' matters: a shade that is neither ink, gap nor paper breaks a string comparison
        // instead of passing for paper. Ink is tested first, so a caller must give Ink a colour
        // different from Gap and Paper.
        return Pixel == Ink ? '#' : Pixel == Gap ? '-' : Pixel == Paper ? '.' : '?';
    }
    TBitmap Bitmap;
};

// The four values stand for left, top, right and bottom, the order in which Draw's colours and
// styles are given.
ThtBorderStyles All(ThtBorderStyle Style) { return {Style, Style, Style, Style}; }
ThtBorderColors All(TColor Color) { return {Color, Color, Color, Color}; }

// Pieces of Ink in a row of letters, and whether gap letters stand between them.
int32_t InkPieces(const std::string& Letters) {
    int32_t Pieces = 0;
    // A piece is counted at its first '#', where the letter before is something else: "##-##"
    // gives 2. The test for I == 0 comes first so that Letters[I - 1] never reaches before the
    // string.
    for (size_t I = 0; I < Letters.size(); ++I)
        if (Letters[I] == '#' && (I == 0 || Letters[I - 1] != '#')) ++Pieces;
    return Pieces;
}

TEST(CssBorder, SolidSidesFillTheirBandsMitredAtTheCorners) {
    TBorderCanvas Canvas(120, 80);
    // Left 2, top 10, right 6, bottom 4.
    Canvas.Draw({10, 10, 110, 70}, {12, 20, 104, 66}, {Red, Green, Blue, Black}, All(bssSolid));
    // For each side the probes take the first and last pixel of its band and the pixel just past
    // it. The left band covers columns 10 and 11, so 12 is paper; the right one covers 104 to 109,
    // so 110 is paper. At the joint, row 18 lies 8/10 of the way down, where the border between
    // the colours is at x = 11.6 and column 10 is still left; in row 11 it is at x = 10.2, so
    // column 11 already belongs to the top.
    const struct {
        int32_t X, Y;
        TColor Color;
    } Probes[] = {
        {10, 40, Red},   {11, 40, Red},   {12, 40, Paper},  {60, 10, Green}, {60, 19, Green}, {60, 20, Paper},
        {104, 40, Blue}, {109, 40, Blue}, {110, 40, Paper}, {60, 66, Black}, {60, 69, Black}, {60, 70, Paper},
        {9, 40, Paper},  {60, 9, Paper},  {50, 40, Paper},
        // The top-left joint runs from (10, 10) to (12, 20): steep, so the top
        // band reaches down beside the left one.
        {10, 18, Red},   {11, 11, Green},
    };
    for (const auto& P : Probes) EXPECT_EQ(Canvas.At(P.X, P.Y), P.Color) << P.X << "," << P.Y;
}

TEST(CssBorder, ColoursGoThroughTheDocumentsMapAsClientColours) {
    TBorderCanvas Canvas(60, 60);
    // Counts the map's runs, because the expectation inside the lambda would pass unheard if the
    // painter never called it.
    int32_t Calls = 0;
    Canvas.Draw({10, 10, 50, 50}, {14, 14, 46, 46}, All(Red), All(bssSolid), clNone,
                [&](TColor Color, ThtStyleElement Element) {
                    ++Calls;
                    EXPECT_EQ(Element, htseClient);
                    // Changing the colour, and not just watching it, shows that the painter uses
                    // what the map returns: the sides are asked for in Red and must come out Blue.
                    return Color == Red ? Blue : Color;
                });
    EXPECT_GT(Calls, 0);
    EXPECT_EQ(Canvas.At(11, 30), Blue);
}

TEST(CssBorder, ThreeDStylesShadeTheirSides) {
    const TColor Grey160 = 0xA0A0A0, Grey128 = 0x808080;
    // Inset darkens left and top and leaves right and bottom light, and outset does the reverse.
    // Groove is inset in its outer half and outset in its inner half, and ridge is the opposite.
    // Black cannot be darkened, so there the light sides move to Grey128 instead.
    const struct {
        ThtBorderStyle Style;
        TColor Color;
        // Outer and inner half of the left and of the right side.
        TColor LeftOuter, LeftInner, RightOuter, RightInner;
    } Cases[] = {
        {bssInset, clWhite, Grey160, Grey160, clWhite, clWhite},
        {bssInset, Black, Black, Black, Grey128, Grey128},
        {bssOutset, clWhite, clWhite, clWhite, Grey160, Grey160},
        {bssGroove, clWhite, Grey160, clWhite, clWhite, Grey160},
        {bssRidge, clWhite, clWhite, Grey160, Grey160, clWhite},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "style " << C.Style << " colour " << std::hex << C.Color);
        TBorderCanvas Canvas(60, 60);
        // Sides of 8 pixels split into halves of 4. On the left the outer half is columns 10 to 13
        // and the inner 14 to 17, probed at 11 and 16; on the right the inner half is 42 to 45 and
        // the outer 46 to 49, probed at 43 and 48.
        Canvas.Draw({10, 10, 50, 50}, {18, 18, 42, 42}, All(C.Color), All(C.Style));
        EXPECT_EQ(Canvas.At(11, 30), C.LeftOuter);
        EXPECT_EQ(Canvas.At(16, 30), C.LeftInner);
        EXPECT_EQ(Canvas.At(30, 11), C.LeftOuter) << "top as left";
        EXPECT_EQ(Canvas.At(48, 30), C.RightOuter);
        EXPECT_EQ(Canvas.At(43, 30), C.RightInner);
        EXPECT_EQ(Canvas.At(30, 48), C.RightOuter) << "bottom as right";
    }
}

TEST(CssBorder, DoubleSidesDrawTwoLinesWithTheBackgroundBetween) {
    // The expected bands fit two lines of (Width + 1) / 3 pixels each, rounded down, with the rest
    // as gap: 5 gives 2, 1 and 2, while 2 gives 1 and 1 with no gap. A width of 1 leaves no pixel
    // for a line, so only background shows.
    const struct {
        int32_t Width;
        const char* LeftBand;
    } Cases[] = {{1, "-"}, {2, "##"}, {3, "#-#"}, {5, "##-##"}, {6, "##--##"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Width);
        TBorderCanvas Canvas(80, 80);
        Canvas.Draw({10, 10, 70, 70}, {10 + C.Width, 10 + C.Width, 70 - C.Width, 70 - C.Width}, All(Red),
                    All(bssDouble), Green);
        // The range takes in one pixel on either side of the band, so a band that is too wide or
        // shifted loses one of the two paper letters.
        EXPECT_EQ(Canvas.Row(40, 9, 11 + C.Width, Red, Green), "." + std::string(C.LeftBand) + ".");
        EXPECT_EQ(Canvas.Column(40, 9, 11 + C.Width, Red, Green), "." + std::string(C.LeftBand) + ".");
    }
}

TEST(CssBorder, TheBackgroundFillsOnlyGapsAndOnlyWhenGiven) {
    const struct {
        ThtBorderStyle Style;
        TColor Background;
        char Gap;
    } Cases[] = {{bssDouble, Green, '-'}, {bssDouble, clNone, '.'}, {bssDashed, Green, '-'}, {bssDashed, clNone, '.'}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "style " << C.Style << " background " << std::hex << C.Background);
        TBorderCanvas Canvas(200, 60);
        Canvas.Draw({10, 10, 190, 50}, {13, 13, 187, 47}, All(Red), All(C.Style), C.Background);
        // A double side has its gap across its width, so the column cuts through the top band from
        // 10 to 12. A dashed side has gaps along its length, so the row follows the middle of that
        // band.
        const std::string Letters = C.Style == bssDouble ? Canvas.Column(100, 10, 13, Red, Green)
                                                         : Canvas.Row(11, 20, 180, Red, Green);
        EXPECT_NE(Letters.find(C.Gap), std::string::npos) << Letters;
        // The other gap letter must be absent: paper showing through a given background, or
        // background painted when none was given.
        EXPECT_EQ(Letters.find(C.Gap == '-' ? '.' : '-'), std::string::npos) << Letters;
        EXPECT_EQ(Canvas.At(100, 30), Paper) << "the content is not filled";
    }
    // A solid side has no gaps, so a given background must show neither in the content nor in the
    // band.
    TBorderCanvas Solid(60, 60);
    Solid.Draw({10, 10, 50, 50}, {14, 14, 46, 46}, All(Red), All(bssSolid), Green);
    EXPECT_EQ(Solid.At(30, 30), Paper);
    EXPECT_EQ(Solid.At(11, 30), Red);
}

// Wine draws only the first dot of a geometric dotted pen with round ends.
bool RoundDotsDrawn() {
    TBorderCanvas Canvas(100, 10);
    const LOGBRUSH Brush{BS_SOLID, RGB(255, 0, 0), 0};
    HPEN Pen = ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_ROUND, 3, &Brush, 0, nullptr);
    HDC DC = Canvas.Canvas()->Handle();
    HGDIOBJ Old = SelectObject(DC, Pen);
    MoveToEx(DC, 5, 5, nullptr);
    LineTo(DC, 95, 5);
    // The pen has to leave the device context before it is deleted, since GDI does not delete a
    // pen that is still selected.
    SelectObject(DC, Old);
    DeleteObject(Pen);
    // The row runs through the middle of the stroke. A single piece means the dots did not repeat
    // along the 90 pixels.
    return InkPieces(Canvas.Row(5, 0, 100, Red)) > 1;
}

// Four alike sides of Style: along the middle of each, away from the
// corners, pieces of the colour with the background between.
void ExpectPiecesWithBackgroundBetween(ThtBorderStyle Style) {
    TBorderCanvas Canvas(200, 200);
    Canvas.Draw({10, 10, 190, 190}, {14, 14, 186, 186}, All(Red), All(Style), Green);
    // Each side is 4 pixels thick, 10 to 13 and 186 to 189, so 12 and 188 lie inside the bands.
    // The stretch from 30 to 170 keeps clear of the corners, where two sides meet.
    const std::string Sides[] = {Canvas.Column(12, 30, 170, Red, Green), Canvas.Row(12, 30, 170, Red, Green),
                                 Canvas.Column(188, 30, 170, Red, Green), Canvas.Row(188, 30, 170, Red, Green)};
    for (const std::string& Letters : Sides) {
        EXPECT_GT(InkPieces(Letters), 1) << Letters;
        EXPECT_NE(Letters.find('-'), std::string::npos) << Letters;
        // Only ink and background may occur; paper or a blended shade between the pieces fails
        // here.
        EXPECT_EQ(Letters.find_first_not_of("#-"), std::string::npos) << Letters;
    }
    EXPECT_EQ(Canvas.At(100, 100), Paper);
    EXPECT_EQ(Canvas.At(5, 100), Paper);
}

TEST(CssBorder, DashedSidesAreDrawnWithTheBackgroundBetween) { ExpectPiecesWithBackgroundBetween(bssDashed); }

TEST(CssBorder, DottedSidesAreDrawnWithTheBackgroundBetween) {
    // Asked first, because with a single dot per line the demand for more than one piece could not
    // be met whatever the painter does.
    if (!RoundDotsDrawn())
        GTEST_SKIP() << "ExtCreatePen: Wine strokes only the first dot of a PS_GEOMETRIC PS_DOT pen with "
                        "PS_ENDCAP_ROUND";
    ExpectPiecesWithBackgroundBetween(bssDotted);
}

TEST(CssBorder, ADashedSideOfNoWidthShowsNothing) {
    TBorderCanvas Canvas(100, 100);
    // Border and Padding share the left edge 10, so the left side has no width, while the top is 4
    // pixels high and must still show its dashes.
    Canvas.Draw({10, 10, 90, 90}, {10, 14, 90, 90}, All(Red), All(bssDashed));
    EXPECT_EQ(Canvas.Column(10, 30, 80, Red), std::string(50, '.'));
    EXPECT_GT(InkPieces(Canvas.Row(12, 20, 80, Red)), 1);
}

TEST(CssBorder, ABoxLowOnATallCanvasIsPaintedWhole) {
    TBorderCanvas Canvas(100, 7000);
    Canvas.Draw({10, 6000, 90, 6100}, {14, 6004, 86, 6096}, All(Red), All(bssSolid));
    // Eight rows from 5998: two of paper, the band at 6000 to 6003, then two of content. The
    // strings below frame the other bands in the same way.
    EXPECT_EQ(Canvas.Column(50, 5998, 6006, Red), "..####..");
    EXPECT_EQ(Canvas.Column(50, 6094, 6102, Red), "..####..");
    EXPECT_EQ(Canvas.Row(6050, 8, 16, Red), "..####..");
    // A box running off the canvas's foot: its sides reach the last row, and
    // no bottom band turns up inside.
    Canvas.Draw({10, 6900, 90, 9000}, {14, 6904, 86, 8996}, All(Blue), All(bssSolid));
    EXPECT_EQ(Canvas.At(12, 6999), Blue);
    EXPECT_EQ(Canvas.At(50, 6999), Paper);
    EXPECT_EQ(Canvas.Column(50, 6898, 6906, Blue), "..####..");
}

TEST(CssBorder, ABoxReachingFarBeyondAWindowKeepsItsShownPart) {
    TBorderCanvas Canvas(100, 300);
    // Top and bottom lie thousands of pixels outside the 300 rows, so only the left and right
    // sides may appear.
    Canvas.Draw({10, -5000, 90, 10000}, {14, -4996, 86, 9996}, All(Red), All(bssInset));
    // TColor keeps red in its lowest byte, so 0x0000A0 is the darkened red of an inset left side
    // and 0x8080FF the lightened red of the right one.
    EXPECT_EQ(Canvas.Row(150, 8, 16, 0x0000A0), "..####..");
    EXPECT_EQ(Canvas.Row(150, 84, 92, 0x8080FF), "..####..");
    // No band may turn up at the canvas's first or last row. A shaded band would not equal Red,
    // but it would read as '?' and fail the comparison all the same.
    EXPECT_EQ(Canvas.Row(0, 20, 80, Red), std::string(60, '.'));
    EXPECT_EQ(Canvas.Row(299, 20, 80, Red), std::string(60, '.'));
}

}  // namespace
