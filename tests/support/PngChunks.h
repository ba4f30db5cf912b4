// PNG files built chunk by chunk, for the tests of the PNG codec and of its
// users.
#pragma once

#include <zlib.h>

#include <string>
#include <vector>

#include "frame/PngCodec.h"

using TBytes = std::vector<Byte>;

inline void PutBE32(TBytes& Out, uint32_t V) {
    for (int Shift : {24, 16, 8, 0}) Out.push_back(static_cast<Byte>(V >> Shift));
}

struct TChunkSpec {
    std::string Name;
    TBytes Data;
};

// A PNG file of the given chunks, each with its right CRC.
inline TBytes MakePng(const std::vector<TChunkSpec>& Chunks) {
    TBytes Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const TChunkSpec& C : Chunks) {
        PutBE32(Out, static_cast<uint32_t>(C.Data.size()));
        const size_t Start = Out.size();
        Out.insert(Out.end(), C.Name.begin(), C.Name.end());
        Out.insert(Out.end(), C.Data.begin(), C.Data.end());
        PutBE32(Out, static_cast<uint32_t>(crc32(0, Out.data() + Start, static_cast<uInt>(Out.size() - Start))));
    }
    return Out;
}

inline TChunkSpec Ihdr(uint32_t W, uint32_t H, Byte Depth, Byte Type, Byte Interlace = 0) {
    TBytes D;
    PutBE32(D, W);
    PutBE32(D, H);
    D.insert(D.end(), {Depth, Type, 0, 0, Interlace});
    return {"IHDR", D};
}

// The zlib stream of Raw.
inline TBytes Compressed(const TBytes& Raw) {
    uLongf Size = compressBound(static_cast<uLong>(Raw.size()));
    TBytes D(Size);
    compress(D.data(), &Size, Raw.data(), static_cast<uLong>(Raw.size()));
    D.resize(Size);
    return D;
}

// Image data from raw rows (each with its filter byte).
inline TChunkSpec Idat(const TBytes& Raw) { return {"IDAT", Compressed(Raw)}; }

inline const TChunkSpec Iend = {"IEND", {}};
