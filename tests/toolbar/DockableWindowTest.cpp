// Dockable windows: the walk between docked, floating and plain with its
// lists and events, failing parent changes, the docked frame's hit codes
// and its painting, and the dock's background behind it.
#include <gtest/gtest.h>

#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ErrorOf.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"

namespace {

// Moves windows between a dock, a floating form and neither, then checks what the user can see and
// click. StateOf turns a window's state and list memberships into one text and RecordEvents logs
// its notices in order, so a step of the walk is compared as two plain values. The later tests
// send mouse messages straight to the windows and print frames into a bitmap to compare single
// pixels. Listed takes a null list as one without the item.
bool Listed(TList* List, void* Item) { return List && List->IndexOf(Item) >= 0; }

// The window's state and where it is listed.
std::string StateOf(TTestBar* Bar, TTBDock* Dock) {
    std::string State = Bar->Docked() ? "docked" : Bar->Floating() ? "floating" : "plain";
    // A docked window must name this dock and any other must name none. A mismatch adds a word
    // that no expected text has, so the comparison fails.
    if (Bar->CurrentDock() != (Bar->Docked() ? Dock : nullptr)) State += " wrong-dock";
    // The dock goes on listing a window that has left it, as long as it is the window's last dock.
    // The visible list holds it only while it is docked.
    if (Listed(Dock->DockList.get(), Bar)) State += " listed";
    if (Listed(Dock->DockVisibleList.get(), Bar)) State += " shown";
    if (Listed(TTBCustomDockableWindow::FloatingWindowList(), Bar)) State += " floating-list";
    // Told apart from floating because the form can outlast a float that failed, with the window
    // still docked.
    if (Bar->FloatParent()) State += " form";
    return State;
}

const char* Place(bool Floating, TTBDock* Dock) { return Floating ? "floating" : Dock ? "dock" : "plain"; }

void RecordEvents(TTestBar* Bar, std::vector<std::string>& Events) {
    Bar->OnDockChanging = [&](TObject*, bool Floating, TTBDock* To) {
        Events.push_back(std::string("changing ") + Place(Floating, To));
    };
    Bar->OnDockChangingHidden = [&](TObject*, bool Floating, TTBDock* To) {
        Events.push_back(std::string("hidden ") + Place(Floating, To));
    };
    Bar->OnRecreating = [&](TObject*) { Events.push_back("recreating"); };
    Bar->OnRecreated = [&](TObject*) { Events.push_back("recreated"); };
    Bar->OnDockChanged = [&](TObject*) { Events.push_back("changed"); };
}

// The notices of one completed change in the order they must come. A step that changes nothing
// expects an empty list instead, so a needless move shows up as extra events.
std::vector<std::string> ChangeEvents(const char* To) {
    return {std::string("changing ") + To, "recreating", std::string("hidden ") + To, "recreated", "changed"};
}

// Steps are not independent: each starts from the state the one before it left, so adding,
// dropping or moving one changes what the later ones must expect.
struct TWalkStep {
    const char* Action;
    std::function<void(TTestBar*, TTBDock*)> Do;
    const char* State;
    std::vector<std::string> Events;
};

TEST(DockableWindow, WalksBetweenDockedFloatingAndPlain) {
    TDockForm F;
    F.Form->Show();
    TTestBar* Bar = F.AddBar();
    std::vector<std::string> Events;
    RecordEvents(Bar, Events);
    // Near the end, turning off the use of the last dock changes nothing while docked. The next
    // float then drops the window from the dock's list, and with no default dock either, the last
    // toggle has nowhere to go and leaves it floating.
    const TWalkStep Steps[] = {
        {"docking again where it is", [](TTestBar* B, TTBDock* D) { B->SetCurrentDock(D); }, "docked listed shown", {}},
        {"toggling a docked window", [](TTestBar* B, TTBDock*) { B->ToggleDocking(); },
         "floating listed floating-list form", ChangeEvents("floating")},
        {"floating a floating window",
         [](TTestBar* B, TTBDock*) { B->SetFloating(true); },
         "floating listed floating-list form",
         {}},
        {"toggling a floating window", [](TTestBar* B, TTBDock*) { B->ToggleDocking(); }, "docked listed shown",
         ChangeEvents("dock")},
        {"leaving the dock", [](TTestBar* B, TTBDock*) { B->SetCurrentDock(nullptr); }, "plain listed",
         ChangeEvents("plain")},
        {"floating a plain window", [](TTestBar* B, TTBDock*) { B->SetFloating(true); },
         "floating listed floating-list form", ChangeEvents("floating")},
        {"ending the float", [](TTestBar* B, TTBDock*) { B->SetFloating(false); }, "plain listed",
         ChangeEvents("plain")},
        {"toggling a plain window", [](TTestBar* B, TTBDock*) { B->ToggleDocking(); }, "docked listed shown",
         ChangeEvents("dock")},
        {"forgetting the last dock",
         [](TTestBar* B, TTBDock*) { B->SetUseLastDock(false); },
         "docked listed shown",
         {}},
        {"floating without a last dock", [](TTestBar* B, TTBDock*) { B->SetFloating(true); },
         "floating floating-list form", ChangeEvents("floating")},
        {"toggling with no dock to go to",
         [](TTestBar* B, TTBDock*) { B->ToggleDocking(); },
         "floating floating-list form",
         {}},
    };
    // Taken before the first step and compared after every one: the same handle has to survive the
    // moves, even though recreating and recreated are reported.
    const HWND Window = Bar->Handle();
    for (const TWalkStep& Step : Steps) {
        Events.clear();
        Step.Do(Bar, F.Dock);
        EXPECT_EQ(StateOf(Bar, F.Dock), Step.State) << Step.Action;
        EXPECT_EQ(Events, Step.Events) << Step.Action;
        EXPECT_EQ(Bar->Handle(), Window) << Step.Action << ": the window moves whole";
    }
}

TEST(DockableWindow, ToggleDockingFollowsTheDockModeAndTheDefaultDock) {
    TDockForm F;
    TTestBar* Bar = F.AddBar();
    // Toggling a docked window would float it, which this mode forbids, so it stays. The mode
    // remains set for the rest of the test.
    Bar->SetDockMode(dmCannotFloat);
    Bar->ToggleDocking();
    EXPECT_TRUE(Bar->Docked());

    // Turned off before leaving, so that the toggle below finds no last dock to return to.
    Bar->SetUseLastDock(false);
    Bar->SetCurrentDock(nullptr);
    Bar->ToggleDocking();
    EXPECT_FALSE(Bar->Docked()) << "no last and no default dock";

    TTestBar* Other = F.AddBar();
    // Other claims position 0 first, so that Bar, arriving at the front, can be seen to push it
    // right.
    Other->SetDockPos(0);
    Bar->SetDefaultDock(F.Dock);
    Bar->ToggleDocking();
    EXPECT_TRUE(Bar->Docked());
    EXPECT_EQ(Bar->Left(), 0) << "a window from its default dock goes to the front of the first row";
    EXPECT_GT(Other->Left(), 0);
}

TEST(DockableWindow, LastDockStaysTheCurrentDockWhileDocked) {
    TDockForm F;
    auto* Second = new TTBDock(F.Form.get());
    Second->SetPosition(dpBottom);
    Second->SetParent(F.Form.get());
    TTestBar* Bar = F.AddBar();
    EXPECT_EQ(Bar->LastDock(), F.Dock);
    // Has no effect while docked: the current dock counts as the last dock until the window leaves
    // it.
    Bar->SetLastDock(Second);
    EXPECT_EQ(Bar->LastDock(), F.Dock);

    Bar->SetUseLastDock(false);
    EXPECT_EQ(Bar->LastDock(), nullptr);
    EXPECT_EQ(F.Dock->DockList->IndexOf(Bar), 0) << "the current dock keeps it";
    Bar->SetUseLastDock(true);
    EXPECT_EQ(Bar->LastDock(), F.Dock);

    Bar->SetFloating(true);
    // While floating the last dock can be changed, and the list entry moves with it from the first
    // dock to the second. ToggleDocking then goes to the new one.
    Bar->SetLastDock(Second);
    EXPECT_EQ(Bar->LastDock(), Second);
    EXPECT_EQ(F.Dock->DockList->IndexOf(Bar), -1);
    EXPECT_EQ(Second->DockList->IndexOf(Bar), 0);
    Bar->ToggleDocking();
    EXPECT_EQ(Bar->CurrentDock(), Second);
}

TEST(DockableWindow, FloatingWindowStaysAtTheFormsOriginAndSizesTheForm) {
    TDockForm F;
    TTestBar* Bar = F.AddBar();
    Bar->SetFloating(true);
    // Row and position are only stored while floating. On docking, row 4 closes up to 0 in the
    // otherwise empty dock, and 77 is free, so it is taken as it is.
    Bar->SetDockRow(4);
    Bar->SetDockPos(77);
    EXPECT_EQ(F.Dock->DockList->IndexOf(Bar), 0);
    // Only the size counts: 90 by 50 becomes the client size of the floating form. The place 30,
    // 40 is dropped, as the window has to fill the form from its origin.
    Bar->SetBounds(30, 40, 90, 50);
    EXPECT_EQ(Bar->Left(), 0);
    EXPECT_EQ(Bar->Top(), 0);
    EXPECT_EQ(Bar->FloatParent()->ClientWidth(), 90);
    EXPECT_EQ(Bar->FloatParent()->ClientHeight(), 50);

    Bar->ToggleDocking();
    EXPECT_EQ(Bar->EffectiveDockRow(), 0) << "the stored row takes effect on docking; empty rows close up";
    EXPECT_EQ(Bar->DockRow(), 4);
    EXPECT_EQ(Bar->Left(), 77);
}

// A floating window read from a form made at design time holds its bounds
// in the form's client coordinates: once loaded, its floating form stands
// there on the screen. Bounds saved at run time are screen places already.
TEST(DockableWindow, LoadingPlacesDesignedFloatingBoundsOnTheScreen) {
    for (const bool SavedAtRunTime : {false, true}) {
        SCOPED_TRACE(SavedAtRunTime);
        TDockForm F;
        F.Form->SetBounds(100, 80, 300, 200);
        TTestBar* Bar = F.AddBar({60, 30});
        Bar->SetFloating(true);
        // For bounds saved at run time this place has to survive loading, whatever the reader left
        // in the window itself.
        const TPoint Before = Bar->FloatingPosition();
        Bar->BeginLoading();
        Bar->SetSavedAtRunTime(SavedAtRunTime);
        // As the form's reader leaves them, past the floating window's own placing.
        Bar->TCustomControl::SetBounds(30, 40, 60, 30);
        Bar->Loaded();
        RECT Placed;
        GetWindowRect(Bar->FloatParent()->Handle(), &Placed);
        // 100 + 30 and 80 + 40: the form's place plus the bounds inside it. This takes the client
        // area to start at the form's top left corner.
        const TPoint Expected = SavedAtRunTime ? Before : TPoint{130, 120};
        EXPECT_EQ(Bar->FloatingPosition().x, Expected.x);
        EXPECT_EQ(Bar->FloatingPosition().y, Expected.y);
        EXPECT_EQ(Placed.left, Expected.x);
        EXPECT_EQ(Placed.top, Expected.y);
    }
}

TEST(DockableWindow, FloatingNeedsAForm) {
    // Without an owner there is no form a floating window could belong to. The call must fail and
    // leave Floating answering false.
    TTestBar Bar(nullptr);
    Bar.SetName(L"Lonely");
    EXPECT_EQ(ErrorOf([&] { Bar.SetFloating(true); }), L"Control 'Lonely' has no parent window");
    EXPECT_FALSE(Bar.Floating());
}

TEST(DockableWindow, FailedParentChangeLeavesTheStateOfTheRealParent) {
    TDockForm F;
    F.Form->Show();
    TTestBar* Bar = F.AddBar();
    TTBDock Orphan(nullptr);  // no parent window: its window cannot be made
    // Any error will do; its text is not compared. The window has already left its old dock when
    // the new one fails, so it must end up plain and not claim a dock it is not in.
    EXPECT_NE(ErrorOf([&] { Bar->SetCurrentDock(&Orphan); }), L"(no error)");
    EXPECT_FALSE(Bar->Docked());
    EXPECT_EQ(Bar->CurrentDock(), nullptr);
    EXPECT_FALSE(Bar->Floating());

    // Docking again shows whether the hiding for the failed move was undone: a count left over
    // would keep the window invisible.
    Bar->SetCurrentDock(F.Dock);
    EXPECT_TRUE(Bar->Docked());
    EXPECT_TRUE(IsWindowVisible(Bar->Handle())) << "the change's counters are balanced";
}

TEST(DockableWindow, ErrorWhileHiddenKeepsTheWindowWhereItWas) {
    TDockForm F;
    F.Form->Show();
    TTestBar* Bar = F.AddBar();
    // Throws after "changing" and "recreating" have been reported but before the parent changes,
    // so unlike a failing parent it leaves the window docked.
    Bar->OnDockChangingHidden = [](TObject*, bool, TTBDock*) { throw Exception(L"refused"); };
    EXPECT_EQ(ErrorOf([&] { Bar->SetFloating(true); }), L"refused");
    // The form made for the float waits for the next change of parent.
    EXPECT_EQ(StateOf(Bar, F.Dock), "docked listed shown form");
    EXPECT_TRUE(IsWindowVisible(Bar->Handle()));
    Bar->OnDockChangingHidden = nullptr;
    Bar->SetFloating(true);
    EXPECT_TRUE(Bar->Floating());
}

TEST(DockableWindow, DoubleClicksOnGripAndCaptionToggleDocking) {
    TDockForm F;
    TTestBar* Bar = F.AddBar();
    SendMessageW(Bar->Handle(), WM_NCLBUTTONDBLCLK, HTDockedGrip, 0);
    ASSERT_TRUE(Bar->Floating());
    SendMessageW(Bar->FloatParent()->Handle(), WM_NCLBUTTONDBLCLK, HTFloatingCaption, 0);
    EXPECT_EQ(Bar->CurrentDock(), F.Dock);

    F.Dock->SetAllowDrag(false);
    SendMessageW(Bar->Handle(), WM_NCLBUTTONDBLCLK, HTDockedGrip, 0);
    EXPECT_TRUE(Bar->Docked()) << "a window that cannot be dragged stays";
}

// ---- Docked frame ---------------------------------------------------------------------

struct TDockedHitCase {
    const char* Name;
    bool AllowDrag;
    bool CloseButtonWhenDocked;
    TPoint At;  // relative to the window's frame
    LRESULT Expected;
};

void PrintTo(const TDockedHitCase& Case, std::ostream* Os) { *Os << Case.Name; }

// The border is 2 pixels wide and answers as the drag area even without dragging, as 1, 10 shows.
// The grip lies between border and client area, so 5, 10 is in the grip with dragging and in the
// client area without. The close button covers just the top of the grip: 6, 6 hits it and 6, 18
// does not.
const TDockedHitCase DockedHitCases[] = {
    {"ClientStaysClient", true, false, {30, 10}, HTCLIENT},
    {"GripIsTheDragArea", true, false, {5, 10}, HTDockedGrip},
    {"BorderIsTheDragArea", true, false, {40, 1}, HTDockedGrip},
    {"CloseButtonInTheGrip", true, true, {6, 6}, HTDockCloseButton},
    {"GripBelowTheCloseButton", true, true, {6, 18}, HTDockedGrip},
    {"NoCloseButtonWithoutIt", true, false, {4, 3}, HTDockedGrip},
    {"NoGripWithoutDragging", false, false, {5, 10}, HTCLIENT},
    {"BorderWithoutDragging", false, false, {1, 10}, HTDockedGrip},
    {"NoCloseButtonWithoutDragging", false, true, {1, 3}, HTDockedGrip},
};

class DockedHitTest : public testing::TestWithParam<TDockedHitCase> {};

TEST_P(DockedHitTest, AnswersItsCodes) {
    const TDockedHitCase& Case = GetParam();
    TDockForm F;
    F.Dock->SetAllowDrag(Case.AllowDrag);
    TTestBar* Bar = F.AddBar({40, 30});
    Bar->SetCloseButtonWhenDocked(Case.CloseButtonWhenDocked);
    RECT R;
    GetWindowRect(Bar->Handle(), &R);
    // WM_NCHITTEST takes a screen point, so the window's corner is added to the point of the case.
    EXPECT_EQ(SendMessageW(Bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(R.left + Case.At.x, R.top + Case.At.y)),
              Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DockedHitTest, testing::ValuesIn(DockedHitCases),
                         [](const testing::TestParamInfo<TDockedHitCase>& Info) { return Info.param.Name; });

TEST(DockedFrame, FrameTakesTheGripAcrossTheDock) {
    TDockForm F(300, 300, dpLeft);
    auto* Bar = new TTestBar(F.Form.get(), {30, 40});
    Bar->SetDragHandleStyle(dhDouble);
    Bar->SetCurrentDock(F.Dock);
    EXPECT_EQ(Bar->Width(), 34);
    // In a left dock the rows run downwards, so the grip adds its 9 pixels to the height. The
    // width gets just the border, 30 + 4 = 34.
    EXPECT_EQ(Bar->Height(), 40 + 4 + 9);
    EXPECT_EQ(Bar->ClientHeight(), 40);
    EXPECT_EQ(Bar->ClientWidth(), 30);
}

TEST(DockedFrame, RightClickOnTheGripAsksForTheContextMenu) {
    TDockForm F;
    TTestBar* Bar = F.AddBar();
    std::vector<TPoint> Asked;
    Bar->OnContextPopup = [&](TObject*, TPoint At, bool& Handled) {
        Asked.push_back(At);
        Handled = true;
    };
    RECT R;
    GetWindowRect(Bar->Handle(), &R);
    SendMessageW(Bar->Handle(), WM_NCRBUTTONUP, HTDockedGrip, MAKELPARAM(R.left + 3, R.top + 10));
    // The message carries a screen point and the event a client one. The grip lies left of the
    // client area, so x is negative there.
    const TPoint Client = Bar->ScreenToClient({R.left + 3, R.top + 10});
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].x, Client.x);
    EXPECT_LT(Asked[0].x, 0) << "a point of the frame";
}

