#include "Writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "Values.h"

using namespace std::string_view_literals;

const TFormatSettings JSONFormatSettings = {L'.', L'\0', L'\0', L'\0', L"", L""};

namespace {

// A member or element without a value writes null, as a missing value does
// in JSON.
void WriteValue(TJSONWriter& Str, const std::shared_ptr<IJSONAncestor>& Value) {
    if (Value)
        Value->AsJSONString(Str);
    else
        Str.AppendASCII("null"sv);
}

bool IsContainer(const std::shared_ptr<IJSONAncestor>& Value) {
    const TDataType Type = Value ? Value->DataType() : dtNil;
    return Type == dtObject || Type == dtArray;
}

// The frame of an object or array: its brackets and each item between them,
// with a comma after all but the last. Inline always, in the writing of
// each container, whatever else its batch of sources holds.
template <class TItems, class TWriteItem>
[[gnu::always_inline]] inline void WriteContainer(TJSONWriter& Str, std::wstring_view Open, std::wstring_view Close,
                                                  const TItems& Items, TWriteItem WriteItem) {
    Str.Append(Open, true);
    Str.Inc();
    // A sixteenth of the items written tells about what the rest take: room
    // for it is made at once, with a sixteenth more, so that a long text is
    // not copied again and again as it grows.
    const size_t Start = Str.Length();
    const size_t Sample = Items.size() / 16;
    for (size_t I = 0; I < Items.size(); ++I) {
        if (I == Sample && Sample >= 16) {
            const size_t Taken = Str.Length() - Start;
            Str.Expect(Taken * 15 + Taken * 15 / 16);
        }
        WriteItem(Items[I]);
        if (I + 1 < Items.size()) Str.AppendASCII(Str.Ident() ? ",\r\n"sv : ","sv);
    }
    Str.Dec();
    if (Str.Ident()) Str.Append(L"\r\n"sv);
    Str.Append(Close);
}

// The digits of Value and the exponent of the first, where Value is a
// decimal of at most fifteen digits and at most eight decimals: found by
// scaling, the fewest decimals first, and kept only when the decimal divided
// back is Value (both operands exact, so the quotient is the double the
// decimal reads as). No other decimal of fifteen digits or fewer reads as the
// same double, so these are its fewest digits, but for zeros before the
// point.
bool ScaledDigits(double Value, char (&Digits)[20], size_t& Count, int& Exponent) {
    const double Magnitude = std::fabs(Value);
    double Scale = 1;
    for (int Decimals = 0; Decimals <= 8; ++Decimals, Scale *= 10) {
        const double Scaled = Magnitude * Scale;
        if (Scaled >= 1e15) return false;
        const auto Whole = static_cast<int64_t>(Scaled + 0.5);
        if (Whole == 0 || static_cast<double>(Whole) / Scale != Magnitude) continue;
        Count = static_cast<size_t>(std::to_chars(std::begin(Digits), std::end(Digits), Whole).ptr - Digits);
        Exponent = static_cast<int>(Count) - 1 - Decimals;
        return true;
    }
    return false;
}

// The fewest digits of Value and the exponent of the first, from the
// shortest scientific text that reads back as it.
void ShortestDigits(double Value, char (&Digits)[20], size_t& Count, int& Exponent) {
    char Scientific[32];  // -d.ddde-XXX
    char* const End = std::to_chars(std::begin(Scientific), std::end(Scientific), Value,
                                    std::chars_format::scientific)
                          .ptr;
    char* const E = std::find(Scientific, End, 'e');
    std::from_chars(E + 1 + (E[1] == '+'), End, Exponent);
    Count = 0;
    for (const char* P = Scientific; P != E && Count < std::size(Digits); ++P)
        if (*P >= '0' && *P <= '9') Digits[Count++] = *P;
    while (Count > 0 && Digits[Count - 1] == '0') --Count;
}

// Count bytes from From on to Out on, one at a time: a few digits, for which
// a call to copy memory costs more. Where they end.
char* CopyFew(const char* From, size_t Count, char* Out) {
    for (const char* const End = From + Count; From != End;) *Out++ = *From++;
    return Out;
}

// The most bytes ShortFixedText writes: a sign, "0." and up to five zeros
// before fifteen digits, or fifteen digits with a point.
constexpr size_t ShortFixedMost = 24;

// The text FloatToStrExact makes of a normal value whose fewest digits that
// read back as it are at most fifteen, from 1E-5 up to below 1E15: those
// digits in fixed notation, from Text on (room for ShortFixedMost bytes).
// Its length; 0 for any other value.
size_t ShortFixedText(double Value, char* Text) {
    if (!std::isnormal(Value)) return 0;
    char Digits[20] = {};
    size_t Count = 0;
    int Exponent = 0;
    if (!ScaledDigits(Value, Digits, Count, Exponent)) ShortestDigits(Value, Digits, Count, Exponent);
    if (Count > 15 || Exponent < -5 || Exponent >= 15) return 0;
    char* Out = Text;
    if (Value < 0) *Out++ = '-';
    if (Exponent < 0) {
        Out = CopyFew("0.00000", static_cast<size_t>(1 - Exponent), Out);
        Out = CopyFew(Digits, Count, Out);
    } else {
        const auto Whole = static_cast<size_t>(Exponent) + 1;
        Out = CopyFew(Digits, std::min(Count, Whole), Out);
        if (Count > Whole) {
            *Out++ = '.';
            Out = CopyFew(Digits + Whole, Count - Whole, Out);
        } else {
            Out = std::fill_n(Out, Whole - Count, '0');
        }
    }
    return static_cast<size_t>(Out - Text);
}

}  // namespace

