// The reader: loading the element tree, attribute handling, the drawing
// state and drawing shapes into images.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ErrorOf.h"
#include "tests/svg/ReaderFixture.h"

namespace {

// ---- Loading and the element tree -----------------------------------------------------

TEST(SvgReaderLoad, RootMustBeSvgInAnyCase) {
    // One reader takes all the loads in turn. A load replaces the tree of the one before, and a
    // failed load leaves the reader empty instead of keeping the old tree.
    TSvgReader Reader;
    EXPECT_TRUE(Reader.LoadFromString(L"<SVG width='4' height='4'><Rect/></SVG>"));
    // Must stop the test on failure, as the next line goes through the root element.
    ASSERT_FALSE(Reader.IsEmpty());
    EXPECT_NE(dynamic_cast<TRectElement*>(Reader.RootElement()->GetChild(0)), nullptr);
    // An index past the last child gives null and raises nothing, so callers can probe for a
    // child.
    EXPECT_EQ(Reader.RootElement()->GetChild(1), nullptr);
    EXPECT_FALSE(Reader.LoadFromString(L"<g><rect/></g>"));
    EXPECT_TRUE(Reader.IsEmpty());
    // A value that raises while it is applied fails the load.
    EXPECT_FALSE(Reader.LoadFromString(L"<svg><rect transform='scale(0 1)'/></svg>"));
    EXPECT_TRUE(Reader.IsEmpty());
}

TEST(SvgReaderLoad, ElementClassesByName) {
    // Find returns null for an unknown id and a dynamic_cast of null is null again, so a lost
    // element fails the same checks as one of the wrong class.
    TLoaded Doc(
        "<svg><path id='p'/><polygon id='pg'/><polyline id='pl'/><line id='l'/><circle id='c'/>"
        "<ellipse id='e'/><rect id='r'/><clipPath id='cp'/><g id='g'/><svg id='s'/><blink id='u'/></svg>");
    EXPECT_NE(dynamic_cast<TPathElement*>(Doc.Find("p")), nullptr);
    EXPECT_NE(dynamic_cast<TPolyElement*>(Doc.Find("pg")), nullptr);
    EXPECT_NE(dynamic_cast<TPolyElement*>(Doc.Find("pl")), nullptr);
    EXPECT_NE(dynamic_cast<TLineElement*>(Doc.Find("l")), nullptr);
    EXPECT_NE(dynamic_cast<TCircleElement*>(Doc.Find("c")), nullptr);
    EXPECT_NE(dynamic_cast<TEllipseElement*>(Doc.Find("e")), nullptr);
    EXPECT_NE(dynamic_cast<TRectElement*>(Doc.Find("r")), nullptr);
    ASSERT_NE(dynamic_cast<TClipPathElement*>(Doc.Find("cp")), nullptr);
    // A clip path is kept in the tree for references but marked invisible from the start, so its
    // shapes are not painted where they stand.
    EXPECT_FALSE(Doc.Find("cp")->fDrawData.visible);
    EXPECT_NE(dynamic_cast<TSvgElement*>(Doc.Find("s")), nullptr);
    EXPECT_NE(dynamic_cast<TGroupElement*>(Doc.Find("g")), nullptr);
    // Holds whether the unknown name gives an element of another class or none at all; what
    // matters is that it is no shape.
    EXPECT_EQ(dynamic_cast<TShapeElement*>(Doc.Find("u")), nullptr);
}

TEST(SvgReaderLoad, IdMapGrowsAndKeepsTheFirst) {
    // Entries have to survive the growth of the table, and a repeated id must not replace the
    // first one. Nothing is drawn or loaded here: the map is filled by hand.
    TSvgIdNameHashMap Map;
    TBaseElement* Marks[12];
    // The values after each insertion. The sixth entry no longer fits into 5 and doubles the
    // capacity to 10, the eleventh doubles it to 20.
    const int32_t Capacities[] = {5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 20, 20};
    // The bucket count is the capacity, made odd when it is even: 5 stays 5, 10 becomes 11 and 20
    // becomes 21.
    const int32_t Buckets[] = {5, 5, 5, 5, 5, 11, 11, 11, 11, 11, 21, 21};
    for (int32_t I = 0; I < 12; ++I) {
        // Made-up addresses from 16 to 192, compared but never dereferenced. Starting at I + 1
        // keeps the first from being null, which would look like a failed lookup.
        Marks[I] = reinterpret_cast<TBaseElement*>(uintptr_t(I + 1) * 16);
        Map.AddOrIgnore("id" + std::to_string(I), Marks[I]);
        EXPECT_EQ(Map.Capacity(), Capacities[I]);
        EXPECT_EQ(Map.BucketCount(), Buckets[I]);
    }
    // Looks up in upper case what was added in lower case, after both growths, so it checks that
    // case is ignored and that rehashing lost nothing.
    for (int32_t I = 0; I < 12; ++I) EXPECT_EQ(Map.FindElement("ID" + std::to_string(I)), Marks[I]);
    // A second "id3" is dropped silently, which is how the first element of a duplicated id stays
    // the one that references find.
    Map.AddOrIgnore("id3", Marks[0]);
    EXPECT_EQ(Map.FindElement("id3"), Marks[3]);
    EXPECT_EQ(Map.FindElement("id12"), nullptr);
    Map.Clear();
    EXPECT_EQ(Map.FindElement("id0"), nullptr);
}

TEST(SvgReaderLoad, ReferencesFindTheFirstElementOfAnId) {
    // Two elements share an id, and the reference has to give the rect because it comes first.
    TLoaded Doc("<svg><rect id='a'/><circle id='a'/></svg>");
    TBaseElement* Root = Doc.Reader.RootElement();
    // The url() wrapper and the hash are both optional, and case is ignored in the wrapper as well
    // as in the id.
    for (const char* Ref : {"url(#a)", "#a", "a", "URL(#A)"}) {
        SCOPED_TRACE(Ref);
        EXPECT_EQ(Root->FindRefElement(Ref), Root->GetChild(0));
    }
    // Empty text and an unknown id both give null, so a caller has to test the result before using
    // it.
    EXPECT_EQ(Root->FindRefElement(""), nullptr);
    EXPECT_EQ(Root->FindRefElement("#b"), nullptr);
}

// ---- Attributes ---------------------------------------------------------------------

TEST(SvgAttributes, StyleSourcesInOrderOfPrecedence) {
    // The element rule stands last in the sheet. If order alone decided, its yellow would beat the
    // class and id rules, so the rows show that the kind of selector counts first.
    const char* Style = "<style>.g{fill:#00ff00} #i{fill:#0000ff} rect{fill:#ffff00}</style>";
    // From weakest to strongest: the fill attribute, the element rule, the class rule, the id
    // rule, the style attribute. In the sixth row, for example, red loses to yellow, yellow to
    // green and green to the blue of the id rule.
    struct Case {
        const char* Rect;
        TColor32 Fill;
    } Cases[] = {
        {"<rect id='x' fill='red'/>", 0xFFFFFF00},
        {"<rect id='x' fill='red' style='fill:#0000ff'/>", 0xFF0000FF},
        {"<rect id='x' class='g' fill='red'/>", 0xFF00FF00},
        {"<rect id='x' class='g' style='fill:#ff00ff'/>", 0xFFFF00FF},
        {"<rect id='i' class='g' style='fill:#ff00ff'/>", 0xFFFF00FF},
        {"<rect id='i' class='g' fill='red'/>", 0xFF0000FF},
        {"<rect id='x' FILL='red'/>", 0xFFFFFF00},
        {"<rect id='x'/>", 0xFFFFFF00},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Rect);
        TLoaded Doc(std::string("<svg>") + Style + C.Rect + "</svg>");
        ASSERT_NE(Doc.Reader.RootElement(), nullptr);
        ASSERT_NE(Doc.Reader.RootElement()->GetChild(1), nullptr);
        // The style element is child 0, so the rect is child 1. The colour is already in the
        // element after loading, before any drawing.
        EXPECT_EQ(Doc.Reader.RootElement()->GetChild(1)->fDrawData.fillColor, C.Fill);
    }
}

