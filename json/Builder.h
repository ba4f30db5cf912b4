// Reads JSON text into a value tree by recursive descent over the lexer's
// lexemes. Lenient: names may be bare or in apostrophes, empty array slots
// and trailing commas are skipped, a member without a value is kept with a
// nil value, and text after the first complete value is ignored.
#pragma once

#include <array>
#include <deque>
#include <vector>

#include "Lexer.h"
#include "Values.h"
#include "frame/Pool.h"

// How deep arrays and objects may nest in text: deeper text is refused
// before it can exhaust the stack (of the reader, the writer, or the
// release of the tree).
constexpr int32_t JSONMaxDepth = 512;

// Counts one more open container for as long as it lives; past
// JSONMaxDepth it calls TooDeep, which must raise.
class TNesting {
public:
    template <class TTooDeep>
    TNesting(int32_t& Depth, const TTooDeep& TooDeep) : FDepth(Depth) {
        if (++FDepth > JSONMaxDepth) {
            --FDepth;
            TooDeep();
        }
    }
    ~TNesting() { --FDepth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

private:
    int32_t& FDepth;
};

// The text of the error for containers nested deeper than JSONMaxDepth.
extern const String TooDeepText;

// A hash of Name that names differing only in the case of ASCII letters
// share.
uint64_t FoldedHash(std::wstring_view Name);

// The case-folded names of an object's members being read, as hashes, so
// that a new member is compared with the others only when one of them may
// have its name.
class TNameIndex {
public:
    // False when a member of a name of this FoldedHash may be there already.
    bool Add(uint64_t Hash);
    // The first names, kept in a short list looked through in turn.
    static constexpr size_t FewNames = 16;
    // Adds the Hash of a name known to differ from all there, while fewer
    // than FewNames names are there.
    void AddNew(uint64_t Hash) { FFew[FFewCount++] = Hash; }
    // Starts loading where an Add of Hash will look, so that reading the
    // member's value hides the wait of a large table.
    void Prefetch(uint64_t Hash) const {
        if (!FMany.empty()) __builtin_prefetch(&FMany[ManySlot(Stored(Hash))]);
    }

private:
    // Into the open-addressed table of all names; false when it is there.
    bool AddMany(uint64_t Hash);
    // Hash as the table keeps it: 0 marks a free slot, and the hash only
    // says "may be there".
    static uint64_t Stored(uint64_t Hash) { return Hash ? Hash : 1; }
    // Where the table's search for a Stored hash starts.
    size_t ManySlot(uint64_t Kept) const { return (Kept ^ (Kept >> 32)) & (FMany.size() - 1); }

    std::array<uint64_t, FewNames> FFew;
    size_t FFewCount = 0;
    std::vector<uint64_t> FMany;  // all names once there are more; 0 is a free slot
    size_t FManyCount = 0;
};

// The value of a string, integer, float, null, true or false lexeme, of
// text Text.
std::shared_ptr<IJSONAncestor> LexemeValue(const TLexeme& L, std::wstring_view Text, TNodePool& Pool);

// The member names of one text, each kept once in a store and shared by the
// members of that name, up to MostNames of them: names repeat from record to
// record. The slabs of the text's nodes keep the store (Store), so that a
// member refers to a kept name without counting a reference to it.
class TSharedNames {
public:
    TSharedNames() : FStore(std::make_shared<std::deque<String>>()) {}

    // What the slabs of the members must keep for their names to live.
    std::shared_ptr<const void> Store() const { return FStore; }
    // Name as kept, of FoldedHash Hash; nil past MostNames, where a member
    // holds a name of its own.
    const String* Get(std::wstring_view Name, uint64_t Hash);

private:
    static constexpr size_t MostNames = 4096;

    struct TEntry {
        uint64_t Hash;
        const String* Text;  // nil for a free slot
    };
    // Where Name, of Hash, is in FTable, or the free slot where it goes.
    TEntry& Slot(uint64_t Hash, std::wstring_view Name);
    void Grow();

    std::shared_ptr<std::deque<String>> FStore;  // in a deque, where a name never moves
    std::vector<TEntry> FTable;                  // open-addressed, at most half full
    size_t FCount = 0;
};

class TJSONBuilder : public TObject {
public:
    // Strings that read as ISO 8601 dates, times or date-times become date
    // values when CheckDates is true.
    TJSONBuilder(const String& JSON, bool CheckDates);

    // The first value of the text; nil when the text holds none.
    // TJSONSyntaxError for bad text, EConvertError for an integer out of range.
    std::shared_ptr<IJSONAncestor> ReadValue() { return ReadValue(0); }

private:
    // The value at the cursor, the value of a member of FoldedHash Member
    // (or an element of an array that is): the names of an object there are
    // looked for among those of the objects read there before.
    std::shared_ptr<IJSONAncestor> ReadValue(uint64_t Member);
    // The value of L, a string, number, null, true or false lexeme of text
    // Text; a string that reads as a date is a date value when dates are
    // checked.
    std::shared_ptr<IJSONAncestor> ScalarValue(const TLexeme& L, std::wstring_view Text);
    // A date value when Text reads as one; nil otherwise.
    std::shared_ptr<IJSONAncestor> DateValue(std::wstring_view Text);
    void ReadArray(std::shared_ptr<IJSONAncestor>& Val, uint64_t Member);
    void ReadObject(std::shared_ptr<IJSONAncestor>& Val, uint64_t Member);
    [[noreturn]] void TooDeep() const;
    // Moves the items of Stack from First on to the empty List, exactly as
    // many unless List takes the whole stack's buffer.
    template <class T>
    void MoveTail(TJSONList<T>& Stack, size_t First, TJSONList<T>& List);

    TLexGenerator LGen;
    TLexeme FPlain;  // the kind and number of a value taken without a lexeme
    TSharedNames FNames;
    TNodePool FPool;  // whose slabs keep FNames' store
    // The short lists of the containers, in slabs of their own: made as
    // each container is complete, they lie one after another, where a
    // writer walking the tree reads them as a run apart from the nodes.
    // Cut among the nodes, after their container's items, each would take
    // the walk away and back again.
    TNodePool FListPool;
    bool FCheckDates;
    int32_t FDepth = 0;
    // The kept name last read in quotes at each place in an object, with
    // its text as the lexer took it: records of one shape repeat their
    // names in order, each then taken by one comparison of its text.
    struct TNameAtPlace {
        TLexGenerator::TQuotedName Taken;
        const String* Name;  // a kept one; nil while there is none
        uint64_t Hash;
        bool Distinct;  // no name at an earlier place has its Hash
    };
    // The names at the places of the objects that are the values of one
    // member (by its FoldedHash, a few members to one): the records of a
    // list and the objects nested in each keep apart. An object's first
    // members, those at places, go to its name index's short list.
    struct TNamesAtPlaces {
        std::array<TNameAtPlace, TNameIndex::FewNames> Places;
        uint64_t Changes;  // counts the names set
        // Sets the name at Place, and whether each from there on is
        // Distinct.
        void Set(size_t Place, const TNameAtPlace& Name);
    };
    static constexpr int MemberBits = 3;  // the members' FoldedHash mixed, its top bits
    std::array<TNamesAtPlaces, size_t(1) << MemberBits> FNamesAtPlaces{};
    // The members and elements of the containers being read, innermost
    // last; each container takes its own when it is complete.
    TJSONList<IJSONObject::TPair> FPairs;
    TJSONList<IJSONArray::TItem> FItems;
};

class TJsParser {
public:
    static std::shared_ptr<IJSONAncestor> ParseJSON(const String& S, bool CheckDateTime);
};
