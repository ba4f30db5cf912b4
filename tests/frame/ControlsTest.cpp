// Controls, the canvas, panels, labels, timers and actions with real
// windows: values that follow the parent, alignment, windows that follow the
// objects, mouse and key routing, painting and scaling.
#include "frame/Controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "frame/ExtCtrls.h"
#include "frame/ImgList.h"
#include "frame/Forms.h"
#include "frame/StdCtrls.h"
#include "tests/support/Gui.h"

namespace {

// A form with a panel holding a label, made afresh for every test.
class ControlsTest : public testing::Test {
protected:
    // The panel covers 120 x 60 at 10,10 of the form, and the label 30 x 16 at 20,20 of the panel.
    // In panel coordinates, which the mouse tests use, 25,22 is therefore on the label, at its own
    // 5,2, and 5,5 is on the bare panel.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Panel = new TPanel(Form.get());
        Panel->SetBevelOuter(bvNone);
        Panel->SetBounds(10, 10, 120, 60);
        Panel->SetParent(Form.get());
        Label = new TLabel(Form.get());
        Label->SetAutoSize(false);
        Label->SetBounds(20, 20, 30, 16);
        Label->SetParent(Panel);
    }

    // Sizes the form so that its client area is Width x Height.
    void SetClientSize(int Width, int Height) {
        // The window must exist before its style can be read. AdjustWindowRectEx grows the client
        // rectangle by the frame that this style brings, moving left and top below zero, so the
        // outer size is taken from the differences of the edges.
        Form->HandleNeeded();
        RECT Frame = {0, 0, Width, Height};
        AdjustWindowRectEx(&Frame, GetWindowLongW(Form->Handle(), GWL_STYLE), FALSE, 0);
        Form->SetBounds(0, 0, RectWidth(Frame), RectHeight(Frame));
        ASSERT_EQ(Form->ClientWidth(), Width);
    }

    // The form is freed after each test by the pointer. The panel and the label have it as owner
    // and are plain pointers into it.
    std::unique_ptr<TForm> Form;
    TPanel* Panel;
    TLabel* Label;
};

// One value that a child can take over from its parent. SetValue turns 0 and 1 into two distinct
// settings and Value turns the setting back into 0 or 1, so one test body serves colours, fonts
// and flags alike.
struct TParentValueCase {
    const char* Name;
    std::function<void(TWinControl*, int)> SetValue;  // 0 or 1
    std::function<int(TWinControl*)> Value;
    std::function<bool(TWinControl*)> FollowsParent;
    std::function<void(TWinControl*)> Follow;
};

const TParentValueCase ParentValueCases[] = {
    {"colour", [](TWinControl* C, int V) { C->SetColor(V ? clRed : clBlue); },
     [](TWinControl* C) { return int(C->Color() == clRed); }, [](TWinControl* C) { return C->ParentColor(); },
     [](TWinControl* C) { C->SetParentColor(true); }},
    {"font", [](TWinControl* C, int V) { C->Font()->SetHeight(V ? -20 : -10); },
     [](TWinControl* C) { return int(C->Font()->Height() == -20); }, [](TWinControl* C) { return C->ParentFont(); },
     [](TWinControl* C) { C->SetParentFont(true); }},
    {"show hint", [](TWinControl* C, int V) { C->SetShowHint(V); }, [](TWinControl* C) { return int(C->ShowHint()); },
     [](TWinControl* C) { return C->ParentShowHint(); }, [](TWinControl* C) { C->SetParentShowHint(true); }},
    {"double buffering", [](TWinControl* C, int V) { C->SetDoubleBuffered(V); },
     [](TWinControl* C) { return int(C->DoubleBuffered()); }, [](TWinControl* C) { return C->ParentDoubleBuffered(); },
     [](TWinControl* C) { C->SetParentDoubleBuffered(true); }},
    {"reading order", [](TWinControl* C, int V) { C->SetBiDiMode(V ? bdRightToLeft : bdLeftToRight); },
     [](TWinControl* C) { return int(C->BiDiMode() == bdRightToLeft); }, [](TWinControl* C) { return C->ParentBiDiMode(); },
     [](TWinControl* C) { C->SetParentBiDiMode(true); }},
};

TEST_F(ControlsTest, ChildrenFollowTheParentsValuesUntilTheyAreSet) {
    for (const TParentValueCase& C : ParentValueCases) {
        SCOPED_TRACE(C.Name);
        auto* Child = new TPanel(Form.get());
        // Following is switched on by hand, so no row depends on a new panel's defaults. The form
        // gets its value before the insertion, so SetParent itself has to bring it over.
        C.Follow(Child);
        C.SetValue(Form.get(), 1);
        Child->SetParent(Form.get());
        EXPECT_EQ(C.Value(Child), 1) << "taken on insertion";
        C.SetValue(Form.get(), 0);
        EXPECT_EQ(C.Value(Child), 0) << "follows";
        // Setting the child's own value is what ends the following; nothing else switches it off
        // here.
        C.SetValue(Child, 1);
        EXPECT_FALSE(C.FollowsParent(Child));
        // The form already stands at 0, so it goes to 1 and back. That makes real changes which a
        // child still following would take, and leaves the form at 0, different from the child's
        // 1.
        C.SetValue(Form.get(), 1);
        C.SetValue(Form.get(), 0);
        EXPECT_EQ(C.Value(Child), 1) << "keeps its own";
        // Switching the following on again fetches the parent's present value at once, without
        // waiting for its next change.
        C.Follow(Child);
        EXPECT_EQ(C.Value(Child), 0) << "follows again";
        EXPECT_TRUE(C.FollowsParent(Child));
        delete Child;
    }
}

