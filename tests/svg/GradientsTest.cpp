// Gradients: stops, inheritance through href, the axis and ellipse resolved
// against the painted shape, spreading past the axis, and gradients without
// an axis or a radius.
#include <gtest/gtest.h>

#include <string>

#include "tests/svg/ReaderFixture.h"

namespace {

const char* BlackToWhite = "<stop offset='0' stop-color='black'/><stop offset='1' stop-color='white'/>";

// The grey of a pixel (its blue byte).
int32_t GreyAt(TRaster32& Img, int32_t X, int32_t Y) { return int32_t(PixelAt(Img, X, Y) & 0xFF); }

// Each channel of Pixel, alpha too, within 8 of Color's.
void ExpectChannelsNear(TColor32 Pixel, TColor32 Color) {
    for (int32_t Shift : {0, 8, 16, 24})
        EXPECT_NEAR(int32_t(Pixel >> Shift & 0xFF), int32_t(Color >> Shift & 0xFF), 8) << "bits from " << Shift;
}

// A gradient element with Attrs and black-to-white stops filling Shape, in
// a 120 x 80 document drawn at its size.
std::unique_ptr<TRaster32> DrawGradient(const std::string& Element, const std::string& Attrs,
                                        const std::string& Shape) {
    return Draw("<svg viewBox='0 0 120 80'><defs><" + Element + " id='g' " + Attrs + ">" + BlackToWhite + "</" +
                    Element + "></defs>" + Shape + "</svg>",
                120, 80);
}

TEST(SvgGradients, StopsInOrderWithTheirColours) {
    TLoaded Doc(
        "<svg color='lime'><linearGradient id='g'><stop offset='0.3'/><stop offset='0.2' stop-color='red' "
        "stop-opacity='0.2'/><stop offset='1.4' stop-opacity='0.2' stop-color='red'/><stop offset='50%' "
        "stop-color='currentColor'/><stop offset='x' stop-color='nothing'/></linearGradient></svg>");
    auto* Gradient = static_cast<TGradientElement*>(Doc.Find("g"));
    ASSERT_EQ(Gradient->stops.size(), 5u);
    const double Offsets[] = {0.3, 0.3, 1, 1, 1};
    const TColor32 Colors[] = {0xFF000000, 0x33FF0000, 0xFFFF0000, 0xFF00FF00, clNoneSet};
    for (size_t I = 0; I < 5; ++I) {
        SCOPED_TRACE(I);
        EXPECT_DOUBLE_EQ(Gradient->stops[I].offset, Offsets[I]);
        EXPECT_EQ(Gradient->stops[I].color, Colors[I]);
    }
    TLoaded Percent("<svg><linearGradient id='g'><stop offset='50%'/></linearGradient></svg>");
    EXPECT_EQ(static_cast<TGradientElement*>(Percent.Find("g"))->stops[0].offset, 0.5);
}

TEST(SvgGradients, LinearAxisOverTheShapesBounds) {
    const std::string Rect = "<rect x='10' y='20' width='100' height='50' fill='url(#g)'/>";
    struct Case {
        const char* Attrs;
        int32_t X, Grey;  // in row 45
    } Cases[] = {
        {"", 10, 1},  // from the left edge to the right at the top
        {"", 60, 128},
        {"", 109, 254},
        {"x1='0.5'", 55, 0},  // from the middle
        {"x1='0.5'", 85, 128},
        {"x1='50%'", 55, 0},
        {"x1='50%'", 85, 128},
        {"x1='2'", 11, 0},  // two units in
        {"x1='2'", 61, 128},
        {"x2='0.5'", 35, 128},
        {"x1='1' x2='0'", 10, 254},  // backwards
        {"x1='1' x2='0'", 60, 128},
        {"x2='0' y2='1'", 60, 128},  // downwards: the row lies halfway
        {"gradientTransform='translate(0.5 0)'", 60, 1},  // in the box's units: half its width
        {"gradientTransform='translate(0.5 0)'", 109, 125},
        {"x2='1' y2='1'", 10, 64},  // the box's diagonal: lines square to it in the box's units
        {"x2='1' y2='1'", 109, 191},
        {"spreadMethod='pad' x2='0.5'", 85, 255},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Attrs) + " at " + std::to_string(C.X));
        auto Img = DrawGradient("linearGradient", C.Attrs, Rect);
        EXPECT_EQ(AlphaAt(*Img, C.X, 45), 255);
        EXPECT_NEAR(GreyAt(*Img, C.X, 45), C.Grey, 4);
    }
    auto Down = DrawGradient("linearGradient", "x2='0' y2='1'", Rect);
    EXPECT_NEAR(GreyAt(*Down, 60, 21), 4, 4);
    EXPECT_GE(GreyAt(*Down, 60, 69), 245);
}

