// The fonts of text runs: finding the run of a character, merging runs
// after a deletion, the fonts of a link's states, and the one tab stop of
// each link with its place in the tab order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "html/layout/Document.h"
#include "html/layout/Tables.h"
#include "tests/html/BlockPages.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/RecordingViewer.h"

namespace {

// "title@position " for each run.
String Titles(const TFontList& Runs) {
    String Result;
    for (int32_t I = 0; I < Runs.Count(); ++I)
        Result += Runs.GetFont(I)->Title + L"@" + IntToStr(Runs.GetFont(I)->Pos) + L" ";
    return Result;
}

// The addresses of the runs of every section in Cell and in the blocks inside it.
void CollectRuns(const TCellBasic& Cell, std::set<const void*>& Runs) {
    for (int32_t I = 0; I < Cell.Count(); ++I) {
        if (const TSection* Text = Cell[I]->AsSection())
            for (int32_t R = 0; R < Text->Fonts.Count(); ++R) Runs.insert(Text->Fonts.GetFont(R));
        if (const TBlock* Block = Cell[I]->AsBlock()) CollectRuns(*Block->MyCell, Runs);
    }
}

// The addresses of every node, cell and run in Cell, in the blocks inside
// it and in their tables' cells.
void CollectNodes(const TCellBasic& Cell, std::set<const void*>& Memory) {
    for (int32_t I = 0; I < Cell.Count(); ++I) {
        TSectionBase* Node = Cell[I];
        Memory.insert(Node);
        if (const TSection* Text = Node->AsSection())
            for (int32_t R = 0; R < Text->Fonts.Count(); ++R) Memory.insert(Text->Fonts.GetFont(R));
        if (const TBlock* Block = Node->AsBlock()) {
            Memory.insert(Block->MyCell.get());
            CollectNodes(*Block->MyCell, Memory);
        }
        if (const auto* Table = dynamic_cast<const THtmlTable*>(Node))
            for (int32_t R = 0; R < Table->Rows.Count(); ++R)
                for (int32_t C = 0; C < Table->Rows[R]->Count(); ++C) {
                    const TCellObjBase* TableCell = (*Table->Rows[R])[C];
                    Memory.insert(TableCell);
                    if (const TCellObjCell* Content = TableCell->Cell()) {
                        Memory.insert(Content);
                        CollectNodes(*Content, Memory);
                    }
                }
    }
}

class FontRuns : public testing::Test {
protected:
    FontRuns() {
        Section = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
        Section->AnchorName = true;  // kept without text
        Document.Add(Section, 0);
    }

    // Runs at Positions, titled "0", "1"... in a section of the document.
    TFontList& RunsAt(const std::vector<int32_t>& Positions) {
        Section->Fonts.Clear();
        for (size_t K = 0; K < Positions.size(); ++K) {
            auto* Run = new TFontObj(Section, nullptr, Positions[K]);
            Run->Title = IntToStr(static_cast<int32_t>(K));
            Section->Fonts.Add(Run);
        }
        return Section->Fonts;
    }
    // A run of the link numbered ID, in the document's link list.
    TFontObj* LinkRun(int32_t ID, const String& Url = L"u.htm") {
        auto* Run = new TFontObj(Section, nullptr, Section->Fonts.Count());
        Run->UrlTargetToChange().URL = Url;
        Run->UrlTargetToChange().ID = ID;
        Section->Fonts.Add(Run);
        Document.LinkList.Add(Run);
        return Run;
    }

