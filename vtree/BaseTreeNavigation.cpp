// Walks over the nodes: tree order (optionally children above their parent),
// visible nodes, siblings and children, the filtered walks and a node's place
// among its ancestors. Each walk has an initialising form, which initialises
// what it returns or passes, and where offered a NoInit form, which only
// follows existing links.
#include "vtree/BaseTree.h"

namespace {

// The first node from Node on (nil or the root: from the first node) that
// Match accepts, walking without initialisation.
template <class Predicate>
PVirtualNode FindFrom(TBaseVirtualTree& Tree, PVirtualNode Node, bool ConsiderChildrenAbove, Predicate Match) {
    // The search starts after Node, not at it, so passing the last hit back in yields the next
    // match and a loop over all matches moves forward.
    PVirtualNode Run = !Node || Node == Tree.RootNode() ? Tree.GetFirstNoInit(ConsiderChildrenAbove)
                                                        : Tree.GetNextNoInit(Node, ConsiderChildrenAbove);
    while (Run && !Match(Run)) Run = Tree.GetNextNoInit(Run, ConsiderChildrenAbove);
    // Null means that the walk reached the end of the tree without a match.
    return Run;
}

}  // namespace

// ---- Walking helpers ----------------------------------------------------------------

bool TBaseVirtualTree::ChildrenAbove(bool ConsiderChildrenAbove) {
    // Both conditions are needed: the caller has to ask for the order and the tree's paint options
    // have to contain toChildrenAbove. With either missing, the walks use the normal order, parent
    // before children.
    return ConsiderChildrenAbove && TreeOptions()->PaintOptions().Contains(toChildrenAbove);
}

// Does nothing for null or for a node that already carries vsInitialized, so the walks can call it
// on a missing link and more than once on the same node.
inline void TBaseVirtualTree::Touch(PVirtualNode Node, bool DoInit) {
    if (DoInit && Node && !Node->States.Contains(vsInitialized)) InitializeNode(Node);
}

// Call this before reading FirstChild or fLastChild in an initialising walk, since those links are
// only filled once the children have been set up. The node itself is initialised before its
// children.
inline void TBaseVirtualTree::TouchWithChildren(PVirtualNode Node, bool DoInit) {
    Touch(Node, DoInit);
    if (DoInit && !GetChildrenInitialized(Node)) InitializeChildren(Node);
}

// Follows FirstChild down to a node without children, setting up each level before its link is
// read. With A holding B and B holding C, starting at A gives C, the first of the three when
// children stand above their parent. Visibility and expansion play no part. Node must not be null.
PVirtualNode TBaseVirtualTree::DeepestFirst(PVirtualNode Node, bool DoInit) {
    TouchWithChildren(Node, DoInit);
    while (Node->FirstChild) {
        Node = Node->FirstChild;
        TouchWithChildren(Node, DoInit);
    }
    return Node;
}

// ---- Tree order ------------------------------------------------------------------------

PVirtualNode TBaseVirtualTree::WalkFirst(bool ConsiderChildrenAbove, bool DoInit) {
    if (!ChildrenAbove(ConsiderChildrenAbove)) {
        Touch(FRoot->FirstChild, DoInit);
        return FRoot->FirstChild;
    }
    // DeepestFirst dereferences its argument, so an empty tree has to be answered here.
    if (!FRoot->States.Contains(vsHasChildren) || !FRoot->FirstChild) return nullptr;
    return DeepestFirst(FRoot->FirstChild, DoInit);
}

