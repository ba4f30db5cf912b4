// The toolbar and the keyboard: menu-bar mode, Alt and Alt+letter on a menu
// bar, dialog characters on a plain toolbar, and the shortcuts of its items
// answered for its form.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/DockFixtures.h"
#include "tests/toolbar/MenuScript.h"
#include "toolbar/Toolbar.h"

namespace {

// A shown, active form with a toolbar docked at its top whose items are
// File, Edit and Erase (Edit and Erase share their accelerator E).
class KeysTest : public testing::Test {
protected:
    void SetUp() override {
        F.Form->Show();
        SetForegroundWindow(F.Form->Handle());
        if (GetActiveWindow() != F.Form->Handle()) GTEST_SKIP() << "SetForegroundWindow did not activate the form";
        Bar = NewBar(F.Form.get(), {L"&File", L"&Edit", L"&Erase"});
        Bar->SetCurrentDock(F.Dock);
        ToolbarMessageBeep = [this](UINT) { ++Beeps; };
    }
    void TearDown() override { ToolbarMessageBeep = [](UINT Type) { MessageBeep(Type); }; }

    TTBCustomToolbar* NewBar(TComponent* Owner, std::vector<const wchar_t*> Captions) {
        auto* NewToolbar = new TTBCustomToolbar(Owner);
        for (const wchar_t* Caption : Captions) {
            auto* Item = new TTBCustomItem(NewToolbar);
            Item->SetCaption(Caption);
            Item->OnClick = [this](TObject* Sender) { Clicked.push_back(static_cast<TTBCustomItem*>(Sender)); };
            NewToolbar->Items()->Add(Item);
        }
        return NewToolbar;
    }
    TTBCustomItem* Item(int Index) const { return Bar->Items()->Items(Index); }

    // Runs Send while a script notes which item the toolbar's modal loop
    // has selected, if one runs, and ends it with Esc.
    LRESULT WithLoopWatched(const std::function<LRESULT()>& Send) {
        LoopSelected = nullptr;
        TMenuScript Script({[this] {
            if (!Bar->View()->State().Contains(vsModal) || !GetCapture()) return false;
            TTBItemViewer* Selected = Bar->View()->Selected();
            LoopSelected = Selected ? Selected->Item() : nullptr;
            PostMessageW(GetCapture(), WM_KEYDOWN, VK_ESCAPE, 1);
            return true;
        }});
        const LRESULT Result = Send();
        PumpUntil([] { return false; }, 50);
        return Result;
    }

