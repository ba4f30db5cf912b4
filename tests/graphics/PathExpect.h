// Comparing points and paths within rounding noise.
#pragma once

#include <gtest/gtest.h>

#include "graphics/Raster32.h"

// Compares points, paths and lists of paths down to single coordinates, each allowed to differ by
// 1e-9, while the traces name the failing path and point.
inline void ExpectPoint(const TPointD& Actual, const TPointD& Expected) {
    EXPECT_NEAR(Actual.X, Expected.X, 1e-9);
    EXPECT_NEAR(Actual.Y, Expected.Y, 1e-9);
}

inline void ExpectPath(const TPathD& Actual, const TPathD& Expected) {
    // Unequal lengths end only this call, before the loop can index past the end of Expected;
    // ExpectPaths still goes on to its next path.
    ASSERT_EQ(Actual.size(), Expected.size());
    for (size_t I = 0; I < Actual.size(); ++I) {
        SCOPED_TRACE(testing::Message() << "point " << I);
        ExpectPoint(Actual[I], Expected[I]);
    }
}

inline void ExpectPaths(const TPathsD& Actual, const TPathsD& Expected) {
    ASSERT_EQ(Actual.size(), Expected.size());
    for (size_t I = 0; I < Actual.size(); ++I) {
        SCOPED_TRACE(testing::Message() << "path " << I);
        ExpectPath(Actual[I], Expected[I]);
    }
}
