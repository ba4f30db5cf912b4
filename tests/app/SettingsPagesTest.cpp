// The settings pages in process: each control saved under its key, the
// fills that save nothing, the Resets, the colour dialog, autorun in the
// registry, the tray lamps, the border preview and a change reaching the
// running desktop indicator.
#include <gtest/gtest.h>

#include "app/SettingsPages.h"
#include "app/Startup.h"
#include "app/UpdateEngine.h"
#include "json/Facade.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/Gui.h"

namespace {

// Answers the colour dialog, counting how often it was asked.
class TColorAnswers : public TDialogService {
public:
    bool ChooseColorDialog(HWND, TColor& Color, bool, COLORREF (&)[16]) override {
        ++Asked;
        if (Confirm) Color = Answer;
        return Confirm;
    }

    bool Confirm = true;
    TColor Answer = 0x123456;
    int Asked = 0;
};

class SettingsPages : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SetDialogService(&Dialogs);
        Main->Show();  // fills the pages
    }
    void TearDown() override {
        SetDialogService(nullptr);
        EngineFixture::TearDown();
    }

    // The settings file as compact JSON; empty without a file.
    String SavedJSON() {
        if (!FileExists(SettingsFile)) return {};
        TStringList Lines;
        Lines.LoadFromFile(SettingsFile);
        return CreateJsObject(Lines.Text())->AsJSON(false, false);
    }
    // Whether the file holds "Key":Value (Value as JSON text).
    bool Saved(const String& KeyValue) { return SavedJSON().find(KeyValue) != String::npos; }
    void ForgetFile() { DeleteFileW(SettingsFile.c_str()); }

    TColorAnswers Dialogs;
};

// The user's choice in a drop-down list, as the system's list reports it.
void Choose(TComboBox* List, int32_t Index) {
    SendMessageW(List->Handle(), CB_SETCURSEL, static_cast<WPARAM>(Index), 0);
    SendMessageW(List->Parent()->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(List->Handle()));
}

// One change per page's kinds of control; each is read back and the whole
// file written at once.
TEST_F(SettingsPages, EachChangeIsSavedUnderItsKey) {
    const struct {
        const char* Name;
        void (*Change)(TfMain&);
        const wchar_t* Saved;
    } Cases[] = {
        {"desktop switch", [](TfMain& M) { M.swShowTime->SetChecked(false); }, L"\"IsShowTime\":false"},
        {"desktop number", [](TfMain& M) { M.edBorderWidth->SetValue(3); }, L"\"BorderWidth\":3"},
        {"desktop transparency", [](TfMain& M) { M.edTransparent->SetValue(150); }, L"\"TransparentValue\":150"},
        {"desktop colour", [](TfMain& M) { M.btnColor_Date_Background->SetSelectionColor(0x123456); },
         L"\"Panel_Date_Color\":\"563412\""},
        {"border side", [](TfMain& M) { M.cbShowWorkareaBorder_T->SetChecked(false); },
         L"\"ShowWorkareaBorder_T\":false"},
        {"border switch", [](TfMain& M) { M.swShowTaskbarBorder->SetChecked(true); }, L"\"IsShowTaskbarBorder\":true"},
        {"border width", [](TfMain& M) { M.edDesktopBorderWidth->SetValue(5); }, L"\"DesktopBorderWidth\":5"},
        {"mouse switch", [](TfMain& M) { M.swShowWinInfo_MouseIndicator->SetChecked(true); },
         L"\"MouseIndicator_IsWindowInfo\":true"},
        {"mouse number", [](TfMain& M) { M.edMouseIndicatorAutoHideSec->SetValue(7); },
         L"\"MouseIndicator_AutoHideSec\":7"},
        {"mouse colour", [](TfMain& M) { M.btnColor_MouseIndicator_Led_On->SetSelectionColor(0x0000FF); },
         L"\"MouseIndicator_Color_Led_On\":\"FF0000\""},
        {"tray switch", [](TfMain& M) { M.sw_TrayShowNumLockIndicator->SetChecked(false); },
         L"\"SystemTrayIndicator_IsShowNumLockIndicator\":false"},
        {"tray mode", [](TfMain& M) { M.grTray_NumLock_Mode->SetItemIndex(6); },
         L"\"SystemTrayIndicator_NumLockIndicatorMode\":6"},
        {"caret switch", [](TfMain& M) { M.swCaretIndicatorTransparent->SetChecked(false); },
         L"\"CaretIndicator_IsTransparent\":false"},
        {"caret number", [](TfMain& M) { M.edCaretIndicatorTransparentValue->SetValue(180); },
         L"\"CaretIndicator_TransparentValue\":180"},
        {"caret position", [](TfMain& M) { Choose(M.cbCaretIndicatorPosition, 3); }, L"\"CaretIndicator_Positon\":3"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ForgetFile();
        Case.Change(*Main);
        EXPECT_TRUE(Saved(Case.Saved)) << SavedJSON();
    }
}

// Each of the Common page's minimize switches is saved the moment it
// changes, so that neither a logoff nor a killed process loses it.
TEST_F(SettingsPages, EachCommonSwitchIsSavedAtOnce) {
    const struct {
        TNvSwitch* TfMain::*Switch;
        const wchar_t* Key;
    } Cases[] = {{&TfMain::swMinimizedOnStart, L"MinimizedOnStart"},
                 {&TfMain::swMinimizedOnClose, L"MinimizedOnClose"},
                 {&TfMain::swMinimizedToTray, L"MinimizedToTray"},
                 {&TfMain::swMinimizedOnEsc, L"MinimizedOnEsc"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Key)));
        TNvSwitch* Switch = Main->*Case.Switch;
        ForgetFile();
        const bool Checked = !Switch->Checked();
        Switch->SetChecked(Checked);
        EXPECT_TRUE(Saved(L"\"" + String(Case.Key) + L"\":" + (Checked ? L"true" : L"false"))) << SavedJSON();
    }
}

