// A thin wrapper of GDI+: graphics on a DC, solid brushes, pens and paths.
// GDI+ starts with the first object made and stays up until the program ends.
#pragma once

#include <windows.h>

#include <cstdint>

namespace Gdiplus {
class GpGraphics;
class GpSolidFill;
class GpPen;
class GpPath;
}  // namespace Gdiplus

// Colours are 0xAARRGGBB.
using TGPColor = uint32_t;

struct TGPRectF {
    float X, Y, Width, Height;
};

constexpr int GPSmoothingModeHighQuality = 2;
constexpr int GPPixelOffsetModeHalf = 4;

class TGPSolidBrush {
public:
    explicit TGPSolidBrush(TGPColor Color);
    ~TGPSolidBrush();
    TGPSolidBrush(const TGPSolidBrush&) = delete;
    TGPSolidBrush& operator=(const TGPSolidBrush&) = delete;

    void SetColor(TGPColor Color);

private:
    friend class TGPGraphics;
    Gdiplus::GpSolidFill* FBrush = nullptr;
};

class TGPPen {
public:
    TGPPen(TGPColor Color, float Width);
    ~TGPPen();
    TGPPen(const TGPPen&) = delete;
    TGPPen& operator=(const TGPPen&) = delete;

    void SetColor(TGPColor Color);

private:
    friend class TGPGraphics;
    Gdiplus::GpPen* FPen = nullptr;
};

class TGPGraphicsPath {
public:
    TGPGraphicsPath();
    ~TGPGraphicsPath();
    TGPGraphicsPath(const TGPGraphicsPath&) = delete;
    TGPGraphicsPath& operator=(const TGPGraphicsPath&) = delete;

    // An arc of the ellipse in Rect, angles in degrees clockwise from the x axis.
    void AddArc(const TGPRectF& Rect, float StartAngle, float SweepAngle);
    void CloseFigure();

private:
    friend class TGPGraphics;
    Gdiplus::GpPath* FPath = nullptr;
};

class TGPGraphics {
public:
    explicit TGPGraphics(HDC DC);
    ~TGPGraphics();
    TGPGraphics(const TGPGraphics&) = delete;
    TGPGraphics& operator=(const TGPGraphics&) = delete;

    void SetSmoothingMode(int Mode);
    void SetPixelOffsetMode(int Mode);
    void FillPath(const TGPSolidBrush& Brush, const TGPGraphicsPath& Path);
    void DrawPath(const TGPPen& Pen, const TGPGraphicsPath& Path);
    void FillEllipse(const TGPSolidBrush& Brush, int X, int Y, int Width, int Height);

private:
    Gdiplus::GpGraphics* FGraphics = nullptr;
};
