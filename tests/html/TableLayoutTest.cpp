// Tables laid out: small parsed pages through the document's layout pass,
// each table found by its id: the grid made rectangular, the column widths
// chosen, the row heights shared out, the layout cache and the measuring
// done in a pass, the table block's width and place, and the cell borders
// the TABLE element sets.
#include <gtest/gtest.h>

#include <vector>

#include "html/layout/Lengths.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/layout/Tables.h"
#include "tests/html/BlockPages.h"

namespace {

// Lays out small HTML pages at a chosen page width and compares the table objects that come out
// with expected numbers. Most tests run a list of cases: each builds a page, passes it to LayOut,
// then finds the table or its cells again by id, because the page of the case before has been
// replaced. The fixture supplies those lookups, and its base supplies the document and the
// measuring canvas. A few tests go further and call the table's or the document's layout directly,
// after changing a stored value, to learn which results are kept and which are computed again.
// Expected widths come from boxes of fixed size, or from the table's own measured minimums and
// maximums where text is involved.
class TableLayout : public testing::Test, protected TBlockPage {
protected:
    THtmlTable& TableOf(const String& Id) {
        // The call needs this-> because the local variable Block already hides the base's method
        // of that name inside its own initializer.
        auto* Block = dynamic_cast<TTableBlock*>(&this->Block(Id));
        // The pointer cast yields null for a block of another type, and throwing here ends the
        // test with a message instead of dereferencing that null.
        if (!Block) throw std::runtime_error("no table block");
        return *Block->Table;
    }
    // Column counts grid slots, not TD elements: in a row that starts under a cell spanning down,
    // the row's own first cell is at column 1. Asking for a slot that holds a placeholder makes
    // the reference cast throw std::bad_cast.
    TCellObj& CellOf(const String& Id, int32_t Row, int32_t Column) {
        return dynamic_cast<TCellObj&>(*(*TableOf(Id).Rows[Row])[Column]);
    }
};

// The grid, a row per line: "c" a cell with its spans, "-" a placeholder.
String GridOf(const THtmlTable& Table) {
    // A slot adds its text and a space, a row ends in a bar, and the column span comes before the
    // row span. Two rows under a cell spanning two by two, with one cell beside it in each, give
    // "c2x2 - c1x1 |- - c1x1 |". A table without rows gives the empty string.
    String Result;
    for (int32_t R = 0; R < Table.Rows.Count(); ++R) {
        const TCellList& Row = *Table.Rows[R];
        for (int32_t C = 0; C < Row.Count(); ++C) {
            const TCellObjBase* Slot = Row[C];
            if (dynamic_cast<const TCellObj*>(Slot))
                Result += L"c" + std::to_wstring(Slot->FColSpan) + L"x" + std::to_wstring(Slot->FRowSpan) + L" ";
            else
                Result += L"- ";
        }
        Result += L"|";
    }
    return Result;
}

// Fixed-size content, so that cells measure alike on every platform.
String Box(int32_t Width, int32_t Height) {
    // The fixed width is the minimum and the maximum of the cell's content at once, so a cell
    // holding Box(50, 5) asks for exactly 50 pixels when nothing is added by padding, borders or
    // spacing.
    return L"<div style='width:" + std::to_wstring(Width) + L"px;height:" + std::to_wstring(Height) + L"px'></div>";
}

// The tag is left open so that a case can add attributes of its own; the case must then close it
// with the ">" that starts its text. With no margin, spacing or padding, the whole page width is
// open to the table and column widths equal content widths.
const String Tight = L"<body style='margin:0'><table id=t cellspacing=0 cellpadding=0 ";

TEST_F(TableLayout, TheGridIsMadeRectangular) {
    const struct {
        const char* Name;
        String Html;
        int32_t NumCols;
        // Null leaves the slots unchecked, as for the span of two thousand million, whose expected
        // text would run to MaxCellSpan slots; the column count and the size of Widths are still
        // compared.
        const wchar_t* Grid;
    } Cases[] = {
        {"a short row gets placeholders", Tight + L"><tr><td><td><td><tr><td></table>", 3,
         L"c1x1 c1x1 c1x1 |c1x1 - - |"},
        {"a row span reaches no further than the last row", Tight + L"><tr><td rowspan=5><td><tr><td></table>", 2,
         L"c1x2 c1x1 |- c1x1 |"},
        {"a column span leaves placeholders beside its cell", Tight + L"><tr><td colspan=3><tr><td><td></table>", 3,
         L"c3x1 - - |c1x1 c1x1 - |"},
        {"a cell spanning both ways covers a rectangle",
         Tight + L"><tr><td colspan=2 rowspan=2><td><tr><td><tr><td><td><td></table>", 3,
         L"c2x2 - c1x1 |- - c1x1 |c1x1 c1x1 c1x1 |"},
        {"a huge column span is held at a thousand", Tight + L"><tr><td colspan=2000000000></table>", MaxCellSpan,
         nullptr},
        {"a table without rows has no columns", Tight + L"></table>", 0, L""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, 600);
        THtmlTable& Table = TableOf(L"t");
        EXPECT_EQ(Table.NumCols, Case.NumCols);
        if (Case.Grid) {
            EXPECT_EQ(GridOf(Table), Case.Grid);
        }
        // Widths must have one entry a column even where no row exists, which for the empty table
        // means no entries.
        EXPECT_EQ(Table.Widths.size(), static_cast<size_t>(Case.NumCols));
    }
}

// The expected widths follow from the sizes in the page. Shares of 60% and 60% exceed the whole,
// so 500 pixels split into 250 and 250. With padding 5 and a border of 2 on both sides, 50 becomes
// 50 + 10 + 4 = 64, while the borderless 70 becomes 80. A WIDTH of 300 over contents of 50 and 70
// gives 300 * 50 / 120 = 125 and 300 * 70 / 120 = 175.
TEST_F(TableLayout, ColumnWidths) {
    // For the spanning percentage, 30% less the neighbour's 10% leaves 20% for the untyped column.
    // The two then ask for 200 and 100 of 1000 pixels and grow in that proportion of two to one,
    // to 667 and 333. Where a 10% column stands in a table of 100, it keeps its 10 pixels and the
    // column weighted 0 takes the other 90.
    const struct {
        const char* Name;
        String Html;
        int32_t PageWidth;
        // Rounding and weights show in the spans. A minimum of 13 over contents 0, 0, 1 and 1
        // gives 13 / 2 = 6 to the third column and the remaining 7 to the last. With weights 3 and
        // 7, the first column's content of 15 makes 5 pixels a unit, so the second becomes 35,
        // although the spanning cell's 33 would already fit into less.
        std::vector<int32_t> Widths;
    } Cases[] = {
        {"two columns of 60% are held at half each",
         Tight + L"width=500><tr><td width=60%><td width=60%></table>",
         600,
         {250, 250}},
        {"an unsized table takes its columns' maximums",
         Tight + L"><tr><td>" + Box(50, 5) + L"<td>" + Box(70, 5) + L"</table>",
         600,
         {50, 70}},
        {"a padded table without WIDTH takes its cells' maximums with their padding and borders",
         L"<body style='margin:0'><table id=t cellspacing=0 cellpadding=5><tr><td style='border:2px solid'>" +
             Box(50, 5) + L"<td>" + Box(70, 5) + L"</table>",
         600,
         {64, 80}},
        {"a WIDTH is met exactly, shared by size",
         Tight + L"width=300><tr><td>" + Box(50, 5) + L"<td>" + Box(70, 5) + L"</table>",
         600,
         {125, 175}},
        {"a table narrower than its minimums overflows at them",
         Tight + L"><tr><td>" + Box(50, 5) + L"<td>" + Box(70, 5) + L"</table>",
         100,
         {50, 70}},
        {"a 30% cell spanning an untyped column beside 10% makes it a 20% column",
         Tight + L"width=1000><tr><td><td width=10%><tr><td colspan=2 width=30%>" + Box(100, 5) + L"</table>",
         1200,
         {667, 333}},
        {"weights share the room", Tight + L"width=400><tr><td width=1*><td width=3*></table>", 600, {100, 300}},
        {"weights of 0 only share the room equally",
         Tight + L"width=300><tr><td width=0*><td width=0*></table>",
         600,
         {150, 150}},
        {"weights left only in columns of another kind leave the room to the weightless",
         Tight + L"width=100><tr><td width=1*><td width=0*><tr><td width=10%></table>",
         600,
         {10, 90}},
        {"a COL's weight under a percent column leaves the room to the weightless",
         Tight + L"width=100><col width=1*><tr><td width=10%><td width=0*></table>",
         600,
         {10, 90}},
        {"a span's minimum shared by size leaves no column below zero",
         Tight + L"><tr><td><td><td>" + Box(1, 5) + L"<td>" + Box(1, 5) + L"<tr><td colspan=4>" + Box(13, 5) +
             L"</table>",
         600,
         {0, 0, 6, 7}},
        {"a span's minimum shared by weight keeps the weights of columns already wider",
         Tight + L"><tr><td width=3*>" + Box(15, 5) + L"<td width=7*>" + Box(16, 5) + L"<tr><td colspan=2 width=33></table>",
         600,
         {15, 35}},
        {"cell spacing stands before every column and after the last",
         L"<body style='margin:0'><table id=t cellspacing=4 cellpadding=0><tr><td>" + Box(50, 5) + L"<td>" +
             Box(70, 5) + L"</table>",
         600,
         {54, 74}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, Case.PageWidth);
        THtmlTable& Table = TableOf(L"t");
        EXPECT_EQ(Table.Widths, Case.Widths);
        // A column's width includes the spacing before it, so the one gap after the last column
        // has to be added. With spacing 4 the columns are 54 and 74 and the table is 4 + 54 + 74 =
        // 132 wide.
        int32_t Sum = Table.CellSpacingHorz();
        for (int32_t W : Table.Widths) Sum += W;
        EXPECT_EQ(Table.TableWidth, Sum);
    }
}

// An absolute column whose words make its maximum wider than its minimum
// is laid at that maximum; the percent columns may then widen only into
// what is left, and none is shrunk below nothing to make up for it.
TEST_F(TableLayout, PercentColumnsWidenOnlyIntoTheRoomTheAbsoluteColumnsLeave) {
    LayOut(Tight + L"width=100><tr><td width=20><td width=50%><td width=1%><tr><td>ab ab ab ab<td><td>ab ab ab ab</table>",
           600);
    // The measures of the words depend on the font, so the expectation is built from the table's
    // own minimums and maximums instead of fixed pixels.
    const THtmlTable& Table = TableOf(L"t");
    // These two conditions must hold for the case to mean anything: the first column has to have
    // words that can wrap, and after its maximum and the third column's minimum some of the 100
    // pixels must remain for the second.
    ASSERT_GT(Table.MaxWidths[0], Table.MinWidths[0]);
    ASSERT_LT(Table.MaxWidths[0] + Table.MinWidths[2], 100);
    // The three widths add up to 100. If the first column's maximum were 60 and the third's
    // minimum 12, the second would get 28, less than the 50 its percentage asks for.
    EXPECT_EQ(Table.Widths,
              (TIntArray{Table.MaxWidths[0], 100 - Table.MaxWidths[0] - Table.MinWidths[2], Table.MinWidths[2]}));
}

// Absolute columns laid at maximums wider than the table give the excess
// back by what their words can spare: the table is met exactly and no
// column ends below its minimum, however little room is left above them.
TEST_F(TableLayout, AbsoluteColumnsTooWideShrinkNoneBelowItsMinimum) {
    const auto Page = [](int32_t Width) {
        return Tight + L"width=" + std::to_wstring(Width) +
               L"><tr><td width=10><td width=10><td width=10><tr><td>ab ab ab ab ab ab<td>ab<td>ab ab ab</table>";
    };
    // A first layout in a table far wider than its words gives the measures from which the tested
    // widths are derived. They are copied, since the layouts below replace the page and its table.
    LayOut(Page(1000), 1200);
    const TIntArray Min = TableOf(L"t").MinWidths, Max = TableOf(L"t").MaxWidths;
    ASSERT_EQ(TableOf(L"t").ColumnSpecs, (TWidthTypeArray{wtAbsolute, wtAbsolute, wtAbsolute}));
    int32_t MinSum = 0, MaxSum = 0;
    for (size_t K = 0; K < Min.size(); ++K) {
        MinSum += Min[K];
        MaxSum += Max[K];
    }
    // The gap keeps MaxSum - 1 above MinSum + 1, so the widths tried below really run from no
    // spare room to nearly enough.
    ASSERT_GT(MaxSum, MinSum + 2);
    // The first width leaves no choice: with the total equal to the sum of the minimums and no
    // column below its own, each column must sit exactly at its minimum. The second has a single
    // spare pixel, where a rounding error in sharing the excess would show, and the last is one
    // pixel short of the maximums.
    for (const int32_t Width : {MinSum, MinSum + 1, (MinSum + MaxSum) / 2, MaxSum - 1}) {
        SCOPED_TRACE(Width);
        LayOut(Page(Width), 1200);
        const THtmlTable& Table = TableOf(L"t");
        EXPECT_EQ(Table.TableWidth, Width);
        for (size_t K = 0; K < Min.size(); ++K) {
            EXPECT_GE(Table.Widths[K], Min[K]) << K;
            EXPECT_LE(Table.Widths[K], Max[K]) << K;
        }
    }
}

TEST_F(TableLayout, ASpanningPercentageTurnsItsUntypedColumnIntoAPercentColumn) {
    LayOut(Tight + L"width=1000><tr><td><td width=10%><tr><td colspan=2 width=30%>" + Box(100, 5) + L"</table>", 1200);
    const THtmlTable& Table = TableOf(L"t");
    // Percentages are stored in tenths, so 200 stands for 20%: the spanning cell's 300 less the
    // 100 that the second column has of its own.
    EXPECT_EQ(Table.Percents, (TIntArray{200, 100}));
    EXPECT_EQ(Table.ColumnSpecs, (TWidthTypeArray{wtPercent, wtPercent}));
}

// The cell of 100 spans three rows of 10, which leaves a surplus of 70. Each row gets 70 / 3 = 23
// and the last also takes the odd pixel, giving 33, 33 and 34. Where one row has a height of 20 in
// a table of 100, it keeps 20 and the other takes the remaining 80.
TEST_F(TableLayout, RowHeights) {
    const struct {
        const char* Name;
        String Html;
        // With percentages of 50 and 80 the rows ask for 130 of 100 pixels, while their contents
        // need 20. The 80 pixels above the least are spread over the 110 asked above it: 10 + 40 *
        // 80 / 110 is 39, and 10 + 70 * 80 / 110 rounds to 61. Asking for 20 and 30 falls short
        // instead, so both double to 40 and 60.
        std::vector<int32_t> Heights;
    } Cases[] = {
        {"a cell spanning three rows shares its surplus in thirds",
         Tight + L"><tr><td rowspan=3>" + Box(5, 100) + L"<td>" + Box(5, 10) + L"<tr><td>" + Box(5, 10) + L"<tr><td>" +
             Box(5, 10) + L"</table>",
         {33, 33, 34}},
        {"a table's height goes to the rows without one",
         Tight + L"height=100><tr height=20><td>" + Box(5, 10) + L"<tr><td>" + Box(5, 10) + L"</table>",
         {20, 80}},
        {"between the least and the asked heights rows are interpolated",
         Tight + L"height=100><tr><td height=50%>" + Box(5, 10) + L"<tr><td height=80%>" + Box(5, 10) + L"</table>",
         {39, 61}},
        {"rows that all ask grow in proportion",
         Tight + L"height=100><tr><td height=20%>" + Box(5, 10) + L"<tr><td height=30%>" + Box(5, 10) + L"</table>",
         {40, 60}},
        {"a row's pixel height is a least height", Tight + L"><tr height=30><td>" + Box(5, 10) + L"</table>", {30}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, 600);
        const THtmlTable& Table = TableOf(L"t");
        EXPECT_EQ(Table.Heights, Case.Heights);
    }
}

TEST_F(TableLayout, ARowsHeightAttributeIsHeldAtAHundred) {
    const struct {
        const wchar_t* Height;
        // A pixel height is held between 0 and 100, so 250 becomes 100 and -5 becomes 0. A
        // percentage is kept in tenths, which is why 40% reads as 400 and is not cut by that
        // limit.
        TSpecWidth Expect;
    } Cases[] = {{L"250", {100, wtAbsolute}}, {L"40%", {400, wtPercent}}, {L"-5", {0, wtAbsolute}}};
    for (const auto& Case : Cases) {
        LayOut(Tight + L"><tr height=" + Case.Height + L"><td></table>", 600);
        const TSpecWidth Spec = TableOf(L"t").Rows[0]->SpecRowHeight;
        EXPECT_EQ(Spec.Value, Case.Expect.Value) << Case.Height;
        EXPECT_EQ(Spec.VType, Case.Expect.VType) << Case.Height;
    }
}

TEST_F(TableLayout, ASecondLayoutAtTheSamePlaceRecomputesNothing) {
    LayOut(Tight + L"><tr><td>" + Box(50, 10) + L"<td>" + Box(70, 20) + L"</table>", 600);
    THtmlTable& Table = TableOf(L"t");
    ASSERT_EQ(Table.Widths, (TIntArray{50, 70}));
    ASSERT_EQ(Table.Heights, (TIntArray{20}));
    TIndentManager IMgr;
    // The indents repeat the page width of 600 from the first layout, so that the call below
    // differs from it in nothing that would make the table lay itself out again.
    IMgr.Init(0, 600);
    int32_t MaxWidth = 0, Curs = Table.StartCurs;
    // Neither 7 nor 9 can come out of a layout of these boxes, so they serve as markers: a value
    // still there afterwards was kept, and one replaced was computed again.
    Table.Widths[0] = 7;
    Table.Heights[0] = 9;
    const int32_t Y = Table.YDraw;
    EXPECT_EQ(Table.DrawLogic1(Canvas.get(), 0, Y, 0, 0, 600, 0, 0, IMgr, MaxWidth, Curs), Table.SectionHeight);
    EXPECT_EQ(Table.Widths[0], 7) << "widths were chosen again";
    // The cursor has to move past the table's text even when the layout is reused, since the
    // caller goes on from it with whatever follows the table.
    EXPECT_EQ(Curs, Table.StartCurs + Table.Len);
    // Moved within the cycle: the widths again, the row heights kept.
    Curs = Table.StartCurs;
    // Only the vertical place differs from the call before. That is enough to choose the widths
    // again, turning the marker 7 back into 50, while the marker 9 in the heights survives and the
    // content's top follows the new place.
    Table.DrawLogic1(Canvas.get(), 0, Y + 10, 0, 0, 600, 0, 0, IMgr, MaxWidth, Curs);
    EXPECT_EQ(Table.Widths[0], 50);
    EXPECT_EQ(Table.Heights[0], 9);
    EXPECT_EQ(Table.ContentTop, Y + 10);
}

// The table's block, its width and its columns each ask for the columns'
// measures in a layout pass: the cells are measured for the first, and
// again only in the next pass.
TEST_F(TableLayout, CellsAreMeasuredOnceALayoutPass) {
    LayOut(Tight + L"><tr><td>" + Box(50, 10) + L"<td>" + Box(70, 20) + L"</table>", 600);
    THtmlTable& Table = TableOf(L"t");
    ASSERT_EQ(Table.MinWidths, (TIntArray{50, 70}));
    // Widening the cell directly tells the table nothing, so the change stays unseen until the
    // cells are measured again.
    CellOf(L"t", 0, 0).FSpecWd = {90, wtAbsolute};
    int32_t Min = 0, Max = 0;
    Table.MinMaxWidth(Canvas.get(), Min, Max, 600, 0);
    // The kept measures give 50 + 70 = 120; measuring anew would give 90 + 70 = 160.
    EXPECT_EQ(Min, 120) << "measured again within the pass";
    int32_t ScrollWidth = 0, Curs = 0;
    // A layout of the whole document starts a new pass, in which the kept measures no longer count
    // and the 90 is picked up.
    Document.DoLogic(Canvas.get(), 0, 600, 0, 0, ScrollWidth, Curs);
    EXPECT_EQ(Table.MinWidths, (TIntArray{90, 70}));
}

// Counts the text measured on the canvas it lends.
class TCountingCanvas : public ThtMeasuringCanvas {
public:
    // The canvas is borrowed by reference and must outlive this object. Calls are passed on
    // unchanged, so layout gets the same measures as without the counting.
    explicit TCountingCanvas(ThtMeasuringCanvas& Canvas) : FCanvas(Canvas) {}
    void SelectFont(ThtFont& Font) override { FCanvas.SelectFont(Font); }
    TSize TextExtent(const Char* S, int32_t Count) override {
        Characters += Count;
        return FCanvas.TextExtent(S, Count);
    }
    bool TextExtentEx(const Char* S, int32_t Count, int32_t MaxExtent, int32_t& Fit, TSize& Size) override {
        // The full Count is added, whatever number of characters turns out to fit, because the
        // cost is in the text handed over for measuring.
        Characters += Count;
        return FCanvas.TextExtentEx(S, Count, MaxExtent, Fit, Size);
    }
    void SetTextJustification(int32_t BreakExtra, int32_t BreakCount) override {
        FCanvas.SetTextJustification(BreakExtra, BreakCount);
    }

