// Text measuring of sections and their width range.
#include <algorithm>

#include "html/layout/Document.h"
#include "html/layout/MeasuringCanvas.h"

namespace {

// Fit characters of Str, fewer when the last would be the first half of a
// surrogate pair.
int32_t WholeCharacters(const Char* Str, int32_t Fit) {
    // Str[Fit] is read, so Fit must lie below the length of the text. With a pair at 4 and 5, a
    // Fit of 5 becomes 4; a Fit of 1 may become 0.
    return Fit > 0 && IsHighSurrogate(Str[Fit - 1]) && IsLowSurrogate(Str[Fit]) ? Fit - 1 : Fit;
}

}  // namespace

// Ext covers every character measured, not just those that fit, so it is the width of the result
// only when Count itself is returned. A MaxExtent of 0 or less fits nothing.
int32_t FitTextExtent(ThtMeasuringCanvas* Canvas, const Char* Str, int32_t Count, int32_t MaxExtent, TSize& Ext) {
    Ext = {0, 0};
    if (MaxExtent <= 0 || Count == 0) return 0;
    int32_t Fit = 0;
    // No more characters than pixels can fit: measure those first.
    if (MaxExtent < Count && Canvas->TextExtentEx(Str, MaxExtent, MaxExtent, Fit, Ext) && Fit < MaxExtent)
        return WholeCharacters(Str, Fit);
    Fit = 0;
    if (!Canvas->TextExtentEx(Str, Count, MaxExtent, Fit, Ext)) Fit = 0;
    return Fit < Count ? WholeCharacters(Str, Fit) : Fit;
}

// A hyphen before a digit does not break, so "-5" stays whole, while one at the end of the section
// does. Characters above 0x2FFF count as breaks too, unless PairAt holds for them.
bool TSection::IsBreakChar(int32_t I) const {
    const Char C = BuffS[static_cast<size_t>(I)];
    if (PairAt(I)) return false;
    switch (C) {
    case L' ':
    case FormControlChar:
    case ObjectChar:
    case LineBreakChar:
    case L'?':
        return true;
    case L'-':
        return !(I + 1 < Len && IsDigit(BuffS[static_cast<size_t>(I + 1)]));
    default:
        return C > 0x2FFF;
    }
}

TFloatingObj* TSection::ObjectAt(int32_t I, int32_t& Ahead) const {
    TFloatingObj *Image, *Control;
    const int32_t J1 = Images.GetObjectAt(I, Image);
    const int32_t J2 = FormControls.GetObjectAt(I, Control);
    Ahead = std::min(J1, J2);
    if (J1 == 0) return Image;
    return J2 == 0 ? Control : nullptr;
}

void TSection::SelectRunFont(ThtMeasuringCanvas* Canvas, TFontObj* Run) const { Canvas->SelectFont(Run->TheFont); }

// Walks N characters from Start: in-flow objects go to OnObject, pieces of
// text in one run to OnText with their extent.
template <class TOnText, class TOnObject>
void TSection::WalkText(ThtMeasuringCanvas* Canvas, int32_t Start, int32_t N, TOnText OnText,
                        TOnObject OnObject) const {
    int32_t I = Start;
    while (N > 0) {
        int32_t Ahead;
        if (TFloatingObj* Obj = ObjectAt(I, Ahead)) {
            if (!IsFloat(*Obj) && !IsPlacedApart(*Obj)) OnObject(*Obj);
            ++I;
            --N;
            continue;
        }
        TFontObj* Run;
        // The piece ends at the first of a font change, the end of the range or an object: 10
        // characters left in the run, N of 6 and an object 4 ahead give 4.
        const int32_t K = std::min({Fonts.GetFontObjAt(I, Len, Run), N, Ahead});
        // Without a run or progress the loop would never end; the rest stays unmeasured.
        if (K <= 0 || !Run) break;
        SelectRunFont(Canvas, Run);
        OnText(*Run, Canvas->TextExtent(Buff() + I, K));
        I += K;
        N -= K;
    }
}

