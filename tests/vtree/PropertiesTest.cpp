// Property setters of a tree without a window: what they store and the
// follow-up work that shows without painting.
#include <gtest/gtest.h>

#include "tests/vtree/TestTree.h"

namespace {

TEST(VTreeProperties, SettersStoreAndFollowUp) {
    TTestTree Tree(nullptr);
    // Zero is not kept as a height: the tree reads 18 afterwards.
    Tree.SetDefaultNodeHeight(0);
    EXPECT_EQ(Tree.DefaultNodeHeight(), 18u);
    // A node takes the default height in force when it is added, here 25.
    Tree.SetDefaultNodeHeight(25);
    EXPECT_EQ(Tree.AddChild(nullptr)->fNodeHeight, 25);

    // The duration and the toggle option move together: 0 takes toAnimatedToggle out, 150 puts it
    // back.
    Tree.SetAnimationDuration(0);
    EXPECT_FALSE(Tree.TreeOptions()->AnimationOptions().Contains(toAnimatedToggle));
    Tree.SetAnimationDuration(150);
    EXPECT_TRUE(Tree.TreeOptions()->AnimationOptions().Contains(toAnimatedToggle));
    EXPECT_EQ(Tree.AnimationDuration(), 150u);

    // fmShaded does not read back as set but as fmTreeColor, while fmWindowColor is kept.
    Tree.SetButtonFillMode(fmShaded);
    EXPECT_EQ(Tree.ButtonFillMode(), fmTreeColor);
    Tree.SetButtonFillMode(fmWindowColor);
    EXPECT_EQ(Tree.ButtonFillMode(), fmWindowColor);

    Tree.SetBackgroundOffsetY(7);
    EXPECT_EQ(Tree.BackgroundOffsetX(), 0);
    EXPECT_EQ(Tree.BackgroundOffsetY(), 7);
    Tree.SetIncrementalSearch(isAll);
    EXPECT_EQ(Tree.IncrementalSearch(), isAll);
    Tree.SetIndent(20);
    EXPECT_EQ(Tree.Indent(), 20);
}

TEST(VTreeProperties, RenderingAskTheApplicationAndFailWithoutIt) {
    TTestTree Tree(nullptr);
    FORMATETC Format{};
    STGMEDIUM Medium{};
    // With no handler assigned, the call has no one to supply the data and returns E_FAIL.
    EXPECT_EQ(Tree.RenderOLEData(Format, Medium, true), E_FAIL);
    bool Asked = false;
    Tree.OnRenderOLEData = [&](TBaseVirtualTree* Sender, const FORMATETC&, STGMEDIUM&, bool ForClipboard,
                               HRESULT& Result) {
        // True only if the handler gets this very tree and the clipboard flag unchanged; its
        // Result becomes the return value.
        Asked = Sender == &Tree && ForClipboard;
        Result = S_OK;
    };
    EXPECT_EQ(Tree.RenderOLEData(Format, Medium, true), S_OK);
    EXPECT_TRUE(Asked);
}

}  // namespace
