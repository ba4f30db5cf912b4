// The fuzz body of the CSS colour, length and font-size parsers and the URL
// functions over random text, shared by the libFuzzer target and the test
// that replays its seeds and findings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Feeds Data, one character per byte, to every parser (the text up to the
// first line break and the rest as the two arguments of the two-argument
// functions), and checks what must hold for any text. Returns the first
// property that failed, empty when all held.
String FuzzTextParsers(const uint8_t* Data, size_t Size);
