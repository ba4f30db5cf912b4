/*
 * Builds a tree of elements from parsed SVG, resolves references by id and drives the drawing of
 * that tree into an image. A load clears the old document, has the parser produce the XML tree,
 * wraps its root, then loads an element's attributes before building its children. DrawImage turns
 * the root's view box and size into a starting matrix and an image size, then walks down from the
 * root. Drawing settings travel down as copies of TDrawData, while the current colour, user-space
 * bounds, scratch images and reference budget are shared through the reader. Elements point into
 * the XML tree, so it must outlive them.
 */
#include "svg/Reader.h"

#include <algorithm>
#include <cmath>

#include "frame/SysUtils.h"

const TDrawData DefaultDrawData{};

namespace {
constexpr uint32_t SvgHash = LowerNameHash("svg");
}

// ---- Id map ------------------------------------------------------------------------

int32_t TSvgIdNameHashMap::IndexOfName(const UTF8String& IdName, uint32_t Hash) const {
    // No buckets exist until the first Grow, and a modulus of 0 below would be a division by zero.
    if (FMod == 0) return -1;
    // AddOrIgnore picks its bucket with this same expression; if the two differed, stored names
    // would no longer be found. The full hash is compared first, so the text comparison runs only
    // on a match.
    for (int32_t I = FBuckets[(Hash & 0x7FFFFFFF) % uint32_t(FMod)]; I >= 0; I = FItems[size_t(I)].Next) {
        const TItem& Item = FItems[size_t(I)];
        if (Item.Hash == Hash && SameTextAscii(Item.Name, IdName)) return I;
    }
    return -1;
}

// Capacity runs 0, 5, 10, 20 and the bucket count stays odd: 5, 11, 21. A new modulus moves items
// to other buckets, so the chains of the FCount items in use are linked again. Slots past FCount
// are blank.
void TSvgIdNameHashMap::Grow() {
    const int32_t NewCapacity = Capacity() <= 4 ? 5 : Capacity() * 2;
    FItems.resize(size_t(NewCapacity));
    FMod = NewCapacity % 2 == 0 ? NewCapacity + 1 : NewCapacity;
    RelinkHashBuckets(FItems, FCount, FMod, FBuckets);
}

void TSvgIdNameHashMap::AddOrIgnore(const UTF8String& IdName, TBaseElement* Element) {
    const uint32_t Hash = LowerNameHash(IdName);
    if (IndexOfName(IdName, Hash) >= 0) return;
    if (FCount == Capacity()) Grow();
    // Taken only after Grow, which rebuilds FBuckets and would leave an earlier reference
    // dangling. The new item stores the old head as its Next and then becomes the head itself.
    int32_t& Head = FBuckets[(Hash & 0x7FFFFFFF) % uint32_t(FMod)];
    FItems[size_t(FCount)] = {Hash, Head, IdName, Element};
    Head = FCount++;
}

TBaseElement* TSvgIdNameHashMap::FindElement(const UTF8String& IdName) const {
    const int32_t I = IndexOfName(IdName, LowerNameHash(IdName));
    return I < 0 ? nullptr : FItems[size_t(I)].Element;
}

void TSvgIdNameHashMap::Clear() {
    FItems.clear();
    FBuckets.clear();
    FCount = 0;
    // Puts IndexOfName back on its early return, since the buckets are gone.
    FMod = 0;
}

// ---- Elements ----------------------------------------------------------------------

TBaseElement::TBaseElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : fParent(Parent), fXmlEl(SvgEl) {
    elRectWH.Init();
    if (!Parent) return;
    // Only cap and join are copied at construction; other settings reach a child through
    // MergeDrawData while drawing. The root has no parent to take fReader from, so LoadSvgTree
    // sets it.
    fDrawData.strokeCap = Parent->fDrawData.strokeCap;
    fDrawData.strokeJoin = Parent->fDrawData.strokeJoin;
    fReader = Parent->fReader;
}

