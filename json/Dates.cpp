#include "Dates.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

#include "Lexer.h"
#include "Writer.h"
#include "frame/DateUtils.h"

// ---- Date values -----------------------------------------------------------

namespace {

// Count digits of Value from At on; where they end.
Char* PutDigits(Char* At, unsigned Value, int Count) {
    for (int I = Count - 1; I >= 0; --I, Value /= 10) At[I] = static_cast<Char>(L'0' + Value % 10);
    return At + Count;
}

// The text FormatDateTime makes of Value in the library's own formats, made
// without reading the format: every field there has a fixed width. Its
// length, 0 for another format.
size_t OwnFormatText(const String& Format, TDateTime Value, Char (&Text)[24]) {
    bool WithDate = true, WithTime = true;
    if (Format == JSONDateFormat)
        WithTime = false;
    else if (Format == JSONTimeFormat)
        WithDate = false;
    else if (Format != JSONDateTimeFormat)
        return 0;
    Char* At = Text;
    if (WithDate) {
        uint16_t Year, Month, Day;
        DecodeDate(Value, Year, Month, Day);
        At = PutDigits(At, Year, 4);
        *At++ = L'-';
        At = PutDigits(At, Month, 2);
        *At++ = L'-';
        At = PutDigits(At, Day, 2);
        if (WithTime) *At++ = L'T';
    }
    if (WithTime) {
        uint16_t Hour, Min, Sec, MSec;
        DecodeTime(Value, Hour, Min, Sec, MSec);
        At = PutDigits(At, Hour, 2);
        *At++ = L':';
        At = PutDigits(At, Min, 2);
        *At++ = L':';
        At = PutDigits(At, Sec, 2);
        *At++ = L'.';
        At = PutDigits(At, MSec, 3);
    }
    return static_cast<size_t>(At - Text);
}

void WriteDateText(TJSONWriter& Str, const String& Format, TDateTime Value) {
    Char Text[24];
    if (const size_t Length = OwnFormatText(Format, Value, Text))
        Str.AppendVal(std::wstring_view(Text, Length));
    else
        Str.AppendVal(FormatDateTime(Format, Value));
}

}  // namespace

template <class T>
String TJSONBaseDate<T>::GetAsString() const {
    return FormatDateTime(FFormat, this->FData);
}

template <class T>
void TJSONBaseDate<T>::AsJSONString(TJSONWriter& Str) const {
    using namespace std::string_view_literals;
    if (this->FNull) {
        Str.AppendVal(L"null"sv);
    } else if (Str.UniversalTime() && this->DataType() != dtDate) {
        const int64_t Offset = TTimeZone::Local().GetUtcOffset(this->FData);
        Str.AppendVal(L"\""sv);
        WriteDateText(Str, FFormat, IncMilliSecond(this->FData, -Offset * 1000));
        Str.AppendVal(L"Z\""sv);
    } else {
        Str.AppendVal(L"\""sv);
        WriteDateText(Str, FFormat, this->FData);
        Str.AppendVal(L"\""sv);
    }
}

template class TJSONBaseDate<TDateTime>;

// ---- The library -----------------------------------------------------------

namespace {

// Made at the first use of the library, in this order, and freed in the
// reverse order at the end of the program.
struct TJSONLibrary {
    std::vector<TJSONDateTimeCheckCallBack> FDateChecks;
    TJSONGrammar Grammar;

    TJSONLibrary() { FDateChecks.push_back(ISO8601DateCheck); }
};

TJSONLibrary& Library() {
    static TJSONLibrary Instance;
    return Instance;
}

// One text read as ISO 8601, without the blanks around it: a date with an
// optional time after a T, or a time alone. Each optional part is taken
// where it stands whole; the text must end where the parts do.
class TISO8601 {
public:
    explicit TISO8601(std::wstring_view Text) {
        const auto IsBlank = [](Char C) { return C <= L' '; };
        const auto Start = std::find_if_not(Text.begin(), Text.end(), IsBlank);
        const auto End = std::find_if_not(Text.rbegin(), std::make_reverse_iterator(Start), IsBlank).base();
        FText = Text.substr(static_cast<size_t>(Start - Text.begin()), static_cast<size_t>(End - Start));
        FSuccess = (StartsDate() ? ReadDate() && (!Take(L'T') || ReadTime(true)) : StartsTime() && ReadTime(false)) &&
                   FAt == FText.size();
        if (FSuccess) FValueType = FUseDate ? (FUseTime ? dtDateTime : dtDate) : dtTime;
    }

