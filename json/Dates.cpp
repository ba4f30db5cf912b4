#include "Dates.h"

#include <pcre.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "Lexer.h"
#include "Writer.h"
#include "frame/DateUtils.h"

// ---- Date values -----------------------------------------------------------

using namespace std::string_view_literals;

namespace {

// The two digits of every number below 100, in turn.
constexpr auto DigitPairs = [] {
    std::array<char, 200> Pairs{};
    for (size_t N = 0; N < 100; ++N) {
        Pairs[2 * N] = static_cast<char>('0' + N / 10);
        Pairs[2 * N + 1] = static_cast<char>('0' + N % 10);
    }
    return Pairs;
}();

// The last two digits of Value from At on; where they end.
char* PutPair(char* At, unsigned Value) {
    std::memcpy(At, &DigitPairs[2 * (Value % 100)], 2);
    return At + 2;
}

// Whether Format is the library's format Own: most often Own itself.
bool IsOwnFormat(const String& Format, const String& Own) { return &Format == &Own || Format == Own; }

// What one of the library's own formats shows: a date, a time of day, or
// both.
struct TOwnFormat {
    bool WithDate, WithTime;
};

// Which of the library's own formats Format is; nothing for another format.
std::optional<TOwnFormat> OwnFormat(const String& Format) {
    const TOwnFormat Own = {!IsOwnFormat(Format, JSONTimeFormat), !IsOwnFormat(Format, JSONDateFormat)};
    if (Own.WithDate && Own.WithTime && !IsOwnFormat(Format, JSONDateTimeFormat)) return std::nullopt;
    return Own;
}

// The fields of Value that a format with or without a date and a time of
// day shows, decoded; the others zero.
TDateFields DecodedFields(TDateTime Value, bool WithDate, bool WithTime) {
    uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
    if (!WithTime)
        DecodeDate(Value, Year, Month, Day);
    else if (!WithDate)
        DecodeTime(Value, Hour, Min, Sec, MSec);
    else
        DecodeDateTime(Value, Year, Month, Day, Hour, Min, Sec, MSec);
    return {Year, Month, Day, Hour, Min, Sec, MSec, 1};
}

// The text FormatDateTime makes of Value in the library's format Own from
// At on, made without reading the format: every field there has a fixed
// width (the last digits of a wider number). Fields are Value's when known.
// Where it ends.
char* OwnFormatText(TOwnFormat Own, TDateTime Value, TDateFields Fields, char* At) {
    if (!Fields.Known) Fields = DecodedFields(Value, Own.WithDate, Own.WithTime);
    if (Own.WithDate) {
        const unsigned Year = Fields.Year;
        At = PutPair(PutPair(At, Year / 100), Year);
        *At++ = '-';
        At = PutPair(At, Fields.Month);
        *At++ = '-';
        At = PutPair(At, Fields.Day);
        if (Own.WithTime) *At++ = 'T';
    }
    if (Own.WithTime) {
        At = PutPair(At, Fields.Hour);
        *At++ = ':';
        At = PutPair(At, Fields.Min);
        *At++ = ':';
        At = PutPair(At, Fields.Sec);
        *At++ = '.';
        const unsigned MSec = Fields.MSec;
        *At++ = static_cast<char>('0' + MSec / 100 % 10);
        At = PutPair(At, MSec);
    }
    return At;
}

// Value formatted, between a double quote and Closing (at most two bytes).
// In the library's own formats it is written straight into the writer's
// room.
void WriteDateText(TJSONWriter& Str, const String& Format, TDateTime Value, TDateFields Fields,
                   std::string_view Closing) {
    if (const auto Own = OwnFormat(Format)) {
        // A quote, 23 bytes of a date-time and the closing.
        Str.AppendASCIIWith(32, [&](char* At) {
            *At++ = '"';
            At = OwnFormatText(*Own, Value, Fields, At);
            return std::copy(Closing.begin(), Closing.end(), At);
        });
    } else {
        Str.AppendASCII("\""sv);
        Str.AppendVal(FormatDateTime(Format, Value));
        Str.AppendASCII(Closing);
    }
}

}  // namespace

