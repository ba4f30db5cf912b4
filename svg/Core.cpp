/*
 * Parses the small text values of SVG: names, quoted text, numbers with units, fonts, colours,
 * transforms, url references and base64 data, and turns lengths into pixels. Scanners take a
 * cursor by reference and an end pointer; they move the cursor over what they read and do not read
 * at or past the end. The colour and transform parsers are built from the number parser and these
 * scanners. Keywords are compared through LowerNameHash, colour names also by their text. Several
 * scanners have moved the cursor past blanks or a comma even when they report failure, so a caller
 * that wants to retry must keep its own copy.
 */
#include "svg/Core.h"

#include <algorithm>
#include <cmath>

#include "svg/LocaleText.h"

// ---- Scanners ---------------------------------------------------------------

namespace {

// The colon belongs to a name, so a prefixed name such as "xlink:href" is scanned as one word. A
// dot does not and ends the name.
bool IsNameByte(char C) { return IsAsciiLetter(C) || IsDigit(C) || C == '-' || C == ':' || C == '_'; }

// Past blanks, and with SkipComma one "," and blanks again.
void SkipBlanksAndComma(const char*& C, const char* End, bool SkipComma = true) {
    SkipBlanks(C, End);
    if (SkipComma && C < End && *C == ',') {
        ++C;
        SkipBlanks(C, End);
    }
}

// Past blanks, one "," and blanks, then over a run of ASCII letters: the
// run's start, or nullptr at the end.
const char* ReadLetterRun(const char*& C, const char* End) {
    // A byte that is no letter gives an empty run with the cursor still on it, not nullptr.
    // Callers that loop must check the length themselves, as ParseTransformList does with its
    // minimum of five.
    SkipBlanksAndComma(C, End);
    if (C >= End) return nullptr;
    const char* Start = C;
    while (C < End && IsAsciiLetter(*C)) ++C;
    return Start;
}

}  // namespace

// The result says whether anything is left, so the function serves as a loop condition and as the
// check before *C is read.
bool SkipBlanks(const char*& C, const char* End) {
    while (C < End && IsBlank(*C)) ++C;
    return C < End;
}

// Loops because blanks and comments may alternate. An unclosed comment swallows the rest and gives
// End.
const char* SkipBlanksAndComments(const char* P, const char* End) {
    for (;;) {
        SkipBlanks(P, End);
        if (End - P < 2 || P[0] != '/' || P[1] != '*') return P;
        const std::string_view Rest(P + 2, size_t(End - P - 2));
        const size_t Close = Rest.find("*/");
        P = Close == std::string_view::npos ? End : P + 2 + Close + 2;
    }
}

// At the end the result is 0 and the cursor stays there, so comparing the result with an expected
// sign needs no separate end check.
char ReadNextChar(const char*& C, const char* End) {
    if (!SkipBlanks(C, End)) return 0;
    return *C++;
}

// The first byte is taken whatever it is. Loops such as the one in ParseFontShorthand depend on
// this to get past a sign that cannot start a name.
const char* GetNameEnd(const char* P, const char* End) {
    if (P >= End) return P;
    ++P;
    while (P < End && IsNameByte(*P)) ++P;
    return P;
}

// One leading "-" is allowed, but a letter must follow it. When there is no name the result is P
// itself, so callers can tell by comparing the two; "--a" therefore gives no name.
const char* GetStyleNameEnd(const char* P, const char* End) {
    const char* Q = P;
    if (Q < End && *Q == '-') ++Q;
    if (Q >= End || !IsAsciiLetter(*Q)) return P;
    while (Q < End && (IsAsciiLetter(*Q) || IsDigit(*Q) || *Q == '-')) ++Q;
    return Q;
}

uint32_t ReadHashedName(const char*& C, const char* End) {
    const char* Start = C;
    C = GetNameEnd(C, End);
    return LowerNameHash(Start, size_t(C - Start));
}

bool ReadLetterWord(const char*& C, const char* End, UTF8String& Word) {
    const char* Start = ReadLetterRun(C, End);
    if (!Start) return false;
    Word.assign(Start, C);
    return true;
}

bool ReadHashedWord(const char*& C, const char* End, uint32_t& Hash) {
    const char* Start = ReadLetterRun(C, End);
    if (!Start) return false;
    Hash = LowerNameHash(Start, size_t(C - Start));
    return true;
}

// Takes the cursor by value, so this only looks ahead and the caller's position stays. 0 stands
// for the end of the text.
uint32_t HashOfNextWord(const char* P, const char* End) {
    uint32_t Hash = 0;
    return ReadHashedWord(P, End, Hash) ? Hash : 0;
}

