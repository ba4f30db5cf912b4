/*
 * Parses SVG path data into sub-paths of typed segments, and turns those into flattened polylines,
 * bounds or path text again. TPathDataParser walks the text once and appends segments that hold a
 * start point and absolute control points. A segment builds its flat path on demand and drops it
 * when its own geometry changes. Curves flatten at the scale pending in their sub-path, which
 * GetFlattenedPath raises before it asks the segments. Smooth segments take a control point from
 * the segment before them, so the order and index of segments matter.
 */
#include "svg/Path.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <type_traits>

#include "frame/SysUtils.h"
#include "graphics/Transform.h"

namespace {

constexpr double RadToDeg = 57.29577951308232;
constexpr double Pi = std::numbers::pi;

// "%1.*f" without trailing zeros (nor a trailing ".").
UTF8String FormatNumber(double Value, int32_t DecimalPrec) {
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%1.*f", int(DecimalPrec), Value);
    UTF8String Text = Buf;
    // Only zeros after a point may go: "2.500" becomes "2.5" and "3.00" becomes "3", while "100"
    // at precision 0 has no point and stays whole. The point also ends the loop.
    if (Text.find('.') != UTF8String::npos) {
        while (Text.back() == '0') Text.pop_back();
        if (Text.back() == '.') Text.pop_back();
    }
    return Text;
}

UTF8String FormatPoint(const TPointD& Pt, int32_t DecimalPrec) {
    return FormatNumber(Pt.X, DecimalPrec) + "," + FormatNumber(Pt.Y, DecimalPrec) + " ";
}

TPointD Minus(const TPointD& A, const TPointD& B) { return {A.X - B.X, A.Y - B.Y}; }

void ScalePathInPlace(TPathD& Path, double Value) {
    for (TPointD& Pt : Path) Pt = ScalePointUniform(Pt, Value);
}

void ShiftPathInPlace(TPathD& Path, double Dx, double Dy) {
    for (TPointD& Pt : Path) Pt = ShiftPoint(Pt, Dx, Dy);
}

}  // namespace

// ---- Segments -----------------------------------------------------------------

