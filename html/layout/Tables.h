// Tables as the parser builds them: widths as given, COL entries, rows
// of grid slots, cells with their content, the table section, and the
// blocks that wrap a table and its caption.
#pragma once

#include <cstdint>
#include <memory>

#include "html/layout/Cells.h"
#include "html/layout/Document.h"

// ---- Widths as given -------------------------------------------------------------------

// In order of strength: wtAbsolute > wtPercent > wtRelative > wtNone.
enum TWidthType { wtNone, wtAbsolute, wtPercent, wtRelative };

// Pixels for wtAbsolute, tenths of a percent for wtPercent, the weight
// before "*" for wtRelative.
struct TSpecWidth {
    int32_t Value;
    TWidthType VType;
};

constexpr TSpecWidth MakeSpecWidth(int32_t Value, TWidthType VType) { return {Value, VType}; }
// The width an attribute gives: Value is its number, Text its text ("50%",
// "2*", "120").
TSpecWidth ParseSpecWidth(int32_t Value, const String& Text);

// ---- Columns and rows -------------------------------------------------------------------

// A COL or COLGROUP column.
class TColSpec : public TObject {
public:
    TColSpec(TSpecWidth Width, const String& Align, ThtAlignmentStyle VAlign)
        : FWidth(Width), FAlign(Align), FVAlign(VAlign) {}

    TSpecWidth ColWidth() const { return FWidth; }
    const String& ColAlign() const { return FAlign; }
    ThtAlignmentStyle ColVAlign() const { return FVAlign; }

private:
    TSpecWidth FWidth;
    String FAlign;  // lower case; empty for none
    ThtAlignmentStyle FVAlign;
};

class TColSpecList : public THtmlObjectList<TColSpec> {};

class TTableBlock;

// A grid slot: a cell, or a placeholder covered by another cell's span.
class TCellObjBase : public TObject {
public:
    int32_t FColSpan = 1;
    int32_t FRowSpan = 1;
    TSpecWidth FSpecWd{0, wtNone};
    TSpecWidth FSpecHt{0, wtNone};
};

class TCellObj;

// The content of a table cell.
class TCellObjCell : public TCell {
public:
    TCellObjCell(TCellObj* AOwner, TTableBlock* Parent);

    TCellObj* Owner() const { return FOwner; }

    String Title;

private:
    TCellObj* FOwner;
};

// A TD or TH.
class TCellObj : public TCellObjBase {
public:
    // Reads COLSPAN, ROWSPAN, WIDTH, HEIGHT and colours from Attr; Attr
    // and Prop may be nullptr.
    TCellObj(TTableBlock* Parent, ThtAlignmentStyle AVAlign, const TAttributeList* Attr, const TProperties* Prop);

    TCellObjCell* Cell() const { return FCell.get(); }

    std::unique_ptr<TCellObjCell> FCell;
    ThtAlignmentStyle FVAlign;
    bool BreakBefore = false;
    bool BreakAfter = false;
    bool KeepIntact = false;
    bool FHideOverflow = false;  // overflow: hidden cuts what is wider than the cell
};

enum TRowType { THead, TBody, TFoot };

// A table row: its grid slots in order (a slot may be nullptr); owns them.
class TCellList : public THtmlObjectList<TCellObjBase> {
public:
    // Reads BGCOLOR, HEIGHT, BACKGROUND and the like from Attr.
    TCellList(const TAttributeList* Attr, const TProperties* Prop);

    // Appends a slot; a cell's page breaks join the row's, and the row's
    // height as given the cell's.
    void Add(TCellObjBase* CellObjBase);

    TSpecWidth SpecRowHeight{0, wtNone};
    bool BreakBefore = false;
    bool BreakAfter = false;
    bool KeepIntact = false;
    TRowType RowType = TBody;

private:
    // Attributes of the row, kept until the table reads them.
    std::unique_ptr<TAttributeList> FAttributes;
};

class TRowList : public THtmlObjectList<TCellList> {};

// ---- The table ----------------------------------------------------------------------------

enum TTableRules { trNone, trGroups, trRows, trCols, trAll };

// Most columns a table takes from COL and COLGROUP spans.
constexpr int32_t MaxColSpecs = 10000;

// A TABLE: rows of slots and the COL entries.
class THtmlTable : public TSectionBase {
public:
    THtmlTable(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop);
    THtmlTable(TCellBasic* Parent, const THtmlTable& Source);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void Dump(int32_t Depth, String& Out) const override;

    // Appends min(Count, MaxColSpecs) COL entries.
    void DoColumns(int32_t Count, TSpecWidth SpecWidth, ThtAlignmentStyle VAlign, const String& Align);
    TColSpecList* ColSpecs() const { return FColSpecs.get(); }

    TRowList Rows;  // its count is the index of the row being built
    std::unique_ptr<TColSpecList> FColSpecs;  // none until the first DoColumns
    TTableRules Rules = trAll;
    int32_t BorderWidth = 0;
    TColor BorderColor = 0;
};

// The block of a table.
class TTableBlock : public TBlock {
public:
    // Reads the TABLE attributes and makes the table.
    TTableBlock(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop);
    TTableBlock(TCellBasic* Parent, const TTableBlock& Source);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    ~TTableBlock() override;

    THtmlTable* Table = nullptr;  // owned by MyCell once the parser puts it there
    bool HasCaption = false;      // wrapped with a caption
};

// The block that holds a table block and its caption.
class TTableAndCaptionBlock : public TBlock {
public:
    // Takes over ATableBlock's id.
    TTableAndCaptionBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop,
                          TTableBlock* ATableBlock);
    TTableAndCaptionBlock(TCellBasic* Parent, const TTableAndCaptionBlock& Source);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    // Attaches the caption's block.
    void SetCaptionBlock(TBlock* Value);
    TBlock* CaptionBlock() const { return FCaptionBlock; }
    // Gives the id back to the table block before this block is freed
    // without a caption.
    void CancelUsage();

    bool TopCaption = true;
    TTableBlock* TableBlock;
    String TableID;

private:
    TBlock* FCaptionBlock = nullptr;
};
