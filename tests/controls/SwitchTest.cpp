// The on/off switch in a real (shown) form: its pixels on a coloured panel,
// its mouse, key and action handling, and its scaling.
#include "controls/Switch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/Utils.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "tests/controls/Solids.h"

namespace {

// Checks the switch from outside: settings, messages and actions go in, and pixels, the checked
// state and the number of clicks come out. The probe class makes two inherited members public so
// that tests can read the track rectangle and wait for the slide to end. The fixture builds a
// form, a coloured panel and a switch whose OnClick counts into Clicks. Table-driven tests call
// SetUp again for each case, which replaces the form along with its controls but leaves Clicks as
// it was.
class TProbeSwitch : public TNvSwitch {
public:
    using TNvCustomSwitch::GetSwitchRect;
    using TNvCustomSwitch::IsAnimating;
    using TNvSwitch::TNvSwitch;
};


// A switch on a coloured panel of a shown form.
class SwitchTest : public testing::Test {
protected:
    void SetUp() override {
        // Assigning a new form destroys the previous one with the panel and switch it owns, so the
        // method can be called again within a test. Both pointers are then set anew below.
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 320, 200);
        Panel = new TPanel(Form.get());
        Panel->SetBevelOuter(bvNone);
        Panel->SetColor(PanelColor);
        Panel->SetBounds(0, 0, 200, 100);
        Panel->SetParent(Form.get());
        Switch = new TProbeSwitch(Form.get());
        Switch->SetParent(Panel);
        Switch->OnClick = [this](TObject* Sender) {
            // The handler must receive the switch itself as its sender, not the panel or form.
            EXPECT_EQ(Sender, Switch);
            ++Clicks;
        };
    }

    // The layout of the settings window: 40 x 18 filling the control.
    void UseClientLayout() {
        Switch->SetSwitchLayout(TSwitchLayout::Client);
        // Auto-size goes off before the bounds are set, so that the 40 x 18 stands.
        Switch->SetAutoSize(false);
        Switch->SetBounds(10, 10, 40, 18);
    }

    std::unique_ptr<TForm> Form;
    TPanel* Panel;
    TProbeSwitch* Switch;
    int Clicks = 0;
};

// ---- Painting ------------------------------------------------------------------

struct TPaintCase {
    const char* Name;
    TSwitchLayout Layout;
    int PPI;
    bool Checked, Enabled;
    TPoint ThumbCentre;
    int ThumbLeft;      // the thumb circle's leftmost x
    TPoint TrackPoint;  // inside the track, away from thumb and frame
    TColor ThumbColor, TrackColor;
};

// Three distinct colours, none of them the panel's, so a wrong pixel tells which part was painted
// there.
constexpr TColor Frame = clBlue, Main = clRed, Thumb = clYellow;

// The thumb is the height less both borders on each side: 18 - 2 * (2 + 3) = 8. Off, it starts at
// 2 + 3 = 5; on, it ends 5 before the right edge: 40 - 5 - 8 = 27. The blend values are shares of
// the frame colour over the panel: 0xCC is 80 percent for the thumb when off, 0x33 is 20 percent
// for it when also disabled, and 0x99 is 60 percent for the disabled track when on.
const TPaintCase PaintCases[] = {
    // 40 x 18: thumb 8 across at x 5 (off) or 27 (on), y 5.
    {"client off",
     TSwitchLayout::Client,
     96,
     false,
     true,
     {9, 9},
     5,
     {31, 9},
     Blend(Frame, PanelColor, 0xCC),
     PanelColor},
    {"client on", TSwitchLayout::Client, 96, true, true, {31, 9}, 27, {9, 9}, Thumb, Main},
    {"client on disabled",
     TSwitchLayout::Client,
     96,
     true,
     false,
     {31, 9},
     27,
     {9, 9},
     Thumb,
     Blend(Frame, PanelColor, 0x99)},
    {"client off disabled",
     TSwitchLayout::Client,
     96,
     false,
     false,
     {9, 9},
     5,
     {31, 9},
     Blend(Frame, PanelColor, 0x33),
     PanelColor},
    // 44 x 20: thumb 10 across at x 5 or 29.
    {"fixed off",
     TSwitchLayout::Fixed,
     96,
     false,
     true,
     {10, 10},
     5,
     {34, 10},
     Blend(Frame, PanelColor, 0xCC),
     PanelColor},
    {"fixed on", TSwitchLayout::Fixed, 96, true, true, {34, 10}, 29, {10, 10}, Thumb, Main},
    // At 144: track 66 x 30, borders still 2 and 3: thumb 20 across at 5 or 41.
    {"fixed off at 144",
     TSwitchLayout::Fixed,
     144,
     false,
     true,
     {15, 15},
     5,
     {51, 15},
     Blend(Frame, PanelColor, 0xCC),
     PanelColor},
    {"fixed on at 144", TSwitchLayout::Fixed, 144, true, true, {51, 15}, 41, {15, 15}, Thumb, Main},
};

