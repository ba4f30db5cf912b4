// The tokenizer, seen through the stream of symbols it gives for a
// document: each symbol with its attributes and its text with source indices.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>

#include "html/input/PlatformText.h"
#include "html/parser/ReadHTML.h"
#include "tests/html/Documents.h"
#include "tests/html/RecordingViewer.h"

namespace {

// One line per symbol: "S:text@indices" for text, the element name (or
// "cmd") with "/" for an XHTML end and each attribute as NAME(Num)=text.
String DumpSymbol(const THtmlParser& P) {
    if (P.Sy == StringSy) {
        String Line = L"S:" + P.LCToken->S() + L"@";
        for (int32_t K = 1; K <= P.LCToken->Count(); ++K) Line += (K > 1 ? L"," : L"") + IntToStr(P.LCToken->I[K]);
        return Line;
    }
    String Line = P.Sy == CommandSy ? String(L"cmd") : ElementNameOfSymbol(P.Sy);
    if (P.Sy == EndSymbolOf(P.Sy) && P.Sy != CommandSy) Line = L"/" + Line;
    if (P.IsXhtmlEndSy) Line += L"/";
    for (int32_t K = 0; K < P.Attributes.Count(); ++K) {
        const TAttribute* A = P.Attributes[K];
        Line += L" " + String(A->WhichName()) + L"(" + IntToStr(A->Value) + L")=" + A->Name;
    }
    return Line;
}

// An ASCII document as its bytes, so that source indices are byte offsets.
std::unique_ptr<TBuffer> AsciiBuffer(const String& Html) {
    std::string Bytes;
    for (Char C : Html) Bytes += static_cast<char>(C);
    return BufferOf(Bytes);
}

// A TEXTAREA's control that records its calls.
class TRecordingTextArea : public TTextAreaFormControlObj {
public:
    TRecordingTextArea() : TTextAreaFormControlObj(nullptr, 0, nullptr, nullptr) {}
    void AddStr(const String& S) override { Calls += L"[" + S + L"]"; }
    void ResetToValue() override { Calls += L"reset"; }
    String Calls;
};

// Reads to the end as the element handlers would: the content of a
// TEXTAREA goes to a recording control, whose calls follow the tag.
String ReadSymbols(THtmlParser& P) {
    P.NextParserChar();
    String Dump;
    for (P.NextSymbol(); P.Sy != EofSy; P.NextSymbol()) {
        Dump += DumpSymbol(P) + L"|";
        if (P.Sy == TextAreaSy) {
            TRecordingTextArea Control;
            P.CollectTextAreaText(Control);
            Dump += Control.Calls + L"|";
        }
    }
    return Dump;
}

String Tokenize(const String& Html) {
    std::unique_ptr<TBuffer> Buffer = AsciiBuffer(Html);
    THtmlParser P(Buffer.get());
    return ReadSymbols(P);
}

// The source indices First, First + 1 ... of Count characters in a row.
String IndicesFrom(int32_t First, int32_t Count) {
    String S;
    for (int32_t I = 0; I < Count; ++I) S += (I ? L"," : L"") + IntToStr(First + I);
    return S;
}

struct TCase {
    const wchar_t* Html;
    const wchar_t* Symbols;
};

void ExpectSymbols(std::initializer_list<TCase> Cases) {
    for (const TCase& C : Cases) EXPECT_EQ(Tokenize(C.Html), C.Symbols) << C.Html;
}

TEST(HtmlTokenizer, LineEndsAndWhiteSpace) {
    ExpectSymbols({
        {L"a\r\nb", L"S:a b@0,1,3|"},
        {L"a\nb", L"S:a b@0,1,2|"},
        {L"a\n\rb", L"S:a b@0,1,3|"},
        {L"a  \t b", L"S:a b@0,1,5|"},
        {L"a\fb", L"S:a\fb@0,1,2|"},
    });
}

// Blanks between words, one or more, where the characters the buffer
// decodes ahead end before, on or after them: one blank each, at the
// index of the first.
TEST(HtmlTokenizer, BlanksBetweenWordsCollapseWhereverTheyFall) {
    const auto Indices = [](const std::vector<int32_t>& List) {
        String S;
        for (const int32_t I : List) S += (S.empty() ? L"" : L",") + IntToStr(I);
        return S;
    };
    for (int32_t Offset = 248; Offset <= 264; ++Offset) {
        for (const String& Blanks : {String(L" "), String(L"  "), String(L" \r\n ")}) {
            String Html, Text;
            std::vector<int32_t> At;
            const auto Word = [&](size_t Length) {
                for (size_t K = 0; K < Length; ++K, Html += L'w') {
                    Text += L'w';
                    At.push_back(static_cast<int32_t>(Html.size()));
                }
            };
            const auto Blank = [&] {
                Text += L' ';
                At.push_back(static_cast<int32_t>(Html.size()));
                Html += Blanks;
            };
            Word(Offset);
            for (int32_t K = 0; K < 120; ++K) {
                Blank();
                Word(1 + K % 3);
            }
            EXPECT_EQ(Tokenize(Html), L"S:" + Text + L"@" + Indices(At) + L"|") << Offset << L" " << Blanks.size();
        }
    }
    ExpectSymbols({
        {L"a &amp;b", L"S:a &b@0,1,2,7|"},
        {L"a <b>", L"S:a @0,1|b|"},
        {L"a \fb", L"S:a b@0,1,3|"},
        {L"\f b", L"S:\f b@0,1,2|"},
    });
}

// A text run is read many characters at a time: a reference, a tag, a
// line end, a tab or a second blank ends what is taken at once wherever
// it falls among them.
TEST(HtmlTokenizer, EveryMarkInARunIsSeenWhereverItFalls) {
    const struct {
        const wchar_t* Mark;
        const wchar_t* Text;  // what the mark leaves in the text; nullptr for a tag, which ends the run
    } Marks[] = {{L"&amp;", L"&"}, {L"<b>", nullptr}, {L"\r\n", L" "}, {L"\t", L" "}, {L"  ", L" "}, {L" \r", L" "}};
    for (const auto& M : Marks)
        for (int32_t Offset = 1; Offset <= 20; ++Offset) {
            const String Before(static_cast<size_t>(Offset), L'v'), After(20, L'w'), Mark = M.Mark;
            const String AfterIndices = IndicesFrom(Offset + static_cast<int32_t>(Mark.size()), 20);
            const String Expected =
                M.Text ? L"S:" + Before + M.Text + After + L"@" + IndicesFrom(0, Offset + 1) + L"," + AfterIndices + L"|"
                       : L"S:" + Before + L"@" + IndicesFrom(0, Offset) + L"|b|S:" + After + L"@" + AfterIndices + L"|";
            EXPECT_EQ(Tokenize(Before + Mark + After), Expected) << Offset << L" " << Mark;
        }
}

TEST(HtmlTokenizer, CommentsDeclarationsAndServerBlocksDisappear) {
    ExpectSymbols({
        {L"x<!-- c -- >y", L"S:xy@0,12|"},
        {L"x<!-- c --!>y", L"S:xy@0,12|"},
        {L"x<!-- a -- b --->y", L"S:xy@0,17|"},
        {L"x<!-- c -- \r\n!>y", L"S:xy@0,15|"},
        {L"<%= v %>text", L"S:text@8,9,10,11|"},
        {L"<!DOCTYPE html>text", L"S:text@15,16,17,18|"},
        {L"a<% never closed", L"S:a@0|"},
        {L"a<!--#include x-->b", L"S:ab@0,18|"},  // no include handler
        // A comment or declaration left open runs to the end of the input.
        {L"x<!-- c", L"S:x@0|"},
        {L"x<!DOCTYPE", L"S:x@0|"},
        {L"x<!--", L"S:x@0|"},
    });
    std::unique_ptr<TBuffer> Buffer = AsciiBuffer(L"x<!--#inc a=\"<!--#b-->\"");
    THtmlParser P(Buffer.get());
    P.IncludeEvent = [](TObject*, const String&, TStrings*, std::unique_ptr<TBuffer>&) {};
    EXPECT_EQ(ReadSymbols(P), L"S:x@0|");
}

// A "<" is taken at once when the character after it is decoded ahead
// too; a comment or server block must still be seen wherever its "<"
// falls among those characters, the last of them included.
TEST(HtmlTokenizer, CommentsAreSeenWhereverTheirStartFalls) {
    for (const wchar_t* Hidden : {L"<!-- c -->", L"<%= v %>"})
        for (int32_t Offset = 1; Offset <= 300; ++Offset) {
            const String Before(static_cast<size_t>(Offset), L'v');
            const int32_t After = Offset + static_cast<int32_t>(std::wcslen(Hidden));
            String Indices;
            for (int32_t I = 0; I < Offset; ++I) Indices += IntToStr(I) + L",";
            EXPECT_EQ(Tokenize(Before + Hidden + L"w"), L"S:" + Before + L"w@" + Indices + IntToStr(After) + L"|")
                << Offset << L" " << Hidden;
        }
}

TEST(HtmlTokenizer, TagsAndStrayAngles) {
    ExpectSymbols({
        {L"a < b", L"S:a @0,1|S:<@2|S: b@3,4|"},
        {L"x<", L"S:x@0|S:<@1|"},
        {L"<BR/>", L"br/|"},
        {L"</br>", L"cmd|"},
        {L"<Foo>", L"cmd|"},
        {L"<p>t</P>", L"p|S:t@3|/p|"},
        {L"<//x>", L"cmd|"},
        {L"\x01z", L"S:@|S:?z@0,1|"},
    });
}

TEST(HtmlTokenizer, Attributes) {
    ExpectSymbols({
        {L"<td width=50% nowrap>", L"td WIDTH(50)=50% NOWRAP(0)=|"},
        {L"<table border>", L"table BORDER(1)=|"},
        {L"<table border='none'>", L"table BORDER(0)=none|"},
        {L"<td width=\"100px\">", L"td WIDTH(0)=100px|"},
        {L"<td width=*>", L"td WIDTH(1)=*|"},
        {L"<td width=2.5 height=-3.5>", L"td WIDTH(2)=2.5 HEIGHT(-4)=-3.5|"},
        {L"<a href=a/b/>", L"a HREF(0)=a/b/|"},
        {L"<img title='a\r\nb' name='a\nb' alt=\"x&amp;y\">", L"img TITLE(0)=a\r\nb NAME(0)=a b ALT(0)=x&y|"},
        {L"<x data_y=1>", L"cmd DATA(0)=|"},
        {L"<p title='a\r\nb' alt='a\nb' name='a\n\rb' id='a\rb'>",
         L"p TITLE(0)=a\r\nb ALT(0)=a\r\nb NAME(0)=a b ID(0)=a b|"},
        {L"<p title='a\r\t\nb'>", L"p TITLE(0)=a\r\n b|"},
        {L"<td width=99999999999>", L"td WIDTH(2147483647)=99999999999|"},
        {L"<td width=' 007 ' height=123456789>", L"td WIDTH(7)= 007  HEIGHT(123456789)=123456789|"},
        {L"<td width=4294967296 height=1234567890>", L"td WIDTH(2147483647)=4294967296 HEIGHT(1234567890)=1234567890|"},
        {L"<td width=12a height='3 %' size=+5>", L"td WIDTH(0)=12a HEIGHT(3)=3 % SIZE(5)=+5|"},
    });
}

// Names and values longer than the characters the buffer decodes ahead
// are read whole, and the text after them keeps its source indices.
TEST(HtmlTokenizer, LongNamesAndValuesAreReadWhole) {
    for (const size_t Length : {255u, 256u, 257u, 1000u}) {
        String Mixed, Upper;
        for (size_t K = 0; K < Length; ++K) {
            Mixed += K % 2 ? L'B' : L'a';
            Upper += L"AB"[K % 2];
        }
        const String Html = L"<p title='" + Mixed + L"' data=" + Mixed + L" x" + Mixed + L"=1><" + Mixed + L">t";
        const String Text = L"S:t@" + IntToStr(static_cast<int32_t>(Html.size() - 1)) + L"|";
        EXPECT_EQ(Tokenize(Html), L"p TITLE(0)=" + Mixed + L" DATA(0)=" + Mixed + L" X" + Upper + L"(1)=1|cmd|" + Text)
            << Length;
    }
}

TEST(HtmlTokenizer, References) {
    ExpectSymbols({
        {L"&lt;&lt&#60;&#60&#x3C;&#X3c", L"S:<<<<<<@0,4,7,12,16,22|"},
        {L"&euro;|&euro|", L"S:\x20AC|&euro|@0,6,7,7,7,7,7,12|"},
        {L"&ampx", L"S:&x@0,0|"},
        {L"&ltx", L"S:<x@0,0|"},
        {L"&copy2024", L"S:\xA9" L"2024@0,0,0,0,0|"},
        {L"&foo;", L"S:&foo;@0,0,0,0,4|"},
        {L"& &# &#x;", L"S:& &# &#x;@0,1,2,2,4,5,5,5,8|"},
        {L"&#9;&#1;&apos;", L"S: ?\x2019@0,4,8|"},
    });
}

TEST(HtmlTokenizer, ReferencesAboveTheBmpGivePairsAndLongDigitRunsReplacement) {
    ExpectSymbols({
        {L"&#xDC00;", L"S:\xFFFD@0|"},
        {L"&#99999999999999999999;", L"S:\xFFFD@0|"},
        {L"&#xFFFF;", L"S:\xFFFF@0|"},
        {L"&#x100000041;", L"S:\xFFFD@0|"},  // not its low 32 bits
    });
    EXPECT_EQ(Tokenize(L"&#x1F600;"), String(L"S:") + Char(0xD83D) + Char(0xDE00) + L"@0,0|");
}

// Numeric references 127..159 are bytes of the document's code page.
TEST(HtmlTokenizer, C1ReferencesGoThroughTheCodePage) {
    char16_t Ch = 0;
    if (!PlatformText().DecodeByte(1252, 150, Ch)) GTEST_SKIP() << "no code page 1252 conversion (MultiByteToWideChar)";
    ExpectSymbols({{L"&#150;", L"S:\x2013@0|"}});
    EXPECT_EQ(DecodeEntitiesInString(L"a&#150;&lt", 1252), L"a\x2013<");
    EXPECT_EQ(DecodeEntitiesInString(String(L"&amp;x\0&lt;", 10), 1252), L"&x");
}

class TRecordingDocument : public ThtDocument {
public:
    int32_t AddChPosObjectToIDNameList(const String& ID, int32_t SourceIndex) override {
        Ids.push_back(ID + L"@" + IntToStr(SourceIndex));
        return static_cast<int32_t>(Ids.size()) - 1;
    }
    std::vector<String> Ids;
};

TEST(HtmlTokenizer, IdsAndProgressReachDocumentAndViewer) {
    String Html = L"<p id=Top>" + String(9000, L'x');
    std::unique_ptr<TBuffer> Buffer = AsciiBuffer(Html);
    TRecordingViewer Viewer;
    TRecordingDocument Document;
    Document.ProgressStart = 1000000;  // position times it passes 32 bits
    THtmlParser P(Buffer.get());
    P.CallingObject = &Viewer;
    P.FPropStack->Document = &Document;
    P.NextParserChar();
    for (P.NextSymbol(); P.Sy != EofSy; P.NextSymbol()) {}
    EXPECT_EQ(Document.Ids, std::vector<String>{L"Top@9"});
    ASSERT_EQ(Viewer.Reports.size(), 3u);  // at 4096 and 8192 characters, and at the end
    EXPECT_EQ(Viewer.Reports.back(), 1000000);
}

// An attribute whose characters are all decoded ahead is read at once,
// any other character by character: each reads alike wherever it falls
// among those characters, and so does the source index an id is given
// (where the reading stands after its value). Text follows, so that the
// end of a value is looked for among more characters.
TEST(HtmlTokenizer, AttributesReadAlikeWhereverTheyFall) {
    const struct {
        const wchar_t* Tag;
        const wchar_t* Symbol;
        const wchar_t* Id;  // nullptr: none
        int32_t IdAt;       // its source index from the tag's "<" on
    } Cases[] = {
        {L"<p id=\"Ab-1\" title='x y'>", L"p ID(0)=Ab-1 TITLE(0)=x y", L"Ab-1", 12},
        {L"<p id=Ab-1  title=x>", L"p ID(0)=Ab-1 TITLE(0)=x", L"Ab-1", 12},
        {L"<p title=\"it's\" alt='a\"b'>", L"p TITLE(0)=it's ALT(0)=a\"b", nullptr, 0},
        {L"<td width=50% height=\"\" nowrap>", L"td WIDTH(50)=50% HEIGHT(0)= NOWRAP(0)=", nullptr, 0},
        {L"<p id=\"a&amp;b\" title=\"a\r\nb\">", L"p ID(0)=a&b TITLE(0)=a\r\nb", L"a&b", 15},
        {L"<p id = x title=y\r\nalt=z>", L"p ID(0)=x TITLE(0)=y ALT(0)=z", L"x", 10},
        {L"<p id=a\"b title='<b>'>", L"p ID(0)=a\"b TITLE(0)=<b>", L"a\"b", 10},
        {L"<input checked id=c>", L"input CHECKED(0)= ID(0)=c", L"c", 19},
    };
    for (const auto& C : Cases)
        for (int32_t Offset = 0; Offset <= 300; ++Offset) {
            const String Before(static_cast<size_t>(Offset), L'v');
            const String Tag = C.Tag, After = L"after the tag";
            std::unique_ptr<TBuffer> Buffer = AsciiBuffer(Before + Tag + After);
            TRecordingDocument Document;
            THtmlParser P(Buffer.get());
            P.FPropStack->Document = &Document;
            const String Text = Offset ? L"S:" + Before + L"@" + IndicesFrom(0, Offset) + L"|" : String();
            const int32_t AfterAt = Offset + static_cast<int32_t>(Tag.size());
            const String AfterText = L"S:" + After + L"@" + IndicesFrom(AfterAt, static_cast<int32_t>(After.size())) + L"|";
            EXPECT_EQ(ReadSymbols(P), Text + C.Symbol + L"|" + AfterText) << Offset << L" " << C.Tag;
            std::vector<String> Ids;
            if (C.Id) Ids.push_back(C.Id + (L"@" + IntToStr(Offset + C.IdAt)));
            EXPECT_EQ(Document.Ids, Ids) << Offset << L" " << C.Tag;
        }
}

TEST(HtmlTokenizer, ProgressIsReportedAtEvery4096thCharacter) {
    // Words and blanks, read in different ways, with Across put in Before
    // characters ahead of each step: a line end as the 4096th and 8192nd
    // character, or a tag name, an attribute's name or its value across them.
    // A reading that starts Started characters into the document (as one
    // does again after a code page switch) has its steps within the
    // characters decoded ahead, where a short attribute is read at once.
    struct TProgressCase {
        String Across;
        size_t Before;
        size_t Started = 0;
    };
    const String Run(300, L'v');
    for (const TProgressCase& C :
         {TProgressCase{L"\r", 1}, TProgressCase{L"<p" + Run + L">", 150}, TProgressCase{L"<p " + Run + L"=1>", 150},
          TProgressCase{L"<p title='" + Run + L"'>", 150}, TProgressCase{L"<p title=" + Run + L">", 150},
          TProgressCase{L"<textarea>" + Run + L"</textarea>", 150}, TProgressCase{L"<p title='vv' alt=vv>", 10, 8},
          TProgressCase{L"<p title='vv' alt=vv>", 19, 8}}) {
        String Html = L"<p>";
        for (const size_t Step : {4096u, 8192u}) {
            while (Html.size() < Step + C.Started - C.Before) Html += Html.size() % 9 == 8 ? L' ' : L'w';
            Html += C.Across;
        }
        while (Html.size() < 10000) Html += Html.size() % 11 == 10 ? L' ' : L'w';
        std::unique_ptr<TBuffer> Buffer = AsciiBuffer(Html);
        TRecordingViewer Viewer;
        TRecordingDocument Document;
        Document.ProgressStart = 1000000;
        THtmlParser P(Buffer.get());
        P.CallingObject = &Viewer;
        P.FPropStack->Document = &Document;
        for (size_t K = 0; K < C.Started; ++K) Buffer->NextChar();
        P.NextParserChar();
        for (P.NextSymbol(); P.Sy != EofSy; P.NextSymbol()) {}
        // Each report is made where the character that completes a step ends.
        const auto At = [&](size_t Position) {
            return static_cast<int32_t>(static_cast<int64_t>(Position) * 1000000 / Buffer->Size());
        };
        EXPECT_EQ(Viewer.Reports, (std::vector<int32_t>{At(4096 + C.Started), At(8192 + C.Started), At(10000)}))
            << C.Across.substr(0, 12) << L" " << C.Started;
    }
}

TEST(HtmlTokenizer, TextAreaContentGoesToTheControlLineByLine) {
    ExpectSymbols({
        {L"<textarea>a&amp;b\r\nc</TEXTAREA >x", L"textarea|[a&b\r\n][c]reset|S:x@32|"},
        {L"<textarea>\n\rz</textarea>", L"textarea|[\r\n][z]reset|"},
        {L"<textarea>\n\nz</textarea>", L"textarea|[\r\n][\r\n][z]reset|"},
        {L"<textarea></textarea>", L"textarea|reset|"},
        {L"<textarea>a</textarea foo>y", L"textarea|[a]reset|S:y@26|"},
        // Tags stay text, and a reference inside one stays as written;
        // comments go.
        {L"<textarea><b>x<!-- c -->y<a&amp;</textareax> &lt;/textarea></textarea>",
         L"textarea|[<b>xy<a&amp;</textareax> </textarea>]reset|"},
        {L"<textarea>ab\rc", L"textarea|[ab\r\n][c]reset|"},
    });
    const String Long(250, L'x');
    EXPECT_EQ(Tokenize(L"<textarea>" + Long + L"</textarea>"), L"textarea|[" + Long + L"]reset|");
}

// A TEXTAREA's text read a run at a time: a run longer than a piece, a tab
// (read as a blank), a reference, tags and a comment, after 0 to 300
// characters, so that the characters decoded ahead end anywhere in it.
TEST(HtmlTokenizer, TextAreaContentReadAlikeWhereverItFalls) {
    const String Long(130, L'x');
    const String Content = L"one\ttwo &amp; <b>3</b><!-- c -->" + Long + L"\r\nlast";
    const String Control = L"textarea|[one two & <b>3</b>" + Long + L"\r\n][last]reset|";
    for (int32_t Offset = 0; Offset <= 300; ++Offset) {
        const String Before(static_cast<size_t>(Offset), L'v');
        const String Text = Offset ? L"S:" + Before + L"@" + IndicesFrom(0, Offset) + L"|" : String();
        EXPECT_EQ(Tokenize(Before + L"<textarea>" + Content + L"</textarea>"), Text + Control) << Offset;
    }
}

// The range the TITLE handler leaves: from the end of the start tag to the
// start of the first symbol after the text.
String TitleOf(TBuffer& Buffer) {
    THtmlParser P(&Buffer);
    P.NextParserChar();
    for (P.NextSymbol(); P.Sy != EofSy && P.Sy != TitleElemSy; P.NextSymbol()) {}
    P.TitleStart = P.TitleEnd = P.FPropStack->SIndex;
    for (P.NextSymbol(); P.Sy == StringSy; P.NextSymbol()) P.TitleEnd = P.FPropStack->SIndex;
    return P.Title();
}

TEST(HtmlTokenizer, TitleIsItsSourceWithReferencesDecoded) {
    for (const auto& [Html, Title] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"<head><title>Tea &amp; cake&lt</title><body>x", L"Tea & cake<"},
             {L"<title></title>", L""},
             {L"no title", L""},
         }) {
        std::unique_ptr<TBuffer> Buffer = AsciiBuffer(Html);
        EXPECT_EQ(TitleOf(*Buffer), Title) << Html;
    }
    // Read in the document's own code page, two bytes a character.
    char16_t Ch = 0;
    if (!PlatformText().DecodeByte(1251, 0x80, Ch)) GTEST_SKIP() << "no code page 1251 (MultiByteToWideChar)";
    TBuffer Cyrillic(L"<title>&#128;</title>", L"test", 1251);
    EXPECT_EQ(TitleOf(Cyrillic), L"\x0402");
}

