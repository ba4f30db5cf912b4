// The table's structure and column widths: what the TABLE element sets,
// the grid made rectangular, each column measured from its cells, and the
// widths chosen for the room there is. Widths are shared out column by
// column from the highest index down, the last column reached taking what
// remains, so that every total is exact.
#include <algorithm>
#include <cmath>

#include "frame/SysUtils.h"
#include "html/input/StyleUn.h"
#include "html/layout/Lengths.h"
#include "html/layout/Tables.h"

namespace {

// Number x Numerator / Denominator from a 64-bit product, rounded half away
// from zero and held in the 32-bit range; 0 when Denominator is 0.
int32_t Share(int64_t Number, int64_t Numerator, int64_t Denominator) {
    if (Denominator == 0) return 0;
    // The product must fit in 64 bits; two 32-bit factors do. Callers pass running totals as
    // Number, so those must stay near that range too.
    const int64_t Product = Number * Numerator;
    int64_t Quotient = Product / Denominator;
    const int64_t Rest = Product % Denominator;
    // The division truncates towards zero, so a rest of at least half the divisor moves the
    // quotient one further from zero. Share(5, 1, 2) has quotient 2 and rest 1 and gives 3;
    // Share(-5, 1, 2) gives -3.
    if (2 * (Rest < 0 ? -Rest : Rest) >= (Denominator < 0 ? -Denominator : Denominator))
        Quotient += (Product < 0) != (Denominator < 0) ? -1 : 1;
    return Saturated(Quotient);
}

// Ranks the width types for MeasureCell, where a cell may raise its column to a stronger type but
// cannot weaken it: absolute over percent over relative over none.
int32_t Strength(TWidthType T) {
    switch (T) {
    case wtAbsolute:
        return 3;
    case wtPercent:
        return 2;
    case wtRelative:
        return 1;
    case wtNone:
        break;
    }
    return 0;
}

// Both ends are included, and a Start beyond End gives 0. The sum is kept in 64 bits and saturated
// once at the end, so large columns cannot wrap around on the way.
int32_t Sum(const TIntArray& A, int32_t Start, int32_t End) {
    int64_t Result = 0;
    for (int32_t I = Start; I <= End; ++I) Result += A[static_cast<size_t>(I)];
    return Saturated(Result);
}

int32_t Sum(const TIntArray& A) { return A.empty() ? 0 : Sum(A, 0, static_cast<int32_t>(A.size()) - 1); }

}  // namespace

// The columns Start..End of one width type, visited from End down, each
// but the last one visited given a share and the last the remainder.
struct THtmlTable::TColumnShare {
    // Held by reference, as is W, so the object must not outlive the arrays. Columns are picked by
    // their type at the time of the call, so types may be changed only after the sharing is done.
    const TWidthTypeArray& Types;
    // The array that is changed: minimum, maximum or chosen widths, or the percentages when a
    // spanning cell shares out its own.
    TIntArray& W;
    int32_t Start, End;
    TWidthType T;

    // How many of the qualifying columns from End down are visited, at
    // most Count.
    int32_t ColumnCount(int32_t Count) const {
        // The result can be less than Count when fewer columns qualify. Scale and Increase pass it
        // on to AllButLast, which relies on that many columns being there.
        int32_t N = 0;
        for (int32_t K = End; K >= Start && N < Count; --K)
            if (Types[static_cast<size_t>(K)] == T) ++N;
        return N;
    }
    // Visit(K) for the first N - 1 of the qualifying columns from End down
    // (N from ColumnCount); the answer is the N-th, which takes what they
    // leave.
    template <class TVisit>
    int32_t AllButLast(int32_t N, TVisit Visit) {
        // The loop has no lower bound: it ends only at the N-th qualifying column. N must
        // therefore lie between 1 and the number ColumnCount found, which is why both callers
        // return early when it is 0.
        for (int32_t K = End, Seen = 0;; --K)
            if (Types[static_cast<size_t>(K)] == T) {
                if (++Seen == N) return K;
                Visit(K);
            }
    }
    int32_t& At(int32_t K) { return W[static_cast<size_t>(K)]; }

    // The columns' total goes from Old to New, each keeping its part; with
    // Old 0 they share New equally. The running total is rounded, not each
    // column: rounding each up could leave the last less than nothing.
    void Scale(int32_t New, int32_t Old, int32_t Count) {
        const int32_t N = ColumnCount(Count);
        if (N == 0) return;
        // Truncated, so the last column visited gets the leftover: New 10 over three columns gives
        // 3 and 3, then 4.
        const int32_t Equal = New / N;
        int64_t Acc = 0, Done = 0;
        const int32_t Last = AllButLast(N, [&](int32_t K) {
            // The old width must enter Acc before it is overwritten. For three columns of 1 going
            // from 3 to 5, the running totals 1 and 2 map to 2 and 3, so the first two visited get
            // 2 and 1 and the last gets 5 - 3 = 2.
            int32_t& Width = At(K);
            Acc += Width;
            Width = Old == 0 ? Equal : Saturated(Share(Acc, New, Old) - Done);
            Done += Width;
        });
        At(Last) = Saturated(New - Done);
    }
    // Delta shared in proportion to the running total of Weights. A
    // negative Delta takes from no column more than its weight while
    // -Delta <= Total, which is all a column can spare: absolute columns
    // too wide for the room exceed it by no more than their flexibility.
    void Increase(int32_t Delta, int32_t Total, int32_t Count, const TIntArray& Weights) {
        // With no qualifying column nothing changes and Delta is not handed out, so callers pick a
        // type that is present.
        const int32_t N = ColumnCount(Count);
        if (N == 0) return;
        int64_t Acc = 0, Done = 0;
        const int32_t L = AllButLast(N, [&](int32_t K) {
            // Each visited column gets the rounded share of the running weight less what was
            // handed out before it. With weights 10 and 30, Delta 20 and Total 40, the first
            // visited gets 5 and the last the remaining 15.
            Acc += Weights[static_cast<size_t>(K)];
            const int64_t X = Share(Acc, Delta, Total) - Done;
            At(K) = Saturated(At(K) + X);
            Done += X;
        });
        if (T == wtNone) {
            // What the weights leave over goes to the untyped columns by size.
            int64_t S = 0;
            // The size used here is the width already increased above plus the column's weight,
            // summed over the untyped columns of the range.
            for (int32_t K = Start; K <= End; ++K)
                if (Types[static_cast<size_t>(K)] == wtNone) S += int64_t{At(K)} + Weights[static_cast<size_t>(K)];
            // Positive when Delta goes beyond Total and what has been handed out so far, as when
            // untyped columns must grow past their maximum widths. Otherwise the step below is
            // skipped.
            const int64_t R = Delta - Done - Total;
            if (R > 0 && S > 0)
                for (int32_t K = End; K > Start; --K)
                    if (Types[static_cast<size_t>(K)] == wtNone) {
                        // Truncated rather than rounded. The fractions lost stay in Delta - Done
                        // and reach column L in the final line.
                        const int64_t X = (int64_t{At(K)} + Weights[static_cast<size_t>(K)]) * R / S;
                        At(K) = Saturated(At(K) + X);
                        Done += X;
                    }
        }
        // Whatever Done does not cover lands here, so the columns together change by Delta,
        // whichever of the steps above ran.
        At(L) = Saturated(int64_t{At(L)} + Delta - Done);
    }
};

