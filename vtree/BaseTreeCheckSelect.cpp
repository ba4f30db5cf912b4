// Check states with their propagation through the hierarchy, the selection
// effect of clicks, and the timing of animations.
#include <algorithm>
#include <cmath>

#include "frame/Forms.h"
#include "vtree/BaseTree.h"

#include <mmsystem.h>  // after windows.h, which the tree brings

namespace {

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
        return Value;
    }
};

}  // namespace

// ---- Check states -------------------------------------------------------------------

void TBaseVirtualTree::DoCheckClick(PVirtualNode Node, TCheckState NewCheckState) {
    if (!ApplyCheckState(Node, NewCheckState)) return;
    DoChecked(Node);
    if (IsCheckboxSelectionSynced(Node)) SetSelected(Node, NewCheckState == csCheckedNormal);
}

bool TBaseVirtualTree::ApplyCheckState(PVirtualNode Node, TCheckState Value) {
    if (Node->States.Contains(vsChecking)) return false;
    Node->States.Include(vsChecking);
    TFinally Unmark([Node] { Node->States.Exclude(vsChecking); });
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    if (Node->CheckState == Value) return false;

    if (FCheckPropagationCount++ == 0) {
        DoStateChange({tsCheckPropagation});
        BeginUpdate();
    }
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
            if (!CheckStateIsDisabled(GetCheckState(Child))) SetCheckState(Child, Value);
            const TCheckState State = GetCheckState(Child);
            const TCheckState Counted = Unchecking ? CheckStateEnabled(State) : State;
            Counts.Unchecked |= Counted == csUncheckedNormal;
            Counts.Checked |= Counted == csCheckedNormal;
            Counts.Mixed |= State == csMixedNormal;
        }
        Value = Counts.ParentState(Value);
    }

    if (Node->CheckType == ctRadioButton && Value == csCheckedNormal) {
        for (PVirtualNode Sibling = Node->fParent->FirstChild; Sibling; Sibling = Sibling->fNextSibling)
            if (Sibling->CheckType == ctRadioButton) Sibling->CheckState = csUncheckedNormal;
        Invalidate();
    }
    Node->CheckState = Value;

    PVirtualNode Parent = Node->fParent;
    if (Parent != FRoot && !Parent->States.Contains(vsInitialized)) InitializeNode(Parent);
    bool Result = true;
    if (Tracking && Parent != FRoot && !Parent->States.Contains(vsChecking) &&
        !Parent->States.Contains(vsDisabled) && IsCheckBoxType(Node->CheckType) &&
        Parent->CheckType == ctTriStateCheckBox)
        Result = CheckParentCheckState(Node, Value);
    InvalidateNode(Node);
    return Result;
}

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
    auto Next = [this, pSelectedOnly](PVirtualNode Node) {
        return pSelectedOnly ? GetNextSelected(Node) : GetNext(Node);
    };
    for (PVirtualNode Run = pSelectedOnly ? GetFirstSelected() : GetFirst(); Run; Run = Next(Run))
        if (!pExcludeDisabled || !CheckStateIsDisabled(GetCheckState(Run))) SetCheckState(Run, aCheckState);
}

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
        if (!TreeOptions()->SelectionOptions().Contains(toSiblingSelectConstraint)) FRangeAnchor = NewNode;
        if (DragPending)
            DoStateChange({tsToggleFocusedSelection});
        else if (NewNode->States.Contains(vsSelected))
            RemoveFromSelection(NewNode);
        else
            AddToSelection(NewNode, true);
    } else if (ShiftKey) {
        if (!FRangeAnchor) FRangeAnchor = FRoot->FirstChild;
        if (FRangeAnchor) {
            SelectNodeRange(FRangeAnchor, NewNode, false);
            Invalidate();
        }
    } else {
        if (!NewNode->States.Contains(vsSelected)) AddToSelection(NewNode, true);
        FRangeAnchor = NewNode;
    }
}

// ---- State changes from the worker thread -------------------------------------------------

void TBaseVirtualTree::ChangeTreeStatesAsync(const TVirtualTreeStates& EnterStates,
                                             const TVirtualTreeStates& LeaveStates) {
    if (ComponentState().Contains(csDestroying)) return;
    InterlockedIncrement(&FPendingSyncProcs);
    Synchronize([this, EnterStates, LeaveStates] {
        InterlockedDecrement(&FPendingSyncProcs);
        // The cache is never in use while it still needs validation.
        const bool ValidationNeeded = FStates.Contains(tsValidationNeeded) || LeaveStates.Contains(tsValidationNeeded);
        if (!(EnterStates.Contains(tsUseCache) && ValidationNeeded)) DoStateChange(EnterStates, LeaveStates);
        if (FStates.Contains(tsValidating) && LeaveStates.Contains(tsValidating)) UpdateEditBounds();
    });
}

// ---- Animation ---------------------------------------------------------------------------

void TBaseVirtualTree::Animate(uint32_t Steps, uint32_t Duration, const TVTAnimationCallback& Callback, void* Data) {
    if (FStates.Contains(tsInAnimation) || Duration == 0) return;
    DoStateChange({tsInAnimation});
    TFinally Leave([this] { DoStateChange({}, {tsInAnimation}); });
    auto Terminating = [] { return Application && Application->Terminated(); };

    uint32_t RemainingTime = Duration;
    uint32_t StepSize = static_cast<uint32_t>(std::lround(std::max(1.0, double(Steps) / Duration)));
    uint32_t RemainingSteps = Steps / StepSize;
    uint32_t CurrentStep = 0;
    while (RemainingSteps > 0 && RemainingTime > 0 && !Terminating()) {
        const DWORD StartTime = timeGetTime();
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
        while (RemainingSteps > 0 && RemainingTime / RemainingSteps < 1) {
            ++StepSize;
            RemainingSteps = RemainingTime / StepSize;
        }
        CurrentStep = Steps - RemainingSteps;
    }
    if (!Terminating()) Callback(0, 0, Data);
}
