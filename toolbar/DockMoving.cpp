// The loop that drags a dockable window: along its row, to another row or
// dock, out of the docks into a floating form and back, the window
// following the mouse or an outline on the screen showing where it goes.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "toolbar/Dock.h"

namespace {

// Span shared out by the grab point's place along the extent; nothing for a
// rectangle one pixel across, whose extent is 0.
int32_t GrabShare(int32_t Span, int32_t Grab, int32_t Extent) { return Extent == 0 ? 0 : MulDiv(Span, Grab, Extent); }

bool IsLeftRight(const TTBDock* Dock) { return Dock->Position() == dpLeft || Dock->Position() == dpRight; }

// Control counts as within itself, and a null Control is within nothing.
bool IsWithin(TControl* Control, TControl* Ancestor) {
    for (; Control; Control = Control->Parent())
        if (Control == Ancestor) return true;
    return false;
}

}  // namespace

// ---- Geometry of a drag --------------------------------------------------------------------

int32_t RowAtOffset(const std::vector<TRowSize>& RowSizes, int32_t Offset, bool FullSize, bool& InsertBefore) {
    // Offset runs across the rows from the dock's near edge. A row has an insert zone at its start
    // and, unless it is full-size, a join zone in its middle; its last quarter falls through to
    // the next row. With two plain rows of 26, Quarter is 6: offsets below 6 insert before row 0,
    // 6 to 19 join row 0, and 20 to 31 insert before row 1.
    InsertBefore = false;
    int32_t Pos = 0;
    for (size_t Row = 0; Row < RowSizes.size(); ++Row) {
        const int32_t Size = RowSizes[Row].Size;
        // A row of no size can't be hit, but it still counts in the index, so the result stays a
        // real row number of the dock.
        if (Size == 0) continue;
        const bool Full = FullSize || RowSizes[Row].FullSizeRow;
        // A full-size row can't be joined, so its halves meet: with a size of 26, offsets below 13
        // insert before it and the rest go on to the next row.
        const int32_t Quarter = Full ? Size / 2 : Size / 4;
        if (Offset < Pos + Quarter) {
            InsertBefore = true;
            return static_cast<int32_t>(Row);
        }
        if (!Full && Offset < Pos + Size - Quarter) return static_cast<int32_t>(Row);
        Pos += Size;
    }
    // Past the last row, or with no rows at all, the window gets a new row at the end, and
    // InsertBefore stays false.
    return static_cast<int32_t>(RowSizes.size());
}

// Keeps the grab point's proportion rather than its pixel distance, since the window may have
// another size where it is going. Grabbed at 50 of an extent of 199, a window 101 wide gets its
// left edge MulDiv(100, 50, 199) = 25 pixels left of the cursor.
TRect DragRectFor(const TPoint& Size, const TPoint& Cursor, const TDragGrab& Grab) {
    return Bounds(Cursor.x - GrabShare(Size.x - 1, Grab.Point.x, Grab.Extent.x),
                  Cursor.y - GrabShare(Size.y - 1, Grab.Point.y, Grab.Extent.y), Size.x, Size.y);
}

bool CursorNearDock(const TRect& DockRect, bool LeftRight, int PPI, const TPoint& SizeAtDock, const TPoint& Cursor,
                    const TDragGrab& Grab) {
    TRect R = DockRect;
    const int32_t Margin = MulDiv(3, PPI, 96);
    // IntersectRect fails on an empty rectangle, so without the margin a dock with no height or
    // width could not be hit.
    InflateRect(&R, Margin, Margin);
    const int32_t Snap = MulDiv(25, PPI, 96);
    // The reach lies on the side the window's body extends from. At 96 PPI, a window held by its
    // left end may have the cursor up to 25 pixels left of the dock but not past its right; held
    // by its right end, it is the other way round.
    const int32_t BeforeX = GrabShare(Snap, Grab.Point.x, Grab.Extent.x);
    if (Cursor.x < R.left - (Snap - BeforeX) || Cursor.x >= R.right + BeforeX) return false;
    // Beside a left or right dock the cursor must be level with it; the reach above and below is
    // for the other docks.
    if (LeftRight && (Cursor.y < R.top || Cursor.y >= R.bottom)) return false;
    const int32_t BeforeY = GrabShare(Snap, Grab.Point.y, Grab.Extent.y);
    if (Cursor.y < R.top - (Snap - BeforeY) || Cursor.y >= R.bottom + BeforeY) return false;
    // Being close isn't enough: the window, at the size it would have there, must also overlap the
    // dock.
    const TRect AtDock = DragRectFor(SizeAtDock, Cursor, Grab);
    TRect Common;
    return IntersectRect(&Common, &R, &AtDock) != FALSE;
}

