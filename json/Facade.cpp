/*
 * Gives JSON objects and arrays one typed interface, written once in TBaseJSON and instantiated
 * for text keys and for int32_t indexes. Getters look a member up with Find and check its class
 * with Fetch; setters hand Store a maker that builds the new node. A facade holds its container in
 * FJSONObj or a value of another kind in FCasted: keyed access needs the first, while Wrapped, and
 * with it AsJSON, takes either. Absent and null members mostly read as zero or empty text, but
 * GetObject and GetArray add an absent one.
 */
#include "Facade.h"

#include <algorithm>

#include "Writer.h"

namespace {

// Null nodes, and members written without a value, read as null.
bool IsNullNode(const std::shared_ptr<IJSONAncestor>& Node) {
    return !Node || dynamic_cast<const TJSONNull*>(Node.get());
}

// The member's node as the class C; nil for a null member; EInvalidCast for
// a member of another kind.
template <class C>
C* Fetch(const std::shared_ptr<IJSONAncestor>& Node) {
    if (IsNullNode(Node)) return nullptr;
    auto* Found = dynamic_cast<C*>(Node.get());
    if (!Found) RaiseInvalidCast();
    return Found;
}

bool IsDateKind(TDataType Kind) { return Kind == dtDateTime || Kind == dtDate || Kind == dtTime; }

// The arguments are captured by value and each call makes a new node, so Store can fill several
// array slots with separate nodes. A date format is captured as a copy as well, which makes
// TDateFormat keep its own text rather than refer to the shared constant.
template <class C, class... Args>
std::function<std::shared_ptr<IJSONAncestor>()> Maker(Args... Values) {
    return [=] { return std::make_shared<C>(Values...); };
}

// The node a Variant is stored as. The object's SetData (AllTypes false)
// takes fewer Variant types than the array's Add.
std::shared_ptr<IJSONAncestor> VariantNode(const Variant& Value, const TFormatSettings& Settings, bool AllTypes) {
    switch (VarType(Value)) {
    case varNull:
        return std::make_shared<TJSONNull>(true);
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varUInt64:
        // A varByte, for example, becomes an integer node in the array's Add, while SetData gets
        // nullptr here and adds nothing.
        if (!AllTypes) return nullptr;
        [[fallthrough]];
    case varInteger:
    case varInt64:
        return std::make_shared<TJSONInteger>(Value.AsInt64());
    case varSingle:
        if (!AllTypes) return nullptr;
        [[fallthrough]];
    case varDouble:
    case varCurrency:
        return std::make_shared<TJSONFloat>(Value.AsDouble());
    case varDate:
        // A date is stored as plain text in the caller's format, not as a date node.
        return std::make_shared<TJSONString>(DateTimeToStr(Value.AsDateTime(), Settings));
    case varBoolean:
        return std::make_shared<TJSONBoolean>(Value.AsBoolean());
    case varOleStr:
        if (!AllTypes) return nullptr;
        [[fallthrough]];
    case varString:
    case varUString:
        return std::make_shared<TJSONString>(Value.AsString());
    default:
        // The callers take nullptr as nothing to store and leave the container unchanged.
        return nullptr;
    }
}

// "{}" with blanks around it at most.
bool IsEmptyObjectText(const String& JSON) {
    const auto IsBlank = [](Char C) { return C <= L' '; };
    const auto First = std::find_if_not(JSON.begin(), JSON.end(), IsBlank);
    const auto Last = std::find_if_not(JSON.rbegin(), JSON.rend(), IsBlank).base();
    // In " {} " First is at 1 and Last at 3, which makes 2. In text of blanks alone First is the
    // end and Last the beginning, so the difference is not 2 and nothing is dereferenced.
    return Last - First == 2 && First[0] == L'{' && First[1] == L'}';
}

// The result refers to the caller's own pointer, so it must not be kept longer than the argument
// lives.
template <class T>
const std::shared_ptr<T>& Required(const std::shared_ptr<T>& Value) {
    if (!Value) throw EJsonException(L"No JSON value given");
    return Value;
}

}  // namespace

// ---- TBaseJSON -------------------------------------------------------------

