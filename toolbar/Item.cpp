/*
 * Implements a tree of toolbar items in which a parent owns its subitems and an item reports its
 * changes to registered handlers. A setter stores the value and, if it differs, notifies through
 * the parent; the notification first travels outwards through embedded groups and linked items,
 * then reaches the handlers registered on the item itself. Options are inherited down the tree,
 * image lists are looked up along it, and an action feeds its properties in through a link object.
 * Destruction follows a fixed order: pending clicks, subitems and parent first, then the links,
 * then the lists that others still use to unregister. Group, separator and control items at the
 * end adjust style flags, viewer or ownership.
 */
#include "toolbar/Item.h"

namespace {

// Stops a relay that would otherwise circle for ever among items linked to one another. Depths 0
// to 10 relay on.
constexpr int32_t MaxRelayDepth = 10;

[[noreturn]] void IndexOutOfRange() { throw ETBItemError(L"Toolbar item index out of range"); }

// The list holds bare pointers, so whoever removes a registration has to delete it.
TItemChangedNotificationData* Registration(TList* List, int32_t Index) {
    return static_cast<TItemChangedNotificationData*>(List->Items(Index));
}

// Options whose change alters an item's size in its views.
const TTBItemOptions ResizingOptions{tboDefault,  tboDropdownArrow, tboImageAboveCaption, tboNoRotation,
                                     tboSameWidth, tboToolbarStyle,  tboToolbarSize};

// A list that binds its images at first use is not made to bind them just
// to be recorded: its size is unknown until then, and its binding tells
// the change link.
TPoint RecordedSize(TCustomImageList* List) {
    // No list and an unbound list both give (-1,-1), so replacing one by the other does not count
    // as a change of size.
    return List && !List->BindingPending() ? ImageListSize(List) : Point(-1, -1);
}

}  // namespace

TTBItemOptions NormalizeItemOptions(TTBItemOptions Options) {
    // tboToolbarSize has no effect of its own and is dropped without tboToolbarStyle.
    if (!Options.Contains(tboToolbarStyle)) Options.Exclude(tboToolbarSize);
    return Options;
}

// Follows one link, not a chain of them.
TTBCustomItem* SubitemsHolderOf(TTBCustomItem* Item) { return Item->LinkSubitems() ? Item->LinkSubitems() : Item; }

// A component that is an item itself wins over one that merely hosts a root item; null means it is
// neither.
TTBCustomItem* ItemFromComponent(TComponent* Component) {
    if (auto* Item = dynamic_cast<TTBCustomItem*>(Component)) return Item;
    if (auto* Host = dynamic_cast<ITBItems*>(Component)) return Host->GetRootItem();
    return nullptr;
}

// ---- Life ---------------------------------------------------------------------------

// The thread's count of live items and viewers (ItemClicks.cpp).
void LiveItemCreated();
void LiveItemFreed();

TTBCustomItem::TTBCustomItem(TComponent* AOwner) : TComponent(AOwner) { LiveItemCreated(); }

// Leaving the tree happens here because the object is still whole and overrides in derived items
// run, which they no longer would in the base destructor.
void TTBCustomItem::BeforeDestruction() {
    TComponent::BeforeDestruction();
    LeaveTree();
}

// This form of delete receives the object before any destructor has run, so running it and
// releasing the memory are left to DestroyWhole.
void TTBCustomItem::operator delete(TTBCustomItem* Item, std::destroying_delete_t) { DestroyWhole(Item); }

void* TTBCustomItem::operator new(size_t Size) { return ::operator new(Size); }

// Gives back a block from operator new above, for instance when a constructor throws.
void TTBCustomItem::operator delete(void* Block) { ::operator delete(Block); }

// Can run twice: after the first pass there are neither subitems nor a parent, so the call in the
// destructor finds nothing left to detach.
void TTBCustomItem::LeaveTree() {
    CancelPendingClicks(this);
    Clear();
    if (FParent) FParent->Remove(this);
}

