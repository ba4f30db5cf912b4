// TBaseVirtualTree: sorting sibling lists.
#include "vtree/BaseTree.h"

#include <exception>

// A stable top-down merge sort of the singly linked run starting at List:
// takes Count nodes off List and answers them sorted, their last one's next
// link cut. Equal nodes keep their order in both directions.
PVirtualNode TBaseVirtualTree::MergeSortSiblings(PVirtualNode& List, uint32_t Count, TColumnIndex Column,
                                                 TSortDirection Direction) {
    if (Count == 1) {
        PVirtualNode Node = List;
        List = List->fNextSibling;
        Node->fNextSibling = nullptr;
        return Node;
    }
    PVirtualNode A = MergeSortSiblings(List, Count / 2, Column, Direction);
    PVirtualNode B = MergeSortSiblings(List, (Count + 1) / 2, Column, Direction);
    TVirtualNode Head{};
    PVirtualNode Tail = &Head;
    while (A && B) {
        // A cancelled operation merges the runs in their current order.
        const int32_t Order = FOperationCanceled ? 0 : DoCompare(A, B, Column);
        const bool TakeB = Direction == sdAscending ? Order > 0 : Order < 0;
        PVirtualNode& Taken = TakeB ? B : A;
        Tail->fNextSibling = Taken;
        Tail = Taken;
        Taken = Taken->fNextSibling;
    }
    Tail->fNextSibling = A ? A : B;
    return Head.fNextSibling;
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

void TBaseVirtualTree::SortChildren(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction) {
    {
        StartOperation(okSortNode);
        TFinally End([this] { EndOperation(okSortNode); });
        // Until the back links are rebuilt they keep the order before the
        // sort, which a comparison that throws is given back: FirstChild is
        // still the first node of it.
        const int Unwinding = std::uncaught_exceptions();
        TFinally Restore([Node, Unwinding] {
            if (std::uncaught_exceptions() == Unwinding) return;
            PVirtualNode Next = nullptr;
            for (PVirtualNode Run = Node->fLastChild; Run; Run = Run->fPrevSibling) {
                Run->fNextSibling = Next;
                Next = Run;
            }
        });
        PVirtualNode List = Node->FirstChild;
        Node->FirstChild = MergeSortSiblings(List, Node->fChildCount, Column, Direction);
    }
    PVirtualNode Previous = nullptr;
    uint32_t Index = 0;
    for (PVirtualNode Run = Node->FirstChild; Run; Run = Run->fNextSibling) {
        Run->fPrevSibling = Previous;
        Run->fIndex = Index++;
        Previous = Run;
    }
    Node->_Filler = UINT32_MAX;  // every index is exact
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
