// The answers of a section of text to questions of position: the character
// under a point and its caret, the point of a position, what link lies
// under the mouse, the mapping between positions and source indices, text
// search and the copying of the selection. They read what layout and the
// last draw left in the lines.
#include <algorithm>
#include <string_view>

#include "frame/SysUtils.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/layout/Objects.h"

namespace {

// Measurements of a fully justified line spread its extra pixels over its
// spaces, as its drawing does; the canvas is reset when they are done.
class TJustifiedMeasure {
public:
    TJustifiedMeasure(ThtMeasuringCanvas* Canvas, const ThtLineRec& LR, bool Justified)
        : FCanvas(Justified && Canvas ? Canvas : nullptr) {
        if (FCanvas) FCanvas->SetTextJustification(LR.Extra, LR.Spaces);
    }
    ~TJustifiedMeasure() {
        if (FCanvas) FCanvas->SetTextJustification(0, 0);
    }
    TJustifiedMeasure(const TJustifiedMeasure&) = delete;
    TJustifiedMeasure& operator=(const TJustifiedMeasure&) = delete;

private:
    ThtMeasuringCanvas* FCanvas;
};

int32_t LineSpan(const ThtLineRec& LR) { return LR.SpaceBefore + LR.LineHt + LR.SpaceAfter; }

}  // namespace

int32_t TSection::FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR,
                             int32_t& CaretHt, bool& Intext) const {
    Intext = false;
    if (Y <= ContentTop) return -1;
    int32_t Top = ContentTop, Before = 0;
    const ThtLineRec* Line = nullptr;
    for (int32_t I = 0; I < Lines.Count() && !Line; ++I) {
        const ThtLineRec& LR = *Lines[I];
        if (SatAdd(Top, LineSpan(LR)) > Y) {
            Line = &LR;
        } else {
            Before += LR.Ln;
            Top = SatAdd(Top, LineSpan(LR));
        }
    }
    if (!Line) return -1;
    const ThtLineRec& LR = *Line;
    if (X > SatAdd(LR.DrawXX, LR.DrawWidth) || X < SatSub(LR.DrawXX, 10)) return -1;
    Intext = true;
    CaretHt = LR.LineHt;
    YR = SatAdd(Top, LR.SpaceBefore);
    if (X < LR.DrawXX) {
        // Within the few pixels left of the line: its first position.
        Intext = false;
        XR = LR.DrawXX;
        return StartCurs + Before;
    }
    TJustifiedMeasure Justified(Canvas, LR, Justify == FullJustify && LR.Spaces > 0);
    int32_t K = FindCountThatFits(Canvas, X - LR.DrawXX, LR.Start, LR.Ln);
    const int32_t W = FindTextSize(Canvas, LR.Start, K, false).cx;
    XR = LR.DrawXX + W;
    if (K < LR.Ln) {
        // The right half of a character (both units of a surrogate pair)
        // puts the caret after it.
        const int32_t Units = PairAt(LR.Start + K) ? 2 : 1;
        const int32_t C = FindTextWidthA(Canvas, LR.Start + K, Units);
        if (W + C / 2 < X - LR.DrawXX) {
            XR += C;
            K += Units;
        }
    } else {
        Intext = false;
    }
    return StartCurs + Before + K;
}

bool TSection::CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const {
    if (Len == 0 || Cursor > SatAdd(StartCurs, Len)) return false;
    int32_t YY = ContentTop, C = Cursor - StartCurs;
    for (int32_t I = 0; I < Lines.Count(); ++I) {
        const ThtLineRec& LR = *Lines[I];
        if (C < LR.Ln) {
            Y = YY;
            X = LR.DrawXX;
            if (Canvas) {
                TJustifiedMeasure Justified(Canvas, LR, LR.Spaces > 0);
                X += FindTextSize(Canvas, LR.Start, C, false).cx;
            }
            return true;
        }
        YY = SatAdd(YY, LineSpan(LR));
        C -= LR.Ln;
    }
    return false;
}

