// Whole-image operations over the drawing primitives: clearing everything
// outside a rectangle or a set of paths, and a fast Gaussian blur made of
// repeated box blurs that weight colours by alpha.
#pragma once

#include "Draw.h"
#include "Raster32.h"

// Clears (to transparent) every pixel of Rect outside the paths, and fades
// those on their edges by coverage, through the cache's mask renderer when
// there is a cache. A single axis-aligned rectangle filled by frEvenOdd or
// frNonZero clears outside its integer bounds, with no anti-aliasing.
void EraseOutsidePathsMasked(TRaster32* Image, const TPathsD& Paths, TFillRule FillRule, const TRect& Rect,
                             TCustomRendererCache* RendererCache);
// Clears (to transparent) every pixel of Outer that lies outside Inner.
void EraseOutsideRect(TRaster32* Image, const TRect& Inner, const TRect& Outer);

// The box radii of N box blurs whose sum approximates a Gaussian of this
// standard deviation (a box of radius r averages 2r + 1 samples); empty
// for N <= 0.
TArrayOfInteger GaussBoxSizes(int32_t StdDev, int32_t N);

// One box pass of the given radius along every row (or down every column) of
// a Width x Height buffer. Samples before a line's start repeat its first
// pixel; samples beyond its end count as transparent.
void BoxBlurRows(const TColor32* Src, TColor32* Dst, int32_t Width, int32_t Height, int32_t Radius);
void BoxBlurColumns(const TColor32* Src, TColor32* Dst, int32_t Width, int32_t Height, int32_t Radius);

// Blurs Rect of the image with Repeats + 1 horizontal and vertical box
// passes; the cost per pass does not depend on the deviations. Where the
// passes' radii sum to a short kernel both ways, their combined weights are
// applied instead as one kernel along rows and one down columns, in
// premultiplied colour (samples before a line's start repeating its first
// pixel, those beyond its end transparent), which costs less. Nothing for
// a rectangle thinner than 2 pixels, deviations both below 1 or negative
// repeats.
void BlurGaussianFast(TRaster32* Image, const TRect& Rect, int32_t StdDevX, int32_t StdDevY, int32_t Repeats);
void BlurGaussianFastUniform(TRaster32* Image, const TRect& Rect, int32_t StdDev, int32_t Repeats);
