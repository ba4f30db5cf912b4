// The tree of the tests: the smallest complete tree, with the protected
// members the tests call opened up.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "frame/Forms.h"
#include "vtree/AncestorVCL.h"

class TTestTree : public TVTAncestorVcl {
public:
    using TVTAncestorVcl::TVTAncestorVcl;

    using TBaseVirtualTree::AllocateInternalDataArea;
    using TBaseVirtualTree::CreateParams;
    using TBaseVirtualTree::DoBeforeDrag;
    using TBaseVirtualTree::DoBeforeItemPaint;
    using TBaseVirtualTree::DoChecking;
    using TBaseVirtualTree::DoCollapsing;
    using TBaseVirtualTree::DoColumnChecking;
    using TBaseVirtualTree::DoCompare;
    using TBaseVirtualTree::DoCreateDataObject;
    using TBaseVirtualTree::DoCreateDragManager;
    using TBaseVirtualTree::DoCreateEditor;
    using TBaseVirtualTree::DoDragOver;
    using TBaseVirtualTree::DoDrawHint;
    using TBaseVirtualTree::DoEndDrag;
    using TBaseVirtualTree::DoExpanding;
    using TBaseVirtualTree::DoFocusChanging;
    using TBaseVirtualTree::DoGetCellIsEmpty;
    using TBaseVirtualTree::DoGetHintKind;
    using TBaseVirtualTree::DoGetHintText;
    using TBaseVirtualTree::DoGetImageIndex;
    using TBaseVirtualTree::DoGetNodeDataSize;
    using TBaseVirtualTree::DoGetPopupMenu;
    using TBaseVirtualTree::DoHeaderDragging;
    using TBaseVirtualTree::DoIncrementalSearch;
    using TBaseVirtualTree::DoInitChildren;
    using TBaseVirtualTree::DoKeyAction;
    using TBaseVirtualTree::DoNodeCopying;
    using TBaseVirtualTree::DoNodeHeightDblClickResize;
    using TBaseVirtualTree::DoNodeHeightTracking;
    using TBaseVirtualTree::DoNodeMoving;
    using TBaseVirtualTree::DoPaintBackground;
    using TBaseVirtualTree::DoStartDrag;
    using TBaseVirtualTree::DoStateChange;
    using TBaseVirtualTree::ExtraNodeWidth;
    using TBaseVirtualTree::InvalidateToBottom;
    using TBaseVirtualTree::NodeHasImage;
    using TBaseVirtualTree::NodeImageSize;
    using TBaseVirtualTree::ReadNode;
    using TBaseVirtualTree::SetWindowTheme;
    using TBaseVirtualTree::SkipNode;
    using TBaseVirtualTree::StartWheelPanning;
    using TBaseVirtualTree::StopWheelPanning;
    using TBaseVirtualTree::NodeContentWidth;
    using TBaseVirtualTree::UpdateHeaderRect;
};

// The width the tests' trees give each node's text where they fix it.
inline constexpr int32_t TextWidth = 40;

// Columns of the given widths added to Tree's header.
inline TVirtualTreeColumns* AddColumns(TBaseVirtualTree& Tree, std::initializer_list<int32_t> Widths) {
    TVirtualTreeColumns* Columns = Tree.Header()->Columns();
    for (int32_t Width : Widths) Columns->Add()->SetWidth(Width);
    return Columns;
}

// A rectangle's left, top, right and bottom, to compare at once.
inline std::array<int32_t, 4> Edges(const TRect& R) { return {R.left, R.top, R.right, R.bottom}; }

// A tree in a real window whose client area is exactly Width x Height.
template <class TTree = TTestTree>
struct TSizedWindowTree {
    TForm Form{nullptr};
    TTree Tree{nullptr};
    TSizedWindowTree(int32_t Width, int32_t Height) {
        Form.SetBounds(50, 50, 600, 500);
        Tree.SetParent(&Form);
        Tree.SetBounds(10, 10, Width, Height);
        Tree.HandleNeeded();
        Tree.SetBounds(10, 10, 2 * Width - Tree.ClientWidth(), 2 * Height - Tree.ClientHeight());
    }
};

// Parent (expanded, with a check box) over its Child, then Leaf, 18 high each.
struct TParentChildLeaf {
    PVirtualNode Parent, Child, Leaf;
    explicit TParentChildLeaf(TBaseVirtualTree& Tree) {
        Tree.SetDefaultNodeHeight(18);
        Parent = Tree.AddChild(nullptr);
        Child = Tree.AddChild(Parent);
        Leaf = Tree.AddChild(nullptr);
        Tree.SetExpanded(Parent, true);
        Parent->CheckType = ctCheckBox;
    }
};
