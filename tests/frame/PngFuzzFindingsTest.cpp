// Replays the PNG codec's fuzz seeds and every finding the fuzz run has kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/PngCodec.h"
#include "tests/frame/fuzz/PngFuzz.h"

namespace {

bool Refused(const std::string& Bytes) {
    try {
        DecodePng(reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size());
        return false;
    } catch (const EPNGError&) {
        return true;
    }
}

// The seeds are sound files of every format, which must be read, and damaged
// ones, named "damaged-...", which must be refused.
TEST(PngCodecFuzz, SeedsAndKeptFindings) {
    const std::filesystem::path Root = NORVANE_PNG_FUZZ_DIR;
    size_t Inputs = 0;
    for (const std::string Folder : {"corpus", "findings"}) {
        std::error_code Error;  // no findings folder: nothing found yet
        for (const auto& Entry : std::filesystem::directory_iterator(Root / Folder, Error)) {
            std::ifstream File(Entry.path(), std::ios::binary);
            const std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
            if (Folder == "corpus") {
                EXPECT_EQ(Refused(Bytes), Entry.path().filename().string().starts_with("damaged-")) << Entry.path();
            }
            EXPECT_EQ(FuzzPng(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Entry.path();
            ++Inputs;
        }
    }
    EXPECT_GT(Inputs, 0u) << "no seeds in " << Root;
}

}  // namespace
