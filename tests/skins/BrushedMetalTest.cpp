// The brushed-metal texture and the backgrounds of the skins that paint
// more than their tables: Aluminum's metal, Human's and Leopard's accent
// lines.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Pixels.h"
#include "SkinOf.h"
#include "skins/DefaultSkins.h"

namespace {

// The pixels of one row, or of the whole bitmap.
std::vector<TColor> Row(const TBitmap& Bitmap, int Y, int Left = 0, int Right = -1) {
    // GDI may queue drawing calls, so pending output is flushed before the pixels are read.
    GdiFlush();
    // Right is exclusive, and a negative value stands for the full width, so Row(B, Y, 10, 30)
    // gives the 20 pixels 10 to 29.
    if (Right < 0) Right = Bitmap.Width();
    std::vector<TColor> Result;
    for (int X = Left; X < Right; ++X) Result.push_back(PixelColor(Bitmap, X, Y));
    return Result;
}

// Joins the rows from top to bottom into one list. The list doesn't carry the bitmap's width, so
// it is only meaningful to compare bitmaps of equal dimensions.
std::vector<TColor> AllPixels(const TBitmap& Bitmap) {
    std::vector<TColor> Result;
    for (int Y = 0; Y < Bitmap.Height(); ++Y) {
        const std::vector<TColor> R = Row(Bitmap, Y);
        Result.insert(Result.end(), R.begin(), R.end());
    }
    return Result;
}

// Each case starts from new tables made from one seed.
class BrushedMetalTest : public testing::Test {
protected:
    void SetUp() override {
        // The tables are global and the first visible paint builds them. They are dropped before
        // seeding so that this paint has to build them anew, from the fixed seed.
        FreeBrushedMetal();
        SeedBrushedMetal(20261213);
    }
    void TearDown() override { FreeBrushedMetal(); }

