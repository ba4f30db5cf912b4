// An INI file held in memory: sections of "Name=Value" lines, read from and
// written to a string list. Section and key names match in any case.
// Portable.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

class TMemIniFile : public TObject {
public:
    // Replaces the contents with the INI text of List: lines are trimmed,
    // blank ones, ";" comments and lines before the first section dropped,
    // blanks around a line's first "=" removed; a repeated section adds to
    // the first one.
    void SetStrings(const TStrings* List);
    // Each section as "[Name]", its lines, and an empty line.
    void GetStrings(TStrings* List) const;
    void Clear();

    String ReadString(const String& Section, const String& Ident, const String& Default) const;
    void WriteString(const String& Section, const String& Ident, const String& Value);
    // Decimal, or hexadecimal after "$" or "0x"; Default for other text.
    int32_t ReadInteger(const String& Section, const String& Ident, int32_t Default) const;
    void WriteInteger(const String& Section, const String& Ident, int32_t Value);
    // Any integer but 0 is true; written as 1 or 0.
    bool ReadBool(const String& Section, const String& Ident, bool Default) const;
    void WriteBool(const String& Section, const String& Ident, bool Value);

private:
    struct TSection {
        String Name;
        std::unique_ptr<TStringList> Lines;
    };

    const TStringList* FindSection(const String& Section) const;
    TStringList* AddSection(const String& Section);

    std::vector<TSection> FSections;
    std::unordered_map<String, size_t, TTextHash, TTextEqual> FIndex;
};
