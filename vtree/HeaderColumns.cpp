// The header's columns: the mapping from display position to column, the
// left edges, and the walks over the visible columns in display order.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "vtree/BaseTree.h"
#include "vtree/Header.h"

// The factory asks the tree for its column class whenever an item is created, so a derived tree
// can supply its own column type. The header's FOwner must be set before this runs. The 1 x 1
// bitmap gives CaptionWidth a canvas to measure text on.
TVirtualTreeColumns::TVirtualTreeColumns(TVTHeader* AOwner)
    : TCollection([Tree = AOwner->FOwner](TCollection* Collection) -> TCollectionItem* {
          return Tree->ColumnClass()(static_cast<TVirtualTreeColumns*>(Collection));
      }),
      FHeader(AOwner),
      FHeaderBitmap(std::make_unique<TBitmap>(1, 1)) {}

TVirtualTreeColumns::~TVirtualTreeColumns() {
    // The columns go while the collection is still whole.
    FClearing = true;
    // No EndUpdate follows, so UpdatePositions stays blocked while the columns go. Deleting from
    // the end keeps the indexes of the remaining columns unchanged.
    BeginUpdate();
    while (Count() > 0) delete Items(Count() - 1);
}

TBaseVirtualTree* TVirtualTreeColumns::TreeView() const { return FHeader->FOwner; }

// In either state the positions and left edges may lag behind the columns, so ScanVisible gives no
// answer then.
bool TVirtualTreeColumns::Busy() const { return UpdateCount() > 0 || FHeader->TreeLoading(); }

// ---- Changes ---------------------------------------------------------------------------

TVirtualTreeColumn* TVirtualTreeColumns::Add() {
    VTAssert(IsUIThread(), L"UI controls may only be changed in UI thread.");
    return static_cast<TVirtualTreeColumn*>(TCollection::Add());
}

void TVirtualTreeColumns::Clear() {
    // The flag makes the column destructors skip their index repair; the indexes are reset
    // together below instead. The guard lowers the flag again even when an exception leaves the
    // method.
    FClearing = true;
    TFinally Done([this] { FClearing = false; });
    TBaseVirtualTree* Tree = TreeView();
    Tree->CancelEditing();
    FHoverIndex = FDownIndex = FTrackIndex = FClickIndex = NoColumn;
    FCheckBoxHit = false;
    // While the header itself is loading, its auto-size, main and sort columns keep their values.
    if (!FHeader->FStates.Contains(hsLoading)) {
        FHeader->FAutoSizeIndex = NoColumn;
        FHeader->SetMainColumn(NoColumn);
        FHeader->FSortColumn = NoColumn;
    }
    if (!FHeader->TreeLoading()) Tree->FFocusedColumn = NoColumn;
    TCollection::Clear();
}

void TVirtualTreeColumns::Assign(TPersistent* Source) {
    TCollection::Assign(Source);
    auto* Other = dynamic_cast<TVirtualTreeColumns*>(Source);
    if (!Other) return;
    // The base class copies the items, and the display order is taken over as a whole afterwards.
    // The pending fix must be cancelled, as UpdatePositions returns early while FNeedPositionsFix
    // is set, even when forced.
    FPositionToIndex = Other->FPositionToIndex;
    FNeedPositionsFix = false;
    UpdatePositions(true);
}

bool TVirtualTreeColumns::Equals(TObject* Other) const {
    auto* Columns = dynamic_cast<TVirtualTreeColumns*>(Other);
    // Comparing the counts first lets the loop below use the same index in both collections.
    if (!Columns || Columns->Count() != Count() || Columns->FPositionToIndex != FPositionToIndex) return false;
    for (int32_t I = 0; I < Count(); ++I)
        if (!Items(I)->Equals(Columns->Items(I))) return false;
    return true;
}

// The positions are put in order before the base class ends the update, so whatever it sets off
// finds them valid. Values that SetPosition stored unchecked during the block are resolved here.
void TVirtualTreeColumns::EndUpdate() {
    SynchronisePositionArray();
    FixPositions();
    TCollection::EndUpdate();
}

