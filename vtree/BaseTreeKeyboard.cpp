// TBaseVirtualTree: the keyboard.
#include "vtree/BaseTree.h"

#include "frame/Forms.h"
#include "frame/Menus.h"

namespace {

// These keys go to NavigationKeyDown as long as the tree has nodes; in an empty tree WMKeyDown
// hands them to CharacterKeyDown instead.
bool IsNavigationKey(WORD Key) {
    switch (Key) {
    case VK_BACK:
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return true;
    }
    return false;
}

// Masks out everything but Shift, Alt and Ctrl, so Ctrl with a mouse button held still equals
// {ssCtrl}.
bool ShiftIsExactly(const TShiftState& Shift, const TShiftState& Wanted) {
    return (Shift & TShiftState{ssShift, ssAlt, ssCtrl}) == Wanted;
}

}  // namespace

// What one navigation key works with, decided when it arrives.
struct TBaseVirtualTree::TNavigationKey {
    WORD Key;
    TShiftState Shift;
    // The focused node before the key acts. NavigationKeyDown compares it with FFocusedNode
    // afterwards to see whether the focus moved.
    PVirtualNode StartNode;
    // RunNavigationKey may still raise ForceRange, when the left key jumps to a parent; the other
    // three stay as first decided.
    bool ExtendSelection, ForceRange, NeedInvalidate, ClearFirst;
    // -1 under right-to-left alignment, otherwise 1; it turns round the horizontal scrolling of
    // the left and right keys.
    int32_t Sign;
};

// Returns true for a message dealt with here, including the pass to the ancestor, and false for
// one the caller must still handle.
bool TBaseVirtualTree::DispatchKeyboardMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FWantTabs ? DLGC_WANTTAB : 0);
        return true;
    case WM_KEYDOWN:
        WMKeyDown(Message);
        return true;
    case WM_CHAR:
        // The key-down handling decides whether a key belongs to the search and sets this state;
        // the character arrives only now. Taking the state off afterwards means that each
        // character needs a key-down of its own to arm it.
        if (FStates.Contains(tsIncrementalSearchPending)) {
            RunIncrementalSearch(static_cast<WORD>(Message.WParam));
            DoStateChange({}, {tsIncrementalSearchPending});
        }
        TVTBaseAncestorVcl::Dispatch(Message);
        return true;
    case WM_KEYUP:
        TVTBaseAncestorVcl::Dispatch(Message);
        if (Message.WParam == VK_TAB) EnsureFocusedNode();
        return true;
    }
    return false;
}

void TBaseVirtualTree::WMKeyDown(TMessage& Message) {
    // The control's own key handling may eat the key (set it to 0).
    TVTBaseAncestorVcl::Dispatch(Message);
    WORD CharCode = static_cast<WORD>(Message.WParam);
    if (CharCode == 0) return;
    TShiftState Shift = KeyDataToShiftState(Message.LParam);
    // DoKeyAction can refuse the key, and then neither navigation nor the character keys see it.
    if (!DoKeyAction(CharCode, Shift)) return;
    if (IsNavigationKey(CharCode) && FRoot->FirstChild)
        NavigationKeyDown(CharCode, Shift);
    else
        CharacterKeyDown(CharCode, Shift, Message.LParam);
}

// ---- Navigation keys ----------------------------------------------------------------------

