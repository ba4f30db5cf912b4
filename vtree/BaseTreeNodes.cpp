// Structure editing: connecting and disconnecting nodes, adding, inserting,
// deleting, clearing and moving, and the update bracket.
#include <ole2.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "vtree/BaseTree.h"

namespace {

// A change at Node's place in its list leaves the indexes from there on
// stale; they are renumbered when one is read. Node holds its index from
// before the change, exact or already counted as stale. Raised: the later
// siblings moved up a place, so their indexes are now too low.
void IndexesStaleFrom(PVirtualNode Node, bool Raised) {
    // The parent's _Filler packs two values: in the ExactIndexes bits the first index that may be
    // stale, and beside them the IndexesRaised flag. Children with a lower index than that still
    // hold their true position.
    uint32_t& Mark = Node->fParent->_Filler;
    // The mark moves downwards here and keeps the flag. With a mark of 7, a change at index 3
    // lowers it to 3, while a change at index 9 leaves it at 7.
    if (Node->fIndex < (Mark & TVirtualNode::ExactIndexes)) Mark = (Mark & TVirtualNode::IndexesRaised) | Node->fIndex;
    if (Raised) Mark |= TVirtualNode::IndexesRaised;
}

}  // namespace

// ---- Connecting and disconnecting --------------------------------------------------

void TBaseVirtualTree::LinkNode(PVirtualNode Node, PVirtualNode Destination, TBaseVirtualTree* Tree,
                                TVTNodeAttachMode Mode) {
    // Comes before the first pointer changes, as in UnlinkNode, so that no validation is running
    // over the list while it is rewired.
    StopRunningValidation();
    switch (Mode) {
    case amNoWhere:
        break;
    case amInsertBefore:
        // Destination's old neighbour is read before the next line overwrites it; swapping the two
        // would make Node its own predecessor.
        Node->fPrevSibling = Destination->fPrevSibling;
        Destination->fPrevSibling = Node;
        Node->fNextSibling = Destination;
        Node->fParent = Destination->fParent;
        // Node takes over Destination's index. Inserting before index 2 leaves two nodes numbered
        // 2 until the indexes are renumbered, which the mark set below accounts for.
        Node->fIndex = Destination->fIndex;
        if (Node->fPrevSibling)
            Node->fPrevSibling->fNextSibling = Node;
        else
            Node->fParent->FirstChild = Node;
        IndexesStaleFrom(Node, true);
        break;
    case amInsertAfter:
        Node->fNextSibling = Destination->fNextSibling;
        Destination->fNextSibling = Node;
        Node->fPrevSibling = Destination;
        Node->fParent = Destination->fParent;
        // With no later sibling nothing has moved, so the list's mark stays as it is; otherwise
        // the siblings behind Node are one too low.
        Node->fIndex = Destination->fIndex + 1;
        if (Node->fNextSibling) {
            Node->fNextSibling->fPrevSibling = Node;
            IndexesStaleFrom(Node, true);
        } else {
            Node->fParent->fLastChild = Node;
        }
        break;
    case amAddChildFirst:
        // An empty parent needs both ends of its list set. Otherwise fLastChild stays, and the old
        // first child must be linked before FirstChild is overwritten further down.
        if (Destination->FirstChild) {
            Destination->FirstChild->fPrevSibling = Node;
            Node->fNextSibling = Destination->FirstChild;
        } else {
            Destination->FirstChild = Destination->fLastChild = Node;
            Node->fNextSibling = nullptr;
        }
        Node->fPrevSibling = nullptr;
        Node->fParent = Destination;
        Destination->FirstChild = Node;
        Node->fIndex = 0;
        if (Node->fNextSibling) IndexesStaleFrom(Node, true);
        break;
    case amAddChildLast:
        if (Destination->fLastChild) {
            Destination->fLastChild->fNextSibling = Node;
            Node->fPrevSibling = Destination->fLastChild;
        } else {
            Destination->FirstChild = Destination->fLastChild = Node;
            Node->fPrevSibling = nullptr;
        }
        Node->fNextSibling = nullptr;
        Node->fParent = Destination;
        Destination->fLastChild = Node;
        // Appending moves no sibling, so no index goes stale and building a list from front to
        // back needs no renumbering.
        Node->fIndex = Node->fPrevSibling ? Node->fPrevSibling->fIndex + 1 : 0;
        break;
    }
    // A linked node must not carry vsDeleting: UnlinkNode returns early on that flag and would
    // later leave the node in its list.
    Node->States -= TVirtualNodeStates{vsChecking, vsCutOrCopy, vsDeleting};
    if (Mode == amNoWhere) return;

    // From here on the parent's counts and heights follow. Node may bring a whole subtree: one
    // with three descendants has a TotalCount of 4, and that amount is added, not 1.
    PVirtualNode Parent = Node->fParent;
    ++Parent->fChildCount;
    Parent->States.Include(vsHasChildren);
    Tree->UpdateTotalCount(Parent, Node->TotalCount, true);
    // Height counts only where it shows: a collapsed parent or a hidden node adds nothing.
    // UnlinkNode uses the same condition, so what is added here is what is taken away there.
    if (Parent->States.Contains(vsExpanded) && Node->States.Contains(vsVisible)) {
        Tree->UpdateTotalHeight(Parent, Node->TotalHeight, true);
        // Only a parent that is itself shown shows the new node.
        if (Tree->FullyVisible(Parent))
            Tree->FVisibleCount += Tree->CountVisibleChildren(Node) + Tree->GetEffectivelyVisible(Node);
    }
    // One visible child is enough to clear the flag. A hidden child sets it only as the sole
    // child, since with siblings the flag already tells whether one of them shows.
    if (Parent != Tree->FRoot) {
        if (Tree->GetEffectivelyVisible(Node))
            Parent->States.Exclude(vsAllChildrenHidden);
        else if (Parent->fChildCount == 1)
            Parent->States.Include(vsAllChildrenHidden);
    }
}

