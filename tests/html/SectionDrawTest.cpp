// Sections drawn into a 32-bit DIB and probed: the selection, sub- and
// superscripts, inline borders across two lines and the spaces of a
// justified line. Text is measured and drawn by GDI in the same font, so
// probes are placed from the layout's own positions, never from fixed
// glyph widths.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "html/layout/Document.h"
#include "html/layout/MeasuringCanvas.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/PaintedColors.h"

namespace {

constexpr TColor Yellow = 0x00FFFF;

class SectionDraw : public testing::Test {
protected:
    SectionDraw() : Bitmap(400, 200) {}

    // A section of Text in an 18 point font of Color, with a background
    // colour Background (clNone for none); the font's run starts again at
    // each of Starts, as at the start and end of an inline element.
    TSection* Build(const String& Text, TColor Color = Black, TColor Background = clNone,
                    std::initializer_list<int32_t> Starts = {}) {
        auto* S = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
        for (size_t I = 0; I < Text.size(); ++I) S->AddChar(Text[I], static_cast<int32_t>(I));
        ThtFontInfo Info;
        Info.iName = L"Arial";
        Info.iSize = 18;
        Info.iColor = Color;
        Info.ibgColor = Background;
        std::unique_ptr<ThtFont> Font = FontCacheInstance().GetFontLike(Info, DefaultPixelsPerInch);
        TFontObj* Run = S->Fonts.GetFont(0);
        Run->ReplaceFont(Font.get());
        Run->TheFont.SetColor(Color);
        Run->TheFont.bgColor = Background;
        for (int32_t Start : Starts) S->Fonts.Add(new TFontObj(S, &Run->TheFont, Start));
        TSection* Added = S;
        Document.Add(Added, 0);
        return Added;
    }
    // Lays the document out at Width and paints it on fresh paper.
    void LayoutAndDraw(int32_t Width) {
        Layout(Width);
        Draw();
    }
    void Layout(int32_t Width) {
        int32_t Scroll = 0, Curs = 0;
        Document.DoLogic(Measuring.get(), 0, Width, 200, 0, Scroll, Curs);
    }
    // Paints the document's part above Bottom on fresh paper.
    void Draw(int32_t Bottom = 200) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Paper);
        Canvas()->FillRect(Rect(0, 0, 400, 200));
        Document.Draw(Canvas(), Rect(0, 0, 400, Bottom), 400, 0, 0, 0, 0);
    }
    TCanvas* Canvas() { return Bitmap.Canvas(); }
    TColor At(int32_t X, int32_t Y) { return Canvas()->Pixels(X, Y); }
    int32_t CountOf(TColor Color, const TRect& R) {
        int32_t N = 0;
        for (int32_t Y = R.top; Y < R.bottom; ++Y)
            for (int32_t X = R.left; X < R.right; ++X) N += At(X, Y) == Color;
        return N;
    }
    // The columns that hold anything but paper between rows Top and Bottom,
    // as runs of adjacent columns: their first columns.
    std::vector<int32_t> InkStarts(int32_t Top, int32_t Bottom) {
        std::vector<int32_t> Starts;
        bool Before = false;
        for (int32_t X = 0; X < 400; ++X) {
            bool Ink = false;
            for (int32_t Y = Top; Y < Bottom && !Ink; ++Y) Ink = At(X, Y) != Paper;
            if (Ink && !Before) Starts.push_back(X);
            Before = Ink;
        }
        return Starts;
    }
    // The first row that holds anything but paper; -1 for none.
    int32_t InkTop() {
        for (int32_t Y = 0; Y < 200; ++Y)
            for (int32_t X = 0; X < 400; ++X)
                if (At(X, Y) != Paper) return Y;
        return -1;
    }

    TFixedPropertyFonts Fonts{16, 8};
    ThtDocument Document;
    std::unique_ptr<ThtMeasuringCanvas> Measuring = CreateMeasuringCanvas();
    TBitmap Bitmap;
};

