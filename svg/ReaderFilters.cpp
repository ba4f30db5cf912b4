// Filters: a chain of primitives run over a rectangle of a shape's
// offscreen image, through named working images of the filter region's size.
#include <algorithm>
#include <cmath>

#include "graphics/Extra.h"
#include "svg/Reader.h"

namespace {

// The working image under Tmp is shared by the primitives of one run and still holds the last
// user's pixels, so each user clears or overwrites it before drawing.
const UTF8String SourceGraphic = "SourceGraphic";
const UTF8String Tmp = "tmp";

// Whole pixels of Value, first held within Limit either way (a scale
// product can be far beyond what an integer holds).
int32_t ClampedPixels(double Value, int32_t Limit) {
    // std::clamp passes NaN through and lround has no defined result for it, so it is taken as no
    // pixels.
    if (std::isnan(Value)) return 0;
    return int32_t(std::lround(std::clamp(Value, -double(Limit), double(Limit))));
}

// Rectangles that do not meet give an inverted result, not a zero one: 0..10 and 20..30 yield left
// 20 and right 10. Test it with RectIsEmpty before copying by it.
TRect IntersectRect(const TRect& A, const TRect& B) {
    return {std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right), std::min(A.bottom, B.bottom)};
}

// Src copied whole into Dst, moved by Delta; what falls outside is lost.
void CopyShifted(TRaster32* Dst, TRaster32* Src, const TPoint& Delta) {
    // The target is clipped first and then moved back to find its source, which keeps both
    // rectangles the same size. With images 100 wide and a shift of 30, To is 30..100 and From is
    // 0..70. Pixels of Dst outside To keep their old content, so callers clear Dst beforehand.
    TRect To = Src->Bounds();
    ShiftRect(To, Delta.x, Delta.y);
    To = IntersectRect(To, Dst->Bounds());
    if (RectIsEmpty(To)) return;
    TRect From = To;
    ShiftRect(From, -Delta.x, -Delta.y);
    Dst->Copy(Src, From, To);
}

void BlendOver(TRaster32* Dst, TRaster32* Src) {
    Dst->CopyBlendCore(Src, Src->Bounds(), Dst->Bounds(), nullptr, BlendRowOver);
}

void CopyWhole(TRaster32* Dst, TRaster32* Src) {
    // Copying an image to itself does nothing, so a primitive can end with this call whether it
    // drew in a scratch image or straight in its destination.
    if (Dst != Src) Dst->CopyBlendCore(Src, Src->Bounds(), Dst->Bounds(), nullptr, nullptr);
}

void MaskBy(TRaster32* Dst, TRaster32* Src, TBlendLineFunction Mask) {
    Dst->CopyBlendCore(Src, Src->Bounds(), Dst->Bounds(), nullptr, Mask);
}

// A coefficient between 0 and 1 as a byte.
Byte CoefficientByte(double Value) { return ClampToByte(std::nearbyint(Value * 255)); }

// Being derived from TFeBaseElement is not enough for a filter's child to run: its tag must be
// listed here too, so a new primitive needs an entry.
bool IsChainPrimitive(uint32_t Hash) {
    switch (Hash) {
    case H("feBlend"):
    case H("feColorMatrix"):
    case H("feComponentTransfer"):
    case H("feComposite"):
    case H("feDiffuseLighting"):
    case H("feDropShadow"):
    case H("feFlood"):
    case H("feGaussianBlur"):
    case H("feImage"):
    case H("feMerge"):
    case H("feOffset"):
    case H("feSpecularLighting"): return true;
    default: return false;
    }
}

}  // namespace

// ---- The filter --------------------------------------------------------------------

TFilterElement::TFilterElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TBaseElement(Parent, SvgEl) {
    // A filter paints nothing where it stands in the document; it acts through Apply.
    fDrawData.visible = false;
}

