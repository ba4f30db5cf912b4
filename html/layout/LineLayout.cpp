// Line breaking of sections: lines beside the floats of the cell, the
// floats met on the way placed, each line's height, baseline and place.
#include <algorithm>
#include <memory>
#include <optional>

#include "html/layout/Document.h"
#include "html/layout/Lengths.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/layout/Tables.h"

int32_t FitTextExtent(ThtMeasuringCanvas* Canvas, const Char* Str, int32_t Count, int32_t MaxExtent, TSize& Ext);

// The state of one layout pass, handed from BreakLines to DoDrawLogic, FitLine, PlaceLineObject
// and DoLineLogic. PStart and Y say where the next line begins in the text and on the page. IMgr,
// MaxWidth and Curs refer to the caller's variables, so writing them here is how those results get
// out.
struct TSection::TLayoutPass {
    ThtMeasuringCanvas* Canvas;
    int32_t X, Y;
    int32_t AWidth, AHeight, BlHt;
    TIndentManager& IMgr;
    int32_t& MaxWidth;
    int32_t& Curs;
    bool HideOverflow;
    int32_t PStart = 0;     // the first character of the line being made
    int32_t FloatY = 0;     // the top of the next float
    int32_t LastFloat = -1; // the last float placed
    int32_t ObjHt = 0;      // the tallest object met on the line
    int32_t NextBR = -1;    // the first line break at or after the line's start, Len when none; -1 until sought
};

bool TSection::HidesOverflow() const {
    if (const auto* Cell = dynamic_cast<const TCellObjCell*>(OwnerCell())) return Cell->Owner()->FHideOverflow;
    return OwnerBlock() && OwnerBlock()->HideOverflow;
}

int32_t TSection::DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t, int32_t, int32_t AWidth,
                             int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                             int32_t& Curs) {
    // Text without objects beside no floats breaks alike at any height: a
    // table lays each cell out once to measure its row and again to place
    // it, and the second time the lines only move.
    std::optional<TLinesKey> Key;
    if (FDocument && Images.Count() == 0 && FormControls.Count() == 0 && IMgr.LevelFrom(Y))
        Key = TLinesKey{FDocument->CycleNumber, Canvas, X, AWidth, IMgr.LeftIndent(Y), IMgr.RightSide(Y)};
    // The test of Key comes first because two empty keys compare equal, and sections with objects
    // or beside floats must break anew.
    if (Key && Key == FLinesKey) {
        MoveLines(Y, Curs);
        MaxWidth = FLinesMaxWidth;
        return SectionHeight;
    }
    const int32_t Result = BreakLines(Canvas, X, Y, AWidth, AHeight, BlHt, IMgr, MaxWidth, Curs);
    FLinesKey = Key;
    FLinesMaxWidth = MaxWidth;
    return Result;
}

void TSection::MoveLines(int32_t Y, int32_t& Curs) {
    // The distance is taken before YDraw is overwritten: from 100 to a new Y of 250 everything
    // moves by 150. Left and right stay, as X and the edges are part of the key.
    const int32_t By = SatSub(Y, YDraw);
    YDraw = DrawTop = ContentTop = Y;
    ContentBot = SatAdd(ContentBot, By);
    DrawBot = SatAdd(DrawBot, By);
    DrawRect.top = SatAdd(DrawRect.top, By);
    DrawRect.bottom = SatAdd(DrawRect.bottom, By);
    StartCurs = Curs;
    Curs = SatAdd(StartCurs, Len);
    // The link runs learn their lines' new heights, as breaking told them.
    int32_t LineY = Y;
    for (int32_t I = 0; I < Lines.Count(); ++I) {
        const ThtLineRec& LR = *Lines[I];
        if (LR.Ln > 0) SetRunsY(LR.Start, LR.Start + LR.Ln, LineY);
        LineY = SatAdd(LineY, LR.LineHt + LR.SpaceBefore + LR.SpaceAfter);
    }
    if (FDocument->FirstLineHtPtr && Lines.Count() && *FDocument->FirstLineHtPtr == 0) {
        // The baseline of the first line, filled in only while it is still 0: a top of 100, height
        // 16, descent 4 and 2 of space before give 114.
        const ThtLineRec& First = *Lines[0];
        *FDocument->FirstLineHtPtr = YDraw + First.LineHt - First.Descent + First.SpaceBefore;
    }
}