TEST(HtmlTokenizer, XmlPrologueEncodingSwitchesTheBuffer) {
    const std::string Cyrillic = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><p>\xC0";
    std::unique_ptr<TBuffer> Buffer = BufferOf(Cyrillic);
    THtmlParser P(Buffer.get());
    P.ScanXmlPrologue();
    EXPECT_EQ(Buffer->CodePage(), 1251);
    EXPECT_EQ(ReadSymbols(P), L"?xml VERSION(1)=1.0 ENCODING(0)=windows-1251|p|S:\x0410@48|");

    for (const char* Html : {
             "<?xml version='1.0' encoding='windows-1251'?>",
             "<?xml encoding = \"windows-1251\"?>",
             "<?XML encoding=\"windows-1251\"?>",
             "<?xml version=\"1.0\"?><?xml encoding=\"windows-1251\"?>",
             "<!DOCTYPE html><?xml encoding=\"windows-1251\"?>",
             "<Body><?xml encoding=\"windows-1251\"?>",
             "<?xml encoding=\"x-none\"?>",
             "<?xml version=\"1.0",
             "\xEF\xBB\xBF<?xml encoding=\"windows-1251\"?>",  // fixed by its byte-order mark
         }) {
        std::unique_ptr<TBuffer> Unchanged = BufferOf(Html);
        const int32_t Before = Unchanged->CodePage();
        THtmlParser Scan(Unchanged.get());
        Scan.ScanXmlPrologue();
        EXPECT_EQ(Unchanged->CodePage(), Before) << Html;
    }
    std::unique_ptr<TBuffer> Later = BufferOf("<!-- <body> --><?php x ?><p><?xml encoding=\"windows-1251\"?>");
    THtmlParser Scan(Later.get());
    Scan.ScanXmlPrologue();
    EXPECT_EQ(Later->CodePage(), 1251);
}

