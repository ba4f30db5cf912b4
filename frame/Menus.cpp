/*
 * Packs keys and modifiers into shortcuts and names them, keeps the tree of menu items, and shows
 * such a tree as a system popup menu. Popup builds a fresh system menu at each showing, numbering
 * the entries that can be chosen, then uses the number that comes back to find the item to click.
 * Items own their children, so freeing a root frees the whole tree.
 */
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

// Tries the cheap, fixed names first and asks the keyboard layout last. Empty when none of them
// knows the key.
String KeyName(WORD Key) {
    // The virtual key codes of letters and digits equal their character codes, so the key is its
    // own name.
    if ((Key >= L'A' && Key <= L'Z') || (Key >= L'0' && Key <= L'9')) return String(1, static_cast<Char>(Key));
    if (Key >= VK_F1 && Key <= VK_F24) return L"F" + std::to_wstring(Key - VK_F1 + 1);
    String Name = SpecialKeyName(Key);
    if (!Name.empty()) return Name;
    const UINT ScanCode = MapVirtualKeyW(Key, MAPVK_VK_TO_VSC);
    Char Buffer[64];
    // GetKeyNameTextW expects the scan code where a key message carries it, from bit 16 up: 0x1E
    // is passed as 0x1E0000.
    const int Length = ScanCode ? GetKeyNameTextW(static_cast<LONG>(ScanCode << 16), Buffer, 64) : 0;
    return String(Buffer, static_cast<size_t>(Length > 0 ? Length : 0));
}

}  // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift) {
    // The high byte holds the modifier flags, so a key reaching into it would be taken for
    // modifiers. Ctrl with S (0x53) gives 0x4053.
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

// ---- Menu items ------------------------------------------------------------------

TMenuItem::~TMenuItem() {
    while (!FItems.empty()) Delete(Count() - 1);
}

// Item must have been made with new, because Delete frees it with delete.
void TMenuItem::Add(TMenuItem* Item) {
    Item->FParent = this;
    FItems.push_back(Item);
}

void TMenuItem::Delete(int32_t Index) {
    // A bad index, a negative one included, throws from at() here, before the list is touched.
    TMenuItem* Item = Items(Index);
    FItems.erase(FItems.begin() + Index);
    delete Item;
}

// ---- Popup menus ---------------------------------------------------------------

namespace {

// The system menu of Item's entries; Commands receives each entry at its
// command id less one.
HMENU BuildSystemMenu(TMenuItem* Item, std::vector<TMenuItem*>& Commands) {
    HMENU Menu = CreatePopupMenu();
    for (int32_t I = 0; I < Item->Count(); ++I) {
        TMenuItem* Entry = Item->Items(I);
        if (Entry->IsLine()) {
            AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT Flags = MF_STRING;
        if (Entry->Checked()) Flags |= MF_CHECKED;
        if (!Entry->Enabled()) Flags |= MF_GRAYED;
        UINT_PTR Id;
        // An entry with children is not a command: its id is the submenu's handle. The recursion
        // shares Commands, so numbering runs on through the levels: Open, a submenu of A and B,
        // then Exit give 1, 2, 3 and 4 in depth-first order.
        if (Entry->Count() > 0) {
            Flags |= MF_POPUP;
            Id = reinterpret_cast<UINT_PTR>(BuildSystemMenu(Entry, Commands));
        } else {
            Commands.push_back(Entry);
            // Taken after the push, so ids start at 1 and 0 stays free to mean that nothing was
            // chosen.
            Id = Commands.size();
        }
        AppendMenuW(Menu, Flags, Id, Entry->Caption().c_str());
    }
    return Menu;
}

}  // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int32_t X, int32_t Y) {
    FPopupPoint = TPoint{X, Y};
    // Runs before the system menu is built, so a handler can still add, check or disable items for
    // this showing.
    if (OnPopup) OnPopup(this);
    std::vector<TMenuItem*> Commands;
    HMENU Menu = BuildSystemMenu(FItems.get(), Commands);
    auto* Control = dynamic_cast<TWinControl*>(FPopupComponent);
    HWND Owner = Control && Control->HandleAllocated() ? Control->Handle() : GetActiveWindow();
    // TPM_RETURNCMD makes the call return the chosen id instead of sending it to the owner window
    // as a command.
    UINT Flags = TPM_RETURNCMD | (FTrackButton == tbRightButton ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON);
    if (FAlignment == paRight) Flags |= TPM_RIGHTALIGN;
    if (FAlignment == paCenter) Flags |= TPM_CENTERALIGN;
    const UINT Command = static_cast<UINT>(TrackPopupMenuEx(Menu, Flags, X, Y, Owner, nullptr));
    // Takes the submenus with it, as they are attached to Menu.
    DestroyMenu(Menu);
    if (Command > 0 && Command <= Commands.size()) Commands[Command - 1]->Click();
}