template <class T>
String TJSONBaseDate<T>::GetAsString() const {
    return FormatDateTime(FFormat, this->FData);
}

template <class T>
void TJSONBaseDate<T>::AsJSONString(TJSONWriter& Str) const {
    if (this->FNull) {
        Str.AppendASCII("null"sv);
    } else if (Str.UniversalTime() && this->DataType() != dtDate) {
        const int64_t Offset = TTimeZone::Local().GetUtcOffset(this->FData);
        WriteDateText(Str, FFormat, IncMilliSecond(this->FData, -Offset * 1000), {}, "Z\""sv);
    } else {
        WriteDateText(Str, FFormat, this->FData, FFields, "\""sv);
    }
}

template class TJSONBaseDate<TDateTime>;

// ---- The library -----------------------------------------------------------

namespace {

// The ISO 8601 pattern, compiled once; matching with it may run on any
// thread.
class TISO8601Pattern {
public:
    TISO8601Pattern() {
        static constexpr char16_t Pattern[] =
            uR"((?=\d{4})((\d{4})-(\d{2})-(\d{2}))?(T(\d{2})\:(\d{2})\:(\d{2})(Z)?(\.(\d{1,3})(Z)?)?([+-](\d{2})\:(\d{2}))?)?|(\d{2})\:(\d{2})\:(\d{2})(Z)?(\.(\d{1,3}))?([+-](\d{2})\:(\d{2}))?)";
        static_assert(std::size(Pattern) - 1 == 176);
        const char* Error;
        int ErrorOffset;
        // Its groups capture nothing: only the whole match is read, and
        // keeping the bounds of 24 groups was about half of a match's work.
        // A group that captures or not matches the same text.
        FCode =
            pcre16_compile(reinterpret_cast<PCRE_SPTR16>(Pattern), PCRE_NO_AUTO_CAPTURE, &Error, &ErrorOffset, nullptr);
        if (!FCode) throw Exception(UTF8Decode(Error));
        // Compiled to machine code where the platform allows it; without,
        // the study still finds what a match must start with.
        FStudy = pcre16_study(FCode, PCRE_STUDY_JIT_COMPILE, &Error);
        int Compiled = 0;
        FCompiled = FStudy && pcre16_fullinfo(FCode, FStudy, PCRE_INFO_JIT, &Compiled) == 0 && Compiled;
    }
    ~TISO8601Pattern() {
        pcre16_free_study(FStudy);
        pcre16_free(FCode);
    }
    TISO8601Pattern(const TISO8601Pattern&) = delete;
    TISO8601Pattern& operator=(const TISO8601Pattern&) = delete;

    // Whether the pattern's first match in Text is the whole of it. Then it
    // is also the only match: the search for another would start at the end
    // of the text. (Not anchored at match time, which would leave the
    // machine code for the interpreter.) The parts of a whole match lie
    // where the pattern puts them.
    bool MatchesWhole(std::u16string_view Text) const {
        int Whole[3];
        return Match(Text, Whole, std::size(Whole)) >= 0 && Whole[0] == 0 && Whole[1] == static_cast<int>(Text.size());
    }

private:
    // The machine code is run directly, without pcre16_exec's checks of
    // its arguments, when there is machine code and a stack for it.
    int Match(std::u16string_view Text, int* Offsets, int OffsetCount) const {
        const auto Subject = reinterpret_cast<PCRE_SPTR16>(Text.data());
        const auto Length = static_cast<int>(Text.size());
        if (pcre16_jit_stack* Stack = FCompiled ? ThreadStack() : nullptr)
            return pcre16_jit_exec(FCode, FStudy, Subject, Length, 0, 0, Offsets, OffsetCount, Stack);
        return pcre16_exec(FCode, FStudy, Subject, Length, 0, 0, Offsets, OffsetCount);
    }

    // The machine code's stack for the calling thread, made at its first
    // match; nil when it cannot be made.
    static pcre16_jit_stack* ThreadStack() {
        static constexpr int StackSize = 32 * 1024;
        thread_local const std::unique_ptr<pcre16_jit_stack, decltype(&pcre16_jit_stack_free)> Stack(
            pcre16_jit_stack_alloc(StackSize, StackSize), pcre16_jit_stack_free);
        return Stack.get();
    }

