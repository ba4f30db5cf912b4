// Popup menus run for real: a timer plays the user's part (posted keys,
// the cursor moved and mouse messages posted) while Popup runs its modal
// loop, and checks the selection and the windows that are open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/MenuItems.h"
#include "tests/toolbar/MenuScript.h"
#include "toolbar/Popup.h"

namespace {

// Alpha, Beta (One, Two (X, Y), Three) and Gamma, each with an accelerator.
class PopupMenuTest : public testing::Test {
protected:
    PopupMenuTest() {
        Alpha = AddItem(&Root, L"&Alpha");
        Beta = AddItem(&Root, L"&Beta");
        Gamma = AddItem(&Root, L"&Gamma");
        One = AddItem(Beta, L"&One");
        Two = AddItem(Beta, L"&Two");
        Three = AddItem(Beta, L"T&hree");
        X = AddItem(Two, L"&X");
        Y = AddItem(Two, L"&Y");
        SetCursorPos(5, 5);
    }
    ~PopupMenuTest() override {
        FreeAndNil(Shown);
        Application->OnHelp = nullptr;
    }

    // The root popup with Beta's submenu open, shown without a loop.
    TTBView* ShowWithBetaOpen() {
        Shown = Root.BuildPopupWindow(nullptr, nullptr, false, false, false, Point(200, 200), tbpaLeft);
        TTBView* View = Shown->View();
        View->SetSelected(View->Find(Beta));
        EXPECT_TRUE(View->OpenChildPopup(true));
        return View;
    }
    String ChosenBy(std::vector<TStep> Steps) {
        TMenuScript Script(std::move(Steps));
        TTBCustomItem* Chosen = Root.Popup(200, 200, false, tbpaLeft, true);
        EXPECT_TRUE(Script.Finished()) << "the menu ended before its script";
        return Chosen ? Chosen->Caption() : L"(none)";
    }

