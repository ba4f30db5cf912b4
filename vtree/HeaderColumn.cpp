// One column of the header: its settings, its width limits and its place in
// display order.
#include "vtree/BaseTree.h"
#include "vtree/Header.h"

// The base constructor has already put the item into the collection, so Count() - 1 is the new
// column's own place at the end of the order. FLastWidth starts equal to FWidth because there is
// no older width to go back to yet.
TVirtualTreeColumn::TVirtualTreeColumn(TCollection* Collection) : TCollectionItem(Collection) {
    FWidth = Owner()->FDefaultWidth;
    FLastWidth = FWidth;
    FPosition = static_cast<TColumnPosition>(Owner()->Count() - 1);
    ParentBiDiModeChanged();
    ParentColorChanged();
}

// While FClearing is set the repair is skipped, because the collection resets or discards those
// indexes as a whole. Otherwise an index that points at this column becomes NoColumn and a higher
// one moves down by one: when column 2 goes, a sort column of 4 becomes 3.
TVirtualTreeColumn::~TVirtualTreeColumn() {
    TVirtualTreeColumns* Columns = Owner();
    if (!Columns->FClearing) {
        TVTHeader* Header = Columns->FHeader;
        const TColumnIndex Index = this->Index();
        Header->FOwner->CancelEditing();
        Columns->RemoveColumnIndex(Index);
        const auto Repair = [Index](TColumnIndex& Value) {
            if (Value == Index)
                Value = NoColumn;
            else if (Value > Index)
                --Value;
        };
        for (TColumnIndex* Value : {&Columns->FHoverIndex, &Columns->FDownIndex, &Columns->FTrackIndex,
                                    &Columns->FClickIndex, &Header->FAutoSizeIndex, &Header->FSortColumn})
            Repair(*Value);
        // The dying column still counts here, so Count() > 1 means that another one remains. Index
        // 0 is then valid after the removal, even when column 0 itself is the one that goes.
        if (Header->FMainColumn == Index)
            Header->FMainColumn = Columns->Count() > 1 ? 0 : NoColumn;
        else if (Header->FMainColumn > Index)
            --Header->FMainColumn;
    }
    // Notify reads this item's position and index, so it has to run before the base destructor
    // takes the item out of the collection.
    Columns->Notify(this);
}

TVirtualTreeColumns* TVirtualTreeColumn::Owner() const { return static_cast<TVirtualTreeColumns*>(Collection()); }

// ---- Copying and comparing ---------------------------------------------------------

void TVirtualTreeColumn::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TVirtualTreeColumn*>(Source);
    if (!Other) return TCollectionItem::Assign(Source);
    // Some setters below change options as a side effect: SetColor drops the parent colour,
    // SetCaptionAlignment switches its own option on. They work on an empty set, and the column's
    // real options come back before SetOptions, which needs them to tell what is added and
    // removed.
    const TVTColumnOptions OwnOptions = FOptions;
    FOptions = {};
    SetBiDiMode(Other->BiDiMode());
    SetImageIndex(Other->ImageIndex());
    SetLayout(Other->Layout());
    SetMargin(Other->Margin());
    SetMaxWidth(Other->MaxWidth());
    SetMinWidth(Other->MinWidth());
    SetPosition(Other->Position());
    SetSpacing(Other->Spacing());
    SetStyle(Other->Style());
    SetText(Other->GetText());
    FHint = Other->FHint;
    // SetWidth clamps to the width limits, so both limits have to be copied before it.
    SetWidth(Other->Width());
    SetAlignment(Other->Alignment());
    SetCaptionAlignment(Other->CaptionAlignment());
    SetColor(Other->Color());
    FTag = Other->FTag;
    FEditOptions = Other->FEditOptions;
    FEditNextColumn = Other->FEditNextColumn;
    FOptions = OwnOptions;
    SetOptions(Other->Options());
    Changed(false);
}