TTBCustomItem::~TTBCustomItem() {
    Destroying();
    // Only an item that is not freed by delete (a local or member object)
    // is still in its tree here, where no override of a derived item runs.
    LeaveTree();
    FreeAndNil(FItems);
    FreeAndNil(FActionLink);
    FreeAndNil(FImagesChangeLink);
    FreeAndNil(FSubMenuImagesChangeLink);
    // Items that link to this one and views that show it still unregister
    // from it as they hear that it goes.
    SendFreeNotifications();
    // The registrations outlast SendFreeNotifications, because views call UnregisterNotification
    // while they hear of the end.
    if (FNotifyList) {
        for (int32_t I = 0; I < FNotifyList->Count(); ++I) delete Registration(FNotifyList, I);
        FreeAndNil(FNotifyList);
    }
    // Kept until now because an item linking to this one removes itself from this list in
    // SetLinkSubitems.
    FreeAndNil(FLinkParents);
    LiveItemFreed();
}

// ---- Subitems -----------------------------------------------------------------------

TTBCustomItem* TTBCustomItem::GetItem(int32_t Index) const {
    if (!FItems || Index < 0 || Index >= FItems->Count()) IndexOutOfRange();
    return static_cast<TTBCustomItem*>(FItems->Items(Index));
}

void TTBCustomItem::Insert(int32_t NewIndex, TTBCustomItem* AItem) {
    // An item has at most one parent, so it must be removed from the old one first. Both checks
    // come before any change and leave the tree untouched if they throw.
    if (AItem->FParent) throw ETBItemError(L"Toolbar item already inserted");
    if (NewIndex < 0 || NewIndex > Count()) IndexOutOfRange();
    if (!FItems) FItems = new TList;
    FItems->Insert(NewIndex, AItem);
    // The item is in the list and knows its parent before handlers hear of it, so they can look it
    // up.
    AItem->FParent = this;
    ViewBeginUpdate();
    // Ends the update even if a handler throws; otherwise the views would wait for an end that
    // never comes.
    TFinally End([this] { ViewEndUpdate(); });
    Notify(tbicInserted, NewIndex, AItem);
    // Inherited options depend on the new parent, so they are worked out once the item is in
    // place.
    AItem->RecalcEffectiveOptions();
}

// Detaches the item without freeing it; from here on it belongs to the caller.
void TTBCustomItem::Delete(int32_t Index) {
    TTBCustomItem* Item = GetItem(Index);
    // Handlers are told while the item is still at Index and still has its parent.
    Notify(tbicDeleting, Index, Item);
    Item->FParent = nullptr;
    FItems->Delete(Index);
}

int32_t TTBCustomItem::IndexOf(TTBCustomItem* AItem) const { return FItems ? FItems->IndexOf(AItem) : -1; }

void TTBCustomItem::Remove(TTBCustomItem* Item) {
    const int32_t Index = IndexOf(Item);
    if (Index >= 0) Delete(Index);
}

void TTBCustomItem::Clear() {
    while (Count() > 0) {
        TTBCustomItem* Last = GetItem(Count() - 1);
        // The loop ends because a freed item takes itself out of this one through LeaveTree and
        // Remove. Going from the end avoids shifting the others.
        FreeAndNil(Last);
    }
}

// NewIndex is the position after the item has been taken out: moving 0 to 2 in A, B, C leaves B, C
// and then gives B, C, A. That is why NewIndex may not equal Count, as it may for Insert.
void TTBCustomItem::Move(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    if (NewIndex < 0 || NewIndex >= Count()) IndexOutOfRange();
    TTBCustomItem* Item = GetItem(CurIndex);
    // Views see a deletion and an insertion, held together by one outer update.
    ViewBeginUpdate();
    TFinally End([this] { ViewEndUpdate(); });
    Delete(CurIndex);
    Insert(NewIndex, Item);
}

// ---- Notifications ----------------------------------------------------------------------

void TTBCustomItem::RegisterNotification(TTBItemChangedProc ANotify) {
    if (!FNotifyList) FNotifyList = new TList;
    for (int32_t I = 0; I < FNotifyList->Count(); ++I) {
        TItemChangedNotificationData* Data = Registration(FNotifyList, I);
        // A handler registered twice is still called once per change, but has to be unregistered
        // twice.
        if (Data->Proc == ANotify) {
            ++Data->RefCount;
            return;
        }
    }
    auto* Data = new TItemChangedNotificationData;
    Data->Proc = ANotify;
    Data->RefCount = 1;
    FNotifyList->Add(Data);
}

