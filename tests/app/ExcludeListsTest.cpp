// The Exclude List page in process: stored entries to rows and back, editing,
// the add actions, Apply, Reset, and the capture of the window under the
// pointer with both Shift keys.
#include <gtest/gtest.h>

#include "app/MouseHook.h"
#include "app/SettingsPages.h"
#include "app/Startup.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/Gui.h"

namespace {

// Answers the open-file dialog and counts the message boxes.
class TExcludeDialogs : public TDialogService {
public:
    bool OpenFileDialog(HWND, const String&, String& FileName) override {
        if (Confirm) FileName = L"C:\\Program Files\\Tool\\tool.exe";
        return Confirm;
    }
    int ShowMessageBox(HWND, const String& Text, const String& Caption, UINT) override {
        ++Boxes;
        LastText = Text;
        LastCaption = Caption;
        return IDOK;
    }

    bool Confirm = true;
    int Boxes = 0;
    String LastText, LastCaption;
};

class ExcludeLists : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SetDialogService(&Dialogs);
    }
    void TearDown() override {
        SetDialogService(nullptr);
        EngineFixture::TearDown();
    }

    // The rows of Tree: "1 text" for a checked one, "0 text" otherwise.
    static std::vector<String> Rows(TVirtualStringTree* Tree) {
        std::vector<String> Result;
        for (PVirtualNode Node = Tree->GetFirst(); Node; Node = Tree->GetNext(Node))
            Result.push_back(String(Tree->CheckState(Node) == csCheckedNormal ? L"1 " : L"0 ") +
                             Tree->GetNodeData<TStringData>(Node)->Text);
        return Result;
    }
    static std::vector<String> Entries(const TStringList& List) {
        std::vector<String> Result;
        for (int32_t I = 0; I < List.Count(); ++I) Result.push_back(List[I]);
        return Result;
    }
    static void SetEntries(TStringList& List, const std::vector<String>& Values) {
        List.Clear();
        for (const String& Value : Values) List.Add(Value);
    }
    // The speed button bound to Action, or nullptr.
    TSpeedButton* ButtonOf(TAction* Action) const {
        for (int32_t I = 0; I < Main->ComponentCount(); ++I)
            if (auto* Button = dynamic_cast<TSpeedButton*>(Main->Components(I)); Button && Button->Action() == Action)
                return Button;
        return nullptr;
    }
    String SelectedText(TVirtualStringTree* Tree) {
        PVirtualNode Node = Tree->FocusedNode();
        return Node && Tree->Selected(Node) ? Tree->GetNodeData<TStringData>(Node)->Text : L"(none)";
    }

    TExcludeDialogs Dialogs;
};

// The flag and any separator are read; a read-back writes ";"; the text is
// cut to 256 characters.
TEST_F(ExcludeLists, StoredEntriesBecomeRowsAndComeBackWithTheSemicolon) {
    const String Long = L"1;" + String(300, L'x');
    SetEntries(*Settings().SL_Exclude_WindowClass, {L"1:Shell_TrayWnd", L"0;Edit", L"1", L"", Long});
    SetEntries(*Settings().SL_Exclude_AppFileName, {L"1-calc.exe"});
    Settings().IsDontShowByApplicationFilename = false;
    Main->Show();
    EXPECT_EQ(Rows(Main->vstExclude_WindowClass),
              (std::vector<String>{L"1 Shell_TrayWnd", L"0 Edit", L"1 ", L"0 ", L"1 " + String(256, L'x')}));
    EXPECT_EQ(Rows(Main->vstExclude_AppName), std::vector<String>{L"1 calc.exe"});
    EXPECT_FALSE(Main->swDontShowByApplicationFilename->Checked());
    EXPECT_FALSE(FileExists(SettingsFile));
    Settings().ReadFromUI(*Main);
    EXPECT_EQ(Entries(*Settings().SL_Exclude_WindowClass),
              (std::vector<String>{L"1;Shell_TrayWnd", L"0;Edit", L"1;", L"0;", L"1;" + String(256, L'x')}));
    EXPECT_EQ(Entries(*Settings().SL_Exclude_AppFileName), std::vector<String>{L"1;calc.exe"});
}

