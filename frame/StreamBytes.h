// A stream's remaining bytes in one buffer, for decoders that read a whole
// file from memory.
#pragma once

#include <algorithm>
#include <vector>

#include "Classes.h"

inline std::vector<Byte> ReadStreamToEnd(TStream* Stream) {
    std::vector<Byte> Data(static_cast<size_t>(std::max<int64_t>(Stream->Size() - Stream->Position(), 0)));
    Stream->ReadBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    return Data;
}
