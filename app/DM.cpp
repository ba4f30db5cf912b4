/*
 * Builds the shared image lists, the SVG icon collections and the tools popup menu, and carries
 * out the menu's clicks. The constructor makes the components and then BuildMenu adds the fixed
 * items; drive items and icon indexes wait for PopupMenuPopup, which runs when the menu opens. An
 * item's Tag and Hint hold what its handler needs, so a few handlers serve many items and the icon
 * lookup uses the same data as the click. Shell launches pass through the launcher that
 * ShellLauncher returns, which SetShellLauncher can replace.
 */
#include "DM.h"

#include "MainWindow.h"
#include "Startup.h"
#include "WinTree.h"

#include <shlobj.h>

#include "frame/ResourceStream.h"

// Starts null and is not set by the constructor, so users must allow for null, as
// CreateExcludePage does by leaving its add buttons without icons.
TDM* DM = nullptr;

namespace {

TPngImageList* NewSquareImageList(TComponent* Owner, int32_t Size) {
    auto* List = new TPngImageList(Owner);
    List->SetWidth(Size);
    List->SetHeight(Size);
    return List;
}

// The program's 16-pixel icons, in their list order, at the screen's density.
TPngImageList* NewIconList(TComponent* Owner) {
    // The size is used twice, for the list and in the resource name: when RenderedPictureSize
    // gives 24, the second picture is ICON24_GLOBE. The program therefore needs all four pictures
    // for each size that function can return.
    const int32_t Size = RenderedPictureSize(16);
    TPngImageList* List = NewSquareImageList(Owner, Size);
    // The position here is the image index other code uses, so TOOLS must stay at 2 and GEAR at 3;
    // add new icons at the end.
    for (const wchar_t* Name : {L"KEYBOARD", L"GLOBE", L"TOOLS", L"GEAR"}) {
        TPngImage Png;
        Png.LoadFromResourceName(GetModuleHandleW(nullptr), L"ICON" + IntToStr(Size) + L"_" + Name);
        List->AddPng(&Png, clNone);
    }
    return List;
}

// A tray lamp list at the screen's density: the eight pictures
// TRAY<size>_<Glyph>_0..7, named by Names.
TPngImageList* NewTrayLampList(TComponent* Owner, const wchar_t* Glyph, const wchar_t* const (&Names)[8]) {
    const int32_t Size = RenderedPictureSize(16);
    TPngImageList* List = NewSquareImageList(Owner, Size);
    for (int32_t Item = 0; Item < 8; ++Item) {
        TPngImage Png;
        Png.LoadFromResourceName(GetModuleHandleW(nullptr),
                                 L"TRAY" + IntToStr(Size) + L"_" + String(Glyph) + L"_" + IntToStr(Item));
        // AddPng returns the new picture's index, which is used at once to reach the entry and
        // name it. Item and Names run in step, so CAPS picture 3 at size 16 is TRAY16_CAPS_3 and
        // gets Names[3].
        List->PngImages()->Items(List->AddPng(&Png, clNone))->SetName(Names[Item]);
    }
    return List;
}

// The shell's icons at the size of a menu's icons at the screen's density.
TSysImageList* NewShellIconList(TComponent* Owner) {
    auto* List = new TSysImageList(Owner);
    // Asks for the small-icon width at the screen's own density, for example 16 at 96 dpi and 24
    // at 144 dpi.
    List->SetIconPixels(GetSystemMetricsForDpi(SM_CXSMICON, ScreenPPI));
    return List;
}

// The order must match the numbered tray pictures, since names and pictures are paired by index
// alone. The two digits at the start of each name repeat that index.
const wchar_t* const CapsLampNames[8] = {
    L"00_Caps_A_White",
    L"01_Caps_A_Light_Green_#47FF47",
    L"02_Caps_A_Dark_Green_#009900",
    L"03_Caps_A_Peru_Cyan_#00FFFF",
    L"04_Caps_A_Pure_Blue_#0040FF",
    L"05_Caps_A_Pure_Red_#FF0000",
    L"06_Caps_A_Pure_Magenta_Red_#FF0080",
    L"07_Caps_A_Pure_Yellow_Orange_#FFFF00",
};
const wchar_t* const NumLampNames[8] = {
    L"00_Num_A_White",
    L"01_Num_A_Light_Green_#47FF47",
    L"02_Num_A_Dark_Green_#009900",
    L"03_Num_A_Peru_Cyan_#00FFFF",
    L"04_Num_A_Pure_Blue_#0040FF",
    L"05_Num_A_Pure_Red_#FF0000",
    L"06_Num_A_Pure_Magenta_Red_#FF0080",
    L"07_Num_A_Pure_Yellow_Orange_#FFFF00",
};

// An RCDATA resource of the program holding UTF-8 text.
String ResourceText(const wchar_t* Name) {
    TResourceStream Resource(GetModuleHandleW(nullptr), Name, RT_RCDATA);
    // The length comes from the resource size, because RCDATA need not end in a null character.
    return UTF8Decode(UTF8String(static_cast<const char*>(Resource.Memory()), Resource.Size()));
}

struct TSvgIcon {
    const wchar_t* IconName;
    const wchar_t* Resource;
    // Stays clDefault for the button icons, whose colour is given to the collection instead; the
    // Caps Lock icons do the reverse and set it for each item.
    TColor FixedColor = clDefault;
};

// An icon collection in FixedColor, each document parsed as it is added.
TSVGIconImageCollection* NewSvgIconCollection(TComponent* Owner, TColor FixedColor,
                                              const std::vector<TSvgIcon>& Icons) {
    auto* Collection = new TSVGIconImageCollection(Owner);
    Collection->SetFixedColor(FixedColor);
    for (const TSvgIcon& Icon : Icons) {
        TSVGIconItem* Item = Collection->SVGIconItems()->Add();
        Item->SetIconName(Icon.IconName);
        Item->SetSVGText(ResourceText(Icon.Resource));
        Item->SetFixedColor(Icon.FixedColor);
    }
    return Collection;
}

// The icons of the buttons and actions.
TSVGIconImageCollection* NewButtonIconCollection(TComponent* Owner) {
    return NewSvgIconCollection(Owner, 0x383838,
                                {{L"playlist", L"SVGICON_PLAYLIST"},
                                 {L"Navigation\\refresh", L"SVGICON_REFRESH"},
                                 {L"Edit\\content_copy", L"SVGICON_CONTENT_COPY"},
                                 {L"plus", L"SVGICON_PLUS"},
                                 {L"folder-plus-outline", L"SVGICON_FOLDER_PLUS_OUTLINE"},
                                 {L"folder-plus", L"SVGICON_FOLDER_PLUS"}});
}

// The four Caps Lock letters in grey, orange-red and lime green.
TSVGIconImageCollection* NewCapsIconCollection(TComponent* Owner) {
    // TColor holds blue, green, red from high byte to low, so 0x0045FF is red FF, green 45, blue
    // 00. Lime green reads the same either way round.
    constexpr TColor Orangered = 0x0045FF, Limegreen = 0x32CD32;
    const TSvgIcon Letters[] = {{L"alpha-a-box", L"SVGICON_ALPHA_A_BOX"},
                                {L"alpha-a-box-outline", L"SVGICON_ALPHA_A_BOX_OUTLINE"},
                                {L"alpha-a-circle", L"SVGICON_ALPHA_A_CIRCLE"},
                                {L"alpha-a-circle-outline", L"SVGICON_ALPHA_A_CIRCLE_OUTLINE"}};
    std::vector<TSvgIcon> Icons;
    // Colour is the outer loop, so an item's index is colour * 4 + letter: the orange-red
    // "alpha-a-circle" is 1 * 4 + 2 = 6. The names repeat for each colour, so a name alone does
    // not tell the three versions apart.
    for (TColor Color : {clGray, Orangered, Limegreen})
        for (const TSvgIcon& Letter : Letters) Icons.push_back({Letter.IconName, Letter.Resource, Color});
    return NewSvgIconCollection(Owner, clDefault, Icons);
}

}  // namespace