TEST(SvgGradients, SpreadPastTheAxis) {
    const std::string Rect = "<rect width='100' height='10' fill='url(#g)'/>";
    struct Case {
        const char* Spread;
        int32_t At75, At95;  // the axis runs from 0 to 50
    } Cases[] = {{"pad", 255, 255}, {"reflect", 128, 26}, {"repeat", 128, 230}, {"unknown", 255, 255}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Spread);
        auto Img = DrawGradient("linearGradient", std::string("x2='0.5' spreadMethod='") + C.Spread + "'", Rect);
        EXPECT_NEAR(GreyAt(*Img, 25, 5), 128, 6);
        EXPECT_NEAR(GreyAt(*Img, 75, 5), C.At75, 6);
        EXPECT_NEAR(GreyAt(*Img, 95, 5), C.At95, 6);
    }
    auto Radial = DrawGradient("radialGradient", "r='0.25' spreadMethod='repeat'", Rect);
    EXPECT_NEAR(GreyAt(*Radial, 50, 5), 0, 12);
    EXPECT_NEAR(GreyAt(*Radial, 62, 5), 128, 12);
    EXPECT_NEAR(GreyAt(*Radial, 87, 5), 128, 12);
}

TEST(SvgGradients, EveryStopTakesItsPlace) {
    auto Img = Draw("<svg viewBox='0 0 100 10'><linearGradient id='g'><stop offset='0.2' stop-color='black'/>"
                    "<stop offset='0.5' stop-color='red'/><stop offset='0.8' stop-color='white'/></linearGradient>"
                    "<rect width='100' height='10' fill='url(#g)'/></svg>",
                    100, 10);
    struct Case {
        int32_t X;
        TColor32 Color;
    } Cases[] = {{5, 0xFF000000}, {19, 0xFF000000}, {50, 0xFFFF0000}, {81, 0xFFFFFFFF}, {95, 0xFFFFFFFF}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.X);
        ExpectChannelsNear(PixelAt(*Img, C.X, 5), C.Color);
    }
}

// Colour and opacity each run from stop to stop: halfway to a clear stop
// the colour is halfway to the clear stop's colour, at half the opacity.
TEST(SvgGradients, ClearStopsPassTheirColourOn) {
    const std::string RedToClearBlue = "<stop stop-color='red'/><stop offset='1' stop-color='blue' stop-opacity='0'/>";
    const std::string ClearLimeToBlue = "<stop stop-color='lime' stop-opacity='0'/><stop offset='1' stop-color='blue'/>";
    struct Case {
        const char* Name;
        std::string Gradient;
        int32_t X;
        TColor32 Color;
    } Cases[] = {
        {"linear, clear end", "<linearGradient id='g'>" + RedToClearBlue + "</linearGradient>", 50, 0x80800080},
        {"linear, clear start", "<linearGradient id='g'>" + ClearLimeToBlue + "</linearGradient>", 50, 0x80008080},
        {"linear, near the clear end", "<linearGradient id='g'>" + RedToClearBlue + "</linearGradient>", 90, 0x1A1A00E6},
        {"radial, clear centre", "<radialGradient id='g'>" + ClearLimeToBlue + "</radialGradient>", 75, 0x80008080},
        {"radial, clear edge", "<radialGradient id='g'>" + RedToClearBlue + "</radialGradient>", 75, 0x80800080},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The linear axis runs left to right; the radial one from the centre (50, 50) out 50.
        auto Img = Draw("<svg viewBox='0 0 100 100'>" + C.Gradient + "<rect width='100' height='100' fill='url(#g)'/></svg>",
                        100, 100);
        ExpectChannelsNear(PixelAt(*Img, C.X, 50), C.Color);
    }
}

