// Painting: the events of one paint in their order, the rows and cells that
// PaintTree draws into an off-screen bitmap (fills, grid lines, selection,
// buttons, check boxes) at 96 and 144 pixels per inch, and a real window
// painted through WM_PAINT.
#include <gtest/gtest.h>

#include <vssym32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/ImgList.h"
#include "frame/Themes.h"
#include "tests/support/Gui.h"
#include "tests/vtree/TestTree.h"

namespace {

// A TColor holds blue in the high byte and red in the low one: 0x0000C0 is a dark red, 0xC00000 a
// dark blue. The five colours differ from each other and from the white background, so one pixel
// tells which step painted it last.
constexpr TColor ContentColor = 0x0000C0;     // what the content hook paints
constexpr TColor GridColor = 0x008000;
constexpr TColor LineColor = 0x800080;        // tree lines and button frames
constexpr TColor SelectionColor = 0x00C8FF;
constexpr TColor CheckColor = 0xC00000;
constexpr int32_t ContentWidth = 40;
// 30 of the 40 pixels stay free of the mark, so that the selection behind the content can be
// probed there.
constexpr int32_t ContentMark = 10;  // the content hook fills this much of the content

// A tree whose content is ContentWidth wide and whose content hook marks
// the first ContentMark pixels of it.
class TPaintTree : public TTestTree {
public:
    using TTestTree::TTestTree;
    using TBaseVirtualTree::AnimationStep;
    using TBaseVirtualTree::CheckImageIndexFor;
    using TBaseVirtualTree::DetermineLineImageAndSelectLevel;
    using TBaseVirtualTree::DrawCheckBoxImage;
    using TBaseVirtualTree::tamScrollDown;
    using TBaseVirtualTree::tamScrollUp;
    using TBaseVirtualTree::TToggleAnimationData;

    std::vector<std::string> Log;
    void SetLastHitPositions(const THitPositions& Positions) { FLastHitInfo.HitPositions = Positions; }
    void SetDropTarget(PVirtualNode Node, TDropMode Mode) {
        FDropTargetNode = Node;
        FLastDropMode = Mode;
    }

protected:
    // A fixed width frees the layout from fonts, so the probes can name exact pixels.
    int32_t NodeContentWidth(PVirtualNode, TColumnIndex, TCanvas*) override { return ContentWidth; }
    void DoPaintNode(TVTPaintInfo& PaintInfo) override {
        // The log entry shows where the content comes among the paint events, and that it is drawn
        // at all.
        Log.push_back("content");
        const TRect& R = PaintInfo.ContentRect;
        PaintInfo.Canvas->Brush()->SetColor(ContentColor);
        PaintInfo.Canvas->FillRect({R.left, R.top, R.left + ContentMark, R.bottom});
    }
};

// A 16 x 16 image list of Count images in Color (a check image list has 25).
void AddSolidImages(TCustomImageList& List, TColor Color, int32_t Count = 1) {
    List.SetWidth(16);
    List.SetHeight(16);
    TBitmap Image(16, 16);
    // A bitmap pixel runs 0xAARRGGBB, the reverse order of TColor, so the channels are moved one
    // by one: CheckColor 0xC00000 becomes 0xFF0000C0. The alpha of 0xFF makes the image opaque.
    const uint32_t Pixel = 0xFF000000u | static_cast<uint32_t>(GetRValue(Color)) << 16 |
                           static_cast<uint32_t>(GetGValue(Color)) << 8 | GetBValue(Color);
    for (int32_t Y = 0; Y < 16; ++Y) std::fill_n(static_cast<uint32_t*>(Image.ScanLine(Y)), 16, Pixel);
    for (int32_t I = 0; I < Count; ++I) List.Add(&Image, nullptr);
}

// The three nodes with Leaf selected, 200 x 120, grid lines and known colours.
struct TKnownPaintTree : TSizedWindowTree<TPaintTree>, TParentChildLeaf {
    TCustomImageList& CheckImages = *new TCustomImageList(&Form);
    // The bases are built in order, window first: TParentChildLeaf needs a finished Tree, and
    // CheckImages, a member, needs the form.
    TKnownPaintTree() : TSizedWindowTree(200, 120), TParentChildLeaf(Tree) {
        AddSolidImages(CheckImages, CheckColor, 25);
        Tree.SetCustomCheckImages(&CheckImages);
        Tree.SetCheckImageKind(ckCustom);
        TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
        Options->SetMiscOptions(Options->MiscOptions() | toCheckSupport);
        // Wine's visual style is on; these probes are of the classic look.
        Options->SetPaintOptions((Options->PaintOptions() | toShowHorzGridLines) - toThemeAware);
        TVTColors* Colors = Tree.Colors();
        Colors->SetGridLineColor(GridColor);
        Colors->SetTreeLineColor(LineColor);
        // Nothing here gives the window the focus, so the unfocused colours are the ones that
        // show. Border and fill are the same, which makes the selection one even block.
        Colors->SetUnfocusedSelectionColor(SelectionColor);
        Colors->SetUnfocusedSelectionBorderColor(SelectionColor);
        Tree.SetColor(clWhite);
        Tree.SetSelected(Leaf, true);
    }
    // The tree's top-left Width x Height painted into Target as its window paints it.
    void Paint(TBitmap& Target, int32_t Width, int32_t Height) {
        Target.SetSize(Width, Height);
        Tree.PaintTree(Target.Canvas(), {0, 0, Width, Height}, {0, 0},
                       {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poGridLines});
    }
};

struct TProbe {
    int32_t X, Y;
    TColor Expected;
    const char* What;
};

void ExpectPixels(const TBitmap& Bitmap, const std::vector<TProbe>& Probes) {
    for (const TProbe& Probe : Probes) {
        SCOPED_TRACE(testing::Message() << Probe.What << " at " << Probe.X << "," << Probe.Y);
        EXPECT_EQ(PixelColor(Bitmap, Probe.X, Probe.Y), Probe.Expected);
    }
}

// ---- Events ------------------------------------------------------------------------------

// Every paint event of the tree, written to the tree's log.
void LogPaintEvents(TPaintTree& Tree) {
    // The handlers capture the tree's log itself through this reference, so they go on working
    // after this function returns. They stay on the tree until they are replaced.
    std::vector<std::string>& Log = Tree.Log;
    Tree.OnStateChange = [&Log](TBaseVirtualTree*, const TVirtualTreeStates& Enter, const TVirtualTreeStates& Leave) {
        if (Enter.Contains(tsPainting)) Log.push_back("enter painting");
        if (Leave.Contains(tsPainting)) Log.push_back("leave painting");
    };
    Tree.OnBeforePaint = [&Log](TBaseVirtualTree*, TCanvas*) { Log.push_back("before paint"); };
    Tree.OnBeforeItemPaint = [&Log](TBaseVirtualTree*, TCanvas*, PVirtualNode, const TRect&, bool&) {
        Log.push_back("before item paint");
    };
    Tree.OnBeforeItemErase = [&Log](TBaseVirtualTree*, TCanvas*, PVirtualNode, const TRect&, TColor&,
                                    TItemEraseAction&) { Log.push_back("before item erase"); };
    Tree.OnAfterItemErase = [&Log](TBaseVirtualTree*, TCanvas*, PVirtualNode, const TRect&) {
        Log.push_back("after item erase");
    };
    Tree.OnBeforeGetCheckState = [&Log](TBaseVirtualTree*, PVirtualNode) { Log.push_back("get check state"); };
    // Lookups of the state and normal image also serve the layout; the
    // selected and the overlay image are asked for by painting only.
    Tree.OnGetImageIndex = [&Log](TBaseVirtualTree*, PVirtualNode, TVTImageKind Kind, TColumnIndex, bool&,
                                  TImageIndex& Index) {
        if (Kind == ikSelected) Log.push_back("get selected image");
        if (Kind == ikOverlay) Log.push_back("get overlay image");
        if (Kind == ikSelected) Index = 0;
    };
    Tree.OnBeforeCellPaint = [&Log](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, TVTCellPaintMode,
                                    TRect, TRect&) { Log.push_back("before cell paint"); };
    Tree.OnBeforeDrawTreeLine = [&Log](TBaseVirtualTree*, PVirtualNode, int32_t Level, int32_t&) {
        Log.push_back("tree line " + std::to_string(Level));
    };
    Tree.OnAfterCellPaint = [&Log](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, const TRect&) {
        Log.push_back("after cell paint");
    };
    Tree.OnAfterItemPaint = [&Log](TBaseVirtualTree*, TCanvas*, PVirtualNode, const TRect&) {
        Log.push_back("after item paint");
    };
    Tree.OnPaintBackground = [&Log](TBaseVirtualTree*, TCanvas*, const TRect&, bool&) {
        Log.push_back("paint background");
    };
    Tree.OnAfterPaint = [&Log](TBaseVirtualTree*, TCanvas*) { Log.push_back("after paint"); };
}

TEST(VTreePaint, FiresThePaintEventsInTheirOrder) {
    TSizedWindowTree<TPaintTree> Windowed(200, 60);
    TPaintTree& Tree = Windowed.Tree;
    TCustomImageList& Images = *new TCustomImageList(&Windowed.Form);
    AddSolidImages(Images, clBlue);
    TCustomImageList& CheckImages = *new TCustomImageList(&Windowed.Form);
    AddSolidImages(CheckImages, CheckColor, 25);
    Tree.SetImages(&Images);
    Tree.SetCustomCheckImages(&CheckImages);
    Tree.SetCheckImageKind(ckCustom);
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toCheckSupport);
    PVirtualNode Node = Tree.AddChild(nullptr);
    // The check box, the selection and the image lists are there to make their lookups happen:
    // without them the log would lack those entries.
    Node->CheckType = ctCheckBox;
    Tree.SetSelected(Node, true);
    LogPaintEvents(Tree);
    Tree.Log.clear();