    int64_t Characters = 0;

private:
    ThtMeasuringCanvas& FCanvas;
};

// Each table of a nest is laid out once more for every table around it;
// its text is measured once a pass all the same, so the text measured
// grows with the depth as the text does.
TEST_F(TableLayout, NestedTablesMeasureTheirTextOnceAPass) {
    const auto MeasuredAtDepth = [&](int32_t Depth) {
        String Html = L"<body>";
        // A level's words stand in its first cell and the next table in its second, so one level
        // adds one table and 11 characters of text.
        for (int32_t Level = 0; Level < Depth; ++Level) Html += L"<table><tr><td>level words<td>";
        Html += L"the innermost cell";
        for (int32_t Level = 0; Level < Depth; ++Level) Html += L"</table>";
        Parse(Html);
        // Each depth gets a counter that starts at zero, and it sees just the single document
        // layout below, not the parsing before it.
        TCountingCanvas Counting(*Canvas);
        int32_t ScrollWidth = 0, Curs = 0;
        Document.DoLogic(&Counting, 0, 1200, 0, 0, ScrollWidth, Curs);
        return Counting.Characters;
    };
    const int64_t Shallow = MeasuredAtDepth(8), Deep = MeasuredAtDepth(16);
    // Without this, a layout that bypassed the counting canvas would leave both counts at zero and
    // satisfy the comparison below.
    ASSERT_GT(Shallow, 0);
    // The page holds 8 * 11 + 18 = 106 characters at depth 8 and 16 * 11 + 18 = 194 at depth 16,
    // about 1.8 times as many, which stays under the bound of two and a half. Measuring a level
    // once for every table around it as well would give 540 and 1784, a factor of 3.3, and fail.
    EXPECT_LE(Deep, 5 * Shallow / 2) << Shallow << " characters at depth 8";
}

// A path breaks nowhere, as in a browser: its column is at least as wide
// as all of it, though the table is too narrow for its other column's text.
TEST_F(TableLayout, APathInACellKeepsToOneLine) {
    LayOut(L"<body style='margin:0'><table id=t width=200><tr><td>/etc/passwd<td>the file that lists the "
           L"accounts of the system, one line for each user with its name, group and home</table>",
           600);
    const THtmlTable& Table = TableOf(L"t");
    // The second column must want more than the whole table, otherwise nothing would press on the
    // path's column.
    ASSERT_GT(Table.MaxWidths[1], 200);
    // Equal minimum and maximum mean that no place to break was found. A break after a slash would
    // make the minimum the width of the longest piece.
    EXPECT_EQ(Table.MinWidths[0], Table.MaxWidths[0]);
    const TSection* Path = CellOf(L"t", 0, 0).FCell[0]->AsSection();
    ASSERT_NE(Path, nullptr);
    EXPECT_EQ(Path->Lines.Count(), 1);
}

// What of a table's block a case checks.
enum TBlockField { tfWidth, tfMarginLeft, tfIndent, tfFloats };

// The smaller numbers follow directly: 80% of a page of 500 is 400, centring a table of 100 in 500
// leaves (500 - 100) / 2 = 200 on the left, and a float of 100 moves the table in by 100 and
// leaves it 400. The limit applies to a length or a column, not to the finished table, so two
// columns with huge weights come to twice MaxPageLength.
TEST_F(TableLayout, TableBlockWidths) {
    const struct {
        const char* Name;
        String Html;
        int32_t PageWidth;
        TBlockField Field;
        // Pixels for the first three fields, and for tfFloats the alignment value converted to a
        // number. A width of 2147483648 is one more than int32_t can hold, so expecting
        // MaxPageLength also shows that it does not wrap round to a negative one.
        int32_t Value;
    } Cases[] = {
        {"WIDTH 50% of 600", Tight + L"width=50%><tr><td></table>", 600, tfWidth, 300},
        {"WIDTH 150% is none", Tight + L"width=150%><tr><td>" + Box(50, 5) + L"</table>", 600, tfWidth, 50},
        {"a style width of 80% replaces WIDTH 200", Tight + L"width=200 style='width:80%'><tr><td></table>", 500, tfWidth,
         400},
        {"WIDTH beyond the page's limit is held to it", Tight + L"width=2147483648><tr><td><td></table>", 600,
         tfWidth, MaxPageLength},
        {"as is a style width", Tight + L"style='width:5000000px'><tr><td><td></table>", 600, tfWidth, MaxPageLength},
        {"and a column's", Tight + L"><col width=2147483648><tr><td><td></table>", 600, tfWidth, MaxPageLength},
        {"and a column's weight, a pixel a unit at least",
         Tight + L"><col width=2147483647*><col width=2147483647*><tr><td><td></table>", 600, tfWidth,
         2 * MaxPageLength},
        {"ALIGN=center centres an unsized table", Tight + L"align=center><tr><td>" + Box(100, 5) + L"</table>", 500,
         tfMarginLeft, 200},
        {"ALIGN=left floats it", Tight + L"align=left><tr><td>" + Box(100, 5) + L"</table>", 500, tfFloats, aLeft},
        {"ALIGN=right floats it", Tight + L"align=right><tr><td>" + Box(100, 5) + L"</table>", 500, tfFloats, aRight},
        {"beside a left float a table starts at its edge",
         L"<body style='margin:0'><div style='float:left;width:100px;height:50px'></div>"
         L"<table id=t cellspacing=0 cellpadding=0 width=100%><tr><td></table>",
         500, tfIndent, 100},
        {"and is narrowed by it",
         L"<body style='margin:0'><div style='float:left;width:100px;height:50px'></div>"
         L"<table id=t cellspacing=0 cellpadding=0 width=100%><tr><td></table>",
         500, tfWidth, 400},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, Case.PageWidth);
        auto& Block = dynamic_cast<TTableBlock&>(this->Block(L"t"));
        switch (Case.Field) {
        case tfWidth:
            EXPECT_EQ(Block.ContentWidth, Case.Value);
            break;
        case tfMarginLeft:
            EXPECT_EQ(Block.MargArray[MarginLeft], Case.Value);
            break;
        case tfIndent:
            EXPECT_EQ(Block.TableIndent, Case.Value);
            break;
        case tfFloats:
            EXPECT_EQ(Block.Floating(), Case.Value);
            break;
        }
    }
}

