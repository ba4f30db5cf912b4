/*
 * Answers accessibility clients about toolbar and menu views and the item viewers in them, through
 * COM objects made on demand. A client's request enters through a view's window message, gets that
 * view's object and walks from there to viewers, opened child views and plain windows. The shared
 * interface methods check pointers, attachment and child id, then hand over to the view or viewer
 * class, which reads the live control. Selecting or executing an item is split in two: the COM
 * call marks the item and queues the rest, and the queued part checks again before it acts. The
 * objects stand in one locked list, so that they can be disconnected before COM is shut down.
 */
#include "toolbar/Acc.h"

#include <algorithm>

#include "frame/SysUtils.h"
#include "toolbar/Common.h"
#include "toolbar/Popup.h"

namespace {

// ---- The list of live objects ----------------------------------------------------

struct TAccObjectList {
    CRITICAL_SECTION Lock;
    // Head of a doubly linked list: FPrevious leads to older objects, FNext to newer ones. Lock
    // guards this field and both links.
    TTBCustomAccObject* Newest = nullptr;
    TAccObjectList() { InitializeCriticalSection(&Lock); }
};

TAccObjectList& AccObjects() {
    // Never destroyed: objects held by clients may outlive the program's shut-down.
    static TAccObjectList* List = new TAccObjectList;
    return *List;
}

class TLocked {
public:
    // The critical section may be entered again by the thread that holds it, so an object created
    // or destroyed on that thread inside a locked stretch does not deadlock.
    TLocked() { EnterCriticalSection(&AccObjects().Lock); }
    ~TLocked() { LeaveCriticalSection(&AccObjects().Lock); }
};

// ---- Run-time entry points ------------------------------------------------------

using TLresultFromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using TAccessibleObjectFromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
using TNotifyWinEvent = void(WINAPI*)(DWORD, HWND, LONG, LONG);

template <class T>
T EntryPoint(HMODULE Module, const char* Name) {
    // A missing module and a missing export both give nullptr, so callers have one case to test.
    return Module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(Module, Name))) : nullptr;
}

// The module is not freed again, which keeps both function pointers valid for the rest of the
// process.
struct TAccLibrary {
    TLresultFromObject LresultFromObject = nullptr;
    TAccessibleObjectFromWindow AccessibleObjectFromWindow = nullptr;
    bool Loaded = false;

    TAccLibrary() {
        // Keeps the system from showing a file error box during the load. The mode belongs to the
        // whole process, so the old one is put back straight afterwards.
        const UINT OldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
        HMODULE Module = LoadLibraryW(L"oleacc.dll");
        SetErrorMode(OldMode);
        LresultFromObject = EntryPoint<TLresultFromObject>(Module, "LresultFromObject");
        AccessibleObjectFromWindow = EntryPoint<TAccessibleObjectFromWindow>(Module, "AccessibleObjectFromWindow");
        // Both entry points are required: one hands objects out to clients, the other fetches the
        // objects of plain windows.
        Loaded = LresultFromObject && AccessibleObjectFromWindow;
    }
};

const TAccLibrary& AccLibrary() {
    // Built on the first call, and only once even if threads race for it; a failed load is
    // therefore not tried again.
    static const TAccLibrary Library;
    return Library;
}

// ---- Answer helpers ------------------------------------------------------------

