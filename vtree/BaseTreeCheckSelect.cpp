// Check states with their propagation through the hierarchy, the selection
// effect of clicks, and the timing of animations.
#include <algorithm>
#include <cmath>

#include "frame/Forms.h"
#include "vtree/BaseTree.h"
#include "vtree/Utils.h"

#include <mmsystem.h>  // after windows.h, which the tree brings

namespace {

// Handles what user input does to a tree's check marks and selection, plus two timing helpers. A
// check change enters at DoCheckClick; ApplyCheckState pushes it to the children of a tri-state
// node and CheckParentCheckState carries it upwards by calling DoCheckClick on the parent, with
// the vsChecking mark stopping the recursion from turning back. UpdateRectangleSelection compares
// the old and new selection bands through one of two collectors, which queue additions in
// FTempNodeCache and remove nodes lazily, and then commits both in one batch.
// ChangeTreeStatesAsync moves state changes to the UI thread, and Animate runs a callback against
// the clock.
bool IsCheckBoxType(TCheckType Type) { return Type == ctTriStateCheckBox || Type == ctCheckBox; }

// What the children of a tri-state node hold after it pushed a state down.
struct TChildCheckCounts {
    bool Unchecked = false;
    bool Checked = false;
    bool Mixed = false;

    // The parent's state: mixed over any mixed child or over checked beside
    // unchecked children; Value when no child is checked or mixed.
    TCheckState ParentState(TCheckState Value) const {
        if (Mixed) return csMixedNormal;
        if (Checked) return Unchecked ? csMixedNormal : csCheckedNormal;
        // Also reached when no child was counted. Checking a node whose only children are disabled
        // and unchecked counts none of them, so the node still takes the requested state.
        return Value;
    }
};

// Whether the text span Left..Right of the row Top..Bottom meets R.
bool SpanMeetsRect(int32_t Left, int32_t Right, int32_t Top, int32_t Bottom, const TRect& R) {
    // Touching edges count horizontally but not vertically: a span ending at 50 meets a band
    // starting at 50, while the row 20..40 does not meet a band whose bottom is 20. Adjacent rows
    // therefore never both claim a shared border.
    return Right >= R.left && R.right >= Left && R.top < Bottom && Top < R.bottom;
}

}  // namespace

// ---- Check states -------------------------------------------------------------------

void TBaseVirtualTree::DoCheckClick(PVirtualNode Node, TCheckState NewCheckState) {
    // A false result covers an unchanged state, a node already being changed and a parent that
    // refused its new state; DoChecked and the selection sync are skipped in each case.
    if (!ApplyCheckState(Node, NewCheckState)) return;
    DoChecked(Node);
    if (IsCheckboxSelectionSynced(Node)) SetSelected(Node, NewCheckState == csCheckedNormal);
}

