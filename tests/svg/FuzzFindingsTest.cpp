// Replays the SVG parser's fuzz seeds and every finding the fuzz run has kept.
#include <gtest/gtest.h>

#include "tests/support/FuzzInputs.h"
#include "tests/svg/fuzz/XmlFuzz.h"

namespace {

TEST(SvgXmlFuzz, SeedsAndKeptFindings) {
    // As the fuzz target does, so that the text seeds draw glyphs.
    LoadFuzzFont();
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_SVG_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            EXPECT_EQ(FuzzSvgXml(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_SVG_FUZZ_DIR;
}

}  // namespace
