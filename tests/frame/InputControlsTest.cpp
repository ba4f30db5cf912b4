// The settings pages' input controls over the system's windows (check box,
// drop-down list, number box), the shape, the registry and the dialogs:
// values set from code and by the user, the events each fires, and what
// they draw or write.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "frame/Dialogs.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "frame/NumberBox.h"
#include "frame/Registry.h"
#include "frame/StdCtrls.h"
#include "tests/support/Gui.h"

namespace {

// Puts one control on a form made afresh for each test, changes it from code or by the messages a
// user's action would send, then checks the control's value, what the system's window reports and
// how often an event fired. SetUp must have made the form before a control can be placed or
// notified. Handlers count into one shared counter, which a test with several cases resets itself.
// The registry and dialog tests do without this fixture.
class InputControls : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
    }

    template <class T>
    T* Place(int Left, int Top) {
        auto* Control = new T(Form.get());
        Control->SetParent(Form.get());
        Control->SetLeft(Left);
        Control->SetTop(Top);
        return Control;
    }

    // The user's command as the system's control sends it to the form.
    void Notify(TWinControl* Control, WORD Code) {
        // The low word, the control's id, is 0, so the window handle in the last parameter is what
        // tells the form who sent the command.
        SendMessageW(Form->Handle(), WM_COMMAND, MAKEWPARAM(0, Code), reinterpret_cast<LPARAM>(Control->Handle()));
    }

    std::unique_ptr<TForm> Form;
    int Events = 0;
};

