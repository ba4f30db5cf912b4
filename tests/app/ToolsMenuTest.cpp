// The tools menu of the data module: its items, the drive items rebuilt at
// each pop-up, and what each item opens; and the menu opened for real from
// the tray icons and the desktop indicator, and pictured.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/DM.h"
#include "app/Overlays.h"
#include "app/Startup.h"
#include "tests/app/MainWindowLife.h"
#include "tests/app/RecordingLauncher.h"
#include "tests/app/Screenshot.h"
#include "tests/support/ShellIconLists.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/MenuScript.h"

#include <shlobj.h>

namespace {

class ToolsMenu : public testing::Test {
protected:
    void SetUp() override {
        SetShellLauncher(&Launcher);
        WindowsDir = L"C:\\windows\\";
        SystemDir = L"C:\\windows\\system32\\";
    }
    void TearDown() override { SetShellLauncher(nullptr); }

    TTBCustomItem* Root() const { return Module.PopupMenu->Items(); }
    int32_t IndexOfTag(intptr_t Tag) const {
        for (int32_t Index = 0; Index < Root()->Count(); ++Index)
            if (Root()->Items(Index)->Tag() == Tag) return Index;
        return -1;
    }
    int32_t DriveItemCount() const {
        int32_t Count = 0;
        for (int32_t Index = 0; Index < Root()->Count(); ++Index) Count += Root()->Items(Index)->Tag() == 1001;
        return Count;
    }
    TTBCustomItem* FindItem(TTBCustomItem* Parent, const String& Caption) const {
        for (int32_t Index = 0; Index < Parent->Count(); ++Index)
            if (Parent->Items(Index)->Caption() == Caption) return Parent->Items(Index);
        return nullptr;
    }
    // The single launch a click on Item made.
    TLaunch ClickOnce(TTBCustomItem* Item) {
        Launcher.Launches.clear();
        Item->Click();
        EXPECT_EQ(Launcher.Launches.size(), 1u) << Item->Caption();
        return Launcher.Launches.empty() ? TLaunch{} : Launcher.Launches.front();
    }

