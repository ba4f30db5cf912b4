// The table laid out: the row heights, every cell's content placed, and the
// questions of position answered through the cells.
#include <algorithm>
#include <cmath>

#include "html/layout/Lengths.h"
#include "html/layout/Tables.h"

namespace {

// Sets a flag of the document for the life of the scope, when Active.
class TFlagged {
public:
    // With Active false the flag is neither set nor cleared, so the scope a nested table opens in
    // DrawLogic1 leaves the outer table's flag alone.
    TFlagged(bool& Flag, bool Active) : FFlag(Flag), FActive(Active) {
        if (FActive) FFlag = true;
    }
    TFlagged(const TFlagged&) = delete;
    TFlagged& operator=(const TFlagged&) = delete;
    ~TFlagged() {
        if (FActive) FFlag = false;
    }

private:
    bool& FFlag;
    bool FActive;
};

}  // namespace

// Lays the table out once per document cycle and position. A second call with the same Y and Curs
// keeps widths and heights and at most places the cells again. A new Y or Curs assigns the columns
// anew, while LayoutRowHeights keeps the row heights found in the same cycle.
int32_t THtmlTable::DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t, int32_t Y, int32_t, int32_t, int32_t,
                               int32_t AHeight, int32_t, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) {
    ThtDocument& Doc = *FDocument;
    const TRaisedCount Nested(Doc.TableNestLevel);
    const bool Known = CycleNumber == Doc.CycleNumber && YDraw == Y && ContentTop == Y && DrawTop == Y &&
                       StartCurs == Curs && !Heights.empty();
    if (!Known) {
        YDraw = ContentTop = DrawTop = Y;
        StartCurs = Curs;
        // Tested before the cells are laid out, so that any height stored meanwhile is replaced by
        // the bottom of the whole table.
        int32_t* FirstLinePtr = Doc.FirstLineHtPtr && *Doc.FirstLineHtPtr == 0 ? Doc.FirstLineHtPtr : nullptr;
        TableWidth = AssignColumnWidths(Canvas, Y, IMgr);
        SectionHeight = LayoutRowHeights(Canvas, Y, AHeight, Curs);
        Len = Curs - StartCurs;
        DrawHeight = SectionHeight;
        ContentBot = DrawBot = SatAdd(Y, SectionHeight);
        if (FirstLinePtr) *FirstLinePtr = SatAdd(YDraw, SectionHeight);
        // Set last, since LayoutRowHeights compares the old number to decide whether the heights
        // must be found again.
        CycleNumber = Doc.CycleNumber;
    } else {
        // The outermost table places its cells again; a nested one only
        // while an outer table places its rows.
        const TFlagged Placing(Doc.InLogic2, Doc.TableNestLevel == 1);
        // A nested table that is not being placed only moves Curs past its own Len positions, so
        // the text after it keeps its numbering.
        if (Doc.InLogic2)
            RearrangeRows(Canvas, Y, Curs);
        else
            Curs = StartCurs + Len;
    }
    MaxWidth = TableWidth;
    return SectionHeight;
}