// ---- Outlines ------------------------------------------------------------------------------

TOutlineScreen::TOutlineScreen(bool Active) {
    if (!Active) return;
    HWND Desktop = GetDesktopWindow();
    // While the desktop is locked, windows don't paint over the inverted outline, which would
    // leave stray pixels when it is inverted back. The DC needs DCX_LOCKWINDOWUPDATE to draw in
    // spite of the lock.
    FLocked = LockWindowUpdate(Desktop) != FALSE;
    FDC = GetDCEx(Desktop, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
}

// Both members are emptied as they are used, so a second call does nothing. The outline has to be
// erased before this, while the DC is still there.
void TOutlineScreen::Release() {
    if (FDC) ReleaseDC(GetDesktopWindow(), std::exchange(FDC, nullptr));
    // Only a lock of ours is undone: another window's stays.
    if (std::exchange(FLocked, false)) LockWindowUpdate(nullptr);
}

// Inverting the same pixels again undoes them, so OldRect and OldDocking must be what was last
// drawn. A different docking flag would mean another frame width and leave part of the old outline
// behind.
void TTBCustomDockableWindow::DrawDraggingOutline(HDC DC, const TRect& NewRect, const TRect& OldRect, bool NewDocking,
                                                  bool OldDocking) {
    auto Frame = [this](bool Docking) {
        const LONG Width = Docking ? 1 : GetFloatingBorderSize().x;
        return TSize{Width, Width};
    };
    DrawHalftoneInvertRect(DC, &NewRect, &OldRect, Frame(NewDocking), Frame(OldDocking));
}

// ---- The loop ----------------------------------------------------------------------------

// One drag of a window, from the press to the release.
class TDockMoving {
public:
    explicit TDockMoving(TTBCustomDockableWindow* AWindow) : W(AWindow) {}
    void Run(int32_t InitX, int32_t InitY);

private:
    void Start(int32_t InitX, int32_t InitY);
    void BuildCandidateDocks();
    void CollectDocks(TWinControl* Control);
    bool DockAcceptsWindow(TTBDock* Dock) const;
    void BuildDockedSizes();
    const TDockedSize* SizeAt(const TTBDock* Dock) const;
    bool KeyPressed(const MSG& Msg);
    void MouseMoved();
    void DragMouseMoved();
    TTBDock* DockUnderCursor(const TPoint& Cursor);
    void KeepReachable(const TRect& WorkArea);
    HCURSOR SplitCursor() const;
    void ApplyDragPosition();
    void DockAtTarget();
    void WatchSplit(int32_t Row);
    void Finish(bool Accept);

    TTBCustomDockableWindow* W;
    TTBDock* StartDock = nullptr;
    // Finish puts these back when the window ends up undocked, since a smooth drag writes the row
    // and position of the docks it passes through.
    int32_t StartRow = 0;
    int32_t StartPos = 0;
    // The row the window shows in at the start, which a split must stay in.
    int32_t SplitRow = -1;
    bool StartDockVertical = false;
    TDragGrab Grab;
    std::vector<TTBDock*> Docks;
    // The floating place first, then one per candidate dock in its order.
    std::vector<TDockedSize> Sizes;
    // In screen coordinates. Empty means the window may not be dropped here, and then no position
    // is applied.
    TRect MoveRect{0, 0, 0, 0};
    // Null stands for a floating place.
    TTBDock* Target = nullptr;
    TPoint StartCursor{0, 0};
    TPoint LastCursor{0, 0};
    bool CtrlDown = false;
    bool CannotFloat = false;
    bool LookForDocks = false;
    // Set once in Start. It is cleared for the rest of the drag when the window leaves its row or
    // the split begins.
    bool WatchForSplit = false;
    HCURSOR SavedCursor = nullptr;
    std::optional<TOutlineScreen> Screen;
    // Null until Start has got far enough to take the capture, which is how Finish knows whether
    // there is one to let go.
    HWND Wnd = nullptr;
};

void TTBCustomDockableWindow::BeginMoving(int32_t InitX, int32_t InitY) { TDockMoving(this).Run(InitX, InitY); }

void TDockMoving::Run(int32_t InitX, int32_t InitY) {
    // Runs after Finish on both ways out, because the last ApplyDragPosition still reads
    // FDragSplitting.
    TFinally Idle([this] {
        W->FSmoothDragging = false;
        W->FDragMode = false;
        W->FDragSplitting = false;
    });
    bool Accept = false;
    try {
        Start(InitX, InitY);
        Accept = RunCaptureLoop(
            Wnd, [this](const MSG& Msg) { return KeyPressed(Msg); }, [this] { MouseMoved(); });
    } catch (...) {
        Finish(false);
        throw;
    }
    Finish(Accept);
}

void TDockMoving::Start(int32_t InitX, int32_t InitY) {
    StartDock = W->FCurrentDock;
    StartRow = W->FDockRow;
    StartPos = W->FDockPos;
    W->FDragMode = true;
    W->FDragSplitting = false;
    if (W->FDocked) {
        // The requests become what shows, and the arrangement says whether
        // the row is crowded enough to split.
        W->FDragCanSplit = false;
        StartDock->SetCommitNewPositions(true);
        StartDock->ArrangeToolbars();
        // Read after the arrangement, so it is the row as committed there, while StartRow keeps
        // the value from before.
        SplitRow = W->FDockRow;
        StartDockVertical = IsLeftRight(StartDock);
        WatchForSplit = W->FDragCanSplit;
    }
    W->FSmoothDragging = W->FSmoothDrag;

    TWinControl* Moving = W;
    // A floating window is dragged by its whole form, so the grab is measured against the form
    // with its caption and border.
    if (auto* Form = dynamic_cast<TTBFloatingWindowParent*>(W->Parent())) Moving = Form;
    TRect R;
    GetWindowRect(Moving->Handle(), &R);
    const TPoint Origin = Moving->ClientOrigin();
    // From client to screen, then from the outer corner: a press at 5 with the client starting at
    // 103 and the window at 100 gives 8.
    Grab.Point = {InitX + Origin.x - R.left, InitY + Origin.y - R.top};
    Grab.Extent = {RectWidth(R) - 1, RectHeight(R) - 1};

    // KeyPressed sees changes only, so the state at the press has to be read here.
    CtrlDown = GetKeyState(VK_CONTROL) < 0;
    CannotFloat = W->FDockMode != dmCanFloat;
    BuildCandidateDocks();
    // Comes before BuildDockedSizes, which measures the rows these positions make up.
    for (TTBDock* Dock : Docks) Dock->CommitEffectivePositions();
    BuildDockedSizes();

    // Paints still waiting must be done before the screen is locked, or the outline would be drawn
    // over outdated pixels.
    DispatchPendingPaints();
    SavedCursor = GetCursor();
    Screen.emplace(!W->FSmoothDragging);
    Wnd = W->Handle();
    SetCapture(Wnd);
    // A floating window stays floating until the mouse moves.
    LookForDocks = W->FDocked;
    GetCursorPos(&StartCursor);
    LastCursor = StartCursor;
    // Shows the first outline without waiting for a mouse move.
    DragMouseMoved();
    LookForDocks = true;
}

bool TDockMoving::DockAcceptsWindow(TTBDock* Dock) const {
    return Dock->AllowDrag() && W->FDockableTo.Contains(Dock->Position());
}

void TDockMoving::BuildCandidateDocks() {
    // The current dock is taken without asking DockAcceptsWindow, as the window is already there.
    // An undocked window gets no candidates.
    if (W->FDockMode == dmCannotFloatOrChangeDocks) {
        if (W->FDocked) Docks.push_back(W->FCurrentDock);
        return;
    }
    // Placed first, so that the current dock wins where the reach of two docks overlaps.
    // CollectDocks skips it as a duplicate later.
    if (W->FDocked && DockAcceptsWindow(W->FCurrentDock)) Docks.push_back(W->FCurrentDock);
    if (TCustomForm* Form = TopFormOf(W)) CollectDocks(Form);
}

// The docks in Control and below it, those along the top first, then the
// bottom, left and right ones, then those inside its other children.
void TDockMoving::CollectDocks(TWinControl* Control) {
    // Docks inside the dragged window are left out, since it can't become its own parent.
    if (IsWithin(Control, W) || !Control->HandleAllocated() || !IsWindowVisible(Control->Handle())) return;
    for (TTBDockPosition Position : {dpTop, dpBottom, dpLeft, dpRight})
        for (int I = 0; I < Control->ControlCount(); ++I) {
            auto* Dock = dynamic_cast<TTBDock*>(Control->Controls(I));
            if (Dock && Dock->Position() == Position) CollectDocks(Dock);
        }
    for (int I = 0; I < Control->ControlCount(); ++I) {
        auto* Child = dynamic_cast<TWinControl*>(Control->Controls(I));
        if (Child && !dynamic_cast<TTBDock*>(Child)) CollectDocks(Child);
    }
    // Added after everything inside it, so a nested dock is tried before the outer dock that
    // surrounds it.
    auto* Dock = dynamic_cast<TTBDock*>(Control);
    if (Dock && DockAcceptsWindow(Dock) && std::find(Docks.begin(), Docks.end(), Dock) == Docks.end())
        Docks.push_back(Dock);
}

void TDockMoving::BuildDockedSizes() {
    const TTBDockKind Kind = DockKindOf(W->FCurrentDock, W->FFloating);
    // Its Dock stays unset, so SizeAt(nullptr) finds this entry while Target is null.
    TDockedSize Floating;
    Floating.Size = W->ComputeContentSize(false, Kind, true, nullptr);
    W->AddFloatingNCAreaToSize(Floating.Size);
    Sizes.push_back(std::move(Floating));
    for (TTBDock* Dock : Docks) {
        TDockedSize At;
        At.Dock = Dock;
        At.BoundsRect = Dock->ClientRect();
        MapWindowPoints(Dock->Handle(), nullptr, reinterpret_cast<POINT*>(&At.BoundsRect), 2);
        if (Dock == W->FCurrentDock) {
            At.Size = {W->Width(), W->Height()};
        } else {
            At.Size = W->ComputeContentSize(false, Kind, false, Dock);
            W->AddDockedNCAreaToSize(At.Size, IsLeftRight(Dock));
        }
        // Measured once at the start. A smooth drag rearranges the docks as it goes, but rows are
        // still picked from these sizes.
        const int32_t Highest = Dock->GetHighestRow(true);
        for (int32_t Row = 0; Row <= Highest; ++Row) {
            TRowSize Size;
            Size.Size = Dock->GetCurrentRowSize(Row, Size.FullSizeRow);
            At.RowSizes.push_back(Size);
        }
        Sizes.push_back(std::move(At));
    }
}

const TDockedSize* TDockMoving::SizeAt(const TTBDock* Dock) const {
    for (const TDockedSize& At : Sizes)
        if (At.Dock == Dock) return &At;
    return nullptr;
}

bool TDockMoving::KeyPressed(const MSG& Msg) {
    if (Msg.wParam == VK_ESCAPE) return true;
    // Holding Ctrl repeats WM_KEYDOWN; the comparison lets through just the real changes, which
    // switch docking off or on without a mouse move.
    if (Msg.wParam == VK_CONTROL && CtrlDown != (Msg.message == WM_KEYDOWN)) {
        CtrlDown = !CtrlDown;
        DragMouseMoved();
    }
    return false;
}

void TDockMoving::MouseMoved() {
    const TPoint P = MessagePosPoint();
    // Windows also sends mouse moves when the mouse hasn't moved.
    if (P.x == LastCursor.x && P.y == LastCursor.y) return;
    LastCursor = P;
    DragMouseMoved();
}

void TDockMoving::DragMouseMoved() {
    TTBDock* OldTarget = Target;
    const TRect OldRect = MoveRect;
    TPoint Cursor;
    GetCursorPos(&Cursor);
    // Once a split has begun the window can't leave its dock until the drag ends.
    Target = W->FDragSplitting ? W->FCurrentDock : DockUnderCursor(Cursor);
    TRect WorkArea{0, 0, 0, 0};
    if (!Target) {
        WorkArea = PointMonitorRect(Cursor, true);
        // Right and bottom are exclusive, hence the 1: a work area from 0 to 1920 holds the cursor
        // at 1919 at most.
        Cursor.x = std::max(std::min(Cursor.x, WorkArea.right - 1), WorkArea.left);
        Cursor.y = std::max(std::min(Cursor.y, WorkArea.bottom - 1), WorkArea.top);
    }
    const TDockedSize* At = SizeAt(Target);
    MoveRect = At ? DragRectFor(At->Size, Cursor, Grab) : TRect{0, 0, 0, 0};
    if (!Target) KeepReachable(WorkArea);

    if (CannotFloat && !Target) {
        SetRectEmpty(&MoveRect);
        SetCursor(LoadCursorW(nullptr, IDC_NO));
    } else {
        SetCursor(W->FDragSplitting ? SplitCursor() : SavedCursor);
    }
    if (!W->FSmoothDragging)
        W->DrawDraggingOutline(Screen->DC(), MoveRect, OldRect, Target != nullptr, OldTarget != nullptr);
    else if (!IsRectEmpty(&MoveRect))
        ApplyDragPosition();
}

// The first candidate near the cursor that takes the window.
TTBDock* TDockMoving::DockUnderCursor(const TPoint& Cursor) {
    if (!LookForDocks || CtrlDown) return nullptr;
    for (TTBDock* Dock : Docks) {
        // BuildDockedSizes made an entry for each dock in Docks, so the lookup can't come back
        // null.
        const TDockedSize& At = *SizeAt(Dock);
        if (!CursorNearDock(At.BoundsRect, IsLeftRight(Dock), CurrentPPIOf(Dock), At.Size, Cursor, Grab)) continue;
        bool Accept = true;
        // A handler that refuses doesn't end the search; the next dock in reach is asked.
        if (Dock->OnRequestDock) Dock->OnRequestDock(Dock, W, Accept);
        if (Accept) return Dock;
    }
    return nullptr;
}

// Keeps a floating place within reach on the work area, its caption too.
void TDockMoving::KeepReachable(const TRect& WorkArea) {
    const int32_t Gap = ScalePixels(W, 4);
    const TPoint Border = W->GetFloatingBorderSize();
    TRect M = WorkArea;
    InflateRect(&M, -(Border.x + Gap), -(Border.y + Gap));
    // Pulls back a rectangle lying wholly outside M until their edges touch: with M.top at 10 and
    // a bottom of 4, it moves down by 6.
    if (MoveRect.bottom < M.top) OffsetRect(&MoveRect, 0, M.top - MoveRect.bottom);
    if (MoveRect.top > M.bottom) OffsetRect(&MoveRect, 0, M.bottom - MoveRect.top);
    if (MoveRect.right < M.left) OffsetRect(&MoveRect, M.left - MoveRect.right, 0);
    if (MoveRect.left > M.right) OffsetRect(&MoveRect, M.right - MoveRect.left, 0);
    TPoint TopLeft, BottomRight;
    W->GetFloatingNCArea(TopLeft, BottomRight);
    // Leaves Gap pixels of the caption showing. With a top frame of 26, a gap of 4 and a work area
    // from 0, MinTop is -22, which puts the caption's lower edge at 4.
    const int32_t MinTop = WorkArea.top + Gap - TopLeft.y;
    if (MoveRect.top < MinTop) OffsetRect(&MoveRect, 0, MinTop - MoveRect.top);
}

HCURSOR TDockMoving::SplitCursor() const { return LoadCursorW(nullptr, StartDockVertical ? IDC_SIZENS : IDC_SIZEWE); }

void TDockMoving::ApplyDragPosition() {
    if (Target) {
        DockAtTarget();
    } else {
        WatchForSplit = false;
        // Stored before SetFloating, which places the form by it.
        W->SetFloatingPosition({MoveRect.left, MoveRect.top});
        W->SetFloating(true);
        W->MoveOnScreen(true);
    }
    W->Update();
}

void TDockMoving::DockAtTarget() {
    const TDockedSize& At = *SizeAt(Target);
    TRect R = MoveRect;
    OffsetRect(&R, -At.BoundsRect.left, -At.BoundsRect.top);
    const bool LeftRight = IsLeftRight(Target);
    bool InsertBefore = false;
    int32_t Row = W->FDockRow;
    if (!W->FDragSplitting) {
        // The middle of the window across the rows, not the cursor, picks the row.
        const int32_t Across = LeftRight ? (R.left + R.right) / 2 : (R.top + R.bottom) / 2;
        Row = RowAtOffset(At.RowSizes, Across, W->FFullSize, InsertBefore);
        if (InsertBefore) WatchForSplit = false;
    }
    if (WatchForSplit) WatchSplit(Row);
    W->FDockRow = Row;
    W->FDockPos = LeftRight ? R.top : R.left;
    W->SetParent(Target);
    // An outline drag gets here just once, from Finish, and Finish clears FSmoothDragging first.
    // So the final placing commits for both kinds of drag, and the steps of a smooth one don't.
    if (!W->FSmoothDragging) Target->SetCommitNewPositions(true);
    W->FInsertRowBefore = InsertBefore;
    // The flag is meant for this one arrangement and is cleared even if it throws.
    TFinally Inserted([this] { W->FInsertRowBefore = false; });
    Target->ArrangeToolbars();
}

// A drag along its own crowded row far enough turns into a split, once.
void TDockMoving::WatchSplit(int32_t Row) {
    // Leaving the row gives up the split for good, even if the window comes back later.
    if (Target != StartDock || Row != SplitRow) {
        WatchForSplit = false;
        return;
    }
    const int32_t Along = StartDockVertical ? StartCursor.y - LastCursor.y : StartCursor.x - LastCursor.x;
    if (std::abs(Along) < ScalePixels(W, 10)) return;
    WatchForSplit = false;
    // From now on DragMouseMoved keeps the dock and DockAtTarget the row.
    W->FDragSplitting = true;
    SetCursor(SplitCursor());
}

void TDockMoving::Finish(bool Accept) {
    if (Wnd && GetCapture() == Wnd) ReleaseCapture();
    if (Screen) {
        // Erases the last outline by drawing an empty one in its place. It must come before
        // Release, which gives up the DC.
        if (Screen->DC()) W->DrawDraggingOutline(Screen->DC(), TRect{0, 0, 0, 0}, MoveRect, false, Target != nullptr);
        Screen->Release();
    }
    // Cleared first, so that the last placing is treated as final by DockAtTarget and SetParent.
    // The screen is unlocked by now, so the window can paint where it lands.
    W->FSmoothDragging = false;
    if (Accept && !IsRectEmpty(&MoveRect)) ApplyDragPosition();
    // SetParent doesn't record the last dock during a smooth drag, so it is caught up on here.
    if (W->FUseLastDock && W->FDocked) W->SetLastDock(W->FCurrentDock);
    // SetParent also keeps the floating form through a smooth drag, for going in and out of docks;
    // if the window ended up elsewhere, the form goes now.
    if (W->FFloatParent && W->FFloatParent != W->Parent()) {
        TTBFloatingWindowParent* Left = std::exchange(W->FFloatParent, nullptr);
        FreeAndNil(Left);
    }
    if (!W->FDocked) {
        W->FDockRow = StartRow;
        W->FDockPos = StartPos;
    }
}
