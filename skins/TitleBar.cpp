// The skinned form title bar: a compound bar that stands in for its form's
// caption and frame, with the toolbar in its dock and the button options.
#include "frame/Forms.h"
#include "frame/WindowProcs.h"
#include "skins/Bars.h"
#include "toolbar/Common.h"

#include <uxtheme.h>
#include <vssym32.h>

// FormGetMinMaxInfo asks for the taskbar's state through this pointer rather than by a direct
// call, so another function can be put in its place. It has to be set, since the call is made
// without a null test.
bool (*TitleBarTaskbarInfo)(UINT& AutoHideState, UINT& Edge, TRect& TaskbarRect) = GetTaskbarInfo;

namespace {

// The title bar that holds the application window's procedure; one at most.
TSkCustomTitleBar* ApplicationHookOwner = nullptr;

// WM_SYSCOMMAND takes the edge to drag in the low four bits of SC_SIZE, and the WMSZ_ values
// number the edges. WMSZ_LEFT is 1, giving 0xF001, and WMSZ_BOTTOMRIGHT is 8, giving 0xF008.
constexpr int32_t SC_SIZE_LEFT = SC_SIZE + WMSZ_LEFT;
constexpr int32_t SC_SIZE_RIGHT = SC_SIZE + WMSZ_RIGHT;
constexpr int32_t SC_SIZE_TOP = SC_SIZE + WMSZ_TOP;
constexpr int32_t SC_SIZE_TOPLEFT = SC_SIZE + WMSZ_TOPLEFT;
constexpr int32_t SC_SIZE_TOPRIGHT = SC_SIZE + WMSZ_TOPRIGHT;
constexpr int32_t SC_SIZE_BOTTOM = SC_SIZE + WMSZ_BOTTOM;
constexpr int32_t SC_SIZE_BOTTOMLEFT = SC_SIZE + WMSZ_BOTTOMLEFT;
constexpr int32_t SC_SIZE_BOTTOMRIGHT = SC_SIZE + WMSZ_BOTTOMRIGHT;
// Moving a window by its caption.
constexpr WPARAM SC_DRAGMOVE = 0xF012;

// The rounded outline of the themed caption over R; nullptr without a theme.
HRGN ThemedCaptionRegion(HWND Wnd, const TRect& R) {
    HTHEME Theme = OpenThemeData(Wnd, L"WINDOW");
    if (!Theme) return nullptr;
    HRGN Region = nullptr;
    // On success the caller receives a region it must delete or hand on. On failure the result is
    // forced to nullptr, so the theme can be closed in one place for both outcomes.
    if (FAILED(GetThemeBackgroundRegion(Theme, nullptr, WP_CAPTION, CS_ACTIVE, &R, &Region))) Region = nullptr;
    CloseThemeData(Theme);
    return Region;
}

// Searches depth first through the windowed children, since other controls cannot hold children.
// SuppressesKeyMenu calls it with the form, so a menu bar nested inside panels is found too.
bool HasMenuBarToolbar(TWinControl* Parent) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        auto* Child = dynamic_cast<TWinControl*>(Parent->Controls(I));
        if (!Child) continue;
        if (auto* Toolbar = dynamic_cast<TTBCustomToolbar*>(Child); Toolbar && Toolbar->MenuBar()) return true;
        if (HasMenuBarToolbar(Child)) return true;
    }
    return false;
}

}  // namespace

// ---- TSkTitleBarButtonOptions --------------------------------------------------------------

TSkTitleBarButtonOptions::TSkTitleBarButtonOptions(TWinControl* AParent)
    : TSkButtonOptions(AParent), FTitleBar(dynamic_cast<TSkCustomTitleBar*>(AParent)) {}

// The choice is stored even when the button does not exist yet; BuildButtonItems applies it when
// it makes the button.
void TSkTitleBarButtonOptions::SetSystemMenu(bool Value) {
    FSystemMenu = Value;
    if (FSystemButton) FSystemButton->SetVisible(Value);
}

