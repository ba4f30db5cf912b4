// Glyph outlines of the font reader: simple and composite glyphs decoded from
// the glyf table, the implied on-curve points, flattening into polygons in
// font units, and the weight and family class derived from glyph shapes.
#include "Draw.h"
#include "TextCursor.h"

#include <array>
#include <span>

namespace {

// Bounds on what one glyph may cost, so that composites nested deeply or
// repeated many times end quickly.
constexpr int32_t MaxComponentDepth = 16;
constexpr int32_t GlyphBudget = 1 << 18;  // points and components per glyph

constexpr Byte OnCurve = 0x01;

// Component flags.
constexpr uint16_t ArgsAreWords = 0x01, ArgsAreXYValues = 0x02, HaveScale = 0x08, MoreComponents = 0x20,
                   HaveXYScale = 0x40, HaveTwoByTwo = 0x80, UseMyMetrics = 0x200, UnscaledComponentOffset = 0x1000;

// Below this the two scales of a component count as equal, and its offset is
// scaled twice (the format's rule for scaled component offsets).
constexpr double ScaleTolerance = 0.00092863575;

// Simple glyph point flags.
constexpr Byte XShort = 0x02, YShort = 0x04, RepeatFlag = 0x08, XSameOrPositive = 0x10, YSameOrPositive = 0x20;

// The bytes a coordinate takes: one with its sign in SameOrPositive, none
// when unchanged, else a word.
constexpr size_t CoordinateBytes(Byte Flag, Byte ShortBit, Byte SameOrPositive) {
    if (Flag & ShortBit) return 1;
    return (Flag & SameOrPositive) ? 0 : 2;
}

// The bytes of both coordinates by the flag's low six bits, x in bits 0-1
// and y in bits 2-3: looked up rather than branched on, as the flags
// follow no pattern a branch could learn.
constexpr std::array<Byte, 64> CoordinateSizes = [] {
    std::array<Byte, 64> Sizes{};
    for (int Flag = 0; Flag < 64; ++Flag)
        Sizes[Flag] = Byte(CoordinateBytes(Byte(Flag), XShort, XSameOrPositive) |
                           CoordinateBytes(Byte(Flag), YShort, YSameOrPositive) << 2);
    return Sizes;
}();

// One axis of the points, each a change from the one before, from Bytes
// (as many as CoordinateBytes counts for their flags, checked by the
// caller, and two more that may be read). The flags select rather than
// branch, as in CoordinateSizes.
void ReadCoordinates(const Byte* Bytes, std::span<TPointEx> Points, Byte ShortBit, Byte SameOrPositive,
                     double TPointD::*Axis) {
    int32_t Value = 0;
    for (TPointEx& Point : Points) {
        const int32_t Short = -int32_t((Point.flag & ShortBit) != 0);         // all ones when set
        const int32_t Other = ~-int32_t((Point.flag & SameOrPositive) != 0);  // all ones when clear
        // A byte, negative where Other is set, or a word unless unchanged.
        const int32_t ByteDelta = (int32_t(Bytes[0]) ^ Other) - Other, WordDelta = int16_t(BigEndian16(Bytes)) & Other;
        Value += (ByteDelta & Short) | (WordDelta & ~Short);
        Bytes += (1 & Short) | (2 & Other & ~Short);
        Point.pt.*Axis = Value;
    }
}

// Applies a component's transform (A, B, C, D) and offset (E, F) to its
// points; the offset is scaled with the component unless ScaleOffset is
// false.
void TransformComponent(std::span<TPointEx> Points, double A, double B, double C, double D, double E, double F,
                        bool ScaleOffset) {
    double M = std::max(std::abs(A), std::abs(B)), N = std::max(std::abs(C), std::abs(D));
    if (M == 0 || N == 0) {
        if (E == 0 && F == 0) return;
        for (TPointEx& P : Points) P.pt = {P.pt.X + E, P.pt.Y + F};
        return;
    }
    if (!ScaleOffset) {
        M = N = 1;
    } else {
        if (std::abs(std::abs(A) - std::abs(C)) < ScaleTolerance) M *= 2;
        if (std::abs(std::abs(B) - std::abs(D)) < ScaleTolerance) N *= 2;
    }
    for (TPointEx& P : Points) P.pt = {A * P.pt.X + C * P.pt.Y + M * E, B * P.pt.X + D * P.pt.Y + N * F};
}

TPointD ImpliedPoint(const TPointD& A, const TPointD& B) { return {MeanOfTwo(A.X, B.X), MeanOfTwo(A.Y, B.Y)}; }

// One raw contour as a polygon, into Out (emptied first). Each off-curve
// point is the control point of a curve between the on-curve points beside
// it, where two off-curve points in a row imply the one midway between them;
// the last one's curve ends at the contour's start. The contour starts on
// the curve: at its first point when that is on it, else at its last point
// when that is, else midway between the two.
void FlattenContour(std::span<const TPointEx> Contour, TPathD& Out) {
    Out.clear();
    // Room for a few points a curve, so that the path seldom grows.
    Out.reserve(Contour.size() * 4);
    const TPointEx &First = Contour.front(), &Last = Contour.back();
    TPointD Start;
    if (First.flag & OnCurve) {
        Start = First.pt;
        Contour = Contour.subspan(1);
    } else if (Last.flag & OnCurve) {
        Start = Last.pt;
        Contour = Contour.first(Contour.size() - 1);
    } else {
        Start = ImpliedPoint(Last.pt, First.pt);
    }
    Out.push_back(Start);
    TPointD From = Start;              // where the next curve or line starts
    const TPointD* Control = nullptr;  // the curve's control point, while one is open
    const auto OnCurveTo = [&Out, &From](const TPointD& To) {
        if (!PointsEqual(Out.back(), To)) AddPointToPath(Out, To);
        From = To;
    };
    for (const TPointEx& Point : Contour) {
        if (Point.flag & OnCurve) {
            if (Control) AppendFlatQuadBezier(Out, From, *Control, Point.pt, 0);
            Control = nullptr;
            OnCurveTo(Point.pt);
            continue;
        }
        if (Control) {
            const TPointD Implied = ImpliedPoint(*Control, Point.pt);
            AppendFlatQuadBezier(Out, From, *Control, Implied, 0);
            OnCurveTo(Implied);
        }
        Control = &Point.pt;
    }
    if (Control) AppendFlatQuadBezier(Out, From, *Control, Start, 0);
}

// The raw contours as polygons, into Paths, whose vectors are reused: those
// beyond the contour count are kept in Spare, and taken from it again.
// Every contour holds a point at least (its end follows the one before).
void FlattenGlyphPaths(std::span<const TPointEx> Points, const std::vector<size_t>& Ends, TPathsD& Paths,
                       TPathsD& Spare) {
    for (; Paths.size() > Ends.size(); Paths.pop_back()) Spare.push_back(std::move(Paths.back()));
    for (; Paths.size() < Ends.size(); Spare.pop_back()) {
        if (Spare.empty()) Spare.emplace_back();
        Paths.push_back(std::move(Spare.back()));
    }
    size_t Begin = 0;
    for (size_t C = 0; C < Ends.size(); Begin = Ends[C++])
        FlattenContour(Points.subspan(Begin, Ends[C] - Begin), Paths[C]);
}

}  // namespace

