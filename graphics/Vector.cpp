/*
 * Supplies the plane geometry under the drawing code: points, rectangles, paths and ellipses in
 * doubles, with conversions to whole pixels. Most path functions leave their input alone and
 * return a new path, mapping one point function over it; a few append to a path passed by
 * reference. Bounds start inverted, are widened point by point, and become a zero rectangle when
 * nothing was found. Rotations compute sine and cosine once and reuse them for the points. Nothing
 * is shared between calls apart from constants.
 */
#include "Vector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

TPathD NewPath(size_t Count) { return TPathD(Count); }  // left unwritten for the caller

// Path with Map applied to every point.
template <class Fn>
TPathD MapPath(const TPathD& Path, Fn Map) {
    // The result gets its full size first because transform writes into existing elements; count
    // and order stay those of the input.
    TPathD Result = NewPath(Path.size());
    std::transform(Path.begin(), Path.end(), Result.begin(), Map);
    return Result;
}

template <class Fn>
TPathsD MapPaths(const TPathsD& Paths, Fn Map) {
    TPathsD Result;
    Result.reserve(Paths.size());
    // A path that maps to an empty one still takes its place, so indices match those of the input.
    for (const TPathD& Path : Paths) Result.push_back(Map(Path));
    return Result;
}

// Widens the bounds Min..Max by the point.
void WidenBounds(TRectD& Bounds, const TPointD& Pt) {
    // The order of arguments matters: with the bound first, a NaN coordinate compares false and
    // the bound stays. Swapped, the NaN would replace it.
    Bounds.Left = std::min(Bounds.Left, Pt.X);
    Bounds.Top = std::min(Bounds.Top, Pt.Y);
    Bounds.Right = std::max(Bounds.Right, Pt.X);
    Bounds.Bottom = std::max(Bounds.Bottom, Pt.Y);
}

constexpr double MaxDouble = std::numeric_limits<double>::max();
// Inverted on purpose, so the first point widened in sets all four sides.
constexpr TRectD NoBounds = {MaxDouble, MaxDouble, -MaxDouble, -MaxDouble};

// Right still below Left means no point was taken in. A single point gives Right equal to Left and
// keeps its position as a rectangle of no size.
TRectD FoundBounds(const TRectD& Bounds) { return Bounds.Right < Bounds.Left ? ZeroRectD : Bounds; }
}  // namespace

// ---- Values and points ----------------------------------------------------------

TRectWH MakeRectWH(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    return {double(Left), double(Top), double(Width), double(Height)};
}

bool IsSameRect(const TRect& A, const TRect& B) {
    return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

TRect MakeRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) { return {Left, Top, Right, Bottom}; }

TPoint MakePoint(int32_t X, int32_t Y) { return {X, Y}; }

bool IsValidPointD(const TPointD& Pt) { return IsValidDouble(Pt.X) && IsValidDouble(Pt.Y); }

TPoint PointDToPoint(const TPointD& Pt) { return {int32_t(Round(Pt.X)), int32_t(Round(Pt.Y))}; }

bool PointsWithinSqrDist(const TPointD& A, const TPointD& B, double SqrDist) {
    const double Dx = B.X - A.X, Dy = B.Y - A.Y;
    // Squared distances avoid a root. The comparison is strict, so a limit of 0 is false even for
    // coincident points.
    return Dx * Dx + Dy * Dy < SqrDist;
}

void SinAndCos(double Angle, double& SinA, double& CosA) {
    SinA = std::sin(Angle);
    CosA = std::cos(Angle);
}

double CrossProduct(const TPointD& Va, const TPointD& Vb) { return Va.X * Vb.Y - Vb.X * Va.Y; }

double DotProduct(const TPointD& Va, const TPointD& Vb) { return Va.X * Vb.X + Va.Y * Vb.Y; }

TPointD UnitVector(const TPointD& Pt1, const TPointD& Pt2) {
    if (PointsEqual(Pt1, Pt2)) return ZeroPointD;
    const double Dx = Pt2.X - Pt1.X, Dy = Pt2.Y - Pt1.Y, Length = std::hypot(Dx, Dy);
    return {Dx / Length, Dy / Length};
}

