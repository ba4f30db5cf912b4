// Running a check once with each version of the graphics library's row loops.
#pragma once

#include <gtest/gtest.h>

#include "graphics/Raster32.h"

// Runs Check at each vector width up to the processor's, narrowest first,
// and puts the widest back.
template <class Fn>
void ForEachVectorWidth(Fn Check) {
    const TVectorWidth Widest = VectorWidth;
    for (int Width = vw128; Width <= Widest; ++Width) {
        VectorWidth = TVectorWidth(Width);
        SCOPED_TRACE(testing::Message() << "vectors of " << (128 << Width) << " bits");
        Check();
    }
    VectorWidth = Widest;
}
