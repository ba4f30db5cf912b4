// The text form of one skin entry, "kind, colour1, colour2, colour3,
// colour4", apart from the skin model so that it stays portable.
#pragma once

#include "frame/Colors.h"

struct TSkEntryValues {
    int32_t SkinType = 0;
    TColor Colors[4] = {clNone, clNone, clNone, clNone};

    bool operator==(const TSkEntryValues&) const = default;
};

// The items of S as comma text: the kind (0 when it is no integer), then the
// colours. Missing items keep the reset values, and a colour that does not
// read ends the parse silently, the rest keeping theirs.
TSkEntryValues ReadEntryText(const String& S);
// Colours as their identifiers or "$" and eight hexadecimal digits.
String WriteEntryText(const TSkEntryValues& Values);
