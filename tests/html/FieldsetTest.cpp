// Fieldsets of small parsed pages laid out: the box they get without a
// style, how a legend moves the top border, and the widths a legend adds.
#include <gtest/gtest.h>

#include "tests/html/BlockPages.h"

namespace {

// Each test lays a small page out at a width of 200 with LayOut, then reads the computed box back
// from the fieldset with id f. Fieldset() looks the block up by id again at each call, so it has
// to follow LayOut; its reference cast throws if the element was built as another kind of block.
// Body margins are set to 0 so that the expected positions and widths come from the fieldset
// alone.
class Fieldsets : public testing::Test, protected TBlockPage {
protected:
    TFieldsetBlock& Fieldset() { return dynamic_cast<TFieldsetBlock&>(Block(L"f")); }
};

TEST_F(Fieldsets, UnstyledBoxIsAThinGreyBorderWithPadding) {
    LayOut(L"<body style='margin:0'><fieldset id=f>text</fieldset>", 200);
    const ThtMarginArray& MA = Fieldset().MargArray;
    EXPECT_TRUE(Fieldset().HasBorderStyle);
    EXPECT_EQ(MA[MarginTop], 10);
    for (ThtPropertyIndex Side : {BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle})
        EXPECT_EQ(MA[Side], bssSolid) << Side;
    for (ThtPropertyIndex Side : {BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor})
        EXPECT_EQ(MA[Side], 0xB2ACA5) << Side;
    for (ThtPropertyIndex Side : {BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth})
        EXPECT_EQ(MA[Side], 1) << Side;
    for (ThtPropertyIndex Side : {PaddingTop, PaddingRight, PaddingBottom, PaddingLeft})
        EXPECT_EQ(MA[Side], 10) << Side;
    // Border 1 and padding 10 on each side take 22 in all, which leaves 178 of the 200; the side
    // margins must therefore add nothing.
    EXPECT_EQ(Fieldset().ContentWidth, 200 - 2 * 11);
}

// The last three fields are the pixel values expected after layout, with any shift caused by the
// legend already included.
struct TLegendCase {
    const char* Name;
    const wchar_t* Html;
    int32_t MarginTop, PaddingTop, BorderTop;
};

// Body margin 0, so the fieldset's top is 0 and its top border lies at the
// top margin.
const TLegendCase LegendCases[] = {
    {"a legend 40 high: the border runs 20 down, through it",
     L"<fieldset id=f><legend><div style='height:40px'></div></legend>x</fieldset>", 20, 19, 1},
    {"a legend as high as margin, border and padding changes nothing",
     L"<fieldset id=f><legend><div style='height:21px'></div></legend>x</fieldset>", 10, 10, 1},
    {"a legend lower than them changes nothing",
     L"<fieldset id=f><legend><div style='height:5px'></div></legend>x</fieldset>", 10, 10, 1},
    {"an odd excess goes one more to the margin",
     L"<fieldset id=f><legend><div style='height:24px'></div></legend>x</fieldset>", 12, 11, 1},
    {"a style's own box stays; the legend is measured against it",
     L"<fieldset id=f style='margin-top:4px;padding:2px;border:solid 3px #000000'>"
     L"<legend><div style='height:20px'></div></legend>x</fieldset>",
     4 + 6, 2 + 5, 3},
    {"a given top margin of 0 is kept", L"<fieldset id=f style='margin-top:0'>x</fieldset>", 0, 10, 1},
};

// A legend higher than top margin, border and padding together has its excess split between margin
// and padding, while the border keeps its width. Unstyled these make 10 + 1 + 10 = 21, so a legend
// of 24 leaves 3: the margin gets 2 and the padding 1, giving 12 + 1 + 11 = 24. In the styled case
// 4 + 3 + 2 = 9 leaves 11 of 20, split 6 and 5.
TEST_F(Fieldsets, LegendHeightMovesTheTopBorder) {
    for (const TLegendCase& Case : LegendCases) {
        SCOPED_TRACE(Case.Name);
        LayOut(String(L"<body style='margin:0'>") + Case.Html, 200);
        // Taken anew after each LayOut, so that it refers to the fieldset of the current case.
        const ThtMarginArray& MA = Fieldset().MargArray;
        EXPECT_EQ(MA[MarginTop], Case.MarginTop);
        EXPECT_EQ(MA[PaddingTop], Case.PaddingTop);
        EXPECT_EQ(MA[BorderTopWidth], Case.BorderTop);
        // The content starts below margin, border and padding.
        EXPECT_EQ(Fieldset().ContentTop, Case.MarginTop + Case.BorderTop + Case.PaddingTop);
    }
}

TEST_F(Fieldsets, WideLegendWidensTheFieldset) {
    LayOut(L"<body style='margin:0'><fieldset id=f><legend><div style='width:300px'></div></legend>"
           L"<div style='width:50px'></div></fieldset>",
           200);
    int32_t Min = 0, Max = 0;
    Fieldset().MinMaxWidth(Canvas.get(), Min, Max, 200, 0);
    // The legend's 300 outweighs the content's 50, and the result of 322 may exceed the 200
    // available.
    EXPECT_EQ(Min, 300 + 2 * 11);
    EXPECT_EQ(Max, 300 + 2 * 11);

    LayOut(L"<body style='margin:0'><fieldset id=f><legend><div style='width:30px'></div></legend>"
           L"<div style='width:50px'></div></fieldset>",
           200);
    Fieldset().MinMaxWidth(Canvas.get(), Min, Max, 200, 0);
    // Here the content is wider than the legend, so the legend's 30 adds nothing: 50 + 22 = 72.
    EXPECT_EQ(Min, 50 + 2 * 11);
}

TEST_F(Fieldsets, DisplayNoneTakesNoRoom) {
    LayOut(L"<body style='margin:0'><fieldset id=f style='display:none'><legend>L</legend>x</fieldset>"
           L"<div id=after style='height:10px'></div>",
           200);
    EXPECT_EQ(Fieldset().SectionHeight, 0);
    EXPECT_EQ(Fieldset().DrawHeight, 0);
    // The following block starts at the very top, so not even the fieldset's default top margin of
    // 10 is left behind.
    EXPECT_EQ(Block(L"after").DrawTop, 0);
}

}  // namespace
