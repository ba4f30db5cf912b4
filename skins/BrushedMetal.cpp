// The brushed-metal texture: eight random strip profiles made once, rendered
// per colour into one-pixel-high bitmaps held in a ring of sixteen, and tiled
// row by row into the target; and the backgrounds of the skins that paint
// more than their tables (Aluminum's texture, Human's and Leopard's accent
// lines).
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "skins/DefaultSkins.h"

// Tiles a streaked metal texture over a rectangle and paints the skin backgrounds that use it or
// add accent lines. The first draw builds the random strips and gives each of 1024 rows a strip
// and an offset. A colour and roughness pair is then rendered into eight small bitmaps kept in a
// ring, and drawing repeats one of them along each visible row. The tables and the ring are
// globals shared by all callers, and the bitmaps take their lengths and pixels from the strips, so
// both must be dropped together, as FreeBrushedMetal does.
std::vector<std::vector<int32_t>> MetalStrips;
std::vector<int32_t> MetalRowStrip;
std::vector<int32_t> MetalRowOffset;
std::vector<TBrushedMetalCacheEntry> MetalCache;
int32_t MetalCacheNext = 0;

namespace {

constexpr int32_t StripCount = 8;
constexpr int32_t TextureRows = 1024;
constexpr int32_t CacheSize = 16;
// The longest profile is 2 * 100 samples. The DIB in FillMetalCacheEntry is this wide, so a longer
// profile would write past its end.
constexpr int32_t MaxStripLength = 200;
// Written to 15 digits; the profiles are one period of this, not of 2 pi.
constexpr double K = 6.28318530717974;

// ---- Random numbers ---------------------------------------------------------------

// SplitMix64: small, and any seed gives a good sequence.
uint64_t RandomState = 0;
// A separate flag, because zero is a valid seed.
bool RandomSeeded = false;

uint64_t NextRandom() {
    // Without an earlier SeedBrushedMetal call the first draw seeds itself from the performance
    // counter, so the texture differs between runs.
    if (!RandomSeeded) {
        LARGE_INTEGER Counter;
        QueryPerformanceCounter(&Counter);
        SeedBrushedMetal(uint64_t(Counter.QuadPart));
    }
    uint64_t Z = (RandomState += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
}

// Uniform in 0..N-1.
int32_t RandomBelow(int32_t N) { return int32_t(NextRandom() % uint64_t(N)); }

// Uniform in [0, 1).
double RandomUnit() { return double(NextRandom() >> 11) * 0x1.0p-53; }

// ---- Tables -----------------------------------------------------------------------

int32_t ClampChannel(double V) { return int32_t(std::clamp(std::nearbyint(V), -255.0, 255.0)); }

// Samples two waves with the same harmonics but different phases at A points and stores them as
// pairs, lower value first.
std::vector<int32_t> MakeStripProfile() {
    // A runs from 50 to 100: a draw of 37 gives 137 / 2 = 68, hence 136 samples. The length 2 * A
    // is therefore even, which the row offsets and the tiling rely on.
    const int32_t A = (RandomBelow(101) + 100) / 2;
    float Phase[7];
    for (float& P : Phase) P = float(RandomUnit() * K);
    std::vector<int32_t> Profile(2 * size_t(A));
    for (int32_t J = 0; J < A; ++J) {
        // T covers one period in A steps and the harmonics are whole multiples of it, so the end
        // of a strip runs on into its start when copies are laid side by side.
        const double T = float(J * K / A);
        const double S1 = 150 * std::sin(T) + 100 * std::sin(2 * T + Phase[0]) + 50 * std::sin(3 * T + Phase[1]) +
                          20 * std::sin(4 * T + Phase[2]);
        const double S2 = 150 * std::sin(T + Phase[3]) + 100 * std::sin(2 * T + Phase[4]) +
                          50 * std::sin(3 * T + Phase[5]) + 20 * std::sin(4 * T + Phase[6]);
        int32_t E1 = ClampChannel(S1), E2 = ClampChannel(S2);
        // Limits the contrast within a pair to 300 while keeping its middle: -200 and 180 differ
        // by 380, M is -10, and they become -160 and 140.
        if (std::abs(E2 - E1) > 300) {
            const int32_t M = (E1 + E2) / 2;
            E1 = M - 150;
            E2 = M + 150;
        }
        // Even samples take the darker value and odd ones the lighter, which gives the fine grain
        // on top of the slow waves.
        Profile[2 * J] = std::min(E1, E2);
        Profile[2 * J + 1] = std::max(E1, E2);
    }
    return Profile;
}

// The strips must exist before the rows are set up, since an offset is drawn from the length of
// the row's strip.
void InitBrushedMetal() {
    MetalStrips.clear();
    for (int32_t I = 0; I < StripCount; ++I) MetalStrips.push_back(MakeStripProfile());
    MetalRowStrip.assign(TextureRows, 0);
    MetalRowOffset.assign(TextureRows, 0);
    for (int32_t Row = 0; Row < TextureRows; ++Row) {
        MetalRowStrip[Row] = RandomBelow(StripCount);
        const int32_t Length = int32_t(MetalStrips[MetalRowStrip[Row]].size());
        // Odd rows start on odd samples, even rows on even ones.
        MetalRowOffset[Row] = (RandomBelow(Length) & ~1) + (Row & 1);
    }
}

// ---- Cache ------------------------------------------------------------------------

void ResetCacheEntry(TBrushedMetalCacheEntry& Entry) {
    for (HBITMAP& Bitmap : Entry.Bitmaps) {
        if (Bitmap) DeleteObject(Bitmap);
        Bitmap = nullptr;
    }
    // This value is also the key of opaque white, so it is the roughness of -1 that keeps an
    // emptied slot from matching a lookup for white.
    Entry.Color = uint32_t(-1);
    Entry.Roughness = -1;
}

// Renders the eight strips of the pair into Entry; false, with the entry left
// unkeyed, when a GDI object cannot be made.
bool FillMetalCacheEntry(TBrushedMetalCacheEntry& Entry, uint32_t ARGB, int32_t Roughness) {
    HDC ScreenDC = GetDC(nullptr);
    BITMAPINFO Info = {};
    // One row of 32-bit pixels. The negative height makes it top-down, and each pixel is a
    // 0x00RRGGBB integer.
    Info.bmiHeader = {sizeof(BITMAPINFOHEADER), MaxStripLength, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* Bits = nullptr;
    HBITMAP Dib = CreateDIBSection(ScreenDC, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    HDC DibDC = CreateCompatibleDC(ScreenDC);
    HDC StripDC = CreateCompatibleDC(ScreenDC);
    bool Made = Dib && DibDC && StripDC;
    if (Made) {
        const HGDIOBJ OldDib = SelectObject(DibDC, Dib);
        // Remembered now because the loop selects one strip bitmap after another and the original
        // has to go back at the end.
        const HGDIOBJ OldStrip = GetCurrentObject(StripDC, OBJ_BITMAP);
        const int32_t B0 = (ARGB & 0xFF) << 8, G0 = ((ARGB >> 8) & 0xFF) << 8, R0 = ((ARGB >> 16) & 0xFF) << 8;
        // The key changes only once the DIB and both DCs exist. If one of them fails, the slot
        // keeps its former pair with the bitmaps that belong to it.
        Entry.Color = ARGB;
        Entry.Roughness = Roughness;
        auto* Pixels = static_cast<uint32_t*>(Bits);
        for (int32_t I = 0; I < StripCount; ++I) {
            const std::vector<int32_t>& Profile = MetalStrips[I];
            const int32_t Length = int32_t(Profile.size());
            if (!Entry.Bitmaps[I]) Entry.Bitmaps[I] = CreateCompatibleBitmap(ScreenDC, Length, 1);
            Made = Entry.Bitmaps[I] != nullptr;
            if (!Made) break;
            SelectObject(StripDC, Entry.Bitmaps[I]);
            GdiFlush();  // the last copy has read the DIB
            for (int32_t X = 0; X < Length; ++X) {
                // 8.8 fixed point; the top is 239, so the noise only darkens white.
                const int32_t Delta = Profile[X] * Roughness;
                // With a base of 192 and a roughness of 12, a sample of 255 gives 49152 + 3060 =
                // 52212, which shifts down to 203; a sample of -255 gives 46092, which is 180.
                auto Channel = [Delta](int32_t Base) { return std::clamp(Base + Delta, 0, 0xEF00) >> 8; };
                Pixels[X] = uint32_t(Channel(B0) | Channel(G0) << 8 | Channel(R0) << 16);
            }
            BitBlt(StripDC, 0, 0, Length, 1, DibDC, 0, 0, SRCCOPY);
        }
        // The bitmaps must be out of the DC before ResetCacheEntry, since DeleteObject fails on a
        // bitmap that is still selected.
        SelectObject(StripDC, OldStrip);
        SelectObject(DibDC, OldDib);
        if (!Made) ResetCacheEntry(Entry);
    }
    if (StripDC) DeleteDC(StripDC);
    if (DibDC) DeleteDC(DibDC);
    if (Dib) DeleteObject(Dib);
    ReleaseDC(nullptr, ScreenDC);
    return Made;
}

int32_t FindMetalCacheEntry(uint32_t ARGB, int32_t Roughness) {
    for (int32_t K = int32_t(MetalCache.size()) - 1; K >= 0; --K)
        if (MetalCache[K].Color == ARGB && MetalCache[K].Roughness == Roughness) return K;
    return -1;
}

// The slot holding the pair, rendered into the next ring slot when missing
// (the pair built longest ago gives way); -1 when it cannot be rendered.
int32_t AcquireMetalCacheEntry(uint32_t ARGB, int32_t Roughness) {
    const int32_t Found = FindMetalCacheEntry(ARGB, Roughness);
    if (Found >= 0) return Found;
    const int32_t K = MetalCacheNext;
    // Until the ring has gone round once, the next slot lies past the end and the vector grows to
    // hold it. The reset gives the new entry a key that marks it empty.
    if (K >= int32_t(MetalCache.size())) {
        MetalCache.resize(K + 1);
        ResetCacheEntry(MetalCache[K]);
    }
    if (!FillMetalCacheEntry(MetalCache[K], ARGB, Roughness)) return -1;
    // Advances only after a successful render, so a failed slot is tried again next time. After
    // slot 15 the ring returns to 0.
    MetalCacheNext = (K + 1) % CacheSize;
    return K;
}

// Where the copy of a strip of Width that covers Left starts, for a row whose
// copies start at Start.
int32_t FirstCopyAt(int32_t Start, int32_t Left, int32_t Width) {
    // The remainder takes the sign of the dividend, so a start right of Left needs the correction.
    // Start -30, Left 250, Width 120: 280 % 120 = 40, result 210. Start 10, Left 0: -10 becomes
    // 110, result -110.
    const int32_t Into = (Left - Start) % Width;
    return Left - (Into < 0 ? Into + Width : Into);
}

}  // namespace

// Affects only numbers drawn afterwards: strips already built stay as they are until
// FreeBrushedMetal clears them.
void SeedBrushedMetal(uint64_t Seed) {
    RandomState = Seed;
    RandomSeeded = true;
}

uint32_t ColorRefToARGB(uint32_t Value) {
    // Swaps red and blue and sets full alpha: 0x1975FF, which is red FF, green 75, blue 19,
    // becomes 0xFFFF7519.
    return 0xFF000000u | (Value & 0xFF) << 16 | (Value & 0xFF00) | ((Value >> 16) & 0xFF);
}

void DrawBrushedMetal(HDC DC, const TPoint* Origin, const TRect& ARect, TColor Color, int32_t Roughness) {
    if (Color == clNone || !RectVisible(DC, &ARect)) return;
    const uint32_t Key = ColorRefToARGB(uint32_t(ColorToRGB(Color)));
    // Without an origin the texture is anchored at the DC's own zero point, so separately painted
    // areas of one DC join without a seam.
    const TPoint O = Origin ? *Origin : TPoint{0, 0};
    // Must precede the cache lookup, because rendering a missing pair reads the profiles.
    if (MetalStrips.empty()) InitBrushedMetal();
    const int32_t K = AcquireMetalCacheEntry(Key, Roughness);
    if (K < 0) return;

    TRect Clip, R;
    GetClipBox(DC, &Clip);
    if (!IntersectRect(&R, &ARect, &Clip)) return;
    TSavedDCState Saved(DC);
    // Copies are whole strips that can begin left of R and end right of it; the clip region trims
    // both ends.
    IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
    HDC MemDC = CreateCompatibleDC(DC);
    if (!MemDC) return;
    const HGDIOBJ OldBitmap = GetCurrentObject(MemDC, OBJ_BITMAP);
    for (int32_t Y = R.top; Y < R.bottom; ++Y) {
        // The second modulo handles rows above the origin: Y - O.y = -3 gives -3, then 1021.
        const int32_t Row = ((Y - O.y) % TextureRows + TextureRows) % TextureRows;
        const int32_t Strip = MetalRowStrip[Row];
        const int32_t Width = int32_t(MetalStrips[Strip].size());
        SelectObject(MemDC, MetalCache[K].Bitmaps[Strip]);
        for (int32_t X = FirstCopyAt(O.x - MetalRowOffset[Row], R.left, Width); X < R.right; X += Width)
            BitBlt(DC, X, Y, Width, 1, MemDC, 0, 0, SRCCOPY);
    }
    // Puts the DC's own bitmap back so that the cached one is free to be selected again by a later
    // draw.
    SelectObject(MemDC, OldBitmap);
    DeleteDC(MemDC);
}

// May be called at any time between draws: the next DrawBrushedMetal finds MetalStrips empty and
// builds a new random set.
void FreeBrushedMetal() {
    for (TBrushedMetalCacheEntry& Entry : MetalCache) ResetCacheEntry(Entry);
    MetalCache.clear();
    MetalRowOffset.clear();
    MetalRowStrip.clear();
    MetalStrips.clear();
}

// ---- Skin backgrounds -----------------------------------------------------------------

TSkAluminumSkin::~TSkAluminumSkin() { FreeBrushedMetal(); }

// Ignores the state. A result of clNone tells PaintBackground to leave the component to the base
// class.
TColor TSkAluminumSkin::GetMetalColor(TSkSkinComponentsType Component, TSkSkinStatesType) {
    switch (Component) {
    case skncDock:
    case skncPanel:
    case skncSplitter:
    case skncStatusBar:
    case skncTabToolbar: return FLightMetalColor;
    case skncMenuBar:
    case skncToolbar: return FDarkMetalColor;
    default: return clNone;
    }
}

void TSkAluminumSkin::PaintBackground(TCanvas* ACanvas, const TRect& ARect, TSkSkinComponentsType Component,
                                      TSkSkinStatesType State, bool Background, bool Borders, bool Vertical,
                                      TAnchors ForceRectBorders) {
    const TColor Metal = GetMetalColor(Component, State);
    if (Metal == clNone)
        return TSkSkinOptions::PaintBackground(ACanvas, ARect, Component, State, Background, Borders, Vertical,
                                               ForceRectBorders);
    // The body entry only says whether there is a background: the streaks
    // are the metal colour's and always run across.
    TSkSkinOptionCategory* Category = Options(Component, State);
    // Cleared when the skin defines no borders, so that the texture below is not inset for a frame
    // that will not be painted.
    Borders = Borders && !Category->Borders()->IsEmpty();
    if (Background && !Category->Body()->IsEmpty()) {
        TRect R = ARect;
        // Leaves a one-pixel ring for the borders painted afterwards.
        if (Borders) InflateRect(&R, -1, -1);
        DrawBrushedMetal(ACanvas->Handle(), nullptr, R, Metal, FRoughness);
    }
    if (Borders) PaintSkinBorders(ACanvas, ARect, Category, ForceRectBorders);
}

void TSkHumanSkin::PaintBackground(TCanvas* ACanvas, const TRect& ARect, TSkSkinComponentsType Component,
                                   TSkSkinStatesType State, bool Background, bool Borders, bool Vertical,
                                   TAnchors ForceRectBorders) {
    TSkSkinOptions::PaintBackground(ACanvas, ARect, Component, State, Background, Borders, Vertical,
                                    ForceRectBorders);
    // The orange cap is for tabs in states other than normal and disabled, drawn over the finished
    // base background.
    if (Component != skncTab || State == sknsNormal || State == sknsDisabled) return;
    const auto [L, T, R, B] = ARect;
    // The three rows widen downwards to suggest rounded corners: for a tab from 0 to 40 they run 2
    // to 38, 1 to 39 and 0 to 40. The colours have red in the low byte.
    DrawColoredLine(ACanvas, L + 2, T, R - 2, T, 0x1E4B8F);
    DrawColoredLine(ACanvas, L + 1, T + 1, R - 1, T + 1, 0x1975FF);
    DrawColoredLine(ACanvas, L, T + 2, R, T + 2, 0x1975FF);
}

void TSkLeopardSkin::PaintBackground(TCanvas* ACanvas, const TRect& ARect, TSkSkinComponentsType Component,
                                     TSkSkinStatesType State, bool Background, bool Borders, bool Vertical,
                                     TAnchors ForceRectBorders) {
    TSkSkinOptions::PaintBackground(ACanvas, ARect, Component, State, Background, Borders, Vertical,
                                    ForceRectBorders);
    if (Component != skncTabBackground) return;
    // A blue line over a paler one along the top edge, drawn after the base background so that it
    // is not covered.
    DrawColoredLine(ACanvas, ARect.left, ARect.top, ARect.right, ARect.top, 0xDB9D79);
    DrawColoredLine(ACanvas, ARect.left, ARect.top + 1, ARect.right, ARect.top + 1, 0xFAEEAF);
}
