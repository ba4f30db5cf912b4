// SVG documents painted onto device contexts, the icon collection with its
// colour settings and names, and the virtual image list drawing from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <algorithm>
#include <vector>

#include "frame/ImageCollection.h"
#include "graphics/Text.h"
#include "svg/Factory.h"
#include "svg/IconImageCollection.h"
#include "tests/support/ErrorOf.h"

namespace {

// A dark square in the middle third of a 24-unit view box (6..18).
const String SquareDoc =
    L"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect x='6' y='6' width='12' height='12'/></svg>";
// The same at 40 by 40 units, declared in pixels (10..30).
const String Square40Doc =
    L"<svg xmlns='http://www.w3.org/2000/svg' width='40px' height='40px' viewBox='0 0 40 40'>"
    L"<g><rect x='10' y='10' width='20' height='20'/></g></svg>";
// The left half takes the root's fill, the right half is green.
const String HalvesDoc =
    L"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect width='12' height='24'/>"
    L"<rect x='12' width='12' height='24' fill='#00C000'/></svg>";

// All three bytes are equal, so the value reads the same as a Windows colour and as 0xRRGGBB. That
// is why it can go to SetFixedColor and also be compared with PixelOf without passing through Rgb.
constexpr uint32_t Dark = 0x383838;
constexpr uint32_t RedRgb = 0xFF0000;  // as 0xRRGGBB
constexpr uint32_t Green = 0x00C000;

// A Windows colour as 0xRRGGBB.
uint32_t Rgb(TColor Color) {
    // ColorToRGB first turns system colours such as clBtnFace into real ones. Red then sits in the
    // low byte and blue in the third, so the two trade places: clRed, 0x0000FF, becomes 0xFF0000.
    const uint32_t C = uint32_t(ColorToRGB(Color));
    return (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);
}

// Reads four bytes per pixel, so the bitmap must be 32 bits deep, and X and Y must lie inside it
// since nothing checks them. The mask drops the top byte, which is no part of the colour.
uint32_t PixelOf(TBitmap& Bitmap, int32_t X, int32_t Y) {
    // GDI may batch drawing calls. Without the flush, the direct read of the pixel memory could
    // come before the drawing has reached it.
    GdiFlush();
    return static_cast<const uint32_t*>(Bitmap.ScanLine(Y))[X] & 0xFFFFFF;
}

// A bitmap filled with Color.
std::unique_ptr<TBitmap> Filled(int32_t Width, int32_t Height, TColor Color) {
    auto Bitmap = std::make_unique<TBitmap>(Width, Height);
    Bitmap->Canvas()->Brush()->SetColor(Color);
    Bitmap->Canvas()->FillRect({0, 0, Width, Height});
    return Bitmap;
}

// ---- The document -------------------------------------------------------------------

// The faces in the font manager.
std::vector<UTF8String> LoadedFaces() {
    std::vector<UTF8String> Faces;
    TFontManager* Manager = GlobalFontManager();
    for (int32_t Index = 0; Index < Manager->Count(); ++Index)
        Faces.push_back(Manager->Items(Index)->FontInfo().fullFaceName);
    return Faces;
}

// The faces in the font manager when the cases begin, as the program's
// start-up left them, and after the first SVG text drawn: read before a case
// (the text cases') replaces them.
class TStartUpFaces : public ::testing::Environment {
public:
    // The order matters: the first list has to be taken before any text is drawn, because the
    // painting below is what brings in the fonts. Creating the document and setting its source
    // come after that first reading too.
    void SetUp() override {
        AtStart = LoadedFaces();
        ISVGPtr Svg = SharedSvgFactory()->NewSvg();
        Svg->SetSource(L"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'><text y='16'>Ab</text></svg>");
        auto Bitmap = std::make_unique<TBitmap>(40, 20);
        Svg->PaintToDc(Bitmap->Canvas()->Handle(), {0, 0, 40, 20}, true);
        AfterFirstText = LoadedFaces();
    }
    std::vector<UTF8String> AtStart, AfterFirstText;
};
// Registered during static initialisation, so SetUp runs before the first case. Google Test owns
// and deletes the object; this pointer only lets the case below read the two lists.
TStartUpFaces* const StartUpFaces =
    static_cast<TStartUpFaces*>(::testing::AddGlobalTestEnvironment(new TStartUpFaces));

// The families for SVG text, a sans-serif and a serif one (Wine maps them
// to the Liberation fonts), are loaded by the first text drawn, not at start.
TEST(Raster32Svg, TheFirstTextLoadsASansSerifAndASerifFamily) {
    for (const char* Face : {"Liberation Sans", "Liberation Serif"}) {
        EXPECT_EQ(std::ranges::find(StartUpFaces->AtStart, Face), StartUpFaces->AtStart.end()) << Face;
        EXPECT_NE(std::ranges::find(StartUpFaces->AfterFirstText, Face), StartUpFaces->AfterFirstText.end()) << Face;
    }
}

TEST(Raster32Svg, PaintsCentredAtItsProportionsOrStretched) {
    ISVGPtr Svg = SharedSvgFactory()->NewSvg();
    // The root has no width or height, so the size of 24 comes from the view box.
    Svg->SetSource(L"<svg viewBox='0 0 24 24'><rect width='24' height='24'/></svg>");
    EXPECT_EQ(Svg->GetWidth(), 24.0f);
    // 20 x 16 at (10, 5): the 16 x 16 image lands 2 pixels right of the left edge.
    auto Proportional = Filled(40, 30, clWhite);
    // The scale is the smaller of 20/24 and 16/24, which makes the image 16 x 16. The 4 spare
    // pixels of width are split in two, so it covers x 12..27 and y 5..20; the checks sit on both
    // sides of those edges.
    Svg->PaintToDc(Proportional->Canvas()->Handle(), {10, 5, 30, 21}, true);
    EXPECT_EQ(PixelOf(*Proportional, 11, 10), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(*Proportional, 12, 10), 0u);
    EXPECT_EQ(PixelOf(*Proportional, 27, 20), 0u);
    EXPECT_EQ(PixelOf(*Proportional, 28, 10), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(*Proportional, 12, 21), 0xFFFFFFu);
    auto Stretched = Filled(40, 30, clWhite);
    // Without keeping proportions the image fills the whole rectangle. Its right and bottom edges
    // are exclusive, so (29, 20) is the last painted pixel and x = 30 stays white.
    Svg->PaintToDc(Stretched->Canvas()->Handle(), {10, 5, 30, 21}, false);
    EXPECT_EQ(PixelOf(*Stretched, 10, 5), 0u);
    EXPECT_EQ(PixelOf(*Stretched, 29, 20), 0u);
    EXPECT_EQ(PixelOf(*Stretched, 30, 10), 0xFFFFFFu);
}

TEST(Raster32Svg, AnOpacityOutsideZeroToOneIsHeldThere) {
    struct Case {
        float Opacity;
        uint32_t Pixel;  // a black square painted on white
    } Cases[] = {{1.5f, 0u}, {-0.5f, 0xFFFFFFu}, {0.0f, 0xFFFFFFu}};
    // 1.5 acts as 1 and paints solid black; -0.5 acts as 0 and leaves the white untouched, just as
    // 0 itself does.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Opacity);
        ISVGPtr Svg = SharedSvgFactory()->NewSvg();
        Svg->SetSource(SquareDoc);
        Svg->SetOpacity(C.Opacity);
        auto Bitmap = Filled(24, 24, clWhite);
        Svg->PaintToDc(Bitmap->Canvas()->Handle(), {0, 0, 24, 24}, true);
        EXPECT_EQ(PixelOf(*Bitmap, 12, 12), C.Pixel);
    }
}

