// The SVG vocabulary: name hashes, scanners, numbers and lengths, colours,
// transform lists, dash arrays, url ids, the font shorthand and base64.
#include <gtest/gtest.h>

#include <string>

#include "svg/Core.h"

namespace {

// The literal values pin the hash itself, not just its consistency: changing the algorithm or its
// seed fails here even if both functions change together. Keep them fixed if hashes are stored as
// constants elsewhere.
TEST(SvgNames, HashesIgnoreAsciiCaseOnly) {
    EXPECT_EQ(LowerNameHash("svg"), 0xED67C37Eu);
    EXPECT_EQ(LowerNameHash("style"), 0xA9473AB4u);
    EXPECT_EQ(LowerNameHash("userSpaceOnUse"), 0x3D19F8A4u);
    EXPECT_EQ(LowerNameHash("SVG"), LowerNameHash("svg"));
    EXPECT_NE(ExactNameHash("SVG"), ExactNameHash("svg"));
    // Text already in lower case hashes the same either way, so the two functions differ in the
    // folding step and not in the algorithm.
    EXPECT_EQ(ExactNameHash("svg"), LowerNameHash("svg"));
    // Bytes beyond ASCII are hashed as they are by both.
    EXPECT_EQ(LowerNameHash("\xC9t\xC9"), ExactNameHash("\xC9t\xC9"));
    // 0xC9 and 0xE9 differ by 0x20, just as 'A' and 'a' do. Folding by setting that bit without
    // first checking for A to Z would make these two hashes equal.
    EXPECT_NE(LowerNameHash("\xC9"), LowerNameHash("\xE9"));
    // A null pointer gives 0 even with a length of 3, so the pointer has to be checked before the
    // length is used.
    EXPECT_EQ(LowerNameHash(nullptr, 3), 0u);
}

TEST(SvgNames, TextComparisons) {
    EXPECT_TRUE(SameTextAscii("FillRule", "fillrule"));
    // A common prefix is not enough; the lengths must agree too.
    EXPECT_FALSE(SameTextAscii("fill", "fills"));
    // The second bytes, 0x89 and 0xA9, also lie 0x20 apart, so this fails if bytes beyond ASCII
    // are ever folded.
    EXPECT_FALSE(SameTextAscii("\xC3\x89", "\xC3\xA9"));  // E and e acute
    EXPECT_TRUE(SameNameText(".Dot", ".dot"));
    EXPECT_FALSE(SameNameText(".dot", ".dots"));
    EXPECT_FALSE(SameNameText(".dot", ".dit"));
    // A difference beyond ASCII goes to the locale-aware comparison.
    EXPECT_TRUE(SameNameText(".\xC3\x89t\xC3\xA9", ".\xC3\xA9T\xC3\x89"));
    // A capital E acute and a small e grave differ in the accent as well as in case, and ignoring
    // case must not hide that.
    EXPECT_FALSE(SameNameText(".\xC3\x89", ".\xC3\xA8"));
}

// These scanners take a cursor and an end pointer, and the reading ones move the cursor. The calls
// on one cursor therefore form a sequence: inserting or reordering a call changes what the later
// ones see.
TEST(SvgScanners, WordsQuotesAndNames) {
    struct QuoteCase {
        const char* Text;
        const char* Expected;
    } Quotes[] = {{" 'a b' ", "a b"}, {"\"x\"", "x"}, {"'", "'"}, {"'a\"", "'a\""}, {" plain ", " plain "}, {"", ""}};
    // Blanks outside the quotes go together with a matching pair, but unquoted text keeps its
    // blanks. A single quote sign, or two that differ, is not a pair and stays as it is.
    for (const QuoteCase& Q : Quotes) EXPECT_EQ(StripQuotes(Q.Text), Q.Expected) << Q.Text;
    // Each part is treated as StripQuotes treats it: the unquoted Times keeps the blanks on both
    // sides, while the quoted names lose their quotes.
    EXPECT_EQ(SplitCommaList("'Arial', Times ,\"Mono\""), (std::vector<UTF8String>{"Arial", " Times ", "Mono"}));
    EXPECT_EQ(SplitOnBlanks("  a  b\tc "), (std::vector<UTF8String>{"a", "b", "c"}));
    EXPECT_TRUE(SplitOnBlanks(" \n ").empty());

    const std::string Style = "-webkit-fill: x; 9a; -9";
    const char* P = Style.data();
    const char* End = P + Style.size();
    // The name covers offsets 0 to 11 and ends at the colon; a leading hyphen is accepted when a
    // letter follows.
    EXPECT_EQ(GetStyleNameEnd(P, End) - P, 12);
    EXPECT_EQ(GetStyleNameEnd(P + 17, End), P + 17);  // a digit first: no name
    // A hyphen followed by a digit begins no name. Getting the start pointer back is how the
    // function reports that nothing was found.
    EXPECT_EQ(GetStyleNameEnd(End - 2, End), End - 2);
    const std::string Xml = "?a-b:c_d9.e";
    EXPECT_EQ(GetNameEnd(Xml.data(), Xml.data() + Xml.size()) - Xml.data(), 9);  // the first byte whatever it is

    // The leading blank and comma are skipped, and a quoted family counts as one word with its
    // inner blank, so 'Open Sans' yields a single hash.
    const std::string Font = " , 'Open Sans' sans-serif 12";
    const char* C = Font.data();
    const char* FontEnd = C + Font.size();
    uint32_t Hash = 0;
    ASSERT_TRUE(ReadHashedFontWord(C, FontEnd, Hash));
    EXPECT_EQ(Hash, LowerNameHash("open sans"));
    ASSERT_TRUE(ReadHashedFontWord(C, FontEnd, Hash));
    EXPECT_EQ(Hash, LowerNameHash("sans-serif"));
    // The digit ends the run of family words without being consumed, so that a size can still be
    // read from the same cursor.
    EXPECT_FALSE(ReadHashedFontWord(C, FontEnd, Hash));
    EXPECT_TRUE(IsNumberPending(C, FontEnd, false));
    EXPECT_EQ(*C, '1');

    const std::string Pending = ", -.5";
    const char* N = Pending.data();
    // The comma hides the number unless the last argument allows it to be skipped. After that, a
    // sign and a point are enough to announce a number.
    EXPECT_FALSE(IsNumberPending(N, N + Pending.size(), false));
    EXPECT_TRUE(IsNumberPending(N, N + Pending.size(), true));

    const std::string Words = " /* note */ , Rotate (x";
    const char* W = Words.data();
    const char* WordsEnd = W + Words.size();
    // Blanks and the comment take offsets 0 to 11, and the result points at the comma on offset
    // 12, which this function does not skip. HashOfNextWord below does step over it.
    EXPECT_EQ(SkipBlanksAndComments(W, WordsEnd), W + 12);
    EXPECT_EQ(HashOfNextWord(W + 11, WordsEnd), LowerNameHash("rotate"));
    // A cursor of its own, because the reads that follow move it: past Rotate, over the blank to
    // the bracket, then past x to the end.
    const char* R = W + 11;
    ASSERT_TRUE(ReadHashedWord(R, WordsEnd, Hash));
    EXPECT_EQ(Hash, LowerNameHash("ROTATE"));
    EXPECT_EQ(ReadNextChar(R, WordsEnd), '(');
    EXPECT_EQ(ReadHashedName(R, WordsEnd), LowerNameHash("x"));
    // At the end the character reader answers 0 and the word reader false, neither going past the
    // end pointer.
    EXPECT_EQ(ReadNextChar(R, WordsEnd), 0);
    EXPECT_FALSE(ReadHashedWord(R, WordsEnd, Hash));

    const std::string Quoted = "'abc";
    const char* Q = Quoted.data();
    UTF8String Text;
    // An unclosed quote fails, yet the cursor still moves to the end. A caller that loops until
    // the end therefore cannot get stuck on the same quote.
    EXPECT_FALSE(ReadQuotedText(Q, Q + Quoted.size(), Text));
    EXPECT_EQ(Q, Quoted.data() + Quoted.size());
    EXPECT_FALSE(MatchesLowerPrefix(Quoted.data(), Quoted.data() + 2, "'ab"));  // never beyond the end
}

// Letter case matters in places: 1.5rAd is radians, but 1.5Rad reads 1.5 and leaves Rad. An
// exponent takes a minus but no plus, so 1e+3 reads as 1 and leaves e+3, while 1E-2 is 0.01.
TEST(SvgNumbers, GrammarAndUnits) {
    struct Case {
        const char* Text;
        bool SkipComma;
        bool Ok;
        double Value;
        TUnitType Unit;
        // What the cursor must still have in front of it after the call, for failures too: a lone
        // "-" is consumed, while "+5" is left whole.
        const char* Rest;
    } Cases[] = {
        {"+5", false, false, 0, utNumber, "+5"},
        {"-", false, false, 0, utNumber, ""},
        {"   ", false, false, 0, utNumber, ""},
        {"-.5", false, true, -0.5, utNumber, ""},
        {".5", false, true, 0.5, utNumber, ""},
        {"5.", false, true, 5, utNumber, ""},
        {".", false, true, 0, utNumber, ""},
        {"007.250", false, true, 7.25, utNumber, ""},
        {"1e3", false, true, 1000, utNumber, ""},
        {"1e+3", false, true, 1, utNumber, "e+3"},
        {"1E-2", false, true, 0.01, utNumber, ""},
        {"2.5e-", false, true, 2.5, utNumber, ""},
        {"0e999", false, true, 0, utNumber, ""},
        {"2PX", false, true, 2, utNumber, "PX"},
        {"10pxx", false, true, 10, utPixel, "x"},
        {"3em", false, true, 3, utEm, ""},
        {"3ex", false, true, 3, utEx, ""},
        {"12.5cm", false, true, 12.5, utCm, ""},
        {"4mm", false, true, 4, utMm, ""},
        {"1in", false, true, 1, utInch, ""},
        {"10pt", false, true, 10, utPt, ""},
        {"2pc", false, true, 2, utPica, ""},
        {"90deg", false, true, 90, utDegree, ""},
        {"1.5rAd", false, true, 1.5, utRadian, ""},
        {"1.5Rad", false, true, 1.5, utNumber, "Rad"},
        {"50%;", false, true, 50, utPercent, ";"},
        {" , 3%", true, true, 3, utPercent, ""},
        {" , 3%", false, false, 0, utNumber, ", 3%"},
        {"123456789012345678901", false, true, 123456789012345678901.0, utNumber, ""},
        {"0.000000000000000000000001", false, true, 1e-24, utNumber, ""},
    };
    for (const Case& K : Cases) {
        const std::string Text = K.Text;
        const char* C = Text.data();
        double Value = 0;
        // Starts as a value that no row expects, so the rows that fail with utNumber prove that
        // the parser sets the unit even when it finds no number.
        TUnitType Unit = utUnknown;
        EXPECT_EQ(ParseNumberWithUnit(C, C + Text.size(), K.SkipComma, Value, Unit), K.Ok) << K.Text;
        EXPECT_EQ(std::string(C, Text.data() + Text.size()), K.Rest) << K.Text;
        EXPECT_EQ(Unit, K.Unit) << K.Text;
        if (K.Ok) {
            // The tolerance scales with the expected value. A fixed one would accept 0 for 1e-24,
            // or reject harmless rounding in the 21-digit number; for an expected 0 the match must
            // be exact.
            EXPECT_NEAR(Value, K.Value, std::abs(K.Value) * 1e-6) << K.Text;
        }
    }
}

TEST(SvgNumbers, EndlessDigitsStayNumbers) {
    // Digits no Double can hold do not turn the value into NaN.
    const std::string Fraction = "0." + std::string(400, '3');
    // Mathematically just under 1, but 400 nines overflow a Double to infinity and 1e-400
    // underflows to 0, and infinity times 0 is NaN. The loop asks just that the result is a number
    // and that the whole text is consumed.
    const std::string Huge = std::string(400, '9') + "e-400";
    for (const std::string& Text : {Fraction, Huge}) {
        const char* C = Text.data();
        double Value = 0;
        TUnitType Unit;
        EXPECT_TRUE(ParseNumberWithUnit(C, C + Text.size(), false, Value, Unit));
        EXPECT_FALSE(std::isnan(Value)) << Text;
        EXPECT_EQ(C, Text.data() + Text.size());
    }
    // A fresh cursor, since the loop worked on copies. The long fraction must also be accurate:
    // digits beyond a Double's precision may not disturb the value.
    const char* C = Fraction.data();
    double Value = 0;
    TUnitType Unit;
    ParseNumberWithUnit(C, C + Fraction.size(), false, Value, Unit);
    EXPECT_NEAR(Value, 1.0 / 3, 1e-15);
}

TEST(SvgNumbers, ToPixels) {
    const std::string Text = "2.54cm, 50%";
    const char* C = Text.data();
    const char* End = C + Text.size();
    double Value = -1;
    ASSERT_TRUE(ParseNumberToPixels(C, End, false, Value));
    // 2.54 cm is one inch, which is 96 pixels.
    EXPECT_NEAR(Value, 96, 1e-9);
    ASSERT_TRUE(ParseNumberToPixels(C, End, true, Value));
    // A percentage comes back as a fraction, since there is no reference size here to apply it to.
    EXPECT_DOUBLE_EQ(Value, 0.5);
    EXPECT_FALSE(ParseNumberToPixels(C, End, true, Value));
    // Value held 0.5 from the call before, so 0 shows that a failed read resets it.
    EXPECT_EQ(Value, 0);
}

// A plain number is a fraction of the reference size when its magnitude does not exceed the limit
// passed as second argument, here 1: 0.5 of 200 gives 100 and -1 gives -200, but 1.5 stays 1.5. An
// em uses the reference size, or 16 if that is 0, so 2em gives 32; an ex is half an em.
TEST(SvgLengths, GetValueAgainstReferenceSize) {
    struct Case {
        double Raw;
        TUnitType Unit;
        double RelSize;
        double Expected;
    } Cases[] = {
        {0.5, utNumber, 200, 100},
        {50, utPercent, 200, 100},
        {1.5, utNumber, 200, 1.5},
        {2, utEm, 200, 400},
        {0, utNumber, 200, 0},
        {2, utEm, 0, 32},
        {2, utEx, 0, 16},
        {2, utEx, 10, 10},
        {1, utInch, 5, 96},
        {3, utPt, 5, 4},
        {1, utPica, 5, 16},
        {10, utMm, 5, 37.795275590551185},
        {1, utCm, 5, 37.79527559055118},
        {-1, utNumber, 200, -200},
        {2, utPixel, 200, 2},
        {3.141592653589793, utRadian, 5, 180},
        {45, utDegree, 5, 45},
        {2, utUnknown, 5, 0},
    };
    for (const Case& K : Cases) {
        TValue V;
        V.SetValue(K.Raw, K.Unit);
        EXPECT_NEAR(V.GetValue(K.RelSize, 1), K.Expected, 1e-9) << K.Raw << " unit " << int(K.Unit);
    }
    TValue Invalid;
    EXPECT_FALSE(Invalid.IsValid());
    EXPECT_EQ(Invalid.GetValue(100, 1), 0);
    TValue Half;
    Half.SetValue(0.5, utNumber);
    // The reference for a value tied to neither axis is the diagonal divided by the square root of
    // 2: a 30 by 40 box has diagonal 50, so 0.5 gives about 17.68.
    EXPECT_NEAR(Half.GetValueXY(MakeRectD(0, 0, 30, 40), 1), 0.5 * 50 / 1.4142135623731, 1e-9);
    EXPECT_TRUE(Half.IsRelativeValue(1));
    // The limit decides, not the value alone: 0.5 lies above 0.25 and so counts as absolute.
    EXPECT_FALSE(Half.IsRelativeValue(0.25));

    TValueRecWH Box;
    Box.Init();
    EXPECT_FALSE(Box.IsValid());
    Box.width.SetValue(50, utPercent);
    Box.height.SetValue(10, utPixel);
    Box.left.SetValue(0.25, utNumber);
    // The reference box is 200 wide and 100 high. Left is 0.25 * 200 = 50 and the width 50% of 200
    // = 100, so the right edge is 150; top was never set and counts as 0, so the bottom is the
    // height, 10.
    const TRectD R = Box.GetRectD(MakeRectD(100, 100, 300, 200), 1);
    EXPECT_TRUE(Box.IsValid());
    EXPECT_DOUBLE_EQ(R.Left, 50);  // a fraction of the width, not offset by the corner
    EXPECT_DOUBLE_EQ(R.Top, 0);    // invalid: 0
    EXPECT_DOUBLE_EQ(R.Right, 150);
    EXPECT_DOUBLE_EQ(R.Bottom, 10);
    TValuePt Pt;
    Pt.Init();
    Pt.X.SetValue(0.5, utNumber);
    Pt.Y.SetValue(0.5, utNumber);
    const TPointD P = Pt.GetPoint(MakeRectD(10, 10, 110, 30), 1);
    // Half of the box's width of 100, and below half of its height of 20. As with the rectangle,
    // the corner at 10,10 is not added.
    EXPECT_DOUBLE_EQ(P.X, 50);
    EXPECT_DOUBLE_EQ(P.Y, 10);
}

TEST(SvgColors, ParseColorText) {
    struct Case {
        const char* Text;
        // The colour held before the call matters: text without an alpha of its own keeps the
        // alpha already there, so "red" over 0x80000000 gives 0x80FF0000. Text with an alpha
        // replaces it, and over clNoneSet the colour becomes opaque.
        TColor32 Start;
        bool Ok;
        TColor32 Expected;
    } Cases[] = {
        {"#F0A", clNoneSet, true, 0xFFFF00AA},
        {"#F0A8", clNoneSet, true, 0x88FF00AA},
        {"#12345678", clNoneSet, true, 0x78123456},
        {"#123456", clNoneSet, true, 0xFF123456},
        {"#12345", 7, false, 7},
        {"#G0F", 5, false, 5},
        {"#aaz", 5, false, 5},
        {"#abc", 0x80000000, true, 0x80AABBCC},
        {"#abcd", 0x80000000, true, 0xDDAABBCC},
        {"rgb(255, 0, 0)", clNoneSet, true, 0xFFFF0000},
        {"rgb(100%,50%,0%)", clNoneSet, true, 0xFFFF8000},
        {"rgba(0,0,255,0.5)", clNoneSet, true, 0x800000FF},
        {"rgba(0,0,0,50%)", clNoneSet, true, 0x80000000},
        {"rgb(1,1,1)", clNoneSet, true, 0xFF010101},
        {"rgb(0.8, 127.5, 14.2)", clNoneSet, true, 0xFF01800E},  // 0-255 values, rounded
        {"rgb( 300 , -5 , 0 )", clNoneSet, true, 0xFFFF0000},
        {"rgb(1,2,3)", 0x40000000, true, 0x40010203},
        {"rgba(1,2,3,1)", 0x40000000, true, 0xFF010203},
        {"rgba(1,2,3,2)", clNoneSet, true, 0xFF010203},
        {"rgba(1,2,3,0.2)", clNoneSet, true, 0x33010203},
        {"rgb(1 2 3 / 50%)", clNoneSet, true, 0x80010203},
        {"hsl(120, 100%, 50%)", clNoneSet, true, 0xFF00FF00},
        {"hsl(0, 100%, 25%)", clNoneSet, true, 0xFF800000},
        {"HSL(240 100% 50%)", clNoneSet, true, 0xFF0000FF},
        {"hsl(-120, 100%, 50%)", clNoneSet, true, 0xFF0000FF},
        {"hsl(60, 0%, 100%)", clNoneSet, true, 0xFFFFFFFF},
        {"hsla(0, 100%, 50%, 0.5)", clNoneSet, true, 0x80FF0000},
        {"hsl(0, 100%)", 5, false, 5},
        {"transparent", clNoneSet, true, 0},
        {"RGB(1,2,3)", clNoneSet, true, 0xFF010203},
        {"RGBA(0,0,0,1)", 5, false, 5},
        {"rgb(1,2)", 5, false, 5},
        {"rgb(1,2,3", 5, false, 5},
        {"Red", clNoneSet, true, 0xFFFF0000},
        {"red", 0x80000000, true, 0x80FF0000},
        {"red", clNoneSet, true, 0xFFFF0000},
        {"red", clCurrentColor, true, 0xFFFF0000},
        {"aliceblue", 0, true, 0xFFF0F8FF},
        {"black", 0, true, 0xFF000000},
        {"gray", 0, true, 0xFF808080},
        {"grey", 0, true, 0xFF808080},
        {"green", 0, true, 0xFF008000},
        {"lime", 0, true, 0xFF00FF00},
        {"white", 0, true, 0xFFFFFFFF},
        {"YellowGreen", 0, true, 0xFF9ACD32},
        {"currentColor", clNoneSet, true, clCurrentColor},
        {"none", clNoneSet, true, 0},
        {"none", 0x80FFFFFF, true, 0x80000000},
        {"snow", 5, false, 5},
        {" red", 5, false, 5},
        {"rg", 5, false, 5},
    };
    for (const Case& K : Cases) {
        TColor32 Color = K.Start;
        EXPECT_EQ(ParseColorText(K.Text, Color), K.Ok) << K.Text;
        // Compared for failures as well, where Expected repeats Start: text that is not a colour
        // must leave the variable untouched.
        EXPECT_EQ(Color, K.Expected) << K.Text << std::hex << " got " << Color;
    }
}

TEST(SvgColors, TableHoldsEveryNamedColourButSnow) {
    const char* Names[] = {"antiquewhite",      "cornflowerblue", "darkslategrey", "lightgoldenrodyellow",
                           "mediumspringgreen", "papayawhip",     "rebeccapurple", "whitesmoke"};
    int Found = 0;
    for (const char* Name : Names) {
        TColor32 Color = 0;
        if (ColorConstList().GetColorValue(Name, Color)) {
            ++Found;
            // Entries carry full alpha themselves, although Color went in as 0.
            EXPECT_EQ(Color >> 24, 0xFFu) << Name;
        }
    }
    EXPECT_EQ(Found, 7);  // rebeccapurple is no SVG 1.1 keyword
    TColor32 Color = 0;
    EXPECT_FALSE(ColorConstList().GetColorValue("snow", Color));
    EXPECT_TRUE(ColorConstList().GetColorValue("MEDIUMVIOLETRED", Color));
    EXPECT_EQ(Color, 0xFFC71585u);
}

// The rightmost item acts on the point first. For "translate(10) scale(2)", 1,1 becomes 2,2 and
// then 12,2; with the items swapped it becomes 11,1 and then 22,2. Items with too few numbers,
// such as a matrix of five, change nothing, and a missing closing bracket drops that item but
// keeps those before it.
TEST(SvgTransforms, EveryKindAndTheirComposition) {
    struct Case {
        const char* Text;
        TPointD From, To;
    } Cases[] = {
        {"translate(10) scale(2)", {1, 1}, {12, 2}},
        {"scale(2),translate(10)", {1, 1}, {22, 2}},
        {"translate(10 20) translate(1,2)", {0, 0}, {11, 22}},
        {"translateX(5)", {1, 1}, {6, 1}},
        {"translateY(5)", {1, 1}, {1, 6}},
        {"translateZ(5)", {1, 1}, {1, 1}},
        {"scale(2, 3)", {1, 1}, {2, 3}},
        {"scale(0)", {1, 1}, {1, 1}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"rotate(90, 10, 10)", {20, 10}, {10, 20}},
        {"rotate(90, 10, 0)", {20, 0}, {10, 10}},
        {"rotate(90 10)", {1, 0}, {0, 1}},
        {"rotate(1.5707963267948966rad)", {1, 0}, {0, 1}},
        {"skewX(45)", {0, 10}, {10, 10}},
        {"skewY(45)", {10, 0}, {10, 10}},
        {"matrix(1,0,0,1,5,6)", {1, 1}, {6, 7}},
        {"matrix(0 1 -1 0 0 0)", {1, 0}, {0, 1}},
        {"matrix(1 2 3 4 5)", {1, 1}, {1, 1}},
        {"translate(1cm)", {0, 0}, {37.79527559055118, 0}},
        {"scal(2)", {1, 1}, {1, 1}},
        {"scale(2) bog(3) translate(5)", {1, 1}, {2, 2}},
        {"scale(2) bogus(3)", {1, 1}, {8, 2}},  // any word of five letters or more is an item
        {"scale(2) translate(10", {1, 1}, {2, 2}},
        {"scale()", {1, 1}, {1, 1}},
        {"", {1, 1}, {1, 1}},
    };
    for (const Case& K : Cases) {
        // A path of one point, which TransformPath changes in place.
        TPathD Point{K.From};
        TransformPath(ParseTransformList(K.Text), Point);
        EXPECT_NEAR(Point[0].X, K.To.X, 1e-9) << K.Text;
        EXPECT_NEAR(Point[0].Y, K.To.Y, 1e-9) << K.Text;
    }
}

// In the table above a single factor of 0 leaves the point alone; given two factors, a 0 raises
// instead. Callers of ParseTransformList have to expect an exception from such text.
TEST(SvgTransforms, ZeroFactorOfTwoRaises) {
    try {
        ParseTransformList("scale(0, 1)");
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message, L"Invalid matrix scaling factor (0)");
    }
}