    TRecordingLauncher Launcher;
    TDM Module{nullptr};
};

std::vector<String> LogicalDriveRoots() {
    std::vector<String> Roots;
    wchar_t Buffer[512];
    const DWORD Length = GetLogicalDriveStringsW(512, Buffer);
    for (DWORD Pos = 0; Pos < Length; Pos += static_cast<DWORD>(Roots.back().size()) + 1) Roots.emplace_back(Buffer + Pos);
    return Roots;
}

// Each pop-up replaces the drive items of the last one, frees them, and puts
// the new ones in drive order right after the Tag-1000 separator.
TEST_F(ToolsMenu, PopupsLeaveOneSetOfDriveItemsAfterTheDriveSeparator) {
    const std::vector<String> Roots = LogicalDriveRoots();
    ASSERT_FALSE(Roots.empty());
    Module.PopupMenuPopup(Module.PopupMenu);
    const int32_t LiveItems = Module.PopupMenu->ComponentCount();
    const int32_t ItemsAfterFirst = Root()->Count();
    Module.PopupMenuPopup(Module.PopupMenu);

    EXPECT_EQ(Module.PopupMenu->ComponentCount(), LiveItems);
    EXPECT_EQ(Root()->Count(), ItemsAfterFirst);
    ASSERT_EQ(DriveItemCount(), static_cast<int32_t>(Roots.size()));
    const int32_t First = IndexOfTag(1000) + 1;
    for (size_t Drive = 0; Drive < Roots.size(); ++Drive) {
        TTBCustomItem* Item = Root()->Items(First + static_cast<int32_t>(Drive));
        EXPECT_EQ(Item->Tag(), 1001);
        EXPECT_EQ(Item->Hint(), Roots[Drive]);
        EXPECT_EQ(Item->Caption().substr(0, Roots[Drive].size() + 5), Roots[Drive] + L"   [ ");
        EXPECT_EQ(Item->Caption().back(), L']');
        EXPECT_EQ(Item->Images(), Module.SysImageList);
        EXPECT_EQ(ClickOnce(Item).Parameters, Roots[Drive]);
    }
}

// The top-level items in order: captions, tags, fonts and image lists.
TEST_F(ToolsMenu, ItemTable) {
    struct TRow {
        const wchar_t* Caption;  // nullptr: a separator
        intptr_t Tag;
        bool LucidaConsole, ShellImages;
    };
    const TRow Rows[] = {
        {L"Desktop", 1, true, true},   {L"Documents", 2, true, true}, {L"Downloads", 3, true, true},
        {L"Movies", 4, true, true},    {L"Music", 5, true, true},     {L"Pictures", 6, true, true},
        {nullptr, 1000, false, false}, {nullptr, 0, false, false},    {L"Network", 0, false, true},
        {nullptr, 0, false, false},    {L"Recycle Bin", 0, false, true}, {nullptr, 0, false, false},
        {L"Control Panel", 0, false, false}, {L"Software", 0, false, false}, {nullptr, 0, false, false},
        {nullptr, 0, false, false},    {L"File Run ...", 0, false, true}, {L"Window Switcher ...", 0, false, true},
        {nullptr, 0, false, false},    {L"Shutdown Window ...", 0, false, true}, {nullptr, 0, false, false},
        {L"Windows Tree", 0, false, false}, {nullptr, 0, false, false}, {L"Settings - Norvane", 0, false, false},
        {nullptr, 0, false, false},    {L"Home Page", 0, false, false}, {nullptr, 0, false, false},
        {L"Exit", 0, false, false},    {nullptr, 0, false, false},
    };
    ASSERT_EQ(Root()->Count(), static_cast<int32_t>(std::size(Rows)));
    for (int32_t Index = 0; Index < Root()->Count(); ++Index) {
        const TRow& Row = Rows[Index];
        TTBCustomItem* Item = Root()->Items(Index);
        SCOPED_TRACE(Index);
        EXPECT_EQ(Item->Tag(), Row.Tag);
        if (!Row.Caption) {
            EXPECT_NE(dynamic_cast<TSkSeparatorItem*>(Item), nullptr);
            continue;
        }
        auto* Skinned = dynamic_cast<TSkCustomItem*>(Item);
        ASSERT_NE(Skinned, nullptr);
        EXPECT_EQ(Item->Caption(), Row.Caption);
        EXPECT_EQ(Item->Images() == Module.SysImageList, Row.ShellImages);
        EXPECT_EQ(Skinned->FontSettings()->Name() == L"Lucida Console", Row.LucidaConsole);
        EXPECT_EQ(Skinned->FontSettings()->Size(), Row.LucidaConsole ? 90 : 100);
    }
    EXPECT_TRUE(Module.pmm_Settings->FontSettings()->Style().Contains(fsBold));
    EXPECT_EQ(Module.pmmControlPanel->Count(), 23);
    EXPECT_EQ(Module.pmmSoftware->Count(), 2);
}

// What each item opens: folders and "shell:::" pages through explorer.exe,
// programs from the system and Windows folders, the home page with a verb.
TEST_F(ToolsMenu, EachItemOpensItsTarget) {
    struct TCase {
        TTBCustomItem* Parent;
        const wchar_t* Caption;
        String File, Parameters;
    };
    const TCase Cases[] = {
        {Root(), L"Desktop", L"explorer.exe", L"shell:::{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}"},
        {Root(), L"Network", L"explorer.exe", L"shell:::{208D2C60-3AEA-1069-A2D7-08002B30309D}"},
        {Root(), L"Recycle Bin", L"explorer.exe", L"shell:::{645FF040-5081-101B-9F08-00AA002F954E}"},
        {Root(), L"File Run ...", L"explorer.exe", L"shell:::{2559a1f3-21d7-11d4-bdaf-00c04f60b9f0}"},
        {Module.pmmControlPanel, L"God Mode", L"explorer.exe", L"shell:::{ED7BA470-8E54-465E-825C-99712043E01C}"},
        {Module.pmmControlPanel, L"Taskbar", L"explorer.exe", L"shell:::{0DF44EAA-FF21-4412-828E-260A8728E7F1}"},
        {Module.pmmControlPanel, L"Computer Management", L"C:\\windows\\system32\\compmgmt.msc", L""},
        {Module.pmmSoftware, L"Calculator", L"C:\\windows\\system32\\calc.exe", L""},
        {Module.pmmSoftware, L"Notepad", L"C:\\windows\\notepad.exe", L""},
    };
    for (const TCase& Case : Cases) {
        TTBCustomItem* Item = FindItem(Case.Parent, Case.Caption);
        ASSERT_NE(Item, nullptr) << Case.Caption;
        const TLaunch Launch = ClickOnce(Item);
        EXPECT_EQ(Launch.File, Case.File) << Case.Caption;
        EXPECT_EQ(Launch.Parameters, Case.Parameters) << Case.Caption;
        EXPECT_EQ(Launch.Verb, L"") << Case.Caption;
        EXPECT_EQ(Launch.Owner, nullptr) << Case.Caption;
    }
    wchar_t Documents[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, Documents)));
    EXPECT_EQ(ClickOnce(Module.pmm_Documents).Parameters, String(Documents));

    const TLaunch Home = ClickOnce(Module.pmm_HomePage);
    EXPECT_EQ(Home.Verb, L"open");
    EXPECT_EQ(Home.File.substr(0, 7), L"http://");
    EXPECT_NE(Home.File.find(L"/norvane/"), String::npos);
}

