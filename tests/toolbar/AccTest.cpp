// Menus read by assistive technology: the objects a popup window hands out
// on WM_GETOBJECT, the answers of views and viewers, and the menu events.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame/Forms.h"
#include "frame/Menus.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/MenuItems.h"
#include "toolbar/Acc.h"
#include "toolbar/Popup.h"

namespace {

// An interface pointer released when it goes.
template <class T>
class TRef {
public:
    TRef() = default;
    explicit TRef(T* P) : FP(P) {}
    // Moving empties the source, so the one reference is released once. Copying is deleted because
    // nothing here calls AddRef.
    TRef(TRef&& Other) noexcept : FP(std::exchange(Other.FP, nullptr)) {}
    TRef(const TRef&) = delete;
    ~TRef() {
        if (FP) FP->Release();
    }
    T* operator->() const { return FP; }
    T* Get() const { return FP; }
    // For calls that fill an out parameter. A pointer already held would be overwritten without a
    // Release, so use it on an empty reference.
    T** Out() { return &FP; }
    explicit operator bool() const { return FP; }

private:
    T* FP = nullptr;
};

VARIANT Self() {
    VARIANT V;
    V_VT(&V) = VT_I4;
    V_I4(&V) = CHILDID_SELF;
    return V;
}

// Children count from 1; 0 is CHILDID_SELF and would mean the object itself.
VARIANT ChildNumber(long N) {
    VARIANT V = Self();
    V_I4(&V) = N;
    return V;
}

// Uses up the caller's reference: QueryInterface takes one of its own for the result, then the one
// on Dispatch is released. A null Dispatch gives an empty result.
TRef<IAccessible> AsAccessible(IDispatch* Dispatch) {
    TRef<IAccessible> Result;
    if (Dispatch) Dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(Result.Out()));
    if (Dispatch) Dispatch->Release();
    return Result;
}

// The HRESULT is dropped, so a child that could not be had shows up as an empty reference.
TRef<IAccessible> ChildOf(IAccessible* Parent, long N) {
    IDispatch* Child = nullptr;
    Parent->get_accChild(ChildNumber(N), &Child);
    return AsAccessible(Child);
}

// A string answer and its HRESULT, "(nil)" for a nil string.
struct TText {
    HRESULT Result;
    std::wstring Text;
    friend bool operator==(const TText&, const TText&) = default;
};

// Calls Answer with the address of a null BSTR, copies the string by its stored length and frees
// it. A null string becomes "(nil)" so that it stays distinct from an empty one, which the name
// checks depend on.
template <class Get>
TText Text(Get Answer) {
    BSTR S = nullptr;
    const HRESULT Result = Answer(&S);
    TText T{Result, S ? std::wstring(S, SysStringLen(S)) : L"(nil)"};
    SysFreeString(S);
    return T;
}

// The getter is a member pointer, so role and state share this code. The checks are EXPECTs
// because an ASSERT cannot be used in a function that returns a value.
long Number(IAccessible* Object, HRESULT (STDMETHODCALLTYPE IAccessible::*Get)(VARIANT, VARIANT*)) {
    VARIANT V;
    VariantInit(&V);
    EXPECT_EQ((Object->*Get)(Self(), &V), S_OK);
    EXPECT_EQ(V_VT(&V), VT_I4);
    return V_I4(&V);
}

// Lets a failed comparison print both parts. The result is in hex, as HRESULTs are usually
// written, and the text is narrowed character by character, which suits the ASCII captions used
// here.
std::ostream& operator<<(std::ostream& Out, const TText& T) {
    return Out << std::hex << T.Result << " \"" << std::string(T.Text.begin(), T.Text.end()) << '"';
}

