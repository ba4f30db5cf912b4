// Tables: widths as given, COL entries, rows of grid slots, cells with
// their content, the table section with its column widths, row heights,
// drawing and printing, and the blocks that wrap a table and its caption.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Colors.h"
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
// "2*", "120"); a percentage above 100 counts as 100.
TSpecWidth ParseSpecWidth(int32_t Value, const String& Text);

// Most columns or rows one cell spans, whatever COLSPAN or ROWSPAN say.
constexpr int32_t MaxCellSpan = 1000;
// Most columns a table takes from COL and COLGROUP spans, and most grid
// columns it has.
constexpr int32_t MaxColSpecs = 10000;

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
class TCellObjCell;
class TImageObj;

// A grid slot: a cell, or a placeholder covered by another cell's span.
class TCellObjBase : public TObject, public TStoredObject {
public:
    // The content; nullptr for a placeholder.
    virtual TCellObjCell* Cell() const { return nullptr; }
#ifdef _WIN32
    // Paints the slot: ARect is the clip rectangle (canvas coordinates), X
    // the slot's left and Y its row's top (document coordinates).
    virtual void DrawCell(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y, int32_t CellSpacingHorz,
                          int32_t CellSpacingVert, bool Border, TColor Light, TColor Dark);
#endif
    // Places the content once the slot's width and height are known; Y
    // is its row's top.
    virtual void ArrangeCell(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t CellSpacingHorz, int32_t CellSpacingVert,
                             int32_t& Curs);
    // A print copy whose content lives in Parent.
    virtual std::unique_ptr<TCellObjBase> Clone(TBlock* Parent) const = 0;
    // Copies the spans, spaces and widths as given.
    virtual void AssignTo(TCellObjBase& Destin) const;

    int32_t FColSpan = 1;  // 0 for a placeholder
    int32_t FRowSpan = 1;
    int32_t FHzSpace = 0;  // paddings and borders, left and right
    int32_t FVrSpace = 0;  // the same, top and bottom
    TSpecWidth FSpecWd{0, wtNone};
    TSpecWidth FSpecWdMin{0, wtNone};
    TSpecWidth FSpecWdMax{0, wtNone};
    TSpecWidth FSpecHt{0, wtNone};
};

// A grid position covered by another cell's span.
class TDummyCellObj : public TCellObjBase {
public:
    explicit TDummyCellObj(int32_t RSpan) {
        FColSpan = 0;
        FRowSpan = RSpan;
    }
    std::unique_ptr<TCellObjBase> Clone(TBlock* Parent) const override;
};

class TCellObj;

// The content of a table cell.
class TCellObjCell : public TCell, public TStoredObject {
public:
    TCellObjCell(TCellObj* AOwner, TBlock* Parent);
    TCellObjCell(TCellObj* AOwner, TBlock* Parent, const TCellObjCell& Source);

    // The content's answer; the cell's own title and link where the content
    // gave none and the point lies in the cell's last drawn box.
    ThtguResultType GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                           TIDObject*& FormControl, String& ATitle) const override;

    TCellObj* Owner() const { return FOwner; }
    // Gives the cell its own title and link; a cell with neither keeps no record.
    void SetTitleAndLink(const String& Title, const String& Url, const String& Target);

    TRect MyRect{0, 0, 0, 0};  // the cell's outer box at the last draw, canvas coordinates

private:
    struct TTitleAndLink {
        String Title, Url, Target;
    };
    std::unique_ptr<TTitleAndLink> FTitleAndLink;
    TCellObj* FOwner;
};

// A TD or TH.
class TCellObj : public TCellObjBase {
public:
    // Reads COLSPAN, ROWSPAN, WIDTH, HEIGHT, colours, links and the style's
    // box; Attr and Prop may be nullptr.
    TCellObj(TTableBlock* Parent, ThtAlignmentStyle AVAlign, const TAttributeList* Attr, const TProperties* Prop);
    TCellObj(TBlock* Parent, const TCellObj& Source);
    ~TCellObj() override;

