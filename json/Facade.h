// The typed facade over the value tree: object and array facades made from
// JSON text, keyed typed access, container operations, and the typed view of
// one value. Facades never copy: every facade over a node sees the changes
// made through any other (only Clone copies).
#pragma once

#include "Dates.h"
#include "frame/Classes.h"
#include "frame/Variants.h"

// Whether a member exists and what it holds.
enum TMemberStatus { jUnAssigned, jNull, jAssigned };

NORVANE_EXCEPTION(EJsonInvalidDate, EJsonException);  // "Invalid date format."

class IJsObject;
class IJsArray;
class TJsObject;
class TJsArray;
class TJSONInterpreter;

// ---- The typed view of one value -------------------------------------------

// A view over one node, with the name of the member holding it (empty for a
// bare node). Over no node every read gives its default and writes do
// nothing. Writes change the node in place and never its kind; a read or
// write of another kind raises EInvalidCast.
class ICast {
public:
    virtual ~ICast() = default;

    // New container facades over an object (array) node; nil over no node.
    virtual std::shared_ptr<IJsArray> AsArray() const = 0;
    virtual bool AsBoolean() const = 0;
    virtual TDataType DataType() const = 0;
    virtual double AsFloat() const = 0;  // integer and float nodes
    // Other nodes than integers: their AsVariant as text read as a 32-bit
    // integer, 0 when it is none.
    virtual int64_t AsInteger() const = 0;
    virtual std::shared_ptr<IJsObject> AsObject() const = 0;
    // Other nodes than strings: their AsVariant as text.
    virtual String AsString() const = 0;
    virtual String Name() const = 0;
    virtual Variant AsVariant() const = 0;
    virtual TDate AsDate() const = 0;
    virtual TDateTime AsDateTime() const = 0;
    virtual TTime AsTime() const = 0;
    virtual void SetAsDate(TDate Value) = 0;
    virtual void SetAsDateTime(TDateTime Value) = 0;
    virtual void SetAsTime(TTime Value) = 0;
    virtual void SetAsBoolean(bool Value) = 0;
    virtual void SetAsFloat(double Value) = 0;
    virtual void SetAsInteger(int64_t Value) = 0;
    virtual void SetAsString(const String& Value) = 0;
    virtual void SetAsVariant(const Variant& Value) = 0;
    // The node's JSON text; empty over no node.
    virtual String ToString(bool Ident, bool UniversalTime) const = 0;
};

class TCast : public virtual ICast {
public:
    explicit TCast(std::shared_ptr<IJSONAncestor> Base) : FJSON(std::move(Base)) {}
    explicit TCast(const std::shared_ptr<IJSONPair>& Base) : FJSON(Base->GetJSONValue()), FName(Base->GetName()) {}

    std::shared_ptr<IJsArray> AsArray() const override;
    bool AsBoolean() const override;
    TDataType DataType() const override { return FJSON ? FJSON->DataType() : dtNil; }
    double AsFloat() const override;
    int64_t AsInteger() const override;
    std::shared_ptr<IJsObject> AsObject() const override;
    String AsString() const override;
    String Name() const override { return FName; }
    Variant AsVariant() const override { return FJSON ? FJSON->AsVariant() : Null(); }
    TDate AsDate() const override;
    TDateTime AsDateTime() const override;
    TTime AsTime() const override;
    void SetAsDate(TDate Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsTime(TTime Value) override;
    void SetAsBoolean(bool Value) override;
    void SetAsFloat(double Value) override;
    void SetAsInteger(int64_t Value) override;
    void SetAsString(const String& Value) override;
    void SetAsVariant(const Variant& Value) override;
    String ToString(bool Ident, bool UniversalTime) const override;

protected:
    std::shared_ptr<IJSONAncestor> FJSON;
    String FName;

private:
    // The node as the class C; EInvalidCast when it is not one.
    template <class C>
    C& Node() const;
};

// The result of an expression over an object facade.
class IJsExpression : public virtual ICast {};

// Callbacks of Where and Delete, and the comparison of Sort, each given
// fresh views of the members.
template <class T>
using TCondCallBack = std::function<bool(const std::shared_ptr<T>& Value)>;
using TCastComparison = TJSONComparison<std::shared_ptr<ICast>>;

// A container's enumerator; it steps as the container's own does.
template <class T>
struct TJsEnumerator {
    int32_t Index;
    TJSONEnumerator<T> List;