namespace {

// The relative columns of Start..End with a weight take Width in
// proportion to their weights (UseCurrent: no column below its width);
// MultiTotal must not be 0.
void SetRelativeColumns(const TWidthTypeArray& Types, const TIntArray& Multis, TIntArray& W, int32_t Start, int32_t End,
                        int32_t Width, int32_t MultiTotal, bool UseCurrent) {
    // Pixels per unit of weight. With UseCurrent it is raised to the largest ratio of width to
    // weight found, so that multiplying it by any column's weight gives at least that column's
    // present width.
    double Factor = 0;
    std::vector<int32_t> Cols;
    int64_t Room = Width;
    for (int32_t K = End; K >= Start; --K) {
        const auto I = static_cast<size_t>(K);
        if (Types[I] != wtRelative) continue;
        if (Multis[I] > 0) {
            Cols.push_back(K);
            if (UseCurrent) Factor = std::max(Factor, static_cast<double>(W[I]) / Multis[I]);
        } else {
            // A relative column without a weight keeps its width, which is taken out of the room
            // the weighted ones share.
            Room -= W[I];
        }
    }
    if (Cols.empty() || MultiTotal == 0) return;
    // Take weights 1 and 3, widths 50 and 60, Width 120 and UseCurrent. The ratios are 50 and 20,
    // the even share is 120 / 4 = 30, so Factor is 50. Room then grows from 120 to 200 and the
    // columns become 50 and 150.
    Factor = std::max(Factor, static_cast<double>(Room) / MultiTotal);
    // Columns already wider than Width shares keep their proportions: the
    // total grows to Factor units rather than the last column going short.
    Room = std::max<int64_t>(Room, static_cast<int64_t>(std::trunc(Factor * MultiTotal)));
    // Running totals are truncated, not single widths, so the error stays below a pixel at each
    // step and does not add up in the last column.
    int64_t Acc = 0, Done = 0;
    for (size_t N = 0; N + 1 < Cols.size(); ++N) {
        const auto I = static_cast<size_t>(Cols[N]);
        Acc += Multis[I];
        W[I] = Saturated(static_cast<int64_t>(std::trunc(static_cast<double>(Acc) * Factor)) - Done);
        Done += W[I];
    }
    W[static_cast<size_t>(Cols.back())] = Saturated(Room - Done);
}

// Relative columns exactly proportional to their weights, at no less than
// one pixel per unit of weight and none below its width.
void ScaleRelativeColumns(const TWidthTypeArray& Types, const TIntArray& Multis, TIntArray& W) {
    // Hundredths of a pixel per unit of weight; the starting 100 is the floor of one pixel per
    // unit.
    int32_t Unit = 100;
    int64_t MultiSum = 0;
    std::vector<int32_t> Cols;
    for (int32_t K = static_cast<int32_t>(W.size()) - 1; K >= 0; --K) {
        const auto I = static_cast<size_t>(K);
        if (Types[I] != wtRelative || Multis[I] <= 0) continue;
        Cols.push_back(K);
        // The column that needs most per unit of weight sets the unit for all. Weights 1 and 2
        // with widths 30 and 40 need 3000 and 2000, so the unit is 3000, the total 90 and the
        // columns 30 and 60.
        Unit = std::max(Unit, Share(W[I], 100, Multis[I]));
        MultiSum += Multis[I];
    }
    // Columns with a weight of 0 were passed over and keep their widths; when there are no others,
    // the array stays as it is.
    if (Cols.empty()) return;
    const int32_t Total = Share(Unit, MultiSum, 100);
    int64_t Acc = 0, Done = 0;
    for (size_t N = 0; N + 1 < Cols.size(); ++N) {
        const auto I = static_cast<size_t>(Cols[N]);
        Acc += Multis[I];
        W[I] = Saturated(Share(Acc, Unit, 100) - Done);
        Done += W[I];
    }
    W[static_cast<size_t>(Cols.back())] = Saturated(Total - Done);
}

}  // namespace

// ---- What the TABLE element sets -----------------------------------------------------

