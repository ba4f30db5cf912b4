// The header's column menu: one check item per column to show or hide it,
// optionally after two commands that fit column widths to their content.
#pragma once

#include "frame/Menus.h"
#include "vtree/Types.h"

enum TVTHeaderPopupOption { poOriginalOrder, poAllowHideAll, poResizeToFitItem };
using TVTHeaderPopupOptions = TSet<TVTHeaderPopupOption, 8>;

// The items the column menu makes, so that it can tell them from others.
class TVTMenuItem : public TMenuItem {
public:
    TVTMenuItem(TComponent* AOwner, const String& ACaption, const TNotifyEvent& AClickHandler);
};

class TVTHeaderPopupMenu : public TPopupMenu {
public:
    explicit TVTHeaderPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {}

    // Rebuilds the column items for the tree named as popup component, then shows the menu.
    void Popup(int32_t X, int32_t Y) override;

    const TVTHeaderPopupOptions& Options() const { return FOptions; }
    void SetOptions(const TVTHeaderPopupOptions& Value) { FOptions = Value; }
    TVTHeaderAddPopupItemEvent OnAddHeaderPopupItem;
    TColumnChangeEvent OnColumnChange;

protected:
    virtual void DoAddHeaderPopupItem(TColumnIndex Column, TAddPopupItemType& Cmd);
    virtual void DoColumnChange(TColumnIndex Column, bool Visible);
    virtual void ColumnItemClick(TObject* Sender);

private:
    TBaseVirtualTree* Tree() const;
    void SizeColumnToFitClick(TObject* Sender);
    void SizeAllColumnsToFitClick(TObject* Sender);
    TVTHeaderPopupOptions FOptions{poResizeToFitItem};
};
