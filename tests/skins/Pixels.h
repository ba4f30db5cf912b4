// Pixel helpers of the skins tests: white bitmaps, where something was
// painted, and rectangles compared with a readable failure.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "frame/Graphics.h"
#include "tests/support/Gui.h"

// A bitmap of the size asked for, all in Color.
inline std::unique_ptr<TBitmap> FilledBitmap(int Width, int Height, TColor Color) {
    auto Bitmap = std::make_unique<TBitmap>(Width, Height);
    Bitmap->Canvas()->Brush()->SetColor(Color);
    Bitmap->Canvas()->FillRect(Rect(0, 0, Width, Height));
    return Bitmap;
}

inline std::unique_ptr<TBitmap> WhiteBitmap(int Width, int Height) { return FilledBitmap(Width, Height, clWhite); }

// A ground colour no system colour is (highlights and window colours are
// often white), for painters that may paint white.
constexpr TColor Paper = clLime;

// The smallest rectangle holding every pixel that Matches (empty when there
// is none); by default every pixel that is not white.
inline TRect PaintedBounds(
    const TBitmap& Bitmap, const std::function<bool(TColor)>& Matches = [](TColor C) { return C != clWhite; }) {
    TRect R = {Bitmap.Width(), Bitmap.Height(), 0, 0};
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X)
            if (Matches(PixelColor(Bitmap, X, Y)))
                R = {std::min<LONG>(R.left, X), std::min<LONG>(R.top, Y), std::max<LONG>(R.right, X + 1),
                     std::max<LONG>(R.bottom, Y + 1)};
    return R;
}

inline bool NothingPainted(const TBitmap& Bitmap) {
    const TRect R = PaintedBounds(Bitmap);
    return IsRectEmpty(&R);
}

inline ::testing::AssertionResult SameRect(const TRect& Actual, const TRect& Expected) {
    if (EqualRect(&Actual, &Expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << Actual.left << ", " << Actual.top << ", " << Actual.right << ", "
                                         << Actual.bottom << ")";
}