// Include handler: records each call and answers with the document its
// table names for the command.
struct TIncluder {
    TIncluder(std::map<String, std::string> ADocuments, TObject* ASender)
        : Documents(std::move(ADocuments)), Sender(ASender) {}

    std::map<String, std::string> Documents;
    TObject* Sender;  // the parser's viewer
    String Calls;

    TIncludeType Event() {
        return [this](TObject* ASender, const String& Command, TStrings* Params, std::unique_ptr<TBuffer>& Included) {
            EXPECT_EQ(ASender, Sender);
            Calls += Command + L"(";
            for (int32_t K = 0; K < Params->Count(); ++K) Calls += (K > 0 ? L"," : L"") + Params->Strings(K);
            Calls += L")";
            if (const auto Found = Documents.find(Command); Found != Documents.end()) Included = BufferOf(Found->second);
        };
    }
};

// An ASCII text as UTF-16 bytes after their byte-order mark.
std::string Utf16(const std::string& Text) {
    std::string Bytes = "\xFF\xFE";
    for (char C : Text) Bytes += {C, '\0'};
    return Bytes;
}

TEST(HtmlTokenizer, IncludesSpliceInTheirDocuments) {
    struct TIncludeCase {
        std::string Html;
        const wchar_t* Calls;
        const wchar_t* Symbols;
    };
    // Included characters carry the index of the directive's ">".
    for (const TIncludeCase& C : {
             TIncludeCase{"a<!--#include file=\"x.htm\" n=v -->b", L"include(file=x.htm,n=v)", L"S:aINb@0,33,33,34|"},
             TIncludeCase{"<!--#echo-->t", L"echo()", L"S:t@12|"},
             TIncludeCase{Utf16("<!--#echo-->t"), L"echo()", L"S:t@26|"},
             TIncludeCase{"<!--#x a=\"1&amp;2\r\n3\" b=c-d -->", L"x(a=1&2 3,b=c)", L""},
             TIncludeCase{"[<!--#outer-->]", L"outer()inner()", L"S:[(in)]@0,13,13,13,13,14|"},
             TIncludeCase{"<!--#tag-->t", L"tag()", L"b TITLE(0)=In Doc CLASS(0)=x|S:INt@10,10,11|"},
         }) {
        TRecordingViewer Viewer;
        TIncluder Includer({{L"include", "IN"}, {L"outer", "(<!--#inner-->)"}, {L"inner", "in"}, {L"tag", "<b title='In Doc' class=x>IN"}}, &Viewer);
        std::unique_ptr<TBuffer> Buffer = BufferOf(C.Html);
        THtmlParser P(Buffer.get());
        P.CallingObject = &Viewer;
        P.IncludeEvent = Includer.Event();
        EXPECT_EQ(ReadSymbols(P), C.Symbols) << C.Html;
        EXPECT_EQ(Includer.Calls, C.Calls) << C.Html;
    }
}

