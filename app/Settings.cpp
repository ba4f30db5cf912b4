/*
 * Moves the settings between TSettings, the windows and a JSON file, and converts colours and
 * exclude entries for their users. One template, Exchange, names the sections and keys for both
 * directions: with TFileWriter it copies values into a document, with TFileReader out of one.
 * LoadFromFile runs it twice, first into a throwaway TSettings over TTrialFormValues, so that a
 * bad value raises before the real settings change. A failed load records the file's name, and the
 * next SaveToFile moves that file aside before it writes.
 */
#include "Settings.h"

#include <algorithm>
#include <cstdint>

#include "frame/Forms.h"
#include "json/Facade.h"
#include "json/Lexer.h"

TSettings* AppSettings = nullptr;
TStringList* ExcludeClassMatchList = nullptr;
TStringList* ExcludeAppMatchList = nullptr;

namespace {

// The values a number box of the settings pages offers.
struct TLimits {
    // Both ends belong to the range: {1, 8} lets 1 and 8 through.
    int32_t Min, Max;
};

// Both visitors answer whether they read a value in, so that a window value
// is applied only when its key was loaded.
class TFileWriter {
public:
    // Exchange tests this at compile time, so the corrections meant for loaded values are no part
    // of a save.
    static constexpr bool Loading = false;

    explicit TFileWriter(IJsObject& Document) : FDocument(Document) {}

    bool Section(const String& Name) {
        // FSection stays the target of the calls below until the next Section. Answering true each
        // time makes Exchange write every section.
        FSection = FDocument.O(Name);
        return true;
    }
    bool Boolean(const String& Key, const bool& Value) {
        FSection->SetBoolean(Key, Value);
        return false;
    }
    // The limits are ignored: they are accepted only so that Exchange can call either visitor
    // alike. A value is written as it stands, and only loading confines it.
    bool Integer(const String& Key, const int32_t& Value, TLimits = {}) {
        FSection->SetInteger(Key, Value);
        return false;
    }
    bool Color(const String& Key, const TColor& Value) {
        FSection->SetString(Key, ColorToHex(Value));
        return false;
    }
    // An empty list leaves no key.
    void List(const String& Key, const TStringList& List) {
        // The array is asked for inside the loop, so that an empty list never touches its key.
        // TFileReader::List is the counterpart: it takes a missing key as an empty list.
        for (int32_t I = 0; I < List.Count(); ++I) FSection->A(Key)->Add(Variant(List[I]));
    }

private:
    IJsObject& FDocument;
    std::shared_ptr<IJsObject> FSection;
};

// Reads only the sections and keys present; the others keep their values.
// A value it cannot take is an error naming the section and the key.
class TFileReader {
public:
    static constexpr bool Loading = true;

    explicit TFileReader(IJsObject& Document) : FDocument(Document) {}

    bool Section(const String& Name) {
        if (!FDocument.Contains(Name)) return false;
        FSectionName = Name;
        // An exception from O is dropped here, so that a section of the wrong kind ends in the one
        // message below, which names it.
        try {
            FSection = FDocument.O(Name);
        } catch (const Exception&) {
            FSection = nullptr;
        }
        if (!FSection || !FSection->Self())
            throw EConvertError(Format(L"the section \"%s\" is not a JSON object", Name));
        return true;
    }
    bool Boolean(const String& Key, bool& Value) {
        // Value is assigned only after B has returned, so a value that cannot be read leaves the
        // old one in place.
        return Read(Key, [&] { Value = FSection->B(Key); });
    }
    // Beyond Limits a number is taken as the nearest limit.
    bool Integer(const String& Key, int32_t& Value, TLimits Limits = {INT32_MIN, INT32_MAX}) {
        return Read(Key, [&] {
            // The number is confined while it is still 64 bits wide, so a huge one ends at the
            // limit instead of wrapping in the cast. With the limits {1, 8}, 20 becomes 8 and 0
            // becomes 1.
            const int64_t Number = FSection->I(Key);
            Value = static_cast<int32_t>(std::clamp<int64_t>(Number, Limits.Min, Limits.Max));
        });
    }
    bool Color(const String& Key, TColor& Value) {
        return Read(Key, [&] { Value = HexToColor(FSection->S(Key)); });
    }
    // The list is emptied whether or not its key is present.
    void List(const String& Key, TStringList& List) {
        // Without this a user who removed the last exclude entry would get the constructor's
        // entries back at the next load, since the saved file has no key for an empty list. When
        // the whole section is missing, Exchange skips this call and the list stays as it was.
        List.Clear();
        Read(Key, [&] {
            const auto Items = FSection->A(Key);
            for (int32_t I = 0; I < Items->Length(); ++I) List.Add(Items->S(I));
        });
    }

private:
    template <class TRead>
    bool Read(const String& Key, const TRead& ReadValue) {
        // An absent key is no error; the false tells Exchange to leave the window value alone.
        // Section must have answered true first, as it sets the FSection used here.
        if (!FSection->Contains(Key)) return false;
        try {
            ReadValue();
        } catch (const Exception& E) {
            throw EConvertError(Format(L"the value of \"%s\" in the section \"%s\": %s", Key, FSectionName, E.Message));
        }
        return true;
    }

