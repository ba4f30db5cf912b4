// Drawing tools of a canvas held from a scope's making to its end.
#pragma once

#include "frame/Graphics.h"

// The canvas's font, brush and pen, put back when it goes.
class TCanvasToolsScope {
public:
    explicit TCanvasToolsScope(TCanvas* Canvas) : FCanvas(Canvas) {
        FFont.Assign(Canvas->Font());
        FBrush.Assign(Canvas->Brush());
        FPen.Assign(Canvas->Pen());
    }
    TCanvasToolsScope(const TCanvasToolsScope&) = delete;
    TCanvasToolsScope& operator=(const TCanvasToolsScope&) = delete;
    ~TCanvasToolsScope() {
        FCanvas->Font()->Assign(&FFont);
        FCanvas->Brush()->Assign(&FBrush);
        FCanvas->Pen()->Assign(&FPen);
    }

private:
    TCanvas* FCanvas;
    TFont FFont;
    TBrush FBrush;
    TPen FPen;
};
