// The tree's data model: construction, node allocation, user data, state
// changes and the aggregates of every subtree.
#include "vtree/BaseTree.h"
#include "vtree/ClipBoard.h"
#include "vtree/DataObject.h"
#include "vtree/DragnDrop.h"
#include "vtree/StyleHooks.h"
#include "vtree/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The block comes from calloc, so it has to be resized with realloc and given back with free, as
// the root node is.
void* AllocateZeroed(size_t Size) {
    void* Block = std::calloc(1, Size);
    if (!Block) throw std::bad_alloc();
    return Block;
}

// The hidden root is its own next sibling, while the sibling chain of other nodes ends in null.
// This recognises the root without knowing the tree.
bool IsHiddenRoot(PVirtualNode Node) { return Node->fNextSibling == Node; }

// This code runs in a library rather than in the program's own module.
bool IsLibraryModule() {
    HMODULE Module = nullptr;
    // The address of this very function identifies the module it was linked into. The reference
    // count stays unchanged, so there is no handle to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&IsLibraryModule), &Module);
    return Module != GetModuleHandleW(nullptr);
}

}  // namespace

// ---- Construction and destruction ---------------------------------------------

TBaseVirtualTree::TBaseVirtualTree(TComponent* AOwner) : TVTBaseAncestorVcl(AOwner) {
    InitializeTreeUnit();
    TControlStyle Style = ControlStyle();
    Style.Exclude(csSetCaption);
    Style |= TControlStyle{csCaptureMouse, csOpaque, csReplicatable};
    SetControlStyle(Style);
    SetBounds(Left(), Top(), 200, 100);
    SetTabStop(true);
    SetParentColor(false);
    FScrollBarOptions = std::make_unique<TScrollBarOptions>(this);
    TWinControl::SetDoubleBuffered(false);
    FColors = std::make_unique<TVTColors>(this);
    FClipboardFormats = std::make_unique<TClipboardFormats>(this);
    FBackground = new TPicture;
    // The three image lists share one handler. It captures this, so the links must not outlive the
    // tree; the destructor deletes them.
    for (TChangeLink** Link : {&FImageChangeLink, &FStateChangeLink, &FCustomCheckChangeLink}) {
        *Link = new TChangeLink;
        (*Link)->OnChange = [this](TObject* Sender) { ImageListChanged(Sender); };
    }
    for (TBitmap** Button : {&FPlusBM, &FHotPlusBM, &FMinusBM, &FHotMinusBM, &FSelectedHotPlusBM, &FSelectedHotMinusBM})
        *Button = new TBitmap;
    // The root exists from the start, so that it is there whether or not the
    // creator runs AfterConstruction; internal data areas resize it.
    AllocateRootNode(0);
    // A tree in the designer does without the worker thread. The flag records that a reference was
    // taken, so the destructor gives back exactly what this tree holds, even if the component
    // state has changed since.
    if (!ComponentState().Contains(csDesigning)) {
        TWorkerThread::AddThreadReference();
        FHoldsWorkerReference = true;
    }
    // Comes last, as LeaveLiveTrees comes first in the destructor: the tree is listed only while
    // its members are there.
    EnterLiveTrees();
}

void TBaseVirtualTree::BeforeDestruction() {
    // Nodes are freed while the object is still a complete derived tree, so the overrides that
    // take part in freeing still run. The later call from the destructor then finds the tree
    // already cleared.
    FreeAllNodes();
    TVTBaseAncestorVcl::BeforeDestruction();
}

// A destroying delete receives the tree before its destructor has run, so DestroyWhole is
// responsible for the destructor and for the storage.
void TBaseVirtualTree::operator delete(TBaseVirtualTree* Tree, std::destroying_delete_t) { DestroyWhole(Tree); }

void* TBaseVirtualTree::operator new(size_t Size) { return ::operator new(Size); }

void TBaseVirtualTree::operator delete(void* Block) { ::operator delete(Block); }

TBaseVirtualTree::~TBaseVirtualTree() {
    LeaveLiveTrees();
    // The field is null before the release, so code that the release sets off cannot reach the
    // manager through this tree.
    if (IVTDragManager* Manager = std::exchange(FDragManager, nullptr)) Manager->Release();
    // Only a tree that is not freed by delete (a local or member object)
    // still has nodes here, where no override of a derived tree runs any more.
    FreeAllNodes();
    // Data objects are reference counted and may outlive the tree, for example on the clipboard,
    // so they are told that their owner is gone. The list is taken out first, which lets
    // ForgetOwner alter FDataObjects without disturbing this loop.
    for (TVTDataObject* Data : std::exchange(FDataObjects, {})) Data->ForgetOwner();
    // The root block comes from calloc or realloc, hence free. It goes after FreeAllNodes, which
    // still works on the root.
    std::free(std::exchange(FRoot, nullptr));
    delete FHeader;
    delete FBackground;
    for (TChangeLink* Link : {FImageChangeLink, FStateChangeLink, FCustomCheckChangeLink}) delete Link;
    for (TBitmap* Button : {FPlusBM, FHotPlusBM, FMinusBM, FHotMinusBM, FSelectedHotPlusBM, FSelectedHotMinusBM})
        delete Button;
    FreeSystemCheckImages();
    // Only a library waits for the thread to end: a program may be ending.
    if (FHoldsWorkerReference) TWorkerThread::ReleaseThreadReference(IsLibraryModule());
}

void TBaseVirtualTree::FreeAllNodes() {
    Destroying();
    // The worker thread reads nodes, so it has to be out of this tree before the first one is
    // freed.
    StopCacheValidation(true);
    // The scroll bar update a build queued runs before the tree goes; being
    // destroyed, the tree ignores it.
    while (FPendingSyncProcs > 0) CheckSynchronize(1);
    // A read-only tree refuses structural changes, as SetChildCount does, so the option is taken
    // off before the tree is cleared.
    TreeOptions()->InternalSetMiscOptions(TreeOptions()->MiscOptions() - toReadOnly);
    CancelEditing();
    Clear();
    WithdrawFromClipboard();
}

TCustomVirtualTreeOptions* TBaseVirtualTree::MakeTreeOptions() {
    FOptions.reset(OptionsClass()(this));
    return FOptions.get();
}

TVTHeader* TBaseVirtualTree::Header() {
    // Made on first use, so that a descendant's HeaderClass decides the class.
    if (!FHeader) FHeader = HeaderClass()(this);
    return FHeader;
}

TTreeOptionsClass TBaseVirtualTree::OptionsClass() {
    return [](TBaseVirtualTree* AOwner) { return new TCustomVirtualTreeOptions(AOwner); };
}

// ---- Nodes and user data -----------------------------------------------------------

