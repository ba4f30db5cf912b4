// Hit testing: which node and which part of its cell lie under a point, read
// left to right and right to left; and where a node's cell and its text lie.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "frame/ImgList.h"
#include "tests/vtree/TestTree.h"

namespace {

constexpr int32_t StateImageWidth = 16;
constexpr int32_t NormalImageWidth = 20;
constexpr int32_t CheckImageWidth = 16;

// A tree whose every node shows a state image, a normal image and text of
// fixed widths.
class TMeasuredTree : public TTestTree {
public:
    using TTestTree::TTestTree;
    using TBaseVirtualTree::HitPositionsLeftToRight;

protected:
    int32_t NodeContentWidth(PVirtualNode, TColumnIndex, TCanvas*) override { return TextWidth; }
    TSize NodeImageSize(PVirtualNode, TVTImageKind Kind, TColumnIndex, bool) override {
        return {Kind == ikState ? StateImageWidth : NormalImageWidth, 16};
    }
};

// A tree 300 x 120 with the root nodes Parent (expanded, with a check box;
// its child Child) and Leaf, each 18 pixels high.
struct TKnownTree : TSizedWindowTree<TMeasuredTree>, TParentChildLeaf {
    TCustomImageList& CheckImages = *new TCustomImageList(&Form);
    TKnownTree() : TSizedWindowTree(300, 120), TParentChildLeaf(Tree) {
        CheckImages.SetWidth(CheckImageWidth);
        Tree.SetCustomCheckImages(&CheckImages);
        Tree.SetCheckImageKind(ckCustom);
        Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toCheckSupport);
    }
    THitInfo HitAt(int32_t X, int32_t Y) {
        THitInfo HitInfo;
        Tree.GetHitTestInfoAt(X, Y, true, HitInfo, {ssShift});
        return HitInfo;
    }
};

struct THitCase {
    TAlignment Alignment;
    int32_t X, Y;
    THitPositions Expected;
};

void ExpectHits(TKnownTree& Known, TAlignment TreeOrColumnAlignment(TKnownTree&, TAlignment),
                std::initializer_list<THitCase> Cases) {
    for (const THitCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << Case.Alignment << " at " << Case.X << "," << Case.Y);
        TreeOrColumnAlignment(Known, Case.Alignment);
        EXPECT_EQ(Known.HitAt(Case.X, Case.Y).HitPositions, Case.Expected);
    }
}

TAlignment AlignTree(TKnownTree& Known, TAlignment Alignment) {
    Known.Tree.SetAlignment(Alignment);
    return Alignment;
}

TAlignment AlignColumn(TKnownTree& Known, TAlignment Alignment) {
    Known.Tree.Header()->Columns()->Items(0)->SetAlignment(Alignment);
    return Alignment;
}

TEST(VTreeHitTest, FindsTheNodeByItsRows) {
    TKnownTree Known;
    const struct {
        int32_t Y;
        PVirtualNode Node;
        int32_t Top;
    } Cases[] = {{-5, Known.Parent, 0}, {0, Known.Parent, 0},  {17, Known.Parent, 0},
                 {18, Known.Child, 18}, {53, Known.Leaf, 36}, {54, nullptr, 54}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Y);
        int32_t Top = -1;
        EXPECT_EQ(Known.Tree.GetNodeAt(0, Case.Y, true, Top), Case.Node);
        if (Case.Node) {
            EXPECT_EQ(Top, Case.Top);
        }
        EXPECT_EQ(Known.Tree.GetNodeAt(7, Case.Y), Case.Node);
    }
}

TEST(VTreeHitTest, PointsOutsideTheTreeAreNamedAndHitNoNode) {
    TKnownTree Known;
    const struct {
        int32_t X, Y;
        THitPositions Expected;
    } Cases[] = {{-1, 5, {hiToLeft}},           {301, 5, {hiToRight}},         {10, -1, {hiAbove}},
                 {10, 121, {hiBelow}},           {-1, -1, {hiToLeft, hiAbove}}, {10, 60, {hiNowhere}},
                 {300, 120, {hiNowhere}}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.X << "," << Case.Y);
        const THitInfo HitInfo = Known.HitAt(Case.X, Case.Y);
        EXPECT_EQ(HitInfo.HitPositions, Case.Expected);
        EXPECT_EQ(HitInfo.HitNode, nullptr);
        EXPECT_EQ(HitInfo.HitColumn, NoColumn);
        EXPECT_EQ(HitInfo.HitPoint.x, Case.X);
        EXPECT_EQ(HitInfo.HitPoint.y, Case.Y);
        EXPECT_EQ(HitInfo.ShiftState, TShiftState{ssShift});
    }
}

