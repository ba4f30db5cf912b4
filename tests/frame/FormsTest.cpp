// Forms and the application object with real (hidden) windows; the dialog
// keys on a shown form.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "frame/ImgList.h"
#include "frame/StdCtrls.h"
#include "tests/support/Gui.h"

namespace {

// Records its life: what OnCreate saw and whether its window lived to see
// OnDestroy. A message WM_APP makes its handler throw.
class TProbeForm : public TForm {
public:
    static inline std::vector<String>* Log = nullptr;
    static inline TProbeForm* Reference = nullptr;

    explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
        OnCreate = [this](TObject*) { Log->push_back(Reference == this ? L"create, reference set" : L"create"); };
        OnDestroy = [this](TObject*) { Log->push_back(IsWindow(FHandle) ? L"destroy, window alive" : L"destroy"); };
    }

    String ExceptionText = L"handler failed";

protected:
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_APP) throw EConvertError(ExceptionText);
        TForm::Dispatch(Message);
    }
};

class Forms : public testing::Test {
protected:
    void SetUp() override { TProbeForm::Log = &Log; }
    void TearDown() override {
        FreeAndNil(TProbeForm::Reference);
        Application->OnException = nullptr;
        Application->OnIdle = nullptr;
    }
    std::vector<String> Log;
};

// The part of the primary monitor that windows are placed in.
RECT PrimaryWorkArea() {
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof(Monitor);
    GetMonitorInfoW(MonitorFromPoint(Point(0, 0), MONITOR_DEFAULTTOPRIMARY), &Monitor);
    return Monitor.rcWork;
}

TEST_F(Forms, CreateFormSetsTheReferenceBeforeOnCreateAndMakesTheMainForm) {
    Application->CreateForm(TProbeForm::Reference);
    EXPECT_EQ(Application->MainForm(), TProbeForm::Reference);
    EXPECT_EQ(TProbeForm::Reference->Owner(), Application);
    TProbeForm::Reference->Handle();

    FreeAndNil(TProbeForm::Reference);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Log, (std::vector<String>{L"create, reference set", L"destroy, window alive"}));
}

TEST_F(Forms, AnExceptionInAWindowProcedureReachesHandleException) {
    TProbeForm Form(nullptr);
    String Reported;
    Application->OnException = [&](TObject* Sender, std::exception_ptr E) {
        EXPECT_EQ(Sender, &Form);
        Reported = ExceptionMessage(E);
    };
    SendMessageW(Form.Handle(), WM_APP, 0, 0);
    EXPECT_EQ(Reported, L"handler failed");
}

TEST_F(Forms, AnAbortInAWindowProcedureIsSilent) {
    class TAbortingForm : public TForm {
    public:
        using TForm::TForm;

    protected:
        void Dispatch(TMessage& Message) override {
            if (Message.Msg == WM_APP) throw EAbort(L"quiet");
            TForm::Dispatch(Message);
        }
    } Form(nullptr);
    bool Reported = false;
    Application->OnException = [&](TObject*, std::exception_ptr) { Reported = true; };
    SendMessageW(Form.Handle(), WM_APP, 0, 0);
    EXPECT_FALSE(Reported);
}

TEST_F(Forms, CloseFollowsTheActionOfOnClose) {
    struct Case {
        TCloseAction Action;
        bool VisibleAfter;
    };
    for (const Case C : {Case{caNone, true}, Case{caHide, false}}) {
        TForm Form(nullptr);
        Form.OnClose = [&](TObject*, TCloseAction& Action) {
            EXPECT_EQ(Action, caHide);  // the default offered
            Action = C.Action;
        };
        Form.Show();
        SendMessageW(Form.Handle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(Form.Visible(), C.VisibleAfter) << C.Action;
        EXPECT_EQ(IsWindowVisible(Form.Handle()) != 0, C.VisibleAfter) << C.Action;
    }
}

TEST_F(Forms, ClosingWithCaFreeReleasesTheFormAfterTheMessage) {
    auto* Form = new TProbeForm(nullptr);
    Form->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    HWND Wnd = Form->Handle();
    SendMessageW(Wnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(Wnd)) << "freed inside its own message";
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindow(Wnd));
    EXPECT_EQ(Log, std::vector<String>{L"destroy, window alive"});
}

