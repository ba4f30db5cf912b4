// The parser: quirks detection, the driver (links, BODY, the HTML element,
// forms, plain text, an open comment) and the block structure the block and
// list handlers build, seen as a dump of the document tree.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "html/parser/ReadHTML.h"
#include "html/layout/Tables.h"
#include "html/parser/CellManager.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/html/Documents.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/ParsedTree.h"
#include "tests/html/ParserFixture.h"
#include "tests/html/RecordingViewer.h"

namespace {

// Read in binary, so that the bytes, line ends included, compare unchanged with a dump made in
// memory. A file that cannot be opened gives an empty string and no error; callers have to check
// for that.
std::string FileBytes(const char* Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

// ---- Quirks mode ------------------------------------------------------------------------

TEST_F(HtmlParser, QuirksModeFollowsTheDocType) {
    // A document type without identifiers, HTML 4 and XHTML 1 turn quirks off; HTML 3.2, XHTML
    // 2.0, an unknown system identifier and a missing document type leave them on. Blanks and
    // comments may stand before the document type, but once an HTML or HEAD tag has been read, a
    // later one no longer counts.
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
    // The scan reads ahead in the same buffer that a parse would use. It therefore has to put the
    // position back to 0 and leave no property stack behind, whatever it decided and wherever it
    // stopped.
    for (const auto& Case : Cases) {
        std::unique_ptr<TBuffer> Source = AsciiBuffer(Case.Html);
        THtmlParser Parser(Source.get());
        EXPECT_EQ(Parser.ShouldUseQuirksMode(), Case.Quirks) << Case.Html;
        EXPECT_EQ(Source->Position(), 0) << Case.Html;
        EXPECT_EQ(Parser.PropStack(), nullptr);
    }
}

// The scan and the parse run on one parser here, in the order a caller would use them. The source
// indices show that the parse started at the beginning: 15 characters of document type, 2 of line
// end and 3 of the P tag put the first letter at 20.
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
    // The bound lies between these two numbers: 400 links keep the tab order and 401 give it up.
    // Each round also writes an anchor with a name and no HREF. If those counted, the first page
    // would hold 800 and fail.
    for (const int32_t Links : {400, 401}) {
        String Html;
        for (int32_t I = 0; I < Links; ++I) Html += L"<a href=x>l</a><a name=n>";
        Parse(Html);
        EXPECT_EQ(Document.StopTab, Links > 400) << Links;
    }
}

// Each page repeats one spelling of the start tag 401 times, one more than the bound. A spelling
// that the count over the characters does not recognise makes the page seem to hold no link at
// all, and StopTab stays false.
TEST_F(HtmlParser, TheLinkCountTakesALinkStartWhateverEndsItsName) {
    // Before the count, the characters alone tell a page that cannot hold
    // more than 400 links: each way an A start tag's name may end is one.
    for (const wchar_t* Link : {L"<A HREF=x>l</A>", L"<a\thref=x>", L"<a\r\nhref=x>", L"<a\nhref=x>",
                                L"<a\rhref=x>", L"<a  href=x>", L"<A\fhref=x>"}) {
        String Html;
        for (int32_t I = 0; I < 401; ++I) Html += Link;
        Parse(Html);
        EXPECT_TRUE(Document.StopTab) << Link;
    }
}

// The outer page contains no A tag, so its own characters give a count of 0. The links arrive
// while the parse is running, from the included buffer, and still have to take the document over
// the bound.
TEST_F(HtmlParser, TheLinkCountTakesTheLinksOfIncludedDocuments) {
    String Links;
    for (int32_t I = 0; I < 401; ++I) Links += L"<a href=x>l</a>";
    NewPage();
    Buffer = AsciiBuffer(L"<p><!--#links--></p>");
    THtmlParser Parser(Buffer.get());
    // The handler hands its buffer over by filling the unique_ptr it is given. It captures Links
    // by reference, so that string has to live until ParseHtml returns. Parse cannot be used here
    // because it passes no include handler.
    const TIncludeType Include = [&](TObject*, const String&, TStrings*, std::unique_ptr<TBuffer>& Included) {
        Included = AsciiBuffer(Links);
    };
    Parser.ParseHtml(&Document, Include, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Document.StopTab);
}

TEST_F(HtmlParser, TheLinkCountReadsOverOtherTagsAttributes) {
    // A link written in another tag's attribute is none; a link's HREF
    // counts after any attribute.
    const struct {
        // A ">" inside quotes does not end a tag, so the A that follows it there is still part of
        // the value. An unquoted value also runs over a "<": in title=&<a href=x> the "<a" belongs
        // to the title and the HREF to the IMG. In alt=&gt> the reference has no semicolon, the
        // ">" ends the tag, and the link after it counts.
        const wchar_t* Tag;
        bool Counts;
    } Cases[] = {
        {L"<img alt=\"<a href=x>\">", false},
        {L"<img alt=\"x> <a href=y>\" src=z>", false},
        {L"<img alt='<a href=x>' title=\"&lt;a href=x>\">", false},
        {L"<p title=\"\r\n<a href=x>\r\n\">", false},
        {L"<a title='x>y' name=\"a>b\" href=x>l</a>", true},
        {L"<a id=&amp;a target=_blank\r\nhref=\"x\">l</a>", true},
        {L"<a title=\"<b>\" HrEf=y>l</a>", true},
        {L"<img alt=&lt;a&gt; title=&<a href=x>", false},
        {L"<img alt=&gt><a href=x>l</a><img alt=\"&quot;\">&<a name=n>", true},
    };
    // With 401 copies the one link in a unit decides the result: recognised it gives 401, missed
    // it gives 0. A unit without a real link must stay at 0 however often it is repeated.
    for (const auto& C : Cases) {
        String Html;
        for (int32_t I = 0; I < 401; ++I) Html += C.Tag;
        Parse(Html);
        EXPECT_EQ(Document.StopTab, C.Counts) << C.Tag;
    }
}

TEST_F(HtmlParser, TheLinkCountReadsOverText) {
    // The text between tags is read over, references and blanks included,
    // up to the "<" that starts the next tag; a link written as text or in a
    // comment is none.
    // Longer than the characters the buffer decodes ahead at once.
    String Long(300, L'w');
    // Puts a blank or an ampersand at every ninth place, starting at 5: a blank at 5, an ampersand
    // at 14, a blank at 23. Reading over the text thus has to stop and go on many times before it
    // reaches the link at 300.
    for (size_t I = 5; I < Long.size(); I += 9) Long[I] = I % 2 ? L' ' : L'&';
    const struct {
        String Unit;
        bool Counts;
    } Cases[] = {
        {L"text <a href=x>l</a>", true},
        {L"a &amp; b&<a href=x>l</a>&lt;", true},
        {L"&#<a href=x>&#x<a name=n>&amp<a name=n>", true},
        {L"x\r\n\t y\n\r<a href=x>l</a> \r", true},
        {L"\x01x\x08<a href=x>", true},
        {L"t<!-- c --><a href=x>", true},
        {Long + L"<a href=x>", true},
        {L"&lt;a href=x&gt;l&lt;/a>", false},
        {L"t <!-- <a href=x> --> t", false},
        {L"x & <!-- <a href=x> -->", false},
    };
    for (const auto& C : Cases) {
        String Html;
        for (int32_t I = 0; I < 401; ++I) Html += C.Unit;
        Parse(Html);
        // The long unit has more than 300 characters; its first 40 are enough to tell which case
        // failed.
        EXPECT_EQ(Document.StopTab, C.Counts) << C.Unit.substr(0, 40);
    }
}

TEST_F(HtmlParser, ALongTextKeepsEachCharactersSourceIndex) {
    // Longer than the characters the buffer decodes ahead at once.
    String Text;
    // Six letters and a blank in turn, "abcdef abcdef ...". No two blanks meet, so none is
    // dropped, and the last character, at 999, is an "f" because 999 % 7 is 5. Each character
    // given must therefore come back, with nothing trimmed at the end.
    for (int32_t I = 0; I < 1000; ++I) Text += I % 7 == 6 ? L' ' : static_cast<Char>(L'a' + I % 7);
    Parse(L"<p>" + Text + L"</p>");
    const auto& Paragraph = dynamic_cast<const TBlock&>(*(*Body().MyCell)[0]);
    const TSection& Section = LastSection(*Paragraph.MyCell);
    // The section's text is longer than the page's by the space it ends in, so just the part that
    // came from the page is compared. The indices may be more numerous for the same reason.
    EXPECT_EQ(Section.Text().substr(0, Text.size()), Text);
    const std::vector<int32_t> Indices = Section.SourceIndices();
    ASSERT_GE(Indices.size(), Text.size());
    for (int32_t I = 0; I < static_cast<int32_t>(Text.size()); ++I) ASSERT_EQ(Indices[I], 3 + I) << I;
}

TEST_F(HtmlParser, BodyAttributesSetMarginsAndColours) {
    Parse(
        L"<body leftmargin=500 topmargin=-3 bgcolor=\"#ff0000\" text=blue link=\"#00ff00\" "
        L"vlink=\"#0000ff\" olink=\"#ffff00\" bgproperties=FIXED background=sky.png>x");
    const TProperties& Prop = *Body().Properties();
    // The left margin of 500 is cut to 200 and the top margin of -3 is raised to 0. With no
    // attribute for the opposite sides, the right margin takes the left one's value and the bottom
    // margin the top one's.
    EXPECT_EQ(Prop.Props[MarginLeft], Variant(200));
    EXPECT_EQ(Prop.Props[MarginRight], Variant(200));
    EXPECT_EQ(Prop.Props[MarginTop], Variant(0));
    EXPECT_EQ(Prop.Props[MarginBottom], Variant(0));
    // Colours are held as 0x00BBGGRR, so the page's #ff0000 becomes 0x0000FF and the text's blue
    // becomes 0xFF0000.
    EXPECT_EQ(Prop.Props[BackgroundColor], Variant(0x0000FF));
    EXPECT_EQ(Prop.Props[Color], Variant(0xFF0000));
    EXPECT_EQ(Prop.Props[BackgroundAttachment], Variant(L"fixed"));
    EXPECT_EQ(Prop.Props[BackgroundImage], Variant(L"url(sky.png)"));
    // The link colours do not go into the body's properties but into the style list, each under
    // its own key; OLINK ends up under "::hover". The key has to be present, because the index
    // found is passed on to Entry without a check.
    const auto LinkColor = [&](const wchar_t* Key) {
        return Document.Styles->Entry(Document.Styles->IndexOf(Key))->Value(Color);
    };
    EXPECT_EQ(LinkColor(L"::link"), Variant(0x00FF00));
    EXPECT_EQ(LinkColor(L"::visited"), Variant(0xFF0000));
    EXPECT_EQ(LinkColor(L"::hover"), Variant(0x00FFFF));
    EXPECT_TRUE(Document.LinksActive);
    // None of the attributes leaves text behind: the one character of the body is the "x" right
    // after the start tag, which takes the first 147 characters.
    EXPECT_EQ(DumpTree(Document),
              L"TBodyBlock body\n"
              L"  TSection body \"x\"@147\n");
}

TEST_F(HtmlParser, BodyMarginsComeFromTheViewerAndItsAttributes) {
    // Without attributes the margins are the 10 and 8 that the fixture sets up. A MARGINHEIGHT of
    // 250 is cut to 200, while a MARGINWIDTH of 7 is taken as it is. A left margin from the style
    // does not carry over to the right side, which stays at 10.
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
    // This reads the page that the loop parsed last, so the case with the style has to stay at the
    // end of the table.
    EXPECT_EQ(Body().Properties()->Props[MarginLeft].AsString(), L"3px");  // the style's margin stays
}

TEST_F(HtmlParser, EachBlockTakesTheDeclarationsOfItsOwnStyleText) {
    Parse(L"<div style=\"width:10px\">a</div><div style=\"width:20px\">b</div>"
          L"<div style=\"width:10px;color:#ff0000\">c</div><div style=\"width:10px\">d</div><div>e</div>");
    // The first and the fourth block have the same style text, and the third starts with the same
    // declaration before adding a colour. The third block's red must not turn up in the fourth,
    // nor its width in the fifth, which has no style at all.
    const struct {
        const wchar_t* Width;
        Variant Color;
    } Expected[] = {
        {L"10px", Variant(PageColor)}, {L"20px", Variant(PageColor)}, {L"10px", Variant(0x0000FF)},
        {L"10px", Variant(PageColor)}, {L"", Variant(PageColor)},
    };
    // Nodes other than blocks are left out here, so that the position in the list matches the row
    // in Expected. The count is asserted before the list is indexed alongside it.
    std::vector<const TBlock*> Blocks;
    for (int32_t I = 0; I < Body().MyCell->Count(); ++I)
        if (const auto* Block = dynamic_cast<const TBlock*>((*Body().MyCell)[I])) Blocks.push_back(Block);
    ASSERT_EQ(Blocks.size(), std::size(Expected));
    for (size_t I = 0; I < Blocks.size(); ++I) {
        const TProperties& Prop = *Blocks[I]->Properties();
        // The width is compared as text, unit included. For a block without one TextValue gives an
        // empty string.
        EXPECT_EQ(Prop.Props[piWidth].TextValue(), Expected[I].Width) << "block " << I;
        EXPECT_EQ(Prop.Props[Color], Expected[I].Color) << "block " << I;
    }
}

TEST_F(HtmlParser, OnlyABodyBeforeContentMakesThePageBody) {
    // The late BODY tag ends the paragraph, since its text lands beside the P, but the page body
    // stays the one made by default. The check after this makes sure that its BGCOLOR was dropped
    // too; 0x0000FF is red.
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
    // The tree shows a single body block, and its colour is the red of the second tag's TEXT
    // attribute.
    EXPECT_EQ(Body().Properties()->Props[Color], Variant(0x0000FF));
}

TEST_F(HtmlParser, TheHtmlElementsStyleWaitsForTheFirstTag) {
    // The style of the HTML tag is held back until a further tag arrives. Text alone does not
    // release it, so this page keeps the default background, while the P on the next page lets the
    // green through even though text stood before it.
    Parse(L"<html style=\"background-color: #00ff00\">only text");
    EXPECT_EQ(Document.BackGround, PageBackground);
    Parse(L"<html style=\"background-color: #00ff00\">text<p>x");
    EXPECT_EQ(Document.BackGround, 0x00FF00);
}

TEST_F(HtmlParser, APageReadsAfterAnotherAsOnAFreshDocument) {
    // The tree, the font runs of the last section and the style list's
    // entries with their important flags.
    const auto Reading = [this] {
        // The page uses the elements whose default entries the page in between changes: P aside,
        // these are A, B, TH and TT. Something left over would show in the tree, in the font runs
        // or in the entries listed below.
        String Out = Parse(L"<h1>head</h1><table><tr><td>cell<th>th</table>text <a href=x>link</a> <b>bold</b> <tt>t");
        Out += Runs(LastSection(*Body().MyCell)) + L"\n";
        // Writes each entry as its key followed by its slots, with "!" after an important one. A
        // slot too many, a changed value or a flag left set each make the two readings differ.
        for (int32_t I = 0; I < Document.Styles->Count(); ++I) {
            Out += Document.Styles->Key(I) + L":";
            for (const TStyleEntry::TSlot& Slot : Document.Styles->Entry(I)->Slots())
                Out += String(L" ") + PropertyNames[Slot.Index] + L"=" + Slot.Value.AsString() +
                       (Slot.Important ? L"!" : L"");
            Out += L"\n";
        }
        return Out;
    };
    // The default sheet built afresh: the last one was built from other fonts.
    Document.SetFonts(L"Other", L"Other", 10, 0, 0, 0, 0, 0, false, false, 1252, 1, 0, 0);
    // This has to be read before the page that changes the entries, because it is what the later
    // reading is measured against. Reading goes through Parse and so sets the fixture's own fonts
    // again, which differ from those set just above.
    const String Fresh = Reading();
    // A page whose rules and link colours change entries of the default sheet.
    Parse(L"<style>p {color: red !important} a {color: green} b {font-style: italic} th {font-size: 30px} "
          L"tt {font-size: 2em}</style><body link=lime vlink=red alink=yellow><p>x");
    EXPECT_EQ(Reading(), Fresh);
}

// The DIV's end tag alone does not finish a form opened inside the DIV. The form's own end tag
// does, even when it comes after the DIV's, so what it clears cannot depend on the order in which
// the two elements were opened.
TEST_F(HtmlParser, AFormEndTagEndsTheCurrentForm) {
    Parse(L"<div><form action=a>x</div>");
    EXPECT_NE(Document.FCurrentForm, nullptr);  // a form left open stays current
    Parse(L"<div><form action=a>x</div></form>y");
    EXPECT_EQ(Document.FCurrentForm, nullptr);
}

TEST_F(HtmlParser, AnOpenCommentKeepsTheTextBeforeIt) {
    // The comment runs to the end; the text read up to it stays.
    EXPECT_EQ(Parse(L"<p>kept<div>too<br>kept too<!-- never closed"),
              L"TBodyBlock default\n"
              L"  TBlock p\n"
              L"    TSection p \"kept\"@3,4,5,6\n"
              L"  TBlock div\n"
              L"    TSection div \"too\"@12,13,14\n"
              L"    TSection div \"kept too\"@19,20,21,22,23,24,25,26\n");
}

TEST_F(HtmlParser, TheViewerGetsTheDocumentsCodePage) {
    Parse(L"x");
    // The whole list is compared, so the code page must be reported exactly once. 1252 is the
    // value NewPage passes to SetFonts.
    EXPECT_EQ(Viewer.CodePages, std::vector<int32_t>{1252});
}

TEST_F(HtmlParser, PlainTextIsOnePreformattedSectionPerLine) {
    // No NewPage is needed, because the fixture's constructor has already emptied the document and
    // given it its defaults. ParseText takes the document alone, without the handlers that
    // ParseHtml accepts.
    Buffer = AsciiBuffer(L"a\tb\r\nc<p>&amp;");
    THtmlParser Parser(Buffer.get());
    Parser.ParseText(&Document);
    // Tags and references stay as they were written. The tab comes out as one blank with its own
    // index, 1. The line end at 3 and 4 belongs to neither section, so the second line starts at
    // 5.
    EXPECT_EQ(DumpTree(Document),
              L"TBodyBlock default\n"
              L"  TBlock pre\n"
              L"    TPreFormated pre \"a b\"@0,1,2\n"
              L"    TPreFormated pre \"c<p>&amp;\"@5,6,7,8,9,10,11,12,13\n");
    EXPECT_EQ(Parser.PropStack(), nullptr);
    EXPECT_EQ(Document.FPropStack.Count(), 0);
}

// ---- Blocks and lists -------------------------------------------------------------------

TEST_F(HtmlParser, BlocksAndParagraphs) {
    // The indices show where each text came from even when the dump's order is not the page's: the
    // legend's "L" at 19 stands before the "f" at 10. In the last case the line end and the two
    // blanks after the P tag vanish, so the "x" is at 3 + 2 + 2 = 7, and the text written directly
    // in the TABLE goes in front of it.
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
         L"  TSection table \"t\"@15\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"},
    };
    for (const TTreeCase& Case : Cases) EXPECT_EQ(Parse(Case.Html), Case.Tree) << Case.Html;
}

