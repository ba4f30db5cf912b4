// The window side of the tree: painting, geometry, scrolling, mouse, drag and
// drop, editing, sorting and the stream. A tree without a window shows
// nothing, so these only answer their neutral values here.
#include "vtree/BaseTree.h"

// ---- Initialisation services ---------------------------------------------------

void TBaseVirtualTree::ReinitNode(PVirtualNode Node, bool Recursive, bool ForceReinit) {
    // A null Node stands for the hidden root. The root's own states are left alone and it is not
    // initialised again; only its children are reached, through ReinitChildren.
    if (!Node) Node = FRoot;
    if (Node != FRoot) {
        // Dropping vsHeightMeasured along with the passing states lets the node's height be
        // measured anew with the fresh data.
        Node->States -= TVirtualNodeStates{vsChecking, vsCutOrCopy, vsDeleting, vsHeightMeasured};
        // A node not yet initialised is skipped unless ForceReinit is set, so a plain run
        // refreshes only what was already in use.
        if (Node->States.Contains(vsInitialized) || ForceReinit) InitializeNode(Node);
    }
    // ReinitChildren initialises the children first, which may create them. Without ForceReinit a
    // node that has no child nodes yet is therefore passed over, while a forced run goes down the
    // whole tree.
    if (Recursive && (ForceReinit || Node->FirstChild)) ReinitChildren(Node, true, ForceReinit);
}

// Works in turns with ReinitNode: this walks one level and ReinitNode comes back here for the
// next. With Recursive false only the direct children are done.
void TBaseVirtualTree::ReinitChildren(PVirtualNode Node, bool Recursive, bool ForceReinit) {
    if (!Node) Node = FRoot;
    InitializeChildren(Node);
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling)
        ReinitNode(Child, Recursive, ForceReinit);
}

// Takes a node back to its state before initialisation, children included. Null or the root clears
// the whole tree instead. Editing is cancelled first, before the nodes it may concern go.
void TBaseVirtualTree::ResetNode(PVirtualNode Node) {
    CancelEditing();
    if (!Node || Node == FRoot) {
        Clear();
        return;
    }
    // DoReset runs while the children and the old states are still there; the deletion and the
    // clearing of the states follow.
    DoReset(Node);
    DeleteChildren(Node);
    // Without vsInitialized the node is initialised again when next needed, for example by
    // GetDisplayRect or a hit test. vsExpanded and vsHasChildren go too, since the children are
    // deleted by now.
    Node->States -= TVirtualNodeStates{vsInitialized, vsChecking,    vsCutOrCopy,     vsDeleting,
                                       vsExpanded,    vsHasChildren, vsHeightMeasured};
    InvalidateNode(Node);
}

// The node is initialised first, so the answer rests on its data. Index starts at -1, which means
// no image if the query leaves it unchanged; the ghosted flag is asked for but not used.
bool TBaseVirtualTree::NodeHasImage(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column) {
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    bool Ghosted = false;
    TImageIndex Index = -1;
    DoGetImageIndex(Node, Kind, Column, Ghosted, Index);
    return Index >= 0;
}

bool TBaseVirtualTree::NodeHasPopupMenu(PVirtualNode Node, TColumnIndex Column, TPoint Position) {
    return DoGetPopupMenu(Node, Column, Position) != nullptr;
}

// Computes the state that follows a toggle without changing a node. A pressed state leads to a
// pressed state and a normal one to a normal one, so the pressed look survives the step.
TCheckState TBaseVirtualTree::DetermineNextCheckState(TCheckType CheckType, TCheckState CheckState) {
    switch (CheckType) {
    case ctTriStateCheckBox:
    case ctCheckBox:
    case ctButton:
        switch (CheckState) {
        case csUncheckedNormal:
            return csCheckedNormal;
        case csUncheckedPressed:
            return csCheckedPressed;
        case csCheckedNormal:
            return csUncheckedNormal;
        case csCheckedPressed:
            return csUncheckedPressed;
        // Mixed goes to checked, never the other way: toggling does not lead back to a mixed
        // state, even for ctTriStateCheckBox.
        case csMixedNormal:
            return csCheckedNormal;
        case csMixedPressed:
            return csCheckedPressed;
        // States not listed above come back unchanged, so toggling has no effect on them.
        default:
            return CheckState;
        }
    case ctRadioButton:
        // A radio button can only be switched on here, whatever its state was; a second toggle
        // does not switch it off.
        return csCheckedNormal;
    default:
        return csMixedNormal;
    }
}

