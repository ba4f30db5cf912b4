/*
 * Turns parsed SVG element names into reader objects, then draws shapes by building their outlines
 * and painting fill, stroke and markers in that order. DrawOnImage is the entry: it merges the
 * draw data, has BuildDrawPaths fill the three path lists, and paints either straight onto the
 * target or through a scratch image when clipping, masking, filtering or opacity is involved. The
 * lists hold open outlines, closed outlines and the outlines to fill, in user units, and must be
 * built before bounds or painting are asked for. Paint servers are looked up by reference at paint
 * time and use renderers that are set up anew for each fill or stroke.
 */
#include <cmath>

#include "frame/SysUtils.h"
#include "graphics/Extra.h"
#include "svg/Reader.h"

// ---- Element classes ---------------------------------------------------------------

std::unique_ptr<TBaseElement> CreateElementForHash(uint32_t Hash, TBaseElement* Parent, TSvgXmlEl* SvgEl) {
    // Two names whose hashes collided would be duplicate case labels, which the compiler rejects,
    // so a new name can't silently shadow an old one. Polygon and polyline share a class;
    // TPolyElement::BuildDrawPaths tells them apart by the element's hash. A link element ("a") is
    // handled as a plain group.
    switch (Hash) {
    case LowerNameHash("svg"): return std::make_unique<TSvgElement>(Parent, SvgEl);
    case LowerNameHash("defs"): return std::make_unique<TDefsElement>(Parent, SvgEl);
    case LowerNameHash("style"): return std::make_unique<TStyleElement>(Parent, SvgEl);
    case LowerNameHash("image"): return std::make_unique<TImageElement>(Parent, SvgEl);
    case LowerNameHash("g"): return std::make_unique<TGroupElement>(Parent, SvgEl);
    case LowerNameHash("switch"): return std::make_unique<TSwitchElement>(Parent, SvgEl);
    case LowerNameHash("use"): return std::make_unique<TUseElement>(Parent, SvgEl);
    case LowerNameHash("mask"): return std::make_unique<TMaskElement>(Parent, SvgEl);
    case LowerNameHash("symbol"): return std::make_unique<TSymbolElement>(Parent, SvgEl);
    case LowerNameHash("path"): return std::make_unique<TPathElement>(Parent, SvgEl);
    case LowerNameHash("polygon"):
    case LowerNameHash("polyline"): return std::make_unique<TPolyElement>(Parent, SvgEl);
    case LowerNameHash("line"): return std::make_unique<TLineElement>(Parent, SvgEl);
    case LowerNameHash("circle"): return std::make_unique<TCircleElement>(Parent, SvgEl);
    case LowerNameHash("ellipse"): return std::make_unique<TEllipseElement>(Parent, SvgEl);
    case LowerNameHash("rect"): return std::make_unique<TRectElement>(Parent, SvgEl);
    case LowerNameHash("clippath"): return std::make_unique<TClipPathElement>(Parent, SvgEl);
    case LowerNameHash("lineargradient"): return std::make_unique<TLinGradElement>(Parent, SvgEl);
    case LowerNameHash("radialgradient"): return std::make_unique<TRadGradElement>(Parent, SvgEl);
    case LowerNameHash("stop"): return std::make_unique<TGradStopElement>(Parent, SvgEl);
    case LowerNameHash("text"): return std::make_unique<TTextElement>(Parent, SvgEl);
    case LowerNameHash("tspan"): return std::make_unique<TTSpanElement>(Parent, SvgEl);
    case LowerNameHash("textpath"): return std::make_unique<TTextPathElement>(Parent, SvgEl);
    case LowerNameHash("filter"): return std::make_unique<TFilterElement>(Parent, SvgEl);
    case LowerNameHash("feBlend"): return std::make_unique<TFeBlendElement>(Parent, SvgEl);
    case LowerNameHash("feColorMatrix"): return std::make_unique<TFeColorMatrixElement>(Parent, SvgEl);
    case LowerNameHash("feComponentTransfer"): return std::make_unique<TFeComponentTransferElement>(Parent, SvgEl);
    case LowerNameHash("feComposite"): return std::make_unique<TFeCompositeElement>(Parent, SvgEl);
    case LowerNameHash("feDiffuseLighting"): return std::make_unique<TFeDefuseLightElement>(Parent, SvgEl);
    case LowerNameHash("feDropShadow"): return std::make_unique<TFeDropShadowElement>(Parent, SvgEl);
    case LowerNameHash("feFlood"): return std::make_unique<TFeFloodElement>(Parent, SvgEl);
    case LowerNameHash("feFuncR"): return std::make_unique<TFeFuncRElement>(Parent, SvgEl);
    case LowerNameHash("feFuncG"): return std::make_unique<TFeFuncGElement>(Parent, SvgEl);
    case LowerNameHash("feFuncB"): return std::make_unique<TFeFuncBElement>(Parent, SvgEl);
    case LowerNameHash("feFuncA"): return std::make_unique<TFeFuncAElement>(Parent, SvgEl);
    case LowerNameHash("feGaussianBlur"): return std::make_unique<TFeGaussElement>(Parent, SvgEl);
    case LowerNameHash("feImage"): return std::make_unique<TFeImageElement>(Parent, SvgEl);
    case LowerNameHash("feMerge"): return std::make_unique<TFeMergeElement>(Parent, SvgEl);
    case LowerNameHash("feMergeNode"): return std::make_unique<TFeMergeNodeElement>(Parent, SvgEl);
    case LowerNameHash("feOffset"): return std::make_unique<TFeOffsetElement>(Parent, SvgEl);
    case LowerNameHash("fePointLight"): return std::make_unique<TFePointLightElement>(Parent, SvgEl);
    case LowerNameHash("feSpecularLighting"): return std::make_unique<TFeSpecLightElement>(Parent, SvgEl);
    case LowerNameHash("marker"): return std::make_unique<TMarkerElement>(Parent, SvgEl);
    case LowerNameHash("pattern"): return std::make_unique<TPatternElement>(Parent, SvgEl);
    case LowerNameHash("a"): return std::make_unique<TGroupElement>(Parent, SvgEl);
    default: {
        // An element the reader does not know is not drawn, nor is anything
        // inside it; what it defines can still be referenced.
        auto Unknown = std::make_unique<TBaseElement>(Parent, SvgEl);
        Unknown->fDrawData.visible = false;
        return Unknown;
    }
    }
}

