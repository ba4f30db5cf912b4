// The mouse over the tree: the button messages and what a press, a release
// and a double click do, hot tracking, the cursor, the selection rectangle,
// auto-scrolling at the edges and wheel panning.
#include "vtree/BaseTree.h"
#include "vtree/StyleHooks.h"

#include <cstdlib>

#include "frame/Forms.h"
#include "vtree/Utils.h"

#include <mmsystem.h>  // after windows.h, which the tree brings

namespace {

// How far the mouse moves with the button held before a rubber band starts.
constexpr int32_t MouseDragThreshold = 5;
// Around the start of wheel panning the mouse moves without scrolling.
constexpr int32_t PanningDeadZone = 8;
// The system's panning cursors.
constexpr int32_t PanVertical = 32652, PanHorizontal = 32653, PanBoth = 32654, PanUp = 32655, PanDown = 32656,
                  PanLeft = 32657, PanRight = 32658, PanUpLeft = 32659, PanUpRight = 32660, PanDownLeft = 32661,
                  PanDownRight = 32662;
// Interval handed to SetTreeTimer for the scroll timer while panning; scrolling at the edges uses
// FAutoScrollDelay with the same timer.
constexpr UINT PanningTimerInterval = 20;

// A Size of 0 asks for the system's default cursor size, any other value for exactly that size.
// The image is loaded without LR_SHARED, so the caller owns the handle and has to pass it to
// DestroyCursor. The result is null when loading fails.
HCURSOR LoadSystemCursor(int32_t Id, int32_t Size = 0) {
    return static_cast<HCURSOR>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(Id), IMAGE_CURSOR, Size, Size, Size ? LR_LOADTRANSPARENT : LR_DEFAULTSIZE));
}

// The marker of wheel panning: a panning cursor on a window whose
// button-face colour is transparent.
class TPanningMarker : public TForm {
public:
    // The marker takes over Cursor and destroys it in its destructor, so the caller must not free
    // or share that handle. A null cursor is accepted and leaves the marker without an image.
    TPanningMarker(TComponent* AOwner, HWND Owner, HCURSOR Cursor, int32_t Size)
        : TForm(AOwner), FOwner(Owner), FCursor(Cursor) {
        SetBorderStyle(bsNone);
        SetColor(clBtnFace);
        SetBounds(0, 0, Size, Size);
    }
    ~TPanningMarker() override {
        if (FCursor) DestroyCursor(FCursor);
    }
    HCURSOR Cursor() const { return FCursor; }

protected:
    void CreateParams(TCreateParams& Params) override {
        TForm::CreateParams(Params);
        // The tool window style keeps the marker out of the taskbar, and WS_EX_NOACTIVATE keeps a
        // click on it from taking the activation away from the tree's window.
        Params.ExStyle |= WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        Params.WndParent = FOwner;
    }
    // The form drops the layered style it does not blend with.
    void CreateWnd() override {
        TForm::CreateWnd();
        SetWindowLongW(Handle(), GWL_EXSTYLE, GetWindowLongW(Handle(), GWL_EXSTYLE) | WS_EX_LAYERED);
        // With LWA_COLORKEY alone the alpha argument of 0 is ignored: pixels in the key colour
        // vanish and the others stay opaque. ColorToRGB is needed because clBtnFace names a system
        // colour and is not itself an RGB value.
        SetLayeredWindowAttributes(Handle(), static_cast<COLORREF>(ColorToRGB(clBtnFace)), 0, LWA_COLORKEY);
    }
    void PaintWindow(HDC DC) override {
        TForm::PaintWindow(DC);
        if (FCursor) DrawIconEx(DC, 0, 0, FCursor, Width(), Height(), 0, nullptr, DI_NORMAL);
    }

private:
    HWND FOwner;
    HCURSOR FCursor;
};

}  // namespace

// ---- Button messages ------------------------------------------------------------------------

bool TBaseVirtualTree::DispatchMouseMessage(TMessage& Message) {
    // True means the message is dealt with, including any inherited handling, which the handlers
    // call themselves at the point that suits them. False leaves the message to the caller.
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        WMLButtonDown(Message);
        return true;
    case WM_LBUTTONUP:
        WMLButtonUp(Message);
        return true;
    case WM_LBUTTONDBLCLK:
        WMButtonDblClk(Message, tsLeftDblClick, true);
        return true;
    case WM_MBUTTONDOWN:
        WMMButtonDown(Message);
        return true;
    case WM_MBUTTONUP:
        WMMButtonUp(Message);
        return true;
    case WM_MBUTTONDBLCLK:
        WMButtonDblClk(Message, tsMiddleDblClick, TreeOptions()->SelectionOptions().Contains(toMiddleClickSelect));
        return true;
    case WM_RBUTTONDOWN:
        WMRButtonDown(Message);
        return true;
    case WM_RBUTTONUP:
        WMRButtonUp(Message);
        return true;
    case WM_RBUTTONDBLCLK:
        WMButtonDblClk(Message, tsRightDblClick, TreeOptions()->SelectionOptions().Contains(toRightClickSelect));
        return true;
    case WM_SETCURSOR:
        WMSetCursor(Message);
        return true;
    case CM_MOUSEENTER:
        DoMouseEnter();
        TVTBaseAncestorVcl::Dispatch(Message);
        return true;
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        return true;
    }
    return false;
}

// Hit-tests the position and the modifier keys stored in the message, not the current mouse state.
// The result describes the tree at the time of the call, so it goes stale once the nodes or the
// layout change.
THitInfo TBaseVirtualTree::MessageHitInfo(const TMessage& Message) {
    const TPoint P = MessagePoint(Message);
    THitInfo HitInfo;
    GetHitTestInfoAt(P.x, P.y, true, HitInfo, KeysToShiftState(Message.WParam));
    return HitInfo;
}

// The button state has to be set first, because ProcessSelectingPress reads it before it begins a
// drag. The hit test follows the inherited handling, so that it sees whatever that has changed in
// the tree.
void TBaseVirtualTree::WMLButtonDown(TMessage& Message) {
    DoStateChange({tsLeftButtonDown});
    TVTBaseAncestorVcl::Dispatch(Message);
    THitInfo HitInfo = MessageHitInfo(Message);
    ProcessMouseDown(Message, HitInfo);
}

// The first set given to DoStateChange is entered, the second is left. Height tracking thus ends
// with the release, whatever is under the mouse. The click logic runs before the inherited
// handling here, the reverse of the press.
void TBaseVirtualTree::WMLButtonUp(TMessage& Message) {
    DoStateChange({}, {tsNodeHeightTracking, tsNodeHeightTrackPending, tsLeftButtonDown});
    ProcessMouseUp(Message, MessageHitInfo(Message));
    TVTBaseAncestorVcl::Dispatch(Message);
}

