// Text measured with the TrueType face that stands for each font: whole
// pixel advances per character, the font's letter spacing after each.
#include <algorithm>

#include "frame/SysUtils.h"
#include "html/css/Fonts.h"
#include "html/css/TrueTypeFaces.h"
#include "html/layout/MeasuringCanvas.h"

namespace {

class TFaceMeasuringCanvas : public ThtMeasuringCanvas {
public:
    void SelectFont(ThtFont& Font) override {
        FCharExtra = Font.CharExtra;
        // Text mostly goes on in the font it had: the face and size of the
        // last font serve again without looking them up.
        if (FSelected && Font.Height() == FFontHeight && Font.Style() == FStyle && Font.Name() == FName) return;
        FSelected = true;
        FName = Font.Name();
        FStyle = Font.Style();
        FFontHeight = Font.Height();
        FFace = ThtTrueTypeFace::Find(FName, FStyle);
        FScale = FFace ? FFace->ScaleFor(FFontHeight) : 0;
        ThtTextMetrics Metrics;
        if (FFace) FFace->Measure(FFontHeight, Metrics);
        FHeight = Metrics.tmHeight;
    }

    TSize TextExtent(const Char* S, int32_t Count) override {
        int64_t Width = 0;
        for (int32_t I = 0; I < Count; I += CharLength(S, I, Count)) Width += CharWidth(S, I, Count);
        return {static_cast<int32_t>(std::min<int64_t>(Width, INT32_MAX)), FHeight};
    }

    bool TextExtentEx(const Char* S, int32_t Count, int32_t MaxExtent, int32_t& Fit, TSize& Size) override {
        int64_t Width = 0;
        Fit = 0;
        for (int32_t I = 0, Length; I < Count; I += Length) {
            Length = CharLength(S, I, Count);
            Width += CharWidth(S, I, Count);
            if (Width <= MaxExtent && Fit == I) Fit = I + Length;
        }
        Size = {static_cast<int32_t>(std::min<int64_t>(Width, INT32_MAX)), FHeight};
        return true;
    }

    void SetTextJustification(int32_t, int32_t) override {}

private:
    // A surrogate pair is one character, of its code point's advance.
    static int32_t CharLength(const Char* S, int32_t I, int32_t Count) {
        return I + 1 < Count && IsHighSurrogate(S[I]) && IsLowSurrogate(S[I + 1]) ? 2 : 1;
    }
    int32_t CharWidth(const Char* S, int32_t I, int32_t Count) {
        const auto Code = CharLength(S, I, Count) == 2 ? 0x10000 + ((S[I] - 0xD800) << 10) + (S[I + 1] - 0xDC00) : S[I];
        return (FFace ? FFace->Advance(static_cast<Char>(Code), FScale) : 0) + FCharExtra;
    }

    // The font selected last.
    bool FSelected = false;
    String FName;
    TFontStyles FStyle;
    int32_t FFontHeight = 0;

    ThtTrueTypeFace* FFace = nullptr;
    double FScale = 0;
    int32_t FCharExtra = 0;
    int32_t FHeight = 0;
};

}  // namespace

std::unique_ptr<ThtMeasuringCanvas> CreateMeasuringCanvas() { return std::make_unique<TFaceMeasuringCanvas>(); }