template <class F>
HRESULT Guarded(F Answer) {
    // A C++ exception must not cross a COM method boundary, so whatever the answer throws ends
    // here as an error code.
    try {
        return Answer();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Attachment is tested first, so a detached object gives E_FAIL even for a bad child. Children are
// full objects with no simple ids of their own, so only CHILDID_SELF passes: VT_I4 with 0 is
// accepted, VT_I4 with 3 is E_INVALIDARG.
HRESULT ValidChild(bool Attached, const VARIANT& Child) {
    if (!Attached) return E_FAIL;
    return V_VT(&Child) == VT_I4 && V_I4(&Child) == CHILDID_SELF ? S_OK : E_INVALIDARG;
}

// The length is passed along, so embedded null characters survive. The receiver of the BSTR frees
// it.
BSTR ToBSTR(const String& S) { return SysAllocStringLen(S.data(), static_cast<UINT>(S.size())); }

// Takes the reference that a COM out value must carry for its receiver. Null passes through, since
// GetAccObject gives null when the library did not load.
IDispatch* Referenced(TTBBaseAccObject* Object) {
    if (Object) Object->AddRef();
    return Object;
}

// Adds no reference: the variant takes over the one the caller already holds, so pass an object
// from Referenced or WindowAccObject.
void SetDispatch(VARIANT& V, IDispatch* Object) {
    V_VT(&V) = VT_DISPATCH;
    V_DISPATCH(&V) = Object;
}

void SetI4(VARIANT& V, long Value) {
    V_VT(&V) = VT_I4;
    V_I4(&V) = Value;
}

// The N-th (from 1) viewer of View whose IsAccessible holds.
TTBItemViewer* AccessibleViewer(TTBView* View, long N) {
    // N counts down on accessible viewers only. With accessible, hidden, accessible and N = 2,
    // index 0 leaves N at 1, index 1 is skipped and index 2 brings N to 0 and is returned. An N
    // below 1 or beyond the count gives nullptr.
    for (int32_t I = 0; N > 0 && I < View->ViewerCount(); ++I) {
        TTBItemViewer* Viewer = View->GetViewer(I);
        if (Viewer->IsAccessible() && --N == 0) return Viewer;
    }
    return nullptr;
}

long AccessibleViewerCount(TTBView* View) {
    long Count = 0;
    for (int32_t I = 0; I < View->ViewerCount(); ++I) Count += View->GetViewer(I)->IsAccessible();
    return Count;
}

// The nearest accessible viewer from index From, walking by Step.
TTBItemViewer* NearestAccessible(TTBView* View, int32_t From, int32_t Step) {
    // A From outside the range ends the walk at once with nullptr, so callers may pass the index
    // before the first or after the last viewer unchecked.
    for (int32_t I = From; I >= 0 && I < View->ViewerCount(); I += Step)
        if (View->GetViewer(I)->IsAccessible()) return View->GetViewer(I);
    return nullptr;
}

TRect ToScreen(HWND Wnd, TRect R) {
    // The client origin in screen coordinates is the offset for the whole rectangle: with the
    // origin at (100, 50), a left edge of 10 becomes 110 and a top of 5 becomes 55.
    POINT Origin = {0, 0};
    ClientToScreen(Wnd, &Origin);
    OffsetRect(&R, Origin.x, Origin.y);
    return R;
}

TPoint ToClient(HWND Wnd, TPoint P) {
    ScreenToClient(Wnd, &P);
    return P;
}

// COM for the objects of the program's thread; at the end clients in other
// processes are cut off from the objects they still hold.
struct TAccUnit {
    // S_FALSE, meaning COM was already initialized on this thread, also counts as success and must
    // be balanced by CoUninitialize; a failure must not be.
    bool ComInitialized = SUCCEEDED(CoInitialize(nullptr));
    ~TAccUnit() {
        // Must come before CoUninitialize, because disconnecting needs COM still running on this
        // thread.
        DisconnectAccObjects();
        if (ComInitialized) CoUninitialize();
    }
} AccUnit;

}  // namespace

// ---- Unit functions ---------------------------------------------------------------

void NotifyAccessibilityEvent(DWORD Event, HWND Wnd, LONG ObjectID, LONG ChildID) {
    // Looked up once, in a module that is already loaded; without the export, events are silently
    // dropped.
    static const TNotifyWinEvent NotifyWinEventProc =
        EntryPoint<TNotifyWinEvent>(GetModuleHandleW(L"user32.dll"), "NotifyWinEvent");
    if (NotifyWinEventProc) NotifyWinEventProc(Event, Wnd, ObjectID, ChildID);
}

bool LoadAccessibilityLibrary() { return AccLibrary().Loaded; }

HRESULT WindowAccObject(HWND Wnd, IDispatch*& Object) {
    Object = nullptr;
    void* Found = nullptr;
    // The function pointer is called unchecked, so the library must have loaded before. The
    // accessible objects keep to this, since GetAccObject creates them only after a successful
    // load. On success the caller owns one reference.
    const HRESULT Result = AccLibrary().AccessibleObjectFromWindow(Wnd, OBJID_WINDOW, IID_IDispatch, &Found);
    if (SUCCEEDED(Result)) Object = static_cast<IDispatch*>(Found);
    return Result;
}

String AltKeyName() {
    const UINT ScanCode = MapVirtualKeyW(VK_MENU, 0);
    if (ScanCode) {
        wchar_t Name[256];
        // GetKeyNameTextW expects the scan code in bits 16 to 23, as in a key message's lParam:
        // 0x38 is passed as 0x380000.
        const int Length = GetKeyNameTextW(static_cast<LONG>(ScanCode << 16), Name, 256);
        if (Length > 0) return String(Name, Length);
    }
    return L"Alt";
}

void PostAccSelect(TTBItemViewer* Viewer, bool AExecute) { PostItemClick(Viewer, AExecute); }

void DisconnectAccObjects() {
    // The lock is held for the whole walk, so other threads can neither link nor unlink objects
    // meanwhile. In-process pointers to the objects are not cut by this.
    TLocked Locked;
    for (TTBCustomAccObject* Object = AccObjects().Newest; Object; Object = Object->FPrevious)
        CoDisconnectObject(static_cast<IUnknown*>(Object), 0);
}

// ---- Objects ------------------------------------------------------------------

HRESULT TTBBaseAccObject::QueryInterface(REFIID Riid, void** Object) {
    if (!Object) return E_POINTER;
    // One pointer serves all three interfaces, which also keeps the COM rule that an object has a
    // single IUnknown identity.
    if (IsEqualIID(Riid, IID_IUnknown) || IsEqualIID(Riid, IID_IDispatch) || IsEqualIID(Riid, IID_IAccessible)) {
        *Object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
}

ULONG TTBBaseAccObject::Release() {
    // The new count is kept in a local because the member is gone after the delete. Objects start
    // at 0, so the first AddRef makes the first owner, and a Release must always have an AddRef
    // before it.
    const ULONG Count = --FRefCount;
    if (Count == 0) delete this;
    return Count;
}

TTBCustomAccObject::TTBCustomAccObject() {
    TLocked Locked;
    // New objects join at the newest end, so only the former head needs its FNext set.
    FPrevious = AccObjects().Newest;
    if (FPrevious) FPrevious->FNext = this;
    AccObjects().Newest = this;
}

TTBCustomAccObject::~TTBCustomAccObject() {
    TLocked Locked;
    // Joins the neighbours to each other. With A, B, C from oldest to newest, removing B links A
    // and C and leaves Newest at C; removing C moves Newest to B.
    if (AccObjects().Newest == this) AccObjects().Newest = FPrevious;
    if (FPrevious) FPrevious->FNext = FNext;
    if (FNext) FNext->FPrevious = FPrevious;
}

// ---- The common rules of the answers ----------------------------------------------

HRESULT TTBAccObject::get_accParent(IDispatch** ppdispParent) {
    if (!ppdispParent) return E_POINTER;
    *ppdispParent = nullptr;
    // The out pointer is cleared before the guarded part, so a failure before the parent is found
    // leaves null. The other getters follow the same order: pointer check, clear, then answer.
    return Guarded([&] { return Attached() ? Parent(*ppdispParent) : E_FAIL; });
}

HRESULT TTBAccObject::get_accChildCount(long* pcountChildren) {
    if (!pcountChildren) return E_POINTER;
    *pcountChildren = 0;
    return Guarded([&] {
        if (!Attached()) return E_FAIL;
        *pcountChildren = ChildCount();
        return S_OK;
    });
}

HRESULT TTBAccObject::get_accChild(VARIANT varChild, IDispatch** ppdispChild) {
    if (!ppdispChild) return E_POINTER;
    *ppdispChild = nullptr;
    return Guarded([&] {
        if (!Attached()) return E_FAIL;
        if (V_VT(&varChild) != VT_I4) return E_INVALIDARG;
        // Unlike the other methods this one takes ids besides CHILDID_SELF: self gives this object
        // with a new reference, and other numbers go to the derived class as positions counted
        // from 1.
        if (V_I4(&varChild) == CHILDID_SELF) {
            *ppdispChild = Referenced(this);
            return S_OK;
        }
        return Child(V_I4(&varChild), *ppdispChild);
    });
}

// A string answer: validated child, nil string by default.
template <class F>
HRESULT StringAnswer(bool Attached, const VARIANT& Child, BSTR* Out, F Answer) {
    if (!Out) return E_POINTER;
    *Out = nullptr;
    return Guarded([&] {
        const HRESULT Valid = ValidChild(Attached, Child);
        if (FAILED(Valid)) return Valid;
        String S;
        const HRESULT Result = Answer(S);
        // Only an exact S_OK produces a string; S_FALSE, though a success code, leaves null. An
        // empty string with S_OK still becomes an allocated, empty BSTR.
        if (Result == S_OK) *Out = ToBSTR(S);
        return Result;
    });
}

HRESULT TTBAccObject::get_accName(VARIANT varChild, BSTR* pszName) {
    return StringAnswer(Attached(), varChild, pszName, [&](String& S) {
        S = Name();
        return S_OK;
    });
}

HRESULT TTBAccObject::get_accValue(VARIANT varChild, BSTR* pszValue) {
    return StringAnswer(Attached(), varChild, pszValue, [&](String& S) { return Value(S); });
}

// Descriptions and help are never given, whatever the child or the client.
HRESULT TTBAccObject::get_accDescription(VARIANT, BSTR* pszDescription) {
    if (!pszDescription) return E_POINTER;
    *pszDescription = nullptr;
    return S_FALSE;
}

HRESULT TTBAccObject::get_accHelp(VARIANT, BSTR* pszHelp) {
    if (!pszHelp) return E_POINTER;
    *pszHelp = nullptr;
    return S_FALSE;
}

HRESULT TTBAccObject::get_accHelpTopic(BSTR* pszHelpFile, VARIANT, long* pidTopic) {
    // Both pointers are checked before either is written, so a refused call changes nothing.
    if (!pszHelpFile || !pidTopic) return E_POINTER;
    *pszHelpFile = nullptr;
    *pidTopic = 0;
    return S_FALSE;
}

HRESULT TTBAccObject::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) {
    return StringAnswer(Attached(), varChild, pszKeyboardShortcut, [&](String& S) { return KeyboardShortcut(S); });
}

HRESULT TTBAccObject::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) {
    return StringAnswer(Attached(), varChild, pszDefaultAction, [&](String& S) { return DefaultAction(S); });
}