    TCellObjCell* Cell() const override { return &FCell; }
    std::unique_ptr<TCellObjBase> Clone(TBlock* Parent) const override;
    void AssignTo(TCellObjBase& Destin) const override;
    void ArrangeCell(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t CellSpacingHorz, int32_t CellSpacingVert,
                     int32_t& Curs) override;
#ifdef _WIN32
    void DrawCell(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y, int32_t CellSpacingHorz,
                  int32_t CellSpacingVert, bool Border, TColor Light, TColor Dark) override;
#endif
    // Once, before the first layout: unset paddings take the table's, a
    // bordered table gives unstyled cells 1-pixel borders, and the row's
    // background picture serves a cell without one.
    void Initialize(int32_t TablePadding, const String& BkImageName, const PtPositionRec& APRec, bool Border);

    int32_t Wd() const { return FWd; }
    int32_t Ht() const { return FHt; }

    int32_t FWd = 0;       // the spanned columns' widths
    int32_t FHt = 0;       // the spanned rows' heights
    int32_t FVSize = 0;    // the content's height
    int32_t FYIndent = 0;  // the content's offset inside the cell
    ThtAlignmentStyle FVAlign;
    int32_t FEmSize = 0, FExSize = 0;
    PtPositionRec FPRec{};
    TRect FPad{-1, -1, -1, -1};  // paddings; negative until Initialize
    TRect FBrd{0, 0, 0, 0};      // border widths
    bool FHideOverflow = false;  // overflow: hidden cuts what is wider than the cell
    bool FHasBorderStyle = false;
    bool FShowEmptyCells = true;
    // The cell's content, laid out and drawn through a const cell as well.
    mutable TCellObjCell FCell;
    bool NeedDoImageStuff = false;  // the background picture waits to be tiled
    std::unique_ptr<TImageObj> BGImage;
    std::unique_ptr<ThtImage> TiledImage;
    ThtMarginArray MargArray{};
    // The box values as the properties give them; cells of alike
    // properties share them.
    const ThtVMarginArray& MargArrayO() const;
    bool NoMask = false;
    bool BreakBefore = false;
    bool BreakAfter = false;
    bool KeepIntact = false;

private:
    std::shared_ptr<const ThtVMarginArray> FMargArrayO;  // none without properties
};

// The cell of a slot; nullptr for a placeholder or no slot. The passes
// over the grid ask a virtual, not a cast.
inline TCellObj* SlotCell(const TCellObjBase* Slot) {
    const TCellObjCell* Content = Slot ? Slot->Cell() : nullptr;
    return Content ? Content->Owner() : nullptr;
}

enum TRowType { THead, TBody, TFoot };

// A table row: its grid slots in order (a slot may be nullptr); owns them.
// Its block, as its cells, comes from the document's store during a parse.
class TCellList : public THtmlObjectList<TCellObjBase, TStoreAllocator<TCellObjBase*>> {
public:
    // Reads BACKGROUND, BGCOLOR and HEIGHT.
    TCellList(const TAttributeList* Attr, const TProperties* Prop);
    TCellList(TBlock* Parent, const TCellList& Source);

    // Appends a slot; a cell's page breaks join the row's, and the row's
    // height as given the cell's.
    void Add(TCellObjBase* CellObjBase);
    // Cells without a background take the row's colour.
    void Initialize();
    // Sizes the cells that span Span rows from here for the column
    // Widths and lays their content out; answers the least row height
    // they need. Desired receives the height they ask for, HeightGiven whether
    // they give one, More whether cells span further.
    int32_t DrawLogicA(ThtMeasuringCanvas* Canvas, const std::vector<int32_t>& Widths, int32_t Span,
                       int32_t CellSpacingHorz, int32_t CellSpacingVert, int32_t AHeight, int32_t Rows,
                       int32_t& Desired, bool& HeightGiven, bool& More);
    // Places every cell's content at row top Y.
    void DrawLogicB(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t CellSpacingHorz, int32_t CellSpacingVert,
                    int32_t& Curs);
#ifdef _WIN32
    // Paints the row at document y Y; answers Y + RowHeight. Printing may
    // end the page above it instead.
    int32_t Draw(TCanvas* Canvas, ThtDocument& Document, const TRect& ARect, const std::vector<int32_t>& Widths,
                 int32_t X, int32_t Y, int32_t YOffset, int32_t CellSpacingHorz, int32_t CellSpacingVert, bool Border,
                 TColor Light, TColor Dark, int32_t MyRow);
#endif

