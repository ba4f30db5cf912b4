// The font reader against FreeType (Debian's libfreetype-dev) on the same
// files, one thread, in one run: loading each font whole from memory, the
// first outline of 1000 characters, and a repeated outline of them (ours
// from the glyph cache, FreeType loading and decomposing again, as it keeps
// no outlines).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BestTime.h"
#include "graphics/Text.h"

namespace {

std::string FileBytes(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

bool LoadOurs(TFontReader& Reader, const std::string& Bytes) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Stream.SetPosition(0);
    return Reader.LoadFromStream(&Stream);
}

// The first 1000 characters the font maps.
std::vector<uint32_t> MappedCodes(FT_Face Face) {
    std::vector<uint32_t> Codes;
    FT_UInt Glyph;
    for (FT_ULong Code = FT_Get_First_Char(Face, &Glyph); Glyph != 0 && Codes.size() < 1000;
         Code = FT_Get_Next_Char(Face, Code, &Glyph))
        Codes.push_back(uint32_t(Code));
    return Codes;
}

// The characters as UTF-16 text.
String TextOf(const std::vector<uint32_t>& Codes) {
    String Text;
    for (uint32_t Code : Codes) {
        if (Code < 0x10000) {
            Text += Char(Code);
        } else {
            Text += Char(0xD800 + ((Code - 0x10000) >> 10));
            Text += Char(0xDC00 + (Code & 0x3FF));
        }
    }
    return Text;
}

size_t FreeTypeOutlines(FT_Face Face, const std::vector<uint32_t>& Codes) {
    FT_Outline_Funcs Funcs{};
    Funcs.move_to = [](const FT_Vector*, void* User) { return ++*static_cast<size_t*>(User), 0; };
    Funcs.line_to = Funcs.move_to;
    Funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* User) { return ++*static_cast<size_t*>(User), 0; };
    Funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* User) {
        return ++*static_cast<size_t*>(User), 0;
    };
    size_t Segments = 0;
    for (uint32_t Code : Codes) {
        FT_Load_Glyph(Face, FT_Get_Char_Index(Face, Code), FT_LOAD_NO_SCALE);
        FT_Outline_Decompose(&Face->glyph->outline, &Funcs, &Segments);
    }
    return Segments;
}

}  // namespace

int main() {
    const char* const Files[] = {"liberation/LiberationSans-Regular.ttf", "liberation/LiberationSerif-Bold.ttf",
                                 "liberation/LiberationMono-Regular.ttf", "dejavu/DejaVuSans.ttf",
                                 "dejavu/DejaVuSerif.ttf"};
    FT_Library Library;
    FT_Init_FreeType(&Library);
    std::printf("%-28s | ms ours / FreeType = ratio: %-26s | %-26s | %s\n", "font", "load whole", "first 1000 outlines",
                "repeated 1000 outlines");
    size_t Sink = 0;
    for (const char* File : Files) {
        const std::string Bytes = FileBytes(std::string("/usr/share/fonts/truetype/") + File);
        FT_Face Face;
        if (Bytes.empty() ||
            FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(Bytes.data()), FT_Long(Bytes.size()), 0, &Face)) {
            std::printf("%s: missing\n", File);
            continue;
        }
        const std::vector<uint32_t> Codes = MappedCodes(Face);
        const double LoadOursTime = BestTimeOfRuns(20, [&] {
            TFontReader Reader;
            Sink += LoadOurs(Reader, Bytes);
        });
        const double LoadFreeType = BestTimeOfRuns(20, [&] {
            FT_Face Loaded;
            if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(Bytes.data()), FT_Long(Bytes.size()), 0,
                                   &Loaded) == 0) {
                Sink += size_t(Loaded->num_glyphs);
                FT_Done_Face(Loaded);
            }
        });
        TFontReader Reader;
        LoadOurs(Reader, Bytes);
        const String Text = TextOf(Codes);
        double NextX;
        const double FirstOurs = BestTimeOfRuns(10, [&] {
            TFontCache Cache(&Reader, 0);
            Sink += Cache.GetTextOutline(0, 0, Text, NextX).size();
        });
        const double FreeTypeTime = BestTimeOfRuns(10, [&] { Sink += FreeTypeOutlines(Face, Codes); });
        TFontCache Cache(&Reader, 0);
        Cache.GetTextOutline(0, 0, Text, NextX);
        const double RepeatedOurs = BestTimeOfRuns(10, [&] { Sink += Cache.GetTextOutline(0, 0, Text, NextX).size(); });
        std::printf("%-28s | %7.3f / %7.3f = %6.2f | %7.3f / %7.3f = %6.2f | %7.3f / %7.3f = %6.2f\n",
                    std::strrchr(File, '/') + 1, LoadOursTime * 1e3, LoadFreeType * 1e3, LoadFreeType / LoadOursTime,
                    FirstOurs * 1e3, FreeTypeTime * 1e3, FreeTypeTime / FirstOurs, RepeatedOurs * 1e3,
                    FreeTypeTime * 1e3, FreeTypeTime / RepeatedOurs);
        FT_Done_Face(Face);
    }
    FT_Done_FreeType(Library);
    return Sink == 0;
}