// Parent's cell from the left: margin 4, one indent of 18 (button from 6,
// exact right of 10, where the 9-pixel button bitmap starts), check box 24..41, state image 42..57, image 58..77,
// label from 78 with its text 40 wide.
TEST(VTreeHitTest, ClassifiesTheCellLeftToRight) {
    TKnownTree Known;
    EXPECT_EQ(Known.HitAt(100, 5).HitNode, Known.Parent);
    EXPECT_EQ(Known.HitAt(100, 20).HitNode, Known.Child);
    ExpectHits(Known, AlignTree,
               {
                   {taLeftJustify, 2, 5, {hiOnItem, hiOnItemIndent}},
                   {taLeftJustify, 6, 5, {hiOnItem, hiOnItemButton}},
                   {taLeftJustify, 10, 5, {hiOnItem, hiOnItemButton}},
                   {taLeftJustify, 11, 5, {hiOnItem, hiOnItemButton, hiOnItemButtonExact}},
                   {taLeftJustify, 23, 5, {hiOnItem, hiOnItemButton, hiOnItemButtonExact}},
                   {taLeftJustify, 24, 5, {hiOnItem, hiOnItemCheckbox}},
                   {taLeftJustify, 41, 5, {hiOnItem, hiOnItemCheckbox}},
                   {taLeftJustify, 42, 5, {hiOnItem, hiOnStateIcon}},
                   {taLeftJustify, 58, 5, {hiOnItem, hiOnNormalIcon}},
                   {taLeftJustify, 77, 5, {hiOnItem, hiOnNormalIcon}},
                   {taLeftJustify, 78, 5, {hiOnItem, hiOnItemLabel}},
                   {taLeftJustify, 117, 5, {hiOnItem, hiOnItemLabel}},
                   {taLeftJustify, 118, 5, {hiOnItem, hiOnItemRight}},
                   {taRightJustify, 259, 5, {hiOnItem, hiOnItemLeft}},
                   {taRightJustify, 260, 5, {hiOnItem, hiOnItemLabel}},
                   {taCenter, 168, 5, {hiOnItem, hiOnItemLeft}},
                   {taCenter, 169, 5, {hiOnItem, hiOnItemLabel}},
                   {taCenter, 209, 5, {hiOnItem, hiOnItemRight}},
                   // Child is one level deeper and has no check box: its state image starts at 40.
                   {taLeftJustify, 39, 23, {hiOnItem, hiOnItemIndent}},
                   {taLeftJustify, 40, 23, {hiOnItem, hiOnStateIcon}},
                   // Leaf has neither children nor a check box: no button, no check area.
                   {taLeftJustify, 15, 40, {hiOnItem, hiOnItemIndent}},
                   {taLeftJustify, 22, 40, {hiOnItem, hiOnStateIcon}},
               });
    Known.Tree.TreeOptions()->SetMiscOptions(Known.Tree.TreeOptions()->MiscOptions() | toNodeHeightResize);
    ExpectHits(Known, AlignTree,
               {
                   {taLeftJustify, 100, 1, {hiOnItem, hiUpperSplitter, hiOnItemLabel}},
                   {taLeftJustify, 100, 14, {hiOnItem, hiOnItemLabel}},
                   {taLeftJustify, 100, 15, {hiOnItem, hiLowerSplitter, hiOnItemLabel}},
               });
}

TEST(VTreeHitTest, TextWiderThanTheCellIsLabelRightOfTheImages) {
    TKnownTree Known;
    Known.Tree.Header()->Columns()->Add()->SetWidth(110);
    Known.Tree.Header()->Columns()->Add()->SetWidth(100);
    ExpectHits(Known, AlignColumn,
               {{taCenter, 78, 5, {hiOnItem, hiOnItemLabel}}, {taRightJustify, 109, 5, {hiOnItem, hiOnItemLabel}}});
    // A point in another column than the main one is only on the item in report mode.
    EXPECT_EQ(Known.HitAt(135, 5).HitColumn, 1);
    EXPECT_EQ(Known.HitAt(135, 5).HitPositions, (THitPositions{hiOnItem, hiOnNormalIcon}));
    Known.Tree.TreeOptions()->SetMiscOptions(Known.Tree.TreeOptions()->MiscOptions() | toReportMode);
    EXPECT_EQ(Known.HitAt(135, 5).HitPositions, THitPositions{hiOnItem});
}

