// List markers and horizontal rules of small parsed pages painted through
// the document into a DIB and probed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/Graphics.h"
#include "tests/html/BlockPages.h"
#include "tests/html/PaintedColors.h"

namespace {

// Small pages are laid out and painted into a bitmap, and single pixels are then compared with
// expected colours. Markers are probed relative to the baseline of the item's first line, which
// the layout leaves in FirstLineHt; rules are probed at fixed page positions. Numbered markers
// depend on the font, so their ink is only bounded by measured text width. Each table case paints
// its own page before it is probed.
constexpr TColor Silver = 0xC0C0C0;

class ListItemsDraw : public testing::Test, protected TPaintedBlockPage {
protected:
    TColor At(int32_t X, int32_t Y) { return Bitmap.Canvas()->Pixels(X, Y); }
    // The columns left of the item's content (x below 40) that hold ink
    // within the 16 rows above the baseline YB; Left > Right when none.
    void InkColumns(int32_t YB, int32_t& Left, int32_t& Right) {
        // Start values that no column in 0..39 can leave standing: one inked pixel at 27 makes
        // both 27, while a blank area keeps 40 > -1.
        Left = 40;
        Right = -1;
        // Clamped so that a baseline less than 16 rows down does not probe above the bitmap.
        for (int32_t Y = std::max(0, YB - 16); Y <= YB; ++Y)
            for (int32_t X = 0; X < 40; ++X)
                if (At(X, Y) != Paper) {
                    Left = std::min(Left, X);
                    Right = std::max(Right, X);
                }
    }
};

// Items in red, their content 40 pixels from the left; the probes are
// taken relative to the first line's baseline.
const wchar_t* const ItemPage =
    L"<body style='margin:0'><ul style='margin:0;padding-left:40px;color:#ff0000'%s>"
    L"<li id=a>item</ul>";

struct TShapeCase {
    const char* Name;
    const wchar_t* ListAttributes;
    // The second number counts upwards, so {27, 4} with a baseline of 14 probes row 10.
    std::vector<TPoint> RedAt;  // x, and y above the baseline
    std::vector<TPoint> PaperAt;
};

// The shapes are centred on x 27, 4 above the baseline. The square fills 25..29 by 2..6; the same
// corner points are paper for the disc, which tells the two apart.
const TShapeCase ShapeCases[] = {
    {"a disc is filled, its corners not",
     L" type=disc",
     {{27, 4}},
     {{25, 6}, {29, 2}, {23, 4}, {31, 4}, {27, 8}, {27, 0}}},
    {"a circle is an outline", L" type=circle", {{24, 4}, {30, 4}, {27, 7}, {27, 1}}, {{27, 4}, {22, 4}}},
    {"a square is filled to its corners",
     L" type=square",
     {{25, 6}, {29, 2}, {25, 2}, {29, 6}},
     {{24, 6}, {30, 2}, {27, 1}}},
};

TEST_F(ListItemsDraw, ShapeMarkers) {
    for (const TShapeCase& Case : ShapeCases) {
        SCOPED_TRACE(Case.Name);
        Show(Format(ItemPage, Case.ListAttributes));
        // The page has no margins above the item, so FirstLineHt serves directly as a bitmap row.
        // The cast to a reference throws if the element is not a list item.
        const int32_t YB = dynamic_cast<TBlockLI&>(Block(L"a")).FirstLineHt;
        // Probes reach up to 8 rows above the baseline and must stay inside the bitmap.
        ASSERT_GT(YB, 10);
        for (const TPoint& P : Case.RedAt) EXPECT_EQ(At(P.x, YB - P.y), Red) << P.x << "," << YB - P.y;
        for (const TPoint& P : Case.PaperAt) EXPECT_EQ(At(P.x, YB - P.y), Paper) << P.x << "," << YB - P.y;
    }
}

struct TNumberCase {
    const char* Name;
    const wchar_t* Html;
    const wchar_t* Text;  // empty: no marker
};

const TNumberCase NumberCases[] = {
    {"item 4 of TYPE=I",
     L"<body style='margin:0'><ol type=I style='margin:0;padding-left:40px;color:#ff0000'>"
     L"<li>1<li>2<li>3<li id=a>item</ol>",
     L"IV."},
    {"item 30 of TYPE=a",
     L"<body style='margin:0'><ol type=a start=30 style='margin:0;padding-left:40px;"
     L"color:#ff0000'><li id=a>item</ol>",
     L"z."},
    {"item 30 of a decimal list",
     L"<body style='margin:0'><ol start=30 style='margin:0;padding-left:40px;"
     L"color:#ff0000'><li id=a>item</ol>",
     L"30."},
    {"START=0 of TYPE=a has no letter",
     L"<body style='margin:0'><ol type=a start=0 style='margin:0;"
     L"padding-left:40px;color:#ff0000'><li id=a>item</ol>",
     L""},
    {"a negative VALUE of TYPE=I has no numeral",
     L"<body style='margin:0'><ol type=I style='margin:0;"
     L"padding-left:40px;color:#ff0000'><li id=a value=-2>item</ol>",
     L""},
    {"a definition has no marker",
     L"<body style='margin:0;color:#ff0000'><dl><dd id=a style='margin-left:40px'>"
     L"item</dl>",
     L""},
};

// A numbered marker ends 10 pixels left of the content.
TEST_F(ListItemsDraw, NumberedMarkers) {
    for (const TNumberCase& Case : NumberCases) {
        SCOPED_TRACE(Case.Name);
        Show(Case.Html);
        TBlockLI& Item = dynamic_cast<TBlockLI&>(Block(L"a"));
        const int32_t YB = Item.FirstLineHt;
        ASSERT_GT(YB, 10);
        int32_t Left, Right;
        InkColumns(YB, Left, Right);
        // Without a marker there is nothing to measure; Left still being greater than Right means
        // no ink was found.
        if (String(Case.Text).empty()) {
            EXPECT_GT(Left, Right) << "a marker at " << Left;
            continue;
        }
        TBitmap Measure(10, 10);
        // Measuring with the item's own marker font makes the bounds hold whatever font the system
        // supplies.
        Measure.Canvas()->SetFont(Item.ListFont());
        const int32_t Width = Measure.Canvas()->TextWidth(Case.Text);
        // Content starts at 40 and the gap is 10, so the last inked column is at most 29. Glyphs
        // may have blank edges, which the next checks allow for: a text 20 wide must end in 26..29
        // and start in 9..13.
        EXPECT_LT(Right, 30);
        EXPECT_GE(Right, 30 - 4);
        EXPECT_GE(Left, 30 - Width - 1);
        EXPECT_LE(Left, 30 - Width + 3);
    }
}

// A marker whose first line lies more than 50 pixels outside the clip
// rectangle is not drawn.
TEST_F(ListItemsDraw, MarkerFarOutsideTheClipIsNotDrawn) {
    // The item is 150 high so that a clip well below its first line still lies within it;
    // otherwise the item itself could be skipped rather than its marker.
    LayOut(
        L"<body style='margin:0'><ul style='margin:0;padding-left:40px;color:#ff0000' type=square>"
        L"<li id=a style='height:150px'>item</ul>",
        200);
    const int32_t YB = dynamic_cast<TBlockLI&>(Block(L"a")).FirstLineHt;
    TCanvas* Canvas = Bitmap.Canvas();
    // LayOut does not paint, so the background that InkColumns compares with is filled in by hand.
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Paper);
    Canvas->FillRect({0, 0, 200, 100});
    // The clip lies below the baseline, within the item; the canvas itself
    // does not clip.
    Document.Draw(Canvas, {0, YB + 51, 200, YB + 140}, 200, 0, 0, 0, 0);
    int32_t Left, Right;
    // At 51 rows below the baseline nothing may be drawn. This has to be checked first, as the
    // bitmap is not cleared before the second draw, which at exactly 50 rows must leave ink.
    InkColumns(YB, Left, Right);
    EXPECT_GT(Left, Right);
    Document.Draw(Canvas, {0, YB + 50, 200, YB + 140}, 200, 0, 0, 0, 0);
    InkColumns(YB, Left, Right);
    EXPECT_LE(Left, Right);
}