// Finds how far the filtered picture may reach: the filter's own rectangle if it has one, else the
// object's box grown by a margin. The margin is multiplied by fScale, which has to be set before
// the call.
TRectD TFilterElement::GetFilterBounds(const TRectD& ObjectBounds) {
    fObjectBounds = RectDToRect(ObjectBounds);
    if (elRectWH.IsValid()) {
        const TRectWH R = elRectWH.GetRectWH(ObjectBounds, AssumeRelValBelow());
        // The rectangle's position counts from the object's corner: for a box starting at 100, a
        // left of -10 and a width of 120 give 90 to 210.
        return {ObjectBounds.Left + R.Left, ObjectBounds.Top + R.Top, ObjectBounds.Left + R.Left + R.Width,
                ObjectBounds.Top + R.Top + R.Height};
    }
    // Margins are added up because each primitive works on the spread-out result of the one
    // before.
    double Dx = 0, Dy = 0;
    bool Offsets = false;
    for (auto& Child : fChilds) {
        if (auto* Blur = dynamic_cast<TFeGaussElement*>(Child.get())) {
            Dx += Blur->stdDev * 3 * fScale;
            Dy += Blur->stdDev * 3 * fScale;
        } else if (auto* Shadow = dynamic_cast<TFeDropShadowElement*>(Child.get())) {
            // The factor 0.75 is the one the shadow's own Apply uses for its blur radius; change
            // both together. A deviation of 4 and an offset of 10 at scale 1 add 13. The offset
            // counts by its size, so the box grows on both sides though the shadow falls on one.
            const TPointD Off = Shadow->offset.GetPoint(ObjectBounds, 1);
            Dx += (Shadow->stdDev * 0.75 + std::abs(Off.X)) * fScale;
            Dy += (Shadow->stdDev * 0.75 + std::abs(Off.Y)) * fScale;
            Offsets = true;
        } else if (auto* Offset = dynamic_cast<TFeOffsetElement*>(Child.get())) {
            const TPointD Off = Offset->offset.GetPoint(ObjectBounds, 1);
            Dx += std::abs(Off.X) * fScale;
            Dy += std::abs(Off.Y) * fScale;
            Offsets = true;
        }
    }
    // An unset deviation gives no margin to grow by.
    if (!std::isfinite(Dx) || !std::isfinite(Dy)) return ObjectBounds;
    // A chain without offsets or shadows grows by at most a fifth of the box per side: a deviation
    // of 4 at scale 2 asks for 24, but a box 100 wide gets 20. An offset lifts the cap, since a
    // shifted picture can lie well outside the box.
    if (!Offsets) {
        Dx = std::min(Dx, 0.2 * ObjectBounds.Width());
        Dy = std::min(Dy, 0.2 * ObjectBounds.Height());
    }
    TRectD Result = ObjectBounds;
    ExpandRectD(Result, Dx, Dy);
    return Result;
}

// Runs the primitives in document order and writes the last result back into Image. The state set
// up here must be complete before the first primitive runs, as they read scale, bounds and source
// from the filter.
void TFilterElement::Apply(TRaster32* Image, const TRect& FilterRect, const TMatrixD& Matrix) {
    fScale = AvgScaleOfMatrix(Matrix);
    fFilterBounds = FilterRect;
    // Replaces the box stored by GetFilterBounds; relative offsets of the primitives are resolved
    // against this clipped rectangle.
    fObjectBounds = IntersectRect(FilterRect, Image->Bounds());
    fSrcImg = Image;
    fLastImg = nullptr;
    // The destructor runs on every way out, exceptions included, so no working image or pointer to
    // one is carried over as a live result.
    struct TClear {
        TFilterElement* Filter;
        ~TClear() { Filter->ClearImages(); }
    } Clear{this};
    for (auto& Child : fChilds)
        if (auto* Primitive = dynamic_cast<TFeBaseElement*>(Child.get()))
            if (IsChainPrimitive(Child->fXmlEl->hash)) Primitive->Apply();
    // If no primitive obtained its images, fLastImg is still null and Image stays as it was.
    if (fLastImg) fSrcImg->CopyBlendCore(fLastImg, fLastImg->Bounds(), fFilterBounds, nullptr, nullptr);
}

TRaster32* TFilterElement::FindNamedImage(const UTF8String& Name) const {
    for (size_t I = 0; I < fNames.size(); ++I)
        if (fNames[I] == Name) return fImages[I].get();
    return nullptr;
}