PVirtualNode TBaseVirtualTree::AllocateTreeNode() {
    // A negative size means that it is not settled yet. The first node asks the application once
    // and the answer then holds for the following nodes; the designer takes 8 without raising the
    // event.
    if (FNodeDataSize < 0) {
        if (ComponentState().Contains(csDesigning)) {
            FNodeDataSize = 8;
        } else {
            int32_t Size = 8;
            DoGetNodeDataSize(Size);
            FNodeDataSize = Size;
        }
    }
    const size_t DataSize = FNodeDataSize > 0 ? static_cast<size_t>(FNodeDataSize) : 0;
    // One block holds the node record, the user data and the internal areas, so they are allocated
    // and released together. A data size of 0 is allowed and leaves no room for user data.
    auto Node =
        static_cast<PVirtualNode>(FNodeStore.Allocate(sizeof(TVirtualNode) + DataSize + FTotalInternalDataSize));
    // A node counts itself, and its total height starts as its own height. The aggregate methods
    // below build on both.
    Node->TotalCount = 1;
    Node->fNodeHeight = FDefaultNodeHeight;
    Node->TotalHeight = FDefaultNodeHeight;
    Node->States = {vsVisible};
    Node->Align = 50;
    Node->_Filler = TVirtualNode::AllIndexesExact;  // no children, so no stale index
    return Node;
}

void TBaseVirtualTree::AllocateRootNode(size_t OldSize) {
    const size_t NewSize = sizeof(TVirtualNode) + FTotalInternalDataSize;
    if (FRoot) {
        // If realloc fails, the old block is still valid and FRoot still points to it when the
        // exception leaves. Growing can move the block, which is why the links that point to the
        // root itself are written again below.
        void* Block = std::realloc(FRoot, NewSize);
        if (!Block) throw std::bad_alloc();
        FRoot = static_cast<PVirtualNode>(Block);
        // realloc leaves the added bytes undefined, and the new internal area has to start zeroed
        // like the rest. The bytes before OldSize keep their contents.
        if (NewSize > OldSize) std::memset(reinterpret_cast<Byte*>(FRoot) + OldSize, 0, NewSize - OldSize);
    } else {
        FRoot = static_cast<PVirtualNode>(AllocateZeroed(NewSize));
    }
    FRoot->fPrevSibling = FRoot;
    // This link to itself is the mark that IsHiddenRoot tests.
    FRoot->fNextSibling = FRoot;
    // The root's parent field holds the tree, not a node; TreeFromNode casts it back. A walk up
    // the parents therefore has to stop at the root and must not follow this link.
    FRoot->fParent = reinterpret_cast<PVirtualNode>(this);
    FRoot->States = {vsInitialized, vsExpanded, vsHasChildren, vsVisible};
    FRoot->TotalHeight = FDefaultNodeHeight;
    FRoot->fNodeHeight = FDefaultNodeHeight;
    FRoot->TotalCount = 1;
    FRoot->Align = 50;
    FRoot->_Filler = TVirtualNode::AllIndexesExact;
}

uint32_t TBaseVirtualTree::AllocateInternalDataArea(uint32_t Size) {
    // Existing nodes were allocated without the new area, so its offset would point past their
    // blocks.
    VTAssert(!FRoot || !FRoot->FirstChild, L"Internal data allocation must be done before any node is created.");
    // The answer is the offset of the new area from the start of a node: the node record plus the
    // areas handed out before. It has to be taken before the total grows.
    const uint32_t Result = sizeof(TVirtualNode) + FTotalInternalDataSize;
    const size_t OldSize = sizeof(TVirtualNode) + FTotalInternalDataSize;
    // Sizes are rounded up to a multiple of 8, which keeps the following area aligned: 5 takes 8
    // bytes, 8 stays 8, and 9 takes 16.
    FTotalInternalDataSize += (Size + 7) & ~7u;
    AllocateRootNode(OldSize);
    return Result;
}

void TBaseVirtualTree::FreeNodeBlock(PVirtualNode Node) {
    // Dummy marks user data that the tree constructed.
    if (Node->Dummy) FNodeDataType.Destroy(Node->Data());
    FNodeStore.Release(Node);
}

void TBaseVirtualTree::ConstructNodeData(PVirtualNode Node) {
    VTAssert(static_cast<size_t>(FNodeDataSize) >= FNodeDataType.Size,
             L"NodeDataSize is too small for the tree's node data type.");
    FNodeDataType.Construct(Node->Data());
    // Set after the construction has succeeded. If the constructor throws, FreeNodeBlock finds no
    // mark and does not destroy data that was never made.
    Node->Dummy = 1;
}

// Climbs the parents to the hidden root and reads the tree from its parent field. A node whose
// chain of parents ends in null belongs to no tree and gives null.
TBaseVirtualTree* TBaseVirtualTree::TreeFromNode(PVirtualNode Node) {
    VTAssert(Node, L"Node must not be nil.");
    while (Node && !IsHiddenRoot(Node)) Node = Node->fParent;
    return Node ? reinterpret_cast<TBaseVirtualTree*>(Node->fParent) : nullptr;
}

// ---- States -----------------------------------------------------------------------------

void TBaseVirtualTree::ShowError(const TVTError& Error) { throw EVirtualTreeError(Error.Message, Error.HelpContext); }

void TBaseVirtualTree::DoStateChange(const TVirtualTreeStates& Enter, const TVirtualTreeStates& Leave) {
    // The event comes before FStates changes, so a handler still sees the old states. It is raised
    // only for a real change: entering a state the tree already has, or leaving one it has not,
    // stays silent.
    if (OnStateChange && (!(Enter - FStates).Empty() || !(Leave & FStates).Empty())) OnStateChange(this, Enter, Leave);
    // Leave is applied last, so a state named in both sets ends up cleared.
    FStates = (FStates | Enter) - Leave;
    VTAssert(!(FStates.Contains(tsUseCache) && FStates.Contains(tsValidationNeeded)),
             L"Invalid state. tsUseCache and tsValidationNeeded are mutually exclusive and must not be set at the "
             L"same time");
}

// A build that was interrupted leaves the cache incomplete, so it is needed again.
void TBaseVirtualTree::StopCacheValidation(bool Wait) {
    // The stop request is set before RemoveTree, so that a running build can notice it and end
    // early while RemoveTree waits.
    DoStateChange({tsStopValidation}, {tsUseCache});
    // Read before RemoveTree, because ending the build may clear the state, and the decision below
    // needs to know whether one was interrupted.
    const bool WasValidating = FStates.Contains(tsValidating);
    TWorkerThread::RemoveTree(this, Wait);
    if (WasValidating) InvalidateCache();
}