    int32_t RowHeight = 0;
    TSpecWidth SpecRowHeight{0, wtNone};
    int32_t RowSpanHeight = 0;  // the tallest reach of the row's cells
    bool BkGnd = false;
    TColor BkColor = 0;
    String BkImage;
    PtPositionRec APRec{};
    bool BreakBefore = false;
    bool BreakAfter = false;
    bool KeepIntact = false;
    TRowType RowType = TBody;
};

class TRowList : public THtmlObjectList<TCellList> {};

// ---- The table ----------------------------------------------------------------------------

enum TTableRules { trNone, trGroups, trRows, trCols, trAll };
enum TTableFrame { tfVoid, tfAbove, tfBelow, tfHSides, tfLhs, tfRhs, tfVSides, tfBox, tfBorder };

using TIntArray = std::vector<int32_t>;
using TWidthTypeArray = std::vector<TWidthType>;
using TIntegerPerWidthType = std::array<int32_t, 4>;  // indexed by TWidthType

// What the TABLE element's attributes and style set for a table.
struct TTableSettings {
    // Reads BORDER, BORDERCOLOR*, CELLPADDING, CELLSPACING, FRAME, RULES
    // and the style's border-collapse and border-spacing.
    TTableSettings(const TAttributeList* Attr, const TProperties* Prop);

    bool HasBorderWidthAttr = false;
    int32_t BorderWidth = 0;  // 0..100
    TTableFrame Frame = tfVoid;
    TTableRules Rules = trNone;
    int32_t CellPadding = 1;
    int32_t CellSpacingHorz = 2, CellSpacingVert = 2;
    TColor BorderColor = clBtnFace;
    TColor BorderColorLight = clBtnHighlight;
    TColor BorderColorDark = clBtnShadow;
};

// A TABLE: rows of slots and the COL entries, laid out as a grid.
class THtmlTable : public TSectionBase {
public:
    THtmlTable(TTableBlock* OwnerTableBlock, TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop);
    THtmlTable(TCellBasic* Parent, const THtmlTable& Source);
    ~THtmlTable() override;

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void Dump(int32_t Depth, String& Out) const override;

    // Appends min(Count, MaxColSpecs) COL entries.
    void DoColumns(int32_t Count, TSpecWidth SpecWidth, ThtAlignmentStyle VAlign, const String& Align);
    TColSpecList* ColSpecs() const { return FColSpecs.get(); }

    // The narrowest and widest the table can be, cell spacing included.
    void MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                     int32_t AvailableHeight) override;
    // Lays the table out with its top at Y; answers its height.
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t AWidth,
                       int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) override;
