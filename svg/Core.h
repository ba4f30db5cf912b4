// The SVG vocabulary: name hashes, the byte scanners shared by the XML
// parser and the attribute handlers, numbers with units and the length
// record TValue, colours with the named-colour table, transform lists, dash
// arrays, url(#id) references, the font shorthand and base64 data.
// Everything reads UTF-8 bytes; a blank is any byte of value 32 or less.
// A cursor is a byte position that the scanner moves; End is the position
// after the last byte, and no scanner reads at or beyond it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/Text.h"
#include "graphics/Transform.h"
#include "graphics/Vector.h"

// ---- Names ------------------------------------------------------------------

// Entry b is b lowered when b is A..Z, else b itself.
constexpr std::array<uint8_t, 256> LowerCaseTable = [] {
    std::array<uint8_t, 256> Table{};
    for (int B = 0; B < 256; ++B) Table[B] = uint8_t(B >= 'A' && B <= 'Z' ? B + 32 : B);
    return Table;
}();

namespace svg_detail {
constexpr uint32_t OneAtATime(std::string_view Name, bool Lowered) {
    uint32_t H = 0;
    for (char C : Name) {
        H += Lowered ? LowerCaseTable[uint8_t(C)] : uint8_t(C);
        H += H << 10;
        H ^= H >> 6;
    }
    H += H << 3;
    H ^= H >> 11;
    H += H << 15;
    return H;
}
}  // namespace svg_detail

// The one-at-a-time hash of the name's bytes, ASCII letters lowered: every
// element, attribute and keyword dispatch keys on it.
constexpr uint32_t LowerNameHash(std::string_view Name) { return svg_detail::OneAtATime(Name, true); }
// The same over the bytes as they are.
constexpr uint32_t ExactNameHash(std::string_view Name) { return svg_detail::OneAtATime(Name, false); }
inline uint32_t LowerNameHash(const char* Name, size_t Len) {
    return Name ? LowerNameHash(std::string_view(Name, Len)) : 0;
}
inline uint32_t ExactNameHash(const char* Name, size_t Len) {
    return Name ? ExactNameHash(std::string_view(Name, Len)) : 0;
}

// Radians in a degree.
constexpr double DegToRad = 0.017453292519943295;

// ---- Scanners ---------------------------------------------------------------

inline bool IsBlank(char C) { return uint8_t(C) <= 32; }
inline bool IsDigit(char C) { return C >= '0' && C <= '9'; }
inline bool IsAsciiLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }

// True when bytes remain after the blanks.
bool SkipBlanks(const char*& C, const char* End);
// Past blanks and /* ... */ comments (an open comment runs to the end).
const char* SkipBlanksAndComments(const char* P, const char* End);
// The next byte after the blanks, stepped over; 0 at the end.
char ReadNextChar(const char*& C, const char* End);
// The end of an XML name: its first byte whatever it is, then - 0-9 : A-Z _ a-z.
const char* GetNameEnd(const char* P, const char* End);
// The end of a CSS property name: an optional "-", a letter, then letters,
// digits and "-"; P itself when there is no letter.
const char* GetStyleNameEnd(const char* P, const char* End);
// A name by GetNameEnd, as its LowerNameHash (0 when empty).
uint32_t ReadHashedName(const char*& C, const char* End);
// Past blanks, one "," and blanks, the run of ASCII letters; false at the end.
bool ReadLetterWord(const char*& C, const char* End, UTF8String& Word);
bool ReadHashedWord(const char*& C, const char* End, uint32_t& Hash);
// ReadHashedWord's hash without moving (0 when there is no word).
uint32_t HashOfNextWord(const char* P, const char* End);
// Like ReadHashedWord, but a name in single quotes is read whole, and a word
// is a letter followed by letters, "-" and "_"; false on any other first byte.
bool ReadHashedFontWord(const char*& C, const char* End, uint32_t& Hash);
// The bytes at P, lowered, begin with Pattern (written in lower case).
bool MatchesLowerPrefix(const char* P, const char* End, std::string_view Pattern);
// Equal bytes, ASCII letters compared without case.
bool SameTextAscii(std::string_view A, std::string_view B);
// SameTextAscii, but texts that differ in a byte above 127 are compared by
// the platform's locale-aware comparison without case.
bool SameNameText(std::string_view A, std::string_view B);
std::vector<UTF8String> SplitOnBlanks(std::string_view Text);
// The items between commas, each through StripQuotes.
std::vector<UTF8String> SplitCommaList(std::string_view Text);
// The text between matching single or double quotes that enclose the
// non-blank text; otherwise the text unchanged.
UTF8String StripQuotes(std::string_view Text);
UTF8String CopyRange(const char* P, const char* End);
UTF8String CopyTrimmed(const char* P, const char* End);
UTF8String CopyRangeLower(const char* P, const char* End);
// The quote at C up to the next equal byte (the cursor then after it);
// false, the cursor at the end, when it is not closed.
bool ReadQuotedText(const char*& C, const char* End, UTF8String& Text);
// Past blanks (and, with SkipComma, one "," and blanks): true when an
// optional "-" and an optional "." come before a digit.
bool IsNumberPending(const char*& C, const char* End, bool SkipComma);