bool TBaseElement::BuildChildElements() {
    for (auto& Node : fXmlEl->childs) {
        // A nonzero hash is taken to mean that the node is a TSvgXmlEl, which the cast below
        // relies on.
        if (Node->hash == 0) continue;
        auto* XmlNode = static_cast<TSvgXmlEl*>(Node.get());
        fChilds.push_back(CreateElementForHash(XmlNode->hash, this, XmlNode));
        TBaseElement* Child = fChilds.back().get();
        // Must come before the child builds its own children, because their constructors copy the
        // cap and join that these attributes may set. A false result from any depth ends the whole
        // build.
        Child->LoadAttributes();
        if (!XmlNode->childs.empty() && !Child->BuildChildElements()) return false;
    }
    return true;
}

// Gives the limit below which a plain number counts as a fraction: 1 when the parent's size is
// itself relative, else 0. A parent width of 50% or 0.5 gives 1, a width of 50 gives 0. The height
// is consulted only when the width is not valid.
double TBaseElement::AssumeRelValBelow() const {
    if (!fParent || fParent->fXmlEl->hash == SvgHash) return 0;
    auto Relative = [](const TValue& V) {
        return V.unitType == utPercent || (V.unitType == utNumber && std::abs(V.rawVal) < 1) ? 1.0 : 0.0;
    };
    if (fParent->elRectWH.width.IsValid()) return Relative(fParent->elRectWH.width);
    if (fParent->elRectWH.height.IsValid()) return Relative(fParent->elRectWH.height);
    return 0;
}

TBaseElement* TBaseElement::GetChild(int32_t Index) const {
    return Index < 0 || Index >= ChildCount() ? nullptr : fChilds[size_t(Index)].get();
}

void TBaseElement::LoadAttributes() {
    for (auto& Attrib : fXmlEl->attribs) DispatchAttribute(this, *Attrib);
}

TBaseElement* TBaseElement::FindRefElement(const UTF8String& Ref) const {
    if (Ref.empty()) return nullptr;
    std::string_view Id = Ref;
    // Drops the four characters of the prefix and the last one, taken to be the closing
    // parenthesis: "url(#a)" has 7 characters, so 2 are kept from position 4, "#a", and the next
    // line leaves "a".
    if (MatchesLowerPrefix(Id.data(), Id.data() + Id.size(), "url(")) Id = Id.substr(4, Id.size() - 5);
    if (!Id.empty() && Id[0] == '#') Id.remove_prefix(1);
    return fReader->fIdList.FindElement(UTF8String(Id));
}

void TBaseElement::DrawChildren(TRaster32* Image, const TDrawData& DrawDat) {
    for (auto& Child : fChilds) {
        if (!Child->fDrawData.visible) continue;
        // Below a use every element is drawn through a reference.
        if (DrawDat.useEl && !fReader->CountRefDraw()) return;
        // DrawOnImage takes the state by value, so what one child merges into it does not reach
        // its siblings.
        Child->DrawOnImage(Image, DrawDat);
    }
}

bool TBaseElement::IsFirstChild() const { return !fParent || fParent->GetChild(0) == this; }

const TRectWH& TSvgElement::GetViewbox() {
    // The fallback is stored in viewboxWH itself. DrawViewport reads an empty viewboxWH as "no
    // view box given", so calling this on a nested element would change how it is drawn.
    if (viewboxWH.IsEmpty()) {
        viewboxWH.Width = elRectWH.width.GetValue(300, 0);
        viewboxWH.Height = elRectWH.height.GetValue(150, 0);
    }
    return viewboxWH;
}

// A percentage counts as not given, like a missing length. With a width of 200, no height and a
// 100 by 50 view box, the height becomes 200 * 50 / 100 = 100. The view box sides are divisors and
// must not be zero.
TPointD TSvgElement::ViewportSize() const {
    auto Given = [](const TValue& V, double RelSize) {
        return V.IsValid() && V.unitType != utPercent ? V.GetValue(RelSize, 0) : 0.0;
    };
    double W = Given(elRectWH.width, 300), H = Given(elRectWH.height, 150);
    if (W <= 0 && H <= 0) return {viewboxWH.Width, viewboxWH.Height};
    if (W <= 0) W = H * viewboxWH.Width / viewboxWH.Height;
    if (H <= 0) H = W * viewboxWH.Height / viewboxWH.Width;
    return {W, H};
}

