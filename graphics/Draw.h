// Filling polygons into an image: the scanline rasteriser, which turns paths
// into exact anti-aliased coverage by signed area, and the renderers that
// write each covered span of a row (one colour, a mask, a tiled image, a
// linear or radial gradient).
#pragma once

#include <functional>

#include "Raster32.h"
#include "Transform.h"
#include "Vector.h"

// ---- Index mappers ---------------------------------------------------------------------

// Maps any integer index into 0 .. Count - 1.
using TBoundsProc = int32_t (*)(int32_t Value, int32_t Count);
// Maps a distance fraction to an index into 0 .. Count - 1.
using TBoundsProcD = int32_t (*)(double Value, int32_t Count);

int32_t ClampIndex(int32_t Value, int32_t Count);
// Runs forward, then back, then forward again across successive tiles.
int32_t MirrorIndex(int32_t Value, int32_t Count);
int32_t RepeatIndex(int32_t Value, int32_t Count);
int32_t ClampIndexD(double Value, int32_t Count);
int32_t MirrorIndexD(double Value, int32_t Count);
int32_t RepeatIndexD(double Value, int32_t Count);

// ---- Renderers ---------------------------------------------------------------------------

// Tells an image its pixels changed.
using TRaster32ChangeProc = std::function<void()>;

// Writes covered spans into a pixel buffer. One renderer serves one
// rasterisation at a time: it holds the target, the current row and the clip.
class TCustomRenderer : public TObject {
public:
    virtual bool AttachBuffer(void* ImgBase, int32_t ImgWidth, int32_t ImgHeight, int32_t PixelSize);
    virtual bool AttachImage(TRaster32* TargetImage);
    // Pixels X1..X2 (inclusive) of row Y, Alpha pointing at X1's coverage.
    virtual void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) = 0;
    // Pixels X1..X2 (inclusive) of row Y, all of coverage Alpha: long runs of
    // one coverage come this way instead of through RenderSpan to a renderer
    // that takes solid spans.
    virtual void RenderSolidSpan(int32_t /*X1*/, int32_t /*X2*/, int32_t /*Y*/, Byte /*Alpha*/) {}
    virtual bool TakesSolidSpans() const { return false; }
    // Rows without coverage; Right and Bottom inclusive, possibly one past
    // the clip.
    virtual void SkipRows(const TRect& /*Rect*/) {}
    virtual void ApplyClipRect(const TRect& /*ClipRec*/) {}
    virtual bool WantsSkippedRows() { return false; }

    // Calls the attached image's change notice.
    void NotifyChange();

protected:
    // The address of pixel (X, Y); the row's start is cached.
    void* PixelAddress(int32_t X, int32_t Y);
    // True when X1..X2 of row Y lies in the attached buffer.
    bool SpanInBuffer(int32_t X1, int32_t X2, int32_t Y) const;

    int32_t fImgWidth = 0;
    int32_t fImgHeight = 0;
    Byte* fImgBase = nullptr;
    int32_t fCurrY = 0;
    Byte* fCurrLinePtr = nullptr;
    int32_t fPixelSize = 0;
    TRaster32ChangeProc fChangeProc;
};

class TCustomColorRenderer : public TCustomRenderer {
public:
    virtual void SetColor(TColor32 Value) { fColor = Value; }

protected:
    TColor32 fColor = 0;
};

// Blends its colour by coverage.
class TColorRenderer : public TCustomColorRenderer {
public:
    explicit TColorRenderer(TColor32 Color = 0);
    // Answers false for a fully transparent colour.
    bool AttachImage(TRaster32* TargetImage) override;
    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override;
    void RenderSolidSpan(int32_t X1, int32_t X2, int32_t Y, Byte Alpha) override;
    bool TakesSolidSpans() const override { return true; }
    void SetColor(TColor32 Value) override;

private:
    Byte fAlpha = 0;
};

// Writes its colour, unblended, where coverage is 128 or more.
class TAliasedColorRenderer : public TCustomColorRenderer {
public:
    explicit TAliasedColorRenderer(TColor32 Color = 0);
    bool AttachImage(TRaster32* TargetImage) override;
    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override;
};

// Keeps the image only where there is coverage (scaling alpha by it) and
// clears the rest of its clip. Its clip is limited to the image.
class TMaskRenderer : public TCustomRenderer {
public:
    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override;
    void SkipRows(const TRect& Rect) override;
    void ApplyClipRect(const TRect& ClipRec) override;
    bool WantsSkippedRows() override { return true; }

private:
    TRect fClipRect = {0, 0, 0, 0};
};

// One colour, aliased colour and mask renderer to share across fills.
class TCustomRendererCache : public TObject {
public:
    TCustomRendererCache();

