// List items and horizontal rules of small parsed pages: the marker each
// item gets, the baseline it is drawn on, and the width, thickness and place
// of rules.
#include <gtest/gtest.h>

#include "tests/html/BlockPages.h"

namespace {

// Parsed pages are laid out without painting, and the resulting blocks are then compared with
// tables of expected values. Marker text is checked directly through ListMarkerText; for items and
// rules the page is laid out first, the block is looked up by id and its fields are read. Two
// tests also make a print copy of the document and check that the copied blocks keep their
// properties. Since every case lays out a new page, blocks must be looked up again after each
// LayOut.
struct TMarkerCase {
    ThtBulletStyle Style;
    int32_t Number;
    const wchar_t* Text;
};

// Letters and roman numerals stop at the 26th; below 1 they have none.
const TMarkerCase MarkerCases[] = {
    {lbUpperRoman, 1, L"I."},
    {lbUpperRoman, 2, L"II."},
    {lbUpperRoman, 3, L"III."},
    {lbUpperRoman, 4, L"IV."},
    {lbLowerRoman, 9, L"ix."},
    {lbLowerRoman, 14, L"xiv."},
    {lbLowerRoman, 19, L"xix."},
    {lbLowerRoman, 26, L"xxvi."},
    {lbUpperRoman, 40, L"XXVI."},
    {lbLowerAlpha, 1, L"a."},
    {lbLowerAlpha, 30, L"z."},
    {lbUpperAlpha, 26, L"Z."},
    {lbDecimal, 30, L"30."},
    {lbDecimal, 0, L"0."},
    {lbDecimal, -3, L"-3."},
    {lbLowerAlpha, 0, L""},
    {lbUpperRoman, -2, L""},
    {lbUpperAlpha, 0, L""},
    {lbLowerRoman, 0, L""},
    {lbDisc, 1, L""},
    {lbNone, 1, L""},
};

// Values outside a style's range are treated differently at each end: number 40 in roman still
// gives XXVI, the 26th, while 0 or less gives an empty text. Decimal has no such limits, so -3
// gives "-3.".
TEST(ListMarkers, TextOfEachNumberedStyle) {
    for (const TMarkerCase& Case : MarkerCases)
        EXPECT_EQ(ListMarkerText(Case.Style, Case.Number), Case.Text) << Case.Style << " " << Case.Number;
}

class ListItems : public testing::Test, protected TBlockPage {
protected:
    // The cast to a reference throws std::bad_cast when the id belongs to another kind of block,
    // so a wrong page fails the test instead of reading unrelated memory.
    TBlockLI& Item(const String& Id) { return dynamic_cast<TBlockLI&>(Block(Id)); }
};

// Type is the kind of list the item belongs to, Style the marker it finally gets after nesting,
// attributes and CSS are applied, and Number its place in the count.
struct TItemCase {
    const char* Name;
    const wchar_t* Html;
    const wchar_t* Id;
    ThtListType Type;
    ThtBulletStyle Style;
    int32_t Number;
};

// The four nested cases share one page and differ in the id looked up. Levels run disc, circle,
// square and then disc again, and an OL around the list counts too. The number also advances where
// no marker shows: the DD after a DT is number 2.
const TItemCase ItemCases[] = {
    {"nested lists without a type: level 1 disc", L"<ul><li id=a>a<ul><li id=b>b<ul><li id=c>c<ul><li id=d>d", L"a",
     Unordered, lbDisc, 1},
    {"level 2 circle", L"<ul><li id=a>a<ul><li id=b>b<ul><li id=c>c<ul><li id=d>d", L"b", Unordered, lbCircle, 1},
    {"level 3 square", L"<ul><li id=a>a<ul><li id=b>b<ul><li id=c>c<ul><li id=d>d", L"c", Unordered, lbSquare, 1},
    {"level 4 disc again", L"<ul><li id=a>a<ul><li id=b>b<ul><li id=c>c<ul><li id=d>d", L"d", Unordered, lbDisc, 1},
    {"a list inside an OL counts as a level", L"<ol><li>a<ul><li id=b>b</ul></ol>", L"b", Unordered, lbCircle, 1},
    {"UL TYPE=square", L"<ul type=square><li id=a>a</ul>", L"a", Unordered, lbSquare, 1},
    {"UL TYPE=circle", L"<ul type=circle><li id=a>a</ul>", L"a", Unordered, lbCircle, 1},
    {"a plain UL shows nothing", L"<ul type=plain><li id=a>a</ul>", L"a", Unordered, lbNone, 1},
    {"an inline item of a UL shows nothing", L"<ul><li id=a style='display:inline'>a</ul>", L"a", Unordered, lbNone, 1},
    {"the item's own list-style-type wins", L"<ul><li id=a style='list-style-type:square'>a</ul>", L"a", Unordered,
     lbSquare, 1},
    {"OL TYPE=I numbers from START", L"<ol type=I start=3><li>a<li id=b>b</ol>", L"b", Ordered, lbUpperRoman, 4},
    {"OL TYPE=a", L"<ol type=a><li id=a>a</ol>", L"a", Ordered, lbLowerAlpha, 1},
    {"OL TYPE=i", L"<ol type=i><li id=a>a</ol>", L"a", Ordered, lbLowerRoman, 1},
    {"OL TYPE=A", L"<ol type=A><li id=a>a</ol>", L"a", Ordered, lbUpperAlpha, 1},
    {"OL without a type is decimal; VALUE renumbers", L"<ol><li>a<li id=b value=30>b</ol>", L"b", Ordered, lbDecimal,
     30},
    {"OL START=0", L"<ol type=a start=0><li id=a>a</ol>", L"a", Ordered, lbLowerAlpha, 0},
    {"a definition item", L"<dl><dt>a<dd id=b>b</dl>", L"b", Definition, lbNone, 2},
    {"an LI outside any list gets a disc", L"<li id=a>lone", L"a", liAlone, lbDisc, 1},
};

TEST_F(ListItems, TypeStyleAndNumber) {
    for (const TItemCase& Case : ItemCases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, 300);
        const TBlockLI& LI = Item(Case.Id);
        EXPECT_EQ(LI.ListType(), Case.Type);
        EXPECT_EQ(LI.ListStyleType(), Case.Style);
        EXPECT_EQ(LI.ListNumb(), Case.Number);
    }
}