// CELLSPACING reaches the table through the cascade, as border-spacing does.
TEST_F(TableLayout, SpacingBeyondThePagesLimitIsHeldToIt) {
    for (const wchar_t* Table :
         {L"<table id=t cellspacing=99999999999>", L"<table id=t style='border-spacing:5000000px 7000000px'>"}) {
        SCOPED_TRACE(UTF8Encode(Table));
        // The first piece is made a String because two plain character pointers cannot be added.
        LayOut(String(L"<body style='margin:0'>") + Table + L"<tr><td>a<td>b</table>", 600);
        // The style asks for different horizontal and vertical spacings, 5000000 and 7000000
        // pixels, and both must end at the same limit.
        EXPECT_EQ(TableOf(L"t").CellSpacingHorz(), MaxPageLength);
        EXPECT_EQ(TableOf(L"t").CellSpacingVert(), MaxPageLength);
    }
}

TEST_F(TableLayout, ACaptionWidensItsTableToItsLongestWordOnly) {
    LayOut(
        L"<body style='margin:0'><table id=t cellspacing=0 cellpadding=0><caption id=c>Wonderful "
        L"captions stretch tables</caption><tr><td>" +
            Box(10, 5) + L"</table>",
        600);
    // With a caption, the id leads to the block that wraps caption and table, so the lookup
    // through TableOf is not used here.
    auto& Wrapper = dynamic_cast<TTableAndCaptionBlock&>(Block(L"t"));
    ASSERT_NE(Wrapper.CaptionBlock(), nullptr);
    int32_t CaptionMin = 0, CaptionMax = 0;
    Wrapper.CaptionBlock()->MinMaxWidth(Canvas.get(), CaptionMin, CaptionMax, 600, 0);
    // The longest word must be wider than the 10-pixel cell, or the cell would set the width. The
    // caption must also be able to wrap, or its minimum and maximum could not be told apart in the
    // result.
    ASSERT_GT(CaptionMin, 10);
    ASSERT_LT(CaptionMin, CaptionMax);
    EXPECT_EQ(Wrapper.ContentWidth, CaptionMin);
}