TTableSettings::TTableSettings(const TAttributeList* Attr, const TProperties* Prop) {
    // BORDER is read ahead of the loop because it sets defaults for the frame and the rules. A
    // FRAME or RULES attribute met in the loop then replaces them, wherever it stands in the tag.
    if (TAttribute* Border = nullptr; Attr && Attr->Find(BorderSy, Border)) {
        HasBorderWidthAttr = true;
        // A BORDER with no text counts as a width of 1; any other value is held to 0..100, and 0
        // turns both frame and rules off.
        BorderWidth = Border->Name.empty() ? 1 : std::clamp(Border->Value, 0, 100);
        Frame = BorderWidth > 0 ? tfBorder : tfVoid;
        Rules = BorderWidth > 0 ? trAll : trNone;
    }
    // Frames and FrameNames are matched by index, so an entry added to one needs its partner at
    // the same place in the other.
    static const TTableFrame Frames[] = {tfVoid, tfAbove, tfBelow, tfHSides, tfLhs, tfRhs, tfVSides, tfBox, tfBorder};
    static const wchar_t* const FrameNames[] = {L"VOID", L"ABOVE",  L"BELOW", L"HSIDES", L"LHS",
                                                L"RHS",  L"VSIDES", L"BOX",   L"BORDER"};
    // Paired by index with RuleNames, in the same way as the frames.
    static const TTableRules AllRules[] = {trNone, trGroups, trRows, trCols, trAll};
    static const wchar_t* const RuleNames[] = {L"NONE", L"GROUPS", L"ROWS", L"COLS", L"ALL"};
    for (int32_t I = 0; Attr && I < Attr->Count(); ++I) {
        const TAttribute& A = *(*Attr)[I];
        switch (A.Which) {
        case BorderColorSy:
            ParseColorValue(A.Name, false, BorderColor);
            break;
        case BorderColorDarkSy:
            ParseColorValue(A.Name, false, BorderColorDark);
            break;
        case BorderColorLightSy:
            ParseColorValue(A.Name, false, BorderColorLight);
            break;
        case CellPaddingSy:
            CellPadding = std::clamp(A.Value, 0, 50);
            break;
        case CellSpacingSy:
            // One attribute sets both directions. The lower bound of -1 is the value that
            // collapsed borders use below.
            CellSpacingHorz = CellSpacingVert = std::clamp(A.Value, -1, 40);
            break;
        case FrameAttrSy:
            // The comparison ignores case, and a name that is not in the list leaves Frame as it
            // was.
            for (size_t N = 0; N < std::size(Frames); ++N)
                if (UpperCase(A.Name) == FrameNames[N]) Frame = Frames[N];
            break;
        case RulesSy:
            for (size_t N = 0; N < std::size(AllRules); ++N)
                if (UpperCase(A.Name) == RuleNames[N]) Rules = AllRules[N];
            break;
        default:
            break;
        }
    }
    // Style properties come after the attributes, so that collapse or border spacing overrides
    // CELLSPACING. Without properties the attribute values stand.
    if (!Prop) return;
    if (Prop->Collapse()) {
        // Every measured cell carries the spacing in its width, so -1 takes a pixel from each.
        // Collapse wins over border spacing when both are set.
        CellSpacingHorz = CellSpacingVert = -1;
    } else if (Prop->HasBorderSpacing()) {
        CellSpacingHorz = ClampPageLength(Prop->GetBorderSpacingHorz());
        CellSpacingVert = ClampPageLength(Prop->GetBorderSpacingVert());
    }
}

// ---- THtmlTable ----------------------------------------------------------------------

THtmlTable::THtmlTable(TTableBlock* OwnerTableBlock, TCellBasic* Parent, const TAttributeList* Attr,
                       const TProperties* Prop)
    : TSectionBase(Parent, Attr, Prop), FOwnerTableBlock(OwnerTableBlock) {
    if (FDisplay == pdUnassigned) FDisplay = pdTable;
    // A temporary that reads attributes and style in one place; its results are copied into the
    // table's own fields below.
    const TTableSettings Settings(Attr, Prop);
    HasBorderWidthAttr = Settings.HasBorderWidthAttr;
    // Both start from the same clamped border width.
    BorderWidth = brdWidthAttr = Settings.BorderWidth;
    Frame = Settings.Frame;
    Rules = Settings.Rules;
    FCellPadding = Settings.CellPadding;
    FCellSpacingHorz = Settings.CellSpacingHorz;
    FCellSpacingVert = Settings.CellSpacingVert;
    BorderColor = Settings.BorderColor;
    BorderColorLight = Settings.BorderColorLight;
    BorderColorDark = Settings.BorderColorDark;
}

// A print copy starts from the source's grid with fresh column arrays.
THtmlTable::THtmlTable(TCellBasic* Parent, const THtmlTable& Source)
    : TSectionBase(Parent, Source),
      FOwnerTableBlock(nullptr),  // the copied block sets it once it is whole
      TablePartRec(std::make_unique<TTablePartRec>()),
      Initialized(Source.Initialized),
      brdWidthAttr(Source.brdWidthAttr),
      HasBorderWidthAttr(Source.HasBorderWidthAttr),
      Frame(Source.Frame),
      Float(Source.Float),
      NumCols(Source.NumCols),
      TableWidth(Source.TableWidth),
      tblWidthAttr(Source.tblWidthAttr),
      FCellPadding(Source.FCellPadding),
      FCellSpacingHorz(Source.FCellSpacingHorz),
      FCellSpacingVert(Source.FCellSpacingVert),
      BorderColorLight(Source.BorderColorLight),
      BorderColorDark(Source.BorderColorDark),
      Rules(Source.Rules),
      BorderWidth(Source.BorderWidth),
      BorderColor(Source.BorderColor) {
    // Stays null when the copy has no parent, and each row is built with whatever it is.
    TBlock* Owner = Parent ? Parent->OwnerBlock() : nullptr;
    for (int32_t I = 0; I < Source.Rows.Count(); ++I) Rows.Add(new TCellList(Owner, *Source.Rows[I]));
    // Initialized is copied from the source, so Initialize returns at once in a copy of a finished
    // table and would not size these arrays. They are filled with zeros here, and the next
    // measuring fills them in.
    const auto N = static_cast<size_t>(NumCols);
    for (TIntArray* A : {&Widths, &MaxWidths, &MinWidths, &Percents, &Multis}) A->assign(N, 0);
    ColumnSpecs.assign(N, wtNone);
    if (Source.FColSpecs) {
        FColSpecs = std::make_unique<TColSpecList>();
        for (int32_t I = 0; I < Source.FColSpecs->Count(); ++I) {
            const TColSpec& Column = *(*Source.FColSpecs)[I];
            FColSpecs->Add(new TColSpec(Column.ColWidth(), Column.ColAlign(), Column.ColVAlign()));
        }
    }
    // The base class has to be built first, as the document comes from it. Without the print
    // setting the copy is given no background from the source.
    if (FDocument && FDocument->PrintTableBackground) {
        FBkGnd = Source.FBkGnd;
        FBkColor = Source.FBkColor;
    }
}