void TVirtualTreeColumns::Notify(TVirtualTreeColumn* Item) {
    for (int32_t I = Count() - 1; I >= 0; --I) {
        TVirtualTreeColumn* Column = Items(I);
        // This closes the gap the item leaves: when position 1 goes from 0, 1, 2, 3, the last two
        // become 1 and 2. The item is still in the collection but is not changed, since its
        // position is not greater than itself.
        if (Column->FPosition > Item->FPosition) --Column->FPosition;
    }
    TBaseVirtualTree* Tree = TreeView();
    if (!FHeader->TreeLoading() && Tree->FFocusedColumn == Item->Index()) Tree->FFocusedColumn = NoColumn;
}

void TVirtualTreeColumns::ItemChanged(TVirtualTreeColumn* Item) {
    // UpdatePositions walks the array, so the array has to match the number of columns first.
    SynchronisePositionArray();
    if (FHeader->TreeLoading())
        FNeedPositionsFix = true;
    else
        UpdatePositions();
    // As soon as there is a column, a missing main column is replaced by column 0, during loading
    // too.
    if (Count() > 0 && FHeader->MainColumn() < 0) FHeader->SetMainColumn(0);
    if (FHeader->TreeLoading() || FHeader->FStates.Contains(hsLoading)) return;
    TBaseVirtualTree* Tree = TreeView();
    if (FHeader->FOptions.Contains(hoAutoResize)) FitAutoSizeColumn();
    // A null item stands for a change to the collection as a whole, which needs the scroll bar and
    // the whole tree refreshed instead of one header cell.
    if (Item) {
        FHeader->Invalidate(Item);
    } else if (Tree->HandleAllocated()) {
        Tree->UpdateHorizontalScrollBar(true);
        FHeader->Invalidate(nullptr);
        Tree->Invalidate();
    }
    if (!Tree->IsUpdating()) Tree->NotifyDesignerModified();
}

void TVirtualTreeColumns::AnimatedResize(TColumnIndex Column, int32_t NewWidth) {
    if (!IsValidColumn(Column)) return;
    TVirtualTreeColumn* Item = Items(Column);
    // Clamping first keeps the animation from running towards a width that SetWidth would refuse.
    NewWidth = std::min(std::max(NewWidth, Item->FMinWidth), Item->FMaxWidth);
    if (NewWidth == Item->FWidth) return;
    TBaseVirtualTree* Tree = TreeView();
    if (!FHeader->FOptions.Contains(hoDisableAnimatedResize) &&
        !Item->FOptions.Contains(coDisableAnimatedResize) && Tree->HandleAllocated()) {
        constexpr int32_t Steps = 32;
        // The division drops the remainder, and the final SetWidth makes up for it. From 100 to
        // 180 the step is 80 / 32 = 2, so the animation covers 64 pixels and the last 16 come at
        // the end. A change of less than 32 pixels has a step of 0 and shows no movement.
        const int32_t Step = (NewWidth - Item->FWidth) / Steps;
        const TRect& HeaderRect = Tree->FHeaderRect;
        const int32_t Right = HeaderRect.left + Item->FLeft + Item->FWidth;
        const int32_t ClientRight = HeaderRect.left + Tree->ClientWidth();
        // The two strips hold everything to the right of the column, one in the header and one in
        // the client area below it. They are moved as pixels, without repainting.
        TRect HeaderStrip{Right, HeaderRect.top, ClientRight, HeaderRect.bottom};
        TRect ClientStrip{Right, HeaderRect.bottom, ClientRight, HeaderRect.bottom + Tree->ClientHeight()};
        // A window DC covers the whole window, so one DC serves both the header and the client
        // area.
        HDC DC = GetWindowDC(Tree->Handle());
        TFinally Release([&] { ReleaseDC(Tree->Handle(), DC); });
        if (Step > 0) {
            // One filled band is enough when the column grows. Each scroll copies the band one
            // step to the right and leaves the original in place, and the next strip starts at
            // that copy.
            TRect Band{ClientStrip.left, ClientStrip.top, ClientStrip.left + Step, ClientStrip.bottom};
            HBRUSH Brush = CreateSolidBrush(ColorToRGB(Tree->Color()));
            FillRect(DC, &Band, Brush);
            DeleteObject(Brush);
        } else {
            // When the column shrinks, Step is negative. The strips also serve as the clipping
            // area, so they must start one step further left to let the moved pixels land there.
            HeaderStrip.left += Step;
            ClientStrip.left += Step;
        }
        for (int32_t I = 0; I < Steps; ++I) {
            ScrollDC(DC, Step, 0, &HeaderStrip, &HeaderStrip, nullptr, nullptr);
            ScrollDC(DC, Step, 0, &ClientStrip, &ClientStrip, nullptr, nullptr);
            HeaderStrip.left += Step;
            ClientStrip.left += Step;
            Sleep(1);
        }
    }
    // The animation has moved pixels on the screen and nothing else; the width, the left edges and
    // the resize event are dealt with here.
    Item->SetWidth(NewWidth);
}

