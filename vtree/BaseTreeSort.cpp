// TBaseVirtualTree: sorting sibling lists.
#include "vtree/BaseTree.h"

#include <algorithm>
#include <vector>

namespace {

// How many nodes of a run ahead of the one compared are fetched into the
// cache: a long list's nodes lie spread over memory once it is sorted.
constexpr ptrdiff_t FetchAhead = 8;

// The node's record and the start of its data, which a comparison reads.
void Prefetch(PVirtualNode Node) {
    __builtin_prefetch(Node);
    __builtin_prefetch(Node->Data());
}

}  // namespace

// A stable top-down merge sort of the Count nodes at Nodes, in place: the
// first Count / 2 nodes are sorted, then the others, then the two runs are
// merged head by head, so that the comparisons are those of a merge sort of
// the linked list. Room holds Count / 2 nodes: the first run moves there and
// the merge fills Nodes from the front, never overtaking the second run's
// head, whose rest is then in place already. The nodes are sorted as an
// array because each step of a merge then knows the nodes that follow,
// where walking the list would wait for each node's link. The room is half
// the size of a second array of all of them: a long list's sort touches
// that memory for the first time, each new page a fault. Equal nodes keep
// their order in both directions.
void TBaseVirtualTree::MergeSortSiblings(PVirtualNode* Nodes, PVirtualNode* Room, uint32_t Count,
                                         TColumnIndex Column, TSortDirection Direction) {
    if (Count < 2) return;
    const uint32_t Half = Count / 2;
    MergeSortSiblings(Nodes, Room, Half, Column, Direction);
    MergeSortSiblings(Nodes + Half, Room, Count - Half, Column, Direction);
    PVirtualNode* A = Room;
    PVirtualNode* const AEnd = std::copy(Nodes, Nodes + Half, Room);
    PVirtualNode* B = Nodes + Half;
    PVirtualNode* const BEnd = Nodes + Count;
    PVirtualNode* Merged = Nodes;
    const auto Take = [&Merged](PVirtualNode*& Run, PVirtualNode* RunEnd) {
        *Merged++ = *Run++;
        if (RunEnd - Run > FetchAhead) Prefetch(Run[FetchAhead]);
    };
    while (A != AEnd && B != BEnd) {
        // A cancelled operation merges the runs in their current order.
        const int32_t Order = FOperationCanceled ? 0 : DoCompare(*A, *B, Column);
        if (Direction == sdAscending ? Order > 0 : Order < 0)
            Take(B, BEnd);
        else
            Take(A, AEnd);
    }
    std::copy(A, AEnd, Merged);
}

void TBaseVirtualTree::Sort(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction, bool DoInit) {
    StopCacheValidation(true);
    if (FStates.Contains(tsEditPending)) {
        KillTreeTimer(EditTimer);
        DoStateChange({}, {tsEditPending});
    }
    if (FStates.Contains(tsEditing) && !FinishEditing(false)) return;
    if (!Node) Node = FRoot;
    if (!Node->States.Contains(vsHasChildren)) return;
    if (DoInit) {
        if (Node->fChildCount == 0)
            InitializeChildren(Node);
        else
            ValidateChildren(Node, false);
    }
    if (Node->fChildCount > 1) SortChildren(Node, Column, Direction);
    if (FUpdateCount == 0) {
        ValidateCache();
        Invalidate();
    }
}

// The list's links change only once the order is known: a comparison that
// throws leaves the siblings in their order before the sort.
void TBaseVirtualTree::SortChildren(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction) {
    std::vector<PVirtualNode> Sorted;
    Sorted.reserve(Node->fChildCount);
    for (PVirtualNode Run = Node->FirstChild; Run; Run = Run->fNextSibling) Sorted.push_back(Run);
    {
        StartOperation(okSortNode);
        TFinally End([this] { EndOperation(okSortNode); });
        std::vector<PVirtualNode> Room(Sorted.size() / 2);
        MergeSortSiblings(Sorted.data(), Room.data(), static_cast<uint32_t>(Sorted.size()), Column, Direction);
    }
    PVirtualNode Previous = nullptr;
    uint32_t Index = 0;
    for (PVirtualNode Run : Sorted) {
        // Only the links are written: the data stays out of the cache.
        if (Index + FetchAhead < static_cast<ptrdiff_t>(Sorted.size()))
            __builtin_prefetch(Sorted[Index + FetchAhead], 1);
        Run->fPrevSibling = Previous;
        if (Previous) Previous->fNextSibling = Run;
        Run->fIndex = Index++;
        Previous = Run;
    }
    Previous->fNextSibling = nullptr;
    Node->FirstChild = Sorted.front();
    Node->_Filler = TVirtualNode::AllIndexesExact;  // every index is exact
    Node->fLastChild = Previous;
    InvalidateCache();
}

void TBaseVirtualTree::SortTree(TColumnIndex Column, TSortDirection Direction, bool DoInit) {
    if (FRoot->TotalCount <= 2 || !FRoot->FirstChild) return;
    ++FUpdateCount;
    TFinally Done([this] {
        if (FUpdateCount > 0) --FUpdateCount;
        if (FUpdateCount == 0) {
            ValidateCache();
            Invalidate();
        }
    });
    if (Column >= NoColumn) {
        StartOperation(okSortTree);
        TFinally End([this] { EndOperation(okSortTree); });
        SortSubtree(FRoot, Column, Direction, DoInit);
    }
    InvalidateCache();
}

// With toAutoSort, collapsed subtrees wait until they are expanded.
void TBaseVirtualTree::SortSubtree(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction, bool DoInit) {
    Sort(Node, Column, Direction, DoInit);
    const bool AutoSort = TreeOptions()->AutoOptions().Contains(toAutoSort);
    for (PVirtualNode Child = Node->FirstChild; Child && !FOperationCanceled; Child = Child->fNextSibling) {
        if (DoInit && !Child->States.Contains(vsInitialized)) InitializeNode(Child);
        if (Child->States.Contains(vsInitialized) && (!AutoSort || Child->States.Contains(vsExpanded)))
            SortSubtree(Child, Column, Direction, DoInit);
    }
}

// Without a comparison handler every order stays as it is, so the automatic
// sort after each insertion is not worth its walk.
bool TBaseVirtualTree::AutoSortWanted() {
    return TreeOptions()->AutoOptions().Contains(toAutoSort) && Header()->SortColumn() > InvalidColumn &&
           OnCompareNodes;
}

void TBaseVirtualTree::AutoSort(PVirtualNode Node, bool DoInit) {
    if (AutoSortWanted()) Sort(Node, Header()->SortColumn(), Header()->SortDirection(), DoInit);
}
