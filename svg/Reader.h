// The SVG reader: the parsed XML tree turned into a tree of element objects
// (one class per drawable element name, a plain container for the rest),
// their attributes applied, and the tree drawn depth first into a 32-bit
// image, each element merging its own settings into a copy of the state
// inherited from its parent.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "graphics/Draw.h"
#include "graphics/Text.h"
#include "graphics/Transform.h"
#include "svg/Path.h"
#include "svg/Xml.h"

// A name's hash, blind to case: what the reader switches on for element and
// attribute names.
constexpr uint32_t H(std::string_view Name) { return LowerNameHash(Name); }

constexpr int32_t OpacityNotSet = 2147483647;

// Inherited drawing settings; a field still at its DefaultDrawData value is
// not set.
struct TDrawData {
    TColor32 currentColor = clNoneSet;
    TColor32 fillColor = clNoneSet;
    double fillOpacity = InvalidDoubleValue;
    TFillRule fillRule = frNegative;
    UTF8String fillEl;
    TColor32 strokeColor = clNoneSet;
    double strokeOpacity = InvalidDoubleValue;
    TValue strokeWidth;
    Byte strokeCap = 0;  // 0 not set, else a TLineEndStyle
    TJoinStyle strokeJoin = jsMiter;
    double strokeMitLim = 0;
    UTF8String strokeEl;
    TArrayOfDouble dashArray;
    TValue dashOffset;
    TSVGFontInfo fontInfo = {tfUnknown, {}, 0, 0, 0, sfsUndefined, -1, staUndefined, fdUndefined, {}};
    UTF8String markerStart, markerMiddle, markerEnd;
    UTF8String filterElRef, maskElRef, clipElRef;
    int32_t opacity = OpacityNotSet;
    TMatrixD matrix = UnitMatrixD;
    bool visible = true;
    class TBaseElement* useEl = nullptr;
    TRectD bounds = ZeroRectD;
};

extern const TDrawData DefaultDrawData;

class TSvgReader;
class TMaskElement;

// Sets a flag for its lifetime.
class TFlagScope {
public:
    explicit TFlagScope(bool& Flag) : fFlag(Flag) { fFlag = true; }
    ~TFlagScope() { fFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& fFlag;
};

// Element id -> element; the first element that declares an id keeps it.
class TSvgIdNameHashMap {
public:
    void AddOrIgnore(const UTF8String& IdName, TBaseElement* Element);
    TBaseElement* FindElement(const UTF8String& IdName) const;
    void Clear();
    int32_t Capacity() const { return int32_t(FItems.size()); }
    int32_t BucketCount() const { return FMod; }

private:
    struct TItem {
        uint32_t Hash;
        int32_t Next;
        UTF8String Name;
        TBaseElement* Element;
    };
    int32_t IndexOfName(const UTF8String& IdName, uint32_t Hash) const;
    void Grow();

    std::vector<TItem> FItems;
    std::vector<int32_t> FBuckets;
    int32_t FCount = 0;
    int32_t FMod = 0;
};

class TBaseElement {
public:
    TBaseElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    virtual ~TBaseElement() = default;
    TBaseElement(const TBaseElement&) = delete;
    TBaseElement& operator=(const TBaseElement&) = delete;

    virtual bool BuildChildElements();
    virtual double AssumeRelValBelow() const;
    virtual void DrawOnImage(TRaster32* Image, TDrawData DrawDat) { DrawChildren(Image, DrawDat); }

    int32_t ChildCount() const { return int32_t(fChilds.size()); }
    TBaseElement* GetChild(int32_t Index) const;
    void LoadAttributes();
    // url(#id), #id or id, looked up in the reader's id map.
    TBaseElement* FindRefElement(const UTF8String& Ref) const;
    void DrawChildren(TRaster32* Image, const TDrawData& DrawDat);
    bool IsFirstChild() const;

    const UTF8String& Id() const { return fId; }
    const TDrawData& DrawData() const { return fDrawData; }
    TBaseElement* Parent() const { return fParent; }
    TSvgXmlEl* XmlEl() const { return fXmlEl; }
    TSvgReader* Reader() const { return fReader; }

