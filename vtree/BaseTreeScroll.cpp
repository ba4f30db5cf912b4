// Where the view lies over the tree's content: the position cache that finds
// nodes by position fast, the scroll ranges and bars, moving the view by
// offsets, scroll bar and wheel messages, and bringing a node or a column
// into view.
#include "vtree/BaseTree.h"
#include "vtree/StyleHooks.h"
#include "vtree/WorkerThread.h"

#include <commctrl.h>

#include <climits>

namespace {

// One cache entry per this many visible nodes; smaller trees are walked.
constexpr uint32_t CacheThreshold = 2000;

int32_t Saturated(int64_t Value) { return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX)); }

// An offset keeps the view over the content: not below Client - Range, and
// never above 0.
int32_t ClampedOffset(int32_t Value, int32_t Client, int64_t Range) {
    return Saturated(std::min<int64_t>(std::max<int64_t>(Value, Client - Range), 0));
}

}  // namespace

// ---- The position cache -------------------------------------------------------------------

uint32_t TBaseVirtualTree::CacheEntryCount() const {
    return FVisibleCount < 2 ? 0 : (FVisibleCount + CacheThreshold - 1) / CacheThreshold;
}

// Trees of more than CacheThreshold visible nodes have their cache built
// by the worker thread.
// A tree whose build awaits its start keeps its place in the queue.
void TBaseVirtualTree::ValidateCache() {
    FStartIndex = 0;
    const bool Needed = FStates.Contains(tsValidationNeeded) && FVisibleCount > CacheThreshold;
    if (Needed && FCacheBuildAwaited) {
        DoStateChange({}, {tsStopValidation, tsUseCache});
        return;
    }
    StopCacheValidation(true);
    if (Needed) TWorkerThread::AddTree(this);
}

// After a build that measured nodes: the scroll bars follow the heights, and
// as measuring marked the cache stale, it is built once more, with every
// height known now.
void TBaseVirtualTree::QueueMeasuredCacheFollowUp() {
    InterlockedIncrement(&FPendingSyncProcs);
    Queue([this] {
        InterlockedDecrement(&FPendingSyncProcs);
        if (ComponentState().Contains(csDestroying)) return;
        UpdateScrollBars(true);
        if (FStates.Contains(tsValidationNeeded) && !FStates.Contains(tsValidating) && FUpdateCount == 0)
            ValidateCache();
    });
}

bool TBaseVirtualTree::DoValidateCache() {
    if (ValidationStopRequested()) return false;
    if (FStartIndex == 0) FPositionCache.clear();
    const uint32_t Length = CacheEntryCount();
    FPositionCache.resize(Length);
    FStartIndex = std::min(FStartIndex, Length);
    uint32_t EntryIndex = 0;
    PVirtualNode Node = nullptr;
    int64_t Top = 0;
    if (FStartIndex > 0 && FPositionCache[FStartIndex - 1].Node) {
        EntryIndex = FStartIndex - 1;
        Node = FPositionCache[EntryIndex].Node;
        Top = FPositionCache[EntryIndex].AbsoluteTop;
    } else {
        Node = GetFirstVisibleNoInit(nullptr, true, false);
    }
    uint32_t Steps = 0;
    int64_t LastTop = Top;
    while (Node) {
        if (ValidationStopRequested()) return false;
        if (EntryIndex >= Length) break;
        if (Steps % CacheThreshold == 0) FPositionCache[EntryIndex++] = {Node, Top};
        LastTop = Top;
        Top += NodeHeight(Node);
        PVirtualNode Next = GetNextVisibleNoInit(Node, true);
        if (!Next) break;
        Node = Next;
        ++Steps;
    }
    if (ValidationStopRequested()) return false;
    // Fewer nodes than counted: the last one closes the table with its own
    // top, so that looking it up finds it where it is.
    if (Node && EntryIndex < Length) {
        FPositionCache.resize(EntryIndex + 1);
        FPositionCache[EntryIndex] = {Node, LastTop};
    }
    return Steps > 0;
}

