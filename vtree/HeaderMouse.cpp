// The header's part of the tree's window messages: the hot and pressed
// column, clicks and click-to-sort, the column menu, resizing columns and the
// header's height by their splitters, double-click fitting and moving columns
// by dragging them.
#include <cmath>

#include "frame/Forms.h"
#include "vtree/BaseTree.h"
#include "vtree/DataObject.h"
#include "vtree/DragImage.h"
#include "vtree/Header.h"
#include "vtree/HeaderPopup.h"

namespace {

// Interval handed to SetTreeTimer for the poll in HandleHeaderTimer, which notices that the mouse
// has left the header.
constexpr UINT HeaderTimerPeriod = 50;
// How far the mouse moves with the button down before a column drag starts.
constexpr int32_t ColumnDragThreshold = 5;
// The states of the mouse's own work on the header.
constexpr THeaderStates MouseStates{hsDragging,        hsDragPending,        hsColumnWidthTracking,
                                    hsColumnWidthTrackPending, hsHeightTracking, hsHeightTrackPending};
// The part of MouseStates that resizes something. HandleCancel clears exactly these, while a
// running column drag is ended through EndColumnDrag.
constexpr THeaderStates TrackingStates{hsColumnWidthTracking, hsColumnWidthTrackPending, hsHeightTracking,
                                       hsHeightTrackPending};

}  // namespace

// ---- Columns under the mouse -----------------------------------------------------------------

TColumnIndex TVirtualTreeColumns::ColumnAtClientPoint(TPoint P) {
    // The header lies above the client area, so points on it have a negative client y. Adding the
    // height makes them header-relative: with a height of 20, y = -5 becomes 15.
    return ColumnFromPosition(TPoint{P.x, P.y + FHeader->FHeight}, true);
}

// Takes NoColumn as well, so callers can pass an old index without testing it first.
void TVirtualTreeColumns::InvalidateColumn(TColumnIndex Column) {
    if (IsValidColumn(Column)) FHeader->Invalidate(Items(Column));
}

// Tells whether the hot column changed. The new index is stored before the two repaints are
// requested, so the old column is painted without its hot look and the new one with it.
bool TVirtualTreeColumns::UpdateHoverIndex(TPoint P) {
    const TColumnIndex Hover = ColumnAtClientPoint(P);
    if (Hover == FHoverIndex) return false;
    const TColumnIndex Old = FHoverIndex;
    FHoverIndex = Hover;
    if (IsValidColumn(Old)) FHeader->Invalidate(Items(Old), false, true);
    if (IsValidColumn(Hover)) FHeader->Invalidate(Items(Hover), false, true);
    return true;
}

// Returns the column under the mouse even when it can't be pressed; FDownIndex changes only for a
// column that allows clicks and is enabled. HandleButtonDown uses the returned index to decide on
// dragging, so the two answers must stay separate.
TColumnIndex TVirtualTreeColumns::UpdateDownIndex(TPoint P) {
    const TColumnIndex Down = ColumnAtClientPoint(P);
    if (Down < 0 || Down == FDownIndex) return Down;
    TVirtualTreeColumn* Column = Items(Down);
    if (!Column->FOptions.Contains(coAllowClick) || !Column->FOptions.Contains(coEnabled)) return Down;
    InvalidateColumn(FDownIndex);
    FDownIndex = Down;
    // FImageRect was recorded by PaintHeaderCell in window coordinates, so the client point has to
    // be converted before the test. FCheckBoxHit makes the painting leave out the pressed look
    // while a check box is held.
    const POINT Window = FHeader->ClientToWindow(P);
    FCheckBoxHit = Column->FHasImage && Column->FCheckBox && PtInRect(&Column->FImageRect, Window);
    InvalidateColumn(Down);
    return Down;
}

// The event is asked only after the options have agreed, so a handler can refuse a resize but gets
// no chance to allow one for a hidden or non-resizable column.
bool TVirtualTreeColumns::CanSplitterResize(TPoint P, TColumnIndex Column) {
    const TVTColumnOptions& Options = Items(Column)->FOptions;
    bool Allowed = Options.Contains(coVisible) && Options.Contains(coResizable);
    if (Allowed) AskSplitterResize(P, Column, Allowed);
    return Allowed;
}