TEST_F(HtmlParser, ABlockOpeningWithABlockKeepsAnEmptySectionOnlyWhereItCounts) {
    // The section a block starts with is given up when a block or the end
    // comes first, unless it clears floats or keeps its white space.
    const TTreeCase Cases[] = {
        {L"<div><h2>t</h2></div>",
         L"TBodyBlock default\n"
         L"  TBlock div\n"
         L"    TBlock h2\n"
         L"      TSection h2 \"t\"@9\n"},
        {L"<div style=\"clear:left\"><p>t</div>",
         L"TBodyBlock default\n"
         L"  TBlock div\n"
         L"    TSection div \"\"@\n"
         L"    TBlock p\n"
         L"      TSection p \"t\"@27\n"},
        {L"<section style=\"white-space:pre-line\"><ul><li>t</ul></section>",
         L"TBodyBlock default\n"
         L"  TBlock section\n"
         L"    TSection section \"\"@\n"
         L"    TListBlock ul\n"
         L"      TBlockLI li unordered #1 disc\n"
         L"        TSection li \"t\"@46\n"},
        {L"<div style=\"white-space:pre\"></div>x",
         L"TBodyBlock default\n"
         L"  TBlock div\n"
         L"    TSection div \"\"@\n"
         L"  TSection default \"x\"@35\n"},
        {L"<div> <p>t</div><div></div>",
         L"TBodyBlock default\n"
         L"  TBlock div\n"
         L"    TBlock p\n"
         L"      TSection p \"t\"@9\n"
         L"  TBlock div\n"},
    };
    // In these trees ""@ is a section that was kept without a character in it. A DIV holding
    // nothing but a blank before its first block keeps none, and the empty DIV at the end is a
    // block with no node inside.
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
    // "middle" is read as "center" in any case. In the last page the heading has no ALIGN of its
    // own; its alignment comes from the CENTER right after its tag, which is why the block's
    // properties are read and not those of the text.
    for (const auto& Case : Cases) {
        Parse(Case.Html);
        const TSectionBase& First = *Body().MyCell->Items(0);
        EXPECT_EQ(First.Properties()->Props[TextAlign].AsString(), Case.Align) << Case.Html;
    }
}

