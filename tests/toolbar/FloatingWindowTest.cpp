// Floating windows: the hit codes of their form's frame, the keys and the
// closing they pass on to the form they belong to, and when their forms
// show, who owns them and whether they stay on top.
#include <gtest/gtest.h>

#include <ostream>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"

namespace {

// A shown form with a dock and a window floating from it.
struct TFloatingForm : TDockForm {
    // Runs after TDockForm has built the form and dock. The bar is floated last, so by the end of
    // the constructor FloatParent() has a window for FloatForm() to return.
    TFloatingForm() {
        Form->Show();
        Bar = AddBar({60, 30});
        Bar->SetFloating(true);
    }
    // Asks the bar each time instead of keeping a handle, so a test that changes the floating mode
    // or the owner still looks at the current window.
    HWND FloatForm() const { return Bar->FloatParent()->Handle(); }
    bool FloatShown() const { return IsWindowVisible(FloatForm()) != 0; }
    TTestBar* Bar;
};

// ---- Hit codes ------------------------------------------------------------------------

struct TFrameGeometry {
    // Size in pixels of the whole window, frame included, taken from GetWindowRect.
    int W, H;
    // Thickness of the fixed frame: x for the left and right borders, y for the top and bottom
    // ones.
    TPoint B;
    int Caption;
};

// One row of the hit test table. At turns the measured frame into a point relative to the window's
// top left corner, because border and caption sizes differ between systems and cannot be written
// as constants. The flags default to a resizable window with four sides, a caption and a close
// button; a row lists them only as far as the last one it changes.
struct TFloatingHitCase {
    const char* Name;
    std::function<TPoint(const TFrameGeometry&)> At;
    LRESULT Expected;
    bool Resizable = true;
    bool EightCorner = false;
    bool ShowCaption = true;
    bool CloseButton = true;
};

// googletest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct.
void PrintTo(const TFloatingHitCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TFloatingHitCase FloatingHitCases[] = {
    {"Caption",
     [](const TFrameGeometry& G) {
         // Two pixels inside the border on both axes: with 3-pixel borders this is (5, 5), in the
         // caption's left end.
         return TPoint{G.B.x + 2, G.B.y + 2};
     },
     HTFloatingCaption},
    {"CloseButton",
     [](const TFrameGeometry& G) {
         // The third pixel in from the right border. With a width of 66 and a border of 3 the
         // inner columns are 3 to 62, and this is column 60.
         return TPoint{G.W - G.B.x - 3, G.B.y + 3};
     },
     HTDockCloseButton},
    {"WithoutCloseButtonTheCaption",
     [](const TFrameGeometry& G) {
         // The same point as in CloseButton. Only the flag differs, so the row shows that the
         // button's place goes back to the caption when there is no button.
         return TPoint{G.W - G.B.x - 3, G.B.y + 3};
     },
     HTFloatingCaption, true, false, true, false},
    {"WithoutCaptionTheClient",
     [](const TFrameGeometry& G) {
         // The point of the Caption row again, now without a caption, where the client area begins
         // directly inside the border.
         return TPoint{G.B.x + 2, G.B.y + 2};
     },
     HTCLIENT, true, false, false},
    {"Client",
     [](const TFrameGeometry& G) {
         // The fourth row up from the bottom border, still inside the client area.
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
         // The first row below the client area, so the innermost row of the bottom band. It shows
         // that the band covers the full border and not just the outermost pixel.
         return TPoint{G.W / 2, G.H - G.B.y};
     },
     HTBOTTOM},
    {"FourSidesCornerIsTheTop",
     [](const TFrameGeometry&) {
         // The corner lies in both the left and the top band. Without the eight-corner style the
         // top takes precedence over the side.
         return TPoint{0, 0};
     },
     HTTOP},
    {"FourSidesBottomCornerIsTheBottom",
     [](const TFrameGeometry& G) {
         // The same precedence at the lower end: the bottom wins over the left.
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
         // The last row down the left side that still counts as the corner. With a border of 3 and
         // a caption of 17 it is row 18, and the next case takes row 19, where the plain left side
         // begins. The two rows together pin the corner's extent to the pixel.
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
         // Halfway between the two bottom corners, so the eight-corner style must still answer
         // with the plain edge here.
         return TPoint{G.W / 2, G.H - 1};
     },
     HTBOTTOM, true, true},
    {"NotResizableBorderIsNowhere",
     [](const TFrameGeometry& G) {
         // The point of LeftBand on a window that cannot be resized: the border is still there but
         // offers no sizing code.
         return TPoint{0, G.H / 2};
     },
     HTNOWHERE, false},
};

class FloatingHitTest : public testing::TestWithParam<TFloatingHitCase> {};

// Builds a fresh floating window for each row and asks it directly with WM_NCHITTEST, so neither
// the real cursor nor a shown form is involved.
TEST_P(FloatingHitTest, AnswersItsCodes) {
    const TFloatingHitCase& Case = GetParam();
    TDockForm F;
    TTestBar* Bar = F.AddBar({60, 40});
    Bar->SetShowCaption(Case.ShowCaption);
    Bar->SetCloseButton(Case.CloseButton);
    // An empty style set stands for resizing by the four sides only.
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
    // The case's point is relative to the window, but WM_NCHITTEST carries screen coordinates. For
    // a window at (100, 80) the point (5, 5) is therefore sent as (105, 85).
    const TPoint P = Case.At(Geometry);
    EXPECT_EQ(SendMessageW(Form, WM_NCHITTEST, 0, MAKELPARAM(R.left + P.x, R.top + P.y)), Case.Expected)
        << P.x << "," << P.y << " of " << Geometry.W << "x" << Geometry.H;
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, FloatingHitTest, testing::ValuesIn(FloatingHitCases),
                         [](const testing::TestParamInfo<TFloatingHitCase>& Info) { return Info.param.Name; });

// The floating form adds a border on each side and one small caption above the bar. With 3-pixel
// borders and a caption of 17, a bar of 60 x 40 needs a form of 66 x 63.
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
    // The tool window style keeps the floating form off the taskbar.
    EXPECT_TRUE(GetWindowLongW(Form->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

    // The caption is set while the bar already floats, so this checks that the change is passed on
    // and not merely read when the form is made.
    Bar->SetCaption(L"Tools");
    EXPECT_EQ(Form->Caption(), L"Tools");
}

// ---- Frame painting -----------------------------------------------------------------------

// The floating form's whole window as WM_PRINT gives it.
std::unique_ptr<TBitmap> PrintedFrame(HWND Form) {
    RECT R;
    GetWindowRect(Form, &R);
    // Sized to the whole window, since non-client coordinates start at the window's corner. A
    // pixel of the bitmap is therefore at the same offset in the window.
    auto Bitmap = std::make_unique<TBitmap>(R.right - R.left, R.bottom - R.top);
    // PRF_NONCLIENT asks for the frame alone, so only border and caption pixels of the result mean
    // anything.
    SendMessageW(Form, WM_PRINT, reinterpret_cast<WPARAM>(Bitmap->Canvas()->Handle()), PRF_NONCLIENT);
    return Bitmap;
}

// The border ring in the border colour inside a raised edge, the caption in
// the caption colours and the close button on the caption colour of its end,
// in the active colours while the form's chain is active and in the inactive
// ones once another form is.
TEST(FloatingWindow, TheFramePaintsActiveAndInactiveCaptions) {
    TFloatingForm F;
    // Turned off so that the window's visibility does not depend on which application happens to
    // be active during the run.
    F.Bar->SetHideWhenInactive(false);
    F.Bar->SetCaption(L"Tools");
    TTBFloatingWindowParent* Form = F.Bar->FloatParent();
    // With gradient captions the right end of the caption has a colour of its own; without them
    // both ends share the plain caption colour.
    const bool Gradient = SystemParamValue(SPI_GETGRADIENTCAPTIONS, 0) != 0;
    const int32_t Border = Form->CaptionRect(true).left;  // the caption lies inside the border
    // Prints the frame afresh on each call, then walks the middle row inwards from the edges
    // before it samples the caption.
    auto Check = [&](bool Active) {
        const auto Bitmap = PrintedFrame(F.FloatForm());
        // Half the height is clear of the corners, so the columns at either end of this row belong
        // to the side borders alone.
        const int Y = Bitmap->Height() / 2;
        EXPECT_EQ(PixelColor(*Bitmap, 0, Y), SysColor(COLOR_3DLIGHT)) << "the raised edge";
        EXPECT_EQ(PixelColor(*Bitmap, 1, Y), SysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(PixelColor(*Bitmap, Bitmap->Width() - 1, Y), SysColor(COLOR_3DDKSHADOW));
        // Columns 0 and 1 are the raised edge and column Border - 1 is the inner line, which
        // leaves 2 to Border - 2 for the ring. With a border of 4 that is column 2 alone; with a
        // border of 3 the loop has nothing to check.
        for (int X = 2; X < Border - 1; ++X)
            EXPECT_EQ(PixelColor(*Bitmap, X, Y), SysColor(Active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER))
                << "the border ring";
        EXPECT_EQ(PixelColor(*Bitmap, Border - 1, Y), SysColor(COLOR_BTNFACE)) << "inside the ring";
        const TRect Close = Form->CloseButtonRect();
        const int End = Gradient ? (Active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION)
                                 : (Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        // The top right pixel of the button's rectangle lies outside the glyph, so it shows the
        // caption's background at its far end.
        EXPECT_EQ(PixelColor(*Bitmap, Close.right - 1, Close.top), SysColor(End)) << "beside the close glyph";
        // Close.bottom is exclusive, so this is the first row under the button.
        EXPECT_EQ(PixelColor(*Bitmap, Close.left + 2, Close.bottom), SysColor(COLOR_BTNFACE)) << "below the caption";
        const TRect Caption = Form->CaptionRect(false);
        const int Start = Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
        EXPECT_EQ(PixelColor(*Bitmap, Caption.left, Caption.bottom - 1), SysColor(Start)) << "the caption's start";
    };
    SetForegroundWindow(F.Form->Handle());
    // The caption state follows from window messages, so the queue is pumped until it has changed.
    // ASSERT stops the test here, as painting in the wrong state would only produce misleading
    // colour failures.
    ASSERT_TRUE(PumpUntil([&] { return !F.Bar->InactiveCaption(); }));
    Check(true);
    TForm Other(nullptr);
    Other.SetBounds(400, 300, 100, 100);
    Other.Show();
    SetForegroundWindow(Other.Handle());
    ASSERT_TRUE(PumpUntil([&] { return F.Bar->InactiveCaption(); })) << "another form of the program is active";
    Check(false);
}

// ---- Activation and stacking --------------------------------------------------------------

// The messages a thread's windows were sent, as a WH_CALLWNDPROC hook sees them.
struct TSentRecord {
    HWND Window;
    UINT Msg;
    WPARAM WParam;
};
// A hook procedure gets no argument of the caller's choosing, so the vector it fills has to be
// reachable globally. While this is null nothing is recorded.
std::vector<TSentRecord>* SentRecords = nullptr;

// Runs before the window procedure handles the message. LParam is read as a CWPSTRUCT only for
// HC_ACTION, and the call is passed on in either case so that other hooks of the thread still
// work.
LRESULT CALLBACK RecordSent(int Code, WPARAM WParam, LPARAM LParam) {
    const auto* Sent = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Code == HC_ACTION && SentRecords) SentRecords->push_back({Sent->hwnd, Sent->message, Sent->wParam});
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// The floating form's activation is the form's: its caption follows the
// floating form's state, and an activated floating form hands the
// activation to it, unless the form is what just lost it.
TEST(FloatingWindow, ActivationGoesToTheFormItBelongsTo) {
    TFloatingForm F;
    F.Bar->SetHideWhenInactive(false);
    std::vector<TSentRecord> Sent;
    SentRecords = &Sent;
    // Limited to this thread. The module is null because the procedure lies in the process that
    // installs it.
    const HHOOK Hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
    // Also runs when an ASSERT leaves the test early. The hook goes first and the pointer after
    // it, while Sent, declared earlier, still exists; otherwise a later message would be written
    // into a dead vector.
    TFinally Unhook([&] {
        UnhookWindowsHookEx(Hook);
        SentRecords = nullptr;
    });
    // Returns the caption states the form was sent, in order, and empties the record, so each call
    // covers only what happened since the one before.
    auto NCActivations = [&] {
        std::vector<WPARAM> States;
        for (const TSentRecord& R : Sent)
            if (R.Window == F.Form->Handle() && R.Msg == WM_NCACTIVATE) States.push_back(R.WParam);
        Sent.clear();
        return States;
    };
    TForm Other(nullptr);
    Other.SetBounds(400, 300, 100, 100);
    Other.Show();
    SetForegroundWindow(Other.Handle());
    ASSERT_EQ(GetActiveWindow(), Other.Handle());
    // Drops what the real activation of Other caused, leaving just the answer to the message
    // below.
    Sent.clear();
    // Sent by hand, so Windows itself changes no activation; what follows comes from the floating
    // form's handler. The form is expected to get exactly one WM_NCACTIVATE with 0.
    SendMessageW(F.FloatForm(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(NCActivations(), std::vector<WPARAM>{0});
    EXPECT_EQ(GetActiveWindow(), Other.Handle()) << "losing the activation moves none";
    // For an activation LParam names the window that is losing it. Here that is the form itself,
    // and giving the activation straight back would undo the user's switch away from it.
    SendMessageW(F.FloatForm(), WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(F.Form->Handle()));
    EXPECT_EQ(GetActiveWindow(), Other.Handle()) << "the form has just lost it";
    const std::vector<WPARAM> States = NCActivations();
    ASSERT_FALSE(States.empty());
    // Only the first state is fixed: the caption must be turned active at once, whatever follows.
    EXPECT_EQ(States.front(), 1u);
    // A real activation this time, with Other as the window that loses it, so the handler does
    // pass it on.
    SetActiveWindow(F.FloatForm());
    EXPECT_EQ(GetActiveWindow(), F.Form->Handle()) << "handed to the form";
}

// A click on the floating form never activates it: the form comes to the top
// of the z-order, and the form it belongs to is activated when ActivateParent
// asks for it.
TEST(FloatingWindow, AClickRaisesTheFloatingFormAndActivatesOnlyItsForm) {
    // Both settings must raise the window; they differ only in which form is active afterwards.
    for (const bool ActivateParent : {true, false}) {
        SCOPED_TRACE(ActivateParent);
        TFloatingForm F;
        F.Bar->SetHideWhenInactive(false);
        F.Bar->SetActivateParent(ActivateParent);
        TForm Other(nullptr);
        Other.SetBounds(0, 0, 400, 300);
        Other.Show();
        SetForegroundWindow(Other.Handle());
        // Puts Other on top explicitly, since the test needs this z-order and not merely the
        // activation.
        SetWindowPos(Other.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Walks from Lower towards the top of the z-order and reports whether it meets Upper on
        // the way. Running out of windows means Upper is not above.
        auto Above = [](HWND Upper, HWND Lower) {
            for (HWND W = GetWindow(Lower, GW_HWNDPREV); W; W = GetWindow(W, GW_HWNDPREV))
                if (W == Upper) return true;
            return false;
        };
        // Without this precondition the later check for "raised" could pass although the click did
        // nothing.
        ASSERT_TRUE(Above(Other.Handle(), F.FloatForm()));
        // Asks the question Windows puts before a click: LParam holds the hit code in its low word
        // and the mouse message in its high word.
        const LRESULT Answer = SendMessageW(F.FloatForm(), WM_MOUSEACTIVATE,
                                            reinterpret_cast<WPARAM>(F.FloatForm()), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
        // MA_NOACTIVATE refuses the activation but lets the mouse message through, so the click
        // still reaches the bar.
        EXPECT_EQ(Answer, MA_NOACTIVATE);
        EXPECT_TRUE(Above(F.FloatForm(), Other.Handle())) << "raised";
        EXPECT_NE(GetActiveWindow(), F.FloatForm());
        EXPECT_EQ(GetActiveWindow(), ActivateParent ? F.Form->Handle() : Other.Handle());
    }
}

// ---- Keys and closing ---------------------------------------------------------------

TEST(FloatingWindow, AltF4ClosesTheFormItBelongsTo) {
    // Windows turns Alt+F4 into WM_CLOSE for the active window, so sending that message is enough.
    // The query refuses, which lets the test count the request and still find both windows in
    // place.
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
    // The focus must really be on the bar first, or the final check would hold without Escape
    // doing anything.
    ASSERT_EQ(GetFocus(), F.Bar->Handle());
    SendMessageW(F.Bar->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(GetFocus(), F.Form->Handle());
}

// Tries two routes to the floating bar: CM_DIALOGKEY given straight to the dock, and a key pressed
// in the form, which has to travel through the dock. The bar counts the keys it sees, and its
// answer of 1 must come back as the dock's result.
TEST(FloatingWindow, DockHandsDialogKeysToItsFloatingWindows) {
    TFloatingForm F;
    F.Bar->DialogKeyAnswer = 1;
    EXPECT_EQ(F.Dock->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
    EXPECT_EQ(F.Bar->DialogKeys, 1);

    SendMessageW(F.Form->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(F.Bar->DialogKeys, 2) << "a dialog key of the form reaches its docks";

    F.Bar->Hide();
    // The dock passes over the hidden bar and answers 0, so the key remains free for others.
    EXPECT_EQ(F.Dock->Perform(CM_DIALOGKEY, VK_RETURN, 0), 0);
    EXPECT_EQ(F.Bar->DialogKeys, 2) << "a hidden window cannot take the key";
}

TEST(FloatingWindow, CloseButtonHidesTheWindowAfterAsking) {
    TFloatingForm F;
    std::vector<std::string> Events;
    // The flag is left as it came, so the closing goes ahead and OnClose follows.
    F.Bar->OnCloseQuery = [&](TObject*, bool&) { Events.push_back("query"); };
    F.Bar->OnClose = [&](TObject*) { Events.push_back("close"); };
    const TRect Close = F.Bar->FloatParent()->CloseButtonRect();
    RECT R;
    GetWindowRect(F.FloatForm(), &R);
    // The button's rectangle is relative to the window, so its centre is moved by the window's
    // corner to give a screen position.
    const TPoint At{R.left + (Close.left + Close.right) / 2, R.top + (Close.top + Close.bottom) / 2};
    SetCursorPos(At.x, At.y);
    TPoint Cursor;
    GetCursorPos(&Cursor);
    // Some environments refuse to move the cursor, and then the press would not happen over the
    // button.
    if (Cursor.x != At.x || Cursor.y != At.y) GTEST_SKIP() << "SetCursorPos did not move the cursor";
    // The release is queued before the press is sent. The events are expected as soon as the sent
    // press returns, so the release must already be waiting by then.
    PostMessageW(F.FloatForm(), WM_LBUTTONUP, 0, 0);
    SendMessageW(F.FloatForm(), WM_NCLBUTTONDOWN, HTDockCloseButton, MAKELPARAM(At.x, At.y));
    EXPECT_EQ(Events, (std::vector<std::string>{"query", "close"}));
    EXPECT_FALSE(F.Bar->Visible());
    // The bar's own Visible changes at once, while its form may need messages to be processed
    // before it disappears.
    EXPECT_TRUE(PumpUntil([&] { return !F.FloatShown(); }, 1000));
    EXPECT_FALSE(F.Bar->FloatParent()->CloseButtonDown());
}

// ---- Visibility, owner and stacking ----------------------------------------------------

TEST(FloatingVisibility, MinimisingTheFormHidesItsFloatingForms) {
    TFloatingForm F;
    F.Bar->SetHideWhenInactive(false);
    ASSERT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
    // For a top-level window GWLP_HWNDPARENT gives the owner, not a parent.
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(F.FloatForm(), GWLP_HWNDPARENT)), F.Form->Handle());

    ShowWindow(F.Form->Handle(), SW_MINIMIZE);
    EXPECT_TRUE(PumpUntil([&] { return !F.FloatShown(); })) << "hidden with its minimised form";
    // The bar keeps its own wish to be visible. Only its form is hidden, which is what allows it
    // to come back on restore.
    EXPECT_TRUE(F.Bar->Visible());
    ShowWindow(F.Form->Handle(), SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] { return F.FloatShown(); })) << "shown again with its restored form";
}

// The same rule for Hide and Show of the form instead of minimising. The bar itself is not touched
// in between.
TEST(FloatingVisibility, HiddenFormsHideTheirFloatingWindowsToo) {
    TFloatingForm F;
    F.Bar->SetHideWhenInactive(false);
    ASSERT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
    F.Form->Hide();
    EXPECT_TRUE(PumpUntil([&] { return !F.FloatShown(); }));
    F.Form->Show();
    EXPECT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
}

// Tells a message that never came from a window that ignored it; the test below skips only in the
// first case.
std::atomic<int> ActivateAppSeen = 0;
void CountActivateApp(THookProcCode, HWND, WPARAM, LPARAM) { ++ActivateAppSeen; }

// Uses a second thread's window to take the activation away. HideWhenInactive is not set here, so
// the test relies on the bar having it on from the start.
TEST(FloatingVisibility, HideWhenInactiveHidesWhileAnotherThreadIsActive) {
    TFloatingForm F;
    SetForegroundWindow(F.Form->Handle());
    ASSERT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
    // Serves only as the identity under which the callback is registered, and the same pair is
    // needed to take it off again.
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
        // The wait ends after 10 ms at the latest, so Stop is noticed soon even when no message
        // arrives.
        while (!Stop) {
            while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        // A window can be destroyed only by the thread that created it, so this has to happen here
        // and not in the test's own thread.
        DestroyWindow(Wnd);
    });
    // Covers the early return of GTEST_SKIP too: destroying a std::thread that was not joined ends
    // the program. Stop is set before the join, or the thread would never leave its loop.
    TFinally Join([&] {
        Stop = true;
        Thread.join();
    });
    const bool Hidden = PumpUntil([&] { return !F.FloatShown(); });
    // Skips only when the window stayed visible and no message was counted. If the message did
    // come, a visible window is a failure.
    if (!Hidden && ActivateAppSeen == 0) GTEST_SKIP() << "Wine sent no WM_ACTIVATEAPP to this thread";
    EXPECT_TRUE(Hidden);

    SetForegroundWindow(F.Form->Handle());
    EXPECT_TRUE(PumpUntil([&] { return F.FloatShown(); }));
}

TEST(FloatingVisibility, OnTopOfAllFormsBelongsToTheApplicationAndIsTopmost) {
    TFloatingForm F;
    F.Bar->SetHideWhenInactive(false);
    F.Bar->SetFloatingMode(fmOnTopOfAllForms);
    // Looks the window up on each call, so the check stays right should the mode change replace
    // it.
    auto OwnerOfForm = [&] { return reinterpret_cast<HWND>(GetWindowLongPtrW(F.FloatForm(), GWLP_HWNDPARENT)); };
    EXPECT_EQ(OwnerOfForm(), Application->Handle());
    EXPECT_TRUE(IsTopmostWindow(F.FloatForm()));
    EXPECT_TRUE(F.FloatShown());

    F.Bar->SetFloatingMode(fmOnTopOfParentForm);
    EXPECT_EQ(OwnerOfForm(), F.Form->Handle());
    // If the window is still topmost, the test tries to clear the state itself. If that fails as
    // well, the environment is to blame and the test is skipped; if it works, the toolbar code
    // should have done it, and that is a failure.
    if (IsTopmostWindow(F.FloatForm())) {
        SetWindowPos(F.FloatForm(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        if (IsTopmostWindow(F.FloatForm()))
            GTEST_SKIP() << "Wine's SetWindowPos(HWND_NOTOPMOST) left the window topmost";
        ADD_FAILURE() << "the floating form stayed topmost";
    }
}

// Windows destroys owned windows together with their owner. The floating form must escape this by
// passing to the application's window when a foreign owner goes.
TEST(FloatingVisibility, DestroyedOwnerLeavesTheFormToTheApplication) {
    TFloatingForm F;
    auto Other = std::make_unique<TForm>(nullptr);
    SetWindowOwner(F.FloatForm(), Other->Handle());
    // Kept from before the owner's end, so that the check is about this very window and not about
    // one made anew.
    const HWND Form = F.FloatForm();
    Other.reset();
    ASSERT_TRUE(IsWindow(Form));
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(Form, GWLP_HWNDPARENT)), Application->Handle());
}

TEST(FloatingVisibility, NextActiveWindowSkipsHiddenAndTheApplicationsWindow) {
    TFloatingForm F;
    TForm Hidden(nullptr);
    // Gives the form a window without showing it, so that there is a hidden candidate to skip.
    Hidden.HandleNeeded();
    const HWND Next = FindNextActiveWindow(F.FloatForm());
    EXPECT_NE(Next, F.FloatForm());
    EXPECT_NE(Next, Hidden.Handle());
    EXPECT_NE(Next, Application->Handle());
    EXPECT_TRUE(IsWindowVisible(Next));
}

}  // namespace