TEST(SvgAttributes, KeywordsNumbersAndLengths) {
    // Several attributes here have odd values or stand on elements they do not belong to, to pin
    // down what the reader stores for them. The two elements give different results for some of
    // the same attributes.
    TLoaded Doc(
        "<svg><rect id='r' r='5' stroke-linejoin='bevel' stroke-linecap='ROUND' opacity='1.5' fill-opacity='x' "
        "stroke-dasharray='1, 2 3' font-family=\"'Times New Roman', serif\" font-weight='bolder' "
        "display='none'/>"
        "<circle id='c' rx='5' opacity='x' font-family='Times New Roman' font-weight='800' "
        "transform='translate(10 0)' style='transform:scale(2)' visibility='hidden'/></svg>");
    auto* Rect = static_cast<TRectElement*>(Doc.Find("r"));
    ASSERT_NE(Rect, nullptr);
    const TDrawData& R = Rect->fDrawData;
    EXPECT_EQ(Rect->radius.X.rawVal, 5);
    // A single r sets X alone. Y stays invalid, so drawing can still tell a missing radius from a
    // given one.
    EXPECT_FALSE(Rect->radius.Y.IsValid());
    // The keyword bevel is stored as jsSquare, which later decides the shape of the join.
    EXPECT_EQ(R.strokeJoin, jsSquare);
    EXPECT_EQ(R.strokeCap, lesRound);
    // Opacity is held as a byte: 1.5 is clamped to 1 and stored as 255.
    EXPECT_EQ(R.opacity, 255);
    // An unreadable fill-opacity counts as 0, whereas an unreadable opacity is left unset, as the
    // circle shows below.
    EXPECT_EQ(R.fillOpacity, 0);
    // Commas and blanks may be mixed as separators: "1, 2 3" is three numbers.
    ASSERT_EQ(R.dashArray.size(), 3u);
    EXPECT_EQ(R.dashArray[2], 3);
    EXPECT_EQ(R.fontInfo.family, tfSerif);
    EXPECT_EQ(R.fontInfo.familyNames.size(), 2u);
    // The keyword bolder is a fixed 600 and not a step up from another weight.
    EXPECT_EQ(R.fontInfo.weight, 600);
    // The same flag is cleared by display='none' here and by visibility='hidden' on the circle.
    EXPECT_FALSE(R.visible);

    auto* Circle = static_cast<TCircleElement*>(Doc.Find("c"));
    ASSERT_NE(Circle, nullptr);
    const TDrawData& C = Circle->fDrawData;
    EXPECT_EQ(Circle->radius.rawVal, 5);
    EXPECT_EQ(C.opacity, OpacityNotSet);
    EXPECT_EQ(C.fontInfo.family, tfSerif);
    EXPECT_EQ(C.fontInfo.weight, 800);
    EXPECT_FALSE(C.visible);
    // The later transform applies first: scale, then translate.
    EXPECT_EQ(C.matrix[0][0], 2);
    // A point at x = 1 is scaled to 2 and then moved to 12, so the translation stays 10. In the
    // opposite order it would be scaled too and become 20.
    EXPECT_EQ(C.matrix[2][0], 10);

    TLoaded Weights("<svg><g font-weight='800'><rect id='w' font-weight='bolder'/></g></svg>");
    EXPECT_EQ(Weights.Find("w")->fDrawData.fontInfo.weight, 600);  // weights are not inherited here
}