void TBaseVirtualTree::NavigationKeyDown(WORD Key, TShiftState Shift) {
    // Works in three stages: K records what the key and options call for, RunNavigationKey moves
    // the focus or scrolls, and the rest brings the selection in line with where the focus ended
    // up.
    const TVTSelectionOptions& Selection = TreeOptions()->SelectionOptions();
    TNavigationKey K{Key, Shift, FFocusedNode, false, false, false, false, UseRightToLeftAlignment() ? -1 : 1};
    // A key with a modifier may build a range, which needs a starting point even when no node has
    // the focus.
    if (!K.StartNode && !Shift.Empty()) K.StartNode = GetFirstVisible(nullptr, true);
    const bool Editing = FStates.Contains(tsEditing);
    K.ExtendSelection = Shift.Contains(ssShift) && Selection.Contains(toMultiSelect) && !Editing;
    // The paging keys and Home and End can pass over many nodes at once, so the whole stretch is
    // toggled and not just its end.
    K.ForceRange = K.ExtendSelection && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME);
    K.NeedInvalidate = K.ForceRange || FSelectionCount > 1;
    // True for keys that leave a single selected node: any key without modifiers, any key without
    // multi-selection, Backspace and Tab, and under grid extensions any key without Shift.
    K.ClearFirst = Shift.Empty() ||
                   (TreeOptions()->MiscOptions().Contains(toGridExtensions) && !Shift.Contains(ssShift)) ||
                   !Selection.Contains(toMultiSelect) || Key == VK_BACK || Key == VK_TAB;
    // The anchor is the fixed end of a range: the one in place if there is one, else the first
    // selected node, else the first node of the tree.
    if (!FRangeAnchor) FRangeAnchor = GetFirstSelected();
    if (!FRangeAnchor) FRangeAnchor = GetFirst();
    if (!RunNavigationKey(K)) return;

    bool Cleared = false;
    // Nothing is cleared when the focus stayed put and exactly one node is selected, which spares
    // a needless change of selection.
    if (K.ClearFirst && (FFocusedNode != K.StartNode || FSelectionCount != 1)) {
        ClearSelectionInternal(!FFocusedNode);
        Cleared = true;
    }
    if (Shift.Empty()) {
        FRangeAnchor = FFocusedNode;
        // The anchor and its level move only with unmodified keys; with Shift held, later keys
        // keep measuring from the old anchor.
        FLastSelectionLevel = GetNodeLevelForSelectConstraint(FFocusedNode);
    }
    if (FFocusedNode) {
        if (K.ForceRange)
            ToggleSelectionRange(K.StartNode, FFocusedNode);
        else if (FFocusedNode != K.StartNode) {
            // A moved focus with ClearFirst set has always cleared the selection by now, so the
            // new node is added alone. Otherwise the stretch from the old focus to the new one is
            // toggled.
            if (Cleared)
                AddToSelection(FFocusedNode, false);
            else
                ToggleSelectionRange(K.StartNode, FFocusedNode);
        }
    }
    if (K.NeedInvalidate) Invalidate();
}

