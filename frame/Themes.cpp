#include "Themes.h"

#include <dwmapi.h>
#include <uxtheme.h>

namespace {

// Constant-initialised, so that start-up code of any unit may ask for it.
TCustomStyleServices* Active = nullptr;

}  // namespace

bool TCustomStyleServices::Enabled() const { return IsAppThemed() && IsThemeActive(); }

void TCustomStyleServices::DrawParentBackground(HWND Window, HDC Target, const TRect& Bounds) const {
    TRect R = Bounds;  // the call does not change it, but is declared to
    DrawThemeParentBackground(Window, Target, &R);
}

bool TCustomStyleServices::DrawElement(HWND Window, HDC DC, const wchar_t* ClassList, int Part, int State,
                                       const TRect& R) const {
    HTHEME Theme = OpenThemeData(Window, ClassList);
    if (!Theme) return false;
    DrawThemeBackground(Theme, DC, Part, State, &R, nullptr);
    CloseThemeData(Theme);
    return true;
}

TSize TCustomStyleServices::GetElementSize(HWND Window, HDC DC, const wchar_t* ClassList, int Part,
                                           int State) const {
    TSize Size{0, 0};
    HTHEME Theme = OpenThemeData(Window, ClassList);
    if (!Theme) return Size;
    if (FAILED(GetThemePartSize(Theme, DC, Part, State, nullptr, TS_TRUE, &Size))) Size = {0, 0};
    CloseThemeData(Theme);
    return Size;
}

TCustomStyleServices* TStyleManager::ActiveStyle() { return Active ? Active : SystemStyle(); }

TCustomStyleServices* TStyleManager::SystemStyle() {
    static TCustomStyleServices System;
    return &System;
}

void TStyleManager::SetStyle(TCustomStyleServices* Style) { Active = Style; }

bool DwmCompositionEnabled() {
    BOOL Enabled = FALSE;
    return SUCCEEDED(DwmIsCompositionEnabled(&Enabled)) && Enabled;
}
