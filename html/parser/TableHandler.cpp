// The handler of a TABLE: the table block and its section, the block that
// pairs it with a caption, rows, cells and COL entries. Broken structure is
// mended on the way: a cell outside a row gets one, a row outside a section
// is a body row, footer rows go to the end, and content between the
// structure tags goes in front of the table.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "html/input/StyleUn.h"
#include "html/layout/Tables.h"
#include "html/parser/CellManager.h"
#include "html/parser/ReadHTML.h"

using namespace std::string_view_literals;

namespace {

// The symbols that end whatever is parsed inside a table.
const TElemSymbSet TableStructureSymbols{TableEndSy, ColGroupSy, ColSy,      CaptionSy,  CaptionEndSy, THeadSy,
                                         TBodySy,    TFootSy,    THeadEndSy, TBodyEndSy, TFootEndSy,   TRSy,
                                         TREndSy,    THSy,       TDSy,       THEndSy,    TDEndSy};

constexpr int32_t MaxTableLevel = 50;
constexpr int32_t NoSectionPropIndex = 9999999;

// An alignment keyword of ALIGN or VALIGN of a COL or COLGROUP.
ThtAlignmentStyle ColumnAlignKeyword(const String& Text) {
    const String Lower = LowerCase(Text);
    ThtAlignmentStyle Align;
    if (ParseAlignmentStyle(Lower, Align)) return Align;
    return Lower == L"absmiddle" || Lower == L"center" ? aMiddle : aNone;
}

// A side of the table's border as the default of a cell's: inset and
// outset change places.
ThtBorderStyle CellBorderStyleFromTable(const Variant& Value) {
    if (Value.VarType() == varEmpty || VarIsUnset(Value) || !VarIsInteger(Value)) return bssInset;
    const auto Style = static_cast<ThtBorderStyle>(Value.AsInt64());
    return Style == bssInset ? bssOutset : Style == bssOutset ? bssInset : Style;
}

// A cell's border sides, in the order of TTableReader::RulesStyles.
const ThtPropertyIndex CellBorderStyles[] = {BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle};

// The values COLGROUP and COL give their columns.
struct TColumnValues {
    TSpecWidth Width = MakeSpecWidth(0, wtNone);
    ThtAlignmentStyle VAlign = aNone;
    String Align;
    int32_t Span = 1;
};

void ReadColumnAttributes(const TAttributeList& Attributes, TColumnValues& Values) {
    for (int32_t I = 0; I < Attributes.Count(); ++I) {
        const TAttribute& A = *Attributes[I];
        switch (A.Which) {
        case AlignSy:
            switch (ColumnAlignKeyword(A.Name)) {
            case aMiddle:
            case aLeft:
            case aRight:
            case aJustify:
                Values.Align = LowerCase(A.Name);
                break;
            default:
                break;
            }
            break;
        case SpanAttrSy:
            Values.Span = std::max(A.Value, 1);
            break;
        case VAlignSy:
            switch (const ThtAlignmentStyle VAlign = ColumnAlignKeyword(A.Name)) {
            case aTop:
            case aMiddle:
            case aBaseline:
            case aBottom:
                Values.VAlign = VAlign;
                break;
            default:
                break;
            }
            break;
        case WidthSy:
            Values.Width = ParseSpecWidth(A.Value, A.Name);
            break;
        default:
            break;
        }
    }
}

}  // namespace

// The state of one table while it is read.
class THtmlParser::TTableReader {
public:
    explicit TTableReader(THtmlParser& AParser) : P(AParser) {}
    void Read();

private:
    void Begin();
    void ReadCaption();
    void ReadSection();
    void ReadRow();
    void ReadCell();
    void ReadOutside();
    void ReadColumnSpecs();
    void AddColumns(const TColumnValues& Values);
    // Puts the table, with its caption, into the enclosing cell, and brings
    // back what the table changed; Complete moves the footer rows too.
    void Finish(bool Complete);
    void EndCell();
    void EndRow();
    void PopPropsAbove(int32_t Index);
    void RestoreCurrentStyle();
    ThtAlignmentStyle VAlignAttribute(ThtAlignmentStyle Default) const;
    // The COL or COLGROUP of the cell being read, found at OpenCellColumn;
    // nullptr when none.
    const TColSpec* CellColumn();
    // Makes the top entry the cell's: the column's and the cell's ALIGN,
    // the text alignment of its kind and the table's border defaults. The
    // entries of cells pushed on alike entries with the same alignments
    // come out alike, so the entry made for one is shared by the others.
    const TProperties& CellEntry(TElemSymb CellSy, const String& ColumnAlign, const String& Align);
    void MakeCellBorderDefaults();
    void SetCellBorderDefaults(TProperties& Cell) const;