TEST_F(HtmlParser, FormsFollowEachOther) {
    // The second FORM tag ends the first form, so the two blocks stand side by side and not one
    // inside the other.
    EXPECT_EQ(Parse(L"<form>a<form>b</form>c"),
              L"TBodyBlock default\n"
              L"  TBlock form\n"
              L"    TSection form \"a\"@6\n"
              L"  TBlock form\n"
              L"    TSection form \"b\"@13\n"
              L"  TSection default \"c\"@21\n");
    // Both forms stay in the document's list after they have ended; what the end tag resets is the
    // current one.
    EXPECT_EQ(Document.HtmlFormList.Count(), 2);
    EXPECT_EQ(Document.FCurrentForm, nullptr);
}

TEST_F(HtmlParser, ListsAndTheirItems) {
    // A START of 5 numbers the first item, a VALUE of 9 replaces the running number, and the item
    // after it counts on to 10. Nested ULs change their mark with the level: disc, circle, square.
    // Items outside any list are marked "lone" or "definition" and numbered 1. The no-break space
    // of an empty item has index 17, the place where the list's end tag starts.
    const TTreeCase Cases[] = {
        {L"<ul><li>a<li>b</ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li unordered #1 disc\n"
         L"      TSection li \"a\"@8\n"
         L"    TBlockLI li unordered #2 disc\n"
         L"      TSection li \"b\"@13\n"},
        {L"<ol start=5 type=i><li>a<li value=9>b<li>c</ol>",
         L"TBodyBlock default\n"
         L"  TListBlock ol\n"
         L"    TBlockLI li ordered #5 lower-roman\n"
         L"      TSection li \"a\"@23\n"
         L"    TBlockLI li ordered #9 lower-roman\n"
         L"      TSection li \"b\"@36\n"
         L"    TBlockLI li ordered #10 lower-roman\n"
         L"      TSection li \"c\"@41\n"},
        {L"<ul type=square><li>a</ul><ul type=none><li>b</ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li unordered #1 square\n"
         L"      TSection li \"a\"@20\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li unordered #1 none\n"
         L"      TSection li \"b\"@44\n"},
        // Definition items are numbered like list items.
        {L"<dl><dt>a<dd>b</dl>",
         L"TBodyBlock default\n"
         L"  TListBlock dl\n"
         L"    TBlockLI dt definition #1 none\n"
         L"      TSection dt \"a\"@8\n"
         L"    TBlockLI dd definition #2 none\n"
         L"      TSection dd \"b\"@13\n"},
        // An empty list changes no level; an empty item gets a no-break space.
        {L"<ul></ul><ul><li></ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li unordered #1 disc\n"
         L"      TSection li \"<160>\"@17\n"},
        {L"<li>lone<dd>definition",
         L"TBodyBlock default\n"
         L"  TBlockLI li lone #1 disc\n"
         L"    TSection li \"lone\"@4,5,6,7\n"
         L"  TBlockLI dd definition #1 blank\n"
         L"    TSection dd \"definition\"@12,13,14,15,16,17,18,19,20,21\n"},
        {L"<ul><li>a<ul><li>b<ul><li>c</ul></ul></ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li unordered #1 disc\n"
         L"      TSection li \"a\"@8\n"
         L"      TListBlock ul\n"
         L"        TBlockLI li unordered #1 circle\n"
         L"          TSection li \"b\"@17\n"
         L"          TListBlock ul\n"
         L"            TBlockLI li unordered #1 square\n"
         L"              TSection li \"c\"@26\n"},
        // A DIV directly in a list is closed by an LI, which becomes the
        // list's next item; an OL end tag in an UL is stepped over.
        {L"<ul><div>a<li>b</ol>c</ul>",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlock div\n"
         L"      TSection div \"a\"@9\n"
         L"    TBlockLI li unordered #1 disc\n"
         L"      TSection li \"b\"@14\n"
         L"    TSection ul \"c\"@20\n"},
        // A P is a paragraph in an item of a list, and ends a lone item.
        {L"<ul><li><p>x</ul><li>y<p>z",
         L"TBodyBlock default\n"
         L"  TListBlock ul\n"
         L"    TBlockLI li unordered #1 disc\n"
         L"      TBlock p\n"
         L"        TSection p \"x\"@11\n"
         L"  TBlockLI li lone #1 disc\n"
         L"    TSection li \"y\"@21\n"
         L"  TBlock p\n"
         L"    TSection p \"z\"@25\n"},
        {L"<address>street<li>town</address>",
         L"TBodyBlock default\n"
         L"  TListBlock address\n"
         L"    TSection address \"street\"@9,10,11,12,13,14\n"
         L"    TBlockLI li lone #1 disc\n"
         L"      TSection li \"town\"@19,20,21,22\n"},
        // An OL end tag closes an empty UL in an OL's item.
        {L"<ol><li>x<ul></ol>",
         L"TBodyBlock default\n"
         L"  TListBlock ol\n"
         L"    TBlockLI li ordered #1 decimal\n"
         L"      TSection li \"x\"@8\n"
         L"      TListBlock ul\n"},
    };
    for (const TTreeCase& Case : Cases) EXPECT_EQ(Parse(Case.Html), Case.Tree) << Case.Html;
}

