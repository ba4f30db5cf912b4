// The skinned item unit's start-up, the bitmap hint window, the hint
// background and the window routines of the skinned bars.
#include "skins/Item.h"

#include <dwmapi.h>

#include "skins/Bars.h"

// Holds the resources that skinned items share, paints hint windows and container backgrounds, and
// offers window helpers for the skinned bars. A static object creates the shared font, bitmap and
// glyph list at start-up and frees them at shut-down, with a counter guarding both. A container
// answers erase messages itself: it lays down a base colour or its parent's background, then lets
// the handler and the skin paint over it. Its invalidation takes a different route during a move
// or resize, where InvalidateContainer picks the children that need a repaint.
TFont* SmallCaptionFont = nullptr;
TBitmap* SharedHintBitmap = nullptr;
TImageList* SystemGlyphImageList = nullptr;

namespace {

// Set to zero before any constructor runs, so SkItemUnit can count on it during static
// initialisation.
int ItemUnitInitCount = 0;

// The unit's start-up and shut-down around the program's run.
const struct TSkItemUnit {
    TSkItemUnit() { SkItemUnitInit(); }
    ~TSkItemUnit() { SkItemUnitDone(); }
} SkItemUnit;

// The system's small-caption font, or the default font when it cannot be read.
TFont* CreateSmallCaptionFont() {
    auto* Font = new TFont;
    NONCLIENTMETRICSW Metrics = {};
    // Windows checks this size and fails the call for one it does not know: eleven 4-byte integers
    // and five 92-byte LOGFONTW records make 44 + 460 = 504.
    Metrics.cbSize = 504;  // the whole record, padded border included
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &Metrics, 0)) {
        const LOGFONTW& Caption = Metrics.lfSmCaptionFont;
        Font->SetName(Caption.lfFaceName);
        Font->SetHeight(Caption.lfHeight);
        TFontStyles Style;
        // The style set knows only bold or not, so a weight of 700 or more becomes bold and a
        // semi-bold 600 becomes regular.
        if (Caption.lfWeight >= FW_BOLD) Style.Include(fsBold);
        if (Caption.lfItalic) Style.Include(fsItalic);
        if (Caption.lfUnderline) Style.Include(fsUnderline);
        if (Caption.lfStrikeOut) Style.Include(fsStrikeOut);
        Font->SetStyle(Style);
    }
    return Font;
}

template <class T>
void FreeGlobal(T*& Global) {
    T* Object = Global;
    // Cleared before the delete, so code reached from the destructor finds null instead of a
    // half-destroyed object.
    Global = nullptr;
    delete Object;
}

}  // namespace

void SkItemUnitInit() {
    // Only the call that finds the count at 0 creates anything; later calls just add to it, and
    // each needs its own SkItemUnitDone.
    if (ItemUnitInitCount++ != 0) return;
    SmallCaptionFont = CreateSmallCaptionFont();
    SharedHintBitmap = new TBitmap;
    // The handle of the running executable, so CZMOVE and CZCANCEL must be among its resources;
    // the hand cursor comes from the system.
    HINSTANCE Program = GetModuleHandleW(nullptr);
    TScreen::SetCursors(crSkLinkHand, LoadCursorW(nullptr, IDC_HAND));
    TScreen::SetCursors(crSkDragMove, LoadCursorW(Program, L"CZMOVE"));
    TScreen::SetCursors(crSkDragCancel, LoadCursorW(Program, L"CZCANCEL"));
    SystemGlyphImageList = new TImageList(nullptr);
    SystemGlyphImageList->SetWidth(8);
    SystemGlyphImageList->SetHeight(8);
}

void SkItemUnitDone() {
    // Frees on the call that brings the count back to 0. The cursors need no release, because
    // LoadCursorW returns shared ones.
    if (--ItemUnitInitCount != 0) return;
    FreeGlobal(SmallCaptionFont);
    FreeGlobal(SharedHintBitmap);
    FreeGlobal(SystemGlyphImageList);
}

// ---- TBitmapHint ----------------------------------------------------------------

void TBitmapHint::ActivateHint(const TRect& Rect, const String& AHint) {
    // The old value is restored rather than false, so a nested activation does not end the outer
    // one's state.
    const bool WasActivating = FActivating;
    FActivating = true;
    TFinally Restore([&] { FActivating = WasActivating; });
    THintWindow::ActivateHint(Rect, AHint);
}

void TBitmapHint::ActivateHintData(const TRect& Rect, const String& AHint, void* AData) {
    // Only the pointer is kept, and Paint reads it on every repaint, so the bitmap must outlive
    // the hint's display. With null the caller's rectangle stands and Paint draws nothing.
    FHintBitmap = static_cast<TBitmap*>(AData);
    TRect R = Rect;
    if (FHintBitmap) {
        R.right = R.left + FHintBitmap->Width() - 2;
        R.bottom = R.top + FHintBitmap->Height() - 2;
    }
    THintWindow::ActivateHintData(R, AHint, AData);
}

