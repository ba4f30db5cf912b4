// The per-language colour trees: the swatch and its hot zone, the colour
// chosen with a click and kept in the settings, the real colour dialog, and
// screenshots of the settings window's three pages that carry the trees.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/LangColorTrees.h"
#include "app/SettingsPages.h"
#include "tests/app/FakeLayouts.h"
#include "tests/app/Screenshot.h"
#include "tests/app/SettingsWindowFixture.h"
#include "tests/support/Gui.h"

// The swatch is 24 x 20 pixels in the middle of its cell, halves truncated;
// a point on its edge lies outside.
TEST(LangColorTrees, TheSwatchSitsInTheMiddleAndItsEdgeIsOutside) {
    const struct {
        TRect Cell, Swatch;
    } Swatches[] = {{Rect(0, 0, 80, 30), Rect(28, 5, 52, 25)}, {Rect(10, 3, 91, 34), Rect(38, 8, 63, 29)}};
    for (const auto& S : Swatches) EXPECT_TRUE(EqualRect(&S.Swatch, &static_cast<const RECT&>(SwatchRect(S.Cell))));
    const TRect Cell = Rect(0, 0, 80, 30);
    const struct {
        TPoint P;
        bool Inside;
    } Points[] = {{{40, 15}, true}, {{28, 15}, false}, {{29, 15}, true},  {{52, 15}, false}, {{51, 15}, true},
                  {{40, 5}, false}, {{40, 6}, true},   {{40, 25}, false}, {{40, 24}, true},  {{0, 0}, false}};
    for (const auto& C : Points) EXPECT_EQ(InSwatch(Cell, C.P), C.Inside) << C.P.x << "," << C.P.y;
}

namespace {

// Answers the colour dialog as the test says.
struct TAnsweringColorDialog : TDialogService {
    bool ChooseColorDialog(HWND, TColor& Color, bool FullOpen, COLORREF (&)[16]) override {
        ++Asked;
        Offered = Color;
        OfferedFullOpen = FullOpen;
        if (Confirm) Color = Answer;
        return Confirm;
    }
    bool Confirm = true;
    TColor Answer = 0x123456;
    int Asked = 0;
    TColor Offered = -1;
    bool OfferedFullOpen = false;
};

// The settings window over three layouts (United States, Germany, Russia)
// with the colour dialog answered by the test.
class LangTrees : public SettingsWindow {
protected:
    void SetUp() override {
        Layouts.Layouts = {Layout(0x04090409), Layout(0x04070407), Layout(0x04190419)};
        SetKeyboardLayoutSource(&Layouts);
        SetDialogService(&Dialog);
        SettingsWindow::SetUp();
        fMain->TimerStart->SetEnabled(false);  // no indicators over the window
        fMain->SetMinimizeSwitch(msMinimizedOnClose, false);
        fMain->SetBounds(0, 60, 1000, 700);
        fMain->Show();
    }
    void TearDown() override {
        SettingsWindow::TearDown();
        SetDialogService(nullptr);
        SetKeyboardLayoutSource(nullptr);
    }

    // Row Index of Tree.
    static PVirtualNode Row(TBaseVirtualTree& Tree, int Index) {
        PVirtualNode Node = Tree.GetFirst();
        while (Index-- > 0) Node = Tree.GetNext(Node);
        return Node;
    }
    static TLangsData& Data(TBaseVirtualTree& Tree, PVirtualNode Node) { return *Tree.GetNodeData<TLangsData>(Node); }