// A popup of Alpha (Ctrl+A), Beta (with One, open), a disabled Gamma and a
// checked Delta, shown without a loop, and its object from the window.
class AccTest : public testing::Test {
protected:
    void SetUp() override {
        // TearDown still runs after a skip, with Shown still null.
        if (!LoadAccessibilityLibrary()) GTEST_SKIP() << "oleacc has no LresultFromObject/AccessibleObjectFromWindow";
        Alpha = AddItem(&Root, L"&Alpha");
        Alpha->SetShortCut(ShortCut('A', {ssCtrl}));
        Beta = AddItem(&Root, L"&Beta");
        Gamma = AddItem(&Root, L"&Gamma");
        Gamma->SetEnabled(false);
        Delta = AddItem(&Root, L"&Delta");
        Delta->SetChecked(true);
        One = AddItem(Beta, L"&One");
        // Keeps the pointer away from the popup opened at 200, 200, so that the selection does not
        // depend on where the mouse happened to be.
        SetCursorPos(5, 5);
        Shown = Root.BuildPopupWindow(nullptr, nullptr, false, false, false, Point(200, 200), tbpaLeft);
        View = Shown->View();
        // OpenChildPopup is given no item, so Beta has to be selected first for its submenu to be
        // the one that opens.
        View->SetSelected(View->Find(Beta));
        ASSERT_TRUE(View->OpenChildPopup(false));
        // Asks through the window, as an outside client would. E_NOTIMPL skips the test, while any
        // other failure fails it.
        const HRESULT Result = AccessibleObjectFromWindow(Shown->Handle(), OBJID_CLIENT, IID_IAccessible,
                                                          reinterpret_cast<void**>(Menu.Out()));
        if (Result == E_NOTIMPL) GTEST_SKIP() << "AccessibleObjectFromWindow answers E_NOTIMPL";
        ASSERT_EQ(Result, S_OK);
    }
    // Runs before the members are destroyed, so the window goes while Menu still holds its
    // reference, and Menu releases an object whose view is gone.
    void TearDown() override { FreeAndNil(Shown); }

    TTBRootItem Root{nullptr};
    TTBCustomItem *Alpha = nullptr, *Beta = nullptr, *Gamma = nullptr, *Delta = nullptr, *One = nullptr;
    TTBPopupWindow* Shown = nullptr;
    TTBView* View = nullptr;
    TRef<IAccessible> Menu;
};

TEST_F(AccTest, PopupAndItemsAnswerTheirRolesNamesAndStates) {
    EXPECT_EQ(Number(Menu.Get(), &IAccessible::get_accRole), ROLE_SYSTEM_MENUPOPUP);
    long Count = 0;
    EXPECT_EQ(Menu->get_accChildCount(&Count), S_OK);
    EXPECT_EQ(Count, 4);
    // This popup was opened by no item, so its name is empty, yet still a string and not null.
    EXPECT_EQ(Text([&](BSTR* S) { return Menu->get_accName(Self(), S); }), (TText{S_OK, L""}));

    struct TCase {
        std::wstring Name;
        long State;
        TText DefaultAction, Shortcut;
    };
    const long Focusable = STATE_SYSTEM_FOCUSABLE;
    // The keyboard shortcut is the bare accelerator in lower case, while Ctrl+A appears in the
    // name after a tab. Beta is selected with its submenu open, hence the extra states and the
    // action Close. Gamma is disabled, so it has no default action and answers S_FALSE with a null
    // string.
    const TCase Cases[] = {
        {L"Alpha\tCtrl+A", Focusable, {S_OK, L"Execute"}, {S_OK, L"a"}},
        {L"Beta",
         STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HASPOPUP | Focusable,
         {S_OK, L"Close"},
         {S_OK, L"b"}},
        {L"Gamma", Focusable | STATE_SYSTEM_UNAVAILABLE, {S_FALSE, L"(nil)"}, {S_OK, L"g"}},
        {L"Delta", Focusable | STATE_SYSTEM_CHECKED, {S_OK, L"Execute"}, {S_OK, L"d"}},
    };
    for (const TCase& Case : Cases) {
        // Case refers into the array, so the pointer difference is its index; one more gives the
        // child number, such as 2 for Beta.
        const long N = static_cast<long>(&Case - Cases) + 1;
        const std::string Name = "child " + std::to_string(N);
        TRef<IAccessible> Item = ChildOf(Menu.Get(), N);
        ASSERT_TRUE(Item) << Name;
        EXPECT_EQ(Text([&](BSTR* S) { return Item->get_accName(Self(), S); }), (TText{S_OK, Case.Name})) << Name;
        EXPECT_EQ(Number(Item.Get(), &IAccessible::get_accRole), ROLE_SYSTEM_MENUITEM) << Name;
        EXPECT_EQ(Number(Item.Get(), &IAccessible::get_accState), Case.State) << Name;
        EXPECT_EQ(Text([&](BSTR* S) { return Item->get_accDefaultAction(Self(), S); }), Case.DefaultAction) << Name;
        EXPECT_EQ(Text([&](BSTR* S) { return Item->get_accKeyboardShortcut(Self(), S); }), Case.Shortcut) << Name;
    }
}