// An edited text loses its blanks and control characters at both ends; F2
// and Enter edit the focused row, Del deletes it, and nothing happens
// without one.
TEST_F(ExcludeLists, RowsAreEditedAndDeletedFromTheKeyboard) {
    Main->Show();
    Main->Panel_ExcludeList->Show();  // as its page
    TVirtualStringTree* Tree = Main->vstExclude_AppName;
    Main->vstExclude_WindowClassNewText(Tree, Tree->GetFirst(), 0, L"  \tnotepad.exe \r\n");
    EXPECT_EQ(Rows(Tree).front(), L"1 notepad.exe");
    WORD Key = VK_DELETE;
    Tree->SetFocusedNode(nullptr);
    Main->vstExclude_WindowClassKeyDown(Tree, Key, {});
    EXPECT_EQ(Rows(Tree).size(), 3u);
    Tree->SetFocusedNode(Tree->GetFirst());
    Main->vstExclude_WindowClassKeyDown(Tree, Key, {});
    EXPECT_EQ(Rows(Tree), (std::vector<String>{L"1 calc.exe", L"1 CalculatorApp.exe"}));
    Tree->SetFocusedNode(Tree->GetFirst());
    for (WORD Edit : {VK_F2, VK_RETURN}) {
        Key = Edit;
        Main->vstExclude_WindowClassKeyDown(Tree, Key, {});
        EXPECT_TRUE(Tree->IsEditing()) << Edit;
        Tree->CancelEditNode();
    }
}

// A splitter between the two lists widens or narrows the window class list
// by a drag.
TEST_F(ExcludeLists, TheSplitterResizesTheWindowClassList) {
    Main->Show();
    TPanel& Page = *Main->Panel_ExcludeList;
    Page.Show();  // as its page
    TSplitter* Splitter = nullptr;
    for (int32_t I = 0; I < Page.ControlCount(); ++I)
        if (auto* Found = dynamic_cast<TSplitter*>(Page.Controls(I))) Splitter = Found;
    ASSERT_NE(Splitter, nullptr);
    TWinControl* Left = Main->vstExclude_WindowClass->Parent();
    TWinControl* Right = Main->vstExclude_AppName->Parent();
    ASSERT_EQ(Splitter->Left(), Left->BoundsRect().right);
    const int32_t Width = Left->Width();
    const int X = Splitter->Left() + 1, Y = Splitter->Top() + 10;
    SendMouse(Page, WM_LBUTTONDOWN, X, Y);
    SendMouse(Page, WM_MOUSEMOVE, X - 40, Y);
    SendMouse(Page, WM_LBUTTONUP, X - 40, Y);
    EXPECT_EQ(Left->Width(), Width - 40);
    EXPECT_EQ(Right->Left(), Splitter->BoundsRect().right);
    EXPECT_EQ(Main->vstExclude_WindowClass->Width(), Left->ClientWidth());
}

// The add buttons run their actions: a numbered, checked, selected row; the
// open dialog's file name without its folder, unless cancelled.
TEST_F(ExcludeLists, TheAddActionsAppendCheckedRows) {
    Main->Show();
    Main->vstExclude_WindowClass->Clear();
    Main->Act_AddWinClassName->Execute();
    Main->Act_AddWinClassName->Execute();
    EXPECT_EQ(Rows(Main->vstExclude_WindowClass), (std::vector<String>{L"1 WindowClass0", L"1 WindowClass1"}));
    EXPECT_EQ(SelectedText(Main->vstExclude_WindowClass), L"WindowClass1");
    Main->Act_AddAppName->Execute();
    EXPECT_EQ(Rows(Main->vstExclude_AppName).back(), L"1 AppName3.exe");
    EXPECT_EQ(SelectedText(Main->vstExclude_AppName), L"AppName3.exe");
    Main->Act_AddAppNameFromFolder->Execute();
    EXPECT_EQ(Rows(Main->vstExclude_AppName).back(), L"1 tool.exe");
    Dialogs.Confirm = false;
    Main->Act_AddAppNameFromFolder->Execute();
    EXPECT_EQ(Rows(Main->vstExclude_AppName).size(), 5u);
}