TEST(SvgValues, DashArraysUrlIdsAndRatios) {
    // An odd count is written out twice so that dashes and gaps keep alternating when the pattern
    // repeats; an even count is just scaled.
    EXPECT_EQ(ScaleDashArray({1, 2, 3}, 2), (TArrayOfDouble{2, 4, 6, 2, 4, 6}));
    EXPECT_EQ(ScaleDashArray({1, 2}, 3), (TArrayOfDouble{3, 6}));
    EXPECT_TRUE(ScaleDashArray({}, 3).empty());

    struct UrlCase {
        const char* Text;
        const char* Id;
    } Urls[] = {{"url(#grad1)", "grad1"},
                {"#grad1", "grad1"},
                {"grad1", "grad1"},
                {"URL(#a)", "a"},
                {"url(#a b)", "a b"},
                {"url(#ab", "a"},
                {"x)y", "x"},
                {"url(", ""},
                {"url()", ""},
                {"", ""},
                {"#", ""}};
    for (const UrlCase& U : Urls) EXPECT_EQ(ExtractUrlId(U.Text), U.Id) << U.Text;

    // A ratio this close to 1 becomes exactly 1, which is why the comparison can be exact.
    EXPECT_EQ(GetScaleRatio(3, 3.00001), 1);
    EXPECT_EQ(GetScaleRatio(2, 4), 2);
    // The smaller of the two ratios wins, so that the whole source fits: 20 / 10 = 2 and 30 / 20 =
    // 1.5.
    EXPECT_EQ(GetProportionalScale(10, 20, 20, 30), 1.5);
    // The smaller ratio here is 1.000001, and it too is snapped to 1.
    EXPECT_EQ(GetProportionalScale(10, 10, 10.00001, 20), 1);
    EXPECT_EQ(ClampValue(-1, 0, 1), 0);
    EXPECT_EQ(ClampValue(2, 0, 1), 1);
    EXPECT_EQ(ClampValue(0.5, 0, 1), 0.5);
}