    TBitmap Target(200, 60);
    Tree.PaintTree(Target.Canvas(), {0, 0, 200, 60}, {0, 0}, {poDrawSelection});

    // One node leaves part of the 60-high target below it, and that rest brings the single "paint
    // background" after the row, before the paint ends.
    const std::vector<std::string> Expected{
        "enter painting",    "before paint",      "before item paint",  "before item erase", "after item erase",
        "get check state",   "get selected image", "before cell paint", "tree line 0",       "get overlay image",
        "content",           "after cell paint",  "after item paint",   "paint background",  "after paint",
        "leave painting"};
    EXPECT_EQ(Tree.Log, Expected);
}

TEST(VTreePaint, APaintWhilePaintingDoesNothing) {
    TSizedWindowTree<TPaintTree> Windowed(200, 60);
    TPaintTree& Tree = Windowed.Tree;
    Tree.AddChild(nullptr);
    int32_t Paints = 0;
    TBitmap Target(200, 60);
    // The handler paints the same tree again from inside the paint. The inner call has to return
    // before it fires OnBeforePaint, or the two would call each other without end.
    Tree.OnBeforePaint = [&](TBaseVirtualTree*, TCanvas*) {
        ++Paints;
        Tree.PaintTree(Target.Canvas(), {0, 0, 200, 60}, {0, 0}, {});
    };
    Tree.PaintTree(Target.Canvas(), {0, 0, 200, 60}, {0, 0}, {});
    EXPECT_EQ(Paints, 1);
    EXPECT_EQ(Tree.Log, std::vector<std::string>{"content"});
}

TEST(VTreePaint, CustomDrawOfARowLeavesTheWholeRowToTheHandler) {
    TSizedWindowTree<TPaintTree> Windowed(200, 60);
    TPaintTree& Tree = Windowed.Tree;
    Tree.SetDefaultNodeHeight(18);
    PVirtualNode First = Tree.AddChild(nullptr);
    Tree.AddChild(nullptr);
    LogPaintEvents(Tree);
    // Replaces the logging handler for this event, so it has to be set after LogPaintEvents and
    // writes the log entry itself.
    Tree.OnBeforeItemPaint = [&](TBaseVirtualTree*, TCanvas*, PVirtualNode Node, const TRect&, bool& CustomDraw) {
        Tree.Log.push_back("before item paint");
        CustomDraw = Node == First;
    };
    Tree.Log.clear();
    // Two rows of 18 fill the 36 exactly, so no background is painted below them.
    TBitmap Target(200, 36);
    Tree.PaintTree(Target.Canvas(), {0, 0, 200, 36}, {0, 0}, {});
    // First leaves a single entry, its "before item paint". From the erase to the after item event
    // the rest belongs to the second node alone.
    const std::vector<std::string> Expected{
        "enter painting",    "before paint",    "before item paint", "before item paint", "before item erase",
        "after item erase",  "before cell paint", "tree line 0",     "content",           "after cell paint",
        "after item paint",  "after paint",     "leave painting"};
    EXPECT_EQ(Tree.Log, Expected);
}

TEST(VTreePaint, AnErrorInAHandlerEndsThePaintAndPropagates) {
    TSizedWindowTree<TPaintTree> Windowed(200, 60);
    TPaintTree& Tree = Windowed.Tree;
    Tree.AddChild(nullptr);
    Tree.OnAfterCellPaint = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, const TRect&) {
        throw Exception(L"handler failed");
    };
    TBitmap Target(200, 60);
    EXPECT_THROW(Tree.PaintTree(Target.Canvas(), {0, 0, 200, 60}, {0, 0}, {}), Exception);
    // Were tsPainting left behind, the next paint would be taken for a nested one and do nothing,
    // as the test of nested paints shows; the repaint below proves that it is not.
    EXPECT_FALSE(Tree.TreeStates().Contains(tsPainting));
    Tree.OnAfterCellPaint = nullptr;
    Tree.Log.clear();
    Tree.PaintTree(Target.Canvas(), {0, 0, 200, 60}, {0, 0}, {});
    EXPECT_EQ(Tree.Log, std::vector<std::string>{"content"});
}

// ---- Pixels ------------------------------------------------------------------------------

// Where the known tree's rows and decorations lie at a resolution.
struct TKnownLayout {
    int32_t PixelsPerInch, RowHeight;
    int32_t ButtonLeft, ButtonTop, ButtonSize;  // Parent's button
    int32_t CheckLeft, CheckTop;                // Parent's check box (its images are not scaled)
    int32_t ParentContent, ChildContent, LeafContent;
};

// At 96 pixels per inch: margin 4, indent 18, images margin 2, a 9-pixel
// button; at 144 all of them half as large again (the button 13.5, rounded).
TEST(VTreePaint, RowsCellsAndDecorationsAt96And144Dpi) {
    // At 96 Parent's check box stands at 4 + 18 + 2 = 24 and, 16 wide with 2 more after it, puts
    // the content at 42. Child lies two indents in (4 + 36 = 40), Leaf one (22), both without a
    // check box. At 144 the margins are 6 and 3 and the indent 27: the check box is at 36, the
    // contents are at 36 + 16 + 3 = 55, 6 + 54 = 60 and 33.
    for (const TKnownLayout& L : {TKnownLayout{96, 18, 10, 4, 9, 24, 1, 42, 40, 22},
                                  TKnownLayout{144, 27, 14, 7, 14, 36, 6, 55, 60, 33}}) {
        SCOPED_TRACE(L.PixelsPerInch);
        TKnownPaintTree Known;
        Known.Tree.ScaleForPPI(L.PixelsPerInch);
        ASSERT_EQ(Known.Tree.NodeHeight(Known.Parent), L.RowHeight);
        TBitmap Bitmap;
        Known.Paint(Bitmap, 300, 180);
        // At 96 the middles are y 9 for Parent and 2 * 18 + 9 = 45 for Leaf. The grid line takes a
        // row's last pixel, H - 1.
        const int32_t H = L.RowHeight, Middle = H / 2, LeafMiddle = 2 * H + Middle;
        // Far edges are inclusive: a 9-pixel button from x 10 ends at 18, and its sign is probed
        // at 10 + 4 = 14.
        const int32_t ButtonRight = L.ButtonLeft + L.ButtonSize - 1, ButtonBottom = L.ButtonTop + L.ButtonSize - 1;
        const int32_t ButtonCentre = L.ButtonLeft + L.ButtonSize / 2;
        ExpectPixels(Bitmap, {
                                 {150, Middle, clWhite, "row fill"},
                                 {150, H - 1, GridColor, "grid line under Parent"},
                                 {150, 2 * H - 1, GridColor, "grid line under Child"},
                                 {150, 3 * H - 1, GridColor, "grid line under Leaf"},
                                 {150, 3 * H, clWhite, "below the last node"},
                                 {150, 179, clWhite, "bottom of the window"},
                                 {L.ButtonLeft, L.ButtonTop, LineColor, "button frame"},
                                 {ButtonRight, ButtonBottom, LineColor, "button frame"},
                                 {ButtonCentre, L.ButtonTop + L.ButtonSize / 2, clBlack, "button sign"},
                                 {L.ButtonLeft + 2, L.ButtonTop + 2, clWhite, "button inside"},
                                 {L.CheckLeft, L.CheckTop, CheckColor, "check box"},
                                 {L.CheckLeft + 15, L.CheckTop + 15, CheckColor, "check box"},
                                 {L.ParentContent, Middle, ContentColor, "Parent's content"},
                                 {L.ParentContent - 1, Middle, clWhite, "left of Parent's content"},
                                 {L.ChildContent, H + Middle, ContentColor, "Child's content"},
                                 {L.LeafContent, LeafMiddle, ContentColor, "Leaf's content"},
                                 {L.LeafContent + ContentMark, LeafMiddle, SelectionColor, "Leaf's selection"},
                                 {L.LeafContent + ContentWidth - 1, LeafMiddle, SelectionColor, "Leaf's selection"},
                                 {L.LeafContent + ContentWidth, LeafMiddle, clWhite, "right of Leaf's selection"},
                                 {L.LeafContent + ContentMark, 3 * H - 1, GridColor, "grid line under the selection"},
                             });
    }
}

