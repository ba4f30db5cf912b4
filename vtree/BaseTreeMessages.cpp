// TBaseVirtualTree: the window and control messages besides painting,
// keys and the mouse, and the answers to the platform's tree-view queries.
#include "vtree/BaseTree.h"

#include <cstring>

namespace {
// The focus bit of a tree-view item's state, which the platform's headers leave out.
constexpr UINT TVIS_FOCUSED = 0x0001;
// A query of the class library's own, which the tree answers 1.
constexpr UINT CMQueryAnswered = 0x0CE3;

// Whether Size bytes at P are committed memory the process may write: a
// query posted by another program (a post does not tell its sender) must not
// make the tree touch anything else.
bool WritableMemory(const void* P, size_t Size) {
    if (!P) return false;
    constexpr DWORD Writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    for (auto* Run = static_cast<const char*>(P); Size > 0;) {
        MEMORY_BASIC_INFORMATION Info;
        if (!VirtualQuery(Run, &Info, sizeof Info) || Info.State != MEM_COMMIT || !(Info.Protect & Writable) ||
            (Info.Protect & PAGE_GUARD))
            return false;
        const size_t Left = static_cast<size_t>(static_cast<const char*>(Info.BaseAddress) + Info.RegionSize - Run);
        if (Left >= Size) return true;
        Run += Left;
        Size -= Left;
    }
    return true;
}
}  // namespace

bool TBaseVirtualTree::DispatchControlMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CANCELMODE:
        for (UINT_PTR Timer : {ExpandTimer, EditTimer, HeaderTimer, ScrollTimer, SearchTimer, ThemeChangedTimer})
            KillTreeTimer(Timer);
        ForgetIncrementalSearch();
        DoStateChange({}, {tsClearPending, tsDrawSelPending, tsDrawSelecting, tsEditPending, tsIncrementalSearching,
                           tsOLEDragPending, tsVCLDragPending});
        TVTBaseAncestorVcl::Dispatch(Message);
        return true;
    case WM_CONTEXTMENU:
        DoStateChange({}, {tsClearPending, tsEditPending, tsOLEDragPending, tsVCLDragPending});
        // A menu the tree has just shown itself is not shown again.
        if (!FStates.Contains(tsPopupMenuShown)) TVTBaseAncestorVcl::Dispatch(Message);
        return true;
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        return true;
    case CM_DRAG:
        CMDrag(Message);
        return true;
    case WM_CUT:
        CutToClipboard();
        return true;
    case WM_COPY:
        CopyToClipboard();
        return true;
    case WM_PASTE:
        PasteFromClipboard();
        return true;
    case CM_SYSCOLORCHANGE:
        TVTBaseAncestorVcl::Dispatch(Message);
        Message.Msg = WM_SYSCOLORCHANGE;
        DefaultHandler(Message);
        return true;
    case CM_BORDERCHANGED:
        TVTBaseAncestorVcl::Dispatch(Message);
        if (FVclStyleEnabled && StyleElements().Contains(seBorder)) RecreateWnd();
        return true;
    case CM_STYLECHANGED:
        RefreshStyleEnabled();
        RecreateWnd();
        return true;
    case CMQueryAnswered:
        Message.Result = 1;
        return true;
    case CM_PARENTDOUBLEBUFFEREDCHANGED:
        // The tree keeps its own double buffering, whatever its parent's.
        return true;
    case TVM_GETITEMRECT:
    case TVM_GETNEXTITEM:
    case TVM_GETITEMW:
        Message.Result = 0;
        if (!SentFromThisThread()) return true;
        if (Message.Msg == TVM_GETITEMRECT)
            Message.Result = TreeViewItemRect(reinterpret_cast<RECT*>(Message.LParam), Message.WParam != 0);
        else if (Message.Msg == TVM_GETNEXTITEM)
            Message.Result = reinterpret_cast<LRESULT>(TreeViewNextItem(
                static_cast<UINT>(Message.WParam), LiveNode(reinterpret_cast<PVirtualNode>(Message.LParam))));
        else
            Message.Result = TreeViewItem(reinterpret_cast<TVITEMW*>(Message.LParam));
        return true;
    }
    return false;
}

// A message another thread sends is its own process's only when that
// thread's process is known, which the platform does not tell: only this
// thread's messages are answered.
bool TBaseVirtualTree::SentFromThisThread() { return InSendMessageEx(nullptr) == ISMEX_NOSEND; }

PVirtualNode TBaseVirtualTree::LiveNode(PVirtualNode Node) {
    if (!Node) return nullptr;
    for (PVirtualNode Run = GetFirstNoInit(); Run; Run = GetNextNoInit(Run))
        if (Run == Node) return Node;
    return nullptr;
}