// Differs from ReadHashedWord in that "-" and "_" continue a word, so "sans-serif" is hashed whole
// instead of stopping at "sans". A name in single quotes is hashed without them, blanks inside
// included.
bool ReadHashedFontWord(const char*& C, const char* End, uint32_t& Hash) {
    SkipBlanksAndComma(C, End);
    if (C >= End) return false;
    if (*C == '\'') {
        UTF8String Name;
        if (!ReadQuotedText(C, End, Name)) return false;
        Hash = LowerNameHash(Name);
        return true;
    }
    if (!IsAsciiLetter(*C)) return false;
    const char* Start = C++;
    while (C < End && (IsAsciiLetter(*C) || *C == '-' || *C == '_')) ++C;
    Hash = LowerNameHash(Start, size_t(C - Start));
    return true;
}

// Only the text is lowered, so Pattern must be given in lower case or its capitals can never
// match.
bool MatchesLowerPrefix(const char* P, const char* End, std::string_view Pattern) {
    if (End - P < std::ptrdiff_t(Pattern.size())) return false;
    for (char Expected : Pattern)
        if (LowerCaseTable[uint8_t(*P++)] != uint8_t(Expected)) return false;
    return true;
}

bool SameTextAscii(std::string_view A, std::string_view B) {
    // The sizes are compared first because std::equal takes its length from A alone and would run
    // past a shorter B.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return LowerCaseTable[uint8_t(X)] == LowerCaseTable[uint8_t(Y)];
           });
}

// ASCII names are settled byte by byte. The locale comparison, which needs copies of both texts,
// runs only when the first difference involves a byte above 127, that is, part of a UTF-8 sequence
// whose case the table cannot fold.
bool SameNameText(std::string_view A, std::string_view B) {
    const size_t Common = std::min(A.size(), B.size());
    for (size_t I = 0; I < Common; ++I) {
        const uint8_t X = uint8_t(A[I]), Y = uint8_t(B[I]);
        if (LowerCaseTable[X] == LowerCaseTable[Y]) continue;
        return (X > 127 || Y > 127) && SameTextLocale(UTF8String(A), UTF8String(B));
    }
    // The common part is equal here, so only a longer name can still differ: "fill" against
    // "fill-rule" is false.
    return A.size() == B.size();
}

// Runs of blanks count as one separator, and blanks at the ends add no empty words.
std::vector<UTF8String> SplitOnBlanks(std::string_view Text) {
    std::vector<UTF8String> Words;
    const char* C = Text.data();
    const char* End = C + Text.size();
    while (SkipBlanks(C, End)) {
        const char* Start = C;
        while (C < End && !IsBlank(*C)) ++C;
        Words.emplace_back(Start, C);
    }
    return Words;
}

// Every comma separates, so empty items are kept: "a,,b" gives three items and an empty text gives
// one empty item.
std::vector<UTF8String> SplitCommaList(std::string_view Text) {
    std::vector<UTF8String> Items;
    for (;;) {
        const size_t Comma = Text.find(',');
        Items.push_back(StripQuotes(Text.substr(0, Comma)));
        if (Comma == std::string_view::npos) return Items;
        Text.remove_prefix(Comma + 1);
    }
}

// Blanks outside the quotes go together with the quotes. Text without a matching pair comes back
// unchanged, its blanks included.
UTF8String StripQuotes(std::string_view Text) {
    const char* First = Text.data();
    const char* End = First + Text.size();
    if (!SkipBlanks(First, End)) return UTF8String(Text);
    // The backward loop needs no lower bound, since SkipBlanks has just found a byte that is not
    // blank.
    const char* Last = End - 1;
    while (IsBlank(*Last)) --Last;
    // Last > First keeps a single quote sign from serving as both the opening and the closing one.
    if ((*First == '"' || *First == '\'') && Last > First && *Last == *First) return UTF8String(First + 1, Last);
    return UTF8String(Text);
}

// An empty or reversed range gives an empty text, so callers may pass ends that have met or
// crossed.
UTF8String CopyRange(const char* P, const char* End) { return P < End ? UTF8String(P, End) : UTF8String(); }

UTF8String CopyTrimmed(const char* P, const char* End) {
    SkipBlanks(P, End);
    while (End > P && IsBlank(End[-1])) --End;
    return CopyRange(P, End);
}

UTF8String CopyRangeLower(const char* P, const char* End) {
    UTF8String Result = CopyRange(P, End);
    for (char& C : Result) C = char(LowerCaseTable[uint8_t(C)]);
    return Result;
}

// The cursor must be on the opening quote, whichever sign that is; the same sign closes the text
// and there are no escapes. On success the cursor is behind the closing quote, without one it is
// left at End.
bool ReadQuotedText(const char*& C, const char* End, UTF8String& Text) {
    const char Quote = *C;
    const char* Start = ++C;
    while (C < End && *C != Quote) ++C;
    if (C >= End) return false;
    Text.assign(Start, C++);
    return true;
}