    // Rect painted into a fresh white bitmap.
    static std::unique_ptr<TBitmap> Painted(int Width, int Height, const TRect& R, TColor Color,
                                            int32_t Roughness = 12, const TPoint* Origin = nullptr) {
        auto Bitmap = WhiteBitmap(Width, Height);
        // Apart from the arguments, the pixels depend on the shared tables, so two results can
        // only be expected to match if the tables weren't freed in between.
        DrawBrushedMetal(Bitmap->Canvas()->Handle(), Origin, R, Color, Roughness);
        return Bitmap;
    }
};

TEST_F(BrushedMetalTest, TablesHoldEightEvenProfilesAndRowsThatStartOnTheirParity) {
    // The bitmap is thrown away; the paint is needed only because it builds the tables checked
    // below.
    Painted(4, 4, Rect(0, 0, 4, 4), 0xC7C7C7);
    ASSERT_EQ(MetalStrips.size(), 8u);
    for (const std::vector<int32_t>& Profile : MetalStrips) {
        // An even length keeps the sample pairs whole when a profile repeats: after the last odd
        // index comes index 0, the start of a pair.
        EXPECT_EQ(Profile.size() % 2, 0u);
        EXPECT_GE(Profile.size(), 100u);
        EXPECT_LE(Profile.size(), 200u);
        for (size_t I = 0; I < Profile.size(); ++I) {
            EXPECT_GE(Profile[I], -255);
            EXPECT_LE(Profile[I], 255);
            // Each sample pair holds the lower value first.
            if (I % 2) {
                EXPECT_LE(Profile[I - 1], Profile[I]);
            }
        }
    }
    ASSERT_EQ(MetalRowStrip.size(), 1024u);
    ASSERT_EQ(MetalRowOffset.size(), 1024u);
    for (int R = 0; R < 1024; ++R) {
        // These two checks are assertions because the value is used as an index into MetalStrips
        // just below.
        ASSERT_GE(MetalRowStrip[R], 0);
        ASSERT_LT(MetalRowStrip[R], 8);
        EXPECT_GE(MetalRowOffset[R], 0);
        EXPECT_LT(MetalRowOffset[R], int32_t(MetalStrips[MetalRowStrip[R]].size()));
        // Row 4 starts on an even index, the lower sample of a pair, and row 5 on an odd index,
        // the higher one.
        EXPECT_EQ(MetalRowOffset[R] % 2, R % 2) << "row " << R;
    }
}

TEST_F(BrushedMetalTest, TheSameRectangleTwiceGivesTheSamePixels) {
    // The rectangle is 247 pixels wide, more than the longest profile of 200, so the comparison
    // also covers the point where a row's profile starts over.
    const TRect R = Rect(3, 2, 250, 40);
    const auto First = Painted(260, 44, R, 0xC7C7C7);
    const auto Second = Painted(260, 44, R, 0xC7C7C7);
    EXPECT_EQ(AllPixels(*First), AllPixels(*Second));
    EXPECT_TRUE(SameRect(PaintedBounds(*First), R));
}

TEST_F(BrushedMetalTest, AreasPaintedApartMeetWithoutASeam) {
    const auto Whole = Painted(420, 60, Rect(0, 0, 420, 60), 0xDFDFDF);
    auto Parts = WhiteBitmap(420, 60);
    HDC DC = Parts->Canvas()->Handle();
    // The parts share the null origin, so the texture must be placed by device position. If it
    // started at each rectangle's own corner, the streaks would break at x 137 and 301 and at y
    // 25.
    for (const TRect& R : {Rect(0, 0, 137, 25), Rect(137, 0, 420, 25), Rect(0, 25, 301, 60), Rect(301, 25, 420, 60)})
        DrawBrushedMetal(DC, nullptr, R, 0xDFDFDF, 12);
    EXPECT_EQ(AllPixels(*Parts), AllPixels(*Whole));
}

TEST_F(BrushedMetalTest, TheStreaksRepeatEvery1024Rows) {
    // Two rows more than the 1024 in the tables, so rows 1024 and 1025 wrap round to entries 0 and
    // 1.
    const auto Bitmap = Painted(300, 1026, Rect(0, 0, 300, 1026), 0xC7C7C7);
    EXPECT_EQ(Row(*Bitmap, 1024), Row(*Bitmap, 0));
    EXPECT_EQ(Row(*Bitmap, 1025), Row(*Bitmap, 1));
    // Without this, a texture with identical rows would pass the two checks above.
    EXPECT_NE(Row(*Bitmap, 1), Row(*Bitmap, 0)) << "rows of their own";
}

TEST_F(BrushedMetalTest, EachRowRepeatsItsProfileFromTheOrigin) {
    // Rows painted left of and above the origin are whole too.
    const TPoint Origin = {150, 7};
    const auto Bitmap = Painted(500, 12, Rect(0, 0, 500, 12), 0xC7C7C7, 12, &Origin);
    EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), Rect(0, 0, 500, 12)));
    for (int Y = 0; Y < 12; ++Y) {
        // The table row counts from the origin. C++ keeps the sign in a remainder, so 1024 is
        // added before the second one: Y = 0 gives -7, then 1017, while Y = 7 gives row 0.
        const int Period = int(MetalStrips[MetalRowStrip[((Y - Origin.y) % 1024 + 1024) % 1024]].size());
        // Shifting the row by one period must change nothing. With a period of at most 200, at
        // least 300 pixels are compared.
        EXPECT_EQ(Row(*Bitmap, Y, 0, 500 - Period), Row(*Bitmap, Y, Period, 500)) << "row " << Y;
    }
}

TEST_F(BrushedMetalTest, WhiteIsCappedAndTheNoiseOnlyDarkensIt) {
    // The brightest grey the texture reaches: white is lowered to 239 in each channel even with no
    // noise.
    const TColor Top = RGB(239, 239, 239);
    for (TColor Pixel : AllPixels(*Painted(220, 20, Rect(0, 0, 220, 20), 0xFFFFFF, 0)))
        ASSERT_EQ(Pixel, Top) << "roughness 0 is flat";
    // Rough enough for the streaks to reach below the cap.
    bool Darker = false;
    // The loop runs over the list of colours that AllPixels returns, so it doesn't need the
    // temporary bitmap any more.
    for (TColor Pixel : AllPixels(*Painted(220, 20, Rect(0, 0, 220, 20), 0xFFFFFF, 40))) {
        ASSERT_EQ(GetRValue(Pixel), GetGValue(Pixel));
        ASSERT_EQ(GetRValue(Pixel), GetBValue(Pixel));
        ASSERT_LE(GetRValue(Pixel), 239);
        Darker = Darker || GetRValue(Pixel) < 239;
    }
    EXPECT_TRUE(Darker);
}

