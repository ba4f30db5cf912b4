// Norvane.exe started in the locale of this process: the desktop indicator
// shows the flag of the layout Wine derives from it (ctest runs this under
// more than one locale).
#include <gtest/gtest.h>

#include "tests/app/NorvaneProcess.h"
#include "tests/support/Gui.h"

using namespace NorvaneTest;

namespace {

// How many pixels of R on the screen are Color.
int CountOnScreen(const RECT& R, TColor Color) {
    const int Width = R.right - R.left, Height = R.bottom - R.top;
    TBitmap Bitmap(Width, Height);
    HDC Screen = GetDC(nullptr);
    BitBlt(Bitmap.Canvas()->Handle(), 0, 0, Width, Height, Screen, R.left, R.top, SRCCOPY);
    ReleaseDC(nullptr, Screen);
    int Count = 0;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) Count += SameColor(PixelColor(Bitmap, X, Y), Color);
    return Count;
}

// The country LC_ALL names, e.g. DE.
String ProcessCountry() {
    wchar_t Name[64] = {};
    return GetEnvironmentVariableW(L"LC_ALL", Name, 64) >= 5 ? String(Name + 3, 2) : String();
}

}  // namespace

TEST(IndicatorUnderWine, TheDesktopIndicatorShowsTheFlagOfTheLayout) {
    // Colours only the flag brings onto the indicator, with the pixels of
    // each that the 25-pixel flag has at least.
    struct TFlagColor {
        TColor Color;
        int Pixels;
    };
    const struct {
        const wchar_t* Country;
        std::vector<TFlagColor> Colors;
    } Flags[] = {
        {L"DE", {{0x00CCFF, 16}, {0x0000FF, 16}}},  // gold and red stripes
        {L"US", {{0x5D2F19, 5}}},                   // the canton's blue between the stars
    };
    const String Country = ProcessCountry();
    const auto Flag =
        std::find_if(std::begin(Flags), std::end(Flags), [&](const auto& F) { return Country == F.Country; });
    ASSERT_NE(Flag, std::end(Flags)) << "no flag colours for this locale";

    TTempFolder Folder;
    NorvaneProcess Norvane(PortableCopy(Folder, false));
    HWND Desktop = Norvane.WaitForWindow(L"TfLangInfo");
    ASSERT_TRUE(Desktop);
    for (const TFlagColor& C : Flag->Colors) {
        RECT R;
        const bool Shown = WaitUntil([&] {
            GetWindowRect(Desktop, &R);
            return CountOnScreen(R, C.Color) >= C.Pixels;
        });
        EXPECT_TRUE(Shown) << std::hex << C.Color << ": " << std::dec << CountOnScreen(R, C.Color) << " pixels";
    }
}