// Null in gives null out, and null is also the result after the last node. The hidden root is not
// a valid start.
PVirtualNode TBaseVirtualTree::WalkNext(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit) {
    if (!Node) return nullptr;
    VTAssert(Node != FRoot, L"Node must not be the hidden root node.");
    PVirtualNode Result = nullptr;
    if (ChildrenAbove(ConsiderChildrenAbove)) {
        // With children above, Node's own children have already been passed. The walk goes on at
        // the deepest first node of the next sibling's subtree, or at the parent once the last
        // sibling is done.
        if (Node->fNextSibling)
            Result = DeepestFirst(Node->fNextSibling, DoInit);
        else if (Node->fParent != FRoot)
            Result = Node->fParent;
    } else {
        TouchWithChildren(Node, DoInit);
        Result = Node->FirstChild;
        // A childless node is followed by the next sibling of itself or of its nearest ancestor
        // that has one. With A holding B, B holding C, and D after A, the node after C is found by
        // trying C, B and then A, which gives D. The climb must stop before the hidden root, whose
        // sibling links point to itself and would return the root as a node.
        for (PVirtualNode Run = Node; !Result && Run != FRoot; Run = Run->fParent) Result = Run->fNextSibling;
    }
    Touch(Result, DoInit);
    return Result;
}

PVirtualNode TBaseVirtualTree::WalkPrevious(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit) {
    if (!Node) return nullptr;
    VTAssert(Node != FRoot, L"Node must not be the hidden root node.");
    PVirtualNode Result = nullptr;
    if (ChildrenAbove(ConsiderChildrenAbove)) {
        TouchWithChildren(Node, DoInit);
        // Mirror of the normal forward step: the parent comes last in its subtree, so its last
        // child precedes it. Without children, the previous sibling of the node or of its nearest
        // ancestor that has one is taken.
        Result = Node->fLastChild;
        for (PVirtualNode Run = Node; !Result && Run != FRoot; Run = Run->fParent) Result = Run->fPrevSibling;
    } else if (Node->fPrevSibling) {
        // The node before this one is the last in the previous sibling's subtree. Passing false
        // makes WalkLast go all the way down; it returns null for a childless sibling, which is
        // then the answer itself.
        Result = WalkLast(Node->fPrevSibling, false, DoInit);
        if (!Result) Result = Node->fPrevSibling;
    } else if (Node->fParent != FRoot) {
        Result = Node->fParent;
    }
    Touch(Result, DoInit);
    return Result;
}

// Node only bounds the search and is not returned: a childless Node gives null. A null Node stands
// for the hidden root and so for the whole tree.
PVirtualNode TBaseVirtualTree::WalkLast(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit) {
    PVirtualNode Result = DoInit ? GetLastChild(Node) : GetLastChildNoInit(Node);
    // With children above, a node follows its whole subtree, so Node's last child already ends the
    // order.
    if (ChildrenAbove(ConsiderChildrenAbove)) return Result;
    // In normal order the last child's descendants come after it, so the loop follows last
    // children until one has none.
    while (Result) {
        PVirtualNode Next = DoInit ? GetLastChild(Result) : GetLastChildNoInit(Result);
        if (!Next) break;
        Result = Next;
    }
    return Result;
}

PVirtualNode TBaseVirtualTree::GetFirst(bool ConsiderChildrenAbove) { return WalkFirst(ConsiderChildrenAbove, true); }

PVirtualNode TBaseVirtualTree::GetFirstNoInit(bool ConsiderChildrenAbove) {
    return WalkFirst(ConsiderChildrenAbove, false);
}

PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkNext(Node, ConsiderChildrenAbove, true);
}

PVirtualNode TBaseVirtualTree::GetNextNoInit(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkNext(Node, ConsiderChildrenAbove, false);
}

PVirtualNode TBaseVirtualTree::GetPrevious(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkPrevious(Node, ConsiderChildrenAbove, true);
}

PVirtualNode TBaseVirtualTree::GetPreviousNoInit(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkPrevious(Node, ConsiderChildrenAbove, false);
}

PVirtualNode TBaseVirtualTree::GetLast(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkLast(Node, ConsiderChildrenAbove, true);
}

PVirtualNode TBaseVirtualTree::GetLastNoInit(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkLast(Node, ConsiderChildrenAbove, false);
}

// ---- Children and siblings -------------------------------------------------------------

PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode Node) {
    // Null stands for the hidden root, which gives the first top-level node.
    if (!Node) Node = FRoot;
    TouchWithChildren(Node, true);
    Touch(Node->FirstChild, true);
    return Node->FirstChild;
}