    TFixedPropertyFonts Fonts{16, 8};
    TRecordingViewer Viewer;
    ThtDocument Document{&Viewer};
    TSection* Section;
    int32_t NextLinkID = 1000;
};

// Each font change of a parsed text starts a run titled as its element:
// the title of the innermost element that has one, none after it ends.
TEST(ParsedFontRuns, EachRunTakesTheTitleOfItsElement) {
    const struct {
        const wchar_t* Html;
        const wchar_t* Titles;
    } Cases[] = {
        {L"<div id=a>x<b title=t>y</b>z</div>", L"@0 t@1 @2 "},
        {L"<div id=a title=d>x<i>y</i>z</div>", L"d@0 d@1 d@2 "},
        {L"<div id=a>x<i title=o>y<b title=i>z</b>w</i>v</div>", L"@0 o@1 i@2 o@3 @4 "},
    };
    TBlockPage Page;
    for (const auto& Case : Cases) {
        Page.Parse(String(L"<body style='margin:0'>") + Case.Html);
        const TCellBasic& Cell = *Page.Block(L"a").MyCell;
        ASSERT_EQ(Cell.Count(), 1);
        const TSection* Text = Cell[0]->AsSection();
        ASSERT_TRUE(Text);
        EXPECT_EQ(Titles(Text->Fonts), Case.Titles);
    }
}

// Alike elements share one entry and the font made of it; one that changes
// its entry after the cascade (a FONT's size, a background colour behind
// its text) gets a font of its own, alike or not.
TEST(ParsedFontRuns, AnAlikeElementThatChangesItsEntryGetsItsOwnFont) {
    TBlockPage Page;
    Page.Parse(L"<style>.h { background-color: yellow }</style><body style='margin:0'><div id=a>"
               L"x<font>y</font><font size=7>z</font><span>u</span><span class=h>v</span><span class=h>w</span></div>");
    const TCellBasic& Cell = *Page.Block(L"a").MyCell;
    ASSERT_EQ(Cell.Count(), 1);
    const TSection* Text = Cell[0]->AsSection();
    ASSERT_TRUE(Text);
    const auto FontAt = [&](int32_t Pos) -> const ThtFont& {
        const TFontObj* Found = nullptr;
        for (int32_t I = 0; I < Text->Fonts.Count(); ++I)
            if (Text->Fonts.GetFont(I)->Pos <= Pos) Found = Text->Fonts.GetFont(I);
        return Found->TheFont;
    };
    EXPECT_EQ(FontAt(1).Height(), FontAt(0).Height());
    EXPECT_GT(std::abs(FontAt(2).Height()), std::abs(FontAt(1).Height()));
    EXPECT_NE(FontAt(4).bgColor, FontAt(3).bgColor);
    EXPECT_EQ(FontAt(5).bgColor, FontAt(4).bgColor);
}

// A page read again into its document puts its runs where the page before
// had them, even after the heap handed that memory to others: the document
// keeps it, so that a reload touches no fresh memory for its runs.
TEST(ParsedFontRuns, APageReadAgainTakesTheRunsMemoryOfThePageBefore) {
    const String Html = L"<div id=a>x<b>y</b>z <i>w</i> <a href=u>v</a> t</div><p>q<b>r</b><span title=s>p</span></p>";
    TBlockPage Page;
    Page.Parse(Html);
    std::set<const void*> Before;
    CollectRuns(Page.Document, Before);
    ASSERT_GE(Before.size(), 8u);
    Page.Document.Clear();
    std::vector<std::unique_ptr<char[]>> Others;  // blocks of a run's size, asked of the heap meanwhile
    for (size_t I = 0; I < 4 * Before.size(); ++I)
        Others.push_back(std::make_unique<char[]>(sizeof(TFontObj) + sizeof(void*)));
    Page.Parse(Html);
    std::set<const void*> After;
    CollectRuns(Page.Document, After);
    EXPECT_EQ(After, Before);
}

// So do its sections, blocks, objects and table cells: the document keeps
// the memory of all of them.
TEST(ParsedFontRuns, APageReadAgainPutsItsNodesWhereThePageBeforeHadThem) {
    const String Html = L"<div id=a>x<b>y</b> <img src=i.png width=4 height=4></div><ul><li>l<li>m</ul>"
                        L"<table><tr><td>1<td rowspan=2><p>2</p><tr><td colspan=2>3</table><form><input></form>";
    TBlockPage Page;
    Page.Parse(Html);
    std::set<const void*> Before;
    CollectNodes(Page.Document, Before);
    ASSERT_GE(Before.size(), 30u);
    Page.Document.Clear();
    std::vector<std::unique_ptr<char[]>> Others;  // blocks of the nodes' sizes, asked of the heap meanwhile
    for (const size_t Size : {sizeof(TSection), sizeof(TBlock), sizeof(TCellObj), sizeof(TBlockCell)})
        for (size_t I = 0; I < Before.size(); ++I) Others.push_back(std::make_unique<char[]>(Size + 16));
    Page.Parse(Html);
    std::set<const void*> After;
    CollectNodes(Page.Document, After);
    EXPECT_EQ(After, Before);
}

TEST_F(FontRuns, DecrementMovesLaterRunsBackAndDropsEmptiedOnes) {
    const struct {
        std::vector<int32_t> Positions;
        int32_t N;
        const wchar_t* Left;
    } Cases[] = {
        {{0, 5}, 3, L"0@0 1@4 "},
        {{0, 5}, 5, L"0@0 1@5 "},
        {{0, 4, 5}, 4, L"0@0 2@4 "},      // the run at 4 held only the character removed
        {{0, 1, 2, 3}, 0, L"1@0 2@1 3@2 "},
        {{0, 1}, 0, L"1@0 "},
        {{0, 2, 9}, 5, L"0@0 1@2 2@8 "},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "N " << C.N << ", run " << C.Positions.size());
        TFontList& Runs = RunsAt(C.Positions);
        Runs.Decrement(C.N, &Document);
        EXPECT_EQ(Titles(Runs), C.Left);
    }
}

