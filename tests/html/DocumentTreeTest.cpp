// The document tree as the parser builds it: margins collapsing into a
// block, the page's default fonts and background, objects and form
// controls placed in sections, link runs, forms, options and tables.
#include <gtest/gtest.h>

#include <vector>

#include "html/layout/Tables.h"
#include "tests/html/AttributeLists.h"
#include "tests/html/FixedFonts.h"

namespace {

class DocumentTree : public testing::Test {
protected:
    // Declared before the document, so the fonts are still there while it is destroyed. The
    // document here has no viewer, unlike one that is painted or tracks the mouse.
    TFixedPropertyFonts Fonts{16, 8};
    ThtDocument Document;

    static std::unique_ptr<TAttributeList> Attributes(
        std::initializer_list<std::pair<TAttrSymb, const wchar_t*>> List) {
        return AttributeList(List);
    }
    // Turns the negative index of an unknown id into null, so tests can compare the registered
    // object directly with the one they expect.
    TObject* Registered(const String& Id) {
        const int32_t I = Document.IDNameList()->IndexOf(Id);
        return I < 0 ? nullptr : Document.IDNameList()->Objects(I);
    }
};

// ---- Nested margins -------------------------------------------------------------------

enum TChildKind { ckStatic, ckFloat, ckAbsolute, ckRelative, ckHidden, ckText };

// The paddings default to zero, so only the case about padding has to name them.
struct TChild {
    TChildKind Kind;
    int32_t Top, Bottom;
    int32_t PadTop = 0, PadBottom = 0;
};

// ExpectChildren runs parallel to Children. A text child needs an entry to keep the indexes in
// step, though its numbers aren't compared.
struct TCollapseCase {
    const char* Name;
    int32_t Top, Bottom;  // the block's margins
    int32_t BorderTop, BorderBottom, Height;
    std::vector<TChild> Children;
    int32_t ExpectTop, ExpectBottom;
    std::vector<std::pair<int32_t, int32_t>> ExpectChildren;  // margins top and bottom, text as 0 0
};

TEST_F(DocumentTree, NestedMarginsCollapseIntoTheBlock) {
    // Of two positive margins the larger wins: 20 and 14 give 20. A positive and a negative add:
    // 20 and -5 give 15. Of two negatives the lower wins: -4 and -9 give -9. A margin that moved
    // into the block is zero on the child, so it isn't counted twice.
    const TCollapseCase Cases[] = {
        {"both ends of one child", 0, 0, 0, 0, 0, {{ckStatic, 14, 14}}, 14, 14, {{0, 0}}},
        {"the larger of two positive", 20, 3, 0, 0, 0, {{ckStatic, 14, 9}}, 20, 9, {{0, 0}}},
        {"a positive and a negative add", 20, -4, 0, 0, 0, {{ckStatic, -5, -9}}, 15, -9, {{0, 0}}},
        {"a border keeps its side", 5, 0, 1, 0, 0, {{ckStatic, 10, 7}}, 5, 7, {{10, 0}}},
        {"a height keeps both", 0, 0, 0, 0, 50, {{ckStatic, 10, 7}}, 0, 0, {{10, 7}}},
        {"padding keeps the child's margin", 0, 0, 0, 0, 0, {{ckStatic, 10, 7, 2, 3}}, 0, 0, {{10, 7}}},
        {"floats, absolute and hidden blocks are passed over",
         0,
         0,
         0,
         0,
         0,
         {{ckFloat, 30, 30}, {ckStatic, 12, 0}, {ckStatic, 0, 6}, {ckAbsolute, 40, 40}, {ckHidden, 8, 8}},
         12,
         6,
         {{30, 30}, {0, 0}, {0, 0}, {40, 40}, {8, 8}}},
        {"only floats collapse nothing", 2, 2, 0, 0, 0, {{ckFloat, 30, 30}}, 2, 2, {{30, 30}}},
        {"a relative block stops the collapse", 0, 0, 0, 0, 0, {{ckRelative, 9, 9}}, 0, 0, {{9, 9}}},
        {"text first stops the top only", 0, 0, 0, 0, 0, {{ckText, 0, 0}, {ckStatic, 9, 9}}, 0, 9, {{0, 0}, {9, 0}}},
    };
    for (const TCollapseCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The tested block sits inside another one because a block directly in the document keeps
        // its margins and would show no collapse.
        auto* Outer = new TBlock(&Document, nullptr, nullptr);
        Document.Add(Outer, 0);
        auto* Block = new TBlock(Outer->MyCell.get(), nullptr, nullptr);
        Outer->MyCell->Add(Block, 0);
        // Margins, borders and height go straight into the array, so each case starts from plain
        // numbers with no style to resolve.
        Block->MargArray[MarginTop] = Case.Top;
        Block->MargArray[MarginBottom] = Case.Bottom;
        Block->MargArray[BorderTopWidth] = Case.BorderTop;
        Block->MargArray[BorderBottomWidth] = Case.BorderBottom;
        Block->MargArray[piHeight] = Case.Height;
        for (const TChild& Child : Case.Children) {
            if (Child.Kind == ckText) {
                auto* Text = new TSection(Block->MyCell.get(), nullptr, nullptr, nullptr, false);
                Text->AddChar(L'x', 0);
                // This Add takes the pointer by reference and sets it to null when it frees an
                // empty section. The x keeps this one from being empty.
                TSection* Added = Text;
                Block->MyCell->Add(Added, 0);
                continue;
            }
            auto* B = new TBlock(Block->MyCell.get(), nullptr, nullptr);
            B->MargArray[MarginTop] = Child.Top;
            B->MargArray[MarginBottom] = Child.Bottom;
            B->MargArray[PaddingTop] = Child.PadTop;
            B->MargArray[PaddingBottom] = Child.PadBottom;
            // Each kind changes one trait and ckStatic none, so a plain block is what the others
            // are measured against.
            if (Child.Kind == ckFloat) B->SetFloating(aRight);
            if (Child.Kind == ckAbsolute) B->SetPositioning(posAbsolute);
            if (Child.Kind == ckRelative) B->SetPositioning(posRelative);
            if (Child.Kind == ckHidden) B->SetDisplay(pdNone);
            Block->MyCell->Add(B, 0);
        }
        // Both ends are handled in this one call, on children that are already in the cell.
        Block->CollapseNestedMargins();
        EXPECT_EQ(Block->MargArray[MarginTop], Case.ExpectTop);
        EXPECT_EQ(Block->MargArray[MarginBottom], Case.ExpectBottom);
        for (size_t I = 0; I < Case.Children.size(); ++I) {
            // Text children give null and are skipped. The index still fits, as each child became
            // one node in the cell.
            auto* B = dynamic_cast<TBlock*>((*Block->MyCell)[static_cast<int32_t>(I)]);
            if (!B) continue;
            EXPECT_EQ(B->MargArray[MarginTop], Case.ExpectChildren[I].first) << "child " << I;
            EXPECT_EQ(B->MargArray[MarginBottom], Case.ExpectChildren[I].second) << "child " << I;
        }
        // Frees the case's blocks, so the next one starts with an empty document.
        Document.Clear();
    }
}

// A cell drops the auto top margin of its first block and the auto bottom
// margin of its last, sections of white space alone passed over.
TEST_F(DocumentTree, ACellDropsTheAutoMarginsOfItsFirstAndLastBlocks) {
    // The two kinds of text differ only in their character: a line break alone counts as white
    // space and is passed over, an x stops the search.
    enum TItem { iBlock, iText, iBreak };  // a block with auto margins of 10, text, a line break alone
    const struct {
        const char* Name;
        std::vector<TItem> Items;
        // What CheckLastBottomMargin returns. It tells of the bottom only: with text after the
        // block the answer is false, though the block's top margin has still gone from 10 to 0.
        bool BottomDropped;
        std::vector<std::pair<int32_t, int32_t>> Blocks;  // each block's top and bottom margins after
    } Cases[] = {
        {"one block", {iBlock}, true, {{0, 0}}},
        {"a block between line breaks", {iBreak, iBlock, iBreak}, true, {{0, 0}}},
        {"two blocks", {iBlock, iBreak, iBlock}, true, {{0, 10}, {10, 0}}},
        {"text after the block", {iBlock, iText}, false, {{0, 10}}},
        {"text before the block", {iText, iBlock, iBreak}, true, {{10, 0}}},
        {"text alone", {iBreak, iText}, false, {}},
        {"line breaks alone", {iBreak, iBreak}, false, {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto* Outer = new TBlock(&Document, nullptr, nullptr);
        Document.Add(Outer, 0);
        TCellBasic& Cell = *Outer->MyCell;
        std::vector<TBlock*> Blocks;
        for (const TItem Item : Case.Items) {
            if (Item == iBlock) {
                auto* B = new TBlock(&Cell, nullptr, nullptr);
                B->MargArray[MarginTop] = B->MargArray[MarginBottom] = 10;
                // Only margins marked auto are dropped, so both flags are set along with the value
                // of 10.
                B->TopAuto = B->BottomAuto = true;
                Blocks.push_back(B);
                Cell.Add(B, 0);
                continue;
            }
            auto* Text = new TSection(&Cell, nullptr, nullptr, nullptr, false);
            Text->AddChar(Item == iText ? L'x' : LineBreakChar, 0);
            // The cast gives a temporary, which can't bind to the reference of the Add that frees
            // empty sections, so a section holding only a line break stays in the cell.
            Cell.Add(static_cast<TSectionBase*>(Text), 0);
        }
        // One call does both ends. With two blocks the first loses its top and the second its
        // bottom, while the margins between them stay at 10.
        EXPECT_EQ(Cell.CheckLastBottomMargin(), Case.BottomDropped);
        // A wrong count has to end the test here, before the loop indexes both lists.
        ASSERT_EQ(Blocks.size(), Case.Blocks.size());
        for (size_t I = 0; I < Blocks.size(); ++I) {
            EXPECT_EQ(Blocks[I]->MargArray[MarginTop], Case.Blocks[I].first) << "block " << I;
            EXPECT_EQ(Blocks[I]->MargArray[MarginBottom], Case.Blocks[I].second) << "block " << I;
        }
        Document.Clear();
    }
}

TEST_F(DocumentTree, ABlockOfTheDocumentKeepsItsMargins) {
    auto* Block = new TBlock(&Document, nullptr, nullptr);
    Document.Add(Block, 0);
    auto* Child = new TBlock(Block->MyCell.get(), nullptr, nullptr);
    Block->MyCell->Add(Child, 0);
    Child->MargArray[MarginTop] = 14;
    // The same shape collapses when the block is nested deeper: there the 14 would move up and
    // leave the child with 0.
    Block->CollapseNestedMargins();
    EXPECT_EQ(Block->MargArray[MarginTop], 0);
    EXPECT_EQ(Child->MargArray[MarginTop], 14);
}

// ---- Fonts and background -------------------------------------------------------------

TEST_F(DocumentTree, SetFontsGivesThePageItsDefaults) {
    // Both size tables are globals that SetFonts rewrites, so they are saved here and put back at
    // the end for the other tests.
    const ThtFontSizeSteps SavedSizes = FontConv, SavedPreSizes = PreFontConv;
    std::vector<TObject*> Changes;
    Document.OnBackgroundChange = [&](TObject* Sender) { Changes.push_back(Sender); };
    // The resolution is set first and must survive SetFonts, which fills the style list: the
    // styles still answer 120 afterwards.
    Document.SetPixelsPerInch(120);
    // The colours are the different small numbers 1 to 5, so two of them swapped would show in the
    // checks below.
    Document.SetFonts(L"Serif", L"Mono", 9, 1, 2, 3, 4, 5, true, false, 1252, 1, 8, 10);
    EXPECT_DOUBLE_EQ(FontConv[1], 6);  // 8 points at 9/12
    // The same ratio of 9/12 throughout: 36 gives 27, and for preformatted text 7 gives 5.25 and
    // 30 gives 22.5.
    EXPECT_DOUBLE_EQ(FontConv[7], 27);
    EXPECT_DOUBLE_EQ(PreFontConv[1], 5.25);
    EXPECT_DOUBLE_EQ(PreFontConv[7], 22.5);
    EXPECT_EQ(Document.Styles->PixelsPerInch(), 120);
    EXPECT_GT(Document.Styles->Count(), 0);
    EXPECT_EQ(Document.PreFontName, L"Mono");
    EXPECT_EQ(Document.HotSpotColor, 2);
    EXPECT_EQ(Document.LinkVisitedColor, 3);
    EXPECT_EQ(Document.LinkActiveColor, 4);
    EXPECT_TRUE(Document.LinksActive);
    EXPECT_EQ(Document.BackGround, 5);
    // One entry means that the background change was reported once, with the document as the
    // sender.
    EXPECT_EQ(Changes, std::vector<TObject*>{&Document});
    FontConv = SavedSizes;
    PreFontConv = SavedPreSizes;
}

TEST_F(DocumentTree, ThePaletteBitMarksHashColours) {
    TColor Color = 0;
    // A global, set only for the one parse and cleared before the checks, so that nothing later is
    // coloured by it.
    PaletteRelativeBit = 0x02000000;
    EXPECT_TRUE(ParseColorValue(L"#a1b2c3", true, Color));
    PaletteRelativeBit = 0;
    // The bytes of a colour run blue, green, red from the top, so a1 b2 c3 turns into c3b2a1; the
    // palette bit is then set above them.
    EXPECT_EQ(Color, 0x02c3b2a1);
    EXPECT_EQ(PaletteRelativeFlag(), 0);
}

// ---- Building sections ------------------------------------------------------------------

TEST_F(DocumentTree, ObjectsAndControlsTakeAPlaceInTheText) {
    // The select has only a name, neither multiple nor a size, and so becomes a combo box below.
    auto Select = Attributes({{NameSy, L"s"}});
    auto* Section = new TSection(&Document, nullptr, nullptr, nullptr, true);
    Section->AddChar(L'a', 0);
    TSizeableObj* Image = Section->AddImage(nullptr, &Document, 3, nullptr);
    TFormControlObj* List = Section->AddFormControl(SelectSy, &Document, Select.get(), &Document, 9, nullptr);
    TFormControlObj* Edit = Section->AddFormControl(InputSy, &Document, nullptr, &Document, 12, nullptr);
    // A panel is made in one step and placed in another. Until AddPanel1 runs it is in the
    // document's list but takes no place in the text.
    TPanelObj* Panel = Section->CreatePanel(nullptr, &Document, nullptr);
    EXPECT_EQ(Document.PanelList.Count(), 1);  // listed before it is placed
    Section->AddPanel1(Panel, 20);
    // Marks the character just placed, the panel at index 4, as a spot where the line may break.
    Section->AddOpBrk();
    TSection* Added = Section;
    Document.Add(Added, 0);
    ASSERT_EQ(Added, Section);

    // An object holds its place with one character: 4 for the picture and the panel, 2 for a
    // control. After the "a" at 0 come the picture at 1, the controls at 2 and 3 and the panel at
    // 4; Add puts the space at 5.
    EXPECT_EQ(Section->Text(), String(L"a\x04\x02\x02\x04 "));  // finished with a space
    EXPECT_EQ(Section->Brk[4], twOptional);
    EXPECT_EQ(Image->StartCurs, 1);
    EXPECT_EQ(Panel->StartCurs, 4);
    EXPECT_TRUE(Panel->ObjectTag);
    // Pictures and panels share one list in the order they were placed, while form controls are
    // kept apart from it.
    ASSERT_EQ(Section->Images.Count(), 2);
    EXPECT_EQ(Section->Images[1], Panel);
    EXPECT_NE(dynamic_cast<TComboFormControlObj*>(List), nullptr);
    EXPECT_EQ(dynamic_cast<TOptionsFormControlObj*>(Edit), nullptr);

    // The controls joined a form made for them, which owns them.
    ASSERT_NE(Document.FCurrentForm, nullptr);
    // One form serves both controls: the first finds none current and gets a new one, the second
    // joins it.
    ASSERT_EQ(Document.HtmlFormList.Count(), 1);
    EXPECT_EQ(List->MyForm, Document.FCurrentForm);
    EXPECT_EQ(Edit->MyForm, Document.FCurrentForm);
    EXPECT_EQ(Document.FCurrentForm->ControlList.Count(), 2);
    EXPECT_EQ(Document.FCurrentForm->NonHiddenCount, 2);
    EXPECT_EQ(Document.FormControlList.Count(), 2);
    // The section has its six characters, but without a layout its content and rectangle fields
    // hold only their starting values. Controls are dumped after pictures and panels, whatever
    // their place in the text.
    EXPECT_EQ(DumpSections(Document),
              L"TSection .# curs 0+6 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n"
              L"  TImageObj .# curs 1+0 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n"
              L"  TPanelObj .# curs 4+0 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n"
              L"  TComboFormControlObj .# curs 2+0 y 0 content 999999999..0 draw 0..0 rect "
              L"999999999,999999999,0,0\n"
              L"  TEditFormControlObj .# curs 3+0 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n");

    // Empties the lists without freeing what they name.
    Document.ClearLists();
    EXPECT_EQ(Document.PanelList.Count(), 0);
    EXPECT_EQ(Document.FormControlList.Count(), 0);
    EXPECT_EQ(Section->Images.Count(), 2);  // the section still holds them
}

TEST_F(DocumentTree, FreedObjectsLeaveTheDocumentsLists) {
    auto* Section = new TSection(&Document, nullptr, nullptr, nullptr, true);
    Section->AddPanel(nullptr, &Document, 0, nullptr);
    Section->AddFormControl(TextAreaSy, &Document, nullptr, &Document, 1, nullptr);
    EXPECT_EQ(Document.PanelList.Count(), 1);
    EXPECT_EQ(Document.FormControlList.Count(), 1);
    // This section was never added to the document, so the test has to delete it. The panel goes
    // with it and leaves the list; the control belongs to its form and goes only when the forms
    // are cleared.
    delete Section;
    EXPECT_EQ(Document.PanelList.Count(), 0);
    Document.HtmlFormList.Clear();
    EXPECT_EQ(Document.FormControlList.Count(), 0);
}

TEST_F(DocumentTree, LinkRunsLeaveTheLinkListWithTheirSection) {
    TUrlTarget Link;
    Link.Assign(L"a.html", L"", TAttributeList(), 0);
    TUrlTarget NoLink;
    // A section made inside a link starts with a link run, which is listed at once.
    auto* Section = new TSection(&Document, nullptr, nullptr, &Link, true);
    ASSERT_EQ(Document.LinkList.Count(), 1);
    Section->AddChar(L'a', 0);
    Section->HRef(false, &Document, &NoLink, nullptr, nullptr);  // the link ends after "a"
    Section->AddChar(L'b', 1);
    Section->HRef(true, &Document, &Link, nullptr, nullptr);
    // No text has come since the last call, so the run at position 2 is reused: still three runs,
    // two of them links.
    Section->HRef(true, &Document, &Link, nullptr, nullptr);  // the same run again
    ASSERT_EQ(Section->Fonts.Count(), 3);
    EXPECT_EQ(Document.LinkList.Count(), 2);
    // The run without a link is not listed, so the second entry is the section's third run.
    EXPECT_EQ(Document.LinkList[1], Section->Fonts[2]);
    EXPECT_EQ(static_cast<TFontObj*>(Section->Fonts[2])->Pos, 2);
    EXPECT_EQ(Section->Fonts[1]->UrlTarget().URL, L"");
    // The runs have to take themselves off the list, or the document would keep pointers to freed
    // ones.
    delete Section;
    EXPECT_EQ(Document.LinkList.Count(), 0);
}

TEST_F(DocumentTree, ADiscardedSectionLeavesTheIdTable) {
    TProperties Prop(false, 96);
    Prop.PropID = L"gone";
    // The id comes from the style properties, not from an attribute, and is in the table as soon
    // as the node is made.
    auto* Section = CreateNode<TSection>(&Document, nullptr, &Prop, nullptr, true).release();
    ASSERT_EQ(Registered(L"gone"), Section);
    // Has to come before the Add below: that frees the empty section, and an entry still in the
    // table would point to freed memory.
    Section->CheckFree();
    EXPECT_EQ(Registered(L"gone"), nullptr);
    TSection* Added = Section;
    Document.Add(Added, 0);  // empty: freed
    EXPECT_EQ(Added, nullptr);
}

// ---- Forms and options ----------------------------------------------------------------

TEST_F(DocumentTree, AFormReadsItsAttributes) {
    // The method is given twice to show that the later one wins, with its spelling kept as
    // written.
    auto L = Attributes({{ActionSy, L"/send"},
                         {MethodSy, L"get"},
                         {MethodSy, L"POST"},
                         {TargetSy, L"_top"},
                         {EncTypeSy, L"text/plain"},
                         {NameSy, L"f"}});
    // The constructor puts the form in the document's list, in the order of creation, so nothing
    // here deletes it.
    auto* Form = new THtmlForm(&Document, L.get());
    auto* Plain = new THtmlForm(&Document, nullptr);
    ASSERT_EQ(Document.HtmlFormList.Count(), 2);
    EXPECT_EQ(Document.HtmlFormList[0], Form);
    EXPECT_EQ(Form->Action, L"/send");
    EXPECT_EQ(Form->Method, L"POST");
    EXPECT_EQ(Form->Target, L"_top");
    EXPECT_EQ(Form->EncType, L"text/plain");
    EXPECT_EQ(Plain->Method, L"Get");
    EXPECT_EQ(Plain->Action, L"");
    EXPECT_EQ(Document.FCurrentForm, nullptr);  // made current by the parser only
}

TEST_F(DocumentTree, AnOptionsValueIsItsValueAttributeElseItsText) {
    TOptionsFormControlObj Select(nullptr, 0, nullptr, nullptr);
    // Gives each option its attributes as lines of name=value. The list is handed over with the
    // call.
    const auto Lines = [](const wchar_t* Text) {
        auto List = std::make_unique<TStringList>();
        List->SetText(Text);
        return List;
    };
    // The attribute's name is matched whatever its case, so VALUE=1 gives the value 1.
    Select.AddStr(L"One", false, Lines(L"VALUE=1\r\nid=x"), 1252);
    // An empty value counts as none, so the text "Two" is used.
    Select.AddStr(L"Two", true, Lines(L"value="), 1252);
    // A null list is allowed. An empty text becomes a single space, which then serves as the value
    // too.
    Select.AddStr(L"", false, nullptr, 1252);
    const ThtOptionStringList& Options = Select.TheOptions();
    ASSERT_EQ(Options.Count(), 3);
    EXPECT_EQ(Options.GetValue(0), L"1");
    EXPECT_EQ(Options.GetValue(1), L"Two");
    EXPECT_TRUE(Options.GetSelected(1));
    EXPECT_EQ(Options[2], L" ");
    EXPECT_EQ(Options.GetValue(2), L" ");
    // Outside the options: no value, not selected.
    EXPECT_EQ(Options.GetValue(3), L"");
    EXPECT_FALSE(Options.GetSelected(-1));
}

// ---- Tables ------------------------------------------------------------------------------

TEST(Tables, SpecWidthsFromTheirText) {
    // Percentages are kept in tenths of a percent and stop at the whole: 50% is 500 and 250% is
    // cut to 1000. Relative and absolute widths keep their number as it is.
    const struct {
        int32_t Value;
        const wchar_t* Text;
        int32_t Expect;
        TWidthType Type;
    } Cases[] = {
        {50, L"50%", 500, wtPercent}, {250, L"250%", 1000, wtPercent}, {2, L"2*", 2, wtRelative},
        {120, L"120", 120, wtAbsolute},
    };
    for (const auto& Case : Cases) {
        const TSpecWidth W = ParseSpecWidth(Case.Value, Case.Text);
        EXPECT_EQ(W.Value, Case.Expect) << Case.Text;
        EXPECT_EQ(W.VType, Case.Type) << Case.Text;
    }
}

TEST_F(DocumentTree, ARowsHeightMergesIntoItsCells) {
    // An absolute height beats a percentage, which beats a relative one, which beats none, whether
    // it comes from the row or the cell. Of two heights of one kind the larger wins: 30 against 40
    // gives 40, and 50 against 40 gives 50.
    const struct {
        TSpecWidth Row, Cell, Expect;
    } Cases[] = {
        {{30, wtAbsolute}, {500, wtPercent}, {30, wtAbsolute}},
        {{30, wtAbsolute}, {40, wtAbsolute}, {40, wtAbsolute}},
        {{50, wtAbsolute}, {40, wtAbsolute}, {50, wtAbsolute}},
        {{500, wtPercent}, {2, wtRelative}, {500, wtPercent}},
        {{500, wtPercent}, {700, wtPercent}, {700, wtPercent}},
        {{500, wtPercent}, {40, wtAbsolute}, {40, wtAbsolute}},
        {{3, wtRelative}, {0, wtNone}, {3, wtRelative}},
        {{3, wtRelative}, {200, wtPercent}, {200, wtPercent}},
        {{3, wtRelative}, {5, wtRelative}, {5, wtRelative}},
        {{0, wtNone}, {2, wtRelative}, {2, wtRelative}},
    };
    TTableBlock Block(&Document, nullptr, nullptr);
    for (const auto& Case : Cases) {
        TCellList Row(nullptr, nullptr);
        // Set before the cell is added, since the merge happens inside Add and changes the cell's
        // own height.
        Row.SpecRowHeight = Case.Row;
        auto* Cell = new TCellObj(&Block, aMiddle, nullptr, nullptr);
        Cell->FSpecHt = Case.Cell;
        Row.Add(Cell);
        EXPECT_EQ(Cell->FSpecHt.Value, Case.Expect.Value) << Case.Row.Value << " " << Case.Cell.Value;
        EXPECT_EQ(Cell->FSpecHt.VType, Case.Expect.VType) << Case.Row.Value << " " << Case.Cell.Value;
    }
}

TEST_F(DocumentTree, ARowTakesItsCellsPageBreaks) {
    TTableBlock Block(&Document, nullptr, nullptr);
    TCellList Row(nullptr, nullptr);
    auto* First = new TCellObj(&Block, aMiddle, nullptr, nullptr);
    First->BreakAfter = true;
    auto* Second = new TCellObj(&Block, aMiddle, nullptr, nullptr);
    Second->KeepIntact = true;
    Row.Add(First);
    // An empty slot counts as a column but has no flags to give, so Add must take null.
    Row.Add(nullptr);  // a slot left empty
    Row.Add(Second);
    // A flag is set on the row as soon as one cell has it. Neither cell asks for a break before,
    // so that one stays false.
    EXPECT_FALSE(Row.BreakBefore);
    EXPECT_TRUE(Row.BreakAfter);
    EXPECT_TRUE(Row.KeepIntact);
    EXPECT_EQ(Row.Count(), 3);
}

TEST_F(DocumentTree, ACellReadsItsSpansAndSizes) {
    TTableBlock Block(&Document, nullptr, nullptr);
    // One attribute of each sort: a plain span, a span of zero that is raised to 1, a percentage
    // kept as 400 tenths, and a relative height.
    auto L = Attributes({{ColSpanSy, L"3"}, {RowSpanSy, L"0"}, {WidthSy, L"40%"}, {HeightSy, L"2*"}});
    TCellObj Cell(&Block, aBottom, L.get(), nullptr);
    EXPECT_EQ(Cell.FColSpan, 3);
    EXPECT_EQ(Cell.FRowSpan, 1);  // at least one
    EXPECT_EQ(Cell.FSpecWd.Value, 400);
    EXPECT_EQ(Cell.FSpecWd.VType, wtPercent);
    EXPECT_EQ(Cell.FSpecHt.VType, wtRelative);
    // The inner cell leads back both to the table cell around it and to the table's block.
    EXPECT_EQ(Cell.Cell()->Owner(), &Cell);
    EXPECT_EQ(Cell.Cell()->OwnerBlock(), &Block);
}

TEST_F(DocumentTree, ColumnsAreMadeOnFirstUseAndCapped) {
    TTableBlock Block(&Document, nullptr, nullptr);
    THtmlTable& Table = *Block.Table;
    // Null, not an empty list, until the first column is described, so callers have to check for
    // it.
    EXPECT_EQ(Table.ColSpecs(), nullptr);
    Table.DoColumns(2, MakeSpecWidth(30, wtAbsolute), aTop, L"left");
    Table.DoColumns(20000, MakeSpecWidth(0, wtNone), aMiddle, L"");
    ASSERT_NE(Table.ColSpecs(), nullptr);
    // The cap holds for each call, not for the table: the first call's 2 stay and the 20000 are
    // cut to MaxColSpecs.
    EXPECT_EQ(Table.ColSpecs()->Count(), 2 + MaxColSpecs);
    const TColSpec& First = *(*Table.ColSpecs())[0];
    EXPECT_EQ(First.ColWidth().Value, 30);
    EXPECT_EQ(First.ColAlign(), L"left");
    EXPECT_EQ(First.ColVAlign(), aTop);
    // Index 2 is the first column of the second call, so new columns follow those already there.
    EXPECT_EQ((*Table.ColSpecs())[2]->ColVAlign(), aMiddle);
}

TEST_F(DocumentTree, TheDumpWalksTablesAndTheirCells) {
    auto* Block = new TTableBlock(&Document, nullptr, nullptr);
    Document.Add(Block, 0);
    // The block comes with its table, but the table isn't in the cell yet. The dump walks the
    // cell, so the table has to be added to be seen.
    Block->MyCell->Add(Block->Table, 0);
    auto* Row = new TCellList(nullptr, nullptr);
    Block->Table->Rows.Add(Row);
    auto* Cell = new TCellObj(Block, aMiddle, nullptr, nullptr);
    Row->Add(Cell);
    Cell->Cell()->Add(new TPage(Cell->Cell(), nullptr, nullptr), 0);
    EXPECT_EQ(DumpSections(Document),
              L"TTableBlock .# curs 0+0 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n"
              L"  THtmlTable .# curs 0+0 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n"
              L"    row 0\n"
              L"      cell 0 span 1x1\n"
              L"        TPage .# curs 0+0 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n");
}

TEST_F(DocumentTree, AWrapperWithoutCaptionGivesTheIdBack) {
    auto L = Attributes({{IDSy, L"grid"}});
    auto Table = CreateNode<TTableBlock>(&Document, L.get(), nullptr);
    ASSERT_EQ(Registered(L"grid"), Table.get());
    // The wrapper is made with the same id and takes the entry over from the table, which the test
    // still owns.
    auto Wrapper = CreateNode<TTableAndCaptionBlock>(&Document, L.get(), nullptr, Table.get());
    EXPECT_EQ(Registered(L"grid"), Wrapper.get());
    // Comes before the wrapper is destroyed, so that the id returns to the table and isn't lost
    // with the wrapper.
    Wrapper->CancelUsage();
    Wrapper.reset();
    EXPECT_EQ(Registered(L"grid"), Table.get());
}

// Print copies find their parts again in the copied cells.
TEST_F(DocumentTree, CopiesFindTheirPartsInTheCopiedCells) {
    auto* Rule = new THRBlock(&Document, nullptr, nullptr);
    // A page goes in first, so that the rule is the second node and a copy that simply took the
    // first would be caught.
    Rule->MyCell->Add(new TPage(Rule->MyCell.get(), nullptr, nullptr), 0);
    Rule->MyHRule = new THorzLine(Rule->MyCell.get(), nullptr, nullptr);
    Rule->MyCell->Add(Rule->MyHRule, 0);
    Rule->Align = Right;
    Document.Add(Rule, 0);
    auto* Fieldset = new TFieldsetBlock(&Document, nullptr, nullptr);
    Fieldset->FLegend->Add(new TPage(Fieldset->FLegend.get(), nullptr, nullptr), 0);
    Document.Add(Fieldset, 0);
    auto* Table = new TTableBlock(&Document, nullptr, nullptr);
    Table->MyCell->Add(Table->Table, 0);
    auto* Wrapper = new TTableAndCaptionBlock(&Document, nullptr, nullptr, Table);
    // The caption comes below, so the table is node 0 of the wrapper and the caption block node 1.
    Wrapper->TopCaption = false;
    Wrapper->MyCell->Add(Table, 0);
    Wrapper->MyCell->Add(new TBlock(Wrapper->MyCell.get(), nullptr, nullptr), 0);
    // Naming the caption block also marks the table as having a caption, and the copy has to carry
    // that mark as well.
    Wrapper->SetCaptionBlock(static_cast<TBlock*>((*Wrapper->MyCell)[1]));
    EXPECT_TRUE(Table->HasCaption);
    Document.Add(Wrapper, 0);

    // Copies all three blocks at once. The pointers inside each copy must lead to the copied
    // nodes; one that still led into the original would dangle once the original is freed.
    TCell Copy(nullptr, Document);
    ASSERT_EQ(Copy.Count(), 3);
    auto* RuleCopy = dynamic_cast<THRBlock*>(Copy[0]);
    ASSERT_NE(RuleCopy, nullptr);
    // Compared with the node in the copy's own cell, so a pointer still leading to the original's
    // rule would fail.
    EXPECT_EQ(RuleCopy->MyHRule, (*RuleCopy->MyCell)[1]);
    EXPECT_NE(dynamic_cast<THorzLine*>(RuleCopy->MyHRule), nullptr);
    EXPECT_EQ(RuleCopy->Align, Right);
    auto* FieldsetCopy = dynamic_cast<TFieldsetBlock*>(Copy[1]);
    ASSERT_NE(FieldsetCopy, nullptr);
    EXPECT_EQ(FieldsetCopy->FLegend->Count(), 1);
    auto* WrapperCopy = dynamic_cast<TTableAndCaptionBlock*>(Copy[2]);
    ASSERT_NE(WrapperCopy, nullptr);
    EXPECT_EQ(Wrapper->TagClass(), L"TableAndCaption.");
    EXPECT_EQ(WrapperCopy->TagClass(), L"TableAndCaption.");
    EXPECT_EQ(WrapperCopy->TableBlock, (*WrapperCopy->MyCell)[0]);
    EXPECT_EQ(WrapperCopy->CaptionBlock(), (*WrapperCopy->MyCell)[1]);
    ASSERT_NE(WrapperCopy->TableBlock, nullptr);
    // The same holds one level down: the copied table block must find its table in its own copied
    // cell.
    EXPECT_EQ(WrapperCopy->TableBlock->Table, (*WrapperCopy->TableBlock->MyCell)[0]);
    EXPECT_TRUE(WrapperCopy->TableBlock->HasCaption);
}

}  // namespace
