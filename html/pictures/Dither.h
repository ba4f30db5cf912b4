// Reducing true-colour pictures to a palette for screens of 8 bits or
// fewer: colour lookups that map a colour to a palette index, dither
// engines that spread the rounding error (serpentine Floyd-Steinberg) or
// not, and an octree quantiser that picks a palette for a picture. Portable:
// they work on palette entries and rows of blue, green, red bytes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "frame/System.h"
#include "html/pictures/HtmlGlobals.h"

// Maps a colour to a palette index and that entry's colour.
class TColorLookup : public TObject {
public:
    int32_t Colors() const { return FColors; }
    virtual uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) = 0;

protected:
    int32_t FColors = 0;
};

// The nearest entry by the sum of the channel differences, remembered for
// every colour of the same 5-bit-per-channel cell.
class TFastColorLookup : public TColorLookup {
public:
    // Up to 256 entries are used.
    explicit TFastColorLookup(std::span<const ThtPaletteEntry> Palette);
    uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;

private:
    ThtPaletteEntries FPaletteEntries{};
    std::vector<int16_t> FInverseLookup;  // one per cell, -1 while unknown
};

// The 6 x 6 x 6 colour cube, entry 36 r + 6 g + b of red 51 r, green 51 g,
// blue 51 b.
class TNetscapeColorLookup : public TColorLookup {
public:
    TNetscapeColorLookup() { FColors = 216; }
    uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

// Maps pixels to palette indexes one at a time, along rows that alternate
// direction: the caller starts each row at Column and steps by Direction.
class TDitherEngine : public TObject {
public:
    TDitherEngine(int32_t AWidth, TColorLookup* Lookup) : FLookup(Lookup), Width(AWidth) {}

    int32_t Direction() const { return FDirection; }
    int32_t Column() const { return FColumn; }
    // The palette index for the colour; R, G, B receive its colour.
    virtual uint8_t Dither(int32_t Red, int32_t Green, int32_t Blue, uint8_t& R, uint8_t& G, uint8_t& B);
    virtual void NextLine();

protected:
    int32_t FDirection = 1;
    int32_t FColumn = 0;
    TColorLookup* FLookup;
    int32_t Width;
};

// Floyd-Steinberg error diffusion (7, 3, 5 and 1 sixteenths), keeping one
// error row per channel and three running sums instead of a second row.
class TFloydSteinbergEngine : public TDitherEngine {
public:
    TFloydSteinbergEngine(int32_t AWidth, TColorLookup* Lookup);

    uint8_t Dither(int32_t Red, int32_t Green, int32_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
    void NextLine() override;

private:
    // One channel's error row, its cursor and running sums.
    struct TChannel {
        std::vector<int32_t> Errors;
        int32_t Cursor = 0;
        int32_t CurrentError = 0, BelowError = 0, BelowPrevError = 0;
    };
    // The input plus the error diffused to this pixel, clamped to a byte.
    int32_t Corrected(TChannel& C, int32_t Input) const;
    // Spreads what the palette colour missed of the corrected value.
    void Spread(TChannel& C, int32_t Chosen) const;

    std::array<TChannel, 3> FChannels;  // red, green, blue
};

// A colour table entry: blue, green, red, reserved.
struct ThtRGBQuad {
    uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

class TOctreeNode;
using TReducibleNodes = std::array<TOctreeNode*, 8>;

class TOctreeNode {
public:
    TOctreeNode(int32_t Level, int32_t ColorBits, int32_t& LeafCount, TReducibleNodes& ReducibleNodes);

    bool IsLeaf;
    int32_t PixelCount = 0;
    int64_t RedSum = 0, GreenSum = 0, BlueSum = 0;  // wide enough for any picture's pixels
    TOctreeNode* Next = nullptr;  // the next reducible node of the level
    std::array<std::unique_ptr<TOctreeNode>, 8> Child;
};

// Picks at most MaxColors colours for a picture: every pixel goes down an
// octree ColorBits deep, and whenever there are too many leaves the deepest
// reducible node (the newest of its level) is merged into one.
class TColorQuantizer : public TObject {
public:
    // ColorBits is held to 1-8, the depths the tree has levels for.
    TColorQuantizer(int32_t MaxColors, int32_t ColorBits);
    ~TColorQuantizer() override;

    int32_t ColorCount() const { return FLeafCount; }
    // Row(Y) gives Width pixels of blue, green, red bytes; rows top-down.
    bool ProcessImage(int32_t Width, int32_t Height, const std::function<const uint8_t*(int32_t)>& Row);
    // The leaves' average colours, depth first, children in index order;
    // Table holds at least ColorCount entries.
    void GetColorTable(std::span<ThtRGBQuad> Table) const;

private:
    void InsertColor(std::unique_ptr<TOctreeNode>& Node, uint8_t Red, uint8_t Green, uint8_t Blue, int32_t Level);
    // False when no node is left to merge.
    bool MergeDeepestNode();

    std::unique_ptr<TOctreeNode> FTree;
    int32_t FLeafCount = 0;
    TReducibleNodes FReducibleNodes{};
    int32_t FMaxColors, FColorBits;
};