// Flags the selected nodes for a cut or copy. Disabled nodes stay out though they are selected.
// FSelectionCount, not the size of FSelection, bounds the valid entries.
void TBaseVirtualTree::MarkCutCopyNodes() {
    for (int32_t I = 0; I < FSelectionCount; ++I) {
        PVirtualNode Node = FSelection[static_cast<size_t>(I)];
        if (!Node->States.Contains(vsDisabled)) Node->States.Include(vsCutOrCopy);
    }
}

TNodeArray TBaseVirtualTree::GetSortedCutCopySet(bool Resolve) { return NodesInState(vsCutOrCopy, Resolve); }

// A drag of the class library shows as tsVCLDragging, and from its start
// as a drag of this control.
bool TBaseVirtualTree::Dragging() const {
    // A pending OLE drag counts already, before it has really begun.
    return FStates.Contains(tsOLEDragPending) || FStates.Contains(tsOLEDragging) || FStates.Contains(tsVCLDragging) ||
           TVTBaseAncestorVcl::Dragging();
}

// Editing ends before the change is announced, as the edited cell may belong to the former main
// column.
void TBaseVirtualTree::MainColumnChanged() {
    CancelEditing();
    NotifyAccessibilityEvent(EVENT_OBJECT_STATECHANGE);
}

// ---- Painting and geometry -----------------------------------------------------------

void TBaseVirtualTree::SetWindowTheme(const String& Theme) {
    // Set before the inherited call, so that code running during the theme change can see it. The
    // flag is still set on return.
    FChangingTheme = true;
    TVTBaseAncestorVcl::SetWindowTheme(Theme);
}

// Notes the change and then passes it on to the handler kept in FOldFontChange, so that one is not
// cut off.
void TBaseVirtualTree::CanvasFontChanged(TObject* Sender) {
    FFontChanged = true;
    if (FOldFontChange) FOldFontChange(Sender);
}

TVTHintKind TBaseVirtualTree::DefaultHintKind() { return vhkText; }
TVTHeaderClass TBaseVirtualTree::HeaderClass() {
    // Returns a factory, not a header: each call of the result makes a new one for the given tree.
    // A descendant overrides this to supply its own header type, and ColumnClass works alike for
    // columns.
    return [](TBaseVirtualTree* AOwner) { return new TVTHeader(AOwner); };
}
TVirtualTreeColumnClass TBaseVirtualTree::ColumnClass() {
    return [](TVirtualTreeColumns* Collection) { return new TVirtualTreeColumn(Collection); };
}
void TBaseVirtualTree::NotifyDesignerModified() {}

