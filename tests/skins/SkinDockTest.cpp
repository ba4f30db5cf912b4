// The skinned dock: its own colour, the skin's background, the drawing
// hook's two stages, and the size it records across resizes and rescales.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "TestStyle.h"
#include "frame/Forms.h"
#include "skins/Bars.h"

namespace {

class SkinDockTest : public LookTest {
protected:
    // Without a border the client area is as wide as the form, so the widths set in the tests are
    // those an aligned dock gets.
    void SetUp() override {
        LookTest::SetUp();
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 300, 200);
        Form->HandleNeeded();
    }
    void TearDown() override {
        // The dock options belong to the shared current skin, so what a test filled in must not
        // reach the next one.
        CurrentSkin()->Options(skncDock)->Reset();
        LookTest::TearDown();
    }
    TSkDock* AddDock(TTBDockPosition Position) {
        auto* Dock = new TSkDock(Form.get());
        Dock->SetPosition(Position);
        Dock->SetParent(Form.get());
        Dock->HandleNeeded();
        return Dock;
    }
    // The dock's background painted into a 20 x 10 bitmap of Paper.
    static std::unique_ptr<TBitmap> PaintBackground(TSkDock* Dock) {
        // A pixel still in Paper after the call was not painted, which the hook test uses to
        // recognise a skipped default.
        auto Bitmap = FilledBitmap(20, 10, Paper);
        Dock->PaintBackgroundRect(Bitmap->Canvas()->Handle(), Rect(0, 0, 20, 10));
        return Bitmap;
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
};

// The skin is filled with blue, so red can only be the dock's own colour. The empty element list
// shows that the style was not asked either.
TEST_F(SkinDockTest, AnOwnColourWinsInEveryLook) {
    TSkDock* Dock = AddDock(dpTop);
    EXPECT_EQ(Dock->Color(), clNone);
    Dock->SetColor(clRed);
    CurrentSkin()->Options(skncDock)->Body()->Fill(0, clBlue, clBlue, clNone, clNone);
    for (const TLook Look : {lkClassic, lkThemed, lkSkin, lkStyled}) {
        Use(Look);
        Style.DrawnElements.clear();
        EXPECT_EQ(PixelColor(*PaintBackground(Dock), 10, 5), clRed) << Look;
        EXPECT_TRUE(Style.DrawnElements.empty()) << Look;
    }
}

TEST_F(SkinDockTest, WithoutAColourTheSkinPaintsVerticalForSideDocks) {
    Use(lkSkin);
    CurrentSkin()->Options(skncDock)->Body()->Fill(0, clBlue, clBlue, clNone, clNone);
    EXPECT_EQ(PixelColor(*PaintBackground(AddDock(dpTop)), 10, 5), clBlue);
    // The blue skin options are still set; the classic look must ignore them and use the button
    // face.
    Use(lkClassic);
    EXPECT_EQ(PixelColor(*PaintBackground(AddDock(dpTop)), 10, 5), ColorToRGB(clBtnFace));
    // Themed, a vertical dock's element reaches one row further.
    Use(lkThemed);
    const struct {
        TTBDockPosition Position;
        int Bottom;
    } Cases[] = {{dpTop, 10}, {dpBottom, 10}, {dpLeft, 11}, {dpRight, 11}};
    for (const auto& Case : Cases) {
        Style.DrawnElements.clear();
        PaintBackground(AddDock(Case.Position));
        ASSERT_EQ(Style.DrawnElements.size(), 1u) << Case.Position;
        EXPECT_TRUE(SameRect(Style.DrawnElements[0].Bounds, Rect(0, 0, 20, Case.Bottom))) << Case.Position;
    }
}

// Each paint calls the hook twice. After the first stage has cleared PaintDefault, the second
// still receives it as true, so the flag is set anew for each stage and a refusal does not carry
// over.
TEST_F(SkinDockTest, ThePrePaintHookCanSkipTheDefaultButThePostPaintStillRuns) {
    Use(lkClassic);
    TSkDock* Dock = AddDock(dpTop);
    std::vector<std::pair<TSkPaintStage, bool>> Calls;  // stage, PaintDefault on entry
    bool SkipDefault = false;
    Dock->OnDrawBackground = [&](TObject* Sender, TCanvas*, const TRect& R, TSkPaintStage Stage, bool& PaintDefault) {
        EXPECT_EQ(Sender, Dock);
        EXPECT_TRUE(SameRect(R, Rect(0, 0, 20, 10)));
        Calls.emplace_back(Stage, PaintDefault);
        if (SkipDefault) PaintDefault = false;
    };
    EXPECT_EQ(PixelColor(*PaintBackground(Dock), 10, 5), ColorToRGB(clBtnFace));
    SkipDefault = true;
    EXPECT_EQ(PixelColor(*PaintBackground(Dock), 10, 5), Paper);
    const std::vector<std::pair<TSkPaintStage, bool>> Expected = {
        {pstPrePaint, true}, {pstPostPaint, true}, {pstPrePaint, true}, {pstPostPaint, true}};
    EXPECT_EQ(Calls, Expected);
}

// The dock follows the form's width, 340, and records it. Rescaling sets the record to 0, as a
// size from the old density cannot be compared with a new one, and the next resize records 360.
TEST_F(SkinDockTest, ASizeIsRecordedButForgottenOnARescale) {
    TSkDock* Dock = AddDock(dpTop);
    Form->SetBounds(0, 0, 340, 200);
    EXPECT_EQ(Dock->PrevSize().cx, 340);
    EXPECT_FALSE(Dock->Resizing());
    Dock->ScaleForPPI(144);
    EXPECT_EQ(Dock->PrevSize().cx, 0);
    Form->SetBounds(0, 0, 360, 200);
    EXPECT_EQ(Dock->PrevSize().cx, 360);
}

}  // namespace
