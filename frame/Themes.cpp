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