TEST_F(HtmlParser, AnEmptyListClosedByAnotherListsEndTagTakesOnlyItsOwnProperties) {
    // The item consumes the OL's end tag; the P that follows is the item's.
    Parse(L"<ol><li>x<ul style=\"color: #ff0000\"></ol><p>after");
    // Goes down from the OL to its first item and takes the item's last node, because the text and
    // the empty UL stand before the paragraph. A node of another class makes the reference cast
    // throw and fails the test.
    const auto& List = dynamic_cast<const TBlock&>(*Body().MyCell->Items(0));
    const auto& Item = dynamic_cast<const TBlockLI&>(*List.MyCell->Items(0));
    const auto& After = dynamic_cast<const TBlock&>(*Item.MyCell->Items(Item.MyCell->Count() - 1));
    EXPECT_EQ(After.Properties()->PropTag, L"p");
    // The empty UL was red. If closing it had left its entry on the stack, the paragraph would
    // have inherited that red in place of the page's own colour.
    EXPECT_EQ(After.Properties()->Props[Color], Variant(PageColor));
}

TEST_F(HtmlParser, DeepNestingStopsAtTheDepthOfThePropertyStack) {
    // Tags past the depth are stepped over: a start tag that another one
    // ends (a heading, a form) then opens again at the deepest level. The
    // text of a P stepped over goes to the deepest block's own section,
    // which has none of the P's attributes (no CLEAR).
    const struct {
        // The page is Open repeated Count times, then BeforeText, then the text, with no end tag
        // written. In the pairs the first tag would end an earlier one of its kind, and the second
        // tag stands between the two to prevent that.
        const wchar_t* Open;
        int32_t Count;
        const wchar_t* BeforeText = L"";
    } Cases[] = {{L"<div>", 100000},    {L"<ul>", 100000},    {L"<ul><li>", 50000},
                 {L"<center>", 100000}, {L"<h1><div>", 2000}, {L"<form><fieldset>", 2000},
                 {L"<div>", 1000, L"<p clear=left>"}};
    for (const auto& Case : Cases) {
        String Html;
        for (int32_t I = 0; I < Case.Count; ++I) Html += Case.Open;
        Html += Case.BeforeText;
        Html += L"deep";
        Parse(Html);
        // The body's block holds the defaults' entry.
        EXPECT_LE(BlockDepth(Document), THtmlPropStack::MaxDepth + 1) << Case.Open;
        // The innermost element holds the text.
        const TCellBasic* Cell = &Document;
        // Follows the last node of each cell downwards for as long as it is a block. The loop ends
        // either at a cell without nodes or at a last node that is no block, so both the count and
        // the class are asserted before the text is read.
        while (Cell->Count() > 0)
            if (const auto* Block = dynamic_cast<const TBlock*>((*Cell)[Cell->Count() - 1]))
                Cell = Block->MyCell.get();
            else
                break;
        ASSERT_GT(Cell->Count(), 0) << Case.Open;
        const auto* Text = dynamic_cast<const TSection*>((*Cell)[Cell->Count() - 1]);
        ASSERT_NE(Text, nullptr) << Case.Open;
        EXPECT_EQ(Text->Text(), L"deep ") << Case.Open;  // with the space a finished section ends in
        EXPECT_EQ(Text->Clearing(), clrNone) << Case.Open << Case.BeforeText;
    }
}

// ---- Text and inline elements ---------------------------------------------------------