TVirtualImageList* TDM::NewSvgIconList(TComponent* Owner, int32_t Size, std::initializer_list<const wchar_t*> Names) {
    auto* List = new TVirtualImageList(Owner);
    List->SetWidth(Size);
    List->SetHeight(Size);
    // Takes its pictures from the button collection, so it can only be called once the constructor
    // has made that collection.
    List->SetImageCollection(SVGIconImageCollection);
    for (const wchar_t* Name : Names) List->Add({}, Name);
    return List;
}

// Members are initialised in the order the class declares them, whatever the order here. BuildMenu
// runs in the body because it needs SysImageList, PopupMenu and the FShellItems vector, which is
// declared last. The two flag lists get only their size here and start empty.
TDM::TDM(TComponent* AOwner)
    : TDataModule(AOwner),
      IL_Flag16(NewSquareImageList(this, RenderedPictureSize(16))),
      IL_Flag25(NewSquareImageList(this, RenderedPictureSize(25))),
      IL_16(NewIconList(this)),
      IL_Tray_A(NewTrayLampList(this, L"CAPS", CapsLampNames)),
      IL_Tray_NumLock(NewTrayLampList(this, L"NUM", NumLampNames)),
      SysImageList(NewShellIconList(this)),
      SVGIconImageCollection(NewButtonIconCollection(this)),
      SVGIconImageCollection_CAPS(NewCapsIconCollection(this)),
      PopupMenu(new TSkPopupMenu(this)) {
    BuildMenu();
}

