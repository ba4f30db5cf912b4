// Path data: the text of a d attribute parsed into sub-paths of segments
// (one segment per command letter and its implicit repeats, one per arc),
// each keeping its points in user units and flattening itself into a
// polyline on demand, cached for the largest drawing scale asked so far.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "graphics/Vector.h"
#include "svg/Core.h"

enum TSvgPathSegType {
    stUnknown,
    stMove,
    stLine,
    stHorz,
    stVert,
    stArc,
    stQBezier,
    stCBezier,
    stQSpline,
    stCSpline,
    stClose
};

class TSvgPath;
class TSvgSubPath;

class TSvgPathSeg {
public:
    TSvgPathSeg(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    virtual ~TSvgPathSeg() = default;
    TSvgPathSeg(const TSvgPathSeg&) = delete;
    TSvgPathSeg& operator=(const TSvgPathSeg&) = delete;

    virtual void EnsureFlatPath();
    virtual void ScaleSeg(double Value);
    virtual void SetCtrlPts(const TPathD& Pts);
    virtual TRectD GetCtrlBounds() const;
    virtual TPathD GetOnPathCtrlPts() const { return fCtrlPts; }
    virtual void Offset(double Dx, double Dy);
    virtual UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const = 0;
    bool ExtendSeg(const TPathD& Pts);

    const TPathD& FlatPath();
    // The flattened polyline as built so far (empty when never built).
    const TPathD& CachedFlatPath() const { return fFlatPath; }
    TSvgSubPath* Parent() const { return fParent; }
    TSvgPath* Owner() const { return fOwner; }
    int32_t Index() const { return fIdx; }
    const TPointD& FirstPt() const { return fFirstPt; }
    TSvgPathSegType SegType() const { return fSegType; }
    const TPathD& CtrlPts() const { return fCtrlPts; }

protected:
    virtual void BuildFlatPath() = 0;
    // A point as written: less the sub-path's offset, over the path's scale.
    TPointD OutputPoint(const TPointD& Pt) const;

    TSvgSubPath* fParent;
    TSvgPath* fOwner;
    int32_t fIdx;
    TPointD fFirstPt;
    TPathD fFlatPath;
    TSvgPathSegType fSegType = stUnknown;
    TPathD fCtrlPts;
    int32_t fExtend = 0;
};

// L, H, V and Z: the first point followed by the control points.
class TSvgStraightSeg : public TSvgPathSeg {
public:
    using TSvgPathSeg::TSvgPathSeg;

protected:
    void BuildFlatPath() override;
    // Letter, then the points with the reference moving after each one.
    UTF8String PointsText(char Letter, bool Relative, int32_t DecimalPrec) const;
    // Letter, then one coordinate (x when Horz, else y) per point.
    UTF8String AxisText(char Letter, bool Relative, int32_t DecimalPrec, bool Horz) const;
};

class TSvgLSegment : public TSvgStraightSeg {
public:
    TSvgLSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const override;
};

class TSvgHSegment : public TSvgStraightSeg {
public:
    TSvgHSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const override;
};

class TSvgVSegment : public TSvgStraightSeg {
public:
    TSvgVSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const override;
};

class TSvgZSegment : public TSvgStraightSeg {
public:
    TSvgZSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    UTF8String GetStringDef(bool, int32_t) const override { return "Z "; }
};

// A, C, Q, S and T: flattened at a tolerance that shrinks as the drawing
// scale grows.
class TSvgCurvedSeg : public TSvgPathSeg {
public:
    TSvgCurvedSeg(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    void EnsureFlatPath() override;
    // The control point the next smooth curve mirrors.
    virtual TPointD GetLastCtrlPt() const;

    double pendingScale = 1.0;

protected:
    double Tolerance() const { return DefaultBezierTolerance / pendingScale; }
    // The control points cut to whole groups of fExtend.
    TPathD WholeGroups() const;
    // The point the first smooth curve mirrors about the first point: the
    // previous segment's last control point when it is of Kind1 or Kind2.
    TPointD GetPrevCtrlPt(TSvgPathSegType Kind1, TSvgPathSegType Kind2) const;
    // Letter, then the points, the reference moving after every Step-th.
    UTF8String GroupsText(char Letter, bool Relative, int32_t DecimalPrec, int32_t Step) const;
};

class TSvgCSegment : public TSvgCurvedSeg {
public:
    TSvgCSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    TPathD GetOnPathCtrlPts() const override;
    UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const override;

protected:
    void BuildFlatPath() override;
};

class TSvgQSegment : public TSvgCurvedSeg {
public:
    TSvgQSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    TPathD GetOnPathCtrlPts() const override;
    UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const override;

protected:
    void BuildFlatPath() override;
};

class TSvgSSegment : public TSvgCurvedSeg {
public:
    TSvgSSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    TPathD GetOnPathCtrlPts() const override;
    UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const override;

protected:
    void BuildFlatPath() override;
};

class TSvgTSegment : public TSvgCurvedSeg {
public:
    TSvgTSegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    TPointD GetLastCtrlPt() const override;
    UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const override;

protected:
    void BuildFlatPath() override;
};

struct TArcInfo {
    TRectD rec;  // the unrotated ellipse's bounds
    TPointD startPos;
    TPointD endPos;
    double rectAngle;  // radians, about the middle of rec
    bool sweepClockW;
};

// Control points: start, side handle, centre, top/bottom handle, end.
class TSvgASegment : public TSvgCurvedSeg {
public:
    TSvgASegment(TSvgSubPath* Parent, int32_t Idx, const TPointD& FirstPt);
    void ScaleSeg(double Value) override;
    void SetCtrlPts(const TPathD&) override {}
    void Offset(double Dx, double Dy) override;
    UTF8String GetStringDef(bool Relative, int32_t DecimalPrec) const override;