// Without a toolbar nothing is built and FSystemButton stays as it was, which is why its users
// test it first. The system button is prepared ahead of the buttons the base class builds.
void TSkTitleBarButtonOptions::BuildButtonItems() {
    if (!FToolbar) return;
    FSystemButton = new TSkSystemMenuItem(nullptr);
    PrepareButtonItem(FSystemButton);
    FSystemButton->SetVisible(FSystemMenu);
    TSkButtonOptions::BuildButtonItems();
}

// One handler serves all the buttons and tells them apart by comparing Sender. The maximize button
// returns any state other than normal to normal and maximizes only a normal form. On a fixed-size
// form the system menu is told not to show its size command.
void TSkTitleBarButtonOptions::OptionButtonClick(TObject* Sender) {
    if (!FTitleBar || !FTitleBar->FParentForm || !FTitleBar->IsActive()) return;
    if (Sender == FSystemButton)
        FSystemButton->SetShowSize(!FTitleBar->FixedSize());
    else if (Sender == FMinimizeButton)
        FTitleBar->SetFormWindowState(TWindowState::wsMinimized);
    else if (Sender == FMaximizeButton)
        FTitleBar->SetFormWindowState(FTitleBar->GetFormWindowState() != TWindowState::wsNormal
                                          ? TWindowState::wsNormal
                                          : TWindowState::wsMaximized);
    else if (Sender == FCloseButton)
        FTitleBar->FParentForm->Close();
}

// Asks the window itself through FormMaximized, so the glyph follows the real state even when the
// form was maximized by other means than this button.
bool TSkTitleBarButtonOptions::ShowsRestoreGlyph(TSkCustomItem* B) {
    return B == FMaximizeButton && FTitleBar && FTitleBar->FormMaximized();
}

void TSkTitleBarButtonOptions::ButtonItemDrawHook(TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                                                  const TSkMenuItemInfo& ItemInfo, TSkPaintStage PaintStage,
                                                  bool& PaintDefault) {
    TSkButtonOptions::ButtonItemDrawHook(Sender, ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
    // Runs after the base class so that its value of PaintDefault cannot undo this one. Only the
    // pre-paint stage is affected.
    if (PaintStage == pstPrePaint && GlobalSkinManager()->IsDefaultSkin()) PaintDefault = false;
}

// ---- TSkCustomTitleBar: construction ------------------------------------------------------

TSkCustomTitleBar::TSkCustomTitleBar(TComponent* AOwner) : TSkCompoundBar(AOwner, TDeferParts{}) {
    // The parts are made here and not in the base constructor, because C++ does not dispatch a
    // virtual call to a class whose own constructor has not started. FOptions is still null at
    // this point, which ItemTree allows for.
    CreateParts();
    SetAlign(alClient);
    FDock->OnResize = nullptr;
    FParentForm = TopLevelForm(this);
    FOptions.reset(CreateButtonOptions<TSkTitleBarButtonOptions>(this));
    // The label holds a copy of the caption; the CM_TEXTCHANGED case in Dispatch renews it at each
    // later change.
    FOptions->SetCaptionLabel(Caption());
}

// The borders are dealt with first, while the form, the dock and the options still exist.
TSkCustomTitleBar::~TSkCustomTitleBar() {
    UpdateFormBorders(false);
    FOptions.reset();
    // The installed procedure captures this bar, so leaving it in place would have the form call a
    // destroyed object.
    if (FOldParentFormWndProc && FParentForm) ReplaceWindowProc(FParentForm, FOldParentFormWndProc);
    // FNewAppWndProc is set only in the bar that took the application window, so no other bar puts
    // the procedure back or clears the owner.
    if (FNewAppWndProc && Application) {
        SetWindowLongPtrW(Application->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldAppWndProc));
        ApplicationHookOwner = nullptr;
    }
}

void TSkCustomTitleBar::Loaded() {
    TSkCompoundBar::Loaded();
    if (IsDesigning(this)) return;
    FParentForm = TopLevelForm(this);
    // A second call of Loaded must not hook again: FOldParentFormWndProc would then hold the bar's
    // own procedure, and FormWndProc would pass messages round to itself without end.
    if (FParentForm && !FOldParentFormWndProc)
        FOldParentFormWndProc = ReplaceWindowProc(FParentForm, [this](TMessage& Message) { FormWndProc(Message); });
    if (Application && !Application->MainForm() && !ApplicationHookOwner) {
        const HWND AppWnd = Application->Handle();
        FNewAppWndProc = ApplicationWindowProc;
        // ApplicationWindowProc is a plain callback without an object and finds its bar only
        // through this variable, so it is set before the procedure goes in.
        ApplicationHookOwner = this;
        FOldAppWndProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(AppWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FNewAppWndProc)));
    }
    // Brings the form in line with the FActive value it was loaded with. UpdateFormBorders leaves
    // the borders alone if they already match.
    UpdateFormBorders(FActive);
}

