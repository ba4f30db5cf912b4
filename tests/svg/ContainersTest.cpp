// Containers: groups through their clip paths and masks, switches, uses of
// shapes, groups and symbols, masks, embedded images, and the guards that
// keep references from recursing or fanning out without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/svg/ImageData.h"
#include "tests/svg/ReaderFixture.h"

namespace {

// Each test writes a small SVG document as a string and either loads it, to look at the elements
// it yields, or draws it to a raster and samples single pixels. Colours are compared as alpha,
// red, green, blue, so 0xFFFF0000 is opaque red, and an alpha of 0 means that nothing was painted
// there. The tests therefore pair a pixel that must be painted with one that must stay empty,
// which catches content that is misplaced as well as content that is missing. References resolve
// by id within the same string, so each document carries its own clip paths, masks, symbols and
// images. One test bypasses drawing and calls the data URI decoder directly.
TEST(SvgContainers, ElementClassesAndVisibility) {
    TLoaded Doc(
        "<svg><defs id='d'/><style id='st'/><image id='i'/><g id='g'/><switch id='sw'/><use id='u'/>"
        "<mask id='m'/><symbol id='sy'/><linearGradient id='lg'/><radialGradient id='rg'/><stop id='s'/></svg>");
    struct Case {
        const char* Id;
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own dynamic_cast. The cast also accepts a class derived from the one named.
        bool (*IsOfClass)(TBaseElement*);
        bool Visible;
    } Cases[] = {
        {"d", [](TBaseElement* E) { return dynamic_cast<TDefsElement*>(E) != nullptr; }, false},
        {"st", [](TBaseElement* E) { return dynamic_cast<TStyleElement*>(E) != nullptr; }, false},
        {"i", [](TBaseElement* E) { return dynamic_cast<TImageElement*>(E) != nullptr; }, true},
        {"g", [](TBaseElement* E) { return dynamic_cast<TGroupElement*>(E) != nullptr; }, true},
        {"sw", [](TBaseElement* E) { return dynamic_cast<TSwitchElement*>(E) != nullptr; }, true},
        {"u", [](TBaseElement* E) { return dynamic_cast<TUseElement*>(E) != nullptr; }, true},
        {"m", [](TBaseElement* E) { return dynamic_cast<TMaskElement*>(E) != nullptr; }, true},
        {"sy", [](TBaseElement* E) { return dynamic_cast<TSymbolElement*>(E) != nullptr; }, false},
        {"lg", [](TBaseElement* E) { return dynamic_cast<TLinGradElement*>(E) != nullptr; }, true},
        {"rg", [](TBaseElement* E) { return dynamic_cast<TRadGradElement*>(E) != nullptr; }, true},
        {"s", [](TBaseElement* E) { return dynamic_cast<TGradStopElement*>(E) != nullptr; }, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Id);
        TBaseElement* El = Doc.Find(C.Id);
        // Stops the test here on a missing id, because the visibility check below dereferences the
        // pointer.
        ASSERT_NE(El, nullptr);
        EXPECT_TRUE(C.IsOfClass(El));
        // The flag does not tell whether an element paints by itself: masks, gradients and stops
        // are expected to keep it set, while defs, style and symbol clear it.
        EXPECT_EQ(El->fDrawData.visible, C.Visible);
    }
}

// ---- Groups ---------------------------------------------------------------------------

TEST(SvgGroups, FillReachesTheChildrenAndAClipPathCutsThem) {
    // The rect names no fill, so red can only have come down from the group.
    auto Plain = Draw(Doc10("<g fill='red'><rect width='100%' height='100%'/></g>"), 10, 10);
    EXPECT_EQ(PixelAt(*Plain, 1, 1), 0xFFFF0000u);
    auto Clipped = Draw(Doc10("<clipPath id='c'><circle cx='5' cy='5' r='3'/></clipPath>"
                              "<g fill='red' clip-path='url(#c)'><rect width='100%' height='100%'/></g>"),
                        10, 10);
    EXPECT_EQ(PixelAt(*Clipped, 5, 5), 0xFFFF0000u);
    // The centre of this pixel lies about 4.9 from the circle's centre, well past the radius of 3.
    EXPECT_EQ(AlphaAt(*Clipped, 1, 1), 0);
    // The circle passes through this pixel: an anti-aliased edge.
    EXPECT_GT(AlphaAt(*Clipped, 7, 7), 0);
    // The pixel's near corner (7,7) is 2.83 from the centre and its far corner (8,8) is 4.24, so a
    // radius of 3 covers it only in part.
    EXPECT_LT(AlphaAt(*Clipped, 7, 7), 255);
}

// The clipped rect fills the whole image, so a gap can only come from the clip path. The first
// clip, from -5 to 5, leaves columns and rows 0 to 4, which puts (2,2) inside and (6,6) outside.
// The clip that starts at -5e21 covers every column, so there it is the row alone that excludes
// (6,6).
TEST(SvgGroups, ClipPathsAnywhereAroundTheOrigin) {
    struct Case {
        const char* Clip;
        int32_t InX, InY, OutX, OutY;
    } Cases[] = {
        {"<rect x='-5' y='-5' width='10' height='10'/>", 2, 2, 6, 6},  // begins above and left of the image
        {"<rect x='3' y='3' width='4' height='4'/>", 5, 5, 2, 2},
        {"<rect x='3' y='3' width='4' height='4'/>", 5, 5, 8, 8},
        {"<rect x='6' y='0' width='10' height='4'/>", 9, 1, 9, 5},
        // reaching far beyond the whole-number range, on either side
        {"<rect x='-5e21' y='-5' width='1e22' height='10'/>", 2, 2, 6, 6},
        {"<rect x='3' y='3' width='1e22' height='1e22'/>", 5, 5, 2, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Clip);
        auto Img = Draw(Doc10(std::string("<clipPath id='c'>") + C.Clip +
                              "</clipPath><g clip-path='url(#c)'><rect width='100%' height='100%' fill='red'/></g>"),
                        10, 10);
        EXPECT_EQ(PixelAt(*Img, C.InX, C.InY), 0xFFFF0000u);
        EXPECT_EQ(AlphaAt(*Img, C.OutX, C.OutY), 0);
    }
    // A clip path without area hides the whole group.
    auto Hidden = Draw(Doc10("<clipPath id='c'><rect width='0' height='5'/></clipPath>"
                             "<g clip-path='url(#c)'><rect width='100%' height='100%' fill='red'/></g>"),
                       10, 10);
    // An empty clip path must not be taken for an absent one, which would let the red rect
    // through.
    EXPECT_EQ(Coverage(*Hidden), 0);
}

// The black mask alone would hide everything, so red at (2,5) shows that the mask was passed over,
// and the empty pixel at (7,5) shows that the clip, 5 wide, was applied. Both bodies are needed
// because the rule must hold for a group and for a single shape.
TEST(SvgGroups, AClipPathWinsOverAMaskOnGroupsAndShapes) {
    const std::string Defs =
        "<clipPath id='c'><rect width='5' height='10'/></clipPath>"
        "<mask id='m'><rect width='10' height='10' fill='black'/></mask>";
    for (const char* Body : {"<g clip-path='url(#c)' mask='url(#m)'><rect width='100%' height='100%' fill='red'/></g>",
                             "<rect width='100%' height='100%' fill='red' clip-path='url(#c)' mask='url(#m)'/>"}) {
        SCOPED_TRACE(Body);
        auto Img = Draw(Doc10(Defs + Body), 10, 10);
        EXPECT_EQ(PixelAt(*Img, 2, 5), 0xFFFF0000u);
        EXPECT_EQ(AlphaAt(*Img, 7, 5), 0);
    }
}

// ---- Masks ----------------------------------------------------------------------------

TEST(SvgMasks, TheBlueChannelKeepsWhatIsMasked) {
    // The expected alpha is the blue byte of the mask's fill: #000080 has 0x80, which is 128. Red
    // gives 0, which sets this rule apart from one based on brightness, where red would still let
    // something through.
    struct Case {
        const char* MaskFill;
        int32_t Alpha;
    } Cases[] = {{"white", 255}, {"blue", 255}, {"red", 0}, {"black", 0}, {"#000080", 128}};
    for (const char* Masked : {"<g mask='url(#m)'><rect width='100%' height='100%' fill='red'/></g>", "<rect width='100%' height='100%' fill='red' mask='url(#m)'/>"}) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(Masked) + " " + C.MaskFill);
            // The mask's rect covers rows 0 to 4 only, which leaves row 7 without any mask
            // content.
            auto Img = Draw(Doc10(std::string("<mask id='m'><rect width='10' height='5' fill='") + C.MaskFill +
                                  "'/></mask>" + Masked),
                            10, 10);
            // The tolerance of 1 leaves room for rounding when the half-strength mask is
            // multiplied in.
            EXPECT_NEAR(AlphaAt(*Img, 5, 2), C.Alpha, 1);
            // Below the mask's content nothing is left.
            EXPECT_EQ(AlphaAt(*Img, 5, 7), 0);
        }
    }
}

