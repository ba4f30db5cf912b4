#include <algorithm>
#include <numbers>

#include "Vector.h"

namespace {

TPointD Offset(const TPointD& Pt, const TPointD& Dir, double Distance) {
    return {Pt.X + Dir.X * Distance, Pt.Y + Dir.Y * Distance};
}

TPointD Negated(const TPointD& V) { return {-V.X, -V.Y}; }

// Twice the signed area: positive when the path runs clockwise on screen,
// so that its left normals point outward.
double ShoelaceSum(const TPathD& Path) {
    double Sum = 0;
    for (size_t I = 0, Prev = Path.size() - 1; I < Path.size(); Prev = I++)
        Sum += Path[Prev].X * Path[I].Y - Path[I].X * Path[Prev].Y;
    return Sum;
}

// A dot: the circle of this diameter round Pt.
TPathD DotPath(const TPointD& Pt, double Diameter) {
    const double Half = Diameter / 2;
    return EllipsePathSteps({Pt.X - Half, Pt.Y - Half, Pt.X + Half, Pt.Y + Half}, 0);
}

double EffectiveMiterLimit(double MiterLimit, TJoinStyle JoinStyle) {
    return MiterLimit <= 0 ? 4.0 : std::max(MiterLimit, JoinStyle == jsMiterOrBevel ? 1.0 : 2.0);
}

// Builds one outline: the joins at vertices and the caps at ends, offset by
// Delta on the side of the left normals (the other side when negative).
class TOutliner {
public:
    TOutliner(double Delta, TJoinStyle JoinStyle, double MiterLimit, double Scale, bool RoundSteps)
        : fDelta(Delta), fAbsDelta(std::abs(Delta)), fJoinStyle(JoinStyle) {
        const double Limit = EffectiveMiterLimit(MiterLimit, JoinStyle);
        fMiterThreshold = 2 / (Limit * Limit);
        if (!RoundSteps) return;
        // The step count follows the offset's size, whichever side it is on.
        const double Steps = CircleStepCount(fAbsDelta * Scale);
        fStepSin = std::sin(2 * std::numbers::pi / Steps);
        fStepCos = std::cos(2 * std::numbers::pi / Steps);
        if (Delta < 0) fStepSin = -fStepSin;
        fStepsPerRadian = Steps / (2 * std::numbers::pi);
    }

    void Add(const TPointD& Pt) { fResult.push_back(Pt); }
    void Reserve(size_t Count) { fResult.reserve(Count); }

    // The join at P between the edge of normal Nj and the edge of normal Ni.
    void AddJoin(const TPointD& P, const TPointD& Nj, const TPointD& Ni) {
        const double SinA = std::clamp(CrossProduct(Nj, Ni), -1.0, 1.0);
        const double CosA = DotProduct(Nj, Ni);
        if (CosA > -0.999 && SinA * fDelta < 0) {
            // The inside of the corner: through the vertex, which the
            // non-zero fill covers anyway.
            Add(Offset(P, Nj, fDelta));
            Add(P);
            Add(Offset(P, Ni, fDelta));
        } else if (CosA > 0.999 && fJoinStyle != jsRound) {
            MiterJoin(P, Nj, Ni, CosA);
        } else if ((fJoinStyle == jsMiter || fJoinStyle == jsMiterOrBevel) && CosA + 1 > fMiterThreshold) {
            MiterJoin(P, Nj, Ni, CosA);
        } else if (fJoinStyle == jsMiter) {
            SquareJoin(P, Nj, Ni);
        } else if (fJoinStyle == jsRound) {
            RoundArc(P, Offset({}, Nj, fDelta), std::atan2(SinA, CosA));
            Add(Offset(P, Ni, fDelta));
        } else if (fJoinStyle == jsSquare) {
            SquareJoin(P, Nj, Ni);
        } else {
            Add(Offset(P, Nj, fDelta));
            Add(Offset(P, Ni, fDelta));
        }
    }