TSkToolbar* TSkCustomTitleBar::ToolbarClassOf() { return new TSkTitleToolbar(this); }

// The options' editable items take the place of the base class's tree when there are any. The null
// test covers calls made before the constructor has created FOptions.
TTBCustomItem* TSkCustomTitleBar::ItemTree() {
    return FOptions && FOptions->EditableItems() ? FOptions->EditableItems() : TSkCompoundBar::ItemTree();
}

// The unchecked cast relies on ToolbarClassOf, which makes a TSkTitleToolbar. An override that
// returned another class would break each use of this method.
TSkTitleToolbar* TSkCustomTitleBar::Toolbar() const { return static_cast<TSkTitleToolbar*>(FToolbar); }

TSkPopupEvent TSkCustomTitleBar::OnSystemMenuPopup() const {
    return FOptions->SystemButton() ? FOptions->SystemButton()->OnInitPopup : TSkPopupEvent();
}

// The handler is stored in the system button itself, so it is kept only if that button exists at
// the time of the call.
void TSkCustomTitleBar::SetOnSystemMenuPopup(const TSkPopupEvent& Value) {
    if (FOptions->SystemButton()) FOptions->SystemButton()->OnInitPopup = Value;
}

// IsZoomed reads the state from the window. The handle test comes first because asking a form for
// its handle would otherwise create the window.
bool TSkCustomTitleBar::FormMaximized() {
    return FParentForm && FParentForm->HandleAllocated() && IsZoomed(FParentForm->Handle());
}

// ---- Properties ------------------------------------------------------------------------------

void TSkCustomTitleBar::SetActive(bool Value) {
    if (FActive == Value) return;
    FActive = Value;
    // FActive is already changed here, as UpdateFormBorders reads it to show or hide the dock.
    UpdateFormBorders(Value);
}

void TSkCustomTitleBar::SetMouseActive(bool Value) {
    if (FMouseActive == Value) return;
    FMouseActive = Value;
    UpdateFormBorders(Value);
}

void TSkCustomTitleBar::SetFullScreenMaximize(bool Value) {
    if (FFullScreenMaximize == Value) return;
    FFullScreenMaximize = Value;
    if (!IsActive() || !FParentForm || !FParentForm->HandleAllocated()) return;
    TSizeConstraints Limits = FParentForm->Constraints();
    // FormGetMinMaxInfo stores the work area as the form's maximum size while it is maximized. A
    // maximum of 0 means no limit, so clearing both lets the form grow past that area.
    Limits.MaxWidth = Limits.MaxHeight = 0;
    FParentForm->SetConstraints(Limits);
    // A maximized form takes its new size when its window is made again.
    if (FormMaximized() && !IsDesigning(this)) RecreateWindow(FParentForm);
}

// ---- Frame geometry ------------------------------------------------------------------------------