// Stores Value in Node after settling it against the children, then lets the parent follow. The
// stored state can differ from the requested one, because a tri-state node with children that keep
// their own state may end up mixed.
bool TBaseVirtualTree::ApplyCheckState(PVirtualNode Node, TCheckState Value) {
    // The mark makes the call non-reentrant per node. While a parent pushes its state down, its
    // children see vsChecking on it and do not recompute it for every child; a parent updated from
    // below likewise cannot change the child that started it.
    if (Node->States.Contains(vsChecking)) return false;
    Node->States.Include(vsChecking);
    TFinally Unmark([Node] { Node->States.Exclude(vsChecking); });
    // Initialization comes before the comparison so that CheckState is read from an initialized
    // node.
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    if (Node->CheckState == Value) return false;

    // Nested calls for children and parents share one update block: only the outermost call enters
    // tsCheckPropagation and BeginUpdate, and only the last one to finish leaves them.
    if (FCheckPropagationCount++ == 0) {
        DoStateChange({tsCheckPropagation});
        BeginUpdate();
    }
    // Declared after Unmark, so it runs first on every exit: the update block closes while Node
    // still carries vsChecking.
    TFinally EndPropagation([this] {
        if (--FCheckPropagationCount > 0) return;
        DoStateChange({}, {tsCheckPropagation});
        EndUpdate();
    });

    const bool Tracking = TreeOptions()->AutoOptions().Contains(toAutoTristateTracking);
    if (Tracking && Node->CheckType == ctTriStateCheckBox && Node->FirstChild &&
        (Value == csUncheckedNormal || Value == csCheckedNormal)) {
        // Unchecking counts disabled children by their look; checking leaves them out.
        const bool Unchecking = Value == csUncheckedNormal;
        TChildCheckCounts Counts;
        for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) {
            if (!IsCheckBoxType(Child->CheckType)) continue;
            // Disabled children keep their state. The state is read back afterwards instead of
            // assuming Value, since a child may settle on something else, such as mixed from its
            // own children.
            if (!CheckStateIsDisabled(GetCheckState(Child))) SetCheckState(Child, Value);
            const TCheckState State = GetCheckState(Child);
            const TCheckState Counted = Unchecking ? CheckStateEnabled(State) : State;
            Counts.Unchecked |= Counted == csUncheckedNormal;
            Counts.Checked |= Counted == csCheckedNormal;
            Counts.Mixed |= State == csMixedNormal;
        }
        // Example: unchecking a node with one enabled child and one disabled checked child leaves
        // the first unchecked and counts the second as checked, so the node becomes mixed.
        // Checking a node beside a disabled unchecked child ignores that child and gives checked.
        Value = Counts.ParentState(Value);
    }

    if (Node->CheckType == ctRadioButton && Value == csCheckedNormal) {
        // The loop clears Node as well, so Node's own state must be stored after it. The siblings
        // are written directly, without DoChecked, and the whole tree is repainted because any of
        // their rows may have changed.
        for (PVirtualNode Sibling = Node->fParent->FirstChild; Sibling; Sibling = Sibling->fNextSibling)
            if (Sibling->CheckType == ctRadioButton) Sibling->CheckState = csUncheckedNormal;
        Invalidate();
    }
    Node->CheckState = Value;

    PVirtualNode Parent = Node->fParent;
    // The parent's CheckType and States are read next, so it has to be initialized first.
    if (Parent != FRoot && !Parent->States.Contains(vsInitialized)) InitializeNode(Parent);
    bool Result = true;
    // The parent follows only if it is tri-state, enabled and not itself in the middle of a
    // change. If it refuses, Node keeps its new state and is still repainted, but the result is
    // false.
    if (Tracking && Parent != FRoot && !Parent->States.Contains(vsChecking) &&
        !Parent->States.Contains(vsDisabled) && IsCheckBoxType(Node->CheckType) &&
        Parent->CheckType == ctTriStateCheckBox)
        Result = CheckParentCheckState(Node, Value);
    InvalidateNode(Node);
    return Result;
}

// Derives the parent's state from its check box children, taking NewCheckState for Node, and asks
// DoChecking before applying it. DoCheckClick on the parent then repeats this one level up, so a
// change climbs until a level is unchanged, refuses or is not eligible.
bool TBaseVirtualTree::CheckParentCheckState(PVirtualNode Node, TCheckState NewCheckState) {
    PVirtualNode Parent = Node->fParent;
    uint32_t CheckCount = 0;
    uint32_t CheckedCount = 0;
    bool Mixed = false;
    for (PVirtualNode Run = Parent->FirstChild; Run; Run = Run->fNextSibling) {
        if (!IsCheckBoxType(Run->CheckType)) continue;
        const TCheckState State = Run == Node ? NewCheckState : GetCheckState(Run);
        ++CheckCount;
        if (CheckStateIsChecked(State)) ++CheckedCount;
        Mixed |= State == csMixedNormal;
    }
    TCheckState ParentState = csUncheckedNormal;
    // With three check box children, two checked ones give 2 < 3 and so mixed, while three give
    // checked. Children of other check types are left out of both counts and cannot hold the
    // parent at mixed.
    if (CheckedCount > 0 || Mixed) ParentState = CheckedCount < CheckCount ? csMixedNormal : csCheckedNormal;
    if (!DoChecking(Parent, ParentState)) return false;
    DoCheckClick(Parent, ParentState);
    return true;
}

void TBaseVirtualTree::SetCheckStateForAll(TCheckState aCheckState, bool pSelectedOnly, bool pExcludeDisabled) {
    const HCURSOR OldCursor = ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    BeginUpdate();
    TFinally Restore([this, OldCursor] {
        ::SetCursor(OldCursor);
        EndUpdate();
    });
    // The next node is looked up only after Run has been changed, so a selection altered by that
    // change already affects the walk.
    auto Next = [this, pSelectedOnly](PVirtualNode Node) {
        return pSelectedOnly ? GetNextSelected(Node) : GetNext(Node);
    };
    for (PVirtualNode Run = pSelectedOnly ? GetFirstSelected() : GetFirst(); Run; Run = Next(Run))
        if (!pExcludeDisabled || !CheckStateIsDisabled(GetCheckState(Run))) SetCheckState(Run, aCheckState);
}