TEST(Raster32Svg, AFailedTextRaisesOnceUntilItChanges) {
    ISVGPtr Svg = SharedSvgFactory()->NewSvg();
    Svg->SetSource(SquareDoc);
    // The error is raised, yet the new text is kept as the source, and the square parsed before it
    // is gone. Callers that catch the error therefore hold an empty document, not the earlier one.
    EXPECT_EQ(ErrorOf([&] { Svg->SetSource(L"<html></html>"); }), L"Error parsing SVG with Raster32 Library");
    EXPECT_TRUE(Svg->IsEmpty());
    EXPECT_EQ(Svg->GetSource(), L"<html></html>");
    EXPECT_EQ(Svg->GetWidth(), 24.0f);
    // Setting the text it already holds raises nothing, so code that sets the same bad source
    // repeatedly reports it once.
    EXPECT_EQ(ErrorOf([&] { Svg->SetSource(L"<html></html>"); }), L"(no error)");
    // A cleared document doesn't count as empty, unlike one whose text failed to parse.
    Svg->Clear();
    EXPECT_FALSE(Svg->IsEmpty());
}

TEST(Raster32Svg, SavesAndLoadsItsSourceThroughStreams) {
    ISVGPtr Svg = SharedSvgFactory()->NewSvg();
    Svg->SetSource(Square40Doc);
    TMemoryStream Stream;
    Svg->SaveToStream(&Stream);
    ISVGPtr Copy = SharedSvgFactory()->NewSvg();
    // Saving leaves the position at the end of the stream; loading has to start from the beginning
    // again.
    Stream.SetPosition(0);
    Copy->LoadFromStream(&Stream);
    EXPECT_EQ(Copy->GetSource(), Square40Doc);
    EXPECT_EQ(Copy->GetWidth(), 40.0f);
    EXPECT_FALSE(Copy->IsEmpty());
}