void TSection::SetRunsY(int32_t Start, int32_t End, int32_t Y) {
    // The run holding Start may begin before it, so it is included whatever its Pos; the ones
    // after it count while they begin before End. A run over two lines ends up with the later
    // line's Y.
    const int32_t First = std::max(Fonts.RunIndexAt(Start), 0);
    for (int32_t I = First; I < Fonts.Count() && (I == First || Fonts.GetFont(I)->Pos < End); ++I)
        Fonts.GetFont(I)->SetYValue(Y);
}

int32_t TSection::BreakLines(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t AWidth, int32_t AHeight,
                             int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) {
    YDraw = DrawTop = ContentTop = Y;
    StartCurs = Curs;
    Lines.Clear();
    TextWidth = 0;
    TLayoutPass Pass{Canvas, X,    Y,          AWidth, AHeight, BlHt,
                     IMgr,   MaxWidth, Curs, HidesOverflow()};
    const bool Unwrapped = WhiteSpaceStyle == wsNoWrap || WhiteSpaceStyle == wsPre;
    // An empty line of preformatted text is as high as its font.
    const bool KeptLine = WhiteSpaceStyle == wsPre || WhiteSpaceStyle == wsPreWrap || WhiteSpaceStyle == wsPreLine;
    if ((!Unwrapped || BreakWord) && !(KeptLine && Len == 0)) return DoDrawLogic(Pass);
    if (Len == 0) {
        const int32_t H = Fonts.GetFont(0)->FontHeight;
        SectionHeight = DrawHeight = H;
        MaxWidth = 0;
        ContentBot = DrawBot = SatAdd(Y, H);
        DrawRect = {X, DrawTop, X, SatAdd(DrawTop, H)};
        return H;
    }
    // Unwrapped text is laid out as one line as wide as it needs.
    const int32_t SavedWidth = IMgr.Width;
    // A width of 32000 keeps the right edge out of the way during the loop. IMgr belongs to the
    // caller, so its own width goes back afterwards, and MinMaxWidth replaces the MaxWidth the
    // loop worked out.
    IMgr.Width = 32000;
    DoDrawLogic(Pass);
    IMgr.Width = SavedWidth;
    int32_t Min;
    MinMaxWidth(Canvas, Min, MaxWidth, AWidth, AHeight);
    DrawRect.right = SatAdd(DrawRect.left, MaxWidth);
    return SectionHeight;
}

