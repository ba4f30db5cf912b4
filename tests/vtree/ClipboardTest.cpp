// The string tree's clipboard formats: the format registry, the text, CSV,
// HTML and RTF renderings of a small tree as golden texts, the "HTML Format"
// wrapper, and the renderings put on the system clipboard and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "frame/Forms.h"
#include "vtree/ClipBoard.h"
#include "vtree/DataObject.h"
#include "vtree/Export.h"
#include "vtree/Header.h"

namespace {

// The using declarations make CollectClipboardFormats and DoStateChange callable from the tests,
// which call them directly instead of going through a copy or a paste. Nothing is overridden, so
// the tree under test behaves exactly like its base.
class TClipboardTree : public TVirtualStringTree {
public:
    using TVirtualStringTree::TVirtualStringTree;
    using TBaseVirtualTree::CollectClipboardFormats;
    using TBaseVirtualTree::DoStateChange;
};

// A tree that is not a string tree.
class TPlainTree : public TVTAncestorVcl {
public:
    using TVTAncestorVcl::TVTAncestorVcl;
    using TBaseVirtualTree::CollectClipboardFormats;
};

// Name and Value of A, its child B, and C, in Arial 10 pt black on white.
struct TSmallTree {
    // The OnGetText handler set in the constructor captures this, so the struct has to stay at the
    // address where it was built for as long as the tree may ask for text.
    TClipboardTree Tree{nullptr};
    // The first index is the node (0 for A, 1 for B, 2 for C), the second the column. The handler
    // reads the table at export time, so a test may replace an entry after construction and the
    // next export shows it.
    std::vector<std::vector<String>> Cells{{L"A", L"a1"}, {L"B", L"b1"}, {L"C", L"c1"}};
    // The tree owns these nodes. After DeleteNode the pointers are stale, and the text handler
    // still compares against them, though it never dereferences them.
    PVirtualNode A, B, C;

    explicit TSmallTree(bool WithColumns) {
        // The tree and its header each have a font of their own, and the HTML golden prints both,
        // as the .default and .header styles. Left to the system defaults, either one would make
        // the goldens differ between machines.
        for (TFont* Font : {Tree.Font(), Tree.Header()->Font()}) {
            Font->SetName(L"Arial");
            Font->SetSize(10);
            Font->SetColor(clBlack);
        }
        Tree.SetColor(clWhite);
        // This is the height="18px" found in every data cell of the HTML goldens; changing it
        // means changing those texts too.
        Tree.SetDefaultNodeHeight(18);
        if (WithColumns) {
            for (const wchar_t* Name : {L"Name", L"Value"}) {
                TVirtualTreeColumn* Column = Tree.Header()->Columns()->Add();
                Column->SetText(Name);
                // Count is read after Add, so the first column sees 1 and gets 96 pixels, the
                // second sees 2 and gets 48. Both widths appear in the HTML header cells and,
                // converted to twips, in the RTF row definition.
                Column->SetWidth(Tree.Header()->Columns()->Count() == 1 ? 96 : 48);
            }
            Tree.Header()->SetOptions(Tree.Header()->Options() | hoVisible);
        }
        A = Tree.AddChild(nullptr);
        B = Tree.AddChild(A);
        C = Tree.AddChild(nullptr);
        // A is expanded only after B has been added below it. Every test therefore starts with all
        // three nodes showing, and one that needs B hidden collapses A itself.
        Tree.SetExpanded(A, true);
        Tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column, TVSTTextType,
                                String& Text) {
            // Every node that is neither A nor B reads row 2, so a node added later shows the
            // texts of C. Without columns the tree asks for NoColumn, which is mapped to the first
            // cell of the row.
            const size_t Row = Node == A ? 0 : Node == B ? 1 : 2;
            Text = Cells[Row][Column == NoColumn ? 0 : static_cast<size_t>(Column)];
        };
    }
};

// ---- The registry --------------------------------------------------------------------------

TEST(VTreeClipboardFormats, AStringTreeOffersItsFormatsInPriorityOrder) {
    TClipboardTree Tree(nullptr);
    TFormatEtcArray Formats;
    Tree.CollectClipboardFormats(Formats);
    EXPECT_TRUE(Formats.empty()) << "an empty format list offers nothing";

    TStringList Enabled;
    // The names are added in the reverse of the expected order, so the result can only come from
    // the priorities. "plain TEXT" and "Unicode text" also show that letter case does not matter.
    // Eight names go in and seven stay, because "Nothing" is not registered.
    for (const wchar_t* Name : {L"plain TEXT", L"Unicode text", L"CSV", L"Rich Text Format",
                                L"Rich Text Format Without Objects", L"HTML Format", L"Virtual Tree Data", L"Nothing"})
        Enabled.Add(Name);
    Tree.SetClipboardFormats(&Enabled);
    EXPECT_EQ(Tree.ClipboardFormats()->Count(), 7) << "an unknown description is dropped";
    Tree.CollectClipboardFormats(Formats);
    std::vector<CLIPFORMAT> Ids;
    for (const FORMATETC& Format : Formats) {
        EXPECT_EQ(Format.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
        EXPECT_EQ(Format.dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
        EXPECT_EQ(Format.lindex, -1);
        Ids.push_back(Format.cfFormat);
    }
    // The richest format comes first and plain text last, since a consumer that walks the list
    // usually takes the first format it understands.
    const std::vector<CLIPFORMAT> Expected{CF_VIRTUALTREE, CF_HTML, CF_VRTFNOOBJS, CF_VRTF, CF_CSV, CF_UNICODETEXT,
                                           CF_TEXT};
    EXPECT_EQ(Ids, Expected);
    // Windows returns the same id whenever the same name is registered again, so this compares the
    // tree's constant with the system's own id for the name.
    EXPECT_EQ(CF_HTML, RegisterClipboardFormatW(L"HTML Format"));
}

TEST(VTreeClipboardFormats, OnlyFormatsOfTheTreesClassAreAccepted) {
    TPlainTree Plain(nullptr);
    TClipboardTree StringTree(nullptr);
    struct TCase {
        const wchar_t* Description;
        bool PlainTakes;
        bool StringTreeTakes;
    };
    const TCase Cases[] = {
        {L"Virtual Tree Data", true, true},
        {L"HTML Format", false, true},
        {L"Plain text", false, true},
        {L"Windows bitmap", false, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Description)));
        // Add returns the index of the new entry, or a negative value when the description is
        // refused; the comparison turns that into the expected yes or no. Both trees get all four
        // descriptions, so after the loop each list holds just what its class accepts.
        EXPECT_EQ(Plain.ClipboardFormats()->Add(Case.Description) >= 0, Case.PlainTakes);
        EXPECT_EQ(StringTree.ClipboardFormats()->Add(Case.Description) >= 0, Case.StringTreeTakes);
    }
    TFormatEtcArray Formats;
    Plain.CollectClipboardFormats(Formats);
    // Of the four descriptions tried above only the native format was taken, so exactly one entry
    // may be listed. The ASSERT protects the index access in the next check.
    ASSERT_EQ(Formats.size(), 1u);
    EXPECT_EQ(Formats[0].cfFormat, CF_VIRTUALTREE);
}

