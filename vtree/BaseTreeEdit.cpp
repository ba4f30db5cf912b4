// In-place editing, the tree's side: whether a cell may be edited, starting
// an edit through the edit link, placing the editor and ending the edit.
#include "vtree/BaseTree.h"

#include "frame/Forms.h"
#include "vtree/EditLink.h"
#include "vtree/Header.h"

// The options and the column give the first answer, and the handler behind DoCanEdit has the last
// word: Allowed goes in by reference and may be turned either way. With NoColumn the column test
// is skipped; otherwise the column must be valid and carry coEditable.
bool TBaseVirtualTree::CanEdit(PVirtualNode Node, TColumnIndex Column) {
    const TCustomVirtualTreeOptions* Options = TreeOptions();
    TVirtualTreeColumns* Columns = Header()->Columns();
    bool Allowed = Options->MiscOptions().Contains(toEditable) && Enabled() &&
                   !Options->MiscOptions().Contains(toReadOnly) &&
                   (Column == NoColumn ||
                    (Columns->IsValidColumn(Column) && Columns->Items(Column)->Options().Contains(coEditable)));
    DoCanEdit(Node, Column, Allowed);
    return Allowed;
}

bool TBaseVirtualTree::EditNode(PVirtualNode Node, TColumnIndex Column) {
    VTAssert(Node != nullptr, L"Node must not be nil.");
    VTAssert(Column >= NoColumn && Column < Header()->Columns()->Count(),
             L"Column must be a valid column index (-1 if no header is shown).");
    // While an edit is running, a further request answers true and leaves that edit on its own
    // node; a read-only tree that is not editing answers false.
    if (IsEditing() || TreeOptions()->MiscOptions().Contains(toReadOnly)) return IsEditing();
    SetFocusedNode(Node);
    // The focus may have stayed where it was, so it is compared with Node again before CanEdit is
    // asked.
    if (!FFocusedNode || FFocusedNode != Node || !CanEdit(FFocusedNode, Column)) return false;
    FEditColumn = Column;
    // Must come before StartEditing, which reads the node's vsDisabled state.
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    StartEditing();
    return IsEditing();
}

// True means that no edit is left open, also when none was running. False means the link refused
// to stop and the edit goes on.
bool TBaseVirtualTree::EndEditNode() {
    if (FStates.Contains(tsEditing) || FStates.Contains(tsEditPending)) return FinishEditing(false);
    return true;
}

bool TBaseVirtualTree::CancelEditNode() {
    if (HandleAllocated() && (FStates.Contains(tsEditing) || FStates.Contains(tsEditPending))) return CancelEditing();
    return true;
}

bool TBaseVirtualTree::CancelEditing() { return FinishEditing(true); }

void TBaseVirtualTree::StartEditing() {
    Application->CancelHint();
    KillTreeTimer(ScrollTimer);
    KillTreeTimer(EditTimer);
    DoStateChange({}, {tsEditPending});
    const TCustomVirtualTreeOptions* Options = TreeOptions();
    // A link that is already set belongs to an open editor and must not be replaced. The pending
    // state was cleared above, so leaving here keeps no edit waiting.
    if (!FFocusedNode || FFocusedNode->States.Contains(vsDisabled) ||
        Options->MiscOptions().Contains(toReadOnly) || FEditLink)
        return;
    // Scrolling comes before the editor is placed, because UpdateEditBounds takes its rectangle
    // from where the node is displayed.
    ScrollIntoView(FFocusedNode, Options->SelectionOptions().Contains(toCenterScrollIntoView),
                   !Options->AutoOptions().Contains(toDisableAutoscrollOnEdit));
    IVTEditLink* Link = DoCreateEditor(FFocusedNode, FEditColumn);
    if (!Link) return;
    Link->AddRef();
    FEditLink = Link;
    // Both tsEditing and FEditLink have to be set by now, as UpdateEditBounds returns at once
    // without them.
    DoStateChange({tsEditing}, {tsToggleFocusedSelection, tsClearPending, tsDrawSelPending, tsDrawSelecting,
                                tsOLEDragging, tsOLEDragPending, tsScrolling, tsScrollPending});
    if (FEditLink->PrepareEdit(this, FFocusedNode, FEditColumn)) {
        UpdateEditBounds();
        InvalidateNode(FFocusedNode);
        if (!FEditLink->BeginEdit()) DoStateChange({}, {tsEditing});
    } else {
        DoStateChange({}, {tsEditing});
    }
    // A failed PrepareEdit or BeginEdit has cleared tsEditing. The reference taken above is given
    // back here, so that a later StartEditing finds FEditLink empty.
    if (!FStates.Contains(tsEditing)) ReleaseEditLink();
}

