// The settings window as the program's main form, in process: its frame and
// minimum size, Esc seen before its controls, the page structure, the
// previews its showing embeds, and a DPI change.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/DM.h"
#include "app/KeyboardLayouts.h"
#include "app/MainWindow.h"
#include "app/Overlays.h"
#include "app/Startup.h"
#include "json/Facade.h"
#include "tests/app/EngineFixture.h"
#include "tests/app/SettingsWindowFixture.h"
#include "tests/support/Gui.h"
#include "tests/support/TempFolder.h"

namespace {

// The settings file the window reads, as text.
std::string SettingsFileText() {
    std::ifstream File(std::filesystem::path(SettingsFile), std::ios::binary);
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

LONG Style(TWinControl* Control) { return GetWindowLongW(Control->Handle(), GWL_STYLE); }

}  // namespace

// Bounds set from code and the user's sizing both keep to 850 x 600; the
// caption has a system menu and a minimize button, no maximize button.
TEST_F(SettingsWindow, KeepsItsMinimumSizeAndHasNoMaximizeButton) {
    EXPECT_EQ(fMain->Width(), 900);
    const struct {
        int Width, Height, ExpectedWidth, ExpectedHeight;
    } Cases[] = {{100, 100, 850, 600}, {900, 500, 900, 600}, {849, 601, 850, 601}, {1000, 700, 1000, 700}};
    for (const auto& C : Cases) {
        fMain->SetBounds(10, 10, C.Width, C.Height);
        EXPECT_EQ(fMain->Width(), C.ExpectedWidth) << C.Width << "x" << C.Height;
        EXPECT_EQ(fMain->Height(), C.ExpectedHeight) << C.Width << "x" << C.Height;
    }
    MINMAXINFO Info = {};
    SendMessageW(fMain->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
    EXPECT_EQ(Info.ptMinTrackSize.x, 850);
    EXPECT_EQ(Info.ptMinTrackSize.y, 600);
    EXPECT_EQ(Style(fMain) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), WS_SYSMENU | WS_MINIMIZEBOX);
}

// The window sees the keys of its controls first: Esc in the caret page's
// edit box hides the window to the tray when the switch says so.
TEST_F(SettingsWindow, EscInAControlHidesToTheTrayOnlyWithItsSwitch) {
    const struct {
        bool MinimizedOnEsc;
        WORD Key;
        bool Hidden;
    } Cases[] = {{true, VK_ESCAPE, true}, {false, VK_ESCAPE, false}, {true, VK_RETURN, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "switch " << C.MinimizedOnEsc << ", key " << C.Key);
        fMain->SetMinimizeSwitch(msMinimizedOnEsc, C.MinimizedOnEsc);
        fMain->Show();
        ASSERT_TRUE(IsWindowVisible(fMain->Handle()));
        SendMessageW(fMain->edTest_CaretIndicator->Handle(), WM_KEYDOWN, C.Key, 1);
        EXPECT_EQ(fMain->TrayIcon->Tag(), C.Hidden ? 1 : 0);
        EXPECT_EQ(IsWindowVisible(fMain->Handle()) == FALSE, C.Hidden);
        if (C.Hidden) fMain->ToggleMainWindow();
    }
}

// Asking for a page brings the window up from the tray or the taskbar; the
// next click on a tray icon hides it again.
TEST_F(SettingsWindow, ShowingAPageBringsTheWindowUp) {
    fMain->Show();
    const struct {
        const char* From;
        std::function<void()> Put;
    } Cases[] = {{"tray", [] { fMain->HideToTray(); }}, {"taskbar", [] { fMain->SetWindowState(TWindowState::wsMinimized); }}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.From);
        C.Put();
        ASSERT_TRUE(!IsWindowVisible(fMain->Handle()) || IsIconic(fMain->Handle()));
        fMain->ShowSettingsPage(0);
        EXPECT_TRUE(IsWindowVisible(fMain->Handle()));
        EXPECT_FALSE(IsIconic(fMain->Handle()));
        EXPECT_EQ(fMain->WindowState(), TWindowState::wsNormal);

        fMain->TrayIcon->OnClick(fMain->TrayIcon);
        EXPECT_FALSE(IsWindowVisible(fMain->Handle()));
        fMain->TrayIcon->OnClick(fMain->TrayIcon);
        EXPECT_TRUE(IsWindowVisible(fMain->Handle()));
    }
}