TEST_F(FontRuns, GetFontObjAtFindsTheRunAndWhatItStillCovers) {
    const struct {
        std::vector<int32_t> Positions;
        int32_t Posn;
        const wchar_t* Run;  // its title; nullptr for none
        int32_t Covered;
    } Cases[] = {
        {{0, 5}, 7, L"1", 13}, {{0, 10}, 7, L"0", 3}, {{0, 10}, 10, L"1", 10},
        {{3}, 1, nullptr, 2},  {{}, 4, nullptr, 16},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Posn);
        const TFontList& Runs = RunsAt(C.Positions);
        TFontObj* Obj = nullptr;
        EXPECT_EQ(Runs.GetFontObjAt(C.Posn, 20, Obj), C.Covered);
        EXPECT_EQ(Obj, Runs.GetFontObjAt(C.Posn));
        if (C.Run) {
            ASSERT_NE(Obj, nullptr);
            EXPECT_EQ(Obj->Title, C.Run);
        } else {
            EXPECT_EQ(Obj, nullptr);
        }
    }
}

TEST_F(FontRuns, TheLinksStateChoosesItsFont) {
    TFontObj* Run = LinkRun(1);
    Run->CreateFIArray();
    const wchar_t* Names[] = {L"Plain", L"Visited", L"Hovered", L"Both"};
    for (int K = 0; K < 4; ++K) Run->FIArray->Ar[K].iName = Names[K];
    const struct {
        bool Visited, Hover;
        int32_t Index;
    } Cases[] = {{true, false, 1}, {true, true, 3}, {false, true, 2}, {false, false, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Index);
        Run->SetVisited(C.Visited);
        Run->SetHover(C.Hover);
        EXPECT_EQ(Run->FontInfoIndex(), C.Index);
        EXPECT_EQ(Run->TheFont.Name(), Names[C.Index]);
    }
    // Setting the same state again converts nothing.
    Run->TheFont.SetName(L"Changed");
    Run->SetHover(false);
    EXPECT_EQ(Run->TheFont.Name(), L"Changed");
    // A print copy of a visited link draws in the plain link font.
    Run->SetVisited(true);
    TFontObj Copy(Section, *Run);
    EXPECT_EQ(Copy.TheFont.Name(), L"Plain");
    EXPECT_EQ(Copy.FIArray, nullptr);
    EXPECT_EQ(Copy.URL(), L"u.htm");
}

// Runs made from one font, and fonts assigned from them, each keep the name
// they were given when another of them is renamed.
TEST_F(FontRuns, EachRunsFontKeepsItsOwnName) {
    ThtFont Face;
    Face.SetName(L"Face of the section");
    TFontObj First(Section, &Face, 0);
    TFontObj Second(Section, &Face, 1);
    ThtFont Assigned;
    Assigned.Assign(&First.TheFont);
    const struct {
        const char* Renamed;
        ThtFont* Font;
    } Cases[] = {{"the source", &Face}, {"a run", &First.TheFont}, {"an assigned font", &Assigned}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Renamed);
        const String Before = C.Font->Name();
        C.Font->SetName(L"Another face");
        for (const ThtFont* Other : {&Face, &First.TheFont, &Second.TheFont, &Assigned})
            EXPECT_EQ(Other->Name(), Other == C.Font ? L"Another face" : L"Face of the section");
        C.Font->SetName(Before);
    }
    // Renaming to the same name, and then to a new one, changes only that font.
    Second.TheFont.SetName(L"Face of the section");
    Second.TheFont.SetName(L"Third face");
    EXPECT_EQ(Second.TheFont.Name(), L"Third face");
    EXPECT_EQ(First.TheFont.Name(), L"Face of the section");
}