void TJSONWriter::Indent() {
    std::fill_n(Room(static_cast<size_t>(FIdentOffset)), FIdentOffset, ' ');
    FLength += static_cast<size_t>(FIdentOffset);
}

TJSONWriter& TJSONWriter::AppendVal(int64_t Value, bool CRLF) {
    if (FIdent) Indent();
    // At most a sign and nineteen digits.
    AppendASCIIWith(20, [Value](char* Out) { return std::to_chars(Out, Out + 20, Value).ptr; });
    if (FIdent && CRLF) PutASCII(CRLFText);
    return *this;
}

TJSONWriter& TJSONWriter::AppendFloat(double Value) {
    // Written in the room, and kept when it is the text wanted.
    if (const size_t Length = ShortFixedText(Value, Room(ShortFixedMost)))
        FLength += Length;
    else
        Put(FloatToStrExact(Value, JSONFormatSettings));
    return *this;
}

namespace {

// A Char as the unsigned number it holds, with no sign to extend.
uint32_t Code(Char C) { return static_cast<std::make_unsigned_t<Char>>(C); }

// The most bytes a Char takes in the writer's text.
constexpr size_t MostBytes = 7;

// The bytes of a Char beyond ASCII from Out on; where they end. The forms
// of UTF-8 for every unit, surrogates too, as the bits of one Char: a lead
// byte that says how many bytes follow (in the old way of UTF-8 up to 31
// bits, 0xFE with six for the rest), six bits in each that follows.
char* PutSequence(char* Out, uint32_t C) {
    static constexpr unsigned char Leads[] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    const int More = C < 0x800 ? 1 : C < 0x10000 ? 2 : C < 0x200000 ? 3 : C < 0x4000000 ? 4 : C < 0x80000000 ? 5 : 6;
    *Out++ = static_cast<char>(Leads[More] | (More < 6 ? C >> (6 * More) : 0));
    for (int Shift = 6 * (More - 1); Shift >= 0; Shift -= 6) *Out++ = static_cast<char>(0x80 | ((C >> Shift) & 0x3F));
    return Out;
}

// The Char PutSequence wrote from In on; In moves past its bytes.
Char GetWide(const unsigned char*& In) {
    const unsigned char Lead = *In++;
    const int More = Lead >= 0xFE ? 6 : Lead >= 0xFC ? 5 : Lead >= 0xF8 ? 4 : Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : 1;
    uint32_t C = Lead & (0x3F >> More);
    for (int I = 0; I < More; ++I) C = (C << 6) | (*In++ & 0x3F);
    return static_cast<Char>(static_cast<std::make_unsigned_t<Char>>(C));
}

// The ASCII characters a JSON string escapes: quote, backslash and the
// control characters.
constexpr auto EscapedASCII = [] {
    std::array<bool, 128> Escaped{};
    for (size_t C = 0; C < Escaped.size(); ++C) Escaped[C] = C < 32 || C == '"' || C == '\\';
    return Escaped;
}();

// Whether a JSON string holds C as it stands: ASCII, and not escaped.
bool IsPlain(uint32_t C) { return C < 0x80 && !EscapedASCII[C]; }

// The escape of each control character: its text (a backslash and a
// letter, or \u and four hexadecimal digits) in the first six bytes and its
// length in the last, so that it is written in one step.
constexpr auto Escapes = [] {
    std::array<std::array<char, 8>, 32> Table{};
    constexpr char Hex[] = "0123456789abcdef";
    for (size_t C = 0; C < 32; ++C) Table[C] = {'\\', 'u', '0', '0', Hex[C >> 4], Hex[C & 15], 0, 6};
    for (const auto& [C, Letter] : {std::pair{8, 'b'}, {9, 't'}, {10, 'n'}, {12, 'f'}, {13, 'r'}})
        Table[C] = {'\\', Letter, 0, 0, 0, 0, 0, 2};
    return Table;
}();

// The escape of C, a quote, a backslash or a control character, from Out
// on; where it ends. There is room for eight bytes.
char* PutEscape(char* Out, uint32_t C) {
    if (C >= 32) {  // a quote or a backslash
        Out[0] = '\\';
        Out[1] = static_cast<char>(C);
        return Out + 2;
    }
    std::memcpy(Out, Escapes[C].data(), 8);
    return Out + Escapes[C][7];
}

#ifdef __SSE2__
// The Count (sixteen or eight) Chars from In on as bytes in Bytes' first
// sixteen (one byte each, of no use where the Char is not ASCII; zeros past
// Count), with a bit for each that is plain: ASCII that a JSON string does
// not escape. Packing with saturation keeps every Char beyond a byte's range
// out of the plain ones.
template <size_t Count>
unsigned PlainBlock(const Char* In, char* Bytes) {
    static_assert(Count == 16 || Count == 8);
    const auto* Units = reinterpret_cast<const __m128i*>(In);
    const __m128i Zero = _mm_setzero_si128();
    __m128i Packed;
    if constexpr (sizeof(Char) == 4) {
        const __m128i Low = _mm_packs_epi32(_mm_loadu_si128(Units), _mm_loadu_si128(Units + 1));
        Packed = _mm_packus_epi16(
            Low, Count == 16 ? _mm_packs_epi32(_mm_loadu_si128(Units + 2), _mm_loadu_si128(Units + 3)) : Zero);
    } else {
        Packed = _mm_packus_epi16(_mm_loadu_si128(Units), Count == 16 ? _mm_loadu_si128(Units + 1) : Zero);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Bytes), Packed);
    // Above 31 as a signed byte: neither a control character nor beyond ASCII.
    const __m128i Printable = _mm_cmpgt_epi8(Packed, _mm_set1_epi8(31));
    const __m128i Escaped =
        _mm_or_si128(_mm_cmpeq_epi8(Packed, _mm_set1_epi8('"')), _mm_cmpeq_epi8(Packed, _mm_set1_epi8('\\')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(Escaped, Printable)));
}
#endif

}  // namespace

