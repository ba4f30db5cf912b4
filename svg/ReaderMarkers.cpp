// Elements drawn only where others refer to them: markers at the vertices of
// stroked shapes, and patterns whose tile fills or strokes a shape.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "svg/Reader.h"

namespace {

constexpr uint32_t UserSpaceOnUseHash = LowerNameHash("userSpaceOnUse");
constexpr uint32_t ObjectBoundingBoxHash = LowerNameHash("objectBoundingBox");

bool IsPositiveFinite(double Value) { return Value > 0 && std::isfinite(Value); }

}  // namespace

// ---- Markers -----------------------------------------------------------------------

TMarkerElement::TMarkerElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TShapeElement(Parent, SvgEl) {
    fDrawData.visible = false;
    refPt.Init();
}

void TMarkerElement::SetEndPoint(const TPointD& Pt, double Angle) {
    fPoints = {Pt};
    angle = Angle;
}

bool TMarkerElement::SetMiddlePoints(const TPathD& Points) {
    if (Points.size() < 3) return false;
    angle = AngleBetweenPoints(Points[0], Points[1]);
    angle2 = AngleBetweenPoints(Points[Points.size() - 2], Points.back());
    fPoints.assign(Points.begin() + 1, Points.end() - 1);
    return true;
}

void TMarkerElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    MergeDrawData(D, this);
    TMatrixD M = D.matrix;
    if (elRectWH.IsValid() && !markerBoxWH.IsEmpty()) {
        const double S =
            std::min(elRectWH.width.rawVal / markerBoxWH.Width, elRectWH.height.rawVal / markerBoxWH.Height);
        // A marker of no size shows nothing.
        if (!IsPositiveFinite(S)) return;
        ScaleMatrixUniform(M, S);
    }
    if (refPt.IsValid()) {
        const double K = AvgScaleOfMatrix(M);
        TranslateMatrix(M, -refPt.X.rawVal * K, -refPt.Y.rawVal * K);
    }
    if (fPoints.empty()) return;
    // Each vertex but a lone one takes the mean of its incoming and
    // outgoing directions.
    std::vector<double> Angles(fPoints.size(), angle);
    if (fPoints.size() > 1) {
        double Previous = angle;
        for (size_t I = 0; I + 1 < fPoints.size(); ++I) {
            const double Next = AngleBetweenPoints(fPoints[I], fPoints[I + 1]);
            Angles[I] = (Previous + Next) / 2;
            Previous = Next;
        }
        Angles.back() = (Previous + angle2) / 2;
    }
    const TFlagScope Drawing(fDrawing);
    for (size_t I = 0; I < fPoints.size(); ++I) {
        if (!fReader->CountRefDraw()) return;
        D.matrix = M;
        RotateMatrix(D.matrix, Angles[I]);
        TranslateMatrix(D.matrix, fPoints[I].X, fPoints[I].Y);
        DrawChildren(Image, D);
    }
}

bool TShapeElement::HasMarkers() const {
    return HasStroke(fDrawData) &&
           (!fDrawData.markerStart.empty() || !fDrawData.markerMiddle.empty() || !fDrawData.markerEnd.empty());
}

