// The dock: its rows of windows, its bound lines and background, and the
// keys it hands to the floating windows that belong to it.
#include <algorithm>
#include <vector>

#include "toolbar/Dock.h"

namespace {

// Lays out windows in rows along one edge of a form and paints the strip around them. DockList
// holds the registered windows, shown or not, and DockVisibleList those shown on the dock. Changes
// to either list, a scale change or a realignment lead to ArrangeToolbars, which reads the
// requested row and position of the windows, works out effective ones and sizes, sets their bounds
// and then the dock's own thickness. BeginUpdate and EndUpdate hold that work back and must be
// paired. The message handlers inset and paint the bound lines, erase with the background image
// and pass menu keys to floating windows.
TTBCustomDockableWindow* Window(const TList& List, int32_t I) { return static_cast<TTBCustomDockableWindow*>(List[I]); }

// Orders by requested row, then by requested position. Equal windows compare as 0, so nothing here
// decides which of them comes first.
int32_t CompareDockPositions(void* Item1, void* Item2) {
    auto* A = static_cast<TTBCustomDockableWindow*>(Item1);
    auto* B = static_cast<TTBCustomDockableWindow*>(Item2);
    if (A->DockRow() != B->DockRow()) return A->DockRow() < B->DockRow() ? -1 : 1;
    if (A->DockPos() != B->DockPos()) return A->DockPos() < B->DockPos() ? -1 : 1;
    return 0;
}

}  // namespace

// What one arrangement works out for one window.
struct TTBDock::TPosDataRec {
    int32_t Row = -1;         // visible row; -1 for a window not shown on the dock
    int32_t ActualRow = 0;    // row counting hidden windows too
    int32_t PrecSpace = 0;    // free space before the window in its row
    int32_t FullSize = 0;     // unshrunk length along the row, frame included
    int32_t MinimumSize = 0;  // the least length it shrinks to
    int32_t Size = 0;         // the length it is given
    // Steers which earlier windows shrink first when the row is too long for the dock.
    int32_t Overlap = 0;      // how far its requested position lies inside the previous window
    int32_t Pos = 0;          // start along the row
    TTBShrinkMode ShrinkMode = tbsmNone;
    bool NeedArrange = false;  // the window lays itself out again
};

TTBDock::TTBDock(TComponent* AOwner) : TCustomControl(AOwner), DockList(new TList), DockVisibleList(new TList) {
    SetControlStyle((ControlStyle() | csAcceptsControls | csMenuEvents) - csCaptureMouse - csClickEvents - csOpaque);
    SetColor(clBtnFace);
    SetAlign(alTop);
}

TTBDock::~TTBDock() {
    // The background may outlive the dock, so it must not keep a pointer to it. The pointer built
    // here equals the one registered, since method and object are the same.
    if (FBackground) FBackground->RemoveChangeListener(TMethodPtr<>::Of<&TTBDock::BackgroundChanged>(this));
    // Sets csDestroying, which makes ArrangeToolbars return at once while the windows below are
    // deleted one by one.
    Destroying();
    DestroyHandle();
    // The windows leave the lists while they are still here.
    while (ControlCount() > 0) delete Controls(ControlCount() - 1);
}

TTBCustomDockableWindow* TTBDock::GetToolbars(int32_t Index) const { return Window(*DockVisibleList, Index); }

// In the designer a hidden window still counts as shown, so it takes up room there and can be
// reached.
bool TTBDock::ToolbarVisibleOnDock(const TTBCustomDockableWindow* Bar) const {
    return Bar->Parent() == this && (Bar->Visible() || ComponentState().Contains(csDesigning));
}

void TTBDock::SetPosition(TTBDockPosition Value) {
    if (FPosition == Value) return;
    // The position decides whether rows run across or down, which the windows already inside have
    // been laid out for.
    if (ControlCount() > 0)
        throw EInvalidOperation(L"Cannot change Position of a TTBDock if it already contains controls");
    FPosition = Value;
    // Indexed by the position's value, so the order here must stay that of TTBDockPosition.
    static constexpr TAlign Aligns[] = {alTop, alBottom, alLeft, alRight};
    SetAlign(Aligns[Value]);
}

void TTBDock::SetAllowDrag(bool Value) {
    if (FAllowDrag == Value) return;
    FAllowDrag = Value;
    for (int32_t I = 0; I < ControlCount(); ++I)
        if (auto* Bar = dynamic_cast<TTBCustomDockableWindow*>(Controls(I))) RecalcNCArea(Bar);
}

