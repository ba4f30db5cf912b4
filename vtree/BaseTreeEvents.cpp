// The event dispatchers: every published event is raised here, with the
// answer the tree takes when no handler is assigned.
#include "vtree/BaseTree.h"

void TBaseVirtualTree::DoMouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TBaseVirtualTree::DoMouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TBaseVirtualTree::DoAddToSelection(PVirtualNode Node) {
    if (OnAddToSelection) OnAddToSelection(this, Node);
}

// Header events such as this one pass FHeader as the sender, where the node events pass the tree.
// A few column and header events below pass the tree too, so check the sender before sharing a
// handler.
void TBaseVirtualTree::DoAdvancedHeaderDraw(THeaderPaintInfo& PaintInfo, const THeaderPaintElements& Elements) {
    if (OnAdvancedHeaderDraw) OnAdvancedHeaderDraw(FHeader, PaintInfo, Elements);
}

void TBaseVirtualTree::DoAfterCellPaint(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                        const TRect& CellRect) {
    if (OnAfterCellPaint) OnAfterCellPaint(this, Canvas, Node, Column, CellRect);
}

void TBaseVirtualTree::DoAfterItemErase(TCanvas* Canvas, PVirtualNode Node, const TRect& ItemRect) {
    if (OnAfterItemErase) OnAfterItemErase(this, Canvas, Node, ItemRect);
}

void TBaseVirtualTree::DoAfterItemPaint(TCanvas* Canvas, PVirtualNode Node, const TRect& ItemRect) {
    if (OnAfterItemPaint) OnAfterItemPaint(this, Canvas, Node, ItemRect);
}

void TBaseVirtualTree::DoAfterPaint(TCanvas* Canvas) {
    if (OnAfterPaint) OnAfterPaint(this, Canvas);
}

// Dragging is off unless a handler switches it on, unlike the expand, collapse and move questions
// below, which start from true.
bool TBaseVirtualTree::DoBeforeDrag(PVirtualNode Node, TColumnIndex Column) {
    bool Result = false;
    if (OnDragAllowed) OnDragAllowed(this, Node, Column, Result);
    return Result;
}

// Lets the handler paint under the cell content or change ContentRect, which is passed by
// reference and so carries the new margins back to the caller. Without a handler neither the
// canvas font nor the update state is touched.
void TBaseVirtualTree::DoBeforeCellPaint(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                         TVTCellPaintMode CellPaintMode, TRect CellRect, TRect& ContentRect) {
    if (!OnBeforeCellPaint) return;
    // A handler that draws while only margins are asked for leaves no trace.
    const bool Measuring = CellPaintMode == cpmGetContentMargin;
    if (Measuring) SetUpdateState(true);
    // Bound to the scope, so that updating is switched on again even when the handler throws.
    TFinally Redraw([this, Measuring] {
        if (Measuring) SetUpdateState(false);
    });
    // The handler starts from the tree's own font, not from whatever the canvas was last used
    // with.
    Canvas->Font()->Assign(Font());
    OnBeforeCellPaint(this, Canvas, Node, Column, CellPaintMode, CellRect, ContentRect);
}

void TBaseVirtualTree::DoBeforeItemErase(TCanvas* Canvas, PVirtualNode Node, const TRect& ItemRect, TColor& Color,
                                         TItemEraseAction& EraseAction) {
    if (OnBeforeItemErase) OnBeforeItemErase(this, Canvas, Node, ItemRect, Color, EraseAction);
}

// True tells the caller that the handler has drawn the item itself; without a handler the answer
// is false.
bool TBaseVirtualTree::DoBeforeItemPaint(TCanvas* Canvas, PVirtualNode Node, const TRect& ItemRect) {
    bool CustomDraw = false;
    if (OnBeforeItemPaint) OnBeforeItemPaint(this, Canvas, Node, ItemRect, CustomDraw);
    return CustomDraw;
}

void TBaseVirtualTree::DoBeforePaint(TCanvas* Canvas) {
    if (OnBeforePaint) OnBeforePaint(this, Canvas);
}