// Select: the button's double click reaches the click logic.
void TBaseVirtualTree::WMButtonDblClk(TMessage& Message, TVirtualTreeState DblClickState, bool Select) {
    DoStateChange({DblClickState});
    // The double click state covers the handlers called below and is removed on every way out,
    // also when one of them throws.
    TFinally Leave([this, DblClickState] { DoStateChange({}, {DblClickState}); });
    const bool Left = DblClickState == tsLeftDblClick;
    if (!Left) TVTBaseAncestorVcl::Dispatch(Message);
    if (Select) ProcessMouseDblClick(Message, MessageHitInfo(Message));
    if (!Left) return;
    TVTBaseAncestorVcl::Dispatch(Message);
    // This comes after the inherited handling, so that a capture taken there does not outlast the
    // double click.
    if (ControlStyle().Contains(csCaptureMouse)) SetMouseCapture(false);
}

void TBaseVirtualTree::WMMButtonDown(TMessage& Message) {
    DoStateChange({tsMiddleButtonDown});
    if (!Header()->States().Empty()) return;
    TVTBaseAncestorVcl::Dispatch(Message);
    // Panning needs content larger than the client area in at least one direction. A middle press
    // while panning already runs fails this test and goes on to StopWheelPanning, so the same
    // button starts and ends it.
    if (TreeOptions()->MiscOptions().Contains(toWheelPanning) && !FStates.Contains(tsPanning) &&
        (ClientWidth() < FRangeX || ClientHeight() < FRangeY)) {
        // The start point must be stored before panning begins: the scroll directions, the scroll
        // speed and the cursor are all measured from FLastClickPos.
        FLastClickPos = MessagePoint(Message);
        StartWheelPanning(FLastClickPos);
        return;
    }
    StopWheelPanning();
    if (!TreeOptions()->SelectionOptions().Contains(toMiddleClickSelect)) return;
    THitInfo HitInfo = MessageHitInfo(Message);
    ProcessMouseDown(Message, HitInfo);
}

void TBaseVirtualTree::WMMButtonUp(TMessage& Message) {
    DoStateChange({}, {tsMiddleButtonDown});
    // Panning goes on after the button is released. Without this return, ProcessMouseUp could
    // release the capture and stop the scroll timer as soon as the user lets go of the wheel.
    if (FStates.Contains(tsPanning) || !Header()->States().Empty()) return;
    TVTBaseAncestorVcl::Dispatch(Message);
    if (TreeOptions()->SelectionOptions().Contains(toMiddleClickSelect))
        ProcessMouseUp(Message, MessageHitInfo(Message));
}

void TBaseVirtualTree::WMRButtonDown(TMessage& Message) {
    DoStateChange({tsRightButtonDown});
    if (!Header()->States().Empty()) return;
    TVTBaseAncestorVcl::Dispatch(Message);
    if (!TreeOptions()->SelectionOptions().Contains(toRightClickSelect)) return;
    THitInfo HitInfo = MessageHitInfo(Message);
    InSynchMode([&] { ProcessMouseDown(Message, HitInfo); });
}

// The control has no popup menu of its own, so the node's is asked for.
void TBaseVirtualTree::WMRButtonUp(TMessage& Message) {
    DoStateChange({}, {tsRightButtonDown, tsPopupMenuShown});
    if (!Header()->States().Empty()) return;
    CancelTreeHint();
    TVTBaseAncestorVcl::Dispatch(Message);
    // One hit test serves both the click and the menu. The menu comes last, so that it opens on
    // the selection the click has left behind.
    const THitInfo HitInfo = MessageHitInfo(Message);
    if (TreeOptions()->SelectionOptions().Contains(toRightClickSelect)) ProcessMouseUp(Message, HitInfo);
    DoPopupMenu(HitInfo.HitNode, HitInfo.HitColumn, MessagePoint(Message));
}

void TBaseVirtualTree::CMMouseLeave(TMessage& Message) {
    if (FHintData.Tree) FHintData.Tree->FLastHintRect = {};
    DoStateChange({}, {tsHint});
    // Panning continues while the mouse is outside the tree, so its timer must survive. Scrolling
    // at the edges ends here.
    if (!FStates.Contains(tsPanning)) {
        KillTreeTimer(ScrollTimer);
        DoStateChange({}, {tsScrolling, tsScrollPending});
    }
    if (FCurrentHotNode) {
        // The hot node is reported and repainted while FCurrentHotNode still points to it;
        // clearing the field first would lose the node whose hot look has to be removed.
        DoHotChange(FCurrentHotNode, nullptr);
        const TVTPaintOptions& Paint = TreeOptions()->PaintOptions();
        if (Paint.Contains(toHotTrack) || TreeOptions()->MiscOptions().Contains(toCheckSupport))
            InvalidateNode(FCurrentHotNode);
        FCurrentHotNode = nullptr;
    }
    Header()->Columns()->ForgetMouse();
    DoMouseLeave();
    TVTBaseAncestorVcl::Dispatch(Message);
}

// The header, once made, sees every message first, once.
void TBaseVirtualTree::WndProc(TMessage& Message) {
    if (FStyleScrollBars && FStyleScrollBars->HandleMessage(Message)) return;
    if (FHeader && FHeader->HandleMessage(Message)) return;
    // A press in the non-client area, such as on a scroll bar, does not reach ProcessMouseDown,
    // which takes the focus for presses in the client area. It is taken here instead.
    if ((Message.Msg == WM_NCLBUTTONDOWN || Message.Msg == WM_NCRBUTTONDOWN || Message.Msg == WM_NCMBUTTONDOWN) &&
        !Focused())
        TrySetFocus();
    TVTBaseAncestorVcl::WndProc(Message);
}

// ---- The cursor -----------------------------------------------------------------------------

void TBaseVirtualTree::WMSetCursor(TMessage& Message) {
    // WParam is the window under the mouse, which may be a child such as an editor. That case,
    // panning with its own cursor, and a cursor set for the whole application are left to the
    // inherited handling.
    if (reinterpret_cast<HWND>(Message.WParam) != FHandle || FStates.Contains(tsPanning) ||
        Screen->Cursor() != crDefault) {
        TVTBaseAncestorVcl::Dispatch(Message);
        return;
    }
    if (Header()->HandleMessage(Message)) return;
    TCursor NewCursor = crDefault;
    if (ComponentState().Contains(csDesigning)) {
        NewCursor = Cursor();
    } else {
        if (TreeOptions()->MiscOptions().Contains(toNodeHeightResize)) {
            // WM_SETCURSOR carries no mouse position, so the current one is fetched and converted
            // to client coordinates.
            POINT P;
            GetCursorPos(&P);
            ::ScreenToClient(FHandle, &P);
            THitInfo HitInfo;
            GetHitTestInfoAt(P.x, P.y, true, HitInfo);
            if (PVirtualNode Node = SplitterNode(HitInfo); Node && CanSplitterResizeNode(P, Node, HitInfo.HitColumn))
                NewCursor = crVSplit;
        }
        // The splitter cursor takes precedence over the hot cursor, which in turn replaces the
        // control's own. DoGetCursor is called after this choice has been made.
        if (NewCursor == crDefault)
            NewCursor = TreeOptions()->PaintOptions().Contains(toHotTrack) && FCurrentHotNode && FHotCursor != crDefault
                            ? FHotCursor
                            : Cursor();
        DoGetCursor(NewCursor);
    }
    ::SetCursor(Screen->Cursors(NewCursor));
    // A nonzero result tells Windows that the cursor is set and stops further processing, which
    // could otherwise replace it.
    Message.Result = 1;
}