TEST_F(AccTest, SubmenuIsNamedAfterItsItem) {
    TRef<IAccessible> BetaItem = ChildOf(Menu.Get(), 2);
    // An item whose submenu is open offers that submenu as its child 1.
    TRef<IAccessible> Submenu = ChildOf(BetaItem.Get(), 1);
    ASSERT_TRUE(Submenu);
    EXPECT_EQ(Text([&](BSTR* S) { return Submenu->get_accName(Self(), S); }), (TText{S_OK, L"Beta"}));
    EXPECT_EQ(Number(Submenu.Get(), &IAccessible::get_accRole), ROLE_SYSTEM_MENUPOPUP);
    IDispatch* Parent = nullptr;
    ASSERT_EQ(Submenu->get_accParent(&Parent), S_OK);
    TRef<IAccessible> ParentItem = AsAccessible(Parent);
    // Comparing pointers works only if an item hands out one and the same object each time it is
    // asked.
    EXPECT_EQ(ParentItem.Get(), BetaItem.Get()) << "the item that opened it";
}

TEST_F(AccTest, ChildNumbersAndSelectionFlagsAreChecked) {
    IDispatch* Child = nullptr;
    ASSERT_EQ(Menu->get_accChild(Self(), &Child), S_OK);
    TRef<IAccessible> Itself = AsAccessible(Child);
    EXPECT_EQ(Itself.Get(), Menu.Get());
    EXPECT_EQ(Menu->get_accChild(ChildNumber(5), &Child), E_INVALIDARG);
    // Child still holds the address from the call for the object itself, so null here shows that
    // the failing call cleared it. Number 5 is one past the four items.
    EXPECT_EQ(Child, nullptr);
    EXPECT_EQ(Menu->get_accChild(ChildNumber(-1), &Child), E_INVALIDARG);

    TRef<IAccessible> AlphaItem = ChildOf(Menu.Get(), 1);
    BSTR Name = nullptr;
    EXPECT_EQ(AlphaItem->get_accName(ChildNumber(1), &Name), E_INVALIDARG) << "children are objects of their own";
    // Taking focus and selection together is refused. Focus alone is accepted, and moves the
    // view's selection from Beta to Alpha.
    EXPECT_EQ(AlphaItem->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, Self()), E_INVALIDARG);
    EXPECT_EQ(AlphaItem->accSelect(SELFLAG_TAKEFOCUS, Self()), S_OK);
    EXPECT_EQ(View->Selected(), View->Find(Alpha));
}