// ---- Numbers and lengths ----------------------------------------------------

enum TUnitType : uint8_t {
    utUnknown,
    utNumber,
    utPercent,
    utEm,
    utEx,
    utPixel,
    utCm,
    utMm,
    utInch,
    utPt,
    utPica,
    utDegree,
    utRadian
};

bool ParseNumberWithUnit(const char*& C, const char* End, bool SkipComma, double& Value, TUnitType& Unit);
// A number converted to pixels (or degrees) against a size of 1; 0 when
// nothing was read.
bool ParseNumberToPixels(const char*& C, const char* End, bool SkipComma, double& Value);

// A length or angle as written, converted only when used; invalid while
// rawVal is minus infinity.
struct TValue {
    double rawVal = InvalidDoubleValue;
    TUnitType unitType = utNumber;

    void Init() { *this = TValue(); }
    void SetValue(double Val, TUnitType UnitTyp) { rawVal = Val, unitType = UnitTyp; }
    bool IsValid() const { return unitType != utUnknown && rawVal != InvalidDoubleValue; }
    bool IsRelativeValue(double AssumeRelValBelow) const;
    bool HasFontUnits() const { return unitType == utEm || unitType == utEx; }
    // Pixels (degrees for angles): a plain number no larger than
    // AssumeRelValBelow is a fraction of RelSize.
    double GetValue(double RelSize, double AssumeRelValBelow) const;
    // Against the rectangle's diagonal over the square root of 2.
    double GetValueXY(const TRectD& RelSize, double AssumeRelValBelow) const;

private:
    double ConvertValue(double RelSize) const;
};

struct TValuePt {
    TValue X, Y;

    void Init() { X.Init(), Y.Init(); }
    bool IsValid() const { return X.IsValid() && Y.IsValid(); }
    TPointD GetPoint(double RelSize, double AssumeRelValBelow) const;
    // X against the rectangle's width, Y against its height.
    TPointD GetPoint(const TRectD& RelSize, double AssumeRelValBelow) const;
};

struct TValueRecWH {
    TValue left, top, width, height;

    void Init() { left.Init(), top.Init(), width.Init(), height.Init(); }
    bool IsValid() const { return width.IsValid() && height.IsValid(); }
    TRectWH GetRectWH(const TRectD& RelSize, double AssumeRelValBelow) const;
    TRectD GetRectD(const TRectD& RelSize, double AssumeRelValBelow) const;
    TRectD GetRectD(double RelSize, double AssumeRelValBelow) const;
};

// ---- Fonts ------------------------------------------------------------------