// Shown but covered by another program's window, the window comes to the
// front from the tray icon and the tools menu; only in front does it hide.
TEST_F(SettingsWindow, ATogglePutsACoveredWindowInFrontAndHidesOneInFront) {
    fMain->Show();
    fMain->SetBounds(100, 100, 900, 600);
    ASSERT_EQ(fMain->TrayIcon->Tag(), 0);
    const struct {
        const char* From;
        std::function<void()> Toggle;
    } Cases[] = {{"tray icon", [] { fMain->TrayIcon->OnClick(fMain->TrayIcon); }},
                 {"tools menu", [] { DM->pmm_Settings->Click(); }}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.From);
        // Another program's window over it: a window of another process.
        STARTUPINFOW Startup = {};
        Startup.cb = sizeof(Startup);
        PROCESS_INFORMATION Other{};
        wchar_t Command[] = L"notepad.exe";
        ASSERT_TRUE(CreateProcessW(nullptr, Command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Other));
        HWND Cover = nullptr;
        PumpUntil([&] {
            Cover = FindWindowW(L"Notepad", nullptr);
            return Cover && IsWindowVisible(Cover);
        }, 10000);
        ASSERT_TRUE(Cover);
        SetWindowPos(Cover, HWND_TOP, 150, 150, 400, 300, SWP_SHOWWINDOW);
        SetForegroundWindow(Cover);
        ASSERT_NE(GetForegroundWindow(), fMain->Handle());

        C.Toggle();
        EXPECT_TRUE(IsWindowVisible(fMain->Handle()));
        EXPECT_EQ(GetForegroundWindow(), fMain->Handle());
        C.Toggle();
        EXPECT_FALSE(IsWindowVisible(fMain->Handle()));
        TerminateProcess(Other.hProcess, 0);
        WaitForSingleObject(Other.hProcess, 5000);
        CloseHandle(Other.hThread);
        CloseHandle(Other.hProcess);
        fMain->ShowSettingsPage(0);
    }
}

// Links show in the system's hot-light colour, which the test prefix gives
// as Windows does by default: blue, where Wine's own is near-white.
TEST_F(SettingsWindow, TheLinksShowInWindowsHotLightBlue) {
    constexpr COLORREF WindowsHotLight = RGB(0x00, 0x66, 0xCC);
    EXPECT_EQ(GetSysColor(COLOR_HOTLIGHT), WindowsHotLight);
    for (TLabel* Link : {fMain->L_WebSite, fMain->L_Note})
        EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(Link->Font()->Color())), WindowsHotLight);
}

// Minimised, and so hidden to the tray, the window stands far off the
// screen; the file keeps the place it has when restored.
TEST_F(SettingsWindow, TheFileKeepsTheRestoredPlaceWhateverTheState) {
    fMain->Show();
    fMain->SetBounds(130, 90, 900, 600);
    const struct {
        const char* State;
        std::function<void()> Put;
    } Cases[] = {{"shown", [] {}},
                 {"minimised", [] { fMain->SetWindowState(TWindowState::wsMinimized); }},
                 {"hidden to the tray", [] { fMain->HideToTray(); }},
                 {"hidden by Esc", [] {
                      WORD Key = VK_ESCAPE;
                      fMain->OnKeyDown(fMain, Key, {});
                  }}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.State);
        C.Put();
        const TRect Place = fMain->MainWindowBounds();
        EXPECT_EQ(Place.left, 130);
        EXPECT_EQ(Place.top, 90);
        AppSettings->SaveToFile(SettingsFile);
        TStringList Saved;
        Saved.LoadFromFile(SettingsFile);
        const auto Window = CreateJsObject(Saved.Text())->O(L"MainWindow");
        EXPECT_EQ(Window->I(L"Left"), 130);
        EXPECT_EQ(Window->I(L"Top"), 90);
        fMain->ShowSettingsPage(0);
    }
}