    // Points at P of Tree's client area and clicks there as the user does:
    // the pointer moves, the tree sets its cursor, the button goes down and
    // up. Answers whether the tree showed the hand pointer.
    static bool ClickAt(TVirtualStringTree& Tree, TPoint P) {
        POINT Screen = P;
        ClientToScreen(Tree.Handle(), &Screen);
        SetCursorPos(Screen.x, Screen.y);
        SendMessageW(Tree.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Tree.Handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        const bool Hand = GetCursor() == LoadCursorW(nullptr, IDC_HAND);
        SendMouse(Tree, WM_LBUTTONDOWN, P.x, P.y);
        SendMouse(Tree, WM_LBUTTONUP, P.x, P.y);
        return Hand;
    }
    // The middle of the swatch of Column in Node's row.
    static TPoint SwatchMiddle(TBaseVirtualTree& Tree, PVirtualNode Node, TColumnIndex Column) {
        const TRect Swatch = SwatchRect(Tree.GetDisplayRect(Node, Column, false, true));
        return Point((Swatch.left + Swatch.right) / 2, (Swatch.top + Swatch.bottom) / 2);
    }
    // Brings up the page of Tree and clicks Column's swatch in row Index.
    bool ClickSwatch(TVirtualStringTree& Tree, int Index, TColumnIndex Column) {
        fMain->ShowSettingsPage(PageOf(Tree));
        PVirtualNode Node = Row(Tree, Index);
        return ClickAt(Tree, SwatchMiddle(Tree, Node, Column));
    }
    static int32_t PageOf(const TVirtualStringTree& Tree) {
        return &Tree == fMain->vstLang_DesktopIndicator ? 1 : &Tree == fMain->vstLang_DesktopBorder ? 2 : 3;
    }

    TFakeLayouts Layouts;
    TAnsweringColorDialog Dialog;
};

// Each swatch column of each tree, the setting list it is kept in.
struct TSwatch {
    TVirtualStringTree* TfMain::*Tree;
    TColumnIndex Column;
    TColor TLangsData::*Color;
    const std::unique_ptr<TStringList> TSettings::*List;
};

const TSwatch Swatches[] = {
    {&TfMain::vstLang_DesktopIndicator, 3, &TLangsData::FontColor, &TSettings::SL_Lang_Color_Font},
    {&TfMain::vstLang_DesktopIndicator, 4, &TLangsData::BackgroundColor, &TSettings::SL_Lang_Color_Background},
    {&TfMain::vstLang_MouseIndicator, 3, &TLangsData::FontColor, &TSettings::MouseIndicator_SL_Lang_Color_Font},
    {&TfMain::vstLang_MouseIndicator, 4, &TLangsData::BackgroundColor,
     &TSettings::MouseIndicator_SL_Lang_Color_Background},
    {&TfMain::vstLang_DesktopBorder, 3, &TLangsData::BorderColor, &TSettings::SL_Lang_DesktopBorder_Color},
};

// Over a swatch the pointer is a hand; a click there offers the row's colour
// in the full colour dialog, and the colour chosen goes into the row and at
// once into the settings list, as "CC=RRGGBB".
TEST_F(LangTrees, AClickOnASwatchChoosesItsColourAndTheSettingsKeepIt) {
    for (const TSwatch& S : Swatches) {
        TVirtualStringTree& Tree = *(fMain->*S.Tree);
        SCOPED_TRACE(testing::Message() << String(Tree.Name()) << " column " << S.Column);
        const TColor Before = Data(Tree, Row(Tree, 1)).*S.Color;
        const int Asked = Dialog.Asked;
        EXPECT_TRUE(ClickSwatch(Tree, 1, S.Column));
        EXPECT_EQ(Tree.Tag(), S.Column);
        ASSERT_EQ(Dialog.Asked, Asked + 1);
        EXPECT_EQ(Dialog.Offered, Before);
        EXPECT_TRUE(Dialog.OfferedFullOpen);
        EXPECT_EQ(Data(Tree, Row(Tree, 1)).*S.Color, Dialog.Answer);
        const TStringList& List = *((*AppSettings).*S.List);
        ASSERT_EQ(List.Count(), 3);
        EXPECT_EQ(List[1], L"DE=563412");
        EXPECT_EQ(List[0], L"US=" + ColorToHex(Data(Tree, Row(Tree, 0)).*S.Color));
    }
}

// Off the swatches the pointer stays an arrow and a click opens no dialog:
// on the language's name, on a swatch's edge, on the border tree's last
// column.
TEST_F(LangTrees, AClickOffTheSwatchesOpensNoDialog) {
    TVirtualStringTree& Desktop = *fMain->vstLang_DesktopIndicator;
    fMain->ShowSettingsPage(1);
    PVirtualNode Node = Row(Desktop, 0);
    const TRect Name = Desktop.GetDisplayRect(Node, 0, false, true);
    const TRect Swatch = SwatchRect(Desktop.GetDisplayRect(Node, 3, false, true));
    const TPoint Points[] = {Point((Name.left + Name.right) / 2, (Name.top + Name.bottom) / 2),
                             Point(Swatch.left, (Swatch.top + Swatch.bottom) / 2),
                             Point((Swatch.left + Swatch.right) / 2, Swatch.bottom)};
    for (const TPoint& P : Points) {
        SCOPED_TRACE(testing::Message() << P.x << "," << P.y);
        EXPECT_FALSE(ClickAt(Desktop, P));
        EXPECT_EQ(Desktop.Tag(), -1);
    }
    EXPECT_EQ(Dialog.Asked, 0);
    EXPECT_EQ(AppSettings->SL_Lang_Color_Font->Count(), 0);
}

// A cancelled dialog changes nothing on the indicator trees; on the border
// tree the pages are read back and saved all the same, as they are after a
// choice: a border width that nothing saved yet goes into the file with it.
TEST_F(LangTrees, CancellingChangesNothingButTheBorderTreeStillSaves) {
    Dialog.Confirm = false;
    TVirtualStringTree& Desktop = *fMain->vstLang_DesktopIndicator;
    const TColor Font = Data(Desktop, Row(Desktop, 0)).FontColor;
    ClickSwatch(Desktop, 0, 3);
    EXPECT_EQ(Dialog.Asked, 1);
    EXPECT_EQ(Data(Desktop, Row(Desktop, 0)).FontColor, Font);
    EXPECT_EQ(AppSettings->SL_Lang_Color_Font->Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(SettingsFile)));