// Turns a finished click into its effects: check box, sorting, column menu and the events. Without
// Force the click counts only if it ends on the column that was pressed. The result is true when
// the click sorted or opened a menu, not merely when it hit a column.
bool TVirtualTreeColumns::ProcessHeaderClick(TPoint P, TMouseButton Button, bool Force, bool DblClick) {
    TBaseVirtualTree* Tree = TreeView();
    if (Tree->ComponentState().Contains(csDesigning)) return false;
    const TColumnIndex Hit = ColumnAtClientPoint(P);
    TVTHeaderHitInfo HitInfo;
    HitInfo.X = P.x;
    // The events receive a header-relative y, the same conversion as in ColumnAtClientPoint.
    HitInfo.Y = P.y + FHeader->FHeight;
    HitInfo.Button = Button;
    HitInfo.Shift = TVTHeader::CurrentShiftState();
    if (DblClick) HitInfo.Shift.Include(ssDouble);
    if (Hit >= 0 && Items(Hit)->FOptions.Contains(coAllowClick) && (Force || Hit == FDownIndex)) {
        TVirtualTreeColumn* Column = Items(Hit);
        FClickIndex = Hit;
        HitInfo.Column = Hit;
        HitInfo.HitPosition = {hhiOnColumn};
        const POINT Window = FHeader->ClientToWindow(P);
        if (Column->FHasImage && PtInRect(&Column->FImageRect, Window)) {
            HitInfo.HitPosition.Include(hhiOnIcon);
            if (Column->FCheckBox) {
                HitInfo.HitPosition.Include(hhiOnCheckbox);
                // The state changes before the events are raised, so a click handler already sees
                // the new one. The second press of a double click passes here too and changes the
                // state once more.
                if (Button == mbLeft) Tree->CycleColumnCheckState(Column);
            }
        }
    } else {
        FClickIndex = NoColumn;
        HitInfo.HitPosition = {hhiNoWhere};
    }
    bool Result = false;
    if (DblClick) {
        Tree->DoHeaderDblClick(HitInfo);
    } else {
        // A double click doesn't sort, and neither does a click on the check box, which has had
        // its effect above.
        if (FHeader->FOptions.Contains(hoHeaderClickAutoSort) && Button == mbLeft && HitInfo.Column >= 0 &&
            !HitInfo.HitPosition.Contains(hhiOnCheckbox)) {
            // Clicking the sorted column flips its direction, ascending to descending and back.
            // Another column becomes the sort column with its own default direction.
            if (HitInfo.Column == FHeader->FSortColumn)
                FHeader->SetSortDirection(FHeader->FSortDirection == sdAscending ? sdDescending : sdAscending);
            else
                FHeader->DoSetSortColumn(HitInfo.Column, Items(HitInfo.Column)->FDefaultSortDirection);
            Result = true;
        }
        // Hit can be negative here, so a right click beside the columns can still bring up a menu.
        if (Button == mbRight) Result = ShowColumnMenu(P, Hit) || Result;
        Tree->DoHeaderClick(HitInfo);
    }
    InvalidateColumn(Hit);
    return Result;
}

// Shows the menu supplied by DoGetPopupMenu or, failing that and if hoAutoColumnPopupMenu is set,
// a built-in one listing the columns. Returns false when neither applies.
bool TVirtualTreeColumns::ShowColumnMenu(TPoint P, TColumnIndex Column) {
    TBaseVirtualTree* Tree = TreeView();
    // The built-in menu stays owned by FColumnPopupMenu after Popup has returned and is freed
    // here, at the next request.
    FColumnPopupMenu.reset();
    // The press ends here, so no column stays drawn as pressed while the menu is open and a later
    // button-up finds no pressed column to click.
    FDownIndex = FTrackIndex = NoColumn;
    FCheckBoxHit = false;
    POINT Screen{P.x, P.y};
    ClientToScreen(Tree->Handle(), &Screen);
    if (TPopupMenu* Menu = FHeader->DoGetPopupMenu(Column, P)) {
        // Neither scrolling nor the hover poll may go on behind an open menu, so the timers and
        // the states that belong to them are dropped together.
        Tree->KillTreeTimer(ScrollTimer);
        Tree->KillTreeTimer(HeaderTimer);
        FHoverIndex = NoColumn;
        Tree->DoStateChange({}, {tsScrolling, tsScrollPending});
        Menu->SetPopupComponent(Tree);
        Menu->Popup(Screen.x, Screen.y);
        return true;
    }
    if (!FHeader->FOptions.Contains(hoAutoColumnPopupMenu)) return false;
    auto* Menu = new TVTHeaderPopupMenu(nullptr);
    FColumnPopupMenu.reset(Menu);
    Menu->OnAddHeaderPopupItem = [Tree](TBaseVirtualTree*, TColumnIndex Index, TAddPopupItemType& Cmd) {
        Tree->DoHeaderAddPopupItem(Index, Cmd);
    };
    Menu->SetPopupComponent(Tree);
    TVTHeaderPopupOptions Options = Menu->Options();
    // Fitting to the content is offered only when there is something to measure: nodes, or the
    // captions if hoAutoResizeInclCaption counts them.
    if (FHeader->FOptions.Contains(hoDblClickResize) &&
        (Tree->RootNodeCount() > 0 || FHeader->FOptions.Contains(hoAutoResizeInclCaption)))
        Options.Include(poResizeToFitItem);
    else
        Options.Exclude(poResizeToFitItem);
    Menu->SetOptions(Options);
    Menu->Popup(Screen.x, Screen.y);
    return true;
}

// ---- Splitters -------------------------------------------------------------------------------