#ifdef _WIN32
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
#endif

    // ---- Questions of position, answered by the cells of the last draw.
    ThtguResultType GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                           TIDObject*& FormControl, String& ATitle) const override;
    bool PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) override;
    int32_t FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR, int32_t& CaretHt,
                       bool& Intext) const override;
    bool CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const override;
    bool GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const override;
    int32_t FindString(int32_t From, const String& ToFind, bool MatchCase) const override;
    int32_t FindStringR(int32_t From, const String& ToFind, bool MatchCase) const override;
    int32_t FindSourcePos(int32_t DocPos) const override;
    int32_t FindDocPos(int32_t SourcePos, bool Prev) const override;
    void CopySelectedText() override;

    // The cell whose last drawn box holds document point (X, Y).
    TCellObj* CellAt(int32_t X, int32_t Y) const;

    // Makes the grid rectangular once: spans clipped, placeholders added.
    void Initialize();
    // Measures every column: MinWidths, MaxWidths, Percents, Multis,
    // ColumnSpecs and ColumnCounts; once in a layout pass.
    void GatherColumnWidths(ThtMeasuringCanvas* Canvas);
    // Chooses Widths for the room the owner or IMgr gives at Y; answers
    // the table's width.
    int32_t AssignColumnWidths(ThtMeasuringCanvas* Canvas, int32_t Y, TIndentManager& IMgr);
    // Chooses Heights for a table asked to fill AHeight (0: none).
    void FindRowHeights(ThtMeasuringCanvas* Canvas, int32_t AHeight);

    int32_t CellPadding() const { return FCellPadding; }
    int32_t CellSpacingHorz() const { return FCellSpacingHorz; }
    int32_t CellSpacingVert() const { return FCellSpacingVert; }
    bool BkGnd() const { return FBkGnd; }
    TColor BkColor() const { return FBkColor; }
    int32_t TableHeight() const { return SectionHeight; }

    TTableBlock* FOwnerTableBlock;
    std::unique_ptr<TTablePartRec> TablePartRec;  // print copies only
    int32_t HeaderHeight = 0, HeaderRowCount = 0, FootHeight = 0, FootStartRow = -1, FootOffset = 0, BodyBreak = 0;
    bool HeadOrFoot = false;
    std::unique_ptr<TColSpecList> FColSpecs;  // none until the first DoColumns
    TIntArray Percents, Multis, MaxWidths, MinWidths;
    TIntegerPerWidthType ColumnCounts{};
    TWidthTypeArray ColumnSpecs;
    int32_t CycleNumber = 0;
    int32_t GatheredCycle = -1;  // the layout pass whose measures the column arrays hold; -1 for none
    bool Initialized = false;
    int32_t brdWidthAttr = 0;
    bool HasBorderWidthAttr = false;
    TTableFrame Frame = tfVoid;
    bool Float = false;
    int32_t NumCols = 0;
    int32_t TableWidth = 0;
    int32_t tblWidthAttr = 0;  // the content width the owning block imposes; 0 for none
    int32_t FCellPadding = 1;
    int32_t FCellSpacingHorz = 2, FCellSpacingVert = 2;
    TColor BorderColorLight = clBtnHighlight, BorderColorDark = clBtnShadow;
    int32_t DrawX = 0;
    bool FBkGnd = false;
    TColor FBkColor = 0;
    TIntArray Widths, Heights;
    TRowList Rows;  // its count is the index of the row being built
    TTableRules Rules = trNone;
    int32_t BorderWidth = 0;
    TColor BorderColor = clBtnFace;

private:
    struct TColumnShare;
    // The owning block's converted min-width and max-width (0 for none).
    int32_t OwnerMinWidth() const;
    int32_t OwnerMaxWidth() const;
    void MeasureCell(ThtMeasuringCanvas* Canvas, const TCellObj& Cell, int32_t I);
    void SpreadSpanningCell(int32_t I, int32_t E, int32_t CellMin, int32_t CellMax, int32_t CellPercent);
    // Raises MaxWidths to MinWidths over columns Start..End. Min and max
    // are shared out apart, each rounded on its own, so a column can come
    // out with a maximum below its minimum; the spreads and choices that
    // follow take max - min as a column's flexibility and need it >= 0.
    void KeepMaxAboveMin(int32_t Start, int32_t End);
    void DistributeWidth(TWidthType T, int32_t Old, int32_t New, int32_t Count);
    int32_t LayoutRowHeights(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t AHeight, int32_t& Curs);
    void RearrangeRows(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t& Curs);
    // Calls Visit for each cell in order, backwards when Backwards, until
    // it answers true.
    template <class TVisit>
    bool VisitCells(bool Backwards, TVisit Visit) const;
    // Calls Visit for each cell whose last drawn box holds document point
    // (X, Y), in order, until it answers true.
    template <class TVisit>
    bool VisitCellsAt(int32_t X, int32_t Y, TVisit Visit) const;