// ---- Shell launches -----------------------------------------------------------------

namespace {

class TSystemShellLauncher : public IShellLauncher {
public:
    void Execute(HWND Owner, const String& Verb, const String& File, const String& Parameters) override {
        // An empty Verb becomes a null pointer, which makes ShellExecuteW use the file type's
        // default verb.
        ShellExecuteW(Owner, Verb.empty() ? nullptr : Verb.c_str(), File.c_str(), Parameters.c_str(), nullptr,
                      SW_SHOWNORMAL);
    }
    void CallShellMethod(const String& Method) override { CallShellApplication(Method); }
};

TSystemShellLauncher RealLauncher;
IShellLauncher* CurrentLauncher = &RealLauncher;

const wchar_t* const HomePageAddress = L"http://www.norvane.app/norvane/";
const wchar_t* const WindowSwitcherIcon = L"shell:::{3080F90E-D7AD-11D9-BD98-0000947B0257}";
// Marks the one separator after which the drives are inserted. This tag and DriveItemTag lie well
// away from the small tags of the folder and program items, so RebuildDriveItems cannot mistake
// one of those for its own.
constexpr intptr_t DriveSeparatorTag = 1000;
constexpr intptr_t DriveItemTag = 1001;

// Target may be a file-system path or a "shell:::" name, since explorer.exe takes both as its
// argument.
void OpenInExplorer(const String& Target) { ShellLauncher().Execute(nullptr, L"", L"explorer.exe", Target); }

void OleCheck(HRESULT Result, const String& Step) {
    // The code is shown as eight hex digits. A method name the object does not know gives
    // "Shell.Application: <name> failed (80020006)", as the method itself is passed as the step.
    if (FAILED(Result)) throw Exception(L"Shell.Application: " + Step + L" failed (" + IntToHex(static_cast<uint32_t>(Result), 8) + L")");
}

String CsidlFolder(int Csidl) {
    wchar_t Path[MAX_PATH];
    // A folder that cannot be resolved gives an empty string rather than an exception.
    return SUCCEEDED(SHGetFolderPathW(nullptr, Csidl, nullptr, SHGFP_TYPE_CURRENT, Path)) ? String(Path) : String();
}

String DownloadsFolder() {
    PWSTR Path = nullptr;
    String Result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &Path)))
        Result = Path;
    else
        Result = CsidlFolder(CSIDL_PERSONAL);
    // The shell allocates the path, so it must be freed here after the copy into Result. Freeing
    // null is harmless if the call left none.
    CoTaskMemFree(Path);
    return Result;
}