void TBaseVirtualTree::ForgetIncrementalSearch() {
    FSearchBuffer.clear();
    FLastSearchNode = nullptr;
}

// The header lies in the non-client area: a point on it is border, not client.
void TBaseVirtualTree::WMNCHitTest(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    if (!HandleAllocated() || !Header()->Options().Contains(hoVisible)) return;
    POINT P = MessagePoint(Message);
    ::ScreenToClient(FHandle, &P);
    if (Header()->InHeader(P)) Message.Result = HTBORDER;
}

// The first pointer of Rect names the node; its rectangle replaces it.
bool TBaseVirtualTree::TreeViewItemRect(RECT* Rect, bool TextOnly) {
    if (!WritableMemory(Rect, sizeof *Rect)) return false;
    PVirtualNode Node;
    std::memcpy(&Node, Rect, sizeof Node);
    Node = LiveNode(Node);
    if (!Node || !Node->States.Contains(vsVisible)) return false;
    *Rect = GetDisplayRect(Node, NoColumn, TextOnly);
    return true;
}

PVirtualNode TBaseVirtualTree::TreeViewNextItem(UINT Relation, PVirtualNode Node) {
    switch (Relation) {
    case TVGN_ROOT:
        return GetFirst();
    case TVGN_FIRSTVISIBLE:
        return GetFirstVisible(nullptr, true);
    case TVGN_DROPHILITE:
        return FDropTargetNode;
    case TVGN_CARET:
        return FFocusedNode;
    case TVGN_LASTVISIBLE:
        return GetLastVisible(nullptr, true);
    }
    if (!Node) return nullptr;
    switch (Relation) {
    case TVGN_NEXT:
        return Node->fNextSibling;
    case TVGN_PREVIOUS:
        return Node->fPrevSibling;
    case TVGN_PARENT:
        return Node == FRoot || Node->fParent == FRoot ? nullptr : Node->fParent;
    case TVGN_CHILD:
        return Node->FirstChild;
    case TVGN_NEXTVISIBLE:
        return GetNextVisible(Node, true);
    case TVGN_PREVIOUSVISIBLE:
        return GetPreviousVisible(Node, true);
    }
    return nullptr;
}

bool TBaseVirtualTree::TreeViewItem(TVITEMW* ItemPointer) {
    if (!WritableMemory(ItemPointer, sizeof *ItemPointer)) return false;
    TVITEMW& Item = *ItemPointer;
    if (!(Item.mask & TVIF_HANDLE) || !Item.hItem) return false;
    PVirtualNode Node = LiveNode(reinterpret_cast<PVirtualNode>(Item.hItem));
    if (!Node) return false;
    auto ImageIndex = [this, Node](TVTImageKind Kind) {
        bool Ghosted = false;
        TImageIndex Index = -1;
        DoGetImageIndex(Node, Kind, NoColumn, Ghosted, Index);
        return Index;
    };
    if (Item.mask & TVIF_CHILDREN) Item.cChildren = static_cast<int>(Node->fChildCount);
    if (Item.mask & TVIF_IMAGE) Item.iImage = ImageIndex(ikNormal);
    if (Item.mask & TVIF_SELECTEDIMAGE) Item.iSelectedImage = ImageIndex(ikSelected);
    if (Item.mask & TVIF_STATE) {
        Item.stateMask = 0xFF2F;
        UINT State = 0;
        if (Node == FFocusedNode) State |= TVIS_FOCUSED;
        if (Node->States.Contains(vsSelected)) State |= TVIS_SELECTED;
        if (Node->States.Contains(vsCutOrCopy)) State |= TVIS_CUT;
        if (Node == FDropTargetNode) State |= TVIS_DROPHILITED;
        if (Node->States.Contains(vsExpanded)) State |= TVIS_EXPANDED;
        State |= static_cast<UINT>(ImageIndex(ikState) + 1) << 12;
        State |= static_cast<UINT>(ImageIndex(ikOverlay) + 1) << 8;
        Item.state = State;
    }
    if ((Item.mask & TVIF_TEXT) && Item.cchTextMax > 0 &&
        WritableMemory(Item.pszText, static_cast<size_t>(Item.cchTextMax) * sizeof(WCHAR))) {
        TRect R;
        String Text;
        TFont TextFont;
        GetTextInfo(Node, NoColumn, &TextFont, R, Text);
        const size_t Length = std::min(Text.size(), static_cast<size_t>(Item.cchTextMax - 1));
        Text.copy(Item.pszText, Length);
        Item.pszText[Length] = L'\0';
    }
    return true;
}