struct TMarginCase {
    const char* Name;
    const wchar_t* Html;
    int32_t MarginLeft;
};

// A lone item gets 16 both with no margin and with an explicit 0, so a 0 cannot be used to remove
// the indent, whereas 5px is kept. Inside a list the room for the marker is left to the list, and
// the item's margin is 0.
const TMarginCase MarginCases[] = {
    {"an LI outside any list is indented 16", L"<body style='margin:0'><li id=a>lone", 16},
    {"also with a margin of 0 given", L"<body style='margin:0'><li id=a style='margin-left:0'>lone", 16},
    {"but keeps one it is given", L"<body style='margin:0'><li id=a style='margin-left:5px'>lone", 5},
    {"an item of a list takes none of its own",
     L"<body style='margin:0'><ul style='margin:0;padding:0'><li id=a>in</ul>", 0},
};

TEST_F(ListItems, LeftMargin) {
    for (const TMarginCase& Case : MarginCases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, 300);
        EXPECT_EQ(Item(L"a").MargArray[MarginLeft], Case.MarginLeft);
    }
}

// The baseline of the first line of text is noted however deep it lies,
// and the note ends with the layout.
TEST_F(ListItems, FirstLineBaselineOfNestedText) {
    LayOut(L"<body style='margin:0'><ul><li id=a><div id=d style='margin-top:20px'>deep</div>second line</ul>", 300);
    const TBlock& Inner = Block(L"d");
    // The inner block's first entry must be its text section, whose first line height gives the
    // lower bound below.
    const auto& Text = dynamic_cast<const TSection&>(*Inner.MyCell->Items(0));
    EXPECT_GE(Inner.ContentTop, 20);
    // The baseline has to fall inside the first line of "deep", below the inner content top and no
    // lower than that line's bottom. A note overwritten by "second line" would lie further down
    // and fail.
    EXPECT_GT(Item(L"a").FirstLineHt, Inner.ContentTop);
    EXPECT_LE(Item(L"a").FirstLineHt, Inner.ContentTop + Text.Lines[0]->LineHt);
    // During layout this points to where the baseline is to be written; null afterwards means a
    // later layout cannot write through a stale pointer.
    EXPECT_EQ(Document.FirstLineHtPtr, nullptr);
}

// A list-style-image becomes the item's picture, which a print copy copies
// along with the item's kind, number and style.
const wchar_t* const DotGif = L"data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";