    pcre16* FCode;
    pcre16_extra* FStudy;  // nil when the study found nothing to add
    bool FCompiled;        // whether the study made machine code
};

// Made at the first use of the library, in this order, and freed in the
// reverse order at the end of the program.
struct TJSONLibrary {
    std::vector<TJSONDateTimeCheckCallBack> FDateChecks;
    TISO8601Pattern ISO8601;
    TJSONGrammar Grammar;

    // Out of line, so that Library(), called for every date checked, stays
    // a test and a return once it is made.
    [[gnu::noinline]] TJSONLibrary() { FDateChecks.push_back(ISO8601DateCheck); }
};

TJSONLibrary& Library() {
    static TJSONLibrary Instance;
    return Instance;
}

// Whether Text, without blanks around it, starts as a whole match of the
// pattern must: four digits and a hyphen, or two digits and a colon.
bool DateShaped(std::wstring_view Text) {
    const auto After = std::find_if_not(Text.begin(), Text.end(), [](Char C) { return C >= L'0' && C <= L'9'; });
    return After != Text.end() &&
           ((After - Text.begin() == 4 && *After == L'-') || (After - Text.begin() == 2 && *After == L':'));
}

// The longest text the pattern matches: a date, T, a time, Z, a fraction of
// three digits, Z and an offset.
constexpr size_t LongestMatch = 31;

// Text without the blanks and control characters around it, as the UTF-16
// units the pattern reads, into Units; false when it cannot be one whole
// match of the pattern, which is date-shaped, ASCII and at most
// LongestMatch units long.
bool MatchableText(std::wstring_view Text, char16_t (&Units)[LongestMatch], size_t& Length) {
    const auto IsBlank = [](Char C) { return C <= L' '; };
    size_t First = 0, End = Text.size();
    while (First < End && IsBlank(Text[First])) ++First;
    while (End > First && IsBlank(Text[End - 1])) --End;
    Length = End - First;
    if (Length > LongestMatch || !DateShaped(Text.substr(First, Length))) return false;
    for (size_t I = 0; I < Length; ++I) {
        const auto Unit = static_cast<uint32_t>(Text[First + I]);
        if (Unit >= 0x80) return false;
        Units[I] = static_cast<char16_t>(Unit);
    }
    return true;
}

// One text read as ISO 8601: the parts of the pattern's one match.
class TISO8601 {
public:
    // A date is the pattern's one match in Text, and all of Text but the
    // blanks and control characters around it.
    explicit TISO8601(std::wstring_view Text) {
        FSuccess = MatchableText(Text, FUnits, FLength) &&
                   Library().ISO8601.MatchesWhole(std::u16string_view(FUnits, FLength)) && ReadParts();
    }

    bool FSuccess = false;
    TDateTime FValue = 0;
    TDataType FValueType = dtNil;
    TDateFields FFields{};

private:
    static constexpr int64_t MSecsPerDay = 86400000;

    // The parts of a whole match, each where the pattern puts it: a date
    // (2024-01-05) and then T and a time, or a time alone (10:20:30); after
    // a time, any of Z, a fraction (.123), Z and an offset (+02:00), each
    // told by its first unit. False for a day or time not in the calendar.
    bool ReadParts() {
        const bool WithDate = FUnits[2] != u':';
        if (WithDate && !ReadDate()) return false;
        FFields.Known = 1;  // until a Z or an offset moves the value
        if (FAt == FLength) {
            FValueType = dtDate;
            return true;
        }
        if (WithDate) ++FAt;  // the T
        if (!ReadTime()) return false;
        while (FAt < FLength) {
            if (FUnits[FAt] == u'Z') {
                ++FAt;
                ApplyUTC();
            } else if (FUnits[FAt] == u'.') {
                ReadFraction();
            } else {
                ApplyOffset(FUnits[FAt] == u'+' ? -1 : 1);
            }
        }
        if (FFields.Known) FValue = DayCount();
        FValueType = WithDate ? dtDateTime : dtTime;
        return true;
    }

