// Replays the BMP reader's fuzz seeds and every finding the fuzz run has kept.
#include <gtest/gtest.h>

#include "tests/graphics/fuzz/BmpFuzz.h"
#include "tests/support/FuzzInputs.h"

namespace {

TEST(BmpFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_BMP_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            EXPECT_EQ(FuzzBmp(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_BMP_FUZZ_DIR;
}

}  // namespace