char* TJSONWriter::PutWide(char* Out, uint32_t C) {
    FWide = true;
    FNotUTF8 |= (C >= 0xD800 && C < 0xE000) || C > 0x10FFFF;
    return PutSequence(Out, C);
}

void TJSONWriter::Put(std::wstring_view Text) {
    // Room for the text as ASCII, and for the most the rest can take at the
    // first Char that is not.
    char* Out = Room(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        const uint32_t C = Code(Text[I]);
        if (C < 0x80) {
            *Out++ = static_cast<char>(C);
            continue;
        }
        FLength = static_cast<size_t>(Out - FData.data());
        Out = PutWide(Room((Text.size() - I) * MostBytes), C);
    }
    FLength = static_cast<size_t>(Out - FData.data());
}

void TJSONWriter::PutEscaped(std::wstring_view Value, std::string_view Before, std::string_view After) {
    // Room for the text as it stands with what goes around it; more is made
    // where a Char is escaped or not ASCII.
    const size_t Size = Value.size();
    char* Out = CopyShort(Before, Room(Before.size() + Size + After.size()));
    // Out, with room from there for the most the Chars from I on take and a
    // block of sixteen to spare (the eight bytes an escape is written with
    // too).
    const auto RoomForTheRest = [&](size_t I) {
        FLength = static_cast<size_t>(Out - FData.data());
        return Room((Size - I) * MostBytes + After.size() + 16);
    };
    const auto PutSpecial = [&](char* To, uint32_t C) { return C < 0x80 ? PutEscape(To, C) : PutWide(To, C); };
    size_t I = 0;
#ifdef __SSE2__
    // Sixteen Chars at a time: each run of plain ones among them is copied
    // as a whole block of bytes, of which the ones past the run are written
    // over next (the room covers a block where a run starts).
    for (; Size - I >= 16; I += 16) {
        char Bytes[32] = {};  // sixteen are copied from any of the first sixteen on
        const unsigned Plain = PlainBlock<16>(Value.data() + I, Bytes);
        if (Plain != 0xFFFF) Out = RoomForTheRest(I);
        for (unsigned At = 0;;) {
            const auto Run = static_cast<unsigned>(__builtin_ctz(~(Plain >> At)));  // ~ sets the bits from 16 on
            std::memcpy(Out, Bytes + At, 16);
            Out += Run;
            At += Run;
            if (At == 16) break;
            Out = PutSpecial(Out, Code(Value[I + At]));
            if (++At == 16) break;
        }
    }
    // Eight to fifteen Chars left, all plain: two blocks of eight that
    // overlap.
    if (const size_t Rest = Size - I; Rest >= 8) {
        char Head[16], Tail[16];
        if (PlainBlock<8>(Value.data() + I, Head) == 0xFF && PlainBlock<8>(Value.data() + Size - 8, Tail) == 0xFF) {
            std::memcpy(Out, Head, 8);
            std::memcpy(Out + Rest - 8, Tail, 8);
            Out += Rest;
            I = Size;
        }
    }
#endif
    for (; I < Size; ++I) {
        const uint32_t C = Code(Value[I]);
        if (IsPlain(C)) {
            *Out++ = static_cast<char>(C);
        } else {
            Out = PutSpecial(RoomForTheRest(I), C);
        }
    }
    FLength = static_cast<size_t>(CopyShort(After, Out) - FData.data());
}

