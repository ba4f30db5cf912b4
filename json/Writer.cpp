#include "Writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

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
        Str.AppendVal(L"null"sv);
}

bool IsContainer(const std::shared_ptr<IJSONAncestor>& Value) {
    const TDataType Type = Value ? Value->DataType() : dtNil;
    return Type == dtObject || Type == dtArray;
}

// The frame of an object or array: its brackets and each item between them,
// with a comma after all but the last.
template <class TItems, class TWriteItem>
void WriteContainer(TJSONWriter& Str, std::wstring_view Open, std::wstring_view Close, const TItems& Items,
                    TWriteItem WriteItem) {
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
        if (I + 1 < Items.size()) Str.AppendVal(L","sv, Str.Ident());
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

// The text FloatToStrExact makes of a normal value whose fewest digits that
// read back as it are at most fifteen, from 1E-5 up to below 1E15: those
// digits in fixed notation. Its length; 0 for any other value.
size_t ShortFixedText(double Value, Char (&Text)[32]) {
    if (!std::isnormal(Value)) return 0;
    char Digits[20] = {};
    size_t Count = 0;
    int Exponent = 0;
    if (!ScaledDigits(Value, Digits, Count, Exponent)) ShortestDigits(Value, Digits, Count, Exponent);
    if (Count > 15 || Exponent < -5 || Exponent >= 15) return 0;
    Char* Out = Text;
    if (Value < 0) *Out++ = L'-';
    if (Exponent < 0) {
        Out = std::copy_n(L"0.00000", 1 - Exponent, Out);
        Out = std::copy_n(Digits, Count, Out);
    } else {
        const auto Whole = static_cast<size_t>(Exponent) + 1;
        Out = std::copy_n(Digits, std::min(Count, Whole), Out);
        if (Count > Whole) {
            *Out++ = L'.';
            Out = std::copy(Digits + Whole, Digits + Count, Out);
        } else {
            Out = std::fill_n(Out, Whole - Count, L'0');
        }
    }
    return static_cast<size_t>(Out - Text);
}

}  // namespace

void TJSONWriter::Indent() {
    std::fill_n(Room(static_cast<size_t>(FIdentOffset)), FIdentOffset, L' ');
    FLength += static_cast<size_t>(FIdentOffset);
}

TJSONWriter& TJSONWriter::AppendVal(int64_t Value, bool CRLF) {
    char Digits[24];
    char* const End = std::to_chars(std::begin(Digits), std::end(Digits), Value).ptr;
    if (FIdent) Indent();
    Put(std::string_view(Digits, static_cast<size_t>(End - Digits)));
    if (FIdent && CRLF) Put(CRLFText);
    return *this;
}

TJSONWriter& TJSONWriter::AppendFloat(double Value) {
    Char Text[32];
    if (const size_t Length = ShortFixedText(Value, Text))
        Put(std::wstring_view(Text, Length));
    else
        Put(std::wstring_view(FloatToStrExact(Value, JSONFormatSettings)));
    return *this;
}

namespace {

// The escape of C, a quote, a backslash or a control character, from Out
// on (up to six characters); where it ends.
Char* PutEscape(Char* Out, Char C) {
    static constexpr wchar_t Hex[] = L"0123456789abcdef";
    *Out++ = L'\\';
    switch (C) {
    case L'"':
    case L'\\':
        *Out++ = C;
        break;
    case 8:
        *Out++ = L'b';
        break;
    case 9:
        *Out++ = L't';
        break;
    case 10:
        *Out++ = L'n';
        break;
    case 12:
        *Out++ = L'f';
        break;
    case 13:
        *Out++ = L'r';
        break;
    default:  // the other characters below 32, NUL too
        Out = std::copy_n(L"u00", 3, Out);
        *Out++ = Hex[C >> 4];
        *Out++ = Hex[C & 15];
    }
    return Out;
}

}  // namespace

void TJSONWriter::PutEscaped(const String& Value, std::wstring_view Before, std::wstring_view After) {
    // Room for the text as it stands with what goes around it, and more at
    // each escape for the escape and the rest.
    const size_t Size = Value.size();
    Char* Out = std::copy(Before.begin(), Before.end(), Room(Before.size() + Size + After.size()));
    for (size_t I = 0; I < Size; ++I) {
        const Char C = Value[I];
        // Letters from a on lie above the backslash: one comparison.
        if (C > L'\\' || (static_cast<uint32_t>(C) >= 32 && C != L'"' && C != L'\\')) {
            *Out++ = C;
            continue;
        }
        FLength = static_cast<size_t>(Out - FData.data());
        Out = PutEscape(Room(Size - I + 5 + After.size()), C);
    }
    FLength = static_cast<size_t>(std::copy(After.begin(), After.end(), Out) - FData.data());
}

TJSONWriter& TJSONWriter::AppendQuoted(const String& Value, bool Name) {
    if (Name && FIdent) Indent();
    PutEscaped(Value, L"\""sv, Name ? L"\":"sv : L"\""sv);
    return *this;
}

String TJSONWriter::EscapeString(const String& Value) {
    TJSONWriter Writer(false, false);
    Writer.PutEscaped(Value);
    return std::move(Writer).ToString();
}

String JSONText(const IJSONAncestor& Value, bool Ident, bool UniversalTime) {
    TJSONWriter Writer(Ident, UniversalTime);
    Value.AsJSONString(Writer);
    return std::move(Writer).ToString();
}

// ---- The values' output ----------------------------------------------------

void TJSONAncestor::AsJSONString(TJSONWriter& Str) const { Str.Append(L""sv); }

void TJSONNull::AsJSONString(TJSONWriter& Str) const { Str.AppendVal(L"null"sv); }

void TJSONBoolean::AsJSONString(TJSONWriter& Str) const {
    Str.AppendVal(FNull ? L"null"sv : FData ? L"true"sv : L"false"sv);
}

void TJSONString::AsJSONString(TJSONWriter& Str) const {
    if (FNull)
        Str.AppendVal(L"null"sv);
    else
        Str.AppendQuoted(FData);
}

void TJSONRaw::AsJSONString(TJSONWriter& Str) const { Str.AppendVal(FData); }

void TJSONInteger::AsJSONString(TJSONWriter& Str) const {
    if (FNull)
        Str.AppendVal(L"null"sv);
    else
        Str.AppendVal(FData);
}

void TJSONFloat::AsJSONString(TJSONWriter& Str) const {
    // JSON has no words for not-a-number and the infinities; the digits are
    // as many as reading the text back needs to give the same value.
    if (FNull || !std::isfinite(FData))
        Str.AppendVal(L"null"sv);
    else
        Str.AppendFloat(FData);
}

void TJSONObject::AsJSONString(TJSONWriter& Str) const {
    if (FNull) {
        Str.AppendVal(L"null"sv);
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
        Str.AppendVal(L"null"sv);
        return;
    }
    WriteContainer(Str, L"["sv, L"]"sv, FList, [&](const TItem& Item) { WriteValue(Str, Item); });
}