bool TVTHeader::FindSplitter(TPoint P) {
    if (FColumns->Count() == 0) return false;
    // The search is more than a query: a hit leaves the column in FTrackIndex and its opposite
    // edge in FTrackPoint, and the button and double-click code reads them afterwards. A miss
    // leaves NoColumn.
    FColumns->FTrackIndex = NoColumn;
    // The tolerance is split unevenly around the splitter. A tolerance of 5 gives Near = 3 and Far
    // = 2; in left-to-right layout with the splitter at 100, x from 99 to 102 hits, as both bounds
    // are exclusive.
    const int32_t Near = static_cast<int32_t>(std::nearbyint(fSplitterHitTolerance * 0.6));
    const int32_t Far = fSplitterHitTolerance - Near;
    const int32_t Fixed = FColumns->GetVisibleFixedWidth();
    const int32_t Offset = FOwner->FEffectiveOffsetX;
    const TIndexArray& Order = FColumns->FPositionToIndex;
    // Each splitter at X belongs to one column; Before and After are the
    // tolerances left and right of it.
    const auto Hits = [&](TColumnIndex Index, int32_t X, int32_t Before, int32_t After) {
        // X has the scroll offset taken off, but fixed columns don't scroll, so the offset is
        // added back for them.
        if (FColumns->Items(Index)->FOptions.Contains(coFixed))
            return X + Offset - Before < P.x && P.x < X + Offset + After;
        // A scrolled column's splitter may lie beneath the fixed columns; there it must not be
        // hit.
        return P.x > Fixed && X - Before < P.x && P.x < X + After;
    };
    const auto Track = [&](TColumnIndex Index, int32_t OtherEdge) {
        FColumns->FTrackIndex = Index;
        const bool IsFixed = FColumns->Items(Index)->FOptions.Contains(coFixed);
        // The edge opposite the splitter doesn't move while the column is resized. HandleMouseMove
        // therefore takes the new width as the distance between this anchor and the mouse.
        FTrackPoint = TPoint{OtherEdge + (IsFixed ? Offset : 0), P.y};
        return true;
    };
    if (!FOwner->UseRightToLeftAlignment()) {
        // Splitters are the right edges here, tried from the last column backwards. With widths
        // 100 and 50 and an offset of 30 they lie at 120 and 70. Where zones overlap the later
        // column wins, so a column of zero width can be pulled open again.
        int32_t X = FColumns->TotalWidth() - Offset;
        for (auto Run = Order.rbegin(); Run != Order.rend(); ++Run) {
            TVirtualTreeColumn* Column = FColumns->Items(*Run);
            if (!Column->FOptions.Contains(coVisible)) continue;
            // When CanSplitterResize refuses, the walk goes on, and an overlapping splitter of
            // another column can still be found.
            if (Hits(*Run, X, Far, Near) && FColumns->CanSplitterResize(P, *Run)) return Track(*Run, X - Column->FWidth);
            X -= Column->FWidth;
        }
        return false;
    }
    // In right-to-left layout the splitter is a column's left edge and the anchor its right edge,
    // so Near and Far change sides as well.
    int32_t X = -Offset;
    const int32_t Total = FColumns->TotalWidth();
    // Columns narrower than the client area are aligned to its right: a total of 200 in 300 pixels
    // starts at 100.
    if (Total < FOwner->ClientWidth()) X += FOwner->ClientWidth() - Total;
    for (TColumnIndex Index : Order) {
        TVirtualTreeColumn* Column = FColumns->Items(Index);
        if (!Column->FOptions.Contains(coVisible)) continue;
        if (Hits(Index, X, Near, Far) && FColumns->CanSplitterResize(P, Index)) return Track(Index, X + Column->FWidth);
        X += Column->FWidth;
    }
    return false;
}

// Unlike CanSplitterResize this asks the event in either case, so a handler gets the option as the
// initial answer even when hoHeightResize is off.
bool TVTHeader::HeightSplitterAllowed(TPoint P) {
    bool Allowed = FOptions.Contains(hoHeightResize);
    DoCanSplitterResize(P, Allowed);
    return Allowed;
}

bool TVTHeader::IsColumnSplitterHit(TPoint P) {
    // FindSplitter sets FTrackIndex as a side effect, which callers rely on after a true result.
    // Keep it ahead of any use of that index.
    return FOptions.Contains(hoColumnResize) && FindSplitter(P) && InHeader(P);
}

// In the designer the height can be changed without asking the option or the event.
bool TVTHeader::IsHeightSplitterHit(TPoint P) {
    return InHeaderSplitterArea(P) && (Designing() || HeightSplitterAllowed(P));
}

// ---- Helpers -------------------------------------------------------------------------------

bool TVTHeader::Designing() const { return FOwner->ComponentState().Contains(csDesigning); }

// Converting an empty rectangle at the window's origin yields that origin in client coordinates.
// If it is (-2, -22), the client point (10, -5) becomes (12, 17).
TPoint TVTHeader::ClientToWindow(TPoint P) const {
    const TRect R = WindowToClient(TRect{0, 0, 0, 0});
    return TPoint{P.x - R.left, P.y - R.top};
}

// Non-client messages carry screen coordinates, client messages client ones; both come out as
// client points. The casts to int16_t keep the sign: a low word of 0xFFFB is -5, as happens above
// the client area or on a monitor left of the primary one.
TPoint TVTHeader::MessagePoint(const TMessage& Message, bool NonClient) const {
    POINT P{static_cast<int16_t>(LOWORD(Message.LParam)), static_cast<int16_t>(HIWORD(Message.LParam))};
    if (NonClient) ScreenToClient(FOwner->Handle(), &P);
    return TPoint{P.x, P.y};
}

