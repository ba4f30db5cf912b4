// Accessible objects of views and item viewers, answered to assistive tools
// through the standard accessibility interface, and the run-time entry
// points of the accessibility library.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <atomic>

#include "toolbar/Item.h"

// A COM object whose IUnknown, IDispatch and IAccessible share one count;
// the IDispatch calls are not implemented.
class TTBBaseAccObject : public IAccessible {
public:
    TTBBaseAccObject(const TTBBaseAccObject&) = delete;
    TTBBaseAccObject& operator=(const TTBBaseAccObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Riid, void** Object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FRefCount; }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // The client is going away: from now on the object answers E_FAIL.
    virtual void ClientIsDestroying() = 0;

protected:
    TTBBaseAccObject() = default;
    virtual ~TTBBaseAccObject() = default;

private:
    std::atomic<ULONG> FRefCount{0};
};

// A live object, linked into the process-wide list that shut-down
// disconnects from outside clients.
class TTBCustomAccObject : public TTBBaseAccObject {
protected:
    TTBCustomAccObject();
    ~TTBCustomAccObject() override;

private:
    friend void DisconnectAccObjects();
    TTBCustomAccObject* FPrevious = nullptr;
    TTBCustomAccObject* FNext = nullptr;
};

// The answers shared by views and viewers; each derived class gives the
// per-operation ones. Calls are guarded: a detached object answers E_FAIL,
// a wrong child E_INVALIDARG, an exception E_UNEXPECTED.
class TTBAccObject : public TTBCustomAccObject {
public:
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* pcountChildren) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flagsSelect, VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                          VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT varChild, BSTR szName) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT varChild, BSTR szValue) override;

protected:
    virtual bool Attached() const = 0;
    // The operations whose answers differ; each runs attached and guarded.
    virtual HRESULT Parent(IDispatch*& Parent) = 0;
    virtual long ChildCount() = 0;
    virtual HRESULT Child(long Index, IDispatch*& Child) = 0;
    virtual String Name() = 0;
    virtual HRESULT Value(String& Value) = 0;
    virtual long Role() = 0;
    virtual long StateBits() = 0;
    virtual HRESULT KeyboardShortcut(String& Shortcut) = 0;
    virtual HRESULT Focus(VARIANT& Child) = 0;
    virtual HRESULT DefaultAction(String& Action) = 0;
    virtual HRESULT Select(long Flags) = 0;
    virtual TRect Location() = 0;
    virtual HRESULT Navigate(long Direction, VARIANT& EndUpAt) = 0;
    virtual HRESULT HitTest(TPoint P, VARIANT& Child) = 0;
    virtual HRESULT DoDefaultAction() = 0;
};

class TTBViewAccObject : public TTBAccObject {
public:
    explicit TTBViewAccObject(TTBView* AView) : FView(AView) {}
    ~TTBViewAccObject() override;
    void ClientIsDestroying() override { FView = nullptr; }

protected:
    bool Attached() const override { return FView; }
    HRESULT Parent(IDispatch*& Parent) override;
    long ChildCount() override;
    HRESULT Child(long Index, IDispatch*& Child) override;
    String Name() override;
    HRESULT Value(String&) override { return S_FALSE; }
    long Role() override;
    long StateBits() override { return 0; }
    HRESULT KeyboardShortcut(String& Shortcut) override;
    HRESULT Focus(VARIANT&) override { return S_FALSE; }
    HRESULT DefaultAction(String&) override { return S_FALSE; }
    HRESULT Select(long) override { return DISP_E_MEMBERNOTFOUND; }
    TRect Location() override;
    HRESULT Navigate(long Direction, VARIANT& EndUpAt) override;
    HRESULT HitTest(TPoint P, VARIANT& Child) override;
    HRESULT DoDefaultAction() override { return S_FALSE; }

private:
    TTBView* FView;
};

class TTBItemViewerAccObject : public TTBAccObject {
public:
    explicit TTBItemViewerAccObject(TTBItemViewer* AViewer) : FViewer(AViewer) {}
    ~TTBItemViewerAccObject() override;
    void ClientIsDestroying() override { FViewer = nullptr; }
    // The deferred part of a selection or default action.
    void HandleAccSelect(bool AExecute);

protected:
    bool Attached() const override { return FViewer; }
    HRESULT Parent(IDispatch*& Parent) override;
    long ChildCount() override;
    HRESULT Child(long Index, IDispatch*& Child) override;
    String Name() override;
    HRESULT Value(String& Value) override;
    long Role() override { return FViewer->AccessibleRole(); }
    long StateBits() override;
    HRESULT KeyboardShortcut(String& Shortcut) override;
    HRESULT Focus(VARIANT& Child) override;
    HRESULT DefaultAction(String& Action) override;
    HRESULT Select(long Flags) override;
    TRect Location() override;
    HRESULT Navigate(long Direction, VARIANT& EndUpAt) override;
    HRESULT HitTest(TPoint P, VARIANT& Child) override;
    HRESULT DoDefaultAction() override;

private:
    bool ItemSelectable() const;
    bool WindowUsable() const;
    bool CanBeActivated() const;

    TTBItemViewer* FViewer;
};

// Loads "oleacc.dll" once; true when it and its two entry points exist.
bool LoadAccessibilityLibrary();
// The standard object of a window (OBJID_WINDOW) as IDispatch; nullptr on failure.
HRESULT WindowAccObject(HWND Wnd, IDispatch*& Object);
// The name of the Alt key on this keyboard, "Alt" when it has none.
String AltKeyName();
// Queues the viewer's deferred accessibility selection on the click window.
void PostAccSelect(TTBItemViewer* Viewer, bool AExecute);
// Cuts every live object off from clients in other processes.
void DisconnectAccObjects();
