// The kind of document a file name stands for and the reading of a
// refresh META's content.
#include "html/viewer/Loading.h"

#include <gtest/gtest.h>

namespace {

// The extension decides, in either case of letters: page.HTML is HTMLType and logo.PNG ImgType. It
// has to match whole, so a.ht and a.htmx are OtherType, as are a name with no extension and an
// empty one.
TEST(HtmlLoading, FileTypeOfName) {
    const struct {
        const wchar_t* Name;
        ThtDocType Expected;
    } Cases[] = {
        {L"C:\\www\\index.htm", HTMLType},  {L"page.HTML", HTMLType},   {L"style.css", HTMLType},
        {L"a.shtml", HTMLType},             {L"doc.xhtml", XHtmlType},  {L"doc.xht", XHtmlType},
        {L"notes.txt", TextType},           {L"logo.PNG", ImgType},     {L"photo.jfif", ImgType},
        {L"scan.tif", ImgType},             {L"scan.tiff", ImgType},    {L"song.mp3", AudioType},
        {L"clip.webm", VideoType},          {L"clip.mpeg", VideoType},  {L"paper.pdf", PdfType},
        {L"archive.zip", OtherType},        {L"README", OtherType},     {L"dir.d/README", OtherType},
        {L"a.htmx", OtherType},             {L"a.ht", OtherType},       {L"", OtherType},
    };
    for (const auto& Case : Cases) EXPECT_EQ(FileTypeOfName(Case.Name), Case.Expected) << Case.Name;
}

// The number before the semicolon is the delay, with 0 raised to 1, and the URL counts only after
// "url=" in either case. A delay that is no number gives -1, and a negative one is passed on as it
// is, both with an empty URL.
TEST(HtmlLoading, ParseMetaRefresh) {
    const struct {
        const wchar_t* Content;
        int32_t Delay;
        const wchar_t* Url;
    } Cases[] = {
        {L"0;url=next.htm", 1, L"next.htm"},
        {L"5", 5, L""},
        {L"3; URL=Page.htm?a=B", 3, L"Page.htm?a=B"},
        {L"2;target", 2, L""},
        {L"2147483647", 2147483647, L""},
        {L"2147483648;url=x", -1, L""},  // beyond 32 bits: no whole number of seconds
        {L"99999999999", -1, L""},
        {L"-4;url=x", -4, L""},
        {L"soon;url=x", -1, L""},
        {L"", -1, L""},
    };
    for (const auto& Case : Cases) {
        // No row expects 77 or "stale", so a parse that leaves either output unset fails.
        int32_t Delay = 77;
        String Url = L"stale";
        ParseMetaRefresh(Case.Content, Delay, Url);
        EXPECT_EQ(Delay, Case.Delay) << Case.Content;
        EXPECT_EQ(Url, Case.Url) << Case.Content;
    }
}

}  // namespace
