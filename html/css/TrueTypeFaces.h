// The faces the native build measures HTML text with: Debian's Liberation
// fonts, whose metrics match the Arial, Times New Roman and Courier New of
// Wine and Windows. Sizes are scaled as GDI scales a font height, with
// whole-pixel advances per character and no kerning, so that lines break
// as they do on Windows but for rounding.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Types.h"
#include "html/css/PlatformFonts.h"

class TFontReader;

class ThtTrueTypeFace {
public:
    explicit ThtTrueTypeFace(std::unique_ptr<TFontReader> Reader);
    ~ThtTrueTypeFace();

    // The face of a family (Arial, Times New Roman, Courier New and the
    // names standing for them; any other is Arial's) in Style; nullptr
    // when its file cannot be read.
    static ThtTrueTypeFace* Find(const String& Family, TFontStyles Style);

    // Pixels per font unit for a GDI height: a negative one is the em, a
    // positive one the cell (ascent and descent).
    double ScaleFor(int32_t Height) const;
    void Measure(int32_t Height, ThtTextMetrics& Metrics);
    // The advance of C in whole pixels at Scale.
    int32_t Advance(Char C, double Scale);

private:
    int32_t AdvanceUnits(Char C);

    std::unique_ptr<TFontReader> FReader;
    int32_t FUnitsPerEm, FAscent, FDescent, FLineGap, FAdvWidthMax;
    std::vector<int32_t> FBmpAdvances;  // font units per BMP code, -1 until looked up
};