void TTBDock::SetBoundLines(TTBDockBoundLines Value) {
    if (FBoundLines == Value) return;
    FBoundLines = Value;
    // Each Contains adds 0 or 1, so left and right lines together give 2. The counts must agree
    // with the insets made for WM_NCCALCSIZE, because ArrangeToolbars subtracts them from the
    // dock's size to get the room for windows.
    FNonClientWidth = Value.Contains(blLeft) + Value.Contains(blRight);
    FNonClientHeight = Value.Contains(blTop) + Value.Contains(blBottom);
    RecalcNCArea(this);
}

void TTBDock::SetBackground(TTBBasicBackground* Value) {
    if (FBackground == Value) return;
    const auto Listener = TMethodPtr<>::Of<&TTBDock::BackgroundChanged>(this);
    // The old background has to lose the listener before the field changes; afterwards it can no
    // longer be reached from here.
    if (FBackground) FBackground->RemoveChangeListener(Listener);
    ReferTo(FBackground, Value);
    if (FBackground) FBackground->AddChangeListener(Listener);
    InvalidateBackgrounds();
}

void TTBDock::BackgroundChanged() { InvalidateBackgrounds(); }

void TTBDock::SetBackgroundOnToolbars(bool Value) {
    if (FBkgOnToolbars == Value) return;
    FBkgOnToolbars = Value;
    InvalidateBackgrounds();
}

void TTBDock::SetFixAlign(bool Value) {
    if (FFixAlign == Value) return;
    FFixAlign = Value;
    ArrangeToolbars();
}

void TTBDock::SetParent(TWinControl* AParent) {
    if (dynamic_cast<TTBCustomDockableWindow*>(AParent) || dynamic_cast<TTBDock*>(AParent))
        throw EInvalidOperation(L"A TTBDock control cannot be placed inside a tool window or another TTBDock");
    TCustomControl::SetParent(AParent);
}

void TTBDock::Loaded() {
    TCustomControl::Loaded();
    // Arrangements asked for during loading were put off, so one is run now that the inherited
    // call has ended the loading state.
    ArrangeToolbars();
}

void TTBDock::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // A background being freed has no listeners left to drop.
    if (AComponent == FBackground) {
        FBackground = nullptr;
        InvalidateBackgrounds();
    }
    if (auto* Bar = dynamic_cast<TTBCustomDockableWindow*>(AComponent)) {
        // Both lists hold plain pointers, so a window being freed has to leave both of them.
        DockList->Remove(Bar);
        DockVisibleList->Remove(Bar);
    }
}

// Takes the place of the standard alignment of children. Setting bounds during an arrangement can
// lead back here; the raised counter then makes the nested call return.
void TTBDock::AlignControls(TRect&) { ArrangeToolbars(); }

void TTBDock::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Without these class styles a change of size does not invalidate the whole dock.
    Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TTBDock::ChangeScale(int M, int D, bool isDpiChange) {
    // Scaling resizes the windows one after another; holding the arrangement back avoids laying
    // out a mixture of old and new sizes.
    BeginUpdate();
    TFinally Done([this] { EndUpdate(); });
    TCustomControl::ChangeScale(M, D, isDpiChange);
}

void TTBDock::BeginUpdate() { ++FDisableArrangeToolbars; }

void TTBDock::EndUpdate() {
    // Arranges only when the outermost update ends and something asked for it in between.
    if (--FDisableArrangeToolbars == 0 && FArrangeToolbarsNeeded) ArrangeToolbars();
}

// ---- Lists ----------------------------------------------------------------------------

int32_t TTBDock::GetHighestRow(bool HighestEffective) const {
    // Stays -1 for an empty list, so that "highest plus one" is row 0 for callers.
    int32_t Highest = -1;
    for (int32_t I = 0; I < DockList->Count(); ++I) {
        const TTBCustomDockableWindow* Bar = Window(*DockList, I);
        Highest = std::max(Highest, HighestEffective ? Bar->EffectiveDockRow() : Bar->DockRow());
    }
    return Highest;
}

int32_t TTBDock::GetCurrentRowSize(int32_t Row, bool& AFullSize) const {
    AFullSize = false;
    if (Row < 0) return 0;
    const bool Vertical = FPosition == dpLeft || FPosition == dpRight;
    int32_t Size = 0;
    for (int32_t I = 0; I < DockList->Count(); ++I) {
        const TTBCustomDockableWindow* Bar = Window(*DockList, I);
        if (Bar->EffectiveDockRow() != Row || !ToolbarVisibleOnDock(Bar)) continue;
        // The last shown window found in the row decides the flag. ArrangeToolbars gives a
        // full-size window a row of its own, so normally there is no other to disagree.
        AFullSize = Bar->FullSize();
        Size = std::max(Size, Vertical ? Bar->Width() : Bar->Height());
    }
    return Size;
}

