/*
 * Draws and measures themed elements through uxtheme, and keeps the choice of the style in use. A
 * caller names an element either by window and class list or by TThemedElementDetails, whose
 * element is turned into a class through a table. Theme data is opened for each call and closed on
 * return, so no handle is kept between calls. Without theme data the drawing methods draw nothing,
 * and the queries report failure or an empty size.
 */
#include "Themes.h"

#include "Controls.h"

#include <dwmapi.h>
#include <uxtheme.h>
#include <vssym32.h>

namespace {

// Constant-initialised, so that start-up code of any unit may ask for it.
TCustomStyleServices* Active = nullptr;

}  // namespace

bool TCustomStyleServices::Enabled() const { return IsAppThemed() && IsThemeActive(); }

void TCustomStyleServices::DrawParentBackground(HWND Window, HDC Target, const TRect& Bounds) const {
    TRect R = Bounds;  // the call does not change it, but is declared to
    DrawThemeParentBackground(Window, Target, &R);
}

namespace {

// The uxtheme class of each element, in the order of TThemedElement. The
// hint of a custom style has no class of its own and uses the tooltip's.
constexpr const wchar_t* ThemeClassNames[] = {L"BUTTON", L"EXPLORERBAR", L"COMBOBOX", L"HEADER",
                                              L"TOOLTIP", L"MENU",       L"REBAR",    L"STATUS",
                                              L"TAB",    L"TOOLBAR",     L"TOOLTIP",  L"WINDOW",
                                              L"TREEVIEW", L"TRACKBAR"};

// The theme data of a class list or of an element's class, closed when it
// goes out of scope; Handle is null when themes are off or the class is
// unknown.
class TThemeData {
public:
    TThemeData(HWND Window, const wchar_t* ClassList) : Handle(OpenThemeData(Window, ClassList)) {}
    // Element indexes ThemeClassNames directly, so the table must keep the order of the
    // enumeration and gain an entry with each new element.
    explicit TThemeData(TThemedElement Element) : TThemeData(nullptr, ThemeClassNames[Element]) {}
    ~TThemeData() {
        if (Handle) CloseThemeData(Handle);
    }
    // A copy would close the same handle a second time.
    TThemeData(const TThemeData&) = delete;
    TThemeData& operator=(const TThemeData&) = delete;

    const HTHEME Handle;
};

int ScreenPPI() {
    HDC DC = GetDC(nullptr);
    const int PPI = GetDeviceCaps(DC, LOGPIXELSY);
    ReleaseDC(nullptr, DC);
    // The fallback also keeps the result positive, as GetElementSize divides by it.
    return PPI > 0 ? PPI : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

// True means that theme data was found, not that the drawing succeeded; on false nothing has been
// drawn and the caller can paint the part another way.
bool TCustomStyleServices::DrawElement(HWND Window, HDC DC, const wchar_t* ClassList, int Part, int State,
                                       const TRect& R) const {
    const TThemeData Theme(Window, ClassList);
    if (!Theme.Handle) return false;
    DrawThemeBackground(Theme.Handle, DC, Part, State, &R, nullptr);
    return true;
}

TSize TCustomStyleServices::GetElementSize(HWND Window, HDC DC, const wchar_t* ClassList, int Part,
                                           int State) const {
    TSize Size{0, 0};
    const TThemeData Theme(Window, ClassList);
    // A failed call may leave anything in Size, so it is cleared again: callers get 0 x 0 for
    // every failure.
    if (Theme.Handle && FAILED(GetThemePartSize(Theme.Handle, DC, Part, State, nullptr, TS_TRUE, &Size)))
        Size = {0, 0};
    return Size;
}

void TCustomStyleServices::DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R,
                                       const TRect* ClipRect, int) const {
    // The rectangle is given in device pixels already: the DPI only matters
    // for sizes.
    const TThemeData Theme(Details.Element);
    if (Theme.Handle) DrawThemeBackground(Theme.Handle, DC, Details.Part, Details.State, &R, ClipRect);
}

bool TCustomStyleServices::GetElementSize(HDC DC, const TThemedElementDetails& Details, TElementSize ElementSize,
                                          TSize& Size, int DPI) const {
    const TThemeData Theme(Details.Element);
    // Indexed by ElementSize, so the order must match TElementSize.
    const THEMESIZE Kinds[] = {TS_MIN, TS_TRUE, TS_DRAW};
    SIZE Part;
    if (!Theme.Handle ||
        FAILED(GetThemePartSize(Theme.Handle, DC, Details.Part, Details.State, nullptr, Kinds[ElementSize], &Part)))
        return false;
    const int PPI = ScreenPPI();
    // The theme's size is taken as one for the screen's resolution and scaled to DPI, rounded to
    // nearest: 13 pixels at 96 PPI become 20 at 144 DPI (19.5 rounded up). Size is written only on
    // success.
    Size = {MulDiv(Part.cx, DPI, PPI), MulDiv(Part.cy, DPI, PPI)};
    return true;
}

bool TCustomStyleServices::GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor,
                                           TColor& Color) const {
    // Indexed by ElementColor, so the order must match TElementColor. Color stays untouched when
    // the theme lacks the property.
    const int Properties[] = {TMT_TEXTCOLOR, TMT_GRADIENTCOLOR1, TMT_GRADIENTCOLOR2, TMT_BORDERCOLOR};
    const TThemeData Theme(Details.Element);
    COLORREF Value;
    if (!Theme.Handle ||
        FAILED(GetThemeColor(Theme.Handle, Details.Part, Details.State, Properties[ElementColor], &Value)))
        return false;
    Color = static_cast<TColor>(Value);
    return true;
}

