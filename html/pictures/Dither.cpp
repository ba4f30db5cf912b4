/*
 * Maps RGB pixels to palette indexes and builds palettes from images. A lookup turns a colour into
 * an index and the palette colour chosen for it; a dither engine feeds it pixel by pixel, and the
 * error-spreading engine first adds the error left by neighbouring pixels. Callers pass a row's
 * pixels in the current direction and call NextLine after each row, since rows alternate in
 * direction. The quantiser is separate: ProcessImage grows a colour tree and merges nodes to stay
 * within the limit, then GetColorTable reads the averages of its leaves.
 */
#include "html/pictures/Dither.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Cells of 5 bits per channel.
constexpr size_t CellCount = 32768;

// Red takes the lowest five bits, so (255, 0, 8) gives 31 + 0 + 1024 = 1055.
size_t CellOf(uint8_t Red, uint8_t Green, uint8_t Blue) {
    return static_cast<size_t>(Red >> 3) + static_cast<size_t>(Green >> 3) * 32 + static_cast<size_t>(Blue >> 3) * 1024;
}

uint8_t ClampedByte(int32_t Value) { return static_cast<uint8_t>(std::clamp(Value, 0, 255)); }

}  // namespace

// ---- Lookups ------------------------------------------------------------------------

TFastColorLookup::TFastColorLookup(std::span<const ThtPaletteEntry> Palette) : FInverseLookup(CellCount, -1) {
    FColors = static_cast<int32_t>(std::min(Palette.size(), FPaletteEntries.size()));
    std::copy_n(Palette.begin(), FColors, FPaletteEntries.begin());
    for (int32_t I = 0; I < FColors; ++I) {
        const ThtPaletteEntry& E = FPaletteEntries[static_cast<size_t>(I)];
        int16_t& Cell = FInverseLookup[CellOf(E.peRed, E.peGreen, E.peBlue)];
        // When several entries share a cell the lowest index keeps it; the others can still win
        // the search for an empty cell.
        if (Cell < 0) Cell = static_cast<int16_t>(I);
    }
}

uint8_t TFastColorLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    int16_t& Cell = FInverseLookup[CellOf(Red, Green, Blue)];
    // The search runs once per empty cell, and its result is kept for later calls.
    if (Cell < 0) {
        // The first colour of a cell decides for all of it.
        int32_t Best = 196608, Index = 0;
        for (int32_t I = 0; I < FColors; ++I) {
            const ThtPaletteEntry& E = FPaletteEntries[static_cast<size_t>(I)];
            const int32_t Distance = std::abs(E.peRed - Red) + std::abs(E.peGreen - Green) + std::abs(E.peBlue - Blue);
            if (Distance < Best) {
                Best = Distance;
                Index = I;
            }
        }
        Cell = static_cast<int16_t>(Index);
    }
    const ThtPaletteEntry& E = FPaletteEntries[static_cast<size_t>(Cell)];
    R = E.peRed;
    G = E.peGreen;
    B = E.peBlue;
    return static_cast<uint8_t>(Cell);
}

uint8_t TNetscapeColorLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    // Levels are 51 apart, and a value moves up to one from 3 below it: 47 gives level 0, 48 gives
    // level 1. White gives 5, 5, 5 and index 180 + 30 + 5 = 215.
    const int32_t RI = (Red + 3) / 51, GI = (Green + 3) / 51, BI = (Blue + 3) / 51;
    R = static_cast<uint8_t>(51 * RI);
    G = static_cast<uint8_t>(51 * GI);
    B = static_cast<uint8_t>(51 * BI);
    return static_cast<uint8_t>(36 * RI + 6 * GI + BI);
}

// ---- Dither engines ------------------------------------------------------------------

uint8_t TDitherEngine::Dither(int32_t Red, int32_t Green, int32_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const uint8_t Index = FLookup->Lookup(ClampedByte(Red), ClampedByte(Green), ClampedByte(Blue), R, G, B);
    FColumn += FDirection;
    return Index;
}

void TDitherEngine::NextLine() {
    FDirection = -FDirection;
    FColumn = FDirection == 1 ? 0 : Width - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int32_t AWidth, TColorLookup* Lookup) : TDitherEngine(AWidth, Lookup) {
    // Pixel X owns slot X + 1. The extra slot at each end lets the cursor start one step before
    // the first pixel in either direction.
    for (TChannel& C : FChannels) C.Errors.assign(static_cast<size_t>(AWidth) + 2, 0);
}

int32_t TFloydSteinbergEngine::Corrected(TChannel& C, int32_t Input) const {
    // The slot one step ahead holds what the row above left for this pixel.
    const int32_t Ahead = C.Errors[static_cast<size_t>(C.Cursor + FDirection)];
    // Errors are kept in sixteenths, and 8 rounds the sum. With input 100, 70 carried from the
    // previous pixel and 20 from above, 98 / 16 adds 6 and gives 106. From here until Spread,
    // CurrentError holds the corrected colour, not an error.
    C.CurrentError = std::clamp(Input + (C.CurrentError + Ahead + 8) / 16, 0, 255);
    return C.CurrentError;
}

void TFloydSteinbergEngine::Spread(TChannel& C, int32_t Chosen) const {
    const int32_t E = C.CurrentError - Chosen;
    // The slot at the cursor belongs to the previous pixel, which has already read it, so it can
    // be overwritten for the next row. An error of 4 sends 12 there, 20 below this pixel, 4 below
    // the next one and 28 to the next one itself.
    C.Errors[static_cast<size_t>(C.Cursor)] = C.BelowPrevError + 3 * E;
    C.BelowPrevError = C.BelowError + 5 * E;
    C.BelowError = E;
    C.CurrentError = 7 * E;
    C.Cursor += FDirection;
}