TEST_F(BrushedMetalTest, NothingIsDrawnOrBuiltForNoColourOrAHiddenRectangle) {
    auto Bitmap = WhiteBitmap(20, 20);
    HDC DC = Bitmap->Canvas()->Handle();
    // The rectangle is fully visible here, so the missing colour alone has to stop the paint
    // before any table is built.
    DrawBrushedMetal(DC, nullptr, Rect(0, 0, 20, 20), clNone, 12);
    EXPECT_TRUE(NothingPainted(*Bitmap));
    EXPECT_TRUE(MetalStrips.empty());
    HRGN Clip = CreateRectRgn(0, 0, 5, 5);
    SelectClipRgn(DC, Clip);
    // SelectClipRgn works on a copy of the region, so the handle can be deleted at once while the
    // clip stays in force.
    DeleteObject(Clip);
    // This rectangle lies wholly outside the clip of 0..5, so the call has a valid colour but no
    // visible pixel.
    DrawBrushedMetal(DC, nullptr, Rect(10, 10, 20, 20), 0xC7C7C7, 12);
    SelectClipRgn(DC, nullptr);
    EXPECT_TRUE(NothingPainted(*Bitmap));
    EXPECT_TRUE(MetalStrips.empty());
    EXPECT_TRUE(MetalCache.empty());
}

TEST_F(BrushedMetalTest, TheClipOfTheDCBoundsThePaintAndSurvivesIt) {
    auto Bitmap = WhiteBitmap(60, 30);
    HDC DC = Bitmap->Canvas()->Handle();
    HRGN Clip = CreateRectRgn(10, 5, 40, 20);
    SelectClipRgn(DC, Clip);
    DeleteObject(Clip);
    DrawBrushedMetal(DC, nullptr, Rect(0, 0, 60, 30), 0xC7C7C7, 12);
    TRect Box;
    // The box has to be read before the clip is lifted. It shows that painting neither removed nor
    // narrowed the caller's clip.
    GetClipBox(DC, &Box);
    SelectClipRgn(DC, nullptr);
    EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), Rect(10, 5, 40, 20)));
    EXPECT_TRUE(SameRect(Box, Rect(10, 5, 40, 20)));
}

TEST_F(BrushedMetalTest, ASeventeenthColourTakesTheSlotOfTheFirst) {
    // The slot is read from the running index, not assumed to be 0, and later slots are counted
    // from it modulo 16.
    const int32_t FirstSlot = MetalCacheNext;
    const auto FirstLook = Painted(250, 8, Rect(0, 0, 250, 8), 0x100000);
    // Fifteen more colours, 0x100001 to 0x10000F, fill the cache to its 16 entries without pushing
    // out the first.
    for (int I = 1; I < 16; ++I) Painted(4, 4, Rect(0, 0, 4, 4), 0x100000 + I);
    ASSERT_EQ(MetalCache.size(), 16u);
    EXPECT_EQ(MetalCache[FirstSlot].Color, ColorRefToARGB(0x100000));

    Painted(4, 4, Rect(0, 0, 4, 4), 0x200000);
    EXPECT_EQ(MetalCache.size(), 16u);
    EXPECT_EQ(MetalCache[FirstSlot].Color, ColorRefToARGB(0x200000));
    EXPECT_EQ(MetalCache[(FirstSlot + 1) % 16].Color, ColorRefToARGB(0x100001));

    // The first colour comes back rendered again, in the next slot.
    const auto Again = Painted(250, 8, Rect(0, 0, 250, 8), 0x100000);
    EXPECT_EQ(MetalCache[(FirstSlot + 1) % 16].Color, ColorRefToARGB(0x100000));
    // Losing a cache entry costs only a new rendering. The tables are unchanged, so the streaks
    // come out the same.
    EXPECT_EQ(AllPixels(*Again), AllPixels(*FirstLook));
}

TEST_F(BrushedMetalTest, ASystemColourAndItsValueShareAnEntry) {
    Painted(4, 4, Rect(0, 0, 4, 4), clBtnFace);
    const auto Next = MetalCacheNext;
    Painted(4, 4, Rect(0, 0, 4, 4), ColorToRGB(clBtnFace));
    // An unmoved index means the second paint found the existing entry: the system colour is
    // resolved to its value before the lookup.
    EXPECT_EQ(MetalCacheNext, Next);
    ASSERT_EQ(MetalCache.size(), size_t(Next));
    EXPECT_EQ(MetalCache.back().Color, ColorRefToARGB(ColorToRGB(clBtnFace)));
    // Another roughness is another entry.
    Painted(4, 4, Rect(0, 0, 4, 4), clBtnFace, 5);
    EXPECT_EQ(MetalCacheNext, Next + 1);
}

