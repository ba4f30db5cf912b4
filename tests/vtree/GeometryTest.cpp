// Hit testing: which node and which part of its cell lie under a point, read
// left to right and right to left.
#include <gtest/gtest.h>

#include "frame/ImgList.h"
#include "tests/vtree/TestTree.h"

namespace {

constexpr int32_t TextWidth = 40;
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
struct TKnownTree : TSizedWindowTree<TMeasuredTree> {
    TCustomImageList& CheckImages = *new TCustomImageList(&Form);
    PVirtualNode Parent, Child, Leaf;
    TKnownTree() : TSizedWindowTree(300, 120) {
        CheckImages.SetWidth(CheckImageWidth);
        Tree.SetCustomCheckImages(&CheckImages);
        Tree.SetCheckImageKind(ckCustom);
        Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | toCheckSupport);
        Tree.SetDefaultNodeHeight(18);
        Parent = Tree.AddChild(nullptr);
        Child = Tree.AddChild(Parent);
        Leaf = Tree.AddChild(nullptr);
        Tree.SetExpanded(Parent, true);
        Parent->CheckType = ctCheckBox;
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
// exact right of 14), check box 24..41, state image 42..57, image 58..77,
// label from 78 with its text 40 wide.
TEST(VTreeHitTest, ClassifiesTheCellLeftToRight) {
    TKnownTree Known;
    EXPECT_EQ(Known.HitAt(100, 5).HitNode, Known.Parent);
    EXPECT_EQ(Known.HitAt(100, 20).HitNode, Known.Child);
    ExpectHits(Known, AlignTree,
               {
                   {taLeftJustify, 2, 5, {hiOnItem, hiOnItemIndent}},
                   {taLeftJustify, 6, 5, {hiOnItem, hiOnItemButton}},
                   {taLeftJustify, 14, 5, {hiOnItem, hiOnItemButton}},
                   {taLeftJustify, 15, 5, {hiOnItem, hiOnItemButton, hiOnItemButtonExact}},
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

// The same cell read from the right of a 300 wide right-to-left column:
// indent 282..299, margin, check box 261..277, state image 245..260, image
// 225..244, the text left of 225.
TEST(VTreeHitTest, ClassifiesTheCellRightToLeft) {
    TKnownTree Known;
    Known.Tree.Header()->Columns()->Add()->SetWidth(300);
    Known.Tree.Header()->Columns()->Items(0)->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(Known.HitAt(100, 5).HitColumn, 0);
    ExpectHits(Known, AlignColumn,
               {
                   {taLeftJustify, 282, 5, {hiOnItem, hiOnItemButton, hiOnItemButtonExact}},
                   {taLeftJustify, 290, 5, {hiOnItem, hiOnItemButton}},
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

}  // namespace