// Filling sets every control from the settings without saving; reading the
// pages back right after gives the file byte for byte.
TEST_F(SettingsPages, AFillSavesNothingAndReadsBackUnchanged) {
    Layouts.Layouts = {Layout(0x04090409)};
    TSettings& S = Settings();
    S.SL_Lang_Color_Font->Add(L"US=102030");
    S.SL_Lang_Color_Background->Add(L"US=405060");
    S.SL_Lang_DesktopBorder_Color->Add(L"US=708090");
    S.MouseIndicator_SL_Lang_Color_Font->Add(L"US=A0B0C0");
    S.MouseIndicator_SL_Lang_Color_Background->Add(L"US=D0E0F0");
    Main->LoadKeyboardLayouts();
    S.BorderWidth = 1, S.IsShowTime = false, S.TransparentValue = 111;
    S.Panel_Time_Font_Color = 0x010101, S.Panel_Time_Color = 0x020202, S.Panel_Date_Font_Color = 0x030303;
    S.Panel_Date_Color = 0x040404, S.Color_Led_Off = 0x050505, S.Color_Led_On = 0x060606;
    S.Color_Main_Font = 0x070707, S.Color_Main_Background = 0x080808, S.IsColorsByLang = true;
    S.DesktopBorderWidth = 6, S.IsShowWorkareaBorder = true, S.ShowWorkareaBorder_R = false;
    S.ShowTaskbarBorder_B = false;
    S.MouseIndicator_IsShow = false, S.MouseIndicator_AutoHideSec = 9, S.MouseIndicator_TransparentValue = 101;
    S.MouseIndicator_Panel_Time_Font_Color = 0x090909, S.MouseIndicator_Color_Main_Background = 0x0A0A0A;
    S.MouseIndicator_Color_Led_Off = 0x0B0B0B, S.MouseIndicator_IsWindowInfo = true;
    S.IsDontShowByWindowClass = false;
    S.SL_Exclude_WindowClass->Clear();
    S.SL_Exclude_WindowClass->Add(L"0;Edit");
    S.SL_Exclude_AppFileName->Clear();
    S.SL_Exclude_AppFileName->Add(L"1;calc.exe");
    S.SystemTrayIndicator_IsShowCapsLockIndicator = false, S.SystemTrayIndicator_NumLockIndicatorMode = 2;
    S.CaretIndicator_IsShowCapsNum = false, S.CaretIndicator_AutoHideSec = 8, S.CaretIndicator_Positon = 2;
    S.SaveToFile(SettingsFile);
    const String Written = SavedJSON();
    PagesFilled = false;
    Main->Hide();
    Main->Show();
    EXPECT_EQ(SavedJSON(), Written);
    EXPECT_EQ(Main->btnColor_Date_Background->SelectionColor(), 0x040404);
    EXPECT_EQ(Main->btnColor_Date_Font->SelectionColor(), 0x030303);
    S.ReadFromUI(*Main);
    S.SaveToFile(SettingsFile);
    EXPECT_EQ(SavedJSON(), Written);
}

