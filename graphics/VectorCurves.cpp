// Flattening Bezier curves, ellipses, arcs and rounded rectangles into
// polylines, and cutting paths into dashes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "Vector.h"

namespace {
// Arc angles within this of 0, pi or +-pi/2 snap to them.
constexpr double ArcSnapTolerance = std::numbers::pi / 1440;

const String rsInvalidQBezier = L"Invalid number of control points for a QBezier";
const String rsInvalidCBezier = L"Invalid number of control points for a CBezier";

double ToleranceOrDefault(double Tolerance) { return Tolerance <= 0 ? DefaultBezierTolerance : Tolerance; }

// Whole and half units up to this size keep a quadratic's halvings exact to
// the deepest (MaxFlattenDepth halvings add 2 bits each below the half, the
// flatness sums 3 above the bound: 18 + 32 + 3 bits fit a double's 53).
constexpr double HalfGridBound = 131072;

// Twice the point's coordinates are whole numbers within the bound, neither
// of them -0 (which the halvings keep where the running differences would
// not).
bool OnHalfGrid(const TPointD& Pt) {
    const auto Whole = [](double V) {
        const double Twice = 2 * V;
        return std::abs(V) <= HalfGridBound &&
               std::bit_cast<uint64_t>(Twice) == std::bit_cast<uint64_t>(double(int64_t(Twice)));
    };
    return Whole(Pt.X) && Whole(Pt.Y);
}

TPointD MidPoint(const TPointD& A, const TPointD& B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }

// How far a piece's control points stray from a straight line, by axis: the
// second differences of its x and y.
double SecondDiff(double A, double B, double C) { return std::abs(A + C - 2 * B); }

// When a cubic piece counts as flat.
enum TCubicFlatness {
    cfEachBelow,  // each of the four second differences below the tolerance
    cfSumBelow    // their sum below it
};

// Appends the end points of flat pieces to Path by halving pieces until
// they are flat. A piece still not flat after MaxFlattenDepth halvings
// (huge coordinates, or NaN, which is never flat) fails the whole curve.
class TCurveFlattener {
public:
    TCurveFlattener(TPathD& Path, double Tolerance) : fPath(Path), fTol(ToleranceOrDefault(Tolerance)) {}

    bool Quad(const TPointD& A, const TPointD& B, const TPointD& C) {
        if (OnHalfGrid(A) && OnHalfGrid(B) && OnHalfGrid(C)) return QuadInSteps(A, B, C);
        return QuadPiece(A, B, C, 0);
    }

    bool Cubic(const TPointD& A, const TPointD& B, const TPointD& C, const TPointD& D, TCubicFlatness Flatness) {
        fFlatness = Flatness;
        return CubicPiece(A, B, C, D, 0);
    }

private:
    bool QuadPiece(const TPointD& A, const TPointD& B, const TPointD& C, int32_t Depth) {
        if (fTol > SecondDiff(A.X, B.X, C.X) + SecondDiff(A.Y, B.Y, C.Y)) {
            fPath.push_back(C);
            return true;
        }
        if (Depth == MaxFlattenDepth) return false;
        const TPointD AB = MidPoint(A, B), BC = MidPoint(B, C), M = MidPoint(AB, BC);
        return QuadPiece(A, AB, M, Depth + 1) && QuadPiece(M, BC, C, Depth + 1);
    }

    // A quadratic whose points lie on the half grid within HalfGridBound
    // halves exactly in double precision, so every piece of a level is a
    // quarter as bent as its parent: all pieces go the same depth, and the
    // points they end on are the curve's values at steps of 1 / 2^depth,
    // which running differences reach exactly. The points are those of
    // QuadPiece, without the halving.
    bool QuadInSteps(const TPointD& A, const TPointD& B, const TPointD& C) {
        double Bend = SecondDiff(A.X, B.X, C.X) + SecondDiff(A.Y, B.Y, C.Y);
        int32_t Depth = 0;
        double Step = 1;  // 1 / 2^Depth
        for (; !(fTol > Bend); Bend *= 0.25, Step *= 0.5)
            if (++Depth > MaxFlattenDepth) return false;
        // x and y side by side.
        using TPair = double __attribute__((vector_size(16)));
        const TPair First{B.X - A.X, B.Y - A.Y}, Second{A.X + C.X - 2 * B.X, A.Y + C.Y - 2 * B.Y};
        TPair Pt{A.X, A.Y}, Diff = (2 * First + Second * Step) * Step;
        const TPair DiffStep = 2 * Second * Step * Step;
        const size_t Start = fPath.size(), Count = size_t(1) << Depth;
        fPath.resize(Start + Count);
        for (size_t I = Start; I + 1 < Start + Count; ++I) {
            Pt += Diff;
            Diff += DiffStep;
            fPath[I] = {Pt[0], Pt[1]};
        }
        fPath.back() = C;
        return true;
    }