void TBitmapHint::Dispatch(TMessage& Message) {
    // The bitmap decides size and content: a new text changes neither.
    if (Message.Msg == CM_TEXTCHANGED) {
        Message.Result = 1;
        return;
    }
    THintWindow::Dispatch(Message);
}

void TBitmapHint::Paint() {
    if (FHintBitmap) Canvas()->Draw(0, 0, FHintBitmap);
}

// ---- Hint background ------------------------------------------------------------

void PaintHintBackground(TControl* Control, TCanvas* Canvas, const TRect& ARect) {
    const TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(Control);
    if (SkinType == sknVclStyle) {
        TCustomStyleServices* Services = ControlStyleServices(Control);
        TColor Colors[2] = {clInfoBk, clInfoBk};
        // Each gradient end falls back by itself to clInfoBk, when the style has no such colour or
        // reports clNone; if both fall back, the fill is a plain one.
        for (int I = 0; I < 2; ++I)
            if (!Services->GetElementColor(thHintNormal, I == 0 ? ecGradientColor1 : ecGradientColor2, Colors[I]) ||
                Colors[I] == clNone)
                Colors[I] = clInfoBk;
        GradientFillRect(Canvas, ARect, Colors[0], Colors[1], true);
    } else if (SkinType == sknWindows && IsWindowsVistaOrLater()) {
        // The tooltip's own border stays outside ARect.
        HDC DC = Canvas->Handle();
        TSavedDCState Saved(DC);
        IntersectClipRect(DC, ARect.left, ARect.top, ARect.right, ARect.bottom);
        TRect R = ARect;
        // Grown only after the clip is set, which pushes the border out of sight: for an ARect of
        // (0, 0, 100, 20) the element is drawn in (-4, -4, 104, 24), but only the inner 100 by 20
        // pixels appear.
        InflateRect(&R, 4, 4);
        CurrentSkin()->PaintThemedElementBackground(Control, Canvas, R, tttStandardNormal,
                                                    Control ? Control->CurrentPPI() : USER_DEFAULT_SCREEN_DPI);
    } else {
        // Uses the brush that the caller left selected in Canvas.
        Canvas->FillRect(ARect);
    }
}

// ---- TSkCustomContainer -------------------------------------------------------------

TSkCustomContainer::TSkCustomContainer(TComponent* AOwner) : TSkCustomControl(AOwner) {
    // Dropping csParentBackground matters beyond painting: WMEraseBkgnd then fills with a colour
    // instead of the parent's background, except at design time, and InvalidateContainer no longer
    // redraws the whole subtree when this container is a child. Code that wants a see-through
    // container must put the flag back.
    SetControlStyle((ControlStyle() | csAcceptsControls | csOpaque) - csParentBackground);
    SetColor(clNone);  // the skin paints it
    SetParentColor(false);
    GlobalSkinManager()->AddSkinNotification(this);
    SetDoubleBuffered(true);
}

TSkCustomContainer::~TSkCustomContainer() { GlobalSkinManager()->RemoveSkinNotification(this); }

void TSkCustomContainer::CreateParams(TCreateParams& Params) {
    TSkCustomControl::CreateParams(Params);
    if (ComponentState().Contains(csDesigning)) return;
    // Keeps the container's own painting off its child windows, which would otherwise flicker.
    Params.Style |= WS_CLIPCHILDREN;
    // With these class styles Windows would invalidate the whole window at every size change;
    // WMWindowPosChanged issues the invalidation instead.
    Params.WindowClassStyle &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

void TSkCustomContainer::SetBorders(bool Value) {
    if (FBorders == Value) return;
    FBorders = Value;
    Realign();
    InvalidateBackground(true);
}

void TSkCustomContainer::InvalidateBackground(bool InvalidateChildren) {
    // During a move or resize the children are chosen one by one; otherwise the frame and, on
    // request, all descendants are redrawn.
    if (FIsResizing) return InvalidateContainer(this, InvalidateChildren);
    if (ComponentState().Contains(csDestroying) || !HandleAllocated()) return;
    RedrawWindow(Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | (InvalidateChildren ? RDW_ALLCHILDREN : 0));
}

void TSkCustomContainer::NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                              bool& PaintDefault) {
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkCustomContainer::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND: WMEraseBkgnd(Message); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        TSkCustomControl::Dispatch(Message);
        InvalidateBackground(false);
        return;
    case CM_TEXTCHANGED:
        TSkCustomControl::Dispatch(Message);
        InvalidateBackground(false);
        Realign();
        return;
    case SkinChangeMessage: InvalidateBackground(true); return;
    }
    TSkCustomControl::Dispatch(Message);
}

