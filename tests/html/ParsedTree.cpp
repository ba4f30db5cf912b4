/*
 * Writes a parsed cell tree as indented text and measures how deeply its blocks nest. DumpTree
 * starts DumpCell on the outermost cell; DumpNode writes one node's line and goes back into
 * DumpCell for the cells inside it, for a table by way of DumpRows. The dump functions append to a
 * single string passed by reference, so the order of the calls is the order of the lines. What a
 * node is gets decided by dynamic_cast, so a class without a branch here still gives a line with
 * its class name.
 */
#include "tests/html/ParsedTree.h"

#include <algorithm>

#include "frame/SysUtils.h"
#include "html/input/StyleUn.h"
#include "html/layout/Tables.h"

namespace {

String Indent(int32_t Depth) { return String(static_cast<size_t>(2 * Depth), L' '); }

String Escaped(const String& Text) {
    String Out;
    // A line break in the text would split the node's line, and a no-break space would look like a
    // blank, so both come out as numbers: a tab becomes <9>.
    for (Char C : Text) Out += C < 32 || C == 160 ? L"<" + IntToStr(C) + L">" : String(1, C);
    return Out;
}

// A section's objects and form controls, each with its element and the
// index of its placeholder; a panel of an OBJECT marked "object", a
// SELECT's options (value, "*" when selected), a TEXTAREA's initial text.
void DumpObjects(const TSection& Section, int32_t Depth, String& Out) {
    // An object may have no properties; the element is then left empty, so two blanks stand before
    // the "@".
    const auto Head = [&](const TFloatingObj& Obj) {
        Out += Indent(Depth) + Obj.ClassName() + L" " + (Obj.Properties() ? Obj.Properties()->PropTag : String()) +
               L" @" + IntToStr(Obj.StartCurs);
    };
    for (int32_t I = 0; I < Section.Images.Count(); ++I) {
        Head(*Section.Images[I]);
        if (const auto* Panel = dynamic_cast<const TPanelObj*>(Section.Images[I]); Panel && Panel->ObjectTag)
            Out += L" object";
        Out += L"\n";
    }
    for (int32_t I = 0; I < Section.FormControls.Count(); ++I) {
        const TFormControlObj& Control = *Section.FormControls[I];
        Head(Control);
        if (const auto* TextArea = dynamic_cast<const TTextAreaFormControlObj*>(&Control))
            Out += L" \"" + Escaped(TextArea->TheText) + L"\"";
        Out += L"\n";
        if (const auto* Select = dynamic_cast<const TOptionsFormControlObj*>(&Control)) {
            const ThtOptionStringList& Options = Select->TheOptions();
            for (int32_t K = 0; K < Options.Count(); ++K)
                Out += Indent(Depth + 1) + L"option \"" + Escaped(Options[K]) + L"\" " + Options.GetValue(K) +
                       (Options.GetSelected(K) ? L" *" : L"") + L"\n";
        }
    }
}

// The text as the page gave it: without the space that a finished section
// ends in (all but pre-wrap sections get one).
String QuotedText(const TSection& Section) {
    String Text = Section.Text();
    std::vector<int32_t> Indices = Section.SourceIndices();
    // Text and indices are shortened together, so that the list after the "@" keeps one index per
    // character shown. An empty text gives "" followed by a bare "@".
    if (Section.WhiteSpace() != wsPreWrap && !Text.empty() && Text.back() == L' ') {
        Text.pop_back();
        Indices.pop_back();
    }
    String Out = L"\"" + Escaped(Text) + L"\"@";
    for (size_t K = 0; K < Indices.size(); ++K) Out += (K ? L"," : L"") + IntToStr(Indices[K]);
    return Out;
}

// Declared ahead because cells, nodes and rows call one another in a circle.
void DumpCell(const TCellBasic& Cell, int32_t Depth, String& Out);

// The text-align its first node has, "-" for an empty cell.
String CellAlign(const TCellBasic& Cell) {
    // The count is checked first, because an empty cell has no node 0 to ask. A text-align that is
    // not held as text also gives "-".
    const TProperties* Prop = Cell.Count() ? Cell[0]->Properties() : nullptr;
    if (!Prop) return L"-";
    const Variant& Align = Prop->Props[TextAlign];
    return VarIsText(Align) ? Align.AsString() : String(L"-");
}

void DumpRows(const THtmlTable& Table, int32_t Depth, String& Out) {
    // Both tables are indexed directly with the enumerators' values, so their order must follow
    // the enums. A value inserted there without a name here shifts the names or reads past the
    // end.
    static const wchar_t* const RowTypes[] = {L"head", L"body", L"foot"};
    static const wchar_t* const VAligns[] = {L"none", L"top",   L"middle",  L"baseline", L"bottom",
                                             L"left", L"right", L"justify", L"sub",      L"super"};
    for (int32_t R = 0; R < Table.Rows.Count(); ++R) {
        const TCellList& Row = *Table.Rows[R];
        Out += Indent(Depth) + L"row " + RowTypes[Row.RowType] + L"\n";
        for (int32_t C = 0; C < Row.Count(); ++C) {
            // A place in the row that holds no TCellObj gives no line, so a cell's position in the
            // dump need not be its column.
            const auto* Cell = dynamic_cast<const TCellObj*>(Row[C]);
            if (!Cell) continue;
            Out += Indent(Depth + 1) + L"cell " + IntToStr(Cell->FColSpan) + L"x" + IntToStr(Cell->FRowSpan) + L" " +
                   VAligns[Cell->FVAlign] + L" " + CellAlign(*Cell->Cell()) + L"\n";
            DumpCell(*Cell->Cell(), Depth + 2, Out);
        }
    }
}

// The branches are not exclusive: a fieldset writes its legend and then, being a block as well,
// its own cell. Whatever belongs on the node's line must be appended before the line break below.
void DumpNode(const TSectionBase& Node, int32_t Depth, String& Out) {
    Out += Indent(Depth) + Node.ClassName();
    if (const TProperties* Prop = Node.Properties()) Out += L" " + Prop->PropTag;
    if (const auto* Section = dynamic_cast<const TSection*>(&Node)) Out += L" " + QuotedText(*Section);
    if (const auto* Item = dynamic_cast<const TBlockLI*>(&Node)) {
        static const wchar_t* const ListTypes[] = {L"none", L"ordered", L"unordered", L"definition", L"lone"};
        static const wchar_t* const Styles[] = {L"blank",  L"circle", L"decimal",     L"disc",        L"lower-alpha",
                                                L"lower-roman", L"none",   L"square", L"upper-alpha", L"upper-roman"};
        Out += String(L" ") + ListTypes[Item->ListType()] + L" #" + IntToStr(Item->ListNumb()) + L" " +
               Styles[Item->ListStyleType()];
    }
    Out += L"\n";
    if (const auto* Section = dynamic_cast<const TSection*>(&Node)) DumpObjects(*Section, Depth + 1, Out);
    if (const auto* Fieldset = dynamic_cast<const TFieldsetBlock*>(&Node)) {
        Out += Indent(Depth + 1) + L"legend\n";
        DumpCell(*Fieldset->FLegend, Depth + 2, Out);
    }
    if (const auto* Block = dynamic_cast<const TBlock*>(&Node)) DumpCell(*Block->MyCell, Depth + 1, Out);
    if (const auto* Table = dynamic_cast<const THtmlTable*>(&Node)) DumpRows(*Table, Depth + 1, Out);
}

void DumpCell(const TCellBasic& Cell, int32_t Depth, String& Out) {
    for (int32_t I = 0; I < Cell.Count(); ++I) DumpNode(*Cell[I], Depth, Out);
}

}  // namespace

String DumpTree(const TCellBasic& Cell) {
    String Out;
    DumpCell(Cell, 0, Out);
    return Out;
}

// An empty cell gives 0, and each block adds 1 to the deepest cell inside it: a body holding a DIV
// holding a P gives 3. A legend counts like the fieldset's content. The rows of a table are not
// entered, so blocks in its cells add nothing.
int32_t BlockDepth(const TCellBasic& Cell) {
    int32_t Depth = 0;
    for (int32_t I = 0; I < Cell.Count(); ++I)
        if (const auto* Block = dynamic_cast<const TBlock*>(Cell[I])) {
            int32_t Inner = BlockDepth(*Block->MyCell);
            if (const auto* Fieldset = dynamic_cast<const TFieldsetBlock*>(Block))
                Inner = std::max(Inner, BlockDepth(*Fieldset->FLegend));
            Depth = std::max(Depth, 1 + Inner);
        }
    return Depth;
}
