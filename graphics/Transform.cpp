/*
 * Builds and combines 3x3 matrices for row vectors, applies them to points, paths and rectangles,
 * and draws an image through one. The builders append on the right, so operations act on a point
 * in the order they were called. The image transform maps the source bounds forward to size the
 * target, then inverts the matrix so that target pixels can be looked up in the source. A separate
 * table of reciprocals, filled at start-up, spares the colour averages a division.
 */
#include "Transform.h"

#include <algorithm>

#include "Resamplers.h"
#include "Vector.h"

const String rsInvalidScale = L"Invalid matrix scaling factor (0)";

std::array<double, 1024> ReciprocalTable;

void BuildReciprocalTable() {
    ReciprocalTable[0] = 0;
    for (size_t I = 1; I < ReciprocalTable.size(); ++I) ReciprocalTable[I] = 1.0 / double(I);
}

namespace {
// The comma expression runs the builder for its side effect while statics are initialised; until
// then the table holds zeros.
const bool ReciprocalTableBuilt = (BuildReciprocalTable(), true);

TMatrixD Multiply(const TMatrixD& A, const TMatrixD& B) {
    TMatrixD R{};
    for (int I = 0; I < 3; ++I)
        for (int J = 0; J < 3; ++J) R[I][J] = A[I][0] * B[0][J] + A[I][1] * B[1][J] + A[I][2] * B[2][J];
    return R;
}

// The test is exact. Products of matrices whose last column is 0, 0, 1 keep this entry at exactly
// 1, since only 1 x 1 adds to it.
bool IsAffine(const TMatrixD& M) { return M[2][2] == 1; }

// The identity with two entries set.
TMatrixD UnitWith(int R1, int C1, double V1, int R2, int C2, double V2) {
    TMatrixD M = UnitMatrixD;
    M[R1][C1] = V1;
    M[R2][C2] = V2;
    return M;
}

// Appends the rotation by an already normalised, non-zero angle.
void AppendRotation(TMatrixD& Matrix, double Angle) {
    double S, C;
    // The negated angle and the signs below give the rows (cos, sin) and (-sin, cos). At 90
    // degrees the point (1, 0) goes to (0, 1), which is downward on screen and so clockwise.
    SinAndCos(-Angle, S, C);
    TMatrixD Rotation = UnitWith(0, 0, C, 0, 1, -S);
    Rotation[1][0] = S;
    Rotation[1][1] = C;
    AppendMatrix(Matrix, Rotation);
}

}  // namespace

void AppendMatrix(TMatrixD& Matrix, const TMatrixD& Modifier) { Matrix = Multiply(Matrix, Modifier); }

void PrependMatrix(const TMatrixD& Modifier, TMatrixD& Matrix) { Matrix = Multiply(Modifier, Matrix); }

void ScaleMatrix(TMatrixD& Matrix, double Sx, double Sy) {
    if (Sx == 0 || Sy == 0) throw Exception(rsInvalidScale);
    if (NearOne(Sx, 0.001) && NearOne(Sy, 0.001)) return;
    AppendMatrix(Matrix, UnitWith(0, 0, Sx, 1, 1, Sy));
}

void ScaleMatrixUniform(TMatrixD& Matrix, double S) {
    // A zero factor is ignored here, so it does not reach the exception in ScaleMatrix.
    if (S == 0 || S == 1) return;
    ScaleMatrix(Matrix, S, S);
}

void TranslateMatrix(TMatrixD& Matrix, double Dx, double Dy) {
    if (NearZero(Dx, 0.001) && NearZero(Dy, 0.001)) return;
    AppendMatrix(Matrix, UnitWith(2, 0, Dx, 2, 1, Dy));
}

void RotateMatrix(TMatrixD& Matrix, double Angle) {
    NormalizeAndSnapAngle(Angle, AngleSnapTolerance);
    if (Angle != 0) AppendRotation(Matrix, Angle);
}

