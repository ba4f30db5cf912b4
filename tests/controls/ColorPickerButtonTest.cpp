// The colour picker button on a shown form: its painted states, the
// drop-down, the popup's layout, keyboard and mouse, the colour comb and the
// glyph images.
#include "controls/ColorPickerButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "frame/ActnList.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "tests/support/Hints.h"
#include "tests/controls/Solids.h"

namespace {


// A colour picker button on a coloured panel of a shown form, counting its
// events.
class ColorPickerTest : public testing::Test {
protected:
    // The form is placed and shown before the popup is fetched, so screen positions are settled
    // for the tests that compare them. The handlers just count; the tests compare the counts.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 80, 400, 300);
        Panel = new TPanel(Form.get());
        Panel->SetBevelOuter(bvNone);
        Panel->SetColor(PanelColor);
        Panel->SetBounds(0, 0, 200, 100);
        Panel->SetParent(Form.get());
        Button = new TColorPickerButton(Form.get());
        Button->SetParent(Panel);
        Button->SetBounds(20, 30, 45, 22);
        Button->OnChange = [this](TObject*) { ++Changes; };
        Button->OnClick = [this](TObject*) { ++Clicks; };
        Button->OnDefaultSelect = [this](TObject*) { ++DefaultSelects; };
        Form->Show();
        Popup = Button->ColorPopup();
    }

    // Drops the popup down with a press in the drop-down zone.
    void DropDown() {
        // The button gets its mouse input through the panel, in panel coordinates. With the button
        // at 20, 30 and 45 wide, the press is at 60, 40, inside the 15 pixels wide zone at the
        // right end.
        SendMouse(*Panel, WM_LBUTTONDOWN, Button->Left() + Button->Width() - 5, Button->Top() + 10);
        SendMouse(*Panel, WM_LBUTTONUP, Button->Left() + Button->Width() - 5, Button->Top() + 10);
        // A fatal check in a helper leaves just the helper; the calling test goes on after it.
        ASSERT_TRUE(Button->DroppedDown());
    }

    // The screen point of a popup client point.
    TPoint OnScreen(TPoint P) { return Popup->ClientToScreen(P); }

    // Takes the special cells as well: -2 is the custom cell and -3 the default cell, which
    // CellBounds finds when their texts are set. Cell 0, at 10, 4 to 28, 22, gives 19, 13.
    TPoint CellCentre(int32_t Index) {
        TRect R;
        // Not a fatal check, because GoogleTest allows those only in functions that return void.
        EXPECT_TRUE(Popup->CellBounds(Index, R)) << Index;
        return {(R.left + R.right) / 2, (R.top + R.bottom) / 2};
    }

    // A mouse message as the relay window gets it while the popup is down:
    // in screen coordinates (the relay window sits at the origin).
    void Relay(UINT Msg, TPoint ClientPoint, bool LeftDown = true) {
        const TPoint P = OnScreen(ClientPoint);
        // MAKELPARAM packs both screen coordinates into 16 bits each, the way mouse messages carry
        // them.
        SendMessageW(Button->PopupWnd(), Msg, LeftDown ? MK_LBUTTON : 0, MAKELPARAM(P.x, P.y));
    }

    // The mouse moves to the point and the left button goes down there.
    void Press(TPoint ClientPoint) {
        // The move comes first and without a button, so the popup has its hover cell when the
        // press arrives, as it would with a real mouse.
        Relay(WM_MOUSEMOVE, ClientPoint, false);
        Relay(WM_LBUTTONDOWN, ClientPoint);
    }

    void Click(TPoint ClientPoint) {
        Press(ClientPoint);
        // The release says that no left button is held, as Windows does in its own WM_LBUTTONUP.
        Relay(WM_LBUTTONUP, ClientPoint, false);
    }

    // Sends the key straight to the relay window, past the message loop. The answer is 1 when the
    // popup used the key and 0 when it did not.
    LRESULT Key(WPARAM VirtualKey, UINT Msg = CN_KEYDOWN) {
        return SendMessageW(Button->PopupWnd(), Msg, VirtualKey, 0);
    }

    // Paints the whole panel into a fresh bitmap and reads one pixel counted from the button's top
    // left corner, so each call shows the button's state at that moment.
    TColor PaintButton(int X, int Y) {
        TBitmap Bitmap;
        PaintClient(*Panel, Bitmap);
        return PixelColor(Bitmap, Button->Left() + X, Button->Top() + Y);
    }

    std::unique_ptr<TForm> Form;
    TPanel* Panel;
    TColorPickerButton* Button;
    TColorPopup* Popup;
    // These start at 0 because GoogleTest makes a new fixture object for each test; SetUp does not
    // reset them. A test that first sets a colour clears Changes by hand.
    int Changes = 0, Clicks = 0, DefaultSelects = 0;
};

// ---- Painting ----------------------------------------------------------------------

enum TPaintState { psNormal, psHot, psDown, psDisabled };

// What the button must look like in one state. Arrow is the arrow's colour and Shifted says
// whether the arrow sits one pixel right and down.
struct TStateCase {
    const char* Name;
    TPaintState State;
    TColor Corner;  // the frame's top-left pixel
    bool Shifted;   // the arrow moved by one pixel
    TColor Arrow;
};

