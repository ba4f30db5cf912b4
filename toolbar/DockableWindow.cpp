// The dockable window: its three states and the parent changes between
// them, sizing to its content, and the functions its neighbours share.
#include <utility>

#include "toolbar/Dock.h"

namespace {

// Holds the windows whose parent is a floating form, with a list of its own for each thread.
// UpdateFloatingWindowList adds and removes them as parents change.
thread_local TList* FloatingWindows = nullptr;

}  // namespace

// ---- Unit functions ------------------------------------------------------------------------

TCustomForm* TopFormOf(TControl* Control) {
    // Climbs to the outermost form rather than stopping at the nearest one.
    TCustomForm* Form = nullptr;
    for (; Control; Control = Control->Parent())
        if (auto* F = dynamic_cast<TCustomForm*>(Control)) Form = F;
    // A floating form is top-level itself, so it answers with the form it belongs to. A floating
    // window thus finds the same form as when it was docked.
    if (auto* Floating = dynamic_cast<TTBFloatingWindowParent*>(Form)) return Floating->ParentForm();
    return Form;
}

TCustomForm* ValidTopFormOf(TControl* Control) {
    TCustomForm* Form = TopFormOf(Control);
    if (!Form) throw EInvalidOperation(Format(L"Control '%s' has no parent window", Control->Name()));
    return Form;
}

TControl* MDIParentOrSelf(TControl* Control) { return Control; }

int32_t SmallCaptionHeightOf(TControl* Control) {
    // The metric is in the screen's PPI and is scaled to the control's: 22 at 96 becomes 33 at
    // 144.
    return MulDiv(GetSystemMetrics(SM_CYSMCAPTION), Control->CurrentPPI(), Screen->PixelsPerInch());
}

void RecalcNCArea(TWinControl* Control) {
    // Moves and sizes nothing; SWP_FRAMECHANGED makes Windows ask for the client area again
    // through WM_NCCALCSIZE. Without a handle there is no frame to refresh yet.
    if (Control->HandleAllocated())
        SetWindowPos(Control->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void RedrawFrameAndClient(TWinControl* Control) {
    if (Control->HandleAllocated())
        RedrawWindow(Control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_FRAME);
}

// Works on the caller's DC when printing into one, or on a window DC of its own. The region clips
// its own DC only.
TNonClientDC::TNonClientDC(HWND AWnd, bool DrawToDC, HDC DC, HRGN Region)
    : FWnd(AWnd), FDC(DrawToDC ? DC : GetWindowDC(AWnd)), FOwn(!DrawToDC) {
    if (FOwn) ClipToNCPaintRegion(FWnd, FDC, Region);
}

TNonClientDC::~TNonClientDC() {
    // A DC passed in stays with the caller.
    if (FOwn) ReleaseDC(FWnd, FDC);
}

TRect TNonClientDC::WindowRect() const {
    TRect R;
    GetWindowRect(FWnd, &R);
    // A window DC has its origin at the window's outer corner, so the rectangle starts at 0, 0.
    OffsetRect(&R, -R.left, -R.top);
    return R;
}

void InsetByFrame(RECT& R, const TPoint& TopLeft, const TPoint& BottomRight) {
    R.left += TopLeft.x;
    R.top += TopLeft.y;
    R.right -= BottomRight.x;
    R.bottom -= BottomRight.y;
}

TTBDockKind DockKindOf(TTBDock* Dock, bool Floating) {
    // Floating is tested first, so it wins even if a dock is passed too.
    if (Floating) return dkFloating;
    if (!Dock) return dkNotDocked;
    return Dock->Position() == dpLeft || Dock->Position() == dpRight ? dkLeftRight : dkTopBottom;
}

// ---- Life ----------------------------------------------------------------------------------

TTBCustomDockableWindow::TTBCustomDockableWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle((ControlStyle() | csAcceptsControls | csClickEvents | csSetCaption | csDoubleClicks) -
                    csCaptureMouse - csOpaque);
    SetColor(clBtnFace);
    if (!IsDesigning(this)) {
        RegisterHookCallback(this, FloatingWindowsHookProc,
                             {hpSendActivate, hpSendActivateApp, hpSendWindowPosChanged, hpPreDestroy});
        // Remembers that there is a hook to take back, as windows in a designer don't register
        // one.
        FHooked = true;
    }
    InitTrackMouseEvent();
}

TTBCustomDockableWindow::~TTBCustomDockableWindow() { LeaveListsAndHooks(); }

// The same clearing up runs here and in the destructor. Each step resets what it undid, so the
// second run finds nothing left to do.
void TTBCustomDockableWindow::BeforeDestruction() {
    Destroying();
    LeaveListsAndHooks();
    TCustomControl::BeforeDestruction();
}

// No hook callback or dock may meet the window once its destruction has
// gone past its own part.
void TTBCustomDockableWindow::LeaveListsAndHooks() {
    if (FHooked) {
        UnregisterHookCallback(this, FloatingWindowsHookProc);
        FHooked = false;
    }
    RemoveFromList(FloatingWindows, this);
    // Goes through the full SetParent, so that a dock holding the window takes it off its lists.
    if (Parent()) SetParent(nullptr);
    // A dock remembered as the last one can still list the window although it is no longer the
    // parent.
    if (FLastDock) FLastDock->ChangeDockList(false, this);
    FLastDock = nullptr;
    // Freed only after SetParent has taken the window out of the form.
    FreeAndNil(FFloatParent);
}

TList* TTBCustomDockableWindow::FloatingWindowList() { return FloatingWindows; }

void TTBCustomDockableWindow::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Either dock may be freed before the window; dropping the pointers keeps ToggleDocking from
    // going to a dock that is gone.
    if (AComponent == FDefaultDock) FDefaultDock = nullptr;
    if (AComponent == FLastDock) FLastDock = nullptr;
}

void TTBCustomDockableWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Without these styles a change of size doesn't invalidate the whole window.
    Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TTBCustomDockableWindow::Loaded() {
    TCustomControl::Loaded();
    if (!FSavedAtRunTime && !IsDesigning(this) && dynamic_cast<TTBFloatingWindowParent*>(Parent())) {
        // Bounds stored by a designer are in the form's client coordinates.
        TRect R = BoundsRect();
        // Two points are converted, the corners of R, from the form's client area to the screen,
        // where floating positions are kept.
        MapWindowPoints(ValidTopFormOf(this)->Handle(), nullptr, reinterpret_cast<POINT*>(&R), 2);
        SetFloatingPosition({R.left, R.top});
        SetBounds(R.left, R.top, RectWidth(R), RectHeight(R));
        MoveOnScreen(false);
    }
    FinishLoading();
    // ResizeForState puts off its work while the window is loading, so the first real sizing
    // happens here.
    ResizeForState();
}

// ---- Properties ------------------------------------------------------------------------------

void TTBCustomDockableWindow::SetCurrentDock(TTBDock* Value) {
    // While loading, the parent comes from the stream. Afterwards a null Value makes the window a
    // plain child of its form, not a floating one.
    if (IsLoading(this)) return;
    if (Value)
        SetParent(Value);
    else
        SetParent(ValidTopFormOf(this));
}

void TTBCustomDockableWindow::SetDefaultDock(TTBDock* Value) { ReferTo(FDefaultDock, Value); }

void TTBCustomDockableWindow::SetLastDock(TTBDock* Value) {
    // While the window is docked with FUseLastDock on, the last dock is the current one, whatever
    // was passed.
    if (FUseLastDock && FCurrentDock) Value = FCurrentDock;
    if (FLastDock == Value) return;
    // The old dock drops the window from its list unless it is still the parent.
    if (FLastDock && FLastDock != Parent()) FLastDock->ChangeDockList(false, this);
    FLastDock = Value;
    if (!Value) return;
    // Giving a last dock turns its use on; passing null returns above and leaves the flag alone.
    FUseLastDock = true;
    // Makes sure Notification hears when the dock is freed.
    Value->FreeNotification(this);
    Value->ChangeDockList(true, this);
}

