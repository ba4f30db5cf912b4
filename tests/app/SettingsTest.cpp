// The settings model and its file: the bytes written, what loading reads and
// corrects, the colour texts and the exclude match lists.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>

#include "app/MainWindow.h"
#include "app/Settings.h"
#include "json/Facade.h"
#include "json/Lexer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinePath.h"
#include "tests/app/FileContent.h"

namespace {

// The window values the file keeps, held here instead of in windows.
class TFormValues : public ISettingsFormValues {
public:
    // The setters below shift the whole rectangle with OffsetRect, so the size survives a move:
    // SetMainWindowLeft(-1200) from a left of 120 shifts both vertical edges by -1320 and the
    // width stays 640. The centring test relies on this size.
    TRect MainWindowBounds() const override { return Main; }
    void SetMainWindowLeft(int32_t Value) override { OffsetRect(&Main, Value - Main.left, 0); }
    void SetMainWindowTop(int32_t Value) override { OffsetRect(&Main, 0, Value - Main.top); }
    bool MinimizeSwitch(TMinimizeSwitch Switch) const override { return Switches[Switch]; }
    void SetMinimizeSwitch(TMinimizeSwitch Switch, bool Checked) override { Switches[Switch] = Checked; }
    TRect DesktopIndicatorBounds() const override { return Indicator; }
    void SetDesktopIndicatorLeft(int32_t Value) override { OffsetRect(&Indicator, Value - Indicator.left, 0); }
    void SetDesktopIndicatorTop(int32_t Value) override { OffsetRect(&Indicator, 0, Value - Indicator.top); }

    // These starting places and switches are part of what the tests expect. SaveToFile writes them
    // out, so settings-default.json matches only while they stay as they are.
    TRect Main = Bounds(120, 80, 640, 480);
    // A TMinimizeSwitch is used directly as the index, so its values must stay between 0 and 3.
    bool Switches[4] = {false, true, true, true};
    // LoadingCorrectsTheDesktopIndicatorSection repeats these numbers: top 5 and left 700 for a
    // place left alone, and 200 x 30 for the limits at the screen's edges.
    TRect Indicator = Bounds(700, 5, 200, 30);
};

// A file of tests/app/data.
std::string DataFile(const char* Name) {
    const std::string Bytes = ReadBytes(WinePath(std::string(APP_TEST_DATA) + "/" + Name));
    // Not fatal: after a missing file the caller goes on with an empty string, and its own
    // comparison then fails too.
    EXPECT_FALSE(Bytes.empty()) << "missing " << Name;
    return Bytes;
}

// The bytes SaveToFile writes.
std::string Saved(TSettings& Settings) {
    TTempFolder Folder;
    Settings.SaveToFile(Folder.Path(L"settings.json"));
    // The bytes are read into the return value before Folder is destroyed, so nothing depends on
    // the file afterwards.
    return ReadBytes(Folder.Path(L"settings.json"));
}

// An exception from LoadFromFile passes through to the caller, which lets a test wrap this call in
// EXPECT_NO_THROW.
void Load(TSettings& Settings, const std::string& Bytes) {
    TTempFolder Folder;
    WriteBytes(Folder.Path(L"settings.json"), Bytes);
    Settings.LoadFromFile(Folder.Path(L"settings.json"));
}

// The UTF-8 byte order mark. It is a std::string and not a literal so that Bom + "..." joins the
// two.
const std::string Bom = "\xEF\xBB\xBF";

// The message of the E that Action raises; none when it raises none.
template <class E>
std::optional<String> ErrorOf(const std::function<void()>& Action) {
    // Only E and classes derived from it are caught. Any other exception leaves the function and
    // fails the test, so a wrong error type is not mistaken for a missing one. The message is
    // copied out because the error object ends with the handler.
    try {
        Action();
    } catch (const E& Error) {
        return Error.Message;
    }
    return std::nullopt;
}

// Expected places are computed from the primary monitor's size, so the tests hold at different
// resolutions.
int32_t MonitorWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int32_t MonitorHeight() { return GetSystemMetrics(SM_CYSCREEN); }

}  // namespace

TEST(Settings, TheDefaultsAreWrittenByteForByte) {
    TFormValues Forms;
    TSettings Settings(Forms);
    EXPECT_EQ(Saved(Settings), DataFile("settings-default.json"));
}

TEST(Settings, ALoadedFullFileIsSavedByteForByteThroughTheSettingsWindow) {
    const std::string Full = DataFile("settings-full.json");
    // The real window stands in for TFormValues here, so its own setters and getters take part in
    // the round trip from file to window and back to file.
    TfMain Window(nullptr);
    TSettings Settings(Window);
    Load(Settings, Full);
    // A left edge beyond the primary monitor is kept as it is. Only the desktop indicator's place
    // is corrected by its position on the screen, as LoadingCorrectsTheDesktopIndicatorSection
    // shows.
    EXPECT_EQ(Window.Left(), -1200);
    EXPECT_EQ(Window.Top(), 222);
    EXPECT_EQ(Saved(Settings), Full);
}