THtmlTable::~THtmlTable() = default;

std::unique_ptr<THtmlNode> THtmlTable::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<THtmlTable>(Parent, *this);
}

// Appends to the specs already there, so repeated calls describe successive columns from left to
// right. Count is capped for each call; a Count of 0 or less adds none.
void THtmlTable::DoColumns(int32_t Count, TSpecWidth SpecWidth, ThtAlignmentStyle VAlign, const String& Align) {
    if (!FColSpecs) FColSpecs = std::make_unique<TColSpecList>();
    for (int32_t I = std::min(Count, MaxColSpecs); I > 0; --I) FColSpecs->Add(new TColSpec(SpecWidth, Align, VAlign));
}

void THtmlTable::Dump(int32_t Depth, String& Out) const {
    TSectionBase::Dump(Depth, Out);
    const String Indent(static_cast<size_t>(2 * (Depth + 1)), L' ');
    for (int32_t R = 0; R < Rows.Count(); ++R) {
        Out += Indent + Format(L"row %d\n", R);
        const TCellList& Row = *Rows[R];
        for (int32_t C = 0; C < Row.Count(); ++C) {
            // The cast gives null for empty slots and for the placeholders of spans, so only real
            // cells are listed, under their column index in the grid.
            const auto* Cell = dynamic_cast<const TCellObj*>(Row[C]);
            if (!Cell) continue;
            Out += Indent + Format(L"  cell %d span %dx%d\n", C, Cell->FColSpan, Cell->FRowSpan);
            Out += DumpSections(*Cell->Cell(), Depth + 3);
        }
    }
}

// ---- The grid --------------------------------------------------------------------------

void THtmlTable::Initialize() {
    // The grid is built once. A second run would insert the placeholders for the spans again.
    if (Initialized) return;
    const int32_t RowCount = Rows.Count();
    NumCols = 0;
    for (int32_t I = 0; I < RowCount; ++I) {
        TCellList& Row = *Rows[I];
        Row.Initialize();
        // Right to left, because the placeholders go in at J + 1: the cells still to be visited
        // lie to the left and keep their indices.
        for (int32_t J = Row.Count() - 1; J >= 0; --J) {
            auto* Cell = dynamic_cast<TCellObj*>(Row[J]);
            if (!Cell) continue;
            Cell->Initialize(FCellPadding, Row.BkImage, Row.APRec, BorderWidth > 0);
            // The table's background goes to cells that have none of their own. It is done after
            // the cell's own setup, so that a background set there is kept.
            if (FBkGnd && !Cell->FCell.BkGnd) {
                Cell->FCell.BkGnd = true;
                Cell->FCell.BkColor = FBkColor;
            }
            // A span cannot reach below the last row: in row 3 of 5, counted from 0, at most 2
            // rows remain.
            Cell->FRowSpan = std::min(Cell->FRowSpan, RowCount - I);
            // A row holds at most MaxColSpecs columns, however wide its spans.
            Cell->FColSpan = std::max(1, std::min(Cell->FColSpan, MaxColSpecs - Row.Count() + 1));
            // The cell stands for its first column and a placeholder for each further one. They
            // carry the cell's row span, so that all columns of the block push the rows below, not
            // just the first: a cell 3 wide and 2 high makes three slots that each reach one row
            // down.
            for (int32_t K = 1; K < Cell->FColSpan; ++K)
                Row.Insert(J + 1, new TDummyCellObj(std::max(1, Cell->FRowSpan)));
        }
        NumCols = std::max(NumCols, Row.Count());
    }
    // Slots that span rows push the rows below them aside.
    const int32_t Columns = NumCols;
    // Columns go from left to right, so a slot's final column is settled before its own row span
    // is applied. If row 0 holds A, two rows high, and B, and row 1 holds C, a placeholder enters
    // row 1 at column 0 and C moves to column 1.
    for (int32_t C = 0; C < Columns; ++C)
        for (int32_t J = 0; J < RowCount; ++J) {
            TCellList& Row = *Rows[J];
            if (C >= Row.Count() || !Row[C]) continue;
            TCellObjBase& Slot = *Row[C];
            Slot.FRowSpan = std::min(Slot.FRowSpan, RowCount - J);
            for (int32_t K = J + 1; K < J + Slot.FRowSpan; ++K) {
                TCellList& Below = *Rows[K];
                while (Below.Count() < C) Below.Add(new TDummyCellObj(0));
                // A row that already has NumCols slots is not pushed, so this step cannot widen
                // the grid.
                if (Below.Count() < NumCols) Below.Insert(C, new TDummyCellObj(0));
            }
        }
    for (int32_t J = 0; J < RowCount; ++J) NumCols = std::max(NumCols, Rows[J]->Count());
    // Short rows are padded unless a cell that ends them reaches down.
    for (int32_t J = 0; J < RowCount;) {
        TCellList& Row = *Rows[J];
        // Finds the last slot with a column span of its own, passing over empty slots and those
        // whose span is not positive.
        int32_t L = Row.Count() - 1;
        while (L >= 0 && !(Row[L] && Row[L]->FColSpan > 0)) --L;
        // The slot's own span must reach the end of the row. If other slots follow it, the row is
        // not padded.
        if (Row.Count() < NumCols && L >= 0 && L + Row[L]->FColSpan >= Row.Count())
            while (Row.Count() < NumCols) Row.Add(new TDummyCellObj(1));
        // The rows covered by the last cell are skipped along with it. The step is at least 1, so
        // the loop moves on even for an empty row.
        J += L >= 0 && Row[L]->FRowSpan > 0 ? Row[L]->FRowSpan : 1;
    }
    for (int32_t I = 0; I < RowCount; ++I) {
        TCellList& Row = *Rows[I];
        for (int32_t J = 0; J < Row.Count(); ++J)
            if (TCellObjBase* Slot = Row[J]) {
                // Measuring a spanning cell indexes the column arrays up to J + FColSpan - 1, so
                // no span may leave the grid.
                Slot->FColSpan = std::min(Slot->FColSpan, NumCols - J);
                Slot->FRowSpan = std::min(Slot->FRowSpan, RowCount - I);
            }
    }
    // One entry per column in each array. GatherColumnWidths refills them but does not resize
    // them, so it must run after this.
    const auto N = static_cast<size_t>(NumCols);
    for (TIntArray* A : {&Widths, &MaxWidths, &MinWidths, &Percents, &Multis}) A->assign(N, 0);
    ColumnSpecs.assign(N, wtNone);
    Initialized = true;
}

