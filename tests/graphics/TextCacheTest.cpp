// The glyph cache's measuring and text outlines, text along a path, and the
// font manager's adopting, matching and glyph fallback over font files.
#include "FontFiles.h"

namespace {

// Path order, point order and the starting point all count, so the same shape begun at another
// point does not match. The ASSERT lines keep the indexing in range, but they leave this helper
// only; the test that called it goes on.
void ExpectSamePaths(const TPathsD& Actual, const TPathsD& Expected, double Tolerance = 1e-9) {
    ASSERT_EQ(Actual.size(), Expected.size());
    for (size_t P = 0; P < Expected.size(); ++P) {
        ASSERT_EQ(Actual[P].size(), Expected[P].size()) << "path " << P;
        for (size_t I = 0; I < Expected[P].size(); ++I) {
            EXPECT_NEAR(Actual[P][I].X, Expected[P][I].X, Tolerance) << "path " << P << " point " << I;
            EXPECT_NEAR(Actual[P][I].Y, Expected[P][I].Y, Tolerance) << "path " << P << " point " << I;
        }
    }
}

// The cache is declared after the reader it points to, so it is built on a loaded font and
// destroyed before the reader is freed. Each test gets a new fixture, so a kerning, underline or Y
// setting made in one test does not reach the next.
class FontCache : public testing::Test {
protected:
    std::unique_ptr<TFontReader> Reader = LoadFontFile(SansRegular);
    TFontCache Cache{Reader.get(), 20};