TEST_F(ColorPickerTest, PaintsSwatchFrameAndArrowInEachState) {
    const TStateCase Cases[] = {
        {"normal", psNormal, PanelColor, false, clBlack},
        {"hot", psHot, ColorToRGB(clBtnHighlight), false, clBlack},
        {"down", psDown, ColorToRGB(clBtnShadow), true, clBlack},
        {"disabled", psDisabled, PanelColor, false, ColorToRGB(clBtnShadow)},
    };
    for (int PPI : {96, 144}) {
        for (const TStateCase& C : Cases) {
            // Each state at each resolution gets a new form, so a press or hover does not last
            // into the next case. TearDown is the empty inherited one; the old form goes when
            // SetUp assigns the new one.
            TearDown();
            SetUp();
            Button->SetFlat(true);
            Button->SetSelectionColor(clRed);
            Button->ScaleForPPI(PPI);
            const int W = Button->Width(), H = Button->Height();
            SCOPED_TRACE(testing::Message() << C.Name << " at " << PPI << " (" << W << " x " << H << ")");
            // MulDiv rounds to the nearest, so 45 at 144 gives 67.5 and then 68.
            ASSERT_EQ(W, MulDiv(45, PPI, 96));
            // Hot and down are brought about by mouse messages at 5, 5, on the face and away from
            // the drop-down zone, so that the press does not open the popup.
            switch (C.State) {
            case psHot:
                SendMouse(*Panel, WM_MOUSEMOVE, Button->Left() + 5, Button->Top() + 5);
                break;
            case psDown:
                SendMouse(*Panel, WM_LBUTTONDOWN, Button->Left() + 5, Button->Top() + 5);
                break;
            case psDisabled:
                Button->SetEnabled(false);
                break;
            default:
                break;
            }
            EXPECT_EQ(PaintButton(0, 0), C.Corner);
            // The indicator: the face left of the drop-down zone, 2 pixels in,
            // framed in the button shadow.
            const TRect Swatch = Rect(3, 3, W - 15 - 5, H - 3);
            // At 96 the button is 45 x 22 and the swatch 3, 3 to 25, 19; at 144 it is 68 wide and
            // the swatch ends at 48. The zone's 15 pixels do not scale.
            EXPECT_EQ(PaintButton(Swatch.left, Swatch.top), ColorToRGB(clBtnShadow));
            EXPECT_EQ(PaintButton((Swatch.left + Swatch.right) / 2, (Swatch.top + Swatch.bottom) / 2), clRed);
            // The right edge is exclusive, so this is the first pixel past the swatch and must not
            // be red.
            EXPECT_EQ(PaintButton(Swatch.right, (Swatch.top + Swatch.bottom) / 2) == clRed, false);
            // The arrow: 6 wide and 3 high under the zone's middle.
            const int Left = W - 15 + 10 - 6, Top = H / 2, S = C.Shifted ? 1 : 0;
            // At 96 Left is 45 - 15 + 10 - 6 = 34 and Top is 11, so the arrow is looked for at 37,
            // 12, or at 38, 13 when it is shifted.
            EXPECT_EQ(PaintButton(Left + 3 + S, Top + 1 + S), C.Arrow);
            EXPECT_NE(PaintButton(Left + 3 + S, Top + 5 + S), C.Arrow);
            EXPECT_EQ(PaintButton(Left + 3 + S, Top + S), C.Arrow);
            // The top row of the unmoved arrow has the arrow's colour just when nothing is
            // shifted: a shifted arrow begins one row lower.
            EXPECT_EQ(PaintButton(Left + 3, Top) == C.Arrow, !C.Shifted);
        }
    }
}

TEST_F(ColorPickerTest, LatchedInAGroupPaintsTheCheckerboard) {
    // The group comes first, since a button without a group does not stay down.
    Button->SetGroupIndex(1);
    Button->SetDown(true);
    EXPECT_EQ(Button->State(), bsExclusive);
    TBitmap Bitmap;
    PaintClient(*Panel, Bitmap);
    // Between the indicator and the split line.
    const int X = Button->Left() + 26, Y = Button->Top() + 10;
    // The point is column 26 of the button: the indicator ends at 25 and the drop-down zone begins
    // at 30. Two neighbours of different colours, both from the pair face and highlight, make a
    // checkerboard.
    const TColor A = PixelColor(Bitmap, X, Y), B = PixelColor(Bitmap, X + 1, Y);
    EXPECT_NE(A, B);
    for (TColor C : {A, B}) EXPECT_TRUE(C == ColorToRGB(clBtnFace) || C == ColorToRGB(clBtnHighlight)) << C;
}

// ---- Drop-down ------------------------------------------------------------------

TEST_F(ColorPickerTest, DropsDownBelowTheButtonWithoutAClick) {
    int Dropped = 0;
    Button->OnDropChanged = [&](TObject*) { ++Dropped; };
    for (bool SystemColors : {false, true}) {
        Button->SetShowSystemColors(SystemColors);
        DropDown();
        RECT R;
        GetWindowRect(Popup->Handle(), &R);
        // One pixel left of the button and right under its lower edge: panel point 19, 52.
        const TPoint Expected = Panel->ClientToScreen({Button->Left() - 1, Button->Top() + Button->Height()});
        EXPECT_EQ(R.left, Expected.x);
        EXPECT_EQ(R.top, Expected.y);
        EXPECT_EQ(R.right - R.left, 164);
        // The system colours add 76 pixels: cells 40 to 64 fill four rows of 18, and 4 more pixels
        // go with them.
        EXPECT_EQ(R.bottom - R.top, SystemColors ? 174 : 98);
        EXPECT_TRUE(IsWindowVisible(Popup->Handle()));
        // While the popup is down the relay window holds the capture, which is why the tests send
        // their mouse messages there.
        EXPECT_EQ(GetCapture(), Button->PopupWnd());
        EXPECT_EQ(Button->State(), bsDown);
        EXPECT_EQ(Clicks, 0);
        EXPECT_EQ(Key(VK_ESCAPE), 1);
        EXPECT_FALSE(Button->DroppedDown());
        EXPECT_FALSE(IsWindowVisible(Popup->Handle()));
    }
    // Two rounds, each with one opening and one closing.
    EXPECT_EQ(Dropped, 4);
    EXPECT_EQ(Changes, 0);
}

// The handler decides through its reference parameter and is asked for closing as well as for
// opening. The refused opening fires nothing, the allowed one counts 1, and the refused closing
// leaves the popup open and the count at 1.
TEST_F(ColorPickerTest, DropChangingCanRefuse) {
    int Dropped = 0;
    bool Allow = false;
    Button->OnDropChanging = [&](TObject*, bool& Allowed) { Allowed = Allow; };
    Button->OnDropChanged = [&](TObject*) { ++Dropped; };
    Button->SetDroppedDown(true);
    EXPECT_FALSE(Button->DroppedDown());
    Allow = true;
    Button->SetDroppedDown(true);
    Allow = false;
    Button->SetDroppedDown(false);
    EXPECT_TRUE(Button->DroppedDown());
    EXPECT_EQ(Dropped, 1);
}

TEST_F(ColorPickerTest, AClickOnACellReportsItsColourOnce) {
    Button->SetShowSystemColors(true);
    // Black comes last because it is the button's colour at the start; clicked first it would be
    // no change and would fire nothing. White and clWindow count as two colours even where the
    // system's window colour is white.
    const struct {
        int32_t Cell;
        TColor Color;
    } Cases[] = {{16, clRed}, {39, clWhite}, {45, clWindow}, {0, clBlack}};
    int Expected = 0;
    for (const auto& C : Cases) {
        DropDown();
        Click(CellCentre(C.Cell));
        EXPECT_EQ(Button->SelectionColor(), C.Color) << C.Cell;
        EXPECT_FALSE(Button->DroppedDown()) << C.Cell;
        EXPECT_EQ(Changes, ++Expected) << C.Cell;
    }
    // Choosing a colour is not a click on the button itself.
    EXPECT_EQ(Clicks, 0);
}

