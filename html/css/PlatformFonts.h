// What the CSS layer asks of the platform's fonts: the character set a font
// really gets, the text metrics of a font and whether a family is
// installed. Windows answers through GDI; the native build (sanitizers,
// fuzzing, benchmarks) from a small table of its own.
#pragma once

#include <cstdint>

#include "frame/Types.h"

class ThtFont;

// The fields of a font's text metrics the HTML layers use.
struct ThtTextMetrics {
    int32_t tmHeight = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmDescent = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    TFontCharset tmCharSet = 0;
};

class IPlatformFonts {
public:
    virtual ~IPlatformFonts() = default;
    // The character set of a font made with no face name and CharSet.
    virtual TFontCharset RealCharSet(TFontCharset CharSet) = 0;
    // The metrics of Font (its name, height, style and character set) on
    // the screen; false when the platform cannot measure it.
    virtual bool MeasureFont(const ThtFont& Font, ThtTextMetrics& Metrics) = 0;
    // Family is one of the installed screen fonts (in any case).
    virtual bool FontInstalled(const String& Family) = 0;
};

// The platform's answers, or the ones a test put in their place.
IPlatformFonts& PlatformFonts();
// Puts Fonts in place of the platform's answers (nullptr: the platform's
// again) and returns what was there.
IPlatformFonts* SetPlatformFonts(IPlatformFonts* Fonts);
// How many times SetPlatformFonts has put answers in place: what was
// learnt from the answers before a change may no longer hold.
uint32_t PlatformFontsChanges();
// The platform's own answers.
IPlatformFonts& SystemPlatformFonts();
