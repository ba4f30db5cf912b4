// The font reader's reads: big-endian values from the in-memory font, each
// checked against a window of it (the data, a table, a subtable), so that a
// read past the window's end fails and leaves its target unchanged.
#pragma once

#include <algorithm>

#include "Text.h"

// The tables the reader uses, in the order of fTblIdxes.
enum { tblName, tblHead, tblHhea, tblCmap, tblMaxp, tblLoca, tblGlyf, tblHmtx, tblKern, tblPost, tblOS2 };

// Big-endian values at P, for reads already checked.
inline uint16_t BigEndian16(const Byte* P) { return uint16_t(P[0] << 8 | P[1]); }
inline uint32_t BigEndian32(const Byte* P) {
    return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3];
}

class TFontCursor {
public:
    TFontCursor(const Byte* Data, uint64_t Size) : fData(Data), fEnd(Size) {}

    // Narrows the window to Length bytes from Start (both kept inside the
    // current window) and reads from its start.
    void Restrict(uint64_t Start, uint64_t Length);
    // Moves to Pos, kept inside the window.
    void Seek(uint64_t Pos) { fPos = std::min(Pos, fEnd); }
    uint64_t Position() const { return fPos; }
    uint64_t End() const { return fEnd; }
    uint64_t Remaining() const { return fEnd - fPos; }
    void Skip(uint64_t Count) { fPos = Count < Remaining() ? fPos + Count : fEnd; }

    // Count bytes in place, or False (and the position at the window's end).
    // The small reads are inline: a glyph's outline reads one or two bytes
    // a coordinate.
    bool Take(size_t Count, const Byte*& Bytes) {
        if (fPos > fEnd || fEnd - fPos < Count) {
            fPos = fEnd;
            return false;
        }
        Bytes = fData + fPos;
        fPos += Count;
        return true;
    }
    bool ReadUInt8(Byte& Value) {
        const Byte* P;
        if (!Take(1, P)) return false;
        Value = P[0];
        return true;
    }
    bool ReadInt8(int8_t& Value) {
        const Byte* P;
        if (!Take(1, P)) return false;
        Value = int8_t(P[0]);
        return true;
    }
    bool ReadUInt16BE(uint16_t& Value) {
        const Byte* P;
        if (!Take(2, P)) return false;
        Value = BigEndian16(P);
        return true;
    }
    bool ReadInt16BE(int16_t& Value) {
        uint16_t U;
        if (!ReadUInt16BE(U)) return false;
        Value = int16_t(U);
        return true;
    }
    bool ReadUInt32BE(uint32_t& Value) {
        const Byte* P;
        if (!Take(4, P)) return false;
        Value = BigEndian32(P);
        return true;
    }
    bool ReadUInt64BE(uint64_t& Value);
    bool ReadF2Dot14(double& Value);
    bool ReadFixed(float& Value);
    // Length bytes as UTF-16 big-endian units up to a zero unit.
    bool ReadUtf16BEString(uint32_t Length, UTF8String& Value);
    // Length bytes up to a zero byte.
    bool ReadByteString(uint32_t Length, UTF8String& Value);

private:
    const Byte* fData;
    uint64_t fEnd;
    uint64_t fPos = 0;
};

bool SameUtf8(const UTF8String& A, const UTF8String& B);
