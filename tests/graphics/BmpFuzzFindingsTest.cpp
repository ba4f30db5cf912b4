// Replays the BMP reader's fuzz seeds and every finding the fuzz run has kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/graphics/fuzz/BmpFuzz.h"

namespace {

TEST(BmpFuzz, SeedsAndKeptFindings) {
    const std::filesystem::path Root = NORVANE_BMP_FUZZ_DIR;
    size_t Inputs = 0;
    for (const std::string Folder : {"corpus", "findings"}) {
        std::error_code Error;  // no findings folder: nothing found yet
        for (const auto& Entry : std::filesystem::directory_iterator(Root / Folder, Error)) {
            std::ifstream File(Entry.path(), std::ios::binary);
            const std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
            EXPECT_EQ(FuzzBmp(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Entry.path();
            ++Inputs;
        }
    }
    EXPECT_GT(Inputs, 0u) << "no seeds in " << Root;
}

}  // namespace
