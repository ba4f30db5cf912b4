// Replays the lexer's and the builder's fuzz seeds and every finding the fuzz run has kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/json/fuzz/BuilderFuzz.h"
#include "tests/json/fuzz/LexerFuzz.h"

namespace {

TEST(JSONLexerFuzz, SeedsAndKeptFindings) {
    const std::filesystem::path Root = NORVANE_FUZZ_DIR;
    size_t Inputs = 0;
    for (const char* Folder : {"corpus", "findings"}) {
        std::error_code Error;  // no findings folder: nothing found yet
        for (const auto& Entry : std::filesystem::directory_iterator(Root / Folder, Error)) {
            std::ifstream File(Entry.path(), std::ios::binary);
            const std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
            const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
            EXPECT_EQ(FuzzLexer(Data, Bytes.size()), L"") << Entry.path();
            EXPECT_EQ(FuzzBuilder(Data, Bytes.size()), L"") << Entry.path();
            ++Inputs;
        }
    }
    EXPECT_GT(Inputs, 0u) << "no seeds in " << Root;
}

}  // namespace