    // Sets the text at the origin, so NextX is also the distance the text advances.
    TPathsD Outline(const String& Text, double& NextX, int32_t UnderlineIdx = 0) {
        return Cache.GetTextOutline(0, 0, Text, NextX, UnderlineIdx);
    }
};

TEST_F(FontCache, EmptyText) {
    double NextX = -1;
    // NextX is preset to -1 to show that it is written even when no glyph is placed: it comes back
    // as the starting x, 5.
    EXPECT_TRUE(Cache.GetTextOutline(5, 7, L"", NextX).empty());
    EXPECT_EQ(NextX, 5);
    // There is one offset more than there are characters, the end of the text, so empty text still
    // gives one entry. The second argument is taken off it: 0 - 3 = -3.
    EXPECT_EQ(Cache.GetCharOffsets(L"", 3), TArrayOfDouble{-3.0});
    EXPECT_EQ(Cache.GetTextWidth(L""), 0);
}

TEST_F(FontCache, GlyphsAreScaledAndLieAboveTheBaseline) {
    // The font has 2048 units to the em and the cache is 20 high, so one font unit is about 0.0098
    // of an output unit.
    EXPECT_DOUBLE_EQ(Cache.Scale(), 20.0 / 2048);
    const TRectD Bounds = PathsBoundsD(Cache.GetCharInfo('H')->paths);
    // Y points down here, so what stands above the baseline is negative: the H's top has a Y below
    // -10 and its feet are at 0.
    EXPECT_LT(Bounds.Top, -10);
    EXPECT_NEAR(Bounds.Bottom, 0, 1e-9);
    EXPECT_NEAR(Cache.Ascent(), std::max(Reader->FontInfo().yMax, Reader->FontInfo().ascent) * Cache.Scale(), 1e-9);
    EXPECT_NEAR(Cache.LineHeight(), Cache.Ascent() + Cache.Descent() + Cache.LineGap(), 1e-9);
    // A copy, so that it still holds the first outline after Y has been switched over and back.
    const TPathsD Before = Cache.GetCharInfo('H')->paths;
    Cache.SetInvertY(false);
    // Bottom is the larger Y. With the signs turned round, the H's top edge becomes its largest Y,
    // hence the comparison with the old Top negated.
    EXPECT_NEAR(PathsBoundsD(Cache.GetCharInfo('H')->paths).Bottom, -Bounds.Top, 1e-9);
    Cache.SetInvertY(true);
    ExpectSamePaths(Cache.GetCharInfo('H')->paths, Before);
}

TEST_F(FontCache, KerningMovesOnlyTheSecondGlyph) {
    double Kerned, Plain;
    const TPathsD WithKerning = Outline(L"AV", Kerned);
    // Two characters give three offsets: the start of A, the start of V and the end of the text.
    // They must be taken before kerning is switched off.
    const TArrayOfDouble KernedOffsets = Cache.GetCharOffsets(L"AV", 0);
    Cache.SetKerning(false);
    const TPathsD Without = Outline(L"AV", Plain);
    const TArrayOfDouble PlainOffsets = Cache.GetCharOffsets(L"AV", 0);
    EXPECT_LT(Kerned, Plain);
    EXPECT_EQ(KernedOffsets[0], PlainOffsets[0]);
    EXPECT_LT(KernedOffsets[1], PlainOffsets[1]);
    // Negative, as V moves towards A. The end of the text has to move by the same amount, because
    // V's own advance is unchanged.
    const double Shift = KernedOffsets[1] - PlainOffsets[1];
    EXPECT_NEAR(KernedOffsets[2] - PlainOffsets[2], Shift, 1e-9);
    // A's contours come first in the outline and V's after them, so this count tells which paths
    // must stay put and which must move by Shift.
    const size_t AContours = Cache.GetCharInfo('A')->paths.size();
    ASSERT_EQ(WithKerning.size(), Without.size());
    for (size_t P = 0; P < Without.size(); ++P)
        EXPECT_NEAR(WithKerning[P][0].X - Without[P][0].X, P < AContours ? 0 : Shift, 1e-9) << "path " << P;
}

TEST_F(FontCache, Underlines) {
    double NextX;
    // The count without any underline. An underline is one more path behind the glyphs' own, so
    // each case adds 0 or 1 to this.
    const size_t Glyphs = Outline(L"Ab", NextX).size();
    const double BWidth = Cache.GetCharOffsets(L"Ab", 0)[2] - Cache.GetCharOffsets(L"Ab", 0)[1];
    struct TCase {
        bool Underlined;
        // Counted from 1: 0 means no character, 2 is the b, and 3 lies past the end and underlines
        // nothing. When the whole text is underlined, the index adds no second line.
        int32_t UnderlineIdx;
        size_t Extra;
        double Left, Width;
    };
    const double Whole = Cache.GetTextWidth(L"Ab");
    const TCase Cases[] = {{false, 0, 0, 0, 0},          {false, 3, 0, 0, 0},
                           {false, 2, 1, Whole - BWidth, BWidth}, {true, 2, 1, 0, Whole}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Underlined << " " << Case.UnderlineIdx);
        Cache.SetUnderlined(Case.Underlined);
        const TPathsD Paths = Outline(L"Ab", NextX, Case.UnderlineIdx);
        // An ASSERT, since the last path is the underline only if the extra path is there.
        ASSERT_EQ(Paths.size(), Glyphs + Case.Extra);
        if (Case.Extra == 0) continue;
        const TRectD Line = PathBoundsD(Paths.back());
        EXPECT_NEAR(Line.Left, Case.Left, 1e-9);
        EXPECT_NEAR(Line.Width(), Case.Width, 1e-9);
        EXPECT_GT(Line.Top, 0) << "below the baseline";
        EXPECT_NEAR(Line.Height(), Cache.LineHeight() * 0.05, 1e-9);
    }
}