    bool CubicIsFlat(const TPointD& A, const TPointD& B, const TPointD& C, const TPointD& D) const {
        const double Dx1 = SecondDiff(A.X, B.X, C.X), Dx2 = SecondDiff(B.X, C.X, D.X);
        const double Dy1 = SecondDiff(A.Y, B.Y, C.Y), Dy2 = SecondDiff(B.Y, C.Y, D.Y);
        if (fFlatness == cfSumBelow) return Dx1 + Dx2 + Dy1 + Dy2 < fTol;
        return Dx1 < fTol && Dx2 < fTol && Dy1 < fTol && Dy2 < fTol;
    }

    bool CubicPiece(const TPointD& A, const TPointD& B, const TPointD& C, const TPointD& D, int32_t Depth) {
        if (CubicIsFlat(A, B, C, D)) {
            fPath.push_back(D);
            return true;
        }
        if (Depth == MaxFlattenDepth) return false;
        const TPointD AB = MidPoint(A, B), BC = MidPoint(B, C), CD = MidPoint(C, D);
        const TPointD ABC = MidPoint(AB, BC), BCD = MidPoint(BC, CD), M = MidPoint(ABC, BCD);
        return CubicPiece(A, AB, ABC, M, Depth + 1) && CubicPiece(M, BCD, CD, D, Depth + 1);
    }

    TPathD& fPath;
    double fTol;
    TCubicFlatness fFlatness = cfEachBelow;
};

// A degenerate segment stands as its two end points.
void AppendEnds(TPathD& Path, const TPointD& First, const TPointD& Last) {
    Path.push_back(First);
    Path.push_back(Last);
}

// Joins a flattened segment on without its first point; false for one that
// could not be flattened.
bool JoinSegment(TPathD& Path, const TPathD& Segment) {
    if (Segment.empty()) return false;
    Path.insert(Path.end(), Segment.begin() + 1, Segment.end());
    return true;
}

bool NearlyEqual(const TPointD& A, const TPointD& B) {
    return std::abs(A.X - B.X) < 0.001 && std::abs(A.Y - B.Y) < 0.001;
}

// The point at Angle of the ellipse with centre M and radii Rx, Ry, with the
// angle's cosine and sine given.
TPointD EllipsePoint(const TPointD& M, double Rx, double Ry, double CosA, double SinA) {
    return {M.X + Rx * CosA, M.Y + Ry * SinA};
}

// Count points of the ellipse inscribed in Rec from StartAngle on, Step
// apart, the angle advanced by rotating one vector.
TPathD EllipsePoints(const TRectD& Rec, double StartAngle, double Step, int32_t Count) {
    const TPointD M = Rec.MidPoint();
    const double Rx = Rec.Width() / 2, Ry = Rec.Height() / 2;
    double SinStep, CosStep, SinA, CosA;
    SinAndCos(Step, SinStep, CosStep);
    SinAndCos(StartAngle, SinA, CosA);
    TPathD Result(size_t(std::max(Count, 0)));
    for (TPointD& Pt : Result) {
        Pt = EllipsePoint(M, Rx, Ry, CosA, SinA);
        const double NextCos = CosA * CosStep - SinA * SinStep;
        SinA = SinA * CosStep + CosA * SinStep;
        CosA = NextCos;
    }
    return Result;
}

// Appends the flattened cubic corner A..D to Path.
void JoinCorner(TPathD& Path, const TPointD& A, const TPointD& B, const TPointD& C, const TPointD& D) {
    JoinPathTo(Path, FlattenCubicBezierSegment(A, B, C, D, DefaultBezierTolerance));
}

// StartPt, the mirror of the previous curve's last control point about it,
// then Pts.
TPathD SmoothlyContinued(const TPointD& PrevCtrlPt, const TPointD& StartPt, const TPathD& Pts) {
    TPathD All{StartPt, MirrorPointAbout(PrevCtrlPt, StartPt)};
    All.insert(All.end(), Pts.begin(), Pts.end());
    return All;
}

double PatternTotal(const TArrayOfDouble& Pattern) {
    double Total = 0;
    for (double Length : Pattern) {
        if (!(Length > 0) || !std::isfinite(Length)) return 0;
        Total += Length;
    }
    return std::isfinite(Total) ? Total : 0;
}

// The offset brought into 0..Total: a negative one counts back from the
// end, one above Total comes down by whole patterns.
double PatternPosition(double Offset, double Total) {
    if (!std::isfinite(Offset)) return 0;
    if (Offset < 0) {
        const double Pos = std::fmod(Offset, Total);
        return Pos < 0 ? Pos + Total : Pos;
    }
    if (Offset <= Total) return Offset;
    const double Pos = std::fmod(Offset, Total);
    return Pos == 0 ? Total : Pos;
}

double Distance(const TPointD& A, const TPointD& B) { return std::hypot(B.X - A.X, B.Y - A.Y); }

// Collects the dashes of one path: a piece that holds a single point is no
// dash and is dropped.
class TDashCutter {
public:
    explicit TDashCutter(const TPointD& Start) { StartPiece(Start); }

