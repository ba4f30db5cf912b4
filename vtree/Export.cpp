// The string tree's exporters: every one walks the nodes of one source,
// asks each cell's text through one record, emptied before each cell, and
// writes into a growing buffer; the clipboard rendering picks the exporter
// by format.
#include "vtree/Export.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vtree/Header.h"
#include "vtree/Utils.h"

// Turns a tree's nodes into separated text, an HTML table or an RTF table, and returns them as
// global memory. RenderClipboardContent matches the format against the ids below, runs one
// exporter and ends the data with a zero. An exporter holds a TContentExport, whose lifetime is
// the tree's export operation, and walks the source, calling QueryCell before it reads Cell. The
// text and HTML exporters walk once beforehand for the deepest level, which fixes the width of the
// main column. HTML and RTF read the canvas font as PaintTextFont leaves it. RTF collects its font
// and colour tables while writing, so its prefix is built last.
WORD CF_HTML = 0;
WORD CF_VRTFNOOBJS = 0;
WORD CF_VRTF = 0;
WORD CF_CSV = 0;

namespace {

// Counted in characters, not bytes: a wide block takes 4096 * sizeof(wchar_t) bytes, a raw one
// 4096.
constexpr size_t BufferBlock = 4096;
// The tree has no border width of its own: the class library's default.
constexpr int32_t TreeBorderWidth = 0;

// Adds Count characters to the capacity and moves all three pointers to the new block. Start to
// Position is written text, Position to End is free. In an empty buffer all three are null, so the
// first call just allocates Count characters.
template <class Char>
void GrowBlock(Char*& Start, Char*& Position, Char*& End, size_t Count) {
    // Taken before Start changes, because Position points into the old block and loses its meaning
    // once that is deleted.
    const size_t Used = static_cast<size_t>(Position - Start);
    const size_t Capacity = static_cast<size_t>(End - Start) + Count;
    // Allocating before anything is released leaves the old text and pointers intact if new
    // throws.
    Char* Block = new Char[Capacity];
    // An empty buffer has a null Start, which memcpy must not be given even for zero bytes.
    if (Used) std::memcpy(Block, Start, Used * sizeof(Char));
    delete[] Start;
    Start = Block;
    Position = Block + Used;
    End = Block + Capacity;
}

// Integer division rounds up to whole blocks: 4096 stays 4096, while 4097 gives (4097 + 4095) /
// 4096 * 4096 = 8192.
size_t RoundedUpToBlock(size_t Count) { return (Count + BufferBlock - 1) / BufferBlock * BufferBlock; }

}  // namespace

// ---- Buffers ------------------------------------------------------------------------

void TBufferedString::Grow(size_t Characters) { GrowBlock(FStart, FPosition, FEnd, Characters); }

void TBufferedString::Add(const String& S) {
    if (S.empty()) return;
    // Grow adds to the capacity instead of setting it, so asking for the text's own size is enough
    // whatever was free before.
    if (S.size() >= static_cast<size_t>(FEnd - FPosition)) Grow(RoundedUpToBlock(S.size()));
    std::memcpy(FPosition, S.data(), S.size() * sizeof(wchar_t));
    FPosition += S.size();
}

void TBufferedString::AddNewLine() {
    // The two writes below are unchecked, so room is made first. This also serves the empty
    // buffer, where both pointers are null and their difference is 0.
    if (FEnd - FPosition <= 4) Grow(BufferBlock);
    *FPosition++ = L'\r';
    *FPosition++ = L'\n';
}

void TBufferedRawByteString::Grow(size_t Bytes) { GrowBlock(FStart, FPosition, FEnd, Bytes); }

void TBufferedRawByteString::Add(const std::string& S) {
    // The extra byte keeps one position free after the copy: 4096 bytes ask for 4097 and get 8192.
    // An empty text added to an empty buffer also comes here and allocates the first block.
    if (S.size() >= static_cast<size_t>(FEnd - FPosition)) Grow(RoundedUpToBlock(S.size() + 1));
    if (!S.empty()) std::memcpy(FPosition, S.data(), S.size());
    FPosition += S.size();
}

void TBufferedRawByteString::AddNewLine() {
    if (FEnd - FPosition <= 2) Grow(BufferBlock);
    *FPosition++ = '\r';
    *FPosition++ = '\n';
}

// ---- What every exporter shares -----------------------------------------------------

// One export of one tree: the operation bracket, the column list, the node
// walk and the one cell record.
class TContentExport {
public:
    TContentExport(TCustomVirtualStringTree* ATree, TVSTTextSourceType ASource, TVTExportType AExportType)
        : Tree(ATree), Source(ASource), ExportType(AExportType), Cell(nullptr, NoColumn, AExportType) {
        // Opened before the columns are read and closed by the destructor, so an exception thrown
        // by an event handler during the export still ends the operation.
        Tree->StartOperation(okExport);
        UseColumns = Tree->Header()->UseColumns();
        // A snapshot in the order the exporters write the cells. Without columns it stays empty
        // and ColumnIndexes supplies the pseudo-column instead.
        if (UseColumns) Columns = Tree->Header()->Columns()->GetVisibleColumns();
    }
    ~TContentExport() { Tree->EndOperation(okExport); }

