// The system image list: bindings and the index look-ups of paths, special
// folders and extensions.
#include "controls/SysImg.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include "tests/support/TempFolder.h"

namespace {

// The names in the temporary folder that the look-up's probes would leave.
int ProbeFiles() {
    wchar_t Folder[MAX_PATH];
    GetTempPathW(MAX_PATH, Folder);
    WIN32_FIND_DATAW Data;
    HANDLE Find = FindFirstFileW((String(Folder) + L"sil*").c_str(), &Data);
    if (Find == INVALID_HANDLE_VALUE) return 0;
    int Count = 0;
    do ++Count;
    while (FindNextFileW(Find, &Data));
    FindClose(Find);
    return Count;
}

int SmallIconOf(const wchar_t* Name, UINT Flags, DWORD Attributes = 0) {
    SHFILEINFOW Info = {};
    SHGetFileInfoW(Name, Attributes, &Info, sizeof(Info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON | Flags);
    return Info.iIcon;
}

TEST(SysImageList, BindsToTheSystemListAndTheToolbarBitmaps) {
    TSysImageList List(nullptr);
    EXPECT_TRUE(List.ShareImages());
    ASSERT_TRUE(List.HandleAllocated());
    EXPECT_GT(List.Count(), 0);
    EXPECT_EQ(List.Width(), GetSystemMetrics(SM_CXSMICON));
    List.SetIconSet(isToolbar);
    if (!List.HandleAllocated() || List.Count() == 0)
        GTEST_SKIP() << "TB_ADDBITMAP with HINST_COMMCTRL gives no standard bitmaps here";
    EXPECT_GE(List.Count(), 15);
}

TEST(SysImageList, FindsSpecialFoldersInAnySpelling) {
    TSysImageList List(nullptr);
    wchar_t Windows[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, Windows, CSIDL_WINDOWS, FALSE));
    PIDLIST_ABSOLUTE Item;
    ASSERT_HRESULT_SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_WINDOWS, &Item));
    const int Expected = SmallIconOf(reinterpret_cast<LPCWSTR>(Item), SHGFI_PIDL);
    CoTaskMemFree(Item);
    EXPECT_EQ(List.ImageIndexOf(Windows), Expected);
    EXPECT_EQ(List.ImageIndexOf(UpperCase(Windows) + L"\\"), Expected);
    EXPECT_EQ(List.ImageIndexOf(LowerCase(Windows)), Expected);
    EXPECT_EQ(List.ImageIndexOf(L""), 0);
}

TEST(SysImageList, NamesNeitherParsedNorKnownGiveZero) {
    TSysImageList List(nullptr);
    TTempFolder Folder;
    EXPECT_EQ(List.ImageIndexOf(Folder.Path(L"missing") + L"\\nothing"), 0);
}

TEST(SysImageList, MissingFilesAreAnsweredByTheirExtensionWithoutLeavingProbes) {
    TSysImageList List(nullptr);
    TTempFolder Folder;
    const int Before = ProbeFiles();
    const int Index = List.ImageIndexOf(Folder.Path(L"missing.txt"));
    EXPECT_GE(Index, 0);
    EXPECT_EQ(ProbeFiles(), Before);
    const int ByExtension = SmallIconOf(L"*.txt", SHGFI_USEFILEATTRIBUTES, FILE_ATTRIBUTE_NORMAL);
    if (ByExtension < 1)
        GTEST_SKIP() << "SHGetFileInfoW with SHGFI_USEFILEATTRIBUTES gives icon " << ByExtension
                     << " for *.txt here, so the look-up takes the probe file";
    EXPECT_EQ(Index, ByExtension);
}

}  // namespace