template <class T, class Typ>
TBaseJSON<T, Typ>::TBaseJSON(const String& JSON, bool CheckDate) : FCheckDate(CheckDate) {
    // An array facade reads "{}" as an empty array; an object facade parses the text as it stands.
    TNode Value = !IsObject && IsEmptyObjectText(JSON) ? TJSONObject::ParseJSONValue(L"[]", CheckDate)
                                                       : TJSONObject::ParseJSONValue(JSON, CheckDate);
    // Value is kept beside the cast result to tell the outcomes apart: a container of the right
    // kind, no value at all, or a value of another kind. An array given to an object facade is the
    // last case; it goes to FCasted and FJSONObj stays nil.
    FJSONObj = std::dynamic_pointer_cast<T>(Value);
    // Text without a value makes an empty container, as "{}" does.
    if (!Value) FJSONObj = std::make_shared<std::conditional_t<IsObject, TJSONObject, TJSONArray>>();
    if (!FJSONObj) FCasted = std::move(Value);
}

template <class T, class Typ>
T& TBaseJSON<T, Typ>::Container() const {
    if (!FJSONObj) throw EJsonException(L"The JSON facade wraps no container");
    return *FJSONObj;
}

// True says that the member exists, not that it has a node: Node may still be nil, so callers must
// test it before use.
template <class T, class Typ>
bool TBaseJSON<T, Typ>::Find(const Typ& Key, TNode& Node) {
    T& C = Container();
    if constexpr (IsObject) {
        const auto Pair = C.Get(Key);
        if (Pair) Node = Pair->GetJSONValue();
        return Pair != nullptr;
    } else {
        // An empty array answers false for any index, even a negative one, before Get can raise.
        if (C.Count() == 0) return false;
        Node = C.Get(Key);  // EListError below 0
        // With three items, index 2 is present and index 3 is reported absent.
        return Key < C.Count();
    }
}

// Replaces the member or adds it. An index beyond the end fills the gap with the same value: index
// 4 in an array of two items calls Make three times, for the slots 2, 3 and 4.
template <class T, class Typ>
void TBaseJSON<T, Typ>::Store(const Typ& Key, const TMaker& Make) {
    T& C = Container();
    if constexpr (IsObject) {
        if (const auto Pair = C.Get(Key)) {
            // The old node is let go before the new one is made. SetObject and SetArray hold their
            // node in a local pointer, so storing a node over itself does not free it here.
            Pair->SetJSONValue(nullptr);
            Pair->SetJSONValue(Make());
        } else {
            C.AddPair(Key, Make());
        }
    } else if (C.Count() - 1 < Key) {
        while (C.Count() - 1 < Key) C.Add(Make());
    } else {
        // Key is at most the last index here, so a negative one arrives here too.
        C.SetIndex(Key, Make());
    }
}

template <class T, class Typ>
template <class C, class R>
R TBaseJSON<T, Typ>::ReadValue(const Typ& Key, R Default) {
    TNode Node;
    if (!Find(Key, Node)) return Default;
    // Fetch raises for a node of another kind; a null node, or a node of the right class that
    // holds null, gives Default.
    const C* Found = Fetch<C>(Node);
    return Found && !Found->IsNull() ? Found->Value() : Default;
}

template <class T, class Typ>
bool TBaseJSON<T, Typ>::GetBoolean(const Typ& Key) {
    TNode Node;
    // Null is ruled out before Fetch, so a node that reports null gives false whatever its class.
    if (!Find(Key, Node) || IsNullNode(Node) || Node->IsNull()) return false;
    return Fetch<TJSONBoolean>(Node)->Value();
}

template <class T, class Typ>
int64_t TBaseJSON<T, Typ>::GetInteger(const Typ& Key) {
    return ReadValue<TJSONInteger>(Key, int64_t(0));
}

template <class T, class Typ>
double TBaseJSON<T, Typ>::GetDouble(const Typ& Key) {
    // An integer member is no TJSONFloat and would raise in ReadValue, so it is read as an integer
    // and widened.
    if (GetType(Key) == varInt64) return static_cast<double>(GetInteger(Key));
    return ReadValue<TJSONFloat>(Key, 0.0);
}