// The same cell read from the right, of a 300 wide right-to-left column or
// of a right-to-left tree without columns: indent 282..299, margin, check
// box 261..277, state image 245..260, image 225..244, the text left of 225.
void ExpectRightToLeftHits(TKnownTree& Known, TAlignment Align(TKnownTree&, TAlignment)) {
    ExpectHits(Known, Align,
               {
                   {taLeftJustify, 282, 5, {hiOnItem, hiOnItemButton, hiOnItemButtonExact}},
                   {taLeftJustify, 291, 5, {hiOnItem, hiOnItemButton, hiOnItemButtonExact}},
                   {taLeftJustify, 292, 5, {hiOnItem, hiOnItemButton}},
                   {taLeftJustify, 290, 40, {hiOnItem, hiOnItemIndent}},
                   {taLeftJustify, 281, 5, {hiOnItem, hiOnItemCheckbox}},
                   {taLeftJustify, 261, 5, {hiOnItem, hiOnItemCheckbox}},
                   {taLeftJustify, 260, 5, {hiOnItem, hiOnStateIcon}},
                   {taLeftJustify, 245, 5, {hiOnItem, hiOnStateIcon}},
                   {taLeftJustify, 244, 5, {hiOnItem, hiOnNormalIcon}},
                   {taLeftJustify, 225, 5, {hiOnItem, hiOnNormalIcon}},
                   {taLeftJustify, 224, 5, {hiOnItem, hiOnItemLabel}},
                   {taLeftJustify, 184, 5, {hiOnItem, hiOnItemLabel}},
                   {taLeftJustify, 183, 5, {hiOnItem, hiOnItemLeft}},
                   {taCenter, 91, 5, {hiOnItem, hiOnItemLeft}},
                   {taCenter, 92, 5, {hiOnItem, hiOnItemLabel}},
                   {taCenter, 132, 5, {hiOnItem, hiOnItemRight}},
                   {taRightJustify, 40, 5, {hiOnItem, hiOnItemLabel}},
                   {taRightJustify, 41, 5, {hiOnItem, hiOnItemRight}},
                   // Leaf has no check box: its check area belongs to the state image.
                   {taLeftJustify, 270, 40, {hiOnItem, hiOnStateIcon}},
               });
}

TEST(VTreeHitTest, ClassifiesTheCellRightToLeft) {
    const struct {
        const char* Name;
        void (*ReadRightToLeft)(TKnownTree&);
        TAlignment (*Align)(TKnownTree&, TAlignment);
        TColumnIndex Column;
    } Readers[] = {
        {"column",
         [](TKnownTree& Known) {
             Known.Tree.Header()->Columns()->Add()->SetWidth(300);
             Known.Tree.Header()->Columns()->Items(0)->SetBiDiMode(bdRightToLeft);
         },
         AlignColumn, 0},
        {"tree", [](TKnownTree& Known) { Known.Tree.SetBiDiMode(bdRightToLeft); }, AlignTree, NoColumn},
    };
    for (const auto& Reader : Readers) {
        SCOPED_TRACE(Reader.Name);
        TKnownTree Known;
        Reader.ReadRightToLeft(Known);
        EXPECT_EQ(Known.HitAt(100, 5).HitColumn, Reader.Column);
        ExpectRightToLeftHits(Known, Reader.Align);
    }
}