TEST_F(ColorPickerTest, EscapeAndAClickOutsideCloseWithoutAChange) {
    Button->SetSelectionColor(clRed);
    // Setting red has fired OnChange, so the count is cleared before the part under test.
    Changes = 0;
    DropDown();
    // Left of the popup, which closes on the press alone and gives up the capture.
    Press({-20, 40});
    EXPECT_FALSE(Button->DroppedDown());
    EXPECT_NE(GetCapture(), Button->PopupWnd());
    DropDown();
    // Puts a hover cell there first, to show that Escape does not take it.
    Relay(WM_MOUSEMOVE, CellCentre(3), false);
    Key(VK_ESCAPE);
    EXPECT_FALSE(Button->DroppedDown());
    // A release on no cell keeps the popup open and the capture back home.
    DropDown();
    // Point 3, 2 is inside the popup but left of and above cell 0, which starts at 10, 4.
    Relay(WM_LBUTTONUP, {3, 2}, false);
    EXPECT_TRUE(Button->DroppedDown());
    EXPECT_EQ(GetCapture(), Button->PopupWnd());
    EXPECT_EQ(Button->SelectionColor(), clRed);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(DefaultSelects, 0);
}

// ---- Keyboard -------------------------------------------------------------------------

struct TKeyCase {
    const char* Name;
    bool SystemColors;
    const wchar_t* DefaultText;
    const wchar_t* CustomText;
    int32_t Hover;  // put there with the mouse first; -1: none
    WPARAM Key;
    // The hover cell after the key: 0 to 39 for the named colours, 40 to 64 for the system
    // colours, -2 for the custom cell, -3 for the default cell.
    int32_t Expected;
};

TEST_F(ColorPickerTest, ArrowsMoveTheHoverCell) {
    Button->SetSelectionColor(0x123456);  // no cell selected
    Changes = 0;
    // A row holds 8 cells, so Down adds 8 and Up takes 8 away. From 36 Down reaches 44, which
    // exists just with the system colours; without them it goes to the custom cell, or to 0 when
    // there is none. Up from the first row goes to the default cell if there is one, and with
    // neither special cell to the last colour, 39 or 64.
    const TKeyCase Cases[] = {
        {"right from nothing", false, L"", L"", -1, VK_RIGHT, 0},
        {"down from nothing falls back", false, L"", L"", -1, VK_DOWN, 0},
        {"down from nothing to the custom cell", false, L"", L"More", -1, VK_DOWN, -2},
        {"down below the named grid", false, L"", L"", 36, VK_DOWN, 0},
        {"down below the named grid to custom", false, L"Auto", L"More", 36, VK_DOWN, -2},
        {"down into the system grid", true, L"", L"", 36, VK_DOWN, 44},
        {"right wraps to the next row", false, L"", L"", 7, VK_RIGHT, 8},
        {"right past the named grid", false, L"Auto", L"", 39, VK_RIGHT, -3},
        {"right into the system grid", true, L"", L"", 39, VK_RIGHT, 40},
        {"right past the last system colour", true, L"", L"", 64, VK_RIGHT, 0},
        {"up from the first row to the last cell", false, L"", L"", 3, VK_UP, 39},
        {"up from the first row with system colours", true, L"", L"", 3, VK_UP, 64},
        {"up from the first row to the default cell", false, L"Auto", L"More", 3, VK_UP, -3},
        {"up", false, L"", L"", 12, VK_UP, 4},
        {"left from the first cell", false, L"", L"More", 0, VK_LEFT, -2},
        {"left to the end of the row above", false, L"", L"", 16, VK_LEFT, 15},
        {"down from the default cell", false, L"Auto", L"", -3, VK_DOWN, 0},
        {"up from the default cell", false, L"Auto", L"More", -3, VK_UP, -2},
        {"left from the custom cell", true, L"", L"More", -2, VK_LEFT, 64},
        {"down from the custom cell", false, L"Auto", L"More", -2, VK_DOWN, -3},
    };
    for (const TKeyCase& C : Cases) {
        // These settings decide which cells exist: an empty text means that the default or custom
        // cell is absent. They are made while the popup is closed.
        Button->SetShowSystemColors(C.SystemColors);
        Button->SetDefaultText(C.DefaultText);
        Button->SetCustomText(C.CustomText);
        DropDown();
        // With -1 no move is sent; the case then relies on the hover having been cleared at the
        // end of the one before.
        if (C.Hover != -1) Relay(WM_MOUSEMOVE, CellCentre(C.Hover), false);
        ASSERT_EQ(Popup->HoverIndex(), C.Hover) << C.Name;
        EXPECT_EQ(Key(C.Key), 1) << C.Name;
        EXPECT_EQ(Popup->HoverIndex(), C.Expected) << C.Name;
        // Arrow keys move the hover and leave the selection as it is.
        EXPECT_EQ(Popup->SelectedIndex(), -1) << C.Name;
        Key(VK_ESCAPE);
        Relay(WM_MOUSEMOVE, {-50, -50}, false);  // no hover cell left behind
    }
    EXPECT_EQ(Changes, 0);
}

TEST_F(ColorPickerTest, EnterTakesTheHoverCell) {
    Button->SetShowSystemColors(true);
    DropDown();
    // The keys start from cell 0, the black the button has at first, so the first Right gives 1.
    // Down adds a row: 2 + 8 = 10.
    for (WPARAM K : {VK_RIGHT, VK_RIGHT, VK_DOWN}) Key(K);  // 1, 2, then 10
    EXPECT_EQ(Key(VK_RETURN), 1);
    EXPECT_EQ(Button->SelectionColor(), 0x008080);  // "Dark Yellow"
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(Button->DroppedDown());
    // Dropping down again shows the colour as selected; Space takes a
    // system colour.
    DropDown();
    // The popup finds the cell again from the button's colour when it opens.
    EXPECT_EQ(Popup->SelectedIndex(), 10);
    Relay(WM_MOUSEMOVE, CellCentre(53), false);
    Key(VK_SPACE);
    EXPECT_EQ(Button->SelectionColor(), clHighlight);
    EXPECT_EQ(Changes, 2);
}

TEST_F(ColorPickerTest, EnterWithoutAHoverCellSelectsTheDefault) {
    Button->SetSelectionColor(clRed);
    DropDown();
    // A move outside the popup takes the hover away, so Return has no cell to choose.
    Relay(WM_MOUSEMOVE, {-50, -50}, false);
    Key(VK_RETURN);
    EXPECT_EQ(DefaultSelects, 1);
    EXPECT_EQ(Popup->SelectedIndex(), -1);
    EXPECT_EQ(Button->SelectionColor(), clRed);
    // The one change comes from setting red at the top; taking the default fires OnDefaultSelect
    // and leaves both the colour and this count alone.
    EXPECT_EQ(Changes, 1);
}

