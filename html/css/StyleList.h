// The rule store of a document: a sorted list of selector keys, each with
// the entry of the declarations stored under it, filled first with the
// default style sheet; and the stack of the open elements' properties.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/Classes.h"
#include "frame/Pool.h"
#include "html/css/DescendantRules.h"
#include "html/css/Properties.h"

// The properties of the open elements, the innermost last. The nodes made
// from an entry share it (KeepProperties), and so do alike elements
// (PushAlike), so an entry is changed only through ItemToChange, which
// first puts a copy in place of an entry that is shared: a node keeps the
// properties it was made with.
class TPropStack : public TObject {
public:
    int32_t Add(std::shared_ptr<TProperties> Item);
    void Insert(int32_t Index, std::shared_ptr<TProperties> Item);
    // An entry that no node shares is kept for NewItem to use again.
    void Delete(int32_t Index);
    void Clear();
    // A new entry for this stack that inherits from Parent for an element
    // named Tag, as TProperties(this, AUseQuirksMode, APixelsPerInch, Tag,
    // Parent) makes it: a deleted one renewed when there is one.
    std::shared_ptr<TProperties> NewItem(bool AUseQuirksMode, int32_t APixelsPerInch, const String& Tag,
                                         const TProperties& Parent);
    int32_t Count() const { return static_cast<int32_t>(FPlaces.size()); }
    // EListError for an index outside the stack.
    const TProperties* Items(int32_t Index) const { return FPlaces[CheckedIndex(Index)].Entry.get(); }
    const TProperties* operator[](int32_t Index) const { return Items(Index); }
    // The top item; EListError on an empty stack.
    const TProperties* Last() const { return Items(Count() - 1); }
    // The entry at Index to change, no longer shared with any node.
    TProperties* ItemToChange(int32_t Index);
    TProperties* LastToChange() { return ItemToChange(Count() - 1); }
    // What a node keeps of Entry, an entry of this stack: the entry a node
    // kept last for the same element when it is alike (SameForNodes), so
    // that alike elements' nodes share one and the stack renews Entry's
    // block for the next element instead of leaving it to the node; else
    // Entry, which the next alike element's node then shares.
    std::shared_ptr<const TProperties> KeptByNode(std::shared_ptr<const TProperties> Entry);

    // What the cascade of an element reads besides the entries below it,
    // for an element it reads nothing else of (no style attribute, no
    // attribute that styles it); TText is how the texts are held.
    template <class TText>
    struct TCascadeKeyOf {
        TElemSymb Sym;
        uint64_t RulesStamp;
        bool UseQuirksMode;
        int32_t PixelsPerInch;
        TText Class, ID, Title, Pseudo;

        // Every field in one list, for comparing and copying keys; the
        // numbers first, as they differ more cheaply.
        auto Fields() const {
            return std::tie(Sym, RulesStamp, UseQuirksMode, PixelsPerInch, Class, ID, Title, Pseudo);
        }
        auto Fields() { return std::tie(Sym, RulesStamp, UseQuirksMode, PixelsPerInch, Class, ID, Title, Pseudo); }
    };
    // A key as the caller holds it, its texts not copied.
    using TCascadeKey = TCascadeKeyOf<const String&>;
    // Pushes the entry kept by KeepAlike for an element of Key made on the
    // very entries the stack holds now, shared, when there is one: it is
    // what a new entry for the element would become. False otherwise.
    bool PushAlike(const TCascadeKey& Key);
    // Keeps the top entry, just made for an element of Key and not changed
    // since, for PushAlike; it stays unchanged, as ItemToChange copies it.
    void KeepAlike(const TCascadeKey& Key);

