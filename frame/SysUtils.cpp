/*
 * Turns numbers, dates and strings into text and back, converts String to and from UTF-8, UTF-16
 * and ANSI bytes, and works with file names and files. The public functions are thin fronts over
 * helpers in unnamed namespaces: integers go through UnsignedToText and TryParseInteger,
 * floating-point values through TDecimal, which is rounded as decimal digits before it is laid
 * out, and dates through a count of milliseconds from 1899-12-30. Format strings run through a
 * TFormatter, which also builds error messages here. Char may have 16 or 32 bits, so the Unicode
 * code branches on sizeof(Char). System calls have a Windows and a POSIX form under _WIN32.
 */
#include "SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <locale>
#include <numeric>
#include <optional>
#include <type_traits>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#endif

#include "DateUtils.h"

// A mutable global. The functions below work from the settings they are handed and do not name
// this object themselves.
TFormatSettings FormatSettings;

// ---- Exceptions -----------------------------------------------------------

const char* Exception::what() const noexcept {
    // Message is public and may change after the first call.
    FWhat = UTF8Encode(Message);
    // The pointer belongs to FWhat, so it holds only until the next call of what() or the end of
    // the exception.
    return FWhat.c_str();
}

void RaiseInvalidCast() { throw EInvalidCast(L"Invalid class typecast"); }

#ifdef _WIN32
// Reads the thread's last error first of all; call it directly after the failed system function,
// since another call in between may replace the code.
void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(uint32_t Error) {
    // Zeroed, so that the message simply has an empty second line when the system has no text for
    // the code.
    wchar_t Text[512]{};
    // No arguments are passed, so inserts such as %1 in the system's text must be left as they
    // are; without the ignore flag the call would look for values for them.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Error, 0, Text, 512, nullptr);
    // The code is printed as signed: 0x80004005 shows as -2147467259.
    throw EOSError(Format(L"System Error.  Code: %d.\n%s", static_cast<int>(Error), String(Text)));
}
#endif

// Gives the text of any caught exception; an empty pointer gives an empty string.
String ExceptionMessage(std::exception_ptr E) {
    if (!E) return String();
    try {
        // An exception_ptr can only be looked into by throwing it again. The handlers are tried in
        // order, so Exception stands first and gives its Message directly, without the way through
        // UTF-8 that what() takes.
        std::rethrow_exception(E);
    } catch (const Exception& X) {
        return X.Message;
    } catch (const std::exception& X) {
        return UTF8Decode(X.what());
    } catch (...) {
        return L"Unknown exception";
    }
}

// ---- Strings ---------------------------------------------------------------

