// Turns a value tree into JSON text, compact or indented by two spaces a
// level with CR LF line breaks.
#pragma once

#include <algorithm>
#include <string_view>

#include "frame/SysUtils.h"

class IJSONAncestor;

// The library's number format: a full stop and nothing else.
extern const TFormatSettings JSONFormatSettings;

// Collects the text that the values write into it (their AsJSONString) and
// keeps the indentation. Strings, booleans, null, floats and dates are never
// indented; integers always carry the current indentation.
class TJSONWriter : public TObject {
public:
    TJSONWriter(bool useIdent, bool useUniversalTime) : FIdent(useIdent), FUniversalTime(useUniversalTime) {}

    bool Ident() const { return FIdent; }
    bool UniversalTime() const { return FUniversalTime; }  // dates in universal time

    void Inc() { FIdentOffset += 2; }
    void Dec() { FIdentOffset -= 2; }
    // Indented: the indentation, Value, and a line break when CRLF. Compact:
    // Value alone.
    TJSONWriter& Append(std::wstring_view Value, bool CRLF = false) {
        if (FIdent) Indent();
        Put(Value);
        if (FIdent && CRLF) Put(CRLFText);
        return *this;
    }
    // Value and a line break when CRLF, never indented.
    TJSONWriter& AppendVal(std::wstring_view Value, bool CRLF = false) {
        Put(Value);
        if (CRLF) Put(CRLFText);
        return *this;
    }
    // The decimal digits through Append, so indented in indented mode.
    TJSONWriter& AppendVal(int64_t Value, bool CRLF = false);
    // A float's text as FloatToStrExact gives it with JSONFormatSettings.
    TJSONWriter& AppendFloat(double Value);
    // Value escaped between double quotes, through AppendVal; as a member
    // name (Name) through Append and followed by a colon.
    TJSONWriter& AppendQuoted(const String& Value, bool Name = false);
    // The characters written so far.
    size_t Length() const { return FLength; }
    // Room for about Count characters more, made at once rather than by
    // doubling a step at a time.
    void Expect(size_t Count) {
        if (FData.capacity() - FLength < Count) FData.reserve(FLength + Count);
    }
    String ToString() const& { return FData.substr(0, FLength); }
    String ToString() && {
        FData.resize(FLength);
        return std::move(FData);
    }

    // The text between the quotes of a JSON string.
    static String EscapeString(const String& Value);

private:
    static constexpr std::wstring_view CRLFText = L"\r\n";

    // The text is FData's first FLength characters; the rest is room,
    // made a step at a time so that it is still in the cache when written.
    static constexpr size_t RoomStep = 4096;

    // Where Count more characters go.
    Char* Room(size_t Count) {
        if (FData.size() - FLength < Count) FData.resize(FLength + std::max(Count, RoomStep));
        return FData.data() + FLength;
    }
    // Text as it stands; ASCII digits and signs widened.
    template <class TChar>
    void Put(std::basic_string_view<TChar> Text) {
        std::copy(Text.begin(), Text.end(), Room(Text.size()));
        FLength += Text.size();
    }
    void Indent();
    // Value escaped, between Before and After.
    void PutEscaped(const String& Value, std::wstring_view Before = {}, std::wstring_view After = {});

    String FData;
    size_t FLength = 0;
    bool FIdent;
    int32_t FIdentOffset = 0;
    bool FUniversalTime;
};

// The text Value writes of itself.
String JSONText(const IJSONAncestor& Value, bool Ident, bool UniversalTime);