bool TBaseVirtualTree::ValidationStopRequested() const {
    std::atomic_thread_fence(std::memory_order_acquire);
    return FStates.Contains(tsStopValidation);
}

// ---- Change notification --------------------------------------------------------------

void TBaseVirtualTree::SetTreeTimer(UINT_PTR TimerID, UINT Elapse) {
    // Each timer has the bit of its id, so id 3 is recorded as 8; ids have to stay below 32. A
    // timer that could not be started leaves no bit.
    if (SetTimer(FHandle, TimerID, Elapse, nullptr)) FRunningTimers |= 1u << TimerID;
}

void TBaseVirtualTree::KillRunningTreeTimer(UINT_PTR TimerID) {
    FRunningTimers &= ~(1u << TimerID);
    if (HandleAllocated()) KillTimer(FHandle, TimerID);
}

// Records a change that may be reported later. While one is pending, a further change stops the
// running timer, so the delay starts over, and the latest node replaces the earlier one.
void TBaseVirtualTree::AdviseChangeEvent(bool StructureChange, PVirtualNode Node, TChangeReason Reason) {
    if (StructureChange) {
        if (FStates.Contains(tsStructureChangePending))
            KillTreeTimer(StructureChangeTimer);
        else
            DoStateChange({tsStructureChangePending});
        FLastStructureChangeNode = Node;
        // crIgnore means that no reason is recorded yet. The first real reason is kept as it is
        // and a second one turns it into crAccumulated, even if both were crChildAdded.
        if (FLastStructureChangeReason == crIgnore)
            FLastStructureChangeReason = Reason;
        else if (Reason != crIgnore)
            FLastStructureChangeReason = crAccumulated;
    } else {
        if (FStates.Contains(tsChangePending))
            KillTreeTimer(ChangeTimer);
        else
            DoStateChange({tsChangePending});
        FLastChangedNode = Node;
    }
}

void TBaseVirtualTree::Change(PVirtualNode Node) {
    AdviseChangeEvent(false, Node, crIgnore);
    // Within an update the change stays recorded as pending and no event is raised here.
    if (FUpdateCount > 0) return;
    // A delayed report needs a window to own the timer. Without one, without a delay, or in
    // synchronous mode the event is raised at once.
    if (FChangeDelay == 0 || !HandleAllocated() || FStates.Contains(tsSynchMode))
        DoChange(Node);
    else
        SetTreeTimer(ChangeTimer, FChangeDelay);
}

void TBaseVirtualTree::StructureChange(PVirtualNode Node, TChangeReason Reason) {
    AdviseChangeEvent(true, Node, Reason);
    if (FUpdateCount > 0) return;
    if (FChangeDelay == 0 || !HandleAllocated() || FStates.Contains(tsSynchMode))
        DoStructureChange(Node, Reason);
    else
        SetTreeTimer(StructureChangeTimer, FChangeDelay);
}

void TBaseVirtualTree::Invalidate() {
    // Repeated calls between two paints cost nothing. This holds only while the flag is reset
    // wherever the window becomes valid, as Dispatch does for painting, window creation and redraw
    // switching.
    if (FWindowInvalid) return;
    TVTBaseAncestorVcl::Invalidate();
    // Without a window nothing was marked invalid. Setting the flag then would swallow the first
    // request after the window is made.
    FWindowInvalid = HandleAllocated();
}

void TBaseVirtualTree::Dispatch(TMessage& Message) {
    // Mouse, keyboard and control messages are offered to their own dispatchers first, and an
    // answer of true ends the handling. A case below is reached only for messages they leave.
    if (DispatchMouseMessage(Message) || DispatchKeyboardMessage(Message) || DispatchControlMessage(Message)) return;
    switch (Message.Msg) {
    // Painting validates the window; a new window and switching redraw
    // (which validates it) leave it to the system to say what is invalid.
    case WM_CREATE:
        // A new window has no scroll bar settings yet, so values remembered from an earlier window
        // must not pass for current ones.
        FScrollInfo[SB_HORZ] = FScrollInfo[SB_VERT] = {};
        FScrollBarsPending = false;
        [[fallthrough]];
    case WM_SETREDRAW:
        FWindowInvalid = false;
        FFrameInvalid = false;
        break;
    case WM_PAINT:
        if (FDropTargetAwaitsPaint) RegisterAsDropTarget(true);
        // Scroll bars change the size of the client area, so they are settled before the paint
        // begins.
        UpdatePendingScrollBars();
        // Both flags are cleared before WMPaint, so that an Invalidate made during painting
        // reaches the system instead of being taken for a repeat.
        FWindowInvalid = false;
        FFrameInvalid = false;
        WMPaint(Message);
        return;
    case WM_ENABLE:
        // The frame shows whether the tree is enabled.
        TVTBaseAncestorVcl::Dispatch(Message);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | RDW_NOCHILDREN);
        return;
    case WM_PRINT:
        WMPrint(Message);
        return;
    case WM_PRINTCLIENT:
        // A copy shows all of the client area, not what the last paint covered.
        FUpdateRect = ClientRect();
        // Leaves the switch, so the base class still handles the message after the update
        // rectangle is set.
        break;
    case WM_TIMER:
        WMTimer(Message);
        return;
    case WM_NCDESTROY:
        // The window is about to disappear: the worker has to stop, and timers and the drop target
        // are withdrawn while the handle still exists.
        StopCacheValidation(true);
        KillTreeTimer(ChangeTimer);
        KillTreeTimer(StructureChangeTimer);
        if (TreeOptions()->MiscOptions().Contains(toAcceptOLEDrop)) RegisterAsDropTarget(false);
        break;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        WMNCPaint(Message);
        return;
    case WM_SIZE:
        WMSize(Message);
        return;
    case WM_SETFOCUS:
        WMSetFocus(Message);
        return;
    case WM_KILLFOCUS:
        WMKillFocus(Message);
        return;
    case WM_THEMECHANGED:
        WMThemeChanged(Message);
        return;
    case CM_COLORCHANGED:
        CMColorChanged(Message);
        return;
    case CM_FONTCHANGED:
        CMFontChanged(Message);
        return;
    case CM_BIDIMODECHANGED:
        CMBiDiModeChanged(Message);
        return;
    case WM_HSCROLL:
        WMHScroll(Message);
        return;
    case WM_VSCROLL:
        WMVScroll(Message);
        return;
    case WM_NCCALCSIZE:
        WMNCCalcSize(Message);
        return;
    case CM_MOUSEWHEEL:
        CMMouseWheel(Message);
        return;
    case CM_HINTSHOW:
        CMHintShow(Message);
        return;
    case CM_HINTSHOWPAUSE:
        CMHintShowPause(Message);
        return;
    }
    TVTBaseAncestorVcl::Dispatch(Message);
}

