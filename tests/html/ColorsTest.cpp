// ParseColorValue and the HSL conversion, also under a locale whose decimal
// separator is a comma: CSS numbers never follow the user's locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <string>

#include "html/input/StyleUn.h"

namespace {

constexpr TColor NoColour = 0x1FFFFFFF;
constexpr int32_t PaletteRgbFlag = 0x02000000;

// The colour of S when parsed afresh (another text parsed first takes the
// remembered result's place); nullopt when S is no colour.
std::optional<TColor> ColourOf(const String& S, bool NeedPound) {
    TColor Other;
    EXPECT_TRUE(ParseColorValue(L"rgb(1,2,3)", false, Other));
    TColor Colour = 0x0BADBAD;
    if (!ParseColorValue(S, NeedPound, Colour)) {
        EXPECT_EQ(Colour, 0x0BADBAD) << "a failed parse changed the colour";
        return std::nullopt;
    }
    return Colour;
}

struct TColourCase {
    const wchar_t* Text;
    bool NeedPound;
    std::optional<TColor> Colour;  // 0x00BBGGRR
};

const TColourCase ColourCases[] = {
    {L"Red", true, 0x0000FF},
    {L"  RED  ", true, 0x0000FF},
    {L"rebeccapurple", true, 0x993366},
    {L"crimson", true, 0x3C14DC},
    {L"grey", true, 0x808080},
    {L"transparent", true, NoColour},
    {L"none", true, NoColour},
    {L"threedface", true, static_cast<TColor>(0xFF00000F)},
    {L"AppWorkspace", true, static_cast<TColor>(0xFF00000C)},
    {L"infobackground", true, static_cast<TColor>(0xFF000018)},
    {L"#f0a", true, 0xAA00FF | PaletteRgbFlag},
    {L"#ff00aa", true, 0xAA00FF | PaletteRgbFlag},
    {L"#12345", true, 0x452301 | PaletteRgbFlag},
    {L"#ff00ff00", true, 0x00FF00 | PaletteRgbFlag},
    {L"# 0a0b0c", true, 0x0C0B0A | PaletteRgbFlag},
    {L"#ggg", true, std::nullopt},
    {L"#", true, std::nullopt},
    {L"ff0000", false, 0x0000FF | PaletteRgbFlag},
    {L"ff0000", true, std::nullopt},
    {L"abc", false, 0xCCBBAA | PaletteRgbFlag},
    {L"rgb(255, 0, 0)", true, 0x0000FF},
    {L"rgb(100%, 0%, 0%)", true, 0x0000FF},
    {L"rgb(300, -5, 50%)", true, 0x7F00FF},  // 50 x 2.55 falls just below 127.5
    {L"rgb(0, 0, 50.5%)", true, 0x810000},   // 128.775
    {L"rgb(10%, 12.5, 0)", true, 0x00001A},  // 25.5 rounds to even; 12.5 is no integer
    {L"rgba(0,0,255,0.5)", true, 0xFF0000},
    {L"rgb(1,2)", true, 0x000001},
    {L"rgb(255)", true, 0x000000},  // no comma: every component is empty
    {L"rgb(1,2,3), x)", true, 0x030201},
    {L"rgb 1,2,3", true, std::nullopt},
    {L"hsl(120, 100%, 50%)", true, 0x00FF00},
    {L"hsl(480, 100%, 50%)", true, 0x00FF00},
    {L"hsl(-240, 100%, 50%)", true, 0x00FF00},
    {L"hsl(840, 100%, 50%)", true, 0x00FF00},
    {L"hsl(-600, 100%, 50%)", true, 0x00FF00},
    {L"hsla(240, 100%, 50%, 0.2)", true, 0xFF0000},
    {L"hsl(0, 0%, 50%)", true, 0x808080},  // 127.5 rounds to even
    {L"hsl(0, 200%, 50%)", true, 0x0000FF},
    {L"hsl(120 100% 50%)", true, 0x000000},
    {L"hsl(120deg, 100%, 50%)", true, 0x0000FF},
    {L"", false, std::nullopt},
    {L"nocolour", true, std::nullopt},
};

void ExpectColourCases() {
    for (const TColourCase& C : ColourCases) {
        const std::optional<TColor> Colour = ColourOf(C.Text, C.NeedPound);
        EXPECT_EQ(Colour, C.Colour) << std::hex << C.Text;
    }
}

// The palette flag the viewer sets on screens of 256 colours, for one test.
class HtmlColours : public testing::Test {
protected:
    void SetUp() override { SetPaletteRelativeFlag(PaletteRgbFlag); }
    void TearDown() override { SetPaletteRelativeFlag(0); }
};

TEST_F(HtmlColours, NamesHexadecimalAndFunctions) { ExpectColourCases(); }

// Sets the process's C and C++ locales to one that writes "0,5" for the
// duration of a test.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() : FOldC(std::setlocale(LC_ALL, nullptr)) {
        for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE", "German"})
            if (std::setlocale(LC_ALL, Name) && std::localeconv()->decimal_point[0] == ',') {
                FName = Name;
                try {
                    FOldCpp = std::locale::global(std::locale(Name));
                } catch (const std::runtime_error&) {
                    // The C runtime's locale alone is what most number readers follow.
                }
                return;
            }
        std::setlocale(LC_ALL, FOldC.c_str());
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_ALL, FOldC.c_str());
        std::locale::global(FOldCpp);
    }
    bool Active() const { return !FName.empty(); }