template <class T, class Typ>
String TBaseJSON<T, Typ>::GetString(const Typ& Key) {
    TNode Node;
    // A date member is no TJSONString, so its text is made from the value in the member's own
    // format. With FCheckDate off this step is skipped and ReadValue raises EInvalidCast for a
    // date node.
    if (FCheckDate && Find(Key, Node) && Node && IsDateKind(Node->DataType())) {
        // The date types are one type here, so this base fits a date, a time and a date-time
        // alike.
        const auto& Date = dynamic_cast<const TJSONBaseDate<TDateTime>&>(*Node);
        return Date.IsNull() ? String() : Date.GetAsString();
    }
    return ReadValue<TJSONString>(Key, String());
}

template <class T, class Typ>
TDateTime TBaseJSON<T, Typ>::GetDateTime(const Typ& Key) {
    TNode Node;
    // The class must match exactly: a TJSONDate node raises EInvalidCast here rather than reading
    // as midnight. GetDate and GetTime are as strict.
    const auto* Found = Find(Key, Node) ? Fetch<TJSONDateTime>(Node) : nullptr;
    return Found ? Found->Value() : 0;
}

template <class T, class Typ>
TDate TBaseJSON<T, Typ>::GetDate(const Typ& Key) {
    TNode Node;
    const auto* Found = Find(Key, Node) ? Fetch<TJSONDate>(Node) : nullptr;
    return Found ? Found->Value() : 0;
}

template <class T, class Typ>
TTime TBaseJSON<T, Typ>::GetTime(const Typ& Key) {
    TNode Node;
    const auto* Found = Find(Key, Node) ? Fetch<TJSONTime>(Node) : nullptr;
    return Found ? Found->Value() : 0;
}

template <class T, class Typ>
template <class C, class TFacade>
std::shared_ptr<TFacade> TBaseJSON<T, Typ>::ReadContainer(const Typ& Key) {
    TNode Node;
    // Reading an absent member changes the document: an empty container is stored and looked up
    // again, so that writes through the returned facade land in it. For an array this also fills
    // the slots before Key.
    if (!Find(Key, Node)) {
        Store(Key, Maker<C>());
        Find(Key, Node);
    }
    // Called for its check alone: null passes, a node of another kind raises EInvalidCast.
    Fetch<C>(Node);
    // Null: an empty facade.
    return std::make_shared<TFacade>(std::dynamic_pointer_cast<C>(Node), true);
}

template <class T, class Typ>
std::shared_ptr<IJsObject> TBaseJSON<T, Typ>::GetObject(const Typ& Key) {
    return ReadContainer<TJSONObject, TJsObject>(Key);
}

