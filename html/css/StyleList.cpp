#include "html/css/StyleList.h"

#include <algorithm>
#include <memory>
#include <numeric>

TStyleList::TStyleList() {
    SetSorted(true);
    SetDuplicates(dupAccept);
}

TStyleList::~TStyleList() { Clear(); }

void TStyleList::Clear() {
    for (int32_t I = 0; I < Count(); ++I) delete Objects(I);
    for (auto& Pending : FPending) delete Pending.second;
    FPending.clear();
    FPendingSlots.clear();
    FDefProp = nullptr;
    SeqNo = 10;
    TStringList::Clear();
}

void TStyleList::PrepareEntry(TProperties& Entry, const String& Key) const {
    Entry.PropTag = Key;
    Entry.SetDefPointSize(FDefFontSizeInPt);
}

int32_t TStyleList::AddObject(const String& S, TObject* AObject) {
    std::unique_ptr<TObject> Owned(AObject);
    if (auto* Prop = dynamic_cast<TProperties*>(AObject)) PrepareEntry(*Prop, S);
    const int32_t Index = TStringList::AddObject(S, AObject);
    Owned.release();
    return Index;
}

String TStyleList::GetSeqNo() {
    // As "%.5d" formats it: at least five digits.
    String Digits = IntToStr(SeqNo++);
    if (Digits.size() < 5) Digits.insert(0, 5 - Digits.size(), L'0');
    return Digits;
}

TProperties* TStyleList::AddEntry(const String& Key, size_t KeyHash) {
    auto Entry = std::make_unique<TProperties>(FUseQuirksMode, FPixelsPerInch);
    TProperties* Result = Entry.get();
    if (UpdateCount() == 0) {
        AddObject(Key, Entry.release());
        return Result;
    }
    PrepareEntry(*Entry, Key);
    if (2 * (FPending.size() + 1) > FPendingSlots.size()) {
        // Twice the slots, the entries placed again by their hashes.
        std::vector<TPendingSlot> Old(std::max<size_t>(64, 2 * FPendingSlots.size()), {0, -1});
        Old.swap(FPendingSlots);
        const size_t Mask = FPendingSlots.size() - 1;
        for (const TPendingSlot& Slot : Old) {
            if (Slot.Place < 0) continue;
            size_t At = Slot.Hash & Mask;
            while (FPendingSlots[At].Place >= 0) At = (At + 1) & Mask;
            FPendingSlots[At] = Slot;
        }
    }
    FPendingSlots[PendingSlot(Key, KeyHash)] = {KeyHash, static_cast<int32_t>(FPending.size())};
    FPending.emplace_back(Key, Entry.release());
    return Result;
}

size_t TStyleList::PendingSlot(const String& Key, size_t KeyHash) const {
    const size_t Mask = FPendingSlots.size() - 1;
    size_t At = KeyHash & Mask;
    for (;; At = (At + 1) & Mask) {
        const TPendingSlot& Slot = FPendingSlots[At];
        if (Slot.Place < 0 ||
            (Slot.Hash == KeyHash && TTextEqual()(FPending[static_cast<size_t>(Slot.Place)].first, Key)))
            return At;
    }
}

TProperties* TStyleList::FindEntry(const String& Key, size_t KeyHash) const {
    if (int32_t Index; Find(Key, Index)) return Properties(Index);
    if (FPending.empty()) return nullptr;
    const int32_t Place = FPendingSlots[PendingSlot(Key, KeyHash)].Place;
    return Place < 0 ? nullptr : static_cast<TProperties*>(FPending[static_cast<size_t>(Place)].second);
}

