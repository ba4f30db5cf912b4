/*
 * Keeps the style rules of a document and the stack of property entries that elements are given
 * from them. The list stays sorted by selector key; while an update runs, new entries wait in a
 * hash table and are merged in one sorted pass at its end. Each rule entry stores only the slots
 * declared for it and answers with fresh values for the rest. Key lookups and parsed descendant
 * rules are cached by list index, so a change of the list drops them. Stamps tie it together: a
 * new one marks each change of the rules or of a stack place, and stack entries are shared again
 * only where the stamps match.
 */
#include "html/css/StyleList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <functional>
#include <memory>
#include <numeric>
#include <string_view>

using namespace std::string_view_literals;

// ---- The property stack -------------------------------------------------------------

int32_t TPropStack::Add(std::shared_ptr<TProperties> Item) {
    // The stamp stands for the values in this place; PushAlike compares stamps instead of the
    // slots themselves.
    FPlaces.push_back({std::move(Item), NewStamp()});
    return Count() - 1;
}

// Index may equal Count(), which appends; anything outside 0 to Count() is an index error.
void TPropStack::Insert(int32_t Index, std::shared_ptr<TProperties> Item) {
    if (Index < 0 || Index > Count()) ListIndexError(Index);
    FPlaces.insert(FPlaces.begin() + Index, {std::move(Item), NewStamp()});
}

void TPropStack::Delete(int32_t Index) {
    const auto At = FPlaces.begin() + static_cast<std::ptrdiff_t>(CheckedIndex(Index));
    // A count of one means that only the stack holds the entry, so its block can be rewritten for
    // a later one. A shared entry is merely let go, as its other holders still read it.
    if (At->Entry.use_count() == 1 && FSpares.size() < SparesKept) FSpares.push_back(std::move(At->Entry));
    FPlaces.erase(At);
}

// The spares stay for the next use of the stack. The two caches are emptied because they hold
// references to entries.
void TPropStack::Clear() {
    FPlaces.clear();
    FKeptByNodes.Clear();
    FAlike.Clear();
}

// An entry's block, with its reference counts, must fit in a slab's page.
static_assert(sizeof(TProperties) + 64 <= TNodePool::PageSize);

// The entry is made from Parent's values but not pushed yet. A spare is taken out of FSpares
// before Renew, so it has one owner while it is rewritten.
std::shared_ptr<TProperties> TPropStack::NewItem(bool AUseQuirksMode, int32_t APixelsPerInch, const String& Tag,
                                                const TProperties& Parent) {
    if (FSpares.empty()) return FPool.Make<TProperties>(this, AUseQuirksMode, APixelsPerInch, Tag, Parent);
    std::shared_ptr<TProperties> Item = std::move(FSpares.back());
    FSpares.pop_back();
    Item->Renew(this, AUseQuirksMode, APixelsPerInch, Tag, Parent);
    return Item;
}

// Every change to an entry on the stack should go through here, since writing to a shared entry
// directly would change what nodes and caches read. The pointer is good for writing only until the
// entry is shared again.
TProperties* TPropStack::ItemToChange(int32_t Index) {
    TPlace& Place = FPlaces[CheckedIndex(Index)];
    // Other holders go on with the old entry; only this place gets the copy.
    if (Place.Entry.use_count() > 1) Place.Entry = CopyToChange(*Place.Entry);
    if (Place.Kept) {
        // Its font was made for its values as they were: a change may call
        // for another one.
        Place.Entry->DropFont();
        Place.Kept = false;
    }
    // Entries kept with the old stamp in their list of places below no longer match, so PushAlike
    // cannot bring back values inherited from before the change.
    Place.Stamp = NewStamp();
    return Place.Entry.get();
}

// Gives the same as Clone, but in a spare block when there is one. CopyFrom leaves the important
// flags out, hence the separate assignment.
std::shared_ptr<TProperties> TPropStack::CopyToChange(const TProperties& Source) {
    if (FSpares.empty()) return Source.Clone(&FPool);
    std::shared_ptr<TProperties> Item = std::move(FSpares.back());
    FSpares.pop_back();
    Item->CopyFrom(Source);
    Item->Important = Source.Important;
    return Item;
}