// The window switcher and the shutdown dialog are methods of the shell's
// automation object, called through the launcher (never the real dialog).
TEST_F(ToolsMenu, WindowSwitcherAndShutdownCallTheShellObject) {
    const std::pair<TTBCustomItem*, const wchar_t*> Cases[] = {{Module.pmm_WindowSwitcher, L"WindowSwitcher"},
                                                               {Module.pmm_ShutDownWindow, L"ShutdownWindows"}};
    for (const auto& [Item, Method] : Cases) {
        Launcher.ShellMethods.clear();
        Item->Click();
        EXPECT_EQ(Launcher.ShellMethods, std::vector<String>{Method}) << Item->Caption();
    }
    EXPECT_TRUE(Launcher.Launches.empty());
}

// The real launcher reaches "Shell.Application"; where the shell object
// lacks the method, the failure is raised, never swallowed.
TEST_F(ToolsMenu, WindowSwitcherCallsTheShellObject) {
    CoInitialize(nullptr);
    TFinally Uninitialize([] { CoUninitialize(); });
    SetShellLauncher(nullptr);
    try {
        Module.pmm_WindowSwitcher->Click();
    } catch (const Exception& E) {
        EXPECT_NE(E.Message.find(L"WindowSwitcher"), String::npos) << UTF8Encode(E.Message);
        GTEST_SKIP() << "Wine's Shell.Application has no WindowSwitcher: " << UTF8Encode(E.Message);
    }
}

// The bounds of what Images draws of its image Index on white, on a square
// of side Size.
TRect DrawnBounds(TCustomImageList* Images, int32_t Index, int32_t Size, std::vector<uint32_t>& Pixels) {
    TBitmap Bitmap(Size, Size);
    Bitmap.Canvas()->Brush()->SetColor(clWhite);
    Bitmap.Canvas()->FillRect({0, 0, Size, Size});
    Images->Draw(Bitmap.Canvas(), 0, 0, Index);
    GdiFlush();
    TRect Bounds{Size, Size, 0, 0};
    Pixels.clear();
    for (int32_t Y = 0; Y < Size; ++Y)
        for (int32_t X = 0; X < Size; ++X) {
            Pixels.push_back(static_cast<const uint32_t*>(Bitmap.ScanLine(Y))[X] & 0xFFFFFF);
            if (Pixels.back() == 0xFFFFFF) continue;
            Bounds = {std::min<LONG>(Bounds.left, X), std::min<LONG>(Bounds.top, Y), std::max<LONG>(Bounds.right, X + 1),
                      std::max<LONG>(Bounds.bottom, Y + 1)};
        }
    return Bounds;
}

// Parameter: the screen's pixels per inch. The menu shows the shell's icons
// at the size of a menu's icons at that density, taken from the shell's list
// of that size: wider than 16 pixels at 144 and 192 ppi, and not a 16-pixel
// icon drawn larger.
class ToolsMenuAtDensity : public testing::TestWithParam<int32_t> {
protected:
    void TearDown() override { ScreenPPI = USER_DEFAULT_SCREEN_DPI; }
};