// Points are row vectors, so M[2] holds the translation. A 100 by 50 box at 0,0 in a 200 by 200
// viewport has scales 2 and 4: meeting takes 2 and mid alignment moves it down (200 - 100) / 2 =
// 50; slicing takes 4 and moves it left by 100. When stretched, no space is left over and the
// alignment has no effect. Both box sides must be nonzero.
TMatrixD ViewboxMatrix(const TRectWH& Vb, const TRectD& Vp, const TAspectRatio& Aspect) {
    double Sx = Vp.Width() / Vb.Width, Sy = Vp.Height() / Vb.Height;
    if (!Aspect.none) Sx = Sy = Aspect.slice ? std::max(Sx, Sy) : std::min(Sx, Sy);
    TMatrixD M = UnitMatrixD;
    M[0][0] = Sx;
    M[1][1] = Sy;
    M[2][0] = Vp.Left - Vb.Left * Sx + (Vp.Width() - Vb.Width * Sx) * Aspect.alignX / 2;
    M[2][1] = Vp.Top - Vb.Top * Sy + (Vp.Height() - Vb.Height * Sy) * Aspect.alignY / 2;
    return M;
}

// Only the size of ParentBounds is used, as the reference for percentages; its corner is not added
// to x and y.
TRectD TSvgElement::NestedViewport(const TRectD& ParentBounds, const TValue& Width, const TValue& Height) const {
    const double W = ParentBounds.Width(), H = ParentBounds.Height();
    const double X = elRectWH.left.GetValue(W, 0), Y = elRectWH.top.GetValue(H, 0);
    return {X, Y, X + (Width.IsValid() ? Width.GetValue(W, 0) : W), Y + (Height.IsValid() ? Height.GetValue(H, 0) : H)};
}

namespace {
// Sets a rectangle for its lifetime, restoring the old one after.
class TRectScope {
public:
    // fOld is copied in the initialiser list, before the body overwrites the rectangle. Restoring
    // in the destructor also covers a child's drawing that throws.
    TRectScope(TRectD& Rect, const TRectD& Value) : fRect(Rect), fOld(Rect) { fRect = Value; }
    ~TRectScope() { fRect = fOld; }
    TRectScope(const TRectScope&) = delete;
    TRectScope& operator=(const TRectScope&) = delete;

private:
    TRectD& fRect;
    TRectD fOld;
};
}  // namespace

void TSvgElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    // DrawImage has already put the root's own settings and matrix into D; merging them here would
    // apply the root's transform twice.
    if (!fParent) return DrawChildren(Image, D);
    DrawViewport(Image, D, elRectWH.width, elRectWH.height);
}

void TSvgElement::DrawViewport(TRaster32* Image, TDrawData D, const TValue& Width, const TValue& Height) {
    MergeDrawData(D, this);
    const TRectD Viewport = NestedViewport(D.bounds, Width, Height);
    if (Viewport.IsEmpty()) return;
    // Built before the view box matrix is joined to D.matrix, because the viewport is measured in
    // the parent's user space, after the element's own transform.
    const TPathsD Clip = ApplyMatrixToPaths({PathFromRectD(Viewport)}, D.matrix);
    TMatrixD M = UnitMatrixD;
    if (viewboxWH.IsEmpty()) {
        TranslateMatrix(M, Viewport.Left, Viewport.Top);
        D.bounds = {0, 0, Viewport.Width(), Viewport.Height()};
    } else {
        M = ViewboxMatrix(viewboxWH, Viewport, aspectRatio);
        D.bounds = viewboxWH.RectD();
    }
    // Content coordinates pass through the viewport fit first and then through the inherited
    // matrix.
    PrependMatrix(M, D.matrix);
    const TRectScope Bounds(fReader->userSpaceBounds, D.bounds);
    if (overflowVisible)
        DrawChildren(Image, D);
    else
        DrawChildrenClipped(Image, D, Clip, frNonZero);
}