    bool MoveNext() {
        const bool More = List.MoveNext();
        Index = List.Index;
        return More;
    }
    const T& GetCurrent() const { return List.GetCurrent(); }
};

// ---- Facade interfaces -----------------------------------------------------

class IBase {
public:
    virtual ~IBase() = default;
    virtual std::shared_ptr<IJsObject> AsObject() = 0;
    virtual std::shared_ptr<IJsArray> AsArray() = 0;
};

// Typed access to the members of an object (T IJSONObject, keys member
// names) or the elements of an array (T IJSONArray, keys indexes). Reads
// give the type's default for a missing member and for one that holds null;
// a member of another kind raises EInvalidCast. O and A create a missing
// object or array member. Writes replace a member in place or append it; in
// an array, writing past the end appends a copy of the value for every
// missing position. Members are reached only through a container facade:
// over a casted or empty one they raise EJsonException.
template <class T, class Typ>
class IBaseJSON : public virtual IBase {
public:
    virtual bool GetBoolean(const Typ& Key) = 0;
    virtual int64_t GetInteger(const Typ& Key) = 0;
    // Date members too, as their text, when date recognition is on.
    virtual String GetString(const Typ& Key) = 0;
    virtual void SetBoolean(const Typ& Key, bool Value) = 0;
    virtual void SetInteger(const Typ& Key, int64_t Value) = 0;
    // A member holding a date stays a date when date recognition is on: the
    // text must read as one (EJsonInvalidDate).
    virtual void SetString(const Typ& Key, const String& Value) = 0;
    // A new facade over the member; an empty facade when it holds null.
    virtual std::shared_ptr<IJsObject> GetObject(const Typ& Key) = 0;
    // Stores Value's object itself, a new empty one when it wraps none.
    virtual void SetObject(const Typ& Key, const std::shared_ptr<IJsObject>& Value) = 0;
    virtual std::shared_ptr<IJsArray> GetArray(const Typ& Key) = 0;
    virtual void SetArray(const Typ& Key, const std::shared_ptr<IJsArray>& Value) = 0;
    virtual double GetDouble(const Typ& Key) = 0;  // integer members too
    virtual void SetDouble(const Typ& Key, double Value) = 0;
    // By GetType; date and time members read as date Variants as date-time
    // members do.
    virtual Variant GetVariant(const Typ& Key) = 0;
    // An existing member keeps its kind; a new one takes the Variant's.
    virtual void SetVariant(const Typ& Key, const Variant& Value) = 0;
    virtual TDateTime GetDateTime(const Typ& Key) = 0;
    virtual void SetDateTime(const Typ& Key, TDateTime Value) = 0;
    virtual TDate GetDate(const Typ& Key) = 0;
    virtual void SetDate(const Typ& Key, TDate Value) = 0;
    virtual TTime GetTime(const Typ& Key) = 0;
    virtual void SetTime(const Typ& Key, TTime Value) = 0;
    // The container; nil for casted and empty facades.
    virtual std::shared_ptr<T> Self() const = 0;
    virtual std::shared_ptr<IJSONAncestor> GetAncestor(const Typ& Key) = 0;
    virtual TMemberStatus GetNull(const Typ& Key) = 0;
    // jUnAssigned removes the member, jNull makes it null.
    virtual void SetNull(const Typ& Key, TMemberStatus Value) = 0;
    virtual TDataType DataType() const = 0;
    virtual bool Contains(const Typ& Key) = 0;
    // The Variant type code of the member: varUnknown when missing, varNull,
    // varString, varDouble, varInt64, varBoolean, varDate, varObject, varArray.
    virtual TVarType GetType(const Typ& Key) = 0;
    virtual void Sort(const TCastComparison& Comparison) = 0;
    // The text in the ANSI code page, without byte-order mark.
    virtual void SaveTo(TStream* Stream, bool Ident, bool UniversalTime) = 0;
    virtual void SaveTo(const String& AFile, bool Ident, bool UniversalTime) = 0;
    virtual String AsJSON(bool Ident = false, bool UniversalTime = false) const = 0;