// A selected run swaps its colours; a run without a background shows the
// inverse of its text colour on its text colour.
TEST_F(SectionDraw, ASelectedRunIsDrawnInverse) {
    const struct {
        TColor Color, Background;
        bool Selected;
        TColor Ground, Ink;  // the colour that fills most of the line and the glyphs'
    } Cases[] = {
        {Black, clNone, true, Black, Paper},
        {Red, Yellow, true, Red, Yellow},
        {Red, Yellow, false, Yellow, Red},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Color << " on " << Case.Background << " selected " << Case.Selected);
        Document.Clear();
        TSection* S = Build(L"mmmmmm", Case.Color, Case.Background);
        Document.SelB = 0;
        Document.SelE = Case.Selected ? S->Len : 0;
        LayoutAndDraw(400);
        const ThtLineRec& LR = *S->Lines[0];
        SIZE Size{0, 0};
        S->Fonts.GetFont(0)->TheFont.AssignToCanvas(Canvas());
        GetTextExtentPoint32W(Canvas()->TextHandle(), L"mmmmmm", 6, &Size);
        const TRect Box{LR.DrawXX, LR.DrawY + 2, LR.DrawXX + Size.cx, LR.DrawY + LR.LineHt - 2};
        const int32_t Area = (Box.right - Box.left) * (Box.bottom - Box.top);
        EXPECT_GT(CountOf(Case.Ground, Box), Area / 2);
        EXPECT_GT(CountOf(Case.Ink, Box), Area / 10);
        EXPECT_EQ(At(Box.right + 2, (Box.top + Box.bottom) / 2), Paper);
    }
}

// A subscript is drawn its font's descent / 2 + 1 lower, a superscript a
// third of its font's height higher.
TEST_F(SectionDraw, SubAndSuperscriptsShiftTheBaseline) {
    TSection* S = Build(L"HH");
    S->LineHeight = 80;  // room above the text for the superscript
    TFontObj& Run = *S->Fonts.GetFont(0);
    LayoutAndDraw(400);
    const int32_t Plain = InkTop();
    ASSERT_GE(Plain, 0);
    const struct {
        ThtAlignmentStyle Script;
        int32_t Shift;
    } Cases[] = {{aSub, Run.Descent / 2 + 1}, {aJs, -(Run.FontHeight / 3)}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Script);
        ASSERT_NE(Case.Shift, 0);
        Run.SScript = Case.Script;
        Draw();
        EXPECT_EQ(InkTop(), Plain + Case.Shift);
    }
}

// An inline element whose border spans two lines is closed on the left
// and open on the right on the first, and the other way round on the
// second.
TEST_F(SectionDraw, AnInlineBorderAcrossTwoLinesIsOpenWhereItGoesOn) {
    // "bbbb cccc" has the border: "aaaa bbbb " breaks from "cccc dddd".
    auto Rec = std::make_unique<ThtInlineRec>();
    for (ThtPropertyIndex Side : {BorderLeftWidth, BorderTopWidth, BorderRightWidth, BorderBottomWidth})
        Rec->MargArray[Side] = 2;
    for (ThtPropertyIndex Side : {BorderLeftColor, BorderTopColor, BorderRightColor, BorderBottomColor})
        Rec->MargArray[Side] = Red;
    for (ThtPropertyIndex Side : {BorderLeftStyle, BorderTopStyle, BorderRightStyle, BorderBottomStyle})
        Rec->MargArray[Side] = bssSolid;
    Rec->MargArray[BackgroundColor] = clNone;
    ThtInlineRec& Inline = *Rec;
    Document.InlineList->Add(Rec.release());
    TSection* S = Build(L"aaaa bbbb cccc dddd", Black, clNone, {5, 14});
    Measuring->SelectFont(S->Fonts.GetFont(0)->TheFont);
    const int32_t FirstLine = Measuring->TextWidth(L"aaaa bbbb");
    Layout(FirstLine + 10);
    ASSERT_EQ(S->Lines.Count(), 2);
    ASSERT_EQ(S->Lines[0]->Ln, 10);
    // The record as converted to document positions, which layout marks
    // for converting again.
    Inline.StartB = 5;
    Inline.EndB = 14;
    Document.InlineList->NeedsConverting = false;
    Draw();

    const ThtLineRec &L1 = *S->Lines[0], &L2 = *S->Lines[1];
    ASSERT_TRUE(L1.BorderList && L2.BorderList);
    ASSERT_EQ(L1.BorderList->Count(), 1);
    ASSERT_EQ(L2.BorderList->Count(), 1);
    const ThtBorderRec &P1 = *(*L1.BorderList)[0], &P2 = *(*L2.BorderList)[0];
    EXPECT_FALSE(P1.OpenStart);
    EXPECT_TRUE(P1.OpenEnd);
    EXPECT_TRUE(P2.OpenStart);
    EXPECT_FALSE(P2.OpenEnd);
    EXPECT_EQ(P1.BRect.left, L1.DrawXX + Measuring->TextWidth(L"aaaa "));
    EXPECT_EQ(P2.BRect.left, L2.DrawXX);
    EXPECT_EQ(P2.BRect.right, L2.DrawXX + Measuring->TextWidth(L"cccc"));

    const auto Mid = [](const TRect& R) { return (R.top + R.bottom) / 2; };
    const TRect &R1 = P1.BRect, &R2 = P2.BRect;
    const struct {
        const char* What;
        int32_t X, Y;
        bool IsRed;
    } Probes[] = {
        {"line 1 left side", R1.left - 1, Mid(R1), true},
        {"line 1 left side, outer", R1.left - 2, Mid(R1), true},
        {"line 1 top", (R1.left + R1.right) / 2, R1.top - 1, true},
        {"line 1 bottom", (R1.left + R1.right) / 2, R1.bottom, true},
        {"line 1 open right", R1.right, Mid(R1), false},
        {"line 1 open right, outer", R1.right + 1, Mid(R1), false},
        {"line 2 open left", R2.left - 1, Mid(R2), false},
        {"line 2 open left, outer", R2.left - 2, Mid(R2), false},
        {"line 2 right side", R2.right, Mid(R2), true},
        {"line 2 right side, outer", R2.right + 1, Mid(R2), true},
        {"line 2 top", (R2.left + R2.right) / 2, R2.top - 1, true},
    };
    for (const auto& P : Probes) EXPECT_EQ(At(P.X, P.Y) == Red, P.IsRed) << P.What << " at " << P.X << "," << P.Y;
}