TEST_F(ListItems, AListStyleImageIsKeptAndCopied) {
    LayOut(String(L"<body style='margin:0'><ol type=A start=3 style='list-style-image:url(") + DotGif +
               L")'><li id=a>a</ol>",
           300);
    // Asserted rather than expected, because the next line dereferences it.
    ASSERT_NE(Item(L"a").Image, nullptr);
    EXPECT_EQ(Item(L"a").Image->Source(), DotGif);
    const std::unique_ptr<ThtDocument> Copy = ThtDocument::CreateCopy(Document);
    // The copy is walked by position, body to list to item, taking the first entry at each level.
    // This works because the page holds a single list with a single item.
    const auto& Body = dynamic_cast<const TBlock&>(*(*Copy)[0]);
    const auto& List = dynamic_cast<const TBlock&>(*(*Body.MyCell)[0]);
    const auto& LI = dynamic_cast<const TBlockLI&>(*(*List.MyCell)[0]);
    ASSERT_NE(LI.Image, nullptr);
    // The copy must hold a picture object of its own, although both have the same source.
    EXPECT_NE(LI.Image.get(), Item(L"a").Image.get());
    EXPECT_EQ(LI.Image->Source(), DotGif);
    EXPECT_EQ(LI.ListType(), Ordered);
    EXPECT_EQ(LI.ListNumb(), 3);
    EXPECT_EQ(LI.ListStyleType(), lbUpperAlpha);
}

// The first two numbers belong to the block around the rule and the last three to the line in it.
// They differ beside a float: the block keeps its 200, while the line is indented by 50 and 150
// wide.
struct TRuleLayoutCase {
    const char* Name;
    const wchar_t* Html;  // the rule has id r
    int32_t Width;        // of its block
    int32_t MarginLeft;   // of its block
    int32_t VSize;
    int32_t LineIndent;
    int32_t LineWidth;
};

// Rules in a body 200 wide without margins; a rule has no side margins.
const TRuleLayoutCase RuleLayoutCases[] = {
    {"a plain rule fills the room", L"<hr id=r>", 200, 0, 2, 0, 200},
    {"SIZE=30 is out of range", L"<hr id=r size=30>", 200, 0, 2, 0, 200},
    {"SIZE=5", L"<hr id=r size=5>", 200, 0, 5, 0, 200},
    {"WIDTH=150% is ignored", L"<hr id=r width=150%>", 200, 0, 2, 0, 200},
    {"WIDTH=50% is half the room, centred", L"<hr id=r width=50%>", 100, 50, 2, 0, 100},
    {"WIDTH=50 ALIGN=left", L"<hr id=r width=50 align=left>", 50, 0, 2, 0, 50},
    {"WIDTH=50 ALIGN=right", L"<hr id=r width=50 align=right>", 50, 150, 2, 0, 50},
    {"the element's own text-align wins", L"<hr id=r width=50 align=left style='text-align:right'>", 50, 150, 2, 0, 50},
    {"a CSS width in pixels", L"<hr id=r style='width:60px' align=left>", 60, 0, 2, 0, 60},
    {"no width in a room of 10 is 15 wide", L"<div style='width:10px'><hr id=r></div>", 15, 0, 2, 0, 15},
    {"a width in a room its margins overfill is nothing",
     L"<div style='width:10px'><hr id=r width=5 style='margin-left:20px'></div>", 0, 20, 2, 0, 0},
    {"beside a left float the rule starts at its edge",
     L"<div style='float:left;width:50px;height:40px'></div><hr id=r>", 200, 0, 2, 50, 150},
    {"beside a float wider than the room it is nothing",
     L"<div style='float:left;width:250px;height:40px'></div><hr id=r>", 200, 0, 2, 250, 0},
};