PVirtualNode TBaseVirtualTree::GetLastChild(PVirtualNode Node) {
    if (!Node) Node = FRoot;
    TouchWithChildren(Node, true);
    Touch(Node->fLastChild, true);
    return Node->fLastChild;
}

PVirtualNode TBaseVirtualTree::GetLastChildNoInit(PVirtualNode Node) {
    if (!Node) Node = FRoot;
    // The flag is tested before the link is used, so a node not marked as having children gives
    // null.
    return Node->States.Contains(vsHasChildren) ? Node->fLastChild : nullptr;
}

// The hidden root's sibling links point to itself; it has no siblings.
PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode Node) {
    if (!Node || Node == FRoot) return nullptr;
    Touch(Node->fNextSibling, true);
    return Node->fNextSibling;
}

PVirtualNode TBaseVirtualTree::GetPreviousSibling(PVirtualNode Node) {
    PVirtualNode Result = GetPreviousSiblingNoInit(Node);
    Touch(Result, true);
    return Result;
}

PVirtualNode TBaseVirtualTree::GetPreviousSiblingNoInit(PVirtualNode Node) {
    return !Node || Node == FRoot ? nullptr : Node->fPrevSibling;
}

bool TBaseVirtualTree::IsShowing(PVirtualNode Node, bool IncludeFiltered) {
    // Looks at Node's own vsVisible flag, not at its ancestors: a node under a collapsed or hidden
    // parent can still pass.
    return Node->States.Contains(vsVisible) && (IncludeFiltered || !GetEffectivelyFiltered(Node));
}

PVirtualNode TBaseVirtualTree::GetFirstVisibleChild(PVirtualNode Node, bool IncludeFiltered) {
    // GetFirstChild and GetNextSibling initialise each candidate before its flags are tested.
    // Whether Node is expanded is not considered.
    PVirtualNode Result = GetFirstChild(Node);
    while (Result && !IsShowing(Result, IncludeFiltered)) Result = GetNextSibling(Result);
    return Result;
}

PVirtualNode TBaseVirtualTree::GetNextVisibleSibling(PVirtualNode Node, bool IncludeFiltered) {
    VTAssert(Node && Node != FRoot, L"Invalid parameter.");
    PVirtualNode Result = GetNextSibling(Node);
    while (Result && !IsShowing(Result, IncludeFiltered)) Result = GetNextSibling(Result);
    return Result;
}

// ---- Visible nodes -----------------------------------------------------------------------

PVirtualNode TBaseVirtualTree::WalkFirstVisible(PVirtualNode Node, bool ConsiderChildrenAbove, bool IncludeFiltered,
                                                bool DoInit) {
    if (!Node) Node = FRoot;
    // Node is initialised before vsHasChildren is read, so that the test sees the flag as it
    // stands after initialisation.
    Touch(Node, DoInit);
    if (!Node->States.Contains(vsHasChildren)) return nullptr;
    PVirtualNode Result = DoInit ? GetFirstChild(Node) : Node->FirstChild;
    if (ChildrenAbove(ConsiderChildrenAbove)) {
        while (Result) {
            if (!Result->States.Contains(vsVisible)) {
                if (Result->fNextSibling) {
                    Result = Result->fNextSibling;
                    Touch(Result, DoInit);
                } else {
                    // All siblings up to the last were hidden, so their parent comes next in this
                    // order, or null below the hidden root. The break matters: with a shown,
                    // expanded A whose children B and C are hidden, testing A again would descend
                    // to B and repeat forever.
                    Result = Result->fParent == FRoot ? nullptr : Result->fParent;
                    break;
                }
                continue;
            }
            TouchWithChildren(Result, DoInit);
            // A collapsed or childless node is the first one shown here. Otherwise its first child
            // comes before it and the descent goes on.
            if (!Result->States.Contains(vsExpanded) || !Result->FirstChild) break;
            Result = Result->FirstChild;
            Touch(Result, DoInit);
        }
    } else {
        // Runs past Node's own subtree when none of its children is visible.
        while (Result && !Result->States.Contains(vsVisible)) {
            PVirtualNode Run = Result;
            // A hidden node takes its subtree with it, so the search skips its children and goes
            // to the next sibling of the node or of its nearest ancestor that has one.
            for (Result = nullptr; !Result && Run != FRoot; Run = Run->fParent) Result = Run->fNextSibling;
            Touch(Result, DoInit);
        }
    }
    // The search above looks at visibility alone. A filtered hit is only a starting point, and
    // WalkNextVisible moves on from it.
    if (Result && !IncludeFiltered && GetEffectivelyFiltered(Result))
        Result = WalkNextVisible(Result, ConsiderChildrenAbove, DoInit);
    return Result;
}