// Each turn of the loop makes a line or moves down past a float. FitLine says how many characters
// fit, the break is then drawn back to a permitted place, and DoLineLogic sets the line and
// advances PStart. A spacer leaves PStart alone but lowers Y to the bottom of a float, so the loop
// gets on in either case.
int32_t TSection::DoDrawLogic(TLayoutPass& Pass) {
    TIndentManager& IMgr = Pass.IMgr;
    SectionHeight = 0;
    int32_t Bottom = 0;
    const int32_t Y0 = Pass.Y;
    if (Len == 0) {
        const int32_t D = ClearDrop(IMgr, Pass.Y);
        DrawHeight = SectionHeight = D;
        ContentBot = DrawBot = SatAdd(Pass.Y, D);
        Pass.MaxWidth = 0;
        DrawWidth = 0;
        DrawRect = {Pass.X, DrawTop, Pass.X, DrawBot};
        return D;
    }
    if (FLPercent != 0) FirstLineIndent = static_cast<int32_t>(int64_t{FLPercent} * Pass.AWidth / 100);
    DrawWidth = SatSub(IMgr.RightSide(Pass.Y), Pass.X);
    const int32_t Avail = std::min(SatSub(IMgr.RightSide(Pass.Y), IMgr.LeftIndent(Pass.Y)), Pass.AWidth);
    Pass.MaxWidth = Avail;
    // Objects get their size before any line is measured, against the room at the first line. One
    // wider than that is cut when overflow is hidden, and otherwise widens MaxWidth.
    const auto Size = [&](TFloatingObj& Obj) {
        Obj.DrawLogicInline(Pass.Canvas, Fonts.GetFontObjAt(Obj.StartCurs), Avail,
                            Pass.AHeight ? Pass.AHeight : Pass.BlHt);
        if (Pass.HideOverflow && Obj.ClientWidth() > Avail)
            Obj.SetClientWidth(Avail);
        else if (!Pass.HideOverflow)
            Pass.MaxWidth = std::max(Pass.MaxWidth, Obj.ClientWidth());
    };
    for (int32_t I = 0; I < Images.Count(); ++I) Size(*Images[I]);
    for (int32_t I = 0; I < FormControls.Count(); ++I) Size(*FormControls[I]);

    Pass.FloatY = Pass.Y;
    Pass.LastFloat = -1;
    Pass.PStart = 0;
    // An empty line record that only takes height: Ln is 0 and PStart stays, so the same text is
    // tried again below it.
    const auto Spacer = [&](std::unique_ptr<ThtLineRec>& LR, int32_t Height) {
        LR->LineHt = Height;
        LR->Ln = 0;
        LR->Start = Pass.PStart;
        SectionHeight = SatAdd(SectionHeight, Height);
        Pass.Y = SatAdd(Pass.Y, Height);
        Lines.Add(LR.release());
    };
    // Spaces behind a break go with the line before it: of "one two", broken after 3 characters,
    // the line takes 4 and the next starts at "two".
    const auto TakeSpaces = [&](int32_t Take) {
        while (Pass.PStart + Take < Len && BuffS[static_cast<size_t>(Pass.PStart + Take)] == L' ') ++Take;
        return Take;
    };
    const auto EndLine = [&](std::unique_ptr<ThtLineRec>& LR, int32_t Take) {
        DoLineLogic(Pass, LR.release(), Take, Pass.PStart + Take >= Len);
    };
    // The character at I may end a line by itself (a form control only
    // when ControlsToo).
    const auto StandsAlone = [&](int32_t I, bool ControlsToo) {
        // A line break character ends the line even where wrapping is off; the others need a
        // permitted break and must not start a pair.
        const Char C = BuffS[static_cast<size_t>(I)];
        const bool Breakable = Brk[static_cast<size_t>(I)] != twNo && !PairAt(I);
        return C == LineBreakChar || (Breakable && (C == L' ' || (ControlsToo && C == FormControlChar) ||
                                                    C == ObjectChar || C > 0x2FFF));
    };
    bool FirstLine = true;
    while (true) {
        const int32_t N = Len - Pass.PStart;
        if (N < 1) break;
        auto LR = std::make_unique<ThtLineRec>(FDocument);
        if (std::exchange(FirstLine, false)) {
            if (const int32_t D = ClearDrop(IMgr, Pass.Y); D > 0) {
                Spacer(LR, D);
                LR = std::make_unique<ThtLineRec>(FDocument);
            }
        }
        Pass.ObjHt = 0;
        int32_t Fit = 0, Take = N;
        const bool NoBreaks = WhiteSpaceStyle == wsNoWrap || WhiteSpaceStyle == wsPre;
        if (!NoBreaks || BreakWord) {
            Fit = FitLine(Pass, Pass.PStart, N, Pass.ObjHt);
            // Fit stays as measured, since 0 decides whether to look below the floats. Take is
            // never 0, or the loop would not advance; a pair counts as two.
            Take = std::max(Fit, PairAt(Pass.PStart) ? 2 : 1);  // at least one character
        }
        Bottom = std::max(Bottom, SatAdd(Pass.Y, Pass.ObjHt));
        // From Y 100 with the nearest float ending at 140 the drop is 40. With no float ending
        // lower it is 0, and the text has to go here.
        const int32_t Drop = Fit == 0 ? SatSub(IMgr.GetNextWiderY(Pass.Y), Pass.Y) : 0;
        if (Drop >= 1) {
            // Nothing fits beside the floats here: try again lower down.
            if (StandsAlone(Pass.PStart, false))
                EndLine(LR, TakeSpaces(1));
            else
                Spacer(LR, Drop);
            continue;
        }
        const int32_t C = Pass.PStart + Take - 1;
        const int32_t Next = C + 1;
        const auto IsSpaceAt = [&](int32_t I) {
            return I < Len && BuffS[static_cast<size_t>(I)] == L' ' && Brk[static_cast<size_t>(I)] != twNo;
        };
        // The measured length is already a good break: the text ends, its last character may end a
        // line, or a space follows, which TakeSpaces then adds.
        if (Take == N || StandsAlone(C, true) || IsSpaceAt(Next)) {
            EndLine(LR, Take == N ? Take : TakeSpaces(Take));
            continue;
        }
        const Char NextC = BuffS[static_cast<size_t>(Next)];
        if ((NextC == FormControlChar || NextC == ObjectChar) && Brk[static_cast<size_t>(C)] != twNo) {
            EndLine(LR, Take);
            continue;
        }
        // A break before C: a soft hyphen, a WBR, a break character, or CJK after it.
        int32_t Q = C;
        const auto BreaksAfter = [&](int32_t I) {
            const ThtTextWrap B = Brk[static_cast<size_t>(I)];
            return B != twNo && !PairAt(I) &&
                   (B == twSoft || B == twOptional || IsBreakChar(I) || BuffS[static_cast<size_t>(I + 1)] > 0x2FFF);
        };
        while (Q > Pass.PStart && !BreaksAfter(Q)) --Q;
        const Char First = BuffS[static_cast<size_t>(Pass.PStart)];
        // Of "well-known" with 7 characters fitting, Q goes back from 6 to the hyphen at 4 when a
        // break is allowed there, and the line takes 5. If Q reaches the start, only an object
        // there may stand alone.
        if (Q > Pass.PStart ||
            ((First == FormControlChar || First == ObjectChar) && Brk[static_cast<size_t>(Pass.PStart)] != twNo)) {
            EndLine(LR, TakeSpaces(Q - Pass.PStart + 1));
            continue;
        }
        if (BreakWord) {
            EndLine(LR, Take);
            continue;
        }
        // A word longer than the line overflows it to the word's end.
        Q = C;
        // Goes forward from the last fitting character to the end of the word or the next place
        // where it may break. Stopping at Len - 1 keeps Q + 1 in the text.
        while (Q < Len - 1) {
            const Char Ch = BuffS[static_cast<size_t>(Q)];
            const ThtTextWrap B = Brk[static_cast<size_t>(Q)];
            if ((Ch == L'-' && IsBreakChar(Q)) || Ch == L'?' || B == twSoft || B == twOptional) break;
            const Char After = BuffS[static_cast<size_t>(Q + 1)];
            const bool Separate = After == FormControlChar || After == ObjectChar || After == LineBreakChar ||
                                  After == L' ' || After > 0x2FFF;
            if (Separate && Brk[static_cast<size_t>(Q + 1)] != twNo && !PairAt(Q)) break;
            ++Q;
        }
        // Before a word overflows, the room below the next float is tried; it overflows only once
        // no float ends lower.
        if (const int32_t Wider = SatSub(IMgr.GetNextWiderY(Pass.Y), Pass.Y); Wider > 0) {
            Spacer(LR, Wider);
            continue;
        }
        // The overflowing word widens MaxWidth, which is how the caller learns of it.
        Pass.MaxWidth = std::max<int32_t>(Pass.MaxWidth, FindTextSize(Pass.Canvas, Pass.PStart, Q - Pass.PStart + 1, true).cx);
        int32_t Count = TakeSpaces(Q - Pass.PStart + 1);
        // A line break right after the word ends this line; left for the next turn, it would make
        // an empty line.
        if (Pass.PStart + Count < Len && BuffS[static_cast<size_t>(Pass.PStart + Count)] == LineBreakChar) ++Count;
        EndLine(LR, Count);
    }

    Pass.Curs = SatAdd(StartCurs, Len);
    if (FDocument && FDocument->FirstLineHtPtr && Lines.Count() && *FDocument->FirstLineHtPtr == 0) {
        const ThtLineRec& First = *Lines[0];
        *FDocument->FirstLineHtPtr = YDraw + First.LineHt - First.Descent + First.SpaceBefore;
    }
    // Text 40 high beside a float 100 high gives a SectionHeight of 40 and a DrawHeight of 100:
    // the first counts the lines, the second also what hangs below them.
    DrawHeight = std::max(SatSub(Bottom, Y0), SectionHeight);
    ContentBot = SatAdd(Y0, SectionHeight);
    DrawBot = SatAdd(Y0, DrawHeight);
    if (FDocument) {
        // Progress is reported at every fiftieth section, once per cycle. From a start of 20,
        // section 50 of 200 gives 40; the test of SectionCount also protects the division.
        if (!IsPrintCopy() && SectionNumber % 50 == 0 && ThisCycle != FDocument->CycleNumber &&
            FDocument->SectionCount > 0 && FDocument->TheOwner)
            FDocument->TheOwner->htProgress(FDocument->ProgressStart + (100 - FDocument->ProgressStart) *
                                                                          SectionNumber / FDocument->SectionCount);
        ThisCycle = FDocument->CycleNumber;
    }
    if (Pass.HideOverflow) Pass.MaxWidth = std::min(Pass.MaxWidth, Avail);
    DrawRect = {Pass.X, DrawTop, SatAdd(Pass.X, Pass.MaxWidth), DrawBot};
    return SectionHeight;
}

