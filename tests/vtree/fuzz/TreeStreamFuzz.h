// The tree stream reader's fuzz body, shared by the libFuzzer target and the
// test that replays its seeds and findings: the stream is read into nodes as
// a tree reads it; what reads without error is written again and must read
// back the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Empty when every property held; else what failed.
String FuzzTreeStream(const uint8_t* Data, size_t Size);
