// The SVG parser's fuzz body, shared by the libFuzzer target and the test
// that replays its seeds and findings: the document is parsed (twice, by one
// parser), and every attribute value goes through the value parsers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/System.h"

// Empty when every property held; else what failed.
String FuzzSvgXml(const uint8_t* Data, size_t Size);

// Liberation Sans from the machine (fonts-liberation2 or fonts-liberation)
// joins the font manager, so that texts are drawn as glyph outlines; false
// when neither has it.
bool LoadFuzzFont();