// The saved place of the settings window is kept, at the window's size, on
// the work area of the monitor nearest to it: a monitor unplugged since, or
// a higher density that makes the window larger, puts no part of it off the
// screen.
class SettingsWindowPlace : public EngineFixture {};

TEST_F(SettingsWindowPlace, TheWindowStartsWhollyOnTheNearestWorkArea) {
    const int32_t Width = Main->Width(), Height = Main->Height();
    const struct {
        const char* Name;
        int32_t Left, Top;
        TRect WorkArea;
        int32_t WantLeft, WantTop;
    } Cases[] = {
        {"inside", 200, 150, {0, 0, 1920, 1080}, 200, 150},
        {"right of the screen", 2600, 100, {0, 0, 1920, 1080}, 1920 - Width, 100},
        {"below the screen", 100, 900, {0, 0, 1920, 1040}, 100, 1040 - Height},
        {"left of a monitor on the left", -3000, -50, {-1920, 0, 0, 1040}, -1920, 0},
        {"larger than the area", 300, 300, {0, 0, Width - 10, Height - 10}, 0, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        FreeAndNil(Main);
        std::ofstream(std::filesystem::path(SettingsFile), std::ios::binary)
            << R"({"MainWindow":{"Left":)" << C.Left << R"(,"Top":)" << C.Top << "}}";
        Platform.WorkArea = C.WorkArea;
        Main = new TfMain(nullptr);
        Main->AfterConstruction();
        Main->TimerStart->SetEnabled(false);
        EXPECT_EQ(Main->Left(), C.WantLeft);
        EXPECT_EQ(Main->Top(), C.WantTop);
    }
}

// Made on a settings file of the test's own.
class SettingsWindowOnAFile : public SettingsWindow {
protected:
    void SetUp() override {
        DM = &Module;
        SettingsFile = Folder.Path(L"settings.json");
        Application->OnException = [this](TObject*, std::exception_ptr E) { Reports.push_back(ExceptionMessage(E)); };
    }
    void TearDown() override {
        Application->OnException = nullptr;
        SettingsWindow::TearDown();
    }
    void Create(const std::string& Settings) {
        std::ofstream(std::filesystem::path(SettingsFile), std::ios::binary) << Settings;
        Application->CreateForm(fMain);
    }

    std::vector<String> Reports;
};

// A file that cannot be read is reported with its name, what is wrong in it
// and the name it will be kept as; the start goes on with the defaults, and
// a change on a page keeps the file and saves.
TEST_F(SettingsWindowOnAFile, AFileThatCannotBeReadIsReportedAndTheStartGoesOn) {
    const std::string Bad = R"({"DesktopIndicator":{"IsShowDesktopIndicator":false,"BorderWidth":"wide"}})";
    Create(Bad);
    ASSERT_EQ(Reports.size(), 1u);
    const String KeptAs = Folder.Path(L"settings.damaged.json");
    EXPECT_NE(Reports[0].find(L"\"" + SettingsFile + L"\""), String::npos) << Reports[0];
    EXPECT_NE(Reports[0].find(L"\"" + KeptAs + L"\""), String::npos) << Reports[0];
    EXPECT_NE(Reports[0].find(L"\"BorderWidth\""), String::npos) << Reports[0];
    EXPECT_TRUE(fMain->TimerStart->Enabled());
    EXPECT_FALSE(IsStarting);
    EXPECT_TRUE(AppSettings->IsShowDesktopIndicator);
    EXPECT_TRUE(fLangInfo->Visible());
    EXPECT_GT(fMain->vstLang_DesktopIndicator->RootNodeCount(), 0u);

    SendMessageW(fMain->Handle(), WM_CLOSE, 0, 0);  // hides: the defaults minimise on close
    EXPECT_EQ(SettingsFileText(), Bad);
    fMain->Show();
    fMain->edBorderWidth->SetValue(1);
    std::ifstream Kept(std::filesystem::path(KeptAs), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Kept), std::istreambuf_iterator<char>()), Bad);
    std::string Saved = SettingsFileText();
    std::erase(Saved, ' ');
    EXPECT_NE(Saved.find("\"BorderWidth\":1,"), std::string::npos) << Saved;
}