TEST_F(FontRuns, HoverReachesEveryRunOfTheLinkAndNoOther) {
    TFontObj* Before = LinkRun(1);
    TFontObj* First = LinkRun(2);
    TFontObj* Second = LinkRun(2);
    TFontObj* Third = LinkRun(2);
    TFontObj* After = LinkRun(3);
    Second->SetAllHovers(Document.LinkList, true);
    EXPECT_TRUE(First->Hover() && Second->Hover() && Third->Hover());
    EXPECT_FALSE(Before->Hover() || After->Hover());
}

// The link list answers places from a table that removals leave to be
// renumbered: after a removal every run must still find its neighbours.
TEST_F(FontRuns, TheLinkListsPlacesFollowRemovals) {
    TFontObj* Gone = LinkRun(1);
    TFontObj* First = LinkRun(2);
    TFontObj* Second = LinkRun(2);
    TFontObj* After = LinkRun(3);
    EXPECT_EQ(Document.LinkList.IndexOf(After), 3);
    EXPECT_EQ(Document.LinkList.Remove(Gone), 0);
    EXPECT_EQ(Document.LinkList.Remove(Gone), -1);
    EXPECT_FALSE(Document.LinkList.Contains(Gone));
    EXPECT_EQ(Document.LinkList.IndexOf(Gone), -1);
    const struct {
        TFontObj* Run;
        int32_t Place;
    } Places[] = {{First, 0}, {Second, 1}, {After, 2}};
    for (const auto& P : Places) EXPECT_EQ(Document.LinkList.IndexOf(P.Run), P.Place);
    Second->SetAllHovers(Document.LinkList, true);
    EXPECT_TRUE(First->Hover() && Second->Hover());
    EXPECT_FALSE(After->Hover());
    EXPECT_EQ(Document.LinkList.Remove(First), 0);
    EXPECT_EQ(Document.LinkList.Remove(After), 1);
    EXPECT_EQ(Document.LinkList.IndexOf(Second), 0);
}

// A list knows its own runs: a run joined twice is listed once, and it is
// no member of another document's list, nor of its own once cleared.
TEST_F(FontRuns, ALinkListKnowsItsOwnRunsAcrossClearsAndDocuments) {
    TUrlTarget Url;
    Url.URL = L"u.htm";
    Url.ID = 1;
    Section->HRef(true, &Document, &Url, nullptr, nullptr);
    Section->HRef(true, &Document, &Url, nullptr, nullptr);  // the same run again
    ASSERT_EQ(Document.LinkList.Count(), 1);
    TFontObj* Run = Document.LinkList.GetFont(0);
    const ThtDocument Other{&Viewer};
    EXPECT_TRUE(Document.LinkList.Contains(Run));
    EXPECT_FALSE(Other.LinkList.Contains(Run));
    Document.LinkList.Clear();
    EXPECT_FALSE(Document.LinkList.Contains(Run));
    EXPECT_EQ(Document.LinkList.Remove(Run), -1);
    Section->HRef(true, &Document, &Url, nullptr, nullptr);
    EXPECT_EQ(Document.LinkList.Count(), 1);
    EXPECT_EQ(Document.LinkList.IndexOf(Run), 0);
}

// A run leaves its tab stop to an earlier run of its link in the list, not
// to a later one; a run outside the list leaves it to none.
TEST_F(FontRuns, ARunLeavesItsTabStopOnlyToTheRunsBeforeIt) {
    TFontObj* First = LinkRun(5);
    TFontObj* Second = LinkRun(5);
    Second->CreateTabControl(0);
    First->CreateTabControl(0);
    EXPECT_NE(First->TabControl, nullptr);
    auto* Unlisted = new TFontObj(Section, nullptr, Section->Fonts.Count());
    Unlisted->UrlTargetToChange().ID = 5;
    Section->Fonts.Add(Unlisted);
    Unlisted->CreateTabControl(0);
    EXPECT_NE(Unlisted->TabControl, nullptr);
    TFontObj* Third = LinkRun(5);
    Third->CreateTabControl(0);
    EXPECT_EQ(Third->TabControl, nullptr);
    EXPECT_EQ(Viewer.TabControls.size(), 3u);
}