TEST_F(SwitchTest, PaintsTrackAndThumbOverItsParentsBackground) {
    for (const TPaintCase& C : PaintCases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        // The Fixed cases set no layout, so they rely on Fixed being the default.
        if (C.Layout == TSwitchLayout::Client) UseClientLayout();
        Switch->SetFrameColor(Frame);
        Switch->SetMainColor(Main);
        Switch->SetThumbColor(Thumb);
        Switch->ScaleForPPI(C.PPI);
        Switch->SetChecked(C.Checked);
        Switch->SetEnabled(C.Enabled);
        TBitmap Bitmap;
        // The form is never shown here and Checked is set by code, so there is no slide and the
        // thumb is at its final place at once.
        PaintClient(*Switch, Bitmap);

        EXPECT_EQ(PixelColor(Bitmap, 0, 0), PanelColor) << "the corner outside the pill";
        EXPECT_PRED2(SameColor, PixelColor(Bitmap, C.ThumbCentre.x, C.ThumbCentre.y), C.ThumbColor);
        // A point just inside the thumb's left end catches a wrong size or offset, which the
        // centre alone would miss.
        EXPECT_PRED2(SameColor, PixelColor(Bitmap, C.ThumbLeft + 1, C.ThumbCentre.y), C.ThumbColor);
        EXPECT_PRED2(SameColor, PixelColor(Bitmap, C.TrackPoint.x, C.TrackPoint.y), C.TrackColor);
    }
}

TEST_F(SwitchTest, ScalingKeepsTheBorders) {
    Switch->ScaleForPPI(144);
    // 144 is one and a half times 96: 44 becomes 66 and 20 becomes 30, while the thumb border
    // stays at 3.
    EXPECT_EQ(Switch->SwitchWidth(), 66);
    EXPECT_EQ(Switch->SwitchHeight(), 30);
    EXPECT_EQ(Switch->ThumbBorder(), 3);
    EXPECT_EQ(Switch->CurrentPPI(), 144);
}

TEST_F(SwitchTest, AutoSizeLayoutTakesItsHeightFromTheCaptionFont) {
    Switch->SetSwitchLayout(TSwitchLayout::AutoSize);
    TBitmap Bitmap(1, 1);
    // The bitmap's canvas measures with the switch's own font, so the expected height holds on any
    // system.
    Bitmap.Canvas()->SetFont(Switch->Font());
    const int TextHeight = Bitmap.Canvas()->TextHeight(L"Lb|y");
    // Called for its effect: it creates the window before the rectangle and size are read.
    Switch->Handle();
    const TRect R = Switch->GetSwitchRect();
    EXPECT_EQ(RectHeight(R), TextHeight + 6);
    // The width is 2.2 times the height, rounded to the nearest pixel. A text height of 13 gives a
    // height of 19 and a width of 41.8, so 42.
    EXPECT_EQ(RectWidth(R), static_cast<int>((TextHeight + 6) * 2.2 + 0.5));
    EXPECT_EQ(Switch->Width(), RectWidth(R));
    EXPECT_EQ(Switch->Height(), TextHeight + 6);
}

TEST_F(SwitchTest, DefaultColoursFollowTheFontHighlightAndWindowColours) {
    UseClientLayout();
    Switch->Font()->SetColor(clGreen);
    TBitmap Off, On;
    PaintClient(*Switch, Off);
    Switch->SetChecked(true);
    PaintClient(*Switch, On);
    // With no frame colour set, the thumb in the off state takes the font's colour, at the usual
    // 80 percent.
    EXPECT_PRED2(SameColor, PixelColor(Off, 9, 9), Blend(clGreen, PanelColor, 0xCC));
    EXPECT_PRED2(SameColor, PixelColor(On, 31, 9), ColorToRGB(clWindow));
    // The colour arrives with red in the third byte and blue in the lowest, the reverse of a
    // TColor, so the channels are taken apart and put together again. Where the system supplies
    // none, the highlight colour is expected.
    uint32_t Colorization;
    if (TryGetColorizationColor(Colorization))
        EXPECT_PRED2(
            SameColor, PixelColor(On, 9, 9),
            static_cast<TColor>(RGB((Colorization >> 16) & 0xFF, (Colorization >> 8) & 0xFF, Colorization & 0xFF)));
    else
        EXPECT_PRED2(SameColor, PixelColor(On, 9, 9), ColorToRGB(clHighlight));
}