// ---- Drawing -----------------------------------------------------------------------

TShapeElement::TShapeElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TBaseElement(Parent, SvgEl) {
    // Subclasses that are drawn just by reference, such as TClipPathElement and TMarkerElement,
    // turn this off in their own constructors, which run after this one.
    fDrawData.visible = true;
}

// The version for elements without geometry of their own: the union of the child shapes' bounds,
// found recursively. Children with empty bounds are left out, and child matrices are not applied
// here.
TRectD TShapeElement::GetShapeBounds() {
    TRectD Result = ZeroRectD;
    for (auto& Child : fChilds) {
        auto* Shape = dynamic_cast<TShapeElement*>(Child.get());
        if (!Shape) continue;
        const TRectD Rec = Shape->GetShapeBounds();
        if (!Rec.IsEmpty()) Result = CombineRectDs(Result, Rec);
    }
    return Result;
}

// Resets all three lists. Overrides whose outlines depend on the drawing scale call this first and
// rebuild each time; those that keep their first result return early instead and never come here.
void TShapeElement::BuildDrawPaths(const TDrawData&) {
    drawPathsO.clear();
    drawPathsC.clear();
    drawPathsF.clear();
}

// Reads the paths last built, so BuildDrawPaths must have run for this draw. Paths without area,
// such as a horizontal line's, fall back to the bounds computed from the element's attributes.
TRectD TShapeElement::ObjectBounds() {
    const TRectD B = PathsBoundsD(drawPathsF);
    return B.IsEmpty() ? GetShapeBounds() : B;
}

// A mask that is already being applied counts as absent, which stops a mask whose content refers
// back to it from recursing without end.
TMaskElement* TShapeElement::FindMask(const UTF8String& Ref) const {
    auto* Mask = dynamic_cast<TMaskElement*>(FindRefElement(Ref));
    return Mask && !Mask->IsApplying() ? Mask : nullptr;
}