    // The indexed properties' reads.
    bool B(const Typ& Key) { return GetBoolean(Key); }
    int64_t I(const Typ& Key) { return GetInteger(Key); }
    String S(const Typ& Key) { return GetString(Key); }
    double F(const Typ& Key) { return GetDouble(Key); }
    std::shared_ptr<IJsObject> O(const Typ& Key) { return GetObject(Key); }
    std::shared_ptr<IJsArray> A(const Typ& Key) { return GetArray(Key); }
    Variant V(const Typ& Key) { return GetVariant(Key); }
    TDateTime D(const Typ& Key) { return GetDateTime(Key); }
    TDate Date(const Typ& Key) { return GetDate(Key); }
    TTime Time(const Typ& Key) { return GetTime(Key); }
    TMemberStatus Null(const Typ& Key) { return GetNull(Key); }
    std::shared_ptr<IJSONAncestor> Ancestor(const Typ& Key) { return GetAncestor(Key); }
};

class IJsObject : public virtual IBaseJSON<IJSONObject, String> {
public:
    // A cursor over the members: First, then while not EoF: CurrentKey,
    // CurrentValue, Next. Past the end the current member raises EListError.
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool EoF() = 0;
    virtual int32_t Count() = 0;
    virtual String CurrentKey() = 0;
    virtual std::shared_ptr<IJSONAncestor> CurrentValue() = 0;
    virtual int32_t Offset() const = 0;
    // The node an expression (a path or a literal) yields over the object;
    // TJSONSyntaxError when it cannot be evaluated.
    virtual std::shared_ptr<IJsExpression> GetExpr(const String& Code) = 0;
    // The text of a raw member, empty when missing or null; EInvalidCast for
    // any other member.
    virtual String Raw(const String& Key) = 0;
    // Text written unquoted and unescaped.
    virtual void SetRaw(const String& Key, const String& Value) = 0;
    // These replace a member of the same name and put the new one at the end.
    virtual void Add(const String& Key, const std::shared_ptr<IJSONAncestor>& Data) = 0;
    virtual void SetData(const String& Key, const Variant& Data) = 0;
    virtual void SetData(const String& Key, const Variant& Data, const TFormatSettings& AFormatSettings) = 0;
    virtual void Remove(const String& Key) = 0;
    // Whether the expression yields a node; false when it cannot be evaluated.
    virtual bool Check(const String& Expr) = 0;
    virtual std::shared_ptr<IJsObject> Clone() const = 0;
    virtual TJsEnumerator<IJSONObject::TPair> GetEnumerator() = 0;
    virtual TJsObject& T() = 0;
    // A new object sharing the members for which Cond holds.
    virtual std::shared_ptr<IJsObject> Where(const TCondCallBack<ICast>& Cond) = 0;
    // Removes the members for which Cond holds; the facade itself.
    virtual std::shared_ptr<IJsObject> Delete(const TCondCallBack<ICast>& Cond) = 0;
    // A view over the whole value.
    virtual std::shared_ptr<ICast> Cast() const = 0;
};

class IJsArray : public virtual IBaseJSON<IJSONArray, int32_t> {
public:
    virtual int32_t Length() = 0;
    // The nodes themselves, shared with their other holders.
    virtual void Add(const std::shared_ptr<IJSONAncestor>& Value) = 0;
    virtual void Add(const std::shared_ptr<IJsArray>& Value) = 0;
    virtual void Add(const std::shared_ptr<IJsObject>& Value) = 0;
    // A node of the kind the Variant's type gives; nothing for Empty.
    virtual void Add(const Variant& Value, const TFormatSettings& DateFormat) = 0;
    virtual void Add(const Variant& Value) = 0;
    virtual void Delete(int32_t Index) = 0;  // EListError outside the array
    virtual void Clear() = 0;
    virtual std::shared_ptr<IJsArray> Clone() const = 0;
    virtual TJsEnumerator<IJSONArray::TItem> GetEnumerator() = 0;
    virtual TJsArray& T() = 0;
    virtual std::shared_ptr<IJsArray> Where(const TCondCallBack<ICast>& Cond) = 0;
    virtual std::shared_ptr<IJsArray> Delete(const TCondCallBack<ICast>& Cond) = 0;
};

// ---- Facade classes --------------------------------------------------------

class TBase : public virtual IBase, public std::enable_shared_from_this<TBase> {
public:
    std::shared_ptr<IJsObject> AsObject() override { return nullptr; }
    std::shared_ptr<IJsArray> AsArray() override { return nullptr; }
};

// A facade wraps a container of its kind (a container facade), a value of
// another kind (casted), or nothing (empty); the shape never changes.
template <class T, class Typ>
class TBaseJSON : public TBase, public virtual IBaseJSON<T, Typ> {
public:
    using TNode = std::shared_ptr<IJSONAncestor>;
    using TMaker = std::function<TNode()>;

