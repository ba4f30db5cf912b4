// The disabled looks and conversions of PNG pictures, and the PNG image list:
// its items and the native list in step, names, overlays and drawing.
#include "controls/PngImageList.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/Gui.h"
#include "tests/support/PngFiles.h"
#include "tests/controls/Solids.h"

namespace {

// Exercises the PNG picture functions through single pixels and alpha bytes, then the image list
// through two renderings of the same item. The picture tests build a small source, call a function
// and read the result back. The editing tests change a TPngImageList and hand the expected names
// to ExpectInStep, which paints each item once from the native handle and once with List.Draw and
// compares the centres. The parameterised fixture chooses the look before the first item goes in,
// so the same edits run under four looks.
void Fill(TBitmap& Bitmap, TColor Color, int32_t W = 16, int32_t H = 16) {
    Bitmap.SetSize(W, H);
    Bitmap.Canvas()->Brush()->SetColor(Color);
    Bitmap.Canvas()->FillRect(Rect(0, 0, W, H));
}

// The centre of native image Index drawn over Background.
TColor NativePixel(TCustomImageList& List, int32_t Index, TColor Background = clBlue) {
    TBitmap Bitmap;
    Fill(Bitmap, Background, List.Width(), List.Height());
    // A width and height of 0 draw the image at its full size. CLR_NONE as background colour
    // leaves transparent parts unpainted, so Background shows through and a blank image yields
    // Background itself.
    ImageList_DrawEx(List.Handle(), Index, Bitmap.Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);
    return PixelColor(Bitmap, List.Width() / 2, List.Height() / 2);
}

// ---- Looks ----------------------------------------------------------------------

TEST(PngFunctions, FadeScalesAlphaRoundingToEven) {
    // An amount of 127 halves the alpha here, and exact halves go to the even neighbour: 255 gives
    // 127.5 and becomes 128, 1 gives 0.5 and becomes 0, 3 gives 1.5 and becomes 2. Rounding halves
    // up would turn the 1 into 1, and cutting off would turn the 3 into 1.
    const struct { Byte Alpha, Faded; } Cases[] = {{255, 128}, {200, 100}, {1, 0}, {3, 2}, {0, 0}};
    for (const auto& C : Cases) {
        TPngImage Png;
        Solid(Png, clRed, C.Alpha, 1, 1);
        FadePng(&Png, 127);
        EXPECT_EQ(Png.AlphaScanline(0)[0], C.Faded) << int(C.Alpha);
    }
    // Opaque RGB gains alpha 128.
    TPngImage Rgb;
    Rgb.CreateBlank(COLOR_RGB, 8, 2, 1);
    FadePng(&Rgb, 127);
    EXPECT_EQ(Rgb.Header().ColorType, COLOR_RGBALPHA);
    EXPECT_EQ(Rgb.AlphaScanline(0)[1], 128);
}

TEST(PngFunctions, FadeOfAPaletteGivesRgbWithAmountAndKeepsTheTransparentColour) {
    // 1-bit palette red, lime; lime fully transparent.
    TPngImage Png;
    // The picture data is one row: a filter byte of 0, then 0x40, whose top two bits 0 and 1
    // choose palette entry 0 for the left pixel and entry 1 for the right.
    Load(Png, MakePng({Ihdr(2, 1, 1, COLOR_PALETTE),
                       {"PLTE", {255, 0, 0, 0, 255, 0}},
                       {"tRNS", {255, 0}},
                       Idat({0, 0x40}),
                       Iend}));
    FadePng(&Png, 127);
    EXPECT_EQ(Png.Header().ColorType, COLOR_RGBALPHA);
    EXPECT_EQ(Png.Pixels(0, 0), clRed);
    EXPECT_EQ(Png.Pixels(1, 0), clLime);
    // An opaque palette entry ends at the amount itself, 127, and not at the 128 that an opaque
    // RGB pixel gets for the same call.
    EXPECT_EQ(Png.AlphaScanline(0)[0], 127);
    EXPECT_EQ(Png.AlphaScanline(0)[1], 0);
}

TEST(PngFunctions, GrayMovesColoursToTheirGreyValue) {
    TPngImage Rgb;
    Rgb.CreateBlank(COLOR_RGB, 8, 1, 1);
    Rgb.SetPixels(0, 0, clRed);
    GrayPng(&Rgb, 255);
    // Red contributes about 0.3 of its value to the grey, so 255 becomes 76. At an amount of 255
    // nothing of the old colour is left.
    EXPECT_EQ(Rgb.Pixels(0, 0), RGB(76, 76, 76));

    TPngImage Palette;
    Palette.CreateBlank(COLOR_PALETTE, 1, 1, 1);
    Palette.SetPaletteColor(0, clRed);
    GrayPng(&Palette, 255);
    // For a palette picture the change shows in the palette entry; the pixels go on pointing at
    // the same index.
    EXPECT_EQ(Palette.PaletteColor(0), RGB(76, 76, 76));

    // Grey pictures stay as they are; greyed fully, a value of 200 would lose one.
    for (const Byte Type : {COLOR_GRAYSCALE, COLOR_GRAYSCALEALPHA}) {
        TPngImage Grey;
        Grey.CreateBlank(Type, 8, 1, 1);
        Grey.SetPixels(0, 0, RGB(200, 200, 200));
        GrayPng(&Grey, 255);
        EXPECT_EQ(Grey.Pixels(0, 0), RGB(200, 200, 200)) << int(Type);
    }
}

TEST(PngFunctions, DrawWithOptionsLeavesThePictureAlone) {
    TPngImage Png;
    Solid(Png, clRed, 255, 2, 2);
    TBitmap Target;
    Fill(Target, clWhite, 2, 2);
    // Both options together grey first and then fade: red becomes 76 in each channel, and alpha
    // 128 over white brings that to about 165.
    DrawPngWithOptions(Target.Canvas(), Rect(0, 0, 2, 2), &Png, {pngBlendOnDisabled, pngGrayscaleOnDisabled});
    EXPECT_TRUE(SameColor(PixelColor(Target, 1, 1), Blend(RGB(76, 76, 76), clWhite, 128)))
        << std::hex << PixelColor(Target, 1, 1);
    // Red and 255 in the source show that greying and fading were not applied to the caller's
    // picture, which can be drawn again in another look.
    EXPECT_EQ(Png.Pixels(0, 0), clRed);
    EXPECT_EQ(Png.AlphaScanline(0)[0], 255);
}

// ---- Conversions ----------------------------------------------------------------

TEST(PngFunctions, BitmapsWithMasksAndMaskColours) {
    TBitmap Bitmap, Mask;
    Fill(Bitmap, clRed, 2, 1);
    Fill(Mask, clWhite, 2, 1);
    // The mask ends up white on the left and black on the right, so one row of two pixels shows
    // both meanings of a mask pixel.
    Mask.Canvas()->Brush()->SetColor(clBlack);
    Mask.Canvas()->FillRect(Rect(1, 0, 2, 1));
    // White in the mask means opaque and black transparent, and Inverse swaps the two. Without a
    // mask the whole picture is opaque.
    const struct {
        TBitmap* Mask;
        bool Inverse;
        Byte Left, Right;
    } Cases[] = {{&Mask, false, 255, 0}, {&Mask, true, 0, 255}, {nullptr, false, 255, 255}};
    for (const auto& C : Cases) {
        TPngImage Png;
        BitmapMaskToPng(&Bitmap, C.Mask, &Png, C.Inverse);
        // The inverse case gives this pixel alpha 0, yet its colour must still be red: masking
        // changes alpha and leaves the colour in place.
        EXPECT_EQ(Png.Pixels(0, 0), clRed);
        EXPECT_EQ(Png.AlphaScanline(0)[0], C.Left);
        EXPECT_EQ(Png.AlphaScanline(0)[1], C.Right);
    }

    Bitmap.Canvas()->Brush()->SetColor(clLime);
    Bitmap.Canvas()->FillRect(Rect(1, 0, 2, 1));
    TPngImage Png;
    // The mask colour matches the right pixel, which was just painted lime, so that one turns
    // transparent while the red one stays opaque.
    BitmapMaskColorToPng(&Bitmap, clLime, &Png);
    EXPECT_EQ(Png.AlphaScanline(0)[0], 255);
    EXPECT_EQ(Png.AlphaScanline(0)[1], 0);
    // A system colour is never a pixel's value.
    BitmapMaskColorToPng(&Bitmap, clBtnFace, &Png);
    // The same Png held alpha 0 here after the previous call, so 255 also shows that a conversion
    // replaces the earlier result.
    EXPECT_EQ(Png.AlphaScanline(0)[1], 255);
    EXPECT_THROW(BitmapMaskColorToPng(&Bitmap, clLime, nullptr), EAssertionFailed);
}

TEST(PngFunctions, TransparentBitmapsKeyOnTheirColour) {
    TBitmap Bitmap;
    Fill(Bitmap, clRed, 2, 2);
    Bitmap.Canvas()->Brush()->SetColor(clLime);
    Bitmap.Canvas()->FillRect(Rect(0, 1, 1, 2));  // bottom left
    // No transparent colour has been set yet, so the bitmap takes the colour of its bottom left
    // pixel, here lime. That is why the lime pixel was placed there.
    Bitmap.SetTransparent(true);
    TPngImage Png;
    GraphicToPng(&Bitmap, &Png);
    EXPECT_EQ(Png.AlphaScanline(1)[0], 0);
    EXPECT_EQ(Png.AlphaScanline(0)[0], 255);
    // A colour set explicitly takes over from the bottom left pixel: red becomes the key and the
    // lime pixel turns opaque.
    Bitmap.SetTransparentColor(clRed);
    GraphicToPng(&Bitmap, &Png);
    EXPECT_EQ(Png.AlphaScanline(1)[0], 255);
    EXPECT_EQ(Png.AlphaScanline(0)[0], 0);
    // Caught by hand because the message is checked too, which EXPECT_THROW cannot do. FAIL keeps
    // a call that throws nothing from passing unnoticed.
    try {
        GraphicToPng(&Bitmap, nullptr);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message, L"Dest is nil!");
    }
}