    THtmlParser& P;
    TCellBasic* OuterCell = nullptr;
    std::unique_ptr<TTableBlock> TableBlock;
    THtmlTable* Table = nullptr;
    std::unique_ptr<TTableAndCaptionBlock> TableAndCaption;
    std::unique_ptr<TBlock> CaptionBlock;
    bool CaptionOnTop = true;
    std::unique_ptr<TCellManager> CellManager;
    bool ColumnsAllowed = true;
    std::vector<std::unique_ptr<TCellList>> FootRows;
    std::unique_ptr<TCellList> Row;
    ThtAlignmentStyle RowVAlign = aMiddle;
    ThtDisplayStyle RowDisplay = pdUnassigned;
    int32_t RowPropIndex = 0;
    int32_t SectionPropIndex = NoSectionPropIndex;
    TRowType SectionRowType = TBody;
    std::unique_ptr<TCellObj> CellObj;  // the open cell, until its row takes it
    // The open cell's column among the COL entries as the cell manager
    // found it: no cell is placed before the open one ends.
    int32_t OpenCellColumn = -1;
    // What the cells' border slots take when nothing else gives them, made
    // once for the table: the styles its rules ask for (Empty where they
    // ask none), and the width and colour of its sides.
    std::array<Variant, std::size(CellBorderStyles)> RulesStyles;
    Variant SideWidth, SideColor;
    // The cell entries CellEntry made last, with what each was made with;
    // a few, the oldest replaced.
    struct TCellEntry {
        TElemSymb Sym = OtherChar;
        String ColumnAlign, Align;
        TPropStack::TChangedEntry Changed;
    };
    std::array<TCellEntry, 4> CellEntries;
    size_t CellEntriesMade = 0;
    TFontStyles SavedStyle;
    bool SavedNoBreak = false;
    int32_t SavedListLevel = 0;
};

void THtmlParser::ParseTable() {
    // Past the deepest nesting the table's structure tags are stepped over
    // and its content flows into the enclosing cell.
    if (TableLevel > MaxTableLevel) {
        NextSymbol();
        return;
    }
    if (StepOverPastDepth()) return;
    TTableReader(*this).Read();
}

void THtmlParser::TTableReader::Read() {
    Begin();
    try {
        while (P.Sy != TableEndSy && P.Sy != CaptionEndSy && P.Sy != EofSy) {
            switch (P.Sy) {
            case ColGroupSy:
            case ColSy:
                ReadColumnSpecs();
                if (!CellManager && Table->FColSpecs) CellManager = std::make_unique<TCellManager>(Table);
                break;
            case CaptionSy:
                ReadCaption();
                break;
            case THeadSy:
            case TBodySy:
            case TFootSy:
            case THeadEndSy:
            case TBodyEndSy:
            case TFootEndSy:
                ReadSection();
                break;
            case TRSy:
                ReadRow();
                break;
            case TREndSy:
                EndRow();
                P.NextSymbol();
                break;
            case THEndSy:
            case TDEndSy:
                EndCell();
                P.NextSymbol();
                break;
            case THSy:
            case TDSy:
                ReadCell();
                break;
            default:
                ReadOutside();
            }
        }
        if (P.InHref) P.CloseAnchor();
        EndCell();
        EndRow();
        PopPropsAbove(SectionPropIndex);
        Finish(true);
    } catch (...) {
        Finish(false);
        throw;
    }
    P.NextSymbol();
}

void THtmlParser::TTableReader::Begin() {
    ++P.TableLevel;
    if (P.InHref) P.CloseAnchor();
    P.SectionList->Add(P.Section, P.TagIndex);
    P.Section = nullptr;
    OuterCell = P.SectionList;
    if (ThtDocument* Document = P.FPropStack->Document) {
        SavedStyle = Document->FCurrentStyle;
        SavedNoBreak = Document->FNoBreak;
    }
    SavedListLevel = P.ListLevel;
    P.SectionList = nullptr;

    const Variant& TextAlign = P.FPropStack->Last()->Props[::TextAlign];
    const String Enclosing = VarIsText(TextAlign) ? TextAlign.AsString() : String();
    const ThtJustify Justify = Enclosing == L"center" ? Centered : Enclosing == L"right" ? Right : NoJustify;

    P.PushElementProperties(TableSy, P.Attributes);
    const TProperties* Props = P.FPropStack->Last();
    TableBlock = CreateNode<TTableBlock>(OuterCell, &P.Attributes, Props);
    if (TableBlock->Justify != Centered && TableBlock->Floating() != aLeft && TableBlock->Floating() != aRight)
        TableBlock->Justify = Justify;
    Table = TableBlock->Table;
    MakeCellBorderDefaults();
    TableBlock->MyCell->Add(Table, P.TagIndex);
    TableAndCaption = CreateNode<TTableAndCaptionBlock>(OuterCell, &P.Attributes, Props, TableBlock.get());
    RowPropIndex = P.PropStackIndex();
    P.NextSymbol();
}