TEST_F(ControlsTest, AlignedControlsShareTheClientAreaInOrder) {
    struct TAligned {
        TAlign Align;
        TRect Bounds;    // before
        TRect Expected;  // in a 300 x 200 client area
    };
    // Top and bottom panels take the full width first: 30 + 20 at the top and 10 at the bottom
    // leave 200 - 60 = 140 in height, starting at 50. Left and right then take 40 and 25 from the
    // width, so the client panel gets 300 - 65 = 235, starting at 40. The second top panel has Top
    // 50 beforehand, which puts it after the first.
    const TAligned Cases[] = {
        {alTop, Bounds(0, 0, 10, 30), Bounds(0, 0, 300, 30)},
        {alTop, Bounds(0, 50, 10, 20), Bounds(0, 30, 300, 20)},  // below the other top one
        {alBottom, Bounds(0, 0, 10, 10), Bounds(0, 190, 300, 10)},
        {alLeft, Bounds(0, 0, 40, 10), Bounds(0, 50, 40, 140)},
        {alRight, Bounds(0, 0, 25, 10), Bounds(275, 50, 25, 140)},
        {alClient, Bounds(0, 0, 1, 1), Bounds(40, 50, 235, 140)},
    };
    Panel->SetVisible(false);
    SetClientSize(300, 200);
    std::vector<TPanel*> Panels;
    for (const TAligned& A : Cases) {
        auto* P = new TPanel(Form.get());
        P->SetBounds(A.Bounds.left, A.Bounds.top, RectWidth(A.Bounds), RectHeight(A.Bounds));
        P->SetParent(Form.get());
        P->SetAlign(A.Align);
        Panels.push_back(P);
    }
    for (size_t I = 0; I < Panels.size(); ++I) {
        const TRect R = Panels[I]->BoundsRect();
        EXPECT_TRUE(EqualRect(&R, &Cases[I].Expected))
            << "panel " << I << ": " << R.left << "," << R.top << " " << RectWidth(R) << "x" << RectHeight(R);
    }
    // A form wider by 100 has a client area wider by 100. The client panel grows from 235 to 335,
    // while the right one keeps its width and moves from 275 to 375.
    Form->SetWidth(Form->Width() + 100);
    EXPECT_EQ(Panels[5]->Width(), 335) << "the client panel takes the new width";
    EXPECT_EQ(Panels[4]->Left(), 375);
}

// A drag of the splitter resizes the panel left of it as the pointer moves,
// but leaves it and the client panel right of it MinSize wide at least.
TEST_F(ControlsTest, ASplitterResizesThePanelBeforeIt) {
    struct TDrag {
        int By;        // pointer move from the press
        int Expected;  // width of the left panel
    };
    // Each drag starts from a width of 100. A move by 500 is cut to 267, which leaves 3 for the
    // splitter and 30 for the right panel; a move by -200 is cut to 30. The last drag leaves 80,
    // which the check after the loop relies on.
    const TDrag Drags[] = {{50, 150}, {500, 300 - 3 - 30}, {-200, 30}, {0, 100}, {-20, 80}};
    Panel->SetVisible(false);
    SetClientSize(300, 200);
    Form->Show();
    auto* Left = new TPanel(Form.get());
    Left->SetParent(Form.get());
    Left->SetAlign(alLeft);
    auto* Splitter = new TSplitter(Form.get());
    Splitter->SetParent(Form.get());
    auto* Right = new TPanel(Form.get());
    Right->SetParent(Form.get());
    Right->SetAlign(alClient);
    int Moves = 0;
    Splitter->OnMoved = [&](TObject*) { ++Moves; };

    const TPoint Press = Splitter->ClientToScreen({1, 40});
    // WM_SETCURSOR carries no position, so the real pointer has to be on the splitter before the
    // message is sent. It goes to the form's window, through which the splitter gets its mouse
    // messages too.
    SetCursorPos(Press.x, Press.y);
    SendMessageW(Form->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Form->Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));

    for (const TDrag& D : Drags) {
        SCOPED_TRACE(D.By);
        // The reset moves the splitter as well, so its position is read afterwards.
        Left->SetWidth(100);
        const int X = Splitter->Left() + 1;
        SendMouse(*Form, WM_LBUTTONDOWN, X, 40);
        // The pointer moves in two steps, and the width has to come from the distance to the
        // press, not from a sum over the messages. For 50 the steps are 25 and 50 from the press,
        // which gives 150; adding them up would give 175.
        SendMouse(*Form, WM_MOUSEMOVE, X + D.By / 2, 40);
        SendMouse(*Form, WM_MOUSEMOVE, X + D.By, 40);
        EXPECT_EQ(Left->Width(), D.Expected) << "while dragging";
        SendMouse(*Form, WM_LBUTTONUP, X + D.By, 40);
        EXPECT_EQ(Splitter->Left(), D.Expected);
        EXPECT_EQ(Right->Left(), D.Expected + 3);
    }
    // Five drags were made, but the one by 0 ended at the width it began with and reports nothing.
    EXPECT_EQ(Moves, 4) << "after each drag that changed the size";
    // A move after the release must not resize, although it is a point away from where the last
    // press was.
    SendMouse(*Form, WM_MOUSEMOVE, Splitter->Left() + 2, 40);
    EXPECT_EQ(Left->Width(), 80) << "the release ends the drag";
}