    TBaseElement* fParent;
    TSvgXmlEl* fXmlEl;
    TSvgReader* fReader = nullptr;
    std::vector<std::unique_ptr<TBaseElement>> fChilds;
    UTF8String fId;
    TDrawData fDrawData = DefaultDrawData;
    TValueRecWH elRectWH;

protected:
    // Draws the children clipped to Clip (device units) by Rule; nothing
    // when the clip has no area.
    void DrawChildrenClipped(TRaster32* Image, TDrawData DrawDat, TPathsD Clip, TFillRule Rule);
};

// How a view box fits its viewport: aligned at the min, mid or max of each
// axis (0, 1, 2), scaled uniformly to meet or slice it, or stretched (none).
struct TAspectRatio {
    Byte alignX = 1, alignY = 1;
    bool slice = false;
    bool none = false;
};

// The matrix that fits Viewbox into Viewport.
TMatrixD ViewboxMatrix(const TRectWH& Viewbox, const TRectD& Viewport, const TAspectRatio& Aspect);

class TSvgElement : public TBaseElement {
public:
    using TBaseElement::TBaseElement;
    // A nested element draws in its own viewport, to which it clips unless
    // its overflow is visible.
    void DrawOnImage(TRaster32* Image, TDrawData DrawDat) override;
    // Draws a nested element in a viewport of the given width and height (a
    // use that refers to it gives its own).
    void DrawViewport(TRaster32* Image, TDrawData DrawDat, const TValue& Width, const TValue& Height);
    // The viewBox, or one of the width and height attributes when it is empty.
    const TRectWH& GetViewbox();
    // The root's width and height in pixels: those given (the one missing
    // from the view box's proportions), else the view box's; after
    // GetViewbox.
    TPointD ViewportSize() const;

    TRectWH viewboxWH = {0, 0, 0, 0};
    TAspectRatio aspectRatio;
    // overflow visible or auto: a nested element does not clip.
    bool overflowVisible = false;

private:
    // The nested viewport in the parent's user space: x, y, width and
    // height (each 100% when not given).
    TRectD NestedViewport(const TRectD& ParentBounds, const TValue& Width, const TValue& Height) const;
};

// A drawable element: geometry built into open, closed and fill paths in
// user units, filled and stroked through an optional clip path and opacity.
class TShapeElement : public TBaseElement {
public:
    TShapeElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    void DrawOnImage(TRaster32* Image, TDrawData DrawDat) override;
    virtual TRectD GetShapeBounds();
    virtual void BuildDrawPaths(const TDrawData& DrawDat);
    virtual TPathsD GetSimplePaths(const TDrawData&) { return {}; }

    bool hasPaths = true;
    TPathsD drawPathsO;
    TPathsD drawPathsC;
    TPathsD drawPathsF;

protected:
    // The fill paths' bounds, else the shape's own.
    TRectD ObjectBounds();
    // The mask Ref names, unless its content is being drawn.
    TMaskElement* FindMask(const UTF8String& Ref) const;

private:
    // Fill and stroke; raises for a matrix that is not affine.
    void DrawPainted(TRaster32* Img, const TDrawData& DrawDat);
    // The renderer of the gradient Ref names, set up for this shape;
    // nullptr when there is none or it has no stops.
    TCustomRenderer* GradientRenderer(const UTF8String& Ref, const TDrawData& DrawDat);
    void DrawFilled(TRaster32* Img, const TDrawData& DrawDat);
    void DrawStroke(TRaster32* Img, const TDrawData& DrawDat, bool Closed);
    // A length of the stroke (width, dash offset) in user units: em and ex
    // against the font size, else against the viewport's diagonal.
    double StrokeLength(const TValue& Length, const TDrawData& DrawDat) const;
    double StrokeWidth(const TDrawData& DrawDat) const;
    // Ref names a gradient or a pattern.
    bool IsPaintServer(const UTF8String& Ref) const;
    bool IsGradient(const UTF8String& Ref) const;
    // The renderer of the gradient or pattern Ref names, set up to paint
    // the Painted paths (device units) into Img; nullptr when it paints
    // nothing.
    TCustomRenderer* PaintServerRenderer(TRaster32* Img, const UTF8String& Ref, const TDrawData& DrawDat,
                                         const TPathsD& Painted);
    // The pattern Ref names set up for this shape over Painted (device
    // pixels); nullptr when it paints nothing.
    TImageRenderer* PatternRenderer(const UTF8String& Ref, const TDrawData& DrawDat, const TRect& Painted);
    // The element's own stroke names a marker.
    bool HasMarkers() const;
    // The markers at the vertices of the shape drawn with DrawDat.
    void DrawMarkers(TRaster32* Img, const TDrawData& DrawDat);
};

class TPathElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    TRectD GetShapeBounds() override;
    void BuildDrawPaths(const TDrawData& DrawDat) override;
    TPathsD GetSimplePaths(const TDrawData& DrawDat) override;
    // Sub-path I flattened at Scale; IsClosed receives whether it is closed.
    TPathD GetFlattenedSubPath(int32_t I, double Scale, bool& IsClosed);