// Leaf's line runs down from its row's top at x 13: solid, or every other pixel.
TEST(VTreePaint, TreeLinesTakeTheLineStyle) {
    // The value-initialised pattern is what the solid custom case hands out. It is declared
    // outside the loop because the tree only gets its address through Bits.
    const TBrushPattern Solid{};
    const struct {
        TVTLineStyle Style;
        bool CustomSolid;
        bool ExpectSolid;
    } Cases[] = {{lsDotted, false, false}, {lsSolid, false, true}, {lsCustomStyle, false, false},
                 {lsCustomStyle, true, true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "style " << Case.Style << " custom solid " << Case.CustomSolid);
        TKnownPaintTree Known;
        if (Case.CustomSolid)
            Known.Tree.OnGetLineStyle = [&Solid](TBaseVirtualTree*, void*& Bits) {
                Bits = const_cast<uint16_t*>(Solid.data());
            };
        // Starting from lsSolid makes the step to lsDotted a real change, even where dotted is the
        // style already. The handler, where there is one, is set before it, so the custom style
        // finds it.
        Known.Tree.SetLineStyle(lsSolid);
        Known.Tree.SetLineStyle(Case.Style);
        TBitmap Bitmap;
        Known.Paint(Bitmap, 200, 120);
        // Two neighbouring pixels of the line in Leaf's row (36 to 53). A dotted line colours one
        // of them, whichever its phase, a solid one both; a missing line colours neither and fails
        // the first check.
        const bool Upper = PixelColor(Bitmap, 13, 38) == LineColor;
        const bool Lower = PixelColor(Bitmap, 13, 39) == LineColor;
        EXPECT_TRUE(Upper || Lower);
        EXPECT_EQ(Upper && Lower, Case.ExpectSolid);
    }
}