// Maps an element symbol and its parent's stamp to one cache place. With stamp 7 and symbol
// ordinal 5 that is 7 * 31 + 5 = 222, modulo AlikePlaces. Different pairs can meet in one place,
// so the caller has to compare the whole key.
size_t TPropStack::AlikePlace(TElemSymb Sym, uint64_t Parent) {
    return static_cast<size_t>(Parent * 31 + static_cast<uint64_t>(Sym)) % AlikePlaces;
}

// Pushes the entry kept for an equal key over an identical stack, which saves the cascade. On
// false the stack is as it was, and the entry must be built in the ordinary way.
bool TPropStack::PushAlike(const TCascadeKey& Key) {
    if (FPlaces.empty()) return false;
    const TAlike* A = FAlike.Find(AlikePlace(Key.Sym, FPlaces.back().Stamp));
    // The stamps of all the places must agree, in number as well as in order, not just the
    // parent's. An ancestor changed through ItemToChange therefore rules the kept entry out.
    if (!A || !A->Entry || A->Key != Key || !std::ranges::equal(A->Below, FPlaces, {}, {}, &TPlace::Stamp))
        return false;
    // The old stamp is pushed along with the entry, not a new one, so that entries kept for its
    // children can match in turn.
    FPlaces.push_back({A->Entry, A->Stamp, true});
    return true;
}

// Call it once the top entry is finished, with the key PushAlike will be asked for. With stamps 3,
// 8 and 12 on the stack, 8 chooses the cache place, Below becomes 3 and 8, and 12 is kept as the
// entry's own stamp. An entry without a parent is not kept.
void TPropStack::KeepAlike(const TCascadeKey& Key) {
    if (FPlaces.size() < 2) return;
    TPlace& Top = FPlaces.back();
    TAlike& A = FAlike[AlikePlace(Key.Sym, FPlaces.end()[-2].Stamp)];
    A.Below.clear();
    for (auto Place = FPlaces.begin(); Place != FPlaces.end() - 1; ++Place) A.Below.push_back(Place->Stamp);
    A.Entry = Top.Entry;
    A.Stamp = Top.Stamp;
    A.Key = Key;
    // Tells ItemToChange to drop the font even if the cache has let go of the entry by then and no
    // copy is made.
    Top.Kept = true;
}

// Repeats a recorded change: an equal stamp means the top holds the very values the change started
// from, so the recorded result can take its place. The caller must make sure that the change
// itself is the same one.
bool TPropStack::ReplaceLastByChanged(const TChangedEntry& Changed) {
    if (FPlaces.empty() || FPlaces.back().Stamp != Changed.From) return false;
    FPlaces.back() = {Changed.Entry, Changed.Stamp, true};
    return true;
}

// From is the stamp the top had before the change, so it has to be read before ItemToChange
// replaces it. An empty stack is an index error.
void TPropStack::KeepChanged(uint64_t From, TChangedEntry& Changed) {
    TPlace& Top = FPlaces[CheckedIndex(Count() - 1)];
    Changed.From = From;
    Changed.Entry = Top.Entry;
    Changed.Stamp = Top.Stamp;
    Top.Kept = true;
}

// Lets nodes with alike properties share one entry. Only the last one for each element symbol is
// remembered, so alternating styles of one symbol replace each other here. Entry must not be null.
std::shared_ptr<const TProperties> TPropStack::KeptByNode(std::shared_ptr<const TProperties> Entry) {
    std::shared_ptr<const TProperties>& Kept = FKeptByNodes[static_cast<size_t>(Entry->PropSym)];
    if (Kept && Kept->SameForNodes(*Entry)) {
        // The entry left on the stack is still in use, and with the font taken over it need not
        // look up its own.
        Entry->TakeFontOf(*Kept);
        return Kept;
    }
    Kept = Entry;
    return Entry;
}

size_t TPropStack::CheckedIndex(int32_t Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return static_cast<size_t>(Index);
}

// ---- Entries ----------------------------------------------------------------------

const TStyleEntry::TSlot* TStyleEntry::Find(ThtPropertyIndex Index) const {
    // The slots are ordered by Index, so the first one not below it decides. With slots 3, 7 and
    // 12, a search for 8 stops at 12 and finds nothing.
    for (const TSlot& S : FSlots)
        if (S.Index >= Index) return S.Index == Index ? &S : nullptr;
    return nullptr;
}

