// The TrueType fonts of the machine (Debian's fonts-liberation and
// fonts-dejavu-core) for the text tests, a font's bytes with a few changes
// made to its tables, for the tests of malformed data, and small fonts built
// glyph by glyph.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Text.h"
#ifdef _WIN32
#include "tests/support/WinePath.h"
#endif

// The face most text tests read.
inline constexpr const char* SansRegular = "LiberationSans-Regular.ttf";

inline std::string FontPath(const std::string& Name) {
    const std::string Folder = Name.rfind("DejaVu", 0) == 0 ? "dejavu" : "liberation";
    return "/usr/share/fonts/truetype/" + Folder + "/" + Name;
}

// A font file's bytes; empty when it cannot be read.
inline std::string FontFileBytes(const std::string& Name) {
#ifdef _WIN32
    std::ifstream File(WinePath(FontPath(Name)).c_str(), std::ios::binary);
#else
    std::ifstream File(FontPath(Name), std::ios::binary);
#endif
    return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

inline bool LoadFontBytes(TFontReader& Reader, const std::string& Bytes) {
    TMemoryStream Stream;
    if (!Bytes.empty()) Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Stream.SetPosition(0);
    return Reader.LoadFromStream(&Stream);
}

// A reader of the named font file; fails the test when it does not load.
inline std::unique_ptr<TFontReader> LoadFontFile(const std::string& Name) {
    auto Reader = std::make_unique<TFontReader>();
    const std::string Bytes = FontFileBytes(Name);
    EXPECT_FALSE(Bytes.empty()) << FontPath(Name) << " is missing (fonts-liberation, fonts-dejavu-core)";
    EXPECT_TRUE(LoadFontBytes(*Reader, Bytes)) << Name;
    return Reader;
}

// Big-endian bytes of a table built by a test.
class TBigEndianBytes {
public:
    TBigEndianBytes& U8(uint32_t V) {
        fBytes.push_back(char(V));
        return *this;
    }
    TBigEndianBytes& U16(uint32_t V) { return U8(V >> 8).U8(V); }
    TBigEndianBytes& U32(uint32_t V) { return U16(V >> 16).U16(V); }
    TBigEndianBytes& Raw(const std::string& Bytes) {
        fBytes += Bytes;
        return *this;
    }
    const std::string& Bytes() const { return fBytes; }
    size_t Size() const { return fBytes.size(); }

private:
    std::string fBytes;
};

// A font file whose table directory can be changed and whose tables can be
// patched or replaced (a replaced table is appended to the file).
class TFontBytes {
public:
    explicit TFontBytes(const std::string& Name) : fBytes(FontFileBytes(Name)) {}

    struct TEntry {
        size_t Directory;  // where the entry lies in the file
        uint32_t Offset, Length;
    };

    TEntry Table(const char* Tag) const {
        const uint32_t Count = Get16(4);
        for (uint32_t I = 0; I < Count; ++I) {
            const size_t At = 12 + 16 * I;
            if (fBytes.compare(At, 4, Tag) == 0) return {At, Get32(At + 8), Get32(At + 12)};
        }
        ADD_FAILURE() << "no table " << Tag;
        return {0, 0, 0};
    }
    // Where a glyph's outline data starts in the file.
    uint32_t GlyphData(uint16_t Glyph) const {
        const bool Long = Get16(Table("head").Offset + 50) != 0;
        const uint32_t Loca = Table("loca").Offset;
        return Table("glyf").Offset + (Long ? Get32(Loca + 4 * Glyph) : 2 * Get16(Loca + 2 * Glyph));
    }
    uint32_t Get16(size_t At) const { return uint32_t(Byte(fBytes[At])) << 8 | Byte(fBytes[At + 1]); }
    uint32_t Get32(size_t At) const { return Get16(At) << 16 | Get16(At + 2); }
    void Put16(size_t At, uint32_t V) {
        fBytes[At] = char(V >> 8);
        fBytes[At + 1] = char(V);
    }
    void Put32(size_t At, uint32_t V) {
        Put16(At, V >> 16);
        Put16(At + 2, V);
    }
    void SetTableBounds(const char* Tag, uint32_t Offset, uint32_t Length) {
        const TEntry Entry = Table(Tag);
        Put32(Entry.Directory + 8, Offset);
        Put32(Entry.Directory + 12, Length);
    }
    void ReplaceTable(const char* Tag, const std::string& Bytes) {
        while (fBytes.size() % 4) fBytes.push_back('\0');
        SetTableBounds(Tag, uint32_t(fBytes.size()), uint32_t(Bytes.size()));
        fBytes += Bytes;
    }
    void RenameTable(const char* Tag, const char* NewTag) { fBytes.replace(Table(Tag).Directory, 4, NewTag); }

    const std::string& Bytes() const { return fBytes; }

private:
    std::string fBytes;
};

// Code-map subtables built by a test.
struct TCmapSegment {
    uint32_t Start, End;
    int32_t Delta;  // glyph = code + Delta
};

inline std::string CmapFormat0(const std::map<uint8_t, uint8_t>& Map) {
    TBigEndianBytes B;
    B.U16(0).U16(262).U16(0);
    for (int Code = 0; Code < 256; ++Code) B.U8(Map.count(uint8_t(Code)) ? Map.at(uint8_t(Code)) : 0);
    return B.Bytes();
}

// The closing segment FFFF..FFFF is added with SentinelDelta.
inline std::string CmapFormat4(std::vector<TCmapSegment> Segments, int32_t SentinelDelta = 1) {
    Segments.push_back({0xFFFF, 0xFFFF, SentinelDelta});
    const uint32_t SegCount = uint32_t(Segments.size());
    TBigEndianBytes B;
    B.U16(4).U16(16 + 8 * SegCount).U16(0).U16(2 * SegCount).U16(0).U16(0).U16(0);
    for (const TCmapSegment& S : Segments) B.U16(S.End);
    B.U16(0);
    for (const TCmapSegment& S : Segments) B.U16(S.Start);
    for (const TCmapSegment& S : Segments) B.U16(uint32_t(S.Delta));
    for (size_t I = 0; I < Segments.size(); ++I) B.U16(0);
    return B.Bytes();
}

inline std::string CmapFormat12(const std::vector<TCmapSegment>& Groups) {
    TBigEndianBytes B;
    B.U16(12).U16(0).U32(16 + 12 * uint32_t(Groups.size())).U32(0).U32(uint32_t(Groups.size()));
    for (const TCmapSegment& G : Groups) B.U32(G.Start).U32(G.End).U32(uint32_t(int32_t(G.Start) + G.Delta));
    return B.Bytes();
}

// A cmap table of Windows Unicode subtables, in the order given.
inline std::string CmapTable(const std::vector<std::string>& Subtables) {
    TBigEndianBytes B;
    B.U16(0).U16(uint32_t(Subtables.size()));
    uint32_t Offset = 4 + 8 * uint32_t(Subtables.size());
    for (const std::string& Sub : Subtables) {
        B.U16(3).U16(1).U32(Offset);
        Offset += uint32_t(Sub.size());
    }
    for (const std::string& Sub : Subtables) B.Raw(Sub);
    return B.Bytes();
}

// ---- Small fonts built by a test --------------------------------------------------

struct TTestPoint {
    int16_t X, Y;
    bool OnCurve;
};
using TTestContour = std::vector<TTestPoint>;

// A simple glyph: its box from its points, no instructions, each flag
// written out and each coordinate as a word.
inline std::string SimpleGlyph(const std::vector<TTestContour>& Contours) {
    int16_t XMin = INT16_MAX, YMin = INT16_MAX, XMax = INT16_MIN, YMax = INT16_MIN;
    for (const TTestContour& Contour : Contours)
        for (const TTestPoint& P : Contour) {
            XMin = std::min(XMin, P.X), YMin = std::min(YMin, P.Y);
            XMax = std::max(XMax, P.X), YMax = std::max(YMax, P.Y);
        }
    TBigEndianBytes B;
    B.U16(uint32_t(Contours.size())).U16(uint16_t(XMin)).U16(uint16_t(YMin)).U16(uint16_t(XMax)).U16(uint16_t(YMax));
    uint32_t Points = 0;
    for (const TTestContour& Contour : Contours) B.U16((Points += uint32_t(Contour.size())) - 1);
    B.U16(0);
    for (const TTestContour& Contour : Contours)
        for (const TTestPoint& P : Contour) B.U8(P.OnCurve ? 1 : 0);
    for (int16_t TTestPoint::*Axis : {&TTestPoint::X, &TTestPoint::Y}) {
        int16_t Last = 0;
        for (const TTestContour& Contour : Contours)
            for (const TTestPoint& P : Contour) {
                B.U16(uint16_t(P.*Axis - Last));
                Last = P.*Axis;
            }
    }
    return B.Bytes();
}

struct TTestComponent {
    uint16_t Glyph;
    int16_t Dx, Dy;
    uint16_t Flags = 0;               // besides word arguments that are offsets, and more components
    std::vector<double> Transform{};  // the scale values its flags announce
};

// A composite glyph with a zero box.
inline std::string CompositeGlyph(const std::vector<TTestComponent>& Components) {
    TBigEndianBytes B;
    B.U16(0xFFFF).U16(0).U16(0).U16(0).U16(0);
    for (size_t I = 0; I < Components.size(); ++I) {
        const TTestComponent& C = Components[I];
        B.U16(C.Flags | 0x03 | (I + 1 < Components.size() ? 0x20 : 0)).U16(C.Glyph);
        B.U16(uint16_t(C.Dx)).U16(uint16_t(C.Dy));
        for (double Value : C.Transform) B.U16(uint16_t(int16_t(Value * 16384)));
    }
    return B.Bytes();
}

struct TTestGlyph {
    std::string Data;  // empty: no outline
    int16_t LeftSideBearing = 0;
};

// A TrueType font of the given glyphs after an empty glyph 0; the codes 'A',
// 'B' and so on map to glyphs 1, 2 and on. Every advance is 500, in 1000
// units per em.
struct TTestFont {
    std::vector<TTestGlyph> Glyphs;
    int16_t Ascent = 800, Descent = -200, LineGap = 90;
    std::string OS2;  // the OS/2 table, none when empty

    std::string Bytes() const {
        const uint32_t NumGlyphs = uint32_t(Glyphs.size()) + 1;
        std::map<std::string, std::string> Tables;
        Tables["name"] = TBigEndianBytes().U16(0).U16(1).U16(18).U16(3).U16(1).U16(0x409).U16(1).U16(2).U16(0).U16('T')
                             .Bytes();
        Tables["head"] = TBigEndianBytes()
                             .U32(0x10000).U32(0x10000).U32(0).U32(0x5F0F3CF5).U16(0).U16(1000)
                             .U32(0).U32(0).U32(0).U32(0)      // dates
                             .U32(0).U32(0).U16(0).U16(0)      // box, style, smallest size
                             .U16(2).U16(1).U16(0)             // direction hint, long loca, glyph format
                             .Bytes();
        Tables["hhea"] = TBigEndianBytes()
                             .U32(0x10000).U16(uint16_t(Ascent)).U16(uint16_t(Descent)).U16(uint16_t(LineGap))
                             .U16(500).Raw(std::string(22, '\0')).U16(NumGlyphs)
                             .Bytes();
        Tables["maxp"] = TBigEndianBytes().U32(0x10000).U16(NumGlyphs).Raw(std::string(26, '\0')).Bytes();
        TBigEndianBytes Loca, Glyf, Hmtx;
        Loca.U32(0).U32(0);  // glyph 0 has no outline
        Hmtx.U16(500).U16(0);
        for (const TTestGlyph& Glyph : Glyphs) {
            Glyf.Raw(Glyph.Data);
            Loca.U32(uint32_t(Glyf.Size()));
            Hmtx.U16(500).U16(uint16_t(Glyph.LeftSideBearing));
        }
        Tables["loca"] = Loca.Bytes();
        Tables["glyf"] = Glyf.Bytes();
        Tables["hmtx"] = Hmtx.Bytes();
        Tables["cmap"] = CmapTable({CmapFormat4({{'A', 'A' + NumGlyphs - 2, 1 - 'A'}})});
        if (!OS2.empty()) Tables["OS/2"] = OS2;

        TBigEndianBytes File;
        File.U32(0x10000).U16(uint32_t(Tables.size())).U16(0).U16(0).U16(0);
        uint32_t Offset = 12 + 16 * uint32_t(Tables.size());
        std::string Body;
        for (const auto& [Tag, Table] : Tables) {
            File.Raw(Tag).U32(0).U32(Offset + uint32_t(Body.size())).U32(uint32_t(Table.size()));
            Body += Table;
            Body.resize((Body.size() + 3) / 4 * 4, '\0');
        }
        return File.Raw(Body).Bytes();
    }
};

// ---- Made fonts that the FreeType comparison shares ----------------------------------

// A square of on-curve points, Side units wide, with its corner at the origin.
inline TTestContour SquareContour(int16_t Side) {
    return {{0, 0, true}, {Side, 0, true}, {Side, Side, true}, {0, Side, true}};
}

// The glyph record of Code in a made font, read by a reader of its own.
inline TGlyphInfo MadeFontGlyph(const TTestFont& Font, uint32_t Code) {
    TFontReader Reader;
    EXPECT_TRUE(LoadFontBytes(Reader, Font.Bytes()));
    int32_t NextX;
    TGlyphInfo Glyph;
    EXPECT_TRUE(Reader.GetGlyphInfo(Code, NextX, Glyph));
    return Glyph;
}

inline TTestFont FontOfGlyphs(std::vector<TTestGlyph> Glyphs) {
    TTestFont Font;
    Font.Glyphs = std::move(Glyphs);
    return Font;
}

// Fonts whose glyph 'A' the format leaves without a meaning, beside a sound
// square 'B'.
struct TDamagedGlyphCase {
    const char* Name;
    TTestFont Font;
};

inline std::vector<TDamagedGlyphCase> DamagedGlyphCases() {
    const std::string Square = SimpleGlyph({SquareContour(10)});
    // A one-contour glyph: its end point at byte 10 and 11, its
    // instruction length at 12 and 13.
    std::string LongInstructions = Square;
    LongInstructions[13] = 40;
    std::string EndsPastThePoints = Square;
    EndsPastThePoints[11] = 7;  // 8 points, 4 written
    return {
        {"instruction length past the glyph", FontOfGlyphs({{LongInstructions}, {Square}})},
        {"end points past the point data", FontOfGlyphs({{EndsPastThePoints}, {Square}})},
        {"a later component past the glyph count", FontOfGlyphs({{CompositeGlyph({{2, 0, 0}, {9, 20, 0}})}, {Square}})},
        {"the first component past the glyph count",
         FontOfGlyphs({{CompositeGlyph({{9, 0, 0}, {2, 20, 0}})}, {Square}})},
    };
}

// Fonts whose glyph 'A' has its outline's box and its left side bearing
// apart: the outline is moved so that its box starts at Left, while the
// glyph's header keeps its own box (from XMin).
struct TSideBearingCase {
    const char* Name;
    TTestFont Font;
    double Left;
    int16_t XMin = 0;
};

inline std::vector<TSideBearingCase> SideBearingCases() {
    // A square whose box starts at x = 10.
    TTestContour Moved = SquareContour(10);
    for (TTestPoint& P : Moved) P.X = int16_t(P.X + 10);
    const std::string Square = SimpleGlyph({Moved});
    constexpr uint16_t UseMyMetrics = 0x200;
    // The composites' own box and bearing are 0; their square's bearing is 30.
    return {
        {"bearing at the box", FontOfGlyphs({{Square, 10}}), 10, 10},
        {"bearing past the box", FontOfGlyphs({{Square, 30}}), 30, 10},
        {"bearing before the box", FontOfGlyphs({{Square, -5}}), -5, 10},
        {"a composite by its own bearing", FontOfGlyphs({{CompositeGlyph({{2, 0, 0}})}, {Square, 30}}), 10},
        {"a composite by the bearing of the component whose metrics it uses",
         FontOfGlyphs({{CompositeGlyph({{2, 0, 0, UseMyMetrics}})}, {Square, 30}}), 30},
    };
}