TEST_F(ControlsTest, WindowsFollowTheControls) {
    Form->Show();
    // This handle is used to the end of the test, so the changes below must reach this very
    // window. A control that made itself a new window for one of them would fail the checks that
    // follow.
    const HWND Wnd = Panel->Handle();
    EXPECT_EQ(GetParent(Wnd), Form->Handle());
    EXPECT_TRUE(IsWindowVisible(Wnd)) << "made with the parent's window";

    Panel->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(Wnd));
    Panel->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(Wnd));
    Panel->SetTabStop(true);
    EXPECT_TRUE(GetWindowLongW(Wnd, GWL_STYLE) & WS_TABSTOP);

    Panel->SetCaption(L"one");
    wchar_t Text[16];
    GetWindowTextW(Wnd, Text, 16);
    EXPECT_STREQ(Text, L"one");
    // From here the window is also changed from outside, first its text and later its place, and
    // the object has to report the new state.
    SetWindowTextW(Wnd, L"two");
    EXPECT_EQ(Panel->Caption(), L"two") << "the window's text is the caption";

    Panel->SetBounds(5, 6, 70, 40);
    RECT R;
    GetWindowRect(Wnd, &R);
    EXPECT_EQ(RectWidth(R), 70);
    // The control's bounds must follow a move made by the system's call, too. The position 8,9 set
    // here is the one the screen coordinates below are built on.
    SetWindowPos(Wnd, nullptr, 8, 9, 50, 30, SWP_NOZORDER);
    EXPECT_EQ(Panel->BoundsRect().left, 8);
    EXPECT_EQ(Panel->Width(), 50);

    const TPoint Screen = Label->ClientToScreen({1, 2});
    EXPECT_EQ(Label->ScreenToClient(Screen).y, 2);
    // The label's point 1,2 is reached through the panel at 8,9 and the label at 20,20 in it,
    // which makes 29,31 in the form's client area.
    POINT Expected = {8 + 20 + 1, 9 + 20 + 2};
    ClientToScreen(Form->Handle(), &Expected);
    EXPECT_EQ(Screen.x, Expected.x);
    EXPECT_EQ(Screen.y, Expected.y);
}

TEST_F(ControlsTest, AControlWithoutParentHasNoWindow) {
    // A panel's window is a child window and needs a parent's window to be made in, so asking for
    // the handle raises an error instead of returning null.
    TPanel Orphan(nullptr);
    EXPECT_THROW(Orphan.Handle(), EInvalidOperation);
}

// ---- Mouse and keys --------------------------------------------------------------

TEST_F(ControlsTest, ClicksGoToTheControlUnderThePressAndReleaseInside) {
    Form->Show();
    std::vector<String> Log;
    Label->OnClick = [&](TObject*) { Log.push_back(L"label"); };
    Panel->OnClick = [&](TObject*) { Log.push_back(L"panel"); };
    Label->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        Log.push_back(L"down " + std::to_wstring(X) + L"," + std::to_wstring(Y));
    };

    // The point 25,22 of the panel's window is 5,2 in the label, and the label's handler gets the
    // latter. Press and release both fall inside, so the click follows the "down" entry.
    SendMouse(*Panel, WM_LBUTTONDOWN, 25, 22);
    // The label has no window that could capture the mouse. The system's capture is therefore on
    // the panel's window, and the label is noted as the control the messages go to.
    EXPECT_TRUE(Label->MouseCapture());
    EXPECT_EQ(GetCapture(), Panel->Handle()) << "the parent's window holds it";
    SendMouse(*Panel, WM_LBUTTONUP, 25, 22);
    EXPECT_FALSE(Label->MouseCapture());

    SendMouse(*Panel, WM_LBUTTONDOWN, 5, 5);
    SendMouse(*Panel, WM_LBUTTONUP, 5, 5);

    SendMouse(*Panel, WM_LBUTTONDOWN, 25, 22);
    // The label ends at 50,36, so 90,50 is outside it though still on the panel. The panel gets no
    // click either, because the press was not on it.
    SendMouse(*Panel, WM_LBUTTONUP, 90, 50);  // released outside: no click

    EXPECT_EQ(Log, (std::vector<String>{L"down 5,2", L"label", L"panel", L"down 5,2"}));
}

TEST_F(ControlsTest, MouseEnterAndLeaveAreReportedOnce) {
    Form->Show();
    // The real pointer has to be over the panel, since TrackMouseEvent watches the pointer and not
    // the sent messages. With the pointer elsewhere the leave message could come too early.
    const TPoint Over = Panel->ClientToScreen({5, 5});
    SetCursorPos(Over.x, Over.y);
    std::vector<String> Log;
    Panel->OnMouseEnter = [&](TObject*) { Log.push_back(L"panel enter"); };
    Panel->OnMouseLeave = [&](TObject*) { Log.push_back(L"panel leave"); };
    Label->OnMouseEnter = [&](TObject*) { Log.push_back(L"label enter"); };
    Label->OnMouseLeave = [&](TObject*) { Log.push_back(L"label leave"); };
    SendMouse(*Panel, WM_MOUSEMOVE, 5, 5);
    // Going onto the label enters it without leaving the panel that holds it. The next move stays
    // on the label and must add no entry, and the one after leaves the label without a second
    // "panel enter".
    SendMouse(*Panel, WM_MOUSEMOVE, 25, 22);
    SendMouse(*Panel, WM_MOUSEMOVE, 26, 22);
    SendMouse(*Panel, WM_MOUSEMOVE, 5, 5);
    SetCursorPos(1000, 900);  // away from the form
    // The system delivers WM_MOUSELEAVE through the message queue some time after the pointer has
    // gone, so messages are pumped until it arrives.
    ASSERT_TRUE(PumpUntil([&] { return Log.size() == 4 && Log.back() == L"panel leave"; }))
        << "TrackMouseEvent sent no WM_MOUSELEAVE; " << testing::PrintToString(Log);
    EXPECT_EQ(Log, (std::vector<String>{L"panel enter", L"label enter", L"label leave", L"panel leave"}));
}