// The base tree knows no text: it answers an empty rectangle and string, and the tree's font when
// AFont is given.
void TBaseVirtualTree::GetTextInfo(PVirtualNode, TColumnIndex, TFont* AFont, TRect& R, String& Text) {
    if (AFont) AFont->Assign(Font());
    R = {0, 0, 0, 0};
    Text.clear();
}
void TBaseVirtualTree::GetHitTestInfoAt(int32_t X, int32_t Y, bool Relative, THitInfo& HitInfo,
                                        TShiftState ShiftState) {
    // Delayed scroll bar updates are carried out first, because the ranges and offsets used below
    // depend on them.
    UpdatePendingScrollBars();
    HitInfo = {};
    HitInfo.ShiftState = ShiftState.Empty() ? TVTHeader::CurrentShiftState() : ShiftState;
    // The outside tests use the point as passed in, before any scroll offset is added. A corner
    // point can get two flags, such as hiToLeft with hiAbove.
    if (X < 0) HitInfo.HitPositions.Include(hiToLeft);
    if (X > std::max<int64_t>(FRangeX, ClientWidth())) HitInfo.HitPositions.Include(hiToRight);
    if (Y < 0) HitInfo.HitPositions.Include(hiAbove);
    if (Y > std::max<int64_t>(FRangeY, ClientHeight())) HitInfo.HitPositions.Include(hiBelow);
    TVirtualTreeColumns* Columns = Header()->Columns();
    if (Relative) {
        // Fixed columns do not scroll, so a point over them keeps its X. FOffsetY is negative when
        // scrolled down: with FOffsetY -200, a Y of 30 becomes 230 in the tree.
        if (X >= Columns->GetVisibleFixedWidth()) X += FEffectiveOffsetX;
        Y -= FOffsetY;
    }
    HitInfo.HitPoint = {X, Y};
    // A point outside gets its direction flags and the converted HitPoint, but no node is looked
    // for.
    if (!HitInfo.HitPositions.Empty()) return;

    int32_t NodeTop;
    HitInfo.HitNode = GetNodeAt(X, Y, false, NodeTop);
    if (!HitInfo.HitNode) {
        HitInfo.HitPositions = {hiNowhere};
        return;
    }
    if (!HitInfo.HitNode->States.Contains(vsInitialized)) InitializeNode(HitInfo.HitNode);

    // Without columns the cell is the full row; with columns ColumnAndBoundsAt replaces these
    // bounds by those of the column hit.
    int32_t CellLeft = 0;
    int32_t CellRight = static_cast<int32_t>(std::max<int64_t>(FRangeX, ClientWidth()));
    if (Columns->Count() > 0) {
        HitInfo.HitColumn = Columns->ColumnAndBoundsAt(X, CellLeft, CellRight, false);
        if (TreeOptions()->AutoOptions().Contains(toAutoSpanColumns)) AutoSpanHitColumn(HitInfo, CellLeft, CellRight);
    }
    if (HitInfo.HitColumn == InvalidColumn) {
        HitInfo.HitPositions = {hiNowhere};
        return;
    }
    HitInfo.HitPositions = {hiOnItem};
    if (TreeOptions()->MiscOptions().Contains(toNodeHeightResize)) {
        // For a node at 100 with height 20, rows 100 and 101 are the upper splitter and 117 to 119
        // the lower one. The flags come on top of hiOnItem.
        const int64_t NodeBottom = NodeTop + NodeHeight(HitInfo.HitNode);
        if (Y <= NodeTop + 1)
            HitInfo.HitPositions.Include(hiUpperSplitter);
        else if (Y >= NodeBottom - 3)
            HitInfo.HitPositions.Include(hiLowerSplitter);
    }
    const bool HasColumn = HitInfo.HitColumn > NoColumn;
    const TVirtualTreeColumn* Column = HasColumn ? Columns->Items(HitInfo.HitColumn) : nullptr;
    // Without a column the tree's own alignment and reading direction decide. Both helpers get the
    // point relative to the cell's left edge and the cell's width as the right bound.
    const TAlignment CellAlignment = Column ? Column->Alignment() : FAlignment;
    if (Column ? Column->UseRightToLeftReading() : UseRightToLeftReading())
        HitPositionsRightToLeft(HitInfo, X - CellLeft, CellRight - CellLeft, CellAlignment);
    else
        HitPositionsLeftToRight(HitInfo, X - CellLeft, CellRight - CellLeft, CellAlignment);
}

// Whether Column (-1: none) is the header's main column, which carries the
// indent, buttons and check boxes.
bool TBaseVirtualTree::IsMainColumn(TColumnIndex Column) {
    return Column == Header()->MainColumn() || (Column == NoColumn && Header()->Columns()->Count() == 0);
}

int32_t TBaseVirtualTree::ButtonBitmapWidth() const { return FPlusBM ? FPlusBM->Width() : 0; }

// The number of indents before a node's content in the main column.
int32_t TBaseVirtualTree::IndentLevels(PVirtualNode Node) {
    // With a fixed indent the level does not matter. Otherwise a node on level 2 has three indents
    // when toShowRoot is set and two when it is not.
    const TVTPaintOptions& Options = TreeOptions()->PaintOptions();
    if (Options.Contains(toFixedIndent)) return 1;
    return static_cast<int32_t>(GetNodeLevel(Node)) + (Options.Contains(toShowRoot) ? 1 : 0);
}

// Check images occupy room only in the main column of a node that has a check box.
bool TBaseVirtualTree::ShowsCheckImage(PVirtualNode Node, TColumnIndex Column) {
    return TreeOptions()->MiscOptions().Contains(toCheckSupport) && FCheckImages && Node->CheckType != ctNone &&
           IsMainColumn(Column);
}

