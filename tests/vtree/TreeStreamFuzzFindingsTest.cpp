// Replays the tree stream reader's fuzz seeds and every finding the fuzz run
// has kept.
#include <gtest/gtest.h>

#include "tests/support/FuzzInputs.h"
#include "tests/vtree/fuzz/TreeStreamFuzz.h"

namespace {

TEST(TreeStreamFuzz, SeedsAndKeptFindings) {
    const size_t Inputs = ReplayFuzzInputs(
        NORVANE_TREE_STREAM_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            EXPECT_EQ(FuzzTreeStream(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_TREE_STREAM_FUZZ_DIR;
}

}  // namespace
