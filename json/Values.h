// The JSON value model: reference-counted values reached through interfaces,
// with objects and arrays as containers.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "frame/Pool.h"
#include "frame/Variants.h"

// The kind of a value; dtNil stands for no value at all.
enum TDataType {
    dtNil,
    dtNull,
    dtObject,
    dtArray,
    dtString,
    dtInteger,
    dtFloat,
    dtBoolean,
    dtDateTime,
    dtDate,
    dtTime
};

NORVANE_EXCEPTION(EJsonException, Exception);

class TJSONWriter;

// ---- Interfaces ------------------------------------------------------------

// Every interface is inherited virtually, so that a class that implements an
// interface and derives from a class implementing its parent holds one copy.

class IJSONAncestor {
public:
    virtual ~IJSONAncestor() = default;

    virtual Variant GetAsVariant() const = 0;
    virtual void SetAsVariant(const Variant& Value) = 0;
    virtual TDataType GetDataType() const = 0;
    virtual bool GetIsNull() const = 0;
    virtual void AsJSONString(TJSONWriter& Str) const = 0;

    Variant AsVariant() const { return GetAsVariant(); }
    TDataType DataType() const { return GetDataType(); }
    bool IsNull() const { return GetIsNull(); }
};

template <class T>
class IJSONValue : public virtual IJSONAncestor {
public:
    virtual T GetValue() const = 0;
    virtual void SetValue(const T& Value) = 0;
    virtual void SetNull() = 0;

    T Value() const { return GetValue(); }
};

class IJSONNull : public virtual IJSONValue<bool> {};
class IJSONBoolean : public virtual IJSONValue<bool> {};
class IJSONString : public virtual IJSONValue<String> {};
class IJSONRaw : public virtual IJSONString {};
class IJSONInteger : public virtual IJSONValue<int64_t> {};
class IJSONFloat : public virtual IJSONValue<double> {};

class IJSONPair {
public:
    virtual ~IJSONPair() = default;

    virtual const String& GetName() const = 0;
    virtual const std::shared_ptr<IJSONAncestor>& GetJSONValue() const = 0;
    virtual void SetName(const String& Value) = 0;
    virtual void SetJSONValue(const std::shared_ptr<IJSONAncestor>& Value) = 0;

    const String& Name() const { return GetName(); }
    const std::shared_ptr<IJSONAncestor>& JSONValue() const { return GetJSONValue(); }
};

// A container's list. Its block lies in the slab beside the container when
// the reader fills a short one; see TListAllocator.
template <class T>
using TJSONList = std::vector<T, TListAllocator<T>>;

// Walks a container's list: MoveNext, then Current, while MoveNext is true.
// It reads the list as it is at each step and lives no longer than the
// container.
template <class T>
struct TJSONEnumerator {
    int32_t Index;
    const TJSONList<T>* List;

    bool MoveNext() {
        const bool More = Index < static_cast<int32_t>(List->size()) - 1;
        if (More) ++Index;
        return More;
    }
    const T& GetCurrent() const {
        if (Index < 0 || Index >= static_cast<int32_t>(List->size())) ListIndexError(Index);
        return (*List)[Index];
    }
};

// Negative when Left goes before Right.
template <class T>
using TJSONComparison = std::function<int32_t(const T& Left, const T& Right)>;

class IJSONObject : public virtual IJSONValue<std::shared_ptr<IJSONPair>> {
public:
    using TPair = std::shared_ptr<IJSONPair>;

    virtual int32_t Count() const = 0;
    virtual TPair Get(const String& Name) const = 0;
    virtual TPair Get(int32_t Index) const = 0;
    virtual void AddPair(const TPair& P) = 0;
    virtual void AddPair(const String& Name, const std::shared_ptr<IJSONAncestor>& Value) = 0;
    virtual void Remove(const TPair& P) = 0;
    virtual void Remove(const String& Name) = 0;
    virtual void Remove(int32_t Index) = 0;
    virtual TJSONEnumerator<TPair> GetEnumerator() const = 0;
    virtual void Sort(const TJSONComparison<TPair>& Comparison) = 0;
};