void TTBCustomDockableWindow::SetUseLastDock(bool Value) {
    // Set first because SetLastDock reads it. Turning it on while undocked passes null, which
    // forgets a dock remembered so far.
    FUseLastDock = Value;
    SetLastDock(Value ? FCurrentDock : nullptr);
}

void TTBCustomDockableWindow::SetDockPos(int32_t Value) {
    // While undocked the value is just kept, for the next time the window is put in a dock.
    FDockPos = Value;
    if (FDocked) FCurrentDock->ArrangeToolbars();
}

void TTBCustomDockableWindow::SetDockRow(int32_t Value) {
    FDockRow = Value;
    if (FDocked) FCurrentDock->ArrangeToolbars();
}

void TTBCustomDockableWindow::SetFloatingPosition(const TPoint& Value) {
    // Kept even when the window isn't floating; UpdateFloatingWindowList applies it once it is.
    FFloatingPosition = Value;
    if (FFloating && FFloatParent)
        FFloatParent->SetBounds(Value.x, Value.y, FFloatParent->Width(), FFloatParent->Height());
}

void TTBCustomDockableWindow::SetAutoResize(bool Value) {
    if (FAutoResize == Value) return;
    FAutoResize = Value;
    if (Value) ResizeForState();
}

namespace {

// Stores Value and, when it changed, has Changed run.
template <class T, class Fn>
void SetAndThen(T& Field, T Value, Fn Changed) {
    if (Field == Value) return;
    Field = Value;
    Changed();
}

}  // namespace

void TTBCustomDockableWindow::SetBorderStyle(TBorderStyle Value) {
    SetAndThen(FBorderStyle, Value, [this] {
        if (FDocked) RecalcNCArea(this);
    });
}

void TTBCustomDockableWindow::SetDragHandleStyle(TTBDragHandleStyle Value) {
    SetAndThen(FDragHandleStyle, Value, [this] {
        if (FDocked) RecalcNCArea(this);
    });
}

void TTBCustomDockableWindow::SetCloseButtonWhenDocked(bool Value) {
    SetAndThen(FCloseButtonWhenDocked, Value, [this] {
        if (FDocked) RecalcNCArea(this);
    });
}

void TTBCustomDockableWindow::SetCloseButton(bool Value) {
    SetAndThen(FCloseButton, Value, [this] {
        if (auto* Form = dynamic_cast<TTBFloatingWindowParent*>(Parent()))
            Form->RedrawFrame(FloatingFrameCaption | FloatingFrameCloseButton);
    });
}

void TTBCustomDockableWindow::SetFloatingMode(TTBFloatingMode Value) {
    SetAndThen(FFloatingMode, Value, [this] {
        // Has the handler of CM_SHOWINGCHANGED decide afresh, under the new mode, whether the
        // window shows.
        if (HandleAllocated()) Perform(CM_SHOWINGCHANGED, 0, 0);
    });
}

void TTBCustomDockableWindow::SetFullSize(bool Value) {
    SetAndThen(FFullSize, Value, [this] {
        if (FDocked) FCurrentDock->ArrangeToolbars();
    });
}

void TTBCustomDockableWindow::SetStretch(bool Value) {
    SetAndThen(FStretch, Value, [this] {
        if (FDocked) FCurrentDock->ArrangeToolbars();
    });
}

void TTBCustomDockableWindow::SetResizable(bool Value) {
    SetAndThen(FResizable, Value, [this] {
        if (FFloating && FFloatParent) FFloatParent->RecreateWnd();
    });
}

