// Views: their life, the viewer list kept in step with the item tree, and
// the priority order in which a chevron hides viewers.
#include "toolbar/Popup.h"

#include <utility>

#include "toolbar/Acc.h"

namespace {

// Viewers exist at levels 0 to 10; InsertViewers returns 0 at level 11, which ends the recursion
// when embedded groups contain each other.
constexpr int32_t MaxGroupLevel = 10;

TTBItemViewer* ViewerAt(const TList* List, int32_t Index) { return static_cast<TTBItemViewer*>(List->Items(Index)); }

bool IsSeparator(const TTBItemViewer* Viewer) { return Viewer->Item()->ItemStyle().Contains(tbisSeparator); }

}  // namespace

// UpdateCurParentItem comes last because it fills FViewers. While this constructor runs, overrides
// in a descendant are not reached, so the chevron and MDI items are null here and appear only
// after a later RecreateAllViewers.
TTBView::TTBView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
                 bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : TComponent(AOwner),
      FCustomizing(ACustomizing),
      FIsPopup(!AIsToolbar),
      FIsToolbar(AIsToolbar),
      FParentView(AParentView),
      FParentItem(AParentItem),
      FUsePriorityList(AUsePriorityList),
      FWindow(AWindow) {
    FViewers = new TList;
    if (FParentItem) {
        FParentItem->RegisterNotification(ParentItemChangedProc());
        // Makes Notification run when the item is destroyed, so that FParentItem does not dangle.
        FParentItem->FreeNotification(this);
    }
    UpdateCurParentItem();
}

TTBView::~TTBView() {
    CloseChildPopups();
    if (FParentView && FParentView->FIsToolbar) {
        FParentView->FState.Include(vsNoAnimation);
        if (FParentView->FOpenViewer) FParentView->Invalidate(FParentView->FOpenViewer);
    }
    if (FParentItem) FParentItem->UnregisterNotification(ParentItemChangedProc());
    if (FCurParentItem) FCurParentItem->UnregisterNotification(CurParentItemChangedProc());
    // The priority list goes before the viewers it points to, while FViewers has to outlive
    // FreeViewers, which empties it one viewer at a time.
    FreeAndNil(FPriorityList);
    FreeViewers();
    FreeAndNil(FViewers);
    if (FParentView) FParentView->NotifyFocusEvent();
    if (FAccObjectInstance) {
        // Other holders may keep the accessibility object alive after this Release, so it is told
        // first that the view is going away.
        FAccObjectInstance->ClientIsDestroying();
        std::exchange(FAccObjectInstance, nullptr)->Release();
    }
}

int32_t TTBView::WindowPPI() const { return FWindow ? CurrentPPIOf(FWindow) : USER_DEFAULT_SCREEN_DPI; }

// MulDiv rounds to the nearest whole number: at 144 PPI, 4 becomes 6 and 1 becomes 2 (from 1.5).
// Without a window the value is unchanged.
int32_t TTBView::ScaleToViewPPI(int32_t Value) const { return MulDiv(Value, WindowPPI(), USER_DEFAULT_SCREEN_DPI); }

void TTBView::AssignViewFont(TFont* Target) {
    TFont* Source = GetFont();
    if (!Source) return;
    // Assign keeps the character size across resolutions: copy at the
    // source's resolution, then scale to the window's.
    Target->SetPixelsPerInch(Source->PixelsPerInch());
    Target->Assign(Source);
    // A height of -12 at 96 PPI becomes -18 in a 144 PPI window. The scaling starts from Source,
    // whose own height and resolution stay as they were.
    Target->SetHeight(MulDiv(Source->Height(), WindowPPI(), Source->PixelsPerInch()));
    Target->SetPixelsPerInch(WindowPPI());
}

void TTBView::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FParentItem) {
        // Cleared first, so that UpdateCurParentItem finds no holder, unregisters from the old one
        // and drops the viewers of its items.
        FParentItem = nullptr;
        // The parent view closed this popup already, as the item's viewer
        // left it: closing it here would free this view inside the
        // notifier's loop.
        UpdateCurParentItem();
    }
    if (AComponent == FOpenViewerWindow) {
        // These three describe the same open popup and are cleared together, so that later code
        // does not follow a view or viewer whose window is gone.
        FOpenViewerWindow = nullptr;
        FOpenViewerView = nullptr;
        FOpenViewer = nullptr;
    }
    if (AComponent == FChevronParentView) FChevronParentView = nullptr;
}

