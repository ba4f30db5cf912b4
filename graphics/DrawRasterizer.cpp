// The scanline rasteriser. Each edge is split into row fragments; a
// fragment adds its exact signed area to an accumulation row, whose running
// sum is then each pixel's winding coverage. One counting pass sizes a
// single fragment buffer for the whole call, and everything outside the
// region is clipped in floating point before any row is touched.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Draw.h"

namespace {

struct TScanLine {
    int32_t Y;
    int32_t minX, maxX;  // columns this row's fragments touched
    int32_t fragCnt;     // while counting, the difference count; then fragments stored
    int32_t fragOffset;  // the row's first fragment, or -1 when no edge crosses it
};

// The part of one edge inside one pixel row.
struct TRowFragment {
    double botX;  // where the edge leaves the row at its lower end
    double topX;  // ... and at its upper end
    double dy;    // its height in the row, 0 < dy <= 1
    double dydx;  // the edge's signed steepness: positive toward smaller y
};

// Edges flatter than this add nothing.
constexpr double HorizontalEdgeLimit = 1e-4;
// Edges narrower than this are vertical.
constexpr double VerticalEdgeLimit = 1e-6;

// V truncated toward zero and limited to Lo..Hi, without converting a value
// that does not fit (NaN gives Lo).
int32_t TruncInRange(double V, int32_t Lo, int32_t Hi) {
    if (!(V > Lo)) return Lo;
    return V >= Hi ? Hi : int32_t(V);
}

bool IsFinitePoint(const TPointD& Pt) { return std::isfinite(Pt.X) && std::isfinite(Pt.Y); }

// The rectangle of ClipRec that the paths' bounds, rounded outward, cover;
// false when it is empty.
bool RegionOfPaths(const TPathsD& Paths, const TRect& ClipRec, TRect& Rec) {
    const TRectD Bounds = PathsBoundsD(Paths);
    Rec.left = TruncInRange(std::floor(Bounds.Left + 1e-12), ClipRec.left, ClipRec.right);
    Rec.top = TruncInRange(std::floor(Bounds.Top + 1e-12), ClipRec.top, ClipRec.bottom);
    Rec.right = TruncInRange(std::ceil(Bounds.Right - 1e-12), ClipRec.left, ClipRec.right);
    Rec.bottom = TruncInRange(std::ceil(Bounds.Bottom - 1e-12), ClipRec.top, ClipRec.bottom);
    return Rec.right > Rec.left && Rec.bottom > Rec.top;
}

// Calls Edge(previous point, point) for every edge of every path of three
// points or more, each path closed, the points moved by Shift (into the
// region's coordinates, without a moved copy of the paths).
template <class Fn>
void ForEachEdge(const TPathsD& Paths, const TPointD& Shift, Fn Edge) {
    const auto Moved = [&Shift](const TPointD& Pt) { return TPointD{Pt.X + Shift.X, Pt.Y + Shift.Y}; };
    for (const TPathD& Path : Paths) {
        if (Path.size() < 3) continue;
        TPointD Prev = Moved(Path.back());
        for (const TPointD& Pt : Path) {
            const TPointD Next = Moved(Pt);
            Edge(Prev, Next);
            Prev = Next;
        }
    }
}

// The counting pass: reserves, per row, room for one fragment of every edge
// that may cross it, and answers the total.
int32_t AllocateRowFragments(const TPathsD& Paths, const TPointD& Shift, TScanLine* Lines, int32_t Width,
                             int32_t Height) {
    for (int32_t Y = 0; Y <= Height; ++Y) Lines[Y].fragCnt = 0;
    ForEachEdge(Paths, Shift, [Lines, Height](const TPointD& Prev, const TPointD& Pt) {
        const int32_t Y1 = TruncInRange(Prev.Y, -1, Height + 1), Y2 = TruncInRange(Pt.Y, -1, Height + 1);
        const int32_t Lo = std::min(Y1, Y2), Hi = std::max(Y1, Y2);
        if (Hi < 0 || Lo > Height) return;
        if (Lo > 0) --Lines[Lo - 1].fragCnt;
        ++Lines[std::min(Hi, Height)].fragCnt;
    });
    int64_t Total = 0;
    int32_t Crossing = 0;
    for (int32_t Y = Height; Y >= 0; --Y) {
        TScanLine& Line = Lines[Y];
        Crossing += Line.fragCnt;
        Line.fragOffset = Crossing > 0 ? int32_t(Total) : -1;
        if (Crossing > 0) Total += Crossing;
        if (Total > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
        Line = {Y, Width - 1, 0, 0, Line.fragOffset};
    }
    return int32_t(Total);
}

// The fragment buffer of the thread's calls, kept between them so that a
// repeated fill reuses pages already in memory. It only grows; one that grew
// past KeptBytes is released at the end of its call. A call made while the
// buffer is in use (a renderer that rasterises) gets a buffer of its own.
class TFragmentBuffer {
public:
    explicit TFragmentBuffer(size_t Count) {
        TStore& Store = ThreadStore();
        if (Store.InUse) {
            fOwn.reset(new TRowFragment[Count]);
            fData = fOwn.get();
            return;
        }
        if (Store.Capacity < Count) {
            Store.Data.reset();
            Store.Data.reset(new TRowFragment[Count]);
            Store.Capacity = Count;
        }
        Store.InUse = true;
        fStore = &Store;
        fData = Store.Data.get();
    }
    ~TFragmentBuffer() {
        if (!fStore) return;
        fStore->InUse = false;
        if (fStore->Capacity * sizeof(TRowFragment) > KeptBytes) {
            fStore->Data.reset();
            fStore->Capacity = 0;
        }
    }
    TFragmentBuffer(const TFragmentBuffer&) = delete;
    TFragmentBuffer& operator=(const TFragmentBuffer&) = delete;

    TRowFragment* data() const { return fData; }

private:
    static constexpr size_t KeptBytes = size_t(64) << 20;
    struct TStore {
        std::unique_ptr<TRowFragment[]> Data;
        size_t Capacity = 0;
        bool InUse = false;
    };
    static TStore& ThreadStore() {
        thread_local TStore Store;
        return Store;
    }

    TStore* fStore = nullptr;
    std::unique_ptr<TRowFragment[]> fOwn;
    TRowFragment* fData = nullptr;
};

// Splits edges into row fragments within a region of Width x Height pixels
// whose top-left corner is (0, 0).
class TEdgeSplitter {
public:
    TEdgeSplitter(TScanLine* Lines, TRowFragment* Frags, int32_t Width, int32_t Height)
        : fLines(Lines), fFrags(Frags), fW(Width), fH(Height) {}

    void SplitEdgeIntoRows(const TPointD& Prev, const TPointD& Curr) {
        const double Dy = Prev.Y - Curr.Y;
        if (std::abs(Dy) < HorizontalEdgeLimit || !IsFinitePoint(Prev) || !IsFinitePoint(Curr)) return;
        const TPointD& Bot = Dy > 0 ? Prev : Curr;
        const TPointD& Top = Dy > 0 ? Curr : Prev;
        double Bx = Bot.X, By = Bot.Y, Tx = Top.X, Ty = Top.Y;
        if (Ty >= fH || By <= 0) return;
        const double Dx = Curr.X - Prev.X;
        double Dxdy = 0, Dydx;
        if (std::abs(Dx) < VerticalEdgeLimit) {
            Tx = Bx;
            Dydx = Dy > 0 ? 1.0 : -1.0;
        } else {
            Dxdy = Dx / Dy;
            Dydx = Dy / std::abs(Dx);
        }
        // The part right of the region only makes its rows reach the right
        // side; edges left of it stay, their x clamped to column 0 later.
        if (Bx >= fW && Tx >= fW) {
            ReachRightSide(By, Ty);
            return;
        }
        if (Bx >= fW) {
            const double Cross = By - (Bx - fW) * std::abs(Dydx);
            ReachRightSide(By, Cross);
            By = Cross;
            Bx = fW;
            if (By <= 0) return;
        } else if (Tx > fW) {
            const double Cross = Ty + (Tx - fW) * std::abs(Dydx);
            ReachRightSide(Cross, Ty);
            Ty = Cross;
            Tx = fW;
            if (Ty >= fH) return;
        }
        if (By > fH) {
            Bx += Dxdy * (By - fH);
            if (Bx > fW) return;
            By = fH;
        }
        if (Ty < 0) {
            Tx += Dxdy * Ty;
            if (Tx > fW) return;
            Ty = 0;
        }
        EmitFragments(Bx, By, Tx, Ty, Dxdy, Dydx);
    }

private:
    // Rows from the one holding By up to the one holding Ty reach column W.
    void ReachRightSide(double By, double Ty) {
        const int32_t Bottom = TruncInRange(By, 0, fH), Top = TruncInRange(Ty, 0, fH);
        for (int32_t Row = Bottom; Row >= Top; --Row) fLines[Row].maxX = fW;
    }

    // X, or Limit where X is beyond it or NaN (fmin's answer, inline).
    static double AtMost(double X, double Limit) { return X < Limit ? X : Limit; }

    // An x that rounding carried past the right side stays at it (NaN too),
    // so the accumulation row is never written beyond column W + 1.
    void Add(int32_t Row, double BotX, double TopX, double Dy, double Dydx) {
        TScanLine& Line = fLines[Row];
        fFrags[Line.fragOffset + Line.fragCnt++] = {AtMost(BotX, fW), AtMost(TopX, fW), Dy, Dydx};
    }

    // From the bottom row upward; the edge lies within the region's rows.
    void EmitFragments(double Bx, double By, double Tx, double Ty, double Dxdy, double Dydx) {
        int32_t Row = int32_t(By);
        if (Row == By) --Row;
        if (Row < 0 || fLines[Row].fragOffset < 0) return;
        if (Ty >= Row) {
            Add(Row, Bx, Tx, By - Ty, Dydx);
            return;
        }
        double X = Bx + (By - Row) * Dxdy;
        Add(Row, Bx, X, By - Row, Dydx);
        for (--Row; Row > Ty; --Row, X += Dxdy) Add(Row, X, X + Dxdy, 1.0, Dydx);
        Add(Row, X, Tx, Row + 1 - Ty, Dydx);
    }

    TScanLine* fLines;
    TRowFragment* fFrags;
    int32_t fW, fH;
};

// The accumulation row's columns are grouped in blocks of 64. A block that
// no fragment touched since it was last converted holds only zeros, so it
// converts without being read.
constexpr int32_t BlockShift = 6;

int32_t BlockCount(int32_t Columns) { return (Columns >> BlockShift) + 1; }

void MarkTouched(Byte* Touched, int32_t FirstColumn, int32_t LastColumn) {
    std::memset(Touched + (FirstColumn >> BlockShift), 1,
                size_t((LastColumn >> BlockShift) - (FirstColumn >> BlockShift) + 1));
}

// Adds one row's fragments into Accum, widening the row's column range and
// marking the blocks touched. Coverage of a fragment part left of column 0
// all falls in column 0.
void AccumulateRowCoverage(TScanLine& Line, const TRowFragment* Frags, double* Accum, Byte* Touched) {
    const TRowFragment* End = Frags + Line.fragOffset + Line.fragCnt;
    for (const TRowFragment* F = Frags + Line.fragOffset; F < End; ++F) {
        double X1 = std::min(F->botX, F->topX);
        const double X2 = std::max(F->botX, F->topX);
        const double D = F->dydx;
        double H = D < 0 ? -F->dy : F->dy;
        if (X2 <= 0) {
            Accum[0] += H;
            Line.minX = 0;
            Touched[0] = 1;
            continue;
        }
        if (X1 < 0) {
            const double Left = H * -X1 / (X2 - X1);
            Accum[0] += Left;
            H -= Left;
            X1 = 0;
        }
        const int32_t C1 = int32_t(X1), C2 = int32_t(X2);
        Line.minX = std::min(Line.minX, C1);
        Line.maxX = std::max(Line.maxX, C2);
        MarkTouched(Touched, C1, C2 + 1);
        if (C1 == C2) {
            const double M = (X1 + X2) / 2 - C1;
            Accum[C1] += (1 - M) * H;
            Accum[C1 + 1] += M * H;
            continue;
        }
        const double W = C1 + 1 - X1, A = D * W, First = W * A / 2;
        Accum[C1] += First;
        double Carry = A - First;
        for (int32_t K = C1 + 1; K < C2; ++K) {
            Accum[K] += Carry + D / 2;
            Carry = D / 2;
        }
        const double W2 = X2 - C2, A2 = W2 * D;
        Accum[C2] += Carry + (1 - W2 / 2) * A2;
        Accum[C2 + 1] += (W2 / 2) * A2;
    }
}

uint64_t BitsOf(double V) {
    uint64_t Bits;
    std::memcpy(&Bits, &V, sizeof Bits);
    return Bits;
}

// The first block from Block to Last (Last + 1 when none) that a fragment
// touched, eight marks at a time where it can.
int32_t NextTouchedBlock(const Byte* Touched, int32_t Block, int32_t Last) {
    static_assert(std::endian::native == std::endian::little);
    for (; Block + 8 <= Last + 1; Block += 8) {
        uint64_t Marks;
        std::memcpy(&Marks, Touched + Block, sizeof Marks);
        if (Marks != 0) return Block + std::countr_zero(Marks) / 8;
    }
    while (Block <= Last && !Touched[Block]) ++Block;
    return Block;
}

// The end of the run of +0.0 entries from Accum[I] on, up to Count: blocks
// not touched are passed whole, the others read eight entries at a time
// where they can.
int32_t EndOfZeroRun(const double* Accum, const Byte* Touched, int32_t I, int32_t Count) {
    const int32_t LastBlock = (Count - 1) >> BlockShift;
    while (I < Count) {
        if (!Touched[I >> BlockShift]) {
            I = NextTouchedBlock(Touched, (I >> BlockShift) + 1, LastBlock) << BlockShift;
            continue;
        }
        const int32_t BlockEnd = std::min(Count, ((I >> BlockShift) + 1) << BlockShift);
        while (I + 8 <= BlockEnd &&
               (BitsOf(Accum[I]) | BitsOf(Accum[I + 1]) | BitsOf(Accum[I + 2]) | BitsOf(Accum[I + 3]) |
                BitsOf(Accum[I + 4]) | BitsOf(Accum[I + 5]) | BitsOf(Accum[I + 6]) | BitsOf(Accum[I + 7])) == 0)
            I += 8;
        while (I < BlockEnd && BitsOf(Accum[I]) == 0) ++I;
        if (I < BlockEnd) return I;
    }
    return Count;
}

// Hands one row's coverage to the renderer. Entries of changing coverage
// gather in the coverage row and go as spans of it; a run of one coverage at
// least MinSolidRun long goes as a solid span where the renderer takes those,
// and so is neither written nor read again.
class TRowEmitter {
public:
    TRowEmitter(TCustomRenderer* Renderer, Byte* Coverage, int32_t Left)
        : fRenderer(Renderer), fCoverage(Coverage), fLeft(Left), fSolid(Renderer->TakesSolidSpans()) {}

    void StartRow(int32_t Y) { fY = Y; }
    // Entry I's coverage.
    void Entry(int32_t I, Byte Alpha) {
        fCoverage[I] = Alpha;
        if (fSpanStart < 0) fSpanStart = I;
    }
    // Entries From to To (not included), all of coverage Alpha.
    void Run(int32_t From, int32_t To, Byte Alpha) {
        if (fSolid && To - From >= MinSolidRun) {
            Flush(From);
            fRenderer->RenderSolidSpan(fLeft + From, fLeft + To - 1, fY, Alpha);
            return;
        }
        std::memset(fCoverage + From, Alpha, size_t(To - From));
        if (fSpanStart < 0) fSpanStart = From;
    }
    // Renders the entries gathered, up to End (not included).
    void Flush(int32_t End) {
        if (fSpanStart < 0) return;
        fRenderer->RenderSpan(fLeft + fSpanStart, fLeft + End - 1, fY, fCoverage + fSpanStart);
        fSpanStart = -1;
    }

private:
    // Shorter runs cost less as part of a span than as a call of their own.
    static constexpr int32_t MinSolidRun = 16;

    TCustomRenderer* fRenderer;
    Byte* fCoverage;
    int32_t fLeft, fY = 0, fSpanStart = -1;
    bool fSolid;
};

// Running sum of Accum over columns From..To to the emitter, resetting Accum
// and the blocks' marks; a run of +0.0 deltas keeps the current alpha and
// goes at once.
template <class AlphaOfSum>
void ConvertCoverage(TRowEmitter& Emit, double* Accum, Byte* Touched, int32_t From, int32_t To, AlphaOfSum AlphaOf) {
    double Sum = 0;
    Byte A = 0;
    for (int32_t I = From; I <= To;) {
        if (BitsOf(Accum[I]) != 0) {
            Sum += Accum[I];
            Accum[I] = 0;
            A = AlphaOf(Sum);
            Emit.Entry(I++, A);
            continue;
        }
        const int32_t Run = EndOfZeroRun(Accum, Touched, I + 1, To + 1);
        Emit.Run(I, Run, A);
        I = Run;
    }
    std::memset(Touched + (From >> BlockShift), 0, size_t((To >> BlockShift) - (From >> BlockShift) + 1));
    Emit.Flush(To + 1);
}

// Coverage Sum as alpha, 318 per unit (so 0.802 and more is full).
Byte ScaledAlpha(double Sum) { return Sum * 318 >= 255 ? 255 : Byte(int32_t(Sum * 318)); }

void CoverageEvenOdd(TRowEmitter& Emit, double* Accum, Byte* Touched, int32_t From, int32_t To) {
    ConvertCoverage(Emit, Accum, Touched, From, To, [](double Sum) {
        const int64_t T = int64_t(std::min(std::abs(Sum) * 1275, 1e15)) % 2550;
        return Byte(std::min<int64_t>(255, (T <= 1275 ? T : 2550 - T) / 4));
    });
}

void CoverageNonZero(TRowEmitter& Emit, double* Accum, Byte* Touched, int32_t From, int32_t To) {
    ConvertCoverage(Emit, Accum, Touched, From, To, [](double Sum) { return ScaledAlpha(std::abs(Sum)); });
}

void CoveragePositive(TRowEmitter& Emit, double* Accum, Byte* Touched, int32_t From, int32_t To) {
    ConvertCoverage(Emit, Accum, Touched, From, To,
                    [](double Sum) { return Sum < -0.002 ? ScaledAlpha(-Sum) : Byte(0); });
}

void CoverageNegative(TRowEmitter& Emit, double* Accum, Byte* Touched, int32_t From, int32_t To) {
    ConvertCoverage(Emit, Accum, Touched, From, To,
                    [](double Sum) { return Sum > 0.002 ? ScaledAlpha(Sum) : Byte(0); });
}

using TCoverageConverter = void (*)(TRowEmitter& Emit, double* Accum, Byte* Touched, int32_t From, int32_t To);

TCoverageConverter ConverterOf(TFillRule FillRule) {
    switch (FillRule) {
    case frEvenOdd:
        return CoverageEvenOdd;
    case frNonZero:
        return CoverageNonZero;
    case frPositive:
        return CoveragePositive;
    case frNegative:
        return CoverageNegative;
    }
    return nullptr;
}

}  // namespace

void RasterizeScanlines(const TPathsD& Paths, const TRect& ClipRec, TFillRule FillRule, TCustomRenderer* Renderer) {
    if (!Renderer) return;
    Renderer->ApplyClipRect(ClipRec);
    const bool WantsSkipped = Renderer->WantsSkippedRows();
    const TCoverageConverter Convert = ConverterOf(FillRule);
    TRect Rec;
    if (!Convert || !RegionOfPaths(Paths, ClipRec, Rec)) {
        if (WantsSkipped) Renderer->SkipRows(ClipRec);
        return;
    }
    const TPointD Shift = {-double(Rec.left), -double(Rec.top)};
    const int32_t Width = Rec.right - Rec.left, Height = Rec.bottom - Rec.top;

    TArrayOfByte Coverage(static_cast<size_t>(Width));
    TDynArray<TScanLine> Lines(size_t(Height) + 1);
    TArrayOfDouble Accum(size_t(Width) + 2, 0.0);
    TArrayOfByte Touched(size_t(BlockCount(Width + 1)), 0);
    const TFragmentBuffer Frags(size_t(AllocateRowFragments(Paths, Shift, Lines.data(), Width, Height)));
    TEdgeSplitter Splitter(Lines.data(), Frags.data(), Width, Height);
    ForEachEdge(Paths, Shift,
                [&Splitter](const TPointD& Prev, const TPointD& Pt) { Splitter.SplitEdgeIntoRows(Prev, Pt); });

    if (WantsSkipped && Rec.top > ClipRec.top)
        Renderer->SkipRows({ClipRec.left, ClipRec.top, ClipRec.right, Rec.top - 1});
    TRowEmitter Emit(Renderer, Coverage.data(), Rec.left);
    int32_t Pending = 0;
    for (int32_t Y = 0; Y <= Height; ++Y) {
        TScanLine& Line = Lines[Y];
        if (Line.fragCnt == 0) {
            if (WantsSkipped) ++Pending;
            continue;
        }
        if (Pending > 0) {
            Renderer->SkipRows({ClipRec.left, Rec.top + Y - Pending, ClipRec.right, Rec.top + Y - 1});
            Pending = 0;
        }
        AccumulateRowCoverage(Line, Frags.data(), Accum.data(), Touched.data());
        const int32_t MinX = Line.minX, MaxX = std::min(Width - 1, Line.maxX + 1);
        Emit.StartRow(Rec.top + Y);
        Convert(Emit, Accum.data(), Touched.data(), MinX, MaxX);
    }
    const int32_t LastCovered = Rec.top + Height - Pending;
    if (WantsSkipped && LastCovered < ClipRec.bottom)
        Renderer->SkipRows({ClipRec.left, LastCovered + 1, ClipRec.right, ClipRec.bottom});
}

void Rasterize(TRaster32* Img, const TPathsD& Paths, const TRect& ClipRec, TFillRule FillRule,
               TCustomRenderer* Renderer) {
    if (!Renderer->AttachImage(Img)) return;
    // The colour, image and gradient renderers write wherever they are told.
    const TRect Bounds = Img->Bounds();
    const TRect Clip = {std::max<int32_t>(ClipRec.left, 0), std::max<int32_t>(ClipRec.top, 0),
                        std::min<int32_t>(ClipRec.right, Bounds.right),
                        std::min<int32_t>(ClipRec.bottom, Bounds.bottom)};
    RasterizeScanlines(Paths, Clip, FillRule, Renderer);
    Renderer->NotifyChange();
}