TPoint TSkCustomTitleBar::GetFrameSize() {
    // The result holds the side border in x and the top and bottom border in y. Its source depends
    // on the skin type, so callers fetch it anew instead of keeping it.
    switch (GlobalSkinManager()->GetSkinType(this)) {
    case sknSkin: {
        const int32_t Border = ScalePixels(this, CurrentSkin()->FloatingWindowBorderSize());
        return {Border, Border};
    }
    case sknVclStyle: {
        // The bitmap is only there to supply a canvas for measuring; nothing is drawn on it.
        TBitmap Bitmap;
        Bitmap.SetSize(1, 1);
        const TSize Left = CurrentSkin()->GetThemedElementSize(this, Bitmap.Canvas(),
                                                               twFrameLeftActive,
                                                               CurrentPPI());
        const TSize Bottom = CurrentSkin()->GetThemedElementSize(
            this, Bitmap.Canvas(), twFrameBottomActive, CurrentPPI());
        return {Left.cx, Bottom.cy};
    }
    default: return {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
    }
}

TRect TSkCustomTitleBar::GetClientAreaRect() {
    TRect R = ClientRect();
    // An active bar leaves its frame free around the children: with a frame of 4 by 4, an 800 by
    // 600 bar gives (4,4)-(796,596). A maximized form with FMouseActive set uses the whole area,
    // and so does an inactive bar.
    if (FActive && !(FParentForm && FMouseActive && FormMaximized())) {
        const TPoint F = GetFrameSize();
        InflateRect(&R, -F.x, -F.y);
    }
    return R;
}

void TSkCustomTitleBar::AdjustClientRect(TRect& Rect) { Rect = GetClientAreaRect(); }

// Turns a client point into a sizing command and its cursor. Command 0 with crDefault means no
// hit, and that is also the answer for an inactive bar or a maximized form. FFixedSize is not
// looked at here; both callers test it first.
void TSkCustomTitleBar::GetSizingHit(const TPoint& P, TCursor& Cursor, int32_t& Command) {
    Cursor = crDefault;
    Command = 0;
    if (!IsActive() || FormMaximized()) return;
    const TPoint F = GetFrameSize();
    TRect Inner = ClientRect();
    InflateRect(&Inner, -F.x, -F.y);
    // Only points on the frame can hit.
    if (PtInRect(&Inner, P)) return;
    // A corner reaches further along the edge than the frame is thick. With a frame of 4, C = 10
    // and a bar of 800 by 600, (6,2) is on the top frame and within 10 of the left, so it gives
    // SC_SIZE_TOPLEFT; (2,300) gives SC_SIZE_LEFT.
    const int32_t C = ScalePixels(this, 10);
    const int32_t W = Width(), H = Height();
    const int32_t X = P.x, Y = P.y;
    const bool Left = X < C, Right = X > W - C, Top = Y < C, Bottom = Y > H - C;
    const bool AlongX = C < X && X < W - C, AlongY = C < Y && Y < H - C;
    const struct {
        bool Hit;
        int32_t Command;
        TCursor Cursor;
    } Rules[] = {
        {Left && Top, SC_SIZE_TOPLEFT, crSizeNWSE},        {Right && Top, SC_SIZE_TOPRIGHT, crSizeNESW},
        {Left && Bottom, SC_SIZE_BOTTOMLEFT, crSizeNESW},  {Right && Bottom, SC_SIZE_BOTTOMRIGHT, crSizeNWSE},
        {AlongX && Top, SC_SIZE_TOP, crSizeNS},            {AlongX && Bottom, SC_SIZE_BOTTOM, crSizeNS},
        {AlongY && Left, SC_SIZE_LEFT, crSizeWE},          {AlongY && Right, SC_SIZE_RIGHT, crSizeWE},
    };
    for (const auto& Rule : Rules)
        if (Rule.Hit) {
            Command = Rule.Command;
            Cursor = Rule.Cursor;
            return;
        }
}

// ---- The form ---------------------------------------------------------------------------------

TWindowState TSkCustomTitleBar::GetFormWindowState() {
    return FParentForm ? FParentForm->WindowState() : TWindowState::wsNormal;
}

void TSkCustomTitleBar::SetFormWindowState(TWindowState State) {
    if (!FParentForm) return;
    // Minimizing is sent as a system command, so it passes through the form's window procedure
    // like a request from the user. FormWndProc hands it on, because it holds back only
    // SC_KEYMENU.
    if (State == TWindowState::wsMinimized)
        SendMessageW(FParentForm->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else
        FParentForm->SetWindowState(State);
}

// Takes the system caption and frame off the form, or puts them back. FBordersReplaced records
// which of the two holds, so a repeated call with the same value cannot shrink or grow the form
// twice. Nothing is swapped while FMouseActive is off, at design time or during destruction.
void TSkCustomTitleBar::UpdateFormBorders(bool Activate) {
    TCustomForm* Form = FParentForm;
    if (Form && Form->HandleAllocated() && !Form->ComponentState().Contains(csDestroying) && !IsDesigning(Form) &&
        FMouseActive && Activate != FBordersReplaced) {
        const TPoint F = GetFrameSize();
        // Changing the border makes the window again, which shows it.
        TNotifyEvent OnShow = std::move(Form->OnShow);
        // A moved-from function object has no defined content, so it is emptied explicitly.
        Form->OnShow = nullptr;
        // The handler comes back when the block is left, also if a step below throws.
        TFinally RestoreOnShow([&] { Form->OnShow = std::move(OnShow); });
        TRect Normal;
        // Read before the border style changes, because the window that holds this state is
        // replaced by that change.
        const bool Maximized = GetFormPlacement(Form, Normal) == TWindowState::wsMaximized;
        // The client area keeps its size.
        const int32_t GrowX = 2 * F.x, GrowY = GetSystemMetrics(SM_CYCAPTION) + 2 * F.y;
        // With a frame of 8 by 8 and a caption of 23, GrowX is 16 and GrowY is 39. Activating
        // turns a form of 816 by 639 into one of 800 by 600, and deactivating adds the same
        // amounts again.
        const int32_t Sign = Activate ? -1 : 1;
        if (Activate) {
            // Saved before it is overwritten, since the other branch has no other source for the
            // form's own style.
            FSavedBorderStyle = Form->BorderStyle();
            Form->SetBorderStyle(bsNone);
            // The taskbar button keeps its menu.
            SetWindowLongW(Form->Handle(), GWL_STYLE, GetWindowLongW(Form->Handle(), GWL_STYLE) | WS_SYSMENU);
        } else {
            Form->SetBorderStyle(FSavedBorderStyle);
        }
        FBordersReplaced = Activate;
        // A maximized form is not resized by the frame; it is maximized again with the normal
        // rectangle read above, so it can still be restored to that size.
        if (!Maximized)
            Form->SetBounds(Form->Left(), Form->Top(), Form->Width() + Sign * GrowX, Form->Height() + Sign * GrowY);
        else
            SetFormPlacement(Form, TWindowState::wsMaximized, Normal);
        InvalidateBackground(true);
    }
    // Stands outside the condition, so the dock follows FActive even when the borders are not
    // touched.
    if (FDock) FDock->SetVisible(FActive);
}

void TSkCustomTitleBar::UpdateFormRegion() {
    if (!FParentForm || !FParentForm->HandleAllocated()) return;
    // SetWindowRgn makes the system send position messages, which can lead back here through
    // WMWindowPosChanged. The flag stops that circle, and the guard object clears it on leaving.
    FUpdateRegionCalled = true;
    TFinally Done([this] { FUpdateRegionCalled = false; });
    HRGN Region = nullptr;
    // Only a themed form that is not maximized gets a shaped outline. In the other cases Region
    // stays null, and passing null to SetWindowRgn removes an earlier shape.
    if (!FormMaximized() && GlobalSkinManager()->GetSkinType(this) != sknSkin && ControlStyleServices(this)->Enabled())
        Region = ThemedCaptionRegion(HandleAllocated() ? Handle() : nullptr, Rect(0, 0, Width(), Height()));
    // The window owns the region from here on.
    FRegion = Region;
    SetWindowRgn(FParentForm->Handle(), Region, TRUE);
}

// The frame is renewed before the children are aligned, since GetClientAreaRect gives them a
// rectangle that depends on the current skin's frame size.
void TSkCustomTitleBar::RecalcFrame() {
    if (!HandleAllocated()) return;
    FrameChanged(this);
    Realign();
}

// ---- Painting ------------------------------------------------------------------------------------

void TSkCustomTitleBar::PaintContainerBackground(TCanvas* ACanvas, const TRect& ARect) {
    // The plain fill comes before the test of FActive, so an inactive bar still gets a background.
    ACanvas->Brush()->SetColor(Color());
    ACanvas->FillRect(ARect);
    const bool Maximized = FormMaximized();
    TRect R = ARect;
    // The frame of a maximized form falls outside the screen.
    if (Maximized && FMouseActive) InflateRect(&R, ScalePixels(this, 4), ScalePixels(this, 4));
    if (!FActive) return;
    const TPoint F = GetFrameSize();
    PaintFloatingWindowFrame(this, ACanvas, R, true, F, true, CurrentPPI());
    const TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(this);
    // The caption strip covers the upper frame and the dock: a dock 26 high under a frame of 4
    // gives a strip down to 30. NotifyDrawDockBackground paints the dock's own part of it.
    if (FDock && !Maximized && (SkinType == sknWindows || SkinType == sknVclStyle)) {
        TRect Caption = R;
        Caption.bottom = FDock->Height() + F.y;
        PaintTitleBarBackground(this, ACanvas, Caption, true, true, CurrentPPI());
    }
}

void TSkCustomTitleBar::NotifyDrawDockBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                                 bool& PaintDefault) {
    TSkCompoundBar::NotifyDrawDockBackground(ACanvas, ARect, PaintStage, PaintDefault);
    // Stops if the base class has cleared PaintDefault, so that painting already taken over is not
    // covered.
    if (PaintStage != pstPrePaint || !PaintDefault) return;
    PaintDefault = false;
    TRect R = ARect;
    const TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(this);
    if (SkinType == sknWindows || SkinType == sknVclStyle) {
        const TPoint F = GetFrameSize();
        // For these two skin types the title background spans the frame as well, so the rectangle
        // is grown by the frame to make the dock's piece line up with the strip around it.
        InflateRect(&R, F.x, F.y);
    }
    PaintTitleBarBackground(this, ACanvas, R, true, true, CurrentPPI());
}

// ---- Messages ------------------------------------------------------------------------------------

void TSkCustomTitleBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); return;
    case CM_TEXTCHANGED:
        TSkCompoundBar::Dispatch(Message);
        if (FOptions) FOptions->SetCaptionLabel(Caption());
        return;
    case SkinChangeMessage:
        // The frame is brought up to date first, so the base class handles the skin change with
        // the new layout.
        RecalcFrame();
        TSkCompoundBar::Dispatch(Message);
        return;
    case CM_STYLECHANGED:
        TSkCompoundBar::Dispatch(Message);
        if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    }
    TSkCompoundBar::Dispatch(Message);
}