void RotateMatrixAround(TMatrixD& Matrix, const TPointD& Centre, double Angle) {
    if (Centre.X == 0 && Centre.Y == 0) {
        RotateMatrix(Matrix, Angle);
        return;
    }
    NormalizeAndSnapAngle(Angle, AngleSnapTolerance);
    if (Angle == 0) return;
    // The centre moves to the origin, the turn happens there, and the shift is undone. With centre
    // (10, 0) and 90 degrees, (12, 0) becomes (2, 0), then (0, 2), then (10, 2).
    TranslateMatrix(Matrix, -Centre.X, -Centre.Y);
    AppendRotation(Matrix, Angle);
    TranslateMatrix(Matrix, Centre.X, Centre.Y);
}

void SkewMatrix(TMatrixD& Matrix, double AngleX, double AngleY) {
    if (NearZero(AngleX, 0.001) && NearZero(AngleY, 0.001)) return;
    // x gains y tan(AngleX) and y gains x tan(AngleY), both from the old point. Two angles of 45
    // degrees make the determinant about 0, which InvertMatrix refuses.
    AppendMatrix(Matrix, UnitWith(1, 0, std::tan(AngleX), 0, 1, std::tan(AngleY)));
}

TMatrixD AdjugateMatrix(const TMatrixD& M) {
    TMatrixD R;
    for (int I = 0; I < 3; ++I)
        for (int J = 0; J < 3; ++J) {
            // Cofactor of M[J][I] (transposed), from the cyclic minors.
            const int R1 = (J + 1) % 3, R2 = (J + 2) % 3, C1 = (I + 1) % 3, C2 = (I + 2) % 3;
            // Cyclic indices carry the sign of the cofactor, so no alternating factor is needed:
            // for I = 0, J = 1 this is M21 M02 - M22 M01.
            R[I][J] = M[R1][C1] * M[R2][C2] - M[R1][C2] * M[R2][C1];
        }
    return R;
}

void MultiplyMatrixByScalar(TMatrixD& Matrix, double Factor) {
    for (auto& Row : Matrix)
        for (double& Value : Row) Value *= Factor;
}

bool InvertMatrix(TMatrixD& M) {
    const double Det = M[0][0] * (M[1][1] * M[2][2] - M[2][1] * M[1][2]) -
                       M[0][1] * (M[1][0] * M[2][2] - M[2][0] * M[1][2]) +
                       M[0][2] * (M[1][0] * M[2][1] - M[2][0] * M[1][1]);
    // The limit is absolute, so strong shrinking is refused too: a uniform scale of 0.003 has
    // determinant 0.000009.
    if (std::abs(Det) <= 1e-5) return false;
    TMatrixD Inverse = AdjugateMatrix(M);
    MultiplyMatrixByScalar(Inverse, 1 / Det);
    M = Inverse;
    return true;
}

void ScaleFactorsOfMatrix(const TMatrixD& M, double& Sx, double& Sy) {
    Sx = std::sqrt(M[0][0] * M[0][0] + M[0][1] * M[0][1]);
    // The determinant is the area of the transformed unit square; divided by the length of its
    // first side it leaves the height. Rows (0, 2) and (-3, 0) give Sx = 2 and Sy = 6 / 2 = 3.
    // Mirroring is lost in the absolute value.
    Sy = Sx == 0 ? 0 : std::abs(M[0][0] * M[1][1] - M[1][0] * M[0][1]) / Sx;
}

double AvgScaleOfMatrix(const TMatrixD& Matrix) {
    double Sx, Sy;
    ScaleFactorsOfMatrix(Matrix, Sx, Sy);
    return (Sx + Sy) / 2;
}

bool IsPureScaleMatrix(const TMatrixD& M, double Sx, double Sy) {
    const auto Same = [](double A, double B) {
        return std::abs(A - B) <= std::max(std::min(std::abs(A), std::abs(B)) * 1e-12, 1e-12);
    };
    return Same(M[0][0], Sx) && Same(M[1][1], Sy) && M[0][1] == 0 && M[1][0] == 0 && M[2][0] == 0 && M[2][1] == 0 &&
           M[2][2] == 1;
}

void TransformPath(const TMatrixD& Matrix, TPathD& Path) {
    if (Path.empty() || Matrix == UnitMatrixD || !IsAffine(Matrix)) return;
    for (TPointD& Pt : Path) Pt = MapPoint(Matrix, Pt);
}

