#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "app/Startup.h"

TEST(ScaleByDpi, RoundsToNearestAtTheScreenDpi) {
    struct Case {
        int32_t Dpi, Design, Expected;
    };
    const Case Cases[] = {{96, 40, 40}, {120, 40, 50}, {144, 40, 60}, {120, 5, 6}, {144, 0, 0}, {120, -40, -50}};
    const int32_t Saved = ScreenPPI;
    for (const Case& C : Cases) {
        ScreenPPI = C.Dpi;
        EXPECT_EQ(ScaleByDpi(C.Design), C.Expected) << C.Design << " at " << C.Dpi;
    }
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
    CloseInstanceMutex();
    CloseHandle(Other);

    EXPECT_FALSE(IsAnotherInstanceRunning());
    CloseInstanceMutex();
}