// Ten extra pixels over three spaces: 3, 3 and 4, so the glyphs after
// them move by 3, 6 and 10.
TEST_F(SectionDraw, AJustifiedLineSharesItsExtraPixelsOverItsSpaces) {
    TSection* S = Build(L"I I I I");
    LayoutAndDraw(400);
    ThtLineRec& LR = *S->Lines[0];
    const int32_t Top = LR.DrawY, Bottom = LR.DrawY + LR.LineHt;
    const std::vector<int32_t> Plain = InkStarts(Top, Bottom);
    ASSERT_EQ(Plain.size(), 4u);
    LR.Spaces = 3;
    LR.Extra = 10;
    Draw();
    const std::vector<int32_t> Justified = InkStarts(Top, Bottom);
    ASSERT_EQ(Justified.size(), 4u);
    const int32_t Moved[] = {0, 3, 6, 10};
    for (size_t I = 0; I < 4; ++I) EXPECT_EQ(Justified[I] - Plain[I], Moved[I]) << "glyph " << I;
}

// Printing leaves a line that crosses the page's bottom for the next page
// and ends the page above it, unless a line is taller than the page.
TEST_F(SectionDraw, APrintedPageEndsAboveTheLineThatWouldCrossIt) {
    TSection* S = Build(L"aaaa bbbb cccc");
    Measuring->SelectFont(S->Fonts.GetFont(0)->TheFont);
    const int32_t Width = Measuring->TextWidth(L"aaaa") + 10;
    Layout(Width);
    ASSERT_EQ(S->Lines.Count(), 3);
    const int32_t LineHt = S->Lines[0]->LineHt;  // every line is one of text
    Document.Printing = true;
    const struct {
        int32_t Bottom;
        int32_t PageBottom;
        bool Drawn[3];
    } Cases[] = {
        {LineHt + LineHt / 2, LineHt, {true, false, false}},
        {2 * LineHt, 2 * LineHt, {true, true, false}},
        {LineHt / 2, LineHt / 2, {true, true, true}},  // no line fits on a page: each is drawn cut
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Bottom);
        Layout(Width);
        Draw(Case.Bottom);
        EXPECT_EQ(Document.PageBottom, Case.PageBottom);
        for (int32_t I = 0; I < 3; ++I) EXPECT_EQ(S->Lines[I]->Drawn, Case.Drawn[I]) << "line " << I;
    }
}

}  // namespace
