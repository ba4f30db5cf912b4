// Customizing a skinned toolbar: items dragged within and between skinned
// toolbars with a drop mark, and the controls placed on the inner toolbar
// of a compound control wrapped into its item tree.
#include <algorithm>

#include "skins/Bars.h"

namespace {

constexpr TRect NoDropMark{0, 0, 0, 0};

}  // namespace

// ---- Item drag and drop -----------------------------------------------------------------

bool TSkToolbar::CustomizeMouseDown(TMouseButton, TShiftState, int X, int Y) {
    // Cleared on every press, so that DoStartDrag cannot pick up a viewer left from an earlier
    // one. While customizing, the result is true even if nothing can be dragged, which keeps the
    // press from acting as a normal click.
    FBeginDragIV = nullptr;
    if (IsDesigning(this) || !IsCustomizing()) return false;
    if (!FCustomizable) return true;
    TTBItemViewer* Viewer = ViewerAtPoint(Items(), View(), {X, Y}, true);
    if (Viewer && Viewer->Item() && !dynamic_cast<TTBChevronItem*>(Viewer->Item())) {
        // Must be set before BeginDrag, which starts the drag at once and so can reach
        // DoStartDrag, where this viewer supplies the item.
        FBeginDragIV = Viewer;
        BeginDrag(true, -1);
    }
    return true;
}

void TSkToolbar::DoStartDrag(TDragObject*& DragObject) {
    if (!IsCustomizing() || !FCustomizable || !FBeginDragIV || !FBeginDragIV->Item()) return;
    DragObject = new TSkItemDragObject(this, FBeginDragIV->Item());
    TTBCustomToolbar::DoStartDrag(DragObject);
}

void TSkToolbar::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    TTBCustomToolbar::DragOver(Source, X, Y, State, Accept);
    if (!IsCustomizing() || !FCustomizable) return;
    Accept = true;
    TTBItemViewer* DestViewer = nullptr;
    int32_t DestIndex = -1;
    TRect DropMark;
    DropPosition(Items(), View(), {X, Y}, DestViewer, DestIndex, DropMark);
    // The mark is redrawn only when it moves; repeated calls over the same gap would otherwise
    // flicker.
    if (EqualRect(&DropMark, &FLastDropMark)) return;
    EraseDropMark();
    DrawRoundedBlock(Canvas(), DropMark);
    FLastDropMark = DropMark;
}

void TSkToolbar::EraseDropMark() {
    if (HandleAllocated() && !IsRectEmpty(&FLastDropMark)) InvalidateRect(Handle(), &FLastDropMark, TRUE);
    FLastDropMark = NoDropMark;
}

void TSkToolbar::CMMouseLeave(TMessage& Message) {
    TTBCustomToolbar::Dispatch(Message);
    if (IsCustomizing() && FCustomizable) EraseDropMark();
}

void TSkToolbar::DragDrop(TObject* Source, int X, int Y) {
    auto* ItemDrag = dynamic_cast<TSkItemDragObject*>(Source);
    // A move that fails or changes nothing ends here. The base hears of a successful move and of
    // drops from other kinds of source.
    if (ItemDrag && !MoveDraggedItem(ItemDrag->SouceItem(), X, Y)) return;
    TTBCustomToolbar::DragDrop(Source, X, Y);
}

bool TSkToolbar::MoveDraggedItem(TTBCustomItem* Item, int X, int Y) {
    TTBCustomItem* OrigParent = Item->Parent();
    const int32_t OrigIndex = OrigParent ? OrigParent->IndexOf(Item) : -1;
    TTBItemViewer* DestViewer = nullptr;
    int32_t DestIndex = -1;
    TRect DropMark;
    DropPosition(Items(), View(), {std::max(X, 0), std::max(Y, 0)}, DestViewer, DestIndex, DropMark);
    if (OrigParent == Items()) {
        // The item leaves its place before it takes the new one.
        if (OrigIndex < DestIndex) --DestIndex;
        // In A, B, C, dropping B (1) before C (2) lowers the target to 1, its own place, so
        // nothing moves. Dropping A (0) at the end (3) gives 2, the last place once A is out.
        if (OrigIndex == DestIndex) {
            EraseDropMark();
            return false;
        }
    }
    if (DestViewer && DestIndex < 0) return false;
    try {
        if (OrigParent) OrigParent->Remove(Item);
        if (DestViewer)
            Items()->Insert(DestIndex, Item);
        else
            Items()->Add(Item);
        auto* ControlItem = dynamic_cast<TTBControlItem*>(Item);
        // An item from another tree brings its control along: the control must become a child of
        // this toolbar to be shown in it.
        if (ControlItem && ControlItem->Control() && OrigParent != Items()) ControlItem->Control()->SetParent(this);
        Item->SetVisible(true);
    } catch (...) {
        // Back where it was, out of whichever tree it reached.
        if (Item->Parent()) Item->Parent()->Remove(Item);
        if (OrigParent) OrigParent->Insert(OrigIndex, Item);
        return false;
    }
    EraseDropMark();
    return true;
}

// ---- Control items ------------------------------------------------------------------------

void TSkToolbar::CMControlChange(TMessage& Message) {
    // A nonzero LParam means that a control is being inserted. Only insertions into a compound
    // control's toolbar outside loading and updating are wrapped; the rest goes to the base.
    if (!FCompoundToolbar || IsLoading(this) || ComponentState().Contains(csUpdating) || !Message.LParam)
        return TTBCustomToolbar::Dispatch(Message);
    AddControlItem(Items()->Count(), reinterpret_cast<TControl*>(Message.WParam));
}

TTBControlItem* TSkToolbar::AddControlItem(int32_t NewIndex, TControl* Control) {
    auto* Host = dynamic_cast<ITBItems*>(Owner());
    // Needs an owner that exposes an item tree, and refuses a control that already has an item, so
    // no control is wrapped twice.
    if (!Host || FindControlItem(Items(), Control, true)) return nullptr;
    TComponent* ItemOwner = Owner()->Owner();
    auto Wrapper = std::make_unique<TTBControlItem>(ItemOwner);
    Wrapper->SetControl(Control);
    if (IsDesigning(this) && ItemOwner) {
        // Takes the first free number: with TBControlItem1 and TBControlItem2 present, the new
        // name ends in 3.
        int32_t N = 1;
        while (ItemOwner->FindComponent(L"TBControlItem" + IntToStr(N))) ++N;
        Wrapper->SetName(L"TBControlItem" + IntToStr(N));
    }
    TTBCustomItem* Tree = Host->GetRootItem();
    Tree->Insert(NewIndex > Tree->Count() ? 0 : NewIndex, Wrapper.get());
    // The unique_ptr frees the wrapper if naming or inserting throws. Once it is in the tree,
    // ownership is given up.
    return Wrapper.release();
}
