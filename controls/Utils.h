// Style tests, styled colours, the Windows colorization colour, the
// focus-rectangle test and the point-in-rectangle test of the custom
// controls.
#pragma once

#include "frame/Controls.h"

// True when Control is given, styles are on, the part is among its
// StyleElements and the active style is not the system's.
bool IsStyledClientControl(TControl* Control);
bool IsStyledFontControl(TControl* Control);
bool IsStyledBorderControl(TControl* Control);

// The style's colour for Color when the style paints Control's client area
// (or font, or border), else ColorToRGB(Color).
TColor StyledClientColor(TColor Color, TControl* Control);
TColor StyledBorderColor(TColor Color, TControl* Control);
TColor StyledFontColor(TColor Color, TControl* Control);

// The Windows colorization colour, 0xAARRGGBB, read once; 0 before Windows 8
// or when the system cannot tell.
uint32_t GetColorizationColor();
bool TryGetColorizationColor(uint32_t& Color);

// Control has the focus and its window shows focus cues.
bool FocusRectWanted(TWinControl* Control);

// The character is the accelerator of Caption (the one after a single "&"),
// in either case.
bool IsAccelOf(WPARAM CharCode, const String& Caption);

inline bool Contains(const TRect& R, TPoint P) { return PtInRect(&R, P) != FALSE; }