void TTBCustomItem::UnregisterNotification(TTBItemChangedProc ANotify) {
    if (!FNotifyList) return;
    for (int32_t I = 0; I < FNotifyList->Count(); ++I) {
        TItemChangedNotificationData* Data = Registration(FNotifyList, I);
        if (Data->Proc != ANotify) continue;
        if (--Data->RefCount == 0) {
            FNotifyList->Delete(I);
            delete Data;
            // The list itself goes with its last entry, so RelayNotification has to test the
            // pointer again after each handler.
            if (FNotifyList->Count() == 0) FreeAndNil(FNotifyList);
        }
        return;
    }
}

void TTBCustomItem::Notify(TTBItemChangedAction Action, int32_t Index, TTBCustomItem* Item) {
    RelayNotification(this, 0, Action, Index, Item);
}

// Passes the change outwards first, then calls the handlers registered here. Handlers receive the
// item the change came from and, as their second argument, whether it was relayed. Index and Item
// pass through unchanged.
void TTBCustomItem::RelayNotification(TTBCustomItem* Origin, int32_t Depth, TTBItemChangedAction Action,
                                      int32_t Index, TTBCustomItem* Item) {
    auto RelayThrough = [&](TTBCustomItem* Group, TTBCustomItem* RelayedOrigin) {
        // Only an embedded group shows its subitems among those of its parent, so only there does
        // the parent have to hear of them.
        if (Depth <= MaxRelayDepth && Group->FItemStyle.Contains(tbisEmbeddedGroup) && Group->FParent)
            Group->FParent->RelayNotification(RelayedOrigin, Depth + 1, Action, Index, Item);
    };
    RelayThrough(this, Origin);
    if (FLinkParents)
        for (int32_t I = 0; FLinkParents && I < FLinkParents->Count(); ++I) {
            auto* LinkParent = static_cast<TTBCustomItem*>(FLinkParents->Items(I));
            // When the change starts here, the link parent takes over as origin, because the
            // container being told holds the link parent and not this item.
            if (LinkParent != FParent) RelayThrough(LinkParent, Origin == this ? LinkParent : Origin);
        }
    // A handler may unregister itself or others: move on only when the slot
    // still holds the handler just called.
    int32_t I = 0;
    while (FNotifyList && I < FNotifyList->Count()) {
        // Copied because the handler may delete its own registration. With handlers A, B, C, if A
        // unregisters itself, slot 0 holds B afterwards; the comparison below fails, the index
        // stays at 0 and B is called next.
        const TTBItemChangedProc Proc = Registration(FNotifyList, I)->Proc;
        Proc(Origin, Origin != this, Action, Index, Item);
        if (!FNotifyList || I >= FNotifyList->Count()) break;
        if (Registration(FNotifyList, I)->Proc == Proc) ++I;
    }
}

// Each begin needs its matching end; callers ensure this with TFinally.
void TTBCustomItem::ViewBeginUpdate() { Notify(tbicSubitemsBeginUpdate, -1, nullptr); }
void TTBCustomItem::ViewEndUpdate() { Notify(tbicSubitemsEndUpdate, -1, nullptr); }

// An item is shown by the views of its parent, so the notice goes there, with the item as
// argument. Without a parent there is nobody to tell.
void TTBCustomItem::NotifyParentOfChange(bool NeedResize) {
    if (FParent) FParent->Notify(NeedResize ? tbicInvalidateAndResize : tbicInvalidate, -1, this);
}

void TTBCustomItem::SetName(const String& NewName) {
    if (NewName == Name()) return;
    TComponent::SetName(NewName);
    if (FParent) FParent->Notify(tbicNameChanged, -1, this);
}

// ---- Properties ---------------------------------------------------------------------

void TTBCustomItem::SetCaption(const String& Value) {
    // Changes both stores the value and reports whether it differed, so setting the same value
    // again causes no notice.
    if (Changes(FCaption, Value)) NotifyParentOfChange(true);
}