// Where a walk over visible nodes goes on from Node: Node itself when it is
// shown; else the top of the hidden subtree it lies in, or, with Collapsed
// set, the shown collapsed node that hides it.
inline PVirtualNode TBaseVirtualTree::ShownStart(PVirtualNode Node, bool& Collapsed) {
    // Top is overwritten on the way up, so it ends as the highest node that is hidden or lies
    // under a collapsed parent, and everything above it is shown. The root has to carry
    // vsExpanded, or each top-level node would count as hidden by it.
    PVirtualNode Top = nullptr;
    for (PVirtualNode Run = Node; Run != FRoot; Run = Run->fParent)
        if (!Run->States.Contains(vsVisible) || !Run->fParent->States.Contains(vsExpanded)) Top = Run;
    // With A collapsed, B in A and C in B, starting at C gives Top B, so Collapsed is true and A
    // is returned. With A expanded and B hidden, Top is again B, but Collapsed is false and B
    // itself is returned.
    Collapsed = Top && !Top->fParent->States.Contains(vsExpanded);
    if (!Top) return Node;
    return Collapsed ? Top->fParent : Top;
}

// Node may itself be hidden: ShownStart first moves to a place from which the walk can go on. The
// inner loop then finds the next node with vsVisible, and the outer loop repeats until
// GetEffectivelyVisible accepts the result or the tree ends.
PVirtualNode TBaseVirtualTree::WalkNextVisible(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit) {
    if (!Node) return nullptr;
    VTAssert(Node != FRoot, L"Node must not be the hidden root node.");
    const bool Above = ChildrenAbove(ConsiderChildrenAbove);
    PVirtualNode Result = Node;
    do {
        bool Collapsed;
        PVirtualNode Q = ShownStart(Result, Collapsed);
        // Children above their parent: the collapsed node follows what it hides.
        if (Above && Collapsed) {
            Result = Q;
            // In a do loop this jumps to the closing condition, so the collapsed node is returned
            // if it is effectively visible. If not, the next round starts from it; ShownStart then
            // returns the node itself with Collapsed false, and the walk moves on.
            continue;
        }
        for (;;) {
            PVirtualNode Candidate = nullptr;
            Touch(Q, DoInit);
            if (Above) {
                if (Q->fNextSibling) {
                    Candidate = Q->fNextSibling;
                    Touch(Candidate, DoInit);
                    // Descends to the first shown node of the sibling's subtree, but only through
                    // visible, expanded nodes. It may stop on a hidden child, which the check
                    // below then steps over.
                    while (Candidate->States.Contains(vsVisible) && Candidate->States.Contains(vsExpanded)) {
                        TouchWithChildren(Candidate, DoInit);
                        if (!Candidate->FirstChild) break;
                        Candidate = Candidate->FirstChild;
                        Touch(Candidate, DoInit);
                    }
                } else if (Q->fParent != FRoot) {
                    Candidate = Q->fParent;
                }
            } else {
                // Children are entered only below a visible, expanded node. A start hidden by
                // collapsed A therefore goes on at the next sibling of A, or of the nearest
                // ancestor of A that has one.
                if (Q->States.Contains(vsVisible) && Q->States.Contains(vsExpanded)) {
                    TouchWithChildren(Q, DoInit);
                    Candidate = Q->FirstChild;
                }
                for (PVirtualNode Run = Q; !Candidate && Run != FRoot; Run = Run->fParent)
                    Candidate = Run->fNextSibling;
                Touch(Candidate, DoInit);
            }
            if (!Candidate || Candidate->States.Contains(vsVisible)) {
                Result = Candidate;
                break;
            }
            // A hidden candidate becomes the new starting point, and neither order enters its
            // children. With childless A, hidden B holding C, and D as siblings, the normal walk
            // from A tries B, skips C and returns D.
            Q = Candidate;
        }
    } while (Result && !GetEffectivelyVisible(Result));
    VTAssert(Result != Node, L"Node cannot be its own visible successor.");
    return Result;
}