// Code and the user's click both toggle and click; the window shows it.
TEST_F(InputControls, ACheckBoxClicksWhenItsStateChanges) {
    auto* Box = Place<TCheckBox>(10, 10);
    Box->OnClick = [this](TObject*) { ++Events; };
    Box->SetChecked(true);
    Box->SetChecked(true);
    EXPECT_EQ(Events, 1);
    EXPECT_EQ(SendMessageW(Box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The notification is sent without any press of the button, so the unchecked state read from
    // the window below is the control's own doing, not the system's.
    Notify(Box, BN_CLICKED);
    EXPECT_FALSE(Box->Checked());
    EXPECT_EQ(SendMessageW(Box->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Events, 2);
}

// The list follows Items; only the user's choice fires OnChange.
TEST_F(InputControls, ADropDownListReportsTheUsersChoiceOnly) {
    auto* List = Place<TComboBox>(10, 40);
    for (const wchar_t* Item : {L"Top Left", L"Top Right", L"Bottom Left"}) List->Items()->Add(Item);
    List->OnChange = [this](TObject*) { ++Events; };
    List->SetItemIndex(1);
    EXPECT_EQ(SendMessageW(List->Handle(), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(List->Handle(), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Events, 0);
    // CB_SETCURSEL does not send CBN_SELCHANGE by itself, so the notification a user's choice
    // would bring follows separately.
    SendMessageW(List->Handle(), CB_SETCURSEL, 2, 0);
    Notify(List, CBN_SELCHANGE);
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_EQ(Events, 1);
    // With three items the valid indexes are 0 to 2; 7 leaves nothing selected, which reads as -1.
    List->SetItemIndex(7);
    EXPECT_EQ(List->ItemIndex(), -1);
}

// Each way of changing the value keeps it within the limits, shows it and
// fires OnChangeValue once per new value.
TEST_F(InputControls, ANumberBoxKeepsItsValueWithinItsLimits) {
    // Each case starts at 2 with the limits 1 and 8, and names the value and the number of events
    // after its change. SetValue(9) is cut to 8 and fires once; SetValue(2) changes nothing and
    // fires nothing. The lambdas capture nothing, so they convert to plain function pointers.
    const struct {
        const char* Name;
        void (*Change)(TNumberBox&);
        int32_t Value;
        int Events;
    } Cases[] = {
        {"code", [](TNumberBox& Box) { Box.SetValue(9); }, 8, 1},
        {"code, same value", [](TNumberBox& Box) { Box.SetValue(2); }, 2, 0},
        {"typed, Enter", [](TNumberBox& Box) {
             Box.SetText(L" 5 ");
             SendMessageW(Box.Handle(), WM_KEYDOWN, VK_RETURN, 0);
         }, 5, 1},
        {"typed, no number", [](TNumberBox& Box) {
             Box.SetText(L"x");
             Box.Perform(CM_EXIT, 0, 0);
         }, 2, 0},
        {"typed, too large to read", [](TNumberBox& Box) {
             // The digits overflow even a signed 64-bit integer, yet must give the upper limit 8
             // and not be dropped like text that is no number.
             Box.SetText(L"99999999999999999999");
             SendMessageW(Box.Handle(), WM_KEYDOWN, VK_RETURN, 0);
         }, 8, 1},
        {"typed, too small to read", [](TNumberBox& Box) {
             Box.SetText(L"-99999999999999999999");
             Box.Perform(CM_EXIT, 0, 0);
         }, 1, 1},
        {"letters and a sign refused", [](TNumberBox& Box) {
             for (wchar_t Key : {L'a', L'Z', L'-', L' '}) SendMessageW(Box.Handle(), WM_CHAR, Key, 0);
         }, 2, 0},
        {"Up", [](TNumberBox& Box) { SendMessageW(Box.Handle(), WM_KEYDOWN, VK_UP, 0); }, 3, 1},
        {"Down below the limit", [](TNumberBox& Box) {
             // The one event expected comes from this step from 2 to 1; Down at the limit then
             // fires nothing.
             Box.SetValue(1);
             SendMessageW(Box.Handle(), WM_KEYDOWN, VK_DOWN, 0);
         }, 1, 1},
        {"lower spin button", [](TNumberBox& Box) {
             HWND Spin = FindWindowExW(Box.Handle(), nullptr, UPDOWN_CLASSW, nullptr);
             RECT R;
             GetClientRect(Spin, &R);
             // Two pixels above the bottom edge lie in the lower button, which steps from 2 to 1;
             // the release that follows ends the press before it can repeat.
             SendMessageW(Spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(R.right / 2, R.bottom - 2));
             SendMessageW(Spin, WM_LBUTTONUP, 0, MAKELPARAM(R.right / 2, R.bottom - 2));
         }, 1, 1},
        {"wheel", [](TNumberBox& Box) {
             SendMessageW(Box.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
         }, 3, 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto* Box = Place<TNumberBox>(10, 80);
        Box->SetMinValue(1);
        Box->SetMaxValue(8);
        Box->SetUseMouseWheel(true);
        Box->SetValue(2);
        Events = 0;
        // Attached after the starting value is set, so that setting up counts no event; the reset
        // above drops the count of the case before.
        Box->OnChangeValue = [this](TObject*) { ++Events; };
        Case.Change(*Box);
        EXPECT_EQ(Box->Value(), Case.Value);
        EXPECT_EQ(Box->Text(), IntToStr(Case.Value));
        EXPECT_EQ(Events, Case.Events);
        delete Box;
    }
}

// The pen's colour frames the brush's fill; a change repaints.
TEST_F(InputControls, AShapeDrawsItsPenAroundItsBrush) {
    auto* Shape = Place<TShape>(0, 0);
    Shape->SetBounds(0, 0, 20, 20);
    Shape->Pen()->SetColor(clRed);
    Shape->Brush()->SetColor(clBlue);
    Shape->Pen()->SetWidth(2);
    TBitmap Bitmap;
    PaintClient(*Form, Bitmap);
    // The pen, 2 pixels wide, covers columns 0 and 1 on the left and 18 and 19 on the right;
    // column 21 lies outside the shape.
    EXPECT_EQ(PixelColor(Bitmap, 0, 10), clRed);
    EXPECT_EQ(PixelColor(Bitmap, 19, 10), clRed);
    EXPECT_EQ(PixelColor(Bitmap, 10, 10), clBlue);
    EXPECT_NE(PixelColor(Bitmap, 21, 10), clRed);
    Shape->Brush()->SetColor(clLime);
    PaintClient(*Form, Bitmap);
    EXPECT_EQ(PixelColor(Bitmap, 10, 10), clLime);
}

TEST(Registry, WritesFindsAndDeletesAValueOfAKeyItMade) {
    const String Key = L"Software\\Norvane tests\\Registry";
    TRegistry Registry;
    // Opening without creating must fail here, so the test needs the key to be absent when it
    // starts.
    ASSERT_FALSE(Registry.OpenKey(Key, false));
    ASSERT_TRUE(Registry.OpenKey(Key, true));
    Registry.WriteString(L"Name", L"\"C:\\a b\\c.exe\"");
    EXPECT_TRUE(Registry.ValueExists(L"Name"));
    wchar_t Text[64] = {};
    DWORD Bytes = sizeof(Text);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Key.c_str(), L"Name", RRF_RT_REG_SZ, nullptr, Text, &Bytes),
              ERROR_SUCCESS);
    EXPECT_STREQ(Text, L"\"C:\\a b\\c.exe\"");
    EXPECT_TRUE(Registry.DeleteValue(L"Name"));
    EXPECT_FALSE(Registry.DeleteValue(L"Name"));
    EXPECT_FALSE(Registry.ValueExists(L"Name"));
    Registry.CloseKey();
    EXPECT_THROW(Registry.WriteString(L"Name", L"x"), ERegistryException);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Norvane tests");
}

// Answers each dialog as a user would, and keeps what it was asked.
class TAnsweringDialogs : public TDialogService {
public:
    bool ChooseColorDialog(HWND Owner, TColor& Color, bool, COLORREF (&)[16]) override {
        // Color brings the question in and takes the answer out, so it is kept before the answer
        // overwrites it.
        AskedOwner = Owner;
        AskedColor = Color;
        if (Confirm) Color = Answer;
        return Confirm;
    }
    bool OpenFileDialog(HWND, const String&, String& FileName) override {
        if (Confirm) FileName = L"C:\\Tools\\app.exe";
        return Confirm;
    }

    bool Confirm = true;
    TColor Answer = 0x123456, AskedColor = 0;
    HWND AskedOwner = nullptr;
};

// The dialogs take their answers from the service, owned by their form.
TEST(Dialogs, RunThroughTheDialogService) {
    TAnsweringDialogs Answers;
    SetDialogService(&Answers);
    TForm Form(nullptr);
    TColorDialog Colors(&Form);
    TOpenDialog Files(&Form);
    Colors.SetColor(0xABCDEF);
    EXPECT_TRUE(Colors.Execute());
    EXPECT_EQ(Answers.AskedColor, 0xABCDEF);
    EXPECT_EQ(Answers.AskedOwner, Form.Handle());
    EXPECT_EQ(Colors.Color(), 0x123456);
    EXPECT_TRUE(Files.Execute());
    EXPECT_EQ(Files.FileName(), L"C:\\Tools\\app.exe");
    Answers.Confirm = false;
    EXPECT_FALSE(Colors.Execute());
    EXPECT_FALSE(Files.Execute());
    EXPECT_EQ(Colors.Color(), 0x123456);
    EXPECT_EQ(Files.FileName(), L"C:\\Tools\\app.exe");
    // Answers ends with this test and the next one asks for the system's dialogs, so the service
    // has to be taken back.
    SetDialogService(nullptr);
}

// Cancels the system's dialog box of this thread once it shows.
void CALLBACK CancelDialog(HWND, UINT, UINT_PTR Timer, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Window, LPARAM) -> BOOL {
            wchar_t Class[16] = {};
            GetClassNameW(Window, Class, 16);
            // #32770 is the window class of the system's dialog boxes. The command is posted, not
            // sent, so the dialog handles it in its own message loop after this callback has
            // returned.
            if (String(Class) == L"#32770" && IsWindowVisible(Window)) PostMessageW(Window, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        },
        0);
    (void)Timer;
}

// The system's own dialogs open and, cancelled, give false.
TEST(Dialogs, TheSystemsDialogsReportACancel) {
    // A timer without a window is served by the thread's message loop, which each modal dialog
    // runs while it is open. It repeats every 200 ms, so this one timer cancels the three dialogs
    // in turn.
    const UINT_PTR Timer = SetTimer(nullptr, 0, 200, CancelDialog);
    TColor Color = clRed;
    COLORREF CustomColors[16] = {};
    EXPECT_FALSE(DialogService().ChooseColorDialog(nullptr, Color, true, CustomColors));
    EXPECT_EQ(Color, clRed);
    String FileName;
    EXPECT_FALSE(DialogService().OpenFileDialog(nullptr, L"Programs|*.exe", FileName));
    EXPECT_EQ(DialogService().ShowMessageBox(nullptr, L"Text", L"Caption", MB_OKCANCEL), IDCANCEL);
    KillTimer(nullptr, Timer);
}

}  // namespace
