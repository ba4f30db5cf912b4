/*
 * Rebuilds a tree's column menu when it is about to be shown and carries out the command the user
 * picks. Popup finds the tree through the popup component, removes the items it made before, and
 * asks an event for each column how its item should appear. A column item carries its column index
 * in Tag, which ColumnItemClick reads back to flip that column's visibility. The two sizing
 * commands hand over to the header's AutoFitColumns.
 */
#include "vtree/HeaderPopup.h"

#include "vtree/BaseTree.h"

TVTMenuItem::TVTMenuItem(TComponent* AOwner, const String& ACaption, const TNotifyEvent& AClickHandler)
    : TMenuItem(AOwner) {
    SetCaption(ACaption);
    OnClick = AClickHandler;
}

// Null when the popup component is unset or is not a tree, so the methods that dereference the
// result test it first.
TBaseVirtualTree* TVTHeaderPopupMenu::Tree() const { return dynamic_cast<TBaseVirtualTree*>(PopupComponent()); }

// Cmd is reset first, so without a handler, or with one that leaves it alone, the item is shown
// enabled.
void TVTHeaderPopupMenu::DoAddHeaderPopupItem(TColumnIndex Column, TAddPopupItemType& Cmd) {
    Cmd = apNormal;
    if (OnAddHeaderPopupItem) OnAddHeaderPopupItem(Tree(), Column, Cmd);
}

void TVTHeaderPopupMenu::DoColumnChange(TColumnIndex Column, bool Visible) {
    if (OnColumnChange) OnColumnChange(Tree(), Column, Visible);
}

void TVTHeaderPopupMenu::Popup(int32_t X, int32_t Y) {
    TBaseVirtualTree* Owner = Tree();
    if (!Owner) return TPopupMenu::Popup(X, Y);
    TMenuItem* Root = Items();
    // Runs backwards because a deletion shifts the later items down. Items of other classes stay
    // in the menu.
    for (int32_t I = Root->Count() - 1; I >= 0; --I)
        if (dynamic_cast<TVTMenuItem*>(Root->Items(I))) Root->Delete(I);
    if (FOptions.Contains(poResizeToFitItem)) {
        Root->Add(new TVTMenuItem(nullptr, L"Size &Column to Fit", [this](TObject* Sender) { SizeColumnToFitClick(Sender); }));
        Root->Add(new TVTMenuItem(nullptr, L"Size &All Columns to Fit",
                                  [this](TObject* Sender) { SizeAllColumnsToFitClick(Sender); }));
        // The separator is a TVTMenuItem too, so the next rebuild removes it with the rest.
        Root->Add(new TVTMenuItem(nullptr, L"-", nullptr));
    }
    TVTHeader* Header = Owner->Header();
    SetImages(Header->Options().Contains(hoShowImages) ? Header->Images() : nullptr);
    TVirtualTreeColumns* Columns = Header->Columns();
    int32_t VisibleCount = 0;
    TVTMenuItem* LastVisible = nullptr;
    for (int32_t I = 0; I < Columns->Count(); ++I) {
        const TColumnIndex Index =
            FOptions.Contains(poOriginalOrder) ? I : Columns->ColumnFromPosition(static_cast<TColumnPosition>(I));
        TVirtualTreeColumn* Column = Columns->Items(Index);
        const bool Visible = Column->Options().Contains(coVisible);
        // Counted before the event can hide the item: with two visible columns, one of them
        // answered apHidden, the count is 2 and the other item stays enabled.
        if (Visible) ++VisibleCount;
        TAddPopupItemType Cmd = apNormal;
        DoAddHeaderPopupItem(Index, Cmd);
        if (Cmd == apHidden) continue;
        auto* Item = new TVTMenuItem(nullptr, Column->Text(), [this](TObject* Sender) { ColumnItemClick(Sender); });
        Item->SetTag(Index);
        Item->SetHint(Column->Hint());
        Item->SetImageIndex(Column->ImageIndex());
        Item->SetChecked(Visible);
        Item->SetEnabled(Cmd != apDisabled);
        Root->Add(Item);
        if (Visible && Cmd != apDisabled) LastVisible = Item;
    }
    // The last visible column stays unless hiding every column is allowed.
    if (VisibleCount == 1 && LastVisible && !FOptions.Contains(poAllowHideAll)) LastVisible->SetEnabled(false);
    TPopupMenu::Popup(X, Y);
}

void TVTHeaderPopupMenu::ColumnItemClick(TObject* Sender) {
    TBaseVirtualTree* Owner = Tree();
    if (!Owner) return;
    auto* Item = static_cast<TMenuItem*>(Sender);
    TVirtualTreeColumn* Column = Owner->Header()->Columns()->Items(static_cast<TColumnIndex>(Item->Tag()));
    TVTColumnOptions Options = Column->Options();
    // The check mark set by Popup is taken as the state before the click, so a checked item hides
    // its column.
    if (Item->Checked())
        Options.Exclude(coVisible);
    else
        Options.Include(coVisible);
    Column->SetOptions(Options);
    DoColumnChange(Column->Index(), Options.Contains(coVisible));
}

void TVTHeaderPopupMenu::SizeColumnToFitClick(TObject*) {
    TBaseVirtualTree* Owner = Tree();
    if (!Owner || !Owner->HandleAllocated()) return;
    TVTHeader* Header = Owner->Header();
    POINT P = PopupPoint();
    P.y += Header->Height();
    ScreenToClient(Owner->Handle(), &P);
    TVirtualTreeColumns* Columns = Header->Columns();
    const TColumnIndex Column = Columns->ColumnFromPosition(TPoint{P.x, P.y}, true);
    if (Column < 0) return;
    // AutoFitColumns expects positions, not indexes; the same position at both ends limits the fit
    // to this column.
    const auto Position = static_cast<int32_t>(Columns->Items(Column)->Position());
    Header->AutoFitColumns(true, smaUseColumnOption, Position, Position);
}

void TVTHeaderPopupMenu::SizeAllColumnsToFitClick(TObject*) {
    if (TBaseVirtualTree* Owner = Tree()) Owner->Header()->AutoFitColumns();
}