    TSvgPath fSvgPaths;
};

class TPolyElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    TRectD GetShapeBounds() override { return PathBoundsD(path); }
    void BuildDrawPaths(const TDrawData& DrawDat) override;
    TPathsD GetSimplePaths(const TDrawData& DrawDat) override;
    // Pairs of numbers; a lone trailing number and what follows the first
    // unreadable text are left out.
    void ParsePoints(std::string_view Value);

    TPathD path;
};

class TLineElement : public TShapeElement {
public:
    TLineElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    TRectD GetShapeBounds() override { return PathBoundsD(path); }
    // The ends resolved against the reference rectangle, once.
    void BuildDrawPaths(const TDrawData& DrawDat) override;
    TPathsD GetSimplePaths(const TDrawData&) override { return {path}; }

    TPathD path;
    TValuePt ends[2];  // x1, y1 and x2, y2 as written
};

class TCircleElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    TRectD GetShapeBounds() override;
    void BuildDrawPaths(const TDrawData& DrawDat) override;

    TValuePt centerPt;
    TValue radius;
};

class TEllipseElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    TRectD GetShapeBounds() override;
    void BuildDrawPaths(const TDrawData& DrawDat) override;

    TValuePt centerPt;
    TValuePt radius;
};

// Draws nothing without a width and a height.
class TRectElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    TRectD GetShapeBounds() override { return elRectWH.GetRectD(ZeroRectD, AssumeRelValBelow()); }
    void BuildDrawPaths(const TDrawData& DrawDat) override;
    TPathsD GetSimplePaths(const TDrawData& DrawDat) override;

    TValuePt radius;
};

class TClipPathElement : public TShapeElement {
public:
    TClipPathElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    void BuildDrawPaths(const TDrawData& DrawDat) override;

    uint32_t units = 0;
};

// Definitions and style sheets: never drawn by the tree walk.
class TDefsElement : public TBaseElement {
public:
    TDefsElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
};

class TStyleElement : public TBaseElement {
public:
    TStyleElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
};

// A raster image given as a data URI, decoded at its first draw.
class TImageElement : public TBaseElement {
public:
    using TBaseElement::TBaseElement;
    void DrawOnImage(TRaster32* Image, TDrawData DrawDat) override;

    UTF8String fRefEl;
    std::unique_ptr<TRaster32> fImage;

private:
    // Replaces the Visible pixels by the image seen through M.
    void DrawResampled(TRaster32* Image, const TRect& Visible, TMatrixD M);
};

// Children drawn through the group's clip path or mask (a clip path wins).
// A group with an opacity below 1 is drawn as one layer.
class TGroupElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    void DrawOnImage(TRaster32* Image, TDrawData DrawDat) override;

private:
    // The children, through the clip path or mask.
    void DrawContent(TRaster32* Image, TDrawData DrawDat);
};

// Draws its first visible shape child.
class TSwitchElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    void DrawOnImage(TRaster32* Image, TDrawData DrawDat) override;
};