// Mirror of WalkNextVisible, with the roles of the two orders exchanged: here the normal order
// returns the collapsed node for a start hidden below it, while with children above the walk goes
// on before that node.
PVirtualNode TBaseVirtualTree::WalkPreviousVisible(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit) {
    if (!Node) return nullptr;
    VTAssert(Node != FRoot, L"Node must not be the hidden root node.");
    const bool Above = ChildrenAbove(ConsiderChildrenAbove);
    PVirtualNode Result = Node;
    do {
        bool Collapsed;
        PVirtualNode Q = ShownStart(Result, Collapsed);
        // Normal order: the collapsed node precedes what it hides.
        if (!Above && Collapsed) {
            Result = Q;
            continue;
        }
        for (;;) {
            PVirtualNode Candidate = nullptr;
            Touch(Q, DoInit);
            if (Above) {
                if (Q->States.Contains(vsVisible) && Q->States.Contains(vsExpanded)) {
                    TouchWithChildren(Q, DoInit);
                    Candidate = Q->fLastChild;
                }
                // Without shown children to enter, the previous sibling of Q or of its nearest
                // ancestor that has one is next. As in the other climbs, the hidden root's sibling
                // links must not be read.
                for (PVirtualNode Run = Q; !Candidate && Run != FRoot; Run = Run->fParent)
                    Candidate = Run->fPrevSibling;
                Touch(Candidate, DoInit);
            } else {
                if (Q->fPrevSibling) {
                    Candidate = Q->fPrevSibling;
                    Touch(Candidate, DoInit);
                    // In normal order a subtree ends with its last shown descendant, so the walk
                    // goes down the last children of the previous sibling as long as they are
                    // visible and expanded.
                    while (Candidate->States.Contains(vsVisible) && Candidate->States.Contains(vsExpanded)) {
                        TouchWithChildren(Candidate, DoInit);
                        if (!Candidate->fLastChild) break;
                        Candidate = Candidate->fLastChild;
                        Touch(Candidate, DoInit);
                    }
                } else if (Q->fParent != FRoot) {
                    Candidate = Q->fParent;
                }
            }
            if (!Candidate || Candidate->States.Contains(vsVisible)) {
                Result = Candidate;
                break;
            }
            // With expanded A holding B and C, followed by D, the normal walk from D first tries
            // C. If C is hidden it goes on to B, and if B is hidden too, to their parent A.
            Q = Candidate;
        }
    } while (Result && !GetEffectivelyVisible(Result));
    VTAssert(Result != Node, L"Node cannot be its own visible predecessor.");
    return Result;
}

PVirtualNode TBaseVirtualTree::GetFirstVisible(PVirtualNode Node, bool ConsiderChildrenAbove, bool IncludeFiltered) {
    return WalkFirstVisible(Node, ConsiderChildrenAbove, IncludeFiltered, true);
}

PVirtualNode TBaseVirtualTree::GetFirstVisibleNoInit(PVirtualNode Node, bool ConsiderChildrenAbove,
                                                     bool IncludeFiltered) {
    return WalkFirstVisible(Node, ConsiderChildrenAbove, IncludeFiltered, false);
}

PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkNextVisible(Node, ConsiderChildrenAbove, true);
}