TEST(SvgValues, FontShorthand) {
    // One record serves all the calls below without being reset, so a field may hold what an
    // earlier call left there; each check looks at fields named in the latest text or deliberately
    // left alone by it.
    TSVGFontInfo Font;
    Font.familyNames = {"kept"};
    ParseFontShorthand("italic bold 12px serif", Font);
    EXPECT_EQ(Font.italic, sfsItalic);
    EXPECT_EQ(Font.weight, 600);
    EXPECT_EQ(Font.size, 12);
    EXPECT_EQ(Font.family, tfSerif);
    EXPECT_EQ(Font.align, staUndefined);
    // The family names set beforehand survive: a generic word such as serif goes to the family
    // field instead.
    EXPECT_EQ(Font.familyNames, UTF8Strings{"kept"});

    ParseFontShorthand("NORMAL 50% monospace end underline Arial", Font);
    EXPECT_EQ(Font.italic, sfsNone);
    EXPECT_EQ(Font.weight, 400);
    // Relative sizes are stored as bare factors, 50% as 0.5 and 2em below as 2, whereas 12px is
    // stored as 12.
    EXPECT_EQ(Font.size, 0.5);
    EXPECT_EQ(Font.family, tfMonospace);
    EXPECT_EQ(Font.align, staRight);
    EXPECT_EQ(Font.decoration, fdUnderline);

    ParseFontShorthand("2em, sans-serif middle line-through", Font);
    EXPECT_EQ(Font.size, 2);
    EXPECT_EQ(Font.family, tfSansSerif);
    EXPECT_EQ(Font.align, staCenter);
    EXPECT_EQ(Font.decoration, fdStrikeThrough);
    ParseFontShorthand("start", Font);
    EXPECT_EQ(Font.align, staLeft);
}

