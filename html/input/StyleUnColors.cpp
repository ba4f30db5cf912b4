// ParseColorValue: colour names, "#" hexadecimal and the functional forms.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "html/input/StyleUn.h"

namespace {

// The colour of "none" and "transparent". Both are ordinary table entries, so either name counts
// as a successful parse, and callers must compare the result with this value rather than rely on a
// false return.
constexpr TColor NoColor = 0x1FFFFFFF;        // clNone
// A top byte of FF marks a system colour, with its index in the low bits: "window" is SystemColor
// | 5, that is 0xFF000005. The plain colours in the table keep that byte at zero, so the two kinds
// cannot be mixed up.
constexpr TColor SystemColor = static_cast<TColor>(0xFF000000u);

// One table row. Names must be in lower case, because ParseColorValue lower-cases its text and the
// lookup compares exactly.
struct TNamedColor {
    const wchar_t* Name;
    // Blue is the highest of the three bytes, the reverse of "#" notation: chocolate, 0x1E69D2
    // here, has red D2, green 69 and blue 1E.
    TColor Color;
};

// 0x00BBGGRR.
const TNamedColor NamedColors[] = {
    {L"none", NoColor},
    {L"transparent", NoColor},
    {L"aliceblue", 0xFFF8F0},
    {L"antiquewhite", 0xD7EBFA},
    {L"aqua", 0xFFFF00},
    {L"aquamarine", 0xD4FF7F},
    {L"azure", 0xFFFFF0},
    {L"beige", 0xDCF5F5},
    {L"bisque", 0xC4E4FF},
    {L"black", 0x000000},
    {L"blanchedalmond", 0xCDEBFF},
    {L"blue", 0xFF0000},
    {L"blueviolet", 0xE22B8A},
    {L"brown", 0x2A2AA5},
    {L"burlywood", 0x87B8DE},
    {L"cadetblue", 0xA09E5F},
    {L"chartreuse", 0x00FF7F},
    {L"chocolate", 0x1E69D2},
    {L"coral", 0x507FFF},
    {L"cornflowerblue", 0xED9564},
    {L"cornsilk", 0xDCF8FF},
    {L"crimson", 0x3C14DC},
    {L"cyan", 0xFFFF00},
    {L"darkblue", 0x8B0000},
    {L"darkcyan", 0x8B8B00},
    {L"darkgoldenrod", 0x0B86B8},
    {L"darkgray", 0xA9A9A9},
    {L"darkgreen", 0x006400},
    {L"darkgrey", 0xA9A9A9},
    {L"darkkhaki", 0x6BB7BD},
    {L"darkmagenta", 0x8B008B},
    {L"darkolivegreen", 0x2F6B55},
    {L"darkorange", 0x008CFF},
    {L"darkorchid", 0xCC3299},
    {L"darkred", 0x00008B},
    {L"darksalmon", 0x7A96E9},
    {L"darkseagreen", 0x8FBC8F},
    {L"darkslateblue", 0x8B3D48},
    {L"darkslategray", 0x4F4F2F},
    {L"darkslategrey", 0x4F4F2F},
    {L"darkturquoise", 0xD1CE00},
    {L"darkviolet", 0xD30094},
    {L"deeppink", 0x9314FF},
    {L"deepskyblue", 0xFFBF00},
    {L"dimgray", 0x696969},
    {L"dimgrey", 0x696969},
    {L"dodgerblue", 0xFF901E},
    {L"firebrick", 0x2222B2},
    {L"floralwhite", 0xF0FAFF},
    {L"forestgreen", 0x228B22},
    {L"fuchsia", 0xFF00FF},
    {L"gainsboro", 0xDCDCDC},
    {L"ghostwhite", 0xFFF8F8},
    {L"gold", 0x00D7FF},
    {L"goldenrod", 0x20A5DA},
    {L"gray", 0x808080},
    {L"green", 0x008000},
    {L"greenyellow", 0x2FFFAD},
    {L"grey", 0x808080},
    {L"honeydew", 0xF0FFF0},
    {L"hotpink", 0xB469FF},
    {L"indianred", 0x5C5CCD},
    {L"indigo", 0x82004B},
    {L"ivory", 0xF0FFFF},
    {L"khaki", 0x8CE6F0},
    {L"lavender", 0xFAE6E6},
    {L"lavenderblush", 0xF5F0FF},
    {L"lawngreen", 0x00FC7C},
    {L"lemonchiffon", 0xCDFAFF},
    {L"lightblue", 0xE6D8AD},
    {L"lightcoral", 0x8080F0},
    {L"lightcyan", 0xFFFFE0},
    {L"lightgoldenrodyellow", 0xD2FAFA},
    {L"lightgray", 0xD3D3D3},
    {L"lightgreen", 0x90EE90},
    {L"lightgrey", 0xD3D3D3},
    {L"lightpink", 0xC1B6FF},
    {L"lightsalmon", 0x7AA0FF},
    {L"lightseagreen", 0xAAB220},
    {L"lightskyblue", 0xFACE87},
    {L"lightslategray", 0x998877},
    {L"lightslategrey", 0x998877},
    {L"lightsteelblue", 0xDEC4B0},
    {L"lightyellow", 0xE0FFFF},
    {L"lime", 0x00FF00},
    {L"limegreen", 0x32CD32},
    {L"linen", 0xE6F0FA},
    {L"magenta", 0xFF00FF},
    {L"maroon", 0x000080},
    {L"mediumaquamarine", 0xAACD66},
    {L"mediumblue", 0xCD0000},
    {L"mediumorchid", 0xD355BA},
    {L"mediumpurple", 0xDB7093},
    {L"mediumseagreen", 0x71B33C},
    {L"mediumslateblue", 0xEE687B},
    {L"mediumspringgreen", 0x9AFA00},
    {L"mediumturquoise", 0xCCD148},
    {L"mediumvioletred", 0x8515C7},
    {L"midnightblue", 0x701919},
    {L"mintcream", 0xFAFFF5},
    {L"mistyrose", 0xE1E4FF},
    {L"moccasin", 0xB5E4FF},
    {L"navajowhite", 0xADDEFF},
    {L"navy", 0x800000},
    {L"oldlace", 0xE6F5FD},
    {L"olive", 0x008080},
    {L"olivedrab", 0x238E6B},
    {L"orange", 0x00A5FF},
    {L"orangered", 0x0045FF},
    {L"orchid", 0xD670DA},
    {L"palegoldenrod", 0xAAE8EE},
    {L"palegreen", 0x98FB98},
    {L"paleturquoise", 0xEEEEAF},
    {L"palevioletred", 0x9370DB},
    {L"papayawhip", 0xD5EFFF},
    {L"peachpuff", 0xB9DAFF},
    {L"peru", 0x3F85CD},
    {L"pink", 0xCBC0FF},
    {L"plum", 0xDDA0DD},
    {L"powderblue", 0xE6E0B0},
    {L"purple", 0x800080},
    {L"rebeccapurple", 0x993366},
    {L"red", 0x0000FF},
    {L"rosybrown", 0x8F8FBC},
    {L"royalblue", 0xE16941},
    {L"saddlebrown", 0x13458B},
    {L"salmon", 0x7280FA},
    {L"sandybrown", 0x60A4F4},
    {L"seagreen", 0x578B2E},
    {L"seashell", 0xEEF5FF},
    {L"sienna", 0x2D52A0},
    {L"silver", 0xC0C0C0},
    {L"skyblue", 0xEBCE87},
    {L"slateblue", 0xCD5A6A},
    {L"slategray", 0x908070},
    {L"slategrey", 0x908070},
    {L"snow", 0xFAFAFF},
    {L"springgreen", 0x7FFF00},
    {L"steelblue", 0xB48246},
    {L"tan", 0x8CB4D2},
    {L"teal", 0x808000},
    {L"thistle", 0xD8BFD8},
    {L"tomato", 0x4763FF},
    {L"turquoise", 0xD0E040},
    {L"violet", 0xEE82EE},
    {L"wheat", 0xB3DEF5},
    {L"white", 0xFFFFFF},
    {L"whitesmoke", 0xF5F5F5},
    {L"yellow", 0x00FFFF},
    {L"yellowgreen", 0x32CD9A},
    {L"scrollbar", SystemColor | 0},
    {L"background", SystemColor | 1},
    {L"activecaption", SystemColor | 2},
    {L"inactivecaption", SystemColor | 3},
    {L"menu", SystemColor | 4},
    {L"window", SystemColor | 5},
    {L"windowframe", SystemColor | 6},
    {L"menutext", SystemColor | 7},
    {L"windowtext", SystemColor | 8},
    {L"captiontext", SystemColor | 9},
    {L"activeborder", SystemColor | 10},
    {L"inactiveborder", SystemColor | 11},
    {L"appworkspace", SystemColor | 12},
    {L"highlight", SystemColor | 13},
    {L"highlighttext", SystemColor | 14},
    {L"buttonface", SystemColor | 15},
    {L"threedface", SystemColor | 15},
    {L"buttonshadow", SystemColor | 16},
    {L"threedshadow", SystemColor | 16},
    {L"graytext", SystemColor | 17},
    {L"buttontext", SystemColor | 18},
    {L"inactivecaptiontext", SystemColor | 19},
    {L"buttonhighlight", SystemColor | 20},
    {L"threedhighlight", SystemColor | 20},
    {L"threeddarkshadow", SystemColor | 21},
    {L"threedlightshadow", SystemColor | 22},
    {L"infotext", SystemColor | 23},
    {L"infobackground", SystemColor | 24},
};

// Lower-case names, built on first use.
bool FindColorName(const String& Name, TColor& Color) {
    // The lambda runs once, on the first call, and the map then lives until the program ends. If a
    // name were entered twice in NamedColors, emplace would keep the earlier entry.
    static const std::unordered_map<String, TColor> Names = [] {
        std::unordered_map<String, TColor> Map;
        for (const TNamedColor& Entry : NamedColors) Map.emplace(Entry.Name, Entry.Color);
        return Map;
    }();
    const auto Found = Names.find(Name);
    // A miss leaves Color alone and is not final: ParseColorValue then tries the same text as
    // hexadecimal.
    if (Found == Names.end()) return false;
    Color = Found->second;
    return true;
}

// The last colour text parsed (trimmed and lower-cased) and its colour.
struct TColorMemo {
    // False until a first colour has been parsed. Without it, blank input, which trims to an empty
    // string, would match the empty Text of a fresh memo and come back as colour 0.
    bool Valid = false;
    String Text;
    TColor Color = 0;
};
// Shared by every call of ParseColorValue, which both reads and replaces it. It holds one entry,
// so it helps when the same colour text comes several times in a row.
TColorMemo Memo;

// The three components of a functional form's argument list: the first two
// end at a comma each, the third at a third comma or the end; a fourth (an
// alpha) is ignored. A missing comma leaves its component empty.
std::array<String, 3> FunctionArguments(const String& Arguments) {
    std::array<String, 3> Components;
    const size_t First = Arguments.find(L',');
    // Components not reached stay empty, and an empty component counts as 0 in ParseColorFunction.
    // "10, 20%" therefore yields "10" and two empty strings, since the second component needs a
    // comma after it.
    if (First == String::npos) return Components;
    Components[0] = Trim(Arguments.substr(0, First));
    const size_t Second = Arguments.find(L',', First + 1);
    if (Second == String::npos) return Components;
    Components[1] = Trim(Arguments.substr(First + 1, Second - First - 1));
    const size_t Third = Arguments.find(L',', Second + 1);
    // With "10, 20%, 30, 0.5" the third comma ends this component at "30"; without a third comma
    // it runs to the end of the text.
    Components[2] = Trim(Arguments.substr(Second + 1, Third == String::npos ? String::npos : Third - Second - 1));
    return Components;
}

// Works on its own copy. Only one sign goes, so "20%%" becomes "20%", which is still no number and
// falls back to 0 in the callers.
String WithoutFirstPercent(String S) {
    if (const size_t Percent = S.find(L'%'); Percent != String::npos) S.erase(Percent, 1);
    return S;
}

// An rgb() channel: an integer, or a percentage of 255 (rounded half to even).
int32_t RgbChannel(const String& Component) {
    // Text that is no integer counts as 0, and values outside the range are held at its ends: 300
    // becomes 255 and -5 becomes 0.
    if (Component.find(L'%') == String::npos) return std::clamp(StrToIntDef(Component, 0), 0, 255);
    double Percent;
    // Percent has no value before this call, so a failed conversion must set it before it is used
    // below.
    if (!CssTextToFloat(WithoutFirstPercent(Component), Percent)) Percent = 0;
    // 20% gives 51, and 120% gives 306, held at 255. Clamping comes before the cast, because
    // converting a double beyond the integer range is undefined.
    return static_cast<int32_t>(std::nearbyint(std::clamp(Percent * 2.55, 0.0, 255.0)));
}

// Tail: the text after "rgb" or "hsl", as "a(10, 20%, 30, 0.5)".
bool ParseColorFunction(const String& Tail, bool Hsl, TColor& Color) {
    // Searching for the bracket also steps over the "a" of "rgba" and "hsla", so the forms with
    // and without alpha share this path.
    const size_t Open = Tail.find(L'('), Close = Tail.find(L')');
    if (Open == String::npos || Close == String::npos) return false;
    // If ")" stands before "(", the unsigned length would wrap round. Such text gets empty
    // arguments instead, and so three components of 0.
    const String Arguments = Close > Open ? Trim(Tail.substr(Open + 1, Close - Open - 1)) : String();
    const std::array<String, 3> C = FunctionArguments(Arguments);
    if (Hsl) {
        // Brings any whole number of degrees into 0 to 359. The remainder of a negative number is
        // negative in C++, hence the added turn: -30 stays -30, becomes 330, and the last
        // remainder keeps it.
        const int32_t Hue = (StrToIntDef(C[0], 0) % 360 + 360) % 360;
        // The percent sign is optional here: "20%" and "20" both give 20, and results are held
        // within 0 to 100.
        const auto Percent = [](const String& S) { return std::clamp(StrToIntDef(WithoutFirstPercent(S), 0), 0, 100); };
        Color = ColorFromHsl(Hue, Percent(C[1]), Percent(C[2]));
    } else {
        // Each channel is within 0 to 255, so the sums cannot carry into the next byte: rgb(255,
        // 128, 0) gives 0x0080FF. The palette bit is not added to this form.
        Color = RgbChannel(C[0]) + RgbChannel(C[1]) * 0x100 + RgbChannel(C[2]) * 0x10000;
    }
    return true;
}

// "#" hexadecimal, three digits standing for six; bare digits only when
// NeedPound is false.
bool ParseHexColor(const String& Text, bool NeedPound, TColor& Color) {
    // A view into Text, so that the prefix and the blanks can be dropped without copying.
    std::wstring_view Digits = Text;
    if (const size_t Pound = Digits.rfind(L'#'); Pound != String::npos)
        Digits.remove_prefix(Pound + 1);
    else if (NeedPound)
        return false;
    // Space and the control characters below it count as blank. They must go before the digits are
    // counted, or "# f80" would be taken for four digits and not be doubled.
    const auto Blank = [](Char C) { return C <= L' '; };
    while (!Digits.empty() && Blank(Digits.front())) Digits.remove_prefix(1);
    while (!Digits.empty() && Blank(Digits.back())) Digits.remove_suffix(1);
    // "$" is the prefix by which the string-to-integer routines recognise hexadecimal.
    String Number = L"$";
    if (Digits.size() <= 3) {
        // Each digit is written twice: "f80" becomes "ff8800".
        for (const Char C : Digits) Number.append(2, C);
    } else {
        Number += Digits;
    }
    int32_t V;
    // This is also where a word that is neither a colour name nor a number ends up being refused.
    if (!TryStrToInt(Number, V)) return false;
    // The text has red first and TColor has blue first, so the outer bytes change places while
    // green stays: 0xFF8800 becomes 0x0088FF, before the palette bit is added.
    Color = ((V >> 16) & 0xFF) | (V & 0xFF00) | (V & 0xFF) << 16 | PaletteRelativeBit;
    return true;
}

}  // namespace