// D is a copy, so merging this element's settings and clearing references below leaves the
// caller's data as it was.
void TShapeElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    MergeDrawData(D, this);
    // Scaled beyond the doubles (a use stretched that far), it has no place.
    if (!MatrixIsFinite(D.matrix)) return;
    // Both are decided on the merged data, after inherited paint has been taken in. The paths are
    // built before ObjectBounds, which measures them.
    const bool DoFill = HasFill(D), DoStroke = HasStroke(D);
    BuildDrawPaths(D);
    if ((!DoFill && !DoStroke) || !hasPaths) return;
    const TRectD B = ObjectBounds();

    auto* ClipEl = dynamic_cast<TShapeElement*>(FindRefElement(D.clipElRef));
    // With both, the clip path alone applies, as it does for groups.
    TMaskElement* MaskEl = ClipEl ? nullptr : FindMask(D.maskElRef);
    auto* FilterEl = dynamic_cast<TFilterElement*>(FindRefElement(D.filterElRef));
    // DrawFilled itself applies fillOpacity just to a plain colour, so for a referenced fill a
    // fractional value becomes the opacity of the scratch image. For example 0.5 gives
    // lround(127.5) = 128, which also forces the scratch route below.
    if (!D.fillEl.empty() && D.fillOpacity > 0 && D.fillOpacity < 1) D.opacity = int32_t(std::lround(D.fillOpacity * 255));

    const bool UseScratch = ClipEl || MaskEl || FilterEl || D.opacity < 255;
    // With nothing to apply to the element as a whole, it can be blended directly onto the target,
    // which saves the clear and the copy.
    if (!UseScratch) {
        DrawPainted(Image, D);
        if (HasMarkers()) DrawMarkers(Image, D);
        return;
    }
    // The scratch image belongs to the reader. The guard hands it back on every way out, including
    // the early return for an empty area and an exception from DrawPainted.
    TRaster32* Img = fReader->TempImage();
    struct TRelease {
        TSvgReader* Reader;
        ~TRelease() { Reader->ReleaseTempImage(); }
    } Release{fReader};
    TPathsD ClipPaths;
    TFillRule ClipRule = frNonZero;
    TRect Rec;
    // The clip outline is built with the shape's draw data and mapped by the shape's matrix, so
    // both lie in the same device space. Its bounds are area enough for the scratch work, since
    // nothing outside them survives the clip.
    if (ClipEl) {
        D.clipElRef.clear();
        TDrawData D2 = D;
        ClipEl->BuildDrawPaths(D2);
        ClipPaths = ApplyMatrixToPaths(ClipEl->drawPathsF, D2.matrix);
        if (ClipEl->fDrawData.fillRule != frNegative) ClipRule = ClipEl->fDrawData.fillRule;
        Rec = RectDToRect(PathsBoundsD(ClipPaths));
    } else if (MaskEl) {
        D.maskElRef.clear();
        MaskEl->BuildDrawPaths(D);
        Rec = MaskEl->maskRec;
    } else {
        TRectD R = B;
        if (R.IsEmpty() && D.fontInfo.textLength > 0 && dynamic_cast<TSubtextElement*>(this)) {
            // A run without outlines: its text's position, size and length.
            const TValueRecWH& Text = fParent->elRectWH;
            const double X = Text.left.IsValid() ? Text.left.rawVal : 0, Y = Text.top.IsValid() ? Text.top.rawVal : 0;
            // The text position is the baseline, so the box reaches one font size up from it. With
            // X 10, Y 50, size 12 and length 30 it is {10, 38, 40, 50}.
            R = {X, Y - D.fontInfo.size, X + D.fontInfo.textLength, Y};
        }
        // A stroke is centred on its outline, so half its width lies outside on each side. This is
        // added in user units, before the matrix scales the rectangle.
        if (DoStroke) {
            const double W = StrokeWidth(D);
            ExpandRectD(R, W / 2, W / 2);
        }
        // The filter gets the bounds with the stroke included, as its result may reach beyond what
        // is painted. fScale is set first, ahead of the call that asks for the filter's bounds.
        if (FilterEl) {
            FilterEl->fScale = AvgScaleOfMatrix(FilterEl->fDrawData.matrix);
            R = FilterEl->GetFilterBounds(R);
        }
        TransformRectD(D.matrix, R);
        Rec = RectDToRect(R);
    }
    const TRect Bounds = Img->Bounds();
    // Everything from here on works on Rec alone, so it is limited to the scratch image's pixels.
    // An empty result leaves before any clearing or painting.
    Rec = {std::max(Rec.left, Bounds.left), std::max(Rec.top, Bounds.top), std::min(Rec.right, Bounds.right),
           std::min(Rec.bottom, Bounds.bottom)};
    if (Rec.right <= Rec.left || Rec.bottom <= Rec.top) return;
    // Only Rec is cleared, and only Rec is copied back at the end, so the rest of the scratch
    // image may hold anything.
    Img->Clear(Rec, 0);
    D.filterElRef.clear();
    DrawPainted(Img, D);
    // The order matters: the filter sees the painted pixels at full opacity, then opacity is
    // reduced, and the mask or clip comes last so that it also cuts what the filter spread
    // outwards.
    if (FilterEl) FilterEl->Apply(Img, Rec, D.matrix);
    if (D.opacity < 255) Img->ReduceOpacity(Byte(std::max(D.opacity, 0)), Rec);
    if (MaskEl)
        MaskEl->ApplyMask(Img, D);
    else if (ClipEl)
        EraseOutsidePathsMasked(Img, ClipPaths, ClipRule, Rec, fReader->fCustomRendererCache.get());
    Image->CopyBlendCore(Img, Rec, Rec, nullptr, BlendRowOver);
    // The markers go onto the target, not the scratch image just composited.
    if (HasMarkers()) DrawMarkers(Image, D);
}