TEST(SvgAttributes, ViewBoxNeedsFourNumbers) {
    // Mixed separators are accepted, and the last two numbers are a width and a height: Height is
    // 40, not a bottom edge.
    TLoaded Good("<svg viewBox='1,2 30 40'/>");
    const TRectWH Box = Good.Reader.RootElement()->viewboxWH;
    EXPECT_EQ(Box.Left, 1);
    EXPECT_EQ(Box.Height, 40);
    TLoaded Bad("<svg viewBox='0 0 24'/>");
    // Three numbers are refused as a whole, so the width stays 0 and the box counts as absent.
    EXPECT_EQ(Bad.Reader.RootElement()->viewboxWH.Width, 0);
}

TEST(SvgAttributes, OpacityTextOnAStoredColour) {
    // 0.2 * 255 is 51, or 0x33. Values above 1 are clamped, and an opacity of 0 clears alpha but
    // keeps the red. Text that is no number leaves the colour alone. On clNoneSet the result is
    // black at half alpha.
    struct Case {
        TColor32 Color;
        const char* Text;
        TColor32 Expected;
    } Cases[] = {
        {0xFFFF0000, "0.2", 0x33FF0000}, {0xFFFF0000, "2", 0xFFFF0000}, {0xFFFF0000, "0", 0x00FF0000},
        {0, "0.5", 0x00010101},          {clNoneSet, "0.5", 0x80000000}, {0xFFFF0000, "x", 0xFFFF0000},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        // ApplyOpacityText changes its argument in place, so it gets a copy and the row stays
        // intact.
        TColor32 Color = C.Color;
        ApplyOpacityText(C.Text, Color);
        EXPECT_EQ(Color, C.Expected);
    }
}

// ---- Drawing state ----------------------------------------------------------------

TEST(SvgDrawState, JoinsAndCapsAreTakenFromTheParentAtCreation) {
    // The group's join and cap are found on its children right after loading, with no drawing in
    // between. They are copied when a child is created, so the group's own attributes have to be
    // applied before its children are made.
    TLoaded Doc(
        "<svg><g stroke-linejoin='bevel' stroke-linecap='square'><rect id='a' stroke-linejoin='round'/>"
        "<rect id='b'/></g><rect id='c'/></svg>");
    EXPECT_EQ(Doc.Find("a")->fDrawData.strokeJoin, jsRound);
    EXPECT_EQ(Doc.Find("b")->fDrawData.strokeJoin, jsSquare);
    EXPECT_EQ(Doc.Find("b")->fDrawData.strokeCap, lesSquare);
    EXPECT_EQ(Doc.Find("c")->fDrawData.strokeJoin, jsMiter);
    // Nothing sets a cap on this element or its parent, so it keeps the initial value of 0.
    EXPECT_EQ(Doc.Find("c")->fDrawData.strokeCap, 0);
}

TEST(SvgDrawState, MergeTakesOnlyWhatTheElementSets) {
    TLoaded Doc("<svg><rect id='r' fill='currentColor' stroke-width='3' transform='scale(2)' color='#00ff00'/></svg>");
    // Stands for the state inherited from the parents. The element sets neither a fill opacity nor
    // a stroke colour, so those two must come through the merge unchanged.
    TDrawData D;
    D.fillOpacity = 0.5;
    D.strokeColor = 0xFF0000FF;
    TranslateMatrix(D.matrix, 5, 0);
    MergeDrawData(D, Doc.Find("r"));
    // The fill is currentColor and the colour is set on the same element, so the merge has to take
    // the colour before it resolves the fill.
    EXPECT_EQ(D.fillColor, 0xFF00FF00u);
    EXPECT_EQ(D.fillOpacity, 0.5);
    EXPECT_EQ(D.strokeColor, 0xFF0000FFu);
    EXPECT_EQ(D.strokeWidth.rawVal, 3);
    // The element's scale applies before the inherited translation.
    EXPECT_EQ(D.matrix[0][0], 2);
    // A point at x = 1 is doubled to 2 and then moved to 7. Had the inherited translation come
    // first, this entry would be 10.
    EXPECT_EQ(D.matrix[2][0], 5);
}