void TCustomStyleServices::DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R,
                                    UINT Flags, TColor Color) const {
    const TThemeData Theme(Details.Element);
    if (!Theme.Handle) return;
    // clNone leaves the colour to the theme; any other value overrides it through the options
    // below.
    if (Color == clNone) {
        DrawThemeText(Theme.Handle, DC, Details.Part, Details.State, S.c_str(), static_cast<int>(S.size()), Flags, 0,
                      &R);
        return;
    }
    DTTOPTS Options = {};
    Options.dwSize = sizeof(Options);
    // crText is ignored unless this flag is set.
    Options.dwFlags = DTT_TEXTCOLOR;
    Options.crText = static_cast<COLORREF>(ColorToRGB(Color));
    DrawThemeTextEx(Theme.Handle, DC, Details.Part, Details.State, S.c_str(), static_cast<int>(S.size()), Flags, &R,
                    &Options);
}

TColor TCustomStyleServices::GetStyleFontColor(TStyleFont Font) const {
    return Font == sfListItemTextSelected ? clHighlightText : clWindowText;
}

void TCustomStyleServices::PaintBorder(TWinControl* Control) const {
    const HWND Wnd = Control->Handle();
    // Only a window with the sunken client edge has a border to repaint here.
    if (!(GetWindowLongPtrW(Wnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return;
    RECT R;
    GetWindowRect(Wnd, &R);
    // GetWindowRect answers in screen coordinates, while a window DC starts at the window's own
    // corner: 300,200 to 500,260 becomes 0,0 to 200,60.
    OffsetRect(&R, -R.left, -R.top);
    // Disabled is tested first and wins over focus.
    const int State = !IsWindowEnabled(Wnd) ? EPSN_DISABLED : Control->Focused() ? EPSN_FOCUSED : EPSN_NORMAL;
    HDC DC = GetWindowDC(Wnd);
    // The edge only: scroll bars and client area inside it stay.
    ExcludeClipRect(DC, R.left + GetSystemMetrics(SM_CXEDGE), R.top + GetSystemMetrics(SM_CYEDGE),
                    R.right - GetSystemMetrics(SM_CXEDGE), R.bottom - GetSystemMetrics(SM_CYEDGE));
    // The clip region set above belongs to this DC, so the theme can paint the whole rectangle and
    // still touch only the edge.
    DrawElement(Wnd, DC, VSCLASS_EDIT, EP_EDITBORDER_NOSCROLL, State, R);
    ReleaseDC(Wnd, DC);
}

TCustomStyleServices* TStyleManager::ActiveStyle() { return Active ? Active : SystemStyle(); }

// Built on the first call, so start-up code can ask for it whatever the order in which units are
// initialised.
TCustomStyleServices* TStyleManager::SystemStyle() {
    static TCustomStyleServices System;
    return &System;
}

// Only the pointer is kept: Style must outlive its use here, and null brings the system style
// back.
void TStyleManager::SetStyle(TCustomStyleServices* Style) { Active = Style; }

bool DwmCompositionEnabled() {
    BOOL Enabled = FALSE;
    // Both the call and the flag it fills must say yes; a failed call counts as no composition.
    return SUCCEEDED(DwmIsCompositionEnabled(&Enabled)) && Enabled;
}
