#include "html/layout/IndentManager.h"

#include <algorithm>

#include "html/layout/Lengths.h"

void TIndentManager::Init(int32_t Lf, int32_t Wd) {
    LfEdge = Lf;
    Width = Wd;
    R.Clear();
    L.Clear();
    LTopMin = 0;
    RTopMin = 0;
    CurrentID = nullptr;
}

void TIndentManager::Reset(int32_t Lf) {
    LfEdge = Lf;
    CurrentID = nullptr;
}

TIndentRec* TIndentManager::Append(TIndentRecList& List, int32_t X, int32_t YT, int32_t YB, TObject* ID) {
    auto Rec = std::make_unique<TIndentRec>();
    Rec->X = X;
    Rec->YT = YT;
    Rec->YB = YB;
    Rec->ID = ID;
    return List.Get(List.Add(std::move(Rec)));
}

TIndentRec* TIndentManager::AddLeft(int32_t YT, int32_t YB, int32_t W) {
    TIndentRec* Rec = Append(L, SatAdd(LeftEdgeAt(YT), W), YT, YB, nullptr);
    LTopMin = YT;
    return Rec;
}

TIndentRec* TIndentManager::AddRight(int32_t YT, int32_t YB, int32_t W) {
    TIndentRec* Rec = Append(R, SatSub(RightEdgeAt(YT), W), YT, YB, nullptr);
    RTopMin = YT;
    return Rec;
}

int32_t TIndentManager::LeftIndent(int32_t Y) const { return SatAdd(LeftEdgeAt(Y), LfEdge); }

int32_t TIndentManager::RightSide(int32_t Y) const { return SatAdd(RightEdgeAt(Y), LfEdge); }

bool TIndentManager::LevelFrom(int32_t Y) const {
    const auto Level = [&](const TIndentRecList& List) {
        for (int32_t I = 0; I < List.Count(); ++I) {
            const TIndentRec& Rec = *List.Get(I);
            if (!Rec.ID || (Rec.ID == CurrentID && Rec.YT > Y)) return false;
        }
        return true;
    };
    return Level(L) && Level(R);
}

int32_t TIndentManager::LeftEdgeAt(int32_t Y) const {
    bool Taken = false, Remembered = false;
    int32_t Largest = 0, Own = 0;
    for (int32_t I = 0; I < L.Count(); ++I) {
        const TIndentRec& Rec = *L.Get(I);
        if (Applies(Rec) && Rec.Covers(Y) && (!Taken || Rec.X > Largest)) {
            Largest = Rec.X;
            Taken = true;
        }
        if (Rec.ID == CurrentID) {
            Own = Rec.X;
            Remembered = true;
        }
    }
    if (Taken) return Largest;
    return Remembered ? Own : 0;
}

int32_t TIndentManager::RightEdgeAt(int32_t Y) const {
    bool Taken = false;
    int32_t Smallest = 0;
    for (int32_t I = 0; I < R.Count(); ++I) {
        const TIndentRec& Rec = *R.Get(I);
        if (Applies(Rec) && Rec.Covers(Y) && (!Taken || Rec.X < Smallest)) {
            Smallest = Rec.X;
            Taken = true;
        }
    }
    if (Taken) return Smallest;
    for (int32_t I = L.Count() - 1; I >= 0; --I)
        if (L.Get(I)->ID == CurrentID) return SatAdd(Width, L.Get(I)->X);
    return Width;
}

void TIndentManager::FindBottoms(const TIndentRecList& List, bool Left, bool PlaceLeft, int32_t Y, int32_t W,
                                 TCandidate& Best, int32_t& MaxBottom, const TIndentRec*& Own) const {
    for (int32_t I = List.Count() - 1; I >= 0; --I) {
        const TIndentRec& Rec = *List.Get(I);
        if (Rec.ID == CurrentID) {
            Own = &Rec;
            return;
        }
        if (Rec.ID || Rec.YB <= Y || (Best.Y != Y && Rec.YB >= Best.Y)) continue;
        // Only the float that forms the edge just above its bottom; one
        // hidden behind a wider float frees nothing there.
        const int32_t AboveBottom = SatSub(Rec.YB, 1);
        if ((Left ? LeftEdgeAt(AboveBottom) : RightEdgeAt(AboveBottom)) != Rec.X) continue;
        MaxBottom = std::max(MaxBottom, Rec.YB);
        const int32_t E1 = LeftEdgeAt(Rec.YB);
        const int32_t E2 = SatSub(RightEdgeAt(Rec.YB), W);
        if (E2 >= E1) Best = {Rec.YB, PlaceLeft ? E1 : E2};
    }
}