    TTBRootItem Root{nullptr};
    TTBCustomItem *Alpha, *Beta, *Gamma, *One, *Two, *Three, *X, *Y;
    TTBPopupWindow* Shown = nullptr;
};

TEST_F(PopupMenuTest, KeysWalkThreeLevels) {
    std::vector<String> Seen;
    auto Note = [&](TTBCustomItem* Item) {
        return [&, Item] {
            Seen.push_back(SelectedCaption(Item));
            return true;
        };
    };
    const String Chosen = ChosenBy({Key(VK_DOWN), Note(&Root), Key(VK_END), Note(&Root), Key(VK_HOME), Note(&Root),
                                    Key(VK_DOWN), Key(VK_RIGHT), Note(Beta), Key(VK_DOWN), Key(VK_RIGHT), Note(Two),
                                    Key(VK_ESCAPE), Note(Two), Note(Beta), Typed(L'h')});
    EXPECT_EQ(Seen, (std::vector<String>{L"&Alpha", L"&Gamma", L"&Alpha", L"&One", L"&X", L"", L"&Two"}))
        << "Escape closed only the deepest level";
    EXPECT_EQ(Chosen, L"T&hree");
    EXPECT_EQ(OpenPopupOf(&Root), nullptr) << "every popup is gone after Popup";
    EXPECT_EQ(OpenPopupOf(Beta), nullptr);
}

struct TKeysCase {
    const char* Name;
    std::vector<std::pair<UINT, WPARAM>> Input;
    const wchar_t* Chosen;
};

void PrintTo(const TKeysCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PopupKeysTest : public PopupMenuTest, public testing::WithParamInterface<TKeysCase> {};

TEST_P(PopupKeysTest, ChooseOrCancel) {
    std::vector<TStep> Steps;
    for (const auto& [Msg, Param] : GetParam().Input)
        Steps.push_back(Msg == WM_CHAR ? Typed(static_cast<wchar_t>(Param)) : Key(static_cast<WORD>(Param)));
    EXPECT_EQ(ChosenBy(Steps), GetParam().Chosen);
}

constexpr UINT K = WM_KEYDOWN, C = WM_CHAR;

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupKeysTest,
    testing::Values(TKeysCase{"EnterChoosesTheSelection", {{K, VK_DOWN}, {K, VK_DOWN}, {K, VK_UP}, {K, VK_RETURN}},
                              L"&Alpha"},
                    TKeysCase{"UpWrapsToTheLast", {{K, VK_UP}, {K, VK_RETURN}}, L"&Gamma"},
                    TKeysCase{"EnterOnASubmenuOpensIt", {{K, VK_END}, {K, VK_UP}, {K, VK_RETURN}, {K, VK_RETURN}},
                              L"&One"},
                    TKeysCase{"AcceleratorsOpenAndChoose", {{C, L'b'}, {C, L'T'}, {C, L'y'}}, L"&Y"},
                    TKeysCase{"LeftClosesTheSubmenu", {{C, L'b'}, {K, VK_LEFT}, {K, VK_UP}, {K, VK_RETURN}},
                              L"&Alpha"},
                    TKeysCase{"EscapeClosesOneLevel", {{C, L'b'}, {K, VK_ESCAPE}, {K, VK_DOWN}, {K, VK_RETURN}},
                              L"&Gamma"},
                    TKeysCase{"EscapeInTheRootCancels", {{K, VK_DOWN}, {K, VK_ESCAPE}}, L"(none)"},
                    TKeysCase{"AltClosesAll", {{C, L'b'}, {C, L't'}, {K, VK_MENU}}, L"(none)"},
                    TKeysCase{"EnterWithoutSelectionCancels", {{K, VK_RETURN}}, L"(none)"}),
    [](const testing::TestParamInfo<TKeysCase>& Info) { return Info.param.Name; });

// Two items share an accelerator: the first moves the selection, the second
// press moves on, and Enter chooses.
TEST_F(PopupMenuTest, SharedAcceleratorOnlySelects) {
    Gamma->SetCaption(L"&Another");
    EXPECT_EQ(ChosenBy({Typed(L'a'), Typed(L'a'), Key(VK_RETURN)}), L"&Another");
}

TEST_F(PopupMenuTest, F1AsksForTheNearestHelpContext) {
    Beta->SetHelpContext(42);
    std::vector<intptr_t> Asked;
    Application->OnHelp = [&](WORD Command, intptr_t Data) {
        EXPECT_EQ(Command, HELP_CONTEXT);
        Asked.push_back(Data);
        return true;
    };
    EXPECT_EQ(ChosenBy({Typed(L'b'), Key(VK_F1)}), L"(none)");
    EXPECT_EQ(Asked, std::vector<intptr_t>{42}) << "One has none: its parent's is asked for";
}

// An input method's VK_PROCESSKEY stands for the key the input method
// names; Wine has no input method, so the seam gives it.
TEST_F(PopupMenuTest, InputMethodKeyIsTranslated) {
    TTBModalLoopSeams Saved = ModalLoopSeams();
    TFinally Restore([&] { ModalLoopSeams() = Saved; });
    ModalLoopSeams().ImmVirtualKey = [](HWND) { return static_cast<WORD>(VK_END); };
    EXPECT_EQ(ChosenBy({Key(VK_PROCESSKEY), Key(VK_RETURN)}), L"&Gamma");
}

// Another program taking the activation ends the menu at the next message;
// Wine cannot activate another program here, so the seam reports it.
TEST_F(PopupMenuTest, ActivationElsewhereCancels) {
    TTBModalLoopSeams Saved = ModalLoopSeams();
    TFinally Restore([&] { ModalLoopSeams() = Saved; });
    static bool Elsewhere;
    Elsewhere = false;
    ModalLoopSeams().ActiveWindow = [] { return Elsewhere ? GetDesktopWindow() : GetActiveWindow(); };
    TMenuScript Script({Key(VK_DOWN),
                        [] {
                            Elsewhere = true;
                            return PostMessageW(GetCapture(), WM_NULL, 0, 0) != FALSE;
                        },
                        Key(VK_RETURN)});
    EXPECT_EQ(Root.Popup(200, 200, false, tbpaLeft, true), nullptr) << "Enter came after the menu had ended";
}

TEST_F(PopupMenuTest, ClickRunsOnClickOnceAfterPopupReturned) {
    std::vector<bool> ClickedAfterReturn;
    bool Returned = false;
    Gamma->OnClick = [&](TObject*) { ClickedAfterReturn.push_back(Returned); };
    TTBCustomItem* Chosen;
    {
        TMenuScript Script({[&] { return MouseAt(WM_MOUSEMOVE, CentreOf(Gamma)); },
                            [&] { return MouseAt(WM_LBUTTONDOWN, CentreOf(Gamma)); },
                            [&] { return MouseAt(WM_LBUTTONUP, CentreOf(Gamma)); }});
        Chosen = Root.Popup(200, 200, false);
        Returned = true;
        EXPECT_TRUE(Script.Finished());
    }
    EXPECT_EQ(Chosen, Gamma);
    EXPECT_TRUE(ClickedAfterReturn.empty()) << "the click waits for the message loop";
    ASSERT_TRUE(PumpUntil([&] { return !ClickedAfterReturn.empty(); }));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(ClickedAfterReturn, std::vector<bool>{true});
}

TEST_F(PopupMenuTest, ClickOutsideCancelsAndReachesItsWindow) {
    TForm Other(nullptr);
    Other.SetBorderStyle(bsNone);
    Other.SetBounds(700, 600, 200, 100);
    std::vector<TPoint> Presses;
    Other.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int PX, int PY) { Presses.push_back({PX, PY}); };
    Other.Show();
    TTBCustomItem* Chosen = nullptr;
    {
        TMenuScript Script({Key(VK_DOWN), [] { return MouseAt(WM_LBUTTONDOWN, Point(750, 650)); }});
        Chosen = Root.Popup(200, 200, false);
        EXPECT_TRUE(Script.Finished());
    }
    EXPECT_EQ(Chosen, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !Presses.empty(); }));
    EXPECT_EQ(Presses[0].x, 50);
    EXPECT_EQ(Presses[0].y, 50);
}