// Draws the element it references, placed at x, y (a symbol scaled into
// its view box).
class TUseElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    void DrawOnImage(TRaster32* Image, TDrawData DrawDat) override;
    // The referenced shape's paths, moved by x, y (in clip paths and masks).
    void BuildDrawPaths(const TDrawData& DrawDat) override;

    TBaseElement* callerUse = nullptr;
    UTF8String fRefEl;

private:
    bool fBuildingPaths = false;
};

// Its children's luminance (the blue channel) multiplies the alpha of what
// it masks.
class TMaskElement : public TShapeElement {
public:
    using TShapeElement::TShapeElement;
    // maskRec: the children's bounds in image pixels.
    void BuildDrawPaths(const TDrawData& DrawDat) override;
    void ApplyMask(TRaster32* Image, const TDrawData& DrawDat);
    // While its content draws, the mask names no mask: a reference to it
    // from inside counts as absent.
    bool IsApplying() const { return fApplying; }

    TRect maskRec = {0, 0, 0, 0};

private:
    bool fApplying = false;
};

class TSymbolElement : public TShapeElement {
public:
    TSymbolElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);

    TRectWH viewboxWH = {0, 0, 0, 0};
};

// A text container (text, tspan): its runs are placed one after the other
// from a pen that the outermost text element carries, then drawn as glyph
// outlines. The whole text is placed and anchored at its first drawing, so
// that every drawing gives the same pixels.
class TSubtextElement;

class TTextElement : public TShapeElement {
public:
    TTextElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    // Child elements and the runs of character data between them.
    bool BuildChildElements() override;
    void DrawOnImage(TRaster32* Image, TDrawData DrawDat) override;
    // Places the runs from the pen on.
    void BuildDrawPaths(const TDrawData& DrawDat) override;
    // The outermost text element of the nesting this one belongs to.
    TTextElement* TopTextElement();
    void ResetPen();
    // On the top text element: a new chunk of text begins at X, anchored by
    // Align; the paths First.. of Run's closed paths join the current one.
    void StartChunk(double X, TSvgTextAlign Align);
    void AddToChunk(TSubtextElement* Run, size_t First);

    TValuePt offset;
    double startX = 0;
    TPointD currentPt = InvalidPointDValue;
    // The x, y, dx and dy lists, one entry per character; the first entries
    // are those of x, y and offset, applied where the container starts.
    TArrayOfDouble xList, yList, dxList, dyList;
    // How many characters of this container have been placed: the index of
    // the next one in the lists.
    size_t charsPlaced = 0;

private:
    // A run of text anchored as one: from an absolute position to the next.
    struct TChunkPart {
        TSubtextElement* run;
        size_t first, last;  // closed paths of the run
    };
    struct TTextChunk {
        double startX, endX;
        TSvgTextAlign align;
        std::vector<TChunkPart> parts;
    };
    // Moves each chunk's paths by its anchor.
    void AnchorChunks();

    std::vector<TTextChunk> fChunks;
    bool fPlaced = false;
};

class TTSpanElement : public TTextElement {
public:
    TTSpanElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
};

// One run of character data, drawn as the outlines of its glyphs.
class TSubtextElement : public TShapeElement {
public:
    TSubtextElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    TRectD GetShapeBounds() override;
    // Places the run at the pen and advances it; once.
    void BuildDrawPaths(const TDrawData& DrawDat) override;

    UTF8String text;

protected:
    bool fPlaced = false;

private:
    // Appends the outlines of Chars at the pen and advances it.
    void PlaceOutlines(const String& Chars, TTextElement& Top, double Size, double Raise);
    // Places the run character by character where position lists of the
    // containers in Chain (innermost first) address its characters.
    void PlacePositioned(const String& Chars, const std::vector<TTextElement*>& Chain, const TDrawData& D,
                         double Size, double Raise);
};

// Text laid along a path element.
class TTextPathElement : public TSubtextElement {
public:
    using TSubtextElement::TSubtextElement;
    void BuildDrawPaths(const TDrawData& DrawDat) override;

    UTF8String pathEl;

private:
    // The text element it belongs to when it and its ancestors up to it are
    // first children; nullptr otherwise.
    TTextElement* OwningText() const;
};

// The run's text as drawn: entities decoded, every character of value 32
// or less a space, no space after another.
String CollapsedRunText(const UTF8String& Text);

