// The string tree: cell text from the text events, text painted into a cell
// of a 32-bit off-screen bitmap, text measured against the system's own
// measure of the same font, the cached widths and the caption chunk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TestTree.h"
#include "tests/support/Gui.h"
#include "vtree/StringTree.h"

namespace {

// Drives a string tree through its events: handlers supply or record the texts, and a test
// compares what the tree answers, measures or paints. This class only opens protected members and
// reads a few fields. TTextCell measures and paints one cell by calling the tree's own steps on a
// bitmap, with no window, while TPaintedStringTree goes through the painting of the whole tree.
// Ink is looked for as pixels whose low byte is below 0x80, which needs 32-bit rows and a white
// ground.
class TTestStringTree : public TVirtualStringTree {
public:
    using TVirtualStringTree::TVirtualStringTree;
    using TCustomVirtualStringTree::DoGetCellIsEmpty;
    using TCustomVirtualStringTree::DoGetHintText;
    using TCustomVirtualStringTree::DoGetTooltipText;
    using TCustomVirtualStringTree::DoIncrementalSearch;
    using TCustomVirtualStringTree::ExtraNodeWidth;
    using TCustomVirtualStringTree::NextPaintColumn;
    using TCustomVirtualStringTree::NodeContentWidth;
    using TCustomVirtualStringTree::DoPaintNode;
    using TCustomVirtualStringTree::ReadChunk;
    int32_t EllipsisWidth() const { return FEllipsisWidth; }
    int32_t TextHeight() const { return FTextHeight; }
    // The list may not exist yet, which counts as nothing remembered.
    int32_t RememberedCount() const { return FPreviouslySelected ? FPreviouslySelected->Count() : 0; }
};

// Cell bitmaps and the rows of painted trees share this height, so a cell fills its row from top
// to bottom.
constexpr int32_t CellHeight = 20;

// The width of Text in Font as the system measures it.
int32_t SystemTextWidth(TFont* Font, const String& Text) {
    // A memory DC suffices, as nothing is drawn; the extent depends only on the font selected into
    // it.
    const HDC DC = CreateCompatibleDC(nullptr);
    const HGDIOBJ Old = SelectObject(DC, Font->Handle());
    SIZE Size{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
    // The font goes back out of the DC before the DC is deleted. Its handle still belongs to Font
    // and is not deleted here.
    SelectObject(DC, Old);
    DeleteDC(DC);
    return Size.cx;
}

// A string tree with one node whose text is Text, and a white cell bitmap
// that its content is painted into.
struct TTextCell {
    TTestStringTree Tree{nullptr};
    TBitmap Bitmap;
    PVirtualNode Node;
    String Text;
    std::vector<String> Drawn;  // the texts handed to OnDrawText

    explicit TTextCell(String AText, int32_t Width = 200) : Text(std::move(AText)) {
        Tree.Font()->SetName(L"Arial");
        Tree.Font()->SetHeight(-13);
        // The handler reads Text at each call, so a test changes the cell by assigning Text. The
        // tree is not told of that, and a width it has cached stays as it was. Both handlers hold
        // this, so a cell must stay where it was built.
        Tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType TextType, String& S) {
            // For static text S is left as it came.
            if (TextType == ttNormal) S = Text;
        };
        // The bool is left as it came too: the tests that look for ink need the text to be painted
        // after it was recorded.
        Tree.OnDrawText = [this](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, const String& S,
                                 const TRect&, bool&) { Drawn.push_back(S); };
        Tree.SetRootNodeCount(1);
        Node = Tree.GetFirst();
        // Paint takes the bitmap's width as the cell's width. A test with a column therefore gives
        // both the same number, such as 80 and 80.
        Bitmap.SetSize(Width, CellHeight);
    }
    void AddColumn(int32_t Width) { Tree.Header()->Columns()->Add()->SetWidth(Width); }
    // Paints the cell's content over a white background.
    void Paint(TColumnIndex Column, TAlignment Alignment = taLeftJustify) {
        TCanvas* Canvas = Bitmap.Canvas();
        Canvas->Brush()->SetColor(clWhite);
        // This also wipes the ink of an earlier Paint, so InkSpan sees only the latest one.
        Canvas->FillRect({0, 0, Bitmap.Width(), CellHeight});
        TVTPaintInfo PaintInfo;
        PaintInfo.Canvas = Canvas;
        PaintInfo.Node = Node;
        PaintInfo.Column = Column;
        PaintInfo.CellRect = PaintInfo.ContentRect = {0, 0, Bitmap.Width(), CellHeight};
        // The width is measured on the same canvas before painting, as the paint info has to carry
        // it. For the main text it may come from the node's cache, so a test that changes Text
        // between two paints invalidates the node first.
        PaintInfo.NodeWidth = Tree.NodeContentWidth(Node, Column, Canvas);
        PaintInfo.Alignment = Alignment;
        // Calling this step directly leaves out what PaintTree does around it, such as the
        // background and the selection.
        Tree.DoPaintNode(PaintInfo);
    }
    // The leftmost and rightmost columns with a dark pixel, -1 without any.
    std::pair<int32_t, int32_t> InkSpan() {
        // Columns are walked from left to right, so the first hit fixes Left and every later one
        // moves Right.
        int32_t Left = -1, Right = -1;
        for (int32_t X = 0; X < Bitmap.Width(); ++X)
            for (int32_t Y = 0; Y < CellHeight; ++Y)
                if ((static_cast<uint32_t*>(Bitmap.ScanLine(Y))[X] & 0xFF) < 0x80) {
                    if (Left < 0) Left = X;
                    Right = X;
                    // One dark pixel settles the column; this leaves only the loop over Y.
                    break;
                }
        return {Left, Right};
    }
};

// A string tree in a window one cell high and 200 wide, in Arial of 13
// pixels on white, its rows as high as a cell.
struct TPaintedStringTree : TSizedWindowTree<TTestStringTree> {
    // The base has already made the window when the font is set below, so the font changes reach a
    // tree that has its handle.
    TPaintedStringTree() : TSizedWindowTree(200, CellHeight) {
        Tree.Font()->SetName(L"Arial");
        Tree.Font()->SetHeight(-13);
        Tree.SetColor(clWhite);
        // Set before a test adds nodes, so that each row is created with this height.
        Tree.SetDefaultNodeHeight(CellHeight);
    }
};

TEST(VTStringTree, CellTextComesFromTheEventsWithNodeAsDefault) {
    TTestStringTree Tree(nullptr);
    Tree.SetRootNodeCount(1);
    PVirtualNode Node = Tree.GetFirst();
    EXPECT_EQ(L"Node", Tree.Text(Node, NoColumn));
    // The default text stands in for the normal text only; there is no default static text.
    EXPECT_EQ(L"", Tree.StaticText(Node, NoColumn));

    // A handler that answers '' leaves the cell empty; emptiness then is OnGetCellIsEmpty's.
    Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType, String& S) { S.clear(); };
    EXPECT_EQ(L"", Tree.Text(Node, NoColumn));
    EXPECT_TRUE(Tree.DoGetCellIsEmpty(Node, NoColumn));
    // The handler has the last word: the text is still empty, yet the cell no longer counts as
    // empty.
    Tree.OnGetCellIsEmpty = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& IsEmpty) { IsEmpty = false; };
    EXPECT_FALSE(Tree.DoGetCellIsEmpty(Node, NoColumn));

    // A null node is refused by an assertion rather than answered with an empty text.
    EXPECT_THROW(Tree.Text(nullptr, NoColumn), EAssertionFailed);
}