    TColorRenderer* ColorRenderer() const { return fColorRenderer.get(); }
    TAliasedColorRenderer* AliasedColorRenderer() const { return fAliasedColorRenderer.get(); }
    TMaskRenderer* MaskRenderer() const { return fMaskRenderer.get(); }
    // The colour renderer, recoloured.
    TColorRenderer* GetColorRenderer(TColor32 Color);

private:
    std::unique_ptr<TColorRenderer> fColorRenderer;
    std::unique_ptr<TAliasedColorRenderer> fAliasedColorRenderer;
    std::unique_ptr<TMaskRenderer> fMaskRenderer;
};

enum TTileFillStyle { tfsRepeat, tfsMirrorHorz, tfsMirrorVert, tfsRotate180 };

// Fills spans with a tiled copy of a brush image, its column 0 at Offset.
class TImageRenderer : public TCustomRenderer {
public:
    TImageRenderer(TTileFillStyle TileFillStyle, TRaster32* BrushImage);

    void SetTileFillStyle(TTileFillStyle Value);
    // Answers false for an empty brush.
    bool AttachImage(TRaster32* TargetImage) override;
    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override;

    TRaster32* Image() const { return fImage.get(); }
    TPoint Offset() const { return fOffset; }
    void SetOffset(const TPoint& Value) { fOffset = Value; }

private:
    PColor32 GetBrushPixel(int32_t Bx, int32_t By);

    std::unique_ptr<TRaster32> fImage;
    TPoint fOffset = {0, 0};
    PColor32 fBrushPixel = nullptr;
    int32_t fLastYY = 0;
    bool fMirrorY = false;
    TBoundsProc fBoundsProc = RepeatIndex;
};

// Blends Count pixels toward Rgb by coverage, AlphaRow being the products of
// the colour's alpha. Coverage 0 and 1 leave a pixel.
void BlendColorSpan(PColor32 Pixels, const Byte* Coverage, int32_t Count, TColor32 Rgb, const Byte* AlphaRow);

// ---- Gradient renderers ------------------------------------------------------------------

struct TGradientColor {
    double offset;  // 0..1
    TColor32 color;
};
// Ascending offsets, the first 0 and the last 1.
using TArrayOfGradientColor = std::vector<TGradientColor>;

enum TGradientFillStyle { gfsClamp, gfsMirror, gfsRepeat };

// C1 and C2 mixed, W (0..255) being C2's weight; a transparent end takes the
// other's colour.
TColor32 BlendColorsByWeight(TColor32 C1, TColor32 C2, int32_t W);
// C1 and C2 mixed channel by channel, alpha apart from the colour, W
// (0..255) being C2's weight: a transparent end still gives its colour.
TColor32 MixChannelsByWeight(TColor32 C1, TColor32 C2, int32_t W);
// How a ramp mixes two neighbouring stops.
using TColorMixProc = TColor32 (*)(TColor32 C1, TColor32 C2, int32_t W);
// Count colours evenly spaced from the first stop to the last.
void MakeColorRamp(const TArrayOfGradientColor& Stops, int32_t Count, TArrayOfColor32& Colors,
                   TColorMixProc Mix = BlendColorsByWeight);
// Reverses the stops in place, offsets mirrored about 0.5.
void ReverseColorStops(TArrayOfGradientColor& Stops);
void SwapPoints(TPointD& A, TPointD& B);

// Colours from a ramp built, at attach time, from colour stops.
class TCustomGradientRenderer : public TCustomRenderer {
public:
    // Empties the stops and the ramp.
    void Clear();
    virtual void ApplyFillStyle(TGradientFillStyle Value);
    // Two stops: StartColor at 0 and EndColor at 1.
    virtual void SetParameters(TColor32 StartColor, TColor32 EndColor, TGradientFillStyle GradFillStyle);
    // Inserts a stop (the offset clamped to 0..1) after the stops of equal
    // offset; 0 and 1 recolour the end stops. Nothing before SetParameters.
    void InsertColorStop(double OffsetFrac, TColor32 Color);
    // How the ramp mixes neighbouring stops (BlendColorsByWeight unless set).
    void SetColorMix(TColorMixProc Value) { fColorMix = Value; }

    // The stops, as a later attach will use them.
    const TArrayOfGradientColor& GradientColors() const { return fGradientColors; }

protected:
    // Rebuilds the ramp at fColorsCnt entries.
    void MakeRamp() { MakeColorRamp(fGradientColors, fColorsCnt, fColors, fColorMix); }
    // Blends the ramp colour into Pixel by Coverage.
    void BlendRampColor(TColor32& Pixel, int32_t Index, Byte Coverage) const;

    TBoundsProc fBoundsProc = ClampIndex;
    TColorMixProc fColorMix = BlendColorsByWeight;
    TArrayOfGradientColor fGradientColors;
    TArrayOfColor32 fColors;
    int32_t fColorsCnt = 0;
};

