// The system image list: bindings and the index look-ups of paths, special
// folders and extensions.
#include "controls/SysImg.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "tests/support/ShellIconLists.h"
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
    EXPECT_FALSE(List.HandleAllocated()) << "bound before its first use";
    EXPECT_GT(List.Count(), 0);
    ASSERT_TRUE(List.HandleAllocated());
    EXPECT_EQ(List.Width(), GetSystemMetrics(SM_CXSMICON));
    List.SetIconSet(isToolbar);
    if (List.Count() == 0)
        GTEST_SKIP() << "TB_ADDBITMAP with HINST_COMMCTRL gives no standard bitmaps here";
    EXPECT_GE(List.Count(), 15);
}

// Asked for icons of a size in pixels, the list binds the shell's list of
// that size, whose indexes are the small list's; a size the shell has no
// list of (or none asked) keeps the small list.
TEST(SysImageList, BindsTheShellsListOfTheIconSizeAsked) {
    const std::vector<int> Sizes = ShellIconListSizes();
    ASSERT_FALSE(Sizes.empty()) << "SHGetImageList gives no list";
    const int Small = GetSystemMetrics(SM_CXSMICON);
    wchar_t Documents[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, Documents, CSIDL_PERSONAL, FALSE));
    TSysImageList Reference(nullptr);
    const int32_t DocumentsIcon = Reference.ImageIndexOf(Documents);
    for (int Pixels : {2 * Small, 3 * Small, Small, 0, 5 * Small / 4}) {
        SCOPED_TRACE(testing::Message() << Pixels << " px");
        const bool Known = std::find(Sizes.begin(), Sizes.end(), Pixels) != Sizes.end();
        TSysImageList List(nullptr);
        List.SetIconPixels(Pixels);
        EXPECT_EQ(List.IconPixels(), Pixels);
        EXPECT_EQ(List.Width(), Known ? Pixels : Small);
        EXPECT_EQ(List.Height(), List.Width());
        EXPECT_EQ(List.Count(), Reference.Count());
        EXPECT_EQ(List.ImageIndexOf(Documents), DocumentsIcon);
    }
}

// Documents: a special folder whose icon differs from a plain folder's.
TEST(SysImageList, FindsSpecialFoldersInAnySpelling) {
    TSysImageList List(nullptr);
    wchar_t Documents[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, Documents, CSIDL_PERSONAL, FALSE));
    PIDLIST_ABSOLUTE Item;
    ASSERT_HRESULT_SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &Item));
    const int Expected = SmallIconOf(reinterpret_cast<LPCWSTR>(Item), SHGFI_PIDL);
    CoTaskMemFree(Item);
    TTempFolder Plain;
    ASSERT_NE(Expected, SmallIconOf(Plain.Path().c_str(), 0)) << "the folder's own icon is a plain folder's";
    EXPECT_EQ(List.ImageIndexOf(Documents), Expected);
    EXPECT_EQ(List.ImageIndexOf(UpperCase(Documents) + L"\\"), Expected);
    EXPECT_EQ(List.ImageIndexOf(LowerCase(Documents)), Expected);
    EXPECT_EQ(List.ImageIndexOf(L""), 0);
}

// The shell's icon look-up failing for every item; counts the look-ups.
class TNoShellIcons : public TSysImageList {
public:
    using TSysImageList::TSysImageList;
    int LookUps = 0;

protected:
    int32_t IconOfItem(PCIDLIST_ABSOLUTE, UINT) override {
        ++LookUps;
        return -1;
    }
};

TEST(SysImageList, ANameThatParsesIsAnsweredByItsItemAlone) {
    TNoShellIcons List(nullptr);
    TTempFolder Folder;
    // A folder: it parses, yet has an extension and is no file.
    const String Dotted = Folder.Path(L"data.zzqq");
    ASSERT_TRUE(CreateDirectoryW(Dotted.c_str(), nullptr));
    EXPECT_EQ(List.ImageIndexOf(Dotted), 0);
    EXPECT_EQ(List.LookUps, 1) << "neither the extension nor a probe file may be asked";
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
    EXPECT_EQ(ProbeFiles(), Before);
    // Where the shell has no icon for the bare extension, a probe file of it
    // answers, as any existing file of it would.
    const int ByExtension = SmallIconOf(L"*.txt", SHGFI_USEFILEATTRIBUTES, FILE_ATTRIBUTE_NORMAL);
    const String Present = Folder.Path(L"present.txt");
    CloseHandle(CreateFileW(Present.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    const int ByFile = SmallIconOf(Present.c_str(), 0);
    EXPECT_EQ(Index, ByExtension >= 1 ? ByExtension : std::max(ByFile, 0))
        << "by extension " << ByExtension << ", by an existing file " << ByFile;
}

}  // namespace