// The key's own action; false when the whole key handling ends with it.
bool TBaseVirtualTree::RunNavigationKey(TNavigationKey& K) {
    const TVTMiscOptions& Misc = TreeOptions()->MiscOptions();
    const TVTSelectionOptions& Selection = TreeOptions()->SelectionOptions();
    // Both options are needed before the left and right keys walk from cell to cell instead of
    // through the tree.
    const bool GridFocus = Selection.Contains(toExtendedFocus) && Misc.Contains(toGridExtensions);
    const int32_t ScrollWidth = K.Sign * Header()->Columns()->GetScrollWidth();
    switch (K.Key) {
    case VK_BACK:
        // During a search Backspace only arms it: the WM_CHAR that follows shortens the search
        // text. Outside a search it goes to the parent, and a top-level node stays focused.
        if (FStates.Contains(tsIncrementalSearching))
            DoStateChange({tsIncrementalSearchPending});
        else if (FFocusedNode && FFocusedNode->fParent != FRoot)
            SetFocusedNode(FFocusedNode->fParent);
        break;
    case VK_TAB:
        if (Selection.Contains(toExtendedFocus) && Header()->UseColumns()) TabToCell(!K.Shift.Contains(ssShift));
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        const bool Up = K.Key == VK_PRIOR;
        // The exact combinations come first, because the test for Ctrl further down would also
        // catch Ctrl+Shift. Raising an offset scrolls towards the left or the top, hence the plus
        // for VK_PRIOR.
        if (ShiftIsExactly(K.Shift, {ssShift, ssCtrl}))
            SetOffsetX(FOffsetX + (Up ? ClientWidth() : -ClientWidth()));
        else if (ShiftIsExactly(K.Shift, {ssShift, ssAlt}))
            PageColumns(Up);
        else if (K.Shift.Contains(ssCtrl))
            SetOffsetY(FOffsetY + (Up ? ClientHeight() : -ClientHeight()));
        else
            PageNodes(Up);
        break;
    }
    case VK_HOME:
    case VK_END:
        HomeOrEnd(K);
        break;
    case VK_LEFT:
        // The first case that fits wins: scroll with Ctrl, step a cell, collapse, focus the first
        // node, go to the parent, and scroll when the node is already at the top level.
        if (K.Shift.Contains(ssCtrl)) {
            SetOffsetX(FOffsetX + ScrollWidth);
        } else if (GridFocus) {
            const TColumnIndex Column = PreviousFocusableColumn(FFocusedNode, FFocusedColumn);
            if (Column >= 0) SetFocusedColumn(Column);
        } else if (FFocusedNode && FFocusedNode->States.Contains(vsExpanded) && HasChildren(FFocusedNode) &&
                   K.Shift.Empty()) {
            ToggleNode(FFocusedNode);
        } else if (!FFocusedNode) {
            SetFocusedNode(GetFirstVisible(nullptr, true));
        } else if (FFocusedNode->fParent != FRoot) {
            if (K.ExtendSelection) {
                // Going from a later sibling to the parent skips the siblings between, so the
                // range is forced to take them in. From a first child there are none; if the
                // parent still lies after the anchor, the range is shrinking and the node left
                // behind drops out.
                if (FFocusedNode->Index() != 0)
                    K.ForceRange = true;
                else if (CompareNodeOrder(FFocusedNode->fParent, FRangeAnchor, true) > 0)
                    RemoveFromSelection(FFocusedNode);
            }
            SetFocusedNode(FFocusedNode->fParent);
        } else {
            SetOffsetX(FOffsetX + ScrollWidth);
        }
        break;
    case VK_RIGHT:
        // Mirrors the left key: it expands where that one collapses and enters the first visible
        // child where that one goes to the parent.
        if (K.Shift.Contains(ssCtrl)) {
            SetOffsetX(FOffsetX - ScrollWidth);
        } else if (GridFocus) {
            const TColumnIndex Column = NextFocusableColumn(FFocusedNode, FFocusedColumn);
            if (Column >= 0) SetFocusedColumn(Column);
        } else if (FFocusedNode && !FFocusedNode->States.Contains(vsExpanded) && HasChildren(FFocusedNode) &&
                   K.Shift.Empty()) {
            ToggleNode(FFocusedNode);
        } else if (!FFocusedNode) {
            SetFocusedNode(GetFirstVisible(nullptr, true));
        } else if (PVirtualNode Child = GetFirstVisibleChild(FFocusedNode)) {
            // A child that lies before the anchor means the focus is moving towards the anchor, so
            // the range shrinks and the node being left is deselected.
            if (K.ExtendSelection && CompareNodeOrder(Child, FRangeAnchor, true) < 0) RemoveFromSelection(FFocusedNode);
            SetFocusedNode(Child);
        } else {
            SetOffsetX(FOffsetX - ScrollWidth);
        }
        break;
    case VK_UP:
    case VK_DOWN: {
        const bool Up = K.Key == VK_UP;
        if (K.Shift.Contains(ssCtrl)) {
            const int32_t Step = static_cast<int32_t>(FDefaultNodeHeight);
            SetOffsetY(FOffsetY + (Up ? Step : -Step));
            break;
        }
        PVirtualNode Next;
        if (FFocusedNode)
            Next = Up ? GetPreviousVisible(FFocusedNode, true) : GetNextVisible(FFocusedNode, true);
        else
            Next = Up ? GetLastVisible(nullptr, true) : GetFirstVisible(nullptr, true);
        // At either end of the tree the focus stays and the node is only repainted.
        if (!Next) {
            if (FFocusedNode) InvalidateNode(FFocusedNode);
            break;
        }
        // The one way this method returns false: an edit that will not end keeps the focus and the
        // selection as they are.
        if (!EndEditNode()) return false;
        if (!K.ExtendSelection || (K.StartNode && (Up ? CompareNodeOrder(K.StartNode, Next, true) < -1
                                                      : CompareNodeOrder(K.StartNode, Next, true) > 1)))
            if (FFocusedNode) ClearSelectionInternal(false);
        // Without a focused column the main column takes that part, so a column is set before the
        // node gets the focus.
        if (FFocusedColumn < 0) FFocusedColumn = Header()->MainColumn();
        SetFocusedNode(Next);
        break;
    }
    }
    return true;
}

