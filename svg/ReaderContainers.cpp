// Elements that structure a document: definitions, style sheets, groups with
// their clip paths and masks, switches, uses of other elements and symbols,
// masks and images embedded as data URIs.
#include <algorithm>
#include <cmath>

#include "frame/SysUtils.h"
#include "graphics/Extra.h"
#include "graphics/Resamplers.h"
#include "svg/Reader.h"

namespace {

// A raw x or y attribute, 0 when unset.
double RawOrZero(const TValue& Value) { return Value.IsValid() ? Value.rawVal : 0; }

TMatrixD TranslationMatrix(double Dx, double Dy) {
    TMatrixD Result = UnitMatrixD;
    Result[2][0] = Dx;
    Result[2][1] = Dy;
    return Result;
}

TMatrixD ScalingMatrix(double Sx, double Sy) {
    TMatrixD Result = UnitMatrixD;
    Result[0][0] = Sx;
    Result[1][1] = Sy;
    return Result;
}

// The offset that moves Rect's corner to the origin where it lies right of
// or below it (0 otherwise), applied to Rect and appended to the matrix.
TPoint MoveToOrigin(TRect& Rect, TMatrixD& Matrix) {
    const TPoint Delta = {std::min<int32_t>(0, -Rect.left), std::min<int32_t>(0, -Rect.top)};
    if (Delta.x < 0 || Delta.y < 0) {
        TranslateMatrix(Matrix, Delta.x, Delta.y);
        ShiftRect(Rect, Delta.x, Delta.y);
    }
    return Delta;
}

// An image of the target's size up to Rect's far corner.
TRaster32 OffscreenFor(const TRaster32* Image, const TRect& Rect) {
    return TRaster32(std::min<int32_t>(Image->Width(), Rect.right), std::min<int32_t>(Image->Height(), Rect.bottom));
}

// The smallest rectangle that holds every pixel of Img that is not fully
// transparent; empty when there is none.
TRect PaintedRect(TRaster32& Img) {
    TRect Result = {Img.Width(), Img.Height(), 0, 0};
    for (int32_t Y = 0; Y < Img.Height(); ++Y) {
        const TColor32* Row = Img.GetPixelRow(Y);
        int32_t Left = 0, Right = Img.Width();
        while (Left < Right && (Row[Left] >> 24) == 0) ++Left;
        if (Left == Right) continue;
        while ((Row[Right - 1] >> 24) == 0) --Right;
        Result = {std::min<int32_t>(Result.left, Left), std::min<int32_t>(Result.top, Y),
                  std::max<int32_t>(Result.right, Right), Y + 1};
    }
    return Result;
}

}  // namespace

TDefsElement::TDefsElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TBaseElement(Parent, SvgEl) {
    fDrawData.visible = false;
}

TStyleElement::TStyleElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TBaseElement(Parent, SvgEl) {
    fDrawData.visible = false;
}

TSymbolElement::TSymbolElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TShapeElement(Parent, SvgEl) {
    fDrawData.visible = false;
}

// ---- Groups and switches -------------------------------------------------------------

void TBaseElement::DrawChildrenClipped(TRaster32* Image, TDrawData D, TPathsD Clip, TFillRule Rule) {
    // Only the part on the image is drawn; cut there, a clip reaching far
    // beyond it also keeps every width and height within range.
    const TRect Bounds = PathsBoundsRect(Clip);
    TRect Rect = {std::max<int32_t>(Bounds.left, 0), std::max<int32_t>(Bounds.top, 0),
                  std::min<int32_t>(Bounds.right, Image->Width()), std::min<int32_t>(Bounds.bottom, Image->Height())};
    if (RectIsEmpty(Rect)) return;
    const TRect DstRect = Rect;
    const TPoint Delta = MoveToOrigin(Rect, D.matrix);
    Clip = ShiftPaths(Clip, Delta.x, Delta.y);
    TRaster32 Offscreen = OffscreenFor(Image, Rect);
    DrawChildren(&Offscreen, D);
    EraseOutsidePathsMasked(&Offscreen, Clip, Rule, Rect, fReader->fCustomRendererCache.get());
    Image->CopyBlendCore(&Offscreen, Rect, DstRect, nullptr, BlendRowOver);
}

void TGroupElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    if (fChilds.empty()) return;
    MergeDrawData(D, this);
    if (D.fillRule == frNegative) D.fillRule = frNonZero;
    if (D.opacity >= 255) {
        DrawContent(Image, D);
        return;
    }
    // Drawn into a layer of its own and composited once, so that children
    // that overlap do not show through each other.
    if (D.opacity <= 0) return;
    const Byte Opacity = Byte(D.opacity);
    D.opacity = OpacityNotSet;
    TRaster32 Layer(Image->Width(), Image->Height());
    DrawContent(&Layer, D);
    const TRect Painted = PaintedRect(Layer);
    if (RectIsEmpty(Painted)) return;
    Layer.ReduceOpacity(Opacity, Painted);
    Image->CopyBlendCore(&Layer, Painted, Painted, nullptr, BlendRowOver);
}

void TGroupElement::DrawContent(TRaster32* Image, TDrawData D) {
    auto* ClipEl = dynamic_cast<TShapeElement*>(FindRefElement(D.clipElRef));
    TMaskElement* MaskEl = ClipEl ? nullptr : FindMask(D.maskElRef);
    if (ClipEl) {
        // The children neither clip again nor apply the mask the clip path beat.
        D.clipElRef.clear();
        D.maskElRef.clear();
        ClipEl->BuildDrawPaths(D);
        const TFillRule Rule = ClipEl->fDrawData.fillRule == frNegative ? frNonZero : ClipEl->fDrawData.fillRule;
        DrawChildrenClipped(Image, D, ApplyMatrixToPaths(ClipEl->drawPathsF, D.matrix), Rule);
    } else if (MaskEl) {
        D.maskElRef.clear();
        MaskEl->BuildDrawPaths(D);
        TRect Rect = MaskEl->maskRec;
        const TRect DstRect = Rect;
        MoveToOrigin(Rect, D.matrix);
        TRaster32 Offscreen = OffscreenFor(Image, Rect);
        DrawChildren(&Offscreen, D);
        // Children masked by the same mask have placed it for themselves.
        MaskEl->maskRec = Rect;
        MaskEl->ApplyMask(&Offscreen, D);
        Image->CopyBlendCore(&Offscreen, Rect, DstRect, nullptr, BlendRowOver);
    } else {
        DrawChildren(Image, D);
    }
}

void TSwitchElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    for (auto& Child : fChilds) {
        if (!Child->fDrawData.visible || !dynamic_cast<TShapeElement*>(Child.get())) continue;
        Child->DrawOnImage(Image, D);
        return;
    }
}

// ---- Use and symbols -----------------------------------------------------------------------

bool IsUseChainFree(const TBaseElement* Use, const TBaseElement* CallerUse) {
    for (auto* Caller = dynamic_cast<const TUseElement*>(CallerUse); Caller;
         Caller = dynamic_cast<const TUseElement*>(Caller->callerUse))
        if (Caller == Use) return false;
    return true;
}

namespace {

// Scales a symbol's view box into the symbol's or the use's width and
// height; false when a scale comes out 0 (or below), so nothing shows.
bool PlaceSymbol(const TUseElement& Use, const TSymbolElement& Symbol, TDrawData& D, double Sx, double Sy) {
    const TRectWH& Vb = Symbol.viewboxWH;
    const TValueRecWH& Own = Symbol.elRectWH;
    if (Own.IsValid()) {
        const double S = std::min(Own.width.rawVal / Vb.Width, Own.height.rawVal / Vb.Height);
        if (!(S > 0)) return false;
        PrependMatrix(ScalingMatrix(S, S), D.matrix);
        D.bounds = {0, 0, Vb.Width, Vb.Height};
    }
    const TValueRecWH& Box = Use.elRectWH;
    if (Box.IsValid()) {
        const double UseW = Box.width.rawVal, UseH = Box.height.rawVal;
        const double Kx = UseW / Vb.Width, Ky = UseH / Vb.Height, S = std::min(Kx, Ky);
        if (!(S > 0)) return false;
        TMatrixD M = ScalingMatrix(S, S);
        M[2][0] = -Vb.Left / Vb.Width * UseW;
        M[2][1] = -Vb.Top / Vb.Height * UseH;
        PrependMatrix(M, D.matrix);
        if (Kx > Ky && Kx > 1)
            TranslateMatrix(D.matrix, (UseW - Vb.Width) * 0.5 * Sx, 0);
        else if (Kx <= Ky && Ky > 1)
            TranslateMatrix(D.matrix, 0, (UseH - Vb.Height) * 0.5 * Sy);
    }
    return true;
}

}  // namespace

void TUseElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    if (!IsUseChainFree(this, D.useEl) || !fReader->CountRefDraw()) return;
    callerUse = D.useEl;
    D.useEl = this;
    TBaseElement* Target = FindRefElement(fRefEl);
    if (!Target) return;
    MergeDrawData(D, this);
    double Sx, Sy;
    ScaleFactorsOfMatrix(D.matrix, Sx, Sy);
    const double X = RawOrZero(elRectWH.left), Y = RawOrZero(elRectWH.top);
    if (X != 0 || Y != 0) PrependMatrix(TranslationMatrix(X, Y), D.matrix);
    if (auto* Symbol = dynamic_cast<TSymbolElement*>(Target)) {
        if (!Symbol->viewboxWH.IsEmpty() && !PlaceSymbol(*this, *Symbol, D, Sx, Sy)) return;
        Symbol->DrawChildren(Image, D);
    } else if (auto* Svg = dynamic_cast<TSvgElement*>(Target)) {
        // The root, or any element around this use, would draw the use again.
        for (const TBaseElement* Outer = fParent; Outer; Outer = Outer->fParent)
            if (Outer == Svg) return;
        const TValueRecWH& Box = elRectWH;
        Svg->DrawViewport(Image, D, Box.width.IsValid() ? Box.width : Svg->elRectWH.width,
                          Box.height.IsValid() ? Box.height : Svg->elRectWH.height);
    } else if (dynamic_cast<TShapeElement*>(Target) || dynamic_cast<TImageElement*>(Target)) {
        Target->DrawOnImage(Image, D);
    }
}

void TUseElement::BuildDrawPaths(const TDrawData& D) {
    // A reference that leads back here leaves the paths empty.
    if (!drawPathsF.empty() || fRefEl.empty() || fBuildingPaths || !fReader->CountRefDraw()) return;
    auto* Target = dynamic_cast<TShapeElement*>(FindRefElement(fRefEl));
    if (!Target) return;
    {
        TFlagScope Building(fBuildingPaths);
        Target->BuildDrawPaths(D);
    }
    drawPathsC = DuplicatePaths(Target->drawPathsC);
    drawPathsO = DuplicatePaths(Target->drawPathsO);
    const double X = RawOrZero(elRectWH.left), Y = RawOrZero(elRectWH.top);
    if (X != 0 || Y != 0) {
        drawPathsC = ShiftPaths(drawPathsC, X, Y);
        drawPathsO = ShiftPaths(drawPathsO, X, Y);
    }
    drawPathsF = DuplicatePaths(drawPathsC);
    AddPathsToPaths(drawPathsF, drawPathsO);
}

// ---- Masks ---------------------------------------------------------------------------------

void TMaskElement::BuildDrawPaths(const TDrawData& D) {
    maskRec = {0, 0, 0, 0};
    for (auto& Child : fChilds) {
        auto* Shape = dynamic_cast<TShapeElement*>(Child.get());
        if (!Shape) continue;
        Shape->BuildDrawPaths(D);
        maskRec = CombineRects(maskRec, PathsBoundsRect(Shape->drawPathsF));
    }
    TransformRect(D.matrix, maskRec);
}

void TMaskElement::ApplyMask(TRaster32* Image, const TDrawData& D) {
    TRaster32 Mask = OffscreenFor(Image, maskRec);
    if (fReader->CountRefDraw()) {
        TFlagScope Applying(fApplying);
        DrawChildren(&Mask, D);
    }
    Image->CopyBlendCore(&Mask, maskRec, maskRec, nullptr, MaskRowByBlue);
}

// ---- Images --------------------------------------------------------------------------------

namespace {

// The largest side of an embedded image: a few bytes of run-length data can
// ask for far more pixels than any icon holds.
constexpr int32_t MaxDataImageSide = 4096;

uint32_t LittleEndian(const Byte* P, int32_t Count) {
    uint32_t Result = 0;
    for (int32_t I = Count - 1; I >= 0; --I) Result = Result << 8 | P[I];
    return Result;
}

// The bitmap's header (after an optional file header) names no side above
// the budget; a header too short to read is left for the decoder to refuse.
bool BitmapWithinBudget(TMemoryStream& Data) {
    const auto* P = static_cast<const Byte*>(Data.Memory());
    const int64_t Size = Data.Size();
    const int64_t Info = Size >= 2 && P[0] == 'B' && P[1] == 'M' ? 14 : 0;
    if (Size < Info + 12) return true;
    int64_t Width, Height;
    if (LittleEndian(P + Info, 4) == 12) {
        Width = LittleEndian(P + Info + 4, 2);
        Height = LittleEndian(P + Info + 6, 2);
    } else {
        Width = int32_t(LittleEndian(P + Info + 4, 4));
        Height = std::abs(int64_t(int32_t(LittleEndian(P + Info + 8, 4))));
    }
    return Width <= MaxDataImageSide && Height <= MaxDataImageSide;
}

TRect IntersectRects(const TRect& A, const TRect& B) {
    return {std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right), std::min(A.bottom, B.bottom)};
}

}  // namespace