// Entries follow the display order, children above their parents included,
// so nodes are compared in that order too.
PVirtualNode TBaseVirtualTree::FindInPositionCache(PVirtualNode Node, int64_t& CurrentPos) {
    const auto After = std::upper_bound(
        FPositionCache.begin(), FPositionCache.end(), Node,
        [this](PVirtualNode Key, const TCacheEntry& Entry) { return CompareNodeOrder(Entry.Node, Key, true) > 0; });
    if (After == FPositionCache.begin()) {
        CurrentPos = 0;
        return nullptr;
    }
    CurrentPos = std::prev(After)->AbsoluteTop;
    return std::prev(After)->Node;
}

PVirtualNode TBaseVirtualTree::FindInPositionCache(int64_t Position, int64_t& CurrentPos) {
    const auto After = std::upper_bound(FPositionCache.begin(), FPositionCache.end(), Position,
                                        [](int64_t Key, const TCacheEntry& Entry) { return Entry.AbsoluteTop > Key; });
    if (After == FPositionCache.begin()) {
        CurrentPos = 0;
        return nullptr;
    }
    CurrentPos = std::prev(After)->AbsoluteTop;
    return std::prev(After)->Node;
}

// The absolute top of a node: from the nearest cache entry before it, else
// the heights of all visible nodes before it.
int64_t TBaseVirtualTree::VisibleNodeTop(PVirtualNode Node) {
    int64_t Top = 0;
    if (FStates.Contains(tsUseCache)) {
        PVirtualNode Run = FindInPositionCache(Node, Top);
        while (Run && Run != Node) {
            Top += NodeHeight(Run);
            Run = GetNextVisibleNoInit(Run, true);
        }
        if (Run) return Top;
        Top = 0;
    }
    for (PVirtualNode Run = GetPreviousVisibleNoInit(Node, true); Run; Run = GetPreviousVisibleNoInit(Run, true))
        Top += NodeHeight(Run);
    return Top;
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int32_t X, int32_t Y) {
    int32_t NodeTop;
    return GetNodeAt(X, Y, true, NodeTop);
}

// Walks the visible nodes, from the nearest cache entry above Y or from the
// first one, adding their heights, until the node whose rows include Y.
PVirtualNode TBaseVirtualTree::GetNodeAt(int32_t, int32_t Y, bool Relative, int32_t& NodeTop) {
    int64_t AbsoluteY = std::max(Y, 0);
    if (Relative) AbsoluteY -= FOffsetY;
    int64_t Top = 0;
    PVirtualNode Node = FStates.Contains(tsUseCache) ? FindInPositionCache(AbsoluteY, Top) : nullptr;
    if (!Node) Node = GetFirstVisibleNoInit(nullptr, true, false);
    while (Node && Node != FRoot) {
        const int64_t Bottom = Top + NodeHeight(Node);
        if (Bottom > AbsoluteY) break;
        Top = Bottom;
        Node = GetNextVisibleNoInit(Node, true);
    }
    NodeTop = Saturated(Relative ? Top + FOffsetY : Top);
    return Node == FRoot ? nullptr : Node;
}

PVirtualNode TBaseVirtualTree::TopNode() { return GetNodeAt(0, 0); }

PVirtualNode TBaseVirtualTree::BottomNode() { return GetNodeAt(0, ClientHeight() - 1); }

// ---- Ranges and scroll bars ---------------------------------------------------------------

// The widest right edge of the text of the nodes in the window.
int32_t TBaseVirtualTree::VisibleContentWidth() {
    int32_t Top = 0;
    int32_t Result = 0;
    for (PVirtualNode Node = GetNodeAt(0, 0, true, Top); Node; Node = GetNextVisible(Node, true)) {
        if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
        Result = std::max(Result, GetOffset(ofsRightOfText, Node));
        Top = Saturated(Top + NodeHeight(Node));
        if (Top > Height()) break;
    }
    return Result;
}