void TTBCustomDockableWindow::SetShowCaption(bool Value) {
    SetAndThen(FShowCaption, Value, [this] {
        if (!FFloating) return;
        // The frame comes first: ResizeForState sizes the form by the difference between its outer
        // and client size, which the caption changes.
        if (FFloatParent) RecalcNCArea(FFloatParent);
        ResizeForState();
    });
}

// ---- Parent changes ---------------------------------------------------------------------------

void TTBCustomDockableWindow::SetParent(TWinControl* AParent) {
    // The type of the new parent alone decides the state: a dock means docked, a floating form
    // means floating, and anything else a plain child.
    auto* OldDock = dynamic_cast<TTBDock*>(Parent());
    auto* NewDock = dynamic_cast<TTBDock*>(AParent);
    const bool NewFloating = dynamic_cast<TTBFloatingWindowParent*>(AParent) != nullptr;
    auto TakeState = [this](TTBDock* Dock, bool Floating) {
        FCurrentDock = Dock;
        FFloating = Floating;
        FDocked = Dock != nullptr;
    };
    if (AParent == Parent()) {
        // The parent stays, so no events fire and nothing is arranged; the state fields and the
        // list are merely brought in line with it.
        TakeState(NewDock, NewFloating);
        UpdateFloatingWindowList();
        return;
    }
    // No events when the window is being destroyed or is just taken out of its parent.
    const bool Notify = !ComponentState().Contains(csDestroying) && AParent;
    if (Notify) {
        if (OnDockChanging) OnDockChanging(this, NewFloating, NewDock);
        if (OnRecreating) OnRecreating(this);
    }
    {
        // The three guards in this block unwind in reverse. First EndUpdate sizes the window while
        // both docks still hold back, then the docks are let go, and last the window is shown
        // again, so the steps between aren't seen.
        ++FHidden;
        ++FDisableOnMove;
        TFinally Shown([this] {
            --FHidden;
            --FDisableOnMove;
            UpdateVisibility();
        });
        UpdateVisibility();

        if (OldDock) OldDock->BeginUpdate();
        if (NewDock) NewDock->BeginUpdate();
        // Keeps SetBounds from taking the size changes in here for a resize by the user.
        ++FUpdatingBounds;
        TFinally Updated([&] {
            --FUpdatingBounds;
            if (NewDock) NewDock->EndUpdate();
            if (OldDock) OldDock->EndUpdate();
        });
        if (AParent) NotifyDockChangingHidden(NewFloating, NewDock);
        BeginUpdate();
        TFinally Arranged([this] { EndUpdate(); });
        FCurrentSize = 0;

        if (OldDock) {
            // The old dock keeps the window on its list if it is remembered as the last dock.
            if (!(FUseLastDock && FLastDock == OldDock)) OldDock->ChangeDockList(false, this);
            OldDock->ChangeDockVisibleList(this, true);
        }
        // The window moves to its new parent whole: the base class would
        // destroy it on leaving the old one.
        HWND Detached = AParent ? std::exchange(FHandle, nullptr) : nullptr;
        // FHandle is empty now, so the base class finds no window to destroy while it unlinks the
        // control from its old parent.
        TCustomControl::SetParent(nullptr);
        try {
            TakeState(NewDock, NewFloating);
            if (Detached) {
                // The same window gets its handle back and is moved at the Windows level before
                // the base class links the new parent. SWP_FRAMECHANGED then has the frame worked
                // out again, as it differs between the states.
                FHandle = Detached;
                ::SetParent(FHandle, AParent->Handle());
                SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            }
            if (AParent && !IsLoading(this)) ScaleForPPI(AParent->CurrentPPI());
            TCustomControl::SetParent(AParent);
        } catch (...) {
            // Goes by the parent the window really has after the failure, so that the state fields
            // don't claim one it never reached.
            TakeState(dynamic_cast<TTBDock*>(Parent()), dynamic_cast<TTBFloatingWindowParent*>(Parent()) != nullptr);
            throw;
        }
        // The row shown in the old dock means nothing in the new one.
        FEffectiveDockRow = -1;
        // A smooth drag may go in and out of docks many times, so the form is kept until
        // TDockMoving::Finish frees it.
        if (!FSmoothDragging && FFloatParent && FFloatParent != Parent()) {
            TTBFloatingWindowParent* Left = std::exchange(FFloatParent, nullptr);
            FreeAndNil(Left);
        }
        if (NewDock) {
            // Passing through a dock in a smooth drag doesn't make it the last dock; that waits
            // for the end of the drag.
            if (FUseLastDock && !FSmoothDragging) {
                SetLastDock(NewDock);
                NewDock->ChangeDockVisibleList(this);
            } else {
                NewDock->ChangeDockList(true, this);
            }
        }
        UpdateFloatingWindowList();
        // BeginUpdate is in force, so this just marks the need, and the sizing follows when the
        // Arranged guard calls EndUpdate.
        ResizeForState();
    }
    // Outside the block, since FDisableOnMove would have silenced the event inside it.
    if (Parent()) FireMoveEvent();
    if (Notify) {
        if (OnRecreated) OnRecreated(this);
        if (OnDockChanged) OnDockChanged(this);
    }
}