TEST_F(HtmlParser, InlineMarkupSetsTheFontRuns) {
    // A run is written as its first character, its size and its flags, so 1:16bi is a bold italic
    // run of 16 pixels from the second character on. Relative sizes count from 3, or from
    // BASEFONT: +2 gives size 5 and 24 pixels, and 5 + 1 gives 32. Results outside 1 to 7 are cut
    // to 11 or 48 pixels, even for the largest integers. A second link ends the first, so one end
    // tag closes both.
    const struct {
        const wchar_t* Html;
        const wchar_t* Text;
        const wchar_t* Runs;
    } Cases[] = {
        {L"<i>x<b>y</b>z</i>w", L"xyzw", L"0:16i 1:16bi 2:16i 3:16"},
        {L"<b>x<i>y</b>z</i>w", L"xyzw", L"0:16b 1:16bi 2:16i 3:16"},
        {L"a<span>b</span>c</b>d", L"abcd", L"0:16 1:16 2:16 3:16"},
        {L"<font size=+2>x</font>y", L"xy", L"0:24 1:16"},
        {L"<font size=9>x", L"x", L"0:48"},
        {L"<font size=-5>x", L"x", L"0:11"},
        {L"<font size=+2147483647>x", L"x", L"0:48"},
        {L"<font size=-2147483648>x", L"x", L"0:11"},
        {L"<basefont size=5><font size=+1>x", L"x", L"0:32"},
        {L"<basefont size=5><font size=-1>x", L"x", L"0:19"},
        {L"<basefont size=5>x</font>y", L"xy", L"0:24 1:16"},  // a FONT end closes BASEFONT
        {L"<a href=one>x<a href=two>y</a>z", L"xyz", L"0:16@one 1:16@two 2:16"},
        {L"<a href=\"one\"/>x", L"x", L"0:16"},
        {L"<a href=u>x<b>y</b>z</a>w", L"xyzw", L"0:16@u 1:16b@u 2:16@u 3:16"},  // a link goes on in new runs
        {L"<a href=u><b>x</b></a>y", L"xy", L"0:16b@u 1:16"},
        {L"a  <b> b</b>", L"a b", L"0:16 2:16b 4:16"},  // a run that starts at a removed space starts after it
        {L"x</h2>y", L"xy", L"0:16"},
    };
    for (const auto& Case : Cases) {
        Parse(Case.Html);
        const TSection& Section = LastSection(*Body().MyCell);
        EXPECT_EQ(Section.Text(), String(Case.Text) + L" ") << Case.Html;  // a finished section ends in a space
        EXPECT_EQ(Runs(Section), Case.Runs) << Case.Html;
    }
}

TEST_F(HtmlParser, SpacesWordBreaksAndPages) {
    // The blank between the two blocks makes no section of its own, although it takes a place in
    // the source: the second text starts at 12 + 1 + 5 = 18.
    EXPECT_EQ(Parse(L"<div>a</div> <div>b</div>"),
              L"TBodyBlock default\n"
              L"  TBlock div\n"
              L"    TSection div \"a\"@5\n"
              L"  TBlock div\n"
              L"    TSection div \"b\"@18\n");
    Parse(L"<div>a</div><wbr>b c<wbr>d");
    const TSection& Section = LastSection(*Body().MyCell);
    EXPECT_EQ(Section.Text(), L"b cd ");
    // In "b cd" the WBR marks the character before it, the "c" at 2. The WBR at the start has no
    // character of this section before it, and it must not mark the "b" that follows.
    EXPECT_EQ(Section.Brk[2], twOptional);
    EXPECT_NE(Section.Brk[0], twOptional);
    // Of a run of spaces the first that may break stays.
    for (const wchar_t* Html : {L"<div>a</div>a <nobr> </nobr>b", L"<div>a</div>a<nobr> </nobr> b"}) {
        Parse(Html);
        const TSection& Spaced = LastSection(*Body().MyCell);
        EXPECT_EQ(Spaced.Text(), L"a b ") << Html;
        // On the first page the blank before the NOBR may break and stays, and the one inside is
        // dropped. On the second the blank inside comes first but may not break, so the one after
        // the NOBR takes its place. Both give the same text, and only the break tells them apart.
        EXPECT_EQ(Spaced.Brk[1], twYes) << Html;
    }
    EXPECT_EQ(Parse(L"a<page>b"),
              L"TBodyBlock default\n"
              L"  TSection default \"a\"@0\n"
              L"  TPage default\n"
              L"  TSection default \"b\"@7\n");
}

TEST_F(HtmlParser, ANamedAnchorRegistersItsName) {
    Parse(L"x<a name=\"#top\">y");
    // The name is registered without its "#" and found under its upper-case form. IndexOf gives -1
    // for a name that is missing.
    ASSERT_NE(Document.IDNameList()->IndexOf(L"TOP"), -1);
    EXPECT_TRUE(LastSection(*Body().MyCell).AnchorName);
}

TEST_F(HtmlParser, APreReadsAsFlowingTextUnderItsProperties) {
    // The two blanks come out as one and the "c" goes on in the same section, so this PRE neither
    // keeps its white space nor makes a block of its own.
    Parse(L"<pre wrap>a  b</pre>c");
    const TSection& Section = LastSection(*Body().MyCell);
    EXPECT_EQ(Section.Text(), L"a bc ");
}

TEST_F(HtmlParser, DeepInlineNestingStaysWithinTheStack) {
    // None of the tags is closed, so each one asks for a further level. Far more are opened than
    // the stack has room for, and the text after them must still reach the body's last section,
    // whichever kind of element filled the stack.
    for (const wchar_t* Open : {L"<b>", L"<font size=1>", L"<a name=n>", L"<span><i>"}) {
        String Html;
        for (int32_t I = 0; I < 100000; ++I) Html += Open;
        Parse(Html + L"deep");
        EXPECT_EQ(LastSection(*Body().MyCell).Text().substr(0, 4), L"deep") << Open;
    }
}

// ---- Tables ------------------------------------------------------------------------------

TEST_F(HtmlParser, TablesAreBuiltAndMended) {
    // The indices show the reordering: the body cell from 49 is written before the footer cells
    // from 22 and 32. A TD starts out left-aligned and a TH centred, both in the middle
    // vertically, so another value in these trees comes from an attribute. A word between the
    // structure tags leaves the table but keeps the properties of its row, hence "tr" as its
    // element.
    const TTreeCase Cases[] = {
        // A cell without a row gets one.
        {L"<table><td>x</table>y",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"x\"@11\n"
         L"  TSection default \"y\"@20\n"},
        // Footer rows go after the body rows; a THEAD after rows is a body.
        {L"<table><tfoot><tr><td>f1<tr><td>f2<tbody><tr><td>b<thead><tr><td>h</table>",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"b\"@49\n"
         L"      row body\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"h\"@65\n"
         L"      row foot\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"f1\"@22,23\n"
         L"      row foot\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"f2\"@32,33\n"},
        {L"<table><thead><tr><th>h</table>",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row head\n"
         L"        cell 1x1 middle center\n"
         L"          TSection th \"h\"@22\n"},
        // A caption at the bottom follows the table in their common block.
        {L"<table><caption align=bottom>c</caption><tr><td>x</table>",
         L"TBodyBlock default\n"
         L"  TTableAndCaptionBlock table\n"
         L"    TTableBlock table\n"
         L"      THtmlTable table\n"
         L"        row body\n"
         L"          cell 1x1 middle left\n"
         L"            TSection td \"x\"@48\n"
         L"    TBlock caption\n"
         L"      TSection caption \"c\"@29\n"},
        {L"<table><caption>c</caption><td>x</table>",
         L"TBodyBlock default\n"
         L"  TTableAndCaptionBlock table\n"
         L"    TBlock caption\n"
         L"      TSection caption \"c\"@16\n"
         L"    TTableBlock table\n"
         L"      THtmlTable table\n"
         L"        row body\n"
         L"          cell 1x1 middle left\n"
         L"            TSection td \"x\"@31\n"},
        // A space between the structure tags makes nothing, a word goes in
        // front of the table.
        {L"<table><tr> <td>x</table>",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"x\"@16\n"},
        {L"<table><tr>word<td>x</table>",
         L"TBodyBlock default\n"
         L"  TSection tr \"word\"@11,12,13,14\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"x\"@19\n"},
        // A CAPTION end tag outside a caption ends the table.
        {L"<table><td>a</caption>b",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"a\"@11\n"
         L"  TSection default \"b\"@22\n"},
        // A row shown as none is dropped with its cells; VALIGN of the row
        // and of the cell.
        {L"<table><tr style=\"display:none\"><td>a<tr valign=top><td>b<td valign=bottom>c</table>",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x1 top left\n"
         L"          TSection td \"b\"@56\n"
         L"        cell 1x1 bottom left\n"
         L"          TSection td \"c\"@75\n"},
    };
    for (const TTreeCase& Case : Cases) EXPECT_EQ(Parse(Case.Html), Case.Tree) << Case.Html;
}