// Works from the content thickness stored by the last arrangement, which leaves out the borders
// that GetCurrentRowSize includes through the window's bounds.
int32_t TTBDock::GetMinRowSize(int32_t Row, const TTBCustomDockableWindow* ExcludeControl) const {
    if (Row < 0) return 0;
    int32_t Size = 0;
    for (int32_t I = 0; I < DockList->Count(); ++I) {
        const TTBCustomDockableWindow* Bar = Window(*DockList, I);
        if (Bar != ExcludeControl && Bar->EffectiveDockRow() == Row && ToolbarVisibleOnDock(Bar))
            Size = std::max(Size, Bar->FLastRowSize);
    }
    return Size;
}

void TTBDock::ChangeDockList(bool Insert, TTBCustomDockableWindow* Bar) {
    if (Insert) {
        // A window already listed is not added twice. The free notification lets Notification drop
        // the window when it is destroyed elsewhere.
        if (DockList->IndexOf(Bar) < 0) {
            Bar->FreeNotification(this);
            DockList->Add(Bar);
        }
    } else {
        DockList->Remove(Bar);
    }
    ChangeDockVisibleList(Bar);
}

void TTBDock::ChangeDockVisibleList(TTBCustomDockableWindow* Bar, bool ForceRemove) {
    const bool Shown = !ForceRemove && ToolbarVisibleOnDock(Bar);
    const bool Listed = DockVisibleList->IndexOf(Bar) >= 0;
    // Without a change there is neither an arrangement nor an event, so repeated calls cost
    // nothing.
    if (Shown == Listed) return;
    if (Shown)
        DockVisibleList->Add(Bar);
    else
        DockVisibleList->Remove(Bar);
    ArrangeToolbars();
    // Raised after the arrangement, so a handler finds the new layout in place unless updates are
    // being held back.
    if (OnInsertRemoveBar) OnInsertRemoveBar(this, Shown, Bar);
}

// Makes the worked-out layout the requested one. Hidden windows are not in this list and keep the
// row and position they asked for.
void TTBDock::CommitEffectivePositions() {
    for (int32_t I = 0; I < DockVisibleList->Count(); ++I) {
        TTBCustomDockableWindow* Bar = Window(*DockVisibleList, I);
        Bar->FDockRow = Bar->FEffectiveDockRow;
        Bar->FDockPos = Bar->FEffectiveDockPos;
    }
}

int32_t TTBDock::RowAtPosition(int32_t Pos) const {
    const int32_t Highest = GetHighestRow(true);
    int32_t Total = 0;
    for (int32_t Row = 0; Row <= Highest + 1; ++Row) {
        bool FullSize;
        Total += GetCurrentRowSize(Row, FullSize);
        // With two rows 26 thick, Pos 30 passes the first total of 26 and stops at 52, giving row
        // 1. Pos 60 lies beyond both and gives row 2, a new row after the last.
        if (Total > Pos) return Row;
    }
    return Highest + 1;
}

bool TTBDock::AnyToolbarShown() const {
    for (int32_t I = 0; I < DockList->Count(); ++I)
        if (ToolbarVisibleOnDock(Window(*DockList, I))) return true;
    return false;
}

void TTBDock::InvalidateBackgrounds() {
    Invalidate();
    for (int32_t I = 0; I < DockList->Count(); ++I) {
        TTBCustomDockableWindow* Bar = Window(*DockList, I);
        // The windows are redrawn along with the dock because they may show its background too.
        if (ToolbarVisibleOnDock(Bar)) RedrawFrameAndClient(Bar);
    }
}

// ---- Arrangement ---------------------------------------------------------------------------

void TTBDock::ChangeDockSize(int32_t AWidth, int32_t AHeight) {
    int32_t NewLeft = Left(), NewTop = Top();
    switch (Align()) {
    case alBottom:
        // Keeps the outer edge in place: a bottom dock at top 400 with height 50 that shrinks to
        // 26 moves to top 424, and its lower edge stays at 450.
        NewTop = Top() + Height() - AHeight;
        break;
    case alRight:
        NewLeft = Left() + Width() - AWidth;
        break;
    case alTop:
    case alLeft:
    case alNone:
        break;
    default:
        // With any other alignment the dock's size is not set from its rows.
        return;
    }
    SetBounds(NewLeft, NewTop, AWidth, AHeight);
}

