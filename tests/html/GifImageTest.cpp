// Animated GIF pictures: the strip becomes a bitmap with its mask, the
// current frame draws through it, and frames move on at their delays, for
// as many runs as the file asks, on a clock the tests set.
#include <gtest/gtest.h>

#include <vector>

#include "GifFiles.h"
#include "RecordingViewer.h"
#include "frame/Forms.h"
#include "html/pictures/GifImage.h"
#include "html/pictures/Images.h"
#include "tests/html/PaintedColors.h"
#include "tests/html/GifClock.h"

namespace {

// Puts the animations on a clock that stands still unless a test moves GifNow, so delays are
// checked to the millisecond without waiting.
class GifImage : public testing::Test {
protected:
    void SetUp() override {
        // GifTickCount is shared by the whole program; the old function is kept so that TearDown
        // can put it back for other tests.
        Saved = GifTickCount;
        GifTickCount = [] { return GifNow; };
        // Each test starts from the same time, whatever the one before left in GifNow.
        GifNow = 1000;
    }
    void TearDown() override { GifTickCount = Saved; }

    static std::unique_ptr<TGIFImage> Load(const TBytes& File) {
        TMemoryStream Stream;
        // Writing leaves the stream at its end and nothing rewinds it, so these tests also rely on
        // loading from the file's start. An exception from loading passes through to the caller.
        Stream.WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
        auto Gif = std::make_unique<TGIFImage>();
        Gif->LoadFromStream(&Stream);
        return Gif;
    }

    // N frames of a 2 x 1 screen, each with a control block of Delay.
    static TBytes Frames(int32_t N, int32_t Delay = 10, int32_t Loops = -1) {
        TGifWriter Writer(2, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
        // A negative Loops leaves the block out, which is not the same as a block with count 0.
        if (Loops >= 0) Writer.Loops(Loops);
        for (int32_t I = 0; I < N; ++I) {
            // The first pixel runs through black, red, green and blue, so neighbouring frames
            // differ; the second is red in each. Both pixels are covered and no index is
            // transparent, so the picture is opaque.
            TGifFrameContent Frame = FrameOf(0, 0, 2, 1, {static_cast<uint8_t>(I % 4), 1});
            Frame.WithControl = true;
            Frame.Delay = Delay;
            Writer.Frame(Frame);
        }
        return Writer.Trailed();
    }

    // What Gif draws over white, stretched to W x H, pixel by pixel.
    static std::vector<COLORREF> Drawn(TGIFImage& Gif, int32_t W, int32_t H) {
        TBitmap Target;
        Target.SetSize(W, H);
        // The white ground makes pixels that Gif leaves alone come out as White in the expected
        // lists, which run row by row from the top.
        Target.Canvas()->Brush()->SetColor(clWhite);
        Target.Canvas()->FillRect(Rect(0, 0, W, H));
        Target.Canvas()->StretchDraw(Rect(0, 0, W, H), &Gif);
        std::vector<COLORREF> Pixels;
        for (int32_t Y = 0; Y < H; ++Y)
            for (int32_t X = 0; X < W; ++X) Pixels.push_back(static_cast<COLORREF>(Target.Canvas()->Pixels(X, Y)));
        return Pixels;
    }

    TGifTickCount Saved = nullptr;
};

// A 2 x 1 screen: frame 1 red and transparent, frame 2 transparent (frame
// 1's red shows) and green.
TBytes TwoTransparentFrames() {
    TGifFrameContent First = FrameOf(0, 0, 2, 1, {1, 3});
    First.WithControl = true;
    // Index 3 is blue in the table used below, so a blue pixel in a result would mean that
    // transparency was ignored.
    First.TransparentIndex = 3;
    TGifFrameContent Second = FrameOf(0, 0, 2, 1, {3, 2});
    Second.WithControl = true;
    Second.TransparentIndex = 3;
    return TGifWriter(2, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}).Frame(First).Frame(Second).Trailed();
}

TEST_F(GifImage, TheCurrentFrameDrawsThroughTheStripsMask) {
    const auto Gif = Load(TwoTransparentFrames());
    ASSERT_EQ(Gif->NumFrames(), 2);
    EXPECT_TRUE(Gif->IsTransparent());
    EXPECT_EQ(Gif->Width(), 2);
    ASSERT_NE(Gif->StripBitmap(), nullptr);
    // The strip holds the frames side by side: 2 frames of 2 pixels.
    EXPECT_EQ(Gif->StripBitmap()->Width(), 4);
    const struct {
        int32_t Frame, W, H;
        std::vector<COLORREF> Expected;
    } Cases[] = {
        {1, 2, 1, {Red, White}},
        {2, 2, 1, {Red, Green}},
        {1, 4, 2, {Red, Red, White, White, Red, Red, White, White}},
        {2, 4, 1, {Red, Red, Green, Green}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "frame " << C.Frame << " at " << C.W << " x " << C.H);
        Gif->SetCurrentFrame(C.Frame);
        EXPECT_EQ(Drawn(*Gif, C.W, C.H), C.Expected);
    }
}

// A 3 x 1 screen without transparent colour: the first frame draws the
// middle pixel; the second, disposed of by clearing, its right one; the
// third only the left one.
TEST_F(GifImage, WhatTheFramesLeaveUndrawnShowsWhatIsBehind) {
    TGifFrameContent Cleared = FrameOf(2, 0, 1, 1, {2});
    Cleared.WithControl = true;
    Cleared.Disposal = 2;
    const auto Gif = Load(TGifWriter(3, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF})
                              .Frame(FrameOf(1, 0, 1, 1, {1}))
                              .Frame(Cleared)
                              .Frame(FrameOf(0, 0, 1, 1, {3}))
                              .Trailed());
    // No frame names a transparent index; the pixels that no frame has drawn are enough to need a
    // mask.
    EXPECT_TRUE(Gif->IsTransparent());
    // The green pixel is cleared before the third frame, while the red one stays from the first,
    // whose disposal is 0.
    const std::vector<COLORREF> Frames[] = {{White, Red, White}, {White, Red, Green}, {Blue, Red, White}};
    for (int32_t Frame = 1; Frame <= 3; ++Frame) {
        Gif->SetCurrentFrame(Frame);
        EXPECT_EQ(Drawn(*Gif, 3, 1), Frames[Frame - 1]) << "frame " << Frame;
    }
}

