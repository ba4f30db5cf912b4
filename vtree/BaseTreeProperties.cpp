// The setters of the published properties: each stores its value and does
// the follow-up work that depends on it; painting follow-ups only invalidate.
#include "vtree/BaseTree.h"

#include "frame/Themes.h"

namespace {

// SetDefaultNodeHeight puts this in place of a requested height of 0.
constexpr uint32_t StandardNodeHeight = 18;

}  // namespace

// ApplyScrollOffset clamps the offset between client width minus range and 0, so offsets are zero
// or negative. With a client width of 300 and a range of 1000, -900 becomes -700 and 50 becomes 0.
// Passing the current offset is useful too: it is clamped again after the range has shrunk.
void TBaseVirtualTree::SetOffsetX(int32_t Value) {
    ApplyScrollOffset({Value, FOffsetY},
                      {suoRepaintHeader, suoRepaintScrollBars, suoScrollClientArea, suoUpdateNCArea});
}

void TBaseVirtualTree::SetOffsetY(int32_t Value) {
    ApplyScrollOffset({FOffsetX, Value},
                      {suoRepaintHeader, suoRepaintScrollBars, suoScrollClientArea, suoUpdateNCArea});
}

void TBaseVirtualTree::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    if (!Loading()) Invalidate();
}

// Also stored when unchanged, so that the toggle animation always follows it.
void TBaseVirtualTree::SetAnimationDuration(uint32_t Value) {
    FAnimationDuration = Value;
    // The option set is changed as a local copy and handed back whole through its setter.
    TVTAnimationOptions Options = TreeOptions()->AnimationOptions();
    if (Value != 0)
        Options.Include(toAnimatedToggle);
    else
        Options.Exclude(toAnimatedToggle);
    TreeOptions()->SetAnimationOptions(Options);
}

void TBaseVirtualTree::SetBackgroundImageTransparent(bool Value) {
    if (FBackgroundImageTransparent == Value) return;
    FBackgroundImageTransparent = Value;
    Invalidate();
}

void TBaseVirtualTree::SetBackgroundOffset(int32_t Index, int32_t Value) {
    // Index 0 selects the horizontal offset, any other index the vertical one; the reference lets
    // the comparison and the store below serve both.
    int32_t& Offset = Index == 0 ? FBackgroundOffsetX : FBackgroundOffsetY;
    if (Offset == Value) return;
    Offset = Value;
    Invalidate();
}

bool TBaseVirtualTree::IsStored_BackgroundOffsetXY(int32_t Index) const {
    switch (Index) {
    case 0:
        return FBackgroundOffsetX != 0;
    case 1:
        return FBackgroundOffsetY != 0;
    }
    ShowError(UnknownOffsetIndexError);
}

void TBaseVirtualTree::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border is part of the window rather than of the painted content, so the window is made
    // anew instead of being repainted.
    RecreateWnd();
}

void TBaseVirtualTree::SetBottomSpace(int32_t Value) {
    if (FBottomSpace == Value) return;
    FBottomSpace = Value;
    // UpdateScrollBars returns at once without a window, so the range is brought up to date here
    // first; FRangeY then includes the change in either case.
    UpdateVerticalRange();
    UpdateScrollBars(true);
}

// The shaded fill is not offered; it draws as the tree colour.
void TBaseVirtualTree::SetButtonFillMode(TVTButtonFillMode Value) {
    // Replaced before the comparison, so asking for fmShaded on a tree that already has
    // fmTreeColor rebuilds nothing.
    if (Value == fmShaded) Value = fmTreeColor;
    if (FButtonFillMode == Value) return;
    FButtonFillMode = Value;
    RebuildPictures(true, false);
}

void TBaseVirtualTree::SetButtonStyle(TVTButtonStyle Value) {
    if (FButtonStyle == Value) return;
    FButtonStyle = Value;
    RebuildPictures(true, false);
}