// Null or an object of another class compares as unequal. Caption alignments are compared by their
// effective value, so an FCaptionAlignment that is not in use makes no difference.
bool TVirtualTreeColumn::Equals(TObject* Other) const {
    auto* Column = dynamic_cast<TVirtualTreeColumn*>(Other);
    return Column && FBiDiMode == Column->FBiDiMode && FImageIndex == Column->FImageIndex &&
           FLayout == Column->FLayout && FMargin == Column->FMargin && FMaxWidth == Column->FMaxWidth &&
           FMinWidth == Column->FMinWidth && FPosition == Column->FPosition && FSpacing == Column->FSpacing &&
           FStyle == Column->FStyle && GetText() == Column->GetText() && FHint == Column->FHint &&
           FWidth == Column->FWidth && FAlignment == Column->FAlignment &&
           CaptionAlignment() == Column->CaptionAlignment() && FColor == Column->FColor && FTag == Column->FTag &&
           FOptions == Column->FOptions;
}

// The limits are scaled before the width, since SetWidth may clamp to them. From 96 to 144 dpi a
// minimum of 10 becomes 15 and a width of 50 becomes 75.
void TVirtualTreeColumn::ChangeScale(int M, int D) {
    FMinWidth = MulDiv(FMinWidth, M, D);
    FMaxWidth = MulDiv(FMaxWidth, M, D);
    FSpacing = MulDiv(FSpacing, M, D);
    SetWidth(MulDiv(FWidth, M, D));
}

// ---- Geometry ------------------------------------------------------------------------

TRect TVirtualTreeColumn::GetRect() const {
    // The rectangle uses the unscrolled FLeft; Left() is the variant that takes the horizontal
    // scroll offset into account.
    TRect Result = Owner()->FHeader->FOwner->FHeaderRect;
    Result.left += FLeft;
    Result.right = Result.left + FWidth;
    return Result;
}

int32_t TVirtualTreeColumn::Left() const {
    // With FLeft at 200 and a scroll offset of 50 a scrolling column starts at 150, while a
    // visible fixed one stays at 200.
    return IsFixedVisible() ? FLeft : FLeft - Owner()->FHeader->FOwner->FEffectiveOffsetX;
}

void TVirtualTreeColumn::GetHorizontalBounds(int32_t& ALeft, int32_t& ARight) const {
    ALeft = FLeft;
    ARight = FLeft + FWidth;
}

TColor TVirtualTreeColumn::GetEffectiveColor() const {
    TBaseVirtualTree* Tree = Owner()->FHeader->FOwner;
    // FColor keeps its value while the tree's background colour takes precedence, so it shows
    // again once these options are gone.
    if (FOptions.Contains(coParentColor) || (FOptions.Contains(coStyleColor) && Tree->FVclStyleEnabled))
        return Tree->Colors()->BackGroundColor();
    return FColor;
}

TAlignment TVirtualTreeColumn::CaptionAlignment() const {
    return FOptions.Contains(coUseCaptionAlignment) ? FCaptionAlignment : FAlignment;
}

// The field is written directly because SetBiDiMode would remove coParentBidiMode, and the column
// would stop following the tree after the first change.
void TVirtualTreeColumn::ParentBiDiModeChanged() {
    if (FOptions.Contains(coParentBidiMode)) Store(FBiDiMode, Owner()->FHeader->FOwner->BiDiMode());
}

// As with the bidi mode, going through SetColor would clear the option that makes the column
// follow its parent.
void TVirtualTreeColumn::ParentColorChanged() {
    if (FOptions.Contains(coParentColor)) Store(FColor, Owner()->FHeader->FOwner->Color());
}

// SetWidth saves the width it replaces in FLastWidth, so repeated calls toggle between two widths:
// after a change from 100 to 160, one call gives 100 and the next 160 again.
void TVirtualTreeColumn::RestoreLastWidth() { Owner()->AnimatedResize(Index(), FLastWidth); }