TEST(SvgMasks, ContentDrawnThroughItsOwnScratchImage) {
    // The mask's rect has an opacity, so it is drawn through a scratch
    // image while the masked rect waits in one: each needs its own.
    auto Img = Draw(Doc10("<mask id='m'><rect width='10' height='5' fill='white' opacity='0.5'/></mask>"
                          "<rect width='100%' height='100%' fill='red' mask='url(#m)'/>"),
                    10, 10);
    // Fully opaque red is expected: the opacity of 0.5 on the mask's rect does not thin what the
    // mask keeps.
    EXPECT_EQ(PixelAt(*Img, 5, 2), 0xFFFF0000u);
    EXPECT_EQ(AlphaAt(*Img, 5, 7), 0);
}

// Inside the mask's own content a reference back to it is ignored, and the element carrying it is
// drawn as if unmasked. Hiding that element instead would lose the white rect in the upper half
// and the white group at the lower left.
TEST(SvgMasks, AMaskNamedInItsOwnContentCountsAbsentThere) {
    for (const char* Masked : {"<rect width='100%' height='100%' fill='red' mask='url(#m)'/>", "<g mask='url(#m)'><rect width='100%' height='100%' fill='red'/></g>"}) {
        SCOPED_TRACE(Masked);
        auto Img = Draw(Doc10(std::string("<mask id='m'><rect width='10' height='5' fill='white' mask='url(#m)'/>"
                                          "<rect y='5' width='10' height='5' fill='black'/>"
                                          "<g mask='url(#m)'><rect y='5' width='5' height='5' fill='white'/></g>"
                                          "</mask>") +
                              Masked),
                        10, 10);
        EXPECT_EQ(PixelAt(*Img, 5, 2), 0xFFFF0000u);
        // Here the white group is painted over the black rect, so order within the mask counts.
        // The group is only 5 wide, so at (7,7) the black remains and hides the red.
        EXPECT_EQ(PixelAt(*Img, 2, 7), 0xFFFF0000u);
        EXPECT_EQ(AlphaAt(*Img, 7, 7), 0);
    }
}