// Fills Offsets from left to right, each value built on the ones before, and stops after AElement.
// Later entries keep what the caller put there, so callers start with a zeroed array. Stopping
// early also saves measuring images and text that nobody asked for.
void TBaseVirtualTree::GetOffsets(PVirtualNode Node, TVTOffsets& Offsets, TVTElement AElement, TColumnIndex Column) {
    // No column means the main column if the header has columns; GetOffset relies on this when it
    // passes NoColumn.
    if (Column == NoColumn && Header()->Columns()->Count() > 0) Column = Header()->MainColumn();
    const bool Main = IsMainColumn(Column);
    Offsets[ofsMargin] = FMargin;
    if (AElement == ofsMargin) return;
    const int32_t IndentWidth = Main ? IndentLevels(Node) * FIndent : 0;
    const int32_t W = ButtonBitmapWidth();
    // Places the button in the last indent before the content. With FMargin 4, two indents of 18
    // and a bitmap 9 wide this gives 4 + 36 - 9 - 4 + 1 = 28, while the check box starts at 40.
    Offsets[ofsToggleButton] = FMargin + (Main ? IndentWidth - W - (FIndent - W) / 2 + 1 : 0);
    if (AElement == ofsToggleButton) return;
    Offsets[ofsCheckBox] = FMargin + IndentWidth;
    if (ShowsCheckImage(Node, Column)) {
        Offsets[ofsCheckBox] += FImagesMargin;
        Offsets[ofsStateImage] = Offsets[ofsCheckBox] + FCheckImages->Width() + FImagesMargin;
    } else {
        // No check image takes no room, not even its margins: both offsets are equal.
        Offsets[ofsStateImage] = Offsets[ofsCheckBox];
    }
    // The entries up to the state image are already known here, so this one test covers a request
    // for the check box as well.
    if (AElement <= ofsStateImage) return;
    Offsets[ofsImage] = Offsets[ofsStateImage] + NodeImageSize(Node, ikState, Column, true).cx;
    if (AElement == ofsImage) return;
    Offsets[ofsLabel] = Offsets[ofsImage] + NodeImageSize(Node, ikNormal, Column, true).cx;
    if (AElement == ofsLabel) return;
    Offsets[ofsText] = Offsets[ofsLabel] + FTextMargin - 1;
    if (AElement == ofsText) return;
    Offsets[ofsRightOfText] = Offsets[ofsText] + NodeContentWidth(Node, Column) + ExtraNodeWidth(Node, Column);
    if (AElement == ofsRightOfText) return;
    Offsets[ofsEndOfClientArea] = static_cast<int32_t>(std::max<int64_t>(FRangeX, ClientWidth())) - FTextMargin;
}

int32_t TBaseVirtualTree::GetOffset(TVTElement AElement, PVirtualNode Node) {
    TVTOffsets Offsets{};
    GetOffsets(Node, Offsets, AElement, NoColumn);
    return Offsets[AElement];
}

// Where the text of a cell lies against a point: Start is where the text
// begins, measured like X.
static THitPosition TextHitPosition(int32_t X, int32_t Start, int32_t TextWidth) {
    // The start belongs to the text and the end does not: with Start 10 and width 20, points 10 to
    // 29 are on the label and 30 is right of it.
    if (X < Start) return hiOnItemLeft;
    return X < Start + TextWidth ? hiOnItemLabel : hiOnItemRight;
}

// The button flags of a point in the indent area; a point on neither is on the indent.
void TBaseVirtualTree::IndentHitPosition(THitInfo& HitInfo, bool OnButton, bool OnButtonExact) {
    // A node without children has no button to hit, so the same point counts as indent.
    if (TreeOptions()->PaintOptions().Contains(toShowButtons) && HitInfo.HitNode->States.Contains(vsHasChildren)) {
        if (OnButton) HitInfo.HitPositions.Include(hiOnItemButton);
        if (OnButtonExact) HitInfo.HitPositions.Include(hiOnItemButtonExact);
    }
    if (!HitInfo.HitPositions.Contains(hiOnItemButton) && !HitInfo.HitPositions.Contains(hiOnItemButtonExact))
        HitInfo.HitPositions.Include(hiOnItemIndent);
}