String VolumeLabel(const String& Root) {
    wchar_t Label[MAX_PATH + 1];
    // The call fails for a drive that has no readable volume, such as an empty card reader, and
    // the label is then empty.
    if (!GetVolumeInformationW(Root.c_str(), Label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
        return String();
    CharUpperW(Label);
    return Label;
}

std::vector<String> LogicalDrives() {
    wchar_t Buffer[512];
    std::vector<String> Roots;
    const DWORD Length = GetLogicalDriveStringsW(512, Buffer);
    // The buffer holds the roots one after another, each ending in a null. With "C:\" and "D:\"
    // Length is 8: Pos goes 0, 4, 8 and stops, each step being 3 characters plus the null. A
    // failed call returns 0, and a buffer too small returns the size needed, above 512; both give
    // an empty list.
    for (DWORD Pos = 0; Length <= 512 && Pos < Length; Pos += static_cast<DWORD>(Roots.back().size()) + 1)
        Roots.emplace_back(Buffer + Pos);
    return Roots;
}

void SetMenuFont(TSkCustomItem* Item) {
    Item->FontSettings()->SetName(L"Lucida Console");
    Item->FontSettings()->SetSize(90);
}

}  // namespace

IShellLauncher& ShellLauncher() { return *CurrentLauncher; }
// Null brings back the real launcher, so CurrentLauncher is never null. Only the pointer is kept:
// the caller still owns the object and must restore the real one before destroying it.
void SetShellLauncher(IShellLauncher* Launcher) { CurrentLauncher = Launcher ? Launcher : &RealLauncher; }

// Late-bound call: the ProgID gives the class, the object gives the method's DISPID, and Invoke
// runs it. COM must already be initialised on the calling thread, or a step fails and throws.
void CallShellApplication(const String& Method) {
    CLSID Clsid;
    OleCheck(CLSIDFromProgID(L"Shell.Application", &Clsid), L"CLSIDFromProgID");
    IDispatch* Shell = nullptr;
    OleCheck(CoCreateInstance(Clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&Shell)),
             L"CoCreateInstance");
    // Set up only after creation succeeded, so Shell is not null here. It releases the object on
    // the normal path and when one of the checks below throws.
    TFinally Release([Shell] { Shell->Release(); });
    LPOLESTR Name = const_cast<LPOLESTR>(Method.c_str());
    DISPID Id;
    OleCheck(Shell->GetIDsOfNames(IID_NULL, &Name, 1, LOCALE_USER_DEFAULT, &Id), Method);
    DISPPARAMS NoArguments = {};
    OleCheck(Shell->Invoke(Id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &NoArguments, nullptr, nullptr,
                           nullptr),
             Method);
}

// ---- The tools menu -----------------------------------------------------------------

TSkItem* TDM::AddItem(TTBCustomItem* Parent, const String& Caption, const TNotifyEvent& Click, bool ShellImage) {
    auto* Item = new TSkItem(PopupMenu);
    Item->SetCaption(Caption);
    Item->OnClick = Click;
    // Only attaches the list. The image index is set later, by SetShellImages.
    if (ShellImage) Item->SetImages(SysImageList);
    Parent->Add(Item);
    return Item;
}

void TDM::AddSeparator(TTBCustomItem* Parent, intptr_t Tag) {
    auto* Separator = new TSkSeparatorItem(PopupMenu);
    Separator->SetTag(Tag);
    Parent->Add(Separator);
}

TSkItem* TDM::AddShellItem(TTBCustomItem* Parent, const String& Caption, const String& Target) {
    // Target is captured by value because the parameter is a reference that may be gone long
    // before the click.
    TSkItem* Item = AddItem(Parent, Caption, [Target](TObject*) { OpenInExplorer(Target); });
    // The raw pointer is used each time the menu opens, so an item added here must not be deleted
    // while it is listed. Drive items, which are deleted and remade, are for this reason not made
    // through this method.
    FShellItems.push_back({Item, Target});
    return Item;
}