// The letter after the ampersand in each text is the key: A for the default cell, M for the custom
// cell. M opens the comb area and keeps the popup down, A takes the default and closes it, and X,
// which belongs to neither, is answered with 0 as not used.
TEST_F(ColorPickerTest, AltKeysTakeTheDefaultOrOpenTheCustomArea) {
    Button->SetDefaultText(L"&Automatic");
    Button->SetCustomText(L"&More colours");
    DropDown();
    // Read before the comb area opens, to show afterwards that the popup has grown.
    const int32_t Collapsed = Popup->Height();
    EXPECT_EQ(Key('M', CN_SYSKEYDOWN), 1);
    EXPECT_EQ(Popup->SelectedIndex(), -2);
    EXPECT_TRUE(Button->DroppedDown());
    // The expanded popup ends at the grey row, plus two edge widths.
    EXPECT_EQ(Popup->Height(), Popup->BWCombRect().bottom + 2 * GetSystemMetrics(SM_CXEDGE));
    EXPECT_GT(Popup->Height(), Collapsed);
    EXPECT_EQ(Key('X', CN_SYSKEYDOWN), 0);
    EXPECT_EQ(Key('A', CN_SYSKEYDOWN), 1);
    EXPECT_EQ(DefaultSelects, 1);
    EXPECT_FALSE(Button->DroppedDown());
}

TEST_F(ColorPickerTest, TheMessageLoopHandsKeysToTheCaptureWindow) {
    // The popup closes when another program takes the foreground, as tests
    // running beside this one now and then do: such a try is made again.
    int32_t HoverAfterRight = -1;
    for (int Attempt = 0; Attempt < 3 && Changes == 0; ++Attempt) {
        DropDown();
        // Posted to the form and not to the popup: the key reaches the popup only if the message
        // loop passes it to the window that has the capture.
        PostMessageW(Form->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
        Application->ProcessMessages();
        // Read between the two keys, because Return closes the popup.
        HoverAfterRight = Popup->HoverIndex();
        PostMessageW(Form->Handle(), WM_KEYDOWN, VK_RETURN, 0);
        Application->ProcessMessages();
    }
    EXPECT_EQ(HoverAfterRight, 1);  // right of black, the selected cell
    EXPECT_FALSE(Button->DroppedDown());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Button->SelectionColor(), 0x003399);  // "Brown"
}

// ---- Layout and colours ------------------------------------------------------------

TEST_F(ColorPickerTest, LaysOutTheGridsAndFindsTheCellAtAPoint) {
    Button->SetShowSystemColors(true);
    // Makes the popup's window, and with it the layout, without dropping it down.
    Popup->HandleNeeded();
    EXPECT_EQ(RectWidth(Popup->WindowRect()), 164);
    EXPECT_EQ(RectHeight(Popup->WindowRect()), 174);
    // Cells are 18 x 18 in rows of 8. Cell 9 is row 1, column 1: 10 + 18 = 28 and 4 + 18 = 22. The
    // system grid starts at y 100, and cell 64 is its 25th, row 3, column 0: 100 + 3 * 18 = 154.
    const struct {
        int32_t Cell;
        TRect R;
    } Bounds[] = {{0, {10, 4, 28, 22}}, {9, {28, 22, 46, 40}}, {40, {10, 100, 28, 118}}, {64, {10, 154, 28, 172}}};
    for (const auto& B : Bounds) {
        TRect R;
        ASSERT_TRUE(Popup->CellBounds(B.Cell, R));
        EXPECT_TRUE(EqualRect(&R, &B.R)) << B.Cell << ": " << R.left << "," << R.top << "," << R.right << ","
                                         << R.bottom;
    }
    TRect R;
    // The numbers just outside 0 to 64 have no bounds, and -1 stands for no cell.
    EXPECT_FALSE(Popup->CellBounds(-1, R));
    EXPECT_FALSE(Popup->CellBounds(65, R));
    // The hit area reaches slightly past the drawn bounds: x 9 still finds cell 0, which starts at
    // 10, and y 94 still finds 39, whose row ends there. Point 30, 160 is where a cell 65 would
    // be, past the last colour, and 20, 97 is in the gap between the grids.
    const struct {
        TPoint P;
        int32_t Cell;
    } Points[] = {{{12, 6}, 0},    {{8, 6}, -1},   {{9, 6}, 0},     {{160, 20}, -1}, {{150, 94}, 39},
                  {{20, 97}, -1},  {{20, 101}, 40}, {{12, 160}, 64}, {{30, 160}, -1}, {{12, 2}, -1}};
    for (const auto& C : Points) EXPECT_EQ(Popup->CellFromPoint(C.P), C.Cell) << C.P.x << "," << C.P.y;
}

TEST_F(ColorPickerTest, LocatesAColourInTheGridsOrTheComb) {
    // One case expects clWindow to be found at the white named cell, which holds only while the
    // system's window colour is white.
    ASSERT_EQ(ColorToRGB(clWindow), clWhite) << "the prefix's window colour";
    // The comb colours are needed now, since CombOnly is read from them.
    Popup->BuildCombs();
    const TColor CombOnly = static_cast<TColor>(Popup->ColorCombs()[1].Color);
    const struct {
        // Custom tells where in the comb area the colour is: 0 for nowhere, a positive number for
        // a comb cell and a negative one for a grey cell, each one further from 0 than the cell's
        // index. Comb cell 1 gives 2, and grey cell 1, 0xE1E1E1, gives -2.
        const char* Name;
        bool SystemColors;
        TColor Color;
        int32_t Selected, Custom;
    } Cases[] = {
        {"none", false, clNone, -1, 0},
        {"default without a default cell", false, clDefault, -3, 0},
        {"named", false, clRed, 16, 0},
        {"system colour, exactly", true, clWindow, 45, 0},
        {"system colour by its value", false, clWindow, 39, 0},
        {"a named colour before its system twin", true, clWhite, 39, 0},
        {"grey row", false, 0xE1E1E1, -2, -2},
        {"comb", false, CombOnly, -2, 2},
        {"nowhere", false, 0x123456, -1, 0},
    };
    for (const auto& C : Cases) {
        Button->SetShowSystemColors(C.SystemColors);
        Popup->LocateColor(C.Color);
        EXPECT_EQ(Popup->SelectedIndex(), C.Selected) << C.Name;
        // The custom index has a meaning only when no grid cell is selected, so it is not compared
        // otherwise.
        if (C.Selected < 0) {
            EXPECT_EQ(Popup->CustomIndex(), C.Custom) << C.Name;
        }
    }
}

// ---- Colour comb ------------------------------------------------------------------------

