// Image files made in memory for the reader's tests: bitmaps of given
// pixels and the data URIs that carry them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "svg/Reader.h"

inline std::string Base64(const std::string& Bytes) {
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string Out;
    for (size_t I = 0; I < Bytes.size(); I += 3) {
        const size_t N = std::min<size_t>(3, Bytes.size() - I);
        uint32_t Group = 0;
        for (size_t K = 0; K < 3; ++K) Group = Group << 8 | (K < N ? uint8_t(Bytes[I + K]) : 0u);
        for (size_t K = 0; K < 4; ++K) Out += K <= N ? Alphabet[(Group >> (18 - 6 * K)) & 63] : '=';
    }
    return Out;
}

inline void Put32(std::string& Out, uint32_t V) {
    for (int32_t I = 0; I < 4; ++I) Out += char(V >> (8 * I));
}

// An info header of 40 bytes.
inline std::string InfoHeader(int32_t Width, int32_t Height, int32_t Bits, uint32_t Compression) {
    std::string H;
    Put32(H, 40);
    Put32(H, uint32_t(Width));
    Put32(H, uint32_t(Height));
    Put32(H, 1u | uint32_t(Bits) << 16);
    Put32(H, Compression);
    for (int32_t I = 0; I < 5; ++I) Put32(H, 0);
    return H;
}

// A 32-bit bitmap file; Pixels row by row, the top row first.
inline std::string Bitmap(int32_t Width, int32_t Height, const std::vector<TColor32>& Pixels) {
    std::string Data = "BM";
    Put32(Data, uint32_t(54 + Pixels.size() * 4));
    Put32(Data, 0);
    Put32(Data, 54);
    Data += InfoHeader(Width, Height, 32, 0);
    for (int32_t Y = Height - 1; Y >= 0; --Y)
        for (int32_t X = 0; X < Width; ++X) Put32(Data, Pixels[size_t(Y * Width + X)]);
    return Data;
}

inline std::string DataUri(const std::string& Type, const std::string& Bytes) {
    return "data:image/" + Type + ";base64," + Base64(Bytes);
}

// Red, green over blue, white.
inline const std::string Quad = Bitmap(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
