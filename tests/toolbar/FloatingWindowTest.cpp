// Floating windows: the hit codes of their form's frame, the keys and the
// closing they pass on to the form they belong to, and when their forms
// show, who owns them and whether they stay on top.
#include <gtest/gtest.h>

#include <ostream>
#include <atomic>
#include <functional>
#include <thread>

#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"

namespace {

// A shown form with a dock and a window floating from it.
struct TFloatingForm : TDockForm {
    TFloatingForm() {
        Form->Show();
        Bar = AddBar({60, 30});
        Bar->SetFloating(true);
    }
    HWND FloatForm() const { return Bar->FloatParent()->Handle(); }
    bool FloatShown() const { return IsWindowVisible(FloatForm()) != 0; }
    TTestBar* Bar;
};

// ---- Hit codes ------------------------------------------------------------------------

struct TFrameGeometry {
    int W, H;
    TPoint B;
    int Caption;
};

struct TFloatingHitCase {
    const char* Name;
    std::function<TPoint(const TFrameGeometry&)> At;
    LRESULT Expected;
    bool Resizable = true;
    bool EightCorner = false;
    bool ShowCaption = true;
    bool CloseButton = true;
};

void PrintTo(const TFloatingHitCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TFloatingHitCase FloatingHitCases[] = {
    {"Caption",
     [](const TFrameGeometry& G) {
         return TPoint{G.B.x + 2, G.B.y + 2};
     },
     HTFloatingCaption},
    {"CloseButton",
     [](const TFrameGeometry& G) {
         return TPoint{G.W - G.B.x - 3, G.B.y + 3};
     },
     HTDockCloseButton},
    {"WithoutCloseButtonTheCaption",
     [](const TFrameGeometry& G) {
         return TPoint{G.W - G.B.x - 3, G.B.y + 3};
     },
     HTFloatingCaption, true, false, true, false},
    {"WithoutCaptionTheClient",
     [](const TFrameGeometry& G) {
         return TPoint{G.B.x + 2, G.B.y + 2};
     },
     HTCLIENT, true, false, false},
    {"Client",
     [](const TFrameGeometry& G) {
         return TPoint{G.W / 2, G.H - G.B.y - 4};
     },
     HTCLIENT},
    {"LeftBand",
     [](const TFrameGeometry& G) {
         return TPoint{0, G.H / 2};
     },
     HTLEFT},
    {"RightBand",
     [](const TFrameGeometry& G) {
         return TPoint{G.W - 1, G.H / 2};
     },
     HTRIGHT},
    {"TopBand",
     [](const TFrameGeometry& G) {
         return TPoint{G.W / 2, 0};
     },
     HTTOP},
    {"BottomBandInner",
     [](const TFrameGeometry& G) {
         return TPoint{G.W / 2, G.H - G.B.y};
     },
     HTBOTTOM},
    {"FourSidesCornerIsTheTop",
     [](const TFrameGeometry&) {
         return TPoint{0, 0};
     },
     HTTOP},
    {"FourSidesBottomCornerIsTheBottom",
     [](const TFrameGeometry& G) {
         return TPoint{0, G.H - 1};
     },
     HTBOTTOM},
    {"EightCornersTopLeft",
     [](const TFrameGeometry&) {
         return TPoint{0, 0};
     },
     HTTOPLEFT, true, true},
    {"EightCornersTopLeftDownTheSide",
     [](const TFrameGeometry& G) {
         return TPoint{0, G.B.x + G.Caption - 2};
     },
     HTTOPLEFT, true, true},
    {"EightCornersLeftBelowTheCorner",
     [](const TFrameGeometry& G) {
         return TPoint{0, G.B.x + G.Caption - 1};
     },
     HTLEFT, true, true},
    {"EightCornersBottomLeft",
     [](const TFrameGeometry& G) {
         return TPoint{0, G.H - 1};
     },
     HTBOTTOMLEFT, true, true},
    {"EightCornersTopRight",
     [](const TFrameGeometry& G) {
         return TPoint{G.W - 1, 0};
     },
     HTTOPRIGHT, true, true},
    {"EightCornersBottomRight",
     [](const TFrameGeometry& G) {
         return TPoint{G.W - 1, G.H - 1};
     },
     HTBOTTOMRIGHT, true, true},
    {"EightCornersBottomAlongTheEdge",
     [](const TFrameGeometry& G) {
         return TPoint{G.W / 2, G.H - 1};
     },
     HTBOTTOM, true, true},
    {"NotResizableBorderIsNowhere",
     [](const TFrameGeometry& G) {
         return TPoint{0, G.H / 2};
     },
     HTNOWHERE, false},
};

class FloatingHitTest : public testing::TestWithParam<TFloatingHitCase> {};

TEST_P(FloatingHitTest, AnswersItsCodes) {
    const TFloatingHitCase& Case = GetParam();
    TDockForm F;
    TTestBar* Bar = F.AddBar({60, 40});
    Bar->SetShowCaption(Case.ShowCaption);
    Bar->SetCloseButton(Case.CloseButton);
    Bar->SetDockableWindowStyles(Case.EightCorner ? TTBDockableWindowStyles{tbdsResizeEightCorner}
                                                  : TTBDockableWindowStyles{});
    Bar->SetFloating(true);
    Bar->SetResizable(Case.Resizable);
    HWND Form = Bar->FloatParent()->Handle();
    RECT R;
    GetWindowRect(Form, &R);
    const TFrameGeometry Geometry{R.right - R.left,
                                  R.bottom - R.top,
                                  {GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)},
                                  GetSystemMetrics(SM_CYSMCAPTION)};
    const TPoint P = Case.At(Geometry);
    EXPECT_EQ(SendMessageW(Form, WM_NCHITTEST, 0, MAKELPARAM(R.left + P.x, R.top + P.y)), Case.Expected)
        << P.x << "," << P.y << " of " << Geometry.W << "x" << Geometry.H;
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatingHitTest, testing::ValuesIn(FloatingHitCases),
                         [](const testing::TestParamInfo<TFloatingHitCase>& Info) { return Info.param.Name; });

TEST(FloatingWindow, FormFitsAroundTheWindowAndCaption) {
    TDockForm F;
    TTestBar* Bar = F.AddBar({60, 40});
    Bar->SetFloating(true);
    const TPoint B{GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)};
    TTBFloatingWindowParent* Form = Bar->FloatParent();
    EXPECT_EQ(Form->Width(), Bar->Width() + 2 * B.x);
    EXPECT_EQ(Form->Height(), Bar->Height() + 2 * B.y + GetSystemMetrics(SM_CYSMCAPTION));
    EXPECT_EQ(Bar->Width(), 60) << "no docked frame while floating";
    EXPECT_EQ(Form->ParentForm(), F.Form.get());
    EXPECT_TRUE(GetWindowLongW(Form->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

    Bar->SetCaption(L"Tools");
    EXPECT_EQ(Form->Caption(), L"Tools");
}

// ---- Keys and closing ---------------------------------------------------------------

TEST(FloatingWindow, AltF4ClosesTheFormItBelongsTo) {
    TFloatingForm F;
    int Asked = 0;
    F.Form->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++Asked;
        CanClose = false;
    };
    SendMessageW(F.FloatForm(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(IsWindow(F.FloatForm()));
    EXPECT_TRUE(F.Bar->Floating());
}

TEST(FloatingWindow, EscapeReturnsTheFocusToItsForm) {
    TFloatingForm F;
    SetForegroundWindow(F.Form->Handle());
    F.Bar->SetFocus();
    ASSERT_EQ(GetFocus(), F.Bar->Handle());
    SendMessageW(F.Bar->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(GetFocus(), F.Form->Handle());
}

TEST(FloatingWindow, DockHandsDialogKeysToItsFloatingWindows) {
    TFloatingForm F;
    F.Bar->DialogKeyAnswer = 1;
    EXPECT_EQ(F.Dock->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
    EXPECT_EQ(F.Bar->DialogKeys, 1);

    SendMessageW(F.Form->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(F.Bar->DialogKeys, 2) << "a dialog key of the form reaches its docks";

    F.Bar->Hide();
    EXPECT_EQ(F.Dock->Perform(CM_DIALOGKEY, VK_RETURN, 0), 0);
    EXPECT_EQ(F.Bar->DialogKeys, 2) << "a hidden window cannot take the key";
}

TEST(FloatingWindow, CloseButtonHidesTheWindowAfterAsking) {
    TFloatingForm F;
    std::vector<std::string> Events;
    F.Bar->OnCloseQuery = [&](TObject*, bool&) { Events.push_back("query"); };
    F.Bar->OnClose = [&](TObject*) { Events.push_back("close"); };
    const TRect Close = F.Bar->FloatParent()->CloseButtonRect();
    RECT R;
    GetWindowRect(F.FloatForm(), &R);
    const TPoint At{R.left + (Close.left + Close.right) / 2, R.top + (Close.top + Close.bottom) / 2};
    SetCursorPos(At.x, At.y);
    TPoint Cursor;
    GetCursorPos(&Cursor);
    if (Cursor.x != At.x || Cursor.y != At.y) GTEST_SKIP() << "SetCursorPos did not move the cursor";
    PostMessageW(F.FloatForm(), WM_LBUTTONUP, 0, 0);
    SendMessageW(F.FloatForm(), WM_NCLBUTTONDOWN, HTDockCloseButton, MAKELPARAM(At.x, At.y));
    EXPECT_EQ(Events, (std::vector<std::string>{"query", "close"}));
    EXPECT_FALSE(F.Bar->Visible());
    EXPECT_TRUE(PumpUntil([&] { return !F.FloatShown(); }, 1000));
    EXPECT_FALSE(F.Bar->FloatParent()->CloseButtonDown());
}

// ---- Visibility, owner and stacking ----------------------------------------------------

TEST(FloatingVisibility, MinimisingTheFormHidesItsFloatingForms) {
    TFloatingForm F;
    F.Bar->SetHideWhenInactive(false);
    ASSERT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(F.FloatForm(), GWLP_HWNDPARENT)), F.Form->Handle());

    ShowWindow(F.Form->Handle(), SW_MINIMIZE);
    EXPECT_TRUE(PumpUntil([&] { return !F.FloatShown(); })) << "hidden with its minimised form";
    EXPECT_TRUE(F.Bar->Visible());
    ShowWindow(F.Form->Handle(), SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] { return F.FloatShown(); })) << "shown again with its restored form";
}

TEST(FloatingVisibility, HiddenFormsHideTheirFloatingWindowsToo) {
    TFloatingForm F;
    F.Bar->SetHideWhenInactive(false);
    ASSERT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
    F.Form->Hide();
    EXPECT_TRUE(PumpUntil([&] { return !F.FloatShown(); }));
    F.Form->Show();
    EXPECT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
}

std::atomic<int> ActivateAppSeen = 0;
void CountActivateApp(THookProcCode, HWND, WPARAM, LPARAM) { ++ActivateAppSeen; }

TEST(FloatingVisibility, HideWhenInactiveHidesWhileAnotherThreadIsActive) {
    TFloatingForm F;
    SetForegroundWindow(F.Form->Handle());
    ASSERT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
    TObject HookUser;
    RegisterHookCallback(&HookUser, CountActivateApp, {hpSendActivateApp});
    TFinally Unhook([&] { UnregisterHookCallback(&HookUser, CountActivateApp); });
    ActivateAppSeen = 0;

    std::atomic<bool> Stop = false;
    std::atomic<HWND> Other = nullptr;
    std::thread Thread([&] {
        HWND Wnd = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 400, 400, 50, 50, nullptr, nullptr,
                                   nullptr, nullptr);
        SetForegroundWindow(Wnd);
        Other = Wnd;
        MSG Msg;
        while (!Stop) {
            while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        DestroyWindow(Wnd);
    });
    TFinally Join([&] {
        Stop = true;
        Thread.join();
    });
    const bool Hidden = PumpUntil([&] { return !F.FloatShown(); });
    if (!Hidden && ActivateAppSeen == 0) GTEST_SKIP() << "Wine sent no WM_ACTIVATEAPP to this thread";
    EXPECT_TRUE(Hidden);

    SetForegroundWindow(F.Form->Handle());
    EXPECT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
}

TEST(FloatingVisibility, OnTopOfAllFormsBelongsToTheApplicationAndIsTopmost) {
    TFloatingForm F;
    F.Bar->SetHideWhenInactive(false);
    F.Bar->SetFloatingMode(fmOnTopOfAllForms);
    auto OwnerOfForm = [&] { return reinterpret_cast<HWND>(GetWindowLongPtrW(F.FloatForm(), GWLP_HWNDPARENT)); };
    EXPECT_EQ(OwnerOfForm(), Application->Handle());
    EXPECT_TRUE(IsTopmostWindow(F.FloatForm()));
    EXPECT_TRUE(F.FloatShown());

    F.Bar->SetFloatingMode(fmOnTopOfParentForm);
    EXPECT_EQ(OwnerOfForm(), F.Form->Handle());
    if (IsTopmostWindow(F.FloatForm())) {
        SetWindowPos(F.FloatForm(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        if (IsTopmostWindow(F.FloatForm()))
            GTEST_SKIP() << "Wine's SetWindowPos(HWND_NOTOPMOST) left the window topmost";
        ADD_FAILURE() << "the floating form stayed topmost";
    }
}

TEST(FloatingVisibility, DestroyedOwnerLeavesTheFormToTheApplication) {
    TFloatingForm F;
    auto Other = std::make_unique<TForm>(nullptr);
    SetWindowOwner(F.FloatForm(), Other->Handle());
    const HWND Form = F.FloatForm();
    Other.reset();
    ASSERT_TRUE(IsWindow(Form));
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(Form, GWLP_HWNDPARENT)), Application->Handle());
}

TEST(FloatingVisibility, NextActiveWindowSkipsHiddenAndTheApplicationsWindow) {
    TFloatingForm F;
    TForm Hidden(nullptr);
    Hidden.HandleNeeded();
    const HWND Next = FindNextActiveWindow(F.FloatForm());
    EXPECT_NE(Next, F.FloatForm());
    EXPECT_NE(Next, Hidden.Handle());
    EXPECT_NE(Next, Application->Handle());
    EXPECT_TRUE(IsWindowVisible(Next));
}

}  // namespace