void TVTHeader::StopHeaderTimer() { FOwner->KillTreeTimer(HeaderTimer); }

// Capture held by another window is left alone.
void TVTHeader::ReleaseMouse() {
    if (GetCapture() == FOwner->Handle()) ReleaseCapture();
}

// ---- The message state machine ----------------------------------------------------------------

bool TVTHeader::HandleMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SIZE:
        if (!FOwner->FStates.Contains(tsWindowCreating)) {
            // While hsAutoSizing is set, a size message must not start another fit of the
            // auto-size column; it applies the constraints instead, unless the header is being
            // scaled.
            if (!FOptions.Contains(hoAutoResize) || FStates.Contains(hsAutoSizing)) {
                if (!FStates.Contains(hsScaling)) ApplySizeConstraints();
            } else {
                FColumns->FitAutoSizeColumn();
            }
            Invalidate(nullptr);
        }
        return false;
    case WM_KEYDOWN:
        // Escape is consumed only if there was a drag or a resize to cancel; otherwise the key
        // remains available to the tree.
        return Message.WParam == VK_ESCAPE && HandleCancel();
    case WM_KILLFOCUS:
        return HandleCancel();
    case WM_SETCURSOR:
        return HandleSetCursor(Message);
    case WM_NCMOUSEMOVE:
        HandleNonClientMouseMove(Message);
        return false;
    // Both kinds of left-button message are needed. Over the header the mouse sends non-client
    // messages, but once SetCapture has been called it sends client messages, even above the
    // header.
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
        return HandleButtonDown(Message, Message.Msg == WM_NCLBUTTONDOWN);
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
        return HandleButtonUp(Message, Message.Msg == WM_NCLBUTTONUP);
    case WM_NCLBUTTONDBLCLK:
        return HandleDoubleClick(Message, mbLeft, true);
    case WM_NCRBUTTONDBLCLK:
        return HandleDoubleClick(Message, mbRight, true);
    case WM_NCMBUTTONDBLCLK:
        return HandleDoubleClick(Message, mbMiddle, true);
    case WM_LBUTTONDBLCLK:
        return HandleDoubleClick(Message, mbLeft, false);
    case WM_NCRBUTTONDOWN:
        return HandleOtherButton(Message, mbRight, true);
    case WM_NCRBUTTONUP:
        return HandleOtherButton(Message, mbRight, false);
    case WM_NCMBUTTONDOWN:
        return HandleOtherButton(Message, mbMiddle, true);
    case WM_NCMBUTTONUP:
        return HandleOtherButton(Message, mbMiddle, false);
    // Other timer ids are left to the tree.
    case WM_TIMER:
        return Message.WParam == HeaderTimer && HandleHeaderTimer(Message);
    case WM_MOUSEMOVE:
        return HandleMouseMove(Message);
    case CM_PARENTFONTCHANGED:
        if (FParentFont) FFont->Assign(FOwner->Font());
        return false;
    case CM_BIDIMODECHANGED:
        for (int32_t I = 0; I < FColumns->Count(); ++I) FColumns->Items(I)->ParentBiDiModeChanged();
        return false;
    }
    return false;
}

// Ends a drag or a resize early, for Escape and for loss of focus. A cancelled resize keeps the
// size reached so far, as nothing here puts the old one back. The result tells whether there was
// anything to cancel.
bool TVTHeader::HandleCancel() {
    bool Handled = false;
    if (FStates.Contains(hsDragging)) {
        ReleaseMouse();
        EndColumnDrag();
        Handled = true;
    } else if (!(FStates & TrackingStates).Empty()) {
        // A resize still pending gets its closing notification too, because HandleButtonDown
        // raised the opening one at the press.
        ReleaseMouse();
        if (FStates.Contains(hsColumnWidthTracking) || FStates.Contains(hsColumnWidthTrackPending))
            DoAfterColumnWidthTracking(FColumns->FTrackIndex);
        else
            DoAfterHeightTracking();
        Handled = true;
    }
    FStates -= TrackingStates;
    return Handled;
}

bool TVTHeader::HandleSetCursor(TMessage& Message) {
    // While the mouse is at work on the header the cursor stays as it is; a result of 1 stops
    // Windows from setting another.
    if (!(FStates & MouseStates).Empty()) {
        Message.Result = 1;
        return true;
    }
    // WM_SETCURSOR carries no mouse position, so it is asked for.
    POINT Cursor;
    GetCursorPos(&Cursor);
    ScreenToClient(FOwner->Handle(), &Cursor);
    const TPoint P{Cursor.x, Cursor.y};
    const bool HeightHit = IsHeightSplitterHit(P);
    const bool ColumnHit = !HeightHit && IsColumnSplitterHit(P);
    if (!HeightHit && !ColumnHit) return false;
    TCursor NewCursor = FOwner->Cursor();
    // A handler may have allowed the height splitter without hoHeightResize. In that case the
    // tree's own cursor is kept as the starting choice.
    if (HeightHit && (FOptions.Contains(hoHeightResize) || Designing()))
        NewCursor = crVSplit;
    else if (ColumnHit)
        NewCursor = crHSplit;
    HCURSOR Handle = Screen->Cursors(NewCursor);
    if (!Designing()) FOwner->DoGetHeaderCursor(Handle);
    // The default cursor is left to normal processing by reporting the message as not handled.
    if (Handle == Screen->Cursors(crDefault)) return false;
    SetCursor(Handle);
    Message.Result = 1;
    return true;
}