TRaster32* TFilterElement::AddNamedImage(const UTF8String& Name) {
    const int32_t W = fFilterBounds.right - fFilterBounds.left, H = fFilterBounds.bottom - fFilterBounds.top;
    // fPixels sums the images of the current run, and a request beyond the budget gives null,
    // which callers must handle. The product is taken in 64 bits: 50000 by 50000 is 2.5 billion,
    // more than an int32_t holds.
    if (W <= 0 || H <= 0 || fPixels + int64_t(W) * H > MaxApplyPixels) return nullptr;
    fPixels += int64_t(W) * H;
    std::unique_ptr<TRaster32> Img = TakeSpareImage(W, H);
    // The images are held by pointer, so raw pointers handed out earlier stay valid when the
    // vector grows.
    fImages.push_back(Img ? std::move(Img) : std::make_unique<TRaster32>(W, H));
    fNames.push_back(Name);
    return fImages.back().get();
}

// A kept image of that size, cleared as a new one would be.
std::unique_ptr<TRaster32> TFilterElement::TakeSpareImage(int32_t Width, int32_t Height) {
    const auto Found = std::find_if(fSpareImages.begin(), fSpareImages.end(),
                                    [&](const auto& Img) { return Img->Width() == Width && Img->Height() == Height; });
    if (Found == fSpareImages.end()) return nullptr;
    std::unique_ptr<TRaster32> Img = std::move(*Found);
    fSpareImages.erase(Found);
    Img->Clear();
    return Img;
}

// Only the standard input names have content to fetch. Under any other name the image is left
// alone: a primitive's result keeps its pixels, and a newly made image stays clear.
void TFilterElement::FillNamedImage(TRaster32* Img, const UTF8String& Name) {
    switch (LowerNameHash(Name)) {
    case H("SourceGraphic"):
    case H("SourceAlpha"):
        // The filter region's top left corner in the source becomes pixel 0,0 of the working
        // image.
        Img->Copy(fSrcImg, fFilterBounds, Img->Bounds());
        break;
    case H("BackgroundImage"):
    case H("BackgroundAlpha"):
        if (fReader->fBackgndImage) Img->Copy(fReader->fBackgndImage, fFilterBounds, Img->Bounds());
        break;
    default: return;
    }
    // The alpha inputs are the same picture with its colour turned black and its alpha kept.
    if (LowerNameHash(Name) == H("SourceAlpha") || LowerNameHash(Name) == H("BackgroundAlpha")) Img->SetRGB(0);
}

// Inputs are asked for with Refresh, so a standard name yields the original picture even if a
// primitive has drawn into that image. Outputs are asked for without it and may still hold older
// pixels. A new image is filled in both cases.
TRaster32* TFilterElement::GetNamedImage(const UTF8String& Name, bool Refresh) {
    TRaster32* Img = FindNamedImage(Name);
    if (Img && !Refresh) return Img;
    if (!Img && !(Img = AddNamedImage(Name))) return nullptr;
    FillNamedImage(Img, Name);
    return Img;
}

TRaster32* TFilterElement::InputImage(const UTF8String& Name) {
    if (!Name.empty()) return GetNamedImage(Name, true);
    // Without a name, the input is the previous primitive's result, or the source graphic for the
    // first primitive.
    return fLastImg ? fLastImg : GetNamedImage(SourceGraphic, false);
}

// Two hidden images take turns, so clearing the result cannot wipe the input: the first unnamed
// primitive writes the first image, the next reads it and writes the second, and a third writes
// the first again. The lengths are given because a plain C string would end at the leading NUL.
TRaster32* TFilterElement::UnnamedResult(const TRaster32* Source) {
    // No attribute value holds a NUL: no document can name these.
    static const UTF8String Names[] = {UTF8String("\0first", 6), UTF8String("\0second", 7)};
    TRaster32* Result = GetNamedImage(Names[0], false);
    if (Result && Result == Source) Result = GetNamedImage(Names[1], false);
    if (Result) Result->Clear();
    return Result;
}

void TFilterElement::ClearImages() {
    fSpareImages.clear();
    // A modest run leaves its images for the next one, sparing new allocations; a larger one frees
    // them. Spares the finished run did not take were dropped just above.
    if (fPixels <= MaxSparePixels) fSpareImages = std::move(fImages);
    fImages.clear();
    fNames.clear();
    fPixels = 0;
    fLastImg = nullptr;
}

