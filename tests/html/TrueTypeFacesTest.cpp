// The native build's faces: each family name, in any case, measures with the
// Liberation face whose metrics match it; any other name with Arial's.
#include <gtest/gtest.h>

#include "frame/SysUtils.h"
#include "html/css/TrueTypeFaces.h"

namespace {

// Both names of a row are looked up in the same style and must give the same face. "Courie" and
// "Times New Roman Bold" expect Arial, so a name has to match whole: neither the start of a known
// name nor a known name with more after it will do.
const struct {
    const wchar_t* Family;
    const wchar_t* MeasuredAs;
} FamilyCases[] = {
    {L"Arial", L"Arial"},
    {L"ARIAL", L"Arial"},
    {L"Tahoma", L"Arial"},
    {L"", L"Arial"},
    {L"sans-serif", L"Arial"},
    {L"Times New Roman", L"Times New Roman"},
    {L"TIMES NEW ROMAN", L"Times New Roman"},
    {L"times", L"Times New Roman"},
    {L"Serif", L"Times New Roman"},
    {L"Georgia", L"Times New Roman"},
    {L"Times New Roman Bold", L"Arial"},
    {L"Courier New", L"Courier New"},
    {L"courier", L"Courier New"},
    {L"MONOSPACE", L"Courier New"},
    {L"Consolas", L"Courier New"},
    {L"Courie", L"Arial"},
};

TEST(TrueTypeFaces, EachFamilyNameFindsTheFaceThatMatchesItsMetrics) {
    const TFontStyles Styles[] = {{}, {fsBold}, {fsItalic}, {fsBold, fsItalic}};
    for (const TFontStyles Style : Styles) {
        ThtTrueTypeFace* Sans = ThtTrueTypeFace::Find(L"Arial", Style);
        ThtTrueTypeFace* Serif = ThtTrueTypeFace::Find(L"Times New Roman", Style);
        ThtTrueTypeFace* Mono = ThtTrueTypeFace::Find(L"Courier New", Style);
        // Skips the whole test, not just this style. Two null results would compare equal, so
        // without fonts the table below would prove nothing.
        if (!Sans || !Serif || !Mono) GTEST_SKIP() << "the Liberation fonts are not installed";
        // Were one face returned for everything, every row of the table would still pass; these
        // three checks rule that out.
        EXPECT_NE(Sans, Serif);
        EXPECT_NE(Sans, Mono);
        EXPECT_NE(Serif, Mono);
        // Faces are compared by pointer, so repeated lookups must return the same object.
        for (const auto& Case : FamilyCases)
            EXPECT_EQ(ThtTrueTypeFace::Find(Case.Family, Style), ThtTrueTypeFace::Find(Case.MeasuredAs, Style))
                << "\"" << UTF8Encode(Case.Family) << "\" should measure as " << UTF8Encode(Case.MeasuredAs);
    }
    // The loop compares only within one style, so a lookup that ignored the style would be caught
    // only here.
    EXPECT_NE(ThtTrueTypeFace::Find(L"Arial", {}), ThtTrueTypeFace::Find(L"Arial", {fsBold}));
}

}  // namespace