TEST_F(TableLayout, BorderAndFrameSetTheBlocksBorders) {
    const struct {
        const char* Name;
        const wchar_t* Attributes;
        ThtBorderStyle Top, Left;
        int32_t Width;
    } Cases[] = {
        {"FRAME=void with BORDER=2 keeps an outset border", L"frame=void border=2", bssOutset, bssOutset, 2},
        {"FRAME=above with BORDER=3 only on top", L"frame=above border=3", bssSolid, bssNone, 3},
        {"BORDER=0 draws none", L"border=0", bssNone, bssNone, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LayOut(String(L"<body style='margin:0'><table id=t ") + Case.Attributes + L"><tr><td></table>", 600);
        const TBlock& Block = this->Block(L"t");
        EXPECT_EQ(Block.MargArray[BorderTopStyle], Case.Top);
        EXPECT_EQ(Block.MargArray[BorderLeftStyle], Case.Left);
        // A side without a style draws nothing, so its width is left unchecked.
        if (Case.Top != bssNone) {
            EXPECT_EQ(Block.MargArray[BorderTopWidth], Case.Width);
        }
    }
}

TEST_F(TableLayout, TheTableSetsItsCellsBorders) {
    const struct {
        const char* Name;
        String Html;
        ThtBorderStyle Top, Right, Bottom, Left;
        // This is the border width the cell is laid out with, taken from FBrd, while the styles
        // are read from MargArray. The two can disagree: the cell in the RULES=none table has no
        // style and still a width of 1.
        int32_t LeftWidth;
    } Cases[] = {
        {"RULES=rows: solid above and below, none at the sides", L"<table id=t border=1 rules=rows><tr><td>x</table>",
         bssSolid, bssNone, bssSolid, bssNone, 0},
        {"unless a style rule sets a side",
         L"<style>td {border-left-style: dotted}</style><table id=t border=1 rules=rows><tr><td>x</table>", bssSolid,
         bssNone, bssSolid, bssDotted, 1},
        {"RULES=cols: the sides only", L"<table id=t border=1 rules=cols><tr><td>x</table>", bssNone, bssSolid, bssNone,
         bssSolid, 1},
        {"a style-less cell in BORDER=2 gets a 1-pixel border of no style",
         L"<table id=t border=2 rules=none><tr><td>x</table>", bssNone, bssNone, bssNone, bssNone, 1},
        {"RULES=all: the table's outset sides are the cell's inset ones",
         L"<table id=t border=1 rules=all><tr><td>x</table>", bssInset, bssInset, bssInset, bssInset, 1},
        {"and its inset sides outset, other styles as they are",
         L"<table id=t border=1 style='border-style: inset dotted inset solid'><tr><td>x</table>", bssOutset,
         bssDotted, bssOutset, bssSolid, 1},
        {"on every cell of the table, unless its own style sets a side",
         L"<style>.d {border-top-style: double}</style><table id=t border=3 "
         L"style='border-left-style: inset'><tr><td>x<td class=d>y</table>",
         bssDouble, bssInset, bssInset, bssOutset, 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LayOut(Case.Html, 600);
        // The last cell of the first row is examined, which matters for the page with two cells:
        // there it is the one of class d. Its top is its own double style, its left is the outset
        // counterpart of the table's inset, and its width stays 1 although the table has BORDER=3.
        const TCellObj& Cell = CellOf(L"t", 0, TableOf(L"t").Rows[0]->Count() - 1);
        EXPECT_EQ(Cell.MargArray[BorderTopStyle], Case.Top);
        EXPECT_EQ(Cell.MargArray[BorderRightStyle], Case.Right);
        EXPECT_EQ(Cell.MargArray[BorderBottomStyle], Case.Bottom);
        EXPECT_EQ(Cell.MargArray[BorderLeftStyle], Case.Left);
        EXPECT_EQ(Cell.FBrd.left, Case.LeftWidth);
    }
}

TEST_F(TableLayout, UnsetPaddingsTakeTheTables) {
    LayOut(
        L"<body style='margin:0'><table id=t cellpadding=7><tr><td style='padding:10%'>x<td "
        L"style='padding-left:3px'>y</table>",
        600);
    const TCellObj& Percent = CellOf(L"t", 0, 0);
    // A percentage does not count as a padding of the cell's own, so all of its sides fall back to
    // the CELLPADDING of 7. In the second cell the fallback works side by side: the left keeps 3
    // and the right takes 7.
    EXPECT_EQ(Percent.FPad.left, 7);
    EXPECT_EQ(Percent.FPad.top, 7);
    const TCellObj& Own = CellOf(L"t", 0, 1);
    EXPECT_EQ(Own.FPad.left, 3);
    EXPECT_EQ(Own.FPad.right, 7);
}

TEST_F(TableLayout, EachCellHasTheBoxOfItsOwnStyle) {
    // Alike cells in turn with cells whose style differs in one box slot
    // or in the colour their borders take.
    LayOut(L"<body style='color: #008000'><style>td {border: 2px solid; border-color: currentColor} .p {padding: "
           L"4px} .w {width: 30%} .blue {color: #0000ff}</style><table id=t cellpadding=1><tr><td>a<td>b<td "
           L"class=p>c<td>d<td class=blue>e<td class=w>f<td class=w>g<td>h</table>",
           900);
    // Plain cells follow the special ones so that a padding, colour or width type carried over
    // from the cell before would show. TColor holds blue in its high byte, hence 0xFF0000 for
    // #0000ff, while the green 0x008000 reads the same both ways.
    const struct {
        int32_t Padding;
        TColor BorderColor;
        TWidthType WidthType;
    } Cells[] = {{1, 0x008000, wtNone}, {1, 0x008000, wtNone},    {4, 0x008000, wtNone},    {1, 0x008000, wtNone},
                 {1, 0xFF0000, wtNone}, {1, 0x008000, wtPercent}, {1, 0x008000, wtPercent}, {1, 0x008000, wtNone}};
    for (int32_t C = 0; C < static_cast<int32_t>(std::size(Cells)); ++C) {
        SCOPED_TRACE(C);
        const TCellObj& Cell = CellOf(L"t", 0, C);
        EXPECT_EQ(Cell.FPad.left, Cells[C].Padding);
        // currentColor is resolved with the cell's own text colour, so the blue cell gets blue
        // borders from the same rule that makes the others green.
        EXPECT_EQ(Cell.MargArray[BorderTopColor], Cells[C].BorderColor);
        EXPECT_EQ(Cell.FSpecWd.VType, Cells[C].WidthType);
        EXPECT_EQ(Cell.FBrd.top, 2);
    }
}

// A cell alike the cell before it in box slots and colour shares that
// cell's box values as the style gives them; another reads its own.
TEST_F(TableLayout, AlikeCellsShareTheBoxValuesOfTheirStyle) {
    // Two style attributes give alike texts of their own: still alike.
    LayOut(L"<style>td {border: 2px solid} .p {padding: 4px} .w {width: 30%}</style><table id=t><tr><td>a<td>b<td "
           L"class=p>c<td class=p>d<td>e<td class=w>f<td style='padding: 5px'>g<td style='padding: 5px'>h"
           L"<td style='padding: 6px'>i</table>",
           900);
    const struct {
        // Sharing reaches back one cell: the fifth has the same box as the first two, but it
        // follows a padded one and so does not share with it. The entry of the first cell is not
        // compared, as nothing stands before it.
        bool SharesWithBefore;
        const wchar_t* Padding;
        const wchar_t* Width;
    } Cells[] = {{false, L"", L""},    {true, L"", L""},  {false, L"4px", L""}, {true, L"4px", L""},
                 {false, L"", L""},    {false, L"", L"30%"}, {false, L"5px", L""}, {true, L"5px", L""},
                 {false, L"6px", L""}};
    for (int32_t C = 0; C < static_cast<int32_t>(std::size(Cells)); ++C) {
        SCOPED_TRACE(C);
        const ThtVMarginArray& Given = CellOf(L"t", 0, C).MargArrayO();
        if (C > 0) {
            // The addresses are compared, not the contents, since two separate arrays with equal
            // values would not be shared.
            EXPECT_EQ(&Given == &CellOf(L"t", 0, C - 1).MargArrayO(), Cells[C].SharesWithBefore);
        }
        // These values are still the texts of the style, such as "4px" or "30%", and an empty text
        // means the style gave none.
        EXPECT_EQ(Given[PaddingLeft].TextValue(), Cells[C].Padding);
        EXPECT_EQ(Given[piWidth].TextValue(), Cells[C].Width);
        EXPECT_EQ(Given[BorderTopWidth].TextValue(), L"2px");
    }
}

// A cell alike the cell before it in its box but not in its vertical
// alignment, page breaks, empty-cells, overflow or background takes its own.
TEST_F(TableLayout, CellsAlikeInTheirBoxTakeTheRestOfTheirStyleAsTheirOwn) {
    LayOut(L"<style>td {border: 1px solid} .t {vertical-align: top} .b {page-break-before: always} "
           L".a {page-break-after: always} .k {page-break-inside: avoid} .e {empty-cells: hide} "
           L".o {overflow: hidden} .g {background-color: #0000ff}</style><table id=t><tr><td>1<td class=t>2"
           L"<td>3<td class=b>4<td>5<td class=a>6<td>7<td class=k>8<td>9<td class=e>10<td>11<td class=o>12"
           L"<td>13<td class=g>14<td>15</table>",
           900);
    const struct {
        ThtAlignmentStyle VAlign;
        bool Before, After, Intact, ShowEmpty, HideOverflow, Background;
    } Plain{aMiddle, false, false, false, true, false, false};
    // Builds an expectation that differs from Plain in the one member Change sets, so a failure
    // points at a single property.
    const auto With = [&](auto Change) {
        // Plain is const, but a copy declared with auto is not, which lets Change write to it.
        auto Cell = Plain;
        Change(Cell);
        return Cell;
    };
    const decltype(Plain) Cells[] = {
        Plain, With([](auto& C) { C.VAlign = aTop; }),
        Plain, With([](auto& C) { C.Before = true; }),
        Plain, With([](auto& C) { C.After = true; }),
        Plain, With([](auto& C) { C.Intact = true; }),
        Plain, With([](auto& C) { C.ShowEmpty = false; }),
        Plain, With([](auto& C) { C.HideOverflow = true; }),
        Plain, With([](auto& C) { C.Background = true; }),
        Plain,
    };
    // Plain cells stand between the changed ones, so both directions are covered: a changed cell
    // must not take the plain value before it, and the plain cell after it must not keep the
    // changed one.
    for (int32_t C = 0; C < static_cast<int32_t>(std::size(Cells)); ++C) {
        SCOPED_TRACE(C);
        const TCellObj& Cell = CellOf(L"t", 0, C);
        EXPECT_EQ(Cell.FVAlign, Cells[C].VAlign);
        EXPECT_EQ(Cell.BreakBefore, Cells[C].Before);
        EXPECT_EQ(Cell.BreakAfter, Cells[C].After);
        EXPECT_EQ(Cell.KeepIntact, Cells[C].Intact);
        EXPECT_EQ(Cell.FShowEmptyCells, Cells[C].ShowEmpty);
        EXPECT_EQ(Cell.FHideOverflow, Cells[C].HideOverflow);
        EXPECT_EQ(Cell.Cell()->BkGnd, Cells[C].Background);
    }
}

// A background colour in the slot that the element did not give itself
// gives the cell none, so that values read from a given one do not fit.
TEST(CellBoxValues, AColourTheElementDidNotGiveIsNoBackground) {
    auto Given = std::make_shared<TProperties>(false, 96);
    Given->AddPropertyByName(L"background-color", L"#0000ff", false);
    Given->Originals[BackgroundColor] = true;  // as the cascade marks what the element gives
    TCellBoxValues Box = TCellBoxValues::Read(*Given, false, 16, 8, 96);
    // Source is set by hand to the properties the values were read from, before Fit is asked to
    // compare against others.
    Box.Source = Given;
    EXPECT_EQ(Box.Background, 0xFF0000);
    // The clone lets the mark be cleared without touching the properties that Box was read from.
    // First it must fit as an exact copy, so that the later refusal can come from the mark alone.
    const auto Copy = Given->Clone();
    EXPECT_TRUE(Box.Fit(*Copy, false, 16, 8));
    Copy->Originals[BackgroundColor] = false;
    // The colour itself is still in the slot. If Fit looked at that value only, a cell could take
    // over a blue background that its own element did not give, where reading afresh yields
    // clNone.
    EXPECT_FALSE(Box.Fit(*Copy, false, 16, 8));
    EXPECT_EQ(TCellBoxValues::Read(*Copy, false, 16, 8, 96).Background, clNone);
}

}  // namespace