// A number answer as VT_I4 for a validated child.
template <class F>
HRESULT NumberAnswer(bool Attached, const VARIANT& Child, VARIANT* Out, F Answer) {
    if (!Out) return E_POINTER;
    // The caller's variant may be uninitialized, so it is set to VT_EMPTY without freeing old
    // contents, and stays so on failure.
    VariantInit(Out);
    return Guarded([&] {
        const HRESULT Valid = ValidChild(Attached, Child);
        if (FAILED(Valid)) return Valid;
        SetI4(*Out, Answer());
        return S_OK;
    });
}

HRESULT TTBAccObject::get_accRole(VARIANT varChild, VARIANT* pvarRole) {
    return NumberAnswer(Attached(), varChild, pvarRole, [&] { return Role(); });
}

HRESULT TTBAccObject::get_accState(VARIANT varChild, VARIANT* pvarState) {
    return NumberAnswer(Attached(), varChild, pvarState, [&] { return StateBits(); });
}

HRESULT TTBAccObject::get_accFocus(VARIANT* pvarChild) {
    if (!pvarChild) return E_POINTER;
    VariantInit(pvarChild);
    // There is no child id to check here, only attachment; the derived class leaves the variant
    // empty when it answers S_FALSE.
    return Guarded([&] { return Attached() ? Focus(*pvarChild) : E_FAIL; });
}