void TSkCustomTitleBar::WMSetCursor(TMessage& Message) {
    // WParam names the window under the cursor, so children of the bar keep their own cursors. A
    // cursor set for the whole screen, such as a wait cursor, also takes precedence.
    if (!FFixedSize && !IsDesigning(this) && HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == Handle() &&
        Screen->Cursor() == crDefault) {
        // WM_SETCURSOR carries no coordinates, so the position is fetched and turned into client
        // coordinates.
        POINT P;
        GetCursorPos(&P);
        TCursor Cursor;
        int32_t Command;
        GetSizingHit(ScreenToClient(P), Cursor, Command);
        if (Cursor != crDefault) {
            ::SetCursor(Screen->Cursors(Cursor));
            // A nonzero result ends the handling; otherwise the default would put its own cursor
            // back.
            Message.Result = 1;
            return;
        }
    }
    TSkCompoundBar::Dispatch(Message);
}

void TSkCustomTitleBar::WMWindowPosChanged(TMessage& Message) {
    TSkCompoundBar::Dispatch(Message);
    // The outline is built from the bar's size, so it is renewed after each move or resize, except
    // when the change came from UpdateFormRegion itself.
    if (!FUpdateRegionCalled) UpdateFormRegion();
    if (ComponentState().Contains(csDestroying) || IsDesigning(this)) return;
    // The maximize button shows the restore glyph while the form is maximized.
    if (FOptions && FOptions->Maximize()) FOptions->SetupButtonIcon(FOptions->MaximizeButton());
}

void TSkCustomTitleBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSkCompoundBar::MouseDown(Button, Shift, X, Y);
    if (FFixedSize || Button != mbLeft) return;
    TCursor Cursor;
    int32_t Command;
    GetSizingHit({X, Y}, Cursor, Command);
    if (Command > 0 && FParentForm) {
        // The system's sizing loop needs the mouse for itself, so any capture taken on the button
        // press is released before the command is sent.
        ReleaseCapture();
        FParentForm->Perform(WM_SYSCOMMAND, static_cast<WPARAM>(Command), 0);
    }
}

void TSkCustomTitleBar::PopupSystemMenu(const TPoint& P, bool TrackRightButton) {
    if (FOptions && FOptions->SystemButton()) FOptions->SystemButton()->Popup(P.x, P.y, TrackRightButton, tbpaLeft);
}

// The menu key may be swallowed only if no toolbar acts as a menu bar, neither the bar's own nor
// one elsewhere on the form; such a toolbar needs the key.
bool TSkCustomTitleBar::SuppressesKeyMenu() {
    return !Toolbar()->MenuBar() && !HasMenuBarToolbar(FParentForm);
}

void TSkCustomTitleBar::FormGetMinMaxInfo(MINMAXINFO& Info) {
    const HWND Wnd = HandleAllocated() ? Handle() : FParentForm->Handle();
    const TRect Work = WindowMonitorRect(Wnd, true), Monitor = WindowMonitorRect(Wnd, false);
    // The position counts from the monitor's corner, not from the desktop's. For a monitor
    // starting at x = 1920 with a work area starting at 1980, it is 60.
    Info.ptMaxPosition = {Work.left - Monitor.left, Work.top - Monitor.top};
    Info.ptMaxSize = {RectWidth(Work), RectHeight(Work)};
    // Left unset on purpose of no default: they are read only after the call below has returned
    // true.
    UINT AutoHide, Edge;
    TRect Taskbar;
    // An auto-hidden taskbar must stay within the mouse's reach.
    if (TitleBarTaskbarInfo(AutoHide, Edge, Taskbar) && (AutoHide & ABS_AUTOHIDE)) {
        // Two scaled pixels stay free on the taskbar's axis. With Edge at the bottom and a scale
        // of 1, a height of 1080 becomes 1078.
        if (Edge == ABE_LEFT || Edge == ABE_RIGHT)
            Info.ptMaxSize.x -= ScalePixels(this, 2);
        else
            Info.ptMaxSize.y -= ScalePixels(this, 2);
    }
    TSizeConstraints Limits = FParentForm->Constraints();
    // The form's own constraints must agree with the answer given here, or they could hold a
    // maximized form to another size. Once it is no longer maximized, the limits return to 0 so
    // that it can be sized freely.
    if (FormMaximized()) {
        Info.ptMaxTrackSize = Info.ptMaxSize;
        Limits.MaxWidth = Info.ptMaxSize.x;
        Limits.MaxHeight = Info.ptMaxSize.y;
    } else {
        Limits.MaxWidth = Limits.MaxHeight = 0;
    }
    FParentForm->SetConstraints(Limits);
}