// Allowed arrives holding the answer CanEdit worked out from the options, and it stays so when no
// handler is assigned.
void TBaseVirtualTree::DoCanEdit(PVirtualNode Node, TColumnIndex Column, bool& Allowed) {
    if (OnEditing) OnEditing(this, Node, Column, Allowed);
}

void TBaseVirtualTree::DoCanSplitterResizeNode(TPoint P, PVirtualNode Node, TColumnIndex Column, bool& Allowed) {
    if (OnCanSplitterResizeNode) OnCanSplitterResizeNode(this, P, Node, Column, Allowed);
}

// Raises the change event and closes the pending change. The timer is stopped first, so that the
// same change is not reported a second time by it.
void TBaseVirtualTree::DoChange(PVirtualNode Node) {
    KillTreeTimer(5);
    if (OnChange) OnChange(this, Node);
    // Pending state and node are reset after the handler has run, so a change the handler itself
    // leaves pending is cleared along with this one.
    DoStateChange({}, {tsChangePending});
    FLastChangedNode = nullptr;
}

void TBaseVirtualTree::DoChecked(PVirtualNode Node) {
    if (OnChecked) OnChecked(this, Node);
    // Accessibility clients are told only outside an update block; while FUpdateCount is above 0
    // the notification is dropped, not kept for later.
    if (FUpdateCount == 0) NotifyAccessibilityEvent(EVENT_OBJECT_STATECHANGE);
}

// A read-only tree or a disabled node refuses without asking the handler. Otherwise the handler
// may refuse, or let the change through with another state, since NewCheckState is passed by
// reference.
bool TBaseVirtualTree::DoChecking(PVirtualNode Node, TCheckState& NewCheckState) {
    if (TreeOptions()->MiscOptions().Contains(toReadOnly) || Node->States.Contains(vsDisabled)) return false;
    bool Result = true;
    if (OnChecking) OnChecking(this, Node, NewCheckState, Result);
    return Result;
}

// Reports the collapse, then, with toAlwaysSelectNode, makes sure that the selection is not left
// on a node that has just been hidden.
void TBaseVirtualTree::DoCollapsed(PVirtualNode Node) {
    if (OnCollapsed) OnCollapsed(this, Node);
    if (FUpdateCount == 0) NotifyAccessibilityEvent(EVENT_OBJECT_STATECHANGE);
    if (!TreeOptions()->SelectionOptions().Contains(toAlwaysSelectNode)) return;
    PVirtualNode Selected = GetFirstSelected();
    if (Selected && !FullyVisible(Selected)) {
        // Climbs to the nearest ancestor that can be seen. With A over B over C, C selected and A
        // just collapsed, C and B are hidden, so the selection moves to A. FRoot ends the climb
        // and is never selected.
        PVirtualNode VisibleParent = Selected->fParent;
        while (VisibleParent != FRoot && !FullyVisible(VisibleParent)) VisibleParent = VisibleParent->fParent;
        RemoveFromSelection(Selected);
        if (VisibleParent != FRoot) SetSelected(VisibleParent, true);
    }
    // Covers the case where the climb reached FRoot or nothing was selected to begin with.
    if (FSelectionCount == 0) EnsureNodeSelected(false);
}

bool TBaseVirtualTree::DoCollapsing(PVirtualNode Node) {
    bool Result = true;
    if (OnCollapsing) OnCollapsing(this, Node, Result);
    return Result;
}

void TBaseVirtualTree::DoColumnChecked(TColumnIndex Column) {
    if (OnColumnChecked) OnColumnChecked(FHeader, Column);
}

bool TBaseVirtualTree::DoColumnChecking(TColumnIndex Column, TCheckState& NewCheckState) {
    bool Result = true;
    if (OnColumnChecking) OnColumnChecking(FHeader, Column, NewCheckState, Result);
    return Result;
}

void TBaseVirtualTree::DoColumnClick(TColumnIndex Column, TShiftState Shift) {
    if (OnColumnClick) OnColumnClick(this, Column, Shift);
}