TEST(VTStringTree, GetCellTextIsPreferredAndStaticTextNeedsItsOption) {
    TTestStringTree Tree(nullptr);
    Tree.SetRootNodeCount(1);
    PVirtualNode Node = Tree.GetFirst();
    std::vector<TVSTTextType> Asked;
    Tree.OnGetText = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType TextType, String& S) {
        // The order of the requests is recorded as well as their kind, since the tests below
        // compare the whole list.
        Asked.push_back(TextType);
        S = TextType == ttNormal ? L"normal" : L"static";
    };
    EXPECT_EQ(L"", Tree.StaticText(Node, NoColumn));
    // Without the option the static text is not asked for, but the handler is still called once
    // for the normal text.
    EXPECT_EQ(std::vector<TVSTTextType>{ttNormal}, Asked);

    Tree.TreeOptions()->SetStringOptions({toShowStaticText});
    // Starts a new list, so the next comparison sees the requests of one call only.
    Asked.clear();
    EXPECT_EQ(L"static", Tree.StaticText(Node, NoColumn));
    // With the option on, one call for the static text asks for the normal text first and the
    // static text second.
    EXPECT_EQ((std::vector<TVSTTextType>{ttNormal, ttStatic}), Asked);

    Tree.OnGetCellText = [](TCustomVirtualStringTree*, TVSTGetCellTextEventArgs& E) { E.CellText = L"cell"; };
    Asked.clear();
    EXPECT_EQ(L"cell", Tree.Text(Node, NoColumn));
    // Once OnGetCellText is set, OnGetText is not called at all, not even as a second source.
    EXPECT_TRUE(Asked.empty());
}