void TTBDock::ArrangeToolbars() {
    if (FDisableArrangeToolbars > 0 || ComponentState().Contains(csLoading) ||
        ComponentState().Contains(csDestroying)) {
        // Remembers the request; EndUpdate carries it out when the counter is back at 0, and
        // Loaded runs its own arrangement.
        FArrangeToolbarsNeeded = true;
        return;
    }
    ++FDisableArrangeToolbars;
    // Runs on every way out, the early return included. Requests made by nested calls are dropped,
    // as this run has answered them, and a wish to commit positions lasts for one arrangement
    // only.
    TFinally Done([this] {
        --FDisableArrangeToolbars;
        FArrangeToolbarsNeeded = false;
        FCommitNewPositions = false;
    });
    const bool Vertical = FPosition == dpLeft || FPosition == dpRight;

    if (!AnyToolbarShown()) {
        // An empty dock is 9 thick in the designer so that it can still be seen there, 1 with
        // FFixAlign and otherwise 0.
        const int32_t Thickness = ComponentState().Contains(csDesigning) ? 9 : FFixAlign ? 1 : 0;
        if (Vertical)
            ChangeDockSize(Thickness, Height());
        else
            ChangeDockSize(Width(), Thickness);
        return;
    }
    const int32_t ClientW = std::max(Width() - FNonClientWidth, 0);
    const int32_t ClientH = std::max(Height() - FNonClientHeight, 0);
    const int32_t DockLength = Vertical ? ClientH : ClientW;

    // Counts down because Delete moves the later entries up.
    for (int32_t I = DockList->Count() - 1; I >= 0; --I) {
        TTBCustomDockableWindow* Bar = Window(*DockList, I);
        if (Bar->ComponentState().Contains(csDestroying)) {
            DockList->Delete(I);
            DockVisibleList->Remove(Bar);
        }
    }
    // Overwrites the requested rows themselves, those of hidden windows included.
    if (FLimitToOneRow)
        for (int32_t I = 0; I < DockList->Count(); ++I) Window(*DockList, I)->FDockRow = 0;

    TList List;
    int32_t DragIndex = -1;
    for (int32_t I = 0; I < DockList->Count(); ++I) {
        TTBCustomDockableWindow* Bar = Window(*DockList, I);
        List.Add(Bar);
        if (DragIndex < 0 && Bar->FDragMode) DragIndex = I;
    }
    TTBCustomDockableWindow* Dragged = DragIndex >= 0 ? Window(List, DragIndex) : nullptr;
    List.Sort(CompareDockPositions);
    int32_t D = Dragged ? List.IndexOf(Dragged) : -1;
    // Sorting follows the changing position of the dragged window. While it is splitting a row, it
    // goes back to its index in DockList, so it keeps its place among its neighbours instead of
    // jumping past them.
    if (Dragged && Dragged->FDragSplitting) {
        List.Move(D, DragIndex);
        D = DragIndex;
    }
    // Keeps the index used by GetToolbars in row and position order.
    DockVisibleList->Sort(CompareDockPositions);

    const int32_t Count = List.Count();
    std::vector<TPosDataRec> Data(static_cast<size_t>(Count));
    auto At = [&](int32_t I) -> TPosDataRec& { return Data[static_cast<size_t>(I)]; };
    int32_t Highest = GetHighestRow(false);
    for (int32_t I = 0; I < Count; ++I) {
        TTBCustomDockableWindow* Bar = Window(List, I);
        At(I).ActualRow = Bar->FDockRow;
        At(I).Row = ToolbarVisibleOnDock(Bar) ? Bar->FDockRow : -1;
        // Hidden windows are not placed below, so this becomes their effective position unchanged.
        At(I).Pos = Bar->FDockPos;
    }
    // Moves the windows from First on (or all but Except) that stand in Row
    // or after it one row down.
    auto ShiftRows = [&](int32_t Row, int32_t First, int32_t Except) {
        for (int32_t J = First; J < Count; ++J) {
            if (J == Except) continue;
            if (At(J).ActualRow >= Row) ++At(J).ActualRow;
            // Rows are never negative here, so the -1 of a window not shown is left alone.
            if (At(J).Row >= Row) ++At(J).Row;
        }
        // The loops over rows test Highest again on each turn, so they also reach the row that has
        // just been opened.
        ++Highest;
    };

    // Windows that take a row of their own: first those to be put in a new
    // row, then the full-size ones.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (int32_t Row = 0; Row <= Highest; ++Row)
            for (int32_t I = 0; I < Count; ++I) {
                if (At(I).ActualRow != Row) continue;
                TTBCustomDockableWindow* Bar = Window(List, I);
                const bool Alone = Pass == 0 ? Bar->FInsertRowBefore && !FLimitToOneRow : Bar->FFullSize;
                if (!Alone) continue;
                bool Shared = false;
                // Hidden windows count as sharing the row. If A, B and C stand in row 1 and B
                // wants a row of its own, B stays in row 1 while A, C and all later rows move down
                // by one.
                for (int32_t J = 0; J < Count; ++J) Shared |= J != I && At(J).ActualRow == Row;
                if (Shared) ShiftRows(Row, 0, I);
            }

    for (int32_t Row = 0; Row <= Highest;) {
        bool Used = false;
        for (int32_t I = 0; I < Count; ++I) Used |= At(I).ActualRow == Row;
        if (Used) {
            ++Row;
            continue;
        }
        for (int32_t I = 0; I < Count; ++I) {
            // Closes the gap: with rows 0 and 2 in use, row 2 becomes 1. Row is not advanced, so
            // the row that moved up is checked next. Rows holding only hidden windows count as
            // used and remain.
            if (At(I).ActualRow > Row) --At(I).ActualRow;
            if (At(I).Row > Row) --At(I).Row;
        }
        --Highest;
    }

    // The shown windows of Row, in list order.
    auto RowWindows = [&](int32_t Row) {
        std::vector<int32_t> Indexes;
        for (int32_t I = 0; I < Count; ++I)
            if (At(I).Row == Row) Indexes.push_back(I);
        return Indexes;
    };
    // Takes the free space before the windows of Row up to Last back, from
    // Last towards the start, until they end at Target; the space taken.
    auto RemoveSpace = [&](int32_t Row, int32_t Last, int32_t Target) {
        // Excess is how far the windows reach past Target. With spaces 10 and 30, sizes 100 and 50
        // and Target 170, they end at 190; the second space gives 20 and becomes 10. Sizes are not
        // touched, so the windows can still end past Target once the spaces are used up.
        int32_t Excess = -Target;
        const std::vector<int32_t> Indexes = RowWindows(Row);
        for (int32_t I : Indexes)
            if (I <= Last) Excess += At(I).PrecSpace + At(I).Size;
        int32_t Taken = 0;
        for (auto It = Indexes.rbegin(); It != Indexes.rend() && Excess > 0; ++It) {
            if (*It > Last) continue;
            const int32_t Take = std::min(At(*It).PrecSpace, Excess);
            At(*It).PrecSpace -= Take;
            Excess -= Take;
            Taken += Take;
        }
        return Taken;
    };

    for (int32_t Row = 0; Row <= Highest; ++Row) {
        int32_t Total = 0, InRow = 0, MinimumSum = 0;
        for (int32_t I = 0; I < Count; ++I) {
            if (At(I).Row != Row) continue;
            TTBCustomDockableWindow* Bar = Window(List, I);
            TPoint S{0, 0};
            Bar->ContentBaseSize(S);
            const int32_t Length = Vertical ? S.y + Bar->NonClientHeight() : S.x + Bar->NonClientWidth();
            TPosDataRec& P = At(I);
            P.FullSize = P.Size = Length;
            P.ShrinkMode = Bar->ShrinkModeOf();
            P.MinimumSize = 0;
            Bar->MinimumShrinkSize(P.MinimumSize);
            // A minimum above the full length would make the later cuts negative.
            P.MinimumSize = std::min(P.MinimumSize, P.FullSize);
            // Only chevron windows are counted at their least length; the others count in full
            // when deciding whether the row can hold them.
            MinimumSum += P.ShrinkMode == tbsmChevron ? P.MinimumSize : P.FullSize;
            // For a dock 300 long and minimums 120, 100 and 100, the third brings the sum to 320
            // and moves to a new row with those after it. The first window always stays, however
            // long, or new rows would be opened without end.
            if (InRow > 0 && MinimumSum > DockLength && !FLimitToOneRow) {
                ShiftRows(Row, I, -1);
                break;
            }
            Total += Length;
            ++InRow;
        }
        const std::vector<int32_t> Indexes = RowWindows(Row);
        // Positive when the row is too long for the dock, negative when there is room to spare. A
        // window moved on by the break above is not in Total.
        int32_t Overflow = Total - DockLength;

        int32_t Position = 0, PrevEnd = 0, DragPos = 0;
        MinimumSum = 0;
        for (int32_t I : Indexes) {
            TPosDataRec& P = At(I);
            TTBCustomDockableWindow* Bar = Window(List, I);
            // A full-size or stretching window at the start of the row begins at 0 whatever it
            // asked for, as it fills that space anyway.
            int32_t Wanted = Position == 0 && (Bar->FFullSize || Bar->FStretch) ? 0 : Bar->FDockPos;
            if (I == D) DragPos = Wanted;
            // Leaves the windows before it at least the room they need at their smallest.
            Wanted = std::max(Wanted, MinimumSum);
            if (Wanted > Position) {
                if (Overflow > 0) {
                    // A row that is too long has no room for gaps, so the window follows the
                    // previous one directly.
                    Wanted = Position;
                } else {
                    P.PrecSpace = Wanted - Position;
                    Position = Wanted;
                }
            }
            // If the previous window ends at 100 and this one asks for 70, Overlap is 30. It is
            // still placed at 100; the overlap only matters if the row must shrink.
            if (Wanted <= Position && Wanted < PrevEnd) P.Overlap = PrevEnd - Wanted;
            Position += P.Size;
            PrevEnd = Wanted + P.Size;
            MinimumSum += P.MinimumSize;
        }

        // The windows before the dragged one close up towards it; those after
        // it stay put.
        const auto InRowAt = std::find(Indexes.begin(), Indexes.end(), D);
        if (Overflow < 0 && InRowAt != Indexes.end() && InRowAt != Indexes.begin()) {
            const int32_t Removed = RemoveSpace(Row, *(InRowAt - 1), DragPos);
            if (Removed > 0) At(D).PrecSpace += Removed;
        }
        // Pulls the row back so that it ends within the dock, as far as the free spaces allow.
        if (!Indexes.empty()) RemoveSpace(Row, Indexes.back(), DockLength);

        if (Overflow > 0) {
            int32_t Take = 0;
            for (size_t K = 0; K < Indexes.size(); ++K) {
                TTBCustomDockableWindow* Bar = Window(List, Indexes[K]);
                if (Indexes.size() > 1 && Bar->FDragMode) Bar->FDragCanSplit = true;
                // What earlier windows could not give up is carried on to the next overlap, but
                // never more than the row still has to lose. For A 200 and B 150 in a dock of 300,
                // Overflow is 50; if B asks for 170, its overlap of 30 shrinks A to 170 and leaves
                // 20.
                Take = std::min(Take + At(Indexes[K]).Overlap, Overflow);
                // Goes back from the window just before this one, so the nearest neighbour gives
                // way first.
                for (size_t J = K; Take > 0 && J-- > 0;) {
                    TPosDataRec& P = At(Indexes[J]);
                    const int32_t Amount =
                        P.ShrinkMode == tbsmChevron ? std::max(std::min(Take, P.Size - P.MinimumSize), 0) : 0;
                    P.Size -= Amount;
                    Overflow -= Amount;
                    Take -= Amount;
                    // Windows before the dragged one are not shrunk to make room for those after
                    // it.
                    if (Indexes[J] == D) break;
                }
            }
        }
        // The rest is taken from the end of the row. Wrapping windows shrink only when alone in
        // the row, and fixed ones never, so a row may still run past the dock's end.
        for (auto It = Indexes.rbegin(); It != Indexes.rend() && Overflow > 0; ++It) {
            TPosDataRec& P = At(*It);
            if (P.ShrinkMode == tbsmNone || (P.ShrinkMode == tbsmWrap && Indexes.size() > 1)) continue;
            const int32_t Cut = std::min(P.Size - P.MinimumSize, Overflow);
            if (Cut <= 0) continue;
            P.Size -= Cut;
            Overflow -= Cut;
        }

        Position = 0;
        for (size_t K = 0; K < Indexes.size(); ++K) {
            TPosDataRec& P = At(Indexes[K]);
            TTBCustomDockableWindow* Bar = Window(List, Indexes[K]);
            if (Bar->FFullSize || Bar->FStretch) {
                // A filling window takes in the free space before it, which must then be cleared
                // or it would be added to the position as well.
                P.Size += P.PrecSpace;
                P.PrecSpace = 0;
            }
            Position += P.PrecSpace;
            if (Bar->FFullSize) P.Size = std::max(P.Size, DockLength);
            if (Bar->FStretch) {
                if (K + 1 < Indexes.size()) {
                    // Takes the gap before the next window and zeroes it: a stretching window of
                    // 100 with a gap of 30 after it becomes 130, and the next one starts right
                    // there.
                    P.Size += std::exchange(At(Indexes[K + 1]).PrecSpace, 0);
                } else {
                    P.Size = std::max(P.Size, DockLength - Position);
                }
            }
            P.Pos = Position;
            Position += P.Size;
        }
    }

    for (int32_t I = 0; I < Count; ++I) {
        TTBCustomDockableWindow* Bar = Window(List, I);
        Bar->FEffectiveDockRow = At(I).ActualRow;
        Bar->FEffectiveDockPos = At(I).Pos;
        if (FCommitNewPositions) {
            Bar->FDockRow = Bar->FEffectiveDockRow;
            Bar->FDockPos = Bar->FEffectiveDockPos;
            // Writes the sorted order back to DockList. List was copied from it and nothing has
            // been added or removed since, so the indexes match.
            DockList->SetItems(I, Bar);
        }
    }

    int32_t RowTop = 0;
    for (int32_t Row = 0; Row <= Highest; ++Row) {
        const std::vector<int32_t> Indexes = RowWindows(Row);
        int32_t Thickness = -1;
        for (int32_t I : Indexes) {
            TPosDataRec& P = At(I);
            TTBCustomDockableWindow* Bar = Window(List, I);
            const int32_t Old = Bar->FCurrentSize;
            // 0 stands for an unshrunk window; any other value is its shortened length, frame
            // included.
            Bar->FCurrentSize = P.Size >= P.FullSize ? 0 : P.Size;
            TPoint S{0, 0};
            if (P.ShrinkMode != tbsmNone && Bar->FCurrentSize != Old) {
                // A changed length can change the thickness too, as when buttons wrap onto more
                // lines, so the content is measured anew and laid out again.
                S = Bar->ComputeContentSize(false, DockKindOf(this, false), false, this);
                P.NeedArrange = true;
            } else if (P.ShrinkMode == tbsmWrap && P.Size < P.FullSize) {
                // Still wrapped at the same length, so the present bounds without the frame give
                // the content size; the base size would be that of the unwrapped window.
                S = {Bar->Width() - Bar->NonClientWidth(), Bar->Height() - Bar->NonClientHeight()};
            } else {
                Bar->ContentBaseSize(S);
            }
            const int32_t Cross = Vertical ? S.x : S.y;
            Bar->FLastRowSize = Cross;
            Thickness = std::max(Thickness, Cross);
        }
        // A row without shown windows takes no room. Otherwise the border is added on both sides:
        // content 22 thick with a border of 2 gives 26, the same for every window in the row.
        Thickness = Thickness < 0 ? 0 : Thickness + 2 * DockedBorderSize();
        for (int32_t I : Indexes) {
            TPosDataRec& P = At(I);
            TTBCustomDockableWindow* Bar = Window(List, I);
            ++Bar->FUpdatingBounds;
            TFinally Updated([Bar] { --Bar->FUpdatingBounds; });
            // The length worked out above is put back after the calls below, whatever they do to
            // it.
            const int32_t Keep = Bar->FCurrentSize;
            if (P.NeedArrange) Bar->FArrangeNeeded = true;
            if (Vertical)
                Bar->SetBounds(RowTop, P.Pos, Thickness, P.Size);
            else
                Bar->SetBounds(P.Pos, RowTop, P.Size, Thickness);
            // Lays the window out here only if the request is still open after SetBounds.
            if (Bar->FArrangeNeeded) Bar->ResizeForState();
            Bar->FCurrentSize = Keep;
        }
        RowTop += Thickness;
    }
    if (Vertical)
        ChangeDockSize(RowTop + FNonClientWidth, Height());
    else
        ChangeDockSize(Width(), RowTop + FNonClientHeight);
}