    void Add(const TPointD& Pt) { fPiece.push_back(Pt); }

    void FinishPiece(const TPointD& NextStart) {
        if (fPiece.size() > 1) fDashes.push_back(std::move(fPiece));
        StartPiece(NextStart);
    }

    TPathsD Dashes() {
        if (fPiece.size() > 1) fDashes.push_back(std::move(fPiece));
        return std::move(fDashes);
    }

private:
    // Most dashes are one straight piece: room for a few points at once
    // rather than growing point by point.
    void StartPiece(const TPointD& Start) {
        fPiece.clear();
        fPiece.reserve(4);
        fPiece.push_back(Start);
    }

    TPathD fPiece;
    TPathsD fDashes;
};
}  // namespace

// ---- Bezier curves -----------------------------------------------------------------------

void AppendFlatQuadBezier(TPathD& Path, const TPointD& P1, const TPointD& P2, const TPointD& P3, double Tolerance) {
    const size_t Start = Path.size();
    if (Path.empty() || !PointsEqual(Path.back(), P1)) Path.push_back(P1);
    if (PointsEqual(P1, P2) || PointsEqual(P2, P3))
        Path.push_back(P3);
    else if (!TCurveFlattener(Path, Tolerance).Quad(P1, P2, P3))
        Path.resize(Start);
}

TPathD FlattenQuadBezierSegment(const TPointD& P1, const TPointD& P2, const TPointD& P3, double Tolerance) {
    TPathD Result;
    AppendFlatQuadBezier(Result, P1, P2, P3, Tolerance);
    return Result;
}

TPathD FlattenQuadBezier(const TPathD& Pts, double Tolerance) {
    if (Pts.empty()) return {};
    const size_t Count = Pts.size();
    if ((Count - 1) % 2 != 0) throw Exception(rsInvalidQBezier);  // one point stands alone
    Tolerance = ToleranceOrDefault(Tolerance);
    TPathD Result{Pts[0]};
    for (size_t I = 0; I + 2 < Count; I += 2) {
        if (PointsEqual(Pts[I], Pts[I + 1]) && PointsEqual(Pts[I + 1], Pts[I + 2]))
            AppendEnds(Result, Pts[I], Pts[I + 2]);
        else if (!JoinSegment(Result, FlattenQuadBezierSegment(Pts[I], Pts[I + 1], Pts[I + 2], Tolerance)))
            return {};
    }
    return Result;
}

TPathD FlattenQuadBezierFrom(const TPointD& FirstPt, const TPathD& CtrlPts, double Tolerance) {
    return FlattenQuadBezier(PrependPointToPath(FirstPt, CtrlPts), Tolerance);
}

void AppendFlatCubicBezier(TPathD& Path, const TPointD& P1, const TPointD& P2, const TPointD& P3, const TPointD& P4,
                           double Tolerance) {
    const size_t Start = Path.size();
    if (Path.empty() || !PointsEqual(Path.back(), P1)) Path.push_back(P1);
    if (NearlyEqual(P1, P2) && NearlyEqual(P3, P4))
        Path.push_back(P4);
    else if (!TCurveFlattener(Path, Tolerance).Cubic(P1, P2, P3, P4, cfEachBelow))
        Path.resize(Start);
}