// ---- Switches -------------------------------------------------------------------------

TEST(SvgSwitch, TheFirstVisibleShapeDraws) {
    // The first rect is passed over for its display='none' and blink because it is no shape. The
    // red rect is then chosen although it carries a systemLanguage, so that attribute does not
    // rule it out. The lime rect must stay undrawn, as only one child is taken.
    auto Img = Draw(Doc10("<switch><rect width='100%' height='100%' fill='blue' display='none'/><blink/>"
                          "<rect width='5' height='10' fill='red' systemLanguage='xx'/><rect x='5' width='5' height='10' fill='lime'/>"
                          "</switch>"),
                    10, 10);
    EXPECT_EQ(PixelAt(*Img, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(AlphaAt(*Img, 7, 2), 0);
}

// ---- Uses and symbols -----------------------------------------------------------------

TEST(SvgUse, DrawsItsTargetPlaced) {
    // The In pixel must be red and the Out pixel empty. Out is often where the target would land
    // if it were not moved, as with (1,1) for a 3 x 3 rect shifted by 5, so it also shows that
    // content of defs does not draw by itself.
    struct Case {
        const char* Body;
        int32_t InX, InY, OutX, OutY;
    } Cases[] = {
        {"<defs><rect id='r' width='3' height='3' fill='red'/></defs><use href='#r' x='5' y='5'/>", 6, 6, 1, 1},
        {"<defs><g id='g' fill='red'><rect width='3' height='3'/></g></defs><use xlink:href='#g' x='5'/>", 6, 1, 1, 1},
        {"<defs><rect id='r' width='3' height='3'/></defs><use href='#r' fill='red' transform='translate(0 5)'/>", 1, 6,
         1, 1},
        {"<defs><rect id='r' width='3' height='3' fill='red'/></defs><use href='#nothing'/><use href='#r'/>", 1, 1, 6,
         6},
        // x and y move the target within the use's own transform.
        {"<defs><rect id='r' width='3' height='3' fill='red'/></defs><use href='#r' x='2' transform='scale(2)'/>", 8, 5,
         2, 2},
        // A nested svg element, in its own viewport or in the use's size.
        {"<defs><svg id='s' width='4' height='4' viewBox='0 0 1 1'><rect width='1' height='1' fill='red'/></svg></defs>"
         "<use href='#s' x='5' y='5'/>",
         8, 8, 4, 4},
        {"<defs><svg id='s' width='4' height='4' viewBox='0 0 1 1'><rect width='1' height='1' fill='red'/></svg></defs>"
         "<use href='#s' x='2' y='2' width='2' height='2'/>",
         3, 3, 5, 5},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Body);
        auto Img = Draw(Doc10(C.Body), 10, 10);
        // For the scaled use, x is added before the scale: columns 2 to 5 become 4 to 10, so (8,5)
        // is red and (2,2) empty. Adding x after the scale would cover 2 to 8 and swap the two
        // results. For the last case the use's size of 2 replaces the svg's own 4, so the square
        // ends at 4 and (5,5) is empty.
        EXPECT_EQ(PixelAt(*Img, C.InX, C.InY), 0xFFFF0000u);
        EXPECT_EQ(AlphaAt(*Img, C.OutX, C.OutY), 0);
    }
}

TEST(SvgUse, SymbolsScaleIntoTheirBoxes) {
    const std::string Symbol = "<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10' fill='red'/></symbol>";
    // Scaled by 2, then moved down by (40 - 10) / 2.
    auto Use = Draw("<svg viewBox='0 0 40 40'>" + Symbol + "<use href='#s' width='20' height='40'/></svg>", 40, 40);
    EXPECT_EQ(AlphaAt(*Use, 10, 14), 0);
    EXPECT_EQ(PixelAt(*Use, 10, 15), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*Use, 19, 34), 0xFFFF0000u);
    EXPECT_EQ(AlphaAt(*Use, 10, 35), 0);
    // The smaller ratio, 20 / 10 rather than 40 / 10, is the scale in both directions, so the 10
    // units fill columns 0 to 19 and column 20 stays empty.
    EXPECT_EQ(AlphaAt(*Use, 20, 20), 0);
    // The symbol's own size scales it down.
    auto Own = Draw("<svg viewBox='0 0 40 40'><symbol id='s' viewBox='0 0 10 10' width='5' height='5'>"
                    "<rect width='10' height='10' fill='red'/></symbol><use href='#s'/></svg>",
                    40, 40);
    EXPECT_EQ(PixelAt(*Own, 4, 4), 0xFFFF0000u);
    // Ten units in a box of 5 are halved, so (4,4) is the last pixel covered on the diagonal and
    // (5,5) the first one free.
    EXPECT_EQ(AlphaAt(*Own, 5, 5), 0);
}

