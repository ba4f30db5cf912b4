// The selection array (selected nodes in ascending address order), focus and
// the guarantees of the always-select options.
#include <algorithm>

#include "vtree/BaseTree.h"

namespace {

// An entry whose lowest address bit is set is marked for removal.
bool IsMarked(PVirtualNode Entry) { return (reinterpret_cast<uintptr_t>(Entry) & 1) != 0; }
// Node addresses are even, so setting the bit keeps the entry between its neighbours and the array
// stays in order for the binary search. The node itself is no longer found by its plain address,
// and a marked entry must not be dereferenced.
PVirtualNode Marked(PVirtualNode Node) { return reinterpret_cast<PVirtualNode>(reinterpret_cast<uintptr_t>(Node) | 1); }

}  // namespace

bool TBaseVirtualTree::IsCheckboxSelectionSynced(PVirtualNode Node) {
    return TreeOptions()->SelectionOptions().Contains(toSyncCheckboxesWithSelection) &&
           TreeOptions()->MiscOptions().Contains(toCheckSupport) && FCheckImages && Node->CheckType == ctCheckBox;
}

// The -1 given for a null or disabled node is also the value by which FLastSelectionLevel says
// that no level is fixed yet.
int32_t TBaseVirtualTree::GetNodeLevelForSelectConstraint(PVirtualNode Node) const {
    if (!Node || Node->States.Contains(vsDisabled)) return -1;
    return static_cast<int32_t>(GetNodeLevel(Node));
}

// A binary search by address, where negative bounds stand for the whole array. On a miss, Index is
// the place where P would have to go: among 10, 20 and 30, looking for 25 gives false and 2, while
// 20 gives true and 1. An empty array gives false and 0.
bool TBaseVirtualTree::FindNodeInSelection(PVirtualNode P, int32_t& Index, int32_t LowBound, int32_t HighBound) {
    bool Result = false;
    int32_t H = HighBound < 0 ? FSelectionCount - 1 : HighBound;
    int32_t L = LowBound < 0 ? 0 : LowBound;
    while (L <= H) {
        const int32_t I = (L + H) / 2;
        if (FSelection[static_cast<size_t>(I)] < P) {
            L = I + 1;
        } else {
            H = I - 1;
            if (FSelection[static_cast<size_t>(I)] == P) {
                Result = true;
                // H is already I - 1, so this ends the loop with the hit in L.
                L = I;
            }
        }
    }
    Index = L;
    return Result;
}

// Drops the marked entries and keeps the others in order. The array keeps its size, so the caller
// must take over the returned count and resize: three entries with the middle one marked give 2.
int32_t TBaseVirtualTree::PackSelection(TNodeArray& TheArray, int32_t Count) {
    const auto End = std::remove_if(TheArray.begin(), TheArray.begin() + Count, IsMarked);
    return static_cast<int32_t>(End - TheArray.begin());
}

// R is the last index, not one past it, hence the + 1 for the end iterator.
void TBaseVirtualTree::SortNodesByAddress(TNodeArray& Nodes, int32_t L, int32_t R) {
    if (L < R) std::sort(Nodes.begin() + L, Nodes.begin() + R + 1);
}

