// Helpers for the GDI+ wrapper.
#pragma once

#include "frame/GdiPlus.h"

// Grows R by DX on the left and right and DY on the top and bottom; negative
// values shrink it.
void InflateRectF(TGPRectF& R, float DX, float DY);