void THtmlParser::TTableReader::Finish(bool Complete) {
    if (Complete)
        for (auto& Foot : FootRows) Table->Rows.Add(Foot.release());
    FootRows.clear();
    P.SectionList = OuterCell;
    if (CaptionBlock) {
        TableAndCaption->TopCaption = CaptionOnTop;
        TableAndCaption->SetCaptionBlock(CaptionBlock.get());
        TTableBlock* Block = TableBlock.get();
        if (CaptionOnTop) TableAndCaption->MyCell->Add(CaptionBlock.release(), P.TagIndex);
        TableAndCaption->MyCell->Add(TableBlock.release(), P.TagIndex);
        if (!CaptionOnTop) TableAndCaption->MyCell->Add(CaptionBlock.release(), P.TagIndex);
        Block->SetOwnerCell(TableAndCaption->MyCell.get());
        OuterCell->Add(TableAndCaption.release(), P.TagIndex);
    } else {
        TableAndCaption->CancelUsage();
        TableAndCaption.reset();
        OuterCell->Add(TableBlock.release(), P.TagIndex);
    }
    P.FPropStack->PopAProp(TableSy);
    if (ThtDocument* Document = P.FPropStack->Document) Document->FCurrentStyle = SavedStyle;
    P.SetNoBreak(SavedNoBreak);
    P.ListLevel = SavedListLevel;
    CellManager.reset();
    --P.TableLevel;
}

void THtmlParser::TTableReader::RestoreCurrentStyle() {
    if (ThtDocument* Document = P.FPropStack->Document) Document->FCurrentStyle = SavedStyle;
}

void THtmlParser::TTableReader::PopPropsAbove(int32_t Index) {
    while (P.PropStackIndex() > Index && P.FPropStack->Count() >= 2) P.FPropStack->PopProp();
}

void THtmlParser::TTableReader::ReadCaption() {
    if (P.InHref) P.CloseAnchor();
    RestoreCurrentStyle();
    P.SetNoBreak(false);
    EndCell();
    if (TAttribute* Align = nullptr; P.Attributes.Find(AlignSy, Align))
        CaptionOnTop = LowerCase(Align->Name) != L"bottom";
    P.PushElementProperties(CaptionSy, P.Attributes);
    if (!CaptionBlock) CaptionBlock = CreateNode<TBlock>(OuterCell, &P.Attributes, P.FPropStack->Last());
    P.SectionList = CaptionBlock->MyCell.get();
    P.NextSymbol();
    P.ParseElementsUntil(TableStructureSymbols);
    P.SectionList->Add(P.Section, P.TagIndex);
    P.FPropStack->PopAProp(CaptionSy);
    P.Section = nullptr;
    P.SectionList = nullptr;
    if (P.Sy == CaptionEndSy) P.NextSymbol();
}

void THtmlParser::TTableReader::ReadSection() {
    EndRow();
    PopPropsAbove(SectionPropIndex);
    SectionPropIndex = P.PropStackIndex();
    switch (P.Sy) {
    case THeadSy:
        if (Table->Rows.Count() > 0) {
            SectionRowType = TBody;
        } else {
            SectionRowType = THead;
            P.PushElementProperties(THeadSy, P.Attributes);
        }
        break;
    case TBodySy:
        SectionRowType = TBody;
        P.PushElementProperties(TBodySy, P.Attributes);
        break;
    case TFootSy:
        SectionRowType = TFoot;
        P.PushElementProperties(TFootSy, P.Attributes);
        break;
    default:  // the end tag of a row group
        SectionRowType = TBody;
    }
    P.NextSymbol();
}