// Indexes are renumbered when read, so no caller needs to ask for it.
void TBaseVirtualTree::UnlinkNode(PVirtualNode Node, bool KeepFocus, bool /*Reindex*/, bool ParentClearing) {
    VTAssert(Node && Node != FRoot, L"Node must neither be nil nor the root node.");
    StopRunningValidation();
    // MoveTo passes KeepFocus because the node stays in the tree; DeleteNode does not, so the
    // focus leaves the node before it is freed.
    if (Node == FFocusedNode && !KeepFocus) {
        DoFocusNode(nullptr, false);
        DoFocusChange(FFocusedNode, FFocusedColumn);
    }
    if (Node == FRangeAnchor) ResetRangeAnchor();
    PVirtualNode Parent = Node->fParent;
    // Inside an update the flag is not worked out per node; a state is left for EndUpdate, which
    // then does all nodes in one pass.
    if (Parent != FRoot && !ParentClearing) {
        if (FUpdateCount > 0)
            FStates.Include(tsUpdateHiddenChildrenNeeded);
        else
            DetermineHiddenChildrenFlag(Parent);
    }
    // DeleteChildren sets vsDeleting on each child it frees and resets the parent's list, counts
    // and heights itself afterwards, so only focus and range anchor had to be dealt with for such
    // a node.
    if (Node->States.Contains(vsDeleting)) return;

    Node->States.Exclude(vsChecking);
    --Parent->fChildCount;
    // Taken before the last child's leaving clears vsExpanded below; read later, the height of
    // that child would stay in the parent's total.
    const bool AdjustHeight = Parent->States.Contains(vsExpanded) && Node->States.Contains(vsVisible);
    // Judged before the parent may lose its expansion below.
    const bool WasFullyVisible = FullyVisible(Node);
    // The last child takes the child flags with it. The root keeps vsExpanded, as its children
    // have no button that could expand it again.
    if (Parent->fChildCount == 0) {
        Parent->States -= TVirtualNodeStates{vsHasChildren, vsAllChildrenHidden};
        if (Parent != FRoot) Parent->States.Exclude(vsExpanded);
    }
    // The cast stands before the minus so that the count is negated as a signed 64-bit number.
    UpdateTotalCount(Parent, -static_cast<int64_t>(Node->TotalCount), true);
    if (AdjustHeight) UpdateTotalHeight(Parent, -Node->TotalHeight, true);
    if (WasFullyVisible) FVisibleCount -= CountVisibleChildren(Node) + GetEffectivelyVisible(Node);

    // Node's own sibling pointers are left as they were. LinkNode sets them anew, and callers that
    // walk a list must read the neighbour before they unlink.
    if (Node->fPrevSibling)
        Node->fPrevSibling->fNextSibling = Node->fNextSibling;
    else
        Parent->FirstChild = Node->fNextSibling;
    // Removing the last child leaves the other indexes true, so only a node with a later sibling
    // lowers the mark; those siblings are now too high, hence not Raised.
    if (Node->fNextSibling) {
        Node->fNextSibling->fPrevSibling = Node->fPrevSibling;
        IndexesStaleFrom(Node, false);
    } else {
        Parent->fLastChild = Node->fPrevSibling;
    }
}