TEST_F(FontCache, SurrogatePairsAndStraySurrogates) {
    double NextX;
    const String Pair = L"\xD83D\xDE00";  // U+1F600, not in the font: glyph 0
    // Offsets are counted by string element, two here plus the end, although the pair draws one
    // glyph.
    EXPECT_EQ(Cache.GetCharOffsets(Pair, 0).size(), 3u);
    const TPathsD PairOutline = Outline(Pair, NextX);
    // U+E000 is for private use and not in the font either, so its outline is a single glyph 0 to
    // compare with.
    EXPECT_EQ(PairOutline.size(), Outline(L"\xE000", NextX).size()) << "one glyph 0";
    EXPECT_NEAR(NextX, Cache.GetTextWidth(L"\xE000"), 1e-9);
    // A high surrogate before an ordinary character does not take it along.
    double StrayNextX, PlainNextX;
    // The literal is in two pieces because a hexadecimal escape swallows every hex digit after it,
    // and A is one. The stray half adds neither a path nor an advance.
    ExpectSamePaths(Outline(L"\xD83D" L"A", StrayNextX), Outline(L"A", PlainNextX));
    EXPECT_EQ(StrayNextX, PlainNextX);
    // A low surrogate with no high one before it is dropped as well.
    ExpectSamePaths(Outline(L"A\xDE00", StrayNextX), Outline(L"A", PlainNextX));
}

TEST_F(FontCache, ANoticeFromAnotherReaderRaises) {
    TFontReader Other;
    // The cache holds glyphs of its own reader only, so a notice from any other is an error and
    // not something to ignore.
    EXPECT_THROW(Cache.ReceiveNotification(&Other, inStateChange), Exception);
}

TEST_F(FontCache, AReloadOrAFreedReaderEmptiesTheCache) {
    // Puts a glyph into the cache first, so that the reload has something to throw out.
    ASSERT_NE(Cache.GetCharInfo('A'), nullptr);
    // The reader object stays the same while its font changes. The index must then come from the
    // new font's code map, not from the entry cached above.
    LoadFontBytes(*Reader, FontFileBytes("DejaVuSans.ttf"));
    EXPECT_EQ(Cache.GetCharInfo('A')->glyphIdx, Reader->GlyphIndexOf('A'));
    // The dying reader notifies the cache, which lets go of its pointer. From then on the cache
    // answers with null glyphs and a scale of 1 instead of reaching into freed memory.
    Reader.reset();
    EXPECT_EQ(Cache.FontReader(), nullptr);
    EXPECT_EQ(Cache.GetCharInfo('A'), nullptr);
    EXPECT_EQ(Cache.Scale(), 1);
}

// ---- Text along a path -------------------------------------------------------------

TEST_F(FontCache, TextAlongAStraightLineIsTheTextOutline) {
    // With kerning off, both outlines place the glyphs by their advances alone.
    Cache.SetKerning(false);
    int32_t Fit = 0;
    const TPathsD Along = TextOutlineAlongPath(L"Hi you", {{0, 50}, {1000, 50}}, &Cache, taLeft, 0, 0, Fit);
    EXPECT_EQ(Fit, 6);
    double NextX;
    ExpectSamePaths(Along, Cache.GetTextOutline(0, 50, L"Hi you", NextX), 1e-6);
}

TEST_F(FontCache, TextAlongADownwardLineIsTurned) {
    int32_t Fit = 0;
    const TPathsD Along = TextOutlineAlongPath(L"HH", {{100, 0}, {100, 1000}}, &Cache, taLeft, 0, 0, Fit);
    const TRectD Bounds = PathsBoundsD(Along);
    // Turned a quarter clockwise: the letters' height now lies across the line.
    EXPECT_GT(Bounds.Height(), Bounds.Width());
    // Upright, an H of this size rises more than 10 above its baseline. Turned, that height
    // reaches past x = 110 while the feet stay on the line at x = 100.
    EXPECT_GT(Bounds.Right, 110);
    EXPECT_NEAR(Bounds.Left, 100, 1e-6);
}

