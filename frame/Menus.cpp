#include "Menus.h"

namespace {

// Names of the keys whose system names vary or are long.
String SpecialKeyName(WORD Key) {
    switch (Key) {
    case VK_BACK: return L"BkSp";
    case VK_TAB: return L"Tab";
    case VK_ESCAPE: return L"Esc";
    case VK_RETURN: return L"Enter";
    case VK_SPACE: return L"Space";
    case VK_PRIOR: return L"PgUp";
    case VK_NEXT: return L"PgDn";
    case VK_END: return L"End";
    case VK_HOME: return L"Home";
    case VK_LEFT: return L"Left";
    case VK_UP: return L"Up";
    case VK_RIGHT: return L"Right";
    case VK_DOWN: return L"Down";
    case VK_INSERT: return L"Ins";
    case VK_DELETE: return L"Del";
    }
    return {};
}

String KeyName(WORD Key) {
    if ((Key >= L'A' && Key <= L'Z') || (Key >= L'0' && Key <= L'9')) return String(1, static_cast<Char>(Key));
    if (Key >= VK_F1 && Key <= VK_F24) return L"F" + std::to_wstring(Key - VK_F1 + 1);
    String Name = SpecialKeyName(Key);
    if (!Name.empty()) return Name;
    const UINT ScanCode = MapVirtualKeyW(Key, MAPVK_VK_TO_VSC);
    Char Buffer[64];
    const int Length = ScanCode ? GetKeyNameTextW(static_cast<LONG>(ScanCode << 16), Buffer, 64) : 0;
    return String(Buffer, static_cast<size_t>(Length > 0 ? Length : 0));
}

}  // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift) {
    if (Key & 0xFF00) return scNone;
    TShortCut Result = Key;
    if (Shift.Contains(ssShift)) Result |= scShift;
    if (Shift.Contains(ssCtrl)) Result |= scCtrl;
    if (Shift.Contains(ssAlt)) Result |= scAlt;
    return Result;
}

String ShortCutToText(TShortCut ShortCut) {
    const String Name = KeyName(ShortCut & 0xFF);
    if (Name.empty()) return {};
    String Result;
    if (ShortCut & scShift) Result += L"Shift+";
    if (ShortCut & scCtrl) Result += L"Ctrl+";
    if (ShortCut & scAlt) Result += L"Alt+";
    return Result + Name;
}