void TBaseVirtualTree::DoColumnDblClick(TColumnIndex Column, TShiftState Shift) {
    if (OnColumnDblClick) OnColumnDblClick(this, Column, Shift);
}

void TBaseVirtualTree::DoColumnVisibilityChanged(TColumnIndex Column, bool Visible) {
    if (OnColumnVisibilityChanged) OnColumnVisibilityChanged(this, Column, Visible);
}

// Without a handler all nodes compare as equal, so the result gives no order to sort by.
int32_t TBaseVirtualTree::DoCompare(PVirtualNode Node1, PVirtualNode Node2, TColumnIndex Column) {
    int32_t Result = 0;
    if (OnCompareNodes) OnCompareNodes(this, Node1, Node2, Column, Result);
    return Result;
}

// Null is the answer without a handler, here and in the two creators that follow, so callers have
// to be ready for it.
IDataObject* TBaseVirtualTree::DoCreateDataObject() {
    IDataObject* Result = nullptr;
    if (OnCreateDataObject) OnCreateDataObject(this, Result);
    return Result;
}

IVTDragManager* TBaseVirtualTree::DoCreateDragManager() {
    IVTDragManager* Result = nullptr;
    if (OnCreateDragManager) OnCreateDragManager(this, Result);
    return Result;
}

// StartEditing calls this once it has scrolled to the node. A null result makes it return before
// tsEditing is set, so a tree without this handler opens no editor.
IVTEditLink* TBaseVirtualTree::DoCreateEditor(PVirtualNode Node, TColumnIndex Column) {
    IVTEditLink* Result = nullptr;
    if (OnCreateEditor) OnCreateEditor(this, Node, Column, Result);
    return Result;
}

void TBaseVirtualTree::DoBeforeDrawLineImage(PVirtualNode Node, int32_t Level, int32_t& XPos) {
    if (OnBeforeDrawTreeLine) OnBeforeDrawTreeLine(this, Node, Level, XPos);
}

// A drop is refused unless the handler sets Accept. Effect goes through by reference, so the
// handler can also change the drop effect.
bool TBaseVirtualTree::DoDragOver(TObject* Source, TShiftState Shift, TDragState State, TPoint Pt, TDropMode Mode,
                                  DWORD& Effect) {
    bool Accept = false;
    if (OnDragOver) OnDragOver(this, Source, Shift, State, Pt, Mode, Effect, Accept);
    return Accept;
}

void TBaseVirtualTree::DoDragDrop(TObject* Source, IDataObject* DataObject, const TFormatArray& Formats,
                                  TShiftState Shift, TPoint Pt, DWORD& Effect, TDropMode Mode) {
    if (OnDragDrop) OnDragDrop(this, Source, DataObject, Formats, Shift, Pt, Effect, Mode);
}

void TBaseVirtualTree::DoEndOperation(TVTOperationKind OperationKind) {
    if (OnEndOperation) OnEndOperation(this, OperationKind);
}

void TBaseVirtualTree::DoExpanded(PVirtualNode Node) {
    if (OnExpanded) OnExpanded(this, Node);
    if (FUpdateCount == 0) NotifyAccessibilityEvent(EVENT_OBJECT_STATECHANGE);
}

bool TBaseVirtualTree::DoExpanding(PVirtualNode Node) {
    bool Result = true;
    if (OnExpanding) OnExpanding(this, Node, Result);
    return Result;
}

void TBaseVirtualTree::DoFocusChange(PVirtualNode Node, TColumnIndex Column) {
    if (OnFocusChanged) OnFocusChanged(this, Node, Column);
    // Sent for each focus change, also inside an update block: unlike the check and expand events,
    // these do not look at FUpdateCount.
    for (DWORD Event : {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE,
                        EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_SELECTION, EVENT_OBJECT_FOCUS})
        NotifyAccessibilityEvent(Event);
}

bool TBaseVirtualTree::DoFocusChanging(PVirtualNode OldNode, PVirtualNode NewNode, TColumnIndex OldColumn,
                                       TColumnIndex NewColumn) {
    // A move within the same column starts out allowed; a move to another column needs the header
    // to let that column take the focus. The handler can overrule either answer.
    bool Result = OldColumn == NewColumn || Header()->AllowFocus(NewColumn);
    if (OnFocusChanging) OnFocusChanging(this, OldNode, NewNode, OldColumn, NewColumn, Result);
    return Result;
}

