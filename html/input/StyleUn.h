// CSS lengths, font sizes and colours: the conversions every HTML layer
// calls. Numbers in CSS text are read in the invariant format (a "." as the
// decimal separator), whatever the user's locale says.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "frame/Variants.h"
#include "html/input/HSLUtils.h"

// The marker of a property slot that holds no value.
constexpr int32_t UnsetSentinel = -12345678;

// Forms of a property slot: text, any integer type, the integer UnsetSentinel.
inline bool VarIsText(const Variant& V) {
    const TVarType T = V.VarType();
    return T == varUString || T == varString || T == varOleStr;
}
inline bool VarIsInteger(const Variant& V) {
    switch (V.VarType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return true;
    default: return false;
    }
}
inline bool VarIsUnset(const Variant& V) { return VarIsInteger(V) && V.AsInt64() == UnsetSentinel; }

// Value held within the integer range.
int32_t ClampToInt32(int64_t Value);

// S as a whole number in the invariant format (blanks, a sign, digits with
// at most one ".", an exponent); false for anything else.
bool CssTextToFloat(std::wstring_view S, double& Value);

// ---- Lengths ----------------------------------------------------------------------

struct ThtLengthUnitInfo {
    const wchar_t* Name;
    double Factor;
    int32_t Index;  // 1: the value is first multiplied by the pixels per inch; 2: CSS pixels
    bool IsAbsolute;
};

// A CSS pixel is a 96th of an inch, as a browser counts it: on a denser
// screen it covers more than one device pixel. A resolution of 0 (a bare
// properties object) keeps it at one.
constexpr int32_t CssPixelsPerInch = 96;
double DevicePixelsPerCssPixel(int32_t PixelsPerInch);
// Whole device pixels of a length in CSS pixels, rounded.
int32_t CssPixelsToDevice(int32_t Pixels, int32_t PixelsPerInch);

// The units ConvertLengthValue knows, searched in this order; the empty
// first entry never matches.
extern const std::array<ThtLengthUnitInfo, 10> LengthUnits;

// Pixels of S; units in any case. A bare number is V x Base when UseBase,
// else Default; text without a number or with an unknown unit is Default.
double ConvertLengthValue(std::wstring_view S, bool UseBase, double Base, double EmSize, double Default,
                          int32_t PixelsPerInch);
// Whole pixels of S, truncated toward zero (and held within the integer
// range); units are case-sensitive. A bare number is V x Base when
// RelativeToBase, else V CSS pixels; text without a number or with an unknown
// unit is Default.
int32_t LengthToPixels(std::wstring_view S, bool RelativeToBase, int32_t Base, int32_t EmSize, int32_t ExSize,
                       int32_t Default, int32_t PixelsPerInch);
// Text as LengthToPixels; an integer as it is, except UnsetSentinel, which
// is Default as anything else is.
int32_t VariantLengthToPixels(const Variant& V, bool RelativeToBase, int32_t Base, int32_t EmSize, int32_t ExSize,
                              int32_t Default, int32_t PixelsPerInch);

// ---- Font sizes --------------------------------------------------------------------

// Font sizes in points of the seven HTML size steps, indexed 1 to 7 (entry
// 0 unused): FontConv for ordinary text, PreFontConv for preformatted text.
// The document fills them from the base tables when it sets its fonts.
using ThtFontSizeSteps = std::array<double, 8>;
extern const ThtFontSizeSteps FontConvBase;
extern const ThtFontSizeSteps PreFontConvBase;
extern ThtFontSizeSteps FontConv;
extern ThtFontSizeSteps PreFontConv;

// Points of a font-size value S: a length, or a keyword ("medium",
// "smaller", ...) measured on FontConv's steps; Default for anything else.
// No resolution is needed: a CSS pixel is three quarters of a point.
double FontSizeToPoints(std::wstring_view S, double ParentSize, double Default, bool Quirks);

// ---- Colours ----------------------------------------------------------------------

// S as a colour (0x00BBGGRR, a system colour, or clNone for "none" and
// "transparent"): a name, "#" hexadecimal (bare hexadecimal too unless
// NeedPound), rgb(), rgba(), hsl() or hsla(). False, with Color unchanged,
// when S is no colour. "#" forms carry PaletteRelativeFlag.
bool ParseColorValue(const String& S, bool NeedPound, TColor& Color);

// The display's palette bit, or-ed into colours so that a palette display
// matches them against its realized palette: set once at start-up by the
// viewer (0x02000000 on a screen of 8 bits per pixel or fewer), 0 until
// then. The text layer's flag, or-ed into colours written in "#" form, is
// this value.
extern int32_t PaletteRelativeBit;
int32_t PaletteRelativeFlag();
void SetPaletteRelativeFlag(int32_t Flag);
