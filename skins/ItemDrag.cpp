// The drag of an item, where it lands in a customized view, the control
// items of a toolbar and the span of its right-aligned items.
#include "skins/Item.h"
#include "toolbar/Common.h"
#include "toolbar/Toolbar.h"

namespace {

// A null item gives false, and classes derived from TTBGroupItem count as groups.
bool IsGroupItem(TTBCustomItem* Item) { return dynamic_cast<TTBGroupItem*>(Item) != nullptr; }

}  // namespace

// A plain item answers with its own bounds, a group with the union of its visible inline items:
// {10, 0, 30, 20} and {30, 0, 55, 22} give {10, 0, 55, 22}. A null viewer or a group with nothing
// visible gives the zero rectangle.
TRect GroupItemBounds(TTBItemViewer* Viewer, TTBCustomItem* ParentItem) {
    TRect Result = {0, 0, 0, 0};
    if (!Viewer) return Result;
    if (!IsGroupItem(Viewer->Item())) return Viewer->BoundsRect();
    TTBView* View = Viewer->View();
    bool Found = false;
    // The group's inline items follow it until the next item of ParentItem.
    for (int32_t I = Viewer->Index() + 1; I < View->ViewerCount(); ++I) {
        TTBItemViewer* Inline = View->Viewers(I);
        TTBCustomItem* Item = Inline->Item();
        if (Item->Parent() == ParentItem) break;
        // A nested group is skipped because its own inline items come later in this same loop and
        // are counted there.
        if (!Item->Visible() || IsGroupItem(Item)) continue;
        const TRect& B = Inline->BoundsRect();
        // The first rectangle is taken as it is; merging it with the zero rectangle would drag the
        // left and top edges to 0.
        if (!Found) {
            Result = B;
            Found = true;
            continue;
        }
        Result = {IntegerMin(Result.left, B.left), IntegerMin(Result.top, B.top), IntegerMax(Result.right, B.right),
                  IntegerMax(Result.bottom, B.bottom)};
    }
    return Result;
}

TTBItemViewer* ViewerAtPoint(TTBCustomItem* ParentItem, TTBView* View, const TPoint& Point, bool ResolveGroups) {
    if (!ParentItem || !View) return nullptr;
    TTBItemViewer* Viewer = View->ViewerFromPoint(Point);
    // These hits are returned unchanged: any hit when groups aren't to be resolved, a miss, a
    // chevron, and a direct child of ParentItem. Other hits walk back through the view to the
    // nearest group before them.
    if (!ResolveGroups || !Viewer || dynamic_cast<TTBChevronItem*>(Viewer->Item()) ||
        Viewer->Item()->Parent() == ParentItem)
        return Viewer;
    // An inline item answers with the group item that shows it.
    for (int32_t I = Viewer->Index(); I >= 0; --I)
        if (IsGroupItem(View->Viewers(I)->Item())) return View->Viewers(I);
    return nullptr;
}

void DropPosition(TTBCustomItem* ParentItem, TTBView* View, const TPoint& Point, TTBItemViewer*& DestViewer,
                  int32_t& DestIndex, TRect& DropMark) {
    // Set before the hit test, so a point that misses returns index -1, an empty mark and a null
    // viewer.
    DestIndex = -1;
    DropMark = {0, 0, 0, 0};
    DestViewer = ViewerAtPoint(ParentItem, View, Point, true);
    if (!DestViewer) return;
    DestIndex = ParentItem->IndexOf(DestViewer->Item());
    // For a group this spans all its visible inline items, so the halves tested below are those of
    // the whole group.
    const TRect R = GroupItemBounds(DestViewer, ParentItem);
    constexpr int32_t MarkSize = 4;
    if (View->Orientation() == tbvoVertical) {
        // The item's middle decides the side, and the middle itself still counts as before. With
        // top 20 and bottom 40, y = 30 keeps the index and marks from 20, while y = 31 adds one
        // and marks from 40.
        const bool After = R.top + (R.bottom - R.top) / 2 < Point.y;
        if (After) ++DestIndex;
        const int32_t Y = After ? R.bottom : R.top;
        // The mark crosses the full width of the view and reaches MarkSize down from the chosen
        // edge.
        DropMark = {0, Y, View->BaseSize().x, Y + MarkSize};
    } else {
        const bool After = R.left + (R.right - R.left) / 2 < Point.x;
        if (After) ++DestIndex;
        const int32_t X = After ? R.right : R.left;
        DropMark = {X, 0, X + MarkSize, View->BaseSize().y};
    }
}

