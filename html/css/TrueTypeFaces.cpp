/*
 * Turns a font family and style into a loaded face and answers its metrics and character advances
 * in pixels. Find picks the slot for a family and style, loads the font file on the first request
 * and hands out the same face from then on. Measure takes its pixels-per-unit factor from
 * ScaleFor, while callers of Advance pass one in. Advances are cached in font units, so one cached
 * entry serves every size.
 */
#include "html/css/TrueTypeFaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "frame/SysUtils.h"
#include "graphics/Text.h"

namespace {

constexpr const char* FontFolder = "/usr/share/fonts/truetype/liberation/";
constexpr const char* FamilyFiles[] = {"LiberationSans", "LiberationSerif", "LiberationMono"};
constexpr const char* StyleSuffixes[] = {"-Regular", "-Bold", "-Italic", "-BoldItalic"};

// The Liberation family (an index of FamilyFiles) of a family name; the
// generic names and the usual Windows faces go to the one that matches their
// metrics. Layout asks for every font it measures with: one hashed look-up,
// no string made.
size_t FamilyIndex(const String& Family) {
    static const std::unordered_map<std::wstring_view, size_t, TTextHash, TTextEqual> Families = {
        {L"times new roman", 1}, {L"times", 1},   {L"serif", 1},     {L"georgia", 1},
        {L"courier new", 2},     {L"courier", 2}, {L"monospace", 2}, {L"consolas", 2},
    };
    const auto Found = Families.find(Family);
    // Index 0, LiberationSans, is the fallback for names not found, so sans-serif faces need no
    // entry in the table.
    return Found == Families.end() ? 0 : Found->second;
}

// Bold adds 1 and italic 2, so the result indexes StyleSuffixes, whose order must match: both
// together give 3, "-BoldItalic".
size_t StyleIndex(TFontStyles Style) { return (Style.Contains(fsBold) ? 1 : 0) + (Style.Contains(fsItalic) ? 2 : 0); }

}  // namespace

ThtTrueTypeFace::ThtTrueTypeFace(std::unique_ptr<TFontReader> Reader)
    : FReader(std::move(Reader)), FBmpAdvances(0x10000, -1) {
    const TFontInfo Info = FReader->FontInfo();
    // Kept at 1 or more because ScaleFor divides by it.
    FUnitsPerEm = std::max(Info.unitsPerEm, 1);
    FAscent = Info.ascent;
    FDescent = Info.descent;
    FLineGap = std::max(Info.lineGap, 0);
    FAdvWidthMax = Info.advWidthMax;
}

ThtTrueTypeFace::~ThtTrueTypeFace() = default;

ThtTrueTypeFace* ThtTrueTypeFace::Find(const String& Family, TFontStyles Style) {
    // Loaded once per file for the life of the process; a file that cannot
    // be read is tried once.
    static std::array<std::unique_ptr<ThtTrueTypeFace>, std::size(FamilyFiles) * std::size(StyleSuffixes)> Faces;
    static std::array<bool, Faces.size()> Tried{};
    const size_t FamilyAt = FamilyIndex(Family), StyleAt = StyleIndex(Style);
    // Courier New in italic gives 2 * 4 + 2 = 10.
    const size_t Index = FamilyAt * std::size(StyleSuffixes) + StyleAt;
    if (!Tried[Index]) {
        // Set before loading, so that a load that throws also counts as the one try; later calls
        // then return the nullptr left in the slot.
        Tried[Index] = true;
        const std::string File = std::string(FontFolder) + FamilyFiles[FamilyAt] + StyleSuffixes[StyleAt] + ".ttf";
        try {
            TMemoryStream Stream;
            Stream.LoadFromFile(String(File.begin(), File.end()));
            Stream.SetPosition(0);
            auto Reader = std::make_unique<TFontReader>();
            if (Reader->LoadFromStream(&Stream) && Reader->IsValidFontFormat())
                Faces[Index] = std::make_unique<ThtTrueTypeFace>(std::move(Reader));
        } catch (const Exception&) {
        }
    }
    return Faces[Index].get();
}

double ThtTrueTypeFace::ScaleFor(int32_t Height) const {
    // A height of -16 with 2048 units to the em gives 16 / 2048 = 0.0078125.
    if (Height < 0) return -static_cast<double>(Height) / FUnitsPerEm;
    // A height of 0 asks for the default size, 12 pixels to the em.
    if (Height == 0) return 12.0 / FUnitsPerEm;
    return static_cast<double>(Height) / std::max(FAscent + FDescent, 1);
}

void ThtTrueTypeFace::Measure(int32_t Height, ThtTextMetrics& Metrics) {
    const double Scale = ScaleFor(Height);
    const auto Pixels = [Scale](int64_t Units) {
        // Capped while still a double, as casting a value beyond the 32-bit range would be
        // undefined.
        return static_cast<int32_t>(std::min<double>(std::lround(Units * Scale), INT32_MAX));
    };
    const int32_t Ascent = Pixels(FAscent), Descent = Pixels(FDescent);
    // Adds the rounded parts instead of rounding their sum, so that height less descent is exactly
    // the rounded ascent; 64 bits hold the sum of two capped values.
    Metrics.tmHeight = static_cast<int32_t>(std::min<int64_t>(int64_t{Ascent} + Descent, INT32_MAX));
    Metrics.tmDescent = Descent;
    Metrics.tmInternalLeading = std::max(0, Metrics.tmHeight - Pixels(FUnitsPerEm));
    Metrics.tmExternalLeading = Pixels(FLineGap);
    Metrics.tmMaxCharWidth = Pixels(FAdvWidthMax);
    Metrics.tmAveCharWidth = Advance(L'x', Scale);
}

int32_t ThtTrueTypeFace::AdvanceUnits(Char C) {
    const auto Code = static_cast<uint32_t>(C);
    // Codes beyond the table skip the cache and are looked up in the font each time.
    if (Code < FBmpAdvances.size() && FBmpAdvances[Code] >= 0) return FBmpAdvances[Code];
    const int32_t Units = FReader->HorzMetricsOf(FReader->GlyphIndexOf(Code)).advanceWidth;
    if (Code < FBmpAdvances.size()) FBmpAdvances[Code] = Units;
    return Units;
}

int32_t ThtTrueTypeFace::Advance(Char C, double Scale) {
    return static_cast<int32_t>(std::min<double>(std::lround(AdvanceUnits(C) * Scale), INT32_MAX));
}