// Counts the characters from Start that fit on a line at Pass.Y, placing the floats it meets on
// the way. A placed float can narrow the line, so measuring begins again at Start; LastFloat keeps
// the float from being placed twice.
int32_t TSection::FitLine(TLayoutPass& Pass, int32_t Start, int32_t Max, int32_t& ObjHt) {
    TIndentManager& IMgr = Pass.IMgr;
    const int32_t Y = Pass.Y;
    ObjHt = 0;
    const int32_t FirstLeft = IMgr.L.Count(), FirstRight = IMgr.R.Count();
    // Lines start ever further on, so the next BR is sought past the last
    // one only: a pass reads the text once, however long the paragraph.
    if (Pass.NextBR < Start)
        Pass.NextBR = static_cast<int32_t>(std::find(BuffS.begin() + Start, BuffS.begin() + Len, LineBreakChar) -
                                           BuffS.begin());
    bool HasBR = false;
    if (const int32_t D = Pass.NextBR - Start; D < Max) {
        // A line break at the start is a line by itself. One further on limits the measuring to
        // the text before it, and is added to the result only if all that text fits.
        if (D == 0) return 1;
        Max = D;
        HasBR = true;
    }
    const int32_t Left = SatAdd(IMgr.LeftIndent(Y), Start == 0 ? FirstLineIndent : 0);
    int32_t Width = SatSub(IMgr.RightSide(Y), Left);
    // All of a plain section fits when it fits at its widest character.
    if (Start == 0 && Images.Count() == 0 && FormControls.Count() == 0 && Fonts.Count() == 1 &&
        int64_t{Max} * Fonts.GetFont(0)->tmMaxCharWidth <= Width)
        return Max + (HasBR ? 1 : 0);

    int32_t FloatCount = -1, Count = 0, XX = 0, TextHt = 0, P = Start;
    const ThtFont* Assigned = nullptr;
    while (true) {
        TFontObj* Run;
        const int32_t R = std::min(Fonts.GetFontObjAt(P, Len, Run), Max - Count);
        if (Run && &Run->TheFont != Assigned) {
            SelectRunFont(Pass.Canvas, Run);
            Assigned = &Run->TheFont;
        }
        int32_t Ahead, Cnt, N;
        TSize Ext{0, 0};
        TFloatingObj* Obj = ObjectAt(P, Ahead);
        if (!Obj) {
            N = std::min(R, Ahead);
            if (N <= 0) break;
            Cnt = FitTextExtent(Pass.Canvas, Buff() + P, N, Width - XX, Ext);
            // Breaking at a soft hyphen shows a hyphen, which needs room as well. If it has none,
            // the soft hyphen is given up, and the caller looks for an earlier break.
            if (Cnt > 0 && Brk[static_cast<size_t>(P + Cnt - 1)] == twSoft &&
                int64_t{XX} + Ext.cx + Pass.Canvas->TextWidth(L"-") > Width)
                --Cnt;
        } else {
            Cnt = N = 1;
            const int32_t Placed = PlaceLineObject(Pass, Obj, P, Y, XX, Width, Count, FloatCount, ObjHt);
            // 1 means the room has changed and the line is measured anew, 2 that the object does
            // not fit, 0 that it counts as one character.
            if (Placed == 1) {
                P = Start;
                Count = 0;
                XX = 0;
                continue;
            }
            if (Placed == 2) break;
        }
        if (Count + Cnt >= Max) {
            Count = Max;
            break;
        }
        Count += Cnt;
        if (!Obj) {
            if (Cnt < N) break;
            XX = SatAdd(XX, Ext.cx);
            TextHt = std::max<int32_t>(TextHt, Ext.cy);
        }
        P += Cnt;
    }
    const int32_t Result = Count + (HasBR && Count == Max ? 1 : 0);
    // FirstLeft and FirstRight limit the push to floats placed during this call. IMgr moves its
    // records here; the DrawYY of the objects has to follow below.
    IMgr.AdjustY(FirstLeft, FirstRight, Y, TextHt);
    // Floats placed beside the line keep below its text.
    const auto Shift = [&](auto& List) {
        int32_t By = 0;
        for (int32_t I = 0; I < List.Count(); ++I) {
            TFloatingObj& F = *List[I];
            if (!IsFloat(F) || F.DrawYY <= Y + F.VSpaceT) continue;
            // DrawYY less VSpaceT is the top that IMgr knows. With Y 100, text 20 high, VSpaceT 5
            // and DrawYY 115 the shift is 10, so the top goes from 110 to 120, and later floats
            // keep that shift.
            if (F.DrawYY < Y + TextHt + F.VSpaceT) By = Y + TextHt + F.VSpaceT - F.DrawYY;
            F.DrawYY += By;
        }
    };
    Shift(Images);
    Shift(FormControls);
    return Result;
}