TSize TSection::FindTextSize(ThtMeasuringCanvas* Canvas, int32_t Start, int32_t N, bool RemoveSpaces) const {
    if (RemoveSpaces)
        while (N > 0 && (BuffS[static_cast<size_t>(Start + N - 1)] == L' ' ||
                         BuffS[static_cast<size_t>(Start + N - 1)] == LineBreakChar))
            --N;
    TSize Result{0, 0};
    WalkText(
        Canvas, Start, N,
        [&](const TFontObj& Run, const TSize& S) {
            Result.cx += S.cx + Run.Overhang;
            Result.cy = std::max<int32_t>(Result.cy, S.cy);
        },
        [&](const TFloatingObj& Obj) {
            Result.cx += Obj.TotalWidth();
            Result.cy = std::max<int32_t>(Result.cy, Obj.TotalHeight());
        });
    return Result;
}

// Overhang is taken off here but added in FindTextSize: a piece 50 wide with an Overhang of 2
// counts 48 here and 52 there.
int32_t TSection::FindTextWidthA(ThtMeasuringCanvas* Canvas, int32_t Start, int32_t N) const {
    int32_t Width = 0;
    WalkText(
        Canvas, Start, N, [&](const TFontObj& Run, const TSize& S) { Width += S.cx - Run.Overhang; },
        [&](const TFloatingObj& Obj) { Width += Obj.TotalWidth(); });
    return Width;
}

// Measured anew at every call: an answer kept from an earlier layout could
// count past the line it is asked about now.
int32_t TSection::FindCountThatFits(ThtMeasuringCanvas* Canvas, int32_t Width, int32_t Start, int32_t Max) const {
    int32_t Count = 0, XX = 0, I = Start;
    while (I < Len) {
        int32_t Ahead, Cnt, N;
        TSize Ext{0, 0};
        TFloatingObj* Obj = ObjectAt(I, Ahead);
        if (Obj) {
            Cnt = N = 1;
            if (!IsFloat(*Obj) && !IsPlacedApart(*Obj)) {
                XX += Obj->TotalWidth();
                if (Width < XX) break;
            }
        } else {
            TFontObj* Run;
            N = std::min(Fonts.GetFontObjAt(I, Len, Run), Ahead);
            if (!Run) break;
            SelectRunFont(Canvas, Run);
            // The width left can be 0 or less, in which case FitTextExtent answers 0 and the loop
            // ends below. With Width 100 and 60 used, the run gets 40.
            Cnt = FitTextExtent(Canvas, Buff() + I, N, Width - XX, Ext);
        }
        if (Count + Cnt >= Max) return Max;
        Count += Cnt;
        if (!Obj) {
            // A partly fitting piece ends the line before Ext, which spans more than the fitting
            // characters, can be added to XX.
            if (Cnt < N || Cnt == 0) break;
            XX += Ext.cx;
        }
        I += Cnt;
    }
    return Count;
}

// ---- The width range ----------------------------------------------------------------

int32_t TSection::MeasureWord(ThtMeasuringCanvas* Canvas, int32_t Start, int32_t N, bool RemoveSpaces) const {
    int32_t W = FindTextSize(Canvas, Start, N, RemoveSpaces).cx;
    // The first word carries the indent of the first line: with FLPercent 10, a width of 90
    // becomes 100, so that 10 percent of it is left for the indent.
    if (Start == 0) W = FLPercent != 0 ? W * 100 / (100 - FLPercent) : W + FirstLineIndent;
    if (N > 0 && Brk[static_cast<size_t>(Start + N - 1)] == twSoft) W += Canvas->TextWidth(L"-");
    return W;
}