// ---- The collection -----------------------------------------------------------------

class SvgIconCollection : public ::testing::Test {
protected:
    // Each case gets a fresh collection. The order of adding fixes the indexes the cases use: 0
    // and 1 are the squares, 2 is the two halves. The fixed colour is why the squares, black by
    // default, are expected in Dark.
    SvgIconCollection() {
        Collection.SetFixedColor(Dark);
        for (const auto& [Name, Text] :
             {std::pair{L"Navigation\\refresh", SquareDoc}, {L"playlist", Square40Doc}, {L"halves", HalvesDoc}}) {
            TSVGIconItem* Item = Collection.SVGIconItems()->Add();
            Item->SetIconName(Name);
            Item->SetSVGText(Text);
        }
    }
    TSVGIconItem* Item(int32_t Index) { return Collection.SVGIconItems()->GetItem(Index); }
    // Item Index drawn onto a Size x Size bitmap of Background.
    std::unique_ptr<TBitmap> Drawn(int32_t Index, int32_t Size, TColor Background) {
        auto Bitmap = Filled(Size, Size, Background);
        Collection.Draw(Bitmap->Canvas(), {0, 0, Size, Size}, Index, true);
        return Bitmap;
    }

    TSVGIconImageCollection Collection{nullptr};
};

TEST_F(SvgIconCollection, GetBitmapLaysTheIconInItsColourOnTheBackground) {
    for (int32_t Index : {0, 1}) {
        SCOPED_TRACE(Index);
        // Both squares span a quarter to three quarters of their view box, so at 20 pixels they
        // cover 5..14. Pixel 10 is inside; 2 and 17 are outside and show the background.
        std::unique_ptr<TBitmap> Bitmap = Collection.GetBitmap(Index, 20, 20);
        ASSERT_TRUE(Bitmap);
        EXPECT_EQ(Bitmap->Width(), 20);
        EXPECT_EQ(PixelOf(*Bitmap, 2, 2), Rgb(clBtnFace));
        EXPECT_EQ(PixelOf(*Bitmap, 10, 10), Dark);
        EXPECT_EQ(PixelOf(*Bitmap, 17, 17), Rgb(clBtnFace));
    }
    // An index past either end gives a null bitmap and no exception, so callers have to test the
    // result. Draw behaves differently and raises EListError.
    EXPECT_FALSE(Collection.GetBitmap(3, 20, 20));
    EXPECT_FALSE(Collection.GetBitmap(-1, 20, 20));
    // An item's own background colour replaces the button face for that item's bitmap.
    Item(0)->SetAntiAliasColor(clWhite);
    EXPECT_EQ(PixelOf(*Collection.GetBitmap(0, 20, 20), 2, 2), 0xFFFFFFu);
}

TEST_F(SvgIconCollection, AnItemsOwnColourWinsOverTheCollections) {
    Item(0)->SetFixedColor(clGray);
    // The item's colour has to win on both paths, GetBitmap and Draw, while its neighbour without
    // a colour still takes the collection's.
    EXPECT_EQ(PixelOf(*Collection.GetBitmap(0, 20, 20), 10, 10), 0x808080u);
    EXPECT_EQ(PixelOf(*Collection.GetBitmap(1, 20, 20), 10, 10), Dark);
    EXPECT_EQ(PixelOf(*Drawn(0, 20, clWhite), 10, 10), 0x808080u);
}

