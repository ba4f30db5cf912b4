// The viewer's layout for its room, its scroll bars and how the user
// scrolls: bars, keys, the wheel, touch panning and the mouse scrolling loop.
#include <algorithm>
#include <cstdlib>

#include "frame/Forms.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/pictures/ScrollCursors.h"
#include "html/viewer/HtmlViewer.h"

namespace {

// The scrolling loop steps at most this often (milliseconds); the time of
// its last step is one for the process.
constexpr DWORD ScrollStepInterval = 100;
DWORD LastScrollStep = 0;

// Sets PageSize and Max in the order that keeps the page within the range.
void SetBarRange(TScrollBar& Bar, int32_t PageSize, int32_t Max) {
    // With Max going from 1000 to 400 and a page of 300, the page is set first, while the old Max
    // still covers it. With Max going from 100 to 2000 and a page of 500, Max has to grow before
    // the page fits.
    if (PageSize < Bar.Max()) {
        Bar.SetPageSize(PageSize);
        Bar.SetMax(Max);
    } else {
        Bar.SetMax(Max);
        Bar.SetPageSize(PageSize);
    }
}

}  // namespace

// ---- Layout and the bars ----------------------------------------------------------

TScrollRoom THtmlViewer::ScrollRoom() {
    TScrollRoom Room;
    Room.ViewerWidth = Width();
    Room.ViewerHeight = Height();
    // Both sides of the border together, as outer width less client width.
    Room.BorderWidth = FBorderPanel->Width() - FBorderPanel->ClientWidth();
    Room.BarWidth = sbWidth;
    Room.HorizontalAllowed = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    Room.VerticalAllowed = FScrollBars == ssVertical || FScrollBars == ssBoth;
    Room.AlwaysVertical = FOptions.Contains(htShowVScroll);
    return Room;
}

TScrollArrangement THtmlViewer::GetScrollArrangement(int32_t CW, int32_t CH) {
    return ArrangeScrollBars(ScrollRoom(), CW, CH);
}

// Lays the sections out for the room left by border and bars, stores the resulting size and places
// the bars. It doesn't guard against re-entry or keep the scroll position; callers switch
// processing on and restore the position themselves.
void THtmlViewer::LayoutDocument() {
    HandleNeeded();
    const bool WasDontDraw = FViewerState.Contains(vsDontDraw);
    FViewerState.Include(vsDontDraw);
    try {
        const TScrollRoom Room = ScrollRoom();
        // The height is worked out as if the content were empty, before its real size is known.
        const int32_t RoomHeight = ArrangeScrollBars(Room, 0, 0).Height;
        const std::unique_ptr<ThtMeasuringCanvas> Measuring = CreateMeasuringCanvas(FPaintPanel->Canvas());
        // The width to lay out for depends on whether a vertical bar is needed, and that depends
        // on the height the layout gives. The layout is therefore passed in as a function of the
        // width.
        const TLaidOutSize Size = LayOutForScrollBars(Room, [&](int32_t LayoutWidth) {
            TLaidOutSize Laid;
            int32_t Curs = 0;
            Laid.MaxVertical =
                FSectionList->DoLogic(Measuring.get(), 0, LayoutWidth, RoomHeight, 0, Laid.ScrollWidth, Curs);
            return Laid;
        });
        FScrollWidth = Size.ScrollWidth;
        FMaxVertical = Size.MaxVertical;
        UpdateScrollBars();
    } catch (...) {
        ChangeViewerState(vsDontDraw, WasDontDraw);
        throw;
    }
    ChangeViewerState(vsDontDraw, WasDontDraw);
}