void TStyleList::AddPendingEntries() {
    // Sorted through their places, which move cheaper than their keys, by
    // the keys in capitals: ordered as the list's comparison orders them, and
    // compared faster.
    std::vector<String> Capitals;
    Capitals.reserve(FPending.size());
    for (const auto& Pending : FPending) Capitals.push_back(UpperCase(Pending.first));
    std::vector<size_t> Order(FPending.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    std::sort(Order.begin(), Order.end(), [&](size_t A, size_t B) { return Capitals[A] < Capitals[B]; });
    std::vector<std::pair<String, TObject*>> Sorted;
    Sorted.reserve(Order.size());
    for (size_t Index : Order) Sorted.push_back(std::move(FPending[Index]));
    FPending.clear();
    FPendingSlots.clear();
    AddSortedObjects(Sorted);
}

void TStyleList::SetUpdateState(bool Updating) {
    if (!Updating) AddPendingEntries();
    TStringList::SetUpdateState(Updating);
}

void TStyleList::Changing() {
    FDescendantRules.clear();
    FDescendantRanges.clear();
    TStringList::Changing();
}

const TDescendantRule& TStyleList::DescendantRule(int32_t Index) const {
    FDescendantRules.resize(static_cast<size_t>(Count()));
    auto& Rule = FDescendantRules[static_cast<size_t>(Index)];
    if (!Rule) Rule = std::make_unique<TDescendantRule>(Key(Index));
    return *Rule;
}

const TDescendantRange* TStyleList::DescendantRange(const String& Subject) const {
    const String Prefix = Subject + L" ";
    int32_t First;
    Find(Prefix, First);
    if (First >= Count() || !StartsWithText(Key(First), Prefix)) return nullptr;
    FDescendantRanges.resize(static_cast<size_t>(Count()));
    auto& Range = FDescendantRanges[static_cast<size_t>(First)];
    if (!Range) Range = std::make_unique<TDescendantRange>(*this, First, Prefix);
    return Range.get();
}

TProperties* TStyleList::AddDuplicate(const String& Tag, const TProperties& Prop) {
    auto* Entry = new TProperties(Prop.PropStack, FUseQuirksMode, FPixelsPerInch);
    Entry->Copy(Prop);
    AddObject(Tag, Entry);  // the list's point size, not Prop's
    return Entry;
}

void TStyleList::AddModifyProp(const String& Selector, const String& Prop, const String& Value, bool IsImportant) {
    ThtPropertyIndex Index;
    if (!FindPropertyIndex(Prop, Index) || Index >= PropIndicesCount) return;
    TProperties* Entry = nullptr;
    AddModifyProp(Selector, Entry, Index, Value, IsImportant);
}

void TStyleList::AddModifyProp(const String& Selector, TProperties*& Entry, ThtPropertyIndex Index, const String& Value,
                               bool IsImportant) {
    if (!Entry) {
        const size_t Hash = TTextHash()(Selector);
        Entry = FindEntry(Selector, Hash);
        if (!Entry) Entry = AddEntry(Selector, Hash);
    }
    if (Index == Color && (Selector == L":link" || Selector == L":visited")) {
        if (TColor NewColor; ParseColorValue(Value, false, NewColor)) {
            ModifyLinkColor(L"hover", NewColor);
            if (Selector == L":link") ModifyLinkColor(L"visited", NewColor);
        }
    }
    Entry->AddPropertyByIndex(Index, Value, IsImportant);
    if (Selector.find(L":hover") != String::npos) NoteHoverRule(true);
    if (Selector == L"a") {
        TProperties* LinkEntry = nullptr;
        AddModifyProp(String(L"::link"), LinkEntry, Index, Value, IsImportant);
    }
    if (FUseQuirksMode && Selector == L"body" && Index == Color) FixupTableColor(*Entry);
}

void TStyleList::ModifyLinkColor(const String& Pseudo, TColor AColor) {
    if (TProperties* Entry = FindEntry(L"::" + Pseudo)) Entry->Props[Color] = AColor;
}

void TStyleList::FixupTableColor(const TProperties& BodyProp) {
    const auto CopySlots = [&](const wchar_t* Key, std::initializer_list<ThtPropertyIndex> Slots) {
        if (TProperties* Entry = FindEntry(Key))
            for (ThtPropertyIndex Slot : Slots) Entry->Props[Slot] = BodyProp.Props[Slot];
    };
    CopySlots(L"table", {FontSize, FontStyle, FontWeight, FontVariant, Color, BorderTopColor, BorderRightColor,
                         BorderBottomColor, BorderLeftColor});
    for (const wchar_t* Key : {L"td", L"th"})
        CopySlots(Key, {Color, BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor});
}

// ---- The rule store's side of the properties ---------------------------------------

void TProperties::AddPropertyByIndex(ThtPropertyIndex Index, const String& PropValue, bool IsImportant) {
    TColor NewColor;
    Variant& Slot = Props[Index];
    switch (Index) {
    case Color:
        // Text that is no colour ("inherit", a var() reference) stores nothing,
        // so that the inherited colour stays.
        if (ParseColorValue(PropValue, false, NewColor)) Slot = NewColor;
        break;
    case BackgroundColor: Slot = ParseColorValue(PropValue, false, NewColor) ? NewColor : 0x1FFFFFFF; break;
    case BorderTopColor:
    case BorderRightColor:
    case BorderBottomColor:
    case BorderLeftColor:
        if (ParseColorValue(PropValue, false, NewColor))
            Slot = NewColor;
        else if (LowerCase(PropValue) == L"currentcolor")
            Slot = L"currentColor";
        break;
    case Visibility:
        if (PropValue == L"visible")
            Slot = VarAsType(Variant(int32_t{viVisible}), varByte);
        else if (PropValue == L"hidden")
            Slot = VarAsType(Variant(int32_t{viHidden}), varByte);
        break;
    case TextTransform: {
        const int32_t Style = PropValue == L"uppercase" ? txUpper : PropValue == L"lowercase" ? txLower : txNone;
        Slot = VarAsType(Variant(Style), varByte);
        break;
    }
    case WordWrap: Slot = PropValue == L"break-word" ? PropValue : String(L"normal"); break;
    case FontVariant:
        if (PropValue == L"small-caps" || PropValue == L"normal") Slot = PropValue;
        break;
    case piWhiteSpace:
        if (ThtWhiteSpaceStyle Style; ParseWhiteSpaceStyle(PropValue, Style)) Slot = PropValue;
        break;
    default: Slot = PropValue; break;
    }
    Important[Index] = IsImportant;
}

void TProperties::AddPropertyByName(const String& PropName, const String& PropValue, bool IsImportant) {
    if (ThtPropertyIndex Index; FindPropertyIndex(PropName, Index) && Index < PropIndicesCount)
        AddPropertyByIndex(Index, PropValue, IsImportant);
}

void TProperties::GetVMarginArrayDefBorder(ThtVMarginArray& MArray, const Variant& ADefColor) const {
    for (int32_t I = ThtVMarginArray::Low; I <= ThtVMarginArray::High; ++I) {
        const auto Index = static_cast<ThtPropertyIndex>(I);
        const Variant& Slot = Props[Index];
        if (Index >= BorderTopColor && Index <= BorderLeftColor) {
            // A colour is an integer (as declarations store it) or colour text.
            TColor Unused;
            if ((VarIsInteger(Slot) && !VarIsUnset(Slot)) ||
                (VarIsText(Slot) && ParseColorValue(Slot.AsString(), false, Unused)))
                MArray[Index] = Slot;
            else if (VarIsText(Slot) && Slot.AsString() == L"currentColor")
                MArray[Index] = Props[Color];
            else
                MArray[Index] = ADefColor;
        } else if (Index >= BorderTopStyle && Index <= BorderLeftStyle) {
            ThtBorderStyle Style = bssNone;
            GetBorderStyle(Index, Style);
            MArray[Index] = VarAsType(Variant(int32_t{Style}), varByte);
        } else {
            MArray[Index] = Slot;
        }
    }
}

void TProperties::GetVMarginArray(ThtVMarginArray& MArray) const { GetVMarginArrayDefBorder(MArray, Props[Color]); }