const Variant& TStyleEntry::Value(ThtPropertyIndex Index) const {
    const TSlot* S = Find(Index);
    return S ? S->Value : FreshSlotValue(Index);
}

bool TStyleEntry::Important(ThtPropertyIndex Index) const {
    const TSlot* S = Find(Index);
    return S && S->Important;
}

// Inserts a missing slot at its ordered position, which Find depends on. It starts with the fresh
// value, so a declaration the property does not take leaves a slot that reads like an absent one.
// Use the reference only until the next slot is added.
TStyleEntry::TSlot& TStyleEntry::SlotOf(ThtPropertyIndex Index) {
    auto At = std::find_if(FSlots.begin(), FSlots.end(), [&](const TSlot& S) { return S.Index >= Index; });
    if (At == FSlots.end() || At->Index != Index) At = FSlots.insert(At, {Index, false, FreshSlotValue(Index)});
    return *At;
}

void TStyleEntry::AddPropertyByIndex(ThtPropertyIndex Index, const String& PropValue, bool IsImportant) {
    TSlot& S = SlotOf(Index);
    StoreDeclaredValue(S.Value, Index, PropValue);
    S.Important = IsImportant;
}

void TStyleEntry::CopyTo(TProperties& Prop) const {
    // Prop may hold the values of an earlier call, so every slot and flag is reset before the
    // stored ones are laid over them.
    for (int32_t I = 0; I < PropIndicesCount; ++I) {
        const auto Index = static_cast<ThtPropertyIndex>(I);
        Prop.Props[Index] = FreshSlotValue(Index);
        Prop.Important[Index] = false;
    }
    for (const TSlot& S : FSlots) {
        Prop.Props[S.Index] = S.Value;
        Prop.Important[S.Index] = S.Important;
    }
}

// ---- The list ---------------------------------------------------------------------

TStyleList::TStyleList() {
    // The binary search and the runs of equal keys in KeyPlaces need the sorted order;
    // AddDuplicate needs equal keys to be accepted.
    SetSorted(true);
    SetDuplicates(dupAccept);
    RulesChanged();
}

// The counter is shared by all lists, so a stamp names one state of one list and is not given out
// twice while the program runs. The first stamp is 1.
void TStyleList::RulesChanged() {
    static std::atomic<uint64_t> LastStamp{0};
    FRulesStamp = ++LastStamp;
}

TStyleList::~TStyleList() { Clear(); }

void TStyleList::Clear() {
    RulesChanged();
    // Entries inside the FCopiedDefaults block belong to that container and must not be deleted
    // singly. std::less gives a dependable order for pointers into different objects, which the
    // plain operator does not promise.
    const auto Copied = [this](const TObject* Object) {
        const auto* Entry = static_cast<const TStyleEntry*>(Object);
        const std::less<const TStyleEntry*> Before;
        return !Before(Entry, FCopiedDefaults.data()) && Before(Entry, FCopiedDefaults.data() + FCopiedDefaults.size());
    };
    for (int32_t I = 0; I < Count(); ++I)
        if (!Copied(Objects(I))) delete Objects(I);
    FCopiedDefaults.clear();
    // Entries still waiting for the end of an update are not in the list, so the loop above did
    // not reach them.
    for (auto& Pending : FPending) delete Pending.second;
    FPending.clear();
    FPendingSlots.clear();
    FDefEntry = nullptr;
    FDefProp.reset();
    SeqNo = 10;
    TStringList::Clear();
}

// Refills the same FDefProp on each call, so that changes to the default entry show. The pointer
// stays the same, and anything a caller wrote into the slots is lost at the next call.
const TProperties* TStyleList::DefProp() const {
    if (!FDefEntry) return nullptr;
    FDefEntry->CopyTo(*FDefProp);
    return FDefProp.get();
}

String TStyleList::GetSeqNo() {
    // As "%.5d" formats it: at least five digits.
    String Digits = IntToStr(SeqNo++);
    // The padding makes text order agree with number order up to 99999: 10 becomes 00010, while
    // 123456 stays as it is.
    if (Digits.size() < 5) Digits.insert(0, 5 - Digits.size(), L'0');
    return Digits;
}