void THtmlParser::TTableReader::ReadRow() {
    EndRow();
    RowPropIndex = P.PropStackIndex();
    P.PushElementProperties(TRSy, P.Attributes);
    RowDisplay = P.FPropStack->Last()->GetDisplay();
    P.ApplyAlignAttribute();
    Row = std::make_unique<TCellList>(&P.Attributes, P.FPropStack->Last());
    RowVAlign = VAlignAttribute(aMiddle);
    P.NextSymbol();
}

void THtmlParser::TTableReader::ReadCell() {
    const TElemSymb CellSy = P.Sy;
    ColumnsAllowed = false;
    if (P.InHref) P.CloseAnchor();
    RestoreCurrentStyle();
    P.ListLevel = 0;
    if (!Row) {  // a cell outside a row opens one
        RowVAlign = aMiddle;
        RowPropIndex = P.PropStackIndex();
        P.FPropStack->PushNewProp(TRSy, nullptr, nullptr, String());
        Row = std::make_unique<TCellList>(nullptr, P.FPropStack->Last());
    } else {
        EndCell();
        PopPropsAbove(RowPropIndex + 1);
    }
    P.PushElementProperties(CellSy, P.Attributes);
    ThtAlignmentStyle VAlign = VAlignAttribute(RowVAlign);
    static const String NoAlign;
    const TColSpec* Column = CellColumn();
    if (Column && Column->ColVAlign() != aNone) VAlign = Column->ColVAlign();
    const TProperties& Props = CellEntry(CellSy, Column ? Column->ColAlign() : NoAlign, P.AlignAttributeValue());

    CellObj = std::make_unique<TCellObj>(TableBlock.get(), VAlign, &P.Attributes, &Props);
    P.SectionList = &CellObj->FCell;
    const Variant& WhiteSpace = Props.Props[piWhiteSpace];
    TAttribute* NoWrap;
    if (CellObj->FSpecWd.Value != 0 && CellObj->FSpecWd.VType == wtAbsolute)
        P.SetNoBreak(false);
    else
        P.SetNoBreak(P.Attributes.Find(NoWrapSy, NoWrap) || WhiteSpace.TextValue() == L"nowrap"sv);
    P.OpenSection(&P.Attributes, true);
    P.SkipWhiteSpaceChars();
    P.NextSymbol();
    P.ParseElementsUntil(TableStructureSymbols);
}

const TColSpec* THtmlParser::TTableReader::CellColumn() {
    OpenCellColumn = CellManager ? CellManager->FindColNum(Table->Rows.Count()) : -1;
    return OpenCellColumn >= 0 ? (*Table->FColSpecs)[OpenCellColumn] : nullptr;
}

const TProperties& THtmlParser::TTableReader::CellEntry(TElemSymb CellSy, const String& ColumnAlign,
                                                        const String& Align) {
    THtmlPropStack& Stack = *P.FPropStack;
    for (const TCellEntry& Kept : CellEntries)
        if (Kept.Sym == CellSy && Kept.ColumnAlign == ColumnAlign && Kept.Align == Align &&
            Stack.ReplaceLastByChanged(Kept.Changed))
            return *Stack.Last();
    const uint64_t From = Stack.LastStamp();
    TProperties& Props = *Stack.LastToChange();
    if (!ColumnAlign.empty()) Props.Assign(ColumnAlign, TextAlign);
    if (!Align.empty()) Props.Assign(Align, TextAlign);
    if (Props.Props[TextAlign].TextValue() == L"none"sv) {
        // Every cell shares the one text of its alignment.
        static const Variant CenterText(L"center"), LeftText(L"left");
        Props.Props[TextAlign] = CellSy == THSy ? CenterText : LeftText;
    }
    SetCellBorderDefaults(Props);
    TCellEntry& Kept = CellEntries[CellEntriesMade++ % CellEntries.size()];
    Kept.Sym = CellSy;
    Kept.ColumnAlign = ColumnAlign;
    Kept.Align = Align;
    Stack.KeepChanged(From, Kept.Changed);
    return Props;
}

void THtmlParser::TTableReader::MakeCellBorderDefaults() {
    for (size_t I = 0; I < std::size(CellBorderStyles); ++I) {
        const ThtPropertyIndex Side = CellBorderStyles[I];
        const bool Across = Side == BorderTopStyle || Side == BorderBottomStyle;
        switch (Table->Rules) {
        case trRows:
            RulesStyles[I] = static_cast<int32_t>(Across ? bssSolid : bssNone);
            break;
        case trCols:
            RulesStyles[I] = static_cast<int32_t>(Across ? bssNone : bssSolid);
            break;
        case trAll:
            RulesStyles[I] = static_cast<int32_t>(CellBorderStyleFromTable(TableBlock->MargArrayO()[Side]));
            break;
        case trNone:
        case trGroups:
            break;
        }
    }
    SideWidth = Table->BorderWidth > 0 ? 1 : 3;
    SideColor = Table->BorderColor;
}