int32_t TVirtualTreeColumn::CaptionWidth() {
    TVTHeader* Header = Owner()->FHeader;
    TBaseVirtualTree* Tree = Header->FOwner;
    TCanvas* Canvas = Owner()->FHeaderBitmap->Canvas();
    const bool ShowImage = ShowsHeaderGlyph();
    const bool ShowSortGlyph = ShowsSortGlyph();
    if (Header->FOptions.Contains(hoOwnerDraw) && Tree->OnAdvancedHeaderDraw && Tree->OnHeaderDrawQueryElements &&
        !Tree->ComponentState().Contains(csDesigning)) {
        // The handler receives the same canvas that measures the text below, so a font it selects
        // there counts in the result.
        THeaderPaintInfo PaintInfo;
        PaintInfo.TargetCanvas = Canvas;
        PaintInfo.Column = this;
        THeaderPaintElements Elements;
        Tree->DoHeaderDrawQueryElements(PaintInfo, Elements);
    }
    if (FText.empty() && !ShowImage && !ShowSortGlyph) return 0;
    const TSize ImageSize = HeaderGlyphSize();
    int32_t Result = FText.empty() ? 0 : Canvas->TextWidth(FText) + 2;
    // Beside the text the image adds its width and the spacing; above or below it, the wider of
    // the two decides. A text of 40, an image of 16 and a spacing of 4 give 42 + 20 = 62 side by
    // side, but 42 when stacked.
    if (ShowImage) {
        if (FLayout == blGlyphLeft || FLayout == blGlyphRight)
            Result += ImageSize.cx + FSpacing;
        else
            Result = std::max<int32_t>(ImageSize.cx, Result);
    }
    // The sort glyph adds to the width in every layout, even where the image is stacked with the
    // text.
    if (ShowSortGlyph) Result += SortGlyphSize().cx + FSpacing + 2;
    return Result;
}

// ---- Setters ---------------------------------------------------------------------------

void TVirtualTreeColumn::InvalidateTree() const { Owner()->FHeader->FOwner->Invalidate(); }

void TVirtualTreeColumn::SetText(const String& Value) {
    if (FText == Value) return;
    FText = Value;
    // Nothing taken from the old text may stay behind in FCaptionText.
    FCaptionText.clear();
    Changed(false);
}

void TVirtualTreeColumn::SetHint(const String& Value) { Store(FHint, Value); }

void TVirtualTreeColumn::SetAlignment(TAlignment Value) {
    if (Store(FAlignment, Value)) InvalidateTree();
}

void TVirtualTreeColumn::SetBiDiMode(TBiDiMode Value) {
    if (FBiDiMode == Value) return;
    FBiDiMode = Value;
    // An explicit mode ends the link to the tree; otherwise the next ParentBiDiModeChanged would
    // overwrite it. Setting the value the column already has returns earlier and keeps the link.
    FOptions.Exclude(coParentBidiMode);
    Changed(false);
    InvalidateTree();
}

void TVirtualTreeColumn::SetCaptionAlignment(TAlignment Value) {
    // An equal value is no reason to return while the option is off, because CaptionAlignment()
    // then still answers with FAlignment and switching the option on can change the result.
    if (FOptions.Contains(coUseCaptionAlignment) && FCaptionAlignment == Value) return;
    FCaptionAlignment = Value;
    FOptions.Include(coUseCaptionAlignment);
    Owner()->FHeader->Invalidate(this);
}

void TVirtualTreeColumn::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // Both options go, since either of them can make GetEffectiveColor pass over the colour just
    // set.
    FOptions -= TVTColumnOptions{coParentColor, coStyleColor};
    Changed(false);
    InvalidateTree();
}

void TVirtualTreeColumn::SetCheckBox(bool Value) {
    if (FCheckBox == Value) return;
    FCheckBox = Value;
    TVTHeader* Header = Owner()->FHeader;
    // In the designer a check box also switches on the header images; at run time hoShowImages is
    // left as it is.
    if (Value && Header->FOwner->ComponentState().Contains(csDesigning))
        Header->SetOptions(Header->FOptions | hoShowImages);
    Changed(false);
}

void TVirtualTreeColumn::SetCheckState(TCheckState Value) { Store(FCheckState, Value); }
void TVirtualTreeColumn::SetCheckType(TCheckType Value) { Store(FCheckType, Value); }
void TVirtualTreeColumn::SetImageIndex(TImageIndex Value) { Store(FImageIndex, Value); }
void TVirtualTreeColumn::SetLayout(TVTHeaderColumnLayout Value) { Store(FLayout, Value); }
void TVirtualTreeColumn::SetSpacing(int32_t Value) { Store(FSpacing, Value); }
void TVirtualTreeColumn::SetStyle(TVirtualTreeColumnStyle Value) { Store(FStyle, Value); }
// A negative margin selects the default of 4, while 0 is a valid margin.
void TVirtualTreeColumn::SetMargin(int32_t Value) { Store(FMargin, Value < 0 ? 4 : Value); }