    IJsObject& FDocument;
    String FSectionName;
    std::shared_ptr<IJsObject> FSection;
};

// Answers as the windows do but keeps what it is given to itself, so that a
// trial load through it changes no window.
class TTrialFormValues : public ISettingsFormValues {
public:
    // Only a reference is kept, so AForms must outlive this object. The getters pass through so
    // that the trial judges positions with the real window sizes.
    explicit TTrialFormValues(const ISettingsFormValues& AForms) : FForms(AForms) {}

    TRect MainWindowBounds() const override { return FForms.MainWindowBounds(); }
    void SetMainWindowLeft(int32_t) override {}
    void SetMainWindowTop(int32_t) override {}
    bool MinimizeSwitch(TMinimizeSwitch Switch) const override { return FForms.MinimizeSwitch(Switch); }
    void SetMinimizeSwitch(TMinimizeSwitch, bool) override {}
    TRect DesktopIndicatorBounds() const override { return FForms.DesktopIndicatorBounds(); }
    void SetDesktopIndicatorLeft(int32_t) override {}
    void SetDesktopIndicatorTop(int32_t) override {}

private:
    const ISettingsFormValues& FForms;
};

// The document of the file at Path, parsed once. Blank text stands for an
// empty file. Other text must hold a JSON object: text the builder finds no
// value in (such as "]") would otherwise load as the defaults.
std::shared_ptr<IJsObject> ReadDocument(const String& Path) {
    // Others may read the file meanwhile but not write it. A file that cannot be opened raises
    // here, and LoadFromFile reports it in the same way as bad content.
    TFileStream File(Path, fmOpenRead | fmShareDenyWrite);
    // Tested before reading, so that an oversized file is not taken into memory. Exactly 1048576
    // bytes still pass.
    if (File.Size() > SettingsFileSizeLimit)
        throw EConvertError(Format(L"the file is %d bytes long, larger than a settings file can be (%d bytes)",
                                   File.Size(), SettingsFileSizeLimit));
    TStringList Lines;
    Lines.LoadFromStream(&File);
    const String Text = Lines.Text();
    if (Text.find_first_not_of(L" \t\r\n") == String::npos) return CreateJsObject(L"{}");
    const auto Value = TJSONObject::ParseJSONValue(Text, true);
    if (!Value) {
        // The parser returned no value and so no position. The lexer reads one token of the same
        // text only to give the error a place.
        TLexGenerator Lexer;
        Lexer.Load(Text);
        Lexer.NextLexem();
        throw TJSONSyntaxError(L"Expected a JSON value", Lexer.CurrPos());
    }
    // Valid JSON need not be an object: for an array such as [1] the cast gives null, and the next
    // line refuses it.
    auto Object = std::dynamic_pointer_cast<IJSONObject>(Value);
    if (!Object) throw EConvertError(L"the file holds no JSON object");
    return std::make_shared<TJsObject>(std::move(Object), true);
}

// Indexed by TMinimizeSwitch, so the order must be that of the enum. A swapped pair would store
// one switch under the other's key.
constexpr const wchar_t* MinimizeSwitchKeys[] = {L"MinimizedOnStart", L"MinimizedOnClose", L"MinimizedToTray",
                                                 L"MinimizedOnEsc"};

}  // namespace

