// Whether a CSS media query applies to a viewer on the screen.
#pragma once

#include "html/input/StyleTypes.h"

// What a media query is tested against.
struct ThtMediaViewport {
    int32_t Width = 0, Height = 0;              // the viewer's, in pixels
    int32_t ScreenWidth = 0, ScreenHeight = 0;  // the screen's, in pixels
    int32_t FontSize = 0;                       // the viewer's font size: its em
    int32_t PixelsPerInch = 96;
};

// Only the media type is negated by "not"; every expression must pass.
bool MediaQueryMatches(const ThtMediaQuery& Query, const ThtMediaViewport& Viewport);
