// The built-in skins: twelve named looks registered with the skin manager at
// start-up, the brushed-metal texture of the Aluminum skin, and the accent
// lines that Human and Leopard paint over their tabs.
#pragma once

#include <array>
#include <vector>

#include "skins/Skins.h"

// ---- Brushed-metal texture ---------------------------------------------------------

// Paints the texture of Color into ARect of DC: horizontal streaks around the
// colour, Roughness their amplitude, anchored at Origin ((0, 0) when none),
// so that areas painted apart with one origin meet without a seam.
void DrawBrushedMetal(HDC DC, const TPoint* Origin, const TRect& ARect, TColor Color, int32_t Roughness);
// Deletes every rendered strip and the tables; the next paint makes new ones.
void FreeBrushedMetal();
// A colour reference 0x00BBGGRR as opaque 0xFFRRGGBB.
uint32_t ColorRefToARGB(uint32_t Value);
// Seeds the texture's random numbers, so that a texture can be made again.
void SeedBrushedMetal(uint64_t Seed);

// One (colour, roughness) pair rendered into the eight strips; the entry
// owns its bitmaps.
struct TBrushedMetalCacheEntry {
    uint32_t Color = 0;  // opaque ARGB, so an unbuilt entry matches no key
    int32_t Roughness = 0;
    std::array<HBITMAP, 8> Bitmaps = {};
};

// The texture's tables, shared by every Aluminum skin and every colour: eight
// strip profiles, the profile and starting offset of each of the 1024 rows,
// and the rendered pairs with the ring slot the next new pair goes to.
extern std::vector<std::vector<int32_t>> MetalStrips;
extern std::vector<int32_t> MetalRowStrip;
extern std::vector<int32_t> MetalRowOffset;
extern std::vector<TBrushedMetalCacheEntry> MetalCache;
extern int32_t MetalCacheNext;

// ---- Skins ---------------------------------------------------------------------------

using TSkAluminumColors = std::array<TColor, 4>;
using TSkOffice2003Colors = std::array<TColor, 23>;
using TSkOffice2007Colors = std::array<TColor, 18>;

// Light greys, with docks, panels and bars in brushed metal.
class TSkAluminumSkin : public TSkSkinOptions {
public:
    ~TSkAluminumSkin() override;

    TColor LightMetalColor() const { return FLightMetalColor; }
    void SetLightMetalColor(TColor Value) { FLightMetalColor = Value; }
    TColor DarkMetalColor() const { return FDarkMetalColor; }
    void SetDarkMetalColor(TColor Value) { FDarkMetalColor = Value; }

    // The texture in place of the body of the components that have a metal
    // colour; every other component as the tables say.
    void PaintBackground(TCanvas* ACanvas, const TRect& ARect, TSkSkinComponentsType Component,
                         TSkSkinStatesType State, bool Background, bool Borders, bool Vertical,
                         TAnchors ForceRectBorders) override;

protected:
    void FillOptions() override;
    virtual void FillColors();
    // The texture colour of Component, clNone for one without texture.
    virtual TColor GetMetalColor(TSkSkinComponentsType Component, TSkSkinStatesType State);

    TSkAluminumColors FColors = {};
    TColor FLightMetalColor = clNone;
    TColor FDarkMetalColor = clNone;
    int32_t FRoughness = 12;
};

class TSkAthenSkin : public TSkSkinOptions {
protected:
    void FillOptions() override;
};

class TSkDreamSkin : public TSkSkinOptions {
protected:
    void FillOptions() override;
};

// The dark skin: every item state has a text colour of its own.
class TSkEosSkin : public TSkSkinOptions {
protected:
    void FillOptions() override;
};

// Orange accents: three lines along the top of an active tab.
class TSkHumanSkin : public TSkSkinOptions {
public:
    void PaintBackground(TCanvas* ACanvas, const TRect& ARect, TSkSkinComponentsType Component,
                         TSkSkinStatesType State, bool Background, bool Borders, bool Vertical,
                         TAnchors ForceRectBorders) override;

protected:
    void FillOptions() override;
};

// Two accent lines along the top of the tab background.
class TSkLeopardSkin : public TSkSkinOptions {
public:
    void PaintBackground(TCanvas* ACanvas, const TRect& ARect, TSkSkinComponentsType Component,
                         TSkSkinStatesType State, bool Background, bool Borders, bool Vertical,
                         TAnchors ForceRectBorders) override;

protected:
    void FillOptions() override;
};

class TSkXitoSkin : public TSkSkinOptions {
protected:
    void FillOptions() override;
};

// Colours blended from the system colours when the skin is made.
class TSkOfficeXPSkin : public TSkSkinOptions {
protected:
    void FillOptions() override;
};

// A palette blended from the system colours when the skin is made.
class TSkOffice2003Skin : public TSkSkinOptions {
protected:
    void FillOptions() override;
    virtual void FillColors();

    TSkOffice2003Colors FColors = {};
};

// One fill of the tables from a palette that each variant supplies.
class TSkOffice2007Skin : public TSkSkinOptions {
protected:
    void FillOptions() override;
    // Copies the variant's palette and names the skin after the variant.
    virtual void FillColors() = 0;

    TSkOffice2007Colors FColors = {};
};

class TSkOffice2007BlueSkin : public TSkOffice2007Skin {
protected:
    void FillColors() override;
};

class TSkOffice2007BlackSkin : public TSkOffice2007Skin {
protected:
    void FillColors() override;
};

class TSkOffice2007SilverSkin : public TSkOffice2007Skin {
protected:
    void FillColors() override;
};

// The unit's start-up registers the twelve skins with the skin manager (a
// name registered before keeps its class); its shut-down lets go of the
// texture's tables and leaves the registrations.
void DefaultSkinsUnitInit();
void DefaultSkinsUnitDone();