// AForms is kept by reference and must outlive the object. The exclude entries added here are the
// defaults, each with its flag on; they last only while no file section replaces them.
TSettings::TSettings(ISettingsFormValues& AForms) : FForms(AForms) {
    for (const wchar_t* Entry : {L"1:MSTaskListWClass", L"1:MSTaskSwWClass", L"1:Shell_TrayWnd", L"1:Start",
                                 L"1:TrayNotifyWnd", L"1:TrayButton"})
        SL_Exclude_WindowClass->Add(Entry);
    for (const wchar_t* Entry : {L"1:SystemSettings.exe", L"1:calc.exe", L"1:CalculatorApp.exe"})
        SL_Exclude_AppFileName->Add(Entry);
}

template <class TVisitor>
void TSettings::Exchange(TVisitor& V) {
    if (V.Section(L"MainWindow")) {
        const TRect Window = FForms.MainWindowBounds();
        // Starting from the window's own place serves both directions: a save writes these
        // numbers, and a load overwrites them only for the keys it finds.
        int32_t Left = Window.left, Top = Window.top;
        if (V.Integer(L"Left", Left)) FForms.SetMainWindowLeft(Left);
        if (V.Integer(L"Top", Top)) FForms.SetMainWindowTop(Top);
        for (const TMinimizeSwitch Switch :
             {msMinimizedOnStart, msMinimizedOnClose, msMinimizedToTray, msMinimizedOnEsc}) {
            bool Checked = FForms.MinimizeSwitch(Switch);
            if (V.Boolean(MinimizeSwitchKeys[Switch], Checked)) FForms.SetMinimizeSwitch(Switch, Checked);
        }
    }

    if (V.Section(L"DesktopIndicator")) {
        // A position that would put the indicator (partly) off the primary
        // monitor falls back to the top centre; the origin is not added to
        // the top.
        const TRect Indicator = FForms.DesktopIndicatorBounds();
        // Taken afresh for each run, so a position saved on a larger screen is judged by the
        // present one.
        const TMonitor Monitor = Screen->PrimaryMonitor();
        int32_t Top = Indicator.top, Left = Indicator.left;
        // With a monitor 1080 high at origin 0 and an indicator 40 high, 1 to 1039 are kept, while
        // 0 or 1040 gives 5.
        if (V.Integer(L"Top", Top))
            FForms.SetDesktopIndicatorTop(
                Monitor.Top() < Top && Top < Monitor.Top() + Monitor.Height() - RectHeight(Indicator) ? Top : 5);
        // With a monitor 1920 wide at origin 0 and an indicator 200 wide, 1 to 1719 are kept;
        // otherwise the left edge goes to 960, the middle of the monitor.
        if (V.Integer(L"Left", Left))
            FForms.SetDesktopIndicatorLeft(Monitor.Left() < Left &&
                                                   Left < Monitor.Left() + Monitor.Width() - RectWidth(Indicator)
                                               ? Left
                                               : Monitor.Left() + Monitor.Width() / 2);
        V.Integer(L"BorderWidth", BorderWidth);
        V.Color(L"Panel_Time_Font_Color", Panel_Time_Font_Color);
        V.Color(L"Panel_Time_Color", Panel_Time_Color);
        V.Color(L"Panel_Date_Font_Color", Panel_Date_Font_Color);
        V.Color(L"Panel_Date_Color", Panel_Date_Color);
        V.Color(L"Color_Led_Off", Color_Led_Off);
        V.Color(L"Color_Led_On", Color_Led_On);
        V.Boolean(L"IsShowDesktopIndicator", IsShowDesktopIndicator);
        V.Boolean(L"IsShowTime", IsShowTime);
        V.Boolean(L"IsShowDate", IsShowDate);
        V.Boolean(L"IsTransparent", IsTransparent);
        V.Integer(L"TransparentValue", TransparentValue);
        // Runs on the fields whether or not their keys were present. A transparency of 300 becomes
        // 255 but 50 becomes 200; a border width of 7 becomes 2 and -1 becomes 0.
        if constexpr (TVisitor::Loading) {
            if (TransparentValue > 255) TransparentValue = 255;
            if (TransparentValue < 100) TransparentValue = 200;
            if (BorderWidth > 3) BorderWidth = 2;
            if (BorderWidth < 0) BorderWidth = 0;
        }
        V.Color(L"Color_Main_Font", Color_Main_Font);
        V.Color(L"Color_Main_Background", Color_Main_Background);
        V.Boolean(L"IsColorsByLang", IsColorsByLang);
        V.List(L"SL_Lang_Color_Font", *SL_Lang_Color_Font);
        V.List(L"SL_Lang_Color_Background", *SL_Lang_Color_Background);
    }

    if (V.Section(L"DesktopBorder")) {
        V.Integer(L"DesktopBorderWidth", DesktopBorderWidth, {1, 8});
        V.Boolean(L"IsShowWorkareaBorder", IsShowWorkareaBorder);
        V.Boolean(L"ShowWorkareaBorder_L", ShowWorkareaBorder_L);
        V.Boolean(L"ShowWorkareaBorder_R", ShowWorkareaBorder_R);
        V.Boolean(L"ShowWorkareaBorder_T", ShowWorkareaBorder_T);
        V.Boolean(L"ShowWorkareaBorder_B", ShowWorkareaBorder_B);
        V.Boolean(L"IsShowTaskbarBorder", IsShowTaskbarBorder);
        V.Boolean(L"ShowTaskbarBorder_L", ShowTaskbarBorder_L);
        V.Boolean(L"ShowTaskbarBorder_R", ShowTaskbarBorder_R);
        V.Boolean(L"ShowTaskbarBorder_T", ShowTaskbarBorder_T);
        V.Boolean(L"ShowTaskbarBorder_B", ShowTaskbarBorder_B);
        V.List(L"SL_Lang_DesktopBorder_Color", *SL_Lang_DesktopBorder_Color);
    }

    if (V.Section(L"MouseIndicator")) {
        V.Boolean(L"MouseIndicator_IsShow", MouseIndicator_IsShow);
        V.Boolean(L"MouseIndicator_IsAutoHide", MouseIndicator_IsAutoHide);
        V.Integer(L"MouseIndicator_AutoHideSec", MouseIndicator_AutoHideSec, {1, 10});
        V.Boolean(L"MouseIndicator_IsTransparent", MouseIndicator_IsTransparent);
        V.Integer(L"MouseIndicator_TransparentValue", MouseIndicator_TransparentValue, {100, 255});
        V.Boolean(L"MouseIndicator_IsWindowInfo", MouseIndicator_IsWindowInfo);
        V.Boolean(L"MouseIndicator_IsShowTime", MouseIndicator_IsShowTime);
        V.Color(L"MouseIndicator_Panel_Time_Font_Color", MouseIndicator_Panel_Time_Font_Color);
        V.Color(L"MouseIndicator_Panel_Time_Color", MouseIndicator_Panel_Time_Color);
        V.Color(L"MouseIndicator_Color_Led_Off", MouseIndicator_Color_Led_Off);
        V.Color(L"MouseIndicator_Color_Led_On", MouseIndicator_Color_Led_On);
        V.Color(L"MouseIndicator_Color_Main_Font", MouseIndicator_Color_Main_Font);
        V.Color(L"MouseIndicator_Color_Main_Background", MouseIndicator_Color_Main_Background);
        V.Boolean(L"MouseIndicator_IsColorsByLang", MouseIndicator_IsColorsByLang);
        V.List(L"MouseIndicator_SL_Lang_Color_Font", *MouseIndicator_SL_Lang_Color_Font);
        V.List(L"MouseIndicator_SL_Lang_Color_Background", *MouseIndicator_SL_Lang_Color_Background);
    }

    if (V.Section(L"Exclude_WindowClass")) {
        V.Boolean(L"IsDontShowByWindowClass", IsDontShowByWindowClass);
        V.List(L"SL_Exclude_WindowClass", *SL_Exclude_WindowClass);
    }

    if (V.Section(L"Exclude_AppFileName")) {
        V.Boolean(L"IsDontShowByApplicationFilename", IsDontShowByApplicationFilename);
        V.List(L"SL_Exclude_AppFileName", *SL_Exclude_AppFileName);
    }

    if (V.Section(L"SystemTrayIndicator")) {
        V.Boolean(L"SystemTrayIndicator_IsShowCapsLockIndicator", SystemTrayIndicator_IsShowCapsLockIndicator);
        V.Boolean(L"SystemTrayIndicator_IsShowNumLockIndicator", SystemTrayIndicator_IsShowNumLockIndicator);
        V.Integer(L"SystemTrayIndicator_CapsLockIndicatorMode", SystemTrayIndicator_CapsLockIndicatorMode);
        V.Integer(L"SystemTrayIndicator_NumLockIndicatorMode", SystemTrayIndicator_NumLockIndicatorMode);
    }

    if (V.Section(L"CaretIndicator")) {
        V.Boolean(L"CaretIndicator_IsShow", CaretIndicator_IsShow);
        V.Boolean(L"CaretIndicator_IsShowCapsNum", CaretIndicator_IsShowCapsNum);
        V.Boolean(L"CaretIndicator_IsAutoHide", CaretIndicator_IsAutoHide);
        V.Integer(L"CaretIndicator_AutoHideSec", CaretIndicator_AutoHideSec, {1, 10});
        V.Boolean(L"CaretIndicator_IsTransparent", CaretIndicator_IsTransparent);
        V.Integer(L"CaretIndicator_TransparentValue", CaretIndicator_TransparentValue, {100, 255});
        V.Integer(L"CaretIndicator_Positon", CaretIndicator_Positon);  // the file's spelling
    }
}

