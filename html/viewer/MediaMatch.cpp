/*
 * Decides whether a media query holds for a given viewport. The media type is checked first, then
 * every expression goes to a test chosen by its feature: lengths are converted to pixels, whole
 * numbers are range-checked, and orientation is compared as a word. Whatever cannot be evaluated
 * counts as not passed.
 */
#include "html/viewer/MediaMatch.h"

#include <cstdlib>

#include "html/input/StyleUn.h"

namespace {

// A colour depth of 8 bits a component; neither palette nor grid.
constexpr int32_t ColorBits = 8;
constexpr int32_t NoLimit = INT32_MAX;

bool Compares(ThtMediaOperator Oper, int32_t Actual, int32_t Value) {
    switch (Oper) {
    case moEq:
        return Actual == Value;
    case moLe:
        return Actual <= Value;
    case moGe:
        return Actual >= Value;
    default:
        return false;
    }
}

// A value text that is no whole number between 0 and Limit fails, also
// one beyond the integer range.
bool IntegerTestPasses(const ThtMediaExpression& E, int32_t Actual, int32_t Limit) {
    // moIs tests the feature itself, without reading the expression's value: it passes when the
    // actual figure is above 0.
    if (E.Oper == moIs) return Actual > 0;
    int32_t Value;
    if (!TryStrToInt(VarToStr(E.Expression), Value) || Value < 0 || Value > Limit) return false;
    return Compares(E.Oper, Actual, Value);
}

// Bare numbers are pixels, percentages of Actual itself.
bool LengthTestPasses(const ThtMediaExpression& E, int32_t Actual, const ThtMediaViewport& Viewport) {
    if (E.Oper == moIs) return Actual > 0;
    // The size may come in negative, so its magnitude serves as the em.
    const int32_t Em = std::abs(Viewport.FontSize);
    const int32_t Value =
        LengthToPixels(VarToStr(E.Expression), false, Actual, Em, Em / 2, -1, Viewport.PixelsPerInch);
    // A negative length fails before the comparison; otherwise -1 would satisfy moGe for any
    // width.
    return Value >= 0 && Compares(E.Oper, Actual, Value);
}

bool ExpressionPasses(const ThtMediaExpression& E, const ThtMediaViewport& Viewport) {
    switch (E.Feature) {
    case mfWidth:
        return LengthTestPasses(E, Viewport.Width, Viewport);
    case mfHeight:
        return LengthTestPasses(E, Viewport.Height, Viewport);
    case mfDeviceWidth:
        return LengthTestPasses(E, Viewport.ScreenWidth, Viewport);
    case mfDeviceHeight:
        return LengthTestPasses(E, Viewport.ScreenHeight, Viewport);
    case mfOrientation: {
        const String Orientation = LowerCase(VarToStr(E.Expression));
        // Equal sides count as portrait.
        if (Orientation == L"landscape") return Viewport.Height < Viewport.Width;
        if (Orientation == L"portrait") return Viewport.Height >= Viewport.Width;
        return false;
    }
    case mfColor:
        return IntegerTestPasses(E, ColorBits, NoLimit);
    case mfColorIndex:
    case mfMonochrome:
        return IntegerTestPasses(E, 0, NoLimit);
    case mfGrid:
        // With a limit of 1, a value of 2 fails even under moLe, though 0 <= 2.
        return IntegerTestPasses(E, 0, 1);
    default:
        return false;
    }
}

}  // namespace

bool MediaQueryMatches(const ThtMediaQuery& Query, const ThtMediaViewport& Viewport) {
    const bool TypeMatches = Query.MediaType == mtAll || Query.MediaType == mtScreen;
    // Goes on only when exactly one of the two holds. For a negated query on another medium
    // TypeMatches is false and Negated true, so the expressions still decide. A query without
    // expressions then matches.
    if (TypeMatches == Query.Negated) return false;
    for (const ThtMediaExpression& E : Query.Expressions)
        if (!ExpressionPasses(E, Viewport)) return false;
    return true;
}