// Always makes a new entry, even when the key exists; FindEntry comes first where that is not
// wanted. KeyHash must be the TTextHash value of Key, or the entry cannot be found while it waits.
TStyleEntry* TStyleList::AddEntry(const String& Key, size_t KeyHash) {
    auto Entry = std::make_unique<TStyleEntry>();
    TStyleEntry* Result = Entry.get();
    if (UpdateCount() == 0) {
        // The entry is released only after AddObject returns, so an exception there does not leak
        // it.
        AddObject(Key, Entry.get());
        Entry.release();
        return Result;
    }
    // Keeps the table at most half full, so probing always meets an empty slot. 64 slots take 32
    // entries; the 33rd gives 66 > 64 and doubles them to 128. Sizes stay powers of two, as the
    // mask requires.
    if (2 * (FPending.size() + 1) > FPendingSlots.size()) {
        // Twice the slots, the entries placed again by their hashes.
        std::vector<TPendingSlot> Old(std::max<size_t>(64, 2 * FPendingSlots.size()), {0, -1});
        Old.swap(FPendingSlots);
        const size_t Mask = FPendingSlots.size() - 1;
        // The keys in the table are distinct already, so the stored hash is enough to place them
        // and no text is compared.
        for (const TPendingSlot& Slot : Old) {
            if (Slot.Place < 0) continue;
            size_t At = Slot.Hash & Mask;
            while (FPendingSlots[At].Place >= 0) At = (At + 1) & Mask;
            FPendingSlots[At] = Slot;
        }
    }
    // If an equal key is waiting already, its slot now leads to the newer entry. Both remain in
    // FPending and both reach the list.
    FPendingSlots[PendingSlot(Key, KeyHash)] = {KeyHash, static_cast<int32_t>(FPending.size())};
    FPending.emplace_back(Key, Entry.release());
    return Result;
}

// Returns the slot that holds Key, or the empty one where it belongs. The table must not be empty:
// with size 0 the mask would wrap round.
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

// An entry already in the list wins over a waiting one with an equal key. The check for an empty
// FPending also keeps PendingSlot away from a table without slots.
TStyleEntry* TStyleList::FindEntry(const String& Key, size_t KeyHash) const {
    if (int32_t Index; Find(Key, Index)) return Entry(Index);
    if (FPending.empty()) return nullptr;
    const int32_t Place = FPendingSlots[PendingSlot(Key, KeyHash)].Place;
    return Place < 0 ? nullptr : static_cast<TStyleEntry*>(FPending[static_cast<size_t>(Place)].second);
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
    // Each place occurs once in Order, so no pair is moved from twice. FPending is cleared right
    // after, before anything can look up the emptied keys.
    for (size_t Index : Order) Sorted.push_back(std::move(FPending[Index]));
    FPending.clear();
    FPendingSlots.clear();
    AddSortedObjects(Sorted);
}

void TStyleList::SetUpdateState(bool Updating) {
    if (!Updating) AddPendingEntries();
    TStringList::SetUpdateState(Updating);
}

// The caches are addressed by list index, and an insertion or removal shifts the indexes. They
// must go before the list changes.
void TStyleList::Changing() {
    FDescendantRules.clear();
    FDescendantRanges.clear();
    FKeyPlaces.clear();
    FKeyPlacesKnown = false;
    RulesChanged();
    TStringList::Changing();
}

// Parses the key at the first request and keeps the result. The reference lasts until Changing
// clears the cache; Index must be a valid list index.
const TDescendantRule& TStyleList::DescendantRule(int32_t Index) const {
    FDescendantRules.resize(static_cast<size_t>(Count()));
    auto& Rule = FDescendantRules[static_cast<size_t>(Index)];
    if (!Rule) Rule = std::make_unique<TDescendantRule>(Key(Index));
    return *Rule;
}

