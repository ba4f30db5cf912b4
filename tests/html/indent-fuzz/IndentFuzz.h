// The float and indent manager's fuzz body, shared by the libFuzzer target
// and the regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Reads Data as a run of operations on one manager (an operation byte and
// 32-bit little-endian arguments): floats and indents added, placed and
// freed, lines pushing floats down, blocks entered and left, every query.
// Checks what must hold for any input: every call ends, a placed float is
// never above the row asked for nor above the last float of its side, and
// the next wider row is never above the row asked for. Returns the first
// property that failed, empty when all held.
String FuzzIndentManager(const uint8_t* Data, size_t Size);