void TVTHeader::HandleNonClientMouseMove(TMessage& Message) {
    const TPoint P = MessagePoint(Message, true);
    FOwner->DoHeaderMouseMove(CurrentShiftState(), P.x, P.y + FHeight);
    if (!InHeader(P)) return;
    const bool Changed = FColumns->UpdateHoverIndex(P);
    // Nothing needs doing while the hot column is the same and either no column is pressed or the
    // mouse is still on the pressed one.
    if (!Changed && (FColumns->FDownIndex < 0 || FColumns->FHoverIndex == FColumns->FDownIndex)) return;
    // From here on HandleHeaderTimer polls the cursor and clears the hot look after the mouse has
    // gone.
    FOwner->SetTreeTimer(HeaderTimer, HeaderTimerPeriod);
    if (!FOptions.Contains(hoShowHint)) return;
    // The class library's hint handling takes header-relative points.
    TMessage Move{WM_MOUSEMOVE, 0, MAKELPARAM(P.x, P.y + FHeight), 0};
    Application->HintMouseMessage(FOwner, Move);
}

// Keeps polling as long as the cursor is on the header and no column other than a pressed one is
// hot. Otherwise it stops itself and forgets the hot, clicked and pressed columns: with column 2
// pressed and the mouse now on column 3, the press is dropped.
bool TVTHeader::HandleHeaderTimer(TMessage&) {
    POINT Cursor;
    GetCursorPos(&Cursor);
    ScreenToClient(FOwner->Handle(), &Cursor);
    const TColumnIndex Down = FColumns->FDownIndex;
    if (InHeader(TPoint{Cursor.x, Cursor.y}) && (Down < 0 || Down == FColumns->FHoverIndex)) return false;
    StopHeaderTimer();
    FColumns->FHoverIndex = FColumns->FClickIndex = FColumns->FDownIndex = NoColumn;
    FColumns->FCheckBoxHit = false;
    Invalidate(nullptr);
    return true;
}

bool TVTHeader::HandleButtonDown(TMessage& Message, bool NonClient) {
    Application->CancelHint();
    // A press on the header ends scrolling and any edit about to start, timers and states alike.
    if (!Designing()) {
        FOwner->KillTreeTimer(ScrollTimer);
        FOwner->KillTreeTimer(EditTimer);
        FOwner->DoStateChange({}, {tsScrolling, tsScrollPending, tsEditPending});
    }
    const TPoint P = MessagePoint(Message, NonClient);
    POINT Screen{P.x, P.y};
    ClientToScreen(FOwner->Handle(), &Screen);
    // Kept in screen coordinates, since the press may come as a non-client message and the moves
    // compared with it come as client ones.
    FDragStart = TPoint{Screen.x, Screen.y};
    // The WParam of a non-client message holds the hit-test code, not the key flags, so the key
    // state is asked for instead.
    const TShiftState Shift = NonClient ? CurrentShiftState() : KeysToShiftState(Message.WParam);
    const bool InHeaderNow = InHeader(P);
    const bool HeightHit = IsHeightSplitterHit(P);
    // The height splitter goes first; FindSplitter then doesn't run, and FTrackIndex isn't set for
    // a press that resizes the header's height.
    const bool ColumnHit = !HeightHit && IsColumnSplitterHit(P);
    if (HeightHit || ColumnHit) {
        FTrackStart = P;
        FColumns->FHoverIndex = NoColumn;
        if (HeightHit) {
            if (!Designing()) DoBeforeHeightTracking(Shift);
            // Only pending: the first mouse move turns it into real tracking, so a press without a
            // move changes no size.
            FStates.Include(hsHeightTrackPending);
        } else {
            if (!Designing()) DoBeforeColumnWidthTracking(FColumns->FTrackIndex, Shift);
            FStates.Include(hsColumnWidthTrackPending);
        }
        // Without capture the moves and the button-up outside the header would be lost.
        // HandleButtonUp and HandleCancel release it.
        SetCapture(FOwner->Handle());
        return true;
    }
    if (!InHeaderNow) return false;
    bool Handled = false;
    const TColumnIndex Pressed = FColumns->UpdateDownIndex(P);
    // The column doesn't have to be clickable to be dragged, only draggable; the designer doesn't
    // look at either option.
    if (Pressed >= 0 &&
        (Designing() || (FOptions.Contains(hoDrag) && FColumns->Items(Pressed)->FOptions.Contains(coDraggable)))) {
        FStates.Include(hsDragPending);
        SetCapture(FOwner->Handle());
        Handled = true;
    }
    if (!Designing()) FOwner->DoHeaderMouseDown(mbLeft, Shift, P.x, P.y + FHeight);
    return Handled;
}

