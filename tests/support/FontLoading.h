// A TrueType file of the machine (Debian's font packages) added to the
// process's font manager, for the tests, fuzz targets and benchmarks that
// draw text.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "graphics/Text.h"
#ifdef _WIN32
#include "tests/support/WinePath.h"
#endif

// False when the file cannot be read or is no font; a face the manager
// holds already counts as added.
inline bool AddFontFile(const std::string& UnixPath) {
#ifdef _WIN32
    std::ifstream File(WinePath(UnixPath).c_str(), std::ios::binary);
#else
    std::ifstream File(UnixPath, std::ios::binary);
#endif
    const std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    if (Bytes.empty()) return false;
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Stream.SetPosition(0);
    auto* Reader = new TFontReader();
    if (!Reader->LoadFromStream(&Stream)) {
        delete Reader;
        return false;
    }
    GlobalFontManager()->ValidateAndAdd(Reader);
    return true;
}
