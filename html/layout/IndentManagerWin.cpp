/*
 * Builds the clip region for a rectangle in device units, cut to the clip region the canvas
 * already has.
 */
#include <windows.h>

#include <cmath>

#include "frame/Graphics.h"
#include "html/layout/IndentManager.h"

void MakeClipRegion(TCanvas* Canvas, const TRect& R, bool Printing, HRGN__*& NewRgn, HRGN__*& OldRgn) {
    HDC DC = Canvas->Handle();
    // GetClipRgn fills a region that must already exist, and returns 1 only when the canvas has a
    // clip region.
    OldRgn = CreateRectRgn(0, 0, 1, 1);
    const int HasClip = GetClipRgn(DC, OldRgn);
    if (HasClip != 1) {
        DeleteObject(OldRgn);
        OldRgn = nullptr;
    }
    // Regions are in device units: the window origin, and while printing
    // the mapping's scale, come off.
    POINT Org{0, 0};
    GetWindowOrgEx(DC, &Org);
    if (Printing) {
        SIZE Viewport{1, 1}, Window{1, 1};
        GetViewportExtEx(DC, &Viewport);
        GetWindowExtEx(DC, &Window);
        // With a viewport extent of 600 over a window extent of 100, an offset of 10 becomes 60. A
        // zero window extent cannot divide, so it scales by 1.
        const double SX = Window.cx ? double(Viewport.cx) / Window.cx : 1.0;
        const double SY = Window.cy ? double(Viewport.cy) / Window.cy : 1.0;
        const auto Scaled = [](double S, int32_t V) { return static_cast<int>(std::lround(S * V)); };
        NewRgn = CreateRectRgn(Scaled(SX, R.left - Org.x), Scaled(SY, R.top - Org.y), Scaled(SX, R.right - Org.x),
                               Scaled(SY, R.bottom - Org.y));
    } else {
        NewRgn = CreateRectRgn(R.left - Org.x, R.top - Org.y, R.right - Org.x, R.bottom - Org.y);
    }
    if (OldRgn && NewRgn) CombineRgn(NewRgn, NewRgn, OldRgn, RGN_AND);
}