TEST_F(ColorPickerTest, CombCellsAndColoursAtPoints) {
    Popup->HandleNeeded();
    Popup->BuildCombs();
    // The centre cell and six sectors of 21 cells: 1 + 6 * 21 = 127. The corner cells in the table
    // below are therefore 21 apart, from 16 to 121.
    ASSERT_EQ(Popup->ColorCombs().size(), 127u);
    ASSERT_EQ(Popup->BWCombs().size(), 17u);
    const TRect& Comb = Popup->ColorCombRect();
    const TPoint Centre = {(Comb.left + Comb.right) / 2, (Comb.top + Comb.bottom) / 2};
    // Offsets are from the comb's middle, with y growing downwards. Colours are in TColor order,
    // blue first, so 0x0000FF at the lower right corner is red.
    const struct {
        const char* Name;
        TPoint Offset;  // from the comb's centre
        int32_t Cell;
        TColor Color;
    } Cases[] = {
        {"centre", {0, 0}, 0, clWhite},
        {"near the centre", {3, -4}, 0, clWhite},
        {"between cells", {0, 6}, -1, 0},
        {"right corner", {55, 0}, 16, 0xFF00FF},
        {"rim of the right corner", {60, 0}, 16, 0xFF00FF},
        {"lower right corner", {27, 47}, 37, 0x0000FF},
        {"lower left corner", {-27, 47}, 58, 0x00FFFF},
        {"left corner", {-55, 0}, 79, 0x00FF00},
        {"upper left corner", {-27, -47}, 100, 0xFFFF00},
        {"upper right corner", {27, -47}, 121, 0xFF0000},
        {"outside", {61, 0}, -1, 0},
    };
    for (const auto& C : Cases) {
        const int32_t Cell = Popup->ColorCellAt(Centre.x + C.Offset.x, Centre.y + C.Offset.y);
        EXPECT_EQ(Cell, C.Cell) << C.Name;
        // Colours are compared only when a cell was both found and expected; -1 would be no index.
        if (Cell >= 0 && C.Cell >= 0) {
            EXPECT_EQ(static_cast<TColor>(Popup->ColorCombs()[static_cast<size_t>(Cell)].Color), C.Color) << C.Name;
        }
    }
    const TRect& Row = Popup->BWCombRect();
    EXPECT_EQ(Row.right, 147);
    // White and black are the larger cells at the two ends. Between them the level drops by 15 a
    // cell: cell 1 is 255 - 2 * 15 = 225 and cell 15 is 15. Multiplying by 0x010101 puts the level
    // into all three channels.
    const struct {
        const char* Name;
        TPoint Offset;  // from the row's top left
        int32_t Cell;
        uint32_t Level;
    } Greys[] = {
        {"white, double size", {2, 11}, 0, 255}, {"first grey", {33, 6}, 1, 225},  {"second grey", {38, 14}, 2, 210},
        {"gap", {24, 6}, -1, 0},                 {"last grey", {103, 6}, 15, 15},   {"black", {124, 20}, 16, 0},
        {"outside", {140, 11}, -1, 0},
    };
    for (const auto& G : Greys) {
        const int32_t Cell = Popup->GreyCellAt(Row.left + G.Offset.x, Row.top + G.Offset.y);
        EXPECT_EQ(Cell, G.Cell) << G.Name;
        if (Cell >= 0 && G.Cell >= 0) {
            EXPECT_EQ(Popup->BWCombs()[static_cast<size_t>(Cell)].Color, G.Level * 0x010101u) << G.Name;
        }
    }
}

// The custom cell opens the comb area; a comb cell chosen with the mouse ends
// the drop-down with its colour.
class CustomColorTest : public ColorPickerTest {
protected:
    // The text is set before the popup drops down, since the custom cell exists only with it. A
    // fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can rely on
    // an expanded popup and a valid Centre.
    void SetUp() override {
        ColorPickerTest::SetUp();
        Button->SetCustomText(L"More colours");
        DropDown();
        Click(CellCentre(-2));
        ASSERT_TRUE(Button->DroppedDown());
        ASSERT_EQ(Popup->SelectedIndex(), -2);
        const TRect& Comb = Popup->ColorCombRect();
        Centre = {(Comb.left + Comb.right) / 2, (Comb.top + Comb.bottom) / 2};
    }

    // The comb's middle in popup client coordinates, from which the tests count their offsets.
    TPoint Centre;
};

TEST_F(CustomColorTest, AClickOnACombCellReportsItsColour) {
    // The offset of the comb's lower right corner, whose cell is pure red.
    Click({Centre.x + 27, Centre.y + 47});
    EXPECT_EQ(Button->SelectionColor(), clRed);
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(Button->DroppedDown());
    // It opens expanded again with the cell chosen.
    DropDown();
    EXPECT_EQ(Popup->SelectedIndex(), 16);  // red is a named colour first
    // Set while the popup is down: the selection moves at once to grey cell 1, which counts as
    // custom index -2.
    Button->SetSelectionColor(0xE1E1E1);
    EXPECT_EQ(Popup->SelectedIndex(), -2);
    EXPECT_EQ(Popup->CustomIndex(), -2);
}

TEST_F(CustomColorTest, TheSliderSetsTheCentreIntensity) {
    const TRect& Slider = Popup->SliderRect();
    const TPoint Top = {Slider.left + 5, Slider.top + 2};
    // The press must land inside the slider, because the place where a drag starts decides what it
    // works on. After that the mouse may leave the slider, and the value stays at the nearer end,
    // 0 below it and 1 above.
    Press(Top);
    Relay(WM_MOUSEMOVE, {Top.x, Slider.bottom + 20});  // below the slider
    EXPECT_EQ(Popup->CenterIntensity(), 0.0f);
    Relay(WM_MOUSEMOVE, {Top.x, Slider.top - 10});  // above
    EXPECT_EQ(Popup->CenterIntensity(), 1.0f);
    Relay(WM_MOUSEMOVE, {Top.x, Slider.bottom});
    Relay(WM_LBUTTONUP, {Top.x, Slider.bottom}, false);
    EXPECT_TRUE(Button->DroppedDown());  // a release in the slider keeps it open
    // The comb's colours depend on the intensity, so they are built again before the centre cell
    // is read.
    Popup->BuildCombs();
    EXPECT_EQ(Popup->ColorCombs()[0].Color, 0u);  // the centre went black
    // A drag that starts in the comb stays there: across the slider it
    // chooses no cell.
    Press(Centre);
    // The centre is comb cell 0, which has the custom index 1.
    EXPECT_EQ(Popup->CustomIndex(), 1);
    Relay(WM_MOUSEMOVE, {Slider.left + 5, Slider.top + 2});
    EXPECT_EQ(Popup->CenterIntensity(), 0.0f);
    // The mouse is over the slider, which has no comb cell, so the choice is cleared while the
    // intensity stays as it was.
    EXPECT_EQ(Popup->CustomIndex(), 0);
    Relay(WM_LBUTTONUP, {Slider.left + 5, Slider.top + 2}, false);
    EXPECT_TRUE(Button->DroppedDown());
    EXPECT_EQ(Changes, 0);
}