// ---- Aggregates ---------------------------------------------------------------------------

void TBaseVirtualTree::UpdateTotalCount(PVirtualNode Node, int64_t Value, bool Relative) {
    // An absolute value is turned into a difference first: setting a node from 3 to 5 adds 2 to it
    // and to its ancestors.
    if (!Relative) Value -= Node->TotalCount;
    if (Value == 0) return;
    for (;;) {
        Node->TotalCount = static_cast<uint32_t>(Node->TotalCount + Value);
        // The root receives the difference too, and the walk ends there because its parent field
        // is not a node.
        if (IsHiddenRoot(Node)) break;
        Node = Node->fParent;
    }
}

void TBaseVirtualTree::UpdateTotalHeight(PVirtualNode Node, int64_t Value, bool Relative) {
    if (!Relative) Value -= Node->TotalHeight;
    if (Value != 0) {
        for (;;) {
            Node->TotalHeight += Value;
            // A hidden node adds nothing to its parent's height, and a collapsed parent's height
            // leaves its children out, so the climb ends at either. If a child of a collapsed node
            // grows by 4, only the child's own total changes.
            if (!Node->States.Contains(vsVisible) || IsHiddenRoot(Node) || !Node->fParent) break;
            Node = Node->fParent;
            if (!Node->States.Contains(vsExpanded)) break;
        }
    }
    UpdateVerticalRange();
}

// Adds the children's counts to what the node already holds, so each node in the subtree has to
// start at 1; a second run would count descendants twice. Children are finished before their
// parent takes their totals.
void TBaseVirtualTree::RecountTotalCounts(PVirtualNode Node) {
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) {
        RecountTotalCounts(Child);
        Node->TotalCount += Child->TotalCount;
    }
}

// As with the counts, TotalHeight must hold just the node's own height at the start. Totals of
// hidden children, or those below a collapsed node, are computed but not passed upwards.
void TBaseVirtualTree::RecomputeTotalHeights(PVirtualNode Node) {
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) {
        RecomputeTotalHeights(Child);
        if (Node->States.Contains(vsExpanded) && Child->States.Contains(vsVisible))
            Node->TotalHeight += Child->TotalHeight;
    }
}

// Counts the shown nodes below Node without Node itself, so callers add that separately. A child
// that has vsVisible but is not effectively visible adds just its descendants.
uint32_t TBaseVirtualTree::CountVisibleChildren(PVirtualNode Node) {
    uint32_t Result = 0;
    if (!Node->States.Contains(vsExpanded)) return 0;
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling)
        if (Child->States.Contains(vsVisible)) Result += CountVisibleChildren(Child) + GetEffectivelyVisible(Child);
    return Result;
}

void TBaseVirtualTree::DetermineHiddenChildrenFlag(PVirtualNode Node) {
    bool AllHidden;
    if (Node->FirstChild) {
        AllHidden = true;
        for (PVirtualNode Child = Node->FirstChild; Child && AllHidden; Child = Child->fNextSibling)
            AllHidden = !GetEffectivelyVisible(Child);
    } else {
        // Without child nodes the answer rests on vsHasChildren: children that are announced but
        // not yet created do not count as hidden.
        AllHidden = !Node->States.Contains(vsHasChildren);
    }
    if (AllHidden)
        Node->States.Include(vsAllChildrenHidden);
    else
        Node->States.Exclude(vsAllChildrenHidden);
}

void TBaseVirtualTree::DetermineHiddenChildrenFlagAllNodes() {
    // The NoInit walk visits existing nodes without initialising further ones.
    for (PVirtualNode Run = GetFirstNoInit(); Run; Run = GetNextNoInit(Run)) DetermineHiddenChildrenFlag(Run);
}

int32_t TBaseVirtualTree::CountLevelDifference(PVirtualNode Node1, PVirtualNode Node2) {
    VTAssert(Node1 && Node2, L"Both nodes must be Assigned.");
    // Positive when Node2 lies deeper: levels 1 and 3 give 2, and the reverse order gives -2.
    return static_cast<int32_t>(GetNodeLevel(Node2)) - static_cast<int32_t>(GetNodeLevel(Node1));
}

// ---- Node properties ---------------------------------------------------------------------

uint32_t TBaseVirtualTree::TotalCount() {
    VTAssert(IsUIThread(), L"UI controls may only be used in UI thread.");
    // Raising the counter directly holds back updates of the display while the nodes are
    // initialised, without the other work of BeginUpdate and EndUpdate.
    ++FUpdateCount;
    TFinally Restore([this] { --FUpdateCount; });
    // An exact count needs all nodes to exist, so this initialises the entire tree and runs the
    // application's handlers. That can be costly in a large tree.
    ValidateNode(FRoot, true);
    // The hidden root counts itself and is taken off again.
    return FRoot->TotalCount - 1;
}

uint32_t TBaseVirtualTree::ChildCount(PVirtualNode Node) {
    if (!Node || Node == FRoot) return FRoot->fChildCount;
    // Asking for the count may call the application and create nodes, so this is not a plain read.
    // The root's count is known without that.
    if (!GetChildrenInitialized(Node)) InitializeChildren(Node);
    return Node->fChildCount;
}

int64_t TBaseVirtualTree::NodeHeight(PVirtualNode Node) {
    if (!Node || Node == FRoot) return 0;
    if (TreeOptions()->MiscOptions().Contains(toVariableNodeHeight) && !Node->States.Contains(vsDeleting) &&
        !Node->States.Contains(vsHeightMeasured)) {
        // The node is initialised before it is measured, because the measuring code may need what
        // the initialisation sets up.
        auto Measure = [this, Node] {
            if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
            MeasureItemHeight(Canvas(), Node);
        };
        if (IsUIThread()) {
            Measure();
        } else {
            // The worker measures through the UI thread, which owns the events and the canvas.
            InterlockedIncrement(&FPendingSyncProcs);
            // Synchronize blocks the worker until the call has run, so capturing the local Measure
            // by reference holds. The counter was raised before queueing and drops when the call
            // starts; FreeAllNodes pumps queued calls until it reaches zero.
            Synchronize([this, &Measure] {
                InterlockedDecrement(&FPendingSyncProcs);
                Measure();
            });
        }
    }
    return Node->fNodeHeight;
}