// Moves the focus to Node and brings it into view. Ask decides whether DoFocusChanging may veto
// the move. The part after the move also runs when the focus stays put, so focusing the same node
// again still scrolls to it.
void TBaseVirtualTree::DoFocusNode(PVirtualNode Node, bool Ask) {
    // An open edit must end first. If its link refuses, the focus stays where it is and nothing
    // else happens.
    if (FStates.Contains(tsEditing) && !FinishEditing(false)) return;
    // The hidden root cannot hold the focus, so asking for it means no focus at all.
    if (Node == FRoot) Node = nullptr;
    const TVTAutoOptions& AutoOptions = TreeOptions()->AutoOptions();
    if (Node != FFocusedNode && (!Ask || DoFocusChanging(FFocusedNode, Node, FFocusedColumn, FFocusedColumn))) {
        if (FFocusedNode) {
            // With toAutoExpand the node losing the focus is collapsed, but only when the new one
            // is its sibling. Moving from a node to its own child must not close the parent over
            // it.
            if (AutoOptions.Contains(toAutoExpand) && Node && Node->fParent == FFocusedNode->fParent &&
                FFocusedNode->States.Contains(vsExpanded))
                ToggleNode(FFocusedNode);
            else
                InvalidateNode(FFocusedNode);
        }
        FFocusedNode = Node;
    }
    if (FFocusedNode) {
        const TColumnIndex Main = Header()->MainColumn();
        // With columns in use, a focused node needs a valid focused column. The main column steps
        // in if the header allows it to take the focus.
        if (Header()->UseColumns() && !Header()->Columns()->IsValidColumn(FFocusedColumn) && Header()->AllowFocus(Main))
            FFocusedColumn = Main;
        // Here the node is collapsed, so the toggle opens it; the test keeps an already open node
        // from being closed.
        if (AutoOptions.Contains(toAutoExpand) && !FFocusedNode->States.Contains(vsExpanded)) ToggleNode(FFocusedNode);
        InvalidateNode(FFocusedNode);
        if (FUpdateCount == 0 && !AutoOptions.Contains(toDisableAutoscrollOnFocus)) {
            // No centring while a mouse button is held, as the node would move away from under the
            // pointer in the middle of a click.
            const bool ButtonDown = !(FStates & TVirtualTreeStates{tsLeftButtonDown, tsMiddleButtonDown, tsRightButtonDown}).Empty();
            ScrollIntoView(FFocusedNode,
                           TreeOptions()->SelectionOptions().Contains(toCenterScrollIntoView) && !ButtonDown,
                           !TreeOptions()->SelectionOptions().Contains(toFullRowSelect));
        }
    }
    // With nothing selected, an old anchor for range selection no longer fits, so it is set anew
    // from the current state.
    if (FSelectionCount == 0) ResetRangeAnchor();
}

// Takes a node out of use in a fixed order: clear the tree's references to it, tell the handler,
// release the user data, free the memory. Node must not be used after FreeNodeBlock.
void TBaseVirtualTree::DoFreeNode(PVirtualNode Node) {
    // Each field that can point to this node is cleared before the handler runs, so that no later
    // access reaches freed memory.
    if (Node == FLastChangedNode) FLastChangedNode = nullptr;
    if (Node == FCurrentHotNode) FCurrentHotNode = nullptr;
    if (Node == FDropTargetNode) FDropTargetNode = nullptr;
    if (Node == FLastStructureChangeNode) FLastStructureChangeNode = nullptr;
    if (Node == FFocusedNode) FFocusedNode = nullptr;
    if (Node == FLastHitInfo.HitNode) FLastHitInfo.HitNode = nullptr;
    // The next selection has to be worked out while Node can still be read.
    if (Node == FNextNodeToSelect) PrepareNextNodeToSelect(Node);
    // A node that was never initialized is freed silently, unless vsOnFreeNodeCallRequired asks
    // for the event all the same.
    if (OnFreeNode && (Node->States.Contains(vsInitialized) || Node->States.Contains(vsOnFreeNodeCallRequired)))
        OnFreeNode(this, Node);
    // With this state set, the user data begins with an interface pointer that the node holds a
    // reference to. It is released after OnFreeNode, so the handler can still use the object; a
    // null pointer is skipped.
    if (Node->States.Contains(vsReleaseCallOnUserDataRequired))
        if (IUnknown* Reference = *reinterpret_cast<IUnknown**>(Node->Data())) Reference->Release();
    FreeNodeBlock(Node);
    // During an update block this is left out, so freeing many nodes does not pick a new selection
    // after each one.
    if (FUpdateCount == 0) EnsureNodeSelected(true);
}

