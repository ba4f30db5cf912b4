// The skinned track bar in a real window: ticks at the ends and where the
// control numbers them, the selection along the bar's axis, and a change of
// tick marks that the system's styles do not see.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Pixels.h"
#include "frame/Forms.h"
#include "TestStyle.h"
#include "skins/TrackBar.h"

#include <commctrl.h>

namespace {

class SkinnedTrackBar : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        Use(lkClassic);
        Form.SetBounds(100, 100, 400, 300);
        Form.Show();
        Bar.SetParent(&Form);
        Bar.SetBounds(10, 10, 240, 45);
        Bar.OnDrawThumb = [this](TObject*, TCanvas*, const TRect&, TSkPaintStage, bool&) { ThumbDrawn = true; };
    }

    // The bar as its custom drawing paints it; false when the control sent
    // no item stages to draw (the bar then shows the system's own look).
    bool Paint(TBitmap& Bitmap) {
        ThumbDrawn = false;
        PaintScreen(Bar, Bitmap);
        return ThumbDrawn;
    }

    // Where the ticks of Min and Max go: where the thumb's middle stops.
    std::pair<int, int> Ends() {
        const TRect C = Bar.ChannelRect(), T = Bar.ThumbRect();
        const int32_t Half = RectWidth(T) / 2;
        return {C.left + Half, C.right - Half - 1};
    }
    // The position along the track where Value's tick belongs.
    double PlaceOf(int32_t Value) {
        const auto [First, Last] = Ends();
        return First + (Last - First) * (Value - Bar.Min()) / double(Bar.Max() - Bar.Min());
    }

    TForm Form{nullptr};
    TSkTrackBar Bar{nullptr};
    bool ThumbDrawn = false;
};

#define PAINT_OR_SKIP(Bitmap) \
    if (!Paint(Bitmap)) GTEST_SKIP() << "the trackbar sends no CDDS_ITEMPREPAINT custom-draw stages"

// Column -> length of the tick drawn in it, in the band below the thumb.
std::map<int, int> TicksBelow(const TBitmap& Bitmap, const TRect& Thumb) {
    std::map<int, int> Ticks;
    const TColor Ink = ColorToRGB(clBlack);
    for (int X = 0; X < Bitmap.Width(); ++X) {
        int Length = 0;
        for (int Y = Thumb.bottom + 1; Y < Thumb.bottom + 8 && Y < Bitmap.Height(); ++Y)
            Length += PixelColor(Bitmap, X, Y) == Ink;
        if (Length) Ticks[X] = Length;
    }
    return Ticks;
}