int32_t THtmlTable::LayoutRowHeights(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t AHeight, int32_t& Curs) {
    ThtDocument& Doc = *FDocument;
    if (CycleNumber != Doc.CycleNumber || Heights.empty()) FindRowHeights(Canvas, AHeight);
    HeaderHeight = HeaderRowCount = FootHeight = 0;
    FootStartRow = -1;
    bool HasBody = false;
    int32_t Sum = 0;
    const int32_t RowCount = std::min(Rows.Count(), static_cast<int32_t>(Heights.size()));
    for (int32_t I = 0; I < RowCount; ++I) {
        TCellList& Row = *Rows[I];
        Row.RowHeight = Heights[static_cast<size_t>(I)];
        switch (Row.RowType) {
        case THead:
            ++HeaderRowCount;
            HeaderHeight = SatAdd(HeaderHeight, Row.RowHeight);
            break;
        case TBody:
            HasBody = true;
            break;
        case TFoot:
            if (FootStartRow < 0) {
                FootStartRow = I;
                // The height of all rows above the first footer row, from which AfterBodyCut finds
                // the footer.
                FootOffset = Sum;
            }
            FootHeight = SatAdd(FootHeight, Row.RowHeight);
            break;
        }
        Row.RowSpanHeight = 0;
        Sum = SatAdd(Sum, Row.RowHeight);
        for (int32_t J = 0; J < Row.Count(); ++J) {
            TCellObj* Cell = SlotCell(Row[J]);
            if (!Cell) continue;
            int64_t Ht = 0;
            // A cell is as tall as the rows it spans: rows of 30 and 50 give 80. The tallest
            // becomes RowSpanHeight, which TCellList::Draw uses for page breaks.
            for (int32_t K = I; K < std::min(I + Cell->FRowSpan, RowCount); ++K) Ht += Heights[static_cast<size_t>(K)];
            Cell->FHt = Saturated(Ht);
            Row.RowSpanHeight = std::max(Row.RowSpanHeight, Cell->FHt);
        }
        {
            // Lets tables inside the cells that already know their layout place their own rows
            // again in DrawLogic1.
            const TFlagged Placing(Doc.InLogic2, true);
            Row.DrawLogicB(Canvas, Y, FCellSpacingHorz, FCellSpacingVert, Curs);
        }
        Y = SatAdd(Y, Row.RowHeight);
    }
    // Without a body row nothing lies between the repeated parts, so Draw1 prints such a table as
    // plain rows.
    HeadOrFoot = (HeaderHeight > 0 || FootHeight > 0) && HasBody;
    // Each row height already holds one spacing, and the table needs one more: three rows of 22
    // with spacing 2 make 68.
    return SatAdd(FCellSpacingVert, Sum);
}

// Gathers a least and a wanted height for each row, then fits them to AHeight. If the least
// heights already fill it they are used as they are, and the table may grow taller than AHeight.
// Otherwise the rows end up between least and wanted, or beyond wanted when there is room to
// spare.
void THtmlTable::FindRowHeights(ThtMeasuringCanvas* Canvas, int32_t AHeight) {
    const int32_t RowCount = Rows.Count();
    if (RowCount == 0) return;
    const auto N = static_cast<size_t>(RowCount);
    Heights.assign(N, 0);
    const int64_t Height = int64_t{AHeight} - FCellSpacingVert;
    std::vector<int64_t> MinHts(N, 0), DesiredHts(N, 0);
    std::vector<bool> SpecHts(N, false);
    // The height left for the rows without their spacing: AHeight 302, spacing 2 and three rows
    // give Height 300 and TmpHt 294.
    const int32_t TmpHt = Saturated(std::max<int64_t>(0, Height - int64_t{FCellSpacingVert} * RowCount));
    // Cells of one row first, then those spanning two, and so on: a
    // spanning cell shares what its rows still lack equally among them.
    bool More = true;
    // More1 from any row asks for another round with the next larger span. Once Span exceeds
    // RowCount the inner loop does not run, so the search ends in any case.
    for (int32_t Span = 1; More; ++Span) {
        More = false;
        for (int32_t J = 0; J + Span <= RowCount; ++J) {
            int32_t Desired = 0;
            bool HeightGiven = false, More1 = false;
            const int64_t H = int64_t{Rows[J]->DrawLogicA(Canvas, Widths, Span, FCellSpacingHorz, FCellSpacingVert,
                                                          TmpHt, RowCount, Desired, HeightGiven, More1)} +
                              FCellSpacingVert;
            const int64_t Want = int64_t{Desired} + FCellSpacingVert;
            More = More || More1;
            const auto R = static_cast<size_t>(J);
            if (Span == 1) {
                MinHts[R] = H;
                DesiredHts[R] = Want;
                SpecHts[R] = SpecHts[R] || HeightGiven;
            } else if (H > FCellSpacingVert) {
                int64_t SumMin = 0, SumDes = 0;
                for (size_t K = R; K < R + static_cast<size_t>(Span); ++K) {
                    SumMin += MinHts[K];
                    SumDes += DesiredHts[K];
                    SpecHts[K] = SpecHts[K] || HeightGiven;
                }
                const auto Spread = [&](std::vector<int64_t>& Hts, int64_t Total, int64_t Target) {
                    if (Total >= Target) return;
                    // A lack of 10 over three rows adds 3, 3 and 4; the last row takes the
                    // remainder so that the target is met exactly.
                    for (size_t K = R; K < R + static_cast<size_t>(Span); ++K) Hts[K] += (Target - Total) / Span;
                    Hts[R + static_cast<size_t>(Span) - 1] += (Target - Total) % Span;
                };
                Spread(MinHts, SumMin, H);
                Spread(DesiredHts, SumDes, Want);
            }
        }
    }
    int64_t SumMin = 0, SumDes = 0;
    int32_t Free = 0;
    for (size_t K = 0; K < N; ++K) {
        SumMin += MinHts[K];
        SumDes += DesiredHts[K];
        if (!SpecHts[K]) ++Free;
    }
    std::vector<int64_t> Result(N, 0);
    // Every row but the last gets Row(K), the last what is left of Height.
    const auto FillTo = [&](const auto& Row) {
        // Giving the last row the rest absorbs the rounding, so the rows add up to exactly Height.
        int64_t Done = 0;
        for (size_t K = 0; K + 1 < N; ++K) Done += Result[K] = Row(K);
        Result[N - 1] = Height - Done;
    };
    if (SumMin >= Height) {
        Result = MinHts;
    } else if (SumDes < Height) {
        if (Free > 0) {
            // The rows without a height of their own take the surplus.
            Result = DesiredHts;
            // With Height 300, 250 wanted and three such rows, each gets 16 and the last of them
            // the remaining 2.
            const int64_t Each = (Height - SumDes) / Free;
            size_t Last = 0;
            for (size_t K = 0; K < N; ++K)
                if (!SpecHts[K]) {
                    Result[K] += Each;
                    Last = K;
                }
            Result[Last] += (Height - SumDes) % Free;
        } else if (SumDes > 0) {
            // All rows have heights of their own, so they grow in proportion: 50 and 100 in a
            // Height of 300 become 100 and 200. The test above keeps a SumDes of 0 from being the
            // divisor.
            FillTo([&](size_t K) {
                return static_cast<int64_t>(std::nearbyint(static_cast<double>(Height) / SumDes * DesiredHts[K]));
            });
        }
    } else {
        // Each row goes the same share of the way from least to wanted. Least 20 and 40, wanted 60
        // and 100 and Height 110 give a share of 50 / 100, hence 40 and 70. The divisor cannot be
        // 0, as SumMin < Height <= SumDes here.
        FillTo([&](size_t K) {
            return MinHts[K] + static_cast<int64_t>(std::nearbyint(static_cast<double>(Height - SumMin) /
                                                                   (SumDes - SumMin) * (DesiredHts[K] - MinHts[K])));
        });
    }
    for (size_t K = 0; K < N; ++K) Heights[K] = Saturated(Result[K]);
}