// Closing saves the settings; a save that fails, as over a read-only file,
// is reported and does not end the closing, and the file stays as it was.
TEST_F(SettingsWindowOnAFile, ASaveThatFailsOnClosingIsReported) {
    const std::string Pinned = R"({"MainWindow":{"MinimizedOnStart":true}})";
    Create(Pinned);
    ASSERT_TRUE(Reports.empty());
    ASSERT_TRUE(SetFileAttributesW(SettingsFile.c_str(), FILE_ATTRIBUTE_READONLY));
    TCloseAction Action = caHide;
    EXPECT_NO_THROW(fMain->OnClose(fMain, Action));  // what closing runs before the window goes
    EXPECT_TRUE(GetFileAttributesW(SettingsFile.c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(SettingsFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0], L"Cannot create file \"" + SettingsFile + L"\". The file is read-only.");
    EXPECT_EQ(SettingsFileText(), Pinned);
}

// The eight page panels leave their tab sheets for PanelTabs, hidden but
// the first page's; the page control keeps the sheets in the pages' order
// and stays hidden.
TEST_F(SettingsWindow, ThePagePanelsWaitHiddenInPanelTabs) {
    const struct {
        TPanel* Panel;
        const wchar_t* Caption;
        intptr_t Tag;
    } Pages[] = {
        {fMain->Panel_Common, L"Common Settings", 1},
        {fMain->Panel_DesktopIndicator, L"Desktop Indicator", 1},
        {fMain->Panel_DesktopBorder, L"Desktop Border", 1},
        {fMain->Panel_MouseIndicator, L"Mouse Indicator", 1},
        {fMain->Panel_ExcludeList, L"Exclude List", 2},
        {fMain->Panel_SystemTrayIndicator, L"System Tray Indicator", 1},
        {fMain->Panel_CaretIndicator, L"Caret Indicator", 1},
        {fMain->Panel_About, L"About", 1},
    };
    EXPECT_FALSE(fMain->PC->Visible());
    ASSERT_EQ(fMain->PC->PageCount(), static_cast<int>(std::size(Pages)));
    for (int Index = 0; Index < fMain->PC->PageCount(); ++Index) {
        const auto& Page = Pages[Index];
        SCOPED_TRACE(testing::Message() << "page " << Index);
        EXPECT_EQ(Page.Panel->Parent(), fMain->PanelTabs);
        EXPECT_EQ(Page.Panel->Visible(), Index == 0);
        EXPECT_EQ(fMain->PC->Pages(Index)->Caption(), Page.Caption);
        EXPECT_EQ(fMain->PC->Pages(Index)->Tag(), Page.Tag);
        EXPECT_EQ(fMain->PC->Pages(Index)->PageIndex(), Index);
    }
}

// The tab control answers TCM_ADJUSTRECT through the window's page control:
// the sheets fill the area below the tabs, which carry the sheets' captions.
TEST_F(SettingsWindow, TheSheetsFillThePageControlsDisplayArea) {
    TfMain::TPageControl& PC = *fMain->PC;
    PC.HandleNeeded();
    ASSERT_EQ(SendMessageW(PC.Handle(), TCM_GETITEMCOUNT, 0, 0), PC.PageCount());
    auto TabText = [&](int Index) {
        wchar_t Text[64] = {};
        TCITEMW Item = {};
        Item.mask = TCIF_TEXT;
        Item.pszText = Text;
        Item.cchTextMax = std::size(Text);
        SendMessageW(PC.Handle(), TCM_GETITEMW, Index, reinterpret_cast<LPARAM>(&Item));
        return String(Text);
    };
    EXPECT_EQ(TabText(4), L"Exclude List");
    PC.Pages(4)->SetCaption(L"Excluded");
    EXPECT_EQ(TabText(4), L"Excluded");
    delete PC.Pages(0);
    EXPECT_EQ(SendMessageW(PC.Handle(), TCM_GETITEMCOUNT, 0, 0), PC.PageCount());
    EXPECT_EQ(PC.Pages(0)->PageIndex(), 0);
    EXPECT_EQ(TabText(0), L"Desktop Indicator");

    TRect Display = PC.ClientRect();
    SendMessageW(PC.Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&Display));
    ASSERT_GT(Display.top, 0);  // below the tabs
    const TRect Sheet = PC.Pages(0)->BoundsRect();
    EXPECT_TRUE(EqualRect(&Sheet, &Display))
        << Sheet.left << "," << Sheet.top << " " << RectWidth(Sheet) << "x" << RectHeight(Sheet);
}