bool TVTHeader::HandleMouseMove(TMessage& Message) {
    // All this work runs under capture, which is why it is driven by client moves. Other moves
    // belong to the tree.
    if ((FStates & MouseStates).Empty()) return false;
    const TPoint P = MessagePoint(Message, false);
    const TShiftState Shift = KeysToShiftState(Message.WParam);
    Message.Result = 0;
    // The first move only switches from pending to tracking; sizes follow the mouse from the
    // second move on.
    if (FStates.Contains(hsColumnWidthTrackPending)) {
        StopHeaderTimer();
        FStates.Exclude(hsColumnWidthTrackPending);
        FStates.Include(hsColumnWidthTracking);
    } else if (FStates.Contains(hsHeightTrackPending)) {
        StopHeaderTimer();
        FStates.Exclude(hsHeightTrackPending);
        FStates.Include(hsHeightTracking);
    } else if (FStates.Contains(hsColumnWidthTracking)) {
        const TColumnIndex Tracked = FColumns->FTrackIndex;
        if (!FColumns->IsValidColumn(Tracked) || !DoColumnWidthTracking(Tracked, Shift, FTrackPoint, P)) return true;
        const bool RightToLeft = FOwner->UseRightToLeftAlignment();
        // Measured from the anchor set by FindSplitter. Left to right, anchor 70 and mouse 150
        // give 80; right to left, anchor 300 and mouse 180 give 120.
        const int32_t Width = RightToLeft ? FTrackPoint.x - P.x : P.x - FTrackPoint.x;
        TVirtualTreeColumn* Column = FColumns->Items(Tracked);
        const TColumnIndex Neighbour =
            RightToLeft ? FColumns->GetPreviousVisibleColumn(Tracked) : FColumns->GetNextVisibleColumn(Tracked);
        const int32_t OldOffset = FOwner->FEffectiveOffsetX;
        // The auto-size column keeps the client width filled: its neighbour
        // gives or takes the difference.
        if (FOptions.Contains(hoAutoResize) && Tracked == FAutoSizeIndex && Neighbour >= 0 &&
            FColumns->Items(Neighbour)->FOptions.Contains(coResizable) && Column->FMinWidth < Width &&
            Width < Column->FMaxWidth) {
            TVirtualTreeColumn* Next = FColumns->Items(Neighbour);
            // The neighbour receives the opposite change: dragging the column from 100 to 130
            // takes a neighbour of 80 down to 50.
            Next->SetWidth(Next->FWidth + Column->FWidth - Width);
        } else {
            Column->SetWidth(Width);
        }
        // Narrower columns can force the scroll offset down, which moves the columns on screen. If
        // it falls from 40 to 25 they shift right by 15, and the anchor must follow or the width
        // would jump.
        if (OldOffset > 0 && OldOffset != FOwner->FEffectiveOffsetX) FTrackPoint.x += OldOffset - FOwner->FEffectiveOffsetX;
    } else if (FStates.Contains(hsHeightTracking)) {
        TPoint Mouse = P;
        // The header's lower edge is at client y = 0, so the mouse's y is itself the change:
        // height 20 and y = 6 give 26.
        if (DoHeightTracking(Mouse, Shift)) SetHeight(FHeight + Mouse.y);
    } else if (FStates.Contains(hsDragPending)) {
        POINT Screen{P.x, P.y};
        ClientToScreen(FOwner->Handle(), &Screen);
        const TColumnIndex Pressed = FColumns->FDownIndex;
        if (!FOptions.Contains(hoDrag) || !FOwner->DoHeaderDragging(Pressed)) return false;
        // The drag waits while both distances are within the threshold: 5 pixels are not enough, 6
        // in either direction are.
        if (std::abs(FDragStart.x - Screen.x) <= ColumnDragThreshold &&
            std::abs(FDragStart.y - Screen.y) <= ColumnDragThreshold)
            return false;
        // All press state is cleared before the call, because StartColumnDrag returns only when
        // the drag is over. With FDownIndex gone, a later button-up can't be taken for a click.
        StopHeaderTimer();
        FColumns->FDownIndex = FColumns->FHoverIndex = NoColumn;
        FColumns->InvalidateColumn(Pressed);
        FStates.Exclude(hsDragPending);
        StartColumnDrag(TPoint{Screen.x, Screen.y}, FDragStart);
    } else {
        POINT Screen{P.x, P.y};
        ClientToScreen(FOwner->Handle(), &Screen);
        DragTo(TPoint{Screen.x, Screen.y});
    }
    return true;
}