// Filters the new nodes, sorts them by address and merges them into the selection in one pass;
// false means that no node joined. NewItems is a copy, so marking entries here leaves the caller's
// array alone. ForceInsert skips the whole filter, including the test for nodes already selected,
// so such a caller must leave those out itself or they would stand in the array twice.
bool TBaseVirtualTree::InsertNodesIntoSelection(TNodeArray NewItems, int32_t NewLength, bool ForceInsert) {
    const TVTSelectionOptions& Options = TreeOptions()->SelectionOptions();
    // The temporary node cache is usually longer than its used part, and the slots behind
    // NewLength hold no node to look at.
    NewItems.resize(static_cast<size_t>(NewLength));
    if (NewItems.empty()) return false;
    // The first node fixes the level for later insertions too, until ResetRangeAnchor sets it back
    // to -1.
    if (Options.Contains(toLevelSelectConstraint) && FLastSelectionLevel == -1)
        FLastSelectionLevel = GetNodeLevelForSelectConstraint(NewItems[0]);
    if (!ForceInsert) {
        // The loop below reads the anchor's parent, so there must be an anchor by then.
        if (Options.Contains(toSiblingSelectConstraint) && !FRangeAnchor) FRangeAnchor = NewItems[0];
        for (PVirtualNode& Item : NewItems)
            if (Item->States.Contains(vsSelected) || Item->States.Contains(vsDisabled) ||
                (Options.Contains(toLevelSelectConstraint) &&
                 static_cast<int32_t>(GetNodeLevel(Item)) != FLastSelectionLevel) ||
                (Options.Contains(toSiblingSelectConstraint) && Item->fParent != FRangeAnchor->fParent))
                Item = Marked(Item);
    }
    // The refused nodes must go before the sort and the loops below, which take every entry as a
    // plain node pointer.
    NewItems.erase(std::remove_if(NewItems.begin(), NewItems.end(), IsMarked), NewItems.end());
    if (NewItems.empty()) return false;
    SortNodesByAddress(NewItems, 0, static_cast<int32_t>(NewItems.size()) - 1);
    // Entries removed lazily may still be in the array; without packing, the merge would carry
    // them along and count them.
    FSelectionCount = PackSelection(FSelection, FSelectionCount);
    FSelection.resize(static_cast<size_t>(FSelectionCount));
    TNodeArray Merged(FSelection.size() + NewItems.size());
    // Both inputs are in ascending address order, and the result must be too, since
    // FindNodeInSelection relies on it.
    std::merge(FSelection.begin(), FSelection.end(), NewItems.begin(), NewItems.end(), Merged.begin());
    FSelection = std::move(Merged);
    FSelectionCount = static_cast<int32_t>(FSelection.size());
    // A loop of its own, so that the array, the count and all flags are complete before the first
    // DoAddToSelection runs.
    for (PVirtualNode Node : NewItems) Node->States.Include(vsSelected);
    for (PVirtualNode Node : NewItems) {
        DoAddToSelection(Node);
        if (IsCheckboxSelectionSynced(Node)) Node->CheckState = csCheckedNormal;
    }
    return true;
}

bool TBaseVirtualTree::InsertNodeIntoSelection(PVirtualNode Node, bool ForceInsert) {
    VTAssert(Node, L"Node must not be nil!");
    return InsertNodesIntoSelection({Node}, 1, ForceInsert);
}

void TBaseVirtualTree::AddToSelection(PVirtualNode Node, bool NotifySynced) {
    if (FSelectionLocked) return;
    VTAssert(Node, L"Node must not be nil!");
    if (!InsertNodeIntoSelection(Node, false)) return;
    PrepareNextNodeToSelect(Node);
    // The first node of a selection takes the focus as well.
    if (FSelectionCount == 1) SetFocusedNode(Node);
    InvalidateNode(Node);
    if (NotifySynced)
        InSynchMode([this, Node] { Change(Node); });
    else
        Change(Node);
}

// Adds many nodes with a single notification. NewLength decides its kind, not how many nodes
// passed the filter: three offered and one accepted still end in Change(nullptr). FSelectionLocked
// is not tested here, so callers do that first.
bool TBaseVirtualTree::AddToSelection(const TNodeArray& NewItems, int32_t NewLength, bool ForceInsert) {
    const bool Result = InsertNodesIntoSelection(NewItems, NewLength, ForceInsert);
    if (!Result) return false;
    if (NewLength == 1) {
        InvalidateNode(NewItems[0]);
        Change(NewItems[0]);
    } else {
        Invalidate();
        Change(nullptr);
    }
    return true;
}

// Neither tests the lock nor calls Change; both are left to the callers. While
// DoRemoveFromSelection runs for each node, the array and the count still hold the old selection.
void TBaseVirtualTree::EmptySelection() {
    // Within an update the array may hold marked entries, which the loop below must not
    // dereference.
    if (FUpdateCount > 0) {
        FSelectionCount = PackSelection(FSelection, FSelectionCount);
        FSelection.resize(static_cast<size_t>(FSelectionCount));
    }
    for (int32_t I = FSelectionCount - 1; I >= 0; --I) {
        PVirtualNode Node = FSelection[static_cast<size_t>(I)];
        Node->States.Exclude(vsSelected);
        if (IsCheckboxSelectionSynced(Node)) Node->CheckState = csUncheckedNormal;
        DoRemoveFromSelection(Node);
    }
    ResetRangeAnchor();
    FSelection.clear();
    FSelectionCount = 0;
    DoStateChange({}, {tsClearPending});
}

