/*
 * Keeps the edges that floats and block indents impose on a layout context and answers where a
 * line or a float fits between them. Append enters each record twice, in the side's list in the
 * order set and in an index by kind, and Free and PushDown must keep the two in step. The edge
 * queries take the innermost record at a row, counting only the indents of CurrentID. AlignLeft
 * and AlignRight merely find a place; the caller then claims it with AddLeft or AddRight. Init
 * comes before a layout pass, while Reset only moves the origin.
 */
#include "html/layout/IndentManager.h"

#include <algorithm>

#include "html/layout/Lengths.h"

void TIndentManager::Init(int32_t Lf, int32_t Wd) {
    LfEdge = Lf;
    Width = Wd;
    R.Clear();
    L.Clear();
    // The lists keep their records for reuse, so the indexes, which point to the same records,
    // have to be emptied along with them.
    LIndex.Clear();
    RIndex.Clear();
    NextOrder = 0;
    LTopMin = 0;
    RTopMin = 0;
    CurrentID = nullptr;
}

void TIndentManager::Reset(int32_t Lf) {
    LfEdge = Lf;
    CurrentID = nullptr;
}

std::span<TIndentRec* const> TIndentManager::FloatsEndingBelow(const TSideIndex& Index, int32_t Y) {
    // With bottoms 10, 20, 20 and 35, a Y of 20 leaves only the 35: YB is the first free row, so a
    // float ending at Y no longer counts. The span points into Floats and must not be used after
    // an insertion or removal there.
    const auto First = std::upper_bound(Index.Floats.begin(), Index.Floats.end(), Y,
                                        [](int32_t Row, const TIndentRec* Rec) { return Row < Rec->YB; });
    return {First, Index.Floats.end()};
}

void TIndentManager::AddFloat(TSideIndex& Index, TIndentRec* Rec) {
    // Floats come mostly in the order of the page, so this inserts at or
    // near the end.
    const auto At = std::upper_bound(Index.Floats.begin(), Index.Floats.end(), Rec->YB,
                                     [](int32_t Bottom, const TIndentRec* Other) { return Bottom < Other->YB; });
    Index.Floats.insert(At, Rec);
}

void TIndentManager::DropFloat(TSideIndex& Index, const TIndentRec* Rec) {
    // The search goes by the record's bottom, so a float must be dropped before its YB changes.
    // Among equal bottoms the pointer decides.
    const auto SameBottom =
        std::lower_bound(Index.Floats.begin(), Index.Floats.end(), Rec->YB,
                         [](const TIndentRec* Other, int32_t Bottom) { return Other->YB < Bottom; });
    if (const auto At = std::find(SameBottom, Index.Floats.end(), Rec); At != Index.Floats.end())
        Index.Floats.erase(At);
}

TIndentRec& TIndentRecList::Add() {
    // A new record is made only when no kept one is left: the first four come from FFirst, the
    // fifth on from FMore. Neither moves a record once made, which the pointers in the index rely
    // on.
    if (const size_t Made = FRecs.size(); static_cast<size_t>(FCount) == Made)
        FRecs.push_back(Made < FFirst.size() ? &FFirst[Made]
                                             : FMore.emplace_back(std::make_unique<TIndentRec>()).get());
    return *FRecs[static_cast<size_t>(FCount++)];
}

void TIndentRecList::Delete(int32_t I) {
    const auto At = FRecs.begin() + I;
    // Rotating moves the freed record just behind the live ones, where Add takes it next: A B C
    // without A becomes B C A with a count of 2. Later records move down one index.
    std::rotate(At, At + 1, FRecs.begin() + FCount--);
}

TIndentRec* TIndentManager::Append(TIndentRecList& List, TSideIndex& Index, int32_t X, int32_t YT, int32_t YB,
                                   TObject* ID) {
    TIndentRec* Rec = &List.Add();
    Rec->X = X;
    Rec->YT = YT;
    Rec->YB = YB;
    Rec->ID = ID;
    Rec->Order = NextOrder++;
    if (ID)
        Index.Indents.push_back(Rec);
    else
        AddFloat(Index, Rec);
    return Rec;
}

void TIndentManager::Free(TIndentRecList& List, TSideIndex& Index, int32_t I) {
    const TIndentRec* Rec = List.Get(I);
    if (Rec->ID)
        Index.Indents.erase(std::remove(Index.Indents.begin(), Index.Indents.end(), Rec), Index.Indents.end());
    else
        DropFloat(Index, Rec);
    List.Delete(I);
}

TIndentRec* TIndentManager::AddLeft(int32_t YT, int32_t YB, int32_t W) {
    // The new edge builds on the one already at YT: floats 100 and 50 wide side by side give X 100
    // and then 150. LTopMin then keeps later left floats from starting above this one.
    TIndentRec* Rec = Append(L, LIndex, SatAdd(LeftEdgeAt(YT), W), YT, YB, nullptr);
    LTopMin = YT;
    return Rec;
}