    // The number of Count digits from From on.
    uint16_t NumberAt(size_t From, size_t Count) const {
        uint16_t Value = 0;
        for (size_t I = From; I < From + Count; ++I) Value = static_cast<uint16_t>(Value * 10 + (FUnits[I] - u'0'));
        return Value;
    }

    bool ReadDate() {
        FAt = 10;
        const uint16_t Year = NumberAt(0, 4), Month = NumberAt(5, 2), Day = NumberAt(8, 2);
        FFields.Year = Year;
        FFields.Month = Month;
        FFields.Day = Day;
        if (!TryEncodeDate(Year, Month, Day, FValue)) return false;
        FDay = static_cast<int64_t>(FValue);
        return true;
    }

    // Until a Z or an offset moves it, the value is the day and the
    // milliseconds of its time of day, counted forward from the day's
    // start on days before 1899-12-30 too, made into the day count once
    // at the end (as IncMilliSecond would make it step by step).
    bool ReadTime() {
        const uint16_t Hour = NumberAt(FAt, 2), Min = NumberAt(FAt + 3, 2), Sec = NumberAt(FAt + 6, 2);
        FFields.Hour = Hour;
        FFields.Min = Min;
        FFields.Sec = Sec;
        if (Hour >= 24 || Min >= 60 || Sec >= 60) return false;
        FAt += 8;
        FMSecs = ((Hour * 60 + Min) * 60 + Sec) * 1000;
        return true;
    }

    // One to three digits after the point.
    void ReadFraction() {
        const size_t From = ++FAt;
        while (FAt < FLength && FUnits[FAt] >= u'0' && FUnits[FAt] <= u'9') ++FAt;
        const int32_t Scale[] = {100, 10, 1};
        FFields.MSec = NumberAt(From, FAt - From) * Scale[FAt - From - 1];
        if (FFields.Known)
            FMSecs += FFields.MSec;
        else
            FValue = IncMilliSecond(FValue, FFields.MSec);
    }

    // Sign -1 for an offset ahead of universal time.
    void ApplyOffset(int32_t Sign) {
        const int32_t Hours = NumberAt(FAt + 1, 2), Minutes = NumberAt(FAt + 4, 2);
        FAt += 6;
        MoveOnTimeLine();
        FValue = IncMilliSecond(FValue, int64_t(Sign) * (Hours * 60 + Minutes) * 60000);
        ApplyUTC();
    }

    void ApplyUTC() {
        MoveOnTimeLine();
        FValue = TTimeZone::Local().ToLocalTime(FValue);
    }

    // The value as a day count, from here on moved step by step.
    void MoveOnTimeLine() {
        if (!FFields.Known) return;
        FValue = DayCount();
        FFields.Known = 0;
    }

    // The day and the milliseconds of its time of day as a day count.
    TDateTime DayCount() const { return TimeLineDateTime(FDay * MSecsPerDay + FMSecs); }

    char16_t FUnits[LongestMatch];  // the text's UTF-16 code units, which the pattern reads
    size_t FLength = 0;
    size_t FAt = 0;      // the next part's first unit
    int64_t FDay = 0;    // of the date, 0 for a time alone
    int64_t FMSecs = 0;  // of the time of day, while the fields are known
};

}  // namespace

TJSONGrammar* JSONLexGrammar() { return &Library().Grammar; }

bool TJSONDateManager::Check(const String& Data, TDateTime& AValue, TDataType& Typ) {
    for (const auto& DateCheck : Library().FDateChecks)
        if (DateCheck(Data, AValue, Typ)) return true;
    return false;
}

bool ISO8601DateCheck(const String& Text, TDateTime& AValue, TDataType& Typ) {
    TDateFields Fields{};
    return ISO8601DateCheckWithFields(Text, AValue, Typ, Fields);
}

bool ISO8601DateCheckWithFields(std::wstring_view Text, TDateTime& AValue, TDataType& Typ, TDateFields& Fields) {
    const TISO8601 ISO(Text);
    if (ISO.FSuccess) {
        AValue = ISO.FValue;
        Typ = ISO.FValueType;
        Fields = ISO.FFields;
    }
    return ISO.FSuccess;
}