void TBaseVirtualTree::SetNodeHeight(PVirtualNode Node, int64_t Value) {
    VTAssert(Node, L"SetNodeHeight() cannot be called with Node = nil");
    VTAssert(Node != FRoot, L"SetNodeHeight() cannot be called for the root node FRoot");
    const int64_t Difference = Value - Node->fNodeHeight;
    if (Difference == 0) return;
    Node->fNodeHeight = Value;
    // A filtered node takes up no height, so the new height is stored but the ancestors' totals
    // stay as they are.
    if (GetEffectivelyFiltered(Node)) return;
    UpdateTotalHeight(Node, Difference, true);
    UpdateEditBounds();
    InvalidateCache();
    // The display follows at once only when the node can be seen and no update is open. During
    // validation, painting or sizing the cache is just marked stale, since updating here would
    // interfere with work in progress.
    if (!FStates.Contains(tsValidating) && FullyVisible(Node) && FUpdateCount == 0 && !FStates.Contains(tsPainting) &&
        !FStates.Contains(tsSizing)) {
        ValidateCache();
        InvalidateToBottom(Node);
        UpdateScrollBars(true);
    }
}

bool TBaseVirtualTree::Visible(PVirtualNode Node) {
    if (!Node) Node = FRoot;
    // Initialising comes first because it runs the application's handler, which may change the
    // visibility that is about to be read.
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    return Node->States.Contains(vsVisible);
}

void TBaseVirtualTree::SetVisible(PVirtualNode Node, bool Value) {
    VTAssert(Node && Node != FRoot, L"Invalid parameter.");
    if (Node->States.Contains(vsVisible) == Value) return;
    // The worker must not walk the nodes while counts and heights change.
    StopCacheValidation(true);
    PVirtualNode Parent = Node->fParent;
    bool DisplayChanged = false;
    if (Value) {
        Node->States.Include(vsVisible);
        if (Parent->States.Contains(vsExpanded)) UpdateTotalHeight(Parent, Node->TotalHeight, true);
        if (GetVisiblePath(Node)) {
            // The flag is set before this count and, when hiding, cleared after it, because the
            // count depends on it. An expanded node with three shown children changes
            // FVisibleCount by 4 either way.
            FVisibleCount += CountVisibleChildren(Node) + GetEffectivelyVisible(Node);
            DisplayChanged = true;
        }
        // One shown child is enough to clear the parent's flag. After hiding, by contrast, the
        // siblings have to be examined.
        if (!GetEffectivelyFiltered(Node)) Parent->States.Exclude(vsAllChildrenHidden);
    } else {
        // The climb starts at the parent and Node keeps its own total, so the same amount can be
        // added again when the node is shown.
        if (Parent->States.Contains(vsExpanded)) UpdateTotalHeight(Parent, -Node->TotalHeight, true);
        if (GetVisiblePath(Node)) {
            FVisibleCount -= CountVisibleChildren(Node) + GetEffectivelyVisible(Node);
            DisplayChanged = true;
        }
        Node->States.Exclude(vsVisible);
        // Scanning the siblings for each hidden node would be slow in a bulk change, so within an
        // update one state bit records that the flags need to be worked out again.
        if (FUpdateCount > 0)
            FStates.Include(tsUpdateHiddenChildrenNeeded);
        else
            DetermineHiddenChildrenFlag(Parent);
    }
    InvalidateCache();
    if (DisplayChanged && FUpdateCount == 0) {
        ValidateCache();
        UpdateScrollBars(true);
        Invalidate();
    }
}

void TBaseVirtualTree::SetFullyVisible(PVirtualNode Node, bool Value) {
    VTAssert(Node && Node != FRoot, L"Invalid parameter");
    SetVisible(Node, Value);
    if (!Value) return;
    // A node can be seen only if its ancestors are expanded and visible, so both are put right
    // from the parent up to the top level.
    for (PVirtualNode Run = Node->fParent; Run != FRoot; Run = Run->fParent) {
        if (!Run->States.Contains(vsExpanded)) ToggleNode(Run);
        if (!Run->States.Contains(vsVisible)) SetVisible(Run, true);
    }
    ScrollIntoView(Node, false);
}

// Judges the ancestors and not Node itself. A top-level node has just the root above it and gives
// true.
bool TBaseVirtualTree::GetVisiblePath(PVirtualNode Node) {
    VTAssert(Node && Node != FRoot, L"Invalid parameters.");
    for (Node = Node->fParent; Node != FRoot; Node = Node->fParent)
        if (!Node || !Node->States.Contains(vsExpanded) || !Node->States.Contains(vsVisible)) return false;
    return true;
}

bool TBaseVirtualTree::HasVisibleNextSibling(PVirtualNode Node) {
    for (Node = Node->fNextSibling; Node; Node = Node->fNextSibling)
        if (GetEffectivelyVisible(Node)) return true;
    return false;
}

bool TBaseVirtualTree::HasVisiblePreviousSibling(PVirtualNode Node) {
    for (Node = Node->fPrevSibling; Node; Node = Node->fPrevSibling)
        if (GetEffectivelyVisible(Node)) return true;
    return false;
}

bool TBaseVirtualTree::IsFirstVisibleChild(PVirtualNode Parent, PVirtualNode Node) {
    PVirtualNode Run = Parent->FirstChild;
    while (Run && !GetEffectivelyVisible(Run)) Run = Run->fNextSibling;
    // If no child can be seen, Run ends as null and no real node matches.
    return Run == Node;
}

bool TBaseVirtualTree::IsLastVisibleChild(PVirtualNode Parent, PVirtualNode Node) {
    PVirtualNode Run = Parent->fLastChild;
    while (Run && !GetEffectivelyVisible(Run)) Run = Run->fPrevSibling;
    return Run == Node;
}

// Counts the nodes between Node and the root: a top-level node has level 0 and its child level 1.
// Null and the root also give 0.
uint32_t TBaseVirtualTree::GetNodeLevel(PVirtualNode Node) const {
    uint32_t Result = 0;
    if (!Node || Node == FRoot) return 0;
    for (Node = Node->fParent; Node != FRoot; Node = Node->fParent) ++Result;
    return Result;
}

bool TBaseVirtualTree::HasAsParent(PVirtualNode Node, PVirtualNode PotentialParent) const {
    // The relation is strict, so a node is not its own parent and the root has none. The root
    // itself counts as an ancestor of other nodes, which the last line answers.
    if (!Node || !PotentialParent || Node == PotentialParent || Node == FRoot) return false;
    for (Node = Node->fParent; Node && Node != FRoot; Node = Node->fParent)
        if (Node == PotentialParent) return true;
    return PotentialParent == FRoot;
}

