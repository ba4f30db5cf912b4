// Style sheets into the style list: the markers around a sheet, the end of
// a STYLE element, the selector keys, the at-rules and media queries; and
// style attributes into an element's properties.
#include <gtest/gtest.h>

#include <vector>

#include "html/css/MediaQueries.h"
#include "html/css/StyleSheets.h"
#include "tests/html/SheetList.h"

namespace {

// Every entry as its key and the slots given, "key{name=value ...}".
String DumpEntries(const TStyleList& List) {
    // Entries come out in the list's own order, not the order of the sheet: `h2, h1` is expected
    // below as h1, then h2. The expected strings depend on that.
    String Dump;
    for (int32_t I = 0; I < List.Count(); ++I) {
        Dump += L"[" + List[I] + L"]{";
        // Only slots holding text are shown. A value stored as a number, such as the colour in the
        // quirks test below, leaves no trace in the dump and has to be read through Value.
        for (const TStyleEntry::TSlot& Slot : List.Entry(I)->Slots())
            if (VarIsText(Slot.Value)) Dump += String(PropertyNames[Slot.Index]) + L"=" + Slot.Value.AsString() + L";";
        Dump += L"}";
    }
    return Dump;
}

// What one read leaves behind: the dumped entries and the character DoStyle stopped at. Stop
// begins as '?', which no test expects, so a parser that never sets it cannot pass for one that
// stopped at '<' or at the end (0).
struct TSheetRead {
    String Dump;
    Char Stop = L'?';
};

// Each call builds its own list, buffer and parser, so keys and rule numbers of one sheet cannot
// leak into the next. The parser is made with quirks off. An empty Media lets the sheet be read.
TSheetRead ReadSheet(const String& Text, bool FromLink = false, const String& Media = String()) {
    TSheetList List;
    TBuffer Buffer(Text, L"sheet.css", 1200);
    THtmlStyleTagParser Parser(false);
    TSheetRead Result;
    Parser.DoStyle(&List, Result.Stop, &Buffer, String(), Media, FromLink);
    Result.Dump = DumpEntries(List);
    return Result;
}

// One sheet and the DumpEntries string it must give.
struct TSheetCase {
    const wchar_t* Text;
    const wchar_t* Expected;
};

// Pins the form of the keys, since other code finds rules by them. The last selector comes first,
// then a number, then the ancestors from the nearest outwards, each followed by a blank: `ul li
// a` gives `a 200010li ul `. Classes are sorted and put before the id, so `p#main.b.a` becomes
// `p.a.b#main`.
TEST(CssStyleSheets, SheetGivesTheseKeys) {
    // A plain key met again is merged into its entry, but a second `ul li` gets 100011 after
    // 100010 and stays an entry of its own. Among the dropped selectors, `h1 + p` takes only
    // itself out of its rule, while `a[href=x]` takes the whole rule with it, including the `p`
    // beside it. An @media block that does not match is skipped up to its closing brace, so `q` is
    // still read. A query too broken to parse, `(((`, lets its block in.
    const TSheetCase Cases[] = {
        {L"<!-- P { text-align: Center } -->", L"[p]{text-align=center;}"},
        {L"div p {float: left}", L"[p 100010div ]{float=left;}"},
        {L"div > p {float: left}", L"[p 100010div> ]{float=left;}"},
        {L"ul li  a {float: left}", L"[a 200010li ul ]{float=left;}"},
        {L"ul li {float: left} ul li {clear: both}",
         L"[li 100010ul ]{float=left;}[li 100011ul ]{clear=both;}"},
        {L"p#main.b.a, .y.x {float: left}", L"[.x.y]{float=left;}[p.a.b#main]{float=left;}"},
        {L"a:hover {float: left}", L"[a:hover]{float=left;}"},
        // A key met again, and a rule's declarations under each of its keys.
        {L"p {float: left} q {float: right} P {clear: both}", L"[p]{float=left;clear=both;}[q]{float=right;}"},
        {L"h2, h1 {margin: 1px 2px; float: left}",
         L"[h1]{margin-top=1px;margin-right=2px;margin-bottom=1px;margin-left=2px;float=left;}"
         L"[h2]{margin-top=1px;margin-right=2px;margin-bottom=1px;margin-left=2px;float=left;}"},
        // Selectors that are dropped.
        {L"div > p, h1 + p {float: left}", L"[p 100010div> ]{float=left;}"},
        {L"a[href=x], p {float: left} q {clear: both}", L"[q]{clear=both;}"},
        {L"div * {float: left} div *.x {clear: both}", L"[.x 100010div ]{clear=both;}"},
        {L"* {float: left} p {clear: both}", L"[p]{clear=both;}"},
        // At-rules.
        {L"@charset \"utf-8\"; p {float: left}", L"[p]{float=left;}"},
        {L"@font-face { src: url(a) } @page { @x {} } p {float: left}", L"[p]{float=left;}"},
        {L"@import url('a.css') screen; p {float: left}", L"[p]{float=left;}"},
        {L"@import \"a.css\"; p {float: left}", L"[p]{float=left;}"},
        {L"@media print { p {float: left} } q {clear: both}", L"[q]{clear=both;}"},
        {L"@media Screen { p {float: left} } q {clear: both}", L"[p]{float=left;}[q]{clear=both;}"},
        {L"@media ((( { p {float: left} }", L"[p]{float=left;}"},
    };
    // The sheet's text is added to the message because all cases share this one line.
    for (const TSheetCase& Case : Cases) EXPECT_EQ(ReadSheet(Case.Text).Dump, Case.Expected) << Case.Text;
}

TEST(CssStyleSheets, StyleElementEndsAtTheEndTagLinkedSheetReadsOn) {
    // In a STYLE element the `<` of the end tag stops the reading and is handed back in Stop. The
    // `q` rule after it belongs to the page and must not reach the list.
    const TSheetRead Element = ReadSheet(L"p {float: left}\n</style> q {clear: both}");
    EXPECT_EQ(Element.Dump, L"[p]{float=left;}");
    EXPECT_EQ(Element.Stop, L'<');
    // With FromLink set there is no end tag to look for, so a stray `<` is passed over and `q` is
    // read as usual.
    const TSheetRead Linked = ReadSheet(L"p {float: left}\n< q {clear: both}", true);
    EXPECT_EQ(Linked.Dump, L"[p]{float=left;}[q]{clear=both;}");
    // Zero marks the end of the text, as opposed to the '<' a STYLE element ends with.
    EXPECT_EQ(Linked.Stop, 0);
    // A broken opening marker is read again from the start: "<!" opens an
    // HTML comment that runs to "->".
    EXPECT_EQ(ReadSheet(L"<!p {float: left} -> q {clear: both}", true).Dump, L"[q]{clear=both;}");
}

// One matching query in the comma list is enough, as `print, screen` shows. No handler is
// involved, so the medium compared with is the screen, which is also why `not print` lets the
// sheet in.
TEST(CssStyleSheets, MediaAttributeDecidesWhetherTheSheetIsRead) {
    EXPECT_EQ(ReadSheet(L"p {float: left}", false, L"print").Dump, L"");
    EXPECT_EQ(ReadSheet(L"p {float: left}", false, L"print, screen").Dump, L"[p]{float=left;}");
    EXPECT_EQ(ReadSheet(L"p {float: left}", false, L"not print").Dump, L"[p]{float=left;}");
}

TEST(CssStyleSheets, OpenCommentLeavesTheRulesReadBefore) {
    // The list is kept outside ReadSheet because the exception would otherwise take it away before
    // it could be dumped. The rule for `p` is closed when the open comment raises the error, so it
    // stays. The rule for `q` is not, and leaves no entry behind.
    TSheetList List;
    TBuffer Buffer(L"p {float: left} q {clear: /* both", L"site.css", 1200);
    THtmlStyleTagParser Parser(false);
    Char Stop = 0;
    EXPECT_THROW(Parser.DoStyle(&List, Stop, &Buffer, String(), String(), true), EParseError);
    EXPECT_EQ(DumpEntries(List), L"[p]{float=left;}");
}

TEST(CssStyleSheets, QuirksBodyColourReachesTheTableRulesOfItsSheet) {
    TSheetList List;
    // Quirks mode is switched on in two places, in the list here and in the parser's constructor
    // below.
    List.SetUseQuirksMode(true);
    // The `td` rule comes before `body` and sets no colour itself, so the colour found on it can
    // only have come from the later body rule.
    TBuffer Buffer(L"td {float: left} body {color: red}", L"sheet.css", 1200);
    THtmlStyleTagParser Parser(true);
    Char Stop = 0;
    Parser.DoStyle(&List, Stop, &Buffer, String(), String(), false);
    int32_t Index;
    ASSERT_TRUE(List.Find(L"td", Index));
    // Colours are stored as integers with red in the lowest byte, so red is 0x0000FF. DumpEntries
    // would not show this slot.
    EXPECT_EQ(List.Entry(Index)->Value(Color), Variant(int32_t{0x0000FF}));
}

// Each query as type, "!" when negated, and its expressions as
// (feature operator value).
String DumpQueries(const ThtMediaQueries& Queries) {
    String Dump;
    for (const ThtMediaQuery& Query : Queries) {
        // Types are written as their enum numbers: the cases below have 6 for screen, 4 for print
        // and 0 where no known type was named. Reordering the enum changes the expected strings.
        Dump += IntToStr(static_cast<int32_t>(Query.MediaType)) + (Query.Negated ? L"!" : L"");
        for (const ThtMediaExpression& E : Query.Expressions)
            Dump += L"(" + IntToStr(static_cast<int32_t>(E.Feature)) + L" " + IntToStr(static_cast<int32_t>(E.Oper)) +
                    L" " + (VarIsText(E.Expression) ? E.Expression.AsString() : String(L"-")) + L")";
        Dump += L";";
    }
    return Dump;
}

TEST(CssMediaQueries, TextGivesTheseQueries) {
    // The numbers of the features and operators are taken from ParseMediaFeature itself, so the
    // table need not repeat them. `max-width` splits into the width feature and the operator for
    // its prefix.
    ThtMediaFeature Width, Color;
    ThtMediaOperator MaxOper, EqOper;
    ParseMediaFeature(L"max-width", Width, MaxOper);
    ParseMediaFeature(L"color", Color, EqOper);
    const String W = IntToStr(static_cast<int32_t>(Width)), C = IntToStr(static_cast<int32_t>(Color));
    const String Le = IntToStr(static_cast<int32_t>(MaxOper)), Is = IntToStr(static_cast<int32_t>(moIs));
    // An unknown type becomes a negated type 0, while an unknown feature keeps its query with
    // feature 0. A query that breaks the grammar, such as `screen (color), print` with its missing
    // `and`, turns the whole text into one plain `0;`, and even the valid `print` is lost. An
    // expression left open at the end costs only its own query, so `print, (max-width: 1px` still
    // gives `4;`.
    const struct {
        String Text, Expected;
    } Cases[] = {
        {L"screen", L"6;"},
        {L"print, SCREEN", L"4;6;"},
        {L"not print", L"4!;"},
        {L"only screen", L"6;"},
        {L"fancy", L"0!;"},
        {L"screen and (max-width: 600px)", L"6(" + W + L" " + Le + L" 600px);"},
        {L"(color) and (max-width:1px), print", L"0(" + C + L" " + Is + L" -)(" + W + L" " + Le + L" 1px);4;"},
        {L"(hover)", L"0(0 " + Is + L" -);"},
        {L"screen (color), print", L"0;"},
        {L"screen or print", L"0;"},
        {L"print, (max-width: 1px", L"4;"},
        {L"", L"0;"},
        {L"-5x", L"0;"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(DumpQueries(ReadMediaQueries(Case.Text)), Case.Expected) << Case.Text;
}

TEST(CssMediaQueries, MatchingLooksAtTheTypeOrAsksTheHandler) {
    // With no handler the type alone decides, compared with the screen.
    EXPECT_TRUE(MediaMatches(ReadMediaQueries(L"print, screen"), nullptr, nullptr));
    EXPECT_FALSE(MediaMatches(ReadMediaQueries(L"print, not screen"), nullptr, nullptr));
    // A list without queries matches nothing. Reading an empty text is another matter: that gives
    // one query of type 0.
    EXPECT_FALSE(MediaMatches(ThtMediaQueries(), nullptr, nullptr));
    std::vector<ThtMediaType> Asked;
    // The handler's answer replaces the built-in comparison: this one turns screen down and
    // accepts print.
    const ThtMediaQueryEvent PrintOnly = [&](TObject*, const ThtMediaQuery& Query, bool& Matches) {
        Asked.push_back(Query.MediaType);
        Matches = Query.MediaType == mtPrint;
    };
    EXPECT_TRUE(MediaMatches(ReadMediaQueries(L"screen, print, tv"), PrintOnly, nullptr));
    // The handler is not asked about tv, because matching ends at the first query that is
    // accepted.
    EXPECT_EQ(Asked, (std::vector<ThtMediaType>{mtScreen, mtPrint}));
}

TEST(CssStyleAttributes, DeclarationsReachTheElement) {
    TProperties Prop(false, 96);
    // Names and values are read without regard to case and stored in lower case. `!important` is
    // cut from the value and noted for that property alone. Two margin values mean top and bottom,
    // then right and left, so the bottom is 2px and the left 3px.
    ParseStyleAttributeText(L"FLOAT: Left; clear: both !important; margin: 2px 3px", &Prop);
    EXPECT_EQ(Prop.Props[Float].AsString(), L"left");
    EXPECT_EQ(Prop.Props[Clear].AsString(), L"both");
    EXPECT_TRUE(Prop.Important[Clear]);
    EXPECT_FALSE(Prop.Important[Float]);
    EXPECT_EQ(Prop.Props[MarginLeft].AsString(), L"3px");
    EXPECT_EQ(Prop.Props[MarginBottom].AsString(), L"2px");
}

// The text reads as a document buffer hands out its characters: a NUL is
// one (U+FFFD), not the end; comments and line ends fold into blanks.
TEST(CssStyleAttributes, TheTextReadsAsABufferOfIt) {
    // The first text is given with its length, 20, because a plain literal would end at the NUL.
    // In the last one the slash is followed by no asterisk, so it opens no comment and stays part
    // of the value.
    const struct {
        String Text;
        String FloatValue, ClearValue;
    } Cases[] = {
        {String(L"clear:a\0b;float:left", 20), L"left", L"a\uFFFDb"},
        {L"float:/* x */left\r\n;clear:\r\nboth", L"left", L"both"},
        {L"float:left;clear:both/", L"left", L"both/"},
    };
    for (const auto& Case : Cases) {
        // New properties for each text, so that a value from the case before cannot satisfy this
        // one.
        TProperties Prop(false, 96);
        ParseStyleAttributeText(Case.Text, &Prop);
        EXPECT_EQ(Prop.Props[Float].AsString(), Case.FloatValue) << Case.Text;
        EXPECT_EQ(Prop.Props[Clear].AsString(), Case.ClearValue) << Case.Text;
    }
    TProperties Prop(false, 96);
    // A comment left open is an error here just as in a sheet, even though the declaration before
    // it is complete.
    EXPECT_THROW(ParseStyleAttributeText(L"float:left; /* open", &Prop), EParseError);
}

}  // namespace