    {
        TFillingPage Filling(IsFillingDesktopBorderPage);
        fMain->edDesktopBorderWidth->SetValue(5);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(SettingsFile)));
    TVirtualStringTree& Border = *fMain->vstLang_DesktopBorder;
    ClickSwatch(Border, 2, 3);
    EXPECT_EQ(Dialog.Asked, 2);
    TSettings Saved(*fMain);
    Saved.LoadFromFile(SettingsFile);
    EXPECT_EQ(Saved.DesktopBorderWidth, 5);
    ASSERT_EQ(Saved.SL_Lang_DesktopBorder_Color->Count(), 3);
    EXPECT_EQ((*Saved.SL_Lang_DesktopBorder_Color)[2], L"RU=" + ColorToHex(Data(Border, Row(Border, 2)).BorderColor));
}

// A colour chosen in the desktop or mouse tree survives a DPI change, which
// rebuilds the rows, and closing and starting the program again.
TEST_F(LangTrees, AChosenColourSurvivesADpiChangeAndARestart) {
    Dialog.Answer = 0x0000AA;
    ClickSwatch(*fMain->vstLang_DesktopIndicator, 1, 4);
    Dialog.Answer = 0x00BB00;
    ClickSwatch(*fMain->vstLang_MouseIndicator, 2, 3);
    const auto Check = [] {
        EXPECT_EQ(Data(*fMain->vstLang_DesktopIndicator, Row(*fMain->vstLang_DesktopIndicator, 1)).BackgroundColor,
                  0x0000AA);
        EXPECT_EQ(Data(*fMain->vstLang_MouseIndicator, Row(*fMain->vstLang_MouseIndicator, 2)).FontColor, 0x00BB00);
    };
    RECT Suggested = fMain->BoundsRect();
    SendMessageW(fMain->Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&Suggested));
    {
        SCOPED_TRACE("after a DPI change");
        Check();
    }
    TCloseAction Action = caHide;
    fMain->OnClose(fMain, Action);  // what closing the window runs: the settings are saved
    FreeAndNil(fMain);
    Application->CreateForm(fMain);
    SCOPED_TRACE("after a restart");
    Check();
}