bool TVTHeader::HandleButtonUp(TMessage& Message, bool NonClient) {
    Application->CancelHint();
    const TPoint P = MessagePoint(Message, NonClient);
    // The steps below change FStates, for instance when a dropped column ends the drag, so
    // decisions are made on the state at entry.
    const THeaderStates Before = FStates;
    const bool WasDoubleClick = FWasDoubleClick;
    FWasDoubleClick = false;
    bool Handled = false;
    if (!(Before & MouseStates).Empty()) {
        ReleaseMouse();
        if (Before.Contains(hsDragging)) {
            POINT Screen{P.x, P.y};
            ClientToScreen(FOwner->Handle(), &Screen);
            ColumnDropped(TPoint{Screen.x, Screen.y});
        }
        Handled = true;
    }
    if (NonClient) {
        // The second press of a double click was already processed by HandleDoubleClick; its
        // release must not count as a further click.
        if (!WasDoubleClick) FColumns->ProcessHeaderClick(P, mbLeft, true, false);
        FOwner->DoHeaderMouseUp(mbLeft, CurrentShiftState(), P.x, P.y + FHeight);
        Handled = true;
    } else {
        // Under capture the click counts only if a column is still pressed and the mouse is
        // released over that same column.
        if (FColumns->FDownIndex >= 0) FColumns->ProcessHeaderClick(P, mbLeft, false, false);
        if (!(Before & MouseStates).Empty()) FOwner->DoHeaderMouseUp(mbLeft, KeysToShiftState(Message.WParam), P.x, P.y);
    }
    if (FColumns->FTrackIndex >= 0) {
        if (Before.Contains(hsColumnWidthTracking)) DoAfterColumnWidthTracking(FColumns->FTrackIndex);
        FColumns->InvalidateColumn(FColumns->FTrackIndex);
        FColumns->FTrackIndex = NoColumn;
    }
    // Only now may the press be forgotten, as ProcessHeaderClick compares against it.
    if (FColumns->FDownIndex >= 0) {
        FColumns->InvalidateColumn(FColumns->FDownIndex);
        FColumns->FDownIndex = NoColumn;
    }
    if (Before.Contains(hsHeightTracking)) DoAfterHeightTracking();
    // Drops the mouse's own states and keeps those of sizing, loading and scaling, which other
    // code may be in the middle of.
    FStates = FStates & THeaderStates{hsAutoSizing, hsLoading, hsResizing, hsScaling, hsNeedScaling};
    return Handled;
}

bool TVTHeader::HandleDoubleClick(TMessage& Message, TMouseButton Button, bool NonClient) {
    // Read and reset by the next button-up, which would otherwise treat the release as an ordinary
    // click.
    FWasDoubleClick = true;
    TPoint P = MessagePoint(Message, NonClient);
    const TShiftState Shift = NonClient ? CurrentShiftState() : KeysToShiftState(Message.WParam);
    if (FOptions.Contains(hoHeightDblClickResize) && InHeaderSplitterArea(P) && FDefaultHeight > 0) {
        if (DoHeightDblClickResize(P, Shift)) SetHeight(FMinHeight);
        return true;
    }
    // The splitter test has to come before the FTrackIndex test, since it sets that index.
    if (Button == mbLeft && IsColumnSplitterHit(P) && FOptions.Contains(hoDblClickResize) &&
        FColumns->FTrackIndex >= 0) {
        const TColumnIndex Tracked = FColumns->FTrackIndex;
        if (DoColumnWidthDblClickResize(Tracked, P, Shift)) {
            // The range to fit is given in positions, not column indexes, and the two differ once
            // columns have been moved. Equal ends fit this one column.
            const auto Position = static_cast<int32_t>(FColumns->Items(Tracked)->FPosition);
            AutoFitColumns(true, smaUseColumnOption, Position, Position);
        }
        Message.Result = 0;
        return true;
    }
    if (NonClient && InHeader(P)) {
        // A double-click message replaces the second button-down, so the column is pressed here
        // instead.
        if (Button == mbLeft) FColumns->UpdateDownIndex(P);
        FColumns->ProcessHeaderClick(P, Button, true, true);
    }
    return false;
}

bool TVTHeader::HandleOtherButton(TMessage& Message, TMouseButton Button, bool Down) {
    const TPoint P = MessagePoint(Message, true);
    const bool InHeaderNow = InHeader(P);
    const TShiftState Shift = CurrentShiftState();
    const bool WasDoubleClick = FWasDoubleClick;
    if (Down) {
        // The press of these buttons only raises the event; clicks and the menu follow on release.
        if (InHeaderNow) FOwner->DoHeaderMouseDown(Button, Shift, P.x, P.y + FHeight);
        return false;
    }
    FWasDoubleClick = false;
    if (Button == mbRight && !Designing()) Application->CancelHint();
    if (!InHeaderNow) return false;
    bool Handled = false;
    if (Button == mbRight) {
        // After a double click this takes the double-click path, which opens no column menu.
        Handled = FColumns->ProcessHeaderClick(P, mbRight, true, WasDoubleClick);
        FOwner->DoHeaderMouseUp(mbRight, Shift, P.x, P.y + FHeight);
    } else {
        FColumns->ProcessHeaderClick(P, mbMiddle, true, WasDoubleClick);
        FOwner->DoHeaderMouseUp(mbMiddle, Shift, P.x, P.y + FHeight);
        FColumns->FDownIndex = NoColumn;
        FColumns->FCheckBoxHit = false;
    }
    return Handled;
}

// ---- Moving columns ----------------------------------------------------------------------------

