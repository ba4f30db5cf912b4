// The builder's fuzz body, run by the same libFuzzer target as the lexer's
// and replayed by the same regression test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Parses Data (UTF-8 text) with and without date recognition, writes the
// tree compact and indented, and checks that each written text parses again
// into a tree that writes the same compact text and holds the same numbers.
// Returns the first property that failed, empty when all held. Syntax and
// conversion errors are expected; any other exception escapes.
String FuzzBuilder(const uint8_t* Data, size_t Size);
