/*
 * Narrows down which descendant rules of a style list can apply to an element, before the costly
 * matching against its ancestors. TDescendantRule splits a list key into compounds, the element's
 * own first and its ancestors after it. TDescendantRange indexes a stretch of neighbouring rules
 * by the identifiers their ancestors need, and TAncestorFilter holds the identifiers found on the
 * property stack as hashed bits. Fill has to run for the current ancestors before Candidates or
 * MayMatchAmong is asked. Hashes can collide, so a positive answer only means that a rule may
 * match.
 */
#include "html/css/DescendantRules.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "html/css/StyleList.h"

namespace {

using TView = std::wstring_view;

// Text cut at the first Mark: what follows goes to Tail.
void CutAt(TView& Text, Char Mark, TView& Tail) {
    const size_t At = Text.find(Mark);
    // Without the mark Text stays whole and Tail keeps what it had.
    if (At == TView::npos) return;
    Tail = Text.substr(At + 1);
    Text = Text.substr(0, At);
}

// Each non-empty class of a list joined by ".".
template <class F>
void ForEachClass(TView Classes, F Take) {
    while (!Classes.empty()) {
        const size_t Dot = Classes.find(L'.');
        // A dot in front or two in a row give an empty piece, which is skipped: "a..b" yields a
        // and b.
        if (Dot != 0) Take(Classes.substr(0, Dot));
        Classes = Dot == TView::npos ? TView() : Classes.substr(Dot + 1);
    }
}

}  // namespace

// The result indexes the filter's words and FAnchoredStart, so the modulus must not exceed Words *
// 64. Tags, ids and classes share the same bits, and the hash tells upper from lower case.
uint16_t TAncestorFilter::BitOf(std::wstring_view Identifier) {
    return static_cast<uint16_t>(std::hash<std::wstring_view>()(Identifier) % 1024);
}

// Entry 0 is not counted as an ancestor, and ParentIndex itself is; a ParentIndex of 0 leaves the
// filter empty.
void TAncestorFilter::Fill(const TPropStack& Stack, int32_t ParentIndex) {
    FWords.fill(0);
    for (int32_t I = 1; I <= ParentIndex; ++I) {
        const TProperties& Entry = *Stack.Items(I);
        Add(BitOf(Entry.PropTag));
        Add(BitOf(Entry.PropID));
        ForEachClass(Entry.PropClass, [&](TView Class) { Add(BitOf(Class)); });
    }
}

// The key is split at its blanks; the ancestor count and sequence number in
// front of the second compound are dropped, and so are the empty compounds
// the trailing blank leaves. A compound holding a ">" makes the one before
// it a direct child.
TDescendantRule::TDescendantRule(const String& Key) {
    struct TSpan {
        size_t Start, Size;
        bool Child;
    };
    std::vector<TSpan> Spans;
    FText.reserve(Key.size());
    TView Rest = Key;
    for (size_t Index = 0; !Rest.empty() || Index == 0; ++Index) {
        const size_t Blank = Index + 1 < MaxParts ? Rest.find(L' ') : TView::npos;
        TView Text = Rest.substr(0, Blank);
        Rest = Blank == TView::npos ? TView() : Rest.substr(Blank + 1);
        // A compound of digits alone becomes empty and is skipped below; "11pre" becomes "pre".
        if (Index == 1) Text.remove_prefix(std::min(Text.find_first_not_of(L"0123456789"), Text.size()));
        if (Text.empty()) continue;
        const size_t Start = FText.size();
        for (Char C : Text)
            if (C != L'>') FText += C;
        Spans.push_back({Start, FText.size() - Start, Text.find(L'>') != TView::npos});
    }
    // The parts are views into FText, so they are cut only once it is complete, and it must not
    // change afterwards.
    const TView All = FText;
    for (const TSpan& Span : Spans) {
        // The key "p 11div>" gives the parts p and div, with DirectChild set on p.
        if (Span.Child && !FParts.empty()) FParts.back().DirectChild = true;
        TSelectorPart& Part = FParts.emplace_back();
        TView Text = All.substr(Span.Start, Span.Size);
        // The order of the cuts matters: "a.x:hover#n" loses n, then hover, then x, and leaves a.
        // Cutting at the dot first would put "x:hover#n" into the class.
        CutAt(Text, L'#', Part.ID);  // stored last: "tag.class:pseudo#id"
        CutAt(Text, L':', Part.Pseudo);
        CutAt(Text, L'.', Part.Class);
        Part.Tag = Text;
    }
}

namespace {

bool SameText(const TSelectorPart& A, const TSelectorPart& B) {
    return A.Tag == B.Tag && A.Class == B.Class && A.ID == B.ID && A.Pseudo == B.Pseudo;
}

}  // namespace