void TDM::BuildMenu() {
    TTBCustomItem* Root = PopupMenu->Items();
    const TNotifyEvent FolderClick = [this](TObject* Sender) { pmm_DesktopClick(Sender); };
    const TNotifyEvent ProgramClick = [this](TObject* Sender) { pmm_CalculatorClick(Sender); };
    // Folders, FolderCaptions and the cases of FolderOfTag share one order. Tag - 1 indexes both
    // arrays: tag 3 fills pmm_Downloads, captions it "Downloads" and opens DownloadsFolder().
    TSkItem** Folders[] = {&pmm_Desktop, &pmm_Documents, &pmm_Downloads, &pmm_Movies, &pmm_Music, &pmm_Pictures};
    const wchar_t* const FolderCaptions[] = {L"Desktop", L"Documents", L"Downloads", L"Movies", L"Music", L"Pictures"};
    for (intptr_t Tag = 1; Tag <= 6; ++Tag) {
        TSkItem* Item = AddItem(Root, FolderCaptions[Tag - 1], FolderClick);
        Item->SetTag(Tag);
        SetMenuFont(Item);
        *Folders[Tag - 1] = Item;
    }
    // The drives go between this separator and the next.
    AddSeparator(Root, DriveSeparatorTag);
    AddSeparator(Root);
    pmm_Network = AddShellItem(Root, L"Network", L"shell:::{208D2C60-3AEA-1069-A2D7-08002B30309D}");
    AddSeparator(Root);
    pmm_RecycleBin = AddShellItem(Root, L"Recycle Bin", L"shell:::{645FF040-5081-101B-9F08-00AA002F954E}");
    AddSeparator(Root);

    pmmControlPanel = new TSkSubmenuItem(PopupMenu);
    pmmControlPanel->SetCaption(L"Control Panel");
    Root->Add(pmmControlPanel);
    // A row takes one of three forms: a null caption is a separator, a caption with a null target
    // is a program item, and a row with both is a shell item.
    const std::pair<const wchar_t*, const wchar_t*> PanelPages[] = {
        {L"Control Panel", L"shell:::{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}"},
        {L"God Mode", L"shell:::{ED7BA470-8E54-465E-825C-99712043E01C}"},
        {L"Administrative Tools", L"shell:::{D20EA4E1-3957-11d2-A40B-0C5020524153}"},
        {nullptr, nullptr},
        {L"Action Center", L"shell:::{BB64F8A7-BEE7-4E1A-AB8D-7D8273F7FDB6}"},
        {L"Auto Play", L"shell:::{9C60DE1E-E5FC-40f4-A487-460851A8D915}"},
        {L"Bluetooth Devices", L"shell:::{28803F59-3A75-4058-995F-4EE5503B023C}"},
        {L"Color Management", L"shell:::{B2C761C6-29BC-4f19-9251-E6195265BAF1}"},
        {L"Computer Management", nullptr},
        {L"Default Programs", L"shell:::{17cd9488-1228-4b2f-88ce-4298e93e0966}"},
        {L"Device Manager", L"shell:::{74246bfc-4c96-11d0-abef-0020af6b0b7a}"},
        {L"Devices And Printers", L"shell:::{A8A91A66-3A7D-4424-8D24-04E180695C7A}"},
        {L"Ease Of Access Center", L"shell:::{D555645E-D4F8-4c29-A827-D93C859C4F2A}"},
        {L"Network And Sharing Center", L"shell:::{8E908FC9-BECC-40f6-915B-F4CA0E70D03D}"},
        {L"Network Connections", L"shell:::{7007ACC7-3202-11D1-AAD2-00805FC1270E}"},
        {L"Personalization", L"shell:::{ED834ED6-4B5A-4bfe-8F11-A626DCB6A921}"},
        {L"Power Options", L"shell:::{025A5937-A6BE-4686-A844-36FE4BEC8B6D}"},
        {L"Printers", L"shell:::{2227A280-3AEA-1069-A2DE-08002B30309D}"},
        {L"Programs And Features", L"shell:::{7b81be6a-ce2b-4676-a29e-eb907a5126c5}"},
        {L"Region And Language", L"shell:::{62D8ED13-C9D0-4CE8-A914-47DD628FB1B0}"},
        {L"Remote App And Desktop Connections", L"shell:::{241D7C96-F8BF-4F85-B01F-E2B043341A4B}"},
        {L"System", L"shell:::{BB06C0E4-D293-4f75-8A90-CB05B6477EEE}"},
        {L"Taskbar", L"shell:::{0DF44EAA-FF21-4412-828E-260A8728E7F1}"},
    };
    for (const auto& [Caption, Target] : PanelPages) {
        if (!Caption) {
            AddSeparator(pmmControlPanel);
        } else if (!Target) {
            TSkItem* Item = AddItem(pmmControlPanel, Caption, ProgramClick);
            Item->SetTag(3);
            // Hint holds the file name that ProgramOf completes. It also marks this item for the
            // Control Panel loop in SetShellImages, which passes over items without a hint.
            Item->SetHint(L"compmgmt.msc");
        } else {
            AddShellItem(pmmControlPanel, Caption, Target);
        }
    }

    pmmSoftware = new TSkSubmenuItem(PopupMenu);
    pmmSoftware->SetCaption(L"Software");
    Root->Add(pmmSoftware);
    pmm_Calculator = AddItem(pmmSoftware, L"Calculator", ProgramClick);
    pmm_Calculator->SetTag(1);
    pmm_Calculator->SetHint(L"calc.exe");
    pmm_Notepad = AddItem(pmmSoftware, L"Notepad", ProgramClick);
    // Tag 2 makes ProgramOf look in WindowsDir; the other program items, with tags 1 and 3, are
    // taken from SystemDir.
    pmm_Notepad->SetTag(2);
    pmm_Notepad->SetHint(L"notepad.exe");
    AddSeparator(Root);
    AddSeparator(Root);
    pmm_FileRun = AddShellItem(Root, L"File Run ...", L"shell:::{2559a1f3-21d7-11d4-bdaf-00c04f60b9f0}");
    pmm_WindowSwitcher = AddItem(Root, L"Window Switcher ...", [this](TObject* S) { pmm_WindowSwitcherClick(S); });
    AddSeparator(Root);
    pmm_ShutDownWindow = AddItem(Root, L"Shutdown Window ...", [this](TObject* S) { pmm_ShutDownWindowClick(S); });
    AddSeparator(Root);
    pmm_WindowsTree = AddItem(
        Root, L"Windows Tree", [this](TObject* S) { pmm_WindowsTreeClick(S); }, false);
    AddSeparator(Root);
    pmm_Settings = AddItem(Root, L"Settings - Norvane", [this](TObject* S) { pmm_SettingsClick(S); }, false);
    pmm_Settings->FontSettings()->SetStyle(TFontStyles{fsBold});
    AddSeparator(Root);
    pmm_HomePage = AddItem(Root, L"Home Page", [this](TObject* S) { pmm_HomePageClick(S); }, false);
    // Names a system colour by its index instead of a fixed value, so the link colour follows the
    // user's Windows colours.
    pmm_HomePage->FontSettings()->SetColor(clSystemColor | COLOR_HOTLIGHT);
    AddSeparator(Root);
    pmmExit = AddItem(Root, L"Exit", [this](TObject* S) { pmmExitClick(S); }, false);
    AddSeparator(Root);
    // Set last, once the items that the handler reads have all been created.
    PopupMenu->OnPopup = [this](TObject* Sender) { PopupMenuPopup(Sender); };
}

