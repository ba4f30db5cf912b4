// The measures of nodes, columns and the window frame, and invalidating what they cover.
#include "vtree/BaseTree.h"

// ---- Measuring ----------------------------------------------------------------------------

void TBaseVirtualTree::MeasureItemHeight(TCanvas* Canvas, PVirtualNode Node) {
    // The vsHeightMeasured mark lets a node be measured once; InvalidateNode takes the mark off,
    // so the next call measures again.
    if (Node->States.Contains(vsHeightMeasured)) return;
    // Set before DoMeasureItem, so a nested call for the same node returns at once. Without
    // toVariableNodeHeight the node is marked as well and simply keeps the height it has.
    Node->States.Include(vsHeightMeasured);
    if (!TreeOptions()->MiscOptions().Contains(toVariableNodeHeight)) return;
    int32_t NewNodeHeight = static_cast<int32_t>(Node->fNodeHeight);
    DoMeasureItem(Canvas, Node, NewNodeHeight);
    SetNodeHeight(Node, NewNodeHeight);
}

TSize TBaseVirtualTree::NodeImageSize(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column, bool IncludePadding) {
    // With neither a handler nor an image list for this kind there is nothing to measure, and the
    // node is not initialized just for the question.
    if (!OnGetImageIndexEx && !(Kind == ikState ? FStateImages : FImages)) return {0, 0};
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    bool Ghosted = false;
    TImageIndex Index = -1;
    const TCustomImageList* List = DoGetImageIndex(Node, Kind, Column, Ghosted, Index);
    // A negative index means no image, and List is read only past this test. Padding widens the
    // result but leaves its height alone.
    if (Index < 0) return {0, 0};
    return {List->Width() + (IncludePadding ? ScaledPixels(2) : 0), List->Height()};
}

TSize TBaseVirtualTree::NormalImageSize(PVirtualNode Node) { return NodeImageSize(Node, ikNormal, 0, true); }

// A multi-line node's text wraps within the column, so its width counts
// without the indent and images before the label.
int32_t TBaseVirtualTree::GetMaxColumnWidth(TColumnIndex Column, bool UseSmartColumnWidth) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    const bool RealColumn = Columns->IsValidColumn(Column);
    // After a cancel the column's present width is the answer, so a caller that applies the result
    // leaves the column as it was.
    if (FOperationCanceled) return RealColumn ? Columns->Items(Column)->Width() : 0;
    StartOperation(okGetMaxColumnWidth);
    TFinally End([this] { EndOperation(okGetMaxColumnWidth); });
    if (OnBeforeGetMaxColumnWidth) OnBeforeGetMaxColumnWidth(Header(), Column, UseSmartColumnWidth);
    PVirtualNode Node = nullptr;
    PVirtualNode Stop = nullptr;
    if (UseSmartColumnWidth) {
        Node = TopNode();
        // Stop is the node after the bottom one, so the bottom node itself is still measured. When
        // nothing follows it, Stop stays null and the walk runs to the last visible node.
        if (PVirtualNode Bottom = BottomNode()) Stop = GetNextVisible(Bottom, true);
    } else {
        Node = GetFirstVisible(nullptr, true, false);
    }
    int32_t Result = 0;
    if (RealColumn && Header()->Options().Contains(hoAutoResizeInclCaption)) {
        TVirtualTreeColumn* Item = Columns->Items(Column);
        // The caption sets a floor under the node widths: with a margin of 4 and a caption 50
        // wide, 2 * 4 + 50 + 2 gives 60.
        Result = 2 * Item->Margin() + Item->CaptionWidth() + 2;
    }
    // A cancel during the walk ends it, and the widest node met so far counts.
    for (; Node && Node != Stop && !FOperationCanceled; Node = GetNextVisible(Node, true)) {
        const int32_t Width = NodeContentWidth(Node, Column, Canvas()) + ExtraNodeWidth(Node, Column, Canvas()) +
                              DoGetCellContentMargin(Node, Column, ccmtAllSides, Canvas()).x;
        if (Node->States.Contains(vsMultiline) && Column > NoColumn) {
            Result = std::max(Result, Width);
        } else {
            TVTOffsets Offsets{};
            // The label's offset is part of the width here: a label starting at 40 with content
            // 100 wide needs 140.
            GetOffsets(Node, Offsets, ofsLabel, Column);
            Result = std::max(Result, Offsets[ofsLabel] + Width);
        }
    }
    if (TreeOptions()->PaintOptions().Contains(toShowVertGridLines)) ++Result;
    if (OnAfterGetMaxColumnWidth) OnAfterGetMaxColumnWidth(Header(), Column, Result);
    return Result;
}

