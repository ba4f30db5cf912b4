// The skinned title bar on a real form: sizing hits in its frame, the form's
// border and size taken and given back, the maximized size, presses that
// size and move the form, the keys and the taskbar button's menu.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "SysCommandRecorder.h"
#include "TestStyle.h"
#include "skins/Bars.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/MenuScript.h"
#include "toolbar/Common.h"

namespace {

// The taskbar the title bars see while a case runs.
struct TFakeTaskbar {
    // False stands for no taskbar found; the maximized size must then be the full work area,
    // whatever the other two fields say.
    bool Exists = false;
    // A set of ABS_ bits, so auto-hide may come together with other states.
    UINT AutoHide = 0;
    UINT Edge = ABE_BOTTOM;
};
// Kept outside the fixture because the function that reads it is a plain one and gets no object.
// SetUp resets it, so no case sees another's taskbar.
TFakeTaskbar FakeTaskbar;

// Has the signature of GetTaskbarInfo, which it replaces. The rectangle is always empty, so the
// expected sizes can depend only on the state and the edge.
bool FakeTaskbarInfo(UINT& AutoHideState, UINT& Edge, TRect& TaskbarRect) {
    AutoHideState = FakeTaskbar.AutoHide;
    Edge = FakeTaskbar.Edge;
    TaskbarRect = {};
    return FakeTaskbar.Exists;
}

// SetUp puts the fake taskbar in place before a form exists, MakeForm builds form, recorder and
// bar in that order, and the tests drive the bar by messages and setters. They then read what the
// form became or which commands reached the recorder.
class TitleBarTest : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        Use(lkClassic);
        FakeTaskbar = {};
        TitleBarTaskbarInfo = FakeTaskbarInfo;
    }
    void TearDown() override {
        // The form goes first: its last messages pass the recorder.
        Form.reset();
        Recorder.reset();
        // The hook is shared by the whole program, so it goes back to the real query once the form
        // that used it is gone.
        TitleBarTaskbarInfo = GetTaskbarInfo;
        LookTest::TearDown();
    }

    // A form with Style at 100, 100, 400 x 300 and a loaded title bar on it;
    // the form's system commands are kept, not carried out.
    void MakeForm(TFormBorderStyle Style = bsSizeable, bool Shown = false) {
        // Lets a test call this in a loop: the former form goes, and the bar it owned with it,
        // before Bar is pointed at a new one.
        Form.reset();
        Recorder.reset();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBorderStyle(Style);
        Form->SetBounds(100, 100, 400, 300);
        if (Shown) Form->Show();
        Form->HandleNeeded();
        // Goes on the form before the bar does, so it gets only what the bar passes on. The test
        // of the Alt key relies on this when it expects no command for a key the bar has handled.
        Recorder = std::make_unique<TSysCommandRecorder>(Form.get());
        Bar = new TSkTitleBar(Form.get());
        Bar->SetParent(Form.get());
        // Called by hand, since nothing is read from a form file here, and that is when a
        // component is normally told that it has been loaded.
        Bar->Loaded();
    }

    // WM_GETMINMAXINFO as the system sends it, every field at -1 first.
    MINMAXINFO AskMinMaxInfo() {
        // Setting every byte to 0xFF makes each field -1, a value the bar's own answers do not
        // use. A field that is still -1 afterwards shows that nobody filled it in.
        MINMAXINFO Info;
        memset(&Info, 0xFF, sizeof(Info));
        SendMessageW(Form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
        return Info;
    }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TSysCommandRecorder> Recorder;
    // Owned by the form, or deleted by the test itself; not valid after either until MakeForm sets
    // it again.
    TSkTitleBar* Bar = nullptr;
};