TEST(SvgDrawState, FillAndStrokeTests) {
    // An untouched state fills but does not stroke, which is what a shape without any paint
    // attributes needs.
    TDrawData D;
    EXPECT_TRUE(HasFill(D));  // black by default
    EXPECT_FALSE(HasStroke(D));
    D.strokeColor = 0xFF000000;
    EXPECT_TRUE(HasStroke(D));
    // A stroke needs both a colour and a width other than 0. An unset width is enough, as the
    // check before shows, but an explicit 0 turns the stroke off.
    D.strokeWidth.SetValue(0, utNumber);
    EXPECT_FALSE(HasStroke(D));
    D.fillColor = clNone32;
    EXPECT_FALSE(HasFill(D));
    // A paint server reference counts as a fill even though the fill colour is none.
    D.fillEl = "g";
    EXPECT_TRUE(HasFill(D));
    // InvalidDoubleValue means that no opacity was given, and the colour comes back as it was.
    EXPECT_EQ(ColorWithOpacity(0x12345678, InvalidDoubleValue), 0x12345678u);
    EXPECT_EQ(ColorWithOpacity(0x80345678, 0.5), 0x40345678u);
    // An opacity of 0 clears the whole value, colour channels included, where ApplyOpacityText
    // keeps them.
    EXPECT_EQ(ColorWithOpacity(0x12345678, 0), 0u);
    // Half of 255 is 127.5, which rounds up to 0x80.
    EXPECT_EQ(ColorWithOpacity(0xFF345678, 0.5), 0x80345678u);
}

// ---- DrawImage ------------------------------------------------------------------------

TEST(SvgDrawImage, SizesTheImageFromTheViewBox) {
    const std::string Svg = "<svg viewBox='0 0 24 24'><rect width='24' height='24' fill='red'/></svg>";
    // The scale is the smaller of 48 / 24 = 2 and 32 / 24 = 1.33, so the drawing is 32 x 32. The
    // image itself is cut to that size and the drawing is not centred in the larger one.
    auto Kept = Draw(Svg, 48, 32, true);
    ASSERT_EQ(Kept->Width(), 32);
    ASSERT_EQ(Kept->Height(), 32);
    EXPECT_EQ(PixelAt(*Kept, 31, 31), 0xFFFF0000u);
    // Without the aspect ratio the axes scale apart, by 2 and by 1.33, and the image keeps its 48
    // x 32.
    auto Stretched = Draw(Svg, 48, 32, false);
    ASSERT_EQ(Stretched->Width(), 48);
    ASSERT_EQ(Stretched->Height(), 32);
    EXPECT_EQ(PixelAt(*Stretched, 47, 31), 0xFFFF0000u);

    // Width and height without a view box size an empty image.
    TLoaded Sized("<svg width='32' height='32'/>");
    TRaster32 Empty;
    Sized.Reader.DrawImage(&Empty, true);
    EXPECT_EQ(Empty.Width(), 32);
    EXPECT_EQ(Empty.Height(), 32);

    // Nothing to size by: the image stays as it was.
    TLoaded NoSize("<svg/>");
    TRaster32 Kept7(7, 5);
    NoSize.Reader.DrawImage(&Kept7, true);
    EXPECT_EQ(Kept7.Width(), 7);
}

TEST(SvgDrawImage, HugeSizesStayWithinTheImageCap) {
    // The first document is huge by itself, the second becomes huge because a 1 x 1 view box is
    // scaled up to the largest image. In both, neither side may pass MaxSide.
    for (const char* Svg : {"<svg width='1e9' height='10'><rect width='100%' height='100%' fill='red'/></svg>",
                            "<svg viewBox='0 0 1 1'><rect width='100%' height='100%' fill='red'/></svg>"}) {
        SCOPED_TRACE(Svg);
        TLoaded Doc(Svg);
        TRaster32 Img(1, 1);
        Doc.Reader.DrawImage(&Img, false);
        TRaster32 Big(TRaster32::MaxSide, 2);
        Doc.Reader.DrawImage(&Big, true);
        EXPECT_LE(Big.Width(), TRaster32::MaxSide);
        EXPECT_LE(Big.Height(), TRaster32::MaxSide);
    }
    // The sides have a ratio of 10000 to 1, and both shrink by the same factor when the width is
    // brought down to MaxSide. That leaves a height of 2.
    TLoaded Wide("<svg width='1e9' height='1e5'><rect width='100%' height='100%' fill='red'/></svg>");
    TRaster32 Img;
    Wide.Reader.DrawImage(&Img, false);
    ASSERT_EQ(Img.Width(), TRaster32::MaxSide);
    ASSERT_EQ(Img.Height(), 2);
    // The far corner is painted, so the drawing was scaled down together with the image and not
    // merely cut off.
    EXPECT_EQ(PixelAt(Img, TRaster32::MaxSide - 1, 1), 0xFFFF0000u);
}