// A column moves by the system's drag and drop on the tree's window, with
// the column's cell as its image: the tree's drag manager brings the moves
// over the tree to DragTo and the drop to ColumnDropped. The loop is modal;
// the header is idle again when it has returned.
void TVTHeader::StartColumnDrag(TPoint, TPoint DragStart) {
    FColumns->FDropTarget = NoColumn;
    // The column is looked up where the button went down, not at the current point, as the mouse
    // may have crossed into a neighbour before passing the threshold.
    const TPoint Start = FOwner->ScreenToClient(DragStart);
    FColumns->FDragIndex = FColumns->ColumnAtClientPoint(Start);
    if (!FColumns->IsValidColumn(FColumns->FDragIndex)) return;
    const TVirtualTreeColumn* Column = FColumns->Items(FColumns->FDragIndex);
    TBitmap Image(Column->FWidth, FHeight);
    Image.Canvas()->Brush()->SetColor(clBtnFace);
    Image.Canvas()->FillRect(TRect{0, 0, Column->FWidth, FHeight});
    const int32_t Shift = FOwner->UseRightToLeftAlignment() ? FOwner->ComputeRTLOffset() : 0;
    // The target cancels the right-to-left shift so the cell starts at x = 0 of the image: for a
    // column at 120 and a shift of 40, -40 + 120 + 40 - 120 = 0.
    FColumns->PaintHeader(Image.Canvas(), TRect{Column->FLeft, 0, Column->FLeft + Column->FWidth, FHeight},
                          TPoint{-Shift, 0}, Shift);
    // The grip point inside the image. Start.y is negative on the header: -8 with a height of 20
    // gives 10.
    const TPoint HotSpot{Start.x - (Column->FLeft + 2), Start.y + FHeight - 2};
    FDragImage->SetMoveRestriction(FOptions.Contains(hoRestrictDrag) ? dmrHorizontalOnly : dmrNone);
    IDataObject* DataObject = new TVTDataObject(this, FOwner);
    DataObject->AddRef();
    TFinally Release([DataObject] { DataObject->Release(); });
    FDragImage->PrepareDrag(&Image, HotSpot, DataObject, clWindow);
    // The loop takes the mouse itself.
    ReleaseMouse();
    FStates.Include(hsDragging);
    // Declared after Release and therefore run before it: the drag image is ended while the data
    // object is still held. It also covers leaving by an exception.
    TFinally Idle([this] { EndColumnDrag(); });
    DWORD Effect = DROPEFFECT_NONE;
    FOwner->RunShellDragDrop(DROPEFFECT_MOVE, DataObject, Effect);
}

// Can run twice for one drag, from ColumnDropped or HandleCancel and again from the guard in
// StartColumnDrag, so its steps must remain repeatable.
void TVTHeader::EndColumnDrag() {
    FStates.Exclude(hsDragging);
    FDragImage->EndDrag();
    FColumns->FDropTarget = NoColumn;
    Invalidate(nullptr);
}

// Follows the mouse, given in screen coordinates, and repaints only if the target column or the
// side of the drop has changed.
void TVTHeader::DragTo(TPoint P) {
    POINT Client{P.x, P.y};
    ScreenToClient(FOwner->Handle(), &Client);
    const TColumnIndex Column = FColumns->ColumnAtClientPoint(TPoint{Client.x, Client.y});
    bool Changed = Column != InvalidColumn && Column != FColumns->FDropTarget;
    if (Column >= 0) {
        int32_t Left = 0;
        int32_t Right = 0;
        FColumns->GetColumnBounds(Column, Left, Right);
        // The column's middle decides the side: between 100 and 160, x = 129 drops before it and x
        // = 130 after it.
        const bool Before = Client.x < (Left + Right) / 2;
        if (Before != FColumns->FDropBefore) {
            FColumns->FDropBefore = Before;
            Changed = true;
        }
    }
    if (!Changed) return;
    FColumns->InvalidateColumn(FColumns->FDropTarget);
    FColumns->FDropTarget = Column;
    FColumns->InvalidateColumn(Column);
    // Paints at once so that the drop mark keeps up with the mouse during the modal loop.
    FOwner->UpdateWindow();
}

void TVTHeader::ColumnDropped(TPoint P) {
    FDragImage->EndDrag();
    // The shell takes its image off the screen meanwhile.
    Sleep(50);
    // Both indexes are read before EndColumnDrag clears the drop target.
    const TColumnIndex Dragged = FColumns->FDragIndex;
    const TColumnIndex Target = FColumns->FDropTarget;
    RECT Window;
    GetWindowRect(FOwner->Handle(), &Window);
    if (FColumns->IsValidColumn(Target) && Target != Dragged && FColumns->IsValidColumn(Dragged) &&
        PtInRect(&Window, POINT{P.x, P.y})) {
        TVirtualTreeColumn* Column = FColumns->Items(Dragged);
        const TColumnPosition OldPosition = Column->FPosition;
        const TColumnPosition TargetPosition = FColumns->Items(Target)->FPosition;
        // Coming from the left, taking the column out moves the target down by one. From position
        // 1 to a target at 4, a drop before gives 3 and after gives 4; from 4 to a target at 1,
        // they give 1 and 2.
        const bool FromLeft = OldPosition < TargetPosition;
        TColumnPosition NewPosition;
        if (FColumns->FDropBefore)
            NewPosition = FromLeft ? TargetPosition - 1 : TargetPosition;
        else
            NewPosition = FromLeft ? TargetPosition : TargetPosition + 1;
        Column->SetPosition(NewPosition);
        FOwner->DoHeaderDragged(Dragged, OldPosition);
    } else {
        // Also reached when the column is dropped on itself or on no column at all, not just
        // outside the window.
        FOwner->DoHeaderDraggedOut(Dragged, P);
    }
    EndColumnDrag();
}