TEST_F(GifImage, AnOpaqueGifHasNoMask) {
    const auto Gif = Load(Frames(2));
    EXPECT_FALSE(Gif->IsTransparent());
    EXPECT_EQ(Gif->BitmapMask(), nullptr);
    EXPECT_EQ(Drawn(*Gif, 2, 1), (std::vector<COLORREF>{RGB(0, 0, 0), Red}));
}

TEST_F(GifImage, FrameDelaysAreTenTimesTheFilesAtLeastThirty) {
    const struct {
        // The file counts hundredths of a second: 10 becomes 100 ms, while 2 would be 20 ms and is
        // raised to 30.
        int32_t Delay, Milliseconds;
    } Cases[] = {{0, 30}, {1, 30}, {2, 30}, {3, 30}, {10, 100}, {250, 2500}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Delay);
        const auto Gif = Load(Frames(1, C.Delay));
        EXPECT_EQ(Gif->Frames().Frames(1)->frDelay, C.Milliseconds);
    }
    // A frame without a control block has no delay of its own and gets the same minimum.
    const auto Plain = Load(TGifWriter(1, 1).Frame(FrameOf(0, 0, 1, 1, {0})).Trailed());
    EXPECT_EQ(Plain->Frames().Frames(1)->frDelay, 30);
}

TEST_F(GifImage, FramesAdvanceAtTheirDelayForTheRunsTheFileAsks) {
    const struct {
        const char* Name;
        // The file's count is of repeats after the first run, so 2 gives 3 iterations; 0
        // iterations stands for no limit. Three runs of two frames make five changes, 2, 1, 2, 1,
        // 2, and the animation ends on the last frame.
        int32_t Loops, Iterations;
        std::vector<int32_t> Shown;  // the frames shown, one per delay passed
        bool StillRunning;
    } Cases[] = {
        {"no loop block: once", -1, 1, {2}, false},
        {"loop count 2: three runs", 2, 3, {2, 1, 2, 1, 2}, false},
        {"loop count 0: for ever", 0, 0, {2, 1, 2, 1, 2, 1, 2, 1}, true},
    };
    TForm Form(nullptr);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto Gif = Load(Frames(2, 10, C.Loops));
        EXPECT_EQ(Gif->NumIterations(), C.Iterations);
        EXPECT_TRUE(Gif->IsAnimated());
        Gif->SetAnimate(true);
        std::vector<int32_t> Shown;
        // The limit of 8 ends the case that loops for ever; the others must stop by themselves
        // before it.
        for (size_t Step = 0; Step < 8 && Gif->Animate(); ++Step) {
            // The delay of 10 is 100 ms, so a check at 99 must change nothing and one a
            // millisecond later must. GifNow is not set back between cases, as the delay counts
            // from the time the animation was started.
            GifNow += 99;
            Gif->CheckTime(&Form);
            EXPECT_EQ(Gif->CurrentFrame(), Shown.empty() ? 1 : Shown.back()) << "before the delay passed";
            GifNow += 1;
            const int32_t Before = Gif->CurrentFrame();
            Gif->CheckTime(&Form);
            // The step in which the animation ends need not change the frame, so only real changes
            // are recorded.
            if (Gif->CurrentFrame() != Before) Shown.push_back(Gif->CurrentFrame());
        }
        EXPECT_EQ(Shown, C.Shown);
        EXPECT_EQ(Gif->Animate(), C.StillRunning);
    }
}