    TDockForm F{300, 100, dpTop};
    TTBCustomToolbar* Bar = nullptr;
    std::vector<TTBCustomItem*> Clicked;
    TTBCustomItem* LoopSelected = nullptr;
    int Beeps = 0;
};

TEST_F(KeysTest, MenuBarModeSwitchesTheToolbarsBehaviour) {
    const int GetMessageHooks = HookCountOf(htGetMessage);
    Bar->SetMenuBar(true);
    EXPECT_TRUE(Bar->FullSize());
    EXPECT_EQ(Bar->ShrinkMode(), tbsmWrap);
    EXPECT_FALSE(Bar->CloseButton());
    EXPECT_TRUE(Bar->ProcessShortCuts());
    EXPECT_TRUE(Bar->ControlStyle().Contains(csMenuEvents));
    EXPECT_TRUE(Bar->View()->Style().Contains(vsMenuBar));
    EXPECT_TRUE(Bar->View()->Style().Contains(vsUseHiddenAccels));
    EXPECT_EQ(HookCountOf(htGetMessage), GetMessageHooks + 1);

    Bar->SetMenuBar(false);
    EXPECT_FALSE(Bar->FullSize());
    EXPECT_EQ(Bar->ShrinkMode(), tbsmChevron);
    EXPECT_TRUE(Bar->CloseButton());
    EXPECT_FALSE(Bar->ProcessShortCuts());
    EXPECT_FALSE(Bar->ControlStyle().Contains(csMenuEvents));
    EXPECT_FALSE(Bar->View()->Style().Contains(vsMenuBar));
    EXPECT_EQ(HookCountOf(htGetMessage), GetMessageHooks);
}

// Alt (character 0) and Alt+character on a menu bar, as the application's
// window hears of the form's SC_KEYMENU.
struct TSysKeyCase {
    wchar_t Key;
    LRESULT Handled;
    int LoopSelects;  // the index of the item the loop selects; -1 for no loop
    int Clicks;       // File clicked at once (1) or not (0)
    int Beeps;
};

const TSysKeyCase SysKeyCases[] = {
    {0, 1, 0, 0, 0},       // Alt alone: the first item, in the loop
    {L' ', 0, -1, 0, 0},   // Alt+Space: the system menu's
    {L'z', 1, -1, 0, 1},   // no item has it: a beep
    {L'-', 0, -1, 0, 0},   // left to the system
    {L'f', 1, -1, 1, 0},   // the only item with F runs at once
    {L'e', 1, 1, 0, 0},    // two have E: the first, in the loop
};

class MenuBarKeys : public KeysTest, public testing::WithParamInterface<TSysKeyCase> {};

TEST_P(MenuBarKeys, AltAndAltLetter) {
    const TSysKeyCase& C = GetParam();
    Bar->SetMenuBar(true);
    TMessage SysCommand{WM_SYSCOMMAND, SC_KEYMENU, C.Key, 0};
    const LRESULT Handled = WithLoopWatched([&] {
        return SendMessageW(Application->Handle(), CM_APPSYSCOMMAND, 0, reinterpret_cast<LPARAM>(&SysCommand));
    });
    EXPECT_EQ(Handled, C.Handled);
    EXPECT_EQ(LoopSelected, C.LoopSelects < 0 ? nullptr : Item(C.LoopSelects));
    PumpUntil([&] { return static_cast<int>(Clicked.size()) >= C.Clicks && C.Clicks > 0; }, 500);
    EXPECT_EQ(Clicked, C.Clicks ? std::vector<TTBCustomItem*>{Item(0)} : std::vector<TTBCustomItem*>{});
    EXPECT_EQ(Beeps, C.Beeps);
    EXPECT_FALSE(Bar->View()->State().Contains(vsModal));
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuBarKeys, testing::ValuesIn(SysKeyCases));

TEST_F(KeysTest, TheFormsAltLetterReachesItsMenuBar) {
    Bar->SetMenuBar(true);
    SendMessageW(F.Form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, L'f');
    ASSERT_TRUE(PumpUntil([&] { return !Clicked.empty(); }));
    EXPECT_EQ(Clicked, std::vector<TTBCustomItem*>{Item(0)});
}

TEST_F(KeysTest, APlainToolbarAnswersNoSystemCommand) {
    TMessage SysCommand{WM_SYSCOMMAND, SC_KEYMENU, L'f', 0};
    EXPECT_EQ(SendMessageW(Application->Handle(), CM_APPSYSCOMMAND, 0, reinterpret_cast<LPARAM>(&SysCommand)), 0);
    EXPECT_EQ(Beeps, 0);
}

// A character the focused control does not want goes to the form's
// controls: a plain toolbar runs the one item whose accelerator it is.
struct TDialogCharCase {
    bool MenuBar;
    wchar_t Key;
    LRESULT Handled;
    int Clicks;  // File clicked (1) or not (0)
};

const TDialogCharCase DialogCharCases[] = {
    {false, L'f', 1, 1},  // the only item with F
    {false, L'e', 0, 0},  // shared by two: nothing opens
    {false, L'z', 0, 0},  // no item
    {true, L'f', 0, 0},   // a menu bar leaves characters to Alt
};

class DialogChars : public KeysTest, public testing::WithParamInterface<TDialogCharCase> {};

TEST_P(DialogChars, OpenTheOnlyItemWithTheAccelerator) {
    const TDialogCharCase& C = GetParam();
    Bar->SetMenuBar(C.MenuBar);
    const LRESULT Handled = WithLoopWatched([&] { return SendMessageW(F.Form->Handle(), WM_CHAR, C.Key, 1); });
    EXPECT_EQ(Handled, C.Handled);
    EXPECT_EQ(LoopSelected, nullptr);
    PumpUntil([&] { return static_cast<int>(Clicked.size()) >= C.Clicks && C.Clicks > 0; }, 500);
    EXPECT_EQ(Clicked, C.Clicks ? std::vector<TTBCustomItem*>{Item(0)} : std::vector<TTBCustomItem*>{});
}

INSTANTIATE_TEST_SUITE_P(Chars, DialogChars, testing::ValuesIn(DialogCharCases));

// ---- Shortcuts for the whole form ----------------------------------------------------------

class ShortCutsTest : public KeysTest {
protected:
    void SetUp() override {
        KeysTest::SetUp();
        if (IsSkipped()) return;
        Second = NewBar(F.Form.get(), {L"Other"});
        Second->SetCurrentDock(F.Dock);
        Item(0)->SetShortCut(ShortCut(VK_F5, {}));
        Second->Items()->Items(0)->SetShortCut(ShortCut(VK_F5, {}));
    }
    // F5 pressed over the form; the items it clicked.
    std::vector<TTBCustomItem*> PressF5(LRESULT* Result = nullptr) {
        Clicked.clear();
        const LRESULT Answer = SendMessageW(F.Form->Handle(), WM_KEYDOWN, VK_F5, 1);
        if (Result) *Result = Answer;
        PumpUntil([&] { return !Clicked.empty(); }, 300);
        return Clicked;
    }
    TTBCustomToolbar* Second = nullptr;
};

TEST_F(ShortCutsTest, OnlyToolbarsThatProcessThemAnswer) {
    LRESULT Result = -1;
    EXPECT_TRUE(PressF5(&Result).empty());
    EXPECT_EQ(Result, 0);
    Second->SetProcessShortCuts(true);
    EXPECT_EQ(PressF5(&Result), std::vector<TTBCustomItem*>{Second->Items()->Items(0)});
    EXPECT_EQ(Result, 1);
}

TEST_F(ShortCutsTest, TheToolbarRegisteredFirstAnswersAShortcutBothKnow) {
    Bar->SetProcessShortCuts(true);
    Second->SetProcessShortCuts(true);
    EXPECT_EQ(PressF5(), std::vector<TTBCustomItem*>{Item(0)});
    // Registered again, the first comes after the second.
    Bar->SetProcessShortCuts(false);
    Bar->SetProcessShortCuts(true);
    EXPECT_EQ(PressF5(), std::vector<TTBCustomItem*>{Second->Items()->Items(0)});
}

TEST_F(ShortCutsTest, OnShortCutIsAskedFirst) {
    Bar->SetProcessShortCuts(true);
    std::vector<WPARAM> Asked;
    Bar->OnShortCut = [&](TMessage& Msg, bool& Handled) {
        Asked.push_back(Msg.WParam);
        Handled = Msg.WParam == VK_F5;
    };
    LRESULT Result = 0;
    EXPECT_TRUE(PressF5(&Result).empty());
    EXPECT_EQ(Result, 1);
    EXPECT_EQ(Asked, std::vector<WPARAM>{VK_F5});
}

TEST_F(ShortCutsTest, AToolbarOfAnotherFormDoesNotAnswer) {
    TDockForm Other;
    TTBCustomToolbar* Elsewhere = NewBar(Other.Form.get(), {L"Elsewhere"});
    Elsewhere->SetCurrentDock(Other.Dock);
    Elsewhere->Items()->Items(0)->SetShortCut(ShortCut(VK_F5, {}));
    Elsewhere->SetProcessShortCuts(true);
    EXPECT_TRUE(PressF5().empty());
    Second->SetProcessShortCuts(true);
    EXPECT_EQ(PressF5(), std::vector<TTBCustomItem*>{Second->Items()->Items(0)});
}

}  // namespace
