#include "FontFuzz.h"

#include <cmath>
#include <set>

#include "graphics/Text.h"

// Code points to look up in a reader's code maps (every one of a format 0
// map, and the first, middle and last of each format 4 segment and format
// 12 group (each way through a look-up, without the millions of codes a
// group may span), at most Limit of them), and the reader's glyphs by index.
struct TFontReaderProbe {
    static std::vector<uint32_t> ProbeCodes(const TFontReader& Reader, size_t Limit) {
        std::vector<uint32_t> Codes;
        const auto Add = [&](uint32_t Code) {
            if (Codes.size() < Limit) Codes.push_back(Code);
        };
        const auto AddRange = [&](uint32_t First, uint32_t Last) {
            Add(First);
            if (Last > First) Add(uint32_t((uint64_t(First) + Last) / 2)), Add(Last);
        };
        if (!Reader.fFormat0CodeMap.empty())
            for (uint32_t Code = 0; Code < 256; ++Code) Add(Code);
        for (const TFormat4Rec& Seg : Reader.fFormat4CodeMap) AddRange(Seg.startCode, Seg.endCode);
        for (const TFormat12Group& Group : Reader.fFormat12CodeMap) AddRange(Group.startCharCode, Group.endCharCode);
        return Codes;
    }
    static uint16_t NumGlyphs(const TFontReader& Reader) { return Reader.NumGlyphs(); }
    static TGlyphInfo GlyphInfoOfIndex(TFontReader& Reader, uint16_t Glyph) {
        TGlyphInfo Info;
        Reader.GlyphInfoOfIndex(Glyph, Info);
        return Info;
    }
};

namespace {

bool AllFinite(const TPathsD& Paths) {
    for (const TPathD& Path : Paths)
        for (const TPointD& P : Path)
            if (!std::isfinite(P.X) || !std::isfinite(P.Y)) return false;
    return true;
}

}  // namespace

String FuzzFont(const uint8_t* Data, size_t Size) {
    // Read in place, so that a read past the input is one past its buffer.
    TFontReader Reader;
    if (!Reader.LoadFromMemory(Data, Size)) {
        if (Reader.IsValidFontFormat() || Reader.Weight() != 0) return L"a failed load leaves a font";
        return String();
    }
    std::set<uint16_t> Outlined;
    for (uint32_t Code : TFontReaderProbe::ProbeCodes(Reader, 1024)) {
        // Codes of one glyph share its outline.
        if (!Outlined.insert(Reader.GlyphIndexOf(Code)).second) continue;
        int32_t NextX;
        TGlyphInfo Glyph;
        if (!Reader.GetGlyphInfo(Code, NextX, Glyph)) return L"a loaded font has no glyph info";
        if (!AllFinite(Glyph.paths)) return L"an outline point is not finite";
    }
    // The glyphs no probed code reached, composites' parts among them.
    const uint16_t Glyphs = std::min<uint16_t>(TFontReaderProbe::NumGlyphs(Reader), 1024);
    for (uint16_t Glyph = 0; Glyph < Glyphs; ++Glyph)
        if (!Outlined.count(Glyph) && !AllFinite(TFontReaderProbe::GlyphInfoOfIndex(Reader, Glyph).paths))
            return L"an outline point is not finite";
    const int32_t Weight = Reader.Weight();
    if (Weight < 100 || Weight > 900) return L"a weight outside 100 to 900";
    TFontCache Cache(&Reader, 16);
    double NextX;
    if (!AllFinite(Cache.GetTextOutline(0, 0, L"Ag\xD83D\xDE00 fi", NextX)) || !std::isfinite(NextX))
        return L"a text outline point is not finite";
    return String();
}
