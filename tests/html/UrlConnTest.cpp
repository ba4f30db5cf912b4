// Requests and connections: the kind of a document by its extension, the
// resource name of a "res:" URL, the request object's stream and the
// connection's own state.
#include <gtest/gtest.h>

#include "html/input/UrlConn.h"

namespace {

TEST(HtmlUrlConn, DocTypeOfExtension) {
    // Extensions come without their dot and match in any case. "tm" and "ht" are mere pieces of
    // "htm" and expect OtherType, so a substring match would fail.
    const struct {
        const wchar_t* Extension;
        ThtDocType Expected;
    } Cases[] = {
        {L"htm", HTMLType},    {L"HTM", HTMLType},  {L"shtml", HTMLType}, {L"css", HTMLType},
        {L"xhtml", XHtmlType}, {L"Xht", XHtmlType}, {L"jpeg", ImgType},   {L"wmf", ImgType},
        {L"gif", ImgType},     {L"ini", TextType},  {L"SQL", TextType},   {L"pdf", OtherType},
        {L"mp3", OtherType},   {L"", OtherType},    {L"tm", OtherType},   {L"ht", OtherType},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(DocTypeOfExtension(Case.Extension), Case.Expected) << testing::PrintToString(String(Case.Extension));
}

TEST(HtmlUrlConn, ResourceNameOfUrl) {
    const struct {
        const wchar_t* Url;
        const wchar_t* Expected;
    } Cases[] = {
        {L"res:///news.htm?x=1", L"news.htm"},
        {L"res://logo.png", L"logo.png"},
        {L"RES:///About.html", L"About.html"},
        // One "/" goes with the scheme, no more.
        {L"res:////deep.htm", L"/deep.htm"},
        // The query goes first, with anything in it.
        {L"news.htm?a=res://b", L"news.htm"},
        {L"about.html", L"about.html"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ResourceNameOfUrl(Case.Url), Case.Expected) << testing::PrintToString(String(Case.Url));
}

TEST(HtmlUrlConn, NewUrlSetEmptyReadsBackAsUrl) {
    ThtUrlDoc Doc;
    Doc.SetUrl(L"res:///news.htm");
    Doc.SetNewUrl(L"res:///moved.htm");
    EXPECT_EQ(Doc.NewUrl(), L"res:///moved.htm");
    // Emptying the new URL uncovers the first one, which SetNewUrl must therefore have left in
    // place.
    Doc.SetNewUrl(L"");
    EXPECT_EQ(Doc.NewUrl(), L"res:///news.htm");
}

TEST(HtmlUrlConn, StreamIsMadeOnlyWhenRead) {
    ThtUrlDoc Doc;
    // Asked before Stream(), since that call makes the stream: the size has to be 0 with none
    // there yet.
    EXPECT_EQ(Doc.StreamSize(), 0);
    TStream* Made = Doc.Stream();
    // An assertion that ends the test, because Made is dereferenced next.
    ASSERT_NE(dynamic_cast<TMemoryStream*>(Made), nullptr);
    EXPECT_EQ(Made->Size(), 0);
    EXPECT_EQ(Doc.Stream(), Made);  // kept, not made again
    // Written through the returned pointer, so the size of 3 shows that the document measures this
    // very stream.
    Made->WriteBuffer("abc", 3);
    EXPECT_EQ(Doc.StreamSize(), 3);
}

TEST(HtmlUrlConn, StreamWriteFreesOnlyAStreamItReplaces) {
    ThtUrlDoc Doc;
    // The test never deletes Own: the document owns it once it is set, and Own must not be used
    // after SetStream(nullptr).
    auto* Own = new TMemoryStream;
    Own->WriteBuffer("abcd", 4);
    Doc.SetStream(Own);
    Doc.SetStream(Own);  // the same stream again: kept, not freed
    EXPECT_EQ(Doc.StreamSize(), 4);
    EXPECT_EQ(Doc.Stream(), Own);
    Doc.SetStream(nullptr);
    EXPECT_EQ(Doc.StreamSize(), 0);
    // After a null the document is as it began, and reading makes a fresh stream.
    EXPECT_NE(Doc.Stream(), nullptr);
}

// A connection whose document a test chooses.
class TTestConnection : public ThtConnection {
public:
    // Stores the pointer and starts no load, so the document's status changes only when a test
    // sets it.
    void LoadDoc(ThtUrlDoc* Doc) override { FDoc = Doc; }
};

TEST(HtmlUrlConn, CreateUrlDocFillsTheRequest) {
    TTestConnection Connection;
    // The caller owns the request that is returned; creating it loads nothing, hence the initial
    // status and empty stream below.
    std::unique_ptr<ThtUrlDoc> Doc(
        Connection.CreateUrlDoc(true, L"res:///form.htm", L"a=1", L"text/plain", L"res:///"));
    EXPECT_TRUE(Doc->PostIt());
    EXPECT_EQ(Doc->Url(), L"res:///form.htm");
    EXPECT_EQ(Doc->Query(), L"a=1");
    EXPECT_EQ(Doc->QueryEncType(), L"text/plain");
    EXPECT_EQ(Doc->Referer(), L"res:///");
    EXPECT_EQ(Doc->Status(), ucsInitial);
    EXPECT_EQ(Doc->StreamSize(), 0);
}

TEST(HtmlUrlConn, ProcessingOnlyWhileItsDocumentIsInProgress) {
    EXPECT_FALSE(ThtConnection::IsProcessing(nullptr));
    TTestConnection Connection;
    EXPECT_FALSE(Connection.Processing());  // no document
    ThtUrlDoc Doc;
    Connection.LoadDoc(&Doc);
    // The status changes after LoadDoc, so the connection must ask its document each time rather
    // than remember an answer.
    for (const ThtUrlDocStatus Status : {ucsInitial, ucsInProgress, ucsLoaded, ucsError}) {
        Doc.SetStatus(Status);
        EXPECT_EQ(Connection.Processing(), Status == ucsInProgress) << Status;
    }
}

TEST(HtmlUrlConn, AbortAndReasonPhrase) {
    TTestConnection Connection;
    EXPECT_FALSE(Connection.Aborted());
    Connection.Abort();
    EXPECT_TRUE(Connection.Aborted());
    // Aborting sets the flag but supplies no phrase.
    EXPECT_EQ(Connection.ReasonPhrase(), L"");
}

}  // namespace
