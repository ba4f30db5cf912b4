// The font reader's fuzz body, shared by the libFuzzer target and the test
// that replays the kept findings: loading the bytes, then the glyph info of
// code points from each range of the code maps, the outline of every glyph
// and a line of text, never fails unsafely, and every outline point is a
// finite number. Returns what failed, or an empty string.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

String FuzzFont(const uint8_t* Data, size_t Size);