void TBaseVirtualTree::CheckBoxHitPosition(THitInfo& HitInfo) {
    // Assigns the set instead of adding to it, so a splitter flag set earlier is dropped. A node
    // without a check type is left with hiOnItem alone.
    HitInfo.HitPositions = {hiOnItem};
    if (HitInfo.HitNode->CheckType != ctNone) HitInfo.HitPositions.Include(hiOnItemCheckbox);
}

void TBaseVirtualTree::HitPositionsLeftToRight(THitInfo& HitInfo, int32_t Offset, int32_t Right,
                                               TAlignment Alignment) {
    const bool Main = IsMainColumn(HitInfo.HitColumn);
    TVTOffsets Offsets{};
    // Asks up to ofsRightOfText, the last entry used below. The tests then go from left to right,
    // and each may assume that the point lies beyond the parts before it.
    GetOffsets(HitInfo.HitNode, Offsets, ofsRightOfText, HitInfo.HitColumn);
    if (Main && Offset < Offsets[ofsCheckBox]) {
        // The wide button area is the whole last indent, while the exact one begins past the
        // button's left edge.
        IndentHitPosition(HitInfo, Offset >= Offsets[ofsCheckBox] - FIndent, Offset > Offsets[ofsToggleButton]);
        return;
    }
    // In report mode the other columns answer no more than hiOnItem, plus a splitter flag if one
    // was set.
    if (!Main && TreeOptions()->MiscOptions().Contains(toReportMode)) return;
    // Without a check image ofsStateImage equals ofsCheckBox, so the indent test above has already
    // taken such points and this one does not match.
    if (Main && Offset < Offsets[ofsStateImage]) {
        CheckBoxHitPosition(HitInfo);
        return;
    }
    if (Offset < Offsets[ofsImage]) {
        HitInfo.HitPositions.Include(hiOnStateIcon);
        return;
    }
    if (Offset < Offsets[ofsLabel]) {
        HitInfo.HitPositions.Include(hiOnNormalIcon);
        return;
    }
    const int32_t TextWidth = Offsets[ofsRightOfText] - Offsets[ofsText];
    // A text wider than its room fills it whatever the alignment, so the whole rest of the cell is
    // label.
    if (TextWidth > Right - Offsets[ofsLabel]) {
        HitInfo.HitPositions.Include(hiOnItemLabel);
        return;
    }
    switch (Alignment) {
    case taRightJustify:
        HitInfo.HitPositions.Include(Offset < Right - TextWidth ? hiOnItemLeft : hiOnItemLabel);
        break;
    case taCenter:
        // With the label at 20, Right 200 and a text 60 wide, the text starts at (20 + 200 - 60) /
        // 2 = 80 and covers 80 to 139.
        HitInfo.HitPositions.Include(TextHitPosition(Offset, (Offsets[ofsLabel] + Right - TextWidth) / 2, TextWidth));
        break;
    case taLeftJustify:
        HitInfo.HitPositions.Include(Offset < Offsets[ofsLabel] + TextWidth ? hiOnItemLabel : hiOnItemRight);
        break;
    }
}