    bool FSuccess = false;
    TDateTime FValue = 0;
    TDataType FValueType = dtNil;

private:
    bool IsDigit(size_t At) const { return At < FText.size() && FText[At] >= L'0' && FText[At] <= L'9'; }
    // The text starts with Count digits, then Next.
    bool DigitsThen(size_t Count, Char Next) const {
        for (size_t I = 0; I < Count; ++I)
            if (!IsDigit(I)) return false;
        return Count < FText.size() && FText[Count] == Next;
    }
    bool StartsDate() const { return DigitsThen(4, L'-'); }
    bool StartsTime() const { return DigitsThen(2, L':'); }

    bool Take(Char C) {
        if (FAt >= FText.size() || FText[FAt] != C) return false;
        ++FAt;
        return true;
    }
    // Up to MaxCount digits, at least MinCount; Count says how many.
    bool Number(size_t MinCount, size_t MaxCount, int32_t& Value, size_t& Count) {
        Value = 0;
        for (Count = 0; Count < MaxCount && IsDigit(FAt); ++Count, ++FAt) Value = Value * 10 + (FText[FAt] - L'0');
        return Count >= MinCount;
    }
    bool Number(size_t Count, int32_t& Value) {
        size_t Read;
        return Number(Count, Count, Value, Read);
    }
    // Count digits, Separator, then two digits; nothing is taken unless
    // all are there.
    bool Pair(size_t Count, Char Separator, int32_t& First, int32_t& Second) {
        const size_t From = FAt;
        if (Number(Count, First) && Take(Separator) && Number(2, Second)) return true;
        FAt = From;
        return false;
    }

    bool ReadDate() {
        int32_t Year, Month, Day;
        if (!Pair(4, L'-', Year, Month) || !Take(L'-') || !Number(2, Day)) return false;
        FUseDate = true;
        return TryEncodeDate(static_cast<uint16_t>(Year), static_cast<uint16_t>(Month), static_cast<uint16_t>(Day),
                             FValue);
    }

    // Hours, minutes and seconds, then what may follow them in turn: a Z, a
    // fraction (with a Z after it in a date's time), an offset. A T that
    // does not lead to a whole time is left to end the text. False for a
    // time out of range.
    bool ReadTime(bool AfterT) {
        const size_t T = FAt - AfterT;
        int32_t Hour, Min, Sec;
        if (!Pair(2, L':', Hour, Min) || !Take(L':') || !Number(2, Sec)) {
            FAt = T;
            return true;
        }
        FUseTime = true;
        TDateTime Time;
        if (!TryEncodeTime(static_cast<uint16_t>(Hour), static_cast<uint16_t>(Min), static_cast<uint16_t>(Sec), 0,
                           Time))
            return false;
        // The time moves the value along the time line, so that it also
        // counts forward on days before 1899-12-30.
        FValue = IncMilliSecond(FValue, std::llround(Time * 86400000.0));
        if (Take(L'Z')) ApplyUTC();
        ReadFraction(AfterT);
        ReadOffset();
        return true;
    }

    void ReadFraction(bool WithZ) {
        const size_t Dot = FAt;
        int32_t Digits;
        size_t Count;
        if (!Take(L'.')) return;
        if (!Number(1, 3, Digits, Count)) {
            FAt = Dot;
            return;
        }
        const int32_t Scale[] = {100, 10, 1};
        FValue = IncMilliSecond(FValue, Digits * Scale[Count - 1]);
        if (WithZ && Take(L'Z')) ApplyUTC();
    }

    void ReadOffset() {
        if (FAt >= FText.size() || (FText[FAt] != L'+' && FText[FAt] != L'-')) return;
        const int32_t Sign = FText[FAt] == L'+' ? -1 : 1;  // -1 ahead of universal time
        ++FAt;
        int32_t Hours, Minutes;
        if (!Pair(2, L':', Hours, Minutes)) {
            --FAt;
            return;
        }
        FValue = IncMilliSecond(FValue, int64_t(Sign) * (Hours * 60 + Minutes) * 60000);
        ApplyUTC();
    }

    void ApplyUTC() { FValue = TTimeZone::Local().ToLocalTime(FValue); }

    std::wstring_view FText;
    size_t FAt = 0;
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
