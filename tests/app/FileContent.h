// A file's bytes written and read back whole through the standard streams;
// reading a missing file gives none.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/System.h"

inline void WriteBytes(const String& Path, const std::string& Bytes) {
    std::ofstream(std::filesystem::path(Path), std::ios::binary) << Bytes;
}

inline std::string ReadBytes(const String& Path) {
    std::ifstream File(std::filesystem::path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}
