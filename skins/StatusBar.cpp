// The skinned status bar: a compound bar along the bottom of its form whose
// toolbar holds the status items and a size grip that sizes the form.
#include <windowsx.h>

#include "frame/Forms.h"
#include "skins/Bars.h"

// ---- TSkStatusToolbar ---------------------------------------------------------------------------

TSkStatusToolbar::TSkStatusToolbar(TComponent* AOwner) : TSkToolbar(AOwner) {}

// The grip is worked out anew on each query, so a change needs no more than a repaint of the
// owning bar.
void TSkStatusToolbar::SetSizeGrip(bool Value) {
    if (FSizeGrip == Value) return;
    FSizeGrip = Value;
    if (auto* Bar = dynamic_cast<TSkStatusBar*>(Owner())) Bar->InvalidateBackground(true);
}

TCustomForm* TSkStatusToolbar::ParentForm() { return TopLevelForm(this); }

// Returns the grip square, or an empty rectangle when there is no grip. Hit testing, the spacer
// width and the background painting all ask here, so they agree on whether it is shown.
TRect TSkStatusToolbar::GetGripRect() {
    TRect R{0, 0, 0, 0};
    if (ComponentState().Contains(csDestroying) || !FSizeGrip || !CurrentDock()) return R;
    TCustomForm* Form = ParentForm();
    if (!Form || !Form->HandleAllocated()) return R;
    TRect Normal;
    // True for a maximized or minimized form.
    const bool Placed = GetFormPlacement(Form, Normal) != TWindowState::wsNormal;
    bool Shown;
    auto* TitleBar = FindParentOfClass<TSkTitleBar>(this);
    // An active, sizable skinned title bar decides without looking at the window style, and can
    // keep the grip even on a maximized form. In other cases the form must be in its normal state
    // and have a sizing border.
    if (TitleBar && TitleBar->Active() && !TitleBar->FixedSize())
        Shown = !(Placed && TitleBar->MouseActive());
    else
        Shown = !Placed && (GetWindowLongW(Form->Handle(), GWL_STYLE) & WS_THICKFRAME);
    if (!Shown) return R;
    R = CurrentDock()->ClientRect();
    // The grip is as wide and high as a scroll bar: with a 400 by 22 client area and a width of 17
    // it covers 383, 5 to 400, 22.
    const int32_t M = GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(CurrentPPI()));
    R.left = R.right - M;
    R.top = R.bottom - M;
    return R;
}

bool TSkStatusToolbar::PointInGrip(const TPoint& P) {
    const TRect R = GetGripRect();
    return !IsRectEmpty(&R) && PtInRect(&R, P);
}

// Tells whether the bar draws the separators itself, which happens without a skin or with a skin
// that has the office style status bar. Painting and invalidation both rely on this answer.
bool TSkStatusToolbar::NeedsSeparatorRepaint() {
    if (!dynamic_cast<TSkCustomStatusBar*>(Owner())) return false;
    const TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(this);
    return SkinType == sknNone || (SkinType == sknSkin && CurrentSkin()->OfficeStatusBar());
}

TColor TSkStatusToolbar::ItemTextColor(TSkSkinStatesType State) {
    return dynamic_cast<TSkCustomStatusBar*>(Owner()) ? CurrentSkin()->GetTextColor(this, skncStatusBar, State)
                                                      : clNone;
}

int32_t TSkStatusToolbar::NonClientExtent() {
    // The right-align spacer leaves room for the grip.
    const TRect Grip = GetGripRect();
    return IsRectEmpty(&Grip) ? ScaleByPPI(4, CurrentPPI()) : RectWidth(Grip);
}