TEST_F(SvgIconCollection, OpacityFadesGetBitmapButNotDraw) {
    Collection.SetOpacity(128);
    const uint32_t Faded = PixelOf(*Collection.GetBitmap(0, 20, 20), 10, 10) & 0xFF;
    // Opacity 128 of 255 mixes the icon with the background. If the button face's byte is 240,
    // that is (56 * 128 + 240 * 127) / 255 = 147. The tolerance of 2 allows for rounding in the
    // blend.
    const uint32_t Half = (0x38 * 128 + (Rgb(clBtnFace) & 0xFF) * 127) / 255;
    EXPECT_NEAR(Faded, Half, 2);
    // Draw ignores the collection's opacity, so the square arrives in its full colour.
    EXPECT_EQ(PixelOf(*Drawn(0, 20, clBtnFace), 10, 10), Dark);
    EXPECT_EQ(PixelOf(*Drawn(0, 20, clBtnFace), 2, 2), Rgb(clBtnFace));
}

TEST_F(SvgIconCollection, RootOnlyRecoloursTheRootsFillAndReparsesWhenSwitchedOff) {
    Item(2)->SetFixedColor(clRed);
    Item(2)->SetApplyFixedColorToRootOnly(true);
    auto RootOnly = Collection.GetBitmap(2, 24, 24);
    // At 24 pixels one unit is one pixel: x = 4 lies in the left half, which inherits the root's
    // fill, and x = 20 in the right half, which has its own green. Recolouring the root alone can
    // reach only the left one.
    EXPECT_EQ(PixelOf(*RootOnly, 4, 12), RedRgb);
    EXPECT_EQ(PixelOf(*RootOnly, 20, 12), Green);
    Item(2)->SetApplyFixedColorToRootOnly(false);
    auto Whole = Collection.GetBitmap(2, 24, 24);
    EXPECT_EQ(PixelOf(*Whole, 4, 12), RedRgb);
    EXPECT_EQ(PixelOf(*Whole, 20, 12), RedRgb);
    // Without any colour the tree is the document's again: no red left in the root.
    Item(2)->SetApplyFixedColorToRootOnly(true);
    // The bitmap is thrown away on purpose. Rendering once more with the root recoloured puts red
    // into the tree, which the checks below then expect to be gone.
    Collection.GetBitmap(2, 24, 24);
    // Both colours must be cleared: with only the item's at clDefault, the collection's Dark would
    // still apply. The left half then falls back to SVG's default black fill.
    Item(2)->SetFixedColor(clDefault);
    Collection.SetFixedColor(clDefault);
    auto Plain = Collection.GetBitmap(2, 24, 24);
    EXPECT_EQ(PixelOf(*Plain, 4, 12), 0u);
    EXPECT_EQ(PixelOf(*Plain, 20, 12), Green);
}

TEST_F(SvgIconCollection, GreyDropsTheFixedColourAndGreysTheIconsOwnColours) {
    Collection.SetGrayScale(true);
    EXPECT_EQ(Collection.FixedColor(), clDefault);
    // Read from the right half, whose green belongs to the document. Equal red, green and blue
    // bytes show it was greyed, and the nonzero check rules out plain black passing as grey.
    const uint32_t Grey = PixelOf(*Collection.GetBitmap(2, 24, 24), 20, 12);
    EXPECT_NE(Grey, Green);
    EXPECT_EQ(Grey & 0xFF, Grey >> 8 & 0xFF);
    EXPECT_EQ(Grey & 0xFF, Grey >> 16);
    EXPECT_NE(Grey & 0xFF, 0u);
    // The pixel is fully covered, so the white background here and the button face above make no
    // difference to the comparison.
    EXPECT_EQ(PixelOf(*Drawn(2, 24, clWhite), 20, 12), Grey);
}

TEST_F(SvgIconCollection, LooksUpWholeNamesWithoutRegardToAsciiCase) {
    const struct {
        const wchar_t* Name;
        int32_t Index;
    } Cases[] = {{L"Navigation\\refresh", 0},
                 {L"NAVIGATION\\Refresh", 0},
                 {L"refresh", -1},
                 {L"PlayList", 1},
                 {L"playlist ", -1},
                 {L"", -1}};
    // The category is part of the name, so "refresh" alone finds nothing. Spaces aren't trimmed,
    // and an empty name gives -1.
    for (const auto& Case : Cases) EXPECT_EQ(Collection.GetIndexByName(Case.Name), Case.Index) << Case.Name;
    EXPECT_EQ(Collection.GetNameByIndex(0), L"Navigation\\refresh");
    EXPECT_EQ(Collection.GetNameByIndex(3), L"");
    EXPECT_TRUE(Collection.IsIndexAvailable(2));
    EXPECT_FALSE(Collection.IsIndexAvailable(3));
    EXPECT_THROW(Collection.Draw(Drawn(0, 4, clWhite)->Canvas(), {0, 0, 4, 4}, 3, true), EListError);
}

