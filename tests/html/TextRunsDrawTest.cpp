// Runs of text drawn by the viewer end where the next run begins: a line
// split into runs (underlined, linked, highlighted) shows its glyphs where
// the same line in one run shows them, and after a run (bold, highlighted,
// letter-spaced) the next begins where its last glyph's advance ends. Among
// the faces and sizes are ones that GDI draws at other advances than it measures
// (Wine: the Liberation Sans that stands for Arial and Segoe UI at 15 and 16
// pixels, Liberation Serif and Tahoma at 13 to 16; none of them at 20), so
// nothing here pins a glyph width: lines are compared with lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Forms.h"
#include "html/viewer/HtmlViewer.h"
#include "tests/html/ViewerOnAForm.h"

namespace {

constexpr int32_t PageWidth = 300, PageHeight = 40;
constexpr TColor Highlight = 0xFFFF00;      // cyan: a highlighted run's background
constexpr TColor MarkHighlight = 0x00FFFF;  // yellow: mark's
constexpr TColor Marker = 0x00FF80;         // the background of the run after the one probed

const char* const Faces[] = {"'Segoe UI'", "Arial", "'Times New Roman'", "Tahoma"};
const char* const Sizes[] = {"13px", "15px", "16px", "20px"};
// Wrapped lines and unwrapped ones are drawn on separate paths.
const char* const WhiteSpaces[] = {"normal", "nowrap"};

class TextRunsDraw : public ViewerOnAForm {
protected:
    void SetUp() override {
        ViewerOnAForm::SetUp();
        ShowPageAlone();
        Bitmap.SetPixelFormat(pf24bit);
        Bitmap.SetSize(PageWidth, PageHeight);
    }

    // Shows Body in one paragraph of Font and WhiteSpace on white paper.
    void Show(const std::string& Font, const std::string& WhiteSpace, const std::string& Body) {
        const std::string Page = "<p style=\"margin: 0; font: " + Font + "; white-space: " + WhiteSpace + "\">" + Body;
        Viewer->LoadFromString(String(Page.begin(), Page.end()));
        Bitmap.Canvas()->Brush()->SetColor(clWhite);
        Bitmap.Canvas()->Brush()->SetStyle(bsSolid);
        Bitmap.Canvas()->FillRect(TRect{0, 0, PageWidth, PageHeight});
        Viewer->PaintDocument(Bitmap.Canvas(), TRect{0, 0, PageWidth, PageHeight});
    }
    // Glyphs and lines, their smoothed edges too, are ink; paper and
    // highlights are not.
    bool InkAt(int32_t X, int32_t Y) {
        const TColor C = Bitmap.Canvas()->Pixels(X, Y);
        return C != clWhite && C != Highlight && C != MarkHighlight && C != Marker;
    }
    // The columns with ink between rows Top and Bottom, as the first
    // and last column of each stretch of them.
    std::vector<int32_t> InkColumns(int32_t Top, int32_t Bottom) {
        std::vector<int32_t> Edges;
        bool Before = false;
        for (int32_t X = 0; X <= PageWidth; ++X) {
            bool Ink = false;
            for (int32_t Y = Top; Y < Bottom && X < PageWidth && !Ink; ++Y) Ink = InkAt(X, Y);
            if (Ink != Before) Edges.push_back(Ink ? X : X - 1);
            Before = Ink;
        }
        return Edges;
    }
    // The first row with ink and the row after the last.
    void InkRows(int32_t& Top, int32_t& Bottom) {
        Top = Bottom = 0;
        for (int32_t Y = 0; Y < PageHeight; ++Y)
            for (int32_t X = 0; X < PageWidth; ++X)
                if (InkAt(X, Y)) {
                    if (Bottom == 0) Top = Y;
                    Bottom = Y + 1;
                    break;
                }
    }
    // The last column with ink; -1 for none.
    int32_t LastInkColumn() {
        for (int32_t X = PageWidth - 1; X >= 0; --X)
            for (int32_t Y = 0; Y < PageHeight; ++Y)
                if (InkAt(X, Y)) return X;
        return -1;
    }
    int32_t FirstMarkerColumn() {
        for (int32_t X = 0; X < PageWidth; ++X)
            for (int32_t Y = 0; Y < PageHeight; ++Y)
                if (Bitmap.Canvas()->Pixels(X, Y) == Marker) return X;
        return -1;
    }

    TBitmap Bitmap;
};

// "xxxx zzzz xxxx" with its middle word in an element of its own keeps every
// glyph in its place: only the runs' drawn extents decide where the next
// run begins. No glyph reaches below the line's base, where underlines are.
TEST_F(TextRunsDraw, ARunOfItsOwnMovesNoGlyph) {
    const char* const Middles[] = {"<u>zzzz</u>", "<a href=\"x.htm\">zzzz</a>",
                                   "<span style=\"background: #00FFFF\">zzzz</span>", "<mark>zzzz</mark>"};
    for (const char* Face : Faces)
        for (const char* Size : Sizes)
            for (const char* WhiteSpace : WhiteSpaces) {
                const std::string Font = std::string(Size) + " " + Face;
                SCOPED_TRACE(Font + ", " + WhiteSpace);
                Show(Font, WhiteSpace, "xxxx zzzz xxxx");
                int32_t Top, Bottom;
                InkRows(Top, Bottom);
                const std::vector<int32_t> OneRun = InkColumns(Top, Bottom);
                ASSERT_GE(OneRun.size(), 6u);
                for (const char* Middle : Middles) {
                    SCOPED_TRACE(Middle);
                    Show(Font, WhiteSpace, std::string("xxxx ") + Middle + " xxxx");
                    EXPECT_EQ(InkColumns(Top, Bottom), OneRun);
                }
            }
}

// A run and the run after it meet: the space between the run's last glyph
// and the next run's background is that glyph's own side bearing and letter
// spacing, the same after eight glyphs as after one.
TEST_F(TextRunsDraw, TheNextRunBeginsWhereTheLastGlyphsAdvanceEnds) {
    const struct {
        const char *Open, *Close;
    } Elements[] = {{"", ""},
                    {"<b>", "</b>"},
                    {"<span style=\"background: #00FFFF\">", "</span>"},
                    {"<span style=\"letter-spacing: 2px\">", "</span>"}};
    const std::string Next = "<span style=\"background: #80FF00\">&nbsp;</span>";
    for (const char* Face : Faces)
        for (const char* Size : Sizes)
            for (const char* WhiteSpace : WhiteSpaces)
                for (const auto& E : Elements) {
                    SCOPED_TRACE(std::string(Size) + " " + Face + ", " + WhiteSpace + ", " + E.Open);
                    const auto SpaceAfter = [&](const std::string& Glyphs) {
                        Show(std::string(Size) + " " + Face, WhiteSpace, E.Open + Glyphs + E.Close + Next);
                        return FirstMarkerColumn() - (LastInkColumn() + 1);
                    };
                    EXPECT_EQ(SpaceAfter("xxxxxxxx"), SpaceAfter("x"));
                }
}

}  // namespace