TEST_F(AccTest, DefaultActionsCloseAndExecute) {
    TRef<IAccessible> BetaItem = ChildOf(Menu.Get(), 2);
    // SetUp left Beta's submenu open, so its default action is Close.
    EXPECT_EQ(BetaItem->accDoDefaultAction(Self()), S_OK);
    EXPECT_EQ(View->OpenViewer(), nullptr) << "Close shuts the open submenu";

    TRef<IAccessible> GammaItem = ChildOf(Menu.Get(), 3);
    EXPECT_EQ(GammaItem->accDoDefaultAction(Self()), E_FAIL) << "a disabled item";

    TRef<IAccessible> AlphaItem = ChildOf(Menu.Get(), 1);
    // S_OK does not mean that the click has happened. The selection moves at once, but DoneAction
    // is set only while messages are pumped below.
    EXPECT_EQ(AlphaItem->accDoDefaultAction(Self()), S_OK);
    EXPECT_EQ(View->Selected(), View->Find(Alpha));
    ASSERT_TRUE(PumpUntil([&] { return View->DoneActionData().DoneAction != tbdaNone; }))
        << "the deferred select runs from the click window";
    EXPECT_EQ(View->DoneActionData().DoneAction, tbdaClickItem);
    EXPECT_EQ(View->DoneActionData().ClickItem, Alpha);
}

TEST_F(AccTest, ObjectOfAFreedViewAnswersFail) {
    TRef<IAccessible> AlphaItem = ChildOf(Menu.Get(), 1);
    // Menu and AlphaItem still hold references, so the objects outlive the view and must answer
    // without it. Shown becomes null, which leaves TearDown nothing to free.
    FreeAndNil(Shown);
    // A start value other than 0 shows that the failing call writes the count.
    long Count = 7;
    EXPECT_EQ(Menu->get_accChildCount(&Count), E_FAIL);
    EXPECT_EQ(Count, 0);
    // The description answers S_FALSE here and not E_FAIL, so this call does not reveal that the
    // view is gone.
    EXPECT_EQ(Text([&](BSTR* S) { return Menu->get_accDescription(Self(), S); }).Result, S_FALSE);
    EXPECT_EQ(Text([&](BSTR* S) { return AlphaItem->get_accName(Self(), S); }).Result, E_FAIL);
}

// Menu bars and toolbars, from their views' objects.
TEST(AccToolbarTest, MenuBarAndToolbarRolesAndShortcuts) {
    if (!LoadAccessibilityLibrary()) GTEST_SKIP() << "oleacc has no LresultFromObject/AccessibleObjectFromWindow";
    TTBRootItem Root(nullptr);
    TTBCustomItem* File = AddItem(&Root, L"&File");
    File->SetShortCut(ShortCut('F', {ssCtrl}));
    TForm Bar(nullptr);
    Bar.SetBorderStyle(bsNone);
    Bar.SetBounds(100, 40, 300, 30);
    struct TCase {
        bool MenuBar;
        long Role;
        TText ViewShortcut, ItemShortcut;
    };
    // The expected texts are built from AltKeyName, so they hold whatever name it returns.
    const std::wstring Alt = AltKeyName();
    const TCase Cases[] = {
        {true, ROLE_SYSTEM_MENUBAR, {S_OK, Alt}, {S_OK, Alt + L"+f"}},
        {false, ROLE_SYSTEM_TOOLBAR, {S_FALSE, L"(nil)"}, {S_OK, Alt + L"+f"}},
    };
    for (const TCase& Case : Cases) {
        // Each case gets a new view over the same items. Item is declared later in the loop body,
        // so it is released before the view is destroyed.
        TTBView View(nullptr, nullptr, &Root, &Bar, true, false, false);
        // The style is the only difference between the cases: it changes the role and gives the
        // bar itself the Alt shortcut, while the item answers the same in both.
        if (Case.MenuBar) View.SetStyle(View.Style() | vsMenuBar);
        View.UpdatePositions();
        // Used as a pointer the view owns, so it is not released here.
        IAccessible* Object = View.GetAccObject();
        EXPECT_EQ(Number(Object, &IAccessible::get_accRole), Case.Role);
        EXPECT_EQ(Text([&](BSTR* S) { return Object->get_accKeyboardShortcut(Self(), S); }), Case.ViewShortcut);
        TRef<IAccessible> Item = ChildOf(Object, 1);
        ASSERT_TRUE(Item);
        EXPECT_EQ(Text([&](BSTR* S) { return Item->get_accName(Self(), S); }), (TText{S_OK, L"File"}))
            << "toolbar style: no shortcut text";
        EXPECT_EQ(Text([&](BSTR* S) { return Item->get_accKeyboardShortcut(Self(), S); }), Case.ItemShortcut);
    }
}

