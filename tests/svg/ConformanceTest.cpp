// The reader against librsvg over the W3C SVG 1.1 tests that Debian's
// librsvg2-tests installs: gradients, patterns, structure, masking, markers,
// filters, strokes, painting control, types, styling, shapes and
// coordinates with their text removed, and the text tests with their text,
// each drawn on white by the reader and by rsvg-convert at 480 x 360. A test
// matches when at most 1% of the pixels differ by more than 32 in a channel
// (5% for the text tests: glyphs are rasterised differently); the tests
// listed below matched when this test was written, and one that stops
// matching fails it. Filter tests that use a primitive the reader skips are
// printed apart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "frame/PngCodec.h"
#include "svg/Reader.h"
#include "tests/support/FontLoading.h"

namespace {

namespace fs = std::filesystem;

const fs::path Fixtures = "/usr/libexec/installed-tests/RSVG/fixtures/reftests/svg1.1";
constexpr int32_t Width = 480, Height = 360;

const std::set<std::string> ListedMatches = {
    "masking-filter-01-f", "masking-mask-02-f", "masking-path-01-b", "masking-path-03-b", "masking-path-04-b", "masking-path-05-f",
    "pservers-grad-01-b", "pservers-grad-02-b", "pservers-grad-07-b", "pservers-grad-08-b",
    "pservers-grad-09-b", "pservers-grad-10-b", "pservers-grad-11-b", "pservers-grad-12-b",
    "pservers-grad-14-b", "pservers-grad-15-b", "pservers-grad-16-b", "pservers-grad-24-f",
    "pservers-grad-stops-01-f", "struct-group-03-t", "struct-svg-03-f", "struct-use-01-t", "struct-use-03-t", "struct-use-04-b",
    "struct-use-09-b", "pservers-pattern-05-f", "pservers-pattern-06-f", "pservers-pattern-07-f", "pservers-pattern-08-f",
    "painting-marker-01-f", "painting-marker-06-f", "filters-color-02-b", "filters-composite-04-f",
    "filters-composite-05-f", "filters-gauss-03-f", "filters-conv-01-f", "filters-conv-02-f", "filters-conv-03-f",
    "filters-diffuse-01-f", "filters-specular-01-f", "text-fonts-02-t", "text-tref-01-b", "text-tref-02-b",
    "text-tref-03-b", "pservers-grad-03-b", "pservers-grad-04-b", "pservers-grad-05-b", "pservers-grad-06-b", "pservers-grad-18-b", "pservers-grad-22-b",
    "pservers-grad-23-f", "pservers-pattern-01-b", "pservers-pattern-02-f", "pservers-pattern-03-f", "pservers-pattern-04-f", "pservers-pattern-09-f", "masking-opacity-01-b",
    "painting-stroke-01-t", "painting-stroke-02-t", "painting-stroke-03-t", "painting-stroke-04-t",
    "painting-stroke-07-t", "painting-stroke-08-t", "painting-stroke-09-t", "painting-control-02-f",
    "styling-css-01-b", "styling-css-07-f", "shapes-intro-01-t", "coords-trans-01-b", "coords-trans-02-t",
    "coords-trans-03-t", "coords-trans-04-t", "coords-trans-05-t", "coords-trans-06-t", "coords-trans-07-t",
    "coords-trans-08-t", "coords-trans-09-t", "coords-viewattr-01-b", "coords-viewattr-03-b",
};

std::string ReadFile(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Text depends on fonts the two do not share.
std::string WithoutText(std::string Svg) {
    for (size_t At = Svg.find("<text"); At != std::string::npos; At = Svg.find("<text", At)) {
        const char After = At + 5 < Svg.size() ? Svg[At + 5] : '>';
        if (After != '>' && After != '/' && uint8_t(After) > 32) {
            At += 5;  // another element, such as textPath
            continue;
        }
        const size_t TagEnd = Svg.find('>', At);
        if (TagEnd == std::string::npos) break;
        const size_t Close = Svg[TagEnd - 1] == '/' ? TagEnd : Svg.find("</text>", TagEnd);
        if (Close == std::string::npos) break;
        Svg.erase(At, Close + (Close == TagEnd ? 1 : 7) - At);
    }
    return Svg;
}

// librsvg's drawing on white, as 0xRRGGBB per pixel; empty when it failed.
std::vector<uint32_t> DrawnByRsvg(const fs::path& Svg, const fs::path& Png) {
    const std::string Command = "rsvg-convert -w " + std::to_string(Width) + " -h " + std::to_string(Height) +
                                " -b white -o '" + Png.string() + "' '" + Svg.string() + "' 2>/dev/null";
    if (std::system(Command.c_str()) != 0) return {};
    const std::string Bytes = ReadFile(Png);
    const TPngData Image = DecodePng(reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size());
    if (Image.Header.Width != Width || Image.Header.Height != Height || !Image.Header.IsRgb()) return {};
    std::vector<uint32_t> Pixels(Image.PixelCount());
    uint16_t S[4];
    for (size_t P = 0; P < Pixels.size(); ++P) {
        Image.GetSamples(P, S);
        Pixels[P] = uint32_t(Image.Header.SampleTo8(S[0])) << 16 | uint32_t(Image.Header.SampleTo8(S[1])) << 8 |
                    Image.Header.SampleTo8(S[2]);
    }
    return Pixels;
}

// The reader's drawing on white; empty when it does not load or drew at
// another size.
std::vector<uint32_t> DrawnByReader(const std::string& Svg) {
    TSvgReader Reader;
    if (!Reader.LoadFromString(UTF8Decode(Svg))) return {};
    Reader.SetBackgroundColor(0xFFFFFFFF);
    TRaster32 Img(Width, Height);
    try {
        Reader.DrawImage(&Img, true);
    } catch (const Exception&) {
        return {};
    }
    if (Img.Width() != Width || Img.Height() != Height) return {};
    std::vector<uint32_t> Pixels;
    for (TColor32 Px : Img.Pixels()) Pixels.push_back(Px & 0xFFFFFF);
    return Pixels;
}

// The share of pixels that differ by more than 32 in a channel; 1 when one
// side drew nothing.
double ShareOff(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B) {
    if (A.empty() || A.size() != B.size()) return 1;
    size_t Off = 0;
    for (size_t I = 0; I < A.size(); ++I)
        for (int32_t Shift : {0, 8, 16})
            if (std::abs(int32_t(A[I] >> Shift & 0xFF) - int32_t(B[I] >> Shift & 0xFF)) > 32) {
                ++Off;
                break;
            }
    return double(Off) / double(A.size());
}

// The groups compared, whether their text stays, and the share of pixels
// that may differ.
struct TGroup {
    const char* prefix;
    bool keepText;
    double tolerance;
};
const TGroup Groups[] = {
    {"pservers-grad", false, 0.01}, {"pservers-pattern", false, 0.01}, {"struct-", false, 0.01},
    {"masking-", false, 0.01},      {"painting-marker", false, 0.01},  {"filters-", false, 0.01},
    {"text-", true, 0.05},        {"painting-stroke", false, 0.01}, {"painting-control", false, 0.01},
    {"types-", false, 0.01},      {"styling-", false, 0.01},        {"shapes-", false, 0.01},
    {"coords-", false, 0.01},
};

// A filter test naming a primitive the chain skips (or passes through).
bool UsesSkippedPrimitive(const std::string& Svg) {
    for (const char* Name : {"<feTile", "<feTurbulence", "<feMorphology", "<feConvolveMatrix", "<feDisplacementMap",
                             "<feDiffuseLighting", "<feSpecularLighting"})
        if (Svg.find(Name) != std::string::npos) return true;
    return false;
}

// The Liberation fonts join the font manager, as fontconfig gives them to
// librsvg for the tests' Arial, Helvetica and Times; false when missing.
bool LoadLiberationFonts() {
    bool Loaded = false;
    for (const char* Name : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                             "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationMono-Regular.ttf"})
        Loaded |= AddFontFile(std::string("/usr/share/fonts/truetype/liberation/") + Name);
    return Loaded;
}

// A case's name in ctest's list: the group's prefix.
void PrintTo(const TGroup& Group, std::ostream* Out) { *Out << Group.prefix; }

// One case per group, so that each runs in its own process and time.
class SvgConformance : public testing::TestWithParam<TGroup> {};

TEST_P(SvgConformance, W3cTests) {
    const TGroup& Group = GetParam();
    if (!fs::is_directory(Fixtures)) GTEST_SKIP() << "no " << Fixtures << " (Debian's librsvg2-tests)";
    if (std::system("rsvg-convert --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no rsvg-convert (Debian's librsvg2-bin)";
    if (Group.keepText && !LoadLiberationFonts()) GTEST_SKIP() << "no Liberation fonts (fonts-liberation)";
    const fs::path Work = fs::temp_directory_path() / ("norvane-svg-conformance-" + std::to_string(getpid()));
    fs::create_directories(Work);
    std::set<std::string> Files;
    for (const auto& Entry : fs::directory_iterator(Fixtures)) {
        const std::string Name = Entry.path().stem().string();
        if (Entry.path().extension() == ".svg" && Name.rfind(Group.prefix, 0) == 0) Files.insert(Name);
    }
    ASSERT_FALSE(Files.empty());
    int32_t Matches = 0, Compared = 0;
    std::string Skipped;
    for (const std::string& Name : Files) {
        const std::string Original = ReadFile(Fixtures / (Name + ".svg"));
        const std::string Svg = Group.keepText ? Original : WithoutText(Original);
        const fs::path Drawn = Work / (Name + ".svg");
        std::ofstream(Drawn, std::ios::binary) << Svg;
        const double Share = ShareOff(DrawnByReader(Svg), DrawnByRsvg(Drawn, Work / (Name + ".png")));
        const bool Match = Share <= Group.tolerance;
        char Line[128];
        std::snprintf(Line, sizeof Line, "  %-30s %6.2f%% off  %s%s\n", Name.c_str(), Share * 100,
                      Match ? "match" : "-", ListedMatches.count(Name) ? " (listed)" : "");
        if (ListedMatches.count(Name)) {
            EXPECT_TRUE(Match) << Name << " no longer matches librsvg";
        }
        if (Group.prefix == std::string("filters-") && UsesSkippedPrimitive(Svg)) {
            Skipped += Line;
            continue;
        }
        std::fputs(Line, stdout);
        Matches += Match;
        ++Compared;
    }
    std::printf("%s: %d of %d match\n", Group.prefix, Matches, Compared);
    if (!Skipped.empty()) std::printf("%s with a skipped primitive:\n%s", Group.prefix, Skipped.c_str());
    fs::remove_all(Work);
}

INSTANTIATE_TEST_SUITE_P(Groups, SvgConformance, testing::ValuesIn(Groups),
                         [](const testing::TestParamInfo<TGroup>& Info) {
                             std::string Name;
                             for (const char* C = Info.param.prefix; *C; ++C)
                                 if (std::isalnum(static_cast<unsigned char>(*C))) Name += *C;
                             return Name;
                         });

}  // namespace