bool TBaseVirtualTree::FinishEditing(bool Cancel) {
    KillTreeTimer(EditTimer);
    DoStateChange({}, {tsEditPending});
    // An edit that was only pending ends here: its timer and state are gone and there is no link
    // to ask.
    if (!FStates.Contains(tsEditing)) return true;
    if (!FEditLink) {  // an editing state set without an editor: nothing to ask
        DoStateChange({}, {tsEditing});
        return true;
    }
    // The link may call back into the tree while it stops; it stays alive
    // until it has answered.
    IVTEditLink* Link = FEditLink;
    Link->AddRef();
    TFinally Keep([Link] { Link->Release(); });
    const bool Result = Cancel ? Link->CancelEdit() : Link->EndEdit();
    if (Result) {
        // State and link are cleared before OnEdited, so the handler sees the tree out of edit
        // mode. If the link refuses, both stay as they are.
        DoStateChange({}, {tsEditing});
        ReleaseEditLink();
        if (OnEdited) OnEdited(this, FFocusedNode, FEditColumn);
    }
    TrySetFocus();
    return Result;
}

void TBaseVirtualTree::ReleaseEditLink() {
    if (!FEditLink) return;
    IVTEditLink* Link = FEditLink;
    // Cleared before Release, so that code running during the release finds no link in the tree.
    FEditLink = nullptr;
    Link->Release();
}

bool TBaseVirtualTree::TrySetFocus() {
    if (!Visible() || !CanFocus()) return false;
    SetFocus();
    return true;
}

void TBaseVirtualTree::UpdateEditBounds() {
    TVirtualTreeColumns* Columns = Header()->Columns();
    // NoColumn passes the last test: without columns, -1 >= 0 is false and the edit is placed.
    if (!FStates.Contains(tsEditing) || !FEditLink || !FFocusedNode || FEditColumn >= Columns->Count()) return;
    const TCustomVirtualTreeOptions* Options = TreeOptions();
    const bool GridExtensions = Options->MiscOptions().Contains(toGridExtensions);
    TRect R{};
    if (FFocusedNode->States.Contains(vsMultiline))
        R = GetDisplayRect(FFocusedNode, FEditColumn, true, false);
    else if (!GridExtensions)
        R = GetDisplayRect(FFocusedNode, FEditColumn, true, true);
    if (GridExtensions) {
        // Replaces any rectangle taken above. In the main column the editor starts at the label:
        // with an offset of 36, a left edge of 0 becomes 36, or, reading right to left, a right
        // edge of 200 becomes 164.
        R = GetDisplayRect(FFocusedNode, FEditColumn, false, false);
        if (FEditColumn == Header()->MainColumn()) {
            TVTOffsets Offsets{};
            GetOffsets(FFocusedNode, Offsets, ofsLabel, FEditColumn);
            const TBiDiMode Reading =
                Columns->IsValidColumn(FEditColumn) ? Columns->Items(FEditColumn)->BiDiMode() : BiDiMode();
            const bool RightToLeft = Reading != bdLeftToRight;
            if (RightToLeft)
                R.right -= Offsets[ofsLabel];
            else
                R.left += Offsets[ofsLabel];
        }
    }
    // Keeps the editor off the row of the grid line: a bottom of 20 becomes 19.
    if (Options->PaintOptions().Contains(toShowHorzGridLines)) --R.bottom;
    FEditLink->SetBounds(R);
}