// The system's dialog runs modally and a cancel answers no colour.
TEST(ColorDialog, TheSystemsDialogOpensAndCancels) {
    std::atomic<bool> Seen = false;
    std::thread Canceller([&] {
        for (int Tries = 0; Tries < 500 && !Seen; ++Tries) {
            HWND Box = FindWindowW(L"#32770", nullptr);
            DWORD Process = 0;
            if (Box) GetWindowThreadProcessId(Box, &Process);
            if (Box && Process == GetCurrentProcessId() && IsWindowVisible(Box)) {
                Seen = true;
                PostMessageW(Box, WM_COMMAND, IDCANCEL, 0);
            } else {
                Sleep(20);
            }
        }
    });
    TColorDialog Dialog(nullptr);
    Dialog.SetColor(0x336699);
    Dialog.SetOptions({cdFullOpen});
    const bool Chosen = Dialog.Execute();
    Canceller.join();
    EXPECT_TRUE(Seen) << "no colour dialog was shown";
    EXPECT_FALSE(Chosen);
    EXPECT_EQ(Dialog.Color(), 0x336699);
}

// The pixel of Picture at the screen point of P in Control's client area,
// Picture being a capture of Window.
TColor PictureAt(const TPngImage& Picture, HWND Window, TWinControl& Control, TPoint P) {
    POINT Screen = P;
    ClientToScreen(Control.Handle(), &Screen);
    RECT Frame;
    GetWindowRect(Window, &Frame);
    return Picture.Pixels(Screen.x - Frame.left, Screen.y - Frame.top);
}

// Whether Picture shows Color anywhere in Control's client rectangle R.
bool ShowsIn(const TPngImage& Picture, HWND Window, TWinControl& Control, const TRect& R, TColor Color) {
    for (int Y = R.top; Y < R.bottom; ++Y)
        for (int X = R.left; X < R.right; ++X)
            if (PictureAt(Picture, Window, Control, Point(X, Y)) == Color) return true;
    return false;
}

// For people to look at: the settings window on the three pages with a
// language tree. Each shows the navigation tree with its page's row
// selected, and every language row with its flag and its swatches.
TEST_F(LangTrees, ScreenshotsOfThePagesWithLanguageTrees) {
    const struct {
        int32_t Page;
        TVirtualStringTree* TfMain::*Tree;
        const wchar_t* Name;
    } Pages[] = {{1, &TfMain::vstLang_DesktopIndicator, L"SettingsDesktopIndicator"},
                 {2, &TfMain::vstLang_DesktopBorder, L"SettingsDesktopBorder"},
                 {3, &TfMain::vstLang_MouseIndicator, L"SettingsMouseIndicator"}};
    // The pointer off the window: the mouse indicator shows beside it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    TVirtualStringTree& Navigation = *fMain->vstActions;
    for (const auto& P : Pages) {
        SCOPED_TRACE(String(P.Name));
        fMain->ShowSettingsPage(P.Page);
        SaveScreenshot(fMain->Handle(), P.Name);
        TPngImage Picture;
        Picture.LoadFromFile((std::filesystem::path(WinePath(SCREENSHOT_DIR)) / (String(P.Name) + L".png")).wstring());

        // The page's row in the selection colour, the rows around it not.
        for (PVirtualNode Node = Navigation.GetFirst(); Node; Node = Navigation.GetNext(Node)) {
            const TRect R = Navigation.GetDisplayRect(Node, 0, false);
            const TColor Shown =
                PictureAt(Picture, fMain->Handle(), Navigation, Point(R.right - 4, (R.top + R.bottom) / 2));
            EXPECT_EQ(Shown == 0xEAC291, Node == Navigation.FocusedNode()) << String(Navigation.GetText(Node, 0));
        }
        TVirtualStringTree& Tree = *(fMain->*P.Tree);
        for (PVirtualNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node)) {
            TLangsData& Row = Data(Tree, Node);
            SCOPED_TRACE(String(Row.ISO3166));
            // The flag: its middle pixel shows beside the language's name.
            const int32_t Flag = DM->IL_Flag25->FindIndexByName(Row.ISO3166);
            ASSERT_GE(Flag, 0);
            const TColor Middle = DM->IL_Flag25->PngImages()->Items(Flag)->PngImage()->Pixels(12, 12);
            TRect Name = Tree.GetDisplayRect(Node, 0, false, true);
            Name.right = Name.left + 50;
            EXPECT_TRUE(ShowsIn(Picture, fMain->Handle(), Tree, Name, Middle));
            EXPECT_EQ(PictureAt(Picture, fMain->Handle(), Tree, SwatchMiddle(Tree, Node, 3)),
                      *SwatchColor(Row, P.Page == 2, 3));
        }
    }
}

}  // namespace
