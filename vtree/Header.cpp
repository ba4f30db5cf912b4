// The header of a tree: height and its limits, the fixed-area constraints,
// main and sort column, and the tree's non-client area it lives in.
#include "vtree/Header.h"

#include "vtree/BaseTree.h"
#include "vtree/DragImage.h"

// ---- Fixed-area constraints --------------------------------------------------------

void TVTFixedAreaConstraints::SetPercent(int32_t Index, TVTConstraintPercent Value) {
    Value = std::min<TVTConstraintPercent>(Value, 100);
    // The order carries meaning: 0 and 1 are the maxima of height and width, 2 and 3 the minima in
    // the same order. A field's partner is therefore two places on, modulo 4.
    TVTConstraintPercent* const Fields[] = {&FMaxHeightPercent, &FMaxWidthPercent, &FMinHeightPercent,
                                            &FMinWidthPercent};
    TVTConstraintPercent& Field = *Fields[Index];
    if (Field == Value) return;
    Field = Value;
    // A maximum and its minimum never cross: the newer value moves the other.
    TVTConstraintPercent& Partner = *Fields[(Index + 2) % 4];
    const bool IsMaximum = Index < 2;
    // Zero means no limit and does not conflict with its partner. With minimum 30 and maximum 50,
    // setting the maximum to 20 lowers the minimum to 20, and setting the minimum to 60 raises the
    // maximum to 60.
    if (IsMaximum ? Value && Value < Partner : Partner && Value > Partner) Partner = Value;
    // Sent once, after both fields are settled, so a listener does not see a crossed pair.
    Change();
}

void TVTFixedAreaConstraints::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TVTFixedAreaConstraints*>(Source);
    if (!Other) return TPersistent::Assign(Source);
    // Copied field by field, not through SetPercent, which could move a partner while half of the
    // values are still old and would report every step.
    FMaxHeightPercent = Other->FMaxHeightPercent;
    FMaxWidthPercent = Other->FMaxWidthPercent;
    FMinHeightPercent = Other->FMinHeightPercent;
    FMinWidthPercent = Other->FMinWidthPercent;
    Change();
}

// ---- Construction -------------------------------------------------------------------

TVTHeader::TVTHeader(TBaseVirtualTree* AOwner) : FOwner(AOwner) {
    // The collection exists before the font and the constraints get their handlers, since those
    // handlers go through the columns.
    FColumns.reset(GetColumnsClass()(this));
    FFont = std::make_unique<TFont>();
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
    FFixedAreaConstraints = std::make_unique<TVTFixedAreaConstraints>(this);
    FFixedAreaConstraints->OnChange = [this](TObject* Sender) { FixedAreaConstraintsChanged(Sender); };
    FDragImage = std::make_unique<TVTDragImage>();
}

TVTHeader::~TVTHeader() {
    FDragImage.reset();
    FFixedAreaConstraints.reset();
    FFont.reset();
    // Emptied while FColumns still points to the collection, because reset clears the pointer
    // before it deletes. Columns being removed can thus still reach the collection through the
    // header.
    FColumns->Clear();
    FColumns.reset();
}

// Supplies a factory instead of an object; the constructor calls it with the header that will own
// the columns.
TVirtualTreeColumnsClass TVTHeader::GetColumnsClass() {
    return [](TVTHeader* AOwner) { return new TVirtualTreeColumns(AOwner); };
}

bool TVTHeader::TreeLoading() const { return FOwner->ComponentState().Contains(csLoading); }
bool TVTHeader::TreeHasWindow() const { return FOwner->HandleAllocated(); }

void TVTHeader::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TVTHeader*>(Source);
    if (!Other) return TPersistent::Assign(Source);
    SetAutoSizeIndex(Other->AutoSizeIndex());
    SetBackground(Other->Background());
    // The columns come before the main and sort column, since those setters limit their index to
    // the number of columns.
    SetColumns(Other->Columns());
    SetFont(Other->Font());
    // Set before the height, which is limited by these percentages once the tree has a window.
    FFixedAreaConstraints->Assign(Other->FixedAreaConstraints());
    SetHeight(Other->Height());
    SetImages(Other->Images());
    SetMainColumn(Other->MainColumn());
    SetOptions(Other->Options());
    // Has to follow SetFont, which turns the parent font off. If the source uses it, this turns it
    // on again and takes the font of this header's own tree.
    SetParentFont(Other->ParentFont());
    FPopupMenu = Other->FPopupMenu;
    SetSortColumn(Other->SortColumn());
    SetSortDirection(Other->SortDirection());
    SetStyle(Other->Style());
    ApplySizeConstraints();
}