bool TopRowDiffers(const TBitmap& A, const TBitmap& B) {
    // Row 0 is enough because the focus frame runs along the control's edge. B must be at least as
    // wide as A.
    for (int X = 0; X < A.Width(); ++X)
        if (PixelColor(A, X, 0) != PixelColor(B, X, 0)) return true;
    return false;
}

TEST_F(SwitchTest, DrawsTheFocusRectangleWhenFocusedWithFocusCuesShown) {
    UseClientLayout();
    Form->Show();
    // Clears the flag that hides focus cues. Windows may keep them hidden until the keyboard is
    // used, and then no frame would be painted.
    Form->Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    TBitmap Unfocused, Focused;
    PaintClient(*Switch, Unfocused);
    Switch->SetFocus();
    // Without the focus the comparison below would say nothing, so the test stops here. Showing
    // the form first is what lets the switch take it.
    ASSERT_TRUE(Switch->Focused());
    PaintClient(*Switch, Focused);
    EXPECT_TRUE(TopRowDiffers(Focused, Unfocused)) << "a dotted frame along the edge";
    EXPECT_EQ(PixelColor(Focused, 9, 9), PixelColor(Unfocused, 9, 9)) << "the thumb stays";
}

TEST_F(SwitchTest, HidesTheFocusRectangleWhileFocusCuesAreHidden) {
    UseClientLayout();
    Form->Show();
    Form->Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    // Asks the switch whether the hidden state has reached it. Where it has not, the frame may
    // appear rightly and the test cannot judge.
    if (!(Switch->Perform(WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
        GTEST_SKIP() << "WM_QUERYUISTATE: Wine keeps no UI state (WM_CHANGEUISTATE is ignored)";
    TBitmap Unfocused, Focused;
    PaintClient(*Switch, Unfocused);
    Switch->SetFocus();
    PaintClient(*Switch, Focused);
    EXPECT_FALSE(TopRowDiffers(Focused, Unfocused));
}

// ---- Mouse and keys ------------------------------------------------------------------

struct TInput {
    UINT Msg;
    int X;  // or the key
    int Y;
};

struct TGestureCase {
    const char* Name;
    bool CheckedBefore;
    bool Enabled;
    std::vector<TInput> Inputs;
    bool CheckedAfter;
    int Clicks;
};

// The switch is 40 wide, so its middle is x 20. Starting from on, a release at 20 leaves it on and
// one at 15 turns it off. A move of 3 pixels still counts as a click and one of 4 in either
// direction as a drag, which changes nothing unless it crosses the middle. Space needs its release
// to toggle, and so does enter. Clicks counts changes of state, so a drag that ends where it began
// expects 0.
const TGestureCase GestureCases[] = {
    {"press and release", false, true, {{WM_LBUTTONDOWN, 10, 9}, {WM_LBUTTONUP, 10, 9}}, true, 1},
    {"a 3-pixel move is a click",
     false,
     true,
     {{WM_LBUTTONDOWN, 10, 9}, {WM_MOUSEMOVE, 13, 9}, {WM_LBUTTONUP, 13, 9}},
     true,
     1},
    {"a 4-pixel move is a drag, not past the middle",
     false,
     true,
     {{WM_LBUTTONDOWN, 10, 9}, {WM_MOUSEMOVE, 14, 9}, {WM_LBUTTONUP, 14, 9}},
     false,
     0},
    {"a 4-pixel vertical move is a drag too",
     true,
     true,
     {{WM_LBUTTONDOWN, 30, 5}, {WM_MOUSEMOVE, 30, 9}, {WM_LBUTTONUP, 30, 9}},
     true,
     0},
    {"dragged past the middle",
     false,
     true,
     {{WM_LBUTTONDOWN, 10, 9}, {WM_MOUSEMOVE, 30, 9}, {WM_LBUTTONUP, 30, 9}},
     true,
     1},
    {"dragged back, not before the middle",
     true,
     true,
     {{WM_LBUTTONDOWN, 30, 9}, {WM_MOUSEMOVE, 20, 9}, {WM_LBUTTONUP, 20, 9}},
     true,
     0},
    {"dragged back before the middle",
     true,
     true,
     {{WM_LBUTTONDOWN, 30, 9}, {WM_MOUSEMOVE, 15, 9}, {WM_LBUTTONUP, 15, 9}},
     false,
     1},
    {"a double click toggles twice",
     false,
     true,
     {{WM_LBUTTONDOWN, 10, 9}, {WM_LBUTTONUP, 10, 9}, {WM_LBUTTONDBLCLK, 10, 9}, {WM_LBUTTONUP, 10, 9}},
     false,
     2},
    {"a release without a press", false, true, {{WM_LBUTTONUP, 10, 9}}, false, 0},
    {"the right button", false, true, {{WM_RBUTTONDOWN, 10, 9}, {WM_RBUTTONUP, 10, 9}}, false, 0},
    {"disabled", false, false, {{WM_LBUTTONDOWN, 10, 9}, {WM_LBUTTONUP, 10, 9}}, false, 0},
    {"space toggles on release", false, true, {{WM_KEYDOWN, VK_SPACE, 0}, {WM_KEYUP, VK_SPACE, 0}}, true, 1},
    {"not on press", false, true, {{WM_KEYDOWN, VK_SPACE, 0}}, false, 0},
    {"enter", true, true, {{WM_KEYUP, VK_RETURN, 0}}, false, 1},
    {"another key", false, true, {{WM_KEYUP, 'A', 0}}, false, 0},
};

TEST_F(SwitchTest, MouseAndKeysToggleAndFireOneClickPerChange) {
    for (const TGestureCase& C : GestureCases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        UseClientLayout();
        Form->Show();
        Switch->SetChecked(C.CheckedBefore);
        Switch->SetEnabled(C.Enabled);
        // Setting Checked to true above already fired a click, and SetUp does not reset the
        // counter, so it starts from zero here.
        Clicks = 0;
        for (const TInput& Input : C.Inputs) {
            // The last argument imitates the keyboard: a repeat count of 1 and, for a release, the
            // two top bits that mark the key as previously down and now going up.
            if (Input.Msg == WM_KEYDOWN || Input.Msg == WM_KEYUP)
                SendMessageW(Switch->Handle(), Input.Msg, Input.X, Input.Msg == WM_KEYUP ? 0xC0000001 : 1);
            else
                SendMouse(*Switch, Input.Msg, Input.X, Input.Y);
        }
        EXPECT_EQ(Switch->Checked(), C.CheckedAfter);
        EXPECT_EQ(Clicks, C.Clicks);
        // A press may capture the mouse. Whatever the gesture, the switch must not hold on to it
        // afterwards, or other windows would get no mouse input.
        EXPECT_NE(GetCapture(), Switch->Handle());
    }
}

TEST_F(SwitchTest, SlidesTheThumbToItsNewPlace) {
    UseClientLayout();
    Form->Show();
    SendMouse(*Switch, WM_LBUTTONDOWN, 10, 9);
    SendMouse(*Switch, WM_LBUTTONUP, 10, 9);
    // The state changes with the release, but the thumb is still on its way. Painting now could
    // catch it between its two places, hence the wait.
    EXPECT_TRUE(Switch->IsAnimating);
    ASSERT_TRUE(PumpUntil([this] { return !Switch->IsAnimating; })) << "the 200 ms slide never ended";
    TBitmap Bitmap;
    PaintClient(*Switch, Bitmap);
    // 31, 9 is the centre of the thumb in the on state for a 40 x 18 switch.
    EXPECT_EQ(PixelColor(Bitmap, 31, 9), ColorToRGB(clWindow)) << "the thumb rests on the right";
}

TEST_F(SwitchTest, CheckedByCodeFiresTheClickOnceWithoutSliding) {
    // The switch starts unchecked, so this is no change and must not count as a click.
    Switch->SetChecked(false);
    EXPECT_EQ(Clicks, 0);
    Switch->SetChecked(true);
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(Switch->IsAnimating);
}

TEST_F(SwitchTest, AnActionTakesTheClickAndLeadsCheckedWithoutOne) {
    auto* Action = new TAction(Form.get());
    int Executed = 0;
    Action->OnExecute = [&](TObject*) { ++Executed; };
    Switch->SetAction(Action);
    // The switch goes on and executes the action, but the action's own Checked stays false. That
    // leaves the two out of step.
    Switch->SetChecked(true);
    EXPECT_EQ(Executed, 1) << "the action replaces OnClick";
    EXPECT_EQ(Clicks, 0);

    // The switch is on already, so this just brings the action level with it. From here a change
    // of the action is passed on, as the next call shows.
    Action->SetChecked(true);  // the switch was out of step: not linked
    Action->SetChecked(false);
    EXPECT_FALSE(Switch->Checked()) << "in step now: follows";
    // Still 1: following the action must not execute it again, or the two could set each other
    // off.
    EXPECT_EQ(Executed, 1);

    // The form would free the action later; deleting it early shows that the switch lets go of its
    // pointer.
    delete Action;
    EXPECT_EQ(Switch->Action(), nullptr);
}

}  // namespace