// Each Reset puts its page to its own values and saves them.
TEST_F(SettingsPages, EachResetSavesItsPagesValues) {
    const TColor TooltipBackground = ColorToRGB(clInfoBk);
    const struct {
        const char* Name;
        void (TfMain::*Reset)(TObject*);
        std::vector<String> Saved;
    } Cases[] = {
        {"desktop", &TfMain::btnDesktopIndicatorResetClick,
         {L"\"Panel_Time_Font_Color\":\"7FFFD4\"", L"\"Panel_Date_Font_Color\":\"F0F8FF\"",
          L"\"Panel_Date_Color\":\"333333\"", L"\"IsColorsByLang\":false", L"\"TransparentValue\":200",
          L"\"SL_Lang_Color_Background\":[\"US=0066CC\""}},
        {"border", &TfMain::btnDesktopBorderResetClick,
         {L"\"IsShowWorkareaBorder\":true", L"\"IsShowTaskbarBorder\":true", L"\"ShowTaskbarBorder_B\":true",
          L"\"DesktopBorderWidth\":2"}},
        {"mouse", &TfMain::btnMouseIndicatorResetClick,
         {L"\"MouseIndicator_TransparentValue\":220", L"\"MouseIndicator_Panel_Time_Font_Color\":\"7FFFD4\"",
          L"\"MouseIndicator_Color_Main_Background\":\"" + ColorToHex(TooltipBackground) + L"\""}},
        {"tray", &TfMain::btnSystemTrayIndicatorResetClick,
         {L"\"SystemTrayIndicator_IsShowCapsLockIndicator\":true", L"\"SystemTrayIndicator_CapsLockIndicatorMode\":1",
          L"\"SystemTrayIndicator_NumLockIndicatorMode\":4"}},
    };
    Main->edTransparent->SetValue(120);
    Main->swColorsByLang->SetChecked(true);
    Main->grTray_CAPS_Mode->SetItemIndex(5);
    Main->sw_TrayShowCapsLockIndicator->SetChecked(false);
    Main->edTransparent_MouseIndicator->SetValue(101);
    Main->edDesktopBorderWidth->SetValue(7);
    for (PVirtualNode Node = Main->vstLang_DesktopIndicator->GetFirst(); Node;
         Node = Main->vstLang_DesktopIndicator->GetNext(Node))
        Main->vstLang_DesktopIndicator->GetNodeData<TLangsData>(Node)->BackgroundColor = 0x111111;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ForgetFile();
        (Main->*Case.Reset)(nullptr);
        for (const String& Value : Case.Saved) EXPECT_TRUE(Saved(Value)) << Value << "\n" << SavedJSON();
    }
}

// A colour picked in the dialog is set and saved; a cancel changes and
// saves nothing.
TEST_F(SettingsPages, TheColourDialogSetsTheClickedButtonsColour) {
    Main->btnColor_MouseIndicator_Main_Font->SetSelectionColor(0x00AA00);
    ForgetFile();
    Dialogs.Confirm = false;
    Main->btnColor_MouseIndicator_Time_BackgroundClick(Main->btnColor_MouseIndicator_Main_Font);
    EXPECT_EQ(Main->btnColor_MouseIndicator_Main_Font->SelectionColor(), 0x00AA00);
    EXPECT_FALSE(FileExists(SettingsFile));
    Dialogs.Confirm = true;
    Main->btnColor_Time_FontClick(Main->btnColor_Main_Font);
    EXPECT_EQ(Dialogs.Asked, 2);
    EXPECT_EQ(Main->btnColor_Main_Font->SelectionColor(), 0x123456);
    EXPECT_TRUE(Saved(L"\"Color_Main_Font\":\"563412\""));
}

// Mode 3 stores 2 and shows the tray its "on" picture, 3, until a pass.
TEST_F(SettingsPages, ATrayChangeShowsTheModesPictureAtOnce) {
    Main->grTray_CAPS_Mode->SetItemIndex(2);
    EXPECT_EQ(Settings().SystemTrayIndicator_CapsLockIndicatorMode, 2);
    EXPECT_EQ(Main->TrayIcon_CAPS->IconIndex(), 3);
    EXPECT_TRUE(Main->TrayIcon_CAPS->Visible());
    Main->sw_TrayShowNumLockIndicator->SetChecked(false);
    EXPECT_FALSE(Main->TrayIcon_NumLock->Visible());
}

// The Run key pointed at a key of the test's own, removed afterwards.
class Autorun : public SettingsPages {
protected:
    void SetUp() override {
        AutorunKey = L"Software\\Norvane tests\\Run";
        SettingsPages::SetUp();
    }
    void TearDown() override {
        SettingsPages::TearDown();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Norvane tests");
        AutorunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
        IsStarting = false;
    }

