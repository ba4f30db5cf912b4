/*
 * Turns hue, saturation and lightness into one packed colour; the degree and percent forms only
 * scale their arguments and pass them on to the fractional form.
 */
#include "html/input/HSLUtils.h"

#include <cmath>

namespace {

// Round half to even (the default floating-point rounding mode).
int32_t RoundChannel(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

double HueToChannel(double M1, double M2, double H) {
    // One wrap is enough while the caller's H lies within 0 to 1, as it adds or takes a third.
    if (H < 0)
        H += 1;
    else if (H > 1)
        H -= 1;
    if (6 * H < 1) return M1 + (M2 - M1) * 6 * H;
    if (2 * H < 1) return M2;
    if (3 * H < 2) return M1 + (M2 - M1) * (2.0 / 3 - H) * 6;
    return M1;
}

}  // namespace

TColor ColorFromHsl(double H, double S, double L) {
    int32_t Red, Green, Blue;
    if (S == 0) {
        Red = Green = Blue = RoundChannel(L * 255);
    } else {
        const double M2 = L <= 0.5 ? L * (S + 1) : L + S - L * S;
        const double M1 = 2 * L - M2;
        // For H 0, S 1, L 0.5, M2 is 1 and M1 is 0: red, taken at 1/3, gives 255 and green, at 0,
        // gives 0.
        Red = RoundChannel(255 * HueToChannel(M1, M2, H + 1.0 / 3));
        Green = RoundChannel(255 * HueToChannel(M1, M2, H));
        Blue = RoundChannel(255 * HueToChannel(M1, M2, H - 1.0 / 3));
    }
    return Red + Green * 0x100 + Blue * 0x10000;
}

TColor ColorFromHsl(int32_t H, double S, double L) { return ColorFromHsl(H / 360.0, S, L); }

TColor ColorFromHsl(int32_t H, int32_t S, int32_t L) { return ColorFromHsl(H, S / 100.0, L / 100.0); }