TEST_F(GifImage, TheTickCountWrappingDoesNotStopTheAnimation) {
    TForm Form(nullptr);
    const auto Gif = Load(Frames(2, 10, 0));
    // 64 ms before the 32-bit count wraps. It is set before the animation starts, so that the
    // delay counts from here: 64 + 35 is 99 ms and 64 + 36 is 100. The elapsed time comes out
    // right only as an unsigned difference.
    GifNow = 0xFFFFFFC0u;
    Gif->SetAnimate(true);
    GifNow = 35;  // 99 ms later
    Gif->CheckTime(&Form);
    EXPECT_EQ(Gif->CurrentFrame(), 1);
    GifNow = 36;
    Gif->CheckTime(&Form);
    EXPECT_EQ(Gif->CurrentFrame(), 2);
}

TEST_F(GifImage, ASingleFrameStopsAtTheFirstTick) {
    TForm Form(nullptr);
    const auto Gif = Load(Frames(1));
    EXPECT_FALSE(Gif->IsAnimated());
    Gif->SetAnimate(true);
    // The clock has not moved, so the stop does not wait for the frame's delay.
    Gif->CheckTime(&Form);
    EXPECT_FALSE(Gif->Animate());
    EXPECT_EQ(Gif->CurrentFrame(), 1);
}

TEST_F(GifImage, SettingTheFrameWrapsAround) {
    const auto Gif = Load(Frames(3));
    const struct {
        int32_t Value, Frame;
    } Cases[] = {{2, 2}, {0, 3}, {-5, 3}, {4, 1}, {3, 3}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Value);
        Gif->SetCurrentFrame(C.Value);
        EXPECT_EQ(Gif->CurrentFrame(), C.Frame);
    }
}

TEST_F(GifImage, EachFrameChangeRepaintsWhereTheImageWasLastDrawn) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 200);
    // Windows keeps no update region for a hidden window, so the form has to be visible; this way
    // of showing it does not take the focus.
    ShowWindow(Form.Handle(), SW_SHOWNOACTIVATE);
    for (const bool DrawnFirst : {true, false}) {
        SCOPED_TRACE(DrawnFirst ? "drawn" : "never drawn");
        const auto Gif = Load(Frames(2));
        if (DrawnFirst) {
            TBitmap Target;
            Target.SetSize(80, 80);
            // The place is remembered from a drawing on any canvas, here a bitmap's, and is later
            // used as the area to repaint in the form.
            Target.Canvas()->StretchDraw(Rect(10, 10, 60, 60), Gif.get());
        }
        Gif->SetAnimate(true);
        // Drops what showing the form or the previous round left to repaint, which GetUpdateRect
        // would otherwise report as the GIF's.
        ValidateRect(Form.Handle(), nullptr);
        GifNow += 100;
        Gif->CheckTime(&Form);
        // The frame moves on in both rounds, so a missing update area in the second comes from
        // never having been drawn, not from a picture that stood still.
        ASSERT_EQ(Gif->CurrentFrame(), 2);
        RECT Update{};
        EXPECT_EQ(GetUpdateRect(Form.Handle(), &Update, FALSE) != FALSE, DrawnFirst);
        if (DrawnFirst) {
            EXPECT_EQ(Update.left, 10);
            EXPECT_EQ(Update.top, 10);
            EXPECT_EQ(Update.right, 60);
            EXPECT_EQ(Update.bottom, 60);
        }
    }
}

