// A small Variant: a value of one of the class library's Variant types, with
// the conversions between them.
#pragma once

#include <atomic>
#include <bit>
#include <concepts>
#include <cstring>
#include <utility>

#include "SysUtils.h"

// Variant type codes.
using TVarType = uint16_t;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
constexpr TVarType varObject = 0x0049;
constexpr TVarType varString = 0x0100;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varArray = 0x2000;

// "Could not convert variant of type (%s) into type (%s)".
NORVANE_EXCEPTION(EVariantTypeCastError, Exception);
// "Overflow while converting variant of type (%s) into type (%s)".
NORVANE_EXCEPTION(EVariantOverflowError, Exception);

// Empty when made without a value. Integers of up to 32 bits are Integer,
// wider ones Int64; text is UnicodeString. The other types come from
// VarAsType, Null and VarFromDateTime. A Variant takes 16 bytes: a number
// in place, text in a block that copies share and the last one frees.
class Variant {
public:
    Variant() = default;
    template <std::signed_integral T>
    Variant(T Value) : FType(sizeof(T) <= 4 ? varInteger : varInt64), FValue{.Int = Value} {}
    Variant(double Value) : FType(varDouble), FValue{.Dbl = Value} {}
    Variant(bool Value) : FType(varBoolean), FValue{.Int = Value} {}
    Variant(String Value) : FType(varUString), FValue{.Text = new TText{{1}, std::move(Value)}} {}
    Variant(const wchar_t* Value) : Variant(String(Value)) {}
    Variant(const Variant& Source) noexcept : FType(Source.FType), FValue(Source.FValue) {
        if (HoldsText()) FValue.Text->Refs.fetch_add(1, std::memory_order_relaxed);
    }
    Variant(Variant&& Source) noexcept : FType(Source.FType), FValue(Source.FValue) { Source.FType = varEmpty; }
    Variant& operator=(const Variant& Source) noexcept {
        if (HoldsText()) return AssignText(Source);
        if (Source.HoldsText()) Source.FValue.Text->Refs.fetch_add(1, std::memory_order_relaxed);
        FType = Source.FType;
        FValue = Source.FValue;
        return *this;
    }
    Variant& operator=(Variant&& Source) noexcept {
        if (this != &Source) {
            Release();
            FType = std::exchange(Source.FType, varEmpty);
            FValue = Source.FValue;
        }
        return *this;
    }
    ~Variant() { Release(); }

    TVarType VarType() const { return FType; }

    // The conversions raise EVariantTypeCastError for Null and for text that
    // is no value of the type; numbers are rounded half to even, and Boolean
    // True is -1. Text is read with the given format settings.
    int64_t AsInt64(const TFormatSettings& Settings = FormatSettings) const {
        return FType == varInteger || FType == varByte ? FValue.Int : ConvertedToInt64(Settings);
    }
    double AsDouble(const TFormatSettings& Settings = FormatSettings) const;
    bool AsBoolean(const TFormatSettings& Settings = FormatSettings) const;
    TDateTime AsDateTime(const TFormatSettings& Settings = FormatSettings) const;
    // Empty text for Empty and Null, floats with FloatToStr, dates with
    // DateTimeToStr, Booleans as True and False.
    String AsString(const TFormatSettings& Settings = FormatSettings) const;
    // The text of a string Variant, read in place; empty for the other types.
    const String& TextValue() const {
        static const String NoText;
        return HoldsText() ? Text() : NoText;
    }

    // The same type and the same bits, text in the very same block: a copy
    // of Other, read alike by every conversion. Cheaper than == and
    // stricter: equal texts in blocks of their own, and zeros of either
    // sign, differ.
    bool Identical(const Variant& Other) const {
        // Field by field, not as bytes: a fuzzing build traces every
        // comparison of bytes, and this one runs for every slot copied.
        if (FType != Other.FType) return false;
        return std::bit_cast<uint64_t>(FValue) == std::bit_cast<uint64_t>(Other.FValue) || FType == varEmpty ||
               FType == varNull;
    }

    // The same for values Identical to this one: most values that differ
    // are told apart by it without comparing them.
    uint64_t IdentityKey() const {
        return FType == varEmpty || FType == varNull ? FType : std::bit_cast<uint64_t>(FValue) * 31 + FType;
    }

    // Identical for every pair A[I], B[I] of Count values. Mostly arrays
    // of copies: those are equal byte for byte, compared at once.
    static bool AllIdentical(const Variant* A, const Variant* B, size_t Count) {
        if (std::memcmp(static_cast<const void*>(A), static_cast<const void*>(B), Count * sizeof(Variant)) == 0)
            return true;
        for (size_t I = 0; I < Count; ++I)
            if (!A[I].Identical(B[I])) return false;
        return true;
    }

    friend Variant Null();
    friend Variant VarFromDateTime(TDateTime DateTime);
    friend Variant VarAsType(const Variant& V, TVarType Type);
    // The same type and value.
    friend bool operator==(const Variant& A, const Variant& B) {
        if (A.FType != B.FType) return false;
        if (A.HoldsText()) return A.FValue.Text == B.FValue.Text || A.Text() == B.Text();
        if (IsReal(A.FType) && A.FType != varCurrency) return A.FValue.Dbl == B.FValue.Dbl;
        return A.FType == varEmpty || A.FType == varNull || A.FValue.Int == B.FValue.Int;
    }

private:
    struct TText {
        std::atomic<int32_t> Refs;
        const String Value;
    };
    union TValue {
        int64_t Int;  // the integer types and Boolean; Currency in units of 1/10000
        double Dbl;   // Single, Double, Date
        TText* Text;  // the string types
    };

    static bool IsText(TVarType Type) { return Type == varUString || Type == varString || Type == varOleStr; }
    static bool IsReal(TVarType Type) {
        return Type == varSingle || Type == varDouble || Type == varCurrency || Type == varDate;
    }
    bool HoldsText() const { return IsText(FType); }
    // Gives up this value's share of its text block, the last share freeing it.
    void Release() noexcept {
        if (HoldsText() && FValue.Text->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeText(FValue.Text);
    }
    // Out of line, so that copies and assignments of numbers stay short.
    static void FreeText(TText* Text) noexcept;
    Variant& AssignText(const Variant& Source) noexcept;  // operator= over text
    const String& Text() const { return FValue.Text->Value; }
    [[noreturn]] void RaiseCastError(TVarType Target) const;
    int64_t ConvertedToInt64(const TFormatSettings& Settings) const;  // AsInt64 of the other types
    double Real() const;  // the value of a Single, Double, Currency or Date

    TVarType FType = varEmpty;
    // Never written: with no padding bytes, the same bits mean the same
    // value (AllIdentical).
    [[maybe_unused]] uint16_t FUnused16 = 0;
    [[maybe_unused]] uint32_t FUnused32 = 0;
    TValue FValue{.Int = 0};
};
static_assert(sizeof(Variant) == 16);

Variant Null();
Variant VarFromDateTime(TDateTime DateTime);
// V converted to Type, one of the types above but Unknown, Object and Array:
// EVariantTypeCastError when it cannot be, EVariantOverflowError when the
// value does not fit.
Variant VarAsType(const Variant& V, TVarType Type);
inline TVarType VarType(const Variant& V) { return V.VarType(); }
inline bool VarIsNull(const Variant& V) { return V.VarType() == varNull; }
inline String VarToStr(const Variant& V, const TFormatSettings& Settings = FormatSettings) {
    return V.AsString(Settings);
}