String TDM::FolderOfTag(intptr_t Tag) {
    switch (Tag) {
    case 1: return L"shell:::{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}";
    case 2: return CsidlFolder(CSIDL_PERSONAL);
    case 3: return DownloadsFolder();
    case 4: return CsidlFolder(CSIDL_MYVIDEO);
    case 5: return CsidlFolder(CSIDL_MYMUSIC);
    case 6: return CsidlFolder(CSIDL_MYPICTURES);
    }
    // An unknown tag gives an empty path.
    return String();
}

String TDM::ProgramOf(const TTBCustomItem* Item) {
    // The parts are joined without a separator, so both directory strings must end in a backslash:
    // "calc.exe" with tag 1 becomes SystemDir followed directly by the name.
    return (Item->Tag() == 2 ? WindowsDir : SystemDir) + Item->Hint();
}

// Works afresh at each opening, so drives that have come or gone and folders that have moved show
// correctly without restarting.
void TDM::PopupMenuPopup(TObject*) {
    RebuildDriveItems();
    SetShellImages();
}

void TDM::RebuildDriveItems() {
    TTBCustomItem* Root = PopupMenu->Items();
    // Goes from the last item down because deleting an item shifts those after it; the indexes
    // still to be visited stay valid. This relies on an item leaving its parent when it is
    // deleted.
    for (int32_t Index = Root->Count() - 1; Index >= 0; --Index)
        if (Root->Items(Index)->Tag() == DriveItemTag) delete Root->Items(Index);
    // Used only if no separator carries the drive tag. In the menu as built, the six folders take
    // 0 to 5 and the separator 6, so the drives start at 7.
    int32_t Position = 1;
    for (int32_t Index = 0; Index < Root->Count(); ++Index)
        if (Root->Items(Index)->Tag() == DriveSeparatorTag) {
            Position = Index + 1;
            break;
        }
    for (const String& Drive : LogicalDrives()) {
        auto* Item = new TSkItem(PopupMenu);
        Item->SetCaption(Drive + L"   [ " + VolumeLabel(Drive) + L" ]");
        // The bare root goes in Hint because the caption also carries the label; DriveItemClick
        // opens the hint.
        Item->SetHint(Drive);
        SetMenuFont(Item);
        Item->SetImages(SysImageList);
        Item->SetImageIndex(SysImageList->ImageIndexOf(Drive, false));
        Item->SetTag(DriveItemTag);
        Item->OnClick = [this](TObject* Sender) { DriveItemClick(Sender); };
        // Moving Position on after each insert keeps the drives in the order Windows lists them.
        Root->Insert(Position++, Item);
    }
}