// Each add button shows its action's icon from the data module's icons,
// no caption, and the action's hint.
TEST_F(ExcludeLists, TheAddButtonsShowThePlusAndTheFolderIcons) {
    const struct {
        TAction* Action;
        String Icon, Hint;
    } Buttons[] = {{Main->Act_AddWinClassName, L"plus", L"Add"},
                   {Main->Act_AddAppName, L"plus", L"Add"},
                   {Main->Act_AddAppNameFromFolder, L"folder-plus", L"Add via Open Dialog"}};
    for (const auto& B : Buttons) {
        SCOPED_TRACE(String(B.Action->Name()));
        TSpeedButton* Button = ButtonOf(B.Action);
        ASSERT_NE(Button, nullptr);
        ASSERT_NE(Button->Images(), nullptr);
        EXPECT_EQ(Button->Images()->GetNameByIndex(Button->ImageIndex()), B.Icon);
        EXPECT_EQ(Button->Caption(), L"");
        EXPECT_EQ(Button->Hint(), B.Hint);
        EXPECT_EQ(Button->Width(), ScaleByDpi(28));
    }
}

// The icons are drawn at the screen's density, as the buttons are sized.
TEST_F(ExcludeLists, TheAddIconsFollowTheScreenDensity) {
    FreeAndNil(Main);
    const int32_t Saved = ScreenPPI;
    ScreenPPI = 144;
    Main = new TfMain(nullptr);
    ScreenPPI = Saved;
    Main->AfterConstruction();
    Main->TimerStart->SetEnabled(false);
    TSpeedButton* Button = ButtonOf(Main->Act_AddAppNameFromFolder);
    ASSERT_NE(Button, nullptr);
    ASSERT_NE(Button->Images(), nullptr);
    EXPECT_EQ(Button->Images()->Width(), 24);
    EXPECT_EQ(Button->Images()->Height(), 24);
}

// Only Apply gives the mouse hook the new lists; Reset changes the rows and
// nothing else.
TEST_F(ExcludeLists, ApplyRebuildsTheMatchListsAndResetWaitsForIt) {
    Main->Show();
    Main->vstExclude_WindowClass->Clear();
    Main->Act_AddWinClassName->Execute();
    Main->vstExclude_WindowClassNewText(Main->vstExclude_WindowClass, Main->vstExclude_WindowClass->GetFirst(), 0,
                                        L"Notepad");
    Main->vstExclude_AppName->SetCheckState(Main->vstExclude_AppName->GetFirst(), csUncheckedNormal);
    EXPECT_EQ(ExcludeClassMatchList->IndexOf(L"NOTEPAD"), -1);
    Main->btnExcludeListApplyClick(nullptr);
    EXPECT_EQ(Entries(*ExcludeClassMatchList), std::vector<String>{L"NOTEPAD"});
    EXPECT_EQ(Entries(*ExcludeAppMatchList), (std::vector<String>{L"CALC.EXE", L"CALCULATORAPP.EXE"}));
    EXPECT_TRUE(FileExists(SettingsFile));

    DeleteFileW(SettingsFile.c_str());
    Main->swDontShowByWindowClass->SetChecked(false);
    Main->btnExcludeListResetClick(nullptr);
    EXPECT_TRUE(Main->swDontShowByWindowClass->Checked());
    EXPECT_EQ(Rows(Main->vstExclude_WindowClass),
              (std::vector<String>{L"1 MSTaskListWClass", L"1 MSTaskSwWClass", L"1 Shell_TrayWnd", L"1 Start",
                                   L"1 TrayNotifyWnd", L"1 TrayButton"}));
    EXPECT_EQ(Rows(Main->vstExclude_AppName),
              (std::vector<String>{L"1 SystemSettings.exe", L"1 calc.exe", L"1 CalculatorApp.exe"}));
    EXPECT_EQ(Entries(*ExcludeClassMatchList), std::vector<String>{L"NOTEPAD"});
    EXPECT_FALSE(FileExists(SettingsFile));
}