// ---- Drawing state -----------------------------------------------------------------

namespace {
TColor32 ResolvedColor(TColor32 Color, const TSvgReader* Reader) {
    return Color == clCurrentColor ? Reader->currentColor : Color;
}
bool IsIdentity(const TMatrixD& Matrix) { return Matrix == UnitMatrixD; }
}  // namespace

// A field of E replaces the inherited one only when it differs from its unset value. The current
// colour goes to the reader instead of D, and visible, useEl, bounds and the marker names are not
// merged here.
void MergeDrawData(TDrawData& D, const TBaseElement* Element) {
    const TDrawData& E = Element->fDrawData;
    TSvgReader* Reader = Element->fReader;
    // Comes before the fill and stroke colours, so that a currentColor on the same element
    // resolves to the colour it declares itself.
    if (E.currentColor != clNoneSet) Reader->currentColor = E.currentColor;
    if (E.fillRule != frNegative) D.fillRule = E.fillRule;
    if (E.fillColor != clNoneSet) D.fillColor = ResolvedColor(E.fillColor, Reader);
    if (E.fillOpacity != InvalidDoubleValue) D.fillOpacity = E.fillOpacity;
    if (!E.fillEl.empty()) D.fillEl = E.fillEl;
    if (E.strokeColor != clNoneSet) D.strokeColor = ResolvedColor(E.strokeColor, Reader);
    if (E.strokeOpacity != InvalidDoubleValue) D.strokeOpacity = E.strokeOpacity;
    if (E.strokeWidth.IsValid()) D.strokeWidth = E.strokeWidth;
    if (E.strokeCap != 0) D.strokeCap = E.strokeCap;
    if (E.strokeJoin != jsMiter) D.strokeJoin = E.strokeJoin;
    if (E.strokeMitLim > 0) D.strokeMitLim = E.strokeMitLim;
    if (!E.dashArray.empty()) D.dashArray = E.dashArray;
    if (E.dashOffset.IsValid()) D.dashOffset = E.dashOffset;
    if (!E.strokeEl.empty()) D.strokeEl = E.strokeEl;
    if (E.opacity < OpacityNotSet) D.opacity = E.opacity;
    if (!E.clipElRef.empty()) D.clipElRef = E.clipElRef;
    if (!E.maskElRef.empty()) D.maskElRef = E.maskElRef;
    if (!E.filterElRef.empty()) D.filterElRef = E.filterElRef;
    const TSVGFontInfo& F = E.fontInfo;
    // A generic family discards the inherited font names. The element's own names are copied
    // afterwards, so they survive when it gives both.
    if (F.family != tfUnknown) {
        D.fontInfo.family = F.family;
        D.fontInfo.familyNames.clear();
    }
    if (!F.familyNames.empty()) D.fontInfo.familyNames = F.familyNames;
    if (F.size > 0) D.fontInfo.size = F.size;
    if (F.spacing != 0) D.fontInfo.spacing = F.spacing;
    if (F.textLength > 0) D.fontInfo.textLength = F.textLength;
    if (F.italic != sfsUndefined) D.fontInfo.italic = F.italic;
    if (F.weight != -1) D.fontInfo.weight = F.weight;
    if (F.align != staUndefined) D.fontInfo.align = F.align;
    if (F.decoration != fdUndefined) D.fontInfo.decoration = F.decoration;
    if (F.baseShift.IsValid()) D.fontInfo.baseShift = F.baseShift;
    if (!IsIdentity(E.matrix)) PrependMatrix(E.matrix, D.matrix);
}

// An unset fill colour still counts as a fill, whereas HasStroke treats an unset stroke colour as
// no stroke.
bool HasFill(const TDrawData& D) { return D.fillOpacity != 0 && (D.fillColor != clNone32 || !D.fillEl.empty()); }