void THtmlViewer::UpdateScrollBars() {
    TScrollArrangement R;
    // Placing the panel can change the border panel's room once.
    for (int Pass = 0; Pass < 2; ++Pass) {
        // The limit is written back to the field, so a width of 250000 counts as 100000 for the
        // bars and for the automatic size too.
        if (FScrollWidth > 99999) FScrollWidth = 100000;
        R = GetScrollArrangement(FScrollWidth, FMaxVertical);
        // An aligned panel would be placed by its parent and not by the bounds set next.
        FPaintPanel->SetAlign(alNone);
        FPaintPanel->SetBounds(R.BorderOffset, R.BorderOffset, R.Width, R.Height);
        const TRect Wanted = Bounds(R.BorderOffset, R.BorderOffset, R.Width, R.Height);
        const TRect Placed = FPaintPanel->BoundsRect();
        // If the panel sits where it was asked to, the arrangement holds. Otherwise it is worked
        // out once more from the room as it is now.
        if (EqualRect(&Placed, &Wanted)) break;
    }
    const bool Designing = ComponentState().Contains(csDesigning);
    const TRect Panel = FPaintPanel->BoundsRect();

    FHScrollBar->SetVisible(R.HBar);
    if (R.HBar || Designing) {
        FHScrollBar->SetBounds(Panel.left, Panel.bottom, RectWidth(Panel), sbWidth);
        // A page step is one small step short of the visible width, so some of the old view stays
        // in sight: a width of 600 and a small step of 20 give 580. It is never less than 16.
        FHScrollBar->SetLargeChange(std::max(16, R.Width - FHScrollBar->SmallChange()));
        FHScrollBar->SetEnabled(R.Width < FScrollWidth);
    }
    // The range is set for a hidden bar as well, because the scroll methods read Position and Max
    // from the bar whether it shows or not. The page is limited to the content, so it can't exceed
    // Max.
    SetBarRange(*FHScrollBar, std::min(R.Width, FScrollWidth), FScrollWidth);

    FVScrollBar->SetVisible(R.VBar);
    if (R.VBar || Designing) {
        FVScrollBar->SetBounds(Panel.right, Panel.top, sbWidth, RectHeight(Panel));
        FVScrollBar->SetLargeChange(std::max(16, R.Height - FVScrollBar->SmallChange()));
        FVScrollBar->SetEnabled(R.Height < FMaxVertical);
    }
    SetBarRange(*FVScrollBar, std::min(R.Height, FMaxVertical), FMaxVertical);
}

void THtmlViewer::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    // While the component is loading, or before it has a window, only the setting is stored.
    if (!ComponentState().Contains(csLoading) && HandleAllocated()) {
        SwitchProcessing(true);
        try {
            LayoutDocument();
        } catch (...) {
            SwitchProcessing(false);
            throw;
        }
        SwitchProcessing(false);
    }
    Invalidate();
}

void THtmlViewer::WMSize(TMessage& Message) {
    // The inherited handling comes first, so that the layout below sees the new size.
    THtBase::Dispatch(Message);
    if (FViewerState.Contains(vsCreating)) return;
    // RelayoutAtPosition would return at once during processing, so only the bars are fitted to
    // the new size here.
    if (InProcessing())
        UpdateScrollBars();
    else
        RelayoutAtPosition();
    // A taller window can leave the old position past the end. Scrolling to the current position
    // again brings it back into range; the next statement does the same sideways.
    VScrollTo(FVScrollBar->Position());
    FHScrollBar->SetPosition(
        std::max(0, std::min(FHScrollBar->Position(), FHScrollBar->Max() - FPaintPanel->Width())));
}

// ---- Scroll positions --------------------------------------------------------------

void THtmlViewer::VScrollTo(int32_t Y) {
    Y = std::max(0, std::min(Y, FMaxVertical - FPaintPanel->Height()));
    FVScrollBar->SetPosition(Y);
    FSectionList->SetYOffset(Y);
    FPaintPanel->Invalidate();
}

// Each direction goes through the bar's own scroll handler before the bar is set. A part that is
// zero leaves its bar alone.
void THtmlViewer::ScrollXY(TSize Delta) {
    if (Delta.cy != 0) {
        int32_t P = FVScrollBar->Position() + Delta.cy;
        VScrollBarScroll(this, scPosition, P);
        FVScrollBar->SetPosition(P);
    }
    if (Delta.cx != 0) {
        int32_t P = FHScrollBar->Position() + Delta.cx;
        HScrollBarScroll(this, scPosition, P);
        FHScrollBar->SetPosition(P);
    }
}

// Packs the place into one number: the section's index plus one in the high 16 bits, the offset
// within the section in the low 16. Index 2 with an offset of 30 gives 3 * 65536 + 30 = 196638. If
// no section is found, the plain pixel position is returned.
int32_t THtmlViewer::Position() {
    const int32_t Y = FVScrollBar->Position();
    int32_t Top = 0, Index = 0;
    if (!FSectionList->FindSectionAtPosition(Y, Top, Index)) return Y;
    return static_cast<int32_t>((static_cast<uint32_t>(Index + 1) << 16) | (static_cast<uint32_t>(Y - Top) & 0xFFFF));
}

void THtmlViewer::SetPosition(int32_t Value) {
    // The reverse of Position: 196638 gives section 3, index 2, and offset 30. If that section now
    // starts at 500, the view scrolls to 530. A high part of 0 marks a plain pixel position.
    const uint32_t Section = static_cast<uint32_t>(Value) >> 16;
    if (Section == 0) {
        VScrollTo(Value);
        return;
    }
    const int64_t Index = static_cast<int64_t>(Section) - 1;
    // A position from a longer document may name a section that doesn't exist here; the view then
    // stays where it is.
    if (Index >= FSectionList->PositionList.Count()) return;
    VScrollTo((Value & 0xFFFF) + FSectionList->PositionList[static_cast<int32_t>(Index)]->YPosition());
}