bool UnitNormal(const TPointD& Pt1, const TPointD& Pt2, TPointD& Norm) {
    // The limit is a squared distance, so edges shorter than about 0.032 have no normal. Norm is
    // then left unwritten, and callers must test the result.
    if (PointsWithinSqrDist(Pt1, Pt2, 0.001)) return false;
    const double Dx = Pt2.X - Pt1.X, Dy = Pt2.Y - Pt1.Y, Length = std::hypot(Dx, Dy);
    // The normal is the direction turned a quarter: an edge from (0, 0) to (10, 0) gives (0, -1),
    // upward on screen.
    Norm = {Dy / Length, -Dx / Length};
    return true;
}

TPointD NormalizeVector(const TPointD& V) {
    const double Length = std::hypot(V.X, V.Y);
    // Here 0.001 limits the length itself, not its square. Opposite unit vectors cancel out, so
    // their average comes back as the zero vector.
    if (std::abs(Length) < 0.001) return ZeroPointD;
    return {V.X / Length, V.Y / Length};
}

TPointD AverageUnitVector(const TPointD& Va, const TPointD& Vb) { return NormalizeVector({Va.X + Vb.X, Va.Y + Vb.Y}); }

TPointD ShiftPoint(const TPointD& Pt, double Dx, double Dy) { return {Pt.X + Dx, Pt.Y + Dy}; }

TPointD ScalePointUniform(const TPointD& Pt, double Scale) { return {Pt.X * Scale, Pt.Y * Scale}; }

TPointD ScalePointXY(const TPointD& Pt, double Sx, double Sy) { return {Pt.X * Sx, Pt.Y * Sy}; }

void RotatePointSinCos(TPointD& Pt, const TPointD& Centre, double SinA, double CosA) {
    // Both offsets are taken before Pt is overwritten, as each new coordinate needs both old ones.
    // A positive angle turns the same way as in RotateMatrix.
    const double Dx = Pt.X - Centre.X, Dy = Pt.Y - Centre.Y;
    Pt = {Dx * CosA - Dy * SinA + Centre.X, Dx * SinA + Dy * CosA + Centre.Y};
}

void RotatePointAround(TPointD& Pt, const TPointD& Centre, double Angle) {
    if (Angle == 0) return;
    double SinA, CosA;
    SinAndCos(Angle, SinA, CosA);
    RotatePointSinCos(Pt, Centre, SinA, CosA);
}

double AngleBetweenPoints(const TPointD& Pt1, const TPointD& Pt2) {
    const double Dx = Pt2.X - Pt1.X, Dy = Pt2.Y - Pt1.Y;
    // Coincident points also land here and give -pi / 2.
    if (Dx == 0) return Dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    if (Dy == 0) return Dx > 0 ? 0 : std::numbers::pi;
    return std::atan2(Dy, Dx);
}

TPointD LineIntersectionPoint(const TPointD& A1, const TPointD& A2, const TPointD& B1, const TPointD& B2) {
    const bool AVertical = A2.X == A1.X, BVertical = B2.X == B1.X;
    // The lines are taken as endless, so the crossing may lie outside both segments. A vertical
    // line has no slope and is handled apart; two of them have no single crossing, even when they
    // coincide.
    if (AVertical && BVertical) return InvalidPointDValue;
    const double Ma = AVertical ? 0 : (A2.Y - A1.Y) / (A2.X - A1.X);
    const double Mb = BVertical ? 0 : (B2.Y - B1.Y) / (B2.X - B1.X);
    if (BVertical) return {B1.X, A1.Y - Ma * A1.X + Ma * B1.X};
    if (AVertical) return {A1.X, B1.Y - Mb * B1.X + Mb * A1.X};
    if (Ma == Mb) return InvalidPointDValue;
    const double Ca = A1.Y - Ma * A1.X, Cb = B1.Y - Mb * B1.X;
    // Equates Ma X + Ca with Mb X + Cb. For (0, 0)-(2, 2) and (0, 4)-(4, 0) the slopes are 1 and
    // -1 and the offsets 0 and 4, so X = 4 / 2 = 2 and the point is (2, 2).
    const double X = (Cb - Ca) / (Ma - Mb);
    return {X, Ma * X + Ca};
}

// Far more steps than any image can show: a huge or non-finite radius stops
// here instead of asking for memory without bound.
constexpr double MaxCircleSteps = 1 << 16;

