#include "Builder.h"

#include <algorithm>

#include "Dates.h"

const String TooDeepText = L"Nesting too deep";

namespace {

// Member names are short: compared in place, without a call to the
// library's comparison of whole blocks.
bool SameUnits(std::wstring_view Left, std::wstring_view Right) {
    const size_t Length = Left.size();
    if (Length != Right.size()) return false;
    for (size_t I = 0; I < Length; ++I)
        if (Left[I] != Right[I]) return false;
    return true;
}

// A string value read from text whose units lie in the slab of its node,
// cut from the pool that makes it, rather than in a heap block of their own:
// a tree of many short texts then takes no heap block for each. A value set
// later is the payload's, as any string value's.
class TSlabString final : public TJSONString {
public:
    // Only a TNodePool makes it: the units are cut from that pool.
    explicit TSlabString(std::wstring_view Units)
        : TJSONString(String()),
          FText(static_cast<Char*>(TNodePool::Take(Units.size() * sizeof(Char), alignof(Char))), Units.size()) {
        std::copy(Units.begin(), Units.end(), const_cast<Char*>(FText.data()));
    }
    ~TSlabString() override {
        if (InSlab()) GiveUnits();
    }
    TSlabString(const TSlabString&) = delete;
    TSlabString& operator=(const TSlabString&) = delete;

    String GetValue() const override { return String(FText); }
    void SetValue(const String& Value) override {
        const bool WasInSlab = InSlab();
        FData = Value;
        if (WasInSlab) GiveUnits();
        FText = FData;
    }

protected:
    std::wstring_view Text() const override { return FText; }

private:
    // Whether the units are still those in the slab: no value has been set.
    bool InSlab() const { return FText.data() != FData.data(); }
    void GiveUnits() { TNodePool::Give(const_cast<Char*>(FText.data())); }

    std::wstring_view FText;  // units in the slab, or the payload once a value is set
};

// A String holds this many units in place, without a heap block; a text up
// to MostUnitsInSlab lies in the slab instead, where it takes a small part
// of a page.
const size_t UnitsInPlace = String().capacity();
constexpr size_t MostUnitsInSlab = 128;

}  // namespace

TJSONBuilder::TJSONBuilder(const String& JSON, bool CheckDates)
    : LGen(nullptr, false), FPool(FNames.Store()), FCheckDates(CheckDates) {
    LGen.Load(JSON);
}

std::shared_ptr<IJSONAncestor> TJSONBuilder::ReadValue(uint64_t Member) {
    std::wstring_view Text;
    if (LGen.CheckKillPlainValue(FPlain, Text)) return ScalarValue(FPlain, Text);
    std::shared_ptr<IJSONAncestor> Val;
    switch (LGen.Check({ltSValue, ltIValue, ltDValue, ltNull, ltCLeft, ltBLeft, ltTrue, ltFalse})) {
    case ltNil:
        return nullptr;  // a lexeme of another kind stays
    case ltCLeft:
        ReadArray(Val, Member);
        return Val;
    case ltBLeft:
        ReadObject(Val, Member);
        return Val;
    default:
        Val = ScalarValue(*LGen.ScannedLexem(), LGen.LexemText());  // the lexeme is consumed below
        break;
    }
    LGen.KillLexem();
    return Val;
}

std::shared_ptr<IJSONAncestor> TJSONBuilder::ScalarValue(const TLexeme& L, std::wstring_view Text) {
    if (L.LType == ltSValue && FCheckDates && MayBeISO8601(Text))
        if (auto Date = DateValue(Text)) return Date;
    return LexemeValue(L, Text, FPool);
}

std::shared_ptr<IJSONAncestor> LexemeValue(const TLexeme& L, std::wstring_view Text, TNodePool& Pool) {
    switch (L.LType) {
    case ltSValue:
        if (Text.size() > UnitsInPlace && Text.size() <= MostUnitsInSlab) return Pool.Make<TSlabString>(Text);
        return Pool.Make<TJSONString>(String(Text));
    case ltIValue:
        return Pool.Make<TJSONInteger>(L.Int);
    case ltDValue:
        return Pool.Make<TJSONFloat>(L.Dbl);
    case ltNull:
        return Pool.Make<TJSONNull>(true);
    default:
        return Pool.Make<TJSONBoolean>(L.LType == ltTrue);
    }
}

