// The parser: quirks detection, the driver (links, BODY, the HTML element,
// forms, plain text, an open comment) and the block structure the block and
// list handlers build, seen as a dump of the document tree.
#include <gtest/gtest.h>

#include "html/input/ReadHTML.h"
#include "tests/html/Documents.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/ParsedTree.h"
#include "tests/html/RecordingViewer.h"

namespace {

// An ASCII document as its bytes, so that source indices are byte offsets.
std::unique_ptr<TBuffer> AsciiBuffer(const String& Html) {
    std::string Bytes;
    for (Char C : Html) Bytes += static_cast<char>(C);
    return BufferOf(Bytes);
}

constexpr TColor PageColor = 0x111111, PageBackground = 0xFFFFFF;

class HtmlParser : public testing::Test {
protected:
    HtmlParser() {
        Viewer.FMarginWidth = 10;
        Viewer.FMarginHeight = 8;
        Document.TheOwner = &Viewer;
        NewPage();
    }

    // The document emptied and given its defaults, as the viewer does
    // before each load.
    void NewPage() {
        Document.Clear();
        Document.SetFonts(L"Serif", L"Mono", 12, PageColor, 0xFF0000, 0x800080, 0x0000FF, PageBackground, false, true,
                          1252, 1, 8, 10);
    }
    // Parses Html into a new page and dumps it.
    String Parse(const String& Html) {
        NewPage();
        Buffer = AsciiBuffer(Html);
        THtmlParser Parser(Buffer.get());
        Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(Parser.PropStack(), nullptr);
        EXPECT_EQ(Document.FPropStack.Count(), 0);
        return DumpTree(Document);
    }
    // The cell of the page's body.
    TBodyBlock& Body() { return dynamic_cast<TBodyBlock&>(*Document[0]); }