// A 2 x 1 icon: left pixel masked out; alpha bytes as given.
HICON MakeIcon(Byte LeftAlpha, Byte RightAlpha) {
    TBitmap Color(2, 1);
    // Each pixel is one 32-bit word with alpha in the top byte, then red, green and blue: the left
    // pixel is green, the right one blue. A TColor has red and blue the other way round.
    auto* Row = static_cast<uint32_t*>(Color.ScanLine(0));
    Row[0] = uint32_t(LeftAlpha) << 24 | 0x00FF00;
    Row[1] = uint32_t(RightAlpha) << 24 | 0x0000FF;
    const WORD MaskBits[1] = {0x80};  // 1 = transparent, left pixel
    // CreateBitmap wants each row padded to 16 bits, hence a WORD for two pixels. The low byte
    // comes first in memory and its top bit is the leftmost pixel.
    HBITMAP Mask = CreateBitmap(2, 1, 1, 1, MaskBits);
    ICONINFO Info = {TRUE, 0, 0, Mask, Color.Handle()};
    HICON Icon = CreateIconIndirect(&Info);
    // CreateIconIndirect copies both bitmaps, so the mask can be deleted here and Color freed on
    // return. The icon handle passes to the caller.
    DeleteObject(Mask);
    return Icon;
}

