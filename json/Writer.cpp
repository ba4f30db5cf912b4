#include "Writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "Values.h"

using namespace std::string_view_literals;

const TFormatSettings JSONFormatSettings = {L'.', L'\0', L'\0', L'\0', L"", L""};

namespace {

const String CRLFText = L"\r\n";

// A member or element without a value writes null, as a missing value does
// in JSON.
void WriteValue(TJSONWriter& Str, const std::shared_ptr<IJSONAncestor>& Value) {
    if (Value)
        Value->AsJSONString(Str);
    else
        Str.AppendVal(L"null");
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
    for (size_t I = 0; I < Items.size(); ++I) {
        WriteItem(Items[I]);
        if (I + 1 < Items.size()) Str.AppendVal(L",", Str.Ident());
    }
    Str.Dec();
    if (Str.Ident()) Str.Append(CRLFText);
    Str.Append(Close);
}

}  // namespace

TJSONWriter& TJSONWriter::Append(std::wstring_view Value, bool CRLF) {
    if (FIdent) Indent();
    FData += Value;
    if (FIdent && CRLF) FData += CRLFText;
    return *this;
}

TJSONWriter& TJSONWriter::AppendVal(std::wstring_view Value, bool CRLF) {
    FData += Value;
    if (CRLF) FData += CRLFText;
    return *this;
}

TJSONWriter& TJSONWriter::AppendVal(int64_t Value, bool CRLF) {
    char Digits[24];
    char* const End = std::to_chars(std::begin(Digits), std::end(Digits), Value).ptr;
    if (FIdent) Indent();
    FData.append(std::begin(Digits), End);
    if (FIdent && CRLF) FData += CRLFText;
    return *this;
}

TJSONWriter& TJSONWriter::AppendQuoted(const String& Value, bool Name) {
    if (Name && FIdent) Indent();
    FData += L'"';
    EscapeTo(FData, Value);
    FData += Name ? L"\":"sv : L"\""sv;
    return *this;
}

String TJSONWriter::EscapeString(const String& Value) {
    String Result;
    EscapeTo(Result, Value);
    return Result;
}

void TJSONWriter::EscapeTo(String& Out, const String& Value) {
    static constexpr wchar_t Hex[] = L"0123456789abcdef";
    const auto Plain = [](Char C) { return static_cast<uint32_t>(C) >= 32 && C != L'"' && C != L'\\'; };
    for (auto It = Value.begin(); It != Value.end();) {
        const auto RunEnd = std::find_if_not(It, Value.end(), Plain);  // written as it stands
        Out.append(It, RunEnd);
        if (RunEnd == Value.end()) break;
        const Char C = *RunEnd;
        It = RunEnd + 1;
        switch (C) {
        case L'"':
            Out += L"\\\"";
            break;
        case L'\\':
            Out += L"\\\\";
            break;
        case 8:
            Out += L"\\b";
            break;
        case 9:
            Out += L"\\t";
            break;
        case 10:
            Out += L"\\n";
            break;
        case 12:
            Out += L"\\f";
            break;
        case 13:
            Out += L"\\r";
            break;
        default:  // the other characters below 32, NUL too
            Out += L"\\u00";
            Out += Hex[C >> 4];
            Out += Hex[C & 15];
        }
    }
}

String JSONText(const IJSONAncestor& Value, bool Ident, bool UniversalTime) {
    TJSONWriter Writer(Ident, UniversalTime);
    Value.AsJSONString(Writer);
    return std::move(Writer).ToString();
}

// ---- The values' output ----------------------------------------------------

void TJSONAncestor::AsJSONString(TJSONWriter& Str) const { Str.Append(L""); }

void TJSONNull::AsJSONString(TJSONWriter& Str) const { Str.AppendVal(L"null"); }

void TJSONBoolean::AsJSONString(TJSONWriter& Str) const {
    Str.AppendVal(FNull ? L"null"sv : FData ? L"true"sv : L"false"sv);
}

void TJSONString::AsJSONString(TJSONWriter& Str) const {
    if (FNull)
        Str.AppendVal(L"null");
    else
        Str.AppendQuoted(FData);
}

void TJSONRaw::AsJSONString(TJSONWriter& Str) const { Str.AppendVal(FData); }

void TJSONInteger::AsJSONString(TJSONWriter& Str) const {
    if (FNull)
        Str.AppendVal(L"null");
    else
        Str.AppendVal(FData);
}

void TJSONFloat::AsJSONString(TJSONWriter& Str) const {
    // JSON has no words for not-a-number and the infinities; the digits are
    // as many as reading the text back needs to give the same value.
    Str.AppendVal(FNull || !std::isfinite(FData) ? L"null" : FloatToStrExact(FData, JSONFormatSettings));
}

void TJSONObject::AsJSONString(TJSONWriter& Str) const {
    if (FNull) {
        Str.AppendVal(L"null");
        return;
    }
    WriteContainer(Str, L"{", L"}", FPairList, [&](const TPair& P) {
        const auto& Value = P->GetJSONValue();
        Str.AppendQuoted(P->GetName(), true);
        // The nested container starts on a line of its own.
        if (Str.Ident() && IsContainer(Value)) Str.Append(L"", true);
        WriteValue(Str, Value);
    });
}

void TJSONArray::AsJSONString(TJSONWriter& Str) const {
    if (FNull) {
        Str.AppendVal(L"null");
        return;
    }
    WriteContainer(Str, L"[", L"]", FList, [&](const TItem& Item) { WriteValue(Str, Item); });
}