TEST_F(TitleBarTest, SizingHitsLieInTheFrameBandWithStrictCornerZones) {
    Use(lkSkin);
    const int32_t SavedBorder = CurrentSkin()->FloatingWindowBorderSize();
    CurrentSkin()->SetFloatingWindowBorderSize(4);
    // Runs when the test is left, also by a failed ASSERT, so the border of 4 does not reach later
    // cases through the shared skin.
    TFinally Restore([&] { CurrentSkin()->SetFloatingWindowBorderSize(SavedBorder); });
    MakeForm();
    ASSERT_EQ(Bar->GetFrameSize().x, 4);
    ASSERT_EQ(Bar->GetFrameSize().y, 4);
    const int W = Bar->Width(), H = Bar->Height();
    // Makes sure that the corners lie well apart, so that points such as 12, 2 and the middles of
    // the sides belong to one zone only.
    ASSERT_GT(W, 100);
    ASSERT_GT(H, 100);
    // With a frame of 4, the point 2, 2 is in the corner and 12, 2 on the top side. At 10, 2 and
    // 2, 10 the limit itself belongs to neither the corner nor the side and gives no hit, and 5, 5
    // is already inside the frame.
    const struct {
        TPoint P;
        int32_t Command;
        TCursor Cursor;
    } Cases[] = {
        {{2, 2}, 0xF004, crSizeNWSE},          {{12, 2}, 0xF003, crSizeNS},
        {{10, 2}, 0, crDefault},               {{5, 5}, 0, crDefault},
        {{W - 2, 2}, 0xF005, crSizeNESW},      {{2, H - 2}, 0xF007, crSizeNESW},
        {{W - 2, H - 2}, 0xF008, crSizeNWSE},  {{W / 2, H - 2}, 0xF006, crSizeNS},
        {{2, H / 2}, 0xF001, crSizeWE},        {{W - 2, H / 2}, 0xF002, crSizeWE},
        {{2, 10}, 0, crDefault},               {{W / 2, H / 2}, 0, crDefault},
    };
    for (const auto& Case : Cases) {
        // Started at a value that no row expects, so a call that leaves its outputs alone fails
        // even where the answer is 0 and crDefault.
        TCursor Cursor = 99;
        int32_t Command = 99;
        Bar->GetSizingHit(Case.P, Cursor, Command);
        EXPECT_EQ(Command, Case.Command) << Case.P.x << "," << Case.P.y;
        EXPECT_EQ(Cursor, Case.Cursor) << Case.P.x << "," << Case.P.y;
    }
    // Either switch alone is enough to turn sizing off, even at a corner that hit above.
    for (auto [Active, MouseActive] : {std::pair{false, true}, std::pair{true, false}}) {
        Bar->SetActive(Active);
        Bar->SetMouseActive(MouseActive);
        TCursor Cursor;
        int32_t Command;
        Bar->GetSizingHit({2, 2}, Cursor, Command);
        EXPECT_EQ(Command, 0) << Active << MouseActive;
    }
}

TEST_F(TitleBarTest, DeactivatingGivesTheFormItsBorderAndSizeBack) {
    for (const TFormBorderStyle Style : {bsSizeable, bsSingle}) {
        // Shown: a hidden form's window is made again only when it shows.
        MakeForm(Style, true);
        const TPoint F = Bar->GetFrameSize();
        const int Caption = GetSystemMetrics(SM_CYCAPTION);
        EXPECT_EQ(Form->BorderStyle(), bsNone);
        // The border style is none, yet the window must keep its system menu bit.
        EXPECT_TRUE(GetWindowLongW(Form->Handle(), GWL_STYLE) & WS_SYSMENU);
        // The form gives up the frame and caption the system drew, and shrinks by them. With a
        // frame of 4 and a caption of 23, 400 x 300 becomes 392 x 269.
        EXPECT_EQ(Form->Width(), 400 - 2 * F.x);
        EXPECT_EQ(Form->Height(), 300 - Caption - 2 * F.y);
        // The inner dock shows exactly while the bar is active.
        auto* Dock = Bar->Toolbar()->CurrentDock();
        EXPECT_TRUE(Dock->Visible());

        // Undoes the whole change: old style, outer size and hidden dock. The dock pointer taken
        // above is used again here, so the dock must survive the switch.
        Bar->SetActive(false);
        EXPECT_EQ(Form->BorderStyle(), Style);
        EXPECT_EQ(Form->Width(), 400);
        EXPECT_EQ(Form->Height(), 300);
        EXPECT_FALSE(Dock->Visible());

        Bar->SetActive(true);
        EXPECT_EQ(Form->BorderStyle(), bsNone);
        EXPECT_EQ(Form->Width(), 400 - 2 * F.x);
        // Leaving the frame to the mouse and taking it back changes nothing
        // more: the form is borderless already.
        Bar->SetMouseActive(false);
        // A second round of taking over would subtract the frame twice and leave 400 - 4 * F.x.
        Bar->SetMouseActive(true);
        EXPECT_EQ(Form->Width(), 400 - 2 * F.x);
        EXPECT_EQ(Form->Height(), 300 - Caption - 2 * F.y);

        // Deleting an active bar must give the border back just as switching it off does. Bar
        // points nowhere from here until the next MakeForm.
        delete Bar;
        EXPECT_EQ(Form->BorderStyle(), Style);
        EXPECT_EQ(Form->Width(), 400);
    }
}

