// The parser's handlers of objects in the text, form controls, image maps,
// embedded objects, scripts and preformatted text, seen as dumps of the
// document tree and through the events the host gets.
#include <gtest/gtest.h>

#include <vector>

#include "html/parser/ReadHTML.h"
#include "tests/html/ParserFixture.h"

namespace {

// ---- Objects in the text and form controls ------------------------------------------

TEST_F(HtmlParser, ObjectsAndFormControlsSitInTheText) {
    const TTreeCase Cases[] = {
        // Each object is one placeholder character; the end tags of IFRAME,
        // PROGRESS and METER are skipped and their content is text.
        {L"a<img src=x>b<panel>c<iframe src=y>in</iframe><progress>p</progress><meter>m</meter>",
         L"TBodyBlock default\n"
         L"  TSection default \"a<4>b<4>c<4>in<4>p<4>m\"@0,1,12,13,20,21,35,36,46,56,68,75\n"
         L"    TImageObj img @1\n"
         L"    TPanelObj panel @3\n"
         L"    TFrameObj iframe @5\n"
         L"    TProgressObj progress @8\n"
         L"    TMeterObj meter @10\n"},
        // Three OPTION start tags without end tags give three options; the
        // SELECTED one is the initial value.
        {L"<select><option>one<option selected value=2>two <option>three</select>x",
         L"TBodyBlock default\n"
         L"  TSection default \"<2>x\"@0,70\n"
         L"    TComboFormControlObj select @0\n"
         L"      option \"one\" one\n"
         L"      option \"two\" 2 *\n"
         L"      option \"three\" three\n"},
        // Text before the first OPTION is no option's.
        {L"<select>lost<option>kept</option>dropped</select>",
         L"TBodyBlock default\n"
         L"  TSection default \"<2>\"@0\n"
         L"    TComboFormControlObj select @0\n"
         L"      option \"kept\" kept\n"},
        {L"<input type=text>a<textarea>line 1\r\n<b>2</b></textarea>b",
         L"TBodyBlock default\n"
         L"  TSection default \"<2>a<2>b\"@0,17,18,55\n"
         L"    TEditFormControlObj input @0\n"
         L"    TTextAreaFormControlObj textarea @2 \"line 1<13><10><b>2</b>\"\n"},
    };
    for (const TTreeCase& Case : Cases) EXPECT_EQ(Parse(Case.Html), Case.Tree) << Case.Html;
}

TEST_F(HtmlParser, ASelectEndedByACellTagConsumesIt) {
    // The TD start tag that ends the options opens no cell: "b" stays in
    // the SELECT's cell.
    EXPECT_EQ(Parse(L"<table><tr><td><select><option>a<td>b</table>"),
              L"TBodyBlock default\n"
              L"  TTableBlock table\n"
              L"    THtmlTable table\n"
              L"      row body\n"
              L"        cell 1x1 middle left\n"
              L"          TSection td \"<2>b\"@15,36\n"
              L"            TComboFormControlObj select @0\n"
              L"              option \"a\" a\n");
}

TEST_F(HtmlParser, FormControlsJoinTheCurrentForm) {
    Parse(L"<form action=a><input name=x><select name=y></select></form><input name=z>");
    ASSERT_EQ(Document.HtmlFormList.Count(), 2);
    EXPECT_EQ(Document.HtmlFormList[0]->Action, L"a");
    EXPECT_EQ(Document.HtmlFormList[0]->ControlList.Count(), 2);
    // After the form's end a control makes a form of its own.
    EXPECT_EQ(Document.HtmlFormList[1]->ControlList.Count(), 1);
    EXPECT_EQ(Document.FormControlList.Count(), 3);
}

// ---- Image maps ------------------------------------------------------------------------------

TEST_F(HtmlParser, AMapCollectsItsAreasOrIsDropped) {
    Parse(L"<map name=#nav><area href=a coords=0,0,1,1>text<area href=b coords=0,0,1,1></map>after");
    ASSERT_EQ(Document.MapList.Count(), 1);
    EXPECT_EQ(Document.MapList[0]->MapName, L"#NAV");
    ASSERT_EQ(Document.MapList[0]->AreaCount(), 2);
    EXPECT_EQ(Document.MapList[0]->Area(1)->HRef(), L"b");
    EXPECT_EQ(LastSection(*Body().MyCell).Text(), L"after ");

    // The third foreign tag stops the map, which is dropped; the symbol it
    // stopped at (the AREA) is consumed.
    EXPECT_EQ(Parse(L"<map name=m><p>x<div>y<span>z<area href=a>after</map>"),
              L"TBodyBlock default\n"
              L"  TSection default \"after\"@42,43,44,45,46\n");
    EXPECT_EQ(Document.MapList.Count(), 0);

    Parse(L"<map name=m><area href=a>");  // no end tag
    EXPECT_EQ(Document.MapList.Count(), 0);
}

// ---- Embedded objects -----------------------------------------------------------------------

class ObjectTags : public HtmlParser {
protected:
    // The lines of the PRE that the page begins with.
    const TCellBasic* PreLines() { return dynamic_cast<const TBlock&>(*Body().MyCell->Items(0)).MyCell.get(); }