void TBaseVirtualTree::DoGetCursor(TCursor& Cursor) {
    if (OnGetCursor) OnGetCursor(this, Cursor);
}

void TBaseVirtualTree::DoGetHeaderCursor(HCURSOR& Cursor) {
    if (OnGetHeaderCursor) OnGetHeaderCursor(FHeader, Cursor);
}

void TBaseVirtualTree::DoDrawHint(TCanvas* Canvas, PVirtualNode Node, const TRect& R, TColumnIndex Column) {
    if (OnDrawHint) OnDrawHint(this, Canvas, Node, R, Column);
}

// The default kind is only written when there is no handler; a handler finds Kind as the caller
// passed it.
void TBaseVirtualTree::DoGetHintKind(PVirtualNode Node, TColumnIndex Column, TVTHintKind& Kind) {
    if (OnGetHintKind)
        OnGetHintKind(this, Node, Column, Kind);
    else
        Kind = DefaultHintKind();
}

void TBaseVirtualTree::DoGetHintSize(PVirtualNode Node, TColumnIndex Column, TRect& R) {
    if (OnGetHintSize) OnGetHintSize(this, Node, Column, R);
}

// Chooses the image list and lets a handler supply the index. OnGetImageIndexEx comes first and
// may also replace the list; OnGetImageIndex is asked only when the other is not assigned and can
// set just Ghosted and Index.
TCustomImageList* TBaseVirtualTree::DoGetImageIndex(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                                                    bool& Ghosted, TImageIndex& Index) {
    // State images come from their own list if there is one; without it they share FImages with
    // the other kinds.
    TCustomImageList* Result = Kind == ikState && FStateImages ? FStateImages : FImages;
    if (OnGetImageIndexEx)
        OnGetImageIndexEx(this, Node, Kind, Column, Ghosted, Index, Result);
    else if (OnGetImageIndex)
        OnGetImageIndex(this, Node, Kind, Column, Ghosted, Index);
    // Indexed by Kind, so the order has to follow the TVTImageKind values, and a new kind needs an
    // entry here.
    static const wchar_t* const KindNames[] = {L"ikNormal", L"ikSelected", L"ikState", L"ikOverlay"};
    VTAssert(Index < 0 || Result, [Kind] {
        return String(L"An image index was supplied for TVTImageKind.") + KindNames[Kind] +
               L" but no image list was supplied.";
    });
    // Without a list no index can be drawn, so the caller is given -1, which stands for no image.
    if (!Result) Index = -1;
    return Result;
}

void TBaseVirtualTree::DoGetImageText(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column, String& ImageText) {
    if (OnGetImageText) OnGetImageText(this, Node, Kind, Column, ImageText);
}

void TBaseVirtualTree::DoGetLineStyle(void*& Bits) {
    if (OnGetLineStyle) OnGetLineStyle(this, Bits);
}

// The base answer is the control's own hint, the same for each node and column. LineBreakStyle is
// always written, so the caller need not set it first.
String TBaseVirtualTree::DoGetHintText(PVirtualNode, TColumnIndex, TVTTooltipLineBreakStyle& LineBreakStyle) {
    LineBreakStyle = hlbDefault;
    return Hint();
}