// Moves the cursor past the blanks and the comma for good, but only looks at the sign, dot and
// digit behind them. True means that a digit follows, so parsing a number next is sure to advance.
// "-.5" counts as a number, "+5" does not.
bool IsNumberPending(const char*& C, const char* End, bool SkipComma) {
    SkipBlanksAndComma(C, End, SkipComma);
    const char* P = C;
    if (P < End && *P == '-') ++P;
    if (P < End && *P == '.') ++P;
    return P < End && IsDigit(*P);
}

// ---- Numbers ----------------------------------------------------------------

namespace {

// Serves both as the last power in the tables and as the number of digits collected exactly: 18
// decimal digits always fit in a uint64_t, and another two might not.
constexpr int32_t MaxTablePower = 18;
// The exponent stops growing here: any larger power is out of range anyway.
constexpr int32_t MaxExponent = 100000;

constexpr std::array<double, MaxTablePower + 1> PowersOf10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
constexpr std::array<double, MaxTablePower + 1> NegPowersOf10 = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,
                                                                 1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13,
                                                                 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};

// 10^Exp: exact from the tables up to 18, beyond that in single precision.
double PowerOf10(int32_t Exp) {
    // Single precision ends near 1e38, so from 39 on the power is infinite, and far below zero it
    // becomes 0.
    if (Exp >= 0) return Exp <= MaxTablePower ? PowersOf10[Exp] : double(std::pow(10.0f, float(Exp)));
    return -Exp <= MaxTablePower ? NegPowersOf10[-Exp] : double(std::pow(10.0f, float(Exp)));
}

// Decimal digits with leading zeros skipped: up to 18 significant digits
// exactly, further ones as a Double. For a fraction (Places not null) the
// digits beyond the 18th significant one cannot change a Double and are
// only stepped over; Places says how many decimal places the value holds.
double ParseDigits(const char*& C, const char* End, int32_t* Places) {
    uint64_t Exact = 0;
    double Value = 0;
    int32_t Significant = 0, Counted = 0;
    for (; C < End && IsDigit(*C); ++C) {
        const int Digit = *C - '0';
        // Leading zeros count as places but not as significant digits. For the fraction of "0.05"
        // the digits "05" give the value 5 and Places 2, which the caller turns into 5 * 10^-2.
        if (Significant == 0 && Digit == 0) {
            ++Counted;
            continue;
        }
        if (Significant < MaxTablePower) {
            Exact = Exact * 10 + uint64_t(Digit);
            Value = double(Exact);
        } else if (Places) {
            // The digit is skipped without being counted, so that Places keeps matching the digits
            // that Value really holds.
            continue;
        } else {
            Value = Value * 10 + Digit;
        }
        ++Significant;
        ++Counted;
    }
    if (Places) *Places = Counted;
    return Value;
}

// The caller has made sure that a "-" or a digit is at the cursor, so reading *C is in range.
int32_t ParseExponent(const char*& C, const char* End) {
    const bool Negative = *C == '-';
    if (Negative) ++C;
    int32_t Exp = 0;
    // Limiting after each digit keeps Exp * 10 + 9 far inside int32_t, however long the exponent
    // is.
    for (; C < End && IsDigit(*C); ++C) Exp = std::min(Exp * 10 + (*C - '0'), MaxExponent);
    return Negative ? -Exp : Exp;
}

struct TUnitSuffix {
    std::string_view Text;
    TUnitType Unit;
};

// No suffix is the beginning of another, so the order of the entries does not matter. They are
// matched in lower case only.
constexpr TUnitSuffix UnitSuffixes[] = {{"%", utPercent}, {"cm", utCm},   {"deg", utDegree}, {"em", utEm},
                                        {"ex", utEx},     {"in", utInch}, {"mm", utMm},      {"pc", utPica},
                                        {"pt", utPt},     {"px", utPixel}};

// Without a known suffix both the cursor and Unit stay as they were, so the caller has to set the
// default beforehand.
void ReadUnitSuffix(const char*& C, const char* End, TUnitType& Unit) {
    const std::string_view Rest(C, size_t(End - C));
    for (const TUnitSuffix& Suffix : UnitSuffixes)
        if (Rest.starts_with(Suffix.Text)) {
            Unit = Suffix.Unit;
            C += Suffix.Text.size();
            return;
        }
    if (Rest.size() >= 3 && Rest[0] == 'r' && MatchesLowerPrefix(C + 1, End, "ad")) {
        Unit = utRadian;
        C += 3;
    }
}

}  // namespace