// Places the cells at the heights already found, without measuring; FHt and RowSpanHeight still
// hold from LayoutRowHeights.
void THtmlTable::RearrangeRows(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t& Curs) {
    const int32_t RowCount = std::min(Rows.Count(), static_cast<int32_t>(Heights.size()));
    for (int32_t I = 0; I < RowCount; ++I) {
        TCellList& Row = *Rows[I];
        Row.RowHeight = Heights[static_cast<size_t>(I)];
        Row.DrawLogicB(Canvas, Y, FCellSpacingHorz, FCellSpacingVert, Curs);
        Y = SatAdd(Y, Row.RowHeight);
    }
}

// ---- Questions of position ------------------------------------------------------------

template <class TVisit>
bool THtmlTable::VisitCells(bool Backwards, TVisit Visit) const {
    // Calls Visit cell by cell until it returns true. Backwards reverses both rows and columns.
    // The cast passes over null slots and those that are not a TCellObj.
    const int32_t RowCount = Rows.Count();
    for (int32_t R = 0; R < RowCount; ++R) {
        const TCellList& Row = *Rows[Backwards ? RowCount - 1 - R : R];
        for (int32_t C = 0; C < Row.Count(); ++C)
            if (const auto* Cell = dynamic_cast<const TCellObj*>(Row[Backwards ? Row.Count() - 1 - C : C]))
                if (Visit(*Cell)) return true;
    }
    return false;
}

