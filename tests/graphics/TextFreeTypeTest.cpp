// The font reader against FreeType (Debian's libfreetype-dev, a test-only
// peer of the native build) on the same files: code maps, advances, kerning
// and outlines, the latter decomposed by FreeType and flattened with the
// same curve flattener, point for point.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontFiles.h"

namespace {

// The tests below go over this whole list. A font added here must map more than 500 codes.
const char* const Files[] = {"LiberationSans-Regular.ttf", "LiberationSerif-BoldItalic.ttf", "LiberationMono-Regular.ttf",
                             "DejaVuSans.ttf", "DejaVuSerif-Bold.ttf"};

// Holds a library and one face of it. The face is freed first, since it belongs to the library. A
// file that cannot be opened leaves the face null, which is why the tests check Get before they
// use the arrow.
class TFreeTypeFace {
public:
    explicit TFreeTypeFace(const std::string& Name) {
        FT_Init_FreeType(&fLibrary);
        if (FT_New_Face(fLibrary, FontPath(Name).c_str(), 0, &fFace) != 0) fFace = nullptr;
    }
    ~TFreeTypeFace() {
        if (fFace) FT_Done_Face(fFace);
        FT_Done_FreeType(fLibrary);
    }
    FT_Face operator->() const { return fFace; }
    FT_Face Get() const { return fFace; }

private:
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
};

// FreeType's unscaled outline as contours of points with their on-curve flags.
TPathsEx RawContours(const FT_Outline& Outline) {
    TPathsEx Result;
    // FreeType keeps the points of all contours in one array and gives only the index of each
    // contour's last point. With ends of 3 and 7, the contours are points 0 to 3 and 4 to 7.
    short First = 0;
    for (short C = 0; C < Outline.n_contours; ++C) {
        TPathEx Contour;
        for (short I = First; I <= Outline.contours[C]; ++I)
            Contour.push_back({{double(Outline.points[I].x), double(Outline.points[I].y)},
                               Byte(FT_CURVE_TAG(Outline.tags[I]) == FT_CURVE_TAG_ON ? 1 : 0)});
        Result.push_back(Contour);
        First = short(Outline.contours[C] + 1);
    }
    return Result;
}

// The points a flattened contour passes through, in order: the on-curve
// points and the midpoints between two off-curve points in a row.
TPathD Anchors(const TPathEx& Contour) {
    // For (0,0) on, (10,0) off, (10,10) off and (0,10) on, the result is (0,0), (10,5), (0,10). An
    // off-curve point after an on-curve one adds nothing, as the curve only bends towards it.
    TPathD Result{Contour[0].pt};
    for (size_t I = 1; I < Contour.size(); ++I) {
        if (Contour[I].flag & 1)
            Result.push_back(Contour[I].pt);
        else if (!(Contour[I - 1].flag & 1) && I > 1)
            Result.push_back({(Contour[I - 1].pt.X + Contour[I].pt.X) / 2, (Contour[I - 1].pt.Y + Contour[I].pt.Y) / 2});
    }
    return Result;
}

// Other points may lie between the wanted ones, namely those the flattener adds along the curves.
// One pass is enough: each point of the path can answer for one wanted point at most, and a wanted
// point found too early or not at all leaves Next short of the end.
bool PassesThroughInOrder(const TPathD& Path, const TPathD& Points) {
    size_t Next = 0;
    for (const TPointD& P : Path)
        if (Next < Points.size() && PointsEqual(P, Points[Next])) ++Next;
    return Next == Points.size();
}

TEST(FontReaderFreeType, CodeMapsAgreeForEveryMappedCode) {
    for (const char* File : Files) {
        SCOPED_TRACE(File);
        TFreeTypeFace Face(File);
        ASSERT_TRUE(Face.Get());
        const auto Reader = LoadFontFile(File);
        FT_UInt Glyph;
        size_t Codes = 0;
        // The walk ends when the glyph comes back as 0, not at a particular code. The ASSERT stops
        // at the first difference, as a broken map could differ at thousands of codes.
        for (FT_ULong Code = FT_Get_First_Char(Face.Get(), &Glyph); Glyph != 0;
             Code = FT_Get_Next_Char(Face.Get(), Code, &Glyph), ++Codes)
            ASSERT_EQ(Reader->GlyphIndexOf(uint32_t(Code)), Glyph) << std::hex << Code;
        // Guards against a walk that ends early and so compares next to nothing.
        EXPECT_GT(Codes, 500u);
        EXPECT_EQ(Reader->FontInfo().unitsPerEm, Face->units_per_EM);
        EXPECT_EQ(Reader->FontInfo().ascent, Face->ascender);
        // FreeType's descender is negative below the baseline, while the reader gives a positive
        // distance.
        EXPECT_EQ(Reader->FontInfo().descent, -Face->descender);
    }
}

TEST(FontReaderFreeType, OutlinesAdvancesAndKerningAgree) {
    // Letters, figures, punctuation, accented letters (composites) and a few
    // symbols.
    const String Sample = L"AaBbGgQqRSWxyz@&%0123456789.,;?!\u00C1\u00C5\u00E7\u00E9\u00F1\u0150\u20AC\u00DF";
    size_t Composites = 0;
    for (const char* File : Files) {
        SCOPED_TRACE(File);
        TFreeTypeFace Face(File);
        ASSERT_TRUE(Face.Get());
        const auto Reader = LoadFontFile(File);
        const TFontBytes Bytes(File);
        for (Char C : Sample) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(C));
            const FT_UInt Index = FT_Get_Char_Index(Face.Get(), C);
            // Without scaling, FreeType stays in whole font units like the reader, so the values
            // can be compared exactly.
            ASSERT_EQ(FT_Load_Glyph(Face.Get(), Index, FT_LOAD_NO_SCALE), 0);
            int32_t NextX;
            TGlyphInfo Glyph;
            ASSERT_TRUE(Reader->GetGlyphInfo(C, NextX, Glyph));
            EXPECT_EQ(NextX, Face->glyph->metrics.horiAdvance);
            TFontTable_Glyf Header;
            // The outline is checked in two forms: here as the stored points with their flags, and
            // in Glyph.paths after flattening.
            const TPathsEx Raw = Reader->ReadGlyph(Glyph.glyphIdx, Header);
            // A negative contour count marks a composite. Get16 is unsigned, so the cast brings
            // the sign back: 0xFFFF becomes -1. An empty glyph is left out because the bytes at
            // its offset are not its own.
            if (!Raw.empty() && int16_t(Bytes.Get16(Bytes.GlyphData(Glyph.glyphIdx))) < 0) ++Composites;
            const TPathsEx Expected = RawContours(Face->glyph->outline);
            ASSERT_EQ(Raw.size(), Expected.size());
            ASSERT_EQ(Glyph.paths.size(), Expected.size());
            for (size_t P = 0; P < Expected.size(); ++P) {
                ASSERT_EQ(Raw[P].size(), Expected[P].size()) << "contour " << P;
                for (size_t I = 0; I < Expected[P].size(); ++I) {
                    EXPECT_TRUE(PointsEqual(Raw[P][I].pt, Expected[P][I].pt)) << "contour " << P << " point " << I;
                    // Only the lowest bit tells whether the point is on the curve, so the others
                    // are masked off.
                    EXPECT_EQ(Raw[P][I].flag & 1, Expected[P][I].flag) << "contour " << P << " point " << I;
                }
                EXPECT_TRUE(PassesThroughInOrder(Glyph.paths[P], Anchors(Expected[P]))) << "contour " << P;
            }
            // Each sample character is tried as the right neighbour of C. A pair that is not in
            // the list counts as 0, which is also what FreeType gives when there is no kerning.
            for (Char Right : Sample) {
                FT_Vector Kern;
                FT_Get_Kerning(Face.Get(), Index, FT_Get_Char_Index(Face.Get(), Right), FT_KERNING_UNSCALED, &Kern);
                const uint16_t RightIdx = Reader->GlyphIndexOf(Right);
                const auto Pair = std::find_if(Glyph.kernList.begin(), Glyph.kernList.end(),
                                               [&](const TKern& K) { return K.rightGlyphIdx == RightIdx; });
                EXPECT_EQ(Pair == Glyph.kernList.end() ? 0 : Pair->kernValue, Kern.x);
            }
        }
    }
    EXPECT_GT(Composites, 0u) << "the sample has composite glyphs";
}

