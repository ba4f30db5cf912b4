// The model of every user setting of the indicators, and the settings file
// it is kept in.
#pragma once

#include <memory>

#include "frame/Graphics.h"

class TfMain;

// The settings window's four minimize switches.
enum TMinimizeSwitch { msMinimizedOnStart, msMinimizedOnClose, msMinimizedToTray, msMinimizedOnEsc };

// The values of the settings file that the windows hold themselves: the
// settings window's position and its four minimize switches, and the desktop
// indicator's position. Saving reads them from here, loading sets them here.
class ISettingsFormValues {
public:
    virtual ~ISettingsFormValues() = default;

    virtual TRect MainWindowBounds() const = 0;
    virtual void SetMainWindowLeft(int32_t Value) = 0;
    virtual void SetMainWindowTop(int32_t Value) = 0;
    virtual bool MinimizeSwitch(TMinimizeSwitch Switch) const = 0;
    virtual void SetMinimizeSwitch(TMinimizeSwitch Switch, bool Checked) = 0;
    virtual TRect DesktopIndicatorBounds() const = 0;
    virtual void SetDesktopIndicatorLeft(int32_t Value) = 0;
    virtual void SetDesktopIndicatorTop(int32_t Value) = 0;
};

// A settings file that cannot be read; the message names the file and what
// is wrong in it.
NORVANE_EXCEPTION(ESettingsFileError, Exception);

// No real settings file comes near this size; a larger one is refused.
constexpr int64_t SettingsFileSizeLimit = 1024 * 1024;

// Every field is named as its key in the file. Colours are 0x00BBGGRR.
class TSettings {
public:
    explicit TSettings(ISettingsFormValues& AForms);

    // Writes the whole file and puts it in place of the old one in one step;
    // when that fails the old file stays and the error is raised. Once a load
    // of this object has failed, the first save first keeps the file it could
    // not read under the name the load's error gave (another free name if
    // that one has been taken since); when the file cannot be kept nothing is
    // written and the error is raised.
    void SaveToFile(const String& Path);
    // Reads the keys the file has; the others keep their values. The numbers
    // the settings pages offer in number boxes are kept within the boxes'
    // limits. Without a file the settings window is centred on the primary
    // monitor; a blank file is an empty one. A file that cannot be read (not
    // a JSON object, a value of the wrong kind, a colour that is not
    // hexadecimal, larger than SettingsFileSizeLimit) changes nothing but
    // the window's place, centred as without a file, and raises
    // ESettingsFileError, which names the file and the free name
    // (DamagedFileName) it will be kept as.
    void LoadFromFile(const String& Path);
    // Refills ExcludeClassMatchList and ExcludeAppMatchList with the
    // upper-cased names of the enabled entries while their switch is on.
    void BuildExcludeMatchLists();

    // Each sets its page's controls of Form from the settings with the
    // page's guard set, so that no change handler saves meanwhile.
    void FillDesktopIndicatorPage(TfMain& Form);
    void FillDesktopBorderPage(TfMain& Form);
    void FillMouseIndicatorPage(TfMain& Form);
    void FillExcludePages(TfMain& Form);
    void FillTrayPage(TfMain& Form);
    void FillCaretPage(TfMain& Form);
    // Reads every page of Form back (the Common page's switches are read
    // by the save itself), the per-language and exclude lists from the
    // trees' rows.
    void ReadFromUI(TfMain& Form);