#ifdef _WIN32
    int32_t DrawRows(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y, int32_t From, int32_t To);
    void DrawTablePart(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y);
    void PublishPartRec();
    void AfterBodyCut(int32_t Y, int32_t Top, int32_t Bottom, int32_t* RestoreBottom);
#endif
};

// Raises a counter of the document, the table nesting level, for the
// life of the scope.
class TRaisedCount {
public:
    explicit TRaisedCount(int32_t& Counter) : FCounter(Counter) { ++FCounter; }
    TRaisedCount(const TRaisedCount&) = delete;
    TRaisedCount& operator=(const TRaisedCount&) = delete;
    ~TRaisedCount() { --FCounter; }

private:
    int32_t& FCounter;
};

// ---- Table blocks ------------------------------------------------------------------------

// The box values a cell read from its properties and converted, kept by its
// table for the next cell: the cells of a table mostly have alike
// properties, and such a cell takes the values as they are.
struct TCellBoxValues {
    std::shared_ptr<const TProperties> Source;  // the properties read
    bool Quirks = false;
    int32_t EmSize = 0, ExSize = 0;
    std::shared_ptr<const ThtVMarginArray> MargArrayO;  // shared with the cells that read them
    ThtMarginArray MargArray{};                         // with the paddings as a cell keeps them
    ThtAlignmentStyle VAlign = aNone;                   // top, middle or bottom when the style gives one
    TColor Background = clNone;
    bool BreakBefore = false, BreakAfter = false, KeepIntact = false;
    bool ShowEmptyCells = true, HideOverflow = false;

    // Reads them from Prop; Source stays empty.
    static TCellBoxValues Read(const TProperties& Prop, bool Quirks, int32_t EmSize, int32_t ExSize,
                               int32_t PixelsPerInch);
    // Prop's slots from the box's to empty-cells, its colour and whether
    // it gives its background colour itself are Source's, read alike.
    bool Fit(const TProperties& Prop, bool AQuirks, int32_t AEmSize, int32_t AExSize) const;
};

// The block of a table: the TABLE's attributes as box properties, the
// table's width and its place beside floats.
class TTableBlock : public TBlock {
public:
    // Reads the TABLE attributes and makes the table.
    TTableBlock(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop);
    TTableBlock(TCellBasic* Parent, const TTableBlock& Source);
    ~TTableBlock() override;

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t AWidth,
                       int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) override;
#ifdef _WIN32
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
#endif
    void AddSectionsToList() override;
    void MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                     int32_t AvailableHeight) override;
    int32_t DefaultBorderWidth() const override;
    int32_t FindWidth(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t AutoCount) override;
    // The block's whole width inside a caption block; ExtMarg is the
    // caption block's side margins.
    int32_t FindWidth1(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t ExtMarg);

    THtmlTable* Table = nullptr;  // owned by MyCell once the parser puts it there
    int32_t WidthAttr = 0;        // pixels, or tenths of a percent when AsPercent; < 1 for none
    bool AsPercent = false;
    TColor BkColor = 0;
    bool BkGnd = false;
    int32_t HSpace = 0, VSpace = 0;
    bool HasCaption = false;  // wrapped with a caption
    bool TableBorder = false;
    int32_t TableIndent = 0;  // how far the last layout moved it right of left floats
    TCellBoxValues LastCellBox;  // of the cell made last

private:
    // BlockProp: Prop with the table's defaults for the block's box.
    TTableBlock(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop,
                const std::shared_ptr<TProperties>& BlockProp);
    int32_t LeftFrame() const;  // left padding and border
    int32_t RightFrame() const;
};

// The block that holds a table block and its caption.
class TTableAndCaptionBlock : public TBlock {
public:
    // Takes over ATableBlock's id.
    TTableAndCaptionBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop,
                          TTableBlock* ATableBlock);
    TTableAndCaptionBlock(TCellBasic* Parent, const TTableAndCaptionBlock& Source);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    String TagClass() const override { return L"TableAndCaption."; }
    int32_t FindDocPos(int32_t SourcePos, bool Prev) const override;
    void MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                     int32_t AvailableHeight) override;
    int32_t FindWidth(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t AutoCount) override;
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
