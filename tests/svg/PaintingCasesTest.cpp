// Documents drawn as SVG 1.1 draws them, each probed at one pixel: paint
// fallbacks, refused values, group opacity, rounded corners, nested
// viewports, unknown elements, namespace prefixes and miter limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/svg/ReaderFixture.h"

namespace {

// Draws small SVG documents and checks one pixel of each against an expected colour. A test fills
// a table of TProbeCase rows and hands it to ExpectProbedPixels, which draws the rows one by one
// through Draw and compares with ChannelsNear. Draw loads a new reader for each row, so no drawing
// state passes from row to row. The documents have a 40 x 40 view box and the image is 40 x 40, so
// one user unit is one pixel and a probe's coordinates can be read straight off the markup.
struct TProbeCase {
    const char* name;
    std::string svg;  // drawn into a 40 x 40 image
    int32_t x, y;
    TColor32 expected;  // ARGB; every channel within 8
};

// Moves one byte at a time down to the low end and compares it as a signed number, since an
// unsigned 0x7F - 0x80 would wrap to a huge difference. 0x80 against 0x7F differs by 1 and passes,
// 0xFF against 0x80 differs by 127 and fails. Alpha is one of the four bytes, so black and no
// paint are told apart.
bool ChannelsNear(TColor32 A, TColor32 B) {
    for (int32_t Shift : {0, 8, 16, 24})
        if (std::abs(int32_t(A >> Shift & 0xFF) - int32_t(B >> Shift & 0xFF)) > 8) return false;
    return true;
}

// A failed row is reported by its name and the loop goes on, so one run shows all the bad rows of
// a table. The probe must lie inside the 40 x 40 image, because PixelAt indexes the pixel row
// directly.
void ExpectProbedPixels(const TProbeCase* Cases, size_t Count) {
    for (size_t I = 0; I < Count; ++I) {
        const TProbeCase& K = Cases[I];
        const auto Img = Draw(K.svg, 40, 40);
        const TColor32 Got = PixelAt(*Img, K.x, K.y);
        EXPECT_TRUE(ChannelsNear(Got, K.expected)) << K.name << ": " << std::hex << Got << " instead of " << K.expected;
    }
}

// GreenPaint is the keyword green, whose middle channel is 128 and not 255. NoPaint asks for
// colour channels near 0 as well as alpha near 0.
constexpr TColor32 NoPaint = 0, GreenPaint = 0xFF008000, BluePaint = 0xFF0000FF, BlackPaint = 0xFF000000;

// Left open after a blank, so that a row can append its own attributes and the closing "/>".
const std::string SquareRect = "<rect width='40' height='40' ";

TEST(SvgPaint, AUrlWithoutItsPaintServerPaintsItsFallback) {
    // A reference to something that is no paint server counts as missing, and so does a pattern
    // without a size: both take the fallback. A gradient without stops does exist, so it paints
    // nothing and its green fallback stays unused. With no fallback the result is no paint, not
    // the blue inherited from the group.
    const TProbeCase Cases[] = {
        {"missing, green", Doc40(SquareRect + "fill='url(#none) green'/>"), 20, 20, GreenPaint},
        {"missing, currentColor", Doc40("<g color='blue'>" + SquareRect + "fill='url(#none) currentColor'/></g>"), 20,
         20, BluePaint},
        {"not a paint server", Doc40("<rect id='r' width='1' height='1'/>" + SquareRect + "fill='url(#r) green'/>"), 20,
         20, GreenPaint},
        {"missing, no fallback", Doc40("<g fill='blue'>" + SquareRect + "fill='url(#none)'/></g>"), 20, 20, NoPaint},
        {"a gradient wins over the fallback",
         Doc40("<linearGradient id='g'><stop stop-color='blue'/></linearGradient>" + SquareRect +
               "fill='url(#g) green'/>"),
         20, 20, BluePaint},
        {"a pattern without a size",
         Doc40("<pattern id='p'><rect width='9' height='9'/></pattern>" + SquareRect + "fill='url(#p) green'/>"), 20,
         20, GreenPaint},
        {"a gradient without stops paints none",
         Doc40("<linearGradient id='g'/>" + SquareRect + "fill='url(#g) green'/>"), 20, 20, NoPaint},
        {"stroke, missing, green",
         Doc40("<line x1='0' y1='20' x2='40' y2='20' stroke-width='4' stroke='url(#none) green'/>"), 20, 20,
         GreenPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgGradients, InheritTakesTheStopColourAndOpacityOfAnAncestor) {
    // The group holds blue and 0.5, and the gradient passes the colour on with an 'inherit' of its
    // own, so a stop's 'inherit' has to climb two levels. The opacity stands on the group alone.
    const auto Doc = [](const std::string& Stop) {
        return Doc40("<g stop-color='blue' stop-opacity='0.5'><linearGradient id='g' stop-color='inherit'>" + Stop +
                     "</linearGradient></g>" + SquareRect + "fill='url(#g)'/>");
    };
    // The first row expects opaque blue: the ancestor's 0.5 does not reach a stop that fails to
    // ask for it. In the second the stop asks, and 0.5 of 255 is 127.5, giving alpha 0x80.
    const TProbeCase Cases[] = {
        {"stop-color", Doc("<stop stop-color='inherit'/>"), 20, 20, BluePaint},
        {"stop-opacity", Doc("<stop stop-color='green' stop-opacity='inherit'/>"), 20, 20, 0x80008000},
        {"no ancestor gives one: the initial black",
         Doc40("<linearGradient id='g'><stop stop-color='inherit'/></linearGradient>" + SquareRect +
               "fill='url(#g)'/>"),
         20, 20, BlackPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgPatterns, AnHrefGivesWhatThePatternLacks) {
    // One tile fills the whole document in user units, so the probed colour does not depend on
    // where tiles repeat.
    const std::string Base =
        "<pattern id='base' patternUnits='userSpaceOnUse' width='40' height='40'><rect width='40' height='40' "
        "fill='blue'/></pattern>";
    // In the box's units the 40-unit rect makes one tile 40 wide, and content of width 0.5 covers
    // 0.5 * 40 = 20 of it. So x = 10 is blue and x = 30 lies in the empty half of the same tile.
    const TProbeCase Cases[] = {
        {"size, units and content", Doc40(Base + "<pattern id='p' href='#base'/>" + SquareRect + "fill='url(#p)'/>"),
         20, 20, BluePaint},
        {"its own content kept",
         Doc40(Base + "<pattern id='p' href='#base'><rect width='40' height='40' fill='green'/></pattern>" +
               SquareRect + "fill='url(#p)'/>"),
         20, 20, GreenPaint},
        {"through two hrefs",
         Doc40(Base + "<pattern id='q' href='#base'/><pattern id='p' href='#q'/>" + SquareRect + "fill='url(#p)'/>"),
         20, 20, BluePaint},
        {"content in the box's units",
         Doc40("<pattern id='p' width='1' height='1' patternContentUnits='objectBoundingBox'><rect width='0.5' "
               "height='1' fill='blue'/></pattern>" +
               SquareRect + "fill='url(#p)'/>"),
         30, 20, NoPaint},
        {"content in the box's units: its left half",
         Doc40("<pattern id='p' width='1' height='1' patternContentUnits='objectBoundingBox'><rect width='0.5' "
               "height='1' fill='blue'/></pattern>" +
               SquareRect + "fill='url(#p)'/>"),
         10, 20, BluePaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgStyles, AnImportantDeclarationWinsOverLaterOnes) {
    // Where a single declaration is important it beats even a stronger source, such as the style
    // attribute or an id rule. Where both are important, the usual order decides again and the
    // style attribute wins.
    const TProbeCase Cases[] = {
        {"a rule over the style attribute",
         Doc40("<style>.c { fill: green !important }</style>" + SquareRect + "class='c' style='fill: red'/>"), 20, 20,
         GreenPaint},
        {"a blank after the bang",
         Doc40("<style>.c { fill: green ! important }</style>" + SquareRect + "class='c' style='fill: red'/>"), 20, 20,
         GreenPaint},
        {"the style attribute's own",
         Doc40("<style>.c { fill: red !important }</style>" + SquareRect +
               "class='c' style='fill: green !important'/>"),
         20, 20, GreenPaint},
        {"over a later id rule",
         Doc40("<style>.c { fill: green !important } #i { fill: red }</style>" + SquareRect + "class='c' id='i'/>"), 20,
         20, GreenPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgPaint, RefusedValuesLeaveTheAttributeUnset) {
    // The line runs along y = 20, so a stroke width of 4 covers rows 18 to 21 and a width of 10
    // covers rows 15 to 24. Row 24 therefore tells whether a 10 was accepted.
    const std::string Line = "<line x1='0' y1='20' x2='40' y2='20' stroke='black' ";
    // The rgb() numbers round to 1, 128 and 14, which is 0x01800E; read as a fraction, 0.8 would
    // give a red of 204. A refused width leaves a rect without any width, hence no paint even at x
    // = 5, which a plain 10 would cover. Row 20 is fully black at the inherited width of 4, while
    // a width of 1 would cover just half of it.
    const TProbeCase Cases[] = {
        {"rgb() numbers are 0-255 values", Doc40(SquareRect + "fill='rgb(0.8, 127.5, 14.2)'/>"), 20, 20, 0xFF01800E},
        {"a colour with a bad digit", Doc40("<g fill='blue'>" + SquareRect + "fill='#aaz'/></g>"), 20, 20, BluePaint},
        {"a width with junk after its unit", Doc40("<rect width='44mmx' height='40' fill='blue'/>"), 20, 20, NoPaint},
        {"a width in an unknown unit", Doc40("<rect width='10ic' height='40' fill='blue'/>"), 5, 20, NoPaint},
        {"an unknown unit takes the inherited stroke width",
         Doc40("<g stroke-width='4'>" + Line + "stroke-width='10ic'/></g>"), 20, 24, NoPaint},
        {"the inherited stroke width draws", Doc40("<g stroke-width='4'>" + Line + "stroke-width='10ic'/></g>"), 20, 20,
         BlackPaint},
        {"a known unit", Doc40("<g stroke-width='4'>" + Line + "stroke-width='10px'/></g>"), 20, 24, BlackPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgGroups, AnOpacityComposesTheGroupAsOneLayer) {
    // Red covers x from 0 to 30 and blue from 10 to 40, so x = 20 lies in the overlap and x = 5 on
    // red alone.
    const std::string Overlapping =
        "<rect width='30' height='40' fill='red'/><rect x='10' width='30' height='40' fill='blue'/>";
    // Blue hides red inside the layer before the 0.5 is applied, which leaves pure blue at alpha
    // 0x80. Fading the children one by one would let red through and raise alpha to about 0.75.
    // Nested opacities multiply: 0.5 * 0.5 * 255 is 63.75, or 0x40.
    const TProbeCase Cases[] = {
        {"overlap shows the top child only", Doc40("<g opacity='0.5'>" + Overlapping + "</g>"), 20, 20, 0x800000FF},
        {"one child alone", Doc40("<g opacity='0.5'>" + Overlapping + "</g>"), 5, 20, 0x80FF0000},
        {"a child's own opacity multiplies",
         Doc40("<g opacity='0.5'><rect width='40' height='40' fill='blue' opacity='0.5'/></g>"), 20, 20, 0x400000FF},
        {"opacity 0 hides the group", Doc40("<g opacity='0'>" + Overlapping + "</g>"), 20, 20, NoPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgShapes, ARoundedRectsMissingRadiusTakesTheOthersValue) {
    // With radius 8 the corner's centre is (8, 8), and the nearest point of pixel (0, 3), which is
    // (1, 4), is 8.06 away, so the pixel is wholly outside. In the clamped case the radii are 20
    // and 10: (20, 1) is inside the ellipse, (2, 1) beyond it.
    const TProbeCase Cases[] = {
        // rx 20% of the viewport's 40 is 8, and so is ry: a corner of
        // radius 8 leaves (0, 3) out, one of radii 8 and 4 would not.
        {"rx alone", Doc40("<rect width='40' height='20' rx='20%' fill='blue'/>"), 0, 3, NoPaint},
        {"rx alone: the side", Doc40("<rect width='40' height='20' rx='20%' fill='blue'/>"), 0, 10, BluePaint},
        // Of the viewport, not of the rect (whose 20% would be 4).
        {"a percentage of the viewport", Doc40("<rect width='20' height='20' rx='20%' fill='blue'/>"), 1, 1, NoPaint},
        // ry 100 alone: both radii clamped to half their side, an ellipse.
        {"ry alone, clamped", Doc40("<rect width='40' height='20' ry='100' fill='blue'/>"), 2, 1, NoPaint},
        {"ry alone, clamped: the top", Doc40("<rect width='40' height='20' ry='100' fill='blue'/>"), 20, 1, BluePaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgContainers, NestedViewportsClipUnlessOverflowIsVisible) {
    // Larger than the 10 x 10 inner viewport, so the probe at (20, 20) is painted when nothing
    // clips it.
    const std::string Wide = "<rect width='40' height='40' fill='green'/>";
    const TProbeCase Cases[] = {
        {"clipped", Doc40("<svg width='10' height='10'>" + Wide + "</svg>"), 20, 20, NoPaint},
        {"overflow visible", Doc40("<svg width='10' height='10' overflow='visible'>" + Wide + "</svg>"), 20, 20,
         GreenPaint},
        {"overflow auto", Doc40("<svg width='10' height='10' overflow='auto'>" + Wide + "</svg>"), 20, 20, GreenPaint},
        {"overflow hidden", Doc40("<svg width='10' height='10' overflow='hidden'>" + Wide + "</svg>"), 20, 20, NoPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgContainers, UnknownElementsAndWhatTheyHoldAreNotDrawn) {
    // Skipping an unknown element affects drawing alone: ids inside it can still be referenced, as
    // the gradient row shows.
    const TProbeCase Cases[] = {
        {"unknown element", Doc40("<unknown>" + SquareRect + "fill='green'/></unknown>"), 20, 20, NoPaint},
        {"deep inside one", Doc40("<unknown><g>" + SquareRect + "fill='green'/></g></unknown>"), 20, 20, NoPaint},
        {"what it defines still serves",
         Doc40("<unknown><linearGradient id='g'><stop stop-color='blue'/></linearGradient></unknown>" + SquareRect +
               "fill='url(#g)'/>"),
         20, 20, BluePaint},
        {"a link draws its content", Doc40("<a>" + SquareRect + "fill='green'/></a>"), 20, 20, GreenPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgXml, PrefixesBoundToTheSvgNamespaceNameSvgElements) {
    // The quotes are part of the string, so it can directly follow "xmlns:svg=".
    const std::string Ns = "'http://www.w3.org/2000/svg'";
    // The first two rows write out their own root because the root itself carries the prefix. A
    // binding ends with the element that declares it: in the last row it sits on an empty group,
    // so the rect after it has an unbound prefix and is not drawn.
    const TProbeCase Cases[] = {
        {"svg: prefix",
         "<svg:svg xmlns:svg=" + Ns + " viewBox='0 0 40 40'><svg:rect width='40' height='40' fill='green'/></svg:svg>",
         20, 20, GreenPaint},
        {"another prefix",
         "<s:svg xmlns:s=" + Ns +
             " viewBox='0 0 40 40'><s:g><s:rect width='40' height='40' fill='green'/></s:g>"
             "</s:svg>",
         20, 20, GreenPaint},
        {"a prefix bound on an inner element",
         Doc40("<s:rect xmlns:s=" + Ns + " width='40' height='40' fill='green'/>"), 20, 20, GreenPaint},
        {"a prefix of another namespace", Doc40("<s:rect xmlns:s='urn:other' width='40' height='40' fill='green'/>"),
         20, 20, NoPaint},
        {"a prefix out of its scope", Doc40("<g xmlns:s=" + Ns + "/><s:rect width='40' height='40' fill='green'/>"), 20,
         20, NoPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

TEST(SvgStroke, AMiterPastTheLimitBecomesABevel) {
    // A spike whose miter is 8 times the stroke width, and a right angle
    // (a miter 1.41 times the width) at (10, 10).
    const std::string Spike = "<polyline points='17.5 40 20 20 22.5 40' fill='none' stroke='black' stroke-width='8' ";
    const std::string Corner = "<polyline points='10 30 10 10 30 10' fill='none' stroke='black' stroke-width='8' ";
    // The spike's bevel lies near y = 19.5, so row 17 is empty, while a squared end would reach up
    // to y = 16 and paint it. The full miter passes row 14 on its way to a far higher tip. On the
    // right angle the outer corner is (6, 6), and the pixel there is filled by a miter alone: a
    // round join of radius 4 ends before (7, 7), which is 4.24 from (10, 10).
    const TProbeCase Cases[] = {
        {"limit 4: bevelled, not squared", Doc40(Spike + "/>"), 19, 17, NoPaint},
        {"limit 10: mitered", Doc40(Spike + "stroke-miterlimit='10'/>"), 19, 14, BlackPaint},
        {"limit 1.2: the right angle bevelled", Doc40(Corner + "stroke-miterlimit='1.2'/>"), 6, 6, NoPaint},
        {"limit 1.5: the right angle mitered", Doc40(Corner + "stroke-miterlimit='1.5'/>"), 6, 6, BlackPaint},
        {"round joins stay round", Doc40(Corner + "stroke-linejoin='round'/>"), 6, 6, NoPaint},
    };
    ExpectProbedPixels(Cases, std::size(Cases));
}

}  // namespace