TEST_F(TitleBarTest, TheMaximizedSizeIsTheWorkAreaLessAnAutoHiddenTaskbarsEdge) {
    MakeForm();
    const TRect Work = WindowMonitorRect(Bar->Handle(), true), Monitor = WindowMonitorRect(Bar->Handle(), false);
    const TPoint WorkSize{RectWidth(Work), RectHeight(Work)};
    // The first two rows each lack one condition, a taskbar or its auto-hide, and keep the full
    // work area. The others lose 2 pixels, in height for a top or bottom edge and in width for a
    // left or right one. The row with two bits set shows that auto-hide is tested as a bit and not
    // as the whole state.
    const struct {
        TFakeTaskbar Taskbar;
        TPoint Size;
    } Cases[] = {
        {{false, ABS_AUTOHIDE, ABE_BOTTOM}, WorkSize},
        {{true, 0, ABE_BOTTOM}, WorkSize},
        {{true, ABS_AUTOHIDE, ABE_BOTTOM}, {WorkSize.x, WorkSize.y - 2}},
        {{true, ABS_AUTOHIDE | ABS_ALWAYSONTOP, ABE_TOP}, {WorkSize.x, WorkSize.y - 2}},
        {{true, ABS_AUTOHIDE, ABE_LEFT}, {WorkSize.x - 2, WorkSize.y}},
        {{true, ABS_AUTOHIDE, ABE_RIGHT}, {WorkSize.x - 2, WorkSize.y}},
    };
    for (const auto& Case : Cases) {
        FakeTaskbar = Case.Taskbar;
        const MINMAXINFO Info = AskMinMaxInfo();
        // The position is counted from the monitor's own corner, not from the screen's origin: a
        // work area that starts 40 below the monitor's top gives 0, 40.
        EXPECT_EQ(Info.ptMaxPosition.x, Work.left - Monitor.left);
        EXPECT_EQ(Info.ptMaxPosition.y, Work.top - Monitor.top);
        EXPECT_EQ(Info.ptMaxSize.x, Case.Size.x) << Case.Taskbar.Edge;
        EXPECT_EQ(Info.ptMaxSize.y, Case.Size.y) << Case.Taskbar.Edge;
        // A form that is not maximized has no maximum.
        EXPECT_EQ(Form->Constraints().MaxWidth, 0);
        EXPECT_EQ(Form->Constraints().MaxHeight, 0);
    }
}

