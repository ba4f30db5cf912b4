// Turns a value tree into JSON text, compact or indented by two spaces a
// level with CR LF line breaks.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "frame/SysUtils.h"

class IJSONAncestor;

// The library's number format: a full stop and nothing else.
extern const TFormatSettings JSONFormatSettings;

// Collects the text that the values write into it (their AsJSONString) and
// keeps the indentation. Strings, booleans, null, floats and dates are never
// indented; integers always carry the current indentation.
//
// The text is kept as bytes, one sequence for each Char in the bit patterns
// of UTF-8 (one byte for ASCII, which most JSON text is): a quarter or half
// of the memory of Chars to write and grow, and ToString gives every Char
// back as it was, lone surrogates and all.
class TJSONWriter : public TObject {
public:
    TJSONWriter(bool useIdent, bool useUniversalTime) : FIdent(useIdent), FUniversalTime(useUniversalTime) {}

    bool Ident() const { return FIdent; }
    bool UniversalTime() const { return FUniversalTime; }  // dates in universal time

    // Into and out of a container. The outermost one's end forgets the
    // member names written in it (see AppendQuoted).
    void Inc() { FIdentOffset += 2; }
    void Dec() {
        FIdentOffset -= 2;
        if (!FIdentOffset) ++FNameRound;
    }
    // Indented: the indentation, Value, and a line break when CRLF. Compact:
    // Value alone.
    TJSONWriter& Append(std::wstring_view Value, bool CRLF = false) {
        if (FIdent) Indent();
        Put(Value);
        if (FIdent && CRLF) PutASCII(CRLFText);
        return *this;
    }
    // Value and a line break when CRLF, never indented.
    TJSONWriter& AppendVal(std::wstring_view Value, bool CRLF = false) {
        Put(Value);
        if (CRLF) PutASCII(CRLFText);
        return *this;
    }
    // ASCII text, as AppendVal.
    TJSONWriter& AppendASCII(std::string_view Value) {
        PutASCII(Value);
        return *this;
    }
    // ASCII text of at most Most bytes, as AppendASCII, made by Write in the
    // writer's room: Write(Out) puts it from Out on and gives where it ends.
    template <class TWrite>
    TJSONWriter& AppendASCIIWith(size_t Most, TWrite Write) {
        FLength = static_cast<size_t>(Write(Room(Most)) - FData.data());
        return *this;
    }
    // The decimal digits through Append, so indented in indented mode.
    TJSONWriter& AppendVal(int64_t Value, bool CRLF = false);
    // A float's text as FloatToStrExact gives it with JSONFormatSettings.
    TJSONWriter& AppendFloat(double Value);
    // Value escaped between double quotes, through AppendVal; as a member
    // name (Name) through Append and followed by a colon. Within the
    // outermost container a name's bytes are kept by the address of its
    // units, which stand for the same text until that container is
    // written: the members of a tree share the String of a name, and its
    // bytes are copied again at once.
    TJSONWriter& AppendQuoted(std::wstring_view Value, bool Name = false);
    // The bytes of text written so far.
    size_t Length() const { return FLength; }
    // Room for about Count bytes more, made at once rather than by doubling
    // a step at a time.
    void Expect(size_t Count) {
        if (FData.capacity() - FLength < Count) FData.reserve(FLength + Count);
    }
    String ToString() const;
    // The text in UTF-8, as UTF8Encode makes it of ToString; taken from the
    // writer where it is ASCII.
    UTF8String ToUTF8() &&;

    // The text between the quotes of a JSON string.
    static String EscapeString(const String& Value);

private:
    static constexpr std::string_view CRLFText = "\r\n";

    // The text is FData's first FLength bytes; the rest is room, made a
    // step at a time so that it is still in the cache when written.
    static constexpr size_t RoomStep = 4096;

    // Where Count more bytes go.
    char* Room(size_t Count) {
        if (FData.size() - FLength < Count) [[unlikely]]
            MakeRoom(Count);
        return FData.data() + FLength;
    }
    [[gnu::noinline]] void MakeRoom(size_t Count) { FData.resize(FLength + std::max(Count, RoomStep)); }
    // Inline always, as WriteContainer: the punctuation of every value goes
    // through it, and the limits the compiler sets to the growth of a large
    // unit (these sources are compiled in a batch) left it a call.
    [[gnu::always_inline]] void PutASCII(std::string_view Text) {
        FLength = static_cast<size_t>(CopyShort(Text, Room(Text.size())) - FData.data());
    }
    // Text from Out on, a byte at a time: most texts put here are a few
    // bytes, for which a call to copy memory costs more. Where it ends.
    static char* CopyShort(std::string_view Text, char* Out) {
        for (const char Byte : Text) *Out++ = Byte;
        return Out;
    }
    // Text as it stands.
    void Put(std::wstring_view Text);
    // A Char beyond ASCII from Out on; where it ends.
    char* PutWide(char* Out, uint32_t C);
    void Indent();
    // Value, at most MostQuotedPlain Chars, between double quotes where a
    // JSON string holds each Char as it stands, as most short string values
    // do: a byte for each, without the set-up of PutEscaped. Whether it
    // was; else nothing is written.
    static constexpr size_t MostQuotedPlain = 8;
    bool PutQuotedPlain(std::wstring_view Value);
    // Value escaped, between Before and After (ASCII both).
    void PutEscaped(std::wstring_view Value, std::string_view Before = {}, std::string_view After = {});

    // A name's bytes, quotes and colon included, as written in one round
    // (an outermost container).
    struct TNameBytes {
        static constexpr size_t Most = 24;
        const Char* Name;  // the units' address
        uint32_t Round;
        uint32_t Length;
        char Bytes[Most];
    };
    // The names kept, by the address of their units: made once a write
    // has written FirstNames names, so that a short one makes none.
    static constexpr size_t NameSlots = 64, FirstNames = 64;
    // A name from the names kept, or written and kept.
    void PutName(std::wstring_view Name);

    std::unique_ptr<std::array<TNameBytes, NameSlots>> FNames;
    size_t FNamesWritten = 0;
    uint32_t FNameRound = 1;  // a slot of an earlier round is stale; a new one is of round 0

    UTF8String FData;
    size_t FLength = 0;
    bool FWide = false;     // whether a Char beyond ASCII is written
    bool FNotUTF8 = false;  // whether a Char that is no code point is: a surrogate, or beyond U+10FFFF
    bool FIdent;
    int32_t FIdentOffset = 0;
    bool FUniversalTime;
};

// The text Value writes of itself.
String JSONText(const IJSONAncestor& Value, bool Ident, bool UniversalTime);
// The same text in UTF-8, written as such rather than made from a String.
UTF8String JSONUTF8Text(const IJSONAncestor& Value, bool Ident, bool UniversalTime);