namespace {

// Every control character counts as blank, so tabs, line breaks and NUL are trimmed too; the
// no-break space U+00A0 is not.
bool IsBlank(Char C) { return C <= L' '; }
// Changes the ASCII letters A to Z only; AnsiLowerCase is the one for other alphabets.
Char LoCase(Char C) { return C >= L'A' && C <= L'Z' ? static_cast<Char>(C - L'A' + L'a') : C; }

// Compares one Char at a time after folding both by Fn, and lets the length decide only when the
// shorter text is a prefix of the longer: "ab" comes before "abc". The order is that of the code
// values, not of a language. Returns -1, 0 or 1.
template <class Fold>
int32_t CompareFolded(const String& A, const String& B, Fold Fn) {
    const size_t Common = std::min(A.size(), B.size());
    for (size_t I = 0; I < Common; ++I) {
        const auto CA = static_cast<int32_t>(Fn(A[I]));
        const auto CB = static_cast<int32_t>(Fn(B[I]));
        if (CA != CB) return CA < CB ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

}  // namespace

String Trim(const String& S) { return String(TrimmedView(S)); }

// The result points into the caller's characters and must not outlive them; Trim copies it into a
// String of its own. Text of blanks alone ends as an empty view.
std::wstring_view TrimmedView(std::wstring_view S) {
    while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
    while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
    return S;
}

String TrimLeft(const String& S) { return String(std::find_if_not(S.begin(), S.end(), IsBlank), S.end()); }

// base() of the reverse iterator stands just past the last character that is not blank; when there
// is none it is S.begin(), and the result is empty.
String TrimRight(const String& S) { return String(S.begin(), std::find_if_not(S.rbegin(), S.rend(), IsBlank).base()); }

// S is a copy of its own and is changed in place, one Char for one Char, so the length stays.
String UpperCase(String S) {
    std::transform(S.begin(), S.end(), S.begin(), UpCase);
    return S;
}

String LowerCase(String S) {
    std::transform(S.begin(), S.end(), S.begin(), LoCase);
    return S;
}

#ifdef _WIN32
String AnsiUpperCase(String S) {
    // The call takes a length instead of looking for a terminator, so a NUL inside the text does
    // not stop it.
    if (!S.empty()) CharUpperBuffW(S.data(), static_cast<DWORD>(S.size()));
    return S;
}

String AnsiLowerCase(String S) {
    if (!S.empty()) CharLowerBuffW(S.data(), static_cast<DWORD>(S.size()));
    return S;
}
#else
namespace {

// The classic locale maps only ASCII; a UTF-8 one knows every letter.
const std::ctype<wchar_t>& UnicodeCType() {
    // Built once, on the first call, and kept for the life of the program: the reference to its
    // facet that is returned below depends on that.
    static const std::locale Locale = [] {
        try {
            // A system without a locale of this name throws here; the fallback then leaves letters
            // beyond ASCII unchanged.
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(Locale);
}

}  // namespace

String AnsiUpperCase(String S) {
    // The facet maps the range in place, one character to one character, so the length cannot
    // change.
    UnicodeCType().toupper(S.data(), S.data() + S.size());
    return S;
}

String AnsiLowerCase(String S) {
    UnicodeCType().tolower(S.data(), S.data() + S.size());
    return S;
}
#endif

int32_t CompareText(const String& A, const String& B) { return CompareFolded(A, B, UpCase); }

// Folding keeps the length, so texts of different length are told apart without reading them.
bool SameText(const String& A, const String& B) { return A.size() == B.size() && CompareText(A, B) == 0; }

// Hashes the folded characters with the same UpCase that TTextEqual compares by. The two must stay
// in step: keys that are equal without regard to case have to give the same hash, or a hash table
// would miss them.
size_t TTextHash::operator()(std::wstring_view S) const noexcept {
    size_t Hash = 14695981039346656037u;  // FNV-1a
    // Takes a whole Char per step, not a byte; the product is meant to wrap around.
    for (Char C : S) Hash = (Hash ^ static_cast<size_t>(UpCase(C))) * 1099511628211u;
    return Hash;
}

bool TTextEqual::operator()(std::wstring_view A, std::wstring_view B) const noexcept {
    // Identical text, the cheap case, is settled before any folding. The four-iterator form of
    // std::equal answers false for different lengths instead of reading past the shorter one.
    return A == B ||
           std::equal(A.begin(), A.end(), B.begin(), B.end(), [](Char X, Char Y) { return UpCase(X) == UpCase(Y); });
}

int32_t CompareStr(const String& A, const String& B) {
    return CompareFolded(A, B, [](Char C) { return C; });
}

bool SameStr(const String& A, const String& B) { return A == B; }

// ---- Numbers ---------------------------------------------------------------

namespace {

// Writes the digits from the end of the buffer backwards, as division yields the lowest first. 64
// Chars hold a 64-bit value even in base 2; Base must be 2 to 16, the digits the table has.
String UnsignedToText(uint64_t Value, unsigned Base) {
    Char Buffer[64];
    Char* P = std::end(Buffer);
    // Tested at the end, so that zero still gives the one digit "0".
    do {
        *--P = L"0123456789ABCDEF"[Value % Base];
        Value /= Base;
    } while (Value != 0);
    return String(P, std::end(Buffer));
}

template <class T>
String SignedToText(T Value) {
    // Negating as unsigned avoids overflow at the lowest value. For -5 the cast gives 2^64 - 5,
    // and 0 minus that is 5; the lowest int64_t gives 2^63, which has no positive signed form.
    const auto Magnitude = static_cast<uint64_t>(Value);
    return Value < 0 ? L"-" + UnsignedToText(0 - Magnitude, 10) : UnsignedToText(Magnitude, 10);
}

// Returns -1 for a character that is no digit of the base; only the bases 10 and 16 are told
// apart.
int DigitValue(Char C, unsigned Base) {
    if (C >= L'0' && C <= L'9') return C - L'0';
    if (Base == 16 && UpCase(C) >= L'A' && UpCase(C) <= L'F') return UpCase(C) - L'A' + 10;
    return -1;
}

// Reads leading spaces, a sign, an optional "$" or "0x" and then digits up to the end of the text:
// "$FF" is 255 and "-$10" is -16. Trailing spaces are refused. Value is written only on success,
// so callers keep what they had when this answers false.
template <class T>
bool TryParseInteger(const String& S, T& Value) {
    using U = std::make_unsigned_t<T>;
    size_t I = 0;
    while (I < S.size() && S[I] == L' ') ++I;
    bool Negative = false;
    if (I < S.size() && (S[I] == L'-' || S[I] == L'+')) Negative = S[I++] == L'-';
    unsigned Base = 10;
    if (I < S.size() && S[I] == L'$') {
        Base = 16;
        ++I;
    } else if (I + 1 < S.size() && S[I] == L'0' && (S[I + 1] == L'x' || S[I + 1] == L'X')) {
        Base = 16;
        I += 2;
    }
    // At least one digit must follow: empty text, "-", "$" and "0x" all end here.
    if (I == S.size()) return false;
    // Hexadecimal text may fill the unsigned range (it is a bit pattern);
    // decimal text only the signed one.
    const U Limit = Base == 16 ? std::numeric_limits<U>::max()
                               : static_cast<U>(static_cast<U>(std::numeric_limits<T>::max()) + (Negative ? 1 : 0));
    U Magnitude = 0;
    for (; I < S.size(); ++I) {
        const int Digit = DigitValue(S[I], Base);
        // Tests before multiplying, so Magnitude never overflows. As int32_t, "2147483648" arrives
        // at its last digit with 214748364; (2147483647 - 8) / 10 is 214748363, so it is refused.
        // With a minus sign the limit is one higher, the quotient becomes 214748364, and the text
        // passes.
        if (Digit < 0 || Magnitude > (Limit - static_cast<U>(Digit)) / Base) return false;
        Magnitude = static_cast<U>(Magnitude * Base + static_cast<U>(Digit));
    }
    // The sign is applied in the unsigned type, so the lowest value needs no positive counterpart.
    // "$FFFFFFFF" read as int32_t becomes -1.
    Value = static_cast<T>(Negative ? static_cast<U>(0 - Magnitude) : Magnitude);
    return true;
}

// The raising form of TryParseInteger; text out of range gets the same error as text that is no
// number.
template <class T>
T ParseIntegerOrRaise(const String& S) {
    T Value;
    if (!TryParseInteger(S, Value)) throw EConvertError(Format(L"'%s' is not a valid integer value", S));
    return Value;
}

}  // namespace

String IntToStr(int32_t Value) { return SignedToText(Value); }

String IntToStr(int64_t Value) { return SignedToText(Value); }

// Digits is a minimum, never a limit: 255 with 4 gives "00FF". A negative value shows all 64 bits,
// so -1 gives sixteen F, also when it came from a 32-bit variable.
String IntToHex(int64_t Value, int32_t Digits) {
    const String Text = UnsignedToText(static_cast<uint64_t>(Value), 16);
    return Digits > static_cast<int32_t>(Text.size()) ? String(Digits - Text.size(), L'0') + Text : Text;
}

int32_t StrToInt(const String& S) { return ParseIntegerOrRaise<int32_t>(S); }

// Default also stands in for a number that does not fit in 32 bits.
int32_t StrToIntDef(const String& S, int32_t Default) {
    int32_t Value;
    return TryParseInteger(S, Value) ? Value : Default;
}

bool TryStrToInt(const String& S, int32_t& Value) { return TryParseInteger(S, Value); }

int64_t StrToInt64(const String& S) { return ParseIntegerOrRaise<int64_t>(S); }

int64_t StrToInt64Def(const String& S, int64_t Default) {
    int64_t Value;
    return TryParseInteger(S, Value) ? Value : Default;
}

bool TryStrToInt64(const String& S, int64_t& Value) { return TryParseInteger(S, Value); }

// ---- UTF-8 -----------------------------------------------------------------

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

// Writes the UTF-8 bytes of C at Out; answers where they end.
char* PutUTF8(char* Out, char32_t C) {
    // The first byte tells the length and each further byte carries six bits: U+20AC becomes E2 82
    // AC. C must be at most U+10FFFF, and Out needs room for up to four bytes; neither is tested
    // here.
    if (C < 0x80) {
        *Out++ = static_cast<char>(C);
    } else if (C < 0x800) {
        *Out++ = static_cast<char>(0xC0 | (C >> 6));
        *Out++ = static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        *Out++ = static_cast<char>(0xE0 | (C >> 12));
        *Out++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        *Out++ = static_cast<char>(0x80 | (C & 0x3F));
    } else {
        *Out++ = static_cast<char>(0xF0 | (C >> 18));
        *Out++ = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        *Out++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        *Out++ = static_cast<char>(0x80 | (C & 0x3F));
    }
    return Out;
}

// A code point as String holds it: a surrogate pair where Char is 16 bits.
void AppendCodePoint(String& Out, char32_t C) {
    if constexpr (sizeof(Char) == 2) {
        // The 20 bits left after the subtraction are split into two halves of ten: U+1F600 leaves
        // F600 and becomes D83D DE00.
        if (C >= 0x10000) {
            C -= 0x10000;
            Out += static_cast<Char>(0xD800 + (C >> 10));
            Out += static_cast<Char>(0xDC00 + (C & 0x3FF));
            return;
        }
    }
    Out += static_cast<Char>(C);
}

}  // namespace

// A surrogate without its partner and a value above U+10FFFF come out as U+FFFD, so the result is
// always well-formed UTF-8.
UTF8String UTF8Encode(const String& S) {
    // Through the unsigned type of the same size, so that no Char value
    // turns into a valid code point by sign extension.
    const auto Code = [](Char C) { return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(C)); };
    const Char* In = S.data();
    const Char* const End = In + S.size();
    // The most bytes the Chars from First on may need (a pair takes less
    // than its two halves would, a replaced code point no more than it).
    const auto Most = [&](const Char* First) {
        // One byte for every Char, plus one for each limit it reaches at which UTF-8 needs another
        // byte.
        size_t Bytes = 0;
        for (; First != End; ++First)
            Bytes += 1 + (Code(*First) >= 0x80) + (Code(*First) >= 0x800) + (Code(*First) >= 0x10000);
        return Bytes;
    };
    // Room for ASCII text, so that ASCII is read only once; at the first
    // character that may not fit, room for the most the rest can take. The
    // bytes are made in a buffer that stays in the cache and appended a
    // buffer at a time, so the result's memory is written once.
    UTF8String Result;
    Result.reserve(S.size());
    bool RoomForAll = false;
    constexpr ptrdiff_t Block = 32;
    char Buffer[4096];
    char* Out = Buffer;
    while (In != End) {
        // A block's code points take at most four bytes each.
        if (Buffer + sizeof Buffer - Out < 4 * Block) {
            // The only place where a full buffer is emptied. One turn of the outer loop writes at
            // most one block, so the writes below need no test of their own.
            Result.append(Buffer, Out);
            Out = Buffer;
        }
        // Most text is ASCII, taken a block at a time while it lasts, each
        // block tested and narrowed whole: a long one, else a short one
        // where a character beyond ASCII is near. A short block with other
        // characters is taken a character at a time, as is the text's last,
        // partial block.
        const auto TakeASCII = [&]<ptrdiff_t Size>() {
            if (End - In < Size) return false;
            // The values are joined with OR instead of being tested one by one: a single bit above
            // the low seven, from any character, shows in the sum of bits, and the loop has no
            // early exit to keep it from running on vectors.
            char32_t Any = 0;
            for (ptrdiff_t K = 0; K < Size; ++K) Any |= Code(In[K]);
            if (Any >= 0x80) return false;
            for (ptrdiff_t K = 0; K < Size; ++K) Out[K] = static_cast<char>(In[K]);
            In += Size;
            Out += Size;
            return true;
        };
        constexpr ptrdiff_t ShortBlock = 8;
        if (TakeASCII.operator()<Block>() || TakeASCII.operator()<ShortBlock>()) continue;
        // Stops after a short block, so that the outer loop tests the room and tries ASCII blocks
        // again. A surrogate pair may carry In one past BlockEnd, which is why the condition is
        // "less than" and not "unequal".
        for (const Char* const BlockEnd = In + std::min(ShortBlock, End - In); In < BlockEnd;) {
            char32_t C = Code(*In++);
            if (C < 0x80) {
                *Out++ = static_cast<char>(C);
                continue;
            }
            if (!RoomForAll) {
                // Counts what is already in Result, what waits in Buffer, and the rest from the
                // current character on; In has moved past it, hence In - 1. One reservation then
                // lasts to the end.
                Result.reserve(Result.size() + static_cast<size_t>(Out - Buffer) + Most(In - 1));
                RoomForAll = true;
            }
            if constexpr (sizeof(Char) == 2) {
                // In is compared with End before it is read, as a high surrogate may be the last
                // Char. D83D DE00 joins to 10000 + F400 + 200, which is U+1F600.
                if (IsHighSurrogate(C) && In != End && IsLowSurrogate(Code(*In)))
                    C = 0x10000 + ((C - 0xD800) << 10) + (Code(*In++) - 0xDC00);
            }
            // A pair has been joined by now, so a surrogate still seen here stands alone.
            if (IsHighSurrogate(C) || IsLowSurrogate(C) || C > 0x10FFFF) C = ReplacementChar;
            Out = PutUTF8(Out, C);
        }
    }
    Result.append(Buffer, Out);
    return Result;
}

namespace {

// How many bytes S starts with that are ASCII, tested a block at a time:
// all of them, or the blocks before the first that is not all ASCII.
size_t ASCIIPrefix(const UTF8String& S) {
    constexpr size_t Block = 32;
    const auto* P = reinterpret_cast<const unsigned char*>(S.data());
    const size_t N = S.size();
    size_t I = 0;
    for (; I + Block <= N; I += Block) {
        unsigned char Any = 0;
        for (size_t K = 0; K < Block; ++K) Any |= P[I + K];
        // The answer is the start of the block, not of the character, so it may fall short of the
        // first byte beyond ASCII; UTF8Decode simply goes on from there.
        if (Any >= 0x80) return I;
    }
    unsigned char Any = 0;
    for (size_t K = I; K < N; ++K) Any |= P[K];
    // The tail shorter than a block is judged as a whole: either all of it counts or none.
    return Any < 0x80 ? N : I;
}

}  // namespace

// Never fails: bytes that are not well-formed UTF-8 turn into U+FFFD and decoding goes on behind
// them.
String UTF8Decode(const UTF8String& S) {
    // ASCII text, the most common, is widened straight into a String of its
    // size, written once.
    const size_t Prefix = ASCIIPrefix(S);
    // Every byte is below 0x80, so widening from a signed char cannot spread a sign bit.
    if (Prefix == S.size()) return String(S.begin(), S.end());
    // No byte gives more than one Char, so the text is written in place
    // into a String of the byte count, cut to its length at the end.
    String Out(S.size(), L'\0');
    Char* W = std::copy(S.begin(), S.begin() + static_cast<ptrdiff_t>(Prefix), Out.data());
    // Writes at W without a test of the room: even a four-byte sequence gives two Chars at most,
    // so W cannot pass the end of Out.
    const auto Put = [&W](char32_t C) {
        if constexpr (sizeof(Char) == 2) {
            if (C >= 0x10000) {
                C -= 0x10000;
                *W++ = static_cast<Char>(0xD800 + (C >> 10));
                *W++ = static_cast<Char>(0xDC00 + (C & 0x3FF));
                return;
            }
        }
        *W++ = static_cast<Char>(C);
    };
    const auto* P = reinterpret_cast<const unsigned char*>(S.data());
    const size_t N = S.size();
    // Whether the Block bytes from I on are ASCII; they are then widened.
    const auto TakeASCII = [&]<size_t Block>(size_t& I) {
        // Near the end of the text the long block no longer fits, then the short one, and the last
        // few bytes are decoded singly.
        if (I + Block > N) return false;
        unsigned char Any = 0;
        for (size_t K = 0; K < Block; ++K) Any |= P[I + K];
        if (Any >= 0x80) return false;
        for (size_t K = 0; K < Block; ++K) W[K] = static_cast<Char>(P[I + K]);
        W += Block;
        I += Block;
        return true;
    };
    for (size_t I = Prefix; I < N;) {
        // Most text is ASCII, taken a block at a time while it lasts: a long
        // one, else a short one where a character beyond ASCII is near.
        if (TakeASCII.operator()<32>(I) || TakeASCII.operator()<8>(I)) continue;
        const unsigned char Lead = P[I];
        if (Lead < 0x80) {
            *W++ = static_cast<Char>(Lead);
            ++I;
            continue;
        }
        // The well-formed ranges: the second byte's range excludes overlong
        // forms, surrogates and code points above U+10FFFF.
        size_t Length;
        char32_t C;
        unsigned char Low = 0x80, High = 0xBF;
        // C0 and C1 are missing from the ranges because they could only start overlong forms, and
        // F5 upwards because it would pass U+10FFFF; they end in the last branch together with
        // stray continuation bytes.
        if (Lead >= 0xC2 && Lead <= 0xDF) {
            Length = 2;
            C = Lead & 0x1F;
        } else if (Lead >= 0xE0 && Lead <= 0xEF) {
            Length = 3;
            C = Lead & 0x0F;
            if (Lead == 0xE0) Low = 0xA0;
            if (Lead == 0xED) High = 0x9F;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            Length = 4;
            C = Lead & 0x07;
            if (Lead == 0xF0) Low = 0x90;
            if (Lead == 0xF4) High = 0x8F;
        } else {
            // Such a byte cannot start a sequence, so it is replaced alone and the next byte is
            // tried as a lead.
            Put(ReplacementChar);
            ++I;
            continue;
        }
        // A broken sequence yields one U+FFFD for its valid start; the byte
        // that broke it starts the next character.
        size_t J = I + 1;
        // The narrowed range applies to the second byte only and is widened after it. For E2 82 41
        // the loop stops at 41 after two of three bytes: one U+FFFD is written, and I = J makes 41
        // the next character, "A".
        for (; J < I + Length && J < N && P[J] >= Low && P[J] <= High; ++J) {
            C = (C << 6) | (P[J] & 0x3F);
            Low = 0x80;
            High = 0xBF;
        }
        Put(J == I + Length ? C : ReplacementChar);
        I = J;
    }
    // Cuts off the zero Chars left over from the byte count.
    Out.resize(static_cast<size_t>(W - Out.data()));
    return Out;
}

// ---- UTF-16 ----------------------------------------------------------------

namespace {

// Tells whether each character takes one UTF-16 unit. With 32-bit characters all values are joined
// with OR: the result stays below 0x10000 exactly when each of them does.
template <class TChar>
bool SingleUnitsOf(const std::basic_string<TChar>& S) {
    if constexpr (sizeof(TChar) == 2)
        return true;
    else  // every character looked at, so that the loop runs on vectors
        return std::transform_reduce(S.begin(), S.end(), std::make_unsigned_t<TChar>(0), std::bit_or<>(),
                                     [](TChar C) { return static_cast<std::make_unsigned_t<TChar>>(C); }) < 0x10000;
}

}  // namespace

bool SingleUnits(const String& S) { return SingleUnitsOf(S); }

std::u16string StringToUTF16(const String& S) {
    if constexpr (sizeof(Char) == 2) {
        return std::u16string(S.begin(), S.end());
    } else {
        // Without characters above U+FFFF there is nothing to split, and the whole text is
        // narrowed at once.
        if (SingleUnits(S)) return std::u16string(S.begin(), S.end());
        std::u16string Out;
        Out.reserve(S.size());
        for (const Char C : S) {
            auto Code = static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(C));
            // Values that are no code point cannot be written as a pair. A lone surrogate is below
            // this limit and is copied as it is, unlike in UTF8Encode.
            if (Code > 0x10FFFF) Code = ReplacementChar;
            if (Code >= 0x10000) {
                Out += static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10));
                Out += static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF));
            } else {
                Out += static_cast<char16_t>(Code);
            }
        }
        return Out;
    }
}

