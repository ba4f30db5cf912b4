// GDI's answers about fonts: the character set the font mapper gives a font
// with no face name (asked once per set), a font's text metrics on the
// screen's device context, and the installed families; and the canvas side
// of ThtFont.
#include <windows.h>

#include <array>

#include "html/css/Fonts.h"
#include "html/css/PlatformFonts.h"

namespace {

// The metrics of Font as selected into the screen's device context.
bool ScreenMetrics(TFont& Font, TEXTMETRICW& Metrics) {
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Font.Handle());
    const bool Measured = GetTextMetricsW(DC, &Metrics);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    return Measured;
}

int CALLBACK AddFamily(const LOGFONTW* Log, const TEXTMETRICW*, DWORD, LPARAM List) {
    // Vertical variants ("@Name") are no families of their own.
    if (Log->lfFaceName[0] != L'@') reinterpret_cast<TStringList*>(List)->Add(Log->lfFaceName);
    return 1;
}

class TGdiFonts : public IPlatformFonts {
public:
    TFontCharset RealCharSet(TFontCharset CharSet) override {
        TEntry& Entry = FCache[CharSet];
        if (!Entry.Filled) {
            TFont Probe;
            Probe.SetName(String());
            Probe.SetCharset(CharSet);
            TEXTMETRICW Metrics;
            Entry.Result = ScreenMetrics(Probe, Metrics) ? Metrics.tmCharSet : CharSet;
            Entry.Filled = true;
        }
        return Entry.Result;
    }

    // Measured on a font of its own, whose device object goes with it: the
    // cache keeps none of the fonts it measures.
    bool MeasureFont(const ThtFont& Font, ThtTextMetrics& Metrics) override {
        TFont Probe;
        Probe.SetName(Font.Name());
        Probe.SetHeight(Font.Height());
        Probe.SetStyle(Font.Style());
        Probe.SetCharset(Font.Charset());
        TEXTMETRICW Measured;
        if (!ScreenMetrics(Probe, Measured)) return false;
        Metrics.tmHeight = Measured.tmHeight;
        Metrics.tmInternalLeading = Measured.tmInternalLeading;
        Metrics.tmDescent = Measured.tmDescent;
        Metrics.tmExternalLeading = Measured.tmExternalLeading;
        Metrics.tmAveCharWidth = Measured.tmAveCharWidth;
        Metrics.tmMaxCharWidth = Measured.tmMaxCharWidth;
        Metrics.tmCharSet = Measured.tmCharSet;
        return true;
    }

    bool FontInstalled(const String& Family) override {
        if (!FFamilies) {
            FFamilies = std::make_unique<TStringList>();
            FFamilies->SetSorted(true);
            LOGFONTW Log{};
            Log.lfCharSet = DEFAULT_CHARSET;
            HDC DC = GetDC(nullptr);
            EnumFontFamiliesExW(DC, &Log, AddFamily, reinterpret_cast<LPARAM>(FFamilies.get()), 0);
            ReleaseDC(nullptr, DC);
        }
        int32_t Index;
        return FFamilies->Find(Family, Index);
    }

private:
    struct TEntry {
        bool Filled = false;
        TFontCharset Result = 0;
    };

    std::array<TEntry, 256> FCache;
    std::unique_ptr<TStringList> FFamilies;  // the installed families, read once
};

}  // namespace

IPlatformFonts& SystemPlatformFonts() {
    static TGdiFonts Fonts;
    return Fonts;
}

void ThtFont::AssignToCanvas(TCanvas* Canvas) {
    Canvas->Font()->Assign(this);
    SetTextCharacterExtra(Canvas->Handle(), CharExtra);
}