// ---- Adding and inserting ------------------------------------------------------------------

PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode Parent, void* UserData) {
    // The read-only option is tested here; InsertNode does not look at it.
    if (TreeOptions()->MiscOptions().Contains(toReadOnly)) return nullptr;
    return InsertNode(Parent, amAddChildLast, UserData);
}

// Allocates a node, links it at Node according to Mode and stores UserData in it. Nil for Node
// means the root. Outside an update it also reports, sorts, repaints and adjusts the scroll bars
// at once.
PVirtualNode TBaseVirtualTree::InsertNode(PVirtualNode Node, TVTNodeAttachMode Mode, void* UserData) {
    if (Mode == amNoWhere) return nullptr;
    CancelEditing();
    if (!Node) Node = FRoot;
    PVirtualNode Result = AllocateTreeNode();
    // The root has no siblings, so inserting before or after it turns into adding its first or
    // last child.
    if (Node == FRoot) {
        if (Mode == amInsertBefore) Mode = amAddChildFirst;
        if (Mode == amInsertAfter) Mode = amAddChildLast;
    }
    const bool AddsChild = Mode == amAddChildFirst || Mode == amAddChildLast;
    if (AddsChild && !Node->States.Contains(vsInitialized)) InitializeNode(Node);
    LinkNode(Result, Node, this, Mode);
    if (UserData) {
        // UserData is stored as one pointer at the start of the node's data, which takes 8 bytes
        // in a 64-bit process; less room would let the write run past the node.
        VTAssert(FNodeDataSize >= 8, [this] {
            return ClassName() +
                   L": Cannot set initial user data because there is not enough user data space allocated.";
        });
        *reinterpret_cast<void**>(Result->Data()) = UserData;
        Result->States.Include(vsOnFreeNodeCallRequired);
    }
    // Inside an update the cache, the bars and the sorting are left to EndUpdate, which does them
    // once for all nodes added.
    if (FUpdateCount > 0) return Result;
    if (AddsChild) {
        StructureChange(Node, crChildAdded);
        AutoSort(Node, true);
        InvalidateToBottom(Node);
    } else {
        // A sibling insertion reports the new node itself, whereas an added child is reported
        // through its parent; listeners must tell the two by the reason.
        StructureChange(Result, crNodeAdded);
        AutoSort(Node->fParent, true);
        InvalidateToBottom(Result);
    }
    InvalidateCache();
    UpdateScrollBarsAfterAdd();
    return Result;
}

// ---- Deleting ------------------------------------------------------------------------------