// Reads an optional "-", digits, a fraction, an exponent and a unit, in that order. "-1.5e2px"
// becomes 1 + 5 * 0.1, is negated to -1.5, multiplied by 100 to -150 and gets utPixel.
bool ParseNumberWithUnit(const char*& C, const char* End, bool SkipComma, double& Value, TUnitType& Unit) {
    Unit = utNumber;
    SkipBlanksAndComma(C, End, SkipComma);
    if (C >= End) return false;
    const bool Negative = *C == '-';
    if (Negative) ++C;
    const char* Start = C;
    Value = ParseDigits(C, End, nullptr);
    if (C < End && *C == '.') {
        ++C;
        int32_t Places = 0;
        const double Fraction = ParseDigits(C, End, &Places);
        if (Fraction != 0) Value += Fraction * PowerOf10(-Places);
    }
    int32_t Exp = 0;
    // The "e" starts an exponent only before a digit or "-"; otherwise it is left for
    // ReadUnitSuffix, so "2em" and "2ex" keep their units.
    if (End - C >= 2 && (*C == 'e' || *C == 'E') && (C[1] == '-' || IsDigit(C[1]))) {
        ++C;
        Exp = ParseExponent(C, End);
    }
    // Nothing but perhaps a sign was read, so there is no number here. The cursor may already be
    // past blanks, a comma and the "-".
    if (C == Start) return false;
    if (Negative) Value = -Value;
    // A zero or infinite value keeps its value whatever the power.
    if (Exp != 0 && Value != 0 && std::isfinite(Value)) Value *= PowerOf10(Exp);
    ReadUnitSuffix(C, End, Unit);
    return true;
}

bool ParseNumberToPixels(const char*& C, const char* End, bool SkipComma, double& Value) {
    TValue Number;
    Value = 0;
    if (!ParseNumberWithUnit(C, End, SkipComma, Number.rawVal, Number.unitType)) return false;
    // With a reference size of 1 a percentage becomes a fraction (50% gives 0.5), em counts as 1,
    // absolute lengths become pixels and radians become degrees. Plain numbers pass unchanged.
    Value = Number.GetValue(1, 1);
    return true;
}

// ---- Lengths ----------------------------------------------------------------

bool TValue::IsRelativeValue(double AssumeRelValBelow) const {
    // The limit itself is included and the sign is ignored: with a limit of 1 the numbers from -1
    // to 1 are fractions of the reference size. A number with a unit never is.
    return unitType == utNumber && std::abs(rawVal) <= AssumeRelValBelow;
}

// With RelSize 200 and a limit of 1, a plain 0.5 gives 100, a plain 50 stays 50, and 50% gives 100
// through ConvertValue.
double TValue::GetValue(double RelSize, double AssumeRelValBelow) const {
    if (!IsValid() || rawVal == 0) return 0;
    if (IsRelativeValue(AssumeRelValBelow)) return rawVal * RelSize;
    return ConvertValue(RelSize);
}

double TValue::GetValueXY(const TRectD& RelSize, double AssumeRelValBelow) const {
    // For lengths that belong to neither axis, the reference is the diagonal divided by the square
    // root of 2, which for a square is its side. A 300 by 400 area has the diagonal 500 and so the
    // reference 353.55.
    return GetValue(std::hypot(RelSize.Width(), RelSize.Height()) / 1.4142135623731, AssumeRelValBelow);
}

// Absolute units are based on 96 pixels per inch: a centimetre is 96 / 2.54, a point 96 / 72 and a
// pica 12 points. Angles come out in degrees.
double TValue::ConvertValue(double RelSize) const {
    switch (unitType) {
    case utPercent:
        return rawVal * 0.01 * RelSize;
    case utEm:
        // Here RelSize is the font size. Without one, 16 pixels are assumed, and an ex is half an
        // em in both cases.
        return RelSize <= 0 ? rawVal * 16 : rawVal * RelSize;
    case utEx:
        return RelSize <= 0 ? rawVal * 8 : rawVal * RelSize * 0.5;
    case utCm:
        return rawVal * 37.79527559055118;
    case utMm:
        return rawVal * 3.7795275590551185;
    case utInch:
        return rawVal * 96;
    case utPt:
        return rawVal * 1.3333333333333333;
    case utPica:
        return rawVal * 16;
    case utRadian:
        return rawVal * 57.29577951308232;
    default:
        return rawVal;
    }
}

TPointD TValuePt::GetPoint(double RelSize, double AssumeRelValBelow) const {
    return {X.GetValue(RelSize, AssumeRelValBelow), Y.GetValue(RelSize, AssumeRelValBelow)};
}

TPointD TValuePt::GetPoint(const TRectD& RelSize, double AssumeRelValBelow) const {
    return {X.GetValue(RelSize.Width(), AssumeRelValBelow), Y.GetValue(RelSize.Height(), AssumeRelValBelow)};
}