int32_t TIndentManager::PlaceBelow(int32_t& Y, int32_t X, int32_t W, bool PlaceLeft) const {
    int32_t MaxBottom = Y;
    TCandidate BestL{Y, X}, BestR{Y, X};
    const TIndentRec* Own = nullptr;  // CurrentID's record on the float's own side
    const TIndentRec* Other = nullptr;
    FindBottoms(L, true, PlaceLeft, Y, W, BestL, MaxBottom, PlaceLeft ? Own : Other);
    FindBottoms(R, false, PlaceLeft, Y, W, BestR, MaxBottom, PlaceLeft ? Other : Own);
    const bool FoundL = BestL.Y != Y, FoundR = BestR.Y != Y;
    if (!FoundL && !FoundR) {
        // Fits nowhere: below the lowest float met, at the block's own edge.
        Y = MaxBottom;
        X = PlaceLeft ? (Own ? Own->X : 0) : SatSub(Own ? Own->X : Width, W);
    } else {
        const TCandidate& Chosen = FoundL && (!FoundR || BestL.Y < BestR.Y) ? BestL : BestR;
        Y = Chosen.Y;
        X = Chosen.X;
    }
    return SatAdd(X, LfEdge);
}

int32_t TIndentManager::AlignLeft(int32_t& Y, int32_t W) const {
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

// The lowest bottom of the floats of List; false, Bottom untouched, for none.
bool FloatsBottom(const TIndentRecList& List, int32_t& Bottom) {
    bool Found = false;
    for (int32_t I = 0; I < List.Count(); ++I) {
        const TIndentRec& Rec = *List.Get(I);
        if (Rec.ID || (Found && Rec.YB <= Bottom)) continue;
        Bottom = Rec.YB;
        Found = true;
    }
    return Found;
}

// The nearest bottom of a float of List below Y; Y when none ends below it.
int32_t NextFloatBottom(const TIndentRecList& List, int32_t Y) {
    int32_t Next = Y;
    for (int32_t I = 0; I < List.Count(); ++I) {
        const TIndentRec& Rec = *List.Get(I);
        if (!Rec.ID && Rec.YB > Y && (Next == Y || Rec.YB < Next)) Next = Rec.YB;
    }
    return Next;
}

void PushDown(TIndentRecList& List, int32_t First, int32_t Y, int32_t Height) {
    const int32_t Bottom = SatAdd(Y, Height);
    int32_t Shift = 0;
    for (int32_t I = std::max(First, 0); I < List.Count(); ++I) {
        TIndentRec& Rec = *List.Get(I);
        if (Rec.YT <= Y) continue;
        // A record below the line keeps the shift of the last one moved, so
        // that later floats stay below earlier ones.
        if (Rec.YT < Bottom) Shift = Bottom - Rec.YT;
        Rec.YT = SatAdd(Rec.YT, Shift);
        Rec.YB = SatAdd(Rec.YB, Shift);
    }
}

}  // namespace

void TIndentManager::GetClearY(int32_t& CL, int32_t& CR) const {
    const auto ClearOf = [](const TIndentRecList& List) {
        int32_t Bottom = 0;
        return FloatsBottom(List, Bottom) ? SatAdd(Bottom, 1) : 0;
    };
    CL = ClearOf(L);
    CR = ClearOf(R);
}

int32_t TIndentManager::ImageBottom() const {
    int32_t Left = 0, Right = 0;
    const bool HasLeft = FloatsBottom(L, Left), HasRight = FloatsBottom(R, Right);
    if (HasLeft && HasRight) return std::max(Left, Right);
    return HasLeft ? Left : HasRight ? Right : 0;
}

int32_t TIndentManager::GetNextWiderY(int32_t Y) const {
    const int32_t YL = NextFloatBottom(L, Y), YR = NextFloatBottom(R, Y);
    if (YL == Y) return YR;
    if (YR == Y) return YL;
    return std::min(YL, YR);
}

void TIndentManager::AdjustY(int32_t FirstLeftIndex, int32_t FirstRightIndex, int32_t Y, int32_t Height) {
    PushDown(L, FirstLeftIndex, Y, Height);
    PushDown(R, FirstRightIndex, Y, Height);
}

int32_t TIndentManager::SetLeftIndent(int32_t XLeft, int32_t Y) {
    Append(L, XLeft, Y, IndentBottom, CurrentID);
    return L.Count() - 1;
}

int32_t TIndentManager::SetRightIndent(int32_t XRight, int32_t Y) {
    Append(R, XRight, Y, IndentBottom, CurrentID);
    return R.Count() - 1;
}
