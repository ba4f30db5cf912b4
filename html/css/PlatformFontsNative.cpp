// Without the system's font mapper every character set is given as asked,
// the families the generic CSS names stand for are installed (with the two
// symbol fonts), and a font measures as a plain proportional face: its
// characters fill seven eighths of the cell, half an em wide on average.
#include "html/css/Fonts.h"
#include "html/css/PlatformFonts.h"

#include <cstdlib>

namespace {

class TTableFonts : public IPlatformFonts {
public:
    TFontCharset RealCharSet(TFontCharset CharSet) override { return CharSet; }

    bool MeasureFont(const ThtFont& Font, ThtTextMetrics& Metrics) override {
        const int64_t Height = std::llabs(static_cast<int64_t>(Font.Height()));
        // A negative height asks for the character height, a positive one for the cell.
        const int64_t Cell = Font.Height() < 0 ? Height + Height / 7 : Height;
        Metrics.tmHeight = static_cast<int32_t>(std::min<int64_t>(Cell, INT32_MAX));
        Metrics.tmInternalLeading = static_cast<int32_t>(Cell / 8);
        Metrics.tmDescent = static_cast<int32_t>(Cell / 5);
        Metrics.tmExternalLeading = 0;
        Metrics.tmAveCharWidth = static_cast<int32_t>((Cell - Cell / 8) / 2);
        Metrics.tmMaxCharWidth = static_cast<int32_t>(Cell);
        Metrics.tmCharSet = IsSymbolFont(Font.Name()) ? htSymbolCharSet : Font.Charset();
        return true;
    }

    bool FontInstalled(const String& Family) override {
        for (const wchar_t* Name : {L"Arial", L"Courier New", L"Lucida Handwriting", L"Symbol", L"Times New Roman",
                                    L"Wingdings"})
            if (CompareText(Family, Name) == 0) return true;
        return false;
    }

private:
    static bool IsSymbolFont(const String& Name) {
        return CompareText(Name, L"Symbol") == 0 || CompareText(Name, L"Wingdings") == 0;
    }
};

}  // namespace

IPlatformFonts& SystemPlatformFonts() {
    static TTableFonts Fonts;
    return Fonts;
}

void TFontDescription::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TFontDescription*>(Source);
    if (!Other) return TPersistent::Assign(Source);
    FName = Other->FName;
    const double Scaled = static_cast<double>(Other->FHeight) * FPixelsPerInch / Other->FPixelsPerInch;
    FHeight = RoundInRange(Scaled);
    FStyle = Other->FStyle;
    FColor = Other->FColor;
    FCharset = Other->FCharset;
}