HRESULT TTBAccObject::get_accSelection(VARIANT* pvarChildren) {
    if (!pvarChildren) return E_POINTER;
    VariantInit(pvarChildren);
    // No selection is reported, whether or not the object is still attached.
    return S_FALSE;
}

HRESULT TTBAccObject::accSelect(long flagsSelect, VARIANT varChild) {
    return Guarded([&] {
        const HRESULT Valid = ValidChild(Attached(), varChild);
        return FAILED(Valid) ? Valid : Select(flagsSelect);
    });
}

HRESULT TTBAccObject::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild) {
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    return Guarded([&] {
        const HRESULT Valid = ValidChild(Attached(), varChild);
        if (FAILED(Valid)) return Valid;
        // The interface wants a size rather than the far edges: left 10 and right 110 give a width
        // of 100. The outputs were zeroed first, so a failure reports an empty rectangle.
        const TRect R = Location();
        *pxLeft = R.left;
        *pyTop = R.top;
        *pcxWidth = R.right - R.left;
        *pcyHeight = R.bottom - R.top;
        return S_OK;
    });
}

HRESULT TTBAccObject::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) {
    if (!pvarEndUpAt) return E_POINTER;
    VariantInit(pvarEndUpAt);
    return Guarded([&] {
        const HRESULT Valid = ValidChild(Attached(), varStart);
        return FAILED(Valid) ? Valid : Navigate(navDir, *pvarEndUpAt);
    });
}