// ---- Painting and messages --------------------------------------------------------------------

void TTBDock::PaintBackgroundRect(HDC DC, const TRect& R) {
    if (FBackground) FBackground->PaintRect(DC, R);
}

bool TTBDock::HasBackgroundImage() { return FBackground && FBackground->HasImage(); }

void TTBDock::DrawNonClientArea(bool DrawToDC, HDC DC, HRGN Region) {
    if (!HandleAllocated()) return;
    const TNonClientDC NonClient(FHandle, DrawToDC, DC, Region);
    HDC PaintDC = NonClient.Handle();
    const TRect R = NonClient.WindowRect();
    TRect F = R;
    if (!FBoundLines.Empty() && (ComponentState().Contains(csDesigning) || AnyToolbarShown())) {
        // LineTo leaves out the end point, so lines drawn to R.right or R.bottom end on the last
        // pixel inside.
        auto Line = [&](int SysColor, int X1, int Y1, int X2, int Y2) {
            HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(SysColor));
            HGDIOBJ Old = SelectObject(PaintDC, Pen);
            MoveToEx(PaintDC, X1, Y1, nullptr);
            LineTo(PaintDC, X2, Y2);
            SelectObject(PaintDC, Old);
            DeleteObject(Pen);
        };
        if (FBoundLines.Contains(blTop)) {
            Line(COLOR_BTNSHADOW, R.left, R.top, R.right, R.top);
            ++F.top;
        }
        if (FBoundLines.Contains(blLeft)) {
            Line(COLOR_BTNSHADOW, R.left, R.top, R.left, R.bottom);
            ++F.left;
        }
        if (FBoundLines.Contains(blBottom)) {
            Line(COLOR_BTNHIGHLIGHT, R.left, R.bottom - 1, R.right, R.bottom - 1);
            --F.bottom;
        }
        if (FBoundLines.Contains(blRight)) {
            Line(COLOR_BTNHIGHLIGHT, R.right - 1, R.top, R.right - 1, R.bottom);
            --F.right;
        }
    }
    TRect Client;
    GetClientRect(FHandle, &Client);
    // Turns the client rectangle into window coordinates, which a window DC uses: first to the
    // screen, then back by the window's corner.
    MapWindowPoints(FHandle, nullptr, reinterpret_cast<POINT*>(&Client), 2);
    TRect Window;
    GetWindowRect(FHandle, &Window);
    OffsetRect(&Client, -Window.left, -Window.top);
    if (!IsRectEmpty(&Client)) {
        // The lines already cover the whole frame, so nothing is left to fill. Otherwise the
        // client area is cut out and the remaining strip gets the dock's colour, as when the
        // insets exist but no window is shown and the lines are not drawn.
        if (EqualRect(&Client, &F)) return;
        ExcludeClipRect(PaintDC, Client.left, Client.top, Client.right, Client.bottom);
    }
    HBRUSH Brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(PaintDC, &F, Brush);
    DeleteObject(Brush);
}

