// Forms and the application object with real (hidden) windows.
#include <gtest/gtest.h>

#include <vector>

#include "frame/Forms.h"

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

}  // namespace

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

TEST(Screen, ReportsTheDisplaysPixelsPerInch) {
    HDC DC = GetDC(nullptr);
    EXPECT_EQ(Screen->PixelsPerInch(), GetDeviceCaps(DC, LOGPIXELSY));
    ReleaseDC(nullptr, DC);
}