// What one read of a document leaves: its symbols, the progress reports,
// the ids registered and the include calls.
String Trace(const std::string& Html, bool ScanFirst) {
    std::unique_ptr<TBuffer> Buffer = BufferOf(Html);
    TRecordingViewer Viewer;
    TRecordingDocument Document;
    Document.ProgressStart = 1000000;
    TIncluder Includer({{L"x", "in"}}, &Viewer);
    THtmlParser P(Buffer.get());
    P.CallingObject = &Viewer;
    P.FPropStack->Document = &Document;
    P.IncludeEvent = Includer.Event();
    if (ScanFirst) P.ScanXmlPrologue();
    String Result = ReadSymbols(P) + L" calls " + Includer.Calls + L" ids";
    for (const String& Id : Document.Ids) Result += L" " + Id;
    Result += L" progress";
    for (int32_t Percent : Viewer.Reports) Result += L" " + IntToStr(Percent);
    return Result;
}

TEST(HtmlTokenizer, XmlPrologueScanLeavesTheReadingAsItWas) {
    for (const std::string& Html : {
             std::string("\nx <!DOCTYPE\r\nhtml>y"),  // the scan ends on a line end
             std::string("<p <!--#x--> id=a><html>t"),
             "<?xml version=\"1.0\"?><p id=a>" + std::string(5000, 'x'),
         })
        EXPECT_EQ(Trace(Html, true), Trace(Html, false)) << Html;
}

}  // namespace