void TTBCustomDockableWindow::NotifyDockChangingHidden(bool AFloating, TTBDock* NewDock) {
    if (!ComponentState().Contains(csDestroying) && OnDockChangingHidden)
        OnDockChangingHidden(this, AFloating, NewDock);
}

void TTBCustomDockableWindow::UpdateFloatingWindowList() {
    if (dynamic_cast<TTBFloatingWindowParent*>(Parent())) {
        AddToList(FloatingWindows, this);
        // A position set while the window wasn't floating takes effect here.
        FFloatParent->SetBounds(FFloatingPosition.x, FFloatingPosition.y, FFloatParent->Width(),
                                FFloatParent->Height());
    } else {
        RemoveFromList(FloatingWindows, this);
    }
}

TTBFloatingWindowParent* TTBCustomDockableWindow::FloatingParentClass() { return new TTBFloatingWindowParent(nullptr); }

void TTBCustomDockableWindow::SetFloating(bool Value) {
    if (FFloating == Value) return;
    TCustomForm* Form = ValidTopFormOf(this);
    // In a designer the window doesn't float but goes to its form instead, as it does when
    // floating is turned off.
    if (!Value || IsDesigning(this)) {
        SetParent(Form);
        return;
    }
    // The form is made on first need and used again while it lasts.
    if (!FFloatParent) {
        TTBFloatingWindowParent* Made = FloatingParentClass();
        try {
            Made->SetParentFont(false);
            Made->Font()->Assign(Form->Font());
            // Brings the height back to 96 PPI because ScaleForPPI below scales it up again: -18
            // on a form at 144 becomes -12 here.
            Made->Font()->SetHeight(MulDiv(Form->Font()->Height(), 96, Form->CurrentPPI()));
            Made->FDockableWindow = this;
            Made->SetBorderStyle(bsToolWindow);
            Made->SetShowHint(true);
            Made->SetVisible(true);
            Made->ScaleForPPI(Screen->PixelsPerInch());
        } catch (...) {
            FreeAndNil(Made);
            throw;
        }
        // Stored only once it is fully set up, so a failure above leaves no half-made form behind.
        FFloatParent = Made;
    }
    // The floating form is told when the form it belongs to is freed.
    Form->FreeNotification(FFloatParent);
    FFloatParent->SetParentForm(Form);
    FFloatParent->SetCaption(Caption());
    SetParent(FFloatParent);
    // Puts the window in the form's corner; SetBounds fits the form around its size.
    SetBounds(0, 0, Width(), Height());
}

