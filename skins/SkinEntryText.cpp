/*
 * Converts one skin entry to and from comma text; the writer puts out five items, as many as the
 * reader looks at.
 */
#include "skins/SkinEntryText.h"

#include "frame/Classes.h"
#include "frame/SysUtils.h"

TSkEntryValues ReadEntryText(const String& S) {
    TSkEntryValues Values;
    TStringList Items;
    Items.SetCommaText(S);
    if (Items.Count() > 0) Values.SkinType = StrToIntDef(Items[0], 0);
    try {
        for (int32_t I = 1; I < std::min(Items.Count(), 5); ++I) Values.Colors[I - 1] = StringToColor(Items[I]);
    } catch (const EConvertError&) {
        // The colours read so far stay.
    }
    return Values;
}

String WriteEntryText(const TSkEntryValues& Values) {
    return Format(L"%d, %s, %s, %s, %s", Values.SkinType, ColorToString(Values.Colors[0]),
                  ColorToString(Values.Colors[1]), ColorToString(Values.Colors[2]), ColorToString(Values.Colors[3]));
}