// Left and width are measured against the reference's width, top and height against its height, so
// percentages follow their own axis.
TRectWH TValueRecWH::GetRectWH(const TRectD& RelSize, double AssumeRelValBelow) const {
    const double W = RelSize.Width(), H = RelSize.Height();
    return {left.GetValue(W, AssumeRelValBelow), top.GetValue(H, AssumeRelValBelow),
            width.GetValue(W, AssumeRelValBelow), height.GetValue(H, AssumeRelValBelow)};
}

TRectD TValueRecWH::GetRectD(const TRectD& RelSize, double AssumeRelValBelow) const {
    return GetRectWH(RelSize, AssumeRelValBelow).RectD();
}

TRectD TValueRecWH::GetRectD(double RelSize, double AssumeRelValBelow) const {
    return GetRectD(MakeRectD(0, 0, RelSize, RelSize), AssumeRelValBelow);
}

// ---- Fonts ------------------------------------------------------------------

void ParseFontShorthand(std::string_view Text, TSVGFontInfo& FontInfo) {
    // Each turn of the loop must advance: a pending number has at least one digit, and
    // ReadHashedName takes at least one byte. Unknown words are passed over and leave FontInfo as
    // it is.
    const char* C = Text.data();
    const char* End = C + Text.size();
    while (SkipBlanks(C, End)) {
        if (IsNumberPending(C, End, true)) {
            ParseNumberToPixels(C, End, true, FontInfo.size);
            continue;
        }
        // The labels are hashed at compile time, so two keywords with the same hash would be
        // rejected as duplicate cases.
        switch (ReadHashedName(C, End)) {
        case LowerNameHash("italic"):
            FontInfo.italic = sfsItalic;
            break;
        case LowerNameHash("normal"):
            // Resets weight and style together, so the order counts: "normal italic" ends up
            // italic, "italic normal" upright.
            FontInfo.weight = 400;
            FontInfo.italic = sfsNone;
            break;
        case LowerNameHash("bold"):
            FontInfo.weight = 600;
            break;
        case LowerNameHash("serif"):
            FontInfo.family = tfSerif;
            break;
        case LowerNameHash("sans-serif"):
            FontInfo.family = tfSansSerif;
            break;
        case LowerNameHash("monospace"):
            FontInfo.family = tfMonospace;
            break;
        case LowerNameHash("start"):
            FontInfo.align = staLeft;
            break;
        case LowerNameHash("middle"):
            FontInfo.align = staCenter;
            break;
        case LowerNameHash("end"):
            FontInfo.align = staRight;
            break;
        case LowerNameHash("underline"):
            FontInfo.decoration = fdUnderline;
            break;
        case LowerNameHash("line-through"):
            FontInfo.decoration = fdStrikeThrough;
            break;
        }
    }
}

// ---- Colours ----------------------------------------------------------------

TColorConstList::TColorConstList(const TColorConst* Colors, int32_t Count) : FCount(Count), FMod(2 * Count + 1) {
    FBuckets.assign(size_t(FMod), -1);
    FItems.reserve(size_t(Count));
    for (int32_t I = 0; I < Count; ++I) {
        const uint32_t Hash = LowerNameHash(Colors[I].ColorName);
        int32_t& Head = FBuckets[(Hash & 0x7FFFFFFF) % uint32_t(FMod)];
        FItems.push_back({Hash, Head, &Colors[I]});
        Head = I;
    }
}

// Bucket and mask must be computed exactly as in the constructor. The hash weeds out most of a
// chain, and the text comparison settles names whose hashes coincide. Color is untouched when the
// name is unknown.
bool TColorConstList::GetColorValue(std::string_view ColorName, TColor32& Color) const {
    if (FCount == 0) return false;
    const uint32_t Hash = LowerNameHash(ColorName);
    for (int32_t I = FBuckets[(Hash & 0x7FFFFFFF) % uint32_t(FMod)]; I >= 0; I = FItems[I].Next)
        if (FItems[I].Hash == Hash && SameTextAscii(FItems[I].Color->ColorName, ColorName)) {
            Color = FItems[I].Color->ColorValue;
            return true;
        }
    return false;
}