void TTBCustomItem::SetChecked(bool Value) {
    if (!Changes(FChecked, Value)) return;
    NotifyParentOfChange(false);
    // The siblings are set to false, which does not lead back here, so the recursion ends after
    // one step.
    if (Value) UncheckGroupSiblings();
}

void TTBCustomItem::SetDisplayMode(TTBItemDisplayMode Value) {
    if (Changes(FDisplayMode, Value)) NotifyParentOfChange(true);
}

void TTBCustomItem::SetEnabled(bool Value) {
    if (Changes(FEnabled, Value)) AfterEnabledChange();
}

void TTBCustomItem::SetGroupIndex(int32_t Value) {
    // A checked item that joins another group becomes the checked one there, so the others of that
    // group are cleared.
    if (Changes(FGroupIndex, Value) && FChecked) UncheckGroupSiblings();
}

void TTBCustomItem::SetInheritOptions(bool Value) {
    if (Changes(FInheritOptions, Value)) RecalcEffectiveOptions();
}

void TTBCustomItem::SetMaskOptions(TTBItemOptions Value) {
    if (Changes(FMaskOptions, Value)) RecalcEffectiveOptions();
}

void TTBCustomItem::SetOptions(TTBItemOptions Value) {
    // Normalizing before the comparison means that adding tboToolbarSize without tboToolbarStyle
    // counts as no change.
    if (Changes(FOptions, NormalizeItemOptions(Value))) RecalcEffectiveOptions();
}

void TTBCustomItem::SetRadioItem(bool Value) {
    if (Changes(FRadioItem, Value)) NotifyParentOfChange(false);
}

void TTBCustomItem::SetVisible(bool Value) {
    if (Changes(FVisible, Value)) NotifyParentOfChange(true);
}

void TTBCustomItem::AfterEnabledChange() { NotifyParentOfChange(false); }

// The mask removes inherited options but not the item's own, which are added last. If the parent
// has {tboDefault, tboSameWidth}, the mask is {tboSameWidth} and the own options are
// {tboNoRotation}, the result is {tboNoRotation}. tboDefault is not inherited.
void TTBCustomItem::RecalcEffectiveOptions() {
    TTBItemOptions Inherited;
    if (FInheritOptions && FParent) Inherited = FParent->FEffectiveOptions - tboDefault;
    const TTBItemOptions New = NormalizeItemOptions((Inherited - FMaskOptions) | FOptions);
    // Subitems depend on this result, so if it is unchanged the descent can stop here.
    if (New == FEffectiveOptions) return;
    const TTBItemOptions Old = FEffectiveOptions;
    FEffectiveOptions = New;
    // A change in other options sends no notice from here. The new value is already stored, since
    // subitems read it from their parent below.
    if (!((Old & ResizingOptions) == (New & ResizingOptions))) NotifyParentOfChange(true);
    for (int32_t I = 0; I < Count(); ++I)
        if (GetItem(I)->FInheritOptions) GetItem(I)->RecalcEffectiveOptions();
}

void TTBCustomItem::UncheckGroupSiblings() {
    // Group 0 means that the item belongs to no group.
    if (FGroupIndex == 0 || !FParent) return;
    for (int32_t I = 0; I < FParent->Count(); ++I) {
        TTBCustomItem* Sibling = FParent->GetItem(I);
        if (Sibling != this && Sibling->FGroupIndex == FGroupIndex) Sibling->SetChecked(false);
    }
}

// ---- Images ---------------------------------------------------------------------------

bool TTBCustomItem::ChangeImageList(TCustomImageList*& ListField, TCustomImageList* NewList,
                                    TTBImageChangeLink*& LinkField) {
    // Taken before the list is replaced. The function tells its caller whether the recorded size
    // changed, so swapping one 16x16 list for another asks for a redraw but no new layout.
    const TPoint OldSize = RecordedSize(ListField);
    if (ListField && LinkField) ListField->UnRegisterChanges(LinkField);
    const bool HadList = ListField != nullptr;
    ListField = NewList;
    if (!NewList) {
        // Without a list the link is not needed; the size counts as changed if there was a list
        // before.
        FreeAndNil(LinkField);
        return HadList;
    }
    const TPoint NewSize = RecordedSize(NewList);
    if (!LinkField) {
        LinkField = new TTBImageChangeLink;
        LinkField->FLastWidth = NewSize.x;
        LinkField->FLastHeight = NewSize.y;
        LinkField->OnChange = [this](TObject* Sender) { ImageListChanged(Sender); };
    }
    NewList->RegisterChanges(LinkField);
    // Without this notice a freed list would leave a dangling pointer; ForgetFreedComponent
    // answers it.
    NewList->FreeNotification(this);
    return NewSize.x != OldSize.x || NewSize.y != OldSize.y;
}

