// Exceptions, string and number conversion, formatting, paths and files.
#pragma once

#include <concepts>
#include <exception>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <variant>

#include "System.h"

// ---- Exceptions -----------------------------------------------------------

class Exception : public std::exception {
public:
    explicit Exception(String Msg) : Message(std::move(Msg)) {}
    const char* what() const noexcept override;

    String Message;

private:
    mutable std::string FWhat;  // UTF-8 copy of Message for what()
};

#define NORVANE_EXCEPTION(Name, Base) \
    class Name : public Base {        \
    public:                           \
        using Base::Base;             \
    }

NORVANE_EXCEPTION(EAbort, Exception);  // the silent abort: never reported
NORVANE_EXCEPTION(EArgumentException, Exception);
NORVANE_EXCEPTION(EConvertError, Exception);
NORVANE_EXCEPTION(EInvalidCast, Exception);
NORVANE_EXCEPTION(EListError, Exception);
NORVANE_EXCEPTION(EStreamError, Exception);
NORVANE_EXCEPTION(EFCreateError, EStreamError);
NORVANE_EXCEPTION(EFOpenError, EStreamError);
NORVANE_EXCEPTION(EReadError, EStreamError);
NORVANE_EXCEPTION(EWriteError, EStreamError);
NORVANE_EXCEPTION(EOutOfResources, Exception);
NORVANE_EXCEPTION(EOutOfMemory, Exception);  // memory could not be had
NORVANE_EXCEPTION(EComponentError, Exception);
NORVANE_EXCEPTION(EInvalidGraphic, Exception);  // image data that cannot be read
NORVANE_EXCEPTION(EInvalidGraphicOperation, Exception);  // a picture asked for what it cannot do
NORVANE_EXCEPTION(EInvalidImage, Exception);             // a picture object made without its image
NORVANE_EXCEPTION(EAssertionFailed, Exception);  // a failed assertion of a program's own checks
NORVANE_EXCEPTION(EOSError, Exception);          // a failed call of the system

// Thrown by the invalid-cast checks of the class library.
[[noreturn]] void RaiseInvalidCast();

#ifdef _WIN32
// Raises EOSError with the system's code and text of the calling thread's
// last error, or of Error.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(uint32_t Error);
#endif

// The message of any exception, for reporting: an Exception's Message, else
// what() of a standard exception, else a fixed text.
String ExceptionMessage(std::exception_ptr E);

// ---- Strings ---------------------------------------------------------------

// An ASCII digit, '0' to '9'.
inline bool IsDigit(Char C) { return C >= L'0' && C <= L'9'; }

// Trimming removes the characters up to and including the blank (<= ' ').
String Trim(const String& S);
// S without its blanks at either end, as a view into S.
std::wstring_view TrimmedView(std::wstring_view S);
String TrimLeft(const String& S);
String TrimRight(const String& S);

// Case mapping and case-insensitive comparison touch only 'a'..'z'/'A'..'Z'.
// A temporary argument is converted in place.
inline Char UpCase(Char C) { return C >= L'a' && C <= L'z' ? static_cast<Char>(C - L'a' + L'A') : C; }
String UpperCase(String S);
String LowerCase(String S);
// Case mapping of every letter the platform knows, not only ASCII.
String AnsiUpperCase(String S);
String AnsiLowerCase(String S);
int32_t CompareText(const String& A, const String& B);  // <0, 0 or >0
bool SameText(const String& A, const String& B);
// Hash and equality without regard to case, as SameText, for unordered
// containers keyed by text (or views of it).
struct TTextHash {
    size_t operator()(std::wstring_view S) const noexcept;
};
struct TTextEqual {
    bool operator()(std::wstring_view A, std::wstring_view B) const noexcept;
};
int32_t CompareStr(const String& A, const String& B);  // by code unit
bool SameStr(const String& A, const String& B);

// ---- Numbers ---------------------------------------------------------------

String IntToStr(int32_t Value);
String IntToStr(int64_t Value);
String IntToHex(int64_t Value, int32_t Digits);  // upper case, at least Digits digits