    // From text: a container facade when the text's value is of the
    // facade's kind, a casted one otherwise; an empty container when the
    // text holds no value. TJSONSyntaxError for bad text.
    TBaseJSON(const String& JSON, bool CheckDate);
    // Over a container (nil: an empty facade).
    TBaseJSON(std::shared_ptr<T> JSON, bool CheckDate) : FJSONObj(std::move(JSON)), FCheckDate(CheckDate) {}

    bool GetBoolean(const Typ& Key) override;
    int64_t GetInteger(const Typ& Key) override;
    String GetString(const Typ& Key) override;
    void SetBoolean(const Typ& Key, bool Value) override;
    void SetInteger(const Typ& Key, int64_t Value) override;
    void SetString(const Typ& Key, const String& Value) override;
    std::shared_ptr<IJsObject> GetObject(const Typ& Key) override;
    void SetObject(const Typ& Key, const std::shared_ptr<IJsObject>& Value) override;
    std::shared_ptr<IJsArray> GetArray(const Typ& Key) override;
    void SetArray(const Typ& Key, const std::shared_ptr<IJsArray>& Value) override;
    double GetDouble(const Typ& Key) override;
    void SetDouble(const Typ& Key, double Value) override;
    Variant GetVariant(const Typ& Key) override;
    void SetVariant(const Typ& Key, const Variant& Value) override;
    TDateTime GetDateTime(const Typ& Key) override;
    void SetDateTime(const Typ& Key, TDateTime Value) override;
    TDate GetDate(const Typ& Key) override;
    void SetDate(const Typ& Key, TDate Value) override;
    TTime GetTime(const Typ& Key) override;
    void SetTime(const Typ& Key, TTime Value) override;
    std::shared_ptr<T> Self() const override { return FJSONObj; }
    TNode GetAncestor(const Typ& Key) override;
    TMemberStatus GetNull(const Typ& Key) override;
    void SetNull(const Typ& Key, TMemberStatus Value) override;
    TDataType DataType() const override;
    bool Contains(const Typ& Key) override;
    TVarType GetType(const Typ& Key) override;
    void Sort(const TCastComparison& Comparison) override;
    void SaveTo(TStream* Stream, bool Ident, bool UniversalTime) override;
    void SaveTo(const String& AFile, bool Ident, bool UniversalTime) override;
    String AsJSON(bool Ident = false, bool UniversalTime = false) const override;

protected:
    static constexpr bool IsObject = std::is_same_v<T, IJSONObject>;

    T& Container() const;  // EJsonException for casted and empty facades
    // Whether the member exists, and its value node.
    bool Find(const Typ& Key, TNode& Node);
    // Replaces the member's value or appends it (in an array, up to Key,
    // each appended element made anew).
    void Store(const Typ& Key, const TMaker& Make);
    // The node of the text or container this facade was made from.
    TNode Wrapped() const;
    template <class C, class R>
    R ReadValue(const Typ& Key, R Default);
    template <class C, class TFacade>
    std::shared_ptr<TFacade> ReadContainer(const Typ& Key);
    // A view over each member.
    template <class Fn>
    void Visit(const Fn& Action) const;