    int32_t BorderWidth = 2;
    bool IsShowTime = true;
    bool IsShowDate = true;
    bool IsShowDesktopIndicator = true;
    TColor Panel_Time_Font_Color = 0x93DB70;
    TColor Panel_Time_Color = 0x000000;
    TColor Panel_Date_Font_Color = 0x93DB70;
    TColor Panel_Date_Color = 0x000000;
    TColor Color_Led_Off = 0x808080;
    TColor Color_Led_On = 0x00FF00;
    TColor Color_Main_Font = 0xFFFFFF;
    TColor Color_Main_Background = 0xCC6600;
    bool IsColorsByLang = false;
    bool IsTransparent = true;
    int32_t TransparentValue = 200;  // 100..255 once loaded, as are the other transparencies
    int32_t DesktopBorderWidth = 2;
    bool IsShowWorkareaBorder = false;
    bool ShowWorkareaBorder_L = true;
    bool ShowWorkareaBorder_R = true;
    bool ShowWorkareaBorder_T = true;
    bool ShowWorkareaBorder_B = true;
    bool IsShowTaskbarBorder = false;
    bool ShowTaskbarBorder_L = true;
    bool ShowTaskbarBorder_R = true;
    bool ShowTaskbarBorder_T = true;
    bool ShowTaskbarBorder_B = true;
    // Per-language colours: "CC=RRGGBB", the country code and ColorToHex.
    const std::unique_ptr<TStringList> SL_Lang_DesktopBorder_Color = std::make_unique<TStringList>();
    const std::unique_ptr<TStringList> SL_Lang_Color_Font = std::make_unique<TStringList>();
    const std::unique_ptr<TStringList> SL_Lang_Color_Background = std::make_unique<TStringList>();
    bool MouseIndicator_IsShow = true;
    bool MouseIndicator_IsAutoHide = true;
    int32_t MouseIndicator_AutoHideSec = 3;
    bool MouseIndicator_IsShowTime = false;
    bool MouseIndicator_IsWindowInfo = false;
    TColor MouseIndicator_Color_Led_Off = 0x808080;
    TColor MouseIndicator_Color_Led_On = 0x00FF00;
    TColor MouseIndicator_Color_Main_Font = 0x000000;
    TColor MouseIndicator_Color_Main_Background = 0xE1FFFF;
    TColor MouseIndicator_Panel_Time_Font_Color = 0x93DB70;
    TColor MouseIndicator_Panel_Time_Color = 0x000000;
    bool MouseIndicator_IsColorsByLang = false;
    bool MouseIndicator_IsTransparent = true;
    int32_t MouseIndicator_TransparentValue = 220;
    const std::unique_ptr<TStringList> MouseIndicator_SL_Lang_Color_Font = std::make_unique<TStringList>();
    const std::unique_ptr<TStringList> MouseIndicator_SL_Lang_Color_Background = std::make_unique<TStringList>();
    bool IsDontShowByWindowClass = true;
    bool IsDontShowByApplicationFilename = true;
    // Exclude entries: the flag ("1" enabled), one separator character that
    // is never read, then the window class or executable file name.
    const std::unique_ptr<TStringList> SL_Exclude_WindowClass = std::make_unique<TStringList>();
    const std::unique_ptr<TStringList> SL_Exclude_AppFileName = std::make_unique<TStringList>();
    bool SystemTrayIndicator_IsShowCapsLockIndicator = true;
    bool SystemTrayIndicator_IsShowNumLockIndicator = true;
    int32_t SystemTrayIndicator_CapsLockIndicatorMode = 1;  // 0..6
    int32_t SystemTrayIndicator_NumLockIndicatorMode = 4;   // 0..6
    bool CaretIndicator_IsShow = true;
    bool CaretIndicator_IsShowCapsNum = true;
    bool CaretIndicator_IsAutoHide = true;
    int32_t CaretIndicator_AutoHideSec = 3;
    bool CaretIndicator_IsTransparent = true;
    int32_t CaretIndicator_TransparentValue = 220;
    // 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    int32_t CaretIndicator_Positon = 1;

private:
    // Walks the file's sections and keys in their written order; a saving
    // visitor writes each value, a loading one reads the keys present.
    template <class TVisitor>
    void Exchange(TVisitor& Visitor);
    void CentreMainWindow();
    // The exclude switches and the lists from the Exclude List page's rows.
    void ReadExcludePages(TfMain& Form);

    ISettingsFormValues& FForms;
    // The file a load could not read, and the name it is to be kept as; both
    // empty once it is kept (or when every load succeeded).
    String FDamagedFile;
    String FDamagedKeptAs;
};

// The first name "NAME.damaged.EXT", "NAME.damaged-2.EXT", ... beside Path
// that no file has.
String DamagedFileName(const String& Path);

// The one settings object, made and loaded by the settings window.
extern TSettings* AppSettings;
// What the mouse hook compares against; made and freed by the settings window.
extern TStringList* ExcludeClassMatchList;
extern TStringList* ExcludeAppMatchList;

// The colour a per-language list gives Country (its first entry of that
// name); false without an entry or for an entry whose text is no colour, so
// that one bad entry costs only itself.
bool FindLangColor(const TStringList& List, const String& Country, TColor& Color);
// That colour, or Default.
TColor LangColor(const TStringList& List, const String& Country, TColor Default);

// The file's colour text: six upper-case hex digits, red first; a system
// colour as its current RGB value.
String ColorToHex(TColor Color);
// Reads the first six characters as RRGGBB (either case); blank text gives
// the tooltip background system colour. EConvertError for text that is not
// hexadecimal.
TColor HexToColor(const String& Hex);