bool TSection::GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const {
    if (Len == 0 || Pos < StartCurs || Pos >= SatAdd(StartCurs, Len)) return false;
    Ch = BuffS[static_cast<size_t>(Pos - StartCurs)];
    Obj = const_cast<TSection*>(this);
    return true;
}

ThtguResultType TSection::GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                                 TIDObject*& FormControl, String& ATitle) const {
    ThtguResultType Result;
    ATitle.clear();
    UrlTarg = nullptr;
    FormControl = nullptr;
    int32_t IX, IY, Posn;
    bool AMap = false, UMap = false;
    TMapItem* MapItem = nullptr;
    TImageObj* Image = nullptr;
    if (Images.Count() > 0 && Images.PtInImage(X, Y, IX, IY, Posn, AMap, UMap, MapItem, Image)) {
        ATitle = Image->Title.empty() ? Image->Alt() : Image->Title;
        if (!ATitle.empty()) Result.Include(guTitle);
        if (FDocument) FDocument->ActiveImage = Image;
        // An image input notes where in its picture the mouse is.
        if (TImageFormControlObj* Input = Image->MyFormControl) {
            FormControl = Input;
            Result.Include(guControl);
            Input->XTmp = IX;
            Input->YTmp = IY;
            return Result;
        }
        // A picture with a client-side map answers through its areas.
        if (UMap) {
#ifdef _WIN32
            String AreaTitle;
            if (MapItem && MapItem->GetURL(IX, IY, UrlTarg, AreaTitle)) {
                Result.Include(guUrl);
                if (!AreaTitle.empty()) {
                    ATitle = AreaTitle;
                    Result.Include(guTitle);
                }
            }
#endif
            return Result;
        }
        TFontObj* Run = Fonts.GetFontObjAt(Posn);
        if (Run && !Run->URL().empty()) {
            Result.Include(guUrl);
            UrlTarg = new TUrlTarget;
            UrlTarg->Assign(Run->UrlTarget());
            if (FDocument) FDocument->ActiveLink = Run;
            if (AMap) UrlTarg->URL += L"?" + IntToStr(IX) + L"," + IntToStr(IY);
        }
        return Result;
    }
    const ThtLineRec* Line = nullptr;
    for (int32_t I = 0; I < Lines.Count() && !Line; ++I) {
        const ThtLineRec& LR = *Lines[I];
        if (LR.Drawn && LR.DrawY < Y && Y <= SatAdd(LR.DrawY, LR.LineHt)) Line = &LR;
    }
    if (!Line || X < Line->DrawXX) return Result;
    int32_t K;
    {
        TJustifiedMeasure Justified(Canvas, *Line, Line->Spaces > 0);
        K = FindCountThatFits(Canvas, X - Line->DrawXX, Line->Start, Line->Ln);
    }
    if (K >= Line->Ln) return Result;
    const int32_t At = Line->Start + K;
    if (BuffS[static_cast<size_t>(At)] == ObjectChar) return Result;
    TFontObj* Run = Fonts.GetFontObjAt(At);
    if (!Run) return Result;
    if (!Run->URL().empty()) {
        Result.Include(guUrl);
        UrlTarg = new TUrlTarget;
        UrlTarg->Assign(Run->UrlTarget());
        if (FDocument) FDocument->ActiveLink = Run;
    }
    if (!Run->Title.empty()) {
        ATitle = Run->Title;
        Result.Include(guTitle);
    }
    return Result;
}

bool TSection::PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) {
    return Images.PtInObject(X, Y, Obj, IX, IY) || TSectionBase::PtInObject(X, Y, Obj, IX, IY);
}

// ---- Source mapping: from buffer index Pos of a run on, each character's source
// index is the run's Index plus its distance from Pos, up to the next run.

int32_t TSection::FindSourcePos(int32_t DocPos) const {
    if (Len == 0 || DocPos >= SatAdd(StartCurs, Len)) return -1;
    const int32_t D = DocPos - StartCurs;
    for (auto Run = SIndexList.rbegin(); Run != SIndexList.rend(); ++Run)
        if (Run->Pos <= D) return D - Run->Pos + Run->Index;
    return -1;
}