// Relies on the rules with this prefix standing together in the list, as the loop ends at the
// first other key. Neighbours with the same first compound form a run, whose Last is one past its
// end.
TDescendantRange::TDescendantRange(const TStyleList& Styles, int32_t First, const String& Prefix) : FFirst(First) {
    FBitsStart.push_back(0);
    std::vector<std::pair<uint16_t, int32_t>> Anchored;  // bit, list index
    for (int32_t Index = First; Index < Styles.Count() && StartsWithText(Styles.Key(Index), Prefix); ++Index) {
        const std::vector<TSelectorPart>& Parts = Styles.DescendantRule(Index).Parts();
        if (FRuns.empty() || !SameText(Styles.DescendantRule(FRuns.back().First).Parts()[0], Parts[0]))
            FRuns.push_back({Index, Index});
        ++FRuns.back().Last;
        int32_t Anchor = -1;
        bool AnchorIsTag = true;
        const auto Need = [&](TView Identifier, bool IsTag) {
            if (Identifier.empty()) return;
            FBits.push_back(TAncestorFilter::BitOf(Identifier));
            // The last id or class becomes the anchor, and the last tag only if there is neither:
            // the ancestors div and ul.nav give nav. Ids and classes tend to be rarer than tags,
            // so fewer rules come up as candidates.
            if (!IsTag || AnchorIsTag) Anchor = FBits.back();
            AnchorIsTag = AnchorIsTag && IsTag;
        };
        // Part 0 is the element itself, not an ancestor, so its identifiers are not required of
        // the filter.
        for (size_t I = 1; I < Parts.size(); ++I) {
            Need(Parts[I].Tag, true);
            Need(Parts[I].ID, false);
            ForEachClass(Parts[I].Class, [&](TView Class) { Need(Class, false); });
        }
        FBitsStart.push_back(static_cast<uint32_t>(FBits.size()));
        if (Anchor < 0) {
            // No ancestor names a tag, id or class, so the filter cannot rule this one out and
            // Candidates always returns it.
            FUnanchored.push_back(Index);
        } else {
            Anchored.emplace_back(static_cast<uint16_t>(Anchor), Index);
            FAnchors.Add(static_cast<uint16_t>(Anchor));
        }
    }
    std::stable_sort(Anchored.begin(), Anchored.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    // Counts are stored one place up and then summed into start positions. With two rules at bit 3
    // and one at bit 5, bit 3 covers positions 0 to 2 and bit 5 covers 2 to 3, ends excluded.
    FAnchoredStart.assign(TAncestorFilter::Words * 64 + 1, 0);
    for (const auto& [Bit, Index] : Anchored) {
        ++FAnchoredStart[Bit + 1u];
        FAnchored.push_back(Index);
    }
    for (size_t Bit = 1; Bit < FAnchoredStart.size(); ++Bit) FAnchoredStart[Bit] += FAnchoredStart[Bit - 1];
}

// Replaces Indices with the rules whose anchor bit is in the filter, plus the unanchored ones.
// Each rule is filed once, so none appears twice; the final sort restores list order across the
// bits.
void TDescendantRange::Candidates(const TAncestorFilter& Ancestors, std::vector<int32_t>& Indices) const {
    Indices = FUnanchored;
    for (size_t Word = 0; Word < TAncestorFilter::Words; ++Word) {
        // Clearing the lowest set bit each round visits only the shared bits; bit 5 of word 1 is
        // bit 69.
        for (uint64_t Bits = FAnchors.Word(Word) & Ancestors.Word(Word); Bits != 0; Bits &= Bits - 1) {
            const size_t Bit = Word * 64 + static_cast<size_t>(std::countr_zero(Bits));
            Indices.insert(Indices.end(), FAnchored.begin() + FAnchoredStart[Bit],
                           FAnchored.begin() + FAnchoredStart[Bit + 1]);
        }
    }
    std::sort(Indices.begin(), Indices.end());
}

// Checks every ancestor identifier, not just the anchor. False rules the rule out, and one without
// identifiers always passes. Index must lie within this range.
bool TDescendantRange::MayMatchAmong(int32_t Index, const TAncestorFilter& Ancestors) const {
    const auto Rule = static_cast<size_t>(Index - FFirst);
    return std::all_of(FBits.begin() + FBitsStart[Rule], FBits.begin() + FBitsStart[Rule + 1],
                       [&](uint16_t Bit) { return Ancestors.Has(Bit); });
}

// Folds only a to z, so other letters must be equal as they stand. The length is tested first
// because std::equal reads as many characters of Key as Prefix has; an empty Prefix fits every
// key.
bool StartsWithText(const String& Key, const String& Prefix) {
    const auto Folded = [](Char C) { return C >= L'a' && C <= L'z' ? static_cast<Char>(C - 32) : C; };
    return Key.size() >= Prefix.size() &&
           std::equal(Prefix.begin(), Prefix.end(), Key.begin(), [&](Char A, Char B) { return Folded(A) == Folded(B); });
}