// Surrogates without a partner are kept rather than replaced, so UTF-16 text taken through here
// and back through StringToUTF16 returns unchanged.
String UTF16ToString(std::u16string_view S) {
    // Where a String holds UTF-16 itself, or no pair is to be joined, the
    // code units carry over as they are.
    if (sizeof(Char) == 2 || std::none_of(S.begin(), S.end(), [](char16_t C) { return IsHighSurrogate(C); }))
        return String(S.begin(), S.end());
    String Out;
    Out.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        char32_t C = S[I];
        // The bound is tested before the next unit is read; a high surrogate at the end falls
        // through and is appended alone.
        if (IsHighSurrogate(C) && I + 1 < S.size() && IsLowSurrogate(S[I + 1])) {
            C = 0x10000 + ((C - 0xD800) << 10) + (S[I + 1] - 0xDC00);
            ++I;
        }
        AppendCodePoint(Out, C);
    }
    return Out;
}

// ---- ANSI ------------------------------------------------------------------

AnsiString AnsiEncode(const String& S) {
#ifdef _WIN32
    // The system call treats a length of zero as an error, so empty text is answered here.
    if (S.empty()) return AnsiString();
    // Called without a buffer, it only tells the number of bytes; the second call, with the same
    // arguments, fills them in.
    const int Size = WideCharToMultiByte(CP_ACP, 0, S.data(), static_cast<int>(S.size()), nullptr, 0, nullptr, nullptr);
    AnsiString Out(Size, '\0');
    WideCharToMultiByte(CP_ACP, 0, S.data(), static_cast<int>(S.size()), Out.data(), Size, nullptr, nullptr);
    return Out;
#else
    AnsiString Out;
    Out.reserve(S.size());
    // Code points up to U+00FF become the byte of the same value, so U+00E9 is E9; anything above
    // becomes a question mark.
    for (const Char C : S) Out += static_cast<uint32_t>(C) <= 0xFF ? static_cast<char>(C) : '?';
    return Out;
#endif
}

// ---- Formatting ------------------------------------------------------------