void TSection::SizeObjects(ThtMeasuringCanvas* Canvas, bool FormControlsToo, int32_t AvailableWidth,
                           int32_t AvailableHeight, int32_t& Min, int32_t& Max) {
    const auto Size = [&](TFloatingObj& Obj) {
        Obj.DrawLogicInline(Canvas, Fonts.GetFontObjAt(Obj.StartCurs), AvailableWidth, AvailableHeight);
        // A width in percent follows the space available, so it sets no bound on it.
        if (Obj.PercentWidth) return;
        ThtTextWrap& Break = Brk[static_cast<size_t>(std::clamp(Obj.StartCurs, 0, Len))];
        if (IsPlacedApart(Obj)) {
            Break = twYes;
        } else if (IsFloat(Obj)) {
            Max += Obj.TotalWidth();
            Break = twYes;
            Min = std::max(Min, Obj.TotalWidth());
        } else {
            // Max is left alone, as FindTextSize counts an inline object with the text around it.
            Min = std::max(Min, Obj.ClientWidth());
        }
    };
    for (int32_t I = 0; I < Images.Count(); ++I) Size(*Images[I]);
    for (int32_t I = 0; FormControlsToo && I < FormControls.Count(); ++I) Size(*FormControls[I]);
}

void TSection::MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                           int32_t AvailableHeight) {
    Min = 0;
    Max = 0;
    if (Len == 0) return;
    if (!BreakWord && (WhiteSpaceStyle == wsNoWrap || WhiteSpaceStyle == wsPre)) {
        if (StoredMax.cx == 0) StoredMax = FindTextSize(Canvas, 0, Len - 1, false);
        Max = StoredMax.cx;
        Min = std::min(Max, 100000);
        return;
    }
    // With images the stored range is not used, since SizeObjects has to size them against the
    // space of this call.
    if (StoredMin.cx > 0 && Images.Count() == 0) {
        Min = StoredMin.cx;
        Max = StoredMax.cx;
        return;
    }
    // Runs before the words are looked for, because it marks breaks in Brk that the search reads,
    // and puts the floats' widths into Max.
    SizeObjects(Canvas, true, AvailableWidth, AvailableHeight, Min, Max);

    // The widest line: each piece up to a BR, and the last one added.
    int32_t PieceStart = 0;
    for (int32_t I = 0; I < Len; ++I)
        if (BuffS[static_cast<size_t>(I)] == LineBreakChar) {
            Max = std::max(Max, MeasureWord(Canvas, PieceStart, I - PieceStart, false));
            PieceStart = I + 1;
        }
    // A float 50 wide and lines of 80 and 30 give max(50, 80) + 30 = 110.
    Max += MeasureWord(Canvas, PieceStart, Len - PieceStart, true);

    if (BreakWord) {
        for (int32_t I = 0; I < Len; ++I) Min = std::max(Min, MeasureWord(Canvas, I, 1, true));
    } else {
        const auto Skipped = [&](int32_t I) {
            const Char C = BuffS[static_cast<size_t>(I)];
            return C == L' ' || C == FormControlChar || C == ObjectChar || C == LineBreakChar;
        };
        int32_t P = 0;
        while (P < Len && BuffS[static_cast<size_t>(P)] == L' ') ++P;
        while (P < Len) {
            int32_t N = 1;
            // A break character marked twYes is a word by itself; otherwise Q runs to the last
            // character before the next break.
            if (!IsBreakChar(P) || Brk[static_cast<size_t>(P)] != twYes) {
                int32_t Q = P;
                while (true) {
                    const ThtTextWrap B = Brk[static_cast<size_t>(Q)];
                    if (B == twSoft || B == twOptional || Q + 1 >= Len ||
                        (IsBreakChar(Q + 1) && Brk[static_cast<size_t>(Q + 1)] == twYes && !PairAt(Q)))
                        break;
                    ++Q;
                }
                N = Q - P + 1;
                // A hyphen or question mark stays with the word before it.
                if (Q + 1 < Len) {
                    // With a break at the hyphen of "well-known", Q stops at the second l and N
                    // goes from 4 to 5, so "well-" is measured as one word and the next starts at
                    // k.
                    const Char Next = BuffS[static_cast<size_t>(Q + 1)];
                    if ((Next == L'-' && IsBreakChar(Q + 1)) || Next == L'?') ++N;
                }
            }
            Min = std::max(Min, MeasureWord(Canvas, P, N, true));
            P += N;
            while (P < Len && Skipped(P)) ++P;
        }
    }
    StoredMin = {Min, 0};
    StoredMax = {Max, 0};
}