void TShapeElement::DrawMarkers(TRaster32* Img, const TDrawData& D) {
    TPathsD Paths = RemoveNearDuplicatesPaths(GetSimplePaths(D), 0.01, false);
    if (Paths.empty()) return;
    Paths = ApplyMatrixToPaths(Paths, D.matrix);
    TDrawData M = DefaultDrawData;
    // Markers drawn inside a use stay on its chain and under the draw's cap.
    M.useEl = D.useEl;
    double Sw = 1.0;
    if (fDrawData.strokeWidth.IsValid())
        Sw = fDrawData.strokeWidth.HasFontUnits()
                 ? fDrawData.strokeWidth.GetValue(D.fontInfo.size, AssumeRelValBelow())
                 : fDrawData.strokeWidth.GetValueXY(D.bounds, AssumeRelValBelow());
    const double Scale = Sw * AvgScaleOfMatrix(D.matrix);
    if (!IsPositiveFinite(Scale)) return;
    ScaleMatrixUniform(M.matrix, Scale);
    auto Marker = [this](const UTF8String& Ref) {
        auto* Result = dynamic_cast<TMarkerElement*>(FindRefElement(Ref));
        return Result && !Result->IsDrawing() ? Result : nullptr;
    };
    if (TMarkerElement* Start = Marker(fDrawData.markerStart))
        for (const TPathD& Path : Paths) {
            if (Path.size() < 2) continue;
            Start->SetEndPoint(Path[0], Start->autoStartReverse ? AngleBetweenPoints(Path[1], Path[0])
                                                                : AngleBetweenPoints(Path[0], Path[1]));
            Start->DrawOnImage(Img, M);
        }
    if (TMarkerElement* Middle = Marker(fDrawData.markerMiddle))
        for (const TPathD& Path : Paths)
            if (Middle->SetMiddlePoints(Path)) Middle->DrawOnImage(Img, M);
    if (TMarkerElement* End = Marker(fDrawData.markerEnd))
        for (const TPathD& Path : Paths) {
            if (Path.size() < 2) continue;
            End->SetEndPoint(Path.back(), AngleBetweenPoints(Path[Path.size() - 2], Path.back()));
            End->DrawOnImage(Img, M);
        }
}

// ---- Patterns ----------------------------------------------------------------------

TPatternElement::TPatternElement(TBaseElement* Parent, TSvgXmlEl* SvgEl)
    : TFillElement(Parent, SvgEl),
      ImgRenderer(std::make_unique<TPatternTileRenderer>()),
      pattBoxWH{0, 0, InvalidDoubleValue, InvalidDoubleValue} {
    fDrawData.visible = false;
    // The renderer's own tile image starts aliased; its content is drawn as
    // smoothly as the shapes it paints.
    ImgRenderer->Image()->SetAntiAliased(true);
}

namespace {

// Where a tile of Size pixels repeating from Origin is drawn on one axis
// when only Painted's span of it shows: the image's size, the tile's
// pixel at the image's start, and the renderer's offset.
struct TTileSpan {
    int32_t size, start, offset;
};

TTileSpan SpanOfTile(int32_t Size, int32_t Origin, int32_t PaintedFrom, int32_t PaintedTo) {
    const int32_t Painted = PaintedTo - PaintedFrom;
    if (Size <= Painted) return {Size, 0, Origin};
    const int64_t Start = ((int64_t(PaintedFrom) - Origin) % Size + Size) % Size;
    return {Painted, int32_t(Start), PaintedFrom};
}

}  // namespace

namespace {

// A map outside the tile gives its position within it.
double Wrapped(double V, int32_t Size) {
    const double R = std::fmod(V, Size);
    return R < 0 ? R + Size : R;
}

// The tile's colour at (U, V) in its pixels, between the four nearest
// pixel centres, the tile repeating on both axes.
TColor32 TileColorAt(const TRaster32& Tile, double U, double V) {
    const int32_t W = Tile.Width(), H = Tile.Height();
    if (!std::isfinite(U) || !std::isfinite(V)) return 0;
    U = Wrapped(U - 0.5, W);
    V = Wrapped(V - 0.5, H);
    const int32_t X0 = std::min(int32_t(U), W - 1), Y0 = std::min(int32_t(V), H - 1);
    const int32_t X1 = X0 + 1 == W ? 0 : X0 + 1, Y1 = Y0 + 1 == H ? 0 : Y0 + 1;
    const double Fx = U - X0, Fy = V - Y0;
    const TArrayOfColor32& Px = Tile.Pixels();
    const size_t Row0 = size_t(Y0) * size_t(W), Row1 = size_t(Y1) * size_t(W);
    const struct {
        TColor32 Color;
        double Weight;
    } Corners[] = {{Px[Row0 + size_t(X0)], (1 - Fx) * (1 - Fy)},
                   {Px[Row0 + size_t(X1)], Fx * (1 - Fy)},
                   {Px[Row1 + size_t(X0)], (1 - Fx) * Fy},
                   {Px[Row1 + size_t(X1)], Fx * Fy}};
    // Colours weighed by their alpha, so that clear pixels add no colour.
    double A = 0, R = 0, G = 0, B = 0;
    for (const auto& C : Corners) {
        const double Wa = C.Weight * double(C.Color >> 24);
        A += Wa;
        R += Wa * double(C.Color >> 16 & 0xFF);
        G += Wa * double(C.Color >> 8 & 0xFF);
        B += Wa * double(C.Color & 0xFF);
    }
    if (A < 0.5) return 0;
    return TColor32(std::lround(A)) << 24 | TColor32(std::lround(R / A)) << 16 | TColor32(std::lround(G / A)) << 8 |
           TColor32(std::lround(B / A));
}

}  // namespace