TEST_F(HtmlParser, CellsTakeTheAlignmentOfTheirColumn) {
    // The columns give their cells both alignments, so "b" and "d" are centred and at the bottom
    // without any attribute of their own. A COL without ALIGN takes that of its COLGROUP, here
    // right, while one that has its own keeps it.
    const TTreeCase Cases[] = {
        {L"<table><col align=right><col align=center valign=bottom><tr><td>a<td>b<tr><td>c<td>d</table>",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x1 middle right\n"
         L"          TSection td \"a\"@64\n"
         L"        cell 1x1 bottom center\n"
         L"          TSection td \"b\"@69\n"
         L"      row body\n"
         L"        cell 1x1 middle right\n"
         L"          TSection td \"c\"@78\n"
         L"        cell 1x1 bottom center\n"
         L"          TSection td \"d\"@83\n"},
        // A cell spanning two rows in the first column: the next row's
        // first cell falls into the second.
        {L"<table><colgroup align=right><col><col align=center></colgroup><tr><td rowspan=2>a<td>b<tr><td>c</table>",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x2 middle right\n"
         L"          TSection td \"a\"@81\n"
         L"        cell 1x1 middle center\n"
         L"          TSection td \"b\"@86\n"
         L"      row body\n"
         L"        cell 1x1 middle center\n"
         L"          TSection td \"c\"@95\n"},
        // Two columns: a span of 3 is cut to 2.
        {L"<table><col><col><td colspan=3>x</table>",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 2x1 middle left\n"
         L"          TSection td \"x\"@31\n"},
        // A COL after the first cell adds no column.
        {L"<table><td>a<col align=right><td>b</table>",
         L"TBodyBlock default\n"
         L"  TTableBlock table\n"
         L"    THtmlTable table\n"
         L"      row body\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"a\"@11\n"
         L"        cell 1x1 middle left\n"
         L"          TSection td \"b\"@33\n"},
    };
    for (const TTreeCase& Case : Cases) EXPECT_EQ(Parse(Case.Html), Case.Tree) << Case.Html;
}

TEST_F(HtmlParser, ACellWithAWidthInPixelsIsNeverNoWrap) {
    // A width in pixels takes the NOWRAP away, while a width in percent leaves it in force. NOWRAP
    // and white-space:nowrap have the same effect on a cell without a width.
    const struct {
        const wchar_t* Html;
        ThtTextWrap Break;
    } Cases[] = {
        {L"<table><td>a b</table>", twYes},
        {L"<table><td nowrap>a b</table>", twNo},
        {L"<table><td style=\"white-space:nowrap\">a b</table>", twNo},
        {L"<table><td nowrap width=100>a b</table>", twYes},
        {L"<table><td nowrap width=50%>a b</table>", twNo},
    };
    for (const auto& Case : Cases) {
        Parse(Case.Html);
        const auto& Block = dynamic_cast<const TTableBlock&>(*(*Body().MyCell)[0]);
        const auto& Cell = dynamic_cast<const TCellObj&>(*(*Block.Table->Rows[0])[0]);
        const TSection& Section = LastSection(*Cell.Cell());
        // Asserted first, because the break looked at next is that of the blank at 1; with any
        // other text the index would name another character.
        ASSERT_EQ(Section.Text(), L"a b ") << Case.Html;
        EXPECT_EQ(Section.Brk[1], Case.Break) << Case.Html;
    }
}

TEST_F(HtmlParser, ACellsNoWrapReachesTheBlocksInIt) {
    // A block inside keeps its own white-space, but the cell's nowrap
    // holds its lines together too.
    const struct {
        // The paragraph itself asks for normal white space in each case, so a twNo can only come
        // from the cell around it. A cell with pre-wrap holds nothing together, and a width in
        // pixels lifts the cell's nowrap for the blocks inside it as well.
        const wchar_t* Cell;
        ThtTextWrap Break;
    } Cases[] = {
        {L"<td>", twYes},
        {L"<td nowrap>", twNo},
        {L"<td style=\"white-space:nowrap\">", twNo},
        {L"<td style=\"white-space:pre-wrap\">", twYes},
        {L"<td style=\"white-space:nowrap\" width=100>", twYes},
    };
    for (const auto& Case : Cases) {
        Parse(String(L"<table>") + Case.Cell + L"<p style=\"white-space:normal\">a b</table>");
        const auto& Block = dynamic_cast<const TTableBlock&>(*(*Body().MyCell)[0]);
        const auto& Cell = dynamic_cast<const TCellObj&>(*(*Block.Table->Rows[0])[0]);
        const TBlock* Paragraph = nullptr;
        // The cell may start with a node other than the paragraph, so this looks for its first
        // block. The loop stops as soon as one is found and leaves the pointer null if there is
        // none.
        for (int32_t I = 0; I < Cell.Cell()->Count() && !Paragraph; ++I)
            Paragraph = dynamic_cast<const TBlock*>((*Cell.Cell())[I]);
        ASSERT_TRUE(Paragraph) << Case.Cell;
        const TSection& Section = LastSection(*Paragraph->MyCell);
        ASSERT_EQ(Section.Text(), L"a b ") << Case.Cell;
        EXPECT_EQ(Section.Brk[1], Case.Break) << Case.Cell;
    }
}

TEST_F(HtmlParser, AlikeCellsShareOnePropertySetAndOthersKeepTheirOwn) {
    // The second row's colour reaches its cells only by inheritance.
    Parse(L"<style>.x{color:#0000ff}</style><table><tr><td>a<td>b<td align=right>c<td>d"
          L"<td style=\"color:#ff0000\">e<td class=x>f<td>g<td>h<tr style=\"color:#00ff00\"><td>i<td>j</table>");
    // The counts are asserted because the cells are picked by fixed numbers below, up to the
    // eighth of the first row.
    const auto& Block = dynamic_cast<const TTableBlock&>(*(*Body().MyCell)[0]);
    ASSERT_EQ(Block.Table->Rows.Count(), 2);
    ASSERT_EQ(Block.Table->Rows[0]->Count(), 8);
    // Gives the address of the property set that the cell's text uses. The comparisons further
    // down are of addresses: equal values in two separate sets count as different.
    const auto Props = [&](int32_t Row, int32_t Cell) {
        const auto& CellObj = dynamic_cast<const TCellObj&>(*(*Block.Table->Rows[Row])[Cell]);
        return LastSection(*CellObj.Cell()).Properties();
    };
    // Each cell reads as its own markup says.
    const struct {
        int32_t Row, Cell;
        const wchar_t* Align;
        TColor Color;
    } Cells[] = {
        {0, 0, L"left", PageColor}, {0, 2, L"right", PageColor}, {0, 3, L"left", PageColor},
        {0, 4, L"left", 0x0000FF},  {0, 5, L"left", 0xFF0000},   {0, 6, L"left", PageColor},
        {1, 0, L"left", 0x00FF00},  {1, 1, L"left", 0x00FF00},
    };
    // Sharing must not change what a cell looks like. Red in the page is 0x0000FF here, and the
    // class's #0000ff is 0xFF0000.
    for (const auto& C : Cells) {
        EXPECT_EQ(Props(C.Row, C.Cell)->Props[TextAlign].TextValue(), C.Align) << C.Row << " " << C.Cell;
        EXPECT_EQ(Props(C.Row, C.Cell)->Props[Color], Variant(C.Color)) << C.Row << " " << C.Cell;
    }
    // Alike neighbours share one set; a cell that differs has its own.
    EXPECT_EQ(Props(0, 1), Props(0, 0));
    // Compares each cell from the third to the seventh with its left neighbour. The fourth differs
    // from the third by having no ALIGN, and the seventh from the sixth by having no class, so
    // going back to plain markup also means another set.
    for (int32_t I = 2; I <= 6; ++I) EXPECT_NE(Props(0, I), Props(0, I - 1)) << I;
    EXPECT_EQ(Props(0, 7), Props(0, 6));
    // The two cells have the same markup, but the second row is green, and a set shared across the
    // rows would give one of them the wrong colour.
    EXPECT_NE(Props(1, 0), Props(0, 7));
    EXPECT_EQ(Props(1, 1), Props(1, 0));
}

