// The converters' tables, generated at build time by make_tables.py.
#pragma once

#include <array>
#include <cstdint>

#include "html/input/HtmlBuffer.h"

using ThtAnsiCharMap = std::array<TBuffChar, 256>;
using ThtAnsiCharHighMap = std::array<TBuffChar, 128>;  // bytes 80 to FF
using ThtAnsiCharISOMap = std::array<TBuffChar, 96>;    // bytes A0 to FF

// The table of a code page; nullptr when it has none.
const ThtAnsiCharHighMap* HighMapOfCodePage(int32_t CodePage);
const ThtAnsiCharISOMap* IsoMapOfCodePage(int32_t CodePage);
extern const ThtAnsiCharMap Europa3Map;  // code page 29001

constexpr bool Within(int32_t Value, int32_t First, int32_t Last) { return Value >= First && Value <= Last; }

// 94 x 94 sets, by (row - 0x21) x 94 + (cell - 0x21); U+FFFD where unassigned.
constexpr int32_t PairTableSize = 94 * 94;
extern const TBuffChar JisX0208Table[PairTableSize];  // code page 932's variant
extern const TBuffChar JisX0212Table[PairTableSize];
extern const TBuffChar Gb2312Table[PairTableSize];
extern const TBuffChar Ksc5601Table[PairTableSize];
extern const TBuffChar Cns11643Plane1Table[PairTableSize];
extern const TBuffChar Cns11643Plane2Table[PairTableSize];

// Code page 932's extensions, by (lead - 0x81 or - 0xC1) x 188 + trail index,
// from index 1128, 8272 and 10716.
extern const TBuffChar NecRow13Table[92];
extern const TBuffChar NecIbmTable[376];
extern const TBuffChar IbmExtTable[388];

// GBK by (lead - 0x81) x 190 + trail index: GBK/3 (leads 81 to A0) from 0,
// the A6 and A8 row additions from 7189 and 7532; GBK/4 by
// (lead - 0x81) x 96 + trail index from 3744.
extern const TBuffChar Gbk3Table[6080];
extern const TBuffChar GbkA6Table[22];
extern const TBuffChar GbkA8Table[6];
extern const TBuffChar Gbk4Table[8272];
// GB 18030's additions to GBK, from index 7672 and 23750.
extern const TBuffChar Gb18030A9Table[13];
extern const TBuffChar Gb18030FETable[95];

// GB 18030's four-byte indices of the BMP: runs of consecutive characters,
// ascending; a character is its index plus the run's offset.
struct TGb18030Range {
    int32_t First;
    int32_t Last;
    uint16_t Offset;
};
extern const TGb18030Range Gb18030Ranges[];
extern const int32_t Gb18030RangeCount;

// Unified Hangul Code's extension blocks: (lead - 0x81) x 178 + trail
// index, and (lead - 0xA1) x 84 + trail index.
extern const TBuffChar Uhc1Table[5696];
extern const TBuffChar Uhc2Table[3126];

// Big5 with code page 950's extensions, by (lead - 0xA1) x 157 + trail
// index; and the box drawing of F9 D6 to F9 FE.
extern const TBuffChar Big5Table[13932];
extern const TBuffChar Big5F9Table[41];