void TSkStatusToolbar::ItemNotificationReceived(TTBCustomItem* Ancestor, bool Relayed, TTBItemChangedAction Action,
                                                int32_t Index, TTBCustomItem* Item) {
    TSkToolbar::ItemNotificationReceived(Ancestor, Relayed, Action, Index, Item);
    // Skipped while items are loading, moving or being torn down, and while the toolbar is
    // resizing.
    if (ComponentState().Contains(csDestroying) || ComponentState().Contains(csReading) ||
        FState.Contains(tstResizing) || IsItemMoving())
        return;
    // Separators are painted on the bar's background.
    auto* Bar = dynamic_cast<TSkCustomStatusBar*>(Owner());
    if (Action == tbicInvalidateAndResize && Bar && NeedsSeparatorRepaint()) Bar->InvalidateBackground(true);
}

// Hands the drag over to the system's own sizing loop. The capture must be released first, or the
// loop would not get the mouse.
void TSkStatusToolbar::StartGripSizing(TCustomForm* Form) {
    ReleaseCapture();
    // The low four bits of SC_SIZE name the edge or corner to drag. The call returns only when
    // sizing ends.
    SendMessageW(Form->Handle(), WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, 0);
}

void TSkStatusToolbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomForm* Form = IsDesigning(this) || Button != mbLeft ? nullptr : ParentForm();
    // A press on the grip does not reach the inherited handler, so the toolbar never treats it as
    // a click on an item.
    if (Form && PointInGrip({X, Y}))
        StartGripSizing(Form);
    else
        TSkToolbar::MouseDown(Button, Shift, X, Y);
}

void TSkStatusToolbar::Dispatch(TMessage& Message) {
    TCustomForm* Form = IsDesigning(this) ? nullptr : ParentForm();
    switch (Message.Msg) {
    case WM_NCLBUTTONDOWN: {
        // The packed position is in screen coordinates and can be negative on a monitor left of or
        // above the primary one, hence the signed extraction.
        const DWORD Pos = GetMessagePos();
        if (Form && PointInGrip(ScreenToClient({GET_X_LPARAM(Pos), GET_Y_LPARAM(Pos)}))) {
            StartGripSizing(Form);
            return;
        }
        break;
    }
    case WM_SETCURSOR:
        // The sizing cursor is set only over the toolbar's own window, and only while no
        // application-wide cursor, such as a wait cursor, is in force.
        if (Form && HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == Handle() &&
            Screen->Cursor() == crDefault) {
            POINT P;
            GetCursorPos(&P);
            if (PointInGrip(ScreenToClient(P))) {
                ::SetCursor(Screen->Cursors(crSizeNWSE));
                // A nonzero result ends the cursor handling, which would otherwise put another
                // cursor back.
                Message.Result = 1;
                return;
            }
        }
        break;
    }
    TSkToolbar::Dispatch(Message);
}

// ---- TSkCustomStatusBar -----------------------------------------------------------------------

TSkCustomStatusBar::TSkCustomStatusBar(TComponent* AOwner) : TSkCompoundBar(AOwner, TDeferParts{}) {
    // The base constructor is told to defer the parts, because a virtual call made from there
    // would not reach overrides of this class such as ToolbarClassOf.
    CreateParts();
    TControlStyle Style = ControlStyle();
    Style.Exclude(csAcceptsControls);
    SetControlStyle(Style);
    SetAlign(alBottom);
}

// Returns a new toolbar, not a class. Passing the bar as owner is what lets the toolbar find it
// through Owner().
TSkToolbar* TSkCustomStatusBar::ToolbarClassOf() { return new TSkStatusToolbar(this); }

// The height has to follow the dock; the width is free, and before the dock exists any size is
// accepted.
bool TSkCustomStatusBar::CanResize(int, int NewHeight) { return !FDock || NewHeight == FDock->Height(); }

void TSkCustomStatusBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // A refused height discards the new width too, but the new position still applies.
    if (!CanResize(AWidth, AHeight)) {
        AWidth = Width();
        AHeight = Height();
    }
    TSkCompoundBar::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TSkCustomStatusBar::Dispatch(TMessage& Message) {
    // The dock paints the bar.
    if (Message.Msg == WM_ERASEBKGND) {
        // Reporting the background as erased stops Windows from filling it first.
        Message.Result = 1;
        return;
    }
    TSkCompoundBar::Dispatch(Message);
}