// SetSelected passes false for NotifyChange because the node it adds next reports the change.
void TBaseVirtualTree::ClearSelectionInternal(bool NotifyChange) {
    VTAssert(IsUIThread(), [this] { return ClassName() + L".ClearSelection() must only be called from UI thread."; });
    if (FSelectionLocked || FSelectionCount == 0 || ComponentState().Contains(csDestroying)) return;
    EmptySelection();
    if (NotifyChange) Change(nullptr);
}

void TBaseVirtualTree::RemoveFromSelection(PVirtualNode Node) {
    if (FSelectionLocked) return;
    VTAssert(Node, L"Node must not be nil!");
    VTAssert(IsUIThread(),
             [this] { return ClassName() + L".RemoveFromSelection() must only be called from UI thread."; });
    // A node that is not selected causes no notification and no repaint.
    if (!Node->States.Contains(vsSelected)) return;
    VTAssert(FSelectionCount > 0, L"if one node has set the vsSelected flag, SelectionCount must be >0.");
    Node->States.Exclude(vsSelected);
    if (IsCheckboxSelectionSynced(Node)) Node->CheckState = csUncheckedNormal;
    int32_t Index;
    if (FindNodeInSelection(Node, Index, -1, -1)) {
        FSelection.erase(FSelection.begin() + Index);
        --FSelectionCount;
        FSelection.resize(static_cast<size_t>(FSelectionCount));
    }
    // The count is already lowered here: an empty selection gives up its anchor and level, and
    // with at most one node left a neighbour is remembered for EnsureNodeSelected.
    if (FSelectionCount == 0) ResetRangeAnchor();
    if (FSelectionCount <= 1) PrepareNextNodeToSelect(Node);
    DoRemoveFromSelection(Node);
    InvalidateNode(Node);
    Change(Node);
}

// Marks the entry instead of erasing it, so that removing a long range does not shift the array
// for each node. FSelectionCount still includes the marked entries, so the caller must pack and
// resize once its loop is done. A node that is not selected, or is already marked, is not found
// and is passed over.
void TBaseVirtualTree::RemoveFromSelectionLazily(PVirtualNode Node) {
    int32_t Index;
    if (!FindNodeInSelection(Node, Index, -1, -1)) return;
    Node->States.Exclude(vsSelected);
    if (IsCheckboxSelectionSynced(Node)) Node->CheckState = csUncheckedNormal;
    FSelection[static_cast<size_t>(Index)] = Marked(Node);
    DoRemoveFromSelection(Node);
    Change(Node);
}

// Used when the selection becomes empty: the next range starts from the focused node, which may be
// null, and the next insertion fixes a new level.
void TBaseVirtualTree::ResetRangeAnchor() {
    FRangeAnchor = FFocusedNode;
    FLastSelectionLevel = -1;
}

void TBaseVirtualTree::PrepareNextNodeToSelect(PVirtualNode Node) {
    const TVTSelectionOptions& Options = TreeOptions()->SelectionOptions();
    if (!Options.Contains(toAlwaysSelectNode) && !Options.Contains(toSelectNextNodeOnRemoval)) return;
    // The next sibling is preferred, then the previous one, then the parent: of A, B and C, node B
    // leads to C, and C leads to B. The root is no candidate, so a lone top-level node leaves
    // null.
    if (Node->fNextSibling)
        FNextNodeToSelect = Node->fNextSibling;
    else if (Node->fPrevSibling)
        FNextNodeToSelect = Node->fPrevSibling;
    else
        FNextNodeToSelect = Node->fParent == FRoot ? nullptr : Node->fParent;
}

void TBaseVirtualTree::EnsureFocusedNode() {
    if (!FFocusedNode) SetFocusedNode(GetFirstSelected());
    // Tested again because nothing may be selected, or the focus may not have moved.
    if (!FFocusedNode) SetFocusedNode(GetFirstVisible(nullptr, true, false));
}

