// Families of the system's fonts through GDI. The Wine prefix maps Arial
// and Times New Roman to Debian's Liberation fonts.
#include "FontFiles.h"

namespace {

// Name is what GDI is asked for, FullFaceName what the font that answers calls itself; the mapping
// makes them differ.
struct TFamilyCase {
    const wchar_t* Name;
    const char* FullFaceName;  // of the regular face
};

const TFamilyCase Families[] = {{L"Arial", "Liberation Sans"}, {L"Times New Roman", "Liberation Serif"}};

TEST(FontManagerGdi, FamiliesLoadFourFacesOnce) {
    TFontManager Manager;
    for (const TFamilyCase& Case : Families) {
        SCOPED_TRACE(UTF8Encode(Case.Name));
        TFontReaderFamily Family;
        ASSERT_TRUE(Manager.LoadFontReaderFamily(Case.Name, Family));
        // Pairs each member with the style it must have, so a face loaded into the wrong member is
        // noticed.
        const std::pair<TFontReader*, TMacStyles> Faces[] = {{Family.regularFR, {}},
                                                              {Family.boldFR, {msBold}},
                                                              {Family.italicFR, {msItalic}},
                                                              {Family.boldItalicFR, {msBold, msItalic}}};
        for (const auto& [Face, Styles] : Faces) {
            ASSERT_NE(Face, nullptr);
            EXPECT_TRUE(Face->IsValidFontFormat());
            EXPECT_TRUE(Face->FontInfo().macStyles == Styles);
        }
        EXPECT_EQ(Family.regularFR->FontInfo().fullFaceName, Case.FullFaceName);
        // A repeated request fails and also sets the regular face to null, so the checks on the
        // faces have to come before it.
        EXPECT_FALSE(Manager.LoadFontReaderFamily(Case.Name, Family)) << "loaded already";
        EXPECT_EQ(Family.regularFR, nullptr);
    }
    // Two families of four faces; the refused repeats added none.
    EXPECT_EQ(Manager.Count(), 8);
    EXPECT_FALSE(Manager.LoadFontReaderFamily(L""));
    // A GDI face name has room for 32 characters with the closing zero, so 33 cannot fit.
    EXPECT_FALSE(Manager.LoadFontReaderFamily(String(33, L'A')));
}

TEST(FontManagerGdi, BestMatchForBoldAndItalicRequests) {
    TFontManager Manager;
    TFontReaderFamily Arial, Times;
    ASSERT_TRUE(Manager.LoadFontReaderFamily(L"Arial", Arial));
    ASSERT_TRUE(Manager.LoadFontReaderFamily(L"Times New Roman", Times));
    struct TCase {
        TMacStyles Styles;
        const char* FamilyName;
        TFontFamily Family;
        TFontReader* Expected;
    };
    // The names wanted are those in the font files, not the ones the families were loaded by.
    const TCase Cases[] = {{{msBold}, "Liberation Serif", tfSerif, Times.boldFR},
                           {{msItalic}, "Liberation Serif", tfSerif, Times.italicFR},
                           {{msBold, msItalic}, "Liberation Sans", tfSansSerif, Arial.boldItalicFR},
                           {{}, "Liberation Sans", tfSansSerif, Arial.regularFR}};
    for (const TCase& Case : Cases) {
        TFontInfo Wanted;
        Wanted.macStyles = Case.Styles;
        Wanted.faceName = Case.FamilyName;
        Wanted.familyNames = {Case.FamilyName};
        Wanted.family = Case.Family;
        EXPECT_EQ(Manager.GetBestMatchFont(Wanted), Case.Expected) << Case.FamilyName;
    }
}

// Loading a family makes room for its four faces by freeing the least
// recently used ones; faces never used go first.
TEST(FontManagerGdi, LeastRecentlyUsedFacesAreEvicted) {
    TFontManager Manager;
    // Room for exactly two families, so a third can enter only if four faces leave.
    Manager.SetMaxFonts(8);
    TFontReaderFamily Arial, Times;
    ASSERT_TRUE(Manager.LoadFontReaderFamily(L"Arial", Arial));
    ASSERT_TRUE(Manager.LoadFontReaderFamily(L"Times New Roman", Times));
    {
        // Drawing through a cache is what marks the face as used. The cache is gone again before
        // any face is freed.
        TFontCache Cache(Times.italicFR, 12);
        double NextX;
        Cache.GetTextOutline(0, 0, L"used", NextX);
    }
    // Seven of the eight faces were never used and four of them go: 8 - 4 + 4 = 8. The new faces
    // have not been used either, so the italic still comes first.
    ASSERT_TRUE(Manager.LoadFontReaderFamily(L"Courier New"));
    EXPECT_EQ(Manager.Count(), 8);
    EXPECT_EQ(Manager.Items(0), Times.italicFR) << "most recently used first";
}

}  // namespace
