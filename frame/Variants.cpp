/*
 * Converts a Variant between its types and reports the conversions that fail. VarAsType picks a
 * branch by target type, gets the value through the matching As method and stores it in the union
 * field that type uses. The As methods branch on the stored type instead: text is parsed with the
 * format settings, reals go through Real, and the rest is read from the integer field. A value
 * that cannot be read as the target raises a cast error, and one outside its range an overflow
 * error, both worded with TypeName.
 */
#include "Variants.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

String TypeName(TVarType Type) {
    switch (Type) {
    case varEmpty:
        return L"Empty";
    case varNull:
        return L"Null";
    case varSmallint:
        return L"Smallint";
    case varInteger:
        return L"Integer";
    case varSingle:
        return L"Single";
    case varDouble:
        return L"Double";
    case varCurrency:
        return L"Currency";
    case varDate:
        return L"Date";
    case varOleStr:
        return L"OleStr";
    case varBoolean:
        return L"Boolean";
    case varShortInt:
        return L"ShortInt";
    case varByte:
        return L"Byte";
    case varWord:
        return L"Word";
    case varLongWord:
        return L"Cardinal";
    case varInt64:
        return L"Int64";
    case varUInt64:
        return L"UInt64";
    case varString:
        return L"String";
    case varUString:
        return L"UnicodeString";
    }
    return L"Unknown";
}

// The range an integer type holds.
bool IntegerRange(TVarType Type, int64_t& Low, int64_t& High) {
    // Stands for the unsigned types, which set only High. High is left unset when the result is
    // false.
    Low = 0;
    switch (Type) {
    case varShortInt:
        Low = -128;
        High = 127;
        return true;
    case varSmallint:
        Low = -32768;
        High = 32767;
        return true;
    case varInteger:
        Low = std::numeric_limits<int32_t>::min();
        High = std::numeric_limits<int32_t>::max();
        return true;
    case varByte:
        High = 255;
        return true;
    case varWord:
        High = 65535;
        return true;
    case varLongWord:
        High = std::numeric_limits<uint32_t>::max();
        return true;
    case varInt64:
        Low = std::numeric_limits<int64_t>::min();
        High = std::numeric_limits<int64_t>::max();
        return true;
    case varUInt64:
        // The value is kept in a signed 64-bit field, so the upper half of the unsigned range is
        // not available.
        High = std::numeric_limits<int64_t>::max();
        return true;
    }
    return false;
}

[[noreturn]] void RaiseOverflow(TVarType Source, TVarType Target) {
    throw EVariantOverflowError(
        Format(L"Overflow while converting variant of type (%s) into type (%s)", TypeName(Source), TypeName(Target)));
}

}  // namespace

void Variant::RaiseCastError(TVarType Target) const {
    throw EVariantTypeCastError(
        Format(L"Could not convert variant of type (%s) into type (%s)", TypeName(FType), TypeName(Target)));
}

// Currency counts ten-thousandths: 12345 units give 1.2345.
double Variant::Real() const { return FType == varCurrency ? static_cast<double>(FValue.Int) / 10000 : FValue.Dbl; }

void Variant::FreeText(TText* Text) noexcept { delete Text; }

// A value that already shares the source's text block is left as it is:
// no reference count changes hands.
Variant& Variant::AssignText(const Variant& Source) noexcept {
    // The new share is taken before the old one is released. Assigning a text Variant to itself
    // ends at the pointer test, so its block is never released here.
    if (Source.HoldsText()) {
        if (HoldsText() && FValue.Text == Source.FValue.Text) return *this;
        Source.FValue.Text->Refs.fetch_add(1, std::memory_order_relaxed);
    }
    Release();
    FType = Source.FType;
    FValue = Source.FValue;
    return *this;
}

int64_t Variant::ConvertedToInt64(const TFormatSettings& Settings) const {
    double Value;
    if (HoldsText()) {
        int64_t Int;
        // Whole numbers are tried first because a double would lose digits: 9007199254740993 would
        // come back as 9007199254740992. Text such as "2.5" falls through to the float path and
        // gives 2.
        if (TryStrToInt64(Text(), Int)) return Int;
        if (!TextToFloat(Text(), Value, Settings)) RaiseCastError(varInt64);
    } else if (IsReal(FType)) {
        Value = Real();
    } else {
        if (FType == varNull) RaiseCastError(varInt64);
        // True is stored as 1 and negated here to give -1.
        return FType == varBoolean ? -FValue.Int : FValue.Int;
    }
    // Whole numbers below 2^63 in magnitude fit.
    Value = std::nearbyint(Value);
    // The upper bound is exclusive because 2^63 itself does not fit. Written as a negated test, it
    // also catches NaN, which fails every comparison.
    if (!(Value >= -0x1p63 && Value < 0x1p63)) RaiseOverflow(FType, varInt64);
    return static_cast<int64_t>(Value);
}

