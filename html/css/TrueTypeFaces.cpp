#include "html/css/TrueTypeFaces.h"

#include <array>
#include <cmath>
#include <map>

#include "frame/SysUtils.h"
#include "graphics/Text.h"

namespace {

constexpr const char* FontFolder = "/usr/share/fonts/truetype/liberation/";

// The Liberation file of a family; the generic names and the usual
// Windows faces go to the face that matches their metrics.
std::string FaceFile(const String& Family, TFontStyles Style) {
    const String Name = LowerCase(Family);
    std::string Base = "LiberationSans";
    if (Name == L"times new roman" || Name == L"times" || Name == L"serif" || Name == L"georgia")
        Base = "LiberationSerif";
    else if (Name == L"courier new" || Name == L"courier" || Name == L"monospace" || Name == L"consolas")
        Base = "LiberationMono";
    const bool Bold = Style.Contains(fsBold), Italic = Style.Contains(fsItalic);
    const char* Suffix = Bold && Italic ? "-BoldItalic" : Bold ? "-Bold" : Italic ? "-Italic" : "-Regular";
    return FontFolder + Base + Suffix + ".ttf";
}

}  // namespace

ThtTrueTypeFace::ThtTrueTypeFace(std::unique_ptr<TFontReader> Reader)
    : FReader(std::move(Reader)), FBmpAdvances(0x10000, -1) {
    const TFontInfo Info = FReader->FontInfo();
    FUnitsPerEm = std::max(Info.unitsPerEm, 1);
    FAscent = Info.ascent;
    FDescent = Info.descent;
    FLineGap = std::max(Info.lineGap, 0);
    FAdvWidthMax = Info.advWidthMax;
}

ThtTrueTypeFace::~ThtTrueTypeFace() = default;

ThtTrueTypeFace* ThtTrueTypeFace::Find(const String& Family, TFontStyles Style) {
    // Loaded once per file for the life of the process.
    static std::map<std::string, std::unique_ptr<ThtTrueTypeFace>> Faces;
    const std::string File = FaceFile(Family, Style);
    auto It = Faces.find(File);
    if (It == Faces.end()) {
        std::unique_ptr<ThtTrueTypeFace> Face;
        try {
            TMemoryStream Stream;
            Stream.LoadFromFile(String(File.begin(), File.end()));
            Stream.SetPosition(0);
            auto Reader = std::make_unique<TFontReader>();
            if (Reader->LoadFromStream(&Stream) && Reader->IsValidFontFormat())
                Face = std::make_unique<ThtTrueTypeFace>(std::move(Reader));
        } catch (const Exception&) {
        }
        It = Faces.emplace(File, std::move(Face)).first;
    }
    return It->second.get();
}

double ThtTrueTypeFace::ScaleFor(int32_t Height) const {
    if (Height < 0) return -static_cast<double>(Height) / FUnitsPerEm;
    // A height of 0 asks for the default size, 12 pixels to the em.
    if (Height == 0) return 12.0 / FUnitsPerEm;
    return static_cast<double>(Height) / std::max(FAscent + FDescent, 1);
}

void ThtTrueTypeFace::Measure(int32_t Height, ThtTextMetrics& Metrics) {
    const double Scale = ScaleFor(Height);
    const auto Pixels = [Scale](int64_t Units) {
        return static_cast<int32_t>(std::min<double>(std::lround(Units * Scale), INT32_MAX));
    };
    const int32_t Ascent = Pixels(FAscent), Descent = Pixels(FDescent);
    Metrics.tmHeight = static_cast<int32_t>(std::min<int64_t>(int64_t{Ascent} + Descent, INT32_MAX));
    Metrics.tmDescent = Descent;
    Metrics.tmInternalLeading = std::max(0, Metrics.tmHeight - Pixels(FUnitsPerEm));
    Metrics.tmExternalLeading = Pixels(FLineGap);
    Metrics.tmMaxCharWidth = Pixels(FAdvWidthMax);
    Metrics.tmAveCharWidth = Advance(L'x', Scale);
}

int32_t ThtTrueTypeFace::AdvanceUnits(Char C) {
    const auto Code = static_cast<uint32_t>(C);
    if (Code < FBmpAdvances.size() && FBmpAdvances[Code] >= 0) return FBmpAdvances[Code];
    const int32_t Units = FReader->HorzMetricsOf(FReader->GlyphIndexOf(Code)).advanceWidth;
    if (Code < FBmpAdvances.size()) FBmpAdvances[Code] = Units;
    return Units;
}

int32_t ThtTrueTypeFace::Advance(Char C, double Scale) {
    return static_cast<int32_t>(std::min<double>(std::lround(AdvanceUnits(C) * Scale), INT32_MAX));
}