    ObjectTags() {
        Viewer.OnObjectTag = [this](ThvPanel*, const TStringList& Attributes, const TStringList& Params,
                                    bool& WantPanel) {
            AttributeLines = Attributes.Text();
            ParamLines = Params.Text();
            ++Calls;
            WantPanel = Want;
        };
    }

    bool Want = false;
    int32_t Calls = 0;
    String AttributeLines, ParamLines;
};

TEST_F(ObjectTags, TheViewerGetsTheParamLinesAndTakesOrDeclinesThePanel) {
    const String Html =
        L"<object type=clip><param name=src value=clip><param value=unnamed><param name=flag>fallback</object>x";
    EXPECT_EQ(Parse(Html),
              L"TBodyBlock default\n"
              L"  TSection default \"fallbackx\"@83,84,85,86,87,88,89,90,100\n");
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(AttributeLines, L"TYPE=clip\r\n");
    EXPECT_EQ(ParamLines, L"src=clip\r\nflag\r\n");
    EXPECT_EQ(Document.PanelList.Count(), 0);

    Want = true;
    EXPECT_EQ(Parse(Html),
              L"TBodyBlock default\n"
              L"  TSection default \"<4>x\"@66,100\n"
              L"    TPanelObj object @0 object\n");
    EXPECT_EQ(Document.PanelList.Count(), 1);
}

TEST_F(HtmlParser, WithoutAHostEventAnObjectsTagIsSteppedOver) {
    EXPECT_EQ(Parse(L"<object><param name=a value=b>fallback</object>"),
              L"TBodyBlock default\n"
              L"  TSection default \"fallback\"@30,31,32,33,34,35,36,37\n");
}

// ---- Scripts ------------------------------------------------------------------------------------

class Scripts : public HtmlParser {
protected:
    Scripts() {
        Document.ScriptEvent = [this](TObject* Sender, const String& Name, const String& ContentType,
                                      const String& Src, const String& Script) {
            EXPECT_EQ(Sender, static_cast<TObject*>(&Viewer));
            Events.push_back(Name + L"|" + ContentType + L"|" + Src + L"|" + Script);
        };
    }
    // The document's parse keeps the event: NewPage clears only lists.
    std::vector<String> Events;
};

TEST_F(Scripts, AScriptsTextGoesToTheEvent) {
    const struct {
        const wchar_t* Html;
        const wchar_t* Event;  // nullptr: no event
        const wchar_t* Text;   // the page's text after the script
    } Cases[] = {
        {L"<script type=t language=l name=n src=s>a\r\nb</script>x", L"n|t|s|a\r\nb", L"x"},
        {L"<script language=l>if (a<b) c();</SCRIPT>x", L"|l||if (a<b) c();", L"x"},
        // Tags inside a script are its text; a "<" ends the characters
        // that follow a tag's name, so the end tag after "a<b;" is seen.
        {L"<script>a<b;</script>x", L"|||a<b;", L"x"},
        {L"<script>document.write('<p>x</p>')</script>y", L"|||document.write('<p>x</p>')", L"y"},
        {L"<script>x < 1 <!-- y</script>z", L"|||x < 1 <!-- y", L"z"},
        {L"<script src=\"s\"/>x", nullptr, L"x"},
    };
    for (const auto& Case : Cases) {
        Events.clear();
        Parse(Case.Html);
        if (Case.Event) {
            ASSERT_EQ(Events.size(), 1u) << Case.Html;
            EXPECT_EQ(Events[0], Case.Event) << Case.Html;
        } else {
            EXPECT_TRUE(Events.empty()) << Case.Html;
        }
        EXPECT_EQ(LastSection(*Body().MyCell).Text(), String(Case.Text) + L" ") << Case.Html;
    }
}

TEST_F(Scripts, AScriptWithoutItsEndTagRunsToTheEnd) {
    Parse(L"<script>a</scrip>b<p>c");
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0], L"|||a</scrip>b<p>c");
}