TEST(SvgGradients, RadialFillsTheBoundingEllipse) {
    const std::string Rect = "<rect x='10' y='20' width='100' height='50' fill='url(#g)'/>";
    auto Img = DrawGradient("radialGradient", "", Rect);
    EXPECT_NEAR(GreyAt(*Img, 60, 45), 0, 8);     // the centre
    EXPECT_NEAR(GreyAt(*Img, 85, 45), 128, 8);   // halfway along the radius of 50
    EXPECT_NEAR(GreyAt(*Img, 60, 57), 128, 12);  // halfway along the radius of 25
    EXPECT_EQ(GreyAt(*Img, 12, 22), 255);        // the corners lie beyond the ellipse
    auto Focus = DrawGradient("radialGradient", "fx='0.25' fy='0.5'", Rect);
    EXPECT_NEAR(GreyAt(*Focus, 35, 45), 0, 8);
    EXPECT_LT(GreyAt(*Focus, 50, 45), GreyAt(*Focus, 70, 45));
    auto Placed = DrawGradient("radialGradient", "cx='0.2' cy='0.2' r='0.1'", Rect);
    EXPECT_NEAR(GreyAt(*Placed, 30, 30), 0, 8);
    EXPECT_EQ(GreyAt(*Placed, 60, 45), 255);
    // Under scale 2 and a rotation of 30 degrees the radii double and turn
    // with the shape: halfway out along each turned axis is mid-grey.
    auto Turned = Draw(
        "<svg viewBox='0 0 120 120'><defs><radialGradient id='g'>" + std::string(BlackToWhite) +
            "</radialGradient></defs><rect x='-10' y='-5' width='20' height='10' fill='url(#g)' "
            "transform='translate(60 60) rotate(30) scale(2)'/></svg>",
        120, 120);
    EXPECT_NEAR(GreyAt(*Turned, 60, 60), 0, 8);
    EXPECT_NEAR(GreyAt(*Turned, 69, 65), 128, 10);
    EXPECT_NEAR(GreyAt(*Turned, 57, 64), 128, 12);
    EXPECT_GT(GreyAt(*Turned, 70, 60), 155);
    // Skewed by its own transform: the point (x, y) lies at (x - y, y) of
    // the circle of radius 10 around (20, 20).
    auto Skewed = Draw("<svg viewBox='0 0 40 40'><defs><radialGradient id='g' gradientUnits='userSpaceOnUse' "
                       "r='10' cx='0' cy='0' gradientTransform='translate(20 20) skewX(45)'>" +
                           std::string(BlackToWhite) +
                           "</radialGradient></defs><rect width='40' height='40' fill='url(#g)'/></svg>",
                       40, 40);
    EXPECT_NEAR(GreyAt(*Skewed, 28, 28), 204, 12);
    EXPECT_EQ(GreyAt(*Skewed, 20, 28), 255);
}

TEST(SvgGradients, FlatWhereThereIsNoAxisOrOnlyOneStop) {
    struct Case {
        const char* Gradient;
        TColor32 Color;  // everywhere in the rect; 0: nothing painted
    } Cases[] = {
        {"<linearGradient id='g'><stop stop-color='red'/></linearGradient>", 0xFFFF0000},
        {"<linearGradient id='g' x1='0.5' x2='0.5'><stop stop-color='red'/><stop offset='1' stop-color='lime'/>"
         "</linearGradient>",
         0xFF00FF00},
        {"<radialGradient id='g' r='0'><stop stop-color='red'/><stop offset='1' stop-color='lime'/></radialGradient>",
         0xFF00FF00},
        {"<linearGradient id='g'/>", 0},
        {"<radialGradient id='g' href='#nothing'/>", 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Gradient);
        auto Img = Draw(Doc10(std::string("<defs>") + C.Gradient + "</defs><rect width='100%' height='100%' fill='url(#g)'/>"), 10, 10);
        for (int32_t X : {0, 5, 9}) EXPECT_EQ(PixelAt(*Img, X, 5), C.Color);
    }
}