// ---- Primitives --------------------------------------------------------------------

TFilterElement* TFeBaseElement::GetParentFilter() const {
    for (TBaseElement* El = fParent; El; El = El->fParent)
        if (auto* Filter = dynamic_cast<TFilterElement*>(El)) return Filter;
    return nullptr;
}

// The source image is addressed in its own coordinates, where the filter covers fFilterBounds;
// working images start at 0,0.
TRect TFeBaseElement::GetBoundsInFilter(TRaster32* Img) const {
    TFilterElement* Filter = GetParentFilter();
    return Filter && Img == Filter->fSrcImg ? Filter->fFilterBounds : Img->Bounds();
}

// Must succeed before a primitive touches srcImg, dstImg or their rectangles. Both may be the same
// image, when a primitive's result name is also its input, so each primitive has to cope with
// working in place.
bool TFeBaseElement::GetSrcAndDst() {
    TFilterElement* Filter = GetParentFilter();
    if (!Filter) return false;
    // The input is settled first because UnnamedResult must know which image to avoid.
    srcImg = Filter->InputImage(in1);
    dstImg = res.empty() ? Filter->UnnamedResult(srcImg) : Filter->GetNamedImage(res, false);
    if (!srcImg || !dstImg) return false;
    // From here on this is the default input of the next primitive and, after the last one, the
    // filter's result.
    Filter->fLastImg = dstImg;
    srcRec = GetBoundsInFilter(srcImg);
    dstRec = GetBoundsInFilter(dstImg);
    return true;
}

// Call after GetSrcAndDst, as neither the filter nor dstImg is checked. An offset of 5 at scale 2
// becomes 10 pixels. Holding it to the image's longer side loses nothing, since such a shift
// already moves the picture fully out.
TPoint TFeBaseElement::PixelOffset(const TValuePt& Offset) const {
    TFilterElement* Filter = GetParentFilter();
    const TPointD Pt = Offset.GetPoint(RectToRectD(Filter->fObjectBounds), AssumeRelValBelow());
    const int32_t Limit = std::max(dstImg->Width(), dstImg->Height());
    return {ClampedPixels(Pt.X * Filter->fScale, Limit), ClampedPixels(Pt.Y * Filter->fScale, Limit)};
}

int32_t TFeBaseElement::BlurRadius(double StdDev, double Factor) const {
    // Rounding up keeps a small blur visible: a deviation of 3 with factor 0.5 at scale 1 is 1.5,
    // so the radius is 2.
    const double Radius = std::ceil(StdDev * Factor * GetParentFilter()->fScale);
    return ClampedPixels(Radius, std::max(dstImg->Width(), dstImg->Height()));
}

void TFeBlendElement::Apply() {
    if (!GetSrcAndDst() || in2.empty()) return;
    TFilterElement* Filter = GetParentFilter();
    TRaster32* Back = Filter->GetNamedImage(in2, true);
    // The backdrop is drawn before the source, so when the result is also the source, drawing
    // there directly would spoil it before its turn.
    TRaster32* Work = dstImg == srcImg ? Filter->GetNamedImage(Tmp, false) : dstImg;
    if (!Back || !Work) return;
    if (Work != dstImg) Work->Clear();
    BlendOver(Work, Back);
    BlendOver(Work, srcImg);
    CopyWhole(dstImg, Work);
}

void TFeCompositeElement::Apply() {
    if (!GetSrcAndDst() || in2.empty()) return;
    TFilterElement* Filter = GetParentFilter();
    TRaster32* B = Filter->GetNamedImage(in2, true);
    if (!B) return;
    // Both inputs must stay intact until the last step, because B can be read a second time as a
    // mask after W has been drawn on.
    TRaster32* W = dstImg == srcImg || dstImg == B ? Filter->GetNamedImage(Tmp, false) : dstImg;
    if (!W) return;
    if (W != dstImg) W->Clear();
    switch (compositeOp) {
    case coOver:
        BlendOver(W, B);
        BlendOver(W, srcImg);
        break;
    case coIn:
    case coOut:
        CopyWhole(W, srcImg);
        MaskBy(W, B, compositeOp == coIn ? MaskRowByAlpha : MaskRowByInverseAlpha);
        break;
    case coAtop:
    case coXor:
        // B serves first as backdrop and then as mask. Where both inputs are opaque, atop shows
        // the source and xor shows nothing.
        CopyWhole(W, B);
        BlendOver(W, srcImg);
        MaskBy(W, B, compositeOp == coAtop ? MaskRowByAlpha : MaskRowByInverseAlpha);
        break;
    case coArithmetic: ArithmeticBlend(srcImg, B, W); break;
    }
    CopyWhole(dstImg, W);
}

