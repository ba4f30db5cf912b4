// Descendant keys of the style list read into their compounds once, and a
// filter of the identifiers an element's ancestors have, which lets the
// cascade pass over a rule whose ancestors cannot all be there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frame/System.h"

class TPropStack;
class TStyleList;

// One compound of a descendant key, as views into its rule's text.
struct TSelectorPart {
    std::wstring_view Tag, Class, ID, Pseudo;
    bool DirectChild = false;  // the part is a direct child of the next one
};

// Which identifiers (tags, classes, ids) the ancestors of an element have;
// an identifier may answer yes without being there, never no when it is.
class TAncestorFilter {
public:
    // The identifiers of the stack's entries 1 to ParentIndex.
    void Fill(const TPropStack& Stack, int32_t ParentIndex);
    static uint16_t BitOf(std::wstring_view Identifier);
    bool Has(uint16_t Bit) const { return (FWords[Bit / 64] >> (Bit % 64) & 1) != 0; }
    void Add(uint16_t Bit) { FWords[Bit / 64] |= uint64_t{1} << (Bit % 64); }
    uint64_t Word(size_t Index) const { return FWords[Index]; }

    static constexpr size_t Words = 16;

private:
    std::array<uint64_t, Words> FWords{};
};

// A descendant key ("subject N00012anc1 anc2 ") read into its compounds,
// the subject first, at most MaxParts of them (the last keeps the rest).
class TDescendantRule {
public:
    static constexpr size_t MaxParts = 20;

    explicit TDescendantRule(const String& Key);
    TDescendantRule(const TDescendantRule&) = delete;
    TDescendantRule& operator=(const TDescendantRule&) = delete;

    const std::vector<TSelectorPart>& Parts() const { return FParts; }

private:
    String FText;  // the compounds without their ">", which the parts view
    std::vector<TSelectorPart> FParts;
};

// The descendant rules of a style list whose keys begin with one subject
// and a blank (the case of letters aside), in the list's order: runs of
// rules whose subject reads alike, and for each rule the filter bits of
// the identifiers its ancestor compounds name.
class TDescendantRange {
public:
    // List indices of rules of one subject, Last excluded.
    struct TRun {
        int32_t First, Last;
    };

    // The range starting at First, the first key of Styles with Prefix.
    TDescendantRange(const TStyleList& Styles, int32_t First, const String& Prefix);

    const std::vector<TRun>& Runs() const { return FRuns; }
    // The list indices, ascending, of the rules whose most telling
    // identifier (the last class or id the ancestor compounds name, else
    // their last tag) may be among Ancestors, and of the rules that name
    // none.
    void Candidates(const TAncestorFilter& Ancestors, std::vector<int32_t>& Indices) const;
    // The rule at list index Index may find every identifier it names
    // among Ancestors.
    bool MayMatchAmong(int32_t Index, const TAncestorFilter& Ancestors) const;

private:
    int32_t FFirst;
    std::vector<TRun> FRuns;
    std::vector<uint32_t> FBitsStart;  // per rule, where its bits start in FBits; one more at the end
    std::vector<uint16_t> FBits;
    TAncestorFilter FAnchors;             // the most telling identifiers of the rules
    std::vector<uint32_t> FAnchoredStart;  // per bit, where its rules start in FAnchored; one more at the end
    std::vector<int32_t> FAnchored;        // list indices by their most telling identifier
    std::vector<int32_t> FUnanchored;      // list indices of rules naming no identifier
};

// Key begins with Prefix, ignoring the case of ASCII letters (as the style
// list sorts).
bool StartsWithText(const String& Key, const String& Prefix);