// Walks the tree on each call, so the cost grows with the node count. Only csCheckedNormal
// matches; mixed and disabled checked nodes are not counted.
uint32_t TBaseVirtualTree::CheckedCount() {
    uint32_t Result = 0;
    for (PVirtualNode Run = GetFirstChecked(csCheckedNormal); Run; Run = GetNextChecked(Run, csCheckedNormal))
        ++Result;
    return Result;
}

uint32_t TBaseVirtualTree::CutCopyCount() {
    uint32_t Result = 0;
    for (PVirtualNode Run = GetFirstCutCopy(); Run; Run = GetNextCutCopy(Run)) ++Result;
    return Result;
}

// ---- Click selection ------------------------------------------------------------------

void TBaseVirtualTree::ApplyClickSelection(PVirtualNode, PVirtualNode NewNode, TShiftState Shift, bool DragPending) {
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool ShiftKey = Shift.Contains(ssShift);
    if (Ctrl && ShiftKey) {
        SelectNodeRange(FRangeAnchor, NewNode, true);
    } else if (Ctrl) {
        // The anchor is where a later Shift click starts its range. Under
        // toSiblingSelectConstraint a Ctrl click leaves it in place.
        if (!TreeOptions()->SelectionOptions().Contains(toSiblingSelectConstraint)) FRangeAnchor = NewNode;
        // With a drag pending the selection stays as it is; the toggle is only noted in the tree's
        // states.
        if (DragPending)
            DoStateChange({tsToggleFocusedSelection});
        else if (NewNode->States.Contains(vsSelected))
            RemoveFromSelection(NewNode);
        else
            AddToSelection(NewNode, true);
    } else if (ShiftKey) {
        // Without an earlier anchor the range starts at the first top-level node. In an empty tree
        // that is null too, and nothing is selected.
        if (!FRangeAnchor) FRangeAnchor = FRoot->FirstChild;
        if (FRangeAnchor) {
            SelectNodeRange(FRangeAnchor, NewNode, false);
            Invalidate();
        }
    } else {
        // Only adds the node; other selected nodes are not cleared here.
        if (!NewNode->States.Contains(vsSelected)) AddToSelection(NewNode, true);
        FRangeAnchor = NewNode;
    }
}

// ---- Rectangle selection ----------------------------------------------------------------

bool TBaseVirtualTree::UpdateRectangleSelection() {
    // The root is part of its own TotalCount, so 1 means a tree without nodes.
    if (FRoot->TotalCount <= 1 || !FStates.Contains(tsDrawSelecting)) return false;
    // Normalised copies: the band keeps its anchor corner where the press was.
    const TRect NewRect = NormalizedRect(FNewSelRect);
    const TRect OldRect = NormalizedRect(FLastSelRect);
    ClearTempCache();

    TVirtualTreeColumns* Columns = Header()->Columns();
    const TColumnIndex MainColumn = Header()->MainColumn();
    const TVirtualTreeColumn* Main = Columns->IsValidColumn(MainColumn) ? Columns->Items(MainColumn) : nullptr;
    // Without a valid main column the text area is the whole client width, with the tree's own
    // alignment.
    const TAlignment Alignment = Main ? Main->Alignment() : FAlignment;
    int32_t NodeLeft = FEffectiveOffsetX;
    int32_t NodeRight = FEffectiveOffsetX + ClientWidth();
    if (Main) {
        int32_t Left, Right;
        Columns->GetColumnBounds(MainColumn, Left, Right);
        NodeLeft = Left + FEffectiveOffsetX;
        NodeRight = NodeLeft + Main->Width();
    }
    const bool Changed =
        Main && Main->UseRightToLeftReading()
            ? CollectRectangleNodesRTL(MainColumn, NodeLeft, NodeRight, Alignment, OldRect, NewRect)
            : CollectRectangleNodesLTR(MainColumn, NodeLeft, NodeRight, Alignment, OldRect, NewRect);
    if (!Changed) return false;
    // Lazy removals are squeezed out of FSelection here, and the array is cut to the packed count
    // before new nodes are added to it.
    FSelectionCount = PackSelection(FSelection, FSelectionCount);
    FSelection.resize(static_cast<size_t>(FSelectionCount));
    if (FTempNodeCount > 0) {
        // The old selection is dropped when the band first catches a node, not when it is first
        // drawn. Leaving the state makes this happen once, so later updates add to what the band
        // has collected.
        if (FStates.Contains(tsClearOnNewSelection)) {
            DoStateChange({}, {tsClearOnNewSelection});
            ClearSelection();
        }
        AddToSelection(FTempNodeCache, static_cast<int32_t>(FTempNodeCount));
        ClearTempCache();
    }
    // One notification covers all nodes the band changed in this update.
    Change(nullptr);
    return true;
}