namespace {

// -1 for a byte that is no hexadecimal digit.
int HexDigit(char C) {
    if (IsDigit(C)) return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

TColor32 ARGB(uint32_t A, uint32_t R, uint32_t G, uint32_t B) { return A << 24 | R << 16 | G << 8 | B; }

// Rounded to the nearest (ties to even) and held within 0..255.
uint32_t ChannelByte(double V) {
    // Written as a negated comparison so that NaN also ends up as 0 and never reaches the
    // conversion to an integer.
    if (!(V > 0)) return 0;
    if (V >= 255) return 255;
    return uint32_t(std::nearbyint(V));
}

// #rgb, #rgba, #rrggbb or #rrggbbaa; Alpha stays unless the text gives one.
bool ParseHexColor(std::string_view Text, TColor32& Color, uint32_t& Alpha) {
    // The first byte is skipped unseen, as the caller has checked for "#". Testing all digits up
    // front means that HexDigit cannot return -1 in the lambdas below.
    if (std::any_of(Text.begin() + 1, Text.end(), [](char C) { return HexDigit(C) < 0; })) return false;
    auto Pair = [&Text](size_t I) { return uint32_t(HexDigit(Text[I]) << 4 | HexDigit(Text[I + 1])); };
    // Times 17 equals writing the digit twice: "8" gives 136, which is 0x88, and "f" gives 255.
    auto Doubled = [&Text](size_t I) { return uint32_t(HexDigit(Text[I]) * 17); };
    switch (Text.size()) {
    case 9:
        Alpha = Pair(7);
        [[fallthrough]];
    case 7:
        // The colour is made opaque here; the alpha travels separately and is merged in by
        // ParseColorText.
        Color = ARGB(255, Pair(1), Pair(3), Pair(5));
        return true;
    case 5:
        Alpha = Doubled(4);
        [[fallthrough]];
    case 4:
        Color = ARGB(255, Doubled(1), Doubled(2), Doubled(3));
        return true;
    }
    return false;
}

// "(" three values and an optional fourth, separated by blanks, commas or
// (before the fourth) a "/", then ")"; the cursor after the function's name.
// False unless the three are there; Count receives 3 or 4.
bool ParseColorArgs(const char* C, const char* End, std::array<double, 4>& Values, std::array<TUnitType, 4>& Units,
                    int32_t& Count) {
    // Steps over the last letter of "rgba" or "hsla", so both spellings share this code, and the
    // number of values alone decides whether there is an alpha.
    if (C < End && *C == 'a') ++C;
    if (ReadNextChar(C, End) != '(') return false;
    for (int I = 0; I < 3; ++I)
        if (!ParseNumberWithUnit(C, End, I > 0, Values[I], Units[I])) return false;
    Count = 3;
    if (SkipBlanks(C, End) && *C == '/') ++C;
    // A fourth value that cannot be read leaves Count at 3; the text is then still accepted only
    // if ")" comes next.
    if (C < End && *C != ')' && ParseNumberWithUnit(C, End, true, Values[3], Units[3])) Count = 4;
    return ReadNextChar(C, End) == ')';
}

// An alpha value: a number 0..1 or a percentage, as a byte.
uint32_t AlphaByte(double Value, TUnitType Unit) { return ChannelByte(Unit == utPercent ? Value * 255 / 100 : Value * 255); }

// rgb(r, g, b) or rgba(r, g, b, a), the cursor after "rgb"; an alpha given
// replaces Alpha.
bool ParseRgbColor(const char* C, const char* End, TColor32& Color, uint32_t& Alpha) {
    std::array<double, 4> Values = {0, 0, 0, 1};
    std::array<TUnitType, 4> Units = {utNumber, utNumber, utNumber, utNumber};
    int32_t Count;
    if (!ParseColorArgs(C, End, Values, Units, Count)) return false;
    std::array<uint32_t, 3> Bytes;
    for (int I = 0; I < 3; ++I) {
        double V = Values[I];
        if (Units[I] == utPercent) V = V * 255 / 100;
        Bytes[I] = ChannelByte(V);
    }
    uint32_t A = 255;
    if (Count == 4) {
        A = AlphaByte(Values[3], Units[3]);
        // The alpha is already in the colour. 255 tells ParseColorText to merge nothing, or it
        // would overwrite this alpha with the one of the previous colour.
        Alpha = 255;
    }
    Color = ARGB(A, Bytes[0], Bytes[1], Bytes[2]);
    return true;
}

// hsl(h, s%, l%) or hsla(h, s%, l%, a), the cursor after "hsl": the hue in
// degrees, saturation and lightness as percentages; an alpha given replaces
// Alpha.
bool ParseHslColor(const char* C, const char* End, TColor32& Color, uint32_t& Alpha) {
    // "hsl(120, 100%, 50%)" has H 2, Chroma 1, X 0 and M 0; sector 2 picks {0, Chroma, X}, which
    // is pure green.
    std::array<double, 4> Values = {0, 0, 0, 1};
    std::array<TUnitType, 4> Units = {utNumber, utNumber, utNumber, utNumber};
    int32_t Count;
    if (!ParseColorArgs(C, End, Values, Units, Count)) return false;
    if (Units[0] == utRadian) Values[0] *= 57.29577951308232;
    // The inner remainder may be negative, so a full turn is added and the remainder taken again:
    // -30 becomes 330 and H 5.5. H counts sixths of the colour circle.
    const double H = std::fmod(std::fmod(Values[0], 360) + 360, 360) / 60;
    const double S = ClampValue(Values[1] / 100, 0, 1), L = ClampValue(Values[2] / 100, 0, 1);
    const double Chroma = (1 - std::abs(2 * L - 1)) * S;
    const double X = Chroma * (1 - std::abs(std::fmod(H, 2) - 1));
    const double M = L - Chroma / 2;
    // Keeps the index inside the six rows even if rounding should bring H up to 6.
    const int Sector = std::min(int(H), 5);
    const double Rgb[6][3] = {{Chroma, X, 0}, {X, Chroma, 0}, {0, Chroma, X},
                              {0, X, Chroma}, {X, 0, Chroma}, {Chroma, 0, X}};
    uint32_t A = 255;
    if (Count == 4) {
        A = AlphaByte(Values[3], Units[3]);
        Alpha = 255;
    }
    Color = ARGB(A, ChannelByte((Rgb[Sector][0] + M) * 255), ChannelByte((Rgb[Sector][1] + M) * 255),
                 ChannelByte((Rgb[Sector][2] + M) * 255));
    return true;
}

}  // namespace

// Color is input as well as output: its old alpha is carried over to the new colour unless the
// text gives its own. With 0x80000000 before, "#ff0000" gives 0x80FF0000. A failed parse leaves
// Color unchanged.
bool ParseColorText(std::string_view Text, TColor32& Color) {
    if (Text.size() < 3) return false;
    // These values mark the absence of a real colour, so their upper byte is no alpha to be
    // carried over.
    uint32_t Alpha = (Color == clNoneSet || Color == clCurrentColor || Color == clNone32) ? 255 : Color >> 24;
    const char* C = Text.data();
    const char* End = C + Text.size();
    TColor32 Result = 0;
    bool Ok;
    if (MatchesLowerPrefix(C, End, "rgb"))
        Ok = ParseRgbColor(C + 3, End, Result, Alpha);
    else if (MatchesLowerPrefix(C, End, "hsl"))
        Ok = ParseHslColor(C + 3, End, Result, Alpha);
    else if (Text[0] == '#')
        Ok = ParseHexColor(Text, Result, Alpha);
    else
        Ok = ColorConstList().GetColorValue(Text, Result);
    if (!Ok) return false;
    // 255 means that nothing is to be merged, as the result is then either opaque already or has
    // its own alpha.
    if (Alpha < 255) Result = (Result & 0x00FFFFFF) | Alpha << 24;
    Color = Result;
    return true;
}

// ---- Transforms -------------------------------------------------------------

namespace {

// The matrix of one item, chosen by the fifth letter of its word; Values
// holds Count numbers.
TMatrixD TransformItemMatrix(const UTF8String& Word, const std::array<double, 6>& V, int32_t Count) {
    // The caller guarantees a word of at least five letters and at least one number. The fifth
    // letters tell the items apart: scale, matrix, translate, rotate, skewX, skewY. A word with
    // another fifth letter gives the unit matrix.
    TMatrixD M = UnitMatrixD;
    switch (LowerCaseTable[uint8_t(Word[4])]) {
    case 'e':
        if (Count >= 2)
            ScaleMatrix(M, V[0], V[1]);
        else
            ScaleMatrixUniform(M, V[0]);
        break;
    case 'i':
        // The six numbers fill the rows in pairs, with the translation in the third row. With
        // fewer numbers the item has no effect.
        if (Count == 6) M = {{{V[0], V[1], 0}, {V[2], V[3], 0}, {V[4], V[5], 1}}};
        break;
    case 's':
        // Ten letters means the one-axis forms: "translate" has nine, and the tenth names the
        // axis.
        if (Word.size() == 10) {
            const uint8_t Axis = LowerCaseTable[uint8_t(Word[9])];
            if (Axis == 'x') TranslateMatrix(M, V[0], 0);
            if (Axis == 'y') TranslateMatrix(M, 0, V[0]);
        } else {
            TranslateMatrix(M, V[0], Count >= 2 ? V[1] : 0);
        }
        break;
    case 't':
        // The angle arrives in degrees even if it was written in radians, since
        // ParseNumberToPixels has converted it. The centre is used only when both its coordinates
        // are there.
        RotateMatrixAround(M, Count >= 3 ? MakePointD(V[1], V[2]) : ZeroPointD, V[0] * DegToRad);
        break;
    case 'x':
        SkewMatrix(M, V[0] * DegToRad, 0);
        break;
    case 'y':
        SkewMatrix(M, 0, V[0] * DegToRad);
        break;
    }
    return M;
}

}  // namespace

TMatrixD ParseTransformList(std::string_view Text) {
    TMatrixD Result = UnitMatrixD;
    const char* C = Text.data();
    const char* End = C + Text.size();
    UTF8String Word;
    // The first malformed item ends the list, and the items before it stay in effect.
    while (ReadLetterWord(C, End, Word) && Word.size() >= 5 && ReadNextChar(C, End) == '(') {
        std::array<double, 6> Values;
        Values.fill(InvalidDoubleValue);
        if (!ParseNumberToPixels(C, End, false, Values[0])) break;
        int32_t Count = 1;
        while (Count < 6 && IsNumberPending(C, End, true)) ParseNumberToPixels(C, End, false, Values[Count++]);
        if (ReadNextChar(C, End) != ')') break;
        PrependMatrix(TransformItemMatrix(Word, Values, Count), Result);
    }
    return Result;
}

// ---- Dashes, references, data, ratios ---------------------------------------

TArrayOfDouble ScaleDashArray(const TArrayOfDouble& Values, double Scale) {
    TArrayOfDouble Result(Values.size());
    std::transform(Values.begin(), Values.end(), Result.begin(), [Scale](double V) { return V * Scale; });
    if (Result.size() % 2 == 1) Result.insert(Result.end(), Result.begin(), Result.end());
    return Result;
}

// "url(#grad)", "#grad" and "grad" all give "grad". For the first, Limit is moved back onto the
// closing parenthesis; the scan also stops at an earlier one.
UTF8String ExtractUrlId(std::string_view Text) {
    const char* C = Text.data();
    const char* Limit = C + Text.size();
    if (MatchesLowerPrefix(C, Limit, "url(")) {
        C += 4;
        --Limit;
    }
    if (C < Limit && *C == '#') ++C;
    const char* IdEnd = C;
    while (IdEnd < Limit && *IdEnd != ')') ++IdEnd;
    return CopyRange(C, IdEnd);
}

namespace {

// The base64 alphabet's values, -1 for every other byte.
constexpr std::array<int8_t, 256> Base64Values = [] {
    std::array<int8_t, 256> Table{};
    Table.fill(-1);
    constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t I = 0; I < Alphabet.size(); ++I) Table[uint8_t(Alphabet[I])] = int8_t(I);
    return Table;
}();

uint32_t Base64Value(char C) {
    const int8_t V = Base64Values[uint8_t(C)];
    // Blanks, line breaks and a "=" before the final padding end up here too.
    if (V < 0) throw Exception(L"Corrupted MIME encoded text");
    return uint32_t(V);
}

}  // namespace