// Sees the form's messages before the procedure it replaced. A break hands the message on to that
// procedure, while a return keeps it from getting there.
void TSkCustomTitleBar::FormWndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETMINMAXINFO:
        // With FFullScreenMaximize set the message is passed on unchanged, so the work area does
        // not limit the form.
        if (IsActive() && !FFullScreenMaximize) {
            FormGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(Message.LParam));
            Message.Result = 0;
        }
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command internally, so they are masked off
        // before comparing.
        if ((Message.WParam & 0xFFF0) != SC_KEYMENU || !IsActive() || !FOptions->SystemMenu()) break;
        // LParam holds the key pressed with Alt, so this is Alt+Space. If the system button has no
        // viewer on the toolbar, the message goes on to the old procedure.
        if (Message.LParam == VK_SPACE) {
            if (TTBItemViewer* Viewer = Toolbar()->View()->Find(FOptions->SystemButton())) {
                const TRect& Bounds = Viewer->BoundsRect();
                PopupSystemMenu(Toolbar()->ClientToScreen({Bounds.left, Bounds.bottom}), false);
                Message.Result = 1;
                return;
            }
        } else if (Message.LParam == 0 && !GetCapture() && SuppressesKeyMenu()) {
            // LParam 0 is the menu key on its own. It is swallowed here, because the system would
            // otherwise enter its menu mode with no menu bar to show.
            Message.Result = 1;
            return;
        }
        break;
    case WM_TASKBARBUTTONMENU: {
        POINT P;
        // The cursor's position is used because the menu belongs beside the taskbar button, away
        // from the form.
        GetCursorPos(&P);
        PopupSystemMenu(P, false);
        return;
    }
    }
    FOldParentFormWndProc(Message);
}