// The fill goes first so that the stroke's inner half lies over it. Closed outlines are stroked
// before open ones. A matrix whose last element isn't 1 is not a plain affine map, and drawing
// stops with an exception.
void TShapeElement::DrawPainted(TRaster32* Img, const TDrawData& D) {
    if (D.matrix[2][2] != 1.0) throw Exception(L"Invalid matrix found when drawing element");
    if (HasFill(D)) DrawFilled(Img, D);
    if (HasStroke(D)) {
        if (!drawPathsC.empty()) DrawStroke(Img, D, true);
        if (!drawPathsO.empty()) DrawStroke(Img, D, false);
    }
}

// Returns null both when the reference isn't a gradient and when the gradient can't be set up;
// callers use IsGradient to tell these apart. The renderers are the reader's and shared by all its
// shapes, so the result must be used before the next gradient is set up.
TCustomRenderer* TShapeElement::GradientRenderer(const UTF8String& Ref, const TDrawData& D) {
    auto* Gradient = dynamic_cast<TGradientElement*>(FindRefElement(Ref));
    if (!Gradient) return nullptr;
    TCustomGradientRenderer* Renderer = dynamic_cast<TRadGradElement*>(Gradient)
                                            ? static_cast<TCustomGradientRenderer*>(fReader->fRadGradRenderer.get())
                                            : fReader->fLinGradRenderer.get();
    // Bounding-box units measure the shape being painted.
    TDrawData ShapeD = D;
    ShapeD.bounds = ObjectBounds();
    return Gradient->SetupGradientRenderer(Renderer, ShapeD) ? Renderer : nullptr;
}

// True for whatever derives from TFillElement, patterns included, even if setting it up later
// fails.
bool TShapeElement::IsPaintServer(const UTF8String& Ref) const {
    return !Ref.empty() && dynamic_cast<TFillElement*>(FindRefElement(Ref));
}

bool TShapeElement::IsGradient(const UTF8String& Ref) const {
    return !Ref.empty() && dynamic_cast<TGradientElement*>(FindRefElement(Ref));
}