void TSkCustomStatusBar::NotifyDrawDockBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                                  bool& PaintDefault) {
    TSkCompoundBar::NotifyDrawDockBackground(ACanvas, ARect, PaintStage, PaintDefault);
    // Paints only in the pre-paint stage, and only if the inherited call has not already claimed
    // the painting.
    if (PaintStage != pstPrePaint || !PaintDefault) return;
    PaintDefault = false;
    TRect Grip = Toolbar()->GetGripRect();
    const int32_t B = Toolbar()->DockedBorderSize();
    // When the painted area starts at -B, -B it includes the border, so the grip moves by the same
    // amount.
    if (!IsRectEmpty(&Grip) && ARect.left == -B && ARect.top == -B) OffsetRect(&Grip, -B, -B);
    PaintStatusBarBackground(this, ACanvas, ARect, Grip, CurrentPPI());
    // Comes after the background, which would otherwise cover the separators.
    if (Toolbar()->NeedsSeparatorRepaint()) PaintStatusSeparators(ACanvas, ARect);
}

void TSkCustomStatusBar::PaintStatusSeparators(TCanvas* ACanvas, const TRect& ARect) {
    // Also undoes the clip exclusions made in the loop below.
    TSavedDCState Saved(ACanvas->Handle());
    const int32_t PPI = CurrentPPI();
    const int32_t Two = ScaleByPPI(2, PPI);
    const TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(this);
    auto Line = [&](int32_t X, int32_t Top, int32_t Bottom, TColor Color) {
        ACanvas->Pen()->SetColor(Color);
        ACanvas->MoveTo(X, Top);
        ACanvas->LineTo(X, Bottom);
    };
    TSkToolbarView* View = Toolbar()->View();
    for (int32_t I = 0; I < View->ViewerCount(); ++I) {
        auto* Viewer = dynamic_cast<TSkSeparatorItemViewer*>(View->Viewers(I));
        if (!Viewer) continue;
        auto* Item = dynamic_cast<TTBSeparatorItem*>(Viewer->Item());
        TRect S = Viewer->BoundsRect();
        if ((Item && Item->Blank()) || IsRectEmpty(&S)) continue;
        OffsetRect(&S, ARect.left + Two, ARect.top + Two);
        S.top = ARect.top;
        S.bottom = ARect.bottom;
        // With ARect.left 0 at 96 DPI, a separator from 100 to 106 shifts to 102 to 108, so Mid is
        // 105 - 2 = 103 and the strip runs from 103 to 106.
        const int32_t Mid = (S.left + S.right) / 2 - Two;
        S.left = Mid;
        S.right = Mid + 3;
        if (SkinType != sknNone) {
            if (ARect.top == 0) ++S.top;
            Line(S.left, S.top, S.bottom, clWindow);
            Line(S.right, S.top, S.bottom, clWindow);
            // Excluded only after the lines are drawn, since the left one lies inside the strip.
            // The exclusion keeps the frame drawn at the end from crossing the separator.
            ExcludeClipRect(ACanvas->Handle(), S.left, S.top, S.right, S.bottom);
        } else {
            ACanvas->Brush()->SetColor(clBtnFace);
            ACanvas->FillRect(S);
            Line(S.left, S.top, S.bottom, clWindow);
            // S.right lies just past the filled strip, so this line adds a fourth column instead
            // of covering the fill.
            Line(S.right, S.top, S.bottom, clBtnShadow);
        }
    }
    // Drawn last, once all the separator strips are out of the clip region, so the frame is broken
    // at each of them.
    if (SkinType == sknSkin) {
        TRect R = ARect;
        ++R.top;
        ACanvas->Brush()->SetColor(clWindow);
        ACanvas->FrameRect(R);
    }
}
