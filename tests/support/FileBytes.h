// A file's whole content, read through the class library's file stream.
#pragma once

#include "frame/Classes.h"

inline UTF8String FileBytes(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead);
    UTF8String Bytes(static_cast<size_t>(Stream.Size()), '\0');
    Stream.ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    return Bytes;
}
