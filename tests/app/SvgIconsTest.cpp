// The data module's SVG icons: every document parses as the module is made,
// and an icon list over them draws crisp edges at every size and density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/DM.h"
#include "app/Startup.h"

namespace {

constexpr int32_t Dark = 0x38;

// A Windows colour as the 0xRRGGBB of a bitmap's pixel.
uint32_t Rgb(TColor Color) {
    const uint32_t C = uint32_t(Color);
    return (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);
}

class SvgIcons : public testing::Test {
protected:
    TDM Module{nullptr};
};

uint32_t PixelAt(TBitmap& Bitmap, int32_t X, int32_t Y) {
    GdiFlush();
    return static_cast<const uint32_t*>(Bitmap.ScanLine(Y))[X] & 0xFFFFFF;
}

// The blue level of a pixel of Bitmap.
int32_t BlueAt(TBitmap& Bitmap, int32_t X, int32_t Y) { return int32_t(PixelAt(Bitmap, X, Y) & 0xFF); }

// How much of the pixel span [P, P + 1] lies within [From, To].
double Overlap(int32_t P, double From, double To) {
    return std::clamp(std::min(P + 1.0, To) - std::max(double(P), From), 0.0, 1.0);
}

// The rasteriser's opacity for a pixel Covered of whose area a shape covers:
// 318 per unit, full from 0.802 on.
double OpacityOf(double Covered) { return std::min(255.0, std::floor(Covered * 318)) / 255; }

TEST_F(SvgIcons, EveryDocumentOfTheDataModuleParses) {
    for (TSVGIconImageCollection* Icons : {Module.SVGIconImageCollection, Module.SVGIconImageCollection_CAPS}) {
        for (int32_t Index = 0; Index < Icons->Count(); ++Index) {
            TSVGIconItem* Item = Icons->SVGIconItems()->GetItem(Index);
            SCOPED_TRACE(testing::Message() << Item->IconName() << " " << Index);
            EXPECT_FALSE(Item->SVG()->IsEmpty());
            EXPECT_EQ(Item->SVG()->GetWidth(), 24.0f);
            // Something is drawn, in the item's or the collection's colour.
            const TColor Color = Item->FixedColor() == clDefault ? Icons->FixedColor() : Item->FixedColor();
            std::unique_ptr<TBitmap> Bitmap = Icons->GetBitmap(Index, 24, 24);
            int32_t Colored = 0;
            for (int32_t Y = 0; Y < 24; ++Y)
                for (int32_t X = 0; X < 24; ++X) Colored += PixelAt(*Bitmap, X, Y) == Rgb(Color);
            EXPECT_GT(Colored, 20);
        }
    }
}

TEST_F(SvgIcons, TheButtonIconsAreDarkGreyAndTheCapsLettersComeInThreeColours) {
    TSVGIconImageCollection* Buttons = Module.SVGIconImageCollection;
    EXPECT_EQ(Buttons->FixedColor(), 0x383838);
    const wchar_t* const Names[] = {L"playlist", L"Navigation\\refresh", L"Edit\\content_copy",
                                    L"plus",     L"folder-plus-outline", L"folder-plus"};
    ASSERT_EQ(Buttons->Count(), int32_t(std::size(Names)));
    for (int32_t Index = 0; Index < Buttons->Count(); ++Index) EXPECT_EQ(Buttons->GetNameByIndex(Index), Names[Index]);
    TSVGIconImageCollection* Caps = Module.SVGIconImageCollection_CAPS;
    ASSERT_EQ(Caps->Count(), 12);
    EXPECT_EQ(Caps->GetIndexByName(L"alpha-a-box"), 0);
    const TColor Colors[] = {clGray, 0x0045FF, 0x32CD32};
    for (int32_t Index = 0; Index < 12; ++Index) {
        EXPECT_EQ(Caps->GetNameByIndex(Index), Caps->GetNameByIndex(Index % 4)) << Index;
        EXPECT_EQ(Caps->SVGIconItems()->GetItem(Index)->FixedColor(), Colors[Index / 4]) << Index;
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

// The rows of a picture that hold anything opaque.
int32_t OpaqueRows(TPngImage& Png) {
    int32_t Rows = 0;
    for (int32_t Y = 0; Y < Png.Height(); ++Y) {
        const Byte* Alpha = Png.AlphaScanline(Y);
        bool Opaque = !Alpha;
        for (int32_t X = 0; Alpha && X < Png.Width(); ++X) Opaque = Opaque || Alpha[X] > 0;
        Rows += Opaque;
    }
    return Rows;
}

// The flags and the indicators' icons are rendered by the build at each
// density's size, and the module draws them at the screen's: a denser
// screen gets sharp pictures, not 16-pixel ones, and a density between
// the rendered ones the next smaller size.
TEST(RenderedPictures, FlagsAndIconsComeAtTheScreensDensity) {
    const struct {
        int32_t Density, Flag16, Flag25;
    } Cases[] = {{96, 16, 25}, {120, 20, 31}, {144, 24, 38}, {192, 32, 50}, {216, 32, 50}, {110, 16, 25}};
    const int32_t Saved = ScreenPPI;
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Density << " ppi");
        ScreenPPI = C.Density;
        TDM Module(nullptr);
        EXPECT_EQ(Module.IL_Flag16->Width(), C.Flag16);
        EXPECT_EQ(Module.IL_Flag25->Width(), C.Flag25);
        ASSERT_EQ(Module.IL_16->Width(), C.Flag16);
        ASSERT_EQ(Module.IL_16->Count(), 4);
        for (int32_t Index = 0; Index < 4; ++Index) {
            TPngImage* Icon = Module.IL_16->PngImages()->Items(Index)->PngImage();
            EXPECT_EQ(Icon->Width(), C.Flag16) << "icon " << Index;
            EXPECT_GT(OpaqueRows(*Icon), C.Flag16 / 2) << "icon " << Index;
        }
        for (const int32_t Size : {C.Flag16, C.Flag25}) {
            TPngImage Flag;
            Flag.LoadFromResourceName(GetModuleHandleW(nullptr), L"PNG4X3_" + IntToStr(Size) + L"_DE");
            EXPECT_EQ(Flag.Width(), Size);
            // The 4:3 flag fills three quarters of the square's height (a
            // row partly at either edge).
            EXPECT_NEAR(OpaqueRows(Flag), Size * 3 / 4.0, 2) << Size;
        }
    }
    ScreenPPI = Saved;
}

// A picture's pixel as 0xAARRGGBB.
uint32_t Argb(TPngImage& Png, int32_t X, int32_t Y) {
    const Byte* Alpha = Png.AlphaScanline(Y);
    return uint32_t(Alpha ? Alpha[X] : 0xFF) << 24 | Rgb(Png.Pixels(X, Y));
}

// The tray lamps are drawn by the build at each density's size, with a frame
// a sixteenth of the size wide: at 144 and 192 ppi the lists hold 24- and
// 32-pixel lamps whose frame meets the lamp's colour without a blended
// pixel (no scaled-up 16-pixel picture, smoothed or blocky, is that).
TEST(RenderedPictures, TrayLampsAreDrawnSharpAtTheScreensDensity) {
    const uint32_t Fills[8] = {0xFFFFFF, 0x47FF47, 0x009900, 0x00FFFF, 0x0040FF, 0xFF0000, 0xFF0080, 0xFFFF00};
    constexpr uint32_t Opaque = 0xFF000000, Frame = Opaque | 0x404040;
    const int32_t Saved = ScreenPPI;
    for (const int32_t Density : {96, 144, 192}) {
        ScreenPPI = Density;
        const int32_t Size = Density / 6;
        const int32_t FrameWidth = Size / 16 + (Size % 16 >= 8), GlyphLeft = Size / 4, GlyphRight = Size - Size / 4;
        TDM Module(nullptr);
        for (const auto& [List, Glyph] : {std::pair{Module.IL_Tray_A, L"CAPS"}, {Module.IL_Tray_NumLock, L"NUM"}}) {
            ASSERT_EQ(List->Width(), Size);
            ASSERT_EQ(List->Count(), 8);
            for (int32_t Item = 0; Item < 8; ++Item) {
                SCOPED_TRACE(testing::Message() << Density << " ppi, " << UTF8Encode(Glyph) << " " << Item);
                TPngImage* Lamp = List->PngImages()->Items(Item)->PngImage();
                ASSERT_EQ(Lamp->Width(), Size);
                const int32_t Middle = Size / 2;
                for (int32_t X = 0; X < Size; ++X) {
                    if (X >= GlyphLeft && X < GlyphRight) continue;
                    const bool InFrame = X < FrameWidth || X >= Size - FrameWidth;
                    EXPECT_EQ(Argb(*Lamp, X, Middle), InFrame ? Frame : Opaque | Fills[Item]) << "column " << X;
                }
                if (Density == 96) continue;
                // Nor the 16-pixel lamp enlarged pixel for pixel: the slopes are
                // smoothed at the lamp's own size (at twice the size the
                // upright and level edges fall alike).
                TPngImage Small;
                Small.LoadFromResourceName(GetModuleHandleW(nullptr), L"TRAY16_" + String(Glyph) + L"_" + IntToStr(Item));
                int32_t Unlike = 0;
                for (int32_t Y = 0; Y < Size; ++Y)
                    for (int32_t X = 0; X < Size; ++X)
                        Unlike += Argb(*Lamp, X, Y) != Argb(Small, X * 16 / Size, Y * 16 / Size);
                EXPECT_GT(Unlike, Size / 2) << "pixels unlike the 16-pixel lamp's";
            }
        }
    }
    ScreenPPI = Saved;
}

}  // namespace