HRESULT TTBAccObject::accHitTest(long xLeft, long yTop, VARIANT* pvarChild) {
    if (!pvarChild) return E_POINTER;
    VariantInit(pvarChild);
    // The point arrives in screen coordinates; the derived classes convert it to client
    // coordinates themselves.
    return Guarded([&] { return Attached() ? HitTest(TPoint{xLeft, yTop}, *pvarChild) : E_FAIL; });
}

HRESULT TTBAccObject::accDoDefaultAction(VARIANT varChild) {
    return Guarded([&] {
        const HRESULT Valid = ValidChild(Attached(), varChild);
        return FAILED(Valid) ? Valid : DoDefaultAction();
    });
}

HRESULT TTBAccObject::put_accName(VARIANT varChild, BSTR) {
    const HRESULT Valid = ValidChild(Attached(), varChild);
    // Names are read-only: a valid call is accepted with S_FALSE and changes nothing.
    return FAILED(Valid) ? Valid : S_FALSE;
}

HRESULT TTBAccObject::put_accValue(VARIANT varChild, BSTR) {
    const HRESULT Valid = ValidChild(Attached(), varChild);
    return FAILED(Valid) ? Valid : S_FALSE;
}

// ---- Views ----------------------------------------------------------------------

TTBViewAccObject::~TTBViewAccObject() {
    // Clears the view's pointer so that it cannot reach a dead object. FView is already null if
    // the view went first.
    if (FView) FView->FAccObjectInstance = nullptr;
}

HRESULT TTBViewAccObject::Parent(IDispatch*& Parent) {
    TTBView* ParentView = FView->ParentView();
    // A view opened from an item has that item's viewer as parent, so clients climb the menu the
    // way it was opened. Other views fall back to the standard object of their own window.
    if (ParentView && ParentView->OpenViewer()) {
        Parent = Referenced(ParentView->OpenViewer()->GetAccObject());
        return S_OK;
    }
    return WindowAccObject(FView->Window()->Handle(), Parent);
}

long TTBViewAccObject::ChildCount() { return AccessibleViewerCount(FView); }

HRESULT TTBViewAccObject::Child(long Index, IDispatch*& Child) {
    TTBItemViewer* Viewer = AccessibleViewer(FView, Index);
    if (!Viewer) return E_INVALIDARG;
    // A hosted windowed control answers for itself through its window's object, but only if its
    // handle already exists; otherwise the viewer's own object stands in.
    if (auto* ControlItem = dynamic_cast<TTBControlItem*>(Viewer->Item()))
        if (auto* Windowed = dynamic_cast<TWinControl*>(ControlItem->Control()); Windowed && Windowed->HandleAllocated())
            return WindowAccObject(Windowed->Handle(), Child);
    Child = Referenced(Viewer->GetAccObject());
    return S_OK;
}

String TTBViewAccObject::Name() {
    TTBView* ParentView = FView->ParentView();
    String Result;
    if (ParentView && ParentView->OpenViewer()) Result = RemoveAccelMarks(ParentView->OpenViewer()->DisplayCaption());
    if (Result.empty()) {
        const int Length = GetWindowTextLengthW(FView->Window()->Handle());
        // One extra character makes room for the terminator that GetWindowTextW writes; the second
        // resize cuts to the count really copied. A title of 4 characters uses a buffer of 5 and
        // ends as 4.
        Result.resize(Length + 1);
        Result.resize(GetWindowTextW(FView->Window()->Handle(), Result.data(), Length + 1));
    }
    return Result;
}

long TTBViewAccObject::Role() {
    // Popup is tested first and so wins over a menu bar style.
    if (FView->IsPopup()) return ROLE_SYSTEM_MENUPOPUP;
    return FView->Style().Contains(vsMenuBar) ? ROLE_SYSTEM_MENUBAR : ROLE_SYSTEM_TOOLBAR;
}

HRESULT TTBViewAccObject::KeyboardShortcut(String& Shortcut) {
    if (!FView->Style().Contains(vsMenuBar)) return S_FALSE;
    Shortcut = AltKeyName();
    return S_OK;
}

TRect TTBViewAccObject::Location() {
    TRect R;
    GetWindowRect(FView->Window()->Handle(), &R);
    return R;
}

HRESULT TTBViewAccObject::Navigate(long Direction, VARIANT& EndUpAt) {
    const long Count = AccessibleViewerCount(FView);
    // An empty view stops here, so the lookup below finds a viewer: position 1 is the first and
    // Count the last.
    if (Count == 0 || (Direction != NAVDIR_FIRSTCHILD && Direction != NAVDIR_LASTCHILD)) return S_FALSE;
    TTBItemViewer* Viewer = AccessibleViewer(FView, Direction == NAVDIR_FIRSTCHILD ? 1 : Count);
    SetDispatch(EndUpAt, Referenced(Viewer->GetAccObject()));
    return S_OK;
}