TEST_F(ListItems, RuleWidthsAndThickness) {
    for (const TRuleLayoutCase& Case : RuleLayoutCases) {
        SCOPED_TRACE(Case.Name);
        LayOut(String(L"<body style='margin:0'>") + Case.Html, 200);
        auto& Rule = dynamic_cast<THRBlock&>(Block(L"r"));
        auto& Line = dynamic_cast<THorzLine&>(*Rule.MyHRule);
        // The width of the block follows WIDTH: 50% of 200 is 100. A percentage over 100 is
        // ignored and the rule fills the room.
        EXPECT_EQ(Rule.ContentWidth, Case.Width);
        // Alignment shows up as a left margin: centred it is (200 - 100) / 2 = 50, and at the
        // right 200 - 50 = 150.
        EXPECT_EQ(Rule.MargArray[MarginLeft], Case.MarginLeft);
        // A SIZE of 5 is taken over, while 30 is out of range and falls back to the 2 of a plain
        // rule.
        EXPECT_EQ(Line.VSize, Case.VSize);
        EXPECT_EQ(Line.Indent, Case.LineIndent);
        // Beside a float of 250 in a room of 200 the width is 0, not -50.
        EXPECT_EQ(Line.Width, Case.LineWidth);
        EXPECT_EQ(Line.SectionHeight, Case.VSize);
    }
}

// Color is 0x1FFFFFFF when the page gives no usable colour. UseDefBorder is false when a CSS
// border style is given, in which case the line leaves the drawing to its block.
struct TRuleLookCase {
    const char* Name;
    const wchar_t* Html;
    TColor Color;
    bool NoShade;
    bool UseDefBorder;
};

// TColor has its red byte lowest, so the HTML colour #0000ff is expected as 0xFF0000, with the
// palette flag added.
const TRuleLookCase RuleLookCases[] = {
    {"engraved by default", L"<hr id=r>", 0x1FFFFFFF, false, true},
    {"NOSHADE", L"<hr id=r noshade>", 0x1FFFFFFF, true, true},
    {"COLOR gives a solid bar", L"<hr id=r color=#0000ff>", 0xFF0000 | PaletteRelativeFlag(), false, true},
    {"a CSS colour wins over COLOR", L"<hr id=r color=#0000ff style='color:#00ff00'>", 0x00FF00 | PaletteRelativeFlag(),
     false, true},
    {"a text that is no colour is ignored", L"<hr id=r color=nothing>", 0x1FFFFFFF, false, true},
    {"a CSS border style leaves the drawing to the block", L"<hr id=r style='border:solid 1px'>", 0x1FFFFFFF, false,
     false},
};

TEST_F(ListItems, RuleLook) {
    for (const TRuleLookCase& Case : RuleLookCases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, 200);
        auto& Line = dynamic_cast<THorzLine&>(*dynamic_cast<THRBlock&>(Block(L"r")).MyHRule);
        EXPECT_EQ(Line.Color, Case.Color);
        EXPECT_EQ(Line.NoShade, Case.NoShade);
        EXPECT_EQ(Line.UseDefBorder, Case.UseDefBorder);
    }
}

// A copied selection has a line break where a rule stands; a print copy
// of a rule keeps how it looks.
TEST_F(ListItems, RuleInACopiedSelectionAndInAPrintCopy) {
    LayOut(L"<body style='margin:0'>ab<hr id=r size=7 noshade color=red align=right>cd", 200);
    // Selects the document from its first position to its end, so the rule lies between the two
    // selected texts.
    Document.SelB = 0;
    Document.SelE = Document.Len;
    Char Buffer[40];
    Document.GetSelTextBuf(Buffer, 40);
    // Two line breaks are expected between the texts, one more than would separate two plain
    // lines. The eight characters and the terminator fit well within the buffer.
    EXPECT_EQ(String(Buffer), L"ab\r\n\r\ncd");
    const std::unique_ptr<ThtDocument> Copy = ThtDocument::CreateCopy(Document);
    const auto* Body = dynamic_cast<const TBlock*>((*Copy)[0]);
    ASSERT_NE(Body, nullptr);
    const THRBlock* Rule = nullptr;
    // Texts and the rule are neighbours in the body, so the copy is searched for the first rule
    // block. The pointer cast gives null for other kinds, which keeps the loop going.
    for (int32_t I = 0; I < Body->MyCell->Count() && !Rule; ++I)
        Rule = dynamic_cast<const THRBlock*>((*Body->MyCell)[I]);
    ASSERT_NE(Rule, nullptr);
    const auto* Line = dynamic_cast<const THorzLine*>(Rule->MyHRule);
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Line->VSize, 7);
    EXPECT_TRUE(Line->NoShade);
    // The alignment is held by both the line and its block, and a copy has to carry over both.
    EXPECT_EQ(Line->Align, Right);
    EXPECT_EQ(Rule->Align, Right);
    // Anything but the value for "no colour given" shows that COLOR=red survived the copy.
    EXPECT_NE(Line->Color, 0x1FFFFFFF);
}

}  // namespace