    // The value's text; empty without one.
    static String RunValue() {
        wchar_t Text[MAX_PATH * 2] = {};
        DWORD Bytes = sizeof(Text);
        if (RegGetValueW(HKEY_CURRENT_USER, AutorunKey.c_str(), AutorunValueName, RRF_RT_REG_SZ, nullptr, Text,
                         &Bytes) != ERROR_SUCCESS)
            return {};
        return Text;
    }
    static void WriteRunValue(const String& Text) {
        RegSetKeyValueW(HKEY_CURRENT_USER, AutorunKey.c_str(), AutorunValueName, REG_SZ, Text.c_str(),
                        static_cast<DWORD>((Text.size() + 1) * sizeof(wchar_t)));
    }
};

// The executable's path goes in quoted, so that a blank in it cannot change
// the command; switching off removes it.
TEST_F(Autorun, TheSwitchWritesTheQuotedPathAndRemovesIt) {
    Main->swAutorun->SetChecked(true);
    EXPECT_EQ(RunValue(), L"\"" + Application->ExeName() + L"\"");
    Main->swAutorun->SetChecked(false);
    EXPECT_EQ(RunValue(), L"");
}

// While the program starts the switch only shows the registry.
TEST_F(Autorun, NothingIsWrittenWhileTheProgramStarts) {
    IsStarting = true;
    Main->swAutorun->SetChecked(true);
    EXPECT_EQ(RunValue(), L"");
}

// A value written either way shows the switch on.
TEST_F(Autorun, EitherFormOfTheValueReadsAsOn) {
    for (const String& Value : {String(L"\"C:\\Program Files\\Norvane\\Norvane.exe\""), String(L"C:\\Norvane\\Norvane.exe")}) {
        SCOPED_TRACE(Value);
        IsStarting = true;
        Main->swAutorun->SetChecked(false);
        WriteRunValue(Value);
        Main->ReadAutorunState();
        EXPECT_TRUE(Main->swAutorun->Checked());
        EXPECT_EQ(RunValue(), Value);
    }
}

// The preview strips take the width, the colour of the previewed country's
// border row (grey without one) and the sides switched on.
TEST_F(SettingsPages, TheBorderPreviewFollowsThePageAndTheCountry) {
    Main->edDesktopBorderWidth->SetValue(5);
    Main->swShowWorkareaBorder->SetChecked(true);
    Main->cbShowWorkareaBorder_R->SetChecked(false);
    fLangInfoPreview->L_Lang->SetHint(L"XX");
    Main->UpdateBorderPreview();
    EXPECT_EQ(Main->ShapeLineL->Width(), ScaleByDpi(5));
    EXPECT_EQ(Main->ShapeLineB2->Height(), ScaleByDpi(5));
    EXPECT_EQ(Main->ShapeLineT->Brush()->Color(), 0x808080);
    EXPECT_TRUE(Main->ShapeLineL->Visible());
    EXPECT_FALSE(Main->ShapeLineR->Visible());
    EXPECT_FALSE(Main->ShapeLineL2->Visible());  // the taskbar group is off
    PVirtualNode German = Main->vstLang_DesktopBorder->GetNext(Main->vstLang_DesktopBorder->GetFirst());
    TLangsData& Row = *Main->vstLang_DesktopBorder->GetNodeData<TLangsData>(German);
    Row.BorderColor = 0x3366FF;
    fLangInfoPreview->L_Lang->SetHint(Row.ISO3166);
    Main->UpdateBorderPreview();
    EXPECT_EQ(Main->ShapeLineT->Brush()->Color(), 0x3366FF);
    EXPECT_EQ(Main->ShapeLineR2->Pen()->Color(), 0x3366FF);
}

// A colour changed on the page shows on the running indicator at the next
// pass.
TEST_F(SettingsPages, AChangeReachesTheDesktopIndicatorInOnePass) {
    Pass();
    Main->btnColor_Main_Background->SetSelectionColor(0x2040E0);
    Pass();
    TBitmap Bitmap;
    PaintClient(*fLangInfo->Panel_Caps_Nums, Bitmap);
    EXPECT_EQ(PixelColor(Bitmap, 0, Bitmap.Height() - 1), 0x2040E0);
}

// While the desktop page has been shown the preview is repainted on each
// pass, a hundred times at most.
TEST_F(SettingsPages, TheDesktopPreviewIsRepaintedWhileItsPageHasShown) {
    const int32_t Before = PreviewRepaintCount;
    Pass();
    EXPECT_EQ(PreviewRepaintCount, Before);
    Main->Panel_DesktopIndicator->SetTag(1);
    Pass();
    EXPECT_EQ(PreviewRepaintCount, Before + 1);
    EXPECT_EQ(fLangInfoPreview->Color(), fLangInfo->Color());
    EXPECT_EQ(fLangInfoPreview->L_CAPS->Font()->Color(), fLangInfo->L_CAPS->Font()->Color());
}

}  // namespace