void TTBCustomItem::SetImages(TCustomImageList* Value) {
    // The parent is told in either case; the result only decides whether it has to lay out again.
    if (FImages != Value) NotifyParentOfChange(ChangeImageList(FImages, Value, FImagesChangeLink));
}

void TTBCustomItem::SetSubMenuImages(TCustomImageList* Value) {
    if (FSubMenuImages == Value) return;
    ChangeImageList(FSubMenuImages, Value, FSubMenuImagesChangeLink);
    SubMenuImagesUpdated();
}

void TTBCustomItem::ImageListChanged(TObject* Sender) {
    auto StoreSize = [](TTBImageChangeLink* Link, TCustomImageList* List) {
        // The comparison has to come before the new size is recorded.
        const bool Changed = Link->FLastWidth != List->Width() || Link->FLastHeight != List->Height();
        Link->FLastWidth = List->Width();
        Link->FLastHeight = List->Height();
        return Changed;
    };
    if (Sender == FSubMenuImages) {
        StoreSize(FSubMenuImagesChangeLink, FSubMenuImages);
        SubMenuImagesUpdated();
        return;
    }
    // The list may have gained, lost or renamed images, so index and name are matched before the
    // redraw.
    SyncImageName();
    NotifyParentOfChange(FImages && FImagesChangeLink && StoreSize(FImagesChangeLink, FImages));
}

void TTBCustomItem::SubMenuImagesUpdated() {
    // Subitems may take their images from this list, so their names are matched before the views
    // hear of the change.
    for (int32_t I = 0; I < Count(); ++I) GetItem(I)->SyncImageName();
    Notify(tbicSubMenuImagesChanged, -1, nullptr);
}

// The nearest source wins: the item's own list, then for each ancestor going outwards its submenu
// list before its own list. Null means there is no list on the whole path.
TCustomImageList* TTBCustomItem::ImageListForName() const {
    if (FImages) return FImages;
    for (const TTBCustomItem* Item = FParent; Item; Item = Item->FParent) {
        if (Item->FSubMenuImages) return Item->FSubMenuImages;
        if (Item->FImages) return Item->FImages;
    }
    return nullptr;
}

void TTBCustomItem::SyncImageName() {
    TCustomImageList* List = ImageListForName();
    if (List && List->IsImageNameAvailable()) List->CheckIndexAndName(FImageIndex, FImageName);
}

void TTBCustomItem::SetImageIndex(int32_t Value) {
    if (FImageIndex == Value) return;
    TCustomImageList* List = ImageListForName();
    if (List && List->IsImageNameAvailable()) FImageName = List->GetNameByIndex(Value);
    // A negative index means no image. Going from -1 to 3 changes the item's size, while going
    // from 3 to 5 does not.
    const bool Resize = (FImageIndex < 0) != (Value < 0);
    FImageIndex = Value;
    NotifyParentOfChange(Resize);
}

// The name is stored even when no list can resolve it yet; SyncImageName matches it with the index
// later.
void TTBCustomItem::SetImageName(const String& Value) {
    if (!Changes(FImageName, Value)) return;
    TCustomImageList* List = ImageListForName();
    if (List && List->IsImageNameAvailable()) SetImageIndex(List->GetIndexByName(Value));
}

// ---- Linked subitems and parents ----------------------------------------------------------