// Right-to-left alignment puts columns narrower than the header at its
// right end: a column 100 wide and one 50 wide take 150..299, in the order
// added, or right to left with automatic ordering. Columns that follow the
// tree's direction read right to left.
TEST(VTreeHitTest, RightToLeftColumnsNarrowerThanTheHeaderKeepToTheRight) {
    const struct {
        const char* Name;
        bool AutomaticOrder;
        std::initializer_list<std::pair<int32_t, TColumnIndex>> ColumnsAt;
        int32_t SecondLeft;
    } Cases[] = {
        {"order added", false, {{149, InvalidColumn}, {150, 0}, {249, 0}, {250, 1}, {299, 1}}, 250},
        {"automatic order", true, {{149, InvalidColumn}, {150, 1}, {199, 1}, {200, 0}, {299, 0}}, 150},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TKnownTree Known;
        TVirtualTreeColumns& Columns = *Known.Tree.Header()->Columns();
        Columns.Add()->SetWidth(100);
        Columns.Add()->SetWidth(50);
        Columns.Items(1)->SetOptions(Columns.Items(1)->Options() - TVTColumnOptions{coParentBidiMode});
        if (Case.AutomaticOrder)
            Known.Tree.TreeOptions()->SetAutoOptions(Known.Tree.TreeOptions()->AutoOptions() |
                                                     toAutoBidiColumnOrdering);
        Known.Tree.SetBiDiMode(bdRightToLeft);
        EXPECT_EQ(Columns.Items(0)->BiDiMode(), bdRightToLeft);
        EXPECT_EQ(Columns.Items(1)->BiDiMode(), bdLeftToRight);
        for (const auto& [X, Column] : Case.ColumnsAt) EXPECT_EQ(Known.HitAt(X, 5).HitColumn, Column) << "at " << X;
        const TRect Second = Known.Tree.GetDisplayRect(Known.Parent, 1, false);
        EXPECT_EQ(Second.left, Case.SecondLeft);
        EXPECT_EQ(Second.right, Case.SecondLeft + 49);
    }
}

// Left, top, right, bottom, for readable failures.

TEST(VTreeDisplayRect, EachRowMapsBackToItsNode) {
    TKnownTree Known;
    for (PVirtualNode Node : {Known.Parent, Known.Child, Known.Leaf}) {
        SCOPED_TRACE(Node == Known.Parent ? "Parent" : Node == Known.Child ? "Child" : "Leaf");
        const TRect R = Known.Tree.GetDisplayRect(Node, NoColumn, false);
        EXPECT_EQ(R.left, 0);
        EXPECT_EQ(R.right, 300);
        EXPECT_EQ(R.bottom - R.top, 18);
        EXPECT_EQ(Known.Tree.GetNodeAt(0, R.top), Node);
        EXPECT_EQ(Known.Tree.GetNodeAt(0, R.bottom - 1), Node);
    }
    // A node out of sight has no cell, and the rows below it move up.
    Known.Tree.SetExpanded(Known.Parent, false);
    EXPECT_EQ(Edges(Known.Tree.GetDisplayRect(Known.Child, NoColumn, false)), (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Known.Tree.GetDisplayRect(Known.Leaf, NoColumn, false).top, 18);
}

// The text of a cell 300 wide: Parent's label starts at 78, Child's (one level
// deeper, no check box) at 76, Leaf's at 58; each text is 40 wide.
TEST(VTreeDisplayRect, TextLiesRightOfTheIndentAndImages) {
    const struct {
        TVTPaintOptions Added, Removed;
        TAlignment Alignment;
        PVirtualNode TKnownTree::*Node;
        bool Unclipped;
        int32_t Left, Right;
    } Cases[] = {
        {{}, {}, taLeftJustify, &TKnownTree::Parent, false, 78, 118},
        {{}, {}, taLeftJustify, &TKnownTree::Parent, true, 78, 117},
        {{}, {}, taRightJustify, &TKnownTree::Parent, false, 260, 300},
        {{}, {}, taCenter, &TKnownTree::Parent, false, 169, 209},
        {{}, {}, taLeftJustify, &TKnownTree::Child, false, 76, 116},
        {{}, {}, taLeftJustify, &TKnownTree::Leaf, false, 58, 98},
        {{}, {toShowRoot}, taLeftJustify, &TKnownTree::Parent, false, 60, 100},
        {{}, {toShowRoot}, taLeftJustify, &TKnownTree::Child, false, 58, 98},
        {{toFixedIndent}, {}, taLeftJustify, &TKnownTree::Child, false, 58, 98},
        {{toFixedIndent}, {}, taLeftJustify, &TKnownTree::Parent, false, 78, 118},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "case " << &Case - Cases);
        TKnownTree Known;
        TCustomVirtualTreeOptions& Options = *Known.Tree.TreeOptions();
        Options.SetPaintOptions((Options.PaintOptions() | Case.Added) - Case.Removed);
        Known.Tree.SetAlignment(Case.Alignment);
        const TRect Cell = Known.Tree.GetDisplayRect(Known.*Case.Node, NoColumn, false);
        const TRect Text = Known.Tree.GetDisplayRect(Known.*Case.Node, NoColumn, true, Case.Unclipped);
        EXPECT_EQ(Edges(Text), (std::array<int32_t, 4>{Case.Left, Cell.top, Case.Right, Cell.bottom}));
    }
}