TEST_P(ToolsMenuAtDensity, ShellIconsComeAtTheMenusIconSize) {
    const int32_t Density = GetParam();
    const int32_t Size = GetSystemMetricsForDpi(SM_CXSMICON, Density);
    const std::vector<int> Sizes = ShellIconListSizes();
    if (std::find(Sizes.begin(), Sizes.end(), Size) == Sizes.end())
        GTEST_SKIP() << "the shell gives this process no list of " << Size << "-pixel icons (Wine sizes its lists "
                     << "by the prefix's density, " << GetDpiForSystem() << " ppi)";
    ScreenPPI = Density;
    TDM Module(nullptr);
    Module.PopupMenuPopup(Module.PopupMenu);
    TTBCustomItem* Documents = Module.pmm_Documents;
    ASSERT_EQ(Documents->Images(), Module.SysImageList);
    EXPECT_EQ(Module.SysImageList->Width(), Size);
    std::vector<uint32_t> Drawn, Small;
    const TRect Bounds = DrawnBounds(Documents->Images(), Documents->ImageIndex(), Size, Drawn);
    EXPECT_GT(Bounds.right - Bounds.left, Size * 3 / 4);
    EXPECT_GT(Bounds.bottom - Bounds.top, Size / 2);
    if (Size == GetSystemMetrics(SM_CXSMICON)) return;
    // The small icon scaled up to the size, smoothed, is another picture.
    TSysImageList SmallIcons(nullptr);
    const int32_t SmallSize = SmallIcons.Width();
    DrawnBounds(&SmallIcons, Documents->ImageIndex(), SmallSize, Small);
    TBitmap Scaled(Size, Size);
    HDC Dc = Scaled.Canvas()->Handle();
    SetStretchBltMode(Dc, HALFTONE);
    BITMAPINFO Info = {};
    Info.bmiHeader = {sizeof(BITMAPINFOHEADER), SmallSize, -SmallSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    StretchDIBits(Dc, 0, 0, Size, Size, 0, 0, SmallSize, SmallSize, Small.data(), &Info, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
    int32_t Unlike = 0;
    for (int32_t Y = 0; Y < Size; ++Y)
        for (int32_t X = 0; X < Size; ++X) {
            const uint32_t Pixel = static_cast<const uint32_t*>(Scaled.ScanLine(Y))[X] & 0xFFFFFF;
            const uint32_t Want = Drawn[size_t(Y * Size + X)];
            for (int Shift : {0, 8, 16}) Unlike += std::abs(int(Pixel >> Shift & 0xFF) - int(Want >> Shift & 0xFF)) > 48;
        }
    EXPECT_GT(Unlike, Size) << "colour channels far from the small icon scaled up";
}

INSTANTIATE_TEST_SUITE_P(Densities, ToolsMenuAtDensity, testing::Values(96, 144, 192),
                         [](const testing::TestParamInfo<int32_t>& Info) { return "At" + std::to_string(Info.param); });

// The program as after its start, its windows up: the tools menu opened for
// real, from where the user opens it.
class ToolsMenuOpening : public MainWindowLife {
protected:
    void SetUp() override {
        MainWindowLife::SetUp();
        SetShellLauncher(&Launcher);
        ASSERT_TRUE(PumpUntil([&] { return !Main->TimerStart->Enabled(); }));
    }
    void TearDown() override {
        SetShellLauncher(nullptr);
        MainWindowLife::TearDown();
    }

    TTBCustomItem* Root() const { return Module.PopupMenu->Items(); }
    // Runs Open, which opens the menu, then notes where the menu's window
    // stands, presses Escape and waits for the menu to close.
    TPoint OpenAndEscape(const std::function<void()>& Open) {
        TPoint Opened = {-1, -1};
        TMenuScript Script({[&] {
                                TTBPopupWindow* Popup = OpenPopupOf(Root());
                                if (!Popup) return false;
                                Opened = {Popup->Left(), Popup->Top()};
                                return true;
                            },
                            Key(VK_ESCAPE), [&] { return OpenPopupOf(Root()) == nullptr; }});
        Open();
        EXPECT_TRUE(PumpUntil([&] { return Script.Finished(); })) << "not opened, or not closed by Escape";
        return Opened;
    }

    TRecordingLauncher Launcher;
};

// The shell makes its image lists of every size (megabytes) when a list is
// first bound: the started program binds the menu's none until the menu
// first opens, and then shows the shell's icons.
TEST_F(ToolsMenuOpening, TheShellsIconsAreBoundWhenTheMenuFirstOpens) {
    ASSERT_TRUE(PumpUntil([&] { return Attached(); }));
    EXPECT_FALSE(Module.SysImageList->HandleAllocated());
    OpenAndEscape([&] { PostMessageW(Main->TrayIcon->Handle(), WM_TRAYICONNOTIFY, 1, WM_RBUTTONUP); });
    ASSERT_TRUE(Module.SysImageList->HandleAllocated());
    EXPECT_GT(ImageList_GetImageCount(Module.SysImageList->Handle()), 0);
    EXPECT_GE(Module.pmm_Documents->ImageIndex(), 0);
}

// The shell tells a tray icon's window of a right click: each of the three
// icons opens the menu at the pointer, and Escape closes it unchosen.
TEST_F(ToolsMenuOpening, ARightClickOnATrayIconOpensTheMenuAtThePointer) {
    const TPoint Pointer = {300, 120};
    for (TTrayIcon* Icon : {Main->TrayIcon, Main->TrayIcon_CAPS, Main->TrayIcon_NumLock}) {
        SCOPED_TRACE(Icon == Main->TrayIcon ? "flag" : Icon == Main->TrayIcon_CAPS ? "Caps Lock" : "Num Lock");
        SetCursorPos(Pointer.x, Pointer.y);
        const TPoint Opened = OpenAndEscape([&] { PostMessageW(Icon->Handle(), WM_TRAYICONNOTIFY, 1, WM_RBUTTONUP); });
        EXPECT_EQ(Opened.x, Pointer.x);
        EXPECT_EQ(Opened.y, Pointer.y);
    }
    EXPECT_TRUE(Launcher.Launches.empty());
    EXPECT_TRUE(Launcher.ShellMethods.empty());
}

// A right click anywhere on the desktop indicator (its language label, a
// lamp's label on the lamp panel, its frame) opens the menu where it was
// made; a click on its Tools button, below the button's bottom-left corner.
TEST_F(ToolsMenuOpening, TheDesktopIndicatorOpensTheMenuAtTheClickAndBelowItsToolsButton) {
    // Room below for the menu; the user's click would activate the indicator.
    fLangInfo->SetBounds(300, 100, fLangInfo->Width(), fLangInfo->Height());
    SetForegroundWindow(fLangInfo->Handle());
    ASSERT_TRUE(PumpUntil([] { return GetActiveWindow() == fLangInfo->Handle(); }));
    for (TControl* Clicked :
         std::initializer_list<TControl*>{fLangInfo->L_Lang, fLangInfo->L_CAPS, fLangInfo->PanelBorderT}) {
        SCOPED_TRACE(Clicked->ClassName());
        // The window the press goes to: the control's own or, for a graphic
        // control, its parent's.
        auto* Target = dynamic_cast<TWinControl*>(Clicked);
        if (!Target) Target = Clicked->Parent();
        const TPoint At = Clicked->ClientToScreen(Point(1, 1));
        const TPoint Opened = OpenAndEscape([&] {
            MouseAt(WM_RBUTTONDOWN, At, Target->Handle());
            MouseAt(WM_RBUTTONUP, At, Target->Handle());
        });
        EXPECT_EQ(Opened.x, At.x);
        EXPECT_EQ(Opened.y, At.y);
    }

    TPngSpeedButton* Tools = fLangInfo->btnMenu;
    const TPoint OnTools = Tools->ClientToScreen(Point(Tools->Width() / 2, Tools->Height() / 2));
    const TPoint Corner = Tools->ClientToScreen(Point(0, Tools->Height()));
    const TPoint BelowTools = OpenAndEscape([&] {
        MouseAt(WM_LBUTTONDOWN, OnTools, fLangInfo->PanelR->Handle());
        MouseAt(WM_LBUTTONUP, OnTools, fLangInfo->PanelR->Handle());
    });
    EXPECT_EQ(BelowTools.x, Corner.x);
    EXPECT_EQ(BelowTools.y, Corner.y);
    EXPECT_TRUE(Launcher.Launches.empty());
}

// The settings window as the menu's handlers find it.
class ToolsMenuCommands : public MainWindowLife {
protected:
    void SetUp() override {
        MainWindowLife::SetUp();
        fMain = Main;
    }
    void TearDown() override {
        fMain = nullptr;
        MainWindowLife::TearDown();
    }
};

// Settings switches the settings window between the tray and the screen.
// Exit closes it for good: also where closing only hides it, the closing
// runs through and saves the settings.
TEST_F(ToolsMenuCommands, SettingsTogglesTheWindowAndExitClosesIt) {
    Main->TrayIcon->SetTag(0);
    Module.pmm_Settings->Click();
    EXPECT_EQ(Main->TrayIcon->Tag(), 1) << "hidden to the tray";
    Module.pmm_Settings->Click();
    EXPECT_EQ(Main->TrayIcon->Tag(), 0) << "brought up";

    Main->SetMinimizeSwitch(msMinimizedOnClose, true);
    DeleteFileW(SettingsFile.c_str());
    Module.pmmExit->Click();
    EXPECT_EQ(Main->Tag(), 1);
    EXPECT_NE(GetFileAttributesW(SettingsFile.c_str()), INVALID_FILE_ATTRIBUTES) << "the closing saved nothing";
}

// Whether Picture shows Color within Area.
bool Shows(const TPngImage& Picture, const TRect& Area, TColor Color) {
    for (int32_t Y = Area.top; Y < Area.bottom; ++Y)
        for (int32_t X = Area.left; X < Area.right; ++X)
            if (SameColor(Picture.Pixels(X, Y), Color)) return true;
    return false;
}

// Opening the menu rebuilds its drive items: the open menu lists one per
// drive, in drive order, right after the drive separator. The open menu,
// its first item selected, is kept as a picture for people to look at.
TEST_F(ToolsMenuOpening, TheOpenMenuListsTheDrivesAndIsPictured) {
    TTBPopupWindow* Popup = nullptr;
    std::vector<String> Listed;  // the hints of the items after the drive separator
    std::vector<TRect> Rows;     // in the picture: Desktop, Settings, Home Page and the drives
    // Notes the rows and the drive items the open menu shows and takes its picture.
    const TStep NoteAndPicture = [&] {
        TTBView* View = Popup->View();
        RECT Window;
        GetWindowRect(Popup->Handle(), &Window);
        const auto InPicture = [&](TTBCustomItem* Item) {
            TRect R = View->Find(Item)->BoundsRect();
            const TPoint Origin = Popup->ClientToScreen(Point(0, 0));
            OffsetRect(&R, Origin.x - Window.left, Origin.y - Window.top);
            return R;
        };
        Rows = {InPicture(Module.pmm_Desktop), InPicture(Module.pmm_Settings), InPicture(Module.pmm_HomePage)};
        bool AfterSeparator = false;
        for (int32_t Index = 0; Index < View->ViewerCount(); ++Index) {
            TTBCustomItem* Item = View->Viewers(Index)->Item();
            if (AfterSeparator && Item->Tag() != 1001) break;
            if (AfterSeparator) {
                Listed.push_back(Item->Hint());
                Rows.push_back(InPicture(Item));
            }
            AfterSeparator = AfterSeparator || Item->Tag() == 1000;
        }
        SaveScreenshot(Popup->Handle(), L"ToolsMenu");
        return true;
    };
    TMenuScript Script({[&] { return (Popup = OpenPopupOf(Root())) != nullptr; }, Key(VK_DOWN),
                        [&] { return SelectedCaption(Root()) == L"Desktop"; }, NoteAndPicture, Key(VK_ESCAPE),
                        [&] { return OpenPopupOf(Root()) == nullptr; }});
    Module.PopupMenu->Popup(200, 40);
    ASSERT_TRUE(PumpUntil([&] { return Script.Finished(); }));

    EXPECT_EQ(Listed, LogicalDriveRoots());
    TPngImage Picture;
    Picture.LoadFromFile(ScreenshotPath(L"ToolsMenu").wstring());
    ASSERT_GE(Rows.size(), 4u);
    EXPECT_TRUE(Shows(Picture, Rows[0], SysColor(COLOR_HIGHLIGHT))) << "the selected item";
    EXPECT_FALSE(Shows(Picture, Rows[1], SysColor(COLOR_HIGHLIGHT)));
    EXPECT_TRUE(Shows(Picture, Rows[1], SysColor(COLOR_MENUTEXT))) << "Settings";
    EXPECT_TRUE(Shows(Picture, Rows[2], SysColor(COLOR_HOTLIGHT))) << "Home Page";
    for (size_t Drive = 3; Drive < Rows.size(); ++Drive)
        EXPECT_TRUE(Shows(Picture, Rows[Drive], SysColor(COLOR_MENUTEXT))) << UTF8Encode(Listed[Drive - 3]);
}

}  // namespace