    // The cap at end point P of an edge with normal N that leaves P: from
    // the -N side round the back to the +N side.
    void AddCap(const TPointD& P, const TPointD& N, TLineEndStyle EndStyle) {
        if (EndStyle == lesButt) {
            Add(Offset(P, N, -fAbsDelta));
            Add(Offset(P, N, fAbsDelta));
        } else if (EndStyle == lesRound) {
            RoundArc(P, Offset({}, N, -fDelta), std::numbers::pi);
            Add(Offset(P, N, fDelta));
        } else {
            const TPointD Back = {N.Y, -N.X};
            const TPointD Beyond = Offset(P, Back, fAbsDelta);
            Add(Offset(Beyond, N, -fDelta));
            Add(Offset(Beyond, N, fDelta));
        }
    }

    TPathD Result() { return std::move(fResult); }

private:
    void MiterJoin(const TPointD& P, const TPointD& Nj, const TPointD& Ni, double CosA) {
        const double Q = fDelta / (CosA + 1);
        Add({P.X + (Nj.X + Ni.X) * Q, P.Y + (Nj.Y + Ni.Y) * Q});
    }

    // Cut square at |Delta| from P along the bisector that points away from
    // the corner: where the cut meets the incoming offset edge, then the
    // mirror of that point about the cut's middle.
    void SquareJoin(const TPointD& P, const TPointD& Nj, const TPointD& Ni) {
        const TPointD In = {-Nj.Y, Nj.X}, OutBack = {Ni.Y, -Ni.X};
        const TPointD Away = AverageUnitVector(In, OutBack);
        const TPointD Middle = Offset(P, Away, fAbsDelta);
        // Along the incoming edge from its offset point at P to the cut.
        const TPointD EdgePt = Offset(P, Nj, fDelta);
        const double T = DotProduct({Middle.X - EdgePt.X, Middle.Y - EdgePt.Y}, Away) / DotProduct(In, Away);
        const TPointD Cut = Offset(EdgePt, In, T);
        Add(Cut);
        Add({2 * Middle.X - Cut.X, 2 * Middle.Y - Cut.Y});
    }

    // P + Start, then the offset turned by whole steps through Angle (the
    // end point is the caller's).
    void RoundArc(const TPointD& P, TPointD Start, double Angle) {
        Add(Offset(P, Start, 1));
        const int32_t Steps = int32_t(std::ceil(fStepsPerRadian * std::abs(Angle)));
        for (int32_t I = 1; I < Steps; ++I) {
            Start = {Start.X * fStepCos - Start.Y * fStepSin, Start.X * fStepSin + Start.Y * fStepCos};
            Add(Offset(P, Start, 1));
        }
    }

    TPathD fResult;
    double fDelta, fAbsDelta;
    TJoinStyle fJoinStyle;
    double fMiterThreshold;
    double fStepSin = 0, fStepCos = 1, fStepsPerRadian = 0;
};

}  // namespace

TPathD OutlinePathCore(const TPathD& Path, const TPathD& Normals, double Delta, TJoinStyle JoinStyle, double MiterLimit,
                       double Scale, bool IsOpen) {
    size_t Count = Path.size();
    if (!IsOpen)
        while (Count > 2 && PointsWithinSqrDist(Path[Count - 1], Path[0], 0.001)) --Count;
    if (Count < 2) return {};
    if (Scale == 0) Scale = 1;
    const double GivenDelta = std::abs(Delta);
    if (GivenDelta < MinStrokeWidth / 2) Delta = std::copysign(MinStrokeWidth / 2, Delta);
    if (GivenDelta * Scale < 1)
        JoinStyle = jsButt;
    else if (JoinStyle == jsAuto)
        JoinStyle = std::abs(Delta) >= 2.5 ? jsRound : jsSquare;

    const TPathD Points(Path.begin(), Path.begin() + ptrdiff_t(Count));
    TPathD Norms = Normals.size() >= Count ? Normals : PathUnitNormals(Points);
    // An open path has no closing edge: its end takes its last edge's normal.
    if (IsOpen && Normals.size() < Count) Norms[Count - 1] = Norms[Count - 2];

    TOutliner Outliner(Delta, JoinStyle, MiterLimit, Scale, JoinStyle == jsRound);
    const size_t Last = Count - 1;
    const auto JoinAt = [&](size_t I, size_t Prev) {
        if (!PointsWithinSqrDist(Points[I], Points[Prev], 0.01)) Outliner.AddJoin(Points[I], Norms[Prev], Norms[I]);
    };
    if (IsOpen) {
        Outliner.Add(Offset(Points[0], Norms[0], Delta));
        for (size_t I = 1; I < Last; ++I) JoinAt(I, I - 1);
        Outliner.Add(Offset(Points[Last], Norms[Last], Delta));
    } else {
        for (size_t I = 0, Prev = Last; I <= Last; Prev = I++) JoinAt(I, Prev);
    }
    return Outliner.Result();
}