double CircleStepCount(double Radius) {
    if (!(Radius >= 0.55)) return 4;  // small, or NaN
    // The count grows with the root of the radius and is not rounded here: radius 50 gives about
    // 31.4.
    return std::min(std::numbers::pi * std::sqrt(2 * Radius), MaxCircleSteps);
}

// ---- Rectangles -----------------------------------------------------------------------

namespace {

// A whole coordinate held within the range of int32_t; NaN gives 0.
int32_t SaturatedCoord(double Value) {
    // Must come before the clamp, which would let a NaN through to a conversion that is undefined
    // for it.
    if (std::isnan(Value)) return 0;
    return int32_t(std::clamp(Value, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

TRect RectDToRect(const TRectD& Rec) {
    // Rounds outward, so 1.2 to 3.1 becomes 1 to 4. The 1e-12 absorbs rounding noise: a right side
    // of 5.0000000000001 stays 5 instead of taking in a further column.
    return {SaturatedCoord(std::floor(Rec.Left + 1e-12)), SaturatedCoord(std::floor(Rec.Top + 1e-12)),
            SaturatedCoord(std::ceil(Rec.Right - 1e-12)), SaturatedCoord(std::ceil(Rec.Bottom - 1e-12))};
}

void ShiftRect(TRect& Rec, int32_t Dx, int32_t Dy) {
    Rec.left += Dx;
    Rec.top += Dy;
    Rec.right += Dx;
    Rec.bottom += Dy;
}

void ShiftRectD(TRectD& Rec, double Dx, double Dy) {
    Rec.Left += Dx;
    Rec.Top += Dy;
    Rec.Right += Dx;
    Rec.Bottom += Dy;
}

TPointD RectDCenter(const TRectD& Rec) { return Rec.MidPoint(); }

TRect CombineRects(const TRect& A, const TRect& B) {
    // An empty rectangle is skipped rather than merged, or a zero one would stretch the union to
    // the origin.
    if (RectIsEmpty(A)) return B;
    if (RectIsEmpty(B)) return A;
    return {std::min(A.left, B.left), std::min(A.top, B.top), std::max(A.right, B.right), std::max(A.bottom, B.bottom)};
}

TRectD CombineRectDs(const TRectD& A, const TRectD& B) {
    if (RectDIsEmpty(A)) return B;
    if (RectDIsEmpty(B)) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

TRectD ScaleRectDUniform(const TRectD& Rec, double Scale) {
    // Scales about the origin, so the position changes along with the size: 10 to 20 doubled is 20
    // to 40.
    return {Rec.Left * Scale, Rec.Top * Scale, Rec.Right * Scale, Rec.Bottom * Scale};
}

void ExpandRectD(TRectD& Rec, double Dx, double Dy) {
    // Each side moves by the full amount, so the width grows by twice Dx. Negative values shrink,
    // and can carry the sides past each other.
    Rec.Left -= Dx;
    Rec.Top -= Dy;
    Rec.Right += Dx;
    Rec.Bottom += Dy;
}

TPathD PathFromRect(const TRect& Rec) { return PathFromRectD(RectToRectD(Rec)); }

TPathD PathFromRectD(const TRectD& Rec) { return PathFromLTRB(Rec.Left, Rec.Top, Rec.Right, Rec.Bottom); }

TPathD PathFromLTRB(double Left, double Top, double Right, double Bottom) {
    // Clockwise on screen from the top left, without repeating the first point;
    // IsAxisAlignedRectPath expects the same four-point form.
    return TPathD{{Left, Top}, {Right, Top}, {Right, Bottom}, {Left, Bottom}};
}

bool IsAxisAlignedRectPath(const TPathD& Path, TRect& Rec) {
    if (Path.size() != 4) return false;
    const TPointD& Last = Path[3];
    const TPointD& First = Path[0];
    // The closing edge decides which way the first edge must run.
    bool Horizontal;
    if (Last.X != First.X) {
        if (Last.Y != First.Y) return false;
        Horizontal = false;
    } else {
        Horizontal = true;
    }
    // Starts from the first point and grows with the edges below. Rec is therefore already
    // overwritten if a later edge fails, and means something only when the result is true.
    Rec = {SaturatedCoord(std::trunc(First.X)), SaturatedCoord(std::trunc(First.Y)), SaturatedCoord(std::ceil(First.X)),
           SaturatedCoord(std::ceil(First.Y))};
    // The three remaining edges must alternate between horizontal and vertical. An edge of no
    // length passes as either, so four equal points are accepted.
    for (size_t I = 0; I < 3; ++I, Horizontal = !Horizontal) {
        const TPointD &From = Path[I], &To = Path[I + 1];
        if (Horizontal) {
            if (To.Y != From.Y) return false;
            Rec.left = std::min<int32_t>(Rec.left, SaturatedCoord(std::trunc(To.X)));
            Rec.right = std::max<int32_t>(Rec.right, SaturatedCoord(std::ceil(To.X)));
        } else {
            if (To.X != From.X) return false;
            Rec.top = std::min<int32_t>(Rec.top, SaturatedCoord(std::trunc(To.Y)));
            Rec.bottom = std::max<int32_t>(Rec.bottom, SaturatedCoord(std::ceil(To.Y)));
        }
    }
    return true;
}

bool IsAxisAlignedRectPaths(const TPathsD& Paths, TRect& Rec) {
    return Paths.size() == 1 && IsAxisAlignedRectPath(Paths[0], Rec);
}

TRectD PathBoundsD(const TPathD& Path) {
    TRectD Bounds = NoBounds;
    for (const TPointD& Pt : Path) WidenBounds(Bounds, Pt);
    return FoundBounds(Bounds);
}

TRectD PathsBoundsD(const TPathsD& Paths) {
    TRectD Bounds = NoBounds;
    for (const TPathD& Path : Paths)
        for (const TPointD& Pt : Path) WidenBounds(Bounds, Pt);
    return FoundBounds(Bounds);
}

TRect PathBoundsRect(const TPathD& Path) { return RectDToRect(PathBoundsD(Path)); }

TRect PathsBoundsRect(const TPathsD& Paths) { return RectDToRect(PathsBoundsD(Paths)); }

// ---- Paths ------------------------------------------------------------------------------

TPathD SinglePointPath(const TPointD& Pt) { return TPathD{Pt}; }

TPathD PrependPointToPath(const TPointD& Pt, const TPathD& Path) {
    TPathD Result = NewPath(Path.size() + 1);
    Result[0] = Pt;
    std::copy(Path.begin(), Path.end(), Result.begin() + 1);
    return Result;
}

// The new path is complete before it is assigned, so Result may be the same object as Path.
void PrependPoint(const TPointD& Pt, const TPathD& Path, TPathD& Result) { Result = PrependPointToPath(Pt, Path); }

void AddPointToPath(TPathD& Path, const TPointD& Pt) { Path.push_back(Pt); }

void AddPathToPaths(TPathsD& Paths, const TPathD& Path) {
    // Empty paths are dropped here, whereas AddPathsToPaths copies them along with the rest.
    if (!Path.empty()) Paths.push_back(Path);
}

void AddPathsToPaths(TPathsD& Paths, const TPathsD& More) { Paths.insert(Paths.end(), More.begin(), More.end()); }

void AddPathsToArray(TArrayOfPathsD& Arr, const TPathsD& Paths) { Arr.push_back(Paths); }

void JoinPathTo(TPathD& Path, const TPathD& Added) {
    if (Added.empty()) return;
    // A shared joint is kept once: a, b joined with b, c gives a, b, c. Added must not be Path
    // itself, since it is read while Path grows.
    const bool SkipFirst = !Path.empty() && PointsEqual(Path.back(), Added.front());
    Path.insert(Path.end(), Added.begin() + (SkipFirst ? 1 : 0), Added.end());
}

TPathD JoinPathsToPath(const TPathsD& Paths) {
    // An upper bound for the reserve, as joints that coincide are written once.
    size_t Count = 0;
    for (const TPathD& Path : Paths) Count += Path.size();
    TPathD Result;
    Result.reserve(Count);
    const TPathD* Previous = nullptr;
    for (const TPathD& Path : Paths) {
        // An empty path has no last point to compare the next path with.
        const bool SkipFirst =
            Previous && !Previous->empty() && !Path.empty() && PointsEqual(Previous->back(), Path.front());
        Result.insert(Result.end(), Path.begin() + (SkipFirst ? 1 : 0), Path.end());
        // Moves on to an empty path as well, so a, b, then nothing, then b, c keeps both copies of
        // b.
        Previous = &Path;
    }
    return Result;
}

TPathsD DuplicatePaths(const TPathsD& Paths) { return Paths; }

TPathD ReversedPath(const TPathD& Path) { return TPathD(Path.rbegin(), Path.rend()); }

TPathD ShiftPath(const TPathD& Path, double Dx, double Dy) {
    return MapPath(Path, [Dx, Dy](const TPointD& Pt) { return ShiftPoint(Pt, Dx, Dy); });
}

TPathsD ShiftPaths(const TPathsD& Paths, double Dx, double Dy) {
    return MapPaths(Paths, [Dx, Dy](const TPathD& Path) { return ShiftPath(Path, Dx, Dy); });
}

TPathD ScalePathXY(const TPathD& Path, double Sx, double Sy) {
    // A zero factor would flatten the path, so an empty one is returned. ScalePathsXY then holds
    // an empty path for each of its inputs.
    if (Sx == 0 || Sy == 0) return {};
    if (Sx == 1 && Sy == 1) return Path;
    return MapPath(Path, [Sx, Sy](const TPointD& Pt) { return ScalePointXY(Pt, Sx, Sy); });
}

TPathD ScalePathUniform(const TPathD& Path, double Scale) { return ScalePathXY(Path, Scale, Scale); }

TPathsD ScalePathsXY(const TPathsD& Paths, double Sx, double Sy) {
    return MapPaths(Paths, [Sx, Sy](const TPathD& Path) { return ScalePathXY(Path, Sx, Sy); });
}

TPathsD ScalePathsUniform(const TPathsD& Paths, double Scale) { return ScalePathsXY(Paths, Scale, Scale); }

TPathD RotatePathSinCos(const TPathD& Path, const TPointD& Centre, double SinA, double CosA) {
    // The point is taken by value because RotatePointSinCos changes it in place; the source path
    // must stay as it is.
    return MapPath(Path, [&Centre, SinA, CosA](TPointD Pt) {
        RotatePointSinCos(Pt, Centre, SinA, CosA);
        return Pt;
    });
}

TPathD RotatePathAround(const TPathD& Path, const TPointD& Centre, double Angle) {
    if (Angle == 0) return Path;
    double SinA, CosA;
    SinAndCos(Angle, SinA, CosA);
    return RotatePathSinCos(Path, Centre, SinA, CosA);
}

TPathsD RotatePathsAround(const TPathsD& Paths, const TPointD& Centre, double Angle) {
    // Leaves before the angle is normalised, so an invalid one returns the paths unturned.
    if (!IsValidDouble(Angle)) return Paths;
    NormalizeAndSnapAngle(Angle, AngleSnapTolerance);
    if (Angle == 0) return Paths;
    // Without a valid centre the pivot is the middle of the bounds of all paths together, so they
    // turn as one group and not each about its own middle.
    const TPointD Pivot = IsValidPointD(Centre) ? Centre : PathsBoundsD(Paths).MidPoint();
    double SinA, CosA;
    SinAndCos(Angle, SinA, CosA);
    return MapPaths(Paths,
                    [&Pivot, SinA, CosA](const TPathD& Path) { return RotatePathSinCos(Path, Pivot, SinA, CosA); });
}

TPathD RemoveNearDuplicates(const TPathD& Path, double MinDist, bool IsClosed) {
    if (Path.empty()) return {};
    const double SqrDist = MinDist * MinDist;
    TPathD Result;
    Result.reserve(Path.size());
    // Later points are measured against the last one kept, not their neighbour in the input. With
    // MinDist 1 and x = 0, 0.6, 1.2 the second is dropped and the third stays, so slow drift is
    // not lost.
    Result.push_back(Path[0]);
    for (size_t I = 1; I < Path.size(); ++I)
        if (!PointsWithinSqrDist(Result.back(), Path[I], SqrDist)) Result.push_back(Path[I]);
    // Made even when only the first point is left, so a closed path that
    // collapses to a point disappears.
    if (IsClosed && PointsWithinSqrDist(Result.back(), Result[0], SqrDist)) Result.pop_back();
    return Result;
}

TPathsD RemoveNearDuplicatesPaths(const TPathsD& Paths, double MinDist, bool IsClosed) {
    return MapPaths(Paths,
                    [MinDist, IsClosed](const TPathD& Path) { return RemoveNearDuplicates(Path, MinDist, IsClosed); });
}

TPathD PathUnitVectors(const TPathD& Path) {
    if (Path.empty()) return {};
    const size_t Count = Path.size();
    TPathD Result(Count, ZeroPointD);
    // Looks for the last point that differs from the first, since the closing edge can get a
    // direction only from there.
    size_t End = Count - 1;
    while (End > 0 && PointsEqual(Path[End], Path[0])) --End;
    // A single point, or a path whose points all equal the first, has no direction and keeps its
    // zero vectors.
    if (End == 0) return Result;
    // The points after End equal the first, so they share End's vector.
    const TPointD Closing = UnitVector(Path[End], Path[0]);
    std::fill(Result.begin() + End, Result.end(), Closing);
    size_t Next = End;  // the last distinct point seen
    // Runs backward so that a repeated point can copy the vector already found after it. For (0,
    // 0), (5, 0), (5, 0), (5, 5) both middle points get (0, 1), the first gets (1, 0) and the last
    // the closing (0, -1).
    for (size_t I = End; I-- > 0;) {
        if (PointsEqual(Path[I], Path[Next])) {
            Result[I] = Result[I + 1];
        } else {
            Result[I] = UnitVector(Path[I], Path[Next]);
            Next = I;
        }
    }
    return Result;
}

TPathD PathUnitNormals(const TPathD& Path) {
    const size_t Count = Path.size();
    TPathD Result = NewPath(Count);
    // Holds the latest usable normal, which edges too short for their own take over. If no edge
    // has one, the whole result stays zero.
    TPointD Valid = ZeroPointD;
    for (size_t I = 0; I < Count; ++I) {
        TPointD Norm;
        // The remainder wraps the last point to the first, so the path is treated as closed. An
        // empty path does not enter the loop, which keeps Count from being a zero divisor.
        if (UnitNormal(Path[I], Path[(I + 1) % Count], Norm)) Valid = Norm;
        Result[I] = Valid;
    }
    // Edges before the first valid normal take the last one.
    for (size_t I = 0; I < Count && PointsEqual(Result[I], ZeroPointD); ++I) Result[I] = Valid;
    return Result;
}

// ---- Ellipses ---------------------------------------------------------------------------

TPointD EllipsePointAtAngle(const TRectD& Rec, double Angle) {
    NormalizeAndSnapAngle(Angle, AngleSnapTolerance);
    const TPointD Mid = Rec.MidPoint();
    // The angle is the ellipse's parameter, not the direction seen from the centre: for a 20 by 10
    // rectangle, 45 degrees gives an offset of (7.07, 3.54), which lies at about 26.6 degrees.
    return {Mid.X + Rec.Width() / 2 * std::cos(Angle), Mid.Y + Rec.Height() / 2 * std::sin(Angle)};
}

double EllipseAngleOfPoint(const TRectD& Rec, const TPointD& Pt) {
    const TPointD Mid = Rec.MidPoint();
    // Stretching y by width over height turns the ellipse into a circle, where the parameter is a
    // plain angle. The offset (7.07, 3.54) in a 20 by 10 rectangle becomes (7.07, 7.07) and gives
    // back 45 degrees.
    return std::atan2(Rec.Width() / Rec.Height() * (Pt.Y - Mid.Y), Pt.X - Mid.X);
}

double RotatedEllipseAngle(const TRectD& Rec, double Rotation, const TPointD& Pt) {
    if (Rec.IsEmpty()) return 0;
    TPointD Unrotated = Pt;
    // Turning the point back is equal to turning the ellipse, and lets the upright formula serve.
    RotatePointAround(Unrotated, Rec.MidPoint(), -Rotation);
    return EllipseAngleOfPoint(Rec, Unrotated);
}

TPointD RotatedEllipseNearestPoint(const TRectD& Rec, double Rotation, const TPointD& Pt) {
    const TPointD Mid = Rec.MidPoint();
    TPointD Unrotated = Pt;
    RotatePointAround(Unrotated, Mid, -Rotation);
    // Gives the point where the ray from the centre through Pt meets the ellipse, up to angle
    // snapping, which in general is not the one at the smallest distance. It is found in the
    // upright position, so it must be turned forward again afterwards.
    TPointD Result = EllipsePointAtAngle(Rec, EllipseAngleOfPoint(Rec, Unrotated));
    RotatePointAround(Result, Mid, Rotation);
    return Result;
}
