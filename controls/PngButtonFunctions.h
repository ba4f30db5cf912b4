// Where a button puts its PNG glyph and its caption.
#pragma once

#include "frame/Buttons.h"
#include "frame/PngImage.h"

// The glyph and caption positions in Client of a button showing Png (may be
// nullptr: no glyph), as the button's own layout places them; Pressed or
// Down move both by one pixel.
void LayoutPngButton(TCanvas* Canvas, TPngImage* Png, const TRect& Client, bool Pressed, bool Down,
                     const String& Caption, TButtonLayout Layout, int32_t Margin, int32_t Spacing, TPoint& GlyphPos,
                     TPoint& TextPos, UINT BiDiFlags);