void TBaseVirtualTree::DeleteNode(PVirtualNode Node, bool pReIndex, bool ParentClearing) {
    // ParentClearing is set by DeleteChildren, which then does the notices, cache and repainting
    // for the whole batch. The root itself cannot be deleted.
    if (!Node || Node == FRoot || TreeOptions()->MiscOptions().Contains(toReadOnly)) return;
    VTAssert(!FStates.Contains(tsIterating), L"Deleting nodes during tree iteration leads to invalid pointers.");
    PVirtualNode Parent = Node->fParent;
    if (!ParentClearing) {
        // Reported while the node still exists, with nil standing for the root as parent.
        StructureChange(Parent == FRoot ? nullptr : Parent, crChildDeleted);
        if (Node == FNextNodeToSelect) FNextNodeToSelect = nullptr;
    }
    // Kept to see at the end whether adjusting the scroll bars has moved the view, in which case
    // the whole window must be repainted.
    const int32_t LastEffectiveOffsetX = FEffectiveOffsetX;
    const int32_t LastOffsetY = FOffsetY;
    if (FStates.Contains(tsHint)) CancelTreeHint();
    if (!ParentClearing) HoldCacheValidation();
    // The subtree goes first, so the node has no children left when it is unlinked. Its totals
    // have then shrunk to its own share, and UnlinkNode subtracts just that from the ancestors.
    if (Node->FirstChild) DeleteChildren(Node);
    DeleteNodeFromSelection(Node);
    UnlinkNode(Node, false, pReIndex, false);
    // Node is gone after this call; what follows works with Parent, which was read at the start.
    DoFreeNode(Node);
    if (ParentClearing) return;
    if (FUpdateCount > 0)
        FStates.Include(tsUpdateHiddenChildrenNeeded);
    else
        DetermineHiddenChildrenFlag(Parent);
    InvalidateCache();
    if (FUpdateCount == 0) {
        ValidateCache();
        UpdateScrollBars(true);
        if (LastEffectiveOffsetX != -FOffsetX || LastOffsetY != FOffsetY) Invalidate();
    }
}

// A deleted node leaves the selection: lazily inside an update, at once and
// reported at once otherwise.
void TBaseVirtualTree::DeleteNodeFromSelection(PVirtualNode Node) {
    PVirtualNode Parent = Node->fParent;
    if (!Node->States.Contains(vsSelected)) {
        InvalidateToBottom(Parent);
    } else if (FUpdateCount > 0) {
        // The entry stays in FSelection until PackSelection closes the gaps, in EndUpdate or at
        // the end of DeleteChildren.
        RemoveFromSelectionLazily(Node);
    } else {
        InSynchMode([this, Node] { RemoveFromSelection(Node); });
        InvalidateToBottom(Parent);
    }
}

// Frees all children from last to first, each with its own subtree through DeleteNode, and then
// resets the node's list and totals in one go. With nothing to delete ResetHasChildren still
// clears the flag.
void TBaseVirtualTree::DeleteChildren(PVirtualNode Node, bool ResetHasChildren) {
    if (!Node || !Node->FirstChild || TreeOptions()->MiscOptions().Contains(toReadOnly)) {
        if (ResetHasChildren && Node) Node->States.Exclude(vsHasChildren);
        return;
    }
    VTAssert(!FStates.Contains(tsIterating), L"Deleting nodes during tree iteration leads to invalid pointers.");
    const int32_t LastEffectiveOffsetX = FEffectiveOffsetX;
    const int32_t LastOffsetY = FOffsetY;
    {
        // The count is raised directly, not through BeginUpdate: the nested calls take their
        // branches for updates, but no begin or end is reported and redrawing is not switched. The
        // guard lowers it again even on an exception.
        ++FUpdateCount;
        TFinally Restore([this] { --FUpdateCount; });
        StopCacheValidation(true);
        const bool ParentShown = Node == FRoot || (FullyVisible(Node) && Node->States.Contains(vsExpanded));
        for (PVirtualNode Run = Node->fLastChild; Run;) {
            PVirtualNode Previous = Run->fPrevSibling;
            // UnlinkNode returns before its own visible count for these nodes, so it is kept here.
            // Deeper levels are counted by the nested DeleteChildren of Run.
            if (ParentShown && GetEffectivelyVisible(Run)) --FVisibleCount;
            Run->States.Include(vsDeleting);
            // The shortened list must end properly, because Run is freed next and Previous would
            // still point to it.
            if (Previous) Previous->fNextSibling = nullptr;
            DeleteNode(Run, false, true);
            Run = Previous;
        }
        if (ResetHasChildren) Node->States.Exclude(vsHasChildren);
        if (Node != FRoot) Node->States.Exclude(vsExpanded);
        Node->fChildCount = 0;
        // The root has no ancestors, and the parent of a node being deleted resets its own totals,
        // so plain assignment is enough. Otherwise the new absolute values go through the update
        // methods, so that the ancestors lose the same amount.
        if (Node == FRoot || Node->States.Contains(vsDeleting)) {
            Node->TotalHeight = NodeHeight(Node) + FDefaultNodeHeight;
            Node->TotalCount = 1;
        } else {
            UpdateTotalHeight(Node, Node->fNodeHeight, false);
            UpdateTotalCount(Node, 1, false);
        }
        Node->FirstChild = Node->fLastChild = nullptr;
        // An empty list has no stale index, and the raised flag goes as well.
        Node->_Filler = TVirtualNode::AllIndexesExact;
    }
    InvalidateCache();
    // True only when no outer update is open; otherwise EndUpdate packs the selection and updates
    // the bars.
    if (FUpdateCount == 0) {
        FSelectionCount = PackSelection(FSelection, FSelectionCount);
        FSelection.resize(static_cast<size_t>(FSelectionCount));
        ValidateCache();
        UpdateScrollBars(true);
        if (LastEffectiveOffsetX != -FOffsetX || LastOffsetY != FOffsetY)
            Invalidate();
        else
            InvalidateToBottom(Node);
        if (FStates.Contains(tsChangePending)) {
            DoChange(FLastChangedNode);
            EnsureNodeSelected(true);
        }
    }
    StructureChange(Node, crChildDeleted);
}