void TSkCustomContainer::WMWindowPosChanged(TMessage& Message) {
    TSkCustomControl::Dispatch(Message);
    // Set only after the base class has handled the message, so it covers just the invalidation,
    // Realign and Update below. It is cleared even if one of them throws.
    FIsResizing = true;
    TFinally Done([this] { FIsResizing = false; });
    InvalidateBackground(true);
    // SWP_NOSIZE marks a change that left the size alone, such as a plain move, which needs no new
    // layout. After a real resize, Update paints at once instead of waiting for the next paint
    // message.
    if (!(reinterpret_cast<const WINDOWPOS*>(Message.LParam)->flags & SWP_NOSIZE)) {
        Realign();
        Update();
    }
}

void TSkCustomContainer::WMEraseBkgnd(TMessage& Message) {
    // Set before the early return too, so Windows takes the background as erased and adds no fill
    // of its own.
    Message.Result = 1;
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    // A double-buffered paint sends its own erase into its memory DC.
    if (DoubleBuffered() && Message.WParam != static_cast<WPARAM>(Message.LParam) && Message.LParam != 1) {
        POINT Origin;
        GetWindowOrgEx(DC, &Origin);
        if (Origin.x == 0) return;
    }
    const TRect R = ClientRect();
    TSavedDCState Saved(DC);
    TCanvas Canvas;
    PaintOn(&Canvas, DC, [&] {
        // The parent shows through only if no colour is set, styles are enabled, and either the
        // form is being designed or csParentBackground is on. As constructed, a running container
        // therefore takes the branch with the button-face colour.
        if (Color() == clNone && Parent() && StyleServices()->Enabled() &&
            (ComponentState().Contains(csDesigning) || ControlStyle().Contains(csParentBackground))) {
            // On glass, black drawn by GDI has zero alpha, so the composited frame shows through
            // it.
            if (PaintsOnGlass(this))
                DrawColoredRect(&Canvas, R, clBlack, clNone);
            else
                DrawParentBackground(this, DC, R);
        } else {
            DrawColoredRect(&Canvas, R, Color() == clNone ? StyleServices()->GetSystemColor(clBtnFace) : Color(),
                            clNone);
        }
        Canvas.SetFont(Font());
        // The same protocol as in the dock: the handler may suppress the skin's painting in the
        // first stage, and gets the second stage in either case. The base fill above has happened
        // by then, so a handler that suppresses the skin still draws on a filled area.
        bool PaintDefault = true;
        NotifyDrawBackground(&Canvas, R, pstPrePaint, PaintDefault);
        if (PaintDefault) PaintContainerBackground(&Canvas, R);
        PaintDefault = true;
        NotifyDrawBackground(&Canvas, R, pstPostPaint, PaintDefault);
    });
}

// ---- Window routines --------------------------------------------------------------

namespace {

// Children anchored on three or four sides resize with their container and
// repaint by themselves.
bool ResizesWithParent(TAnchors Anchors) {
    // Left, top and right make 3, so such a child is left out; the usual left and top make 2, and
    // it is repainted by InvalidateContainer.
    int Sides = 0;
    for (TAnchorKind Kind : {akLeft, akTop, akRight, akBottom})
        if (Anchors.Contains(Kind)) ++Sides;
    return Sides >= 3;
}

}  // namespace