// The node whose height a row splitter under the hit changes: the one above
// an upper splitter, the hit node at its lower one.
PVirtualNode TBaseVirtualTree::SplitterNode(const THitInfo& HitInfo) {
    const THitPositions& Hit = HitInfo.HitPositions;
    // Callers have to expect null, which means that no splitter was hit or that there is no node
    // above it.
    if (!Hit.Contains(hiOnItem) || !HitInfo.HitNode) return nullptr;
    if (Hit.Contains(hiUpperSplitter)) return GetPreviousVisible(HitInfo.HitNode);
    return Hit.Contains(hiLowerSplitter) ? HitInfo.HitNode : nullptr;
}

// The default answer needs the option, a real node other than the root and a fixed column.
// DoCanSplitterResizeNode is called with that answer even when it is false.
bool TBaseVirtualTree::CanSplitterResizeNode(TPoint P, PVirtualNode Node, TColumnIndex Column) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    bool Result = TreeOptions()->MiscOptions().Contains(toNodeHeightResize) && Node && Node != FRoot &&
                  Columns->IsValidColumn(Column) && Columns->Items(Column)->Options().Contains(coFixed);
    DoCanSplitterResizeNode(P, Node, Column, Result);
    return Result;
}

// ---- Press, release and double click -------------------------------------------------------

void TBaseVirtualTree::ProcessMouseDown(TMessage& Message, THitInfo& HitInfo) {
    // A press during panning does nothing but end it, so the click that stops the scrolling
    // changes neither selection nor focus.
    if (FStates.Contains(tsPanning)) {
        StopWheelPanning();
        return;
    }
    if (FStates.Contains(tsEditPending)) {
        KillTreeTimer(EditTimer);
        DoStateChange({}, {tsEditPending});
    }
    // Kept for ProcessMouseUp, which reports the node click with the hit of the press. It is
    // stored before the repeated hit tests below and keeps the first result.
    FLastHitInfo = HitInfo;
    const TPoint P = MessagePoint(Message);
    const auto HitAgain = [&] { GetHitTestInfoAt(P.x, P.y, true, HitInfo, KeysToShiftState(Message.WParam)); };
    // Ending an edit or taking the focus can run other code and move the nodes, so the hit is
    // tested again afterwards. If the edit refuses to end, the press is dropped.
    if (FStates.Contains(tsEditing)) {
        if (!EndEditNode()) return;
        HitAgain();
    }
    if (!Focused() && TrySetFocus()) HitAgain();
    if (!FRoot->FirstChild) return;

    const TVTSelectionOptions& Selection = TreeOptions()->SelectionOptions();
    const TVTMiscOptions& Misc = TreeOptions()->MiscOptions();
    const THitPositions& Hit = HitInfo.HitPositions;
    PVirtualNode HitNode = HitInfo.HitNode;
    Header()->Columns()->SetClickIndex(HitInfo.HitColumn);

    bool ColumnChange = false;
    TColumnIndex NewColumn = FFocusedColumn;
    if (Hit.Contains(hiOnItemLabel) || Selection.Contains(toFullRowSelect) || Misc.Contains(toGridExtensions)) {
        // ColumnChange compares the hit column, while NewColumn is the one to be focused. With
        // column 0 as both main and focused column and a hit in column 2, ColumnChange is true;
        // NewColumn is 2 with toExtendedFocus and 0 without it.
        ColumnChange = HitInfo.HitColumn != FFocusedColumn;
        NewColumn = Selection.Contains(toExtendedFocus) ? HitInfo.HitColumn : Header()->MainColumn();
    }
    if (!Header()->AllowFocus(NewColumn)) {
        NewColumn = FFocusedColumn;
        ColumnChange = false;
    }
    const bool NodeChange = HitNode != FFocusedNode;

    TShiftState Shift = KeysToShiftState(Message.WParam) & TShiftState{ssShift, ssAlt, ssCtrl};
    TPressFlags F{};
    F.AltPressed = Shift.Contains(ssAlt);
    // Alt is remembered separately and taken out, so that Shift holds just Shift and Ctrl. A press
    // with Alt alone therefore counts as one without modifiers in ShiftEmpty.
    Shift.Exclude(ssAlt);
    // LabelHit and CellHit exclude each other. Alt or toSimpleDrawSelection turns LabelHit off
    // even on the text, which lets a selection rectangle start there. With full row selection the
    // same press then becomes a CellHit instead.
    F.LabelHit = !F.AltPressed && !Selection.Contains(toSimpleDrawSelection) &&
                 (Hit.Contains(hiOnItemLabel) || Hit.Contains(hiOnNormalIcon));
    F.CellHit = !F.LabelHit && HitNode && !Hit.Contains(hiNowhere) && !Hit.Contains(hiOnItemButton) &&
                !Hit.Contains(hiOnItemCheckbox) &&
                (Selection.Contains(toFullRowSelect) || (Misc.Contains(toGridExtensions) && HitInfo.HitColumn >= 0));
    F.AnyHit = F.LabelHit || F.CellHit;
    F.MultiSelect = Selection.Contains(toMultiSelect);
    F.ShiftEmpty = Shift.Empty();
    F.NodeSelected = F.AnyHit && HitNode->States.Contains(vsSelected);
    // When selection rectangles are possible, a row can be dragged only from a selected node or
    // from its text or icon. Otherwise a press anywhere in a row would start a drag and leave no
    // room for a rectangle.
    if (!F.MultiSelect || Selection.Contains(toDisableDrawSelection))
        F.FullRowDrag = Misc.Contains(toFullRowDrag);
    else
        F.FullRowDrag = F.CellHit && Misc.Contains(toFullRowDrag) && !Hit.Contains(hiNowhere) &&
                        (F.NodeSelected || Hit.Contains(hiOnItemLabel) || Hit.Contains(hiOnNormalIcon));
    // Dragging starts only where the application allows it.
    const bool DragAllowed = HitNode && DoBeforeDrag(HitNode, NewColumn) && (F.FullRowDrag || F.LabelHit);

    // Only the left button resizes. The press merely records the node and its top left corner;
    // MouseMove turns the pending state into tracking and measures the new height from that
    // corner. Returning here keeps selection and focus as they are.
    if (Message.Msg == WM_LBUTTONDOWN) {
        PVirtualNode Tracked = SplitterNode(HitInfo);
        if (Tracked && CanSplitterResizeNode(P, Tracked, HitInfo.HitColumn)) {
            FHeightTrackNode = Tracked;
            FHeightTrackColumn = HitInfo.HitColumn;
            const TRect R = GetDisplayRect(Tracked, HitInfo.HitColumn, false, false, false);
            FHeightTrackPoint = {R.left, R.top};
            DoStateChange({tsNodeHeightTrackPending});
            return;
        }
    }
    if (Hit.Contains(hiOnItemButton) && HitNode && HitNode->States.Contains(vsHasChildren)) {
        ToggleNode(HitNode);
        return;
    }
    if (Hit.Contains(hiOnItemCheckbox)) {
        ProcessCheckBoxClick(HitNode, Message.WParam);
        return;
    }
    ProcessSelectingPress(P, HitInfo, Shift, NewColumn, ColumnChange, NodeChange, DragAllowed, F);
}