void TTBView::SetCustomizing(bool Value) {
    if (FCustomizing == Value) return;
    FCustomizing = Value;
    // A rebuild is needed because InsertViewers expands embedded groups only outside customizing.
    RecreateAllViewers();
}

void TTBView::SetUsePriorityList(bool Value) {
    if (FUsePriorityList == Value) return;
    FUsePriorityList = Value;
    // The priority list is filled only as viewers are inserted, so switching it on or off means
    // building them again.
    RecreateAllViewers();
}

// ---- Lookup ---------------------------------------------------------------------

TTBItemViewer* TTBView::GetViewer(int32_t Index) const {
    if (Index < 0 || Index >= ViewerCount()) throw ETBItemError(L"Toolbar item index out of range");
    return ViewerAt(FViewers, Index);
}

// Gives -1 for null as well as for a viewer that is not in this view.
int32_t TTBView::IndexOf(const TTBItemViewer* AViewer) const {
    return AViewer ? FViewers->IndexOf(const_cast<TTBItemViewer*>(AViewer)) : -1;
}

// Returns the first match when an item is shown more than once, and throws when there is none, so
// callers need no null check.
TTBItemViewer* TTBView::Find(TTBCustomItem* Item) const {
    for (int32_t I = 0; I < ViewerCount(); ++I)
        if (ViewerAt(FViewers, I)->Item() == Item) return ViewerAt(FViewers, I);
    throw ETBItemError(L"An item viewer associated the specified item could not be found");
}

// A view contains itself; null gives false.
bool TTBView::ContainsView(const TTBView* AView) const {
    for (; AView; AView = AView->FParentView)
        if (AView == this) return true;
    return false;
}

TTBView* TTBView::TopmostView() {
    TTBView* View = this;
    while (View->FParentView) View = View->FParentView;
    return View;
}

// Starts with this view, so a toolbar returns itself. The result is null when no view up the chain
// is a toolbar.
TTBView* TTBView::ToolbarViewOf() {
    for (TTBView* View = this; View; View = View->FParentView)
        if (View->FIsToolbar) return View;
    return nullptr;
}

// Adds to List without clearing it, and takes only windowed controls whose viewers did not fit.
void TTBView::GetOffEdgeControlList(TList* List) {
    for (int32_t I = 0; I < ViewerCount(); ++I) {
        TTBItemViewer* Viewer = ViewerAt(FViewers, I);
        auto* ControlItem = dynamic_cast<TTBControlItem*>(Viewer->Item());
        if (Viewer->OffEdge() && ControlItem && dynamic_cast<TWinControl*>(ControlItem->Control()))
            List->Add(ControlItem->Control());
    }
}

// ---- The viewer list ----------------------------------------------------------------

void TTBView::RecreateAllViewers() {
    // Popups and the selection refer to viewers that are about to be freed, so they go first.
    CloseChildPopups();
    SetSelected(nullptr);
    InvalidatePositions();
    FreeAndNil(FPriorityList);
    FreeViewers();
    FInternalViewersAtFront = 0;
    FInternalViewersAtEnd = 0;
    // The order is system menu, items, MDI buttons, chevron. The two counts mark off the outer
    // parts: with 1 system menu, 4 items, 3 buttons and 1 chevron, front is 1, end is 4 and the
    // items are at 1 to 4. GivePriority and ItemInserted rely on them. Internal viewers stay out
    // of the priority list.
    if (TTBCustomItem* SystemMenu = MDISystemMenuItemOfView())
        FInternalViewersAtFront = InsertViewers(ViewerCount(), SystemMenu, 0, false, false);
    if (FCurParentItem)
        for (int32_t I = 0; I < FCurParentItem->Count(); ++I)
            InsertViewers(ViewerCount(), FCurParentItem->Items(I), 0, true, false);
    if (TTBCustomItem* Buttons = MDIButtonsItemOfView())
        for (int32_t I = 0; I < Buttons->Count(); ++I)
            FInternalViewersAtEnd += InsertViewers(ViewerCount(), Buttons->Items(I), 0, false, false);
    if (TTBCustomItem* Chevron = ChevronItemOfView())
        FInternalViewersAtEnd += InsertViewers(ViewerCount(), Chevron, 0, false, false);
}