void TBaseVirtualTree::DeleteNodes(const TNodeArray& Nodes) {
    if (Nodes.empty()) return;
    BeginUpdate();
    TFinally End([this] { EndUpdate(); });
    // Runs backwards and reads fParent of nodes not yet deleted, so a parent must stand before its
    // descendants in the array: deleting it first would free them. Element 0 has no predecessor to
    // compare with and follows separately.
    for (size_t I = Nodes.size() - 1; I > 0; --I) DeleteNode(Nodes[I], Nodes[I]->fParent != Nodes[I - 1]->fParent);
    DeleteNode(Nodes[0], true);
}

void TBaseVirtualTree::DeleteSelectedNodes() {
    if (FSelectionCount == 0 || TreeOptions()->MiscOptions().Contains(toReadOnly)) return;
    DeleteNodes(GetSortedSelection(true));
}

void TBaseVirtualTree::Clear() {
    const bool Destroying = ComponentState().Contains(csDestroying);
    if (!(FRoot->FirstChild && !TreeOptions()->MiscOptions().Contains(toReadOnly)) && !Destroying) return;
    BeginUpdate();
    TFinally End([this] { EndUpdate(); });
    StopCacheValidation(true);
    CancelEditing();
    // Copied or cut nodes are about to vanish, so the clipboard must no longer offer them.
    if (FStates.Contains(tsCopyPending) || FStates.Contains(tsCutPending)) {
        OleSetClipboard(nullptr);
        DoStateChange({}, {tsCopyPending, tsCutPending});
    }
    ClearSelection();
    // Every one of these references is dropped before the nodes are freed, so that none of them
    // outlives its node.
    FFocusedNode = FLastSelected = FCurrentHotNode = FDropTargetNode = FLastChangedNode = FRangeAnchor =
        FLastVCLDragTarget = FLastSearchNode = nullptr;
    DeleteChildren(FRoot, true);
    FOffsetX = 0;
    FOffsetY = 0;
}

// ---- Moving ------------------------------------------------------------------------------------