// A press that selects, focuses or starts a selection rectangle.
void TBaseVirtualTree::ProcessSelectingPress(TPoint P, const THitInfo& HitInfo, TShiftState Shift,
                                             TColumnIndex NewColumn, bool ColumnChange, bool NodeChange,
                                             bool DragAllowed, const TPressFlags& F) {
    const TVTSelectionOptions& Selection = TreeOptions()->SelectionOptions();
    const THitPositions& Hit = HitInfo.HitPositions;
    PVirtualNode HitNode = HitInfo.HitNode;
    const bool RightButton = FStates.Contains(tsRightButtonDown);

    // A press without modifiers, or one with nothing selected, sets the level for the selection
    // that begins here; later presses with Shift or Ctrl keep it. Without a hit node the last
    // visible node supplies the level, and an empty result gives -1.
    if (F.ShiftEmpty || FSelectionCount == 0) {
        PVirtualNode LevelNode = HitNode ? HitNode : GetLastVisibleNoInit(nullptr, true, false);
        FLastSelectionLevel = LevelNode ? GetNodeLevelForSelectConstraint(LevelNode) : -1;
    }
    // Whether a press on an already selected node may reduce the selection at once. It may not if
    // a drag could follow or a right press is going to open the node's menu, since both can
    // concern the whole selection.
    const bool SelectOnPress =
        !DragAllowed && !(RightButton && HitNode && NodeHasPopupMenu(HitNode, HitInfo.HitColumn, P));
    // A press on one of several selected nodes may be the start of dragging them together, so
    // clearing waits. ProcessMouseUp does it if the button is released without a drag.
    if (F.MultiSelect && F.ShiftEmpty && F.AnyHit && DragAllowed && F.NodeSelected && !FSelectionLocked)
        DoStateChange({tsClearPending});
    if (!Selection.Contains(toDisableDrawSelection) && !F.LabelHit && !F.FullRowDrag && F.MultiSelect) {
        SetCapture(FHandle);
        DoStateChange({tsDrawSelPending});
        FDrawSelShiftState = Shift;
        // The rectangle is kept in tree coordinates, so that it stays on its nodes while the tree
        // scrolls. A press at (10, 20) with FEffectiveOffsetX 100 and FOffsetY -50 starts an empty
        // rectangle at (110, 70). FOffsetY is zero or negative.
        FNewSelRect = {P.x + FEffectiveOffsetX, P.y - FOffsetY, P.x + FEffectiveOffsetX, P.y - FOffsetY};
        FLastSelRect = {0, 0, 0, 0};
    }
    const bool HadSelection = FSelectionCount > 0;
    // Two presses clear directly: one beside the nodes without modifiers in multi-selection, and
    // one on a node that is unselected or may be reduced at once. The pending clear set above
    // needs DragAllowed and a selected node, which makes SelectOnPress false, so one press does
    // not do both.
    if (!FSelectionLocked &&
        ((!F.AnyHit && !F.FullRowDrag && F.MultiSelect && F.ShiftEmpty) ||
         (F.AnyHit && (!F.NodeSelected || SelectOnPress) && (F.ShiftEmpty || !F.MultiSelect || RightButton)))) {
        VTAssert(!FStates.Contains(tsClearPending), L"Pending and direct clearance are mutual exclusive!");
        const bool AltOnMainColumn =
            F.AltPressed && HitNode && HitInfo.HitColumn == Header()->MainColumn() && !Hit.Contains(hiNowhere);
        // The hit node remains selected, so the selection is emptied and the node put back as its
        // sole member.
        if (F.NodeSelected || AltOnMainColumn) {
            EmptySelection();
            InsertNodeIntoSelection(HitNode, true);
            if (HadSelection) {
                Invalidate();
                Change(nullptr);
            }
        } else {
            // With toAlwaysSelectNode a press into empty space must not leave the tree without a
            // selection. Clearing is put off through tsClearOnNewSelection; with Ctrl the old
            // selection is kept and no clearing is noted.
            const bool KeepForNew = Selection.Contains(toAlwaysSelectNode) && Hit.Contains(hiNowhere);
            if (!KeepForNew)
                ClearSelectionInternal(false);
            else if (!Shift.Contains(ssCtrl))
                DoStateChange({tsClearOnNewSelection});
        }
    }
    // Editing needs a second click on a node that is already selected, in the same column and
    // without modifiers. This only notes the wish; ProcessMouseUp checks the release and starts
    // the timer.
    if (Focused() &&
        (Hit.Contains(hiOnItemLabel) || (TreeOptions()->MiscOptions().Contains(toGridExtensions) && Hit.Contains(hiOnItem))) &&
        F.NodeSelected && !ColumnChange && F.ShiftEmpty && FSelectionCount == 1)
        DoStateChange({tsEditPending});

    // A press that can only start a rectangle or clear the selection ends here and leaves the
    // focus alone. What remains are hits on a label or cell, and presses where no rectangle can be
    // drawn.
    if (!(Selection.Contains(toDisableDrawSelection) || F.LabelHit || F.FullRowDrag ||
          (!F.MultiSelect && !Hit.Contains(hiNowhere)) || F.CellHit)) {
        if (HadSelection) Change(nullptr);
        return;
    }
    FLastClickPos = P;
    if (F.AnyHit && DoFocusChanging(FFocusedNode, HitNode, FFocusedColumn, NewColumn)) {
        // DoFocusNode may move FFocusedNode, but ApplyClickSelection still needs the node that had
        // the focus before this press.
        PVirtualNode LastFocused = FFocusedNode;
        if (ColumnChange) {
            // The old cell has to be invalidated before FFocusedColumn is overwritten.
            // FFocusedNode may be null here, in which case InvalidateCell repaints the whole
            // column.
            InvalidateCell(FFocusedNode, FFocusedColumn);
            InvalidateCell(HitNode, NewColumn);
            FFocusedColumn = NewColumn;
        }
        if (NodeChange) DoFocusNode(HitNode, false);
        if (!F.MultiSelect || F.ShiftEmpty || RightButton) {
            // A press without modifiers sets the anchor from which later range selections extend.
            if (F.ShiftEmpty) FRangeAnchor = HitNode;
            if (!HitNode->States.Contains(vsSelected)) AddToSelection(HitNode, true);
        } else {
            ApplyClickSelection(LastFocused, HitNode, Shift, DragAllowed);
        }
        if (NodeChange || ColumnChange) {
            const bool Horizontally = !(TreeOptions()->AutoOptions().Contains(toDisableAutoscrollOnFocus) ||
                                        Selection.Contains(toFullRowSelect));
            ScrollIntoView(FFocusedNode, false, Horizontally);
            DoFocusChange(FFocusedNode, FFocusedColumn);
        }
    }
    if (HadSelection && FSelectionCount == 0) Change(nullptr);
    // The calls above can run application code that processes messages. If the button was released
    // meanwhile, its flag is gone and no drag may begin.
    const bool ButtonDown = FStates.Contains(tsLeftButtonDown) || FStates.Contains(tsMiddleButtonDown) ||
                            FStates.Contains(tsRightButtonDown);
    if (DragAllowed && F.AnyHit && ButtonDown) BeginDrag(false);
}

