// Block boxes laid out: small parsed pages through the document's layout
// pass, each block found by its id and its boxes compared (margin
// collapsing, widths, floats, empty blocks, heights, positioning, the body),
// and the drawing order of a block's children by z-index.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/layout/Lengths.h"
#include "tests/html/BlockPages.h"

namespace {

class BlockLayout : public testing::Test, protected TBlockPage {};

// What of a block a case checks.
enum TBoxField {
    Top,
    ContentTop,
    Bottom,
    Left,
    Indent,
    Width,
    Height,
    MarginTop_,
    MarginBottom_,
    MarginLeft_,
    MarginRight_
};

int32_t FieldOf(const TBlock& B, TBoxField Field) {
    switch (Field) {
    case Top:
        return B.DrawTop;
    case ContentTop:
        return B.ContentTop;
    case Bottom:
        return B.ContentBot;
    case Left:
        return B.DrawRect.left;
    case Indent:
        return B.Indent();
    case Width:
        return B.ContentWidth;
    case Height:
        return B.SectionHeight;
    case MarginTop_:
        return B.MargArray[MarginTop];
    case MarginBottom_:
        return B.MargArray[MarginBottom];
    case MarginLeft_:
        return B.MargArray[MarginLeft];
    case MarginRight_:
        return B.MargArray[MarginRight];
    }
    return 0;
}

struct TExpect {
    const wchar_t* Id;
    TBoxField Field;
    int32_t Value;
};

struct TPageCase {
    const wchar_t* Name;
    const wchar_t* Html;
    int32_t Width;
    std::vector<TExpect> Expect;
};

// The body has no margins unless a case gives it some.
const TPageCase PageCases[] = {
    {L"each division's first paragraph drops its default top margin",
     L"<body style='margin:0'><div id=x style='border-top:1px solid'><p id=a>.</p></div>"
     L"<div id=y style='border-top:1px solid'><p id=b>.</p></div>",
     300,
     {{L"a", MarginTop_, 0}, {L"b", MarginTop_, 0}}},
    {L"each division's last paragraph drops its default bottom margin, past blank text and absolute blocks",
     L"<body style='margin:0'><div style='border-bottom:1px solid'><p id=a>.</p> "
     L"<div style='position:absolute'>.</div> </div><div style='border-bottom:1px solid'><p id=b>.</p>"
     L"<p id=c style='margin-bottom:5px'>.</p></div>",
     300,
     {{L"a", MarginBottom_, 0}, {L"c", MarginBottom_, 5}}},
    {L"paragraph margins 14 and 14 end up 14 apart",
     L"<body style='margin:0'><div style='height:1px'></div><p id=a style='height:10px'>.</p>"
     L"<p id=b style='height:10px'>.</p>",
     300,
     {{L"a", Top, 15}, {L"a", MarginBottom_, 0}, {L"a", Bottom, 25}, {L"b", MarginTop_, 14}, {L"b", Top, 39}}},
    {L"margins 20 and -5 end up 15 apart",
     L"<body style='margin:0'><div id=a style='height:10px;margin-bottom:20px'></div>"
     L"<div id=b style='height:10px;margin-top:-5px'></div>",
     300,
     {{L"a", MarginBottom_, 0}, {L"b", MarginTop_, 15}, {L"b", Top, 25}}},
    {L"margins -4 and -9 collapse to -9",
     L"<body style='margin:0'><div id=a style='height:10px;margin-bottom:-4px'></div>"
     L"<div id=b style='height:10px;margin-top:-9px'></div>",
     300,
     {{L"a", MarginBottom_, 0}, {L"b", MarginTop_, -9}}},
    {L"the first block in the body loses the body's top margin",
     L"<body style='margin:10px 0 0 0'><div id=a style='height:5px;margin-top:25px'></div>",
     300,
     {{L"a", MarginTop_, 15}, {L"a", Top, 25}}},
    {L"never below 0",
     L"<body style='margin:10px 0 0 0'><div id=a style='height:5px;margin-top:4px'></div>",
     300,
     {{L"a", MarginTop_, 0}, {L"a", Top, 10}}},
    {L"a top border keeps the margin",
     L"<body style='margin:0'><div id=a style='height:10px;margin-bottom:20px'></div>"
     L"<div id=b style='height:10px;margin-top:5px;border-top:solid 2px'></div>",
     300,
     {{L"a", MarginBottom_, 20}, {L"b", MarginTop_, 5}, {L"b", Top, 35}, {L"b", ContentTop, 37}}},
    {L"auto side margins centre width 300 in 500",
     L"<body style='margin:0'><div id=a style='width:300px;margin:0 auto;height:5px'></div>",
     500,
     {{L"a", MarginLeft_, 100}, {L"a", MarginRight_, 100}, {L"a", Left, 100}, {L"a", Width, 300}}},
    {L"and in 301",
     L"<body style='margin:0'><div id=a style='width:300px;margin:0 auto;height:5px'></div>",
     301,
     {{L"a", MarginLeft_, 0}, {L"a", MarginRight_, 1}}},
    {L"an auto width fills the room less margins, borders and paddings",
     L"<body style='margin:0'><div id=a style='margin:0 20px 0 10px;padding:0 3px;border:solid 2px;"
     L"height:5px'></div>",
     300,
     {{L"a", Width, 260}, {L"a", Left, 10}, {L"a", ContentTop, 2}}},
    {L"border-box width 100% with paddings 30 fills 400 exactly",
     L"<body style='margin:0'><div style='width:400px'><div id=a style='box-sizing:border-box;width:100%;"
     L"padding:0 30px;height:5px'></div></div>",
     500,
     {{L"a", Width, 340}, {L"a", Left, 0}}},
    {L"content-box width 100% with paddings 30 overflows 400 by 60",
     L"<body style='margin:0'><div style='width:400px'><div id=a style='width:100%;padding:0 30px;height:5px'>"
     L"</div></div>",
     500,
     {{L"a", Width, 400}}},
    {L"an auto width is held to max-width",
     L"<body style='margin:0'><div id=a style='max-width:300px;padding:0 10px;height:5px'></div>"
     L"<div id=b style='box-sizing:border-box;max-width:300px;padding:0 10px;height:5px'></div>",
     500,
     {{L"a", Width, 300}, {L"b", Width, 280}}},
    {L"content wider than the room overflows it: the block keeps the room",
     L"<body style='margin:0'><div id=a style='padding:0 10px'><div style='width:600px;height:5px'></div></div>",
     500,
     {{L"a", Width, 480}}},
    {L"floats 100 and 120 in 200: the second below the first",
     L"<body style='margin:0'><div id=f1 style='float:left;width:100px;height:30px'></div>"
     L"<div id=f2 style='float:left;width:120px;height:20px'></div>",
     200,
     {{L"f1", Top, 0}, {L"f1", Indent, 0}, {L"f2", Top, 30}, {L"f2", Indent, 0}}},
    {L"a right float against the right edge; the flow below ignores both",
     L"<body style='margin:0'><div id=f style='float:right;width:50px;height:30px'></div>"
     L"<div id=n style='height:5px'></div>",
     200,
     {{L"f", Indent, 150}, {L"n", Top, 0}, {L"n", Width, 200}}},
    {L"clear left starts below the float",
     L"<body style='margin:0'><div id=f style='float:left;width:50px;height:30px'></div>"
     L"<div id=c style='clear:left;height:5px'></div>",
     200,
     {{L"c", Top, 30}}},
    {L"an empty DIV with a top margin takes no room",
     L"<body style='margin:0'><div id=a style='height:10px'></div><div id=e style='margin-top:20px'></div>"
     L"<div id=b style='height:10px'></div>",
     300,
     {{L"e", Height, 0}, {L"e", Top, 10}, {L"b", Top, 10}}},
    {L"height 50 over content 80 ends 50 below the content top",
     L"<body style='margin:0'><div id=o style='height:50px;padding-top:4px'><div id=i style='height:80px'></div>"
     L"</div><div id=n style='height:5px'></div>",
     300,
     {{L"o", Bottom, 54}, {L"i", Bottom, 84}, {L"n", Top, 54}}},
    {L"height 10% of 300",
     L"<body style='margin:0'><div id=o style='height:300px'><div id=i style='height:10%'></div></div>",
     300,
     {{L"i", Height, 30}}},
    {L"absolute: left 10 top 20 in its positioned container, taking no room",
     L"<body style='margin:0'><div id=p style='position:relative;height:100px'>"
     L"<div id=a style='position:absolute;left:10px;top:20px;width:50px;height:10px'></div>"
     L"<div id=s style='height:5px'></div></div>",
     300,
     {{L"a", Left, 10}, {L"a", Top, 20}, {L"a", Width, 50}, {L"s", Top, 0}}},
    {L"absolute: right 10 and width 100 start at the right less 110",
     L"<body style='margin:0'><div id=p style='position:relative;height:100px'>"
     L"<div id=a style='position:absolute;right:10px;width:100px;height:10px'></div></div>",
     300,
     {{L"a", Left, 190}}},
    {L"relative: top 15 moves the content, not what follows",
     L"<body style='margin:0'><div id=r style='position:relative;top:15px;left:7px;height:10px'>"
     L"<div id=c style='height:4px'></div></div><div id=n style='height:5px'></div>",
     300,
     {{L"r", Top, 0}, {L"r", Bottom, 10}, {L"c", Top, 15}, {L"n", Top, 10}}},
    {L"body margins 8 and 8 in 600 leave 584",
     L"<body id=body style='margin:0 8px'><div id=a style='height:5px'></div>",
     600,
     {{L"body", Width, 584}, {L"a", Width, 584}, {L"a", Left, 8}}},
    {L"a PAGE element takes no height",
     L"<body style='margin:0'><div id=a style='height:10px'></div><page><div id=b style='height:10px'></div>",
     300,
     {{L"b", Top, 10}}},
};

TEST_F(BlockLayout, SmallPages) {
    for (const TPageCase& Case : PageCases) {
        SCOPED_TRACE(testing::Message() << std::string(Case.Name, Case.Name + wcslen(Case.Name)));
        LayOut(Case.Html, Case.Width);
        for (const TExpect& E : Case.Expect)
            EXPECT_EQ(FieldOf(Block(E.Id), E.Field), E.Value)
                << std::string(E.Id, E.Id + wcslen(E.Id)) << " field " << E.Field;
    }
}

// The lines of a preformatted block, one section each: every line end of
// the text starts a line, pre and pre-wrap keeping every space and
// pre-line folding them; an empty line is as high as the others. Pre-wrap
// and pre-line lines wrap where they are too wide, pre lines do not.
TEST_F(BlockLayout, PreformattedTextKeepsItsLineEnds) {
    struct TCase {
        const wchar_t* WhiteSpace;
        std::vector<String> Lines;
        bool Wraps;
    };
    const TCase Cases[] = {
        {L"pre", {L"one  two ", L"  three ", L"", L"four words in a row "}, false},
        {L"pre-wrap", {L"one  two", L"  three", L"", L"four words in a row"}, true},
        {L"pre-line", {L"one two ", L"three ", L"", L"four words in a row "}, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << std::string(C.WhiteSpace, C.WhiteSpace + wcslen(C.WhiteSpace)));
        LayOut(L"<body style='margin:0'><pre id=p style='white-space:" + String(C.WhiteSpace) +
                   L"'>one  two\n  three\n\nfour words in a row</pre>",
               60);
        const TCellBasic& Cell = *Block(L"p").MyCell;
        std::vector<String> Lines;
        for (int32_t I = 0; I < Cell.Count(); ++I) {
            const auto& Line = dynamic_cast<const TSection&>(*Cell[I]);
            Lines.push_back(Line.Text());
            EXPECT_GE(Line.SectionHeight, Line.Fonts.GetFont(0)->FontHeight) << I;
        }
        EXPECT_EQ(Lines, C.Lines);
        if (Lines.size() == C.Lines.size()) {
            EXPECT_EQ(dynamic_cast<const TSection&>(*Cell[3]).Lines.Count() > 1, C.Wraps);
        }
    }
}

// A block converts its box again where an alike block was converted in
// another context: the same page read again with a larger em.
TEST_F(BlockLayout, AlikeBlocksOfAnotherEmGetTheirOwnBoxes) {
    const String Page = L"<body style='margin:0'><div id=a style='margin-top:2em;padding-bottom:1em;"
                        L"border-top:1px solid'>.</div><div id=b style='margin-top:2em;padding-bottom:1em;"
                        L"border-top:1px solid'>.</div>";
    for (const int32_t Em : {16, 20, 16}) {
        Fonts.Em = Em;
        LayOut(Page, 300);
        for (const wchar_t* Id : {L"a", L"b"}) {
            EXPECT_EQ(Block(Id).MargArray[MarginTop], 2 * Em) << "em " << Em;
            EXPECT_EQ(Block(Id).MargArray[PaddingBottom], Em) << "em " << Em;
        }
    }
}

// A page's block of id a, and the pixels it must hold at Index.
struct TLengthCase {
    const char* Name;
    const wchar_t* Html;
    ThtPropertyIndex Index;
    int32_t Value;
};

// The lengths a block converts when it is made are held within the page's
// limits before any layout: a block's vertical ones, all of a table's.
TEST_F(BlockLayout, LengthsConvertedAtCreationAreHeld) {
    const TLengthCase Cases[] = {
        {"a block's top margin", L"<div id=a style='margin-top:5000000px'>.</div>", MarginTop, MaxPageLength},
        {"its bottom margin", L"<div id=a style='margin-bottom:-5000000px'>.</div>", MarginBottom, -MaxPageLength},
        {"its top padding", L"<div id=a style='padding-top:5000000px'>.</div>", PaddingTop, MaxPageLength},
        {"its height", L"<div id=a style='height:5000000px'>.</div>", piHeight, MaxPageLength},
        {"not its side margins: converted by layout", L"<div id=a style='margin-left:5000000px'>.</div>",
         MarginLeft, 0},
        {"a table's side padding", L"<table id=a style='padding-left:5000000px'><tr><td>.</table>", PaddingLeft,
         MaxPageLength},
        {"its side margin", L"<table id=a style='margin-right:5000000px'><tr><td>.</table>", MarginRight,
         MaxPageLength},
        {"its top margin", L"<table id=a style='margin-top:5000000px'><tr><td>.</table>", MarginTop,
         MaxPageLength},
    };
    for (const TLengthCase& Case : Cases) {
        Parse(String(L"<body style='margin:0'>") + Case.Html);
        EXPECT_EQ(Block(L"a").MargArray[Case.Index], Case.Value) << Case.Name;
    }
}

// The lengths layout converts are held within the page's limits too, in
// the first pass and in the next, which takes the kept conversion; the
// vertical margins stay those the block holds.
TEST_F(BlockLayout, LengthsConvertedByLayoutAreHeld) {
    const TLengthCase Cases[] = {
        {"a side margin", L"<div id=a style='margin-left:5000000px'>.</div>", MarginLeft, MaxPageLength},
        {"a negative one", L"<div id=a style='margin-right:-5000000px'>.</div>", MarginRight, -MaxPageLength},
        {"a side padding", L"<div id=a style='padding-left:5000000px'>.</div>", PaddingLeft, MaxPageLength},
        {"a side border", L"<div id=a style='border-right:5000000px solid'>.</div>", BorderRightWidth,
         MaxPageLength},
        {"a min-width", L"<div id=a style='min-width:5000000px'>.</div>", piMinWidth, MaxPageLength},
        {"a length within the limits", L"<div id=a style='padding-right:7px'>.</div>", PaddingRight, 7},
        {"the top margin", L"<div id=a style='margin-top:5000000px'>.</div>", MarginTop, MaxPageLength},
        {"the bottom margin", L"<div id=a style='margin-bottom:3px'>.</div>", MarginBottom, 3},
    };
    for (const TLengthCase& Case : Cases) {
        LayOut(String(L"<body style='margin:0'>") + Case.Html, 300);
        EXPECT_EQ(Block(L"a").MargArray[Case.Index], Case.Value) << Case.Name;
        int32_t ScrollWidth = 0, Curs = 0;
        Document.DoLogic(Canvas.get(), 0, 300, 0, 0, ScrollWidth, Curs);
        EXPECT_EQ(Block(L"a").MargArray[Case.Index], Case.Value) << Case.Name << ", laid out again";
    }
}

// Equal z-indexes keep document order; a z-index beyond a tenth of the
// integer range saturates and still draws last.
TEST_F(BlockLayout, ChildrenDrawInZOrder) {
    LayOut(
        L"<body style='margin:0'><div id=o>"
        L"<div id=top style='position:relative;z-index:214748365'></div>"
        L"<div id=m1 style='position:relative;z-index:-1'></div><div id=z0a style='height:1px'></div>"
        L"<div id=z2 style='position:relative;z-index:2'></div><div id=z0b style='height:1px'></div>"
        L"<div id=z1 style='position:relative;z-index:1'></div>"
        L"<div id=z1b style='position:relative;z-index:1'></div>"
        L"<div id=bottom style='position:relative;z-index:-214748365'></div></div>",
        300);
    std::vector<String> Order;
    const TBlock& Outer = Block(L"o");
    for (int32_t I = 0; I < Outer.DrawList.Count(); ++I) Order.push_back(Outer.DrawList[I]->Id());
    EXPECT_EQ(Order, (std::vector<String>{L"bottom", L"m1", L"z0a", L"z0b", L"z1", L"z1b", L"z2", L"top"}));
    EXPECT_EQ(Block(L"top").ZIndex, INT_MAX);
    EXPECT_EQ(Block(L"bottom").ZIndex, INT_MIN);
}

// Blocks whose properties hold copies of the same box slots and colour, and
// that ask for the same default border colour, share the values read;
// anything that changes what would be read gives a read of its own.
TEST(BlockBoxSlots, AlikeReadsShareTheirValues) {
    struct TCase {
        const char* Name;
        std::function<void(TProperties&)> Change;
        bool Shares;
    };
    const TCase Cases[] = {
        {"equal slots", [](TProperties&) {}, true},
        {"a slot beside the box differs", [](TProperties& P) { P.Props[FontWeight] = L"bold"; }, true},
        {"a margin differs", [](TProperties& P) { P.Props[MarginTop] = L"2em"; }, false},
        {"the last box slot differs", [](TProperties& P) { P.Props[BorderSpacingVert] = int32_t{3}; }, false},
        {"the colour differs", [](TProperties& P) { P.Props[Color] = int32_t{0x0000FF}; }, false},
        {"a zero of the other sign", [](TProperties& P) { P.Props[PaddingLeft] = -0.0; }, false},
        {"an unset slot emptied by a move, keeping the bits it held",
         [](TProperties& P) {
             P.Props[PaddingRight] = int32_t{7};
             const Variant Taken(std::move(P.Props[PaddingRight]));
         },
         true},
    };
    const auto Made = [] {
        auto P = std::make_shared<TProperties>(false, 96);
        P->Props[MarginTop] = L"1em";
        P->Props[PaddingLeft] = 0.0;
        P->Props[PaddingRight] = Variant();
        P->Props[Color] = int32_t{0x0000FF00};
        return P;
    };
    for (const TCase& Case : Cases) {
        TBlockBoxSlots Kept;
        const auto First = Made(), Second = std::make_shared<TProperties>(*First);
        Case.Change(*Second);
        const auto Read = Kept.Read(First, First->Props[Color]);
        EXPECT_EQ(Kept.Read(Second, First->Props[Color]) == Read, Case.Shares) << Case.Name;
        EXPECT_EQ(Kept.Read(First, First->Props[Color]), Read) << Case.Name;
    }
    TBlockBoxSlots Kept;
    const auto Props = Made();
    const auto Black = Kept.Read(Props, int32_t{0});
    const auto Silver = Kept.Read(Props, int32_t{0xC0C0C0});
    EXPECT_NE(Black, Silver) << "another default border colour";
    EXPECT_EQ((*Silver)[BorderTopColor], Variant(int32_t{0xC0C0C0}));
    Kept.Clear();
    EXPECT_NE(Kept.Read(Props, int32_t{0}), Black) << "read again after Clear";
}

// A block that changes its box values (a list item's default indent, a
// fieldset's default border) changes its own copy, not the values it
// shared with the alike blocks before and after it.
TEST_F(BlockLayout, ABlockChangesOnlyItsOwnBoxValues) {
    for (const wchar_t* Changer : {L"<li id=b>.</li>", L"<fieldset id=b>.</fieldset>"}) {
        Parse(String(L"<body><div id=a>.</div>") + Changer + L"<div id=c>.</div>");
        const TBlock &A = Block(L"a"), &B = Block(L"b"), &C = Block(L"c");
        EXPECT_EQ(&A.MargArrayO(), &C.MargArrayO());
        EXPECT_NE(&A.MargArrayO(), &B.MargArrayO());
        EXPECT_TRUE(VarIsUnset(A.MargArrayO()[MarginLeft]));
        EXPECT_TRUE(VarIsUnset(A.MargArrayO()[BorderTopWidth]));
        EXPECT_FALSE(VarIsUnset(B.MargArrayO()[MarginLeft]) && VarIsUnset(B.MargArrayO()[BorderTopWidth]));
    }
}

// A block laid out again converts its box values again where they read the
// room (a percentage) or where they were changed since; the same values in
// another room keep their pixels.
TEST_F(BlockLayout, BoxValuesFollowTheRoomAndTheirChanges) {
    const auto LayOutAgain = [this](int32_t Width) {
        int32_t ScrollWidth = 0, Curs = 0;
        Document.DoLogic(Canvas.get(), 0, Width, 0, 0, ScrollWidth, Curs);
    };
    LayOut(L"<body style='margin:0'><div id=a style='width:50%'>.</div><div id=b style='width:60px;"
           L"margin-left:10px'>.</div>",
           400);
    TBlock &A = Block(L"a"), &B = Block(L"b");
    EXPECT_EQ(A.ContentWidth, 200);
    LayOutAgain(300);
    EXPECT_EQ(A.ContentWidth, 150);
    EXPECT_EQ(B.ContentWidth, 60);
    EXPECT_EQ(B.MargArray[MarginLeft], 10);
    B.MargArrayOToChange()[MarginLeft] = String(L"20px");
    LayOutAgain(300);
    EXPECT_EQ(B.MargArray[MarginLeft], 20);
    EXPECT_EQ(B.ContentWidth, 60);
}

// A page of many alike parts, each clear of the floats of the one before:
// floats on both sides, a float too wide to go beside them, and text with
// an image floating in it that wrap beside them. Every part lays out as
// the first does, however many floats the parts above left behind.
TEST_F(BlockLayout, ManyFloatsLayOutAlike) {
    constexpr int32_t Parts = 400;
    const String Words = L"one two three four five six seven eight nine ten eleven twelve ";
    String Page = L"<body style='margin:0'>";
    for (int32_t K = 0; K < Parts; ++K) {
        const String N = std::to_wstring(K);
        Page += L"<div id=s" + N + L" style='clear:both'><div id=l" + N +
                L" style='float:left;width:50px;height:30px'></div><div id=r" + N +
                L" style='float:right;width:40px;height:45px'></div><div id=t" + N +
                L" style='float:left;width:150px;height:10px'></div><p id=p" + N + L" style='margin:0'>" + Words +
                L"<img align=left width=20 height=12>" + Words + Words + L"</p></div>";
    }
    LayOut(Page, 200);
    // Part K's floats and lines, placed from its top.
    const auto Part = [&](int32_t K) {
        const String N = std::to_wstring(K);
        const int32_t Top = Block(L"s" + N).DrawTop;
        std::vector<int32_t> Places;
        for (const wchar_t* Float : {L"l", L"r", L"t"}) {
            const TBlock& F = Block(Float + N);
            Places.insert(Places.end(), {F.DrawTop - Top, F.Indent()});
        }
        const TCellBasic& Text = *Block(L"p" + N).MyCell;
        for (int32_t I = 0; I < Text.Count(); ++I) {
            const auto& Section = dynamic_cast<const TSection&>(*Text[I]);
            for (int32_t J = 0; J < Section.Images.Count(); ++J)
                Places.insert(Places.end(), {Section.Images[J]->DrawYY - Top, Section.Images[J]->DrawXX});
            for (int32_t J = 0; J < Section.Lines.Count(); ++J) {
                const ThtLineRec& Line = *Section.Lines[J];
                Places.insert(Places.end(), {Line.Start, Line.Ln, Line.LineIndent, Line.DrawWidth});
            }
        }
        return Places;
    };
    // The floats of the first part, at [top, indent]: the third goes below
    // the first; its first line starts beside the first two.
    const std::vector<int32_t> First = Part(0);
    ASSERT_GT(First.size(), 12u);
    EXPECT_EQ(std::vector(First.begin(), First.begin() + 6), (std::vector<int32_t>{0, 0, 0, 160, 30, 0}));
    EXPECT_EQ(First[8], 0);
    EXPECT_EQ(std::vector(First.begin() + 10, First.begin() + 12), (std::vector<int32_t>{50, 110}));
    for (int32_t K = 1; K < Parts; ++K) ASSERT_EQ(Part(K), First) << "part " << K;
}

// What a block's content cell reports of its sections: an empty one reaches
// nothing, an absolutely placed child adds to the drawing but not to the
// content, and hidden overflow reports the cell's own width as scrolled.
TEST_F(BlockLayout, ContentCellsReport) {
    LayOut(
        L"<body style='margin:0'><div id=e></div><div id=p style='position:relative;height:10px'>"
        L"<div id=a style='position:absolute;top:0;width:10px;height:90px'></div></div>"
        L"<div id=h style='overflow:hidden;width:50px'><div>Unbreakablewordfarwiderthanfiftypixels</div></div>",
        300);
    const TBlockCell& Empty = *Block(L"e").MyCell;
    EXPECT_EQ(Empty.CellHeight, 0);
    EXPECT_EQ(Empty.tcDrawTop, 990000);
    EXPECT_EQ(Empty.tcContentBot, 0);
    EXPECT_EQ(Empty.tcDrawBot, 0);
    const TBlockCell& Placed = *Block(L"p").MyCell;
    EXPECT_EQ(Placed.tcDrawBot, Block(L"a").DrawBot);
    EXPECT_EQ(Block(L"a").DrawBot, 90);
    EXPECT_LT(Placed.tcContentBot, 90);
    EXPECT_EQ(Block(L"p").ContentBot, 10);
    for (const bool Hidden : {true, false}) {
        TBlock& H = Block(L"h");
        H.HideOverflow = Hidden;
        int32_t ScrollWidth = 0, Curs = 0;
        H.MyCell->DoBlockLogic(Canvas.get(), 0, 0, 0, 0, 50, 0, 0, ScrollWidth, Curs);
        if (Hidden)
            EXPECT_EQ(ScrollWidth, 50);
        else
            EXPECT_GT(ScrollWidth, 100);
    }
}

}  // namespace
