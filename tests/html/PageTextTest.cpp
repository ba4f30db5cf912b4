// The text a page's bytes give through the parser: zero bytes, an open
// comment, UTF-8 well- and ill-formed, references beyond U+FFFF, charset
// labels as browsers read them, and the TITLE's raw text.
#include <gtest/gtest.h>

#include <string>

#include "tests/html/ParserFixture.h"

namespace {

// The UTF-16 units of S as the document holds them.
String Units(std::u16string_view S) { return String(S.begin(), S.end()); }

// The text of each section, without the blank a finished section ends in.
void AppendSectionTexts(const TCellBasic& Cell, String& Out) {
    for (int32_t I = 0; I < Cell.Count(); ++I) {
        if (const auto* Section = dynamic_cast<const TSection*>(Cell[I]))
            Out += TrimRight(Section->Text().substr(0, static_cast<size_t>(Section->Len))) + L"|";
        else if (const auto* Block = dynamic_cast<const TBlock*>(Cell[I]))
            AppendSectionTexts(*Block->MyCell, Out);
    }
}

class PageText : public HtmlParser {
protected:
    // The title, "#", then the text of each section followed by "|".
    String TextOf(const std::string& Bytes) {
        NewPage();
        Buffer = BufferOf(Bytes);
        THtmlParser Parser(Buffer.get());
        Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
        String Out = Parser.Title() + L"#";
        AppendSectionTexts(Document, Out);
        return Out;
    }
};

const std::string Utf8Mark = "\xEF\xBB\xBF";

TEST_F(PageText, BytesGiveTheirCharacters) {
    const struct {
        const char* Name;
        std::string Bytes;
        std::u16string Text;
    } Cases[] = {
        // (Two letters first: a zero byte second would make the document UTF-16.)
        {"a zero byte is a character", std::string("ab\0c<p>d\0\0e", 11), u"#ab\uFFFDc|d\uFFFD\uFFFDe|"},
        {"a zero byte last", std::string("ab\0", 3), u"#ab\uFFFD|"},
        {"a zero in UTF-8", Utf8Mark + std::string("a\0b", 3), u"#a\uFFFDb|"},
        {"an open comment keeps the text before it", "before<!-- never closed", u"#before|"},
        {"an open comment after a block", "<p>one<p>two<!-- x", u"#one|two|"},
        {"a closed comment", "a<!-- x -->b", u"#ab|"},
        {"four-byte UTF-8", Utf8Mark + "x\xF0\x9F\x98\x80y\xF0\xA0\x80\x80", u"#x\U0001F600y\U00020000|"},
        {"the last code point", Utf8Mark + "\xF4\x8F\xBF\xBF", u"#\U0010FFFF|"},
        {"references beyond U+FFFF", "&#x1F600;&#128512;&#x10FFFF", u"#\U0001F600\U0001F600\U0010FFFF|"},
        {"references to no character", "&#xD800;&#xDFFF;&#x110000;", u"#\uFFFD\uFFFD\uFFFD|"},
        // Each ill-formed sequence gives one U+FFFD for its maximal subpart.
        {"an overlong slash", Utf8Mark + "[\xC0\xAF]", u"#[\uFFFD\uFFFD]|"},
        {"an overlong three-byte form", Utf8Mark + "[\xE0\x80\xAF]", u"#[\uFFFD\uFFFD\uFFFD]|"},
        {"an overlong four-byte form", Utf8Mark + "[\xF0\x8F\xBF\xBF]", u"#[\uFFFD\uFFFD\uFFFD\uFFFD]|"},
        {"an encoded surrogate", Utf8Mark + "[\xED\xA0\x80]", u"#[\uFFFD\uFFFD\uFFFD]|"},
        {"beyond U+10FFFF", Utf8Mark + "[\xF4\x90\x80\x80]", u"#[\uFFFD\uFFFD\uFFFD\uFFFD]|"},
        {"bytes that never occur", Utf8Mark + "[\xF5\xFE\xFF]", u"#[\uFFFD\uFFFD\uFFFD]|"},
        {"a lone continuation", Utf8Mark + "[\x80\xBF]", u"#[\uFFFD\uFFFD]|"},
        {"a cut two-byte form", Utf8Mark + "[\xC3]", u"#[\uFFFD]|"},
        {"a cut three-byte form", Utf8Mark + "[\xE2\x82]", u"#[\uFFFD]|"},
        {"a cut four-byte form", Utf8Mark + "[\xF0\x9F\x98]", u"#[\uFFFD]|"},
        {"a cut form at the end", Utf8Mark + "a\xE2\x82", u"#a\uFFFD|"},
        {"a cut form before a tag", Utf8Mark + "a\xF0\x9F<p>b", u"#a\uFFFD|b|"},
        {"a cut form before a zero", Utf8Mark + std::string("\xE2\0", 2), u"#\uFFFD\uFFFD|"},
        // Labels as browsers read them.
        {"iso-8859-1 is windows-1252", "<meta charset=iso-8859-1>\x93q\x94\x96\xE9", u"#\u201Cq\u201D\u2013\u00E9|"},
        {"latin1 is windows-1252", "<meta charset=latin1>\x85\x80", u"#\u2026\u20AC|"},
        {"us-ascii is windows-1252", "<meta charset=us-ascii>\x93\x41", u"#\u201CA|"},
        {"ascii is windows-1252", "<meta charset=ascii>\x97", u"#\u2014|"},
        {"iso-8859-9 is windows-1254", "<meta charset=iso-8859-9>\x93\xD0\xFD", u"#\u201C\u011E\u0131|"},
        {"koi8-u", "<meta charset=koi8-u>\xA4\xC1", u"#\u0454\u0430|"},
        // The TITLE is raw text up to its end tag.
        {"a title with markup", "<title>a <b>b</b> &amp; c</title>d", u"a <b>b</b> & c#d|"},
        {"a title's end tag in any case", "<title>t</TiTlE >d", u"t#d|"},
        {"a title not closed ends at a tag", "<title>t<p>d", u"t#d|"},
    };
    for (const auto& C : Cases) EXPECT_EQ(TextOf(C.Bytes), Units(C.Text)) << C.Name;
}

TEST_F(PageText, ACodePageByNumberDecodesAlikeInBothBuilds) {
    // Code pages the native build reaches through the platform under other names.
    const struct {
        int32_t CodePage;
        std::string Bytes;
        std::u16string Text;
    } Cases[] = {
        {20127, "Az~", u"Az~"},
        {21866, "\xA4\xA6\xC1", u"\u0454\u0456\u0430"},
    };
    for (const auto& C : Cases) EXPECT_EQ(Decode(C.CodePage, C.Bytes), C.Text) << C.CodePage;
}

}  // namespace
