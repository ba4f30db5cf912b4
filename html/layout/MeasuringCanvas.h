// What layout asks of the device it measures text on: the font of a run,
// the extent of characters and how many of them fit in a width, as
// GetTextExtentPoint32W and GetTextExtentExPointW answer. On Windows a
// canvas's device context answers, with the font ThtFont.AssignToCanvas put
// there; the native build (fuzzing, benchmarks) measures the TrueType faces
// its font metrics come from, so both break lines alike but for rounding.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/Types.h"

class ThtFont;
class TCanvas;

class ThtMeasuringCanvas {
public:
    virtual ~ThtMeasuringCanvas() = default;

    // Text is measured in Font (with its letter spacing) from now on.
    virtual void SelectFont(ThtFont& Font) = 0;
    // The extent of Count characters from S.
    virtual TSize TextExtent(const Char* S, int32_t Count) = 0;
    // How many of Count characters from S fit in MaxExtent (Fit), and the
    // extent of all Count; false when the device cannot say.
    virtual bool TextExtentEx(const Char* S, int32_t Count, int32_t MaxExtent, int32_t& Fit, TSize& Size) = 0;
    // Spreads BreakExtra pixels over BreakCount spaces of the next text drawn.
    virtual void SetTextJustification(int32_t BreakExtra, int32_t BreakCount) = 0;

    int32_t TextWidth(const String& S) { return TextExtent(S.data(), static_cast<int32_t>(S.size())).cx; }
};

// A canvas that measures for layout on its own (a memory device on Windows).
std::unique_ptr<ThtMeasuringCanvas> CreateMeasuringCanvas();
#ifdef _WIN32
// Measures on Canvas, which stays the caller's.
std::unique_ptr<ThtMeasuringCanvas> CreateMeasuringCanvas(TCanvas* Canvas);
#endif