template <class T, class Typ>
std::shared_ptr<IJsArray> TBaseJSON<T, Typ>::GetArray(const Typ& Key) {
    return ReadContainer<TJSONArray, TJsArray>(Key);
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetBoolean(const Typ& Key, bool Value) {
    Store(Key, Maker<TJSONBoolean>(Value));
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetInteger(const Typ& Key, int64_t Value) {
    Store(Key, Maker<TJSONInteger>(Value));
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetDouble(const Typ& Key, double Value) {
    Store(Key, Maker<TJSONFloat>(Value));
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetString(const Typ& Key, const String& Value) {
    TNode Node;
    // With date checking on, a member that holds a date accepts date text only; anything else is
    // stored as a plain string.
    if (!FCheckDate || !Find(Key, Node) || !Node || !IsDateKind(Node->DataType())) {
        Store(Key, Maker<TJSONString>(Value));
        return;
    }
    TDateTime Date;
    TDataType Kind = dtNil;
    if (!TJSONDateManager::Check(Value, Date, Kind) || !IsDateKind(Kind))
        throw EJsonInvalidDate(L"Invalid date format.");
    // The new text decides the kind, not the old member: "2024-01-05" written over a date-time
    // leaves a date.
    if (Kind == dtDateTime) SetDateTime(Key, Date);
    if (Kind == dtDate) SetDate(Key, Date);
    if (Kind == dtTime) SetTime(Key, Date);
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetDateTime(const Typ& Key, TDateTime Value) {
    Store(Key, Maker<TJSONDateTime>(Value, JSONDateTimeFormat));
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetDate(const Typ& Key, TDate Value) {
    Store(Key, Maker<TJSONDate>(Value, JSONDateFormat));
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetTime(const Typ& Key, TTime Value) {
    Store(Key, Maker<TJSONTime>(Value, JSONTimeFormat));
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetObject(const Typ& Key, const std::shared_ptr<IJsObject>& Value) {
    const TNode Node = Required(Value)->Self();
    // The node itself is stored, not a copy, so it is shared with the given facade. A facade
    // without a node stores a new empty object.
    Store(Key, [&]() -> TNode { return Node ? Node : std::make_shared<TJSONObject>(); });
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetArray(const Typ& Key, const std::shared_ptr<IJsArray>& Value) {
    const TNode Node = Required(Value)->Self();
    Store(Key, [&]() -> TNode { return Node ? Node : std::make_shared<TJSONArray>(); });
}

template <class T, class Typ>
Variant TBaseJSON<T, Typ>::GetVariant(const Typ& Key) {
    // Absent members, nulls, objects and arrays have no case here and give Null.
    switch (GetType(Key)) {
    case varDouble:
        return GetDouble(Key);
    case varDate:
        // varDate covers dates, times and date-times, so the value is read through their common
        // base.
        return VarFromDateTime(dynamic_cast<const TJSONBaseDate<TDateTime>&>(*GetAncestor(Key)).Value());
    case varBoolean:
        return GetBoolean(Key);
    case varInt64:
        return GetInteger(Key);
    case varString:
        return GetString(Key);
    default:
        return ::Null();
    }
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetVariant(const Typ& Key, const Variant& Value) {
    // The type of an existing member, not that of the Variant, picks the setter: text written over
    // an integer member goes through AsInt64. For an absent member the Variant's own type decides,
    // and a type without a case below changes nothing.
    const TVarType Type = VarIsNull(Value) ? varNull : Contains(Key) ? GetType(Key) : VarType(Value);
    switch (Type) {
    case varNull:
        SetNull(Key, jNull);
        break;
    case varInteger:
    case varByte:
    case varInt64:
        SetInteger(Key, Value.AsInt64());
        break;
    case varDouble:
    case varCurrency:
        SetDouble(Key, Value.AsDouble());
        break;
    case varDate:
        SetDateTime(Key, Value.AsDateTime());
        break;
    case varBoolean:
        SetBoolean(Key, Value.AsBoolean());
        break;
    case varString:
    case varUString:
        SetString(Key, Value.AsString());
        break;
    default:
        break;
    }
}

template <class T, class Typ>
typename TBaseJSON<T, Typ>::TNode TBaseJSON<T, Typ>::GetAncestor(const Typ& Key) {
    TNode Node;
    return Find(Key, Node) ? Node : nullptr;
}

// Tells an absent member from a null one, which the value getters do not.
template <class T, class Typ>
TMemberStatus TBaseJSON<T, Typ>::GetNull(const Typ& Key) {
    TNode Node;
    if (!Find(Key, Node)) return jUnAssigned;
    return IsNullNode(Node) ? jNull : jAssigned;
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SetNull(const Typ& Key, TMemberStatus Value) {
    // jNull makes the member null and jUnAssigned removes it; jAssigned asks for nothing.
    if (Value == jAssigned) return;
    if (!Contains(Key)) {
        if (Value == jNull) Store(Key, Maker<TJSONNull>(true));
        return;
    }
    T& C = Container();
    if constexpr (IsObject) {
        // The pair is replaced by a new one, so a holder of the old pair does not see the null.
        // Store, in contrast, keeps the pair and changes its value.
        C.Remove(Key);
        if (Value == jNull) C.AddPair(Key, std::make_shared<TJSONNull>(true));
    } else if (Value == jNull) {
        C.SetIndex(Key, std::make_shared<TJSONNull>(true));
    } else {
        C.Remove(Key);
    }
}

template <class T, class Typ>
TDataType TBaseJSON<T, Typ>::DataType() const {
    const TNode Node = Wrapped();
    return Node ? Node->DataType() : dtNil;
}

template <class T, class Typ>
bool TBaseJSON<T, Typ>::Contains(const Typ& Key) {
    TNode Node;
    return Find(Key, Node);
}

template <class T, class Typ>
TVarType TBaseJSON<T, Typ>::GetType(const Typ& Key) {
    TNode Node;
    // varUnknown means absent, varNull present without a value; GetVariant gives Null for both.
    if (!Find(Key, Node)) return varUnknown;
    if (!Node) return varNull;
    switch (Node->DataType()) {
    case dtString:
        return varString;
    case dtFloat:
        return varDouble;
    case dtInteger:
        return varInt64;
    case dtNull:
        return varNull;
    case dtObject:
        return varObject;
    case dtArray:
        return varArray;
    case dtBoolean:
        return varBoolean;
    default:
        // The date kinds have no case of their own and end here, as would any kind not listed.
        return varDate;
    }
}

template <class T, class Typ>
template <class Fn>
void TBaseJSON<T, Typ>::Visit(const Fn& Action) const {
    // A copy of the list, so that the action may change the container.
    std::vector<std::remove_cvref_t<decltype(Container().GetEnumerator().GetCurrent())>> Items;
    // The copies also keep an item alive after the action has removed it. The action gets the item
    // itself, to add or remove it, and a TCast view to judge it by.
    for (auto E = Container().GetEnumerator(); E.MoveNext();) Items.push_back(E.GetCurrent());
    for (const auto& Item : Items) Action(Item, std::make_shared<TCast>(Item));
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::Sort(const TCastComparison& Comparison) {
    // Without a comparison the order stays as it is.
    if (!Comparison) return;
    Container().Sort([&](const auto& Left, const auto& Right) {
        return Comparison(std::make_shared<TCast>(Left), std::make_shared<TCast>(Right));
    });
}

template <class T, class Typ>
typename TBaseJSON<T, Typ>::TNode TBaseJSON<T, Typ>::Wrapped() const {
    // Unlike Container this does not raise: it gives nil when the facade holds nothing, and
    // callers must allow for that.
    return FCasted ? FCasted : TNode(FJSONObj);
}

template <class T, class Typ>
String TBaseJSON<T, Typ>::AsJSON(bool Ident, bool UniversalTime) const {
    const TNode Node = Wrapped();
    if (!Node) throw EJsonException(L"The JSON facade wraps no value");
    return JSONText(*Node, Ident, UniversalTime);
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SaveTo(TStream* Stream, bool Ident, bool UniversalTime) {
    // The encoded bytes are written as they are, with no length before them and no terminator
    // after.
    const AnsiString Text = AnsiEncode(AsJSON(Ident, UniversalTime));
    Stream->WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

template <class T, class Typ>
void TBaseJSON<T, Typ>::SaveTo(const String& AFile, bool Ident, bool UniversalTime) {
    // The text is complete before fmCreate empties an existing file, so a failure in AsJSON leaves
    // that file as it was.
    const AnsiString Text = AnsiEncode(AsJSON(Ident, UniversalTime));
    TFileStream(AFile, fmCreate).WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

// The member templates are defined in this source file, so other units can link only against the
// instantiations made here. They must follow the definitions, and another container type would
// need its own line.
template class TBaseJSON<IJSONObject, String>;
template class TBaseJSON<IJSONArray, int32_t>;

// ---- TJsObject -------------------------------------------------------------

std::shared_ptr<TJsObject> TJsObject::CreateCasted(std::shared_ptr<IJSONAncestor> Value, bool CheckDate) {
    auto Result = std::make_shared<TJsObject>(std::shared_ptr<IJSONObject>(), CheckDate);
    // In FCasted the value is found by AsArray and written by AsJSON.
    Result->FCasted = std::move(Value);
    return Result;
}

// The facade must be owned by a shared_ptr, as the factories here make it; otherwise
// shared_from_this throws.
std::shared_ptr<IJsObject> TJsObject::AsObject() { return std::dynamic_pointer_cast<IJsObject>(shared_from_this()); }

std::shared_ptr<IJsArray> TJsObject::AsArray() {
    // FCasted is set when the facade was given something other than an object, such as the text
    // "[1,2]". An ordinary object facade therefore gives nullptr.
    auto Array = std::dynamic_pointer_cast<IJSONArray>(FCasted);
    return Array ? std::make_shared<TJsArray>(std::move(Array), true) : nullptr;
}

IJSONObject::TPair TJsObject::Current() {
    const auto Pair = Container().Get(FOffset);
    if (!Pair) ListIndexError(FOffset);
    return Pair;
}

String TJsObject::Raw(const String& Key) {
    TNode Node;
    const auto* Found = Find(Key, Node) ? Fetch<TJSONRaw>(Node) : nullptr;
    return Found ? Found->Value() : String();
}

void TJsObject::SetRaw(const String& Key, const String& Value) { Store(Key, Maker<TJSONRaw>(Value)); }

// Goes straight to AddPair, without the search for an existing pair that Store makes.
void TJsObject::Add(const String& Key, const TNode& Data) { Container().AddPair(Key, Required(Data)); }

void TJsObject::SetData(const String& Key, const Variant& Data, const TFormatSettings& AFormatSettings) {
    // Fetched first, so that a facade without a container raises even when Data is of a type that
    // stores nothing.
    IJSONObject& C = Container();
    if (const TNode Node = VariantNode(Data, AFormatSettings, false)) C.AddPair(Key, Node);
}

// The copy is made by writing the text and parsing it again, so it shares no nodes with this
// object. It is parsed with date checking on, whatever this facade's own setting.
std::shared_ptr<IJsObject> TJsObject::Clone() const { return CreateJsObject(AsJSON()); }

std::shared_ptr<IJsObject> TJsObject::Where(const TCondCallBack<ICast>& Cond) {
    // Matching pairs are passed on without cloning their values. Without a condition the result is
    // empty, while Delete then removes nothing.
    const auto Result = std::make_shared<TJSONObject>();
    if (Cond)
        Visit([&](const IJSONObject::TPair& Pair, const std::shared_ptr<ICast>& View) {
            if (Cond(View)) Result->AddPair(Pair);
        });
    return std::make_shared<TJsObject>(Result, FCheckDate);
}

std::shared_ptr<IJsObject> TJsObject::Delete(const TCondCallBack<ICast>& Cond) {
    if (Cond)
        Visit([&](const IJSONObject::TPair& Pair, const std::shared_ptr<ICast>& View) {
            // Removing during the walk is possible because Visit goes through its own list.
            if (Cond(View)) Container().Remove(Pair);
        });
    return AsObject();
}

std::shared_ptr<ICast> TJsObject::Cast() const { return std::make_shared<TCast>(Wrapped()); }

// ---- TJsArray --------------------------------------------------------------

std::shared_ptr<IJsObject> TJsArray::AsObject() { return TJsObject::CreateCasted(FJSONObj, true); }

std::shared_ptr<IJsArray> TJsArray::AsArray() { return std::dynamic_pointer_cast<IJsArray>(shared_from_this()); }

void TJsArray::Add(const TNode& Value) { Container().Add(Required(Value)); }

// As a TNode the argument goes to the first overload, which raises EJsonException for a facade
// without a node; SetArray would store an empty array instead.
void TJsArray::Add(const std::shared_ptr<IJsArray>& Value) { Add(TNode(Required(Value)->Self())); }

void TJsArray::Add(const std::shared_ptr<IJsObject>& Value) { Add(TNode(Required(Value)->Self())); }

void TJsArray::Add(const Variant& Value, const TFormatSettings& DateFormat) {
    IJSONArray& C = Container();
    if (const TNode Node = VariantNode(Value, DateFormat, true)) C.Add(Node);
}

std::shared_ptr<IJsArray> TJsArray::Clone() const { return CreateJsArray(AsJSON()); }

std::shared_ptr<IJsArray> TJsArray::Where(const TCondCallBack<ICast>& Cond) {
    // The new array gets the same nodes, so a value changed in place through one array shows in
    // the other.
    const auto Result = std::make_shared<TJSONArray>();
    if (Cond)
        Visit([&](const TNode& Item, const std::shared_ptr<ICast>& View) {
            if (Cond(View)) Result->Add(Item);
        });
    return std::make_shared<TJsArray>(Result, FCheckDate);
}

std::shared_ptr<IJsArray> TJsArray::Delete(const TCondCallBack<ICast>& Cond) {
    if (Cond)
        Visit([&](const TNode& Item, const std::shared_ptr<ICast>& View) {
            // The node is removed by identity, not by index, so earlier removals do not put later
            // ones off.
            if (Cond(View)) Container().Remove(Item);
        });
    return AsArray();
}

// ---- Construction ----------------------------------------------------------

std::shared_ptr<IJsObject> CreateJsObject(const String& JSON) {
    // Empty text is replaced before parsing; text of blanks alone is left to the constructor.
    return JSON.empty() ? std::make_shared<TJsObject>(String(L"{}"), true) : std::make_shared<TJsObject>(JSON, true);
}

// Needs no such replacement: the constructor makes an empty array both of "{}" and of text without
// a value.
std::shared_ptr<IJsArray> CreateJsArray(const String& JSON) { return std::make_shared<TJsArray>(JSON, true); }