// Option toAlwaysSelectNode applies at any time, toSelectNextNodeOnRemoval only after a deletion.
// The node remembered by PrepareNextNodeToSelect comes first, otherwise the first visible one that
// is not disabled.
void TBaseVirtualTree::EnsureNodeSelected(bool pAfterDeletion) {
    const TVTSelectionOptions& Options = TreeOptions()->SelectionOptions();
    if (!FRoot->FirstChild) return;
    if (!Options.Contains(toAlwaysSelectNode) && !(pAfterDeletion && Options.Contains(toSelectNextNodeOnRemoval)))
        return;
    if (FSelectionCount == 0 && !FSelectionLocked) {
        if (!FNextNodeToSelect) {
            FNextNodeToSelect = GetFirstVisible(nullptr, true, false);
            // If all visible nodes are disabled this ends with null, and nothing gets selected.
            while (FNextNodeToSelect && FNextNodeToSelect->States.Contains(vsDisabled))
                FNextNodeToSelect = GetNextVisible(FNextNodeToSelect);
        }
        if (FNextNodeToSelect) SetSelected(FNextNodeToSelect, true);
    }
    EnsureFocusedNode();
}

// FSelection is ordered by address, so the tree order has to come from a walk over the nodes.
TNodeArray TBaseVirtualTree::GetSortedSelection(bool Resolve) { return NodesInState(vsSelected, Resolve); }

// The nodes with State in tree order, walking without initialisation; with
// Resolve the subtree of a node that has State is left out.
TNodeArray TBaseVirtualTree::NodesInState(TVirtualNodeState State, bool Resolve) {
    TNodeArray Result;
    PVirtualNode Run = GetFirstNoInit();
    while (Run) {
        if (!Run->States.Contains(State)) {
            Run = GetNextNoInit(Run);
            continue;
        }
        Result.push_back(Run);
        if (!Resolve) {
            Run = GetNextNoInit(Run);
            continue;
        }
        while (Run != FRoot && !Run->fNextSibling) Run = Run->fParent;
        // The climb stopped at the root, which ends the walk, or at a node with a next sibling. If
        // A is selected and has child B and sibling C, the walk goes from A to C and B is never
        // looked at.
        Run = Run == FRoot ? nullptr : Run->fNextSibling;
    }
    return Result;
}

void TBaseVirtualTree::SetSelected(PVirtualNode Node, bool Value) {
    if (FSelectionLocked || !Node || Node == FRoot || Node->States.Contains(vsSelected) == Value) return;
    if (!Value) {
        RemoveFromSelection(Node);
        if (FSelectionCount == 0) ResetRangeAnchor();
    } else {
        const bool MultiSelect = TreeOptions()->SelectionOptions().Contains(toMultiSelect);
        if (FSelectionCount > 0 && !MultiSelect) ClearSelectionInternal(false);
        // Set before the insertion, since with toSiblingSelectConstraint a node is only accepted
        // under the anchor's parent.
        if (FSelectionCount == 0 || !FRangeAnchor) FRangeAnchor = Node;
        AddToSelection(Node, false);
        if (!MultiSelect) SetFocusedNode(GetFirstSelected());
    }
    EnsureFocusableColumn();
}

// A focused column that is gone or hidden gives way to the main column, or
// to the first visible one that may take the focus.
void TBaseVirtualTree::EnsureFocusableColumn() {
    TVirtualTreeColumns* Columns = Header()->Columns();
    const TColumnIndex Main = Header()->MainColumn();
    if (Main == NoColumn ||
        (Columns->IsValidColumn(FFocusedColumn) && Columns->Items(FFocusedColumn)->Options().Contains(coVisible)))
        return;
    const TVTColumnOptions& MainOptions = Columns->Items(Main)->Options();
    if (MainOptions.Contains(coVisible) && MainOptions.Contains(coAllowFocus))
        FFocusedColumn = Main;
    else
        FFocusedColumn = Columns->GetFirstVisibleColumn(true);
}

// DoFocusNode may leave the focus where it was, so the change is reported by comparing before and
// after, not by trusting Value.
void TBaseVirtualTree::SetFocusedNode(PVirtualNode Value) {
    PVirtualNode WasFocused = FFocusedNode;
    DoFocusNode(Value, true);
    if (FFocusedNode != WasFocused) DoFocusChange(FFocusedNode, FFocusedColumn);
}

void TBaseVirtualTree::ClearTempCache() {
    FTempNodeCache.clear();
    FTempNodeCount = 0;
}