// A tree class of its own, so that its registrations reach no other test.
class TRegistryTree : public TVTAncestorVcl {
public:
    using TVTAncestorVcl::TVTAncestorVcl;
};

// The number of formats is taken before and after registering id 0, so the check does not depend
// on how many formats other classes or tests have entered for this kind of tree.
TEST(VTreeClipboardFormats, TheLaterOfTwoEqualDescriptionsIsFoundAndIdZeroIsNotEntered) {
    TRegistryTree Tree(nullptr);
    TFormatEtcArray Before;
    TClipboardFormatList::EnumerateFormats(&Tree, Before, nullptr);
    RegisterStandardTreeFormat(0, IsTreeOf<TRegistryTree>, 1);
    TFormatEtcArray After;
    TClipboardFormatList::EnumerateFormats(&Tree, After, nullptr);
    EXPECT_EQ(After.size(), Before.size());

    // Sorted by priority, the second entry lies nearer the end of the list.
    const WORD First = RegisterTreeClipboardFormat(L"Norvane Test Format", IsTreeOf<TBaseVirtualTree>, 10);
    // The same name is entered a second time with a narrower class and a larger priority number.
    // The returned id can be ignored because it equals First. FindFormat has to return the class
    // test of this entry, not that of the one with priority 10.
    RegisterTreeClipboardFormat(L"Norvane Test Format", IsTreeOf<TRegistryTree>, 300);
    WORD Found = 0;
    EXPECT_EQ(TClipboardFormatList::FindFormat(L"norvane test FORMAT", Found), IsTreeOf<TRegistryTree>);
    EXPECT_EQ(Found, First) << "the system gives one id to one name";
    // The value 7 is a marker: a failed lookup that wrote to its output parameter would replace
    // it.
    Found = 7;
    EXPECT_EQ(TClipboardFormatList::FindFormat(L"No Such Format", Found), nullptr);
    EXPECT_EQ(Found, 7) << "an unknown description leaves the id alone";
    TClipboardFormatList::EnumerateFormats(&Tree, After, nullptr);
    ASSERT_GE(After.size(), 1u);
    EXPECT_EQ(After[0].cfFormat, First) << "priority 10 comes first";
}

// ---- Text and CSV ----------------------------------------------------------------------------

