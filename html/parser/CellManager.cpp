/*
 * Books table columns by comparing each one's first free row with the row asked for. FindColNum
 * sizes the array to the COL entries, so it must run before AddCell, which books only existing
 * entries.
 */
#include "html/parser/CellManager.h"

#include <algorithm>

#include "html/layout/Tables.h"

void TCellManager::FitColumns() {
    const int32_t Columns = Table->FColSpecs ? Table->FColSpecs->Count() : 0;
    if (static_cast<size_t>(Columns) > FFreeFrom.size()) FFreeFrom.resize(static_cast<size_t>(Columns), 0);
}

int32_t TCellManager::FindColNum(int32_t Row) {
    FitColumns();
    const auto Free = std::find_if(FFreeFrom.begin(), FFreeFrom.end(), [Row](int64_t From) { return From <= Row; });
    return Free == FFreeFrom.end() ? -1 : static_cast<int32_t>(Free - FFreeFrom.begin());
}

void TCellManager::AddCell(int32_t Row, int32_t Column, TCellObj* CellObj) {
    if (Column < 0) return;
    // A cell in row 2 spanning 3 rows gives 5, so rows 2 to 4 are taken.
    const int64_t FreeFrom = int64_t{Row} + std::clamp(CellObj->FRowSpan, 1, MaxRowSpan);
    int32_t Taken = 0;
    for (size_t C = static_cast<size_t>(Column); C < FFreeFrom.size() && Taken < CellObj->FColSpan; ++C, ++Taken) {
        if (FFreeFrom[C] > Row) break;
        FFreeFrom[C] = FreeFrom;
    }
    if (Taken < CellObj->FColSpan) CellObj->FColSpan = Taken;
}
