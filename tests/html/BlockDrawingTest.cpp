// Blocks of small parsed pages painted through the document into a DIB and
// probed: background fill, overflow clipping, borders, hidden blocks and
// relative offsets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/Graphics.h"
#include "tests/html/BlockPages.h"
#include "tests/html/PaintedColors.h"

namespace {

struct TDrawCase {
    const char* Name;
    const wchar_t* Html;
    std::vector<TProbe> Probes;
};

// Pages 200 wide, drawn at scroll position 0 into 200 x 100 of paper.
const TDrawCase DrawCases[] = {
    {"the padding box takes the background, margins stay paper",
     L"<body style='margin:0'><div style='background:#ff0000;height:20px;margin:5px 10px;padding:3px'></div>",
     {{10, 5, Red}, {189, 30, Red}, {9, 5, Paper}, {10, 4, Paper}, {190, 30, Paper}, {10, 31, Paper}}},
    {"overflow hidden cuts the content at the content box",
     L"<body style='margin:0'><div style='overflow:hidden;height:20px;background:#0000ff'>"
     L"<div style='height:50px;background:#00ff00'></div></div>",
     {{5, 10, Green}, {5, 19, Green}, {5, 20, Paper}, {5, 40, Paper}}},
    {"without it the content overflows",
     L"<body style='margin:0'><div style='height:20px;background:#0000ff'>"
     L"<div style='height:50px;background:#00ff00'></div></div>",
     {{5, 10, Green}, {5, 40, Green}, {5, 50, Paper}}},
    {"children draw over their block's background; a later sibling over an earlier one",
     L"<body style='margin:0'><div style='height:30px;background:#0000ff;padding:4px'>"
     L"<div style='height:10px;background:#00ff00'></div></div>",
     {{2, 2, Blue}, {10, 10, Green}, {10, 30, Blue}}},
    {"a solid border around the padding box",
     L"<body style='margin:0'><div style='height:10px;border:solid 2px #000000;background:#ff0000'></div>",
     {{0, 0, Black}, {1, 1, Black}, {199, 13, Black}, {2, 2, Red}, {100, 11, Red}, {100, 14, Paper}}},
    {"a hidden block draws nothing",
     L"<body style='margin:0'><div style='height:20px;background:#ff0000;visibility:hidden'></div>",
     {{10, 10, Paper}}},
    {"relative top 15 moves the background down",
     L"<body style='margin:0'><div style='position:relative;top:15px;height:10px;background:#ff0000'></div>",
     {{10, 5, Paper}, {10, 15, Red}, {10, 24, Red}, {10, 25, Paper}}},
    {"z-order: the higher z-index paints last, whatever the document order",
     L"<body style='margin:0'><div style='position:relative;height:100px'>"
     L"<div style='position:absolute;left:0;top:0;width:50px;height:50px;background:#ff0000;z-index:2'></div>"
     L"<div style='position:absolute;left:20px;top:20px;width:50px;height:50px;background:#00ff00'></div></div>",
     {{25, 25, Red}, {60, 60, Green}}},
};

class BlockDrawing : public testing::Test, protected TPaintedBlockPage {};

TEST_F(BlockDrawing, PaintedPages) {
    for (const TDrawCase& Case : DrawCases) {
        SCOPED_TRACE(Case.Name);
        Show(Case.Html);
        for (const TProbe& P : Case.Probes) EXPECT_EQ(Bitmap.Canvas()->Pixels(P.X, P.Y), P.Color) << P.X << "," << P.Y;
    }
}

// A point and what the document answers there.
struct TLinkCase {
    const char* Name;
    int32_t Pos;     // a point just right of this position's caret, on its line
    int32_t DX, DY;  // or, with Pos -1, this point
    ThtguResultType Result;
    const wchar_t* Url;
    const wchar_t* Title;
};

// The questions that read where lines were drawn, over a page drawn once.
class DrawnPage : public BlockDrawing {
protected:
    // The x and line top of position Pos, measured.
    TPoint PointOf(int32_t Pos) {
        int32_t X = 0, Y = 0;
        EXPECT_TRUE(Document.CursorToXY(Canvas.get(), Pos, X, Y)) << Pos;
        return {X, Y};
    }
    // What the document answers at each case's point.
    template <size_t N>
    void ExpectUrls(const TLinkCase (&Cases)[N]) {
        for (const TLinkCase& Case : Cases) {
            SCOPED_TRACE(Case.Name);
            TPoint P{Case.DX, Case.DY};
            if (Case.Pos >= 0) {
                P = PointOf(Case.Pos);
                P.x += 2;
                P.y += 3;
            }
            TUrlTarget* Target = nullptr;
            TIDObject* Control = nullptr;
            String Title;
            const ThtguResultType Result = Document.GetURL(Canvas.get(), P.x, P.y, Target, Control, Title);
            std::unique_ptr<TUrlTarget> Owned(Target);
            EXPECT_TRUE(Result == Case.Result);
            EXPECT_EQ(Owned ? Owned->URL : String(), Case.Url);
            EXPECT_EQ(Title, Case.Title);
        }
    }
};

// A link and a title in a nested block; the body's title anywhere else.
TEST_F(DrawnPage, UrlAndTitleUnderAPoint) {
    LayOut(L"<body style='margin:0' title=Body><div style='padding:10px'><div title=Tip style='height:50px'>"
           L"<a href='x.htm' title=Go>link</a> plain</div></div>",
           200);
    Paint();
    const TLinkCase Cases[] = {
        {"over the link", 1, 0, 0, ThtguResultType{guUrl, guTitle}, L"x.htm", L"Go"},
        {"over the text after it, the block's title", 6, 0, 0, ThtguResultType{guTitle}, L"", L"Tip"},
        {"in the block below its text", -1, 20, 45, ThtguResultType{guTitle}, L"", L"Tip"},
        {"in the outer block's padding above, the body's", -1, 20, 5, ThtguResultType{guTitle}, L"", L"Body"},
        {"in its padding beside, the body's", -1, 5, 20, ThtguResultType{guTitle}, L"", L"Body"},
        {"in its padding below, the body's", -1, 20, 65, ThtguResultType{guTitle}, L"", L"Body"},
        {"below every block, the body's", -1, 5, 90, ThtguResultType{guTitle}, L"", L"Body"},
    };
    ExpectUrls(Cases);
}

// A picture with a client-side map answers with the area under the point;
// outside every area, or on one without a link, with its own title only.
TEST_F(DrawnPage, APictureWithAMapAnswersThroughItsAreas) {
    LayOut(L"<body style='margin:0'><map name=nav><area shape=rect coords='0,0,19,19' href=left.htm title=Left>"
           L"<area shape=rect coords='20,0,29,19' nohref></map>"
           L"<img usemap='#nav' width=40 height=20 title=Pic>",
           200);
    Paint();
    const TLinkCase Cases[] = {
        {"in the first area", -1, 5, 5, ThtguResultType{guUrl, guTitle}, L"left.htm", L"Left"},
        {"in the area without a link", -1, 25, 5, ThtguResultType{guTitle}, L"", L"Pic"},
        {"in no area", -1, 35, 5, ThtguResultType{guTitle}, L"", L"Pic"},
    };
    ExpectUrls(Cases);
}

// Every position of text wrapped in a nested block: its caret point finds
// it again, and a point on the right half of a character puts the caret
// after it.
TEST_F(DrawnPage, CursorRoundTrip) {
    LayOut(L"<body style='margin:0'><div style='margin-left:20px'><div style='padding:3px'>"
           L"<p style='margin:0'>wrapped words of a nested block go on over lines</p></div></div>",
           200);
    Paint();
    int32_t Lines = 0, LastY = -1;
    for (int32_t Pos = 0; Pos < Document.Len - 1; ++Pos) {
        SCOPED_TRACE(Pos);
        const TPoint P = PointOf(Pos);
        if (P.y != LastY) ++Lines;
        LastY = P.y;
        int32_t XR = 0, YR = 0, Ht = 0;
        bool Intext = false;
        EXPECT_EQ(Document.FindCursor(Canvas.get(), P.x + 1, P.y + 1, XR, YR, Ht, Intext), Pos);
        EXPECT_EQ(XR, P.x);
        EXPECT_EQ(YR, P.y);
        EXPECT_GT(Ht, 0);
        const TPoint Next = PointOf(Pos + 1);
        if (Next.y == P.y && Next.x - P.x >= 4) {
            EXPECT_EQ(Document.FindCursor(Canvas.get(), Next.x - 1, P.y + 1, XR, YR, Ht, Intext), Pos + 1);
        }
    }
    EXPECT_GE(Lines, 2);
}

// An inline element's border, placed by the source positions of its
// start and end, shows around its text.
TEST_F(DrawnPage, InlineBorderShows) {
    LayOut(L"<body style='margin:0'><div><p style='margin:0'>ab <span style='border:3px solid #ff0000'>word</span>"
           L" cd</p></div>",
           200);
    Paint();
    const TPoint Word = PointOf(3), After = PointOf(7);
    TCanvas* Canvas = Bitmap.Canvas();
    int32_t Red = 0;
    for (int32_t Y = 0; Y < 40; ++Y)
        for (int32_t X = 0; X < 200; ++X)
            if (Canvas->Pixels(X, Y) == 0x0000FF) {
                ++Red;
                EXPECT_GE(X, Word.x - 6) << X << "," << Y;
                EXPECT_LE(X, After.x + 6) << X << "," << Y;
            }
    EXPECT_GT(Red, 2 * 3 * (After.x - Word.x));
}

}  // namespace