void TTBCustomDockableWindow::ToggleDocking() {
    if (!FDocked) {
        // The last dock goes before the default one. With neither, a floating window stays as it
        // is.
        if (FLastDock) {
            SetParent(FLastDock);
        } else if (FDefaultDock) {
            FDockRow = 0;
            // Sorts it to the front of the first row.
            FDockPos = -ScalePixels(this, 8);
            SetParent(FDefaultDock);
        }
    } else if (FDockMode == dmCanFloat) {
        SetFloating(true);
        MoveOnScreen(true);
    }
}

void TTBCustomDockableWindow::MoveOnScreen(bool OnlyIfFullyOffscreen) {
    if (!FFloating || !FFloatParent) return;
    TRect R = FFloatParent->BoundsRect();
    const TRect M = RectMonitorRect(R, true);
    TRect Common;
    // A window with even a small part in the work area is left where it is.
    if (OnlyIfFullyOffscreen && IntersectRect(&Common, &R, &M)) return;
    // Left and top are put right last, so they win when the form is too large. At left 100 and
    // 1200 wide on a work area from 0 to 1000, it first moves to -200, then to 0, and the start of
    // its caption stays in reach.
    if (R.right > M.right) OffsetRect(&R, M.right - R.right, 0);
    if (R.bottom > M.bottom) OffsetRect(&R, 0, M.bottom - R.bottom);
    if (R.left < M.left) OffsetRect(&R, M.left - R.left, 0);
    if (R.top < M.top) OffsetRect(&R, 0, M.top - R.top);
    FFloatParent->SetBounds(R.left, R.top, RectWidth(R), RectHeight(R));
}

bool TTBCustomDockableWindow::IsMovable() { return (FDocked && FCurrentDock->AllowDrag()) || FFloating; }

// ---- Sizing ------------------------------------------------------------------------------------

void TTBCustomDockableWindow::BeginUpdate() { ++FDisableArrange; }

void TTBCustomDockableWindow::EndUpdate() {
    // Calls nest; just the outermost one sizes the window, and only if ResizeForState was asked
    // for in the meantime.
    if (--FDisableArrange == 0 && FArrangeNeeded) ResizeForState();
}

void TTBCustomDockableWindow::ResizeForState() {
    if (FDisableArrange > 0 || IsLoading(this) || !Parent()) {
        // The request isn't lost: EndUpdate, Loaded or the next SetParent picks it up.
        FArrangeNeeded = true;
        return;
    }
    FArrangeNeeded = false;
    const TPoint Size = ComputeContentSize(true, DockKindOf(FCurrentDock, FFloating), FFloating, FCurrentDock);
    if (AutoSizeApplies()) SetContentSize(Size.x, Size.y);
}

void TTBCustomDockableWindow::SetContentSize(int32_t AWidth, int32_t AHeight) {
    // In a dock the arrangement sets the bounds, so the size passed in isn't used.
    if (FDocked) {
        FCurrentDock->ArrangeToolbars();
        return;
    }
    if (!FFloating) {
        // A plain child anchored to both sides follows its parent's width, which sizing to the
        // content must not undo; likewise for the height.
        if (Anchors().Contains(akLeft) && Anchors().Contains(akRight)) AWidth = Width();
        if (Anchors().Contains(akTop) && Anchors().Contains(akBottom)) AHeight = Height();
    }
    ++FUpdatingBounds;
    TFinally Done([this] { --FUpdatingBounds; });
    SetBounds(Left(), Top(), AWidth, AHeight);
}

void TTBCustomDockableWindow::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!IsDesigning(this) && FFloating) {
        // A floating window stays in its form's corner, and the form is sized around it. With a
        // form 210 wide, a client width of 200 and an AWidth of 250, the form becomes 260 wide.
        ALeft = ATop = 0;
        if (auto* Form = dynamic_cast<TTBFloatingWindowParent*>(Parent()))
            Form->SetBounds(Form->Left(), Form->Top(), Form->Width() + AWidth - Form->ClientWidth(),
                            Form->Height() + AHeight - Form->ClientHeight());
    }
    // A change of size counts as the user's unless FUpdatingBounds is raised, so code that sizes
    // the window to its content has to raise it first.
    if (FUpdatingBounds == 0 && (AWidth != Width() || AHeight != Height())) ApplyUserResize(AWidth, AHeight);
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// ---- Frame metrics ---------------------------------------------------------------------------