TEST_F(ControlsTest, TheCursorOfTheControlUnderTheMouseIsShown) {
    Form->Show();
    Label->SetCursor(crHandPoint);
    Panel->SetCursor(crIBeam);
    struct TCursorCase {
        TPoint Client;
        LPCWSTR Expected;
    };
    // Both messages go to the panel's window. That the label's cursor is shown in the first case
    // can come only from looking up the control under the pointer.
    for (const TCursorCase C : {TCursorCase{{25, 22}, IDC_HAND}, TCursorCase{{5, 5}, IDC_IBEAM}}) {
        const TPoint P = Panel->ClientToScreen(C.Client);
        SetCursorPos(P.x, P.y);
        SendMessageW(Panel->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Panel->Handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, C.Expected)) << C.Client.x;
    }
}

TEST_F(ControlsTest, ADraggedControlDropsOnTheControlUnderTheMouse) {
    Form->Show();
    std::vector<String> Log;
    auto Name = [&](TObject* Object) -> String {
        if (Object == Panel) return L"panel";
        return Object == Label ? L"label" : L"none";
    };
    auto At = [](int X, int Y) { return L" at " + std::to_wstring(X) + L"," + std::to_wstring(Y); };
    // The last parameter, whether a drop is accepted, is left as it comes. The drop below still
    // happens, so a control with an OnDragOver handler accepts unless the handler says otherwise.
    Label->OnDragOver = [&](TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool&) {
        // The texts are indexed by TDragState, so their order must match the order of its values:
        // enter, leave, move.
        static const wchar_t* const States[] = {L"enter", L"leave", L"move"};
        Log.push_back(Name(Sender) + L" " + States[State] + L" from " + Name(Source) + At(X, Y));
    };
    Label->OnDragDrop = [&](TObject* Sender, TObject* Source, int X, int Y) {
        Log.push_back(Name(Sender) + L" drop from " + Name(Source) + At(X, Y));
    };
    Panel->OnEndDrag = [&](TObject* Sender, TObject* Target, int X, int Y) {
        Log.push_back(Name(Sender) + L" end on " + Name(Target) + At(X, Y));
    };
    const TPoint Start = Panel->ClientToScreen({5, 5});
    SetCursorPos(Start.x, Start.y);
    // With true the drag begins at once, without waiting for the pointer to move. The pointer is
    // over the panel itself at that moment, so the panel is also the first possible target.
    Panel->BeginDrag(true);
    EXPECT_TRUE(Panel->Dragging());
    EXPECT_EQ(GetCursor(), Screen->Cursors(crNoDrop)) << "the panel has no OnDragOver";

    // The window that holds the mouse follows it.
    const TPoint OnLabel = Panel->ClientToScreen({25, 22});
    SetCursorPos(OnLabel.x, OnLabel.y);
    POINT P = OnLabel;
    // Mouse messages carry client coordinates of the window that gets them, so the screen point is
    // converted for the window holding the capture, whichever that is.
    ScreenToClient(GetCapture(), &P);
    SendMessageW(GetCapture(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(P.x, P.y));
    EXPECT_NE(GetCursor(), Screen->Cursors(crNoDrop));
    SendMessageW(GetCapture(), WM_LBUTTONUP, 0, MAKELPARAM(P.x, P.y));

    // On release the target is told that the drag leaves it before it gets the drop, and the
    // source hears of the end last. The coordinates are the label's in all five entries, also in
    // the panel's OnEndDrag.
    EXPECT_EQ(Log, (std::vector<String>{L"label enter from panel at 5,2", L"label move from panel at 5,2",
                                        L"label leave from panel at 5,2", L"label drop from panel at 5,2",
                                        L"panel end on label at 5,2"}));
    EXPECT_FALSE(Panel->Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlsTest, KeyEventsMayConsumeTheKey) {
    std::vector<String> Log;
    Panel->OnKeyDown = [&](TObject*, WORD& Key, TShiftState Shift) {
        Log.push_back(L"down " + std::to_wstring(Key) + (Shift.Contains(ssAlt) ? L" alt" : L""));
        Key = 0;
    };
    Panel->OnKeyPress = [&](TObject*, Char& Key) { Log.push_back(String(L"press ") + Key); };
    // The messages are sent straight to the window, so TranslateMessage makes no WM_CHAR from the
    // key presses, and the character is sent separately. In the second message bit 29 of the last
    // argument says that Alt is held, which is where " alt" comes from; the lowest bits are a
    // repeat count of 1.
    SendMessageW(Panel->Handle(), WM_KEYDOWN, 'A', 1);
    SendMessageW(Panel->Handle(), WM_SYSKEYDOWN, 'B', 0x20000001);
    SendMessageW(Panel->Handle(), WM_CHAR, L'a', 1);
    EXPECT_EQ(Log, (std::vector<String>{L"down 65", L"down 66 alt", L"press a"}));
}

// Typing into an edit box: the system's edit control takes what no handler
// ate, and a form with KeyPreview sees (and may eat) the keys first.
TEST_F(ControlsTest, AFormWithKeyPreviewSeesTheKeysOfItsEditBoxFirst) {
    for (bool KeyPreview : {false, true}) {
        SCOPED_TRACE(KeyPreview ? "key preview" : "no key preview");
        auto* Edit = new TEdit(Form.get());
        Edit->SetParent(Panel);
        Form->SetKeyPreview(KeyPreview);
        // The handler is set in both passes. Without KeyPreview it must not see the edit's keys,
        // so "axb" arrives whole; with it the x is set to 0 and the edit control never gets it.
        Form->OnKeyPress = [](TObject*, Char& Key) {
            if (Key == L'x') Key = 0;
        };
        for (Char Key : String(L"axb")) SendMessageW(Edit->Handle(), WM_CHAR, Key, 1);
        wchar_t Text[16] = {};
        GetWindowTextW(Edit->Handle(), Text, std::size(Text));
        EXPECT_STREQ(Text, KeyPreview ? L"ab" : L"axb");
        // The next pass needs an edit that starts out empty.
        delete Edit;
    }
}

// A read-only buttoned edit: the program sets its text, typing does not; the
// button sits at the right end, keeps the text off its room while shown, draws
// its image and reports a click as the edit's.
TEST_F(ControlsTest, AButtonedEditReportsItsButtonAndKeepsTheTextOffIt) {
    TImageList Images(nullptr);
    Images.SetWidth(16);
    Images.SetHeight(16);
    TBitmap Red(16, 16);
    Red.Canvas()->Brush()->SetColor(clRed);
    Red.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Images.Add(&Red, nullptr);
    auto* Edit = new TButtonedEdit(Form.get());
    Edit->SetBounds(0, 0, 110, 24);
    Edit->SetBorderStyle(bsNone);
    Edit->SetReadOnly(true);
    // All three colour bytes are the same, so the value reads alike in either byte order.
    Edit->SetColor(0xDCDCDC);
    Edit->SetImages(&Images);
    Edit->RightButton()->SetImageIndex(0);
    Edit->SetParent(Panel);
    std::vector<TObject*> Clicks;
    Edit->OnRightButtonClick = [&](TObject* Sender) { Clicks.push_back(Sender); };

    // EM_GETMARGINS returns the left margin in the low word and the right one in the high word.
    auto RightMargin = [Edit] { return HIWORD(SendMessageW(Edit->Handle(), EM_GETMARGINS, 0, 0)); };
    EXPECT_EQ(RightMargin(), 0) << "a hidden button takes no room";
    Edit->RightButton()->SetVisible(true);
    const TRect Button = Edit->RightButton()->BoundsRect();
    EXPECT_EQ(Button.right, Edit->ClientWidth());
    EXPECT_EQ(RightMargin(), RectWidth(Button));

    Edit->SetText(L"set");
    // The system's edit control refuses typed characters when it is read-only, but takes a text
    // set by the program, so "set" must be unchanged.
    SendMessageW(Edit->Handle(), WM_CHAR, L'x', 1);
    EXPECT_EQ(Edit->Text(), L"set") << "read-only";

    // The centre is in the edit's coordinates, as the pixel check below needs it. For the mouse
    // messages the button's left edge is subtracted from X.
    const int CentreX = (Button.left + Button.right) / 2, CentreY = (Button.top + Button.bottom) / 2;
    SendMouse(*Edit->RightButton(), WM_LBUTTONDOWN, CentreX - Button.left, CentreY);
    SendMouse(*Edit->RightButton(), WM_LBUTTONUP, CentreX - Button.left, CentreY);
    EXPECT_EQ(Clicks, std::vector<TObject*>{Edit});

    Form->Show();
    TBitmap Bitmap;
    PaintScreen(*Edit, Bitmap);
    EXPECT_EQ(PixelColor(Bitmap, CentreX, CentreY), clRed) << "the button's image";
    // The edit still draws its text around the button.
    Edit->Font()->SetColor(clBlue);
    Edit->SetText(L"WWW");
    PaintScreen(*Edit, Bitmap);
    int Blue = 0;
    // The count stops at the button's left edge, so its image can't contribute. Just the pixels of
    // exactly the font's colour count; smoothed edges have other shades, which is why the bound is
    // low.
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Button.left; ++X) Blue += PixelColor(Bitmap, X, Y) == clBlue;
    EXPECT_GT(Blue, 10) << "the text";

    // A read-only edit asks its parent for a static control's colours.
    TBitmap Surface(1, 1);
    // The window that handles the message sets the text background on the device context it is
    // given and returns the brush for the rest. Both are checked, as an edit with differing ones
    // would show boxes behind its text. The small bitmap merely supplies a context.
    const HDC DC = Surface.Canvas()->Handle();
    const auto Brush = reinterpret_cast<HBRUSH>(SendMessageW(
        Panel->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(Edit->Handle())));
    LOGBRUSH Fill{};
    ASSERT_TRUE(Brush && GetObjectW(Brush, sizeof(Fill), &Fill));
    EXPECT_EQ(Fill.lbColor, 0xDCDCDCu);
    EXPECT_EQ(GetBkColor(DC), 0xDCDCDCu);

    Edit->RightButton()->SetVisible(false);
    EXPECT_EQ(RightMargin(), 0);
}

// ---- Painting ------------------------------------------------------------------------

TEST_F(ControlsTest, PanelsAndLabelsPaintTheirColoursAndCaptions) {
    Panel->SetColor(clBlue);
    Label->SetColor(clLime);
    auto* Transparent = new TLabel(Form.get());
    Transparent->SetAutoSize(false);
    Transparent->SetBounds(60, 20, 30, 16);
    Transparent->SetTransparent(true);
    Transparent->SetParent(Panel);
    TBitmap Bitmap;
    PaintClient(*Panel, Bitmap);
    // The points lie two pixels inside their areas: the panel from 0,0, the label from 20,20 and
    // the transparent label from 60,20. The last one must show the panel's blue, not a colour of
    // its own.
    EXPECT_EQ(PixelColor(Bitmap, 2, 2), clBlue);
    EXPECT_EQ(PixelColor(Bitmap, 22, 22), clLime);
    EXPECT_EQ(PixelColor(Bitmap, 62, 22), clBlue) << "a transparent label leaves the panel";

    Panel->SetCaption(L"WWWW");
    Panel->Font()->SetColor(clRed);
    PaintClient(*Panel, Bitmap);
    int Red = 0;
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X) Red += PixelColor(Bitmap, X, Y) == clRed;
    EXPECT_GT(Red, 10) << "the caption";
}