    // A change that leaves alike entries alike, made once: the top entry
    // as the change left it, and the stamp of the entry it was made from.
    class TChangedEntry {
        friend class TPropStack;
        uint64_t From = 0;  // no entry's stamp
        std::shared_ptr<TProperties> Entry;
        uint64_t Stamp = 0;
    };
    // Puts Changed's entry, shared, in place of the top entry when the top
    // is the entry (by its stamp) that Changed was made from; false
    // otherwise.
    bool ReplaceLastByChanged(const TChangedEntry& Changed);
    // Keeps the top entry, made by a change from the entry stamped From
    // (LastStamp before it), as Changed; it stays unchanged, as
    // ItemToChange copies it.
    void KeepChanged(uint64_t From, TChangedEntry& Changed);
    // The top entry's stamp: equal stamps tell entries with the same values.
    uint64_t LastStamp() const { return FPlaces[CheckedIndex(Count() - 1)].Stamp; }

private:
    size_t CheckedIndex(int32_t Index) const;
    // A stamp no entry of the stack has had.
    uint64_t NewStamp() { return ++FLastStamp; }
    // A copy of Source to change, with its important flags: a spare when
    // there is one.
    std::shared_ptr<TProperties> CopyToChange(const TProperties& Source);
    // The place in FAlike of an element Sym pushed on an entry stamped Parent.
    static size_t AlikePlace(TElemSymb Sym, uint64_t Parent);

    static constexpr size_t SparesKept = 16;

    // Count places of T, each made when first written: a fresh table costs
    // two bytes a place, and clearing it destroys only the places written.
    template <class T, size_t Count>
    class TPlacesMadeOnUse {
    public:
        // The place, nullptr when not written since the last Clear.
        const T* Find(size_t Place) const { return FMadeAt[Place] ? &FMade[FMadeAt[Place] - 1] : nullptr; }
        // The place, made when new; a reference until the next place is made.
        T& operator[](size_t Place) {
            uint16_t& At = FMadeAt[Place];
            if (!At) {
                FMade.emplace_back();
                At = static_cast<uint16_t>(FMade.size());
            }
            return FMade[At - 1];
        }
        void Clear() {
            FMadeAt = {};
            FMade.clear();
        }

    private:
        static_assert(Count < UINT16_MAX);
        std::array<uint16_t, Count> FMadeAt{};  // one past the place's index in FMade; 0 for none
        std::vector<T> FMade;
    };

    // The entries' blocks: the nodes keep most entries, so they are cut one
    // after another from slabs instead of taking a heap block of their
    // size (too large for the heap's quick lists) each.
    TNodePool FPool;
    // One place of the stack: its entry; a stamp that changes whenever the
    // entry may change, so that equal stamps tell entries with the same
    // values; and whether the entry is one kept for sharing (KeepAlike,
    // KeepChanged), which is copied before any change and loses the font
    // that others made of it.
    struct TPlace {
        std::shared_ptr<TProperties> Entry;
        uint64_t Stamp = 0;
        bool Kept = false;
    };
    std::vector<TPlace> FPlaces;
    uint64_t FLastStamp = 0;
    std::vector<std::shared_ptr<TProperties>> FSpares;  // deleted entries no one shares
    // By element: the entry a node kept last, which nothing changes.
    TPlacesMadeOnUse<std::shared_ptr<const TProperties>, ElemSymbCount> FKeptByNodes;
    // The entries KeepAlike kept last, with what each was made of, by
    // element and the stamp of the entry below: a few hundred places, a
    // new entry in place of the one there.
    static constexpr size_t AlikePlaces = 256;
    // A key kept, its texts copied.
    struct TKeptKey : TCascadeKeyOf<String> {
        bool operator==(const TCascadeKey& Key) const { return Fields() == Key.Fields(); }
        TKeptKey& operator=(const TCascadeKey& Key) {
            Fields() = Key.Fields();
            return *this;
        }
    };
    struct TAlike {
        std::shared_ptr<TProperties> Entry;
        uint64_t Stamp = 0;
        std::vector<uint64_t> Below;  // the stamps of the entries it was made on
        TKeptKey Key{};
    };
    TPlacesMadeOnUse<TAlike, AlikePlaces> FAlike;
};

// The declarations stored under one key: only the slots they set, in id
// order. Every other slot reads as in a fresh TProperties (box slots
// unset, ZIndex 0, the rest empty).
class TStyleEntry : public TObject {
public:
    struct TSlot {
        ThtPropertyIndex Index;
        bool Important;
        Variant Value;
    };

    TStyleEntry() = default;
    explicit TStyleEntry(std::vector<TSlot> Slots) : FSlots(std::move(Slots)) {}