TEST(ColorRefToARGB, SwapsRedAndBlueUnderAnOpaqueAlpha) {
    // A COLORREF holds red in its lowest byte, so 0x00332211 is red 0x11, green 0x22 and blue
    // 0x33, which ARGB writes as 112233 after the alpha FF.
    EXPECT_EQ(ColorRefToARGB(0x00332211), 0xFF112233u);
    EXPECT_EQ(ColorRefToARGB(0x000000FF), 0xFFFF0000u);
    EXPECT_EQ(ColorRefToARGB(0), 0xFF000000u);
}

// ---- Skin backgrounds -----------------------------------------------------------------

using AluminumSkinTest = BrushedMetalTest;

TEST_F(AluminumSkinTest, BarsArePaintedInMetalAndTheRestFromTheTables) {
    // The skin has to outlive the loop, since destroying an Aluminum skin frees the tables that
    // both the actual and the expected paint use.
    const auto Skin = MakeSkinOf<TSkAluminumSkin>();
    const struct {
        TSkSkinComponentsType Component;
        TColor Metal;  // clNone: painted from the tables
    } Cases[] = {
        {skncDock, 0xC7C7C7},      {skncPanel, 0xC7C7C7},          {skncSplitter, 0xC7C7C7},
        {skncStatusBar, 0xC7C7C7}, {skncToolbar, 0xDFDFDF},        {skncMenuBar, 0xDFDFDF},
        {skncPopup, clNone},       {skncWindowTitleBar, clNone},
    };
    const TRect R = Rect(0, 0, 240, 20);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(SkinComponents[Case.Component].Name);
        auto Actual = WhiteBitmap(240, 20);
        Skin->PaintBackground(Actual->Canvas(), R, Case.Component, sknsNormal, true, true, true, {});
        auto Expected = WhiteBitmap(240, 20);
        const TSkSkinOptionCategory* Category = Skin->Options(Case.Component);
        const bool Borders = !Category->Borders()->IsEmpty();
        if (Case.Metal == clNone) {
            // The qualified name bypasses the skin's own override and calls the base class, which
            // gives the plain table-driven result to compare with.
            Skin->TSkSkinOptions::PaintBackground(Expected->Canvas(), R, Case.Component, sknsNormal, true, true, true,
                                                  {});
        } else {
            // The texture inside the borders, whatever the body's colour.
            TRect Inner = R;
            // Leaves a one-pixel edge for the borders: 0, 0, 240, 20 becomes 1, 1, 239, 19. The
            // origin stays null, so the inset must not shift the texture.
            if (Borders) InflateRect(&Inner, -1, -1);
            DrawBrushedMetal(Expected->Canvas()->Handle(), nullptr, Inner, Case.Metal, 12);
            if (Borders) PaintSkinBorders(Expected->Canvas(), R, const_cast<TSkSkinOptionCategory*>(Category), {});
        }
        EXPECT_EQ(AllPixels(*Actual), AllPixels(*Expected));
    }
}

TEST_F(AluminumSkinTest, AnEmptyBodyOrNoBackgroundPaintsNoMetal) {
    const auto Skin = MakeSkinOf<TSkAluminumSkin>();
    auto Bitmap = WhiteBitmap(60, 20);
    Skin->PaintBackground(Bitmap->Canvas(), Rect(0, 0, 60, 20), skncTabToolbar, sknsNormal, true, true, false, {});
    Skin->PaintBackground(Bitmap->Canvas(), Rect(0, 0, 60, 20), skncDock, sknsNormal, false, true, false, {});
    EXPECT_TRUE(NothingPainted(*Bitmap));
    // Empty tables show that no visible metal was drawn at all, not merely that it was covered
    // afterwards.
    EXPECT_TRUE(MetalStrips.empty());
    // The toolbar's borders alone, without the metal.
    Skin->PaintBackground(Bitmap->Canvas(), Rect(0, 0, 60, 20), skncToolbar, sknsNormal, false, true, false, {});
    EXPECT_EQ(PixelColor(*Bitmap, 30, 10), clWhite);
    EXPECT_EQ(PixelColor(*Bitmap, 30, 19), TColor(0x7F7F7F));
}