// A cell's entry is made once for the cells pushed on alike entries with
// the same column alignment, ALIGN and kind, and shared by them, however
// far apart they stand; each still reads as its own markup says.
TEST_F(HtmlParser, CellsMadeAlikeShareOneEntryWhereverTheyStand) {
    // Two levels short of the limit leaves room for few further entries, so that the row still
    // gets one and its cells do not.
    String Deep;  // the cells of a table opened here find the stack full
    for (int32_t I = 0; I < THtmlPropStack::MaxDepth - 2; ++I) Deep += L"<b>";
    // In the first case the cells are numbered 0 to 3 row by row: "c" stands in the right-aligned
    // column like "a" and has entry 0, and "d" has that of "b", 1. In the last case "b" and "d"
    // share although a row with a TH lies between them.
    const struct {
        const char* Name;
        String Html;
        std::vector<const wchar_t*> Aligns;  // each cell's text-align, row by row
        std::vector<int32_t> SharedWith;     // the earlier cell whose entry it has; -1: its own
        TElemSymb FirstEntry;                // the element whose entry the first cell's is
    } Cases[] = {
        {"columns aligned otherwise", L"<table><col align=right><col><tr><td>a<td>b<tr><td>c<td>d</table>",
         {L"right", L"left", L"right", L"left"}, {-1, -1, 0, 1}, TDSy},
        {"header and data cells", L"<table><tr><th>a<td>b<tr><th>c<td>d</table>",
         {L"center", L"left", L"center", L"left"}, {-1, -1, 0, 1}, THSy},
        {"cells on the row's entry at the stack's depth limit",
         Deep + L"<table><tr><td align=right>a<tr><td>b<tr><th>c<tr><td>d</table>",
         {L"right", L"left", L"center", L"left"}, {-1, -1, -1, 1}, TRSy},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Parse(C.Html);
        // The table is searched for, since it need not be the body's first node. The loop keeps
        // the first one it meets.
        const TTableBlock* Block = nullptr;
        for (int32_t I = 0; I < Body().MyCell->Count() && !Block; ++I)
            Block = dynamic_cast<const TTableBlock*>((*Body().MyCell)[I]);
        ASSERT_TRUE(Block);
        std::vector<const TProperties*> Entries;
        for (int32_t R = 0; R < Block->Table->Rows.Count(); ++R)
            for (int32_t I = 0; I < Block->Table->Rows[R]->Count(); ++I) {
                const auto& CellObj = dynamic_cast<const TCellObj&>(*(*Block->Table->Rows[R])[I]);
                Entries.push_back(LastSection(*CellObj.Cell()).Properties());
            }
        ASSERT_EQ(Entries.size(), C.Aligns.size());
        // Normally the entry is that of the cell's own element. With the stack full the cell has
        // none, and its text falls back on an entry of the row.
        EXPECT_EQ(Entries[0]->PropSym, C.FirstEntry);
        for (size_t I = 0; I < Entries.size(); ++I) {
            EXPECT_EQ(Entries[I]->Props[TextAlign].TextValue(), C.Aligns[I]) << I;
            // Finds the first cell with the same address. When that is the cell itself, nobody
            // before it had the entry, and the result is turned into the -1 that the table uses:
            // for entries p, q, p, q this gives -1, -1, 0, 1.
            const auto First = std::find(Entries.begin(), Entries.end(), Entries[I]) - Entries.begin();
            EXPECT_EQ(First == static_cast<std::ptrdiff_t>(I) ? -1 : First, C.SharedWith[I]) << I;
        }
    }
}

TEST_F(HtmlParser, TablesNestAtMost51Deep) {
    // One case at the bound, one just past it and one far beyond. The tables past the bound are
    // left out, but the text inside them has to survive.
    for (const int32_t Nested : {51, 52, 200}) {
        String Html;
        for (int32_t I = 0; I < Nested; ++I) Html += L"<table><tr><td>";
        const String Tree = Parse(Html + L"deep");
        int32_t Tables = 0;
        // Counts the tables by their class name in the dump. Without captions each table has
        // exactly one such line, and the search goes on one character after the last hit.
        for (size_t At = Tree.find(L"TTableBlock"); At != String::npos; At = Tree.find(L"TTableBlock", At + 1))
            ++Tables;
        EXPECT_EQ(Tables, std::min(Nested, 51)) << Nested;
        EXPECT_NE(Tree.find(L"\"deep\""), String::npos) << Nested;
    }
}

TEST_F(HtmlParser, SpanAndColumnBombsStayBounded) {
    // The spans ask for far more than the page holds: 2000 COLs of 10000 would be 20 million
    // columns. The number of columns is cut to MaxColSpecs, and a cell spanning rows without end
    // does not add a column for the cell of the next row.
    const struct {
        const char* Name;
        String Html;
        int32_t Columns;
    } Cases[] = {
        {"a cell spanning all rows", L"<table><col><td rowspan=2147483647>x<tr><td>y</table>", 1},
        {"columns of many COLs", [] {
             String Html = L"<table>";
             for (int32_t I = 0; I < 2000; ++I) Html += L"<col span=10000>";
             for (int32_t I = 0; I < 2000; ++I) Html += L"<tr><td rowspan=65534>x";
             return Html;
         }(),
         MaxColSpecs},
        {"COLGROUPs without COL", [] {
             String Html = L"<table>";
             for (int32_t I = 0; I < 2000; ++I) Html += L"<colgroup span=10000>";
             return Html + L"<td>x";
         }(),
         MaxColSpecs},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Taken when the cases' strings already exist, so the difference covers the parse and what
        // it leaves allocated. The limit is 64 << 20 bytes, 64 MiB.
        const size_t Before = AllocatedBytes();
        Parse(Case.Html);
        // The columns' entries and the rows' cells, nothing that grows with the spans.
        EXPECT_LT(AllocatedBytes() - Before, size_t{64} << 20);
        const auto& Block = dynamic_cast<const TTableBlock&>(*(*Body().MyCell)[0]);
        // The list of columns is null for a table without any, so it is checked before its count
        // is read.
        ASSERT_NE(Block.Table->ColSpecs(), nullptr);
        EXPECT_EQ(Block.Table->ColSpecs()->Count(), Case.Columns);
    }
}

// A cell of ColSpan x RowSpan, as its attributes would give it.
std::unique_ptr<TCellObj> SpanningCell(int32_t ColSpan, int32_t RowSpan) {
    // The caller owns the cell; the manager is handed a plain pointer to it. The spans are set
    // directly, without the cuts that reading them from attributes might make.
    auto Cell = std::make_unique<TCellObj>(nullptr, aMiddle, nullptr, nullptr);
    Cell->FColSpan = ColSpan;
    Cell->FRowSpan = RowSpan;
    return Cell;
}

TEST(CellManager, MarksTheColumnsOfSpanningCells) {
    // Rows and columns count from 0. The first cell takes column 0 of rows 0 to 2. The second
    // starts at column 1 of row 0, where 2 of its 5 columns fit, and fills the row. The third
    // fills row 2 in the same way, and row 3 is free again from column 0.
    THtmlTable Table(nullptr, nullptr, nullptr, nullptr);
    TCellManager Manager(&Table);
    EXPECT_EQ(Manager.FindColNum(0), -1);  // no COL entries
    // The manager was made before the table had columns and still has to see these three: the same
    // question that gave -1 above finds a free column from here on.
    Table.DoColumns(3, MakeSpecWidth(0, wtNone), aNone, String());
    auto A = SpanningCell(1, 3), B = SpanningCell(5, 1), C = SpanningCell(2, 1);
    Manager.AddCell(0, Manager.FindColNum(0), A.get());
    EXPECT_EQ(Manager.FindColNum(0), 1);
    Manager.AddCell(0, Manager.FindColNum(0), B.get());
    EXPECT_EQ(B->FColSpan, 2);  // cut to the free columns
    // -1 also means that each column of the row is taken, not just that the table has no columns.
    EXPECT_EQ(Manager.FindColNum(0), -1);
    EXPECT_EQ(Manager.FindColNum(1), 1);
    EXPECT_EQ(Manager.FindColNum(2), 1);
    Manager.AddCell(2, Manager.FindColNum(2), C.get());
    EXPECT_EQ(C->FColSpan, 2);
    EXPECT_EQ(Manager.FindColNum(2), -1);
    EXPECT_EQ(Manager.FindColNum(3), 0);  // A ends with row 2
}