    // The slot Index as a whole property set would hold it.
    const Variant& Value(ThtPropertyIndex Index) const;
    bool Important(ThtPropertyIndex Index) const;
    // The slot Index, made with a fresh property set's value if not set yet.
    Variant& Slot(ThtPropertyIndex Index) { return SlotOf(Index).Value; }
    const std::vector<TSlot>& Slots() const { return FSlots; }

    // One declared value, converted as its property wants it.
    void AddPropertyByIndex(ThtPropertyIndex Index, const String& PropValue, bool IsImportant);
    // Every slot of Prop and its important flag become this entry's.
    void CopyTo(TProperties& Prop) const;

private:
    TSlot& SlotOf(ThtPropertyIndex Index);
    const TSlot* Find(ThtPropertyIndex Index) const;

    std::vector<TSlot> FSlots;
};

// Keys sorted without regard to case, equal keys side by side; the list
// owns their entries. Between BeginUpdate and EndUpdate
// (a sheet being read) the entries AddModifyProp makes wait beside the
// list, where it finds them by key, and join it in one merge at the
// outermost EndUpdate.
class TStyleList : public TStringList {
public:
    TStyleList();
    ~TStyleList() override;

    // Frees every entry and starts the sequence numbers again at 10.
    void Clear() override;

    // The next sequence number of a descendant key, as five digits.
    String GetSeqNo();
    // A new entry under Tag holding Source's slots, none of them important.
    TStyleEntry* AddDuplicate(const String& Tag, const TStyleEntry& Source);
    // Stores one declaration of Prop under the key Selector.
    void AddModifyProp(const String& Selector, const String& Prop, const String& Value, bool IsImportant);
    // The same for the stored property Index, where Entry is Selector's
    // entry once found: nullptr before the first declaration of a rule,
    // so that its further declarations need no search.
    void AddModifyProp(const String& Selector, TStyleEntry*& Entry, ThtPropertyIndex Index, const String& Value,
                       bool IsImportant);
    // Sets the colour of the link default "::" + Pseudo, when there is one.
    void ModifyLinkColor(const String& Pseudo, TColor AColor);
    // Copies the body's text colour and font into the table entries.
    void FixupTableColor(const TProperties& BodyProp);
    void FixupTableColor(const TStyleEntry& BodyEntry);
    // Empties the list and builds the default style sheet.
    void Initialize(const String& FontName, const String& PreFontName, int32_t PointSize, TColor AColor,
                    TColor AHotspot, TColor AVisitedColor, TColor AActiveColor, bool LinkUnderline,
                    int32_t ACodePage, TFontCharset ACharSet, int32_t MarginHeight, int32_t MarginWidth);

    TStyleEntry* Entry(int32_t Index) const { return static_cast<TStyleEntry*>(Objects(Index)); }
    // The key at Index, not copied.
    const String& Key(int32_t Index) const {
        String Unused;
        return TStringList::Line(Index, Unused);
    }
    // Where the rules of a key stand in the list.
    struct TKeyPlaces {
        int32_t First = -1, Last = -1;  // the entries stored under the key itself; -1: none
        int32_t Descendants = -1;       // the first descendant key with the key as subject; -1: none
    };
    // The places of Key's rules (the case of letters aside), or nullptr when
    // no key is Key or begins with it and a blank; kept until the list
    // changes. The entries run from First while their keys read exactly as
    // First's.
    const TKeyPlaces* KeyPlaces(const String& Key) const;
    // The descendant key at Index read into its compounds; read once and
    // kept until the list changes.
    const TDescendantRule& DescendantRule(int32_t Index) const;
    // The descendant rules whose keys begin with Subject and a blank, or
    // nullptr when there are none; kept until the list changes. Places is
    // KeyPlaces(Subject).
    const TDescendantRange* DescendantRange(const String& Subject, const TKeyPlaces* Places) const;
    // The properties of the entry "default" with the default font name,
    // code page and character set; nullptr before Initialize.
    const TProperties* DefProp() const;
    double DefPointSize() const { return FDefFontSizeInPt; }
    void SetDefPointSize(double Value) { FDefFontSizeInPt = Value; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) {
        FPixelsPerInch = Value;
        RulesChanged();
    }
    bool UseQuirksMode() const { return FUseQuirksMode; }
    void SetUseQuirksMode(bool Value) {
        FUseQuirksMode = Value;
        RulesChanged();
    }
    // A number no other list and no earlier state of this one has: it
    // changes whenever a rule is added, removed or changed, and with the
    // list's resolution or quirks mode.
    uint64_t RulesStamp() const { return FRulesStamp; }

protected:
    // Told that a rule for ":hover" was stored.
    virtual void NoteHoverRule(bool Value) = 0;
    void SetUpdateState(bool Updating) override;
    void Changing() override;

