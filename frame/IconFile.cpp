/*
 * Reads the table of pictures at the head of an icon or cursor file held in memory, and picks the
 * entry that best suits a wanted size. ReadIconDirectory checks each range against the data's
 * size; BestIconEntry then works on those entries alone and returns an index, never pixels.
 */
#include "IconFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

uint16_t Get16(const Byte* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
uint32_t Get32(const Byte* P) { return Get16(P) | static_cast<uint32_t>(Get16(P + 2)) << 16; }

constexpr size_t DirectoryHeaderSize = 6, EntrySize = 16;

}  // namespace

bool ReadIconDirectory(const Byte* Data, size_t Size, TIconDirectory& Directory) {
    Directory = {};
    if (!Data || Size < DirectoryHeaderSize || Get16(Data) != 0) return false;
    const uint16_t Type = Get16(Data + 2), Count = Get16(Data + 4);
    // Count is widened first so that the product cannot overflow; two entries need 6 + 2 * 16 = 38
    // bytes.
    if ((Type != 1 && Type != 2) || Count == 0 || DirectoryHeaderSize + size_t{Count} * EntrySize > Size) return false;
    Directory.IsCursor = Type == 2;
    for (size_t I = 0; I < Count; ++I) {
        const Byte* E = Data + DirectoryHeaderSize + I * EntrySize;
        TIconEntry Entry;
        Entry.Width = E[0] ? E[0] : 256;
        Entry.Height = E[1] ? E[1] : 256;
        if (Directory.IsCursor) {
            Entry.HotX = Get16(E + 4);
            Entry.HotY = Get16(E + 6);
        } else {
            Entry.BitCount = Get16(E + 6);
        }
        Entry.Size = Get32(E + 8);
        Entry.Offset = Get32(E + 12);
        // Subtracting avoids the 32-bit wrap that Offset + Size could have, and the test before it
        // keeps the difference from going below zero.
        if (Entry.Size == 0 || Entry.Offset > Size || Entry.Size > Size - Entry.Offset) return false;
        Directory.Entries.push_back(Entry);
    }
    return true;
}

size_t BestIconEntry(const TIconDirectory& Directory, int32_t Width, int32_t Height) {
    size_t Best = 0;
    int64_t BestDistance = INT64_MAX;
    int32_t BestBits = -1;
    for (size_t I = 0; I < Directory.Entries.size(); ++I) {
        const TIconEntry& E = Directory.Entries[I];
        // For 20 x 20, entries of 16 x 16 and 24 x 24 both score 8, so the greater BitCount wins,
        // then the earlier entry.
        const int64_t Distance = std::abs(int64_t{E.Width} - Width) + std::abs(int64_t{E.Height} - Height);
        if (Distance < BestDistance || (Distance == BestDistance && E.BitCount > BestBits)) {
            Best = I;
            BestDistance = Distance;
            BestBits = E.BitCount;
        }
    }
    return Best;
}