class IJSONArray : public virtual IJSONValue<std::shared_ptr<IJSONAncestor>> {
public:
    using TItem = std::shared_ptr<IJSONAncestor>;

    virtual void Add(const TItem& Val) = 0;
    virtual void Remove(const TItem& Val) = 0;
    virtual void Remove(int32_t Index) = 0;
    virtual void Clear() = 0;
    virtual int32_t Count() const = 0;
    virtual TItem Get(int32_t I) const = 0;
    virtual void SetIndex(int32_t Int, const TItem& Value) = 0;
    virtual TJSONEnumerator<TItem> GetEnumerator() const = 0;
    virtual void Sort(const TJSONComparison<TItem>& Comparison) = 0;
};

// ---- Classes ---------------------------------------------------------------

// The base of every value. Its DataType follows the class (EJsonException
// "Unknown JSON Type" for a class of its own), it is null when it is a
// TJSONNull, and it writes nothing.
class TJSONAncestor : public virtual IJSONAncestor {
public:
    // By DataType: text, a 64-bit integer, a Double, a Boolean, a date-time
    // as a date Variant and a date or a time as a Double; Null for the
    // other kinds.
    Variant GetAsVariant() const override;
    // The Variant converted to the value's own kind (a Variant conversion
    // error when it cannot be); nothing for null, object and array values.
    void SetAsVariant(const Variant& Value) override;
    TDataType GetDataType() const override;
    bool GetIsNull() const override;
    void AsJSONString(TJSONWriter& Str) const override;
};

// A value with a payload. SetNull marks it null for good: SetValue stores the
// payload and leaves the mark.
template <class T>
class TJSONValue : public TJSONAncestor, public virtual IJSONValue<T> {
public:
    explicit TJSONValue(T Value) : FData(std::move(Value)) {}

    bool GetIsNull() const override { return FNull; }
    T GetValue() const override { return FData; }
    void SetValue(const T& Value) override { FData = Value; }
    void SetNull() override { FNull = true; }

protected:
    bool FNull = false;
    T FData;
};

// Always null; made with the payload true.
class TJSONNull : public TJSONValue<bool>, public virtual IJSONNull {
public:
    using TJSONValue::TJSONValue;
    bool GetIsNull() const override { return true; }
    void AsJSONString(TJSONWriter& Str) const override;
};

class TJSONBoolean : public TJSONValue<bool>, public virtual IJSONBoolean {
public:
    using TJSONValue::TJSONValue;
    void AsJSONString(TJSONWriter& Str) const override;
};

class TJSONString : public TJSONValue<String>, public virtual IJSONString {
public:
    using TJSONValue::TJSONValue;
    void AsJSONString(TJSONWriter& Str) const override;

protected:
    // The units of the value, where a class of its own may keep them
    // elsewhere than in the payload.
    virtual std::wstring_view Text() const { return FData; }
};

// Text written as it stands, without quotes or escapes.
class TJSONRaw : public TJSONString, public virtual IJSONRaw {
public:
    using TJSONString::TJSONString;
    void AsJSONString(TJSONWriter& Str) const override;
};

class TJSONInteger : public TJSONValue<int64_t>, public virtual IJSONInteger {
public:
    using TJSONValue::TJSONValue;
    void AsJSONString(TJSONWriter& Str) const override;
};

class TJSONFloat : public TJSONValue<double>, public virtual IJSONFloat {
public:
    using TJSONValue::TJSONValue;
    void AsJSONString(TJSONWriter& Str) const override;
};

