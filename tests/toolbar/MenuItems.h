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

// An item whose viewer measures a fixed size.
class TSizedItem : public TTBCustomItem {
public:
    TSizedItem(int32_t Width, int32_t Height) : TTBCustomItem(nullptr), Size{Width, Height} {}
    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
    TSize Size;
};

class TSizedViewer : public TTBItemViewer {
public:
    using TTBItemViewer::TTBItemViewer;
    void MeasureSize(TCanvas*, int32_t& Width, int32_t& Height) override {
        Width = static_cast<TSizedItem*>(Item())->Size.cx;
        Height = static_cast<TSizedItem*>(Item())->Size.cy;
    }
};

inline TTBItemViewerClass TSizedItem::GetItemViewerClass(TTBView*) { return CreateItemViewer<TSizedViewer>; }
