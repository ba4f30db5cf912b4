// TBaseVirtualTree as the source and the target of OLE drags: the drop
// target's steps, the drop mode and mark, the start of a drag of the
// selection and the insertion of dropped or pasted nodes.
#include <algorithm>
#include <cstring>

#include "frame/Forms.h"
#include "vtree/BaseTree.h"
#include "vtree/ClipBoard.h"
#include "vtree/DragImage.h"
#include "vtree/DragnDrop.h"

namespace {

// The trees alive in this process, for the reference formats that name a
// tree by its address. Trees live on the GUI thread only.
std::vector<TBaseVirtualTree*>& LiveTrees() {
    // The list is made at the first call, so it exists whenever the first tree enters itself.
    static std::vector<TBaseVirtualTree*> Trees;
    return Trees;
}

// Both a global block and a stream are accepted; ReadNativeMedium handles whichever of the two the
// source delivers.
FORMATETC NativeFormatEtc() { return {CF_VIRTUALTREE, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM}; }

// Hands Read the node chunks a medium of the native format carries: a
// global block's in place, a stream's copied. False for a medium of another
// kind or a global block whose byte count runs past its end.
bool ReadNativeMedium(const STGMEDIUM& Medium, const std::function<void(TStream* Chunks)>& Read) {
    if (Medium.tymed == TYMED_HGLOBAL) {
        const SIZE_T Size = GlobalSize(Medium.hGlobal);
        const auto* Block = static_cast<const Byte*>(GlobalLock(Medium.hGlobal));
        if (!Block) return false;
        // Read runs code of the caller and may throw, so the unlocking is tied to the scope.
        TFinally Unlock([&Medium] { GlobalUnlock(Medium.hGlobal); });
        int32_t Count = 0;
        // This comes before the subtraction below, which is unsigned and would wrap for a block
        // smaller than the count itself.
        if (Size < sizeof(Count)) return false;
        std::memcpy(&Count, Block, sizeof(Count));
        // In a block of 100 bytes the count may be at most 96. A smaller count is fine, because
        // GlobalSize can report more than was asked for when the block was allocated.
        if (Count < 0 || static_cast<SIZE_T>(Count) > Size - sizeof(Count)) return false;
        // The stream reads straight from the locked block, so Read must not keep it beyond the
        // call.
        TOLEMemoryStream Chunks(Block + sizeof(Count), Count);
        Read(&Chunks);
    } else if (Medium.tymed == TYMED_ISTREAM && Medium.pstm) {
        TMemoryStream Chunks;
        Byte Buffer[4096];
        ULONG Got = 0;
        while (SUCCEEDED(Medium.pstm->Read(Buffer, sizeof(Buffer), &Got)) && Got > 0) Chunks.WriteBuffer(Buffer, Got);
        // Writing left the position at the end; without the rewind the reader would find no
        // chunks.
        Chunks.SetPosition(0);
        Read(&Chunks);
    } else {
        return false;
    }
    return true;
}

// The formats DataObject offers for reading, in its order.
TFormatArray OfferedFormats(IDataObject* DataObject) {
    IEnumFORMATETC* Enum = nullptr;
    // The abort is caught in DropTargetDrop, which turns it into a failed result for OLE.
    if (FAILED(DataObject->EnumFormatEtc(DATADIR_GET, &Enum)) || !Enum) throw EAbort(L"");
    TFinally Release([Enum] { Enum->Release(); });
    TFormatArray Formats;
    FORMATETC Format;
    while (Enum->Next(1, &Format, nullptr) == S_OK) {
        Formats.push_back(Format.cfFormat);
        // The enumerator allocates the target device with COM's allocator and leaves freeing it to
        // the caller.
        if (Format.ptd) CoTaskMemFree(Format.ptd);
    }
    return Formats;
}

}  // namespace

