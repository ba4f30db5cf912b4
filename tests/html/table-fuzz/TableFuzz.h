// The table width algorithm's fuzz body, shared by the libFuzzer target and
// the regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Reads Data as a grid of up to 60 x 60 cells, each with its spans, its
// kind of width (none, pixels, a percentage, a weight from 0 to 9) and
// content of a fixed and a flexible part, under a table with or without a
// WIDTH and some cell spacing; lays the page out at a width Data gives and
// checks what must hold: when the room covers the columns' minimums no
// column is negative, and a table with a WIDTH and columns is exactly as
// wide as it was given. Returns the first property that failed, empty when all held.
String FuzzTableWidths(const uint8_t* Data, size_t Size);