// A zero in either direction is enough to suppress the symbol, whether it stands on the use or on
// the symbol. In the negative case a scale of -20 / 10 from x 20 would map the content's 0 to 10
// onto 20 to 0, inside the image, so a wrong result would be seen.
TEST(SvgUse, SymbolBoxesWithoutSizeDrawNothing) {
    const std::string Content = "viewBox='0 0 10 10'><rect width='10' height='10' fill='red'/></symbol>";
    struct Case {
        const char* SymbolSize;
        const char* UseSize;
    } Cases[] = {
        {"", "width='0' height='40'"},
        {"", "width='20' height='0'"},
        {"width='0' height='5'", ""},
        {"", "x='20' y='20' width='-20' height='-20'"},  // a negative scale would mirror the content into view
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.SymbolSize) + C.UseSize);
        auto Img = Draw(std::string("<svg viewBox='0 0 40 40'><symbol id='s' ") + C.SymbolSize + " " + Content +
                            "<use href='#s' " + C.UseSize + "/></svg>",
                        40, 40);
        EXPECT_EQ(Coverage(*Img), 0);
    }
}

// The cases close a cycle through two uses, through one use of itself, and through a group and an
// svg that contain a use of themselves. Only the repeated reference is dropped: the red rect
// beside it or around it must still be drawn. Without the cut, drawing would recurse until the
// stack ran out.
TEST(SvgUse, ReferenceCyclesAreCutWhereTheyClose) {
    for (const char* Body : {
             "<use id='a' href='#b'/><use id='b' href='#a'/><rect width='5' height='5' fill='red'/>",
             "<use id='a' href='#a'/><rect width='5' height='5' fill='red'/>",
             "<g id='g'><rect width='5' height='5' fill='red'/><use href='#g'/></g>",
             "<svg id='s'><rect width='5' height='5' fill='red'/><use href='#s' x='5' y='5'/></svg>",
         }) {
        SCOPED_TRACE(Body);
        auto Img = Draw(Doc10(Body), 10, 10);
        EXPECT_EQ(PixelAt(*Img, 2, 2), 0xFFFF0000u);
        // In the svg case a second pass would paint a copy moved by 5, covering 5 to 10, and this
        // pixel would turn red.
        EXPECT_EQ(AlphaAt(*Img, 7, 7), 0);
    }
}