    // Calls Visit for every node of the source until the tree's operation is
    // cancelled; with Filtered only for nodes that pass the export filter.
    template <class Fn>
    void ForEachNode(bool Filtered, Fn Visit) {
        // The cancel test comes before each visit, so a cancelled walk just stops and the exporter
        // still writes its closing text. The next node is looked up after Visit returns, so Visit
        // must not free its node.
        for (PVirtualNode Node = First(); Node && !Tree->OperationCanceled(); Node = Next(Node))
            if (!Filtered || Tree->PassesExportFilter(Node)) Visit(Node);
    }
    // Costs a walk of its own and gives 0 for an empty source. Filtered must be the same as in the
    // caller's later walk: then no visited level exceeds the result, and the unsigned MaxLevel -
    // Level cannot wrap.
    uint32_t MaxLevel(bool Filtered) {
        uint32_t Result = 0;
        ForEachNode(Filtered, [&](PVirtualNode Node) { Result = std::max(Result, Tree->GetNodeLevel(Node)); });
        return Result;
    }
    // A handler that leaves a text alone exports it empty, not the text of
    // the cell before.
    void QueryCell(PVirtualNode Node, TColumnIndex Column) {
        // There is one record for the whole export, so the texts must be used or copied before the
        // next QueryCall overwrites them.
        Cell.Node = Node;
        Cell.Column = Column;
        Cell.CellText.clear();
        Cell.StaticText.clear();
        Tree->QueryCellText(Cell);
    }
    bool HasStaticText() const {
        return !Cell.StaticText.empty() && Tree->TreeOptions()->StringOptions().Contains(toShowStaticText);
    }
    // Without columns the pseudo-column counts as the main one, so level indents are written for
    // it as well.
    bool IsMainColumn(TColumnIndex Column) const { return !UseColumns || Column == Tree->Header()->MainColumn(); }
    // The column's cell alignment and whether it reads right to left; the
    // tree's own for the pseudo-column -1.
    TAlignment CellAlignment(TColumnIndex Column, bool Caption, bool& RightToLeft) const {
        // NoColumn is no index into the column list, so it is answered before Items is called.
        if (Column == NoColumn) {
            RightToLeft = Tree->BiDiMode() != bdLeftToRight;
            return RightToLeft ? MirroredAlignment(Tree->Alignment()) : Tree->Alignment();
        }
        TVirtualTreeColumn* TreeColumn = Tree->Header()->Columns()->Items(Column);
        RightToLeft = TreeColumn->BiDiMode() != bdLeftToRight;
        const TAlignment Alignment = Caption ? TreeColumn->CaptionAlignment() : TreeColumn->Alignment();
        return RightToLeft ? MirroredAlignment(Alignment) : Alignment;
    }
    // The canvas font as OnPaintText leaves it for the cell; answers whether
    // the handler changed it.
    bool PaintTextFont(PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType) {
        TCanvas* Canvas = Tree->Canvas();
        // Normal text starts from the tree's font, so nothing set for the previous cell carries
        // over. Static text is asked for after the normal text of the same cell and continues from
        // the font, and the changed flag, left there.
        if (TextType == ttNormal) {
            Canvas->Font()->Assign(Tree->Font());
            // Cleared after Assign, so that resetting the font does not count as a change by the
            // handler.
            Tree->FFontChanged = false;
        }
        Tree->DoPaintText(Node, Canvas, Column, TextType);
        return Tree->FFontChanged;
    }
    // Needed before the first PaintTextFont, whose answer is the tree's FFontChanged flag. The
    // HTML and RTF exporters pair it with StopFontTracking.
    void StartFontTracking() { Tree->StartFontChangeTracking(Tree->Canvas()->Font()); }
    void StopFontTracking() { Tree->StopFontChangeTracking(); }
    std::vector<TColumnIndex> ColumnIndexes() const {
        std::vector<TColumnIndex> Result;
        // One entry instead of none makes the exporters' cell loops run once per node in a tree
        // without columns.
        if (!UseColumns) return {NoColumn};
        for (TVirtualTreeColumn* Column : Columns) Result.push_back(Column->Index());
        return Result;
    }
    // Handlers are optional. ExportType lets one handler tell an HTML run from an RTF run; the
    // text exporter raises none of these events.
    void NodeEvent(const TVTNodeExportEvent& Event, PVirtualNode Node) {
        if (Event) Event(Tree, ExportType, Node);
    }
    void ColumnEvent(const TVTColumnExportEvent& Event, TVirtualTreeColumn* Column) {
        if (Event) Event(Tree, ExportType, Column);
    }
    void TreeEvent(const TVTTreeExportEvent& Event) {
        if (Event) Event(Tree, ExportType);
    }

