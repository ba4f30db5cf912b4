// TBaseVirtualTree in the class library's drags (dtVCL): its answers as the
// control under the mouse, the drop, and the end of a drag of the tree.
#include "vtree/BaseTree.h"

namespace {

// The modifier keys held now, as a mouse message's key state.
DWORD KeyboardKeyState() {
    DWORD Keys = 0;
    if (GetKeyState(VK_SHIFT) < 0) Keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) Keys |= MK_CONTROL;
    return Keys;
}

}  // namespace

// What the tree's handlers see as the source: the drag object an OnStartDrag
// handler supplied, else the dragged control of a control's drag.
TObject* TBaseVirtualTree::VclDragSource(TDragObject* DragObject) const {
    if (FStates.Contains(tsUserDragObject)) return DragObject;
    if (auto* ControlDrag = dynamic_cast<TBaseDragControlObject*>(DragObject)) return ControlDrag->Control();
    return DragObject;
}

void TBaseVirtualTree::CMDrag(TMessage& Message) {
    const TDragRec& Rec = *reinterpret_cast<const TDragRec*>(Message.LParam);
    switch (Message.WParam) {
    case dmFindTarget:
        TVTBaseAncestorVcl::Dispatch(Message);
        // The first search for a target is where a drag of this tree runs.
        if (FStates.Contains(tsVCLDragPending))
            DoStateChange({tsVCLDragging}, {tsClearPending, tsEditPending, tsVCLDragPending});
        return;
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove:
        Message.Result = VclDragOver(VclDragSource(Rec.Source), static_cast<TDragState>(Message.WParam), Rec.Pos);
        return;
    case dmDragDrop:
        VclDragDrop(VclDragSource(Rec.Source), Rec.Pos);
        return;
    }
}

DWORD TBaseVirtualTree::VclDragOver(TObject* Source, TDragState State, TPoint Pos) {
    if (State == dsDragEnter) {
        DoStateChange({tsVCLDragging});
    } else if (State == dsDragLeave) {
        DoStateChange({tsVCLDragFinished}, {tsVCLDragging});
    } else {
        const TPoint P = ScreenToClient(Pos);
        DoAutoScroll(P.x, P.y);
    }
    DWORD Effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    DropTargetOver(Source, KeyboardKeyState(), State, Pos, Effect);
    // Scrolling is no answer: a refusal stays one when the tree scrolled.
    Effect &= ~DROPEFFECT_SCROLL;
    FLastVCLDragTarget = FDropTargetNode;
    FVCLDragEffect = static_cast<int32_t>(Effect);
    if (State == dsDragLeave) ForgetDropTarget();
    return Effect;
}

// The drop lands where the last drag-over was, also after the drag left.
void TBaseVirtualTree::VclDragDrop(TObject* Source, TPoint Pos) {
    const DWORD Keys = KeyboardKeyState();
    if (FDropTargetNode) InvalidateNode(FDropTargetNode);
    FDropTargetNode = FLastVCLDragTarget;
    TFinally Forget([this] { ForgetDropTarget(); });
    DWORD Effect = static_cast<DWORD>(FVCLDragEffect);
    DoDragDrop(Source, nullptr, {}, KeysToShiftState(Keys), ScreenToClient(Pos), Effect, FLastDropMode);
    FVCLDragEffect = static_cast<int32_t>(Effect);
}

void TBaseVirtualTree::DragCanceled() {
    TVTBaseAncestorVcl::DragCanceled();
    FinishVclDrag();
}