TEST(VTStringTree, SetTextHandsTheTextToOnNewText) {
    TTestStringTree Tree(nullptr);
    Tree.SetRootNodeCount(1);
    String Committed;
    // The tree hands the new text over and the handler keeps it; no OnGetText is needed for that.
    Tree.OnNewText = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, const String& S) { Committed = S; };
    Tree.SetText(Tree.GetFirst(), NoColumn, L"edited");
    EXPECT_EQ(L"edited", Committed);
}

TEST(VTStringTree, TooltipsAndSearchUseTheCellText) {
    TTestStringTree Tree(nullptr);
    Tree.SetRootNodeCount(1);
    PVirtualNode Node = Tree.GetFirst();
    Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType, String& S) { S = L"English"; };
    // Starts at a value other than the default, so the check below proves that the call wrote
    // hlbDefault.
    TVTTooltipLineBreakStyle Style = hlbForceMultiLine;
    EXPECT_EQ(L"English", Tree.DoGetTooltipText(Node, NoColumn, Style));
    EXPECT_EQ(hlbDefault, Style);
    // The hint has no text of its own without OnGetHint, whereas the tooltip falls back on the
    // cell text.
    EXPECT_EQ(L"", Tree.DoGetHintText(Node, NoColumn, Style));
    int32_t Asked = 0;
    Tree.OnGetHint = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVTTooltipLineBreakStyle&, String& Hint) {
        ++Asked;
        Hint = L"hint";
    };
    // With a hint handler set, its answer replaces the cell text in the tooltip, and one request
    // is enough.
    EXPECT_EQ(L"hint", Tree.DoGetTooltipText(Node, NoColumn, Style));
    EXPECT_EQ(1, Asked);

    // A match is a start of the text, in any case; a longer search never matches.
    EXPECT_EQ(0, Tree.DoIncrementalSearch(Node, L"eNG"));
    EXPECT_EQ(1, Tree.DoIncrementalSearch(Node, L"german"));
    EXPECT_EQ(1, Tree.DoIncrementalSearch(Node, L"English language"));
}

TEST(VTStringTree, TextWidthIsTheSystemExtentOfTheTreeFontWithMargins) {
    TTextCell Cell(L"Keyboard layout");
    // The margin counts once on each side: an extent of 90 with margins of 4 would give 98.
    const int32_t Expected = SystemTextWidth(Cell.Tree.Font(), Cell.Text) + 2 * Cell.Tree.TextMargin();
    EXPECT_EQ(Expected, Cell.Tree.NodeContentWidth(Cell.Node, NoColumn, Cell.Bitmap.Canvas()));
    // The cached value includes the margins, so it equals the answer of NodeContentWidth.
    EXPECT_EQ(Expected, *Cell.Tree.CachedTextWidth(Cell.Node));
    Cell.Text.clear();
    // Asked for column 1, because the width cached above for the main text would hide the change.
    // An empty text still takes both margins.
    EXPECT_EQ(2 * Cell.Tree.TextMargin(), Cell.Tree.NodeContentWidth(Cell.Node, 1, Cell.Bitmap.Canvas()));
}

