// Which columns of a table's rows are taken by the cells placed so far,
// cells spanning rows and columns included, so that a new cell finds the
// COL entry it falls into.
#pragma once

#include <cstdint>
#include <vector>

class THtmlTable;
class TCellObj;

// The rows are those of a table built in order: each call names the row
// being built or a later one. A column taken by a cell stays taken down to
// the last row the cell spans, so the manager keeps, per column, the first
// row from which it is free again; its size is that of the table's COL
// entries, however many rows the cells span.
class TCellManager {
public:
    // The most rows a cell spans here.
    static constexpr int32_t MaxRowSpan = 65534;

    explicit TCellManager(THtmlTable* ATable) : Table(ATable) {}

    // The 0-based first free column of Row; -1 when the row is full or the
    // table has no COL entries.
    int32_t FindColNum(int32_t Row);
    // Takes the columns of CellObj, placed in Row at Column, the row's
    // first free column as FindColNum answers it, down through the rows it
    // spans; a column span wider than the free columns there is cut to them.
    void AddCell(int32_t Row, int32_t Column, TCellObj* CellObj);

    THtmlTable* Table;

private:
    // One entry per COL entry: the first row in which the column is free.
    std::vector<int64_t> FFreeFrom;
    void FitColumns();
};