uint32_t TFontReader::GlyphOffset(uint16_t Glyph) const {
    // ReadLocaTable checks that NumGlyphs() + 1 entries lie within the data;
    // short entries are the offset halved.
    if (Glyph > NumGlyphs()) return 0;
    if (fTbl_head.indexToLocFmt != 0) return BigEndian32(fData + fLocaStart + 4 * uint64_t(Glyph));
    return 2 * uint32_t(BigEndian16(fData + fLocaStart + 2 * uint64_t(Glyph)));
}

bool TFontReader::GlyphCursor(uint16_t Glyph, TFontCursor& Cursor) const {
    if (Glyph >= NumGlyphs() || !TableCursor(tblGlyf, 0, Cursor)) return false;
    const uint32_t Offset = GlyphOffset(Glyph), Next = GlyphOffset(uint16_t(Glyph + 1));
    if (Next <= Offset || Offset >= Cursor.Remaining()) return false;
    Cursor.Restrict(Cursor.Position() + Offset, Next - Offset);
    return true;
}

bool TFontReader::ReadRawGlyph(uint16_t Glyph, TFontTable_Glyf& Header) {
    Header = {};
    TRawGlyph& Raw = fRawGlyph;
    Raw.Points.clear();
    Raw.Ends.clear();
    Raw.Chain.clear();
    int32_t Budget = GlyphBudget;
    if (IsValidFontFormat() && ReadGlyphInto(Glyph, Header, Raw, Budget)) return true;
    Header = {};
    Raw.Points.clear();
    Raw.Ends.clear();
    return false;
}

