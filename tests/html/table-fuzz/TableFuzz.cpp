/*
 * Turns the input into one HTML table, parses it, lays it out and checks the column widths that
 * result. The first five bytes choose the rows, columns, table width, spacing and page width;
 * after them AppendCell takes two bytes a cell from the same TBytes reader until the grid is full
 * or the input ends. The columns must add up for each table found, while the later checks apply
 * just where the minimum widths fit.
 */
#include "TableFuzz.h"

#include <memory>
#include <string>

#include "html/layout/MeasuringCanvas.h"
#include "html/layout/Tables.h"
#include "html/parser/ReadHTML.h"
#include "tests/html/Documents.h"
#include "tests/html/RecordingViewer.h"

namespace {

// The input read a byte at a time; 0 once it is used up.
class TBytes {
public:
    TBytes(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
    uint32_t Next() { return FPos < FSize ? FData[FPos++] : 0; }
    bool More() const { return FPos < FSize; }

private:
    const uint8_t* FData;
    size_t FSize, FPos = 0;
};

// One cell: spans, a width of some kind, and a box with words beside it,
// written straight into the page (the short pieces fit in a string's own
// room; the page grows by whole cells).
void AppendCell(TBytes& In, std::string& Html) {
    // Shape 150 with Size 130 gives colspan 3 (150 % 4 = 2), rowspan 2 (37 % 3 = 1), a pixel width
    // of 30 (9 % 4 = 1 picks the kind, 130 % 100 the number), a box 32 pixels wide and two words.
    const uint32_t Shape = In.Next(), Size = In.Next();
    Html += "<td";
    if (const uint32_t Span = 1 + Shape % 4; Span > 1) Html += " colspan=" + std::to_string(Span);
    if (const uint32_t Span = 1 + (Shape >> 2) % 3; Span > 1) Html += " rowspan=" + std::to_string(Span);
    switch ((Shape >> 4) % 4) {
    case 1:
        Html += " width=" + std::to_string(Size % 100);
        break;
    case 2:
        Html += " width=" + std::to_string(Size % 120) + "%";
        break;
    case 3:
        Html += " width=" + std::to_string(Size % 10) + "*";
        break;
    default:
        break;
    }
    Html += "><div style='width:";
    Html += std::to_string((Size >> 2) % 50);
    Html += "px;height:2px'></div>";
    for (uint32_t Word = 0; Word < (Shape >> 6); ++Word) Html += "ab ";
}

}  // namespace

String FuzzTableWidths(const uint8_t* Data, size_t Size) {
    TBytes In(Data, Size);
    const uint32_t Rows = 1 + In.Next() % 60, Columns = 1 + In.Next() % 60;
    // Page runs from 1 to 2041, so the layout never gets a width of zero.
    const uint32_t Width = In.Next(), Spacing = In.Next() % 6, Page = 1 + In.Next() * 8;
    std::string Html = "<body style='margin:0'><table cellpadding=0 cellspacing=" + std::to_string(Spacing);
    // An even byte leaves the table without a width; an odd one such as 101 gives 404.
    if (Width % 2) Html += " width=" + std::to_string(Width * 4);
    Html += ">";
    for (uint32_t R = 0; R < Rows && In.More(); ++R) {
        Html += "<tr>";
        for (uint32_t C = 0; C < Columns && In.More(); ++C) AppendCell(In, Html);
    }
    Html += "</table>";

    // Declared before Document and so destroyed after it, as TheOwner points here.
    TRecordingViewer Viewer;
    ThtDocument Document;
    Document.TheOwner = &Viewer;
    Document.SetFonts(L"Serif", L"Mono", 12, 0, 0xFF0000, 0x800080, 0x0000FF, 0xFFFFFF, false, true, 1252, 1, 8, 10);
    std::unique_ptr<TBuffer> Source = BufferOf(Html);
    THtmlParser Parser(Source.get());
    Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
    const std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas();
    int32_t ScrollWidth = 0, Curs = 0;
    Document.DoLogic(Canvas.get(), 0, static_cast<int32_t>(Page), 0, 0, ScrollWidth, Curs);

    const auto* Body = Document.Count() ? dynamic_cast<const TBlock*>(Document[0]) : nullptr;
    const TTableBlock* Block = nullptr;
    // Stops at the first table in the body; without a body the loop is skipped and Block stays
    // null.
    for (int32_t I = 0; Body && I < Body->MyCell->Count() && !Block; ++I)
        Block = dynamic_cast<const TTableBlock*>((*Body->MyCell)[I]);
    if (!Block) return L"the table is missing";
    const THtmlTable& Table = *Block->Table;
    int64_t Sum = 0, MinSum = 0;
    bool Negative = false;
    for (size_t K = 0; K < Table.Widths.size(); ++K) {
        Sum += Table.Widths[K];
        // MinWidths is read by the index of Widths, so it needs at least as many entries.
        MinSum += Table.MinWidths[K];
        Negative = Negative || Table.Widths[K] < 0;
    }
    if (Sum + Table.CellSpacingHorz() != Table.TableWidth) return L"the columns do not make the table's width";
    const int32_t Given = Table.tblWidthAttr;
    // Spacing is taken off first, as the minimums cover columns alone: a given 404 with 12 of
    // spacing leaves 392.
    const int64_t Room = (Given > 0 ? Given : int64_t{Page}) - Table.CellSpacingHorz();
    // Without columns nothing takes the width: the table is its spacing.
    if (MinSum > Room || Table.NumCols == 0) return String();
    if (Negative) return L"a column is negative though the room covers the minimums";
    if (Given > 0 && Table.TableWidth != Given) return L"a table with a width is not as wide as it was given";
    return String();
}