// Fails in two ways: a wrong length or a null stream returns false, a byte outside the alphabet
// throws. Both happen before the stream is touched.
bool DecodeBase64Text(const char* Bytes, int32_t Len, TStream* Stream) {
    if (Len <= 0 || Len % 4 != 0 || !Stream) return false;
    // Len is at least 4 here, so both reads are in range. For "QUI=" there is one padding sign and
    // Size is 4 / 4 * 3 - 1 = 2, the bytes of "AB".
    const int32_t Padding = Bytes[Len - 2] == '=' ? 2 : Bytes[Len - 1] == '=' ? 1 : 0;
    const int32_t Size = Len / 4 * 3 - Padding;
    std::string Data;
    Data.reserve(size_t(Len / 4 * 3));
    for (int32_t I = 0; I < Len; I += 4) {
        // The padding signs of the last group are not data.
        const int32_t Given = I + 4 < Len ? 4 : 4 - Padding;
        uint32_t Group = 0;
        // Four values of 6 bits make 24 bits, or three bytes. Padding adds zero bits so that the
        // group is complete; the surplus bytes stay in Data but are not written, as Size leaves
        // them out.
        for (int32_t J = 0; J < 4; ++J) Group = Group << 6 | (J < Given ? Base64Value(Bytes[I + J]) : 0);
        Data.push_back(char(Group >> 16));
        Data.push_back(char(Group >> 8));
        Data.push_back(char(Group));
    }
    Stream->SetSize(Size);
    Stream->SetPosition(0);
    Stream->WriteBuffer(Data.data(), Size);
    // Rewound so that the caller can read the decoded data from its start.
    Stream->SetPosition(0);
    return true;
}

double GetScaleRatio(double A, double B) {
    const double Ratio = B / A;
    // A ratio within 0.00001 of 1 becomes exactly 1, so rounding noise does not count as scaling.
    return std::abs(Ratio - 1) < 1e-5 ? 1 : Ratio;
}

double GetProportionalScale(double W1, double H1, double W2, double H2) {
    // The smaller ratio lets the whole of W1 by H1 fit: 100 by 50 into 200 by 200 gives min(2, 4)
    // = 2.
    const double Scale = std::min(W2 / W1, H2 / H1);
    return std::abs(Scale - 1) < 1e-5 ? 1 : Scale;
}

// NaN fails both comparisons and is returned as it is.
double ClampValue(double V, double Lo, double Hi) {
    if (V <= Lo) return Lo;
    if (V >= Hi) return Hi;
    return V;
}