struct TRuleDrawCase {
    const char* Name;
    const wchar_t* Html;
    std::vector<TProbe> Probes;
};

// Rules 10 pixels below the top of a page 200 wide.
const TRuleDrawCase RuleDrawCases[] = {
    {"engraved: light below and right, the shadow above",
     L"<hr>",
     {{100, 11, Silver}, {199, 10, Silver}, {1, 11, Silver}, {100, 9, Paper}, {100, 12, Paper}}},
    {"NOSHADE: a black outline", L"<hr noshade>", {{0, 10, Black}, {100, 10, Black}, {199, 11, Black}}},
    {"SIZE=30 keeps the thickness 2", L"<hr noshade size=30>", {{100, 11, Black}, {100, 12, Paper}, {100, 30, Paper}}},
    {"SIZE=5: a hollow outline 5 high",
     L"<hr noshade size=5>",
     {{100, 10, Black}, {100, 12, Paper}, {100, 14, Black}, {0, 12, Black}, {199, 12, Black}, {100, 15, Paper}}},
    {"WIDTH=150% is ignored", L"<hr noshade width=150%>", {{0, 10, Black}, {199, 10, Black}}},
    {"WIDTH=50% is centred",
     L"<hr noshade width=50%>",
     {{49, 10, Paper}, {50, 10, Black}, {149, 10, Black}, {150, 10, Paper}}},
    {"15 wide in a room of 10",
     L"<div style='width:10px'><hr noshade align=left></div>",
     {{0, 10, Black}, {9, 11, Black}, {20, 10, Paper}}},
    {"COLOR: a solid bar",
     L"<hr color=#0000ff size=4>",
     {{0, 10, Blue}, {100, 11, Blue}, {199, 13, Blue}, {100, 14, Paper}}},
    {"beside a float the rule starts at its edge",
     L"<div style='float:left;width:50px;height:40px;background:#00ff00'></div><hr noshade>",
     {{49, 10, Green}, {50, 10, Black}, {199, 11, Black}}},
    {"beside a float wider than the page nothing is drawn",
     L"<div style='float:left;width:250px;height:40px;background:#00ff00'></div><hr noshade>",
     {{100, 10, Green}, {199, 10, Green}, {199, 11, Green}}},
};

TEST_F(ListItemsDraw, Rules) {
    for (const TRuleDrawCase& Case : RuleDrawCases) {
        SCOPED_TRACE(Case.Name);
        // Without the body margin, the rule's own distance of 10 from the top is what puts its
        // first row at y 10.
        Show(String(L"<body style='margin:0'>") + Case.Html);
        for (const TProbe& P : Case.Probes) EXPECT_EQ(At(P.X, P.Y), P.Color) << P.X << "," << P.Y;
    }
}

}  // namespace