HRESULT TTBViewAccObject::HitTest(TPoint P, VARIANT& Child) {
    HWND Wnd = FView->Window()->Handle();
    TRect R;
    GetWindowRect(Wnd, &R);
    // The window rectangle is in screen coordinates, so this test must use P before it is
    // converted.
    if (!PtInRect(&R, P)) return S_FALSE;
    const TPoint ClientP = ToClient(Wnd, P);
    HWND Hit = ChildWindowFromPointEx(Wnd, ClientP, CWP_SKIPINVISIBLE);
    // The call returns Wnd itself where no child covers the point, so only a different window is a
    // hosted control. Such a window comes before the viewer beneath it.
    if (Hit && Hit != Wnd) {
        IDispatch* Object = nullptr;
        const HRESULT Result = WindowAccObject(Hit, Object);
        SetDispatch(Child, Object);
        return Result;
    }
    if (TTBItemViewer* Viewer = FView->ViewerFromPoint(ClientP))
        SetDispatch(Child, Referenced(Viewer->GetAccObject()));
    else
        SetI4(Child, CHILDID_SELF);
    return S_OK;
}

// ---- Item viewers -----------------------------------------------------------------

TTBItemViewerAccObject::~TTBItemViewerAccObject() {
    // The viewer holds this pointer without a reference of its own, so it must be cleared when the
    // last client lets go; the next GetAccObject then makes a new object.
    if (FViewer) FViewer->FAccObjectInstance = nullptr;
}

bool TTBItemViewerAccObject::ItemSelectable() const {
    return FViewer->Item()->Enabled() && FViewer->Item()->ItemStyle().Contains(tbisSelectable);
}

bool TTBItemViewerAccObject::WindowUsable() const {
    TTBView* View = FViewer->View();
    TWinControl* Window = View->Window();
    if (Window->ComponentState().Contains(csDesigning)) return false;
    HWND Wnd = Window->Handle();
    if (!IsWindowVisible(Wnd)) return false;
    // IsWindowEnabled tells only about the window itself, while a disabled form blocks everything
    // inside it, so each parent up to the top is asked.
    for (HWND W = Wnd; W; W = GetParent(W))
        if (!IsWindowEnabled(W)) return false;
    // A view already in its modal loop is usable whichever window is active; otherwise the active
    // window must be the view's window or contain it.
    if (View->State().Contains(vsModal)) return true;
    HWND Active = GetActiveWindow();
    return Active && (Active == Wnd || IsChild(Active, Wnd));
}

bool TTBItemViewerAccObject::CanBeActivated() const {
    // The common gate for naming a default action, for requesting it and for the queued execution,
    // so the three agree on which items can be activated.
    return FViewer->IsAccessible() && ItemSelectable() && WindowUsable();
}

HRESULT TTBItemViewerAccObject::Parent(IDispatch*& Parent) {
    Parent = Referenced(FViewer->View()->GetAccObject());
    return S_OK;
}

// The only child a viewer can report is the view it has opened.
long TTBItemViewerAccObject::ChildCount() { return FViewer->View()->OpenViewer() == FViewer ? 1 : 0; }

HRESULT TTBItemViewerAccObject::Child(long Index, IDispatch*& Child) {
    TTBView* Open = FViewer->View()->OpenViewerView();
    if (Index != 1 || !Open) return E_INVALIDARG;
    Child = Referenced(Open->GetAccObject());
    return S_OK;
}

String TTBItemViewerAccObject::Name() {
    String Result = RemoveAccelMarks(FViewer->DisplayCaption());
    // Outside toolbar style the shortcut follows the caption after a tab: caption Open with
    // shortcut Ctrl+O reads as Open, tab, Ctrl+O.
    if (!FViewer->IsToolbarStyle()) {
        const String ShortCut = FViewer->Item()->GetShortCutText();
        if (!ShortCut.empty()) Result += L'\t' + ShortCut;
    }
    return Result;
}

HRESULT TTBItemViewerAccObject::Value(String& Value) { return FViewer->AccessibleValue(Value) ? S_OK : S_FALSE; }