TEST(VTreeContentExport, TextIndentsTheMainColumnAndQuotesCellsWithTheSeparator) {
    struct TCase {
        const char* Name;
        bool WithColumns;
        String Separator;
        String B1;
        String Expected;
    };
    // Nodes lie on two levels, so every row has room for one indentation step: A is followed by an
    // extra separator, B is preceded by one. "A\t\ta1" and "\tB\tb1" thus both hold two separators
    // and the value column lines up. A cell is put in quotes when it contains the separator or a
    // quote, and inner quotes are doubled: "q" with its quotes becomes """q""".
    const TCase Cases[] = {
        {"tabs with columns", true, L"\t", L"b1", L"Name\t\tValue\r\nA\t\ta1\r\n\tB\tb1\r\nC\t\tc1\r\n"},
        {"tabs without columns", false, L"\t", L"b1", L"A\r\n\tB\r\nC\r\n"},
        {"a separator in a cell", true, L",", L"say \"hi\", ok",
         L"Name,,Value\r\nA,,a1\r\n,B,\"say \"\"hi\"\", ok\"\r\nC,,c1\r\n"},
        {"only quotes", true, L",", L"\"q\"", L"Name,,Value\r\nA,,a1\r\n,B,\"\"\"q\"\"\"\r\nC,,c1\r\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSmallTree Small(Case.WithColumns);
        Small.Cells[1][1] = Case.B1;
        EXPECT_EQ(ExportContentToText(&Small.Tree, tstAll, Case.Separator), Case.Expected);
    }
}

// Every exporter asks each cell afresh: a cell the handler leaves alone is
// empty, not the cell before it.
TEST(VTreeContentExport, ACellWithoutTextExportsEmpty) {
    TSmallTree Small(true);
    // This handler replaces the one of TSmallTree and writes to Text for a single cell. If an
    // exporter kept one string across cells, "only" would turn up again in a1 and in the rows of B
    // and C.
    Small.Tree.OnGetText = [&](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column, TVSTTextType,
                               String& Text) {
        if (Node == Small.A && Column == 0) Text = L"only";
    };
    EXPECT_EQ(ExportContentToText(&Small.Tree, tstAll, L";"), L"Name;;Value\r\nonly;;\r\n;;\r\n;;\r\n");
    const String Html = ExportContentToHTML(&Small.Tree, tstAll);
    size_t Count = 0;
    // The search restarts one character after each hit, so it finds every cell that holds the
    // text; a count above 1 means it leaked into a neighbour.
    for (size_t At = Html.find(L">only<"); At != String::npos; At = Html.find(L">only<", At + 1)) ++Count;
    EXPECT_EQ(Count, 1u) << "the text shows in its own cell only";
}

// ---- Exports read back ------------------------------------------------------------------

// The rows of a CSV text: fields split at Separator, a quoted field may hold
// the separator, line breaks and doubled quotes; rows end with CR LF.
std::vector<std::vector<String>> ReadCsv(const String& Text, Char Separator) {
    // There is one row with one empty field from the start, and every later row begins the same
    // way, so Rows.back().back() is valid at each step, also for an empty text.
    std::vector<std::vector<String>> Rows(1, std::vector<String>(1));
    for (size_t I = 0; I < Text.size(); ++I) {
        String& Field = Rows.back().back();
        const Char C = Text[I];
        // A quote opens a quoted field only at the field's start; further on it is an ordinary
        // character.
        if (C == L'"' && Field.empty()) {
            for (++I; I < Text.size() && !(Text[I] == L'"' && (I + 1 == Text.size() || Text[I + 1] != L'"')); ++I)
                Field += Text[Text[I] == L'"' ? ++I : I];
        } else if (C == Separator) {
            Rows.back().emplace_back();
        } else if (C == L'\r' && I + 1 < Text.size() && Text[I + 1] == L'\n') {
            // Only a CR directly followed by LF ends a row, and this steps over the LF. Line
            // breaks inside quotes never get here, because the loop above has already consumed
            // them.
            ++I;
            Rows.emplace_back(1);
        } else {
            Field += C;
        }
    }
    // The CR LF after the last row opens one more row that nothing fills; it is dropped so that
    // the row count equals the number of exported lines.
    if (Rows.back() == std::vector<String>(1)) Rows.pop_back();
    return Rows;
}

// The texts of the data cells of an HTML table, their character references
// resolved; a "<" inside a cell's text ends the text at a tag, which must be
// the cell's end tag.
std::vector<String> ReadHtmlCells(const String& Html) {
    std::vector<String> Cells;
    const std::pair<const wchar_t*, Char> References[] = {
        {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&amp;", L'&'}, {L"&quot;", L'"'}, {L"&nbsp;", 0xA0}};
    // Only "<td" is searched for, so header cells, which are written as "<th", are left out and
    // the result starts with the first node's cells.
    for (size_t At = Html.find(L"<td"); At != String::npos; At = Html.find(L"<td", At + 1)) {
        size_t I = Html.find(L'>', At) + 1;
        String Text;
        while (I < Html.size() && Html[I] != L'<') {
            bool Resolved = false;
            // Each reference is resolved once and the result is not scanned again, so "&amp;lt;"
            // reads back as the text "&lt;". An ampersand that starts none of the five names is
            // copied as it stands.
            for (const auto& [Name, Value] : References)
                if (Html.compare(I, wcslen(Name), Name) == 0) {
                    Text += Value;
                    I += wcslen(Name);
                    Resolved = true;
                    break;
                }
            if (!Resolved) Text += Html[I++];
        }
        // The text loop ends at the first "<". If an exporter failed to escape that character in a
        // cell, what follows is not "</td>" and the marker makes the comparison fail instead of
        // accepting a shortened text.
        Cells.push_back(Html.compare(I, 5, L"</td>") == 0 ? Text : L"<broken cell>");
    }
    return Cells;
}

TEST(VTreeContentExport, CsvAndHtmlReadBackEveryCellAsItWas) {
    const String Texts[] = {L"plain", L"a,b", L"say \"hi\"", L"\"", L"two\r\nlines", L"line\nfeed",
                            L"x < y", L"Tom & Jerry", L"<b>bold</b>", L"a \"<&>\", b"};
    for (const String& Text : Texts) {
        SCOPED_TRACE(testing::Message() << "cell " << testing::PrintToString(Text));
        TSmallTree Small(true);
        Small.Cells[1][1] = Text;
        // Row 0 is the header, so B is row 2. Its first field is the empty indentation field,
        // while C at the top level has the empty field after its name.
        const auto Rows = ReadCsv(ExportContentToText(&Small.Tree, tstAll, L","), L',');
        ASSERT_EQ(Rows.size(), 4u);
        EXPECT_EQ(Rows[2], (std::vector<String>{L"", L"B", Text}));
        EXPECT_EQ(Rows[3], (std::vector<String>{L"C", L"", L"c1"}));

        const std::vector<String> Cells = ReadHtmlCells(ExportContentToHTML(&Small.Tree, tstAll));
        // A, a1; the indentation cell, B, the cell; C, c1.
        ASSERT_EQ(Cells.size(), 7u);
        // The cell after the tested one is checked as well, since a badly escaped text could
        // damage the cells that follow while its own cell still reads back correctly.
        EXPECT_EQ(Cells[4], Text);
        EXPECT_EQ(Cells[6], L"c1");
    }
}

TEST(VTreeContentExport, SourcesChooseTheNodes) {
    struct TCase {
        const char* Name;
        TVSTTextSourceType Source;
        String Expected;
    };
    // B keeps its leading tab when it is exported without its parent, because the indentation
    // follows the node's level and not the rows written before it. A is collapsed in every case:
    // "all" and "selected" still contain B, "visible" does not.
    const TCase Cases[] = {
        {"all", tstAll, L"A\r\n\tB\r\nC\r\n"},
        {"selected", tstSelected, L"\tB\r\nC\r\n"},
        {"checked", tstChecked, L"A\r\n"},
        {"visible", tstVisible, L"A\r\nC\r\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSmallTree Small(false);
        // toMultiSelect is set before the two SetSelected calls so that selecting C adds to the
        // selection of B; the "selected" case expects both.
        Small.Tree.TreeOptions()->SetSelectionOptions(Small.Tree.TreeOptions()->SelectionOptions() | toMultiSelect);
        Small.Tree.SetSelected(Small.B, true);
        Small.Tree.SetSelected(Small.C, true);
        Small.A->CheckType = ctCheckBox;
        Small.Tree.SetCheckState(Small.A, csCheckedNormal);
        Small.Tree.SetExpanded(Small.A, false);
        EXPECT_EQ(ExportContentToText(&Small.Tree, Case.Source, L"\t"), Case.Expected);
    }
}

// ---- HTML --------------------------------------------------------------------------------------

const String HtmlStyle =
    L"<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><style type=\"text/css\">\r\n"
    L".default{font-family: 'Arial'; font-size: 10pt; font-style: normal; font-weight: normal; "
    L"text-decoration: none; color: #000000;}\r\n"
    L".header{font-family: 'Arial'; font-size: 10pt; font-style: normal; font-weight: normal; "
    L"text-decoration: none; color: #000000;}\r\n"
    L".noborder{border-style: none;padding-left: 4px; padding-right: 4px;}\r\n"
    L".normalborder {vertical-align: top; border-right: none; border-left:none; border-top:none; "
    L"border-bottom: none;border-width: thin; border-style: dotted;padding-left: 4px; padding-right: 4px;}"
    L"</style>\r\n"
    L"<table class=\"default\" style=\"border-collapse: collapse;\" bgcolor=#FFFFFF  border=\"1\" frame=box "
    L"cellspacing=\"0\">\r\n";

// With two levels and no columns the HTML table is two cells wide. A and C sit at the top level
// and span both with colspan="2"; B gets one &nbsp; cell as indentation and then its own cell
// without a span. The replaced texts show that "<" and "&" are escaped.
TEST(VTreeContentExport, HtmlOfATreeWithoutColumns) {
    TSmallTree Small(false);
    Small.Cells[0][0] = L"a<b";
    Small.Cells[2][0] = L"c&d";
    const String Expected = HtmlStyle +
                            L" <tr class=\"default\">\r\n"
                            L" <td class=\"normalborder\"  height=\"18px\" align=left colspan=\"2\">"
                            L"a&lt;b</td> </tr>\r\n"
                            L" <tr class=\"default\">\r\n"
                            L" <td height=\"18px\" class=\"normalborder\">&nbsp;</td>"
                            L" <td class=\"normalborder\"  height=\"18px\" align=left>B</td> </tr>\r\n"
                            L" <tr class=\"default\">\r\n"
                            L" <td class=\"normalborder\"  height=\"18px\" align=left colspan=\"2\">"
                            L"c&amp;d</td> </tr>\r\n"
                            L"</table>";
    EXPECT_EQ(ExportContentToHTML(&Small.Tree, tstAll), Expected);
}

TEST(VTreeContentExport, HtmlOfATreeWithColumns) {
    TSmallTree Small(true);
    // Without B only top-level nodes remain, so the expected rows have neither an indentation cell
    // nor a colspan, and the golden shows the plain column layout.
    Small.Tree.DeleteNode(Small.B);
    // The header height and the button face colour depend on the system, so both are read at run
    // time instead of being written into the golden. ColorToRGB turns the system colour constant
    // into a real colour, whose parts are then printed as two hex digits each in the order red,
    // green, blue.
    const String Expected =
        HtmlStyle +
        L"<tr class=\"header\" style=\"padding-left: 4px; padding-right: 4px;\">\r\n"
        L"<th height=\"" + IntToStr(Small.Tree.Header()->Height()) +
        L"px\" align=left bgcolor=#" + IntToHex(GetRValue(ColorToRGB(clBtnFace)), 2) +
        IntToHex(GetGValue(ColorToRGB(clBtnFace)), 2) + IntToHex(GetBValue(ColorToRGB(clBtnFace)), 2) +
        L" width=\"96px\">Name</th>"
        L"<th height=\"" + IntToStr(Small.Tree.Header()->Height()) + L"px\" align=left bgcolor=#" +
        IntToHex(GetRValue(ColorToRGB(clBtnFace)), 2) + IntToHex(GetGValue(ColorToRGB(clBtnFace)), 2) +
        IntToHex(GetBValue(ColorToRGB(clBtnFace)), 2) +
        L" width=\"48px\">Value</th></tr>\r\n"
        L" <tr class=\"default\">\r\n"
        L" <td class=\"normalborder\"  height=\"18px\" align=left>A</td>"
        L" <td class=\"normalborder\"  height=\"18px\" align=left>a1</td> </tr>\r\n"
        L" <tr class=\"default\">\r\n"
        L" <td class=\"normalborder\"  height=\"18px\" align=left>C</td>"
        L" <td class=\"normalborder\"  height=\"18px\" align=left>c1</td> </tr>\r\n"
        L"</table>";
    EXPECT_EQ(ExportContentToHTML(&Small.Tree, tstAll), Expected);
}

TEST(VTreeContentExport, AFontChangedForOneCellGivesThatCellItsOwnStyle) {
    TSmallTree Small(false);
    Small.Tree.OnPaintText = [&](TBaseVirtualTree*, TCanvas* Canvas, PVirtualNode Node, TColumnIndex, TVSTTextType) {
        // The handler changes the canvas font for C only. A must keep the bare class attribute,
        // while C gets a complete inline style, since its font no longer equals the one described
        // by .default.
        if (Node == Small.C) Canvas->Font()->SetStyle({fsBold});
    };
    const String Html = ExportContentToHTML(&Small.Tree, tstAll);
    EXPECT_NE(Html.find(L" <td class=\"normalborder\"  height=\"18px\" align=left colspan=\"2\">A</td>"), String::npos);
    EXPECT_NE(Html.find(L" <td class=\"normalborder\"  style=\"font-family: 'Arial'; font-size: 10pt; "
                        L"font-style: normal; font-weight: bold; text-decoration: none; color: #000000;\" "
                        L"height=\"18px\" align=left colspan=\"2\">C</td>"),
              String::npos)
        << testing::PrintToString(Html);
}

TEST(VTreeContentExport, ARightToLeftTreeMirrorsTheAlignmentOfItsCells) {
    TSmallTree Small(false);
    Small.Tree.SetBiDiMode(bdRightToLeft);
    const String Html = ExportContentToHTML(&Small.Tree, tstAll);
    // The cell's left alignment comes out as align=right together with dir="rtl". The RTF export
    // makes the same change by writing \qr where a left-to-right tree has \ql.
    EXPECT_NE(Html.find(L"height=\"18px\" dir=\"rtl\" align=right colspan=\"2\">A</td>"), String::npos) << Html;
    EXPECT_NE(ExportContentToRTF(&Small.Tree, tstAll).find("\\pard\\intbl\\qr\\f0\\cf1\\fs20 \\u65\\'3f"), std::string::npos);
}

TEST(VTreeContentExport, CheckedModeKeepsOnlyCheckedNodesInHtmlAndRtf) {
    TSmallTree Small(false);
    Small.C->CheckType = ctCheckBox;
    Small.Tree.SetCheckState(Small.C, csCheckedNormal);
    // The export mode filters the HTML and RTF exports although the source is still tstAll. Text
    // export takes no notice of it, which the last check of this test pins down.
    Small.Tree.TreeOptions()->SetExportMode(emChecked);
    const String Html = ExportContentToHTML(&Small.Tree, tstAll);
    EXPECT_EQ(Html.find(L">A</td>"), String::npos);
    EXPECT_NE(Html.find(L">C</td>"), String::npos);
    const std::string Rtf = ExportContentToRTF(&Small.Tree, tstAll);
    EXPECT_EQ(Rtf.find("\\u65\\'3f"), std::string::npos);
    EXPECT_NE(Rtf.find("\\u67\\'3f"), std::string::npos);
    EXPECT_EQ(ExportContentToText(&Small.Tree, tstAll, L"\t"), L"A\r\n\tB\r\nC\r\n") << "text exports every node";
}

// ---- RTF ---------------------------------------------------------------------------------------

TEST(VTreeContentExport, RtfOfATreeWithColumns) {
    TSmallTree Small(true);
    Small.Tree.DeleteNode(Small.C);
    wchar_t Measure[4] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, Measure, 4);
    // A measure of "0" means the metric system and selects A4, 11907 by 16840 twips; otherwise the
    // page is US Letter, 12240 by 15840. The golden has to follow the user's locale because the
    // export does.
    const std::string Paper = String(Measure) == L"0" ? "\\paperw16840\\paperh11907" : "\\paperw15840\\paperh12240";
    HDC DC = GetDC(nullptr);
    const int PixelsPerInch = GetDeviceCaps(DC, LOGPIXELSX);
    ReleaseDC(nullptr, DC);
    // An inch has 1440 twips, so at 96 pixels per inch one pixel is 15 twips: 96 pixels give 1440
    // and 48 give 720. \cellx holds the right edge of a cell, hence 1440 and then 1440 + 720 =
    // 2160. Another resolution gives other numbers, so the test is skipped there.
    if (PixelsPerInch != 96) GTEST_SKIP() << "the golden twips are those of 96 pixels per inch";
    // Font size is written in half points, so 10 pt becomes \fs20. The font words appear only
    // before the first text, because no later cell changes the font. B is indented with \tab
    // inside its cell, not with a cell of its own.
    const std::string Expected =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}" +
        Paper +
        "\\margl720\\margr720\\margt720\\margb720"
        "\\uc1\\trowd\\trgaph70\\cellx1440\\cellx2160"
        "\\pard\\intbl\\ql\\f0\\cf1\\fs20 \\u78\\'3f\\u97\\'3f\\u109\\'3f\\u101\\'3f\\cell"
        "\\ql \\u86\\'3f\\u97\\'3f\\u108\\'3f\\u117\\'3f\\u101\\'3f\\cell\\row"
        "\\pard\\intbl \\u65\\'3f\\cell\\pard\\intbl \\u97\\'3f\\u49\\'3f\\cell\\row\r\n"
        "\\pard\\intbl\\tab  \\u66\\'3f\\cell\\pard\\intbl \\u98\\'3f\\u49\\'3f\\cell\\row\r\n"
        "\\pard\\par}";
    EXPECT_EQ(ExportContentToRTF(&Small.Tree, tstAll), Expected);
}

TEST(VTreeContentExport, RtfWritesCharactersAsUnicodeControlWords) {
    struct TCase {
        const char* Name;
        String Text;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"a letter", L"A", " \\u65\\'3f\\cell"},
        {"a line break", L"x\r\ny", " \\u120\\'3f{\\par}\\u121\\'3f\\cell"},
        {"above U+7FFF", String(1, static_cast<wchar_t>(0x8000)), " \\u-32768\\'3f\\cell"},
        {"an empty text", L"", "\\pard\\intbl\\cell"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSmallTree Small(false);
        // Deleting A removes its child B too. C is left as the only node, so its text comes first
        // in the document and Cells[2][0] decides what is written.
        Small.Tree.DeleteNode(Small.A);
        Small.Cells[2][0] = Case.Text;
        const std::string Rtf = ExportContentToRTF(&Small.Tree, tstAll);
        EXPECT_NE(Rtf.find(Case.Expected), std::string::npos) << Rtf;
    }
}

TEST(VTreeContentExport, RtfStyleWordsOpenAndCloseAroundEveryText) {
    TSmallTree Small(false);
    Small.Tree.DeleteNode(Small.A);
    Small.A = Small.B = nullptr;  // a new node may take a freed node's address
    // The new node is neither A nor B, so the handler gives it the text of C as well. Two equal
    // rows in the same font result, and the export of the second can be compared with that of the
    // first.
    Small.Tree.AddChild(nullptr);
    Small.Tree.Font()->SetStyle({fsBold, fsUnderline});
    const std::string Rtf = ExportContentToRTF(&Small.Tree, tstAll);
    // The first text carries the font, colour and size words; the second leaves them out because
    // nothing changed. Underline and bold are switched on and off around each text all the same,
    // so no style reaches the next cell.
    EXPECT_NE(Rtf.find("\\ul\\b\\f0\\cf1\\fs20 \\u67\\'3f\\ul0\\b0\\cell"), std::string::npos) << Rtf;
    EXPECT_NE(Rtf.find("\\ul\\b \\u67\\'3f\\ul0\\b0\\cell"), std::string::npos) << "no repeated font words: " << Rtf;
}

// ---- The clipboard ---------------------------------------------------------------------------

TEST(VTreeClipboardContent, TheHtmlFormatHeaderCountsBytes) {
    std::string Html(1000, 'x');
    WrapHtmlClipboardFragment(Html);
    // The offsets have eight digits, so the header is always 13 + 20 + 18 + 24 + 22 = 97 bytes
    // long. The fragment starts at 269 and ends at 269 + 1000 = 1269; the 32 bytes of closing
    // markup after it bring the end to 1301.
    EXPECT_EQ(Html.substr(0, 97),
              "Version:1.0\r\nStartHTML:00000097\r\nEndHTML:00001301\r\nStartFragment:00000269\r\n"
              "EndFragment:00001269\r\n");
    EXPECT_EQ(Html.substr(97, 9), "<!DOCTYPE");
    EXPECT_EQ(Html.substr(269 - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(Html.substr(269, 1000), std::string(1000, 'x'));
    EXPECT_EQ(Html.substr(1269), "<!--EndFragment--></body></html>");
}

// Copies the whole block as GlobalSize reports it, so a terminating zero is part of the result and
// can be checked. The block is only locked for the copy; the caller still has to free it.
std::string GlobalBytes(HGLOBAL Memory) {
    const auto* Data = static_cast<const char*>(GlobalLock(Memory));
    std::string Result(Data, GlobalSize(Memory));
    GlobalUnlock(Memory);
    return Result;
}

TEST(VTreeClipboardContent, EachFormatRendersItsExport) {
    TSmallTree Small(false);
    const String Text = L"A\r\n\tB\r\nC\r\n";
    struct TCase {
        const char* Name;
        WORD Format;
        std::string Expected;  // empty: not rendered
    };
    // The text formats must include their terminator. For the narrow strings it is appended by
    // hand, since a std::string built from a literal stops before the zero; for Unicode the length
    // is taken as Size + 1 characters of two bytes.
    const TCase Cases[] = {
        {"plain text", CF_TEXT, std::string("A\r\n\tB\r\nC\r\n") + '\0'},
        {"Unicode text", CF_UNICODETEXT,
         std::string(reinterpret_cast<const char*>(Text.c_str()), (Text.size() + 1) * sizeof(wchar_t))},
        {"RTF", CF_VRTF, ExportContentToRTF(&Small.Tree, tstAll) + '\0'},
        {"RTF without objects", CF_VRTFNOOBJS, ExportContentToRTF(&Small.Tree, tstAll) + '\0'},
        {"a bitmap", CF_BITMAP, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        HGLOBAL Memory = Small.Tree.ContentToClipboard(Case.Format, tstAll);
        if (Case.Expected.empty()) {
            EXPECT_EQ(Memory, nullptr);
            continue;
        }
        ASSERT_NE(Memory, nullptr);
        EXPECT_EQ(GlobalBytes(Memory), Case.Expected);
        // The handle was never given to the clipboard, so it still belongs to the test.
        GlobalFree(Memory);
    }
}

TEST(VTreeClipboardContent, RenderedDataComesBackFromTheSystemClipboard) {
    TForm Form(nullptr);
    TSmallTree Small(false);
    Small.Cells[0][0] = L"äöü";
    Small.Tree.SetSelected(Small.A, true);
    // The clipboard is opened with a real window because EmptyClipboard makes that window the
    // owner, and SetClipboardData fails when there is none. Another process may hold the clipboard
    // at this moment, so a failure skips the test.
    if (!OpenClipboard(Form.Handle())) GTEST_SKIP() << "OpenClipboard failed: " << GetLastError();
    EmptyClipboard();
    // After a successful SetClipboardData the system owns the block, which is why nothing is freed
    // here.
    for (WORD Format : {WORD{CF_UNICODETEXT}, CF_HTML})
        SetClipboardData(Format, Small.Tree.ContentToClipboard(Format, tstSelected));
    CloseClipboard();

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE Unicode = GetClipboardData(CF_UNICODETEXT);
    HANDLE Html = GetClipboardData(CF_HTML);
    ASSERT_NE(Unicode, nullptr);
    ASSERT_NE(Html, nullptr);
    // The handles from GetClipboardData belong to the clipboard, so both texts are copied out
    // before CloseClipboard and neither handle is freed.
    EXPECT_EQ(String(static_cast<const wchar_t*>(GlobalLock(Unicode))), L"äöü\r\n");
    GlobalUnlock(Unicode);
    const std::string HtmlText = static_cast<const char*>(GlobalLock(Html));
    GlobalUnlock(Html);
    CloseClipboard();
    EXPECT_EQ(HtmlText.substr(0, 13), "Version:1.0\r\n");
    // The HTML format is UTF-8, so the text is searched for in its encoded form; each of the three
    // letters takes two bytes there.
    EXPECT_NE(HtmlText.find(UTF8Encode(L">äöü</td>")), std::string::npos);
}

TEST(VTreeClipboardContent, RenderOLEDataAnswersTheTextFormats) {
    TSmallTree Small(false);
    Small.Tree.SetSelected(Small.C, true);
    FORMATETC Format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM Medium{};
    ASSERT_EQ(Small.Tree.RenderOLEData(Format, Medium, false), S_OK);
    EXPECT_EQ(Medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    EXPECT_EQ(String(static_cast<const wchar_t*>(GlobalLock(Medium.hGlobal))), L"C\r\n") << "the selection";
    GlobalUnlock(Medium.hGlobal);
    ReleaseStgMedium(&Medium);

    Format.cfFormat = CF_BITMAP;
    EXPECT_EQ(Small.Tree.RenderOLEData(Format, Medium, false), E_FAIL);

    // An exception from an event handler must not leave RenderOLEData, because its callers on the
    // COM side can only deal with an HRESULT. The error code is the same one an unknown format
    // gets.
    Small.Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType, String&) {
        throw Exception(L"no text");
    };
    Format.cfFormat = CF_UNICODETEXT;
    EXPECT_EQ(Small.Tree.RenderOLEData(Format, Medium, false), E_FAIL) << "an exception";
}

// ---- The data object and the tree on the clipboard ------------------------------------------

// A string tree that offers plain and Unicode text, with A, B, C as above.
struct TTextOffer : TSmallTree {
    // The formats are enabled before any copy is made, as a tree with an empty format list offers
    // nothing. Without columns a node's text is just its name, so copying C yields "C" and a line
    // break.
    TTextOffer() : TSmallTree(false) {
        TStringList Formats;
        Formats.Add(L"Plain text");
        Formats.Add(L"Unicode text");
        Tree.SetClipboardFormats(&Formats);
    }
};

String UnicodeTextOf(IDataObject* Data) {
    FORMATETC Format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM Medium{};
    // A failure returns a marker text, so the caller's comparison fails with a readable message
    // and the empty medium is never locked.
    if (Data->GetData(&Format, &Medium) != S_OK) return L"<no data>";
    String Result = static_cast<const wchar_t*>(GlobalLock(Medium.hGlobal));
    GlobalUnlock(Medium.hGlobal);
    ReleaseStgMedium(&Medium);
    return Result;
}

TEST(VTreeDataObject, CopyAndCutPutTheMarkedNodesOnTheClipboard) {
    TTextOffer Offer;
    TClipboardTree& Tree = Offer.Tree;
    Tree.CopyToClipboard();
    EXPECT_FALSE(Tree.TreeStates().Contains(tsCopyPending)) << "nothing selected";

    Tree.SetSelected(Offer.C, true);
    Tree.CopyToClipboard();
    EXPECT_TRUE(Tree.TreeStates().Contains(tsCopyPending));
    EXPECT_TRUE(Offer.C->States.Contains(vsCutOrCopy));
    IDataObject* Clipboard = nullptr;
    ASSERT_EQ(OleGetClipboard(&Clipboard), S_OK);
    EXPECT_EQ(UnicodeTextOf(Clipboard), L"C\r\n");
    // OleGetClipboard hands out a reference of its own, which has to be given back; otherwise the
    // data object could not go when the next copy replaces it.
    Clipboard->Release();

    // Read the way another program reads it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // This goes through the plain Windows clipboard functions. OLE answers such a request by
    // asking the data object for the text at that moment, so the tree is still needed for
    // rendering.
    HANDLE Text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(String(static_cast<const wchar_t*>(GlobalLock(Text))), L"C\r\n");
    GlobalUnlock(Text);
    CloseClipboard();

    Tree.ClearSelection();
    Tree.SetSelected(Offer.A, true);
    Tree.CutToClipboard();
    EXPECT_TRUE(Tree.TreeStates().Contains(tsCutPending));
    EXPECT_FALSE(Tree.TreeStates().Contains(tsCopyPending));
    // Putting the cut on the clipboard displaces the object of the earlier copy. That ends the
    // copy, so its pending state and the mark on C must both be gone, although nobody cancelled
    // it.
    EXPECT_FALSE(Offer.C->States.Contains(vsCutOrCopy)) << "the earlier copy ended with its object";
    // Finishing a cut deletes the marked nodes. Only A was selected, but its child goes with it,
    // which leaves C as the first node.
    Tree.FinishCutOrCopy();
    EXPECT_EQ(Tree.GetFirst(), Offer.C) << "the cut node went with its child";
    EXPECT_FALSE(Tree.TreeStates().Contains(tsCutPending));
    // Emptying the clipboard makes OLE release the data object while the tree it refers to still
    // exists.
    OleSetClipboard(nullptr);
}

TEST(VTreeDataObject, AFreedTreeLeavesNothingOnTheClipboardToRenderFromIt) {
    // A copy that is no longer pending stays on the clipboard until its tree goes.
    auto CopyAndCancel = [](TClipboardTree& Tree, PVirtualNode Node) {
        Tree.SetSelected(Node, true);
        Tree.CopyToClipboard();
        Tree.CancelCutOrCopy();
        // An ASSERT inside a lambda returns from the lambda only. The check makes sure that
        // cancelling left the data in place, so that its later absence can be credited to the
        // tree's destruction.
        ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    };
    auto Offer = std::make_unique<TTextOffer>();  // the tree as a member object
    CopyAndCancel(Offer->Tree, Offer->C);
    // This tree never copied anything, so creating and deleting it must not empty a clipboard that
    // belongs to another one.
    delete new TClipboardTree(nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "another tree leaves it alone";
    Offer.reset();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "a freed member tree";

    // The first tree was destroyed as a member of a struct, this one through delete on a pointer;
    // both ways have to take the data off the clipboard.
    auto* Tree = new TClipboardTree(nullptr);  // a tree freed by delete
    TStringList Formats;
    Formats.Add(L"Unicode text");
    Tree->SetClipboardFormats(&Formats);
    CopyAndCancel(*Tree, Tree->AddChild(nullptr));
    delete Tree;
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "a freed tree";
}

// Another program may keep a data object after its tree is gone: it then
// answers no request from the freed tree and goes without touching it.
TEST(VTreeDataObject, AnObjectOutlivingItsTreeRendersNothingOfIt) {
    auto* Tree = new TClipboardTree(nullptr);
    TStringList Formats;
    Formats.Add(L"Unicode text");
    Tree->SetClipboardFormats(&Formats);
    Tree->AddChild(nullptr);
    auto* Data = new TVTDataObject(Tree, true);
    // The object starts with no references, as the final Release returning 0 shows. AddRef takes
    // the test's own, and it is what keeps the object alive beyond the tree.
    Data->AddRef();
    auto* Header = new TVTDataObject(Tree->Header(), Tree);
    Header->AddRef();
    FORMATETC Text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC Reference{CF_VTREFERENCE, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC HeaderReference{CF_VTHEADERREFERENCE, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM Medium{};
    // The request succeeds while the tree lives, so the failures after the delete can only come
    // from the tree being gone.
    ASSERT_EQ(Data->GetData(&Reference, &Medium), S_OK);
    ReleaseStgMedium(&Medium);
    delete Tree;

    EXPECT_NE(Data->GetData(&Reference, &Medium), S_OK) << "the reference names a freed tree";
    EXPECT_NE(Header->GetData(&HeaderReference, &Medium), S_OK) << "the header's reference";
    EXPECT_EQ(Data->GetData(&Text, &Medium), E_FAIL) << "no tree renders the text";
    Header->Release();
    // The count reaches 0 here, so neither the tree nor the successful GetData left a reference
    // behind, and the object destroys itself without its tree.
    EXPECT_EQ(Data->Release(), 0u);
}

TEST(VTreeDataObject, AReadOnlyTreeCutsNothing) {
    TTextOffer Offer;
    Offer.Tree.SetSelected(Offer.C, true);
    Offer.Tree.TreeOptions()->SetMiscOptions(Offer.Tree.TreeOptions()->MiscOptions() | toReadOnly);
    Offer.Tree.CutToClipboard();
    EXPECT_FALSE(Offer.Tree.TreeStates().Contains(tsCutPending));
}

TEST(VTreeDataObject, QueryGetDataNamesWhatDoesNotMatch) {
    TTextOffer Offer;
    auto* Data = new TVTDataObject(&Offer.Tree, false);
    Data->AddRef();
    struct TCase {
        const char* Name;
        FORMATETC Format;
        HRESULT Expected;
    };
    // The first request matches an offered format in every field. Each of the others differs from
    // it in a single field, so each error code can be traced to one cause.
    const TCase Cases[] = {
        {"offered", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, S_OK},
        {"another medium", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_TYMED},
        {"another aspect", {CF_TEXT, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_DVASPECT},
        {"another index", {CF_TEXT, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL}, DV_E_LINDEX},
        {"not offered", {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_CLIPFORMAT},
    };
    // Case is a copy because QueryGetData takes a pointer to a non-const FORMATETC, which the
    // const array could not supply.
    for (TCase Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Data->QueryGetData(&Case.Format), Case.Expected);
    }
    Data->Release();
}

TEST(VTreeDataObject, TheReferenceComesWithoutAnOfferedFormat) {
    TClipboardTree Tree(nullptr);
    auto* Data = new TVTDataObject(&Tree, false);
    Data->AddRef();
    IEnumFORMATETC* Enum = nullptr;
    ASSERT_EQ(Data->EnumFormatEtc(DATADIR_GET, &Enum), S_OK);
    FORMATETC Format{};
    // The 7 shows that Next really writes the count when there is nothing to return.
    ULONG Fetched = 7;
    EXPECT_EQ(Enum->Next(1, &Format, &Fetched), S_FALSE);
    EXPECT_EQ(Fetched, 0u);
    Enum->Release();

    // The tree enables no formats and the enumerator is empty, yet the reference is delivered: it
    // is meant for trees that ask for it by name and is not listed among the offers.
    FORMATETC Reference{CF_VTREFERENCE, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM Medium{};
    ASSERT_EQ(Data->GetData(&Reference, &Medium), S_OK);
    const auto* Block = static_cast<const uint8_t*>(GlobalLock(Medium.hGlobal));
    DWORD Process;
    void* Owner;
    std::memcpy(&Process, Block, sizeof(Process));
    // The process id takes the first 4 bytes and the pointer starts at 8, where a 64-bit pointer
    // is aligned, so the block has 8 + 8 = 16 bytes. The process id matters because the pointer
    // has a meaning only inside the process that wrote it.
    std::memcpy(&Owner, Block + 8, sizeof(Owner));
    GlobalUnlock(Medium.hGlobal);
    EXPECT_EQ(GlobalSize(Medium.hGlobal), 16u);
    EXPECT_EQ(Process, GetCurrentProcessId());
    // The block stores an untyped address. The cast picks the TCustomControl part of the tree, so
    // that the comparison also holds if that part does not begin at the tree's own address.
    EXPECT_EQ(Owner, static_cast<TCustomControl*>(&Tree));
    ReleaseStgMedium(&Medium);

    Tree.DoStateChange({tsClipboardFlushing});
    EXPECT_EQ(Data->GetData(&Reference, &Medium), DV_E_CLIPFORMAT) << "while the tree flushes the clipboard";
    // The first argument lists the states to enter, the second those to leave; this undoes the
    // state set for the check above.
    Tree.DoStateChange({}, {tsClipboardFlushing});
    Data->Release();
}

TEST(VTreeDataObject, StoredDataIsOfferedAndSharedWithTheObjectAsReleaser) {
    TClipboardTree Tree(nullptr);
    auto* Data = new TVTDataObject(&Tree, false);
    Data->AddRef();
    const auto Private = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Norvane Test Image"));
    FORMATETC Format{Private, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM Stored{};
    Stored.tymed = TYMED_HGLOBAL;
    Stored.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(Stored.hGlobal), "abc", 4);
    GlobalUnlock(Stored.hGlobal);
    // TRUE passes ownership of the block to the data object, so the test must not free Stored
    // afterwards.
    ASSERT_EQ(Data->SetData(&Format, &Stored, TRUE), S_OK);

    IEnumFORMATETC* Enum = nullptr;
    ASSERT_EQ(Data->EnumFormatEtc(DATADIR_GET, &Enum), S_OK);
    FORMATETC Offered[3];
    ULONG Fetched = 0;
    // Three formats are requested and one exists: Next returns S_FALSE for the short result, but
    // still delivers the entry and its count.
    EXPECT_EQ(Enum->Next(3, Offered, &Fetched), S_FALSE);
    ASSERT_EQ(Fetched, 1u);
    EXPECT_EQ(Offered[0].cfFormat, Private);
    EXPECT_EQ(Enum->Reset(), S_OK);
    EXPECT_EQ(Enum->Skip(1), S_OK) << "over exactly what is left";
    EXPECT_EQ(Enum->Skip(1), S_FALSE);
    Enum->Release();

    STGMEDIUM Medium{};
    ASSERT_EQ(Data->GetData(&Format, &Medium), S_OK);
    EXPECT_EQ(Medium.hGlobal, Stored.hGlobal) << "shared, not copied";
    // With the data object as the releaser, ReleaseStgMedium gives up a reference to it and leaves
    // the shared block alone. GetData must therefore have added that reference, and the last
    // Release reaches 0 only if the two balance.
    EXPECT_EQ(Medium.pUnkForRelease, static_cast<IUnknown*>(Data));
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(Medium.hGlobal)), "abc");
    GlobalUnlock(Medium.hGlobal);
    ReleaseStgMedium(&Medium);  // releases the object, not the block
    EXPECT_EQ(Data->Release(), 0u);
}

TEST(VTreeDataObject, NativeDataCarriesItsByteCount) {
    TSmallTree Small(false);
    Small.Tree.SetSelected(Small.C, true);
    FORMATETC Format{CF_VIRTUALTREE, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM Medium{};
    ASSERT_EQ(Small.Tree.RenderOLEData(Format, Medium, false), S_OK);
    int32_t Count;
    std::memcpy(&Count, GlobalLock(Medium.hGlobal), sizeof(Count));
    GlobalUnlock(Medium.hGlobal);
    EXPECT_GT(Count, 0);
    // The count at the start does not include its own 4 bytes. The block may be larger than count
    // + 4, since GlobalAlloc can round a size up, so a reader has to go by the count and not by
    // GlobalSize.
    EXPECT_GE(GlobalSize(Medium.hGlobal), static_cast<SIZE_T>(Count) + 4);
    ReleaseStgMedium(&Medium);

    Small.Tree.ClearSelection();
    // With nothing selected the two media differ: a memory block is refused, while a stream is
    // delivered even though it has no nodes to carry.
    EXPECT_EQ(Small.Tree.RenderOLEData(Format, Medium, false), E_FAIL) << "no nodes";
    Format.tymed = TYMED_ISTREAM;
    ASSERT_EQ(Small.Tree.RenderOLEData(Format, Medium, false), S_OK) << "an empty stream";
    EXPECT_EQ(Medium.tymed, static_cast<DWORD>(TYMED_ISTREAM));
    ReleaseStgMedium(&Medium);
}

}  // namespace