template <class TVisit>
bool THtmlTable::VisitCellsAt(int32_t X, int32_t Y, TVisit Visit) const {
    // Relies on DrawX and DrawYY, so the answers fit the table as last painted. No row is ruled
    // out by its height, because a cell spanning rows reaches below its own. When Visit returns
    // false, the search goes on.
    if (Y < ContentTop || Y >= ContentBot || X < DrawX || int64_t{X} > int64_t{DrawX} + TableWidth) return false;
    for (int32_t R = 0; R < Rows.Count(); ++R) {
        const TCellList& Row = *Rows[R];
        int64_t Edge = DrawX;
        for (int32_t C = 0; C < Row.Count(); ++C) {
            auto* Cell = dynamic_cast<TCellObj*>(Row[C]);
            if (Cell && Edge <= X && X < Edge + Cell->FWd && Cell->FCell.DrawYY <= Y &&
                int64_t{Y} < int64_t{Cell->FCell.DrawYY} + Cell->FHt && Visit(*Cell))
                return true;
            if (C < static_cast<int32_t>(Widths.size())) Edge += Widths[static_cast<size_t>(C)];
        }
    }
    return false;
}

TCellObj* THtmlTable::CellAt(int32_t X, int32_t Y) const {
    TCellObj* Result = nullptr;
    VisitCellsAt(X, Y, [&](TCellObj& Cell) { return (Result = &Cell) != nullptr; });
    return Result;
}

ThtguResultType THtmlTable::GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                                   TIDObject*& FormControl, String& ATitle) const {
    // Cleared first, so that a point outside the cells leaves no old target or title behind.
    UrlTarg = nullptr;
    FormControl = nullptr;
    ATitle.clear();
    const TCellObj* Cell = CellAt(X, Y);
    return Cell ? Cell->FCell.GetURL(Canvas, X, Y, UrlTarg, FormControl, ATitle) : ThtguResultType();
}

bool THtmlTable::PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) {
    if (const TCellObj* Cell = CellAt(X, Y); Cell && Cell->FCell.PtInObject(X, Y, Obj, IX, IY)) return true;
    return TSectionBase::PtInObject(X, Y, Obj, IX, IY);
}

int32_t THtmlTable::FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR,
                               int32_t& CaretHt, bool& Intext) const {
    int32_t Result = -1;
    VisitCellsAt(X, Y, [&](const TCellObj& Cell) {
        // A negative answer from one cell lets the search go on; -1 remains if none knows the
        // point.
        return (Result = Cell.FCell.FindCursor(Canvas, X, Y, XR, YR, CaretHt, Intext)) >= 0;
    });
    return Result;
}

bool THtmlTable::CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const {
    // Positions run from StartCurs up to, but not including, StartCurs + Len; a table without any
    // is turned away at once.
    if (Len <= 0 || Cursor < StartCurs || Cursor >= StartCurs + Len) return false;
    return VisitCells(false, [&](const TCellObj& Cell) { return Cell.FCell.CursorToXY(Canvas, Cursor, X, Y); });
}

bool THtmlTable::GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const {
    Obj = nullptr;
    if (Pos < StartCurs || Pos > StartCurs + Len - 1) return false;
    return VisitCells(false, [&](const TCellObj& Cell) { return Cell.FCell.GetChAtPos(Pos, Ch, Obj); });
}

int32_t THtmlTable::FindString(int32_t From, const String& ToFind, bool MatchCase) const {
    int32_t Result = -1;
    VisitCells(false,
               [&](const TCellObj& Cell) { return (Result = Cell.FCell.FindString(From, ToFind, MatchCase)) >= 0; });
    return Result;
}

int32_t THtmlTable::FindStringR(int32_t From, const String& ToFind, bool MatchCase) const {
    int32_t Result = -1;
    // Visiting backwards makes the first hit the last one in the table's order.
    VisitCells(true,
               [&](const TCellObj& Cell) { return (Result = Cell.FCell.FindStringR(From, ToFind, MatchCase)) >= 0; });
    return Result;
}

int32_t THtmlTable::FindSourcePos(int32_t DocPos) const {
    int32_t Result = -1;
    VisitCells(false, [&](const TCellObj& Cell) { return (Result = Cell.FCell.FindSourcePos(DocPos)) >= 0; });
    return Result;
}

int32_t THtmlTable::FindDocPos(int32_t SourcePos, bool Prev) const {
    int32_t Result = -1;
    // Prev also reverses the order of the cells, so the search starts from the last one.
    VisitCells(Prev, [&](const TCellObj& Cell) { return (Result = Cell.FCell.FindDocPos(SourcePos, Prev)) >= 0; });
    return Result;
}

void THtmlTable::CopySelectedText() {
    VisitCells(false, [](const TCellObj& Cell) {
        Cell.FCell.CopySelectedText();
        // Returning false keeps the visit going, as the selection may cover several cells.
        return false;
    });
}