// Selects or unselects Node as it came into or left the rectangle; in Ctrl
// mode every change toggles it.
void TBaseVirtualTree::ToggleByRectangle(PVirtualNode Node, bool InNew) {
    // With Ctrl, a node selected before the drag is unselected when the band reaches it and
    // selected again when the band leaves it. Without Ctrl only membership in the new band counts.
    const bool Add = FDrawSelShiftState.Contains(ssCtrl) ? !Node->States.Contains(vsSelected) : InNew;
    if (Add)
        AddToTempNodeCache(Node);
    else
        RemoveFromSelectionLazily(Node);
}

// The far edge of the cells a node's text in Column may span: Edge, or with
// spanning the right (Forward) or left edge of the run of empty cells after
// (or before) Column that read in the text's direction.
int32_t TBaseVirtualTree::SpannedCellEdge(PVirtualNode Node, TColumnIndex Column, int32_t Edge, bool Forward) {
    if (!Header()->UseColumns() || !TreeOptions()->AutoOptions().Contains(toAutoSpanColumns)) return Edge;
    TVirtualTreeColumns* Columns = Header()->Columns();
    const bool RightToLeft = !Forward;
    // Stops at the first column that has content or reads the other way. With Edge 100, an empty
    // next column ending at 150 and a filled one after it, the result is 150.
    for (TColumnIndex Run = Forward ? Columns->GetNextVisibleColumn(Column) : Columns->GetPreviousVisibleColumn(Column);
         Run != InvalidColumn && DoGetCellIsEmpty(Node, Run) && Columns->Items(Run)->UseRightToLeftReading() == RightToLeft;
         Run = Forward ? Columns->GetNextVisibleColumn(Run) : Columns->GetPreviousVisibleColumn(Run)) {
        int32_t Left, Right;
        Columns->GetColumnBounds(Run, Left, Right);
        Edge = Forward ? Right : Left;
    }
    return Edge;
}

bool TBaseVirtualTree::CollectRectangleNodesLTR(TColumnIndex MainColumn, int32_t NodeLeft, int32_t NodeRight,
                                                TAlignment Alignment, const TRect& OldRect, const TRect& NewRect) {
    // Only rows between the outer edges of both bands can have changed membership, so the walk is
    // limited to them.
    const int32_t MinY = std::min(OldRect.top, NewRect.top);
    const int32_t MaxY = std::max(OldRect.bottom, NewRect.bottom);
    const bool RowTest = TreeOptions()->SelectionOptions().Contains(toSimpleDrawSelection) ||
                         TreeOptions()->SelectionOptions().Contains(toFullRowSelect);
    TVirtualTreeColumns* Columns = Header()->Columns();
    int32_t Top;
    PVirtualNode Run = GetNodeAt(0, MinY, false, Top);
    if (!Run) return false;
    // Measured once for the first row; further rows follow by shifting NodeLeft with the level
    // difference.
    const int32_t LabelOffset = GetOffset(ofsLabel, Run);
    bool Result = false;
    while (Run && Top <= MaxY) {
        const int32_t LabelLeft = NodeLeft + LabelOffset;
        const int32_t NextTop = Top + static_cast<int32_t>(NodeHeight(Run));
        int32_t TextLeft = LabelLeft;
        int32_t TextRight = 0;
        if (!RowTest) {
            const int32_t CellRight = SpannedCellEdge(Run, MainColumn, NodeRight, true);
            const int32_t TextWidth = NodeContentWidth(Run, MainColumn);
            TextRight = CellRight;
            // If left-aligned text starts at or right of both bands' left edges, its right end
            // cannot affect the test, so the cell edge serves. Otherwise the real span is needed:
            // with TextLeft 20, CellRight 120 and width 40, centred text spans 50..90 and
            // right-aligned text 80..120.
            if ((TextLeft < OldRect.left || TextLeft < NewRect.left || Alignment != taLeftJustify) &&
                TextWidth < CellRight - TextLeft) {
                if (Alignment == taCenter) TextLeft = (TextLeft + CellRight - TextWidth) / 2;
                if (Alignment == taRightJustify) TextLeft = CellRight - TextWidth;
                TextRight = TextLeft + TextWidth;
            }
        }
        auto Contains = [&](const TRect& R) {
            if (!RowTest) return SpanMeetsRect(TextLeft, TextRight, Top, NextTop, R);
            return R.top < NextTop && Top < R.bottom && LabelLeft < R.right &&
                   (Columns->Count() == 0 || R.left < Columns->TotalWidth());
        };
        const bool InNew = Contains(NewRect);
        // Nodes inside both bands or outside both are left alone. Without this, Ctrl mode would
        // flip a covered node on every update.
        if (Contains(OldRect) != InNew) {
            Result = true;
            ToggleByRectangle(Run, InNew);
        }
        PVirtualNode Next = GetNextVisibleNoInit(Run, true);
        // With an indent of 18, a child one level deeper moves the left edge 18 to the right, and
        // going back up moves it left again.
        if (Next) NodeLeft += CountLevelDifference(Run, Next) * FIndent;
        Run = Next;
        Top = NextTop;
    }
    return Result;
}