TEST_F(TitleBarTest, AMaximizedFormCoversTheWorkAreaAndHasNoFrame) {
    MakeForm(bsSizeable, true);
    // Set before the form is maximized, because the system asks for the size during that change.
    FakeTaskbar = {true, ABS_AUTOHIDE, ABE_BOTTOM};
    Form->SetWindowState(TWindowState::wsMaximized);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) != FALSE; }));
    const TRect Work = WindowMonitorRect(Form->Handle(), true);
    TRect Window;
    GetWindowRect(Form->Handle(), &Window);
    EXPECT_EQ(RectHeight(Window), RectHeight(Work) - 2);
    EXPECT_EQ(RectWidth(Window), RectWidth(Work));
    // Asked while maximized, the bar holds the form to that size.
    const MINMAXINFO Maximized = AskMinMaxInfo();
    // Being maximized adds a limit on tracking and constraints on the form, which the test before
    // this one finds at 0 for a normal form.
    EXPECT_EQ(Maximized.ptMaxTrackSize.y, RectHeight(Work) - 2);
    EXPECT_EQ(Form->Constraints().MaxHeight, RectHeight(Work) - 2);
    EXPECT_EQ(Form->Constraints().MaxWidth, RectWidth(Work));
    // No frame: the client area is the whole bar, and nothing sizes.
    EXPECT_TRUE(SameRect(Bar->GetClientAreaRect(), Bar->ClientRect()));
    TCursor Cursor;
    int32_t Command;
    Bar->GetSizingHit({2, 2}, Cursor, Command);
    EXPECT_EQ(Command, 0);
    EXPECT_TRUE(Bar->Options()->MaximizeButton()->ImageIndex() == 3) << "the restore glyph";

    // Restored, the form has no maximum.
    Form->SetWindowState(TWindowState::wsNormal);
    ASSERT_TRUE(PumpUntil([&] { return !IsZoomed(Form->Handle()); }));
    // The question comes before the check, as the constraints are brought up to date when the bar
    // answers it.
    AskMinMaxInfo();
    EXPECT_EQ(Form->Constraints().MaxHeight, 0);
    EXPECT_EQ(Form->Constraints().MaxWidth, 0);

    // Leaving it to the whole monitor: the request goes through untouched and
    // the maximum goes.
    Form->SetWindowState(TWindowState::wsMaximized);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) != FALSE; }));
    AskMinMaxInfo();
    // Without a maximum in place here, the 0 expected after the next call would prove nothing.
    ASSERT_NE(Form->Constraints().MaxHeight, 0);
    Bar->SetFullScreenMaximize(true);
    // The setter itself must drop the maximum; no new request has been sent in between.
    EXPECT_EQ(Form->Constraints().MaxHeight, 0);
    const MINMAXINFO Info = AskMinMaxInfo();
    EXPECT_EQ(Info.ptMaxSize.x, -1);
    EXPECT_EQ(Info.ptMaxPosition.y, -1);
}

TEST_F(TitleBarTest, PressesSizeByTheFrameAndMoveByTheEmptyCaption) {
    MakeForm(bsSizeable, true);
    // Clears the record first, so each result holds the commands of one press. SendMessageW
    // returns after the message is handled, so the record is complete when it is copied out.
    auto Press = [&](TWinControl* Control, UINT Msg, int X, int Y, WPARAM Keys) {
        Recorder->Commands.clear();
        SendMessageW(Control->Handle(), Msg, Keys, MAKELPARAM(X, Y));
        SendMessageW(Control->Handle(), Msg == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(X, Y));
        return Recorder->Commands;
    };
    const int W = Bar->Width(), H = Bar->Height();
    using TCommands = std::vector<WPARAM>;
    EXPECT_EQ(Press(Bar, WM_LBUTTONDOWN, W - 1, H - 1, MK_LBUTTON), TCommands{0xF008});
    EXPECT_EQ(Press(Bar, WM_LBUTTONDOWN, 1, H / 2, MK_LBUTTON), TCommands{0xF001});
    EXPECT_EQ(Press(Bar, WM_RBUTTONDOWN, W - 1, H - 1, MK_RBUTTON), TCommands{});
    // The toolbar's empty caption moves the form.
    TSkTitleToolbar* Toolbar = Bar->Toolbar();
    ASSERT_GT(Toolbar->Width(), 100);
    // Must lie inside the toolbar, which the width check helps to ensure, and clear of its items,
    // since a press on an item would not count as one on the empty caption.
    const TPoint Empty{60, 3};
    EXPECT_EQ(Press(Toolbar, WM_LBUTTONDOWN, Empty.x, Empty.y, MK_LBUTTON), TCommands{0xF012});

    Bar->SetFixedSize(true);
    EXPECT_EQ(Press(Bar, WM_LBUTTONDOWN, W - 1, H - 1, MK_LBUTTON), TCommands{});
    // Switched off again, so that the last check depends on the maximized state alone.
    Bar->SetFixedSize(false);
    Form->SetWindowState(TWindowState::wsMaximized);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) != FALSE; }));
    EXPECT_EQ(Press(Toolbar, WM_LBUTTONDOWN, Empty.x, Empty.y, MK_LBUTTON), TCommands{});
}

