// Filter chains over a shape's offscreen image, checked by pixels and
// rectangles worked out by hand.
#include <gtest/gtest.h>

#include "ImageData.h"
#include "ReaderFixture.h"

namespace {

// A blue square from 10 to 20 through the filter f.
std::string Filtered(const std::string& Primitives, const std::string& FilterAttrs = "") {
    return Doc40("<filter id='f' " + FilterAttrs + ">" + Primitives +
                 "</filter><rect x='10' y='10' width='10' height='10' fill='blue' filter='url(#f)'/>");
}

// Red to green, green to blue, blue to red.
const std::string RotateColours =
    "values='0 0 1 0 0  1 0 0 0 0  0 1 0 0 0  0 0 0 1 0'";

TEST(SvgFilters, Bounds) {
    struct {
        const char* name;
        std::string filter;
        TRectD expected;
    } const Cases[] = {
        // stdDeviation 10 grows by 30, capped at 0.2 of the 100 x 40 box.
        {"blur", "<filter id='f'><feGaussianBlur stdDeviation='10'/></filter>", {-20, -8, 120, 48}},
        {"blur and offset", "<filter id='f'><feGaussianBlur stdDeviation='10'/><feOffset/></filter>",
         {-30, -30, 130, 70}},
        {"region", "<filter id='f' x='-10%' y='-10%' width='120%' height='120%'/>", {-10, -4, 110, 44}},
        // An unset deviation grows nothing.
        {"unset deviation", "<filter id='f'><feGaussianBlur/></filter>", {0, 0, 100, 40}},
    };
    for (const auto& Case : Cases) {
        TLoaded Doc(Doc40(Case.filter));
        auto* Filter = dynamic_cast<TFilterElement*>(Doc.Find("f"));
        ASSERT_TRUE(Filter) << Case.name;
        const TRectD R = Filter->GetFilterBounds({0, 0, 100, 40});
        EXPECT_DOUBLE_EQ(R.Left, Case.expected.Left) << Case.name;
        EXPECT_DOUBLE_EQ(R.Top, Case.expected.Top) << Case.name;
        EXPECT_DOUBLE_EQ(R.Right, Case.expected.Right) << Case.name;
        EXPECT_DOUBLE_EQ(R.Bottom, Case.expected.Bottom) << Case.name;
    }
}

TEST(SvgFilters, ChainsByPixel) {
    struct {
        const char* name;
        std::string svg;
        TColor32 at15;  // the pixel at (15,15), inside the square
        TColor32 at22 = 0;  // and at (22,22), outside it
    } const Cases[] = {
        // Without in or result the second reads what the first wrote.
        {"chained", Filtered("<feFlood flood-color='red'/><feColorMatrix " + RotateColours + "/>"), 0xFF00FF00},
        {"source read again",
         Filtered("<feFlood flood-color='red'/><feColorMatrix " + RotateColours + "/><feColorMatrix in='SourceGraphic' " +
                  RotateColours + "/>"),
         0xFFFF0000},
        {"turbulence skipped",
         Filtered("<feFlood flood-color='red'/><feTurbulence/><feColorMatrix " + RotateColours + "/>"), 0xFF00FF00},
        // in2 names no earlier result: a transparent image.
        {"composite in", Filtered("<feComposite operator='in' in2='none'/>"), 0},
        {"composite arithmetic", Filtered("<feComposite operator='arithmetic' k1='0' k2='1' k3='0' k4='0' in2='none'/>"),
         0xFF0000FD},
        {"table 0 1", Filtered("<feComponentTransfer><feFuncA type='table' tableValues='0 1'/></feComponentTransfer>"),
         0xFE0000FF},
        {"flood unset", Filtered("<feFlood/>"), 0},
        {"lighting", Filtered("<feDiffuseLighting/><feSpecularLighting/>"), 0xFF0000FF},
        // The shadow falls 5 further, practically black; the source on top.
        {"drop shadow", Filtered("<feDropShadow dx='5' dy='5' stdDeviation='0'/>"), 0xFF0000FF, 0xFF010001},
        {"offset", Filtered("<feOffset dx='5' dy='5'/>"), 0xFF0000FF, 0xFF0000FF},
        {"merge",
         Filtered("<feFlood flood-color='red' result='r'/><feOffset in='SourceGraphic' dx='5' dy='5' result='o'/>"
                  "<feMerge><feMergeNode in='o'/><feMergeNode in='SourceGraphic'/></feMerge>",
                  "x='0' y='0' width='1.5' height='1.5'"),
         0xFF0000FF, 0xFF0000FF},
        // A shadow made without a result's name, under the source graphic
        // read again by name.
        {"merge of an unnamed shadow",
         Filtered("<feOffset in='SourceAlpha' dx='5' dy='5'/>"
                  "<feMerge><feMergeNode/><feMergeNode in='SourceGraphic'/></feMerge>",
                  "x='0' y='0' width='1.5' height='1.5'"),
         0xFF0000FF, 0xFF000000},
    };
    for (const auto& Case : Cases) {
        auto Img = Draw(Case.svg, 40, 40);
        EXPECT_EQ(PixelAt(*Img, 15, 15), Case.at15) << Case.name;
        EXPECT_EQ(PixelAt(*Img, 22, 22), Case.at22) << Case.name;
    }
}

// feImage stretches its picture over the filter region, which is 9 to 21
// around the square: the 2 x 2 picture's pixels as four quarters.
TEST(SvgFilters, AnImageFillsTheFilterRegion) {
    auto Img = Draw(Filtered("<feImage href='" + DataUri("png", Quad) + "'/>"), 40, 40);
    EXPECT_EQ(PixelAt(*Img, 11, 11), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*Img, 19, 11), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*Img, 11, 19), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(*Img, 19, 19), 0xFFFFFFFFu);
    EXPECT_EQ(AlphaAt(*Img, 22, 22), 0) << "outside the region";
    EXPECT_EQ(AlphaAt(*Img, 8, 15), 0);
}