bool HasStroke(const TDrawData& D) {
    if (D.strokeOpacity == 0) return false;
    if (D.strokeEl.empty() && (D.strokeColor == clNone32 || D.strokeColor == clNoneSet)) return false;
    // An unset width still strokes; a width given as zero or less does not.
    return !IsValidDouble(D.strokeWidth.rawVal) || D.strokeWidth.rawVal > 0;
}

TColor32 ColorWithOpacity(TColor32 Color, double Opacity) {
    if (Opacity == 0) return 0;
    // Negative values and values from 1 up leave the alpha unchanged. For example, 0x80FF0000 at
    // 0.5 becomes 0x40FF0000, since alpha 128 is halved to 64.
    const double Factor = Opacity < 0 || Opacity >= 1 ? 1 : Opacity;
    return (Color & 0x00FFFFFF) | (TColor32(std::lround((Color >> 24) * Factor)) << 24);
}

TPathsD ApplyMatrixToPaths(const TPathsD& Paths, const TMatrixD& Matrix) {
    TPathsD Result = DuplicatePaths(Paths);
    if (!IsIdentity(Matrix)) {
        // Both new coordinates are computed from the old point before it is assigned, so the new X
        // does not leak into Y. The work is done on the copy, leaving Paths as it was.
        for (TPathD& Path : Result)
            for (TPointD& Pt : Path)
                Pt = {Pt.X * Matrix[0][0] + Pt.Y * Matrix[1][0] + Matrix[2][0],
                      Pt.X * Matrix[0][1] + Pt.Y * Matrix[1][1] + Matrix[2][1]};
    }
    return Result;
}

// ---- Reader ------------------------------------------------------------------------

TSvgReader::TSvgReader()
    : fLinGradRenderer(std::make_unique<TLinearGradientRenderer>()),
      fRadGradRenderer(std::make_unique<TSvgRadialGradientRenderer>()),
      fCustomRendererCache(std::make_unique<TCustomRendererCache>()),
      fSvgParser(std::make_unique<TSvgParser>()) {
    // Stop colours and stop opacities run from stop to stop each on its own,
    // so a clear stop still passes its colour on.
    fLinGradRenderer->SetColorMix(MixChannelsByWeight);
    fRadGradRenderer->SetColorMix(MixChannelsByWeight);
}

TSvgReader::~TSvgReader() { Clear(); }

// Drops the document but keeps the settings: blur quality, background colour, proportional scaling
// and draw recording.
void TSvgReader::Clear() {
    // The elements go before the XML nodes they point to. The id map holds plain pointers to
    // elements, so it has to be emptied along with them.
    fRootElement.reset();
    fSvgParser->Clear();
    fIdList.Clear();
    fLinGradRenderer->Clear();
    fRadGradRenderer->Clear();
    currentColor = 0xFF000000;
    userSpaceBounds = ZeroRectD;
    fSimpleDrawList.clear();
}

void TSvgReader::SetBlurQuality(int32_t Value) { fBlurQuality = std::clamp(Value, 0, 2); }

bool TSvgReader::LoadFromString(const String& Text) {
    Clear();
    return fSvgParser->LoadFromString(Text) && LoadSvgTree();
}

bool TSvgReader::LoadFromStream(TStream* Stream) {
    Clear();
    return fSvgParser->LoadFromStream(Stream) && LoadSvgTree();
}

bool TSvgReader::LoadSvgTree() {
    TSvgXmlEl* Root = fSvgParser->svgTree.get();
    if (!Root || Root->hash != SvgHash) return false;
    fRootElement = std::make_unique<TSvgElement>(nullptr, Root);
    // Set before any child is built, since children copy the pointer from their parent and id
    // lookups go through it.
    fRootElement->fReader = this;
    try {
        fRootElement->LoadAttributes();
        if (fRootElement->BuildChildElements()) return true;
    } catch (const Exception&) {
        // A value that cannot be applied (a scale by zero) fails the load.
    }
    fRootElement.reset();
    return false;
}

