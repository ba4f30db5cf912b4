// Deferred clicks, the thread's count of live items and viewers, and
// shortcut dispatch through an item tree.
#include "frame/Forms.h"
#include "toolbar/Item.h"

namespace {

constexpr int32_t MaxShortCutLinkDepth = 25;

// One per thread; the window and the list exist while clicks may be posted.
struct TClickState {
    // Counts must go up and down on the same thread, because each thread has its own state;
    // LiveItemFreed tears down the window and the list when this returns to 0.
    int32_t LiveCount = 0;
    HWND Window = nullptr;
    TList* List = nullptr;  // slots of pending targets; a slot holding the list itself was cancelled
};

thread_local TClickState ClickState;

void ClickWindowProc(TMessage& Message) {
    if (Message.Msg != WM_DEFERREDITEMCLICK) {
        Message.Result = DefWindowProcW(ClickState.Window, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    TList* List = ClickState.List;
    if (!List) return;
    const auto Slot = static_cast<int32_t>(Message.LParam);
    TObject* Target = nullptr;
    if (Slot >= 0 && Slot < List->Count()) {
        void* Entry = List->Items(Slot);
        // The slot is emptied before the click, so a handler that posts again may reuse it. Empty
        // slots are trimmed at the end only, because queued messages carry slot numbers: [A, null]
        // shrinks to [A], but [null, B] keeps both slots so that B stays at 1.
        List->SetItems(Slot, nullptr);
        if (Entry != List) Target = static_cast<TObject*>(Entry);
    }
    while (List->Count() > 0 && !List->Last()) List->Delete(List->Count() - 1);
    if (!Target) return;
    // The click may free the last live item, and the list with it, so List is not touched from
    // here on.
    try {
        if (auto* Item = dynamic_cast<TTBCustomItem*>(Target))
            Item->Click();
        else if (auto* Viewer = dynamic_cast<TTBItemViewer*>(Target))
            Viewer->PerformDeferredAccSelect(Message.WParam != 0);
    } catch (...) {
        Application->HandleException(Target);
    }
}

}  // namespace

void LiveItemCreated() { ++ClickState.LiveCount; }

void LiveItemFreed() {
    if (--ClickState.LiveCount == 0) FreeClickWindow();
}

void PostItemClick(TObject* Target, WPARAM WParam) {
    if (!ClickState.Window) ClickState.Window = AllocateHWnd(ClickWindowProc);
    if (!ClickState.List) ClickState.List = new TList;
    TList* List = ClickState.List;
    // Takes the first empty slot, or appends one. The list is not checked for the same target, so
    // posting twice uses two slots and gives two clicks.
    int32_t Slot = List->IndexOf(nullptr);
    if (Slot < 0)
        Slot = List->Add(Target);
    else
        List->SetItems(Slot, Target);
    PostMessageW(ClickState.Window, WM_DEFERREDITEMCLICK, WParam, Slot);
}

void CancelPendingClicks(TObject* Target) {
    TList* List = ClickState.List;
    if (!List) return;
    // A cancelled slot holds the list's address and not null, because its message is still queued:
    // a null slot could go to a new target, which the old message would then click.
    // ClickWindowProc empties it on arrival.
    for (int32_t I = 0; I < List->Count(); ++I)
        if (List->Items(I) == Target) List->SetItems(I, List);
}

void FreeClickWindow() {
    if (ClickState.Window) {
        DeallocateHWnd(ClickState.Window);
        ClickState.Window = nullptr;
    }
    FreeAndNil(ClickState.List);
}

void TTBCustomItem::PostClick() { PostItemClick(this, 0); }

// ---- Shortcuts --------------------------------------------------------------------------

namespace {

// Depth first through the subitems of Item (through its link target, which
// counts as one more link step).
TTBCustomItem* SearchShortCut(TTBCustomItem* Item, TShortCut ShortCut, int32_t LinkDepth, TTBCustomItem** TopItem) {
    if (Item->LinkSubitems()) {
        // LinkDepth is passed by value, so it counts links along one path, not over the whole
        // tree. The 26th link on a path ends that branch, which stops links that form a loop.
        if (++LinkDepth > MaxShortCutLinkDepth) return nullptr;
        Item = Item->LinkSubitems();
    }
    for (int32_t I = 0; I < Item->Count(); ++I) {
        TTBCustomItem* Subitem = Item->Items(I);
        if (Subitem->ShortCut() == ShortCut) {
            // Null tells the caller that the match sits directly under Item; for a deeper match it
            // gets the subitem whose branch holds it. Recursive calls pass null, so only the
            // outermost level reports.
            if (TopItem) *TopItem = nullptr;
            return Subitem;
        }
        if (TTBCustomItem* Found = SearchShortCut(Subitem, ShortCut, LinkDepth, nullptr)) {
            if (TopItem) *TopItem = Subitem;
            return Found;
        }
    }
    return nullptr;
}

}  // namespace

TTBCustomItem* FindItemByShortCut(TTBCustomItem* Root, TShortCut ShortCut, TTBCustomItem*& TopItem) {
    TopItem = nullptr;
    return SearchShortCut(Root, ShortCut, 0, &TopItem);
}

bool TTBCustomItem::IsShortCut(TMessage& Message) {
    // The :: is needed because the member ShortCut() hides the global function.
    const TShortCut Key = ::ShortCut(static_cast<WORD>(Message.WParam), KeyDataToShiftState(Message.LParam));
    const bool Designing = ComponentState().Contains(csDesigning);
    TTBCustomItem* TopItem;
    // The popup handlers may change the tree: when the item is gone from the
    // path, the walk starts again from here.
    while (FindItemByShortCut(this, Key, TopItem)) {
        TTBCustomItem* Current = this;
        for (;;) {
            // A disabled item on the way ends the whole search, even if another branch has the
            // same shortcut.
            if (!Current->Enabled()) return false;
            TTBCustomItem* Holder = SubitemsHolderOf(Current);
            if (!Designing)
                for (int32_t I = 0; I < Holder->Count(); ++I) Holder->Items(I)->InitiateAction();
            if (!Current->ItemStyle().Contains(tbisEmbeddedGroup)) {
                try {
                    if (Holder != Current) Holder->PopupOpening(Current, true);
                    Current->PopupOpening(Current, false);
                } catch (...) {
                    Application->HandleException(this);
                }
            }
            TTBCustomItem* Found = FindItemByShortCut(Current, Key, TopItem);
            if (!Found) break;
            // Goes down one level per pass so that each menu's handlers run before its subitems
            // are used. With Open under File, the first pass steps to File and the second finds
            // TopItem null and clicks Open.
            if (TopItem) {
                Current = TopItem;
                continue;
            }
            if (!Found->Enabled()) return false;
            try {
                Found->Click();
            } catch (...) {
                Application->HandleException(this);
            }
            // A click that threw was reported above and still counts as handled.
            return true;
        }
    }
    return false;
}