// Node's cell in Column with the empty cells its text spans; the whole
// column without a node.
void TBaseVirtualTree::InvalidateCell(PVirtualNode Node, TColumnIndex Column) {
    if (!HandleAllocated()) return;
    if (!Node) {
        InvalidateColumn(Column);
        return;
    }
    TRect R = GetDisplayRect(Node, Column, false);
    if (Column != Header()->MainColumn()) R.right = SpannedCellEdge(Node, Column, R.right, true);
    InvalidateRect(&R, false);
}

void TBaseVirtualTree::ProcessMouseUp(TMessage& Message, const THitInfo& HitInfo) {
    if (GetCapture() == FHandle) ReleaseCapture();
    // The capture is given up before this return, but the click and selection logic below is
    // skipped while a drag is pending.
    if (FStates.Contains(tsVCLDragPending)) return;
    if (IsMouseSelecting()) {
        DoStateChange({}, {tsToggleFocusedSelection, tsClearOnNewSelection, tsDrawSelPending, tsDrawSelecting});
        Invalidate();
    }
    // The clear postponed by the press is done now, as no drag came of it. With A, B and C
    // selected and a click on B, the press moves the focus to B and the release leaves B alone
    // selected. Whether it was selected must be read before ClearSelection.
    if (FStates.Contains(tsClearPending)) {
        const bool FocusedWasSelected = FFocusedNode && FFocusedNode->States.Contains(vsSelected);
        ClearSelection();
        if (FocusedWasSelected) AddToSelection(FFocusedNode, false);
    }
    PVirtualNode HitNode = HitInfo.HitNode;
    if (FStates.Contains(tsToggleFocusedSelection) && HitNode && HitNode == FFocusedNode) {
        // The focused node is toggled only if the button is released over it. With
        // toAlwaysSelectNode the last selected node cannot be removed.
        if (!HitNode->States.Contains(vsSelected))
            AddToSelection(HitNode, true);
        else if (!(TreeOptions()->SelectionOptions().Contains(toAlwaysSelectNode) && FSelectionCount == 1))
            RemoveFromSelection(HitNode);
    }
    DoStateChange({}, {tsToggleFocusedSelection, tsClearPending, tsDrawSelPending, tsOLEDragging, tsOLEDragPending,
                       tsScrolling, tsScrollPending});
    KillTreeTimer(ScrollTimer);
    // Zero makes the next drag wait for the autoscroll delay again.
    FDragScrollStart = 0;
    // A column click needs press and release in the same column; ProcessMouseDown stored the
    // column of the press.
    const TColumnIndex ClickIndex = Header()->Columns()->ClickIndex();
    if (ClickIndex >= 0 && ClickIndex == HitInfo.HitColumn) DoColumnClick(ClickIndex, KeysToShiftState(Message.WParam));
    if (FLastHitInfo.HitNode) {
        DoNodeClick(FLastHitInfo);
        // The node is checked again because a click handler may delete it, and FLastHitInfo is a
        // member that other code can clear meanwhile.
        if (FLastHitInfo.HitNode) {
            InvalidateNode(FLastHitInfo.HitNode);
            FLastHitInfo.HitNode = nullptr;
        }
    }
    if (!FStates.Contains(tsEditPending)) return;
    if (HitNode && HitNode == FFocusedNode && HitInfo.HitPositions.Contains(hiOnItem) &&
        TreeOptions()->MiscOptions().Contains(toEditOnClick) && HitInfo.HitColumn == FFocusedColumn &&
        CanEdit(FFocusedNode, HitInfo.HitColumn)) {
        FEditColumn = FFocusedColumn;
        // The delay leaves time for a double click, which stops this timer in
        // ProcessMouseDblClick. A release on another cell drops the pending edit instead.
        SetTreeTimer(EditTimer, FEditDelay);
    } else {
        DoStateChange({}, {tsEditPending});
    }
}

void TBaseVirtualTree::ProcessMouseDblClick(TMessage& Message, const THitInfo& HitInfo) {
    const TVTMiscOptions& Misc = TreeOptions()->MiscOptions();
    // Read before the running edit is ended below, so that a double click which closes an editor
    // does not open the next one.
    bool EditOnDblClick = !FStates.Contains(tsEditing) && Misc.Contains(toEditOnDblClick);
    if (FStates.Contains(tsEditPending)) {
        KillTreeTimer(EditTimer);
        DoStateChange({}, {tsEditPending});
    }
    PVirtualNode HitNode = HitInfo.HitNode;
    const THitPositions& Hit = HitInfo.HitPositions;
    if (!FStates.Contains(tsEditing) || EndEditNode()) {
        const TShiftState Shift = KeysToShiftState(Message.WParam);
        TVirtualTreeColumns* Columns = Header()->Columns();
        if (HitInfo.HitColumn >= 0 && HitInfo.HitColumn == Columns->ClickIndex())
            DoColumnDblClick(HitInfo.HitColumn, Shift);
        if (HitNode) DoNodeDblClick(HitInfo);
        PVirtualNode ResetNode = nullptr;
        if (Columns->IsValidColumn(HitInfo.HitColumn) && Columns->Items(HitInfo.HitColumn)->Options().Contains(coFixed))
            ResetNode = SplitterNode(HitInfo);
        const bool ToggleHit = Hit.Contains(hiOnItemButton) || Hit.Contains(hiOnItemLabel) ||
                               Hit.Contains(hiOnNormalIcon) || Hit.Contains(hiOnStateIcon) ||
                               (TreeOptions()->SelectionOptions().Contains(toFullRowSelect) && HitNode);
        // The first matching action wins: resetting the row height, then the check box, then
        // toggling. Each of them also rules out editing.
        if (ResetNode && Misc.Contains(toNodeHeightDblClickResize) &&
            DoNodeHeightDblClickResize(ResetNode, HitInfo.HitColumn, Shift, MessagePoint(Message))) {
            SetNodeHeight(ResetNode, FDefaultNodeHeight);
            UpdateWindow();
            EditOnDblClick = false;
        } else if (Hit.Contains(hiOnItemCheckbox)) {
            ProcessCheckBoxClick(HitNode, Message.WParam);
            EditOnDblClick = false;
        } else if (HitNode && (Hit.Contains(hiOnItemButton) || (Misc.Contains(toToggleOnDblClick) && ToggleHit))) {
            ToggleNode(HitNode);
            EditOnDblClick = false;
        }
    }
    if (EditOnDblClick && HitNode && HitNode == FFocusedNode && HitInfo.HitColumn == FFocusedColumn &&
        CanEdit(FFocusedNode, FFocusedColumn)) {
        DoStateChange({tsEditPending});
        FEditColumn = FFocusedColumn;
        // The edit starts from the timer message, after this double click and its inherited
        // handling are finished.
        SetTreeTimer(EditTimer, 0);
    }
}