TEST_F(SkinnedTrackBar, EndsAreLongAndTheControlsOwnTicksShort) {
    const struct {
        const char* Name;
        int32_t Min, Max, Frequency;
        TTickStyle Style;
        std::vector<int32_t> SetTicks;
        std::vector<int32_t> InnerValues;  // the short ticks
    } Cases[] = {
        {"every fifth of 0..10", 0, 10, 5, tsAuto, {}, {5}},
        {"every third of 0..10", 0, 10, 3, tsAuto, {}, {3, 6, 9}},
        {"Min = Max", 4, 4, 1, tsAuto, {}, {}},
        {"manual", 0, 10, 5, tsManual, {2, 7}, {2, 7}},
        {"frequency 0", 0, 10, 0, tsAuto, {}, {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Bar.SetMax(C.Max);  // the range grows first, so that Min may pass the old Max
        Bar.SetMin(C.Min);
        Bar.SetMax(C.Max);
        Bar.SetFrequency(C.Frequency);
        Bar.SetTickStyle(C.Style);
        Bar.SetPosition(C.Min);
        for (int32_t Value : C.SetTicks) Bar.SetTick(Value);
        TBitmap Bitmap;
        PAINT_OR_SKIP(Bitmap);
        const std::map<int, int> Ticks = TicksBelow(Bitmap, Bar.ThumbRect());
        ASSERT_EQ(Ticks.size(), C.InnerValues.size() + 2);
        EXPECT_EQ(Ticks.begin()->first, Ends().first);
        EXPECT_EQ(Ticks.begin()->second, 4);
        EXPECT_EQ(Ticks.rbegin()->first, Ends().second);
        EXPECT_EQ(Ticks.rbegin()->second, 4);
        auto Tick = std::next(Ticks.begin());
        for (int32_t Value : C.InnerValues) {
            EXPECT_NEAR(Tick->first, PlaceOf(Value), 1.0) << Value;
            EXPECT_EQ(Tick->second, 3) << Value;
            ++Tick;
        }
    }
}

TEST_F(SkinnedTrackBar, TicksDenserThanPixelsCoverTheTrackWithoutAMessageEach) {
    Bar.SetMax(10000000);
    int Asked = 0;
    Bar.OnDrawChannelTicks = [&](TObject*, TCanvas*, int32_t, int32_t, bool&) { ++Asked; };
    TBitmap Bitmap;
    PAINT_OR_SKIP(Bitmap);
    const std::map<int, int> Ticks = TicksBelow(Bitmap, Bar.ThumbRect());
    const auto [First, Last] = Ends();
    EXPECT_EQ(Ticks.begin()->first, First);
    EXPECT_EQ(Ticks.rbegin()->first, Last);
    EXPECT_EQ(int(Ticks.size()), Last - First + 1);
    EXPECT_EQ(Asked, Last - First + 1);
    EXPECT_EQ(Ticks.at(First + 1), 3);
}

TEST_F(SkinnedTrackBar, TickEventLeavesTicksOut) {
    Bar.SetFrequency(5);
    Bar.OnDrawChannelTicks = [&](TObject*, TCanvas*, int32_t X, int32_t, bool& PaintDefault) {
        PaintDefault = X != Ends().first;
    };
    TBitmap Bitmap;
    PAINT_OR_SKIP(Bitmap);
    const std::map<int, int> Ticks = TicksBelow(Bitmap, Bar.ThumbRect());
    EXPECT_EQ(Ticks.size(), 2u);
    EXPECT_EQ(Ticks.count(Ends().first), 0u);
}

// The highlighted span on the line through the middle of the channel, along
// the bar's axis, from the inner channel's start (the channel less its two
// frames and one pixel).
std::pair<int, int> SelectionSpan(const TBitmap& Bitmap, const TRect& Channel, bool Vertical) {
    const TColor Highlight = ColorToRGB(clHighlight);
    const int Across = Vertical ? (Channel.left + Channel.right) / 2 : (Channel.top + Channel.bottom) / 2;
    const int Inner = (Vertical ? Channel.top : Channel.left) + 3;
    const int Length = Vertical ? Bitmap.Height() : Bitmap.Width();
    int From = -1, To = -1;
    for (int Along = 0; Along < Length; ++Along) {
        if (PixelColor(Bitmap, Vertical ? Across : Along, Vertical ? Along : Across) != Highlight) continue;
        if (From < 0) From = Along;
        To = Along + 1;
    }
    return {From - Inner, To - Inner};
}

TEST_F(SkinnedTrackBar, SelectionLiesAlongTheBarFromMin) {
    const struct {
        const char* Name;
        TTrackBarOrientation Orientation;
        int32_t Min, Max, SelStart, SelEnd;
    } Cases[] = {
        {"0..100", trHorizontal, 0, 100, 20, 60},
        {"50..150", trHorizontal, 50, 150, 70, 110},
        {"vertical", trVertical, 0, 100, 20, 60},
    };
    // Windows answers a vertical bar's channel as if it lay across.
    auto WineTurnsTheChannel = [&] {
        TRect Raw = {};
        SendMessageW(Bar.Handle(), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&Raw));
        return RectHeight(Raw) > RectWidth(Raw);
    };
    Bar.SetTickStyle(tsNone);  // no tick stage to paint over the channel
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Bar.SetOrientation(C.Orientation);
        if (C.Orientation == trVertical)
            Bar.SetBounds(10, 10, 45, 216);
        else
            Bar.SetBounds(10, 10, 216, 45);
        Bar.SetMax(C.Max);
        Bar.SetMin(C.Min);
        Bar.SetPosition(C.Max);  // the thumb away from the selection
        Bar.SetSelStart(C.SelStart);
        Bar.SetSelEnd(C.SelEnd);
        if (C.Orientation == trVertical && WineTurnsTheChannel())
            GTEST_SKIP() << "Wine's TBM_GETCHANNELRECT answers a vertical bar's channel turned";
        TBitmap Bitmap;
        PAINT_OR_SKIP(Bitmap);
        const TRect Channel = Bar.ChannelRect();
        const bool Vertical = C.Orientation == trVertical;
        const int Inner = (Vertical ? RectHeight(Channel) : RectWidth(Channel)) - 6;
        const double Scale = Inner / double(C.Max - C.Min);
        const auto [From, To] = SelectionSpan(Bitmap, Channel, Vertical);
        EXPECT_EQ(From, std::lround((C.SelStart - C.Min) * Scale));
        EXPECT_EQ(To, std::lround((C.SelEnd - C.Min) * Scale));
    }
}

TEST_F(SkinnedTrackBar, TickMarksTheSystemCannotTellApartStillRemakeTheWindow) {
    Bar.SetTickMarks(tmxBoth);
    HWND Before = Bar.Handle();
    Bar.SetTickMarks(tmxCenter);
    EXPECT_NE(Bar.Handle(), Before);
    EXPECT_EQ(Bar.TTrackBar::TickMarks(), tmBoth);
    Before = Bar.Handle();
    Bar.SetTickMarks(tmxCenter);
    EXPECT_EQ(Bar.Handle(), Before);
}

#undef PAINT_OR_SKIP

}  // namespace