// The header's columns outlive the nodes while the tree is destroyed.
void TBaseVirtualTree::UpdateHorizontalRange() {
    if (!FRoot) return;
    FRangeX = Header()->UseColumns() ? Header()->Columns()->TotalWidth() : VisibleContentWidth();
}

bool TBaseVirtualTree::ScrollBarEnabled(int32_t Bar) const {
    const TScrollStyle ScrollBars = FScrollBarOptions->ScrollBars();
    return ScrollBars == ssBoth || ScrollBars == (Bar == SB_HORZ ? ssHorizontal : ssVertical);
}

// Shows the bar over a content Range pixels long, or hides it with an empty
// range; true when the bar changed. A bar that is always visible is disabled
// while nothing scrolls. Each change costs a call to the window system and
// drawing the bar, so the bar is only set when it changes, and while the
// window awaits painting its frame is drawn with it.
bool TBaseVirtualTree::SetScrollBar(int32_t Bar, bool Show, int64_t Range, int32_t Position, int32_t Page,
                                    bool DoRepaint) {
    SCROLLINFO ScrollInfo{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    if (Show) {
        if (FScrollBarOptions->AlwaysVisible()) ScrollInfo.fMask |= SIF_DISABLENOSCROLL;
        ScrollInfo.nMax = Saturated(Range);
        ScrollInfo.nPage = static_cast<UINT>(std::max(Page + 1, 0));
        // The window system keeps the page within the range and the position within both.
        ScrollInfo.nPage = std::min<UINT>(ScrollInfo.nPage, static_cast<UINT>(ScrollInfo.nMax) + 1);
        ScrollInfo.nPos = std::clamp(Position, 0, ScrollInfo.nMax - std::max<int>(ScrollInfo.nPage, 1) + 1);
    }
    ShowScrollBarOnce(Bar, Show);
    SCROLLINFO& Last = FScrollInfo[Bar];
    if (Last.cbSize && Last.fMask == ScrollInfo.fMask && Last.nMax == ScrollInfo.nMax &&
        Last.nPage == ScrollInfo.nPage && Last.nPos == ScrollInfo.nPos)
        return false;
    Last = ScrollInfo;
    const bool RepaintLater = DoRepaint && FWindowInvalid;
    SetScrollInfo(Bar, ScrollInfo, Show && DoRepaint && !RepaintLater);
    if (Show && RepaintLater && !FFrameInvalid) {
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        FFrameInvalid = true;
    }
    return true;
}

// Showing a bar makes the window system lay out the window frame again, so
// a bar is only shown or hidden when that changes.
void TBaseVirtualTree::ShowScrollBarOnce(int32_t Bar, bool Show) {
    if (!FScrollInfo[Bar].cbSize)
        FScrollBarShown[Bar] = GetWindowLongPtrW(FHandle, GWL_STYLE) & (Bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL);
    if (FScrollBarShown[Bar] == Show) return;
    DoShowScrollBar(Bar, Show);
    FScrollBarShown[Bar] = Show;
}

// Without a window there is no bar to follow the range.
void TBaseVirtualTree::UpdateVerticalScrollBar(bool DoRepaint) {
    UpdateVerticalRange();
    if (FUpdateCount > 0 || !HandleAllocated()) return;
    VTAssert(IsUIThread(), [this] {
        return L"UI controls like " + ClassName() +
               L" and its scrollbars should only be manipulated through the main thread.";
    });
    if (!ScrollBarEnabled(SB_VERT)) {
        ShowScrollBarOnce(SB_VERT, false);
        SetOffsetY(FOffsetY);
        return;
    }
    const int32_t Page = ClientHeight();
    SetScrollBar(SB_VERT, Page < FRangeY || FScrollBarOptions->AlwaysVisible(), FRangeY, -FOffsetY, Page, DoRepaint);
    // The bar's position is an offset inside the range already.
    if (-FScrollInfo[SB_VERT].nPos != FOffsetY) SetOffsetY(-FScrollInfo[SB_VERT].nPos);
}

void TBaseVirtualTree::UpdateHorizontalScrollBar(bool DoRepaint) {
    UpdateHorizontalRange();
    if (FUpdateCount > 0 || !HandleAllocated()) return;
    FEffectiveOffsetX = EffectiveOffsetX(FOffsetX);
    if (!ScrollBarEnabled(SB_HORZ)) {
        ShowScrollBarOnce(SB_HORZ, false);
        SetOffsetX(FOffsetX);
        return;
    }
    const int32_t Page = ClientWidth();
    const bool Show = Page < FRangeX || FScrollBarOptions->AlwaysVisible();
    if (SetScrollBar(SB_HORZ, Show, FRangeX, FEffectiveOffsetX, Page, DoRepaint) && Show && DoRepaint &&
        !FWindowInvalid)
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    FEffectiveOffsetX = FScrollInfo[SB_HORZ].nPos;
    const int32_t OffsetX = OffsetXFromEffective(FEffectiveOffsetX);
    if (OffsetX != FOffsetX) SetOffsetX(OffsetX);
}

void TBaseVirtualTree::UpdateScrollBars(bool DoRepaint) {
    if (!HandleAllocated()) return;
    FScrollBarsPending = false;
    UpdateVerticalScrollBar(DoRepaint);
    UpdateHorizontalScrollBar(DoRepaint);
    Perform(CM_UPDATE_VCLSTYLE_SCROLLBARS, 0, 0);
}

// An added node changes nothing on show but the range while the whole
// window awaits painting anyway; setting the bars for each of many nodes
// would cost a call to the window system per node.
void TBaseVirtualTree::UpdateScrollBarsAfterAdd() {
    if (!FWindowInvalid) {
        UpdateScrollBars(true);
        return;
    }
    UpdateVerticalRange();
    FScrollBarsPending = true;
}

// Before anything reads the bars, the offsets or the client size they take.
void TBaseVirtualTree::UpdatePendingScrollBars() {
    if (FScrollBarsPending) UpdateScrollBars(true);
}

// How far right the columns lie under right-to-left alignment: clear of the
// vertical bar, which is on the left then, or at the header's right end
// when they are narrower. Client coordinates start right of a shown bar.
int32_t TBaseVirtualTree::ComputeRTLOffset(bool ExcludeScrollBar) {
    const int32_t BarWidth = GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
    int32_t Result = FRangeY > ClientHeight() && ScrollBarEnabled(SB_VERT) ? BarWidth : 0;
    const int32_t HeaderWidth = FHeaderRect.right - FHeaderRect.left;
    if (HeaderWidth >= int64_t{FRangeX} + Result) Result = HeaderWidth - FRangeX;
    if (ExcludeScrollBar && HandleAllocated() && (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_VSCROLL))
        Result -= BarWidth;
    return Result;
}

// A window takes the styles of the new reading order anew, following
// columns take the new direction, the scroll distance is counted from the
// other end, and columns in automatic order run the other way.
void TBaseVirtualTree::CMBiDiModeChanged(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    if (HandleAllocated()) RecreateWnd();
    TVirtualTreeColumns* Columns = Header()->Columns();
    for (TColumnIndex Column = 0; Column < Columns->Count(); ++Column) Columns->Items(Column)->ParentBiDiModeChanged();
    FEffectiveOffsetX = EffectiveOffsetX(FOffsetX);
    if (TreeOptions()->AutoOptions().Contains(toAutoBidiColumnOrdering))
        Columns->ResetColumnOrder(UseRightToLeftAlignment());
    Header()->Invalidate(nullptr);
}

// ---- Moving the view ----------------------------------------------------------------------

bool TBaseVirtualTree::ApplyScrollOffset(TPoint Value, TScrollUpdateOptions Options, const TRect* ClipRect) {
    UpdatePendingScrollBars();
    const int32_t X = ClampedOffset(Value.x, ClientWidth(), FRangeX);
    const int32_t Y = ClampedOffset(Value.y, ClientHeight(), FRangeY);
    // Under right-to-left alignment the content moves against the offset.
    const int32_t DeltaX = UseRightToLeftAlignment() ? FOffsetX - X : X - FOffsetX;
    const int32_t DeltaY = Y - FOffsetY;
    if (DeltaX == 0 && DeltaY == 0) return false;
    FOffsetX = X;
    FOffsetY = Y;
    FEffectiveOffsetX = EffectiveOffsetX(X);
    if (FStates.Contains(tsHint)) CancelTreeHint();
    if (FUpdateCount == 0 && HandleAllocated()) {
        const bool HideDragImage = FStates.Contains(tsVCLDragging);
        if (HideDragImage) ImageList_DragShowNolock(FALSE);
        if (Options.Contains(suoScrollClientArea) && !FStates.Contains(tsToggling))
            ScrollClientArea(DeltaX, DeltaY, ClipRect);
        if (Options.Contains(suoUpdateNCArea)) {
            if (DeltaX != 0 && Options.Contains(suoRepaintHeader)) Header()->Invalidate(nullptr);
            UpdateScrollBarsAfterScroll(DeltaX, DeltaY, Options.Contains(suoRepaintScrollBars));
        }
        if (HideDragImage) ImageList_DragShowNolock(TRUE);
        POINT Cursor{};
        GetCursorPos(&Cursor);
        const TPoint P = ScreenToClient(Cursor);
        const TRect Client = ClientRect();
        if (PtInRect(&Client, P)) TrackHotNode(P.x, P.y);
    }
    DoScroll(DeltaX, DeltaY);
    return true;
}

// Columns fixed at the left stay while the rest scrolls sideways.
void TBaseVirtualTree::ScrollClientArea(int32_t DeltaX, int32_t DeltaY, const TRect* ClipRect) {
    const int32_t FixedWidth = Header()->Columns()->GetVisibleFixedWidth();
    if (DeltaX != 0 && FixedWidth > 0) {
        TRect Scrolled = ClientRect();
        Scrolled.left = FixedWidth;
        ScrollWindow(FHandle, DeltaX, 0, &Scrolled, &Scrolled);
        if (DeltaY != 0) ScrollWindow(FHandle, 0, DeltaY, ClipRect, ClipRect);
    } else {
        ScrollWindow(FHandle, DeltaX, DeltaY, ClipRect, ClipRect);
    }
}

// A moved view may show or hide the other bar, which changes the client area.
void TBaseVirtualTree::UpdateScrollBarsAfterScroll(int32_t DeltaX, int32_t DeltaY, bool DoRepaint) {
    const bool HorizontalBars = ScrollBarEnabled(SB_HORZ);
    if (DeltaX != 0) {
        UpdateHorizontalScrollBar(DoRepaint);
        if (!FStates.Contains(tsSizing) && HorizontalBars) UpdateVerticalScrollBar(DoRepaint);
    }
    if (DeltaY != 0 && !FStates.Contains(tsSizing) && !FStates.Contains(tsThumbTracking)) {
        UpdateVerticalScrollBar(DoRepaint);
        if (!Header()->UseColumns() && !FStates.Contains(tsDrawSelecting) && HorizontalBars)
            UpdateHorizontalScrollBar(DoRepaint);
    }
}

// ---- Scroll bar and wheel messages --------------------------------------------------------

int32_t TBaseVirtualTree::HorizontalPageWidth() { return ClientWidth() - Header()->Columns()->GetVisibleFixedWidth(); }

// The horizontal scroll distance of an offset, as painting and the bar take
// it: under right-to-left alignment the view starts at the content's right
// end, so the distance is what lies right of the window.
int32_t TBaseVirtualTree::EffectiveOffsetX(int32_t OffsetX) {
    if (!UseRightToLeftAlignment()) return -OffsetX;
    return Saturated(std::max<int64_t>(int64_t{FRangeX} + OffsetX - ClientWidth(), 0));
}

// The offset at a horizontal scroll distance.
int32_t TBaseVirtualTree::OffsetXFromEffective(int64_t EffectiveOffset) {
    return Saturated(UseRightToLeftAlignment() ? ClientWidth() + EffectiveOffset - FRangeX : -EffectiveOffset);
}

// The offset a request of the bar asks for: a line or a page either way,
// the thumb's place, either end; the offset it has for any other request.
// Following the thumb enters tsThumbTracking.
int32_t TBaseVirtualTree::RequestedOffset(int32_t Bar, WORD Request, int32_t Offset, int32_t Line, int32_t Page,
                                          int64_t Range) {
    switch (Request) {
    case SB_LINEUP:  // and SB_LINELEFT
        return Saturated(int64_t{Offset} + Line);
    case SB_LINEDOWN:  // and SB_LINERIGHT
        return Saturated(int64_t{Offset} - Line);
    case SB_PAGEUP:  // and SB_PAGELEFT
        return Saturated(int64_t{Offset} + Page);
    case SB_PAGEDOWN:  // and SB_PAGERIGHT
        return Saturated(int64_t{Offset} - Page);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        DoStateChange({tsThumbTracking});
        SCROLLINFO ScrollInfo{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(Bar, ScrollInfo);
        return -ScrollInfo.nTrackPos;
    }
    case SB_TOP:  // and SB_LEFT
        return 0;
    case SB_BOTTOM:  // and SB_RIGHT
        return Saturated(-Range);
    }
    return Offset;
}

void TBaseVirtualTree::WMHScroll(TMessage& Message) {
    const WORD Request = LOWORD(Message.WParam);
    if (Request == SB_ENDSCROLL) {
        DoStateChange({}, {tsThumbTracking});
        UpdateHorizontalScrollBar(false);
    } else {
        // Right to left, the bar's left end shows the content's right end.
        const int32_t Sign = UseRightToLeftAlignment() ? -1 : 1;
        const int32_t Offset = RequestedOffset(SB_HORZ, Request, FOffsetX,
                                               Sign * FScrollBarOptions->HorizontalIncrement(),
                                               Sign * HorizontalPageWidth(), FRangeX);
        const bool Thumb = Request == SB_THUMBPOSITION || Request == SB_THUMBTRACK;
        SetOffsetX(Thumb ? OffsetXFromEffective(-int64_t{Offset}) : Offset);
    }
    Message.Result = 0;
}

void TBaseVirtualTree::WMVScroll(TMessage& Message) {
    const WORD Request = LOWORD(Message.WParam);
    if (Request == SB_ENDSCROLL) {
        DoStateChange({}, {tsThumbTracking});
        UpdateScrollBars(true);
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN | RDW_NOERASE | RDW_INVALIDATE);
    } else {
        SetOffsetY(RequestedOffset(SB_VERT, Request, FOffsetY, FScrollBarOptions->VerticalIncrement(), ClientHeight(),
                                   FRangeY));
    }
    Message.Result = 0;
}