// A click on a check box cycles it, for the selected nodes together when
// the node is one of several selected.
void TBaseVirtualTree::ProcessCheckBoxClick(PVirtualNode Node, WPARAM KeyState) {
    // Only a press with the left button held cycles the box, although the right and middle buttons
    // reach this method too.
    if (!Node || !(KeyState & MK_LBUTTON)) return;
    TCheckState NewState = DetermineNextCheckState(Node->CheckType, GetCheckState(Node));
    if (!DoChecking(Node, NewState)) return;
    // The new state is worked out once, from the clicked node. With three nodes selected and one
    // of them clicked, SetCheckStateForAll receives that single state, so mixed boxes are not
    // cycled one by one.
    if (FSelectionCount < 2 || !Node->States.Contains(vsSelected) ||
        TreeOptions()->SelectionOptions().Contains(toSyncCheckboxesWithSelection))
        DoCheckClick(Node, NewState);
    else
        SetCheckStateForAll(NewState, true, true);
}

// ---- Mouse moves and hot tracking ------------------------------------------------------------

void TBaseVirtualTree::MouseMove(TShiftState Shift, int X, int Y) {
    // The first move after a press on a splitter ends whatever else could interfere: timers,
    // panning, the incremental search and pending drags or edits. Control then falls through to
    // the tracking branch below, so this move already resizes.
    if (FStates.Contains(tsNodeHeightTrackPending)) {
        CancelTreeHint();
        StopWheelPanning();
        for (UINT_PTR Timer : {ExpandTimer, EditTimer, HeaderTimer, ScrollTimer, SearchTimer}) KillTreeTimer(Timer);
        FSearchBuffer.clear();
        FLastSearchNode = nullptr;
        DoStateChange({tsNodeHeightTracking}, {tsEditPending, tsNodeHeightTrackPending, tsIncrementalSearching,
                                               tsOLEDragPending, tsScrolling, tsScrollPending, tsVCLDragPending});
    }
    if (FStates.Contains(tsDrawSelPending)) {
        StartRectangleWhenMoved(X, Y);
        return;
    }
    if (FStates.Contains(tsNodeHeightTracking)) {
        TPoint P{X, Y};
        if (DoNodeHeightTracking(FHeightTrackNode, FHeightTrackColumn, TVTHeader::CurrentShiftState(),
                                 FHeightTrackPoint, P)) {
            // The height is the distance from the row's top and at least 1. With the top at 40, a
            // mouse at 65 gives 25, and one at 30 gives 41 - 40 = 1.
            SetNodeHeight(FHeightTrackNode, std::max<int32_t>(Y, FHeightTrackPoint.y + 1) - FHeightTrackPoint.y);
            UpdateWindow();
        }
        return;
    }
    if (FStates.Contains(tsOLEDragPending)) {
        // Either direction is enough. With a threshold of 5 and a press at (40, 40), the mouse at
        // (44, 44) starts nothing, while (45, 40) starts the drag from the press position.
        if ((std::abs(FLastClickPos.x - X) >= FDragThreshold && X > 0) ||
            (std::abs(FLastClickPos.y - Y) >= FDragThreshold && Y > 0))
            DoDragging(FLastClickPos);
        return;
    }
    if (CanAutoScroll()) DoAutoScroll(X, Y);
    if (FStates.Contains(tsPanning)) AdjustPanningCursor(X, Y);
    if (IsMouseSelecting()) {
        // While the timer scrolls, DoTimerScroll updates the rectangle itself. A changed selection
        // needs a full repaint; otherwise the old and new bands are enough.
        if (!FStates.Contains(tsScrolling) && CalculateSelectionRect(X, Y)) {
            if (UpdateRectangleSelection())
                Invalidate();
            else
                InvalidateSelectionBands();
            UpdateWindow();
        }
        return;
    }
    TrackHotNode(X, Y);
    TVTBaseAncestorVcl::MouseMove(Shift, X, Y);
}

// The rubber band follows the mouse and starts drawing once it is larger
// than the drag threshold.
void TBaseVirtualTree::StartRectangleWhenMoved(int32_t X, int32_t Y) {
    if (CalculateSelectionRect(X, Y)) {
        TRect R = NormalizedRect(FNewSelRect);
        OffsetRect(&R, -FEffectiveOffsetX, FOffsetY);
        InvalidateRect(&R, false);
        UpdateWindow();
    }
    const TRect Band = NormalizedRect(FNewSelRect);
    // The rectangle is normalized because the mouse may go up or left. From a press at (100, 100),
    // moving to (105, 103) gives 5 by 3 and stays pending, while (106, 100) exceeds the threshold
    // and starts drawing.
    if (Band.right - Band.left <= MouseDragThreshold && Band.bottom - Band.top <= MouseDragThreshold) return;
    if (FStates.Contains(tsClearPending)) {
        // A rectangle replaces the postponed clear, which has to run before
        // UpdateRectangleSelection or it would remove the nodes just caught.
        DoStateChange({}, {tsClearPending});
        ClearSelection();
    }
    DoStateChange({tsDrawSelecting}, {tsDrawSelPending});
    SetFocusedColumn(Header()->MainColumn());
    if (UpdateRectangleSelection()) Invalidate();
}

// The old and the new rubber band in client coordinates.
void TBaseVirtualTree::InvalidateSelectionBands() {
    TRect Bands;
    const TRect Old = NormalizedRect(FLastSelRect), New = NormalizedRect(FNewSelRect);
    UnionRect(&Bands, &Old, &New);
    // This turns tree coordinates back into client ones, reversing the shift applied at the press:
    // with offsets 100 and -50, (110, 70) becomes (10, 20).
    OffsetRect(&Bands, -FEffectiveOffsetX, FOffsetY);
    InvalidateRect(&Bands, false);
}

void TBaseVirtualTree::TrackHotNode(int32_t X, int32_t Y) {
    CURSORINFO Info{};
    Info.cbSize = sizeof(Info);
    // A failed query counts as a visible cursor, so hot tracking keeps working. With the cursor
    // hidden no node is shown as hot.
    const bool CursorShowing = !GetCursorInfo(&Info) || (Info.flags & CURSOR_SHOWING);
    if (!CursorShowing) {
        if (FCurrentHotNode) {
            InvalidateNode(FCurrentHotNode);
            FCurrentHotNode = nullptr;
        }
        return;
    }
    THitInfo HitInfo;
    GetHitTestInfoAt(X, Y, true, HitInfo);
    const THitPositions& Hit = HitInfo.HitPositions;
    const TVTPaintOptions& Paint = TreeOptions()->PaintOptions();
    const bool HotPosition = Hit.Contains(hiOnItemCheckbox) || Hit.Contains(hiOnItemLabel) ||
                             (Paint.Contains(toUseExplorerTheme) && Hit.Contains(hiOnItemButtonExact));
    const bool FullRow = TreeOptions()->SelectionOptions().Contains(toFullRowSelect) && !Hit.Contains(hiNowhere);
    PVirtualNode NewHot = HotPosition || FullRow ? HitInfo.HitNode : nullptr;
    bool HotChanged = false, InvalidateOld = false;
    if (NewHot != FCurrentHotNode || HitInfo.HitColumn != FCurrentHotColumn) {
        HotChanged = NewHot != FCurrentHotNode;
        InvalidateOld =
            Paint.Contains(toHotTrack) || TreeOptions()->MiscOptions().Contains(toCheckSupport) || HotChanged;
        DoHotChange(FCurrentHotNode, HitInfo.HitNode);
        if (InvalidateOld && FCurrentHotNode) InvalidateNode(FCurrentHotNode);
        FCurrentHotNode = NewHot;
        FCurrentHotColumn = HitInfo.HitColumn;
    }
    if (!HitInfo.HitNode) {
        FHotNodeButtonHit = false;
        return;
    }
    const bool ButtonHit = Hit.Contains(hiOnItemButtonExact);
    // The node is repainted as well when the mouse moves onto or off its button within the same
    // row, which leaves the hot node unchanged.
    if (ButtonHit != FHotNodeButtonHit || HotChanged || InvalidateOld) {
        FHotNodeButtonHit = ButtonHit;
        InvalidateNode(HitInfo.HitNode);
    }
}

