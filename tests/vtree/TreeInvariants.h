// The invariants of every subtree: links, indexes, child counts, totals and
// the tree's visible count.
#pragma once

#include <gtest/gtest.h>

#include "vtree/BaseTree.h"

struct TSubtree {
    uint32_t Count;
    int64_t Height;
};

// Shown tells whether the path from the root down to Node is expanded and visible throughout.
// VisibleNodes is one counter shared by the whole recursion, so the outermost caller starts it at
// 0.
inline TSubtree CheckSubtree(TBaseVirtualTree& Tree, PVirtualNode Node, bool Shown, uint32_t& VisibleNodes) {
    uint32_t Count = 1;
    int64_t ChildrenHeight = 0;
    uint32_t Children = 0;
    PVirtualNode Previous = nullptr;
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling, ++Children) {
        EXPECT_EQ(Child->fParent, Node);
        EXPECT_EQ(Child->fPrevSibling, Previous);
        EXPECT_EQ(Child->Index(), Children);
        const bool ChildShown = Shown && Node->States.Contains(vsExpanded) && Child->States.Contains(vsVisible);
        if (ChildShown && Tree.GetEffectivelyVisible(Child)) ++VisibleNodes;
        const TSubtree Sub = CheckSubtree(Tree, Child, ChildShown, VisibleNodes);
        Count += Sub.Count;
        // A hidden child still counts in TotalCount but adds no height.
        if (Child->States.Contains(vsVisible)) ChildrenHeight += Sub.Height;
        Previous = Child;
    }
    EXPECT_EQ(Node->fLastChild, Previous);
    EXPECT_EQ(Node->fChildCount, Children);
    EXPECT_EQ(Node->TotalCount, Count);
    // A filtered node loses only its own height; its children still add theirs while it is
    // expanded.
    const int64_t Own = Tree.GetEffectivelyFiltered(Node) ? 0 : Node->fNodeHeight;
    const int64_t Expected = Own + (Node->States.Contains(vsExpanded) ? ChildrenHeight : 0);
    EXPECT_EQ(Node->TotalHeight, Expected);
    // Hands up the stored height, not Expected, so a wrong total fails at its own node and not
    // again at each ancestor.
    return {Count, Node->TotalHeight};
}

inline void CheckInvariants(TBaseVirtualTree& Tree) {
    uint32_t VisibleNodes = 0;
    CheckSubtree(Tree, Tree.RootNode(), true, VisibleNodes);
    EXPECT_EQ(Tree.VisibleCount(), VisibleNodes);
}