// Moves the focused cell to the next (or previous) one that may take the focus.
void TBaseVirtualTree::TabToCell(bool Forward) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    auto Step = [Columns, Forward](TColumnIndex Column, bool AllowFocus) {
        return Forward ? Columns->GetNextVisibleColumn(Column, AllowFocus)
                       : Columns->GetPreviousVisibleColumn(Column, AllowFocus);
    };
    PVirtualNode Node = FFocusedNode;
    TColumnIndex Column = Step(FFocusedColumn, true);
    for (;;) {
        // Steps over columns whose focus change is refused and over empty cells covered by text
        // from the left. With column 1 covered that way, Tab from column 0 lands on column 2.
        if (Column >= 0 && (!DoFocusChanging(FFocusedNode, Node, FFocusedColumn, Column) || IsColumnSpanned(Node, Column))) {
            Column = Step(Column, true);
            continue;
        }
        if (Column >= 0) {
            SetFocusedNodeAndColumn(Node, Column);
            return;
        }
        // Past the row's last column the walk goes on in the next visible node, or backwards in
        // the previous one from its last column. At the end of the tree the focus stays where it
        // was.
        Node = Forward ? GetNextVisible(Node, false) : GetPreviousVisible(Node, false);
        if (!Node) return;
        Column = Forward ? Columns->GetFirstVisibleColumn() : Columns->GetLastVisibleColumn();
        if (Column >= 0) {
            SetFocusedNodeAndColumn(Node, Column);
            return;
        }
    }
}

// A page of columns to the left (Previous) or right.
void TBaseVirtualTree::PageColumns(bool Previous) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    TColumnIndex Target = Columns->GetFirstVisibleColumn();
    if (FFocusedColumn >= 0) {
        // Fixed columns always take up room, so their width counts from the start. With 50 fixed,
        // columns of 100 and a client width of 320, the sum goes 50, 150, 250; the next would
        // reach 350, so the focus moves two columns.
        int32_t Width = Columns->GetVisibleFixedWidth();
        Target = FFocusedColumn;
        for (;;) {
            const TColumnIndex Next =
                Previous ? Columns->GetPreviousVisibleColumn(Target) : Columns->GetNextVisibleColumn(Target);
            if (Next < 0 || Width + Columns->Items(Target)->Width() >= ClientWidth() ||
                Columns->Items(Next)->Options().Contains(coFixed))
                break;
            Width += Columns->Items(Target)->Width();
            Target = Next;
        }
    }
    SetFocusedColumn(Target);
}

// A page of nodes up or down; without a focused node the first (last) visible one.
void TBaseVirtualTree::PageNodes(bool Up) {
    if (!FFocusedNode) {
        SetFocusedNode(Up ? GetFirstVisible(nullptr, true) : GetLastVisible(nullptr, true));
        return;
    }
    // With rows of 20 and a client height of 100 the sum reaches 80 after four steps, and the
    // fifth would make 100, so the focus moves four rows and one row of the old page stays in
    // view.
    int64_t Height = 0;
    PVirtualNode Node = FFocusedNode;
    for (;;) {
        PVirtualNode Next = Up ? GetPreviousVisible(Node, true) : GetNextVisible(Node, true);
        if (!Next || Height + NodeHeight(Node) >= ClientHeight()) break;
        // Adds the row being entered on the way up and the row being left on the way down.
        Height += NodeHeight(Up ? Next : Node);
        Node = Next;
    }
    SetFocusedNode(Node);
}

