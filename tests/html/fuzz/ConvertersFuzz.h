// The converters' fuzz body, shared by the libFuzzer target and the
// regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Decodes Data as a detected document, and in the two code pages of the
// list its first two bytes pick (one buffer switched from one to the next),
// also as 16-bit units, and checks what must hold for any input: every
// character read moves the position, so a document gives at most one
// character per unit; peeking gives what the next read gives and moves
// nothing. Returns the first property that failed, empty when all held.
String FuzzConverters(const uint8_t* Data, size_t Size);
