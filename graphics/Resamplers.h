// Reading an image at fractional positions, and resizing it.
#pragma once

#include "Raster32.h"
#include "Transform.h"

// Premultiplies Count straight-alpha pixels of Src into Dst; Src and Dst may
// be the same row.
void PremultiplyPixelRow(const TColor32* Src, PColor32 Dst, int32_t Count);

// Registered ids of the four resamplers.
extern int32_t NearestResamplerId;
extern int32_t BilinearResamplerId;
extern int32_t BicubicResamplerId;
extern int32_t WeightedBilinearResamplerId;

// Indexed 0..255: i / 255, its square and its cube, and an s-shaped ramp
// 0..255 that sharpens bilinear weights.
extern std::array<double, 256> LinearWeights;
extern std::array<double, 256> SquareWeights;
extern std::array<double, 256> CubeWeights;
extern std::array<int32_t, 256> SineWeights;
void BuildResamplerTables();
// Builds the tables, registers the four resamplers and makes bilinear the
// default; once.
void StartResamplers();

// Positions are in pixels, pixel (i, j)'s top-left corner at (i, j); samples
// outside the image count as transparent.
TColor32 ResampleNearest(TRaster32* Img, double X, double Y);
TColor32 ResampleBilinear(TRaster32* Img, double X, double Y);
TColor32 ResampleWeightedBilinear(TRaster32* Img, double X, double Y);
TColor32 ResampleHermiteBicubic(TRaster32* Img, double X, double Y);

// Out, row by row, := the target pixels of Rect, each Resample at the source
// position its top-left corner maps to through Inverse, less half a pixel
// (the resamplers take pixel i's centre at i), and 0 where that position
// lies on or beyond Bounds (Left, Top, Right, Bottom exclusive). The
// bilinear resampler samples four, eight or sixteen pixels at a time.
void ResampleAffine(TRaster32* Src, TResamplerFunction Resample, const TMatrixD& Inverse, const TRect& Rect,
                    const TRectD& Bounds, PColor32 Out);

// The Catmull-Rom curve through four colours from the second (T = 0) to the
// third (T = 255); Mode 1..5 handle the edges with fewer samples.
TColor32 InterpolateHermite4(const TColor32* Samples, Byte T, int32_t Mode);
// Average of [X1, X2) x [Y1, Y2), in 1/256 pixel, of a RowWidth-wide image.
TColor32 BoxAveragePixel(const TColor32* Pixels, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t RowWidth);
void DownsampleBox(TRaster32* Src, TRaster32* TargetImg, int32_t NewWidth, int32_t NewHeight);
void DownsampleBoxScaled(TRaster32* Src, TRaster32* TargetImg, double Sx, double Sy);
void ResizeNearest(TRaster32* Src, TRaster32* TargetImg, int32_t NewWidth, int32_t NewHeight);
void ResizeResampled(TRaster32* Src, TRaster32* TargetImg, int32_t NewWidth, int32_t NewHeight);
