// The character set GDI's font mapper gives a font, asked once per set: a
// font with no face name is selected into a screen device context and its
// text metrics read.
#include <windows.h>

#include <array>

#include "html/css/PlatformFonts.h"

namespace {

class TGdiCharSets : public IPlatformFonts {
public:
    TFontCharset RealCharSet(TFontCharset CharSet) override {
        TEntry& Entry = FCache[CharSet];
        if (!Entry.Filled) {
            Entry.Result = Measure(CharSet);
            Entry.Filled = true;
        }
        return Entry.Result;
    }

private:
    struct TEntry {
        bool Filled = false;
        TFontCharset Result = 0;
    };

    static TFontCharset Measure(TFontCharset CharSet) {
        LOGFONTW Log{};
        Log.lfCharSet = CharSet;
        HFONT Font = CreateFontIndirectW(&Log);
        if (!Font) return CharSet;
        HDC DC = GetDC(nullptr);
        HGDIOBJ Old = SelectObject(DC, Font);
        TEXTMETRICW Metrics;
        const TFontCharset Result = GetTextMetricsW(DC, &Metrics) ? Metrics.tmCharSet : CharSet;
        SelectObject(DC, Old);
        ReleaseDC(nullptr, DC);
        DeleteObject(Font);
        return Result;
    }

    std::array<TEntry, 256> FCache;
};

}  // namespace

IPlatformFonts& SystemPlatformFonts() {
    static TGdiCharSets Fonts;
    return Fonts;
}