// FreeType's unscaled outline of the code's glyph in a font held in memory;
// false when it refuses the glyph.
bool FreeTypeOutline(const std::string& Font, uint32_t Code, TPathsEx& Contours) {
    // FreeType reads the font where it lies, so the string has to last until the face is done. The
    // contours are copied out before that.
    FT_Library Library;
    FT_Init_FreeType(&Library);
    FT_Face Face;
    // A font that cannot be opened gives false just as a refused glyph does; the caller has to
    // tell the two apart.
    bool Loaded = false;
    if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(Font.data()), FT_Long(Font.size()), 0, &Face) ==
        0) {
        Loaded = FT_Load_Glyph(Face, FT_Get_Char_Index(Face, Code), FT_LOAD_NO_SCALE) == 0;
        if (Loaded) Contours = RawContours(Face->glyph->outline);
        FT_Done_Face(Face);
    }
    FT_Done_FreeType(Library);
    return Loaded;
}

TEST(FontReaderFreeType, MadeFontsPlaceAndRefuseGlyphsAlike) {
    for (const TSideBearingCase& C : SideBearingCases()) {
        SCOPED_TRACE(C.Name);
        TPathsEx Expected;
        ASSERT_TRUE(FreeTypeOutline(C.Font.Bytes(), 'A', Expected));
        const TGlyphInfo Glyph = MadeFontGlyph(C.Font, 'A');
        ASSERT_EQ(Glyph.paths.size(), Expected.size());
        // FreeType's outline is not flattened, so the comparison is by the points the curve must
        // pass through.
        for (size_t P = 0; P < Expected.size(); ++P)
            EXPECT_TRUE(PassesThroughInOrder(Glyph.paths[P], Anchors(Expected[P])));
    }
    for (const TDamagedGlyphCase& C : DamagedGlyphCases()) {
        SCOPED_TRACE(C.Name);
        TPathsEx Refused, Square;
        EXPECT_FALSE(FreeTypeOutline(C.Font.Bytes(), 'A', Refused));
        // The undamaged neighbour must load. Otherwise the refusal of A could mean that FreeType
        // had turned down the whole font.
        EXPECT_TRUE(FreeTypeOutline(C.Font.Bytes(), 'B', Square));
        EXPECT_TRUE(MadeFontGlyph(C.Font, 'A').paths.empty());
    }
}

}  // namespace
