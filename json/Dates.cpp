#include "Dates.h"

#include <pcre.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <vector>

#include "Lexer.h"
#include "Writer.h"
#include "frame/DateUtils.h"

// ---- Date values -----------------------------------------------------------

template <class T>
String TJSONBaseDate<T>::GetAsString() const {
    return FormatDateTime(FFormat, this->FData);
}

template <class T>
void TJSONBaseDate<T>::AsJSONString(TJSONWriter& Str) const {
    if (this->FNull) {
        Str.AppendVal(L"null");
    } else if (Str.UniversalTime() && this->DataType() != dtDate) {
        const int64_t Offset = TTimeZone::Local().GetUtcOffset(this->FData);
        Str.AppendVal(L"\"" + FormatDateTime(FFormat, IncMilliSecond(this->FData, -Offset * 1000)) + L"Z\"");
    } else {
        Str.AppendVal(L"\"" + FormatDateTime(FFormat, this->FData) + L"\"");
    }
}

template class TJSONBaseDate<TDateTime>;

// ---- The library -----------------------------------------------------------

namespace {

// The ISO 8601 pattern, compiled once; matching with it may run on any
// thread.
class TISO8601Pattern {
public:
    static constexpr int GroupCount = 24;

    TISO8601Pattern() {
        static constexpr char16_t Pattern[] =
            uR"((?=\d{4})((\d{4})-(\d{2})-(\d{2}))?(T(\d{2})\:(\d{2})\:(\d{2})(Z)?(\.(\d{1,3})(Z)?)?([+-](\d{2})\:(\d{2}))?)?|(\d{2})\:(\d{2})\:(\d{2})(Z)?(\.(\d{1,3}))?([+-](\d{2})\:(\d{2}))?)";
        static_assert(std::size(Pattern) - 1 == 176);
        const char* Error;
        int ErrorOffset;
        FCode = pcre16_compile(reinterpret_cast<PCRE_SPTR16>(Pattern), 0, &Error, &ErrorOffset, nullptr);
        if (!FCode) throw Exception(UTF8Decode(Error));
    }
    ~TISO8601Pattern() { pcre16_free(FCode); }
    TISO8601Pattern(const TISO8601Pattern&) = delete;
    TISO8601Pattern& operator=(const TISO8601Pattern&) = delete;

    // How often the pattern matches Text, counted up to 2, and the groups of
    // the first match up to the last one that took part (0: the whole match;
    // a group that did not take part is empty).
    int Matches(const std::u16string& Text, std::vector<std::u16string>& Groups) const {
        if (Text.size() > INT_MAX) return 0;
        const auto* Subject = reinterpret_cast<PCRE_SPTR16>(Text.c_str());
        const auto Length = static_cast<int>(Text.size());
        int Offsets[(GroupCount + 1) * 3];
        int Start = 0;
        int Options = 0;
        int Found = 0;
        while (Found < 2) {
            const int Result =
                pcre16_exec(FCode, nullptr, Subject, Length, Start, Options, Offsets, std::size(Offsets));
            if (Result <= 0) break;  // no further match, or a failure
            if (Found++ == 0) {
                for (int G = 0; G < Result; ++G) {
                    const int From = Offsets[2 * G];
                    Groups.push_back(From < 0 ? std::u16string() : Text.substr(From, Offsets[2 * G + 1] - From));
                }
            }
            // After an empty match the next one may not be empty at the same
            // place, so the search moves on.
            Options = Offsets[0] == Offsets[1] ? PCRE_NOTEMPTY_ATSTART : 0;
            Start = Offsets[1];
        }
        return Found;
    }

private:
    pcre16* FCode;
};

// Made at the first use of the library, in this order, and freed in the
// reverse order at the end of the program.
struct TJSONLibrary {
    std::vector<TJSONDateTimeCheckCallBack> FDateChecks;
    TISO8601Pattern ISO8601;
    TJSONGrammar Grammar;

