// The system's own layout answers. Wine reports one installed layout, that
// of the locale its process was started with (LC_ALL, e.g. de_DE.UTF-8);
// ctest runs these cases under more than one.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/DM.h"
#include "app/KeyboardLayouts.h"
#include "app/MainWindow.h"
#include "tests/support/Gui.h"

namespace {

// The language and country codes LC_ALL names, e.g. DE and DE.
struct TProcessLocale {
    String ISO639, ISO3166;
};

TProcessLocale ProcessLocale() {
    wchar_t Name[64] = {};
    const DWORD Length = GetEnvironmentVariableW(L"LC_ALL", Name, 64);
    if (Length < 5 || Name[2] != L'_') return {};
    return {UpperCase(String(Name, 2)), String(Name + 3, 2)};
}

}  // namespace

TEST(KeyboardLayoutsUnderWine, TheForegroundWindowAndTheInstalledListGiveTheProcessLocale) {
    const TProcessLocale Expected = ProcessLocale();
    ASSERT_FALSE(Expected.ISO639.empty()) << "LC_ALL names no language_COUNTRY locale";

    HWND Window = CreateWindowExW(0, L"STATIC", L"layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_TRUE(Window);
    SetForegroundWindow(Window);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Window; }));
    String ISO639, ISO3166;
    GetForegroundLayoutInfo(ISO639, ISO3166);
    DestroyWindow(Window);
    EXPECT_EQ(ISO639, Expected.ISO639);
    EXPECT_EQ(ISO3166, Expected.ISO3166);

    TDM Module(nullptr);
    TfMain Main(nullptr);
    TSettings Settings(Main);
    DM = &Module;
    AppSettings = &Settings;
    Main.LoadKeyboardLayouts();
    DM = nullptr;
    AppSettings = nullptr;
    ASSERT_EQ(Main.vstLang_DesktopIndicator->RootNodeCount(), 1u);
    const TLangsData& Row =
        *Main.vstLang_DesktopIndicator->GetNodeData<TLangsData>(Main.vstLang_DesktopIndicator->GetFirst());
    EXPECT_EQ(Row.ISO639, Expected.ISO639);
    EXPECT_EQ(Row.ISO3166, Expected.ISO3166);
    EXPECT_EQ(Row.LanguageAbbrev.substr(0, 2), Expected.ISO639);
    EXPECT_FALSE(Row.LanguageName.empty());
    EXPECT_EQ(Module.IL_Flag25->FindIndexByName(Expected.ISO3166), 0);
    EXPECT_EQ(Module.IL_Flag16->Count(), 1);
}