    TCustomVirtualStringTree* Tree;
    TVSTTextSourceType Source;
    TVTExportType ExportType;
    TVSTGetCellTextEventArgs Cell;
    bool UseColumns = false;
    TColumnsArray Columns;

private:
    PVirtualNode First() {
        // The cases must match those of Next, or a walk would start in one set of nodes and go on
        // in another. A source without its own case walks the whole tree.
        switch (Source) {
        case tstInitialized: return Tree->GetFirstInitialized();
        case tstSelected: return Tree->GetFirstSelected();
        case tstCutCopySet: return Tree->GetFirstCutCopy();
        case tstVisible: return Tree->GetFirstVisible(nullptr, true);
        case tstChecked: return Tree->GetFirstChecked(csCheckedNormal);
        default: return Tree->GetFirst();
        }
    }
    PVirtualNode Next(PVirtualNode Node) {
        switch (Source) {
        case tstInitialized: return Tree->GetNextInitialized(Node);
        case tstSelected: return Tree->GetNextSelected(Node);
        case tstCutCopySet: return Tree->GetNextCutCopy(Node);
        case tstVisible: return Tree->GetNextVisible(Node, false);
        case tstChecked: return Tree->GetNextChecked(Node, csCheckedNormal, false);
        default: return Tree->GetNext(Node);
        }
    }
};

bool TCustomVirtualStringTree::PassesExportFilter(PVirtualNode Node) {
    // Check states other than the two normal ones pass neither emChecked nor emUnchecked. A mode
    // without its own case lets the node through.
    switch (TreeOptions()->ExportMode()) {
    case emChecked: return GetCheckState(Node) == csCheckedNormal;
    case emUnchecked: return GetCheckState(Node) == csUncheckedNormal;
    // A node without a parent passes; for others the expanded flag of the direct parent decides.
    case emVisibleDueToExpansion: return !Node->fParent || Node->fParent->States.Contains(vsExpanded);
    case emSelected: return Selected(Node);
    default: return true;
    }
}

// ---- Text and CSV -------------------------------------------------------------------

namespace {

// A cell that holds the separator, a double quote or a line break would
// break its row: it is enclosed in double quotes, its own doubled.
String QuotedWhenNeeded(const String& Text, const String& Separator) {
    if (Text.find(Separator) == String::npos && Text.find_first_of(L"\"\r\n") == String::npos) return Text;
    // With a comma as separator, a,b becomes "a,b"; a"b becomes "a""b". Line breaks stay as they
    // are inside the quotes.
    String Result = L"\"";
    for (Char C : Text) {
        if (C == L'"') Result += L'"';
        Result += C;
    }
    return Result + L"\"";
}

}  // namespace

String ExportContentToText(TCustomVirtualStringTree* Tree, TVSTTextSourceType Source, const String& Separator) {
    TContentExport Export(Tree, Source, etText);
    TBufferedString Buffer;
    // Neither this walk nor the one that writes the rows is filtered, so both see the same nodes.
    const uint32_t MaxLevel = Export.MaxLevel(false);
    String IndentText;
    // One run of MaxLevel separators from which Indent cuts its prefixes. With a tab and MaxLevel
    // 3, Indent(2) takes the first two characters. Indent must not be asked for more than MaxLevel
    // levels, since substr would return a shorter run.
    for (uint32_t I = 0; I < MaxLevel; ++I) IndentText += Separator;
    const auto Indent = [&](uint32_t Levels) { Buffer.Add(IndentText.substr(0, Levels * Separator.size())); };

    // Without columns nothing follows the text in its row, so the indent goes in front and no
    // padding is needed behind it.
    if (!Export.UseColumns) {
        Export.ForEachNode(false, [&](PVirtualNode Node) {
            Export.QueryCell(Node, NoColumn);
            Indent(Tree->GetNodeLevel(Node));
            Buffer.Add(Export.Cell.CellText);
            Buffer.AddNewLine();
        });
        return Buffer.AsString();
    }
    const TColumnsArray& Columns = Export.Columns;
    for (size_t I = 0; I < Columns.size(); ++I) {
        Buffer.Add(Columns[I]->Text());
        if (I + 1 == Columns.size()) break;
        // In the rows the main column takes MaxLevel + 1 fields, so its caption is followed by
        // MaxLevel empty ones. With MaxLevel 2, three separators stand between the main caption
        // and the next.
        if (Export.IsMainColumn(Columns[I]->Index())) Buffer.Add(IndentText);
        Buffer.Add(Separator);
    }
    Buffer.AddNewLine();
    Export.ForEachNode(false, [&](PVirtualNode Node) {
        const uint32_t Level = Tree->GetNodeLevel(Node);
        for (size_t I = 0; I < Columns.size(); ++I) {
            if (!Columns[I]->Options().Contains(coVisible)) continue;
            const TColumnIndex Column = Columns[I]->Index();
            Export.QueryCell(Node, Column);
            const bool Main = Export.IsMainColumn(Column);
            // Separators before and after the main text add up to MaxLevel, which keeps later
            // columns aligned. With MaxLevel 2, a node on level 1 gets one on each side; a node on
            // level 0 gets none before and two after.
            if (Main) Indent(Level);
            String Text = Export.Cell.CellText;
            // Joined before quoting, so that both texts share one pair of quotes and remain one
            // field.
            if (Export.HasStaticText()) Text += L" " + Export.Cell.StaticText;
            Buffer.Add(QuotedWhenNeeded(Text, Separator));
            if (Main) Indent(MaxLevel - Level);
            if (I + 1 < Columns.size()) Buffer.Add(Separator);
        }
        Buffer.AddNewLine();
    });
    return Buffer.AsString();
}