namespace {

// A finite value as decimal digits: Digits[0].Digits[1..] x 10^Exponent,
// without trailing zeros; no digits is zero.
struct TDecimal {
    // Stays false for zero: the functions that find no digits left reset the whole value, so that
    // -0.0 or a rounded -0.001 prints without a minus sign.
    bool Negative = false;
    std::string Digits;
    // The power of ten of the first digit: 1234.5 is the digits 12345 with exponent 3, and 0.05 is
    // the digit 5 with exponent -2.
    int32_t Exponent = 0;
};

// From the scientific text of a finite value.
TDecimal ScientificDecimal(std::string_view Text) {
    const size_t E = Text.find('e');
    TDecimal D;
    D.Negative = Text[0] == '-';
    for (char C : Text.substr(0, E))
        if (C >= '0' && C <= '9') D.Digits += C;
    // std::from_chars accepts a minus sign but no plus sign, so a "+" after the "e" is stepped
    // over.
    std::from_chars(Text.data() + E + (Text[E + 1] == '+' ? 2 : 1), Text.data() + Text.size(), D.Exponent);
    // When all digits are zeros the search gives npos, and npos + 1 is 0, so everything is erased
    // and the value counts as zero.
    D.Digits.erase(D.Digits.find_last_not_of('0') + 1);
    if (D.Digits.empty()) D = TDecimal();
    return D;
}

TDecimal ToDecimal(double Value) {
    // 17 significant digits tell every double apart.
    char Buffer[32];
    const auto End = std::to_chars(std::begin(Buffer), std::end(Buffer), Value, std::chars_format::scientific, 16).ptr;
    return ScientificDecimal(std::string_view(Buffer, static_cast<size_t>(End - Buffer)));
}

// The fewest digits that read back as Value.
TDecimal ShortestDecimal(double Value) {
    // The longest text has 24 characters: sign, 17 digits, point and an exponent such as e+308.
    char Buffer[32];
    const auto End = std::to_chars(std::begin(Buffer), std::end(Buffer), Value, std::chars_format::scientific).ptr;
    return ScientificDecimal(std::string_view(Buffer, static_cast<size_t>(End - Buffer)));
}

// The double nearest to D; an infinity or zero beyond the range.
double DecimalValue(const TDecimal& D) {
    // Putting all digits behind the point avoids splitting them, at the price of an exponent one
    // higher: 1234.5 is written as 0.12345e4.
    const std::string Text =
        (D.Negative ? "-0." : "0.") + (D.Digits.empty() ? "0" : D.Digits) + "e" + std::to_string(D.Exponent + 1);
    double Result = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Result);
    // Result is left untouched on this error, so the side that was missed is judged from the
    // exponent: a positive one means too large, otherwise too small.
    if (Error == std::errc::result_out_of_range) return D.Exponent > 0 ? (D.Negative ? -HUGE_VAL : HUGE_VAL) : 0.0;
    return Result;
}

// Keeps the first Keep digits, rounding half away from zero as the class
// library does.
void RoundDecimal(TDecimal& D, int32_t Keep) {
    if (Keep >= static_cast<int32_t>(D.Digits.size())) return;
    // The first digit lies at least one place below the first dropped one, so the value is under a
    // tenth of the last kept place: 0.0009 to two decimals is zero.
    if (Keep < 0) {
        D = TDecimal();
        return;
    }
    // The first dropped digit alone decides: 125 kept to two digits gives 13. Keep may be 0 here:
    // 0.006 to two decimals has its only digit dropped and still rounds up to 0.01.
    const bool Up = D.Digits[static_cast<size_t>(Keep)] >= '5';
    D.Digits.resize(static_cast<size_t>(Keep));
    // A carry turns trailing nines into zeros, which are not stored, so they are just removed. If
    // nothing is left, the value grew by a place: 9996 kept to three digits becomes 1 with the
    // exponent one higher.
    if (Up) {
        while (!D.Digits.empty() && D.Digits.back() == '9') D.Digits.pop_back();
        if (D.Digits.empty()) {
            D.Digits.push_back('1');
            ++D.Exponent;
        } else {
            ++D.Digits.back();
        }
    }
    D.Digits.erase(D.Digits.find_last_not_of('0') + 1);
    if (D.Digits.empty()) D = TDecimal();
}

// Any place outside the stored digits reads as zero, negative ones included; the layout functions
// rely on this for trailing zeros and for the zeros after "0.".
Char DigitAt(const TDecimal& D, int32_t Index) {
    return Index >= 0 && Index < static_cast<int32_t>(D.Digits.size()) ? static_cast<Char>(D.Digits[Index]) : L'0';
}

// D must already be rounded to Decimals places, since further digits are simply not written.
String FixedText(const TDecimal& D, int32_t Decimals, Char DecimalSeparator, std::optional<Char> ThousandSeparator) {
    String Integer;
    for (int32_t I = 0; I <= D.Exponent; ++I) Integer += DigitAt(D, I);
    if (Integer.empty()) Integer = L"0";
    String Result = D.Negative ? L"-" : L"";
    for (size_t I = 0; I < Integer.size(); ++I) {
        // Counts the digits still to come, so the groups are formed from the right: 1234567 gets
        // its separators before the 2 and before the 5.
        if (ThousandSeparator && I > 0 && (Integer.size() - I) % 3 == 0) Result += *ThousandSeparator;
        Result += Integer[I];
    }
    if (Decimals > 0) Result += DecimalSeparator;
    // The first decimal follows the digit of 10^0, at index Exponent + 1. For 0.05 the exponent is
    // -2, so index -1 gives 0 and index 0 gives 5.
    for (int32_t I = 1; I <= Decimals; ++I) Result += DigitAt(D, D.Exponent + I);
    return Result;
}

// "E", then the exponent's sign when negative (or always), then at least
// MinDigits digits.
String ExponentText(int32_t Exponent, bool ForceSign, size_t MinDigits) {
    String Digits = UnsignedToText(static_cast<uint64_t>(std::abs(Exponent)), 10);
    // With a minimum of three digits the exponent 5 becomes 005, as the 'E' format shows it.
    if (Digits.size() < MinDigits) Digits.insert(0, MinDigits - Digits.size(), L'0');
    return String(L"E") + (Exponent < 0 ? L"-" : ForceSign ? L"+" : L"") + Digits;
}

// Digits counts the digit before the separator too and is filled up with zeros: 1500 with 4 gives
// 1.500. D must be rounded to as many digits beforehand.
String MantissaText(const TDecimal& D, int32_t Digits, Char DecimalSeparator) {
    String Result = D.Negative ? L"-" : L"";
    Result += DigitAt(D, 0);
    if (Digits > 1) Result += DecimalSeparator;
    for (int32_t I = 1; I < Digits; ++I) Result += DigitAt(D, I);
    return Result;
}

// Fixed notation while it needs no more than Digits digits, from 0.00001 on;
// scientific otherwise.
String GeneralText(const TDecimal& D, int32_t Digits, Char DecimalSeparator) {
    const auto Count = static_cast<int32_t>(D.Digits.size());
    const bool Fixed = D.Digits.empty() || (D.Exponent >= -5 && D.Exponent < Digits);
    // The digits before the separator and the position of the first one after it.
    const int32_t Before = Fixed ? std::max(D.Exponent + 1, 1) : 1;
    // May be negative for values below 0.1, where the places before the first digit read as zeros:
    // 0.05 has After -1 and gives "0", the separator, "0", "5". For 1234.5 it is 4, and for a
    // whole number Count does not exceed it, so no separator is written.
    const int32_t After = Fixed ? D.Exponent + 1 : 1;
    String Result;
    Result.reserve(static_cast<size_t>(std::max(Count, Before) + 12));
    if (D.Negative) Result += L'-';
    for (int32_t I = 0; I < Before; ++I) Result += Fixed && D.Exponent < 0 ? L'0' : DigitAt(D, I);
    if (Count > After) {
        Result += DecimalSeparator;
        for (int32_t I = After; I < Count; ++I) Result += DigitAt(D, I);
    }
    if (!Fixed) {
        char Exponent[8];
        char* const End = std::to_chars(std::begin(Exponent), std::end(Exponent), D.Exponent).ptr;
        Result += L'E';
        Result.append(std::begin(Exponent), End);
    }
    return Result;
}

// Precision is the number of decimals for 'F' and 'N', the number of
// significant digits for 'E' and 'G'.
String FloatText(double Value, Char Type, int32_t Precision, const TFormatSettings& Settings) {
    // TDecimal holds finite values only, so these are answered before the conversion.
    if (std::isnan(Value)) return L"NAN";
    if (std::isinf(Value)) return Value < 0 ? L"-INF" : L"INF";
    TDecimal D = ToDecimal(Value);
    const Char Separator = Settings.DecimalSeparator;
    switch (Type) {
    case L'F':
    case L'N': {
        const int32_t Decimals = std::min(Precision < 0 ? 2 : Precision, 18);
        // The digits before the point plus the decimals: 12.345 to two decimals has exponent 1 and
        // keeps four digits. For a value below 1 the sum may be zero or negative, which
        // RoundDecimal allows for.
        RoundDecimal(D, D.Exponent + 1 + Decimals);
        return FixedText(D, Decimals, Separator,
                         Type == L'N' ? std::optional<Char>(Settings.ThousandSeparator) : std::nullopt);
    }
    case L'E': {
        // A negative precision stands for the default. At least one digit is always kept, and
        // those past the 17 in D are written as zeros.
        const int32_t Digits = std::clamp(Precision < 0 ? 15 : Precision, 1, 18);
        RoundDecimal(D, Digits);
        return MantissaText(D, Digits, Separator) + ExponentText(D.Exponent, true, 3);
    }
    default: {
        const int32_t Digits = std::clamp(Precision < 0 ? 15 : Precision, 1, 18);
        RoundDecimal(D, Digits);
        return GeneralText(D, Digits, Separator);
    }
    }
}

