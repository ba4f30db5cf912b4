/*
 * Shows and edits the per-language colours in the settings window's three language trees.
 * SetUpLangTree gives a tree its columns and connects its events to the form's handlers. Painting
 * and hit-testing share SwatchRect, so the area that reacts follows the one drawn. Moving the
 * pointer stores the column of the swatch under it in the tree's Tag; a click reads that Tag, lets
 * the user pick a colour and writes it into the focused row's data. From there the colours go to
 * the settings lists, one "country=colour" line per row.
 */
#include "LangColorTrees.h"

#include <span>

#include "DM.h"
#include "MainWindow.h"
#include "Startup.h"

// The swatch is centred and keeps its size whatever the cell's: a cell 80 wide and 30 high from
// 0,0 gives 28 to 52 across and 5 to 25 down, thus 24 by 20. Halving rounds down, so an odd width
// or height adds one pixel (81 wide: 28 to 53). In a cell smaller than that the swatch reaches
// past the edges.
TRect SwatchRect(const TRect& Cell) {
    const int32_t Width = RectWidth(Cell), Height = RectHeight(Cell);
    return Rect(Cell.left + Width / 2 - 12, Cell.top + Height / 2 - 10, Cell.right - Width / 2 + 12,
                Cell.bottom - Height / 2 + 10);
}

// The edges themselves do not count: for a swatch from 28 to 52, x hits from 29 to 51.
bool InSwatch(const TRect& Cell, TPoint P) {
    const TRect Swatch = SwatchRect(Cell);
    return Swatch.left < P.x && P.x < Swatch.right && Swatch.top < P.y && P.y < Swatch.bottom;
}

// The result points into Row, so writing through it changes the node's own data; nullptr means the
// column has no swatch. The border tree shows its single colour in the column the other trees use
// for the font colour.
TColor* SwatchColor(TLangsData& Row, bool BorderTree, TColumnIndex Column) {
    if (Column == FontColorColumn) return BorderTree ? &Row.BorderColor : &Row.FontColor;
    if (Column == BackgroundColorColumn && !BorderTree) return &Row.BackgroundColor;
    return nullptr;
}

// Rewrites List from the rows in tree order, so an empty tree leaves it empty. Color selects the
// field to write, which lets one function serve the font, background and border lists. Layouts of
// the same country each add a line with the same key.
void LangRowsToList(TBaseVirtualTree& Tree, TColor TLangsData::*Color, TStringList& List) {
    List.Clear();
    for (PVirtualNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node)) {
        const TLangsData& Row = *Tree.GetNodeData<TLangsData>(Node);
        List.Add(Row.ISO3166 + L"=" + ColorToHex(Row.*Color));
    }
}

// ---- The settings window's language trees ----------------------------------

namespace {

struct TLangColumn {
    const wchar_t* Caption;
    int32_t Width;
};

// The order is fixed by the handlers, which go by column index: vstLangGetText expects name,
// language and country at 0, 1 and 2, and SwatchColor decides which later columns hold colours. A
// column inserted or moved here needs the same change there.
const TLangColumn IndicatorColumns[] = {
    {L"", 200}, {L"Lang ISO 639", 70}, {L"Country ISO 3166", 70}, {L"Font Color", 80}, {L"Background Color", 80}};
const TLangColumn BorderColumns[] = {
    {L"", 250}, {L"Lang ISO 639", 70}, {L"Country ISO 3166", 70}, {L"Border Color", 80}};

}  // namespace

// Meant to run once per tree, as the columns are added to those already there. The handlers
// capture the form, so it must outlive the tree's events.
void TfMain::SetUpLangTree(TVirtualStringTree* Tree) {
    TVTHeader* Header = Tree->Header();
    const std::span<const TLangColumn> Columns =
        IsBorderTree(Tree) ? std::span<const TLangColumn>(BorderColumns) : IndicatorColumns;
    for (const TLangColumn& Column : Columns) {
        TVirtualTreeColumn* Added = Header->Columns()->Add();
        Added->SetText(Column.Caption);
        Added->SetWidth(Column.Width);
        Added->SetCaptionAlignment(taCenter);
    }
    Header->SetOptions(Header->Options() | hoVisible | hoColumnResize | hoDrag);
    TCustomVirtualTreeOptions* Options = Tree->TreeOptions();
    // The header keeps its height, at the screen's density, whatever font
    // the tree takes.
    Options->SetAutoOptions(Options->AutoOptions() - toAutoChangeScale);
    Header->SetHeight(30);
    Options->SetPaintOptions((Options->PaintOptions() | toShowVertGridLines) - toShowTreeLines);
    Options->SetSelectionOptions(Options->SelectionOptions() | toFullRowSelect);
    // -1 stands for no swatch under the pointer; a click before the first cursor query then
    // changes nothing.
    Tree->SetTag(-1);

    Tree->OnInitNode = [this](TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                              TVirtualNodeInitStates& InitialStates) {
        vstLangInitNode(Sender, ParentNode, Node, InitialStates);
    };
    Tree->OnGetText = [this](TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType,
                             String& CellText) { vstLangGetText(Sender, Node, Column, TextType, CellText); };
    Tree->OnGetImageIndex = [this](TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                                   bool& Ghosted, TImageIndex& ImageIndex) {
        vstLangGetImageIndex(Sender, Node, Kind, Column, Ghosted, ImageIndex);
    };
    Tree->OnAfterCellPaint = [this](TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                    TColumnIndex Column, const TRect& CellRect) {
        vstLangAfterCellPaint(Sender, TargetCanvas, Node, Column, CellRect);
    };
    Tree->OnGetCursor = [this](TBaseVirtualTree* Sender, TCursor& Cursor) { vstLangGetCursor(Sender, Cursor); };
    Tree->OnClick = [this](TObject* Sender) { vstLangClick(Sender); };
}