void TBaseVirtualTree::HitPositionsRightToLeft(THitInfo& HitInfo, int32_t Offset, int32_t Right,
                                               TAlignment Alignment) {
    const PVirtualNode Node = HitInfo.HitNode;
    const bool Main = IsMainColumn(HitInfo.HitColumn);
    // Everything is measured inward from the right edge here. In a cell 200 wide with two indents
    // of 18, Right becomes 164, and points from there on lie in the indent area.
    if (Main) Right -= IndentLevels(Node) * FIndent;
    if (Offset >= Right) {
        // The indent next to the content holds the button: with Right 164 and FIndent 18, the wide
        // area ends at 182.
        IndentHitPosition(HitInfo, Offset <= Right + FIndent, Offset <= Right + ButtonBitmapWidth());
        return;
    }
    if (!Main && TreeOptions()->MiscOptions().Contains(toReportMode)) return;
    // Edge moves left past the margin, the check image, the state image and the normal image in
    // turn. A point right of the current Edge belongs to the part just subtracted.
    int32_t Edge = Right - FMargin;
    if (ShowsCheckImage(Node, HitInfo.HitColumn)) Edge -= FCheckImages->Width() + FImagesMargin;
    if (Main && Offset > Edge) {
        CheckBoxHitPosition(HitInfo);
        return;
    }
    Edge -= NodeImageSize(Node, ikState, HitInfo.HitColumn, true).cx;
    if (Offset > Edge) {
        HitInfo.HitPositions.Include(hiOnStateIcon);
        return;
    }
    Edge -= NodeImageSize(Node, ikNormal, HitInfo.HitColumn, true).cx;
    if (Offset > Edge) {
        HitInfo.HitPositions.Include(hiOnNormalIcon);
        return;
    }
    const int32_t TextWidth = NodeContentWidth(Node, HitInfo.HitColumn);
    if (TextWidth > Edge) {
        HitInfo.HitPositions.Include(hiOnItemLabel);
        return;
    }
    switch (Alignment) {
    case taLeftJustify: // mirrored: the text hugs the right edge
        HitInfo.HitPositions.Include(Offset < Edge - TextWidth ? hiOnItemLeft : hiOnItemLabel);
        break;
    case taCenter:
        HitInfo.HitPositions.Include(TextHitPosition(Offset, (Edge - TextWidth) / 2, TextWidth));
        break;
    case taRightJustify:
        HitInfo.HitPositions.Include(Offset > TextWidth ? hiOnItemRight : hiOnItemLabel);
        break;
    }
}
// A column's new width reaches the multi-line heights, the horizontal bar,
// the screen and the handlers.
void TBaseVirtualTree::DoColumnResize(TColumnIndex Column) {
    // While loading or without a window there is nothing to measure or repaint, and OnColumnResize
    // is not called either.
    if (Loading() || !HandleAllocated()) return;
    // The walk does not initialise nodes, so a resize does not pull in the data of the whole tree.
    // Only multi-line nodes lose their measured height, as their text wraps by the width.
    for (PVirtualNode Run = GetFirstNoInit(); Run; Run = GetNextNoInit(Run))
        if (Run->States.Contains(vsInitialized) && Run->States.Contains(vsMultiline))
            Run->States.Exclude(vsHeightMeasured);
    TVirtualTreeColumns* Columns = Header()->Columns();
    // During a batch change of the columns the scroll bar is not touched for each column.
    if (Columns->UpdateCount() == 0) UpdateHorizontalScrollBar(true);
    const THeaderStates& HeaderStates = Header()->States();
    if (Columns->IsValidColumn(Column)) {
        TVirtualTreeColumn* Item = Columns->Items(Column);
        TRect R = ClientRect();
        // The columns right of it move too; spanned cells may reach back.
        if (!TreeOptions()->AutoOptions().Contains(toAutoSpanColumns)) {
            // With right-to-left reading the columns after this one lie to its left, so the area
            // is cut at the column's right edge instead of its left.
            if (UseRightToLeftReading())
                R.right = Item->Left() + Item->Width() + ComputeRTLOffset();
            else
                R.left = Item->Left();
        }
        InvalidateRect(&R, false);
        Header()->Invalidate(Item);
    }
    // While the user drags the column edge, painting is done at once so that the tree follows the
    // mouse.
    if (HeaderStates.Contains(hsColumnWidthTracking) && !HeaderStates.Contains(hsResizing)) UpdateWindow();
    if (FUpdateCount == 0) NotifyDesignerModified();
    // The handler is held back while hsResizing is set. An open editor is fitted to the new cell
    // afterwards in either case.
    if (!HeaderStates.Contains(hsResizing) && OnColumnResize) OnColumnResize(Header(), Column);
    if (FStates.Contains(tsEditing)) UpdateEditBounds();
}
// The margins by which OnBeforeCellPaint narrows the cell's text rectangle.
TPoint TBaseVirtualTree::DoGetCellContentMargin(PVirtualNode Node, TColumnIndex Column,
                                                TVTCellContentMarginType CellContentMarginType, TCanvas* Canvas) {
    if (!OnBeforeCellPaint) return {0, 0};
    const TRect CellRect = GetDisplayRect(Node, Column, true);
    TRect ContentRect = CellRect;
    // cpmGetContentMargin tells the handler that it is asked for margins, not for painting.
    // ContentRect starts as the full cell, so a handler that leaves it alone yields zero margins.
    DoBeforeCellPaint(Canvas ? Canvas : this->Canvas(), Node, Column, cpmGetContentMargin, CellRect, ContentRect);
    switch (CellContentMarginType) {
    case ccmtAllSides:
        // If the handler takes 4 pixels on the left and 6 on the right, this gives 10 across, the
        // top-left case 4 and the bottom-right case 6.
        return {RectWidth(CellRect) - RectWidth(ContentRect), RectHeight(CellRect) - RectHeight(ContentRect)};
    case ccmtTopLeftOnly:
        return {ContentRect.left - CellRect.left, ContentRect.top - CellRect.top};
    case ccmtBottomRightOnly:
        return {CellRect.right - ContentRect.right, CellRect.bottom - ContentRect.bottom};
    }
    return {0, 0};
}

