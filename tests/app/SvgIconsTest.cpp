// The data module's SVG icons: every document parses as the module is made,
// and an icon list over them draws crisp edges at every size and density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/DM.h"

namespace {

constexpr int32_t Dark = 0x38;

class SvgIcons : public testing::Test {
protected:
    TDM Module{nullptr};
};

// The blue level of a pixel of Bitmap.
int32_t BlueAt(TBitmap& Bitmap, int32_t X, int32_t Y) {
    GdiFlush();
    return int32_t(static_cast<const uint32_t*>(Bitmap.ScanLine(Y))[X] & 0xFF);
}

// How much of the pixel span [P, P + 1] lies within [From, To].
double Overlap(int32_t P, double From, double To) {
    return std::clamp(std::min(P + 1.0, To) - std::max(double(P), From), 0.0, 1.0);
}

// The rasteriser's opacity for a pixel Covered of whose area a shape covers:
// 318 per unit, full from 0.802 on.
double OpacityOf(double Covered) { return std::min(255.0, std::floor(Covered * 318)) / 255; }

}  // namespace

TEST_F(SvgIcons, EveryDocumentOfTheDataModuleParses) {
    TSVGIconImageCollection* Icons = Module.SVGIconImageCollection;
    EXPECT_EQ(Icons->FixedColor(), 0x383838);
    const wchar_t* const Names[] = {L"playlist", L"Navigation\\refresh", L"Edit\\content_copy",
                                    L"plus",     L"folder-plus-outline", L"folder-plus"};
    ASSERT_EQ(Icons->Count(), int32_t(std::size(Names)));
    for (int32_t Index = 0; Index < Icons->Count(); ++Index) {
        TSVGIconItem* Item = Icons->SVGIconItems()->GetItem(Index);
        EXPECT_EQ(Item->IconName(), Names[Index]);
        EXPECT_FALSE(Item->SVG()->IsEmpty()) << Item->IconName();
        EXPECT_EQ(Item->SVG()->GetWidth(), 24.0f) << Item->IconName();
        // Something is drawn, in the collection's colour.
        std::unique_ptr<TBitmap> Bitmap = Icons->GetBitmap(Index, 24, 24);
        int32_t DarkPixels = 0;
        for (int32_t Y = 0; Y < 24; ++Y)
            for (int32_t X = 0; X < 24; ++X) DarkPixels += BlueAt(*Bitmap, X, Y) == Dark;
        EXPECT_GT(DarkPixels, 20) << Item->IconName();
    }
}

// The plus sign's arms are 2 of 24 units thick (11 to 13): across each arm
// every pixel is as dark as the arm covers it, so the edges are one pixel
// wide whatever the scale, and never blurred by resampling.
TEST_F(SvgIcons, ThePlusIsCrispAtEverySizeAndDensity) {
    for (int32_t Density : {96, 144}) {
        for (int32_t Design : {16, 24, 32}) {
            const int32_t Size = MulDiv(Design, Density, 96);
            SCOPED_TRACE(testing::Message() << Design << " px at " << Density << " ppi");
            std::unique_ptr<TVirtualImageList> List(Module.NewSvgIconList(nullptr, Size, {L"plus"}));
            TBitmap Bitmap(Size, Size);
            Bitmap.Canvas()->Brush()->SetColor(clWhite);
            Bitmap.Canvas()->FillRect({0, 0, Size, Size});
            List->Draw(Bitmap.Canvas(), 0, 0, List->GetIndexByName(L"plus"));
            const double Unit = Size / 24.0;
            const int32_t Across = int32_t(8 * Unit);  // inside the left arm and the top arm
            for (int32_t P = 0; P < Size; ++P) {
                const double Expected = 255 - OpacityOf(Overlap(P, 11 * Unit, 13 * Unit)) * (255 - Dark);
                EXPECT_NEAR(BlueAt(Bitmap, Across, P), Expected, 3) << "row " << P;
                EXPECT_NEAR(BlueAt(Bitmap, P, Across), Expected, 3) << "column " << P;
            }
        }
    }
}
