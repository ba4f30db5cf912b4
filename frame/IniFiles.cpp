/*
 * Holds INI text as an ordered list of sections, with a hash index from section name to position.
 * SetStrings parses text into it and GetStrings writes it out again; single values are looked up
 * or replaced line by line in between. Integers and booleans pass through the string methods.
 * Sections are only appended or all cleared together with the index, so the stored positions stay
 * valid.
 */
#include "IniFiles.h"

void TMemIniFile::Clear() {
    FSections.clear();
    FIndex.clear();
}

const TStringList* TMemIniFile::FindSection(const String& Section) const {
    const auto Found = FIndex.find(Section);
    return Found == FIndex.end() ? nullptr : FSections[Found->second].Lines.get();
}

TStringList* TMemIniFile::AddSection(const String& Section) {
    if (const TStringList* Lines = FindSection(Section)) return const_cast<TStringList*>(Lines);
    // The size before the append is the position the new section will take.
    FIndex.emplace(Section, FSections.size());
    FSections.push_back({Section, std::make_unique<TStringList>()});
    // Each list has its own allocation, so this pointer survives growth of FSections.
    return FSections.back().Lines.get();
}

void TMemIniFile::SetStrings(const TStrings* List) {
    Clear();
    // Stays null until the first section header, which is how earlier lines are dropped.
    TStringList* Lines = nullptr;
    for (int32_t I = 0; I < List->Count(); ++I) {
        const String S = Trim(List->Strings(I));
        if (S.empty() || S[0] == L';') continue;
        if (S.size() >= 2 && S.front() == L'[' && S.back() == L']') {
            Lines = AddSection(Trim(S.substr(1, S.size() - 2)));
        } else if (Lines) {
            // Only the first sign splits the line: "a = b = c" is kept as "a=b = c", and a line
            // without one is kept whole.
            const size_t Equals = S.find(L'=');
            Lines->Add(Equals == String::npos ? S
                                              : Trim(S.substr(0, Equals)) + L'=' + Trim(S.substr(Equals + 1)));
        }
    }
}

void TMemIniFile::GetStrings(TStrings* List) const {
    TUpdateGuard Guard(*List);
    List->Clear();
    for (const TSection& Section : FSections) {
        List->Add(L'[' + Section.Name + L']');
        for (int32_t I = 0; I < Section.Lines->Count(); ++I) List->Add(Section.Lines->Strings(I));
        List->Add(String());
    }
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const {
    const TStringList* Lines = FindSection(Section);
    const int32_t Index = Lines ? Lines->IndexOfName(Ident) : -1;
    return Index < 0 ? Default : Lines->ValueFromIndex(Index);
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    // Writing creates a missing section, whereas reading leaves the contents unchanged.
    TStringList* Lines = AddSection(Section);
    const String Line = Ident + L'=' + Value;
    const int32_t Index = Lines->IndexOfName(Ident);
    if (Index < 0)
        Lines->Add(Line);
    else
        Lines->Put(Index, Line);
}

int32_t TMemIniFile::ReadInteger(const String& Section, const String& Ident, int32_t Default) const {
    // A missing key reads as empty text, which is no number and so yields Default.
    return StrToIntDef(ReadString(Section, Ident, String()), Default);
}

void TMemIniFile::WriteInteger(const String& Section, const String& Ident, int32_t Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TMemIniFile::ReadBool(const String& Section, const String& Ident, bool Default) const {
    // Default travels as 1 or 0. Text such as "true" is not a number, so it gives Default too.
    return ReadInteger(Section, Ident, Default) != 0;
}

void TMemIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
    WriteString(Section, Ident, Value ? L"1" : L"0");
}
