// Glyph outlines of the font reader: simple and composite glyphs decoded from
// the glyf table, the implied on-curve points, flattening into polygons in
// font units, and the weight and family class derived from glyph shapes.
#include "Draw.h"
#include "TextCursor.h"

#include <span>

namespace {

enum { tblLoca = 5, tblGlyf = 6 };  // indexes into fTblIdxes

// Bounds on what one glyph may cost, so that composites nested deeply or
// repeated many times end quickly.
constexpr int32_t MaxComponentDepth = 16;
constexpr int32_t GlyphBudget = 1 << 18;  // points and components per glyph

constexpr Byte OnCurve = 0x01;

// Component flags.
constexpr uint16_t ArgsAreWords = 0x01, ArgsAreXYValues = 0x02, HaveScale = 0x08, MoreComponents = 0x20,
                   HaveXYScale = 0x40, HaveTwoByTwo = 0x80, UnscaledComponentOffset = 0x1000;

// Below this the two scales of a component count as equal, and its offset is
// scaled twice (the format's rule for scaled component offsets).
constexpr double ScaleTolerance = 0.00092863575;

// Applies a component's transform (A, B, C, D) and offset (E, F); the offset
// is scaled with the component unless ScaleOffset is false.
void TransformCompositePaths(std::span<TPathEx> Paths, double A, double B, double C, double D, double E, double F,
                             bool ScaleOffset) {
    double M = std::max(std::abs(A), std::abs(B)), N = std::max(std::abs(C), std::abs(D));
    if (M == 0 || N == 0) {
        if (E == 0 && F == 0) return;
        for (TPathEx& Path : Paths)
            for (TPointEx& P : Path) P.pt = {P.pt.X + E, P.pt.Y + F};
        return;
    }
    if (!ScaleOffset) {
        M = N = 1;
    } else {
        if (std::abs(std::abs(A) - std::abs(C)) < ScaleTolerance) M *= 2;
        if (std::abs(std::abs(B) - std::abs(D)) < ScaleTolerance) N *= 2;
    }
    for (TPathEx& Path : Paths)
        for (TPointEx& P : Path) P.pt = {A * P.pt.X + C * P.pt.Y + M * E, B * P.pt.X + D * P.pt.Y + N * F};
}

TPointEx ImpliedPoint(const TPointEx& A, const TPointEx& B) {
    return {{MeanOfTwo(A.pt.X, B.pt.X), MeanOfTwo(A.pt.Y, B.pt.Y)}, OnCurve};
}

// Inserts the on-curve midpoint between two off-curve points in a row, and
// starts the contour on the curve: at its first point when that is on it,
// else at its last point when that is, else midway between the two. Out is
// cleared first (a buffer reused from contour to contour).
void AddImpliedPoints(const TPathEx& Path, TPathEx& Out) {
    Out.clear();
    size_t First = 0, End = Path.size();
    if (Path[0].flag & OnCurve)
        Out.push_back(Path[First++]);
    else if (Path.back().flag & OnCurve)
        Out.push_back(Path[--End]);
    else
        Out.push_back(ImpliedPoint(Path.back(), Path[0]));
    bool LastOnCurve = true;
    for (size_t K = First; K < End; ++K) {
        if (Path[K].flag & OnCurve)
            LastOnCurve = true;
        else if (LastOnCurve)
            LastOnCurve = false;
        else
            Out.push_back(ImpliedPoint(Path[K - 1], Path[K]));
        Out.push_back(Path[K]);
    }
}

// The raw contours as polygons, their implied points added: each off-curve
// point is the control point of a curve between its neighbours (the last
// one's curve ends at the contour's first point).
TPathsD FlattenGlyphPaths(const TPathsEx& Contours) {
    TPathsD Result;
    Result.reserve(Contours.size());
    TPathEx Path;
    for (const TPathEx& Contour : Contours) {
        if (Contour.empty()) continue;
        AddImpliedPoints(Contour, Path);
        TPathD Out;
        // Room for a few points a curve, so that the path seldom grows.
        Out.reserve(Path.size() * 4);
        Out.push_back(Path[0].pt);
        for (size_t J = 1; J < Path.size(); ++J) {
            if (Path[J].flag & OnCurve) {
                if (!PointsEqual(Out.back(), Path[J].pt)) AddPointToPath(Out, Path[J].pt);
                continue;
            }
            const TPointD& End = J + 1 < Path.size() ? Path[J + 1].pt : Path[0].pt;
            AppendFlatQuadBezier(Out, Path[J - 1].pt, Path[J].pt, End, 0);
        }
        Result.push_back(std::move(Out));
    }
    return Result;
}

}  // namespace

uint32_t TFontReader::GlyphOffset(uint16_t Glyph) const {
    // Short entries are the offset halved.
    const bool Long = fTbl_head.indexToLocFmt != 0;
    TFontCursor Cursor = DataCursor();
    Cursor.Restrict(fLocaStart + (Long ? 4 : 2) * uint64_t(Glyph), Long ? 4 : 2);
    if (Long) {
        uint32_t Offset = 0;
        Cursor.ReadUInt32BE(Offset);
        return Offset;
    }
    uint16_t Half = 0;
    Cursor.ReadUInt16BE(Half);
    return 2 * uint32_t(Half);
}

