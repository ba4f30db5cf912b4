// COM objects: a reference-counted base that implements IUnknown for one
// interface.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>

// Implements IUnknown for Intf (whose identity is Iid); the object deletes
// itself when its last reference goes.
template <class Intf, const IID& Iid>
class TInterfacedObject : public Intf {
public:
    TInterfacedObject() = default;
    TInterfacedObject(const TInterfacedObject&) = delete;
    TInterfacedObject& operator=(const TInterfacedObject&) = delete;
    virtual ~TInterfacedObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Riid, void** Object) override {
        if (!Object) return E_POINTER;
        if (IsEqualIID(Riid, IID_IUnknown) || IsEqualIID(Riid, Iid)) {
            *Object = static_cast<Intf*>(this);
            AddRef();
            return S_OK;
        }
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FRefCount; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG Count = --FRefCount;
        if (Count == 0) delete this;
        return Count;
    }

private:
    std::atomic<ULONG> FRefCount{0};
};
