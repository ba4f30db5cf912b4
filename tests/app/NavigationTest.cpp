// The settings window's navigation: the tree of pages, the page switch by
// code, by clicks and from the tray, the refused collapse, the window's
// minimising and buttons, and the autorun state read at start.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "app/SettingsPages.h"
#include "app/WinTree.h"
#include "tests/app/SettingsWindowFixture.h"
#include "tests/support/DropTargets.h"
#include "tests/support/Gui.h"

namespace {

TPanel* PagePanel(int32_t Page) {
    TPanel* const Panels[] = {fMain->Panel_Common,         fMain->Panel_DesktopIndicator,
                              fMain->Panel_DesktopBorder,  fMain->Panel_MouseIndicator,
                              fMain->Panel_ExcludeList,    fMain->Panel_SystemTrayIndicator,
                              fMain->Panel_CaretIndicator, fMain->Panel_About};
    return Panels[Page];
}

// The pages whose panel shows.
std::vector<int32_t> ShownPages() {
    std::vector<int32_t> Shown;
    for (int32_t Page = 0; Page < 8; ++Page)
        if (PagePanel(Page)->Visible()) Shown.push_back(Page);
    return Shown;
}

const TDataAction& ActionOf(PVirtualNode Node) { return *fMain->vstActions->GetNodeData<TDataAction>(Node); }

PVirtualNode NodeOfPage(int32_t Page) {
    TVirtualStringTree& Tree = *fMain->vstActions;
    for (PVirtualNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
        if (ActionOf(Node).PageIndex == Page) return Node;
    return nullptr;
}

// A left click at the middle of the row of Node.
void ClickRow(TVirtualStringTree& Tree, PVirtualNode Node) {
    const TRect R = Tree.GetDisplayRect(Node, 0, false);
    const int X = (R.left + R.right) / 2, Y = (R.top + R.bottom) / 2;
    SendMouse(Tree, WM_LBUTTONDOWN, X, Y);
    SendMouse(Tree, WM_LBUTTONUP, X, Y);
}

// The relative luminance of a colour (WCAG 2).
double Luminance(TColor Color) {
    auto Channel = [](int Value) {
        const double C = Value / 255.0;
        return C <= 0.03928 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Channel(GetRValue(Color)) + 0.7152 * Channel(GetGValue(Color)) + 0.0722 * Channel(GetBValue(Color));
}

double Contrast(TColor A, TColor B) {
    const double La = Luminance(A), Lb = Luminance(B);
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

// The text of a row as the tree paints it, inside the row's text rectangle:
// the row's background, how much of it the text covers (each pixel counted
// by how far it is from the background towards the text's own colour) and
// the text's colour, its pixel farthest from the background.
struct TRowText {
    TColor Background = clNone;
    TColor Text = clNone;
    double Coverage = 0;
};

TRowText TextOfRow(TVirtualStringTree& Tree, PVirtualNode Node) {
    TBitmap Bitmap;
    PaintClient(Tree, Bitmap);
    // Clear of the selection's frame and a focus frame around the text.
    TRect R = Tree.GetDisplayRect(Node, 0, true);
    InflateRect(&R, -2, -3);
    TRowText Row;
    Row.Background = PixelColor(Bitmap, R.right - 1, R.top);
    double Farthest = 0;
    for (int32_t Y = R.top; Y < R.bottom; ++Y)
        for (int32_t X = R.left; X < R.right; ++X)
            if (const TColor Pixel = PixelColor(Bitmap, X, Y); Contrast(Pixel, Row.Background) > Farthest) {
                Farthest = Contrast(Pixel, Row.Background);
                Row.Text = Pixel;
            }
    const double Full = Luminance(Row.Background) - Luminance(Row.Text);
    for (int32_t Y = R.top; Y < R.bottom; ++Y)
        for (int32_t X = R.left; X < R.right; ++X)
            Row.Coverage +=
                std::clamp((Luminance(Row.Background) - Luminance(PixelColor(Bitmap, X, Y))) / Full, 0.0, 1.0);
    return Row;
}

}  // namespace

// The page shown is the row drawn in bold: its text covers a fifth more
// than when another row is selected. It stands on the selection colour in
// a text colour that stands out from it, by a contrast of 4.5 at least as
// WCAG asks of text.
TEST_F(SettingsWindow, TheSelectedEntryIsBoldAndReadable) {
    fMain->Show();
    TVirtualStringTree& Tree = *fMain->vstActions;
    for (int32_t Page = 0; Page < 8; ++Page) {
        SCOPED_TRACE(Page);
        const int32_t Other = Page == 0 ? 1 : 0;
        fMain->ShowSettingsPage(Other);
        const TRowText Plain = TextOfRow(Tree, NodeOfPage(Page));
        fMain->ShowSettingsPage(Page);
        const TRowText Shown = TextOfRow(Tree, NodeOfPage(Page));
        EXPECT_EQ(Shown.Background, TColor(0xEAC291));
        EXPECT_EQ(Plain.Background, ColorToRGB(Tree.Color()));
        EXPECT_GT(Shown.Coverage, 1.2 * Plain.Coverage) << "plain " << Plain.Coverage << ", shown " << Shown.Coverage;
        EXPECT_GE(Contrast(Shown.Text, Shown.Background), 4.5) << std::hex << Shown.Text << " on " << Shown.Background;
    }
}

// Seven pages at the root and the exclude list under the mouse indicator,
// in the page control's order, all expanded; the first page shows.
TEST_F(SettingsWindow, TheNavigationTreeListsThePagesInTheirOrder) {
    const struct {
        const wchar_t* Caption;
        uint32_t Level;
    } Rows[] = {
        {L"Common Settings", 0}, {L"Desktop Indicator", 0},     {L"Desktop Border", 0},  {L"Mouse Indicator", 0},
        {L"Exclude List", 1},    {L"System Tray Indicator", 0}, {L"Caret Indicator", 0}, {L"About", 0}};
    TVirtualStringTree& Tree = *fMain->vstActions;
    PVirtualNode Node = Tree.GetFirst();
    for (int32_t Page = 0; Page < static_cast<int32_t>(std::size(Rows)); ++Page, Node = Tree.GetNext(Node)) {
        SCOPED_TRACE(Page);
        ASSERT_NE(Node, nullptr);
        EXPECT_EQ(Tree.GetText(Node, 0), Rows[Page].Caption);
        EXPECT_EQ(Tree.GetNodeLevel(Node), Rows[Page].Level);
        EXPECT_EQ(ActionOf(Node).PageIndex, Page);
        EXPECT_TRUE(Tree.GetVisiblePath(Node));
    }
    EXPECT_EQ(Node, nullptr);
    EXPECT_EQ(ShownPages(), std::vector<int32_t>{0});
    EXPECT_EQ(fMain->PC->ActivePageIndex(), 0);
}

// Asked for from the tray, each page comes up alone with its node focused;
// opening the desktop indicator's page marks its panel for the previews.
TEST_F(SettingsWindow, EachPageAskedForFromTheTrayShowsAlone) {
    fMain->Show();
    for (int32_t Page = 7; Page >= 0; --Page) {
        SCOPED_TRACE(Page);
        fMain->HideToTray();
        fMain->ShowSettingsPage(Page);
        EXPECT_TRUE(IsWindowVisible(fMain->Handle()));
        EXPECT_EQ(ShownPages(), std::vector<int32_t>{Page});
        ASSERT_NE(fMain->vstActions->FocusedNode(), nullptr);
        EXPECT_EQ(ActionOf(fMain->vstActions->FocusedNode()).PageIndex, Page);
        EXPECT_TRUE(fMain->vstActions->Selected(fMain->vstActions->FocusedNode()));
    }
    EXPECT_EQ(fMain->Panel_DesktopIndicator->Tag(), 1);
}

// The shown window, on its first page, has no drop target (registering one
// starts COM's server thread): the navigation takes no drops, and a page's
// tree takes them once its page shows.
TEST_F(SettingsWindow, OnlyTheTreesOfTheShownPageAreDropTargets) {
    fMain->Show();
    ASSERT_TRUE(PumpUntil([] { return WindowsAwaitingPaint() == 0; }));
    std::vector<HWND> Registered;
    EnumChildWindows(
        fMain->Handle(),
        [](HWND Child, LPARAM List) {
            if (IsRegisteredDropTarget(Child)) reinterpret_cast<std::vector<HWND>*>(List)->push_back(Child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Registered));
    EXPECT_TRUE(Registered.empty()) << Registered.size() << " windows registered";
    fMain->ShowSettingsPage(1);
    TVirtualStringTree& Languages = *fMain->vstLang_DesktopIndicator;
    EXPECT_TRUE(PumpUntil([&] { return Languages.HandleAllocated() && IsRegisteredDropTarget(Languages.Handle()); }));
}

// A click on a row of the tree shows that row's page and only it.
TEST_F(SettingsWindow, AClickOnARowShowsItsPage) {
    fMain->Show();
    TVirtualStringTree& Tree = *fMain->vstActions;
    for (int32_t Page : {4, 7, 1, 0, 6}) {
        SCOPED_TRACE(Page);
        ClickRow(Tree, NodeOfPage(Page));
        EXPECT_EQ(ShownPages(), std::vector<int32_t>{Page});
        EXPECT_EQ(Tree.FocusedNode(), NodeOfPage(Page));
    }
}

// The tree stays expanded whatever asks it to collapse: the keyboard, a
// toggle or a full collapse.
TEST_F(SettingsWindow, TheNavigationTreeRefusesToCollapse) {
    fMain->Show();
    TVirtualStringTree& Tree = *fMain->vstActions;
    PVirtualNode Mouse = NodeOfPage(3);
    fMain->ShowSettingsPage(3);
    for (WORD Key : {VK_LEFT, VK_SUBTRACT}) SendMessageW(Tree.Handle(), WM_KEYDOWN, Key, 1);
    EXPECT_TRUE(Tree.Expanded(Mouse));
    Tree.ToggleNode(Mouse);
    EXPECT_TRUE(Tree.Expanded(Mouse));
    Tree.FullCollapse();
    EXPECT_TRUE(Tree.Expanded(Mouse));
    EXPECT_TRUE(Tree.GetVisiblePath(NodeOfPage(4)));
}

// Minimising the window hides it to the tray only while both switches are
// on; otherwise it stays on the taskbar, counted as shown.
TEST_F(SettingsWindow, MinimizingHidesToTheTrayAsTheSwitchesSay) {
    const struct {
        bool OnClose, ToTray, Hidden;
    } Cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "on close " << C.OnClose << ", to tray " << C.ToTray);
        fMain->SetMinimizeSwitch(msMinimizedOnClose, C.OnClose);
        fMain->SetMinimizeSwitch(msMinimizedToTray, C.ToTray);
        fMain->ShowSettingsPage(0);
        SendMessageW(fMain->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_EQ(IsWindowVisible(fMain->Handle()) == FALSE, C.Hidden);
        EXPECT_TRUE(IsIconic(fMain->Handle()));
        EXPECT_EQ(fMain->TrayIcon->Tag(), C.Hidden ? 1 : 0);
    }
}

// Hidden to the tray by Esc while minimising on close is off, the window
// comes back with the first click on a tray icon.
TEST_F(SettingsWindow, HiddenByEscTheWindowComesBackWithOneTrayClick) {
    fMain->SetMinimizeSwitch(msMinimizedOnClose, false);
    fMain->Show();
    WORD Key = VK_ESCAPE;
    fMain->OnKeyDown(fMain, Key, {});
    ASSERT_FALSE(IsWindowVisible(fMain->Handle()));
    fMain->TrayIcon->OnClick(fMain->TrayIcon);
    EXPECT_TRUE(IsWindowVisible(fMain->Handle()));
}

// The Hide button hides the window to the tray; the tray brings it back.
TEST_F(SettingsWindow, TheHideButtonHidesToTheTray) {
    fMain->Show();
    TSpeedButton& Hide = *fMain->btnHide;
    ASSERT_TRUE(Hide.Visible());
    EXPECT_EQ(Hide.Caption(), L"Hide");
    const int X = Hide.Left() + Hide.Width() / 2, Y = Hide.Top() + Hide.Height() / 2;
    SendMouse(*fMain->PanelBottom, WM_LBUTTONDOWN, X, Y);
    SendMouse(*fMain->PanelBottom, WM_LBUTTONUP, X, Y);
    EXPECT_FALSE(IsWindowVisible(fMain->Handle()));
    EXPECT_EQ(fMain->TrayIcon->Tag(), 1);
    fMain->TrayIcon->OnClick(fMain->TrayIcon);
    EXPECT_TRUE(IsWindowVisible(fMain->Handle()));
}

// The Windows Tree button makes the browser once, owned by the settings
// window, and shows it; after the browser is closed the button shows the
// same one again.
TEST_F(SettingsWindow, TheWindowsTreeButtonOpensOneBrowser) {
    fMain->Show();
    TSpeedButton& Button = *fMain->btnWinTree;
    const auto Click = [&] {
        const int X = Button.Left() + Button.Width() / 2, Y = Button.Top() + Button.Height() / 2;
        SendMouse(*Button.Parent(), WM_LBUTTONDOWN, X, Y);
        SendMouse(*Button.Parent(), WM_LBUTTONUP, X, Y);
    };
    EXPECT_EQ(Button.Caption(), L"Windows Tree");
    Click();
    ASSERT_NE(fWinTree, nullptr);
    TfWinTree* Browser = fWinTree;
    EXPECT_EQ(Browser->Owner(), fMain);
    EXPECT_TRUE(IsWindowVisible(Browser->Handle()));
    Browser->Close();
    ASSERT_FALSE(IsWindowVisible(Browser->Handle()));
    Click();
    EXPECT_EQ(fWinTree, Browser);
    EXPECT_TRUE(IsWindowVisible(Browser->Handle()));
}

// The autorun switch shows at start whether the Run key names the program.
TEST(SettingsWindowStart, TheAutorunSwitchShowsTheRunValue) {
    TDM Module{nullptr};
    TTempFolder Folder;
    DM = &Module;
    SettingsFile = Folder.Path(L"settings.json");
    AutorunKey = L"Software\\Norvane tests\\Run";
    const String Path = L"C:\\Norvane\\Norvane.exe";
    for (bool Present : {true, false}) {
        SCOPED_TRACE(Present);
        if (Present)
            RegSetKeyValueW(HKEY_CURRENT_USER, AutorunKey.c_str(), AutorunValueName, REG_SZ, Path.c_str(),
                            static_cast<DWORD>((Path.size() + 1) * sizeof(wchar_t)));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, AutorunKey.c_str(), AutorunValueName);
        Application->CreateForm(fMain);
        EXPECT_EQ(fMain->swAutorun->Checked(), Present);
        FreeAndNil(fMain);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Norvane tests");
    AutorunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    SettingsFile.clear();
    DM = nullptr;
}

// Tab goes from the navigation tree through the shown page's switches and
// round again; Shift+Tab goes the other way. The hidden pages' controls are
// passed over.
TEST_F(SettingsWindow, TabAndShiftTabGoRoundThePagesTabStops) {
    fMain->Show();
    SetForegroundWindow(fMain->Handle());
    BYTE Saved[256];
    GetKeyboardState(Saved);
    const auto Press = [&](bool Shift) {
        BYTE Keys[256];
        std::copy(std::begin(Saved), std::end(Saved), Keys);
        Keys[VK_SHIFT] = Shift ? 0x80 : 0;
        Keys[VK_CONTROL] = Keys[VK_MENU] = 0;
        SetKeyboardState(Keys);
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        // Through the application's handling, a bounded number of messages:
        // the clocks' timers keep coming.
        MSG Msg;
        for (int I = 0; I < 1000 && PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE); ++I) Application->HandleMessage();
        return FindControl(GetFocus());
    };
    const std::vector<TWinControl*> Forward = {fMain->swAutorun, fMain->swMinimizedOnStart, fMain->swMinimizedOnClose,
                                               fMain->swMinimizedToTray, fMain->swMinimizedOnEsc, fMain->vstActions};
    fMain->vstActions->SetFocus();
    std::vector<TWinControl*> Seen;
    for (size_t I = 0; I < Forward.size(); ++I) Seen.push_back(Press(false));
    EXPECT_EQ(Seen, Forward);
    Seen.clear();
    for (size_t I = 0; I < Forward.size(); ++I) Seen.push_back(Press(true));
    const std::vector<TWinControl*> Backward = {fMain->swMinimizedOnEsc, fMain->swMinimizedToTray,
                                                fMain->swMinimizedOnClose, fMain->swMinimizedOnStart,
                                                fMain->swAutorun, fMain->vstActions};
    EXPECT_EQ(Seen, Backward);
    SetKeyboardState(Saved);
}
