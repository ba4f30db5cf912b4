/*
 * Checks start-up helpers against the running system: pixel scaling, system folder paths, the
 * single-instance mutex and skin registration. The scaling and mutex tests change process-wide
 * state, so each puts it back before it ends.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "app/Startup.h"
#include "skins/Skins.h"

TEST(ScaleByDpi, RoundsToNearestAtTheScreenDpi) {
    struct Case {
        int32_t Dpi, Design, Expected;
    };
    // Expected is Design * Dpi / 96 rounded: 5 at 120 gives 6.25, so 6.
    const Case Cases[] = {{96, 40, 40}, {120, 40, 50}, {144, 40, 60}, {120, 5, 6}, {144, 0, 0}, {120, -40, -50}};
    const int32_t Saved = ScreenPPI;
    for (const Case& C : Cases) {
        ScreenPPI = C.Dpi;
        EXPECT_EQ(ScaleByDpi(C.Design), C.Expected) << C.Design << " at " << C.Dpi;
    }
    // A failed EXPECT_EQ does not leave the test, so later tests get the old density back either
    // way.
    ScreenPPI = Saved;
}

TEST(GetSpecialFolderPath, GivesTheSystemFoldersAndEmptyTextOnFailure) {
    wchar_t Windows[MAX_PATH];
    GetWindowsDirectoryW(Windows, MAX_PATH);
    EXPECT_TRUE(SameText(GetSpecialFolderPath(CSIDL_WINDOWS), Windows));
    EXPECT_TRUE(DirectoryExists(GetSpecialFolderPath(CSIDL_SYSTEM)));
    EXPECT_EQ(GetSpecialFolderPath(0x7FFF), L"");  // no such folder
}

TEST(IsAnotherInstanceRunning, IsTrueOnlyWhileAnotherHolderHasTheMutex) {
    ASSERT_FALSE(IsAnotherInstanceRunning()) << "is a Norvane.exe running?";
    CloseInstanceMutex();

    HANDLE Other = CreateMutexW(nullptr, FALSE, L"Norvane");
    ASSERT_TRUE(Other);
    EXPECT_TRUE(IsAnotherInstanceRunning());
    // A named mutex lives until its last handle closes, so both this process's handle and Other
    // must go before the next check can be false.
    CloseInstanceMutex();
    CloseHandle(Other);

    EXPECT_FALSE(IsAnotherInstanceRunning());
    CloseInstanceMutex();
}

// Nothing in the program names the built-in skins: their start-up is kept by
// the build alone.
TEST(BuiltInSkins, AreRegisteredAtStartUpThoughNothingNamesThem) {
    const TSkSkinsList& Registered = GlobalSkinManager()->SkinsList();
    for (const wchar_t* Name : {L"Aluminum", L"Athen", L"Dream", L"Eos", L"Human", L"Leopard", L"Xito", L"Office XP",
                                L"Office 2003", L"Office 2007 Blue", L"Office 2007 Black", L"Office 2007 Silver"})
        EXPECT_TRUE(Registered.contains(Name)) << testing::PrintToString(String(Name));
    // Registering skins must not select one.
    EXPECT_EQ(CurrentSkin()->SkinName(), L"Default");
}
