// The readers under the skin text: comma text, the memory INI file, colour
// texts and skin entry texts, and the fuzz target's seeds and findings.
#include <gtest/gtest.h>

#include <vector>

#include "frame/IniFiles.h"
#include "skins/SkinEntryText.h"
#include "tests/skins/fuzz/SkinTextFuzz.h"
#include "tests/support/FuzzInputs.h"

namespace {

// Copies the list in order into a vector, so that one comparison checks both the number of items
// and their texts.
std::vector<String> ItemsOf(const TStrings& List) {
    std::vector<String> Items;
    for (int32_t I = 0; I < List.Count(); ++I) Items.push_back(List[I]);
    return Items;
}

// Blanks separate items just as commas do, but blanks around a comma belong to it, so a , b gives
// two items. A comma with nothing on one side yields an empty item, and a closing quote ends its
// item even without a separator. The last row passes its length of 7, because the literal alone
// would stop at the null character that the reader must treat as the end.
TEST(CommaText, SplitsAtCommasAndBlanksWithQuotesGrouping) {
    const struct {
        String Text;
        std::vector<String> Items;
    } Cases[] = {
        {L"", {}},
        {L"  a b,c  ", {L"a", L"b", L"c"}},
        {L"a,,b", {L"a", L"", L"b"}},
        {L",a", {L"", L"a"}},
        {L"a,", {L"a", L""}},
        {L"a , b", {L"a", L"b"}},
        {L"\"a, \"\"b\"\"\",c", {L"a, \"b\"", L"c"}},
        {L"\"a\"b", {L"a", L"b"}},
        {L"\"open, to the end", {L"open, to the end"}},
        {L"\"\"", {L""}},
        {String(L"a,b\0c,d", 7), {L"a", L"b"}},
    };
    for (const auto& C : Cases) {
        TStringList List;
        List.SetCommaText(C.Text);
        EXPECT_EQ(ItemsOf(List), C.Items) << C.Text;
    }
}

// A single empty item is written as a pair of quotes, since an empty text would read back as no
// items at all. Two empty items need no quotes because the comma already tells them apart. Blanks,
// tabs, commas and quotes force quoting, and inner quotes are doubled.
TEST(CommaText, QuotesOnlyItemsThatNeedIt) {
    const struct {
        std::vector<String> Items;
        String Text;
    } Cases[] = {
        {{}, L""},
        {{L""}, L"\"\""},
        {{L"", L""}, L","},
        {{L"a", L"b c", L"d,e", L"say \"hi\"", L"\t"}, L"a,\"b c\",\"d,e\",\"say \"\"hi\"\"\",\"\t\""},
    };
    for (const auto& C : Cases) {
        TStringList List;
        for (const String& Item : C.Items) List.Add(Item);
        EXPECT_EQ(List.CommaText(), C.Text);
    }
}

TEST(MemIniFile, ReadsTrimmedLinesOfSectionsInAnyCase) {
    TStringList Text;
    Text.SetText(
        L"orphan=1\n"
        L"  [ Colors ]  \n"
        L"; a comment\n"
        L"  Face =  clRed  \n"
        L"loose line\n"
        L"\n"
        L"[Other]\n"
        L"Size=0x10\n"
        L"Flag=7\n"
        L"Bad=x\n"
        L"[colors]\n"
        L"Text=clBlack\n");
    TMemIniFile MemIni;
    // The key before the first header and the comment line are dropped. The second colors header
    // differs only in case, so its key joins the first section.
    MemIni.SetStrings(&Text);
    EXPECT_EQ(MemIni.ReadString(L"COLORS", L"face", L"-"), L"clRed");
    EXPECT_EQ(MemIni.ReadString(L"Colors", L"Text", L"-"), L"clBlack");
    EXPECT_EQ(MemIni.ReadString(L"Colors", L"orphan", L"-"), L"-");
    EXPECT_EQ(MemIni.ReadString(L"None", L"Face", L"-"), L"-");
    // The number reader accepts the 0x form, giving 16. A text that is no number, such as x,
    // yields the caller's default, as a missing key does.
    EXPECT_EQ(MemIni.ReadInteger(L"Other", L"Size", 0), 16);
    EXPECT_EQ(MemIni.ReadInteger(L"Other", L"Bad", -5), -5);
    // A flag is true for a stored 7 and not just for 1.
    EXPECT_TRUE(MemIni.ReadBool(L"Other", L"Flag", false));
    EXPECT_TRUE(MemIni.ReadBool(L"Other", L"Missing", true));

    // The section and key are found in any case, so this replaces the value in place. The written
    // text shows the key in its new spelling, while the section keeps its first one.
    MemIni.WriteString(L"other", L"size", L"3");
    MemIni.WriteBool(L"New", L"On", true);
    TStringList Written;
    MemIni.GetStrings(&Written);
    // The loose line without an equals sign survives the round trip, but the comment does not.
    // Each section ends with a blank line, and the new one comes last.
    EXPECT_EQ(Written.Text(),
              L"[Colors]\r\nFace=clRed\r\nloose line\r\nText=clBlack\r\n\r\n"
              L"[Other]\r\nsize=3\r\nFlag=7\r\nBad=x\r\n\r\n"
              L"[New]\r\nOn=1\r\n\r\n");
}

TEST(ColorText, IdentifiersOrDollarHexReadBack) {
    const struct {
        TColor Color;
        String Text;
    } Cases[] = {
        {clNone, L"clNone"},       {clDefault, L"clDefault"},   {clBtnFace, L"clBtnFace"},
        {clWhite, L"clWhite"},     {clTeal, L"clTeal"},         {clMenuBar, L"clMenuBar"},
        {0x0080FF, L"$000080FF"},  {int32_t(0xFF000030), L"$FF000030"}, {-1, L"$FFFFFFFF"},
    };
    // A colour without an identifier is written as a dollar sign and eight hex digits. Values with
    // the top bit set are negative numbers, so $FF000030 and $FFFFFFFF must read back by their
    // bits and not fail as too large.
    for (const auto& C : Cases) {
        EXPECT_EQ(ColorToString(C.Color), C.Text);
        EXPECT_EQ(StringToColor(C.Text), C.Color) << C.Text;
    }
    EXPECT_EQ(StringToColor(L"CLRED"), clRed);
    // Plain decimal is accepted on reading too. The low byte of a colour is red, so 255 is clRed.
    EXPECT_EQ(StringToColor(L"255"), clRed);
    EXPECT_THROW(StringToColor(L"Red"), EConvertError);
}

// The first colour that cannot be read ends the reading: after clRed, nocolour the valid clBlue is
// not taken either, and the remaining slots stay clNone. An unreadable kind only becomes 0 and the
// colours still follow. Anything after the fourth colour is ignored.
TEST(EntryText, ReadsWhatItCanAndKeepsTheRestReset) {
    const struct {
        String Text;
        TSkEntryValues Values;
    } Cases[] = {
        {L"", {}},
        {L"2, clRed", {2, {clRed, clNone, clNone, clNone}}},
        {L"3, clRed, nocolour, clBlue, clWhite", {3, {clRed, clNone, clNone, clNone}}},
        {L"4, bad, clRed", {4, {clNone, clNone, clNone, clNone}}},
        {L"kind, clRed", {0, {clRed, clNone, clNone, clNone}}},
        {L"1 $00FF8000 clBtnFace \"clNone\" clWhite clBlack", {1, {0xFF8000, clBtnFace, clNone, clWhite}}},
    };
    for (const auto& C : Cases) EXPECT_EQ(ReadEntryText(C.Text), C.Values) << C.Text;
}

// The kind is written as it stands, negative or not, and all four slots are written even when
// unset, so a colour's position in the text tells its slot.
TEST(EntryText, WritesKindAndColourTexts) {
    EXPECT_EQ(WriteEntryText({}), L"0, clNone, clNone, clNone, clNone");
    EXPECT_EQ(WriteEntryText({-7, {clBtnFace, 0x123456, clWhite, clDefault}}),
              L"-7, clBtnFace, $00123456, clWhite, clDefault");
}

TEST(SkinTextFuzz, SeedsAndKeptFindings) {
    // Runs every stored input through the same function the fuzz target uses, and a failure names
    // the input's path.
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_SKIN_TEXT_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            EXPECT_EQ(FuzzSkinText(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    // Without this a wrong or empty directory would let the test pass with nothing checked.
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_SKIN_TEXT_FUZZ_DIR;
}

}  // namespace