void THtmlViewer::SetVScrollBarPosition(int32_t Value) {
    Value = std::min(std::max(Value, 0), FMaxVertical - FPaintPanel->Height());
    if (Value != FVScrollBar->Position()) VScrollTo(Value);
}

void THtmlViewer::SetHScrollBarPosition(int32_t Value) {
    Value = std::min(std::max(Value, 0), FHScrollBar->Max() - FPaintPanel->Width());
    FHScrollBar->SetPosition(Value);
    Invalidate();
}

int32_t THtmlViewer::VScrollBarRange() {
    // A pending re-parse is done first, so that the range belongs to the text about to be shown.
    Retext();
    return FMaxVertical - FPaintPanel->Height();
}

int32_t THtmlViewer::HScrollBarRange() {
    Retext();
    return FHScrollBar->Max() - FPaintPanel->Width();
}

// ---- Automatic size -----------------------------------------------------------------

void THtmlViewer::UpdateSize() {
    if (!AutoSize()) return;
    // The bars are hidden before the resize because CanAutoSize adds the room of each visible bar.
    FHScrollBar->SetVisible(false);
    FVScrollBar->SetVisible(false);
    SetBounds(Left(), Top(), FScrollWidth + 2, FMaxVertical + 2);
}

bool THtmlViewer::CanAutoSize(int& NewWidth, int& NewHeight) {
    // In the designer an empty viewer keeps its size instead of shrinking to nothing.
    if (ComponentState().Contains(csDesigning) && (FMaxVertical <= 0 || FScrollWidth <= 0)) return true;
    const TScrollArrangement R = GetScrollArrangement(FScrollWidth, FMaxVertical);
    // A dimension is set only where the alignment leaves it free; with alTop, for instance, the
    // width stays as it is. A content width of 400, a border of 2 and a visible bar of 16 give
    // 418.
    if (Align() == alNone || Align() == alLeft || Align() == alRight)
        NewWidth = FScrollWidth + R.BorderWidth + (FVScrollBar->Visible() ? FVScrollBar->Width() : 0);
    if (Align() == alNone || Align() == alTop || Align() == alBottom)
        NewHeight = FMaxVertical + R.BorderWidth + (FHScrollBar->Visible() ? FHScrollBar->Height() : 0);
    return true;
}

// ---- Keys, wheel and touch -------------------------------------------------------

void THtmlViewer::KeyDown(WORD& Key, TShiftState Shift) {
    THtBase::KeyDown(Key, Shift);
    // Any key ends middle-button scrolling and does nothing else here.
    if (FViewerState.Contains(vsMiddleScrollOn)) {
        ChangeViewerState(vsMiddleScrollOn, false);
        SetPaintPanelCursor(Cursor());
        return;
    }
    const bool NoShift = Shift.Empty();
    if (Key == VK_F5 && NoShift) {
        // Inside a frame the owner reloads, otherwise the viewer does so itself.
        if (FFrameOwner)
            FFrameOwner->Reload();
        else
            Reload();
    }

    const int32_t P = FVScrollBar->Position();
    const int32_t Large = FVScrollBar->LargeChange(), Small = FVScrollBar->SmallChange();
    int32_t Target = P;
    switch (Key) {
    case VK_SPACE:
        if (NoShift)
            Target = P + Large;
        else if (Shift == TShiftState{ssShift})
            Target = P - Large;
        break;
    case VK_PRIOR:
        if (NoShift) Target = P - Large;
        break;
    case VK_NEXT:
        if (NoShift) Target = P + Large;
        break;
    case VK_END:
        // Aims past the end on purpose; the limit below turns it into the last full page.
        if (Shift == TShiftState{ssCtrl}) Target = FMaxVertical;
        break;
    case VK_HOME:
        if (Shift == TShiftState{ssCtrl}) Target = 0;
        break;
    case VK_UP:
        if (NoShift) Target = P - Small;
        break;
    case VK_DOWN:
        if (NoShift) Target = P + Small;
        break;
    }
    Target = std::max(0, std::min(std::max(Target, 0), FMaxVertical - FPaintPanel->Height()));
    if (Target != P) {
        FVScrollBar->SetPosition(Target);
        FSectionList->SetYOffset(Target);
        // A fixed background must not move along with the text, so the whole panel is painted
        // again. The same goes for longer moves and for a step cut short at either end.
        if (FViewerState.Contains(vsBGFixed) || std::abs(Target - P) != Small) {
            FPaintPanel->Invalidate();
        } else {
            // One line: the pixels shown move, only the uncovered strip paints.
            ScrollWindow(FPaintPanel->Handle(), 0, P - Target, nullptr, nullptr);
            FPaintPanel->Update();
        }
    }

    const int32_t HP = FHScrollBar->Position();
    int32_t HTarget = HP;
    if (NoShift && Key == VK_LEFT) HTarget = HP - FHScrollBar->SmallChange();
    if (NoShift && Key == VK_RIGHT) HTarget = HP + FHScrollBar->SmallChange();
    HTarget = std::max(0, std::min(std::max(HTarget, 0), FHScrollBar->Max() - FPaintPanel->Width()));
    if (HTarget != HP) {
        FHScrollBar->SetPosition(HTarget);
        FPaintPanel->Invalidate();
    }
}