int32_t TSection::PlaceLineObject(TLayoutPass& Pass, TFloatingObj* Obj, int32_t P, int32_t Y, int32_t& XX,
                                  int32_t& Width, int32_t Count, int32_t& FloatCount, int32_t& ObjHt) {
    if (!IsFloat(*Obj)) {
        if (IsPlacedApart(*Obj)) return 0;
        ObjHt = std::max(ObjHt, Obj->TotalHeight());
        XX = SatAdd(XX, Obj->TotalWidth());
        return Width < XX ? 2 : 0;
    }
    // Floats up to LastFloat have their place already; FitLine passes them again after a restart.
    if (Pass.LastFloat >= P) return 0;
    TIndentManager& IMgr = Pass.IMgr;
    // A float starts no higher than its line or the float before it, on whichever side that was.
    Pass.FloatY = std::max(Pass.FloatY, Y);
    const int32_t W = Obj->TotalWidth(), H = Obj->TotalHeight();
    if (Obj->Floating() == aLeft) {
        // AlignLeft lowers FloatY to where the float fits, so it has to run before AddLeft uses
        // FloatY as the top.
        Obj->SetIndent(IMgr.AlignLeft(Pass.FloatY, W) + Obj->HSpaceL);
        IMgr.AddLeft(Pass.FloatY, SatAdd(Pass.FloatY, H), W);
    } else {
        Obj->SetIndent(IMgr.AlignRight(Pass.FloatY, W) + Obj->HSpaceL);
        IMgr.AddRight(Pass.FloatY, SatAdd(Pass.FloatY, H), W);
    }
    Obj->DrawXX = Obj->Indent();
    Obj->DrawYY = SatAdd(Pass.FloatY, Obj->VSpaceT);
    ObjHt = std::max(ObjHt, H);
    Pass.LastFloat = P;
    Width = SatSub(IMgr.RightSide(Y), IMgr.LeftIndent(Y));
    ++FloatCount;
    return FloatCount <= Count ? 1 : 0;
}