TEST(PngFunctions, IconsTakeTheirAlphaOrElseTheirMask) {
    // With alpha 0 in both pixels the icon counts as having none and its mask decides: left 0,
    // right 255. With 255 and 100 the alpha bytes are taken as they are, even for the left pixel
    // that the mask marks transparent.
    const struct { Byte LeftAlpha, RightAlpha, Left, Right; } Cases[] = {{0, 0, 0, 255}, {255, 100, 255, 100}};
    for (const auto& C : Cases) {
        TIcon Icon;
        Icon.SetHandle(MakeIcon(C.LeftAlpha, C.RightAlpha));
        TPngImage Png;
        GraphicToPng(&Icon, &Png);
        ASSERT_EQ(Png.Width(), 2);
        EXPECT_EQ(Png.Pixels(1, 0), clBlue);
        EXPECT_EQ(Png.AlphaScanline(0)[0], C.Left);
        EXPECT_EQ(Png.AlphaScanline(0)[1], C.Right);
    }
}

// ---- The image list ---------------------------------------------------------------

class PngImageListTest : public testing::Test {
protected:
    int32_t AddSolid(const String& Name, TColor Color, Byte Alpha = 255) {
        TPngImage Png;
        Solid(Png, Color, Alpha);
        // The local picture is gone when this method returns, so the tests rely on the list
        // holding picture data of its own.
        const int32_t Index = List.AddPng(&Png);
        List.PngImages()->Items(Index)->SetName(Name);
        return Index;
    }