void TFeCompositeElement::ArithmeticBlend(TRaster32* A, TRaster32* B, TRaster32* W) {
    // The loops index the rows of all three images by W's size, so the sizes must agree.
    if (A->Width() != W->Width() || A->Height() != W->Height() || B->Width() != W->Width() ||
        B->Height() != W->Height())
        return;
    if (std::any_of(fourKs.begin(), fourKs.end(), [](double K) { return K == InvalidDoubleValue; })) return;
    const int32_t K1 = CoefficientByte(fourKs[0]), K2 = CoefficientByte(fourKs[1]), K3 = CoefficientByte(fourKs[2]),
                  K4 = CoefficientByte(fourKs[3]);
    for (int32_t Y = 0; Y < W->Height(); ++Y) {
        const TColor32 *Pa = A->GetPixelRow(Y), *Pb = B->GetPixelRow(Y);
        PColor32 Pw = W->GetPixelRow(Y);
        for (int32_t X = 0; X < W->Width(); ++X) {
            const TColor32 Ca = Pa[X], Cb = Pb[X];
            // Alpha ignores the four coefficients and is combined as for two stacked layers: 128
            // with 128 gives 255 - (127 * 127 >> 8) = 192.
            TColor32 Result = TColor32(255 - ((255 - (Ca >> 24)) * (255 - (Cb >> 24)) >> 8)) << 24;
            for (int32_t Shift : {0, 8, 16}) {
                const int32_t Ac = int32_t(Ca >> Shift & 0xFF), Bc = int32_t(Cb >> Shift & 0xFF);
                // Each term is brought to the scale of three multiplied bytes, so one shift by 16
                // returns it to a byte. With only K2 at 128, a channel of 200 gives 128 * 200 *
                // 255 = 6528000, which shifts to 99. The largest sum, four times 255 cubed, still
                // fits an int32_t.
                const int32_t Sum = K1 * Ac * Bc + K2 * Ac * 255 + K3 * Bc * 255 + K4 * 65025;
                Result |= TColor32(Sum >= (1 << 24) ? 255 : Sum >> 16) << Shift;
            }
            Pw[X] = Result;
        }
    }
}

void TFeColorMatrixElement::Apply() {
    // Four rows of five are needed; the fixed-size array below relies on this check.
    if (!GetSrcAndDst() || values.size() != 20) return;
    std::array<Byte, 20> M;
    for (size_t I = 0; I < 20; ++I) M[I] = CoefficientByte(values[I]);
    const int32_t W = std::min(srcImg->Width(), dstImg->Width()), Hgt = std::min(srcImg->Height(), dstImg->Height());
    for (int32_t Y = 0; Y < Hgt; ++Y) {
        const TColor32* S = srcImg->GetPixelRow(Y);
        PColor32 D = dstImg->GetPixelRow(Y);
        for (int32_t X = 0; X < W; ++X) {
            // The pixel is taken apart in the order of the matrix columns before anything is
            // written, so source and destination may be one image.
            const Byte In[4] = {Byte(S[X] >> 16), Byte(S[X] >> 8), Byte(S[X]), Byte(S[X] >> 24)};  // R G B A
            Byte Out[4];
            for (int32_t Row = 0; Row < 4; ++Row) {
                // The fifth column is a constant added to the channel: 0.5 is stored as 128.
                int32_t Sum = M[size_t(Row * 5 + 4)];
                for (int32_t Col = 0; Col < 4; ++Col) Sum += MulBytes(M[size_t(Row * 5 + Col)], In[Col]);
                // The terms are unsigned bytes, so the sum needs a cap at the top but none at
                // zero.
                Out[Row] = Byte(std::min(Sum, 255));
            }
            D[X] = TColor32(Out[3]) << 24 | TColor32(Out[0]) << 16 | TColor32(Out[1]) << 8 | Out[2];
        }
    }
}