namespace {

// These helpers give a loaded value the same JSON text that the table below holds for the file, so
// that the two can be compared as strings.
String JsonBoolean(bool Value) { return Value ? L"true" : L"false"; }
String JsonInteger(int32_t Value) { return IntToStr(Value); }
String JsonColor(TColor Value) { return L"\"" + ColorToHex(Value) + L"\""; }
// Entries are not escaped, so the lists used here must hold no quotes or backslashes. Two entries
// A and B give ["A","B"], an empty list gives [].
String JsonList(const TStringList& List) {
    String Json;
    for (int32_t I = 0; I < List.Count(); ++I) Json += (I ? L",\"" : L"\"") + List[I] + L"\"";
    return L"[" + Json + L"]";
}

// A key of the file and where loading must put it, read back as JSON text.
struct TBinding {
    const wchar_t* Section;
    const wchar_t* Key;
    String Value;  // the value in the file; empty for a Boolean, which is on in one file only
    // A plain function pointer, so the lambdas in the table must not capture anything. Both
    // arguments are passed each time because some keys live in the settings and others in the
    // windows.
    String (*Read)(const TSettings& Settings, const TFormValues& Forms);
};

// The key of a field is spelled from the field's own name.
#define FIELD(Section, Field, Value, Json)                                                                    \
    {                                                                                                         \
        L"" #Section, L"" #Field, Value, [](const TSettings& S, const TFormValues&) { return Json(S.Field); } \
    }
// The empty text marks the binding as a Boolean for ValueIn and for the loop of
// EveryKeyIsLoadedIntoItsOwnField.
#define BOOLEAN(Section, Field) FIELD(Section, Field, L"", JsonBoolean)
// The number has to lie within the limits that loading enforces, or it reads back changed:
// BorderWidth 3 is kept, while 4 would come back as 2.
#define INTEGER(Section, Field, Value) FIELD(Section, Field, L"" #Value, JsonInteger)
#define COLOR(Section, Field, Hex) FIELD(Section, Field, L"\"" Hex "\"", JsonColor)
// The list's only entry is the field's own name, which makes each list's value distinct without
// numbering them. The field is a pointer to the list, hence the lambda that dereferences it.
#define LIST(Section, Field) \
    FIELD(Section, Field, L"[\"" #Field "\"]", [](const auto& List) { return JsonList(*List); })
// Key and place are separate arguments because the window values are not fields of TSettings: the
// key Left, for example, is read back from Main.left or Indicator.left.
#define WINDOW(Section, Key, Value, Json, Place)                                                            \
    {                                                                                                       \
        L"" #Section, L"" #Key, Value, [](const TSettings&, const TFormValues& F) { return Json(F.Place); } \
    }

// Every key once, each integer, colour and list with a value of its own.
const TBinding Bindings[] = {
    WINDOW(MainWindow, Left, L"-1200", JsonInteger, Main.left),
    WINDOW(MainWindow, Top, L"222", JsonInteger, Main.top),
    WINDOW(MainWindow, MinimizedOnStart, L"", JsonBoolean, Switches[msMinimizedOnStart]),
    WINDOW(MainWindow, MinimizedOnClose, L"", JsonBoolean, Switches[msMinimizedOnClose]),
    WINDOW(MainWindow, MinimizedToTray, L"", JsonBoolean, Switches[msMinimizedToTray]),
    WINDOW(MainWindow, MinimizedOnEsc, L"", JsonBoolean, Switches[msMinimizedOnEsc]),
    WINDOW(DesktopIndicator, Top, L"7", JsonInteger, Indicator.top),
    WINDOW(DesktopIndicator, Left, L"11", JsonInteger, Indicator.left),
    INTEGER(DesktopIndicator, BorderWidth, 3),
    COLOR(DesktopIndicator, Panel_Time_Font_Color, "0A0B01"),
    COLOR(DesktopIndicator, Panel_Time_Color, "0A0B02"),
    COLOR(DesktopIndicator, Panel_Date_Font_Color, "0A0B03"),
    COLOR(DesktopIndicator, Panel_Date_Color, "0A0B04"),
    COLOR(DesktopIndicator, Color_Led_Off, "0A0B05"),
    COLOR(DesktopIndicator, Color_Led_On, "0A0B06"),
    BOOLEAN(DesktopIndicator, IsShowDesktopIndicator),
    BOOLEAN(DesktopIndicator, IsShowTime),
    BOOLEAN(DesktopIndicator, IsShowDate),
    BOOLEAN(DesktopIndicator, IsTransparent),
    INTEGER(DesktopIndicator, TransparentValue, 150),
    COLOR(DesktopIndicator, Color_Main_Font, "0A0B07"),
    COLOR(DesktopIndicator, Color_Main_Background, "0A0B08"),
    BOOLEAN(DesktopIndicator, IsColorsByLang),
    LIST(DesktopIndicator, SL_Lang_Color_Font),
    LIST(DesktopIndicator, SL_Lang_Color_Background),
    INTEGER(DesktopBorder, DesktopBorderWidth, 5),
    BOOLEAN(DesktopBorder, IsShowWorkareaBorder),
    BOOLEAN(DesktopBorder, ShowWorkareaBorder_L),
    BOOLEAN(DesktopBorder, ShowWorkareaBorder_R),
    BOOLEAN(DesktopBorder, ShowWorkareaBorder_T),
    BOOLEAN(DesktopBorder, ShowWorkareaBorder_B),
    BOOLEAN(DesktopBorder, IsShowTaskbarBorder),
    BOOLEAN(DesktopBorder, ShowTaskbarBorder_L),
    BOOLEAN(DesktopBorder, ShowTaskbarBorder_R),
    BOOLEAN(DesktopBorder, ShowTaskbarBorder_T),
    BOOLEAN(DesktopBorder, ShowTaskbarBorder_B),
    LIST(DesktopBorder, SL_Lang_DesktopBorder_Color),
    BOOLEAN(MouseIndicator, MouseIndicator_IsShow),
    BOOLEAN(MouseIndicator, MouseIndicator_IsAutoHide),
    INTEGER(MouseIndicator, MouseIndicator_AutoHideSec, 9),
    BOOLEAN(MouseIndicator, MouseIndicator_IsTransparent),
    INTEGER(MouseIndicator, MouseIndicator_TransparentValue, 230),
    BOOLEAN(MouseIndicator, MouseIndicator_IsWindowInfo),
    BOOLEAN(MouseIndicator, MouseIndicator_IsShowTime),
    COLOR(MouseIndicator, MouseIndicator_Panel_Time_Font_Color, "0A0B09"),
    COLOR(MouseIndicator, MouseIndicator_Panel_Time_Color, "0A0B0A"),
    COLOR(MouseIndicator, MouseIndicator_Color_Led_Off, "0A0B0B"),
    COLOR(MouseIndicator, MouseIndicator_Color_Led_On, "0A0B0C"),
    COLOR(MouseIndicator, MouseIndicator_Color_Main_Font, "0A0B0D"),
    COLOR(MouseIndicator, MouseIndicator_Color_Main_Background, "0A0B0E"),
    BOOLEAN(MouseIndicator, MouseIndicator_IsColorsByLang),
    LIST(MouseIndicator, MouseIndicator_SL_Lang_Color_Font),
    LIST(MouseIndicator, MouseIndicator_SL_Lang_Color_Background),
    BOOLEAN(Exclude_WindowClass, IsDontShowByWindowClass),
    LIST(Exclude_WindowClass, SL_Exclude_WindowClass),
    BOOLEAN(Exclude_AppFileName, IsDontShowByApplicationFilename),
    LIST(Exclude_AppFileName, SL_Exclude_AppFileName),
    BOOLEAN(SystemTrayIndicator, SystemTrayIndicator_IsShowCapsLockIndicator),
    BOOLEAN(SystemTrayIndicator, SystemTrayIndicator_IsShowNumLockIndicator),
    INTEGER(SystemTrayIndicator, SystemTrayIndicator_CapsLockIndicatorMode, 2),
    INTEGER(SystemTrayIndicator, SystemTrayIndicator_NumLockIndicatorMode, 6),
    BOOLEAN(CaretIndicator, CaretIndicator_IsShow),
    BOOLEAN(CaretIndicator, CaretIndicator_IsShowCapsNum),
    BOOLEAN(CaretIndicator, CaretIndicator_IsAutoHide),
    INTEGER(CaretIndicator, CaretIndicator_AutoHideSec, 8),
    BOOLEAN(CaretIndicator, CaretIndicator_IsTransparent),
    INTEGER(CaretIndicator, CaretIndicator_TransparentValue, 240),
    INTEGER(CaretIndicator, CaretIndicator_Positon, 0),
};

#undef FIELD
#undef BOOLEAN
#undef INTEGER
#undef COLOR
#undef LIST
#undef WINDOW

// Booleans are told apart by address, so both arguments must refer to elements of Bindings itself;
// a copy of On would leave every Boolean false.
String ValueIn(const TBinding& Binding, const TBinding& On) {
    return Binding.Value.empty() ? JsonBoolean(&Binding == &On) : Binding.Value;
}

// Every binding's key in its section, with On the only Boolean true.
std::string FileWithOn(const TBinding& On) {
    String Json;
    const wchar_t* Section = nullptr;
    for (const TBinding& B : Bindings) {
        // Compared as text, since equal literals need not share an address. A section is opened
        // whenever the name changes from one row to the next, so the rows of a section must stay
        // together in the table or the section would appear twice in the file.
        if (Section && String(Section) == B.Section) {
            Json += L",";
        } else {
            // The first section starts with {"MainWindow":{ and a later one first closes its
            // predecessor, as in },"DesktopIndicator":{. The rows within a section are parted by
            // the comma above.
            Json += (Section ? L"},\"" : L"{\"") + String(B.Section) + L"\":{";
            Section = B.Section;
        }
        Json += L"\"" + String(B.Key) + L"\":" + ValueIn(B, On);
    }
    // Closes the last section and the whole object. No byte order mark is added, so this test also
    // covers files without one.
    return UTF8Encode(Json + L"}}");
}

}  // namespace

// One file per Boolean, so that no two keys of any kind share a value.
TEST(Settings, EveryKeyIsLoadedIntoItsOwnField) {
    for (const TBinding& On : Bindings) {
        // Only Booleans get a file of their own. In that file one Boolean is true and the others
        // are false, so a key loaded into another Boolean's field, or not loaded at all, gives a
        // wrong value in at least one file.
        if (!On.Value.empty()) continue;
        TFormValues Forms;
        TSettings Settings(Forms);
        Load(Settings, FileWithOn(On));
        for (const TBinding& B : Bindings)
            EXPECT_EQ(B.Read(Settings, Forms), ValueIn(B, On)) << B.Key << " in the file with " << On.Key << " on";
    }
}

TEST(Settings, APartialFileKeepsTheValuesOfTheKeysItLacks) {
    struct Case {
        const char* Json;
        std::function<void(TSettings&, TFormValues&)> Expected;  // applied to the defaults
    };
    // An empty or blank file counts as one without keys and is no error. Even the window stays
    // where it was, whereas a file that does not exist gets it centred. Unknown sections and keys,
    // such as the correctly spelled CaretIndicator_Position, are passed over.
    const Case Cases[] = {
        {"", [](TSettings&, TFormValues&) {}},
        {" \r\n\t ", [](TSettings&, TFormValues&) {}},
        {"{}", [](TSettings&, TFormValues&) {}},
        {R"({"DesktopIndicator":{"IsShowTime":false}})", [](TSettings& S, TFormValues&) { S.IsShowTime = false; }},
        {R"({"MainWindow":{"Top":33,"MinimizedOnStart":true}})",
         [](TSettings&, TFormValues& F) {
             F.SetMainWindowTop(33);
             F.Switches[msMinimizedOnStart] = true;
         }},
        {R"({"MouseIndicator":{"MouseIndicator_Color_Main_Background":"123456"},"Unknown":{"A":1}})",
         [](TSettings& S, TFormValues&) { S.MouseIndicator_Color_Main_Background = 0x563412; }},
        // A present section empties its lists, key or no key.
        {R"({"Exclude_WindowClass":{"IsDontShowByWindowClass":false}})",
         [](TSettings& S, TFormValues&) {
             S.IsDontShowByWindowClass = false;
             // The defaults fill this list, so without the Clear the expected file would still
             // hold their entries.
             S.SL_Exclude_WindowClass->Clear();
         }},
        {R"({"Exclude_AppFileName":{"SL_Exclude_AppFileName":["0;a.exe","1;B.exe"]}})",
         [](TSettings& S, TFormValues&) { S.SL_Exclude_AppFileName->SetText(L"0;a.exe\r\n1;B.exe"); }},
        {R"({"CaretIndicator":{"CaretIndicator_Position":0,"CaretIndicator_Positon":3}})",
         [](TSettings& S, TFormValues&) { S.CaretIndicator_Positon = 3; }},
    };
    for (const Case& C : Cases) {
        TFormValues LoadedForms, ExpectedForms;
        TSettings Loaded(LoadedForms), Expected(ExpectedForms);
        // The mark goes before every case, so the first one is a file of nothing but the mark.
        Load(Loaded, Bom + C.Json);
        C.Expected(Expected, ExpectedForms);
        // Both sides are compared as saved files, which also catches a change to a key that the
        // case does not mention.
        EXPECT_EQ(Saved(Loaded), Saved(Expected)) << C.Json;
    }
}

TEST(Settings, WithoutAFileTheSettingsWindowIsCentredBySizeAlone) {
    TTempFolder Folder;
    TFormValues Forms;
    TSettings Settings(Forms);
    Settings.LoadFromFile(Folder.Path(L"settings.json"));
    // Half of the 640 x 480 window is taken from the middle of the screen, so 1920 x 1080 gives
    // left 640 and top 300. The earlier place of 120, 80 plays no part.
    EXPECT_EQ(Forms.Main.left, MonitorWidth() / 2 - 320);
    EXPECT_EQ(Forms.Main.top, MonitorHeight() / 2 - 240);
    // Loading alone must not create the file.
    EXPECT_FALSE(FileExists(Folder.Path(L"settings.json")));
}

TEST(Settings, LoadingCorrectsTheDesktopIndicatorSection) {
    const int32_t W = MonitorWidth(), H = MonitorHeight();  // the indicator is 200 x 30
    struct Case {
        String Json;
        int32_t TSettings::*Field;  // nil: the indicator's top and left
        // Preset is put in the field before loading and shows whether loading touched it. With
        // TransparentValue at 50, a file without the section leaves 50, while an empty section is
        // enough to turn it into 200.
        int32_t Preset, Expected;
        // The defaults are the indicator's starting place, so the cases about a number also check
        // that the indicator did not move.
        int32_t ExpectedTop = 5, ExpectedLeft = 700;
    };
    // A value out of range does not always go to the nearest limit: TransparentValue 300 becomes
    // 255 but 99 becomes 200, and BorderWidth 4 becomes 2 but -1 becomes 0. A place must lie
    // wholly inside the screen without touching its edges. At 1920 x 1080, top 1049 and left 1719
    // are kept, while 1050 and 1720 give 5 and 960.
    const Case Cases[] = {
        {LR"({"DesktopIndicator":{"TransparentValue":300}})", &TSettings::TransparentValue, 0, 255},
        {LR"({"DesktopIndicator":{"TransparentValue":255}})", &TSettings::TransparentValue, 0, 255},
        {LR"({"DesktopIndicator":{"TransparentValue":100}})", &TSettings::TransparentValue, 0, 100},
        {LR"({"DesktopIndicator":{"TransparentValue":99}})", &TSettings::TransparentValue, 0, 200},
        {LR"({"DesktopIndicator":{}})", &TSettings::TransparentValue, 50, 200},
        {LR"({})", &TSettings::TransparentValue, 50, 50},
        {LR"({"DesktopIndicator":{"BorderWidth":4}})", &TSettings::BorderWidth, 0, 2},
        {LR"({"DesktopIndicator":{"BorderWidth":3}})", &TSettings::BorderWidth, 0, 3},
        {LR"({"DesktopIndicator":{}})", &TSettings::BorderWidth, 7, 2},
        {LR"({"DesktopIndicator":{"BorderWidth":-1}})", &TSettings::BorderWidth, 0, 0},
        {LR"({"CaretIndicator":{"CaretIndicator_Positon":9}})", &TSettings::CaretIndicator_Positon, 0, 9},
        {LR"({"DesktopIndicator":{"Top":0,"Left":0}})", nullptr, 0, 0, 5, W / 2},
        {LR"({"DesktopIndicator":{"Top":1,"Left":1}})", nullptr, 0, 0, 1, 1},
        {Format(LR"({"DesktopIndicator":{"Top":%d,"Left":%d}})", H - 30, W - 200), nullptr, 0, 0, 5, W / 2},
        {Format(LR"({"DesktopIndicator":{"Top":%d,"Left":%d}})", H - 31, W - 201), nullptr, 0, 0, H - 31, W - 201},
        {LR"({"DesktopIndicator":{"Top":-40,"Left":-40}})", nullptr, 0, 0, 5, W / 2},
    };
    for (const Case& C : Cases) {
        TFormValues Forms;
        TSettings Settings(Forms);
        // The place cases have no field, and using a null member pointer would be undefined, so
        // the field is tested here and again after the load.
        if (C.Field) Settings.*C.Field = C.Preset;
        Load(Settings, UTF8Encode(C.Json));
        if (C.Field) {
            EXPECT_EQ(Settings.*C.Field, C.Expected) << C.Json;
        }
        EXPECT_EQ(Forms.Indicator.top, C.ExpectedTop) << C.Json;
        EXPECT_EQ(Forms.Indicator.left, C.ExpectedLeft) << C.Json;
        EXPECT_EQ(RectHeight(Forms.Indicator), 30);
    }
}

TEST(Settings, ColoursAreReadAndWrittenRedFirst) {
    struct HexCase {
        const wchar_t* Text;
        TColor Color;
    };
    // The pairs of digits are turned round and then read as one hexadecimal number, because a
    // TColor has red in its lowest byte: 0066CC becomes CC6600. Short text goes the same way, so
    // 1234 gives 3412 and 0066C gives C6600. Characters after the sixth are ignored, and empty or
    // blank text gives clInfoBk.
    const HexCase Reads[] = {{L"0066cc", 0xCC6600}, {L"0066CC", 0xCC6600}, {L"0066CCxx", 0xCC6600},
                             {L"", clInfoBk},       {L"   ", clInfoBk},    {L"000000", 0},
                             {L"1234", 0x3412},     {L"0066C", 0x0C6600},  {L"FFFFFF", 0xFFFFFF}};
    for (const HexCase& C : Reads) EXPECT_EQ(HexToColor(C.Text), C.Color) << C.Text;

    const HexCase Writes[] = {{L"0066CC", 0xCC6600}, {L"70DB93", 0x93DB70}, {L"000000", 0}, {L"FFFFE1", 0xE1FFFF}};
    for (const HexCase& C : Writes) EXPECT_EQ(ColorToHex(C.Color), C.Text);

    // A system colour is written as its RGB value of the moment.
    const COLORREF Face = GetSysColor(COLOR_BTNFACE);
    // Six digits and the terminating zero fit in the eight characters.
    wchar_t FaceText[8];
    swprintf(FaceText, 8, L"%02X%02X%02X", GetRValue(Face), GetGValue(Face), GetBValue(Face));
    EXPECT_EQ(ColorToHex(clBtnFace), FaceText);
    // The way back gives the plain RGB value and not clBtnFace, so a colour that went through the
    // file no longer follows the system's colours.
    EXPECT_EQ(HexToColor(ColorToHex(clBtnFace)), static_cast<TColor>(Face));

    // The message quotes the text after its pairs were turned round: xyz splits into xy and z and
    // is reported as $zxy.
    const struct {
        const wchar_t* Text;
        const wchar_t* Message;
    } Errors[] = {{L"GG0000", L"'$0000GG' is not a valid integer value"},
                  {L"xyz", L"'$zxy' is not a valid integer value"}};
    for (const auto& C : Errors) EXPECT_EQ(ErrorOf<EConvertError>([&] { HexToColor(C.Text); }), C.Message) << C.Text;
}

// The number boxes of the settings pages bound these values; a file cannot
// put them beyond the boxes' limits.
TEST(Settings, LoadingKeepsTheNumberBoxValuesWithinTheirLimits) {
    struct Case {
        const wchar_t* Section;
        const wchar_t* Key;
        int32_t TSettings::*Field;
        int32_t Min, Max;
    };
    const Case Cases[] = {
        {L"DesktopBorder", L"DesktopBorderWidth", &TSettings::DesktopBorderWidth, 1, 8},
        {L"MouseIndicator", L"MouseIndicator_AutoHideSec", &TSettings::MouseIndicator_AutoHideSec, 1, 10},
        {L"MouseIndicator", L"MouseIndicator_TransparentValue", &TSettings::MouseIndicator_TransparentValue, 100, 255},
        {L"CaretIndicator", L"CaretIndicator_AutoHideSec", &TSettings::CaretIndicator_AutoHideSec, 1, 10},
        {L"CaretIndicator", L"CaretIndicator_TransparentValue", &TSettings::CaretIndicator_TransparentValue, 100, 255},
    };
    for (const Case& C : Cases) {
        const struct {
            // Wider than the field on purpose. Cut to 32 bits, 0x100000005 would be 5, which a
            // range of 1 to 8 accepts; the expected result is the upper limit, so the limits must
            // be applied before the value is narrowed.
            int64_t InFile;
            int32_t Loaded;
        } Values[] = {{C.Min, C.Min},  {C.Max, C.Max},   {C.Min - 1, C.Min},   {C.Max + 1, C.Max},
                      {100000, C.Max}, {-100000, C.Min}, {0x100000005, C.Max}, {-0x100000000, C.Min}};
        for (const auto& V : Values) {
            TFormValues Forms;
            TSettings Settings(Forms);
            // For the first row and V.InFile 9 this gives
            // {"DesktopBorder":{"DesktopBorderWidth":9}}, which must load as 8.
            const String Json = Format(LR"({"%s":{"%s":%d}})", C.Section, C.Key, V.InFile);
            Load(Settings, UTF8Encode(Json));
            EXPECT_EQ(Settings.*C.Field, V.Loaded) << Json;
        }
    }
}

TEST(Settings, AFileThatFailsToLoadChangesNothingAndIsKeptAtTheNextSave) {
    // Valid JSON padded with blanks to one byte over the limit, so that its size is the only
    // reason to refuse it.
    std::string Oversized = "{}";
    Oversized.resize(SettingsFileSizeLimit + 1, ' ');
    struct Case {
        std::string Bytes;
        String Reason;  // what the message says is wrong; empty: the parser's words
    };
    const Case Cases[] = {
        {Bom + "{\"MainWindow\":", L""},
        {R"({"MainWindow":{"Left" 5}})", L""},
        {" \r\n abc", L""},
        {std::string(8, '\0'), L""},
        // Text without a JSON value, as a zero-filled file after a power cut.
        {Bom + "]", L"Expected a JSON value. (Line: 1 Col: 1)"},
        {"[1]", L"the file holds no JSON object"},
        {R"("settings")", L"the file holds no JSON object"},
        {R"({"MainWindow":[1]})", L"the section \"MainWindow\" is not a JSON object"},
        {R"({"MainWindow":null})", L"the section \"MainWindow\" is not a JSON object"},
        {R"({"MainWindow":{"Left":"wide"}})",
         L"the value of \"Left\" in the section \"MainWindow\": Invalid class typecast"},
        {R"({"DesktopIndicator":{"IsShowTime":"no"}})",
         L"the value of \"IsShowTime\" in the section \"DesktopIndicator\": Invalid class typecast"},
        {R"({"DesktopBorder":{"SL_Lang_DesktopBorder_Color":"DE=FF0000"}})",
         L"the value of \"SL_Lang_DesktopBorder_Color\" in the section \"DesktopBorder\": Invalid class typecast"},
        {R"({"DesktopBorder":{"SL_Lang_DesktopBorder_Color":["DE=FF0000",7]}})",
         L"the value of \"SL_Lang_DesktopBorder_Color\" in the section \"DesktopBorder\": Invalid class typecast"},
        // Good values before the bad one are not taken either.
        {Bom + R"({"MainWindow":{"MinimizedOnStart":true},"DesktopIndicator":{"Top":40,"BorderWidth":3,)"
               R"("IsShowTime":false,"Panel_Time_Color":"GG0000"}})",
         L"the value of \"Panel_Time_Color\" in the section \"DesktopIndicator\": "
         L"'$0000GG' is not a valid integer value"},
        {Oversized, L"the file is 1048577 bytes long, larger than a settings file can be (1048576 bytes)"},
    };
    for (const Case& C : Cases) {
        // Cut short to keep the oversized case from filling the test's output.
        SCOPED_TRACE(C.Bytes.substr(0, 80));
        TTempFolder Folder;
        const String Path = Folder.Path(L"settings.json");
        WriteBytes(Path, C.Bytes);
        // Defaults is never loaded and serves as the measure for the values that the failed load
        // must leave alone.
        TFormValues Forms, DefaultForms;
        TSettings Settings(Forms), Defaults(DefaultForms);
        const auto Message = ErrorOf<ESettingsFileError>([&] { Settings.LoadFromFile(Path); });
        // Fatal, because the lines below dereference Message.
        ASSERT_TRUE(Message) << "no error";
        const String Head = L"The settings file \"" + Path + L"\" cannot be read: ";
        const String KeptAs = Folder.Path(L"settings.damaged.json");
        const String Tail =
            L"\r\n\r\nThe default settings are used. When they are next saved, the file is kept as \"" + KeptAs + L"\".";
        if (C.Reason.empty()) {
            // The parser's wording is not pinned down: the message only has to start with Head and
            // name a position.
            EXPECT_EQ(Message->rfind(Head, 0), 0u) << *Message;
            EXPECT_NE(Message->find(L"(Line: "), String::npos) << *Message;
        } else {
            EXPECT_EQ(*Message, Head + C.Reason + Tail);
        }
        // Every value stays the default; the window is centred as without a file.
        for (const TBinding& B : Bindings) {
            // The window's left and top are left out because a failed load centres the window,
            // while DefaultForms still has it at 120, 80. They are checked after the loop.
            const bool WindowPlace =
                String(B.Section) == L"MainWindow" && (String(B.Key) == L"Left" || String(B.Key) == L"Top");
            if (!WindowPlace) {
                EXPECT_EQ(B.Read(Settings, Forms), B.Read(Defaults, DefaultForms)) << B.Key;
            }
        }
        EXPECT_EQ(Forms.Main.left, MonitorWidth() / 2 - 320);
        EXPECT_EQ(Forms.Main.top, MonitorHeight() / 2 - 240);

        // Loading only announces the name. The damaged file is kept under it when the settings are
        // next saved.
        EXPECT_FALSE(FileExists(KeptAs));
        Settings.SaveToFile(Path);
        // Compared inside EXPECT_TRUE so that a failure does not print both contents, which in the
        // oversized case are over a megabyte each.
        EXPECT_TRUE(ReadBytes(KeptAs) == C.Bytes) << "the damaged file was not kept";
        // Fresh objects read the new file, which shows that the path now holds settings that load
        // without an error.
        TFormValues SavedForms;
        TSettings SavedSettings(SavedForms);
        EXPECT_NO_THROW(SavedSettings.LoadFromFile(Path)) << "the settings were not saved";
    }

    // A file of the limit's size is still read.
    std::string Largest = Oversized.substr(0, SettingsFileSizeLimit);
    TFormValues Forms;
    TSettings Settings(Forms);
    EXPECT_NO_THROW(Load(Settings, Largest));
}

// The damaged file never replaces one kept before, not even one made between
// the load and the save; saves after the first save as usual, read back from
// the disk.
TEST(Settings, ADamagedFileIsKeptUnderAFreeNameAndLaterChangesAreSaved) {
    TTempFolder Folder;
    const String Path = Folder.Path(L"settings.json");
    // With the first name taken, the message must already offer settings.damaged-2.json.
    WriteBytes(Folder.Path(L"settings.damaged.json"), "earlier");
    WriteBytes(Path, "{broken");
    TFormValues Forms;
    TSettings Settings(Forms);
    const auto Message = ErrorOf<ESettingsFileError>([&] { Settings.LoadFromFile(Path); });
    ASSERT_TRUE(Message);
    EXPECT_NE(Message->find(L"\"" + Folder.Path(L"settings.damaged-2.json") + L"\""), String::npos) << *Message;
    // Takes the announced name before the save. The save therefore has to look for a free name
    // again and ends at settings.damaged-3.json, although the message named the second.
    WriteBytes(Folder.Path(L"settings.damaged-2.json"), "made meanwhile");

    Settings.BorderWidth = 3;
    Settings.SaveToFile(Path);
    EXPECT_EQ(ReadBytes(Folder.Path(L"settings.damaged.json")), "earlier");
    EXPECT_EQ(ReadBytes(Folder.Path(L"settings.damaged-2.json")), "made meanwhile");
    EXPECT_EQ(ReadBytes(Folder.Path(L"settings.damaged-3.json")), "{broken");
    Settings.IsShowTime = false;
    Settings.SaveToFile(Path);
    // The first save replaced the damaged file with good settings, so the second has nothing to
    // keep and must not use up another name.
    EXPECT_FALSE(FileExists(Folder.Path(L"settings.damaged-4.json")));

    TFormValues ReadForms;
    TSettings Read(ReadForms);
    Read.LoadFromFile(Path);
    EXPECT_EQ(Read.BorderWidth, 3);
    EXPECT_FALSE(Read.IsShowTime);
}

// Held open without FILE_SHARE_DELETE, as an editor or a virus scanner may
// hold it, the file cannot be replaced: the save fails and the old file
// stays whole.
TEST(Settings, ASaveThatCannotReplaceTheFileRaisesAndKeepsTheOldOne) {
    TTempFolder Folder;
    const String Path = Folder.Path(L"settings.json");
    const std::string Old = DataFile("settings-full.json");
    WriteBytes(Path, Old);
    TFormValues Forms;
    TSettings Settings(Forms);
    {
        // Sharing for writing is allowed, so a save that overwrote the file in place would succeed
        // and be noticed here. Only replacing or deleting the file is blocked.
        const HANDLE Held = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(Held, INVALID_HANDLE_VALUE);
        EXPECT_THROW(Settings.SaveToFile(Path), EFCreateError);
        // Closed before Folder ends, since a file held without FILE_SHARE_DELETE could not be
        // deleted with it.
        CloseHandle(Held);
    }
    EXPECT_EQ(ReadBytes(Path), Old);
    // The settings file must be the only entry: a failed save leaves no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.NativePath()), {}), 1);

    // A missing folder is not created but raises the same error.
    EXPECT_THROW(Settings.SaveToFile(Folder.Path(L"missing\\settings.json")), EFCreateError);
}

TEST(Settings, TheExcludeMatchListsHoldTheEnabledNamesUpperCased) {
    TStringList ClassList, AppList;
    // BuildExcludeMatchLists takes no arguments and reaches its results through these two globals.
    // They point at local lists, so they must be set back to nullptr before the test ends.
    ExcludeClassMatchList = &ClassList;
    ExcludeAppMatchList = &AppList;
    const String Long(300, L'w');
    struct Case {
        String Entries;
        bool IsOn;
        String Expected;
    };
    // An entry counts when its first character is 1. The second character is skipped whatever it
    // is, and the rest is the name, so 1|Word gives WORD while 0;Notepad, x:Calc and the blank
    // line give nothing. Duplicates stay, names are cut to 256 characters, and a switched-off
    // exclusion gives an empty list even with enabled entries.
    const Case Cases[] = {
        {L"1;Notepad\r\n1:notepad", true, L"NOTEPAD\r\nNOTEPAD\r\n"},
        {L"0;Notepad\r\nx:Calc\r\n\r\n1|Word", true, L"WORD\r\n"},
        {L"1;Notepad", false, L""},
        {L"1;" + Long, true, String(256, L'W') + L"\r\n"},
    };
    for (const Case& C : Cases) {
        TFormValues Forms;
        TSettings Settings(Forms);
        // The old text must be gone after each build, also when the exclusion is switched off.
        ClassList.SetText(L"OLD");
        AppList.SetText(L"OLD");
        Settings.SL_Exclude_WindowClass->SetText(C.Entries);
        Settings.SL_Exclude_AppFileName->SetText(C.Entries);
        Settings.IsDontShowByWindowClass = C.IsOn;
        Settings.IsDontShowByApplicationFilename = C.IsOn;
        Settings.BuildExcludeMatchLists();
        EXPECT_EQ(ClassList.Text(), C.Expected) << C.Entries;
        EXPECT_EQ(AppList.Text(), C.Expected) << C.Entries;
    }

    TFormValues Forms;
    TSettings Defaults(Forms);
    Defaults.BuildExcludeMatchLists();
    // Only the default entries are used here, so a change to the default exclusions has to be
    // repeated in these two texts, in the same order and in upper case.
    EXPECT_EQ(ClassList.Text(),
              L"MSTASKLISTWCLASS\r\nMSTASKSWWCLASS\r\nSHELL_TRAYWND\r\nSTART\r\nTRAYNOTIFYWND\r\nTRAYBUTTON\r\n");
    EXPECT_EQ(AppList.Text(), L"SYSTEMSETTINGS.EXE\r\nCALC.EXE\r\nCALCULATORAPP.EXE\r\n");
    ExcludeClassMatchList = ExcludeAppMatchList = nullptr;
}