// Leading blanks, an optional sign, then decimal digits or hexadecimal ones
// after '$', "0x" or "0X"; hexadecimal text may use the full unsigned range.
int32_t StrToInt(const String& S);  // EConvertError for anything else
int32_t StrToIntDef(const String& S, int32_t Default);
bool TryStrToInt(const String& S, int32_t& Value);
int64_t StrToInt64(const String& S);
int64_t StrToInt64Def(const String& S, int64_t Default);
bool TryStrToInt64(const String& S, int64_t& Value);

// ---- UTF-8 -----------------------------------------------------------------

// The halves of a surrogate pair, by which UTF-16 holds a code point
// beyond U+FFFF.
constexpr bool IsHighSurrogate(char32_t C) { return C >= 0xD800 && C < 0xDC00; }
constexpr bool IsLowSurrogate(char32_t C) { return C >= 0xDC00 && C < 0xE000; }

// Malformed input (bad UTF-8, unpaired surrogates) becomes U+FFFD.
UTF8String UTF8Encode(const String& S);
String UTF8Decode(const UTF8String& S);

// ---- UTF-16 ----------------------------------------------------------------

// The UTF-16 code units of a text: the unit that Windows, PCRE16 and text
// positions count in. Back to String, a surrogate pair joins into one
// character where Char is 32 bits; a lone surrogate stays as it is.
std::u16string StringToUTF16(const String& S);
String UTF16ToString(std::u16string_view S);
// Whether each character of S is one UTF-16 code unit (always where Char is
// 16 bits).
bool SingleUnits(const String& S);

// ---- ANSI ------------------------------------------------------------------

// The text in the system's ANSI code page (Latin-1 in the native build);
// characters the code page lacks become what the platform puts for them.
AnsiString AnsiEncode(const String& S);

// ---- Formatting ------------------------------------------------------------

// The locale-dependent characters of floating-point formatting.
struct TFormatSettings {
    Char DecimalSeparator = L'.';
    Char ThousandSeparator = L',';
    Char DateSeparator = L'/';  // what '/' stands for in FormatDateTime
    Char TimeSeparator = L':';  // what ':' stands for in FormatDateTime
    String ShortDateFormat = L"dd/mm/yyyy";
    String LongTimeFormat = L"hh:nn:ss";
    // What "mmm" and "mmmm" stand for in FormatDateTime, January first.
    String ShortMonthNames[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                  L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    String LongMonthNames[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                 L"July",    L"August",   L"September", L"October", L"November", L"December"};
};

extern TFormatSettings FormatSettings;

// The general format with 15 significant digits (Format's "%g"): "NAN",
// "INF" and "-INF" for the values that are no numbers.
String FloatToStr(double Value, const TFormatSettings& Settings = FormatSettings);

// FloatToStr's text where it reads back as Value; otherwise the general
// format with the fewest significant digits (16 or 17) that read back as it.
String FloatToStrExact(double Value, const TFormatSettings& Settings = FormatSettings);

// Blanks, a sign, digits with at most one decimal separator, and an exponent
// ('E' or 'e', a sign, digits), then blanks. False for anything else and for
// values too large for a double; values too small for one become zero.
bool TextToFloat(std::wstring_view S, double& Value, const TFormatSettings& Settings = FormatSettings);

namespace SysUtilsImpl {

// Integers that Format takes as numbers; characters and bool are no numbers.
template <class T>
concept FormatInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t>;

// One argument of Format: the values its specifiers accept.
class TFormatArg {
public:
    template <FormatInteger T>
    TFormatArg(T Value) {
        if constexpr (std::unsigned_integral<T>)
            FValue = static_cast<uint64_t>(Value);
        else if constexpr (sizeof(T) <= sizeof(int32_t))
            FValue = static_cast<int32_t>(Value);
        else
            FValue = static_cast<int64_t>(Value);
    }
    TFormatArg(double Value) : FValue(Value) {}
    TFormatArg(const String& Value) : FValue(std::wstring_view(Value)) {}
    TFormatArg(const wchar_t* Value) : FValue(std::wstring_view(Value ? Value : L"")) {}
    TFormatArg(wchar_t Value) : FValue(Value) {}

