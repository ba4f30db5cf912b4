// The drag manager: a tree's OLE drop target and drop source, which tells
// the tree which data object and which source tree belong to the running
// drag.
#pragma once

#include <shlobj.h>

#include <atomic>

#include "vtree/Types.h"

inline constexpr IID IID_IVTDragManager = {0xC4B25559, 0x14DA, 0x446B, {0x89, 0x01, 0x0C, 0x87, 0x90, 0x00, 0xEB, 0x16}};

struct IVTDragManager : public IUnknown {
    // Ends the shell's drop-target image after the tree's own drag.
    virtual void ForceDragLeave() = 0;
    // The data object of the running drag, or a new one of the tree; the
    // caller releases it. Nil when the tree's OnCreateDataObject gave none.
    virtual IDataObject* DataObject() = 0;
    // The tree the drag came from when it lives in this process.
    virtual TBaseVirtualTree* DragSource() = 0;
    virtual bool IsDropTarget() = 0;
};

class TVTDragManager : public IDropTarget, public IDropSource, public IVTDragManager {
public:
    explicit TVTDragManager(TBaseVirtualTree* AOwner);
    TVTDragManager(const TVTDragManager&) = delete;
    TVTDragManager& operator=(const TVTDragManager&) = delete;
    virtual ~TVTDragManager();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Riid, void** Object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FRefCount; }
    ULONG STDMETHODCALLTYPE Release() override;

    // IDropTarget
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* DataObject, DWORD KeyState, POINTL Pt, DWORD* Effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD KeyState, POINTL Pt, DWORD* Effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* DataObject, DWORD KeyState, POINTL Pt, DWORD* Effect) override;
    // IDropSource
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL EscapePressed, DWORD KeyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD Effect) override;
    // IVTDragManager
    void ForceDragLeave() override;
    IDataObject* DataObject() override;
    TBaseVirtualTree* DragSource() override { return FDragSource; }
    bool IsDropTarget() override { return FIsDropTarget; }

    // The tree of this process that DataObject came from; nil for another
    // process, a tree that is gone, or no reference at all.
    static TBaseVirtualTree* GetTreeFromDataObject(IDataObject* DataObject);

private:
    // The shell's image under the cursor follows only while full-window
    // dragging shows it.
    bool ShellImageShown() const { return FDropTargetHelper && FFullDragging; }
    void ForgetDrag();

    TBaseVirtualTree* FOwner;
    TBaseVirtualTree* FDragSource = nullptr;
    TVTHeader* FHeader = nullptr;
    bool FIsDropTarget = false;
    IDataObject* FDataObject = nullptr;
    IDropTargetHelper* FDropTargetHelper = nullptr;
    BOOL FFullDragging = FALSE;
    std::atomic<ULONG> FRefCount{0};
};
