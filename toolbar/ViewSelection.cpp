// Views in the modal loop: the selection and the mouse, child popups and
// their timers, navigation keys and accelerators, and how the loop ends.
#include <memory>

#include "frame/Forms.h"
#include "toolbar/Popup.h"

namespace {

// In milliseconds: resting on a scroll arrow gives about ten steps a second.
constexpr uint32_t ScrollInterval = 100;

bool HasStyle(const TTBItemViewer* Viewer, TTBItemStyleEnum Style) {
    return Viewer->Item()->ItemStyle().Contains(Style);
}

// Clipped viewers count too, so the keyboard can reach items scrolled out of sight;
// ScrollSelectedIntoView then brings them in.
bool Reachable(const TTBItemViewer* Viewer) { return Viewer->Show() || Viewer->Clipped(); }

// Whether Viewer's caption answers Key in a pass of the accelerator search.
bool AccelMatches(TTBItemViewer* Viewer, Char Key, bool Primary, bool Enabled) {
    TTBCustomItem* Item = Viewer->Item();
    if (!Reachable(Viewer) || !HasStyle(Viewer, tbisSelectable) || Item->Enabled() != Enabled || !Item->Visible() ||
        !Viewer->ShowsCaption())
        return false;
    const String Caption = Viewer->DisplayCaption();
    if (Caption.empty()) return false;
    const Char Accel = FindAccelChar(Caption);
    // The first kind of pass accepts only a marked accelerator, compared without regard to case.
    if (Primary) return Accel != 0 && LowerChar(Accel) == LowerChar(Key);
    // The fallback takes the first letter, but only of captions with no accelerator: a plain
    // "Copy" answers C here, while a caption with a marked letter does not answer to its first
    // one.
    return Accel == 0 && Key != L' ' && LowerChar(Caption[0]) == LowerChar(Key);
}

}  // namespace

// ---- Selection and the mouse ------------------------------------------------------------

void TTBView::Select(TTBItemViewer* Value, bool ViaMouse) {
    // The old selection is kept because its drawing and notifications are handled on both sides of
    // the change to FSelected.
    TTBItemViewer* Old = FSelected;
    if (Value != Old) {
        // The mouse came back into a submenu: the path to it is selected again.
        if (Value && FParentView && FParentView->FOpenViewer &&
            FParentView->FOpenViewer != FParentView->FSelected) {
            // The value is the parent's own FOpenViewer, so that call does not close the child
            // popups, and this view survives it. Its timers are stopped because either one could
            // still replace or close this submenu.
            FParentView->Select(FParentView->FOpenViewer, false);
            FParentView->StopViewTimer(vtCloseSubmenu);
            FParentView->StopViewTimer(vtOpenSubmenu);
        }
        if (FState.Contains(vsModal)) {
            if (FIsToolbar || !ViaMouse) {
                StopViewTimer(vtCloseSubmenu);
                // On a toolbar or by keyboard the old submenu closes at once. With the mouse in a
                // popup it gets a delay, so the pointer can cross other items on its way to the
                // submenu.
                if (Value != FOpenViewer) CloseChildPopups();
            } else if (FOpenViewer && !FActiveTimers.Contains(vtCloseSubmenu)) {
                // An open submenu closes only if the mouse stays on another item.
                StartViewTimer(vtCloseSubmenu, ReadMenuShowDelay());
            }
        }
        // Must come before FSelected changes, since it redraws the viewer that held the capture.
        CancelCapture();
        if (Old) Old->SelectionLeft();
        FSelected = Value;
        FSelectedViaMouse = ViaMouse;
    }

    bool MouseOver = false;
    if (Value && FWindow) {
        // The position is tested afresh, because a selection made by keyboard may lie far from the
        // pointer.
        const TPoint P = MessagePosPoint();
        if (FindDragTarget(P, true) == FWindow) {
            MouseOver = ViewerFromPoint(FWindow->ScreenToClient(P)) == Value;
            if (MouseOver && FCapture) {
                const TPoint InViewer = Value->ScreenToClient(P);
                // While the button is held, only the button part counts as under the mouse, so
                // sliding off it releases the pushed look.
                MouseOver = Value->InButtonPart(InViewer.x, InViewer.y);
            }
        }
    }
    if (Value == Old) {
        // With the selection unchanged, only the mouse-over flag can differ. It alters the pushed
        // look just during capture, hence the narrow test for redrawing.
        if (MouseOver == FMouseOverSelected) return;
        FMouseOverSelected = MouseOver;
        if (Value && FCapture && HasStyle(Value, tbisRedrawOnMouseOverChange)) Invalidate(Value);
        return;
    }
    FMouseOverSelected = MouseOver;
    if (Old && HasStyle(Old, tbisRedrawOnSelChange)) Invalidate(Old);
    if (Value) {
        if (HasStyle(Value, tbisRedrawOnSelChange)) Invalidate(Value);
        Value->SelectionEntered();
    }
    // Needs the new FSelected, from which the event's child number is worked out.
    NotifyFocusEvent();

    if (!FState.Contains(vsModal)) return;
    if (!FIsToolbar) {
        // Each change of selection restarts the wait, so a submenu opens only when the pointer
        // rests on its item.
        StopViewTimer(vtOpenSubmenu);
        if (ViaMouse && Value && HasStyle(Value, tbisSubmenu)) StartViewTimer(vtOpenSubmenu, ReadMenuShowDelay());
    } else if (Value) {
        // Reaching a title with the mouse in a toolbar view that has a parent turns menu-bar mode
        // on; CancelChildPopups turns it off.
        if (ViaMouse && FParentView) FState.Include(vsDropDownMenus);
        // In menu-bar mode each title opens as it is reached; by keyboard
        // with its first item selected.
        if (FState.Contains(vsDropDownMenus) && (ViaMouse || !HasStyle(Value, tbisNoAutoOpen)))
            OpenChildPopup(!ViaMouse);
    }
}

