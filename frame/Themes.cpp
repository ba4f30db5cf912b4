#include "Themes.h"

#include <dwmapi.h>
#include <uxtheme.h>

bool TCustomStyleServices::Enabled() const { return IsAppThemed() && IsThemeActive(); }

TCustomStyleServices* StyleServices() {
    static TCustomStyleServices Services;
    return &Services;
}

bool DwmCompositionEnabled() {
    BOOL Enabled = FALSE;
    return SUCCEEDED(DwmIsCompositionEnabled(&Enabled)) && Enabled;
}
