// Replays the font reader's kept fuzz findings, and its fuzz body over the
// machine's fonts whole, from which the fuzz seeds are cut.
#include "FontFiles.h"
#include "tests/graphics/font-fuzz/FontFuzz.h"
#include "tests/support/FuzzInputs.h"

namespace {

String FuzzBytes(const std::string& Bytes) {
    return FuzzFont(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}

TEST(FontFuzz, KeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_FONT_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            EXPECT_EQ(FuzzBytes(Bytes), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "nothing in " << NORVANE_FONT_FUZZ_DIR;
}

TEST(FontFuzz, MachineFonts) {
    for (const char* File : {"LiberationSans-Regular.ttf", "LiberationSerif-BoldItalic.ttf", "DejaVuSansMono.ttf"}) {
        const std::string Bytes = FontFileBytes(File);
        ASSERT_FALSE(Bytes.empty()) << File;
        EXPECT_EQ(FuzzBytes(Bytes), L"") << File;
    }
}

}  // namespace
