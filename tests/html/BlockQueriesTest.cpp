// Questions of position asked of parsed pages through the document: text
// search forward and back across nested blocks, the selection copied across
// paragraphs, the mapping between positions and source indices, and the
// block hit under a point. A block that is not displayed answers nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/html/BlockPages.h"

namespace {

// Three paragraphs in nested blocks and a hidden block between them.
const wchar_t* const NestedPage =
    L"<body style='margin:0'><div id=o><p id=a>Alpha beta</p>"
    L"<div id=h style='display:none'><p>hidden beta</p></div>"
    L"<div id=n><div id=m><p id=b>Gamma Beta delta</p></div></div></div>"
    L"<p id=c>beta end</p>";

class BlockQueries : public testing::Test, protected TBlockPage {
protected:
    void SetUp() override { LayOut(NestedPage, 400); }

    // The document's text from Pos on, N characters, as positions read it.
    String TextAt(int32_t Pos, int32_t N) const {
        String Out;
        for (int32_t P = Pos; P < Pos + N; ++P) {
            Char Ch = 0;
            TSectionBase* Obj = nullptr;
            if (!Document.GetChAtPos(P, Ch, Obj)) return Out + L"<none>";
            Out += Ch;
        }
        return Out;
    }

    // The first position of paragraph Id.
    int32_t StartOf(const String& Id) { return Block(Id).MyCell->StartCurs; }
};

std::string Narrow(const String& S) { return std::string(S.begin(), S.end()); }

struct TSearchCase {
    const char* Name;
    const wchar_t* Paragraph;  // From is counted from this paragraph's start
    int32_t Offset;
    const wchar_t* ToFind;
    bool Backwards;
    bool MatchCase;
    const wchar_t* FoundIn;  // nullptr: no match
    int32_t FoundOffset;
};

// "Alpha beta " is positions 0..10 of paragraph a; "Gamma Beta delta "
// those of b; "beta end " those of c.
const TSearchCase SearchCases[] = {
    {"forward from the start finds the first paragraph", L"a", 0, L"beta", false, false, L"a", 6},
    {"forward past it goes into the nested block", L"a", 7, L"beta", false, false, L"b", 6},
    {"a case-sensitive search skips Beta", L"a", 7, L"beta", false, true, L"c", 0},
    {"forward from the nested block leaves it", L"b", 7, L"beta", false, false, L"c", 0},
    {"the hidden block's text is never found", L"a", 0, L"hidden", false, false, nullptr, 0},
    {"backward from the end finds the last", L"c", 9, L"beta", true, false, L"c", 0},
    {"backward from inside a match does not find it", L"c", 3, L"beta", true, false, L"b", 6},
    {"backward out of the nested block", L"b", 9, L"beta", true, false, L"a", 6},
    {"backward from just past the last letter finds the match", L"a", 10, L"beta", true, false, L"a", 6},
    {"backward from its last letter does not", L"a", 9, L"beta", true, false, nullptr, 0},
    {"the hidden block is skipped backwards too", L"c", 9, L"hidden", true, false, nullptr, 0},
};

TEST_F(BlockQueries, SearchAcrossNestedBlocks) {
    for (const TSearchCase& Case : SearchCases) {
        SCOPED_TRACE(Case.Name);
        const int32_t From = StartOf(Case.Paragraph) + Case.Offset;
        const int32_t Found = Case.Backwards ? Document.FindStringR(From, Case.ToFind, Case.MatchCase)
                                             : Document.FindString(From, Case.ToFind, Case.MatchCase);
        if (!Case.FoundIn) {
            EXPECT_EQ(Found, -1);
            continue;
        }
        EXPECT_EQ(Found, StartOf(Case.FoundIn) + Case.FoundOffset);
        EXPECT_EQ(LowerCase(TextAt(Found, 4)), Case.ToFind);
    }
}

struct TSelectionCase {
    const char* Name;
    const wchar_t* FromParagraph;
    int32_t FromOffset;
    const wchar_t* ToParagraph;
    int32_t ToOffset;
    const wchar_t* Expected;
};

// A paragraph that ends inside the selection ends its text with a line
// break, and so does the paragraph's block: the two make a blank line.
const TSelectionCase SelectionCases[] = {
    {"within one paragraph", L"a", 0, L"a", 5, L"Alpha"},
    {"to the end of a paragraph leaves out its trailing space", L"a", 6, L"a", 11, L"beta"},
    {"across two blocks, one nested", L"a", 6, L"b", 5, L"beta\r\n\r\nGamma"},
    {"across three, the hidden block left out", L"a", 6, L"c", 4, L"beta\r\n\r\nGamma Beta delta\r\n\r\nbeta"},
};

TEST_F(BlockQueries, SelectionCopiedAcrossBlocks) {
    for (const TSelectionCase& Case : SelectionCases) {
        SCOPED_TRACE(Case.Name);
        Document.SelB = StartOf(Case.FromParagraph) + Case.FromOffset;
        Document.SelE = StartOf(Case.ToParagraph) + Case.ToOffset;
        Char Buffer[200];
        Document.GetSelTextBuf(Buffer, 200);
        EXPECT_EQ(Narrow(Buffer), Narrow(Case.Expected));
    }
}

// Every displayed character maps to the source index it was read from and
// back; the hidden block's source maps to the displayed character after it,
// or with Prev the one before it; past the last, to the document's end.
TEST_F(BlockQueries, PositionsAndSourceIndicesRoundTrip) {
    const String Source = NestedPage;
    int32_t Letters = 0;
    for (int32_t P = 0; P < Document.Len; ++P) {
        Char Ch = 0;
        TSectionBase* Obj = nullptr;
        if (!Document.GetChAtPos(P, Ch, Obj) || Ch == L' ') continue;
        SCOPED_TRACE(P);
        ++Letters;
        const int32_t S = Document.FindSourcePos(P);
        ASSERT_GE(S, 0);
        ASSERT_LT(S, static_cast<int32_t>(Source.size()));
        EXPECT_EQ(Source[static_cast<size_t>(S)], Ch);
        EXPECT_EQ(Document.FindDocPos(S, false), P);
        EXPECT_EQ(Document.FindDocPos(S, true), P);
    }
    EXPECT_EQ(Letters, 30);
    const int32_t Hidden = static_cast<int32_t>(Source.find(L"hidden"));
    EXPECT_EQ(Document.FindDocPos(Hidden, false), StartOf(L"b"));
    EXPECT_EQ(Document.FindDocPos(Hidden, true), StartOf(L"a") + 10);
    EXPECT_EQ(Document.FindDocPos(static_cast<int32_t>(Source.size()) + 5, false), Document.Len);
}

// A table not displayed answers for none of its text, its caption's
// included: the caption's source maps around the table, as a hidden
// block's does.
TEST_F(BlockQueries, AHiddenTablesCaptionMapsAroundTheTable) {
    const String Source = L"<p id=a>first</p><table style='display:none'><caption>caption</caption><tr><td>cell"
                          L"</table><p id=b>last</p>";
    LayOut(Source, 400);
    const auto Caption = static_cast<int32_t>(Source.find(L"caption<"));
    EXPECT_EQ(Document.FindDocPos(Caption, false), StartOf(L"b"));
    EXPECT_EQ(Document.FindDocPos(Caption, true), StartOf(L"a") + 5);  // its end
}

// The body is laid out and drawn whatever its display, and so answers for
// its text.
TEST_F(BlockQueries, AHiddenBodysTextIsShownAndAnswersForItsPositions) {
    LayOut(L"<body style='display:none'><p id=a>shown text", 400);
    EXPECT_EQ(TextAt(StartOf(L"a"), 5), L"shown");
    EXPECT_EQ(Document.FindString(0, L"text", false), StartOf(L"a") + 6);
}

// A collapsed run of spaces maps to the next kept character, or with Prev
// to the one before the gap; the characters after it to their own indices.
TEST_F(BlockQueries, SourceIndexInCollapsedSpaces) {
    LayOut(L"<body style='margin:0'><div><p id=a>one    two</p></div>", 400);
    const String Source = L"<body style='margin:0'><div><p id=a>one    two</p></div>";
    const int32_t Gap = static_cast<int32_t>(Source.find(L"    ")) + 2;
    const int32_t Start = StartOf(L"a");
    EXPECT_EQ(Document.FindDocPos(Gap, false), Start + 4);
    EXPECT_EQ(Document.FindDocPos(Gap, true), Start + 3);
    EXPECT_EQ(Document.FindSourcePos(Start + 4), static_cast<int32_t>(Source.find(L"two")));
    EXPECT_EQ(Document.FindSourcePos(Start + 3), static_cast<int32_t>(Source.find(L"    ")));
    for (const bool Prev : {false, true})
        EXPECT_EQ(Document.FindDocPos(static_cast<int32_t>(Source.find(L"two")) + 2, Prev), Start + 6);
}

struct THitCase {
    const char* Name;
    int32_t X, Y;
    const wchar_t* Hit;
};

// The topmost block under a point: a nested block before its parents, and
// of two overlapping placed blocks the one drawn on top.
TEST_F(BlockQueries, BlockUnderAPoint) {
    LayOut(
        L"<body style='margin:0'><div id=o style='height:60px;position:relative'>"
        L"<div id=i style='margin-left:50px;width:40px;height:20px'></div>"
        L"<div id=high style='position:absolute;left:0;top:30px;width:60px;height:20px;z-index:2'></div>"
        L"<div id=low style='position:absolute;left:40px;top:30px;width:60px;height:20px'></div></div>"
        L"<div id=gone style='display:none;height:20px'></div>",
        400);
    const THitCase Cases[] = {
        {"the nested block", 60, 10, L"i"},
        {"its parent beside it", 10, 10, L"o"},
        {"where two placed blocks overlap, the higher z-index", 50, 40, L"high"},
        {"the lower one where it shows", 90, 40, L"low"},
    };
    for (const THitCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TObject* Obj = nullptr;
        int32_t IX = 0, IY = 0;
        ASSERT_TRUE(Document.PtInObject(Case.X, Case.Y, Obj, IX, IY));
        const auto* Hit = dynamic_cast<const TBlock*>(Obj);
        ASSERT_NE(Hit, nullptr);
        EXPECT_EQ(Narrow(Hit->Id()), Narrow(Case.Hit));
    }
}

// A block not displayed has no answer to any question of position, though
// its text is still there.
TEST_F(BlockQueries, HiddenBlockAnswersNothing) {
    const TBlock& Hidden = Block(L"h");
    ASSERT_GT(Hidden.MyCell->Count(), 0);
    Char Ch = 0;
    TSectionBase* Obj = nullptr;
    int32_t X = 0, Y = 0;
    EXPECT_EQ(Hidden.FindString(0, L"hidden", false), -1);
    EXPECT_EQ(Hidden.FindStringR(1000, L"hidden", false), -1);
    EXPECT_EQ(Hidden.FindSourcePos(0), -1);
    EXPECT_EQ(Hidden.FindDocPos(static_cast<int32_t>(String(NestedPage).find(L"hidden")), false), -1);
    EXPECT_FALSE(Hidden.GetChAtPos(0, Ch, Obj));
    EXPECT_FALSE(Hidden.CursorToXY(nullptr, 0, X, Y));
}

}  // namespace