TEST(SvgDrawImage, ANonAffineMatrixRaises) {
    TLoaded Doc(Doc10("<rect width='5' height='5'/>"));
    // An affine matrix has 1 in this place. The transform attribute can express affine matrices
    // only, so the test writes the bad value straight into the loaded element.
    Doc.Reader.RootElement()->GetChild(0)->fDrawData.matrix[2][2] = 2;
    TRaster32 Img(10, 10);
    EXPECT_EQ(ErrorOf([&] { Doc.Reader.DrawImage(&Img, true); }), L"Invalid matrix found when drawing element");
}

// ---- Shapes and painting ----------------------------------------------------------

TEST(SvgShapes, FilledShapes) {
    // None of the shapes names a fill, so the inside probe expects the default opaque black. The
    // triangles lie above the diagonal from (0, 0) to (10, 10), which puts (8, 2) inside and (2,
    // 8) outside. The lone 5 at the end of the polygon's points is dropped, and the open polyline
    // is filled as if it were closed.
    struct Case {
        const char* Body;
        int32_t InX, InY, OutX, OutY;
    } Cases[] = {
        {"<rect x='2' y='2' width='6' height='6'/>", 5, 5, 1, 1},
        {"<circle cx='5' cy='5' r='3'/>", 5, 5, 1, 1},
        {"<ellipse cx='5' cy='5' rx='4' ry='3'/>", 5, 5, 5, 1},
        {"<polygon points='0,0 10,0 10,10 5'/>", 8, 2, 2, 8},
        {"<polyline points='0,0 10,0 10,10'/>", 8, 2, 2, 8},
        {"<path d='M0 0H10V10z'/>", 8, 2, 2, 8},
        {"<rect width='10' height='10' rx='5'/>", 5, 5, 0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Body);
        auto Img = Draw(Doc10(C.Body), 10, 10);
        EXPECT_EQ(PixelAt(*Img, C.InX, C.InY), 0xFF000000u);
        if (C.OutX >= 0) {
            EXPECT_EQ(AlphaAt(*Img, C.OutX, C.OutY), 0);
        }
    }
}

TEST(SvgShapes, RoundedCornersAreClampedAndDropBelowOne) {
    // rx alone rounds both ways; larger than half the width it is clamped.
    auto Round = Draw(Doc10("<rect width='10' height='10' rx='50'/>"), 10, 10);
    // The radius of 50 is clamped to 5, which turns the square into a circle of area 3.14 * 25 =
    // 78.5.
    EXPECT_NEAR(Coverage(*Round), 78.5, 2.0);
    auto Square = Draw(Doc10("<rect width='10' height='10' rx='0.5' ry='0.5'/>"), 10, 10);
    // Radii below 1 are dropped, so the corner pixel is fully covered. A kept radius of 0.5 would
    // shave about a twentieth off it.
    EXPECT_EQ(AlphaAt(*Square, 0, 0), 255);
}

TEST(SvgShapes, DashesScaleWithTheDrawing) {
    // The drawing is twice the size of the view box, so the dash of 4 becomes 8 pixels, and a
    // single number serves as the gap as well. The default stroke width of 1 becomes 2 pixels,
    // rows 9 and 10.
    auto Img = Draw(
        "<svg viewBox='0 0 50 10'><path d='M 0 5 L 50 5' stroke='black' fill='none' stroke-dasharray='4'/></svg>", 100,
        20);
    ASSERT_EQ(Img->Width(), 100);
    // Stops after six full periods of 16 pixels. For example X = 7 is in the first dash and X = 8
    // in the first gap.
    for (int32_t X = 0; X < 96; ++X) {
        SCOPED_TRACE(X);
        const bool InDash = (X / 8) % 2 == 0;
        EXPECT_EQ(AlphaAt(*Img, X, 9), InDash ? 255 : 0);
        EXPECT_EQ(AlphaAt(*Img, X, 10), InDash ? 255 : 0);
        EXPECT_EQ(AlphaAt(*Img, X, 11), 0);
    }
}

