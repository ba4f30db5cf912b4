// The data module: the components the forms and tray icons share.
#pragma once

#include "controls/PngImageList.h"
#include "controls/SysImg.h"
#include "skins/Item.h"
#include "svg/IconImageCollection.h"

#include <vector>
#include "frame/Forms.h"

// Opens shell targets (ShellExecuteW) and calls the shell's automation
// object; tests put a recorder in its place.
class IShellLauncher {
public:
    virtual ~IShellLauncher() = default;
    virtual void Execute(HWND Owner, const String& Verb, const String& File, const String& Parameters) = 0;
    // Calls Method of "Shell.Application" (CallShellApplication).
    virtual void CallShellMethod(const String& Method) = 0;
};

// The launcher in use: the real ShellExecuteW and "Shell.Application"
// unless a test set another.
IShellLauncher& ShellLauncher();
void SetShellLauncher(IShellLauncher* Launcher);

// Creates "Shell.Application" and calls its method Method without
// arguments; Exception naming the failed step otherwise.
void CallShellApplication(const String& Method);

class TDM : public TDataModule {
public:
    explicit TDM(TComponent* AOwner);

    // Rebuilds the drive items after the Tag-1000 separator and sets the
    // shell icon of every item with a shell target.
    void PopupMenuPopup(TObject* Sender);
    void DriveItemClick(TObject* Sender);
    void pmm_DesktopClick(TObject* Sender);
    void pmm_CalculatorClick(TObject* Sender);
    void pmm_WindowSwitcherClick(TObject* Sender);
    void pmm_ShutDownWindowClick(TObject* Sender);
    void pmm_WindowsTreeClick(TObject* Sender);
    void pmm_SettingsClick(TObject* Sender);
    void pmm_HomePageClick(TObject* Sender);
    void pmmExitClick(TObject* Sender);

    // A Size x Size image list, owned by Owner, of the icons Names of
    // SVGIconImageCollection, each named as there: for the windows' buttons
    // and actions.
    TVirtualImageList* NewSvgIconList(TComponent* Owner, int32_t Size, std::initializer_list<const wchar_t*> Names);

    // The flags of the installed layouts, named by lower-case country code
    // and in the order of the layout list, so one index serves both sizes;
    // the 16- and 25-pixel flags at the screen's density.
    TPngImageList* IL_Flag16;
    TPngImageList* IL_Flag25;
    // The indicator buttons' icons, 16 pixels at the screen's density: 2
    // Tools, 3 Settings.
    TPngImageList* IL_16;
    // The Caps Lock and Num Lock tray lamps: item 0 for the lock off, item
    // m + 1 for the lock on in mode m (0..6).
    TPngImageList* IL_Tray_A;
    TPngImageList* IL_Tray_NumLock;
    TSysImageList* SysImageList;
    // The buttons' and actions' icons, drawn in dark grey: "playlist",
    // "Navigation\refresh", "Edit\content_copy", "plus", "folder-plus-outline"
    // and "folder-plus".
    TSVGIconImageCollection* SVGIconImageCollection;
    // The Caps Lock letters "alpha-a-box", "alpha-a-box-outline",
    // "alpha-a-circle" and "alpha-a-circle-outline", in grey, orange-red and
    // lime green, four items each.
    TSVGIconImageCollection* SVGIconImageCollection_CAPS;
    // The tools menu.
    TSkPopupMenu* PopupMenu;

    TSkItem* pmm_Desktop;
    TSkItem* pmm_Documents;
    TSkItem* pmm_Downloads;
    TSkItem* pmm_Movies;
    TSkItem* pmm_Music;
    TSkItem* pmm_Pictures;
    TSkItem* pmm_Network;
    TSkItem* pmm_RecycleBin;
    TSkSubmenuItem* pmmControlPanel;
    TSkSubmenuItem* pmmSoftware;
    TSkItem* pmm_Calculator;
    TSkItem* pmm_Notepad;
    TSkItem* pmm_FileRun;
    TSkItem* pmm_WindowSwitcher;
    TSkItem* pmm_ShutDownWindow;
    TSkItem* pmm_WindowsTree;
    TSkItem* pmm_Settings;
    TSkItem* pmm_HomePage;
    TSkItem* pmmExit;

private:
    // A "shell:::" item: opens Target through explorer.exe; its icon comes
    // from the same string.
    struct TShellItem {
        TSkItem* Item;
        String Target;
    };
    void BuildMenu();
    TSkItem* AddItem(TTBCustomItem* Parent, const String& Caption, const TNotifyEvent& Click, bool ShellImage = true);
    void AddSeparator(TTBCustomItem* Parent, intptr_t Tag = 0);
    TSkItem* AddShellItem(TTBCustomItem* Parent, const String& Caption, const String& Target);
    void RebuildDriveItems();
    void SetShellImages();
    // The folder a Tag 1..6 item opens.
    static String FolderOfTag(intptr_t Tag);
    // The program a Software or Computer Management item runs.
    static String ProgramOf(const TTBCustomItem* Item);

    std::vector<TShellItem> FShellItems;
};

extern TDM* DM;