TPathD FlattenCubicBezierSegment(const TPointD& P1, const TPointD& P2, const TPointD& P3, const TPointD& P4,
                                 double Tolerance) {
    TPathD Result;
    AppendFlatCubicBezier(Result, P1, P2, P3, P4, Tolerance);
    return Result;
}

TPathD FlattenCubicBezier(const TPathD& Pts, double Tolerance) {
    if (Pts.empty()) return {};
    const size_t Count = Pts.size();
    if (Count < 4 || (Count - 1) % 3 != 0) throw Exception(rsInvalidCBezier);
    Tolerance = ToleranceOrDefault(Tolerance);
    TPathD Result{Pts[0]};
    for (size_t I = 0; I + 3 < Count; I += 3) {
        if (PointsEqual(Pts[I], Pts[I + 1]) && PointsEqual(Pts[I + 2], Pts[I + 3]))
            AppendEnds(Result, Pts[I], Pts[I + 3]);
        else if (!JoinSegment(Result, FlattenCubicBezierSegment(Pts[I], Pts[I + 1], Pts[I + 2], Pts[I + 3], Tolerance)))
            return {};
    }
    return Result;
}

TPathD FlattenCubicBezierFrom(const TPointD& FirstPt, const TPathD& CtrlPts, double Tolerance) {
    return FlattenCubicBezier(PrependPointToPath(FirstPt, CtrlPts), Tolerance);
}

TPointD MirrorPointAbout(const TPointD& Pt, const TPointD& Centre) {
    return {2 * Centre.X - Pt.X, 2 * Centre.Y - Pt.Y};
}

TPathD FlattenCubicSpline(const TPathD& Pts, double Tolerance) {
    const size_t Count = Pts.size() & ~size_t(1);  // an odd last point is dropped
    if (Count < 4) return {};
    TPathD Result{Pts[0]};
    TCurveFlattener Flattener(Result, Tolerance);
    TPointD A = Pts[0], B = Pts[1];
    for (size_t I = 2; I + 1 < Count; I += 2) {
        const TPointD &C = Pts[I], &D = Pts[I + 1];
        if (!Flattener.Cubic(A, B, C, D, cfSumBelow)) return {};
        A = D;
        B = MirrorPointAbout(C, D);
    }
    return Result;
}

TPathD FlattenCubicSplineFrom(const TPointD& PrevCtrlPt, const TPointD& StartPt, const TPathD& Pts, double Tolerance) {
    return FlattenCubicSpline(SmoothlyContinued(PrevCtrlPt, StartPt, Pts), Tolerance);
}

TPathD FlattenQuadSpline(const TPathD& Pts, double Tolerance) {
    if (Pts.size() < 3) return {};
    TPathD Result{Pts[0]};
    TCurveFlattener Flattener(Result, Tolerance);
    TPointD A = Pts[0], B = Pts[1];
    for (size_t I = 2; I < Pts.size(); ++I) {
        const TPointD& C = Pts[I];
        if (!Flattener.Quad(A, B, C)) return {};
        B = MirrorPointAbout(B, C);
        A = C;
    }
    return Result;
}

TPathD FlattenQuadSplineFrom(const TPointD& PrevCtrlPt, const TPointD& StartPt, const TPathD& Pts, double Tolerance) {
    return FlattenQuadSpline(SmoothlyContinued(PrevCtrlPt, StartPt, Pts), Tolerance);
}

// ---- Shapes ------------------------------------------------------------------------------

TPathD EllipsePathSteps(const TRectD& Rec, int32_t Steps) {
    if (Rec.IsEmpty()) return {};
    if (Steps < 4) Steps = int32_t(Round(CircleStepCount(Rec.Width() + Rec.Height())));
    return EllipsePoints(Rec, 0, 2 * std::numbers::pi / Steps, Steps);
}

TPathD EllipsePathScaled(const TRectD& Rec, double Scale) {
    if (Scale <= 0) Scale = 1;
    return EllipsePathSteps(Rec, int32_t(Round(CircleStepCount((Rec.Width() + Rec.Height()) * Scale))));
}