String TBaseVirtualTree::DoGetTooltipText(PVirtualNode Node, TColumnIndex Column,
                                          TVTTooltipLineBreakStyle& LineBreakStyle) {
    return DoGetHintText(Node, Column, LineBreakStyle);
}

int32_t TBaseVirtualTree::ExtraNodeWidth(PVirtualNode, TColumnIndex, TCanvas*) { return 0; }

int32_t TBaseVirtualTree::NodeContentWidth(PVirtualNode, TColumnIndex, TCanvas*) { return 0; }

// Asks for a menu from the clicked node upwards. It stops at the first menu, when the handler
// clears AskParent, or at the root. For a node C under A, the handler is called with C, then with
// A, and the result is null if neither gives a menu.
TPopupMenu* TBaseVirtualTree::DoGetPopupMenu(PVirtualNode Node, TColumnIndex Column, TPoint Position) {
    TPopupMenu* Result = nullptr;
    if (!OnGetPopupMenu) return nullptr;
    bool AskParent = true;
    // A click outside the nodes is asked about once, with no node and NoColumn; there is no parent
    // to go on to.
    if (!Node) {
        OnGetPopupMenu(this, nullptr, NoColumn, Position, AskParent, Result);
        return Result;
    }
    for (PVirtualNode Run = Node; Run != FRoot && !Result && AskParent; Run = Run->fParent)
        OnGetPopupMenu(this, Run, Column, Position, AskParent, Result);
    return Result;
}

void TBaseVirtualTree::DoGetUserClipboardFormats(TFormatEtcArray& Formats) {
    if (OnGetUserClipboardFormats) OnGetUserClipboardFormats(this, Formats);
}

void TBaseVirtualTree::DoHeaderClick(const TVTHeaderHitInfo& HitInfo) {
    if (OnHeaderClick) OnHeaderClick(FHeader, HitInfo);
}

void TBaseVirtualTree::DoHeaderAddPopupItem(TColumnIndex Column, TAddPopupItemType& Cmd) {
    if (OnHeaderAddPopupItem) OnHeaderAddPopupItem(this, Column, Cmd);
}

void TBaseVirtualTree::DoHeaderDblClick(const TVTHeaderHitInfo& HitInfo) {
    if (OnHeaderDblClick) OnHeaderDblClick(FHeader, HitInfo);
}

void TBaseVirtualTree::DoHeaderDragged(TColumnIndex Column, TColumnPosition OldPosition) {
    if (OnHeaderDragged) OnHeaderDragged(FHeader, Column, OldPosition);
}

void TBaseVirtualTree::DoHeaderDraggedOut(TColumnIndex Column, TPoint DropPosition) {
    if (OnHeaderDraggedOut) OnHeaderDraggedOut(FHeader, Column, DropPosition);
}

bool TBaseVirtualTree::DoHeaderDragging(TColumnIndex Column) {
    bool Result = true;
    if (OnHeaderDragging) OnHeaderDragging(FHeader, Column, Result);
    return Result;
}

void TBaseVirtualTree::DoHeaderDraw(TCanvas* Canvas, TVirtualTreeColumn* Column, const TRect& R, bool Hover,
                                    bool Pressed, TVTDropMarkMode DropMark) {
    if (OnHeaderDraw) OnHeaderDraw(FHeader, Canvas, Column, R, Hover, Pressed, DropMark);
}

void TBaseVirtualTree::DoHeaderDrawQueryElements(THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements) {
    if (OnHeaderDrawQueryElements) OnHeaderDrawQueryElements(FHeader, PaintInfo, Elements);
}

void TBaseVirtualTree::DoHeaderMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnHeaderMouseDown) OnHeaderMouseDown(FHeader, Button, Shift, X, Y);
}

void TBaseVirtualTree::DoHeaderMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (OnHeaderMouseMove) OnHeaderMouseMove(FHeader, Shift, X, Y);
}

void TBaseVirtualTree::DoHeaderMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnHeaderMouseUp) OnHeaderMouseUp(FHeader, Button, Shift, X, Y);
}