namespace {

// Design pixels of the grip by CloseButtonWhenDocked and the handle style.
constexpr int32_t DragHandleSizes[2][3] = {{9, 0, 6}, {14, 14, 14}};
// Indexed like the table above, by the close button setting and then the handle style.
constexpr int32_t DragHandleXOffsets[2][3] = {{2, 0, 1}, {3, 0, 5}};

}  // namespace

int32_t TTBCustomDockableWindow::GetDragHandleSize() {
    // No grip is shown in a dock that doesn't allow dragging, nor outside docks.
    if (!FCurrentDock || !FCurrentDock->AllowDrag()) return 0;
    return ScalePixels(this, DragHandleSizes[FCloseButtonWhenDocked][FDragHandleStyle]);
}

int32_t TTBCustomDockableWindow::GetDragHandleXOffset() {
    return ScalePixels(this, DragHandleXOffsets[FCloseButtonWhenDocked][FDragHandleStyle]);
}

TPoint TTBCustomDockableWindow::GetFloatingBorderSize() {
    return {GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)};
}

TPoint TTBCustomDockableWindow::DockedFrameSize() {
    if (!FDocked) return {0, 0};
    TPoint TopLeft, BottomRight;
    GetDockedNCArea(TopLeft, BottomRight, DockKindOf(FCurrentDock, false) == dkLeftRight);
    return {TopLeft.x + BottomRight.x, TopLeft.y + BottomRight.y};
}

void TTBCustomDockableWindow::GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight, bool LeftRight) {
    const int32_t Border = DockedBorderSize();
    // The grip adds to the top in a left or right dock and to the left in the others. With a
    // border of 2 and a grip of 9, a top dock's window has an inset of 11 at the left and 2 on the
    // other sides.
    TopLeft = BottomRight = {Border, Border};
    (LeftRight ? TopLeft.y : TopLeft.x) += DragHandleSize();
}

void TTBCustomDockableWindow::GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight) {
    TopLeft = BottomRight = GetFloatingBorderSize();
    // The caption is part of the top inset, which TDockMoving::KeepReachable counts on to keep it
    // within reach.
    if (FShowCaption) TopLeft.y += SmallCaptionHeightOf(this);
}

void TTBCustomDockableWindow::AddDockedNCAreaToSize(TPoint& S, bool LeftRight) {
    TPoint TopLeft, BottomRight;
    GetDockedNCArea(TopLeft, BottomRight, LeftRight);
    S.x += TopLeft.x + BottomRight.x;
    S.y += TopLeft.y + BottomRight.y;
}

void TTBCustomDockableWindow::AddFloatingNCAreaToSize(TPoint& S) {
    TPoint TopLeft, BottomRight;
    GetFloatingNCArea(TopLeft, BottomRight);
    S.x += TopLeft.x + BottomRight.x;
    S.y += TopLeft.y + BottomRight.y;
}

// ---- Mouse and messages -------------------------------------------------------------------------

void TTBCustomDockableWindow::PointTakesClick(const TPoint& P, bool& Result) {
    // Result is set to true when a child is hit and otherwise left alone, so the caller has to
    // start it at false.
    for (int32_t I = 0; I < ControlCount(); ++I) {
        TControl* Child = Controls(I);
        const TRect R = Child->BoundsRect();
        if (Child->Visible() && !IsTransparentChild(Child) && PtInRect(&R, P)) {
            Result = true;
            return;
        }
    }
}

void TTBCustomDockableWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !IsMovable()) return;
    const TRect Client = ClientRect();
    bool TakesClick = false;
    // A press outside the client area, on the frame, can't hit a child and goes straight on to the
    // drag.
    if (PtInRect(&Client, {X, Y})) PointTakesClick({X, Y}, TakesClick);
    if (TakesClick) return;
    if (Shift.Contains(ssDouble)) {
        ToggleDocking();
    } else {
        // Returns when the drag is over. Its loop has used up the button's release by then, so
        // MouseUp is called by hand, with a point outside the client area.
        BeginMoving(X, Y);
        MouseUp(mbLeft, {}, -1, -1);
    }
}

void TTBCustomDockableWindow::FireMoveEvent() {
    // Silent while SetParent is moving the window between parents.
    if (FDisableOnMove == 0 && OnMove) OnMove(this);
}

void TTBCustomDockableWindow::SendContextMenuAt(const TPoint& ScreenPos) {
    SendMessageW(Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), MAKELPARAM(ScreenPos.x, ScreenPos.y));
}

void TTBCustomDockableWindow::Dispatch(TMessage& Message) {
    // Cases that return have dealt with the message; those that break still pass it to the base
    // class below.
    switch (Message.Msg) {
    case WM_MOVE:
        FMoved = true;
        // The dock's image shows behind the window, and a move puts another part of it there.
        if (FDocked && FCurrentDock->HasBackgroundImage()) RedrawOverDockBackground();
        FireMoveEvent();
        return;
    case CM_COLORCHANGED:
        RedrawFrameAndClient(this);
        break;
    case CM_TEXTCHANGED:
        // The base class goes first, so that the floating form copies the new caption.
        TCustomControl::Dispatch(Message);
        if (auto* Form = dynamic_cast<TTBFloatingWindowParent*>(Parent())) Form->SetCaption(Caption());
        return;
    case CM_VISIBLECHANGED:
        // The dock learns of the change before the base class acts on it, and the event fires
        // after both.
        if (!IsDesigning(this) && FDocked) FCurrentDock->ChangeDockVisibleList(this);
        TCustomControl::Dispatch(Message);
        if (OnVisibleChanged) OnVisibleChanged(this);
        return;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(Message);
        return;
    case WM_PRINT:
        ProcessPrintMessage(FHandle, Message, PaintDockedNonClient, reinterpret_cast<LPARAM>(this));
        return;
    case WM_NCCALCSIZE:
        WMNCCalcSize(Message);
        return;
    case WM_NCPAINT:
        PaintDockedFrame(false, nullptr, reinterpret_cast<HRGN>(Message.WParam));
        return;
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        return;
    case WM_SETCURSOR:
        WMSetCursor(Message);
        return;
    case WM_NCMOUSEMOVE:
        WMNCMouseMove(Message);
        return;
    case WM_NCMOUSELEAVE:
        // With the capture held the button is still being tracked, so leaving the frame doesn't
        // end its hover.
        if (GetCapture() != FHandle) SetCloseButtonHover(false);
        return;
    case CM_MOUSELEAVE:
        TCustomControl::Dispatch(Message);
        SetCloseButtonHover(false);
        return;
    case WM_MOUSEMOVE:
        // The close button is in the frame, so a move over the client area means the mouse has
        // left it.
        SetCloseButtonHover(false);
        break;
    case WM_NCLBUTTONDOWN:
        WMNCLButtonDown(Message);
        return;
    case WM_NCLBUTTONDBLCLK:
        // Only the grip toggles docking; a double click elsewhere on the frame keeps its usual
        // effect.
        if (Message.WParam == HTDockedGrip && IsMovable())
            ToggleDocking();
        else
            TCustomControl::Dispatch(Message);
        return;
    case WM_NCRBUTTONUP:
        // A right click on the frame opens the same menu as one inside, by way of WM_CONTEXTMENU.
        SendContextMenuAt(MessagePoint(Message));
        return;
    case WM_CONTEXTMENU:
        WMContextMenu(Message);
        return;
    case WM_ERASEBKGND:
        WMEraseBkgnd(Message);
        return;
    }
    TCustomControl::Dispatch(Message);
}
