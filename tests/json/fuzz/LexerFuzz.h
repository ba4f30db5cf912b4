// The lexer's fuzz body, shared by the libFuzzer target and the regression
// test that replays the seed corpus and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Scans Data (UTF-8 text) with and without silent errors and checks what
// must hold for any text: progress, the error messages, strings that come
// back through the writer's escapes, numbers that come back through the
// writer, and recognised dates that come back through their written form.
// Returns the first property that failed, empty when all held. The lexer's
// own errors are expected; any other exception escapes.
String FuzzLexer(const uint8_t* Data, size_t Size);