// Colours along the line from a start point to an end point.
class TLinearGradientRenderer : public TCustomGradientRenderer {
public:
    using TCustomGradientRenderer::SetParameters;
    void SetParameters(const TPointD& StartPt, const TPointD& EndPt, TColor32 StartColor, TColor32 EndColor,
                       TGradientFillStyle GradFillStyle = gfsClamp);
    // Answers false without stops or for two equal points. Points given
    // backwards are swapped, and the stops reversed, for good.
    bool AttachImage(TRaster32* TargetImage) override;
    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override;

private:
    TPointD fStartPt = {0, 0};
    TPointD fEndPt = {0, 0};
    TArrayOfInteger fPerpendicOffsets;
    bool fIsVert = false;
};

// Colours from a focal point out to the ellipse inscribed in a rectangle.
class TSvgRadialGradientRenderer : public TCustomGradientRenderer {
public:
    using TCustomGradientRenderer::SetParameters;
    void SetParameters(const TRect& EllipseRect, const TPoint& Focus, TColor32 InnerColor, TColor32 OuterColor,
                       TGradientFillStyle GradientFillStyle = gfsClamp);
    // Device pixels are first mapped by Map into the space the ellipse is
    // given in (a rotated or skewed gradient); the identity maps nothing.
    void SetDeviceMap(const TMatrixD& Map);
    // Answers false for an empty ellipse or without stops.
    bool AttachImage(TRaster32* TargetImage) override;
    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override;

private:
    // The distance fraction of (X, Y), relative to the centre: 0 at the
    // focus, 1 on the ellipse.
    double DistanceFraction(double X, double Y) const;

    TMatrixD fDeviceMap = UnitMatrixD;
    bool fMapped = false;
    double fA = 0, fB = 0, fAA = 0, fBB = 0;
    TPointD fCenterPt = {0, 0};
    TPointD fFocusPt = {0, 0};  // relative to the centre
    TBoundsProcD fBoundsProcD = ClampIndexD;
};

// ---- The rasteriser --------------------------------------------------------------------------

// Fills Paths (each closed) into Img within ClipRec (limited to the image)
// by FillRule through Renderer, and notifies the image when the renderer
// attached. Renderer must not be nullptr.
void Rasterize(TRaster32* Img, const TPathsD& Paths, const TRect& ClipRec, TFillRule FillRule,
               TCustomRenderer* Renderer);
// The scanline driver over an attached renderer; ClipRec must lie within its
// buffer.
void RasterizeScanlines(const TPathsD& Paths, const TRect& ClipRec, TFillRule FillRule, TCustomRenderer* Renderer);

// ---- Drawing paths ---------------------------------------------------------------------------
// Each draws over the image's whole Bounds; nothing for empty paths, a
// missing renderer or a fully transparent colour. Stroke widths below
// MinStrokeWidth are raised to it.

// Anti-aliased when the image's AntiAliased is set, else unblended where
// coverage is 128 or more.
void FillPathsWithColor(TRaster32* Img, const TPathsD& Paths, TFillRule FillRule, TColor32 Color);
// As FillPathsWithColor, through the cache's renderers when there is a cache.
void FillPathsWithColorCache(TRaster32* Img, const TPathsD& Paths, TFillRule FillRule, TColor32 Color,
                             TCustomRendererCache* Cache);
void FillPathsWithRenderer(TRaster32* Img, const TPathsD& Paths, TFillRule FillRule, TCustomRenderer* Renderer);
void StrokePathsWithRenderer(TRaster32* Img, const TPathsD& Paths, double LineWidth, TCustomRenderer* Renderer,
                             TLineEndStyle EndStyle, TJoinStyle JoinStyle, double MiterLimit);
// Strokes the dashes of Pattern (dash, gap, dash, ... lengths) anti-aliased,
// with ends that follow the join style. A dash of zero or less is drawn 1
// long; a gap of zero or less leaves no gap. PatternOffset, when given, is
// where in the pattern the path starts and receives where it ended, so that
// the next path continues the pattern (it stays as it was for a pattern
// without gaps, which strokes the path whole).
void StrokeDashedPathWithColor(TRaster32* Img, const TPathD& Path, const TArrayOfDouble& Pattern, double* PatternOffset,
                               double LineWidth, TColor32 Color, TLineEndStyle EndStyle, TJoinStyle JoinStyle,
                               TCustomRendererCache* Cache);
void StrokeDashedPathsWithColor(TRaster32* Img, const TPathsD& Paths, const TArrayOfDouble& Pattern,
                                double* PatternOffset, double LineWidth, TColor32 Color, TLineEndStyle EndStyle,
                                TJoinStyle JoinStyle, TCustomRendererCache* Cache);
