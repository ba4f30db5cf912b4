// The font reader against FreeType (Debian's libfreetype-dev) on the same
// files, one thread, in one run: loading each font from bytes read in place
// on both sides; every glyph's raw outline (ours ReadGlyph, FreeType's
// FT_Load_Glyph unscaled and FT_Outline_Decompose); and every character's
// flattened outline (ours GetGlyphInfo: decoding, implied points and
// flattening; FreeType loading and decomposing, its curves flattened by the
// same flattener into the same polygons). Both sides' results are compared
// before a ratio is printed; the two sides take turns, run by run.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BestTime.h"
#include "graphics/Text.h"
#include "graphics/Vector.h"

namespace {

std::string FileBytes(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

// Every character the font maps.
std::vector<uint32_t> MappedCodes(FT_Face Face) {
    std::vector<uint32_t> Codes;
    FT_UInt Glyph;
    for (FT_ULong Code = FT_Get_First_Char(Face, &Glyph); Glyph != 0; Code = FT_Get_Next_Char(Face, Code, &Glyph))
        Codes.push_back(uint32_t(Code));
    return Codes;
}

// What both sides' outlines come to: the number of points and, when
// compared, the sum of the contours' absolute areas (FreeType's y axis points
// up, ours down). The timed runs count the points only, so that the clock
// sees the outlines made and not the check.
struct TOutlineSum {
    bool WithArea = false;
    size_t Points = 0;
    double Area = 0;

    void Add(const TPathD& Path) {
        Points += Path.size();
        if (!WithArea) return;
        double Twice = 0;
        for (size_t I = 0, J = Path.size() - 1; I < Path.size(); J = I++)
            Twice += Path[J].X * Path[I].Y - Path[I].X * Path[J].Y;
        Area += std::abs(Twice) / 2;
    }
    bool operator==(const TOutlineSum& Other) const {
        return Points == Other.Points && std::abs(Area - Other.Area) <= 1e-9 * std::max(Area, 1.0);
    }
};

// The raw outline of every glyph: the number of points.
size_t OurRawPoints(TFontReader& Reader) {
    size_t Points = 0;
    TFontTable_Glyf Header;
    for (uint32_t Glyph = 0; Glyph < Reader.NumGlyphs(); ++Glyph)
        for (const TPathEx& Path : Reader.ReadGlyph(uint16_t(Glyph), Header)) Points += Path.size();
    return Points;
}

size_t FreeTypeRawPoints(FT_Face Face) {
    FT_Outline_Funcs Funcs{};
    Funcs.move_to = [](const FT_Vector*, void*) { return 0; };
    Funcs.line_to = Funcs.move_to;
    Funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void*) { return 0; };
    Funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 0; };
    size_t Points = 0;
    for (FT_Long Glyph = 0; Glyph < Face->num_glyphs; ++Glyph)
        if (FT_Load_Glyph(Face, FT_UInt(Glyph), FT_LOAD_NO_SCALE) == 0) {
            FT_Outline_Decompose(&Face->glyph->outline, &Funcs, nullptr);
            Points += size_t(Face->glyph->outline.n_points);
        }
    return Points;
}

TOutlineSum OurFlatOutlines(TFontReader& Reader, const std::vector<uint32_t>& Codes, bool WithArea) {
    TOutlineSum Sum{WithArea};
    TGlyphInfo Info;
    int32_t NextX;
    for (uint32_t Code : Codes)
        if (Reader.GetGlyphInfo(Code, NextX, Info))
            for (const TPathD& Path : Info.paths) Sum.Add(Path);
    return Sum;
}

// FreeType's outline handed to our flattener, contour by contour, as the
// reader flattens its own: a line to a point equal to the last adds none.
// Each glyph's polygons are made, as ours are, before they are summed, in
// vectors kept from glyph to glyph as ours are kept in the caller's info.
struct TFlattening {
    TPathsD Glyph;
    size_t Used = 0;  // the polygons of Glyph made for this glyph
    bool Opened = false, EndsInLine = false;
    TOutlineSum Sum;

    // FreeType makes the implied point between two control points in whole
    // units of its coordinates; doubled (the outline functions' shift of 1)
    // they stay exact, as ours are.
    static TPointD At(const FT_Vector* V) { return {V->x / 2.0, V->y / 2.0}; }
    TPathD& Path() { return Glyph[Used]; }
    void Open() {
        if (Used == Glyph.size()) Glyph.emplace_back();
        Path().clear();
        Opened = true;
    }
    // FreeType ends a contour with a line back to its start, which ours
    // leaves implied (a closing curve ends at the start on both sides).
    void Close() {
        if (!Opened) return;
        Opened = false;
        TPathD& Closed = Path();
        if (EndsInLine && Closed.size() > 1 && PointsEqual(Closed.back(), Closed.front())) Closed.pop_back();
        if (!Closed.empty()) ++Used;
    }
    void EndGlyph() {
        Close();
        for (size_t I = 0; I < Used; ++I) Sum.Add(Glyph[I]);
        Used = 0;
    }
};