// The close button's pressing, tracked until the left button goes up with
// the cursor at ReleaseAt (relative to the button's top left).
struct TCloseCase {
    const char* Name;
    TPoint ReleaseAt;
    bool Allow;
    bool Closed;
};

void PrintTo(const TCloseCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TCloseCase CloseCases[] = {
    {"ReleasedOverTheButtonCloses", {2, 2}, true, true},
    {"QueryCanVeto", {2, 2}, false, false},
    {"ReleasedElsewhereDoesNothing", {60, 60}, true, false},
};

class DockedCloseTest : public testing::TestWithParam<TCloseCase> {};

TEST_P(DockedCloseTest, ClosesByItsButton) {
    const TCloseCase& Case = GetParam();
    TDockForm F;
    F.Form->Show();
    TTestBar* Bar = F.AddBar({40, 30});
    Bar->SetCloseButtonWhenDocked(true);
    std::vector<std::string> Events;
    Bar->OnCloseQuery = [&](TObject*, bool& CanClose) {
        Events.push_back("query");
        CanClose = Case.Allow;
    };
    // Notes whether the window is still visible, because closing has to hide it before this event
    // comes.
    Bar->OnClose = [&](TObject*) { Events.push_back(Bar->Visible() ? "close shown" : "close hidden"); };
    RECT R;
    GetWindowRect(Bar->Handle(), &R);
    const TPoint Button{R.left + 5, R.top + 4};
    SetCursorPos(Button.x + Case.ReleaseAt.x, Button.y + Case.ReleaseAt.y);
    TPoint Cursor;
    GetCursorPos(&Cursor);
    if (Cursor.x != Button.x + Case.ReleaseAt.x) GTEST_SKIP() << "SetCursorPos did not move the cursor";
    // Posted before the press is sent: the press does not return until tracking ends, and tracking
    // waits for this message in the queue. In the other order the test would hang.
    PostMessageW(Bar->Handle(), WM_LBUTTONUP, 0, 0);
    SendMessageW(Bar->Handle(), WM_NCLBUTTONDOWN, HTDockCloseButton, MAKELPARAM(Button.x, Button.y));
    EXPECT_EQ(Bar->Visible(), !Case.Closed);
    // A release at 60, 60 is off the button and expects no event, not even the query. Over the
    // button the query comes first, and the close follows if it was allowed.
    const std::vector<std::string> Expected = Case.ReleaseAt.x > 20 ? std::vector<std::string>{}
                                              : Case.Closed         ? std::vector<std::string>{"query", "close hidden"}
                                                                    : std::vector<std::string>{"query"};
    EXPECT_EQ(Events, Expected);
    EXPECT_FALSE(Bar->CloseButtonDown());
    // Tracking has to give the capture back however it ends, after a veto too.
    EXPECT_EQ(GetCapture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DockedCloseTest, testing::ValuesIn(CloseCases),
                         [](const testing::TestParamInfo<TCloseCase>& Info) { return Info.param.Name; });

// ---- Painting ----------------------------------------------------------------------------

void PrintWindow(TWinControl& Control, TBitmap& Bitmap) {
    // Sized as the whole window, so bitmap coordinates count from the frame's corner and not from
    // the client area.
    Bitmap.SetSize(Control.Width(), Control.Height());
    // PRF_CHILDREN is left out, so printing a dock gives its own surface without the windows on
    // it. Printing does not need a shown form, so nothing depends on what covers the screen.
    SendMessageW(Control.Handle(), WM_PRINT, reinterpret_cast<WPARAM>(Bitmap.Canvas()->Handle()),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
}

struct TFramePaintCase {
    const char* Name;
    TTBDragHandleStyle Style;
    bool CloseButton;
    TBorderStyle Border;
};

void PrintTo(const TFramePaintCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TFramePaintCase FramePaintCases[] = {
    {"SingleGrip", dhSingle, false, bsSingle}, {"DoubleGrip", dhDouble, false, bsSingle},
    {"NoGrip", dhNone, false, bsSingle},       {"SingleGripWithCloseButton", dhSingle, true, bsSingle},
    {"FlatBorder", dhSingle, false, bsNone},
};

class DockedFramePaintTest : public testing::TestWithParam<std::tuple<TFramePaintCase, int>> {
protected:
    // Scales a length given for 96 dots per inch. MulDiv rounds halves up: at 144, 1 becomes 2, 3
    // becomes 5 and 5 becomes 8.
    int S(int Value) const { return MulDiv(Value, std::get<1>(GetParam()), 96); }
};

TEST_P(DockedFramePaintTest, DrawsBorderGripAndCross) {
    const TFramePaintCase& Case = std::get<0>(GetParam());
    TDockForm F;
    F.Form->ScaleForPPI(std::get<1>(GetParam()));
    TTestBar* Bar = F.AddBar({40, 40});
    Bar->SetColor(clRed);
    Bar->SetDragHandleStyle(Case.Style);
    Bar->SetCloseButtonWhenDocked(Case.CloseButton);
    Bar->SetBorderStyle(Case.Border);
    TBitmap Bitmap;
    PrintWindow(*Bar, Bitmap);
    // Low enough to miss the close button at the top of the grip, so the same row of pixels serves
    // all cases.
    const int Y = Bar->Height() * 3 / 4;

    EXPECT_EQ(PixelColor(Bitmap, 0, Y), Case.Border == bsSingle ? SysColor(COLOR_BTNHIGHLIGHT) : clRed);
    EXPECT_EQ(PixelColor(Bitmap, 1, Y), clRed) << "the ring inside the border";
    // The leading 2 is the border, which does not scale. A single bar starts at 3 at 96 dots per
    // inch and at 4 at 144; with a close button it starts at 7 and 10.
    const int First = 2 + S(Case.Style == dhDouble ? 2 : Case.CloseButton ? 5 : 1);
    const int Bars = Case.Style == dhNone ? 0 : Case.Style == dhDouble ? 2 : 1;
    for (int B = 0; B < Bars; ++B) {
        const int X = First + B * S(3);
        EXPECT_EQ(PixelColor(Bitmap, X, Y), SysColor(COLOR_BTNHIGHLIGHT)) << "bar " << B;
        EXPECT_EQ(PixelColor(Bitmap, X + 1, Y), SysColor(COLOR_BTNFACE)) << "bar " << B;
        // A bar is S(3) wide, highlight first and shadow last. A single grip at 96 has them at 3
        // and 5 with the face colour at 4; at 144 the shadow lies 4 pixels after the highlight.
        EXPECT_EQ(PixelColor(Bitmap, X + S(3) - 1, Y), SysColor(COLOR_BTNSHADOW)) << "bar " << B;
    }
    EXPECT_EQ(PixelColor(Bitmap, First + Bars * S(3), Y), clRed) << "the grip's own colour after the bars";

    const TPoint Glyph{2 + S(1) + S(2), 2 + S(2)};
    const bool CrossAt = Case.CloseButton;
    // Comparing with CrossAt checks both ways: these pixels must have the text colour with a
    // button and must not have it without one. The two checks after them hit gaps of the cross.
    EXPECT_EQ(PixelColor(Bitmap, Glyph.x, Glyph.y + 1) == SysColor(COLOR_BTNTEXT), CrossAt);
    EXPECT_EQ(PixelColor(Bitmap, Glyph.x + 3, Glyph.y + 2) == SysColor(COLOR_BTNTEXT), CrossAt);
    EXPECT_NE(PixelColor(Bitmap, Glyph.x + 2, Glyph.y + 1), SysColor(COLOR_BTNTEXT));
    EXPECT_NE(PixelColor(Bitmap, Glyph.x, Glyph.y), SysColor(COLOR_BTNTEXT));
}

INSTANTIATE_TEST_SUITE_P(Cases, DockedFramePaintTest,
                         testing::Combine(testing::ValuesIn(FramePaintCases), testing::Values(96, 144)),
                         [](const testing::TestParamInfo<std::tuple<TFramePaintCase, int>>& Info) {
                             return std::string(std::get<0>(Info.param).Name) + "At" +
                                    std::to_string(std::get<1>(Info.param));
                         });

TEST(DockPaint, BoundLinesOnlyWithAShownWindow) {
    TDockForm F;
    F.Dock->SetColor(clRed);
    F.Dock->SetBoundLines({blTop, blBottom});
    // Keeps the dock 1 pixel high once its window is hidden, so there is still a pixel to look at.
    F.Dock->SetFixAlign(true);
    TTestBar* Bar = F.AddBar();
    TBitmap Bitmap;
    PrintWindow(*F.Dock, Bitmap);
    // The two lines add a pixel each to the row's 24, one above and one below it.
    EXPECT_EQ(F.Dock->Height(), 24 + 2);
    EXPECT_EQ(PixelColor(Bitmap, 100, 0), SysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelColor(Bitmap, 100, F.Dock->Height() - 1), SysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelColor(Bitmap, 100, 1), clRed);

    Bar->Hide();
    ASSERT_EQ(F.Dock->Height(), 1);
    PrintWindow(*F.Dock, Bitmap);
    EXPECT_EQ(PixelColor(Bitmap, 100, 0), clRed);
}

// An image that is a function of the point of the dock's parent it lies at.
class TTestBackground : public TTBBasicBackground {
public:
    using TTBBasicBackground::TTBBasicBackground;
    // Neighbouring points differ in colour, as X goes into red and Y into green, so an image
    // shifted by one pixel is noticed. The pattern repeats after 256 pixels.
    static TColor At(int X, int Y) { return static_cast<TColor>(RGB(X & 0xFF, Y & 0xFF, 0x80)); }
    // The corner of R is the image's origin, while the clip box only limits what gets painted. To
    // continue the image in another window a caller has to shift R.
    void PaintRect(HDC DC, const TRect& R) override {
        TRect Box;
        GetClipBox(DC, &Box);
        for (int Y = Box.top; Y < Box.bottom; ++Y)
            for (int X = Box.left; X < Box.right; ++X) SetPixelV(DC, X, Y, At(X - R.left, Y - R.top));
    }
    HPALETTE BackgroundPalette() override { return nullptr; }
    void AddChangeListener(TTBBackgroundChangeEvent Listener) override { Listeners.push_back(Listener); }
    void SystemColorsChanged() override {}
    void RemoveChangeListener(TTBBackgroundChangeEvent Listener) override { std::erase(Listeners, Listener); }
    bool HasImage() override { return true; }
    std::vector<TTBBackgroundChangeEvent> Listeners;
};

TEST(DockPaint, BackgroundContinuesUnderADockedWindow) {
    TDockForm F;
    F.Dock->SetBoundLines({blTop});
    F.Dock->SetTop(0);
    TTestBackground Background(nullptr);
    F.Dock->SetBackground(&Background);
    EXPECT_EQ(Background.Listeners.size(), 1u);
    TTestBar* Bar = F.AddBar();
    Bar->SetDockPos(60);
    TBitmap DockImage, BarImage;
    PrintWindow(*F.Dock, DockImage);
    PrintWindow(*Bar, BarImage);
    // The dock's frame is its top line.
    const TPoint Dock{F.Dock->Left(), F.Dock->Top() + 1};
    // These are points of the dock's client area; in the print they lie one pixel lower because of
    // the top line.
    for (TPoint P : {TPoint{10, 5}, TPoint{200, 20}})
        EXPECT_EQ(PixelColor(DockImage, P.x, P.y + 1), TTestBackground::At(Dock.x + P.x, Dock.y + P.y));
    // Bar's place is relative to the dock's client area, so the dock's own offset, line included,
    // is added to it.
    const TPoint Origin{Dock.x + Bar->Left(), Dock.y + Bar->Top()};
    const int Mid = Bar->Height() / 2;
    // The first point lies in the frame, just inside its right edge, and the others further in:
    // the image must run on from frame to client area without a jump.
    for (TPoint P : {TPoint{Bar->Width() - 2, Mid}, TPoint{20, Mid}, TPoint{Bar->Width() - 5, 3}})
        EXPECT_EQ(PixelColor(BarImage, P.x, P.y), TTestBackground::At(Origin.x + P.x, Origin.y + P.y))
            << P.x << "," << P.y;

    // Background is declared after F and so destroyed before it. The dock has to let go of it
    // here, taking its listener back.
    F.Dock->SetBackground(nullptr);
    EXPECT_TRUE(Background.Listeners.empty());
}

}  // namespace