class TFormatter {
public:
    TFormatter(const TFormatSettings& Settings, const String& Fmt, std::initializer_list<SysUtilsImpl::TFormatArg> Args)
        : FSettings(Settings), FFmt(Fmt), FArgs(Args) {}

    String Run() {
        String Result;
        size_t I = 0;
        while (I < FFmt.size()) {
            const size_t Percent = FFmt.find(L'%', I);
            // When no '%' is left, Percent is npos and the count is far too large; append cuts it
            // to the end of the string, and the next line leaves the loop.
            Result.append(FFmt, I, Percent - I);
            if (Percent == String::npos) break;
            I = Percent + 1;
            if (I < FFmt.size() && FFmt[I] == L'%') {
                Result += L'%';
                ++I;
            } else {
                Result += Specifier(I);
            }
        }
        return Result;
    }

private:
    // Declared as never returning, so callers need no value or branch after it.
    [[noreturn]] void Fail() const {
        throw EConvertError(L"Format '" + FFmt + L"' invalid or incompatible with argument");
    }

    const SysUtilsImpl::TFormatArg& NextArg() {
        if (FArgIndex >= FArgs.size()) Fail();
        return FArgs.begin()[FArgIndex++];
    }

    // Digits or '*' (the next argument, an integer); nothing when neither.
    std::optional<int32_t> Number(size_t& I) {
        if (I < FFmt.size() && FFmt[I] == L'*') {
            ++I;
            const auto Value = std::visit(
                [](auto V) -> std::optional<int64_t> {
                    // Only integers can serve as a width or precision. An unsigned value is
                    // limited before it is made signed, as a large one would turn negative.
                    if constexpr (std::is_same_v<decltype(V), int32_t> || std::is_same_v<decltype(V), int64_t>)
                        return V;
                    else if constexpr (std::is_same_v<decltype(V), uint64_t>)
                        return V <= uint64_t(INT32_MAX) ? std::optional<int64_t>(static_cast<int64_t>(V))
                                                        : std::nullopt;
                    else
                        return std::nullopt;
                },
                NextArg().FValue);
            if (!Value || *Value < INT32_MIN || *Value > INT32_MAX) Fail();
            return static_cast<int32_t>(*Value);
        }
        if (I >= FFmt.size() || FFmt[I] < L'0' || FFmt[I] > L'9') return std::nullopt;
        int32_t Value = 0;
        for (; I < FFmt.size() && FFmt[I] >= L'0' && FFmt[I] <= L'9'; ++I) {
            // Below this bound another digit always fits: 214748363 * 10 + 9 is 2147483639.
            if (Value > (INT32_MAX - 9) / 10) Fail();
            Value = Value * 10 + (FFmt[I] - L'0');
        }
        return Value;
    }

    // One conversion; I is just past its '%'.
    String Specifier(size_t& I) {
        // A leading number may be an argument index or a width; only a ':' after it tells which.
        std::optional<int32_t> Width = Number(I);
        if (I < FFmt.size() && FFmt[I] == L':') {
            if (!Width || *Width < 0) Fail();
            // The index counts from 0 and moves the position for good: after "%1:s" a plain "%s"
            // takes argument 2, so "%0:s %0:s" is the way to repeat one.
            FArgIndex = static_cast<size_t>(*Width);
            ++I;
            Width.reset();
        }
        bool Left = false;
        if (I < FFmt.size() && FFmt[I] == L'-') {
            Left = true;
            ++I;
        }
        // The width follows the '-' in "%-8d", where the first attempt found no number; one read
        // before stays.
        if (!Width) Width = Number(I);
        int32_t Precision = -1;  // the type's default
        if (I < FFmt.size() && FFmt[I] == L'.') {
            ++I;
            // A '.' without digits means 0. A negative value from '*' falls back to -1, the
            // default.
            Precision = std::max(Number(I).value_or(0), -1);
        }
        if (I >= FFmt.size()) Fail();
        const Char Type = UpCase(FFmt[I++]);
        // NextArg comes after the '*' of width and precision, so in the argument list those two
        // stand before the value they apply to.
        String Text = Convert(Type, Precision, NextArg());
        const auto Pad = static_cast<size_t>(std::max(Width.value_or(0), 0));
        // Width is a minimum; longer text is never cut.
        if (Text.size() < Pad) Text.insert(Left ? Text.end() : Text.begin(), Pad - Text.size(), L' ');
        return Text;
    }

    String Convert(Char Type, int32_t Precision, const SysUtilsImpl::TFormatArg& Arg) {
        const auto& Value = Arg.FValue;
        switch (Type) {
        case L'D':
        case L'U':
        case L'X': {
            // 'd' reads the value as signed, 'u' and 'x' as the bits of its own width.
            bool Negative = false;
            uint64_t Bits = 0;
            if (const auto* V = std::get_if<int32_t>(&Value)) {
                Negative = Type == L'D' && *V < 0;
                // The negative case is widened before it is negated, so the lowest value works.
                // Otherwise the cast to uint32_t keeps the value at its own width: -1 as 'x' gives
                // eight F, while an int64_t gives sixteen.
                Bits = Negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(*V)) : static_cast<uint32_t>(*V);
            } else if (const auto* V = std::get_if<int64_t>(&Value)) {
                Negative = Type == L'D' && *V < 0;
                Bits = Negative ? 0 - static_cast<uint64_t>(*V) : static_cast<uint64_t>(*V);
            } else if (const auto* V = std::get_if<uint64_t>(&Value)) {
                Bits = *V;
            } else {
                Fail();
            }
            String Digits = UnsignedToText(Bits, Type == L'X' ? 16 : 10);
            // Precision is the least number of digits, and the sign is added after it: -5 with
            // "%.3d" gives "-005".
            if (static_cast<int32_t>(Digits.size()) < Precision) Digits.insert(0, Precision - Digits.size(), L'0');
            return Negative ? L"-" + Digits : Digits;
        }
        case L'S': {
            String Text;
            if (const auto* V = std::get_if<std::wstring_view>(&Value))
                Text = String(*V);
            else if (const auto* C = std::get_if<wchar_t>(&Value))
                Text = String(1, *C);
            else
                Fail();
            // For text the precision is a maximum length.
            if (Precision >= 0 && Text.size() > static_cast<size_t>(Precision)) Text.resize(Precision);
            return Text;
        }
        case L'F':
        case L'E':
        case L'G':
        case L'N': {
            // An integer argument is not converted: "%f" with one raises the format error.
            const auto* V = std::get_if<double>(&Value);
            if (!V) Fail();
            return FloatText(*V, Type, Precision, FSettings);
        }
        default:
            Fail();
        }
    }

    // Both references and FArgs point to the caller's objects, so a formatter must not outlive the
    // call that made it; FormatArgs uses it within one expression.
    const TFormatSettings& FSettings;
    const String& FFmt;
    std::initializer_list<SysUtilsImpl::TFormatArg> FArgs;
    size_t FArgIndex = 0;
};

}  // namespace

String SysUtilsImpl::FormatArgs(const TFormatSettings& Settings, const String& Fmt,
                                std::initializer_list<TFormatArg> Args) {
    return TFormatter(Settings, Fmt, Args).Run();
}

// At 15 digits the noise of binary fractions disappears: 0.1 + 0.2 shows as 0.3. The text may
// therefore read back as a neighbouring value; FloatToStrExact avoids that.
String FloatToStr(double Value, const TFormatSettings& Settings) { return FloatText(Value, L'G', 15, Settings); }

// Gives the 15-digit text when it reads back as Value, and otherwise the shortest text that does:
// 0.1 + 0.2 needs 0.30000000000000004.
String FloatToStrExact(double Value, const TFormatSettings& Settings) {
    if (!std::isfinite(Value)) return FloatToStr(Value, Settings);
    const TDecimal Shortest = ShortestDecimal(Value);
    const auto Count = static_cast<int32_t>(Shortest.Digits.size());
    // A normal value whose fewest digits are at most 15 has them as its
    // 15-digit text too: the neighbouring 15-digit decimals lie further away
    // than its rounding reaches. Subnormal values have fewer digits of their
    // own, and their 15-digit text is checked.
    if (Count <= 15 && (Value == 0 || std::isnormal(Value)))
        return GeneralText(Shortest, 15, Settings.DecimalSeparator);
    TDecimal Fifteen = ToDecimal(Value);
    RoundDecimal(Fifteen, 15);
    // The smallest subnormal has the single shortest digit 5, but its 15-digit form
    // 4.94065645841247E-324 reads back as well and is preferred, so the text agrees with
    // FloatToStr.
    if (DecimalValue(Fifteen) == Value) return GeneralText(Fifteen, 15, Settings.DecimalSeparator);
    // Room for every digit of the shortest form, so that fixed notation is not given up merely
    // because 16 or 17 are needed.
    return GeneralText(Shortest, std::max(Count, 15), Settings.DecimalSeparator);
}