TEST_F(ControlsTest, AnAutoSizedLabelTakesTheSizeOfItsText) {
    Label->SetAutoSize(true);
    Label->SetCaption(L"Hello");
    const int Short = Label->Width();
    Label->SetCaption(L"Hello, world");
    EXPECT_GT(Label->Width(), Short);
    // A negative height is the height of the characters without the leading above them, so a line
    // of this font is at least 30 high.
    Label->Font()->SetHeight(-30);
    EXPECT_GE(Label->Height(), 30);
}

TEST(Canvas, ChangingSelectedToolsLeaksNoGdiObjects) {
    TBitmap Bitmap(8, 8);
    TCanvas* C = Bitmap.Canvas();
    auto Draw = [C](int I) {
        C->Brush()->SetColor(I % 2 ? clRed : clBlue);
        C->Pen()->SetColor(I % 2 ? clRed : clBlue);
        C->Font()->SetHeight(-10 - I % 2);
        C->FillRect(Rect(0, 0, 8, 8));
        C->MoveTo(0, 0);
        C->LineTo(8, 0);
        C->TextOut(0, 0, L"x");
    };
    Draw(0);
    const DWORD Before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int I = 1; I <= 101; ++I) Draw(I);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), Before + 2);
    EXPECT_EQ(PixelColor(Bitmap, 4, 4), clRed) << "the last brush";
    C->Brush()->SetStyle(bsClear);
    C->Brush()->SetColor(clRed);
    EXPECT_EQ(C->Brush()->Style(), bsSolid) << "a colour makes a clear brush solid again";
}

