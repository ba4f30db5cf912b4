// Basic types of the class library: strings, sets and the root object.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

using String = std::wstring;  // UTF-16 on Windows, UTF-32 under the native build
using Char = wchar_t;
using UTF8String = std::string;
using AnsiString = std::string;
using Byte = uint8_t;
using TDateTime = double;  // days since 1899-12-30
using TDate = TDateTime;   // the date part alone
using TTime = TDateTime;   // the time of day alone

// The class library's Round: the nearest integer, a half to the even one.
// On x86-64 the conversion instruction itself (what llrint does in the
// default rounding mode, without a call into the C library).
inline int64_t Round(double Value) {
#if defined(__x86_64__) && defined(__SSE2__)
    return _mm_cvtsd_si64(_mm_set_sd(Value));
#else
    return std::llrint(Value);
#endif
}

// A set of the values of an unscoped enumeration whose values lie below N.
// A set of at most 8, 16 or 32 values takes 1, 2 or 4 bytes, so that it can
// stand in a record of a fixed layout.
template <class T, size_t N = 64>
class TSet {
public:
    constexpr TSet() = default;
    // Inlined, so that a set of constants written at a call site is folded
    // to its word instead of built by a call at run time.
    [[gnu::always_inline]] constexpr TSet(std::initializer_list<T> Values) {
        for (T Value : Values) Include(Value);
    }

    constexpr void Include(T Value) { FWords[Word(Value)] |= Bit(Value); }
    constexpr void Exclude(T Value) { FWords[Word(Value)] &= ~Bit(Value); }
    constexpr bool Contains(T Value) const { return (FWords[Word(Value)] & Bit(Value)) != 0; }
    constexpr bool Empty() const {
        for (TWord W : FWords)
            if (W) return false;
        return true;
    }
    // True when every value of this set is in Other.
    constexpr bool SubsetOf(const TSet& Other) const { return (*this - Other).Empty(); }

    constexpr TSet& operator|=(const TSet& Other) {
        return Combine(Other, [](TWord A, TWord B) { return TWord(A | B); });
    }
    constexpr TSet& operator&=(const TSet& Other) {
        return Combine(Other, [](TWord A, TWord B) { return TWord(A & B); });
    }
    constexpr TSet& operator-=(const TSet& Other) {
        return Combine(Other, [](TWord A, TWord B) { return TWord(A & ~B); });
    }
    constexpr TSet& operator|=(T Value) {
        Include(Value);
        return *this;
    }
    constexpr TSet& operator-=(T Value) {
        Exclude(Value);
        return *this;
    }

    friend constexpr TSet operator|(TSet A, const TSet& B) { return A |= B; }
    friend constexpr TSet operator&(TSet A, const TSet& B) { return A &= B; }
    friend constexpr TSet operator-(TSet A, const TSet& B) { return A -= B; }
    friend constexpr TSet operator|(TSet A, T B) { return A |= B; }
    friend constexpr TSet operator-(TSet A, T B) { return A -= B; }
    friend constexpr bool operator==(const TSet& A, const TSet& B) = default;

private:
    using TWord =
        std::conditional_t<(N <= 8), uint8_t,
                           std::conditional_t<(N <= 16), uint16_t, std::conditional_t<(N <= 32), uint32_t, uint64_t>>>;
    static constexpr size_t WordBits = sizeof(TWord) * 8;

    static constexpr size_t Index(T Value) {
        const auto I = static_cast<size_t>(Value);
        if (I >= N) throw std::out_of_range("set element out of range");
        return I;
    }
    static constexpr size_t Word(T Value) { return Index(Value) / WordBits; }
    static constexpr TWord Bit(T Value) { return TWord(TWord(1) << (Index(Value) % WordBits)); }
    template <class Op>
    constexpr TSet& Combine(const TSet& Other, Op Fn) {
        for (size_t I = 0; I < FWords.size(); ++I) FWords[I] = Fn(FWords[I], Other.FWords[I]);
        return *this;
    }

    std::array<TWord, (N + WordBits - 1) / WordBits> FWords{};
};

// The root of the class hierarchy: polymorphic, not copyable. Objects whose
// AfterConstruction or BeforeDestruction matter are made and freed by their
// owner or factory (TApplication::CreateForm, TComponent) or with FreeAndNil.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class's own name ("TComponent"), as the class library reports it.
    String ClassName() const;

    // Run right after the most derived constructor and right before the
    // destructor, when the object is whole (creation and destruction events).
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
};

// Text that the copies of its holder share: it is replaced whole, never
// changed in place, so that a name many copies hold (a font's face name)
// costs one block and not one a copy.
class TSharedText {
public:
    explicit TSharedText(const String& Value) : FText(std::make_shared<const String>(Value)) {}
    const String& Get() const { return *FText; }
    // Answers false and keeps the block when Value is the text already.
    bool Set(const String& Value) {
        if (*FText == Value) return false;
        FText = std::make_shared<const String>(Value);
        return true;
    }

private:
    std::shared_ptr<const String> FText;
};

// Runs Action when the scope ends, however it ends: the class library's
// try..finally.
template <class Fn>
class TFinally {
public:
    explicit TFinally(Fn Action) : FAction(std::move(Action)) {}
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;
    ~TFinally() { FAction(); }

private:
    Fn FAction;
};

// The body of a class's destroying delete: BeforeDestruction while the
// object is whole, then its most derived destructor, then its storage.
template <class T>
void DestroyWhole(T* Obj) {
    Obj->BeforeDestruction();
    void* Block = dynamic_cast<void*>(Obj);
    Obj->~T();  // virtual: the most derived destructor runs
    ::operator delete(Block);
}

// Frees Obj the way the class library does and clears the reference.
template <class T>
void FreeAndNil(T*& Obj) {
    T* Doomed = Obj;
    Obj = nullptr;
    if (Doomed) {
        Doomed->BeforeDestruction();
        delete Doomed;
    }
}