// A notch scrolls the system's number of lines of the default node height
// (or a page) down the tree, or across it when the content fits vertically
// or Shift is held.
void TBaseVirtualTree::CMMouseWheel(TMessage& Message) {
    StopWheelPanning();
    TVTBaseAncestorVcl::Dispatch(Message);
    if (Message.Result != 0) return;
    Message.Result = 1;
    const double Factor = GET_WHEEL_DELTA_WPARAM(Message.WParam) / double(WHEEL_DELTA);
    const TShiftState Shift = KeysToShiftState(GET_KEYSTATE_WPARAM(Message.WParam));
    UINT Lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    const bool ByPage = Shift.Contains(ssCtrl) || Lines == WHEEL_PAGESCROLL;
    if (FRangeY > ClientHeight() && !Shift.Contains(ssShift)) {
        const double Amount = ByPage ? Factor * ClientHeight() : Factor * Lines * FDefaultNodeHeight;
        SetOffsetY(Saturated(FOffsetY + static_cast<int64_t>(Amount)));
    } else {
        const double Amount =
            ByPage ? Factor * HorizontalPageWidth() : Factor * Lines * Header()->Columns()->GetScrollWidth();
        const int32_t Sign = UseRightToLeftAlignment() ? -1 : 1;
        SetOffsetX(Saturated(FOffsetX + Sign * static_cast<int64_t>(Amount)));
    }
}