TPathD EllipticalArcPath(const TRectD& Rec, double StartAngle, double EndAngle, double Scale) {
    if (StartAngle == EndAngle || Rec.IsEmpty()) return {};
    if (Scale <= 0) Scale = 4;
    NormalizeAndSnapAngle(StartAngle, ArcSnapTolerance);
    NormalizeAndSnapAngle(EndAngle, ArcSnapTolerance);
    double Sweep = EndAngle - StartAngle;
    if (StartAngle > EndAngle) Sweep += 2 * std::numbers::pi;
    const int32_t Steps = std::max(int32_t(Round(CircleStepCount((Rec.Width() + Rec.Height()) / 2 * Scale))) / 2, 2);
    return EllipsePoints(Rec, StartAngle, Sweep / Steps, Steps + 1);
}

TPathD RoundedRectPath(const TRectD& Rec, const TPointD& Radius) {
    if (Rec.IsEmpty()) return {};
    const double Rx = std::min(Radius.X, Rec.Width() / 2), Ry = std::min(Radius.Y, Rec.Height() / 2);
    if (Rx < 1 && Ry < 1) return PathFromRectD(Rec);
    const double Hx = Rx * CornerHandleFactor, Hy = Ry * CornerHandleFactor;
    const double L = Rec.Left, T = Rec.Top, R = Rec.Right, B = Rec.Bottom;
    TPathD Result{{L + Rx, T}};
    JoinCorner(Result, {R - Rx, T}, {R - Rx + Hx, T}, {R, T + Ry - Hy}, {R, T + Ry});
    JoinCorner(Result, {R, B - Ry}, {R, B - Ry + Hy}, {R - Rx + Hx, B}, {R - Rx, B});
    JoinCorner(Result, {L + Rx, B}, {L + Rx - Hx, B}, {L, B - Ry + Hy}, {L, B - Ry});
    JoinCorner(Result, {L, T + Ry}, {L, T + Ry - Hy}, {L + Rx - Hx, T}, {L + Rx, T});
    return Result;
}

// ---- Dashes ------------------------------------------------------------------------------

// More pattern entries than a path on any image can show (each dash is then
// outlined and filled on its own): beyond them, and where rounding stops a
// huge path's position from moving, the path gives no dashes instead of work
// without bound.
constexpr size_t MaxDashCuts = 1 << 16;

TPathsD DashPath(const TPathD& Path, bool Closed, const TArrayOfDouble& Pattern, double* PatternOffset) {
    const double Total = PatternTotal(Pattern);
    if (Path.size() < 2 || Total <= 0) return {};
    TPathD Points = Path;
    if (Closed && !PointsEqual(Points.back(), Points.front())) Points.push_back(Points.front());
    const TPathD Dirs = PathUnitVectors(Points);
    if (PointsEqual(Dirs[0], ZeroPointD)) return {};

    const size_t Count = Pattern.size();
    double Pos = PatternPosition(PatternOffset ? *PatternOffset : 0, Total);
    size_t Index = 0;
    bool IsDash = true;
    while (Pos >= Pattern[Index]) {
        IsDash = !IsDash;
        Pos -= Pattern[Index];
        Index = (Index + 1) % Count;
    }
    double Remaining = Pattern[Index] - Pos;

    TPointD Pt = Points[0];
    TDashCutter Cutter(Pt);
    size_t Cuts = 0;
    for (size_t I = 1; I < Points.size(); ++I) {
        const TPointD& V = Points[I];
        const TPointD& Dir = Dirs[I - 1];
        for (;;) {
            const double D = Distance(Pt, V);
            if (Remaining > D) {
                if (IsDash) Cutter.Add(V);
                Remaining -= D;
                Pt = V;
                break;
            }
            const TPointD E = {Pt.X + Dir.X * Remaining, Pt.Y + Dir.Y * Remaining};
            if (IsDash) Cutter.Add(E);
            if (++Cuts > MaxDashCuts) return {};
            IsDash = !IsDash;
            Cutter.FinishPiece(E);
            Index = (Index + 1) % Count;
            Remaining = Pattern[Index];
            Pt = E;
        }
    }
    if (PatternOffset) {
        double Reached = Pattern[Index] - Remaining;
        for (size_t K = 0; K < Index; ++K) Reached += Pattern[K];
        *PatternOffset = Reached;
    }
    return Cutter.Dashes();
}