// Tries a gradient first, then a pattern. The pattern is told which part of the painted area falls
// on the image, so that it needn't draw a tile larger than what shows. If no part does, its setup
// refuses and the result is null.
TCustomRenderer* TShapeElement::PaintServerRenderer(TRaster32* Img, const UTF8String& Ref, const TDrawData& D,
                                                    const TPathsD& Painted) {
    if (TCustomRenderer* Renderer = GradientRenderer(Ref, D)) return Renderer;
    const TRect Area = PathsBoundsRect(Painted), Bounds = Img->Bounds();
    const TRect Visible = {std::max(Area.left, Bounds.left), std::max(Area.top, Bounds.top),
                           std::min(Area.right, Bounds.right), std::min(Area.bottom, Bounds.bottom)};
    return PatternRenderer(Ref, D, Visible);
}

// Maps the fill paths to device space, then tries the paint server and, failing that, the colour.
// An unset fill rule means non-zero.
void TShapeElement::DrawFilled(TRaster32* Img, const TDrawData& D) {
    if (drawPathsF.empty()) return;
    const TColor32 FillColor = D.fillColor == clCurrentColor ? fReader->currentColor : D.fillColor;
    const TFillRule Rule = D.fillRule == frNegative ? frNonZero : D.fillRule;
    const TPathsD FillPaths = ApplyMatrixToPaths(drawPathsF, D.matrix);
    if (IsPaintServer(D.fillEl)) {
        if (TCustomRenderer* Renderer = PaintServerRenderer(Img, D.fillEl, D, FillPaths)) {
            FillPathsWithRenderer(Img, FillPaths, Rule, Renderer);
            return;
        }
        // A gradient that can't be set up paints nothing, unlike a pattern, which falls through to
        // the colour below.
        if (IsGradient(D.fillEl)) return;
    }
    // Without its paint server (or with a pattern that has no size) a url
    // paints its fallback colour, none by default.
    if (FillColor == clNone32) return;
    // A fill colour that was never set is opaque black, the SVG default, unlike an explicit none,
    // which has already returned.
    const TColor32 Color = ColorWithOpacity(FillColor == clNoneSet ? 0xFF000000 : FillColor, D.fillOpacity);
    FillPathsWithColorCache(Img, FillPaths, Rule, Color, fReader->fCustomRendererCache.get());
}

// Font units are resolved against the current font size and other lengths against the reader's
// userSpaceBounds rather than the shape's own bounds. Stroke width and dash offset both go through
// here.
double TShapeElement::StrokeLength(const TValue& Length, const TDrawData& D) const {
    if (Length.HasFontUnits()) return Length.GetValue(D.fontInfo.size, AssumeRelValBelow());
    return Length.GetValueXY(fReader->userSpaceBounds, 0);
}

double TShapeElement::StrokeWidth(const TDrawData& D) const {
    return D.strokeWidth.IsValid() ? StrokeLength(D.strokeWidth, D) : 1.0;
}

namespace {
// The dash pattern to draw with: empty (a solid stroke) for a negative
// value, a pattern that sums to 0 or one without a gap.
TArrayOfDouble ValidDashes(const TArrayOfDouble& DashArray) {
    // Even entries are dashes and odd ones gaps. {4, 2} has a sum of 6 and gaps of 2 and is kept;
    // {4, 0} has no gap and gives an empty array, which callers stroke as solid.
    const TArrayOfDouble Pattern = ScaleDashArray(DashArray, 1.0);
    double Sum = 0, Gaps = 0;
    for (size_t I = 0; I < Pattern.size(); ++I) {
        // Written as a negated comparison so that NaN is refused along with negative values.
        if (!(Pattern[I] >= 0) || !std::isfinite(Pattern[I])) return {};
        Sum += Pattern[I];
        if (I % 2 == 1) Gaps += Pattern[I];
    }
    return Sum > 0 && Gaps > 0 ? Pattern : TArrayOfDouble();
}
}  // namespace