TEST_F(SvgIconCollection, NamesSplitAtTheFirstBackslash) {
    Item(0)->SetIconName(L"a\\b\\c");
    EXPECT_EQ(Item(0)->Category(), L"a");
    EXPECT_EQ(Item(0)->Name(), L"b\\c");
    // Setting the name replaces everything after the first backslash, so "b\c" becomes "x" and the
    // category stays.
    Item(0)->SetName(L"x");
    EXPECT_EQ(Item(0)->IconName(), L"a\\x");
    // Emptying the category also removes the backslash; otherwise the icon name would be "\x".
    Item(0)->SetCategory(L"");
    EXPECT_EQ(Item(0)->IconName(), L"x");
    EXPECT_EQ(Item(0)->Category(), L"");
    Item(0)->SetIconName(L"");
    EXPECT_EQ(Item(0)->DisplayName(), L"SVGIconItem");
}

TEST_F(SvgIconCollection, ColourAndGreySettersExcludeEachOther) {
    // The later setter wins: choosing a colour switches grey off, and choosing grey resets the
    // colour to clDefault. The same holds for an item and for the collection.
    Item(0)->SetGrayScale(true);
    Item(0)->SetFixedColor(clGray);
    EXPECT_FALSE(Item(0)->GrayScale());
    Item(0)->SetGrayScale(true);
    EXPECT_EQ(Item(0)->FixedColor(), clDefault);
    Collection.SetGrayScale(true);
    Collection.SetFixedColor(clGray);
    EXPECT_FALSE(Collection.GrayScale());
    Collection.SetGrayScale(true);
    EXPECT_EQ(Collection.FixedColor(), clDefault);
}

TEST_F(SvgIconCollection, ASettingTellsTheImageListsOnce) {
    int32_t Whole = 0, Single = 0;
    const int32_t Id = TMessageManager::DefaultManager().SubscribeToMessage<TImageCollectionChangedMessage>(
        [&](TObject*, const TMessageBase& Message) {
            const auto& Changed = static_cast<const TImageCollectionChangedMessage&>(Message);
            EXPECT_EQ(Changed.Collection, &Collection);
            // A negative index announces a change to the whole collection, any other a change to
            // that one item.
            ++(Changed.Index < 0 ? Whole : Single);
            if (Changed.Index >= 0) {
                EXPECT_EQ(Changed.NewName, Item(Changed.Index)->IconName());
            }
        });
    int32_t ItemUpdates = 0;
    const int32_t ItemsId = TMessageManager::DefaultManager().SubscribeToMessage<TSVGItemsUpdateMessage>(
        [&](TObject* Sender, const TMessageBase&) { ItemUpdates += Sender == Collection.SVGIconItems(); });
    // The handlers hold references to this function's locals, so they must be unsubscribed however
    // the function is left, also when an exception ends it early.
    TFinally Done([Id, ItemsId] {
        TMessageManager::DefaultManager().Unsubscribe(Id);
        TMessageManager::DefaultManager().Unsubscribe(ItemsId);
    });
    Collection.SetGrayScale(true);
    EXPECT_EQ(Whole, 1);
    EXPECT_EQ(ItemUpdates, 1);
    // Setting the value it already has sends no message, so image lists aren't made to redraw for
    // nothing.
    Collection.SetGrayScale(true);
    EXPECT_EQ(Whole, 1);
    // A change to one item sends a message with its index and none for the whole collection,
    // though the items' own update message goes out in both cases.
    Item(1)->SetGrayScale(true);
    EXPECT_EQ(Single, 1);
    EXPECT_EQ(Whole, 1);
    EXPECT_EQ(ItemUpdates, 2);
}