// Inserts a viewer for Item and, for an embedded group, its subitems right behind it one level
// deeper. Returns the number inserted, which gives the next free index: a group with A and B
// inserted at 2 lands at 2, A at 3, B at 4, and the result is 3.
int32_t TTBView::InsertViewers(int32_t Index, TTBCustomItem* Item, int32_t GroupLevel, bool AddToPriorityList,
                               bool TopOfPriorityList) {
    if (GroupLevel > MaxGroupLevel) return 0;
    TTBItemViewer* Viewer = Item->GetItemViewerClass(this)(this, Item, GroupLevel);
    FViewers->Insert(Index, Viewer);
    if (AddToPriorityList && FUsePriorityList) {
        if (TopOfPriorityList)
            AddToFrontOfList(FPriorityList, Viewer);
        else
            AddToList(FPriorityList, Viewer);
    }
    int32_t Result = 1;
    if (!FCustomizing && Item->ItemStyle().Contains(tbisEmbeddedGroup)) {
        TTBCustomItem* Holder = SubitemsHolderOf(Item);
        for (int32_t I = 0; I < Holder->Count(); ++I)
            Result += InsertViewers(Index + Result, Holder->Items(I), GroupLevel + 1, AddToPriorityList,
                                    TopOfPriorityList);
    }
    return Result;
}

// The new viewer takes over the old one's index, group level and place in the priority order. Old
// is deleted last because its item and level are read and its address is searched for before that.
void TTBView::ReplaceViewer(int32_t Index) {
    TTBItemViewer* Old = GetViewer(Index);
    ForgetViewer(Old);
    TTBItemViewer* New = Old->Item()->GetItemViewerClass(this)(this, Old->Item(), Old->GroupLevel());
    FViewers->SetItems(Index, New);
    const int32_t Priority = FPriorityList ? FPriorityList->IndexOf(Old) : -1;
    if (Priority >= 0) FPriorityList->SetItems(Priority, New);
    delete Old;
}

// Must run before a viewer is freed, so that neither the selection nor an open popup still refers
// to it.
void TTBView::ForgetViewer(TTBItemViewer* AViewer) {
    if (FSelected == AViewer) FSelected = nullptr;
    if (FOpenViewer == AViewer) CloseChildPopups();
}

void TTBView::DeleteViewer(int32_t Index) {
    TTBItemViewer* Viewer = ViewerAt(FViewers, Index);
    ForgetViewer(Viewer);
    // The viewer leaves both lists before it is deleted, so neither keeps a dangling pointer.
    RemoveFromList(FPriorityList, Viewer);
    FViewers->Delete(Index);
    delete Viewer;
}

void TTBView::FreeViewers() {
    while (ViewerCount() > 0) DeleteViewer(ViewerCount() - 1);
}

void TTBView::UpdateCurParentItem() {
    TTBCustomItem* New = FParentItem ? SubitemsHolderOf(FParentItem) : nullptr;
    // An unchanged holder means no rebuild; changes within it arrive through CurParentItemChanged.
    if (New == FCurParentItem) return;
    CloseChildPopups();
    if (FCurParentItem) FCurParentItem->UnregisterNotification(CurParentItemChangedProc());
    // Set before the rebuild, which reads its subitems from this field.
    FCurParentItem = New;
    if (New) New->RegisterNotification(CurParentItemChangedProc());
    RecreateAllViewers();
    if (New && !New->ComponentState().Contains(csDesigning)) InitiateActions();
}

void TTBView::InitiateActions() {
    // The count is read again on each pass, because an action may change the tree and with it the
    // viewers.
    for (int32_t I = 0; I < ViewerCount(); ++I) ViewerAt(FViewers, I)->Item()->InitiateAction();
}

// ---- Item-tree notifications ----------------------------------------------------------

void TTBView::ParentItemChanged(TTBCustomItem*, bool, TTBItemChangedAction Action, int32_t, TTBCustomItem*) {
    // The item may now take its subitems from elsewhere. For images, this handler acts only when
    // the holder is another item; otherwise CurParentItemChanged already handles the same event.
    if (Action == tbicSubitemsChanged)
        UpdateCurParentItem();
    else if (Action == tbicSubMenuImagesChanged && FParentItem != FCurParentItem)
        ImagesChanged();
}