// Resting on a submenu item opens it after the menu delay; resting on
// another item closes it again, without a click.
TEST_F(PopupMenuTest, SubmenuTimersOpenAndClose) {
    bool Opened = false, Closed = false;
    const String Chosen = ChosenBy({[&] { return MouseAt(WM_MOUSEMOVE, CentreOf(Beta)); },
                                    [&] { return Opened = OpenPopupOf(Beta) != nullptr; },
                                    [&] { return MouseAt(WM_MOUSEMOVE, CentreOf(Alpha)); },
                                    [&] { return Closed = OpenPopupOf(Beta) == nullptr; }, Key(VK_ESCAPE)});
    EXPECT_TRUE(Opened);
    EXPECT_TRUE(Closed);
    EXPECT_EQ(Chosen, L"(none)");
}

// The component form: its OnPopup fires with the menu as sender as the
// menu opens, and PopupEx hands back the chosen item without clicking it.
TEST(TBPopupMenuTest, PopsUpItsRootItem) {
    TTBPopupMenu Menu(nullptr);
    TTBCustomItem* Item = AddItem(Menu.Items(), L"Only");
    int Clicks = 0;
    Item->OnClick = [&](TObject*) { ++Clicks; };
    std::vector<TObject*> Senders;
    Menu.OnPopup = [&](TObject* Sender) { Senders.push_back(Sender); };
    Menu.SetOptions({tboToolbarSize});
    EXPECT_TRUE(Menu.Options().Empty()) << "toolbar size needs toolbar style";
    EXPECT_EQ(ItemFromComponent(&Menu), Menu.Items());
    TTBCustomItem* Chosen;
    {
        TMenuScript Script({Key(VK_DOWN), Key(VK_RETURN)});
        Chosen = Menu.PopupEx(300, 250, true);
    }
    EXPECT_EQ(Chosen, Item);
    EXPECT_EQ(Senders, std::vector<TObject*>{&Menu});
    EXPECT_EQ(Menu.PopupPoint().x, 300);
    EXPECT_EQ(Menu.PopupPoint().y, 250);
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Clicks, 0);
}

