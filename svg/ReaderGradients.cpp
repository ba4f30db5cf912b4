// Linear and radial gradients: stops collected from the children, what a
// gradient lacks taken from the one its href names, and the geometry,
// resolved against the painted shape or the user space, handed to the
// reader's gradient renderers.
#include <algorithm>
#include <cmath>

#include "svg/Reader.h"

namespace {

// Device coordinates and radii are held within this reach: a gradient's
// colour ramp has about one colour per pixel of its length.
constexpr double MaxGradientReach = 65536;

double WithinReach(double Value) { return std::isnan(Value) ? 0 : std::clamp(Value, -MaxGradientReach, MaxGradientReach); }

TPointD WithinReach(const TPointD& Pt) { return {WithinReach(Pt.X), WithinReach(Pt.Y)}; }

// Pt mapped by the gradient's own matrix, then by the drawing matrix.
TPointD MapToDevice(TPointD Pt, const TMatrixD& Own, const TMatrixD& Drawing) {
    TPathD Path = {Pt};
    TransformPath(Own, Path);
    TransformPath(Drawing, Path);
    return WithinReach(Path[0]);
}

// A point against the font size when its x has font units, else against R.
TPointD ResolvePoint(const TValuePt& Pt, const TRectD& R, const TDrawData& D) {
    return Pt.X.HasFontUnits() ? Pt.GetPoint(D.fontInfo.size, 1) : Pt.GetPoint(R, 1);
}

TPointD OffsetBy(const TPointD& Pt, const TRectD& R) { return {Pt.X + R.Left, Pt.Y + R.Top}; }

// The device axis of a linear gradient that runs from Start to End in a
// space that Matrix maps to the device: the gradient's lines stand square
// to its axis in that space, so under a skew or an uneven scale the device
// end is where the colour ramp ends along the device's perpendicular.
void DeviceAxis(TPointD Start, TPointD End, const TMatrixD& Matrix, TPointD& DevStart,
                TPointD& DevEnd) {
    TPathD Path = {Start};
    TransformPath(Matrix, Path);
    DevStart = Path[0];
    const double Dx = End.X - Start.X, Dy = End.Y - Start.Y;
    const double Det = Matrix[0][0] * Matrix[1][1] - Matrix[0][1] * Matrix[1][0];
    // The gradient of the ramp's position over the device plane.
    const double Ax = (Matrix[1][1] * Dx - Matrix[0][1] * Dy) / Det,
                 Ay = (Matrix[0][0] * Dy - Matrix[1][0] * Dx) / Det;
    const double Length = Ax * Ax + Ay * Ay;
    const double Scale = (Dx * Dx + Dy * Dy) / Length;
    DevEnd = {DevStart.X + Ax * Scale, DevStart.Y + Ay * Scale};
    if (!std::isfinite(DevEnd.X) || !std::isfinite(DevEnd.Y)) DevEnd = DevStart;
    DevStart = WithinReach(DevStart);
    DevEnd = WithinReach(DevEnd);
}

}  // namespace

bool TGradientElement::BuildChildElements() {
    const bool Result = TFillElement::BuildChildElements();
    for (auto& Child : fChilds)
        if (auto* Stop = dynamic_cast<TGradStopElement*>(Child.get())) AddStop(Stop->color, Stop->offset);
    return Result;
}

void TGradientElement::AddStop(TColor32 Color, double Offset) {
    if (!stops.empty() && Offset < stops.back().offset) Offset = stops.back().offset;
    stops.push_back({std::clamp(Offset, 0.0, 1.0), Color});
}

void TGradientElement::InheritInto(TBaseElement* Target) {
    auto* To = dynamic_cast<TGradientElement*>(Target);
    if (!To) return;
    if (To->units == 0) To->units = units;
    if (To->stops.empty()) To->stops = stops;
    if (To->fDrawData.matrix == UnitMatrixD) To->fDrawData.matrix = fDrawData.matrix;
}

bool TGradientElement::SetupGradientRenderer(TCustomGradientRenderer*, const TDrawData&) {
    if (!refEl.empty())
        if (auto* Referenced = dynamic_cast<TGradientElement*>(FindRefElement(refEl))) Referenced->InheritInto(this);
    return !stops.empty();
}

TRectD TGradientElement::ReferenceRect(const TDrawData& D) const {
    return units == LowerNameHash("userSpaceOnUse") ? fReader->userSpaceBounds : D.bounds;
}

void TGradientElement::AddStopsToRenderer(TCustomGradientRenderer* Renderer) const {
    if (stops.size() < 2) return;
    if (stops.front().offset > 0) Renderer->InsertColorStop(stops.front().offset, stops.front().color);
    for (size_t I = 1; I + 1 < stops.size(); ++I) Renderer->InsertColorStop(stops[I].offset, stops[I].color);
    if (stops.back().offset < 1) Renderer->InsertColorStop(stops.back().offset, stops.back().color);
}

// ---- Linear --------------------------------------------------------------------------------

TLinGradElement::TLinGradElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TGradientElement(Parent, SvgEl) {
    startPt.Init();
    endPt.Init();
}

void TLinGradElement::InheritInto(TBaseElement* Target) {
    TGradientElement::InheritInto(Target);
    auto* To = dynamic_cast<TLinGradElement*>(Target);
    if (!To) return;
    if (!To->startPt.IsValid()) To->startPt = startPt;
    if (!To->endPt.IsValid()) To->endPt = endPt;
}

