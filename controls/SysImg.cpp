/*
 * Binds an image list to the shell's system image list or to the standard bitmaps of a hidden
 * toolbar, and finds the system image index of a path. The setters only note a property and ask
 * for a binding; BindImages does the work from the properties as they then stand. ImageIndexOf
 * goes from the surest source to the costliest: a table of special folders, the parsed item, the
 * extension alone, and last a temporary file. The indexes it finds belong to the system list, so
 * they fit this list only while IconSet is isSystem.
 */
#include "SysImg.h"

#include <commoncontrols.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "frame/Forms.h"

namespace {

// CSIDL_PROFILES, which the toolchain's shell headers lack.
constexpr int CsidlProfiles = 0x003E;

// The special folders, in the order that decides which one keeps a path
// that two of them share.
constexpr int SpecialFolders[] = {CSIDL_ADMINTOOLS,
                                  CSIDL_ALTSTARTUP,
                                  CSIDL_APPDATA,
                                  CSIDL_BITBUCKET,
                                  CSIDL_CDBURN_AREA,
                                  CSIDL_COMMON_ADMINTOOLS,
                                  CSIDL_COMMON_ALTSTARTUP,
                                  CSIDL_COMMON_APPDATA,
                                  CSIDL_COMMON_DESKTOPDIRECTORY,
                                  CSIDL_COMMON_DOCUMENTS,
                                  CSIDL_COMMON_FAVORITES,
                                  CSIDL_COMMON_MUSIC,
                                  CSIDL_COMMON_OEM_LINKS,
                                  CSIDL_COMMON_PICTURES,
                                  CSIDL_COMMON_PROGRAMS,
                                  CSIDL_COMMON_STARTMENU,
                                  CSIDL_COMMON_STARTUP,
                                  CSIDL_COMMON_TEMPLATES,
                                  CSIDL_COMMON_VIDEO,
                                  CSIDL_COMPUTERSNEARME,
                                  CSIDL_CONNECTIONS,
                                  CSIDL_CONTROLS,
                                  CSIDL_COOKIES,
                                  CSIDL_DESKTOP,
                                  CSIDL_DESKTOPDIRECTORY,
                                  CSIDL_DRIVES,
                                  CSIDL_FAVORITES,
                                  CSIDL_FONTS,
                                  CSIDL_HISTORY,
                                  CSIDL_INTERNET,
                                  CSIDL_INTERNET_CACHE,
                                  CSIDL_LOCAL_APPDATA,
                                  CSIDL_MYDOCUMENTS,
                                  CSIDL_MYMUSIC,
                                  CSIDL_MYPICTURES,
                                  CSIDL_MYVIDEO,
                                  CSIDL_NETHOOD,
                                  CSIDL_NETWORK,
                                  CSIDL_PERSONAL,
                                  CSIDL_PRINTERS,
                                  CSIDL_PRINTHOOD,
                                  CSIDL_PROFILE,
                                  CsidlProfiles,
                                  CSIDL_PROGRAM_FILES,
                                  CSIDL_PROGRAM_FILESX86,
                                  CSIDL_PROGRAM_FILES_COMMON,
                                  CSIDL_PROGRAM_FILES_COMMONX86,
                                  CSIDL_PROGRAMS,
                                  CSIDL_RECENT,
                                  CSIDL_RESOURCES,
                                  CSIDL_RESOURCES_LOCALIZED,
                                  CSIDL_SENDTO,
                                  CSIDL_STARTMENU,
                                  CSIDL_STARTUP,
                                  CSIDL_SYSTEM,
                                  CSIDL_SYSTEMX86,
                                  CSIDL_TEMPLATES,
                                  CSIDL_WINDOWS};

// Keys that CompareText finds equal are one key to the map, for building it and for looking up
// alike.
struct TTextLess {
    bool operator()(const String& A, const String& B) const { return CompareText(A, B) < 0; }
};
using TFolderMap = std::map<String, int, TTextLess>;

// Built once, on first use; never changed afterwards, so reading needs no lock.
const TFolderMap& FolderMap() {
    static std::once_flag Built;
    static TFolderMap Map;
    std::call_once(Built, [] {
        // Folders without a file system path make the call fail and are skipped, and FALSE keeps
        // it from creating missing ones. emplace leaves an existing key alone: if CSIDL_DESKTOP
        // and CSIDL_DESKTOPDIRECTORY give the same path, CSIDL_DESKTOP stays because it is listed
        // first.
        for (int Csidl : SpecialFolders) {
            wchar_t Path[MAX_PATH];
            if (SHGetSpecialFolderPathW(nullptr, Path, Csidl, FALSE) && Path[0])
                Map.emplace(ExcludeTrailingPathDelimiter(Path), Csidl);
        }
    });
    return Map;
}

// Lets one thread at a time make, query and delete a probe file in ImageIndexOf.
std::mutex ProbeLock;

// An item-id list freed with the shell's allocator.
struct TShellFree {
    void operator()(ITEMIDLIST* Item) const {
        IMalloc* Malloc;
        if (FAILED(SHGetMalloc(&Malloc))) return;
        Malloc->Free(Item);
        Malloc->Release();
    }
};
using TItemIdList = std::unique_ptr<ITEMIDLIST, TShellFree>;

// The item of a path or shell name; empty when it does not parse.
TItemIdList ParsedItem(const String& Name) {
    IShellFolder* Desktop;
    if (FAILED(SHGetDesktopFolder(&Desktop))) return nullptr;
    // Stays null when parsing fails, so the result of the call needs no test. The caller owns the
    // list and frees it through TShellFree.
    PIDLIST_RELATIVE Item = nullptr;
    Desktop->ParseDisplayName(nullptr, nullptr, const_cast<LPWSTR>(Name.c_str()), nullptr, &Item, nullptr);
    Desktop->Release();
    return TItemIdList(Item);
}

// The extension from the last dot, when that dot comes after the last
// folder or drive separator and does not begin the name.
String ExtensionOf(const String& Path) {
    // Walking backwards, "a.tar.gz" gives ".gz", while "C:\a.b\c" meets the backslash before the
    // dot and gives nothing. The test before the decrement ends the loop at index 0 and covers an
    // empty path.
    for (size_t I = Path.size(); I-- > 0;) {
        const Char C = Path[I];
        if (C == L':' || C == L'\\' || C == L'/') return String();
        if (C == L'.') return I > 0 ? Path.substr(I) : String();
    }
    return String();
}

}  // namespace

