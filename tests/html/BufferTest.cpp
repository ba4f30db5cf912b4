// The document buffer: code-page detection, positions, peeking and
// code-page switches.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "frame/SysUtils.h"
#include "html/input/BuffConv.h"
#include "html/input/PlatformText.h"
#include "tests/html/Documents.h"
#include "tests/support/AllocatedBytes.h"

namespace {

// Whether the buffer's code page is fixed: a later write changes nothing.
bool CodePageFixed(TBuffer& Buffer) {
    const int32_t Before = Buffer.CodePage();
    // The written page has to differ from the present one, or an open buffer would look fixed. An
    // open buffer keeps the page written here, so this check belongs after the others on the same
    // buffer.
    Buffer.SetCodePage(Before == 1252 ? 1251 : 1252);
    return Buffer.CodePage() == Before;
}

TEST(HtmlBuffer, DetectsTheCodePage) {
    // Code page 0 means that nothing was detected, and in these cases it goes with a page that can
    // still be changed. Samples containing a zero byte pass their length, because a std::string
    // made from a bare literal would end at the first zero.
    const struct {
        const char* Name;
        std::string Bytes;
        int32_t CodePage;
        bool Fixed;
        uint32_t BomLength;
        std::optional<TBuffChar> First;  // none where the system's ANSI code page decodes
    } Cases[] = {
        {"empty", "", 0, false, 0, TBuffChar(0)},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "A",
         65001, true, 3, u'A'},
        {"half a UTF-8 mark",
         "\xEF\xBB"
         "AB",
         0,
         false,
         0,
         {}},
        {"two bytes of a UTF-8 mark", "\xEF\xBB", 0, false, 0, {}},
        {"UTF-16LE mark",
         std::string("\xFF\xFE"
                     "A\0",
                     4),
         1200, true, 2, u'A'},
        {"UTF-16BE mark", std::string("\xFE\xFF\0A", 4), 1201, true, 2, u'A'},
        {"UTF-16LE shape", std::string("A\0B\0", 4), 1200, true, 0, u'A'},
        {"UTF-16BE shape", std::string("\0A", 2), 1201, true, 0, u'A'},
        {"ISO-2022-JP", "<p>\x1B$B$\"\x1B(B</p>", 50220, true, 0, u'<'},
        {"ISO-2022-JP of 1978, JIS roman", "ab\x1B$@$\"\x1B(Jc", 50220, true, 0, u'a'},
        {"a kanji escape without a way back", "ab\x1B$B$\"cd", 0, false, 0, {}},
        {"a zero byte before the escapes", std::string("ab\0\x1B$B$\"\x1B(B", 11), 0, false, 0, {}},
        {"ISO-2022-JP after a long start", std::string(100, 'a') + "\x1B$B$\"\x1B(Bz", 50220, true, 0, u'a'},
        {"escapes of other sets before the kanji", "\x1B(I\x1B$x\x1B$B$\"\x1B(Jz", 50220, true, 0, {}},
        {"a zero byte between the escapes", std::string("ab\x1B$B$\"\0\x1B(Bz", 11), 0, false, 0, {}},
        {"plain text", "<html>", 0, false, 0, u'<'},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Buffer = BufferOf(C.Bytes);
        EXPECT_EQ(Buffer->CodePage(), C.CodePage);
        EXPECT_EQ(Buffer->BomLength(), C.BomLength);
        EXPECT_EQ(Buffer->Size(), static_cast<int32_t>(C.Bytes.size()));
        // Reading starts behind the mark, yet the mark counts in Size and Position: the UTF-8
        // sample has 4 bytes and starts at 3.
        EXPECT_EQ(Buffer->Position(), static_cast<int32_t>(C.BomLength));
        if (C.First) {
            EXPECT_EQ(Buffer->NextChar(), *C.First);
        }
        // Last in the round, since it changes the code page of a buffer that is not fixed.
        EXPECT_EQ(CodePageFixed(*Buffer), C.Fixed);
    }
}