long TTBItemViewerAccObject::StateBits() {
    TTBView* View = FViewer->View();
    long State = 0;
    if (View->Selected() == FViewer) {
        // Focus is reported only in the modal loop, the same condition Focus uses; outside it the
        // selected item is merely hot-tracked.
        State = View->State().Contains(vsModal) ? STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_FOCUSED
                                                : STATE_SYSTEM_HOTTRACKED;
        if (View->MouseOverSelected() && View->Capture()) State |= STATE_SYSTEM_PRESSED;
    }
    if (FViewer->Item()->ItemStyle().Contains(tbisSubmenu)) State |= STATE_SYSTEM_HASPOPUP;
    // A clipped item is not invisible, since selecting it scrolls it into view. Invisible and
    // focusable exclude each other here.
    if (!FViewer->Show() && !FViewer->Clipped())
        State |= STATE_SYSTEM_INVISIBLE;
    else if (WindowUsable())
        State |= STATE_SYSTEM_FOCUSABLE;
    if (!ItemSelectable()) State |= STATE_SYSTEM_UNAVAILABLE;
    if (FViewer->Item()->Checked()) State |= STATE_SYSTEM_CHECKED;
    return State;
}

HRESULT TTBItemViewerAccObject::KeyboardShortcut(String& Shortcut) {
    if (!FViewer->ShowsCaption()) return S_FALSE;
    const Char Accel = FindAccelChar(FViewer->DisplayCaption());
    if (!Accel) return S_FALSE;
    const String Key(1, LowerChar(Accel));
    // Inside a popup the letter alone works, elsewhere it needs Alt: accelerator F gives f in a
    // popup and Alt+f on a bar, with the keyboard's own name for Alt.
    Shortcut = FViewer->View()->IsPopup() ? Key : AltKeyName() + L"+" + Key;
    return S_OK;
}

HRESULT TTBItemViewerAccObject::Focus(VARIANT& Child) {
    TTBView* View = FViewer->View();
    if (!View->State().Contains(vsModal) || View->Selected() != FViewer) return S_FALSE;
    SetI4(Child, CHILDID_SELF);
    return S_OK;
}

HRESULT TTBItemViewerAccObject::DefaultAction(String& Action) {
    if (!CanBeActivated()) return S_FALSE;
    TTBView* View = FViewer->View();
    // The open test must precede the submenu test, or an open submenu would still offer to open.
    // DoDefaultAction branches on the same open test, so the word and the deed match.
    if (View->OpenViewer() == FViewer)
        Action = L"Close";
    else if (FViewer->Item()->ItemStyle().Contains(tbisSubmenu))
        Action = L"Open";
    else if (View->IsPopup() || View->Style().Contains(vsMenuBar))
        Action = L"Execute";
    else
        Action = L"Press";
    return S_OK;
}