TEST(VTStringTree, MainTextWidthIsCachedUntilReset) {
    TTextCell Cell(L"one");
    TCanvas* Canvas = Cell.Bitmap.Canvas();
    int32_t Measured = 0;
    // This event is raised for measuring as well as for painting, so its count tells how often a
    // width was really worked out.
    Cell.Tree.OnPaintText = [&](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, TVSTTextType) {
        ++Measured;
    };
    Cell.Tree.SetRootNodeCount(2);
    PVirtualNode Other = Cell.Tree.GetNext(Cell.Node);
    const int32_t Width = Cell.Tree.NodeContentWidth(Cell.Node, NoColumn, Canvas);
    Cell.Tree.NodeContentWidth(Other, NoColumn, Canvas);
    // Changed behind the tree's back: the old width must come back, which shows that it was read
    // from the cache.
    Cell.Text = L"a much longer text";
    EXPECT_EQ(Width, Cell.Tree.NodeContentWidth(Cell.Node, NoColumn, Canvas));
    // One measurement for each of the two nodes; the third request added none.
    EXPECT_EQ(2, Measured);

    // A reset touches only its node; WM_SETFONT drops every width.
    Cell.Tree.ReinitNode(Cell.Node, true);
    // 0 marks a width that is not known and has to be measured at the next request.
    EXPECT_EQ(0, *Cell.Tree.CachedTextWidth(Cell.Node));
    EXPECT_NE(0, *Cell.Tree.CachedTextWidth(Other));
    EXPECT_GT(Cell.Tree.NodeContentWidth(Cell.Node, NoColumn, Canvas), Width);
    Cell.Tree.InvalidateNode(Cell.Node);
    EXPECT_EQ(0, *Cell.Tree.CachedTextWidth(Cell.Node));
    // Fills the cache again, so that the zero expected after WM_SETFONT cannot be left over from
    // the invalidation. Other still holds its width from the start of the test.
    Cell.Tree.NodeContentWidth(Cell.Node, NoColumn, Canvas);
    // The tree has no parent window here, so the message is handed to it directly.
    Cell.Tree.Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Cell.Tree.Font()->Handle()), 0);
    EXPECT_EQ(0, *Cell.Tree.CachedTextWidth(Cell.Node));
    EXPECT_EQ(0, *Cell.Tree.CachedTextWidth(Other));
}

TEST(VTStringTree, SetFontMeasuresTheEllipsisAndTheTextHeight) {
    TTextCell Cell(L"x");
    Cell.Tree.Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Cell.Tree.Font()->Handle()), 0);
    EXPECT_EQ(SystemTextWidth(Cell.Tree.Font(), L"..."), Cell.Tree.EllipsisWidth());
    // Both heights must come from the same font, so the canvas takes the tree's before it
    // measures.
    Cell.Bitmap.Canvas()->Font()->Assign(Cell.Tree.Font());
    EXPECT_EQ(Cell.Bitmap.Canvas()->TextHeight(L"Tg"), Cell.Tree.TextHeight());
}

// The window hears of the tree's font when it is made and whenever the font
// changes: the text height and the ellipsis follow it, the cached widths are
// dropped, and the text rectangle handed to an editor is as high as the text.
TEST(VTStringTree, TheWindowMeasuresEveryFontOfTheTree) {
    TSizedWindowTree<TTestStringTree> Window(200, 100);
    TTestStringTree& Tree = Window.Tree;
    Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType, String& S) { S = L"Layout"; };
    Tree.SetRootNodeCount(1);
    PVirtualNode Node = Tree.GetFirst();
    auto ExpectMeasuresOf = [&](const char* Name) {
        SCOPED_TRACE(Name);
        // One pixel is enough, as the bitmap only lends its canvas for measuring.
        TBitmap Measure(1, 1);
        Measure.Canvas()->Font()->Assign(Tree.Font());
        const int32_t TextHeight = Measure.Canvas()->TextHeight(L"Tg");
        EXPECT_EQ(Tree.TextHeight(), TextHeight);
        EXPECT_EQ(Tree.EllipsisWidth(), SystemTextWidth(Tree.Font(), L"..."));
        // Higher than the text in both fonts used, so a rectangle as high as the row would fail
        // the upper bound below.
        Tree.SetNodeHeight(Node, 40);
        TRect R{};
        String Text;
        Tree.GetTextInfo(Node, NoColumn, Tree.Font(), R, Text);
        EXPECT_GE(R.bottom - R.top, TextHeight);
        // One pixel more than the text height is allowed.
        EXPECT_LE(R.bottom - R.top, TextHeight + 1);
    };
    ExpectMeasuresOf("the font of the new window");
    auto WidthInTheTreeFont = [&] { return SystemTextWidth(Tree.Font(), L"Layout") + 2 * Tree.TextMargin(); };
    // This also fills the node's cache with the width in the first font, which the request after
    // the font change must not get back.
    EXPECT_EQ(Tree.NodeContentWidth(Node, NoColumn, Tree.Canvas()), WidthInTheTreeFont());
    Tree.Font()->SetName(L"Arial");
    Tree.Font()->SetHeight(-24);
    // Nothing but the font change has touched the node, so this holds only if that change dropped
    // the cached width.
    EXPECT_EQ(Tree.NodeContentWidth(Node, NoColumn, Tree.Canvas()), WidthInTheTreeFont()) << "measured again";
    ExpectMeasuresOf("a new font");
}