TEST_F(FontRuns, ALinkGetsOneTabStopOnItsFirstRunAndFocusMarksAllItsRuns) {
    TFontObj* Runs[] = {LinkRun(7), LinkRun(7), LinkRun(7)};
    TFontObj* Other = LinkRun(8);
    for (TFontObj* Run : Runs) Run->CreateTabControl(0);
    ASSERT_EQ(Viewer.TabControls.size(), 1u);
    EXPECT_EQ(Viewer.TabControls[0]->Link, Runs[0]);
    EXPECT_EQ(Runs[1]->TabControl, nullptr);
    EXPECT_EQ(Document.TabOrderList.Count(), 0);  // no tab index: no place in the order

    TObject* Entered = nullptr;
    Document.ControlEnterEvent = [&](TObject* Sender) { Entered = Sender; };
    Runs[0]->EnterEvent(nullptr);
    for (TFontObj* Run : Runs) EXPECT_TRUE(Run->Active);
    EXPECT_FALSE(Other->Active);
    EXPECT_EQ(Entered, Runs[0]);
    Runs[0]->ExitEvent(nullptr);
    for (TFontObj* Run : Runs) EXPECT_FALSE(Run->Active);
    EXPECT_EQ(Viewer.Invalidations, 1);

    Runs[2]->SetYValue(40);  // the line of a later run moves the stop's y
    EXPECT_EQ(Runs[0]->DrawYY(), 40);
}

TEST_F(FontRuns, EnterOnAStopFollowsItsLink) {
    TFontObj* Run = LinkRun(4, L"next.htm");
    Run->CreateTabControl(0);
    uint16_t Key = 65;
    EXPECT_FALSE(Run->KeyDownEvent(nullptr, Key));
    EXPECT_EQ(Key, 65);
    Key = 13;
    EXPECT_TRUE(Run->KeyDownEvent(nullptr, Key));
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(Viewer.ActivatedLinks, std::vector<String>{L"next.htm"});
}

// The stops are ordered by tab index, then by arrival, as numbers.
TEST_F(FontRuns, TabOrdersFollowTheTabIndexThenTheArrival) {
    const struct {
        const char* Name;
        std::vector<int32_t> TabIndexes;
        std::vector<int32_t> Orders;
    } Cases[] = {
        {"by index", {3, 1, 2}, {2, 0, 1}},
        {"equal indexes by arrival", {2, 1, 2, 1}, {2, 0, 3, 1}},
        {"an index of six digits", {100000, 99999}, {1, 0}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Viewer.TabControls.clear();
        for (int32_t TabIndex : C.TabIndexes) LinkRun(NextLinkID++)->CreateTabControl(TabIndex);
        Document.TabOrderList.AssignTabOrders();
        std::vector<int32_t> Orders;
        for (const auto* Control : Viewer.TabControls) Orders.push_back(Control->TabOrder);
        EXPECT_EQ(Orders, C.Orders);
        EXPECT_EQ(Document.TabOrderList.Count(), 0);
    }
}

TEST_F(FontRuns, AThousandWaitingStopsKeepTheirArrivalOrder) {
    for (int32_t K = 0; K < 1001; ++K) LinkRun(K)->CreateTabControl(5);
    LinkRun(2000)->CreateTabControl(4);
    Document.TabOrderList.AssignTabOrders();
    ASSERT_EQ(Viewer.TabControls.size(), 1002u);
    EXPECT_EQ(Viewer.TabControls[1001]->TabOrder, 0);
    for (int32_t K = 0; K < 1001; ++K) ASSERT_EQ(Viewer.TabControls[static_cast<size_t>(K)]->TabOrder, K + 1) << K;
}

TEST_F(FontRuns, AnEmptiedRunsStopMovesWithinItsLinkOrLeavesTheOrder) {
    const struct {
        const char* Name;
        int32_t NextID;
        bool Moved;
    } Cases[] = {{"the same link", 5, true}, {"another link", 6, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Section->Fonts.Clear();
        Document.LinkList.Clear();
        Viewer.TabControls.clear();
        TFontObj* Emptied = LinkRun(5);  // at 0
        TFontObj* Next = LinkRun(C.NextID);  // at 1
        Emptied->CreateTabControl(2);
        ASSERT_EQ(Document.TabOrderList.Count(), 1);
        Section->Fonts.Decrement(0, &Document);
        ASSERT_EQ(Section->Fonts.Count(), 1);
        EXPECT_EQ(Document.LinkList.IndexOf(Emptied), -1);
        EXPECT_EQ(Next->TabControl != nullptr, C.Moved);
        EXPECT_EQ(Document.TabOrderList.Count(), C.Moved ? 1 : 0);
        if (C.Moved) {
            EXPECT_EQ(Viewer.TabControls[0]->Link, Next);
        }
    }
}

}  // namespace