// The release of the click that opened the menu (anywhere outside its
// items) is let go once; the next one outside ends the menu.
TEST_F(PopupMenuTest, FirstReleaseOutsideIsIgnored) {
    auto ReleaseOutside = [] { return MouseAt(WM_LBUTTONUP, Point(900, 900), GetCapture()); };
    EXPECT_EQ(ChosenBy({ReleaseOutside, Key(VK_DOWN), Key(VK_RETURN)}), L"&Alpha");
    TMenuScript Script({ReleaseOutside, ReleaseOutside, Key(VK_DOWN), Key(VK_RETURN)});
    EXPECT_EQ(Root.Popup(200, 200, false, tbpaLeft, true), nullptr);
}

// The system takes the mouse away (WM_CANCELMODE to the loop's window):
// the menu ends and every popup of it hides at once.
TEST_F(PopupMenuTest, CancelModeEndsTheMenuAndHidesItsPopups) {
    TTBView* View = ShowWithBetaOpen();
    TTBPopupWindow* Child = OpenPopupOf(Beta);
    ASSERT_NE(Child, nullptr);
    TTBModalHandler Handler(nullptr);
    Handler.SetRootPopup(Shown);
    SendMessageW(Handler.Wnd(), WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(View->IsModalEnding());
    EXPECT_FALSE(IsWindowVisible(Shown->Handle()));
    EXPECT_FALSE(IsWindowVisible(Child->Handle()));
}

// An item whose submenu is open goes away: its popup closes with it.
TEST_F(PopupMenuTest, DeletingAnOpenSubmenusItemClosesItsPopup) {
    TTBView* View = ShowWithBetaOpen();
    const HWND ChildWnd = OpenPopupOf(Beta)->Handle();
    FreeAndNil(Beta);
    EXPECT_EQ(View->OpenViewer(), nullptr);
    EXPECT_EQ(View->OpenViewerView(), nullptr);
    EXPECT_FALSE(IsWindow(ChildWnd));
    EXPECT_EQ(View->ViewerCount(), 2);
}

// The mouse leaving the popup takes the selection along, except from the
// item whose submenu is open.
TEST_F(PopupMenuTest, LeavingThePopupDeselectsUnlessASubmenuIsOpen) {
    auto MoveOutside = [] { return MouseAt(WM_MOUSEMOVE, Point(900, 900), GetCapture()); };
    std::vector<String> Seen;
    auto Note = [&] {
        Seen.push_back(SelectedCaption(&Root));
        return true;
    };
    const String Chosen = ChosenBy({[&] { return MouseAt(WM_MOUSEMOVE, CentreOf(Gamma)); }, Note, MoveOutside, Note,
                                    [&] { return MouseAt(WM_MOUSEMOVE, CentreOf(Beta)); },
                                    [&] { return OpenPopupOf(Beta) != nullptr; }, MoveOutside, Note, Key(VK_MENU)});
    EXPECT_EQ(Seen, (std::vector<String>{L"&Gamma", L"", L"&Beta"}));
    EXPECT_EQ(Chosen, L"(none)");
}

// Resting on the down arrow of a popup taller than the monitor scrolls it
// until the last item shows; then the timer stops by itself.
TEST_F(PopupMenuTest, DownArrowScrollsToTheEnd) {
    for (int I = 0; I < 70; ++I) AddItem(&Root, (L"Item " + std::to_wstring(I)).c_str());
    TTBItemViewer* Last = nullptr;
    TTBPopupWindow* Popup = nullptr;
    bool StoppedAtTheEnd = false;
    const String Chosen = ChosenBy({[&] {
                                        Popup = OpenPopupOf(&Root);
                                        Last = Popup->View()->Viewers(Popup->View()->ViewerCount() - 1);
                                        EXPECT_TRUE(Last->Clipped());
                                        const TRect Client = Popup->ClientRect();
                                        return MouseAt(WM_MOUSEMOVE,
                                                       Popup->ClientToScreen(Point(Client.right / 2, Client.bottom - 3)));
                                    },
                                    [&] {
                                        StoppedAtTheEnd = Last->Show() &&
                                                          !Popup->View()->ActiveTimers().Contains(vtScrollDown);
                                        return StoppedAtTheEnd;
                                    },
                                    Key(VK_ESCAPE)});
    EXPECT_TRUE(StoppedAtTheEnd);
    EXPECT_EQ(Chosen, L"(none)");
}

// A menu bar in its modal loop: the first title's menu opens with its
// first item selected; Right and Left move between the titles' menus.
TEST(MenuBarLoopTest, ArrowsMoveBetweenTitles) {
    TTBRootItem Root(nullptr);
    TTBCustomItem* File = AddItem(&Root, L"&File");
    TTBCustomItem* Edit = AddItem(&Root, L"&Edit");
    AddItem(File, L"&Open");
    TTBCustomItem* Cut = AddItem(Edit, L"Cu&t");
    int CutClicks = 0;
    Cut->OnClick = [&](TObject*) { ++CutClicks; };
    TForm Bar(nullptr);
    Bar.SetBorderStyle(bsNone);
    Bar.SetBounds(100, 40, 300, 30);
    Bar.Show();
    TTBView View(nullptr, nullptr, &Root, &Bar, true, false, false);
    View.SetSelected(View.Find(File));
    std::vector<String> Seen;
    auto Note = [&](TTBCustomItem* Item) {
        return [&, Item] {
            Seen.push_back(SelectedCaption(Item));
            return true;
        };
    };
    {
        TMenuScript Script({Note(File), Key(VK_RIGHT), Note(Edit), Note(File), Key(VK_LEFT), Note(File), Key(VK_RIGHT),
                            Key(VK_RETURN)});
        View.EnterToolbarLoop({tbetExecuteSelected});
        EXPECT_TRUE(Script.Finished());
    }
    EXPECT_EQ(Seen, (std::vector<String>{L"&Open", L"Cu&t", L"", L"&Open"}));
    EXPECT_FALSE(View.State().Contains(vsModal));
    EXPECT_EQ(OpenPopupOf(Edit), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return CutClicks == 1; })) << "the chosen item is clicked after the loop";
}