bool TLinGradElement::SetupGradientRenderer(TCustomGradientRenderer* Renderer, const TDrawData& D) {
    if (!TGradientElement::SetupGradientRenderer(Renderer, D)) return false;
    const bool UserSpace = units == LowerNameHash("userSpaceOnUse");
    const TRectD R = ReferenceRect(D);
    TPointD Start = ResolvePoint(startPt, R, D);
    // User-space pixels are where they are; everything else is offset.
    if (!(UserSpace && startPt.X.unitType == utPixel)) Start.X += R.Left;
    if (!(UserSpace && startPt.Y.unitType == utPixel)) Start.Y += R.Top;
    TPointD End = {endPt.X.IsValid() ? endPt.X.GetValue(R.Width(), 1) : R.Width(), endPt.Y.GetValue(R.Height(), 1)};
    End = OffsetBy(End, R);
    // In bounding-box units the gradient (and its transform) lives in the
    // box's unit square, which the box's width and height stretch.
    TMatrixD M = fDrawData.matrix;
    if (!UserSpace && R.Width() > 0 && R.Height() > 0) {
        const auto ToUnit = [&R](const TPointD& Pt) {
            return TPointD{(Pt.X - R.Left) / R.Width(), (Pt.Y - R.Top) / R.Height()};
        };
        Start = ToUnit(Start);
        End = ToUnit(End);
        ScaleMatrix(M, R.Width(), R.Height());
        TranslateMatrix(M, R.Left, R.Top);
    }
    AppendMatrix(M, D.matrix);
    DeviceAxis(Start, End, M, Start, End);
    auto* Linear = static_cast<TLinearGradientRenderer*>(Renderer);
    if (Start.X == End.X && Start.Y == End.Y) {
        // No axis: the last stop's colour everywhere.
        Linear->SetParameters(Start, {Start.X + 1, Start.Y}, stops.back().color, stops.back().color, gfsClamp);
        return true;
    }
    Linear->SetParameters(Start, End, stops.front().color, stops.back().color, spreadMethod);
    AddStopsToRenderer(Renderer);
    return true;
}

// ---- Radial --------------------------------------------------------------------------------

TRadGradElement::TRadGradElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TGradientElement(Parent, SvgEl) {
    radius.Init();
    F.Init();
    C.Init();
}

void TRadGradElement::InheritInto(TBaseElement* Target) {
    TGradientElement::InheritInto(Target);
    auto* To = dynamic_cast<TRadGradElement*>(Target);
    if (!To) return;
    if (!To->radius.IsValid()) To->radius = radius;
    if (!To->C.IsValid()) To->C = C;
    if (!To->F.IsValid()) To->F = F;
}

bool TRadGradElement::SetupGradientRenderer(TCustomGradientRenderer* Renderer, const TDrawData& D) {
    if (!TGradientElement::SetupGradientRenderer(Renderer, D)) return false;
    const TRectD R = ReferenceRect(D);
    TPointD Radii = radius.IsValid() ? ResolvePoint(radius, R, D) : TPointD{R.Width() / 2, R.Height() / 2};
    TPointD Centre = C.IsValid() ? OffsetBy(ResolvePoint(C, R, D), R) : R.MidPoint();
    TPointD Focus = F.IsValid() ? OffsetBy(ResolvePoint(F, R, D), R) : TPointD{0, 0};
    auto* Radial = static_cast<TSvgRadialGradientRenderer*>(Renderer);
    TMatrixD Full = D.matrix;
    PrependMatrix(fDrawData.matrix, Full);
    // (A matrix gone beyond the doubles counts as upright.)
    if (std::abs(Full[0][1]) > 0 || std::abs(Full[1][0]) > 0) {
        // Rotated or skewed: the ellipse stays upright in the gradient's own
        // space, at the drawing's average scale, and the pixels are mapped
        // there.
        const double Scale = AvgScaleOfMatrix(Full);
        TMatrixD DeviceMap = Full;
        if (!std::isfinite(Scale) || !(Scale > 0) || !InvertMatrix(DeviceMap)) return false;
        ScaleMatrix(DeviceMap, Scale, Scale);
        Radial->SetDeviceMap(DeviceMap);
        Radii = {std::max(0.0, WithinReach(Radii.X * Scale)), std::max(0.0, WithinReach(Radii.Y * Scale))};
        Centre = WithinReach(TPointD{Centre.X * Scale, Centre.Y * Scale});
        Focus = WithinReach(TPointD{Focus.X * Scale, Focus.Y * Scale});
    } else {
        // The radii are scaled by both matrices.
        double Sx1, Sy1, Sx2, Sy2;
        ScaleFactorsOfMatrix(D.matrix, Sx1, Sy1);
        ScaleFactorsOfMatrix(fDrawData.matrix, Sx2, Sy2);
        Radial->SetDeviceMap(UnitMatrixD);
        Radii = {std::max(0.0, WithinReach(Radii.X * Sx1 * Sx2)), std::max(0.0, WithinReach(Radii.Y * Sy1 * Sy2))};
        Centre = MapToDevice(Centre, fDrawData.matrix, D.matrix);
        Focus = MapToDevice(Focus, fDrawData.matrix, D.matrix);
    }
    const TRectD Ellipse = {Centre.X - Radii.X, Centre.Y - Radii.Y, Centre.X + Radii.X, Centre.Y + Radii.Y};
    const TRect EllipseRect = RectDToRect(Ellipse);
    if (Radii.X == 0 || Radii.Y == 0) {
        // No radius: the last stop's colour everywhere.
        const TPoint Mid = PointDToPoint(Centre);
        Radial->SetParameters({Mid.x - 1, Mid.y - 1, Mid.x + 1, Mid.y + 1}, Mid, stops.back().color,
                              stops.back().color, gfsClamp);
        return true;
    }
    if (!F.IsValid()) Focus = Ellipse.MidPoint();
    Radial->SetParameters(EllipseRect, PointDToPoint(Focus), stops.front().color, stops.back().color, spreadMethod);
    AddStopsToRenderer(Renderer);
    return true;
}