// ---- HTML ---------------------------------------------------------------------------

namespace {

void WriteHtmlColor(TBufferedString& Buffer, TColor Color) {
    // A system colour such as clBtnFace is an index, not a colour value, and must be resolved
    // before its bytes are taken. Red is written first: 255, 128, 0 gives #FF8000.
    const TColor RGBColor = ColorToRGB(Color);
    Buffer.Add(L"#" + IntToHex(GetRValue(RGBColor), 2) + IntToHex(GetGValue(RGBColor), 2) +
               IntToHex(GetBValue(RGBColor), 2));
}

void WriteHtmlFontStyle(TBufferedString& Buffer, const String& Name, TFont* Font) {
    // With a Name this writes a class rule for the style sheet, without one a style attribute
    // inside a tag the caller has open. The last line of the method closes whichever was opened
    // here.
    Buffer.Add(Name.empty() ? L" style=\"" : L"." + Name + L"{");
    // Single quotes, because the attribute form is itself enclosed in double quotes.
    Buffer.Add(Format(L"font-family: '%s'; ", Font->Name()));
    if (Font->Size() < 0)
        Buffer.Add(Format(L"font-size: %dpx; ", Font->Height()));
    else
        Buffer.Add(Format(L"font-size: %dpt; ", Font->Size()));
    const TFontStyles Style = Font->Style();
    Buffer.Add(Format(L"font-style: %s; ", Style.Contains(fsItalic) ? L"italic" : L"normal"));
    Buffer.Add(Format(L"font-weight: %s; ", Style.Contains(fsBold) ? L"bold" : L"normal"));
    Buffer.Add(Format(L"text-decoration: %s; ", Style.Contains(fsUnderline) ? L"underline" : L"none"));
    Buffer.Add(L"color: ");
    WriteHtmlColor(Buffer, Font->Color());
    Buffer.Add(L";");
    Buffer.Add(Name.empty() ? L"\"" : L"}");
}

// Text as HTML shows it: markup characters become character references.
String HtmlEscaped(const String& Text) {
    String Result;
    Result.reserve(Text.size());
    // Reads the source and appends to Result, so the ampersand that begins a reference is not
    // escaped a second time.
    for (Char C : Text) {
        switch (C) {
        case L'&': Result += L"&amp;"; break;
        case L'<': Result += L"&lt;"; break;
        case L'>': Result += L"&gt;"; break;
        case L'"': Result += L"&quot;"; break;
        default: Result += C;
        }
    }
    return Result;
}

const wchar_t* HtmlAlign(TAlignment Alignment) {
    if (Alignment == taRightJustify) return L" align=right";
    if (Alignment == taCenter) return L" align=center";
    return L" align=left";
}

}  // namespace