TEST_F(HtmlParser, WithoutAnEventAScriptsTextIsDropped) {
    EXPECT_EQ(Parse(L"<script>a<b;</script>x"),
              L"TBodyBlock default\n"
              L"  TSection default \"x\"@21\n");
}

// ---- Preformatted text ------------------------------------------------------------------------

TEST_F(HtmlParser, APreIsOneSectionPerLine) {
    const TTreeCase Cases[] = {
        // No empty first or last line; spaces stay.
        {L"<pre>\r\na  b\r\n c\r\n\r\nd\r\n</pre>x",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"a  b\"@7,8,9,10\n"
         L"    TPreFormated pre \" c\"@13,14\n"
         L"    TPreFormated pre \"\"@\n"
         L"    TPreFormated pre \"d\"@19\n"
         L"  TSection default \"x\"@28\n"},
        // A line end right after a BR is the BR's.
        {L"<pre>a<br>\nb</pre>",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"a\"@5\n"
         L"    TPreFormated pre \"b\"@11\n"},
        // Tags without an action are dropped; a "<" that starts none is text.
        {L"<pre>a<div>b</div> < c</pre>",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"ab < c\"@5,11,18,19,20,21\n"},
        // Objects, controls and links in a line.
        {L"<pre><img src=x> <input> <a href=u>l</a></pre>",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"<4> <2> l\"@5,16,17,24,35\n"
         L"      TImageObj img @0\n"
         L"      TEditFormControlObj input @2\n"},
        // A reference among a line's many characters, which are read several at a time.
        {L"<pre>abcdefghij&amp;klmnop</pre>",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"abcdefghij&klmnop\"@5,6,7,8,9,10,11,12,13,14,15,20,21,22,23,24,25\n"},
        // A PRE with WRAP is flowing text.
        {L"<pre wrap>a\r\n b</pre>",
         L"TBodyBlock default\n"
         L"  TSection pre \"a b\"@10,11,14\n"},
        // A P inside makes a block; its end tag goes back to the PRE's cell.
        {L"<pre>a<p>b</p>c</pre>",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"a\"@5\n"
         L"    TBlock p\n"
         L"      TPreFormated p \"b\"@9\n"
         L"    TPreFormated pre \"c\"@14\n"},
        // A P after text already flushed by inline markup keeps that text.
        {L"<pre><b>x</b><p>y</pre>",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"x\"@8\n"
         L"    TBlock p\n"
         L"      TPreFormated p \"y\"@16\n"},
        // A FORM inside makes a block with a form.
        {L"<pre>a<form>b</form>c</pre>",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"a\"@5\n"
         L"    TBlock form\n"
         L"      TPreFormated form \"b\"@12\n"
         L"    TPreFormated pre \"c\"@20\n"},
        // PAGE ends the line.
        {L"<pre>a<page>b</pre>",
         L"TBodyBlock default\n"
         L"  TBlock pre\n"
         L"    TPreFormated pre \"a\"@5\n"
         L"    TPage pre\n"
         L"    TPreFormated pre \"b\"@12\n"},
    };
    for (const TTreeCase& Case : Cases) EXPECT_EQ(Parse(Case.Html), Case.Tree) << Case.Html;
}

