#include "FontFuzz.h"

#include <cmath>
#include <set>

#include "graphics/Text.h"

// The code points a reader's code maps name, at most Limit of them (a
// format 12 group may span millions).
struct TFontReaderProbe {
    static std::vector<uint32_t> MappedCodes(const TFontReader& Reader, size_t Limit) {
        std::vector<uint32_t> Codes;
        const auto AddRange = [&](uint32_t First, uint32_t Last) {
            for (uint64_t Code = First; Code <= Last && Codes.size() < Limit; ++Code) Codes.push_back(uint32_t(Code));
        };
        if (!Reader.fFormat0CodeMap.empty()) AddRange(0, 255);
        for (const TFormat4Rec& Seg : Reader.fFormat4CodeMap) AddRange(Seg.startCode, Seg.endCode);
        for (const TFormat12Group& Group : Reader.fFormat12CodeMap) AddRange(Group.startCharCode, Group.endCharCode);
        return Codes;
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
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, int64_t(Size));
    Stream.SetPosition(0);
    TFontReader Reader;
    if (!Reader.LoadFromStream(&Stream)) {
        if (Reader.IsValidFontFormat() || Reader.Weight() != 0) return L"a failed load leaves a font";
        return String();
    }
    std::set<uint16_t> Outlined;
    for (uint32_t Code : TFontReaderProbe::MappedCodes(Reader, 70000)) {
        // Codes of one glyph share its outline.
        if (!Outlined.insert(Reader.GlyphIndexOf(Code)).second) continue;
        int32_t NextX;
        TGlyphInfo Glyph;
        if (!Reader.GetGlyphInfo(Code, NextX, Glyph)) return L"a loaded font has no glyph info";
        if (!AllFinite(Glyph.paths)) return L"an outline point is not finite";
    }
    const int32_t Weight = Reader.Weight();
    if (Weight < 100 || Weight > 900) return L"a weight outside 100 to 900";
    TFontCache Cache(&Reader, 16);
    double NextX;
    if (!AllFinite(Cache.GetTextOutline(0, 0, L"Ag\xD83D\xDE00 fi", NextX)) || !std::isfinite(NextX))
        return L"a text outline point is not finite";
    return String();
}
