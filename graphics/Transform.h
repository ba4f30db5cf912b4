// Affine matrices, their application to points, rectangles and paths, the
// resampling of a whole image through a matrix, and the weighted colour
// average the resamplers use.
#pragma once

#include "Raster32.h"

// m[row][column]; points are row vectors: x' = x m00 + y m10 + m20,
// y' = x m01 + y m11 + m21.
using TMatrixD = std::array<std::array<double, 3>, 3>;

constexpr TMatrixD UnitMatrixD = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

extern const String rsInvalidScale;

// Matrix := Matrix x Modifier (the modifier acts after the matrix).
void AppendMatrix(TMatrixD& Matrix, const TMatrixD& Modifier);
// Matrix := Modifier x Matrix (the modifier acts first).
void PrependMatrix(const TMatrixD& Modifier, TMatrixD& Matrix);
// Raises rsInvalidScale for a zero factor; nothing when both lie within
// 0.001 of 1.
void ScaleMatrix(TMatrixD& Matrix, double Sx, double Sy);
void ScaleMatrixUniform(TMatrixD& Matrix, double S);
void TranslateMatrix(TMatrixD& Matrix, double Dx, double Dy);
// Clockwise on screen for a positive angle (y grows downward).
void RotateMatrix(TMatrixD& Matrix, double Angle);
void RotateMatrixAround(TMatrixD& Matrix, const TPointD& Centre, double Angle);
void SkewMatrix(TMatrixD& Matrix, double AngleX, double AngleY);
// False, the matrix unchanged, when its determinant is within 1e-5 of 0.
bool InvertMatrix(TMatrixD& Matrix);
TMatrixD AdjugateMatrix(const TMatrixD& Matrix);
void MultiplyMatrixByScalar(TMatrixD& Matrix, double Factor);
// Sy is 0 when the first row is zero.
void ScaleFactorsOfMatrix(const TMatrixD& Matrix, double& Sx, double& Sy);
double AvgScaleOfMatrix(const TMatrixD& Matrix);
bool IsPureScaleMatrix(const TMatrixD& Matrix, double Sx, double Sy);

inline TPointD MapPoint(const TMatrixD& M, const TPointD& Pt) {
    return {Pt.X * M[0][0] + Pt.Y * M[1][0] + M[2][0], Pt.X * M[0][1] + Pt.Y * M[1][1] + M[2][1]};
}

// These leave their argument alone for a non-affine matrix (m22 not 1).
void TransformPath(const TMatrixD& Matrix, TPathD& Path);
void TransformPaths(const TMatrixD& Matrix, TPathsD& Paths);
void TransformRect(const TMatrixD& Matrix, TRect& Rect);
void TransformRectD(const TMatrixD& Matrix, TRectD& Rect);

// TargetImg := Src seen through Matrix, sampled with the target's resampler;
// the result is the top-left of the target in Src's transformed space. A
// matrix that cannot be inverted empties the target and sets Ok to false;
// bounds beyond the image size limit raise rsImageTooLarge.
TPoint TransformImageAffine(TRaster32* Src, TRaster32* TargetImg, const TMatrixD& Matrix, bool HalfScaleMargins,
                            bool* Ok = nullptr);

// A weighted average of colours: the colour weighted by alpha x weight, the
// alpha by weight alone, so transparent samples lower the alpha but do not
// darken the colour.
struct TColorAccumulator {
    int32_t count = 0;
    int64_t alphaSum = 0;
    int64_t redSum = 0;
    int64_t greenSum = 0;
    int64_t blueSum = 0;

    void Reset() { *this = {}; }
    void AddWeight(int32_t Weight) { count += Weight; }
    // Inline: a resampler adds a few samples a pixel.
    void Add(TColor32 Color, int32_t Weight) {
        count += Weight;
        const TARGB C = TARGB::Of(Color);
        if (C.A == 0) return;
        const int64_t Aw = int64_t(C.A) * Weight;
        alphaSum += Aw;
        redSum += Aw * C.R;
        greenSum += Aw * C.G;
        blueSum += Aw * C.B;
    }
    TColor32 GetColor() const;
};

// [0] = 0, [i] = 1 / i.
extern std::array<double, 1024> ReciprocalTable;
void BuildReciprocalTable();

inline TColor32 TColorAccumulator::GetColor() const {
    if (alphaSum <= 0 || count <= 0) return 0;
    // Sums of a few samples fit 32 bits, whose division is the quicker.
    const int64_t Rounded = alphaSum + count / 2;
    const int64_t Alpha = std::min<int64_t>(Rounded <= INT32_MAX ? int32_t(Rounded) / count : Rounded / count, 255);
    const double Inv =
        alphaSum < int64_t(ReciprocalTable.size()) ? ReciprocalTable[size_t(alphaSum)] : 1.0 / double(alphaSum);
    const auto Channel = [Inv](int64_t Sum) {
        return Sum > 0 ? Byte(std::min<int64_t>(Round(double(Sum) * Inv), 255)) : Byte(0);
    };
    return TARGB{Channel(blueSum), Channel(greenSum), Channel(redSum), Byte(Alpha)}.Color();
}
