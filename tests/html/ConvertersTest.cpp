// The converters, one table of byte sequences and the characters they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>

#include "html/input/BuffConv.h"
#include "html/input/PlatformText.h"
#include "tests/html/Documents.h"

namespace {

struct TVector {
    int32_t CodePage;
    std::string Bytes;
    std::u16string Text;
};

using U16 = std::u16string;

const TVector Vectors[] = {
    // Tables of the single-byte code pages, with their own differences.
    {1252, "\x80\x81\xE9", U16{0x20AC, 0xFFFD, 0xE9}},
    {437,
     "\x80"
     "A",
     U16{0xC7, 'A'}},
    {28603, "\xFD", U16{0x017C}},
    {10000, "\xBD\xDB\xF0", U16{0x2126, 0xA4, 0xFFFF}},
    {869, "\x80\x86", U16{0xFFFF, 0x0386}},
    {874, "\x81\xDB\xFF", U16{0x81, 0xF8C1, 0xF8C8}},
    {857, "\xD5", U16{0xF8BB}},
    {864, "\x9B\xFF", U16{0x9B, 0xF8C0}},
    {1255, "\xCA\xE0", U16{0xFFFD, 0x05D0}},
    {10004, "\xC0\xA0", U16{0x066D, 0xFFFD}},
    {10006, "\xFF", U16{0xFFFF}},
    {10007, "\xA2\xB6\xFF", U16{0xA2, 0x2202, 0xA4}},
    {10017, "\xA2\xFF", U16{0x0490, 0xA4}},
    {10010, "\xAF\xF0", U16{0x015E, 0xFFFD}},
    {10082, "\xD8", U16{0xFFFD}},
    {28593, "\xA5\xA1", U16{0xFFFF, 0x0126}},
    {28600, "\xBD", U16{0x2014}},
    {708, "\x80\x81\xFF", U16{0x2502, 0x2524, 0xA0}},
    {10005, "\x80\x81\xFF", U16{0xC4, 0xFB1F, 0xFFFD}},
    {10021, "\x80\x81\xFF", U16{0xAB, 0xBB, 0xFFFD}},
    {29001,
     "\x01\x08\x1F"
     "A\x80\x98\xFF",
     U16{0x0386, 0x25D8, 0x25BC, 'A', 0xC7, 0x0391, 0xF8FF}},
    // The decoder routines.
    {858, "\xD5\x80", U16{0x20AC, 0xC7}},
    {922, "\xAF\xD0\xE9", U16{0x203E, 0x0160, 0xE9}},
    {28595, "\xB0\xF0\xFD", U16{0x0410, 0x2116, 0xA7}},
    {28596, "\xC7\xA1", U16{0x0627, 0xFFFD}},
    {28597, "\xA3\xC1\xD2", U16{0xA3, 0x0391, 0xFFFF}},
    {28598, "\xE0\xA1", U16{0x05D0, 0xFFFD}},
    {28599, "\xD0\xFD", U16{0x011E, 0x0131}},
    {28601, "\xA1\xDB", U16{0x0E01, 0xFFFD}},
    {28605, "\xA6\xA4", U16{0x0160, 0x20AC}},
    // UTF-8: an ill-formed sequence gives one U+FFFD for its maximal
    // subpart, and decoding goes on at the unit that broke it; a code point
    // beyond U+FFFF gives its surrogate pair.
    {65001, "\xC3\xA9\xE2\x82\xAC", U16{0xE9, 0x20AC}},
    {65001, "\xDF\xBF", U16{0x07FF}},  // the last two-byte lead
    {65001,
     "\xF0\x9F\x98\x80"
     "A",
     U16{0xD83D, 0xDE00, 'A'}},
    {65001,
     "\xC3"
     "A",
     U16{0xFFFD, 'A'}},
    {65001,
     "\xE2\x82"
     "A",
     U16{0xFFFD, 'A'}},
    {65001, "\xFC\x84\x80\x80\x80\x80", U16{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {65001, "\x80\xFE", U16{0xFFFD, 0xFFFD}},
    {65001, "\xC0\xAF\xC1\xBF", U16{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {65001, "\xED\xA0\x80", U16{0xFFFD, 0xFFFD, 0xFFFD}},
    {65001, "\xED\x9F\xBF\xEE\x80\x80", U16{0xD7FF, 0xE000}},
    // UTF-7.
    {65000, "Hi Mom -+Jjo--!", u"Hi Mom -\u263A-!"},
    {65000, "+-~", U16{'+', 0xFFFD}},
    {65000, "+AGEAYgBj-d", u"abcd"},
    {65000, "+AGE.", u"a."},
    {65000, "+AG.x", U16{0xFFFD, 'x'}},
    // UTF-7 surrogates: a pair (or two) is kept; any other surrogate
    // gives U+FFFD, and what follows it is read on its own.
    {65000, "+2D3eAA-", U16{0xD83D, 0xDE00}},
    {65000, "A+2D3eANg93gE-B", U16{'A', 0xD83D, 0xDE00, 0xD83D, 0xDE01, 'B'}},
    {65000, "+2D0AYQ-", U16{0xFFFD, 'a'}},
    {65000, "+2D3YPd4A-", U16{0xFFFD, 0xD83D, 0xDE00}},
    {65000, "+3gA-x", U16{0xFFFD, 'x'}},
    {65000, "+2D0-x", U16{0xFFFD, 'x'}},
    {65000, "+2D0", U16{0xFFFD}},
    // Shift-JIS: a failed sequence gives its lead byte.
    {932, "\x82\xA0\xB1\xF0\x40", U16{0x3042, 0xFF71, 0xE000}},
    {932,
     "\x81\x20"
     "A",
     U16{0x81, 'A'}},
    {932, "\x81\x5F\x5C\x7E", U16{0xFF3C, '\\', '~'}},
    {932, "\x87\x40\xED\x40\xFA\x40", U16{0x2460, 0x7E8A, 0x2170}},
    {932, "\x85\x40", U16{0x85}},
    // GBK.
    {936, "\x80\xB0\xA1\x81\x40", U16{0x20AC, 0x554A, 0x4E02}},
    {936, "\xA1\x40\xAA\xA1\xF8\xA1", U16{0xE4C6, 0xE000, 0xE234}},
    {936, "\xA1\xA4\xA1\xAA\xA2\xA1", U16{0xB7, 0x2014, 0x2170}},
    {936, "\xA6\xE0\xA8\xBB\xA8\x40", U16{0xFE35, 0x0251, 0x02CA}},
    // Unified Hangul Code.
    {949, "\xB0\xA1\x81\x41", U16{0xAC00, 0xAC02}},
    {949, "\xC6\x41\xA2\xE8\x81\x40", U16{0xFFFD, 0xFFFD, 0xFFFD}},
    {949, "\xA1\x41\xFE\xA1", U16{0xC8A5, 0xE000}},
    // Big5 with code page 950's extensions.
    {950, "\xA4\x40\xA3\xE1\xF9\xF9\xC8\xA1", U16{0x4E00, 0x20AC, 0x2550, 0xFFFD}},
    {950,
     "\xA1\x40\x80"
     "A",
     U16{0x3000, 0xFFFD, 'A'}},
    // EUC.
    {51932, "\xA4\xA2\xA8\xA1\xF4\xA1", U16{0x3042, 0x2500, 0x582F}},
    {51932, "\x8E\xB1\x8F\xB0\xA1\xF5\xA1", U16{0xFF71, 0x4E02, 0xE000}},
    // One JIS X 0208 table, code page 932's, for Shift-JIS, EUC-JP and ISO-2022-JP.
    {932, "\x81\x60\x81\x7C", U16{0xFF5E, 0xFF0D}},
    {51932, "\xA1\xC1\xA1\xDD", U16{0xFF5E, 0xFF0D}},
    {50220, "\x1B$B!A!]", U16{0xFF5E, 0xFF0D}},
    {51936,
     "\xB0\xA1\x81"
     "A",
     U16{0x554A, 0xFFFD, 'A'}},
    {51949, "\xB0\xA1", U16{0xAC00}},
    // GB 18030.
    {54936, "\x81\x30\x81\x30\x84\x31\xA4\x39", U16{0x80, 0xFFFF}},
    {54936, "\xA2\xE3\xA2\xF1\x81\x40", U16{0x20AC, 0x2160, 0x4E02}},
    {54936, "\xB0\xA1\xF7\xFE", U16{0x554A, 0x9F44}},
    // GB 18030 beyond U+FFFF: surrogate pairs, up to U+10FFFF; a digit
    // after a pair or after a two-byte character is a digit.
    {54936, "\x90\x30\x81\x30\xE3\x32\x9A\x35", U16{0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
    {54936,
     "\x95\x32\x82\x36"
     "5\xB0\xA1"
     "5",
     U16{0xD840, 0xDC00, '5', 0x554A, '5'}},
    {54936,
     "\xE3\x32\x9A\x36"
     "A",
     U16{0xFFFD, '6', 'A'}},
    {54936,
     "\x90\x30\x81"
     "A",
     U16{0xFFFD, 'A'}},
    // A failed third or fourth byte ends the sequence and is read again.
    {54936,
     "\x81\x30\x20"
     "A",
     U16{0xFFFD, ' ', 'A'}},
    {54936,
     "\x81\x30\x81\x20"
     "A\x90\x30\x20\xB0\xA1",
     U16{0xFFFD, ' ', 'A', 0xFFFD, ' ', 0x554A}},
    // ISO-2022: escapes and shifts.
    {50220, "\x1B\x24\x42\x24\x22\x1B\x28\x42\x41", U16{0x3042, 'A'}},
    {50220, "\x1B\x28\x4A\x5C\x41", U16{0xA5, 'A'}},
    {50220, "\x1B\x24\x42\x24\x22\x0D\x0A\x24\x22", U16{0x3042, 0xFFFD, 0x3042}},
    {50220,
     "\x1B\x25"
     "A",
     U16{0x1B, '%', 'A'}},
    {50225,
     "\x1B\x24\x29\x43\x0E\x30\x21\x0F"
     "A",
     U16{0xAC00, 'A'}},
    {50225, "\x1B\x24\x29\x43\x0A\x0E", U16{0x0A, 0x0E}},
    {50227, "\x1B\x24\x29\x41\x0E\x30\x21", U16{0x554A}},
    {50227,
     "\x1B\x4E"
     "A",
     U16{0x1B, 'A'}},
    {50227, "\x1B\x24\x29\x47\x0E\x44\x21", U16{0x4E00}},
    {50227, "\x1B\x24\x2A\x48\x1B\x4E\x21\x21", U16{0x4E42}},
};

TEST(HtmlConverters, DecodeTheVectors) {
    for (const TVector& V : Vectors) {
        SCOPED_TRACE(testing::Message() << "code page " << V.CodePage << ", bytes " << testing::PrintToString(V.Bytes));
        EXPECT_EQ(Decode(V.CodePage, V.Bytes), V.Text);
    }
}

TEST(HtmlConverters, Utf8CutOffAtTheEndGivesOneReplacement) {
    auto Buffer = BufferOf("A\xE2\x82");
    Buffer->SetCodePage(65001);
    EXPECT_EQ(Buffer->NextChar(), u'A');
    EXPECT_EQ(Buffer->NextChar(), 0xFFFD);
    for (int I = 0; I < 2; ++I) {
        EXPECT_EQ(Buffer->NextChar(), 0);
        EXPECT_EQ(Buffer->Position(), 3);
    }
}

TEST(HtmlConverters, TableCodePagesPassWideUnitsUnchanged) {
    TBuffer Buffer(String(L"\x0410") + L"\x80" + L"\x00C9", L"", 1252);
    EXPECT_EQ(Buffer.NextChar(), 0x0410);
    EXPECT_EQ(Buffer.NextChar(), 0x20AC);
    EXPECT_EQ(Buffer.NextChar(), 0xC9);
}

// The platform's answers replaced by a table of (code page, byte).
class TTableText : public IPlatformText {
public:
    bool DecodeByte(int32_t CodePage, Byte B, char16_t& Ch) override {
        Asked.push_back({CodePage, B});
        const auto Found = Table.find({CodePage, B});
        if (Found == Table.end()) return false;
        Ch = Found->second;
        return true;
    }
    int32_t CompareNames(const String& A, const String& B) override { return SystemPlatformText().CompareNames(A, B); }
    String LowerName(const String& S) override { return SystemPlatformText().LowerName(S); }

    std::map<std::pair<int32_t, Byte>, char16_t> Table;
    std::vector<std::pair<int32_t, Byte>> Asked;
};

class HtmlSystemCodePages : public testing::Test {
protected:
    void SetUp() override { Saved = SetPlatformText(&Text); }
    void TearDown() override { SetPlatformText(Saved); }

    TTableText Text;
    IPlatformText* Saved = nullptr;
};

TEST_F(HtmlSystemCodePages, EveryByteButZeroGoesToThePlatform) {
    Text.Table = {{{37, 0xC1}, u'A'}, {{37, 0x41}, 0x00A0}};
    EXPECT_EQ(Decode(37, "\xC1\x41\x42"), U16({'A', 0xA0, 0xFFFD}));
    EXPECT_EQ(Text.Asked, (std::vector<std::pair<int32_t, Byte>>{{37, 0xC1}, {37, 0x41}, {37, 0x42}}));
    Text.Asked.clear();
    EXPECT_EQ(Decode(37, std::string(1, '\0')), U16());
    EXPECT_TRUE(Text.Asked.empty());
}

TEST_F(HtmlSystemCodePages, EachByteGoesToThePlatformOnce) {
    Text.Table = {{{37, 0xC1}, u'A'}};
    EXPECT_EQ(Decode(37, "\xC1\x42\xC1\x42\xC1"), U16({'A', 0xFFFD, 'A', 0xFFFD, 'A'}));
    EXPECT_EQ(Text.Asked, (std::vector<std::pair<int32_t, Byte>>{{37, 0xC1}, {37, 0x42}}));
    // Read through a buffer, the bytes decoded ahead and those read one by
    // one share the answers; another code page asks again.
    Text.Asked.clear();
    Text.Table[{38, 0xC1}] = u'B';
    auto Buffer = BufferOf(std::string(600, '\xC1'));
    Buffer->SetCodePage(37);
    for (int32_t I = 0; I < 300; ++I) ASSERT_EQ(Buffer->NextChar(), u'A') << I;
    Buffer->SetCodePage(38);
    for (int32_t I = 300; I < 600; ++I) ASSERT_EQ(Buffer->NextChar(), u'B') << I;
    EXPECT_EQ(Text.Asked, (std::vector<std::pair<int32_t, Byte>>{{37, 0xC1}, {38, 0xC1}}));
}

// Bytes read ahead, new ones among those met before at every place of the
// sixteen read at once: each byte is asked once, in the order the bytes
// come, and keeps its answer, also the one answered with U+FFFF.
TEST_F(HtmlSystemCodePages, BytesAreAskedOnceInTheirOrderWhereverTheyFall) {
    for (Byte B = 'A'; B <= 'Z'; ++B) Text.Table[{37, B}] = static_cast<char16_t>(0x100 + B);
    Text.Table[{37, 0xFF}] = 0xFFFF;
    const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0\xFF";
    std::mt19937 Random(5);
    std::string Bytes;
    // A letter more every twenty bytes, so that the first of each falls anywhere.
    for (size_t I = 0; I < 2000; ++I) Bytes += Alphabet[Random() % std::min(Alphabet.size(), 1 + I / 20)];
    std::u16string Expected;
    std::vector<std::pair<int32_t, Byte>> FirstMet;
    for (const char C : Bytes) {
        const auto B = static_cast<Byte>(C);
        const auto Found = Text.Table.find({37, B});
        Expected += Found == Text.Table.end() ? u'\xFFFD' : Found->second;
        if (std::find(FirstMet.begin(), FirstMet.end(), std::pair<int32_t, Byte>{37, B}) == FirstMet.end())
            FirstMet.push_back({37, B});
    }
    auto Buffer = BufferOf(Bytes);
    Buffer->SetCodePage(37);
    std::u16string Read;
    for (size_t I = 0; I < Bytes.size(); ++I) Read += Buffer->NextChar();
    EXPECT_EQ(Read, Expected);
    EXPECT_EQ(Text.Asked, FirstMet);
}

TEST_F(HtmlSystemCodePages, AnUnlistedCodePageIsDecodedByThePlatform) {
    Text.Table = {{{12345, 'x'}, u'y'}};
    auto Buffer = BufferOf("x");
    Buffer->SetCodePage(12345);
    EXPECT_EQ(Buffer->CodePage(), 12345);
    EXPECT_EQ(Buffer->NextChar(), u'y');
}

TEST(HtmlSystemCodePage, ThePlatformConvertsOneByte) {
    char16_t Ch = 0;
    ASSERT_TRUE(SystemPlatformText().DecodeByte(0, 'A', Ch));
    EXPECT_EQ(Ch, u'A');
    if (!SystemPlatformText().DecodeByte(37, 0xC1, Ch)) GTEST_SKIP() << "MultiByteToWideChar has no code page 37";
    EXPECT_EQ(Ch, u'A');
    EXPECT_EQ(Decode(37, "\xC1\xC2"), u"AB");
}

}  // namespace