TPathD OutlineOpenPath(const TPathD& Path, double LineWidth, TJoinStyle JoinStyle, TLineEndStyle EndStyle,
                       double MiterLimit, double Scale) {
    const TPathD Points = RemoveNearDuplicates(Path, 0.1, false);
    if (Points.empty() || LineWidth <= 0) return {};
    const double Delta = LineWidth / 2;
    if (Points.size() == 1) return DotPath(Points[0], LineWidth);
    if (Scale == 0) Scale = 1;
    if (Delta <= 1) {
        if (Delta * Scale <= 1) {
            if (JoinStyle == jsRound) JoinStyle = jsButt;
            if (EndStyle == lesRound) EndStyle = lesSquare;
        }
    } else if (JoinStyle == jsAuto) {
        JoinStyle = EndStyle == lesRound && Delta * Scale >= 5.0 ? jsRound : jsSquare;
    }

    TOutliner Outliner(Delta, JoinStyle, MiterLimit, Scale, JoinStyle == jsRound || EndStyle == lesRound);
    // Two points a cap and up to three a join on each side, unless round.
    Outliner.Reserve(6 * Points.size());
    TPathD Norms = PathUnitNormals(Points);
    const size_t Last = Points.size() - 1;
    Outliner.AddCap(Points[0], Norms[0], EndStyle);
    for (size_t I = 1; I < Last; ++I) Outliner.AddJoin(Points[I], Norms[I - 1], Norms[I]);
    // The way back: normal K becomes that of the edge from point K to K - 1.
    for (size_t K = Last; K >= 1; --K) Norms[K] = Negated(Norms[K - 1]);
    Outliner.AddCap(Points[Last], Norms[Last], EndStyle);
    for (size_t I = Last - 1; I >= 1; --I) Outliner.AddJoin(Points[I], Norms[I + 1], Norms[I]);
    return Outliner.Result();
}

TPathsD OutlineClosedPath(const TPathD& Path, double LineWidth, TJoinStyle JoinStyle, double MiterLimit, double Scale) {
    if (Path.size() < 2) return {};
    const TRectD Bounds = PathBoundsD(Path);
    const TPathD Normals = PathUnitNormals(Path);
    const double Half = LineWidth / 2;
    const auto Ring = [&](double Delta) {
        return OutlinePathCore(Path, Normals, Delta, JoinStyle, MiterLimit, Scale, false);
    };
    // The stroke of a path no wider or no taller than the line covers all of
    // its inside: one ring, the one outside, whichever way the path runs.
    if (LineWidth >= Bounds.Width() || LineWidth >= Bounds.Height())
        return {Ring(ShoelaceSum(Path) >= 0 ? Half : -Half)};
    return {Ring(Half), ReversedPath(Ring(-Half))};
}

TPathsD OutlinePaths(const TPathsD& Paths, double LineWidth, TJoinStyle JoinStyle, TLineEndStyle EndStyle,
                     double MiterLimit, double Scale) {
    TPathsD Result;
    if (Paths.empty()) return Result;
    if (JoinStyle == jsAuto) JoinStyle = EndStyle == lesClosedPolygon || EndStyle == lesRound ? jsRound : jsSquare;
    if (Scale == 0) Scale = 1;
    if (EndStyle != lesClosedPolygon) {
        Result.reserve(Paths.size());
        for (const TPathD& Path : Paths)
            Result.push_back(OutlineOpenPath(Path, LineWidth, JoinStyle, EndStyle, MiterLimit, Scale));
        return Result;
    }
    for (const TPathD& Path : Paths) {
        if (Path.size() == 1) {
            Result.push_back(DotPath(Path[0], LineWidth));
            continue;
        }
        TPathD Cleaned = RemoveNearDuplicates(Path, 0.1, true);
        // A line there and back.
        if (Cleaned.size() == 2) Cleaned.push_back(Cleaned[0]);
        AddPathsToPaths(Result, OutlineClosedPath(Cleaned, LineWidth, JoinStyle, MiterLimit, Scale));
    }
    return Result;
}