void TTBView::UpdateSelection(const TPoint& P, bool AllowNewSelection) {
    ValidatePositions();
    // NoPointX stands for no position. EnterToolbarLoop passes it to drop the selection once its
    // loop is over.
    const bool HasPoint = P.x != NoPointX;
    TTBItemViewer* NewSelected;
    if (FCapture) {
        // The pressed item stays selected wherever the pointer goes; Select then updates only the
        // mouse-over flag.
        NewSelected = FSelected;
        FState.Include(vsMouseInWindow);
    } else {
        // Inside the loop the selection outlasts a pointer that is over no item; outside it, it
        // does not.
        NewSelected = FState.Contains(vsModal) ? FSelected : nullptr;
        const bool WasInWindow = FState.Contains(vsMouseInWindow);
        if (HasPoint && FWindow && FindDragTarget(P, true) == FWindow) {
            // In a popup, empty space under the pointer clears the selection, unless a viewer is
            // found below.
            if (FIsPopup) NewSelected = nullptr;
            FState.Include(vsMouseInWindow);
            if (AllowNewSelection || FSelected)
                if (TTBItemViewer* Under = ViewerFromPoint(FWindow->ScreenToClient(P))) NewSelected = Under;
        } else {
            // WasInWindow confines the clearing to the moment the pointer leaves. A later
            // selection made by keyboard, with the mouse still outside, is therefore kept.
            FState.Exclude(vsMouseInWindow);
            // The item whose submenu is open stays selected.
            if (FIsPopup && WasInWindow && NewSelected && !(FOpenViewer && HasStyle(NewSelected, tbisSubmenu)))
                NewSelected = nullptr;
        }
    }
    Select(NewSelected, true);

    if (!FState.Contains(vsModal) || !FState.Contains(vsMouseInWindow) || FCapture || !HasPoint || !FWindow) return;
    const TPoint C = FWindow->ScreenToClient(P);
    const TRect Client = FWindow->ClientRect();
    if (!PtInRect(&Client, C)) return;
    const int32_t Band = ScrollArrowHeight();
    // The bands at the top and bottom act as scroll arrows only while the matching arrow is shown.
    if (FShowUpArrow && C.y < Band) {
        StopViewTimer(vtScrollDown);
        // A running timer is left alone: restarting it on each mouse move would keep putting off
        // the next step.
        if (!FActiveTimers.Contains(vtScrollUp)) StartViewTimer(vtScrollUp, ScrollInterval);
    } else if (FShowDownArrow && C.y >= Client.bottom - Band) {
        StopViewTimer(vtScrollUp);
        if (!FActiveTimers.Contains(vtScrollDown)) StartViewTimer(vtScrollDown, ScrollInterval);
    } else {
        StopViewTimer(vtScrollUp);
        StopViewTimer(vtScrollDown);
    }
}