// The window frame's width (left, right) and height (top, bottom) inward,
// as 0 or negative values.
TRect TBaseVirtualTree::BorderDimensions() {
    const LONG_PTR Style = GetWindowLongPtrW(FHandle, GWL_STYLE);
    int32_t X = 0, Y = 0;
    if (Style & WS_BORDER) X = Y = -1;
    if (Style & WS_THICKFRAME) {
        X -= GetSystemMetrics(SM_CXDLGFRAME);
        Y -= GetSystemMetrics(SM_CYDLGFRAME);
    }
    // The styles add up: a plain border together with client edges of 2 gives -1 - 2 = -3 on each
    // side.
    if (GetWindowLongPtrW(FHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
        X -= GetSystemMetrics(SM_CXEDGE);
        Y -= GetSystemMetrics(SM_CYEDGE);
    }
    return {X, Y, X, Y};
}

// ---- Invalidating -------------------------------------------------------------------------

TRect TBaseVirtualTree::InvalidateNode(PVirtualNode Node) {
    VTAssert(Node, L"Node must not be nil.");
    VTAssert(IsUIThread(), L"UI controls may only be chnaged in UI thread.");
    // Done before the early return, so a node changed during an update lock is still measured anew
    // later.
    Node->States.Exclude(vsHeightMeasured);
    if (FUpdateCount > 0 || !HandleAllocated()) return {-1, -1, -1, -1};
    const TRect R = GetDisplayRect(Node, NoColumn, false);
    // When the whole window is already marked invalid, the call is spared, but the caller still
    // gets the rectangle.
    if (!FWindowInvalid) InvalidateRect(&R, false);
    return R;
}

// A node whose top lies above the window has everything below it on show,
// so the whole client area is invalidated then.
void TBaseVirtualTree::InvalidateFromNodeDown(PVirtualNode Node) {
    if (!Node || Node == FRoot) {
        Invalidate();
        return;
    }
    if (!Node->States.Contains(vsInitialized) || !FullyVisible(Node) || GetEffectivelyFiltered(Node)) return;
    TRect R = GetDisplayRect(Node, NoColumn, false);
    // An expanded node's children lie above it in this mode, so the area has to start higher: top
    // 300, total height 120 and node height 20 give 300 - 120 - 20 = 160. The clamp keeps a very
    // tall subtree within 32 bits.
    if (TreeOptions()->PaintOptions().Contains(toChildrenAbove) && Node->States.Contains(vsExpanded))
        R.top = static_cast<int32_t>(std::max<int64_t>(R.top - Node->TotalHeight - NodeHeight(Node), INT32_MIN));
    const TRect Client = ClientRect();
    if (R.top >= Client.bottom) return;
    R = {Client.left, std::max(R.top, Client.top), Client.right, Client.bottom};
    InvalidateRect(&R, false);
}

void TBaseVirtualTree::InvalidateColumn(TColumnIndex Column) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    if (FUpdateCount > 0 || !HandleAllocated() || !Columns->IsValidColumn(Column)) return;
    int32_t Left, Right;
    Columns->GetColumnBounds(Column, Left, Right);
    TRect R = ClientRect();
    R.left = Left;
    R.right = Right;
    InvalidateRect(&R, false);
}

// ---- Hit testing --------------------------------------------------------------------------

// Text that runs on over empty cells belongs to the filled cell it starts
// in: the hit moves left over empty cells and the cell takes in the empty
// ones right of it.
void TBaseVirtualTree::AutoSpanHitColumn(THitInfo& HitInfo, int32_t& CellLeft, int32_t& CellRight) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    // Each move subtracts the width of the column entered. With columns 50 wide, a hit in empty
    // column 2 at left edge 100 goes to 50 for empty column 1 and to 0 for filled column 0. With
    // no visible column further left, the hit stays on the empty cell.
    while (HitInfo.HitColumn > NoColumn && DoGetCellIsEmpty(HitInfo.HitNode, HitInfo.HitColumn)) {
        const TColumnIndex Previous = Columns->GetPreviousVisibleColumn(HitInfo.HitColumn);
        if (Previous <= NoColumn) break;
        HitInfo.HitColumn = Previous;
        CellLeft -= Columns->Items(Previous)->Width();
    }
    for (TColumnIndex Next = Columns->GetNextVisibleColumn(HitInfo.HitColumn);
         Next > NoColumn && DoGetCellIsEmpty(HitInfo.HitNode, Next); Next = Columns->GetNextVisibleColumn(Next))
        CellRight += Columns->Items(Next)->Width();
}