TEST(SvgShapes, CapsAndJoins) {
    // Drawn four times larger, so that round caps and joins stay round.
    struct CapCase {
        const char* Attr;
        int32_t BesideEnd, OffCorner;  // alpha beside the end and off its corner
    } Caps[] = {{"", 0, 0}, {"stroke-linecap='butt'", 0, 0}, {"stroke-linecap='square'", 255, 255},
                {"stroke-linecap='round'", 255, 0}};
    // At four times the size the stroke covers x from 8 to 32 and y from 16 to 24. Square and
    // round caps add 4 pixels, so both reach x = 5 beside the end. At pixel (4, 16) the square cap
    // has its corner, while the round one, of radius 4 around (8, 20), ends before it.
    for (const CapCase& C : Caps) {
        SCOPED_TRACE(C.Attr);
        auto Img = Draw(Doc10(std::string("<line x1='2' y1='5' x2='8' y2='5' stroke='black' stroke-width='2' ") +
                              C.Attr + "/>"),
                        40, 40);
        EXPECT_EQ(AlphaAt(*Img, 20, 17), 255);
        EXPECT_EQ(AlphaAt(*Img, 5, 19), C.BesideEnd);
        EXPECT_EQ(AlphaAt(*Img, 4, 16), C.OffCorner);
    }
    // The join comes from the group the polyline was created in.
    auto Joined = [](const char* Attr) {
        // The corner lies at (8, 8) in pixels with a half width of 4, so a miter's tip is at (4,
        // 4), the pixel probed below.
        return Draw(Doc10(std::string("<g ") + Attr +
                          "><polyline points='2,9 2,2 9,2' stroke='black' fill='none' stroke-width='2'/></g>"),
                    40, 40);
    };
    auto Miter = Joined("stroke-linejoin='miter'");
    auto Default = Joined("");
    auto Bevel = Joined("stroke-linejoin='bevel'");
    auto Round = Joined("stroke-linejoin='round'");
    EXPECT_EQ(AlphaAt(*Miter, 4, 4), 255);
    EXPECT_EQ(AlphaAt(*Default, 4, 4), 255);
    EXPECT_EQ(AlphaAt(*Bevel, 4, 4), 0);
    EXPECT_EQ(AlphaAt(*Round, 4, 4), 0);
    // The corner square has 16 pixels. The round join fills a quarter disc of 12.6 of them, and
    // jsSquare, cut straight across at a distance of 4 from the point, fills about 13.3, hence the
    // margin of 0.5. A cut running through the ends of the two edges would fill 8.
    EXPECT_GT(Coverage(*Bevel), Coverage(*Round) + 0.5);
}