TIndentRec* TIndentManager::AddRight(int32_t YT, int32_t YB, int32_t W) {
    TIndentRec* Rec = Append(R, RIndex, SatSub(RightEdgeAt(YT), W), YT, YB, nullptr);
    RTopMin = YT;
    return Rec;
}

int32_t TIndentManager::LeftIndent(int32_t Y) const { return SatAdd(LeftEdgeAt(Y), LfEdge); }

int32_t TIndentManager::RightSide(int32_t Y) const { return SatAdd(RightEdgeAt(Y), LfEdge); }

bool TIndentManager::LevelFrom(int32_t Y) const {
    const auto Level = [&](const TSideIndex& Index) {
        // Even a float that ended above Y makes the answer false. Indents of other blocks are
        // passed over, as in the edge queries.
        return Index.Floats.empty() && std::none_of(Index.Indents.begin(), Index.Indents.end(), [&](const auto* Rec) {
                   return Rec->ID == CurrentID && Rec->YT > Y;
               });
    };
    return Level(LIndex) && Level(RIndex);
}

const TIndentRec* TIndentManager::LastOwn(const TIndentRecList& List, const TSideIndex& Index) const {
    if (CurrentID) {
        const auto Own = std::find_if(Index.Indents.rbegin(), Index.Indents.rend(),
                                      [&](const TIndentRec* Rec) { return Rec->ID == CurrentID; });
        return Own == Index.Indents.rend() ? nullptr : *Own;
    }
    // After the last float come at most the indents of the open blocks.
    for (int32_t I = List.Count() - 1; I >= 0; --I)
        if (!List.Get(I)->ID) return List.Get(I);
    return nullptr;
}

std::optional<int32_t> TIndentManager::InnermostAt(const TSideIndex& Index, bool Left, int32_t Y) const {
    std::optional<int32_t> Edge;
    const auto Take = [&](const TIndentRec* Rec) {
        // A float that ends below Y may also start below it, hence Covers. Of left edges 100 and
        // 150 the 150 wins, of right edges 500 and 450 the 450.
        if (Rec->Covers(Y) && (!Edge || (Left ? Rec->X > *Edge : Rec->X < *Edge))) Edge = Rec->X;
    };
    for (const TIndentRec* Rec : FloatsEndingBelow(Index, Y)) Take(Rec);
    for (const TIndentRec* Rec : Index.Indents)
        if (Rec->ID == CurrentID) Take(Rec);
    return Edge;
}

int32_t TIndentManager::LeftEdgeAt(int32_t Y) const {
    if (const auto Edge = InnermostAt(LIndex, true, Y)) return *Edge;
    const TIndentRec* Own = LastOwn(L, LIndex);
    return Own ? Own->X : 0;
}

int32_t TIndentManager::RightEdgeAt(int32_t Y) const {
    if (const auto Edge = InnermostAt(RIndex, false, Y)) return *Edge;
    const TIndentRec* Own = LastOwn(L, LIndex);
    return Own ? SatAdd(Width, Own->X) : Width;
}

void TIndentManager::FindBottoms(const TIndentRecList& List, const TSideIndex& Index, bool Left, bool PlaceLeft,
                                 int32_t Y, int32_t W, TCandidate& Best, int32_t& MaxBottom,
                                 const TIndentRec*& Own) const {
    Own = LastOwn(List, Index);
    // The bottoms rise through the walk, so the first float that leaves
    // room is the nearest.
    for (const TIndentRec* Float : FloatsEndingBelow(Index, Y)) {
        const TIndentRec& Rec = *Float;
        // Best.Y equal to Y means that no place is found yet, which is unambiguous because these
        // floats all end below Y. Floats set before Own are ignored.
        if ((Own && Rec.Order <= Own->Order) || (Best.Y != Y && Rec.YB >= Best.Y)) continue;
        // Only the float that forms the edge just above its bottom; one
        // hidden behind a wider float frees nothing there.
        const int32_t AboveBottom = SatSub(Rec.YB, 1);
        if ((Left ? LeftEdgeAt(AboveBottom) : RightEdgeAt(AboveBottom)) != Rec.X) continue;
        MaxBottom = std::max(MaxBottom, Rec.YB);
        const int32_t E1 = LeftEdgeAt(Rec.YB);
        // E2 is the furthest right the float can start. With edges 0 and 300 and W 200 it is 100,
        // so the float fits, at 0 as a left float or at 100 as a right one.
        const int32_t E2 = SatSub(RightEdgeAt(Rec.YB), W);
        if (E2 >= E1) Best = {Rec.YB, PlaceLeft ? E1 : E2};
    }
}