TEST_F(CustomColorTest, APressBetweenGreyCellsClearsTheCustomChoice) {
    const TRect& Row = Popup->BWCombRect();
    // Grey cell 1, level 225, which is 0xE1 in each channel.
    Press({Row.left + 33, Row.top + 6});
    EXPECT_EQ(Popup->CustomIndex(), -2);
    Relay(WM_LBUTTONUP, {Row.left + 33, Row.top + 6}, false);
    EXPECT_EQ(Button->SelectionColor(), static_cast<TColor>(0xE1E1E1));
    // The release above chose the grey and closed the popup; opened again, it must find the same
    // cell from the colour.
    DropDown();
    EXPECT_EQ(Popup->CustomIndex(), -2);
    // Offset 24 lies in the gap between the white cell and the first grey.
    Press({Row.left + 24, Row.top + 6});
    EXPECT_EQ(Popup->CustomIndex(), 0);
}

TEST_F(CustomColorTest, PaintsTheCombAreaAndMarksTheChoice) {
    TBitmap Before, After;
    PaintClient(*Popup, Before);
    // Pressed but not released, so the popup stays open with the cell marked for the second
    // picture.
    Press({Centre.x + 55, Centre.y});
    // Comb cell 16, the right corner, counted from 1.
    ASSERT_EQ(Popup->CustomIndex(), 17);
    PaintClient(*Popup, After);
    EXPECT_EQ(PixelColor(After, Centre.x, Centre.y), clWhite);
    EXPECT_EQ(PixelColor(After, Centre.x - 55, Centre.y), clLime);
    EXPECT_EQ(PixelColor(After, Centre.x + 55, Centre.y), 0xFF00FF);
    // The chosen cell's outline is inverted; its middle keeps the colour.
    int Marked = 0;
    // Compares the 15 x 15 square around the chosen cell in both pictures. The number of changed
    // pixels needs only a lower bound, as the outline's exact length is of no interest.
    for (int Y = Centre.y - 7; Y <= Centre.y + 7; ++Y)
        for (int X = Centre.x + 55 - 7; X <= Centre.x + 55 + 7; ++X)
            if (PixelColor(Before, X, Y) != PixelColor(After, X, Y)) ++Marked;
    EXPECT_GT(Marked, 10);
    // The swatch at the custom cell's right end shows the choice.
    const TRect& Custom = Popup->CustomTextRect();
    EXPECT_EQ(PixelColor(After, Custom.right - 11, (Custom.top + Custom.bottom) / 2), 0xFF00FF);
}

// ---- Hints -----------------------------------------------------------------------------

TEST_F(CustomColorTest, HintsNameCellsColoursAndTheIntensity) {
    Button->SetShowHint(true);
    // Moves the mouse first, so that the popup knows the cell under the point, and then asks for
    // the hint as the application would. The text comes back in Info; the answer 0 lets the hint
    // show and 1 holds it back.
    auto Hint = [&](TPoint P, String& Text) {
        Relay(WM_MOUSEMOVE, P, false);
        THintInfo Info;
        Info.CursorPos = P;
        const LRESULT Result = Popup->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
        Text = Info.HintStr;
        return Result;
    };
    String Text;
    EXPECT_EQ(Hint(CellCentre(16), Text), 0);
    EXPECT_EQ(Text, L"Red");
    Hint({Popup->SliderRect().left + 3, Popup->SliderRect().top + 10}, Text);
    EXPECT_EQ(Text, L"Intensity: 100%");
    Hint({Centre.x + 27, Centre.y + 47}, Text);
    EXPECT_EQ(Text, L"red: 255, green: 0, blue: 0");
    // The handler gets the cell's number and may replace the text. It is called for points between
    // comb cells too, with -1.
    Button->OnHint = [](TObject*, int32_t Cell, String& H) { H = Format(L"cell %d", Cell); };
    Hint({Centre.x, Centre.y + 6}, Text);
    EXPECT_EQ(Text, L"cell -1");
    Hint(CellCentre(-2), Text);
    EXPECT_EQ(Text, L"cell -2");
    Button->SetShowHint(false);
    EXPECT_EQ(Hint(CellCentre(16), Text), 1);
}

// A real hover over a colour cell shows the colour's name below the mouse,
// and the next cell's name when the mouse moves on; with the button's
// ShowHint off nothing shows.
TEST_F(ColorPickerTest, HoveringAColourCellShowsItsName) {
    for (const bool Shows : {true, false}) {
        SCOPED_TRACE(Shows ? "ShowHint on" : "ShowHint off");
        Button->SetShowHint(Shows);
        // The mouse starts away from the windows and an earlier hint is cancelled, so that what
        // shows up later comes from the move onto the cell.
        ASSERT_TRUE(MoveMouseTo(AwayFromWindows));
        Application->CancelHint();
        Button->SetDroppedDown(true);
        const TPoint Over = OnScreen(CellCentre(16));
        ASSERT_TRUE(MoveMouseTo(Over));
        if (!Shows) {
            // That nothing shows can only be seen by waiting; a full second is given for it.
            EXPECT_FALSE(PumpUntil([] { return ShownHintWindow() != nullptr; }, 1000));
            Button->SetDroppedDown(false);
            continue;
        }
        ASSERT_TRUE(PumpUntil([] { return ShownHintWindow() != nullptr; }));
        THintWindow* Window = ShownHintWindow();
        EXPECT_EQ(Window->Caption(), L"Red");
        const TRect Shown = ScreenRectOf(Window);
        EXPECT_EQ(Shown.left, Over.x);
        EXPECT_GT(Shown.top, Over.y) << "below the mouse";
        EXPECT_GT(RectWidth(Shown), 10);
        ASSERT_TRUE(MoveMouseTo(OnScreen(CellCentre(17))));
        // The hint window may be gone for a moment between the two cells, so it is checked for
        // null before its caption is read.
        EXPECT_TRUE(PumpUntil([] { return ShownHintWindow() && ShownHintWindow()->Caption() == L"Light Orange"; }));
        Button->SetDroppedDown(false);
        Application->CancelHint();
    }
}

// ---- The button as a speed button -----------------------------------------------------