TEST(SvgGradients, HrefGivesWhatIsMissing) {
    TLoaded Doc(
        "<svg><linearGradient id='base' gradientUnits='userSpaceOnUse' gradientTransform='scale(2)' x1='1' "
        "x2='3' y2='4'><stop/><stop offset='1' stop-color='red'/></linearGradient>"
        "<linearGradient id='a' xlink:href='#base' x1='5' y1='6'/>"
        "<linearGradient id='b' href='#base' gradientUnits='objectBoundingBox' gradientTransform='scale(3)' "
        "x1='5'><stop/></linearGradient><radialGradient id='r' href='#base'/></svg>");
    TDrawData D;
    auto* A = static_cast<TLinGradElement*>(Doc.Find("a"));
    EXPECT_TRUE(A->SetupGradientRenderer(Doc.Reader.fLinGradRenderer.get(), D));
    EXPECT_EQ(A->units, LowerNameHash("userspaceonuse"));
    EXPECT_EQ(A->stops.size(), 2u);
    EXPECT_EQ(A->fDrawData.matrix[0][0], 2);
    EXPECT_EQ(A->startPt.X.rawVal, 5);  // its own start is whole
    EXPECT_EQ(A->endPt.X.rawVal, 3);
    EXPECT_EQ(A->endPt.Y.rawVal, 4);
    auto* B = static_cast<TLinGradElement*>(Doc.Find("b"));
    EXPECT_TRUE(B->SetupGradientRenderer(Doc.Reader.fLinGradRenderer.get(), D));
    EXPECT_EQ(B->units, LowerNameHash("objectBoundingBox"));
    EXPECT_EQ(B->stops.size(), 1u);
    EXPECT_EQ(B->fDrawData.matrix[0][0], 3);
    EXPECT_EQ(B->startPt.X.rawVal, 1);  // half a start is taken whole from the other
    // A radial gradient takes what both kinds share.
    auto* R = static_cast<TRadGradElement*>(Doc.Find("r"));
    EXPECT_TRUE(R->SetupGradientRenderer(Doc.Reader.fRadGradRenderer.get(), D));
    EXPECT_EQ(R->stops.size(), 2u);
    EXPECT_FALSE(R->radius.IsValid());
}

TEST(SvgGradients, StrokesAndTranslucentFills) {
    auto Stroke = DrawGradient("linearGradient", "",
                               "<line x1='10' y1='40' x2='110' y2='40' stroke='url(#g)' stroke-width='10'/>");
    EXPECT_NEAR(GreyAt(*Stroke, 60, 40), 128, 6);
    EXPECT_EQ(AlphaAt(*Stroke, 60, 40), 255);
    auto Faded = DrawGradient("linearGradient", "", "<rect x='10' width='100' height='80' fill='url(#g)' "
                                                    "fill-opacity='0.5'/>");
    EXPECT_NEAR(AlphaAt(*Faded, 60, 40), 128, 1);
    EXPECT_NEAR(GreyAt(*Faded, 60, 40), 128, 6);
}

TEST(SvgGradients, FarAxesAndRadiiStayBounded) {
    const std::string Rect = "<rect width='120' height='80' fill='url(#g)'/>";
    for (const char* Attrs : {"x2='1e12'", "x1='-1e300' x2='1e300'", "gradientTransform='scale(1e200)'"}) {
        SCOPED_TRACE(Attrs);
        auto Img = DrawGradient("linearGradient", Attrs, Rect);
        EXPECT_EQ(AlphaAt(*Img, 60, 40), 255);
    }
    for (const char* Attrs : {"r='1e12'", "r='1e300' fx='-1e300'", "cx='1e15' gradientTransform='scale(1e200)'"}) {
        SCOPED_TRACE(Attrs);
        auto Img = DrawGradient("radialGradient", Attrs, Rect);
        EXPECT_EQ(AlphaAt(*Img, 60, 40), 255);
    }
}

}  // namespace