    // The texts are views: an argument lives only for the Format call.
    std::variant<int32_t, int64_t, uint64_t, double, std::wstring_view, wchar_t> FValue;
};

String FormatArgs(const TFormatSettings& Settings, const String& Fmt, std::initializer_list<TFormatArg> Args);

}  // namespace SysUtilsImpl

// The class library's Format: "%" [index ":"] ["-"] [width] ["." precision]
// type, with '*' taking a number from the arguments, and the types d u x s f
// e g n (in either case) and "%%". Anything it cannot format raises
// EConvertError.
template <class... Args>
String Format(const String& Fmt, const Args&... Values) {
    return SysUtilsImpl::FormatArgs(FormatSettings, Fmt, {SysUtilsImpl::TFormatArg(Values)...});
}

template <class... Args>
String Format(const TFormatSettings& Settings, const String& Fmt, const Args&... Values) {
    return SysUtilsImpl::FormatArgs(Settings, Fmt, {SysUtilsImpl::TFormatArg(Values)...});
}

// ---- Paths and files -------------------------------------------------------

#ifdef _WIN32
inline constexpr Char PathDelim = L'\\';
#else
inline constexpr Char PathDelim = L'/';
#endif

// On Windows '\' and '/' both end a folder name, and for the parts of a file
// name so does the drive's ':'.
String IncludeTrailingPathDelimiter(const String& S);  // appends PathDelim
String ExcludeTrailingPathDelimiter(const String& S);
String ExtractFilePath(const String& FileName);  // up to and including the last delimiter
String ExtractFileName(const String& FileName);
String ExtractFileExt(const String& FileName);  // from the last '.' of the name on, else empty

// These report failure through their result and never throw.
bool FileExists(const String& FileName);  // true for files, not for folders
// The full path of FileName as the system completes it against the current
// folder; FileName itself when it cannot.
String ExpandFileName(const String& FileName);
bool DirectoryExists(const String& Directory);
bool ForceDirectories(const String& Dir);  // creates missing parents; true when the folder exists

// Makes Bytes the whole content of FileName in one step, so that a crash, a
// full disk or a power cut never leaves half a file: the bytes go to a
// temporary file beside it (FileName + ".tmp"), flushed to the disk, which
// then replaces FileName. A read-only FileName is not replaced. On failure
// FileName stays as it was, the temporary file is removed and EFCreateError
// tells why.
void WriteFileAtomically(const String& FileName, std::string_view Bytes);

// ---- Dates and times -------------------------------------------------------

// A TDateTime counts days from 1899-12-30; its fraction is the time of day,
// also before that day: -1.25 is 1899-12-29 06:00. Dates run from year 1 to
// 9999.

bool TryEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day, TDateTime& Date);
bool TryEncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec, TDateTime& Time);
TDateTime EncodeDate(uint16_t Year, uint16_t Month, uint16_t Day);               // EConvertError
TDateTime EncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec);  // EConvertError

// Values are rounded to the millisecond; a date outside years 1 to 9999
// (or no number) decodes as 0-0-0, a time that is no number as 0:00.
void DecodeDate(TDateTime Date, uint16_t& Year, uint16_t& Month, uint16_t& Day);
void DecodeTime(TDateTime Time, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec);

// Moves along the time line, across 1899-12-30 too; a value that is no date
// comes back unchanged.
TDateTime IncMilliSecond(TDateTime Value, int64_t NumberOfMilliSeconds);
// The value MSecs milliseconds from 1899-12-30 00:00 along the time line,
// where IncMilliSecond lands: its time of day counts forward from its day,
// before 1899-12-30 too.
TDateTime TimeLineDateTime(int64_t MSecs);

// The local date and time.
TDateTime Now();

// The numeric specifiers of the class library's date formatting: yy and
// yyyy; m and mm (the month, or the minutes when the nearest field before is
// an hour); d, dd; h, hh (0 to 23); n, nn; s, ss; z, zzz; a one-letter form
// without leading zeros. Text in double quotes or apostrophes is copied as
// it stands, '/' and ':' become the settings' date and time separators, and
// every other character is copied.
// An empty Format is the general format: the short date, then a blank and
// the long time unless the time of day is midnight.
String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& Settings = FormatSettings);
String DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings = FormatSettings);

// The general format read back: the short date's day, month and year in its
// order, a time of hours, minutes and optional seconds (and milliseconds
// after the decimal separator), or both separated by blanks.
bool TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& Settings = FormatSettings);
