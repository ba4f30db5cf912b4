// The parser's fuzz body, shared by the libFuzzer target and the
// regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Runs Data, as a detected document, through the quirks test, through
// ParseHtml (every include directive answered by a small document, the
// viewer taking every second OBJECT's panel, scripts going to an event) and
// through ParseText, each into a document of its own, and checks what must
// hold for any input: the quirks test leaves the read position where it
// was; no exception leaves a parse; no element opens past the depth of the
// property stack, and no block lies deeper; the stack is emptied when a
// parse ends; plain text is one block of preformatted sections. Each page
// is then laid out at 800 and at 1 pixel, measured on the build's own
// canvas (and on Windows drawn into a bitmap): every pass ends and the
// cursor positions of what is displayed follow each other; the questions of
// position answer in range (the positions under a grid of points, source
// indices and back, searches for text of the page find it where it stands
// and in order, a copied selection fits its measured length); the
// sanitizers watch for overflow. Returns the first property that failed, empty when
// all held.
String FuzzParser(const uint8_t* Data, size_t Size);
