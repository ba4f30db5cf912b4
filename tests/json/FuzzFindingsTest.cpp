// Replays the lexer's and the builder's fuzz seeds and every finding the fuzz run has kept.
#include <gtest/gtest.h>

#include "tests/json/fuzz/BuilderFuzz.h"
#include "tests/json/fuzz/LexerFuzz.h"
#include "tests/support/FuzzInputs.h"

namespace {

TEST(JSONLexerFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
            EXPECT_EQ(FuzzLexer(Data, Bytes.size()), L"") << Path;
            EXPECT_EQ(FuzzBuilder(Data, Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_FUZZ_DIR;
}

}  // namespace