void TSection::DoLineLogic(TLayoutPass& Pass, ThtLineRec* Line, int32_t N, bool LastLine) {
    Lines.Add(Line);
    ThtLineRec& LR = *Line;
    const int32_t Start = Pass.PStart, End = Start + N;
    const int32_t Y = Pass.Y;
    const auto At = [&](int32_t I) { return BuffS[static_cast<size_t>(I)]; };
    // A line of objects alone, perhaps with the section's final space, gets its height from them
    // and not from the font. A lone line break counts as text, so an empty line keeps the font's
    // height.
    bool TextFree = !(N == 1 && At(Start) == LineBreakChar);
    for (int32_t I = Start; TextFree && I < End; ++I) {
        const Char C = At(I);
        TextFree = C == FormControlChar || C == ObjectChar || C == LineBreakChar || (I == Len - 1 && C == L' ');
    }
    const int32_t FirstRun = std::max(Fonts.RunIndexAt(Start), 0);
    int32_t LastRun = FirstRun;
    while (LastRun + 1 < Fonts.Count() && Fonts.GetFont(LastRun + 1)->Pos < End) ++LastRun;
    int32_t Ht = 0, SA = 0, SB = 0;
    if (!TextFree) {
        for (int32_t I = FirstRun; I <= LastRun; ++I) {
            int32_t Desc;
            Ht = std::max(Ht, Fonts.GetFont(I)->GetHeight(Desc));
            LR.Descent = std::max(LR.Descent, Desc);
        }
        const ThtAlignmentStyle SScript = Fonts.GetFont(LastRun)->SScript;
        // A font height of 16 in a LineHeight of 24 leaves 8: below for aTop, 4 on each side for
        // aMiddle, otherwise above.
        if (Ht < LineHeight) {
            const int32_t D = LineHeight - Ht;
            if (SScript == aTop) {
                SA = D;
            } else if (SScript == aMiddle) {
                SB = D / 2;
                SA = D - SB;
            } else {
                SB = D;
            }
        } else if (LineHeight >= 0) {
            // A LineHeight no larger than the font tightens the line: 15 for a font of 20 gives -2
            // before and -3 after.
            SB = (LineHeight - Ht) / 2;
            SA = LineHeight - Ht - SB;
        }
    }
    for (int32_t I = 0; I < Images.Count(); ++I) {
        TFloatingObj& Obj = *Images[I];
        if (Obj.StartCurs < Start || Obj.StartCurs >= End || IsFloat(Obj)) continue;
        Obj.DrawYY = Y;
        if (IsPlacedApart(Obj)) continue;
        const int32_t H = Obj.TotalHeight();
        switch (Obj.VertAlign) {
        case aTop:
            SA = std::max(SA, H - Ht);
            break;
        case aMiddle: {
            // Centring needs a text height, so a line without text borrows that of its first font.
            if (Ht == 0) Ht = Fonts.GetFont(FirstRun)->GetHeight(LR.Descent);
            const int32_t M = (H - Ht) / 2;
            SA = std::max(SA, M);
            SB = std::max(SB, H - Ht - M);
            break;
        }
        case aBaseline:
        case aBottom:
            // The object stands on the baseline: 50 high with a text height of 16 and a descent of
            // 4, it needs 38 more above.
            SB = std::max(SB, H - (Ht - LR.Descent));
            break;
        default:
            break;
        }
    }
    for (int32_t I = 0; I < FormControls.Count(); ++I) {
        TFloatingObj& Obj = *FormControls[I];
        if (Obj.StartCurs < Start || Obj.StartCurs >= End || IsFloat(Obj)) continue;
        const int32_t H = Obj.TotalHeight();
        switch (Obj.VertAlign) {
        case aTop:
            SA = std::max(SA, H - Ht);
            break;
        case aMiddle: {
            // The control is centred without its margins, which are then added: 30 high over text
            // of 16 it sticks out 7 each way, plus VSpaceB below and VSpaceT above.
            const int32_t C = Obj.ClientHeight(), M = (C - Ht) / 2;
            SA = std::max(SA, M + Obj.VSpaceB);
            SB = std::max(SB, C - Ht - M + Obj.VSpaceT);
            break;
        }
        case aBaseline:
            SB = std::max(SB, H - (Ht - LR.Descent));
            break;
        case aBottom:
            SB = std::max(SB, H - Ht);
            break;
        default:
            break;
        }
        if (!IsPrintCopy()) Obj.DrawYY = Y;
    }
    SetRunsY(Start, End, Y);

    LR.Start = Start;
    LR.LineHt = Ht;
    LR.Ln = N;
    LR.Shy = Brk[static_cast<size_t>(End - 1)] == twSoft;
    const int32_t Right = Pass.IMgr.RightSide(Y);
    const int32_t Left = SatAdd(Pass.IMgr.LeftIndent(Y), Start == 0 ? FirstLineIndent : 0);
    int32_t TW = FindTextSize(Pass.Canvas, Start, N, true).cx;
    if (LR.Shy) {
        // The hyphen shown at the break belongs to the width, or centred and right-aligned lines
        // would sit too far right.
        SelectRunFont(Pass.Canvas, Fonts.GetFontObjAt(End - 1));
        TW += Pass.Canvas->TextWidth(L"-");
    }
    TextWidth = std::max(TextWidth, TW);
    switch (Justify) {
    case ThtJustify::Left:
        LR.LineIndent = Left - Pass.X;
        break;
    case ThtJustify::Centered:
        // Between edges 10 and 210, text 100 wide with X 10 is indented by 50.
        LR.LineIndent = static_cast<int32_t>((int64_t{Right} + Left - TW) / 2 - Pass.X);
        break;
    case ThtJustify::Right:
        LR.LineIndent = Right - Pass.X - TW;
        break;
    default:
        LR.LineIndent = Left - Pass.X;
        // The last line is not stretched; the others note the free room and the number of spaces
        // to share it.
        if (!LastLine) {
            LR.Extra = Right - Left - TW;
            LR.Spaces = CountJustifySpaces(Start, N);
        }
    }
    LR.DrawWidth = Right - Left;
    LR.SpaceBefore += SB;
    LR.SpaceAfter = SA;
    Pass.PStart += N;
    SectionHeight = SatAdd(SectionHeight, Ht + SA + LR.SpaceBefore);
    Pass.Y = SatAdd(Pass.Y, Ht + SA + SB);
    LR.LineImgHt = std::max(Ht + SA + SB, Pass.ObjHt);
}