// Fills the 256-entry lookup table for one channel; false means there is no usable function and
// the channel is to pass unchanged.
bool TFeComponentTransferChild::BuildTable() {
    const size_t N = tableValues.size();
    auto Entry = [](double Value) { return ClampToByte(std::nearbyint(Value * 255)); };
    switch (funcType) {
    case ftTable:
    case ftDiscrete: {
        if (N == 0 || (funcType == ftTable && N < 2)) return false;
        // A table of N values makes N - 1 ramps, a discrete one N flat steps. The table 0, 1, 0
        // has two ramps of 128 entries, peaking at entry 128.
        const size_t Steps = funcType == ftTable ? N - 1 : N;
        // At least one entry per step; entries past the last step take the
        // last value.
        const size_t Seg = std::max<size_t>(1, 256 / Steps);
        // Covers the entries that integer division leaves over: six discrete steps of 42 end at
        // 252, and the rest keep the last value.
        bytes.fill(Entry(tableValues[N - 1]));
        for (size_t I = 0; I < Steps && I * Seg < 256; ++I) {
            const double Slope = funcType == ftTable ? (tableValues[I + 1] - tableValues[I]) / double(Seg) : 0;
            // K includes Seg, so a step also writes the first entry of the next one, which that
            // step then overwrites; after the last step it closes the ramp.
            for (size_t K = 0; K <= Seg && I * Seg + K < 256; ++K)
                bytes[I * Seg + K] = Entry(double(K) * Slope + tableValues[I]);
        }
        return true;
    }
    case ftLinear:
        // The intercept is scaled to bytes like the index: slope 2 and intercept -0.5 turn 200
        // into 272.5, held to 255, and 50 into -27.5, held to 0.
        for (int32_t I = 0; I < 256; ++I) bytes[size_t(I)] = ClampToByte(std::nearbyint(I * slope + intercept * 255));
        return true;
    default: return false;
    }
}

void TFeComponentTransferElement::Apply() {
    if (!GetSrcAndDst() || fChilds.empty()) return;
    // Per channel (B, G, R, A by shift), the last function given.
    const std::array<Byte, 256>* Tables[4] = {};
    for (auto& Child : fChilds) {
        auto* Func = dynamic_cast<TFeComponentTransferChild*>(Child.get());
        if (!Func) continue;
        const int32_t Channel = dynamic_cast<TFeFuncBElement*>(Func)   ? 0
                                : dynamic_cast<TFeFuncGElement*>(Func) ? 1
                                : dynamic_cast<TFeFuncRElement*>(Func) ? 2
                                                                       : 3;
        // A later function without a usable table also cancels an earlier one for the same
        // channel. The pointer refers to the child's own array, so the children must outlive the
        // loop below.
        Tables[Channel] = Func->BuildTable() ? &Func->bytes : nullptr;
    }
    const int32_t W = std::min(srcImg->Width(), dstImg->Width()), Hgt = std::min(srcImg->Height(), dstImg->Height());
    for (int32_t Y = 0; Y < Hgt; ++Y) {
        const TColor32* S = srcImg->GetPixelRow(Y);
        PColor32 D = dstImg->GetPixelRow(Y);
        for (int32_t X = 0; X < W; ++X) {
            TColor32 Px = S[X];
            for (int32_t C = 0; C < 4; ++C)
                if (Tables[C])
                    Px = (Px & ~(TColor32(0xFF) << (8 * C))) | TColor32((*Tables[C])[Px >> (8 * C) & 0xFF]) << (8 * C);
            D[X] = Px;
        }
    }
}

void TFeDefuseLightElement::Apply() {
    if (GetSrcAndDst()) CopyWhole(dstImg, srcImg);
}

TFeDropShadowElement::TFeDropShadowElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TFeBaseElement(Parent, SvgEl) {
    offset.X.SetValue(0, utNumber);
    offset.Y.SetValue(0, utNumber);
}