// ---- Measuring the columns -------------------------------------------------------------

void THtmlTable::GatherColumnWidths(ThtMeasuringCanvas* Canvas) {
    // The cells measure alike all through a layout pass, in which the
    // table's block, its width and its columns each ask.
    if (FDocument && GatheredCycle == FDocument->CycleNumber) return;
    // Without a document there is no cycle to compare with, and each call measures afresh.
    GatheredCycle = FDocument ? FDocument->CycleNumber : -1;
    ColumnCounts = {};
    for (TIntArray* A : {&MaxWidths, &MinWidths, &Percents, &Multis}) std::fill(A->begin(), A->end(), 0);
    std::fill(ColumnSpecs.begin(), ColumnSpecs.end(), wtNone);
    int32_t RelSpecs = 0;
    // Specs beyond the last column of the grid are ignored.
    const int32_t Specs = FColSpecs ? std::min(FColSpecs->Count(), NumCols) : 0;
    for (int32_t I = 0; I < Specs; ++I) {
        const TSpecWidth Width = (*FColSpecs)[I]->ColWidth();
        const auto K = static_cast<size_t>(I);
        ColumnSpecs[K] = Width.VType;
        ++ColumnCounts[Width.VType];
        switch (Width.VType) {
        case wtAbsolute:
            // The given width is a starting point, not a limit: a wider cell still raises both
            // values in MeasureCell.
            MinWidths[K] = MaxWidths[K] = Width.Value;
            break;
        case wtPercent:
            Percents[K] = Width.Value;
            break;
        case wtRelative:
            Multis[K] = Width.Value;
            // Only weighted relative specs lead to the scaling at the end; relative widths that
            // come from cells alone do not.
            if (Width.Value > 0) ++RelSpecs;
            break;
        case wtNone:
            break;
        }
    }
    // Narrow cells first: a spanning cell shares out only what its
    // columns lack once every narrower cell is measured.
    std::vector<int32_t> RowMaxSpan(static_cast<size_t>(Rows.Count()), 1);
    // The first pass raises this to the widest span found, which ends the loop there. With spans
    // of 1 and 3 the passes are 1, 2 and 3, and rows whose widest span is 1 are passed over in the
    // last two.
    int32_t MaxSpan = 1;
    for (int32_t Span = 1; Span <= MaxSpan; ++Span)
        for (int32_t R = 0; R < Rows.Count(); ++R) {
            if (RowMaxSpan[static_cast<size_t>(R)] < Span) continue;
            const TCellList& Row = *Rows[R];
            for (int32_t I = 0; I <= Row.Count() - Span; ++I) {
                const TCellObjBase* Slot = Row[I];
                if (!Slot) continue;
                if (Slot->FColSpan == Span) {
                    if (const TCellObj* Cell = SlotCell(Slot)) MeasureCell(Canvas, *Cell, I);
                } else if (Span == 1) {
                    int32_t& RowMax = RowMaxSpan[static_cast<size_t>(R)];
                    RowMax = std::max(RowMax, Slot->FColSpan);
                    MaxSpan = std::max(MaxSpan, RowMax);
                }
            }
        }
    // Minimum and maximum widths are scaled separately, each with its own unit, so the maximums
    // are lifted again where rounding would leave one below its minimum.
    if (RelSpecs > 0) {
        ScaleRelativeColumns(ColumnSpecs, Multis, MinWidths);
        ScaleRelativeColumns(ColumnSpecs, Multis, MaxWidths);
        KeepMaxAboveMin(0, NumCols - 1);
    }
}