void TBaseVirtualTree::MoveTo(PVirtualNode Source, PVirtualNode Target, TVTNodeAttachMode Mode, bool ChildrenOnly) {
    VTAssert(TreeFromNode(Source) == this, L"The source tree must contain the source node.");
    // A node cannot move relative to itself, but its children may move out beside it, which is why
    // Source may equal Target when ChildrenOnly goes with an insert mode.
    const bool Allowed = (Source != Target || ((Mode == amInsertBefore || Mode == amInsertAfter) && ChildrenOnly)) &&
                         Mode != amNoWhere && Source != FRoot && !TreeOptions()->MiscOptions().Contains(toReadOnly);
    if (!Allowed) return;
    TBaseVirtualTree* TargetTree = this;
    if (!Target) {
        Target = FRoot;
        Mode = amAddChildFirst;
    } else {
        TargetTree = TreeFromNode(Target);
        if (Target == TargetTree->FRoot) {
            if (Mode == amInsertBefore) Mode = amAddChildFirst;
            if (Mode == amInsertAfter) Mode = amAddChildLast;
        }
    }
    // The target and its children must exist before linking; otherwise first and last child would
    // be judged on a list that is still to be filled.
    if (!Target->States.Contains(vsInitialized)) TargetTree->InitializeNode(Target);
    if (Target->States.Contains(vsHasChildren) && !Target->FirstChild) TargetTree->InitializeChildren(Target);
    const bool MoveAllowed = DoNodeMoving(Source, Target == TargetTree->FRoot ? nullptr : Target);
    if (MoveAllowed) {
        if (TargetTree == this) {
            // Checked before anything is unlinked, since a node hung below its own descendant
            // would cut the whole branch off the root.
            if (HasAsParent(Target, Source))
                ShowError(MoveBelowItselfError);
            if (!ChildrenOnly) {
                UnlinkNode(Source, true, true, false);
                LinkNode(Source, Target, this, Mode);
                DoNodeMoved(Source);
            } else if (Mode == amAddChildFirst) {
                // Each child becomes the first one, so the walk runs backwards to keep the order:
                // of A, B, C first C is placed, then B before it, then A.
                for (PVirtualNode Run = Source->fLastChild; Run;) {
                    PVirtualNode Previous = Run->fPrevSibling;
                    UnlinkNode(Run, true, false, false);
                    LinkNode(Run, Target, this, Mode);
                    DoNodeMoved(Run);
                    Run = Previous;
                }
            } else {
                // Forwards here, so that amAddChildLast and amInsertBefore keep A, B, C in order.
                // Next is read first because LinkNode rewrites the sibling pointers.
                for (PVirtualNode Run = Source->FirstChild; Run;) {
                    PVirtualNode Next = Run->fNextSibling;
                    UnlinkNode(Run, true, false, false);
                    LinkNode(Run, Target, this, Mode);
                    DoNodeMoved(Run);
                    Run = Next;
                }
            }
        } else {
            MoveToTree(Source, Target, TargetTree, Mode, ChildrenOnly);
        }
    }
    InvalidateCache();
    if (FUpdateCount == 0 && MoveAllowed) {
        ValidateCache();
        UpdateScrollBars(true);
        Invalidate();
        if (TargetTree != this) TargetTree->Invalidate();
    }
    // A whole node moved into another tree is gone from this one: the notice
    // must not carry the freed node.
    const bool SourceFreed = MoveAllowed && TargetTree != this && !ChildrenOnly;
    StructureChange(SourceFreed ? nullptr : Source, crNodeMoved);
}

// Copies the source (or its children) into another tree through the tree
// stream's node chunks, then deletes it here.
void TBaseVirtualTree::MoveToTree(PVirtualNode Source, PVirtualNode Target, TBaseVirtualTree* TargetTree,
                                  TVTNodeAttachMode Mode, bool ChildrenOnly) {
    // Everything is copied before anything is deleted: an exception while writing or reading
    // leaves the source nodes where they are.
    TMemoryStream Stream;
    if (ChildrenOnly) {
        for (PVirtualNode Run = Source->FirstChild; Run; Run = Run->fNextSibling) WriteNode(&Stream, Run);
    } else {
        WriteNode(&Stream, Source);
    }
    Stream.SetPosition(0);
    {
        TargetTree->BeginUpdate();
        // Closes with the block, so the target tree is up to date again before the deletion here
        // starts.
        TFinally End([TargetTree] { TargetTree->EndUpdate(); });
        while (Stream.Position() < Stream.Size()) {
            DoNodeMoved(TargetTree->AddNodeFromChunk(&Stream, Target, Mode));
        }
    }
    BeginUpdate();
    TFinally End([this] { EndUpdate(); });
    if (ChildrenOnly)
        DeleteChildren(Source);
    else
        DeleteNode(Source, true);
}