bool TJSONWriter::PutQuotedPlain(std::wstring_view Value) {
    char* const Start = Room(MostQuotedPlain + 2);
    char* Out = Start;
    *Out++ = '"';
    for (const Char C : Value) {
        if (!IsPlain(Code(C))) return false;
        *Out++ = static_cast<char>(C);
    }
    *Out++ = '"';
    FLength += static_cast<size_t>(Out - Start);
    return true;
}

TJSONWriter& TJSONWriter::AppendQuoted(std::wstring_view Value, bool Name) {
    if (!Name) {
        if (Value.size() > MostQuotedPlain || !PutQuotedPlain(Value)) PutEscaped(Value, "\""sv, "\""sv);
        return *this;
    }
    if (FIdent) Indent();
    PutName(Value);
    return *this;
}

void TJSONWriter::PutName(std::wstring_view Name) {
    if (!FNames) {
        if (++FNamesWritten < FirstNames || !FIdentOffset) return PutEscaped(Name, "\""sv, "\":"sv);
        FNames = std::make_unique<std::array<TNameBytes, NameSlots>>();
    }
    const auto Address = reinterpret_cast<uintptr_t>(Name.data());
    TNameBytes& Slot = (*FNames)[(Address * 0x9E3779B97F4A7C15u) >> (64 - 6)];
    static_assert(NameSlots == 1 << 6);
    if (Slot.Name == Name.data() && Slot.Round == FNameRound && FIdentOffset) {
        std::memcpy(Room(TNameBytes::Most), Slot.Bytes, TNameBytes::Most);
        FLength += Slot.Length;
        return;
    }
    const size_t Start = FLength;
    PutEscaped(Name, "\""sv, "\":"sv);
    if (const size_t Length = FLength - Start; Length <= TNameBytes::Most && FIdentOffset) {
        Slot.Name = Name.data();
        Slot.Round = FNameRound;
        Slot.Length = static_cast<uint32_t>(Length);
        std::memcpy(Slot.Bytes, FData.data() + Start, Length);
    }
}

String TJSONWriter::ToString() const {
    const auto* In = reinterpret_cast<const unsigned char*>(FData.data());
    const auto* const End = In + FLength;
    // Most text is ASCII, widened as it stands.
    if (!FWide) return String(In, End);
    // One Char for every byte that does not continue a Char.
    String Text(static_cast<size_t>(std::count_if(In, End, [](unsigned char Byte) { return (Byte & 0xC0) != 0x80; })),
                L'\0');
    Char* Out = Text.data();
    while (In != End) *Out++ = *In < 0x80 ? static_cast<Char>(*In++) : GetWide(In);
    return Text;
}