bool TBaseVirtualTree::CollectRectangleNodesRTL(TColumnIndex MainColumn, int32_t NodeLeft, int32_t NodeRight,
                                                TAlignment Alignment, const TRect& OldRect, const TRect& NewRect) {
    const int32_t MinY = std::min(OldRect.top, NewRect.top);
    const int32_t MaxY = std::max(OldRect.bottom, NewRect.bottom);
    const bool RowTest = TreeOptions()->SelectionOptions().Contains(toSimpleDrawSelection);
    const bool ShowsCheckImages = TreeOptions()->MiscOptions().Contains(toCheckSupport) && FCheckImages;
    const bool HasStateImages = FStateImages || OnGetImageIndexEx;
    int32_t Top;
    PVirtualNode Run = GetNodeAt(0, MinY, false, Top);
    if (!Run) return false;
    const int32_t RootLevel = TreeOptions()->PaintOptions().Contains(toShowRoot) ? 1 : 0;
    // Indentation eats into the right side here. With margin 4, indent 18, level 2 and a shown
    // root, the edge moves left by 4 + 3 * 18 = 58.
    NodeRight -= FMargin + (static_cast<int32_t>(GetNodeLevel(Run)) + RootLevel) * FIndent;
    bool Result = false;
    while (Run && Top <= MaxY) {
        const int32_t NextTop = Top + static_cast<int32_t>(NodeHeight(Run));
        int32_t TextRight = NodeRight;
        // Check, normal and state images sit to the right of the text, so their widths come off
        // its right edge row by row.
        if (ShowsCheckImages && Run->CheckType != ctNone) TextRight -= FCheckImages->Width() + FImagesMargin;
        TextRight -= NodeImageSize(Run, ikNormal, MainColumn, true).cx;
        if (HasStateImages) TextRight -= NodeImageSize(Run, ikState, MainColumn, true).cx;
        int32_t TextLeft = NodeLeft;
        if (!RowTest) {
            const int32_t CellLeft = SpannedCellEdge(Run, MainColumn, NodeLeft, false);
            const int32_t TextWidth = NodeContentWidth(Run, MainColumn);
            TextLeft = CellLeft;
            // Mirror of the left-to-right shortcut: when both bands reach past the right edge of
            // right-aligned text, its left end cannot matter. Text too wide for the cell is
            // limited to the cell.
            const bool FillsCell =
                (OldRect.right >= TextRight && NewRect.right >= TextRight && Alignment == taRightJustify) ||
                TextWidth >= TextRight - CellLeft;
            if (!FillsCell) {
                if (Alignment == taCenter) TextLeft = (TextRight + CellLeft - TextWidth) / 2;
                if (Alignment == taRightJustify) TextLeft = TextRight - TextWidth;
                TextRight = TextLeft + TextWidth;
            }
        }
        auto Contains = [&](const TRect& R) {
            if (RowTest) return R.top < NextTop && Top < R.bottom;
            return SpanMeetsRect(TextLeft, TextRight, Top, NextTop, R);
        };
        const bool InNew = Contains(NewRect);
        if (Contains(OldRect) != InNew) {
            Result = true;
            ToggleByRectangle(Run, InNew);
        }
        PVirtualNode Next = GetNextVisibleNoInit(Run, true);
        if (Next) NodeRight -= CountLevelDifference(Run, Next) * FIndent;
        Run = Next;
        Top = NextTop;
    }
    return Result;
}