void TBaseVirtualTree::DoHotChange(PVirtualNode Old, PVirtualNode New) {
    if (OnHotChange) OnHotChange(this, Old, New);
}

// 0 counts as a match here, as in DoCompare, so without a handler every node matches the text.
int32_t TBaseVirtualTree::DoIncrementalSearch(PVirtualNode Node, const String& Text) {
    int32_t Result = 0;
    if (OnIncrementalSearch) OnIncrementalSearch(this, Node, Text, Result);
    return Result;
}

// The result says whether a handler was there to be asked, not whether the node has children;
// those are counted in ChildCount, which is left alone without a handler.
bool TBaseVirtualTree::DoInitChildren(PVirtualNode Node, uint32_t& ChildCount) {
    if (!OnInitChildren) return false;
    OnInitChildren(this, Node, ChildCount);
    return true;
}

void TBaseVirtualTree::DoInitNode(PVirtualNode Parent, PVirtualNode Node, TVirtualNodeInitStates& InitStates) {
    if (OnInitNode) OnInitNode(this, Parent, Node, InitStates);
}

// True lets the tree go on with the key. CharCode and Shift are references, so a handler can also
// swap the key for another.
bool TBaseVirtualTree::DoKeyAction(WORD& CharCode, TShiftState& Shift) {
    bool Result = true;
    if (OnKeyAction) OnKeyAction(this, CharCode, Shift, Result);
    return Result;
}

void TBaseVirtualTree::DoLoadUserData(PVirtualNode Node, TStream* Stream) {
    // The hidden root is passed to the handler as null, so that it never gets to see the internal
    // node. DoSaveUserData does the same, which keeps both sides of a stream alike.
    if (OnLoadNode) OnLoadNode(this, Node == FRoot ? nullptr : Node, Stream);
}

void TBaseVirtualTree::DoMeasureItem(TCanvas* TargetCanvas, PVirtualNode Node, int32_t& NodeHeight) {
    // The handler may look at the node's data to find its height, so the node is initialized
    // first.
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    if (OnMeasureItem) OnMeasureItem(this, TargetCanvas, Node, NodeHeight);
}

void TBaseVirtualTree::DoNodeCopied(PVirtualNode Node) {
    if (OnNodeCopied) OnNodeCopied(this, Node);
}

bool TBaseVirtualTree::DoNodeCopying(PVirtualNode Node, PVirtualNode NewParent) {
    bool Result = true;
    if (OnNodeCopying) OnNodeCopying(this, Node, NewParent, Result);
    return Result;
}

void TBaseVirtualTree::DoNodeClick(const THitInfo& HitInfo) {
    if (OnNodeClick) OnNodeClick(this, HitInfo);
}

void TBaseVirtualTree::DoNodeDblClick(const THitInfo& HitInfo) {
    if (OnNodeDblClick) OnNodeDblClick(this, HitInfo);
}

bool TBaseVirtualTree::DoNodeHeightDblClickResize(PVirtualNode Node, TColumnIndex Column, TShiftState Shift, TPoint P) {
    bool Result = true;
    if (OnNodeHeightDblClickResize) OnNodeHeightDblClickResize(this, Node, Column, Shift, P, Result);
    return Result;
}

// TrackPoint is a reference and can be moved by the handler, while P is only a copy for it to
// read.
bool TBaseVirtualTree::DoNodeHeightTracking(PVirtualNode Node, TColumnIndex Column, TShiftState Shift,
                                            TPoint& TrackPoint, TPoint P) {
    bool Result = true;
    if (OnNodeHeightTracking) OnNodeHeightTracking(this, Node, Column, Shift, TrackPoint, P, Result);
    return Result;
}

void TBaseVirtualTree::DoNodeMoved(PVirtualNode Node) {
    if (OnNodeMoved) OnNodeMoved(this, Node);
}

bool TBaseVirtualTree::DoNodeMoving(PVirtualNode Node, PVirtualNode NewParent) {
    bool Result = true;
    if (OnNodeMoving) OnNodeMoving(this, Node, NewParent, Result);
    return Result;
}

