// The section layout's fuzz body, shared by the libFuzzer target and the
// regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Reads Data as a run of building steps (a step byte and its argument
// bytes): words, spaces, soft hyphens, WBRs, BRs, font changes, links
// opened and closed, objects inline and floating, and new sections with
// their white-space style, justification, line height and indent. The
// sections are laid out in a cell at 1 and at 800 pixels, and at 1 again,
// measured on the build's own canvas. Checks what must hold for any input:
// every pass ends, the lines of each section take its text in order
// without gap or overlap, the sections' cursor positions follow each other,
// and each section starts where the one before ended; the width ranges are
// measured under the sanitizers. Returns the first property that failed,
// empty when all held.
String FuzzSectionLayout(const uint8_t* Data, size_t Size);