void TTBCustomItem::SetLinkSubitems(TTBCustomItem* Value) {
    // An item linked to itself counts as not linked.
    if (Value == this) Value = nullptr;
    if (FLinkSubitems == Value) return;
    // The link is kept on both sides. The old target has to forget this item, or it would go on
    // relaying changes through it.
    if (FLinkSubitems) RemoveFromList(FLinkSubitems->FLinkParents, this);
    FLinkSubitems = Value;
    if (Value) {
        Value->FreeNotification(this);
        AddToList(Value->FLinkParents, this);
    }
    Notify(tbicSubitemsChanged, -1, nullptr);
}

void TTBCustomItem::ForgetFreedComponent(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    RemoveFromList(FLinkParents, AComponent);
    // Clearing goes through the setters so that change links are dropped and views are told. One
    // list may fill both image roles, so each field is tested.
    if (AComponent == FImages) SetImages(nullptr);
    if (AComponent == FSubMenuImages) SetSubMenuImages(nullptr);
    if (AComponent == FLinkSubitems) SetLinkSubitems(nullptr);
}

void TTBCustomItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) {
    for (int32_t I = 0; I < Count(); ++I) Proc(GetItem(I));
}

void TTBCustomItem::SetChildOrder(TComponent* Child, int32_t Order) {
    // A component that is not an item becomes null in the cast, is not found and is ignored.
    const int32_t Index = IndexOf(dynamic_cast<TTBCustomItem*>(Child));
    if (Index >= 0) Move(Index, Order);
}

TComponent* TTBCustomItem::GetParentComponent() const {
    // An item directly under a host's root reports the host component, if one is recorded, in
    // place of the internal root item.
    if (FParent && FParent->FParentComponent) return FParent->FParentComponent;
    return FParent;
}

void TTBCustomItem::SetParentComponent(TComponent* Value) {
    // The old parent is left first, because Insert refuses an item that still has one.
    if (FParent) FParent->Remove(this);
    if (!Value) return;
    TTBCustomItem* Target = ItemFromComponent(Value);
    if (!Target)
        throw ETBItemError(Format(L"Toolbar item cannot be inserted into container of type %s", Value->ClassName()));
    Target->Add(this);
}

// ---- Actions --------------------------------------------------------------------------

TBasicAction* TTBCustomItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// Gives back a factory, so SetAction can make the link when the first action is set.
TTBCustomItemActionLinkClass TTBCustomItem::ActionLinkClassOf() {
    return [](TTBCustomItem* AClient) { return new TTBCustomItemActionLink(AClient); };
}

void TTBCustomItem::SetAction(TBasicAction* Value) {
    if (!Value) {
        // Values taken from the action earlier stay with the item.
        FreeAndNil(FActionLink);
        return;
    }
    if (!FActionLink) FActionLink = ActionLinkClassOf()(this);
    FActionLink->SetAction(Value);
    FActionLink->OnChange = [this](TObject* Sender) { ActionLinkChanged(Sender); };
    // A freed action detaches its links itself.
    TakeActionProperties(Value, Value->ComponentState().Contains(csLoading) || ComponentState().Contains(csLoading));
}

void TTBCustomItem::ActionLinkChanged(TObject* Sender) {
    // A notice from anything but the current action is ignored.
    if (Sender == Action()) TakeActionProperties(static_cast<TBasicAction*>(Sender), false);
}

// With CheckDefaults a property is taken only while the item still has its default. An item loaded
// with the caption "Save" keeps it whatever the action says, but an empty caption is filled in.
// For Enabled and Visible the default is true, so an item switched off stays off.
void TTBCustomItem::TakeActionProperties(TBasicAction* Action, bool CheckDefaults) {
    auto* Source = dynamic_cast<TCustomAction*>(Action);
    if (!Source) return;
    if (!CheckDefaults || !FAutoCheck) FAutoCheck = Source->AutoCheck();
    if (!CheckDefaults || FCaption.empty()) SetCaption(Source->Caption());
    if (!CheckDefaults || !FChecked) SetChecked(Source->Checked());
    if (!CheckDefaults || FEnabled) SetEnabled(Source->Enabled());
    if (!CheckDefaults || FHelpContext == 0) FHelpContext = Source->HelpContext();
    if (!CheckDefaults || FHint.empty()) FHint = Source->Hint();
    if (!CheckDefaults || FImageIndex == -1) SetImageIndex(Source->ImageIndex());
    if (!CheckDefaults || FShortCut == 0) FShortCut = Source->ShortCut();
    if (!CheckDefaults || FVisible) SetVisible(Source->Visible());
    if (!CheckDefaults || !OnClick) OnClick = Source->OnExecute;
}