TEST(SvgValues, Base64WithPaddingAndJunk) {
    struct Case {
        const char* Text;
        bool Ok;
        // A std::string rather than a C string, because decoded data may hold zero bytes: "AAAA"
        // decodes to three of them.
        std::string Bytes;
    } Cases[] = {
        {"AAAA", true, std::string(3, '\0')},
        {"QQ==", true, "A"},
        {"QUI=", true, "AB"},
        {"QUJD", true, "ABC"},
        {"QUJDRA==", true, "ABCD"},
        {"QQ=!", true, "A"},  // two padding signs: the rest of the group is not
                              // read
        {"+/+/", true, "\xfb\xff\xbf"},
        {"QQ", false, ""},
        {"", false, ""},
        {"QUJDR", false, ""},
    };
    for (const Case& K : Cases) {
        TMemoryStream Stream;
        EXPECT_EQ(DecodeBase64Text(K.Text, int32_t(std::string(K.Text).size()), &Stream), K.Ok) << K.Text;
        // Built from the stream's size for the same reason. Rows that fail expect an empty string,
        // so a bad length must be refused before anything is written.
        const std::string Got(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
        EXPECT_EQ(Got, K.Bytes) << K.Text;
        // The stream is rewound after writing, so a caller can read from it straight away.
        EXPECT_EQ(Stream.Position(), 0) << K.Text;
    }
    // Each text has a length divisible by four, since other lengths return false instead of
    // raising. Padding may end only the last group, and a group needs at least two characters, as
    // one carries 6 bits and cannot fill a byte.
    for (const char* Junk : {"QU!D", "QU J", "QUI\n", "QQ==QQ==", "A==="}) {
        TMemoryStream Stream;
        try {
            DecodeBase64Text(Junk, 4 * int32_t(std::string(Junk).size() / 4), &Stream);
            // Unlike FAIL, this does not leave the test, so the remaining texts are still tried.
            ADD_FAILURE() << "no exception for " << Junk;
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message, L"Corrupted MIME encoded text") << Junk;
        }
    }
    // The text is valid, so the missing stream alone causes the false.
    EXPECT_FALSE(DecodeBase64Text("AAAA", 4, nullptr));
}

}  // namespace