void TBaseVirtualTree::HomeOrEnd(const TNavigationKey& K) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    // Right-to-left reading swaps the two ends, for the node as well as for the column.
    const bool EndLike = (K.Key == VK_END) != UseRightToLeftReading();
    const TVTMiscOptions& Misc = TreeOptions()->MiscOptions();
    PVirtualNode Node = EndLike ? GetLastVisible(nullptr, true) : GetFirstVisible(nullptr, true);
    TColumnIndex Column = NoColumn;
    if (Header()->UseColumns()) Column = EndLike ? Columns->GetLastVisibleColumn() : Columns->GetFirstVisibleColumn();
    // Columns that refuse the focus are passed over, moving inward from the chosen end.
    while (Column >= 0 && !DoFocusChanging(FFocusedNode, FFocusedNode, FFocusedColumn, Column))
        Column = EndLike ? Columns->GetPreviousVisibleColumn(Column) : Columns->GetNextVisibleColumn(Column);
    // Without columns Column is still NoColumn and passes this test; only a lower value ends the
    // key here.
    if (Column < NoColumn) return;
    // Ctrl alone, outside grid mode, brings the end into view without moving the focus.
    if (ShiftIsExactly(K.Shift, {ssCtrl}) && !Misc.Contains(toGridExtensions)) {
        const TVTSelectionOptions& Selection = TreeOptions()->SelectionOptions();
        ScrollIntoView(Node, Selection.Contains(toCenterScrollIntoView),
                       !TreeOptions()->AutoOptions().Contains(toDisableAutoscrollOnFocus));
        SetOffsetX(K.Key == VK_HOME && !UseRightToLeftReading() ? 0 : -2147483647);
        return;
    }
    // In grid mode plain Home and End move only within the row, and Ctrl changes the node too.
    // Outside it the node is all that moves.
    if (!Misc.Contains(toGridExtensions) || K.Shift.Contains(ssCtrl)) SetFocusedNode(Node);
    if (!Misc.Contains(toGridExtensions)) return;
    if (TreeOptions()->SelectionOptions().Contains(toFullRowSelect)) {
        SetFocusedNode(Node);
        return;
    }
    SetFocusedColumn(Column);
    // End can land on an empty cell covered by its neighbour's text; the focus then goes back to
    // the cell the text belongs to.
    if (K.Key == VK_END && IsColumnSpanned(FFocusedNode, FFocusedColumn))
        SetFocusedColumn(PreviousFocusableColumn(FFocusedNode, FFocusedColumn));
}

// ---- Column steps over spanned cells ----------------------------------------------------------

bool TBaseVirtualTree::SpansColumns(PVirtualNode Node, TColumnIndex Column) {
    // The main column never counts as covered, whatever its cell holds.
    return Node && Header()->UseColumns() && TreeOptions()->AutoOptions().Contains(toAutoSpanColumns) &&
           Column != Header()->MainColumn();
}

// Where spanning applies, empty left-to-right cells are passed over: from filled column 1, with 2
// empty and 3 filled, a forward step gives 3. The result is negative when the columns run out, so
// callers test it before use.
TColumnIndex TBaseVirtualTree::FocusableColumnStep(PVirtualNode Node, TColumnIndex Column, bool Forward) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    auto Step = [Columns, Forward](TColumnIndex C, bool AllowFocus) {
        return Forward ? Columns->GetNextVisibleColumn(C, AllowFocus) : Columns->GetPreviousVisibleColumn(C, AllowFocus);
    };
    if (!SpansColumns(Node, Column)) return Step(Column, true);
    do
        Column = Step(Column, false);
    while (Column >= 0 && DoGetCellIsEmpty(Node, Column) && Columns->Items(Column)->BiDiMode() == bdLeftToRight);
    return Column;
}

TColumnIndex TBaseVirtualTree::PreviousFocusableColumn(PVirtualNode Node, TColumnIndex Column) {
    return FocusableColumnStep(Node, Column, false);
}

TColumnIndex TBaseVirtualTree::NextFocusableColumn(PVirtualNode Node, TColumnIndex Column) {
    return FocusableColumnStep(Node, Column, true);
}

bool TBaseVirtualTree::IsColumnSpanned(PVirtualNode Node, TColumnIndex Column) {
    if (!SpansColumns(Node, Column) || !Header()->Columns()->IsValidColumn(Column)) return false;
    // A cell can be covered only if some visible column lies before it for the text to come from.
    return Header()->Columns()->GetPreviousVisibleColumn(Column) >= 0 &&
           Header()->Columns()->Items(Column)->BiDiMode() == bdLeftToRight && DoGetCellIsEmpty(Node, Column);
}

// ---- Character keys ----------------------------------------------------------------------------