void TTBCustomItem::Loaded() {
    TComponent::Loaded();
    // The action may have been loaded after this item, so its values are taken again once loading
    // is done, sparing those set on the item.
    if (Action()) TakeActionProperties(Action(), true);
}

void TTBCustomItem::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

// A property counts as linked only while item and action agree. An item whose caption was changed
// by hand differs from the action and keeps its own text from then on. The tests below follow the
// same rule for their properties.
bool TTBCustomItemActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() && FClient->Caption() == CustomAction()->Caption();
}
bool TTBCustomItemActionLink::IsCheckedLinked() {
    return TActionLink::IsCheckedLinked() && FClient->Checked() == CustomAction()->Checked();
}
bool TTBCustomItemActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomAction()->Enabled();
}
bool TTBCustomItemActionLink::IsHelpContextLinked() {
    return TActionLink::IsHelpContextLinked() && FClient->HelpContext() == CustomAction()->HelpContext();
}
bool TTBCustomItemActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient->Hint() == CustomAction()->Hint();
}
bool TTBCustomItemActionLink::IsImageIndexLinked() {
    return TActionLink::IsImageIndexLinked() && FClient->ImageIndex() == CustomAction()->ImageIndex();
}
bool TTBCustomItemActionLink::IsImageNameLinked() {
    return TActionLink::IsImageNameLinked() && FClient->ImageName() == CustomAction()->ImageName();
}
bool TTBCustomItemActionLink::IsShortCutLinked() {
    return TActionLink::IsShortCutLinked() && FClient->ShortCut() == CustomAction()->ShortCut();
}
bool TTBCustomItemActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction()->Visible();
}
bool TTBCustomItemActionLink::IsOnExecuteLinked() {
    // Compared through FAction, which is tested for null first.
    return TActionLink::IsOnExecuteLinked() && FAction && FClient->OnClick == FAction->OnExecute;
}
bool TTBCustomItemActionLink::IsAutoCheckLinked() {
    // There is no base test to call first, so the action itself is tested for null.
    return CustomAction() && FClient->AutoCheck() == CustomAction()->AutoCheck();
}

// The setters from here on have to run while the action still holds its old value, because the
// test compares with it. If both say "Open" and the action turns to "Open file", the item follows;
// had the action changed already, the two would differ and the item would be left behind.
void TTBCustomItemActionLink::SetAutoCheck(bool Value) {
    if (IsAutoCheckLinked()) FClient->FAutoCheck = Value;
}
void TTBCustomItemActionLink::SetCaption(const String& Value) {
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TTBCustomItemActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) FClient->SetChecked(Value);
}
void TTBCustomItemActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TTBCustomItemActionLink::SetHelpContext(int32_t Value) {
    // Stored directly, with no notice to the parent; hint and shortcut are handled in the same
    // way.
    if (IsHelpContextLinked()) FClient->FHelpContext = Value;
}
void TTBCustomItemActionLink::SetHint(const String& Value) {
    if (IsHintLinked()) FClient->FHint = Value;
}
void TTBCustomItemActionLink::SetImageIndex(int32_t Value) {
    if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
}
void TTBCustomItemActionLink::SetImageName(const String& Value) {
    if (IsImageNameLinked()) FClient->SetImageName(Value);
}
void TTBCustomItemActionLink::SetShortCut(TShortCut Value) {
    if (IsShortCutLinked()) FClient->FShortCut = Value;
}
void TTBCustomItemActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TTBCustomItemActionLink::SetOnExecute(const TNotifyHandler& Value) {
    if (IsOnExecuteLinked()) FClient->OnClick = Value;
}

// ---- Clicks and popups ----------------------------------------------------------------------