// ---- Position bookkeeping ---------------------------------------------------------------

void TVirtualTreeColumns::SynchronisePositionArray() {
    const auto NewCount = static_cast<size_t>(Count());
    const size_t OldCount = FPositionToIndex.size();
    if (OldCount == NewCount) return;
    FPositionToIndex.resize(NewCount);
    // New columns join at the right end of the order, with their own index as the entry.
    for (size_t I = OldCount; I < NewCount; ++I) FPositionToIndex[I] = static_cast<TColumnIndex>(I);
    if (NewCount >= OldCount) return;
    // Entries beyond the new last index are lowered into range: {2, 0, 1} cut to two columns is
    // first {2, 0} and then {1, 0}. A column deleted on its own does not need this, because its
    // destructor calls RemoveColumnIndex.
    for (TColumnIndex& Entry : FPositionToIndex)
        while (Entry >= Count()) --Entry;
}

// Rotating the range between the two places shifts the columns in between by one and keeps their
// order. In {0, 1, 2, 3}, column 0 moved to position 2 gives {1, 2, 0, 3}, and column 3 moved to
// position 1 gives {0, 3, 1, 2}. The column must be in the array and NewPosition below its size.
void TVirtualTreeColumns::MovePosition(TColumnIndex Column, TColumnPosition NewPosition) {
    auto Old = std::find(FPositionToIndex.begin(), FPositionToIndex.end(), Column);
    auto New = FPositionToIndex.begin() + NewPosition;
    if (Old < New)
        std::rotate(Old, Old + 1, New + 1);
    else
        std::rotate(New, Old, Old + 1);
}

// Besides dropping the entry, this renumbers the columns behind the removed one: {2, 0, 1} without
// column 0 is {2, 1} and becomes {1, 0}.
void TVirtualTreeColumns::RemoveColumnIndex(TColumnIndex Index) {
    std::erase(FPositionToIndex, Index);
    for (TColumnIndex& Entry : FPositionToIndex)
        if (Entry > Index) --Entry;
}

void TVirtualTreeColumns::FixPositions() {
    std::vector<TVirtualTreeColumn*> Sorted;
    for (int32_t I = 0; I < Count(); ++I) Sorted.push_back(Items(I));
    // The stable sort lets columns with equal positions keep their index order. Stored positions
    // 5, 0, 5 give the order {1, 0, 2}, and the columns are then renumbered from 0 without gaps.
    std::stable_sort(Sorted.begin(), Sorted.end(),
                     [](TVirtualTreeColumn* A, TVirtualTreeColumn* B) { return A->FPosition < B->FPosition; });
    FPositionToIndex.resize(Sorted.size());
    for (size_t K = 0; K < Sorted.size(); ++K) {
        Sorted[K]->FPosition = static_cast<TColumnPosition>(K);
        FPositionToIndex[K] = Sorted[K]->Index();
    }
    // The flag has to be cleared before the call below, which would otherwise return without
    // setting the left edges.
    FNeedPositionsFix = false;
    UpdatePositions(true);
}

// FPositionToIndex is the master here; FPosition and FLeft are derived from it. Force overrides an
// open update block, but not a tree being destroyed or a pending position fix.
void TVirtualTreeColumns::UpdatePositions(bool Force) {
    TBaseVirtualTree* Tree = TreeView();
    if (Tree->ComponentState().Contains(csDestroying) || FNeedPositionsFix || (!Force && UpdateCount() > 0)) return;
    int32_t RunningLeft = 0;
    for (size_t P = 0; P < FPositionToIndex.size(); ++P) {
        TVirtualTreeColumn* Column = Items(FPositionToIndex[P]);
        Column->FPosition = static_cast<TColumnPosition>(P);
        Column->FLeft = RunningLeft;
        // A hidden column gets a left edge but takes no room: widths of 100, 50 (hidden) and 80
        // give left edges of 0, 100 and 100.
        if (Column->FOptions.Contains(coVisible)) RunningLeft += Column->FWidth;
    }
    Tree->UpdateHorizontalScrollBar(true);
}

