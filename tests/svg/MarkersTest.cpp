// Markers at the vertices of stroked shapes and pattern tiles, checked by
// pixels worked out by hand.
#include <gtest/gtest.h>

#include <chrono>

#include "ReaderFixture.h"

namespace {

constexpr TColor32 Red = 0xFFFF0000;

// A marker whose content is a bar from 2 to 6 along its direction and 2
// across it: where it is, and which way it points, shows in the pixels.
const std::string BarMarker =
    "<marker id='m'><rect x='2' y='-1' width='4' height='2' fill='red'/></marker>";

struct TPixelCase {
    const char* name;
    std::string svg;
    std::vector<std::pair<int32_t, int32_t>> red, clear;  // pixels that are, and are not, red
    int32_t scale = 1;  // of the 40 x 40 view box
};

void CheckPixels(const TPixelCase& Case, TRaster32& Img) {
    for (auto [X, Y] : Case.red) EXPECT_EQ(PixelAt(Img, X, Y), Red) << Case.name << " at " << X << "," << Y;
    for (auto [X, Y] : Case.clear)
        EXPECT_NE(PixelAt(Img, X, Y), Red) << Case.name << " at " << X << "," << Y;
}

TEST(SvgMarkers, StandOnVerticesTurnedAndScaled) {
    const std::string Line = "stroke='blue' stroke-width='1' fill='none' marker-start='url(#m)' marker-mid='url(#m)' "
                             "marker-end='url(#m)'";
    const TPixelCase Cases[] = {
        // Start along +x at (10,10); the lone middle vertex takes the
        // incoming direction (+x); the end points down (+y).
        {"three points", Doc40(BarMarker + "<polyline points='10,10 30,10 30,30' " + Line + "/>"),
         {{14, 9}, {34, 9}, {30, 34}},
         {{6, 9}, {30, 6}, {34, 30}}},
        // Middle markers of four points take the mean of both directions:
        // 45 degrees at (30,10), 135 degrees at (30,30).
        {"four points",
         Doc40("<marker id='m'><rect x='4' y='-0.5' width='2' height='1' fill='red'/></marker>"
               "<polyline points='10,10 30,10 30,30 10,30' stroke='blue' fill='none' marker-mid='url(#m)'/>"),
         {{33, 13}, {26, 33}},
         {{35, 10}, {30, 35}}},
        {"auto-start-reverse",
         Doc40("<marker id='m' orient='auto-start-reverse'><rect x='2' y='-1' width='4' height='2' fill='red'/></marker>"
               "<polyline points='10,10 30,10 30,30' " + Line + "/>"),
         {{6, 9}, {34, 9}},
         {{14, 9}}},
        // markerWidth 6 / viewBox 10 scales by 0.3; refX, refY 5 puts the
        // content's (5,5) on the vertex.
        {"viewBox and ref point",
         Doc40("<marker id='m' markerWidth='6' markerHeight='3' viewBox='0 0 10 10' refX='5' refY='5'>"
               "<rect x='5' y='5' width='10' height='10' fill='red'/></marker>"
               "<line x1='10' y1='10' x2='20' y2='10' stroke='blue' stroke-opacity='0.1' marker-start='url(#m)'/>"),
         {{11, 11}},
         {{9, 11}, {14, 11}}},
        // Stroke width 2 doubles the marker: the bar reaches 4..12.
        {"stroke width 2",
         Doc40(BarMarker + "<line x1='10' y1='10' x2='30' y2='10' stroke='blue' stroke-width='2' marker-start='url(#m)'/>"),
         {{19, 8}},
         {}},
        {"stroke width 1",
         Doc40(BarMarker + "<line x1='10' y1='10' x2='30' y2='10' stroke='blue' marker-start='url(#m)'/>"),
         {{14, 9}},
         {{19, 8}}},
        // A shape without a stroke of its own draws no markers.
        {"no own stroke",
         Doc40(BarMarker + "<g stroke='blue'><line x1='10' y1='10' x2='30' y2='10' marker-start='url(#m)'/></g>"),
         {},
         {{14, 9}}},
    };
    for (const TPixelCase& Case : Cases) {
        auto Img = Draw(Case.svg, 40, 40);
        CheckPixels(Case, *Img);
    }
}

TEST(SvgMarkers, MendedFaults) {
    const TPixelCase Cases[] = {
        // A marker's content naming the marker again draws it once.
        {"marker in itself",
         Doc40("<marker id='m'><line x1='2' y1='0' x2='6' y2='0' stroke='red' "
               "stroke-width='2' marker-end='url(#m)'/></marker>"
               "<line x1='10' y1='10' x2='30' y2='10' stroke='blue' marker-start='url(#m)'/>"),
         {{14, 9}},
         {{24, 8}}},
        // markerWidth 0 with a viewBox shows nothing instead of failing
        // the drawing; the line itself is drawn.
        {"zero marker",
         Doc40("<marker id='m' markerWidth='0' markerHeight='3' viewBox='0 0 10 10'><rect width='10' height='10' "
               "fill='red'/></marker><line x1='10' y1='10' x2='30' y2='10' stroke='red' stroke-width='2' "
               "marker-start='url(#m)'/>"),
         {{20, 9}},
         {{12, 12}}},
        // An element drawn through the scratch image (opacity) still puts
        // its markers on the target.
        {"marker of a translucent shape",
         Doc40(BarMarker + "<line x1='10' y1='10' x2='30' y2='10' stroke='blue' opacity='0.5' marker-start='url(#m)'/>"),
         {{14, 9}},
         {}},
    };
    for (const TPixelCase& Case : Cases) {
        std::unique_ptr<TRaster32> Img;
        ASSERT_NO_THROW(Img = Draw(Case.svg, 40, 40)) << Case.name;
        CheckPixels(Case, *Img);
    }
}

TEST(SvgPatterns, TilesRepeatFromTheirCorner) {
    const std::string Quarter = "<rect width='5' height='5' fill='red'/>";
    const TPixelCase Cases[] = {
        // 10 x 10 user units at scale 2: a 20 x 20 tile from pixel (0,0),
        // whatever the shape's corner.
        {"user space at scale 2",
         Doc40("<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10'>" + Quarter +
               "</pattern><rect x='3' y='3' width='30' height='30' fill='url(#p)'/>"),
         {{7, 7}, {27, 7}, {27, 27}, {9, 9}},
         {{15, 15}, {17, 7}, {7, 17}, {5, 5}},
         2},
        {"from the tile's x and y",
         Doc40("<pattern id='p' patternUnits='userSpaceOnUse' x='3' y='3' width='10' height='10'>" + Quarter +
               "</pattern><rect x='3' y='3' width='30' height='30' fill='url(#p)'/>"),
         {{7, 7}, {15, 15}, {27, 27}},
         {{17, 7}, {7, 17}},
         2},
        {"x in bounding-box units",
         Doc40("<pattern id='p' x='0.25' width='0.5' height='0.5'>" + Quarter +
               "</pattern><rect width='20' height='20' fill='url(#p)'/>"),
         {{7, 2}},
         {{2, 2}, {12, 2}}},
        {"moved by patternTransform",
         Doc40("<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10' patternTransform='translate(2 2)'>" +
               Quarter + "</pattern><rect width='20' height='20' fill='url(#p)'/>"),
         {{3, 3}, {13, 13}},
         {{1, 1}, {8, 3}}},
        // skewX(45): the point (x, y) shows the tile at (x - y, y).
        {"skewed by patternTransform",
         Doc40("<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10' patternTransform='skewX(45)'>" +
               Quarter + "</pattern><rect width='40' height='40' fill='url(#p)'/>"),
         {{3, 2}, {7, 3}, {17, 13}},
         {{1, 3}, {10, 1}}},
        // A viewBox alone sets an 8 x 4 tile.
        {"viewBox only",
         Doc40("<pattern id='p' viewBox='0 0 8 4'><rect width='4' height='4' fill='red'/></pattern>"
               "<rect width='16' height='4' fill='url(#p)'/>"),
         {{1, 1}, {9, 1}},
         {{5, 1}, {13, 1}}},
        {"zero width",
         Doc40("<pattern id='p' width='0' height='10'>" + Quarter + "</pattern><rect width='20' height='20' fill='url(#p)'/>"),
         {},
         {{1, 1}}},
        {"stroke",
         Doc40("<pattern id='p' patternUnits='userSpaceOnUse' width='40' height='40'><rect width='40' height='40' "
               "fill='red'/></pattern><line x1='5' y1='10' x2='35' y2='10' stroke='url(#p)' stroke-width='4'/>"),
         {{20, 9}},
         {{20, 13}}},
    };
    for (const TPixelCase& Case : Cases) {
        const int32_t Size = Case.scale * 40;
        auto Img = Draw(Case.svg, Size, Size);
        CheckPixels(Case, *Img);
    }
}

TEST(SvgPatterns, MendedFaults) {
    const TPixelCase Cases[] = {
        // Painted inside its own tile, the pattern counts as absent there
        // instead of resizing the tile being drawn.
        {"pattern in its tile",
         Doc40("<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10'><rect width='10' height='10' "
               "fill='url(#p)'/><rect width='5' height='5' fill='red'/></pattern><rect width='20' height='20' "
               "fill='url(#p)'/>"),
         {{1, 1}, {11, 11}},
         {{7, 7}}},
        {"pattern through its href'd shape",
         Doc40("<rect id='r' width='5' height='5' fill='url(#p)'/><pattern id='p' patternUnits='userSpaceOnUse' "
               "width='10' height='10' href='#s'/><rect id='s' width='5' height='5' fill='red' stroke='url(#p)'/>"
               "<rect x='20' y='20' width='20' height='20' fill='url(#p)'/>"),
         {{21, 21}, {31, 31}},
         {{27, 27}}},
        // A tile a million units wide is drawn only where the shape shows:
        // it starts 100 units left of the image, so the tile's x 105..110
        // lands on pixels 5..10.
        {"huge tile",
         Doc40("<pattern id='p' patternUnits='userSpaceOnUse' x='-100' width='1000000' height='1000000'>"
               "<rect x='105' width='5' height='40' fill='red'/></pattern>"
               "<rect x='-100' width='1000000' height='40' fill='url(#p)'/>"),
         {{7, 5}, {7, 35}},
         {{3, 5}, {12, 5}}},
    };
    for (const TPixelCase& Case : Cases) {
        std::unique_ptr<TRaster32> Img;
        ASSERT_NO_THROW(Img = Draw(Case.svg, 40, 40)) << Case.name;
        CheckPixels(Case, *Img);
    }
}

// A pattern paints what its content would paint drawn in place, edge
// pixels included: a stroke painted with a tile of one colour covers what a
// stroke of that colour covers, and a tile's content is anti-aliased.
TEST(SvgPatterns, PaintTheirContentsPixels) {
    const std::string RedTile = "<pattern id='p' patternUnits='userSpaceOnUse' width='40' height='40'><rect width='40' "
                                "height='40' fill='red'/></pattern>";
    const std::string Circle = "<circle cx='20.3' cy='19.6' r='12.4' fill='red'/>";
    struct Case {
        const char* Name;
        std::string InPlace, ThroughPattern;
    } Cases[] = {
        {"line", "<line x1='5' y1='10' x2='35' y2='10' stroke-width='4' stroke='red'/>",
         RedTile + "<line x1='5' y1='10' x2='35' y2='10' stroke-width='4' stroke='url(#p)'/>"},
        {"rectangle's outline", "<rect x='8' y='8' width='20' height='20' fill='none' stroke-width='3' stroke='red'/>",
         RedTile + "<rect x='8' y='8' width='20' height='20' fill='none' stroke-width='3' stroke='url(#p)'/>"},
        {"circle's outline", "<circle cx='20' cy='20' r='12' fill='none' stroke-width='2.5' stroke='red'/>",
         RedTile + "<circle cx='20' cy='20' r='12' fill='none' stroke-width='2.5' stroke='url(#p)'/>"},
        {"circle in the tile", Circle,
         "<pattern id='p' patternUnits='userSpaceOnUse' width='40' height='40'>" + Circle +
             "</pattern><rect width='40' height='40' fill='url(#p)'/>"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto InPlace = Draw(Doc40(C.InPlace), 40, 40);
        auto ThroughPattern = Draw(Doc40(C.ThroughPattern), 40, 40);
        EXPECT_GT(Coverage(*InPlace), 50);
        for (int32_t Y = 0; Y < 40; ++Y)
            for (int32_t X = 0; X < 40; ++X)
                ASSERT_NEAR(AlphaAt(*ThroughPattern, X, Y), AlphaAt(*InPlace, X, Y), 2) << X << "," << Y;
    }
}

// An upright tile's spans give what the library's tiling renderer gives
// over the same tile: clear, fully and partly covered pixels, with the tile
// repeating from an offset left of and above the image.
TEST(SvgPatterns, StraightTileSpansTileAsTheImageRendererDoes) {
    TPatternTileRenderer Pattern;
    TRaster32& Tile = *Pattern.Image();
    Tile.SetSize(7, 5);
    for (int32_t Y = 0; Y < 5; ++Y)
        for (int32_t X = 0; X < 7; ++X)
            Tile.GetPixelRow(Y)[X] = (X + Y) % 4 == 0 ? 0 : TColor32((X * 37 + Y * 50) % 256) << 24 | 0x00203040 * X;
    Pattern.SetOffset({-3, -8});
    TImageRenderer Plain(tfsRepeat, &Tile);
    Plain.SetOffset(Pattern.Offset());
    // A ring: its hole leaves uncovered runs inside the rows.
    const TPathsD Ring = {EllipsePathSteps({4.3, 2.6, 57.5, 37.2}, 64), EllipsePathSteps({15.5, 10.2, 40.1, 28.7}, 48)};
    TRaster32 Expected(60, 40);
    Expected.Clear(0x80406080);
    FillPathsWithRenderer(&Expected, Ring, frEvenOdd, &Plain);
    // The tile as drawn, then laid side by side to a wider image.
    for (int32_t MinWidth : {0, 30}) {
        SCOPED_TRACE(MinWidth);
        Pattern.RepeatTileAcross(MinWidth);
        TRaster32 Got(60, 40);
        Got.Clear(0x80406080);
        FillPathsWithRenderer(&Got, Ring, frEvenOdd, &Pattern);
        EXPECT_NE(Got.Pixels(), TRaster32(60, 40).Pixels());
        for (int32_t Y = 0; Y < 40; ++Y)
            for (int32_t X = 0; X < 60; ++X) ASSERT_EQ(PixelAt(Got, X, Y), PixelAt(Expected, X, Y)) << X << "," << Y;
    }
    EXPECT_EQ(Tile.Width(), 35);
}

// Patterns nested eight deep, each tile filling ten shapes with the next:
// the draw's cap on elements drawn through references ends it.
TEST(SvgPatterns, NestedTilesStopAtTheCap) {
    std::string Body;
    for (int32_t Level = 0; Level < 8; ++Level) {
        Body += "<pattern id='p" + std::to_string(Level) + "' patternUnits='userSpaceOnUse' width='4' height='4'>";
        for (int32_t I = 0; I < 10; ++I)
            Body += "<rect width='4' height='4' fill='" + (Level < 7 ? "url(#p" + std::to_string(Level + 1) + ")" : std::string("red")) + "'/>";
        Body += "</pattern>";
    }
    const auto Start = std::chrono::steady_clock::now();
    auto Img = Draw(Doc40(Body + "<rect width='40' height='40' fill='url(#p0)'/>"), 40, 40);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(20));
}

}  // namespace