String DamagedFileName(const String& Path) {
    // The extension keeps its dot and stays last: settings.json gives settings.damaged.json, then
    // settings.damaged-2.json. The name is free only at the time of the call, which is why
    // SaveToFile tests it again.
    const String Ext = ExtractFileExt(Path);
    const String Stem = Path.substr(0, Path.size() - Ext.size()) + L".damaged";
    String Name = Stem + Ext;
    for (int Number = 2; FileExists(Name); ++Number) Name = Stem + L"-" + IntToStr(Number) + Ext;
    return Name;
}

void TSettings::SaveToFile(const String& Path) {
    // If the unreadable file has been removed since the load, there is nothing to keep and the
    // save goes straight on.
    if (!FDamagedFile.empty() && FileExists(FDamagedFile)) {
        if (FileExists(FDamagedKeptAs)) FDamagedKeptAs = DamagedFileName(FDamagedFile);
        // MoveFileW does not replace an existing file, so an earlier kept file cannot be lost
        // here. Raising before the write leaves the unreadable file where it is.
        if (!MoveFileW(FDamagedFile.c_str(), FDamagedKeptAs.c_str()))
            throw EFCreateError(Format(L"The settings are not saved: the settings file \"%s\" that could not be "
                                       L"read cannot be kept as \"%s\".",
                                       FDamagedFile, FDamagedKeptAs));
    }
    // Cleared only after the move, so that a failed move is tried again by the next save. If the
    // write below fails, the old file has already been kept and must not be moved again.
    FDamagedFile.clear();
    FDamagedKeptAs.clear();
    const auto Document = CreateJsObject(L"{}");
    TFileWriter Writer(*Document);
    Exchange(Writer);
    TStringList Lines;
    Lines.SetText(Document->AsJSON(true, false));
    // The whole text is encoded in memory first, so an error in building it leaves the file
    // untouched.
    TMemoryStream Bytes;
    Lines.SaveToStream(&Bytes);
    const auto* Data = static_cast<const char*>(Bytes.Memory());
    WriteFileAtomically(Path, {Data, static_cast<size_t>(Bytes.Size())});
}

