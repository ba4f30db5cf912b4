/*
 * Puts a selector's parts into canonical order by sorting them under a one-digit group prefix,
 * which is stripped again afterwards.
 */
#include "html/input/StylePars.h"

#include "frame/Classes.h"

namespace {

bool IsPartChar(Char C) { return C == L'-' || C == L'_' || (C >= L'0' && C <= L'9') || (C >= L'a' && C <= L'z'); }

Char GroupOf(Char First) {
    switch (First) {
    case L'.': return L'1';
    case L':': return L'2';
    case L'#': return L'3';
    default: return L'0';
    }
}

}  // namespace

String SortSelectorParts(const String& S) {
    TStringList Parts;
    Parts.SetSorted(true);
    Parts.SetDuplicates(dupIgnore);
    for (size_t Start = 0; Start < S.size();) {
        size_t End = Start + 1;
        while (End < S.size() && IsPartChar(S[End])) ++End;
        // "p#x.b.a.b" gives the keys 0p, 3#x, 1.b and 1.a, and so the result "p.a.b#x".
        Parts.Add(GroupOf(S[Start]) + S.substr(Start, End - Start));
        Start = End;
    }
    String Result;
    for (int32_t I = 0; I < Parts.Count(); ++I) Result += Parts[I].substr(1);
    return Result;
}
