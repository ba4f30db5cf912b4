// PNG pictures to and from memory, and PNG files built chunk by chunk for
// the tests of the PNG picture and of its users.
#pragma once

#include "frame/PngImage.h"
#include "tests/support/PngChunks.h"

inline void Load(TPngImage& Png, const TBytes& Data) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    Stream.SetPosition(0);
    Png.LoadFromStream(&Stream);
}

inline TBytes Save(const TPngImage& Png) {
    TMemoryStream Stream;
    Png.SaveToStream(&Stream);
    return TBytes(static_cast<Byte*>(Stream.Memory()), static_cast<Byte*>(Stream.Memory()) + Stream.Size());
}