// ---- The selection rectangle --------------------------------------------------------------------

bool TBaseVirtualTree::CalculateSelectionRect(int32_t X, int32_t Y) {
    // The previous rectangle is saved only while drawing; during the pending phase it stays at the
    // zeros set by the press. Left and top remain at the press point, and only right and bottom
    // follow the mouse.
    if (FStates.Contains(tsDrawSelecting)) FLastSelRect = FNewSelRect;
    const int64_t MaxRight = std::max<int64_t>(ClientWidth(), FRangeX);
    const int64_t MaxBottom = std::max<int64_t>(ClientHeight(), FRangeY);
    // The sum is made in 64 bits so that it cannot overflow, then limited to the content or the
    // client area, whichever is larger. With width 300, range 500, offset 200 and the mouse at
    // 350, the sum 550 becomes 500.
    FNewSelRect.right = static_cast<int32_t>(std::clamp<int64_t>(int64_t(X) + FEffectiveOffsetX, 0, MaxRight));
    FNewSelRect.bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t(Y) - FOffsetY, 0, MaxBottom));
    return !EqualRect(&FLastSelRect, &FNewSelRect);
}

// ---- Auto-scrolling ------------------------------------------------------------------------------

bool TBaseVirtualTree::CanAutoScroll() {
    const bool Panning = FStates.Contains(tsPanning);
    // Panning scrolls even without toAutoScroll, but nothing scrolls while the header is busy with
    // an operation of its own.
    if (!(TreeOptions()->AutoOptions().Contains(toAutoScroll) || Panning) || !Header()->States().Empty())
        return false;
    return IsMouseSelecting() || IsOLEDropTarget() || FStates.Contains(tsVCLDragging) || Panning;
}

TScrollDirections TBaseVirtualTree::ScrollDirectionsAt(int32_t X, int32_t Y) {
    TScrollDirections Result;
    if (!CanAutoScroll()) return Result;
    if (FStates.Contains(tsPanning)) {
        const int32_t DX = X - FLastClickPos.x, DY = Y - FLastClickPos.y;
        // The dead zone includes its border: a distance of 8 gives no direction, 9 does.
        if (DX < -PanningDeadZone) Result.Include(sdLeft);
        if (DX > PanningDeadZone) Result.Include(sdRight);
        if (DY < -PanningDeadZone) Result.Include(sdUp);
        if (DY > PanningDeadZone) Result.Include(sdDown);
        return Result;
    }
    const int32_t Edge = static_cast<int32_t>(FDefaultNodeHeight);
    const int32_t W = ClientWidth(), H = ClientHeight();
    // The edge zone is one default node height wide, and a direction counts only if there is
    // content left that way. With width 300, offset 100, range 500 and an edge of 18, scrolling
    // right begins beyond 282.
    if (X < Edge && FEffectiveOffsetX != 0) Result.Include(sdLeft);
    if (W + FEffectiveOffsetX < FRangeX && X > W - Edge) Result.Include(sdRight);
    if (Y < Edge && FOffsetY != 0) Result.Include(sdUp);
    if (H - FOffsetY < FRangeY && Y > H - Edge) Result.Include(sdDown);
    if (Result.Empty()) return Result;
    // Only over this tree: an OLE drag over it, or the drag-target search
    // of the class library.
    const TPoint Screen = ClientToScreen(TPoint{X, Y});
    if (!IsOLEDropTarget() && WindowFromPoint(Screen) != FHandle) return {};
    // The first call at an edge starts the clock and the directions stay empty until the delay has
    // passed, so a drag merely crossing the edge does not scroll.
    if (FDragScrollStart == 0) FDragScrollStart = timeGetTime();
    if (timeGetTime() - FDragScrollStart < FAutoScrollDelay) return {};
    return Result;
}

void TBaseVirtualTree::DoAutoScroll(int32_t X, int32_t Y) {
    FScrollDirections = ScrollDirectionsAt(X, Y);
    // Panning needs just the new directions, since StartWheelPanning has already started its
    // timer.
    if (FStates.Contains(tsPanning)) return;
    const bool Running = FStates.Contains(tsScrollPending) || FStates.Contains(tsScrolling);
    if (!FScrollDirections.Empty()) {
        // A running timer is left alone; restarting it on each move would keep postponing the
        // scroll.
        if (Running) return;
        DoStateChange({tsScrollPending});
        SetTreeTimer(ScrollTimer, FAutoScrollDelay);
    } else if (Running) {
        KillTreeTimer(ScrollTimer);
        DoStateChange({}, {tsScrollPending, tsScrolling});
    }
}

