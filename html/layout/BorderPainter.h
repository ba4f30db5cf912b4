// The painter of CSS borders: the four sides of one box on a canvas, each
// with its own width, colour and style, and the background colour showing
// through the gaps of dashed, dotted and double sides.
#pragma once

#include "frame/Graphics.h"
#include "html/layout/BorderGeometry.h"
#include "html/layout/Document.h"

// Paints the borders between BorderRect (their outer edge, window
// coordinates) and PaddingRect (their inner edge); the widths are the
// distances between the two. Colors and Styles are left, top, right,
// bottom; Background is clNone when the box has none. Printing does not
// change the painting.
void DrawCssBorder(TCanvas* Canvas, const TRect& BorderRect, const TRect& PaddingRect, const ThtBorderColors& Colors,
                   const ThtBorderStyles& Styles, TColor Background, bool Printing, const ThtColorMap& ColorMap);