void TBaseVirtualTree::SetChildCount(PVirtualNode Node, uint32_t NewChildCount) {
    if (TreeOptions()->MiscOptions().Contains(toReadOnly)) return;
    if (!Node) Node = FRoot;
    VTAssert(IsUIThread(), L"UI controls may only be changed in UI thread.");
    if (NewChildCount == 0) {
        DeleteChildren(Node);
        return;
    }
    if (NewChildCount == Node->fChildCount) return;
    StopCacheValidation(true);
    // Children are added after the last one. Shrinking, in the other branch, also works from the
    // end, so the children that stay keep their indexes.
    if (NewChildCount > Node->fChildCount) {
        int64_t NewHeight = Node->TotalHeight;
        uint32_t Index = 0;
        // New indexes continue from the last child: after index 4 comes 5. A node without children
        // starts at 0 and gets its vsHasChildren mark here.
        if (Node->fLastChild)
            Index = Node->fLastChild->fIndex + 1;
        else
            Node->States.Include(vsHasChildren);
        // The new nodes start visible, so not all children are hidden any more. Dropping
        // vsHeightMeasured makes a tree with variable heights measure the node again.
        Node->States -= TVirtualNodeStates{vsAllChildrenHidden, vsHeightMeasured};
        const uint32_t Added = NewChildCount - Node->fChildCount;
        const bool Expanded = Node->States.Contains(vsExpanded);
        // New nodes are visible and have no children of their own, so in an open and visible
        // branch the visible count grows by exactly their number.
        if (Expanded && FullyVisible(Node)) FVisibleCount += Added;
        for (uint32_t I = 0; I < Added; ++I, ++Index) {
            PVirtualNode Child = AllocateTreeNode();
            // The child is fully linked before it is measured below, because measuring may
            // initialise it, and that passes its parent to the application.
            Child->fIndex = Index;
            Child->fPrevSibling = Node->fLastChild;
            if (Node->fLastChild) Node->fLastChild->fNextSibling = Child;
            Child->fParent = Node;
            Node->fLastChild = Child;
            if (!Node->FirstChild) Node->FirstChild = Child;
            // Called for its effect: the height is measured now, so that the total added on the
            // next line is the real one.
            if (TreeOptions()->MiscOptions().Contains(toVariableNodeHeight)) NodeHeight(Child);
            NewHeight += Child->TotalHeight;
        }
        // Set as an absolute value because measuring a child may already have carried its growth
        // up to this node; adding a difference could count it twice. A collapsed node keeps its
        // own height alone.
        if (Expanded) UpdateTotalHeight(Node, NewHeight, false);
        UpdateTotalCount(Node, Added, true);
        Node->fChildCount = NewChildCount;
        if (FUpdateCount == 0) AutoSort(Node, true);
        InvalidateCache();
    } else {
        while (NewChildCount < Node->fChildCount) DeleteNode(Node->fLastChild, true);
    }
    if (FUpdateCount == 0) {
        ValidateCache();
        UpdateScrollBars(true);
        Invalidate();
    }
    // The hidden root is not shown to the application, so a change at the top level is reported
    // with null.
    StructureChange(Node == FRoot ? nullptr : Node, crChildAdded);
}

void TBaseVirtualTree::SetRootNodeCount(uint32_t Value) {
    if (ComponentState().Contains(csLoading)) {
        // While the form loads only the number is kept and a state notes that the nodes are still
        // to be made. Until then the root's count runs ahead of its actual children.
        FRoot->fChildCount = Value;
        DoStateChange({tsNeedRootCountUpdate});
        return;
    }
    if (FRoot->fChildCount == Value) return;
    BeginUpdate();
    TFinally End([this] { EndUpdate(); });
    StopCacheValidation(true);
    SetChildCount(FRoot, Value);
}

void TBaseVirtualTree::SetNodeDataSize(int32_t Value) {
    // -1 stands for a size not yet settled, which makes AllocateTreeNode ask for it; lower values
    // mean the same.
    if (Value < -1) Value = -1;
    if (Value == FNodeDataSize) return;
    FNodeDataSize = Value;
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning)) return;
    // Existing blocks have the old size and cannot be kept. The tree is cleared and the same
    // number of top-level nodes is made again, uninitialised, so user data and deeper levels are
    // lost. The count is read first because clearing the tree resets it.
    const uint32_t LastRootCount = FRoot->fChildCount;
    Clear();
    SetRootNodeCount(LastRootCount);
}

// ---- Initialisation -------------------------------------------------------------------------

void TBaseVirtualTree::InitializeNode(PVirtualNode Node) {
    Node->States.Include(vsInitializing);
    TFinally Done([Node] { Node->States.Exclude(vsInitializing); });
    TVirtualNodeInitStates InitStates;
    // Whether this is a repeated initialisation has to be seen before the next line sets the flag.
    if (Node->States.Contains(vsInitialized)) InitStates.Include(ivsReInit);
    // Set before the handler runs, so that a handler asking for the node's visibility or height
    // does not start the initialisation again.
    Node->States.Include(vsInitialized);
    // The application gets null as the parent of a top-level node instead of the hidden root.
    DoInitNode(Node->fParent == FRoot ? nullptr : Node->fParent, Node, InitStates);
    if (Node->CheckType == ctTriStateCheckBox && TreeOptions()->AutoOptions().Contains(toAutoTristateTracking))
        TrackParentCheckState(Node);
    else if (TreeOptions()->SelectionOptions().Contains(toSyncCheckboxesWithSelection))
        Node->CheckType = ctCheckBox;
    ApplyInitStates(Node, InitStates);
}

// A new tri-state node takes the plain checked or unchecked state of its parent.
void TBaseVirtualTree::TrackParentCheckState(PVirtualNode Node) {
    PVirtualNode Parent = Node->fParent;
    if (Parent == FRoot) return;
    const TCheckState ParentState = GetCheckState(Parent);
    // Mixed or pressed states of the parent are not passed on, and a disabled check box keeps its
    // own state. The change goes through SetCheckState, so DoChecking can still refuse it.
    if ((ParentState == csCheckedNormal || ParentState == csUncheckedNormal) &&
        !CheckStateIsDisabled(Node->CheckState) && Node->CheckState != ParentState)
        SetCheckState(Node, Parent->CheckState);
}

void TBaseVirtualTree::ApplyInitStates(PVirtualNode Node, const TVirtualNodeInitStates& InitStates) {
    if (InitStates.Contains(ivsDisabled)) Node->States.Include(vsDisabled);
    if (InitStates.Contains(ivsHasChildren)) Node->States.Include(vsHasChildren);
    if (InitStates.Contains(ivsSelected)) AddToSelection(Node, false);
    if (InitStates.Contains(ivsMultiline)) Node->States.Include(vsMultiline);
    if (InitStates.Contains(ivsFiltered)) {
        // Has to be read before the flag is set. A node that was filtered before has already given
        // up its height and must not do so twice.
        const bool WasFiltered = InitStates.Contains(ivsReInit) && Node->States.Contains(vsFiltered);
        Node->States.Include(vsFiltered);
        if (!WasFiltered && !TreeOptions()->PaintOptions().Contains(toShowFilteredNodes)) {
            // Only the node's own row goes: at a height of 18 the totals drop by 18, while the
            // heights of its children remain counted.
            UpdateTotalHeight(Node, -Node->fNodeHeight, true);
            if (FullyVisible(Node)) --FVisibleCount;
            if (FUpdateCount == 0) UpdateScrollBars(true);
        }
    }
    // Nothing is left to do when the wish matches the state. A node that should be open is
    // toggled; one that is already open without the wish stays open and just gets its children.
    if (Node->States.Contains(vsExpanded) == InitStates.Contains(ivsExpanded)) return;
    if (InitStates.Contains(ivsExpanded))
        ToggleNode(Node);
    else if (Node->States.Contains(vsHasChildren))
        InitializeChildren(Node);
}