TEST(SvgFilters, MendedFaults) {
    struct {
        const char* name;
        std::string svg;
        int32_t alpha;  // at (15,15)
    } const Cases[] = {
        // Seven values: the entries past the last step (253 to 255) take
        // the last value instead of 0.
        {"table of seven", Filtered("<feComponentTransfer><feFuncA type='table' tableValues='1 1 1 1 1 1 1'/>"
                                    "</feComponentTransfer>"),
         255},
        {"discrete of seven", Filtered("<feComponentTransfer><feFuncA type='discrete' tableValues='1 1 1 1 1 1 1'/>"
                                       "</feComponentTransfer>"),
         255},
        // More than 257 values: one entry per step at least, so entry 255
        // is the 256th value (0.5), not the last one.
        {"table of 300", Filtered("<feComponentTransfer><feFuncA type='table' tableValues='" + [] {
                                      std::string V;
                                      for (int32_t I = 0; I < 300; ++I) V += I == 254 || I == 255 ? "0.5 " : "1 ";
                                      return V;
                                  }() + "'/></feComponentTransfer>"),
         128},
        // A deviation times a scale of 1e12 is held to the region's size:
        // the square is blurred, not left sharp.
        {"blur under a huge scale",
         Doc40("<filter id='f'><feGaussianBlur stdDeviation='10'/></filter><rect x='1e-11' y='1e-11' width='1e-11' "
               "height='1e-11' fill='blue' transform='scale(1e12)' filter='url(#f)'/>"),
         -1},
    };
    for (const auto& Case : Cases) {
        auto Img = Draw(Case.svg, 40, 40);
        if (Case.alpha >= 0) {
            EXPECT_EQ(AlphaAt(*Img, 15, 15), Case.alpha) << Case.name;
        } else {
            EXPECT_GT(AlphaAt(*Img, 15, 15), 0) << Case.name;
            EXPECT_LT(AlphaAt(*Img, 15, 15), 255) << Case.name;
        }
    }
}

// Twenty composites each need a scratch image: one is reused, so a last
// result still finds room under the run's pixel budget.
TEST(SvgFilters, ScratchImageReusedUnderThePixelBudget) {
    std::string Primitives;
    for (int32_t I = 0; I < 20; ++I) Primitives += "<feComposite in2='SourceGraphic'/>";
    Primitives += "<feFlood flood-color='red' result='last'/>";
    auto Img = Draw("<svg viewBox='0 0 1000 1000'><filter id='f'>" + Primitives +
                        "</filter><rect width='1000' height='1000' fill='blue' filter='url(#f)'/></svg>",
                    1000, 1000);
    EXPECT_EQ(PixelAt(*Img, 500, 500), 0xFFFF0000u);
}

// A thousand results, each named and blended in by the next primitive; the
// first is still found at the end of the chain.
TEST(SvgFilters, AThousandNamedResults) {
    std::string Primitives = "<feFlood flood-color='blue' result='r0'/>";
    for (int32_t I = 1; I < 1000; ++I) {
        const std::string Name = "r" + std::to_string(I);
        Primitives += "<feFlood flood-color='red' result='" + Name + "'/><feBlend in2='" + Name + "'/>";
    }
    Primitives += "<feComposite in='r0' in2='r999' operator='in'/>";
    auto Img = Draw(Filtered(Primitives, "x='0' y='0' width='1' height='1'"), 40, 40);
    EXPECT_EQ(PixelAt(*Img, 15, 15), 0xFF0000FFu);
    EXPECT_EQ(AlphaAt(*Img, 5, 5), 0);
}

// Two squares through one filter: the second run finds the first one's
// images as new, so the half-clear blue square shows no red from the first.
TEST(SvgFilters, ASecondRunStartsFromClearImages) {
    auto Img = Draw(Doc40("<filter id='f'><feBlend in='SourceGraphic' in2='unset' result='b'/></filter>"
                          "<rect x='0' y='0' width='10' height='10' fill='red' filter='url(#f)'/>"
                          "<rect x='20' y='20' width='10' height='10' fill='blue' fill-opacity='0.5' "
                          "filter='url(#f)'/>"),
                    40, 40);
    EXPECT_EQ(PixelAt(*Img, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*Img, 25, 25) & 0x00FF0000u, 0u);
    EXPECT_NEAR(AlphaAt(*Img, 25, 25), 128, 1);
}

TEST(SvgFilters, WorkingImagesStopAtThePixelBudget) {
    TLoaded Doc(Doc40("<filter id='f'/>"));
    auto* Filter = dynamic_cast<TFilterElement*>(Doc.Find("f"));
    ASSERT_TRUE(Filter);
    Filter->fFilterBounds = {0, 0, 1024, 1024};
    for (int32_t I = 0; I < 16; ++I) EXPECT_TRUE(Filter->AddNamedImage("r" + std::to_string(I))) << I;
    EXPECT_FALSE(Filter->AddNamedImage("one too many"));
    Filter->ClearImages();
    EXPECT_TRUE(Filter->AddNamedImage("again"));
}

}  // namespace
