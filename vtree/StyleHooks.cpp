/*
 * Chooses the style services a tree paints with, and covers a control's real scroll bars with two
 * windows filled in the style's colours. A CM_UPDATE_VCLSTYLE_SCROLLBARS message makes the hook
 * create the windows if needed, lay them over the real bars, copy those bars' visible and enabled
 * state, and repaint. The windows are children of the control's parent, so that parent must have a
 * handle before they can exist, and they may vanish along with it. Positions and states are read
 * afresh from the real bars on each update.
 */
#include "vtree/StyleHooks.h"

#include "vtree/BaseTree.h"

TTreeStyleServicesHook TreeStyleServicesHook;

TCustomStyleServices* GetTreeStyleServices(TControl* Control) {
    // An empty hook tests as false. A set hook has the last word: its answer is returned as it is,
    // with no fallback to the active style.
    if (TreeStyleServicesHook) return TreeStyleServicesHook(Control);
    return StyleServices();
}

// ---- Scrolling style hook ---------------------------------------------------------------

namespace {

constexpr const wchar_t* ScrollWindowClass = L"NorvaneStyledScrollBar";

LRESULT CALLBACK StyledScrollBarProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_PAINT) {
        PAINTSTRUCT Paint;
        // BeginPaint also marks the area as painted; without it Windows would keep sending
        // WM_PAINT.
        HDC DC = BeginPaint(Window, &Paint);
        // The enabled state comes from EnableWindow in SyncScrollBarStates, so a real bar with
        // nothing to scroll gets the shadow colour.
        const TColor Face = IsWindowEnabled(Window) ? clBtnFace : clBtnShadow;
        HBRUSH Brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(StyleServices()->GetSystemColor(Face))));
        FillRect(DC, &Paint.rcPaint, Brush);
        DeleteObject(Brush);
        EndPaint(Window, &Paint);
        return 0;
    }
    return DefWindowProcW(Window, Msg, WParam, LParam);
}

void RegisterScrollWindowClass() {
    // The static local runs the registration once, however many hooks are created; registering the
    // same class name again would fail.
    static const bool Registered = [] {
        WNDCLASSW Class{};
        Class.lpfnWndProc = StyledScrollBarProc;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.lpszClassName = ScrollWindowClass;
        Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassW(&Class) != 0;
    }();
    (void)Registered;
}

}  // namespace

TScrollingStyleHook::~TScrollingStyleHook() { FreeScrollWindows(); }