// ---- State changes from the worker thread -------------------------------------------------

void TBaseVirtualTree::ChangeTreeStatesAsync(const TVirtualTreeStates& EnterStates,
                                             const TVirtualTreeStates& LeaveStates) {
    if (ComponentState().Contains(csDestroying)) return;
    // Counted before queueing and released when the change runs, so the counter covers changes
    // still waiting. It is touched from two threads, hence the interlocked calls; the state sets
    // are captured by value to outlive the caller's.
    InterlockedIncrement(&FPendingSyncProcs);
    Synchronize([this, EnterStates, LeaveStates] {
        InterlockedDecrement(&FPendingSyncProcs);
        // The cache is never in use while it still needs validation or its
        // build was asked to stop, whatever the UI thread did since the
        // worker decided: judged when the change runs, the rest still applies.
        TVirtualTreeStates Enter = EnterStates;
        if (FStates.Contains(tsValidationNeeded) || FStates.Contains(tsStopValidation) ||
            LeaveStates.Contains(tsValidationNeeded))
            Enter.Exclude(tsUseCache);
        // Sampled before DoStateChange, which clears tsValidating; the edit bounds are updated
        // only once the new states are in place.
        const bool LeavesValidating = FStates.Contains(tsValidating) && LeaveStates.Contains(tsValidating);
        DoStateChange(Enter, LeaveStates);
        if (LeavesValidating) UpdateEditBounds();
    });
}

// ---- Animation ---------------------------------------------------------------------------

void TBaseVirtualTree::Animate(uint32_t Steps, uint32_t Duration, const TVTAnimationCallback& Callback, void* Data) {
    // Refuses nested animations, and a zero duration would divide by zero below. Neither case
    // makes the closing callback.
    if (FStates.Contains(tsInAnimation) || Duration == 0) return;
    DoStateChange({tsInAnimation});
    TFinally Leave([this] { DoStateChange({}, {tsInAnimation}); });
    auto Terminating = [] { return Application && Application->Terminated(); };

    uint32_t RemainingTime = Duration;
    // More steps than milliseconds are merged: 400 steps in 200 ms give a step size of 2 and 200
    // calls.
    uint32_t StepSize = static_cast<uint32_t>(std::lround(std::max(1.0, double(Steps) / Duration)));
    uint32_t RemainingSteps = Steps / StepSize;
    uint32_t CurrentStep = 0;
    while (RemainingSteps > 0 && RemainingTime > 0 && !Terminating()) {
        const DWORD StartTime = timeGetTime();
        // The time slot is recomputed from what is left, so a slow callback shortens later waits.
        // 200 ms for 20 steps gives 10 ms. Comparing the signed difference keeps the wait correct
        // when timeGetTime wraps.
        const DWORD NextTimeStep = StartTime + RemainingTime / RemainingSteps;
        if (!Callback(CurrentStep, StepSize, Data)) break;
        // Waiting actively keeps the steps on the clock without giving the
        // message loop a chance to change the tree between them.
        while (static_cast<int32_t>(timeGetTime() - NextTimeStep) < 0) {
        }
        const uint32_t Elapsed = timeGetTime() - StartTime;
        if (RemainingTime >= Elapsed) {
            RemainingTime -= Elapsed;
            --RemainingSteps;
        } else {
            RemainingTime = 0;
            RemainingSteps = 0;
        }
        // Keeps at least 1 ms per step: with 10 ms left for 15 steps the size goes from 1 to 2 and
        // 5 steps remain. With no time left the step count drops to 0 and the loop ends.
        while (RemainingSteps > 0 && RemainingTime / RemainingSteps < 1) {
            ++StepSize;
            RemainingSteps = RemainingTime / StepSize;
        }
        CurrentStep = Steps - RemainingSteps;
    }
    // A step size of 0 marks the closing call, which is also made after the callback stopped the
    // animation early, but not while the application terminates.
    if (!Terminating()) Callback(0, 0, Data);
}