TEST(VTStringTree, TextTooWideForItsColumnIsShortenedWithAnEllipsis) {
    // The bitmap and the column are both 80 wide, well short of what this text needs.
    TTextCell Cell(L"The layout of the foreground window", 80);
    Cell.AddColumn(80);
    Cell.Paint(0);
    ASSERT_EQ(1u, Cell.Drawn.size());
    const String& Shown = Cell.Drawn[0];
    // More than the three dots: some of the text has to survive, and the subtractions below cannot
    // wrap round.
    ASSERT_GT(Shown.size(), 3u);
    EXPECT_EQ(L"...", Shown.substr(Shown.size() - 3));
    // What stands before the dots is an unchanged start of the text.
    EXPECT_EQ(Cell.Text.substr(0, Shown.size() - 3), Shown.substr(0, Shown.size() - 3));
    // The dots count towards the limit: the shortened text as a whole fits between the margins.
    EXPECT_LE(SystemTextWidth(Cell.Tree.Font(), Shown), 80 - 2 * Cell.Tree.TextMargin());
}

TEST(VTStringTree, WithoutColumnsTextIsClippedNotShortened) {
    TTextCell Cell(L"The layout of the foreground window", 80);
    Cell.Paint(NoColumn);
    ASSERT_EQ(1u, Cell.Drawn.size());
    // The whole text is handed over although it is too wide; only the clipping holds it back.
    EXPECT_EQ(Cell.Text, Cell.Drawn[0]);
    // Clipped to the cell less its margins: nothing inked in the right margin.
    EXPECT_LT(Cell.InkSpan().second, 80 - Cell.Tree.TextMargin());
}

TEST(VTStringTree, CentredTextIsDrawnFromTheLeftOnceShortened) {
    TTextCell Cell(L"ab", 100);
    Cell.AddColumn(100);
    Cell.Paint(0, taCenter);
    // If "ab" is 14 pixels wide, centring it in 100 starts it at (100 - 14) / 2 = 43, clear of the
    // 30 asked for.
    EXPECT_GT(Cell.InkSpan().first, 30);

    // Shortened (here by a handler, to a short text), it starts at the margin.
    Cell.Text = L"The layout of the foreground window";
    Cell.Tree.OnShortenString = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, const String&,
                                   TDimension, String& Result, bool& Done) {
        // The same two letters as before, so the starting point tells the cases apart: still
        // centred, they would again be inked beyond 30.
        Result = L"ab";
        Done = true;
    };
    // Drops the width cached for the short text. Paint then measures the long one and finds it too
    // wide, without which nothing would be shortened.
    Cell.Tree.InvalidateNode(Cell.Node);
    Cell.Paint(0, taCenter);
    // Two pixels of slack for the blank space a letter may carry on its left.
    EXPECT_LE(Cell.InkSpan().first, Cell.Tree.TextMargin() + 2);
    // The second entry is the handler's text, so its Result was drawn and not the long text.
    EXPECT_EQ(std::vector<String>({L"ab", L"ab"}), Cell.Drawn);
}

