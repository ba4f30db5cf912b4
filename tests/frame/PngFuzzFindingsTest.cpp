// Replays the PNG codec's fuzz seeds and every finding the fuzz run has kept.
#include <gtest/gtest.h>

#include <string>

#include "frame/PngCodec.h"
#include "tests/frame/fuzz/PngFuzz.h"
#include "tests/support/FuzzInputs.h"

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
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_PNG_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            if (Path.parent_path().filename() == "corpus") {
                EXPECT_EQ(Refused(Bytes), Path.filename().string().starts_with("damaged-")) << Path;
            }
            EXPECT_EQ(FuzzPng(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_PNG_FUZZ_DIR;
}

}  // namespace