bool TFontReader::GlyphCursor(uint16_t Glyph, TFontCursor& Cursor) const {
    if (Glyph >= NumGlyphs() || !TableCursor(tblGlyf, 0, Cursor)) return false;
    const uint32_t Offset = GlyphOffset(Glyph), Next = GlyphOffset(uint16_t(Glyph + 1));
    if (Next <= Offset || Offset >= Cursor.Remaining()) return false;
    Cursor.Restrict(Cursor.Position() + Offset, Next - Offset);
    return true;
}

TPathsEx TFontReader::ReadGlyph(uint16_t Glyph, TFontTable_Glyf& Header) {
    Header = {};
    TPathsEx Paths;
    std::vector<uint16_t> Chain;
    int32_t Budget = GlyphBudget;
    if (IsValidFontFormat() && !ReadGlyphInto(Glyph, Header, Paths, Chain, Budget)) {
        Header = {};
        Paths.clear();
    }
    return Paths;
}

bool TFontReader::ReadGlyphInto(uint16_t Glyph, TFontTable_Glyf& Header, TPathsEx& Paths, std::vector<uint16_t>& Chain,
                                int32_t& Budget) {
    if (std::find(Chain.begin(), Chain.end(), Glyph) != Chain.end()) return false;
    TFontCursor Cursor = DataCursor();
    if (int32_t(Chain.size()) > MaxComponentDepth || --Budget < 0 || !GlyphCursor(Glyph, Cursor)) return true;
    TFontTable_Glyf Read{};
    for (int16_t* Field : {&Read.numContours, &Read.xMin, &Read.yMin, &Read.xMax, &Read.yMax})
        if (!Cursor.ReadInt16BE(*Field)) return true;
    Header = Read;
    if (Header.numContours >= 0) {
        Budget -= ReadSimpleGlyph(Cursor, Header.numContours, Budget, Paths);
        return true;
    }
    Chain.push_back(Glyph);
    const bool Acyclic = ReadCompositeGlyph(Cursor, Header, Paths, Chain, Budget);
    Chain.pop_back();
    return Acyclic;
}

int32_t TFontReader::ReadSimpleGlyph(TFontCursor& Cursor, int16_t NumContours, int32_t Budget, TPathsEx& Paths) {
    if (NumContours == 0) return 0;
    // The end points are taken in place and checked before any contour is
    // made: each contour ends after the one before it, and the count they
    // declare (a damaged one asks for up to 65,536 points) fits both the
    // budget and the glyph's bytes (a flag byte and its repeat count give at
    // most 256 points). A glyph costs the points it declares, read or not.
    const Byte* EndPts;
    uint16_t InstructionLength = 0;
    if (!Cursor.Take(2 * size_t(NumContours), EndPts) || !Cursor.ReadUInt16BE(InstructionLength)) return 0;
    Cursor.Skip(InstructionLength);
    const auto EndPt = [EndPts](int32_t C) { return size_t(EndPts[2 * C] << 8 | EndPts[2 * C + 1]); };
    const size_t Declared = EndPt(NumContours - 1) + 1;
    for (int32_t C = 1; C < NumContours; ++C)
        if (EndPt(C) <= EndPt(C - 1)) return int32_t(Declared);
    if (Declared > size_t(std::max(Budget, 0)) || Declared > 128 * Cursor.Remaining()) return int32_t(Declared);
    // The contours are sized from their end points and filled in place,
    // flags first, then x, then y; a read that fails takes them back out.
    const size_t FirstContour = Paths.size();
    const auto Fail = [&Paths, FirstContour, Declared] {
        Paths.resize(FirstContour);
        return int32_t(Declared);
    };
    // Room made as push_back would, a component's contours after another's.
    if (const size_t Needed = FirstContour + size_t(NumContours); Paths.capacity() < Needed)
        Paths.reserve(std::max(Needed, 2 * Paths.capacity()));
    for (int32_t C = 0; C < NumContours; ++C) Paths.emplace_back(EndPt(C) + 1 - (C > 0 ? EndPt(C - 1) + 1 : 0));
    const auto Contours = std::span(Paths).subspan(FirstContour);
    Byte Flag = 0, Repeat = 0;
    for (TPathEx& Contour : Contours)
        for (TPointEx& Point : Contour) {
            if (Repeat > 0) {
                --Repeat;
            } else if (!Cursor.ReadUInt8(Flag) || ((Flag & 0x08) && !Cursor.ReadUInt8(Repeat))) {
                return Fail();
            }
            Point.flag = Flag;
        }
    // X then y: a byte with its sign in SameOrPositive, unchanged, or a word.
    const auto ReadCoords = [&](Byte ShortBit, Byte SameOrPositive, double TPointD::*Axis) {
        int32_t Value = 0;
        for (TPathEx& Contour : Contours)
            for (TPointEx& Point : Contour) {
                if (Point.flag & ShortBit) {
                    Byte Delta;
                    if (!Cursor.ReadUInt8(Delta)) return false;
                    Value += (Point.flag & SameOrPositive) ? Delta : -int32_t(Delta);
                } else if (!(Point.flag & SameOrPositive)) {
                    int16_t Delta;
                    if (!Cursor.ReadInt16BE(Delta)) return false;
                    Value += Delta;
                }
                Point.pt.*Axis = Value;
            }
        return true;
    };
    if (!ReadCoords(0x02, 0x10, &TPointD::X) || !ReadCoords(0x04, 0x20, &TPointD::Y)) return Fail();
    return int32_t(Declared);
}

