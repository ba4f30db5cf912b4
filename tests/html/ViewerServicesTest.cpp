// The viewer's portable services: media queries as a viewer on the screen
// answers them, and the history's runs of entries.
#include <gtest/gtest.h>

#include <vector>

#include "html/viewer/History.h"
#include "html/viewer/MediaMatch.h"

namespace {

// One row of the table: the parts of a query and the answer expected for the fixed viewport. Name
// only labels a failure.
struct TMediaCase {
    const char* Name;
    ThtMediaType Type;
    bool Negated;
    std::vector<ThtMediaExpression> Expressions;
    bool Matches;
};

// Without a Value the expression's text is left as it was constructed; the moIs rows use this to
// ask whether a feature is there at all.
ThtMediaExpression Expression(ThtMediaFeature Feature, ThtMediaOperator Oper, const wchar_t* Value = nullptr) {
    ThtMediaExpression E;
    E.Feature = Feature;
    E.Oper = Oper;
    if (Value) E.Expression = String(Value);
    return E;
}

// An 800 x 600 viewer with a 12-point font on a 1920 x 1080 screen.
ThtMediaViewport Viewer() {
    // The numbers decide the edge cases of the table: 66em is 792 pixels and fits into 800, while
    // 67em is 804 and does not.
    ThtMediaViewport V;
    V.Width = 800;
    V.Height = 600;
    V.ScreenWidth = 1920;
    V.ScreenHeight = 1080;
    V.FontSize = 12;
    return V;
}

// A query holds when its type and all its expressions hold, and Negated turns only the type round:
// "not print" with a failing width is still false. 50% stands for 400 of the 800 pixels, and the
// orientation is compared without regard to case. Malformed values fail instead of being bent into
// range: 2^32 + 8 would become 8 in 32 bits and then pass like "max-color 8".
TEST(MediaQueries, TypesExpressionsAndValues) {
    const TMediaCase Cases[] = {
        {"print", mtPrint, false, {}, false},
        {"screen", mtScreen, false, {}, true},
        {"all", mtAll, false, {}, true},
        {"not print", mtPrint, true, {}, true},
        {"not screen, passing expression", mtScreen, true, {Expression(mfWidth, moGe, L"10px")}, false},
        {"not print, failing expression", mtPrint, true, {Expression(mfWidth, moGe, L"5000px")}, false},
        {"width >= 800px", mtAll, false, {Expression(mfWidth, moGe, L"800px")}, true},
        {"width >= 801px", mtAll, false, {Expression(mfWidth, moGe, L"801px")}, false},
        {"width <= 50%", mtAll, false, {Expression(mfWidth, moLe, L"50%")}, false},
        {"width >= 50%", mtAll, false, {Expression(mfWidth, moGe, L"50%")}, true},
        {"height = 600 (bare pixels)", mtAll, false, {Expression(mfHeight, moEq, L"600")}, true},
        {"width >= 66em", mtAll, false, {Expression(mfWidth, moGe, L"66em")}, true},
        {"width >= 67em", mtAll, false, {Expression(mfWidth, moGe, L"67em")}, false},
        {"width <= -10px", mtAll, false, {Expression(mfWidth, moLe, L"-10px")}, false},
        {"width is", mtAll, false, {Expression(mfWidth, moIs)}, true},
        {"device-width >= 1920px", mtAll, false, {Expression(mfDeviceWidth, moGe, L"1920px")}, true},
        {"device-height <= 1079px", mtAll, false, {Expression(mfDeviceHeight, moLe, L"1079px")}, false},
        {"second expression fails", mtScreen, false,
         {Expression(mfWidth, moGe, L"100px"), Expression(mfHeight, moGe, L"601px")}, false},
        {"orientation Landscape", mtAll, false, {Expression(mfOrientation, moEq, L"Landscape")}, true},
        {"orientation portrait", mtAll, false, {Expression(mfOrientation, moEq, L"portrait")}, false},
        {"orientation square", mtAll, false, {Expression(mfOrientation, moEq, L"square")}, false},
        {"color", mtAll, false, {Expression(mfColor, moIs)}, true},
        {"min-color 9", mtAll, false, {Expression(mfColor, moGe, L"9")}, false},
        {"max-color 8", mtAll, false, {Expression(mfColor, moLe, L"8")}, true},
        {"color 8.5", mtAll, false, {Expression(mfColor, moLe, L"8.5")}, false},
        {"max-color -1", mtAll, false, {Expression(mfColor, moLe, L"-1")}, false},
        {"max-color 2^32 + 8", mtAll, false, {Expression(mfColor, moLe, L"4294967304")}, false},
        {"monochrome", mtAll, false, {Expression(mfMonochrome, moIs)}, false},
        {"max-monochrome 0", mtAll, false, {Expression(mfMonochrome, moLe, L"0")}, true},
        {"color-index 0", mtAll, false, {Expression(mfColorIndex, moEq, L"0")}, true},
        {"grid", mtAll, false, {Expression(mfGrid, moIs)}, false},
        {"grid 0", mtAll, false, {Expression(mfGrid, moEq, L"0")}, true},
        {"grid 2", mtAll, false, {Expression(mfGrid, moLe, L"2")}, false},
        {"resolution", mtAll, false, {Expression(mfResolution, moGe, L"1")}, false},
        {"unknown operator", mtAll, false, {Expression(mfColor, moUnknown, L"8")}, false},
    };
    for (const TMediaCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        ThtMediaQuery Query;
        Query.MediaType = C.Type;
        Query.Negated = C.Negated;
        Query.Expressions = C.Expressions;
        EXPECT_EQ(MediaQueryMatches(Query, Viewer()), C.Matches);
    }
}

TEST(MediaQueries, TheEmIsTheFontSizeWithoutItsSign) {
    ThtMediaQuery Query;
    // The type is left at its default, so the answer hangs on the width alone.
    Query.Expressions = {Expression(mfWidth, moGe, L"50em")};
    ThtMediaViewport V = Viewer();
    // A font height may be given as a negative number. Its size counts: 50 * 16 is 800 and just
    // fits, and 50 * 17 is 850 and does not.
    V.FontSize = -16;  // 800 pixels
    EXPECT_TRUE(MediaQueryMatches(Query, V));
    V.FontSize = -17;
    EXPECT_FALSE(MediaQueryMatches(Query, V));
}

// Builds the derived entry but hands it over as the base class the history stores, and the
// ownership goes with the pointer.
std::unique_ptr<THistoryItem> Entry(const wchar_t* Url) {
    auto Item = std::make_unique<ThvHistoryItem>();
    Item->Url = Url;
    return Item;
}

TEST(ViewerHistory, ARunOfEntriesForOneDocumentStartsAtItsNewest) {
    THistory History;
    // Index 0 of an empty history answers null, whereas an index past the end of a filled one
    // throws, as the check of item 5 shows.
    EXPECT_EQ(History.GetItem(0), nullptr);
    // Inserting at Count() appends, so the indices follow the list: c.htm is 0, b.htm is 1 to 3,
    // a.htm is 4, with the newest entry at the lowest index.
    for (const wchar_t* Url : {L"c.htm", L"b.htm", L"b.htm", L"b.htm", L"a.htm"})
        History.Insert(History.Count(), Entry(Url));
    // The search goes from 3 towards 0 for as long as the address stays the same, and stops at 1
    // because entry 0 is c.htm. With an address that differs from entry 3 it does not move.
    EXPECT_EQ(History.FirstOfRun(L"b.htm", 3), 1);
    EXPECT_EQ(History.FirstOfRun(L"B.htm", 3), 3);  // addresses compare exactly
    EXPECT_EQ(History.FirstOfRun(L"a.htm", 4), 4);
    EXPECT_EQ(History.FirstOfRun(L"c.htm", 0), 0);
    EXPECT_THROW(History.GetItem(5), EListError);
    // Moves the index off 0 first; otherwise the check after Clear would hold even if Clear left
    // the index alone.
    History.SetIndex(2);
    History.Clear();
    EXPECT_EQ(History.Count(), 0);
    EXPECT_EQ(History.Index(), 0);
}

}  // namespace