TEST_F(GifImage, ACopyStartsStillAtFrameOne) {
    const auto Gif = Load(TwoTransparentFrames());
    // The source is given a state unlike a fresh image's in frame, animation and ShowIt, so that
    // anything the copy took over would show.
    Gif->SetCurrentFrame(2);
    Gif->SetAnimate(true);
    Gif->ShowIt = true;
    const auto Copy = TGIFImage::CreateCopy(*Gif);
    EXPECT_EQ(Copy->CurrentFrame(), 1);
    EXPECT_FALSE(Copy->Animate());
    EXPECT_FALSE(Copy->ShowIt);
    EXPECT_EQ(Copy->NumFrames(), 2);
    // The picture and its mask do come along: both frames draw as they do from the source.
    EXPECT_EQ(Drawn(*Copy, 2, 1), (std::vector<COLORREF>{Red, White}));
    Copy->SetCurrentFrame(2);
    EXPECT_EQ(Drawn(*Copy, 2, 1), (std::vector<COLORREF>{Red, Green}));
}

TEST_F(GifImage, TheDocumentsTickAdvancesPaintedGifsAndRepaintsForTheBackground) {
    TForm Panel(nullptr);
    Panel.SetBounds(0, 0, 100, 100);
    TRecordingViewer Viewer;
    Viewer.Panel = &Panel;
    // Frames of 100 ms, looping for ever.
    ThtGifImage Painted(Load(Frames(2, 10, 0))), Unpainted(Load(Frames(2, 10, 0)));
    ThtGifImage Background(Load(Frames(3, 10, 0)));
    for (ThtGifImage* Image : {&Painted, &Unpainted, &Background}) Image->SetAnimate(true);
    // ShowIt marks an image as painted. Unpainted is left without it and must stay at frame 1
    // although its animation runs and its delay passes.
    Painted.Gif()->ShowIt = Background.Gif()->ShowIt = true;
    ThtDocument Document{&Viewer};
    Document.Timer = Viewer.CreateTimer(50, {});
    Document.AniList = {&Painted, &Unpainted};

    GifNow += 50;  // before the frames' 100 ms
    Document.CheckGIFList(nullptr);
    EXPECT_EQ(Painted.Gif()->CurrentFrame(), 1);
    // The tick has changed the timer's interval from the 50 it was created with.
    EXPECT_EQ(Document.Timer->Interval(), 40u);
    GifNow += 50;
    Document.CheckGIFList(nullptr);
    EXPECT_EQ(Painted.Gif()->CurrentFrame(), 2);
    EXPECT_EQ(Unpainted.Gif()->CurrentFrame(), 1);
    // Painted has moved on, but it is not the background, so the viewer is not asked to repaint
    // everything.
    EXPECT_EQ(Viewer.Invalidations, 0);

    // A background that moves on repaints the whole panel.
    Document.BackgroundImage = &Background;
    Document.AniList.push_back(&Background);
    // 200 ms have passed since Background was started, yet it moves by one frame, not two: a late
    // tick does not catch up. Painted goes round from 2 to 1 in the same tick.
    GifNow += 100;
    Document.CheckGIFList(nullptr);
    EXPECT_EQ(Background.Gif()->CurrentFrame(), 2);
    EXPECT_EQ(Painted.Gif()->CurrentFrame(), 1);
    EXPECT_EQ(Viewer.Invalidations, 1);
    // Only 10 ms into the new frame nothing moves, so the count of repaints must stay as it is.
    GifNow += 10;
    Document.CheckGIFList(nullptr);
    EXPECT_EQ(Viewer.Invalidations, 1);

    // A print copy's tick moves nothing.
    const auto Copy = ThtDocument::CreateCopy(Document);
    // The copy gets the same images and their delay passes, so only its being a copy can hold them
    // still. Background has three frames, so a move would show as 3.
    Copy->AniList = Document.AniList;
    Copy->BackgroundImage = &Background;
    GifNow += 100;
    Copy->CheckGIFList(nullptr);
    EXPECT_EQ(Background.Gif()->CurrentFrame(), 2);
    EXPECT_EQ(Painted.Gif()->CurrentFrame(), 1);
    EXPECT_EQ(Viewer.Invalidations, 1);
    // The images are locals of this test, so both documents let go of the background before they
    // are destroyed.
    Document.BackgroundImage = Copy->BackgroundImage = nullptr;
}

TEST_F(GifImage, DecodingErrorsReachTheCaller) {
    // A whole header of a 1 x 1 screen in which only the version is wrong, so the error can only
    // be about the signature.
    const TBytes NotAGif = {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0};
    try {
        Load(NotAGif);
        // Reached only when loading did not throw. An exception of another type is not caught
        // below and fails the test too.
        FAIL() << "no error";
    } catch (const EInvalidGraphicOperation& E) {
        EXPECT_EQ(E.Message, L"TGif: Invalid GIF Signature Code");
    }
}

}  // namespace