// The minimum size holds for bounds set from code, with the window or before
// it exists, and at once for the size the form already has.
TEST_F(Forms, ConstraintsKeepTheMinimumSizeWithAndWithoutAWindow) {
    for (bool WithWindow : {false, true}) {
        SCOPED_TRACE(WithWindow ? "with a window" : "without a window");
        TForm Form(nullptr);
        Form.SetBounds(0, 0, 100, 100);
        if (WithWindow) Form.HandleNeeded();
        Form.SetConstraints({.MinWidth = 200, .MinHeight = 150});
        EXPECT_EQ(Form.Width(), 200);
        EXPECT_EQ(Form.Height(), 150);
        Form.SetBounds(0, 0, 300, 120);
        EXPECT_EQ(Form.Width(), 300);
        EXPECT_EQ(Form.Height(), 150);
        EXPECT_EQ(Form.HandleAllocated(), WithWindow);
    }
}

TEST_F(Forms, ScreenSnapPutsAnEdgeNearTheWorkAreasEdgeOnIt) {
    const RECT Area = PrimaryWorkArea();
    constexpr int Width = 200, Height = 150;
    // Where the form is put, as the distance of its near edges from the work
    // area's left and top (or its far edges from the right and bottom).
    const struct {
        const char* Name;
        bool ScreenSnap;
        int Gap;
        bool FarEdges;
        bool Snaps;
        int SnapBuffer = 0;  // 0: the form's own
        bool ByTheUser = true;
    } Cases[] = {
        {"6 pixels from the left and top", true, 6, false, true},
        {"6 pixels from the right and bottom", true, 6, true, true},
        {"as far as the buffer", true, 10, false, true},
        {"11 pixels away", true, 11, false, false},
        {"11 pixels from the right and bottom", true, 11, true, false},
        {"15 pixels away with a buffer of 20", true, 15, false, true, 20},
        {"without ScreenSnap", false, 6, false, false},
        {"put there by the program", true, 6, false, false, 0, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TForm Form(nullptr);
        Form.SetBorderStyle(bsNone);
        Form.SetScreenSnap(Case.ScreenSnap);
        if (Case.SnapBuffer) Form.SetSnapBuffer(Case.SnapBuffer);
        Form.HandleNeeded();
        const int Left = Case.FarEdges ? Area.right - Case.Gap - Width : Area.left + Case.Gap;
        const int Top = Case.FarEdges ? Area.bottom - Case.Gap - Height : Area.top + Case.Gap;
        Form.SetBounds(0, 0, Width, Height);
        // The window system's move loop tells the window it begins and ends.
        if (Case.ByTheUser) SendMessageW(Form.Handle(), WM_ENTERSIZEMOVE, 0, 0);
        Form.SetBounds(Left, Top, Width, Height);
        if (Case.ByTheUser) SendMessageW(Form.Handle(), WM_EXITSIZEMOVE, 0, 0);
        RECT Placed;
        GetWindowRect(Form.Handle(), &Placed);
        const int SnappedLeft = Case.FarEdges ? Area.right - Width : Area.left;
        const int SnappedTop = Case.FarEdges ? Area.bottom - Height : Area.top;
        EXPECT_EQ(Placed.left, Case.Snaps ? SnappedLeft : Left);
        EXPECT_EQ(Placed.top, Case.Snaps ? SnappedTop : Top);
        EXPECT_EQ(Form.Left(), Placed.left) << "the form knows where it went";
        EXPECT_EQ(RectWidth(Placed), Width) << "snapping moves, never sizes";
    }
}

TEST_F(Forms, SizingByTheFrameDoesNotSnap) {
    const RECT Area = PrimaryWorkArea();
    TForm Form(nullptr);
    Form.SetBorderStyle(bsNone);
    Form.SetScreenSnap(true);
    Form.SetBounds(Area.left + 100, Area.top + 100, 200, 150);
    Form.HandleNeeded();
    SendMessageW(Form.Handle(), WM_ENTERSIZEMOVE, 0, 0);
    // The left edge dragged to 6 pixels from the work area's.
    Form.SetBounds(Area.left + 6, Area.top + 100, 294, 150);
    SendMessageW(Form.Handle(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(Form.Left(), Area.left + 6);
    EXPECT_EQ(Form.Width(), 294);
}

TEST_F(Forms, AFormInsideAnotherDoesNotSnap) {
    TForm Host(nullptr);
    Host.SetBounds(100, 100, 400, 300);
    auto* Inner = new TForm(&Host);
    Inner->SetScreenSnap(true);
    Inner->SetParent(&Host);
    Inner->SetBounds(6, 6, 100, 80);
    Inner->HandleNeeded();
    SendMessageW(Inner->Handle(), WM_ENTERSIZEMOVE, 0, 0);
    Inner->SetBounds(5, 7, 100, 80);
    EXPECT_EQ(Inner->Left(), 5);
    EXPECT_EQ(Inner->Top(), 7);
}

TEST_F(Forms, IdleRunsWhenTheQueueIsEmpty) {
    int IdleCalls = 0;
    Application->OnIdle = [&](TObject*, bool& Done) {
        ++IdleCalls;
        Done = false;  // so HandleMessage does not wait for a message
    };
    Application->ProcessMessages();
    Application->HandleMessage();
    EXPECT_EQ(IdleCalls, 1);
}

// The idle work follows a timer's tick at once and then waits. A message
// that came during the tick and was looked at but not taken (a peek of the
// handler) is handled at once, not left until something else wakes the
// loop: here a safety timer, five seconds on.
TEST_F(Forms, AMessageSeenDuringATickIsHandledWithoutWaiting) {
    std::optional<ULONGLONG> HandledAt;
    int IdleCalls = 0;
    HWND Target = nullptr;
    Target = AllocateHWnd([&](TMessage& Message) {
        if (Message.Msg == WM_APP)
            HandledAt = GetTickCount64();
        else
            Message.Result = DefWindowProcW(Target, Message.Msg, Message.WParam, Message.LParam);
    });
    TTimer Safety(nullptr);
    Safety.SetInterval(5000);
    Safety.SetOnTimer([](TObject*) {});
    ULONGLONG PostedAt = 0;
    TTimer Tick(nullptr);
    Tick.SetInterval(10);
    Tick.SetOnTimer([&](TObject*) {
        Tick.SetEnabled(false);
        PostedAt = GetTickCount64();
        PostMessageW(Target, WM_APP, 0, 0);
        MSG Seen;
        PeekMessageW(&Seen, nullptr, 0, 0, PM_NOREMOVE);
    });
    Application->OnIdle = [&](TObject*, bool&) { ++IdleCalls; };
    while (!HandledAt) Application->HandleMessage();
    DeallocateHWnd(Target);
    EXPECT_LT(*HandledAt - PostedAt, 2500u);
    EXPECT_GE(IdleCalls, 1);
}

// Loop-ticked timers started together tick in the same wake of the loop,
// each tick followed by the idle work; a stopped one ticks no more.
TEST_F(Forms, LoopTickedTimersTickTogetherBeforeTheIdleWork) {
    int TicksA = 0, TicksB = 0, IdleCalls = 0, Apart = 0;
    TTimer A(nullptr), B(nullptr);
    for (TTimer* Timer : {&A, &B}) {
        Timer->SetEnabled(false);
        Timer->SetInterval(30);
        Timer->SetLoopTicked(true);
    }
    A.SetOnTimer([&](TObject*) { ++TicksA; });
    B.SetOnTimer([&](TObject*) { ++TicksB; });
    Application->OnIdle = [&](TObject*, bool&) {
        ++IdleCalls;
        if (TicksA != TicksB) ++Apart;
    };
    A.SetEnabled(true);
    B.SetEnabled(true);
    const ULONGLONG End = GetTickCount64() + 5000;
    while (TicksA < 5 && GetTickCount64() < End) Application->HandleMessage();
    EXPECT_EQ(TicksA, 5);
    EXPECT_EQ(Apart, 0);
    EXPECT_GE(IdleCalls, TicksA);
    B.SetEnabled(false);
    const int Stopped = TicksB;
    while (TicksA < 8 && GetTickCount64() < End) Application->HandleMessage();
    EXPECT_EQ(TicksA, 8);
    EXPECT_EQ(TicksB, Stopped);
}

// A message whose handling holds the application's loop (here a loop of its
// own, as a menu or a drag runs) does not stop a loop-ticked timer.
TEST_F(Forms, ALoopTickedTimerTicksWhileAMessageHoldsTheLoop) {
    int Ticks = 0;
    TTimer Clock(nullptr);
    Clock.SetInterval(30);
    Clock.SetLoopTicked(true);
    Clock.SetOnTimer([&](TObject*) { ++Ticks; });
    int TicksHeld = -1;
    HWND Target = nullptr;
    Target = AllocateHWnd([&](TMessage& Message) {
        if (Message.Msg != WM_APP) {
            Message.Result = DefWindowProcW(Target, Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        const int Before = Ticks;
        PumpUntil([&] { return Ticks >= Before + 3; }, 3000);
        TicksHeld = Ticks - Before;
    });
    PostMessageW(Target, WM_APP, 0, 0);
    while (TicksHeld < 0) Application->HandleMessage();
    DeallocateHWnd(Target);
    EXPECT_GE(TicksHeld, 3);
}

// At rest the application's hint is the long hint of the control under the
// mouse. Once the mouse is over no window of the program it is not looked for
// again until a mouse message comes, so a mouse put back without one leaves
// the hint empty.
TEST_F(Forms, IdleHintFollowsTheMouseUntilItIsOverNoWindowOfTheProgram) {
    TForm Form(nullptr);
    Form.SetBounds(100, 100, 200, 150);
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    Panel->SetAlign(alClient);
    Panel->SetHint(L"Short|Long");
    Form.Show();
    Application->ProcessMessages();
    const TPoint Over = Panel->ClientToScreen({50, 50}), Away{20, 20};
    int IdleCalls = 0;
    Application->OnIdle = [&](TObject*, bool& Done) {
        ++IdleCalls;
        Done = false;  // so HandleMessage does not wait for a message
    };
    struct Step {
        const char* Name;
        TPoint Mouse;
        bool MouseMessage;
        const wchar_t* Hint;
    };
    for (const Step& Step : {Step{"over the panel", Over, true, L"Long"}, Step{"moved away", Away, false, L""},
                             Step{"back, no message", Over, false, L""}, Step{"back, a message", Over, true, L"Long"}}) {
        SCOPED_TRACE(Step.Name);
        SetCursorPos(Step.Mouse.x, Step.Mouse.y);
        if (Step.MouseMessage) {
            PostMessageW(Panel->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
        } else {
            // The window system may report the jump as a move: taken here, unseen.
            MSG Move;
            while (PeekMessageW(&Move, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            }
        }
        for (const int Before = IdleCalls; IdleCalls == Before;) Application->HandleMessage();
        EXPECT_EQ(Application->Hint(), Step.Hint);
    }
    Application->CancelHint();
}

// A form built in code at design pixels, in the default font: a panel in it
// with a caption in a font of its own and one in the panel's; what OnCreate
// sees is kept.
class TDesignedForm : public TForm {
public:
    explicit TDesignedForm(TComponent* AOwner) : TForm(AOwner) {
        SetBounds(30, 40, 400, 300);
        SetConstraints({.MinWidth = 200, .MinHeight = 100, .MaxWidth = 800, .MaxHeight = 600});
        Panel->SetParent(this);
        Panel->SetBounds(10, 20, 200, 100);
        for (TLabel* Label : {OwnFont, PanelFont}) {
            Label->SetAutoSize(false);
            Label->SetParent(Panel);
        }
        Sized->SetParent(Panel);
        Sized->SetCaption(L"Sized by its text");
        Sized->Font()->SetHeight(-14);
        OwnFont->SetBounds(4, 6, 80, 16);
        OwnFont->Font()->SetHeight(-16);
        PanelFont->SetBounds(4, 30, 80, 16);
        OnCreate = [this](TObject*) { PanelWidthOnCreate = Panel->Width(); };
    }

    TPanel* Panel = new TPanel(this);
    TLabel* OwnFont = new TLabel(this);
    TLabel* PanelFont = new TLabel(this);
    TLabel* Sized = new TLabel(this);  // AutoSize, in a font of its own
    int PanelWidthOnCreate = 0;
};

// Made whole on a screen of another density, a form built in code takes it
// as a streamed one does, before OnCreate: places and sizes of its controls,
// its own size (not its place on the screen), its constraints and fonts;
// a font that follows its parent's, the panel's canvas and a buffer
// bitmap's keep the pixels of the scaled font.
TEST(FormScaling, AFormBuiltInCodeIsScaledToTheScreensDensity) {
    const int SystemPPI = Screen->PixelsPerInch();
    const TFinally Restore([&] { Screen->SetPixelsPerInch(SystemPPI); });
    for (const int Dpi : {96, 144, 192}) {
        SCOPED_TRACE(Dpi);
        Screen->SetPixelsPerInch(Dpi);
        const auto S = [Dpi](int Design) { return MulDiv(Design, Dpi, USER_DEFAULT_SCREEN_DPI); };
        const auto Edges = [](const TRect& R) { return std::array{R.left, R.top, R.right, R.bottom}; };
        const int DefaultHeight = TFont().Height();
        TDesignedForm Form(nullptr);
        Form.AfterConstruction();
        EXPECT_EQ(Form.CurrentPPI(), Dpi);
        EXPECT_EQ(Edges(Form.BoundsRect()), Edges(Bounds(30, 40, S(400), S(300))));
        EXPECT_EQ(Form.Constraints(), (TSizeConstraints{S(200), S(100), S(800), S(600)}));
        EXPECT_EQ(Edges(Form.Panel->BoundsRect()), Edges(Bounds(S(10), S(20), S(200), S(100))));
        EXPECT_EQ(Form.PanelWidthOnCreate, S(200));
        EXPECT_EQ(Edges(Form.OwnFont->BoundsRect()), Edges(Bounds(S(4), S(6), S(80), S(16))));
        EXPECT_EQ(Edges(Form.PanelFont->BoundsRect()), Edges(Bounds(S(4), S(30), S(80), S(16))));
        EXPECT_EQ(Form.Font()->Height(), S(DefaultHeight));
        EXPECT_EQ(Form.OwnFont->Font()->Height(), -S(16));
        EXPECT_TRUE(Form.Panel->ParentFont());
        EXPECT_EQ(Form.Panel->Font()->Height(), S(DefaultHeight));
        EXPECT_TRUE(Form.PanelFont->ParentFont());
        EXPECT_EQ(Form.PanelFont->Font()->Height(), S(DefaultHeight));
        EXPECT_EQ(Form.PanelFont->Font()->Size(), Form.Font()->Size());
        // Its text measured once more gives the size it has.
        const TRect Sized = Form.Sized->BoundsRect();
        Form.Sized->SetAutoSize(false);
        Form.Sized->SetAutoSize(true);
        EXPECT_EQ(Edges(Form.Sized->BoundsRect()), Edges(Sized));
        EXPECT_EQ(Form.Sized->Font()->Height(), -S(14));
        Form.Panel->Canvas()->SetFont(Form.Panel->Font());
        EXPECT_EQ(Form.Panel->Canvas()->Font()->Height(), S(DefaultHeight));
        TBitmap Buffer(1, 1);
        Buffer.Canvas()->SetFont(Form.Panel->Font());
        EXPECT_EQ(Buffer.Canvas()->Font()->Height(), S(DefaultHeight));
    }
}

TEST(Screen, ReportsTheDisplaysPixelsPerInch) {
    HDC DC = GetDC(nullptr);
    EXPECT_EQ(Screen->PixelsPerInch(), GetDeviceCaps(DC, LOGPIXELSY));
    ReleaseDC(nullptr, DC);
}

// An edit box of several lines, which keeps Enter and Esc for itself.
class TMemoEdit : public TEdit {
public:
    using TEdit::TEdit;

protected:
    void CreateParams(TCreateParams& Params) override {
        TEdit::CreateParams(Params);
        Params.Style |= ES_MULTILINE | ES_WANTRETURN;
    }
};

// A shown form with an edit, a panel of two check boxes (one hidden, one
// disabled beside them), a drop-down list and a check box that is no tab
// stop; keys reach the focused window through the application's loop.
class DialogKeys : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = Place<TEdit>(Form.get(), 10);
        Panel = Place<TPanel>(Form.get(), 40);
        Panel->SetHeight(120);
        First = Place<TCheckBox>(Panel, 0);
        Place<TCheckBox>(Panel, 25)->Hide();
        Place<TCheckBox>(Panel, 50)->SetEnabled(false);
        Second = Place<TCheckBox>(Panel, 75);
        List = Place<TComboBox>(Form.get(), 170);
        Place<TCheckBox>(Form.get(), 200)->SetTabStop(false);
        Form->Show();
        SetForegroundWindow(Form->Handle());
        GetKeyboardState(SavedKeys);
    }
    void TearDown() override { SetKeyboardState(SavedKeys); }

    template <class T>
    T* Place(TWinControl* Parent, int Top) {
        auto* Control = new T(Form.get());
        Control->SetParent(Parent);
        Control->SetBounds(10, Top, 150, 22);
        return Control;
    }

    // Presses Key on the focused window with Shift and Ctrl held as given.
    void Press(WORD Key, bool Shift = false, bool Ctrl = false) {
        BYTE Keys[256];
        GetKeyboardState(Keys);
        Keys[VK_SHIFT] = Shift ? 0x80 : 0;
        Keys[VK_CONTROL] = Ctrl ? 0x80 : 0;
        SetKeyboardState(Keys);
        PostMessageW(GetFocus(), WM_KEYDOWN, Key, 1);
        // Through the application's handling, a bounded number of messages.
        MSG Msg;
        for (int I = 0; I < 1000 && PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE); ++I) Application->HandleMessage();
    }

public:  // named by the cases' member pointers
    std::unique_ptr<TForm> Form;
    TWinControl* Edit = nullptr;
    TPanel* Panel = nullptr;
    TWinControl* First = nullptr;
    TWinControl* Second = nullptr;
    TWinControl* List = nullptr;
    BYTE SavedKeys[256] = {};
};

// Tab goes round the tab stops that can take the focus, into and out of
// the panel; Shift+Tab goes back; an arrow moves among the focused
// control's siblings, unless the control wants the arrows itself.
TEST_F(DialogKeys, MoveTheFocusAsInADialog) {
    const struct {
        const char* Name;
        TWinControl* DialogKeys::*From;
        WORD Key;
        bool Shift, Ctrl;
        TWinControl* DialogKeys::*To;
    } Cases[] = {
        {"Tab into the panel", &DialogKeys::Edit, VK_TAB, false, false, &DialogKeys::First},
        {"Tab past hidden and disabled", &DialogKeys::First, VK_TAB, false, false, &DialogKeys::Second},
        {"Tab out of the panel", &DialogKeys::Second, VK_TAB, false, false, &DialogKeys::List},
        {"Tab round to the first", &DialogKeys::List, VK_TAB, false, false, &DialogKeys::Edit},
        {"Shift+Tab round to the last", &DialogKeys::Edit, VK_TAB, true, false, &DialogKeys::List},
        {"Shift+Tab back into the panel", &DialogKeys::List, VK_TAB, true, false, &DialogKeys::Second},
        {"Ctrl+Tab is not the form's", &DialogKeys::Edit, VK_TAB, false, true, &DialogKeys::Edit},
        {"Down to the next sibling", &DialogKeys::First, VK_DOWN, false, false, &DialogKeys::Second},
        {"Right round the siblings", &DialogKeys::Second, VK_RIGHT, false, false, &DialogKeys::First},
        {"Up back", &DialogKeys::Second, VK_UP, false, false, &DialogKeys::First},
        {"the edit keeps its arrows", &DialogKeys::Edit, VK_DOWN, false, false, &DialogKeys::Edit},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        (this->*Case.From)->SetFocus();
        ASSERT_EQ(GetFocus(), (this->*Case.From)->Handle());
        Press(Case.Key, Case.Shift, Case.Ctrl);
        EXPECT_EQ(GetFocus(), (this->*Case.To)->Handle());
    }
}

// Tab follows the tab order, not the order the controls were made in.
TEST_F(DialogKeys, TabFollowsTheTabOrder) {
    List->SetTabOrder(0);
    List->SetFocus();
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Edit->Handle());
    Press(VK_TAB, true);
    EXPECT_EQ(GetFocus(), List->Handle());
}

// Enter clicks the push button that has the focus, else the default button;
// Esc clicks the cancel button, also one inside a panel; a control that
// wants the keys keeps them (the multi-line edit, which under Wine would
// close its parent on Esc if it took itself for a dialog's); with Ctrl held,
// without such a button, or with it hidden or disabled, nothing is clicked
// and the key stays with the focused control. The character of a key a
// button took never reaches the focused control.
TEST_F(DialogKeys, EnterAndEscClickTheDefaultAndCancelButtons) {
    auto* Memo = Place<TMemoEdit>(Form.get(), 230);
    auto* Ok = Place<TButton>(Form.get(), 260);
    Ok->SetWidth(75);
    auto* Cancel = Place<TButton>(Panel, 95);
    Cancel->SetWidth(75);
    std::vector<const TButton*> Clicked;
    for (TButton* Button : {Ok, Cancel})
        Button->OnClick = [&Clicked](TObject* Sender) { Clicked.push_back(static_cast<TButton*>(Sender)); };
    std::vector<Char> Typed;
    for (TWinControl* Control : {Edit, static_cast<TWinControl*>(Memo)})
        Control->OnKeyPress = [&Typed](TObject*, Char& Key) { Typed.push_back(Key); };
    enum TButtons { None, Both, OkHidden, CancelDisabled };
    const struct {
        const char* Name;
        TWinControl* From;
        WORD Key;
        bool Ctrl;
        TButtons Buttons;
        const TButton* Expected;
        std::vector<Char> Typed;
    } Cases[] = {
        {"Enter in an edit", Edit, VK_RETURN, false, Both, Ok, {}},
        {"Enter in a closed list", List, VK_RETURN, false, Both, Ok, {}},
        {"Enter on a check box", First, VK_RETURN, false, Both, Ok, {}},
        {"Esc in an edit", Edit, VK_ESCAPE, false, Both, Cancel, {}},
        {"Esc on the default button", Ok, VK_ESCAPE, false, Both, Cancel, {}},
        {"Enter on the default button", Ok, VK_RETURN, false, Both, Ok, {}},
        {"Enter on another push button", Cancel, VK_RETURN, false, Both, Cancel, {}},
        {"the multi-line edit keeps Enter", Memo, VK_RETURN, false, Both, nullptr, {L'\r'}},
        {"the multi-line edit keeps Esc", Memo, VK_ESCAPE, false, Both, nullptr, {0x1B}},
        {"Ctrl+Enter is not the button's", Edit, VK_RETURN, true, Both, nullptr, {L'\n'}},
        {"Enter without a default button", Edit, VK_RETURN, false, None, nullptr, {L'\r'}},
        {"Esc without a cancel button", Edit, VK_ESCAPE, false, None, nullptr, {0x1B}},
        {"Enter with the default button hidden", Edit, VK_RETURN, false, OkHidden, nullptr, {L'\r'}},
        {"Esc with the cancel button disabled", Edit, VK_ESCAPE, false, CancelDisabled, nullptr, {0x1B}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Ok->SetDefault(Case.Buttons != None);
        Cancel->SetCancel(Case.Buttons != None);
        Ok->SetVisible(Case.Buttons != OkHidden);
        Cancel->SetEnabled(Case.Buttons != CancelDisabled);
        Case.From->SetFocus();
        ASSERT_EQ(GetFocus(), Case.From->Handle());
        Clicked.clear();
        Typed.clear();
        Press(Case.Key, false, Case.Ctrl);
        EXPECT_EQ(Clicked, Case.Expected ? std::vector<const TButton*>{Case.Expected} : std::vector<const TButton*>{});
        EXPECT_EQ(Typed, Case.Typed);
        EXPECT_EQ(GetFocus(), Case.From->Handle());
        EXPECT_TRUE(IsWindowVisible(Form->Handle()));
    }
}

// The button Enter would click wears the system's default frame: the
// default button, set before or after its window is made, and while a push
// button has the focus that one alone.
TEST_F(DialogKeys, TheButtonEnterWouldClickShowsAsTheDefault) {
    auto* Ok = Place<TButton>(Form.get(), 230);
    auto* Other = Place<TButton>(Form.get(), 260);
    const auto Style = [](TButton* Button) { return GetWindowLongW(Button->Handle(), GWL_STYLE) & BS_TYPEMASK; };
    EXPECT_EQ(Style(Ok), BS_PUSHBUTTON);
    Ok->SetDefault(true);
    EXPECT_EQ(Style(Ok), BS_DEFPUSHBUTTON);
    EXPECT_EQ(Style(Other), BS_PUSHBUTTON);
    Other->SetFocus();
    EXPECT_EQ(Style(Ok), BS_PUSHBUTTON);
    EXPECT_EQ(Style(Other), BS_DEFPUSHBUTTON);
    Edit->SetFocus();
    EXPECT_EQ(Style(Ok), BS_DEFPUSHBUTTON);
    EXPECT_EQ(Style(Other), BS_PUSHBUTTON);
    auto* Early = new TButton(Form.get());
    Early->SetDefault(true);
    Early->SetParent(Panel);
    EXPECT_EQ(Style(Early), BS_DEFPUSHBUTTON);
}

// A click of the button's window clicks the control, as a check box's
// toggles it: both over the one base of the system's buttons.
TEST_F(DialogKeys, TheSystemButtonsClickTheirControls) {
    auto* Ok = Place<TButton>(Form.get(), 230);
    int Clicks = 0;
    Ok->OnClick = [&Clicks](TObject*) { ++Clicks; };
    SendMessageW(Ok->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(Clicks, 1);
    auto* Box = static_cast<TCheckBox*>(First);
    SendMessageW(Box->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(Box->Checked());
    EXPECT_EQ(SendMessageW(Box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// A tray icon shows the application's icon (here, in a program without an
// icon of its own, the system's) until an image of its list is chosen;
// then that image, and an empty icon for an index that is no image.
TEST(TrayIcon, ShowsTheApplicationsIconUntilAnImageIsChosen) {
    const int Size = GetSystemMetrics(SM_CXSMICON);
    const auto Shown = [Size](const TTrayIcon& Icon) { return TakeIconPixels(Icon.CopyShownIcon(), Size); };
    const auto System = TakeIconPixels(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)), Size);
    TImageList Images(nullptr);
    Images.SetWidth(Size);
    Images.SetHeight(Size);
    for (TColor Color : {clRed, clBlue}) {
        TBitmap Square(Size, Size);
        Square.Canvas()->Brush()->SetColor(Color);
        Square.Canvas()->FillRect(Rect(0, 0, Size, Size));
        Images.Add(&Square, nullptr);
    }
    const auto Image = [&](int32_t Index) {
        return TakeIconPixels(ImageList_GetIcon(Images.Handle(), Index, ILD_NORMAL), Size);
    };
    ASSERT_NE(Image(0), Image(1));
    ASSERT_NE(Image(0), System);

    TTrayIcon Icon(nullptr);
    EXPECT_EQ(Shown(Icon), System) << "without a list";
    Icon.SetIcons(&Images);
    EXPECT_EQ(Icon.IconIndex(), -1);
    EXPECT_EQ(Shown(Icon), System) << "no image chosen yet";
    Icon.SetIconIndex(0);
    EXPECT_EQ(Shown(Icon), Image(0));
    Icon.SetIconIndex(1);
    EXPECT_EQ(Shown(Icon), Image(1));
    Icon.SetIconIndex(-1);
    EXPECT_EQ(Shown(Icon), std::vector<uint32_t>{}) << "an index that is no image";
    Icon.SetIconIndex(2);
    EXPECT_EQ(Shown(Icon), std::vector<uint32_t>{});
    Icon.SetIcons(nullptr);
    EXPECT_EQ(Shown(Icon), System) << "the list gone";
}

}  // namespace
