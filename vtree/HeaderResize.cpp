// Changing several column widths at once: fitting columns to their content,
// the auto-size column, spring columns, and spreading a change over a range.
#include <cmath>

#include "vtree/BaseTree.h"
#include "vtree/Header.h"

void TVTHeader::AutoFitColumns() { AutoFitColumns(!FOwner->IsUpdating(), smaUseColumnOption, NoColumn, NoColumn); }

// The range is given in display positions, and the loop turns each one into a column index. A
// negative start means the first position, and an end outside the columns means the last.
void TVTHeader::AutoFitColumns(bool Animate, TSmartAutoFitType SmartAutoFitType, int32_t RangeStartCol,
                               int32_t RangeEndCol) {
    const int32_t Last = FColumns->Count() - 1;
    RangeStartCol = std::max(RangeStartCol, 0);
    if (RangeEndCol < 0 || RangeEndCol > Last) RangeEndCol = Last;
    // Without columns Last is -1, so the call ends here, before an operation is started or an
    // event fires.
    if (RangeEndCol < RangeStartCol) return;
    FOwner->StartOperation(okAutoFitColumns);
    FDoingAutoFitColumns = true;
    // Runs on every way out from here, so the operation started above is also ended when an event
    // handler throws.
    TFinally Done([this] {
        FOwner->EndOperation(okAutoFitColumns);
        FOwner->Invalidate();
        FDoingAutoFitColumns = false;
    });
    if (FOwner->OnBeforeAutoFitColumns) FOwner->OnBeforeAutoFitColumns(this, SmartAutoFitType);
    for (int32_t Position = RangeStartCol; Position <= RangeEndCol; ++Position) {
        const TColumnIndex Index = FColumns->ColumnFromPosition(static_cast<TColumnPosition>(Position));
        TVirtualTreeColumn* Column = FColumns->Items(Index);
        if (!Column->FOptions.Contains(coVisible) || !Column->FOptions.Contains(coResizable)) continue;
        if (!DoBeforeAutoFitColumn(Index, SmartAutoFitType) || FOwner->OperationCanceled()) continue;
        // smaAllColumns makes every fit smart, while smaUseColumnOption leaves the choice to the
        // column's coSmartResize.
        const bool Smart = SmartAutoFitType == smaAllColumns ||
                           (SmartAutoFitType == smaUseColumnOption && Column->FOptions.Contains(coSmartResize));
        const int32_t Width = FOwner->GetMaxColumnWidth(Index, Smart);
        if (Animate)
            FColumns->AnimatedResize(Index, Width);
        else
            Column->SetWidth(Width);
        DoAfterAutoFitColumn(Index);
    }
    if (FOwner->OnAfterAutoFitColumns) FOwner->OnAfterAutoFitColumns(this);
}

// Gives one column the width the other visible columns leave over, within its limits. With a
// client width of 500 and others of 120 and 180 it gets 200, or 150 if that is its maximum.
// Without a valid auto-size index the last column by index is used.
void TVirtualTreeColumns::FitAutoSizeColumn(bool Force) {
    if (Count() == 0) return;
    const TColumnIndex AutoSized = IsValidColumn(FHeader->FAutoSizeIndex) ? FHeader->FAutoSizeIndex : Count() - 1;
    TBaseVirtualTree* Tree = TreeView();
    int32_t Width = Tree->HandleAllocated() ? Tree->ClientWidth() : Tree->Width();
    for (int32_t I = 0; I < Count(); ++I)
        if (I != AutoSized && Items(I)->FOptions.Contains(coVisible)) Width -= Items(I)->FWidth;
    TVirtualTreeColumn* Column = Items(AutoSized);
    Width = std::max(std::min(Width, Column->FMaxWidth), Column->FMinWidth);
    // Force carries on even when the width is unchanged, so that positions are updated and the
    // resize is reported.
    if (!Force && Width == Column->FWidth) return;
    Column->FWidth = Width;
    UpdatePositions();
    Tree->DoColumnResize(AutoSized);
}

void TVTHeader::DistributeSpringWidth() {
    const int32_t HeaderWidth = FOwner->FHeaderRect.right - FOwner->FHeaderRect.left;
    // Stores the new width on every exit, early returns included, so the next call measures only
    // the change since this one. A stored 0 means there is nothing to compare with yet.
    TFinally Remember([this, HeaderWidth] { FLastWidth = HeaderWidth; });
    if (!FOptions.Contains(hoAutoSpring) || FLastWidth == 0) return;
    const float Delta = static_cast<float>(HeaderWidth - FLastWidth);
    if (Delta == 0) return;
    std::vector<TVirtualTreeColumn*> Springs;
    for (int32_t I = 0; I < FColumns->Count(); ++I) {
        TVirtualTreeColumn* Column = FColumns->Items(I);
        if (Column->FOptions.Contains(coVisible) && Column->FOptions.Contains(coAutoSpring)) Springs.push_back(Column);
    }
    if (Springs.empty()) return;
    const float Share = std::fabs(Delta) / static_cast<float>(Springs.size());
    float Remaining = std::fabs(Delta);
    const int32_t Sign = Delta > 0 ? 1 : -1;
    for (TVirtualTreeColumn* Column : Springs) {
        // Whole pixels are applied and the fraction is kept for the next call. Growing by 10 over
        // four springs gives a share of 2.5: each column first gains 2 and keeps 0.5, and a second
        // such call gives each 3.
        const float Value = Column->FSpringRest + Share;
        const float Whole = std::trunc(Value);
        if (Value >= 1) Column->SetWidth(Column->FWidth + Sign * static_cast<int32_t>(Whole));
        Column->FSpringRest = Value - Whole;
        Remaining -= Share;
        if (Remaining < 0) break;
    }
}