void TTBView::CurParentItemChanged(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action,
                                   int32_t Index, TTBCustomItem* Item) {
    switch (Action) {
    case tbicInserted:
        ItemInserted(Sender, Index, Item);
        break;
    case tbicDeleting:
        ItemDeleting(Item);
        break;
    case tbicSubitemsChanged:
        if (Relayed) RecreateAllViewers();
        break;
    case tbicSubitemsBeginUpdate:
        BeginUpdate();
        break;
    case tbicSubitemsEndUpdate:
        EndUpdate();
        break;
    case tbicInvalidate:
        // No early exit, because the same item can have several viewers.
        for (int32_t I = 0; I < ViewerCount(); ++I)
            if (ViewerAt(FViewers, I)->Item() == Item) Invalidate(ViewerAt(FViewers, I));
        break;
    case tbicInvalidateAndResize:
        InvalidatePositions();
        break;
    case tbicRecreateItemViewers:
        InvalidatePositions();
        // ReplaceViewer keeps the number of viewers, so the index stays valid while looping.
        for (int32_t I = 0; I < ViewerCount(); ++I)
            if (ViewerAt(FViewers, I)->Item() == Item) ReplaceViewer(I);
        break;
    case tbicSubMenuImagesChanged:
        ImagesChanged();
        break;
    case tbicNameChanged:
        // Returns instead of breaking, since a new name needs no layout; the other cases go on to
        // TryValidatePositions.
        return;
    }
    TryValidatePositions();
}

void TTBView::ItemInserted(TTBCustomItem* Sender, int32_t Index, TTBCustomItem* Item) {
    InvalidatePositions();
    // These defaults suit an insertion directly into FCurParentItem: level 0, with the whole list
    // as the block.
    int32_t Level = 0, BlockStart = 0, BlockEnd = ViewerCount();
    if (Sender != FCurParentItem) {
        // Sender is an embedded group, shown once or more: the first of its
        // blocks that lacks a viewer of Item takes it.
        int32_t GroupViewer = -1;
        for (;;) {
            GroupViewer = -1;
            for (int32_t I = BlockStart; I < ViewerCount(); ++I) {
                const TTBItemViewer* Viewer = ViewerAt(FViewers, I);
                if (Viewer->Item() == Sender && Sender->ItemStyle().Contains(tbisEmbeddedGroup)) {
                    GroupViewer = I;
                    break;
                }
            }
            // Either the group is not shown or each of its blocks has the item already. One call
            // fills one block, so a group shown twice needs two calls.
            if (GroupViewer < 0) return;
            Level = ViewerAt(FViewers, GroupViewer)->GroupLevel() + 1;
            BlockStart = GroupViewer + 1;
            // The block runs to the first viewer above Level. With levels 0, 0, 1, 2, 1, 0 and the
            // group at index 1, it covers 2 to 4 and BlockEnd is 5.
            BlockEnd = BlockStart;
            while (BlockEnd < ViewerCount() && ViewerAt(FViewers, BlockEnd)->GroupLevel() >= Level) ++BlockEnd;
            bool HasItem = false;
            for (int32_t I = BlockStart; I < BlockEnd; ++I) {
                const TTBItemViewer* Viewer = ViewerAt(FViewers, I);
                // The level is compared too, because the same item inside a nested group does not
                // count as a direct member of this one.
                if (Viewer->Item() == Item && Viewer->GroupLevel() == Level) HasItem = true;
            }
            if (!HasItem) break;
        }
    }
    // Keeps new items ahead of the MDI buttons and the chevron: with 9 viewers, 4 of them internal
    // at the end, the block ends at 5.
    if (BlockEnd == ViewerCount()) BlockEnd = IntegerMax(BlockEnd - FInternalViewersAtEnd, 0);
    int32_t InsertPoint = BlockEnd;
    TTBCustomItem* Siblings = SubitemsHolderOf(Sender);
    // Item is already in the tree at Index, so its next sibling is at Index + 1. The new viewer
    // goes before that sibling's viewer, or at the end of the block if Item is last or the sibling
    // has no viewer here.
    if (Index < Siblings->Count() - 1) {
        TTBCustomItem* Next = Siblings->Items(Index + 1);
        for (int32_t I = BlockStart; I < BlockEnd; ++I) {
            const TTBItemViewer* Viewer = ViewerAt(FViewers, I);
            if (Viewer->Item() == Next && Viewer->GroupLevel() == Level) {
                InsertPoint = I;
                break;
            }
        }
    }
    // Items still being loaded join the priority order at the back, so loading does not push them
    // ahead of the others.
    InsertViewers(InsertPoint, Item, Level, true,
                  !Item->ComponentState().Contains(csLoading) && FNewViewersGetHighestPriority);
}