String ExportContentToHTML(TCustomVirtualStringTree* Tree, TVSTTextSourceType Source, const String& Caption) {
    TContentExport Export(Tree, Source, etHTML);
    TBufferedString Buffer;
    Export.StartFontTracking();
    // Declared after Export and therefore destroyed before it: tracking stops while the operation
    // is still open, also when a handler throws.
    TFinally StopTracking([&] { Export.StopFontTracking(); });
    const TCustomVirtualTreeOptions* Options = Tree->TreeOptions();
    const bool HorzGridLines = Options->PaintOptions().Contains(toShowHorzGridLines);
    const bool VertGridLines = Options->PaintOptions().Contains(toShowVertGridLines);
    // The second placeholder names argument 0 again, so one margin fills both sides: 4 gives
    // padding-left: 4px; padding-right: 4px;
    const String CellPadding = Format(L"padding-left: %dpx; padding-right: %0:dpx;", Tree->Margin());
    const String IndentWidth = IntToStr(Tree->Indent());
    // The semicolon belongs to the value, since the style rules append CellPadding straight after
    // it.
    const String LineStyle = Tree->LineStyle() == lsSolid ? L"solid;" : L"dotted;";
    String TableAttributes = L" ";
    if (!Caption.empty()) TableAttributes += L"caption=\"" + HtmlEscaped(Caption) + L"\"";
    if (Tree->BorderStyle() != bsNone) TableAttributes += Format(L" border=\"%d\" frame=box", TreeBorderWidth + 1);
    // Filtered like the rows, so a deep node that is not exported does not widen the main column.
    const uint32_t MaxLevel = Export.MaxLevel(true);

    Buffer.Add(L"<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    Buffer.Add(L"<style type=\"text/css\">");
    Buffer.AddNewLine();
    WriteHtmlFontStyle(Buffer, L"default", Tree->Font());
    Buffer.AddNewLine();
    WriteHtmlFontStyle(Buffer, L"header", Tree->Header()->Font());
    Buffer.AddNewLine();
    if (HorzGridLines) {
        // Both branches leave the rule open; the padding and brace written after them close it.
        Buffer.Add(L".noborder{");
        Buffer.Add(L" border-bottom:1px; border-left: 0px; border-right: 0px; border-top: 1px;");
        Buffer.Add(L"border-style:" + LineStyle);
    } else {
        Buffer.Add(L".noborder{border-style: none;");
    }
    Buffer.Add(CellPadding + L"}");
    Buffer.AddNewLine();
    Buffer.Add(L".normalborder {vertical-align: top; ");
    Buffer.Add(VertGridLines ? L"border-right: 1px; border-left: 1px; " : L"border-right: none; border-left:none; ");
    Buffer.Add(HorzGridLines ? L"border-top: 1px; border-bottom: 1px; " : L"border-top:none; border-bottom: none;");
    Buffer.Add(L"border-width: thin; border-style: " + LineStyle + CellPadding + L"}");
    Buffer.Add(L"</style>");
    Buffer.AddNewLine();
    Buffer.Add(L"<table class=\"default\" style=\"border-collapse: collapse;\" bgcolor=");
    WriteHtmlColor(Buffer, Tree->Color());
    Buffer.Add(TableAttributes);
    Buffer.Add(L" cellspacing=\"0\">");
    Buffer.AddNewLine();

    if (Export.UseColumns) {
        Export.TreeEvent(Tree->OnBeforeHeaderExport);
        Buffer.Add(L"<tr class=\"header\" style=\"" + CellPadding + L"\">");
        Buffer.AddNewLine();
        for (TVirtualTreeColumn* Column : Export.Columns) {
            Export.ColumnEvent(Tree->OnBeforeColumnExport, Column);
            Buffer.Add(L"<th height=\"" + IntToStr(Tree->Header()->Height()) + L"px\"");
            bool RightToLeft;
            const TAlignment Alignment = Export.CellAlignment(Column->Index(), true, RightToLeft);
            if (RightToLeft) Buffer.Add(L" dir=\"rtl\"");
            Buffer.Add(HtmlAlign(Alignment));
            // The main caption covers the indent cells and the text cell of the deepest row:
            // MaxLevel 3 gives a colspan of 4. At 0 one cell is enough and the attribute is left
            // out.
            if (Export.IsMainColumn(Column->Index()) && MaxLevel > 0)
                Buffer.Add(L" colspan=\"" + IntToStr(static_cast<int32_t>(MaxLevel + 1)) + L"\"");
            Buffer.Add(L" bgcolor=");
            WriteHtmlColor(Buffer, clBtnFace);
            Buffer.Add(L" width=\"" + IntToStr(Column->Width()) + L"px\">");
            Buffer.Add(HtmlEscaped(Column->Text()));
            Buffer.Add(L"</th>");
            Export.ColumnEvent(Tree->OnAfterColumnExport, Column);
        }
        Buffer.Add(L"</tr>");
        Buffer.AddNewLine();
        Export.TreeEvent(Tree->OnAfterHeaderExport);
    }

    const std::vector<TColumnIndex> Columns = Export.ColumnIndexes();
    Export.ForEachNode(true, [&](PVirtualNode Node) {
        Export.NodeEvent(Tree->OnBeforeNodeExport, Node);
        const uint32_t Level = Tree->GetNodeLevel(Node);
        const String Height = IntToStr(Tree->NodeHeight(Node));
        Buffer.Add(L" <tr class=\"default\">");
        Buffer.AddNewLine();
        for (TColumnIndex Column : Columns) {
            TVirtualTreeColumn* TreeColumn = Column == NoColumn ? nullptr : Tree->Header()->Columns()->Items(Column);
            if (TreeColumn && !TreeColumn->Options().Contains(coVisible)) continue;
            Export.QueryCell(Node, Column);
            // Asked before the cell is written, because the form of its opening tag depends on the
            // answer.
            const bool FontChanged = Export.PaintTextFont(Node, Column, ttNormal);
            // False for the pseudo-column, which keeps the colour branches below from using a null
            // TreeColumn.
            const bool OwnColor = TreeColumn && !TreeColumn->Options().Contains(coParentColor);
            if (Export.IsMainColumn(Column)) {
                for (uint32_t I = 0; I < Level; ++I) {
                    // Indent cells in a column with its own colour repeat that colour, so it
                    // covers the indent as well as the text. The others take the table's
                    // background, and the first of them carries the row height.
                    if (!OwnColor) {
                        Buffer.Add(I == 0 ? L" <td height=\"" + Height + L"px\" class=\"normalborder\">&nbsp;</td>"
                                          : String(L" <td>&nbsp;</td>"));
                    } else {
                        Buffer.Add(L"<td class=\"noborder\" width=\"" + IndentWidth + L"\" height=\"" + Height +
                                   L"px\" bgcolor=");
                        WriteHtmlColor(Buffer, TreeColumn->Color());
                        Buffer.Add(L">&nbsp;</td>");
                    }
                }
            }
            if (FontChanged) {
                Buffer.Add(L" <td class=\"normalborder\" ");
                // The canvas font holds what the handler set for this cell and is reset by the
                // next PaintTextFont for normal text, so it is written out now.
                WriteHtmlFontStyle(Buffer, {}, Tree->Canvas()->Font());
                Buffer.Add(L" height=\"" + Height);
            } else {
                Buffer.Add(L" <td class=\"normalborder\"  height=\"" + Height);
            }
            // Closes the height value that both branches above leave open.
            Buffer.Add(L"px\"");
            bool RightToLeft;
            const TAlignment Alignment = Export.CellAlignment(Column, false, RightToLeft);
            if (RightToLeft) Buffer.Add(L" dir=\"rtl\"");
            Buffer.Add(HtmlAlign(Alignment));
            // Indent cells and span together make MaxLevel + 1 cells in a row. With MaxLevel 3,
            // level 1 has one indent cell and a colspan of 3; level 3 has three indent cells and a
            // plain cell.
            if (Export.IsMainColumn(Column) && Level < MaxLevel)
                Buffer.Add(L" colspan=\"" + IntToStr(static_cast<int32_t>(MaxLevel - Level + 1)) + L"\"");
            if (OwnColor) {
                Buffer.Add(L" bgcolor=");
                WriteHtmlColor(Buffer, TreeColumn->Color());
            }
            Buffer.Add(L">" + HtmlEscaped(Export.Cell.CellText));
            if (Export.HasStaticText()) Buffer.Add(L" " + HtmlEscaped(Export.Cell.StaticText));
            Buffer.Add(L"</td>");
        }
        Export.NodeEvent(Tree->OnAfterNodeExport, Node);
        Buffer.Add(L" </tr>");
        Buffer.AddNewLine();
    });
    Buffer.Add(L"</table>");
    return Buffer.AsString();
}

