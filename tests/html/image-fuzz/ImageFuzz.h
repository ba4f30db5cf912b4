// The picture loader's fuzz body, shared by the libFuzzer target and the
// regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Finds the kind of Data and decodes it to pixels. Checks what must hold
// for any input: nothing is raised, only the kinds with a decoder give
// pixels, a picture stays within the pixel limit and has a pixel for each
// place, and it is transparent exactly when a pixel is not opaque.
// Returns the first property that failed, empty when all held.
String FuzzImage(const uint8_t* Data, size_t Size);