void TDM::SetShellImages() {
    for (TSkItem* Folder : {pmm_Documents, pmm_Downloads, pmm_Movies, pmm_Music, pmm_Pictures, pmm_Desktop})
        Folder->SetImageIndex(SysImageList->ImageIndexOf(FolderOfTag(Folder->Tag()), false));
    // Covers the shell items at the top level and those in the Control Panel submenu alike.
    for (const TShellItem& Shell : FShellItems) Shell.Item->SetImageIndex(SysImageList->ImageIndexOf(Shell.Target, false));
    pmm_WindowSwitcher->SetImageIndex(SysImageList->ImageIndexOf(WindowSwitcherIcon, false));
    // Picks out the program items of this submenu. Its shell items were done in the loop above,
    // and its separators have no hint.
    for (int32_t Index = 0; Index < pmmControlPanel->Count(); ++Index)
        if (!pmmControlPanel->Items(Index)->Hint().empty())
            pmmControlPanel->Items(Index)->SetImageIndex(SysImageList->ImageIndexOf(ProgramOf(pmmControlPanel->Items(Index)), false));
    for (TSkItem* Program : {pmm_Calculator, pmm_Notepad})
        Program->SetImageIndex(SysImageList->ImageIndexOf(ProgramOf(Program), false));
}

// The cast is unchecked, as in the next two handlers, so they may be attached only to menu items
// whose Tag or Hint is filled in the way they expect.
void TDM::DriveItemClick(TObject* Sender) { OpenInExplorer(static_cast<TTBCustomItem*>(Sender)->Hint()); }

void TDM::pmm_DesktopClick(TObject* Sender) { OpenInExplorer(FolderOfTag(static_cast<TComponent*>(Sender)->Tag())); }

// Serves Calculator, Notepad and Computer Management; the sender's Tag and Hint decide which
// program starts.
void TDM::pmm_CalculatorClick(TObject* Sender) {
    ShellLauncher().Execute(nullptr, L"", ProgramOf(static_cast<TTBCustomItem*>(Sender)), L"");
}

void TDM::pmm_WindowSwitcherClick(TObject*) { ShellLauncher().CallShellMethod(L"WindowSwitcher"); }

void TDM::pmm_ShutDownWindowClick(TObject*) { ShellLauncher().CallShellMethod(L"ShutdownWindows"); }

void TDM::pmm_WindowsTreeClick(TObject*) { ShowWinTree(nullptr); }

void TDM::pmm_SettingsClick(TObject*) { fMain->ToggleMainWindow(); }

void TDM::pmm_HomePageClick(TObject*) {
    // The owner is the desktop's Program Manager window. If it is not found the handle is null,
    // which ShellExecuteW accepts as no owner.
    ShellLauncher().Execute(FindWindowW(L"ProgMan", nullptr), L"open", HomePageAddress, L"");
}

void TDM::pmmExitClick(TObject*) {
    // Must come before Close, so that code running during the close already sees the tag as 1.
    fMain->SetTag(1);
    fMain->Close();
}