TBaseVirtualTree* TBaseVirtualTree::FindLiveTree(const void* Address) {
    // Address is compared and never followed, so the address of a tree that is gone simply gives
    // null. The cast matters, since the address of a base part may differ from that of the whole
    // tree: the caller's address must be that of the TCustomControl part.
    for (TBaseVirtualTree* Tree : LiveTrees())
        if (static_cast<const void*>(static_cast<TCustomControl*>(Tree)) == Address) return Tree;
    return nullptr;
}

void TBaseVirtualTree::EnterLiveTrees() { LiveTrees().push_back(this); }

// A tree has to leave before its memory goes, or FindLiveTree would hand out a dead pointer.
void TBaseVirtualTree::LeaveLiveTrees() { std::erase(LiveTrees(), this); }

// The manager is made on first use, by DoCreateDragManager if that returns one. The tree takes one
// reference for itself, so the releases of OLE alone do not end its life.
IVTDragManager* TBaseVirtualTree::DragManager() {
    if (!FDragManager) {
        FDragManager = DoCreateDragManager();
        if (!FDragManager) FDragManager = new TVTDragManager(this);
        FDragManager->AddRef();
    }
    return FDragManager;
}

// Asks an existing manager and does not create one just to answer.
bool TBaseVirtualTree::IsOLEDropTarget() const { return FDragManager && FDragManager->IsDropTarget(); }

// OLE holds the drag manager while the window is registered. A window not
// shown is no place to drop on: it is registered at its first paint, as
// registering starts COM's server thread, which a program whose trees are
// all hidden need not have.
void TBaseVirtualTree::RegisterAsDropTarget(bool Register) {
    // Each call starts by dropping a postponed registration, so revoking a hidden window's
    // registration also cancels the one awaiting its first paint.
    FDropTargetAwaitsPaint = false;
    if (!HandleAllocated() || ComponentState().Contains(csDesigning)) return;
    if (!Register) {
        RevokeDragDrop(FHandle);
        return;
    }
    if (!IsWindowVisible(FHandle)) {
        FDropTargetAwaitsPaint = true;
        return;
    }
    IDropTarget* Target = nullptr;
    if (SUCCEEDED(DragManager()->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&Target)))) {
        RegisterDragDrop(FHandle, Target);
        // RegisterDragDrop takes a reference of its own, so the one from QueryInterface is given
        // back here.
        Target->Release();
    }
}

TBaseVirtualTree* TBaseVirtualTree::DragManagerSource() { return FDragManager ? FDragManager->DragSource() : nullptr; }

// ---- The drop target -----------------------------------------------------------------

// The keys of KeyState with the mouse buttons the tree saw go down.
TShiftState TBaseVirtualTree::DragShiftState(DWORD KeyState) {
    TShiftState Shift = KeysToShiftState(KeyState);
    if (FStates.Contains(tsLeftButtonDown)) Shift.Include(ssLeft);
    if (FStates.Contains(tsMiddleButtonDown)) Shift.Include(ssMiddle);
    if (FStates.Contains(tsRightButtonDown)) Shift.Include(ssRight);
    return Shift;
}