void TTBView::ItemDeleting(TTBCustomItem* Item) {
    InvalidatePositions();
    int32_t I = 0;
    while (I < ViewerCount()) {
        const TTBItemViewer* Viewer = ViewerAt(FViewers, I);
        if (Viewer->Item() != Item) {
            ++I;
            continue;
        }
        const int32_t Level = Viewer->GroupLevel();
        DeleteViewer(I);
        while (I < ViewerCount() && ViewerAt(FViewers, I)->GroupLevel() > Level) DeleteViewer(I);
    }
}

void TTBView::ImagesChanged() {
    // Open popups below this view are laid out again as well.
    for (TTBView* View = this; View; View = View->FOpenViewerView) {
        View->InvalidatePositions();
        View->TryValidatePositions();
    }
}

// ---- Priorities ---------------------------------------------------------------------

void TTBView::GivePriority(TTBItemViewer* AViewer) {
    if (FChevronParentView) {
        // A popup opened from a chevron passes the request to the view it extends. That view has
        // internal viewers in front, so with one of them, index 2 here is index 3 there.
        const int32_t Index = IndexOf(AViewer) + FChevronParentView->FInternalViewersAtFront;
        if (Index >= 0 && Index < FChevronParentView->ViewerCount())
            FChevronParentView->GivePriority(FChevronParentView->GetViewer(Index));
        return;
    }
    if (FPriorityList && FPriorityList->IndexOf(AViewer) >= 0) {
        FPriorityList->Move(FPriorityList->IndexOf(AViewer), 0);
        // A viewer that already fits in a valid layout needs no new layout now; its new rank
        // counts the next time space runs out.
        if (!FValidated || AViewer->OffEdge()) UpdatePositions();
    }
    // Using an item in a submenu also raises the viewer that opened it, and so on up the chain of
    // parents.
    if (FParentView && FParentView->FOpenViewer) FParentView->GivePriority(FParentView->FOpenViewer);
}

TTBItemViewer* TTBView::HighestPriorityViewer() {
    // Show() depends on the layout, so positions must be valid before it is read.
    ValidatePositions();
    // Without a priority list, the order on screen decides. The result is null when only
    // separators or hidden viewers are left.
    const TList* Order = FPriorityList ? FPriorityList : FViewers;
    for (int32_t I = 0; I < Order->Count(); ++I) {
        TTBItemViewer* Viewer = ViewerAt(Order, I);
        if (Viewer->Show() && !IsSeparator(Viewer)) return Viewer;
    }
    return nullptr;
}

// ---- Overridable operations ---------------------------------------------------------------

void TTBView::ApplyContentSize(int32_t, int32_t) {}

// Null means no chevron viewer is built.
TTBCustomItem* TTBView::ChevronItemOfView() { return nullptr; }

// Only a floating view has margins: at 144 PPI they are 6, 3, 6 and 2.
void TTBView::OrientationMargins(TTBViewOrientation AOrientation, TRect& Margins) {
    if (AOrientation == tbvoFloating)
        Margins = Rect(ScaleToViewPPI(4), ScaleToViewPPI(2), ScaleToViewPPI(4), ScaleToViewPPI(1));
    else
        Margins = Rect(0, 0, 0, 0);
}

TTBCustomItem* TTBView::MDIButtonsItemOfView() { return nullptr; }

TTBCustomItem* TTBView::MDISystemMenuItemOfView() { return nullptr; }

// The font is shared, so AssignViewFont scales a copy and leaves this one alone.
TFont* TTBView::GetFont() { return SharedMenuFont(); }
