// Documents for the text layer's tests: buffers over bytes, and whole
// decodings in one code page.
#pragma once

#include <memory>
#include <string>

#include "html/input/HtmlBuffer.h"

// A buffer read from a stream of Bytes (so the code page is detected).
std::unique_ptr<TBuffer> BufferOf(const std::string& Bytes);

// Bytes decoded by the converter of CodePage's row until it gives 0.
std::u16string Decode(int32_t CodePage, const std::string& Bytes);