// Drawn only at the vertices of shapes that name it, turned along the path
// and scaled by their stroke width; its content is in stroke-width units.
class TMarkerElement : public TShapeElement {
public:
    TMarkerElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    // One vertex (a start or end placement) pointing in Angle.
    void SetEndPoint(const TPointD& Pt, double Angle);
    // The middle vertices of Points; false for fewer than three points.
    bool SetMiddlePoints(const TPathD& Points);
    void DrawOnImage(TRaster32* Image, TDrawData DrawDat) override;
    // While its content draws, a reference to it from inside counts as absent.
    bool IsDrawing() const { return fDrawing; }

    TPathD fPoints;
    TValuePt refPt;
    double angle = 0;
    double angle2 = 0;
    TRectWH markerBoxWH = {0, 0, 0, 0};
    bool autoStartReverse = false;

private:
    bool fDrawing = false;
};

// A paint server: gradients (and patterns) that shapes fill or stroke with.
class TFillElement : public TBaseElement {
public:
    using TBaseElement::TBaseElement;
    double AssumeRelValBelow() const override { return 1; }

    UTF8String refEl;
    uint32_t units = 0;  // hash of gradientUnits or patternUnits
};

using TSvgColorStops = TArrayOfGradientColor;

class TGradientElement : public TFillElement {
public:
    using TFillElement::TFillElement;
    // The children, then the stops among them in document order.
    bool BuildChildElements() override;
    // Offsets never decrease and stay within 0..1.
    void AddStop(TColor32 Color, double Offset);
    // Gives Target what it lacks of this gradient.
    virtual void InheritInto(TBaseElement* Target);
    // Sets the renderer up for the shape drawn with DrawDat; false without
    // stops.
    virtual bool SetupGradientRenderer(TCustomGradientRenderer* Renderer, const TDrawData& DrawDat);

    TSvgColorStops stops;
    TGradientFillStyle spreadMethod = gfsClamp;

protected:
    // The reference rectangle of the gradient's lengths.
    TRectD ReferenceRect(const TDrawData& DrawDat) const;
    void AddStopsToRenderer(TCustomGradientRenderer* Renderer) const;
};

class TLinGradElement : public TGradientElement {
public:
    TLinGradElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    void InheritInto(TBaseElement* Target) override;
    bool SetupGradientRenderer(TCustomGradientRenderer* Renderer, const TDrawData& DrawDat) override;

    TValuePt startPt, endPt;
};

class TRadGradElement : public TGradientElement {
public:
    TRadGradElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    void InheritInto(TBaseElement* Target) override;
    bool SetupGradientRenderer(TCustomGradientRenderer* Renderer, const TDrawData& DrawDat) override;

    TValuePt radius, F, C;
};

class TGradStopElement : public TBaseElement {
public:
    using TBaseElement::TBaseElement;

    double offset = 0;
    TColor32 color = 0xFF000000;
};

// A pattern's tile repeated over spans: straight, or through a map from
// device pixels into the tile (a rotated or skewed pattern), where each
// pixel takes the tile's colour at its centre, interpolated.
class TPatternTileRenderer : public TImageRenderer {
public:
    TPatternTileRenderer() : TImageRenderer(tfsRepeat, nullptr) {}
    // The identity repeats the tile straight from the offset.
    void SetDeviceToTile(const TMatrixD& Matrix);
    // Repeats the tile across its image until the image is at least
    // MinWidth wide, which leaves what the renderer paints as it was.
    void RepeatTileAcross(int32_t MinWidth);
    void RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) override;

private:
    // Count pixels from the tile's pixel (U, V) on, the tile repeating.
    void RenderStraightSpan(PColor32 Pixels, int32_t Count, int32_t U, int32_t V, const Byte* Alpha) const;

    TMatrixD fDeviceToTile = UnitMatrixD;
    bool fMapped = false;
};

