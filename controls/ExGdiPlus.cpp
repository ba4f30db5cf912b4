/*
 * Moves all four edges of a floating-point rectangle in place.
 */
#include "ExGdiPlus.h"

void InflateRectF(TGPRectF& R, float DX, float DY) {
    R.X -= DX;
    R.Y -= DY;
    R.Width += 2 * DX;
    R.Height += 2 * DY;
}