void TVirtualTreeColumn::SetMaxWidth(int32_t Value) {
    // The maximum gives way to the minimum: with a minimum of 50, a request for 30 stores 50.
    // Passing the current width to SetWidth then brings it inside the new limits.
    FMaxWidth = std::max(Value, FMinWidth);
    SetWidth(FWidth);
}

void TVirtualTreeColumn::SetMinWidth(int32_t Value) {
    // The minimum is kept between 0 and the maximum, so FMinWidth <= FMaxWidth still holds for the
    // clamping in SetWidth.
    FMinWidth = std::min(std::max(Value, 0), FMaxWidth);
    SetWidth(FWidth);
}

// The fixed area as a whole stays between the percentages of the client
// width, and each fixed column inside its own limits as far as they allow.
int32_t TVirtualTreeColumn::ClampedFixedWidth(int32_t Value) const {
    TVTHeader* Header = Owner()->FHeader;
    TBaseVirtualTree* Tree = Header->FOwner;
    int32_t SumMin = 0;
    int32_t SumMax = 0;
    for (int32_t I = 0; I < Owner()->Count(); ++I) {
        TVirtualTreeColumn* Column = Owner()->Items(I);
        if (!Column->IsFixedVisible()) continue;
        SumMin += Column->FMinWidth;
        SumMax += Column->FMaxWidth;
    }
    // This column is itself visible and fixed when SetWidth calls here, so taking off its width
    // leaves the width of the other fixed columns.
    const int32_t Others = Owner()->GetVisibleFixedWidth() - FWidth;
    const int32_t ClientWidth = Tree->ClientWidth();
    const int32_t MaxPercent = Header->FFixedAreaConstraints->MaxWidthPercent();
    const int32_t MinPercent = Header->FFixedAreaConstraints->MinWidthPercent();
    // A percentage of 0 means no such limit.
    if (MaxPercent) SumMin = std::min(SumMin, ClientWidth * MaxPercent / 100);
    if (MinPercent) SumMax = std::max(SumMax, ClientWidth * MinPercent / 100);
    const int32_t Upper = std::min(FMaxWidth, SumMax - Others);
    const int32_t Lower = std::max({FMinWidth, SumMin - Others, Value});
    int32_t Result = std::min(Upper, Lower);
    if (MinPercent) Result = std::max(Result, ClientWidth * MinPercent / 100 - Others);
    // The maximum percentage comes last and wins over the other limits. Take two fixed columns of
    // 100 with limits 50 to 300, a client width of 400 and a maximum of 40 percent: a request for
    // 200 passes the column limits, but the area may take 160 and the other column holds 100,
    // which leaves 60.
    if (MaxPercent) Result = std::min(Result, ClientWidth * MaxPercent / 100 - Others);
    return Result;
}

void TVirtualTreeColumn::SetWidth(int32_t Value) {
    TVTHeader* Header = Owner()->FHeader;
    TBaseVirtualTree* Tree = Header->FOwner;
    // During scaling the value is taken as it comes. A fixed column is also left unclamped until
    // the tree has a window, because its limits depend on the client width.
    if (!Header->FStates.Contains(hsScaling)) {
        if (!IsFixedVisible())
            Value = std::min(std::max(Value, FMinWidth), FMaxWidth);
        else if (Tree->HandleAllocated())
            Value = ClampedFixedWidth(Value);
    }
    // The test follows the clamping, so a request that the limits turn back into the present width
    // has no effect and leaves FLastWidth alone.
    if (Value == FWidth) return;
    FLastWidth = FWidth;
    if (!Header->FStates.Contains(hsResizing)) FBonusPixel = false;
    FWidth = Value;
    const bool AutoSized = Header->FOptions.Contains(hoAutoResize) && Index() == Header->FAutoSizeIndex;
    // A new width moves the columns to the right, so their left edges are recalculated at once,
    // except when the auto-size column itself changes.
    if (!AutoSized) Owner()->UpdatePositions();
    if (Header->TreeLoading() || Tree->IsUpdating()) return;
    if (Header->FOptions.Contains(hoAutoResize)) Owner()->FitAutoSizeColumn();
    Tree->DoColumnResize(Index());
}

