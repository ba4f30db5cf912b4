// Writes the image fuzz target's JPEG seeds into the folder given: small
// baseline colour, grey and progressive files, as libjpeg writes them.
#include <filesystem>
#include <fstream>

#include "tests/html/JpegFiles.h"

int main(int Count, char** Args) {
    if (Count != 2) return 2;
    const std::filesystem::path Folder = Args[1];
    std::filesystem::create_directories(Folder);
    // Colour changes inside each 8 x 8 block, so that every coefficient band is used.
    const auto Pattern = [](int32_t X, int32_t Y) {
        return uint32_t(X * 16) << 16 | uint32_t(Y * 16) << 8 | uint32_t((X ^ Y) * 16 & 255);
    };
    const struct {
        const char* Name;
        int32_t Width, Height;
        TJpegFileOptions Options;
    } Seeds[] = {
        {"jpeg-colour.jpg", 16, 16, {}},
        {"jpeg-grey.jpg", 8, 8, {.Grey = true}},
        {"jpeg-progressive.jpg", 16, 8, {.Progressive = true, .Quality = 75}},
    };
    for (const auto& Seed : Seeds) {
        const std::vector<uint8_t> File = JpegFile(Seed.Width, Seed.Height, Pattern, Seed.Options);
        std::ofstream(Folder / Seed.Name, std::ios::binary)
            .write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
    }
    return 0;
}