// A named member; its value may be nil.
class TJSONPair : public IJSONPair {
public:
    TJSONPair(String aName, std::shared_ptr<IJSONAncestor> aValue)
        : FName(OwnName(std::move(aName))), FValue(std::move(aValue)) {}
    // A name that something living as long as the pair keeps (the reader's
    // kept names: their slab keeps them), referred to rather than copied.
    struct TKeptName {
        const String& Text;
    };
    TJSONPair(TKeptName aName, std::shared_ptr<IJSONAncestor> aValue)
        : FName(reinterpret_cast<uintptr_t>(&aName.Text)), FValue(std::move(aValue)) {}
    ~TJSONPair() override {
        if (FName & OwnedBit) ReleaseOwnName(FName);
    }
    TJSONPair(const TJSONPair&) = delete;
    TJSONPair& operator=(const TJSONPair&) = delete;

    const String& GetName() const override { return *reinterpret_cast<const String*>(FName & ~OwnedBit); }
    const std::shared_ptr<IJSONAncestor>& GetJSONValue() const override { return FValue; }
    // Renaming does not look for another member of the new name.
    void SetName(const String& Value) override;
    void SetJSONValue(const std::shared_ptr<IJSONAncestor>& Value) override { FValue = Value; }

private:
    friend class TJSONBuilder;  // sets the value it has read

    // A name of the pair's own lies in a block of TNodePool::TakeHeld: in
    // the slab beside the pair when a pool makes it, in the heap otherwise.
    static constexpr uintptr_t OwnedBit = 1;
    static uintptr_t OwnName(String Name);
    static void ReleaseOwnName(uintptr_t Name);

    uintptr_t FName;  // the name's address, with OwnedBit when the pair owns it
    std::shared_ptr<IJSONAncestor> FValue;
};

// Members are found by name without regard to the case of ASCII letters; a
// member added again under such a name replaces the old one and moves to the
// end. The payload (Value) is a pair reference that nothing else uses.
class TJSONObject : public TJSONValue<std::shared_ptr<IJSONPair>>, public virtual IJSONObject {
public:
    TJSONObject() : TJSONValue(nullptr) {}

    // The first value of Str (nil when it holds none), with ISO 8601 strings
    // made date values when CheckDate is true.
    static std::shared_ptr<IJSONAncestor> ParseJSONValue(const String& Str, bool CheckDate);

    int32_t Count() const override { return static_cast<int32_t>(FPairList.size()); }
    // Nil from Index = Count on; a negative Index raises EListError.
    TPair Get(const String& Name) const override;
    TPair Get(int32_t Index) const override;
    void AddPair(const TPair& P) override;
    void AddPair(const String& Name, const std::shared_ptr<IJSONAncestor>& Value) override;
    void Remove(const TPair& P) override;
    void Remove(const String& Name) override;
    void Remove(int32_t Index) override;  // nothing from Count on; EListError below 0
    TJSONEnumerator<TPair> GetEnumerator() const override { return {-1, &FPairList}; }
    void Sort(const TJSONComparison<TPair>& Comparison) override;  // not stable
    void AsJSONString(TJSONWriter& Str) const override;

private:
    friend class TJSONBuilder;  // fills the list it has read

    TJSONList<TPair> FPairList;
};

// Elements may be nil and may sit in several containers. The payload (Value)
// is an element reference that nothing else uses.
class TJSONArray : public TJSONValue<std::shared_ptr<IJSONAncestor>>, public virtual IJSONArray {
public:
    TJSONArray() : TJSONValue(nullptr) {}

    void Add(const TItem& Val) override { FList.push_back(Val); }
    void Remove(const TItem& Val) override;  // the first element that is Val itself
    void Remove(int32_t Index) override;     // EListError outside the list
    void Clear() override { FList.clear(); }
    int32_t Count() const override { return static_cast<int32_t>(FList.size()); }
    // Nil from Count on; a negative index raises EListError.
    TItem Get(int32_t I) const override;
    void SetIndex(int32_t Int, const TItem& Value) override;  // never appends
    TJSONEnumerator<TItem> GetEnumerator() const override { return {-1, &FList}; }
    void Sort(const TJSONComparison<TItem>& Comparison) override;  // not stable
    void AsJSONString(TJSONWriter& Str) const override;

private:
    friend class TJSONBuilder;  // fills the list it has read

    TJSONList<TItem> FList;
};
