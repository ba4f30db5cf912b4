// The tokenizer's fuzz body, shared by the libFuzzer target and the
// regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Tokenizes Data as a detected document to its end (an open comment may
// end it early), after the scan for an xml prologue's encoding, with every
// include directive answered by a small document and the content of each
// TEXTAREA read into a control, and checks what must hold for any input:
// the symbols end, each symbol but an empty text moves the reading on,
// every source index of a text lies within the document, and a TEXTAREA's
// control gets its lines and then one reset. Returns the first property that failed,
// empty when all held.
String FuzzTokenizer(const uint8_t* Data, size_t Size);
