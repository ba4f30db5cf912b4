// The speed button: a flat-capable push button without a window, showing a
// glyph (a bitmap or an image-list image) and its caption; and the push
// button of that family with a window.
#pragma once

#include "Controls.h"
#include "ImgList.h"
#include "StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// Places a glyph of GlyphSize and Caption (measured with Canvas's font and
// BiDiFlags) in Client: Margin from the glyph's edge (-1: centred), Spacing
// between glyph and caption (-1: as wide as the margins); DT_RIGHT in
// BiDiFlags swaps left and right. Pressed moves both by one pixel.
void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, bool Pressed, const String& Caption, TButtonLayout Layout,
                      int32_t Margin, int32_t Spacing, TSize GlyphSize, UINT BiDiFlags, TPoint& GlyphPos,
                      TPoint& TextPos, TSize& TextSize);

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);

    // NumGlyphs pictures side by side; the first is drawn, its bottom-left
    // pixel's colour transparent.
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* Value);
    int32_t NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int32_t Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value) { SetValue(FLayout, Value); }
    int32_t Margin() const { return FMargin; }
    void SetMargin(int32_t Value) { SetValue(FMargin, Value); }
    int32_t Spacing() const { return FSpacing; }
    void SetSpacing(int32_t Value) { SetValue(FSpacing, Value); }
    bool Down() const { return FDown; }
    void SetDown(bool Value) { SetValue(FDown, Value); }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { SetValue(FFlat, Value); }
    // An image of Images in place of the glyph while ImageIndex names one.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value) { SetValue(FImageIndex, Value); }

protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TButtonState FState = bsUp;

private:
    template <class T>
    void SetValue(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Invalidate();
    }
    bool UsesImages() const;

    std::unique_ptr<TBitmap> FGlyph;
    int32_t FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int32_t FMargin = -1;
    int32_t FSpacing = 4;
    bool FDown = false;
    bool FFlat = false;
    TCustomImageList* FImages = nullptr;
    int32_t FImageIndex = -1;
};

// A push button with a window; pictures of it come from PaintTo.
class TBitBtn : public TButton {
public:
    using TButton::TButton;
};