void TPatternTileRenderer::SetDeviceToTile(const TMatrixD& Matrix) {
    fDeviceToTile = Matrix;
    fMapped = Matrix != UnitMatrixD;
}

void TPatternTileRenderer::RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) {
    const PColor32 Pixels = static_cast<PColor32>(PixelAddress(X1, Y));
    const TRaster32& Tile = *Image();
    if (!fMapped) return RenderStraightSpan(Pixels, X2 - X1 + 1, X1 - Offset().x, Y - Offset().y, Alpha);
    const TPointD Start = MapPoint(fDeviceToTile, {X1 + 0.5, Y + 0.5});
    for (int32_t X = X1; X <= X2; ++X, ++Alpha) {
        const double Steps = X - X1;
        const TColor32 Brush =
            TileColorAt(Tile, Start.X + Steps * fDeviceToTile[0][0], Start.Y + Steps * fDeviceToTile[0][1]);
        TColor32& Pixel = Pixels[X - X1];
        Pixel = BlendPixelOver(Pixel, WithAlpha(Brush, ByteProductTable[Brush >> 24][*Alpha]));
    }
}

void TPatternTileRenderer::RenderStraightSpan(PColor32 Pixels, int32_t Count, int32_t U, int32_t V,
                                              const Byte* Alpha) const {
    TRaster32& Tile = *Image();
    const int32_t Width = Tile.Width();
    const TColor32* Row = Tile.GetPixelRow(RepeatIndex(V, Tile.Height()));
    U = RepeatIndex(U, Width);
    // The length of the run of Alpha's value at I, read eight bytes at a
    // time while they last.
    const auto RunAt = [Alpha, Count](int32_t I) {
        const uint64_t Eight = 0x0101010101010101u * Alpha[I];
        int32_t End = I + 1;
        for (uint64_t Next; End + 8 <= Count; End += 8) {
            std::memcpy(&Next, Alpha + End, 8);
            if (Next != Eight) break;
        }
        while (End < Count && Alpha[End] == Alpha[I]) ++End;
        return End - I;
    };
    // Uncovered runs are passed over, fully covered ones blend whole
    // stretches of the tile's row at once, and edge pixels take the tile's
    // colour by their coverage.
    for (int32_t I = 0; I < Count;) {
        if (Alpha[I] == 0) {
            const int32_t Run = RunAt(I);
            I += Run;
            U = (U + Run) % Width;
        } else if (Alpha[I] == 255) {
            for (const int32_t End = I + RunAt(I); I < End;) {
                const int32_t Stretch = std::min(Width - U, End - I);
                BlendRowOver(Pixels + I, Row + U, Stretch);
                I += Stretch;
                U = U + Stretch == Width ? 0 : U + Stretch;
            }
        } else {
            const TColor32 Brush = Row[U];
            Pixels[I] = BlendPixelOver(Pixels[I], WithAlpha(Brush, ByteProductTable[Brush >> 24][Alpha[I]]));
            ++I;
            U = U + 1 == Width ? 0 : U + 1;
        }
    }
}

