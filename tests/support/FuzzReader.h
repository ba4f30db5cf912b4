// Reads a fuzz input as the arguments of the operations it drives: bytes,
// 32-bit little-endian integers, small choices; zeros past its end.
#pragma once

#include <cstddef>
#include <cstdint>

class TFuzzReader {
public:
    TFuzzReader(const uint8_t* AData, size_t ASize) : Data(AData), Size(ASize) {}
    bool AtEnd() const { return Pos >= Size; }
    uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
    int32_t Int() {
        uint32_t Value = 0;
        for (int K = 0; K < 4; ++K) Value |= uint32_t{Byte()} << (8 * K);
        return static_cast<int32_t>(Value);
    }
    // A byte as one of Limit choices.
    int32_t Below(int32_t Limit) { return Byte() % Limit; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};