void THtmlTable::MeasureCell(ThtMeasuringCanvas* Canvas, const TCellObj& Cell, int32_t I) {
    int32_t CellMin = 0, CellMax = 0, CellPercent = 0, CellMulti = 0;
    Cell.FCell.MinMaxWidth(Canvas, CellMin, CellMax, 0, 0);
    // The lower limit is applied before the upper one, so the upper one wins a conflict: limits of
    // 100 and 80 give 80. Limits that are not absolute have no effect here.
    if (Cell.FSpecWdMin.VType == wtAbsolute) {
        CellMin = std::max(CellMin, Cell.FSpecWdMin.Value);
        CellMax = std::max(CellMax, Cell.FSpecWdMin.Value);
    }
    if (Cell.FSpecWdMax.VType == wtAbsolute) {
        CellMin = std::min(CellMin, Cell.FSpecWdMax.Value);
        CellMax = std::min(CellMax, Cell.FSpecWdMax.Value);
    }
    const TWidthType CellType = Cell.FSpecWd.VType;
    switch (CellType) {
    case wtAbsolute:
        // An absolute width replaces both the measured content and the limits above.
        CellMin = CellMax = Cell.FSpecWd.Value;
        break;
    case wtPercent:
        CellPercent = Cell.FSpecWd.Value;
        break;
    case wtRelative:
        CellMulti = Cell.FSpecWd.Value;
        break;
    case wtNone:
        break;
    }
    CellMax = std::max(CellMax, CellMin);
    // Each column width includes one cell spacing and the cell's horizontal extra. The one spacing
    // still missing at the table's edge is added when the columns are summed.
    CellMin = SatAdd(CellMin, FCellSpacingHorz + Cell.FHzSpace);
    CellMax = SatAdd(CellMax, FCellSpacingHorz + Cell.FHzSpace);
    if (Cell.FColSpan == 1) {
        const auto K = static_cast<size_t>(I);
        MinWidths[K] = std::max(MinWidths[K], CellMin);
        MaxWidths[K] = std::max(MaxWidths[K], CellMax);
        Percents[K] = std::max(Percents[K], CellPercent);
        Multis[K] = std::max(Multis[K], CellMulti);
        // The test is strict, so a cell of equal rank leaves type and counts alone. A percent cell
        // turns a relative column into a percent column; in an absolute column it changes nothing.
        if (CellType != wtNone && Strength(ColumnSpecs[K]) < Strength(CellType)) {
            --ColumnCounts[ColumnSpecs[K]];
            ++ColumnCounts[CellType];
            ColumnSpecs[K] = CellType;
        }
    } else {
        SpreadSpanningCell(I, I + Cell.FColSpan - 1, CellMin, CellMax, CellPercent);
    }
}

void THtmlTable::SpreadSpanningCell(int32_t I, int32_t E, int32_t CellMin, int32_t CellMax, int32_t CellPercent) {
    const int32_t SpannedMin = Sum(MinWidths, I, E), SpannedMax = Sum(MaxWidths, I, E);
    // Columns that already hold the cell are left alone, and in that case its percentage is not
    // passed on either.
    if (CellMin <= SpannedMin && CellMax <= SpannedMax) return;
    TIntegerPerWidthType Counts{};
    int64_t SpannedPercent = 0, SpannedMulti = 0;
    for (int32_t K = I; K <= E; ++K) {
        const auto C = static_cast<size_t>(K);
        ++Counts[ColumnSpecs[C]];
        if (ColumnSpecs[C] == wtPercent) SpannedPercent += Percents[C];
        if (ColumnSpecs[C] == wtRelative) SpannedMulti += Multis[C];
    }
    const auto Columns = [&](TIntArray& W, TWidthType T) { return TColumnShare{ColumnSpecs, W, I, E, T}; };
    // What the columns of other types in the span take up; they keep their widths while those of
    // type T absorb the change.
    const auto OtherThan = [&](const TIntArray& W, TWidthType T) {
        int64_t Result = 0;
        for (int32_t K = I; K <= E; ++K)
            if (ColumnSpecs[static_cast<size_t>(K)] != T) Result += W[static_cast<size_t>(K)];
        return Saturated(Result);
    };
    // A cell that needs 100 over untyped columns of 20 and 30 and an absolute one of 10 leaves 90
    // for the untyped pair. Their total goes from 50 to 90, making them 36 and 54, and the span
    // adds up to 100.
    const auto SpreadByScaling = [&](TWidthType T) {
        if (CellMin > SpannedMin) {
            const int32_t OtherMin = OtherThan(MinWidths, T);
            Columns(MinWidths, T).Scale(CellMin - OtherMin, SpannedMin - OtherMin, Counts[T]);
        }
        if (CellMax > SpannedMax) {
            const int32_t OtherMax = OtherThan(MaxWidths, T);
            Columns(MaxWidths, T).Scale(CellMax - OtherMax, SpannedMax - OtherMax, Counts[T]);
        }
    };
    const auto SpreadByFlexibility = [&](TWidthType T) {
        // Sized for the whole table, since Increase looks weights up by table column. It is filled
        // before either array changes, so both increases share by the same weights.
        TIntArray Flex(MaxWidths.size());
        for (size_t K = 0; K < Flex.size(); ++K) Flex[K] = MaxWidths[K] - MinWidths[K];
        const int32_t Total = SpannedMax - SpannedMin;
        if (CellMin > SpannedMin) Columns(MinWidths, T).Increase(CellMin - SpannedMin, Total, Counts[T], Flex);
        if (CellMax > SpannedMax) Columns(MaxWidths, T).Increase(CellMax - SpannedMax, Total, Counts[T], Flex);
    };
    if (CellPercent > 0) {
        // The columns together already claim more than the cell asks for, so they stay as they
        // are, widths included.
        if (SpannedPercent > CellPercent) return;
        if (Counts[wtNone] > 0) {
            // The untyped columns share what the cell's percentage leaves.
            Columns(Percents, wtNone).Scale(Saturated(CellPercent - SpannedPercent), 0, Counts[wtNone]);
            // Must follow the sharing, which finds the untyped columns by their type. With 500 for
            // the cell, 300 already taken and two untyped columns, each gets 100, and then the
            // whole span counts as percent columns.
            for (int32_t K = I; K <= E; ++K) ColumnSpecs[static_cast<size_t>(K)] = wtPercent;
            return;
        }
    }
    // Just one type in the span absorbs the missing width, the least fixed one present: untyped,
    // then relative, then percent, and absolute only when there is nothing else.
    if (Counts[wtNone] > 0) {
        SpreadByScaling(wtNone);
    } else if (Counts[wtRelative] > 0) {
        if (SpannedMulti > 0) {
            const auto Multi = Saturated(SpannedMulti);
            if (CellMin > SpannedMin) SetRelativeColumns(ColumnSpecs, Multis, MinWidths, I, E, CellMin, Multi, true);
            if (CellMax > SpannedMax) SetRelativeColumns(ColumnSpecs, Multis, MaxWidths, I, E, CellMax, Multi, true);
        } else if (SpannedMax > SpannedMin) {
            SpreadByFlexibility(wtRelative);
        } else {
            SpreadByScaling(wtRelative);
        }
    } else if (Counts[wtPercent] > 0) {
        if (SpannedMax > SpannedMin) {
            SpreadByFlexibility(wtPercent);
        } else if (SpannedPercent > 0) {
            const auto Percent = Saturated(SpannedPercent);
            // The percent columns grow by the difference, by their percentages.
            const auto IncreasePercentColumns = [&](TIntArray& W, int32_t New, int32_t Old) {
                // Percentages serve as the weights. For a need of 160 over columns of 40 and 60
                // with 200 and 400, the missing 60 is split into 20 and 40, giving 60 and 100.
                Columns(W, wtPercent).Increase(New - Old, Percent, Counts[wtPercent], Percents);
            };
            if (CellMin > SpannedMin) IncreasePercentColumns(MinWidths, CellMin, SpannedMin);
            if (CellMax > SpannedMax) IncreasePercentColumns(MaxWidths, CellMax, SpannedMax);
        } else {
            SpreadByScaling(wtPercent);
        }
    } else {
        SpreadByScaling(wtAbsolute);
    }
    KeepMaxAboveMin(I, E);
}