void InvalidateContainer(TWinControl* Container, bool IncludeChildren) {
    if (!Container || Container->ComponentState().Contains(csDestroying) || !Container->HandleAllocated()) return;
    // Without RDW_UPDATENOW this only marks the area; painting follows with a later paint message
    // or an Update, as in WMWindowPosChanged.
    RedrawWindow(Container->Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
    if (!IncludeChildren) return;
    for (int I = 0; I < Container->ControlCount(); ++I) {
        auto* Child = dynamic_cast<TWinControl*>(Container->Controls(I));
        // Controls without a window of their own fail the cast and are skipped, as they are drawn
        // within the container's paint.
        if (!Child || Child->ComponentState().Contains(csDestroying) || !Child->HandleAllocated() ||
            ResizesWithParent(Child->Anchors()))
            continue;
        // Such a child shows this container's background, and its own children may show it in
        // turn, so the redraw goes all the way down. Docks and toolbars are left alone here; other
        // children get just their own window redrawn.
        if (dynamic_cast<TSkCustomContainer*>(Child) && Child->ControlStyle().Contains(csParentBackground))
            RedrawWindow(Child->Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
        else if (!dynamic_cast<TSkDock*>(Child) && !dynamic_cast<TSkToolbar*>(Child))
            RedrawWindow(Child->Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
    }
}

bool CompositionEnabled() { return DwmCompositionEnabled(); }

void SetNonClientRendering(TWinControl* Form, bool UseWindowStyle) {
    // The policy is an attribute of the desktop compositor and has no use while composition is
    // off.
    if (!CompositionEnabled() || !Form || !Form->HandleAllocated()) return;
    const DWORD Policy = UseWindowStyle ? DWMNCRP_USEWINDOWSTYLE : DWMNCRP_DISABLED;
    DwmSetWindowAttribute(Form->Handle(), DWMWA_NCRENDERING_POLICY, &Policy, sizeof(Policy));
}

bool CanFocusControl(TWinControl* Control) {
    // A control that already has the focus also yields false: the answer tells whether moving the
    // focus there is both possible and a change.
    if (!Control || Control->Focused()) return false;
    TCustomForm* Form = FindParentOfClass<TCustomForm>(Control);
    return Form && Form->Enabled() && Form->Visible() && Control->CanFocus();
}

int32_t IndexOfControl(TWinControl* Container, TControl* Control) {
    for (int I = 0; I < Container->ControlCount(); ++I)
        if (Container->Controls(I) == Control) return I;
    return -1;
}

// Climbs to the outermost parent, so a form embedded in another form yields the outer one. The
// result is null if the topmost control is no form; Control itself must not be null.
TCustomForm* TopLevelForm(TControl* Control) {
    while (Control->Parent()) Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(Control);
}

TWindowState GetFormPlacement(TWinControl* Form, TRect& Bounds) {
    Bounds = {};
    WINDOWPLACEMENT Placement = {};
    Placement.length = sizeof(Placement);
    if (!Form || !Form->HandleAllocated() || !GetWindowPlacement(Form->Handle(), &Placement)) return TWindowState::wsNormal;
    const TRect& Normal = Placement.rcNormalPosition;
    // Right and bottom carry width and height here, not edges: a normal position of (100, 50, 500,
    // 350) is returned as (100, 50, 400, 300). SetFormPlacement expects the same packing. For a
    // maximized or minimized form this is still the restored position.
    Bounds = {Normal.left, Normal.top, RectWidth(Normal), RectHeight(Normal)};
    switch (Placement.showCmd) {
    case SW_SHOWMINIMIZED: return TWindowState::wsMinimized;
    case SW_SHOWMAXIMIZED: return TWindowState::wsMaximized;
    default: return TWindowState::wsNormal;
    }
}

void SetFormPlacement(TWinControl* Form, TWindowState State, const TRect& Bounds) {
    if (!Form || !Form->HandleAllocated()) return;
    WINDOWPLACEMENT Placement = {};
    Placement.length = sizeof(Placement);
    // Read first so that the fields not set below, such as the maximized position, go back
    // unchanged.
    GetWindowPlacement(Form->Handle(), &Placement);
    Placement.flags = 0;
    Placement.showCmd = State == TWindowState::wsMinimized   ? SW_SHOWMINIMIZED
                        : State == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED
                                               : SW_SHOWNORMAL;
    // The parameter hides the function of the same name, hence the ::. It turns left, top, width
    // and height back into edges.
    const TRect Normal = ::Bounds(Bounds.left, Bounds.top, Bounds.right, Bounds.bottom);
    // An empty rectangle, such as GetFormPlacement leaves on failure, keeps the current normal
    // position and only the state is applied.
    if (!IsRectEmpty(&Normal)) Placement.rcNormalPosition = Normal;
    SetWindowPlacement(Form->Handle(), &Placement);
}

bool GetTaskbarInfo(UINT& AutoHideState, UINT& Edge, TRect& TaskbarRect) {
    // Cleared first, so a caller that gets false sees zeros and an empty rectangle.
    AutoHideState = 0;
    Edge = 0;
    TaskbarRect = {};
    HWND Taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!Taskbar) return false;
    APPBARDATA Data = {};
    Data.cbSize = sizeof(Data);
    Data.hWnd = Taskbar;
    if (!SHAppBarMessage(ABM_GETTASKBARPOS, &Data)) return false;
    Edge = Data.uEdge;
    TaskbarRect = Data.rc;
    APPBARDATA StateData = {};
    StateData.cbSize = sizeof(StateData);
    // The shell returns a set of flags, with always-on-top as well as auto-hide among them, so
    // callers should test the ABS_AUTOHIDE bit and not compare with zero.
    AutoHideState = static_cast<UINT>(SHAppBarMessage(ABM_GETSTATE, &StateData));
    return true;
}

void FrameChanged(TWinControl* Control) {
    // The flags make Windows ignore the zero position and size, but SWP_FRAMECHANGED still has it
    // recalculate the non-client area, which it would skip for an unchanged size.
    if (Control && Control->HandleAllocated())
        SetWindowPos(Control->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