void TBaseVirtualTree::InitializeChildren(PVirtualNode Node) {
    // Top-level nodes come from SetRootNodeCount, so the root is left out here.
    if (!Node || Node == FRoot || !Node->States.Contains(vsHasChildren)) return;
    uint32_t Count = Node->fChildCount;
    // The handler starts from the current count and may change it; an answer of false leaves the
    // children as they are.
    if (!DoInitChildren(Node, Count)) return;
    SetChildCount(Node, Count);
    // The announced children turned out not to exist, so the node stops claiming them.
    if (Count == 0) Node->States.Exclude(vsHasChildren);
}

void TBaseVirtualTree::ValidateNode(PVirtualNode Node, bool Recursive) {
    if (!Node) Node = FRoot;
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    if (!Recursive) return;
    if (!GetChildrenInitialized(Node)) InitializeChildren(Node);
    // Goes depth first, and the children just created are visited as well, so a recursive call
    // builds the complete subtree.
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) ValidateNode(Child, true);
}

void TBaseVirtualTree::ValidateChildren(PVirtualNode Node, bool Recursive) {
    if (!Node) Node = FRoot;
    // Differs from ValidateNode in that Node itself is not initialised, only its children.
    if (!GetChildrenInitialized(Node)) InitializeChildren(Node);
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) ValidateNode(Child, Recursive);
}

// ---- Expanding and collapsing ----------------------------------------------------------------

void TBaseVirtualTree::SetExpanded(PVirtualNode Node, bool Value) {
    if (Node && Node != FRoot && Node->States.Contains(vsExpanded) != Value) ToggleNode(Node);
}

void TBaseVirtualTree::ToggleNode(PVirtualNode Node) {
    VTAssert(Node, L"Node must not be nil.");
    // A handler that toggles the same node again during its own toggle is ignored, as is a node
    // being deleted.
    if (Node->States.Contains(vsToggling) || Node->States.Contains(vsDeleting)) return;
    StopRunningValidation();
    // Toggles can nest, for example when an initialised child wants to be open. Only the outermost
    // one clears the tree's state.
    const bool WasToggling = FStates.Contains(tsToggling);
    DoStateChange({tsToggling});
    Node->States.Include(vsToggling);
    // Runs on all ways out, including a refusal by DoCollapsing or DoExpanding.
    TFinally Done([this, Node, WasToggling] {
        Node->States.Exclude(vsToggling);
        if (!WasToggling) DoStateChange({}, {tsToggling});
    });
    const bool Animated = FUpdateCount == 0 && TreeOptions()->AnimationOptions().Contains(toAnimatedToggle);
    bool FullRepaint = false;
    int64_t HeightDelta = 0;
    TTogglePlacement Placement;
    if (Node->States.Contains(vsExpanded)) {
        if (!DoCollapsing(Node)) return;
        // Negative: a node 18 high with a total of 90 gives 18 - 90 = -72, the height of the rows
        // that disappear.
        HeightDelta = Node->fNodeHeight - Node->TotalHeight;
        if (Animated && !FStates.Contains(tsCollapsing)) FullRepaint = AnimateToggle(Node, HeightDelta);
        UpdateTotalHeight(Node, GetEffectivelyFiltered(Node) ? 0 : Node->fNodeHeight, false);
        // Counted before vsExpanded is cleared, because CountVisibleChildren answers 0 for a
        // collapsed node. Expanding sets the flag first for the same reason.
        if (FullyVisible(Node)) FVisibleCount -= CountVisibleChildren(Node);
        Node->States.Exclude(vsExpanded);
        DoCollapsed(Node);
        if (TreeOptions()->AutoOptions().Contains(toAutoFreeOnCollapse) && Node->fChildCount > 0) {
            DeleteChildren(Node);
            // Deleting the children also drops the claim to have any. Restoring it lets the next
            // expansion ask the application for them again.
            Node->States.Include(vsHasChildren);
        }
    } else {
        if (!DoExpanding(Node)) return;
        if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
        if (!GetChildrenInitialized(Node)) InitializeChildren(Node);
        for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling)
            if (Child->States.Contains(vsVisible)) {
                // Measured before the total is added, so the change in height is based on real
                // heights. The node is still collapsed, which keeps these changes from reaching
                // its ancestors' totals.
                MeasureItemHeight(Canvas(), Child);
                HeightDelta += Child->TotalHeight;
            }
        // The placement is worked out from the rows as they stand now, before the new children
        // take up space.
        if (Node->FirstChild && HandleAllocated() &&
            (FUpdateCount == 0 || TreeOptions()->PaintOptions().Contains(toChildrenAbove)))
            Placement = PlaceExpansion(Node, HeightDelta);
        if (Animated && HeightDelta > 0 && !FStates.Contains(tsExpanding) && !FStates.Contains(tsPainting))
            FullRepaint = AnimateToggle(Node, HeightDelta);
        if (Node->FirstChild) AutoSort(Node, false);
        Node->States.Include(vsExpanded);
        UpdateTotalHeight(Node, HeightDelta, true);
        if (FullyVisible(Node)) FVisibleCount += CountVisibleChildren(Node);
        DoExpanded(Node);
    }
    InvalidateCache();
    // Within an update the cache stays stale and nothing is painted here.
    if (FUpdateCount > 0) {
        UpdateScrollBars(true);
        return;
    }
    ValidateCache();
    // Without children no row moves, so painting the node's own row is enough.
    if (!Node->FirstChild) {
        InvalidateNode(Node);
        return;
    }
    UpdateScrollBars(true);
    // Expanding a whole subtree does not scroll for each node, and a node opened while painting
    // must not move the view.
    if (HandleAllocated() && !FStates.Contains(tsExpanding) && !FStates.Contains(tsPainting) &&
        ScrollAfterToggle(Node, HeightDelta, Placement))
        FullRepaint = true;
    // The rows below a node with children have moved.
    if (FullRepaint)
        Invalidate();
    else
        InvalidateToBottom(Node);
}

