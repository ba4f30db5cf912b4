// The platform's fonts answered from tables, in place while the object
// lives: character sets as the table maps them (others as asked), a few
// installed families, and metrics that follow the height, with every
// measurement recorded.
#pragma once

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "html/css/Fonts.h"
#include "html/css/PlatformFonts.h"

class TTableFonts : public IPlatformFonts {
public:
    explicit TTableFonts(std::map<TFontCharset, TFontCharset> ACharSets = {}) : CharSets(std::move(ACharSets)) {
        FSaved = SetPlatformFonts(this);
    }
    ~TTableFonts() override { SetPlatformFonts(FSaved); }

    TFontCharset RealCharSet(TFontCharset CharSet) override {
        Asked.push_back(CharSet);
        const auto Found = CharSets.find(CharSet);
        return Found == CharSets.end() ? CharSet : Found->second;
    }

    // A cell of |height| + 4 pixels, 4 of them internal leading; a symbol
    // family reports the symbol set.
    bool MeasureFont(const ThtFont& Font, ThtTextMetrics& Metrics) override {
        Measured.push_back({Font.Name(), Font.Height(), Font.Charset()});
        if (Failing) return false;
        const int64_t Height = std::llabs(Font.Height());
        Metrics.tmHeight = ClampToInt32(Height + 4);
        Metrics.tmInternalLeading = 4;
        Metrics.tmDescent = ClampToInt32(Height / 4);
        Metrics.tmAveCharWidth = ClampToInt32(Height / 2);
        Metrics.tmMaxCharWidth = ClampToInt32(Height);
        Metrics.tmCharSet = SymbolFamilies.count(Font.Name()) ? htSymbolCharSet : Font.Charset();
        return true;
    }

    bool FontInstalled(const String& Family) override {
        for (const String& Installed : Families)
            if (CompareText(Installed, Family) == 0) return true;
        return false;
    }

    struct TMeasurement {
        String Name;
        int32_t Height;
        TFontCharset CharSet;
    };
    std::map<TFontCharset, TFontCharset> CharSets;
    std::vector<TFontCharset> Asked;
    std::vector<String> Families{L"Arial", L"Courier New", L"Times New Roman", L"Wingdings"};
    std::set<String> SymbolFamilies{L"Wingdings"};
    std::vector<TMeasurement> Measured;
    bool Failing = false;  // every measurement fails

private:
    IPlatformFonts* FSaved;
};