// Narrows R to a text TextWidth wide placed as Alignment says; a
// left-justified text ends LeftJustifiedTrim pixels short of its width.
static void AlignTextRect(TRect& R, int32_t TextWidth, TAlignment Alignment, int32_t LeftJustifiedTrim) {
    switch (Alignment) {
    case taRightJustify:
        R.left = R.right - TextWidth;
        break;
    case taCenter:
        // From 10 to 110 with a text 40 wide, left becomes (10 + 110 - 40) / 2 = 40 and right 80.
        // Right must be set second, as left needs its old value.
        R.left = (R.left + R.right - TextWidth) / 2;
        R.right = R.left + TextWidth;
        break;
    case taLeftJustify:
        R.right = R.left + TextWidth - LeftJustifiedTrim;
        break;
    }
}

// The part of the cell R its text takes. A clipped text wider than R keeps R;
// an unclipped one may run past R, and R grows to a line's height.
void TBaseVirtualTree::FitTextRect(TRect& R, int32_t TextWidth, TAlignment Alignment, bool RightToLeft,
                                   bool Unclipped, int32_t CellHeight) {
    if (!Unclipped) {
        if (TextWidth < R.right - R.left) AlignTextRect(R, TextWidth, Alignment, 0);
        return;
    }
    // A text that does not fit starts at the reading edge and runs past the other.
    if (R.right - R.left < TextWidth - 1) Alignment = RightToLeft ? taRightJustify : taLeftJustify;
    // The line height is measured with the tree's font and capped at the cell's height.
    Canvas()->Font()->Assign(Font());
    const int32_t TextHeight = std::min(Canvas()->TextHeight(L"Tg"), CellHeight);
    const int32_t Excess = TextHeight - (R.bottom - R.top);
    // Half of the excess goes on each side, rounded up: a line of 16 in a rectangle 11 high gives
    // 5, so 3 are added above and below.
    if (Excess > 0) InflateRect(&R, 0, (Excess + 1) / 2);
    AlignTextRect(R, TextWidth, Alignment, 1);
}

