// What the CSS layer asks of the platform's fonts: the character set a font
// really gets. Windows answers through GDI; the native build (sanitizers,
// fuzzing) answers the set asked for.
#pragma once

#include "frame/Types.h"

class IPlatformFonts {
public:
    virtual ~IPlatformFonts() = default;
    // The character set of a font made with no face name and CharSet.
    virtual TFontCharset RealCharSet(TFontCharset CharSet) = 0;
};

// The platform's answers, or the ones a test put in their place.
IPlatformFonts& PlatformFonts();
// Puts Fonts in place of the platform's answers (nullptr: the platform's
// again) and returns what was there.
IPlatformFonts* SetPlatformFonts(IPlatformFonts* Fonts);
// The platform's own answers.
IPlatformFonts& SystemPlatformFonts();