// ---- RTF ----------------------------------------------------------------------------

namespace {

// The RTF writer's run: the font and colour tables in order of first use and
// the font, colour and size of the text written last.
class TRtfWriter {
public:
    TBufferedRawByteString Body;

    void Add(const char* S) { Body.Add(S); }
    void Add(const std::string& S) { Body.Add(S); }

    // Font, colour and size stay in force in RTF until changed, so they are written just when they
    // differ from the previous run. Underline, italic and bold are switched off again at the end
    // and need no memory. Empty text returns before it can add table entries.
    void WriteText(const String& Text, TFont* Font) {
        if (Text.empty()) return;
        const TFontStyles Style = Font->Style();
        if (Style.Contains(fsUnderline)) Add("\\ul");
        if (Style.Contains(fsItalic)) Add("\\i");
        if (Style.Contains(fsBold)) Add("\\b");
        SelectFont(Font->Name());
        SelectColor(Font->Color());
        if (Font->Size() != FSize) {
            FSize = Font->Size();
            // RTF counts font sizes in half points: size 10 is written as \fs20.
            Add("\\fs" + std::to_string(FSize * 2));
        }
        Add(" ");
        for (Char C : Text) {
            // Carriage returns are dropped and line feeds become paragraph breaks, so a CR LF pair
            // gives one break.
            if (C == L'\n')
                Add("{\\par}");
            else if (C != L'\r')
                Add("\\u" + std::to_string(static_cast<int16_t>(C)) + "\\'3f");
        }
        if (Style.Contains(fsUnderline)) Add("\\ul0");
        if (Style.Contains(fsItalic)) Add("\\i0");
        if (Style.Contains(fsBold)) Add("\\b0");
    }

    // Call it after the body is written: the tables must stand first in the document but are
    // complete only then. The group opened here is left for the caller to close.
    std::string Prefix() const {
        std::string Result = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043{\\fonttbl";
        for (size_t I = 0; I < FFonts.size(); ++I)
            Result += "{\\f" + std::to_string(I) + " " + AnsiEncode(FFonts[I]) + ";}";
        // The semicolon right after the keyword is the empty entry 0, the reader's automatic
        // colour, so the first entry of FColors has number 1.
        Result += "}{\\colortbl;";
        for (TColor Color : FColors) {
            const TColor RGBColor = ColorToRGB(Color);
            Result += "\\red" + std::to_string(GetRValue(RGBColor)) + "\\green" + std::to_string(GetGValue(RGBColor)) +
                      "\\blue" + std::to_string(GetBValue(RGBColor)) + ";";
        }
        Result += "}";
        wchar_t Measure[4] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, Measure, 4);
        // The measure setting is 0 for metric locales, which get landscape A4. Others get
        // landscape Letter: 15840 / 1440 = 11 inches by 12240 / 1440 = 8.5 inches.
        Result += String(Measure) == L"0" ? "\\paperw16840\\paperh11907" : "\\paperw15840\\paperh12240";
        return Result + "\\margl720\\margr720\\margt720\\margb720";
    }

private:
    // Finds Value or appends it, and returns its position. Entries are not removed or reordered,
    // so numbers already written to the body stay valid.
    template <class T>
    static int32_t IndexIn(std::vector<T>& Table, const T& Value, bool& Added) {
        const auto Found = std::find(Table.begin(), Table.end(), Value);
        Added = Found == Table.end();
        if (Added) Table.push_back(Value);
        return static_cast<int32_t>(Added ? Table.size() - 1 : Found - Table.begin());
    }
    void SelectFont(const String& Name) {
        bool Added;
        const int32_t Index = IndexIn(FFonts, Name, Added);
        // FFontIndex starts at -1, so the first text selects its font even though that has index
        // 0.
        if (Added || Index != FFontIndex) Add("\\f" + std::to_string(Index));
        FFontIndex = Index;
    }
    void SelectColor(TColor Color) {
        bool Added;
        // Colours are compared as given, before ColorToRGB, so two values that resolve to the same
        // RGB get an entry each.
        const int32_t Index = IndexIn(FColors, Color, Added);
        if (Added || Index != FColorIndex) Add("\\cf" + std::to_string(Index + 1));
        FColorIndex = Index;
    }

