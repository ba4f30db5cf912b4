// The tokenizer, seen through the stream of symbols it gives for a
// document: each symbol with its attributes and its text with source indices.
#include <gtest/gtest.h>

#include "html/input/PlatformText.h"
#include "html/input/ReadHTML.h"
#include "tests/html/Documents.h"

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
        Line += L" " + A->WhichName + L"(" + IntToStr(A->Value) + L")=" + A->Name;
    }
    return Line;
}

// An ASCII document as its bytes, so that source indices are byte offsets.
std::unique_ptr<TBuffer> AsciiBuffer(const String& Html) {
    std::string Bytes;
    for (Char C : Html) Bytes += static_cast<char>(C);
    return BufferOf(Bytes);
}

String Tokenize(const String& Html) {
    std::unique_ptr<TBuffer> Buffer = AsciiBuffer(Html);
    THtmlParser P(Buffer.get());
    P.NextParserChar();
    String Dump;
    for (P.NextSymbol(); P.Sy != EofSy; P.NextSymbol()) Dump += DumpSymbol(P) + L"|";
    return Dump;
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

TEST(HtmlTokenizer, CommentsDeclarationsAndServerBlocksDisappear) {
    ExpectSymbols({
        {L"x<!-- c -- >y", L"S:xy@0,12|"},
        {L"x<!-- c --!>y", L"S:xy@0,12|"},
        {L"x<!-- a -- b --->y", L"S:xy@0,17|"},
        {L"x<!-- c -- \r\n!>y", L"S:xy@0,15|"},
        {L"<%= v %>text", L"S:text@8,9,10,11|"},
        {L"<!DOCTYPE html>text", L"S:text@15,16,17,18|"},
        {L"a<% never closed", L"S:a@0|"},
    });
    for (const wchar_t* Open : {L"x<!-- c", L"x<!DOCTYPE", L"<!--#inc a=\"<!--#b-->\""}) {
        std::unique_ptr<TBuffer> Buffer = AsciiBuffer(Open);
        THtmlParser P(Buffer.get());
        P.IncludeEvent = [](TObject*, const String&, TStrings*, std::unique_ptr<TBuffer>&) {};
        try {
            P.NextParserChar();
            for (P.NextSymbol(); P.Sy != EofSy; P.NextSymbol()) {}
            ADD_FAILURE() << "an open comment must raise: " << Open;
        } catch (const EParseError& E) {
            EXPECT_EQ(E.Message, L"Open Comment at End of HTML File");
        }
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
    });
}

TEST(HtmlTokenizer, References) {
    ExpectSymbols({
        {L"&lt;&lt&#60;&#60&#x3C;&#X3c", L"S:<<<<<<@0,4,7,12,16,22|"},
        {L"&euro;|&euro|", L"S:\x20AC|&euro|@0,6,7,7,7,7,7,12|"},
        {L"&ampx", L"S:&x@0,0|"},
        {L"&copy2024", L"S:\xA9" L"2024@0,0,0,0,0|"},
        {L"&foo;", L"S:&foo;@0,0,0,0,4|"},
        {L"& &# &#x;", L"S:& &# &#x;@0,1,2,2,4,5,5,5,8|"},
        {L"&#9;&#1;&apos;", L"S: ?\x2019@0,4,8|"},
    });
}

TEST(HtmlTokenizer, ReferencesAboveTheBmpAndLongDigitRunsGiveReplacement) {
    ExpectSymbols({
        {L"&#x1F600;", L"S:\xFFFD@0|"},
        {L"&#99999999999999999999;", L"S:\xFFFD@0|"},
        {L"&#xFFFF;", L"S:\xFFFF@0|"},
        {L"&#x100000041;", L"S:\xFFFD@0|"},  // not its low 32 bits
    });
}

// Numeric references 127..159 are bytes of the document's code page.
TEST(HtmlTokenizer, C1ReferencesGoThroughTheCodePage) {
    char16_t Ch = 0;
    if (!PlatformText().DecodeByte(1252, 150, Ch)) GTEST_SKIP() << "no code page 1252 conversion (MultiByteToWideChar)";
    ExpectSymbols({{L"&#150;", L"S:\x2013@0|"}});
    EXPECT_EQ(DecodeEntitiesInString(L"a&#150;&lt", 1252), L"a\x2013<");
    EXPECT_EQ(DecodeEntitiesInString(String(L"&amp;x\0&lt;", 10), 1252), L"&x");
}

class TRecordingViewer : public TViewerBase {
public:
    void htProgress(int32_t Percent) override { Reports.push_back(Percent); }
    std::vector<int32_t> Reports;
};

class TRecordingDocument : public ThtDocument {
public:
    void AddChPosObjectToIDNameList(const String& ID, int32_t SourceIndex) override {
        Ids.push_back(ID + L"@" + IntToStr(SourceIndex));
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
    P.FPropStack.Document = &Document;
    P.NextParserChar();
    for (P.NextSymbol(); P.Sy != EofSy; P.NextSymbol()) {}
    EXPECT_EQ(Document.Ids, std::vector<String>{L"Top@9"});
    ASSERT_EQ(Viewer.Reports.size(), 3u);  // at 4096 and 8192 characters, and at the end
    EXPECT_EQ(Viewer.Reports.back(), 1000000);
}

}  // namespace
