// Text drawn as glyph outlines: pen positions worked out by hand with a
// small font whose every advance is half an em (10 units at font-size 20)
// and whose letters A, B and C are squares from 0.1 to 0.4 em wide and 0.7
// em high, with no ascent or descent of its own (a broken font's metrics);
// and Liberation Sans, loaded by its path.
#include <gtest/gtest.h>

#include <cmath>

#include "ReaderFixture.h"
#include "svg/TextFamilies.h"
#include "tests/graphics/FontFiles.h"

namespace {

// The fonts join the process's font manager once.
class SvgText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool Loaded = [] {
            // The manager holds these two alone, whatever the system loads
            // for SVG text, so that the match of a family is known.
            LoadSvgTextFamilies();
            GlobalFontManager()->Clear();
            auto Add = [](const std::string& Bytes) {
                auto* Reader = new TFontReader();
                if (!LoadFontBytes(*Reader, Bytes)) {
                    delete Reader;
                    return false;
                }
                return GlobalFontManager()->ValidateAndAdd(Reader);
            };
            const TTestContour Square = {{100, 0, true}, {100, 700, true}, {400, 700, true}, {400, 0, true}};
            TTestFont Font;
            Font.Ascent = Font.Descent = 0;
            for (int32_t I = 0; I < 3; ++I) Font.Glyphs.push_back({SimpleGlyph({Square}), 100});
            return Add(Font.Bytes()) && Add(FontFileBytes("LiberationSans-Regular.ttf"));
        }();
        fLoaded = Loaded;
    }
    void SetUp() override {
        if (!fLoaded) GTEST_SKIP() << "fonts-liberation's LiberationSans-Regular.ttf is missing";
    }
    static inline bool fLoaded = false;
};

constexpr TColor32 Black = 0xFF000000;

// Font-size 20 unless the root says otherwise (a size of 0 inherits).
std::string Doc100(const std::string& Body, const std::string& Root = "font-size='20'") {
    return "<svg viewBox='0 0 100 40' font-family='T' " + Root + ">" + Body + "</svg>";
}

struct TTextCase {
    const char* name;
    std::string body;
    std::vector<std::pair<int32_t, int32_t>> inked, clear;
    std::string root = "font-size='20'";
};

void CheckText(const TTextCase& Case) {
    auto Img = Draw(Doc100(Case.body, Case.root), 100, 40);
    for (auto [X, Y] : Case.inked) EXPECT_EQ(PixelAt(*Img, X, Y), Black) << Case.name << " at " << X << "," << Y;
    for (auto [X, Y] : Case.clear) EXPECT_EQ(PixelAt(*Img, X, Y), 0u) << Case.name << " at " << X << "," << Y;
}

// A glyph square of a character placed at pen x P covers P+2..P+8, and
// baseline-14..baseline, at font-size 20.
TEST_F(SvgText, RunsFollowThePen) {
    const TTextCase Cases[] = {
        {"runs in order", "<text x='10' y='30'>AB<tspan>AB</tspan>AB</text>",
         {{15, 20}, {25, 20}, {35, 20}, {55, 20}, {65, 20}},
         {{20, 20}, {75, 20}, {15, 15}}},
        {"tspan with its own x", "<text x='10' y='30'>AB<tspan x='60'>A</tspan>A</text>",
         {{15, 20}, {65, 20}, {75, 20}},
         {{35, 20}, {85, 20}}},
        {"anchor middle", "<text x='50' y='30' text-anchor='middle'>AB<tspan>AB</tspan>AB</text>",
         {{25, 20}, {75, 20}},
         {{15, 20}, {85, 20}}},
        {"anchor end", "<text x='70' y='30' text-anchor='end'>ABC</text>",
         {{45, 20}, {65, 20}},
         {{35, 20}, {75, 20}}},
        {"font-size 1", "<text x='10' y='30' font-size='1'>AAAAAAAAAA</text>", {}, {{15, 29}, {10, 29}}},
        // Size 0 counts as 16: squares 1.6..6.4 of every 8, 11.2 high.
        {"font-size 0", "<text x='10' y='30' font-size='0'>AA</text>", {{14, 25}, {21, 25}}, {{17, 25}, {14, 17}}, ""},
        // The small font has no space: the cache takes Liberation Sans's,
        // 569 / 2048 em (5.56 at size 20).
        {"blanks collapse", "<text x='10' y='30'>A    B</text>", {{15, 20}, {30, 20}}, {{25, 20}, {35, 20}}},
        {"leading blank", "<text x='10' y='30'> A</text>", {{20, 20}}, {{15, 20}, {25, 20}}},
        {"tspan dy", "<text x='10' y='20'>A<tspan dy='10'>A</tspan>A</text>",
         {{15, 10}, {25, 25}, {35, 25}},
         {{15, 25}, {25, 10}}},
        {"text dy ignored", "<text x='10' y='20' dy='10'>A</text>", {{15, 10}}, {{15, 25}}},
        {"baseline-shift super", "<text x='10' y='30'>A<tspan baseline-shift='super'>A</tspan></text>",
         {{15, 25}, {25, 10}},
         {{25, 25}}},
        {"no-break spaces advance by textLength",
         "<text x='10' y='30' textLength='40'>&#160;&#160;<tspan>A</tspan></text>", {{55, 20}}, {{15, 20}}},
    };
    for (const TTextCase& Case : Cases) CheckText(Case);
}

