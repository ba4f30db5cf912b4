// What the text layer asks of the platform: one byte of a system code page
// as a character, and the locale's case-insensitive comparison and
// lower-casing of charset names. Windows answers through the system; the
// native build (sanitizers, fuzzing, benchmarks) through glibc.
#pragma once

#include <cstdint>

#include "frame/System.h"

class IPlatformText {
public:
    virtual ~IPlatformText() = default;
    // Byte B of CodePage (0, 1, 2: the system's ANSI, OEM and Macintosh
    // code pages) as one character; false when the platform cannot convert it.
    virtual bool DecodeByte(int32_t CodePage, Byte B, char16_t& Ch) = 0;
    virtual int32_t CompareNames(const String& A, const String& B) = 0;  // <0, 0 or >0
    virtual String LowerName(const String& S) = 0;
};

// The platform's answers, or the ones a test put in their place.
IPlatformText& PlatformText();
// Puts Text in place of the platform's answers (nullptr: the platform's
// again) and returns what was there.
IPlatformText* SetPlatformText(IPlatformText* Text);
// The platform's own answers (the system's, or glibc's in the native build).
IPlatformText& SystemPlatformText();