// Accepts spaces around the number, a sign, digits with at most one decimal separator, and an
// exponent; thousand separators, NAN and INF are refused. Value is written only on success.
bool TextToFloat(std::wstring_view S, double& Value, const TFormatSettings& Settings) {
    size_t I = 0;
    const auto Digits = [&]() {
        const size_t Start = I;
        while (I < S.size() && S[I] >= L'0' && S[I] <= L'9') ++I;
        return S.substr(Start, I - Start);
    };
    while (I < S.size() && S[I] == L' ') ++I;
    bool Negative = false;
    if (I < S.size() && (S[I] == L'+' || S[I] == L'-')) Negative = S[I++] == L'-';
    const std::wstring_view Integer = Digits();
    std::wstring_view Fraction;
    if (I < S.size() && S[I] == Settings.DecimalSeparator) {
        ++I;
        Fraction = Digits();
    }
    // One side of the separator may be empty but not both: "5" with a trailing separator and ".5"
    // pass, a separator alone does not.
    if (Integer.empty() && Fraction.empty()) return false;
    int32_t Exponent = 0;  // saturates far beyond the range of a double
    if (I < S.size() && (S[I] == L'E' || S[I] == L'e')) {
        ++I;
        bool NegativeExponent = false;
        if (I < S.size() && (S[I] == L'+' || S[I] == L'-')) NegativeExponent = S[I++] == L'-';
        const std::wstring_view Run = Digits();
        if (Run.empty()) return false;
        // Cut to 99999 after every digit, so the next step reaches 999999 at most and an exponent
        // of any length cannot overflow.
        for (const wchar_t C : Run) Exponent = std::min(Exponent * 10 + static_cast<int32_t>(C - L'0'), 99999);
        if (NegativeExponent) Exponent = -Exponent;
    }
    while (I < S.size() && S[I] == L' ') ++I;
    if (I != S.size()) return false;

    // A whole number of up to 15 digits, as most lengths are, is exact in
    // a double: read at once.
    if (Fraction.empty() && Exponent == 0 && Integer.size() <= 15) {
        int64_t Whole = 0;
        for (const wchar_t C : Integer) Whole = Whole * 10 + (C - L'0');
        // Negated as a double, so that "-0" keeps its sign.
        Value = Negative ? -static_cast<double>(Whole) : static_cast<double>(Whole);
        return true;
    }
    // "-I.FeX" in the form from_chars reads, the digits narrowed as they are.
    std::string Text;
    const auto AppendDigits = [&](std::wstring_view Run) {
        // Puts a digit on either side of the point even where the input had none: ".5" becomes
        // "0.5e0".
        if (Run.empty()) Text += '0';
        for (const wchar_t C : Run) Text += static_cast<char>(C);
    };
    if (Negative) Text += '-';
    AppendDigits(Integer);
    Text += '.';
    AppendDigits(Fraction);
    Text += 'e';
    char ExponentText[12];
    Text.append(ExponentText, std::to_chars(std::begin(ExponentText), std::end(ExponentText), Exponent).ptr);
    double Result;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Result);
    if (Error == std::errc::result_out_of_range) {
        // Out of range either way: too large fails, too small is zero. The
        // first significant digit stands at 10^(Scale - 1).
        const size_t Lead = Integer.find_first_not_of(L'0');
        const int64_t Scale = Lead != std::wstring_view::npos
                                  ? static_cast<int64_t>(Integer.size() - Lead)
                                  : -static_cast<int64_t>(std::min(Fraction.find_first_not_of(L'0'), Fraction.size()));
        if (Scale + Exponent > 0) return false;
        Result = Negative ? -0.0 : 0.0;
    } else if (Error != std::errc() || End != Text.data() + Text.size()) {
        return false;
    }
    Value = Result;
    return true;
}

// ---- Paths and files -------------------------------------------------------

namespace {

bool IsPathDelimiter(Char C) {
#ifdef _WIN32
    return C == L'\\' || C == L'/';
#else
    return C == L'/';
#endif
}

bool EndsFolder(Char C) {
#ifdef _WIN32
    // A drive's colon ends a folder too: "C:name" splits into "C:" and "name".
    if (C == L':') return true;
#endif
    return IsPathDelimiter(C);
}

// The index of the last character that ends a folder name, or npos.
size_t LastFolderEnd(const String& FileName) {
    const auto It = std::find_if(FileName.rbegin(), FileName.rend(), EndsFolder);
    // The reverse position turned into an index from the front; with no match the name has no
    // folder part.
    return It == FileName.rend() ? String::npos : static_cast<size_t>(FileName.rend() - It - 1);
}

std::filesystem::path ToPath(const String& FileName) {
#ifdef _WIN32
    return std::filesystem::path(FileName);
#else
    // The native narrow form is UTF-8; the wide constructor would depend on the C locale.
    return std::filesystem::path(UTF8Encode(FileName));
#endif
}

std::filesystem::file_status StatusOf(const String& FileName) {
    // With an error code the call does not throw: a missing or unreachable file gets a status for
    // which the existence tests answer false.
    std::error_code Error;
    return std::filesystem::status(ToPath(FileName), Error);
}

}  // namespace

// An empty string also gets the delimiter and so becomes the root.
String IncludeTrailingPathDelimiter(const String& S) {
    return !S.empty() && IsPathDelimiter(S.back()) ? S : S + PathDelim;
}

// Removes a single delimiter, not a run of them; the root "/" becomes empty.
String ExcludeTrailingPathDelimiter(const String& S) {
    return !S.empty() && IsPathDelimiter(S.back()) ? S.substr(0, S.size() - 1) : S;
}

// Keeps the delimiter at the end, so this and ExtractFileName joined together give FileName again.
String ExtractFilePath(const String& FileName) {
    const size_t End = LastFolderEnd(FileName);
    return End == String::npos ? String() : FileName.substr(0, End + 1);
}

String ExtractFileName(const String& FileName) {
    const size_t End = LastFolderEnd(FileName);
    return End == String::npos ? FileName : FileName.substr(End + 1);
}

String ExtractFileExt(const String& FileName) {
    // Searched in the name only, so that a dot in a folder's name does not count. The result
    // includes the dot, and a name such as ".profile" is extension throughout.
    const String Name = ExtractFileName(FileName);
    const size_t Dot = Name.rfind(L'.');
    return Dot == String::npos ? String() : Name.substr(Dot);
}

bool FileExists(const String& FileName) {
    const auto Status = StatusOf(FileName);
    // Whatever exists and is not a folder counts, not only regular files.
    return std::filesystem::exists(Status) && !std::filesystem::is_directory(Status);
}

String ExpandFileName(const String& FileName) {
#ifdef _WIN32
    // Without a buffer the answer includes the terminating NUL; the second call's answer does not,
    // so success there is less than Length.
    const DWORD Length = GetFullPathNameW(FileName.c_str(), 0, nullptr, nullptr);
    if (Length == 0) return FileName;
    String Full(Length, L'\0');
    const DWORD Written = GetFullPathNameW(FileName.c_str(), Length, Full.data(), nullptr);
    // The current folder may have changed between the two calls and made the path longer; then, as
    // on any error, the name is returned as it came.
    if (Written == 0 || Written >= Length) return FileName;
    Full.resize(Written);
    return Full;
#else
    std::error_code Error;
    const auto Full = std::filesystem::absolute(ToPath(FileName), Error);
    // Removes "." and ".." by the text alone, without following links; the file need not exist.
    return Error ? FileName : UTF8Decode(Full.lexically_normal().string());
#endif
}

bool DirectoryExists(const String& Directory) { return std::filesystem::is_directory(StatusOf(Directory)); }

bool ForceDirectories(const String& Dir) {
    if (Dir.empty()) return false;
    std::error_code Error;
    std::filesystem::create_directories(ToPath(Dir), Error);
    // The result is read from the disk: create_directories answers false for folders that already
    // existed, which is success here.
    return DirectoryExists(Dir);
}