void TBaseVirtualTree::AddToTempNodeCache(PVirtualNode Node) {
    // Grows to 100 slots, then by a tenth: 100, 110, 121, 133. The used part is FTempNodeCount,
    // not the array's size, so users must pass the count along.
    if (FTempNodeCount == FTempNodeCache.size())
        FTempNodeCache.resize(FTempNodeCache.size() < 100 ? 100 : FTempNodeCache.size() + FTempNodeCache.size() / 10);
    FTempNodeCache[FTempNodeCount++] = Node;
}

// Returns -1 if Node1 comes first, 1 if Node2 does and 0 for the same node. Both must be nodes of
// this tree.
int32_t TBaseVirtualTree::CompareNodePositions(PVirtualNode Node1, PVirtualNode Node2, bool ConsiderChildrenAbove) {
    if (Node1 == Node2) return 0;
    const bool ChildrenAbove = ConsiderChildrenAbove && TreeOptions()->PaintOptions().Contains(toChildrenAbove);
    // Both lines of ancestors are followed up from the same level until they
    // meet under one parent.
    const uint32_t Level1 = GetNodeLevel(Node1);
    const uint32_t Level2 = GetNodeLevel(Node2);
    PVirtualNode Run1 = Node1;
    PVirtualNode Run2 = Node2;
    // At most one of these two loops runs, lifting the deeper node to the level of the other.
    for (uint32_t Level = Level1; Level > Level2; --Level) Run1 = Run1->fParent;
    for (uint32_t Level = Level2; Level > Level1; --Level) Run2 = Run2->fParent;
    // Meeting here means that one node is an ancestor of the other. The ancestor, at the smaller
    // level, comes first unless children are shown above their parents.
    if (Run1 == Run2) {
        const int32_t AncestorFirst = Level1 < Level2 ? -1 : 1;
        return ChildrenAbove ? -AncestorFirst : AncestorFirst;
    }
    while (Run1->fParent != Run2->fParent) {
        Run1 = Run1->fParent;
        Run2 = Run2->fParent;
    }
    // Two different siblings remain, and their index decides: a child of the node with index 0
    // comes before the node with index 1 beside its parent.
    return Run1->Index() < Run2->Index() ? -1 : 1;
}

void TBaseVirtualTree::SelectNodeRange(PVirtualNode StartNode, PVirtualNode EndNode, bool AddOnly) {
    VTAssert(EndNode, L"EndNode must not be nil!");
    if (FSelectionLocked) return;
    ClearTempCache();
    if (!StartNode) {
        StartNode = GetFirstVisible();
    } else if (!FullyVisible(StartNode)) {
        PVirtualNode Previous = GetPreviousVisible(StartNode);
        StartNode = Previous ? Previous : GetFirstVisible();
    }
    // The walk below only goes forward, so the start must be the earlier node.
    if (CompareNodePositions(StartNode, EndNode, true) > 0) std::swap(StartNode, EndNode);
    // Kept because EmptySelection resets FRangeAnchor to the focused node.
    PVirtualNode Anchor = FRangeAnchor;
    if (!AddOnly) EmptySelection();
    for (PVirtualNode Run = StartNode; Run; Run = GetNextVisible(Run)) {
        AddToTempNodeCache(Run);
        if (Run == EndNode) break;
    }
    AddToSelection(FTempNodeCache, static_cast<int32_t>(FTempNodeCount), false);
    ClearTempCache();
    // The old anchor returns only if it is part of the new selection.
    if (Anchor && Anchor->States.Contains(vsSelected)) FRangeAnchor = Anchor;
}

// Collects the unselected nodes first and adds them in one merge. If there are none,
// AddToSelection returns early and no change is reported.
void TBaseVirtualTree::SelectAll(bool VisibleOnly) {
    if (FSelectionLocked || !TreeOptions()->SelectionOptions().Contains(toMultiSelect)) return;
    ClearTempCache();
    {
        BeginUpdate();
        TFinally End([this] { EndUpdate(); });
        auto Next = [this, VisibleOnly](PVirtualNode Node) { return VisibleOnly ? GetNextVisible(Node) : GetNext(Node); };
        for (PVirtualNode Run = VisibleOnly ? GetFirstVisible() : GetFirst(); Run; Run = Next(Run))
            if (!Run->States.Contains(vsSelected)) AddToTempNodeCache(Run);
        AddToSelection(FTempNodeCache, static_cast<int32_t>(FTempNodeCount), false);
        ClearTempCache();
    }
    Invalidate();
}