TEST_F(SvgIconCollection, AnItemRefusesNoDocument) {
    // Holding the reference keeps the document alive, so the comparison below proves the item
    // still has the same object, not an equal one.
    const ISVGPtr Before = Item(0)->SVG();
    EXPECT_EQ(ErrorOf([&] { Item(0)->SetSVG(nullptr); }), L"An SVG icon item needs a document");
    EXPECT_EQ(Item(0)->SVG(), Before);
    EXPECT_EQ(PixelOf(*Collection.GetBitmap(0, 20, 20), 10, 10), Dark);
}

TEST_F(SvgIconCollection, AParseErrorLeavesTheItemEmptyWithTheNewText) {
    EXPECT_EQ(ErrorOf([&] { Item(0)->SetSVGText(L"not svg"); }), L"Error parsing SVG with Raster32 Library");
    EXPECT_TRUE(Item(0)->SVG()->IsEmpty());
    EXPECT_EQ(Item(0)->SVGText(), L"not svg");
    // An item whose text failed to parse still gives a bitmap, but one showing just the
    // background.
    EXPECT_EQ(PixelOf(*Collection.GetBitmap(0, 20, 20), 10, 10), Rgb(clBtnFace));
}

TEST_F(SvgIconCollection, AssignCopiesItemsAndSettingsButNotTheBackground) {
    Collection.SetOpacity(100);
    Collection.SetAntiAliasColor(clWhite);
    Item(0)->SetFixedColor(clGray);
    TSVGIconImageCollection Copy(nullptr);
    Copy.Assign(&Collection);
    EXPECT_EQ(Copy.Count(), 3);
    EXPECT_EQ(Copy.FixedColor(), TColor(Dark));
    EXPECT_EQ(Copy.Opacity(), 100);
    // The source's white background is left behind; the copy keeps its default button face.
    EXPECT_EQ(Copy.AntiAliasColor(), clBtnFace);
    EXPECT_EQ(Copy.SVGIconItems()->GetItem(0)->FixedColor(), clGray);
    EXPECT_EQ(Copy.SVGIconItems()->GetItem(1)->SVGText(), Square40Doc);
    EXPECT_EQ(Copy.GetIndexByName(L"navigation\\refresh"), 0);
    // Only a suitable source can be assigned; a bitmap raises EConvertError.
    EXPECT_THROW(Copy.Assign(Filled(1, 1, clWhite).get()), EConvertError);
}

// ---- The virtual image list -----------------------------------------------------------

TEST_F(SvgIconCollection, AVirtualImageListDrawsItsImagesFromTheCollectionByName) {
    // Declared inside the case, so the list is destroyed before the fixture's collection that it
    // draws from.
    TVirtualImageList List(nullptr);
    List.SetWidth(20);
    List.SetHeight(20);
    List.SetImageCollection(&Collection);
    // The first name is the list's own, the second is looked up in the collection, again without
    // regard to case. The two needn't match.
    EXPECT_EQ(List.Add(L"refresh", L"navigation\\REFRESH"), 0);
    // An entry whose image isn't in the collection still takes an index, and drawing it leaves the
    // target unchanged. Given no name of its own, it goes by the collection's name.
    EXPECT_EQ(List.Add({}, L"missing"), 1);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.GetIndexByName(L"Refresh"), 0);
    EXPECT_EQ(List.GetNameByIndex(1), L"missing");
    auto Shown = [&](int32_t Index) {
        auto Bitmap = Filled(20, 20, clWhite);
        List.Draw(Bitmap->Canvas(), 0, 0, Index);
        return PixelOf(*Bitmap, 10, 10);
    };
    EXPECT_EQ(Shown(0), Dark);
    EXPECT_EQ(Shown(1), 0xFFFFFFu);
    // The list must follow a colour change in the collection without being told by its user;
    // images rendered earlier in Dark would fail the next check.
    Collection.SetFixedColor(clRed);
    EXPECT_EQ(Shown(0), RedRgb);
    List.SetWidth(40);
    List.SetHeight(40);
    auto Large = Filled(40, 40, clWhite);
    List.Draw(Large->Canvas(), 0, 0, 0);
    // At 40 pixels the square covers 10..29. An image left at the former 20 pixels would cover
    // 5..14 and paint (8, 8) red, so this pair of pixels shows that the list rendered anew at the
    // new size.
    EXPECT_EQ(PixelOf(*Large, 12, 12), RedRgb);
    EXPECT_EQ(PixelOf(*Large, 8, 8), 0xFFFFFFu);
}

}  // namespace
