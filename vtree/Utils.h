// Stand-alone services of the tree's painting: rectangles, clipping, text
// measuring, shortening and wrapping, blending into 32-bit DIBs, and a few
// system queries.
#pragma once

#include "frame/Controls.h"
#include "frame/Graphics.h"

class TCustomImageList;

// Left <= Right and Top <= Bottom, each pair swapped when needed.
TRect NormalizedRect(const TRect& R);
// Clips Canvas to ClipRect (logical coordinates), within VisibleRegion when
// one is given.
void ClipCanvasToRect(TCanvas* Canvas, const TRect& ClipRect, HRGN VisibleRegion = nullptr);
// Widens Bounds, from its top-left corner, to the size DrawTextW needs for Text.
void MeasureTextRect(HDC DC, const String& Text, TRect& Bounds, UINT DrawFormat);
// The longest start of S that fits Width together with an ellipsis, followed
// by "..."; S itself when all of it fits with the ellipsis; '' when not even
// the ellipsis fits. EllipsisWidth 0: measure "..." on DC.
String EllipsizeToWidth(HDC DC, const String& S, int32_t Width, int32_t EllipsisWidth = 0);
// S word-wrapped to the width of Bounds, lines separated by line feeds; a
// word wider than a line is split. RTL builds each line from its end.
String WrapTextToWidth(HDC DC, const String& S, const TRect& Bounds, bool RTL, UINT DrawFormat);

// The pixels of the DIB section selected into DC (32 bits per pixel), with
// its header's width and height (negative height: top-down).
void* GetDcBitmapBits(HDC DC, int32_t& Width, int32_t& Height);
// The first byte of Row, counted from the top, of a 32-bit DIB.
Byte* DibScanlineAddress(void* Bits, int32_t Width, int32_t Height, int32_t Row);

enum TAlphaBlendMode { abmConstantAlpha, abmSourceAlpha, abmCombinedAlpha, abmColorFill };
// Blends rectangle R of Source into Destination at Target, byte by byte:
// weighted by ConstantAlpha (0-256), by the source's alpha or by both, then
// shifted by Bias (signed 16 bits); abmColorFill blends the colour in Bias
// instead of a source. Pixels outside either bitmap are left out.
void AlphaBlendRect(HDC Source, HDC Destination, const TRect& R, TPoint Target, TAlphaBlendMode Mode,
                    int32_t ConstantAlpha, int32_t Bias);

// Color for image-list calls: clNone is CLR_NONE, clDefault CLR_DEFAULT.
COLORREF ColorToRgbOrNone(TColor Color);
// Draws through the image list's own drawing operation (Style: ILD_ flags).
void DrawImageListImage(TCustomImageList* ImageList, int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y, UINT Style,
                        bool Enabled);

// Left and right swapped (right-to-left reading); centred stays.
TAlignment MirroredAlignment(TAlignment Alignment);

// The mouse cursor is shown.
bool CursorIsShowing();
// The system's high contrast mode is on.
bool HighContrastActive();