// ---- Scale -------------------------------------------------------------------------------

void TVTHeader::FontChanged(TObject*) { AutoScaleHeight(); }

void TVTHeader::AutoScaleHeight() {
    if (!FOwner->TreeOptions()->AutoOptions().Contains(toAutoChangeScale)) return;
    int32_t Spacing = 0;
    for (int32_t I = 0; I < FColumns->Count(); ++I) Spacing = std::max(Spacing, FColumns->Items(I)->Spacing());
    // A one-pixel bitmap is enough to get a canvas for measuring, and it works before the tree has
    // a window.
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(FFont.get());
    // One and a half times the widest column spacing plus the text height. Spacing 3 and a text
    // height of 13 give 3 + 1 + 13 = 17, as the half is cut to a whole number.
    SetHeight(Spacing + Spacing / 2 + Measure.Canvas()->TextHeight(L"Q"));
}

void TVTHeader::ChangeScale(int M, int D) {
    // Both limits are scaled before the height. Going from 96 to 144 with height and maximum at
    // 40, the old maximum would hold the new height of 60 down to 40.
    FMinHeight = MulDiv(FMinHeight, M, D);
    FMaxHeight = MulDiv(FMaxHeight, M, D);
    SetHeight(MulDiv(FHeight, M, D));
    for (int32_t I = 0; I < FColumns->Count(); ++I) FColumns->Items(I)->ChangeScale(M, D);
    if (!FParentFont) FFont->SetHeight(MulDiv(FFont->Height(), M, D));
}

// ---- Geometry --------------------------------------------------------------------------

TRect TVTHeader::WindowToClient(TRect R) const {
    if (!TreeHasWindow()) return R;
    RECT Window;
    GetWindowRect(FOwner->Handle(), &Window);
    POINT Origin{0, 0};
    ClientToScreen(FOwner->Handle(), &Origin);
    // The header lies outside the client area, so its client coordinates are negative. With the
    // window's top at 100 and the client area starting at 120, a header from 0 to 20 moves to -20
    // to 0.
    OffsetRect(&R, Window.left - Origin.x, Window.top - Origin.y);
    return R;
}

TRect TVTHeader::ClientHeaderRect() const { return WindowToClient(FOwner->FHeaderRect); }

