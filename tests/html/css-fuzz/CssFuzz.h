// The CSS property layer's fuzz body, shared by the libFuzzer target and
// the regression test that replays the seeds and every kept finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Reads Data as lines "selector;property;value", a "!" at the end marking
// a declaration important, and stores each by name into a style list that
// holds the default style sheet and into one set of properties; reads the
// whole of Data as a style sheet (inline and linked) into that list and as
// a style attribute into those properties, where only an open comment may
// raise; then asks
// every getter of those properties, of every entry of the list (an entry
// as the default style sheet holds it once a process) and of an element
// inheriting from them, and converts their box values every way;
// last combines three stacked elements (the third a link with those
// properties as its style attribute) with the list and asks their getters
// and fonts. Checks what must hold for any input: the list stays sorted
// with every entry tagged with its key and every declared key present,
// enumerations stay within their values, a replaced element's size lies
// within its limits, a combined font size is a number and a link has its
// state fonts with its states gone from the stack again. Returns the first
// property that failed, empty when all held.
String FuzzCss(const uint8_t* Data, size_t Size);