void TransformPaths(const TMatrixD& Matrix, TPathsD& Paths) {
    if (Matrix == UnitMatrixD || !IsAffine(Matrix)) return;
    for (TPathD& Path : Paths)
        for (TPointD& Pt : Path) Pt = MapPoint(Matrix, Pt);
}

void TransformRectD(const TMatrixD& Matrix, TRectD& Rect) {
    if (!IsAffine(Matrix)) return;
    TPathD Corners = PathFromRectD(Rect);
    // All four corners are needed, because a rotation or mirroring can make a different one the
    // extreme.
    for (TPointD& Pt : Corners) Pt = MapPoint(Matrix, Pt);
    Rect = PathBoundsD(Corners);
}

void TransformRect(const TMatrixD& Matrix, TRect& Rect) {
    if (!IsAffine(Matrix)) return;
    TRectD R = RectToRectD(Rect);
    TransformRectD(Matrix, R);
    Rect = RectDToRect(R);
}

TPoint TransformImageAffine(TRaster32* Src, TRaster32* TargetImg, const TMatrixD& Matrix, bool HalfScaleMargins,
                            bool* Ok) {
    if (Ok) *Ok = true;
    TPoint Result{0, 0};
    const TResamplerFunction Resample = GetResampler(TargetImg->Resampler());
    if (Matrix == UnitMatrixD || Src->IsEmpty() || !Resample) {
        if (TargetImg != Src) TargetImg->Assign(Src);
        return Result;
    }
    TRect R = Src->Bounds();
    TransformRect(Matrix, R);
    double Sx, Sy;
    ScaleFactorsOfMatrix(Matrix, Sx, Sy);
    // Pure shrinking without a shift keeps the origin in place, hence the zero result.
    if (Sx < 1 && Sy < 1 && IsPureScaleMatrix(Matrix, Sx, Sy)) {
        DownsampleBoxScaled(Src, TargetImg, Sx, Sy);
        return Result;
    }
    if (HalfScaleMargins) {
        // Halving the scale doubles the margin of an enlarged image: at scale 4 it grows from
        // 0.125 to 0.25 source pixels. The floor of 1 caps it at half a source pixel.
        Sx = std::max(Sx * 0.5, 1.0);
        Sy = std::max(Sy * 0.5, 1.0);
    }
    Result = {R.left, R.top};
    TMatrixD Inverse = Matrix;
    if (!InvertMatrix(Inverse)) {
        // No source position answers a target pixel: nothing to show.
        TargetImg->SetSize(0, 0, 0);
        if (Ok) *Ok = false;
        return {0, 0};
    }
    int32_t W = R.right - R.left, H = R.bottom - R.top;
    // Checked before the target is touched, so an oversized result raises with the target
    // unchanged.
    const int64_t Count = TRaster32::CheckedPixelCount(W, H);
    const TRect Rect{R.left, R.top, R.left + W, R.top + H};
    const TRectD Bounds{-0.5 / Sx, -0.5 / Sy, Src->Width() + 0.5 / Sx, Src->Height() + 0.5 / Sy};
    // A target of that size already (not the source) takes the pixels into
    // its own array: each page of a fresh one faults in on its first write.
    if (TargetImg != Src && TargetImg->Width() == W && TargetImg->Height() == H) {
        TargetImg->BeginUpdate();
        try {
            ResampleAffine(Src, Resample, Inverse, Rect, Bounds, TargetImg->PixelBase());
        } catch (...) {
            // The update must be closed on a throw as well, or the begin above would stay
            // unmatched.
            TargetImg->EndUpdate();
            throw;
        }
        TargetImg->EndUpdate();
        return Result;
    }
    // The separate array lets Src and TargetImg be the same image: the source is read to the end
    // before its pixels are replaced.
    TArrayOfColor32 Pixels = AllocDynArrayBlock<TColor32>(int32_t(Count), true);
    ResampleAffine(Src, Resample, Inverse, Rect, Bounds, Pixels.data());
    TargetImg->AssignPixelArray(std::move(Pixels), W, H);
    return Result;
}