void TScrollingStyleHook::CreateScrollWindows() {
    FreeScrollWindows();
    // Without a parent window both handles stay null, which PlaceScrollWindows takes as a reason
    // to stop.
    if (!FControl->Parent() || !FControl->Parent()->HandleAllocated()) return;
    RegisterScrollWindowClass();
    HWND Parent = FControl->Parent()->Handle();
    // Both windows start hidden and without size, until PlaceScrollWindows gives them a place.
    for (HWND* Window : {&FVertScrollWnd, &FHorzScrollWnd})
        *Window = CreateWindowExW(0, ScrollWindowClass, nullptr, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, Parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
}

void TScrollingStyleHook::FreeScrollWindows() {
    for (HWND* Window : {&FVertScrollWnd, &FHorzScrollWnd}) {
        // Destroying a parent window destroys its children too, so a stored handle may already be
        // dead.
        if (*Window && IsWindow(*Window)) DestroyWindow(*Window);
        *Window = nullptr;
    }
}

TRect TScrollingStyleHook::ScrollRect(LONG ObjectId, int32_t AboveClient, int32_t Border) const {
    SCROLLBARINFO Info{};
    Info.cbSize = sizeof(Info);
    RECT Window;
    if (!GetScrollBarInfo(FControl->Handle(), ObjectId, &Info) || !GetWindowRect(FControl->Handle(), &Window))
        return TRect{};
    TRect R = Info.rcScrollBar;
    // Windows reports the bar in screen coordinates. With the window at 100, a bar at 380 and a
    // border of 2, the left becomes 278. PlaceScrollWindows adds the border and header height
    // back, so both sides must change together.
    OffsetRect(&R, -Window.left - Border, -Window.top - AboveClient - Border);
    return R;
}

bool TScrollingStyleHook::HasBorder() const {
    HWND Window = FControl->Handle();
    return (GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ||
           (GetWindowLongPtrW(Window, GWL_STYLE) & WS_BORDER);
}

void TScrollingStyleHook::PaintScroll() {
    for (HWND Window : {FVertScrollWnd, FHorzScrollWnd})
        if (Window) InvalidateRect(Window, nullptr, TRUE);
}

// ---- The tree's styled scroll bars ------------------------------------------------------

bool TVclStyleScrollBarsHook::HandleMessage(TMessage& Message) {
    if (Message.Msg != CM_UPDATE_VCLSTYLE_SCROLLBARS) return false;
    PlaceScrollWindows();
    PaintScroll();
    return true;
}

void TVclStyleScrollBarsHook::SyncScrollBarStates() {
    const struct {
        HWND Window;
        LONG ObjectId;
    } Bars[] = {{FVertScrollWnd, OBJID_VSCROLL}, {FHorzScrollWnd, OBJID_HSCROLL}};
    for (const auto& Bar : Bars) {
        if (!Bar.Window) continue;
        SCROLLBARINFO Info{};
        Info.cbSize = sizeof(Info);
        const bool Read = GetScrollBarInfo(FControl->Handle(), Bar.ObjectId, &Info);
        // A failed read counts as hidden. The first state entry describes the whole bar rather
        // than its arrows or thumb.
        const bool Visible = FControl->StyleElements().Contains(seBorder) && Read &&
                             !(Info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
        ShowWindow(Bar.Window, Visible ? SW_SHOWNA : SW_HIDE);
        EnableWindow(Bar.Window, Visible && !(Info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE));
    }
}

void TVclStyleScrollBarsHook::PlaceScrollWindows() {
    auto* Tree = static_cast<TBaseVirtualTree*>(FControl);
    if (!Tree->HandleAllocated()) return;
    // Windows gone with their parent's are made again.
    if (!FVertScrollWnd || !IsWindow(FVertScrollWnd) || !IsWindow(FHorzScrollWnd)) CreateScrollWindows();
    // Still null when the parent has no window yet; a later update message tries again.
    if (!FVertScrollWnd) return;
    TVTHeader* Header = Tree->Header();
    const int32_t HeaderHeight = Header->Options().Contains(hoVisible) ? Header->Height() : 0;
    int32_t Border = Tree->BorderWidth();
    if (Tree->BevelKind() != bkNone) {
        if (Tree->BevelInner() != bvNone) Border += Tree->BevelWidth();
        if (Tree->BevelOuter() != bvNone) Border += Tree->BevelWidth();
    }
    const int32_t Edge = HasBorder() ? GetSystemMetrics(SM_CYEDGE) : 0;
    // The real bars' rectangles already lie on the side the reading order puts them.
    const TRect Vert = ScrollRect(OBJID_VSCROLL, HeaderHeight, Border);
    const TRect Horz = ScrollRect(OBJID_HSCROLL, HeaderHeight, Border);
    const auto Place = [&](HWND Window, LONG ObjectId, const TRect& R, int32_t Height) {
        SCROLLBARINFO Info{};
        Info.cbSize = sizeof(Info);
        if (GetScrollBarInfo(Tree->Handle(), ObjectId, &Info) && !(Info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) {
            // HWND_TOP keeps the window above the tree, its sibling, while SWP_NOACTIVATE leaves
            // the focus where it is.
            SetWindowPos(Window, HWND_TOP, Tree->Left() + R.left + Border, Tree->Top() + R.top + HeaderHeight + Border,
                         R.right - R.left, Height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
            ShowWindow(Window, SW_SHOWNA);
        } else {
            ShowWindow(Window, SW_HIDE);
        }
    };
    // The vertical length is computed from the tree rather than from the bar's rectangle: a height
    // of 300 with a header of 24, no border and an edge of 2 gives 272.
    Place(FVertScrollWnd, OBJID_VSCROLL, Vert, Tree->Height() - HeaderHeight - 2 * Border - 2 * Edge);
    Place(FHorzScrollWnd, OBJID_HSCROLL, Horz, Horz.bottom - Horz.top);
    // Runs last because it also honours seBorder, and so can hide a window that Place has just
    // shown.
    SyncScrollBarStates();
}