TEST_F(ColorPickerTest, ClicksOnlyOnAReleaseInside) {
    const int X = Button->Left() + 5, Y = Button->Top() + 5;
    SendMouse(*Panel, WM_LBUTTONDOWN, X, Y);
    // Top + Height is the first row outside the button. Leaving it with the button held raises it,
    // and the release there does not count as a click.
    SendMouse(*Panel, WM_MOUSEMOVE, X, Button->Top() + Button->Height());
    EXPECT_EQ(Button->State(), bsUp);
    SendMouse(*Panel, WM_LBUTTONUP, X, Button->Top() + Button->Height());  // one pixel below
    EXPECT_EQ(Clicks, 0);
    SendMouse(*Panel, WM_LBUTTONDOWN, X, Y);
    EXPECT_EQ(Button->State(), bsDown);
    SendMouse(*Panel, WM_LBUTTONUP, X, Y);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Button->State(), bsUp);
    EXPECT_FALSE(Button->DroppedDown());
}

TEST_F(ColorPickerTest, SettingTheColourFiresOnChangeOnlyForANewColour) {
    // Black is the colour the button starts with, so this is no change; of the two calls with blue
    // just the first one is.
    Button->SetSelectionColor(clBlack);
    EXPECT_EQ(Changes, 0);
    Button->SetSelectionColor(clBlue);
    Button->SetSelectionColor(clBlue);
    EXPECT_EQ(Changes, 1);
}

// Values out of range are moved to the nearest bound instead of being refused: a margin of -2
// becomes -1, 9 glyphs become 4, and a spacing of -5 becomes 0.
TEST_F(ColorPickerTest, PropertiesKeepTheirBounds) {
    Button->SetMargin(-2);
    EXPECT_EQ(Button->Margin(), -1);
    Button->SetMargin(3);
    EXPECT_EQ(Button->Margin(), 3);
    Button->SetNumGlyphs(9);
    EXPECT_EQ(Button->NumGlyphs(), 4);
    Button->SetPopupSpacing(-5);
    EXPECT_EQ(Button->PopupSpacing(), 0);
    // A flat button lets its parent show through and so loses csOpaque, until it is made not
    // transparent while still flat.
    Button->SetFlat(true);
    EXPECT_FALSE(Button->ControlStyle().Contains(csOpaque));
    Button->SetTransparent(false);
    EXPECT_TRUE(Button->ControlStyle().Contains(csOpaque));
}

TEST_F(ColorPickerTest, GroupedButtonsLatchOneAtATime) {
    auto* Other = new TColorPickerButton(Form.get());
    Other->SetParent(Panel);
    Other->SetBounds(100, 30, 45, 22);
    Button->SetDown(true);
    EXPECT_FALSE(Button->Down()) << "not grouped";
    // From here on both belong to group 1, where pressing one raises the other.
    for (TColorPickerButton* B : {Button, Other}) B->SetGroupIndex(1);
    Button->SetDown(true);
    Button->SetDown(false);  // AllowAllUp is off
    EXPECT_TRUE(Button->Down());
    // Panel point 105, 35 is 5, 5 in the other button, on its face.
    SendMouse(*Panel, WM_LBUTTONDOWN, 105, 35);
    SendMouse(*Panel, WM_LBUTTONUP, 105, 35);
    EXPECT_TRUE(Other->Down());
    EXPECT_FALSE(Button->Down());
    EXPECT_EQ(Button->State(), bsUp);
    Other->SetAllowAllUp(true);
    // AllowAllUp belongs to the group: set on one button, it reaches the other, and the last
    // button down may then be raised.
    EXPECT_TRUE(Button->AllowAllUp());
    Other->SetDown(false);
    EXPECT_FALSE(Other->Down());
}

TEST_F(ColorPickerTest, TakesAnEmptyGlyphFromTheAction) {
    auto* Images = new TImageList(Form.get());
    TBitmap Red(16, 16);
    Red.Canvas()->Brush()->SetColor(clRed);
    Red.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Images->Add(&Red, nullptr);
    auto* Actions = new TActionList(Form.get());
    // The action has just an image index; the picture comes from the list that its action list
    // points to, so both have to be linked before the button gets the action.
    Actions->SetImages(Images);
    auto* Action = new TAction(Form.get());
    Action->SetActionList(Actions);
    Action->SetImageIndex(0);
    Button->SetAction(Action);
    // The button's glyph was empty, so the action's image is copied into it.
    ASSERT_EQ(Button->Glyph()->Width(), 16);
    EXPECT_EQ(Button->Glyph()->Canvas()->Pixels(8, 8), clRed);
}

// ---- Glyphs -------------------------------------------------------------------------------

constexpr TColor Olive = 0x008080;

// A strip of 16 pixels wide images on olive (the transparent colour), each
// with a square of its colour in the middle.
std::unique_ptr<TBitmap> Strip(std::initializer_list<TColor> Colors, int32_t Height = 16) {
    // Two colours give a 32 x 16 bitmap with squares at x 4 to 12 and 20 to 28, from row 2 to 14.
    // The olive border around each square leaves the corners transparent.
    auto Bitmap = std::make_unique<TBitmap>(static_cast<int32_t>(Colors.size()) * 16, Height);
    TCanvas* Canvas = Bitmap->Canvas();
    Canvas->Brush()->SetColor(Olive);
    Canvas->FillRect(Rect(0, 0, Bitmap->Width(), Height));
    int32_t X = 0;
    for (TColor C : Colors) {
        Canvas->Brush()->SetColor(C);
        Canvas->FillRect(Rect(X + 4, 2, X + 12, Height - 2));
        X += 16;
    }
    return Bitmap;
}

// Image Index of Glyph drawn transparently on a PanelColor square.
TColor ImagePixel(TButtonGlyph& Glyph, int32_t Index, int X, int Y) {
    // The square is painted first, so reading PanelColor back means that the image is transparent
    // at that point.
    TBitmap Out(16, 16);
    Out.Canvas()->Brush()->SetColor(PanelColor);
    Out.Canvas()->FillRect(Rect(0, 0, 16, 16));
    ImageList_Draw(Glyph.GlyphList()->Handle(), Index, Out.Canvas()->Handle(), 0, 0, ILD_TRANSPARENT);
    return PixelColor(Out, X, Y);
}

// The count is width divided by height: 64 / 16 = 4. A width of 20 is no multiple of 16 and leaves
// the count set before it, and 96 / 16 = 6 is above the limit of 4, so the count falls back to 1.
TEST(ButtonGlyph, CountsTheImagesOfAStrip) {
    TButtonGlyph Glyph;
    Glyph.AssignGlyph(Strip({clRed, clBlue, clLime, clYellow}).get());
    EXPECT_EQ(Glyph.NumGlyphs(), 4);
    Glyph.AssignNumGlyphs(2);
    TBitmap Odd(20, 16);
    Glyph.AssignGlyph(&Odd);
    EXPECT_EQ(Glyph.NumGlyphs(), 2) << "20 x 16 keeps the count";
    Glyph.AssignGlyph(Strip({clRed, clRed, clRed, clRed, clRed, clRed}).get());
    EXPECT_EQ(Glyph.NumGlyphs(), 1) << "more than 4 is one wide image";
}