// Works as a stack: fTempImagesInUse is the index of the next image to hand out, so images must be
// released in reverse order of their requests. A reused image is not cleared here. Earlier
// pointers stay valid when the list grows, because it holds owning pointers and not the images
// themselves.
TRaster32* TSvgReader::TempImage() {
    if (fTempImagesInUse == int32_t(fTempImages.size())) {
        fTempImages.push_back(std::make_unique<TRaster32>(fTempImageWidth, fTempImageHeight));
        fTempImages.back()->BlockNotify();
    }
    return fTempImages[size_t(fTempImagesInUse++)].get();
}

void TSvgReader::ReleaseTempImage() { --fTempImagesInUse; }

// Nested references multiply: ten levels of ten references each would mean 10 to the power 10
// draws. Past the limit this stays false until the next DrawImage resets the count, and
// DrawChildren then skips its remaining children.
bool TSvgReader::CountRefDraw() { return ++fRefDraws <= MaxRefDraws; }

namespace {
// The largest size the image may take: a larger one is scaled down to fit.
double FitScale(double Width, double Height) {
    const double Largest = std::max(Width, Height);
    return Largest > TRaster32::MaxSide ? TRaster32::MaxSide / Largest : 1.0;
}
}  // namespace

void TSvgReader::DrawImage(TRaster32* Img, bool ScaleToImage) {
    if (!fRootElement || !Img) return;
    const TRectWH Vb = fRootElement->GetViewbox();
    if (Vb.IsEmpty() || !std::isfinite(Vb.Width) || !std::isfinite(Vb.Height)) return;
    const TPointD Vp = fRootElement->ViewportSize();
    // Written as a negated comparison so that NaN is rejected too. Infinite sizes are ruled out
    // because they could not be rounded to a pixel count further down.
    if (!(Vp.X > 0 && Vp.Y > 0) || !std::isfinite(Vp.X) || !std::isfinite(Vp.Y)) return;
    fBackgndImage = Img;
    TDrawData DrawDat = fRootElement->fDrawData;
    // Each draw starts from the same current colour: the root's, else black.
    currentColor = DrawDat.currentColor == clNoneSet ? 0xFF000000 : DrawDat.currentColor;
    DrawDat.currentColor = currentColor;
    AppendMatrix(DrawDat.matrix, ViewboxMatrix(Vb, {0, 0, Vp.X, Vp.Y}, fRootElement->aspectRatio));
    DrawDat.bounds = Vb.RectD();
    userSpaceBounds = DrawDat.bounds;
    double Sx = 1, Sy = 1;
    // Img's size is read here as the target, before SetSize replaces it. With one factor for both
    // axes the image ends up with the viewport's proportions, not its own.
    if (ScaleToImage && !Img->IsEmpty()) {
        if (fUsePropScale) {
            Sx = Sy = GetProportionalScale(Vp.X, Vp.Y, Img->Width(), Img->Height());
        } else {
            Sx = GetScaleRatio(Vp.X, Img->Width());
            Sy = GetScaleRatio(Vp.Y, Img->Height());
        }
    }
    // A viewport too large for an image is drawn at the largest size there is.
    const double Fit = FitScale(Vp.X * Sx, Vp.Y * Sy);
    Sx *= Fit, Sy *= Fit;
    if (Sx != 1 || Sy != 1) ScaleMatrix(DrawDat.matrix, Sx, Sy);
    Img->SetSize(int32_t(std::lround(Vp.X * Sx)), int32_t(std::lround(Vp.Y * Sy)));
    if (fBkgndColor != 0) Img->Clear(fBkgndColor);
    Img->BeginUpdate();
    fTempImageWidth = Img->Width();
    fTempImageHeight = Img->Height();
    fRefDraws = 0;
    // Runs on both the normal and the throwing path, so BeginUpdate is matched by EndUpdate either
    // way. The scratch images are dropped because their size belongs to this draw's image.
    auto Restore = [this, Img] {
        fTempImageWidth = fTempImageHeight = 0;
        fTempImages.clear();
        fTempImagesInUse = 0;
        Img->EndUpdate();
    };
    try {
        fRootElement->DrawOnImage(Img, DrawDat);
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}