// The menu events, as a WinEvent hook of this process hears them.
std::vector<DWORD> Events;

// A hook procedure receives no user pointer, hence the shared Events. Being out of context, it
// runs on the thread that set the hook while that thread pumps messages, so the vector needs no
// lock.
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD Event, HWND, LONG, LONG, DWORD, DWORD) { Events.push_back(Event); }

bool Heard(DWORD Event) { return std::find(Events.begin(), Events.end(), Event) != Events.end(); }

// Tests of events that arrive only through the message loop. Each first calls Delivered to learn
// whether this system delivers such events at all, and skips if not, so that a failure points at
// the menu code.
class AccEventTest : public testing::Test {
protected:
    void SetUp() override {
        // The range covers the popup start and end events and many unrelated ones between them and
        // the focus event. That is why Heard searches the list and no test compares it whole.
        Hook = SetWinEventHook(EVENT_SYSTEM_MENUSTART, EVENT_OBJECT_FOCUS, nullptr, RecordEvent,
                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        if (!Hook) GTEST_SKIP() << "SetWinEventHook fails";
        // Events outlives a single test, so what an earlier one heard has to go.
        Events.clear();
    }
    void TearDown() override {
        if (Hook) UnhookWinEvent(Hook);
    }
    // Whether an event raised for a window of this process reaches the hook,
    // when the window still exists at delivery or is destroyed first.
    bool Delivered(bool DestroyFirst) {
        HWND Probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        NotifyWinEvent(EVENT_SYSTEM_MENUSTART, Probe, OBJID_CLIENT, 0);
        // No messages have been pumped yet, so the event is still pending when its window
        // disappears.
        if (DestroyFirst) DestroyWindow(Probe);
        const bool Result = PumpUntil([] { return Heard(EVENT_SYSTEM_MENUSTART); }, 500);
        if (!DestroyFirst) DestroyWindow(Probe);
        // Removes the probe's own events, so that the test hears only those of its popup.
        Events.clear();
        return Result;
    }

    HWINEVENTHOOK Hook = nullptr;
    TTBRootItem Root{nullptr};
};

TEST_F(AccEventTest, ShownPopupAndItsSelection) {
    if (!Delivered(false)) GTEST_SKIP() << "NotifyWinEvent reaches no out-of-context hook of this process";
    AddItem(&Root, L"&One");
    TTBPopupWindow* Shown = Root.BuildPopupWindow(nullptr, nullptr, false, false, false, Point(200, 200), tbpaLeft);
    Shown->View()->SetSelected(Shown->View()->Viewers(0));
    // Waits before freeing the popup, because events still pending for a destroyed window may be
    // dropped. The outcome is checked by the EXPECTs below.
    PumpUntil([] { return Heard(EVENT_OBJECT_FOCUS); }, 500);
    FreeAndNil(Shown);
    EXPECT_TRUE(Heard(EVENT_SYSTEM_MENUPOPUPSTART));
    EXPECT_TRUE(Heard(EVENT_OBJECT_FOCUS));
}

TEST_F(AccEventTest, PopupEndsWithItsWindow) {
    // The end event is raised as the window goes, so the probe has to destroy its window before
    // delivery as well.
    if (!Delivered(true))
        GTEST_SKIP() << "NotifyWinEvent drops out-of-context events of a window destroyed before delivery";
    AddItem(&Root, L"&One");
    TTBPopupWindow* Shown = Root.BuildPopupWindow(nullptr, nullptr, false, false, false, Point(200, 200), tbpaLeft);
    FreeAndNil(Shown);
    EXPECT_TRUE(PumpUntil([] { return Heard(EVENT_SYSTEM_MENUPOPUPEND); }, 500));
}

}  // namespace