// The difference of maximum and minimum serves as a weight elsewhere, and a negative weight would
// turn a share round.
void THtmlTable::KeepMaxAboveMin(int32_t Start, int32_t End) {
    for (int32_t K = Start; K <= End; ++K) {
        const auto C = static_cast<size_t>(K);
        MaxWidths[C] = std::max(MaxWidths[C], MinWidths[C]);
    }
}

// Gives 0 without an owner block, as in a print copy that has not been given one yet. Callers take
// 0 as no limit.
int32_t THtmlTable::OwnerMinWidth() const { return FOwnerTableBlock ? FOwnerTableBlock->MargArray[piMinWidth] : 0; }

int32_t THtmlTable::OwnerMaxWidth() const { return FOwnerTableBlock ? FOwnerTableBlock->MargArray[piMaxWidth] : 0; }

void THtmlTable::MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t, int32_t) {
    // The order matters: the grid must exist before its columns can be measured.
    Initialize();
    GatherColumnWidths(Canvas);
    // Adds the closing spacing, so three columns carry four spacings in all. The table's own width
    // is a lower bound for both results.
    Min = std::max(SatAdd(Sum(MinWidths), FCellSpacingHorz), tblWidthAttr);
    Max = std::max(SatAdd(Sum(MaxWidths), FCellSpacingHorz), tblWidthAttr);
    if (const int32_t MinWidth = OwnerMinWidth(); MinWidth > 0) {
        Min = std::max(Min, MinWidth);
        Max = std::max(Max, MinWidth);
    }
    // Applied last, so the owner's maximum wins over its minimum, the table's width and the
    // content.
    if (const int32_t MaxWidth = OwnerMaxWidth(); MaxWidth > 0) {
        Min = std::min(Min, MaxWidth);
        Max = std::min(Max, MaxWidth);
    }
}

// ---- Choosing the widths ---------------------------------------------------------------

void THtmlTable::DistributeWidth(TWidthType T, int32_t Old, int32_t New, int32_t Count) {
    // The whole table is to go from Old to New, and the columns of type T absorb the difference
    // while the others stay. Their room to grow, maximum less minimum, serves as the weight.
    TIntArray Flex(Widths.size());
    int64_t FlexSum = 0, KeySum = 0;
    for (size_t K = 0; K < Flex.size(); ++K) {
        Flex[K] = MaxWidths[K] - MinWidths[K];
        if (ColumnSpecs[K] == T) {
            FlexSum += Flex[K];
            KeySum += Widths[K];
        }
    }
    TColumnShare Columns{ColumnSpecs, Widths, 0, NumCols - 1, T};
    // Without flexibility the columns are scaled by their present widths. If they make up 200 of a
    // table of 300 that is to become 360, their total goes from 200 to 260.
    if (FlexSum != 0)
        Columns.Increase(SatSub(New, Old), Saturated(FlexSum), Count, Flex);
    else
        Columns.Scale(Saturated(int64_t{New} - Old + KeySum), Saturated(KeySum), Count);
}