int32_t PaletteRelativeBit = 0;

int32_t PaletteRelativeFlag() { return PaletteRelativeBit; }

void SetPaletteRelativeFlag(int32_t Flag) { PaletteRelativeBit = Flag; }

bool ParseColorValue(const String& S, bool NeedPound, TColor& Color) {
    if (S.empty()) return false;
    // Trimming and lower-casing happen before the memo is consulted, so " Red" and "red" share one
    // entry, and the parsers below can compare in lower case only.
    String Text = LowerCase(Trim(S));
    if (Memo.Valid && Text == Memo.Text) {
        Color = Memo.Color;
        return true;
    }
    TColor Parsed;
    // The functional forms are looked for first, anywhere in the text. No name in the table
    // contains "hsl" or "rgb", so no colour name is diverted by this.
    const size_t Hsl = Text.find(L"hsl"), Rgb = Text.find(L"rgb");
    bool Found;
    if (Hsl != String::npos)
        Found = ParseColorFunction(Text.substr(Hsl + 3), true, Parsed);
    else if (Rgb == String::npos && Text.compare(0, 1, L"#") != 0 && FindColorName(Text, Parsed))
        Found = true;
    else if (Rgb != String::npos)
        Found = ParseColorFunction(Text.substr(Rgb + 3), false, Parsed);
    else
        Found = ParseHexColor(Text, NeedPound, Parsed);
    // Failures are not remembered: the memo keeps the last good colour, and the same bad text is
    // parsed again next time.
    if (!Found) return false;
    Memo.Valid = true;
    // Text is moved from, so this must stay after its last use in the parsing above.
    Memo.Text = std::move(Text);
    Memo.Color = Parsed;
    Color = Parsed;
    return true;
}