TEST(HtmlBuffer, PositionsCountBytesWithTheMark) {
    // The mark takes bytes 0 to 2, A is byte 3, the two-byte character 4 and 5, and B byte 6. So
    // Position is 4 after the first character and 6 after the second.
    auto Utf8 = BufferOf(
        "\xEF\xBB\xBF"
        "A\xC3\xA9"
        "B");
    EXPECT_EQ(Utf8->NextChar(), u'A');
    EXPECT_EQ(Utf8->Position(), 4);
    EXPECT_EQ(Utf8->NextChar(), 0xE9);
    EXPECT_EQ(Utf8->Position(), 6);
    EXPECT_EQ(Utf8->GetString(3, 7), L"A\u00E9B");
    EXPECT_EQ(Utf8->GetString(4, 6), L"\u00E9");
    // GetString reads its range without moving the reading position.
    EXPECT_EQ(Utf8->Position(), 6);

    auto Utf16 =
        BufferOf(std::string("\xFF\xFE"
                             "A\0B\0",
                             6));
    EXPECT_EQ(Utf16->GetString(2, 6), L"AB");
    EXPECT_EQ(Utf16->GetString(4, 6), L"B");

    // Positions count bytes here too: six 16-bit units make a Size of 12, and the range 0 to 6
    // holds three characters.
    TBuffer Text(L"abcdef", L"text", 1200);
    EXPECT_EQ(Text.GetString(0, 6), L"abc");
    EXPECT_EQ(Text.GetString(10, 10), L"");
    EXPECT_EQ(Text.Position(), 0);
    EXPECT_EQ(Text.Size(), 12);
}

TEST(HtmlBuffer, PositionsStayInsideTheDocument) {
    auto Buffer = BufferOf("abc");
    // Positions outside the data are clamped: -1 becomes 0, and 1000 becomes 3, the size.
    Buffer->SetPosition(-1);
    EXPECT_EQ(Buffer->Position(), 0);
    EXPECT_EQ(Buffer->NextChar(), u'a');
    Buffer->SetPosition(1000);
    EXPECT_EQ(Buffer->Position(), 3);
    // At the end NextChar gives 0 and the position stays, however often it is called.
    EXPECT_EQ(Buffer->NextChar(), 0);
    EXPECT_EQ(Buffer->Position(), 3);
}

TEST(HtmlBuffer, GetStringEndsAtTheEndOfTheData) {
    auto Buffer = BufferOf("A\xE2\x82");
    // Without this the bytes would be decoded by the system's ANSI code page, as detection settles
    // on nothing for this sample.
    Buffer->SetCodePage(65001);
    EXPECT_EQ(Buffer->GetString(0, 100), L"A\xFFFD");  // the cut sequence, then the end
}

// A stream larger than a buffer's 32-bit positions reach.
class THugeStream : public TStream {
public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    // 3 << 30 is 3221225472, above the 2147483647 that an int32_t can hold. The cast has to come
    // before the shift, which would otherwise overflow an int.
    int64_t Size() override { return int64_t(3) << 30; }
    void SetSize(int64_t) override {}
};

TEST(HtmlBuffer, RefusesAStreamBeyondItsPositions) {
    THugeStream Stream;
    EXPECT_THROW(TBuffer(&Stream, L"huge"), EReadError);
}

// Every character of Buffer, peeking before each through the buffer and
// through its converter: the peeks give what the read gives and move
// nothing.
std::u16string ReadPeeking(TBuffer& Buffer) {
    std::u16string Text;
    // One round more than there are bytes leaves room for the closing 0, and the bound ends the
    // loop even if a buffer never reports its end.
    for (int I = 0; I <= Buffer.Size(); ++I) {
        const int32_t Position = Buffer.Position();
        const TBuffChar Peeked = Buffer.PeekChar();
        EXPECT_EQ(Buffer.Position(), Position);
        // The buffer may hold characters it has decoded ahead, so its converter is asked
        // separately and must give the character at the same place.
        EXPECT_EQ(Buffer.Converter()->PeekChar(), Peeked) << "at byte " << Position;
        EXPECT_EQ(Buffer.Position(), Position);
        const TBuffChar Ch = Buffer.NextChar();
        EXPECT_EQ(Peeked, Ch) << "at byte " << Position;
        if (Ch == 0) break;
        Text += Ch;
    }
    return Text;
}