void TTBDock::PaintNonClient(HWND, HDC DC, LPARAM AppData) {
    reinterpret_cast<TTBDock*>(AppData)->DrawNonClientArea(true, DC, nullptr);
}

void TTBDock::EraseWithBackground(TMessage& Message) {
    if (!HasBackgroundImage()) return TCustomControl::Dispatch(Message);
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    TRect R = ClientRect();
    TRect Window;
    GetWindowRect(FHandle, &Window);
    // The distance from the window's corner to the client's covers the left and top bound lines,
    // which Left and Top do not include.
    const TPoint Origin = ClientOrigin();
    // The image lines up with the parent's client origin.
    OffsetRect(&R, -Left() - (Origin.x - Window.left), -Top() - (Origin.y - Window.top));
    const TRect Client = ClientRect();
    const int Saved = SaveDC(DC);
    IntersectClipRect(DC, Client.left, Client.top, Client.right, Client.bottom);
    PaintBackgroundRect(DC, R);
    RestoreDC(DC, Saved);
    // Tells Windows that the background has been erased.
    Message.Result = 1;
}

void TTBDock::ForwardToFloatingBars(TMessage& Message) {
    for (int32_t I = 0; I < DockList->Count(); ++I) {
        TTBCustomDockableWindow* Bar = Window(*DockList, I);
        if (!Bar->Floating() || !Bar->CanFocus()) continue;
        // A menu key goes only to windows that declare csMenuEvents; dialog keys go to any
        // floating window that can take the focus.
        if (Message.Msg == WM_SYSCOMMAND && !Bar->ControlStyle().Contains(csMenuEvents)) continue;
        Message.Result = Bar->Perform(Message.Msg, Message.WParam, Message.LParam);
        // The first window to answer with a nonzero result ends the search.
        if (Message.Result != 0) return;
    }
}