    std::shared_ptr<T> FJSONObj;
    TNode FCasted;
    bool FCheckDate;
};

extern template class TBaseJSON<IJSONObject, String>;
extern template class TBaseJSON<IJSONArray, int32_t>;

class TJsObject : public TBaseJSON<IJSONObject, String>, public virtual IJsObject {
public:
    using TBaseJSON::TBaseJSON;
    static std::shared_ptr<TJsObject> CreateCasted(std::shared_ptr<IJSONAncestor> Value, bool CheckDate);

    std::shared_ptr<IJsObject> AsObject() override;
    std::shared_ptr<IJsArray> AsArray() override;

    void First() override { FOffset = 0; }
    void Next() override { ++FOffset; }
    bool EoF() override { return FOffset > Count() - 1; }
    int32_t Count() override { return Container().Count(); }
    String CurrentKey() override { return Current()->GetName(); }
    TNode CurrentValue() override { return Current()->GetJSONValue(); }
    int32_t Offset() const override { return FOffset; }
    std::shared_ptr<IJsExpression> GetExpr(const String& Code) override;
    String Raw(const String& Key) override;
    void SetRaw(const String& Key, const String& Value) override;
    void Add(const String& Key, const TNode& Data) override;
    void SetData(const String& Key, const Variant& Data) override { SetData(Key, Data, FormatSettings); }
    void SetData(const String& Key, const Variant& Data, const TFormatSettings& AFormatSettings) override;
    void Remove(const String& Key) override { Container().Remove(Key); }
    bool Check(const String& Expr) override;
    std::shared_ptr<IJsObject> Clone() const override;
    TJsEnumerator<IJSONObject::TPair> GetEnumerator() override { return {-1, Container().GetEnumerator()}; }
    TJsObject& T() override { return *this; }
    std::shared_ptr<IJsObject> Where(const TCondCallBack<ICast>& Cond) override;
    std::shared_ptr<IJsObject> Delete(const TCondCallBack<ICast>& Cond) override;
    std::shared_ptr<ICast> Cast() const override;

private:
    IJSONObject::TPair Current();  // EListError past the end

    int32_t FOffset = 0;
};

class TJsArray : public TBaseJSON<IJSONArray, int32_t>, public virtual IJsArray {
public:
    using TBaseJSON::TBaseJSON;

    std::shared_ptr<IJsObject> AsObject() override;
    std::shared_ptr<IJsArray> AsArray() override;

    int32_t Length() override { return Container().Count(); }
    void Add(const TNode& Value) override;
    void Add(const std::shared_ptr<IJsArray>& Value) override;
    void Add(const std::shared_ptr<IJsObject>& Value) override;
    void Add(const Variant& Value, const TFormatSettings& DateFormat) override;
    void Add(const Variant& Value) override { Add(Value, FormatSettings); }
    void Delete(int32_t Index) override { Container().Remove(Index); }
    void Clear() override { Container().Clear(); }
    std::shared_ptr<IJsArray> Clone() const override;
    TJsEnumerator<IJSONArray::TItem> GetEnumerator() override { return {-1, Container().GetEnumerator()}; }
    TJsArray& T() override { return *this; }
    std::shared_ptr<IJsArray> Where(const TCondCallBack<ICast>& Cond) override;
    std::shared_ptr<IJsArray> Delete(const TCondCallBack<ICast>& Cond) override;
};

// An expression evaluated once over a node; the view reads and writes the
// node it yielded.
class TJsExpression : public TCast, public virtual IJsExpression {
public:
    // BlockException: errors of the expression become the silent EAbort.
    TJsExpression(std::shared_ptr<IJSONAncestor> Base, const String& Expr, bool BlockException);
    ~TJsExpression() override;

private:
    std::unique_ptr<TJSONInterpreter> FInterpreter;
};

// Facades from text with ISO 8601 date recognition on. Empty text makes an
// empty object.
std::shared_ptr<IJsObject> CreateJsObject(const String& JSON);
std::shared_ptr<IJsArray> CreateJsArray(const String& JSON);