// ---- The update bracket --------------------------------------------------------------------

void TBaseVirtualTree::BeginUpdate() {
    VTAssert(IsUIThread(), [this] {
        return L"UI controls like " + ClassName() + L" should only be manipulated through the main thread.";
    });
    // A tree being destroyed still counts, so that each EndUpdate finds its match, but it sends no
    // notices and leaves redrawing alone.
    if (!ComponentState().Contains(csDestroying)) {
        if (FUpdateCount == 0) {
            DoUpdating(usBegin);
            // Must run before the count goes up, as SetUpdateState acts only while FUpdateCount is
            // 0.
            SetUpdateState(true);
        } else {
            DoUpdating(usUpdate);
        }
    }
    ++FUpdateCount;
}

void TBaseVirtualTree::EndUpdate() {
    // A surplus call ends here, so the count cannot drop below zero.
    if (FUpdateCount == 0) return;
    --FUpdateCount;
    if (ComponentState().Contains(csDestroying)) return;
    if (FUpdateCount > 0) {
        DoUpdating(usUpdate);
        return;
    }
    // Makes up for what UnlinkNode and DeleteNode put off during the update.
    if (FStates.Contains(tsUpdateHiddenChildrenNeeded)) {
        DetermineHiddenChildrenFlagAllNodes();
        FStates.Exclude(tsUpdateHiddenChildrenNeeded);
    }
    // Closes the gaps left by nodes removed lazily and cuts the array to the packed count.
    FSelectionCount = PackSelection(FSelection, FSelectionCount);
    FSelection.resize(static_cast<size_t>(FSelectionCount));
    InvalidateCache();
    ValidateCache();
    // The bars are set while redrawing is still off: the window system draws
    // neither them nor the frame a bar shown or hidden takes, so the frame
    // is drawn again with the window once redrawing is back on.
    bool BarsChanged = false;
    if (HandleAllocated()) {
        SCROLLINFO Info[2];
        std::copy(std::begin(FScrollInfo), std::end(FScrollInfo), Info);
        const bool Shown[2] = {FScrollBarShown[0], FScrollBarShown[1]};
        UpdateScrollBars(false);
        BarsChanged = std::memcmp(Info, FScrollInfo, sizeof(Info)) != 0 || Shown[0] != FScrollBarShown[0] ||
                      Shown[1] != FScrollBarShown[1];
    }
    if (FStates.Contains(tsStructureChangePending))
        DoStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
    {
        // Guards run in reverse order of their declaration: after DoChange first the sorting, then
        // this one. Redrawing thus comes back on only when the rows are in their final order, even
        // if a handler throws.
        TFinally Finish([this, BarsChanged] {
            SetUpdateState(false);
            if (HandleAllocated()) {
                Invalidate();
                // FFrameInvalid remembers that the frame is already waiting to be drawn, so a
                // second update does not ask again.
                if (BarsChanged && !FFrameInvalid) {
                    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
                    FFrameInvalid = true;
                }
            }
            NotifyDesignerModified();
        });
        TFinally Sorted([this] {
            if (AutoSortWanted()) SortTree(Header()->SortColumn(), Header()->SortDirection(), true);
        });
        if (FStates.Contains(tsChangePending)) DoChange(FLastChangedNode);
    }
    NotifyAccessibilityEvent(EVENT_OBJECT_STATECHANGE);
    DoUpdating(usEnd);
    EnsureNodeSelected(false);
}

void TBaseVirtualTree::SetUpdateState(bool Updating) {
    // Sent only at count 0, that is for the outermost bracket: BeginUpdate calls before raising
    // the count and EndUpdate after lowering it.
    if (Visible() && HandleAllocated() && FUpdateCount == 0) SendWM_SETREDRAW(Updating);
}