namespace {

// The working state of one column while ResizeColumns spreads a change.
struct TResizeSlot {
    TVirtualTreeColumn* Column;
    bool Eligible;
    // Planned width; the column itself keeps its old one until the spreading is finished.
    int32_t Width;
    int32_t Limit;  // MaxWidth while growing, MinWidth while shrinking
};

}  // namespace

// Spreads ChangeBy over the columns in an index range that have all the given options, and returns
// the signed change planned for them. The result falls short of ChangeBy when the limits leave too
// little room.
int32_t TVTHeader::ResizeColumns(int32_t ChangeBy, TColumnIndex RangeStartCol, TColumnIndex RangeEndCol,
                                 TVTColumnOptions Options) {
    if (ChangeBy == 0 || RangeEndCol < 0) return 0;
    const bool Grow = ChangeBy > 0;
    const int32_t Step = Grow ? 1 : -1;
    std::vector<TResizeSlot> Slots;
    for (TColumnIndex I = std::max(RangeStartCol, 0); I <= RangeEndCol && I < FColumns->Count(); ++I) {
        TVirtualTreeColumn* Column = FColumns->Items(I);
        Slots.push_back({Column, (Column->FOptions & Options) == Options, Column->FWidth,
                         Grow ? Column->FMaxWidth : Column->FMinWidth});
    }
    if (Slots.empty()) return 0;
    const auto CanChange = [Grow](const TResizeSlot& Slot) {
        return Slot.Eligible && (Grow ? Slot.Width < Slot.Limit : Slot.Width > Slot.Limit);
    };
    // Growing hands out remainder pixels from the first column onwards, shrinking from the last
    // one backwards.
    const int32_t Origin = Grow ? 0 : static_cast<int32_t>(Slots.size()) - 1;
    const int32_t Requested = std::abs(ChangeBy);
    int32_t ToGo = Requested;
    for (;;) {
        int32_t Room = 0;
        int32_t Changing = 0;
        for (const TResizeSlot& Slot : Slots) {
            if (!CanChange(Slot)) continue;
            Room += Grow ? Slot.Column->FMaxWidth - Slot.Width : Slot.Width - Slot.Limit;
            ++Changing;
        }
        if (Room < Requested && !Grow && FStates.Contains(hsScaling)) {
            // The fixed area must shrink further than the minimums allow: the
            // widest column gives up a tenth of its minimum.
            TResizeSlot* Widest = nullptr;
            for (TResizeSlot& Slot : Slots)
                if (Slot.Eligible && (!Widest || Slot.Column->FWidth > Widest->Width)) Widest = &Slot;
            if (Widest && Widest->Limit > 10) {
                // Lowers just the working limit, not the column's FMinWidth, then measures the
                // room again. A limit of 50 becomes 45, then 41; at 10 or less it is left alone.
                Widest->Limit -= Widest->Limit / 10;
                continue;
            }
        }
        if (Changing == 0) break;
        // Whatever exceeds the total room is dropped here, which lets the loop end.
        ToGo = std::min(ToGo, Room);
        const int32_t Per = ToGo / Changing;
        int32_t Rest = ToGo % Changing;
        if (Per > 0) {
            for (TResizeSlot& Slot : Slots) {
                if (!CanChange(Slot)) continue;
                // A column stops at its limit and its shortfall stays in ToGo for another round.
                // Spreading 10 over columns with room for 2 and 20 moves 2 and 5, and the next
                // round gives the last 3 to the second column.
                const int32_t Moved = std::min(Per, std::abs(Slot.Limit - Slot.Width));
                Slot.Width += Step * Moved;
                ToGo -= Moved;
            }
        }
        // The remainder pixels go to columns that have not had one in this
        // direction yet; once every column had its pixel, the flags start over.
        bool Progress = true;
        for (int32_t I = Origin; Rest > 0;) {
            if (I < 0 || I >= static_cast<int32_t>(Slots.size())) {
                if (!Progress) break;
                // Cleared at each wrap and set again when a pixel is placed, so a full walk that
                // places none ends the loop instead of repeating forever.
                Progress = false;
                for (TResizeSlot& Slot : Slots)
                    if (Slot.Eligible) Slot.Column->FBonusPixel = !Slot.Column->FBonusPixel;
                I = Origin;
                continue;
            }
            TResizeSlot& Slot = Slots[static_cast<size_t>(I)];
            if (CanChange(Slot) && Slot.Column->FBonusPixel != Grow) {
                Slot.Width += Step;
                --Rest;
                --ToGo;
                // The flag stays on the column between calls. Growing three equal columns by 1
                // pixel at a time, with flags clear, widens the first, second and third in turn,
                // then the first again.
                Slot.Column->FBonusPixel = Grow;
                Progress = true;
            }
            I += Step;
        }
        if (ToGo <= 0 || Rest > 0) break;
    }
    int32_t Result = 0;
    // Set only while the widths are applied, and cleared on exit even if SetWidth throws.
    FStates.Include(hsResizing);
    TFinally Done([this] { FStates.Exclude(hsResizing); });
    for (TResizeSlot& Slot : Slots) {
        if (!Slot.Eligible) continue;
        // Must be read before SetWidth, which replaces the old width this difference is taken
        // from.
        Result += Slot.Width - Slot.Column->FWidth;
        Slot.Column->SetWidth(Slot.Width);
    }
    return Result;
}
