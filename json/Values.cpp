/*
 * Sorts container lists, turns values into Variants and back, and manages the names of pairs.
 * Variant access first asks GetDataType, which settles the kind by the value's class, and the
 * casts that follow rely on that answer. An object looks a name up by scanning its list, and
 * adding or removing by name rests on that scan, so the cost grows with the number of members. A
 * pair's name is one word whose low bit tells whether the pair must release it.
 */
#include "Values.h"

#include <algorithm>

#include "Builder.h"
#include "Dates.h"

namespace {

// In place and bounded whatever the comparison answers: a heap sort never
// looks outside the list, even when the comparison contradicts itself.
template <class T>
void SortList(TJSONList<T>& List, const TJSONComparison<T>& Comparison) {
    const auto Before = [&](const T& Left, const T& Right) { return Comparison(Left, Right) < 0; };
    // The heap keeps the item that goes last at its front and sort_heap moves it to the end, so
    // both calls need the same Before. With a comparison of Left - Right, 3, 1, 2 becomes 1, 2, 3.
    std::make_heap(List.begin(), List.end(), Before);
    std::sort_heap(List.begin(), List.end(), Before);
}

}  // namespace

// ---- TJSONAncestor ---------------------------------------------------------

TDataType TJSONAncestor::GetDataType() const {
    // By class, first match; a raw text is a string.
    if (dynamic_cast<const TJSONNull*>(this)) return dtNull;
    // TJSONRaw derives from TJSONString, so this test catches it too.
    if (dynamic_cast<const TJSONString*>(this)) return dtString;
    if (dynamic_cast<const TJSONInteger*>(this)) return dtInteger;
    if (dynamic_cast<const TJSONFloat*>(this)) return dtFloat;
    if (dynamic_cast<const TJSONBoolean*>(this)) return dtBoolean;
    if (dynamic_cast<const TJSONObject*>(this)) return dtObject;
    if (dynamic_cast<const TJSONArray*>(this)) return dtArray;
    if (dynamic_cast<const TJSONDateTime*>(this)) return dtDateTime;
    if (dynamic_cast<const TJSONDate*>(this)) return dtDate;
    if (dynamic_cast<const TJSONTime*>(this)) return dtTime;
    throw EJsonException(L"Unknown JSON Type");
}

// The class decides, not the null mark: a TJSONInteger after SetNull is still read through
// Value().
Variant TJSONAncestor::GetAsVariant() const {
    switch (GetDataType()) {
    case dtString:
        return dynamic_cast<const TJSONString&>(*this).Value();
    case dtInteger:
        return dynamic_cast<const TJSONInteger&>(*this).Value();
    case dtFloat:
        return dynamic_cast<const TJSONFloat&>(*this).Value();
    case dtBoolean:
        return dynamic_cast<const TJSONBoolean&>(*this).Value();
    case dtDateTime:
        return VarFromDateTime(dynamic_cast<const TJSONDateTime&>(*this).Value());
    case dtDate:
    case dtTime:
        return dynamic_cast<const TJSONBaseDate<TDateTime>&>(*this).Value();
    default:
        return Null();
    }
}

void TJSONAncestor::SetAsVariant(const Variant& Value) {
    switch (GetDataType()) {
    case dtString:
        dynamic_cast<TJSONString&>(*this).SetValue(Value.AsString());
        break;
    case dtInteger:
        dynamic_cast<TJSONInteger&>(*this).SetValue(Value.AsInt64());
        break;
    case dtFloat:
        dynamic_cast<TJSONFloat&>(*this).SetValue(Value.AsDouble());
        break;
    case dtBoolean:
        dynamic_cast<TJSONBoolean&>(*this).SetValue(Value.AsBoolean());
        break;
    case dtDateTime:
    case dtDate:
    case dtTime:
        // One cast to the shared base serves all three kinds.
        dynamic_cast<TJSONBaseDate<TDateTime>&>(*this).SetValue(Value.AsDateTime());
        break;
    default:
        break;
    }
}

bool TJSONAncestor::GetIsNull() const { return dynamic_cast<const TJSONNull*>(this) != nullptr; }

// ---- TJSONPair -------------------------------------------------------------