TEST(SvgShapes, OpacityComposesTheElementOnce) {
    // Fill and stroke overlap; through the scratch image the overlap is not
    // blended twice.
    auto Img = Draw(
        Doc10("<rect width='1' height='10' fill='#ff0000'/>"
              "<rect x='2' y='2' width='6' height='6' fill='#0000ff' stroke='#0000ff' stroke-width='2' "
              "opacity='0.5'/>"),
        10, 10);
    EXPECT_EQ(PixelAt(*Img, 0, 5), 0xFFFF0000u);  // what lay below stays as it was
    // The stroke covers x from 1 to 3 and the fill starts at 2, so this pixel has both. Blended
    // one after the other they would give an alpha near 192.
    EXPECT_NEAR(AlphaAt(*Img, 2, 5), 128, 1);
    EXPECT_NEAR(AlphaAt(*Img, 5, 5), 128, 1);
    EXPECT_EQ(PixelAt(*Img, 5, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(AlphaAt(*Img, 5, 0), 0);
    auto Plain = Draw(Doc10("<rect x='2' y='2' width='6' height='6' fill-opacity='0.5'/>"), 10, 10);
    // With no stroke there is nothing to overlap, and fill-opacity alone gives the same half
    // alpha.
    EXPECT_NEAR(AlphaAt(*Plain, 5, 5), 128, 1);
}

TEST(SvgShapes, ClipPathsByTheirFillRule) {
    // Begins inside the clip path, so that a case can write its own opening tag. Both squares run
    // in the same direction, which makes the winding number 2 in the middle: a hole under evenodd,
    // filled under the nonzero default.
    const std::string Clip = "<path d='M0 0H10V10H0Z M3 3H7V7H3Z'/></clipPath>";
    const std::string Rect = "<rect width='10' height='10' fill='red' clip-path='url(#c)'/>";
    auto EvenOdd = Draw(Doc10("<clipPath id='c' fill-rule='evenodd'>" + Clip + Rect), 10, 10);
    EXPECT_EQ(AlphaAt(*EvenOdd, 5, 5), 0);
    EXPECT_EQ(PixelAt(*EvenOdd, 1, 1), 0xFFFF0000u);
    auto NonZero = Draw(Doc10("<clipPath id='c'>" + Clip + Rect), 10, 10);
    EXPECT_EQ(PixelAt(*NonZero, 5, 5), 0xFFFF0000u);
    // A clip path that refers to itself still clips once.
    auto Self = Draw(Doc10("<clipPath id='c' clip-path='url(#c)'><rect width='5' height='10' "
                                "clip-path='url(#c)'/></clipPath>" + Rect),
                          10, 10);
    // The reference to itself must neither loop for ever nor empty the clip: the left half stays
    // visible and the right half is cut away.
    EXPECT_EQ(PixelAt(*Self, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(AlphaAt(*Self, 7, 2), 0);
}

TEST(SvgShapes, CurrentColorAndMissingPaintServers) {
    auto Img = Draw(Doc10("<g color='#ff0000'><rect width='5' height='5' fill='currentColor'/></g>"
                               "<rect x='5' width='5' height='5' stroke='none' fill='currentColor'/>"
                               "<rect y='5' width='5' height='5' fill='url(#nothing)'/>"),
                         10, 10);
    EXPECT_EQ(PixelAt(*Img, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*Img, 7, 2), 0xFFFF0000u);
    // A missing paint server without a fallback paints nothing; it does not fall back to the
    // default black.
    EXPECT_EQ(AlphaAt(*Img, 2, 7), 0);
}

TEST(SvgShapes, TransformsMoveShapes) {
    auto Img = Draw(Doc10("<rect width='2' height='2' transform='translate(6 6)'/>"), 10, 10);
    // The square from 0 to 2 moves to 6 to 8, and its old place must be empty.
    EXPECT_EQ(AlphaAt(*Img, 7, 7), 255);
    EXPECT_EQ(AlphaAt(*Img, 1, 1), 0);
}

TEST(SvgShapes, IconsCoverTheirArea) {
    // The areas come from plain geometry: 16 * 16, a circle of radius 10, half of 20 * 20, and 20
    // * 20 less a hole of 10 * 10 that the evenodd rule leaves open.
    struct Case {
        const char* Path;
        double Area;  // in the 24 x 24 view box
    } Cases[] = {
        {"M4 4h16v16H4z", 256},
        {"M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20z", 314.159},
        {"M12 2L22 22H2z", 200},
        {"M2 2h20v20H2zM7 7v10h10V7z", 300},
    };
    // An area scales with the square of this factor: 256 units become 256 * 0.694, or about 178
    // pixels.
    const double Scale = 20.0 / 24;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Path);
        auto Img = Draw(std::string("<svg viewBox='0 0 24 24'><path fill-rule='evenodd' d='") + C.Path +
                                 "'/></svg>",
                             20, 20);
        ASSERT_EQ(Img->Width(), 20);
        // Edge pixels come out a little fuller than their exact share.
        EXPECT_NEAR(Coverage(*Img), C.Area * Scale * Scale, C.Area * Scale * Scale * 0.07);
    }
}

// ---- Plain documents drawn right ----------------------------------------------------

struct TProbe {
    int32_t X, Y;
    // Compared exactly, without a tolerance, so the rows use colours whose rounding is certain.
    TColor32 Color;
};

TEST(SvgPlainDocuments, PixelsAtProbePoints) {
    const std::string Red = "<rect width='10' height='10' fill='red'/>";
    const std::string Line = "<line x1='0' y1='5' x2='10' y2='5' stroke='black' stroke-width='2' ";
    // Some colours by hand: 0.5 * 0.5 is a quarter, alpha 0x40; the digits of #F008 are doubled to
    // FF, 00, 00 and alpha 88. A stroke of 40% is 4 units and covers rows 3 to 6, so row 2 is
    // empty. An offset of 50% skips 5 units, one whole dash, and the line starts with a gap.
    struct Case {
        const char* Name;
        std::string Svg;
        int32_t Width, Height;
        // The closed dash case runs from x = 1 to 9 and back, with a dash from 1 to 3 that square
        // caps widen to 0 to 4, so pixel 0 is black and pixel 5 is not. The nested view box scales
        // by 5 and would draw 10 pixels, but the viewport cuts them to 5. Slicing takes the larger
        // scale, 2, so a height of 2.5 ends at row 5.
        std::vector<TProbe> Probes;
    } Cases[] = {
        {"transparent paints nothing", Doc10(Red + "<rect width='10' height='10' fill='transparent'/>"), 10, 10,
         {{5, 5, 0xFFFF0000}}},
        {"a colour's alpha times the opacity",
         Doc10("<rect width='10' height='10' fill='rgba(0,0,255,0.5)' fill-opacity='0.5'/>"), 10, 10,
         {{5, 5, 0x400000FF}}},
        {"#RGBA", Doc10("<rect width='10' height='10' fill='#F008'/>"), 10, 10, {{5, 5, 0x88FF0000}}},
        {"hsl", Doc10("<rect width='10' height='10' fill='hsl(120, 100%, 25%)'/>"), 10, 10, {{5, 5, 0xFF008000}}},
        {"a stroke's own alpha", Doc10(Line + "stroke-opacity='0.5' stroke='#00000080'/>"), 10, 10,
         {{5, 5, 0x40000000}}},
        {"dashes without gaps are solid",
         Doc10("<rect x='2' y='2' width='6' height='6' fill='none' stroke='black' stroke-width='2' "
               "stroke-dasharray='40 0'/>"),
         10, 10, {{2, 5, 0xFF000000}, {7, 2, 0xFF000000}}},
        {"negative dashes are solid",
         Doc10("<rect x='2' y='2' width='6' height='6' fill='none' stroke='black' stroke-width='2' "
               "stroke-dasharray='2 -1'/>"),
         10, 10, {{2, 5, 0xFF000000}, {7, 2, 0xFF000000}}},
        {"dashes that sum to 0 are solid",
         Doc10("<rect x='2' y='2' width='6' height='6' fill='none' stroke='black' stroke-width='2' "
               "stroke-dasharray='0 0'/>"),
         10, 10, {{2, 5, 0xFF000000}, {7, 2, 0xFF000000}}},
        {"closed dashes take the line cap",
         Doc10("<polygon points='1,5 9,5' fill='none' stroke='black' stroke-width='2' stroke-dasharray='2 6' "
               "stroke-linecap='square'/>"),
         10, 10, {{0, 5, 0xFF000000}, {2, 5, 0xFF000000}, {5, 5, 0}}},
        {"a stroke width in percent of the viewport",
         Doc10("<line x1='0' y1='5' x2='10' y2='5' stroke='black' stroke-width='40%'/>"), 10, 10,
         {{5, 3, 0xFF000000}, {5, 2, 0}}},
        {"line ends in percent", Doc10("<line x1='0' y1='50%' x2='100%' y2='50%' stroke='black' stroke-width='2'/>"),
         10, 10, {{5, 4, 0xFF000000}, {9, 5, 0xFF000000}}},
        {"a dash offset in percent", Doc10(Line + "stroke-dasharray='5' stroke-dashoffset='50%'/>"), 10, 10,
         {{2, 5, 0}, {7, 5, 0xFF000000}}},
        {"a dash offset drawn larger", "<svg viewBox='0 0 5 5'><line x1='0' y1='2.5' x2='5' y2='2.5' stroke='black' "
                                       "stroke-dasharray='2.5' stroke-dashoffset='2.5'/></svg>",
         10, 10, {{2, 5, 0}, {7, 5, 0xFF000000}}},
        {"an entity of the DOCTYPE in a value",
         "<!DOCTYPE svg [<!ENTITY c \"red\">]><svg viewBox='0 0 10 10'>"
         "<rect width='10' height='10' fill='&c;'/></svg>",
         10, 10, {{5, 5, 0xFFFF0000}}},
        {"a character reference in a value", Doc10("<rect width='10' height='10' fill='&#x72;ed'/>"), 10, 10,
         {{5, 5, 0xFFFF0000}}},
        {"a rule beats the attribute, from a style element after it",
         Doc10("<rect width='10' height='10' class='a' fill='blue'/><style>.a{fill:red}</style>"), 10, 10,
         {{5, 5, 0xFFFF0000}}},
        {"the style attribute beats an id rule",
         Doc10("<style>#r{fill:blue}</style><rect id='r' width='10' height='10' style='fill:red'/>"), 10, 10,
         {{5, 5, 0xFFFF0000}}},
        {"a nested viewport places, scales and clips",
         Doc10("<svg x='5' width='5' height='5' viewBox='0 0 1 1'><rect width='2' height='2' fill='red'/></svg>"),
         10, 10, {{7, 2, 0xFFFF0000}, {7, 7, 0}, {2, 2, 0}}},
        {"a nested viewport in percent", Doc10("<svg y='50%' height='50%'>" + Red + "</svg>"), 10, 10,
         {{5, 7, 0xFFFF0000}, {5, 2, 0}}},
        {"the root's size centres its view box", "<svg width='20' height='10' viewBox='0 0 10 10'>" + Red + "</svg>",
         20, 10, {{2, 5, 0}, {10, 5, 0xFFFF0000}, {17, 5, 0}}},
        {"the root's alignment",
         "<svg width='20' height='10' viewBox='0 0 10 10' preserveAspectRatio='xMinYMin'>" + Red + "</svg>", 20, 10,
         {{2, 5, 0xFFFF0000}, {17, 5, 0}}},
        {"the root stretched", "<svg width='20' height='10' viewBox='0 0 10 10' preserveAspectRatio='none'>" + Red +
                                   "</svg>",
         20, 10, {{1, 5, 0xFFFF0000}, {18, 5, 0xFFFF0000}}},
        {"the root sliced",
         "<svg width='20' height='10' viewBox='0 0 10 10' preserveAspectRatio='xMidYMin slice'>"
         "<rect width='10' height='2.5' fill='red'/></svg>",
         20, 10, {{2, 2, 0xFFFF0000}, {10, 7, 0}}},
        {"rx 0 squares the corners", Doc10("<rect width='10' height='10' rx='0' ry='5'/>"), 10, 10,
         {{0, 0, 0xFF000000}}},
        {"a rect without a height", Doc10("<rect width='10' fill='red'/>"), 10, 10, {{5, 5, 0}}},
        {"an arc flag of 2 ends the path", Doc10("<path d='M0 0 L10 0 A 5 5 0 0 2 10 10 L0 10Z'/>"), 10, 10,
         {{5, 5, 0}}},
        {"a path without a move-to", Doc10("<path d='L10 0 L10 10 L0 10Z'/>"), 10, 10, {{5, 5, 0}}},
        {"each draw starts from black",
         Doc10("<rect width='10' height='10' fill='currentColor'/><g color='red'><rect width='1' height='1'/></g>"),
         10, 10, {{5, 5, 0xFF000000}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Loaded once for both passes, so anything a drawing leaves behind in the reader or its
        // elements would show up in the second pass.
        TLoaded Doc(C.Svg);
        // Drawn twice: the second drawing is the first one again.
        for (int32_t Pass = 0; Pass < 2; ++Pass) {
            // A new image for each pass, since drawing blends over what is there and can change
            // the image's size.
            TRaster32 Img(C.Width, C.Height);
            Doc.Reader.DrawImage(&Img, true);
            EXPECT_EQ(Img.Width(), C.Width);
            EXPECT_EQ(Img.Height(), C.Height);
            // A probe could lie outside an image of the wrong size, and PixelAt would then read
            // past its pixels.
            if (Img.Width() != C.Width || Img.Height() != C.Height) break;
            for (const TProbe& P : C.Probes)
                EXPECT_EQ(PixelAt(Img, P.X, P.Y), P.Color)
                    << "pass " << Pass << " at " << P.X << ", " << P.Y << std::hex << " got " << PixelAt(Img, P.X, P.Y);
        }
    }
}

}  // namespace
