// The state image list: which list draws an item's image, the state lists'
// links and the images rebuilt from a bitmap strip.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/Gui.h"
#include "toolbar/ImageList.h"

namespace {

// The values index both Lists and ListColors, so the order of the three has to agree. Own comes
// first because it is the list under test; the others are its state lists.
enum TImageListKind { Own, Disabled, Checked, Hot, ListCount };
// All different, and none of them white, so one pixel tells which list drew.
constexpr TColor ListColors[ListCount] = {clRed, clLime, clBlue, clYellow};

// Pixels written straight into the bitmap, so that it stays out of any DC
// (an image list cannot take a bitmap that a DC holds). Alpha 0 throughout
// is a picture without alpha, as a strip read from a file.
void Fill(TBitmap& Bitmap, const TRect& R, TColor Color, uint32_t Alpha = 0xFF) {
    // TColor keeps red in the lowest byte, while the bitmap's pixels keep blue there, so the two
    // change places: 0x0000FF with full alpha becomes 0xFFFF0000.
    const uint32_t Pixel = Alpha << 24 | (Color & 0xFF) << 16 | (Color & 0xFF00) | (Color >> 16 & 0xFF);
    for (int Y = R.top; Y < R.bottom; ++Y)
        for (int X = R.left; X < R.right; ++X) static_cast<uint32_t*>(Bitmap.ScanLine(Y))[X] = Pixel;
}

void FillImage(TCustomImageList& List, TColor Color) {
    TBitmap Image(16, 16);
    Fill(Image, Rect(0, 0, 16, 16), Color);
    List.Add(&Image, nullptr);
}

// A white 16 x 16 bitmap to draw one image on.
std::unique_ptr<TBitmap> Canvas16() {
    auto Bitmap = std::make_unique<TBitmap>(16, 16);
    Fill(*Bitmap, Rect(0, 0, 16, 16), clWhite);
    return Bitmap;
}

class ImageListTest : public testing::Test {
protected:
    ImageListTest() {
        Lists[Own] = &List;
        // Starts after Own, since that entry is the List member. The state lists are made on the
        // heap and belong to Owner.
        for (int I = Disabled; I < ListCount; ++I) Lists[I] = new TImageList(&Owner);
        for (int I = Own; I < ListCount; ++I) FillImage(*Lists[I], ListColors[I]);
    }

    // Declared before List and so destroyed after it; the state lists still alive then go with it.
    TComponent Owner{nullptr};
    TTBCustomImageList List{&Owner};
    TCustomImageList* Lists[ListCount] = {};
};

// The rows fix an order of preference. A disabled item takes the disabled list, if there is one,
// drawn as enabled. Otherwise a checked item takes the checked list, a selected one the hot list,
// and the rest the list itself. Without a disabled list the chosen image is drawn disabled, as in
// the fourth row: disabled, selected and checked gives Checked, false.
TEST_F(ImageListTest, DrawStateChoosesTheListOfTheState) {
    struct TCase {
        bool Enabled, Selected, Checked;
        bool HasDisabled, HasChecked, HasHot;
        TImageListKind Expected;
        bool ExpectedEnabled;
    };
    const TCase Cases[] = {
        {true, false, false, true, true, true, Own, true},
        {false, false, true, true, true, false, Disabled, true},
        {false, false, false, false, true, true, Own, false},
        {false, true, true, false, true, true, Checked, false},
        {true, true, true, true, true, true, Checked, true},
        {true, true, false, true, true, true, Hot, true},
        {true, true, false, true, true, false, Own, true},
        {true, false, true, true, false, true, Own, true},
    };
    // Makes sure first that each list draws its own colour; otherwise two lists that both draw
    // wrongly could still match below.
    for (int I = Own; I < ListCount; ++I) {
        auto Drawn = Canvas16();
        Lists[I]->Draw(Drawn->Canvas(), 0, 0, 0);
        ASSERT_EQ(PixelColor(*Drawn, 8, 8), ListColors[I]) << "list " << I;
    }
    for (const TCase& Case : Cases) {
        List.SetDisabledImages(Case.HasDisabled ? Lists[Disabled] : nullptr);
        List.SetCheckedImages(Case.HasChecked ? Lists[Checked] : nullptr);
        List.SetHotImages(Case.HasHot ? Lists[Hot] : nullptr);
        auto Drawn = Canvas16(), Expected = Canvas16();
        List.DrawState(Drawn->Canvas(), 0, 0, 0, Case.Enabled, Case.Selected, Case.Checked);
        // The expected picture is drawn by the chosen list itself, so the test need not know what
        // a disabled image looks like.
        Lists[Case.Expected]->Draw(Expected->Canvas(), 0, 0, 0, Case.ExpectedEnabled);
        // The loop variable is a reference into the array, so the difference of the addresses is
        // the row's index.
        const std::string Name = "case " + std::to_string(&Case - Cases);
        EXPECT_EQ(PixelColor(*Drawn, 8, 8), PixelColor(*Expected, 8, 8)) << Name;
        // Two untouched white canvases would be equal as well, so the test also asks that
        // something was drawn.
        EXPECT_NE(PixelColor(*Drawn, 8, 8), clWhite) << Name;
    }
}

TEST_F(ImageListTest, StateListsAreLinked) {
    int Changes = 0;
    List.OnChange = [&](TObject*) { ++Changes; };
    List.SetCheckedImages(&List);
    EXPECT_EQ(List.CheckedImages(), nullptr) << "a list is not its own state list";
    EXPECT_EQ(Changes, 0);

    List.SetHotImages(Lists[Hot]);
    EXPECT_EQ(Changes, 1);
    List.SetHotImages(Lists[Hot]);
    EXPECT_EQ(Changes, 1) << "an unchanged list";
    FillImage(*Lists[Hot], clBlack);
    // Adding one image may notify more than once, so only a rise is required.
    EXPECT_GT(Changes, 1) << "a change of a state list is this list's change";

    // The list is freed while still linked, which must clear the link and leave no stale pointer
    // behind.
    delete Lists[Hot];
    EXPECT_EQ(List.HotImages(), nullptr) << "a freed state list is forgotten";
}

TEST_F(ImageListTest, BitmapStripReplacesTheImages) {
    // 48 pixels at 16 for each image make three images.
    TBitmap Strip(48, 16);
    Fill(Strip, Rect(0, 0, 48, 16), clBlue, 0);
    // Only the left half of the first image gets the mask colour, so column 2 must stay white and
    // column 12 come out blue.
    Fill(Strip, Rect(0, 0, 8, 16), TColor(0xFF00FF), 0);
    List.SetImagesBitmap(&Strip);
    ASSERT_EQ(List.Count(), 3);

    auto Drawn = Canvas16();
    List.Draw(Drawn->Canvas(), 0, 0, 0);
    EXPECT_EQ(PixelColor(*Drawn, 2, 8), clWhite) << "the mask colour is transparent";
    EXPECT_EQ(PixelColor(*Drawn, 12, 8), clBlue);

    TBitmap Empty;
    List.SetImagesBitmap(&Empty);
    EXPECT_EQ(List.Count(), 3) << "an empty strip keeps the images";
}

}  // namespace