enum TSvgItalicSyle { sfsUndefined, sfsNone, sfsItalic };
enum TSvgTextAlign { staUndefined, staLeft, staCenter, staRight, staJustify };
enum TFontDecoration { fdUndefined, fdNone, fdUnderline, fdStrikeThrough };

using UTF8Strings = std::vector<UTF8String>;

struct TSVGFontInfo {
    TFontFamily family = tfUnknown;
    UTF8Strings familyNames;
    double size = 0;
    double spacing = 0;
    double textLength = 0;
    TSvgItalicSyle italic = sfsUndefined;
    int32_t weight = 0;
    TSvgTextAlign align = staUndefined;
    TFontDecoration decoration = fdUndefined;
    TValue baseShift;
};

// Sets only the size, style, weight, generic family, alignment and
// decoration that the text names.
void ParseFontShorthand(std::string_view Text, TSVGFontInfo& FontInfo);

// ---- Hash tables ------------------------------------------------------------

// Items' bucket chains rebuilt over Mod buckets: items 0..Count-1 in order,
// each becoming its bucket's head (Hash, Next: the next index or -1).
template <class TItems>
void RelinkHashBuckets(TItems& Items, int32_t Count, int32_t Mod, std::vector<int32_t>& Buckets) {
    Buckets.assign(size_t(Mod), -1);
    for (int32_t I = 0; I < Count; ++I) {
        int32_t& Head = Buckets[(Items[size_t(I)].Hash & 0x7FFFFFFF) % uint32_t(Mod)];
        Items[size_t(I)].Next = Head;
        Head = I;
    }
}

// ---- Colours ----------------------------------------------------------------

constexpr TColor32 clNoneSet = 0x00010001;       // no colour given
constexpr TColor32 clCurrentColor = 0x00010002;  // the keyword currentcolor
constexpr TColor32 clNone32 = 0;                 // the colour none

struct TColorConst {
    const char* ColorName;
    TColor32 ColorValue;
};

// The named colours, found by LowerNameHash and compared without ASCII case.
class TColorConstList {
public:
    TColorConstList(const TColorConst* Colors, int32_t Count);
    bool GetColorValue(std::string_view ColorName, TColor32& Color) const;

private:
    struct TItem {
        uint32_t Hash;
        int32_t Next;  // index of the next item in the bucket, -1 ends
        const TColorConst* Color;
    };
    std::vector<TItem> FItems;
    std::vector<int32_t> FBuckets;
    int32_t FCount = 0;
    int32_t FMod = 0;
};

// The 148 named colours of SVG (without snow), currentcolor, none and
// transparent.
const TColorConstList& ColorConstList();

// Names, #rgb(a), #rrggbb(aa), rgb(a)() and hsl(a)(); false, Color
// untouched, for a text that names no colour. A colour already
// in Color with an alpha below 255 keeps that alpha unless the text gives one.
bool ParseColorText(std::string_view Text, TColor32& Color);

// ---- Transforms, dashes, references, data -----------------------------------

// The matrix of an SVG transform list; stops at the first malformed item.
// Raises rsInvalidScale for a scale with a zero factor among two.
TMatrixD ParseTransformList(std::string_view Text);
// Every value times Scale; an odd count is repeated once.
TArrayOfDouble ScaleDashArray(const TArrayOfDouble& Values, double Scale);
// The id of url(#id), #id or id.
UTF8String ExtractUrlId(std::string_view Text);
// Decodes base64 text into the stream (sized to the data, position 0).
// False for an empty text, a length that is no multiple of 4, or no
// stream; raises "Corrupted MIME encoded text" for any byte outside the
// alphabet.
bool DecodeBase64Text(const char* Bytes, int32_t Len, TStream* Stream);

// B / A, or exactly 1 when that lies within 1e-5 of 1.
double GetScaleRatio(double A, double B);
// The smaller of W2 / W1 and H2 / H1, or exactly 1 when within 1e-5 of 1.
double GetProportionalScale(double W1, double H1, double W2, double H2);
double ClampValue(double V, double Lo, double Hi);