int32_t TIndentManager::PlaceBelow(int32_t& Y, int32_t X, int32_t W, bool PlaceLeft) const {
    int32_t MaxBottom = Y;
    TCandidate BestL{Y, X}, BestR{Y, X};
    const TIndentRec* Own = nullptr;  // CurrentID's record on the float's own side
    const TIndentRec* Other = nullptr;
    FindBottoms(L, LIndex, true, PlaceLeft, Y, W, BestL, MaxBottom, PlaceLeft ? Own : Other);
    FindBottoms(R, RIndex, false, PlaceLeft, Y, W, BestR, MaxBottom, PlaceLeft ? Other : Own);
    const bool FoundL = BestL.Y != Y, FoundR = BestR.Y != Y;
    if (!FoundL && !FoundR) {
        // Fits nowhere: below the lowest float met, at the block's own edge.
        Y = MaxBottom;
        X = PlaceLeft ? (Own ? Own->X : 0) : SatSub(Own ? Own->X : Width, W);
    } else {
        // The nearer place wins. At equal heights both candidates were computed from the same
        // edges, so either serves.
        const TCandidate& Chosen = FoundL && (!FoundR || BestL.Y < BestR.Y) ? BestL : BestR;
        Y = Chosen.Y;
        X = Chosen.X;
    }
    return SatAdd(X, LfEdge);
}

int32_t TIndentManager::AlignLeft(int32_t& Y, int32_t W) const {
    // A float may not start above an earlier one of its side. Y is also a result, which the caller
    // passes on to AddLeft as the top.
    Y = std::max(Y, LTopMin);
    const int32_t X = LeftEdgeAt(Y);
    if (SatAdd(X, W) <= RightEdgeAt(Y)) return SatAdd(X, LfEdge);
    return PlaceBelow(Y, X, W, true);
}

int32_t TIndentManager::AlignRight(int32_t& Y, int32_t W) const {
    Y = std::max(Y, RTopMin);
    const int32_t X = SatSub(RightEdgeAt(Y), W);
    if (X >= LeftEdgeAt(Y)) return SatAdd(X, LfEdge);
    return PlaceBelow(Y, X, W, false);
}

namespace {

// The lowest bottom of the floats of one side (the last of them by bottom).
int32_t FloatsBottom(const std::vector<TIndentRec*>& Floats) { return Floats.back()->YB; }

// The nearest bottom of a float below Y; Y when none ends below it.
int32_t NextFloatBottom(std::span<TIndentRec* const> EndingBelow, int32_t Y) {
    return EndingBelow.empty() ? Y : EndingBelow.front()->YB;
}

}  // namespace

void TIndentManager::PushDown(TIndentRecList& List, TSideIndex& Index, int32_t First, int32_t Y, int32_t Height) {
    const int32_t Bottom = SatAdd(Y, Height);
    int32_t Shift = 0;
    for (int32_t I = std::max(First, 0); I < List.Count(); ++I) {
        TIndentRec& Rec = *List.Get(I);
        if (Rec.YT <= Y) continue;
        // A record below the line keeps the shift of the last one moved, so
        // that later floats stay below earlier ones.
        if (Rec.YT < Bottom) Shift = Bottom - Rec.YT;
        if (Shift == 0) continue;
        // The index is sorted by YB, so a float leaves it under its old bottom and returns under
        // the new one.
        if (!Rec.ID) DropFloat(Index, &Rec);
        Rec.YT = SatAdd(Rec.YT, Shift);
        Rec.YB = SatAdd(Rec.YB, Shift);
        if (!Rec.ID) AddFloat(Index, &Rec);
    }
}

void TIndentManager::GetClearY(int32_t& CL, int32_t& CR) const {
    const auto ClearOf = [](const TSideIndex& Index) {
        return Index.Floats.empty() ? 0 : SatAdd(FloatsBottom(Index.Floats), 1);
    };
    CL = ClearOf(LIndex);
    CR = ClearOf(RIndex);
}

int32_t TIndentManager::ImageBottom() const {
    const bool HasLeft = !LIndex.Floats.empty(), HasRight = !RIndex.Floats.empty();
    if (HasLeft && HasRight) return std::max(FloatsBottom(LIndex.Floats), FloatsBottom(RIndex.Floats));
    return HasLeft ? FloatsBottom(LIndex.Floats) : HasRight ? FloatsBottom(RIndex.Floats) : 0;
}

int32_t TIndentManager::GetNextWiderY(int32_t Y) const {
    // Y stands for no float on that side, as a real bottom is larger; with none on either side the
    // answer is Y itself.
    const int32_t YL = NextFloatBottom(FloatsEndingBelow(LIndex, Y), Y);
    const int32_t YR = NextFloatBottom(FloatsEndingBelow(RIndex, Y), Y);
    if (YL == Y) return YR;
    if (YR == Y) return YL;
    return std::min(YL, YR);
}

void TIndentManager::AdjustY(int32_t FirstLeftIndex, int32_t FirstRightIndex, int32_t Y, int32_t Height) {
    PushDown(L, LIndex, FirstLeftIndex, Y, Height);
    PushDown(R, RIndex, FirstRightIndex, Y, Height);
}

int32_t TIndentManager::SetLeftIndent(int32_t XLeft, int32_t Y) {
    // The index answered holds only until an earlier record is freed, which moves this one down.
    Append(L, LIndex, XLeft, Y, IndentBottom, CurrentID);
    return L.Count() - 1;
}

int32_t TIndentManager::SetRightIndent(int32_t XRight, int32_t Y) {
    Append(R, RIndex, XRight, Y, IndentBottom, CurrentID);
    return R.Count() - 1;
}