HRESULT TTBItemViewerAccObject::Select(long Flags) {
    // The flag must stand alone: SELFLAG_TAKEFOCUS is 1, so a combination with
    // SELFLAG_TAKESELECTION, 3, is refused.
    if (Flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
    if (!WindowUsable() || (!FViewer->Show() && !FViewer->Clipped())) return E_FAIL;
    TTBView* View = FViewer->View();
    View->SetSelected(FViewer);
    View->ScrollSelectedIntoView();
    // A top-level view outside its modal loop still has to enter it, which is left to the queued
    // HandleAccSelect. In a modal or child view the selection made above is enough.
    if (!View->State().Contains(vsModal) && !View->ParentView()) PostAccSelect(FViewer, false);
    return S_OK;
}

TRect TTBItemViewerAccObject::Location() {
    return ToScreen(FViewer->View()->Window()->Handle(), FViewer->BoundsRect());
}

HRESULT TTBItemViewerAccObject::Navigate(long Direction, VARIANT& EndUpAt) {
    TTBView* View = FViewer->View();
    TTBItemViewer* Found = nullptr;
    IDispatch* Object = nullptr;
    switch (Direction) {
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD:
        if (View->OpenViewerView()) Object = Referenced(View->OpenViewerView()->GetAccObject());
        break;
    case NAVDIR_UP:
    case NAVDIR_LEFT:
    case NAVDIR_PREVIOUS:
        // At the first viewer this starts from -1 and finds nothing, so navigation answers S_FALSE
        // at the ends instead of wrapping round. A viewer no longer in the view has no neighbours
        // either.
        if (const int32_t Index = View->IndexOf(FViewer); Index >= 0) Found = NearestAccessible(View, Index - 1, -1);
        break;
    case NAVDIR_DOWN:
    case NAVDIR_RIGHT:
    case NAVDIR_NEXT:
        if (const int32_t Index = View->IndexOf(FViewer); Index >= 0) Found = NearestAccessible(View, Index + 1, 1);
        break;
    }
    if (Found) Object = Referenced(Found->GetAccObject());
    if (!Object) return S_FALSE;
    SetDispatch(EndUpAt, Object);
    return S_OK;
}

HRESULT TTBItemViewerAccObject::HitTest(TPoint P, VARIANT& Child) {
    const TPoint ClientP = ToClient(FViewer->View()->Window()->Handle(), P);
    if (!PtInRect(&FViewer->BoundsRect(), ClientP)) return S_FALSE;
    SetI4(Child, CHILDID_SELF);
    return S_OK;
}

HRESULT TTBItemViewerAccObject::DoDefaultAction() {
    if (!CanBeActivated()) return E_FAIL;
    TTBView* View = FViewer->View();
    if (View->OpenViewer() == FViewer) {
        View->CancelChildPopups();
        // Closing the popups alone would leave a toolbar or menu bar in its modal loop, so that is
        // ended too.
        if (View->State().Contains(vsModal) && !View->IsPopup()) View->EndModal();
    } else {
        View->SetSelected(FViewer);
        View->ScrollSelectedIntoView();
        // The item is executed later from the queue, so the client's call returns without waiting
        // for whatever the item does.
        PostAccSelect(FViewer, true);
    }
    return S_OK;
}

void TTBItemViewerAccObject::HandleAccSelect(bool AExecute) {
    if (!FViewer) return;
    // Time has passed since the request was queued, so its conditions are tested again; plain
    // selection needs less than execution.
    if (AExecute ? !CanBeActivated() : !WindowUsable()) return;
    TTBView* View = FViewer->View();
    View->SetSelected(FViewer);
    View->ScrollSelectedIntoView();
    if (View->State().Contains(vsModal)) {
        // The loop is already running, so a plain selection is finished at this point and only
        // execution remains.
        if (AExecute) View->ExecuteSelected(false);
    } else if (!View->ParentView() && !GetCapture()) {
        // Reached only for a top-level view while no window of this thread has the mouse captured.
        // Nothing touches FViewer after this call; keep it so, because the loop may run commands
        // that destroy the viewer.
        View->EnterToolbarLoop(AExecute ? TTBEnterToolbarLoopOptions{tbetExecuteSelected, tbetFromMSAA}
                                        : TTBEnterToolbarLoopOptions{tbetFromMSAA});
    }
}

// ---- The clients' side -------------------------------------------------------------

TTBBaseAccObject* TTBView::GetAccObject() {
    if (!FAccObjectInstance && LoadAccessibilityLibrary()) {
        FAccObjectInstance = new TTBViewAccObject(this);
        // The view keeps its own reference, so its object survives when clients let go. The object
        // of an item viewer gets none and lives only as long as others hold it.
        FAccObjectInstance->AddRef();
    }
    return FAccObjectInstance;
}

bool TTBView::HandleGetObject(TMessage& Message) {
    // The object id is 32 bits wide, and the cast drops the upper half of a 64-bit LParam:
    // 0x00000000FFFFFFFC and 0xFFFFFFFFFFFFFFFC both become -4, OBJID_CLIENT. On false the message
    // is left untouched.
    if (static_cast<LONG>(Message.LParam) != OBJID_CLIENT || !LoadAccessibilityLibrary()) return false;
    Message.Result = AccLibrary().LresultFromObject(IID_IAccessible, Message.WParam, GetAccObject());
    return true;
}

TTBBaseAccObject* TTBItemViewer::GetAccObject() {
    if (!FAccObjectInstance && LoadAccessibilityLibrary()) FAccObjectInstance = new TTBItemViewerAccObject(this);
    return FAccObjectInstance;
}

void TTBItemViewer::PerformDeferredAccSelect(bool AExecute) {
    TTBBaseAccObject* Object = GetAccObject();
    if (!Object) return;
    // Keeps the object alive even if a client releases it during the toolbar loop. It also
    // disposes of an object just created here: its count goes from 0 to 1 and back to 0, which
    // deletes it.
    Object->AddRef();
    // Releases on an exception as well as on normal return.
    TFinally Release([Object] { Object->Release(); });
    static_cast<TTBItemViewerAccObject*>(Object)->HandleAccSelect(AExecute);
}