// Turns "*", "+", "-" and "/" typed on any layout into the number pad's keys.
WORD TBaseVirtualTree::TranslateOperatorKey(WORD Key, LPARAM KeyData) {
    BYTE KeyState[256];
    if (!GetKeyboardState(KeyState)) return Key;
    // With Ctrl down the translation would yield control characters, so it is cleared to let
    // Ctrl+"+" still be recognized as "+".
    KeyState[VK_CONTROL] = 0;
    const UINT ScanCode = static_cast<UINT>((KeyData >> 16) & 7);
    WORD Chars[2] = {};
    const int Count = ToAscii(Key, ScanCode, KeyState, Chars, 0);
    // Asked twice, so that a dead key the first call took is given back.
    ToAscii(Key, ScanCode, KeyState, Chars + 1, 0);
    // No character, or a dead key, leaves the key as it came.
    if (Count < 1) return Key;
    switch (Chars[0] & 0xFF) {
    case '*':
        return VK_MULTIPLY;
    case '+':
        return VK_ADD;
    case '-':
        return VK_SUBTRACT;
    case '/':
        return VK_DIVIDE;
    }
    return Key;
}

// Cases that return are finished with the key; those that break reach the end, where a printable
// key arms the search. Arming only sets tsIncrementalSearchPending, and the search runs when
// WM_CHAR arrives.
void TBaseVirtualTree::CharacterKeyDown(WORD Key, TShiftState Shift, LPARAM KeyData) {
    Key = TranslateOperatorKey(Key, KeyData);
    const bool Searching = FStates.Contains(tsIncrementalSearching);
    const TVTMiscOptions& Misc = TreeOptions()->MiscOptions();
    switch (Key) {
    case VK_ESCAPE:
        // A selection being drawn with the mouse is given up first; only without one does Escape
        // cancel an edit.
        if (IsMouseSelecting()) {
            DoStateChange({}, {tsDrawSelPending, tsDrawSelecting});
            Invalidate();
        } else if (IsEditing()) {
            CancelEditNode();
        }
        return;
    case VK_SPACE:
        // Space changes the check mark only on a node that has one; on others it falls through and
        // counts as a search character.
        if (Misc.Contains(toCheckSupport) && FFocusedNode && FFocusedNode->CheckType != ctNone) {
            TCheckState NewState = DetermineNextCheckState(FFocusedNode->CheckType, GetCheckState(FFocusedNode));
            if (DoChecking(FFocusedNode, NewState)) {
                // The new state comes from the focused node alone and is then applied to several
                // nodes at once, so they end up alike instead of each flipping.
                if (FSelectionCount > 1)
                    SetCheckStateForAll(NewState, true, true);
                else
                    DoCheckClick(FFocusedNode, NewState);
            }
            return;
        }
        break;
    case 0x41:
    case 0x61:
        if (Shift.Contains(ssCtrl))
            SelectAll(true);
        else
            DoStateChange({tsIncrementalSearchPending});
        return;
    case VK_APPS:
        PopupMenuFromKeyboard();
        return;
    case VK_MULTIPLY:
    case VK_DIVIDE:
        // While a search runs, these characters belong to the search text and do not expand or
        // collapse.
        if (Searching)
            DoStateChange({tsIncrementalSearchPending});
        else if (FFocusedNode && Key == VK_MULTIPLY)
            FullExpand(FFocusedNode);
        else if (FFocusedNode)
            FullCollapse(FFocusedNode);
        return;
    case VK_ADD:
        if (Searching) return;
        if (Shift.Contains(ssCtrl)) {
            const bool CtrlOnly = ShiftIsExactly(Shift, {ssCtrl});
            if ((Misc.Contains(toReverseFullExpandHotKey) && CtrlOnly) != ShiftIsExactly(Shift, {ssShift, ssCtrl}))
                FullExpand();
            else if (CtrlOnly)
                Header()->AutoFitColumns();
        } else if (Shift.Empty()) {
            // "+" only expands; an expanded node is left alone, and "-" is its counterpart.
            if (FFocusedNode && !FFocusedNode->States.Contains(vsExpanded)) ToggleNode(FFocusedNode);
        } else {
            DoStateChange({tsIncrementalSearchPending});
        }
        return;
    case VK_SUBTRACT:
        if (Searching) {
            DoStateChange({tsIncrementalSearchPending});
        } else if (Shift.Contains(ssCtrl)) {
            // With the option off, Ctrl+Shift collapses everything and Ctrl alone restores the
            // columns; with it on, the two change places.
            if (Misc.Contains(toReverseFullExpandHotKey) != Shift.Contains(ssShift))
                FullCollapse();
            else
                Header()->RestoreColumns();
        } else if (FFocusedNode && FFocusedNode->States.Contains(vsExpanded)) {
            ToggleNode(FFocusedNode);
        }
        return;
    case VK_F1:
        if (OnGetHelpContext) ShowHelpFromKeyboard();
        return;
    case VK_F2:
        if (Shift.Empty() && FFocusedNode && CanEdit(FFocusedNode, FFocusedColumn)) {
            // StartEditing takes no arguments, so the column has to be in place before the call.
            FEditColumn = FFocusedColumn;
            StartEditing();
        }
        return;
    }
    // AltGr arrives as Ctrl and Alt together and types real characters, so the pair counts as text
    // while either key alone marks a command. Keys below 0x20, such as Enter, never start a
    // search.
    const bool AltGr = Shift.Contains(ssAlt) && Shift.Contains(ssCtrl);
    if ((AltGr || (!Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl))) && Key >= 0x20)
        DoStateChange({tsIncrementalSearchPending});
}