// Bands draw each level's left edge in the grid colour where tree lines
// would run, close a level under its last node, and the grid line under a
// row starts at its check box. Rows are 18 high, levels 18 wide from x 4.
TEST(VTreePaint, BandsReplaceTreeLinesInTheGridColour) {
    // Rows begin at y 0, 18 and 36, so 17 and 35 are the last pixels of Parent's and Child's rows.
    // Level edges are at x 4 and 4 + 18 = 22; Child is the last of its level, which is why a line
    // closes that level at y 35. In bands the line under Parent starts at its check box, x 24: x
    // 10 is white, x 30 is not.
    const struct {
        TVTLineMode Mode;
        std::vector<TProbe> Probes;
    } Cases[] = {
        {lmNormal,
         {{13, 27, LineColor, "Child's tree line"},
          {4, 9, clWhite, "no band left of Parent"},
          {10, 17, GridColor, "grid line under Parent from the left"}}},
        {lmBands,
         {{13, 27, clWhite, "no tree line"},
          {4, 9, GridColor, "band of the expanded Parent"},
          {4, 27, GridColor, "Parent's band beside Child"},
          {22, 27, GridColor, "Child's own level"},
          {30, 35, GridColor, "Child's level closed under it"},
          {10, 17, clWhite, "grid line under Parent not left of its check box"},
          {30, 17, GridColor, "grid line under Parent"}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Mode == lmBands ? "bands" : "normal");
        TKnownPaintTree Known;
        // Solid, as in a dotted line the single pixel probed at 13, 27 could fall in a gap.
        Known.Tree.SetLineStyle(lsSolid);
        Known.Tree.SetLineMode(Case.Mode);
        TBitmap Bitmap;
        Known.Paint(Bitmap, 200, 120);
        ExpectPixels(Bitmap, Case.Probes);
    }
}

TEST(VTreePaint, SelectedOnlyPaintsSelectedRowsAndTheEditedCellShowsNoContent) {
    TKnownPaintTree Known;
    TBitmap Bitmap(200, 120);
    // Lime is a colour the tree does not use here, so it marks what the paint left untouched: the
    // rows that are not selected.
    Bitmap.Canvas()->Brush()->SetColor(clLime);
    Bitmap.Canvas()->FillRect({0, 0, 200, 120});
    Known.Tree.PaintTree(Bitmap.Canvas(), {0, 0, 200, 120}, {0, 0}, {poSelectedOnly, poDrawSelection});
    ExpectPixels(Bitmap, {{42, 8, clLime, "Parent's row"},
                          {40, 26, clLime, "Child's row"},
                          {22, 44, ContentColor, "Leaf's content"},
                          {50, 44, SelectionColor, "Leaf's selection"}});

    Known.Tree.SetFocusedNode(Known.Leaf);
    // The state is entered directly, without an editor; together with the focused node it marks
    // Leaf's cell as the edited one. Selection and content are left out there, while Parent's row
    // paints as usual.
    Known.Tree.DoStateChange({tsEditing});
    Known.Paint(Bitmap, 200, 120);
    ExpectPixels(Bitmap, {{22, 44, clWhite, "no content in the edited cell"},
                          {50, 44, clWhite, "no selection in the edited cell"},
                          {42, 8, ContentColor, "Parent's content"}});
}

TEST(VTreePaint, AnEmptyTreeShowsItsMessage) {
    TSizedWindowTree<TPaintTree> Windowed(200, 60);
    TPaintTree& Tree = Windowed.Tree;
    Tree.Colors()->SetTreeLineColor(LineColor);  // not the grey of the message
    // Counts pixels of exactly the message's colour. clGrayText names a system colour, so
    // ColorToRGB turns it into the value a pixel has. Smoothed edges of letters can have other
    // shades, so the checks ask for more than 0 and not for a number.
    auto MessagePixels = [&Tree] {
        TBitmap Bitmap(200, 60);
        Tree.PaintTree(Bitmap.Canvas(), {0, 0, 200, 60}, {0, 0}, {});
        int32_t Count = 0;
        for (int32_t Y = 0; Y < 60; ++Y)
            for (int32_t X = 0; X < 200; ++X) Count += PixelColor(Bitmap, X, Y) == ColorToRGB(clGrayText);
        return Count;
    };
    EXPECT_EQ(MessagePixels(), 0);
    Tree.SetEmptyListMessage(L"Nothing here");
    EXPECT_GT(MessagePixels(), 0);
    PVirtualNode Node = Tree.AddChild(nullptr);
    EXPECT_EQ(MessagePixels(), 0);
    // The node still exists; a tree with no visible node counts as empty too.
    Tree.SetVisible(Node, false);
    EXPECT_GT(MessagePixels(), 0);
}

// An 8 x 8 picture, red on the left half and blue on the right, behind a
// tree with one row: tiled from its offset (modulo its size), or once at its
// offset, and without its transparent colour.
TEST(VTreePaint, TheBackgroundPictureIsTiledOrStill) {
    // The picture repeats after 8 pixels, so x 12 shows column 12 mod 8 = 4, the first blue one.
    // An offset of 12 likewise counts as 4 and swaps the halves: x 0 is blue, x 4 red. The still
    // picture at 20, 30 covers x 20 to 27 and y 30 to 37, which makes x 19 and 28 the first pixels
    // outside it.
    const struct {
        const char* Name;
        TVTPaintOptions Options;
        int32_t OffsetX, OffsetY;
        bool Transparent;
        std::vector<TProbe> Probes;
    } Cases[] = {
        {"tiled", {toShowBackground}, 0, 0, false,
         {{0, 2, clRed, "row"}, {4, 2, clBlue, "row"}, {8, 2, clRed, "next tile"}, {12, 40, clBlue, "below"}}},
        {"tiled from beyond its width", {toShowBackground}, 12, 0, false,
         {{0, 2, clBlue, "row"}, {4, 2, clRed, "row"}, {0, 40, clBlue, "below"}}},
        {"still", {toShowBackground, toStaticBackground}, 20, 30, false,
         {{20, 30, clRed, "picture"}, {24, 37, clBlue, "picture"}, {19, 30, clWhite, "left of it"},
          {28, 30, clWhite, "right of it"}, {0, 2, clWhite, "row"}}},
        {"transparent", {toShowBackground}, 0, 0, true,
         {{0, 2, clRed, "row"}, {4, 2, clWhite, "transparent in the row"}, {4, 40, clWhite, "transparent below"}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSizedWindowTree<TPaintTree> Windowed(100, 60);
        TPaintTree& Tree = Windowed.Tree;
        Tree.SetColor(clWhite);
        Tree.SetDefaultNodeHeight(18);
        Tree.AddChild(nullptr);
        TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
        // Tree lines would run through the row where the picture is probed.
        Options->SetPaintOptions((Options->PaintOptions() - toShowTreeLines) | Case.Options);
        auto Halves = std::make_unique<TBitmap>(8, 8);
        Halves->Canvas()->Brush()->SetColor(clRed);
        Halves->Canvas()->FillRect({0, 0, 4, 8});
        Halves->Canvas()->Brush()->SetColor(clBlue);
        Halves->Canvas()->FillRect({4, 0, 8, 8});
        // Set in each case, and without effect until SetBackgroundImageTransparent turns it on. It
        // has to happen before the move below, after which Halves is empty.
        Halves->SetTransparentColor(clBlue);
        TPicture Picture;
        Picture.SetGraphic(std::move(Halves));
        Tree.SetBackground(&Picture);
        Tree.SetBackgroundImageTransparent(Case.Transparent);
        Tree.SetBackgroundOffsetX(Case.OffsetX);
        Tree.SetBackgroundOffsetY(Case.OffsetY);
        TBitmap Bitmap(100, 60);
        Tree.PaintTree(Bitmap.Canvas(), {0, 0, 100, 60}, {0, 0}, {poBackground});
        ExpectPixels(Bitmap, Case.Probes);
    }
}

// With full-row selection the selected first row is one block of the
// selection colour, its bottom line left to the grid line.
TEST(VTreePaint, FullRowSelectionFillsTheWholeFirstRow) {
    TKnownPaintTree Known;
    Known.Tree.SetSelected(Known.Parent, true);
    TCustomVirtualTreeOptions* Options = Known.Tree.TreeOptions();
    Options->SetSelectionOptions(Options->SelectionOptions() | toFullRowSelect);
    TBitmap Bitmap;
    Known.Paint(Bitmap, 200, 120);
    // x 2 lies left of the margin of 4, so the fill reaches the row's very edge and does not start
    // at the node. At 17 the grid line keeps the last pixel.
    ExpectPixels(Bitmap, {{2, 8, SelectionColor, "left end of Parent's row"},
                          {150, 8, SelectionColor, "right of Parent's content"},
                          {150, 17, GridColor, "grid line under Parent"},
                          {150, 26, clWhite, "Child's row"}});
}

// The drop mark on Child's row (18 to 36, 200 wide): a bar at the top or the
// bottom with hooks towards the row at both ends; none for a drop onto the
// node, without the option or when the paint does not ask for it.
TEST(VTreePaint, TheDropMarkShowsWhereADropWouldGo) {
    constexpr TColor DropColor = 0x408000;
    struct TCase {
        const char* Name;
        TDropMode Mode;
        bool ShowDropmark, DrawDropMark;
        std::vector<TProbe> Probes;
    };
    // Probes both places a bar could take, so a mark at the wrong end is found as well.
    const std::vector<TProbe> NoMark = {{150, 18, clWhite, "top of the row"}, {150, 34, clWhite, "bottom of the row"}};
    // Child's row ends with the grid line at y 35, so the lower bar takes 33 and 34 and the upper
    // one 18 and 19. The hooks are probed 3 pixels in from either side: x 3 and 199 - 3 = 196.
    const TCase Cases[] = {
        {"above",
         dmAbove,
         true,
         true,
         {{150, 18, DropColor, "bar"},
          {150, 19, DropColor, "bar"},
          {150, 20, clWhite, "under the bar"},
          {3, 22, DropColor, "left hook"},
          {196, 22, DropColor, "right hook"},
          {150, 34, clWhite, "bottom of the row"}}},
        {"below",
         dmBelow,
         true,
         true,
         {{150, 33, DropColor, "bar"},
          {150, 34, DropColor, "bar"},
          {150, 31, clWhite, "over the bar"},
          {3, 30, DropColor, "left hook"},
          {196, 30, DropColor, "right hook"},
          {150, 18, clWhite, "top of the row"}}},
        {"onto the node", dmOnNode, true, true, NoMark},
        {"without toShowDropmark", dmAbove, false, true, NoMark},
        {"without poDrawDropMark", dmBelow, true, false, NoMark},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TKnownPaintTree Known;
        Known.Tree.Colors()->SetDropMarkColor(DropColor);
        TCustomVirtualTreeOptions* Options = Known.Tree.TreeOptions();
        Options->SetPaintOptions(Case.ShowDropmark ? Options->PaintOptions() | toShowDropmark
                                                   : Options->PaintOptions() - toShowDropmark);
        Known.Tree.SetDropTarget(Known.Child, Case.Mode);
        TVTInternalPaintOptions PaintOptions{poDrawSelection, poGridLines};
        if (Case.DrawDropMark) PaintOptions.Include(poDrawDropMark);
        TBitmap Bitmap(200, 120);
        Known.Tree.PaintTree(Bitmap.Canvas(), {0, 0, 200, 120}, {0, 0}, PaintOptions);
        ExpectPixels(Bitmap, Case.Probes);
    }
}

// Straight into the target, at a place inside it, as through the row bitmap,
// dotted lines in the same phase.
TEST(VTreePaint, UnbufferedPaintingDrawsWhatBufferedPaintingDraws) {
    TKnownPaintTree Known;
    TBitmap Pictures[2];
    const TVTInternalPaintOptions Options{poColumnColor, poDrawFocusRect, poDrawSelection, poGridLines};
    // Both pictures get the same source, window pixels from y 9 to 128, at 7, 5: a window pixel x,
    // y lands on x + 7, y - 4. The top at 9 cuts Parent's row in two, and the odd places would
    // bring out a dotted line that starts in another phase.
    for (bool Unbuffered : {false, true}) {
        TBitmap& Target = Pictures[Unbuffered];
        Target.SetSize(220, 140);
        Target.Canvas()->Brush()->SetColor(clLime);
        // Lime around the target shows a paint that strays: x 0 to 6 and 207 on, y 0 to 4 and 125
        // on must keep it.
        Target.Canvas()->FillRect({0, 0, 220, 140});
        Known.Tree.PaintTree(Target.Canvas(), {0, 9, 200, 129}, {7, 5},
                             Unbuffered ? Options | poUnbuffered : Options);
    }
    int32_t Differences = 0;
    for (int32_t Y = 0; Y < 140; ++Y)
        for (int32_t X = 0; X < 220; ++X) Differences += PixelColor(Pictures[0], X, Y) != PixelColor(Pictures[1], X, Y);
    EXPECT_EQ(Differences, 0);
    // Two pictures that are wrong alike would have no differences, so the places themselves are
    // checked too. The grid line of window y 17 is at 5 + 17 - 9 = 13, and y 126 is below the last
    // painted line, 124.
    ExpectPixels(Pictures[1], {{6, 50, clLime, "left of the target"},
                               {7 + 150, 5 + 17 - 9, GridColor, "grid line under Parent"},
                               {7 + 42, 5, ContentColor, "Parent's content, its top cut off"},
                               {7 + 150, 100, clWhite, "below the nodes"},
                               {7 + 150, 126, clLime, "below the target"}});
}

// ---- Right to left ------------------------------------------------------------------------

// Marks the reading end of its content, as text starts there: the left end,
// or the right end where the alignment is mirrored.
class TMirrorTree : public TTestTree {
public:
    using TTestTree::TTestTree;

protected:
    int32_t NodeContentWidth(PVirtualNode, TColumnIndex, TCanvas*) override { return ContentWidth; }
    void DoPaintNode(TVTPaintInfo& PaintInfo) override {
        const TRect& R = PaintInfo.ContentRect;
        PaintInfo.Canvas->Brush()->SetColor(ContentColor);
        // The right side of a TRect is exclusive, so the mark covers the last 10 pixels up to
        // R.right - 1 and mirrors the left one exactly.
        if (PaintInfo.Alignment == taRightJustify)
            PaintInfo.Canvas->FillRect({R.right - ContentMark, R.top, R.right, R.bottom});
        else
            PaintInfo.Canvas->FillRect({R.left, R.top, R.left + ContentMark, R.bottom});
    }
};

// Lines, buttons, selection, grid lines and columns of a right-to-left tree
// lie where the left-to-right tree's lie, mirrored. (Tree lines mirror
// exactly with an odd indent: both directions put the line at the indent's
// half, rounded down.)
TEST(VTreePaint, ARightToLeftTreePaintsTheMirrorOfALeftToRightOne) {
    constexpr int32_t Width = 230, Height = 120;
    for (bool WithColumns : {false, true}) {
        SCOPED_TRACE(WithColumns ? "with columns" : "without columns");
        TBitmap Pictures[2];
        for (bool RightToLeft : {false, true}) {
            TSizedWindowTree<TMirrorTree> Sized(Width, Height);
            TMirrorTree& Tree = Sized.Tree;
            TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
            Options->SetPaintOptions((Options->PaintOptions() | toShowHorzGridLines) - toThemeAware);
            Options->SetAutoOptions(Options->AutoOptions() | toAutoBidiColumnOrdering);
            if (WithColumns) {
                TVirtualTreeColumns* Columns = Tree.Header()->Columns();
                // 120 + 70 = 190 of 230 pixels, which leaves a strip of 40 without a column; it
                // too has to change sides.
                for (int32_t ColumnWidth : {120, 70}) Columns->Add()->SetWidth(ColumnWidth);
                // With coParentColor kept, the column would follow the tree's colour and the
                // yellow would not show.
                Columns->Items(1)->SetOptions(Columns->Items(1)->Options() - coParentColor);
                Columns->Items(1)->SetColor(clYellow);
            }
            // The window made anew for the new mode fits the default height
            // to the font: the nodes come after it.
            if (RightToLeft) Tree.SetBiDiMode(bdRightToLeft);
            TParentChildLeaf Nodes(Tree);
            Tree.SetIndent(17);
            Tree.SetLineStyle(lsSolid);
            Tree.Colors()->SetGridLineColor(GridColor);
            Tree.Colors()->SetTreeLineColor(LineColor);
            Tree.Colors()->SetUnfocusedSelectionColor(SelectionColor);
            Tree.Colors()->SetUnfocusedSelectionBorderColor(SelectionColor);
            Tree.SetColor(clWhite);
            Tree.SetSelected(Nodes.Leaf, true);
            // A scroll bar would narrow the client area and move the axis of the mirror, which is
            // taken from Width.
            ASSERT_EQ(Tree.ClientWidth(), Width);
            PaintClient(Tree, Pictures[RightToLeft]);
        }
        int32_t Differences = 0;
        // Pixel X is held against 229 - X, so 0 meets 229. The counter is only touched where
        // colours differ, and its old value of 0 picks the first such place for the message.
        TPoint First{-1, -1};
        for (int32_t Y = 0; Y < Height; ++Y)
            for (int32_t X = 0; X < Width; ++X)
                if (PixelColor(Pictures[0], X, Y) != PixelColor(Pictures[1], Width - 1 - X, Y) && Differences++ == 0)
                    First = {X, Y};
        EXPECT_EQ(Differences, 0) << "the first at " << First.x << ", " << First.y << " left to right";
        // Not a blank picture: Parent's content starts after the margin (4)
        // and one indent.
        EXPECT_EQ(PixelColor(Pictures[0], 21, 3), ContentColor);
        EXPECT_EQ(PixelColor(Pictures[0], 20, 3), clWhite);
    }
}

TEST(VTreePaint, GridLinesWidenAbove200Dpi) {
    TPaintTree Tree(nullptr);
    EXPECT_EQ(Tree.GridLineThickness(), 1);
    // 192 is twice 96 and still gives 1; 200 itself already gives 2.
    Tree.ScaleForPPI(192);
    EXPECT_EQ(Tree.GridLineThickness(), 1);
    Tree.ScaleForPPI(200);
    EXPECT_EQ(Tree.GridLineThickness(), 2);
}

// Columns 60, 60 and 80 wide: a vertical grid line ends each cell and, with
// full grid lines, each strip below the nodes; column colours fill the cells.
// With a last column of 120 scrolled 40 to the left and painted as the window
// paints it, every cell and strip lies 40 left of its place.
TEST(VTreePaint, VerticalGridLinesAndColumnColours) {
    // A cell's line is its last pixel: 60 - 1 = 59 and 120 - 1 = 119. Scrolled by 40 they move to
    // 19 and 79, and column 2 starts at 80. y 8 lies in Parent's row, y 100 below the last node,
    // which ends at 53.
    const struct {
        const char* Name;
        int32_t LastWidth, Scroll;
        std::vector<TProbe> Probes;
    } Cases[] = {
        {"unscrolled",
         80,
         0,
         {
             {59, 8, GridColor, "line after column 0"},
             {119, 8, GridColor, "line after column 1"},
             {58, 8, clWhite, "column 0"},
             {150, 8, clYellow, "column 2's colour"},
             {59, 100, GridColor, "full line below the nodes"},
             {119, 100, GridColor, "full line below the nodes"},
             {150, 100, clYellow, "column 2's strip"},
             {30, 100, clWhite, "column 0's strip"},
         }},
        {"scrolled",
         120,
         40,
         {
             {19, 8, GridColor, "line after column 0"},
             {79, 8, GridColor, "line after column 1"},
             {78, 8, clWhite, "column 1"},
             {80, 8, clYellow, "column 2's colour"},
             {19, 100, GridColor, "full line below the nodes"},
             {79, 100, GridColor, "full line below the nodes"},
             {78, 100, clWhite, "column 1's strip"},
             {80, 100, clYellow, "column 2's strip"},
         }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TKnownPaintTree Known;
        TVirtualTreeColumns* Columns = Known.Tree.Header()->Columns();
        for (int32_t Width : {60, 60, Case.LastWidth}) Columns->Add()->SetWidth(Width);
        Columns->Items(2)->SetOptions(Columns->Items(2)->Options() - coParentColor);
        Columns->Items(2)->SetColor(clYellow);
        TCustomVirtualTreeOptions* Options = Known.Tree.TreeOptions();
        Options->SetPaintOptions(Options->PaintOptions() | toShowVertGridLines | toFullVertGridLines);
        // The widths of the scrolled case add up to 240 in a window of 200, so 40 is as far as it
        // scrolls. The scroll range is brought up to date before the offset is set, and the
        // assertion makes sure that the offset was not cut short.
        Known.Tree.UpdateScrollBars(true);
        Known.Tree.SetOffsetX(-Case.Scroll);
        ASSERT_EQ(Known.Tree.OffsetX(), -Case.Scroll);
        TBitmap Bitmap(200, 120);
        // The source rectangle counts from the left end of the columns, not of the window: 40 to
        // 240 when scrolled, drawn at 0.
        Known.Tree.PaintTree(Bitmap.Canvas(), {Case.Scroll, 0, Case.Scroll + 200, 120}, {0, 0},
                             {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poGridLines});
        ExpectPixels(Bitmap, Case.Probes);
    }
}

// The thread's keyboard state says the left mouse button is down.
struct TLeftButtonDown {
    // The state as found, put back by the destructor. Only a copy is changed, and of that one key:
    // 0x80, the high bit, means down. This is the calling thread's own table, so the mouse itself
    // does not matter.
    BYTE Keys[256];
    TLeftButtonDown() {
        GetKeyboardState(Keys);
        BYTE Down[256];
        std::copy(std::begin(Keys), std::end(Keys), Down);
        Down[VK_LBUTTON] = 0x80;
        SetKeyboardState(Down);
    }
    ~TLeftButtonDown() { SetKeyboardState(Keys); }
};

// ---- Line images and check images ----------------------------------------------------------

TEST(VTreePaint, LineImagesFollowTheNodesPlace) {
    TKnownPaintTree Known;
    TPaintTree& Tree = Known.Tree;
    // With Second behind it, Child is no longer the last of its level; Second shows the last one's
    // line.
    PVirtualNode Second = Tree.AddChild(Known.Parent);
    // One image per level, from the outermost in. Parent has Leaf after it but nothing before, so
    // its line goes down and right only; the same line passes through its children's first level
    // as ltTopDown. Leaf and Second are last and end with ltTopRight.
    const struct {
        PVirtualNode Node;
        TLineImage Expected;
    } Cases[] = {{Known.Parent, {ltBottomRight}},
                 {Known.Child, {ltTopDown, ltTopDownRight}},
                 {Second, {ltTopDown, ltTopRight}},
                 {Known.Leaf, {ltTopRight}}};
    for (const auto& Case : Cases) {
        TLineImage LineImage;
        // Leaf is selected and still yields 0: a node's own selection does not count, only that of
        // a node above it. Once Parent is selected, Child yields 1.
        EXPECT_EQ(Tree.DetermineLineImageAndSelectLevel(Case.Node, LineImage), 0);
        EXPECT_EQ(LineImage, Case.Expected);
    }
    Tree.SetSelected(Known.Parent, true);
    TLineImage LineImage;
    EXPECT_EQ(Tree.DetermineLineImageAndSelectLevel(Known.Child, LineImage), 1);
    // Without toShowRoot the outermost level has no image: Leaf's list is empty and Child keeps
    // only its own entry.
    Tree.TreeOptions()->SetPaintOptions(Tree.TreeOptions()->PaintOptions() - toShowRoot);
    EXPECT_EQ(Tree.DetermineLineImageAndSelectLevel(Known.Leaf, LineImage), 0);
    EXPECT_TRUE(LineImage.empty());
    Tree.DetermineLineImageAndSelectLevel(Known.Child, LineImage);
    EXPECT_EQ(LineImage, (TLineImage{ltTopDownRight}));
}

TEST(VTreePaint, CheckImageIndexByTypeStateAndLook) {
    TPaintTree Tree(nullptr);
    // The images lie in blocks of four, normal, hot, pressed, disabled: unchecked boxes from 9,
    // checked from 13, mixed from 17, buttons from 21, radio buttons from 1 and 5. A pressed
    // checked box is 13 + 2 = 15, a checked radio button that is not enabled 5 + 3 = 8. Mixed uses
    // its own block for the other types too: 19 for a radio button, 20 for a button. A button
    // ignores being checked, and ctNone has no image, -1.
    const struct {
        TCheckType Type;
        TCheckState State;
        bool Enabled;
        int32_t Expected;
    } Cases[] = {
        {ctCheckBox, csUncheckedNormal, true, 9},        {ctCheckBox, csUncheckedNormal, false, 12},
        {ctCheckBox, csCheckedPressed, true, 15},        {ctTriStateCheckBox, csMixedNormal, true, 17},
        {ctTriStateCheckBox, csCheckedNormal, true, 13}, {ctCheckBox, csCheckedDisabled, true, 16},
        {ctRadioButton, csUncheckedNormal, true, 1},     {ctRadioButton, csCheckedNormal, false, 8},
        {ctRadioButton, csMixedPressed, true, 19},       {ctButton, csCheckedNormal, true, 21},
        {ctButton, csUncheckedPressed, true, 23},        {ctButton, csMixedDisabled, true, 20},
        {ctNone, csCheckedNormal, true, -1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(Case.Type) << " state " << int(Case.State));
        EXPECT_EQ(Tree.CheckImageIndexFor(nullptr, Case.Type, Case.State, Case.Enabled), Case.Expected);
    }
    // A node answers for itself: hot shows the hot image, disabled the disabled one.
    PVirtualNode Node = Tree.AddChild(nullptr);
    Node->CheckType = ctCheckBox;
    // With a node the other arguments do not count: ctNone, csMixedNormal and false would
    // otherwise not give 9, the normal unchecked box.
    EXPECT_EQ(Tree.CheckImageIndexFor(Node, ctNone, csMixedNormal, false), 9);
    Tree.SetHotNode(Node);
    EXPECT_EQ(Tree.CheckImageIndexFor(Node, ctNone, csMixedNormal, false), 10);
    // Pressed only while the left button is down after a hit on the check box.
    Tree.SetLastHitPositions({hiOnItem, hiOnItemCheckbox});
    {
        // The button counts as down only inside these braces. A hit on the label shows hot (10) in
        // spite of it, and after the brace the check box hit alone is not enough either.
        TLeftButtonDown Down;
        EXPECT_EQ(Tree.CheckImageIndexFor(Node, ctNone, csMixedNormal, false), 11);
        Tree.SetLastHitPositions({hiOnItem, hiOnItemLabel});
        EXPECT_EQ(Tree.CheckImageIndexFor(Node, ctNone, csMixedNormal, false), 10);
    }
    Tree.SetLastHitPositions({hiOnItem, hiOnItemCheckbox});
    EXPECT_EQ(Tree.CheckImageIndexFor(Node, ctNone, csMixedNormal, false), 10);
    // Disabled wins over hot, and over the true passed in.
    Node->States.Include(vsDisabled);
    EXPECT_EQ(Tree.CheckImageIndexFor(Node, ctNone, csMixedNormal, true), 12);
}

// Style services that claim a theme and record the elements asked for.
class TRecordingStyle : public TCustomStyleServices {
public:
    bool Enabled() const override { return true; }
    bool IsSystemStyle() const override { return System; }
    // Answers true, as if it had drawn, and paints nothing; the part, state and rectangle asked
    // for are the result. Drawn is mutable because the drawing call is const.
    bool DrawElement(HWND, HDC, const wchar_t* ClassList, int Part, int State, const TRect& R) const override {
        Drawn.push_back({ClassList, Part, State, R});
        return true;
    }
    TSize GetElementSize(HWND, HDC, const wchar_t*, int, int) const override { return {13, 13}; }
    struct TElement {
        String ClassList;
        int Part, State;
        TRect R;
    };
    mutable std::vector<TElement> Drawn;
    bool System = true;
};

// Installs Style for the lifetime of the object.
struct TStyleInstalled {
    // The style is passed as a pointer, so it must live longer than this object. The tests declare
    // the style first, this object next and the tree last: the tree goes while the style is still
    // installed. The destructor sets no style at all, not the one before.
    explicit TStyleInstalled(TCustomStyleServices* Style) { TStyleManager::SetStyle(Style); }
    ~TStyleInstalled() { TStyleManager::SetStyle(nullptr); }
};

TEST(VTreePaint, ThemedCheckBoxesAskTheButtonThemeForTheirPart) {
    TRecordingStyle Style;
    TStyleInstalled Installed(&Style);
    TSizedWindowTree<TPaintTree> Windowed(200, 60);
    TPaintTree& Tree = Windowed.Tree;
    // This test is about the themed path; tsUseThemes shows that the recording style was taken for
    // a theme.
    ASSERT_TRUE(Tree.TreeStates().Contains(tsUseThemes));
    TBitmap Target(60, 30);
    // Index is the image index as in the check image test, so 14 is 13 + 1, checked and hot. From
    // 5, 6 the reported 13 by 13 ends at 18, 19. The push button's rectangle starts at x 4 and is
    // 15 by 14.
    const struct {
        int32_t Index, Part, State;
        TRect Expected;
    } Cases[] = {{9, BP_CHECKBOX, CBS_UNCHECKEDNORMAL, {5, 6, 18, 19}},
                 {14, BP_CHECKBOX, CBS_CHECKEDHOT, {5, 6, 18, 19}},
                 {19, BP_CHECKBOX, CBS_MIXEDPRESSED, {5, 6, 18, 19}},
                 {6, BP_RADIOBUTTON, RBS_CHECKEDHOT, {5, 6, 18, 19}},
                 // A push button is larger than a check box and one pixel further left.
                 {21, BP_PUSHBUTTON, PBS_NORMAL, {4, 6, 19, 20}}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Index);
        // The record keeps growing, so it is emptied for each case; the check for one entry relies
        // on it.
        Style.Drawn.clear();
        TVTImageInfo Info;
        Info.Index = Case.Index;
        Info.XPos = 5;
        Info.YPos = 6;
        Tree.DrawCheckBoxImage(Target.Canvas(), Info, false);
        ASSERT_EQ(Style.Drawn.size(), 1u);
        EXPECT_EQ(Style.Drawn[0].ClassList, L"BUTTON");
        EXPECT_EQ(Style.Drawn[0].Part, Case.Part);
        EXPECT_EQ(Style.Drawn[0].State, Case.State);
        EXPECT_TRUE(EqualRect(&Style.Drawn[0].R, &Case.Expected));
    }
}

// ---- Messages ---------------------------------------------------------------------------------

// The client edge in the look of an edit box's border, painted with the
// frame by the style in use: the system's when themes are on, another
// style's when the tree lets it paint the border.
TEST(VTreePaint, TheStylePaintsTheClientEdge) {
    struct TCase {
        const char* Name;
        bool SystemStyle, ThemeAware, StyledBorder, Enabled;
        int State;  // 0: the recorded style paints nothing
    };
    const TCase Cases[] = {
        {"themes in use", true, true, true, true, EPSN_NORMAL},
        {"themes in use, disabled", true, true, true, false, EPSN_DISABLED},
        {"the classic look", true, false, true, true, 0},
        {"another style with the border", false, true, true, true, EPSN_NORMAL},
        {"another style without the border", false, true, false, true, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TRecordingStyle Style;
        Style.System = Case.SystemStyle;
        TStyleInstalled Installed(&Style);
        TSizedWindowTree<TPaintTree> Windowed(200, 60);
        TPaintTree& Tree = Windowed.Tree;
        TCustomVirtualTreeOptions* Options = Tree.TreeOptions();
        if (!Case.ThemeAware) Options->SetPaintOptions(Options->PaintOptions() - toThemeAware);
        if (!Case.StyledBorder) Tree.SetStyleElements({seFont, seClient});
        Tree.SetEnabled(Case.Enabled);
        // Making the window and the changes above may have drawn the frame already.
        Style.Drawn.clear();
        // wParam 1 asks for the whole frame and not for a region. Sent and not posted, the message
        // is done when the call returns.
        SendMessageW(Tree.Handle(), WM_NCPAINT, 1, 0);
        std::vector<TRecordingStyle::TElement> Edges;
        for (const auto& Element : Style.Drawn)
            if (Element.ClassList == VSCLASS_EDIT) Edges.push_back(Element);
        if (!Case.State) {
            EXPECT_TRUE(Edges.empty());
            // With no edge there is nothing to compare, and Edges[0] would not exist.
            continue;
        }
        ASSERT_EQ(Edges.size(), 1u);
        EXPECT_EQ(Edges[0].Part, EP_EDITBORDER_NOSCROLL);
        EXPECT_EQ(Edges[0].State, Case.State);
        const TRect Window{0, 0, Tree.Width(), Tree.Height()};
        EXPECT_TRUE(EqualRect(&Edges[0].R, &Window));
    }
}

TEST(VTreePaint, TimersEndTheSearchAndRecreateTheWindowAfterAThemeChange) {
    TSizedWindowTree<TPaintTree> Windowed(200, 60);
    TPaintTree& Tree = Windowed.Tree;
    Tree.DoStateChange({tsIncrementalSearching});
    SendMessageW(Tree.Handle(), WM_TIMER, 7, 0);
    EXPECT_FALSE(Tree.TreeStates().Contains(tsIncrementalSearching));

    const HWND Before = Tree.Handle();
    // The window is not replaced while it handles the message: the handle is the same right after
    // it and changes only as later messages run.
    SendMessageW(Before, WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(Tree.Handle(), Before);
    // HandleAllocated comes first, so Handle is not called in the time between the old window and
    // the new one.
    EXPECT_TRUE(PumpUntil([&] { return Tree.HandleAllocated() && Tree.Handle() != Before; }));
}

// ---- Expand/collapse animation ------------------------------------------------------------

// Rows 0..39 of a 20-wide bitmap, each in its own shade of red.
TColor RowShade(int32_t Row) { return static_cast<TColor>(RGB(Row * 5 + 40, 0, 0)); }

TEST(VTreePaint, AnimationStepsScrollTheAreasAndFillWhatTheFirstStepUncovers) {
    TPaintTree Tree(nullptr);
    TBitmap Bitmap(20, 80);
    // Both areas, rows 0 to 39 and 40 to 79, hold the same 40 shades, so a shade gives the row
    // within its area.
    for (int32_t Row = 0; Row < 80; ++Row) {
        Bitmap.Canvas()->Brush()->SetColor(RowShade(Row % 40));
        Bitmap.Canvas()->FillRect({0, Row, 20, Row + 1});
    }
    constexpr TColor Fill = 0x00FF00;
    HBRUSH Brush = CreateSolidBrush(Fill);
    TPaintTree::TToggleAnimationData Data;
    Data.DC = Bitmap.Canvas()->Handle();
    Data.Brush = Brush;
    Data.R1 = {0, 0, 20, 40};
    Data.Mode1 = TPaintTree::tamScrollDown;
    Data.R2 = {0, 40, 20, 80};
    Data.Mode2 = TPaintTree::tamScrollUp;
    // The second area moves half as far as the first: 1.5 for a step of 3.
    Data.ScaleFactor = 0.5;
    EXPECT_TRUE(Tree.AnimationStep(0, 0, &Data));
    ExpectPixels(Bitmap, {{5, 10, RowShade(10), "nothing moves without a step"}});
    // Two steps of 3: the first area moves 6 down, the second half as far up,
    // 2 then 1 as the rounding carries over.
    EXPECT_TRUE(Tree.AnimationStep(0, 3, &Data));
    EXPECT_TRUE(Tree.AnimationStep(3, 3, &Data));
    DeleteObject(Brush);
    // After 6 down, row 20 shows row 14. The second area has moved 2 + 1 = 3 up, so row 60, its
    // row 20, shows row 23. Rows 0 to 5 and 77 to 79 are uncovered; rows 6 and 76 are filled as
    // well, one row beyond, as the filled strip is a row deeper than the step.
    ExpectPixels(Bitmap, {{5, 20, RowShade(14), "first area"},
                          {5, 3, Fill, "strip uncovered by the first step"},
                          {5, 6, Fill, "the first step's strip, moved down by the second"},
                          {5, 60, RowShade(23), "second area"},
                          {5, 76, Fill, "strip uncovered by the second area's first step"}});
}

// A collapse and an expansion show the rows where they end up, animated or
// not; only an animated toggle passes through the animation state.
TEST(VTreePaint, TogglingRepaintsTheRowsThatMove) {
    for (bool Animated : {false, true}) {
        SCOPED_TRACE(Animated ? "animated" : "not animated");
        int32_t Animations = 0;
        TKnownPaintTree Known;
        TPaintTree& Tree = Known.Tree;
        Tree.SetAnimationDuration(Animated ? 30 : 0);
        Tree.OnStateChange = [&](TBaseVirtualTree*, const TVirtualTreeStates& Enter, const TVirtualTreeStates&) {
            Animations += Enter.Contains(tsInAnimation);
        };
        ShowWindow(Known.Form.Handle(), SW_SHOWNOACTIVATE);
        TBitmap Screen;
        PaintScreen(Tree, Screen);
        const HWND Wnd = Tree.Handle();
        // Only what is still pending is painted, then the window's own pixels are copied. Rows
        // that were moved wrongly on screen would therefore stay visible, where a full repaint
        // would cover them up.
        auto ScreenNow = [&] {
            UpdateWindow(Wnd);
            HDC DC = GetDC(Wnd);
            BitBlt(Screen.Canvas()->Handle(), 0, 0, Screen.Width(), Screen.Height(), DC, 0, 0, SRCCOPY);
            ReleaseDC(Wnd, DC);
        };
        Tree.ToggleNode(Known.Parent);
        ScreenNow();
        // x 45 lies in Leaf's selection (32 to 61) and in Child's content mark (40 to 49), so the
        // same two points tell the rows apart: y 27 is in the second row, 45 in the third.
        ExpectPixels(Screen, {{45, 27, SelectionColor, "Leaf, second row after the collapse"},
                              {45, 45, clWhite, "nothing in the third row"}});
        Tree.ToggleNode(Known.Parent);
        ScreenNow();
        ExpectPixels(Screen, {{45, 27, ContentColor, "Child, second row again"},
                              {45, 45, SelectionColor, "Leaf, third row again"}});
        EXPECT_EQ(Animations, Animated ? 2 : 0);
    }
}

// ---- A real window ----------------------------------------------------------------------------

TEST(VTreePaint, AWindowPaintsItsRowsThroughWMPaint) {
    TKnownPaintTree Known;
    ShowWindow(Known.Form.Handle(), SW_SHOWNOACTIVATE);
    TBitmap Screen;
    PaintScreen(Known.Tree, Screen);
    ExpectPixels(Screen, {
                             {150, 8, clWhite, "row fill"},
                             {150, 17, GridColor, "grid line under Parent"},
                             {42, 8, ContentColor, "Parent's content"},
                             {24, 1, CheckColor, "check box"},
                             {50, 44, SelectionColor, "Leaf's selection"},
                             {150, 100, clWhite, "below the last node"},
                         });
}

// Copies of the window, whatever the last paint covered: the three rows'
// grid lines cross a column of the copy (Wine's default WM_PRINT puts the
// client area at the copy's origin, Windows at its place in the frame). A
// hidden window asked to check prints nothing.
TEST(VTreePaint, PrintingCopiesTheWholeClientArea) {
    struct TCase {
        const char* Name;
        UINT Msg;
        LPARAM Flags;
        bool Hidden;
        int32_t GridLines;
    };
    const TCase Cases[] = {
        {"WM_PRINT", WM_PRINT, PRF_CLIENT | PRF_NONCLIENT, false, 3},
        {"WM_PRINTCLIENT", WM_PRINTCLIENT, PRF_CLIENT, false, 3},
        {"WM_PRINT of a hidden window", WM_PRINT, PRF_CLIENT | PRF_CHECKVISIBLE, true, 0},
        {"WM_PRINTCLIENT of a hidden window", WM_PRINTCLIENT, PRF_CLIENT | PRF_CHECKVISIBLE, true, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TKnownPaintTree Known;
        ShowWindow(Known.Form.Handle(), SW_SHOWNOACTIVATE);
        const HWND Wnd = Known.Tree.Handle();
        UpdateWindow(Wnd);
        const RECT Corner{0, 0, 4, 4};
        // Only the 4 x 4 corner is painted last, so a copy limited to the last painted area would
        // miss the grid lines at x 150.
        InvalidateRect(Wnd, &Corner, FALSE);
        UpdateWindow(Wnd);
        if (Case.Hidden) Known.Tree.SetVisible(false);

        RECT Window;
        GetWindowRect(Wnd, &Window);
        // As large as the window with its frame, so the client area fits at either origin.
        TBitmap Copy(Window.right - Window.left, Window.bottom - Window.top);
        // Black, so that a copy into which nothing was printed has no grid line.
        Copy.Canvas()->Brush()->SetColor(clBlack);
        Copy.Canvas()->FillRect({0, 0, Copy.Width(), Copy.Height()});
        SendMessageW(Wnd, Case.Msg, reinterpret_cast<WPARAM>(Copy.Canvas()->Handle()), Case.Flags);
        int32_t GridLines = 0;
        // Counting down the whole column needs no exact y, which differs with the origin; each of
        // the three rows adds one pixel.
        for (int32_t Y = 0; Y < Copy.Height(); ++Y) GridLines += PixelColor(Copy, 150, Y) == GridColor;
        EXPECT_EQ(GridLines, Case.GridLines);
    }
}

// Inside the system's client edge: the bevels on the chosen edges (one line
// per cut, each cut BevelWidth deep), then the ring of BorderWidth in
// BorderColor. Both take their room from the client area, and the header
// lies inside them. Probes are in window pixels counted from inside the
// client edge.
TEST(VTreePaint, BevelsAndTheBorderRingFrameTheClientArea) {
    constexpr TColor RingColor = 0x2060A0;
    const auto System = [](int Index) { return static_cast<TColor>(GetSysColor(Index)); };
    struct TCase {
        const char* Name;
        TBevelKind Kind;
        TBevelCut Inner, Outer;
        TBevelEdges Edges;
        int32_t BevelWidth, BorderWidth;
        TRect Room;  // taken from the client area on each side
        std::vector<TProbe> Probes;
    };
    const TBevelEdges AllEdges{beLeft, beTop, beRight, beBottom};
    // With bkNone the cuts are ignored and only the ring's 3 take room. bvNone adds no cut, and an
    // edge not named gets none: left and top lose 1, right and bottom 0. Two cuts of 2 and a ring
    // of 2 make 6; the two lines are at 0 and 1, the ring at 4 and 5.
    const TCase Cases[] = {
        {"a ring without bevels",
         bkNone,
         bvRaised,
         bvLowered,
         AllEdges,
         1,
         3,
         {3, 3, 3, 3},
         {{0, 0, RingColor, "ring corner"},
          {2, 60, RingColor, "ring, left"},
          {60, 2, RingColor, "ring, top"},
          {3, 60, clWhite, "client area"}}},
        {"a lowered outer cut on the left and top only",
         bkTile,
         bvNone,
         bvLowered,
         {beLeft, beTop},
         1,
         0,
         {1, 1, 0, 0},
         {{0, 60, System(COLOR_BTNSHADOW), "bevel, left"},
          {60, 0, System(COLOR_BTNSHADOW), "bevel, top"},
          {1, 60, clWhite, "client area"}}},
        {"two cuts two wide, then the ring",
         bkTile,
         bvRaised,
         bvLowered,
         AllEdges,
         2,
         2,
         {6, 6, 6, 6},
         {{0, 60, System(COLOR_BTNSHADOW), "outer cut"},
          {1, 60, System(COLOR_BTNHIGHLIGHT), "inner cut"},
          {4, 60, RingColor, "ring"},
          {5, 60, RingColor, "ring"},
          {6, 60, clWhite, "client area"}}},
    };
    const int32_t Edge = GetSystemMetrics(SM_CXEDGE);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TKnownPaintTree Known;
        TPaintTree& Tree = Known.Tree;
        ShowWindow(Known.Form.Handle(), SW_SHOWNOACTIVATE);
        Tree.Colors()->SetBorderColor(RingColor);
        Tree.SetBevelKind(Case.Kind);
        Tree.SetBevelInner(Case.Inner);
        Tree.SetBevelOuter(Case.Outer);
        Tree.SetBevelEdges(Case.Edges);
        Tree.SetBevelWidth(Case.BevelWidth);
        Tree.SetBorderWidth(Case.BorderWidth);
        EXPECT_EQ(Tree.ClientWidth(), 200 - Case.Room.left - Case.Room.right);
        EXPECT_EQ(Tree.ClientHeight(), 120 - Case.Room.top - Case.Room.bottom);

        const HWND Wnd = Tree.Handle();
        // The frame is repainted at once, so the copy below does not see what stood there before.
        RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        // Leaving out the client edge on both sides, with the copy starting at Edge, puts probe 0,
        // 0 on the first pixel inside it. GetWindowDC counts from the window's corner, frame
        // included, where GetDC would begin at the client area.
        TBitmap Frame(Tree.Width() - 2 * Edge, Tree.Height() - 2 * Edge);
        HDC DC = GetWindowDC(Wnd);
        BitBlt(Frame.Canvas()->Handle(), 0, 0, Frame.Width(), Frame.Height(), DC, Edge, Edge, SRCCOPY);
        ReleaseDC(Wnd, DC);
        ExpectPixels(Frame, Case.Probes);

        TVTHeader* Header = Tree.Header();
        Header->SetOptions(Header->Options() | hoVisible);
        Tree.UpdateHeaderRect();
        // The header lies above the client area, at negative y. These cases each have room on the
        // left, so x -1 falls on bevel or ring and not in the header.
        EXPECT_TRUE(Header->InHeader(TPoint{0, -1}));
        EXPECT_EQ(Header->InHeader(TPoint{-1, -1}), Case.Room.left == 0);
    }
}

}  // namespace