// Where an expansion of HeightDelta leaves Node in the client area.
TBaseVirtualTree::TTogglePlacement TBaseVirtualTree::PlaceExpansion(PVirtualNode Node, int64_t HeightDelta) {
    // The rectangle is the node's row before the expansion.
    TRect R = GetDisplayRect(Node, NoColumn, false);
    const int64_t H = ClientHeight();
    TTogglePlacement Result;
    // Node and children together against the client height: 20 + 100 fits into 300. This ignores
    // the position, so with the row's bottom at 250 the children would reach 350 and BottomShown
    // below is false although Fits is true.
    Result.Fits = NodeHeight(Node) + HeightDelta <= H;
    if (!TreeOptions()->PaintOptions().Contains(toChildrenAbove)) {
        Result.BottomShown = R.bottom + HeightDelta <= H;
        return Result;
    }
    // Children above the node push upwards, so the room above the row matters as well, and the
    // tree's whole range has to fill the client area.
    Result.Fits = Result.Fits && FRangeY >= H;
    Result.RoomAbove = R.top - HeightDelta >= 0;
    Result.BottomShown = R.bottom <= H;
    return Result;
}

// Brings the children of an expanded node into view as the options say;
// true when the whole window must be painted again.
bool TBaseVirtualTree::ScrollAfterToggle(PVirtualNode Node, int64_t HeightDelta, const TTogglePlacement& Placement) {
    const bool ChildrenAbove = TreeOptions()->PaintOptions().Contains(toChildrenAbove);
    const bool AutoScroll = TreeOptions()->AutoOptions().Contains(toAutoScrollOnExpand);
    // The vertical offset is 0 or negative, and a positive amount scrolls further down: -50
    // shifted by 30 gives -80. Collapsing by -72 would give 22 and is held at 0.
    const auto ShiftBy = [this](int64_t Delta) {
        SetOffsetY(static_cast<int32_t>(std::clamp<int64_t>(FOffsetY - Delta, INT32_MIN, 0)));
    };
    // Covers collapsing, and expanding without automatic scrolling. With children above, the shift
    // by the changed height keeps the node's own row where it was.
    if (!Node->States.Contains(vsExpanded) || !(AutoScroll || ChildrenAbove)) {
        if (ChildrenAbove) ShiftBy(HeightDelta);
        return true;
    }
    if (!ChildrenAbove) {
        // If everything fits, the view moves just as far as the last visible descendant needs.
        // Otherwise the node goes to the top, which leaves the most room for its children.
        if (Placement.Fits) return ScrollIntoView(GetLastVisible(Node, true), false, false);
        SetTopNode(Node);
        return true;
    }
    // With room on both sides the shift keeps the row in place. If only the room above is missing,
    // the view moves to the first child: a top of -40 raises the offset by 40. If the subtree does
    // not fit, the node goes to the bottom.
    if ((Placement.Fits && Placement.RoomAbove && Placement.BottomShown) || !AutoScroll)
        ShiftBy(HeightDelta);
    else if (Placement.Fits && Placement.BottomShown)
        ShiftBy(GetDisplayRect(GetFirstVisible(Node, true, false), NoColumn, false).top);
    else
        SetBottomNode(Node);
    return true;
}

// ---- Expanding and collapsing whole subtrees -------------------------------------------------

void TBaseVirtualTree::FullExpand(PVirtualNode Node) {
    // The root counts itself, so fewer than 2 means an empty tree.
    if (FRoot->TotalCount < 2) return;
    // Null means to run to the end of the tree. For a subtree it becomes the next sibling of the
    // node or of its nearest ancestor that has one; the root is left out of that search because
    // its next sibling is itself.
    PVirtualNode Stop = nullptr;
    if (!Node || Node == FRoot) {
        Node = FRoot->FirstChild;
    } else {
        // The first node after the subtree.
        for (PVirtualNode Run = Node; Run != FRoot && !Stop; Run = Run->fParent) Stop = Run->fNextSibling;
    }
    // This state keeps ToggleNode from animating and scrolling for the nodes opened below.
    DoStateChange({tsExpanding});
    StartOperation(okExpand);
    BeginUpdate();
    TFinally End([this] {
        EndOperation(okExpand);
        EndUpdate();
        DoStateChange({}, {tsExpanding});
    });
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    // Toggling a node can create its children, and the walk goes on into them, so levels that did
    // not exist at the start are opened too. A cancelled operation leaves the nodes opened so far
    // as they are.
    for (PVirtualNode Run = Node; Run && Run != Stop && !OperationCanceled(); Run = GetNext(Run, false))
        if (!Run->States.Contains(vsExpanded)) ToggleNode(Run);
}

void TBaseVirtualTree::FullCollapse(PVirtualNode Node) {
    if (FRoot->TotalCount < 2) return;
    if (Node == FRoot) Node = nullptr;
    DoStateChange({tsCollapsing});
    BeginUpdate();
    TFinally End([this] {
        EndUpdate();
        DoStateChange({}, {tsCollapsing});
    });
    auto Collapsible = [](PVirtualNode Run) {
        return Run->States.Contains(vsExpanded) && Run->States.Contains(vsHasChildren);
    };
    // Walks backwards, so children are collapsed before their parent and the earlier nodes are
    // still there to be visited. The NoInit variants keep the walk from creating nodes just to
    // close them.
    for (PVirtualNode Run = GetLastVisibleNoInit(Node, true, false); Run && Run != Node;
         Run = GetPreviousNoInit(Run, true))
        if (Collapsible(Run)) ToggleNode(Run);
    if (Node && Collapsible(Node)) ToggleNode(Node);
}

// ---- Operations ----------------------------------------------------------------------------

void TBaseVirtualTree::StartOperation(TVTOperationKind OperationKind) {
    // Only the outermost operation resets the cancel flag, so a cancel during a nested operation
    // also ends the one around it.
    if (FOperationCount++ == 0) FOperationCanceled = false;
    DoStartOperation(OperationKind);
}

void TBaseVirtualTree::EndOperation(TVTOperationKind OperationKind) {
    VTAssert(FOperationCount > 0, L"EndOperation must not be called when no operation in progress.");
    --FOperationCount;
    DoEndOperation(OperationKind);
}

void TBaseVirtualTree::SetCheckState(PVirtualNode Node, TCheckState Value) {
    // Setting the state a node already has raises no event, and DoChecking can refuse a new one.
    if (Node->CheckState != Value && DoChecking(Node, Value)) DoCheckClick(Node, Value);
}

TCheckState TBaseVirtualTree::GetCheckState(PVirtualNode Node) {
    // The handler may bring the state up to date first, so the field is read after it.
    if (OnBeforeGetCheckState) OnBeforeGetCheckState(this, Node);
    return Node->CheckState;
}
