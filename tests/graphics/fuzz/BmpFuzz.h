// The BMP reader's fuzz body, shared by the libFuzzer target and the test
// that replays the seeds and kept findings: reading the bytes never fails
// unsafely, and an image that is read is written and read back the same
// (alpha made opaque where the writer drops it). Returns what failed, or an
// empty string.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

String FuzzBmp(const uint8_t* Data, size_t Size);
