// The skin text reader's fuzz body, shared by the libFuzzer target and the
// test that replays the seeds and kept findings: the bytes, as UTF-8 text,
// are read as INI text, as comma text, as colour texts and as a skin entry,
// never failing unsafely, and what each writer makes of the result reads
// back equal. Returns what failed, or an empty string.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

String FuzzSkinText(const uint8_t* Data, size_t Size);