void TVirtualTreeColumns::ResetColumnOrder(bool Reversed) {
    FPositionToIndex.resize(static_cast<size_t>(Count()));
    // The array is rebuilt from the column indexes, so any earlier order is lost. Three columns
    // give {0, 1, 2}, or {2, 1, 0} when reversed.
    std::iota(FPositionToIndex.begin(), FPositionToIndex.end(), 0);
    if (Reversed) std::reverse(FPositionToIndex.begin(), FPositionToIndex.end());
    UpdatePositions(true);
}

// ---- Look-ups and walks ------------------------------------------------------------------

TColumnIndex TVirtualTreeColumns::ColumnFromPosition(TColumnPosition PositionIndex) {
    // A position past the end yields NoColumn, which SetPosition relies on when it looks for a
    // right neighbour of the last column.
    return PositionIndex < FPositionToIndex.size() ? FPositionToIndex[PositionIndex] : NoColumn;
}

TColumnIndex TVirtualTreeColumns::ColumnFromPosition(TPoint P, bool Relative) {
    // The vertical test covers the full height of the tree, so a point below the header also finds
    // its column.
    if (P.x < 0 || P.y < 0 || P.y > TreeView()->Height()) return InvalidColumn;
    int32_t Left = 0;
    int32_t Right = 0;
    return ColumnAndBoundsAt(P.x, Left, Right, Relative);
}

// The walk adds up the visible widths in display order and stops at the first right edge beyond X,
// so an edge belongs to the column on its right. With widths 100 and 80 and no offset, X = 100
// finds the second column with bounds 100 to 180. After a miss the bounds do not describe a hit.
TColumnIndex TVirtualTreeColumns::ColumnAndBoundsAt(int32_t X, int32_t& ALeft, int32_t& ARight, bool Relative) {
    // Fixed columns never scroll.
    int32_t Start = Relative && X >= GetVisibleFixedWidth() ? -TreeView()->FEffectiveOffsetX : 0;
    if (TreeView()->UseRightToLeftAlignment()) Start += TreeView()->ComputeRTLOffset(true);
    if (!FPositionToIndex.empty()) {
        TVirtualTreeColumn* First = Items(FPositionToIndex[0]);
        if (First->FOptions.Contains(coVisible) && X < Start) return InvalidColumn;
    }
    for (TColumnIndex Index : FPositionToIndex) {
        TVirtualTreeColumn* Column = Items(Index);
        if (!Column->FOptions.Contains(coVisible)) continue;
        ALeft = Start;
        Start += Column->FWidth;
        ARight = Start;
        if (X < Start) return Index;
    }
    return InvalidColumn;
}

void TVirtualTreeColumns::GetColumnBounds(TColumnIndex Column, int32_t& ALeft, int32_t& ARight) {
    // A negative index stands for the whole client width, as for a tree without columns.
    if (Column < 0) {
        ALeft = 0;
        ARight = TreeView()->ClientWidth();
        return;
    }
    ALeft = Items(Column)->Left();
    if (TreeView()->UseRightToLeftAlignment()) ALeft += TreeView()->ComputeRTLOffset(true);
    ARight = ALeft + Items(Column)->FWidth;
}

TColumnIndex TVirtualTreeColumns::ScanVisible(bool ConsiderAllowFocus, bool FromLeft) {
    if (Busy()) return InvalidColumn;
    const auto Qualifies = [&](TColumnIndex Index) {
        const TVTColumnOptions& Options = Items(Index)->FOptions;
        return Options.Contains(coVisible) && (!ConsiderAllowFocus || Options.Contains(coAllowFocus));
    };
    // Both directions search the display order and not the index order, so the result is the
    // outermost matching column on that side.
    if (FromLeft) {
        auto Found = std::find_if(FPositionToIndex.begin(), FPositionToIndex.end(), Qualifies);
        return Found == FPositionToIndex.end() ? InvalidColumn : *Found;
    }
    auto Found = std::find_if(FPositionToIndex.rbegin(), FPositionToIndex.rend(), Qualifies);
    return Found == FPositionToIndex.rend() ? InvalidColumn : *Found;
}

TColumnIndex TVirtualTreeColumns::GetFirstVisibleColumn(bool ConsiderAllowFocus) {
    return ScanVisible(ConsiderAllowFocus, true);
}

TColumnIndex TVirtualTreeColumns::GetLastVisibleColumn(bool ConsiderAllowFocus) {
    return ScanVisible(ConsiderAllowFocus, false);
}

