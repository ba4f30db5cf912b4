// The code-page list and the charset names.
#include <gtest/gtest.h>

#include "html/input/HtmlBuffer.h"

namespace {

// Pins the lookups that lead from a charset name to a code page, from a code page to its row in
// the list, and from a code page to a Windows charset number. Unknown input gets an answer: -1 for
// a name or a row, 1 for a charset number. Only GetItem with an index past the end throws.
TEST(HtmlCodePages, CharsetNames) {
    const struct {
        const wchar_t* Name;
        int32_t CodePage;
    } Cases[] = {
        {L"utf-8", 65001},
        {L"UTF-8", 65001},
        {L"Utf-8", 65001},
        {L"utf8", 65001},
        {L"cp437", 437},
        {L"ibm737", 737},
        {L"l5", 1254},  // the Latin-1, ASCII and Latin-5 labels as browsers read them
        {L"ISO-8859-1", 1252},
        {L"us-ascii", 1252},
        {L"iso-8859-2", 28592},
        {L"shift_jis", 932},
        {L"x-sjis", 932},
        {L"ms_kanji", 932},
        {L"ks_c_5601-1987", 949},
        {L"big5-hkscs", 950},
        {L"gb2312", 51936},
        {L"gbk", 936},
        {L"unicode", 1200},
        {L"unicodefffe", 1201},
        {L"default", 0},
        {L"oem", 1},
        {L"_iso-2022-jp$sio", 50222},
        {L"", -1},
        {L"x-unknown", -1},
        // A name found inside: the one that sorts last wins.
        {L"text/html; charset=utf-8", 65001},
        {L"iso-8859-15x", 28605},
        {L"Windows-1251 (Cyrillic)", 1251},
    };
    for (const auto& C : Cases) EXPECT_EQ(CodePageOfCharsetName(C.Name), C.CodePage) << C.Name;
}

TEST(HtmlCodePages, FindIsABinarySearchOverTheRows) {
    TBuffConvInfoList* List = CodePageList();
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->Count(), 162);
    // The rows ascend by code page, from -1 at index 0 to 65001 at the end; a row out of order
    // would break the search.
    EXPECT_EQ(List->Find(-1), 0);
    EXPECT_EQ(List->Find(65001), List->Count() - 1);
    EXPECT_EQ(List->GetItem(List->Find(1252)).FCodePage, 1252);
    // One miss above the last row, one below the first, two in gaps.
    for (int32_t Missing : {65002, -2, 12345, 3}) EXPECT_EQ(List->Find(Missing), -1) << Missing;
    EXPECT_THROW(List->GetItem(List->Count()), EListError);
}

TEST(HtmlCodePages, WindowsCharSets) {
    const struct {
        int32_t CodePage;
        int16_t CharSet;
    } Cases[] = {{1251, 204}, {932, 128}, {0, 1}, {1, 255}, {2, 77}, {65001, 1}, {57002, 1}, {12345, 1}, {-1, 1}};
    // 12345, which has no row, gets 1, just as code page 0 does.
    for (const auto& C : Cases) EXPECT_EQ(WindowsCharSetOfCodePage(C.CodePage), C.CharSet) << C.CodePage;
}

}  // namespace