namespace {

#ifdef _WIN32
String LastErrorText() {
    wchar_t* Text = nullptr;
    const DWORD Length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
    // System messages end with a line break, which TrimRight takes off.
    const String Result = TrimRight(String(Text, Length));
    // The system allocated the buffer because of the ALLOCATE_BUFFER flag, and the caller has to
    // free it.
    LocalFree(Text);
    return Result;
}

// Writes and flushes Temp, then moves it over FileName; the reason of the
// first step that fails.
std::optional<String> WriteAndReplace(const String& Temp, const String& FileName, std::string_view Bytes) {
    // Opened without sharing, so nothing else can open the file while it is written; one left over
    // under this name is overwritten.
    const HANDLE File =
        CreateFileW(Temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) return LastErrorText();
    DWORD Written = 0;
    // The flush belongs to success: the file must be on the disk before it takes the place of the
    // old one.
    const bool Stored = WriteFile(File, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr) &&
                        Written == Bytes.size() && FlushFileBuffers(File);
    // The text is fetched before CloseHandle, which may replace the last error.
    const std::optional<String> WriteError = Stored ? std::nullopt : std::optional(LastErrorText());
    // Closed before the move, as a file open without sharing cannot be renamed.
    CloseHandle(File);
    if (WriteError) return WriteError;
    if (!MoveFileExW(Temp.c_str(), FileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastErrorText();
    return std::nullopt;
}

void DeleteTemporary(const String& Temp) { DeleteFileW(Temp.c_str()); }

bool IsReadOnlyFile(const String& FileName) {
    const DWORD Attributes = GetFileAttributesW(FileName.c_str());
    // A file that does not exist, or cannot be asked about, is not read-only.
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY);
}
#else
String ErrnoText() { return UTF8Decode(std::generic_category().message(errno)); }

std::optional<String> WriteAndReplace(const String& Temp, const String& FileName, std::string_view Bytes) {
    // The mode is narrowed by the process's umask; the descriptor is not passed on to programs
    // started meanwhile.
    const int File = open(UTF8Encode(Temp).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (File < 0) return ErrnoText();
    bool Stored = true;
    for (size_t Done = 0; Stored && Done < Bytes.size();) {
        // write may take fewer bytes than offered, so the loop continues behind those stored.
        const ssize_t Count = write(File, Bytes.data() + Done, Bytes.size() - Done);
        Stored = Count > 0;
        if (Stored) Done += static_cast<size_t>(Count);
    }
    // Forces the data to the disk before the rename, so that FileName cannot come to stand for a
    // file whose content is still missing.
    Stored = Stored && fsync(File) == 0;
    // Read before close, which may overwrite errno.
    const std::optional<String> WriteError = Stored ? std::nullopt : std::optional(ErrnoText());
    close(File);
    if (WriteError) return WriteError;
    // rename replaces an existing file in one step: whoever opens FileName gets the old content or
    // the new, never a part.
    if (rename(UTF8Encode(Temp).c_str(), UTF8Encode(FileName).c_str()) != 0) return ErrnoText();
    return std::nullopt;
}

void DeleteTemporary(const String& Temp) { unlink(UTF8Encode(Temp).c_str()); }

// Read-only as the owner's mode bits say, whoever runs the program.
bool IsReadOnlyFile(const String& FileName) {
    struct stat Status;
    return stat(UTF8Encode(FileName).c_str(), &Status) == 0 && S_ISREG(Status.st_mode) && !(Status.st_mode & S_IWUSR);
}
#endif

}  // namespace

// Writes a neighbouring file in full and moves it over FileName. If any step fails, the old file
// is still in place, the temporary one is deleted, and EFCreateError carries the system's reason.
void WriteFileAtomically(const String& FileName, std::string_view Bytes) {
    // Moving a file over it would go round the mark that writing honours.
    if (IsReadOnlyFile(FileName))
        throw EFCreateError(Format(L"Cannot create file \"%s\". The file is read-only.", FileName));
    // Beside the target, so that both lie on one volume, where a move is a rename and not a copy.
    const String Temp = FileName + L".tmp";
    if (const std::optional<String> Reason = WriteAndReplace(Temp, FileName, Bytes)) {
        DeleteTemporary(Temp);
        throw EFCreateError(Format(L"Cannot create file \"%s\". %s", FileName, *Reason));
    }
}

// ---- Dates and times -------------------------------------------------------

namespace {

constexpr int64_t MSecsPerDay = 86400000;
constexpr int64_t DaysBefore1970 = 25569;  // from 1899-12-30 to 1970-01-01

bool IsLeapYear(int64_t Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

// Month must be 1 to 12, as it indexes the table.
unsigned DaysInMonth(int64_t Year, unsigned Month) {
    static constexpr unsigned Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

// Days from 1899-12-30 of a date of the proleptic Gregorian calendar, and
// back (counting in 400-year eras from 0000-03-01).
int64_t DayNumber(int64_t Year, unsigned Month, unsigned Day) {
    // January and February count to the year before, so the year starts in March and the leap day
    // comes last, where it shifts no other month.
    Year -= Month <= 2;
    // Rounds down for negative years too, so that YearOfEra is always 0 to 399.
    const int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
    const auto YearOfEra = static_cast<unsigned>(Year - Era * 400);
    // The months from March on repeat a pattern of 153 days in five months; the formula gives the
    // days before each: 0 for March, 31 for April, 61 for May.
    const unsigned DayOfYear = (153 * (Month > 2 ? Month - 3 : Month + 9) + 2) / 5 + Day - 1;
    const unsigned DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    // 146097 is the days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 the era is 4 and the day of the era 135080; 584388 + 135080 - 719468 is 0, which
    // leaves 25569.
    return Era * 146097 + DayOfEra - 719468 + DaysBefore1970;
}

void CivilDate(int64_t DayNo, int64_t& Year, unsigned& Month, unsigned& Day) {
    const int64_t Z = DayNo - DaysBefore1970 + 719468;
    const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const auto DayOfEra = static_cast<unsigned>(Z - Era * 146097);
    // Takes out the leap days gone by, so that a division by 365 gives the year. Day 135080
    // becomes 135080 - 92 + 3 = 134991, which is year 369.
    const unsigned YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const unsigned DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    // The inverse of the month formula in DayNumber: day 306 gives index 10, which is January.
    const unsigned MonthIndex = (5 * DayOfYear + 2) / 153;
    Day = DayOfYear - (153 * MonthIndex + 2) / 5 + 1;
    Month = MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9;
    // Gives January and February back the year that DayNumber took from them.
    Year = static_cast<int64_t>(YearOfEra) + Era * 400 + (Month <= 2);
}

// A value as milliseconds on the time line from 1899-12-30 00:00, rounded as
// the class library rounds; none for a value too far out to count in them.
std::optional<int64_t> TimeLineMSecs(TDateTime Value) {
    // Written as a negation so that NaN, for which every comparison is false, is refused too. The
    // bound keeps the product below 8.64e18, within an int64_t.
    if (!(std::fabs(Value) < 1e11)) return std::nullopt;
    // In a negative value the fraction still counts forwards from midnight, so -1.25 is 06:00 on
    // 1899-12-29. Its -108000000 ms split into -86400000 for the day and +21600000 for the time,
    // together -64800000.
    const auto MSecs = static_cast<int64_t>(std::nearbyint(Value * MSecsPerDay));
    // The whole days count towards 0; the time of day always forwards.
    return MSecs / MSecsPerDay * MSecsPerDay + (MSecs < 0 ? -MSecs : MSecs) % MSecsPerDay;
}

// The decimal digits of Value, with zeros before them up to MinDigits,
// appended to Out.
void AppendDigits(String& Out, unsigned Value, size_t MinDigits) {
    Char Buffer[16];
    Char* P = std::end(Buffer);
    do {
        *--P = static_cast<Char>(L'0' + Value % 10);
        Value /= 10;
    } while (Value != 0);
    const auto Count = static_cast<size_t>(std::end(Buffer) - P);
    if (Count < MinDigits) Out.append(MinDigits - Count, L'0');
    Out.append(P, std::end(Buffer));
}

}  // namespace

// The inverse of TimeLineMSecs. For -64800000 the remainder is negative, so a day is borrowed: Day
// is -1 and Time 21600000, and the fraction is subtracted to give -1.25.
TDateTime TimeLineDateTime(int64_t MSecs) {
    int64_t Day = MSecs / MSecsPerDay;
    int64_t Time = MSecs % MSecsPerDay;
    if (Time < 0) {
        Time += MSecsPerDay;
        --Day;
    }
    const double Fraction = static_cast<double>(Time) / MSecsPerDay;
    return Day >= 0 ? static_cast<double>(Day) + Fraction : static_cast<double>(Day) - Fraction;
}

bool TryEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day, TDateTime& Date) {
    // Month is tested before DaysInMonth uses it; the order of the conditions matters. Date stays
    // unchanged on failure.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
    Date = static_cast<double>(DayNumber(Year, Month, Day));
    return true;
}

bool TryEncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec, TDateTime& Time) {
    // Neither 24:00 nor a leap second 60 is a valid time.
    if (Hour >= 24 || Min >= 60 || Sec >= 60 || MSec >= 1000) return false;
    Time = static_cast<double>(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(uint16_t Year, uint16_t Month, uint16_t Day) {
    TDateTime Date;
    if (!TryEncodeDate(Year, Month, Day, Date)) throw EConvertError(L"Invalid argument to date encode");
    return Date;
}

TDateTime EncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec) {
    TDateTime Time;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, Time)) throw EConvertError(L"Invalid argument to time encode");
    return Time;
}

namespace {

// The fields of a value rounded to milliseconds on the time line (none for
// a value that is no date).
void DateFields(std::optional<int64_t> MSecs, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
    // Zeros are the answer for a value that is no date or lies outside the years 1 to 9999.
    Year = Month = Day = 0;
    if (!MSecs) return;
    int64_t Y;
    unsigned M, D;
    // Division cuts towards zero, so a negative count with a remainder needs one day less:
    // -64800000 / 86400000 is 0, and the correction makes it -1.
    CivilDate(*MSecs / MSecsPerDay - (*MSecs % MSecsPerDay < 0), Y, M, D);
    if (Y < 1 || Y > 9999) return;
    Year = static_cast<uint16_t>(Y);
    Month = static_cast<uint16_t>(M);
    Day = static_cast<uint16_t>(D);
}

void TimeFields(std::optional<int64_t> MSecs, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
    // Brings a negative remainder into the range of one day; a value that is no date reads as
    // midnight.
    const int64_t OfDay = MSecs ? (*MSecs % MSecsPerDay + MSecsPerDay) % MSecsPerDay : 0;
    Hour = static_cast<uint16_t>(OfDay / 3600000);
    Min = static_cast<uint16_t>(OfDay / 60000 % 60);
    Sec = static_cast<uint16_t>(OfDay / 1000 % 60);
    MSec = static_cast<uint16_t>(OfDay % 1000);
}

}  // namespace

void DecodeDate(TDateTime Date, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
    DateFields(TimeLineMSecs(Date), Year, Month, Day);
}

void DecodeTime(TDateTime Time, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
    TimeFields(TimeLineMSecs(Time), Hour, Min, Sec, MSec);
}

void DecodeDateTime(TDateTime Value, uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& Hour, uint16_t& Min,
                    uint16_t& Sec, uint16_t& MSec) {
    // Rounded once for both halves: a value a hair before midnight gives the next day at 00:00,
    // not the old day at 00:00.
    const auto MSecs = TimeLineMSecs(Value);
    DateFields(MSecs, Year, Month, Day);
    TimeFields(MSecs, Hour, Min, Sec, MSec);
}

// Adds on the time line, because adding a fraction to a negative TDateTime would move the time of
// day backwards. Value is returned unchanged when it is no date or the sum overflows.
TDateTime IncMilliSecond(TDateTime Value, int64_t NumberOfMilliSeconds) {
    const auto MSecs = TimeLineMSecs(Value);
    int64_t Sum;
    if (!MSecs || __builtin_add_overflow(*MSecs, NumberOfMilliSeconds, &Sum)) return Value;
    return TimeLineDateTime(Sum);
}

TDateTime Now() {
#ifdef _WIN32
    SYSTEMTIME T;
    // Date and time come from one reading, so they cannot fall on two sides of midnight.
    GetLocalTime(&T);
    return EncodeDate(T.wYear, T.wMonth, T.wDay) + EncodeTime(T.wHour, T.wMinute, T.wSecond, T.wMilliseconds);
#else
    timespec Clock;
    clock_gettime(CLOCK_REALTIME, &Clock);
    tm Local;
    localtime_r(&Clock.tv_sec, &Local);
    // The year counts from 1900 and the month from 0 in a tm. A leap second may give 60, which
    // EncodeTime would refuse with an exception, so it is held at 59.
    return EncodeDate(uint16_t(Local.tm_year + 1900), uint16_t(Local.tm_mon + 1), uint16_t(Local.tm_mday)) +
           EncodeTime(uint16_t(Local.tm_hour), uint16_t(Local.tm_min), uint16_t(std::min(Local.tm_sec, 59)),
                      uint16_t(Clock.tv_nsec / 1000000));
#endif
}

namespace {

String FormatFields(const String& Format, TDateTime DateTime, const TFormatSettings& Settings) {
    uint16_t Year, Month, Day, Hour, Min, Sec, MSec;
    DecodeDateTime(DateTime, Year, Month, Day, Hour, Min, Sec, MSec);
    String Result;
    Result.reserve(Format.size());  // what numeric fields take at most
    bool AfterHour = false;         // m and mm are minutes there
    size_t I = 0;
    while (I < Format.size()) {
        const Char C = Format[I];
        if (C == L'"' || C == L'\'') {
            // Quoted text is copied without its quotes; one that is never closed reaches to the
            // end of the format. AfterHour is left as it was.
            const size_t End = std::min(Format.find(C, I + 1), Format.size());
            Result.append(Format, I + 1, End - I - 1);
            I = End + 1;
            continue;
        }
        size_t Run = 1;
        while (I + Run < Format.size() && UpCase(Format[I + Run]) == UpCase(C)) ++Run;
        // A field: its value, and whether the run's first two letters pad it
        // to two digits.
        const auto Field = [&](unsigned Value) {
            AppendDigits(Result, Value, Run >= 2 ? 2 : 1);
            // Takes two letters at most; a longer run goes on as another field.
            I += std::min<size_t>(Run, 2);
        };
        switch (UpCase(C)) {
        case L'Y':
            if (Run <= 2)
                AppendDigits(Result, Year % 100, 2);
            else
                AppendDigits(Result, Year, 4);
            I += std::min<size_t>(Run, 4);
            break;
        case L'M':
            if (Run >= 3) {
                // A value without a date has month 0, which would index before the names; it
                // writes nothing.
                if (Month >= 1 && Month <= 12)
                    Result += (Run == 3 ? Settings.ShortMonthNames : Settings.LongMonthNames)[Month - 1];
                I += Run;
            } else {
                // In "yyyy-mm-dd hh:mm" the first mm is the month and the second the minutes.
                Field(AfterHour ? Min : Month);
            }
            break;
        case L'D':
            Field(Day);
            break;
        case L'H':
            Field(Hour);
            break;
        case L'N':
            Field(Min);
            break;
        case L'S':
            Field(Sec);
            break;
        case L'Z':
            AppendDigits(Result, MSec, Run >= 3 ? 3 : 1);
            I += Run >= 3 ? 3 : 1;
            break;
        default:
            Result += C == L'/' ? Settings.DateSeparator : C == L':' ? Settings.TimeSeparator : C;
            ++I;
            // Skips the update of AfterHour below, so that the ":" in "hh:mm" does not separate
            // the minutes from their hour.
            continue;
        }
        AfterHour = UpCase(C) == L'H';
    }
    return Result;
}

}  // namespace

String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& Settings) {
    return Format.empty() ? DateTimeToStr(DateTime, Settings) : FormatFields(Format, DateTime, Settings);
}

String DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings) {
    uint16_t Hour, Min, Sec, MSec;
    DecodeTime(DateTime, Hour, Min, Sec, MSec);
    // Calls FormatFields and not FormatDateTime, which hands an empty format back to this function
    // and would never end if ShortDateFormat were empty.
    String Result = FormatFields(Settings.ShortDateFormat, DateTime, Settings);
    // At midnight exactly the time is left out; TryStrToDateTime reads a date alone as midnight.
    if (Hour || Min || Sec || MSec) Result += L' ' + FormatFields(Settings.LongTimeFormat, DateTime, Settings);
    return Result;
}

// Reads a date, a date with a time, or a time alone, with the separators of Settings. A time alone
// gives a value on day 0. Value is written only on success.
bool TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& Settings) {
    const String Text = Trim(S);
    size_t I = 0;
    // Up to four digits at I.
    const auto Number = [&](unsigned& N) {
        const size_t Start = I;
        for (N = 0; I < Text.size() && I - Start < 4 && Text[I] >= L'0' && Text[I] <= L'9'; ++I)
            N = N * 10 + (Text[I] - L'0');
        return I > Start;
    };
    const auto Separator = [&](Char C) { return I < Text.size() && Text[I] == C && ++I; };

    TDateTime Date = 0;
    unsigned Fields[3];
    if (Number(Fields[0]) && Separator(Settings.DateSeparator) && Number(Fields[1]) &&
        Separator(Settings.DateSeparator) && Number(Fields[2])) {
        // The fields stand in the order of the short date's letters.
        unsigned Year = 0, Month = 0, Day = 0;
        size_t Field = 0;
        for (const Char C : Settings.ShortDateFormat) {
            unsigned* const Target = UpCase(C) == L'Y'   ? &Year
                                     : UpCase(C) == L'M' ? &Month
                                     : UpCase(C) == L'D' ? &Day
                                                         : nullptr;
            // A letter takes a field at its first appearance and is passed over when repeated.
            // With "dd/mm/yyyy", "31/12/2024" gives day 31, month 12 and year 2024. The year is
            // taken as written: 24 is the year 24.
            if (Target && !*Target && Field < 3) *Target = Fields[Field++];
        }
        if (Field < 3 ||
            !TryEncodeDate(static_cast<uint16_t>(Year), static_cast<uint16_t>(Month), static_cast<uint16_t>(Day), Date))
            return false;
        while (I < Text.size() && Text[I] == L' ') ++I;
        if (I == Text.size()) {
            Value = Date;
            return true;
        }
    } else {
        // No date at the start, as in "12:30", where the date separator is missing after 12: read
        // again from the beginning as a time.
        I = 0;
    }
    unsigned Hour, Min, Sec = 0, MSec = 0;
    if (!Number(Hour) || !Separator(Settings.TimeSeparator) || !Number(Min)) return false;
    if (Separator(Settings.TimeSeparator) && !Number(Sec)) return false;
    if (Separator(Settings.DecimalSeparator)) {
        const size_t Start = I;
        // Number reads up to four digits, so a fourth one is noticed and refused here.
        if (!Number(MSec) || I - Start > 3) return false;
        // The digits are a decimal fraction of a second: "5" means 500 ms and "05" means 50.
        for (size_t Digits = I - Start; Digits < 3; ++Digits) MSec *= 10;
    }
    TDateTime Time;
    if (I != Text.size() || !TryEncodeTime(static_cast<uint16_t>(Hour), static_cast<uint16_t>(Min),
                                           static_cast<uint16_t>(Sec), static_cast<uint16_t>(MSec), Time))
        return false;
    // The time is made whole milliseconds again and added on the time line, so that it also counts
    // forwards for dates before 1899-12-30: day -1 with 06:00 gives -1.25.
    Value = IncMilliSecond(Date, std::llround(Time * 86400000.0));
    return true;
}