    std::vector<String> FFonts;
    std::vector<TColor> FColors;
    int32_t FFontIndex = -1;
    int32_t FColorIndex = -1;
    int32_t FSize = -1;
};

// LeftToo is for cells that may inherit an alignment. Header cells share one \pard, so a left
// caption after a right one needs \ql. Body cells begin with their own \pard, which already resets
// to left.
std::string RtfAlign(TAlignment Alignment, bool LeftToo) {
    if (Alignment == taRightJustify) return "\\qr";
    if (Alignment == taCenter) return "\\qc";
    return LeftToo ? "\\ql" : "";
}

// Pixels as twips of the screen; halves go to the even number.
int64_t Twips(int64_t Pixels) {
    // A null window stands for the whole screen. The context must be given back with ReleaseDC.
    HDC DC = GetDC(nullptr);
    const int PixelsPerInch = GetDeviceCaps(DC, LOGPIXELSX);
    ReleaseDC(nullptr, DC);
    // An inch has 1440 twips: at 96 pixels per inch, 100 pixels are 1500. At 192, 1 pixel is 7.5
    // and becomes 8, while 3 pixels are 22.5 and become 22.
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(Pixels) * 1440 / PixelsPerInch));
}

}  // namespace

std::string ExportContentToRTF(TCustomVirtualStringTree* Tree, TVSTTextSourceType Source) {
    TContentExport Export(Tree, Source, etRTF);
    Export.StartFontTracking();
    TFinally StopTracking([&] { Export.StopFontTracking(); });
    TRtfWriter Rtf;
    Rtf.Add("\\uc1\\trowd\\trgaph70");
    if (Export.UseColumns) {
        int64_t Right = 0;
        for (TVirtualTreeColumn* Column : Export.Columns) {
            // \cellx takes a cell's right edge, not its width, so widths are summed: 100 and 50
            // pixels at 96 per inch give 1500 and 2250. Converting the sum keeps rounding errors
            // from adding up.
            Right += Column->Width();
            Rtf.Add("\\cellx" + std::to_string(Twips(Right)));
        }
        Export.TreeEvent(Tree->OnBeforeHeaderExport);
        Rtf.Add("\\pard\\intbl");
        for (TVirtualTreeColumn* Column : Export.Columns) {
            Export.ColumnEvent(Tree->OnBeforeColumnExport, Column);
            bool RightToLeft;
            Rtf.Add(RtfAlign(Export.CellAlignment(Column->Index(), true, RightToLeft), true));
            Rtf.WriteText(Column->Text(), Tree->Header()->Font());
            Rtf.Add("\\cell");
            Export.ColumnEvent(Tree->OnAfterColumnExport, Column);
        }
        Rtf.Add("\\row");
        Export.TreeEvent(Tree->OnAfterHeaderExport);
    } else {
        Rtf.Add("\\cellx" + std::to_string(Twips(Tree->ClientWidth())));
    }

    const std::vector<TColumnIndex> Columns = Export.ColumnIndexes();
    Export.ForEachNode(true, [&](PVirtualNode Node) {
        Export.NodeEvent(Tree->OnBeforeNodeExport, Node);
        for (TColumnIndex Column : Columns) {
            if (Column != NoColumn && !Tree->Header()->Columns()->Items(Column)->Options().Contains(coVisible))
                continue;
            Export.QueryCell(Node, Column);
            // \pard drops the previous cell's alignment and also its place in the table, so \intbl
            // has to follow it.
            Rtf.Add("\\pard\\intbl");
            bool RightToLeft;
            Rtf.Add(RtfAlign(Export.CellAlignment(Column, false, RightToLeft), false));
            // The answer is not needed here, as WriteText compares font, colour and size itself;
            // the call is made for its effect on the canvas font.
            Export.PaintTextFont(Node, Column, ttNormal);
            const uint32_t Level = Tree->GetNodeLevel(Node);
            if (Export.IsMainColumn(Column) && Level >= 1) {
                // Levels are shown inside the main cell, one tab each, so unlike the HTML table
                // this one has the same cells in every row.
                for (uint32_t I = 0; I < Level; ++I) Rtf.Add("\\tab");
                Rtf.Add(" ");
            }
            Rtf.WriteText(Export.Cell.CellText, Tree->Canvas()->Font());
            if (Export.HasStaticText()) {
                // Lets the handler set a different font for the static text, and so must run
                // before the canvas font is read again.
                Export.PaintTextFont(Node, Column, ttStatic);
                Rtf.WriteText(L" " + Export.Cell.StaticText, Tree->Canvas()->Font());
            }
            Rtf.Add("\\cell");
        }
        Rtf.Add("\\row");
        Rtf.Body.AddNewLine();
        Export.NodeEvent(Tree->OnAfterNodeExport, Node);
    });
    Rtf.Add("\\pard\\par");
    // The prefix is built after the last WriteText, when its tables hold all fonts and colours
    // used. The final brace closes the group it opens.
    return Rtf.Prefix() + Rtf.Body.AsString() + "}";
}

