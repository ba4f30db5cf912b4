// The GIF decoder's fuzz body, shared by the libFuzzer target and the
// regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Loads Data as a GIF, reads every frame's properties and, when it is small
// enough to be quick, the strip. Checks what must hold for any input: only
// the decoder's own errors are raised, the frames kept fit the memory
// budget, the frame properties stay in their ranges, and the strip has the
// screen's size per frame, with a mask exactly when a frame is transparent.
// Returns the first property that failed, empty when all held.
String FuzzGif(const uint8_t* Data, size_t Size);