// The header takes the top of the window's non-client area.
void TBaseVirtualTree::WMNCCalcSize(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    if (!Header()->Options().Contains(hoVisible)) return;
    RECT& Client = *reinterpret_cast<RECT*>(Message.LParam);
    Client.top = std::min(Client.top + Header()->Height(), Client.bottom);
}

// ---- Bringing nodes and columns into view -------------------------------------------------

bool TBaseVirtualTree::ScrollIntoView(PVirtualNode Node, bool Center, bool Horizontally) {
    if (!Node || Node == FRoot || !HandleAllocated()) return false;
    // Expanding the ancestors may scroll already.
    const int32_t OldOffsetY = FOffsetY;
    ExpandAncestors(Node);
    TVirtualTreeColumns* Columns = Header()->Columns();
    const TColumnIndex Column =
        Header()->UseColumns() && Columns->IsValidColumn(FFocusedColumn) ? FFocusedColumn : NoColumn;
    const bool TextOnly = !TreeOptions()->MiscOptions().Contains(toGridExtensions);
    const TRect R = GetDisplayRect(Node, Column, TextOnly);
    const int32_t Height = ClientHeight();
    if (R.top < 0) {
        SetOffsetY(Saturated(int64_t{FOffsetY} + (Center ? Height / 2 : 0) - R.top));
    } else if (Center || R.bottom > Height) {
        SetOffsetY(Saturated(int64_t{FOffsetY} + (Center ? Height / 2 : Height) - R.bottom));
        // Content wider than the window without a bar to scroll it sideways.
        if (!Header()->UseColumns() && !ScrollBarEnabled(SB_HORZ) && FRangeX > ClientWidth())
            SetOffsetY(FOffsetY - GetSystemMetricsForDpi(SM_CYHSCROLL, CurrentPPI()));
    }
    bool ScrolledHorizontally = false;
    if (Horizontally) {
        const bool Fits = R.right - R.left <= ClientWidth() - Columns->GetVisibleFixedWidth();
        ScrolledHorizontally = ScrollIntoView(FFocusedColumn, Center && Fits, Node);
    }
    return FOffsetY != OldOffsetY || ScrolledHorizontally;
}