TEST(HtmlBuffer, PeekingLeavesPositionAndShiftState) {
    // A CodePage of 0 keeps what detection found. Characters beyond U+FFFF arrive as two
    // surrogates, so those samples also peek between the two halves of one character.
    const struct {
        const char* Name;
        std::string Bytes;
        int32_t CodePage;  // written after detection
        std::u16string Text;
    } Cases[] = {
        {"ISO-2022-JP", "a\x1B$B$\"$$\x1B(Bb", 0, u"a\u3042\u3044b"},
        {"ISO-2022-KR",
         "\x1B$)C\x0E\x30\x21\x0F"
         "a",
         50225, u"\uAC00a"},
        {"ISO-2022-CN",
         "\x1B$)A\x0E\x30\x21\x0F"
         "a",
         50227, u"\u554Aa"},
        {"UTF-7", "Hi +Jjo-!", 65000, u"Hi \u263A!"},
        {"UTF-7 pair", "+2D3eAA-!", 65000, u"\U0001F600!"},
        // Read ahead sixteen bytes at a time where it can, the digit after
        // the third byte included.
        {"GB 18030 pair",
         "\x95\x32\x82\x36"
         "0123456789abcdef",
         54936,
         u"\U00020000"
         "0123456789abcdef"},
        {"UTF-8", "\xC3\xA9t\xC3\xA9", 65001, u"\u00E9t\u00E9"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Buffer = BufferOf(C.Bytes);
        if (C.CodePage) Buffer->SetCodePage(C.CodePage);
        EXPECT_EQ(ReadPeeking(*Buffer), C.Text);
    }
}

TEST(HtmlBuffer, PeekingAllocatesNothing) {
    auto Buffer = BufferOf("a\x1B$B$\"\x1B(Bb");
    // Taken after the buffer is built, so that its own set-up is not counted.
    const size_t Before = AllocatedBytes();
    for (int I = 0; I < 100; ++I) Buffer->Converter()->PeekChar();
    EXPECT_EQ(AllocatedBytes() - Before, 0u);
}

TEST(HtmlBuffer, ReadingASliceLeavesTheShiftState) {
    auto Buffer = BufferOf("\x1B$B$\"$$\x1B(Bx");
    // The escape takes bytes 0 to 2 and the first character 3 and 4, so the position is now 5 with
    // the two-byte set in force.
    EXPECT_EQ(Buffer->NextChar(), 0x3042);
    // Starts again at byte 0, in the unshifted state, and runs past the escape back to ASCII. Were
    // that state left behind, the next two bytes would read as two dollar signs.
    EXPECT_EQ(Buffer->GetString(0, Buffer->Size()), L"\u3042\u3044x");
    // AsString goes from the current position in the current shift state, so the first character
    // is missing. It leaves both as they were, as the next read shows.
    EXPECT_EQ(Buffer->Converter()->AsString(), L"\u3044x");
    EXPECT_EQ(Buffer->NextChar(), 0x3044);
}

TEST(HtmlBuffer, ACharsetSwitchDecodesFromTheSameByte) {
    auto Buffer = BufferOf("<meta charset=utf-8>\xC3\xA9!");
    // Stops just behind the tag, at byte 20, the place from which the new code page has to decode.
    while (Buffer->NextChar() != u'>') {
    }
    const int32_t Position = Buffer->Position();
    Buffer->SetCodePage(CodePageOfCharsetName(L"UTF-8"));
    EXPECT_EQ(Buffer->CodePage(), 65001);
    EXPECT_EQ(Buffer->Position(), Position);
    EXPECT_EQ(Buffer->NextChar(), 0xE9);
    EXPECT_EQ(Buffer->NextChar(), u'!');
    EXPECT_EQ(Buffer->GetString(Position, Buffer->Size()), L"\u00E9!");
}

TEST(HtmlBuffer, ADetectedCodePageStays) {
    auto Buffer = BufferOf("\xEF\xBB\xBF\xC3\xA9");
    // The mark has fixed UTF-8, so this write is ignored; under 1252 the next character would be
    // 0xC3.
    Buffer->SetCodePage(1252);
    EXPECT_EQ(Buffer->CodePage(), 65001);
    EXPECT_EQ(Buffer->NextChar(), 0xE9);
}

TEST(HtmlBuffer, TheSameCodePageKeepsTheConverterAndItsState) {
    auto Buffer = BufferOf("x\x1B$)C\x0E\x30\x21\x30\x22");
    Buffer->SetCodePage(50225);
    EXPECT_EQ(Buffer->NextChar(), u'x');
    EXPECT_EQ(Buffer->NextChar(), 0xAC00);
    const TBuffConverter* Converter = Buffer->Converter();
    // Setting the same page must not build a new converter. A new one would start unshifted and
    // read the next byte, 0x30, as the digit 0 instead of the first half of a Korean character.
    Buffer->SetCodePage(50225);
    EXPECT_EQ(Buffer->Converter(), Converter);
    EXPECT_EQ(Buffer->NextChar(), 0xAC01);
}

TEST(HtmlBuffer, ASwitchKeepsTheShiftStateWithinItsConverterClass) {
    auto Buffer = BufferOf("x\x1B$B$\"$$$&x\x1B$)C\x0E\x30\x21");
    Buffer->SetCodePage(50220);
    EXPECT_EQ(Buffer->NextChar(), u'x');
    EXPECT_EQ(Buffer->NextChar(), 0x3042);
    // 50220 and 50221 share a converter class, so the two-byte state survives the switch and the
    // next pair still gives one character.
    Buffer->SetCodePage(50221);
    EXPECT_EQ(Buffer->NextChar(), 0x3044);
    // 50225 belongs to another class, which starts unshifted: the next pair, two-byte kana a
    // moment ago, now reads as the ASCII characters '$' and '&'.
    Buffer->SetCodePage(50225);
    EXPECT_EQ(Buffer->NextChar(), u'$');
    EXPECT_EQ(Buffer->NextChar(), u'&');
    EXPECT_EQ(Buffer->NextChar(), u'x');
    EXPECT_EQ(Buffer->NextChar(), 0xAC00);
    Buffer->SetCodePage(50220);
    // The last two bytes formed a Korean character under 50225. Read as a slice after the switch
    // back, they are plain ASCII.
    EXPECT_EQ(Buffer->GetString(Buffer->Position() - 2, Buffer->Size()), L"0!");
}

// The characters of a reading and the position after each.
struct TReading {
    // Positions[I] is the position after Chars[I], so the two grow together and always have the
    // same length.
    std::u16string Chars;
    std::vector<int32_t> Positions;
};

// Reads Buffer to the end of its data, the way the parser does.
TReading ReadThroughBuffer(TBuffer& Buffer) {
    TReading Result;
    for (int32_t Before = Buffer.Position();; Before = Buffer.Position()) {
        Result.Chars += Buffer.NextChar();
        Result.Positions.push_back(Buffer.Position());
        // A position that no longer moves marks the end, whatever character comes back. That last
        // read is recorded as well, so two readings are also compared in what they give at the
        // end.
        if (Buffer.Position() <= Before) return Result;
    }
}

// Reads Buffer to the end of its data one character at a time from its
// converter, as the buffer reads it (a zero byte as U+FFFD), so that nothing
// is decoded ahead.
TReading ReadThroughConverter(TBuffer& Buffer) {
    TReading Result;
    for (int32_t Before = Buffer.Position();; Before = Buffer.Position()) {
        // Going to the converter for each character passes by the buffer's own reading ahead,
        // which makes this the yardstick for ReadThroughBuffer.
        Result.Chars += Buffer.Converter()->NextDataChar();
        Result.Positions.push_back(Buffer.Position());
        if (Buffer.Position() <= Before) return Result;
    }
}

// The index of the first character in which two readings differ, in the
// character or the position after it; -1 where they are the same.
ptrdiff_t FirstDifference(const TReading& A, const TReading& B) {
    // Running to the longer length makes a reading that stops early count as different: 5
    // characters against 7, alike so far, give 5. The bounds are tested before the characters, so
    // neither reading is indexed past its end.
    for (size_t I = 0; I < std::max(A.Chars.size(), B.Chars.size()); ++I)
        if (I >= A.Chars.size() || I >= B.Chars.size() || A.Chars[I] != B.Chars[I] || A.Positions[I] != B.Positions[I])
            return static_cast<ptrdiff_t>(I);
    return -1;
}

// Printable ASCII in runs shorter and longer than sixteen between bytes of
// any value, zero bytes among them; at the end half a UTF-8 sequence.
std::string MixedBytes() {
    // The fixed seed gives the same bytes on every run, so a difference reported at some index can
    // be found again.
    std::mt19937 Random(90);
    std::string Bytes;
    while (Bytes.size() < 3000) {
        // 0x20 plus 0 to 0x5E covers 0x20 to 0x7E. Runs are 0 to 39 long, so both sides of the
        // sixteen are met.
        for (auto Run = Random() % 40; Run > 0; --Run) Bytes += static_cast<char>(0x20 + Random() % 0x5F);
        for (auto Run = Random() % 6; Run > 0; --Run) Bytes += static_cast<char>(Random() % 256);
    }
    return Bytes + "\xE2\x82";
}

// The platform's conversion replaced by a rule of its own, the same for
// both readings: one call per byte for every code page the platform
// decodes is too slow under Wine, and the test is about the readings.
class TRuleText : public IPlatformText {
public:
    // Installing the object hands back the one in force before, which is kept for the calls passed
    // on and put back by the destructor.
    TRuleText() : FSaved(SetPlatformText(this)) {}
    ~TRuleText() override { SetPlatformText(FSaved); }

    bool DecodeByte(int32_t CodePage, Byte B, char16_t& Ch) override {
        // The page enters the result so that pages decode differently: 1252 % 7 is 6, so byte 0x42
        // gives 0x642. Byte values divisible by 5 report failure, which takes both readings
        // through that case too.
        Ch = static_cast<char16_t>(0x100 * (CodePage % 7) + B);
        return B % 5 != 0;
    }
    int32_t CompareNames(const String& A, const String& B) override { return FSaved->CompareNames(A, B); }
    String LowerName(const String& S) override { return FSaved->LowerName(S); }

private:
    IPlatformText* FSaved;
};

TEST(HtmlBuffer, ReadingAheadGivesWhatTheConverterGives) {
    // Declared first, so it is destroyed last: every buffer of the test lives and dies under the
    // replaced conversion.
    const TRuleText Rule;
    // Two letters and a zero byte: the detection leaves the code page open.
    const std::string Unfixed("ab\0", 3);
    const std::string Bytes = MixedBytes();
    String Units;
    // Two bytes make one unit, low byte first: 0x41 and 0xE2 give 0xE241. The casts to Byte keep a
    // negative char from filling the upper bits, and an odd last byte is dropped.
    for (size_t I = 0; I + 1 < Bytes.size(); I += 2)
        Units += static_cast<Char>(static_cast<Byte>(Bytes[I]) | static_cast<Byte>(Bytes[I + 1]) << 8);
    TBuffConvInfoList* List = CodePageList();
    for (int32_t I = 0; I < List->Count(); ++I) {
        const int32_t CodePage = List->GetItem(I).FCodePage;
        SCOPED_TRACE(testing::Message() << "code page " << CodePage);
        // Each reading uses up its buffer's position and shift state, so the two need separate
        // buffers over the same bytes.
        auto Ahead = BufferOf(Unfixed + Bytes);
        auto OneByOne = BufferOf(Unfixed + Bytes);
        for (TBuffer* Buffer : {Ahead.get(), OneByOne.get()}) {
            Buffer->SetCodePage(CodePage);
            // Skips the three opening bytes, which are only there to keep detection from fixing a
            // code page.
            Buffer->SetPosition(static_cast<int32_t>(Unfixed.size()));
        }
        EXPECT_EQ(FirstDifference(ReadThroughBuffer(*Ahead), ReadThroughConverter(*OneByOne)), -1) << "over bytes";
        TBuffer UnitsAhead(Units, L"", CodePage);
        TBuffer UnitsOneByOne(Units, L"", CodePage);
        EXPECT_EQ(FirstDifference(ReadThroughBuffer(UnitsAhead), ReadThroughConverter(UnitsOneByOne)), -1)
            << "over 16-bit units";
    }
}

TEST(HtmlBuffer, CharactersReadAheadStayBehindThePosition) {
    // 300 characters of one, two and three bytes: more than are read ahead.
    std::string Bytes;
    std::u16string Text;
    for (int I = 0; I < 100; ++I) {
        Bytes += "a\xC3\xA9\xE4\xB8\x80";
        Text += u"a\u00E9\u4E00";
    }
    auto Buffer = BufferOf(Bytes);
    Buffer->SetCodePage(65001);
    for (int I = 0; I < 4; ++I) EXPECT_EQ(Buffer->NextChar(), Text[I]);
    // Four characters of 1, 2, 3 and 1 bytes end at 7. The position must tell what was handed out,
    // not how far decoding has run ahead.
    EXPECT_EQ(Buffer->Position(), 7);
    EXPECT_EQ(Buffer->PeekChar(), Text[4]);
    EXPECT_EQ(Buffer->GetString(1, 6), L"\u00E9\u4E00");
    EXPECT_EQ(Buffer->Position(), 7);
    // The converter has to resume at byte 7, the position reported, and not where the read-ahead
    // stopped. The buffer then goes on from byte 9, so what it held ahead must not be served
    // again.
    EXPECT_EQ(Buffer->Converter()->NextChar(), Text[4]);
    EXPECT_EQ(Buffer->Position(), 9);
    EXPECT_EQ(Buffer->NextChar(), Text[5]);
    Buffer->SetPosition(1);
    EXPECT_EQ(Buffer->NextChar(), Text[1]);
    // Characters already decoded as UTF-8 have to be dropped here: the byte at position 3 is 0xE4,
    // which 1252 gives as a character of its own.
    Buffer->SetCodePage(1252);
    EXPECT_EQ(Buffer->Position(), 3);
    EXPECT_EQ(Buffer->NextChar(), 0xE4);
    // With one byte per character, the rest after byte 4 has as many characters as bytes.
    EXPECT_EQ(Buffer->Converter()->AsString().size(), Bytes.size() - 4);
}

TEST(HtmlBuffer, AssignCopiesTheDocumentFromItsStart) {
    auto Source = BufferOf(
        "\xEF\xBB\xBF"
        "AB");
    EXPECT_EQ(Source->NextChar(), u'A');
    TBuffer Copy(L"old", L"", 1200);
    // Replaces name, code page and data. Source has already read on to byte 4, but the copy starts
    // behind the mark at 3.
    Copy.Assign(*Source);
    EXPECT_EQ(Copy.Name(), L"test");
    EXPECT_EQ(Copy.CodePage(), 65001);
    EXPECT_EQ(Copy.BomLength(), 3u);
    EXPECT_EQ(Copy.Position(), 3);
    EXPECT_EQ(Copy.NextChar(), u'A');
    EXPECT_TRUE(CodePageFixed(Copy));

    TMemoryStream Stream;
    // Writes the whole document, mark included, although Copy has been read up to byte 4.
    Copy.AssignTo(&Stream);
    // An ASSERT, because the comparison below takes five bytes from the stream's memory.
    ASSERT_EQ(Stream.Size(), 5);
    EXPECT_EQ(std::string(static_cast<const char*>(Stream.Memory()), 5),
              "\xEF\xBB\xBF"
              "AB");
}

}  // namespace