TTBItemViewer* TTBView::ViewerFromPoint(const TPoint& P) {
    ValidatePositions();
    for (int32_t I = 0; I < ViewerCount(); ++I) {
        TTBItemViewer* Viewer = GetViewer(I);
        // PtInRect leaves out the right and bottom edges, so two viewers sharing an edge do not
        // both match; if bounds overlap, the lower index wins.
        if (Viewer->Show() && PtInRect(&Viewer->BoundsRect(), P)) return Viewer;
    }
    return nullptr;
}

void TTBView::CancelCapture() {
    if (!FCapture) return;
    FCapture = false;
    TTBModalHandler::ForgetLastMousePos();
    if (FSelected) FSelected->InvalidateViewer();
}

void TTBView::HandleHintShowMessage(TMessage& Message) {
    auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
    // Cleared first, so a point over no viewer gives no hint.
    Info->HintStr.clear();
    TTBItemViewer* Viewer = ViewerFromPoint(Info->CursorPos);
    if (!Viewer) return;
    // Limits the hint to this viewer, so moving to the next one asks again.
    Info->CursorRect = Viewer->BoundsRect();
    Info->HintStr = Viewer->GetHintText();
    Info->HintData = Viewer;
}

void TTBView::NotifyFocusEvent() {
    TTBView* Root = TopmostView();
    if (!FState.Contains(vsModal) || !Root->FState.Contains(vsModal) || IsModalEnding() || !FWindow ||
        !FWindow->HandleAllocated() || !IsWindowVisible(FWindow->Handle()))
        return;
    // A missing or inaccessible selection counts as none, and the report passes to the parent
    // view. At the top it becomes child 0, the window itself.
    const int32_t Index = FSelected && FSelected->IsAccessible() ? IndexOf(FSelected) : -1;
    if (Index < 0 && FParentView) {
        FParentView->NotifyFocusEvent();
        return;
    }
    LONG Child = 0;
    if (Index >= 0) {
        Child = 1;
        // Child numbers start at 1 and skip inaccessible viewers. If of three viewers the middle
        // one is inaccessible, the third has index 2 but child number 2, not 3.
        for (int32_t I = 0; I < Index; ++I) Child += GetViewer(I)->IsAccessible();
    }
    NotifyAccessibilityEvent(EVENT_OBJECT_FOCUS, FWindow->Handle(), OBJID_CLIENT, Child);
}

// ---- Child popups and timers --------------------------------------------------------------

bool TTBView::OpenChildPopup(bool SelectFirstItem) {
    StopViewTimer(vtCloseSubmenu);
    StopViewTimer(vtOpenSubmenu);
    // A submenu already open for the selection is left as it is, and SelectFirstItem then has no
    // effect. A disabled item, or one without a submenu, still closes the old popup.
    if (FSelected != FOpenViewer) {
        CloseChildPopups();
        if (FSelected && FSelected->Item()->Enabled() && HasStyle(FSelected, tbisSubmenu))
            FSelected->Item()->BuildPopupWindow(this, FSelected, !FIsToolbar, SelectFirstItem, false, Point(0, 0),
                                                tbpaLeft);
    }
    // Tells whether a submenu is open now, not whether this call opened it.
    return FOpenViewer != nullptr;
}

void TTBView::CloseChildPopups() {
    // The deepest popup goes first, before the windows it hangs from.
    if (FOpenViewerView) FOpenViewerView->CloseChildPopups();
    StopViewTimer(vtCloseSubmenu);
    TTBPopupWindow* Window = FOpenViewerWindow;
    // The fields are emptied before the window is freed, so code that runs during its destruction
    // finds no open child.
    FOpenViewerWindow = nullptr;
    FOpenViewerView = nullptr;
    FOpenViewer = nullptr;
    FreeAndNil(Window);
}

void TTBView::CancelChildPopups() {
    // With menu-bar mode off, moving along the toolbar no longer opens each title.
    if (FIsToolbar) FState.Exclude(vsDropDownMenus);
    CloseChildPopups();
}

HWND TTBView::TimerWindow() const {
    auto* Popup = dynamic_cast<TTBPopupWindow*>(FWindow);
    // Only popup windows carry timers. For a toolbar view this is null, so StartViewTimer sets
    // neither a timer nor a flag.
    return Popup && Popup->HandleAllocated() ? Popup->Handle() : nullptr;
}

