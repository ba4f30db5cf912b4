// Menus: keyboard shortcuts.
#pragma once

#include "Controls.h"

// ---- Shortcuts ---------------------------------------------------------------

// A virtual-key code in the low byte with the modifier bits above; 0 = none.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// The shortcut of a key with Shift, Ctrl and Alt taken from Shift; 0 when the
// key does not fit in the low byte.
TShortCut ShortCut(WORD Key, TShiftState Shift);
// "Shift+Ctrl+Alt+" as held, then the key's name ("A", "F5", "Del"); empty
// for a key without a name.
String ShortCutToText(TShortCut ShortCut);