// The context-menu key: the focused node's menu at the middle of its text.
void TBaseVirtualTree::PopupMenuFromKeyboard() {
    if (!FFocusedNode) {
        DoPopupMenu(nullptr, FFocusedColumn, {-1, -1});
        return;
    }
    const TRect R = GetDisplayRect(FFocusedNode, FFocusedColumn, true);
    const int32_t Limit = FFocusedColumn >= 0 && Header()->Columns()->IsValidColumn(FFocusedColumn)
                              ? Header()->Columns()->Items(FFocusedColumn)->Width()
                              : ClientWidth();
    // Text wider than its column is cut to the column's width, which keeps the point inside the
    // cell: left 30, text 300 and column 100 give x = 30 + 50 = 80.
    const int32_t Width = std::min(NodeContentWidth(FFocusedNode, FFocusedColumn), Limit);
    DoPopupMenu(FFocusedNode, FFocusedColumn, {R.left + Width / 2, (R.top + R.bottom) / 2});
}

// F1: the help context of the focused node or its parents, else of the
// tree and its parent controls.
void TBaseVirtualTree::ShowHelpFromKeyboard() {
    int32_t Context = 0;
    // The handler is asked about column 0 when no column has the focus.
    const TColumnIndex Column = FFocusedColumn >= 0 ? FFocusedColumn : 0;
    for (PVirtualNode Node = FFocusedNode; Node && Node != FRoot && Context == 0; Node = Node->fParent)
        OnGetHelpContext(this, Node, Column, Context);
    for (TControl* Control = this; Control && Context == 0; Control = Control->Parent())
        Context = Control->HelpContext();
    if (Context != 0) Application->HelpContext(Context);
}

// ---- Popup menus ----------------------------------------------------------------------------

void TBaseVirtualTree::DoPopupMenu(PVirtualNode Node, TColumnIndex Column, TPoint Position) {
    TPopupMenu* Menu = DoGetPopupMenu(Node, Column, Position);
    if (!Menu) return;
    // The WM_CONTEXTMENU handling looks at this state and does not show a menu a second time.
    DoStateChange({tsPopupMenuShown});
    // A pending edit must not start while the menu is open.
    KillTreeTimer(EditTimer);
    Menu->SetPopupComponent(this);
    // Position is in client coordinates, while Popup takes screen coordinates.
    const TPoint P = ClientToScreen(Position);
    Menu->Popup(P.x, P.y);
}

// ---- Incremental search -----------------------------------------------------------------

TVTSearchSeams& IncrementalSearchSeams() {
    // One shared object, made at the first call and handed out by reference, so replacing Beep
    // changes it for all trees.
    static TVTSearchSeams Seams{[] { MessageBeep(0); }};
    return Seams;
}

void TBaseVirtualTree::RunIncrementalSearch(WORD CharCode) {
    // Stopped before the search and started again after it, so the time allowed counts from the
    // latest key. With the search switched off the timer stays stopped.
    KillTreeTimer(SearchTimer);
    if (FIncrementalSearch == isNone) return;
    if (CharCode != 0) SearchIncrementally(static_cast<Char>(CharCode));
    SetTreeTimer(SearchTimer, FSearchTimeout);
}