    int32_t SeqNo = 10;

private:
    struct TDefaultSheetInputs;
    struct TDefaultSheet;
    // The entries of the default sheet, made in the empty list.
    void AddDefaultEntries(const TDefaultSheetInputs& In);
    // A new entry added under Key, whose hash is KeyHash.
    TStyleEntry* AddEntry(const String& Key, size_t KeyHash);
    TStyleEntry* AddEntry(const String& Key) { return AddEntry(Key, TTextHash()(Key)); }
    // The first entry under Key, or nullptr; KeyHash is Key's.
    TStyleEntry* FindEntry(const String& Key, size_t KeyHash) const;
    TStyleEntry* FindEntry(const String& Key) const { return FindEntry(Key, TTextHash()(Key)); }
    // The slot of FPendingSlots for Key: the one holding its entry, or the
    // empty one where it would go.
    size_t PendingSlot(const String& Key, size_t KeyHash) const;
    // FixupTableColor for the body's slots as ValueOf(Index) gives them.
    template <class TValueOf>
    void CopyBodySlotsToTables(const TValueOf& ValueOf);
    // Moves the waiting entries into the list.
    void AddPendingEntries();

    // RulesStamp becomes a new number.
    void RulesChanged();

    TStyleEntry* FDefEntry = nullptr;
    // The entries of a default sheet copied whole, in one block that the
    // list owns instead of each of them (the others it frees one by one).
    std::vector<TStyleEntry> FCopiedDefaults;
    uint64_t FRulesStamp = 0;
    // What DefProp hands out, its slots taken from FDefEntry at each call.
    mutable std::unique_ptr<TProperties> FDefProp;
    double FDefFontSizeInPt = 0;
    int32_t FPixelsPerInch = 0;
    bool FUseQuirksMode = false;

    // A place in FPending with its key's hash; Place -1: an empty slot.
    struct TPendingSlot {
        size_t Hash;
        int32_t Place;
    };
    // The waiting entries, owned until added, and the same by key: open
    // addressing over a power of two of slots, at most half of them used.
    std::vector<std::pair<String, TObject*>> FPending;
    std::vector<TPendingSlot> FPendingSlots;
    // The descendant keys read so far, by index; nullptr: not read yet.
    mutable std::vector<std::unique_ptr<TDescendantRule>> FDescendantRules;
    // The same for the ranges of descendant rules, by their first index.
    mutable std::vector<std::unique_ptr<TDescendantRange>> FDescendantRanges;
    // Every key and descendant subject with its places, built on the first
    // look-up after a change: open addressing over a power of two of slots,
    // at most half of them used, in one block that a rebuild reuses. A
    // slot's text is the first Length characters of the key at KeyIndex
    // (-1: an empty slot), and it keeps the text's hash (TTextHash).
    struct TPlacesSlot {
        size_t Hash;
        int32_t KeyIndex, Length;
        TKeyPlaces Places;
    };
    mutable std::vector<TPlacesSlot> FKeyPlaces;
    // The slot of Text, whose hash is Hash: the one holding it, or the empty
    // one where it would go.
    TPlacesSlot& PlacesSlot(std::wstring_view Text, size_t Hash) const;
    // The places of the key at Index cut to its first Length characters,
    // made empty when new.
    TKeyPlaces& PlacesOfKey(int32_t Index, size_t Length) const;
    mutable bool FKeyPlacesKnown = false;
};
