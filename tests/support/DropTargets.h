// Whether a window is registered as an OLE drop target, asked the only way
// the platform answers: by trying to register it once more.
#pragma once

#include <windows.h>

#include <ole2.h>

class TProbeDropTarget : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override {
        *Object = Iid == IID_IUnknown || Iid == IID_IDropTarget ? this : nullptr;
        return *Object ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* Effect) override {
        *Effect = DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* Effect) override {
        *Effect = DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* Effect) override {
        *Effect = DROPEFFECT_NONE;
        return S_OK;
    }
};

// A probe that registers is revoked at once.
inline bool IsRegisteredDropTarget(HWND Window) {
    static TProbeDropTarget Probe;
    const HRESULT Result = RegisterDragDrop(Window, &Probe);
    if (Result == S_OK) RevokeDragDrop(Window);
    return Result == DRAGDROP_E_ALREADYREGISTERED;
}