// The rect r is 5 wide, so moved by 5 it opens columns 5 to 9 and left in place columns 0 to 4. A
// use that leads back to its own clip path adds no outline, yet the use next to it still counts.
// When the cycle is all there is, the clip path is empty and hides the shape.
TEST(SvgUse, PathsThroughUsesInClipPaths) {
    struct Case {
        const char* Clip;
        int32_t InX, OutX;  // in row 5; InX -1: nothing shows
    } Cases[] = {
        {"<clipPath id='c'><use href='#r' x='5'/></clipPath>", 7, 2},
        // A use of its own clip path, directly or through another use.
        {"<clipPath id='c'><use href='#c'/><use href='#r'/></clipPath>", 2, 7},
        {"<clipPath id='c'><use id='u' href='#v'/></clipPath><clipPath id='d'><use id='v' href='#c'/></clipPath>", -1,
         2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Clip);
        auto Img = Draw(Doc10(std::string("<defs><rect id='r' width='5' height='10'/></defs>") + C.Clip +
                              "<rect width='100%' height='100%' fill='red' clip-path='url(#c)'/>"),
                        10, 10);
        if (C.InX >= 0) {
            EXPECT_EQ(PixelAt(*Img, C.InX, 5), 0xFFFF0000u);
        }
        EXPECT_EQ(AlphaAt(*Img, C.OutX, 5), 0);
    }
}

TEST(SvgUse, ADrawStopsDrawingReferencesPastItsBudget) {
    // Each level uses the one below ten times: a million elements drawn
    // through uses, where the budget allows a tenth of that.
    std::string Levels = "<g id='l0'><rect width='100%' height='100%' fill='none'/></g>";
    // Level 1 holds ten uses of l0 and each further level multiplies by ten, so l6 stands for 10^6
    // copies. The innermost rect has no fill, so none of them can colour the pixels checked below.
    for (int32_t Level = 1; Level <= 6; ++Level) {
        Levels += "<g id='l" + std::to_string(Level) + "'>";
        for (int32_t I = 0; I < 10; ++I) Levels += "<use href='#l" + std::to_string(Level - 1) + "'/>";
        Levels += "</g>";
    }
    // The order matters: l6 must come first to use up the budget before the use of r is reached.
    auto Img = Draw(Doc10("<defs>" + Levels + "<rect id='r' width='5' height='10' fill='red'/></defs>" +
                          "<use href='#l6'/><use href='#r'/><rect x='5' width='5' height='10' fill='red'/>"),
                    10, 10);
    // The use of r is harmless by itself but comes after the budget is spent, so it is dropped.
    // The last rect is drawn directly, not through a reference, and must still appear.
    EXPECT_EQ(AlphaAt(*Img, 2, 5), 0);
    EXPECT_EQ(PixelAt(*Img, 7, 5), 0xFFFF0000u);
}

// ---- Images ---------------------------------------------------------------------------

