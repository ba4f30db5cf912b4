// The resource connection over the documents and the image compiled into
// this test program (resources/Documents.rc): the type each kind of
// document is stored as, names found without their extension, and "res:"
// URLs loaded into requests.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "frame/PngCodec.h"
#include "html/input/UrlConn.h"

namespace {

// Reads the whole stream from its start, wherever it stood, and leaves it at its end. The stream
// is only borrowed. An empty stream gives an empty string.
std::string ContentOf(TStream* Stream) {
    std::string Bytes(static_cast<size_t>(Stream->Size()), '\0');
    Stream->SetPosition(0);
    Stream->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    return Bytes;
}

// The two texts differ so that a match shows which resource was found, the one named with the
// extension or the one without.
const std::string About = "<p>About Norvane</p>\n";
const std::string AboutWithoutExtension = "<p>About, stored without its extension</p>\n";

// The full name is tried first and the name without its extension after it, both without regard to
// case. HTMLType and XHtmlType reach the same resource, while a type that has neither name yields
// null.
TEST(HtmlResourceConnection, CreateResourceStreamByNameAndKind) {
    const struct {
        const wchar_t* Name;
        ThtDocType DocType;
        const std::string* Expected;  // nil: no stream
    } Cases[] = {
        {L"about.html", HTMLType, &About},
        {L"ABOUT.html", XHtmlType, &About},
        {L"about.htm", HTMLType, &AboutWithoutExtension},  // no "about.htm": "about"
        {L"About.HTM", HTMLType, &AboutWithoutExtension},
        {L"about.html", TextType, nullptr},  // no TEXT resource of either name
        {L"about.html", OtherType, nullptr},
        {L"missing.htm", HTMLType, nullptr},
        {L"about", HTMLType, &AboutWithoutExtension},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Name)) + " " + testing::PrintToString(Case.DocType));
        // The caller owns the stream returned, so it is wrapped at once and freed at the end of
        // each round.
        std::unique_ptr<TStream> Stream(
            ThtResourceConnection::CreateResourceStream(GetModuleHandleW(nullptr), Case.Name, Case.DocType));
        if (!Case.Expected) {
            EXPECT_EQ(Stream, nullptr);
            continue;
        }
        // An ASSERT leaves the whole test, which keeps ContentOf from following a null pointer but
        // also skips the cases after it.
        ASSERT_NE(Stream, nullptr);
        EXPECT_EQ(ContentOf(Stream.get()), *Case.Expected);
    }
}

TEST(HtmlResourceConnection, ImagesAreStoredUnderTheirExtensionsType) {
    std::unique_ptr<TStream> Stream(
        ThtResourceConnection::CreateResourceStream(GetModuleHandleW(nullptr), L"logo.png", ImgType));
    ASSERT_NE(Stream, nullptr);
    const std::string Png = ContentOf(Stream.get());
    const TPngData Image = DecodePng(reinterpret_cast<const Byte*>(Png.data()), Png.size());
    // The size is settled before the colours: 2 by 1 pixels of three bytes make the 6 bytes
    // compared below, with no padding at the row's end.
    ASSERT_EQ(Image.Header.Width, 2);
    ASSERT_EQ(Image.Header.Height, 1);
    EXPECT_EQ(Image.Color, (std::vector<Byte>{0, 0, 255, 255, 0, 0}));  // red, blue (stored blue first)

    // The same name under another type must find nothing, so the type takes part in the lookup and
    // isn't worked out from ".png".
    EXPECT_EQ(ThtResourceConnection::CreateResourceStream(GetModuleHandleW(nullptr), L"logo.png", OtherType), nullptr);
    EXPECT_EQ(ThtResourceConnection::CreateResourceStream(GetModuleHandleW(nullptr), L"logo.png", HTMLType), nullptr);
}

TEST(HtmlResourceConnection, ResourceStreamIsReadOnly) {
    std::unique_ptr<TStream> Stream(
        ThtResourceConnection::CreateResourceStream(GetModuleHandleW(nullptr), L"notes.txt", TextType));
    ASSERT_NE(Stream, nullptr);
    EXPECT_EQ(ContentOf(Stream.get()), "Notes in plain text\n");
    // Both calls must throw and leave the content alone; the seek below would not give 15 if the
    // size had changed.
    EXPECT_THROW(Stream->Write("x", 1), EStreamError);
    EXPECT_THROW(Stream->SetSize(0), EStreamError);
    // The text is 20 bytes long, so five before the end is 15. From position 6 there are 14 bytes
    // left, fewer than the 32 asked for, and a further read at the end returns 0 instead of
    // throwing.
    EXPECT_EQ(Stream->Seek(-5, soEnd), 15);
    Stream->SetPosition(6);
    // Zero-filled, because Read adds no terminator and EXPECT_STREQ needs one.
    char Tail[32] = {};
    EXPECT_EQ(Stream->Read(Tail, sizeof Tail), 14);
    EXPECT_STREQ(Tail, "in plain text\n");
    EXPECT_EQ(Stream->Read(Tail, sizeof Tail), 0);
}

TEST(HtmlResourceConnection, LoadDocFromResUrls) {
    const struct {
        const wchar_t* Url;
        ThtDocType DocType;
        const char* Expected;  // nil: no stream
    } Cases[] = {
        {L"res:///news.htm?x=1", HTMLType, "<p>News</p>\n"},
        {L"RES://notes.TXT", TextType, "Notes in plain text\n"},
        {L"res:///missing.htm", HTMLType, nullptr},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Url)));
        ThtResourceConnection Connection;
        ThtUrlDoc Doc;
        Doc.SetUrl(Case.Url);
        Doc.SetStatus(ucsInProgress);
        // Leftover bytes from an earlier load: they must be replaced by the resource, not added
        // to, and must go even when no resource is found.
        Doc.Stream()->WriteBuffer("stale", 5);
        Connection.LoadDoc(&Doc);
        // The type follows from the name in the URL, with the query left out and case ignored, and
        // is set for the missing document as well.
        EXPECT_EQ(Doc.DocType(), Case.DocType);
        // LoadDoc leaves the status as it was, even on failure, so a caller can't learn the
        // outcome from it.
        EXPECT_EQ(Doc.Status(), ucsInProgress);
        if (Case.Expected)
            EXPECT_EQ(ContentOf(Doc.Stream()), Case.Expected);
        else
            EXPECT_EQ(Doc.StreamSize(), 0);  // the stale stream is gone
    }
}

}  // namespace