bool TVTHeader::InHeader(TPoint P) {
    const TRect R = ClientHeaderRect();
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

bool TVTHeader::InHeaderSplitterArea(TPoint P) {
    // The splitter is a narrow strip around the top edge of the client area, where y is 0; a
    // hidden header has none.
    if (!FOptions.Contains(hoVisible) || P.y < -2 || P.y > 2) return false;
    TRect R = ClientHeaderRect();
    // Stretches the rectangle below the header so that the strip reaches into the client area.
    // With the header's bottom at 0, rows -2 to 1 are hit.
    R.bottom += 2;
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

void TVTHeader::Invalidate(TVirtualTreeColumn* Column, bool ExpandToBorder, bool UpdateNowFlag) {
    if (!FOptions.Contains(hoVisible) || !TreeHasWindow()) return;
    TRect R = FOwner->FHeaderRect;
    if (Column) {
        const TRect HeaderRect = R;
        R = Column->GetRect();
        // Fixed columns stay put when the tree scrolls sideways; the others are shifted by the
        // scroll offset to where they are shown.
        if (!Column->Options().Contains(coFixed)) OffsetRect(&R, -FOwner->FEffectiveOffsetX, 0);
        // A column that changes width also moves those to its right, so the area runs to the right
        // border. With hoFullRepaintOnResize it starts at the left border too.
        if (ExpandToBorder) {
            if (FOptions.Contains(hoFullRepaintOnResize)) R.left = HeaderRect.left;
            R.right = HeaderRect.right;
        }
    }
    R.bottom = FOwner->ClientHeight();
    R = WindowToClient(R);
    // RDW_FRAME brings in the non-client area, where the header is drawn.
    UINT Flags = RDW_INVALIDATE | RDW_VALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_NOCHILDREN | RDW_FRAME;
    if (UpdateNowFlag) Flags |= RDW_UPDATENOW;
    FOwner->RedrawWindow(&R, nullptr, Flags);
}

void TVTHeader::UpdateHeaderFrame() {
    if (!TreeHasWindow()) return;
    // The header rectangle must be current before SWP_FRAMECHANGED makes the window work out its
    // non-client area again. Size, position and stacking order are left alone.
    FOwner->UpdateHeaderRect();
    SetWindowPos(FOwner->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER |
                     SWP_NOSENDCHANGING);
}

// Without a window there is no client size to take percentages of, so the work is noted in
// hsNeedScaling and the mark is cleared when ApplySizeConstraints runs.
void TVTHeader::FixedAreaConstraintsChanged(TObject*) {
    if (TreeHasWindow())
        ApplySizeConstraints();
    else
        FStates.Include(hsNeedScaling);
}

void TVTHeader::ApplySizeConstraints() {
    const TComponentState& TreeState = FOwner->ComponentState();
    if (TreeState.Contains(csLoading) || TreeState.Contains(csReading) || TreeState.Contains(csWriting) ||
        TreeState.Contains(csDestroying) || FStates.Contains(hsLoading) || !TreeHasWindow())
        return;
    // Keeps SetHeight from updating the frame itself, so that it is done once, below. The guard
    // clears the flag on each way out, including the early return for empty constraints.
    FStates.Include(hsScaling);
    TFinally Done([this] { FStates -= THeaderStates{hsScaling, hsNeedScaling}; });
    // Looks redundant but runs the present height through the limits again, as they or the window
    // size may have changed.
    SetHeight(FHeight);
    UpdateHeaderFrame();
    if (FFixedAreaConstraints->Empty()) return;
    for (int32_t I = 0; I < FColumns->Count(); ++I) {
        TVirtualTreeColumn* Column = FColumns->Items(I);
        // Written straight to the field, before the fixed width is measured, so that the sum
        // includes the raised widths.
        if (Column->IsFixedVisible() && Column->FWidth < Column->FMinWidth) Column->FWidth = Column->FMinWidth;
    }
    const int32_t Fixed = FColumns->GetVisibleFixedWidth();
    const int32_t ClientWidth = FOwner->ClientWidth();
    const int32_t MaxPercent = FFixedAreaConstraints->MaxWidthPercent();
    const int32_t MinPercent = FFixedAreaConstraints->MinWidthPercent();
    const int32_t PMax = ClientWidth * MaxPercent / 100;
    const int32_t PMin = ClientWidth * MinPercent / 100;
    // The difference is spread over the visible fixed columns. In a client width of 400, a maximum
    // of 50 percent is 200, so fixed columns of 260 shrink by 60. With a minimum of 25 percent,
    // which is 100, columns of 70 grow by 30.
    if (MaxPercent && Fixed > PMax)
        ResizeColumns(PMax - Fixed, 0, FColumns->Count() - 1, {coVisible, coFixed});
    else if (MinPercent && Fixed < PMin)
        ResizeColumns(PMin - Fixed, 0, FColumns->Count() - 1, {coVisible, coFixed});
    // Widths may have been written directly above, so the column positions are worked out again.
    FColumns->UpdatePositions();
}

// ---- Columns ---------------------------------------------------------------------------

bool TVTHeader::AllowFocus(TColumnIndex ColumnIndex) const {
    // The index is checked first, since Items needs a valid one.
    return FColumns->IsValidColumn(ColumnIndex) && FColumns->Items(ColumnIndex)->Options().Contains(coAllowFocus);
}

void TVTHeader::RestoreColumns() {
    // Goes by displayed position from last to first, not by index, and leaves hidden and
    // non-resizable columns alone.
    for (int32_t P = FColumns->Count() - 1; P >= 0; --P) {
        TVirtualTreeColumn* Column = FColumns->Items(FColumns->ColumnFromPosition(static_cast<TColumnPosition>(P)));
        if (Column->Options().Contains(coVisible) && Column->Options().Contains(coResizable))
            Column->RestoreLastWidth();
    }
}

void TVTHeader::EnsureValidMainColumn() {
    const TColumnIndex Last = FColumns->Count() - 1;
    // Brings the index into range first, so that the visibility test below has a column to look
    // at. With three columns, 5 becomes 2 and -1 becomes 0.
    if (FMainColumn < 0)
        SetMainColumn(0);
    else if (FMainColumn > Last)
        SetMainColumn(Last);
    if (FMainColumn >= 0 && !FColumns->Items(FMainColumn)->Options().Contains(coVisible))
        SetMainColumn(FColumns->GetFirstVisibleColumn());
}

bool TVTHeader::UseColumns() const { return FColumns->Count() > 0; }

TColumnIndex TVTHeader::RestoreSelectionColumnIndex() const {
    // A negative value means that no column was chosen, and the main column takes its place.
    return FRestoreSelectionColumnIndex < 0 ? MainColumn() : FRestoreSelectionColumnIndex;
}

TShiftState TVTHeader::CurrentShiftState() {
    TShiftState Result;
    // GetKeyState sets the high bit while a key is down, which makes the short negative. VK_MENU
    // is the Alt key.
    if (GetKeyState(VK_SHIFT) < 0) Result.Include(ssShift);
    if (GetKeyState(VK_MENU) < 0) Result.Include(ssAlt);
    if (GetKeyState(VK_CONTROL) < 0) Result.Include(ssCtrl);
    return Result;
}

// ---- Setters ---------------------------------------------------------------------------

void TVTHeader::SetAutoSizeIndex(TColumnIndex Value) {
    if (FAutoSizeIndex == Value) return;
    FAutoSizeIndex = Value;
    if (FOptions.Contains(hoAutoResize)) FColumns->FitAutoSizeColumn();
}

void TVTHeader::SetBackground(TColor Value) {
    if (FBackgroundColor == Value) return;
    FBackgroundColor = Value;
    Invalidate(nullptr);
}

// Copies into the header's own collection, which stays the same object; Value remains with its
// owner.
void TVTHeader::SetColumns(TVirtualTreeColumns* Value) { FColumns->Assign(Value); }

void TVTHeader::SetFont(TFont* Value) {
    FFont->Assign(Value);
    // A font set directly ends the link to the tree's font.
    FParentFont = false;
}

void TVTHeader::SetParentFont(bool Value) {
    if (FParentFont == Value) return;
    FParentFont = Value;
    // Turning it off changes no font: the header keeps the one it last had.
    if (Value) FFont->Assign(FOwner->Font());
}

void TVTHeader::SetStyle(TVTHeaderStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    if (!TreeLoading()) Invalidate(nullptr);
}

void TVTHeader::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    // The tree is registered with the image list to hear of its destruction, so the old
    // registration is withdrawn before the new one is made.
    if (FImages) FImages->RemoveFreeNotification(FOwner);
    FImages = Value;
    if (FImages) FImages->FreeNotification(FOwner);
    if (!TreeLoading()) Invalidate(nullptr);
}

void TVTHeader::SetHeight(int32_t Value) {
    if (!TreeHasWindow()) {
        // Stored without limits, since there is no client height to take percentages of.
        // ApplySizeConstraints sends it through this setter again once there is a window.
        FHeight = Value;
        FStates.Include(hsNeedScaling);
        return;
    }
    // The client area excludes the header, so the sum is the space both share and does not change
    // as one grows at the other's cost. A client height of 380 and a header of 20 make 400, so 10
    // percent is 40.
    const int32_t Total = FOwner->ClientHeight() + FHeight;
    const int32_t MaxPercent = FFixedAreaConstraints->MaxHeightPercent();
    const int32_t MinPercent = FFixedAreaConstraints->MinHeightPercent();
    const int32_t PMax = Total * MaxPercent / 100;
    const int32_t PMin = Total * MinPercent / 100;
    // Percentages override the pixel limits: a percent maximum below FMinHeight becomes the lower
    // bound, and a percent minimum above FMaxHeight the upper one. With Total 100, a maximum of 10
    // percent and FMinHeight 15, a request for 20 ends at 10.
    const int32_t Lower = MaxPercent && PMax < FMinHeight ? PMax : FMinHeight;
    const int32_t Upper = MinPercent && PMin > FMaxHeight ? PMin : FMaxHeight;
    int32_t H = std::min(Upper, std::max(Lower, Value));
    if (MinPercent) H = std::max(H, PMin);
    if (MaxPercent) H = std::min(H, PMax);
    if (H == FHeight) return;
    FHeight = H;
    // Skipped during ApplySizeConstraints, which updates the frame itself.
    if (!TreeLoading() && !FStates.Contains(hsScaling)) UpdateHeaderFrame();
    FOwner->Invalidate();
}

void TVTHeader::SetDefaultHeight(int32_t Value) {
    Value = std::min(std::max(Value, FMinHeight), FMaxHeight);
    // A height still equal to the old default follows the new one; a different height is kept. The
    // comparison has to come before FDefaultHeight is overwritten.
    if (FHeight == FDefaultHeight) SetHeight(Value);
    FDefaultHeight = Value;
}

void TVTHeader::SetMaxHeight(int32_t Value) {
    // Here the new value gives way instead of the partner: a maximum below FMinHeight is raised to
    // it. Passing the present height to the setter then applies the new limit.
    FMaxHeight = std::max(Value, FMinHeight);
    SetHeight(FHeight);
}

void TVTHeader::SetMinHeight(int32_t Value) {
    FMinHeight = std::min(std::max(Value, 0), FMaxHeight);
    SetHeight(FHeight);
}

void TVTHeader::SetOptions(const TVTHeaderOptions& Value) {
    // Kept for the comparisons below, since FOptions is replaced before the columns are fitted.
    const TVTHeaderOptions Old = FOptions;
    FOptions = Value;
    const bool AutoResizeChanged = Old.Contains(hoAutoResize) != Value.Contains(hoAutoResize);
    if (AutoResizeChanged && FColumns->Count() > 0) {
        FColumns->FitAutoSizeColumn();
        if (TreeHasWindow()) {
            FOwner->UpdateHorizontalScrollBar(true);
            if (Value.Contains(hoAutoResize)) FOwner->Invalidate();
        }
    }
    if (TreeLoading() || !TreeHasWindow()) return;
    // Showing or hiding the header changes the non-client area, so repainting alone would not be
    // enough.
    if (Old.Contains(hoVisible) != Value.Contains(hoVisible)) UpdateHeaderFrame();
    Invalidate(nullptr);
    FOwner->Invalidate();
}

TColumnIndex TVTHeader::MainColumn() const { return FColumns->Count() == 0 ? NoColumn : FMainColumn; }

void TVTHeader::SetMainColumn(TColumnIndex Value) {
    const TComponentState& TreeState = FOwner->ComponentState();
    // While loading, the columns may not be there yet, so the index is stored without a range
    // check. During destruction this avoids calling the tree's notifications.
    if (TreeState.Contains(csLoading) || TreeState.Contains(csDestroying)) {
        FMainColumn = Value;
        return;
    }
    // With three columns, 7 becomes 2 and -1 becomes 0; without columns the result is NoColumn.
    Value = FColumns->Count() == 0 ? NoColumn : std::min(std::max(Value, 0), FColumns->Count() - 1);
    if (Value == FMainColumn) return;
    FMainColumn = Value;
    FOwner->MainColumnChanged();
    // Without extended focus the focused column follows the main column.
    if (!FOwner->TreeOptions()->SelectionOptions().Contains(toExtendedFocus)) FOwner->SetFocusedColumn(Value);
    FOwner->Invalidate();
}

void TVTHeader::SetSortColumn(TColumnIndex Value) {
    if (TreeLoading())
        FSortColumn = Value;
    else
        DoSetSortColumn(Value, FSortDirection);
}

// Sorting follows the sort column when the tree or the header asks for it.
static bool SortsOnChange(TVTHeader* Header) {
    TBaseVirtualTree* Tree = Header->Treeview();
    // Either option is enough, but nothing is sorted while the tree is in an update.
    return (Tree->TreeOptions()->AutoOptions().Contains(toAutoSort) ||
            Header->Options().Contains(hoHeaderClickAutoSort)) &&
           !Tree->IsUpdating();
}

void TVTHeader::SetSortDirection(TSortDirection Value) {
    if (FSortDirection == Value) return;
    FSortDirection = Value;
    Invalidate(nullptr);
    if (SortsOnChange(this)) FOwner->SortTree(FSortColumn, FSortDirection, true);
}

void TVTHeader::DoSetSortColumn(TColumnIndex Value, TSortDirection ADirection) {
    // NoColumn is allowed and means that no column is sorted. Without columns the upper bound is
    // -1, so the result is NoColumn as well.
    Value = std::min(std::max(Value, NoColumn), FColumns->Count() - 1);
    // The same column returns before ADirection is stored; SetSortDirection changes the direction
    // alone.
    if (Value == FSortColumn) return;
    // The old and the new sort column are both repainted, one before and one after the change. The
    // check is needed because either can be NoColumn.
    if (FColumns->IsValidColumn(FSortColumn)) Invalidate(FColumns->Items(FSortColumn));
    FSortColumn = Value;
    FSortDirection = ADirection;
    if (FColumns->IsValidColumn(FSortColumn)) Invalidate(FColumns->Items(FSortColumn));
    if (SortsOnChange(this)) FOwner->SortTree(FSortColumn, FSortDirection, true);
}

// ---- Event dispatchers ----------------------------------------------------------------

void TVTHeader::DoAfterAutoFitColumn(TColumnIndex Column) {
    if (FOwner->OnAfterAutoFitColumn) FOwner->OnAfterAutoFitColumn(this, Column);
}

void TVTHeader::DoAfterColumnWidthTracking(TColumnIndex Column) {
    if (FOwner->OnAfterColumnWidthTracking) FOwner->OnAfterColumnWidthTracking(this, Column);
}

void TVTHeader::DoAfterHeightTracking() {
    if (FOwner->OnAfterHeaderHeightTracking) FOwner->OnAfterHeaderHeightTracking(this);
}

bool TVTHeader::DoBeforeAutoFitColumn(TColumnIndex Column, TSmartAutoFitType& SmartAutoFitType) {
    // Without a handler the action is allowed. A handler can refuse it through Allowed and can
    // also change SmartAutoFitType, which is passed by reference.
    bool Allowed = true;
    if (FOwner->OnBeforeAutoFitColumn) FOwner->OnBeforeAutoFitColumn(this, Column, SmartAutoFitType, Allowed);
    return Allowed;
}

void TVTHeader::DoBeforeColumnWidthTracking(TColumnIndex Column, TShiftState Shift) {
    if (FOwner->OnBeforeColumnWidthTracking) FOwner->OnBeforeColumnWidthTracking(this, Column, Shift);
}

void TVTHeader::DoBeforeHeightTracking(TShiftState Shift) {
    if (FOwner->OnBeforeHeaderHeightTracking) FOwner->OnBeforeHeaderHeightTracking(this, Shift);
}

void TVTHeader::DoCanSplitterResize(TPoint P, bool& Allowed) {
    // Allowed keeps the caller's value when there is no handler.
    if (FOwner->OnCanSplitterResizeHeader) FOwner->OnCanSplitterResizeHeader(this, P, Allowed);
}

bool TVTHeader::DoColumnWidthDblClickResize(TColumnIndex Column, TPoint P, TShiftState Shift) {
    bool Allowed = true;
    if (FOwner->OnColumnWidthDblClickResize) FOwner->OnColumnWidthDblClickResize(this, Column, Shift, P, Allowed);
    return Allowed;
}

bool TVTHeader::DoColumnWidthTracking(TColumnIndex Column, TShiftState Shift, TPoint& TrackPoint, TPoint P) {
    // TrackPoint is the caller's own variable, so a handler can move the starting point of the
    // drag as well as refuse the step.
    bool Allowed = true;
    if (FOwner->OnColumnWidthTracking) FOwner->OnColumnWidthTracking(this, Column, Shift, TrackPoint, P, Allowed);
    return Allowed;
}

TPopupMenu* TVTHeader::DoGetPopupMenu(TColumnIndex Column, TPoint Position) {
    // The header's own menu is the default, which a handler may replace or set to null. The node
    // passed to it is null, as the header belongs to no node.
    TPopupMenu* Result = FPopupMenu;
    if (FOwner->OnGetPopupMenu) {
        bool AskParent = true;
        FOwner->OnGetPopupMenu(FOwner, nullptr, Column, Position, AskParent, Result);
    }
    return Result;
}

bool TVTHeader::DoHeightTracking(TPoint& P, TShiftState Shift) {
    bool Allowed = true;
    if (FOwner->OnHeaderHeightTracking) FOwner->OnHeaderHeightTracking(this, P, Shift, Allowed);
    return Allowed;
}

bool TVTHeader::DoHeightDblClickResize(TPoint& P, TShiftState Shift) {
    bool Allowed = true;
    if (FOwner->OnHeaderHeightDblClickResize) FOwner->OnHeaderHeightDblClickResize(this, P, Shift, Allowed);
    return Allowed;
}