    const TArcInfo& ArcInfo() const { return fArcInfo; }
    // Puts the end points onto the rotated ellipse (moving the ellipse when
    // the start is off it) and rebuilds the control points.
    void SetArcInfo(const TArcInfo& Value);
    bool IsTopCtrl() const { return fRectTop; }
    bool IsLeftCtrl() const { return fRectLeft; }
    double GetStartAngle() const;
    double GetEndAngle() const;

protected:
    void BuildFlatPath() override;

private:
    friend class TSvgSubPath;
    void BuildCtrlPts();

    bool fRectTop = false;
    bool fRectLeft = false;
    TArcInfo fArcInfo{};
};

class TSvgSubPath {
public:
    explicit TSvgSubPath(TSvgPath* Parent) : fParent(Parent) {}
    TSvgSubPath(const TSvgSubPath&) = delete;
    TSvgSubPath& operator=(const TSvgSubPath&) = delete;

    void Clear();
    int32_t Count() const { return fSegsCount; }
    // Raises "TSvgSubPath.GetSeg range error" for an index out of range.
    TSvgPathSeg* GetSeg(int32_t Index) const;
    TPointD GetFirstPt() const;
    // Raises "TSvgSubPath.AddSeg error" for a type without a segment class
    // of its own (arcs and Z have their own adders).
    TSvgPathSeg* AddSeg(TSvgPathSegType SegType, const TPointD& StartPt, const TPathD& Pts);
    TSvgHSegment* AddHSeg(const TPointD& StartPt, const TPathD& Pts);
    TSvgVSegment* AddVSeg(const TPointD& StartPt, const TPathD& Pts);
    TSvgASegment* AddASeg(const TPointD& StartPt, const TPointD& EndPt, const TRectD& Rec, double Angle,
                          bool IsClockwise);
    TSvgZSegment* AddZSeg(const TPointD& EndPt, const TPointD& FirstPt);
    // The segments' polylines joined; a PendingScale above any asked before
    // flattens the curves again, finer.
    TPathD GetFlattenedPath(double PendingScale);
    // The first point and every segment's on-path points.
    TPathD GetSimplePath() const;
    // Bounds of what has been flattened so far.
    TRectD GetBounds() const;
    void Reserve(int32_t Capacity);
    // Drops the storage beyond the segments in use.
    void Trim();

    TSvgPath* Parent() const { return fParent; }
    double PendingScale() const { return fPendingScale; }
    const TPointD& PathOffset() const { return fPathOffset; }
    void SetPathOffset(const TPointD& Value) { fPathOffset = Value; }

    bool isClosed = false;

private:
    template <class TSeg>
    TSeg* Append(const TPointD& StartPt);

    TSvgPath* fParent;
    std::vector<std::unique_ptr<TSvgPathSeg>> fSegs;
    double fPendingScale = 0;
    TPointD fPathOffset = {0, 0};
    int32_t fSegsCount = 0;
};

class TSvgPath {
public:
    TSvgPath() = default;
    TSvgPath(const TSvgPath&) = delete;
    TSvgPath& operator=(const TSvgPath&) = delete;

    // Never raises: what was read before the first unreadable byte stays.
    void Parse(std::string_view Value);
    void Clear();
    TSvgSubPath* AddPath(int32_t SegsCapacity);
    int32_t Count() const { return int32_t(fSubPaths.size()); }
    // Raises "TSvgPath.GetPath range error" for an index out of range.
    TSvgSubPath* GetPath(int32_t Index) const;
    // Flattens every sub-path at scale 1.
    TRectD Bounds();
    TRectD CtrlBounds() const;

    double Scale() const { return fPathScale; }
    void SetScale(double Value) { fPathScale = Value; }
    const TPointD& Offset() const { return fPathOffs; }
    void SetOffset(const TPointD& Value) { fPathOffs = Value; }

private:
    double fPathScale = 0;
    TPointD fPathOffs = {0, 0};
    std::vector<std::unique_ptr<TSvgSubPath>> fSubPaths;
};

// The rectangle of the ellipse through P1 and P2 with these radii,
// rotation (radians) and flags; ZeroRectD when the arc is degenerate.
TRectD ArcBoundingRect(const TPointD& P1, const TPointD& P2, TPointD Radii, double Phi, bool LargeArc, bool Sweep);