void TPatternTileRenderer::RepeatTileAcross(int32_t MinWidth) {
    TRaster32& Tile = *Image();
    const int32_t Width = Tile.Width(), Height = Tile.Height();
    if (Width <= 0 || Width >= MinWidth) return;
    const int32_t Wide = (MinWidth + Width - 1) / Width * Width;
    const TArrayOfColor32 Pixels = Tile.Pixels();
    Tile.SetSize(Wide, Height, 0);
    for (int32_t Y = 0; Y < Height; ++Y) {
        const TColor32* From = Pixels.data() + size_t(Y) * size_t(Width);
        PColor32 Row = Tile.GetPixelRow(Y);
        for (int32_t X = 0; X < Wide; X += Width) std::copy(From, From + Width, Row + X);
    }
}

TPatternElement::TSettings TPatternElement::InheritedSettings() {
    TSettings S = {elRectWH, units, contentUnits, pattBoxWH, fChilds.empty() ? nullptr : this};
    TPatternElement* From = this;
    for (int32_t Depth = 0; Depth < MaxHrefDepth; ++Depth) {
        From = dynamic_cast<TPatternElement*>(From->FindRefElement(From->refEl));
        if (!From || From == this) break;
        for (auto Length : {&TValueRecWH::left, &TValueRecWH::top, &TValueRecWH::width, &TValueRecWH::height})
            if (!(S.rect.*Length).IsValid()) S.rect.*Length = From->elRectWH.*Length;
        if (S.units == 0) S.units = From->units;
        if (S.contentUnits == 0) S.contentUnits = From->contentUnits;
        if (!IsValidDouble(S.box.Width)) S.box = From->pattBoxWH;
        if (!S.content && !From->fChilds.empty()) S.content = From;
    }
    return S;
}

