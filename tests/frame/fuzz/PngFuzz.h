// The PNG codec's fuzz body, shared by the libFuzzer target and the test that
// replays the seeds and kept findings: decoding the bytes, and the bytes with
// their chunks' CRCs mended (and their image data compressed), either raises
// EPNGError or gives an image that is written and read back the same.
// Returns what failed, or an empty string.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

String FuzzPng(const uint8_t* Data, size_t Size);