UTF8String TJSONWriter::ToUTF8() && {
    if (!FNotUTF8) {
        FData.resize(FLength);
        return std::move(FData);
    }
    const char* In = FData.data();
    const char* const End = In + FLength;
    // The Chars that are code points are in UTF-8; the others are made what
    // UTF8Encode makes of them: a surrogate pair (where Char is UTF-16) one
    // code point, every other surrogate and every value beyond U+10FFFF the
    // replacement character.
    UTF8String Text;
    Text.reserve(FLength);
    while (In != End) {
        const char* const Run = std::find_if(In, End, [](char Byte) { return static_cast<unsigned char>(Byte) >= 0x80; });
        Text.append(In, Run);
        if (Run == End) break;
        In = Run;
        const auto* Bytes = reinterpret_cast<const unsigned char*>(In);
        uint32_t C = Code(GetWide(Bytes));
        if constexpr (sizeof(Char) == 2) {
            const auto* Next = Bytes;
            if (C >= 0xD800 && C < 0xDC00 && Next != reinterpret_cast<const unsigned char*>(End) && *Next >= 0x80) {
                const uint32_t Low = Code(GetWide(Next));
                if (Low >= 0xDC00 && Low < 0xE000) {
                    C = 0x10000 + ((C - 0xD800) << 10) + (Low - 0xDC00);
                    Bytes = Next;
                }
            }
        }
        if ((C >= 0xD800 && C < 0xE000) || C > 0x10FFFF) C = 0xFFFD;
        char Sequence[MostBytes];
        Text.append(Sequence, PutSequence(Sequence, C));
        In = reinterpret_cast<const char*>(Bytes);
    }
    return Text;
}

String TJSONWriter::EscapeString(const String& Value) {
    TJSONWriter Writer(false, false);
    Writer.PutEscaped(Value);
    return Writer.ToString();
}

String JSONText(const IJSONAncestor& Value, bool Ident, bool UniversalTime) {
    TJSONWriter Writer(Ident, UniversalTime);
    Value.AsJSONString(Writer);
    return Writer.ToString();
}

UTF8String JSONUTF8Text(const IJSONAncestor& Value, bool Ident, bool UniversalTime) {
    TJSONWriter Writer(Ident, UniversalTime);
    Value.AsJSONString(Writer);
    return std::move(Writer).ToUTF8();
}

// ---- The values' output ----------------------------------------------------

void TJSONAncestor::AsJSONString(TJSONWriter& Str) const { Str.Append(L""sv); }

void TJSONNull::AsJSONString(TJSONWriter& Str) const { Str.AppendASCII("null"sv); }

void TJSONBoolean::AsJSONString(TJSONWriter& Str) const {
    Str.AppendASCII(FNull ? "null"sv : FData ? "true"sv : "false"sv);
}

void TJSONString::AsJSONString(TJSONWriter& Str) const {
    if (FNull)
        Str.AppendASCII("null"sv);
    else
        Str.AppendQuoted(Text());
}

void TJSONRaw::AsJSONString(TJSONWriter& Str) const { Str.AppendVal(FData); }

void TJSONInteger::AsJSONString(TJSONWriter& Str) const {
    if (FNull)
        Str.AppendASCII("null"sv);
    else
        Str.AppendVal(FData);
}

void TJSONFloat::AsJSONString(TJSONWriter& Str) const {
    // JSON has no words for not-a-number and the infinities; the digits are
    // as many as reading the text back needs to give the same value.
    if (FNull || !std::isfinite(FData))
        Str.AppendASCII("null"sv);
    else
        Str.AppendFloat(FData);
}

void TJSONObject::AsJSONString(TJSONWriter& Str) const {
    if (FNull) {
        Str.AppendASCII("null"sv);
        return;
    }
    WriteContainer(Str, L"{"sv, L"}"sv, FPairList, [&](const TPair& P) {
        const auto& Value = P->GetJSONValue();
        Str.AppendQuoted(P->GetName(), true);
        // The nested container starts on a line of its own.
        if (Str.Ident() && IsContainer(Value)) Str.Append(L""sv, true);
        WriteValue(Str, Value);
    });
}

void TJSONArray::AsJSONString(TJSONWriter& Str) const {
    if (FNull) {
        Str.AppendASCII("null"sv);
        return;
    }
    WriteContainer(Str, L"["sv, L"]"sv, FList, [&](const TItem& Item) { WriteValue(Str, Item); });
}