TEST(CellManager, RowSpansEndAtHtmlsBoundAndNeverWrap) {
    THtmlTable Table(nullptr, nullptr, nullptr, nullptr);
    Table.DoColumns(1, MakeSpecWidth(0, wtNone), aNone, String());
    TCellManager Manager(&Table);
    // Of the span asked for, MaxRowSpan rows count: the cell at row 2 holds the column up to row 1
    // + MaxRowSpan, and the next row is free. The cell itself is gone at the end of this
    // statement, so the questions below have to be answered without it.
    Manager.AddCell(2, Manager.FindColNum(2), SpanningCell(1, INT32_MAX).get());
    EXPECT_EQ(Manager.FindColNum(1 + TCellManager::MaxRowSpan), -1);
    EXPECT_EQ(Manager.FindColNum(2 + TCellManager::MaxRowSpan), 0);
    // Row INT32_MAX - 10 plus a span of 100 lies beyond the largest integer. The end has to stop
    // at that integer; a sum that wrapped round to a negative number would leave the last row
    // looking free.
    Manager.AddCell(INT32_MAX - 10, Manager.FindColNum(INT32_MAX - 10), SpanningCell(1, 100).get());
    EXPECT_EQ(Manager.FindColNum(INT32_MAX), -1);
}

TEST_F(HtmlParser, ANewsPageParsesWhole) {
    const std::string Page = FileBytes(NORVANE_HTML_DATA_DIR "/news-page.html");
    // A missing file reads as an empty string. Without this stop the failure would show up as a
    // wrong title and a wrong tree, and not as the missing page it is.
    ASSERT_FALSE(Page.empty());
    Buffer = BufferOf(Page);
    THtmlParser Parser(Buffer.get());
    Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Parser.Title(), L"Harbour Gazette - Evening edition");
    // The dump is compared as a whole and in UTF-8, so a change to the format DumpTree writes
    // needs a new dump file as well.
    EXPECT_EQ(UTF8Encode(DumpTree(Document)), FileBytes(NORVANE_HTML_DATA_DIR "/news-page.dump"));
}

// ---- Head elements ------------------------------------------------------------------

TEST_F(HtmlParser, AMetaCharsetSwitchesTheDecodingOfTheRest) {
    // C0 E1 are "Аб" in Windows-1251 and "Àá" in Windows-1252.
    const struct {
        // The first page has the same byte on both sides of the META: before it C0 is read by the
        // old code page, after it by the new one. A refresh and an unknown charset change nothing,
        // yet both METAs are still reported. A FONT with a charset switches the decoding without
        // any report, so its count is 0.
        const char* Html;
        const wchar_t* Text;
        size_t Metas;
    } Cases[] = {
        {"\xC0<meta charset=windows-1251>\n\xC0\xE1", L"\u00C0 \u0410\u0431", 1},
        {"<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\n\xC0", L"\u0410", 1},
        {"<meta http-equiv=refresh content=\"text/html; charset=windows-1251\">\n\xC0", L"\u00C0", 1},
        {"<meta charset=nonsense>\n\xC0", L"\u00C0", 1},
        {"<font charset=windows-1251>\n\xC0", L"\u0410", 0},
        // The character right after the tag is decoded anew too.
        {"<meta charset=windows-1251>\xC0\xE1", L"\u0410\u0431", 1},
        {"<font charset=windows-1251>\xC0", L"\u0410", 0},
        {"<font charset=windows-1251>\t\xC0", L"\u0410", 0},
    };
    for (const auto& Case : Cases) {
        // Gives the document its defaults again, code page 1252 among them, so that the switch
        // made by one case does not reach the next.
        NewPage();
        Buffer = BufferOf(Case.Html);
        THtmlParser Parser(Buffer.get());
        std::vector<String> Metas;
        Parser.ParseHtml(
            &Document, nullptr, nullptr,
            [&](TObject* Sender, const String& HttpEq, const String& Name, const String& Content) {
                // The sender is the viewer that owns the document, not the parser.
                EXPECT_EQ(Sender, static_cast<TObject*>(&Viewer));
                Metas.push_back(HttpEq + L"|" + Name + L"|" + Content);
            },
            nullptr, nullptr);
        EXPECT_EQ(LastSection(*Body().MyCell).Text(), String(Case.Text) + L" ") << Case.Html;
        EXPECT_EQ(Metas.size(), Case.Metas) << Case.Html;
    }
}

TEST_F(HtmlParser, HeadElementsGoToTheParserAndTheHost) {
    Buffer = AsciiBuffer(
        L"<base href=a target=t1><base target=t2><title>The page</title>"
        L"<meta name=author content=Me><bgsound src=s.wav loop=3><bgsound loop=2><bgsound src=t.wav>"
        L"<link rel=next rev=prev href=n.html>"
        L"<style>p { color: red }</style><style type=text/plain>q { color: red }</style>x");
    THtmlParser Parser(Buffer.get());
    // One list for the three handlers, so that the comparison checks the order of the reports
    // across their kinds as well as their contents.
    std::vector<String> Events;
    Parser.ParseHtml(
        &Document, nullptr,
        [&](TObject*, const String& Src, int32_t Loop, bool Terminate) {
            Events.push_back(L"sound " + Src + L" " + IntToStr(Loop) + (Terminate ? L" end" : L""));
        },
        [&](TObject*, const String& HttpEq, const String& Name, const String& Content) {
            Events.push_back(L"meta " + HttpEq + L"|" + Name + L"|" + Content);
        },
        [&](TObject*, const String& Rel, const String& Rev, const String& Href) {
            Events.push_back(L"link " + Rel + L"|" + Rev + L"|" + Href);
        },
        nullptr);
    // The second BASE has a TARGET and no HREF. It replaces the target and leaves the base address
    // of the first one in place.
    EXPECT_EQ(Parser.Base(), L"a");
    EXPECT_EQ(Parser.BaseTarget(), L"t2");
    EXPECT_EQ(Parser.Title(), L"The page");
    // The BGSOUND without a SRC is not reported, and the one without a LOOP is reported with 1.
    // The reports come in the order in which the elements stand in the page.
    EXPECT_EQ(Events, (std::vector<String>{L"meta |author|Me", L"sound s.wav 3", L"sound t.wav 1", L"link next|prev|n.html"}));
    // The rule of the plain STYLE is in the document's list; the one in the STYLE of type
    // text/plain is not. Neither left its text in the page, as the last check shows.
    EXPECT_NE(Document.Styles->IndexOf(L"p"), -1);
    EXPECT_EQ(Document.Styles->IndexOf(L"q"), -1);
    EXPECT_EQ(LastSection(*Body().MyCell).Text(), L"x ");
}

TEST_F(HtmlParser, AnEmptyTitleHasNoText) {
    Buffer = AsciiBuffer(L"<title></title>x");
    THtmlParser Parser(Buffer.get());
    Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
    // An empty title is an empty range: both ends are the same place, and Title gives an empty
    // string for it.
    EXPECT_EQ(Parser.TitleStart, Parser.TitleEnd);
    EXPECT_EQ(Parser.Title(), L"");
}

}  // namespace
