// The tree's side of the clipboard: the formats it offers and the nodes a
// cut or copy marks.
#include "vtree/BaseTree.h"
#include "vtree/ClipBoard.h"

// Gathers the formats the tree offers and ends a cut or copy, whose pending state on the tree goes
// with vsCutOrCopy marks on nodes: cancelling clears both, finishing a cut deletes the marked
// nodes.
void TBaseVirtualTree::CollectClipboardFormats(TFormatEtcArray& Formats) {
    TClipboardFormatList::EnumerateFormats(this, Formats, FClipboardFormats.get());
    DoGetUserClipboardFormats(Formats);
}

void TBaseVirtualTree::CutToClipboard() {
    if (!TreeOptions()->MiscOptions().Contains(toReadOnly)) TVTBaseAncestorVcl::CutToClipboard();
}

void TBaseVirtualTree::CancelCutOrCopy() {
    if (!FStates.Contains(tsCutPending) && !FStates.Contains(tsCopyPending)) return;
    for (PVirtualNode Node = GetFirstNoInit(); Node; Node = GetNextNoInit(Node)) Node->States.Exclude(vsCutOrCopy);
    DoStateChange({}, {tsCutPending, tsCopyPending});
}

void TBaseVirtualTree::FinishCutOrCopy() {
    // A pending copy is left untouched, marks included.
    if (!FStates.Contains(tsCutPending)) return;
    // The node after Node's subtree.
    const auto NextOutside = [this](PVirtualNode Node) -> PVirtualNode {
        while (Node != FRoot && !Node->fNextSibling) Node = Node->fParent;
        return Node == FRoot ? nullptr : Node->fNextSibling;
    };
    for (PVirtualNode Node = GetFirstNoInit(); Node;) {
        if (!Node->States.Contains(vsCutOrCopy)) {
            Node = GetNextNoInit(Node);
            continue;
        }
        // Must be found before DeleteNode, since Node's links are unusable afterwards. Marked
        // descendants go with their parent, so the walk resumes outside the subtree.
        PVirtualNode Next = NextOutside(Node);
        DeleteNode(Node, true);
        Node = Next;
    }
    DoStateChange({}, {tsCutPending});
}