void TBaseVirtualTree::SetDefaultNodeHeight(uint32_t Value) {
    if (Value == 0) Value = StandardNodeHeight;
    if (FDefaultNodeHeight == Value) return;
    // Signed and 64 bits wide because the height may shrink: going from 18 to 12 must give -6,
    // where unsigned 32-bit arithmetic would wrap to a huge number.
    const int64_t Difference = static_cast<int64_t>(Value) - FDefaultNodeHeight;
    FDefaultNodeHeight = Value;
    // The root's own height is part of its TotalHeight, so both move by the same amount. The
    // heights of the other nodes are not touched here.
    FRoot->fNodeHeight += Difference;
    FRoot->TotalHeight += Difference;
    InvalidateCache();
    // During an update, while loading or without a window, the work ends with the cache marked
    // stale.
    if (FUpdateCount == 0 && HandleAllocated() && !Loading()) {
        ValidateCache();
        UpdateScrollBars(true);
        const bool Center = TreeOptions()->SelectionOptions().Contains(toCenterScrollIntoView);
        // Center is passed for both flags, so the view moves sideways to the focused column only
        // when toCenterScrollIntoView is set.
        if (FFocusedNode) ScrollIntoView(FFocusedNode, Center, Center);
        Invalidate();
    }
}

void TBaseVirtualTree::SetEmptyListMessage(const String& Value) {
    if (FEmptyListMessage == Value) return;
    FEmptyListMessage = Value;
    Invalidate();
}

void TBaseVirtualTree::SetIndent(int32_t Value) {
    if (FIndent == Value) return;
    FIndent = Value;
    if (Loading() || FUpdateCount > 0 || !HandleAllocated()) return;
    // Without header columns the horizontal range is taken from the right edge of the visible
    // text, which the indent shifts, so the bars are updated along with the repaint.
    UpdateScrollBars(true);
    Invalidate();
}

void TBaseVirtualTree::SetLineMode(TVTLineMode Value) {
    if (FLineMode == Value) return;
    FLineMode = Value;
    if (HandleAllocated() && !Loading()) Invalidate();
}

void TBaseVirtualTree::SetLineStyle(TVTLineStyle Value) {
    if (FLineStyle == Value) return;
    FLineStyle = Value;
    RebuildPictures(false, true);
}

void TBaseVirtualTree::SetMargin(int32_t Value) {
    if (FMargin == Value) return;
    FMargin = Value;
    if (HandleAllocated() && !Loading()) Invalidate();
}

void TBaseVirtualTree::SetNodeAlignment(TVTNodeAlignment Value) {
    if (FNodeAlignment == Value) return;
    FNodeAlignment = Value;
    if (HandleAllocated() && !ComponentState().Contains(csReading)) Invalidate();
}

void TBaseVirtualTree::SetSelectionCurveRadius(uint32_t Value) {
    if (FSelectionCurveRadius == Value) return;
    FSelectionCurveRadius = Value;
    if (HandleAllocated() && !Loading()) Invalidate();
}

void TBaseVirtualTree::SetTextMargin(int32_t Value) {
    if (FTextMargin == Value) return;
    FTextMargin = Value;
    if (!Loading()) Invalidate();
}

void TBaseVirtualTree::SetIncrementalSearch(TVTIncrementalSearch Value) {
    if (FIncrementalSearch == Value) return;
    FIncrementalSearch = Value;
    // Only switching the search off clears its state; a change between the other modes keeps the
    // timer, the typed text and the last node found.
    if (Value != isNone) return;
    KillTreeTimer(SearchTimer);
    FSearchBuffer.clear();
    FLastSearchNode = nullptr;
}

void TBaseVirtualTree::SetFocusedColumn(TColumnIndex Value) {
    if (FFocusedColumn == Value) return;
    // The change can be refused here, so this comes before editing is cancelled or anything is
    // stored.
    if (!DoFocusChanging(FFocusedNode, FFocusedNode, FFocusedColumn, Value)) return;
    // Editing ends while FFocusedColumn still names the old column.
    CancelEditing();
    // Both columns are repainted, the old one to lose the focus look and the new one to gain it.
    InvalidateColumn(FFocusedColumn);
    InvalidateColumn(Value);
    FFocusedColumn = Value;
    // This overload of ScrollIntoView returns true only when the horizontal offset really moved,
    // and only then is the focused node invalidated as a whole.
    if (FFocusedNode && !TreeOptions()->AutoOptions().Contains(toDisableAutoscrollOnFocus) &&
        ScrollIntoView(FFocusedColumn, TreeOptions()->SelectionOptions().Contains(toCenterScrollIntoView),
                       FFocusedNode))
        InvalidateNode(FFocusedNode);
    if (FDropTargetNode) InvalidateNode(FDropTargetNode);
    // Notified last, when the new column is stored and the view has already moved.
    DoFocusChange(FFocusedNode, FFocusedColumn);
}