// A tile of its content that shapes are filled or stroked with, repeated
// from the tile's x and y.
class TPatternElement : public TFillElement {
public:
    TPatternElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    // Draws the tile into the renderer's image for the shape drawn with
    // DrawDat and places it to repeat from the tile's corner; false (nothing
    // to paint) without a usable size or while the tile is being drawn. Of
    // a tile larger than Painted (device pixels) only the part over it is
    // drawn.
    virtual bool SetupImageRenderer(TPatternTileRenderer* Renderer, const TDrawData& DrawDat, const TRect& Painted);

    std::unique_ptr<TPatternTileRenderer> ImgRenderer;
    TRectWH pattBoxWH;
    uint32_t contentUnits = 0;  // hash of patternContentUnits

private:
    // The tile's settings and the pattern whose children draw it: its own,
    // and what it lacks from the patterns its href names in turn.
    struct TSettings {
        TValueRecWH rect;
        uint32_t units, contentUnits;
        TRectWH box;
        TPatternElement* content;
    };
    static constexpr int32_t MaxHrefDepth = 16;
    // A mapped tile is drawn whole: its longer side at most this many pixels.
    static constexpr double MaxMappedTileSide = 2048;
    // The width an upright tile's image is repeated to, at most that of the
    // painted area.
    static constexpr int32_t MinStraightTileWidth = 128;
    TSettings InheritedSettings();

    bool fSettingUp = false;
};

// Processes a rectangle of a shape's offscreen image in place through the
// chain of its primitive children, each reading one or two named working
// images and writing one.
class TFilterElement : public TBaseElement {
public:
    TFilterElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    ~TFilterElement() override { ClearImages(); }
    double AssumeRelValBelow() const override { return 2.5; }
    // The rectangle the filter needs around ObjectBounds (user units): its
    // region, else the bounds grown by what blurs and offsets reach.
    TRectD GetFilterBounds(const TRectD& ObjectBounds);
    // Runs the chain over FilterRect of Image and puts its result there.
    void Apply(TRaster32* Image, const TRect& FilterRect, const TMatrixD& Matrix);
    // The working image of that name, made (and filled when it names a
    // source) when missing, refilled when Refresh; nullptr once the run's
    // pixel budget is spent.
    TRaster32* GetNamedImage(const UTF8String& Name, bool Refresh);
    // What a primitive reads for the input named Name: the last result when
    // Name is empty (the source graphic at first), else that named image.
    TRaster32* InputImage(const UTF8String& Name);
    // A cleared image for a result without a name, other than Source: two
    // taken in turns, apart from every named image, so that the source
    // graphic still reads as itself after such results.
    TRaster32* UnnamedResult(const TRaster32* Source);
    TRaster32* FindNamedImage(const UTF8String& Name) const;
    TRaster32* AddNamedImage(const UTF8String& Name);
    void ClearImages();
    // The working images of one run hold no more pixels than this.
    static constexpr int64_t MaxApplyPixels = 16 * 1024 * 1024;
    // A run's images up to this many pixels are kept for the next run, which
    // then clears them instead of allocating (and faulting in) new ones.
    static constexpr int64_t MaxSparePixels = 2 * 1024 * 1024;

    TRaster32* fSrcImg = nullptr;
    TRaster32* fLastImg = nullptr;
    double fScale = 1;
    TRect fFilterBounds = {0, 0, 0, 0};
    TRect fObjectBounds = {0, 0, 0, 0};
    std::vector<std::unique_ptr<TRaster32>> fImages;
    std::vector<UTF8String> fNames;

private:
    void FillNamedImage(TRaster32* Img, const UTF8String& Name);
    std::unique_ptr<TRaster32> TakeSpareImage(int32_t Width, int32_t Height);
    int64_t fPixels = 0;
    std::vector<std::unique_ptr<TRaster32>> fSpareImages;
};

// A filter primitive: reads in (and in2), writes result.
class TFeBaseElement : public TBaseElement {
public:
    using TBaseElement::TBaseElement;
    virtual void Apply() = 0;
    TFilterElement* GetParentFilter() const;
    TRect GetBoundsInFilter(TRaster32* Img) const;
    // Picks the source and destination images; false when one is missing.
    bool GetSrcAndDst();

