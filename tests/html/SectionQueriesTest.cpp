// Questions of position asked of drawn pages: the caret just left of a
// line, a server-side map's click point, and a link around a picture.
#include <gtest/gtest.h>

#include <memory>

#include "frame/Graphics.h"
#include "tests/html/BlockPages.h"

namespace {

class SectionQueries : public testing::Test, protected TPaintedBlockPage {
protected:
    // The link under (X, Y), empty for none.
    String UrlAt(int32_t X, int32_t Y) {
        TUrlTarget* Target = nullptr;
        TIDObject* Control = nullptr;
        String Title;
        const ThtguResultType Result = Document.GetURL(Canvas.get(), X, Y, Target, Control, Title);
        const std::unique_ptr<TUrlTarget> Owned(Target);
        EXPECT_EQ(Result.Contains(guUrl), Owned != nullptr);
        return Owned ? Owned->URL : String();
    }
};

struct TLeftCase {
    const char* Name;
    int32_t X;
    int32_t Position;  // -1: none
};

// The line's text starts at x 20.
const TLeftCase LeftCases[] = {
    {"5 pixels left of the first character", 15, 0},
    {"10 pixels left", 10, 0},
    {"11 pixels left is off the line", 9, -1},
};

TEST_F(SectionQueries, APointJustLeftOfALineGivesItsFirstPosition) {
    Show(L"<body style='margin:0'><p style='margin:0 0 0 20px'>word and more</p>");
    for (const TLeftCase& Case : LeftCases) {
        SCOPED_TRACE(Case.Name);
        int32_t XR = -1, YR = -1, CaretHt = 0;
        bool Intext = true;
        EXPECT_EQ(Document.FindCursor(Canvas.get(), Case.X, 5, XR, YR, CaretHt, Intext), Case.Position);
        if (Case.Position < 0) continue;
        EXPECT_FALSE(Intext);
        EXPECT_EQ(XR, 20);
        EXPECT_EQ(YR, 0);
        EXPECT_GT(CaretHt, 0);
    }
}

// A picture with ISMAP in a link reports the point within it after the URL.
TEST_F(SectionQueries, AServerSideMapAppendsThePointInThePicture) {
    Show(L"<body style='margin:0'><a href=map.htm><img ismap border=0 width=40 height=30></a>");
    EXPECT_EQ(UrlAt(3, 7), L"map.htm?3,7");
    EXPECT_EQ(UrlAt(12, 20), L"map.htm?12,20");
}

// In the space beside a picture its placeholder does not report the link
// around it; the picture itself and the link's text do.
TEST_F(SectionQueries, APlaceholderDoesNotReportTheLinkAroundIt) {
    Show(L"<body style='margin:0'><a href=x.htm>ab<img hspace=10 border=0 width=20 height=20>cd</a>");
    int32_t X = 0, Y = 0, AfterX = 0, AfterY = 0;
    ASSERT_TRUE(Document.CursorToXY(Canvas.get(), 2, X, Y));
    ASSERT_TRUE(Document.CursorToXY(Canvas.get(), 3, AfterX, AfterY));
    ASSERT_EQ(AfterX - X, 40);
    EXPECT_EQ(UrlAt(X + 3, Y + 15), L"");
    EXPECT_EQ(UrlAt(X + 20, Y + 15), L"x.htm");
    EXPECT_EQ(UrlAt(AfterX + 2, Y + 15), L"x.htm");
}

}  // namespace