// Handles one of the two lists per call. It returns at once if there are no paths, or if there is
// neither a stroke colour nor a paint server.
void TShapeElement::DrawStroke(TRaster32* Img, const TDrawData& D, bool Closed) {
    const TPathsD& Paths = Closed ? drawPathsC : drawPathsO;
    if (Paths.empty() || (D.strokeColor == clNone32 && !IsPaintServer(D.strokeEl))) return;
    const double Scale = AvgScaleOfMatrix(D.matrix);
    // A miter join turns into a bevel past the miter limit.
    const TJoinStyle Join = fDrawData.strokeJoin == jsMiter ? jsMiterOrBevel : fDrawData.strokeJoin;
    // A cap of 0 stands for none given and becomes a butt end; other values are cast directly, so
    // the two enumerations must keep matching numbers.
    const TLineEndStyle Ends = fDrawData.strokeCap == 0 ? lesButt : TLineEndStyle(fDrawData.strokeCap);
    const double Width = StrokeWidth(D);
    const TColor32 Color = ColorWithOpacity(D.strokeColor == clCurrentColor ? fReader->currentColor : D.strokeColor,
                                            D.strokeOpacity);
    const TArrayOfDouble Pattern = ValidDashes(D.dashArray);
    double DashOffset = D.dashOffset.IsValid() ? StrokeLength(D.dashOffset, D) : 0;
    TPathsD Outline;
    // A closed outline is first cut into dashes, which are open pieces, so each is outlined with
    // the line caps and not as a closed polygon. DashOffset is one variable passed by address for
    // all the paths.
    if (Closed && !Pattern.empty()) {
        TPathsD AllDashes;
        for (const TPathD& Path : Paths) AddPathsToPaths(AllDashes, DashPath(Path, true, Pattern, &DashOffset));
        Outline = OutlinePaths(AllDashes, Width, Join, Ends, D.strokeMitLim, Scale);
    } else if (!Closed && !Pattern.empty()) {
        // Open dashed strokes are drawn in device units, always in the colour.
        DashOffset *= Scale;
        // As the paths are already mapped, dashes, offset and width must be scaled to match: at a
        // scale of 2, a width of 3 with dashes {4, 2} is drawn as 6 with {8, 4}.
        StrokeDashedPathsWithColor(Img, ApplyMatrixToPaths(Paths, D.matrix), ScaleDashArray(Pattern, Scale), &DashOffset,
                                   Width * Scale, Color, Ends, jsAuto, fReader->fCustomRendererCache.get());
        return;
    } else {
        Outline = OutlinePaths(Paths, Width, Join, Closed ? lesClosedPolygon : Ends, D.strokeMitLim, Scale);
    }
    // The outline was built in user units, so mapping it here also stretches the stroke's width
    // under an uneven or skewed matrix.
    Outline = ApplyMatrixToPaths(Outline, D.matrix);
    // From here the stroke is an area like any other. Non-zero filling keeps places where the
    // outline overlaps itself solid.
    if (IsPaintServer(D.strokeEl)) {
        if (TCustomRenderer* Renderer = PaintServerRenderer(Img, D.strokeEl, D, Outline)) {
            FillPathsWithRenderer(Img, Outline, frNonZero, Renderer);
            return;
        }
        if (IsGradient(D.strokeEl)) return;
    }
    // Reached with no colour only if a pattern gave no renderer, since the check at the top let
    // the call through for its reference.
    if (D.strokeColor == clNone32) return;
    FillPathsWithColorCache(Img, Outline, frNonZero, Color, fReader->fCustomRendererCache.get());
}

// ---- Shapes ------------------------------------------------------------------------

TRectD TPathElement::GetShapeBounds() {
    TRectD Result = ZeroRectD;
    for (int32_t I = 0; I < fSvgPaths.Count(); ++I) Result = CombineRectDs(Result, fSvgPaths.GetPath(I)->GetBounds());
    return Result;
}

TPathD TPathElement::GetFlattenedSubPath(int32_t I, double Scale, bool& IsClosed) {
    TSvgSubPath* SubPath = fSvgPaths.GetPath(I);
    IsClosed = SubPath->isClosed;
    return SubPath->GetFlattenedPath(Scale);
}