TEST(VTStringTree, StaticTextIsPaintedOnlyBesideSingleLineUncentredText) {
    struct TCase {
        TAlignment TreeAlignment;
        bool Multiline;
        bool Painted;
    };
    for (const TCase& Case : {TCase{taLeftJustify, false, true}, TCase{taCenter, false, false},
                              TCase{taLeftJustify, true, false}}) {
        // A new cell for each case, so no state or cached width carries over.
        TTextCell Cell(L"text");
        Cell.Tree.TreeOptions()->SetStringOptions({toShowStaticText});
        // The tree's own alignment is what varies; Paint is called with its default of left in
        // each case.
        Cell.Tree.SetAlignment(Case.TreeAlignment);
        // Set directly on the node, although the text has one line: the state decides, not the
        // text.
        if (Case.Multiline) Cell.Node->States.Include(vsMultiline);
        // Static text is on offer in each case, so leaving it out can only come from the alignment
        // or the multiline state.
        Cell.Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType TextType, String& S) {
            S = TextType == ttNormal ? L"text" : L"static";
        };
        bool StaticPainted = false;
        Cell.Tree.OnPaintText = [&](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, TVSTTextType TextType) {
            // Gathered over all calls, as the event also comes for the normal text and must not
            // reset the flag.
            StaticPainted |= TextType == ttStatic;
        };
        Cell.Paint(NoColumn);
        EXPECT_EQ(Case.Painted, StaticPainted) << Case.TreeAlignment << " " << Case.Multiline;
    }
}

TEST(VTStringTree, MultilineTextIsCentredVerticallyInItsRow) {
    TTextCell Cell(L"one line");
    // The state alone sends this single line through the multiline drawing.
    Cell.Node->States.Include(vsMultiline);
    Cell.Paint(NoColumn);
    int32_t Top = -1, Bottom = -1;
    for (int32_t Y = 0; Y < CellHeight; ++Y)
        for (int32_t X = 0; X < Cell.Bitmap.Width(); ++X)
            if ((static_cast<uint32_t*>(Cell.Bitmap.ScanLine(Y))[X] & 0xFF) < 0x80) {
                // Rows are walked from the top, so the first inked one stays in Top and the last
                // one ends up in Bottom.
                if (Top < 0) Top = Y;
                Bottom = Y;
                break;
            }
    // Without ink both would be -1 and the comparisons below would mean nothing.
    ASSERT_GE(Top, 0);
    // The line's ink sits in the middle of the row, not at its top.
    EXPECT_GT(Top, 2);
    // Compares the blank rows below the ink with those above it. With ink from row 5 to row 14, 20
    // - 1 - 14 = 5 rows are free below and 5 above, a difference of 0.
    EXPECT_LE(std::abs((CellHeight - 1 - Bottom) - Top), 4);
}

TEST(VTStringTree, ColumnsFollowingEmptyCellsAreSpannedUntilRightToLeft) {
    TTextCell Cell(L"text");
    for (int32_t I = 0; I < 4; ++I) Cell.AddColumn(50);
    Cell.Tree.TreeOptions()->SetAutoOptions(Cell.Tree.TreeOptions()->AutoOptions() | toAutoSpanColumns);
    Cell.Tree.Header()->SetOptions(Cell.Tree.Header()->Options() | hoVisible);
    Cell.Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex Column, TVSTTextType, String& S) {
        // Column 0 keeps the text it was given; the other three are empty and could all be
        // spanned.
        if (Column != 0) S.clear();
    };
    // Column 3 is as empty as 1 and 2, so only its reading direction can end the span.
    Cell.Tree.Header()->Columns()->Items(3)->SetBiDiMode(bdRightToLeft);
    TVTPaintInfo PaintInfo;
    PaintInfo.Node = Cell.Node;
    PaintInfo.Column = 0;
    PaintInfo.CellRect = {0, 0, 50, CellHeight};
    TColumnIndex NextNonEmpty = NoColumn;
    Cell.Tree.NextPaintColumn(PaintInfo, NextNonEmpty);
    // The cell starts out ending at 50 and takes in columns 1 and 2 at 50 each, which makes 150.
    // Column 3 is reported as the next one to paint although it has no text.
    EXPECT_EQ(150, PaintInfo.CellRect.right);
    EXPECT_EQ(3, NextNonEmpty);
}