void TBaseVirtualTree::SetClipboardFormats(const TStrings* Value) {
    FClipboardFormats->Clear();
    for (int32_t I = 0; I < Value->Count(); ++I) FClipboardFormats->Add(Value->Strings(I));
}

void TBaseVirtualTree::SetBackground(TPicture* Value) {
    FBackground->Assign(Value);
    Invalidate();
}

void TBaseVirtualTree::SetHeader(TVTHeader* Value) { Header()->Assign(Value); }

// The tree follows the changes of the lists it draws from and forgets a
// list that is freed.
bool TBaseVirtualTree::ReferToImageList(TCustomImageList*& Field, TCustomImageList* Value, TChangeLink* Link) {
    if (Field == Value) return false;
    // The link must leave the old list before ReferTo overwrites Field, which is what still leads
    // to that list.
    if (Field) Field->UnRegisterChanges(Link);
    ReferTo(Field, Value);
    if (Value) Value->RegisterChanges(Link);
    return true;
}

void TBaseVirtualTree::ImageListChanged(TObject*) {
    if (!ComponentState().Contains(csDestroying)) Invalidate();
}

void TBaseVirtualTree::SetImages(TCustomImageList* Value) {
    if (!ReferToImageList(FImages, Value, FImageChangeLink)) return;
    if (!Loading()) Invalidate();
}

void TBaseVirtualTree::SetStateImages(TCustomImageList* Value) {
    if (!ReferToImageList(FStateImages, Value, FStateChangeLink)) return;
    if (HandleAllocated() && !Loading()) Invalidate();
}

// A custom list makes the kind custom; without one the system's check
// images are used.
void TBaseVirtualTree::SetCustomCheckImages(TCustomImageList* Value) {
    if (FCustomCheckImages == Value) return;
    // FCheckImages may be the same pointer as the custom list; it is cleared so that it does not
    // outlast the reference given up below.
    if (FCustomCheckImages && FCheckImages == FCustomCheckImages) FCheckImages = nullptr;
    ReferToImageList(FCustomCheckImages, Value, FCustomCheckChangeLink);
    if (Value) {
        // Must precede the change of FCheckImageKind: FreeSystemCheckImages goes by the kind, and
        // with ckCustom already stored it would leave the system list undeleted.
        FreeSystemCheckImages();
        FCheckImageKind = ckCustom;
        FCheckImages = Value;
    } else {
        SetCheckImageKind(ckSystemDefault);
    }
    if (!Loading()) Invalidate();
}

// A tree without a window makes the system's check images with its window.
void TBaseVirtualTree::SetCheckImageKind(TCheckImageKind Value) {
    if (Value > ckSystemDefault) Value = ckSystemDefault;
    if (FCheckImageKind == Value) return;
    // Runs while FCheckImageKind still holds the old kind, which decides whether the current list
    // is the tree's to delete.
    FreeSystemCheckImages();
    FCheckImageKind = Value;
    if (Value == ckCustom)
        FCheckImages = FCustomCheckImages;
    else if (HandleAllocated())
        FCheckImages = CreateSystemCheckImages();
    if (HandleAllocated() && FUpdateCount == 0 && !Loading()) InvalidateRect(nullptr, false);
}

// The tree owns its check images only under ckSystemDefault. Under any other kind the list is left
// alone, so a custom list is never deleted here.
void TBaseVirtualTree::FreeSystemCheckImages() {
    if (FCheckImageKind != ckSystemDefault) return;
    delete FCheckImages;
    FCheckImages = nullptr;
}

void TBaseVirtualTree::SetOnPrepareButtonBitmaps(const TVTPrepareButtonImagesEvent& Value) {
    FOnPrepareButtonBitmaps = Value;
    BuildButtonBitmaps(true, false);
}

// Rebuilds the button bitmaps or the line brush after a change of their
// look, and shows them, unless the tree is being loaded.
void TBaseVirtualTree::RebuildPictures(bool NeedButtons, bool NeedLines) {
    if (Loading()) return;
    BuildButtonBitmaps(NeedButtons, NeedLines);
    if (HandleAllocated()) Invalidate();
}