std::shared_ptr<IJSONAncestor> TJSONBuilder::DateValue(std::wstring_view Text) {
    TDateTime Value = 0;
    TDataType Kind = dtNil;
    TDateFields Fields{};
    // The registry of date checks holds this one alone; called directly, it
    // also gives the fields, which the value then writes without decoding.
    if (Text.size() < 5 || Text.size() > 25 || !ISO8601DateCheckWithFields(Text, Value, Kind, Fields)) return nullptr;
    if (Kind == dtDateTime) return FPool.Make<TJSONDateTime>(Value, JSONDateTimeFormat, Fields);
    if (Kind == dtDate) return FPool.Make<TJSONDate>(Value, JSONDateFormat, Fields);
    if (Kind == dtTime) return FPool.Make<TJSONTime>(Value, JSONTimeFormat, Fields);
    return nullptr;
}

void TJSONBuilder::TooDeep() const { throw TJSONSyntaxError(TooDeepText, LGen.CurrPos()); }

void TJSONBuilder::ReadArray(std::shared_ptr<IJSONAncestor>& Val, uint64_t Member) {
    const TNesting Nesting(FDepth, [this] { TooDeep(); });
    LGen.KillLexem();
    auto Made = FPool.Make<TJSONArray>();
    TJSONArray& Array = *Made;
    Val = std::move(Made);
    const size_t First = FItems.size();
    do {
        if (auto Item = ReadValue(Member)) FItems.push_back(std::move(Item));
    } while (LGen.CheckKill(ltVirgule));
    if (!LGen.CheckKill(ltCRight)) throw TJSONSyntaxError(L"Unexpected end of input", LGen.CurrPos());
    MoveTail(FItems, First, Array.FList);
}

void TJSONBuilder::ReadObject(std::shared_ptr<IJSONAncestor>& Val, uint64_t Member) {
    const TNesting Nesting(FDepth, [this] { TooDeep(); });
    LGen.KillLexem();
    auto Made = FPool.Make<TJSONObject>();
    TJSONObject& Object = *Made;
    Val = std::move(Made);
    const size_t First = FPairs.size();
    TNameIndex Names;
    TNamesAtPlaces& Kept = FNamesAtPlaces[(Member * 0x9E3779B97F4A7C15u) >> (64 - MemberBits)];
    const uint64_t KeptChanges = Kept.Changes;
    // While every name is the kept one at its place, Distinct from those
    // before it, and none of them has changed since this object began, the
    // names so far are those kept and differ: no earlier member can have
    // the next one's name.
    bool AllDistinct = true;
    size_t Place = 0;
    do {
        TNameAtPlace* const AtPlace = Place < Kept.Places.size() ? &Kept.Places[Place] : nullptr;
        const String* Name;
        std::shared_ptr<TJSONPair> Pair;
        uint64_t Hash;
        if (AtPlace && AtPlace->Name && LGen.CheckKillQuotedName(AtPlace->Taken)) {
            Name = AtPlace->Name;
            Hash = AtPlace->Hash;
            AllDistinct = AllDistinct && AtPlace->Distinct && Kept.Changes == KeptChanges;
        } else {
            AllDistinct = false;
            std::wstring_view Text;
            TLexGenerator::TQuotedName Taken;
            const bool WithColon = LGen.CheckKillQuotedName(Text, Taken);
            if (!WithColon && !LGen.CheckKillName(Text)) continue;
            Hash = FoldedHash(Text);
            Name = FNames.Get(Text, Hash);
            // Past the kept names, the member's own, copied while the lexer
            // holds the text.
            if (!Name) Pair = FPool.Make<TJSONPair>(String(Text), nullptr);
            if (!WithColon && !LGen.CheckKill(ltColon))
                throw TJSONSyntaxError::CreateFmt(L"Expected %s", LGen.CurrPos(), L":");
            if (AtPlace && WithColon && Name) Kept.Set(Place, {Taken, Name, Hash, false});
        }
        ++Place;
        Names.Prefetch(Hash);
        // The member before its value, so that the tree lies in memory
        // in the order it is written and released in: a member is not
        // far from its object when its value is a large container.
        if (!Pair) Pair = FPool.Make<TJSONPair>(TJSONPair::TKeptName{*Name}, nullptr);
        Pair->FValue = ReadValue(Hash);
        // As in AddPair, a member of the same name goes and the new one
        // comes last.
        if (AllDistinct) {
            Names.AddNew(Hash);
        } else if (!Names.Add(Hash)) {
            const auto Same =
                std::find_if(FPairs.begin() + static_cast<ptrdiff_t>(First), FPairs.end(),
                             [&](const auto& P) { return CompareText(P->GetName(), Pair->GetName()) == 0; });
            if (Same != FPairs.end()) FPairs.erase(Same);
        }
        FPairs.push_back(std::move(Pair));
    } while (LGen.CheckKill(ltVirgule));
    if (!LGen.CheckKill(ltBRight)) throw TJSONSyntaxError(L"Unexpected end of input", LGen.CurrPos());
    MoveTail(FPairs, First, Object.FPairList);
}