TOutlineSum FreeTypeFlatOutlines(FT_Face Face, const std::vector<uint32_t>& Codes, bool WithArea) {
    FT_Outline_Funcs Funcs{};
    Funcs.move_to = [](const FT_Vector* To, void* User) {
        auto* F = static_cast<TFlattening*>(User);
        F->Close();
        F->Open();
        F->Path().push_back(TFlattening::At(To));
        return 0;
    };
    Funcs.line_to = [](const FT_Vector* To, void* User) {
        auto* F = static_cast<TFlattening*>(User);
        if (!PointsEqual(F->Path().back(), TFlattening::At(To))) AddPointToPath(F->Path(), TFlattening::At(To));
        F->EndsInLine = true;
        return 0;
    };
    Funcs.conic_to = [](const FT_Vector* Control, const FT_Vector* To, void* User) {
        auto* F = static_cast<TFlattening*>(User);
        const TPointD From = F->Path().back();  // a copy: the path grows
        AppendFlatQuadBezier(F->Path(), From, TFlattening::At(Control), TFlattening::At(To), 0);
        F->EndsInLine = false;
        return 0;
    };
    Funcs.cubic_to = [](const FT_Vector* C1, const FT_Vector* C2, const FT_Vector* To, void* User) {
        auto* F = static_cast<TFlattening*>(User);
        const TPointD From = F->Path().back();
        AppendFlatCubicBezier(F->Path(), From, TFlattening::At(C1), TFlattening::At(C2), TFlattening::At(To), 0);
        F->EndsInLine = false;
        return 0;
    };
    Funcs.shift = 1;
    TFlattening Flattening;
    Flattening.Sum.WithArea = WithArea;
    for (uint32_t Code : Codes) {
        if (FT_Load_Glyph(Face, FT_Get_Char_Index(Face, Code), FT_LOAD_NO_SCALE) != 0) continue;
        FT_Outline_Decompose(&Face->glyph->outline, &Funcs, &Flattening);
        Flattening.EndGlyph();
    }
    return Flattening.Sum;
}

void PrintRatio(const TBestTimes& Times, bool Same) {
    if (Same)
        std::printf(" | %7.3f / %7.3f = %5.2f", Times.Ours * 1e3, Times.Peer * 1e3, Times.Peer / Times.Ours);
    else
        std::printf(" | %7.3f / %7.3f  differ", Times.Ours * 1e3, Times.Peer * 1e3);
}

}  // namespace

int main() {
    const char* const Files[] = {"liberation/LiberationSans-Regular.ttf",
                                 "liberation/LiberationSerif-Bold.ttf",
                                 "liberation/LiberationMono-Regular.ttf",
                                 "dejavu/DejaVuSans.ttf",
                                 "dejavu/DejaVuSerif.ttf",
                                 "dejavu/DejaVuSansMono.ttf"};
    FT_Library Library;
    FT_Init_FreeType(&Library);
    std::printf("ms ours / FreeType = ratio (FreeType's time / ours), best of 20 runs taking turns\n");
    std::printf("%-26s | %-25s | %-25s | %-25s\n", "font", "load", "raw outline, every glyph",
                "flattened, every character");
    size_t Sink = 0;
    for (const char* File : Files) {
        const std::string Bytes = FileBytes(std::string("/usr/share/fonts/truetype/") + File);
        FT_Face Face;
        if (Bytes.empty() || FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(Bytes.data()),
                                                FT_Long(Bytes.size()), 0, &Face)) {
            std::printf("%s: missing\n", File);
            continue;
        }
        TFontReader Reader;
        const bool Loaded = Reader.LoadFromMemory(Bytes.data(), Bytes.size());
        std::printf("%-26s", std::strrchr(File, '/') + 1);
        const TBestTimes Load = BestTimesInTurns(
            20,
            {[&] {
                TFontReader Fresh;
                Sink += Fresh.LoadFromMemory(Bytes.data(), Bytes.size());
            }},
            {[&] {
                FT_Face Fresh;
                if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(Bytes.data()),
                                       FT_Long(Bytes.size()), 0, &Fresh) == 0) {
                    Sink += size_t(Fresh->num_glyphs);
                    FT_Done_Face(Fresh);
                }
            }});
        PrintRatio(Load, Loaded && Reader.NumGlyphs() == Face->num_glyphs);

        const TBestTimes Raw = BestTimesInTurns(20, {[&] { Sink += OurRawPoints(Reader); }},
                                                {[&] { Sink += FreeTypeRawPoints(Face); }});
        PrintRatio(Raw, OurRawPoints(Reader) == FreeTypeRawPoints(Face));

        const std::vector<uint32_t> Codes = MappedCodes(Face);
        const TBestTimes Flat =
            BestTimesInTurns(20, {[&] { Sink += OurFlatOutlines(Reader, Codes, false).Points; }},
                             {[&] { Sink += FreeTypeFlatOutlines(Face, Codes, false).Points; }});
        PrintRatio(Flat, OurFlatOutlines(Reader, Codes, true) == FreeTypeFlatOutlines(Face, Codes, true));
        std::printf("  (%zu glyphs, %zu characters)\n", size_t(Face->num_glyphs), Codes.size());
        FT_Done_Face(Face);
    }
    FT_Done_FreeType(Library);
    return Sink == 0;
}