TSvgPathSeg::TSvgPathSeg(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : fParent(Parent), fOwner(Parent->Parent()), fIdx(Idx), fFirstPt(FirstPt) {}

void TSvgPathSeg::EnsureFlatPath() {
    // An empty flat path is the mark for "not built", which is why each change of geometry clears
    // it.
    if (fFlatPath.empty()) BuildFlatPath();
}

const TPathD& TSvgPathSeg::FlatPath() {
    EnsureFlatPath();
    return fFlatPath;
}

void TSvgPathSeg::ScaleSeg(double Value) {
    // A factor of 0 would collapse the points for good, so it is ignored like 1.
    if (Value == 0 || Value == 1) return;
    ScalePathInPlace(fCtrlPts, Value);
    fFirstPt = ScalePointUniform(fFirstPt, Value);
    fFlatPath.clear();
}

void TSvgPathSeg::SetCtrlPts(const TPathD& Pts) {
    fCtrlPts = Pts;
    fFlatPath.clear();
}

// fCtrlPts leaves out the start point, so it is put in front before measuring.
TRectD TSvgPathSeg::GetCtrlBounds() const { return PathBoundsD(PrependPointToPath(fFirstPt, fCtrlPts)); }

void TSvgPathSeg::Offset(double Dx, double Dy) {
    fFirstPt = ShiftPoint(fFirstPt, Dx, Dy);
    ShiftPathInPlace(fCtrlPts, Dx, Dy);
    fFlatPath.clear();
}

bool TSvgPathSeg::ExtendSeg(const TPathD& Pts) {
    // Only whole repetitions are taken: with fExtend 3, six more points are accepted and four are
    // refused. A segment whose fExtend is not above 0 cannot grow.
    if (Pts.empty() || fExtend <= 0 || Pts.size() % size_t(fExtend) != 0) return false;
    JoinPathTo(fCtrlPts, Pts);
    fFlatPath.clear();
    return true;
}

// Maps a stored point back to the coordinates of the path text by taking off the sub-path's offset
// first and then dividing by the path's scale. With offset 10 and scale 2, a stored x of 30 is
// written as 10. No owner or a scale of 0 counts as 1, which avoids a division by zero.
TPointD TSvgPathSeg::OutputPoint(const TPointD& Pt) const {
    const double Scale = fOwner && fOwner->Scale() != 0 ? fOwner->Scale() : 1;
    return ScalePointUniform(Minus(Pt, fParent->PathOffset()), 1 / Scale);
}

void TSvgStraightSeg::BuildFlatPath() { PrependPoint(fFirstPt, fCtrlPts, fFlatPath); }

// In relative form each point is measured from the one before it: from 5,5 the points 10,10 and
// 20,15 give "l 5,5 10,5 ".
UTF8String TSvgStraightSeg::PointsText(char Letter, bool Relative, int32_t DecimalPrec) const {
    UTF8String Text{Letter, ' '};
    TPointD Ref = OutputPoint(fFirstPt);
    for (const TPointD& Pt : fCtrlPts) {
        const TPointD Out = OutputPoint(Pt);
        Text += FormatPoint(Relative ? Minus(Out, Ref) : Out, DecimalPrec);
        Ref = Out;
    }
    return Text;
}

// Works like PointsText for one coordinate: x when Horz is set, otherwise y. The other coordinate
// does not change along such a line and is not written.
UTF8String TSvgStraightSeg::AxisText(char Letter, bool Relative, int32_t DecimalPrec, bool Horz) const {
    UTF8String Text{Letter, ' '};
    auto Coord = [this, Horz](const TPointD& Pt) { return Horz ? OutputPoint(Pt).X : OutputPoint(Pt).Y; };
    double Ref = Coord(fFirstPt);
    for (const TPointD& Pt : fCtrlPts) {
        const double V = Coord(Pt);
        Text += FormatNumber(Relative ? V - Ref : V, DecimalPrec) + " ";
        Ref = V;
    }
    return Text;
}

TSvgLSegment::TSvgLSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgStraightSeg(Parent, Idx, FirstPt) {
    // fExtend is the number of points in one repetition of the command; ExtendSeg and WholeGroups
    // divide by it.
    fSegType = stLine, fExtend = 1;
}

UTF8String TSvgLSegment::GetStringDef(bool Relative, int32_t DecimalPrec) const {
    return PointsText(Relative ? 'l' : 'L', Relative, DecimalPrec);
}

TSvgHSegment::TSvgHSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgStraightSeg(Parent, Idx, FirstPt) {
    fSegType = stHorz, fExtend = 1;
}

UTF8String TSvgHSegment::GetStringDef(bool Relative, int32_t DecimalPrec) const {
    return AxisText(Relative ? 'h' : 'H', Relative, DecimalPrec, true);
}

TSvgVSegment::TSvgVSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgStraightSeg(Parent, Idx, FirstPt) {
    fSegType = stVert, fExtend = 1;
}

UTF8String TSvgVSegment::GetStringDef(bool Relative, int32_t DecimalPrec) const {
    return AxisText(Relative ? 'v' : 'V', Relative, DecimalPrec, false);
}

TSvgZSegment::TSvgZSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgStraightSeg(Parent, Idx, FirstPt) {
    fSegType = stClose;
}

TSvgCurvedSeg::TSvgCurvedSeg(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgPathSeg(Parent, Idx, FirstPt) {}

// Rebuilds a curve only when a finer one is wanted: a path flattened at scale 2 also serves a
// request at 1, but a request at 4 clears it first.
void TSvgCurvedSeg::EnsureFlatPath() {
    const double SubPathScale = fParent->PendingScale();
    if (pendingScale < SubPathScale) {
        pendingScale = SubPathScale;
        fFlatPath.clear();
    }
    TSvgPathSeg::EnsureFlatPath();
}

TPointD TSvgCurvedSeg::GetLastCtrlPt() const {
    // In a group the last but one point is the control point next to the end point, both for cubic
    // and quadratic curves. Types that store end points only must override this, as TSvgTSegment
    // does.
    return fCtrlPts.size() >= 2 ? fCtrlPts[fCtrlPts.size() - 2] : fFirstPt;
}

TPathD TSvgCurvedSeg::WholeGroups() const {
    TPathD Pts = fCtrlPts;
    // Drops an incomplete last group, so 7 points with fExtend 3 leave 6. The modulo needs an
    // fExtend above 0.
    Pts.resize(Pts.size() - Pts.size() % size_t(fExtend));
    return Pts;
}

// Finds the control point that a smooth segment mirrors. If the previous segment is of neither
// kind, or there is none, the result is the start point, which mirrors onto itself.
TPointD TSvgCurvedSeg::GetPrevCtrlPt(TSvgPathSegType Kind1, TSvgPathSegType Kind2) const {
    if (fIdx == 0) return fFirstPt;
    const TSvgPathSeg* Prev = fParent->GetSeg(fIdx - 1);
    if (Prev->SegType() != Kind1 && Prev->SegType() != Kind2) return fFirstPt;
    // The cast holds only while callers pass curve kinds, since straight segments are not
    // TSvgCurvedSeg.
    return static_cast<const TSvgCurvedSeg*>(Prev)->GetLastCtrlPt();
}

UTF8String TSvgCurvedSeg::GroupsText(char Letter, bool Relative, int32_t DecimalPrec, int32_t Step) const {
    UTF8String Text{Letter, ' '};
    TPointD Ref = OutputPoint(fFirstPt);
    for (size_t I = 0; I < fCtrlPts.size(); ++I) {
        const TPointD Out = OutputPoint(fCtrlPts[I]);
        Text += FormatPoint(Relative ? Minus(Out, Ref) : Out, DecimalPrec);
        // The reference moves on only at the end of a group, because SVG measures all points of a
        // relative group from the group's start. With Step 3 from 0,0, the points 1,1 2,1 3,0 4,1
        // 5,1 6,0 are written as 1,1 2,1 3,0 1,1 2,1 3,0.
        if ((I + 1) % size_t(Step) == 0) Ref = Out;
    }
    return Text;
}

TSvgCSegment::TSvgCSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgCurvedSeg(Parent, Idx, FirstPt) {
    fSegType = stCBezier, fExtend = 3;
}

TPathD TSvgCSegment::GetOnPathCtrlPts() const {
    TPathD Pts;
    // Each group is two control points and an end point, so the points on the curve sit at 2, 5, 8
    // and so on.
    for (size_t I = 2; I < fCtrlPts.size(); I += 3) Pts.push_back(fCtrlPts[I]);
    return Pts;
}

UTF8String TSvgCSegment::GetStringDef(bool Relative, int32_t DecimalPrec) const {
    return GroupsText(Relative ? 'c' : 'C', Relative, DecimalPrec, 3);
}

void TSvgCSegment::BuildFlatPath() {
    const TPathD Pts = WholeGroups();
    if (Pts.empty()) return;
    fFlatPath = FlattenCubicBezierFrom(fFirstPt, Pts, Tolerance());
}

TSvgQSegment::TSvgQSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgCurvedSeg(Parent, Idx, FirstPt) {
    fSegType = stQBezier, fExtend = 2;
}

namespace {
// Picks the end points of two-point groups, at indexes 1, 3, 5; the quadratic and the smooth cubic
// segment share this layout.
TPathD EverySecondFromOne(const TPathD& CtrlPts) {
    TPathD Pts;
    for (size_t I = 1; I < CtrlPts.size(); I += 2) Pts.push_back(CtrlPts[I]);
    return Pts;
}
}  // namespace

TPathD TSvgQSegment::GetOnPathCtrlPts() const { return EverySecondFromOne(fCtrlPts); }

UTF8String TSvgQSegment::GetStringDef(bool Relative, int32_t DecimalPrec) const {
    return GroupsText(Relative ? 'q' : 'Q', Relative, DecimalPrec, 2);
}

void TSvgQSegment::BuildFlatPath() {
    const TPathD Pts = WholeGroups();
    if (Pts.empty()) return;
    fFlatPath = FlattenQuadBezierFrom(fFirstPt, Pts, Tolerance());
}

TSvgSSegment::TSvgSSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgCurvedSeg(Parent, Idx, FirstPt) {
    fSegType = stCSpline, fExtend = 2;
}

TPathD TSvgSSegment::GetOnPathCtrlPts() const { return EverySecondFromOne(fCtrlPts); }

UTF8String TSvgSSegment::GetStringDef(bool Relative, int32_t DecimalPrec) const {
    return GroupsText(Relative ? 's' : 'S', Relative, DecimalPrec, 2);
}

void TSvgSSegment::BuildFlatPath() {
    const TPathD Pts = WholeGroups();
    if (Pts.empty()) return;
    // The previous segment is asked for its control points only, so it need not be flattened
    // itself.
    fFlatPath = FlattenCubicSplineFrom(GetPrevCtrlPt(stCBezier, stCSpline), fFirstPt, Pts, Tolerance());
}

TSvgTSegment::TSvgTSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgCurvedSeg(Parent, Idx, FirstPt) {
    fSegType = stQSpline, fExtend = 1;
}

// The control points of this type are implied, not stored, so they are worked out by mirroring
// along the end points. With start 10,0 and a previous control point 5,5 the first is 15,-5; for
// the end points 20,0 and 30,0 the next is 25,5, which is returned. A run of such segments
// recurses back to the first one that does not follow a quadratic kind.
TPointD TSvgTSegment::GetLastCtrlPt() const {
    TPointD Ctrl = MirrorPointAbout(GetPrevCtrlPt(stQBezier, stQSpline), fFirstPt);
    for (size_t I = 0; I + 1 < fCtrlPts.size(); ++I) Ctrl = MirrorPointAbout(Ctrl, fCtrlPts[I]);
    return Ctrl;
}

UTF8String TSvgTSegment::GetStringDef(bool Relative, int32_t DecimalPrec) const {
    return GroupsText(Relative ? 't' : 'T', Relative, DecimalPrec, 1);
}

void TSvgTSegment::BuildFlatPath() {
    // fExtend is 1 here, so there is no incomplete group to cut off.
    if (fCtrlPts.empty()) return;
    fFlatPath = FlattenQuadSplineFrom(GetPrevCtrlPt(stQBezier, stQSpline), fFirstPt, fCtrlPts, Tolerance());
}

TSvgASegment::TSvgASegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt)
    : TSvgCurvedSeg(Parent, Idx, FirstPt) {
    fSegType = stArc;
}

void TSvgASegment::ScaleSeg(double Value) {
    // The check is repeated because the base class's early return would not keep the arc data
    // below from being scaled by 0.
    if (Value == 0 || Value == 1) return;
    TSvgPathSeg::ScaleSeg(Value);
    fArcInfo.rec = ScaleRectDUniform(fArcInfo.rec, Value);
    fArcInfo.startPos = ScalePointUniform(fArcInfo.startPos, Value);
    fArcInfo.endPos = ScalePointUniform(fArcInfo.endPos, Value);
}

void TSvgASegment::Offset(double Dx, double Dy) {
    TSvgPathSeg::Offset(Dx, Dy);
    ShiftRectD(fArcInfo.rec, Dx, Dy);
    fArcInfo.startPos = ShiftPoint(fArcInfo.startPos, Dx, Dy);
    fArcInfo.endPos = ShiftPoint(fArcInfo.endPos, Dx, Dy);
}

double TSvgASegment::GetStartAngle() const {
    // The angles are derived from the stored points at each call, so scaling and shifting have no
    // angles to update.
    return RotatedEllipseAngle(fArcInfo.rec, fArcInfo.rectAngle, fArcInfo.startPos);
}

double TSvgASegment::GetEndAngle() const {
    return RotatedEllipseAngle(fArcInfo.rec, fArcInfo.rectAngle, fArcInfo.endPos);
}

// Fits both points to the ellipse, then keeps the given start fixed, so that the arc still joins
// the segment before it. If the nearest point on the ellipse is more than 0.1 away (0.01 squared),
// the ellipse and the end move by the difference: a start of 0,0 with nearest point 1,0 shifts
// them by -1,0.
void TSvgASegment::SetArcInfo(const TArcInfo& Value) {
    fArcInfo = Value;
    const TPointD Moved = RotatedEllipseNearestPoint(Value.rec, Value.rectAngle, Value.startPos);
    fArcInfo.endPos = RotatedEllipseNearestPoint(Value.rec, Value.rectAngle, Value.endPos);
    if (!PointsWithinSqrDist(Moved, Value.startPos, 0.01)) {
        const TPointD Shift = Minus(Value.startPos, Moved);
        ShiftRectD(fArcInfo.rec, Shift.X, Shift.Y);
        fArcInfo.endPos = ShiftPoint(fArcInfo.endPos, Shift.X, Shift.Y);
    }
    BuildCtrlPts();
}

// Builds five handles in fixed order: start, a side midpoint, centre, a top or bottom midpoint,
// end. The midpoints chosen are those farther from the start, compared in the unrotated frame and
// then turned back by the ellipse's angle.
void TSvgASegment::BuildCtrlPts() {
    const TRectD& Rec = fArcInfo.rec;
    const TPointD Centre = Rec.MidPoint();
    TPointD Start = fArcInfo.startPos;
    RotatePointAround(Start, Centre, -fArcInfo.rectAngle);
    auto SqrDist = [&Start](double X, double Y) { return (Start.X - X) * (Start.X - X) + (Start.Y - Y) * (Start.Y - Y); };
    const double DiffX = SqrDist(Rec.Left, Centre.Y) - SqrDist(Rec.Right, Centre.Y);
    // On a near tie the earlier choice stays, so the handle does not jump. For a box 0,0 to 10,10
    // and start 10,5, DiffX is 100 and picks the left side, while DiffY is 0 and leaves fRectTop
    // alone.
    if (!NearZero(DiffX, 0.01)) fRectLeft = DiffX > 0;
    const double DiffY = SqrDist(Centre.X, Rec.Top) - SqrDist(Centre.X, Rec.Bottom);
    if (!NearZero(DiffY, 0.01)) fRectTop = DiffY > 0;
    TPointD Side = {fRectLeft ? Rec.Left : Rec.Right, Centre.Y};
    TPointD TopBottom = {Centre.X, fRectTop ? Rec.Top : Rec.Bottom};
    RotatePointAround(Side, Centre, fArcInfo.rectAngle);
    RotatePointAround(TopBottom, Centre, fArcInfo.rectAngle);
    fCtrlPts = TPathD{fArcInfo.startPos, Side, Centre, TopBottom, fArcInfo.endPos};
    fFlatPath.clear();
}

void TSvgASegment::BuildFlatPath() {
    const double Start = GetStartAngle(), End = GetEndAngle();
    // A counter-clockwise arc is built from end to start and then reversed, so that the points
    // still run from start to end.
    if (fArcInfo.sweepClockW)
        fFlatPath = EllipticalArcPath(fArcInfo.rec, Start, End, pendingScale);
    else
        fFlatPath = ReversedPath(EllipticalArcPath(fArcInfo.rec, End, Start, pendingScale));
    // The arc was built on the upright box, so the turn comes last, about the box's centre.
    if (fArcInfo.rectAngle != 0) fFlatPath = RotatePathAround(fFlatPath, fArcInfo.rec.MidPoint(), fArcInfo.rectAngle);
}

UTF8String TSvgASegment::GetStringDef(bool Relative, int32_t DecimalPrec) const {
    const double Scale = fOwner && fOwner->Scale() != 0 ? fOwner->Scale() : 1;
    UTF8String Text = Relative ? "a " : "A ";
    // The radii are half the box's size; as lengths they need the scale undone but not the offset.
    Text += FormatNumber(fArcInfo.rec.Width() * 0.5 / Scale, DecimalPrec) + ",";
    Text += FormatNumber(fArcInfo.rec.Height() * 0.5 / Scale, DecimalPrec) + " ";
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%1.0f ", fArcInfo.rectAngle * RadToDeg);
    Text += Buf;
    // Span is the clockwise way from start to end, brought into one turn: from 350 to 10 degrees
    // it is -340 and becomes 20.
    double Span = GetEndAngle() - GetStartAngle();
    if (Span < 0) Span += 2 * Pi;
    // The flags are large-arc, then sweep. A counter-clockwise arc covers the rest of the turn, so
    // its large-arc flag is the opposite: a Span of 270 degrees gives "1 1" clockwise, but "0 0"
    // the other way, where only 90 degrees are drawn.
    if (fArcInfo.sweepClockW)
        Text += Span >= Pi ? "1 1 " : "0 1 ";
    else
        Text += Span >= Pi ? "0 0 " : "1 0 ";
    const TPointD End = OutputPoint(fArcInfo.endPos);
    return Text + FormatPoint(Relative ? Minus(End, OutputPoint(fArcInfo.startPos)) : End, DecimalPrec);
}

// ---- Sub-paths ------------------------------------------------------------------

void TSvgSubPath::Clear() {
    fSegs.clear();
    fSegsCount = 0;
    fPathOffset = {0, 0};
}

TSvgPathSeg* TSvgSubPath::GetSeg(int32_t Index) const {
    // fSegsCount has to match the size of fSegs, so code that adds or removes segments must change
    // both.
    if (Index < 0 || Index >= fSegsCount) throw Exception(L"TSvgSubPath.GetSeg range error");
    return fSegs[size_t(Index)].get();
}

TPointD TSvgSubPath::GetFirstPt() const { return fSegsCount > 0 ? fSegs[0]->FirstPt() : TPointD{0, 0}; }

void TSvgSubPath::Reserve(int32_t Capacity) {
    if (Capacity > 0) fSegs.reserve(size_t(Capacity));
}

void TSvgSubPath::Trim() { fSegs.shrink_to_fit(); }

template <class TSeg>
TSeg* TSvgSubPath::Append(const TPointD& StartPt) {
    // Grows in steps of at least 1, 3, 7 and so on when the reserved capacity turns out too small.
    if (fSegs.size() == fSegs.capacity()) fSegs.reserve(fSegs.size() * 2 + 1);
    // The segment's index is the count before it is added; GetPrevCtrlPt relies on it to find the
    // neighbour.
    auto Seg = std::make_unique<TSeg>(this, fSegsCount, StartPt);
    TSeg* Result = Seg.get();
    if constexpr (std::is_base_of_v<TSvgCurvedSeg, TSeg>) {
        // Until the first flattening there is no scale of the sub-path's own.
        if (fPendingScale > 0) Result->pendingScale = fPendingScale;
    }
    fSegs.push_back(std::move(Seg));
    ++fSegsCount;
    return Result;
}

TSvgPathSeg* TSvgSubPath::AddSeg(TSvgPathSegType SegType, const TPointD& StartPt, const TPathD& Pts) {
    TSvgPathSeg* Seg;
    switch (SegType) {
    case stLine: Seg = Append<TSvgLSegment>(StartPt); break;
    case stHorz: Seg = Append<TSvgHSegment>(StartPt); break;
    case stVert: Seg = Append<TSvgVSegment>(StartPt); break;
    case stQBezier: Seg = Append<TSvgQSegment>(StartPt); break;
    case stCBezier: Seg = Append<TSvgCSegment>(StartPt); break;
    case stQSpline: Seg = Append<TSvgTSegment>(StartPt); break;
    case stCSpline: Seg = Append<TSvgSSegment>(StartPt); break;
    // Arcs and closes end up here, before anything is appended: they need data that this signature
    // lacks and go through AddASeg and AddZSeg.
    default: throw Exception(L"TSvgSubPath.AddSeg error");
    }
    Seg->SetCtrlPts(Pts);
    return Seg;
}

TSvgHSegment* TSvgSubPath::AddHSeg(const TPointD& StartPt, const TPathD& Pts) {
    // The cast holds because AddSeg makes a TSvgHSegment for stHorz.
    return static_cast<TSvgHSegment*>(AddSeg(stHorz, StartPt, Pts));
}

TSvgVSegment* TSvgSubPath::AddVSeg(const TPointD& StartPt, const TPathD& Pts) {
    return static_cast<TSvgVSegment*>(AddSeg(stVert, StartPt, Pts));
}

TSvgASegment* TSvgSubPath::AddASeg(const TPointD& StartPt, const TPointD& EndPt, const TRectD& Rec, double Angle,
                                   bool IsClockwise) {
    TSvgASegment* Seg = Append<TSvgASegment>(StartPt);
    // The arc data is stored as given, without the fitting that SetArcInfo does, so Rec must
    // already pass through both points.
    Seg->fArcInfo = {Rec, StartPt, EndPt, Angle, IsClockwise};
    Seg->BuildCtrlPts();
    return Seg;
}

// EndPt is where the pen stands and FirstPt where the sub-path began; the close is stored as a
// straight line from one to the other, so it is flattened like any other line.
TSvgZSegment* TSvgSubPath::AddZSeg(const TPointD& EndPt, const TPointD& FirstPt) {
    TSvgZSegment* Seg = Append<TSvgZSegment>(EndPt);
    Seg->SetCtrlPts(TPathD{FirstPt});
    isClosed = true;
    return Seg;
}

TPathD TSvgSubPath::GetFlattenedPath(double PendingScale) {
    if (PendingScale <= 0) PendingScale = 1;
    // Must precede the loop, since curves read this scale while they flatten. It is only ever
    // raised here: after a call with 4, a call with 1 returns the finer points.
    if (PendingScale > fPendingScale) fPendingScale = PendingScale;
    TPathD Result;
    for (int32_t I = 0; I < fSegsCount; ++I) JoinPathTo(Result, fSegs[size_t(I)]->FlatPath());
    return Result;
}

TPathD TSvgSubPath::GetSimplePath() const {
    // Begins with the start point, because segments list only the points after it.
    TPathD Result{GetFirstPt()};
    for (int32_t I = 0; I < fSegsCount; ++I) JoinPathTo(Result, fSegs[size_t(I)]->GetOnPathCtrlPts());
    return Result;
}

TRectD TSvgSubPath::GetBounds() const {
    TPathD All;
    // Reads only what is already flattened, since a const method cannot build it. Call
    // GetFlattenedPath first, or segments not yet built add nothing.
    for (int32_t I = 0; I < fSegsCount; ++I) JoinPathTo(All, fSegs[size_t(I)]->CachedFlatPath());
    return PathBoundsD(All);
}

// ---- Paths -------------------------------------------------------------------------

void TSvgPath::Clear() {
    // Destroys the sub-paths, so pointers handed out by AddPath and GetPath end here.
    fSubPaths.clear();
    fPathScale = 1.0;
}

TSvgSubPath* TSvgPath::AddPath(int32_t SegsCapacity) {
    // Each sub-path has its own allocation, so a returned pointer stays valid while the list
    // grows; the path keeps ownership.
    fSubPaths.push_back(std::make_unique<TSvgSubPath>(this));
    fSubPaths.back()->Reserve(SegsCapacity);
    return fSubPaths.back().get();
}

TSvgSubPath* TSvgPath::GetPath(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw Exception(L"TSvgPath.GetPath range error");
    return fSubPaths[size_t(Index)].get();
}

TRectD TSvgPath::Bounds() {
    TPathD All;
    for (auto& SubPath : fSubPaths) {
        // Flattening may fill the segments' caches, which is why this method is not const.
        const TPathD Flat = SubPath->GetFlattenedPath(1);
        All.insert(All.end(), Flat.begin(), Flat.end());
    }
    return PathBoundsD(All);
}

TRectD TSvgPath::CtrlBounds() const {
    TPathD All;
    for (auto& SubPath : fSubPaths) {
        All.push_back(SubPath->GetFirstPt());
        for (int32_t I = 0; I < SubPath->Count(); ++I) {
            const TPathD& Pts = SubPath->GetSeg(I)->CtrlPts();
            All.insert(All.end(), Pts.begin(), Pts.end());
        }
    }
    TRectD Rec = PathBoundsD(All);
    // Gives a box without width or height a size of 1 around the line: a vertical line at x 5
    // spans 4.5 to 5.5.
    if (Rec.Right <= Rec.Left) {
        Rec.Left -= 0.5;
        Rec.Right = Rec.Left + 1;
    } else if (Rec.Bottom <= Rec.Top) {
        Rec.Top -= 0.5;
        Rec.Bottom = Rec.Top + 1;
    }
    return Rec;
}

// ---- Arcs --------------------------------------------------------------------------

TRectD ArcBoundingRect(const TPointD& P1, const TPointD& P2, TPointD Radii, double Phi, bool LargeArc, bool Sweep) {
    // Follows SVG's conversion from end points to centre. For 0,0 to 10,10 with radii 10, angle 0,
    // a small arc and sweep on, K is 1, the centre is 0,10 and the box is -10,0 to 10,20.
    double Rx = std::abs(Radii.X), Ry = std::abs(Radii.Y);
    if (Rx == 0 || Ry == 0) return ZeroRectD;
    double S, C;
    SinAndCos(Phi, S, C);
    const double Dx = (P1.X - P2.X) / 2, Dy = (P1.Y - P2.Y) / 2;
    // Half the chord, turned into the ellipse's own axes.
    const double X1 = C * Dx + S * Dy, Y1 = C * Dy - S * Dx;
    const double L = X1 * X1 / (Rx * Rx) + Y1 * Y1 / (Ry * Ry);
    // Above 1 the radii are too short to reach both points and grow until they just do: points 20
    // apart with radii 5 give L = 4, so the radii double to 10.
    if (L > 1) {
        Rx *= std::sqrt(L);
        Ry *= std::sqrt(L);
    }
    const double D = (Rx * Y1) * (Rx * Y1) + (Ry * X1) * (Ry * X1);
    // D is 0 when both points coincide; no single ellipse is defined then, and the division below
    // would fail.
    if (D == 0) return ZeroRectD;
    // After the radii were enlarged the numerator is about 0 and rounding may make it negative,
    // hence the abs.
    double K = std::sqrt(std::abs(((Rx * Ry) * (Rx * Ry) - D) / D));
    // Two ellipses fit the points; the sign picks the centre that matches both flags.
    if (LargeArc == Sweep) K = -K;
    const double Cx1 = K * Rx * Y1 / Ry, Cy1 = -K * Ry * X1 / Rx;
    const double Cx = C * Cx1 - S * Cy1 + (P1.X + P2.X) / 2;
    const double Cy = S * Cx1 + C * Cy1 + (P1.Y + P2.Y) / 2;
    // The box is that of the unrotated ellipse; the angle travels separately.
    return {Cx - Rx, Cy - Ry, Cx + Rx, Cy + Ry};
}

// ---- Parsing --------------------------------------------------------------------

namespace {

bool IsCommandLetter(char Upper) {
    switch (Upper) {
    case 'M': case 'L': case 'H': case 'V': case 'A': case 'Q': case 'C': case 'S': case 'T': case 'Z': return true;
    default: return false;
    }
}

char UpperOf(char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; }

// The command letters (E excepted) up to the next move-to, counting a Z and
// stopping after it.
int32_t CountCommandsAhead(const char* P, const char* End) {
    int32_t Count = 0;
    for (; P < End; ++P) {
        const char Upper = UpperOf(*P);
        // An E belongs to a number's exponent, as in 1e5. The count only sizes a reservation, so a
        // wrong one costs memory or time but loses no segment.
        if (!IsAsciiLetter(*P) || Upper == 'E') continue;
        if (Upper == 'M') break;
        ++Count;
        if (Upper == 'Z') break;
    }
    return Count;
}

// Walks the text from C to End. fCurrent is the pen's absolute position, and fOffset is added to
// the coordinates read, with InvalidPointDValue for absolute ones. fSubPath is null between
// sub-paths. A read that fails returns false, and what was added before it stays in the path. The
// text is not copied and must outlive the parser.
class TPathDataParser {
public:
    TPathDataParser(TSvgPath& Path, std::string_view Text) : fPath(Path), C(Text.data()), End(Text.data() + Text.size()) {}

    // Path data that does not begin with a move-to draws nothing.
    void Run() {
        char Command;
        if (!ReadCommand(Command) || Command != 'M') return;
        if (!RunCommand(Command)) return;
        while (ReadCommand(Command)) {
            // Only a failed move-to returns false. After a broken drawing command the loop ends by
            // itself, unless the cursor stands at another command letter.
            if (!RunCommand(Command)) break;
        }
        if (fSubPath) fSubPath->Trim();
    }

private:
    bool ReadCommand(char& Command) {
        if (!SkipBlanks(C, End)) return false;
        Command = UpperOf(*C);
        if (!IsCommandLetter(Command)) return false;
        // Lower-case letters are the relative commands and have the higher codes; this must be
        // read before the cursor moves on.
        fRelative = *C >= 'a';
        ++C;
        return true;
    }

    bool ReadNumber(double& Value) { return ParseNumberToPixels(C, End, true, Value); }

    // Two numbers, offset by fOffset when that is valid.
    bool ReadPoint(TPointD& Pt) {
        double X, Y;
        if (!ReadNumber(X) || !ReadNumber(Y)) return false;
        Pt = IsValidPointD(fOffset) ? TPointD{X + fOffset.X, Y + fOffset.Y} : TPointD{X, Y};
        return true;
    }

    // Into the current point: a lone x already read replaces its x.
    bool ReadEndPoint() {
        double X, Y;
        if (!ReadNumber(X)) return false;
        if (!ReadNumber(Y)) {
            fCurrent.X = X;
            return false;
        }
        fCurrent = IsValidPointD(fOffset) ? TPointD{X + fOffset.X, Y + fOffset.Y} : TPointD{X, Y};
        return true;
    }

    // Takes exactly one character, because flags may be written without separators: in "0110,5"
    // the flags are 0 and 1 and the next number is 10, which a number reader would swallow whole.
    bool ReadFlag(bool& Flag) {
        SkipBlanks(C, End);
        if (C < End && *C == ',') {
            ++C;
            SkipBlanks(C, End);
        }
        if (C >= End || (*C != '0' && *C != '1')) return false;
        Flag = *C++ == '1';
        return true;
    }

    void FinishSubPath() {
        if (fSubPath) fSubPath->Trim();
        fSubPath = nullptr;
    }

    // Sub-paths are made only when something is drawn, so a move-to followed by another leaves
    // none behind. Drawing after a Z starts a new one at the current point.
    void EnsureSubPath() {
        if (!fSubPath) fSubPath = fPath.AddPath(fCapacityHint);
    }

    bool RunCommand(char Command) {
        switch (Command) {
        case 'M': return MoveTo();
        case 'Z': ClosePath(); return true;
        case 'A': Arcs(); return true;
        default: Segments(Command); return true;
        }
    }

    bool MoveTo() {
        FinishSubPath();
        fCapacityHint = CountCommandsAhead(C, End);
        // A relative move counts from the pen, which after a Z is the closed sub-path's start and
        // at the very beginning 0,0.
        fOffset = fRelative ? fCurrent : InvalidPointDValue;
        if (!ReadPoint(fCurrent)) return false;
        fOffset = fCurrent;
        // Further pairs after a move-to are line-tos, relative if the move was. They have no
        // letter of their own, so the hint grows by one: "M0,0 10,0 10,10 Z" counts the Z and adds
        // the line, making 2.
        if (IsNumberPending(C, End, true)) {
            ++fCapacityHint;
            Segments('L');
        }
        return true;
    }

    void ClosePath() {
        // Keeps the pen's old position, since fCurrent is set back to the sub-path's start before
        // the closing segment is added.
        fOffset = fCurrent;
        if (fSubPath && fSubPath->Count() > 0) {
            fCurrent = fSubPath->GetFirstPt();
            fSubPath->AddZSeg(fOffset, fCurrent);
        } else {
            // A Z with nothing drawn still yields a sub-path, holding one close of zero length.
            if (!fSubPath) fSubPath = fPath.AddPath(1);
            fSubPath->AddZSeg(fCurrent, fCurrent);
        }
        FinishSubPath();
        fCapacityHint = 1;
    }

    void Segments(char Command) {
        EnsureSubPath();
        // The segment needs the start of its first group, while reading moves fCurrent along.
        const TPointD SegStart = fCurrent;
        fOffset = fRelative ? SegStart : InvalidPointDValue;
        TPathD Pts;
        // All repetitions of a command become one segment. The offset moves only after a whole
        // group, so control points count from the group's start: "l 5,0 5,0" from 10,10 gives
        // 15,10 and 20,10.
        while (IsNumberPending(C, End, true) && ReadGroup(Command, Pts)) {
            if (!fRelative) continue;
            if (Command == 'H')
                fOffset.X = fCurrent.X;
            else if (Command == 'V')
                fOffset.Y = fCurrent.Y;
            else
                fOffset = fCurrent;
        }
        switch (Command) {
        case 'L': fSubPath->AddSeg(stLine, SegStart, Pts); break;
        case 'H': fSubPath->AddSeg(stHorz, SegStart, Pts); break;
        case 'V': fSubPath->AddSeg(stVert, SegStart, Pts); break;
        case 'Q': fSubPath->AddSeg(stQBezier, SegStart, Pts); break;
        case 'C': fSubPath->AddSeg(stCBezier, SegStart, Pts); break;
        case 'S': fSubPath->AddSeg(stCSpline, SegStart, Pts); break;
        default: fSubPath->AddSeg(stQSpline, SegStart, Pts); break;
        }
    }

    // One repetition of the command; its points go to Pts only when whole.
    bool ReadGroup(char Command, TPathD& Pts) {
        TPointD Ctrl[2];
        int32_t CtrlCount = Command == 'C' ? 2 : (Command == 'Q' || Command == 'S') ? 1 : 0;
        for (int32_t I = 0; I < CtrlCount; ++I) {
            if (!ReadPoint(Ctrl[I])) return false;
        }
        // Only one coordinate changes and the other keeps the pen's value, so Pts still gets a
        // full point: "h 5" from 3,4 gives 8,4.
        if (Command == 'H' || Command == 'V') {
            double V;
            if (!ReadNumber(V)) return false;
            const bool Horz = Command == 'H';
            const double Base = IsValidPointD(fOffset) ? (Horz ? fOffset.X : fOffset.Y) : 0;
            (Horz ? fCurrent.X : fCurrent.Y) = V + Base;
        } else if (!ReadEndPoint()) {
            return false;
        }
        Pts.insert(Pts.end(), Ctrl, Ctrl + CtrlCount);
        Pts.push_back(fCurrent);
        return true;
    }

    void Arcs() {
        EnsureSubPath();
        TPointD SegStart = fCurrent;
        fOffset = fRelative ? SegStart : InvalidPointDValue;
        while (IsNumberPending(C, End, true)) {
            const TPointD Offset = fOffset;
            // ReadPoint would add the offset to the radii, which are lengths, so it is put aside
            // until the end point is read.
            fOffset = InvalidPointDValue;
            TPointD Radii;
            double Angle;
            bool LargeArc, Sweep;
            const bool HeadRead = ReadPoint(Radii) && ReadNumber(Angle) && ReadFlag(LargeArc) && ReadFlag(Sweep);
            fOffset = Offset;
            if (!HeadRead || !ReadEndPoint()) return;
            // Path data gives the angle in degrees; ArcBoundingRect and the segment work in
            // radians.
            Angle *= DegToRad;
            const TRectD Rec = ArcBoundingRect(SegStart, fCurrent, Radii, Angle, LargeArc, Sweep);
            if (Rec.IsEmpty()) return;
            // Unlike other commands, each repetition becomes a segment of its own, since a segment
            // holds one ellipse; the next starts where this one ends.
            fSubPath->AddASeg(SegStart, fCurrent, Rec, Angle, Sweep);
            if (fRelative) fOffset = fCurrent;
            SegStart = fCurrent;
        }
    }

    TSvgPath& fPath;
    const char* C;
    const char* End;
    TSvgSubPath* fSubPath = nullptr;
    TPointD fCurrent = {0, 0};
    TPointD fOffset = InvalidPointDValue;
    int32_t fCapacityHint = 1;
    bool fRelative = false;
};

}  // namespace

void TSvgPath::Parse(std::string_view Value) {
    // Parsing replaces the former content and resets the scale to 1. If the data breaks off, the
    // segments read up to there remain.
    Clear();
    TPathDataParser(*this, Value).Run();
}