// A background mode set on the handle holds until the brush style changes;
// the canvas's own text is drawn on its brush and leaves the mode as it was.
TEST(Canvas, ACallersBackgroundModeHoldsUntilTheBrushStyleChanges) {
    TBitmap Bitmap(16, 16);
    TCanvas* C = Bitmap.Canvas();
    C->Brush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, 16, 16));
    // The steps share one canvas and build on each other. A new colour in the second step leaves a
    // solid brush solid, so the caller's mode stays. In the fifth step the same call turns a clear
    // brush solid, and this change of style brings OPAQUE back.
    const struct {
        const char* Name;
        std::function<void()> Step;
        int Expected;
    } Steps[] = {
        {"the caller's mode", [C] { SetBkMode(C->Handle(), TRANSPARENT); }, TRANSPARENT},
        {"a new brush colour", [C] { C->Brush()->SetColor(clBlue); }, TRANSPARENT},
        {"a new font", [C] { C->Font()->SetHeight(-12); }, TRANSPARENT},
        {"a clear brush", [C] { C->Brush()->SetStyle(bsClear); }, TRANSPARENT},
        {"a solid brush again", [C] { C->Brush()->SetColor(clBlue); }, OPAQUE},
        {"the caller's mode again", [C] { SetBkMode(C->Handle(), TRANSPARENT); }, TRANSPARENT},
        {"a blank drawn by the canvas", [C] { C->TextOut(0, 0, L"  "); }, TRANSPARENT},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        Step.Step();
        EXPECT_EQ(GetBkMode(C->TextHandle()), Step.Expected);
    }
    // The two blanks were drawn while the handle's mode was TRANSPARENT. Blue over the white fill
    // shows that the canvas switched to an opaque background for its own text and then restored
    // the mode.
    EXPECT_EQ(PixelColor(Bitmap, 2, 2), clBlue) << "the canvas's text is drawn on its solid brush";
}

// A font is remade for a new face name only; the GDI font and a font
// assigned from it take the name, and renaming one leaves the other as it was.
TEST(Fonts, ANewFaceNameRemakesTheFontAndTheSameOneDoesNot) {
    TFont Font;
    int Changes = 0;
    Font.OnChange = [&Changes](TObject*) { ++Changes; };
    // Changes is the running total after each step. The first name is the one a new font already
    // has, so it counts 0, and the repeated Arial leaves the total at 1.
    const struct {
        const wchar_t* Name;
        int Changes;
    } Steps[] = {{L"Tahoma", 0}, {L"Arial", 1}, {L"Arial", 1}, {L"Courier New", 2}, {L"Tahoma", 3}};
    for (const auto& Step : Steps) {
        SCOPED_TRACE(testing::Message() << Step.Name);
        Font.SetName(Step.Name);
        EXPECT_EQ(Changes, Step.Changes);
        LOGFONTW Made{};
        // GetObjectW returns the number of bytes it filled in, so a full structure is certain
        // before the face name is read. The name comes from the GDI font and not from the object's
        // own field.
        ASSERT_EQ(GetObjectW(Font.Handle(), sizeof(Made), &Made), static_cast<int>(sizeof(Made)));
        EXPECT_STREQ(Made.lfFaceName, Step.Name);
    }
    TFont Assigned;
    Assigned.Assign(&Font);
    Assigned.SetName(L"Arial");
    EXPECT_EQ(Font.Name(), L"Tahoma");
    EXPECT_EQ(Assigned.Name(), L"Arial");
    // Neither copying from the font nor renaming the copy may run the handler of the font copied
    // from.
    EXPECT_EQ(Changes, 3);
}

