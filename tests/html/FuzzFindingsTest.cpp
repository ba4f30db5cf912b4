// Replays the text layer's fuzz seeds and every finding the fuzz run has kept.
#include <gtest/gtest.h>

#include "tests/html/css-fuzz/CssFuzz.h"
#include "tests/html/fuzz/ConvertersFuzz.h"
#include "tests/html/gif-fuzz/GifFuzz.h"
#include "tests/html/image-fuzz/ImageFuzz.h"
#include "tests/html/fuzz/TextParsersFuzz.h"
#include "tests/html/indent-fuzz/IndentFuzz.h"
#include "tests/html/parser-fuzz/ParserFuzz.h"
#include "tests/html/section-fuzz/SectionFuzz.h"
#include "tests/html/table-fuzz/TableFuzz.h"
#include "tests/html/tokenizer-fuzz/TokenizerFuzz.h"
#include "tests/support/FuzzInputs.h"
#include "html/pictures/ImageLoader.h"

namespace {

TEST(HtmlConvertersFuzz, SeedsAndKeptFindings) {
    // The callback runs once for each file found in the directory, and the number of files comes
    // back. The directory is a macro that the build has to define.
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
            // A harness returns a description of what went wrong, or an empty text. EXPECT lets
            // the replay go on to the other files after a failure, and the path names the input to
            // look at.
            EXPECT_EQ(FuzzConverters(Data, Bytes.size()), L"") << Path;
            // The converters and the text parsers share one directory, so each input is tried on
            // both.
            EXPECT_EQ(FuzzTextParsers(Data, Bytes.size()), L"") << Path;
        });
    // Without this check a wrong or empty directory would pass, as no callback would run to fail.
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_FUZZ_DIR;
}

TEST(HtmlTokenizerFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_TOKENIZER_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            // The bytes are handed over with their length, so zeros inside an input do not cut it
            // short.
            EXPECT_EQ(FuzzTokenizer(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_TOKENIZER_FUZZ_DIR;
}

TEST(HtmlCssFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_CSS_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            // Style sheets have a directory of their own, so a finding kept there is replayed
            // against this harness only.
            EXPECT_EQ(FuzzCss(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_CSS_FUZZ_DIR;
}

TEST(HtmlIndentFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_INDENT_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            // A crash in a harness ends the whole test program, while a broken expectation comes
            // back as text and is reported with its file.
            EXPECT_EQ(FuzzIndentManager(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_INDENT_FUZZ_DIR;
}

TEST(HtmlSectionFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_SECTION_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            // An input kept here stays a regression test from then on: a new file in the directory
            // is replayed without a change to this code.
            EXPECT_EQ(FuzzSectionLayout(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_SECTION_FUZZ_DIR;
}

TEST(HtmlParserFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_PARSER_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            // The input is raw bytes and need not be well-formed HTML.
            EXPECT_EQ(FuzzParser(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_PARSER_FUZZ_DIR;
}

TEST(HtmlTableFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_TABLE_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            // The bytes drive the harness, which judges the resulting widths itself; no expected
            // widths are stored beside the inputs.
            EXPECT_EQ(FuzzTableWidths(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_TABLE_FUZZ_DIR;
}

TEST(HtmlGifFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_GIF_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            // Damaged or cut off data is a normal input here: the test asks for an empty report,
            // not for a decoded picture.
            EXPECT_EQ(FuzzGif(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_GIF_FUZZ_DIR;
}

// Under Windows the loader also hands icons and metafiles to the system;
// it never raises either.
TEST(HtmlImageFuzz, SeedsAndKeptFindings) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_IMAGE_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
            EXPECT_EQ(FuzzImage(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), L"") << Path;
            // The same bytes go through the loader a second time, from a stream, as it has paths
            // of its own for icons and metafiles.
            TMemoryStream Stream;
            Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
            // The result is not looked at: data that gives no picture is fine as long as nothing
            // is thrown.
            EXPECT_NO_THROW(LoadPictureFromStream(&Stream, itrNone)) << Path;
        });
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_IMAGE_FUZZ_DIR;
}

}  // namespace