    TJSONLibrary() { FDateChecks.push_back(ISO8601DateCheck); }
};

TJSONLibrary& Library() {
    static TJSONLibrary Instance;
    return Instance;
}

// Whether Text without its blanks starts as a whole match of the pattern
// must: four digits and a hyphen, or two digits and a colon. Other text is
// no date, and is not given to the pattern.
bool DateShaped(const String& Text) {
    const auto IsDigit = [](Char C) { return C >= L'0' && C <= L'9'; };
    const auto Start = std::find_if(Text.begin(), Text.end(), [](Char C) { return C > L' '; });
    const auto After = std::find_if_not(Start, Text.end(), IsDigit);
    return After != Text.end() && ((After - Start == 4 && *After == L'-') || (After - Start == 2 && *After == L':'));
}

// One text read as ISO 8601: the groups of the pattern's one match, read in
// order.
class TISO8601 {
public:
    explicit TISO8601(const String& Text) {
        if (!DateShaped(Text) || Library().ISO8601.Matches(StringToUTF16(Text), FData) != 1) return;
        FSuccess = UTF16ToString(FData[0]) == Trim(Text);
        if (FSuccess) Parse();
    }

    bool FSuccess = false;
    TDateTime FValue = 0;
    TDataType FValueType = dtNil;

private:
    String Group(int32_t Index) const {
        return Index < static_cast<int32_t>(FData.size()) ? UTF16ToString(FData[Index]) : String();
    }
    String NextGroup() { return Group(++FOffset); }
    uint16_t NextNumber() { return static_cast<uint16_t>(StrToInt(NextGroup())); }

    void Parse() {
        const auto LastGroup = static_cast<int32_t>(FData.size()) - 1;
        for (FOffset = 1; FOffset <= LastGroup; ++FOffset) {
            const String G = Group(FOffset);
            if (G.empty()) continue;
            bool Read = true;
            if (G.size() == 4 && G[0] != L'.') {  // the year
                --FOffset;
                Read = ReadDate();
            } else if (G.size() == 2 && G[0] >= L'0' && G[0] <= L'9') {  // the hours of a time alone
                FUseTime = true;
                --FOffset;
                Read = ReadTime();
            } else if (G[0] == L'T') {
                FUseTime = true;
                Read = ReadTime();
            } else if (FUseTime && G[0] == L'.') {
                ReadMSec();
            } else if (FUseTime && (G[0] == L'+' || G[0] == L'-')) {
                ApplyOffset(G[0] == L'+' ? -1 : 1);
            } else if (FUseTime && G == L"Z") {
                ApplyUTC();
            }
            if (!Read) {
                FSuccess = false;
                return;
            }
        }
        FValueType = FUseDate ? (FUseTime ? dtDateTime : dtDate) : FUseTime ? dtTime : dtNil;
    }

    bool ReadDate() {
        const uint16_t Year = NextNumber(), Month = NextNumber(), Day = NextNumber();
        if (!TryEncodeDate(Year, Month, Day, FValue)) return false;
        FUseDate = true;
        return true;
    }

    // The time moves the value along the time line, so that it also counts
    // forward on days before 1899-12-30.
    bool ReadTime() {
        const uint16_t Hour = NextNumber(), Min = NextNumber(), Sec = NextNumber();
        TDateTime Time;
        if (!TryEncodeTime(Hour, Min, Sec, 0, Time)) return false;
        FValue = IncMilliSecond(FValue, std::llround(Time * 86400000.0));
        return true;
    }

    void ReadMSec() {
        const String Digits = NextGroup();
        const int32_t Scale[] = {100, 10, 1};
        FValue = IncMilliSecond(FValue, StrToInt(Digits) * Scale[Digits.size() - 1]);
    }

    // Sign -1 for an offset ahead of universal time.
    void ApplyOffset(int32_t Sign) {
        const int32_t Hours = NextNumber(), Minutes = NextNumber();
        FValue = IncMilliSecond(FValue, int64_t(Sign) * (Hours * 60 + Minutes) * 60000);
        ApplyUTC();
    }

    void ApplyUTC() { FValue = TTimeZone::Local().ToLocalTime(FValue); }

    std::vector<std::u16string> FData;
    int32_t FOffset = 0;
    bool FUseTime = false;
    bool FUseDate = false;
};

}  // namespace

TJSONGrammar* JSONLexGrammar() { return &Library().Grammar; }

bool TJSONDateManager::Check(const String& Data, TDateTime& AValue, TDataType& Typ) {
    for (const auto& DateCheck : Library().FDateChecks)
        if (DateCheck(Data, AValue, Typ)) return true;
    return false;
}

bool ISO8601DateCheck(const String& Text, TDateTime& AValue, TDataType& Typ) {
    const TISO8601 ISO(Text);
    if (ISO.FSuccess) {
        AValue = ISO.FValue;
        Typ = ISO.FValueType;
    }
    return ISO.FSuccess;
}