TEST(SvgImages, OnlyBitmapsInBase64DataUrisWithinTheBudget) {
    // The file really exists, so refusing its path and its file URI below cannot be put down to a
    // missing file.
    const std::filesystem::path File = std::filesystem::temp_directory_path() / "norvane-svg-image.bmp";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // any case runs.
    std::ofstream(File, std::ios::binary) << Quad;
    std::string Broken = DataUri("png", Quad);
    // The character @ is not in the base64 alphabet, and the decoder must refuse the whole image
    // rather than skip it.
    Broken.insert(Broken.size() / 2, "@");
    std::string Wrapped = DataUri("png", Quad);
    // The later position is filled first, so that the tab inserted at 10 does not shift it.
    // Whitespace at both places must be ignored.
    Wrapped.insert(30, "\r\n  ");
    Wrapped.insert(10, "\t");
    // A few bytes of run-length data asking for 16000 x 16000 pixels.
    const std::string Huge = InfoHeader(16000, 16000, 8, 1) + std::string(1024, '\0') + std::string("\0\1", 2);
    // The media type is checked against a list but does not choose the format: the same bitmap
    // bytes decode as png, jpeg or JPG and are refused as gif. Bytes that begin with a PNG
    // signature are refused even under the matching label.
    struct Case {
        std::string Uri;
        bool Decodes;
    } Cases[] = {
        {DataUri("png", Quad), true},
        {DataUri("jpeg", Quad), true},
        {DataUri("JPG", Quad), true},
        {"DATA:IMAGE/PNG;BASE64," + Base64(Quad), true},
        {Wrapped, true},
        {DataUri("gif", Quad), false},
        {DataUri("png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'x')), false},
        {Broken, false},
        {DataUri("png", Huge), false},
        {File.string(), false},
        {"file://" + File.string(), false},
        {"", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Uri);
        auto Image = DecodeDataUriImage(C.Uri);
        ASSERT_EQ(Image != nullptr, C.Decodes);
        // A refusal is a null pointer, already compared above, so there are no pixels to look at.
        if (!Image) continue;
        ASSERT_EQ(Image->Width(), 2);
        ASSERT_EQ(Image->Height(), 2);
        EXPECT_EQ(PixelAt(*Image, 0, 0), 0xFFFF0000u);
        // Blue in the lower row, under red, also shows that the rows come out the right way up.
        EXPECT_EQ(PixelAt(*Image, 0, 1), 0xFF0000FFu);
    }
    std::filesystem::remove(File);
}

// The 2 x 2 picture becomes four quarters of 5 x 5 pixels, and the samples at 2 and 7 sit in the
// middle of a quarter, away from the seams where neighbours could blend.
TEST(SvgImages, StretchedIntoTheirRectangle) {
    const std::string Image = "<image href='" + DataUri("png", Quad) + "' ";
    auto Img = Draw(Doc10(Image + "width='10' height='10'/>"), 10, 10);
    EXPECT_EQ(PixelAt(*Img, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*Img, 7, 2), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*Img, 2, 7), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(*Img, 7, 7), 0xFFFFFFFFu);
    // Placed and moved by its own transform.
    auto Moved = Draw(Doc10(Image + "x='2' width='4' height='4' transform='translate(2 4)'/>"), 10, 10);
    // The x of 2 and the translation of 2 put the left edge at 4, and the translation alone puts
    // the top at 4. With a size of 4 the picture covers 4 to 7 both ways, so (3,5) and (8,8) lie
    // just outside.
    EXPECT_EQ(AlphaAt(*Moved, 3, 5), 0);
    EXPECT_EQ(PixelAt(*Moved, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*Moved, 7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(AlphaAt(*Moved, 8, 8), 0);
    // Stretched far beyond the image, only the visible corner is resampled.
    auto Huge = Draw(Doc10(Image + "width='1e6' height='1e6'/>"), 10, 10);
    // The red quarter is 500000 pixels wide at this size, so the whole visible image falls within
    // it.
    EXPECT_EQ(PixelAt(*Huge, 9, 9), 0xFFFF0000u);
}

TEST(SvgImages, ARefusedImageLeavesWhatLiesBelow) {
    // The last string is given its length because it starts with a zero byte, where a plain C
    // string would end and leave it empty.
    const std::string Huge = InfoHeader(16000, 16000, 8, 1) + std::string(1024, '\0') + std::string("\0\1", 2);
    auto Img = Draw(Doc10("<rect width='100%' height='100%' fill='red'/><image href='" + DataUri("png", Huge) + "' width='10' height='10'/>"), 10,
                    10);
    // A refused image paints nothing and does not stop the draw, so the rect beneath it stays as
    // it was.
    EXPECT_EQ(PixelAt(*Img, 5, 5), 0xFFFF0000u);
}

}  // namespace