bool THtmlViewer::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    // The inherited handling, with any handler set there, comes first and can use up the wheel.
    if (THtBase::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (FOptions.Contains(htNoWheelMouse)) return false;
    bool Handled = false;
    PaintPanelMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    return Handled;
}

void THtmlViewer::PaintPanelMouseWheel(TObject*, TShiftState, int WheelDelta, TPoint, bool& Handled) {
    // A document that fits the panel leaves the wheel unhandled, so that something else may
    // scroll.
    Handled = FMaxVertical > FPaintPanel->Height();
    if (!Handled) return;
    SetVScrollBarPosition(VScrollBarPosition() + WheelScrollDistance(WheelDelta, Mouse().WheelScrollLines()));
}

void THtmlViewer::PaintPanelGesture(TObject*, const TGestureEventInfo& EventInfo, bool& Handled) {
    if (EventInfo.GestureID != igiPan) return;
    // The first event of a pan only records where the finger is, as there is no earlier point to
    // measure from.
    if (!EventInfo.Flags.Contains(gfBegin)) {
        const TInteractiveGestureOptions& Options = FPaintPanel->Touch().InteractiveGestureOptions;
        TSize Delta{0, 0};
        if (Options.Contains(igoPanSingleFingerHorizontal)) Delta.cx = FLastEventInfo.Location.x - EventInfo.Location.x;
        // The content follows the finger: going from y 300 to 270 gives 30 and scrolls down by 30.
        // The last event is stored each time, so each step counts only the movement since then.
        if (Options.Contains(igoPanSingleFingerVertical)) Delta.cy = FLastEventInfo.Location.y - EventInfo.Location.y;
        ScrollXY(Delta);
        Handled = true;
    }
    FLastEventInfo = EventInfo;
}

void THtmlViewer::HoverTimerTick(TObject*) {
    if (!FHTMLTimer->Enabled()) return;
    // The timer fires once per start, also when the mouse turns out to be still inside.
    FHTMLTimer->SetEnabled(false);
    if (FPaintPanel->HandleAllocated()) {
        POINT Pt;
        if (!GetCursorPos(&Pt)) return;
        if (WindowFromPoint(Pt) == FPaintPanel->Handle()) return;  // still inside
    }
    FSectionList->CancelActives();
    // Without a link under the mouse there is nothing to take back, so the handler gets its empty
    // address only once after a link.
    if (FURL.empty()) return;
    FURL.clear();
    FTarget.clear();
    if (OnHotSpotCovered) OnHotSpotCovered(this, String());
}

// ---- Middle-button and drag scrolling ------------------------------------------------

void THtmlViewer::SetPaintPanelCursor(TCursor Value) { FPaintPanel->SetCursor(Value); }

void THtmlViewer::StartMouseScrolling() {
    ChangeViewerState(vsMouseScrolling, true);
    // Posting lets the mouse handler finish before the loop runs. The flag is set first, and the
    // move handlers check it, so further moves don't post a second message.
    PostMessageW(Handle(), WM_MOUSE_SCROLL, 0, 0);
}

void THtmlViewer::MiddleScrollPress(int Y) {
    if (FViewerState.Contains(vsMiddleScrollOn) || FOptions.Contains(htNoWheelMouse)) return;
    ChangeViewerState(vsMiddleScrollOn, true);
    // The place of the press is the anchor: distance and direction of the scrolling are measured
    // from it.
    MiddleY = Y;
    SetPaintPanelCursor(UpDownCursor);
}