void TSettings::LoadFromFile(const String& Path) {
    // Without a file the fields keep their present values, and there is nothing to keep aside
    // later.
    if (!FileExists(Path)) return CentreMainWindow();
    try {
        const auto Document = ReadDocument(Path);
        // A trial read finds a bad value before anything is taken.
        TTrialFormValues Trial(FForms);
        // Takes the values in place of this object and is then dropped. It goes through the same
        // Exchange, so a key added there is covered by the trial without further work.
        TSettings Probe(Trial);
        TFileReader ProbeReader(*Document);
        Probe.Exchange(ProbeReader);
        // The second pass reads the document already parsed, not the file again, so it meets the
        // values the trial has just accepted.
        TFileReader Reader(*Document);
        Exchange(Reader);
    } catch (const Exception& E) {
        // Both names must be set before the error is raised: SaveToFile relies on them to move the
        // file aside, and the message promises the second one to the user.
        FDamagedFile = Path;
        FDamagedKeptAs = DamagedFileName(Path);
        CentreMainWindow();
        throw ESettingsFileError(
            Format(L"The settings file \"%s\" cannot be read: %s\r\n\r\n"
                   L"The default settings are used. When they are next saved, the file is kept as \"%s\".",
                   Path, E.Message, FDamagedKeptAs));
    }
}