// The first place in the strip is the normal image and the second the disabled one. The states
// down and exclusive have no place in a strip of two and use the first; down even shares its index
// with up.
TEST(ButtonGlyph, MakesEachStatesImageFromItsPlaceInTheStrip) {
    TButtonGlyph Glyph;
    Glyph.AssignGlyph(Strip({clRed, clBlue}).get());
    const struct {
        TButtonState State;
        TColor Color;
    } Cases[] = {{bsUp, clRed}, {bsDisabled, clBlue}, {bsDown, clRed}, {bsExclusive, clRed}};
    for (const auto& C : Cases) {
        EXPECT_EQ(ImagePixel(Glyph, Glyph.ImageForState(C.State), 8, 8), C.Color) << C.State;
        EXPECT_EQ(ImagePixel(Glyph, Glyph.ImageForState(C.State), 1, 1), PanelColor) << C.State;
    }
    EXPECT_EQ(Glyph.ImageForState(bsDown), Glyph.ImageForState(bsUp));
}

// Black pixels turn into the shadow colour with a highlight one pixel right and down, and white
// ones become transparent. The source square covers 4 to 7, so pixel 8, 8 belongs to the highlight
// alone.
TEST(ButtonGlyph, EmbossesTheBlackPixelsOfASingleDisabledImage) {
    TBitmap Source(16, 16);
    Source.Canvas()->Brush()->SetColor(clWhite);
    Source.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Source.Canvas()->Brush()->SetColor(clBlack);
    Source.Canvas()->FillRect(Rect(4, 4, 8, 8));
    TButtonGlyph Glyph;
    Glyph.AssignGlyph(&Source);
    const int32_t Index = Glyph.ImageForState(bsDisabled);
    EXPECT_EQ(ImagePixel(Glyph, Index, 5, 5), ColorToRGB(clBtnShadow));
    EXPECT_EQ(ImagePixel(Glyph, Index, 8, 8), ColorToRGB(clBtnHighlight));  // one down-right of the last
    EXPECT_EQ(ImagePixel(Glyph, Index, 12, 2), PanelColor);
}

TEST(ButtonGlyph, GlyphsOfOneSizeShareAListThatGoesWithTheLast) {
    // Any glyph still alive from elsewhere would keep the cache and spoil the counts below.
    ASSERT_EQ(SharedGlyphCache, nullptr);
    {
        auto A = std::make_unique<TButtonGlyph>();
        auto B = std::make_unique<TButtonGlyph>();
        A->AssignGlyph(Strip({clRed}).get());
        B->AssignGlyph(Strip({clBlue}).get());
        // The images are asked for before the lists and counts are looked at, since each glyph's
        // image must be in the list by then.
        const int32_t IA = A->ImageForState(bsUp), IB = B->ImageForState(bsUp);
        ASSERT_NE(A->GlyphList(), nullptr);
        EXPECT_EQ(A->GlyphList(), B->GlyphList());
        EXPECT_NE(IA, IB);
        EXPECT_EQ(A->GlyphList()->UsedCount(), 2);
        // A freed slot is taken again.
        A->ReleaseImages();
        EXPECT_EQ(B->GlyphList()->UsedCount(), 1);
        A->AssignGlyph(Strip({clLime}).get());
        // The slot A gave back is used for its new image, so the index is the same and the list
        // still has 2 entries.
        EXPECT_EQ(A->ImageForState(bsUp), IA);
        EXPECT_EQ(B->GlyphList()->Count(), 2);
    }
    // Both glyphs went out of scope, and the shared cache went with the last of them.
    EXPECT_EQ(SharedGlyphCache, nullptr);
}

TEST(ButtonGlyph, PlacesTheIndicatorBesideGlyphAndCaption) {
    TBitmap Canvas(100, 40);
    TButtonGlyph Glyph;
    const TRect Face = Rect(1, 1, 44, 21);
    // With neither glyph nor caption the indicator takes the free face: the same 3, 3 to 25, 19
    // that the painting test finds on a 45 x 22 button at 96.
    TRect R = Glyph.Draw(Canvas.Canvas(), Face, {0, 0}, L"", blGlyphLeft, -1, 4, bsUp, true, 15, 0);
    const TRect Plain = Rect(3, 3, 25, 19);
    EXPECT_TRUE(EqualRect(&R, &Plain));
    Glyph.AssignGlyph(Strip({clRed}, 8).get());  // 16 x 8: two 8 x 8 images
    ASSERT_EQ(Glyph.NumGlyphs(), 2);
    R = Glyph.Draw(Canvas.Canvas(), Face, {1, 1}, L"", blGlyphLeft, 2, 4, bsUp, true, 15, 0);
    // The glyph 2 in from the face (and one more for the offset), centred
    // across; the indicator starts 4 right of the whole strip's width.
    EXPECT_EQ(R.left, 1 + 2 + 1 + 16 + 4);
    // The face is 20 high and the glyph 8: 1 + 13 / 2 + 1 = 8 in whole numbers, the last 1 being
    // the offset.
    EXPECT_EQ(R.top, 1 + (20 - 8 + 1) / 2 + 1);
    EXPECT_EQ(R.bottom, R.top + 8);
    // The first 8 x 8 image is cut out of the 16 pixels wide one, so its red covers columns 4 to 7
    // and column 5 is inside it.
    EXPECT_EQ(PixelColor(Canvas, 1 + 2 + 1 + 5, R.top + 4), clRed);
    EXPECT_EQ(PixelColor(Canvas, 1 + 2 + 1 + 1, R.top + 1), clBlack) << "olive is transparent";
    // Measured on the same canvas, and so in the same font, as the drawing below.
    const TSize Text = Canvas.Canvas()->TextExtent(L"Go");
    R = Glyph.Draw(Canvas.Canvas(), Rect(0, 0, 100, 60), {0, 0}, L"Go", blGlyphTop, -1, -1, bsUp, true, 15, 0);
    EXPECT_EQ(R.bottom - R.top, 6) << "a bar under the caption";
    // The same caption on a face 40 high instead of 60: there is less room below it, and the bar
    // stops at 40 - 2 = 38.
    R = Glyph.Draw(Canvas.Canvas(), Rect(0, 0, 100, 40), {0, 0}, L"Go", blGlyphTop, -1, -1, bsUp, true, 15, 0);
    EXPECT_EQ(R.bottom, 38) << "kept 2 pixels above the bottom";
    EXPECT_EQ(R.right - R.left, Text.cx);
}

}  // namespace