TEST_F(FontCache, FittingTextToAShortPath) {
    const double Width = Cache.GetTextWidth(L"ab cd");
    struct TCase {
        String Text;
        double Length;
        // Characters placed, spaces included. On 0.7 of its width "ab cd" breaks inside cd and
        // keeps "ab " with its space, 3. "abcd" has no space to go back to and is cut after 1, and
        // even a path of length 0.5 takes one character.
        int32_t Fit;
    };
    // A cut inside a word goes back to the space before it.
    const TCase Cases[] = {{L"ab cd", Width, 5},         {L"ab cd", Width * 0.7, 3}, {L"ab cdefg", Width, 3},
                           {L"abcd", Width * 0.3, 1}, {L"ab cd", 0.5, 1}};
    for (const TCase& Case : Cases) {
        int32_t Fit = 0;
        TextOutlineAlongPath(Case.Text, {{0, 0}, {Case.Length, 0}}, &Cache, taLeft, 0, 0, Fit);
        EXPECT_EQ(Fit, Case.Fit) << UTF8Encode(Case.Text) << " along " << Case.Length;
    }
    int32_t Fit = 0;
    // A single point has no direction to follow, so nothing is drawn. Fit still reports all three
    // characters, so it does not tell by itself whether there is an outline.
    EXPECT_TRUE(TextOutlineAlongPath(L"abc", {{0, 0}}, &Cache, taLeft, 0, 0, Fit).empty());
    EXPECT_EQ(Fit, 3);
}

// ---- The manager and glyph fallback --------------------------------------------------------

class FontManagerFiles : public testing::Test {
protected:
    TFontManager Manager;

    // The reader is made with new because the manager takes it over. A refused reader comes back
    // as null here, so the caller has nothing to free.
    TFontReader* Add(const std::string& File) {
        TFontReader* Reader = new TFontReader();
        LoadFontBytes(*Reader, FontFileBytes(File));
        return Manager.ValidateAndAdd(Reader) ? Reader : nullptr;
    }
};

TEST_F(FontManagerFiles, RefusesDuplicatesAndInvalidFonts) {
    ASSERT_NE(Add(SansRegular), nullptr);
    // The second reader is another object, so the duplicate is recognised by its font and not by
    // its address.
    EXPECT_EQ(Add(SansRegular), nullptr);
    TFontReader* Empty = new TFontReader();
    EXPECT_FALSE(Manager.ValidateAndAdd(Empty));
    // Refusal sets the caller's pointer to null, so the refused reader can be neither used nor
    // freed by mistake.
    EXPECT_EQ(Empty, nullptr);
    EXPECT_EQ(Manager.Count(), 1);
}

TEST_F(FontManagerFiles, BestMatchByStyleFamilyAndName) {
    TFontReader* Regular = Add("LiberationSans-Regular.ttf");
    TFontReader* Bold = Add("LiberationSans-Bold.ttf");
    TFontReader* Italic = Add("LiberationSans-Italic.ttf");
    TFontReader* BoldItalic = Add("LiberationSans-BoldItalic.ttf");
    TFontReader* Serif = Add("LiberationSerif-Regular.ttf");
    struct TCase {
        TMacStyles Styles;
        const char* FaceName;
        TFontFamily Family;
        TFontReader* Expected;
    };
    // The last case has no exact match, as no bold serif is loaded: the bold sans wins over the
    // regular serif, so style outweighs name and family.
    const TCase Cases[] = {
        {{}, "Liberation Sans", tfSansSerif, Regular},        {{msBold}, "Liberation Sans", tfSansSerif, Bold},
        {{msItalic}, "Liberation Sans", tfSansSerif, Italic}, {{msBold, msItalic}, "Liberation Sans", tfUnknown, BoldItalic},
        {{}, "Liberation Serif", tfSerif, Serif},             {{msBold}, "Liberation Serif", tfSerif, Bold},
    };
    for (const TCase& Case : Cases) {
        TFontInfo Wanted;
        Wanted.macStyles = Case.Styles;
        Wanted.faceName = Case.FaceName;
        Wanted.family = Case.Family;
        EXPECT_EQ(Manager.GetBestMatchFont(Wanted), Case.Expected) << Case.FaceName;
    }
    EXPECT_EQ(TFontManager().GetBestMatchFont(TFontInfo()), nullptr);
}

