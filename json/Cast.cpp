/*
 * Reads and changes one JSON node, FJSON, as a chosen type. Reads of a nil node give zero, false,
 * empty text or nullptr, and writes to it do nothing. Node and Typed raise EInvalidCast for a node
 * of another kind, while AsInteger and AsString convert it through its Variant instead.
 */
#include "Facade.h"
#include "Writer.h"

template <class C>
C& TCast::Node() const {
    // A nil FJSON would raise here too, so the callers test it first.
    auto* Found = dynamic_cast<C*>(FJSON.get());
    if (!Found) RaiseInvalidCast();
    return *Found;
}

namespace {

// The node as the interface C; EInvalidCast when it is none.
template <class C>
std::shared_ptr<C> Typed(const std::shared_ptr<IJSONAncestor>& Node) {
    auto Result = std::dynamic_pointer_cast<C>(Node);
    if (!Result) RaiseInvalidCast();
    return Result;
}

}  // namespace

std::shared_ptr<IJsArray> TCast::AsArray() const {
    // The new facade wraps the same node, so changes made through it reach the document.
    return FJSON ? std::make_shared<TJsArray>(Typed<IJSONArray>(FJSON), true) : nullptr;
}

std::shared_ptr<IJsObject> TCast::AsObject() const {
    return FJSON ? std::make_shared<TJsObject>(Typed<IJSONObject>(FJSON), true) : nullptr;
}

bool TCast::AsBoolean() const { return FJSON && Node<TJSONBoolean>().Value(); }

double TCast::AsFloat() const {
    if (!FJSON) return 0;
    // An integer node would raise in the TJSONFloat cast below, so 3 is widened to 3.0 first.
    if (const auto* Integer = dynamic_cast<const TJSONInteger*>(FJSON.get()))
        return static_cast<double>(Integer->Value());
    return Node<TJSONFloat>().Value();
}

int64_t TCast::AsInteger() const {
    if (!FJSON) return 0;
    if (const auto* Integer = dynamic_cast<const TJSONInteger*>(FJSON.get())) return Integer->Value();
    // Text that is no integer, such as that of 2.5, gives 0 instead of raising.
    return StrToIntDef(VarToStr(FJSON->AsVariant()), 0);
}

String TCast::AsString() const {
    if (!FJSON) return String();
    if (const auto* Text = dynamic_cast<const TJSONString*>(FJSON.get())) return Text->Value();
    return VarToStr(FJSON->AsVariant());
}

TDate TCast::AsDate() const { return FJSON ? Node<TJSONDate>().Value() : 0; }
TDateTime TCast::AsDateTime() const { return FJSON ? Node<TJSONDateTime>().Value() : 0; }
TTime TCast::AsTime() const { return FJSON ? Node<TJSONTime>().Value() : 0; }

// The typed setters change the value inside the node and keep its kind, so other holders of the
// node see the change.
void TCast::SetAsDate(TDate Value) {
    if (FJSON) Node<TJSONDate>().SetValue(Value);
}
void TCast::SetAsDateTime(TDateTime Value) {
    if (FJSON) Node<TJSONDateTime>().SetValue(Value);
}
void TCast::SetAsTime(TTime Value) {
    if (FJSON) Node<TJSONTime>().SetValue(Value);
}
void TCast::SetAsBoolean(bool Value) {
    if (FJSON) Node<TJSONBoolean>().SetValue(Value);
}
void TCast::SetAsFloat(double Value) {
    if (FJSON) Node<TJSONFloat>().SetValue(Value);
}
void TCast::SetAsInteger(int64_t Value) {
    if (FJSON) Node<TJSONInteger>().SetValue(Value);
}
void TCast::SetAsString(const String& Value) {
    if (FJSON) Node<TJSONString>().SetValue(Value);
}
void TCast::SetAsVariant(const Variant& Value) {
    if (FJSON) FJSON->SetAsVariant(Value);
}

String TCast::ToString(bool Ident, bool UniversalTime) const {
    return FJSON ? JSONText(*FJSON, Ident, UniversalTime) : String();
}