void TJSONPair::SetName(const String& Value) {
    const uintptr_t Old = FName;  // Value may be this name
    // The new name is complete before FName changes, so a failed allocation leaves the pair with
    // its old name.
    FName = OwnName(Value);
    // A kept name has the bit clear and stays with its keeper.
    if (Old & OwnedBit) ReleaseOwnName(Old);
}

// The alignment of String leaves the lowest address bit free for the mark: a block at 0x5010 is
// stored as 0x5011, and GetName masks the bit off again.
uintptr_t TJSONPair::OwnName(String Name) {
    static_assert(alignof(String) > OwnedBit);
    return reinterpret_cast<uintptr_t>(new (TNodePool::TakeHeld(sizeof(String))) String(std::move(Name))) | OwnedBit;
}

// Name must carry OwnedBit. The string was built by placement new, so its destructor is run by
// hand before the block goes back.
void TJSONPair::ReleaseOwnName(uintptr_t Name) {
    String* const Owned = reinterpret_cast<String*>(Name & ~OwnedBit);
    Owned->~String();
    TNodePool::GiveHeld(Owned);
}

// ---- TJSONObject -----------------------------------------------------------

std::shared_ptr<IJSONAncestor> TJSONObject::ParseJSONValue(const String& Str, bool CheckDate) {
    return TJsParser::ParseJSON(Str, CheckDate);
}

IJSONObject::TPair TJSONObject::Get(const String& Name) const {
    // The first match wins. Each pair visited is dereferenced, so the list must hold no nil pairs.
    const auto It = std::find_if(FPairList.begin(), FPairList.end(),
                                 [&](const TPair& P) { return CompareText(P->GetName(), Name) == 0; });
    return It == FPairList.end() ? nullptr : *It;
}

IJSONObject::TPair TJSONObject::Get(int32_t Index) const {
    if (Index < 0) ListIndexError(Index);
    return Index < Count() ? FPairList[Index] : nullptr;
}

void TJSONObject::AddPair(const TPair& P) {
    // With members a and b, adding A drops a and leaves b, A.
    Remove(P->GetName());
    FPairList.push_back(P);
}

void TJSONObject::AddPair(const String& Name, const std::shared_ptr<IJSONAncestor>& Value) {
    AddPair(std::make_shared<TJSONPair>(Name, Value));
}

// Goes by name, not identity: the member removed may be a different pair from P.
void TJSONObject::Remove(const TPair& P) { Remove(P->GetName()); }

void TJSONObject::Remove(const String& Name) {
    // Found shares ownership, so the pair outlives the erase even if the list held its last
    // reference.
    if (const TPair Found = Get(Name)) FPairList.erase(std::find(FPairList.begin(), FPairList.end(), Found));
}

void TJSONObject::Remove(int32_t Index) {
    if (Index < 0) ListIndexError(Index);
    if (Index < Count()) FPairList.erase(FPairList.begin() + Index);
}

void TJSONObject::Sort(const TJSONComparison<TPair>& Comparison) { SortList(FPairList, Comparison); }

// ---- TJSONArray ------------------------------------------------------------

void TJSONArray::Remove(const TItem& Val) {
    // Pointers are compared, so an equal value in another object does not match, and a nil Val
    // removes the first nil element.
    const auto It = std::find(FList.begin(), FList.end(), Val);
    if (It != FList.end()) FList.erase(It);
}

void TJSONArray::Remove(int32_t Index) {
    // Stricter than the object's Remove: with three elements, index 3 raises here but is ignored
    // there.
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    FList.erase(FList.begin() + Index);
}

IJSONArray::TItem TJSONArray::Get(int32_t I) const {
    if (I < 0) ListIndexError(I);
    // Nil may also be a stored element; only Count tells the two apart.
    return I < Count() ? FList[I] : nullptr;
}

void TJSONArray::SetIndex(int32_t Int, const TItem& Value) {
    if (Int < 0) ListIndexError(Int);
    if (Int < Count()) FList[Int] = Value;
}

// Elements may be nil, so Comparison must cope with nil on either side.
void TJSONArray::Sort(const TJSONComparison<TItem>& Comparison) { SortList(FList, Comparison); }