// Rebuilt on each draw because curves are flattened for the current scale; keeping an old result
// would show coarse segments when drawn larger. Empty subpaths are dropped, and open ones are
// filled too, so the fill list holds both kinds.
void TPathElement::BuildDrawPaths(const TDrawData& D) {
    TShapeElement::BuildDrawPaths(D);
    const double Scale = AvgScaleOfMatrix(D.matrix);
    for (int32_t I = 0; I < fSvgPaths.Count(); ++I) {
        bool IsClosed;
        TPathD Path = GetFlattenedSubPath(I, Scale, IsClosed);
        if (!Path.empty()) (IsClosed ? drawPathsC : drawPathsO).push_back(std::move(Path));
    }
    drawPathsF = drawPathsO;
    AddPathsToPaths(drawPathsF, drawPathsC);
}

// Gives one path per subpath, in order. DrawMarkers places its markers on these points, so they
// are kept apart from the flattened outlines, whose extra points would each get a marker.
TPathsD TPathElement::GetSimplePaths(const TDrawData&) {
    TPathsD Result;
    for (int32_t I = 0; I < fSvgPaths.Count(); ++I) Result.push_back(fSvgPaths.GetPath(I)->GetSimplePath());
    return Result;
}

// Reads pairs until something isn't a number. A last coordinate without a partner is dropped: "0 0
// 10 0 5" yields two points. The old points are replaced even if none are read.
void TPolyElement::ParsePoints(std::string_view Value) {
    const char* C = Value.data();
    const char* End = C + Value.size();
    TPathD Pts;
    Pts.reserve(32);
    double X, Y;
    while (IsNumberPending(C, End, true) && ParseNumberToPixels(C, End, true, X) &&
           ParseNumberToPixels(C, End, true, Y)) {
        if (Pts.size() == Pts.capacity()) Pts.reserve(Pts.size() + 32);
        Pts.push_back({X, Y});
    }
    path = std::move(Pts);
    path.shrink_to_fit();
}

// The points depend on neither scale nor bounds, so the lists are built once and kept. Only the
// stroke differs between the two elements: a polygon's is closed and a polyline's open, while both
// are filled.
void TPolyElement::BuildDrawPaths(const TDrawData&) {
    if (!drawPathsF.empty() || path.empty()) return;
    (fXmlEl->hash == LowerNameHash("polygon") ? drawPathsC : drawPathsO).push_back(path);
    drawPathsF = TPathsD{path};
}

TPathsD TPolyElement::GetSimplePaths(const TDrawData&) { return path.empty() ? TPathsD() : TPathsD{path}; }

TLineElement::TLineElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TShapeElement(Parent, SvgEl) {
    // BuildDrawPaths assigns to path[0] and path[1] by index, so both points must exist from the
    // start.
    path = TPathD{{0, 0}, {0, 0}};
}

// The ends are resolved against the bounds of the first draw, and the result is kept for later
// calls.
void TLineElement::BuildDrawPaths(const TDrawData& D) {
    if (!drawPathsO.empty()) return;
    for (size_t I = 0; I < 2; ++I) path[I] = ends[I].GetPoint(D.bounds, AssumeRelValBelow());
    drawPathsO = TPathsD{path};
    drawPathsF = drawPathsO;
}

// There is no draw data here, so relative values have no real reference: the radius is resolved
// against 1 and the centre against an empty rectangle. Without a radius the bounds are empty.
TRectD TCircleElement::GetShapeBounds() {
    if (!radius.IsValid()) return ZeroRectD;
    const double R = radius.GetValue(1, AssumeRelValBelow());
    const TPointD C = centerPt.GetPoint(ZeroRectD, AssumeRelValBelow());
    return {C.X - R, C.Y - R, C.X + R, C.Y + R};
}

void TCircleElement::BuildDrawPaths(const TDrawData& D) {
    TShapeElement::BuildDrawPaths(D);
    if (!radius.IsValid()) return;
    const double R = radius.GetValueXY(D.bounds, AssumeRelValBelow());
    const TPointD C = centerPt.GetPoint(D.bounds, AssumeRelValBelow());
    // The circle is drawn as the ellipse within its square: centre (50, 40) and radius 10 give
    // {40, 30, 60, 50}. The scale goes into the path's construction, which is why it is rebuilt
    // for each draw.
    AddPathToPaths(drawPathsC, EllipsePathScaled({C.X - R, C.Y - R, C.X + R, C.Y + R}, AvgScaleOfMatrix(D.matrix)));
    drawPathsF = drawPathsC;
}