// A node the search mode walks over.
bool TBaseVirtualTree::SearchModeFits(PVirtualNode Node) {
    switch (FIncrementalSearch) {
    case isInitializedOnly:
        return Node->States.Contains(vsInitialized);
    case isVisibleOnly:
        return FullyVisible(Node) && !GetEffectivelyFiltered(Node);
    default:
        return true;
    }
}

// The next node of the search mode's walk after Node, or its first node
// (Node nil); nil past the end.
PVirtualNode TBaseVirtualTree::SearchStep(PVirtualNode Node, bool Forward) {
    // The initialized-only walk uses the variants that do not initialize nodes, as otherwise the
    // walk itself would make every node qualify.
    switch (FIncrementalSearch) {
    case isInitializedOnly:
        if (!Node) return Forward ? GetFirstNoInit() : GetLastNoInit();
        return Forward ? GetNextNoInit(Node) : GetPreviousNoInit(Node);
    case isVisibleOnly:
        if (!Node) return Forward ? GetFirstVisible(nullptr, true) : GetLastVisible(nullptr, true);
        return Forward ? GetNextVisible(Node, true) : GetPreviousVisible(Node, true);
    default:
        if (!Node) return Forward ? GetFirst() : GetLast();
        return Forward ? GetNext(Node) : GetPrevious(Node);
    }
}

void TBaseVirtualTree::SearchIncrementally(Char Key) {
    DoStateChange({tsIncrementalSearching});
    const bool Backspace = Key == 8;
    // Nothing is left to take back.
    if (Backspace && FSearchBuffer.empty()) return;
    PVirtualNode Start = FSearchStart == ssLastHit ? FLastSearchNode
                         : FSearchStart == ssFocusedNode ? FFocusedNode
                                                         : nullptr;
    // The search loop ends when it comes round to Start again. A start node outside the mode's
    // walk would never be met, so it is dropped here.
    if (Start && !SearchModeFits(Start)) Start = nullptr;
    // Backspace searches against the set direction, back towards earlier hits.
    const bool Forward = (FSearchDirection == sdForward) != Backspace;
    bool Repeated = FSearchBuffer.size() == 1 && !Backspace && FSearchBuffer[0] == Key;
    // Typing the same single letter again looks for the next node with that letter, unless the
    // start node already matches the doubled text: after "a", a second "a" stays on "Aaron" and
    // otherwise moves on to the next "a".
    if (Repeated && Start && DoIncrementalSearch(Start, FSearchBuffer + Key) == 0) Repeated = false;

    PVirtualNode Run = Start;
    // Text that is being extended is tried on the start node first, since the present hit may
    // still fit: "ab" becoming "abc" need not move. In the other cases the walk begins one node
    // further and wraps round at the end.
    if (FSearchBuffer.empty() || !Start || Repeated || Backspace) {
        Run = Start ? SearchStep(Start, Forward) : nullptr;
        if (!Run) Run = SearchStep(nullptr, Forward);
    }
    if (!Run) return;
    String Text;
    if (Repeated) {
        Text = FSearchBuffer;
    } else if (Backspace) {
        // Shortened before the search, so the character is gone even if no node matches. A typed
        // character joins the buffer only after a hit.
        FSearchBuffer.pop_back();
        Text = FSearchBuffer;
    } else {
        Text = FSearchBuffer + Key;
    }
    // Around the whole walk back to the start node; without one, to the end.
    while (DoIncrementalSearch(Run, Text) != 0) {
        Run = SearchStep(Run, Forward);
        if (!Run && Start) Run = SearchStep(nullptr, Forward);
        // Either the walk has come full circle, or there was no start node and the end is reached.
        // The start node gets a last try: if it matches, the selection stays without a beep.
        if (Run == Start) {
            if (Run && DoIncrementalSearch(Run, Text) != 0) IncrementalSearchSeams().Beep();
            return;
        }
    }
    ClearSelection();
    FSearchBuffer = Text;
    SetFocusedNode(Run);
    AddToSelection(Run, false);
    // Remembered so that the next key can go on from this hit when the search starts at the last
    // one.
    FLastSearchNode = Run;
}