// The node's text in the main column moves to the top (or its bottom to the
// bottom) of the client area.
void TBaseVirtualTree::SetTopNode(PVirtualNode Node) {
    if (!Node) return;
    ExpandAncestors(Node);
    // The rectangle is relative to the client area, so subtracting its top brings the node to 0:
    // an offset of -100 and a top of 40 give -140. Clamping may stop a node near the end of the
    // content short of the top.
    SetOffsetY(FOffsetY - GetDisplayRect(Node, Header()->MainColumn(), true).top);
}

void TBaseVirtualTree::SetBottomNode(PVirtualNode Node) {
    if (!Node) return;
    ExpandAncestors(Node);
    // With an offset of -100, a client height of 300 and a bottom of 340, the new offset is -140,
    // which moves the node up by the missing 40.
    SetOffsetY(FOffsetY + ClientHeight() - GetDisplayRect(Node, Header()->MainColumn(), true).bottom);
}

void TBaseVirtualTree::ExpandAncestors(PVirtualNode Node) {
    // Climbs from the parent outwards and ends only at FRoot, so the node must belong to this
    // tree. Ancestors already expanded are skipped, as toggling would collapse them.
    for (PVirtualNode Run = Node->fParent; Run != FRoot; Run = Run->fParent)
        if (!Run->States.Contains(vsExpanded)) ToggleNode(Run);
}

// ---- Options ------------------------------------------------------------------------------

void TBaseVirtualTree::PaintOptionsChanged(const TVTPaintOptions& Changed) {
    const TVTPaintOptions& Options = TreeOptions()->PaintOptions();
    // Comes before the window check because the visible count and the heights must be right
    // without a window too.
    if (!Loading() && Changed.Contains(toShowFilteredNodes)) ShowFilteredNodesChanged();
    if (!HandleAllocated()) return;
    const bool ThemesEnabled = StyleServices()->Enabled();
    // Changed tells which options flipped, Options what they are now. tsUseThemes still holds its
    // earlier value here; it is brought up to date further down.
    if ((FStates.Contains(tsUseThemes) || (Options.Contains(toThemeAware) && ThemesEnabled)) &&
        Changed.Contains(toUseExplorerTheme) && !FVclStyleEnabled) {
        if (Options.Contains(toUseExplorerTheme)) {
            SetWindowTheme(L"explorer");
            DoStateChange({tsUseExplorerTheme});
        } else {
            SetWindowTheme(L"");
            DoStateChange({}, {tsUseExplorerTheme});
        }
    }
    if (Loading()) return;
    if (Changed.Contains(toThemeAware) || Changed.Contains(toUseExplorerTheme) || FVclStyleEnabled) {
        if (Options.Contains(toThemeAware) && ThemesEnabled)
            DoStateChange({tsUseThemes});
        else
            DoStateChange({}, {tsUseThemes});
        BuildButtonBitmaps(true, true);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_VALIDATE | RDW_FRAME);
    }
    if (Changed.Contains(toChildrenAbove)) {
        // Cache entries follow the display order, which changes when children move above their
        // parents, so the stored positions no longer hold.
        InvalidateCache();
        if (FUpdateCount == 0) ValidateCache();
    }
    Invalidate();
}

// Filtered nodes take their height and their place among the visible nodes
// exactly while they are shown.
void TBaseVirtualTree::ShowFilteredNodesChanged() {
    const bool Showing = TreeOptions()->PaintOptions().Contains(toShowFilteredNodes);
    const bool Bracket = HandleAllocated();
    if (Bracket) BeginUpdate();
    // Ends the update on every way out of the method, so BeginUpdate stays paired.
    TFinally End([this, Bracket] {
        if (Bracket) EndUpdate();
    });
    // The worker thread may be walking the nodes for the cache; it is stopped before the counts
    // and heights it reads change.
    StopCacheValidation(true);
    for (PVirtualNode Run = GetFirstNoInit(); Run; Run = GetNextNoInit(Run)) {
        if (!Run->States.Contains(vsFiltered)) continue;
        // Only nodes whose ancestors are all expanded count as visible, while the height is passed
        // on for each filtered node. With three filtered nodes, one of them in a collapsed branch,
        // showing them raises FVisibleCount by 2 but calls UpdateTotalHeight three times.
        if (FullyVisible(Run)) FVisibleCount += Showing ? 1 : -1;
        UpdateTotalHeight(Run, Showing ? Run->fNodeHeight : -Run->fNodeHeight, true);
    }
}
