/*
 * Decodes the bytes once and puts the text through four round trips, each comparing what was read
 * or written first with a second pass, not with the raw input. The colour check works on the items
 * that the comma text check leaves in a shared list.
 */
#include "SkinTextFuzz.h"

#include "frame/IniFiles.h"
#include "skins/SkinEntryText.h"

namespace {

// The INI text a memory INI file makes of Lines.
String IniTextOf(const TStrings& Lines) {
    TMemIniFile MemIni;
    MemIni.SetStrings(&Lines);
    TStringList Written;
    MemIni.GetStrings(&Written);
    return Written.Text();
}

String CheckIni(const String& Text) {
    TStringList Lines;
    Lines.SetText(Text);
    const String Written = IniTextOf(Lines);
    // The first pass may normalise the input, so only its output has to survive a second pass
    // unchanged.
    Lines.SetText(Written);
    return IniTextOf(Lines) == Written ? String() : L"written INI text reads back different";
}

// Each item that reads as a colour writes as a text that reads back the same.
String CheckColors(const TStringList& Items) {
    for (int32_t I = 0; I < Items.Count(); ++I) {
        TColor Color;
        try {
            Color = StringToColor(Items[I]);
        } catch (const EConvertError&) {
            continue;
        }
        // Outside the try, so a written colour that cannot be read back throws instead of being
        // skipped.
        if (StringToColor(ColorToString(Color)) != Color) return L"a colour text reads back different";
    }
    return String();
}

String CheckCommaText(const String& Text, TStringList& Items) {
    Items.SetCommaText(Text);
    TStringList Again;
    Again.SetCommaText(Items.CommaText());
    // Equal counts keep Again[I] in range below.
    if (Again.Count() != Items.Count()) return L"comma text reads back with another count";
    for (int32_t I = 0; I < Items.Count(); ++I)
        if (Again[I] != Items[I]) return L"comma text reads back different";
    return String();
}

String CheckEntry(const String& Text) {
    const TSkEntryValues Values = ReadEntryText(Text);
    return ReadEntryText(WriteEntryText(Values)) == Values ? String() : L"an entry text reads back different";
}

}  // namespace

String FuzzSkinText(const uint8_t* Data, size_t Size) {
    const String Text = UTF8Decode(UTF8String(reinterpret_cast<const char*>(Data), Size));
    TStringList Items;
    // Braces evaluate left to right, so Items is filled before CheckColors reads it; all four
    // checks run before the first failure is returned.
    for (String Failed : {CheckIni(Text), CheckCommaText(Text, Items), CheckColors(Items), CheckEntry(Text)})
        if (!Failed.empty()) return Failed;
    return String();
}