// A handler of the item's own runs instead of the action; the action's
// handler taken as OnClick runs through the action (which checks itself).
void TTBCustomItem::Click() {
    if (!FEnabled) return;
    // If the check state is tied to the action, the action toggles it; toggling here as well would
    // undo that.
    if (FAutoCheck && (!FActionLink || !FActionLink->IsAutoCheckLinked())) SetChecked(!FChecked);
    // The three branches run at most one handler. At design time the action is not executed, and
    // OnClick is used if set.
    if (OnClick && Action() && !(OnClick == Action()->OnExecute))
        OnClick(this);
    else if (FActionLink && !ComponentState().Contains(csDesigning))
        FActionLink->Execute(this);
    else if (OnClick)
        OnClick(this);
}

void TTBCustomItem::PopupOpening(TTBCustomItem* Sender, bool FromLink) {
    // OnPopup runs before the click, so a handler can prepare the subitems first. Combo items open
    // without being clicked.
    if (OnPopup) OnPopup(Sender, FromLink);
    if (!FItemStyle.Contains(tbisCombo)) Click();
}

String TTBCustomItem::GetShortCutText() const {
    // Text after a tab in the caption wins over the shortcut itself: "Copy\tCtrl+C" yields
    // "Ctrl+C" whatever FShortCut holds.
    const size_t Tab = FCaption.find(L'\t');
    if (Tab != String::npos) return FCaption.substr(Tab + 1);
    return FShortCut ? ShortCutToText(FShortCut) : String();
}

TTBView* TTBCustomItem::ChevronParentViewOf() { return nullptr; }

TTBItemViewerClass TTBCustomItem::GetItemViewerClass(TTBView*) { return CreateItemViewer<TTBItemViewer>; }

bool TTBCustomItem::ViewerNeedsRecreate(TTBView*, TTBItemViewer*) { return false; }

// ---- Group, separator and control items ---------------------------------------------------

TTBGroupItem::TTBGroupItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
    // The embedded group style is what makes RelayNotification pass changes inside the group on to
    // its parent.
    FItemStyle |= TTBItemStyle{tbisEmbeddedGroup, tbisSubitemsEditable};
}

TTBSeparatorItem::TTBSeparatorItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
    // A separator cannot be selected and needs no redraw for selection or hovering, so these flags
    // are taken out of the inherited style.
    FItemStyle = (FItemStyle - TTBItemStyle{tbisSelectable, tbisRedrawOnSelChange, tbisRedrawOnMouseOverChange}) |
                 TTBItemStyle{tbisSeparator, tbisClicksTransparent};
}

void TTBSeparatorItem::SetBlank(bool Value) {
    if (FBlank == Value) return;
    FBlank = Value;
    // Asks for a redraw without a new layout.
    NotifyParentOfChange(false);
}

TTBItemViewerClass TTBSeparatorItem::GetItemViewerClass(TTBView*) { return CreateItemViewer<TTBSeparatorItemViewer>; }

TTBControlItem::TTBControlItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
    // The hosted control deals with input itself, so the item is not selectable and lets clicks
    // through.
    FItemStyle = (FItemStyle - tbisSelectable) | tbisClicksTransparent;
}

TTBControlItem::~TTBControlItem() {
    // The item has left its tree already (its views let go of the control).
    TControl* Hosted = FDontFreeControl ? nullptr : FControl;
    // The item withdraws its notice and clears FControl before the control is freed, so the
    // control's end does not come back to a half-destroyed item. With FDontFreeControl set the
    // control lives on.
    if (Hosted) Hosted->RemoveFreeNotification(this);
    FControl = nullptr;
    FreeAndNil(Hosted);
}

// The previous control is let go but not freed; ownership matters only in the destructor.
void TTBControlItem::SetControl(TControl* Value) {
    if (FControl == Value) return;
    FControl = Value;
    if (Value) Value->FreeNotification(this);
    NotifyParentOfChange(true);
}

void TTBControlItem::ForgetFreedComponent(TComponent* AComponent, TOperation Operation) {
    TTBCustomItem::ForgetFreedComponent(AComponent, Operation);
    // Covers a control freed by someone else, which the destructor would otherwise free a second
    // time.
    if (Operation == opRemove && AComponent == FControl) SetControl(nullptr);
}
