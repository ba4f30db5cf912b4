// Picture elements and image maps as the parser builds them: the numbers of
// an area's COORDS and the boxes its region gets, data addresses, and what
// an IMG element's attributes make of it.
#include <gtest/gtest.h>

#include "ParserFixture.h"
#include "html/layout/DataAddress.h"

namespace {

String Joined(const std::vector<int32_t>& Numbers) {
    String Out;
    for (int32_t N : Numbers) Out += (Out.empty() ? L"" : L" ") + IntToStr(N);
    return Out;
}

TEST(AreaCoords, TokensAreWholeThirtyTwoBitNumbersElseZero) {
    const struct {
        const wchar_t* Value;
        const wchar_t* Numbers;
    } Cases[] = {
        {L"1,2,3", L"1 2 3"},
        {L"10 , 20,,30", L"10 20 30"},  // any run of commas and spaces separates
        {L"2147483647,-2147483648", L"2147483647 -2147483648"},
        {L"4294967306,5", L"0 5"},          // beyond 32 bits: 0, not what is left of it
        {L"-2147483649,+7", L"0 7"},
        {L"x,7px,-,8", L"0 0 0 8"},  // not numbers
        {L"", L""},
    };
    for (const auto& C : Cases) EXPECT_EQ(Joined(ParseAreaCoords(C.Value)), String(C.Numbers)) << C.Value;

    String Many;
    for (int32_t I = 0; I < 400; ++I) Many += L"1,";
    EXPECT_EQ(ParseAreaCoords(Many).size(), static_cast<size_t>(MaxAreaCoords));
}

TEST(AreaCoords, BoundsIncludeTheLastPixelWithinWhatGdiTakes) {
    const int32_t Max = 2147483647, Limit = GdiCoordLimit;
    const struct {
        TAreaShape Shape;
        std::vector<int32_t> Coords;
        bool Made;
        TRect Bounds;
    } Cases[] = {
        {asRect, {0, 0, 9, 9}, true, {0, 0, 10, 10}},
        {asCircle, {10, 10, 5}, true, {5, 5, 16, 16}},
        {asRect, {0, 0, Max, Max}, true, {0, 0, Limit, Limit}},  // x2 + 1 does not wrap
        {asCircle, {Max, -Max, Max}, true, {0, -Limit, Limit, 1}},
        {asCircle, {0, 0, Max}, true, {-Limit, -Limit, Limit, Limit}},
        {asRect, {0, 0, 9}, false, {}},
        {asCircle, {0, 0}, false, {}},
        {asPoly, {0, 0, 9, 0, 9}, false, {}},
        {asPoly, {0, 0, 9, 0, 9, 9}, true, {}},
    };
    for (const auto& C : Cases) {
        TRect Bounds{-1, -1, -1, -1};
        EXPECT_EQ(AreaBounds(C.Shape, C.Coords, Bounds), C.Made) << Joined(C.Coords);
        if (C.Made && C.Shape != asPoly) {
            EXPECT_EQ(Joined({Bounds.left, Bounds.top, Bounds.right, Bounds.bottom}),
                      Joined({C.Bounds.left, C.Bounds.top, C.Bounds.right, C.Bounds.bottom}))
                << Joined(C.Coords);
        }
    }
}

TEST(DataAddress, TheBase64TextAfterTheMarkerIsDecodedLeniently) {
    const struct {
        const wchar_t* Address;
        bool Decoded;
        const char* Bytes;
    } Cases[] = {
        {L"data:image/png;base64,QUJDRA==", true, "ABCD"},
        {L"data:image/png;base64,QUJD%0ARA==", true, "ABCD"},  // %0A is a line break
        {L"data:image/png;base64,QU%0AJD%0A%0ARA", true, "ABCD"},
        {L"data:image/png;charset=x;base64,QUJD", true, "ABC"},
        {L"data:image/png,QUJDRA==", false, ""},  // no ";base64,"
        {L"data:image/;base64,QUJD", true, "ABC"},
        {L"data:image/png;base64,QU*JD!RA", true, "ABCD"},  // damage is skipped
        {L"data:image/png;base64,QUJDR", true, "ABC"},      // a last group of one digit gives no byte
        {L"data:image/png;base64,QUJDRA=QUJD", true, "ABCD"},  // "=" ends the data
    };
    for (const auto& C : Cases) {
        std::string Bytes = "unchanged";
        EXPECT_EQ(DecodeDataImageAddress(C.Address, Bytes), C.Decoded) << C.Address;
        if (C.Decoded) {
            EXPECT_EQ(Bytes, C.Bytes) << C.Address;
        }
    }
    EXPECT_TRUE(IsDataImageAddress(L"data:image/gif;base64,"));
    EXPECT_FALSE(IsDataImageAddress(L"Data:image/gif;base64,"));  // letter case counts
    EXPECT_FALSE(IsDataImageAddress(L"data:text/html,"));
}

// ---- What the parser makes of an IMG and a MAP -----------------------------------------

class ImageElements : public HtmlParser {
protected:
    // The one picture of a page of one IMG element.
    TImageObj& Picture(const String& Attributes) {
        Parse(L"<img " + Attributes + L">");
        const TSection& Section = LastSection(*Body().MyCell);
        EXPECT_EQ(Section.Images.Count(), 1);
        return dynamic_cast<TImageObj&>(*Section.Images[0]);
    }
};

TEST_F(ImageElements, AttributesSetTheBorderTheMapAndTheHint) {
    const struct {
        const wchar_t* Attributes;
        const wchar_t* Expected;  // BorderWidth NoBorder UseMap |MapName| |Title| |Source| Transparent
    } Cases[] = {
        {L"border=25", L"10 0 0 || || || 0"},
        {L"border=-3", L"0 1 0 || || || 0"},
        {L"border=4", L"4 0 0 || || || 0"},
        {L"usemap=\"#nav\"", L"0 1 1 |NAV| || || 0"},
        {L"usemap=\" #Nav \"", L"0 1 1 |NAV| || || 0"},
        {L"usemap=#", L"0 1 1 |#| || || 0"},
        {L"alt=Logo", L"0 1 0 || |Logo| || 0"},
        {L"title=Hint alt=Logo", L"0 1 0 || |Hint| || 0"},  // TITLE wins wherever it stands
        {L"src=' pic.png ' transp", L"0 1 0 || || |pic.png| 2"},
    };
    for (const auto& C : Cases) {
        const TImageObj& P = Picture(C.Attributes);
        EXPECT_EQ(Format(L"%d %d %d |%s| |%s| |%s| %d", P.BorderWidth, static_cast<int32_t>(P.NoBorder),
                         static_cast<int32_t>(P.UseMap), P.MapName.c_str(), P.Title.c_str(), P.Source().c_str(),
                         static_cast<int32_t>(P.Transparent)),
                  String(C.Expected))
            << C.Attributes;
    }
}

TEST_F(ImageElements, ANamedPictureIsAJumpTargetUntilItGoes) {
    Picture(L"name=logo");
    TIDObjectList& IDs = *Document.IDNameList();
    const int32_t I = IDs.IndexOf(L"logo");
    ASSERT_GE(I, 0);
    EXPECT_NE(dynamic_cast<TImageObj*>(IDs.Objects(I)), nullptr);
    Parse(L"<p>x");
    EXPECT_EQ(IDs.IndexOf(L"logo"), -1);
}

TEST_F(ImageElements, AreasWithTooFewNumbersAreDropped) {
    Parse(L"<map name=nav>"
          L"<area shape=poly coords='1,2,3,4,5' href=a>"
          L"<area shape=polygon coords='0,0,9,0,9,9' href=b>"
          L"<area shape=circle coords='1,2' href=c>"
          L"<area shape=circ coords='10,10,5' href=d>"
          L"<area coords='1,2,3' href=e>"
          L"<area shape=oval coords='0,0,1,1' href=f>"  // an unknown shape stays a rectangle
          L"<area href=g></map>");
    ASSERT_EQ(Document.MapList.Count(), 1);
    const TMapItem& Map = *Document.MapList[0];
    String Kept;
    for (int32_t I = 0; I < Map.AreaCount(); ++I) Kept += Map.Area(I)->HRef();
    EXPECT_EQ(Kept, L"bdf");
}

}  // namespace