TColumnIndex TVirtualTreeColumns::GetNextColumn(TColumnIndex Column) const {
    if (Column < 0) return InvalidColumn;
    // The step goes by display order and ignores visibility; WalkVisible adds that test. It relies
    // on FPosition agreeing with the array, as UpdatePositions leaves them.
    const TColumnPosition Position = Items(Column)->FPosition + 1;
    return Position < FPositionToIndex.size() ? FPositionToIndex[Position] : InvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetPreviousColumn(TColumnIndex Column) const {
    if (Column < 0) return InvalidColumn;
    const TColumnPosition Position = Items(Column)->FPosition;
    // Position 0 has no left neighbour, and the test must come before the subtraction.
    if (Position == 0) return InvalidColumn;
    const TColumnIndex Result = FPositionToIndex[Position - 1];
    VTAssert(Result != Column, L"The previous column must not have the same position as the given column.");
    return Result;
}

TColumnIndex TVirtualTreeColumns::WalkVisible(TColumnIndex Column, bool ConsiderAllowFocus, bool Forward) const {
    // The loop steps before it tests, so the starting column is not itself a candidate and may be
    // hidden. It ends at the latest when the neighbour look-up runs off the end and returns
    // InvalidColumn.
    do {
        Column = Forward ? GetNextColumn(Column) : GetPreviousColumn(Column);
    } while (Column != InvalidColumn &&
             !(Items(Column)->FOptions.Contains(coVisible) &&
               (!ConsiderAllowFocus || Items(Column)->FOptions.Contains(coAllowFocus))));
    return Column;
}

TColumnIndex TVirtualTreeColumns::GetNextVisibleColumn(TColumnIndex Column, bool ConsiderAllowFocus) const {
    return WalkVisible(Column, ConsiderAllowFocus, true);
}

TColumnIndex TVirtualTreeColumns::GetPreviousVisibleColumn(TColumnIndex Column, bool ConsiderAllowFocus) const {
    return WalkVisible(Column, ConsiderAllowFocus, false);
}

TColumnsArray TVirtualTreeColumns::GetVisibleColumns() const {
    // The pointers come in display order and still belong to the collection, so they are valid
    // only as long as the columns exist.
    TColumnsArray Result;
    for (TColumnIndex Index : FPositionToIndex)
        if (Items(Index)->FOptions.Contains(coVisible)) Result.push_back(Items(Index));
    return Result;
}

int32_t TVirtualTreeColumns::GetVisibleFixedWidth() const {
    int32_t Result = 0;
    for (int32_t I = 0; I < Count(); ++I)
        if (Items(I)->IsFixedVisible()) Result += Items(I)->FWidth;
    return Result;
}

int32_t TVirtualTreeColumns::TotalWidth() const {
    // The right edge of the last visible column is the total, because FLeft already includes the
    // visible widths before it. This needs left edges that UpdatePositions has brought up to date.
    for (auto Run = FPositionToIndex.rbegin(); Run != FPositionToIndex.rend(); ++Run) {
        TVirtualTreeColumn* Column = Items(*Run);
        if (Column->FOptions.Contains(coVisible)) return Column->FLeft + Column->FWidth;
    }
    return 0;
}

int32_t TVirtualTreeColumns::GetScrollWidth() const {
    int32_t Sum = 0;
    int32_t Counted = 0;
    for (int32_t I = 0; I < Count(); ++I) {
        const TVTColumnOptions& Options = Items(I)->FOptions;
        if (!Options.Contains(coVisible) || Options.Contains(coFixed)) continue;
        Sum += Items(I)->FWidth;
        ++Counted;
    }
    // Without a visible scrolling column there is no average to take, and the indent serves as the
    // step instead of a division by zero.
    if (Counted == 0) return TreeView()->Indent();
    // In the default rounding mode halves go to the even number: widths of 100 and 81 average 90.5
    // and give 90.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(Sum) / Counted));
}

void TVirtualTreeColumns::AskSplitterResize(TPoint P, TColumnIndex Column, bool& Allowed) {
    TBaseVirtualTree* Tree = TreeView();
    // Without a handler Allowed keeps the value the caller put in, so the caller must set it
    // beforehand.
    if (Tree->OnCanSplitterResizeColumn) Tree->OnCanSplitterResizeColumn(FHeader, P, Column, Allowed);
}
