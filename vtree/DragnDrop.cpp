/*
 * Passes OLE's drag calls to one tree and remembers the data object, the source tree and, for a
 * column dragged within its own tree, the header. DragEnter fills this state, DragOver and Drop
 * pick from it whether the header or the tree gets the call, and ForgetDrag empties it when a
 * DragLeave or Drop closes the drag. The shell's drop-target helper is kept across drags and gets
 * each event before the tree does. Lifetime follows the COM count, so the owner may be gone when
 * the destructor runs.
 */
#include "vtree/DragnDrop.h"

#include "vtree/BaseTree.h"
#include "vtree/ClipBoard.h"
#include "vtree/DataObject.h"

namespace {

FORMATETC ReferenceFormat(CLIPFORMAT Format) { return {Format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

TPoint PointOf(POINTL Pt) { return {Pt.x, Pt.y}; }

}  // namespace

TVTDragManager::TVTDragManager(TBaseVirtualTree* AOwner) : FOwner(AOwner) {}

// The tree may be gone when the last reference goes (OLE's registration
// can outlive it): only a live tree forgets its manager.
TVTDragManager::~TVTDragManager() {
    ForgetDrag();
    if (FDropTargetHelper) FDropTargetHelper->Release();
    if (TBaseVirtualTree::FindLiveTree(FOwner)) FOwner->ReleaseDragManager();
}

HRESULT TVTDragManager::QueryInterface(REFIID Riid, void** Object) {
    if (!Object) return E_POINTER;
    // The class has three IUnknown bases, so IUnknown is answered through IDropTarget each time:
    // COM tells objects apart by comparing that pointer.
    if (IsEqualIID(Riid, IID_IUnknown) || IsEqualIID(Riid, IID_IDropTarget))
        *Object = static_cast<IDropTarget*>(this);
    else if (IsEqualIID(Riid, IID_IDropSource))
        *Object = static_cast<IDropSource*>(this);
    else if (IsEqualIID(Riid, IID_IVTDragManager))
        *Object = static_cast<IVTDragManager*>(this);
    else {
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TVTDragManager::Release() {
    // The count is copied first because delete this takes FRefCount with it.
    const ULONG Count = --FRefCount;
    if (Count == 0) delete this;
    return Count;
}

void TVTDragManager::ForgetDrag() {
    FDragSource = nullptr;
    FHeader = nullptr;
    if (FDataObject) FDataObject->Release();
    FDataObject = nullptr;
}

HRESULT TVTDragManager::DragEnter(IDataObject* DataObject, DWORD KeyState, POINTL Pt, DWORD* Effect) {
    if (!Effect) return E_INVALIDARG;
    if (!FDropTargetHelper)
        CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                         reinterpret_cast<void**>(&FDropTargetHelper));
    // AddRef comes before Release so that entering again with the object already held can't free
    // it in between. ForgetDrag gives this reference back.
    if (DataObject) DataObject->AddRef();
    if (FDataObject) FDataObject->Release();
    FDataObject = DataObject;
    FIsDropTarget = true;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &FFullDragging, 0);
    if (!FFullDragging) LockWindowUpdate(nullptr);
    if (ShellImageShown()) {
        POINT P{Pt.x, Pt.y};
        const bool AutoScroll = FOwner->TreeOptions()->AutoOptions().Contains(toAutoScroll);
        FDropTargetHelper->DragEnter(AutoScroll ? FOwner->Handle() : nullptr, DataObject, &P, *Effect);
    }
    FDragSource = GetTreeFromDataObject(DataObject);
    const HRESULT Result = FOwner->DropTargetEnter(KeyState, PointOf(Pt), *Effect);
    FORMATETC HeaderFormat = ReferenceFormat(CF_VTHEADERREFERENCE);
    STGMEDIUM Medium{};
    if (DataObject && DataObject->GetData(&HeaderFormat, &Medium) == S_OK) {
        // A header dragged over its own tree switches DragOver and Drop to the header, and
        // clearing the source keeps it from passing as a node drag. A header of another tree
        // leaves FHeader null, so the tree handles the calls.
        if (FDragSource == FOwner) {
            FHeader = FOwner->Header();
            FDragSource = nullptr;
        }
        ReleaseStgMedium(&Medium);
    }
    return Result;
}

HRESULT TVTDragManager::DragOver(DWORD KeyState, POINTL Pt, DWORD* Effect) {
    if (!Effect) return E_INVALIDARG;
    if (ShellImageShown()) {
        POINT P{Pt.x, Pt.y};
        FDropTargetHelper->DragOver(&P, *Effect);
    }
    if (FHeader) {
        FHeader->DragTo(PointOf(Pt));
        return S_OK;
    }
    return FOwner->DropTargetOver(FDragSource, KeyState, dsDragMove, PointOf(Pt), *Effect);
}

HRESULT TVTDragManager::DragLeave() {
    if (ShellImageShown()) FDropTargetHelper->DragLeave();
    FOwner->DropTargetLeave();
    FIsDropTarget = false;
    ForgetDrag();
    return S_OK;
}

HRESULT TVTDragManager::Drop(IDataObject* DataObject, DWORD KeyState, POINTL Pt, DWORD* Effect) {
    if (!Effect) return E_INVALIDARG;
    if (ShellImageShown()) {
        POINT P{Pt.x, Pt.y};
        FDropTargetHelper->Drop(DataObject, &P, *Effect);
    }
    HRESULT Result = S_OK;
    if (FHeader)
        FHeader->ColumnDropped(PointOf(Pt));
    else
        Result = FOwner->DropTargetDrop(DataObject, KeyState, PointOf(Pt), *Effect);
    // OLE sends no DragLeave after a Drop, so the state is cleared here as well.
    FIsDropTarget = false;
    ForgetDrag();
    return Result;
}

void TVTDragManager::ForceDragLeave() {
    if (ShellImageShown()) FDropTargetHelper->DragLeave();
}

HRESULT TVTDragManager::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

HRESULT TVTDragManager::QueryContinueDrag(BOOL EscapePressed, DWORD KeyState) {
    const bool Left = KeyState & MK_LBUTTON, Right = KeyState & MK_RBUTTON;
    if (EscapePressed || (Left && Right)) return DRAGDROP_S_CANCEL;
    // With one button still down the drag goes on, and with neither it drops: MK_LBUTTON gives
    // S_OK, 0 gives DRAGDROP_S_DROP.
    return Left || Right ? S_OK : DRAGDROP_S_DROP;
}

IDataObject* TVTDragManager::DataObject() {
    IDataObject* Result = FDataObject;
    if (!Result) {
        Result = FOwner->DoCreateDataObject();
        // The plain data object is a fallback for trees without a handler; when a handler is set
        // and no object comes back, null stands as the answer.
        if (!Result && !FOwner->OnCreateDataObject) Result = new TVTDataObject(FOwner, false);
    }
    if (Result) Result->AddRef();
    return Result;
}

// The block names a tree by its address; only a tree that is alive here is
// answered, whatever process id the block claims.
TBaseVirtualTree* TVTDragManager::GetTreeFromDataObject(IDataObject* DataObject) {
    if (!DataObject) return nullptr;
    FORMATETC Format = ReferenceFormat(CF_VTREFERENCE);
    STGMEDIUM Medium{};
    if (DataObject->GetData(&Format, &Medium) != S_OK) return nullptr;
    TBaseVirtualTree* Result = nullptr;
    // The block can come from another program, so its size is checked before it is read as a
    // TVTReference.
    if (Medium.tymed == TYMED_HGLOBAL && Medium.hGlobal && GlobalSize(Medium.hGlobal) >= sizeof(TVTReference)) {
        if (const auto* Reference = static_cast<const TVTReference*>(GlobalLock(Medium.hGlobal))) {
            if (Reference->Process == GetCurrentProcessId()) Result = TBaseVirtualTree::FindLiveTree(Reference->Tree);
            GlobalUnlock(Medium.hGlobal);
        }
    }
    ReleaseStgMedium(&Medium);
    return Result;
}