bool TPatternElement::SetupImageRenderer(TPatternTileRenderer* Renderer, const TDrawData& D, const TRect& Painted) {
    const TSettings S = InheritedSettings();
    // A pattern painted while its own tile is drawn (by its content or the
    // shape it refers to) counts as absent there.
    if (fSettingUp || (S.content && S.content->fSettingUp) || RectIsEmpty(Painted) || !fReader->CountRefDraw())
        return false;
    // The pattern's own transform acts before the shape's.
    TMatrixD Full = D.matrix;
    PrependMatrix(fDrawData.matrix, Full);
    double Sx, Sy;
    ScaleFactorsOfMatrix(Full, Sx, Sy);
    const TRectD Ref = S.units == UserSpaceOnUseHash ? fReader->userSpaceBounds : D.bounds;
    double Fx = 1, Fy = 1;
    TRectWH Tile;
    if (S.rect.IsValid()) {
        Tile = S.rect.GetRectWH(Ref, AssumeRelValBelow());
        if (!(Tile.Width > 0 && Tile.Height > 0)) return false;
        if (!S.box.IsEmpty()) {
            Fx = Tile.Width / S.box.Width;
            Fy = Tile.Height / S.box.Height;
        }
    } else {
        if (S.box.IsEmpty()) return false;
        Tile = {0, 0, S.box.Width, S.box.Height};
    }
    // Content in bounding-box units is in fractions of the painted shape.
    if (S.box.IsEmpty() && S.contentUnits == ObjectBoundingBoxHash) {
        Fx = D.bounds.Width();
        Fy = D.bounds.Height();
    }
    // A rotated, skewed or mirrored tile is drawn upright and mapped.
    const bool Mapped = std::abs(Full[0][1]) > 0 || std::abs(Full[1][0]) > 0 || Full[0][0] < 0 || Full[1][1] < 0;
    if (Mapped) {
        const double Largest = std::max(Tile.Width * Sx, Tile.Height * Sy);
        if (Largest > MaxMappedTileSide) Sx = Sy = std::min(Sx, Sy) * MaxMappedTileSide / Largest;
    }
    const double PixelsX = Tile.Width * Sx, PixelsY = Tile.Height * Sy;
    // A tile scaled to nothing (or beyond the doubles) paints nothing.
    if (!IsPositiveFinite(Sx * Fx) || !IsPositiveFinite(Sy * Fy) || !(PixelsX >= 0.5 && PixelsY >= 0.5) ||
        PixelsX > INT32_MAX || PixelsY > INT32_MAX)
        return false;
    const int32_t SizeX = int32_t(std::lround(PixelsX)), SizeY = int32_t(std::lround(PixelsY));
    TRaster32* Img = Renderer->Image();
    TMatrixD T = UnitMatrixD;
    if (Mapped) {
        // Device pixels back into the tile's pixels.
        TMatrixD DeviceToTile = UnitMatrixD;
        ScaleMatrix(DeviceToTile, Tile.Width / SizeX, Tile.Height / SizeY);
        TranslateMatrix(DeviceToTile, Tile.Left, Tile.Top);
        AppendMatrix(DeviceToTile, Full);
        if (!InvertMatrix(DeviceToTile)) return false;
        Renderer->SetDeviceToTile(DeviceToTile);
        Img->SetSize(SizeX, SizeY, 0);
        ScaleMatrix(T, SizeX / Tile.Width * Fx, SizeY / Tile.Height * Fy);
    } else {
        // Tiles repeat from the tile's corner, wherever the shape lies.
        const TPointD Corner = MapPoint(Full, {Tile.Left, Tile.Top});
        if (!std::isfinite(Corner.X) || !std::isfinite(Corner.Y)) return false;
        const TTileSpan X =
            SpanOfTile(SizeX, int32_t(std::lround(std::fmod(Corner.X, SizeX))), Painted.left, Painted.right);
        const TTileSpan Y =
            SpanOfTile(SizeY, int32_t(std::lround(std::fmod(Corner.Y, SizeY))), Painted.top, Painted.bottom);
        Renderer->SetDeviceToTile(UnitMatrixD);
        Img->SetSize(X.size, Y.size, 0);
        Renderer->SetOffset({X.offset, Y.offset});
        ScaleMatrix(T, Sx * Fx, Sy * Fy);
        TranslateMatrix(T, -X.start, -Y.start);
    }
    const TFlagScope SettingUp(fSettingUp);
    bool ContentIdle = false;
    const TFlagScope ContentSettingUp(S.content && S.content != this ? S.content->fSettingUp : ContentIdle);
    auto DrawIntoTile = [&](TBaseElement* El, const TRectD& Bounds) {
        if (!fReader->CountRefDraw()) return;
        TDrawData ElD = El->fDrawData;
        ElD.matrix = T;
        ElD.bounds = Bounds;
        ElD.useEl = D.useEl;
        El->DrawOnImage(Img, ElD);
    };
    if (auto* Shape = dynamic_cast<TShapeElement*>(FindRefElement(refEl)))
        DrawIntoTile(Shape, {Tile.Left, Tile.Top, Tile.Left + Tile.Width, Tile.Top + Tile.Height});
    if (S.content)
        for (auto& Child : S.content->fChilds)
            if (dynamic_cast<TShapeElement*>(Child.get()) || dynamic_cast<TImageElement*>(Child.get()))
                DrawIntoTile(Child.get(), Ref);
    // Narrow tiles are laid side by side, so that a covered span blends
    // long stretches of a row.
    if (!Mapped) Renderer->RepeatTileAcross(std::min<int32_t>(Painted.right - Painted.left, MinStraightTileWidth));
    return true;
}

TImageRenderer* TShapeElement::PatternRenderer(const UTF8String& Ref, const TDrawData& D, const TRect& Painted) {
    auto* Pattern = dynamic_cast<TPatternElement*>(FindRefElement(Ref));
    if (!Pattern) return nullptr;
    TDrawData ShapeD = D;
    ShapeD.bounds = ObjectBounds();
    TPatternTileRenderer* Renderer = Pattern->ImgRenderer.get();
    return Pattern->SetupImageRenderer(Renderer, ShapeD, Painted) ? Renderer : nullptr;
}