TEST_F(AluminumSkinTest, FreeingOneSkinGivesTheOthersNewStreaks) {
    const auto Survivor = MakeSkinOf<TSkAluminumSkin>();
    auto Gone = MakeSkinOf<TSkAluminumSkin>();
    auto Before = WhiteBitmap(250, 30);
    Survivor->PaintBackground(Before->Canvas(), Rect(0, 0, 250, 30), skncDock, sknsNormal, true, false, false, {});
    ASSERT_FALSE(MetalStrips.empty());
    // Destroying any Aluminum skin clears the global tables and cache, even while another one is
    // still in use.
    Gone.reset();
    EXPECT_TRUE(MetalStrips.empty());
    EXPECT_TRUE(MetalCache.empty());
    auto After = WhiteBitmap(250, 30);
    Survivor->PaintBackground(After->Canvas(), Rect(0, 0, 250, 30), skncDock, sknsNormal, true, false, false, {});
    EXPECT_FALSE(NothingPainted(*After));
    // Nothing seeds the generator again after the tables are freed, so the rebuilt ones are
    // expected to differ from the first.
    EXPECT_NE(AllPixels(*After), AllPixels(*Before));
}

TEST(HumanSkin, ActiveTabsGetThreeAccentLinesAlongTheTop) {
    const auto Skin = MakeSkinOf<TSkHumanSkin>();
    const TColor Dark = 0x1E4B8F, Light = 0x1975FF;
    for (TSkSkinStatesType State : {sknsHotTrack, sknsPushed, sknsChecked, sknsCheckedAndHotTrack}) {
        SCOPED_TRACE(int(State));
        auto Bitmap = WhiteBitmap(40, 20);
        // Background and borders are both switched off, so whatever appears on the bitmap is the
        // accent lines.
        Skin->PaintBackground(Bitmap->Canvas(), Rect(10, 5, 30, 15), skncTab, State, false, false, false, {});
        const struct {
            int X, Y;
            TColor Color;
        } Probes[] = {
            {11, 5, clWhite}, {12, 5, Dark}, {27, 5, Dark}, {28, 5, clWhite},  {10, 6, clWhite},
            {11, 6, Light},   {28, 6, Light}, {29, 6, clWhite}, {10, 7, Light}, {29, 7, Light},
            {30, 7, clWhite}, {10, 8, clWhite},
        };
        // Each line is one pixel longer at both ends than the one above: row 5 spans x 12 to 27,
        // row 6 spans 11 to 28 and row 7 the full 10 to 29. The probes sit on both sides of these
        // ends.
        for (const auto& P : Probes) EXPECT_EQ(PixelColor(*Bitmap, P.X, P.Y), P.Color) << P.X << ", " << P.Y;
        EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), Rect(10, 5, 30, 8)));
    }
    for (TSkSkinStatesType State : {sknsNormal, sknsDisabled}) {
        auto Bitmap = WhiteBitmap(40, 20);
        Skin->PaintBackground(Bitmap->Canvas(), Rect(10, 5, 30, 15), skncTab, State, false, false, false, {});
        EXPECT_TRUE(NothingPainted(*Bitmap)) << int(State);
    }
}

TEST(LeopardSkin, TheTabBackgroundGetsTwoAccentLinesWithOrWithoutItsBody) {
    const auto Skin = MakeSkinOf<TSkLeopardSkin>();
    auto Bitmap = WhiteBitmap(40, 20);
    Skin->PaintBackground(Bitmap->Canvas(), Rect(10, 5, 30, 15), skncTabBackground, sknsNormal, false, false, false,
                          {});
    EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), Rect(10, 5, 30, 7)));
    EXPECT_EQ(Row(*Bitmap, 5, 10, 30), std::vector<TColor>(20, 0xDB9D79));
    EXPECT_EQ(Row(*Bitmap, 6, 10, 30), std::vector<TColor>(20, 0xFAEEAF));

    // Over the whole background the lines come last.
    Skin->PaintBackground(Bitmap->Canvas(), Rect(10, 5, 30, 15), skncTabBackground, sknsNormal, true, true, false, {});
    EXPECT_EQ(PixelColor(*Bitmap, 10, 5), TColor(0xDB9D79));
    EXPECT_EQ(PixelColor(*Bitmap, 20, 6), TColor(0xFAEEAF));
    EXPECT_EQ(PixelColor(*Bitmap, 20, 10), TColor(0xE0E0E0));

    // The accent belongs to the strip behind the tabs: a hot tab gets none here, unlike in the
    // Human skin.
    auto Tab = WhiteBitmap(40, 20);
    Skin->PaintBackground(Tab->Canvas(), Rect(10, 5, 30, 15), skncTab, sknsHotTrack, false, false, false, {});
    EXPECT_TRUE(NothingPainted(*Tab));
}

}  // namespace