    UTF8String in1, in2, res;
    TRaster32* srcImg = nullptr;
    TRaster32* dstImg = nullptr;
    TRect srcRec = {0, 0, 0, 0};
    TRect dstRec = {0, 0, 0, 0};

protected:
    // A dx, dy offset in whole pixels of the drawing.
    TPoint PixelOffset(const TValuePt& Offset) const;
    // A deviation times Factor and the drawing scale, in whole pixels.
    int32_t BlurRadius(double StdDev, double Factor) const;
};

class TFeBlendElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;
};

enum TCompositeOp : Byte { coOver, coIn, coOut, coAtop, coXor, coArithmetic };

class TFeCompositeElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;

    std::array<double, 4> fourKs = {InvalidDoubleValue, InvalidDoubleValue, InvalidDoubleValue, InvalidDoubleValue};
    TCompositeOp compositeOp = coOver;

private:
    void ArithmeticBlend(TRaster32* A, TRaster32* B, TRaster32* W);
};

class TFeColorMatrixElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;

    TArrayOfDouble values;
};

class TFeComponentTransferElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;
};

enum TFuncType : Byte { ftIdentity, ftTable, ftDiscrete, ftLinear, ftGamma };

// The transfer function of one channel.
class TFeComponentTransferChild : public TBaseElement {
public:
    using TBaseElement::TBaseElement;
    // The 256-entry table of the function; false when it leaves the channel
    // as it is.
    bool BuildTable();

    std::array<Byte, 256> bytes = {};
    TFuncType funcType = ftIdentity;
    double intercept = 0;
    double slope = 0;
    TArrayOfDouble tableValues;
};

class TFeFuncRElement : public TFeComponentTransferChild {
    using TFeComponentTransferChild::TFeComponentTransferChild;
};
class TFeFuncGElement : public TFeComponentTransferChild {
    using TFeComponentTransferChild::TFeComponentTransferChild;
};
class TFeFuncBElement : public TFeComponentTransferChild {
    using TFeComponentTransferChild::TFeComponentTransferChild;
};
class TFeFuncAElement : public TFeComponentTransferChild {
    using TFeComponentTransferChild::TFeComponentTransferChild;
};

// Lighting is not computed: the input passes through.
class TFeDefuseLightElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;
};

class TFeSpecLightElement : public TFeDefuseLightElement {
public:
    using TFeDefuseLightElement::TFeDefuseLightElement;

    double exponent = 0;
};

class TFePointLightElement : public TBaseElement {
public:
    using TBaseElement::TBaseElement;

    double z = 0;
};

class TFeDropShadowElement : public TFeBaseElement {
public:
    TFeDropShadowElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    void Apply() override;

    double stdDev = InvalidDoubleValue;
    TValuePt offset;
    TColor32 floodColor = clNoneSet;
};

class TFeFloodElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;

    TColor32 floodColor = clNoneSet;
};

class TFeGaussElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;

    double stdDev = InvalidDoubleValue;
};

// Reads embedded data: URIs only, never files.
class TFeImageElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;

    UTF8String refEl;
    std::unique_ptr<TRaster32> fImage;
};

class TFeMergeElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override;
};

class TFeMergeNodeElement : public TFeBaseElement {
public:
    using TFeBaseElement::TFeBaseElement;
    void Apply() override {}
};

class TFeOffsetElement : public TFeBaseElement {
public:
    TFeOffsetElement(TBaseElement* Parent, TSvgXmlEl* SvgEl);
    void Apply() override;

    TValuePt offset;
};

// The image of a base64 data URI; nullptr for any other text, another
// format than BMP, corrupt data or an image above the size budget.
std::unique_ptr<TRaster32> DecodeDataUriImage(const UTF8String& Text);
// No entry of M is infinite or NaN.
bool MatrixIsFinite(const TMatrixD& M);
// False when Use is already being drawn along the chain of use elements
// that begins at CallerUse.
bool IsUseChainFree(const TBaseElement* Use, const TBaseElement* CallerUse);

// The class for an element name's hash, made over its XML node.
std::unique_ptr<TBaseElement> CreateElementForHash(uint32_t Hash, TBaseElement* Parent, TSvgXmlEl* SvgEl);