// Showing embeds the two previews in their strips, centred, in the colours
// and with the captions of a preview; a second showing makes nothing new.
TEST_F(SettingsWindow, ShowingEmbedsThePreviewsOnce) {
    fMain->Show();
    ASSERT_NE(fLangInfoPreview, nullptr);
    ASSERT_NE(fLangInfoMousePreview, nullptr);
    const struct {
        TCustomForm* Preview;
        TPanel* Strip;
        int Height;
        TColor Color, FontColor;
    } Cases[] = {
        {fLangInfoPreview, fMain->PanelPreviewDesktopIndicator, ScaleByDpi(30), clGray, 0xFFFFFF},
        {fLangInfoMousePreview, fMain->PanelPreviewMouseIndicator, ScaleByDpi(40), 0xE1FFFF, 0x000000},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Preview->ClassName());
        EXPECT_EQ(C.Preview->Owner(), fMain);
        EXPECT_EQ(C.Preview->Parent(), C.Strip);
        EXPECT_TRUE(C.Preview->Visible());
        EXPECT_EQ(C.Preview->Align(), alNone);
        EXPECT_EQ(C.Preview->BorderStyle(), bsNone);
        EXPECT_EQ(GetParent(C.Preview->Handle()), C.Strip->Handle());
        EXPECT_EQ(Style(C.Preview) & (WS_CHILD | WS_CAPTION), WS_CHILD);
        EXPECT_EQ(C.Preview->Height(), C.Height);
        EXPECT_EQ(C.Preview->Top(), ScaleByDpi(10));
        EXPECT_LE(std::abs(2 * C.Preview->Left() + C.Preview->Width() - C.Strip->Width()), 1);
        EXPECT_EQ(C.Preview->Color(), C.Color);
        EXPECT_EQ(C.Preview->Font()->Color(), C.FontColor);
    }
    EXPECT_TRUE(fLangInfoPreview->AlphaBlend());
    EXPECT_EQ(fLangInfoPreview->AlphaBlendValue(), 200);
    for (TControl* Control :
         std::initializer_list<TControl*>{fLangInfoPreview->Panel_Caps_Nums, fLangInfoPreview->PanelR})
        EXPECT_EQ(Control->Color(), clGray);
    for (TControl* Label :
         std::initializer_list<TControl*>{fLangInfoPreview->L_CAPS, fLangInfoPreview->L_NUM, fLangInfoPreview->L_Lang})
        EXPECT_EQ(Label->Font()->Color(), clSilver);
    EXPECT_EQ(fLangInfoMousePreview->L_WindowClass->Caption(), L"TWindowClass");
    EXPECT_EQ(fLangInfoMousePreview->L_AppName->Caption(), L"ApplicationName.exe");
    EXPECT_TRUE(PagesFilled);

    TfLangInfo* const Desktop = fLangInfoPreview;
    TfLangInfoMouse* const Mouse = fLangInfoMousePreview;
    const int Components = fMain->ComponentCount();
    fMain->Hide();
    fMain->Show();
    EXPECT_EQ(fLangInfoPreview, Desktop);
    EXPECT_EQ(fLangInfoMousePreview, Mouse);
    EXPECT_EQ(fMain->ComponentCount(), Components);
}

