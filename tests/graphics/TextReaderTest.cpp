// The font reader over the machine's TrueType fonts, and over copies of them
// with changed tables.
#include <cmath>
#include <functional>

#include "FontFiles.h"
#include "PathExpect.h"
#include "tests/support/AllocatedBytes.h"

namespace {

struct TFaceCase {
    const char* File;
    const char* FaceName;
    // The font's own wording, such as Book for the plain DejaVu Sans, so it cannot be worked out
    // from Bold and Italic.
    const char* Style;
    bool Bold, Italic;
    TFontFamily Family;
};

const TFaceCase FaceCases[] = {
    {"LiberationSans-Regular.ttf", "Liberation Sans", "Regular", false, false, tfSansSerif},
    {"LiberationSerif-Bold.ttf", "Liberation Serif", "Bold", true, false, tfSerif},
    {"LiberationMono-Italic.ttf", "Liberation Mono", "Italic", false, true, tfMonospace},
    {"DejaVuSans.ttf", "DejaVu Sans", "Book", false, false, tfSansSerif},
    {"DejaVuSerif-BoldItalic.ttf", "DejaVu Serif", "Bold Italic", true, true, tfSerif},
};

TEST(FontReader, FacesNamesStylesAndMetrics) {
    for (const TFaceCase& Case : FaceCases) {
        SCOPED_TRACE(Case.File);
        const auto Reader = LoadFontFile(Case.File);
        const TFontInfo Info = Reader->FontInfo();
        EXPECT_EQ(Info.faceName, Case.FaceName);
        EXPECT_EQ(Info.style, Case.Style);
        EXPECT_EQ(Info.macStyles.Contains(msBold), Case.Bold);
        EXPECT_EQ(Info.macStyles.Contains(msItalic), Case.Italic);
        EXPECT_EQ(Reader->FontFamily(), Case.Family);
        EXPECT_FALSE(Info.copyright.empty());
        // The header values as the file stores them; the descent is negative there.
        const TFontBytes Raw(Case.File);
        // The expected numbers are read straight from the file's bytes, so the reader is compared
        // with the font itself and not with constants that would tie the test to one release of
        // it.
        const uint32_t Head = Raw.Table("head").Offset, Hhea = Raw.Table("hhea").Offset;
        EXPECT_EQ(Info.unitsPerEm, int32_t(Raw.Get16(Head + 18)));
        EXPECT_EQ(Info.ascent, int16_t(Raw.Get16(Hhea + 4)));
        EXPECT_GT(Info.ascent, 0);
        // Get16 gives an unsigned number and the cast restores the sign: a stored 0xFF38 is 65336
        // unsigned and -200 signed, for which the reader has to report 200.
        EXPECT_EQ(Info.descent, -int16_t(Raw.Get16(Hhea + 6)));
        EXPECT_GT(Info.descent, 0);
        EXPECT_EQ(Info.lineGap, int16_t(Raw.Get16(Hhea + 8)));
        EXPECT_EQ(Info.yMin, int16_t(Raw.Get16(Head + 38)));
        EXPECT_EQ(Info.glyphCount, int32_t(Raw.Get16(Raw.Table("maxp").Offset + 4)));
    }
}

TEST(FontReader, BoldFacesWeighMore) {
    const int32_t Regular = LoadFontFile("LiberationSans-Regular.ttf")->Weight();
    const int32_t Bold = LoadFontFile("LiberationSans-Bold.ttf")->Weight();
    // Only the range and the order of the two weights are checked, not their exact values.
    EXPECT_GE(Regular, 100);
    EXPECT_LE(Bold, 900);
    EXPECT_GT(Bold, Regular);
}

TEST(FontReader, MissingCodeAndSpace) {
    const auto Reader = LoadFontFile(SansRegular);
    int32_t NextX = -1;
    TGlyphInfo Missing;
    // A code the font lacks is no failure: the call succeeds with glyph 0, and the info still
    // carries the code that was asked for.
    ASSERT_TRUE(Reader->GetGlyphInfo(0xE000, NextX, Missing));  // private use: not in the font
    EXPECT_EQ(Missing.glyphIdx, 0);
    EXPECT_EQ(Missing.unicode, 0xE000);
    EXPECT_FALSE(Missing.paths.empty()) << "glyph 0's outline";
    EXPECT_EQ(NextX, Missing.hmtx.advanceWidth);

    TGlyphInfo Space;
    ASSERT_TRUE(Reader->GetGlyphInfo(' ', NextX, Space));
    EXPECT_NE(Space.glyphIdx, 0);
    EXPECT_TRUE(Space.paths.empty());
    // An empty glyph takes up no bytes, and what lies at its offset belongs to the glyph after it.
    // The header therefore has to come out as zeros, not as that neighbour's values.
    EXPECT_EQ(Space.glyf.numContours, 0);
    EXPECT_EQ(Space.glyf.xMax, 0);
    EXPECT_GT(NextX, 0);
}

TEST(FontReader, KerningPairsOfTheLeftGlyph) {
    const auto Reader = LoadFontFile(SansRegular);
    int32_t NextX;
    TGlyphInfo A, V;
    Reader->GetGlyphInfo('A', NextX, A);
    Reader->GetGlyphInfo('V', NextX, V);
    ASSERT_FALSE(A.kernList.empty());
    const auto Pair = std::find_if(A.kernList.begin(), A.kernList.end(),
                                   [&](const TKern& K) { return K.rightGlyphIdx == V.glyphIdx; });
    ASSERT_NE(Pair, A.kernList.end());
    EXPECT_LT(Pair->kernValue, 0) << "A and V move closer";
    // Checked separately, because the search above goes through the list one by one and would
    // succeed in any order.
    EXPECT_TRUE(std::is_sorted(A.kernList.begin(), A.kernList.end(),
                               [](const TKern& L, const TKern& R) { return L.rightGlyphIdx < R.rightGlyphIdx; }));
}

// ---- Code maps ---------------------------------------------------------------------

struct TCmapCase {
    const char* Name;
    // Put into the code map in this order, which the cases with two formats make use of.
    std::vector<std::string> Subtables;
    bool Loads;
    std::vector<std::pair<uint32_t, uint16_t>> Expected;  // code, glyph
};

// Segments of two codes each, a code apart, mapped to glyphs 1, 2, 3 and
// on; and what each first, last and skipped code maps to.
TCmapCase SegmentsInOrder(const char* Name, bool Format12) {
    std::vector<TCmapSegment> Segments;
    std::vector<std::pair<uint32_t, uint16_t>> Expected;
    for (uint32_t K = 0; K < 40; ++K) {
        const uint32_t Start = 0x100 + 3 * K;
        // The third value is a delta added to the code. For K = 2 the segment starts at 0x106 and
        // the delta is 5 - 0x106, so 0x106 gives glyph 5 and 0x107 gives 6, while 0x108 is the gap
        // and gives 0.
        Segments.push_back({Start, Start + 1, int32_t(2 * K + 1) - int32_t(Start)});
        Expected.insert(Expected.end(), {{Start, uint16_t(2 * K + 1)}, {Start + 1, uint16_t(2 * K + 2)}, {Start + 2, 0}});
    }
    // The code just before the first segment, which no segment holds.
    Expected.push_back({0xFF, 0});
    return {Name, {Format12 ? CmapFormat12(Segments) : CmapFormat4(Segments)}, true, Expected};
}

// A format 4 subtable whose one segment, 'A' to 'D', takes its glyphs from
// an array of two entries, 1 and 2, that ends the table.
std::string CmapFormat4CutGlyphArray() {
    TBigEndianBytes B;
    // The length of 36 covers the whole table: 14 bytes here, 10, 8 and 4 in the lines below. The
    // segment count is stored doubled, hence 4 for two.
    B.U16(4).U16(36).U16(0).U16(4).U16(0).U16(0).U16(0);  // format, length, language, two segments
    // Format 4 has to end with a segment for 0xFFFF, so there is a second one beside A to D.
    B.U16('D').U16(0xFFFF).U16(0).U16('A').U16(0xFFFF);   // ends, pad, starts
    // A range offset counts bytes from its own place: 4 steps over itself and its neighbour to the
    // array. A finds 1 there and B finds 2; C would be read at byte 36, just past the end.
    B.U16(0).U16(1).U16(4).U16(0);                        // deltas, range offsets (the first to the array)
    B.U16(1).U16(2);
    return B.Bytes();
}

TEST(FontReader, CodeMapFormatsAndTheirPrecedence) {
    // Out of order, the first segment that ends at or after a code answers
    // for it: 'C' stops at M..N, which does not hold it, before C..D.
    const std::vector<TCmapSegment> OutOfOrder = {
        {'M', 'N', 10 - 'M'}, {'O', 'P', 20 - 'O'}, {'A', 'B', 30 - 'A'}, {'C', 'D', 40 - 'C'}};
    // A also stops at M..N and gets 0. N is one past M and so gets 10 + 1 = 11, and O is found
    // because no earlier segment ends at or after it.
    const std::vector<std::pair<uint32_t, uint16_t>> OutOfOrderGlyphs = {{'C', 0}, {'A', 0}, {'N', 11}, {'O', 20}};
    // Deltas are written as the first glyph less the first code. Where two subtables hold the same
    // codes they give different glyphs, so the answer shows which one was used: C is 202 through
    // format 12 and would be 102 through format 4.
    const std::vector<TCmapCase> Cases = {
        SegmentsInOrder("format 4 of many segments in order", false),
        SegmentsInOrder("format 12 of many groups in order", true),
        {"format 4 segments out of order", {CmapFormat4(OutOfOrder)}, true, OutOfOrderGlyphs},
        {"format 12 groups out of order", {CmapFormat12(OutOfOrder)}, true, OutOfOrderGlyphs},
        {"format 12 answers before format 4",
         {CmapFormat4({{'A', 'Z', 100 - 'A'}}), CmapFormat12({{'A', 'Z', 200 - 'A'}, {0x10000, 0x10001, 300 - 0x10000}})},
         true,
         {{'A', 200}, {'C', 202}, {0x10001, 301}, {'a', 0}}},
        {"format 0 answers below 256, even with 0",
         {CmapFormat0({{'A', 7}}), CmapFormat4({{'A', 'Z', 100 - 'A'}, {0x100, 0x101, 50 - 0x100}})},
         true,
         {{'A', 7}, {'B', 0}, {0x101, 51}}},
        {"FFFF never maps through format 4", {CmapFormat4({{'A', 'A', 5}}, 5)}, true, {{'A', 'A' + 5}, {0xFFFF, 0}}},
        {"glyphs beyond the glyph count map to 0", {CmapFormat4({{'A', 'B', 60000}})}, true, {{'A', 0}, {'B', 0}}},
        {"format 4 glyph array cut by the table's end: the codes past it map to 0", {CmapFormat4CutGlyphArray()},
         true,
         {{'A', 1}, {'B', 2}, {'C', 0}, {'D', 0}}},
        {"format 0 alone is not enough", {CmapFormat0({{'A', 7}})}, false, {}},
        {"format 4 whose segments run past the table", {CmapFormat4({{'A', 'Z', 5}}).substr(0, 20)}, false, {}},
        {"format 12 whose group count runs past the table",
         {CmapFormat12({{'A', 'Z', 5}}).substr(0, 12) + std::string("\xFF\xFF\xFF\xFF", 4) +
          CmapFormat12({{'A', 'Z', 5}}).substr(16)},
         false,
         {}},
    };
    for (const TCmapCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFontBytes Font(SansRegular);
        // Everything but the code map stays whole, so a load that fails does so because of the
        // map.
        Font.ReplaceTable("cmap", CmapTable(Case.Subtables));
        TFontReader Reader;
        ASSERT_EQ(LoadFontBytes(Reader, Font.Bytes()), Case.Loads);
        for (const auto& [Code, Glyph] : Case.Expected) EXPECT_EQ(Reader.GlyphIndexOf(Code), Glyph) << Code;
    }
}

TEST(FontReader, CodeMapSubtableOutsideItsTableIsSkipped) {
    TFontBytes Font(SansRegular);
    std::string Cmap = CmapTable({CmapFormat4({{'A', 'Z', 5}})});
    // The map's header takes 4 bytes and the platform and encoding of the first record another 4,
    // so byte 8 is the highest byte of the offset. With 0x7F there, the offset is close to 2 GB.
    Cmap[8] = '\x7F';  // the subtable's offset, now far beyond the table
    Font.ReplaceTable("cmap", Cmap);
    TFontReader Reader;
    // It was the font's only subtable, so with it skipped there is no code map left to load with.
    EXPECT_FALSE(LoadFontBytes(Reader, Font.Bytes()));
}

// ---- Malformed fonts -------------------------------------------------------------------

uint16_t GlyphOf(const char* File, uint32_t Code) { return LoadFontFile(File)->GlyphIndexOf(Code); }

struct TMalformedCase {
    const char* Name;
    // Damages its own copy of the font, so the cases do not affect one another.
    std::function<void(TFontBytes&)> Change;
    // False where the reader cannot do without the table; true for kerning, names and long
    // metrics, whose damage costs only the values they hold.
    bool Loads;
};

TEST(FontReader, MalformedTablesFailTheLoadOrAreIgnored) {
    // The first case is why an end must not be computed in 32 bits: 0xFFFFFF00 + 0x200 wraps to
    // 0x100, which would seem to lie inside the file.
    const std::vector<TMalformedCase> Cases = {
        {"a table whose end wraps past 4 GB",
         [](TFontBytes& F) { F.SetTableBounds("cmap", 0xFFFFFF00, 0x200); }, false},
        {"loca shorter than the glyph count", [](TFontBytes& F) { F.SetTableBounds("loca", F.Table("loca").Offset, 8); },
         false},
        {"no glyf table", [](TFontBytes& F) { F.RenameTable("glyf", "glyp"); }, false},
        {"no name table", [](TFontBytes& F) { F.RenameTable("name", "nama"); }, false},
        {"a head without its magic number", [](TFontBytes& F) { F.Put32(F.Table("head").Offset + 12, 0); }, false},
        {"maxp version 0.5", [](TFontBytes& F) { F.Put32(F.Table("maxp").Offset, 0x5000); }, false},
        {"hmtx running past the data",
         [](TFontBytes& F) { F.SetTableBounds("hmtx", F.Table("hmtx").Offset, 0x7FFFFFFF); }, false},
        {"glyf running past the data",
         [](TFontBytes& F) { F.SetTableBounds("glyf", F.Table("glyf").Offset, F.Table("glyf").Length + 0x10000); },
         false},
        {"a kern pair count running past the table",
         [](TFontBytes& F) { F.Put16(F.Table("kern").Offset + 10, 0xFFFF); }, true},
        {"no long horizontal metrics", [](TFontBytes& F) { F.Put16(F.Table("hhea").Offset + 34, 0); }, true},
        {"name strings outside the name table",
         [](TFontBytes& F) {
             const uint32_t Name = F.Table("name").Offset;
             // Records of 12 bytes follow a header of 6, and the last two bytes of a record, at
             // 10, are the offset of its string.
             for (uint32_t I = 0; I < F.Get16(Name + 2); ++I) F.Put16(Name + 6 + 12 * I + 10, 0xFFF0);
         },
         true},
        {"a name record count running past the table", [](TFontBytes& F) { F.Put16(F.Table("name").Offset + 2, 0xFFFF); },
         true},
    };
    for (const TMalformedCase& Case : Cases)
        for (const bool InPlace : {false, true}) {
            // Each change is tried with both ways of loading, as one reads the caller's bytes and
            // the other a copy, and both must come to the same result.
            SCOPED_TRACE(testing::Message() << Case.Name << (InPlace ? ", read in place" : ", from a stream"));
            TFontBytes Font(SansRegular);
            Case.Change(Font);
            TFontReader Reader;
            // Kept under a name, because a reader that reads in place goes on using these bytes
            // after the load call has returned.
            const std::string& Bytes = Font.Bytes();
            ASSERT_EQ(InPlace ? Reader.LoadFromMemory(Bytes.data(), Bytes.size()) : LoadFontBytes(Reader, Bytes),
                      Case.Loads);
            int32_t NextX;
            TGlyphInfo Glyph;
            EXPECT_EQ(Reader.GetGlyphInfo('A', NextX, Glyph), Case.Loads);
            // A failed load must leave nothing of the tables that were read before the bad one, so
            // the units and the weight are back at 0.
            if (!Case.Loads) {
                EXPECT_FALSE(Reader.IsValidFontFormat());
                EXPECT_EQ(Reader.FontInfo().unitsPerEm, 0);
                EXPECT_EQ(Reader.Weight(), 0);
            }
        }
}

TEST(FontReader, TruncatedFontsFail) {
    const std::string Bytes = FontFileBytes(SansRegular);
    // The cuts fall at different stages: no bytes at all, the 12-byte header alone, a directory
    // broken off after five of its 16-byte entries, and half of the file.
    for (size_t Length : {size_t(0), size_t(12), size_t(100), Bytes.size() / 2}) {
        TFontReader Reader;
        EXPECT_FALSE(LoadFontBytes(Reader, Bytes.substr(0, Length))) << Length;
        // A string of its own, for the in-place load needs bytes that stay where they are.
        const std::string Truncated = Bytes.substr(0, Length);
        EXPECT_FALSE(Reader.LoadFromMemory(Truncated.data(), Truncated.size())) << Length << ", read in place";
    }
    TFontReader Reader;
    // A null pointer has to fail whatever size comes with it.
    EXPECT_FALSE(Reader.LoadFromMemory(nullptr, Bytes.size()));
    EXPECT_FALSE(Reader.IsValidFontFormat());
}

// What a reader reads of a font: every glyph's raw contours and kerning pairs.
void ExpectSameGlyphsAndKerning(TFontReader& Expected, TFontReader& Actual) {
    ASSERT_EQ(Actual.NumGlyphs(), Expected.NumGlyphs());
    for (uint16_t Glyph = 0; Glyph < Expected.NumGlyphs(); ++Glyph) {
        SCOPED_TRACE(Glyph);
        TFontTable_Glyf Header;
        // The headers are not compared, so both calls can write to the same variable.
        const TPathsEx Want = Expected.ReadGlyph(Glyph, Header), Have = Actual.ReadGlyph(Glyph, Header);
        ASSERT_EQ(Have.size(), Want.size());
        for (size_t P = 0; P < Want.size(); ++P) {
            ASSERT_EQ(Have[P].size(), Want[P].size());
            for (size_t I = 0; I < Want[P].size(); ++I) EXPECT_TRUE(PointsEqual(Have[P][I].pt, Want[P][I].pt));
        }
        // Kerning is compared entry by entry, so the two readers must also agree on the order of
        // the pairs.
        const TArrayOfTKern WantKerns = Expected.KernListOf(Glyph), HaveKerns = Actual.KernListOf(Glyph);
        ASSERT_EQ(HaveKerns.size(), WantKerns.size());
        for (size_t K = 0; K < WantKerns.size(); ++K) {
            EXPECT_EQ(HaveKerns[K].rightGlyphIdx, WantKerns[K].rightGlyphIdx);
            EXPECT_EQ(HaveKerns[K].kernValue, WantKerns[K].kernValue);
        }
    }
}

// The caller's bytes are read where they lie for as long as the font is
// loaded; a stream's are copied, so that the stream may change or go.
TEST(FontReader, MemoryIsReadInPlaceAndAStreamIsCopied) {
    const TFontBytes Font(SansRegular);
    // A separate copy, because it is changed further down while Font goes on showing the original
    // bytes.
    std::string Bytes = Font.Bytes();
    // The kern table's header is 4 bytes and its subtable's 14, so the pairs start at 18. Each
    // takes six bytes: left glyph, right glyph and value.
    const uint32_t FirstPair = Font.Table("kern").Offset + 18;
    const auto Left = uint16_t(Font.Get16(FirstPair)), Right = uint16_t(Font.Get16(FirstPair + 2));
    TFontReader InPlace, Copied;
    ASSERT_TRUE(InPlace.LoadFromMemory(Bytes.data(), Bytes.size()));
    {
        TMemoryStream Stream;
        Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
        ASSERT_TRUE(Copied.LoadFromStream(&Stream));
        // Spoils the stream's bytes before the stream goes. A reader that still pointed at them
        // would then give wrong glyphs, where freed but unchanged memory might have let the test
        // pass.
        std::fill_n(static_cast<Byte*>(Stream.Memory()), Bytes.size(), Byte(0xAB));
    }
    // Has to run before Bytes is changed, as that sets the two readers apart.
    ExpectSameGlyphsAndKerning(InPlace, Copied);

    // Asks the reader for its list anew each time, so the result reflects the bytes as they are at
    // that moment.
    const auto ValueOf = [&](TFontReader& Reader) {
        const TArrayOfTKern Pairs = Reader.KernListOf(Left);
        const auto Pair =
            std::find_if(Pairs.begin(), Pairs.end(), [&](const TKern& K) { return K.rightGlyphIdx == Right; });
        return Pair == Pairs.end() ? 0 : Pair->kernValue;
    };
    const int32_t Before = ValueOf(Copied);
    // Must differ from 0, which is also what ValueOf returns when the pair is missing.
    ASSERT_NE(Before, 0);
    // The value is in bytes 4 and 5 of the pair, high byte first, so these two read as 0x1234.
    Bytes[FirstPair + 4] = char(0x12);
    Bytes[FirstPair + 5] = char(0x34);
    EXPECT_EQ(ValueOf(InPlace), 0x1234) << "the caller's changed bytes";
    EXPECT_EQ(ValueOf(Copied), Before) << "the copy's";
}

// Every pair of the kern table, found under its left glyph: the first
// glyph's and the last's among them.
TEST(FontReader, EveryKernPairIsFoundUnderItsLeftGlyph) {
    for (const char* File : {SansRegular, "DejaVuSans.ttf"}) {
        SCOPED_TRACE(File);
        const TFontBytes Font(File);
        const auto Reader = LoadFontFile(File);
        const uint32_t Kern = Font.Table("kern").Offset, Count = Font.Get16(Kern + 10);
        ASSERT_GT(Count, 0u);
        // Expected lists sorted from the raw table, one for each glyph, with the pairs in the
        // table's order. A left glyph beyond the count makes at() throw instead of writing outside
        // the vector.
        std::vector<TArrayOfTKern> ByLeft(Reader->NumGlyphs());
        for (uint32_t I = 0; I < Count; ++I) {
            const uint32_t At = Kern + 18 + 6 * I;
            // Glyph numbers are unsigned, but the value is signed: most pairs that move closer are
            // stored as large 16-bit numbers.
            ByLeft.at(Font.Get16(At)).push_back({int32_t(Font.Get16(At + 2)), int16_t(Font.Get16(At + 4))});
        }
        // Goes over all glyphs, not only those with pairs, so a glyph without any must give an
        // empty list.
        for (uint16_t Glyph = 0; Glyph < Reader->NumGlyphs(); ++Glyph) {
            const TArrayOfTKern Pairs = Reader->KernListOf(Glyph);
            ASSERT_EQ(Pairs.size(), ByLeft[Glyph].size()) << "glyph " << Glyph;
            for (size_t K = 0; K < Pairs.size(); ++K) {
                EXPECT_EQ(Pairs[K].rightGlyphIdx, ByLeft[Glyph][K].rightGlyphIdx) << "glyph " << Glyph;
                EXPECT_EQ(Pairs[K].kernValue, ByLeft[Glyph][K].kernValue) << "glyph " << Glyph;
            }
        }
    }
}

TEST(FontReader, NoLongMetricsGiveZeroAdvances) {
    TFontBytes Font(SansRegular);
    // This field is the number of long metrics. Glyphs beyond it normally take the last advance
    // there is; with none at all, there is nothing to take.
    Font.Put16(Font.Table("hhea").Offset + 34, 0);
    TFontReader Reader;
    ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    // Preset to -1, so that the 0 below is known to have been written.
    int32_t NextX = -1;
    TGlyphInfo Glyph;
    ASSERT_TRUE(Reader.GetGlyphInfo('W', NextX, Glyph));
    EXPECT_EQ(NextX, 0);
    // The outline does not depend on the advances and must survive their loss.
    EXPECT_FALSE(Glyph.paths.empty());
}

TEST(FontReader, CompositeReferringToItselfEnds) {
    const uint16_t Aacute = GlyphOf(SansRegular, 0xC1);
    TFontBytes Font(SansRegular);
    const uint32_t At = Font.GlyphData(Aacute);
    ASSERT_LT(int16_t(Font.Get16(At)), 0) << "a composite glyph";
    // In a composite glyph the 10-byte header is followed by the first component's flags and then,
    // at 12, by its glyph number.
    Font.Put16(At + 12, Aacute);  // the first component is the glyph itself
    TFontReader Reader;
    ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    int32_t NextX;
    TGlyphInfo Glyph;
    // Following the reference without a limit would recurse until the stack ran out. The call
    // still succeeds, since the code has its glyph and metrics, but the outline is refused as a
    // whole.
    EXPECT_TRUE(Reader.GetGlyphInfo(0xC1, NextX, Glyph));
    EXPECT_TRUE(Glyph.paths.empty());
}

TEST(FontReader, ComponentBeyondTheGlyphCountRefusesTheGlyph) {
    const uint16_t Aacute = GlyphOf(SansRegular, 0xC1);
    TFontBytes Font(SansRegular);
    const uint32_t At = Font.GlyphData(Aacute);
    ASSERT_LT(int16_t(Font.Get16(At)), 0) << "a composite glyph";
    // Glyph numbers run from 0 to the count less one, so the count itself is the smallest number
    // that is out of range.
    Font.Put16(At + 12, Font.Get16(Font.Table("maxp").Offset + 4));  // the first component: numGlyphs
    TFontReader Reader;
    ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    int32_t NextX;
    TGlyphInfo Glyph;
    // The load and the call both succeed: a bad component costs this one glyph its outline, not
    // the font.
    ASSERT_TRUE(Reader.GetGlyphInfo(0xC1, NextX, Glyph));
    EXPECT_TRUE(Glyph.paths.empty()) << "not the accent alone";
}

TEST(FontReader, KernPairsBeyondTheGlyphCountAreDropped) {
    TFontBytes Font(SansRegular);
    const uint32_t FirstPair = Font.Table("kern").Offset + 18;
    const uint16_t Left = uint16_t(Font.Get16(FirstPair));
    const uint16_t NumGlyphs = uint16_t(Font.Get16(Font.Table("maxp").Offset + 4));
    // Two pairs are damaged with the same number, the first one past the last glyph: here on the
    // right side, and below on the left.
    Font.Put16(FirstPair + 2, NumGlyphs);  // its right glyph
    // The last pair's left glyph, which keeps the pairs in order.
    const uint32_t LastPair = FirstPair + 6 * (Font.Get16(Font.Table("kern").Offset + 10) - 1);
    Font.Put16(LastPair, NumGlyphs);
    TFontReader Reader;
    ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    const TArrayOfTKern Pairs = Reader.KernListOf(Left);
    // The left glyph keeps its other pairs, so only the bad one is dropped. Without this check an
    // empty list would pass the loop below without a comparison.
    EXPECT_FALSE(Pairs.empty());
    for (const TKern& Pair : Pairs) EXPECT_LT(Pair.rightGlyphIdx, NumGlyphs);
    // The bytes do hold a pair under this number, but a glyph that does not exist has no kerning.
    EXPECT_TRUE(Reader.KernListOf(NumGlyphs).empty());
}

TEST(FontReader, ContourEndsThatDoNotIncreaseGiveNoOutline) {
    const uint16_t B = GlyphOf(SansRegular, 'B');
    TFontBytes Font(SansRegular);
    const uint32_t At = Font.GlyphData(B);
    ASSERT_GE(int16_t(Font.Get16(At)), 2) << "a glyph of several contours";
    // The last point numbers of the contours start at 10, two bytes each. A contour's size is its
    // end less the end before it, so equal ends leave the second with no points.
    Font.Put16(At + 12, Font.Get16(At + 10));  // the second contour ends where the first does
    TFontReader Reader;
    ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    int32_t NextX;
    TGlyphInfo Glyph;
    ASSERT_TRUE(Reader.GetGlyphInfo('B', NextX, Glyph));
    // The whole glyph is refused, not just the contour that went wrong.
    EXPECT_TRUE(Glyph.paths.empty());
}

TEST(FontReader, WeightOfAFontWhoseGHasNoOutline) {
    const uint16_t G = GlyphOf(SansRegular, 'G');
    TFontBytes Font(SansRegular);
    // The short form keeps two bytes for each glyph, and the positions computed below are right
    // for that form only.
    ASSERT_EQ(Font.Get16(Font.Table("head").Offset + 50), 0u) << "short loca";
    const uint32_t Loca = Font.Table("loca").Offset;
    // A glyph's length is the next entry less its own, so making the two equal empties G. The
    // glyph after it now starts too early, which this test does not look at.
    Font.Put16(Loca + 2 * (G + 1), Font.Get16(Loca + 2 * G));
    TFontReader Reader;
    ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    // With no outline to measure, the weight is the lowest there is.
    EXPECT_EQ(Reader.Weight(), 100);
}

// ---- Small fonts built glyph by glyph ------------------------------------------------

std::unique_ptr<TFontReader> LoadTestFont(const TTestFont& Font) {
    auto Reader = std::make_unique<TFontReader>();
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. After a
    // failed load the caller gets the empty reader and the failure is on record.
    EXPECT_TRUE(LoadFontBytes(*Reader, Font.Bytes()));
    return Reader;
}

// The glyph's raw contours as points, on-curve flags left out.
TPathsD RawPoints(TFontReader& Reader, uint16_t Glyph) {
    TFontTable_Glyf Header;
    TPathsD Result;
    for (const TPathEx& Contour : Reader.ReadGlyph(Glyph, Header)) {
        // Each contour gets a path of its own, so the counts in the tests below are counts of
        // contours.
        Result.emplace_back();
        for (const TPointEx& P : Contour) Result.back().push_back(P.pt);
    }
    return Result;
}

TEST(FontReader, ComponentOffsetsAreScaledAsTheirFlagsSay) {
    struct TCase {
        const char* Name;
        // 0x0008 announces one scale and 0x0040 separate scales for x and y. 0x0800 asks for a
        // scaled offset and 0x1000 for an unscaled one.
        uint16_t Flags;
        std::vector<double> Transform;
        TPathD Expected;  // the 10-unit square placed by the offset (100, 40)
    };
    // At half size the square shrinks from 10 to 5 either way; the flags decide only where it
    // stands. A scaled offset of (100, 40) becomes (50, 20), an unscaled one stays. With neither
    // offset flag it is scaled, and with both the unscaled one wins.
    const TCase Cases[] = {
        {"no scale", 0, {}, {{100, 40}, {110, 40}, {110, 50}, {100, 50}}},
        {"half size, offset unscaled (0x1000)", 0x1008, {0.5}, {{100, 40}, {105, 40}, {105, 45}, {100, 45}}},
        {"half size, offset scaled (0x0800)", 0x0808, {0.5}, {{50, 20}, {55, 20}, {55, 25}, {50, 25}}},
        {"half size, no offset flag: scaled", 0x0008, {0.5}, {{50, 20}, {55, 20}, {55, 25}, {50, 25}}},
        {"both flags: unscaled", 0x1808, {0.5}, {{100, 40}, {105, 40}, {105, 45}, {100, 45}}},
        {"x and y scales, offset unscaled", 0x1040, {1.5, 0.5}, {{100, 40}, {115, 40}, {115, 45}, {100, 45}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestFont Font;
        // The entries are numbered from 1, so the composite names the square as 1 and is itself
        // glyph 2.
        Font.Glyphs = {{SimpleGlyph({SquareContour(10)})}, {CompositeGlyph({{1, 100, 40, C.Flags, C.Transform}})}};
        const auto Reader = LoadTestFont(Font);
        ExpectPaths(RawPoints(*Reader, 2), {C.Expected});
    }
}

TEST(FontReader, ContoursStartOnTheCurve) {
    struct TCase {
        const char* Name;
        TTestContour Contour;
        TPointD Start;
        TPathD Through;  // on-curve points the outline passes, in order
    };
    // A contour that begins off the curve starts at its last point if that is on the curve,
    // otherwise halfway between the two: (0, 100) and (0, 0) give (0, 50). In the third case the
    // start is also the last point to pass, so the outline has to come back to it.
    const TCase Cases[] = {
        {"first point on the curve",
         {{0, 0, true}, {100, 0, false}, {100, 100, true}, {0, 100, true}},
         {0, 0},
         {{100, 100}, {0, 100}}},
        {"first point off, last on",
         {{0, 0, false}, {100, 0, true}, {100, 100, true}, {0, 100, true}},
         {0, 100},
         {{100, 0}, {100, 100}}},
        {"every point off: the implied points",
         {{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}},
         {0, 50},
         {{50, 0}, {100, 50}, {50, 100}, {0, 50}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestFont Font;
        Font.Glyphs = {{SimpleGlyph({C.Contour})}};
        const auto Reader = LoadTestFont(Font);
        int32_t NextX;
        TGlyphInfo Glyph;
        ASSERT_TRUE(Reader->GetGlyphInfo('A', NextX, Glyph));
        ASSERT_EQ(Glyph.paths.size(), 1u);
        const TPathD& Path = Glyph.paths[0];
        EXPECT_TRUE(PointsEqual(Path.front(), C.Start)) << Path.front().X << ", " << Path.front().Y;
        size_t Next = 0;
        for (const TPointD& P : Path) {
            // Moves on only when the next wanted point turns up, so other points may lie between,
            // but the order has to hold.
            if (Next < C.Through.size() && PointsEqual(P, C.Through[Next])) ++Next;
            // Off-curve points are control points, never on the outline.
            for (const TTestPoint& Control : C.Contour)
                EXPECT_FALSE(!Control.OnCurve && PointsEqual(P, {double(Control.X), double(Control.Y)}));
        }
        EXPECT_EQ(Next, C.Through.size()) << "passes through the on-curve points in order";
    }
}

TEST(FontReader, GlyphsAreReadWithinTheirOwnBytes) {
    // Glyph 1 claims 8 points but holds 4; glyph 2's bytes follow it.
    std::string Short = SimpleGlyph({SquareContour(10)});
    // Byte 11 is the low byte of the contour's last point number, after a header of 10 bytes. A 7
    // there makes it eight points.
    Short[11] = 7;
    TTestContour Big;
    // Glyph 2 must be sound, so that a reader running on into its bytes would find believable
    // flags and coordinates there, and no error of their own.
    for (int16_t I = 0; I < 20; ++I) Big.push_back({int16_t(I * 5), int16_t(I % 2 * 5), true});
    TTestFont Font;
    Font.Glyphs = {{Short}, {SimpleGlyph({Big})}};
    const auto Reader = LoadTestFont(Font);
    EXPECT_TRUE(RawPoints(*Reader, 1).empty());
    const TPathsD Neighbour = RawPoints(*Reader, 2);
    ASSERT_EQ(Neighbour.size(), 1u);
    // The refusal of glyph 1 leaves its neighbour whole.
    EXPECT_EQ(Neighbour[0].size(), 20u);
}

// The font with its table Tag moved to the end of the bytes, so that its
// last byte is the font's last.
std::string WithTableLast(std::string Font, const std::string& Tag) {
    // Reads four bytes, highest first. The cast to Byte comes before the widening, because a char
    // may be signed and a negative one would fill the upper bits with ones.
    const auto At = [&Font](size_t Pos) {
        return uint32_t(Byte(Font[Pos])) << 24 | uint32_t(Byte(Font[Pos + 1])) << 16 |
               uint32_t(Byte(Font[Pos + 2])) << 8 | Byte(Font[Pos + 3]);
    };
    // Directory entries of 16 bytes follow the 12-byte header, each with its tag first, the
    // table's offset at 8 and its length at 12.
    for (size_t Entry = 12; Entry + 16 <= Font.size(); Entry += 16)
        if (Font.compare(Entry, 4, Tag) == 0) {
            const std::string Table = Font.substr(At(Entry + 8), At(Entry + 12));
            // The bytes' present size is where the appended table will start. The old table stays
            // where it is, so no other offset changes; only this entry points to the new place.
            const std::string Offset = TBigEndianBytes().U32(uint32_t(Font.size())).Bytes();
            Font.replace(Entry + 8, 4, Offset);
            return Font + Table;
        }
    ADD_FAILURE() << "no table " << Tag;
    return Font;
}

TEST(FontReader, CoordinatesOfEveryKindUpToTheLastByteOfTheFont) {
    // One contour of four points on the curve: x a word (+300), a byte
    // (+20), a negative byte (-50), unchanged; y unchanged, a word (-400), a
    // byte (+7), a negative byte (-255), which is the font's last byte.
    TBigEndianBytes Glyph;
    // One contour, its bounding box, the last point number 3 and no instructions. The box agrees
    // with the points expected below: x from 270 to 320, y from -648 to 0.
    Glyph.U16(1).U16(270).U16(uint16_t(-648)).U16(320).U16(0).U16(3).U16(0);
    // One flag a point. 0x02 and 0x04 say that x or y is a single byte, whose sign is then given
    // by 0x10 or 0x20, set for plus. Without the byte form, the same bits mean that the coordinate
    // is unchanged and not stored.
    Glyph.U8(0x21).U8(0x13).U8(0x27).U8(0x15);
    // All the x values come before the y values, and each is a difference from the point before: x
    // goes 300, 320, 270, 270.
    Glyph.U16(300).U8(20).U8(50);
    // y goes 0, -400, -393, -648.
    Glyph.U16(uint16_t(-400)).U8(7).U8(255);
    TTestFont Font;
    Font.Glyphs = {{Glyph.Bytes()}};
    const std::string Bytes = WithTableLast(Font.Bytes(), "glyf");
    // Held in a block of exactly its size, so that a read past it is caught.
    const std::vector<char> Exact(Bytes.begin(), Bytes.end());
    TFontReader Reader;
    ASSERT_TRUE(Reader.LoadFromMemory(Exact.data(), Exact.size()));
    ExpectPaths(RawPoints(Reader, 1), {{{300, 0}, {320, -400}, {270, -393}, {270, -648}}});
}

// A one-contour glyph of Points points at the origin, all on the curve, its
// flags repeated 256 at a time and no coordinate written.
std::string PointsAtTheOrigin(uint32_t Points) {
    TBigEndianBytes B;
    // The last point number is Points - 1 in 16 bits, so 65,536 points are the most a glyph can
    // declare.
    B.U16(1).U16(0).U16(0).U16(0).U16(0).U16(Points - 1).U16(0);
    // Each run is a flag and the number of further repeats, so 256 points are the flag and 255.
    // 1,000 points take three full runs and one of 232: 8 bytes after the 14 of the header.
    for (uint32_t Left = Points; Left > 0; Left -= std::min<uint32_t>(Left, 256))
        B.U8(0x39).U8(std::min<uint32_t>(Left, 256) - 1);  // on the curve, x and y unchanged, repeated
    return B.Bytes();
}

TEST(FontReader, PointCountsAreCheckedBeforeTheContoursAreMade) {
    struct TCase {
        const char* Name;
        std::vector<TTestGlyph> Glyphs;  // glyph 1 is read
        size_t Points;
        // Sets the limit on memory, so that a refused glyph must not have made room for its
        // declared points first.
        size_t MostBytes;  // allocated by the reading
    };
    // 65,536 points declared and 1,112 flags, one a point: bytes that could
    // hold that many points, but do not.
    const std::string Damaged = PointsAtTheOrigin(65536).substr(0, 14) + std::string(1112, '\x31');
    // The first case shows that few bytes alone are no reason to refuse. In the second, 86 bytes
    // follow the header, which are 43 runs of at most 256 points: 11,008, far fewer than the
    // 65,536 declared.
    const TCase Cases[] = {
        {"many points in few bytes", {{PointsAtTheOrigin(1000)}}, 1000, 100 << 10},
        {"more points than the glyph's bytes can hold", {{PointsAtTheOrigin(65536).substr(0, 100)}}, 0, 64 << 10},
        // The budget of a glyph pays for three such readings.
        {"a composite naming a damaged glyph again and again",
         {{CompositeGlyph(std::vector<TTestComponent>(2000, {2, 0, 0}))}, {Damaged}},
         0,
         8 << 20},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestFont Font;
        Font.Glyphs = C.Glyphs;
        const auto Reader = LoadTestFont(Font);
        // Taken after the font has loaded, so the difference is what the reading allocates, the
        // copy made by RawPoints included.
        const size_t Before = AllocatedBytes();
        const TPathsD Points = RawPoints(*Reader, 1);
        EXPECT_LT(AllocatedBytes() - Before, C.MostBytes);
        // A refused glyph has no contour to count, hence the 0 for an empty result.
        EXPECT_EQ(Points.empty() ? 0 : Points[0].size(), C.Points);
    }
}

TEST(FontReader, CompositesReferringBackToThemselvesAreRefused) {
    struct TCase {
        const char* Name;
        std::vector<TTestGlyph> Glyphs;  // glyph 1 is a square; glyph 2 is read
        size_t Contours;
    };
    const std::string Square10 = SimpleGlyph({SquareContour(10)});
    // In the second case glyph 2 leads to 3 and 3 back to 2. A component used twice is not a loop,
    // so a check that merely remembered the glyphs already read would wrongly refuse the third. A
    // refused composite loses its sound square too, hence 0 and not 1.
    const TCase Cases[] = {
        {"a component is the glyph itself", {{Square10}, {CompositeGlyph({{1, 0, 0}, {2, 20, 0}})}}, 0},
        {"through another composite",
         {{Square10}, {CompositeGlyph({{1, 0, 0}, {3, 20, 0}})}, {CompositeGlyph({{2, 0, 20}})}},
         0},
        {"the same component twice", {{Square10}, {CompositeGlyph({{1, 0, 0}, {1, 20, 0}})}}, 2},
        {"a composite of a composite", {{Square10}, {CompositeGlyph({{3, 0, 0}})}, {CompositeGlyph({{1, 20, 0}})}},
         1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestFont Font;
        Font.Glyphs = C.Glyphs;
        const auto Reader = LoadTestFont(Font);
        EXPECT_EQ(RawPoints(*Reader, 2).size(), C.Contours);
    }
}

TEST(FontReader, OutlinesStandAtTheirLeftSideBearing) {
    for (const TSideBearingCase& C : SideBearingCases()) {
        SCOPED_TRACE(C.Name);
        const TGlyphInfo Glyph = MadeFontGlyph(C.Font, 'A');
        const TRectD Bounds = PathsBoundsD(Glyph.paths);
        EXPECT_EQ(Bounds.Left, C.Left);
        // The square is 10 wide, so the bearing may move the outline but not stretch it.
        EXPECT_EQ(Bounds.Right, C.Left + 10);
        // The outline is moved, but the header is not adjusted to match.
        EXPECT_EQ(Glyph.glyf.xMin, C.XMin) << "the header as the glyph has it";
    }
}

TEST(FontReader, DamagedGlyphsAreRefused) {
    for (const TDamagedGlyphCase& C : DamagedGlyphCases()) {
        SCOPED_TRACE(C.Name);
        const TGlyphInfo Glyph = MadeFontGlyph(C.Font, 'A');
        // The code still maps to its glyph, so the refusal concerns the outline alone.
        EXPECT_EQ(Glyph.glyphIdx, 1);
        EXPECT_TRUE(Glyph.paths.empty());
        // Reads the same glyph without GetGlyphInfo, to show that the contours are refused where
        // they are read.
        const auto Reader = LoadTestFont(C.Font);
        EXPECT_TRUE(RawPoints(*Reader, 1).empty());
        EXPECT_EQ(RawPoints(*Reader, 2).size(), 1u) << "the square beside it";
    }
}

TEST(FontReader, AnInfoReadAgainHoldsTheNewGlyphAlone) {
    // Two squares; one curved contour; no outline; a square shifted by its
    // bearing; two squares again.
    TTestContour Inner = SquareContour(4);
    // Moves the 4-unit square to 3 to 7 on both axes, inside the square of 10.
    for (TTestPoint& P : Inner) P.X = int16_t(P.X + 3), P.Y = int16_t(P.Y + 3);
    const std::string TwoSquares = SimpleGlyph({SquareContour(10), Inner});
    TTestFont Font;
    Font.Glyphs = {{TwoSquares},
                   {SimpleGlyph({{{0, 0, true}, {50, 80, false}, {100, 0, true}}})},
                   {""},
                   {SimpleGlyph({SquareContour(10)}), 7},
                   {TwoSquares}};
    const auto Reader = LoadTestFont(Font);
    int32_t NextX;
    // Declared outside the loop, so each call finds what the glyph before left in it.
    TGlyphInfo Reused;
    // The contour count goes 2, 1, 0, 1, 2, 2, so it falls as well as rises: paths left over from
    // a longer glyph would show after the shorter one.
    for (const uint32_t Code : {'A', 'B', 'C', 'D', 'E', 'A'}) {
        SCOPED_TRACE(char(Code));
        // An info not used before, as the measure for the reused one.
        TGlyphInfo Fresh;
        ASSERT_TRUE(Reader->GetGlyphInfo(Code, NextX, Fresh));
        ASSERT_TRUE(Reader->GetGlyphInfo(Code, NextX, Reused));
        ExpectPaths(Reused.paths, Fresh.paths);
        EXPECT_EQ(Reused.glyphIdx, Fresh.glyphIdx);
    }
}

TEST(FontReader, TypographicMetricsWhenTheFontAsksForThem) {
    // OS/2 of 78 bytes: fsSelection at 62, typographic ascender, descender
    // and line gap at 68.
    const auto OS2 = [](uint16_t FsSelection, size_t Length) {
        std::string Table(78, '\0');
        // From 62 on: two bytes of selection bits and four bytes left at zero, which brings the
        // three metrics to 68, 70 and 72. The descender is stored negative.
        const std::string Fields = TBigEndianBytes().U16(FsSelection).U32(0).U16(900).U16(uint16_t(-300)).U16(50).Bytes();
        Table.replace(62, Fields.size(), Fields);
        // Cut after the fields are in place. At 70 bytes the ascender is still complete, but the
        // other two are gone.
        Table.resize(Length);
        return Table;
    };
    struct TCase {
        const char* Name;
        std::string OS2;
        int32_t Ascent, Descent, LineGap;
    };
    // The three values change together. The table cut short holds a whole ascender of 900, yet the
    // result is 800, 200 and 90, not a mixture of both sets.
    const TCase Cases[] = {
        {"no OS/2 table", "", 800, 200, 90},
        {"typographic metrics asked for (bit 7)", OS2(0x80, 78), 900, 300, 50},
        {"not asked for", OS2(0x40, 78), 800, 200, 90},
        {"asked for by a table too short to hold them", OS2(0x80, 70), 800, 200, 90},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestFont Font;
        Font.Glyphs = {{SimpleGlyph({SquareContour(10)})}};
        Font.OS2 = C.OS2;
        const TFontInfo Info = LoadTestFont(Font)->FontInfo();
        EXPECT_EQ(Info.ascent, C.Ascent);
        EXPECT_EQ(Info.descent, C.Descent);
        EXPECT_EQ(Info.lineGap, C.LineGap);
    }
}

// ---- Names and dates -------------------------------------------------------------

struct TNameRecord {
    size_t At;  // of the record in the file
    uint32_t PlatformID, LanguageID, NameID;
};

std::vector<TNameRecord> NameRecords(const TFontBytes& Font) {
    const uint32_t Name = Font.Table("name").Offset;
    std::vector<TNameRecord> Records;
    for (uint32_t I = 0; I < Font.Get16(Name + 2); ++I) {
        // Records are 12 bytes long after a header of 6. The position is kept so that a test can
        // change a record where it stands.
        const size_t At = Name + 6 + 12 * I;
        Records.push_back({At, Font.Get16(At), Font.Get16(At + 4), Font.Get16(At + 6)});
    }
    return Records;
}

TEST(FontReader, NamesPreferEnglishRecords) {
    TFontBytes Font(SansRegular);
    const auto Records = NameRecords(Font);
    const auto Find = [&](uint32_t Platform, uint32_t NameID) {
        return *std::find_if(Records.begin(), Records.end(),
                             [&](const TNameRecord& R) { return R.PlatformID == Platform && R.NameID == NameID; });
    };
    // The Windows face name, made German and pointed at the style's text,
    // follows the Macintosh English one in the table.
    const TNameRecord Face = Find(3, 1), Style = Find(3, 2);
    Font.Put16(Face.At + 4, 0x0407);
    // Copies the string's length and offset together, the four bytes at 8. If the German record
    // were used, the face name would be the style's text.
    Font.Put32(Face.At + 8, Font.Get32(Style.At + 8));
    TFontReader Reader;
    ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    EXPECT_EQ(Reader.FontInfo().faceName, "Liberation Sans");
}

TEST(FontReader, ALaterFontWithoutCopyrightHasNone) {
    TFontReader Reader;
    ASSERT_TRUE(LoadFontBytes(Reader, FontFileBytes(SansRegular)));
    ASSERT_FALSE(Reader.FontInfo().copyright.empty());
    ASSERT_FALSE(Reader.FontInfo().manufacturer.empty());
    TFontBytes Font(SansRegular);
    // The records are given another number and not removed, so nothing else in the table moves.
    for (const TNameRecord& Record : NameRecords(Font))
        if (Record.NameID == 0 || Record.NameID == 8) Font.Put16(Record.At + 6, 99);
    // Loads into the same reader, so that a text kept from the first font would be noticed.
    ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    EXPECT_EQ(Reader.FontInfo().copyright, "");
    EXPECT_EQ(Reader.FontInfo().manufacturer, "");
}

TEST(FontReader, HeadDates) {
    struct TDateCase {
        uint16_t Year, Month, Day, Hour, Min, Sec;
    };
    // The start of the count itself, the last second of its first year and the first of the next,
    // a leap day, the day after one, and an ordinary date.
    const TDateCase Cases[] = {{1904, 1, 1, 0, 0, 0},   {1904, 12, 31, 23, 59, 59}, {1905, 1, 1, 0, 0, 1},
                               {1908, 2, 29, 12, 0, 0}, {2008, 3, 1, 6, 30, 0},     {2023, 7, 15, 8, 30, 45}};
    for (const TDateCase& Case : Cases) {
        const TDateTime Expected = EncodeDate(Case.Year, Case.Month, Case.Day) + EncodeTime(Case.Hour, Case.Min, Case.Sec, 0);
        // The font counts seconds from the start of 1904, while a TDateTime counts days. As 1904
        // was a leap year, the third date is 366 * 86,400 + 1 = 31,622,401 seconds. Rounding
        // removes the small error of the fraction of a day.
        const uint64_t Seconds = uint64_t(std::llround((Expected - EncodeDate(1904, 1, 1)) * 86400));
        TFontBytes Font(SansRegular);
        const uint32_t Head = Font.Table("head").Offset;
        // The count is a 64-bit number, written in two halves with the high one first. It is 0 for
        // these dates, as 32 bits last into 2040.
        Font.Put32(Head + 20, uint32_t(Seconds >> 32));
        Font.Put32(Head + 24, uint32_t(Seconds));
        TFontReader Reader;
        ASSERT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
        // The tolerance is in days: 1e-8 is a little under a thousandth of a second.
        EXPECT_NEAR(Reader.FontInfo().dateCreated, Expected, 1e-8) << Case.Year << "-" << Case.Month << "-" << Case.Day;
    }
}

// ---- Notices ------------------------------------------------------------------------

class TNoticeLog : public INotifyRecipient {
public:
    int32_t QueryInterface(const TGUID&, void**) override { return -1; }
    // No counting is done, so the log can be a local variable that no release will free.
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    // Keeps the notices in the order they arrive, repeats included, as the test checks their
    // number and order.
    void ReceiveNotification(TObject*, TRaster32Notification Notify) override { Notices.push_back(Notify); }
    std::vector<TRaster32Notification> Notices;
};

TEST(FontReader, ALoadSendsOneNoticeAndDestroySendsItsOwn) {
    TNoticeLog Log;
    auto Reader = std::make_unique<TFontReader>();
    // Registered before the load, so that a notice sent at any point of it is recorded.
    Reader->AddRecipient(&Log);
    LoadFontBytes(*Reader, FontFileBytes(SansRegular));
    // A single notice for the whole load, however many tables it reads, so recipients do not drop
    // their data several times over.
    EXPECT_EQ(Log.Notices, std::vector<TRaster32Notification>{inStateChange});
    Reader.reset();
    // The first entry is still the load's. Destroying the loaded reader adds a state change and
    // then inDestroy, in that order.
    EXPECT_EQ(Log.Notices, (std::vector<TRaster32Notification>{inStateChange, inStateChange, inDestroy}));
}

}  // namespace