// True means that the handler has painted the background and the caller need not.
bool TBaseVirtualTree::DoPaintBackground(TCanvas* Canvas, const TRect& R) {
    bool Handled = false;
    if (OnPaintBackground) OnPaintBackground(this, Canvas, R, Handled);
    return Handled;
}

void TBaseVirtualTree::DoPaintText(PVirtualNode Node, TCanvas* Canvas, TColumnIndex Column, TVSTTextType TextType) {
    if (OnPaintText) OnPaintText(this, Canvas, Node, Column, TextType);
}

void TBaseVirtualTree::DoRemoveFromSelection(PVirtualNode Node) {
    if (OnRemoveFromSelection) OnRemoveFromSelection(this, Node);
}

void TBaseVirtualTree::DoReset(PVirtualNode Node) {
    if (OnResetNode) OnResetNode(this, Node);
}

void TBaseVirtualTree::DoSaveUserData(PVirtualNode Node, TStream* Stream) {
    if (OnSaveNode) OnSaveNode(this, Node == FRoot ? nullptr : Node, Stream);
}

void TBaseVirtualTree::DoScroll(int32_t DeltaX, int32_t DeltaY) {
    if (OnScroll) OnScroll(this, DeltaX, DeltaY);
}

void TBaseVirtualTree::DoShowScrollBar(int32_t Bar, bool Show) {
    // Without a window handle there is no scroll bar to change, but the event is raised even then.
    if (HandleAllocated()) ShowScrollBar(Bar, Show);
    if (OnShowScrollBar) OnShowScrollBar(this, Bar, Show);
}

void TBaseVirtualTree::DoStartOperation(TVTOperationKind OperationKind) {
    if (OnStartOperation) OnStartOperation(this, OperationKind);
}

// Works like DoChange for the shape of the tree: stop the timer, raise the event, then clear the
// pending state and put the node and reason back to their idle values.
void TBaseVirtualTree::DoStructureChange(PVirtualNode Node, TChangeReason Reason) {
    KillTreeTimer(6);
    if (OnStructureChange) OnStructureChange(this, Node, Reason);
    DoStateChange({}, {tsStructureChangePending});
    FLastStructureChangeNode = nullptr;
    FLastStructureChangeReason = crIgnore;
}

void TBaseVirtualTree::DoUpdating(TVTUpdateState State) {
    if (OnUpdating) OnUpdating(this, State);
}

void TBaseVirtualTree::DoColumnHeaderSpanning(TColumnIndex Column, int32_t& Count) {
    if (OnColumnHeaderSpanning) OnColumnHeaderSpanning(FHeader, Column, Count);
}

void TBaseVirtualTree::DoGetNodeDataSize(int32_t& Size) {
    // Set before the handler is asked, so Size holds 8 without one, whatever the caller passed in.
    Size = 8;
    if (OnGetNodeDataSize) OnGetNodeDataSize(this, Size);
}

// Cells count as empty unless a handler says otherwise.
bool TBaseVirtualTree::DoGetCellIsEmpty(PVirtualNode Node, TColumnIndex Column) {
    bool Result = true;
    if (OnGetCellIsEmpty) OnGetCellIsEmpty(this, Node, Column, Result);
    return Result;
}

// ---- Hooks of the class library ----------------------------------------------------------

void TBaseVirtualTree::DoEnter() {
    TVTBaseAncestorVcl::DoEnter();
    // Runs after the inherited part, so the control has handled the focus before a selection is
    // made.
    EnsureNodeSelected(false);
}

void TBaseVirtualTree::DoStartDrag(TDragObject*& DragObject) {
    TVTBaseAncestorVcl::DoStartDrag(DragObject);
    // Only a drag object of the application's own sets this state; when DragObject is still null,
    // the state stays unset.
    if (DragObject) DoStateChange({tsUserDragObject});
}

void TBaseVirtualTree::DoEndDrag(TObject* Target, int X, int Y) {
    TVTBaseAncestorVcl::DoEndDrag(Target, X, Y);
    // Comes after the inherited call, so that end-of-drag handlers still find the tree's drag
    // state in place.
    FinishVclDrag();
}
