/*
 * Each wrapper owns one GDI+ object: its constructor starts the library if need be and creates the
 * object, and its destructor deletes it if creation succeeded. TGPGraphics is bound to a device
 * context and reads the pointers held by brushes, pens and paths to draw with them. Status codes
 * of the drawing and setter calls are dropped, so failures there are silent.
 */
#include "GdiPlus.h"

// GDI+ needs the OLE types that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

using namespace Gdiplus::DllExports;

namespace {

// Starts GDI+ once; a failed start leaves every object empty and every
// drawing call without effect.
void StartGdiPlus() {
    // As a function's static, this is built on the first call and destroyed at exit. A static
    // brush or pen finishes construction after it, so it is destroyed before GDI+ shuts down.
    static struct TStartup {
        ULONG_PTR Token = 0;
        TStartup() {
            Gdiplus::GdiplusStartupInput Input;
            if (Gdiplus::GdiplusStartup(&Token, &Input, nullptr) != Gdiplus::Ok) Token = 0;
        }
        ~TStartup() {
            if (Token) Gdiplus::GdiplusShutdown(Token);
        }
    } Startup;
}

}  // namespace

TGPSolidBrush::TGPSolidBrush(TGPColor Color) {
    StartGdiPlus();
    GdipCreateSolidFill(Color, &FBrush);
}

TGPSolidBrush::~TGPSolidBrush() {
    if (FBrush) GdipDeleteBrush(FBrush);
}

void TGPSolidBrush::SetColor(TGPColor Color) { GdipSetSolidFillColor(FBrush, Color); }

TGPPen::TGPPen(TGPColor Color, float Width) {
    StartGdiPlus();
    // World units make the line width scale with the graphics object's transform.
    GdipCreatePen1(Color, Width, Gdiplus::UnitWorld, &FPen);
}

TGPPen::~TGPPen() {
    if (FPen) GdipDeletePen(FPen);
}

void TGPPen::SetColor(TGPColor Color) { GdipSetPenColor(FPen, Color); }

TGPGraphicsPath::TGPGraphicsPath() {
    StartGdiPlus();
    // With alternate filling, an area enclosed twice by the path is left as a hole.
    GdipCreatePath(Gdiplus::FillModeAlternate, &FPath);
}

TGPGraphicsPath::~TGPGraphicsPath() {
    if (FPath) GdipDeletePath(FPath);
}

void TGPGraphicsPath::AddArc(const TGPRectF& Rect, float StartAngle, float SweepAngle) {
    // An arc is joined to the end of the previous one by a straight line, so four corner arcs and
    // CloseFigure outline a rounded rectangle.
    GdipAddPathArc(FPath, Rect.X, Rect.Y, Rect.Width, Rect.Height, StartAngle, SweepAngle);
}

void TGPGraphicsPath::CloseFigure() { GdipClosePathFigure(FPath); }

TGPGraphics::TGPGraphics(HDC DC) {
    StartGdiPlus();
    GdipCreateFromHDC(DC, &FGraphics);
}

TGPGraphics::~TGPGraphics() {
    if (FGraphics) GdipDeleteGraphics(FGraphics);
}

void TGPGraphics::SetSmoothingMode(int Mode) {
    GdipSetSmoothingMode(FGraphics, static_cast<Gdiplus::SmoothingMode>(Mode));
}

void TGPGraphics::SetPixelOffsetMode(int Mode) {
    GdipSetPixelOffsetMode(FGraphics, static_cast<Gdiplus::PixelOffsetMode>(Mode));
}

void TGPGraphics::FillPath(const TGPSolidBrush& Brush, const TGPGraphicsPath& Path) {
    GdipFillPath(FGraphics, Brush.FBrush, Path.FPath);
}

void TGPGraphics::DrawPath(const TGPPen& Pen, const TGPGraphicsPath& Path) {
    GdipDrawPath(FGraphics, Pen.FPen, Path.FPath);
}

void TGPGraphics::FillEllipse(const TGPSolidBrush& Brush, int X, int Y, int Width, int Height) {
    GdipFillEllipseI(FGraphics, Brush.FBrush, X, Y, Width, Height);
}