TPathsEx TFontReader::ReadGlyph(uint16_t Glyph, TFontTable_Glyf& Header) {
    TPathsEx Paths;
    if (!ReadRawGlyph(Glyph, Header)) return Paths;
    Paths.reserve(fRawGlyph.Ends.size());
    size_t Begin = 0;
    for (const size_t End : fRawGlyph.Ends) {
        const auto Points = std::span(fRawGlyph.Points).subspan(Begin, End - Begin);
        Paths.emplace_back(Points.begin(), Points.end());
        Begin = End;
    }
    return Paths;
}

bool TFontReader::ReadGlyphInto(uint16_t Glyph, TFontTable_Glyf& Header, TRawGlyph& Raw, int32_t& Budget) {
    if (std::find(Raw.Chain.begin(), Raw.Chain.end(), Glyph) != Raw.Chain.end()) return false;
    Raw.MetricsGlyph = Glyph;
    TFontCursor Cursor = DataCursor();
    if (int32_t(Raw.Chain.size()) > MaxComponentDepth || --Budget < 0 || !GlyphCursor(Glyph, Cursor)) return true;
    TFontTable_Glyf Read{};
    for (int16_t* Field : {&Read.numContours, &Read.xMin, &Read.yMin, &Read.xMax, &Read.yMax})
        if (!Cursor.ReadInt16BE(*Field)) return true;
    Header = Read;
    if (Header.numContours >= 0) {
        Budget -= ReadSimpleGlyph(Cursor, Header.numContours, Budget, Raw);
        return true;
    }
    Raw.Chain.push_back(Glyph);
    const bool Sound = ReadCompositeGlyph(Cursor, Header, Raw, Budget);
    Raw.Chain.pop_back();
    return Sound;
}

int32_t TFontReader::ReadSimpleGlyph(TFontCursor& Cursor, int16_t NumContours, int32_t Budget, TRawGlyph& Raw) {
    if (NumContours == 0) return 0;
    // The end points are taken in place and checked before any point is
    // read: each contour ends after the one before it, and the count they
    // declare (a damaged one asks for up to 65,536 points) fits both the
    // budget and the glyph's bytes (a flag byte and its repeat count give at
    // most 256 points). A glyph costs the points it declares, read or not.
    const Byte* EndPts;
    uint16_t InstructionLength = 0;
    if (!Cursor.Take(2 * size_t(NumContours), EndPts) || !Cursor.ReadUInt16BE(InstructionLength)) return 0;
    Cursor.Skip(InstructionLength);
    const auto EndPt = [EndPts](int32_t C) { return size_t(BigEndian16(EndPts + 2 * C)); };
    const size_t Declared = EndPt(NumContours - 1) + 1;
    for (int32_t C = 1; C < NumContours; ++C)
        if (EndPt(C) <= EndPt(C - 1)) return int32_t(Declared);
    if (Declared > size_t(std::max(Budget, 0)) || Declared > 128 * Cursor.Remaining()) return int32_t(Declared);
    // The points are read after those of the glyph's components before,
    // flags first, then x, then y, from the glyph's bytes in place: the
    // flags tell how many bytes the coordinates take, which are checked
    // once. A glyph whose bytes end early is taken back out.
    const size_t FirstPoint = Raw.Points.size(), FirstContour = Raw.Ends.size();
    const auto Fail = [&Raw, FirstPoint, FirstContour, Declared] {
        Raw.Points.resize(FirstPoint);
        Raw.Ends.resize(FirstContour);
        return int32_t(Declared);
    };
    Raw.Points.resize(FirstPoint + Declared);
    for (int32_t C = 0; C < NumContours; ++C) Raw.Ends.push_back(FirstPoint + EndPt(C) + 1);
    const auto Points = std::span(Raw.Points).subspan(FirstPoint);
    const size_t Available = Cursor.Remaining();
    const Byte* Bytes = nullptr;
    Cursor.Take(Available, Bytes);
    size_t At = 0, XBytes = 0, YBytes = 0;
    for (size_t I = 0; I < Declared;) {
        if (At == Available) return Fail();
        const Byte Flag = Bytes[At++];
        size_t Run = 1;
        if (Flag & RepeatFlag) {
            if (At == Available) return Fail();
            Run += Bytes[At++];
        }
        // A repeat past the last point is left unused.
        Run = std::min(Run, Declared - I);
        const Byte Sizes = CoordinateSizes[Flag & 0x3F];
        XBytes += Run * (Sizes & 3);
        YBytes += Run * (Sizes >> 2);
        for (const size_t End = I + Run; I < End; ++I) Points[I].flag = Flag;
    }
    const size_t CoordinateCount = XBytes + YBytes;
    if (Available - At < CoordinateCount) return Fail();
    const Byte* Coordinates = Bytes + At;
    // The reads go up to two bytes past the coordinates: where the font's
    // data ends sooner, they are read from a copy.
    std::vector<Byte> Padded;
    if (uint64_t(fData + fDataSize - Coordinates) < CoordinateCount + 2) {
        Padded.assign(Coordinates, Coordinates + CoordinateCount);
        Padded.resize(CoordinateCount + 2);
        Coordinates = Padded.data();
    }
    ReadCoordinates(Coordinates, Points, XShort, XSameOrPositive, &TPointD::X);
    ReadCoordinates(Coordinates + XBytes, Points, YShort, YSameOrPositive, &TPointD::Y);
    return int32_t(Declared);
}