int32_t TSection::FindDocPos(int32_t SourcePos, bool Prev) const {
    if (Len == 0 || SIndexList.empty()) return -1;
    const ThtIndexObj& First = SIndexList.front();
    const ThtIndexObj& Last = SIndexList.back();
    const int64_t End = int64_t{Last.Index} + Len - Last.Pos - 1;
    if (!Prev) {
        if (SourcePos > End) return -1;
        if (SourcePos <= First.Index) return StartCurs;
    } else {
        if (SourcePos < First.Index) return -1;
        if (SourcePos > End) return SatAdd(StartCurs, Len - 1);
    }
    for (size_t I = 0; I + 1 < SIndexList.size(); ++I) {
        const ThtIndexObj& A = SIndexList[I];
        const ThtIndexObj& B = SIndexList[I + 1];
        if (A.Index <= SourcePos && SourcePos < B.Index) {
            const int64_t P = int64_t{A.Pos} + SourcePos - A.Index;
            // A source index in text that was removed: the next kept
            // character, or with Prev the one before the gap.
            if (P < B.Pos) return StartCurs + static_cast<int32_t>(P);
            return StartCurs + B.Pos - (Prev ? 1 : 0);
        }
    }
    return StartCurs + Last.Pos + (SourcePos - Last.Index);
}

int32_t TSection::FindString(int32_t From, const String& ToFind, bool MatchCase) const {
    if (Len == 0 || From >= SatAdd(StartCurs, Len) || ToFind.empty()) return -1;
    const size_t Start = From < StartCurs ? 0 : static_cast<size_t>(From - StartCurs);
    // A search that matches case reads the text in place.
    const size_t Found = MatchCase ? BuffS.find(ToFind, Start) : AnsiLowerCase(BuffS).find(ToFind, Start);
    return Found == String::npos ? -1 : StartCurs + static_cast<int32_t>(Found);
}

int32_t TSection::FindStringR(int32_t From, const String& ToFind, bool MatchCase) const {
    if (Len <= 0 || From < StartCurs) return -1;
    const int64_t L = static_cast<uint16_t>(ToFind.size());
    if (L == 0 || L > Len || L > int64_t{From} - StartCurs + 1) return -1;
    std::wstring_view S(BuffS);
    if (From < SatAdd(StartCurs, Len)) S = S.substr(0, static_cast<size_t>(From - StartCurs));
    const String Lowered = MatchCase ? String() : AnsiLowerCase(String(S));
    if (!MatchCase) S = Lowered;
    const Char LastChar = ToFind[static_cast<size_t>(L - 1)];
    size_t End = S.size();
    while (End > 0) {
        const size_t P = S.rfind(LastChar, End - 1);
        if (P == String::npos || static_cast<int64_t>(P) + 1 < L) return -1;
        const size_t Begin = P + 1 - static_cast<size_t>(L);
        if (S.compare(Begin, static_cast<size_t>(L), ToFind, 0, static_cast<size_t>(L)) == 0)
            return StartCurs + static_cast<int32_t>(Begin);
        End = P;
    }
    return -1;
}

void TSection::CopySelectedText() {
    if (!FDocument || !FDocument->CB) return;
    TSelTextCount& CB = *FDocument->CB;
    const int64_t B = int64_t{FDocument->SelB} - StartCurs, E = int64_t{FDocument->SelE} - StartCurs;
    bool Copied = false;
    for (int32_t I = 0; I < Lines.Count(); ++I) {
        const ThtLineRec& LR = *Lines[I];
        const int64_t A = LR.Start, N = LR.Ln;
        if (A >= E || A + N < B) continue;
        const int64_t From = std::max<int64_t>(B - A, 0);
        int64_t To = std::min(E - A, N);
        // The section's trailing space is not copied.
        if (I == Lines.Count() - 1 && To == N) --To;
        if (To <= From) continue;
        CB.AddText(Buff() + A + From, static_cast<int32_t>(To - From));
        Copied = true;
    }
    if (Copied && E > Len) CB.AddText(L"\r\n", 2);
}
