// Building item trees in the menu tests.
#pragma once

#include "toolbar/Item.h"

// A new subitem of Parent, which becomes a submenu item.
inline TTBCustomItem* AddItem(TTBCustomItem* Parent, const wchar_t* Caption) {
    auto* Item = new TTBCustomItem(nullptr);
    Item->SetCaption(Caption);
    Parent->Add(Item);
    Parent->SetItemStyle(Parent->ItemStyle() | tbisSubmenu);
    return Item;
}
