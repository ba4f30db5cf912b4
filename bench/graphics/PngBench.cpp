// PNG files of a page's size read to 32-bit pixels by the frame's codec
// (DecodePng, then the pixels' colour and alpha, ArgbPixels) and by
// libpng's simplified reader, on the same files in one run, taking turns.
// The files are written by both encoders, in the colour types pages carry.
// Before a ratio is printed both readers' pixels must be equal.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/graphics/BestTime.h"
#include "frame/PngCodec.h"

namespace {

constexpr int32_t PageWidth = 1280, PageHeight = 1024;
constexpr int Runs = 15;

// A picture as 0xAARRGGBB pixels, row by row.
struct TPicture {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
};

// What a page shows: a screenshot-like layout of flat panels and text
// strokes, a photograph-like smooth gradient with grain, and either with
// a translucent shadow.
enum TContent { ctScreen, ctPhoto };

TPicture MakePage(TContent Content, bool WithAlpha) {
    TPicture P{PageWidth, PageHeight, std::vector<uint32_t>(size_t(PageWidth) * PageHeight)};
    std::mt19937 Random(7);
    for (int32_t Y = 0; Y < PageHeight; ++Y)
        for (int32_t X = 0; X < PageWidth; ++X) {
            uint32_t R, G, B;
            if (Content == ctScreen) {
                const bool Panel = (X / 320 + Y / 256) % 2 == 0;
                const bool Stroke = (Y % 18 < 12) && ((X * 7 + Y * 3) % 23 < 4) && X % 320 > 20;
                R = Stroke ? 20 : Panel ? 240 : 210;
                G = Stroke ? 20 : Panel ? 240 : 225;
                B = Stroke ? 30 : Panel ? 245 : 250;
            } else {
                const uint32_t Grain = Random() % 9;
                R = (X * 255 / PageWidth + Grain) & 255;
                G = (Y * 255 / PageHeight + Grain) & 255;
                B = ((X + Y) * 127 / (PageWidth + PageHeight) + 64 + Grain) & 255;
            }
            const uint32_t A = WithAlpha ? (X < 100 || Y < 100 ? uint32_t(X + Y) % 256 : 255u) : 255u;
            P.Pixels[size_t(Y) * PageWidth + X] = A << 24 | R << 16 | G << 8 | B;
        }
    return P;
}

// The picture as our codec's image: RGB, or RGB with alpha.
TPngData AsPngData(const TPicture& P, bool WithAlpha) {
    TPngData Data;
    Data.Header.Width = P.Width;
    Data.Header.Height = P.Height;
    Data.Header.ColorType = WithAlpha ? COLOR_RGBALPHA : COLOR_RGB;
    Data.Allocate();
    for (size_t I = 0; I < P.Pixels.size(); ++I) {
        const uint32_t C = P.Pixels[I];
        const uint16_t Samples[4] = {uint16_t(C >> 16 & 255), uint16_t(C >> 8 & 255), uint16_t(C & 255),
                                     uint16_t(C >> 24)};
        Data.PutSamples(I, Samples);
    }
    return Data;
}

std::vector<Byte> EncodeWithLibpng(const TPicture& P, bool WithAlpha) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    Image.width = png_uint_32(P.Width);
    Image.height = png_uint_32(P.Height);
    Image.format = WithAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    std::vector<Byte> Rows;
    for (uint32_t C : P.Pixels) {
        Rows.insert(Rows.end(), {Byte(C & 255), Byte(C >> 8 & 255), Byte(C >> 16 & 255)});
        if (WithAlpha) Rows.push_back(Byte(C >> 24));
    }
    png_alloc_size_t Size = 0;
    if (!png_image_write_to_memory(&Image, nullptr, &Size, 0, Rows.data(), 0, nullptr))
        throw std::runtime_error(Image.message);
    std::vector<Byte> File(Size);
    if (!png_image_write_to_memory(&Image, File.data(), &Size, 0, Rows.data(), 0, nullptr))
        throw std::runtime_error(Image.message);
    File.resize(Size);
    return File;
}

// The frame's reader: the file's image, then its pixels.
void ReadOurs(const std::vector<Byte>& File, std::vector<uint32_t>& Pixels) {
    const TPngData Data = DecodePng(File.data(), File.size());
    Pixels.resize(Data.PixelCount());
    Data.ArgbPixels(Pixels.data());
}

// libpng's: straight to 0xAARRGGBB in memory (BGRA bytes, little-endian).
void ReadLibpng(const std::vector<Byte>& File, std::vector<uint32_t>& Pixels) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&Image, File.data(), File.size())) throw std::runtime_error(Image.message);
    Image.format = PNG_FORMAT_BGRA;
    Pixels.resize(size_t(Image.width) * Image.height);
    if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr)) throw std::runtime_error(Image.message);
}

struct TFileCase {
    const char* Name;
    TContent Content;
    bool WithAlpha;
};

}  // namespace

int main() {
    const TFileCase Cases[] = {
        {"screen RGB", ctScreen, false},
        {"screen RGBA", ctScreen, true},
        {"photo RGB", ctPhoto, false},
        {"photo RGBA", ctPhoto, true},
    };
    std::printf("%d x %d pixels, best of %d rounds taking turns; Mpixel/s ours / libpng = ratio\n", PageWidth,
                PageHeight, Runs);
    std::printf("    %-12s %-8s %9s | %s\n", "file", "encoder", "bytes", "ours / libpng = ratio");
    for (const TFileCase& Case : Cases) {
        const TPicture Page = MakePage(Case.Content, Case.WithAlpha);
        const std::pair<const char*, std::vector<Byte>> Files[] = {
            {"ours", EncodePng(AsPngData(Page, Case.WithAlpha))},
            {"libpng", EncodeWithLibpng(Page, Case.WithAlpha)},
        };
        for (const auto& Written : Files) {
            const auto& Encoder = Written.first;
            const auto& File = Written.second;
            std::vector<uint32_t> Ours, Theirs;
            ReadOurs(File, Ours);
            ReadLibpng(File, Theirs);
            std::printf("    %-12s %-8s %9zu | ", Case.Name, Encoder, File.size());
            if (Ours != Theirs || Ours != Page.Pixels) {
                std::printf("no ratio: the pixels differ\n");
                continue;
            }
            const TBestTimes Best =
                BestTimesInTurns(Runs, {[&] { ReadOurs(File, Ours); }}, {[&] { ReadLibpng(File, Theirs); }});
            const double OurTime = Best.Ours, TheirTime = Best.Peer;
            const double Mega = double(Page.Pixels.size()) / 1e6;
            std::printf("%7.1f / %7.1f = %.2f\n", Mega / OurTime, Mega / TheirTime, TheirTime / OurTime);
        }
    }
}