TSysImageList::TSysImageList(TComponent* AOwner) : TCustomImageList(AOwner) {
    // The handles bound later belong to the shell or to the toolbar, not to this object.
    SetShareImages(true);
    SetDrawingStyle(dsTransparent);
    SetBlendColor(clNone);
    SetBkColor(clNone);
    PendBinding();
}

// The toolbar exists only after a binding with isToolbar. DestroyWindow works only on the thread
// that created the window, so the object must be destroyed on the thread that bound it.
TSysImageList::~TSysImageList() {
    if (hToolbar) DestroyWindow(hToolbar);
}

void TSysImageList::SetIconSet(TIconSet Value) {
    if (Value == fIconSet) return;
    fIconSet = Value;
    PendBinding();
}

void TSysImageList::SetIconSize(TIconSize Value) {
    if (Value == fIconSize) return;
    fIconSize = Value;
    PendBinding();
}

void TSysImageList::SetIconPixels(int32_t Value) {
    if (Value == fIconPixels) return;
    fIconPixels = Value;
    PendBinding();
}

// BindImages does nothing while csLoading is set, so the binding is asked for again once the
// properties are loaded.
void TSysImageList::Loaded() {
    TCustomImageList::Loaded();
    PendBinding();
}

void TSysImageList::BindImages() {
    if (ComponentState().Contains(csLoading)) return;
    // Each binding starts without a toolbar, so a change back to isSystem leaves no window behind,
    // and a change of size gets a fresh one.
    if (hToolbar) {
        DestroyWindow(hToolbar);
        hToolbar = nullptr;
    }
    if (fIconSet == isSystem) {
        const String Exe = Application->ExeName();
        SHFILEINFOW Info = {};
        const UINT Size = fIconSize == isSmallIcons ? SHGFI_SMALLICON : SHGFI_LARGEICON;
        // With SHGFI_SYSICONINDEX the call returns the system image list itself. The program's own
        // file serves merely as a path that exists; its icon data in Info is not used.
        const auto Named = reinterpret_cast<HIMAGELIST>(
            SHGetFileInfoW(Exe.c_str(), 0, &Info, sizeof(Info), Size | SHGFI_SYSICONINDEX | SHGFI_ICONLOCATION));
        // A list of the exact pixel size wins over the one IconSize names. With fIconPixels 24 and
        // no list that wide, Named is bound.
        const HIMAGELIST OfPixels = SystemListOfIconPixels();
        SetHandle(OfPixels ? OfPixels : Named);
    } else {
        // The row is chosen by fIconSize, so the rows must keep the order of TIconSize: 0 small, 1
        // large. The order within a row fixes the image indexes, as each bitmap's images are
        // appended to those before.
        static constexpr UINT_PTR Bitmaps[2][3] = {{IDB_STD_SMALL_COLOR, IDB_VIEW_SMALL_COLOR, IDB_HIST_SMALL_COLOR},
                                                   {IDB_STD_LARGE_COLOR, IDB_VIEW_LARGE_COLOR, IDB_HIST_LARGE_COLOR}};
        // Has neither a parent nor WS_VISIBLE, so it never shows; it is there only to build and
        // hold the image list.
        hToolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        for (UINT_PTR Id : Bitmaps[fIconSize]) {
            TBADDBITMAP Add = {HINST_COMMCTRL, Id};
            SendMessageW(hToolbar, TB_ADDBITMAP, 1000, reinterpret_cast<LPARAM>(&Add));
        }
        SetHandle(reinterpret_cast<HIMAGELIST>(SendMessageW(hToolbar, TB_GETIMAGELIST, 0, 0)));
    }
    // The constructor set the colour before this list was bound, so it is set again here.
    SetBkColor(clNone);
}