void TFeDropShadowElement::Apply() {
    if (!GetSrcAndDst()) return;
    // The source is saved first because the destination, cleared below, may be the same image.
    TRaster32* Source = GetParentFilter()->GetNamedImage(Tmp, false);
    if (!Source) return;
    CopyWhole(Source, srcImg);
    // The shadow replaces what the destination held: the source is laid
    // back over it at the end.
    dstImg->Clear();
    CopyShifted(dstImg, Source, PixelOffset(offset));
    // The shifted copy keeps its alpha as the shadow's shape and takes on the flood colour.
    dstImg->SetRGB(floodColor);
    const Byte Alpha = Byte(floodColor >> 24);
    // Alpha 0 and 255 both leave the shape's opacity as it is; values between reduce it.
    if (Alpha != 0 && Alpha != 255) dstImg->ReduceOpacity(Alpha);
    if (stdDev > 0) BlurGaussianFastUniform(dstImg, dstRec, BlurRadius(stdDev, 0.75), 1);
    BlendOver(dstImg, Source);
}

void TFeFloodElement::Apply() {
    if (!GetSrcAndDst()) return;
    TRect Rect = dstRec;
    // The primitive's rectangle is resolved against the input's bounds; without one the whole
    // destination is filled. The input's pixels are not used.
    if (elRectWH.IsValid()) Rect = RectDToRect(elRectWH.GetRectD(RectToRectD(srcRec), AssumeRelValBelow()));
    dstImg->FillRect(IntersectRect(Rect, dstImg->Bounds()), floodColor);
}

void TFeGaussElement::Apply() {
    // The deviation is tested before GetSrcAndDst, so a blur without one leaves fLastImg alone and
    // the previous result passes on to the next primitive.
    if (stdDev == InvalidDoubleValue || !GetSrcAndDst()) return;
    CopyWhole(dstImg, srcImg);
    BlurGaussianFastUniform(dstImg, dstRec, BlurRadius(stdDev, 0.5), 2);
}

void TFeImageElement::Apply() {
    if (!GetSrcAndDst()) return;
    // The picture is decoded on first use and kept in fImage for later runs.
    if (!refEl.empty() && !fImage) {
        fImage = DecodeDataUriImage(refEl);
        refEl.clear();  // a bad image is decoded once
    }
    if (fImage) dstImg->CopyBlendCore(fImage.get(), fImage->Bounds(), dstRec, nullptr, nullptr);
}

// The nodes' inputs stacked in order; a node without an input takes the
// result before the merge.
void TFeMergeElement::Apply() {
    if (!GetSrcAndDst()) return;
    TFilterElement* Filter = GetParentFilter();
    std::vector<TRaster32*> Layers;
    for (auto& Child : fChilds)
        if (auto* Node = dynamic_cast<TFeMergeNodeElement*>(Child.get()))
            if (TRaster32* Layer = Node->in1.empty() ? srcImg : Filter->GetNamedImage(Node->in1, true))
                Layers.push_back(Layer);
    // If the destination is also a layer, clearing it would lose that layer, so the stack is built
    // in the scratch image and copied over afterwards.
    const bool InPlace = std::find(Layers.begin(), Layers.end(), dstImg) != Layers.end();
    TRaster32* Work = InPlace ? Filter->GetNamedImage(Tmp, false) : dstImg;
    if (!Work) return;
    Work->Clear();
    for (TRaster32* Layer : Layers) BlendOver(Work, Layer);
    if (Work != dstImg) CopyWhole(dstImg, Work);
}

TFeOffsetElement::TFeOffsetElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TFeBaseElement(Parent, SvgEl) {
    // A missing dx or dy then counts as no shift.
    offset.X.SetValue(0, utNumber);
    offset.Y.SetValue(0, utNumber);
}

void TFeOffsetElement::Apply() {
    if (!GetSrcAndDst()) return;
    TRaster32* Source = srcImg;
    if (srcImg == dstImg) {
        if (!(Source = GetParentFilter()->GetNamedImage(Tmp, false))) return;
        // The copy must be taken before the destination is cleared, as they are the same image
        // here.
        CopyWhole(Source, srcImg);
    }
    const TPoint Delta = PixelOffset(offset);
    // The shifted copy leaves a strip uncovered, which has to be transparent instead of showing
    // old pixels.
    dstImg->Clear(dstRec);
    CopyShifted(dstImg, Source, Delta);
}