// A start out of sight is replaced by the visible node before it.
PVirtualNode TBaseVirtualTree::RangeStart(PVirtualNode StartNode) {
    // Null in an empty tree, which the callers test for.
    if (!StartNode) return FRoot->FirstChild;
    if (FullyVisible(StartNode)) return StartNode;
    PVirtualNode Previous = GetPreviousVisible(StartNode);
    return Previous ? Previous : FRoot->FirstChild;
}

// Unselected nodes of the range join the selection, selected ones leave it;
// the range anchor stays selected.
void TBaseVirtualTree::ToggleSelectionRange(PVirtualNode StartNode, PVirtualNode EndNode) {
    if (FSelectionLocked) return;
    VTAssert(EndNode, L"EndNode must not be nil!");
    StartNode = RangeStart(StartNode);
    if (!StartNode || CompareNodePositions(StartNode, EndNode, true) == 0) return;
    if (CompareNodePositions(StartNode, EndNode, true) > 0) std::swap(StartNode, EndNode);
    ClearTempCache();
    PVirtualNode Anchor = FRangeAnchor;
    // The anchor is not toggled: it ends selected, added once below.
    auto Toggle = [this, Anchor](PVirtualNode Node) {
        if (Node == Anchor) return;
        if (Node->States.Contains(vsSelected))
            RemoveFromSelectionLazily(Node);
        else
            AddToTempNodeCache(Node);
    };
    // An end of the range is toggled only if it lies on the outer side of the anchor. With the
    // anchor at 3, moving from 5 to 7 leaves 5 as it is and toggles 6 and 7; moving back from 7 to
    // 5 toggles the same two again, so 5 stays selected.
    if (!Anchor || CompareNodePositions(StartNode, Anchor, true) < 0) Toggle(StartNode);
    for (PVirtualNode Run = GetNextVisible(StartNode); Run && Run != EndNode; Run = GetNextVisible(Run)) Toggle(Run);
    if (!Anchor || CompareNodePositions(EndNode, Anchor, true) > 0) Toggle(EndNode);
    // The lazy removals are packed once here, before the collected nodes are added.
    FSelectionCount = PackSelection(FSelection, FSelectionCount);
    FSelection.resize(static_cast<size_t>(FSelectionCount));
    if (Anchor && !Anchor->States.Contains(vsSelected)) AddToTempNodeCache(Anchor);
    if (FTempNodeCount > 0) AddToSelection(FTempNodeCache, static_cast<int32_t>(FTempNodeCount), false);
    ClearTempCache();
}

// Both ends are included. Nodes of the range that are not selected are passed over by
// RemoveFromSelectionLazily, and the array is packed once after the loop.
void TBaseVirtualTree::UnselectNodeRange(PVirtualNode StartNode, PVirtualNode EndNode) {
    if (FSelectionLocked) return;
    VTAssert(EndNode, L"EndNode must not be nil!");
    StartNode = RangeStart(StartNode);
    if (!StartNode) return;
    if (CompareNodePositions(StartNode, EndNode, true) > 0) std::swap(StartNode, EndNode);
    for (PVirtualNode Run = StartNode; Run; Run = GetNextVisible(Run)) {
        RemoveFromSelectionLazily(Run);
        if (Run == EndNode) break;
    }
    FSelectionCount = PackSelection(FSelection, FSelectionCount);
    FSelection.resize(static_cast<size_t>(FSelectionCount));
}

// The focus moves to Node in Column, asking first; a column that may not
// take the focus leaves the focused column as it is.
void TBaseVirtualTree::SetFocusedNodeAndColumn(PVirtualNode Node, TColumnIndex Column) {
    if (!Header()->AllowFocus(Column)) Column = FFocusedColumn;
    // Must be worked out before the next line overwrites FFocusedColumn.
    const bool Changed = Node != FFocusedNode || Column != FFocusedColumn;
    // The new column is in place while DoFocusNode runs, and the old one is kept in case the focus
    // does not move.
    const TColumnIndex OldColumn = std::exchange(FFocusedColumn, Column);
    DoFocusNode(Node, true);
    // The root stands for no focus, so asking for it succeeds when FFocusedNode is null.
    if (FFocusedNode != (Node == FRoot ? nullptr : Node)) {
        FFocusedColumn = OldColumn;
        return;
    }
    CancelEditNode();
    if (Changed) DoFocusChange(FFocusedNode, FFocusedColumn);
}
