// Geometry of the graphics library: sentinels for missing values, point,
// vector and rectangle arithmetic, and building, joining, moving, scaling and
// rotating paths. Angles are radians and y grows downward, so a positive
// angle turns from +x toward +y. Results are new arrays, except for the
// Add..., Join...To, Shift...Rect, Expand... and RotatePoint... operations,
// which change their first argument.
#pragma once

#include <limits>
#include <numbers>

#include "Raster32.h"

// A rectangle by origin and extent (an SVG view box).
struct TRectWH {
    double Left, Top, Width, Height;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    TRectD RectD() const { return {Left, Top, Left + Width, Top + Height}; }
};

// Angles within this of 0, pi or +-pi/2 snap to them: half a degree.
constexpr double AngleSnapTolerance = std::numbers::pi / 360;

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

// ---- Fill rules --------------------------------------------------------------------------

// frPositive fills where the winding sum is negative and frNegative where it
// is positive: the signs of the rasteriser's coverage, whose y grows downward.
enum TFillRule { frEvenOdd, frNonZero, frPositive, frNegative };

// ---- Curves, shapes and dashes -------------------------------------------------------------
// Quadratic sequences are p0 then (control, end) per segment; cubic ones p0
// then (control, control, end). A tolerance <= 0 means
// DefaultBezierTolerance. A curve with a coordinate that is not finite, or
// one that would need more than 2^MaxFlattenDepth pieces per segment to
// come within the tolerance (as many as the steps of the largest circle),
// flattens to an empty path.

constexpr double DefaultBezierTolerance = 0.25;
// The cubic handle length of a quarter ellipse, as a fraction of its radius.
constexpr double CornerHandleFactor = 0.55228475;
constexpr int32_t MaxFlattenDepth = 16;

// Raises Exception "Invalid number of control points for a QBezier" when the
// count does not fit.
TPathD FlattenQuadBezier(const TPathD& Pts, double Tolerance);
TPathD FlattenQuadBezierFrom(const TPointD& FirstPt, const TPathD& CtrlPts, double Tolerance);
TPathD FlattenQuadBezierSegment(const TPointD& P1, const TPointD& P2, const TPointD& P3, double Tolerance);
// The segment's polygon joined to Path in place, as JoinPathTo would join
// FlattenQuadBezierSegment's result (P1 left out when Path ends there).
void AppendFlatQuadBezier(TPathD& Path, const TPointD& P1, const TPointD& P2, const TPointD& P3, double Tolerance);
// Raises Exception "Invalid number of control points for a CBezier" when the
// count does not fit.
TPathD FlattenCubicBezier(const TPathD& Pts, double Tolerance);
TPathD FlattenCubicBezierFrom(const TPointD& FirstPt, const TPathD& CtrlPts, double Tolerance);
TPathD FlattenCubicBezierSegment(const TPointD& P1, const TPointD& P2, const TPointD& P3, const TPointD& P4,
                                 double Tolerance);
void AppendFlatCubicBezier(TPathD& Path, const TPointD& P1, const TPointD& P2, const TPointD& P3, const TPointD& P4,
                           double Tolerance);
TPointD MirrorPointAbout(const TPointD& Pt, const TPointD& Centre);
// Smooth cubic continuations: p0, first control, then (control, end) pairs,
// each next first control the mirror of the previous second control.
TPathD FlattenCubicSpline(const TPathD& Pts, double Tolerance);
TPathD FlattenCubicSplineFrom(const TPointD& PrevCtrlPt, const TPointD& StartPt, const TPathD& Pts, double Tolerance);
// Smooth quadratic continuations: p0, first control, then end points, each
// next control the mirror of the previous one.
TPathD FlattenQuadSpline(const TPathD& Pts, double Tolerance);
TPathD FlattenQuadSplineFrom(const TPointD& PrevCtrlPt, const TPointD& StartPt, const TPathD& Pts, double Tolerance);

// Steps points clockwise on screen from the rightmost; steps < 4 takes a
// count from the ellipse's size.
TPathD EllipsePathSteps(const TRectD& Rec, int32_t Steps);
TPathD EllipsePathScaled(const TRectD& Rec, double Scale);
// From StartAngle to EndAngle clockwise on screen; Scale <= 0 means 4.
TPathD EllipticalArcPath(const TRectD& Rec, double StartAngle, double EndAngle, double Scale);
TPathD RoundedRectPath(const TRectD& Rec, const TPointD& Radius);
// Cuts Path into the dashes of Pattern (dash, gap, dash, ... lengths, all
// positive: otherwise the result is empty). PatternOffset, when given, is
// where in the pattern the path starts and receives where it ended.
TPathsD DashPath(const TPathD& Path, bool Closed, const TArrayOfDouble& Pattern, double* PatternOffset);

// ---- Stroke outlining -----------------------------------------------------------------
// A stroke becomes the polygons that bound it, to be filled with frNonZero:
// one polygon per open path (start cap, one side forward, end cap, the other
// side back), and for a closed path the ring outside it and, when the path is
// wider and taller than the line, the reversed ring inside it. Offsets are
// lineWidth / 2 along the left normals (see UnitNormal); a negative offset
// takes the other side. A miter limit of 0 or below means 4, and one below 2
// means 2 (1 for jsMiterOrBevel). Past the limit jsMiter squares the corner
// off and jsMiterOrBevel cuts it straight (a bevel). Scale is the
// magnification the outline will later get (0 means 1): it decides when a
// line is thin and how many steps round joins and caps take.

// The thinnest stroke: the outliners never offset by less than half of it.
constexpr double MinStrokeWidth = 0.5;

enum TJoinStyle { jsAuto, jsSquare, jsButt, jsMiter, jsRound, jsMiterOrBevel };
enum TLineEndStyle { lesClosedPolygon = 0, lesButt = 1, lesSquare = 2, lesRound = 3 };

// One entry per path for open end styles (empty where a path gives
// nothing); the rings of every path for lesClosedPolygon. A path of one
// point becomes a circle of diameter LineWidth.
TPathsD OutlinePaths(const TPathsD& Paths, double LineWidth, TJoinStyle JoinStyle, TLineEndStyle EndStyle,
                     double MiterLimit, double Scale);
TPathD OutlineOpenPath(const TPathD& Path, double LineWidth, TJoinStyle JoinStyle, TLineEndStyle EndStyle,
                       double MiterLimit, double Scale);
TPathsD OutlineClosedPath(const TPathD& Path, double LineWidth, TJoinStyle JoinStyle, double MiterLimit, double Scale);
// The path offset by Delta, with joins on the side that turns away; Normals
// empty means PathUnitNormals of the path.
TPathD OutlinePathCore(const TPathD& Path, const TPathD& Normals, double Delta, TJoinStyle JoinStyle, double MiterLimit,
                       double Scale, bool IsOpen);