void THtmlParser::TTableReader::SetCellBorderDefaults(TProperties& Cell) const {
    static const ThtPropertyIndex Widths[] = {BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth};
    static const ThtPropertyIndex Colors[] = {BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor};
    for (size_t I = 0; I < std::size(CellBorderStyles); ++I)
        if (RulesStyles[I].VarType() != varEmpty) Cell.SetPropertyDefault(CellBorderStyles[I], RulesStyles[I]);
    for (const ThtPropertyIndex Side : Widths)
        if (VarIsUnset(Cell.Props[Side])) Cell.Props[Side] = SideWidth;
    for (const ThtPropertyIndex Side : Colors)
        if (VarIsUnset(Cell.Props[Side])) Cell.Props[Side] = SideColor;
}

void THtmlParser::TTableReader::ReadOutside() {
    if ((P.Sy == StringSy && P.LCToken->S() == L" ") || P.Sy == CommandSy) {
        P.NextSymbol();
        return;
    }
    // Content between the structure tags goes in front of the table.
    TCellBasic* Saved = std::exchange(P.SectionList, OuterCell);
    P.ParseElementsUntil(TableStructureSymbols);
    P.SectionList->Add(P.Section, P.TagIndex);
    P.Section = nullptr;
    P.SectionList = Saved;
}

void THtmlParser::TTableReader::ReadColumnSpecs() {
    TColumnValues Group;
    if (P.Sy == ColGroupSy) {
        if (ColumnsAllowed) ReadColumnAttributes(P.Attributes, Group);
        P.SkipWhiteSpaceChars();
        P.NextSymbol();
    }
    if (P.Sy == ColSy) {
        while (P.Sy == ColSy) {
            if (ColumnsAllowed) {
                TColumnValues Column = Group;
                Column.Span = 1;
                ReadColumnAttributes(P.Attributes, Column);
                AddColumns(Column);
            }
            P.SkipWhiteSpaceChars();
            P.NextSymbol();
        }
    } else if (ColumnsAllowed) {
        AddColumns(Group);
    }
    if (P.Sy == ColGroupEndSy) P.NextSymbol();
}

void THtmlParser::TTableReader::AddColumns(const TColumnValues& Values) {
    // A table takes MaxColSpecs columns in all, however many COLs ask.
    const int32_t Had = Table->FColSpecs ? Table->FColSpecs->Count() : 0;
    const int32_t Count = std::min(Values.Span, MaxColSpecs - Had);
    if (Count > 0 || !Table->FColSpecs) Table->DoColumns(Count, Values.Width, Values.VAlign, Values.Align);
}

void THtmlParser::TTableReader::EndCell() {
    if (!P.SectionList) return;
    P.SectionList->Add(P.Section, P.TagIndex);
    P.Section = nullptr;
    if (CellObj && P.SectionList == &CellObj->FCell) {
        CellObj->FCell.CheckLastBottomMargin();
        TCellObj* Cell = CellObj.get();
        Row->Add(CellObj.release());
        if (CellManager) CellManager->AddCell(Table->Rows.Count(), OpenCellColumn, Cell);
    }
    P.SectionList = nullptr;
}

void THtmlParser::TTableReader::EndRow() {
    if (P.InHref) P.CloseAnchor();
    if (!Row) return;
    EndCell();
    if (RowDisplay == pdNone) {
        Row.reset();
    } else {
        Row->RowType = SectionRowType;
        if (SectionRowType == TFoot)
            FootRows.push_back(std::move(Row));
        else
            Table->Rows.Add(Row.release());
    }
    Row.reset();
    PopPropsAbove(RowPropIndex);
}

ThtAlignmentStyle THtmlParser::TTableReader::VAlignAttribute(ThtAlignmentStyle Default) const {
    TAttribute* VAlign;
    if (!P.Attributes.Find(VAlignSy, VAlign)) return Default;
    const String Value = LowerCase(VAlign->Name);
    if (Value == L"top" || Value == L"baseline") return aTop;
    if (Value == L"middle") return aMiddle;
    if (Value == L"bottom") return aBottom;
    return Default;
}
