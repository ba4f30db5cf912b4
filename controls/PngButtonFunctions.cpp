/*
 * Adapts a PNG picture to the general button layout: its size, or 0 by 0 without one, goes in, and
 * both positions come back through the references.
 */
#include "PngButtonFunctions.h"

void LayoutPngButton(TCanvas* Canvas, TPngImage* Png, const TRect& Client, bool Pressed, bool Down,
                     const String& Caption, TButtonLayout Layout, int32_t Margin, int32_t Spacing, TPoint& GlyphPos,
                     TPoint& TextPos, UINT BiDiFlags) {
    const TSize GlyphSize = Png ? TSize{Png->Width(), Png->Height()} : TSize{0, 0};
    TSize TextSize;
    CalcButtonLayout(Canvas, Client, Pressed || Down, Caption, Layout, Margin, Spacing, GlyphSize, BiDiFlags, GlyphPos,
                     TextPos, TextSize);
}