// Searches depth first and returns the first match, or null. Without Recurse the contents of
// groups are not searched. ParentItem must not be null.
TTBControlItem* FindControlItem(TTBCustomItem* ParentItem, TControl* Control, bool Recurse) {
    for (int32_t I = 0; I < ParentItem->Count(); ++I) {
        TTBCustomItem* Item = ParentItem->Items(I);
        if (Recurse && IsGroupItem(Item)) {
            // A group without a match doesn't end the search; the loop goes on to its next
            // sibling.
            if (TTBControlItem* Found = FindControlItem(Item, Control, true)) return Found;
        } else if (auto* ControlItem = dynamic_cast<TTBControlItem*>(Item); ControlItem && ControlItem->Control() == Control) {
            return ControlItem;
        }
    }
    return nullptr;
}

// Finds the first visible spacer and measures the run from it to the end of the view. Visible
// widths of 20, 5 for the spacer and 30 give a TotalSize of 55 and a SpacerSize of 35. List is
// optional and is emptied first.
TSkItemViewer* RightAlignSpacerSpan(TTBView* View, TList* List, bool Vertical, int32_t& TotalSize,
                                    int32_t& SpacerSize) {
    if (List) List->Clear();
    TotalSize = 0;
    SpacerSize = 0;
    TTBItemViewer* Spacer = nullptr;
    for (int32_t I = 0; I < View->ViewerCount(); ++I) {
        TTBItemViewer* Viewer = View->Viewers(I);
        const TRect& B = Viewer->BoundsRect();
        const int32_t Size = Vertical ? RectHeight(B) : RectWidth(B);
        const bool Visible = Viewer->Item()->Visible();
        if (Visible) TotalSize += Size;
        // Only the first visible spacer counts. It is set before the test below, so the spacer
        // itself is part of List and SpacerSize.
        if (!Spacer && Visible && dynamic_cast<TSkRightAlignSpacerItem*>(Viewer->Item())) Spacer = Viewer;
        if (!Spacer) continue;
        if (List) List->Add(Viewer);
        SpacerSize += Size;
    }
    // Null when there is no visible spacer; List is then empty and SpacerSize 0, but TotalSize
    // still holds the full sum.
    return dynamic_cast<TSkItemViewer*>(Spacer);
}

// ---- Drag objects ---------------------------------------------------------------------

TSkCustomDragObject::TSkCustomDragObject(TControl* ASourceControl, TTBCustomItem* AItem)
    : FSourceControl(ASourceControl), FSourceItem(AItem) {}

void TSkCustomDragObject::DragFinished(TObject* Target, int X, int Y, bool Accepted) {
    TDragObjectEx::DragFinished(Target, X, Y, Accepted);
    // A refused drop sends the cancel notice first and then the end notice with a null target, so
    // the source control can tell it from an accepted one.
    if (!Accepted) {
        if (FSourceControl) NotifyDragCanceled(FSourceControl);
        Target = nullptr;
    }
    if (FSourceControl) NotifyEndDrag(FSourceControl, Target, X, Y);
}

TCursor TSkCustomDragObject::CursorForAcceptance(bool Accepted, int, int) {
    return Accepted ? FDragCursorAccept : FDragCursorCancel;
}