// The tree's own painting hands each cell to the string tree: a text too
// wide for its column runs on over the empty cell after it when spanning is
// on, and is shortened inside its column when it is off.
TEST(VTStringTree, PaintTreeDrawsCellTextSpannedOrShortened) {
    const String Long = L"A text beyond its column";
    for (const bool Span : {true, false}) {
        SCOPED_TRACE(Span ? "spanning" : "not spanning");
        TPaintedStringTree Window;
        TTestStringTree& Tree = Window.Tree;
        TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
        // Tree lines and themed drawing are switched off so that the dark pixels counted below
        // come from the text.
        Options->SetPaintOptions(Options->PaintOptions() - toShowTreeLines - toThemeAware);
        if (Span) Options->SetAutoOptions(Options->AutoOptions() | toAutoSpanColumns);
        Tree.Header()->Columns()->Add()->SetWidth(60);
        // 60 and 140 fill the 200 pixels of the window and the bitmap, so the border between the
        // columns lies at 60.
        Tree.Header()->Columns()->Add()->SetWidth(140);
        Tree.OnGetText = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex Column, TVSTTextType, String& S) {
            S = Column == 0 ? Long : String();
        };
        std::vector<String> Drawn;
        Tree.OnDrawText = [&](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, const String& S, const TRect&,
                              bool&) { Drawn.push_back(S); };
        Tree.SetRootNodeCount(1);

        TBitmap Bitmap(200, CellHeight);
        Tree.PaintTree(Bitmap.Canvas(), {0, 0, 200, CellHeight}, {0, 0}, {poBackground, poColumnColor});
        int32_t Right = -1;
        for (int32_t X = 0; X < 200; ++X)
            for (int32_t Y = 0; Y < CellHeight; ++Y)
                if ((static_cast<uint32_t*>(Bitmap.ScanLine(Y))[X] & 0xFF) < 0x80) Right = X;
        // The empty second cell hands no text to OnDrawText, whether it is spanned or not.
        ASSERT_EQ(1u, Drawn.size());
        if (Span) {
            EXPECT_EQ(Long, Drawn[0]);
            EXPECT_GT(Right, 60);
        } else {
            EXPECT_NE(Long, Drawn[0]);
            // Some ink is required first, as -1 would pass the next check with nothing drawn.
            EXPECT_GE(Right, 0);
            EXPECT_LT(Right, 60);
        }
    }
}

// The text of a selected node lies on the selection, in the selection's
// text colour, after the tree lines and the cell background left their
// brushes on the row's canvas.
TEST(VTStringTree, SelectedTextIsDrawnOnTheSelection) {
    // A TColor holds blue, green and red from high to low, so this is blue 0x80, green 0x40 and
    // red 0. The ink test below relies on its red and blue both staying under 0xC0.
    constexpr TColor Selection = 0x804000;
    TPaintedStringTree Window;
    TTestStringTree& Tree = Window.Tree;
    // The focused look without taking the focus.
    TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
    Options->SetPaintOptions(Options->PaintOptions() | toPopupMode);
    Tree.Colors()->SetFocusedSelectionColor(Selection);
    Tree.Colors()->SetFocusedSelectionBorderColor(Selection);
    Tree.Colors()->SetSelectionTextColor(clWhite);
    Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType, String& S) {
        S = L"Selected node";
    };
    Tree.SetRootNodeCount(2);
    Tree.SetSelected(Tree.GetFirst(), true);

    TBitmap Bitmap(200, 2 * CellHeight);
    Tree.PaintTree(Bitmap.Canvas(), {0, 0, 200, 2 * CellHeight}, {0, 0},
                   {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poGridLines});
    const TRect Text = Tree.GetDisplayRect(Tree.GetFirst(), NoColumn, true);
    // Makes sure the loop below has pixels to look at once the margins are taken off.
    ASSERT_GT(Text.right - Text.left, 2 * Tree.TextMargin());
    int32_t OnSelection = 0, Ink = 0;
    // The middle of the first row, which is the selected one; this line crosses the letters.
    const int32_t Y = CellHeight / 2;
    for (int32_t X = Text.left + Tree.TextMargin(); X < Text.right - Tree.TextMargin(); ++X) {
        const TColor Pixel = PixelColor(Bitmap, X, Y);
        // Only exact matches count; a smoothed edge mixes both colours and usually falls in
        // neither group.
        if (Pixel == Selection) ++OnSelection;
        if (GetRValue(Pixel) > 0xC0 && GetBValue(Pixel) > 0xC0) ++Ink;
    }
    // More than half of the pixels between the margins must be selection: of 82 pixels, at least
    // 42.
    EXPECT_GT(2 * OnSelection, Text.right - Text.left - 2 * Tree.TextMargin()) << "the text's background";
    EXPECT_GT(Ink, 0) << "the text in the selection's text colour";
}