bool MatrixIsFinite(const TMatrixD& M) {
    for (const auto& Row : M)
        for (double V : Row)
            if (!std::isfinite(V)) return false;
    return true;
}

std::unique_ptr<TRaster32> DecodeDataUriImage(const UTF8String& Text) {
    UTF8String Uri;
    std::copy_if(Text.begin(), Text.end(), std::back_inserter(Uri), [](char C) { return !IsBlank(C); });
    const char* C = Uri.data();
    const char* End = C + Uri.size();
    if (!MatchesLowerPrefix(C, End, "data:image/")) return nullptr;
    C += 11;
    size_t TypeLen = 0;
    for (std::string_view Type : {"jpg;base64,", "jpeg;base64,", "png;base64,"})
        if (MatchesLowerPrefix(C, End, Type)) TypeLen = Type.size();
    if (TypeLen == 0) return nullptr;
    C += TypeLen;
    TMemoryStream Data;
    try {
        if (!DecodeBase64Text(C, int32_t(End - C), &Data)) return nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
    if (!BitmapWithinBudget(Data)) return nullptr;
    auto Image = std::make_unique<TRaster32>();
    Data.SetPosition(0);
    if (!Image->LoadFromStream(&Data) || Image->IsEmpty()) return nullptr;
    return Image;
}

void TImageElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    TRectD Rect = elRectWH.GetRectD(0, 0);
    TMatrixD M = D.matrix;
    if (fDrawData.matrix != UnitMatrixD) PrependMatrix(fDrawData.matrix, M);
    TransformRectD(M, Rect);
    if (!fRefEl.empty() && !fImage) {
        fImage = DecodeDataUriImage(fRefEl);
        fRefEl.clear();  // a bad image is decoded once
    }
    if (!fImage) return;
    const TRect Dst = RectDToRect(Rect);
    const TRect Visible = IntersectRects(Dst, Image->Bounds());
    if (RectIsEmpty(Visible)) return;
    if (elRectWH.IsValid())
        ScaleMatrix(M, elRectWH.width.rawVal / fImage->Width(), elRectWH.height.rawVal / fImage->Height());
    // The image seen through M, stretched onto Dst.
    TRectD Seen = RectToRectD(fImage->Bounds());
    TransformRectD(M, Seen);
    AppendMatrix(M, TranslationMatrix(-Seen.Left, -Seen.Top));
    // The sides in doubles: a rectangle held at the integers' ends spans more than an integer.
    AppendMatrix(M, ScalingMatrix((double(Dst.right) - Dst.left) / Seen.Width(),
                                  (double(Dst.bottom) - Dst.top) / Seen.Height()));
    AppendMatrix(M, TranslationMatrix(Dst.left, Dst.top));
    DrawResampled(Image, Visible, M);
}

void TImageElement::DrawResampled(TRaster32* Image, const TRect& Visible, TMatrixD M) {
    if (!MatrixIsFinite(M)) return;
    // Shrunk, the image is first box-filtered to about its drawn size, so
    // that each target pixel samples the average of what it covers.
    TRaster32* Source = fImage.get();
    TRaster32 Shrunk;
    double Sx, Sy;
    ScaleFactorsOfMatrix(M, Sx, Sy);
    if (Sx < 1 || Sy < 1) {
        Shrunk.AssignSettings(Source);
        DownsampleBoxScaled(Source, &Shrunk, std::min(Sx, 1.0), std::min(Sy, 1.0));
        if (Shrunk.IsEmpty()) return;
        PrependMatrix(
            ScalingMatrix(double(Source->Width()) / Shrunk.Width(), double(Source->Height()) / Shrunk.Height()), M);
        Source = &Shrunk;
    }
    if (!InvertMatrix(M)) return;
    TResamplerFunction Resample = GetResampler(Source->Resampler());
    if (!Resample) Resample = ResampleNearest;
    const double Width = Source->Width(), Height = Source->Height();
    // Only the visible pixels are resampled; those the image does not reach
    // are replaced by transparent ones.
    for (int32_t Y = Visible.top; Y < Visible.bottom; ++Y) {
        PColor32 Row = Image->GetPixelRow(Y);
        for (int32_t X = Visible.left; X < Visible.right; ++X) {
            const double Cx = X + 0.5, Cy = Y + 0.5;
            const double U = Cx * M[0][0] + Cy * M[1][0] + M[2][0], V = Cx * M[0][1] + Cy * M[1][1] + M[2][1];
            Row[X] = U >= 0 && U < Width && V >= 0 && V < Height ? Resample(Source, U - 0.5, V - 0.5) : 0;
        }
    }
}