TEST(Colors, StringToColorReadsNamesAndIntegers) {
    // Names are matched without regard to case. Other texts are read as integers, with $ for
    // hexadecimal, and the number is the colour as it stands, with no bytes swapped.
    const struct {
        const wchar_t* Text;
        TColor Color;
    } Cases[] = {{L"clRed", clRed},   {L"CLBTNFACE", clBtnFace},
                 {L"clNone", clNone}, {L"$CC6600", 0xCC6600},
                 {L"$ff", 0xFF},      {L"255", 255},
                 {L"-1", -1}};
    for (const auto& C : Cases) EXPECT_EQ(StringToColor(C.Text), C.Color) << C.Text;
    // A name without its prefix, a $ without digits and a number with a letter after it are all
    // refused, and the message quotes the whole text.
    for (const wchar_t* Text : {L"Red", L"$", L"12a"}) {
        try {
            StringToColor(Text);
            ADD_FAILURE() << "no error for " << Text;
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message, Format(L"'%s' is not a valid integer value", Text));
        }
    }
}

// ---- Scaling --------------------------------------------------------------------------

TEST_F(ControlsTest, ScalingMovesEdgesAndScalesOwnFonts) {
    // The label must have a font of its own here, so that its height is scaled itself and not
    // taken from the panel.
    Label->SetParentFont(false);
    Label->Font()->SetHeight(-11);
    auto* Neighbour = new TLabel(Form.get());
    Neighbour->SetAutoSize(false);
    Neighbour->SetBounds(50, 20, 15, 16);  // touches the label's right edge
    Neighbour->SetParent(Panel);
    // Going from 96 to 144 multiplies by 1.5. The label's edges 20 and 50 become 30 and 75, and
    // the neighbour's left edge 50 becomes 75 as well, so the two still meet. The font height -11
    // becomes -16.5 and is rounded to -17, away from zero.
    Panel->ScaleForPPI(144);
    EXPECT_EQ(Panel->CurrentPPI(), 144);
    EXPECT_EQ(Label->CurrentPPI(), 144);
    const TRect R = Label->BoundsRect();
    EXPECT_EQ(R.left, 30);
    EXPECT_EQ(R.top, 30);
    EXPECT_EQ(R.right, 75);
    EXPECT_EQ(Neighbour->Left(), R.right) << "still touching";
    EXPECT_EQ(Label->Font()->Height(), -17);
    EXPECT_EQ(Panel->Width(), 180);
}

// ---- Utility windows, timers and actions -------------------------------------------

TEST(AllocateHWnd, AWindowMayBeDeallocatedInItsOwnMessageAndErrorsAreReported) {
    HWND Wnd = nullptr;
    String Reported;
    Application->OnException = [&](TObject*, std::exception_ptr E) { Reported = ExceptionMessage(E); };
    // The handler holds Wnd by reference because the handle is known only after AllocateHWnd
    // returns. Errors must not pass through the system's message call, so the one thrown here ends
    // in Application's OnException instead of reaching SendMessageW's caller.
    Wnd = AllocateHWnd([&](TMessage& Message) {
        if (Message.Msg == WM_APP) throw EConvertError(L"in a utility window");
        // The window goes away while its own message is still being handled, so the code that
        // called the handler must not need the window afterwards.
        if (Message.Msg == WM_APP + 1) DeallocateHWnd(Wnd);
    });
    SendMessageW(Wnd, WM_APP, 0, 0);
    EXPECT_EQ(Reported, L"in a utility window");
    SendMessageW(Wnd, WM_APP + 1, 0, 0);
    EXPECT_FALSE(IsWindow(Wnd));
    // The handler refers to a local variable of this test, while Application lives on.
    Application->OnException = nullptr;
}

TEST(Timer, TicksAndMayBeFreedInItsOwnTick) {
    auto* Timer = new TTimer(nullptr);
    Timer->SetInterval(10);
    int Ticks = 0;
    // The third tick deletes the timer from inside its own call. Setting the pointer to null
    // afterwards is what ends the wait below, and the count of 3 shows that no tick came after it.
    Timer->SetOnTimer([&](TObject*) {
        if (++Ticks == 3) {
            delete Timer;
            Timer = nullptr;
        }
    });
    // Ticks arrive as messages, so the test has to pump them.
    ASSERT_TRUE(PumpUntil([&] { return Timer == nullptr; }));
    EXPECT_EQ(Ticks, 3);
}