    TFixedPropertyFonts Fonts{16, 8};
    TRecordingViewer Viewer;
    ThtDocument Document;
    std::unique_ptr<TBuffer> Buffer;
};

// ---- Quirks mode ------------------------------------------------------------------------

TEST_F(HtmlParser, QuirksModeFollowsTheDocType) {
    const struct {
        const wchar_t* Html;
        bool Quirks;
    } Cases[] = {
        {L"<html><body>x", true},
        {L"", true},
        {L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
         L"\"http://www.w3.org/TR/html4/loose.dtd\"><html>",
         false},
        {L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">", false},
        {L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\"><html>", true},
        {L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
         false},
        {L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.1//EN\">", false},
        {L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 2.0//EN\">", true},
        {L"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", false},
        {L"<!DOCTYPE html SYSTEM \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">", false},
        {L"<!DOCTYPE html SYSTEM \"http://example.com/page.dtd\">", true},
        {L"<!DOCTYPE html>\r\n<html>", false},
        {L"<!doctype html>", false},
        {L"<!DOCTYPE html >\n<html>", false},
        {L"<!DOCTYPE html \t >", false},
        {L"<!DOCTYPE svg>", true},
        {L"\r\n<!-- a comment --><!DOCTYPE html>", false},
        {L"<html><!DOCTYPE html>", true},  // the scan stops at the HTML tag
        {L"<head><title>t</title><!DOCTYPE html>", true},
    };
    for (const auto& Case : Cases) {
        std::unique_ptr<TBuffer> Source = AsciiBuffer(Case.Html);
        THtmlParser Parser(Source.get());
        EXPECT_EQ(Parser.ShouldUseQuirksMode(), Case.Quirks) << Case.Html;
        EXPECT_EQ(Source->Position(), 0) << Case.Html;
        EXPECT_EQ(Parser.PropStack(), nullptr);
    }
}

TEST_F(HtmlParser, TheQuirksScanLeavesTheDocumentToTheParse) {
    Buffer = AsciiBuffer(L"<!DOCTYPE html>\r\n<p>text");
    THtmlParser Parser(Buffer.get());
    ASSERT_FALSE(Parser.ShouldUseQuirksMode());
    Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(DumpTree(Document),
              L"TBodyBlock default\n"
              L"  TBlock p\n"
              L"    TSection p \"text\"@20,21,22,23\n");
}

// ---- The driver -------------------------------------------------------------------------

TEST_F(HtmlParser, MoreThan400LinksLeaveTheTabOrder) {
    for (const int32_t Links : {400, 401}) {
        String Html;
        for (int32_t I = 0; I < Links; ++I) Html += L"<a href=x>l</a><a name=n>";
        Parse(Html);
        EXPECT_EQ(Document.StopTab, Links > 400) << Links;
    }
}

TEST_F(HtmlParser, BodyAttributesSetMarginsAndColours) {
    Parse(
        L"<body leftmargin=500 topmargin=-3 bgcolor=\"#ff0000\" text=blue link=\"#00ff00\" "
        L"vlink=\"#0000ff\" olink=\"#ffff00\" bgproperties=FIXED background=sky.png>x");
    const TProperties& Prop = *Body().Properties();
    EXPECT_EQ(Prop.Props[MarginLeft], Variant(200));
    EXPECT_EQ(Prop.Props[MarginRight], Variant(200));
    EXPECT_EQ(Prop.Props[MarginTop], Variant(0));
    EXPECT_EQ(Prop.Props[MarginBottom], Variant(0));
    EXPECT_EQ(Prop.Props[BackgroundColor], Variant(0x0000FF));
    EXPECT_EQ(Prop.Props[Color], Variant(0xFF0000));
    EXPECT_EQ(Prop.Props[BackgroundAttachment], Variant(L"fixed"));
    EXPECT_EQ(Prop.Props[BackgroundImage], Variant(L"url(sky.png)"));
    const auto LinkColor = [&](const wchar_t* Key) {
        return Document.Styles->Properties(Document.Styles->IndexOf(Key))->Props[Color];
    };
    EXPECT_EQ(LinkColor(L"::link"), Variant(0x00FF00));
    EXPECT_EQ(LinkColor(L"::visited"), Variant(0xFF0000));
    EXPECT_EQ(LinkColor(L"::hover"), Variant(0x00FFFF));
    EXPECT_TRUE(Document.LinksActive);
    EXPECT_EQ(DumpTree(Document),
              L"TBodyBlock body\n"
              L"  TSection body \"x\"@147\n");
}

TEST_F(HtmlParser, BodyMarginsComeFromTheViewerAndItsAttributes) {
    const struct {
        const wchar_t* Html;
        int32_t Width, Height;
    } Cases[] = {
        {L"<body>", 10, 8},
        {L"<body marginwidth=7 marginheight=250>", 7, 200},
        {L"<body style=\"margin-left: 3px\">", 10, 8},
    };
    for (const auto& Case : Cases) {
        Parse(Case.Html);
        const TProperties& Prop = *Body().Properties();
        EXPECT_EQ(Prop.Props[MarginRight], Variant(Case.Width)) << Case.Html;
        EXPECT_EQ(Prop.Props[MarginBottom], Variant(Case.Height)) << Case.Html;
    }
    EXPECT_EQ(Body().Properties()->Props[MarginLeft].AsString(), L"3px");  // the style's margin stays
}

TEST_F(HtmlParser, OnlyABodyBeforeContentMakesThePageBody) {
    EXPECT_EQ(Parse(L"<p>x<body bgcolor=red>y"),
              L"TBodyBlock default\n"
              L"  TBlock p\n"
              L"    TSection p \"x\"@3\n"
              L"  TSection default \"y\"@22\n");
    EXPECT_NE(Body().Properties()->Props[BackgroundColor], Variant(0x0000FF));
    // A second BODY while the body is still empty makes it again.
    EXPECT_EQ(Parse(L"<body bgcolor=red><body text=red>y"),
              L"TBodyBlock body\n"
              L"  TSection body \"y\"@33\n");
    EXPECT_EQ(Body().Properties()->Props[Color], Variant(0x0000FF));
}

TEST_F(HtmlParser, TheHtmlElementsStyleWaitsForTheFirstTag) {
    Parse(L"<html style=\"background-color: #00ff00\">only text");
    EXPECT_EQ(Document.BackGround, PageBackground);
    Parse(L"<html style=\"background-color: #00ff00\">text<p>x");
    EXPECT_EQ(Document.BackGround, 0x00FF00);
}

TEST_F(HtmlParser, AFormEndTagEndsTheCurrentForm) {
    Parse(L"<div><form action=a>x</div>");
    EXPECT_NE(Document.FCurrentForm, nullptr);  // a form left open stays current
    Parse(L"<div><form action=a>x</div></form>y");
    EXPECT_EQ(Document.FCurrentForm, nullptr);
}

TEST_F(HtmlParser, AnOpenCommentKeepsWhatWasBuilt) {
    // The text read up to the comment was not yet in the tree.
    EXPECT_EQ(Parse(L"<p>kept<div>too<br>lost<!-- never closed"),
              L"TBodyBlock default\n"
              L"  TBlock p\n"
              L"    TSection p \"kept\"@3,4,5,6\n"
              L"  TBlock div\n"
              L"    TSection div \"too\"@12,13,14\n");
}

TEST_F(HtmlParser, TheViewerGetsTheDocumentsCodePage) {
    Parse(L"x");
    EXPECT_EQ(Viewer.CodePages, std::vector<int32_t>{1252});
}

TEST_F(HtmlParser, PlainTextIsOnePreformattedSectionPerLine) {
    Buffer = AsciiBuffer(L"a\tb\r\nc<p>&amp;");
    THtmlParser Parser(Buffer.get());
    Parser.ParseText(&Document);
    EXPECT_EQ(DumpTree(Document),
              L"TBodyBlock default\n"
              L"  TBlock pre\n"
              L"    TPreFormated pre \"a b\"@0,1,2\n"
              L"    TPreFormated pre \"c<p>&amp;\"@5,6,7,8,9,10,11,12,13\n");
    EXPECT_EQ(Parser.PropStack(), nullptr);
    EXPECT_EQ(Document.FPropStack.Count(), 0);
}

// ---- Blocks and lists -------------------------------------------------------------------

struct TTreeCase {
    const wchar_t* Html;
    const wchar_t* Tree;
};

TEST_F(HtmlParser, BlocksAndParagraphs) {
    const TTreeCase Cases[] = {
        {L"<p>one<p>two",
         L"TBodyBlock default\n"
         L"  TBlock p\n"
         L"    TSection p \"one\"@3,4,5\n"
         L"  TBlock p\n"
         L"    TSection p \"two\"@9,10,11\n"},
        // The DIV's end tag ends the paragraph and then the DIV.
        {L"<div><p>text</div>after",
         L"TBodyBlock default\n"
         L"  TBlock div\n"
         L"    TBlock p\n"
         L"      TSection p \"text\"@8,9,10,11\n"
         L"  TSection default \"after\"@18,19,20,21,22\n"},
        {L"<article>a<blockquote>b</blockquote></article>",
         L"TBodyBlock default\n"
         L"  TBlock article\n"
         L"    TSection article \"a\"@9\n"
         L"    TBlock blockquote\n"
         L"      TSection blockquote \"b\"@22\n"},
        // CENTER makes no block; a block tag and HR end a paragraph.
        {L"<center>c<p>p<hr>h</center>",
         L"TBodyBlock default\n"
         L"  TSection center \"c\"@8\n"
         L"  TBlock p\n"
         L"    TSection p \"p\"@12\n"
         L"  THRBlock hr\n"
         L"    THorzLine hr\n"
         L"  TSection center \"h\"@17\n"},
        {L"<fieldset>f<legend>L</legend>body</fieldset>after",
         L"TBodyBlock default\n"
         L"  TFieldsetBlock fieldset\n"
         L"    legend\n"
         L"      TSection legend \"L\"@19\n"
         L"    TSection fieldset \"f\"@10\n"
         L"    TSection fieldset \"body\"@29,30,31,32\n"
         L"  TSection default \"after\"@44,45,46,47,48\n"},
        {L"<legend>alone</legend>",
         L"TBodyBlock default\n"
         L"  TSection legend \"alone\"@8,9,10,11,12\n"},
        // A CENTER right after a heading's tag centres it; its end tag ends
        // the heading, and the heading's end tag is stepped over.
        {L"<h2><center>Title</center></h2>x",
         L"TBodyBlock default\n"
         L"  TBlock h2\n"
         L"    TSection h2 \"Title\"@12,13,14,15,16\n"
         L"  TSection default \"x\"@31\n"},
        {L"<h1>a<div>b</h1>c",
         L"TBodyBlock default\n"
         L"  TBlock h1\n"
         L"    TSection h1 \"a\"@4\n"
         L"    TBlock div\n"
         L"      TSection div \"b\"@10\n"
         L"  TSection default \"c\"@16\n"},
        {L"a<br>b<br clear=left>c",
         L"TBodyBlock default\n"
         L"  TSection default \"a\"@0\n"
         L"  TSection default \"b\"@5\n"
         L"  TLineBreak br\n"
         L"  TSection default \"c\"@21\n"},
        {L"<p>\r\n  x<table>t</table>",
         L"TBodyBlock default\n"
         L"  TBlock p\n"
         L"    TSection p \"x\"@7\n"
         L"  TSection default \"t\"@15\n"},
    };
    for (const TTreeCase& Case : Cases) EXPECT_EQ(Parse(Case.Html), Case.Tree) << Case.Html;
}

TEST_F(HtmlParser, AlignmentComesFromTheAlignAttributeAndACenteredHeading) {
    const struct {
        const wchar_t* Html;
        const wchar_t* Align;  // of the first block
    } Cases[] = {
        {L"<div align=middle>x", L"center"},
        {L"<fieldset align=Middle>x", L"center"},
        {L"<h3 align=middle>x", L"center"},
        {L"<h2><center>x</h2>", L"center"},
    };
    for (const auto& Case : Cases) {
        Parse(Case.Html);
        const TSectionBase& First = *Body().MyCell->Items(0);
        EXPECT_EQ(First.Properties()->Props[TextAlign].AsString(), Case.Align) << Case.Html;
    }
}

TEST_F(HtmlParser, FormsFollowEachOther) {
    EXPECT_EQ(Parse(L"<form>a<form>b</form>c"),
              L"TBodyBlock default\n"
              L"  TBlock form\n"
              L"    TSection form \"a\"@6\n"
              L"  TBlock form\n"
              L"    TSection form \"b\"@13\n"
              L"  TSection default \"c\"@21\n");
    EXPECT_EQ(Document.HtmlFormList.Count(), 2);
    EXPECT_EQ(Document.FCurrentForm, nullptr);
}

TEST_F(HtmlParser, ListsAndTheirItems) {
    const TTreeCase Cases[] = {
        {L"<ul><li>a<li>b</ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li ul #1 1 level 1\n"
         L"      TSection li \"a\"@8\n"
         L"    TBlockLI li ul #2 1 level 1\n"
         L"      TSection li \"b\"@13\n"},
        {L"<ol start=5 type=i><li>a<li value=9>b<li>c</ol>",
         L"TBodyBlock default\n"
         L"  TListBlock ol\n"
         L"    TBlockLI li ol #5 i level 1\n"
         L"      TSection li \"a\"@23\n"
         L"    TBlockLI li ol #9 i level 1\n"
         L"      TSection li \"b\"@36\n"
         L"    TBlockLI li ol #10 i level 1\n"
         L"      TSection li \"c\"@41\n"},
        {L"<ul type=square><li>a</ul><ul type=none><li>b</ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li ul #1 s level 1\n"
         L"      TSection li \"a\"@20\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li ul #1 1 level 1 plain\n"
         L"      TSection li \"b\"@44\n"},
        // Definition items are numbered like list items.
        {L"<dl><dt>a<dd>b</dl>",
         L"TBodyBlock default\n"
         L"  TListBlock dl\n"
         L"    TBlockLI dt dl #1 1 level 1\n"
         L"      TSection dt \"a\"@8\n"
         L"    TBlockLI dd dl #2 1 level 1\n"
         L"      TSection dd \"b\"@13\n"},
        // An empty list changes no level; an empty item gets a no-break space.
        {L"<ul></ul><ul><li></ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li ul #1 1 level 1\n"
         L"      TSection li \"<160>\"@17\n"},
        {L"<li>lone<dd>definition",
         L"TBodyBlock default\n"
         L"  TBlockLI li lone #1 1 level 0\n"
         L"    TSection li \"lone\"@4,5,6,7\n"
         L"  TBlockLI dd dl #1 1 level 0\n"
         L"    TSection dd \"definition\"@12,13,14,15,16,17,18,19,20,21\n"},
        {L"<ul><li>a<ul><li>b<ul><li>c</ul></ul></ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li ul #1 1 level 1\n"
         L"      TSection li \"a\"@8\n"
         L"      TListBlock ul\n"
         L"        TBlockLI li ul #1 1 level 2\n"
         L"          TSection li \"b\"@17\n"
         L"          TListBlock ul\n"
         L"            TBlockLI li ul #1 1 level 3\n"
         L"              TSection li \"c\"@26\n"},
        // A DIV directly in a list is closed by an LI, which becomes the
        // list's next item; an OL end tag in an UL is stepped over.
        {L"<ul><div>a<li>b</ol>c</ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlock div\n"
         L"      TSection div \"a\"@9\n"
         L"    TBlockLI li ul #1 1 level 1\n"
         L"      TSection li \"b\"@14\n"
         L"    TSection ul \"c\"@20\n"},
        // A P is a paragraph in an item of a list, and ends a lone item.
        {L"<ul><li><p>x</ul><li>y<p>z",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li ul #1 1 level 1\n"
         L"      TBlock p\n"
         L"        TSection p \"x\"@11\n"
         L"  TBlockLI li lone #1 1 level 0\n"
         L"    TSection li \"y\"@21\n"
         L"  TBlock p\n"
         L"    TSection p \"z\"@25\n"},
        {L"<address>street<li>town</address>",
         L"TBodyBlock default\n"
         L"  TListBlock address\n"
         L"    TSection address \"street\"@9,10,11,12,13,14\n"
         L"    TBlockLI li address #1 1 level 0\n"
         L"      TSection li \"town\"@19,20,21,22\n"},
        // An OL end tag closes an empty UL in an OL's item.
        {L"<ol><li>x<ul></ol>",
         L"TBodyBlock default\n"
         L"  TListBlock ol\n"
         L"    TBlockLI li ol #1 1 level 1\n"
         L"      TSection li \"x\"@8\n"
         L"      TListBlock ul\n"},
    };
    for (const TTreeCase& Case : Cases) EXPECT_EQ(Parse(Case.Html), Case.Tree) << Case.Html;
}

TEST_F(HtmlParser, AnEmptyListClosedByAnotherListsEndTagTakesOnlyItsOwnProperties) {
    // The item consumes the OL's end tag; the P that follows is the item's.
    Parse(L"<ol><li>x<ul style=\"color: #ff0000\"></ol><p>after");
    const auto& List = dynamic_cast<const TBlock&>(*Body().MyCell->Items(0));
    const auto& Item = dynamic_cast<const TBlockLI&>(*List.MyCell->Items(0));
    const auto& After = dynamic_cast<const TBlock&>(*Item.MyCell->Items(Item.MyCell->Count() - 1));
    EXPECT_EQ(After.Properties()->PropTag, L"p");
    EXPECT_EQ(After.Properties()->Props[Color], Variant(PageColor));
}

TEST_F(HtmlParser, DeepNestingStopsAtTheDepthOfThePropertyStack) {
    // Tags past the depth are stepped over: a start tag that another one
    // ends (a heading, a form) then opens again at the deepest level.
    const struct {
        const wchar_t* Open;
        int32_t Count;
    } Cases[] = {{L"<div>", 100000},    {L"<ul>", 100000},    {L"<ul><li>", 50000},
                 {L"<center>", 100000}, {L"<h1><div>", 2000}, {L"<form><fieldset>", 2000}};
    for (const auto& Case : Cases) {
        String Html;
        for (int32_t I = 0; I < Case.Count; ++I) Html += Case.Open;
        Html += L"deep";
        Parse(Html);
        // The body's block holds the defaults' entry.
        EXPECT_LE(BlockDepth(Document), THtmlPropStack::MaxDepth + 1) << Case.Open;
        // The innermost element holds the text.
        const TCellBasic* Cell = &Document;
        while (Cell->Count() > 0)
            if (const auto* Block = dynamic_cast<const TBlock*>((*Cell)[Cell->Count() - 1]))
                Cell = Block->MyCell.get();
            else
                break;
        ASSERT_GT(Cell->Count(), 0) << Case.Open;
        const auto* Text = dynamic_cast<const TSection*>((*Cell)[Cell->Count() - 1]);
        ASSERT_NE(Text, nullptr) << Case.Open;
        EXPECT_EQ(Text->Text(), L"deep ") << Case.Open;  // with the space a finished section ends in
    }
}

}  // namespace
