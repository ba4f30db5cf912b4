// The directory of an icon (.ico) or cursor (.cur) file: one entry per
// picture, each a bitmap without its file header (colour rows, then the
// 1-bit mask) or a PNG file, kept at an offset of the file.
#pragma once

#include <cstdint>
#include <vector>

#include "System.h"

struct TIconEntry {
    int32_t Width = 0, Height = 0;  // a stored 0 is 256
    int32_t BitCount = 0;           // an icon's colour depth; 0 when the entry does not say
    int32_t HotX = 0, HotY = 0;     // a cursor's hot spot
    uint32_t Offset = 0, Size = 0;  // of the picture's bytes in the file
};

struct TIconDirectory {
    bool IsCursor = false;
    std::vector<TIconEntry> Entries;
};

// False when Data is not an icon or cursor file, has no entry, or an entry
// lies outside Data.
bool ReadIconDirectory(const Byte* Data, size_t Size, TIconDirectory& Directory);
// The index of the entry nearest Width x Height, the deepest colour first
// among equals.
size_t BestIconEntry(const TIconDirectory& Directory, int32_t Width, int32_t Height);