TEST_F(TitleBarTest, AltAloneEntersMenuModeOnlyWithAMenuBar) {
    MakeForm();
    auto AltAlone = [&] {
        Recorder->Commands.clear();
        // SC_KEYMENU with 0 as the last parameter is Alt pressed alone; with a letter the
        // parameter would carry that character. The pair holds the answer and how many commands
        // got through to the form.
        const LRESULT Result = SendMessageW(Form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return std::pair{Result, Recorder->Commands.size()};
    };
    // With a system menu and no menu bar, the bar keeps the key for itself: it answers 1 and the
    // recorder sees nothing.
    EXPECT_EQ(AltAlone(), (std::pair<LRESULT, size_t>{1, 0}));
    auto* MenuBar = new TSkToolbar(Form.get());
    MenuBar->SetParent(Form.get());
    MenuBar->SetMenuBar(true);
    EXPECT_EQ(AltAlone().second, 1u) << "passed on to the form";
    // Taken back so that the next result can come only from the missing system menu.
    MenuBar->SetMenuBar(false);
    Bar->Options()->SetSystemMenu(false);
    EXPECT_EQ(AltAlone().second, 1u) << "no system menu: passed on";
}

TEST_F(TitleBarTest, TheTaskbarButtonsMenuIsTheSystemMenu) {
    MakeForm(bsSizeable, true);
    // The message can arrive at the form's window or at the application's own, and both ways must
    // open the same menu.
    for (const bool ThroughApplication : {false, true}) {
        int Opened = 0;
        // Set again in each round, because the handler refers to that round's Opened, which is
        // gone when the round ends.
        Bar->Options()->SystemButton()->OnPopup = [&](TTBCustomItem*, bool) { ++Opened; };
        {
            // Has to be ready before the message goes out. SendMessageW returns only when the
            // handler is done, which would be too late to press Escape for the open menu. The
            // script waits for the popup first, so the key cannot come too early.
            TMenuScript Script({[&] { return Opened > 0; }, Key(VK_ESCAPE)});
            SendMessageW(ThroughApplication ? Application->Handle() : Form->Handle(), WM_TASKBARBUTTONMENU, 0, 0);
            EXPECT_TRUE(Script.Finished()) << ThroughApplication;
        }
        EXPECT_EQ(Opened, 1) << ThroughApplication;
        EXPECT_TRUE(Recorder->Commands.empty());
    }
}

TEST_F(TitleBarTest, TheFormHookOutlivesTheWindowsABorderChangeMakes) {
    MakeForm();
    const HWND First = Form->Handle();
    Bar->SetActive(false);
    Bar->SetActive(true);
    // The case depends on a new window: if the handle stayed the same, the next check would say
    // nothing about the hook.
    ASSERT_NE(Form->Handle(), First);
    // An answer other than -1 comes from the bar, so its hook is on the new window as well. After
    // the delete the field must stay at -1.
    EXPECT_EQ(AskMinMaxInfo().ptMaxPosition.x, 0);
    delete Bar;
    EXPECT_EQ(AskMinMaxInfo().ptMaxPosition.x, -1) << "the form's own procedure again";
}

TEST_F(TitleBarTest, TheCaptionAndButtonsMinimizeMaximizeAndClose) {
    MakeForm(bsSizeable, true);
    TSkTitleBarButtonOptions* Options = Bar->Options();
    EXPECT_EQ(Bar->Toolbar()->Items()->Items(0), Options->SystemButton());
    Bar->SetCaption(L"Report");
    EXPECT_EQ(Options->CaptionLabel(), L"Report");
    Options->MaximizeButton()->Click();
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) != FALSE; }));
    // The same button restores a maximized form, so the second click must undo the first.
    Options->MaximizeButton()->Click();
    EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(Form->Handle()); }));
    Options->MinimizeButton()->Click();
    // The recorder has been on since MakeForm, so this single entry also shows that the two
    // maximize clicks sent no system command. The form is not really minimized, as the recorder
    // keeps the command.
    EXPECT_EQ(Recorder->Commands, std::vector<WPARAM>{SC_MINIMIZE});
    Bar->SetFixedSize(true);
    // The handler is called directly, without opening the menu; after it has run, a form of fixed
    // size must not offer the size entry.
    Options->SystemButton()->OnClick(Options->SystemButton());
    EXPECT_FALSE(Options->SystemButton()->ShowSize());
    bool Closed = false;
    Form->OnClose = [&](TObject*, TCloseAction& Action) {
        Closed = true;
        // Refuses the close after noting it, so the form stays whole for TearDown to free.
        Action = caNone;
    };
    Options->CloseButton()->Click();
    EXPECT_TRUE(Closed);
}

}  // namespace