HIMAGELIST TSysImageList::SystemListOfIconPixels() const {
    if (fIconPixels <= 0) return nullptr;
    // The shell's lists share one numbering, so any of them answers the
    // indexes ImageIndexOf finds.
    for (int Which : {SHIL_SMALL, SHIL_SYSSMALL, SHIL_LARGE, SHIL_EXTRALARGE, SHIL_JUMBO}) {
        IImageList* List = nullptr;
        if (FAILED(SHGetImageList(Which, __uuidof(IImageList), reinterpret_cast<void**>(&List)))) continue;
        // The shell keeps its own reference to each of its lists.
        List->Release();
        // Only the width is compared, and the first match wins. With fIconPixels 48, lists 16 and
        // 32 wide are passed over until one 48 wide is met.
        int Width = 0, Height = 0;
        if (ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(List), &Width, &Height) && Width == fIconPixels)
            return reinterpret_cast<HIMAGELIST>(List);
    }
    return nullptr;
}

int32_t TSysImageList::ImageIndexOf(const String& Path, bool OpenIcon) {
    const UINT Flags =
        (fIconSize == isSmallIcons ? SHGFI_SMALLICON : SHGFI_LARGEICON) | (OpenIcon ? SHGFI_OPENICON : 0);
    if (Path.empty()) return 0;
    // The shell makes its lists at the first look-up anyway; bound now, the
    // list tells its users its size before they draw the index.
    Handle();
    const TFolderMap& Folders = FolderMap();
    // The keys were stored without a trailing delimiter, so the path is stripped the same way:
    // "C:\Windows\" finds "C:\Windows".
    if (auto Found = Folders.find(ExcludeTrailingPathDelimiter(Path)); Found != Folders.end()) {
        PIDLIST_ABSOLUTE Item;
        // The temporary TItemIdList takes over the item and frees it after the look-up. A negative
        // index falls through to the parsing below.
        if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, Found->second, &Item)))
            if (const int32_t Index = IconOfItem(TItemIdList(Item).get(), Flags); Index >= 0) return Index;
    }
    // A name that parses is answered by its item alone, even when the shell
    // has no icon for it.
    if (const auto Index = ParsedIcon(Path, Flags)) return *Index;

    const String Ext = ExtensionOf(Path);
    // Reached only by names that do not parse. Without an extension there is nothing left to ask
    // by.
    if (Ext.empty() || FileExists(Path)) return 0;
    SHFILEINFOW Info = {};
    // SHGFI_USEFILEATTRIBUTES makes the shell answer from the name and attributes without looking
    // for the file, so "C:\gone\a.txt" is asked as "*.txt".
    SHGetFileInfoW((L"*" + Ext).c_str(), FILE_ATTRIBUTE_NORMAL, &Info, sizeof(Info),
                   SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | Flags);
    // Index 0 counts as no answer here and leads to the probe.
    if (Info.iIcon >= 1) return Info.iIcon;

    // The shell knows this extension only from a real file of it.
    std::lock_guard<std::mutex> Lock(ProbeLock);
    wchar_t Folder[MAX_PATH], Unique[MAX_PATH];
    // GetTempFileNameW, given 0, also creates the file it names, so there are two files to delete:
    // Unique, such as "sil1A.tmp", and the probe "sil1A.tmp.txt".
    if (!GetTempPathW(MAX_PATH, Folder) || !GetTempFileNameW(Folder, L"sil", 0, Unique)) return 0;
    const String Probe = Unique + Ext;
    // CREATE_NEW fails when the name is taken; the file is then not ours, and the valid-handle
    // test below keeps it from being deleted.
    HANDLE File = CreateFileW(Probe.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
    const int32_t Index = ParsedIcon(Probe, Flags).value_or(0);
    if (File != INVALID_HANDLE_VALUE) DeleteFileW(Probe.c_str());
    DeleteFileW(Unique);
    return Index;
}

int32_t TSysImageList::IconOfItem(PCIDLIST_ABSOLUTE Item, UINT Flags) {
    SHFILEINFOW Info = {};
    // Preset so that a call that fills in nothing yields -1, which callers can tell from the valid
    // index 0.
    Info.iIcon = -1;
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(Item), 0, &Info, sizeof(Info), SHGFI_PIDL | SHGFI_SYSICONINDEX | Flags);
    return Info.iIcon;
}

std::optional<int32_t> TSysImageList::ParsedIcon(const String& Name, UINT Flags) {
    const TItemIdList Item = ParsedItem(Name);
    if (!Item) return std::nullopt;
    // Turns -1 into 0, so an item without an icon still counts as an answer. Only nullopt sends
    // ImageIndexOf on to the extension.
    return std::max(IconOfItem(Item.get(), Flags), 0);
}