// Effect comes in as the effects the source allows and goes out as the one chosen. No exception
// may cross into COM, so a failure is returned as E_UNEXPECTED.
HRESULT TBaseVirtualTree::DropTargetEnter(DWORD KeyState, TPoint Pt, DWORD& Effect) {
    try {
        FDragScrollStart = 0;
        const TShiftState Shift = DragShiftState(KeyState);
        const TPoint P = ScreenToClient(Pt);
        TBaseVirtualTree* Source = DragManagerSource();
        Effect = ChooseDropEffect(Source, Shift, P, Effect);
        // A refusal is still a successful call with no effect, and the drop node is not looked for
        // then.
        if (!DoDragOver(Source, Shift, dsDragEnter, P, FLastDropMode, Effect)) {
            Effect = DROPEFFECT_NONE;
            return S_OK;
        }
        THitInfo HitInfo;
        GetHitTestInfoAt(P.x, P.y, true, HitInfo, Shift);
        FDropTargetNode = HitInfo.HitNode;
        if (!FDropTargetNode) {
            FLastDropMode = dmNowhere;
        } else if (HitInfo.HitPositions.Contains(hiOnItemLabel) ||
                   (HitInfo.HitPositions.Contains(hiOnItem) &&
                    TreeOptions()->MiscOptions().Contains(toFullRowDrag))) {
            FLastDropMode = dmOnNode;
        } else {
            const TRect R = GetDisplayRect(FDropTargetNode, Header()->MainColumn(), false);
            // The halves of the node decide: with a top of 40 and a bottom of 60, y = 49 is above
            // and y = 50 below.
            FLastDropMode = P.y < (R.top + R.bottom) / 2 ? dmAbove : dmBelow;
        }
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// One auto-scroll step towards the edges P is near; false when the view
// stands at those edges already.
bool TBaseVirtualTree::ScrollWhileDragging(TPoint P) {
    const TScrollDirections Directions = ScrollDirectionsAt(P.x, P.y);
    if (Directions.Empty()) return false;
    // A vertical step is never larger than the client area, so no node is jumped over unseen.
    const int32_t StepY = std::min<int32_t>(FScrollBarOptions->VerticalIncrement(), ClientHeight());
    const int32_t StepX = FScrollBarOptions->HorizontalIncrement();
    int32_t DeltaX = 0, DeltaY = 0;
    // FOffsetY is 0 at the top and falls as the view moves down: with 200 visible of a range of
    // 1000 the bottom is reached at -800, since 200 + 800 = 1000. FEffectiveOffsetX grows to the
    // right instead, while the step is added to FOffsetX, which falls.
    if (Directions.Contains(sdUp) && FOffsetY != 0) DeltaY = StepY;
    if (Directions.Contains(sdDown) && ClientHeight() - FOffsetY != FRangeY) DeltaY = -StepY;
    if (Directions.Contains(sdLeft) && FEffectiveOffsetX != 0) DeltaX = StepX;
    if (Directions.Contains(sdRight) && ClientWidth() + FEffectiveOffsetX != FRangeX) DeltaX = -StepX;
    if (DeltaX == 0 && DeltaY == 0) return false;
    const TScrollUpdateOptions All{suoRepaintHeader, suoRepaintScrollBars, suoScrollClientArea, suoUpdateNCArea};
    return ApplyScrollOffset({FOffsetX + DeltaX, FOffsetY + DeltaY}, All);
}

HRESULT TBaseVirtualTree::DropTargetOver(TObject* Source, DWORD KeyState, TDragState DragState, TPoint Pt,
                                         DWORD& Effect) {
    try {
        const TPoint P = ScreenToClient(Pt);
        // Scrolling comes before the hit test, so the node is looked up where it stands after the
        // step.
        const bool Scrolled = ScrollWhileDragging(P);
        const TShiftState Shift = DragShiftState(KeyState);
        THitInfo HitInfo;
        GetHitTestInfoAt(P.x, P.y, true, HitInfo, Shift);
        TRect R{};
        if (HitInfo.HitNode) R = GetDisplayRect(HitInfo.HitNode, NoColumn, false);
        // DetermineDropMode may set the hit node to null, so the comparison with the current drop
        // node has to follow it.
        const TDropMode Mode = DetermineDropMode(P, HitInfo, R);
        if (HitInfo.HitNode != FDropTargetNode || Mode != FLastDropMode) {
            FLastDropMode = Mode;
            if (HitInfo.HitNode != FDropTargetNode) {
                KillTreeTimer(ExpandTimer);
                // The old node is repainted to lose its mark and the new one below to get it.
                if (FDropTargetNode) InvalidateNode(FDropTargetNode);
                FDropTargetNode = HitInfo.HitNode;
                if (FFocusedColumn < 0) FFocusedColumn = Header()->MainColumn();
            }
            if (FDropTargetNode) InvalidateNode(FDropTargetNode);
            // The expand timer starts when the node or the mode changes, not at each mouse move,
            // so a mouse resting on a node lets it run out.
            if (TreeOptions()->AutoOptions().Contains(toAutoDropExpand) && FDropTargetNode &&
                FDropTargetNode->States.Contains(vsHasChildren))
                SetTreeTimer(ExpandTimer, FAutoExpandDelay);
        }
        // Paints the marks at once instead of leaving them for later in the drag.
        if (HandleAllocated()) UpdateWindow();
        Effect = ChooseDropEffect(Source, Shift, P, Effect);
        if (!DoDragOver(Source, Shift, DragState, P, FLastDropMode, Effect)) Effect = DROPEFFECT_NONE;
        // The scroll flag is added after the refusal, so a refused position can still report
        // scrolling.
        if (Scrolled) Effect |= DROPEFFECT_SCROLL;
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

void TBaseVirtualTree::ForgetDropTarget() {
    if (!FDropTargetNode) return;
    // The node is repainted while it is still known; with the pointer cleared the mark disappears.
    InvalidateNode(FDropTargetNode);
    FDropTargetNode = nullptr;
}

void TBaseVirtualTree::DropTargetLeave() {
    KillTreeTimer(ExpandTimer);
    ForgetDropTarget();
    if (HandleAllocated()) UpdateWindow();
    // OLE expects no effect from leaving, so the value only fills the parameter and is not used
    // afterwards.
    DWORD Effect = DROPEFFECT_NONE;
    DoDragOver(nullptr, {}, dsDragLeave, {0, 0}, FLastDropMode, Effect);
}

HRESULT TBaseVirtualTree::DropTargetDrop(IDataObject* DataObject, DWORD KeyState, TPoint Pt, DWORD& Effect) {
    KillTreeTimer(ExpandTimer);
    KillTreeTimer(ScrollTimer);
    DoStateChange({}, {tsScrollPending, tsScrolling});
    // The guard clears the drop node on each way out, also when the drop is refused or fails.
    TFinally Forget([this] { ForgetDropTarget(); });
    TBaseVirtualTree* Source = DragManagerSource();
    // The position is judged once more at the drop point, which settles the final drop mode and
    // reduces Effect to the one chosen.
    const HRESULT Over = DropTargetOver(Source, KeyState, dsDragMove, Pt, Effect);
    // The scroll flag alone is no consent: a position refused while the view scrolled leaves just
    // that flag, and the drop fails.
    if (FAILED(Over) || (Effect & ~DROPEFFECT_SCROLL) == 0) return E_FAIL;
    try {
        TShiftState Shift = KeysToShiftState(KeyState);
        // The button is already up when the drop arrives, so the one that made the drag is taken
        // from the tree's states. The left one is assumed otherwise, as in a drag begun in another
        // window.
        if (FStates.Contains(tsRightButtonDown))
            Shift.Include(ssRight);
        else if (FStates.Contains(tsMiddleButtonDown))
            Shift.Include(ssMiddle);
        else
            Shift.Include(ssLeft);
        const TFormatArray Formats = OfferedFormats(DataObject);
        DoDragDrop(Source, DataObject, Formats, Shift, ScreenToClient(Pt), Effect, FLastDropMode);
        return S_OK;
    } catch (...) {
        // The user gets to see the error here, since OLE receives a mere failure code.
        if (Application) Application->HandleException(this);
        return E_UNEXPECTED;
    }
}

DWORD TBaseVirtualTree::ChooseDropEffect(TObject* Source, TShiftState Shift, TPoint, DWORD AllowedEffects) {
    // Within one tree moving is the default, between trees copying. With copy and move allowed, a
    // drag inside the tree moves without keys and copies with Ctrl; Alt asks for a link, which is
    // not allowed here, so it falls back to moving.
    const DWORD Default = Source == this ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    const DWORD Result = (AllowedEffects & Default) ? Default : AllowedEffects;
    // The mouse buttons are masked out, because the comparisons below need exactly the named keys.
    const TShiftState Keys = Shift & TShiftState{ssShift, ssCtrl, ssAlt};
    DWORD Wanted = DROPEFFECT_NONE;
    if (Keys == TShiftState{ssCtrl, ssShift})
        Wanted = DROPEFFECT_LINK;
    else if (Keys == TShiftState{ssCtrl})
        Wanted = DROPEFFECT_COPY;
    else if (Keys == TShiftState{ssShift})
        Wanted = DROPEFFECT_MOVE;
    else if (Keys == TShiftState{ssAlt})
        Wanted = DROPEFFECT_LINK;
    return (AllowedEffects & Wanted) ? Wanted : Result;
}

TDropMode TBaseVirtualTree::DetermineDropMode(TPoint P, THitInfo& HitInfo, TRect& NodeRect) {
    const THitPositions& Hit = HitInfo.HitPositions;
    const bool NotOnImageOrLabel =
        !Hit.Contains(hiOnNormalIcon) && !Hit.Contains(hiOnStateIcon) && !Hit.Contains(hiOnItemLabel);
    // In report mode a place beside the item counts as empty space. The hit node is cleared in the
    // caller's record, so DropTargetOver sees the change too.
    if (TreeOptions()->MiscOptions().Contains(toReportMode) && !Hit.Contains(hiOnItem) &&
        (NotOnImageOrLabel || HitInfo.HitColumn != Header()->MainColumn()))
        HitInfo.HitNode = nullptr;
    if (!HitInfo.HitNode) return dmNowhere;
    // Beside the image and label the mark goes above or below the node; without drop marks each
    // remaining hit means the node itself.
    if (NotOnImageOrLabel && TreeOptions()->PaintOptions().Contains(toShowDropmark))
        return P.y < (NodeRect.top + NodeRect.bottom) / 2 ? dmAbove : dmBelow;
    return dmOnNode;
}

void TBaseVirtualTree::DoDragExpand() {
    // The timer is stopped first, so it expands once per start.
    KillTreeTimer(ExpandTimer);
    // The node can have been expanded or dropped since the timer was set. ToggleNode would
    // collapse an expanded node, hence the test.
    if (!FDropTargetNode || !FDropTargetNode->States.Contains(vsHasChildren) ||
        FDropTargetNode->States.Contains(vsExpanded))
        return;
    ToggleNode(FDropTargetNode);
    if (HandleAllocated()) UpdateWindow();
}

// ---- The tree as a drag source ---------------------------------------------------------

bool TBaseVirtualTree::CanShowDragImage() { return FDragImageKind != diNoImage; }

void TBaseVirtualTree::BeginDrag(bool Immediate, int32_t Threshold) {
    if (FDragType == dtVCL) {
        DoStateChange({tsVCLDragPending});
        TVTBaseAncestorVcl::BeginDrag(Immediate, Threshold);
        return;
    }
    // A drag that is running or waiting to start is not begun a second time.
    if (FStates.Contains(tsOLEDragging) || FStates.Contains(tsOLEDragPending)) return;
    // A negative threshold stands for the system's drag distance.
    FDragThreshold = Threshold < 0 ? GetSystemMetrics(SM_CXDRAG) : Threshold;
    if (Immediate)
        DoDragging(FLastClickPos);
    else
        DoStateChange({tsOLEDragPending});
}

void TBaseVirtualTree::DoDragging(TPoint P) {
    CancelEditNode();
    if (FCurrentHotNode) {
        InvalidateNode(FCurrentHotNode);
        FCurrentHotNode = nullptr;
    }
    // A focused node that is not selected joins the selection, so the drag carries it as well.
    if (FFocusedNode && !FFocusedNode->States.Contains(vsSelected)) {
        AddToSelection(TNodeArray{FFocusedNode}, 1, false);
        InvalidateNode(FFocusedNode);
    }
    // The drag below runs its own message loop, so outstanding painting is done before it.
    if (HandleAllocated()) UpdateWindow();
    // The selection is fixed here for the length of the drag; ProcessOLEData takes these nodes
    // while tsOLEDragging is set.
    FDragSelection = GetSortedSelection(true);
    DoStateChange({tsOLEDragging}, {tsClearPending, tsOLEDragPending});
    TDragObject* DragObject = nullptr;
    DoStartDrag(DragObject);
    // The object serves DoStartDrag only and is deleted straight after; the OLE drag works with
    // the data object.
    delete DragObject;
    FDragNodesMoved = false;
    IDataObject* DataObject = DragManager()->DataObject();
    TFinally ReleaseData([DataObject] {
        if (DataObject) DataObject->Release();
    });
    // Guards run in reverse order, so the drag is ended and moved nodes are deleted before the
    // data object is released. This also happens when the drag throws.
    TFinally EndDrag([this] {
        POINT Cursor{};
        GetCursorPos(&Cursor);
        const TPoint P = ScreenToClient(TPoint{Cursor.x, Cursor.y});
        DoEndDrag(this, P.x, P.y);
        // Nodes an optimised drop moved are no longer this drag's to delete.
        if (FLastDragEffect == static_cast<int32_t>(DROPEFFECT_MOVE) && !FDragNodesMoved &&
            TreeOptions()->AutoOptions().Contains(toAutoDeleteMovedNodes))
            DeleteSelectedNodes();
        DoStateChange({}, {tsOLEDragging});
        FDragSelection.clear();
    });
    PrepareDragImage(P, DataObject);
    FLastDropMode = dmOnNode;
    FLastDragEffect = DROPEFFECT_NONE;
    DWORD AllowedEffects = DROPEFFECT_NONE;
    if (FDragOperations.Contains(doCopy)) AllowedEffects |= DROPEFFECT_COPY;
    if (FDragOperations.Contains(doMove)) AllowedEffects |= DROPEFFECT_MOVE;
    if (FDragOperations.Contains(doLink)) AllowedEffects |= DROPEFFECT_LINK;
    // With no operation chosen all three are allowed, rather than a drag that could not be dropped
    // anywhere.
    if (AllowedEffects == DROPEFFECT_NONE) AllowedEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    DWORD Effect = DROPEFFECT_NONE;
    RunShellDragDrop(AllowedEffects, DataObject, Effect);
    // Stored before the scope ends, because the guard above reads it to decide whether moved nodes
    // are deleted.
    FLastDragEffect = static_cast<int32_t>(Effect);
    DragManager()->ForceDragLeave();
}

void TBaseVirtualTree::RunShellDragDrop(DWORD AllowedEffects, IDataObject* DataObject, DWORD& Effect) {
    Effect = DROPEFFECT_NONE;
    // Returns when the drag is over. Without a data object there is no drag, and the effect stays
    // none.
    if (DataObject) SHDoDragDrop(FHandle, DataObject, nullptr, AllowedEffects, &Effect);
}

void TBaseVirtualTree::PrepareDragImage(TPoint HotSpot, IDataObject* DataObject) {
    if (!CanShowDragImage()) return;
    // The mouse position is turned from client into tree coordinates: with FOffsetY at -300, y =
    // 50 becomes 350.
    const TPoint Centre{HotSpot.x + FEffectiveOffsetX, HotSpot.y - FOffsetY};
    TRect Window{Centre.x - FDragWidth / 2, Centre.y - FDragHeight / 2, 0, 0};
    Window.right = Window.left + FDragWidth;
    Window.bottom = Window.top + FDragHeight;
    // What lies left of or above the tree's origin stays background.
    const TPoint Target{std::max<int32_t>(0, -Window.left), std::max<int32_t>(0, -Window.top)};
    // With a width of 200 around x = 60 the left edge is -40: painting then starts at tree
    // position 0 and at 40 in the image, so the nodes stay in place under the mouse.
    Window.left = std::max<int32_t>(Window.left, 0);
    Window.top = std::max<int32_t>(Window.top, 0);
    TBitmap Image(FDragWidth, FDragHeight);
    Image.Canvas()->Brush()->SetColor(Color());
    const TRect All{0, 0, FDragWidth, FDragHeight};
    Image.Canvas()->FillRect(All);
    TVTInternalPaintOptions Options{poDrawSelection, poSelectedOnly};
    if (FDragImageKind == diMainColumnOnly) Options.Include(poMainOnly);
    PaintTree(Image.Canvas(), Window, Target, Options);
    TVTDragImage DragImage;
    // The hot spot is the middle of the image, matching the area above, which was centred on the
    // mouse.
    DragImage.PrepareDrag(&Image, {FDragWidth / 2, FDragHeight / 2}, DataObject, Color());
}

// ---- Dropped and pasted nodes ----------------------------------------------------------

PVirtualNode TBaseVirtualTree::AddNodeFromChunk(TStream* Stream, PVirtualNode Target, TVTNodeAttachMode Mode) {
    PVirtualNode Node = AllocateTreeNode();
    // The node is linked before its content is read, so it belongs to the tree from here on and
    // the caller removes it with DeleteNode if it is refused.
    LinkNode(Node, Target, this, Mode);
    AddNodeFromStream(Stream, VTTreeStreamVersion, Node);
    return Node;
}

bool TBaseVirtualTree::ProcessOLEData(TBaseVirtualTree* Source, IDataObject* DataObject, PVirtualNode TargetNode,
                                      TVTNodeAttachMode Mode, bool Optimized) {
    FORMATETC Native = NativeFormatEtc();
    // A read-only tree takes nothing, so it answers that it took nothing.
    if (!DataObject || DataObject->QueryGetData(&Native) != S_OK ||
        TreeOptions()->MiscOptions().Contains(toReadOnly))
        return false;
    BeginUpdate();
    TFinally End([this] { EndUpdate(); });
    if (!TargetNode) TargetNode = FRoot;
    // The root has no siblings, so a place before or after it becomes its first or last child.
    if (TargetNode == FRoot) {
        if (Mode == amInsertBefore) Mode = amAddChildFirst;
        if (Mode == amInsertAfter) Mode = amAddChildLast;
    }
    if (Optimized && Source) {
        TNodeArray Nodes = Source->FStates.Contains(tsOLEDragging) ? Source->FDragSelection
                                                                    : Source->GetSortedCutCopySet(true);
        // Nodes are placed one by one at the same target. Putting A, B, C after T in that order
        // would give T, C, B, A, so the list is reversed; inserting before and adding last keep
        // the order by themselves.
        if (Mode != amInsertBefore && Mode != amAddChildLast) std::reverse(Nodes.begin(), Nodes.end());
        // A node that contains the target is skipped, as it cannot move into its own subtree.
        for (PVirtualNode Node : Nodes)
            if (!HasAsParent(TargetNode, Node)) Source->MoveTo(Node, TargetNode, Mode, false);
        // Tells the end of the source's drag that the nodes have moved already, so they are not
        // deleted there.
        Source->FDragNodesMoved = true;
        return true;
    }
    STGMEDIUM Medium{};
    if (DataObject->GetData(&Native, &Medium) != S_OK) return false;
    TFinally Release([&Medium] { ReleaseStgMedium(&Medium); });
    const TChangeReason Reason = Source == this ? crNodeCopied : crNodeAdded;
    return ReadNativeMedium(Medium, [&](TStream* Chunks) {
        // The medium can hold several nodes one after another, and each pass reads one with its
        // content until the data is used up.
        while (Chunks->Position() < Chunks->Size()) {
            PVirtualNode Node = AddNodeFromChunk(Chunks, TargetNode, Mode);
            // The callback gets null for the root, which is no node of the user's. It can refuse
            // the node, which is already in the tree and so is deleted again.
            if (DoNodeCopying(Node, TargetNode == FRoot ? nullptr : TargetNode)) {
                DoNodeCopied(Node);
                StructureChange(Node, Reason);
                // The next node follows this one, so the order is kept.
                if (Mode == amInsertAfter) TargetNode = Node;
            } else {
                DeleteNode(Node);
            }
        }
    });
}