PVirtualNode TBaseVirtualTree::GetNextVisibleNoInit(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkNextVisible(Node, ConsiderChildrenAbove, false);
}

PVirtualNode TBaseVirtualTree::GetPreviousVisible(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkPreviousVisible(Node, ConsiderChildrenAbove, true);
}

PVirtualNode TBaseVirtualTree::GetPreviousVisibleNoInit(PVirtualNode Node, bool ConsiderChildrenAbove) {
    return WalkPreviousVisible(Node, ConsiderChildrenAbove, false);
}

// Only visible children are searched: a hidden node hides its whole subtree.
PVirtualNode TBaseVirtualTree::LastVisibleBelow(PVirtualNode Node, bool Above, bool IncludeFiltered) {
    // Goes through the children from last to first and recurses into those with shown children, so
    // the first hit is the last node in the chosen order. Null means that nothing below Node is
    // shown.
    for (PVirtualNode Child = Node->fLastChild; Child; Child = Child->fPrevSibling) {
        const bool Showing = IsShowing(Child, IncludeFiltered);
        // Tests vsVisible rather than Showing, so the children of a filtered but visible node are
        // still searched.
        const bool HasShownChildren = Child->States.Contains(vsVisible) && Child->States.Contains(vsHasChildren) &&
                                      Child->States.Contains(vsExpanded) &&
                                      !Child->States.Contains(vsAllChildrenHidden);
        // The two orders differ only in when the child itself is tested. With expanded A holding a
        // shown, childless B, children above gives A, since it follows B, while the normal order
        // looks below A first and gives B.
        if (Above && Showing) return Child;
        if (HasShownChildren)
            if (PVirtualNode Result = LastVisibleBelow(Child, Above, IncludeFiltered)) return Result;
        if (!Above && Showing) return Child;
    }
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetLastVisibleNoInit(PVirtualNode Node, bool ConsiderChildrenAbove,
                                                    bool IncludeFiltered) {
    if (!Node) Node = FRoot;
    // Nothing below Node is shown if Node or an ancestor is collapsed. The hidden root is left out
    // of this test.
    for (PVirtualNode Run = Node; Run != FRoot; Run = Run->fParent)
        if (!Run->States.Contains(vsExpanded)) return nullptr;
    return LastVisibleBelow(Node, ChildrenAbove(ConsiderChildrenAbove), IncludeFiltered);
}

PVirtualNode TBaseVirtualTree::GetLastVisible(PVirtualNode Node, bool ConsiderChildrenAbove, bool IncludeFiltered) {
    // The search itself follows existing links only, and just the path to the found node is
    // initialised afterwards. This avoids initialising every node passed on the way.
    PVirtualNode Result = GetLastVisibleNoInit(Node, ConsiderChildrenAbove, IncludeFiltered);
    if (!Node) Node = FRoot;
    // Ancestors first, so that each node is initialised under an initialised parent.
    TNodeArray Path;
    // The path is gathered from the result upwards and leaves out Node and the root. For a result
    // C in B in Node it holds C, B, and the reverse loop initialises B before C.
    for (PVirtualNode Run = Result; Run && Run != Node && Run != FRoot; Run = Run->fParent) Path.push_back(Run);
    for (auto Run = Path.rbegin(); Run != Path.rend(); ++Run) Touch(*Run, true);
    return Result;
}

// ---- Filtered walks ------------------------------------------------------------------------

PVirtualNode TBaseVirtualTree::GetFirstChecked(TCheckState State, bool ConsiderChildrenAbove) {
    return GetNextChecked(nullptr, State, ConsiderChildrenAbove);
}

PVirtualNode TBaseVirtualTree::GetNextChecked(PVirtualNode Node, TCheckState State, bool ConsiderChildrenAbove) {
    // The check state is tested on nodes as they are, initialised or not; only the node found is
    // initialised before it is returned.
    PVirtualNode Result = FindFrom(*this, Node, ConsiderChildrenAbove,
                                   [this, State](PVirtualNode Run) { return GetCheckState(Run) == State; });
    Touch(Result, true);
    return Result;
}

PVirtualNode TBaseVirtualTree::GetNextChecked(PVirtualNode Node, bool ConsiderChildrenAbove) {
    // Without an explicit state, the search looks for csCheckedNormal.
    return GetNextChecked(Node, csCheckedNormal, ConsiderChildrenAbove);
}

PVirtualNode TBaseVirtualTree::GetFirstSelected(bool ConsiderChildrenAbove) {
    return GetNextSelected(nullptr, ConsiderChildrenAbove);
}

PVirtualNode TBaseVirtualTree::GetNextSelected(PVirtualNode Node, bool ConsiderChildrenAbove) {
    // With nothing selected, the walk over the whole tree is saved.
    if (FSelectionCount == 0) return nullptr;
    PVirtualNode Result =
        FindFrom(*this, Node, ConsiderChildrenAbove, [](PVirtualNode Run) { return Run->States.Contains(vsSelected); });
    Touch(Result, true);
    return Result;
}

PVirtualNode TBaseVirtualTree::GetFirstCutCopy(bool ConsiderChildrenAbove) {
    return GetNextCutCopy(nullptr, ConsiderChildrenAbove);
}

PVirtualNode TBaseVirtualTree::GetNextCutCopy(PVirtualNode Node, bool ConsiderChildrenAbove) {
    // Without a pending cut or copy the answer is null at once, and vsCutOrCopy flags are not
    // looked at.
    if (!FStates.Contains(tsCopyPending) && !FStates.Contains(tsCutPending)) return nullptr;
    PVirtualNode Result = FindFrom(*this, Node, ConsiderChildrenAbove,
                                   [](PVirtualNode Run) { return Run->States.Contains(vsCutOrCopy); });
    Touch(Result, true);
    return Result;
}

PVirtualNode TBaseVirtualTree::GetFirstInitialized(bool ConsiderChildrenAbove) {
    return GetNextInitialized(nullptr, ConsiderChildrenAbove);
}

PVirtualNode TBaseVirtualTree::GetNextInitialized(PVirtualNode Node, bool ConsiderChildrenAbove) {
    // No initialisation is needed on the result, since a match already carries vsInitialized.
    return FindFrom(*this, Node, ConsiderChildrenAbove,
                    [](PVirtualNode Run) { return Run->States.Contains(vsInitialized); });
}

// ---- A node's place -----------------------------------------------------------------------

PVirtualNode TBaseVirtualTree::GetVisibleParent(PVirtualNode Node, bool IncludeFiltered) {
    VTAssert(Node, L"Node must not be nil.");
    VTAssert(Node != FRoot, L"Node must not be the hidden root node.");
    // The search starts at the parent, so Node's own state does not matter. If no ancestor
    // qualifies, the result is the hidden root, not null, and callers have to be ready for that.
    PVirtualNode Result = Node->fParent;
    while (Result != FRoot && !(FullyVisible(Result) && (IncludeFiltered || !GetEffectivelyFiltered(Result))))
        Result = Result->fParent;
    return Result;
}

PVirtualNode TBaseVirtualTree::GetTopInvisibleParent(PVirtualNode Node) {
    VTAssert(Node, L"Node must not be nil.");
    VTAssert(Node != FRoot, L"Node must not be the hidden root node.");
    // Later finds replace earlier ones, so the highest hidden ancestor remains, or null if there
    // is none. Node itself is not tested: with A collapsed, B in A and C in B, the result is B for
    // C but null for B.
    PVirtualNode Result = nullptr;
    for (PVirtualNode Run = Node->fParent; Run != FRoot; Run = Run->fParent)
        if (!Run->States.Contains(vsVisible) || !Run->fParent->States.Contains(vsExpanded)) Result = Run;
    return Result;
}

// Counting the hidden root's children is enough, since every other node lies below a top-level
// one.
bool TBaseVirtualTree::IsEmpty() { return ChildCount(FRoot) == 0; }