int32_t TSection::CountJustifySpaces(int32_t Start, int32_t N) const {
    if (N < 2) return 0;
    // The last character is left out, so a trailing space does not count: "a b c " has 6
    // characters and gives 2.
    return static_cast<int32_t>(std::count_if(BuffS.begin() + Start, BuffS.begin() + Start + N - 1,
                                              [](Char C) { return C == L' ' || C == 0xA0; }));
}

// Gives the line a piece for each inline element that overlaps it. Inlines count in document
// positions and pieces in positions of the section, hence StartCurs. With StartCurs 100 and a line
// from 20 to 50, an element from 110 to 130 gives a piece from 20 to 30, open at its start because
// it began before the line.
void TSection::BuildBorderList(ThtLineRec& LR) const {
    LR.FirstDraw = false;
    if (!FDocument || !FDocument->InlineList) return;
    TInlineList& Inlines = *FDocument->InlineList;
    const int32_t LineStart = SatAdd(LR.Start, StartCurs);  // a document position
    const int32_t LineEnd = SatAdd(LineStart, LR.Ln);
    for (int32_t I = 0; I < Inlines.Count(); ++I) {
        const int32_t StartB = Inlines.GetStartB(I), EndB = Inlines.GetEndB(I);
        // Both ranges exclude their end, so an element that ends where the line starts is not on
        // it.
        if (LineStart >= EndB || StartB >= LineEnd) continue;
        if (!LR.BorderList) {
            LR.BorderList = std::make_unique<ThtBorderRecList>();
            LR.FirstDraw = true;
        }
        auto Piece = std::make_unique<ThtBorderRec>();
        Piece->MargArray = Inlines[I]->MargArray;
        Piece->OpenStart = StartB < LineStart;
        Piece->BStart = Piece->OpenStart ? LR.Start : StartB - StartCurs;
        Piece->OpenEnd = LineEnd < EndB;
        Piece->BEnd = Piece->OpenEnd ? LR.Start + LR.Ln : EndB - StartCurs;
        LR.BorderList->Add(Piece.release());
    }
}