    // Item names in order, and each native image showing its item as the
    // list draws it in the look the native list holds.
    void ExpectInStep(std::initializer_list<const wchar_t*> Names) {
        // The counts come first because the loop below reads by index. A failed ASSERT leaves this
        // helper only; the calling test goes on.
        ASSERT_EQ(List.Count(), static_cast<int32_t>(Names.size()));
        ASSERT_EQ(List.PngImages()->Count(), static_cast<int32_t>(Names.size()));
        int32_t I = 0;
        for (const wchar_t* Name : Names) {
            EXPECT_EQ(List.GetImageName(I), Name);
            TBitmap Drawn;
            // Blue is also what a blank image shows, so items checked here should have another
            // colour, or a lost picture would look right.
            Fill(Drawn, clBlue);
            // The last argument makes the list paint in the look its native images were built in.
            // A fixed true would fail under the disabled looks.
            List.Draw(Drawn.Canvas(), 0, 0, I, List.EnabledImages());
            EXPECT_TRUE(SameColor(NativePixel(List, I), PixelColor(Drawn, 8, 8)))
                << I << ": native " << std::hex << NativePixel(List, I) << ", drawn " << PixelColor(Drawn, 8, 8);
            ++I;
        }
    }

    // Reads the picture stored in the item, to which no look is applied, so the expected colour is
    // the same under every parameter.
    TColor ItemPixel(int32_t Index) { return List.PngImages()->Items(Index)->PngImage()->Pixels(8, 8); }

    TPngImageList List{nullptr};
};

// The looks the native list may hold: every change keeps it in that look.
struct TLook {
    const char* Name;
    bool EnabledImages;
    TPngOptions Options;
};

// GoogleTest finds this by its name and argument type and prints the look's name in place of raw
// bytes.
void PrintTo(const TLook& Look, std::ostream* Out) { *Out << Look.Name; }

class PngImageListLookTest : public PngImageListTest, public testing::WithParamInterface<TLook> {
protected:
    // Runs while the list is still empty, so the images are created in this look from the start.
    // Switching looks on a filled list is tested separately in DisabledLooksReachTheNativeList.
    void SetUp() override {
        List.SetEnabledImages(GetParam().EnabledImages);
        List.SetPngOptions(GetParam().Options);
    }
};

// The first look carries a disabled option as well, which must not show while EnabledImages is
// true. The names become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Looks, PngImageListLookTest,
                         testing::Values(TLook{"Enabled", true, {pngBlendOnDisabled}},
                                         TLook{"Blended", false, {pngBlendOnDisabled}},
                                         TLook{"Greyed", false, {pngGrayscaleOnDisabled}},
                                         TLook{"BlendedAndGreyed", false, {pngBlendOnDisabled, pngGrayscaleOnDisabled}}),
                         [](const testing::TestParamInfo<TLook>& Info) { return std::string(Info.param.Name); });

TEST_P(PngImageListLookTest, ItemsAndNativeImagesStayInStep) {
    AddSolid(L"r", clRed);
    AddSolid(L"g", clLime);
    ExpectInStep({L"r", L"g"});
    TPngImage Yellow;
    Solid(Yellow, clYellow, 255);
    List.InsertPng(1, &Yellow);
    List.PngImages()->Items(1)->SetName(L"y");
    ExpectInStep({L"r", L"y", L"g"});
    List.Delete(0);
    ExpectInStep({L"y", L"g"});
    // Index 5 is past the two remaining items. The call must change neither the items nor the
    // native list.
    List.Delete(5);
    ExpectInStep({L"y", L"g"});
    List.Move(0, 1);
    ExpectInStep({L"g", L"y"});
    TBitmap White;
    Fill(White, clWhite);
    // Replacing changes the picture and keeps the item, so the name y survives while its pixel
    // turns white.
    List.Replace(1, &White, nullptr);
    ExpectInStep({L"g", L"y"});
    EXPECT_EQ(ItemPixel(1), clWhite);
    // Through the base class, as code that knows only image lists calls it.
    TCustomImageList* Base = &List;
    TBitmap Navy;
    Fill(Navy, clNavy);
    // The result is the new item's index. The mask colour red does not occur in the navy bitmap,
    // so nothing of it turns transparent.
    EXPECT_EQ(Base->AddMasked(&Navy, clRed), 2);
    Base->Insert(0, &White, nullptr);
    // A default name carries the number of items present when the item was made, not its place:
    // AddMasked found two and made PngImage2, Insert found three and made PngImage3 although that
    // item stands first.
    ExpectInStep({L"PngImage3", L"g", L"y", L"PngImage2"});
    EXPECT_EQ(ItemPixel(3), clNavy);
    Base->Clear();
    ExpectInStep({});
}