// The cell of a visible node in client coordinates: the full row for no
// column, else the column's bounds; with TextOnly the part its text takes.
TRect TBaseVirtualTree::GetDisplayRect(PVirtualNode Node, TColumnIndex Column, bool TextOnly, bool Unclipped,
                                       bool ApplyCellContentMargin) {
    VTAssert(Node, L"Node must not be nil.");
    VTAssert(Node != FRoot, L"Node must not be the hidden root node.");
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    UpdatePendingScrollBars();
    TRect Result{0, 0, 0, 0};
    // A node that is not fully visible or is filtered out has no place on screen and gets an empty
    // rectangle.
    if (!FullyVisible(Node) || GetEffectivelyFiltered(Node)) return Result;

    // Client coordinates fit 32 bits where absolute ones of a tall tree do not.
    const int64_t Top = VisibleNodeTop(Node) + FOffsetY;
    Result = {0, static_cast<int32_t>(Top), static_cast<int32_t>(std::max<int64_t>(FRangeX, ClientWidth())),
              static_cast<int32_t>(Top + NodeHeight(Node))};
    TVirtualTreeColumns* Columns = Header()->Columns();
    const TVirtualTreeColumn* CellColumn = Columns->IsValidColumn(Column) ? Columns->Items(Column) : nullptr;
    if (CellColumn) {
        int32_t Left, Right;
        Columns->GetColumnBounds(Column, Left, Right);
        Result.left = Left;
        // The rectangle stops one pixel before the column's right bound.
        Result.right = Right - 1;
    } else {
        // Only the full row is shifted by the horizontal scroll offset here; a column takes its
        // bounds as GetColumnBounds gives them.
        OffsetRect(&Result, -FEffectiveOffsetX, 0);
    }
    if (!TextOnly) return Result;

    TAlignment Alignment = CellColumn ? CellColumn->Alignment() : FAlignment;
    const bool RightToLeft = CellColumn ? CellColumn->UseRightToLeftReading() : UseRightToLeftReading();
    TVTOffsets Offsets{};
    // The offsets up to the label give the room for indent, check box and images, which is taken
    // off at the reading edge: right for right-to-left, left otherwise.
    GetOffsets(Node, Offsets, ofsLabel, Column);
    if (RightToLeft) {
        Result.right -= Offsets[ofsLabel];
        // Left and right swap for right-to-left reading, since FitTextRect works with actual
        // screen sides; centred stays centred.
        if (Alignment != taCenter) Alignment = Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    } else {
        Result.left += Offsets[ofsLabel];
    }
    const int32_t TextWidth = NodeContentWidth(Node, Column);
    // Read before the handler may narrow Result, so the line height is still capped by the full
    // cell and not by what the margins leave.
    const int32_t CellHeight = Result.bottom - Result.top;
    if (ApplyCellContentMargin) DoBeforeCellPaint(Canvas(), Node, Column, cpmGetContentMargin, Result, Result);
    FitTextRect(Result, TextWidth, Alignment, RightToLeft, Unclipped, CellHeight);
    return Result;
}
// The header's place in window coordinates: inside the border, as high as
// the header while it shows.
void TBaseVirtualTree::UpdateHeaderRect() {
    FHeaderRect = {0, 0, Width(), Height()};
    // Without a window the border counts as nothing; bevels and BorderWidth are taken off in both
    // cases.
    if (HandleAllocated()) {
        const TRect Border = BorderDimensions();
        InflateRect(&FHeaderRect, Border.left, Border.top);
    }
    InsetBevels(FHeaderRect);
    InflateRect(&FHeaderRect, -BorderWidth(), -BorderWidth());
    if (!Header()->Options().Contains(hoVisible)) {
        // A hidden header keeps its left and right sides but has no height. A tree too narrow for
        // its own borders would give a reversed rectangle, so that case is set to all zeros.
        FHeaderRect.bottom = FHeaderRect.top;
    } else if (FHeaderRect.right < FHeaderRect.left) {
        FHeaderRect = {0, 0, 0, 0};
    } else {
        FHeaderRect.bottom = FHeaderRect.top + Header()->Height();
    }
}

// ---- Drag and drop and clipboard -----------------------------------------------------

// Ends the drag states and lets the button that started the drag go.
void TBaseVirtualTree::FinishVclDrag() {
    const TVirtualTreeStates Dragging{tsOLEDragging, tsVCLDragging, tsVCLDragPending, tsVCLDragFinished};
    // Without a drag state there is nothing to end and no button message is sent. tsOLEDragging
    // passes this test too, but it is not among the states cleared next.
    if ((FStates & Dragging).Empty()) return;
    // The states go before the message is sent, so its handler no longer sees a class library
    // drag.
    DoStateChange({}, {tsUserDragObject, tsVCLDragging, tsVCLDragPending, tsVCLDragFinished});
    if (!HandleAllocated()) return;  // no window, no button held over it
    // The left button is assumed unless the states say right or middle; right wins if both are
    // set.
    UINT ButtonUp = WM_LBUTTONUP;
    if (FStates.Contains(tsRightButtonDown))
        ButtonUp = WM_RBUTTONUP;
    else if (FStates.Contains(tsMiddleButtonDown))
        ButtonUp = WM_MBUTTONUP;
    POINT Cursor{};
    GetCursorPos(&Cursor);
    ::ScreenToClient(FHandle, &Cursor);
    // The message carries client coordinates, as a real button release does, and SendMessageW
    // returns only after it was handled.
    SendMessageW(FHandle, ButtonUp, 0, MAKELPARAM(Cursor.x, Cursor.y));
}