// Both Shift keys held over a window for several passes add its class and
// program once and tell the user once; the next press adds them again.
TEST_F(ExcludeLists, BothShiftKeysAddTheWindowsEntriesOncePerPress) {
    Main->Show();
    fLangInfoMouse->L_WindowClass->SetCaption(L"Notepad");
    fLangInfoMouse->L_AppName->SetCaption(L"notepad.exe");
    const size_t Classes = Rows(Main->vstExclude_WindowClass).size();
    Pass();
    EXPECT_EQ(Dialogs.Boxes, 0);
    Platform.LeftShift = 0x80;
    Pass();
    EXPECT_EQ(Dialogs.Boxes, 0);  // the right one is still up
    Platform.RightShift = 0x80;
    for (int I = 0; I < 3; ++I) Pass();
    EXPECT_EQ(Dialogs.Boxes, 1);
    EXPECT_EQ(Dialogs.LastCaption, L"Norvane");
    EXPECT_EQ(Dialogs.LastText, L"Window Class: Notepad\r\n\r\nApp Name: notepad.exe\r\n\r\nhas been added to list.");
    EXPECT_EQ(Rows(Main->vstExclude_WindowClass).size(), Classes + 1);
    EXPECT_EQ(Rows(Main->vstExclude_WindowClass).back(), L"1 Notepad");
    EXPECT_EQ(SelectedText(Main->vstExclude_AppName), L"notepad.exe");
    Platform.LeftShift = 0;
    Pass();
    Platform.LeftShift = 0x80;
    Pass();
    EXPECT_EQ(Dialogs.Boxes, 2);
    EXPECT_EQ(Rows(Main->vstExclude_WindowClass).size(), Classes + 2);
}

// Nothing is captured while the mouse indicator is off or names nothing.
TEST_F(ExcludeLists, NothingIsCapturedWithoutTheMouseIndicatorsNames) {
    Main->Show();
    Platform.LeftShift = Platform.RightShift = 0x80;
    Pass();
    fLangInfoMouse->L_WindowClass->SetCaption(L"Notepad");
    Settings().MouseIndicator_IsShow = false;
    Pass();
    EXPECT_EQ(Dialogs.Boxes, 0);
}

// Over the program's own windows both Shift keys add nothing; over another
// program's window again they add its names.
TEST_F(ExcludeLists, TheProgramsOwnWindowsAreNeverCaptured) {
    Main->Show();
    Platform.Windows = {{Window(1), {L"Notepad", 1001, L"notepad.exe"}},
                        {Window(2), {L"TfMain", OwnProcessId, L"Norvane.exe"}}};
    const auto MoveOver = [&](HWND Pointed) {
        Platform.Pointed = Pointed;
        MSLLHOOKSTRUCT Event = {};
        LowLevelMouseProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&Event));
    };
    const std::vector<String> Classes = Rows(Main->vstExclude_WindowClass);
    MoveOver(Window(2));
    ASSERT_EQ(fLangInfoMouse->L_WindowClass->Caption(), L"TfMain");
    Platform.LeftShift = Platform.RightShift = 0x80;
    Pass();
    EXPECT_EQ(Dialogs.Boxes, 0);
    EXPECT_EQ(Rows(Main->vstExclude_WindowClass), Classes);
    MoveOver(Window(1));
    Pass();
    EXPECT_EQ(Dialogs.Boxes, 1);
    EXPECT_EQ(Rows(Main->vstExclude_WindowClass).back(), L"1 Notepad");
}

}  // namespace