void TTBDock::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCCALCSIZE: {
        TCustomControl::Dispatch(Message);
        // LParam points to a RECT or to NCCALCSIZE_PARAMS, which begins with one, so the cast
        // suits both forms. The inherited call has to come first, as the insets apply to its
        // result.
        RECT& R = *reinterpret_cast<RECT*>(Message.LParam);
        if (FBoundLines.Contains(blTop)) ++R.top;
        if (FBoundLines.Contains(blBottom)) --R.bottom;
        if (FBoundLines.Contains(blLeft)) ++R.left;
        if (FBoundLines.Contains(blRight)) --R.right;
        return;
    }
    case WM_NCPAINT:
        DrawNonClientArea(false, nullptr, reinterpret_cast<HRGN>(Message.WParam));
        return;
    case WM_PRINT:
        ProcessPrintMessage(FHandle, Message, PaintNonClient, reinterpret_cast<LPARAM>(this));
        return;
    case WM_ERASEBKGND:
        EraseWithBackground(Message);
        return;
    case WM_MOVE:
        TCustomControl::Dispatch(Message);
        // The image is aligned to the parent, so a moved dock shows another part of it; a plain
        // background looks the same anywhere.
        if (HasBackgroundImage()) InvalidateBackgrounds();
        return;
    case CM_SYSCOLORCHANGE:
        TCustomControl::Dispatch(Message);
        if (FBackground) FBackground->SystemColorsChanged();
        return;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing.
        if ((Message.WParam & 0xFFF0) == SC_KEYMENU) ForwardToFloatingBars(Message);
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        ForwardToFloatingBars(Message);
        // The standard handling gets the key only if no floating window took it.
        if (Message.Result == 0) TCustomControl::Dispatch(Message);
        return;
    }
    TCustomControl::Dispatch(Message);
}