bool TFontReader::ReadCompositeGlyph(TFontCursor& Cursor, TFontTable_Glyf& Header, TRawGlyph& Raw, int32_t& Budget) {
    // The composite is placed by its own side bearing unless a component
    // lends it its metrics.
    uint16_t MetricsGlyph = Raw.MetricsGlyph;
    uint16_t Flags = MoreComponents;
    while ((Flags & MoreComponents) && Budget > 0) {
        uint16_t GlyphIndex;
        if (!Cursor.ReadUInt16BE(Flags) || !Cursor.ReadUInt16BE(GlyphIndex)) break;
        // A component the font does not have leaves the composite without a
        // meaning: it is refused whole.
        if (GlyphIndex >= NumGlyphs()) return false;
        double E = 0, F = 0;
        if (Flags & ArgsAreWords) {
            int16_t Arg1, Arg2;
            if (!Cursor.ReadInt16BE(Arg1) || !Cursor.ReadInt16BE(Arg2)) break;
            E = Arg1, F = Arg2;
        } else {
            int8_t Arg1, Arg2;
            if (!Cursor.ReadInt8(Arg1) || !Cursor.ReadInt8(Arg2)) break;
            E = Arg1, F = Arg2;
        }
        double A = 0, B = 0, C = 0, D = 0;
        if (Flags & HaveScale) {
            if (!Cursor.ReadF2Dot14(A)) break;
            D = A;
        } else if (Flags & HaveXYScale) {
            if (!Cursor.ReadF2Dot14(A) || !Cursor.ReadF2Dot14(D)) break;
        } else if (Flags & HaveTwoByTwo) {
            if (!Cursor.ReadF2Dot14(A) || !Cursor.ReadF2Dot14(B) || !Cursor.ReadF2Dot14(C) || !Cursor.ReadF2Dot14(D))
                break;
        }
        // The component's points are read onto the glyph's, then moved.
        TFontTable_Glyf ComponentHeader{};
        const size_t FirstPoint = Raw.Points.size();
        if (!ReadGlyphInto(GlyphIndex, ComponentHeader, Raw, Budget)) return false;
        if (Flags & UseMyMetrics) MetricsGlyph = Raw.MetricsGlyph;
        if (Flags & ArgsAreXYValues)
            TransformComponent(std::span(Raw.Points).subspan(FirstPoint), A, B, C, D, E, F,
                               !(Flags & UnscaledComponentOffset));
        if (ComponentHeader.numContours > 0) {
            Header.numContours = int16_t(Header.numContours + ComponentHeader.numContours);
            Header.xMin = std::min(Header.xMin, ComponentHeader.xMin);
            Header.yMin = std::min(Header.yMin, ComponentHeader.yMin);
            Header.xMax = std::max(Header.xMax, ComponentHeader.xMax);
            Header.yMax = std::max(Header.yMax, ComponentHeader.yMax);
        }
    }
    Raw.MetricsGlyph = MetricsGlyph;
    return true;
}

