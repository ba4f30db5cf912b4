// Without the system's font mapper every character set is given as asked,
// the families the generic CSS names stand for are installed (with the two
// symbol fonts), and a font measures as the Liberation face that stands for
// it measures at its height.
#include <string_view>

#include "html/css/Fonts.h"
#include "html/css/PlatformFonts.h"
#include "html/css/TrueTypeFaces.h"

namespace {

class TFaceFonts : public IPlatformFonts {
public:
    TFontCharset RealCharSet(TFontCharset CharSet) override { return CharSet; }

    bool MeasureFont(const ThtFont& Font, ThtTextMetrics& Metrics) override {
        ThtTrueTypeFace* Face = ThtTrueTypeFace::Find(Font.Name(), Font.Style());
        if (!Face) return false;
        Face->Measure(Font.Height(), Metrics);
        Metrics.tmCharSet = IsSymbolFont(Font.Name()) ? htSymbolCharSet : Font.Charset();
        return true;
    }

    bool FontInstalled(const String& Family) override {
        for (const std::wstring_view Name : {L"Arial", L"Courier New", L"Lucida Handwriting", L"Symbol",
                                             L"Times New Roman", L"Wingdings"})
            if (TTextEqual()(Family, Name)) return true;
        return false;
    }

private:
    static bool IsSymbolFont(const String& Name) {
        return TTextEqual()(Name, L"Symbol") || TTextEqual()(Name, L"Wingdings");
    }
};

}  // namespace

IPlatformFonts& SystemPlatformFonts() {
    static TFaceFonts Fonts;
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