// Lists place characters one by one, from the innermost container whose
// list reaches them; an absolute position begins a chunk that its own
// text-anchor aligns.
TEST_F(SvgText, PositionListsAndChunks) {
    const TTextCase Cases[] = {
        {"x list", "<text x='10 40 70' y='30'>ABCA</text>", {{15, 20}, {45, 20}, {75, 20}, {85, 20}},
         {{25, 20}, {35, 20}, {55, 20}}},
        {"y list", "<text x='10' y='30 20'>AB</text>", {{15, 25}, {25, 10}}, {{25, 25}, {15, 10}}},
        {"dx list", "<text x='10' y='30' dx='0 20'>AB</text>", {{15, 20}, {45, 20}}, {{25, 20}}},
        {"dy list", "<text x='10' y='20' dy='0 10'>AB</text>", {{15, 10}, {25, 25}}, {{25, 10}}},
        {"the text's list reaches a tspan", "<text x='10 60' y='30'>A<tspan>B</tspan></text>", {{15, 20}, {65, 20}},
         {{25, 20}}},
        {"the tspan's own x wins", "<text x='10 60' y='30'>A<tspan x='30'>B</tspan></text>", {{15, 20}, {35, 20}},
         {{65, 20}}},
        {"a tspan's list", "<text x='10' y='30'>A<tspan x='30 70'>AB</tspan>C</text>",
         {{15, 20}, {35, 20}, {75, 20}, {85, 20}},
         {{25, 20}, {45, 20}}},
        {"a leading blank takes no position", "<text x='10 40' y='30'> AB</text>", {{15, 20}, {45, 20}},
         {{25, 20}, {55, 20}}},
        {"each chunk its own anchor",
         "<text x='50' y='30' text-anchor='end'>AB<tspan x='60' text-anchor='start'>A</tspan></text>",
         {{35, 20}, {45, 20}, {65, 20}},
         {{15, 20}, {25, 20}, {55, 20}}},
        {"a tspan centred on its x", "<text x='10' y='30'>A<tspan x='50' text-anchor='middle'>AB</tspan></text>",
         {{15, 20}, {45, 20}, {55, 20}},
         {{25, 20}, {65, 20}}},
        {"a chunk from a list entry", "<text x='10 50' y='30' text-anchor='middle'>AAB</text>",
         {{10, 20}, {45, 20}, {55, 20}},
         {{20, 20}, {65, 20}}},
    };
    for (const TTextCase& Case : Cases) CheckText(Case);
}

TEST_F(SvgText, TextOnAPath) {
    const std::string Path = "<defs><path id='p' d='M10,30 H90'/><path id='two' d='M10,15 H40 M10,35 H90'/></defs>";
    auto Ink = [&](const std::string& Body, const TRect& Area, const std::string& Root = "font-size='20'") {
        auto Img = Draw(Doc100(Path + Body, Root), 100, 40);
        double Sum = 0;
        for (int32_t Y = Area.top; Y < Area.bottom; ++Y)
            for (int32_t X = Area.left; X < Area.right; ++X) Sum += AlphaAt(*Img, X, Y) / 255.0;
        return Sum;
    };
    const TRect Whole = {0, 0, 100, 40};
    EXPECT_GT(Ink("<text><textPath href='#p'>AB</textPath></text>", Whole), 20);
    EXPECT_EQ(Ink("<text x='10' y='30'>A<textPath href='#p'>AB</textPath></text>", Whole), 14 * 6);  // the run alone
    EXPECT_EQ(Ink("<text font-size='0'><textPath href='#p'>AB</textPath></text>", Whole, ""), 0);
    // Justified on one sub-path, the last character reaches the path's end.
    EXPECT_GT(Ink("<text text-anchor='justify'><textPath href='#p'>ABC</textPath></text>", {80, 0, 100, 40}), 10);
    EXPECT_EQ(Ink("<text><textPath href='#p'>ABC</textPath></text>", {80, 0, 100, 40}), 0);
    // Four characters do not fit the first sub-path, 30 long: the rest go
    // on along the second.
    EXPECT_GT(Ink("<text><textPath href='#two'>ABCABC</textPath></text>", {0, 25, 100, 40}), 10);
}

// Drawn again, a text is where it was: the anchor shift is not applied a
// second time (the tspan's dx alone would move it).
TEST_F(SvgText, DrawnTwiceGivesTheSamePixels) {
    TLoaded Doc("<svg viewBox='0 0 100 40' font-family='Liberation Sans' font-size='20'><text x='50' y='30' "
                "text-anchor='middle'>Ab<tspan dx='10'>cd</tspan></text></svg>");
    TRaster32 First(100, 40), Second(100, 40);
    Doc.Reader.DrawImage(&First, true);
    Doc.Reader.DrawImage(&Second, true);
    EXPECT_GT(Coverage(First), 50);
    EXPECT_TRUE(First.Pixels() == Second.Pixels());
}

// The text-length box of a font without ascent and descent is left out
// instead of becoming 0 / 0 (the first text gives the reader its font).
TEST_F(SvgText, BrokenFontMetricsGiveNoTextLengthBox) {
    TLoaded Doc(Doc100("<text>A</text><text id='t' x='10' y='30' textLength='40' opacity='0.5'>&#160;</text>"));
    TRaster32 Img(100, 40);
    Doc.Reader.DrawImage(&Img, true);
    const TRectD B = Doc.Find("t")->fDrawData.bounds;
    for (double V : {B.Left, B.Top, B.Right, B.Bottom}) EXPECT_TRUE(std::isfinite(V));
}

}  // namespace