TEST_F(ControlsTest, ControlsShowTheirActionAndRunIt) {
    auto* Action = new TAction(Form.get());
    Action->SetCaption(L"Act");
    Action->SetHint(L"does it");
    int Executed = 0;
    Action->OnExecute = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Action);
        // During the run the action names the control that set it off, while the sender is the
        // action itself.
        EXPECT_EQ(Action->ActionComponent(), Label);
        ++Executed;
    };
    Label->SetAction(Action);
    EXPECT_EQ(Label->Caption(), L"Act");
    EXPECT_EQ(Label->Hint(), L"does it");

    // The label was linked before these changes, so each of them must be passed on to it by the
    // action.
    Action->SetEnabled(false);
    Action->SetVisible(false);
    Action->SetCaption(L"Again");
    EXPECT_FALSE(Label->Enabled());
    EXPECT_FALSE(Label->Visible());
    EXPECT_EQ(Label->Caption(), L"Again");

    // A disabled or hidden label would get no click, so both are undone through the action before
    // the mouse is used.
    Action->SetEnabled(true);
    Form->Show();
    Action->SetVisible(true);
    SendMouse(*Panel, WM_LBUTTONDOWN, 25, 22);
    SendMouse(*Panel, WM_LBUTTONUP, 25, 22);
    EXPECT_EQ(Executed, 1) << "a click without OnClick runs the action";

    // Freeing the action must clear the label's link to it, or the label would keep a pointer to
    // freed memory.
    delete Action;
    EXPECT_EQ(Label->Action(), nullptr);
}

// Notes whether a freed component was still an image list when it was told.
class TListWatcher : public TComponent {
public:
    using TComponent::TComponent;
    bool ToldOfAWholeList = false;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // The cast tells how far the destruction has gone. Once the image list's own destructor
        // has finished, the object counts as its base class and dynamic_cast gives null, so the
        // notice has to be sent before that.
        if (Operation == opRemove) ToldOfAWholeList = dynamic_cast<TCustomImageList*>(AComponent) != nullptr;
    }
};

TEST(ImageList, ListenersAreToldOfItsFreeingWhileItIsWhole) {
    // The watcher is neither owner nor child of the list; it is told because it is registered with
    // FreeNotification.
    TListWatcher Watcher(nullptr);
    auto* List = new TImageList(nullptr);
    List->FreeNotification(&Watcher);
    delete List;
    EXPECT_TRUE(Watcher.ToldOfAWholeList);
}

// A panel that proposes a size of its own and draws with a palette of its
// own, noting when it is asked for it.
class TSizedPanel : public TPanel {
public:
    using TPanel::TPanel;
    bool Proposes = true;
    HPALETTE Palette = nullptr;
    bool PaletteAsked = false;

protected:
    // The size is written even when the answer is false, so a caller that ignores the answer would
    // take 40 x 30 and fail the "none" case.
    bool CanAutoSize(int& NewWidth, int& NewHeight) override {
        NewWidth = 40;
        NewHeight = 30;
        return Proposes;
    }
    HPALETTE GetPalette() override {
        PaletteAsked = true;
        return Palette;
    }
};

TEST_F(ControlsTest, AutoSizeTakesTheProposedSize) {
    const struct {
        const char* Name;
        bool Proposes;
        int Width, Height;
    } Cases[] = {{"a proposal", true, 40, 30}, {"none", false, 70, 50}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* Sized = new TSizedPanel(Form.get());
        Sized->SetBounds(5, 6, 70, 50);
        Sized->SetParent(Form.get());
        // This must be set before SetAutoSize, which asks for the proposal and resizes at once.
        // Left and Top have to stay at 5 and 6.
        Sized->Proposes = C.Proposes;
        Sized->SetAutoSize(true);
        EXPECT_TRUE(Sized->AutoSize());
        EXPECT_EQ(Sized->Left(), 5);
        EXPECT_EQ(Sized->Top(), 6);
        EXPECT_EQ(Sized->Width(), C.Width);
        EXPECT_EQ(Sized->Height(), C.Height);
    }
    // Off, the size is the one asked for.
    auto* Free = new TSizedPanel(Form.get());
    // Proposes is true by default, so a panel that asked for a proposal with AutoSize off would
    // end up 40 x 30 here.
    Free->SetBounds(5, 6, 70, 50);
    EXPECT_FALSE(Free->AutoSize());
    EXPECT_EQ(Free->Width(), 70);
    EXPECT_EQ(Free->Height(), 50);
}

TEST_F(ControlsTest, AFormAsksItsControlsForTheirPalettes) {
    auto* Sized = new TSizedPanel(Form.get());
    // The form has to search below its direct children to find this panel.
    Sized->SetParent(Panel);  // a grandchild of the form
    LOGPALETTE Log{0x300, 1, {{10, 20, 30, 0}}};
    Sized->Palette = CreatePalette(&Log);
    // For WM_PALETTECHANGED, WParam is the window that changed the palette. The form must ignore
    // its own handle there, as answering its own change by realizing again could go on without
    // end. The 0 is simply not the form's handle.
    const struct {
        const char* Name;
        UINT Msg;
        WPARAM WParam;
        bool Asked;
    } Cases[] = {
        {"the form may realize its palette", WM_QUERYNEWPALETTE, 0, true},
        {"another window changed the palette", WM_PALETTECHANGED, 0, true},
        {"the form changed it itself", WM_PALETTECHANGED, reinterpret_cast<WPARAM>(Form->Handle()), false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The flag stays set once the panel was asked, so it is cleared for each case.
        Sized->PaletteAsked = false;
        const LRESULT Result = SendMessageW(Form->Handle(), C.Msg, C.WParam, 0);
        EXPECT_EQ(Sized->PaletteAsked, C.Asked);
        if (C.Msg == WM_QUERYNEWPALETTE) {
            EXPECT_EQ(Result, 1);  // a palette was realized
        }
    }
    // The panel just hands out the handle, so the test that made the palette frees it.
    DeleteObject(Sized->Palette);
}

}  // namespace