void TfMain::vstLangInitNode(TBaseVirtualTree* Sender, PVirtualNode, PVirtualNode Node, TVirtualNodeInitStates&) {
    Sender->SetNodeHeight(Node, ScaleByDpi(30));
}

void TfMain::vstLangGetText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TVSTTextType,
                            String& CellText) {
    const TLangsData& Row = *Sender->GetNodeData<TLangsData>(Node);
    switch (Column) {
    case 0:
        CellText = Row.LanguageName;
        break;
    case 1:
        CellText = Row.ISO639;
        break;
    case 2:
        CellText = Row.ISO3166;
        break;
    // The colour columns carry no text, since vstLangAfterCellPaint draws a swatch there.
    default:
        CellText.clear();
    }
}

void TfMain::vstLangGetImageIndex(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                                  bool&, TImageIndex& ImageIndex) {
    // Other columns and image kinds keep the index they came with, so the flag appears only beside
    // the language name.
    if (Column != 0 || (Kind != ikNormal && Kind != ikSelected)) return;
    ImageIndex = DM->IL_Flag25->FindIndexByName(Sender->GetNodeData<TLangsData>(Node)->ISO3166);
}

void TfMain::vstLangAfterCellPaint(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                   TColumnIndex Column, const TRect& CellRect) {
    const TColor* Color = SwatchColor(*Sender->GetNodeData<TLangsData>(Node), IsBorderTree(Sender), Column);
    if (!Color) return;
    const TRect Swatch = SwatchRect(CellRect);
    TargetCanvas->Brush()->SetStyle(bsSolid);
    TargetCanvas->Brush()->SetColor(*Color);
    TargetCanvas->FillRect(Swatch);
    // FrameRect draws with the brush, not the pen, so the brush turns black once the fill is done.
    TargetCanvas->Brush()->SetColor(clBlack);
    TargetCanvas->FrameRect(Swatch);
}

// Besides choosing the cursor, this records for vstLangClick which swatch is pointed at. The Tag
// is reset before the early return, so a pointer that has left the rows no longer selects the last
// swatch.
void TfMain::vstLangGetCursor(TBaseVirtualTree* Sender, TCursor& Cursor) {
    Sender->SetTag(-1);
    TPoint Pointer;
    GetCursorPos(&Pointer);
    ::ScreenToClient(Sender->Handle(), &Pointer);
    PVirtualNode Node = Sender->GetNodeAt(Pointer.x, Pointer.y);
    if (!Node) return;
    Cursor = crDefault;
    for (TColumnIndex Column : {FontColorColumn, BackgroundColorColumn}) {
        // The border tree has no background column whose rectangle could be asked for.
        if (Column == BackgroundColorColumn && IsBorderTree(Sender)) break;
        if (!InSwatch(Sender->GetDisplayRect(Node, Column, false, true), Pointer)) continue;
        Sender->SetTag(Column);
        Cursor = crHandPoint;
    }
}

// The row comes from the focused node but the column from the Tag left by vstLangGetCursor; with
// -1 there SwatchColor finds no colour and the dialog stays closed.
void TfMain::vstLangClick(TObject* Sender) {
    auto* Tree = static_cast<TVirtualStringTree*>(Sender);
    PVirtualNode Node = Tree->FocusedNode();
    if (!Node) return;
    const bool Border = IsBorderTree(Tree);
    TColor* Color = SwatchColor(*Tree->GetNodeData<TLangsData>(Node), Border, static_cast<TColumnIndex>(Tree->Tag()));
    if (!Color) return;
    // The dialog opens on the row's present colour. Color points into the node's data throughout,
    // so the rows must not be rebuilt while the dialog is open.
    ColorDialog->SetColor(*Color);
    const bool Chosen = ColorDialog->Execute();
    if (Chosen) {
        *Color = ColorDialog->Color();
        Tree->InvalidateNode(Node);
    }
    if (Border) {
        // Confirmed or not, the pages are read back and saved.
        SavePages(IsFillingDesktopBorderPage);
    } else if (Chosen) {
        // Kept in the settings at once, so that neither closing the window
        // nor a rebuild of the rows loses the choice.
        LangTreesToSettings();
    }
}

// Copies the colours of all three trees, whichever was clicked. The lists are replaced rather than
// merged, so the trees must hold their rows by then: an unfilled tree would empty its lists.
void TfMain::LangTreesToSettings() {
    TSettings& Settings = *AppSettings;
    LangRowsToList(*vstLang_DesktopIndicator, &TLangsData::FontColor, *Settings.SL_Lang_Color_Font);
    LangRowsToList(*vstLang_DesktopIndicator, &TLangsData::BackgroundColor, *Settings.SL_Lang_Color_Background);
    LangRowsToList(*vstLang_DesktopBorder, &TLangsData::BorderColor, *Settings.SL_Lang_DesktopBorder_Color);
    LangRowsToList(*vstLang_MouseIndicator, &TLangsData::FontColor, *Settings.MouseIndicator_SL_Lang_Color_Font);
    LangRowsToList(*vstLang_MouseIndicator, &TLangsData::BackgroundColor,
                   *Settings.MouseIndicator_SL_Lang_Color_Background);
}