bool TFontReader::ReadCompositeGlyph(TFontCursor& Cursor, TFontTable_Glyf& Header, TPathsEx& Paths,
                                     std::vector<uint16_t>& Chain, int32_t& Budget) {
    uint16_t Flags = MoreComponents;
    while ((Flags & MoreComponents) && Budget > 0) {
        uint16_t GlyphIndex;
        if (!Cursor.ReadUInt16BE(Flags) || !Cursor.ReadUInt16BE(GlyphIndex)) return true;
        double E = 0, F = 0;
        if (Flags & ArgsAreWords) {
            int16_t Arg1, Arg2;
            if (!Cursor.ReadInt16BE(Arg1) || !Cursor.ReadInt16BE(Arg2)) return true;
            E = Arg1, F = Arg2;
        } else {
            int8_t Arg1, Arg2;
            if (!Cursor.ReadInt8(Arg1) || !Cursor.ReadInt8(Arg2)) return true;
            E = Arg1, F = Arg2;
        }
        double A = 0, B = 0, C = 0, D = 0;
        if (Flags & HaveScale) {
            if (!Cursor.ReadF2Dot14(A)) return true;
            D = A;
        } else if (Flags & HaveXYScale) {
            if (!Cursor.ReadF2Dot14(A) || !Cursor.ReadF2Dot14(D)) return true;
        } else if (Flags & HaveTwoByTwo) {
            if (!Cursor.ReadF2Dot14(A) || !Cursor.ReadF2Dot14(B) || !Cursor.ReadF2Dot14(C) || !Cursor.ReadF2Dot14(D))
                return true;
        }
        // The component's contours are read onto the glyph's, then moved.
        TFontTable_Glyf ComponentHeader{};
        const size_t FirstContour = Paths.size();
        if (!ReadGlyphInto(GlyphIndex, ComponentHeader, Paths, Chain, Budget)) return false;
        if (Flags & ArgsAreXYValues)
            TransformCompositePaths(std::span(Paths).subspan(FirstContour), A, B, C, D, E, F,
                                    !(Flags & UnscaledComponentOffset));
        if (ComponentHeader.numContours > 0) {
            Header.numContours = int16_t(Header.numContours + ComponentHeader.numContours);
            Header.xMin = std::min(Header.xMin, ComponentHeader.xMin);
            Header.yMin = std::min(Header.yMin, ComponentHeader.yMin);
            Header.xMax = std::max(Header.xMax, ComponentHeader.xMax);
            Header.yMax = std::max(Header.yMax, ComponentHeader.yMax);
        }
    }
    return true;
}

TGlyphInfo TFontReader::GlyphInfoOfIndex(uint16_t Glyph) {
    TGlyphInfo Result;
    if (!IsValidFontFormat()) return Result;
    Result.glyphIdx = Glyph;
    Result.unitsPerEm = fTbl_head.unitsPerEm;
    const TPathsEx Raw = ReadGlyph(Glyph, Result.glyf);
    if (!Raw.empty()) Result.paths = FlattenGlyphPaths(Raw);
    Result.kernList = KernListOf(Glyph);
    return Result;
}

bool TFontReader::GetGlyphInfo(uint32_t Unicode, int32_t& NextX, TGlyphInfo& GlyphInfo) {
    GlyphInfo = TGlyphInfo();
    if (!IsValidFontFormat()) return false;
    const uint16_t Glyph = GlyphIndexOf(Unicode);
    GlyphInfo = GlyphInfoOfIndex(Glyph);
    GlyphInfo.hmtx = HorzMetricsOf(Glyph);
    // The outline stands where its left side bearing puts it, whatever the
    // box in the glyph's own header says.
    TFontCursor Header = DataCursor();
    int16_t XMin;
    if (!GlyphInfo.paths.empty() && GlyphCursor(Glyph, Header)) {
        Header.Skip(2);  // the contour count
        if (Header.ReadInt16BE(XMin) && XMin != GlyphInfo.hmtx.leftSideBearing)
            GlyphInfo.paths = ShiftPaths(GlyphInfo.paths, GlyphInfo.hmtx.leftSideBearing - XMin, 0);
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
    const TPathsD Outline = GlyphInfoOfIndex(T).paths;
    fFontInfo.family = !Outline.empty() && Outline[0].size() > 10 ? tfSerif : tfSansSerif;
}