LRESULT CALLBACK TSkCustomTitleBar::ApplicationWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TSkCustomTitleBar* Bar = ApplicationHookOwner;
    // Without an owner there is no saved procedure to call, so the default one answers.
    if (!Bar) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    if (Msg == WM_TASKBARBUTTONMENU && Bar->FParentForm && Bar->FOptions) {
        POINT P;
        GetCursorPos(&P);
        Bar->PopupSystemMenu(P, false);
        return 0;
    }
    // CallWindowProcW is required, since the value saved from SetWindowLongPtrW may be a handle
    // that cannot be called directly.
    return CallWindowProcW(Bar->FOldAppWndProc, Wnd, Msg, WParam, LParam);
}

// ---- TSkTitleToolbar --------------------------------------------------------------------------

TSkCustomTitleBar* TSkTitleToolbar::TitleBar() const {
    // Looked up at each call, because the toolbar can change docks. The result is null while it is
    // undocked or when its dock belongs to another kind of parent.
    return CurrentDock() ? dynamic_cast<TSkCustomTitleBar*>(CurrentDock()->Parent()) : nullptr;
}

bool TSkTitleToolbar::TitleBarFormMaximized() const {
    TSkCustomTitleBar* Bar = TitleBar();
    return Bar && Bar->FormMaximized();
}

TColor TSkTitleToolbar::ItemTextColor(TSkSkinStatesType State) {
    return CurrentSkin()->GetTextColor(this, skncWindowTitleBar, State);
}

// Must agree with Dispatch, which gives the border back to the client area on a maximized form;
// counting it here as well would make the toolbar too large.
int32_t TSkTitleToolbar::NonClientExtent() { return TitleBarFormMaximized() ? 0 : TSkToolbar::NonClientExtent(); }

void TSkTitleToolbar::Dispatch(TMessage& Message) {
    TSkToolbar::Dispatch(Message);
    // On a maximized form the docked border falls outside the window.
    if (Message.Msg == WM_NCCALCSIZE && TitleBarFormMaximized()) {
        // LParam points to a RECT in both forms of this message, as the larger structure begins
        // with one. The base class has already taken the border off, so growing by the same amount
        // cancels it.
        auto* R = reinterpret_cast<RECT*>(Message.LParam);
        const int32_t B = DockedBorderSize();
        InflateRect(R, B, B);
    }
}

void TSkTitleToolbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (IsDesigning(this)) return TSkToolbar::MouseDown(Button, Shift, X, Y);
    TSkCustomTitleBar* Bar = TitleBar();
    if (!Bar || !Bar->FParentForm || !Bar->IsActive()) return;
    TSkTitleBarButtonOptions* Options = Bar->Options();
    TTBItemViewer* Selected = View()->Selected();
    // Clicks count as being on the caption when no item is selected or when the selected item lets
    // them through.
    const bool Transparent = !Selected || Selected->Item()->ItemStyle().Contains(tbisClicksTransparent);
    const bool Double = Shift.Contains(ssDouble);
    if (Button == mbLeft && Transparent) {
        if (Double) {
            // Goes through the button's Click, so a double click takes the same path as pressing
            // it, and does nothing when the button is turned off or the size is fixed.
            if (Options->Maximize() && !Bar->FixedSize()) Options->MaximizeButton()->Click();
        } else if (!Bar->FormMaximized()) {
            // The system's move loop cannot take the mouse while it is captured here.
            ReleaseCapture();
            SendMessageW(Bar->FParentForm->Handle(), WM_SYSCOMMAND, SC_DRAGMOVE, 0);
        }
        return;
    }
    // Selected cannot be null here: without a selected item Transparent is true, and a left click
    // has then already returned above.
    if (Button == mbLeft && Double && Selected->Item() == Options->SystemButton() && Options->SystemMenu()) {
        Bar->FParentForm->Close();
        return;
    }
    if (Button == mbRight && Transparent && Options->SystemMenu()) {
        Bar->PopupSystemMenu(ClientToScreen({X, Y}), true);
        return;
    }
    TSkToolbar::MouseDown(Button, Shift, X, Y);
}