// A preview's clock runs only while its page shows in the shown window (the
// mouse preview's while its time shows too): each running timer is a wake
// of the message loop. A clock that starts shows the time at once. The
// desktop indicator's clock, whose ticks drive the update passes, runs
// throughout.
TEST_F(SettingsWindow, APreviewsClockRunsOnlyWhileItsPageShows) {
    AppSettings->MouseIndicator_IsShowTime = true;
    fMain->Show();
    TfLangInfo& Desktop = *fLangInfoPreview;
    TfLangInfoMouse& Mouse = *fLangInfoMousePreview;
    const auto ClearClocks = [&] {
        for (TControl* Clock : std::initializer_list<TControl*>{Desktop.Panel_Time, Desktop.Panel_Date, Mouse.L_Time})
            Clock->SetCaption(L"");
    };
    const struct {
        int32_t Page;
        bool WindowShown, DesktopRuns, MouseRuns;
    } Cases[] = {
        {0, true, false, false}, {1, true, true, false},  {3, true, false, true},
        {2, true, false, false}, {1, false, false, false}, {3, true, false, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "page " << C.Page << (C.WindowShown ? " shown" : " hidden"));
        ClearClocks();
        fMain->ShowSettingsPage(C.Page);
        if (!C.WindowShown) fMain->Hide();
        EXPECT_EQ(Desktop.TimerTime->Enabled(), C.DesktopRuns);
        EXPECT_EQ(Mouse.TimerTime->Enabled(), C.MouseRuns);
        if (C.DesktopRuns) {
            EXPECT_NE(Desktop.Panel_Time->Caption(), L"");
            EXPECT_NE(Desktop.Panel_Date->Caption(), L"");
        }
        if (C.MouseRuns) {
            EXPECT_NE(Mouse.L_Time->Caption(), L"");
        }
        EXPECT_TRUE(fLangInfo->TimerTime->Enabled());
    }
    // The mouse preview's clock runs only while its time shows too.
    fMain->ShowSettingsPage(3);
    Mouse.ShowTime(false);
    EXPECT_FALSE(Mouse.TimerTime->Enabled());
    ClearClocks();
    Mouse.ShowTime(true);
    EXPECT_TRUE(Mouse.TimerTime->Enabled());
    EXPECT_NE(Mouse.L_Time->Caption(), L"");
}

// Showing centres the caret page's test box in its preview panel.
TEST_F(SettingsWindow, ShowingCentresTheCaretTestBox) {
    TEdit* Box = fMain->edTest_CaretIndicator;
    TPanel* Panel = fMain->Panel_Preview_CaretIndicator;
    Box->SetBounds(0, 0, Box->Width(), Box->Height());
    fMain->Show();
    EXPECT_LE(std::abs(2 * Box->Left() + Box->Width() - Panel->Width()), 1);
    EXPECT_LE(std::abs(2 * Box->Top() + Box->Height() - Panel->Height()), 1);
    EXPECT_GT(Box->Top(), 0);
}

// Freeing the window frees the previews and clears their references.
TEST_F(SettingsWindow, DestructionFreesThePreviews) {
    fMain->Show();
    FreeAndNil(fMain);
    EXPECT_EQ(fLangInfoPreview, nullptr);
    EXPECT_EQ(fLangInfoMousePreview, nullptr);
}

// A DPI change rebuilds the navigation tree on its first page and reloads
// the three per-language trees, one row per layout.
TEST_F(SettingsWindow, ADpiChangeRebuildsTheTrees) {
    TVirtualStringTree* Trees[] = {fMain->vstLang_DesktopIndicator, fMain->vstLang_DesktopBorder,
                                   fMain->vstLang_MouseIndicator};
    for (TVirtualStringTree* Tree : Trees) Tree->Clear();
    fMain->vstActions->Clear();
    fMain->Panel_Common->Hide();
    RECT Suggested = fMain->BoundsRect();
    SendMessageW(fMain->Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&Suggested));
    const size_t Layouts = InstalledKeyboardLayouts().size();
    ASSERT_GT(Layouts, 0u);
    for (TVirtualStringTree* Tree : Trees) EXPECT_EQ(Tree->RootNodeCount(), Layouts);
    EXPECT_EQ(fMain->vstActions->TotalCount(), 8u);
    EXPECT_TRUE(fMain->Panel_Common->Visible());
}
