// The CSS vocabulary: keyword look-ups, media features, lengths, font
// sizes and the tiling of background images.
#include <gtest/gtest.h>

#include "html/input/StyleTypes.h"
#include "html/input/StyleUn.h"

namespace {

// Calls the style look-ups and length helpers directly, without a document or canvas, and compares
// results exactly. Mostly a table of cases runs through one loop, with the case text streamed into
// failure messages. The keyword and tiling functions answer through reference arguments, so those
// are seeded beforehand to show whether a call wrote them. The length and font functions instead
// return a caller-given default, here a negative number no valid case yields.
TEST(HtmlStyleKeywords, LookUpsGiveTheFirstEqualKeywordAndLeaveUnknownTextAlone) {
    ThtClearStyle Clear = clrLeft;
    EXPECT_TRUE(ParseClearStyle(L"all", Clear));
    EXPECT_EQ(Clear, clrBoth);
    EXPECT_FALSE(ParseClearStyle(L"Left", Clear));  // case-sensitive
    EXPECT_EQ(Clear, clrBoth);

    ThtMediaType Media = mtAll;
    EXPECT_TRUE(ParseMediaType(L"aural", Media));
    EXPECT_EQ(Media, mtSpeech);
    EXPECT_TRUE(ParseMediaType(L"tv", Media));
    EXPECT_EQ(Media, mtTv);

    // Empty text is a successful look-up here: it returns true and overwrites pdBlock with
    // pdUnassigned, unlike unknown text, which returns false and keeps the old value.
    ThtDisplayStyle Display = pdBlock;
    EXPECT_TRUE(ParseDisplayStyle(L"", Display));
    EXPECT_EQ(Display, pdUnassigned);
    EXPECT_TRUE(ParseDisplayStyle(L"table-caption", Display));
    EXPECT_EQ(Display, pdTableCaption);

    ThtAlignmentStyle Align = aNone;
    EXPECT_TRUE(ParseAlignmentStyle(L"super", Align));
    EXPECT_EQ(Align, aJs);
    ThtBulletStyle Bullet = lbDisc;
    EXPECT_TRUE(ParseBulletStyle(L"upper-roman", Bullet));
    EXPECT_EQ(Bullet, lbUpperRoman);
    ThtBorderStyle Border = bssNone;
    EXPECT_FALSE(ParseBorderStyle(L"wavy", Border));
    EXPECT_EQ(Border, bssNone);
}

TEST(HtmlStyleKeywords, MediaFeatures) {
    const struct {
        const wchar_t* Text;
        bool Known;
        ThtMediaFeature Feature;
        ThtMediaOperator Oper;
    } Cases[] = {
        {L"min-width", true, mfWidth, moGe},
        {L"max-device-height", true, mfDeviceHeight, moLe},
        {L"device-width", true, mfDeviceWidth, moEq},
        {L"aspect-ratio", true, mfAspectRatio, moEq},
        {L"min-device-aspect-ratio", true, mfDeviceAspectRatio, moGe},
        {L"width", true, mfWidth, moEq},
        {L"", true, mfUnknown, moEq},
        {L"foo-bar", false, mfUnknown, moEq},
        {L"max-foo", false, mfUnknown, moLe},
    };
    for (const auto& C : Cases) {
        // Neither seed occurs among the expected values, so the parser must write both outputs
        // even when it returns false. The prefix is kept for an unknown feature: max-foo fails
        // with mfUnknown but still gives moLe.
        ThtMediaFeature Feature = mfGrid;
        ThtMediaOperator Oper = moUnknown;
        EXPECT_EQ(ParseMediaFeature(C.Text, Feature, Oper), C.Known) << C.Text;
        EXPECT_EQ(Feature, C.Feature) << C.Text;
        EXPECT_EQ(Oper, C.Oper) << C.Text;
    }
}

// The base is 200, an em 16 and an ex 7 pixels. Fractions are cut toward zero: 1cm is 96 / 2.54 =
// 37.8 and gives 37, -2.7px gives -2. A bare number is pixels, or with RelativeToBase a multiple
// of the base, so 10 becomes 2000. Units and the exponent are case-sensitive, and values too large
// for int32_t stop at its limits.
TEST(HtmlStyleLengths, LengthToPixelsAt96DotsPerInch) {
    constexpr int32_t Default = -999;
    const struct {
        const wchar_t* Text;
        bool RelativeToBase;
        int32_t Pixels;
    } Cases[] = {
        {L"1in", false, 96},     {L"1cm", false, 37},     {L"10mm", false, 37},   {L"12pt", false, 16},
        {L"1pc", false, 16},     {L"3px", false, 3},      {L"1.5em", false, 24},  {L"2ex", false, 14},
        {L"50%", false, 100},    {L"-2.7px", false, -2},  {L"12 px", false, 12},  {L"12PX", false, Default},
        {L"abc", false, Default}, {L"", false, Default},  {L"10", false, 10},     {L"10", true, 2000},
        {L"1e3", false, Default}, {L"1E3", false, 1000},  {L"+.5in", false, 48},  {L"9E99px", false, INT32_MAX},
        {L"-9E99", false, INT32_MIN},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(LengthToPixels(C.Text, C.RelativeToBase, 200, 16, 7, Default, 96), C.Pixels) << C.Text;
}

// A browser at 150 % draws a CSS pixel as one and a half device pixels; the
// other absolute units scale with the resolution as they always did.
TEST(HtmlStyleLengths, CssPixelsScaleWithTheScreensDensity) {
    // The px factor is PixelsPerInch / 96, again cut: 3px at 120 is 3.75 and gives 3. An em is
    // already in device pixels, so 2em stays 32 at 144. A density of 0 leaves pixels unscaled.
    const struct {
        const wchar_t* Text;
        int32_t PixelsPerInch;
        int32_t Pixels;
    } Cases[] = {
        {L"16px", 96, 16}, {L"16px", 144, 24}, {L"16px", 192, 32}, {L"16", 144, 24},
        {L"3px", 120, 3},  {L"1in", 144, 144}, {L"2em", 144, 32},  {L"16px", 0, 16},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(LengthToPixels(C.Text, false, 200, 16, 7, -1, C.PixelsPerInch), C.Pixels)
            << C.Text << " at " << C.PixelsPerInch;
    EXPECT_DOUBLE_EQ(ConvertLengthValue(L"2px", false, 200, 10, -1, 144), 3);
    EXPECT_EQ(CssPixelsToDevice(16, 144), 24);
    // CssPixelsToDevice rounds where LengthToPixels cuts: 15 * 144 / 96 = 22.5 gives 23.
    EXPECT_EQ(CssPixelsToDevice(15, 144), 23);
    EXPECT_EQ(CssPixelsToDevice(16, 0), 16);
}

// There is no separate ex argument here: with an em of 10, 2ex gives 10, so an ex counts as half
// an em. A bare number is valid only with UseBase, as 3 * 200 = 600; otherwise it yields the
// default -1.
TEST(HtmlStyleLengths, ConvertLengthValueTakesUnitsInAnyCase) {
    const struct {
        const wchar_t* Text;
        bool UseBase;
        double Pixels;
    } Cases[] = {
        {L"2PX", false, 2}, {L"1In", false, 96},  {L"2em", false, 20}, {L"2ex", false, 10}, {L"25%", false, 50},
        {L"3", false, -1},  {L"3", true, 600},    {L"3q", false, -1},  {L"em", false, -1},
    };
    for (const auto& C : Cases) EXPECT_DOUBLE_EQ(ConvertLengthValue(C.Text, C.UseBase, 200, 10, -1, 96), C.Pixels) << C.Text;
}

// Text is parsed as a length and an int32_t passes through unchanged. The unset sentinel, an empty
// variant and a double all fall back to the default.
TEST(HtmlStyleLengths, VariantLengthToPixels) {
    EXPECT_EQ(VariantLengthToPixels(Variant(L"2em"), false, 0, 8, 4, -1, 96), 16);
    EXPECT_EQ(VariantLengthToPixels(Variant(int32_t{42}), false, 0, 8, 4, -1, 96), 42);
    EXPECT_EQ(VariantLengthToPixels(Variant(UnsetSentinel), false, 0, 8, 4, -1, 96), -1);
    EXPECT_EQ(VariantLengthToPixels(Variant(), false, 0, 8, 4, -1, 96), -1);
    EXPECT_EQ(VariantLengthToPixels(Variant(2.5), false, 0, 8, 4, -1, 96), -1);
}

TEST(HtmlStyleFonts, FontSizeToPointsOnTheStepsOfATwelvePointDocument) {
    // The expected points rest on this table, so the test stops if its steps have been changed.
    ASSERT_EQ(FontConv, FontConvBase);  // 8, 10, 12, 14, 18, 24, 36
    // Larger and smaller multiply the parent size by the ratio between its nearest step and the
    // neighbouring one: 15 is nearest 14, so larger gives 15 * 18 / 14. Past either end the last
    // pair's ratio is reused, so 36 grows by 36 / 24 to 54 and 5 shrinks by 8 / 10 to 4.
    const struct {
        const wchar_t* Text;
        double Parent;
        bool Quirks;
        double Points;
    } Cases[] = {
        {L"medium", 12, false, 12},
        {L"medium", 12, true, 14},
        {L"xx-small", 12, false, 8},
        {L"x-small", 12, true, 10},
        {L"xx-large", 12, false, 24},
        {L"xx-large", 12, true, 24},
        {L"smaller", 12, false, 10},
        {L"larger", 12, false, 14},
        {L"larger", 13, false, 14.0 * 13 / 12},  // 12 and 14 tie: 12 is reached from 14
        {L"smaller", 8, false, 8.0 * 8 / 10},
        {L"smaller", 5, false, 5.0 * 8 / 10},
        {L"larger", 36, false, 36.0 * 36 / 24},
        {L"larger", 40, false, 40.0 * 36 / 24},
        {L"larger", 15, false, 15.0 * 18 / 14},  // 14 is the nearer step
        {L"smaller", 17, false, 17.0 * 14 / 18},
        {L"16px", 12, false, 12},
        {L"16", 12, false, 12},
        {L"150%", 12, false, 18},
        {L"2em", 10, false, 20},
        {L"2ex", 12, false, 12},
        {L"1in", 12, false, 72},
        {L"2pc", 12, false, 24},
        {L"big", 12, false, -1},
        {L" medium", 12, false, -1},
        {L"12q", 12, false, -1},
    };
    for (const auto& C : Cases)
        EXPECT_DOUBLE_EQ(FontSizeToPoints(C.Text, C.Parent, -1, C.Quirks), C.Points)
            << C.Text << " of " << C.Parent;
}

TEST(HtmlStyleBackground, TileRangeOnAxis) {
    // First is where tiling starts and End an exclusive bound. A repeating image moves by whole
    // tiles to the last grid position not beyond ClipStart: 3 becomes 23, 40 becomes 20. A single
    // tile keeps its position, with End one past it if it is visible. At 16 it reaches 26 and
    // shows; at 15 it ends at 25, just outside, so End equals First and nothing is drawn.
    const struct {
        bool Repeat;
        int32_t ClipStart, ClipEnd, TileSize, Pos;
        int32_t First, End;
    } Cases[] = {
        {true, 25, 60, 10, 3, 23, 60},
        {true, 25, 60, 10, 40, 20, 60},
        {true, 25, 60, 10, 25, 25, 60},
        {true, 25, 60, 10, 30, 20, 60},
        {true, 25, 60, 10, 20, 20, 60},
        {false, 25, 60, 10, 70, 70, 70},  // outside: nothing
        {false, 25, 60, 10, 16, 16, 17},  // meets the clip range: one tile
        {false, 25, 60, 10, 15, 15, 15},
        {true, 25, 60, 0, 3, 3, 3},  // an image of no width: nothing
        {false, 25, 60, 0, 30, 30, 30},
    };
    for (const auto& C : Cases) {
        int32_t Pos = C.Pos, End = -1;
        TileRangeOnAxis(C.Repeat, C.ClipStart, C.ClipEnd, C.TileSize, Pos, End);
        EXPECT_EQ(Pos, C.First) << C.Pos << (C.Repeat ? " repeating" : " once") << " size " << C.TileSize;
        EXPECT_EQ(End, C.End) << C.Pos << (C.Repeat ? " repeating" : " once") << " size " << C.TileSize;
    }
}

TEST(HtmlStyleBackground, BackgroundTileRangePlacesBothAxes) {
    // The last argument is the free space, area minus image, which is negative when the image is
    // larger. Halves are cut: 91 / 2 gives 45 and 25 % of 90 gives 22.
    EXPECT_EQ(BackgroundPositionOffset(bpCenter, 0, 91), 45);
    EXPECT_EQ(BackgroundPositionOffset(bpPercent, 25, 90), 22);
    EXPECT_EQ(BackgroundPositionOffset(bpDim, 7, 90), 7);
    EXPECT_EQ(BackgroundPositionOffset(bpRight, 0, -10), -10);

    PtPositionRec P;
    P.X = {bpRight, 0, false, false};
    P.Y = {bpPercent, 50, true, false};
    int32_t X, Y, XEnd, YEnd;
    // Area 100 x 80 offset by (5, 3), image 20 x 10, clipped to (0, 0)-(200, 30).
    BackgroundTileRange(P, {0, 0, 200, 30}, 5, 3, 100, 80, 20, 10, X, Y, XEnd, YEnd);
    // Right-aligned, the image starts at 100 - 20 = 80, less the offset 5. X does not repeat, so
    // XEnd is just one past X.
    EXPECT_EQ(X, 75);
    EXPECT_EQ(XEnd, 76);
    EXPECT_EQ(Y, -8);  // 35 - 3 = 32, moved back onto the grid before the clip
    EXPECT_EQ(YEnd, 30);
}

}  // namespace
