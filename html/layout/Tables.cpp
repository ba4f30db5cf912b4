/*
 * Turns width attributes into typed values, collects cells into rows, and builds, copies and dumps
 * the object tree of tables. Row settings have to be in place before cells arrive, because
 * TCellList::Add merges them into each cell at that moment. The copy constructors of the two block
 * classes find their child pointers again in their own MyCell, so a copy doesn't point into its
 * source's tree.
 */
#include "html/layout/Tables.h"

#include <algorithm>

#include "frame/SysUtils.h"

TSpecWidth ParseSpecWidth(int32_t Value, const String& Text) {
    // The cap comes before the scaling to tenths, so "150%" gives 1000 and a huge number can't
    // overflow. A text holding both signs counts as a percentage.
    if (Text.find(L'%') != String::npos) return MakeSpecWidth(std::min(Value, 100) * 10, wtPercent);
    if (Text.find(L'*') != String::npos) return MakeSpecWidth(Value, wtRelative);
    return MakeSpecWidth(Value, wtAbsolute);
}

// ---- Cells and rows ---------------------------------------------------------------------

TCellObjCell::TCellObjCell(TCellObj* AOwner, TTableBlock* Parent) : TCell(Parent), FOwner(AOwner) {}

namespace {

// The cell's height after the row's: a stronger kind of height
// replaces a weaker one, and of two alike the larger wins, except that a
// row's percentage or weight leaves a cell's pixels alone.
void MergeRowHeight(TSpecWidth& Cell, TSpecWidth Row) {
    // A row of 40 pixels lifts a 30-pixel cell to 40 and replaces a cell's 50%, while a row of 50%
    // leaves the 30 pixels as they are.
    switch (Row.VType) {
    case wtAbsolute:
        if (Cell.VType != wtAbsolute || Row.Value > Cell.Value) Cell = Row;
        break;
    case wtPercent:
        if (Cell.VType == wtNone || Cell.VType == wtRelative || (Cell.VType == wtPercent && Row.Value > Cell.Value))
            Cell = Row;
        break;
    case wtRelative:
        if (Cell.VType == wtNone || (Cell.VType == wtRelative && Row.Value > Cell.Value)) Cell = Row;
        break;
    case wtNone:
        break;
    }
}

}  // namespace

void TCellList::Add(TCellObjBase* CellObjBase) {
    THtmlObjectList::Add(CellObjBase);
    auto* Cell = dynamic_cast<TCellObj*>(CellObjBase);
    // Placeholders and null slots stay in the list to hold their grid position, but have no breaks
    // or height to merge.
    if (!Cell) return;
    BreakBefore = BreakBefore || Cell->BreakBefore;
    BreakAfter = BreakAfter || Cell->BreakAfter;
    KeepIntact = KeepIntact || Cell->KeepIntact;
    MergeRowHeight(Cell->FSpecHt, SpecRowHeight);
}

// ---- THtmlTable -------------------------------------------------------------------------

// A print copy keeps the table's settings; its rows come with the table
// layout.
THtmlTable::THtmlTable(TCellBasic* Parent, const THtmlTable& Source)
    : TSectionBase(Parent, Source),
      Rules(Source.Rules),
      BorderWidth(Source.BorderWidth),
      BorderColor(Source.BorderColor) {}

std::unique_ptr<THtmlNode> THtmlTable::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<THtmlTable>(Parent, *this);
}

void THtmlTable::DoColumns(int32_t Count, TSpecWidth SpecWidth, ThtAlignmentStyle VAlign, const String& Align) {
    if (!FColSpecs) FColSpecs = std::make_unique<TColSpecList>();
    // A count of zero or less appends nothing, yet the list then exists, so ColSpecs() is no
    // longer nullptr.
    for (int32_t I = std::min(Count, MaxColSpecs); I > 0; --I) FColSpecs->Add(new TColSpec(SpecWidth, Align, VAlign));
}

void THtmlTable::Dump(int32_t Depth, String& Out) const {
    TSectionBase::Dump(Depth, Out);
    const String Indent(static_cast<size_t>(2 * (Depth + 1)), L' ');
    for (int32_t R = 0; R < Rows.Count(); ++R) {
        Out += Indent + Format(L"row %d\n", R);
        const TCellList& Row = *Rows[R];
        for (int32_t C = 0; C < Row.Count(); ++C) {
            const auto* Cell = dynamic_cast<const TCellObj*>(Row[C]);
            // C counts slots, so with a placeholder in slot 1 the dump goes from cell 0 to cell 2.
            if (!Cell) continue;
            Out += Indent + Format(L"  cell %d span %dx%d\n", C, Cell->FColSpan, Cell->FRowSpan);
            Out += DumpSections(*Cell->Cell(), Depth + 3);
        }
    }
}

// ---- Table blocks ------------------------------------------------------------------------

TTableBlock::TTableBlock(TCellBasic* Parent, const TTableBlock& Source)
    : TBlock(Parent, Source), HasCaption(Source.HasCaption) {
    if (MyCell->Count()) Table = dynamic_cast<THtmlTable*>((*MyCell)[0]);
}

TTableBlock::~TTableBlock() {
    // MyCell frees the table once it holds it; deleting it here as well would free it twice. Only
    // a table that was never put there is still this block's own.
    if (Table && MyCell->IndexOf(Table) < 0) delete Table;
}

std::unique_ptr<THtmlNode> TTableBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TTableBlock>(Parent, *this);
}

TTableAndCaptionBlock::TTableAndCaptionBlock(TCellBasic* Parent, const TTableAndCaptionBlock& Source)
    : TBlock(Parent, Source), TopCaption(Source.TopCaption), TableBlock(nullptr), TableID(Source.TableID) {
    // The caption and the table are the cell's two blocks, in the order TopCaption gives.
    if (MyCell->Count() < 2) return;
    // With TopCaption the caption is child 0 and the table block child 1, otherwise the reverse.
    // With fewer than two children both pointers stay nullptr.
    auto* First = dynamic_cast<TBlock*>((*MyCell)[0]);
    auto* Second = dynamic_cast<TBlock*>((*MyCell)[1]);
    FCaptionBlock = TopCaption ? First : Second;
    TableBlock = dynamic_cast<TTableBlock*>(TopCaption ? Second : First);
}

std::unique_ptr<THtmlNode> TTableAndCaptionBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TTableAndCaptionBlock>(Parent, *this);
}

void TTableAndCaptionBlock::SetCaptionBlock(TBlock* Value) {
    FCaptionBlock = Value;
    if (TableBlock) TableBlock->HasCaption = true;
}

void TTableAndCaptionBlock::CancelUsage() {
    TIDObjectList* IDs = FDocument ? FDocument->IDNameList() : nullptr;
    // TableBlock must still be alive here, as the document's id list receives the pointer.
    if (!TableID.empty() && IDs) IDs->AddObject(TableID, TableBlock);
}