// An item without a picture holds its place in the native list as a blank
// image, so that deleting and moving reach the right native image.
TEST_P(PngImageListLookTest, ItemsWithoutPicturesKeepTheirPlace) {
    AddSolid(L"r", clRed);
    List.PngImages()->Add()->SetName(L"none");
    AddSolid(L"g", clLime);
    ExpectInStep({L"r", L"none", L"g"});
    TPngImage Empty;
    // An empty picture is accepted and gets an item, unlike the null pointer that AddPng turns
    // away with -1.
    List.InsertPng(0, &Empty);
    List.PngImages()->Items(0)->SetName(L"empty");
    ExpectInStep({L"empty", L"r", L"none", L"g"});
    List.Move(3, 0);
    ExpectInStep({L"g", L"empty", L"r", L"none"});
    // Removes the blank at index 1. If blanks had no native image, this index would hit the red
    // one and the following items would be off by one.
    List.Delete(1);
    ExpectInStep({L"g", L"r", L"none"});
    List.Move(2, 1);
    ExpectInStep({L"g", L"none", L"r"});
    List.Delete(0);
    ExpectInStep({L"none", L"r"});
    EXPECT_EQ(ItemPixel(1), clRed);
    // A rebuild starts from the items again and has to produce a blank for the item without a
    // picture as well.
    List.RebuildNativeImages();
    ExpectInStep({L"none", L"r"});
}

TEST_F(PngImageListTest, IconsFromAPlainListKeepTheirMask) {
    TImageList Plain(nullptr);
    Plain.SetColorDepth(cd32Bit);
    TBitmap Red, Mask;
    Fill(Red, clRed);
    // In an image list mask black means opaque, so the icons come over with full alpha.
    Fill(Mask, clBlack);
    // A plain list keeps the library's own behaviour beside a PNG list.
    EXPECT_EQ(Plain.Add(&Red, &Mask), 0);
    EXPECT_EQ(Plain.Add(&Red, &Mask), 1);
    EXPECT_EQ(Plain.Count(), 2);
    // The result is 1 although the new item sits at index 0, as the names below show, so it must
    // not be used as an index.
    EXPECT_EQ(List.AddImage(&Plain, 0), 1);
    List.AddImages(&Plain);
    ExpectInStep({L"PngImage0", L"PngImage1", L"PngImage2"});
    EXPECT_EQ(List.PngImages()->Items(2)->PngImage()->Pixels(3, 3), clRed);
    EXPECT_EQ(List.PngImages()->Items(2)->PngImage()->AlphaScanline(3)[3], 255);
}

TEST_F(PngImageListTest, FindsItemsByNameIgnoringCase) {
    AddSolid(L"us", clRed);
    AddSolid(L"de", clLime);
    AddSolid(L"de", clBlue);
    // Two items are called de; the search returns the first of them.
    EXPECT_EQ(List.FindIndexByName(L"DE"), 1);
    EXPECT_EQ(List.FindIndexByName(L"fr"), -1);
    TStringList Names;
    List.ListImageNames(&Names);
    EXPECT_EQ(Names.Text(), L"us\r\nde\r\nde\r\n");
}

TEST_F(PngImageListTest, AddPngAndNewItems) {
    // A null picture adds no item and is reported as -1.
    EXPECT_EQ(List.AddPng(nullptr), -1);
    EXPECT_EQ(List.Count(), 0);
    TPngImage Png;
    Solid(Png, clRed, 255);
    EXPECT_EQ(List.AddPng(&Png, clNone), 0);
    EXPECT_EQ(List.PngImages()->Items(0)->Background(), clNone);
    EXPECT_EQ(List.PngImages()->Items(0)->Name(), L"PngImage0");
    EXPECT_EQ(List.PngImages()->Add()->Name(), L"PngImage1");
    // An empty picture holds its place as a blank native image.
    EXPECT_EQ(List.Count(), 2);
}