TEST_F(HtmlParser, APreEndsAtATableOrACellEnd) {
    EXPECT_EQ(Parse(L"<pre>a<table><tr><td>b</table>"),
              L"TBodyBlock default\n"
              L"  TBlock pre\n"
              L"    TPreFormated pre \"a\"@5\n"
              L"  TTableBlock table\n"
              L"    THtmlTable table\n"
              L"      row body\n"
              L"        cell 1x1 middle left\n"
              L"          TSection td \"b\"@21\n");
    // The cell's end tag ends the PRE and then the cell.
    EXPECT_EQ(Parse(L"<table><tr><td><pre>a</td><td>b</table>"),
              L"TBodyBlock default\n"
              L"  TTableBlock table\n"
              L"    THtmlTable table\n"
              L"      row body\n"
              L"        cell 1x1 middle left\n"
              L"          TBlock pre\n"
              L"            TPreFormated pre \"a\"@20\n"
              L"        cell 1x1 middle left\n"
              L"          TSection td \"b\"@30\n");
}

TEST_F(HtmlParser, MarkupInAPreChangesTheFontOfItsLines) {
    Parse(L"<pre>a<b>b\r\nc</b>d\r\n<font size=7>e</font></pre>");
    const TCellBasic& Lines = *dynamic_cast<const TBlock&>(*Body().MyCell->Items(0)).MyCell;  // the PRE's
    ASSERT_EQ(Lines.Count(), 3);
    EXPECT_EQ(Runs(dynamic_cast<const TSection&>(*Lines[0])), L"0:13 1:13b");
    EXPECT_EQ(Runs(dynamic_cast<const TSection&>(*Lines[1])), L"0:13b 1:13");
    // FONT sizes take the preformatted scale; the last run starts after
    // the space a finished line ends in.
    EXPECT_EQ(Runs(dynamic_cast<const TSection&>(*Lines[2])), L"0:40 2:13");

    // A FONT end tag inside does not close a FONT opened before the PRE.
    Parse(L"<font size=7><pre>a</font>b</pre>c");
    EXPECT_EQ(Runs(LastSection(*Body().MyCell)), L"0:48");
    // Nor does anything opened inside outlive the PRE.
    Parse(L"<pre><b>a</pre>c");
    EXPECT_EQ(Runs(LastSection(*Body().MyCell)), L"0:16");
}

TEST_F(ObjectTags, AnObjectInAPreRereadsWhatEndedIt) {
    // Declined: the characters after the PARAM tags are PRE text, spaces
    // and line ends included, but for a line end right after the tag.
    EXPECT_EQ(Parse(L"<pre>a<object><param name=p value=1>\r\n b\r\nc</object>d</pre>"),
              L"TBodyBlock default\n"
              L"  TBlock pre\n"
              L"    TPreFormated pre \"a b\"@5,38,39\n"
              L"    TPreFormated pre \"cd\"@42,52\n");
    EXPECT_EQ(ParamLines, L"p=1\r\n");
    Want = true;
    EXPECT_EQ(Parse(L"<pre>a<object><param name=p>fallback</object>d</pre>"),
              L"TBodyBlock default\n"
              L"  TBlock pre\n"
              L"    TPreFormated pre \"a<4>d\"@5,14,45\n"
              L"      TPanelObj object @1 object\n");
}

TEST_F(ObjectTags, TheRereadAfterAnObjectKeepsTheConvertersShiftState) {
    // The characters after the PARAM tag stand inside a shifted run: a
    // UTF-7 base64 run, an ISO-2022-JP kanji run (detected from its escapes).
    const struct {
        const char* Text;
        int32_t CodePage;
        const wchar_t* Line;
    } Cases[] = {
        {"+AOkA6QDp-", 65000, L"\u00E9\u00E9\u00E9x "},
        {"\x1b$BF|K\\\x1b(B", 0, L"\u65E5\u672Cx "},
    };
    for (const auto& Case : Cases) {
        Buffer = BufferOf(std::string("<pre><object><param name=p>") + Case.Text + "</object>x</pre>");
        if (Case.CodePage) Buffer->SetCodePage(Case.CodePage);
        NewPage();
        Calls = 0;
        THtmlParser Parser(Buffer.get());
        Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(Calls, 1) << Case.Text;
        EXPECT_EQ(LastSection(*PreLines()).Text(), Case.Line) << Case.Text;
    }
}

}  // namespace