uint8_t TFloydSteinbergEngine::Dither(int32_t Red, int32_t Green, int32_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const int32_t CR = Corrected(FChannels[0], Red), CG = Corrected(FChannels[1], Green),
                  CB = Corrected(FChannels[2], Blue);
    const uint8_t Index = TDitherEngine::Dither(CR, CG, CB, R, G, B);
    Spread(FChannels[0], R);
    Spread(FChannels[1], G);
    Spread(FChannels[2], B);
    return Index;
}

void TFloydSteinbergEngine::NextLine() {
    for (TChannel& C : FChannels) {
        // The last pixel's slot is still pending, because Spread writes a slot only one pixel
        // later.
        C.Errors[static_cast<size_t>(C.Cursor)] = C.BelowPrevError;
        C.CurrentError = C.BelowError = C.BelowPrevError = 0;
    }
    TDitherEngine::NextLine();
    // Needs the direction already turned by the base NextLine.
    for (TChannel& C : FChannels) C.Cursor = FDirection == 1 ? 0 : Width + 1;
}

// ---- Octree quantiser ------------------------------------------------------------------

TOctreeNode::TOctreeNode(int32_t Level, int32_t ColorBits, int32_t& LeafCount, TReducibleNodes& ReducibleNodes)
    : IsLeaf(Level == ColorBits) {
    if (IsLeaf) {
        ++LeafCount;
    } else {
        // Inner nodes are chained per level, newest first, for MergeDeepestNode; leaves are never
        // in a chain.
        Next = ReducibleNodes[static_cast<size_t>(Level)];
        ReducibleNodes[static_cast<size_t>(Level)] = this;
    }
}

TColorQuantizer::TColorQuantizer(int32_t MaxColors, int32_t ColorBits)
    : FMaxColors(MaxColors), FColorBits(std::clamp(ColorBits, 1, 8)) {}

TColorQuantizer::~TColorQuantizer() = default;

void TColorQuantizer::InsertColor(std::unique_ptr<TOctreeNode>& Node, uint8_t Red, uint8_t Green, uint8_t Blue,
                                  int32_t Level) {
    if (!Node) Node = std::make_unique<TOctreeNode>(Level, FColorBits, FLeafCount, FReducibleNodes);
    if (Node->IsLeaf) {
        ++Node->PixelCount;
        Node->RedSum += Red;
        Node->GreenSum += Green;
        Node->BlueSum += Blue;
        return;
    }
    const int32_t Bit = 0x80 >> Level;
    // One bit of each channel picks the child: (200, 100, 50) goes to child 4 at level 0 and child
    // 6 at level 1.
    const size_t Index = ((Red & Bit) ? 4u : 0u) | ((Green & Bit) ? 2u : 0u) | ((Blue & Bit) ? 1u : 0u);
    InsertColor(Node->Child[Index], Red, Green, Blue, Level + 1);
}

bool TColorQuantizer::MergeDeepestNode() {
    int32_t Level = FColorBits - 1;
    while (Level > 0 && !FReducibleNodes[static_cast<size_t>(Level)]) --Level;
    // No inner node lies deeper, so all children of this one are leaves and can be deleted without
    // leaving a dangling link in a chain.
    TOctreeNode* Node = FReducibleNodes[static_cast<size_t>(Level)];
    if (!Node) return false;
    FReducibleNodes[static_cast<size_t>(Level)] = Node->Next;
    int32_t Merged = 0;
    for (auto& Child : Node->Child) {
        if (!Child) continue;
        Node->RedSum += Child->RedSum;
        Node->GreenSum += Child->GreenSum;
        Node->BlueSum += Child->BlueSum;
        Node->PixelCount += Child->PixelCount;
        Child.reset();
        ++Merged;
    }
    Node->IsLeaf = true;
    // Three children become one leaf, a change of -2; a single child changes nothing, so the
    // caller has to loop.
    FLeafCount += 1 - Merged;
    return true;
}

bool TColorQuantizer::ProcessImage(int32_t Width, int32_t Height, const std::function<const uint8_t*(int32_t)>& Row) {
    for (int32_t Y = 0; Y < Height; ++Y) {
        const uint8_t* Pixel = Row(Y);
        for (int32_t X = 0; X < Width; ++X, Pixel += 3) {
            // Pixels are three bytes, blue first.
            InsertColor(FTree, Pixel[2], Pixel[1], Pixel[0], 0);
            // Merging after each pixel keeps the tree small. The loop also ends when the root
            // itself has become a leaf.
            while (FLeafCount > FMaxColors && MergeDeepestNode()) {
            }
        }
    }
    return true;
}

namespace {

void LeafColors(const TOctreeNode* Node, std::span<ThtRGBQuad> Table, size_t& Next) {
    if (!Node) return;
    if (Node->IsLeaf) {
        ThtRGBQuad& Entry = Table[Next++];
        if (Node->PixelCount > 0) {
            Entry.rgbRed = static_cast<uint8_t>(Node->RedSum / Node->PixelCount);
            Entry.rgbGreen = static_cast<uint8_t>(Node->GreenSum / Node->PixelCount);
            Entry.rgbBlue = static_cast<uint8_t>(Node->BlueSum / Node->PixelCount);
        } else {
            Entry = ThtRGBQuad{};
        }
        Entry.rgbReserved = 0;
        return;
    }
    for (const auto& Child : Node->Child) LeafColors(Child.get(), Table, Next);
}

}  // namespace

// Entries follow the depth-first order of the leaves. The table needs room for every leaf; entries
// past the last one are left as they were.
void TColorQuantizer::GetColorTable(std::span<ThtRGBQuad> Table) const {
    size_t Next = 0;
    LeafColors(FTree.get(), Table, Next);
}