void TJSONBuilder::TNamesAtPlaces::Set(size_t Place, const TNameAtPlace& Name) {
    Places[Place] = Name;
    ++Changes;
    for (size_t Later = Place; Later < Places.size(); ++Later) {
        const auto Before = Places.begin() + static_cast<ptrdiff_t>(Later);
        Places[Later].Distinct = std::none_of(Places.begin(), Before, [&](const TNameAtPlace& Earlier) {
            return Earlier.Hash == Places[Later].Hash;
        });
    }
}

template <class T>
void TJSONBuilder::MoveTail(TJSONList<T>& Stack, size_t First, TJSONList<T>& List) {
    // A container whose items fill the stack takes the stack's buffer when
    // little of it is spare and its list is too long for a slab: a long list
    // is then never held twice at once.
    const size_t Count = Stack.size() - First;
    if (First == 0 && Count > TListAllocator<T>::MostInSlab && Stack.capacity() - Stack.size() <= Count / 4) {
        List.swap(Stack);
        return;
    }
    const auto Start = Stack.begin() + static_cast<ptrdiff_t>(First);
    {
        // A short list is cut from the pool of lists.
        const TNodePool::TMaking Making(FListPool);
        List.assign(std::make_move_iterator(Start), std::make_move_iterator(Stack.end()));
    }
    Stack.erase(Start, Stack.end());
}

uint64_t FoldedHash(std::wstring_view Name) {
    uint64_t Hash = 14695981039346656037u;  // FNV-1a over the upper-case text
    for (const Char C : Name)
        Hash = (Hash ^ static_cast<uint64_t>(C >= L'a' && C <= L'z' ? C - 32 : C)) * 1099511628211u;
    return Hash;
}

bool TNameIndex::Add(uint64_t Hash) {
    if (FFewCount < FFew.size()) {
        const auto End = FFew.begin() + static_cast<ptrdiff_t>(FFewCount);
        if (std::find(FFew.begin(), End, Hash) != End) return false;
        FFew[FFewCount++] = Hash;
        return true;
    }
    if (FMany.empty())
        for (const uint64_t Few : FFew) AddMany(Few);
    return AddMany(Hash);
}

bool TNameIndex::AddMany(uint64_t Hash) {
    if (2 * (FManyCount + 1) > FMany.size()) {  // at most half full
        std::vector<uint64_t> Old(std::max<size_t>(64, 2 * FMany.size()));
        Old.swap(FMany);
        FManyCount = 0;
        for (const uint64_t H : Old)
            if (H) AddMany(H);
    }
    const size_t Mask = FMany.size() - 1;
    const uint64_t Kept = Stored(Hash);
    for (size_t Slot = ManySlot(Kept);; Slot = (Slot + 1) & Mask) {
        if (FMany[Slot] == Kept) return false;
        if (!FMany[Slot]) {
            FMany[Slot] = Kept;
            ++FManyCount;
            return true;
        }
    }
}

const String* TSharedNames::Get(std::wstring_view Name, uint64_t Hash) {
    // Names of one hash but another case are told apart by their text.
    if (2 * (FCount + 1) > FTable.size() && FCount < MostNames) Grow();
    TEntry& Found = Slot(Hash, Name);
    if (!Found.Text) {
        if (FCount == MostNames) return nullptr;
        Found = {Hash, &FStore->emplace_back(Name)};
        ++FCount;
    }
    return Found.Text;
}

TSharedNames::TEntry& TSharedNames::Slot(uint64_t Hash, std::wstring_view Name) {
    const size_t Mask = FTable.size() - 1;
    for (size_t I = (Hash ^ (Hash >> 32)) & Mask;; I = (I + 1) & Mask) {
        TEntry& Entry = FTable[I];
        if (!Entry.Text || (Entry.Hash == Hash && SameUnits(*Entry.Text, Name))) return Entry;
    }
}

void TSharedNames::Grow() {
    std::vector<TEntry> Old(std::max<size_t>(16, 2 * FTable.size()));
    Old.swap(FTable);
    for (const TEntry& Entry : Old)
        if (Entry.Text) Slot(Entry.Hash, *Entry.Text) = Entry;
}

std::shared_ptr<IJSONAncestor> TJsParser::ParseJSON(const String& S, bool CheckDateTime) {
    return TJSONBuilder(S, CheckDateTime).ReadValue();
}