TEST_F(FontManagerFiles, GlyphFallbackByFamilyClass) {
    TFontReader* Sans = Add("LiberationSans-Regular.ttf");
    TFontReader* Serif = Add("LiberationSerif-Regular.ttf");
    TFontReader* Mono = Add("DejaVuSansMono.ttf");
    uint16_t Glyph;
    EXPECT_EQ(Manager.FindReaderContainingGlyph('A', tfUnknown, Glyph), Sans);
    EXPECT_EQ(Manager.FindReaderContainingGlyph('A', tfSerif, Glyph), Serif);
    // The index belongs to the font that was returned. Glyph numbers of one font mean nothing in
    // another.
    EXPECT_EQ(Glyph, Serif->GlyphIndexOf('A'));
    EXPECT_EQ(Manager.FindReaderContainingGlyph('A', tfMonospace, Glyph), Mono);
    // A code none of the three fonts holds gives null and also clears the index left by the search
    // before.
    EXPECT_EQ(Manager.FindReaderContainingGlyph(0xE000, tfUnknown, Glyph), nullptr);
    EXPECT_EQ(Glyph, 0);
}

TEST_F(FontManagerFiles, DeleteAndMaxFonts) {
    TFontReader* First = Add("LiberationSans-Regular.ttf");
    Add("LiberationSans-Bold.ttf");
    TFontReader* Third = Add("LiberationSans-Italic.ttf");
    EXPECT_TRUE(Manager.Delete(First));
    EXPECT_FALSE(Manager.Delete(First));
    Manager.SetMaxFonts(5);
    EXPECT_EQ(Manager.Count(), 2);
    // One of the two remaining fonts has to go, and it is the last one added that stays.
    Manager.SetMaxFonts(1);
    ASSERT_EQ(Manager.Count(), 1);
    EXPECT_EQ(Manager.Items(0), Third);
    delete Third;  // a freed reader leaves its manager
    EXPECT_EQ(Manager.Count(), 0);
    Add("LiberationSans-Regular.ttf");
    Manager.SetMaxFonts(0);
    EXPECT_EQ(Manager.Count(), 0);
}

// A glyph the font lacks comes from a loaded font, scaled to the borrower's
// units: the mathematical font has 1000 units per em, the borrower 2048.
TEST(FontCacheFallback, BorrowedGlyphsTakeTheBorrowersUnits) {
    const uint32_t Code = 0x2A00;  // n-ary circled dot operator
    const auto Own = LoadFontFile(SansRegular);
    // The test means something only if the borrower lacks the code, the lender has it and their
    // units differ, so each of these is asserted first.
    ASSERT_EQ(Own->GlyphIndexOf(Code), 0);
    TFontReader* Lender = new TFontReader();
    LoadFontBytes(*Lender, FontFileBytes("DejaVuMathTeXGyre.ttf"));
    ASSERT_NE(Lender->GlyphIndexOf(Code), 0);
    ASSERT_EQ(Lender->FontInfo().unitsPerEm, 1000);
    int32_t NextX;
    TGlyphInfo Lent;
    // The lender's own glyph, unscaled, as the measure for the borrowed one.
    Lender->GetGlyphInfo(Code, NextX, Lent);
    ASSERT_TRUE(GlobalFontManager()->ValidateAndAdd(Lender));
    {
        // Height 0 and uninverted Y leave the outline in font units, so only the conversion
        // between the two fonts shows. The block ends the cache before the manager frees the
        // lender.
        TFontCache Cache(Own.get(), 0);
        Cache.SetInvertY(false);
        const PGlyphInfo Glyph = Cache.GetCharInfo(Code);
        EXPECT_EQ(Glyph->unitsPerEm, 2048);
        // 2048 / 1000 = 2.048. The advance is a whole number and is rounded after scaling, while
        // the outline is not.
        EXPECT_EQ(Glyph->hmtx.advanceWidth, Round(Lent.hmtx.advanceWidth * 2.048));
        ExpectSamePaths(Glyph->paths, ScalePathsUniform(Lent.paths, 2.048));
    }
    // The global manager outlives the test; a font left in it would lend glyphs to later tests.
    GlobalFontManager()->Clear();
}

}  // namespace