void TBaseVirtualTree::DoTimerScroll() {
    POINT P;
    GetCursorPos(&P);
    TRect R = ClientRect();
    MapWindowPoints(FHandle, nullptr, reinterpret_cast<POINT*>(&R), 2);
    const bool InRect = PtInRect(&R, P);
    const bool Panning = FStates.Contains(tsPanning);
    // With the mouse outside and neither a rectangle nor panning under way, this tick is skipped
    // while the timer keeps running.
    if (!IsMouseSelecting() && !InRect && !Panning) return;
    const TPoint C = ScreenToClient(TPoint{P.x, P.y});
    const int32_t StepY = std::min<int32_t>(FScrollBarOptions->VerticalIncrement(), ClientHeight());
    const int32_t StepX = FScrollBarOptions->HorizontalIncrement();
    // Outside the window the step grows with the distance from its edge.
    const auto Step = [InRect](int32_t Unit, int32_t Distance) { return InRect ? Unit : Unit * std::abs(Distance); };
    int32_t DeltaX = 0, DeltaY = 0;
    if (FScrollDirections.Contains(sdUp)) {
        // A positive DeltaY moves the content down. When panning, the distance beyond the dead
        // zone is the step: 30 above the start point gives 30 - 8 = 22 per tick. Outside the
        // window, 3 pixels beyond the edge with an increment of 20 gives 60.
        DeltaY = Panning ? FLastClickPos.y - C.y - PanningDeadZone : Step(StepY, R.top - P.y);
        // A direction that has reached its end is removed, which lets the timer stop at the bottom
        // of this method once none is left.
        if (FOffsetY == 0) FScrollDirections.Exclude(sdUp);
    }
    if (FScrollDirections.Contains(sdDown)) {
        DeltaY = Panning ? FLastClickPos.y - C.y + PanningDeadZone : -Step(StepY, P.y - R.bottom);
        if (ClientHeight() - FOffsetY == FRangeY) FScrollDirections.Exclude(sdDown);
    }
    if (FScrollDirections.Contains(sdLeft)) {
        DeltaX = Panning ? FLastClickPos.x - C.x - PanningDeadZone : Step(StepX, R.left - P.x);
        if (FEffectiveOffsetX == 0) FScrollDirections.Exclude(sdLeft);
    }
    if (FScrollDirections.Contains(sdRight)) {
        DeltaX = Panning ? FLastClickPos.x - C.x + PanningDeadZone : -Step(StepX, P.x - R.right);
        if (ClientWidth() + FEffectiveOffsetX == FRangeX) FScrollDirections.Exclude(sdRight);
    }
    if (UseRightToLeftAlignment()) DeltaX = -DeltaX;
    const TScrollUpdateOptions All{suoRepaintHeader, suoRepaintScrollBars, suoScrollClientArea, suoUpdateNCArea};
    if (IsMouseSelecting()) {
        const TRect Client = ClientRect();
        TRect ClipRect = Client;
        // With a DeltaY of -60 the rectangle moves up by 60, and the part of the client area it no
        // longer covers is the bottom strip that the scroll exposes.
        OffsetRect(&ClipRect, DeltaX, DeltaY);
        ApplyScrollOffset({FOffsetX + DeltaX, FOffsetY + DeltaY}, All, &ClipRect);
        // The mouse may be still, but after scrolling it lies over another part of the tree, so
        // the rectangle and the selection are worked out anew.
        if (CalculateSelectionRect(C.x, C.y) && UpdateRectangleSelection()) {
            Invalidate();
        } else {
            // The strip the scroll uncovered, and the band.
            HRGN Strip = CreateRectRgnIndirect(&Client);
            HRGN Moved = CreateRectRgnIndirect(&ClipRect);
            CombineRgn(Strip, Strip, Moved, RGN_DIFF);
            InvalidateRgn(FHandle, Strip, FALSE);
            DeleteObject(Moved);
            DeleteObject(Strip);
            InvalidateSelectionBands();
        }
    } else if ((DeltaX != 0 || DeltaY != 0) && !IsOLEDropTarget()) {
        // An OLE drag over the tree scrolls it from its own drag-over steps.
        ApplyScrollOffset({FOffsetX + DeltaX, FOffsetY + DeltaY}, All);
    }
    UpdateWindow();
    // Panning keeps its timer even without a direction, because the mouse may leave the dead zone
    // again at any moment.
    if (FScrollDirections.Empty() && !Panning) {
        KillTreeTimer(ScrollTimer);
        DoStateChange({}, {tsScrolling, tsScrollPending});
    }
}

// ---- Wheel panning --------------------------------------------------------------------------------

void TBaseVirtualTree::StartWheelPanning(TPoint Position) {
    // Edge scrolling uses the same timer, so it is stopped before panning sets its own interval.
    // The caller must already have stored the start point in FLastClickPos and checked that some
    // direction can scroll; the vertical cursor is the remaining case.
    KillTreeTimer(ScrollTimer);
    DoStateChange({tsPanning});
    int32_t CursorId = PanVertical;
    if (ClientWidth() < FRangeX) CursorId = ClientHeight() < FRangeY ? PanBoth : PanHorizontal;
    FPanningWindow = CreatePanningWindow(CursorId, ClientToScreen(Position));
    TrySetFocus();
    SetCapture(FHandle);
    SetTreeTimer(ScrollTimer, PanningTimerInterval);
}

TWinControl* TBaseVirtualTree::CreatePanningWindow(int32_t CursorId, TPoint Point) {
    const int32_t Size = ScaledPixels(32);
    HWND Owner = GetAncestor(FHandle, GA_ROOT);
    auto Marker = new TPanningMarker(this, Owner, LoadSystemCursor(CursorId, Size), Size);
    // The marker is centred on the start point: with a size of 32 and a point of (200, 150) its
    // corner is at (184, 134).
    Marker->SetBounds(Point.x - Size / 2, Point.y - Size / 2, Size, Size);
    // The window is shown without activation before SetVisible, so that the tree's window stays
    // active.
    ShowWindow(Marker->Handle(), SW_SHOWNOACTIVATE);
    Marker->SetVisible(true);
    return Marker;
}

void TBaseVirtualTree::StopWheelPanning() {
    // Callers may stop panning without checking whether it runs. The return also protects a
    // capture or a scroll timer that belongs to something else.
    if (!FStates.Contains(tsPanning)) return;
    KillTreeTimer(ScrollTimer);
    ReleaseCapture();
    DoStateChange({}, {tsPanning});
    // The field is emptied before the form is released, so a nested call finds nothing to release
    // twice.
    if (auto Marker = dynamic_cast<TCustomForm*>(std::exchange(FPanningWindow, nullptr))) Marker->Release();
    if (FPanningCursor) DestroyCursor(FPanningCursor);
    FPanningCursor = nullptr;
    // Zero matches none of the cursor ids, so the next panning loads its cursor afresh.
    FPanningCursorId = 0;
    ::SetCursor(Screen->Cursors(Cursor()));
}

// The cursor shows where panning goes: resting inside the dead zone, else
// the direction of the mouse from the start point.
void TBaseVirtualTree::AdjustPanningCursor(int32_t X, int32_t Y) {
    // A direction that cannot scroll is left out of the cursor. With both possible, an offset of
    // (-20, 3) shows left and (-20, -12) shows up and left, because a diagonal needs both
    // distances beyond the dead zone.
    const bool H = FRangeX > ClientWidth(), V = FRangeY > ClientHeight();
    const int32_t DX = X - FLastClickPos.x, DY = Y - FLastClickPos.y;
    const bool Moved = std::abs(DX) >= PanningDeadZone || std::abs(DY) >= PanningDeadZone;
    int32_t Id;
    if (!Moved)
        Id = !H ? PanVertical : V ? PanBoth : PanHorizontal;
    else if (!H || (V && std::abs(DX) <= PanningDeadZone))
        Id = DY < 0 ? PanUp : PanDown;
    else if (!V)
        Id = DX < 0 ? PanLeft : PanRight;
    else if (DX < 0)
        Id = DY < -PanningDeadZone ? PanUpLeft : DY > PanningDeadZone ? PanDownLeft : PanLeft;
    else
        Id = DY < -PanningDeadZone ? PanUpRight : DY > PanningDeadZone ? PanDownRight : PanRight;
    // Mouse moves arrive often, so the cursor is loaded only when the direction changes.
    if (Id == FPanningCursorId) return;
    HCURSOR NewCursor = LoadSystemCursor(Id);
    // If loading fails, the former cursor and its id stay, and the next move tries again.
    // FPanningCursor is owned by the tree, which frees the old one before it stores the new.
    if (!NewCursor) return;
    if (FPanningCursor) DestroyCursor(FPanningCursor);
    FPanningCursor = NewCursor;
    FPanningCursorId = Id;
    ::SetCursor(FPanningCursor);
}