// Fills Widths and returns the table's width. It starts from the minimums, raises absolute columns
// to their maximums, lets percent columns grow towards their shares, and gives the room still left
// to one type of column.
int32_t THtmlTable::AssignColumnWidths(ThtMeasuringCanvas* Canvas, int32_t Y, TIndentManager& IMgr) {
    const bool Specified = tblWidthAttr > 0;
    int32_t Avail = Specified ? tblWidthAttr : SatSub(IMgr.RightSide(Y), IMgr.LeftIndent(Y));
    // The closing spacing is set aside here and added back by Finish, so Avail can be compared
    // directly with sums of columns.
    Avail = SatSub(Avail, FCellSpacingHorz);
    Initialize();
    GatherColumnWidths(Canvas);
    int32_t TotalMin = Sum(MinWidths), TotalMax = Sum(MaxWidths);
    if (const int32_t MinWidth = OwnerMinWidth(); MinWidth > 0) TotalMin = std::max(TotalMin, MinWidth);
    if (const int32_t MaxWidth = OwnerMaxWidth(); MaxWidth > 0) TotalMax = std::min(TotalMax, MaxWidth);
    const auto Count = [this](TWidthType T) {
        return static_cast<int32_t>(std::count(ColumnSpecs.begin(), ColumnSpecs.end(), T));
    };
    const auto Finish = [this] { return SatAdd(FCellSpacingHorz, Sum(Widths)); };
    Widths = MinWidths;
    // When the minimums do not fit, no column is cut below its own, and the table may become wider
    // than the room.
    if (TotalMin > Avail) return Finish();

    const int32_t PercentCount = Count(wtPercent), AbsCount = Count(wtAbsolute);
    int32_t PercentPositive = 0;
    for (size_t K = 0; K < Widths.size(); ++K) {
        if (ColumnSpecs[K] == wtAbsolute) Widths[K] = MaxWidths[K];
        if (ColumnSpecs[K] == wtPercent && Percents[K] > 0) ++PercentPositive;
    }
    // The minimums were found to fit above, so any excess comes from raising the absolute columns,
    // and they alone give it back.
    if (int32_t W = Sum(Widths); W > Avail) {
        DistributeWidth(wtAbsolute, W, Avail, AbsCount);
        return Finish();
    }
    if (PercentPositive > 0 && Avail > 0) {
        // Each percent column grows towards its share of Avail, the ones
        // furthest below it most; over 100% in all, they shrink together.
        const int32_t Divisor = std::max(Sum(Percents), 1000);
        // How far each percent column lies below its share, in thousandths of Avail. With Avail
        // 400, a percentage of 500 out of 1000 and a minimum of 100, it is (0.5 - 0.25) * 1000 =
        // 250.
        TIntArray Deficit(Widths.size(), 0);
        int64_t DefSum = 0;
        for (size_t K = 0; K < Widths.size(); ++K) {
            if (ColumnSpecs[K] != wtPercent) continue;
            const double D =
                (static_cast<double>(Percents[K]) / Divisor - static_cast<double>(MinWidths[K]) / Avail) * 1000;
            Deficit[K] = D > 0 ? static_cast<int32_t>(std::trunc(D)) : 0;
            DefSum += Deficit[K];
        }
        // Only the room the absolute columns leave, which may be less
        // than the room above the minimums.
        const int32_t Extra = Avail - std::max(TotalMin, Sum(Widths));
        // Columns already at or above their share are left out and keep their minimum widths.
        std::vector<size_t> Cols;
        for (size_t K = Widths.size(); K-- > 0;)
            if (ColumnSpecs[K] == wtPercent && Deficit[K] > 0) Cols.push_back(K);
        int64_t Acc = 0, Done = 0;
        for (size_t N = 0; N < Cols.size(); ++N) {
            const size_t K = Cols[N];
            // No column grows past its share of Avail. The cap cannot shrink a column either,
            // since a positive deficit means that its share is above its minimum.
            const int32_t Cap = Share(Avail, Percents[K], Divisor);
            if (N + 1 < Cols.size()) {
                Acc += Deficit[K];
                const int64_t X = Share(Extra, Acc, DefSum) - Done;
                Widths[K] = std::min(Saturated(Widths[K] + X), Cap);
                // Done counts X as it was before the cap, so what a cap cuts off is not passed to
                // the next column but stays free for the step below. With Avail 400, minimums 100,
                // 50 and 40 and percentages 500 and 250 for the first two, Extra is 210: the
                // second is offered 70 and capped at 100, the first is capped at 200, and 60
                // remain.
                Done += X;
            } else {
                Widths[K] = std::min(Saturated(int64_t{Widths[K]} + Extra - Done), Cap);
            }
        }
    }
    // The percent columns took no more than the room there was: W <= Avail.
    const int32_t W = Sum(Widths);
    // A table without a width of its own is not stretched: if the maximums fit, they replace
    // everything chosen so far, the growth of percent columns included.
    if (!Specified && TotalMax <= Avail) {
        Widths = MaxWidths;
    } else if (W < Avail) {
        int64_t RelativeSum = 0, MultiTotal = 0;
        bool Weighted = false;  // a relative column has a weight to share by
        for (size_t K = 0; K < Widths.size(); ++K) {
            MultiTotal += Multis[K];
            if (ColumnSpecs[K] != wtRelative) continue;
            RelativeSum += Widths[K];
            Weighted = Weighted || Multis[K] > 0;
        }
        // All of the free room goes to one type, in the order untyped, relative, percent,
        // absolute. Weighted relative columns are given their present total plus the room: weights
        // 1 and 2 with widths 30 and 60 and 60 free share 150 as 50 and 100.
        if (const int32_t Untyped = Count(wtNone); Untyped > 0)
            DistributeWidth(wtNone, W, Avail, Untyped);
        else if (const int32_t Relative = Count(wtRelative); Weighted && MultiTotal > 0)
            SetRelativeColumns(ColumnSpecs, Multis, Widths, 0, NumCols - 1, Saturated(RelativeSum + Avail - W),
                               Saturated(MultiTotal), false);
        else if (Relative > 0)  // weights of 0 only: shared as untyped columns would be
            DistributeWidth(wtRelative, W, Avail, Relative);
        else if (PercentCount > 0)
            DistributeWidth(wtPercent, W, Avail, PercentCount);
        else
            DistributeWidth(wtAbsolute, W, Avail, AbsCount);
    }
    return Finish();
}