void TTBView::StartViewTimer(TTBViewTimerKind Kind, uint32_t Interval) {
    StopViewTimer(Kind);
    HWND Wnd = TimerWindow();
    if (!Wnd) return;
    // Adding the kind gives each timer its own ID, so the four can run side by side.
    SetTimer(Wnd, ViewTimerBaseID + Kind, Interval, nullptr);
    FActiveTimers.Include(Kind);
}

void TTBView::StopViewTimer(TTBViewTimerKind Kind) {
    if (!FActiveTimers.Contains(Kind)) return;
    if (HWND Wnd = TimerWindow()) KillTimer(Wnd, ViewTimerBaseID + Kind);
    // The flag goes even when the window handle has gone, as the system timer ends with its
    // window.
    FActiveTimers.Exclude(Kind);
}

void TTBView::StopAllViewTimers() {
    for (TTBViewTimerKind Kind : {vtOpenSubmenu, vtCloseSubmenu, vtScrollUp, vtScrollDown}) StopViewTimer(Kind);
}

void TTBView::ViewTimerExpired(TTBViewTimerKind Kind) {
    switch (Kind) {
    case vtOpenSubmenu:
        // Without this, OpenChildPopup would keep a submenu already open for the selection. It
        // also stops this timer, so the wait fires once.
        CloseChildPopups();
        OpenChildPopup(false);
        break;
    case vtCloseSubmenu:
        CloseChildPopups();
        break;
    case vtScrollUp:
    case vtScrollDown: {
        const bool Down = Kind == vtScrollDown;
        // The scroll timers repeat until their arrow disappears, that is, until nothing is left to
        // scroll that way.
        if (Down ? FShowDownArrow : FShowUpArrow)
            ScrollStep(Down);
        else
            StopViewTimer(Kind);
        break;
    }
    }
}

// ---- Keyboard -------------------------------------------------------------------------------

TTBItemViewer* TTBView::NextSelectable(TTBItemViewer* CurViewer, bool GoForward) {
    ValidatePositions();
    const int32_t Count = ViewerCount();
    if (Count == 0) return nullptr;
    int32_t I = IndexOf(CurViewer), First = -1;
    for (;;) {
        // Wraps at both ends. An index of -1, for no current viewer, leads to the first viewer
        // going forward and the last going backward.
        I = GoForward ? (I + 1 >= Count ? 0 : I + 1) : (I <= 0 ? Count - 1 : I - 1);
        // Back at the first index tried, the circle is complete. From index 1 of three the order
        // is 2, 0, 1, so the current viewer comes last and is returned if it is the only choice.
        if (I == First) return nullptr;
        if (First < 0) First = I;
        TTBItemViewer* Viewer = GetViewer(I);
        if (Reachable(Viewer) && Viewer->Item()->Visible() && HasStyle(Viewer, tbisSelectable)) return Viewer;
    }
}

TTBItemViewer* TTBView::FirstSelectable() {
    TTBItemViewer* First = NextSelectable(nullptr, true);
    for (TTBItemViewer* Viewer = First; Viewer;) {
        if (!HasStyle(Viewer, tbisDontSelectFirst)) return Viewer;
        Viewer = NextSelectable(Viewer, true);
        // Every candidate is marked tbisDontSelectFirst, so the first of them is taken after all.
        if (Viewer == First) break;
    }
    return First;
}

TTBItemViewer* TTBView::NextSelectableWithAccel(TTBItemViewer* CurViewer, Char Key, bool RequirePrimaryAccel,
                                                bool& IsOnlyItemWithAccel) {
    ValidatePositions();
    IsOnlyItemWithAccel = false;
    const int32_t Count = ViewerCount();
    // The search begins after the current viewer and tries it last, so pressing the same key again
    // steps through the matches.
    const int32_t Start = IndexOf(CurViewer) + 1;
    // Marked accelerators come before first letters, and within each the enabled items before the
    // disabled. A disabled item with the marked letter thus beats an enabled one that merely
    // starts with it.
    for (const bool Primary : {true, false}) {
        if (!Primary && RequirePrimaryAccel) break;
        for (const bool Enabled : {true, false}) {
            TTBItemViewer* Found = nullptr;
            int32_t Matches = 0;
            for (int32_t Step = 0; Step < Count; ++Step) {
                TTBItemViewer* Viewer = GetViewer((Start + Step) % Count);
                if (!AccelMatches(Viewer, Key, Primary, Enabled)) continue;
                if (!Found) Found = Viewer;
                ++Matches;
            }
            if (!Found) continue;
            // Two enabled matches give false. A disabled match gives true whatever the number.
            IsOnlyItemWithAccel = !Enabled || Matches == 1;
            return Found;
        }
    }
    return nullptr;
}