bool TBaseVirtualTree::ScrollIntoView(TColumnIndex Column, bool Center, PVirtualNode Node) {
    UpdatePendingScrollBars();
    TVirtualTreeColumns* Columns = Header()->Columns();
    int32_t SpanLeft = 0;
    int32_t SpanRight = 0;
    bool Fixed = false;
    if (Header()->UseColumns() && Columns->IsValidColumn(Column)) {
        const TVirtualTreeColumn* Item = Columns->Items(Column);
        SpanLeft = Item->Left();
        SpanRight = SpanLeft + Item->Width();
        Fixed = Item->Options().Contains(coFixed);
    } else if (Node && TreeOptions()->SelectionOptions().Contains(toCenterScrollIntoView)) {
        const TRect R = GetDisplayRect(Node, NoColumn, !TreeOptions()->MiscOptions().Contains(toGridExtensions));
        SpanLeft = R.left;
        SpanRight = R.right;
        Center = false;
    } else {
        return false;
    }
    const int32_t FixedWidth = Columns->GetVisibleFixedWidth();
    const int32_t Width = ClientWidth();
    int64_t NewOffset = FEffectiveOffsetX;
    if (Center)
        NewOffset += SpanLeft + (SpanRight - SpanLeft) / 2 - FixedWidth / 2 - Width / 2;
    else if (Fixed)
        return false;
    else if (SpanRight > Width)
        NewOffset += std::min(SpanRight - Width, SpanLeft - FixedWidth);
    else if (SpanLeft < FixedWidth)
        NewOffset += SpanLeft - FixedWidth;
    const int32_t OldOffsetX = FOffsetX;
    if (NewOffset != FEffectiveOffsetX) SetOffsetX(OffsetXFromEffective(NewOffset));
    return FOffsetX != OldOffsetX;
}