void TVirtualTreeColumn::SetPosition(TColumnPosition Value) {
    TVirtualTreeColumns* Columns = Owner();
    TBaseVirtualTree* Tree = Columns->FHeader->FOwner;
    // While loading or inside an update block the value is stored unchecked, and duplicates or
    // gaps may arise. FixPositions later turns the stored values into a proper order.
    if (Columns->FHeader->TreeLoading() || Columns->UpdateCount() > 0) {
        FPosition = Value;
        return;
    }
    const auto Last = static_cast<TColumnPosition>(Columns->Count() - 1);
    if (Value > Last) Value = Last;
    if (Value == FPosition) return;
    // MovePosition searches the array for this column, so the array must first cover all columns.
    // It changes the array alone; the FPosition read further down is written from it by
    // UpdatePositions.
    Columns->SynchronisePositionArray();
    Tree->CancelEditing();
    Columns->MovePosition(Index(), Value);
    Changed(false);
    if (Tree->HandleAllocated() && !Tree->IsUpdating()) {
        Columns->FHeader->Invalidate(this);
        Tree->Invalidate();
    }
    // Fixed columns stay together at the left end: the column takes over the
    // fixed state of its new neighbour.
    const TColumnIndex Neighbour = FOptions.Contains(coFixed) && FPosition > 0
                                       ? Columns->ColumnFromPosition(FPosition - 1)
                                       : Columns->ColumnFromPosition(FPosition + 1);
    if (Neighbour < 0) return;
    // With A and B fixed and C and D not, moving D to position 0 puts A on its right, and D
    // becomes fixed. Moving B to the end puts D on its left, and B loses the fixed state.
    TVTColumnOptions NewOptions = FOptions;
    if (Columns->Items(Neighbour)->FOptions.Contains(coFixed))
        NewOptions.Include(coFixed);
    else
        NewOptions.Exclude(coFixed);
    SetOptions(NewOptions);
}

void TVirtualTreeColumn::SetOptions(const TVTColumnOptions& Value) {
    if (FOptions == Value) return;
    // Side effects depend on the difference between the sets, so an option that stays as it was
    // triggers nothing again.
    const TVTColumnOptions Added = Value - FOptions;
    const TVTColumnOptions Removed = FOptions - Value;
    FOptions = Value;
    TVTHeader* Header = Owner()->FHeader;
    TBaseVirtualTree* Tree = Header->FOwner;
    if (Added.Contains(coParentBidiMode)) ParentBiDiModeChanged();
    if (Added.Contains(coParentColor)) {
        // The parent colour brings coStyleColor with it, so the stored set can hold one option
        // more than the caller passed.
        FOptions.Include(coStyleColor);
        ParentColorChanged();
    }
    if (Added.Contains(coAutoSpring)) FSpringRest = 0;
    // The hidden column may have been the main column, so the header has to check its choice.
    if (Removed.Contains(coVisible)) Header->EnsureValidMainColumn();
    if ((Added.Contains(coFixed) || Removed.Contains(coFixed)) && FOptions.Contains(coVisible))
        Header->ApplySizeConstraints();
    Changed(false);
    if (Header->TreeLoading()) return;
    const bool VisibilityChanged = Added.Contains(coVisible) || Removed.Contains(coVisible);
    // The event and the scroll bar update need a window and are left out inside an update block.
    if (!(VisibilityChanged || Added.Contains(coParentColor)) || Owner()->UpdateCount() > 0 ||
        !Tree->HandleAllocated())
        return;
    Tree->Invalidate();
    if (!VisibilityChanged) return;
    Tree->DoColumnVisibilityChanged(Index(), FOptions.Contains(coVisible));
    Tree->UpdateHorizontalScrollBar(true);
}