TEST(VTStringTree, ReaddedNodesWithRememberedTextsAreSelectedAgain) {
    TTestStringTree Tree(nullptr);
    Tree.TreeOptions()->SetSelectionOptions({toRestoreSelection, toMultiSelect});
    Tree.OnGetText = [&](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex, TVSTTextType, String& S) {
        // The text follows from the position, so nodes added again in the same order get the same
        // texts: "other", "kept 1" and "kept 2".
        S = Node->Index() == 0 ? L"other" : L"kept " + std::to_wstring(Node->Index());
    };
    PVirtualNode First = Tree.AddChild(nullptr);
    Tree.SetSelected(Tree.AddChild(nullptr), true);
    Tree.SetSelected(Tree.AddChild(nullptr), true);
    // Each selected node left its text in the list; the unselected first node did not.
    EXPECT_EQ(2, Tree.RememberedCount());

    // Inside an update deleted nodes leave the selection without being
    // forgotten; each one re-added is selected without touching the list.
    Tree.BeginUpdate();
    Tree.DeleteChildren(Tree.RootNode());
    // The old pointers died with the deleted nodes, so each one is taken anew.
    First = Tree.AddChild(nullptr);
    PVirtualNode Again1 = Tree.AddChild(nullptr);
    PVirtualNode Again2 = Tree.AddChild(nullptr);
    Tree.EndUpdate();
    EXPECT_FALSE(Tree.Selected(First));
    EXPECT_TRUE(Tree.Selected(Again1));
    EXPECT_TRUE(Tree.Selected(Again2));
    // Still 2 and not 4: selecting the nodes again added no second entry for their texts.
    EXPECT_EQ(2, Tree.RememberedCount());
}

TEST(VTStringTree, CaptionChunkReadsItsSizeAndRefusesOneBeyondTheStream) {
    TTestStringTree Tree(nullptr);
    Tree.SetRootNodeCount(1);
    std::vector<String> Committed;
    Tree.OnNewText = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, const String& S) { Committed.push_back(S); };
    TMemoryStream Stream;
    const wchar_t Data[] = L"abc";
    // Three characters of two bytes each, without the terminating zero.
    Stream.WriteBuffer(Data, 6);
    Stream.SetPosition(0);

    // Five bytes: two characters and a stray byte, all consumed.
    EXPECT_TRUE(Tree.ReadChunk(&Stream, 3, Tree.GetFirst(), 3, 5));
    EXPECT_EQ(5, Stream.Position());
    Stream.SetPosition(0);
    // A size of zero is valid and commits an empty text.
    EXPECT_TRUE(Tree.ReadChunk(&Stream, 3, Tree.GetFirst(), 3, 0));
    EXPECT_EQ((std::vector<String>{L"ab", L""}), Committed);

    EXPECT_THROW(Tree.ReadChunk(&Stream, 3, Tree.GetFirst(), 3, 1000), EVirtualTreeError);
    // A negative size is refused like one that runs past the end of the stream.
    EXPECT_THROW(Tree.ReadChunk(&Stream, 3, Tree.GetFirst(), 3, -2), EVirtualTreeError);
    // Neither refused chunk got as far as OnNewText.
    EXPECT_EQ(2u, Committed.size());
}

TEST(VTStringTree, VirtualStringTreeAnswersPublishedStringOptions) {
    TTestStringTree Tree(nullptr);
    EXPECT_NE(nullptr, dynamic_cast<TStringTreeOptions*>(Tree.TreeOptions()));
    EXPECT_EQ(L"Node", Tree.DefaultText());
    Tree.SetDefaultText(L"Layout");
    Tree.SetRootNodeCount(1);
    // The new default reaches nodes whose text no handler supplies.
    EXPECT_EQ(L"Layout", Tree.Text(Tree.GetFirst(), NoColumn));
}

}  // namespace