// Returns true if the press was used up by ending the scroll mode. With both flags cleared, a
// running loop stops at its next check.
bool THtmlViewer::EndMiddleScrollByPress() {
    if (!FViewerState.Contains(vsMiddleScrollOn)) return false;
    ChangeViewerState(vsMiddleScrollOn, false);
    ChangeViewerState(vsMouseScrolling, false);
    SetPaintPanelCursor(Cursor());
    return true;
}

bool THtmlViewer::MiddleScrollMove(int Y) {
    if (!FViewerState.Contains(vsMiddleScrollOn)) return false;
    // The mouse has to be more than 20 pixels from the anchor. KeepScrolling uses the same
    // distance; with a larger one there, the loop would end as soon as it started.
    if (!FViewerState.Contains(vsMouseScrolling) && std::abs(Y - MiddleY) > 20) StartMouseScrolling();
    return true;
}

bool THtmlViewer::MiddleScrollRelease(TMouseButton Button, int Y) {
    if (!FViewerState.Contains(vsMiddleScrollOn)) return false;
    // A release on the line of the press was a click and leaves the mode on. A release elsewhere
    // ends a drag: with MiddleY 200, letting go at 200 goes on and at 260 stops.
    if (Button != mbMiddle || Y != MiddleY) {
        ChangeViewerState(vsMiddleScrollOn, false);
        SetPaintPanelCursor(Cursor());
    }
    return true;
}

void THtmlViewer::DragScrollMove(int Y) {
    if (!FViewerState.Contains(vsMouseScrolling) && (Y <= 0 || Y >= Height())) StartMouseScrolling();
}

// Scrolls for as long as the mouse stays outside the view during a selection, or away from the
// anchor in middle-button mode. Messages are handled between the steps, since only they can clear
// the flags that keep the loop going.
void THtmlViewer::MouseScrollLoop() {
    // A message handled below may free the viewer: nothing of it is touched then.
    const std::shared_ptr<bool> Alive = FAlive;
    // Makes the first step due at once instead of after an interval.
    LastScrollStep = 0;
    auto CursorInPanel = [this] {
        POINT Screen{0, 0};
        GetCursorPos(&Screen);
        return FPaintPanel->ScreenToClient(TPoint{Screen.x, Screen.y});
    };
    TPoint Pt = CursorInPanel();
    auto KeepScrolling = [&] {
        const bool Dragging = FViewerState.Contains(vsMouseScrolling) && FViewerState.Contains(vsLeftButtonDown) &&
                              (Pt.y < 1 || Pt.y > Height());
        const bool Middle = FViewerState.Contains(vsMiddleScrollOn) && std::abs(Pt.y - MiddleY) > 20;
        return Dragging || Middle;
    };
    while (KeepScrolling()) {
        // The unsigned difference stays right when the tick count wraps around to zero.
        if (GetTickCount() - LastScrollStep > ScrollStepInterval) {
            LastScrollStep = GetTickCount();
            int32_t Step;
            if (FViewerState.Contains(vsLeftButtonDown)) {
                Step = DragScrollStep(Pt.y, Height(), FVScrollBar->SmallChange());
            } else {
                bool Up = false;
                Step = MiddleScrollStep(Pt.y, MiddleY, Up);
                SetPaintPanelCursor(Up ? UpOnlyCursor : DownOnlyCursor);
            }
            const int32_t Y =
                std::max(0, std::min(FVScrollBar->Position() + Step, FMaxVertical - FPaintPanel->Height()));
            FSectionList->SetYOffset(Y);
            VScrollTo(Y);
            ExtendSelectionTo(Pt.x, Pt.y);
            FPaintPanel->Invalidate();
            // The mouse is read again after the step, so the next check and step use its present
            // place.
            Pt = CursorInPanel();
        }
        // Sleep until input arrives or the next step is due, then let the
        // messages change the flags that end the loop.
        const DWORD Since = GetTickCount() - LastScrollStep;
        // If 30 ms have passed since the last step, the wait is at most 70 ms; with a step already
        // due it is 0. Waiting this way keeps the loop from using up the processor.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, Since >= ScrollStepInterval ? 0 : ScrollStepInterval - Since,
                                  QS_ALLINPUT);
        for (int I = 0; I < 4; ++I) {
            Application->ProcessMessages();
            // Checked after every round, because each one may run a handler that frees the viewer.
            // Alive is a local share of the flag and outlives it.
            if (!*Alive) return;
        }
    }
    ChangeViewerState(vsMouseScrolling, false);
    // Middle-button mode may still be on when the mouse has only come back near the anchor; its
    // resting cursor then replaces the arrow for one direction.
    if (FViewerState.Contains(vsMiddleScrollOn)) SetPaintPanelCursor(UpDownCursor);
}