// Columns 0..109 (the main one) and 110..209: the cell ends a pixel inside
// its column; outside the main column the label starts at 40.
TEST(VTreeDisplayRect, ColumnsBoundTheCellAndItsText) {
    const struct {
        TColumnIndex Column;
        TAlignment Alignment;
        TBiDiMode BiDiMode;
        bool TextOnly, Unclipped;
        int32_t Left, Right;
    } Cases[] = {
        {0, taLeftJustify, bdLeftToRight, false, false, 0, 109},
        {1, taLeftJustify, bdLeftToRight, false, false, 110, 209},
        // Wider than what is left of the cell: clipped keeps the cell, unclipped runs on from the left.
        {0, taLeftJustify, bdLeftToRight, true, false, 78, 109},
        {0, taRightJustify, bdLeftToRight, true, true, 78, 117},
        {1, taLeftJustify, bdLeftToRight, true, false, 150, 190},
        {1, taRightJustify, bdLeftToRight, true, false, 169, 209},
        // Right to left the label is measured from the right edge and the alignment mirrored.
        {1, taLeftJustify, bdRightToLeft, true, false, 129, 169},
        {1, taRightJustify, bdRightToLeft, true, false, 110, 150},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "column " << Case.Column << " alignment " << Case.Alignment << " bidi "
                                        << Case.BiDiMode << " text " << Case.TextOnly << " unclipped "
                                        << Case.Unclipped);
        TKnownTree Known;
        TVirtualTreeColumns& Columns = *Known.Tree.Header()->Columns();
        Columns.Add()->SetWidth(110);
        Columns.Add()->SetWidth(100);
        Columns.Items(Case.Column)->SetAlignment(Case.Alignment);
        Columns.Items(Case.Column)->SetBiDiMode(Case.BiDiMode);
        const TRect R = Known.Tree.GetDisplayRect(Known.Parent, Case.Column, Case.TextOnly, Case.Unclipped);
        EXPECT_EQ(Edges(R), (std::array<int32_t, 4>{Case.Left, 0, Case.Right, 18}));
    }
}

TEST(VTreeDisplayRect, TheCellContentMarginNarrowsTheText) {
    TKnownTree Known;
    std::vector<TVTCellPaintMode> Modes;
    Known.Tree.OnBeforeCellPaint = [&Modes](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                            TVTCellPaintMode Mode, TRect, TRect& ContentRect) {
        Modes.push_back(Mode);
        InflateRect(&ContentRect, -5, 0);
    };
    EXPECT_EQ(Known.Tree.GetDisplayRect(Known.Parent, NoColumn, true).left, 78);
    EXPECT_TRUE(Modes.empty());
    EXPECT_EQ(Edges(Known.Tree.GetDisplayRect(Known.Parent, NoColumn, true, false, true)),
              (std::array<int32_t, 4>{83, 0, 123, 18}));
    EXPECT_EQ(Modes, std::vector<TVTCellPaintMode>{cpmGetContentMargin});
}

// Unclipped, a text row the margin made lower than a line of text grows back
// evenly at top and bottom; clipped, it stays.
TEST(VTreeDisplayRect, UnclippedTextIsAtLeastALineHigh) {
    TKnownTree Known;
    Known.Tree.OnBeforeCellPaint = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex, TVTCellPaintMode, TRect,
                                      TRect& ContentRect) { InflateRect(&ContentRect, 0, -7); };
    EXPECT_EQ(Known.Tree.GetDisplayRect(Known.Parent, NoColumn, true, false, true).top, 7);
    const TRect Unclipped = Known.Tree.GetDisplayRect(Known.Parent, NoColumn, true, true, true);
    EXPECT_LT(Unclipped.top, 7);
    EXPECT_NEAR(Unclipped.top + Unclipped.bottom, 18, 1);
}

}  // namespace