struct TSimpleDrawData {
    TPathsD paths;
    TFillRule fillRule;
    TColor32 color;
    int32_t tag;
};

class TSvgReader {
public:
    TSvgReader();
    ~TSvgReader();
    TSvgReader(const TSvgReader&) = delete;
    TSvgReader& operator=(const TSvgReader&) = delete;

    void Clear();
    bool LoadFromString(const String& Text);
    bool LoadFromStream(TStream* Stream);
    // Sizes Img to the view box (scaled to Img's size when ScaleToImage)
    // and draws the document into it.
    void DrawImage(TRaster32* Img, bool ScaleToImage);
    // A scratch image of the target's size while a draw runs, transparent
    // when made. Requests made while an earlier one is not yet released get
    // one of their own, so what is drawn through them leaves the earlier
    // drawing alone.
    TRaster32* TempImage();
    void ReleaseTempImage();
    // Counts one element drawn through a reference (use or mask); false
    // once the draw has drawn MaxRefDraws of them.
    bool CountRefDraw();
    static constexpr int32_t MaxRefDraws = 100000;

    bool IsEmpty() const { return !fRootElement; }
    int32_t BlurQuality() const { return fBlurQuality; }
    void SetBlurQuality(int32_t Value);
    TColor32 BackgroundColor() const { return fBkgndColor; }
    void SetBackgroundColor(TColor32 Value) { fBkgndColor = Value; }
    bool KeepAspectRatio() const { return fUsePropScale; }
    void SetKeepAspectRatio(bool Value) { fUsePropScale = Value; }
    bool RecordSimpleDraw() const { return fSimpleDraw; }
    void SetRecordSimpleDraw(bool Value) { fSimpleDraw = Value; }
    TSvgElement* RootElement() const { return fRootElement.get(); }
    const std::vector<std::unique_ptr<TSimpleDrawData>>& SimpleDrawList() const { return fSimpleDrawList; }

    // Points the font cache at the loaded font that best matches FontInfo;
    // the cache keeps its font when none matches.
    void SelectFont(const TSVGFontInfo& FontInfo);

    TSvgIdNameHashMap fIdList;
    std::unique_ptr<TFontCache> fFontCache;
    std::unique_ptr<TLinearGradientRenderer> fLinGradRenderer;
    std::unique_ptr<TSvgRadialGradientRenderer> fRadGradRenderer;
    std::unique_ptr<TCustomRendererCache> fCustomRendererCache;
    int32_t fBlurQuality = 1;
    TRaster32* fBackgndImage = nullptr;
    int32_t fTempImageWidth = 0;
    int32_t fTempImageHeight = 0;
    TRectD userSpaceBounds = ZeroRectD;
    TColor32 currentColor = 0xFF000000;

private:
    bool LoadSvgTree();

    std::unique_ptr<TSvgParser> fSvgParser;
    TColor32 fBkgndColor = 0;
    std::vector<std::unique_ptr<TRaster32>> fTempImages;
    int32_t fTempImagesInUse = 0;
    int32_t fRefDraws = 0;
    std::unique_ptr<TSvgElement> fRootElement;
    bool fUsePropScale = true;
    bool fSimpleDraw = false;
    std::vector<std::unique_ptr<TSimpleDrawData>> fSimpleDrawList;
};

void MergeDrawData(TDrawData& DrawDat, const TBaseElement* Element);
bool HasFill(const TDrawData& DrawDat);
bool HasStroke(const TDrawData& DrawDat);
// The colour's own alpha times the opacity (unset: fully opaque).
TColor32 ColorWithOpacity(TColor32 Color, double Opacity);
TPathsD ApplyMatrixToPaths(const TPathsD& Paths, const TMatrixD& Matrix);

// Stores one attribute (or style declaration) in the element.
void DispatchAttribute(TBaseElement* Element, const TSvgAttrib& Attrib);
// One number with an optional unit, converted to pixels against 1.
bool ParseNumberText(std::string_view Text, double& Value);
bool ParseValueText(std::string_view Text, double& Value, TUnitType& Unit);
// Sets the alpha of a stored colour from an opacity text.
void ApplyOpacityText(std::string_view Text, TColor32& Color);