void TTBView::MoveSelection(bool GoForward) {
    // With nothing selectable the result is null and the selection is cleared.
    Select(NextSelectable(FSelected, GoForward), false);
    ScrollSelectedIntoView();
}

void TTBView::NavigationKey(WORD& Key, TShiftState) {
    TTBView* Toolbar = ToolbarViewOf();
    // A view with no toolbar above it counts as not horizontal, so Left and Right then work only
    // within the popups.
    const bool HorizontalToolbar = Toolbar && Toolbar->FOrientation != tbvoVertical;
    // Several keys close this view: nothing of it is touched after them.
    switch (Key) {
    case VK_TAB:
        // GetKeyState is negative while the key is down, so Shift+Tab goes backward.
        MoveSelection(GetKeyState(VK_SHIFT) >= 0);
        break;
    case VK_RETURN:
        ExecuteSelected(true);
        break;
    case VK_ESCAPE:
        // Escape closes one level at a time and ends the loop only from the topmost view.
        if (FParentView)
            FParentView->CancelChildPopups();
        else
            EndModal();
        break;
    case VK_MENU:
    case VK_F10:
        EndModal();
        break;
    case VK_HOME:
    case VK_END:
        // Searching from no viewer gives the first item going forward and the last going backward.
        Select(NextSelectable(nullptr, Key == VK_HOME), false);
        ScrollSelectedIntoView();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // On a vertical toolbar the submenus open to the side, so both keys open one.
        if (this == Toolbar && !HorizontalToolbar) {
            OpenChildPopup(true);
        } else if (Key == VK_LEFT) {
            if (HorizontalToolbar) {
                // From the toolbar or a popup directly below it, Left moves to the previous title;
                // from deeper down it closes just one level.
                if (this == Toolbar || FParentView == Toolbar)
                    Toolbar->MoveSelection(false);
                else
                    FParentView->CloseChildPopups();
            } else if (FParentView) {
                FParentView->CancelChildPopups();
            }
        } else if (!(this != Toolbar && OpenChildPopup(true)) && HorizontalToolbar) {
            // Right reaches this from the toolbar itself, or from a popup whose selected item
            // opened no submenu.
            Toolbar->MoveSelection(true);
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (this == Toolbar && HorizontalToolbar)
            OpenChildPopup(true);
        else
            MoveSelection(Key == VK_DOWN);
        break;
    case VK_F1:
        // The search runs outward from this view, so the innermost selected item with a help
        // context wins. If there is none the key is still used up.
        for (TTBView* View = this; View; View = View->FParentView)
            if (View->FSelected && View->FSelected->Item()->HelpContext() != 0) {
                EndModalWithHelp(View->FSelected->Item()->HelpContext());
                break;
            }
        break;
    default:
        return;
    }
    // Zero tells the caller the key was handled; the default case leaves it for others.
    Key = 0;
}

void TTBView::ExecuteSelected(bool AGivePriority) {
    TTBItemViewer* Viewer = FSelected;
    if (!Viewer || !Viewer->Item()->Enabled()) {
        EndModal();
        return;
    }
    // Combo items skip this and are executed even though they may have a submenu.
    if (!HasStyle(Viewer, tbisCombo) && OpenChildPopup(true)) return;
    if (HasStyle(Viewer, tbisSelectable))
        Viewer->Execute(AGivePriority);
    else
        EndModal();
}

void TTBView::ScrollSelectedIntoView() {
    ValidatePositions();
    if (!FSelected || !FSelected->Clipped()) return;
    const int32_t Band = ScrollArrowHeight();
    const TRect& R = FSelected->BoundsRect();
    // The arrow bands cover both ends, so an item must clear them too. With FMaxHeight 300 and
    // Band 14, a bottom edge at 310 adds 310 - 286 = 24 to the offset.
    if (R.top < Band)
        FScrollOffset += R.top - Band;
    else if (R.bottom > FMaxHeight - Band)
        FScrollOffset += R.bottom - (FMaxHeight - Band);
    UpdatePositions();
}

void TTBView::ScrollStep(bool Down) {
    ValidatePositions();
    const int32_t Band = ScrollArrowHeight();
    bool Found = false;
    int32_t Edge = 0;
    for (int32_t I = 0; I < ViewerCount(); ++I) {
        const TTBItemViewer* Viewer = GetViewer(I);
        // Separators are passed over, so no step is spent on revealing only a line.
        if (!Viewer->Clipped() || HasStyle(Viewer, tbisSeparator)) continue;
        const TRect& R = Viewer->BoundsRect();
        // Picks the nearest hidden edge: the smallest bottom going down, the largest top going up.
        if (Down && R.bottom > FMaxHeight - Band && (!Found || R.bottom < Edge)) {
            Edge = R.bottom;
            Found = true;
        } else if (!Down && R.top < Band && (!Found || R.top > Edge)) {
            Edge = R.top;
            Found = true;
        }
    }
    if (!Found) return;
    // Going down with FMaxHeight 300, Band 14 and bottoms at 295 and 317, Edge is 295 and the
    // offset grows by 9, just clearing the arrow band.
    FScrollOffset += Down ? Edge + Band - FMaxHeight : Edge - Band;
    UpdatePositions();
}

// ---- The loop's end ---------------------------------------------------------------------------

void TTBView::EnterToolbarLoop(TTBEnterToolbarLoopOptions Options) {
    if (FState.Contains(vsModal)) return;
    {
        // The handler lives only in this block, so it is gone before the chosen action is
        // performed. After is declared later and therefore runs while it still exists.
        auto Handler = std::make_unique<TTBModalHandler>(FWindow->Handle());
        // Everything but the underline state is dropped, so menu-bar mode does not carry over from
        // an earlier loop.
        FState = (FState & TTBViewState{vsShowAccels}) | vsModal;
        // An action left from the previous loop would make IsModalEnding true at once.
        FDoneActionData.DoneAction = tbdaNone;
        TFinally After([this] {
            FState.Exclude(vsModal);
            StopAllViewTimers();
            CloseChildPopups();
            // The hot item follows the mouse again.
            UpdateSelection(Point(NoPointX, 0), true);
        });
        if (FSelected) NotifyFocusEvent();
        Handler->Loop(this, Options.Contains(tbetMouseDown), Options.Contains(tbetExecuteSelected),
                      Options.Contains(tbetFromMSAA), false);
    }
    UpdateAccelUnderlines(false);
    // Runs with vsModal cleared and the popups closed, so the action may itself start another
    // loop.
    PerformDoneAction(FDoneActionData, false);
}

// The outcome is kept in the topmost view alone, so every view in the chain sees the same answer.
bool TTBView::IsModalEnding() { return TopmostView()->FDoneActionData.DoneAction != tbdaNone; }

// Only records the result and closes nothing itself. A later call replaces an earlier action.
void TTBView::EndModal() { TopmostView()->FDoneActionData.DoneAction = tbdaCancel; }

void TTBView::EndModalWithClick(TTBItemViewer* AViewer) {
    TTBDoneActionData& Data = TopmostView()->FDoneActionData;
    // The item is stored rather than the viewer, since the popup's viewers may be gone by the time
    // the action is performed.
    Data.ClickItem = AViewer->Item();
    Data.Sound = AViewer->View()->IsPopup();
    Data.DoneAction = tbdaClickItem;
}

void TTBView::EndModalWithHelp(int32_t AContextID) {
    TTBDoneActionData& Data = TopmostView()->FDoneActionData;
    Data.ContextID = AContextID;
    Data.DoneAction = tbdaHelpContext;
}

void TTBView::EndModalWithSystemMenu(HWND AWnd, WORD AKey) {
    TTBDoneActionData& Data = TopmostView()->FDoneActionData;
    Data.Wnd = AWnd;
    Data.Key = AKey;
    Data.DoneAction = tbdaOpenSystemMenu;
}

void TTBView::CancelMode() {
    EndModal();
    TTBView* Deepest = this;
    while (Deepest->FOpenViewerView) Deepest = Deepest->FOpenViewerView;
    // Works from the deepest popup up to this view and leaves its parents alone. Popups are hidden
    // here rather than freed, and a toolbar's own window stays visible.
    for (TTBView* View = Deepest; View; View = View == this ? nullptr : View->FParentView) {
        View->StopAllViewTimers();
        if (dynamic_cast<TTBPopupWindow*>(View->FWindow)) View->FWindow->Hide();
    }
}