void TSettings::CentreMainWindow() {
    // By size alone: the monitor's origin is not added.
    const TRect Window = FForms.MainWindowBounds();
    const TMonitor Monitor = Screen->PrimaryMonitor();
    // On a monitor of 1920 by 1080 a window of 800 by 600 gets top 540 - 300 = 240 and left 960 -
    // 400 = 560.
    FForms.SetMainWindowTop(Monitor.Height() / 2 - RectHeight(Window) / 2);
    FForms.SetMainWindowLeft(Monitor.Width() / 2 - RectWidth(Window) / 2);
}

void TSettings::BuildExcludeMatchLists() {
    const auto Build = [](TStringList& MatchList, bool IsOn, const TStringList& Entries) {
        // Emptied before the switch is tested, so that turning the exclusion off also drops the
        // names gathered earlier.
        MatchList.Clear();
        if (!IsOn) return;
        for (int32_t I = 0; I < Entries.Count(); ++I) {
            const String Entry = Entries[I];
            // "1:calc.exe" gives CALC.EXE, while "0:calc.exe" is passed over. The min keeps substr
            // within an entry that is just "1", where a start of 2 would throw. At most 256
            // characters of a name are taken.
            if (!Entry.empty() && Entry[0] == L'1')
                MatchList.Add(UpperCase(Entry.substr(std::min<size_t>(2, Entry.size()), 256)));
        }
    };
    Build(*ExcludeClassMatchList, IsDontShowByWindowClass, *SL_Exclude_WindowClass);
    Build(*ExcludeAppMatchList, IsDontShowByApplicationFilename, *SL_Exclude_AppFileName);
}

String ColorToHex(TColor Color) {
    // A system colour is first resolved, as its own value holds no red, green and blue. The low
    // byte is red: 0xCC6600 is written as 0066CC.
    const TColor RGB = ColorToRGB(Color);
    return IntToHex(RGB & 0xFF, 2) + IntToHex((RGB >> 8) & 0xFF, 2) + IntToHex((RGB >> 16) & 0xFF, 2);
}

TColor HexToColor(const String& Hex) {
    if (Trim(Hex).empty()) return clInfoBk;
    // The min lets a short text give empty pairs where substr would throw. The pairs are joined in
    // reverse, blue first: 0066CC becomes $CC6600.
    const auto Pair = [&](size_t Start) { return Hex.substr(std::min(Start, Hex.size()), 2); };
    return StringToColor(L"$" + Pair(4) + Pair(2) + Pair(0));
}

bool FindLangColor(const TStringList& List, const String& Country, TColor& Color) {
    // IndexOfName looks for the part before the equals sign, so the entry "US=0066CC" is found by
    // US.
    const int32_t Index = List.IndexOfName(Country);
    if (Index < 0) return false;
    try {
        Color = HexToColor(List.ValueFromIndex(Index));
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

TColor LangColor(const TStringList& List, const String& Country, TColor Default) {
    TColor Color;
    // Color has no value until FindLangColor succeeds, and it is read only in that case.
    return FindLangColor(List, Country, Color) ? Color : Default;
}
