// The inputs a fuzz target's regression test replays: its seeds in
// Root/corpus and the findings the fuzz run kept in Root/findings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Calls Check(Path, Bytes) for every input; returns how many there were.
template <class TCheck>
size_t ReplayFuzzInputs(const std::filesystem::path& Root, TCheck Check) {
    size_t Inputs = 0;
    for (const char* Folder : {"corpus", "findings"}) {
        std::error_code Error;  // no findings folder: nothing found yet
        for (const auto& Entry : std::filesystem::directory_iterator(Root / Folder, Error)) {
            std::ifstream File(Entry.path(), std::ios::binary);
            const std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
            Check(Entry.path(), Bytes);
            ++Inputs;
        }
    }
    return Inputs;
}
