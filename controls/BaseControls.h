// The buffered control base: paints without flicker into an off-screen
// buffer and shows its parent's background behind its own content.
#pragma once

#include <functional>

#include "frame/Controls.h"

using TPaintEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& Rect)>;

// Tells a control that its parent's BufferedChildren may have changed.
constexpr UINT CM_PARENT_BUFFERED_CHILDREN_CHANGED = 0xB801;

// One paint through the control's own buffer.
struct TNvPaintBuffer {
    TRect Rect;      // being painted, in client coordinates
    HDC DC;          // the target
    HDC MemDC;       // the buffer's DC (DC itself when none could be made)
    HBITMAP Bitmap;  // made for this paint, 0 when the cached bitmap is used
    HGDIOBJ OldBitmap;
    TPoint OldOrigin;  // MemDC's window origin before the paint
};

class TNvCustomControl : public TWinControl {
public:
    explicit TNvCustomControl(TComponent* AOwner);
    ~TNvCustomControl() override;

    TCanvas* Canvas() const { return FCanvas.get(); }

    // Paint the whole window, child windows included, through one buffer.
    bool BufferedChildren() const { return FBufferedChildren; }
    void SetBufferedChildren(bool Value);
    bool ParentBufferedChildren() const { return FParentBufferedChildren; }
    void SetParentBufferedChildren(bool Value);
    // Keep the client-sized buffer bitmap between paints.
    bool IsCachedBuffer() const { return FIsCachedBuffer; }
    void SetIsCachedBuffer(bool Value);
    // Keep the drawn background between paints.
    bool IsCachedBackground() const { return FIsCachedBackground; }
    void SetIsCachedBackground(bool Value);
    // Use a client-sized buffer even when it is not kept.
    bool IsFullSizeBuffer() const { return FIsFullSizeBuffer; }
    void SetIsFullSizeBuffer(bool Value);
    // A design-time frame; nothing at run time.
    bool IsDrawHelper() const { return FIsDrawHelper; }
    void SetIsDrawHelper(bool Value) { FIsDrawHelper = Value; }
    bool IsOpaque() const { return ControlStyle().Contains(csOpaque); }
    void SetIsOpaque(bool Value);

    TPaintEvent OnPaint;     // after Paint
    TPaintEvent OnPainting;  // before Paint

protected:
    // Draws the content on Canvas().
    virtual void Paint() {}
    // Draws what lies behind the control: the parent's background.
    virtual void DrawBackdrop(HDC DC);
    // Called after the text changed.
    virtual void TextChangedNotify() {}

    void UpdateStyleElements() override { Invalidate(); }
    void PaintWindow(HDC DC) override;
    void Dispatch(TMessage& Message) override;

private:
    void PaintBackground(HDC DC, const TRect& Rect);
    void PaintContent(HDC DC);
    void PaintPhases(HDC DC, const TRect& Rect);
    bool UsesBufferedPaint() const;
    bool UsesRectBuffer() const { return !FIsCachedBuffer && !FIsFullSizeBuffer; }
    void BeginOwnBuffer(HDC DC, const TRect& Rect, TNvPaintBuffer& Buffer);
    void EndOwnBuffer(TNvPaintBuffer& Buffer);
    void WMPaint(TMessage& Message);
    void WMNCPaint(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    // Fills R of DC in the control's colour: the style's when Styled, else
    // the control's brush.
    void FillWithOwnColor(HDC DC, const TRect& R, bool Styled, TColor StyleColor);
    void DeleteCaches();

    std::unique_ptr<TControlCanvas> FCanvas;
    bool FIsDrawHelper = false;
    bool FBufferedChildren = false;
    bool FParentBufferedChildren = true;
    bool FIsCachedBuffer = false;
    bool FIsFullSizeBuffer = false;
    bool FIsCachedBackground = false;
    HBITMAP CacheBitmap = nullptr;
    HBITMAP CacheBackground = nullptr;
};
