// Geometry of the graphics library: sentinels for missing values, point,
// vector and rectangle arithmetic, and building, joining, moving, scaling and
// rotating paths. Angles are radians and y grows downward, so a positive
// angle turns from +x toward +y. Results are new arrays, except for the
// Add..., Join...To, Shift...Rect, Expand... and RotatePoint... operations,
// which change their first argument.
#pragma once

#include <limits>

#include "Raster32.h"

// A rectangle by origin and extent (an SVG view box).
struct TRectWH {
    double Left, Top, Width, Height;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    TRectD RectD() const { return {Left, Top, Left + Width, Top + Height}; }
};

constexpr int32_t InvalidIntValue = -2147483647;
constexpr double InvalidDoubleValue = -std::numeric_limits<double>::infinity();
constexpr TPointD InvalidPointDValue = {InvalidDoubleValue, InvalidDoubleValue};
constexpr TPointD ZeroPointD = {0, 0};
constexpr TRectD ZeroRectD = {0, 0, 0, 0};

// ---- Values and points ----------------------------------------------------------

TRectWH MakeRectWH(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
bool IsSameRect(const TRect& A, const TRect& B);
TRect MakeRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
TPoint MakePoint(int32_t X, int32_t Y);
inline bool IsValidInt(int32_t Value) { return Value != InvalidIntValue; }
inline bool IsValidDouble(double Value) { return Value != InvalidDoubleValue; }
bool IsValidPointD(const TPointD& Pt);
TPoint PointDToPoint(const TPointD& Pt);
inline bool PointsEqual(const TPointD& A, const TPointD& B) { return A.X == B.X && A.Y == B.Y; }
// Strictly nearer than the square root of SqrDist.
bool PointsWithinSqrDist(const TPointD& A, const TPointD& B, double SqrDist);
inline bool NearZero(double Value, double Epsilon) { return std::abs(Value) < Epsilon; }
inline bool NearOne(double Value, double Epsilon) { return std::abs(Value - 1) < Epsilon; }
void SinAndCos(double Angle, double& SinA, double& CosA);
inline double MeanOfTwo(double A, double B) { return (A + B) / 2; }
double CrossProduct(const TPointD& Va, const TPointD& Vb);
double DotProduct(const TPointD& Va, const TPointD& Vb);
// From Pt1 toward Pt2; ZeroPointD for equal points.
TPointD UnitVector(const TPointD& Pt1, const TPointD& Pt2);
// The normal to the left of Pt1 -> Pt2 (screen coordinates); false when the
// points are too close to make one.
bool UnitNormal(const TPointD& Pt1, const TPointD& Pt2, TPointD& Norm);
TPointD NormalizeVector(const TPointD& V);
TPointD AverageUnitVector(const TPointD& Va, const TPointD& Vb);
TPointD ShiftPoint(const TPointD& Pt, double Dx, double Dy);
TPointD ScalePointUniform(const TPointD& Pt, double Scale);
TPointD ScalePointXY(const TPointD& Pt, double Sx, double Sy);
void RotatePointSinCos(TPointD& Pt, const TPointD& Centre, double SinA, double CosA);
void RotatePointAround(TPointD& Pt, const TPointD& Centre, double Angle);
double AngleBetweenPoints(const TPointD& Pt1, const TPointD& Pt2);
// Where the infinite lines A1-A2 and B1-B2 cross; InvalidPointDValue for
// parallel lines.
TPointD LineIntersectionPoint(const TPointD& A1, const TPointD& A2, const TPointD& B1, const TPointD& B2);
// Straight steps that approximate a full circle of this radius (unrounded).
double CircleStepCount(double Radius);

// ---- Rectangles -----------------------------------------------------------------------

// The smallest integer rectangle holding Rec (with a little slack for
// rounding noise).
TRect RectDToRect(const TRectD& Rec);
void ShiftRect(TRect& Rec, int32_t Dx, int32_t Dy);
void ShiftRectD(TRectD& Rec, double Dx, double Dy);
TPointD RectDCenter(const TRectD& Rec);
// An empty rectangle adds nothing.
TRect CombineRects(const TRect& A, const TRect& B);
TRectD CombineRectDs(const TRectD& A, const TRectD& B);
TRectD ScaleRectDUniform(const TRectD& Rec, double Scale);
void ExpandRectD(TRectD& Rec, double Dx, double Dy);
// The four corners clockwise from the top left.
TPathD PathFromRect(const TRect& Rec);
TPathD PathFromRectD(const TRectD& Rec);
TPathD PathFromLTRB(double Left, double Top, double Right, double Bottom);
// True for four points whose edges alternate between horizontal and
// vertical; Rec is then their integer bounds.
bool IsAxisAlignedRectPath(const TPathD& Path, TRect& Rec);
bool IsAxisAlignedRectPaths(const TPathsD& Paths, TRect& Rec);
// ZeroRectD when there is no point.
TRectD PathBoundsD(const TPathD& Path);
TRectD PathsBoundsD(const TPathsD& Paths);
TRect PathBoundsRect(const TPathD& Path);
TRect PathsBoundsRect(const TPathsD& Paths);

// ---- Paths ------------------------------------------------------------------------------

TPathD SinglePointPath(const TPointD& Pt);
TPathD PrependPointToPath(const TPointD& Pt, const TPathD& Path);
void PrependPoint(const TPointD& Pt, const TPathD& Path, TPathD& Result);
void AddPointToPath(TPathD& Path, const TPointD& Pt);
// Appends a copy; an empty path adds nothing.
void AddPathToPaths(TPathsD& Paths, const TPathD& Path);
// Appends a copy of every path, empty ones too.
void AddPathsToPaths(TPathsD& Paths, const TPathsD& More);
// Appends one entry holding a copy of Paths.
void AddPathsToArray(TArrayOfPathsD& Arr, const TPathsD& Paths);
// Appends Added; a first point equal to the path's last stands once.
void JoinPathTo(TPathD& Path, const TPathD& Added);
// All points in order; a path's first point equal to the previous path's
// last stands once.
TPathD JoinPathsToPath(const TPathsD& Paths);
TPathsD DuplicatePaths(const TPathsD& Paths);
TPathD ReversedPath(const TPathD& Path);
TPathD ShiftPath(const TPathD& Path, double Dx, double Dy);
TPathsD ShiftPaths(const TPathsD& Paths, double Dx, double Dy);
// Empty when either scale is 0.
TPathD ScalePathXY(const TPathD& Path, double Sx, double Sy);
TPathD ScalePathUniform(const TPathD& Path, double Scale);
TPathsD ScalePathsXY(const TPathsD& Paths, double Sx, double Sy);
TPathsD ScalePathsUniform(const TPathsD& Paths, double Scale);
TPathD RotatePathSinCos(const TPathD& Path, const TPointD& Centre, double SinA, double CosA);
TPathD RotatePathAround(const TPathD& Path, const TPointD& Centre, double Angle);
// An invalid Centre turns the paths about the middle of their bounds; an
// invalid Angle leaves them.
TPathsD RotatePathsAround(const TPathsD& Paths, const TPointD& Centre, double Angle);
// Drops each point within MinDist of the last kept one (and, when closed, a
// last point within MinDist of the first).
TPathD RemoveNearDuplicates(const TPathD& Path, double MinDist, bool IsClosed);
TPathsD RemoveNearDuplicatesPaths(const TPathsD& Paths, double MinDist, bool IsClosed);
// Per point, the unit vector toward the next distinct point, wrapping round.
TPathD PathUnitVectors(const TPathD& Path);
// Per edge of the closed path, its unit normal; an edge too short for one
// takes its neighbour's.
TPathD PathUnitNormals(const TPathD& Path);

// ---- Ellipses (inscribed in a rectangle) ------------------------------------------------

TPointD EllipsePointAtAngle(const TRectD& Rec, double Angle);
// The parametric angle of Pt.
double EllipseAngleOfPoint(const TRectD& Rec, const TPointD& Pt);
double RotatedEllipseAngle(const TRectD& Rec, double Rotation, const TPointD& Pt);
TPointD RotatedEllipseNearestPoint(const TRectD& Rec, double Rotation, const TPointD& Pt);