// A popup window prints its frame and its viewers, the selection in the
// highlight colour.
TEST(PopupWindowPaintTest, PrintsFrameAndSelectedItem) {
    TTBRootItem Root(nullptr);
    for (const wchar_t* Caption : {L"First", L"Second"}) AddItem(&Root, Caption);
    TTBPopupWindow* Window = Root.BuildPopupWindow(nullptr, nullptr, false, true, false, Point(100, 100), tbpaLeft);
    TFinally Free([&] { FreeAndNil(Window); });
    TBitmap Bitmap(Window->Width(), Window->Height());
    SendMessageW(Window->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(Bitmap.Canvas()->Handle()),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    auto Sys = [](int Index) { return static_cast<TColor>(GetSysColor(Index)); };
    const TColor Highlight = Sys(FlatMenusActive() ? COLOR_MENUHILIGHT : COLOR_HIGHLIGHT);
    const TRect First = Window->View()->Viewers(0)->BoundsRect();
    const TRect Second = Window->View()->Viewers(1)->BoundsRect();
    const int Frame = 3;
    EXPECT_EQ(PixelColor(Bitmap, Frame + First.right - 2, Frame + (First.top + First.bottom) / 2), Highlight)
        << "the selected first item";
    EXPECT_EQ(PixelColor(Bitmap, Frame + Second.right - 2, Frame + (Second.top + Second.bottom) / 2), Sys(COLOR_MENU))
        << "the second item is not selected";
    const int Right = Window->Width() - 1, Bottom = Window->Height() - 1;
    EXPECT_EQ(PixelColor(Bitmap, Right, Bottom), Sys(FlatMenusActive() ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW))
        << "the frame's outer ring";
}

}  // namespace