void TFontReader::GlyphInfoOfIndex(uint16_t Glyph, TGlyphInfo& Info) {
    if (!IsValidFontFormat()) {
        Info.paths.clear();
        return;
    }
    Info.glyphIdx = Glyph;
    Info.unitsPerEm = fTbl_head.unitsPerEm;
    ReadRawGlyph(Glyph, Info.glyf);
    FlattenGlyphPaths(fRawGlyph.Points, fRawGlyph.Ends, Info.paths, fSparePaths);
    Info.kernList = KernListOf(Glyph);
}

bool TFontReader::GetGlyphInfo(uint32_t Unicode, int32_t& NextX, TGlyphInfo& GlyphInfo) {
    // The paths' vectors are kept for the new outline, so that a caller
    // reading glyph after glyph into one info reuses their memory.
    TPathsD Paths = std::move(GlyphInfo.paths);
    GlyphInfo = TGlyphInfo();
    if (!IsValidFontFormat()) return false;
    const uint16_t Glyph = GlyphIndexOf(Unicode);
    GlyphInfo.paths = std::move(Paths);
    GlyphInfoOfIndex(Glyph, GlyphInfo);
    GlyphInfo.hmtx = HorzMetricsOf(Glyph);
    // The outline stands where its left side bearing puts it, whatever the
    // box in the glyph's own header says; a composite that takes a
    // component's metrics stands where that component's bearing puts it.
    const uint16_t MetricsGlyph = fRawGlyph.MetricsGlyph;
    TFontCursor Header = DataCursor();
    int16_t XMin;
    if (!GlyphInfo.paths.empty() && GlyphCursor(MetricsGlyph, Header)) {
        Header.Skip(2);  // the contour count
        const int16_t Bearing =
            MetricsGlyph == Glyph ? GlyphInfo.hmtx.leftSideBearing : HorzMetricsOf(MetricsGlyph).leftSideBearing;
        if (Header.ReadInt16BE(XMin) && XMin != Bearing)
            GlyphInfo.paths = ShiftPaths(GlyphInfo.paths, Bearing - XMin, 0);
    }
    NextX = GlyphInfo.hmtx.advanceWidth;
    GlyphInfo.unicode = int32_t(Unicode);
    return true;
}

int32_t TFontReader::Weight() {
    if (!IsValidFontFormat()) return 0;
    if (fFontWeight > 0) return fFontWeight;
    int32_t NextX;
    TGlyphInfo Glyph;
    GetGlyphInfo('G', NextX, Glyph);
    const TRectD Bounds = PathsBoundsD(Glyph.paths);
    int64_t Sum = 0;
    // A 'G' without area has no ink to measure.
    if (Bounds.Width() > 0 && Bounds.Height() > 0) {
        const TPathsD Fitted =
            ScalePathsXY(ShiftPaths(Glyph.paths, -Bounds.Left, -Bounds.Top), 16 / Bounds.Width(), 16 / Bounds.Height());
        TRaster32 Image(16, 16);
        FillPathsWithColor(&Image, Fitted, frEvenOdd, 0xFF000000);
        for (TColor32 Pixel : Image.Pixels()) Sum += Pixel >> 24;
    }
    fFontWeight = int32_t(std::clamp<int64_t>(Round(double(Sum) * 5 / 25600) * 100, 100, 900));
    return fFontWeight;
}

void TFontReader::DetermineFontFamily() {
    fFontInfo.family = tfUnknown;
    if (fTbl_post.majorVersion > 0 && fTbl_post.isFixedPitch != 0) {
        fFontInfo.family = tfMonospace;
        return;
    }
    const uint16_t T = GlyphIndexOf('T'), I = GlyphIndexOf('i'), M = GlyphIndexOf('m');
    if (T == 0 || I == 0 || M == 0) return;
    if (HorzMetricsOf(I).advanceWidth == HorzMetricsOf(M).advanceWidth) {
        fFontInfo.family = tfMonospace;
        return;
    }
    TGlyphInfo Outline;
    GlyphInfoOfIndex(T, Outline);
    fFontInfo.family = !Outline.paths.empty() && Outline.paths[0].size() > 10 ? tfSerif : tfSansSerif;
}