private:
    std::string FOldC;
    std::locale FOldCpp = std::locale::classic();
    std::string FName;
};

TEST_F(HtmlColours, ReadNumbersAlikeUnderADecimalCommaLocale) {
    DecimalCommaLocale Locale;
    if (!Locale.Active())
        GTEST_SKIP() << "setlocale accepts no German locale here (de_DE.UTF-8, German_Germany.1252, de-DE)";
    if (std::strtod("0,5", nullptr) != 0.5) GTEST_SKIP() << "strtod does not follow the locale setlocale set";
    ExpectColourCases();
    EXPECT_EQ(LengthToPixels(L"1.5em", false, 0, 16, 8, -1, 96), 24);
    EXPECT_DOUBLE_EQ(FontSizeToPoints(L"0.5in", 12, -1, false), 36);
}

TEST(HtmlColourMemo, TheLastColourIsAnsweredWhateverNeedPoundSays) {
    TColor Colour = 0;
    ASSERT_TRUE(ParseColorValue(L"00ff00", false, Colour));
    EXPECT_EQ(Colour, 0x00FF00);
    Colour = 0;
    EXPECT_TRUE(ParseColorValue(L" 00FF00 ", true, Colour));  // the same text once trimmed and lowered
    EXPECT_EQ(Colour, 0x00FF00);
    ASSERT_TRUE(ParseColorValue(L"blue", true, Colour));
    EXPECT_FALSE(ParseColorValue(L"00ff00", true, Colour));
    EXPECT_FALSE(ParseColorValue(L"nocolour", false, Colour));
    EXPECT_TRUE(ParseColorValue(L"BLUE", true, Colour));  // a failed parse forgets nothing
    EXPECT_EQ(Colour, 0xFF0000);
}

TEST(HtmlColourHsl, ColorFromHsl) {
    const struct {
        double H, S, L;
        TColor Colour;
    } Cases[] = {
        {0, 1, 0.5, 0x0000FF},        {1.0 / 3, 1, 0.5, 0x00FF00}, {2.0 / 3, 1, 0.5, 0xFF0000},
        {0, 0, 1, 0xFFFFFF},          {0.5, 1, 0.25, 0x807F00},    {1.0 / 6, 0.5, 0.75, 0x9FDFDF},
        {5.0 / 6, 1, 0.5, 0xFF00FF},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ColorFromHsl(C.H, C.S, C.L), C.Colour) << std::hex << C.H << " " << C.S << " " << C.L;
    EXPECT_EQ(ColorFromHsl(int32_t{240}, int32_t{100}, int32_t{50}), 0xFF0000);
    EXPECT_EQ(ColorFromHsl(int32_t{60}, 1.0, 0.5), 0x00FFFF);
}

}  // namespace