TEST_F(PngImageListTest, DisabledLooksReachTheNativeList) {
    AddSolid(L"r", clRed);
    List.SetEnabledImages(false);
    // The item was added while the list was enabled, so changing the switch must redraw the
    // existing native images: opaque red fades to alpha 128 over the blue background.
    EXPECT_TRUE(SameColor(NativePixel(List, 0), Blend(clRed, clBlue, 128))) << std::hex << NativePixel(List, 0);
    List.SetPngOptions({});
    // Disabled but without options, a picture looks as it does when enabled.
    EXPECT_EQ(NativePixel(List, 0), clRed);
    List.SetPngOptions({pngGrayscaleOnDisabled});
    EXPECT_EQ(NativePixel(List, 0), RGB(76, 76, 76));
    List.SetEnabledImages(true);
    EXPECT_EQ(NativePixel(List, 0), clRed);
}

TEST_F(PngImageListTest, ANewSizeEmptiesTheList) {
    AddSolid(L"r", clRed);
    // Setting the width the list already has is no change and keeps the items. A different width
    // drops the items together with the native images.
    List.SetWidth(16);
    EXPECT_EQ(List.Count(), 1);
    List.SetWidth(24);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.PngImages()->Count(), 0);
}

TEST_F(PngImageListTest, DrawsWithAlphaOverlaysAndTheDisabledLook) {
    AddSolid(L"half red", clRed, 128);
    TPngImage RightBlue;
    // Lime throughout but fully transparent; the loop makes columns 8 to 15 opaque. As an overlay
    // it therefore covers the right half and lets the left half through.
    Solid(RightBlue, clLime, 0);
    for (int32_t Y = 0; Y < 16; ++Y)
        for (int32_t X = 8; X < 16; ++X) RightBlue.AlphaScanline(Y)[X] = 255;
    List.AddPng(&RightBlue);
    TBitmap Target;
    // Refills the background before each paint, since a half transparent picture drawn over the
    // previous result would mix with it.
    auto Draw = [&](auto Paint) {
        Fill(Target, clBlue);
        Paint();
    };
    Draw([&] { List.Draw(Target.Canvas(), 0, 0, 0); });
    EXPECT_TRUE(SameColor(PixelColor(Target, 4, 4), Blend(clRed, clBlue, 128)));
    Draw([&] { List.Draw(Target.Canvas(), 0, 0, 0, false); });
    // The disabled look fades the picture's own alpha: 128 is halved to 64.
    EXPECT_TRUE(SameColor(PixelColor(Target, 4, 4), Blend(clRed, clBlue, 64)));

    // Makes image 1 overlay number 0; DrawOverlay takes that number as its last argument.
    EXPECT_TRUE(List.Overlay(1, 0));
    Draw([&] { List.DrawOverlay(Target.Canvas(), 0, 0, 0, 0); });
    EXPECT_TRUE(SameColor(PixelColor(Target, 4, 4), Blend(clRed, clBlue, 128)));
    EXPECT_EQ(PixelColor(Target, 12, 4), clLime);
    // An overlay outside the list paints nothing more.
    EXPECT_FALSE(List.Overlay(5, 1));
    Draw([&] { List.DrawOverlay(Target.Canvas(), 0, 0, 0, 1); });
    EXPECT_TRUE(SameColor(PixelColor(Target, 12, 4), Blend(clRed, clBlue, 128)));
}

TEST_F(PngImageListTest, AssignCopiesItemsAndLooks) {
    AddSolid(L"r", clRed);
    AddSolid(L"g", clLime);
    List.SetPngOptions({pngGrayscaleOnDisabled});
    TPngImageList Copy(nullptr);
    Copy.Assign(&List);
    EXPECT_EQ(Copy.GetImageName(1), L"g");
    EXPECT_EQ(Copy.Count(), 2);
    EXPECT_EQ(Copy.PngOptions(), TPngOptions{pngGrayscaleOnDisabled});
    // The native list is filled by the assignment too. The copied grey option does not show,
    // because the copy still draws enabled.
    EXPECT_EQ(NativePixel(Copy, 1), clLime);
}

}  // namespace