// A slot keeps no text of its own, only a key's index and the length of the part meant: the key "p
// div" with length 1 stands for "p". An empty slot is returned when the text is unknown. The table
// must have room to spare, or the search would not end.
TStyleList::TPlacesSlot& TStyleList::PlacesSlot(std::wstring_view Text, size_t Hash) const {
    const size_t Mask = FKeyPlaces.size() - 1;
    for (size_t At = Hash & Mask;; At = (At + 1) & Mask) {
        TPlacesSlot& Slot = FKeyPlaces[At];
        if (Slot.KeyIndex < 0) return Slot;
        if (Slot.Hash == Hash &&
            TTextEqual()(std::wstring_view(Key(Slot.KeyIndex)).substr(0, static_cast<size_t>(Slot.Length)), Text))
            return Slot;
    }
}

TStyleList::TKeyPlaces& TStyleList::PlacesOfKey(int32_t Index, size_t Length) const {
    const std::wstring_view Text = std::wstring_view(Key(Index)).substr(0, Length);
    const size_t Hash = TTextHash()(Text);
    TPlacesSlot& Slot = PlacesSlot(Text, Hash);
    if (Slot.KeyIndex < 0) Slot = {Hash, Index, static_cast<int32_t>(Text.size()), TKeyPlaces()};
    return Slot.Places;
}

// Builds the table at the first request after a change. With "p" at 4 and 5 and "p div" at 6, the
// places of "p" are First 4, Last 5 and Descendants 6. The result is nullptr for a text that is
// neither a key nor the first word of one, and lasts until the list changes.
const TStyleList::TKeyPlaces* TStyleList::KeyPlaces(const String& Key) const {
    if (!FKeyPlacesKnown) {
        // A key and its subject at most for each entry.
        FKeyPlaces.assign(std::bit_ceil(4 * static_cast<size_t>(Count()) + 1), {0, -1, 0, TKeyPlaces()});
        // Equal keys stand side by side in the sorted list, and so do the
        // keys that begin with one subject and a blank.
        for (int32_t I = 0; I < Count(); ++I) {
            const String& K = this->Key(I);
            TKeyPlaces& Places = PlacesOfKey(I, K.size());
            if (Places.First < 0)
                Places.First = Places.Last = I;
            else if (Places.Last == I - 1 && K == this->Key(Places.First))
                Places.Last = I;
            // Only the part before the first blank is noted, so "a b c" counts for "a" and not for
            // "a b". DescendantRange searches the list for such longer subjects.
            if (const size_t Blank = K.find(L' '); Blank != String::npos) {
                TKeyPlaces& Subject = PlacesOfKey(I, Blank);
                if (Subject.Descendants < 0) Subject.Descendants = I;
            }
        }
        FKeyPlacesKnown = true;
    }
    const TPlacesSlot& Found = PlacesSlot(Key, TTextHash()(Key));
    return Found.KeyIndex < 0 ? nullptr : &Found.Places;
}

// Places must be what KeyPlaces gave for this Subject; it is used only when Subject has no blank.
// The result is nullptr when no key continues the subject.
const TDescendantRange* TStyleList::DescendantRange(const String& Subject, const TKeyPlaces* Places) const {
    const auto Prefix = [&] { return Subject + L" "; };
    int32_t First;
    if (Subject.find(L' ') == String::npos) {
        if (!Places || Places->Descendants < 0) return nullptr;
        First = Places->Descendants;
    } else {
        // Only the position matters, not whether the prefix itself is a key: it is where the first
        // key beginning with "ul li " would stand, for the subject "ul li". The next line checks
        // that such a key is really there.
        Find(Prefix(), First);
        if (First >= Count() || !StartsWithText(Key(First), Prefix())) return nullptr;
    }
    FDescendantRanges.resize(static_cast<size_t>(Count()));
    auto& Range = FDescendantRanges[static_cast<size_t>(First)];
    if (!Range) Range = std::make_unique<TDescendantRange>(*this, First, Prefix());
    return Range.get();
}

TStyleEntry* TStyleList::AddDuplicate(const String& Tag, const TStyleEntry& Source) {
    TStyleEntry* Entry = AddEntry(Tag);
    // Filling the slots does not pass through Changing, so the stamp is renewed here.
    RulesChanged();
    for (const TStyleEntry::TSlot& S : Source.Slots()) Entry->Slot(S.Index) = S.Value;
    return Entry;
}

