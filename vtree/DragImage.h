// The picture of what a drag carries, handed to the shell, which shows it
// under the cursor.
#pragma once

#include "frame/Graphics.h"
#include "vtree/Types.h"

enum TVTDragMoveRestriction { dmrNone, dmrHorizontalOnly, dmrVerticalOnly };
enum TVTDragImageState { disHidden, disInDrag, disPrepared };
using TVTDragImageStates = TSet<TVTDragImageState, 8>;

class TVTDragImage : public TObject {
public:
    TVTDragImage() = default;
    ~TVTDragImage() override { EndDrag(); }

    // Hands DragImage with HotSpot (its point under the cursor) to the
    // shell for the drag of DataObject; pColorKey is the colour shown
    // transparent. Without a data object, or without the shell's service,
    // only the key is kept.
    void PrepareDrag(TBitmap* DragImage, TPoint HotSpot, IDataObject* DataObject, TColor pColorKey);
    void EndDrag() { FStates = FStates - TVTDragImageStates{disInDrag, disPrepared}; }
    // The way the image may move; the shell's image follows the cursor
    // whatever it says.
    TVTDragMoveRestriction MoveRestriction() const { return FRestriction; }
    void SetMoveRestriction(TVTDragMoveRestriction Value) { FRestriction = Value; }

private:
    TVTDragMoveRestriction FRestriction = dmrNone;
    TColor FColorKey = clNone;
    TVTDragImageStates FStates;
};