double Variant::AsDouble(const TFormatSettings& Settings) const {
    double Value = 0;
    if (HoldsText() && !TextToFloat(Text(), Value, Settings)) RaiseCastError(varDouble);
    if (FType == varNull) RaiseCastError(varDouble);
    if (IsReal(FType)) return Real();
    // Integers and Booleans go through AsInt64, so True gives -1.0.
    return HoldsText() ? Value : static_cast<double>(AsInt64(Settings));
}

bool Variant::AsBoolean(const TFormatSettings& Settings) const {
    if (HoldsText()) {
        if (SameText(Text(), L"True")) return true;
        if (SameText(Text(), L"False")) return false;
        // Other text counts as a number: "0" is False, "2" is True.
        double Value;
        if (!TextToFloat(Text(), Value, Settings)) RaiseCastError(varBoolean);
        return Value != 0;
    }
    if (FType == varNull) RaiseCastError(varBoolean);
    return IsReal(FType) ? Real() != 0 : FValue.Int != 0;
}

TDateTime Variant::AsDateTime(const TFormatSettings& Settings) const {
    if (!HoldsText()) {
        if (FType == varNull) RaiseCastError(varDate);
        return AsDouble(Settings);
    }
    TDateTime Value;
    if (!TryStrToDateTime(Text(), Value, Settings)) RaiseCastError(varDate);
    return Value;
}

String Variant::AsString(const TFormatSettings& Settings) const {
    switch (FType) {
    case varEmpty:
    case varNull:
        // Null gives empty text here, where the other conversions raise.
        return String();
    case varBoolean:
        return FValue.Int ? L"True" : L"False";
    case varDate:
        return DateTimeToStr(FValue.Dbl, Settings);
    case varSingle:
    case varDouble:
    case varCurrency:
        return FloatToStr(Real(), Settings);
    }
    return HoldsText() ? Text() : IntToStr(FValue.Int);
}

Variant Null() {
    Variant Result;
    Result.FType = varNull;
    return Result;
}

Variant VarFromDateTime(TDateTime DateTime) {
    // Built as a Double and then retagged, which works because both types keep their value in Dbl.
    Variant Result(DateTime);
    Result.FType = varDate;
    return Result;
}

// Result stays Empty until the end, so an exception on the way destroys a Variant that owns no
// text block.
Variant VarAsType(const Variant& V, TVarType Type) {
    Variant Result;
    int64_t Low, High;
    if (IntegerRange(Type, Low, High)) {
        Result.FValue.Int = V.AsInt64();
        // 300 converted to Byte ends here, since High is 255.
        if (Result.FValue.Int < Low || Result.FValue.Int > High) RaiseOverflow(V.FType, Type);
    } else if (Variant::IsText(Type)) {
        // The count starts at 1 for Result's own share.
        Result.FValue.Text = new Variant::TText{{1}, V.AsString()};
    } else if (Type == varBoolean) {
        Result.FValue.Int = V.AsBoolean();
    } else if (Type == varDate) {
        Result.FValue.Dbl = V.AsDateTime();
    } else if (Type == varSingle || Type == varDouble) {
        Result.FValue.Dbl = V.AsDouble();
        if (Type == varSingle) {
            // Infinities pass through; only finite values beyond the Single range raise.
            if (std::fabs(Result.FValue.Dbl) > FLT_MAX && std::isfinite(Result.FValue.Dbl)) RaiseOverflow(V.FType, Type);
            // Rounds to Single precision, though the field remains a double.
            Result.FValue.Dbl = static_cast<float>(Result.FValue.Dbl);
        }
    } else if (Type == varCurrency) {
        // 1.23456 becomes 12345.6, then 12346 units, which reads back as 1.2346.
        const double Units = std::nearbyint(V.AsDouble() * 10000);
        if (!(Units >= -0x1p63 && Units < 0x1p63)) RaiseOverflow(V.FType, Type);
        Result.FValue.Int = static_cast<int64_t>(Units);
    } else if (Type != varEmpty && Type != varNull) {
        V.RaiseCastError(Type);
    }
    Result.FType = Type;  // once the value is in place
    return Result;
}