void TStyleList::AddModifyProp(const String& Selector, const String& Prop, const String& Value, bool IsImportant) {
    ThtPropertyIndex Index;
    // Shorthand ids lie past the stored ones and have no slot, so a shorthand must be expanded
    // before it comes here.
    if (!FindPropertyIndex(Prop, Index) || Index >= PropIndicesCount) return;
    TStyleEntry* Entry = nullptr;
    AddModifyProp(Selector, Entry, Index, Value, IsImportant);
}

// Entry is nullptr for the first declaration of a rule and is filled in here; passing it again for
// the next ones saves the lookup. It must then belong to the same Selector.
void TStyleList::AddModifyProp(const String& Selector, TStyleEntry*& Entry, ThtPropertyIndex Index, const String& Value,
                               bool IsImportant) {
    RulesChanged();
    if (!Entry) {
        const size_t Hash = TTextHash()(Selector);
        Entry = FindEntry(Selector, Hash);
        if (!Entry) Entry = AddEntry(Selector, Hash);
    }
    // A link colour is also written over the hover colour, and for ":link" over the visited one.
    // Order counts: a rule for those states that comes later in the style text replaces it again.
    if (Index == Color && (Selector == L":link" || Selector == L":visited")) {
        if (TColor NewColor; ParseColorValue(Value, false, NewColor)) {
            ModifyLinkColor(L"hover", NewColor);
            if (Selector == L":link") ModifyLinkColor(L"visited", NewColor);
        }
    }
    Entry->AddPropertyByIndex(Index, Value, IsImportant);
    if (Selector.find(L":hover") != String::npos) NoteHoverRule(true);
    // What is declared for "a" is stored for "::link" as well. The recursion is one level deep, as
    // "::link" is not "a".
    if (Selector == L"a") {
        TStyleEntry* LinkEntry = nullptr;
        AddModifyProp(String(L"::link"), LinkEntry, Index, Value, IsImportant);
    }
    // Has to follow AddPropertyByIndex, since it copies the colour just stored.
    if (FUseQuirksMode && Selector == L"body" && Index == Color) FixupTableColor(*Entry);
}

void TStyleList::ModifyLinkColor(const String& Pseudo, TColor AColor) {
    RulesChanged();
    // Only an existing entry is recoloured; none is made for a state that has no rule. "hover"
    // looks for the key "::hover".
    if (TStyleEntry* Entry = FindEntry(L"::" + Pseudo)) Entry->Slot(Color) = AColor;
}

// ValueOf yields the body's value for a slot. Tables take font and colour slots, cells the colours
// alone, and a key without an entry is passed over. Slots not given for the body overwrite the
// target too, with their fresh values.
template <class TValueOf>
void TStyleList::CopyBodySlotsToTables(const TValueOf& ValueOf) {
    RulesChanged();
    const auto CopySlots = [&](const wchar_t* Key, std::initializer_list<ThtPropertyIndex> Slots) {
        if (TStyleEntry* Entry = FindEntry(Key))
            for (ThtPropertyIndex Slot : Slots) Entry->Slot(Slot) = ValueOf(Slot);
    };
    CopySlots(L"table", {FontSize, FontStyle, FontWeight, FontVariant, Color, BorderTopColor, BorderRightColor,
                         BorderBottomColor, BorderLeftColor});
    for (const wchar_t* Key : {L"td", L"th"})
        CopySlots(Key, {Color, BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor});
}

void TStyleList::FixupTableColor(const TProperties& BodyProp) {
    CopyBodySlotsToTables([&](ThtPropertyIndex Index) -> const Variant& { return BodyProp.Props[Index]; });
}

void TStyleList::FixupTableColor(const TStyleEntry& BodyEntry) {
    // The value refers into the body's own slots, which stay put while a slot is added to a table
    // entry.
    CopyBodySlotsToTables([&](ThtPropertyIndex Index) -> const Variant& { return BodyEntry.Value(Index); });
}

// ---- The rule store's side of the properties ---------------------------------------

