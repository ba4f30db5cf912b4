// Style services: the system's visual style is the only style there is.
#pragma once

#include "Graphics.h"

class TCustomStyleServices {
public:
    // Visual styles of the system are on for this program.
    bool Enabled() const;
    bool IsSystemStyle() const { return true; }
    // The colour the style paints for Color: the system style keeps it.
    TColor GetSystemColor(TColor Color) const { return Color; }
};

TCustomStyleServices* StyleServices();

// Desktop composition is on (DwmIsCompositionEnabled).
bool DwmCompositionEnabled();