TRectD TEllipseElement::GetShapeBounds() {
    if (!radius.IsValid()) return ZeroRectD;
    const TPointD R = radius.GetPoint(ZeroRectD, AssumeRelValBelow());
    const TPointD C = centerPt.GetPoint(ZeroRectD, AssumeRelValBelow());
    return {C.X - R.X, C.Y - R.Y, C.X + R.X, C.Y + R.Y};
}

void TEllipseElement::BuildDrawPaths(const TDrawData& D) {
    TShapeElement::BuildDrawPaths(D);
    const TPointD R = radius.GetPoint(D.bounds, AssumeRelValBelow());
    const TPointD C = centerPt.GetPoint(D.bounds, AssumeRelValBelow());
    AddPathToPaths(drawPathsC,
                   EllipsePathScaled({C.X - R.X, C.Y - R.Y, C.X + R.X, C.Y + R.Y}, AvgScaleOfMatrix(D.matrix)));
    drawPathsF = drawPathsC;
}

// Built once and kept while the closed list isn't empty; an empty rectangle leaves no paths and is
// tried again on the next call. The width's unit decides how the whole rectangle is resolved, by
// font size or by bounds.
void TRectElement::BuildDrawPaths(const TDrawData& D) {
    if (!drawPathsC.empty()) return;
    const double Arb = AssumeRelValBelow();
    const TRectD Rc = elRectWH.width.HasFontUnits() ? elRectWH.GetRectD(D.fontInfo.size, Arb)
                                                    : elRectWH.GetRectD(D.bounds, Arb);
    if (Rc.IsEmpty()) return;
    // Percentages are of the viewport. A radius not given (or negative)
    // takes the other's computed value; a radius of 0 squares the corners.
    TPointD R = radius.GetPoint(D.bounds, Arb);
    // Both flags are taken before either radius changes, so a borrowed value can't pass for a
    // given one. A radius of 8 on X alone gives (8, 8), while 0 on X and 5 on Y stays (0, 5) and
    // yields square corners.
    const bool XGiven = radius.X.IsValid() && R.X >= 0, YGiven = radius.Y.IsValid() && R.Y >= 0;
    if (!XGiven) R.X = YGiven ? R.Y : 0;
    if (!YGiven) R.Y = XGiven ? R.X : 0;
    drawPathsC = TPathsD{R.X > 0 && R.Y > 0 ? RoundedRectPath(Rc, R) : PathFromRectD(Rc)};
    drawPathsF = drawPathsC;
}

// The radii are ignored, so markers sit on the corners of the plain rectangle.
TPathsD TRectElement::GetSimplePaths(const TDrawData& D) {
    const TRectD Rc = elRectWH.GetRectD(D.bounds, AssumeRelValBelow());
    return Rc.IsEmpty() ? TPathsD() : TPathsD{PathFromRectD(Rc)};
}

TClipPathElement::TClipPathElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TShapeElement(Parent, SvgEl) {
    // Keeps the clip shapes from being painted where they are defined; DrawOnImage finds the
    // element by reference and uses only its paths.
    fDrawData.visible = false;
}

// Gathers the outlines of the direct child shapes, building each with the draw data of the shape
// being clipped. The lists are kept once they hold something. The clip itself uses the fill list,
// so open outlines are added to it and clip as areas too.
void TClipPathElement::BuildDrawPaths(const TDrawData& D) {
    if (!drawPathsC.empty() || !drawPathsO.empty()) return;
    for (auto& Child : fChilds) {
        auto* Shape = dynamic_cast<TShapeElement*>(Child.get());
        if (!Shape) continue;
        Shape->BuildDrawPaths(D);
        AddPathsToPaths(drawPathsO, Shape->drawPathsO);
        AddPathsToPaths(drawPathsC, Shape->drawPathsC);
    }
    drawPathsF = drawPathsC;
    AddPathsToPaths(drawPathsF, drawPathsO);
}