void StoreDeclaredValue(Variant& Slot, ThtPropertyIndex Index, const String& PropValue) {
    TColor NewColor;
    switch (Index) {
    case Color:
        // Text that is no colour ("inherit", a var() reference) stores nothing,
        // so that the inherited colour stays.
        if (ParseColorValue(PropValue, false, NewColor)) Slot = NewColor;
        break;
    // Unlike Color, unreadable text is stored as no colour, so it replaces an earlier background.
    case BackgroundColor: Slot = ParseColorValue(PropValue, false, NewColor) ? NewColor : 0x1FFFFFFF; break;
    case BorderTopColor:
    case BorderRightColor:
    case BorderBottomColor:
    case BorderLeftColor:
        // The word is kept as text in one spelling, because the element's Color may still change;
        // GetVMarginArrayDefBorder compares it exactly and puts the colour in.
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
        // The parsing only checks the value; the slot gets the text.
        if (ThtWhiteSpaceStyle Style; ParseWhiteSpaceStyle(PropValue, Style)) Slot = PropValue;
        break;
    // The remaining properties keep their text unchecked; reading it is left to whoever uses the
    // slot.
    default: Slot = PropValue; break;
    }
}

void TProperties::AddPropertyByIndex(ThtPropertyIndex Index, const String& PropValue, bool IsImportant) {
    // Originals is not touched: storing a declaration here does not mark the slot as given for the
    // element.
    StoreDeclaredValue(Props[Index], Index, PropValue);
    Important[Index] = IsImportant;
}

void TProperties::AddPropertyByName(const String& PropName, const String& PropValue, bool IsImportant) {
    if (ThtPropertyIndex Index; FindPropertyIndex(PropName, Index) && Index < PropIndicesCount)
        AddPropertyByIndex(Index, PropValue, IsImportant);
}

// Relies on the order of the property ids: the slots up to the border widths and from piMinHeight
// on are copied as they are, with the colours and styles between them converted. A new box
// property must fall into one of these ranges, or its item is not written.
void TProperties::GetVMarginArrayDefBorder(ThtVMarginArray& MArray, const Variant& ADefColor) const {
    const auto CopyRange = [&](ThtPropertyIndex First, ThtPropertyIndex Last) {
        for (int32_t I = First; I <= Last; ++I) {
            const auto Index = static_cast<ThtPropertyIndex>(I);
            MArray[Index] = Props[Index];
        }
    };
    CopyRange(ThtVMarginArray::Low, BorderLeftWidth);
    for (int32_t I = BorderTopColor; I <= BorderLeftColor; ++I) {
        const auto Index = static_cast<ThtPropertyIndex>(I);
        const Variant& Slot = Props[Index];
        // A colour is an integer (as declarations store it) or colour text.
        TColor Unused;
        // The unset marker must not pass for a colour number. Text that is no colour goes on to
        // the test for currentColor, which takes the element's Color slot; everything else gets
        // ADefColor.
        if ((VarIsInteger(Slot) && !VarIsUnset(Slot)) ||
            (VarIsText(Slot) && ParseColorValue(Slot.TextValue(), false, Unused)))
            MArray[Index] = Slot;
        else if (Slot.TextValue() == L"currentColor"sv)
            MArray[Index] = Props[Color];
        else
            MArray[Index] = ADefColor;
    }
    // Each border style as the byte a box value holds.
    static const auto StyleBytes = [] {
        // Built once and indexed by the style's ordinal, so bssDouble has to remain the highest
        // style.
        std::array<Variant, bssDouble + 1> Bytes;
        for (int32_t S = bssNone; S <= bssDouble; ++S) Bytes[static_cast<size_t>(S)] = VarAsType(Variant(S), varByte);
        return Bytes;
    }();
    for (int32_t I = BorderTopStyle; I <= BorderLeftStyle; ++I) {
        const auto Index = static_cast<ThtPropertyIndex>(I);
        // Set beforehand because the result of GetBorderStyle is not looked at.
        ThtBorderStyle Style = bssNone;
        GetBorderStyle(Index, Style);
        MArray[Index] = StyleBytes[Style];
    }
    CopyRange(piMinHeight, ThtVMarginArray::High);
}

// Borders without a colour of their own take the element's text colour.
void TProperties::GetVMarginArray(ThtVMarginArray& MArray) const { GetVMarginArrayDefBorder(MArray, Props[Color]); }