// ---- The clipboard ------------------------------------------------------------------

void WrapHtmlClipboardFragment(std::string& Html) {
    // Both are byte offsets from the start of the text. The five header lines take 13 + 20 + 18 +
    // 24 + 22 = 97 bytes, and the markup up to the end of the StartFragment comment another 172,
    // which makes 269. A change to that text must change these numbers too.
    constexpr int32_t StartHTML = 97;
    constexpr int32_t StartFragment = 269;
    // The offsets count bytes, so Html must already be UTF-8 when it is measured.
    const auto Length = static_cast<int32_t>(Html.size());
    // Padding to eight digits keeps the header's length fixed while the numbers vary. For a
    // fragment of 100 bytes EndFragment is 369 and EndHTML 401; the 32 is the length of the
    // closing text added below.
    const String Header = String(L"Version:1.0\r\n") + Format(L"%s%.8d", L"StartHTML:", StartHTML) + L"\r\n" +
                          Format(L"%s%.8d", L"EndHTML:", StartFragment + Length + 32) + L"\r\n" +
                          Format(L"%s%.8d", L"StartFragment:", StartFragment) + L"\r\n" +
                          Format(L"%s%.8d", L"EndFragment:", StartFragment + Length) + L"\r\n" +
                          L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">" +
                          L"<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
                          L"</head><body><!--StartFragment-->";
    Html = UTF8Encode(Header) + Html + "<!--EndFragment--></body></html>";
}

namespace {

HGLOBAL CopyToGlobalMemory(const void* Data, size_t Size) {
    // The clipboard requires movable memory. The handle passes to the caller, and nothing here
    // frees it.
    HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, Size);
    if (!Memory) throw EOutOfResources(L"Out of memory");
    std::memcpy(GlobalLock(Memory), Data, Size);
    GlobalUnlock(Memory);
    return Memory;
}

String ListSeparator() {
    wchar_t Separator[8] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, Separator, 8);
    // The setting may hold several characters; the first one serves as separator.
    return String(1, Separator[0]);
}

}  // namespace

HGLOBAL RenderClipboardContent(TCustomVirtualStringTree* Tree, WORD Format, TVSTTextSourceType Source) {
    std::string Bytes;
    if (Format == CF_TEXT) {
        // Clipboard readers find the end of a text by its zero, so the zero is part of the data.
        Bytes = AnsiEncode(ExportContentToText(Tree, Source, L"\t") + L'\0');
    } else if (Format == CF_UNICODETEXT) {
        const String Text = ExportContentToText(Tree, Source, L"\t") + L'\0';
        // Returned directly, since Bytes holds 8-bit text. The size is in bytes, not characters.
        return CopyToGlobalMemory(Text.data(), Text.size() * sizeof(wchar_t));
    } else if (Format == 0) {
        // The registered ids start at 0, so this value is turned away before it is compared with
        // them; it would otherwise match an id that has not been set.
        return nullptr;
    } else if (Format == CF_CSV) {
        Bytes = AnsiEncode(ExportContentToText(Tree, Source, ListSeparator()) + L'\0');
    } else if (Format == CF_VRTF || Format == CF_VRTFNOOBJS) {
        Bytes = ExportContentToRTF(Tree, Source) + '\0';
    } else if (Format == CF_HTML) {
        Bytes = UTF8Encode(ExportContentToHTML(Tree, Source));
        // Runs after the encoding, because it counts bytes, and before the zero is added, so that
        // the zero lies outside the offsets.
        WrapHtmlClipboardFragment(Bytes);
        Bytes += '\0';
    }
    // A format that matched no branch leaves Bytes empty and gives null. The other branches append
    // a zero, so even an empty tree yields memory.
    return Bytes.empty() ? nullptr : CopyToGlobalMemory(Bytes.data(), Bytes.size());
}
